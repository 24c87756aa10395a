#include "settings_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <optional>
#include <vector>

#include "atomic_file.h"
#include "cp1252.h"
#include "file_error.h"
#include "readable_file.h"
#include "records.h"

namespace {

std::string_view Trim(std::string_view s) { return TrimmedOf(s, " \t\r"); }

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

// The file's lines, each with the line break it ended with, so that a write keeps
// every line it does not change byte for byte (a Windows file keeps its CR LF).
struct FileLines {
    std::vector<std::string> lines;
    std::vector<std::string> ends;  // "\n", "\r\n"; "" or "\r" for a last line without a break

    std::string newline() const {
        for (const auto& end : ends) {
            if (end.ends_with('\n')) return end;
        }
        return "\n";
    }
    void erase(std::size_t from, std::size_t to) {
        lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(from), lines.begin() + static_cast<std::ptrdiff_t>(to));
        ends.erase(ends.begin() + static_cast<std::ptrdiff_t>(from), ends.begin() + static_cast<std::ptrdiff_t>(to));
    }
    void insert(std::size_t at, std::string line) {
        const auto pos = static_cast<std::ptrdiff_t>(at);
        lines.insert(lines.begin() + pos, std::move(line));
        ends.insert(ends.begin() + pos, newline());
    }
    std::string text() const {
        std::string text;
        for (std::size_t i = 0; i < lines.size(); ++i) {
            // A last line without a break gets one when a line now follows it.
            const bool last = i + 1 == lines.size();
            text.append(lines[i]).append(!ends[i].ends_with('\n') && !last ? newline() : ends[i]);
        }
        return text;
    }
};

FileLines SplitLines(const std::string& text) {
    FileLines file;
    std::size_t start = 0;
    while (start < text.size()) {
        const auto nl = text.find('\n', start);
        std::string line = text.substr(start, nl == std::string::npos ? std::string::npos : nl - start);
        const bool cr = !line.empty() && line.back() == '\r';
        if (cr) line.pop_back();
        const bool last = nl == std::string::npos;
        std::string end = cr ? (last ? "\r" : "\r\n") : (last ? "" : "\n");
        file.lines.push_back(std::move(line));
        file.ends.push_back(std::move(end));
        if (nl == std::string::npos) break;
        start = nl + 1;
    }
    return file;
}

std::vector<std::string> ReadLines(const std::string& path) { return SplitLines(ReadText(path)).lines; }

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

bool HoldsLineBreak(const std::vector<std::pair<std::string, std::string>>& values) {
    for (const auto& entry : values) {
        if (entry.second.find_first_of("\r\n") != std::string::npos) return true;
    }
    return false;
}

// Appends a section's heading at the end of the file, a blank line before it.
void AppendSection(FileLines& file, const std::string& section) {
    if (!file.lines.empty() && !Trim(file.lines.back()).empty()) file.insert(file.lines.size(), "");
    file.insert(file.lines.size(), "[" + section + "]");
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
    const auto value = ReadInteger(section, key);
    return value ? *value != 0 : defaultValue;
}

std::optional<long long> IniFile::ReadInteger(const std::string& section, const std::string& key) const {
    return ParseInteger(ReadString(section, key, ""));
}

void IniFile::WriteString(const std::string& section, const std::string& key, const std::string& value) {
    WriteStrings(section, {{key, value}});
}

void IniFile::WriteStrings(const std::string& section, const std::vector<std::pair<std::string, std::string>>& values) {
    if (HoldsLineBreak(values)) return;
    FileLines file = SplitLines(ReadText(path_));
    for (const auto& [key, value] : values) {
        const KeyPosition pos = FindKey(file.lines, section, key);
        std::string keyLine = key + "=" + value;
        if (pos.keyLine) {
            file.lines[*pos.keyLine] = std::move(keyLine);
        } else if (pos.sectionLine) {
            file.insert(pos.insertAt, std::move(keyLine));
        } else {
            AppendSection(file, section);
            file.insert(file.lines.size(), std::move(keyLine));
        }
    }
    WriteFileAtomically(path_, file.text());
}

void IniFile::WriteBool(const std::string& section, const std::string& key, bool value) {
    WriteString(section, key, value ? "1" : "0");
}

void IniFile::ReplaceSection(const std::string& section,
                             const std::vector<std::pair<std::string, std::string>>& values) {
    if (HoldsLineBreak(values)) return;
    FileLines file = SplitLines(ReadText(path_));
    // A key that no line holds: the search runs to the section's end.
    const KeyPosition pos = FindKey(file.lines, section, "\n");
    std::size_t at = 0;
    if (pos.sectionLine) {
        at = *pos.sectionLine + 1;
        file.erase(values.empty() ? *pos.sectionLine : at, pos.insertAt);
    } else if (values.empty()) {
        return;
    } else {
        AppendSection(file, section);
        at = file.lines.size();
    }
    for (const auto& [key, value] : values) file.insert(at++, key + "=" + value);
    WriteFileAtomically(path_, file.text());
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
