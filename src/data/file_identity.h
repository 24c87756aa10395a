#pragma once

#include <sys/types.h>

#include <ctime>
#include <optional>
#include <string>

// What a file on disk is and was: which file (device and inode, whatever name leads
// to it) and in which state (size and modification time). Symbolic links are followed.
struct FileStamp {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    timespec modified{};

    bool isSameFileAs(const FileStamp& other) const { return device == other.device && inode == other.inode; }
    // The same file with the same size and modification time.
    bool isUnchangedFrom(const FileStamp& other) const;
};

// The stamp of the file at path, or nothing when there is no such file.
std::optional<FileStamp> StampOf(const std::string& path);

// Whether both names lead to one existing file: the same name, a hard link, a
// symbolic link or a relative path.
bool IsSameFile(const std::string& first, const std::string& second);

// path made absolute from the current folder, with symbolic links and "." and ".."
// resolved as far as the path exists: the same file from whatever folder.
std::string AbsoluteResolvedPath(const std::string& path);

// Throws FileError when target is the same file as source, the collection an export
// is made from: an export must never replace the data it was made of.
void RefuseSourceAsTarget(const std::string& target, const std::string& source);
