// Tessellation entries moved into one read-only mapped file, and the owner
// of the mapping.

#include <gtest/gtest.h>

#include <string>

#include "tessellation/RkProductTessellation.h"
#include "support/SwapFixtures.h"
#include "support/SwapSession.h"
#include "base/runtime/RkFileMapMgr.h"
#include "topology/swap/SwapOutEntity.h"

using namespace palvex::test;

namespace {

// Adds to the swap session a pair of entries with known sizes and fill bytes, so that offsets and
// file sizes can be worked out by hand: 100 bytes of 'a', then 200 of 'b'.
class SwapEntityListTest : public SwapSession {
protected:
    // Two entries of 100 and 200 bytes.
    static RkProductTessellation* TwoEntries(RkgCountedPtr<ByteEntry>& first, RkgCountedPtr<ByteEntry>& second) {
        // Comes back as a bare pointer, which the callers put into a counted pointer at once. The
        // entries are held twice, by the result list and by the two output pointers, so a test can
        // still look at them after the list is cleared.
        auto* const tessellation = new RkProductTessellation();
        first = new ByteEntry(100, 'a');
        second = new ByteEntry(200, 'b');
        tessellation->Results().Append(RkgCountedPtr<RkAnyTessData>(first.GetPointer()));
        tessellation->Results().Append(RkgCountedPtr<RkAnyTessData>(second.GetPointer()));
        return tessellation;
    }
    // Builds the name from the owner's address. Making a name creates no swap file, which is why
    // the tests can check afterwards that none exists at that path.
    RkString ListFile(const void* owner) {
        RkString name;
        EXPECT_EQ(MakeSwapFileName(owner, u"pmt", name), 0u);
        return name;
    }
};

}  // namespace

TEST_F(SwapEntityListTest, EntriesReadTheirBytesFromOneMappedFile) {
    RkgCountedPtr<ByteEntry> first, second;
    const RkgCountedPtr<RkProductTessellation> tessellation(TwoEntries(first, second));
    const RkString path = ListFile(tessellation.GetPointer());
    ASSERT_EQ(SwapOutEntityList(tessellation.GetPointer(), path), 0);
    // Bit 1 of the file flags marks an entry whose bytes are in the file; both entries then share
    // a single manager, which owns the mapping.
    EXPECT_EQ(first->GetFileFlags() & 1, 1);
    EXPECT_EQ(second->GetFileFlags() & 1, 1);
    EXPECT_EQ(first->manager.GetPointer(), second->manager.GetPointer());
    EXPECT_EQ(first->ReadBack(), std::string(100, 'a'));
    // The second entry starts where the first one ends, at 100, and 100 + 200 gives the file size
    // of 300 checked below.
    EXPECT_EQ(second->offset, 100u);
    EXPECT_EQ(second->ReadBack(), std::string(200, 'b'));
    EXPECT_EQ(GetSwapFileSize(path.GetText()), 300);
    EXPECT_EQ(Mode(Narrow(path)), 0600u);

    // Both entries already carry flag 1, so the second call finds no work and returns -1. It must
    // not touch the file either, because the entries still read their bytes from it.
    EXPECT_EQ(SwapOutEntityList(tessellation.GetPointer(), path), -1) << "nothing left to write";
    EXPECT_EQ(GetSwapFileSize(path.GetText()), 300) << "the first file is kept";
    EXPECT_EQ(first->ReadBack(), std::string(100, 'a'));

    // The file goes with the last entry that holds the manager.
    tessellation->Results().Clear();
    // After the list is cleared, these two local pointers are the last holders of the entries.
    // Releasing the first leaves the second one's hold on the manager, so the file stays until
    // that goes too.
    first.Release();
    EXPECT_TRUE(Exists(Narrow(path)));
    second.Release();
    EXPECT_FALSE(Exists(Narrow(path)));
}

TEST_F(SwapEntityListTest, NothingToWriteOrAFailingEntryLeavesNoFile) {
    struct Case {
        const char* name;
        std::uint8_t firstFlags, secondFlags;
        std::int32_t status;
        std::int32_t expected;
    };
    // In the first row each entry is passed over because of its flag, 1 or 4, so the answer is -1.
    // In the second row the first entry can be written but the second reports 7; that status is
    // handed back, the file is removed, and the first entry must not be left with a manager.
    const Case cases[] = {
        {"flags 1 and 4", 1, 4, 0, -1},
        {"an entry that fails", 0, 0, 7, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RkgCountedPtr<ByteEntry> first, second;
        const RkgCountedPtr<RkProductTessellation> tessellation(TwoEntries(first, second));
        first->SetFileFlags(c.firstFlags);
        second->SetFileFlags(c.secondFlags);
        second->writeStatus = c.status;
        const RkString path = ListFile(tessellation.GetPointer());
        EXPECT_EQ(SwapOutEntityList(tessellation.GetPointer(), path), c.expected);
        EXPECT_FALSE(Exists(Narrow(path)));
        EXPECT_TRUE(first->manager.IsNull());
    }
    const RkgCountedPtr<RkProductTessellation> empty(new RkProductTessellation());
    const RkString path = ListFile(empty.GetPointer());
    EXPECT_EQ(SwapOutEntityList(empty.GetPointer(), path), -1);
    EXPECT_FALSE(Exists(Narrow(path)));

    // The root of the entries records its place and writes no bytes: the
    // list has nothing to write, no file.
    const RkgCountedPtr<RkProductTessellation> plain(new RkProductTessellation());
    plain->Results().Append(RkgCountedPtr<RkAnyTessData>(new RkAnyTessData()));
    EXPECT_EQ(SwapOutEntityList(plain.GetPointer(), path), -1);
    EXPECT_FALSE(Exists(Narrow(path)));
    EXPECT_EQ(EntryCount(CacheFolder()), 0u);
}

TEST_F(SwapEntityListTest, ATotalPastThirtyTwoBitsIsRefused) {
    RkgCountedPtr<ByteEntry> first, second;
    const RkgCountedPtr<RkProductTessellation> tessellation(TwoEntries(first, second));
    // 0xFFFFFF00 is 4294967040; with the 300 bytes of the two entries the total is 4294967340,
    // past the 32-bit limit of 4294967295. A wrapped sum would be 44 and look harmless, so the
    // call has to refuse before any entry gets a manager.
    first->extraTotal = 0xFFFFFF00u;
    const RkString path = ListFile(tessellation.GetPointer());
    EXPECT_EQ(SwapOutEntityList(tessellation.GetPointer(), path), -1);
    EXPECT_FALSE(Exists(Narrow(path)));
    EXPECT_TRUE(second->manager.IsNull());
}

TEST_F(SwapEntityListTest, TheListFormPutsEveryTessellationInOneFileInOrder) {
    RkgCountedPtr<ByteEntry> a, b, c, d;
    const RkgCountedPtr<RkProductTessellation> one(TwoEntries(a, b));
    const RkgCountedPtr<RkProductTessellation> two(TwoEntries(c, d));
    RkgArray<RkProductTessellation*> list;
    list.Append(one.GetPointer());
    // A null in the list is passed over and takes no room in the file: the entries behind it go on
    // at 300.
    list.Append(nullptr);
    list.Append(two.GetPointer());
    const RkString path = ListFile(&list);
    ASSERT_EQ(SwapOutEntityList(path, list), 0);
    EXPECT_EQ(EntryCount(CacheFolder()), 1u);
    EXPECT_EQ(GetSwapFileSize(path.GetText()), 600);
    EXPECT_EQ(a->offset, 0u);
    EXPECT_EQ(b->offset, 100u);
    // Offsets run on across tessellations instead of starting again at 0: 100 + 200 gives 300 for
    // the third entry, and 300 + 100 gives 400 for the fourth.
    EXPECT_EQ(c->offset, 300u);
    EXPECT_EQ(d->offset, 400u);
    EXPECT_EQ(a->manager.GetPointer(), d->manager.GetPointer());
    EXPECT_EQ(d->ReadBack(), std::string(200, 'b'));
}

TEST_F(SwapEntityListTest, ManagerModes) {
    const RkgCountedPtr<RkFileMapMgr> plain(new RkFileMapMgr());
    EXPECT_TRUE(plain->GetFileName().IsEmpty());
    EXPECT_EQ(plain->GetMapping(), nullptr);
    EXPECT_EQ(plain->GetData(), nullptr);
    // The result is false even though the manager takes the block over, so it cannot be read as a
    // refusal here. The test does not delete either block, because each belongs to the manager
    // once passed.
    EXPECT_FALSE(plain->Map(new std::uint8_t[16]));
    EXPECT_NE(plain->GetData(), nullptr) << "the block is adopted";
    EXPECT_FALSE(plain->Map(new std::uint8_t[8])) << "the old block is freed";

    // A manager over a file that does not map leaves the file alone.
    const std::string file = tree.WriteFile("empty.pmt", "");
    RkString name;
    Utf8ToRkString(file.c_str(), name);
    {
        const RkgCountedPtr<RkFileMapMgr> unmapped(new RkFileMapMgr(name));
        HANDLE const handle =
            CreateFileW(name.GetText(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
        ASSERT_NE(handle, INVALID_HANDLE_VALUE);
        EXPECT_FALSE(unmapped->Map(handle)) << "an empty file has nothing to map";
        // The close succeeds, which shows that a failed Map leaves the handle open and in the
        // caller's hands.
        EXPECT_TRUE(CloseHandle(handle));
    }
    // The manager has ended by now. It removes its file only after a mapping succeeded, unlike the
    // managers of the swapped lists above.
    EXPECT_TRUE(Exists(file));
}
