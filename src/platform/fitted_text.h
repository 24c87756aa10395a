#pragma once

#include <QString>
#include <QValidator>

// Text a person types or pastes, fitted to what a collection file can hold by the rule
// of data/text_fitting.h, for the widgets.
struct FittedText {
    QString text;
    QString refused;  // the characters left out, each once, in the order met
};
FittedText FitToCp1252(const QString& text);

// What the status bar says about characters that were left out.
QString RefusedCharactersMessage(const QString& refused);

// Fits an edit field's text as it is typed or pasted and tells of what it left out.
class Cp1252Validator : public QValidator {
    Q_OBJECT
public:
    using QValidator::QValidator;
    State validate(QString& input, int& pos) const override;

signals:
    void refused(const QString& message) const;
};
