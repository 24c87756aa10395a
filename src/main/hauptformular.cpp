#include "main/hauptformular.h"

#include "ui_hauptformular.h"

TFHaupt::TFHaupt(QWidget* parent) : QMainWindow(parent), ui(std::make_unique<Ui::THauptformular>()) {
    ui->setupUi(this);
}

TFHaupt::~TFHaupt() = default;
