#pragma once

#include <optional>
#include <string>
#include <string_view>

// The one rule for text that comes in – typed, pasted, answered to a question, imported –
// to fit what a collection file can hold (Windows-1252): a character Windows-1252 holds
// stays; a letter with a mark that it lacks becomes its base letter (ź → z, Ō → O,
// ł → l); any other character it lacks is left out, so that nothing turns into "?".

// The character as the rule keeps it: itself or its base letter; nothing when it is left out.
std::optional<char32_t> FittedCodePoint(char32_t codePoint);

// UTF-8 text to the Windows-1252 bytes of a record by the rule. The characters it leaves
// out, a malformed sequence as U+FFFD, are added to leftOut (UTF-8, each once, in the
// order met).
std::string FitUtf8ToCp1252(std::string_view utf8, std::string& leftOut);

// Adds to leftOut the characters of more (UTF-8) that it lacks.
void NoteLeftOut(std::string& leftOut, std::string_view more);

// What the person is told about characters that were left out (UTF-8).
std::string LeftOutCharactersMessage(std::string_view leftOut);
