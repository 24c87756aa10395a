#pragma once

#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <vector>

// How many backups are kept: per collection, and in bytes for all together.
struct BackupLimits {
    std::size_t perCollection = 10;
    std::uint64_t totalBytes = std::uint64_t{2} << 30;  // 2 GB
};

// One backup of a collection: the content a save replaced.
struct KeptBackup {
    std::string path;
    std::time_t written = 0;  // when this content was saved: the file's modification time
    std::uint64_t size = 0;
    int films = 0;
    int spiele = 0;
};

// The backups of collections: every save keeps the file it replaces, in a
// folder per collection below root. The oldest go first when a collection has more
// than its limit, or all backups together take more bytes than theirs; a
// collection's newest backup always stays. Sizes are the files' lengths, as a
// person sees them. Only folders and files named as this store names them count as
// backups: anything else below root is neither listed nor removed.
class BackupStore {
public:
    explicit BackupStore(std::string root, BackupLimits limits = {});

    // The folder of the collection at path, named after the file a save of path
    // writes (links followed) and its base name.
    std::string folderFor(const std::string& collectionPath) const;
    // Keeps the file at collectionPath, which a save is about to replace. mayLink:
    // the save renames a new file over it, so a hard link keeps the old content
    // without a copy; otherwise (or where links cannot be made) it is copied. Then
    // the limits are kept. Returns the backup's path, or nothing when the file is
    // larger than all backups together may be: it is not kept, and no other backup
    // goes for it. Throws FileError.
    std::optional<std::string> keep(const std::string& collectionPath, bool mayLink);
    // Keeps the collection's loan file, if there is one, beside the backup that keep()
    // made of the collection. Throws FileError.
    void keepLoanFile(const std::string& loanFile, const std::string& backupPath) const;
    // The backups kept of the collection at path, newest first.
    std::vector<KeptBackup> list(const std::string& collectionPath) const;
    // Removes the oldest backups beyond the limits.
    void prune() const;

    const BackupLimits& limits() const { return limits_; }

private:
    std::string root_;
    BackupLimits limits_;
};

// The folder of all backups below the state folder. It keeps the name it had when
// backups were called versions, so that those kept by earlier runs stay found.
std::string BackupsFolder(const std::string& stateFolder);
