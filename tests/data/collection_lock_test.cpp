/*
 * Checks which lock files count as held by another program, using real processes. The fixture
 * forks one process that keeps running and one that has ended, and owner() describes either of
 * them as the holder of a lock. Tests write such a description with LockText, then ask
 * OtherLockOwner about it or try to take the lock with a CollectionLock, whose lifetime is that of
 * the lock. The last test needs no second holder, just a folder that cannot be written to.
 */
#include "data/collection_lock.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include "support/test_files.h"

namespace {

// A process that runs until the test ends it, and one that has ended already.
class OtherProcesses : public ::testing::Test {
protected:
    void SetUp() override {
        running_ = ::fork();
        ASSERT_GE(running_, 0);
        if (running_ == 0) {
            ::pause();
            ::_exit(0);
        }
        // This child ends at once and is waited for. Without the wait it would remain as a zombie,
        // whose process id still exists, and would not pass for a program that has ended.
        gone_ = ::fork();
        ASSERT_GE(gone_, 0);
        if (gone_ == 0) ::_exit(0);
        ::waitpid(gone_, nullptr, 0);
    }
    void TearDown() override {
        ::kill(running_, SIGKILL);
        ::waitpid(running_, nullptr, 0);
    }

    // Boot and start time are left unrecorded, so unless a test fills them in, such a lock is
    // judged by host and process id alone.
    LockOwner owner(pid_t pid, const std::string& host = CurrentLockOwner().host) const {
        return LockOwner{"anna", host, static_cast<long>(pid), 1765807380, "", 0};
    }

    TempDir dir;
    pid_t running_ = -1;
    pid_t gone_ = -1;
};

TEST_F(OtherProcesses, OnlyALiveLockOfAnotherProgramTellsItsOwner) {
    const std::string collection = dir.file("Meine Sammlung.tsl");
    WriteBytes(collection, "");
    // The lock lies beside the collection under its full name, with a leading dot that hides it in
    // ordinary listings.
    EXPECT_EQ(LockFilePath(collection), dir.file(".Meine Sammlung.tsl.tessarin-lock"));
    struct Case {
        const char* what;
        std::string lock;  // empty: no lock file
        bool told;
    };
    // The ended process counts as a live owner when the host is another one, since its id says
    // nothing about processes there. A lock that cannot be read is treated like none, and a
    // program's own lock is not reported to itself.
    const Case cases[] = {
        {"no lock", "", false},
        {"a running program on this host", LockText(owner(running_)), true},
        {"a program on another host", LockText(owner(gone_, "anderer-rechner")), true},
        {"a program that has ended", LockText(owner(gone_)), false},
        {"this program", LockText(CurrentLockOwner()), false},
        {"damaged", "pid=zwölf\n", false},
    };
    for (const Case& c : cases) {
        ::unlink(LockFilePath(collection).c_str());
        // The file of the case before has been removed by now, or "no lock" would depend on the
        // order of the cases.
        if (!c.lock.empty()) WriteBytes(LockFilePath(collection), c.lock);
        const auto told = OtherLockOwner(collection);
        EXPECT_EQ(told.has_value(), c.told) << c.what;
        if (told) {
            EXPECT_EQ(told->user, "anna") << c.what;
            EXPECT_EQ(told->since, 1765807380) << c.what;
        }
    }
}

TEST_F(OtherProcesses, AStaleLockIsTakenOverAndALiveOneLeftAlone) {
    const std::string collection = dir.file("s.tsl");
    WriteBytes(collection, "");
    const std::string lockFile = LockFilePath(collection);

    WriteBytes(lockFile, LockText(owner(gone_)));
    {
        const CollectionLock lock(collection);
        EXPECT_TRUE(lock.held());
        // Taking over means rewriting: the file names this process now, not the ended one.
        EXPECT_EQ(ReadBytes(lockFile).find("pid=" + std::to_string(::getpid()) + "\n") != std::string::npos, true);
    }
    EXPECT_EQ(::access(lockFile.c_str(), F_OK), -1) << "removed when the collection is closed";

    const std::string theirs = LockText(owner(running_));
    WriteBytes(lockFile, theirs);
    {
        const CollectionLock lock(collection);
        EXPECT_FALSE(lock.held());
    }
    // Read after the lock object is gone, because neither its construction nor its end may touch a
    // file that belongs to someone else.
    EXPECT_EQ(ReadBytes(lockFile), theirs);
}

// A process id is used again after its process has ended: a lock naming a live
// process counts only when boot and start time are those of the lock's process.
// Locks written before these were recorded count by the process id alone.
TEST_F(OtherProcesses, AProcessIdUsedAgainDoesNotKeepALock) {
    const std::string collection = dir.file("s.tsl");
    WriteBytes(collection, "");
    const std::string lockFile = LockFilePath(collection);
    // A test cannot make the system hand out an id twice, so reuse is imitated from the other
    // side: the process stays the same and the recorded start or boot is altered.
    const unsigned long long started = ProcessStartTicks(running_);
    ASSERT_NE(started, 0u) << "the start time of a process is not readable here";
    const std::string boot = BootId();
    ASSERT_FALSE(boot.empty());
    struct Case {
        const char* what;
        std::string boot;
        unsigned long long started;
        bool live;
    };
    const Case cases[] = {
        {"the very process", boot, started, true},
        {"another start of the same id", boot, started + 1, false},
        {"the same id in another boot", "00000000-0000-0000-0000-000000000000", started, false},
        {"a lock without boot and start", "", 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LockOwner theirs = owner(running_);
        theirs.boot = c.boot;
        theirs.started = c.started;
        WriteBytes(lockFile, LockText(theirs));
        EXPECT_EQ(OtherLockOwner(collection).has_value(), c.live);
        {
            const CollectionLock lock(collection);
            // Both ways of asking have to agree: the lock is taken exactly when no other owner is
            // reported.
            EXPECT_EQ(lock.held(), !c.live);
        }
        // In the other cases the lock was taken over and its file removed at the end of the block,
        // so there is nothing left to compare.
        if (c.live) {
            EXPECT_EQ(ReadBytes(lockFile), LockText(theirs));
        }
        ::unlink(lockFile.c_str());
    }
    // This program's own lock records both, so that a later program can tell.
    const CollectionLock own(collection);
    const std::string written = ReadBytes(lockFile);
    // The line breaks on both sides make sure that the whole line matches and not just the
    // beginning of a longer value.
    EXPECT_NE(written.find("\nboot=" + boot + "\n"), std::string::npos) << written;
    EXPECT_NE(written.find("\nstarted=" + std::to_string(ProcessStartTicks(::getpid())) + "\n"), std::string::npos)
        << written;
}

TEST(CollectionLock, AFolderThatTakesNoLockStillOpensAndAllowsReading) {
    if (!CanChangeUser()) GTEST_SKIP() << "needs a user whose rights the folder limits";
    TempDir dir;
    const std::string collection = dir.file("s.tsl");
    WriteBytes(collection, "Inhalt");
    ASSERT_EQ(::chmod(dir.path().c_str(), 0555), 0);
    // The rights are given up in the child alone. It returns 0 only after the lock object was
    // built, so a constructor that threw would not lead to the expected result.
    const ChildResult child = RunInChild({.unprivileged = true}, [&](std::string& message) {
        const CollectionLock lock(collection);
        message = lock.held() ? "held" : "not held";
        return 0;
    });
    ::chmod(dir.path().c_str(), 0755);
    EXPECT_EQ(child.exitCode, 0);
    EXPECT_EQ(child.message, "not held");
    EXPECT_EQ(ReadBytes(collection), "Inhalt");
}

}  // namespace
