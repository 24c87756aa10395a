#pragma once

#include <QColor>
#include <QObject>
#include <QPointer>

class QWidget;

// Marks the control that has the keyboard focus with a 2-pixel frame along its edge,
// and no other. The colour stands out at least 3:1 against the background the control
// stands on, where the style's own focus marks barely differ.
class FocusFrame : public QObject {
    Q_OBJECT
public:
    explicit FocusFrame(QObject* parent = nullptr);

    // Dark blue, the fields' text colour, where it stands out 3:1 from background (the
    // program's blue windows and light fields); white on darker backgrounds.
    static QColor colour();
    static QColor colourOn(const QColor& background);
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
