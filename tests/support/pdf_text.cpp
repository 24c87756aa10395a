/*
 * Runs pdftotext as a child process to get a PDF's text from its standard output, and cuts such
 * text into pages at the form feeds.
 */
#include "support/pdf_text.h"

#include <QProcess>

std::optional<QString> PdfToText(const QString& pdfPath, const QStringList& options) {
    QProcess process;
    process.start(QStringLiteral("pdftotext"), QStringList(options) << pdfPath << QStringLiteral("-"));
    // Also false when the program could not be started; it gets 60 seconds to finish.
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        return std::nullopt;
    }
    return QString::fromUtf8(process.readAllStandardOutput());
}

// "a\fb\f" splits into "a", "b" and "", which leaves two pages; an empty text gives none.
QStringList PdfPages(const QString& text) {
    QStringList pages = text.split(QLatin1Char('\f'));
    pages.removeLast();  // after the last form feed
    return pages;
}
