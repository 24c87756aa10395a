#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "collection_change.h"
#include "collection_lines.h"
#include "datbas.h"
#include "edit_history.h"

// The edits a person makes to a collection: the films and games of the store and the
// three line lists. Each edit is written down as the change the recovery journal keeps
// and done by applying that change, so doing, taking back, doing again and restoring
// after a crash share one piece of code; the history keeps the step. Steps are named
// after what they change ("Film löschen").
// Positions are 1-based like the store's, line indices 0-based; the selection is the
// changed list's selected index before and after the edit, for the window to restore.
class CollectionEdits {
public:
    CollectionEdits(TDatBas& store, CollectionLines& lines) : store_(store), lines_(lines) {}

    template <typename Record>
    void add(const Record& record, StepSelection selection);
    // All records of an import at once, and the entries of the list it filled in, as one step.
    template <typename Record>
    void import(std::vector<Record> records, StepSelection selection, std::vector<RecordUpdate<Record>> filled = {});
    template <typename Record>
    void change(int position, const Record& record, StepSelection selection);
    template <typename Record>
    void remove(int position, StepSelection selection);
    // Swaps the record at position with its neighbour above (by -1) or below (+1).
    template <typename Record>
    void move(int position, int by, StepSelection selection);
    // Record i becomes the one that stood at order[i].
    template <typename Record>
    void sort(std::vector<std::uint32_t> order, StepSelection selection);

    // Appends a line to the lending list or a wish list.
    void addLine(CollectionList list, std::string line, StepSelection selection);
    // Appends the lending line of a film or a game.
    template <typename Record>
    void lend(std::string line, StepSelection selection);
    // A lending line that goes returns its loan: into the history, back today.
    void removeLine(CollectionList list, int index, StepSelection selection);
    // The return-by day of the loan of lending line index; the selection is the lending list's.
    void setDueDate(int index, std::optional<LoanDay> due, StepSelection selection);
    // The wish at index of the record type's wish list becomes a record titled like it
    // at the end of the list, and leaves the wish list: one step. The selection is the
    // record list's.
    template <typename Record>
    void adoptWish(int index, StepSelection selection);

    // Take back the last edit, or do the last one taken back again; the step, or
    // nullptr when there is none.
    const EditStep* undo();
    const EditStep* redo();

    // The collection as read from a recovery journal's base gets the journal's changes
    // again (sameBase: it is the collection they were made on), and the history holds
    // them as the steps they were, the undone ones undone; no state in it matches a
    // file. Returns how many changes were done; the others did not fit and are left out.
    std::size_t restore(const std::vector<std::string>& changes, bool sameBase);

    // Told of every change as it is done: the step and whether it went forward (done
    // or redone) or back (undone). The recovery journal writes it down.
    using Observer = std::function<void(const EditStep& step, bool forward)>;
    void setObserver(Observer observer) { observer_ = std::move(observer); }

    // The day on which lending lines are lent and returned. Every edit that adds a line
    // to the lending list, or takes one away, writes it into its change, so that taking
    // it back, doing it again and a journal's replay on another day keep it. Without a
    // clock the lines stay undated, and the changes are those of a build that kept no days.
    void setToday(std::function<LoanDay()> today) { today_ = std::move(today); }

    EditHistory& history() { return history_; }
    const EditHistory& history() const { return history_; }

private:
    void perform(EditStep step);
    // The step with the days of the loans it lends or returns riding along.
    EditStep withLoanDays(EditStep step);
    // Takes a change the journal restored into the history.
    void takeRestored(const std::string& change);
    EditStep restoredStep(const std::string& change) const;

    TDatBas& store_;
    CollectionLines& lines_;
    EditHistory history_;
    Observer observer_;
    std::function<LoanDay()> today_;
};

// The local calendar day now.
LoanDay LocalToday();
