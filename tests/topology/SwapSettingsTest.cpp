// The swap settings, the memory test, the cache folder, swap file names and
// the opening of swap files.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <sys/types.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "support/RkStringText.h"
#include "support/SwapSession.h"
#include "topology/swap/SwapOutEntity.h"
#include "base/runtime/SwapSettings.h"

using namespace palvex::test;

namespace {

// Rebuilds by hand the folder and file names that the swap code should produce, and converts
// between narrow and UTF-16 text. The tests compare complete paths, so a change in the naming
// scheme has to be made here too.
class SwapSettingsTest : public SwapSession {
protected:
    // The base must already end in a slash; nothing is put between it and the folder name.
    std::string PidFolder(const std::string& base) const {
        return base + "ZuqRCache" + std::to_string(::getpid());
    }
    // Widens byte by byte, which is right for ASCII paths but not for other UTF-8 text.
    static std::u16string Wide(const std::string& text) { return std::u16string(text.begin(), text.end()); }
    // Swap file names carry the owner's address in the form that %p prints.
    static std::string Address(const void* object) {
        char text[32];
        std::snprintf(text, sizeof text, "%p", object);
        return text;
    }
    // A file that cannot be opened reads as empty text, so a comparison with nonempty content also
    // shows that the file exists.
    static std::string ReadAll(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
};

}  // namespace

TEST_F(SwapSettingsTest, DefaultsAndSetters) {
    // The highest 32-bit value stands for swapping switched off, which is the state of a fresh
    // session.
    EXPECT_EQ(GetSwapThreshold(), 0xFFFFFFFFu);
    EXPECT_EQ(GetSwapMinimumSize(), 50u);
    const SwapSettings& settings = *palvex::detail::SessionSwapSettings();
    EXPECT_FALSE(settings.HasFolder());
    EXPECT_EQ(settings.GetPrefix(), nullptr);
    // The setters return the value now in force, not the one they replaced.
    EXPECT_EQ(SetSwapThreshold(80), 80u);
    EXPECT_EQ(GetSwapThreshold(), 80u);
    EXPECT_EQ(SetSwapMinimumSize(7), 7u);
    EXPECT_EQ(GetSwapMinimumSize(), 7u);
    EXPECT_EQ(SwapReserved(1, 2), -1);
}

TEST_F(SwapSettingsTest, MemoryTestFollowsTheThreshold) {
    // Negative marks that no real share can equal, so the checks below can tell an untouched
    // output from a measured one.
    double physical = -5.0, virtualShare = -7.0;
    EXPECT_FALSE(IsMemoryLow(false, physical, virtualShare));
    EXPECT_EQ(physical, -5.0) << "swapping off asks nothing";
    EXPECT_EQ(virtualShare, -7.0);

    // Any use of memory reaches a threshold of 0, so the test answers true; the outputs are shares
    // from 0 to 1. A threshold of 101 percent is out of reach, and so both forms of the question
    // answer false.
    SetSwapThreshold(0);
    EXPECT_TRUE(IsMemoryLow(false, physical, virtualShare));
    EXPECT_GT(physical, 0.0);
    EXPECT_LE(physical, 1.0);
    EXPECT_GT(virtualShare, 0.0);
    SetSwapThreshold(101);
    EXPECT_FALSE(IsMemoryLow(false, physical, virtualShare));
    EXPECT_FALSE(IsMemoryLow(true, physical, virtualShare));

    // Below 100 the relaxed value lies three quarters of the way to 100, rounded down: 60 + 40 *
    // 3/4 = 90, 80 + 15 = 95, and 99 + 0.75 stays 99. From 100 upwards the value comes back
    // unchanged.
    const std::uint32_t relaxed[][2] = {{60, 90}, {80, 95}, {0, 75}, {99, 99}, {100, 100}, {150, 150}};
    for (const auto& row : relaxed) {
        EXPECT_EQ(palvex::detail::RelaxedSwapThreshold(row[0]), row[1]) << row[0];
    }
}

TEST_F(SwapSettingsTest, FolderIsMadeOnceInsideTheBasePath) {
    const std::string base = tree.Path() + "/";
    SetSwapFolder(Wide(base).c_str());
    // The folder name ends in the process id, so processes that share a base do not meet, and mode
    // 0700 keeps other users out.
    EXPECT_EQ(CacheFolder(), PidFolder(base));
    EXPECT_EQ(Mode(PidFolder(base)), 0700u);
    tree.MakeFolder("other");
    SetSwapFolder(Wide(tree.Path("other/")).c_str());
    // The first base holds for the whole session. Names already given out point into that folder,
    // so it must not move.
    EXPECT_EQ(CacheFolder(), PidFolder(base)) << "a second base is ignored";
}

TEST_F(SwapSettingsTest, BaseWithoutSeparatorGetsTheFolderInside) {
    tree.MakeFolder("swap");
    // No slash at the end: simple joining would make a folder named swapZuqRCache plus the pid
    // beside the base, which the last check rules out.
    SetSwapFolder(Wide(tree.Path("swap")).c_str());
    EXPECT_EQ(CacheFolder(), PidFolder(tree.Path("swap") + "/"));
    EXPECT_TRUE(Exists(PidFolder(tree.Path("swap") + "/")));
    EXPECT_FALSE(Exists(PidFolder(tree.Path("swap")))) << "nothing beside the base";
}

TEST_F(SwapSettingsTest, FirstUseMakesTheFolderUnderTheTemporaryPath) {
    // No base was set, so asking for the folder is what creates it, under the temporary path of
    // the session.
    EXPECT_EQ(CacheFolder(), PidFolder(tree.Path() + "/"));
}

TEST_F(SwapSettingsTest, ForeignPathsAtTheFolderNameAreNotUsed) {
    struct Case {
        const char* name;
        bool link;
    };
    for (const Case c : {Case{"link", true}, Case{"open folder", false}}) {
        SCOPED_TRACE(c.name);
        TempTree base;
        const std::string expected = PidFolder(base.Path() + "/");
        base.MakeFolder("target");
        if (c.link) {
            // Link and MakeFolder take names relative to the tree, so the base and its slash are
            // cut from the expected path.
            base.Link(expected.substr(base.Path().size() + 1), base.Path("target"));
        } else {
            // The mode is set with chmod afterwards because the mode given at creation is narrowed
            // by the process's umask.
            base.MakeFolder(expected.substr(base.Path().size() + 1));
            ::chmod(expected.c_str(), 0755);
        }
        // Each base gets its own session: the folder is made once per session.
        EndSession();
        // Must come before SetSwapFolder, since a session that already has its folder would ignore
        // the new base.
        ASSERT_EQ(StartSession(0, nullptr), 0u);
        SetSwapFolder(Wide(base.Path() + "/").c_str());
        const std::string made = CacheFolder();
        ASSERT_FALSE(made.empty());
        EXPECT_NE(made, expected);
        // The folder name in use still begins with the usual name but has something added, so it
        // is a new folder beside the occupied one, made with mode 0700.
        EXPECT_EQ(made.compare(0, expected.size(), expected), 0) << made;
        EXPECT_EQ(Mode(made), 0700u);
        EXPECT_EQ(EntryCount(base.Path("target")), 0u) << "the link's target is untouched";
        // The session ends while the base still exists, because the temporary tree is removed at
        // the end of each pass. A new session then serves the next pass and the fixture.
        EndSession();
        ASSERT_EQ(StartSession(0, nullptr), 0u);
    }
}

TEST_F(SwapSettingsTest, NamesCountUpAndCarryThePrefix) {
    int object = 0;
    RkString name;
    ASSERT_EQ(MakeSwapFileName(&object, u"pmp", name), 0u);
    const std::string folder = CacheFolder();
    const std::string first = folder + "/" + Address(&object) + "_0.pmp";
    EXPECT_EQ(Narrow(name), first);
    // The number goes up only when a file of that name exists, so the first name has to be taken
    // by a real file before the second request can give _1.
    std::ofstream(first) << "x";
    ASSERT_EQ(MakeSwapFileName(&object, u"pmp", name), 0u);
    EXPECT_EQ(Narrow(name), folder + "/" + Address(&object) + "_1.pmp") << "one address, two names";
    ::unlink(first.c_str());

    SetSwapFilePrefix(u"");
    ASSERT_EQ(MakeSwapFileName(&object, u"pmt", name), 0u);
    // A prefix that is set is followed by an underscore even when it has no characters; without a
    // prefix, as above, the name starts with the address.
    EXPECT_EQ(Narrow(name), folder + "/_" + Address(&object) + "_0.pmt");

    char16_t host[] = u"job";
    SetSwapFilePrefix(host);
    // The caller's buffer changes after the call, and the name below must still say job, not xob.
    host[0] = u'x';
    ASSERT_EQ(MakeSwapFileName(&object, u"pmp", name), 0u);
    EXPECT_EQ(Narrow(name), folder + "/job_" + Address(&object) + "_0.pmp") << "the settings keep their copy";
    EXPECT_EQ(Utf8(RkString(palvex::detail::SessionSwapSettings()->GetPrefix())), "job");

    // Null takes the prefix away altogether, which is a different state from an empty one.
    SetSwapFilePrefix(nullptr);
    EXPECT_EQ(palvex::detail::SessionSwapSettings()->GetPrefix(), nullptr);
}

TEST_F(SwapSettingsTest, NamesPastTheBufferAreRefused) {
    // Components of 99 characters, then a base of 510.
    std::string relative;
    // Four parts of 99 characters and three slashes make 399. The path is split up like this
    // because a single file name may not be that long.
    for (int i = 0; i < 4; ++i) {
        relative += (i == 0 ? "" : "/") + std::string(99, static_cast<char>('a' + i));
    }
    tree.MakeFolder(relative);
    std::string base = tree.Path(relative) + "/";
    // Fills the last part up so that the whole base has exactly 510 characters.
    base += std::string(510 - base.size(), 'z');
    // The folder goes inside the base, so the base must be there.
    ASSERT_TRUE(std::filesystem::create_directory(base));
    SetSwapFolder(Wide(base).c_str());
    // 510 for the base, 1 for the slash, 9 for the fixed name and at least 1 digit of the pid come
    // to 521, so the folder alone is past 520.
    ASSERT_GE(CacheFolder().size(), 520u);
    int object = 0;
    // Starts with old text to show that a refused request clears the output and does not leave a
    // stale name behind.
    RkString name(u"old");
    EXPECT_EQ(MakeSwapFileName(&object, u"pmp", name), 0xFFFFFFFFu);
    EXPECT_TRUE(name.IsEmpty());
}

TEST_F(SwapSettingsTest, OpeningFailsOnMissingFilesNamesAndLinks) {
    EXPECT_EQ(OpenSwapFileForRead(nullptr), nullptr);
    const std::string missing = tree.Path("missing.pmp");
    ::testing::internal::CaptureStderr();
    // Standard error is captured around the call because the failure is also reported there, with
    // the path as given.
    EXPECT_EQ(OpenSwapFileForRead(Wide(missing).c_str()), nullptr);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "_sopen() File or path not found " + missing + "\n");
    // A missing file has size 0, so the size alone does not tell it from an empty one.
    EXPECT_EQ(GetSwapFileSize(Wide(missing).c_str()), 0);

    const std::string existing = tree.WriteFile("existing.pmp", "keep");
    const std::string target = tree.WriteFile("target.txt", "target");
    const std::string link = tree.Path("link.pmp");
    ASSERT_EQ(::symlink(target.c_str(), link.c_str()), 0);
    // Opening for writing creates the file and refuses a name that is taken, be it by a file or by
    // a link. The contents are read afterwards to show that neither the file nor the link's target
    // was truncated.
    for (const std::string& path : {existing, link}) {
        ::testing::internal::CaptureStderr();
        EXPECT_EQ(OpenSwapFileForWrite(Wide(path).c_str()), nullptr) << path;
        EXPECT_NE(::testing::internal::GetCapturedStderr().find("already exists"), std::string::npos);
    }
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(OpenSwapFileForRead(Wide(link).c_str()), nullptr) << "reads never follow a link";
    ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(ReadAll(existing), "keep");
    EXPECT_EQ(ReadAll(target), "target");

    const std::string made = tree.Path("made.pmp");
    std::FILE* const file = OpenSwapFileForWrite(Wide(made).c_str());
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(std::fputs("12345", file), 1);
    // Closing flushes the stream's buffer; before that the size on disk could still be 0.
    std::fclose(file);
    EXPECT_EQ(Mode(made), 0600u);
    EXPECT_EQ(GetSwapFileSize(Wide(made).c_str()), 5);
    std::FILE* const reopened = OpenSwapFileForRead(Wide(made).c_str());
    ASSERT_NE(reopened, nullptr);
    // The first character is still there, so opening for reading kept the five bytes.
    EXPECT_EQ(std::fgetc(reopened), '1') << "read-write, not truncated";
    std::fclose(reopened);
}

TEST_F(SwapSettingsTest, EndOfSessionRemovesOnlyAnEmptyFolder) {
    // Asking for the path also creates the folder. While the session runs it contains the
    // session's own lock file, which does not count as content: the folder still goes at the end.
    const std::string empty = CacheFolder();
    ASSERT_TRUE(Exists(empty));
    EndSession();
    EXPECT_FALSE(Exists(empty));

    ASSERT_EQ(StartSession(0, nullptr), 0u);
    const std::string kept = CacheFolder();
    ASSERT_FALSE(kept.empty());
    std::ofstream(kept + "/left.pmp") << "x";
    EndSession();
    EXPECT_TRUE(Exists(kept + "/left.pmp"));
    // Leaves a session running, as the fixture had it when the test began.
    ASSERT_EQ(StartSession(0, nullptr), 0u);
}

namespace {

// A pid whose process has ended and been reaped.
pid_t DeadPid() {
    // The wait matters: a child that has ended but was not reaped still occupies its pid and would
    // look alive. The child leaves through _exit so that it does not run the exit handlers or
    // flush the buffers it inherited from the test program.
    const pid_t child = ::fork();
    if (child == 0) {
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return child;
}

// The bare folder name for any pid, to be placed under a base; PidFolder does the same for this
// process with the base in front.
std::string CacheName(pid_t pid) { return "ZuqRCache" + std::to_string(pid); }

}  // namespace

namespace {

// Sessions started after another process left its folders: a fresh
// temporary path, as a new process meets it (a path is swept at most once
// every two seconds).
class DeadSwapFolders : public SwapSettingsTest {
protected:
    // The order counts. The old session ends first, the folder must exist, and TMPDIR must be set
    // before StartSession, because the sweep takes place in that call. The base is relative to the
    // temporary tree.
    void StartSessionIn(const std::string& base) {
        EndSession();
        tree.MakeFolder(base);
        ::setenv("TMPDIR", tree.Path(base).c_str(), 1);
        ASSERT_EQ(StartSession(0, nullptr), 0u);
    }
};

}  // namespace

TEST_F(DeadSwapFolders, SessionStartRemovesOnlyTheFoldersOfDeadProcesses) {
    const pid_t dead = DeadPid();
    // The parent is a process that certainly runs and is not this one, so its folder must survive.
    const pid_t live = ::getppid();
    // A crashed process's folder, with swap files, a folder and links out.
    const std::string left = "base/" + CacheName(dead);
    tree.WriteFile(left + "/0x1_0.pmp", "brep");
    // The lock file is present and nobody holds it, which is what marks the folder as abandoned.
    tree.WriteFile(left + "/" + palvex::detail::kSwapLockName, "");
    tree.WriteFile(left + "/inner/0x2_0.pmt", "tess");
    const std::string outside = tree.WriteFile("outside/keep.txt", "keep");
    // One link leads to a folder and one to a file outside. The sweep has to remove the links
    // themselves; following them would delete keep.txt.
    tree.Link(left + "/out", tree.Path("outside"));
    tree.Link(left + "/file", outside);
    // What is not a dead process's folder of this library.
    tree.WriteFile("base/" + CacheName(live) + "/0x1_0.pmp", "live");
    // Three near misses. For pid 4321 they are ZuqRCache4321x, ZuqRCache and ZuqRCache04321; a
    // loose number parse would accept the first and the last.
    tree.WriteFile("base/" + CacheName(dead) + "x/a.pmp", "other name");
    tree.WriteFile("base/ZuqRCache/a.pmp", "no pid");
    tree.WriteFile("base/ZuqRCache0" + std::to_string(dead) + "/a.pmp", "not the decimal form");
    // A fresh pid for each remaining case, because the name with the first pid is already taken by
    // the folder above.
    const pid_t dead2 = DeadPid();
    tree.WriteFile("base/" + CacheName(dead2), "a file, not a folder");
    const pid_t dead3 = DeadPid();
    tree.WriteFile("target/a.pmp", "through a link");
    tree.Link("base/" + CacheName(dead3), tree.Path("target"));

    // Everything must be in place by now: this call runs the sweep, and the same path would not be
    // swept again for two seconds.
    StartSessionIn("base");
    EXPECT_FALSE(Exists(tree.Path(left)));
    EXPECT_EQ(ReadAll(outside), "keep") << "nothing is removed through a link";
    EXPECT_TRUE(Exists(tree.Path("outside")));
    EXPECT_EQ(ReadAll(tree.Path("base/" + CacheName(live) + "/0x1_0.pmp")), "live");
    EXPECT_TRUE(Exists(tree.Path("base/" + CacheName(dead) + "x/a.pmp")));
    EXPECT_TRUE(Exists(tree.Path("base/ZuqRCache/a.pmp")));
    EXPECT_TRUE(Exists(tree.Path("base/ZuqRCache0" + std::to_string(dead) + "/a.pmp")));
    EXPECT_EQ(ReadAll(tree.Path("base/" + CacheName(dead2))), "a file, not a folder");
    EXPECT_TRUE(Exists(tree.Path("base/" + CacheName(dead3))));
    EXPECT_EQ(ReadAll(tree.Path("target/a.pmp")), "through a link");
    // This process's own folder is made as before.
    EXPECT_EQ(CacheFolder(), PidFolder(tree.Path("base") + "/"));
}

TEST_F(DeadSwapFolders, AChosenBaseIsSweptWhenTheFolderIsMadeThere) {
    const pid_t dead = DeadPid();
    tree.WriteFile("chosen/" + CacheName(dead) + "/0x1_0.pmp", "brep");
    tree.WriteFile("chosen/" + CacheName(dead) + "/" + palvex::detail::kSwapLockName, "");
    SetSwapFolder(Wide(tree.Path("chosen")).c_str());
    // Checked before CacheFolder is called, so the removal is the work of SetSwapFolder alone.
    EXPECT_FALSE(Exists(tree.Path("chosen/" + CacheName(dead))));
    EXPECT_EQ(CacheFolder(), PidFolder(tree.Path("chosen") + "/"));
}

TEST_F(DeadSwapFolders, AFolderOfAnotherUserIsLeft) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "making a folder of another user needs root";
    }
    const pid_t dead = DeadPid();
    const pid_t dead2 = DeadPid();
    const std::string foreign = tree.WriteFile("base/" + CacheName(dead) + "/0x1_0.pmp", "theirs");
    constexpr uid_t kNobody = 65534;
    ASSERT_EQ(::chown(tree.Path("base/" + CacheName(dead)).c_str(), kNobody, kNobody), 0);
    // Beside it, one of this user: the sweep did run.
    tree.WriteFile("base/" + CacheName(dead2) + "/0x1_0.pmp", "ours");
    // The unheld lock file allows this folder to be removed; its absence afterwards shows that the
    // sweep went through this base.
    tree.WriteFile("base/" + CacheName(dead2) + "/" + palvex::detail::kSwapLockName, "");
    StartSessionIn("base");
    EXPECT_EQ(ReadAll(foreign), "theirs");
    EXPECT_FALSE(Exists(tree.Path("base/" + CacheName(dead2))));
}

namespace {

// A process holding the lock of a swap folder as a live owner does: forked,
// it makes the lock file, locks it and keeps it open until told to end.
class LockHolder {
public:
    // The folder must exist. Two pipes join the processes: the child reports over ready whether it
    // has the lock, and waits on stop for its end. The constructor cannot return an error, so a
    // failed pipe, fork or lock leaves locked false.
    explicit LockHolder(const std::string& folder) {
        int ready[2];
        int stop[2];
        if (::pipe(ready) != 0 || ::pipe(stop) != 0) {
            return;
        }
        child = ::fork();
        // The child must close its own copy of the writing end of stop. As long as any copy is
        // open, its read below would not see the end of the pipe, and the child would never
        // finish.
        if (child == 0) {
            ::close(ready[0]);
            ::close(stop[1]);
            const int lock = ::open((folder + "/" + palvex::detail::kSwapLockName).c_str(), O_RDWR | O_CREAT, 0600);
            // LOCK_NB makes a lock held elsewhere fail at once, so the child reports 'n' and does
            // not hang.
            const char state = lock >= 0 && ::flock(lock, LOCK_EX | LOCK_NB) == 0 ? 'y' : 'n';
            [[maybe_unused]] const ssize_t told = ::write(ready[1], &state, 1);
            char ignored = 0;
            // Blocks until the parent closes its end; no byte is ever sent. The lock needs no
            // explicit release, because it goes when the exiting process closes its files.
            [[maybe_unused]] const ssize_t ended = ::read(stop[0], &ignored, 1);
            ::_exit(0);
        }
        ::close(ready[1]);
        ::close(stop[0]);
        release = stop[1];
        char state = 0;
        // This read waits for the child's report, so when the constructor returns the lock is
        // already held and a sweep cannot run ahead of it.
        locked = child > 0 && ::read(ready[0], &state, 1) == 1 && state == 'y';
        ::close(ready[0]);
    }
    // The pipe has to be closed before the wait: the child ends only when it sees that close, and
    // in the other order both would wait forever.
    ~LockHolder() {
        if (release >= 0) {
            ::close(release);
        }
        if (child > 0) {
            int status = 0;
            ::waitpid(child, &status, 0);
        }
    }
    // To be asserted before a test relies on the lock; false also covers a child that was never
    // started.
    bool locked = false;

private:
    pid_t child = -1;
    // The parent's writing end of the stop pipe; -1 means there is nothing to close, just as a
    // child of -1 means there is nobody to wait for.
    int release = -1;
};

// A pid no process has here, as one of another pid namespace looks: past
// every pid this system hands out.
constexpr pid_t kForeignPid = 2147480000;

}  // namespace

TEST_F(DeadSwapFolders, OnlyAFolderWhoseLockIsFreeIsRemoved) {
    // Signal 0 sends nothing and merely asks about the process. The call must fail here, otherwise
    // the pid would belong to somebody and the cases below would not show a foreign owner.
    ASSERT_NE(::kill(kForeignPid, 0), 0);
    const std::string base = tree.Path("shared") + "/";
    // A live owner in another namespace: its pid means nothing here.
    const std::string held = "shared/" + CacheName(kForeignPid);
    tree.WriteFile(held + "/0x1_0.pmp", "in use");
    // A crashed owner: its lock file is left, locked by nobody.
    const std::string crashed = "shared/" + CacheName(kForeignPid + 1);
    tree.WriteFile(crashed + "/0x1_0.pmp", "left");
    tree.WriteFile(crashed + "/" + palvex::detail::kSwapLockName, "");
    // No lock file: nothing proves the owner gone.
    const std::string unproven = "shared/" + CacheName(kForeignPid + 2);
    tree.WriteFile(unproven + "/0x1_0.pmp", "unknown");
    // A lock file that is a link is no lock.
    const std::string linked = "shared/" + CacheName(kForeignPid + 3);
    tree.WriteFile(linked + "/0x1_0.pmp", "linked");
    const std::string target = tree.WriteFile("elsewhere/lock", "");
    ASSERT_EQ(::symlink(target.c_str(), tree.Path(linked + "/" + palvex::detail::kSwapLockName).c_str()), 0);

    // Lives to the end of the test, so the lock is held during the sweep and the checks after it.
    const LockHolder owner(tree.Path(held));
    ASSERT_TRUE(owner.locked);
    // Four folders stand in the base and one is removed. All four pids look dead from here, so the
    // lock file decides: held, free, absent, and a link, of which just the free one allows
    // removal.
    EXPECT_EQ(palvex::detail::SweepDeadSwapFolders(base), 1u);
    EXPECT_EQ(ReadAll(tree.Path(held + "/0x1_0.pmp")), "in use");
    EXPECT_FALSE(Exists(tree.Path(crashed)));
    EXPECT_EQ(ReadAll(tree.Path(unproven + "/0x1_0.pmp")), "unknown");
    EXPECT_EQ(ReadAll(tree.Path(linked + "/0x1_0.pmp")), "linked");
    // The file behind the link is neither taken as a lock nor deleted.
    EXPECT_TRUE(Exists(target));
}

TEST_F(DeadSwapFolders, TheSessionHoldsItsFolderLockedAndFreesItAtItsEnd) {
    StartSessionIn("own");
    const std::string made = CacheFolder();
    ASSERT_FALSE(made.empty());
    // flock belongs to the open file description, so this second open conflicts with the session's
    // lock although both are in one process. O_NOFOLLOW also makes the open fail if the lock file
    // is a link.
    const int lock = ::open((made + "/" + palvex::detail::kSwapLockName).c_str(), O_RDONLY | O_NOFOLLOW);
    ASSERT_GE(lock, 0);
    EXPECT_NE(::flock(lock, LOCK_EX | LOCK_NB), 0) << "held while the session lives";
    ::close(lock);
    // Files left at the end keep the folder, with a lock file nobody holds.
    std::ofstream(made + "/left.pmp") << "x";
    EndSession();
    // Opened again because the first descriptor was closed. The lock can now be taken, which is
    // the state in which a later sweep may remove the folder once this process is gone.
    const int left = ::open((made + "/" + palvex::detail::kSwapLockName).c_str(), O_RDONLY | O_NOFOLLOW);
    ASSERT_GE(left, 0);
    EXPECT_EQ(::flock(left, LOCK_EX | LOCK_NB), 0);
    ::close(left);
    // The fixture gets a running session back, since the one under test was ended above.
    ASSERT_EQ(StartSession(0, nullptr), 0u);
}
