/*
 * Converts text to Windows-1252 and back, so that an edit field shows just what survives, and
 * names the characters left out.
 */
#include "platform/fitted_text.h"

#include <algorithm>
#include <string>

#include "data/cp1252.h"
#include "data/text_fitting.h"

FittedText FitToCp1252(const QString& text) {
    std::string leftOut;
    const std::string cp1252 = FitUtf8ToCp1252(text.toStdString(), leftOut);
    return {QString::fromStdString(Cp1252ToUtf8(cp1252)), QString::fromStdString(leftOut)};
}

QString RefusedCharactersMessage(const QString& refused) {
    return QString::fromStdString(LeftOutCharactersMessage(refused.toStdString()));
}

QValidator::State Cp1252Validator::validate(QString& input, int& pos) const {
    FittedText fitted = FitToCp1252(input);
    if (fitted.text != input) {
        // The cursor stays after what was typed: everything behind it keeps its length.
        const qsizetype behind = input.size() - pos;
        input = std::move(fitted.text);
        // Ten characters with the cursor at 4 leave 6 behind it; if one before the cursor is
        // dropped, 9 - 6 puts it at 3.
        pos = static_cast<int>(std::max<qsizetype>(0, input.size() - behind));
    }
    if (!fitted.refused.isEmpty()) emit refused(RefusedCharactersMessage(fitted.refused));
    // The input is already fitted, so typing is never blocked.
    return Acceptable;
}
