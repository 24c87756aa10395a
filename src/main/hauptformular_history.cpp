// Taking changes to the collection back and doing them again ("Bearbeiten" menu).
#include <QAction>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTimer>

#include "main/collection_panels.h"
#include "main/hauptformular.h"
#include "ui_hauptformular.h"
#include "views/ausleihen.h"
#include "views/statistik.h"
#include "widgets/list_box.h"

namespace {

const QString kUndoCaption = QStringLiteral("&Rückgängig");
const QString kRedoCaption = QStringLiteral("&Wiederherstellen");

// Lets the editing fields keep the keys of the undo and redo items, so that they take
// back and redo the typing in the field; the collection's steps are left alone there.
class FieldsKeepUndoKeys : public QObject {
public:
    // The filter belongs to its parent, while the actions are only borrowed: they have to live as
    // long as the filter, which looks at them on key presses.
    FieldsKeepUndoKeys(QObject* parent, std::vector<const QAction*> actions)
        : QObject(parent), actions_(std::move(actions)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::ShortcutOverride) return QObject::eventFilter(watched, event);
        const QKeySequence pressed(static_cast<QKeyEvent*>(event)->keyCombination());
        for (const QAction* action : actions_) {
            // Qt sends ShortcutOverride before it fires a shortcut. Accepting it turns the key
            // into ordinary typing for the field, so Ctrl+Y there redoes typed text. Other keys
            // fall through to false and reach the field untouched.
            if (action->shortcuts().contains(pressed)) {
                event->accept();
                return true;
            }
        }
        return false;
    }

private:
    std::vector<const QAction*> actions_;
};

// A null step means there is nothing to take back or redo: the item goes grey and shows the bare
// caption. Otherwise the step's name follows, as in "&Rückgängig: " plus the name.
void ShowStepIn(QAction* action, const QString& caption, const EditStep* step) {
    action->setEnabled(step != nullptr);
    action->setText(step ? caption + QStringLiteral(": ") + QString::fromStdString(step->name()) : caption);
}

}  // namespace

void TFHaupt::setupUndo() {
    ui->Wiederherstellen->setShortcuts(
        {QKeySequence(QStringLiteral("Ctrl+Y")), QKeySequence(QStringLiteral("Ctrl+Shift+Z"))});
    on(ui->Rueckgaengig, &QAction::triggered, &TFHaupt::RueckgaengigClick);
    on(ui->Wiederherstellen, &QAction::triggered, &TFHaupt::WiederherstellenClick);
    connect(ui->Rueckgaengig, &QAction::hovered, this,
            [this] { setMenuHint(QStringLiteral("nimmt die letzte Änderung zurück")); });
    connect(ui->Wiederherstellen, &QAction::hovered, this,
            [this] { setMenuHint(QStringLiteral("stellt die zuletzt zurückgenommene Änderung wieder her")); });
    // One filter serves all the fields. The search reaches nested children too, but finds just the
    // line edits that exist at this moment; one created later needs the filter installed on it.
    auto* fieldKeys = new FieldsKeepUndoKeys(this, {ui->Rueckgaengig, ui->Wiederherstellen});
    for (QLineEdit* field : ui->centralwidget->findChildren<QLineEdit*>()) field->installEventFilter(fieldKeys);
}

void TFHaupt::updateUndoActions() {
    ShowStepIn(ui->Rueckgaengig, kUndoCaption, document_->history().nextUndo());
    ShowStepIn(ui->Wiederherstellen, kRedoCaption, document_->history().nextRedo());
}

void TFHaupt::RueckgaengigClick() { document_->undo(); }

void TFHaupt::WiederherstellenClick() { document_->redo(); }

// Runs as the document's listener, registered in setupDocument, which is why the undo and redo
// handlers above refresh nothing themselves.
void TFHaupt::documentChanged(const DocumentChange& change) {
    panels_->show(change);
    if (ausleihen_) ausleihen_->showChange();
    setWindowModified(document_->modified());
    updateUndoActions();
    if (change.kind != DocumentChange::Kind::Saved) SBStatistikClick();
    if (statistik_) statistik_->follow(change);
    // A running timer is not started again, so steady editing cannot keep pushing the sync back.
    // With the delay of 1000 ms, changes at 0, 400 and 800 ms are synced together at about 1000
    // ms.
    if (document_->journalUnsynced() && !journalSync_->isActive()) journalSync_->start();
}
