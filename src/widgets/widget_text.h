#pragma once

#include <QComboBox>
#include <QLineEdit>
#include <QString>
#include <string>
#include <string_view>

#include "data/cp1252.h"
#include "data/records.h"

// Where record text meets a widget: Windows-1252 bytes on one side, Unicode on the other.
// Text from a widget is one line, whatever was pasted into it.
inline QString ToWidgetText(std::string_view cp1252) { return QString::fromStdString(Cp1252ToUtf8(cp1252)); }
inline std::string FromWidgetText(const QString& text) { return LineBreaksToBlanks(Utf8ToCp1252(text.toStdString())); }

// The text of an edit field or an editable combo box.
inline QString FieldText(const QWidget* field) {
    if (const auto* combo = qobject_cast<const QComboBox*>(field)) return combo->currentText();
    return static_cast<const QLineEdit*>(field)->text();
}

inline void SetFieldText(QWidget* field, const QString& text) {
    if (auto* combo = qobject_cast<QComboBox*>(field)) {
        combo->setCurrentText(text);
    } else {
        static_cast<QLineEdit*>(field)->setText(text);
    }
}

// An editable combo box whose text changes only by typing or by picking from its list.
// Left by Tab, a click or Return, Qt's combo box takes the item that equals its text
// but for case ("avi" becomes "AVI"); that reaction is cut here. Its completion while
// typing stays and keeps the letters typed.
inline void KeepTypedText(QComboBox& combo) {
    QObject::disconnect(combo.lineEdit(), &QLineEdit::editingFinished, &combo, nullptr);
}
