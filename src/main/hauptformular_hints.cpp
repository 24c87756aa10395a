// Status-bar hints: moving the mouse over a button says what it does; the bare area of
// a panel or of the window clears the text; lists, fields and labels leave it standing.
#include <QEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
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
    // Button, its name for screen readers where it shows only a picture, its hint. The
    // hint is also the button's accessible description, so the texts live only here.
    struct Hint {
        QWidget* button;
        const char* name;
        QString text;
    };
    const Hint hints[] = {
        {ui->SBFilmadd, nullptr, QStringLiteral("Fügt einen Film hinzu")},
        {ui->SBFilmchange, nullptr,
         QStringLiteral("übernimmt aktuelle Änderungen an einem bereits eingetragenen Film")},
        {ui->SBFilmdel, nullptr, QStringLiteral("löscht den markierten Film")},
        {ui->SBFilmup, "Film nach oben", QStringLiteral("verschiebt den markierten Film in der Liste nach oben")},
        {ui->SBFilmdown, "Film nach unten", QStringLiteral("verschiebt den markierten Film in der Liste nach unten")},
        {ui->SBFilmVerleih, "Film verleihen", QStringLiteral("markierten Film zur Ausleih-Liste hinzufügen")},
        {ui->SBSpieladd, nullptr, QStringLiteral("Fügt ein Spiel hinzu")},
        {ui->SBSpielchange, nullptr,
         QStringLiteral("übernimmt aktuelle Änderungen an einem bereits eingetragenen Spiel")},
        {ui->SBSpieldel, nullptr, QStringLiteral("löscht das markierte Spiel")},
        {ui->SBSpielup, "Spiel nach oben", QStringLiteral("verschiebt das markierte Spiel in der Liste nach oben")},
        {ui->SBSpieldown, "Spiel nach unten", QStringLiteral("verschiebt das markierte Spiel in der Liste nach unten")},
        {ui->SBSpielVerleih, "Spiel verleihen", QStringLiteral("markiertes Spiel zur Ausleih-Liste hinzufügen")},
        {ui->SBFilmWadd, nullptr, newEntry},
        {ui->SBSpielWadd, nullptr, newEntry},
        {ui->SBVerleihadd, nullptr, newEntry},
        {ui->SBFilmWdel, nullptr, deleteEntry},
        {ui->SBSpielWdel, nullptr, deleteEntry},
        {ui->SBVerleihdel, nullptr, deleteEntry},
        {ui->SpeedButton1, "Statistik in die Zwischenablage kopieren",
         QStringLiteral("Kopiert die Statistik in die Zwischenablage")},
        {ui->SBFileNew, "Neue Liste", QStringLiteral("legt eine neue Datei an")},
        {ui->SBFileLoad, "Liste öffnen", QStringLiteral("lädt eine Datei")},
        {ui->SBFileSave, "Liste speichern", QStringLiteral("speichert die aktuellen Daten")},
        {ui->SBOptionen, "Optionen", QStringLiteral("öffnet die Optionen")},
        {ui->SBInfo, "Programminfo", QStringLiteral("zeigt Informationen über das Programm an")},
        {ui->SpeedButtonkino, "Film im Internet suchen",
         QStringLiteral("Sie brauchen Infos über einen Film? Folgen Sie diesem Link auf: ") +
             QString::fromStdString(TessarinCredits().filmSiteAddress)},
        {ui->ToolButtonFilmeSpieleWausblenden, "Wunschlisten zeigen oder verbergen",
         QStringLiteral("zeigt bzw. verbirgt Wunschlisten für Filme & Spiele")},
        {ui->ToolButtonVerleihListe, "Verleih-Liste und Statistik zeigen oder verbergen",
         QStringLiteral("zeigt bzw. verbirgt Verleih-Liste + Statistik")},
    };
    for (const auto& [widget, name, text] : hints) {
        if (name != nullptr) widget->setAccessibleName(QString::fromUtf8(name));
        widget->setAccessibleDescription(text);
        hints_.emplace(widget, text);
        widget->setMouseTracking(true);
        widget->installEventFilter(this);
    }
    // The menu items for paper, earlier versions and the charts say what they do while the mouse rests on them.
    const std::pair<QAction*, QString> menuHints[] = {
        {ui->MainPrint, QStringLiteral("druckt die Listen der Sammlung")},
        {ui->PdfExport, QStringLiteral("speichert die Listen der Sammlung als PDF-Datei")},
        {ui->FruehereVersionen,
         QStringLiteral("zeigt die beim Speichern aufbewahrten früheren Versionen der Sammlung")},
        {ui->Statistik1, QStringLiteral("zeigt die Sammlung in Diagrammen")},
    };
    for (const auto& [action, text] : menuHints) {
        connect(action, &QAction::hovered, this, [this, hint = text] { setMenuHint(hint); });
    }
    for (QWidget* bare :
         {static_cast<QWidget*>(ui->GBFilme), static_cast<QWidget*>(ui->GroupBox1),
          static_cast<QWidget*>(ui->GroupBox2), static_cast<QWidget*>(ui->GroupBox3),
          static_cast<QWidget*>(ui->GBVerleih), static_cast<QWidget*>(ui->GBStatistik), ui->centralwidget}) {
        hints_.emplace(bare, QString());
        bare->setMouseTracking(true);
        bare->installEventFilter(this);
    }
}

bool TFHaupt::eventFilter(QObject* watched, QEvent* event) {
    // In the scroll area of a small screen the panels follow its content's size.
    if (panelScroll_ != nullptr && watched == ui->centralwidget && event->type() == QEvent::Resize) layoutPanels();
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

void TFHaupt::setMenuHint(const QString& text) {
    setHint(text);
    menuHint_ = text;
}

// The hint of a menu item belongs to the open menu; the table's own hints stay.
void TFHaupt::clearMenuHintsOnClose() {
    for (QMenu* menu : ui->MainMenu->findChildren<QMenu*>()) {
        connect(menu, &QMenu::aboutToHide, this, [this] {
            if (!menuHint_.isEmpty() && statusText() == menuHint_) setHint(QString());
            menuHint_.clear();
        });
    }
}

QString TFHaupt::statusText() const { return hintLabel_->text(); }

// Said once, without a question, so that the start goes on as it always has.
void TFHaupt::showLoansAtOpening() {
    QStringList notes;
    const int overdue = document_->loans().overdueCount(document_->today());
    if (overdue > 0) {
        const QString count =
            overdue == 1 ? QStringLiteral("1 Ausleihe ist") : QStringLiteral("%1 Ausleihen sind").arg(overdue);
        notes << count + QStringLiteral(" überfällig (Ansicht > Ausleihen…, Strg+Umschalt+L).");
    }
    // Another program removed their lending lines from the file.
    const int dropped = document_->droppedLoanDates();
    if (dropped == 1) {
        notes << QStringLiteral("Die Tage einer Ausleihe wurden verworfen: ihr Verleih-Eintrag fehlt in der Datei.");
    } else if (dropped > 1) {
        notes << QStringLiteral(
                     "Die Tage von %1 Ausleihen wurden verworfen: ihre Verleih-Einträge fehlen in der Datei.")
                     .arg(dropped);
    }
    if (!notes.isEmpty()) setHint(notes.join(QLatin1Char(' ')));
}
