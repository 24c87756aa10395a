#pragma once

#include <gtest/gtest.h>
#include <QObject>
#include <QString>

// The child of window with this object name and type; fails the test when there is none.
template <typename T>
T* Named(const QObject& window, const char* name) {
    T* found = window.findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(found, nullptr) << "no " << name << " in " << window.objectName().toStdString();
    return found;
}
