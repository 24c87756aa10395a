#include "collection_edits.h"

#include "record_kind.h"

namespace {

template <typename Record>
std::string OneRecord(const char* action) {
    return std::string(RecordKind<Record>::one) + action;
}

template <typename Record>
std::string WholeList(const char* action) {
    return std::string(RecordKind<Record>::many) + action;
}

// What a line of each line list is called in the names of its edits.
std::string LineSubject(CollectionList list) {
    switch (list) {
        case CollectionList::FilmWuensche:
            return "Wunschfilm";
        case CollectionList::SpielWuensche:
            return "Wunschspiel";
        default:
            return "Verleih-Eintrag";
    }
}

}  // namespace

void CollectionEdits::perform(std::unique_ptr<EditStep> step) {
    step->redo(store_, lines_);
    history_.record(std::move(step));
    if (observer_) observer_(*history_.nextUndo(), true);
}

const EditStep* CollectionEdits::undo() {
    const EditStep* step = history_.undo(store_, lines_);
    if (step && observer_) observer_(*step, false);
    return step;
}

const EditStep* CollectionEdits::redo() {
    const EditStep* step = history_.redo(store_, lines_);
    if (step && observer_) observer_(*step, true);
    return step;
}

template <typename Record>
void CollectionEdits::add(const Record& record, StepSelection selection) {
    perform(RecordsAppended<Record>(OneRecord<Record>(" hinzufügen"), {record}, selection));
}

template <typename Record>
void CollectionEdits::import(std::vector<Record> records, StepSelection selection) {
    perform(RecordsAppended<Record>(WholeList<Record>(" importieren"), std::move(records), selection));
}

template <typename Record>
void CollectionEdits::change(int position, const Record& record, StepSelection selection) {
    Record before;
    store_.records<Record>().get(position, before);
    perform(RecordReplaced<Record>(OneRecord<Record>(" ändern"), position, before, record, selection));
}

template <typename Record>
void CollectionEdits::remove(int position, StepSelection selection) {
    Record removed;
    store_.records<Record>().get(position, removed);
    perform(RecordRemoved<Record>(OneRecord<Record>(" löschen"), position, removed, selection));
}

template <typename Record>
void CollectionEdits::move(int position, int by, StepSelection selection) {
    const char* action = by < 0 ? " nach oben verschieben" : " nach unten verschieben";
    Record atFirst;
    Record atSecond;
    store_.records<Record>().get(position, atFirst);
    store_.records<Record>().get(position + by, atSecond);
    perform(RecordsSwapped<Record>(OneRecord<Record>(action), position, position + by, atFirst, atSecond, selection));
}

template <typename Record>
void CollectionEdits::sort(std::vector<std::uint32_t> order, StepSelection selection) {
    perform(RecordsReordered<Record>(WholeList<Record>(" sortieren"), std::move(order), selection));
}

template <typename Record>
void CollectionEdits::lend(std::string line, StepSelection selection) {
    const int index = static_cast<int>(lines_.verleih.size());
    perform(LineInserted(OneRecord<Record>(" verleihen"), CollectionList::Verleih, index, std::move(line), selection));
}

void CollectionEdits::addLine(CollectionList list, std::string line, StepSelection selection) {
    const int index = static_cast<int>(lines_.of(list).size());
    perform(LineInserted(LineSubject(list) + " hinzufügen", list, index, std::move(line), selection));
}

void CollectionEdits::removeLine(CollectionList list, int index, StepSelection selection) {
    std::string line = lines_.of(list).at(static_cast<std::size_t>(index));
    perform(LineRemoved(LineSubject(list) + " löschen", list, index, std::move(line), selection));
}

template <typename Record>
void CollectionEdits::adoptWish(int index, StepSelection selection) {
    constexpr CollectionList wishes = RecordKind<Record>::wishList;
    std::string line = lines_.of(wishes).at(static_cast<std::size_t>(index));
    Record record;
    *Fields(record)[0] = ShortStr(line);
    const std::string subject = LineSubject(wishes);
    perform(StepsTogether(subject + " übernehmen", selection,
                          RecordsAppended<Record>(OneRecord<Record>(" hinzufügen"), {record}, selection),
                          LineRemoved(subject + " löschen", wishes, index, std::move(line), {})));
}

#define TESSARIN_RECORD_EDITS(Record)                                                       \
    template void CollectionEdits::add<Record>(const Record&, StepSelection);               \
    template void CollectionEdits::import <Record>(std::vector<Record>, StepSelection);     \
    template void CollectionEdits::change<Record>(int, const Record&, StepSelection);       \
    template void CollectionEdits::remove<Record>(int, StepSelection);                      \
    template void CollectionEdits::move<Record>(int, int, StepSelection);                   \
    template void CollectionEdits::sort<Record>(std::vector<std::uint32_t>, StepSelection); \
    template void CollectionEdits::lend<Record>(std::string, StepSelection);                \
    template void CollectionEdits::adoptWish<Record>(int, StepSelection);
TESSARIN_RECORD_EDITS(TFilm)
TESSARIN_RECORD_EDITS(TSpiel)
#undef TESSARIN_RECORD_EDITS
