#pragma once

#include <QString>
#include <QStringList>
#include <optional>

// Reads a PDF back with pdftotext (poppler-utils), the way a person's tools see it.
// Nothing when pdftotext is missing or fails.
std::optional<QString> PdfToText(const QString& pdfPath, const QStringList& options = {});

// The pages of pdftotext's text (each page ends with a form feed).
QStringList PdfPages(const QString& text);
