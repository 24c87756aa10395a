// Taking changes to the collection back and doing them again ("Bearbeiten" menu).
#include <QAction>
#include <QKeyEvent>
#include <QLineEdit>
#include <functional>

#include "main/hauptformular.h"
#include "main/list_box.h"
#include "ui_hauptformular.h"

namespace {

const QString kUndoCaption = QStringLiteral("&Rückgängig");
const QString kRedoCaption = QStringLiteral("&Wiederherstellen");

// The line lists as the list boxes of the main window hold them.
class ListBoxLines : public LineLists {
public:
    explicit ListBoxLines(std::function<TListBox*(CollectionList)> listBox) : listBox_(std::move(listBox)) {}

    void insertLine(CollectionList list, int index, std::string line) override {
        edit(list, [&](std::vector<std::string>& lines) { lines.insert(lines.begin() + index, std::move(line)); });
    }
    void removeLine(CollectionList list, int index) override {
        edit(list, [&](std::vector<std::string>& lines) { lines.erase(lines.begin() + index); });
    }

private:
    template <typename Change>
    void edit(CollectionList list, Change change) {
        TListBox* box = listBox_(list);
        std::vector<std::string> lines = box->lines();
        change(lines);
        box->setLines(std::move(lines));
    }

    std::function<TListBox*(CollectionList)> listBox_;
};

// Lets the editing fields keep the keys of the undo and redo items, so that they take
// back and redo the typing in the field; the collection's steps are left alone there.
class FieldsKeepUndoKeys : public QObject {
public:
    FieldsKeepUndoKeys(QObject* parent, std::vector<const QAction*> actions)
        : QObject(parent), actions_(std::move(actions)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::ShortcutOverride) return QObject::eventFilter(watched, event);
        const QKeySequence pressed(static_cast<QKeyEvent*>(event)->keyCombination());
        for (const QAction* action : actions_) {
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

void ShowStepIn(QAction* action, const QString& caption, const EditStep* step) {
    action->setEnabled(step != nullptr);
    action->setText(step ? caption + QStringLiteral(": ") + QString::fromStdString(step->name()) : caption);
}

}  // namespace

void TFHaupt::setupUndo() {
    ui->Wiederherstellen->setShortcuts({QKeySequence(QStringLiteral("Ctrl+Y")), QKeySequence(QStringLiteral("Ctrl+Shift+Z"))});
    on(ui->Rueckgaengig, &QAction::triggered, &TFHaupt::RueckgaengigClick);
    on(ui->Wiederherstellen, &QAction::triggered, &TFHaupt::WiederherstellenClick);
    connect(ui->Rueckgaengig, &QAction::hovered, this,
            [this] { setHint(QStringLiteral("nimmt die letzte Änderung zurück")); });
    connect(ui->Wiederherstellen, &QAction::hovered, this,
            [this] { setHint(QStringLiteral("stellt die zuletzt zurückgenommene Änderung wieder her")); });
    auto* fieldKeys = new FieldsKeepUndoKeys(this, {ui->Rueckgaengig, ui->Wiederherstellen});
    for (QLineEdit* field : ui->centralwidget->findChildren<QLineEdit*>()) field->installEventFilter(fieldKeys);
}

void TFHaupt::recordStep(std::unique_ptr<EditStep> step) {
    history_.record(std::move(step));
    markChanged();
    updateUndoActions();
}

void TFHaupt::updateUndoActions() {
    ShowStepIn(ui->Rueckgaengig, kUndoCaption, history_.nextUndo());
    ShowStepIn(ui->Wiederherstellen, kRedoCaption, history_.nextRedo());
}

void TFHaupt::RueckgaengigClick() {
    ListBoxLines lines([this](CollectionList which) { return linePanel(which).list; });
    if (const EditStep* step = history_.undo(*DatBas_, lines)) showStep(*step, step->selection().before);
}

void TFHaupt::WiederherstellenClick() {
    ListBoxLines lines([this](CollectionList which) { return linePanel(which).list; });
    if (const EditStep* step = history_.redo(*DatBas_, lines)) showStep(*step, step->selection().after);
}

void TFHaupt::showStep(const EditStep& step, int selected) {
    switch (step.list()) {
        case CollectionList::Filme: showRestoredList<TFilm>(selected); break;
        case CollectionList::Spiele: showRestoredList<TSpiel>(selected); break;
        default: {
            const LinePanel panel = linePanel(step.list());
            panel.list->setItemIndex(selected);
            panel.deleteButton->setEnabled(panel.list->count() > 0);
        }
    }
    DateiGeaendert_ = !history_.isClean();
    updateUndoActions();
    SBStatistikClick();
}
