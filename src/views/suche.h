#pragma once

#include <memory>

#include "data/collection_lines.h"
#include "platform/platform.h"
#include "widgets/corner_dialog.h"
#include "widgets/growing_places.h"

namespace Ui {
class TFSuche;
}
class TDatBas;

// The search window: finds the films or games whose name, CD format, genre or comment
// contains a text, and lists them in store order. It keeps its choices between uses.
class TFSuche : public TCornerDialog {
    Q_OBJECT
public:
    // Searches store; opens where mainWindow stands.
    TFSuche(Platform& platform, const TDatBas& store, const QWidget& mainWindow, QWidget* parent = nullptr);
    ~TFSuche() override;

    void FormShow();
    void SBSuchestartenClick();
    void SpeedButton1Click();

signals:
    // A result was chosen (double click or Enter): the window closes, and the main
    // window shows the record at position (1-based) of list.
    void recordChosen(CollectionList list, int position);

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    template <typename Record>
    void search(const std::string& text);
    // The record field the chosen search looks at.
    template <typename Record>
    std::size_t chosenField() const;
    void chooseCurrentResult();

    Platform& platform_;
    GrowingPlaces places_;  // the results grow with the window
    const TDatBas& store_;
    std::unique_ptr<Ui::TFSuche> ui;
    CollectionList resultList_ = CollectionList::Filme;  // the list the shown results belong to
};
