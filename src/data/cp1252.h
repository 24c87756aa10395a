#pragma once

#include <optional>
#include <string>
#include <string_view>

// Records and files hold Windows-1252 bytes; the rest of the program speaks UTF-8.
// Both directions cover the whole byte range, so every byte of a collection file
// survives a round trip through the user interface.

// Windows-1252 bytes to UTF-8. The five bytes without a Windows-1252 character
// (0x81, 0x8D, 0x8F, 0x90, 0x9D) become the control characters of the same number.
std::string Cp1252ToUtf8(std::string_view cp1252);

// UTF-8 to Windows-1252 bytes. A character that Windows-1252 cannot hold, and every
// malformed UTF-8 sequence, becomes '?'; text that comes in from outside is fitted by
// the rule of text_fitting.h instead.
std::string Utf8ToCp1252(std::string_view utf8);

// The Windows-1252 byte of the code point; nothing when Windows-1252 lacks it.
std::optional<char> Cp1252Byte(char32_t codePoint);

// True when bytes are well-formed UTF-8.
bool IsValidUtf8(std::string_view bytes);

// Appends the code point (at most U+10FFFF, no surrogate) as UTF-8.
void AppendUtf8(std::string& out, char32_t codePoint);

// The code point of the UTF-8 sequence at pos, advancing pos past it; U+FFFD for a
// malformed sequence.
char32_t NextUtf8CodePoint(std::string_view utf8, std::size_t& pos);
