// Status-bar hints: moving the mouse over a button says what it does; the bare area of
// a panel or of the window clears the text; lists, fields and labels leave it standing.
#include <QEvent>
#include <QLabel>
#include <QStatusBar>

#include "export/credits.h"
#include "main/hauptformular.h"
#include "ui_hauptformular.h"

void TFHaupt::setupHints() {
    hintLabel_ = new QLabel(ui->StatusBar);
    hintLabel_->setObjectName(QStringLiteral("StatusText"));
    ui->StatusBar->addWidget(hintLabel_, 1);

    const QString newEntry = QStringLiteral("fügt einen neuen Eintrag hinzu");
    const QString deleteEntry = QStringLiteral("löscht den markierten Eintrag");
    const std::pair<QWidget*, QString> hints[] = {
        {ui->SBFilmadd, QStringLiteral("Fügt einen Film hinzu")},
        {ui->SBFilmchange, QStringLiteral("übernimmt aktuelle Änderungen an einem bereits eingetragenen Film")},
        {ui->SBFilmdel, QStringLiteral("löscht den markierten Film")},
        {ui->SBFilmup, QStringLiteral("verschiebt den markierten Film in der Liste nach oben")},
        {ui->SBFilmdown, QStringLiteral("verschiebt den markierten Film in der Liste nach unten")},
        {ui->SBFilmVerleih, QStringLiteral("markierten Film zur Ausleih-Liste hinzufügen")},
        {ui->SBSpieladd, QStringLiteral("Fügt ein Spiel hinzu")},
        {ui->SBSpielchange, QStringLiteral("übernimmt aktuelle Änderungen an einem bereits eingetragenen Spiel")},
        {ui->SBSpieldel, QStringLiteral("löscht das markierte Spiel")},
        {ui->SBSpielup, QStringLiteral("verschiebt das markierte Spiel in der Liste nach oben")},
        {ui->SBSpieldown, QStringLiteral("verschiebt das markierte Spiel in der Liste nach unten")},
        {ui->SBSpielVerleih, QStringLiteral("markiertes Spiel zur Ausleih-Liste hinzufügen")},
        {ui->SBFilmWadd, newEntry},
        {ui->SBSpielWadd, newEntry},
        {ui->SBVerleihadd, newEntry},
        {ui->SBFilmWdel, deleteEntry},
        {ui->SBSpielWdel, deleteEntry},
        {ui->SBVerleihdel, deleteEntry},
        {ui->SpeedButton1, QStringLiteral("Kopiert die Statistik in die Zwischenablage")},
        {ui->SBFileNew, QStringLiteral("legt eine neue Datei an")},
        {ui->SBFileLoad, QStringLiteral("lädt eine Datei")},
        {ui->SBFileSave, QStringLiteral("speichert die aktuellen Daten")},
        {ui->SBOptionen, QStringLiteral("öffnet die Optionen")},
        {ui->SBInfo, QStringLiteral("zeigt Informationen über das Programm an")},
        {ui->SpeedButtonkino, QStringLiteral("Sie brauchen Infos über einen Film? Folgen Sie diesem Link auf: ") +
                                  QString::fromStdString(TessarinCredits().filmSiteAddress)},
        {ui->ToolButtonFilmeSpieleWausblenden, QStringLiteral("zeigt bzw. verbirgt Wunschlisten für Filme & Spiele")},
        {ui->ToolButtonVerleihListe, QStringLiteral("zeigt bzw. verbirgt Verleih-Liste + Statistik")},
    };
    for (const auto& [widget, text] : hints) {
        hints_.emplace(widget, text);
        widget->setMouseTracking(true);
        widget->installEventFilter(this);
    }
    // The menu items for paper and for earlier versions say what they do while the mouse rests on them.
    const std::pair<QAction*, QString> menuHints[] = {
        {ui->MainPrint, QStringLiteral("druckt die Listen der Sammlung")},
        {ui->PdfExport, QStringLiteral("speichert die Listen der Sammlung als PDF-Datei")},
        {ui->FruehereVersionen, QStringLiteral("zeigt die beim Speichern aufbewahrten früheren Versionen der Sammlung")},
    };
    for (const auto& [action, text] : menuHints) {
        connect(action, &QAction::hovered, this, [this, hint = text] { setHint(hint); });
    }
    for (QWidget* bare : {static_cast<QWidget*>(ui->GBFilme), static_cast<QWidget*>(ui->GroupBox1),
                          static_cast<QWidget*>(ui->GroupBox2), static_cast<QWidget*>(ui->GroupBox3),
                          static_cast<QWidget*>(ui->GBVerleih), static_cast<QWidget*>(ui->GBStatistik),
                          ui->centralwidget}) {
        hints_.emplace(bare, QString());
        bare->setMouseTracking(true);
        bare->installEventFilter(this);
    }
}

bool TFHaupt::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseMove) {
        const auto hint = hints_.find(watched);
        if (hint != hints_.end()) {
            // A disabled button stands for the panel or window under it, whose bare
            // area clears the text (Qt's disabled buttons swallow the move themselves).
            const bool enabled = static_cast<QWidget*>(watched)->isEnabled();
            setHint(enabled ? hint->second : QString());
            return enabled && !hint->second.isEmpty();  // a button keeps its move, or its panel would clear the text
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

void TFHaupt::setHint(const QString& text) {
    if (hintLabel_->text() != text) hintLabel_->setText(text);
}

QString TFHaupt::statusText() const {
    return hintLabel_->text();
}
