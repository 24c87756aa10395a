#pragma once

#include <ctime>
#include <optional>
#include <string>

// Who holds a collection open: written into the lock file beside it.
struct LockOwner {
    std::string user;
    std::string host;
    long pid = 0;
    std::time_t since = 0;
};

// The lock file of the collection at path: ".<name>.tessarin-lock" in its folder.
std::string LockFilePath(const std::string& collectionPath);

// The program that holds the collection open, when it is another one that still
// runs. A lock of a process on this host that is gone is stale and tells nothing;
// so does an unreadable or damaged lock file.
std::optional<LockOwner> OtherLockOwner(const std::string& collectionPath);

// Marks a collection as open in this program while the object lives, as office
// programs do. The lock only informs: it never blocks reading or writing, and a
// folder where it cannot be made (read-only, full) is no reason to refuse the
// collection. A stale lock is taken over; a live one of another program is left as
// it is, and so is a lock that is not this program's when the object goes.
class CollectionLock {
public:
    explicit CollectionLock(std::string collectionPath);
    ~CollectionLock();
    CollectionLock(const CollectionLock&) = delete;
    CollectionLock& operator=(const CollectionLock&) = delete;

    bool held() const { return held_; }

private:
    std::string lockPath_;
    bool held_ = false;
};

// This process as a lock names it.
LockOwner CurrentLockOwner();
