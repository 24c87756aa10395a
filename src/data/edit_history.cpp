#include "edit_history.h"

#include <utility>

namespace {

template <typename Record>
class AppendedStep : public EditStep {
public:
    AppendedStep(std::string name, std::vector<Record> records, StepSelection selection)
        : EditStep(std::move(name), RecordKind<Record>::list, selection), records_(std::move(records)) {}

    void undo(TDatBas& store, CollectionLines&) const override {
        auto& list = store.records<Record>();
        for (std::size_t i = 0; i < records_.size(); ++i) list.remove(list.count());
    }
    void redo(TDatBas& store, CollectionLines&) const override {
        auto& list = store.records<Record>();
        list.reserve(list.all().size() + records_.size());
        for (const Record& record : records_) list.add(record);
    }
    void describe(bool forward, ChangeWriter& out) const override {
        if (forward) {
            out.appendRecords(records_);
        } else {
            out.removeLastRecords(records_);
        }
    }

private:
    std::vector<Record> records_;
};

template <typename Record>
class ReplacedStep : public EditStep {
public:
    ReplacedStep(std::string name, int position, const Record& before, const Record& after, StepSelection selection)
        : EditStep(std::move(name), RecordKind<Record>::list, selection),
          position_(position),
          before_(before),
          after_(after) {}

    void undo(TDatBas& store, CollectionLines&) const override { store.records<Record>().set(position_, before_); }
    void redo(TDatBas& store, CollectionLines&) const override { store.records<Record>().set(position_, after_); }
    void describe(bool forward, ChangeWriter& out) const override {
        out.setRecord(position_, forward ? before_ : after_, forward ? after_ : before_);
    }

private:
    int position_;
    Record before_;
    Record after_;
};

template <typename Record>
class RemovedStep : public EditStep {
public:
    RemovedStep(std::string name, int position, const Record& record, StepSelection selection)
        : EditStep(std::move(name), RecordKind<Record>::list, selection), position_(position), record_(record) {}

    void undo(TDatBas& store, CollectionLines&) const override { store.records<Record>().insert(position_, record_); }
    void redo(TDatBas& store, CollectionLines&) const override { store.records<Record>().remove(position_); }
    void describe(bool forward, ChangeWriter& out) const override {
        if (forward) {
            out.removeRecord(position_, record_);
        } else {
            out.insertRecord(position_, record_);
        }
    }

private:
    int position_;
    Record record_;
};

template <typename Record>
class SwappedStep : public EditStep {
public:
    SwappedStep(std::string name, int first, int second, const Record& atFirst, const Record& atSecond,
                StepSelection selection)
        : EditStep(std::move(name), RecordKind<Record>::list, selection),
          first_(first),
          second_(second),
          atFirst_(atFirst),
          atSecond_(atSecond) {}

    void undo(TDatBas& store, CollectionLines&) const override { swap(store); }
    void redo(TDatBas& store, CollectionLines&) const override { swap(store); }
    // Undone, each record stands where the other stood before.
    void describe(bool forward, ChangeWriter& out) const override {
        out.swapRecords(first_, forward ? atFirst_ : atSecond_, second_, forward ? atSecond_ : atFirst_);
    }

private:
    void swap(TDatBas& store) const {
        auto& list = store.records<Record>();
        Record first;
        Record second;
        list.get(first_, first);
        list.get(second_, second);
        list.set(first_, second);
        list.set(second_, first);
    }

    int first_;
    int second_;
    Record atFirst_;  // the records at first and second before the swap
    Record atSecond_;
};

template <typename Record>
class ReorderedStep : public EditStep {
public:
    ReorderedStep(std::string name, std::vector<std::uint32_t> order, StepSelection selection)
        : EditStep(std::move(name), RecordKind<Record>::list, selection), order_(std::move(order)) {}

    void undo(TDatBas& store, CollectionLines&) const override {
        // The inverse order lives only while it is applied, so a step holds one order.
        std::vector<std::uint32_t> inverse(order_.size());
        for (std::size_t i = 0; i < order_.size(); ++i) inverse[order_[i]] = static_cast<std::uint32_t>(i);
        store.records<Record>().reorder(inverse);
    }
    void redo(TDatBas& store, CollectionLines&) const override { store.records<Record>().reorder(order_); }
    void describe(bool forward, ChangeWriter& out) const override { out.reorder(list(), order_, !forward); }

private:
    std::vector<std::uint32_t> order_;
};

// A line that one direction of the step puts in and the other takes out.
class LineStep : public EditStep {
public:
    LineStep(std::string name, CollectionList list, int index, std::string line, bool inserted, StepSelection selection)
        : EditStep(std::move(name), list, selection), index_(index), line_(std::move(line)), inserted_(inserted) {}

    void undo(TDatBas&, CollectionLines& lines) const override { apply(lines, !inserted_); }
    void redo(TDatBas&, CollectionLines& lines) const override { apply(lines, inserted_); }
    void describe(bool forward, ChangeWriter& out) const override {
        if (forward == inserted_) {
            out.insertLine(list(), index_, line_, !inserted_);
        } else {
            out.removeLine(list(), index_, line_);
        }
    }

private:
    void apply(CollectionLines& lines, bool insert) const {
        auto& list = lines.of(this->list());
        if (insert) {
            list.insert(list.begin() + index_, line_);
        } else {
            list.erase(list.begin() + index_);
        }
    }

    int index_;
    std::string line_;
    bool inserted_;
};

class TogetherStep : public EditStep {
public:
    TogetherStep(std::string name, StepSelection selection, std::unique_ptr<EditStep> first,
                 std::unique_ptr<EditStep> second)
        : EditStep(std::move(name), first->list(), selection), first_(std::move(first)), second_(std::move(second)) {}

    void undo(TDatBas& store, CollectionLines& lines) const override {
        second_->undo(store, lines);
        first_->undo(store, lines);
    }
    void redo(TDatBas& store, CollectionLines& lines) const override {
        first_->redo(store, lines);
        second_->redo(store, lines);
    }
    void describe(bool forward, ChangeWriter& out) const override {
        ChangeWriter first;
        ChangeWriter second;
        (forward ? first_ : second_)->describe(forward, first);
        (forward ? second_ : first_)->describe(forward, second);
        out.together(first.bytes(), second.bytes());
    }
    std::optional<CollectionList> alsoChanged() const override { return second_->list(); }

private:
    std::unique_ptr<EditStep> first_;
    std::unique_ptr<EditStep> second_;
};

}  // namespace

std::unique_ptr<EditStep> StepsTogether(std::string name, StepSelection selection, std::unique_ptr<EditStep> first,
                                        std::unique_ptr<EditStep> second) {
    return std::make_unique<TogetherStep>(std::move(name), selection, std::move(first), std::move(second));
}

template <typename Record>
std::unique_ptr<EditStep> RecordsAppended(std::string name, std::vector<Record> records, StepSelection selection) {
    return std::make_unique<AppendedStep<Record>>(std::move(name), std::move(records), selection);
}

template <typename Record>
std::unique_ptr<EditStep> RecordReplaced(std::string name, int position, const Record& before, const Record& after,
                                         StepSelection selection) {
    return std::make_unique<ReplacedStep<Record>>(std::move(name), position, before, after, selection);
}

template <typename Record>
std::unique_ptr<EditStep> RecordRemoved(std::string name, int position, const Record& record, StepSelection selection) {
    return std::make_unique<RemovedStep<Record>>(std::move(name), position, record, selection);
}

template <typename Record>
std::unique_ptr<EditStep> RecordsSwapped(std::string name, int first, int second, const Record& atFirst,
                                         const Record& atSecond, StepSelection selection) {
    return std::make_unique<SwappedStep<Record>>(std::move(name), first, second, atFirst, atSecond, selection);
}

template <typename Record>
std::unique_ptr<EditStep> RecordsReordered(std::string name, std::vector<std::uint32_t> order,
                                           StepSelection selection) {
    return std::make_unique<ReorderedStep<Record>>(std::move(name), std::move(order), selection);
}

#define TESSARIN_RECORD_STEPS(Record)                                                                              \
    template std::unique_ptr<EditStep> RecordsAppended<Record>(std::string, std::vector<Record>, StepSelection);   \
    template std::unique_ptr<EditStep> RecordReplaced<Record>(std::string, int, const Record&, const Record&,      \
                                                              StepSelection);                                      \
    template std::unique_ptr<EditStep> RecordRemoved<Record>(std::string, int, const Record&, StepSelection);      \
    template std::unique_ptr<EditStep> RecordsSwapped<Record>(std::string, int, int, const Record&, const Record&, \
                                                              StepSelection);                                      \
    template std::unique_ptr<EditStep> RecordsReordered<Record>(std::string, std::vector<std::uint32_t>, StepSelection);
TESSARIN_RECORD_STEPS(TFilm)
TESSARIN_RECORD_STEPS(TSpiel)
#undef TESSARIN_RECORD_STEPS

std::unique_ptr<EditStep> LineInserted(std::string name, CollectionList list, int index, std::string line,
                                       StepSelection selection) {
    return std::make_unique<LineStep>(std::move(name), list, index, std::move(line), true, selection);
}

std::unique_ptr<EditStep> LineRemoved(std::string name, CollectionList list, int index, std::string line,
                                      StepSelection selection) {
    return std::make_unique<LineStep>(std::move(name), list, index, std::move(line), false, selection);
}

void EditHistory::record(std::unique_ptr<EditStep> step) {
    steps_.resize(done_);
    if (clean_ && *clean_ > done_) clean_.reset();  // the saved state was among the dropped steps
    steps_.push_back(std::move(step));
    ++done_;
}

const EditStep* EditHistory::undo(TDatBas& store, CollectionLines& lines) {
    if (done_ == 0) return nullptr;
    const EditStep& step = *steps_[--done_];
    step.undo(store, lines);
    return &step;
}

const EditStep* EditHistory::redo(TDatBas& store, CollectionLines& lines) {
    if (done_ == steps_.size()) return nullptr;
    const EditStep& step = *steps_[done_++];
    step.redo(store, lines);
    return &step;
}

void EditHistory::clear() {
    steps_.clear();
    done_ = 0;
    clean_ = 0;
}
