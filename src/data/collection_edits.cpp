/*
 * Turns each edit into an EditStep holding a name, a selection and the change as bytes, and
 * carries it out by applying those bytes to the store and the line lists. The edit methods read
 * what the change needs from the current state and hand the step to perform(), the one way in for
 * new edits. undo() and redo() apply recorded bytes, and restore() replays a journal's bytes and
 * rebuilds the steps from them, names included. Store, lines and history must move together: a
 * change made past them leaves recorded steps that no longer fit.
 */
#include "collection_edits.h"

#include <algorithm>
#include <ctime>

#include "record_kind.h"

namespace {

// The action is joined on as it is, so it has to bring its own leading blank: " löschen" gives
// "Film löschen".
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

// Shared by setDueDate() and StepName(), so a step reads the same whether it was just made or
// restored.
constexpr const char* kDueDateStep = "Rückgabedatum ändern";

// Runs write at once on a fresh writer and returns the finished bytes. The lambdas may therefore
// capture by reference, and calls can be nested to put one change inside another.
template <typename Write>
std::string Change(Write write) {
    ChangeWriter out;
    write(out);
    return out.bytes();
}

// A restored step's name, from what its change does. The journal does not tell a lent
// line from one added by hand, nor a one-record import from an addition: those read
// as the latter.
template <typename Record>
std::string RecordStepName(const ChangeOutline& change) {
    // Has to give the names the edit methods give, or a step would be called something else after
    // a restore.
    switch (change.op) {
        case ChangeOp::Append:
            return change.count == 1 ? OneRecord<Record>(" hinzufügen") : WholeList<Record>(" importieren");
        case ChangeOp::Together:  // an import that filled entries in as well
        case ChangeOp::SetSeveral:
            return WholeList<Record>(" importieren");
        case ChangeOp::Set:
            return OneRecord<Record>(" ändern");
        // move() writes the moved record's place first and its neighbour's second. A record going
        // from 5 to 4 has the smaller other place and so reads as moved up.
        case ChangeOp::Swap:
            return OneRecord<Record>(change.otherPlace < change.place ? " nach oben verschieben"
                                                                      : " nach unten verschieben");
        case ChangeOp::Reorder:
            return WholeList<Record>(" sortieren");
        case ChangeOp::Insert:  // a deletion taken back before the last save
            return OneRecord<Record>(" hinzufügen");
        default:  // a deletion, or an addition taken back before the last save
            return change.count > 1 ? WholeList<Record>(" löschen") : OneRecord<Record>(" löschen");
    }
}

// Picks the name by list. The wish test comes first because an adoption is filed under the record
// list, where it would otherwise read as an import.
std::string StepName(const ChangeOutline& change) {
    // A wish adopted; an import's lending lines leave it an import.
    if (change.op == ChangeOp::Together && change.alsoChanged && change.alsoChanged != CollectionList::Verleih)
        return LineSubject(*change.alsoChanged) + " übernehmen";
    switch (change.list) {
        case CollectionList::Filme:
            return RecordStepName<TFilm>(change);
        case CollectionList::Spiele:
            return RecordStepName<TSpiel>(change);
        case CollectionList::Verleih:
            if (change.op == ChangeOp::LoanDates) return kDueDateStep;
            // Apart from the due date, lending steps are named like those of the wish lists.
            [[fallthrough]];
        default:
            return LineSubject(change.list) + (change.op == ChangeOp::InsertLine || change.op == ChangeOp::AppendLines
                                                   ? " hinzufügen"
                                                   : " löschen");
    }
}

}  // namespace

LoanDay LocalToday() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // tm_year counts from 1900 and tm_mon from 0, so 125 and 0 become January 2025.
    return std::chrono::year(local.tm_year + 1900) / (local.tm_mon + 1) / local.tm_mday;
}

// Finds the lines the step adds to or takes from the lending list and joins their loan dates to
// its change. It must run before the change is applied, because the list's present size and loans
// are its starting point. A step that touches no lending line comes back as it was. known holds
// loans whose dates are already given, in the order the lines are added.
EditStep CollectionEdits::withLoanDays(EditStep step, const std::vector<Loan>& known) {
    if (!today_) return step;
    const std::vector<LineEdit> edits = LineEditsOf(step.forward(), CollectionList::Verleih, lines_.verleih.size());
    if (edits.empty()) return step;
    // Asked once, so all lines of a step get the same day even if midnight passes meanwhile.
    const LoanDay today = today_();
    // The loans are looked up by line index below, so they are first brought in step with the
    // lines.
    lines_.loans.fitTo(lines_.verleih);
    std::vector<LoanMove> moves;
    std::size_t added = 0;
    for (const LineEdit& edit : edits) {
        // Starts out as an added line: no loan before, a current one after. The other branch sets
        // both ends anew for a line that goes.
        LoanMove move{edit.index, Loan{edit.line, {}, {}, {}}, LoanMove::Where::None, {}, LoanMove::Where::Current};
        if (edit.added) {
            move.after = move.before;
            // Pairs by order, counting added lines only: the third added line takes known[2].
            // Lines beyond the end of known have no given loan.
            const Loan* given = added < known.size() ? &known[added] : nullptr;
            ++added;
            // A given lending day wins over today; a given loan without one still gets today. The
            // due day is taken over even when it is empty.
            move.after.lentOn = given && given->lentOn ? given->lentOn : today;
            if (given) move.after.dueBy = given->dueBy;
        } else {
            const auto& current = lines_.loans.current();
            const auto at = static_cast<std::size_t>(edit.index);
            // The dates are taken over only if the loan at this place carries the same text.
            // Otherwise before keeps the bare line, and the loan is returned with no lending day.
            if (at < current.size() && current[at].line == edit.line) move.before = current[at];
            move.from = LoanMove::Where::Current;
            move.after = move.before;
            move.after.returnedOn = today;
            move.to = LoanMove::Where::Returned;
        }
        moves.push_back(std::move(move));
    }
    // The original change and the dates become one change, so undoing the step takes back both.
    const std::string dated = Change([&](ChangeWriter& out) {
        out.together(step.forward(), Change([&](ChangeWriter& days) { days.loanDates(moves); }));
    });
    // Name, list, selection and alsoChanged stay those of the original step; only the bytes
    // differ.
    return EditStep(step.name(), step.list(), step.selection(), dated, step.alsoChanged());
}

// The order matters. The days are worked out against the lists as they were, and the step is
// recorded only once its change has been applied. As the step has then been moved into the
// history, the observer is given the history's own copy.
void CollectionEdits::perform(EditStep step, const std::vector<Loan>& lent) {
    step = withLoanDays(std::move(step), lent);
    ApplyChange(store_, lines_, step.forward());
    history_.record(std::move(step));
    if (observer_) observer_(*history_.nextUndo(), true);
}

// The history steps back first and hands out the step whose backward change is then applied. With
// nothing to undo, neither the collection nor the observer is touched.
const EditStep* CollectionEdits::undo() {
    const EditStep* step = history_.stepBack();
    if (!step) return nullptr;
    ApplyChange(store_, lines_, step->backward());
    if (observer_) observer_(*step, false);
    return step;
}

// Applies the recorded change without passing through withLoanDays(), so a loan keeps the day it
// was first given.
const EditStep* CollectionEdits::redo() {
    const EditStep* step = history_.stepForward();
    if (!step) return nullptr;
    ApplyChange(store_, lines_, step->forward());
    if (observer_) observer_(*step, true);
    return step;
}

// Does not go through perform(): the observer is not told of these changes, and no new days are
// stamped on them.
std::size_t CollectionEdits::restore(const std::vector<std::string>& changes, bool sameBase) {
    // Steps from before describe another state of the collection and could not be undone on this
    // one.
    history_.clear();
    ChangeReplay replay(store_, lines_, sameBase);
    std::size_t applied = 0;
    for (const std::string& change : changes) {
        // A change that does not fit stays out of the history too, so the history holds only what
        // was really done.
        if (!replay.apply(change)) continue;
        ++applied;
        // Comes after apply(), since restoredStep() reads the list's length as the change left it.
        takeRestored(change);
    }
    history_.forgetClean();
    return applied;
}

// The journal holds an undo as the change that takes the step back, and a redo as the
// step's change again; anything else is a new step.
void CollectionEdits::takeRestored(const std::string& change) {
    const EditStep* last = history_.nextUndo();
    const EditStep* next = history_.nextRedo();
    // The undo is tested first, so a change that equals both neighbours counts as an undo.
    if (last && change == last->backward()) {
        history_.stepBack();
    } else if (next && change == next->forward()) {
        history_.stepForward();
    } else {
        history_.record(restoredStep(change));
    }
}

// Named after what it does, with the place it acted on selected where there is one.
EditStep CollectionEdits::restoredStep(const std::string& change) const {
    // A change that cannot be outlined still becomes a step, described by a default outline.
    const ChangeOutline outline = OutlineOf(change).value_or(ChangeOutline{});
    // The length after the change; films and games are counted in the store, the others in the
    // line lists.
    const int count = outline.list == CollectionList::Filme    ? store_.FilmCount()
                      : outline.list == CollectionList::Spiele ? store_.SpielCount()
                                                               : static_cast<int>(lines_.of(outline.list).size());
    const bool appended = outline.op == ChangeOp::Append || outline.op == ChangeOp::Together;
    // An append selects nothing before and the last entry after. Otherwise the place is kept but
    // held inside the list: deleting index 4 of five entries leaves four, so min(4, 3) selects 3.
    // An emptied list gives -1, no selection.
    const StepSelection selection{appended ? -1 : outline.place,
                                  std::min(appended ? count - 1 : outline.place, count - 1)};
    return EditStep(StepName(outline), outline.list, selection, change, outline.alsoChanged);
}

template <typename Record>
void CollectionEdits::add(const Record& record, StepSelection selection) {
    perform({OneRecord<Record>(" hinzufügen"), RecordKind<Record>::list, selection,
             Change([&](ChangeWriter& out) { out.appendRecords(std::vector<Record>{record}); })});
}

// Builds the step from the inside out: the appended records, joined with the filled-in entries if
// there are any, and that joined with the lending lines if there are any. It stays one step
// however many parts it has.
template <typename Record>
void CollectionEdits::import(std::vector<Record> records, StepSelection selection,
                             std::vector<RecordUpdate<Record>> filled, std::vector<Loan> lent) {
    const std::string added = Change([&](ChangeWriter& out) { out.appendRecords(records); });
    const std::string toRecords = filled.empty() ? added : Change([&](ChangeWriter& out) {
        out.together(Change([&](ChangeWriter& fill) { fill.setRecords(filled); }), added);
    });
    if (lent.empty()) {
        perform({WholeList<Record>(" importieren"), RecordKind<Record>::list, selection, toRecords});
        return;
    }
    std::vector<std::string> texts;
    texts.reserve(lent.size());
    // Keeps the order of lent, because withLoanDays() matches the added lines to these loans by
    // order.
    for (const Loan& loan : lent) texts.push_back(loan.line);
    const std::string lines = Change([&](ChangeWriter& out) { out.appendLines(CollectionList::Verleih, texts); });
    // Naming Verleih as the list also changed tells followers to look at it, and StepName() still
    // calls the step an import.
    perform({WholeList<Record>(" importieren"), RecordKind<Record>::list, selection,
             Change([&](ChangeWriter& out) { out.together(toRecords, lines); }), CollectionList::Verleih},
            lent);
}

// The old record goes into the change next to the new one, so the step can be undone without the
// store remembering anything.
template <typename Record>
void CollectionEdits::change(int position, const Record& record, StepSelection selection) {
    Record before;
    store_.records<Record>().get(position, before);
    perform({OneRecord<Record>(" ändern"), RecordKind<Record>::list, selection,
             Change([&](ChangeWriter& out) { out.setRecord(position, before, record); })});
}

// The record is read before perform() takes it out; the copy in the change is what an undo puts
// back.
template <typename Record>
void CollectionEdits::remove(int position, StepSelection selection) {
    Record removed;
    store_.records<Record>().get(position, removed);
    perform({OneRecord<Record>(" löschen"), RecordKind<Record>::list, selection,
             Change([&](ChangeWriter& out) { out.removeRecord(position, removed); })});
}

// position + by has to be a place in the list as well, so callers must not move the first record
// up or the last one down.
template <typename Record>
void CollectionEdits::move(int position, int by, StepSelection selection) {
    const char* action = by < 0 ? " nach oben verschieben" : " nach unten verschieben";
    Record atFirst;
    Record atSecond;
    store_.records<Record>().get(position, atFirst);
    store_.records<Record>().get(position + by, atSecond);
    perform({OneRecord<Record>(action), RecordKind<Record>::list, selection,
             Change([&](ChangeWriter& out) { out.swapRecords(position, atFirst, position + by, atSecond); })});
}

// The change holds only the order, not the records, so it fits only the list it was made for.
template <typename Record>
void CollectionEdits::sort(std::vector<std::uint32_t> order, StepSelection selection) {
    constexpr CollectionList list = RecordKind<Record>::list;
    perform({WholeList<Record>(" sortieren"), list, selection,
             Change([&](ChangeWriter& out) { out.reorder(list, order); })});
}

// The record type serves only for the step's name; the change itself holds just the lending line.
template <typename Record>
void CollectionEdits::lend(std::string line, StepSelection selection) {
    // Indices are 0-based, so the size is the place after the last line: with seven lines the new
    // one gets index 7.
    const int index = static_cast<int>(lines_.verleih.size());
    perform({OneRecord<Record>(" verleihen"), CollectionList::Verleih, selection,
             Change([&](ChangeWriter& out) { out.insertLine(CollectionList::Verleih, index, line, false); })});
}

void CollectionEdits::addLine(CollectionList list, std::string line, StepSelection selection) {
    const int index = static_cast<int>(lines_.of(list).size());
    perform({LineSubject(list) + " hinzufügen", list, selection,
             Change([&](ChangeWriter& out) { out.insertLine(list, index, line, false); })});
}

void CollectionEdits::removeLine(CollectionList list, int index, StepSelection selection) {
    // at() throws on an index outside the list before anything has changed; a negative one becomes
    // huge in the cast and is caught as well. The reference is good only until perform() changes
    // the list, by which time the text is in the change.
    const std::string& line = lines_.of(list).at(static_cast<std::size_t>(index));
    perform({LineSubject(list) + " löschen", list, selection,
             Change([&](ChangeWriter& out) { out.removeLine(list, index, line); })});
}

void CollectionEdits::setDueDate(int index, std::optional<LoanDay> due, StepSelection selection) {
    lines_.loans.fitTo(lines_.verleih);
    const Loan& loan = lines_.loans.current().at(static_cast<std::size_t>(index));
    // The loan stays among the current ones; before and after differ only in the due day. An empty
    // due clears it.
    LoanMove move{index, loan, LoanMove::Where::Current, loan, LoanMove::Where::Current};
    move.after.dueBy = due;
    perform(
        {kDueDateStep, CollectionList::Verleih, selection, Change([&](ChangeWriter& out) { out.loanDates({move}); })});
}

// Both halves are written while the wish is still in its list, as line refers into it.
template <typename Record>
void CollectionEdits::adoptWish(int index, StepSelection selection) {
    constexpr CollectionList wishes = RecordKind<Record>::wishList;
    const std::string& line = lines_.of(wishes).at(static_cast<std::size_t>(index));
    Record record;
    *Fields(record)[0] = ShortStr(line);
    const std::string added = Change([&](ChangeWriter& out) { out.appendRecords(std::vector<Record>{record}); });
    const std::string removed = Change([&](ChangeWriter& out) { out.removeLine(wishes, index, line); });
    // Filed under the record list with the wish list as the one also changed; StepName() knows a
    // restored adoption by that.
    perform({LineSubject(wishes) + " übernehmen", RecordKind<Record>::list, selection,
             Change([&](ChangeWriter& out) { out.together(added, removed); }), wishes});
}

// The templates are defined in this file, so other files can link only against the instances made
// here. A new template method needs a line in this macro.
#define TESSARIN_RECORD_EDITS(Record)                                                                     \
    template void CollectionEdits::add<Record>(const Record&, StepSelection);                             \
    template void CollectionEdits::import <Record>(std::vector<Record>, StepSelection,                    \
                                                   std::vector<RecordUpdate<Record>>, std::vector<Loan>); \
    template void CollectionEdits::change<Record>(int, const Record&, StepSelection);                     \
    template void CollectionEdits::remove<Record>(int, StepSelection);                                    \
    template void CollectionEdits::move<Record>(int, int, StepSelection);                                 \
    template void CollectionEdits::sort<Record>(std::vector<std::uint32_t>, StepSelection);               \
    template void CollectionEdits::lend<Record>(std::string, StepSelection);                              \
    template void CollectionEdits::adoptWish<Record>(int, StepSelection);
TESSARIN_RECORD_EDITS(TFilm)
TESSARIN_RECORD_EDITS(TSpiel)
#undef TESSARIN_RECORD_EDITS
