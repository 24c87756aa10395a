#pragma once

#include <QDialog>
#include <vector>

#include "data/collection_document.h"

class QLabel;
class QPushButton;
class QTableWidget;

// The backups of the open collection, newest first: when each was saved, its
// size and its numbers of films and games. "Öffnen" chooses one.
class TFFruehereVersionen : public QDialog {
    Q_OBJECT
public:
    TFFruehereVersionen(const QString& collectionName, std::vector<KeptBackup> backups, QWidget* parent = nullptr);

    // The backup chosen with "Öffnen" (or a double click, or Enter); nullptr when none.
    const KeptBackup* chosen() const;

    QTableWidget* list() const { return list_; }
    QPushButton* openButton() const { return open_; }

private:
    std::vector<KeptBackup> backups_;
    QTableWidget* list_ = nullptr;
    QPushButton* open_ = nullptr;
};
