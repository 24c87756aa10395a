/*
 * Declares a dialog that shows the version history and places itself over another widget.
 */
#pragma once

#include <QDialog>
#include <memory>

namespace Ui {
class TFVersion;
}

// The fixed history of the program's versions.
class TFVersion : public QDialog {
    Q_OBJECT
public:
    TFVersion(QWidget* anchor, QWidget* parent = nullptr);
    ~TFVersion() override;

    void SpeedButton1Click() { close(); }

protected:
    void showEvent(QShowEvent* event) override;

private:
    // Not owned, and used at each showing, so it must outlive the last one.
    QWidget* anchor_;
    std::unique_ptr<Ui::TFVersion> ui;
};
