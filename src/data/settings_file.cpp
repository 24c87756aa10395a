#include "settings_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <optional>
#include <sstream>
#include <vector>

#include "atomic_file.h"
#include "cp1252.h"
#include "file_error.h"
#include "readable_file.h"
#include "records.h"

namespace {

std::string_view Trim(std::string_view s) {
    const auto isBlank = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
    while (!s.empty() && isBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && isBlank(s.back())) s.remove_suffix(1);
    return s;
}

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (FoldAsciiCase(a[i]) != FoldAsciiCase(b[i])) return false;
    }
    return true;
}

// The whole file, or nothing when it cannot be read: a missing or unreadable file
// reads as the defaults, and a pipe in its place must not make the program wait.
std::string ReadText(const std::string& path) {
    try {
        return ReadWholeFile(path);
    } catch (const FileError&) {
        return {};
    }
}

std::vector<std::string> ReadLines(const std::string& path) {
    std::vector<std::string> lines;
    std::istringstream in(ReadText(path));
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(std::move(line));
    }
    return lines;
}

// "[Name]" gives Name; any other line gives nothing.
std::optional<std::string_view> SectionName(std::string_view line) {
    line = Trim(line);
    if (line.size() < 2 || line.front() != '[' || line.back() != ']') return std::nullopt;
    return Trim(line.substr(1, line.size() - 2));
}

struct KeyLine {
    std::string_view key;
    std::string_view value;
};

std::optional<KeyLine> ParseKeyLine(std::string_view line) {
    const auto eq = line.find('=');
    if (eq == std::string_view::npos || Trim(line).starts_with(';')) return std::nullopt;
    return KeyLine{Trim(line.substr(0, eq)), Trim(line.substr(eq + 1))};
}

// Where a key stands in the file, or where a new key of that section would go.
struct KeyPosition {
    std::optional<std::size_t> sectionLine;
    std::optional<std::size_t> keyLine;
    std::size_t insertAt = 0;  // after the section's last non-empty line
};

KeyPosition FindKey(const std::vector<std::string>& lines, std::string_view section, std::string_view key) {
    KeyPosition pos;
    bool inSection = false;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (const auto name = SectionName(lines[i])) {
            if (inSection) break;  // later sections of the same name are ignored, as Windows does
            inSection = EqualsIgnoringCase(*name, section);
            if (inSection) {
                pos.sectionLine = i;
                pos.insertAt = i + 1;
            }
            continue;
        }
        if (!inSection) continue;
        if (!Trim(lines[i]).empty()) pos.insertAt = i + 1;
        const auto parsed = ParseKeyLine(lines[i]);
        if (parsed && EqualsIgnoringCase(parsed->key, key)) {
            pos.keyLine = i;
            return pos;
        }
    }
    return pos;
}

std::string CutToCharacters(const std::string& utf8, std::size_t maxChars) {
    std::size_t chars = 0;
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        const auto byte = static_cast<unsigned char>(utf8[i]);
        if ((byte & 0xC0) != 0x80 && chars++ == maxChars) return utf8.substr(0, i);
    }
    return utf8;
}

std::optional<long long> ParseInteger(std::string_view text) {
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    long long value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
    return value;
}

// An installed program (/usr/bin, /usr/local/bin, ~/.local/bin) keeps its settings with
// the user even where it could write beside itself, as root can in /usr/bin.
bool IsInstalledProgramFolder(std::string_view programDirectory) { return programDirectory.ends_with("/bin"); }

}  // namespace

IniFile::IniFile(std::string path) : path_(std::move(path)) {}

std::string IniFile::ReadString(const std::string& section, const std::string& key,
                                const std::string& defaultValue) const {
    const auto lines = ReadLines(path_);
    const KeyPosition pos = FindKey(lines, section, key);
    if (!pos.keyLine) return defaultValue;
    std::string value(ParseKeyLine(lines[*pos.keyLine])->value);
    if (!IsValidUtf8(value)) value = Cp1252ToUtf8(value);
    return CutToCharacters(value, kMaxTextLength);
}

bool IniFile::ReadBool(const std::string& section, const std::string& key, bool defaultValue) const {
    const auto value = ParseInteger(ReadString(section, key, ""));
    return value ? *value != 0 : defaultValue;
}

void IniFile::WriteString(const std::string& section, const std::string& key, const std::string& value) {
    if (value.find_first_of("\r\n") != std::string::npos) return;
    auto lines = ReadLines(path_);
    const KeyPosition pos = FindKey(lines, section, key);
    const std::string keyLine = key + "=" + value;
    if (pos.keyLine) {
        lines[*pos.keyLine] = keyLine;
    } else if (pos.sectionLine) {
        lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(pos.insertAt), keyLine);
    } else {
        if (!lines.empty() && !Trim(lines.back()).empty()) lines.emplace_back();
        lines.push_back("[" + section + "]");
        lines.push_back(keyLine);
    }
    std::string text;
    for (const auto& line : lines) text.append(line).append("\n");
    WriteFileAtomically(path_, text);
}

void IniFile::WriteBool(const std::string& section, const std::string& key, bool value) {
    WriteString(section, key, value ? "1" : "0");
}

std::string SettingsFilePath(const std::string& programDirectory) {
    if (!IsInstalledProgramFolder(programDirectory) && ::access(programDirectory.c_str(), W_OK) == 0) {
        return programDirectory + "/setup.ini";
    }
    std::string base;
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg == '/') {
        base = xdg;
    } else if (const char* home = std::getenv("HOME"); home && *home) {
        base = std::string(home) + "/.config";
    } else {
        base = "/tmp";
    }
    const std::string dir = base + "/tessarin";
    ::mkdir(base.c_str(), 0700);
    ::mkdir(dir.c_str(), 0700);
    return dir + "/setup.ini";
}
