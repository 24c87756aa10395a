#pragma once

#include <QDialog>
#include <memory>

namespace Ui {
class TFTastaturkuerzel;
}

// The fixed table of the keyboard shortcuts.
class TFTastaturkuerzel : public QDialog {
    Q_OBJECT
public:
    explicit TFTastaturkuerzel(QWidget* parent = nullptr);
    ~TFTastaturkuerzel() override;

    void SpeedButton1Click() { close(); }

protected:
    void showEvent(QShowEvent* event) override;

private:
    std::unique_ptr<Ui::TFTastaturkuerzel> ui;
};
