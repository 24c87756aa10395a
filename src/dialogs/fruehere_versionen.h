#pragma once

#include <QDialog>
#include <vector>

#include "data/version_store.h"

class QLabel;
class QPushButton;
class QTableWidget;

// The kept versions of the open collection, newest first: when each was saved, its
// size and its numbers of films and games. "Öffnen" chooses one.
class TFFruehereVersionen : public QDialog {
    Q_OBJECT
public:
    TFFruehereVersionen(const QString& collectionName, std::vector<KeptVersion> versions, QWidget* parent = nullptr);

    // The version chosen with "Öffnen" (or a double click, or Enter); nullptr when none.
    const KeptVersion* chosen() const;

    QTableWidget* list() const { return list_; }
    QPushButton* openButton() const { return open_; }

private:
    std::vector<KeptVersion> versions_;
    QTableWidget* list_ = nullptr;
    QPushButton* open_ = nullptr;
};
