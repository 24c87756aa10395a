#pragma once

#include <QMainWindow>
#include <memory>

namespace Ui { class THauptformular; }

// The main window.
class TFHaupt : public QMainWindow {
    Q_OBJECT
public:
    explicit TFHaupt(QWidget* parent = nullptr);
    ~TFHaupt() override;

private:
    std::unique_ptr<Ui::THauptformular> ui;
};
