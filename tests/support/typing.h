#pragma once

#include <QString>
#include <QTest>
#include <QWidget>

// Key presses for each character of text, as a keyboard with those characters sends
// them (QTest::keyClicks takes only ASCII).
inline void TypeKeys(QWidget* target, const QString& text) {
    for (const char32_t c : text.toUcs4()) {
        const QString one = QString::fromUcs4(&c, 1);
        QTest::sendKeyEvent(QTest::Press, target, Qt::Key_unknown, one, Qt::NoModifier);
        QTest::sendKeyEvent(QTest::Release, target, Qt::Key_unknown, one, Qt::NoModifier);
    }
}
