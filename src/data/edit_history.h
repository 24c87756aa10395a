#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "collection_change.h"
#include "collection_lines.h"

// The selected index of the changed list before and after the command; -1 for none.
struct StepSelection {
    int before = -1;
    int after = -1;
};

// One command's change to the collection, held as the recovery journal writes it: what
// doing the step does, with the records or lines it acts on as they were, so that the
// same bytes also say how to take it back. Undo, redo and the journal's replay all
// apply such bytes through ChangeReplay, so each change has one implementation.
class EditStep {
public:
    EditStep(std::string name, CollectionList list, StepSelection selection, std::string change,
             std::optional<CollectionList> alsoChanged = std::nullopt)
        : name_(std::move(name)),
          list_(list),
          selection_(selection),
          change_(std::move(change)),
          alsoChanged_(alsoChanged) {}

    // What doing the step does, and what taking it back does.
    const std::string& forward() const { return change_; }
    std::string backward() const { return InverseChange(change_); }

    // What the menu calls the step, in UTF-8 ("Film löschen").
    const std::string& name() const { return name_; }
    CollectionList list() const { return list_; }
    StepSelection selection() const { return selection_; }
    // A second list the step changes besides list(), for the window to show again.
    std::optional<CollectionList> alsoChanged() const { return alsoChanged_; }

private:
    std::string name_;
    CollectionList list_;
    StepSelection selection_;
    std::string change_;
    std::optional<CollectionList> alsoChanged_;
};

// The steps of a session in order, with the place up to which they are done and the
// place at which the collection matched its file (last open or save). It only keeps
// the account; the caller applies the steps.
class EditHistory {
public:
    // Adds a step that has just been done; the steps that were undone before are gone.
    void record(EditStep step);
    // Counts the last done step as taken back and returns it; nullptr when there is none.
    const EditStep* stepBack();
    // Counts the last undone step as done again and returns it; nullptr when there is none.
    const EditStep* stepForward();

    const EditStep* nextUndo() const { return done_ > 0 ? &steps_[done_ - 1] : nullptr; }
    const EditStep* nextRedo() const { return done_ < steps_.size() ? &steps_[done_] : nullptr; }

    // Forgets every step; the collection as it is now matches its file.
    void clear();
    // The collection as it is now matches its file.
    void markClean() { clean_ = done_; }
    bool isClean() const { return clean_ == done_; }
    // No state in the history matches a file: a collection restored or opened unsaved.
    void forgetClean() { clean_.reset(); }

private:
    std::vector<EditStep> steps_;
    std::size_t done_ = 0;                  // steps_[0, done_) are done
    std::optional<std::size_t> clean_ = 0;  // none once the saved state can no longer be reached
};
