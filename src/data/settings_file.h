#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

// The settings file "setup.ini": an INI text file whose section and key names match
// without regard to case. Every read goes to the file and every write changes it at
// once (whole file written beside and renamed over), so nothing is cached. Values are
// UTF-8; a file written on Windows (CR LF, Windows-1252 text) reads correctly.
class IniFile {
public:
    // Texts are read up to this many characters.
    static constexpr std::size_t kMaxTextLength = 2047;

    explicit IniFile(std::string path);

    const std::string& path() const { return path_; }

    // A missing file, section or key gives the default.
    std::string ReadString(const std::string& section, const std::string& key, const std::string& defaultValue) const;
    // Any integer other than 0 is true; a missing key or a value that is no integer
    // gives the default.
    bool ReadBool(const std::string& section, const std::string& key, bool defaultValue) const;
    // Nothing for a missing key or a value that is no integer.
    std::optional<long long> ReadInteger(const std::string& section, const std::string& key) const;

    // Throws FileError naming the settings file when the system refuses the write.
    // A value with a line break cannot stand on one line of the file: it is not
    // written, and the file stays as it was. Lines the write does not change keep
    // their bytes, line breaks included.
    void WriteString(const std::string& section, const std::string& key, const std::string& value);
    // Several keys of one section in one write; nothing is written when one of the
    // values has a line break.
    void WriteStrings(const std::string& section, const std::vector<std::pair<std::string, std::string>>& values);
    void WriteBool(const std::string& section, const std::string& key, bool value);
    // The section holds exactly these keys afterwards, in this order, the rest of the
    // file unchanged; without keys the section goes. Nothing is written when one of the
    // values has a line break.
    void ReplaceSection(const std::string& section, const std::vector<std::pair<std::string, std::string>>& values);

private:
    std::string path_;
};

// Where the settings file lives: beside the program when that folder is writable and
// is no installed program's bin folder, else $XDG_CONFIG_HOME/tessarin (default
// ~/.config/tessarin), created on demand.
std::string SettingsFilePath(const std::string& programDirectory);
