#pragma once

#include <QDialog>
#include <functional>
#include <optional>
#include <vector>

#include "data/collection_document.h"
#include "export/loan_table.h"
#include "platform/platform.h"
#include "widgets/corner_dialog.h"

class QCheckBox;
class QDateEdit;
class QLabel;
class QListWidget;
class QPushButton;
class QTableWidget;

// Asks for a loan's return-by day: a date field in German form, or none.
class TFRueckgabeBis : public QDialog {
    Q_OBJECT
public:
    TFRueckgabeBis(std::optional<LoanDay> due, LoanDay today, QWidget* parent = nullptr);

    // The day chosen; nothing when "ohne Rückgabetag" is ticked.
    std::optional<LoanDay> chosenDay() const;

private:
    QDateEdit* date_ = nullptr;
    QCheckBox* none_ = nullptr;
};

// The loans window: the lending lines with the day each was lent, its return-by day and
// how long it has been away; on request the returned loans too, and for the chosen
// line who had its entry before. It sets and clears return-by days, takes a loan back
// ("Zurückgegeben" deletes its lending line), prints the table and writes it as CSV
// and as a calendar. It follows every change of the document while it is open.
class TFAusleihen : public TCornerDialog {
    Q_OBJECT
public:
    // shownFile: the collection's file as the title names it, for the printout's heading.
    TFAusleihen(Platform& platform, CollectionDocument& document, std::function<QString()> shownFile,
                QWidget& mainWindow);
    ~TFAusleihen() override;

    // What one step of the document changed: the table is made anew.
    void showChange();
    // A click on a column title, or Ctrl and the column's number: sorted by that column,
    // a second time the other way.
    void sortByColumn(int column);

    void RueckgabeBisClick();
    void ZurueckgegebenClick();
    void DruckenClick();
    void CsvExportClick();
    void KalenderExportClick();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void buildWindow();
    void addSortKeys();
    void fillTable();
    void showHistory();
    void enableCommands();
    // The chosen row when it is a loan still out.
    const LoanRow* chosenLoan() const;
    // Chooses the file, writes the export there whole, offers to open it.
    void exportTo(FileDialog& dialog, const std::function<void(ExportText& out)>& write);

    Platform& platform_;
    CollectionDocument& document_;
    std::function<QString()> shownFile_;
    std::vector<LoanRow> rows_;  // as the table shows them
    int sortedBy_ = -1;          // the column the rows are sorted by, -1 for the lending list's order
    bool ascending_ = true;
    bool stale_ = false;  // changed while hidden: made anew when shown
    QTableWidget* table_ = nullptr;
    QCheckBox* showReturned_ = nullptr;
    QLabel* historyLabel_ = nullptr;
    QListWidget* history_ = nullptr;
    QPushButton* dueButton_ = nullptr;
    QPushButton* returnedButton_ = nullptr;
    FileDialog csvDialog_;
    FileDialog calendarDialog_;
};
