#pragma once

#include <QString>
#include <QValidator>

// Text a person types or pastes, fitted to what a collection file can hold
// (Windows-1252): a letter with a mark that Windows-1252 lacks becomes its base letter
// (ź → z, Ō → O, ł → l); any other character it lacks is left out, so that nothing
// turns into "?" when stored.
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
