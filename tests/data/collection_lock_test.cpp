#include "data/collection_lock.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include "support/test_files.h"

namespace {

std::string LockOf(const LockOwner& owner) {
    return "user=" + owner.user + "\nhost=" + owner.host + "\npid=" + std::to_string(owner.pid) +
           "\nsince=" + std::to_string(static_cast<long long>(owner.since)) + "\n";
}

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
        gone_ = ::fork();
        ASSERT_GE(gone_, 0);
        if (gone_ == 0) ::_exit(0);
        ::waitpid(gone_, nullptr, 0);
    }
    void TearDown() override {
        ::kill(running_, SIGKILL);
        ::waitpid(running_, nullptr, 0);
    }

    LockOwner owner(pid_t pid, const std::string& host = CurrentLockOwner().host) const {
        return LockOwner{"anna", host, static_cast<long>(pid), 1765807380};
    }

    TempDir dir;
    pid_t running_ = -1;
    pid_t gone_ = -1;
};

TEST_F(OtherProcesses, OnlyALiveLockOfAnotherProgramTellsItsOwner) {
    const std::string collection = dir.file("Meine Sammlung.tsl");
    WriteBytes(collection, "");
    EXPECT_EQ(LockFilePath(collection), dir.file(".Meine Sammlung.tsl.tessarin-lock"));
    struct Case {
        const char* what;
        std::string lock;  // empty: no lock file
        bool told;
    };
    const Case cases[] = {
        {"no lock", "", false},
        {"a running program on this host", LockOf(owner(running_)), true},
        {"a program on another host", LockOf(owner(gone_, "anderer-rechner")), true},
        {"a program that has ended", LockOf(owner(gone_)), false},
        {"this program", LockOf(CurrentLockOwner()), false},
        {"damaged", "pid=zwölf\n", false},
    };
    for (const Case& c : cases) {
        ::unlink(LockFilePath(collection).c_str());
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

    WriteBytes(lockFile, LockOf(owner(gone_)));
    {
        const CollectionLock lock(collection);
        EXPECT_TRUE(lock.held());
        EXPECT_EQ(ReadBytes(lockFile).find("pid=" + std::to_string(::getpid()) + "\n") != std::string::npos, true);
    }
    EXPECT_EQ(::access(lockFile.c_str(), F_OK), -1) << "removed when the collection is closed";

    const std::string theirs = LockOf(owner(running_));
    WriteBytes(lockFile, theirs);
    {
        const CollectionLock lock(collection);
        EXPECT_FALSE(lock.held());
    }
    EXPECT_EQ(ReadBytes(lockFile), theirs);
}

TEST(CollectionLock, AFolderThatTakesNoLockStillOpensAndAllowsReading) {
    if (!CanChangeUser()) GTEST_SKIP() << "needs a user whose rights the folder limits";
    TempDir dir;
    const std::string collection = dir.file("s.tsl");
    WriteBytes(collection, "Inhalt");
    ASSERT_EQ(::chmod(dir.path().c_str(), 0555), 0);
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
