#pragma once

#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <vector>

// How many earlier versions are kept: per collection, and in bytes for all together.
struct VersionLimits {
    std::size_t perCollection = 10;
    std::uint64_t totalBytes = std::uint64_t{2} << 30;  // 2 GB
};

// One kept version of a collection.
struct KeptVersion {
    std::string path;
    std::time_t written = 0;  // when this content was saved: the file's modification time
    std::uint64_t size = 0;
    int films = 0;
    int spiele = 0;
};

// The earlier versions of collections: every save keeps the file it replaces, in a
// folder per collection below root. The oldest go first when a collection has more
// than its limit, or all versions together take more bytes than theirs; a
// collection's newest version always stays. Sizes are the files' lengths, as a
// person sees them. Only folders and files named as this store names them count as
// versions: anything else below root is neither listed nor removed.
class VersionStore {
public:
    explicit VersionStore(std::string root, VersionLimits limits = {});

    // The folder of the collection at path, named after the file a save of path
    // writes (links followed) and its base name.
    std::string folderFor(const std::string& collectionPath) const;
    // Keeps the file at collectionPath, which a save is about to replace. mayLink:
    // the save renames a new file over it, so a hard link keeps the old content
    // without a copy; otherwise (or where links cannot be made) it is copied. Then
    // the limits are kept. Returns the version's path, or nothing when the file is
    // larger than all versions together may be: it is not kept, and no other version
    // goes for it. Throws FileError.
    std::optional<std::string> keep(const std::string& collectionPath, bool mayLink);
    // The versions kept of the collection at path, newest first.
    std::vector<KeptVersion> list(const std::string& collectionPath) const;
    // Removes the oldest versions beyond the limits.
    void prune() const;

    const VersionLimits& limits() const { return limits_; }

private:
    std::string root_;
    VersionLimits limits_;
};

std::string VersionsFolder(const std::string& stateFolder);
