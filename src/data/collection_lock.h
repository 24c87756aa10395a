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
    // Which process pid was: the boot it ran in and when it started (clock ticks
    // after that boot). A process id is used again once its process has ended;
    // these tell a later process of the same id apart. Empty and 0 in locks written
    // before they were recorded.
    std::string boot;
    unsigned long long started = 0;
};

// The content of a lock file naming owner.
std::string LockText(const LockOwner& owner);

// The lock file of the collection at path: ".<name>.tessarin-lock" in its folder.
std::string LockFilePath(const std::string& collectionPath);

// The program that holds the collection open, when it is another one that still
// runs. A lock of a process on this host that is gone is stale and tells nothing,
// and so is one whose process id now belongs to a process started at another time
// or in another boot; so does an unreadable or damaged lock file. A lock without
// boot and start time, whose process id is in use, counts as live: the person is
// asked and may open the file anyway.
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

// When the process pid on this host started, in clock ticks after boot; 0 when it
// cannot be told (no such process, or its details are hidden).
unsigned long long ProcessStartTicks(long pid);
// This boot of the system, different after every restart; empty when unknown.
std::string BootId();
