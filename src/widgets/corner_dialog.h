#pragma once

#include <QDialog>

// A dialog that opens with its frame's corner on the frame's corner of another window.
class TCornerDialog : public QDialog {
    Q_OBJECT
public:
    TCornerDialog(const QWidget& anchor, QWidget* parent);

    void setVisible(bool visible) override;

protected:
    // Puts the frame's corner onto the anchor's.
    void moveToAnchor();

private:
    const QWidget& anchor_;
};
