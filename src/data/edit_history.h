#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "collection_change.h"
#include "collection_lines.h"
#include "datbas.h"
#include "record_kind.h"

// The selected index of the changed list before and after the command; -1 for none.
struct StepSelection {
    int before = -1;
    int after = -1;
};

// One command's change to the collection, taken back and done again in place. A step
// keeps only what the command changed (the records or lines it added, removed or
// overwrote, the two places of a move, the order of a sort), never a whole list.
class EditStep {
public:
    EditStep(std::string name, CollectionList list, StepSelection selection)
        : name_(std::move(name)), list_(list), selection_(selection) {}
    virtual ~EditStep() = default;
    EditStep(const EditStep&) = delete;
    EditStep& operator=(const EditStep&) = delete;

    virtual void undo(TDatBas& store, CollectionLines& lines) const = 0;
    virtual void redo(TDatBas& store, CollectionLines& lines) const = 0;
    // Writes down what redo (forward) or undo does, for the recovery journal.
    virtual void describe(bool forward, ChangeWriter& out) const = 0;

    // A second list the step changes besides list(), for the window to show again.
    virtual std::optional<CollectionList> alsoChanged() const { return std::nullopt; }

    // What the menu calls the step, in UTF-8 ("Film löschen").
    const std::string& name() const { return name_; }
    CollectionList list() const { return list_; }
    StepSelection selection() const { return selection_; }

private:
    std::string name_;
    CollectionList list_;
    StepSelection selection_;
};

// Records appended at the end of the film or game list: one added record, or all
// records of an import at once.
template <typename Record>
std::unique_ptr<EditStep> RecordsAppended(std::string name, std::vector<Record> records, StepSelection selection);
// The record at position (1-based) overwritten: before by after.
template <typename Record>
std::unique_ptr<EditStep> RecordReplaced(std::string name, int position, const Record& before, const Record& after,
                                         StepSelection selection);
template <typename Record>
std::unique_ptr<EditStep> RecordRemoved(std::string name, int position, const Record& record, StepSelection selection);
// The records at two positions, atFirst and atSecond, changed places.
template <typename Record>
std::unique_ptr<EditStep> RecordsSwapped(std::string name, int first, int second, const Record& atFirst,
                                         const Record& atSecond, StepSelection selection);
// The list put into a new order: record i became the one that stood at order[i].
template <typename Record>
std::unique_ptr<EditStep> RecordsReordered(std::string name, std::vector<std::uint32_t> order, StepSelection selection);

std::unique_ptr<EditStep> LineInserted(std::string name, CollectionList list, int index, std::string line,
                                       StepSelection selection);
std::unique_ptr<EditStep> LineRemoved(std::string name, CollectionList list, int index, std::string line,
                                      StepSelection selection);

// Two steps done as one: redo does first then second, undo takes back second then first.
// The step counts as a change of first's list; second's list is alsoChanged().
std::unique_ptr<EditStep> StepsTogether(std::string name, StepSelection selection, std::unique_ptr<EditStep> first,
                                        std::unique_ptr<EditStep> second);

// The steps of a session in order, with the place up to which they are done and the
// place at which the collection matched its file (last open or save).
class EditHistory {
public:
    // Adds a step that has just been done; the steps that were undone before are gone.
    void record(std::unique_ptr<EditStep> step);
    // Takes back the last done step and returns it; nullptr when there is none.
    const EditStep* undo(TDatBas& store, CollectionLines& lines);
    // Does the last undone step again and returns it; nullptr when there is none.
    const EditStep* redo(TDatBas& store, CollectionLines& lines);

    const EditStep* nextUndo() const { return done_ > 0 ? steps_[done_ - 1].get() : nullptr; }
    const EditStep* nextRedo() const { return done_ < steps_.size() ? steps_[done_].get() : nullptr; }

    // Forgets every step; the collection as it is now matches its file.
    void clear();
    // The collection as it is now matches its file.
    void markClean() { clean_ = done_; }
    bool isClean() const { return clean_ == done_; }
    // No state in the history matches a file: a collection restored or opened unsaved.
    void forgetClean() { clean_.reset(); }

private:
    std::vector<std::unique_ptr<EditStep>> steps_;
    std::size_t done_ = 0;                  // steps_[0, done_) are done
    std::optional<std::size_t> clean_ = 0;  // none once the saved state can no longer be reached
};
