#pragma once

#include <QColor>
#include <QObject>
#include <QPointer>

class QWidget;

// Marks the control that has the keyboard focus with a 2-pixel frame along its edge,
// and no other. The colour stands out at least 3:1 against both the blue windows and
// the light fields and lists, where the style's own focus marks barely differ.
class FocusFrame : public QObject {
    Q_OBJECT
public:
    explicit FocusFrame(QObject* parent = nullptr);

    static QColor colour();
    static constexpr int kWidth = 2;

    // Follows the focus of the whole application; installed once by the look.
    static void install();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void follow(QWidget* focus);
    void place();

    QPointer<QWidget> target_;
    QPointer<QWidget> frame_;
};
