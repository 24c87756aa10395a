#include "dialogs/tastaturkuerzel.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QPlainTextEdit>
#include <QScreen>
#include <QStringList>
#include <QTextDocument>

#include "export/aux_texts.h"
#include "ui_tastaturkuerzel.h"
#include "widgets/look.h"

namespace {

// The largest font of at most 10 pixels in which every line fits the memo's height;
// fonts with a wide line spacing need a pixel less.
void FitFont(QPlainTextEdit* memo, int lineCount) {
    QFont font = memo->font();
    for (int pixels = 10; pixels > 6; --pixels) {
        font.setPixelSize(pixels);
        if (QFontMetrics(font).lineSpacing() * lineCount <= memo->contentsRect().height()) break;
    }
    memo->setFont(font);
}

void Fill(QPlainTextEdit* memo, const std::vector<std::string>& lines) {
    FitFont(memo, static_cast<int>(lines.size()));
    memo->document()->setDocumentMargin(0);
    QStringList text;
    for (const auto& line : lines) text << QString::fromStdString(line);
    memo->setPlainText(text.join(QLatin1Char('\n')));
    QPalette palette = memo->palette();
    palette.setColor(QPalette::Base, QColor(62, 106, 151));
    palette.setColor(QPalette::Text, Qt::white);
    memo->setPalette(palette);
}

}  // namespace

TFTastaturkuerzel::TFTastaturkuerzel(QWidget* parent) : QDialog(parent), ui(std::make_unique<Ui::TFTastaturkuerzel>()) {
    ui->setupUi(this);
    PrepareFixedWindow(*this, 337, 421, false);
    Fill(ui->Memo1, ShortcutActionLines());
    Fill(ui->Memo2, ShortcutKeyLines());
    ui->Memo1->setAccessibleName(QStringLiteral("Befehle"));
    ui->Memo2->setAccessibleName(QStringLiteral("Tastenkürzel"));
    connect(ui->SpeedButton1, &QAbstractButton::clicked, this, &TFTastaturkuerzel::SpeedButton1Click);
}

TFTastaturkuerzel::~TFTastaturkuerzel() = default;

void TFTastaturkuerzel::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        move(screen->availableGeometry().center() - rect().center());
    }
}
