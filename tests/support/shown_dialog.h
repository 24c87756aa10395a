#pragma once

#include <gtest/gtest.h>
#include <QApplication>
#include <QDialog>
#include <QTimer>
#include <QWidget>
#include <functional>

// Acts on a real dialog while the command that opened it waits in the dialog's own
// event loop: act runs on the first visible top-level widget of type Dialog. A dialog
// that act leaves open is closed after two seconds and fails the test, so a test never
// hangs on it.
template <typename Dialog>
void WhenShown(std::function<void(Dialog&)> act, int attemptsLeft = 300) {
    QTimer::singleShot(10, [act, attemptsLeft] {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            auto* dialog = qobject_cast<Dialog*>(widget);
            if (dialog == nullptr || !dialog->isVisible()) continue;
            QApplication::setActiveWindow(dialog);  // keys go to the focused control of the active window
            act(*dialog);
            QTimer::singleShot(2000, dialog, [dialog] {
                if (!dialog->isVisible()) return;
                ADD_FAILURE() << "the dialog is still open";
                static_cast<QDialog*>(dialog)->done(QDialog::Rejected);
            });
            return;
        }
        if (attemptsLeft > 0) {
            WhenShown(act, attemptsLeft - 1);
        } else {
            ADD_FAILURE() << "no dialog was shown";
        }
    });
}

// The control that has the keyboard focus in the dialog: where a person's keys arrive.
inline QWidget* KeyTarget(QWidget& dialog) {
    QWidget* focus = dialog.focusWidget();
    return focus != nullptr ? focus : &dialog;
}
