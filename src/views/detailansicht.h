#pragma once

#include <QDialog>
#include <memory>
#include <string>
#include <vector>

#include "data/collection_lines.h"

namespace Ui {
class TFDetailansicht;
}

// One record of the table overview in read-only lines that take the focus, so the
// keyboard and a screen reader reach each. Esc anywhere in it, or a click on the hint
// below, closes it.
class TFDetailansicht : public QDialog {
    Q_OBJECT
public:
    explicit TFDetailansicht(QWidget* parent = nullptr);
    ~TFDetailansicht() override;

    // cells: the fields of a record of list, as the overview shows them.
    void showRecord(int row, CollectionList list, const std::vector<std::string>& cells);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::unique_ptr<Ui::TFDetailansicht> ui;
};
