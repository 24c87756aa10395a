#pragma once

#include "data/datbas.h"
#include "widgets/list_box.h"

// The entry texts of the films or games in the store, each formed when its row is drawn.
template <typename Record>
class RecordLines : public LineSource {
public:
    explicit RecordLines(const RecordList<Record>& records) : records_(records) {}
    int lineCount() const override { return records_.count(); }
    std::string lineText(int index) const override {
        return EntryText(records_.all()[static_cast<std::size_t>(index)]);
    }

private:
    const RecordList<Record>& records_;
};
