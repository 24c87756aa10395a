/*
 * Moves the mark done_ through steps_ for undo and redo; steps taken back stay stored, so a
 * returned pointer holds until the next record() or clear().
 */
#include "edit_history.h"

#include <utility>

void EditHistory::record(EditStep step) {
    steps_.erase(steps_.begin() + static_cast<std::ptrdiff_t>(done_), steps_.end());
    if (clean_ && *clean_ > done_) clean_.reset();  // the saved state was among the dropped steps
    steps_.push_back(std::move(step));
    ++done_;
}

const EditStep* EditHistory::stepBack() {
    if (done_ == 0) return nullptr;
    return &steps_[--done_];
}

const EditStep* EditHistory::stepForward() {
    if (done_ == steps_.size()) return nullptr;
    return &steps_[done_++];
}

void EditHistory::clear() {
    steps_.clear();
    done_ = 0;
    clean_ = 0;
}
