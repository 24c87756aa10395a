#include "platform/fitted_text.h"

#include <algorithm>
#include <string>

#include "data/cp1252.h"

namespace {

bool FitsCp1252(char32_t c) {
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return true;
    const QString one = QString::fromUcs4(&c, 1);
    return Utf8ToCp1252(one.toStdString()) != "?";
}

// Letters whose stroke or missing dot is part of the letter, so that Unicode gives them
// no decomposition into a base letter and a mark.
char32_t UndecomposedBase(char32_t c) {
    switch (c) {
        case U'ł':
            return U'l';
        case U'Ł':
            return U'L';
        case U'đ':
            return U'd';
        case U'Đ':
            return U'D';
        case U'ħ':
            return U'h';
        case U'Ħ':
            return U'H';
        case U'ı':
            return U'i';
        case U'ŧ':
            return U't';
        case U'Ŧ':
            return U'T';
        default:
            return 0;
    }
}

// The base letter of a letter with a mark, when Windows-1252 holds it; 0 otherwise.
QString BaseLetter(char32_t c) {
    if (const char32_t base = UndecomposedBase(c)) return QString::fromUcs4(&base, 1);
    const QString decomposed = QString::fromUcs4(&c, 1).normalized(QString::NormalizationForm_D);
    QString base;
    for (const QChar part : decomposed) {
        if (!part.isMark()) base += part;
    }
    if (base.isEmpty() || base == QString::fromUcs4(&c, 1)) return {};
    for (const char32_t b : base.toUcs4()) {
        if (!QChar::isLetter(b) || !FitsCp1252(b)) return {};
    }
    return base;
}

}  // namespace

FittedText FitToCp1252(const QString& text) {
    FittedText fitted;
    fitted.text.reserve(text.size());
    for (const char32_t c : text.toUcs4()) {
        if (FitsCp1252(c)) {
            fitted.text += QString::fromUcs4(&c, 1);
        } else if (const QString base = BaseLetter(c); !base.isEmpty()) {
            fitted.text += base;
        } else {
            const QString one = QString::fromUcs4(&c, 1);
            if (!fitted.refused.contains(one)) fitted.refused += one;
        }
    }
    return fitted;
}

QString RefusedCharactersMessage(const QString& refused) {
    return QStringLiteral("Nicht übernommen: „%1“ – die Datei kann nur Zeichen aus Windows-1252 speichern.")
        .arg(refused);
}

QValidator::State Cp1252Validator::validate(QString& input, int& pos) const {
    FittedText fitted = FitToCp1252(input);
    if (fitted.text != input) {
        // The cursor stays after what was typed: everything behind it keeps its length.
        const qsizetype behind = input.size() - pos;
        input = std::move(fitted.text);
        pos = static_cast<int>(std::max<qsizetype>(0, input.size() - behind));
    }
    if (!fitted.refused.isEmpty()) emit refused(RefusedCharactersMessage(fitted.refused));
    return Acceptable;
}
