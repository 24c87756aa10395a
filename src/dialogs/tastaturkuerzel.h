#pragma once

#include <QDialog>
#include <memory>

namespace Ui {
class TFTastaturkuerzel;
}

// The fixed table of the keyboard shortcuts: one row per command and its key, so a
// screen reader reads each pair whole, drawn as two columns.
class TFTastaturkuerzel : public QDialog {
    Q_OBJECT
public:
    explicit TFTastaturkuerzel(QWidget* parent = nullptr);
    ~TFTastaturkuerzel() override;

    // A row's key column; its text is the command followed by its run of dots.
    static constexpr int kKeyRole = Qt::UserRole;

    void SpeedButton1Click() { close(); }

protected:
    void showEvent(QShowEvent* event) override;

private:
    std::unique_ptr<Ui::TFTastaturkuerzel> ui;
};
