// The filter above the film or the game list (Ctrl+F): typing narrows the list to the
// entries whose fields contain the text; Escape or an empty field shows all again.
#include <QAccessible>
#include <QAction>
#include <QEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <algorithm>

#include "data/record_kind.h"
#include "main/hauptformular.h"
#include "platform/fitted_text.h"
#include "ui_hauptformular.h"
#include "widgets/list_box.h"
#include "widgets/widget_text.h"

namespace {

constexpr int kFieldHeight = 20;
constexpr int kCountWidth = 80;  // enough for short lists
constexpr int kGap = 2;

// The counter's width for the widest figures a list of total entries can give, so the
// whole count shows and the field beside it keeps its width while typing.
int CountWidth(const QLabel& count, int total) {
    const QFontMetrics metrics = count.fontMetrics();
    QChar widest = u'0';
    for (char16_t digit = u'1'; digit <= u'9'; ++digit) {
        if (metrics.horizontalAdvance(QChar(digit)) > metrics.horizontalAdvance(widest)) widest = QChar(digit);
    }
    const QString figures(QString::number(total).size(), widest);
    const int text = metrics.horizontalAdvance(QStringLiteral("%1 von %1").arg(figures));
    return std::max(kCountWidth, text + count.width() - count.contentsRect().width());
}

}  // namespace

void TFHaupt::setupFilter() {
    filterField_ = new QLineEdit(ui->GBFilme);
    filterField_->setObjectName(QStringLiteral("Filterfeld"));
    filterField_->setAccessibleName(QStringLiteral("Filter"));
    filterField_->setPlaceholderText(QStringLiteral("Filter"));
    filterField_->setMaxLength(255);
    filterField_->setValidator(new Cp1252Validator(filterField_));
    filterField_->installEventFilter(this);
    filterField_->hide();
    filterCount_ = new QLabel(ui->GBFilme);
    filterCount_->setObjectName(QStringLiteral("FilterZaehler"));
    filterCount_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    filterCount_->hide();
    connect(filterField_, &QLineEdit::textChanged, this, [this] { RunGuarded(platform_, [this] { applyFilter(); }); });

    auto* action = new QAction(QStringLiteral("&Filtern"), this);
    action->setObjectName(QStringLiteral("Filtern"));
    action->setShortcut(QKeySequence(QStringLiteral("Ctrl+F")));
    ui->Bearbeiten1->addAction(action);  // after "Suchen"
    on(action, &QAction::triggered, &TFHaupt::FilternClick);
    connect(action, &QAction::hovered, this,
            [this] { setMenuHint(QStringLiteral("zeigt nur die Einträge, die einen Text enthalten")); });
}

void TFHaupt::FilternClick() {
    // The game panel when the game list or one of its fields has the focus.
    const QWidget* focus = focusWidget();
    const bool games = focus != nullptr && ui->GroupBox2->isAncestorOf(focus);
    const CollectionList wanted = games ? CollectionList::Spiele : CollectionList::Filme;
    if (filterOpen_ && filterList_ != wanted) closeFilter();
    if (!filterOpen_) {
        filterOpen_ = true;
        filterList_ = wanted;
        TListBox* list = filterListBox();
        filterListGeometry_ = list->geometry();
        QWidget* panel = list->parentWidget();
        filterField_->setParent(panel);
        filterCount_->setParent(panel);
        placeFilter();
        WithRecordType(filterList_, [&]<typename Record>() { filter_.take(DatBas_->records<Record>().all()); });
        filterField_->clear();
        filterField_->show();
        filterCount_->show();
        lockWhileFiltered();
    }
    filterField_->setFocus();
    filterField_->selectAll();
}

void TFHaupt::placeFilter() {
    const QRect at = filterListGeometry_;
    const int countWidth = CountWidth(*filterCount_, filterListBox()->count());
    filterField_->setGeometry(at.x(), at.y(), at.width() - countWidth - kGap, kFieldHeight);
    filterCount_->setGeometry(at.right() - countWidth + 1, at.y(), countWidth, kFieldHeight);
    filterListBox()->setGeometry(at.adjusted(0, kFieldHeight + kGap, 0, 0));
}

TListBox* TFHaupt::filterListBox() const { return filterList_ == CollectionList::Spiele ? ui->LBSpiele : ui->LBFilme; }

void TFHaupt::applyFilter() {
    if (!filterOpen_) return;
    if (filterField_->text().isEmpty()) {
        closeFilter();
        return;
    }
    TListBox* list = filterListBox();
    const int selected = list->itemIndex();
    std::vector<int> rows = filter_.matching(FromWidgetText(filterField_->text()));
    const int first = rows.empty() ? -1 : rows.front();
    list->setFilter(std::move(rows));
    list->setItemIndex(selected);
    if (list->itemIndex() < 0 && first >= 0) {
        // The fields show the selected entry, so a hidden one gives way to the first shown.
        list->setItemIndex(first);
        WithRecordType(filterList_, [&]<typename Record>() { showSelected<Record>(); });
    }
    showFilterCount();
}

void TFHaupt::showFilterCount() {
    const TListBox* list = filterListBox();
    placeFilter();  // the list may have grown past the counter's width
    const QString count = QStringLiteral("%1 von %2").arg(list->shownCount()).arg(list->count());
    if (count == filterCount_->text()) return;
    filterCount_->setText(count);
    // The count is the description of the field being typed in, so a screen reader
    // says the new count as it changes; the label is named by it too.
    filterCount_->setAccessibleName(count);
    filterField_->setAccessibleDescription(count);
    QAccessibleEvent described(filterField_, QAccessible::DescriptionChanged);
    QAccessible::updateAccessibility(&described);
    QAccessibleEvent named(filterCount_, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&named);
}

// The entries' order cannot change while only some are shown.
void TFHaupt::lockWhileFiltered() {
    const bool films = filterOpen_ && filterList_ == CollectionList::Filme;
    const bool games = filterOpen_ && filterList_ == CollectionList::Spiele;
    const bool filmsShown = ui->LBFilme->count() > 0;
    const bool gamesShown = ui->LBSpiele->count() > 0;
    ui->SBFilmup->setEnabled(filmsShown && !films);
    ui->SBFilmdown->setEnabled(filmsShown && !films);
    ui->SBSpielup->setEnabled(gamesShown && !games);
    ui->SBSpieldown->setEnabled(gamesShown && !games);
    if (auto* sort = findChild<QMenu*>(QStringLiteral("Sortieren1"))) sort->menuAction()->setEnabled(!films);
    if (auto* sort = findChild<QMenu*>(QStringLiteral("MenuItem1"))) sort->menuAction()->setEnabled(!games);
}

bool TFHaupt::filterBlocksOrder(CollectionList list) const { return filterOpen_ && filterList_ == list; }

void TFHaupt::closeFilter() {
    if (!filterOpen_) return;
    TListBox* list = filterListBox();
    const int selected = list->itemIndex();
    filterOpen_ = false;
    list->clearFilter();
    list->setGeometry(filterListGeometry_);
    filterField_->blockSignals(true);
    filterField_->clear();
    filterField_->blockSignals(false);
    filterField_->hide();
    filterCount_->hide();
    list->setItemIndex(selected);
    list->setFocus();
    lockWhileFiltered();
}

// After the list was filled anew from the store: the filter applies to the new entries.
void TFHaupt::refilter(CollectionList which) {
    if (!filterOpen_ || filterList_ != which) return;
    WithRecordType(which, [&]<typename Record>() { filter_.take(DatBas_->records<Record>().all()); });
    filterListBox()->setFilter(filter_.matching(FromWidgetText(filterField_->text())));
    showFilterCount();
    lockWhileFiltered();
}

bool TFHaupt::filterKey(QObject* watched, QEvent* event) {
    if (watched != filterField_ || event->type() != QEvent::KeyPress) return false;
    if (static_cast<QKeyEvent*>(event)->key() != Qt::Key_Escape) return false;
    closeFilter();
    return true;
}
