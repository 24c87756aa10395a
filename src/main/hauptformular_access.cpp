// For keyboard and screen-reader users: fields tied to their labels, lists and
// statistics values named, and keys for the commands that otherwise need the mouse.
// Nothing here changes what the window shows.
#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <tuple>

#include "main/hauptformular.h"
#include "ui_hauptformular.h"
#include "widgets/list_box.h"

namespace {

// " Wunschliste (Filme) : " and "Filme:" become "Wunschliste (Filme)" and "Filme".
QString CaptionWithoutColon(QString caption) {
    caption = caption.trimmed();
    if (caption.endsWith(QLatin1Char(':'))) caption.chop(1);
    return caption.trimmed();
}

// A key that presses a button, so it does exactly what a click does: nothing while
// the button is disabled.
QAction* KeyFor(QWidget* owner, const char* name, const QList<QKeySequence>& keys, Qt::ShortcutContext context,
                QAbstractButton* button) {
    auto* action = new QAction(owner);
    action->setObjectName(QString::fromLatin1(name));
    action->setShortcuts(keys);
    action->setShortcutContext(context);
    owner->addAction(action);
    QObject::connect(action, &QAction::triggered, button, [button] { button->click(); });
    return action;
}

}  // namespace

void TFHaupt::setupAccess() {
    // A label tied to its field names it; without an access letter nothing visible changes.
    const std::pair<QLabel*, QWidget*> buddies[] = {
        {ui->Label1, ui->EFFilm},     {ui->Label2, ui->EFCDAnzahl},  {ui->Label3, ui->EFCDFormat},
        {ui->Label4, ui->EFGenre},    {ui->Label5, ui->EFKommentar}, {ui->Label6, ui->ESSpiel},
        {ui->Label7, ui->ESCDAnzahl}, {ui->Label8, ui->ESGenre},     {ui->Label10, ui->ESKommentar},
    };
    for (const auto& [label, field] : buddies) {
        label->setBuddy(field);
        // Screen readers on Linux take an editable combo box's name from its text;
        // its line edit carries the label's name instead.
        if (auto* combo = qobject_cast<QComboBox*>(field)) {
            combo->setAccessibleName(label->text());
            combo->lineEdit()->setAccessibleName(label->text());
        }
    }
    const std::pair<TListBox*, QGroupBox*> lists[] = {
        {ui->LBFilme, ui->GBFilme},    {ui->LBSpiele, ui->GroupBox2},  {ui->LBVerleih, ui->GBVerleih},
        {ui->LBFilmeW, ui->GroupBox1}, {ui->LBSpieleW, ui->GroupBox3},
    };
    for (const auto& [list, panel] : lists) list->setAccessibleName(CaptionWithoutColon(panel->title()));

    // Keys of a panel act while its list or one of its fields has the focus.
    const Qt::ShortcutContext inPanel = Qt::WidgetWithChildrenShortcut;
    const QList<QKeySequence> change = {QKeySequence(Qt::CTRL | Qt::Key_Return),
                                        QKeySequence(Qt::CTRL | Qt::Key_Enter)};
    const QList<QKeySequence> up = {QKeySequence(Qt::ALT | Qt::Key_Up)};
    const QList<QKeySequence> down = {QKeySequence(Qt::ALT | Qt::Key_Down)};
    const QList<QKeySequence> lend = {QKeySequence(Qt::CTRL | Qt::Key_L)};
    KeyFor(ui->GBFilme, "TasteFilmAendern", change, inPanel, ui->SBFilmchange);
    KeyFor(ui->GBFilme, "TasteFilmHoch", up, inPanel, ui->SBFilmup);
    KeyFor(ui->GBFilme, "TasteFilmRunter", down, inPanel, ui->SBFilmdown);
    KeyFor(ui->GBFilme, "TasteFilmVerleih", lend, inPanel, ui->SBFilmVerleih);
    KeyFor(ui->GroupBox2, "TasteSpielAendern", change, inPanel, ui->SBSpielchange);
    KeyFor(ui->GroupBox2, "TasteSpielHoch", up, inPanel, ui->SBSpielup);
    KeyFor(ui->GroupBox2, "TasteSpielRunter", down, inPanel, ui->SBSpieldown);
    KeyFor(ui->GroupBox2, "TasteSpielVerleih", lend, inPanel, ui->SBSpielVerleih);
    // Delete and Insert act only while the list itself has the focus: in an edit field
    // Delete removes characters.
    const Qt::ShortcutContext inList = Qt::WidgetShortcut;
    const QList<QKeySequence> remove = {QKeySequence(Qt::Key_Delete)};
    const QList<QKeySequence> insert = {QKeySequence(Qt::Key_Insert)};
    KeyFor(ui->LBFilme, "TasteFilmLoeschen", remove, inList, ui->SBFilmdel);
    KeyFor(ui->LBSpiele, "TasteSpielLoeschen", remove, inList, ui->SBSpieldel);
    const std::tuple<TListBox*, const char*, QAbstractButton*, const char*, QAbstractButton*> lineLists[] = {
        {ui->LBVerleih, "TasteVerleihHinzufuegen", ui->SBVerleihadd, "TasteVerleihLoeschen", ui->SBVerleihdel},
        {ui->LBFilmeW, "TasteFilmWunschHinzufuegen", ui->SBFilmWadd, "TasteFilmWunschLoeschen", ui->SBFilmWdel},
        {ui->LBSpieleW, "TasteSpielWunschHinzufuegen", ui->SBSpielWadd, "TasteSpielWunschLoeschen", ui->SBSpielWdel},
    };
    for (const auto& [list, addName, add, deleteName, del] : lineLists) {
        KeyFor(list, addName, insert, inList, add);
        KeyFor(list, deleteName, remove, inList, del);
    }
    QAction* copyStatistics = KeyFor(this, "TasteStatistikKopieren", {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C)},
                                     Qt::WindowShortcut, ui->SpeedButton1);
    // Unlike a click, the key shows nothing of itself; the status bar says it worked.
    connect(copyStatistics, &QAction::triggered, this,
            [this] { setHint(QStringLiteral("Statistik in die Zwischenablage kopiert")); });
    KeyFor(this, "TasteFilmSuche", {QKeySequence(Qt::CTRL | Qt::Key_K)}, Qt::WindowShortcut, ui->SpeedButtonkino);
}

// Each value is read with its caption: "Filme: 6 (24 CDs)".
void TFHaupt::nameStatistics() {
    const std::pair<QLabel*, QLabel*> rows[] = {
        {ui->LStat1, ui->LSF},  {ui->LStat2, ui->LSFW}, {ui->LStat3, ui->LSS},
        {ui->LStat4, ui->LSSW}, {ui->LStat5, ui->LSV},
    };
    for (const auto& [caption, value] : rows) {
        value->setAccessibleName(CaptionWithoutColon(caption->text()) + QStringLiteral(": ") + value->text());
    }
}
