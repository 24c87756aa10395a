#pragma once

#include <QDialog>
#include <functional>
#include <optional>
#include <vector>

#include "import/import_source.h"
#include "import/table_import.h"

class QCheckBox;
class QComboBox;
class QFormLayout;
class QLabel;
class QPushButton;
class QRadioButton;
class QTableWidget;
class QVBoxLayout;

// The import window: a file already read, seen as it will arrive. The person chooses
// the list it goes to, how the file is read (sheet, separator, character set, title
// row), the field of each column and what happens to rows the list already holds.
// "Importieren" (Enter) takes it as shown.
class TFImport : public QDialog {
    Q_OBJECT
public:
    // Reads the file again with other settings; nothing when it could not (the reader
    // has told the person why) or was stopped.
    using Reader = std::function<std::optional<ImportSource>(const SourceChoice&)>;

    TFImport(const QString& fileName, ImportSource source, KnownTitles films, KnownTitles games, Reader reader,
             QWidget* parent = nullptr);
    ~TFImport() override;

    bool games() const;
    const ImportSource& source() const { return source_; }
    ImportChoice choice() const { return choice_; }
    // The titles of the list the import goes to.
    const KnownTitles& known() const { return games() ? games_ : films_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildWindow(const QString& fileName);
    QFormLayout* buildSourceRows(const QString& fileName);
    void buildPreviewAndColumns(QVBoxLayout& layout);
    void buildDuplicateChoice(QVBoxLayout& layout);
    void buildButtons(QVBoxLayout& layout);
    QComboBox* addCombo(QFormLayout* form, const QString& name, const QString& label, const QStringList& items);
    void reread();
    void rematch();
    void fieldChosen(std::size_t column, int index);
    void showColumns();
    void showChoice();
    void findDuplicates();
    void showPreview();
    void showNotes();
    std::vector<ImportField> offered() const;

    ImportSource source_;
    KnownTitles films_;
    KnownTitles games_;
    Reader reader_;
    SourceChoice read_;
    ImportChoice choice_;
    // Per row of the table: Duplicate or Repeated where the import sees a duplicate.
    std::vector<std::optional<ImportNoteKind>> duplicates_;

    QComboBox* sheet_ = nullptr;
    QComboBox* target_ = nullptr;
    QComboBox* separator_ = nullptr;
    QComboBox* charset_ = nullptr;
    QCheckBox* titleRow_ = nullptr;
    QTableWidget* preview_ = nullptr;
    QFormLayout* columns_ = nullptr;
    std::vector<QComboBox*> fieldBoxes_;
    QLabel* notes_ = nullptr;
    QRadioButton* skipDuplicates_ = nullptr;
    QRadioButton* fillDuplicates_ = nullptr;
    QRadioButton* takeDuplicates_ = nullptr;
    QPushButton* import_ = nullptr;
};
