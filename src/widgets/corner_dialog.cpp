#include "widgets/corner_dialog.h"

TCornerDialog::TCornerDialog(const QWidget& anchor, QWidget* parent) : QDialog(parent), anchor_(anchor) {}

// Placed before it is shown. The first showing creates the window: a place given before
// that is the frame's, which the window manager honours. Moved later, but before the
// window manager has framed it, the window does not know its frame yet and its inner
// corner lands on the place, a title bar too high.
void TCornerDialog::setVisible(bool visible) {
    if (visible) moveToAnchor();
    QDialog::setVisible(visible);
}

void TCornerDialog::moveToAnchor() { move(anchor_.pos()); }
