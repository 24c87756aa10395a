/*
 * Compares files by what stat reports, so different names for one file are recognised, and makes
 * paths absolute.
 */
#include "file_identity.h"

#include <sys/stat.h>

#include <filesystem>

#include "file_error.h"

bool FileStamp::isUnchangedFrom(const FileStamp& other) const {
    return isSameFileAs(other) && size == other.size && modified.tv_sec == other.modified.tv_sec &&
           modified.tv_nsec == other.modified.tv_nsec;
}

std::optional<FileStamp> StampOf(const std::string& path) {
    struct stat st {};
    // Any failure of stat gives nothing, a denied folder as well as a missing file.
    if (::stat(path.c_str(), &st) != 0) return std::nullopt;
    return FileStamp{st.st_dev, st.st_ino, st.st_size, st.st_mtim};
}

bool IsSameFile(const std::string& first, const std::string& second) {
    const auto a = StampOf(first);
    const auto b = StampOf(second);
    // Two missing files are not the same, even under one name.
    return a && b && a->isSameFileAs(*b);
}

std::string AbsoluteResolvedPath(const std::string& path) {
    std::error_code error;
    const auto absolute = std::filesystem::absolute(path, error);
    if (error) return path;
    const auto resolved = std::filesystem::weakly_canonical(absolute, error);
    // If resolving fails, the absolute path still serves.
    return (error ? absolute : resolved).string();
}

void RefuseSourceAsTarget(const std::string& target, const std::string& source) {
    // A target that does not exist yet passes.
    if (!source.empty() && IsSameFile(target, source)) {
        ThrowFileError(FileAction::Write, target, "Das ist die Sammlung selbst, der Export würde sie überschreiben");
    }
}
