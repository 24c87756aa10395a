#pragma once

#include <QDialog>
#include <memory>
#include <string>
#include <vector>

namespace Ui { class TFDetailansicht; }

// One record of the table overview in read-only lines. Esc anywhere in it, or a click
// on the hint below, closes it.
class TFDetailansicht : public QDialog {
    Q_OBJECT
public:
    explicit TFDetailansicht(QWidget* parent = nullptr);
    ~TFDetailansicht() override;

    // cells: the row's fields after the number column (films five, games four).
    void showRecord(int row, bool film, const std::vector<std::string>& cells);

    Ui::TFDetailansicht& form() { return *ui; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::unique_ptr<Ui::TFDetailansicht> ui;
};
