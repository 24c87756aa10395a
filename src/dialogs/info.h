#pragma once

#include <QDialog>
#include <memory>

#include "platform/platform.h"

namespace Ui {
class TFFInfo;
}

// Credits, with buttons that write a mail to a credited person or open the home page.
class TFFInfo : public QDialog {
    Q_OBJECT
public:
    TFFInfo(Platform& platform, QWidget* anchor, QWidget* parent = nullptr);
    ~TFFInfo() override;

    void SpeedButton1Click();  // mail to the person with the idea
    void SpeedButton2Click();  // mail to the maker
    void SpeedButton3Click();
    void SpeedButton5Click();  // the maker's home page
    void SpeedButton6Click();
    void SpeedButton4Click();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void offerMail(const std::string& firstName, const std::string& mail);

    Platform& platform_;
    QWidget* anchor_;
    std::unique_ptr<Ui::TFFInfo> ui;
};
