// The font manager's lifetime, its kept names, what holds without a manager,
// and font files that do not register or go bad.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "PinnedFonts.h"
#include "fontmgr/RkFontMgr.h"

// The first delete runs with no manager expected, the last one right after another delete. In
// between, data with every field at its default is still enough to create a manager.
TEST(RkFontMgr, DeletingIsHarmlessWithoutAManagerAndTwice) {
    FontLibDeleteFontMgr();
    EXPECT_EQ(rkfontmgr::detail::CurrentFontMgrData(), nullptr);
    RkFontMgrInitializationData data;
    FontLibCreateFontMgr(data);
    ASSERT_NE(rkfontmgr::detail::CurrentFontMgrData(), nullptr);
    FontLibDeleteFontMgr();
    FontLibDeleteFontMgr();
    EXPECT_EQ(rkfontmgr::detail::CurrentFontMgrData(), nullptr);
}

// The caller's data is changed right after the create, so a manager that merely referred to it
// would show an empty list and "Mono" here.
TEST(RkFontMgr, KeepsItsOwnCopyOfTheInitializationData) {
    RkFontMgrInitializationData data;
    data.fontNames = {u"Sans", u"Serif"};
    data.defaultFontName = u"Sans";
    FontLibCreateFontMgr(data);
    data.fontNames.clear();
    data.defaultFontName = u"Mono";
    const RkFontMgrInitializationData* kept = rkfontmgr::detail::CurrentFontMgrData();
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(kept->fontNames, (std::vector<std::u16string>{u"Sans", u"Serif"}));
    EXPECT_EQ(kept->defaultFontName, u"Sans");
    EXPECT_TRUE(kept->fontFolder.empty());
    // A second manager replaces the first.
    FontLibCreateFontMgr(data);
    // Asked for afresh, because `kept` points at the data of the manager that was just replaced.
    EXPECT_EQ(rkfontmgr::detail::CurrentFontMgrData()->defaultFontName, u"Mono");
    FontLibDeleteFontMgr();
}

// No manager is created: the symbol font name is held independently of one. The test expects to
// start with no name set and restores that at the end. Had only the caller's pointer been kept,
// the changed buffer would read "XRV SYMBOLS".
TEST(RkFontMgr, KeepsACopyOfTheSymbolFontNameUntilNull) {
    EXPECT_EQ(FontLibGetSymbolFontName(), nullptr);
    char16_t name[] = u"QRV SYMBOLS";
    FontLibSetSymbolFontName(name);
    name[0] = u'X';
    ASSERT_NE(FontLibGetSymbolFontName(), nullptr);
    EXPECT_EQ(std::u16string(FontLibGetSymbolFontName()), u"QRV SYMBOLS");
    FontLibSetSymbolFontName(nullptr);
    EXPECT_EQ(FontLibGetSymbolFontName(), nullptr);
}

using palvex::test::kSansBoldFile;
using palvex::test::kSansFile;
using palvex::test::kSansMonoFile;
using palvex::test::U16;

using RkFontMgrLifetime = palvex::test::PinnedFontTest;

// Over a copy of the pinned file that a test then damages.
class RkFontMgrCopiedFont : public palvex::test::PinnedFontTest {
protected:
    // A manager over a copy of DejaVu Sans at `copy`, and its family's key.
    static RkFontKey KeyOverACopy(const std::filesystem::path& copy) {
        // Without an overwrite option copy_file fails on an existing target, so `copy` must be a
        // fresh path. The lookup's result is not checked here; callers test the returned key with
        // IsValid(). Nothing is measured either, which leaves the moment of the first measurement
        // to the test.
        std::filesystem::copy_file(kSansFile, copy);
        CreateManager({copy.string()});
        RkFontKey key;
        FontLibFindFontKey(u"DejaVu Sans", 12, 1, key, PRCCharSetDefault);
        return key;
    }
};

namespace {

// Every call, and every query of a key found earlier, answers harmlessly.
void ExpectHarmlessWithoutAManager(const RkFontKey& kept) {
    // The precondition for everything below. A failed ASSERT returns from this helper only, not
    // from the test that called it.
    ASSERT_EQ(rkfontmgr::detail::CurrentFontMgrData(), nullptr);
    RkFontKey key;
    EXPECT_FALSE(FontLibFindFontKey(u"DejaVu Sans", 12, 1, key, PRCCharSetDefault));
    EXPECT_FALSE(key.IsValid());
    EXPECT_EQ(key.GetFontSize(), 12) << "the size is kept for the caller";
    EXPECT_FALSE(FontLibFindFontKey(u"", 10, key, true, false, false, false));
    EXPECT_FALSE(FontLibFindFontKey(u"QRV SYMBOLS", 10, 1, key, PRCCharSetDefault));
    EXPECT_FALSE(key.IsValid());
    EXPECT_FALSE(FontLibGetSymbolFontKey().IsValid());
    // Covers two kinds of key: one whose lookup just failed, and the caller's, which may have been
    // valid under a manager since deleted. Neither may reach for a face that is gone; both answer
    // with the neutral values, zero for metrics and 1 for scales.
    for (const RkFontKey& k : {key, kept}) {
        bool missing = false;
        EXPECT_EQ(FontLibCreateTextByVector(k, u"Ax", &missing), 0.0f);
        EXPECT_TRUE(missing);
        EXPECT_FALSE(FontLibCreateTextByBmp(k, u"a"));
        EXPECT_EQ(k.GetFontAdvance(u"Ax", true), 0.0f);
        EXPECT_EQ(k.GetFontAscent(true), 0.0f);
        EXPECT_EQ(k.GetFontDescent(true), 0.0f);
        EXPECT_EQ(k.GetFontScale(), 1.0f);
        EXPECT_EQ(k.GetFontScalePixel(), 1.0f);
        EXPECT_EQ(k.GetType(), FontTypeNone);
        EXPECT_FALSE(k.LoadInternal());
    }
    // The stale text shows that an index without a font empties the output. The two calls after it
    // do the opposite and leave the name as given, though the prefix flag is still written false.
    std::u16string name = u"stale";
    FontLibGetFontName(0, name);
    EXPECT_EQ(name, u"");
    name = u"Sans";
    bool flag = true;
    FontLibGetFontNameForRTF(name);
    FontLibGetFontNameWithPrefix(name, &flag);
    EXPECT_EQ(name, u"Sans");
    EXPECT_FALSE(flag);
    EXPECT_EQ(FontLibGetTypeFontFromName(u"DejaVu Sans"), FontTypeNone);
    EXPECT_EQ(FontLibGetResolution(), 96);
    EXPECT_TRUE(rkfontmgr::detail::RejectedFontFiles().empty());
    // Setting the default name must work with no manager, and it is cleared at once because it
    // would otherwise carry over to managers created later.
    FontLibSetDefaultFontName(u"DejaVu Sans");
    FontLibSetDefaultFontName(nullptr);
}

}  // namespace

// Runs the same checks from both sides of a manager's life: first with a default key before any
// create, then with a key that was valid until the delete.
TEST_F(RkFontMgrLifetime, EveryCallIsHarmlessBeforeACreateAndAfterADelete) {
    ExpectHarmlessWithoutAManager(RkFontKey());
    CreateManager({kSansFile});
    RkFontKey kept;
    ASSERT_TRUE(FontLibFindFontKey(u"DejaVu Sans", 12, 1, kept, PRCCharSetDefault));
    FontLibDeleteFontMgr();
    ExpectHarmlessWithoutAManager(kept);
}

// A key has to stay usable across managers, so the same family must get the same indices again;
// that is what makes `first == second` hold. Under a manager that has only the Mono file, the old
// key is not refused but measured with that face: "A" gives 1233 / 2048 instead of 1401 / 2048.
TEST_F(RkFontMgrLifetime, AKeyFromAnEarlierManagerMeasuresWithTheNextOne) {
    CreateManager({kSansFile});
    RkFontKey first;
    ASSERT_TRUE(FontLibFindFontKey(u"DejaVu Sans", 12, 1, first, PRCCharSetDefault));
    FontLibDeleteFontMgr();
    CreateManager({kSansFile});
    RkFontKey second;
    ASSERT_TRUE(FontLibFindFontKey(u"DejaVu Sans", 12, 1, second, PRCCharSetDefault));
    EXPECT_TRUE(first == second);
    EXPECT_EQ(FontLibCreateTextByVector(first, u"Ax", nullptr), 1.27587890625f);
    // A second create replaces the manager, and the key measures there too.
    CreateManager({kSansMonoFile});
    EXPECT_EQ(FontLibCreateTextByVector(first, u"A", nullptr), 1233.0f / 2048);
}

// Three ways to fail: no file, a file that is no font, and a real font cut after 4096 bytes. Each
// is listed as rejected in the order given, and none stops the good file after them from
// registering.
TEST_F(RkFontMgrLifetime, FilesThatDoNotRegisterAreSkippedAndListed) {
    const std::filesystem::path folder = TempFolder();
    const std::string missing = (folder / "missing.ttf").string();
    const std::string text = (folder / "x.ttf").string();
    const std::string cut = (folder / "cut.ttf").string();
    // Both streams are temporaries that close at the end of their statement, so the contents are
    // on disk before the manager reads them.
    std::ofstream(text) << "not a font\n";
    const std::vector<char> sans = palvex::test::FileBytes(kSansFile);
    std::ofstream(cut, std::ios::binary).write(sans.data(), 4096);
    CreateManager({missing, text, cut, kSansFile});
    EXPECT_EQ(rkfontmgr::detail::RejectedFontFiles(), (std::vector<std::u16string>{U16(missing), U16(text), U16(cut)}));
    EXPECT_EQ(ListedFamilies(), std::vector<std::u16string>{u"DejaVu Sans"});
    EXPECT_EQ(Advance(u"DejaVu Sans", u"Ax"), 1.27587890625f);
}

// The key is found but not measured before the damage, so the face is first needed when the file
// is already junk. Registration alone does not guarantee a usable face, and the key must then
// measure like an invalid one: zero widths and text reported missing.
TEST_F(RkFontMgrCopiedFont, AFaceDamagedAfterRegistrationAnswersAsAnInvalidKey) {
    const std::filesystem::path copy = TempFolder() / "DejaVuSans.ttf";
    const RkFontKey key = KeyOverACopy(copy);
    ASSERT_TRUE(key.IsValid());
    {
        // The inner block closes the stream, so all the junk is written out before the first
        // measurement.
        std::ofstream junk(copy, std::ios::binary | std::ios::trunc);
        junk << std::string(8192, '\x5A');
    }
    bool missing = false;
    EXPECT_EQ(FontLibCreateTextByVector(key, u"Ax", &missing), 0.0f);
    EXPECT_TRUE(missing);
    EXPECT_FALSE(FontLibCreateTextByBmp(key, u"a"));
    EXPECT_EQ(key.GetFontAscent(true), 0.0f);
    // The failure is kept: restoring the file does not bring the face back.
    std::filesystem::copy_file(kSansFile, copy, std::filesystem::copy_options::overwrite_existing);
    EXPECT_FALSE(FontLibCreateTextByBmp(key, u"a"));
}

TEST_F(RkFontMgrCopiedFont, AnOpenFaceOutlivesItsFileBeingCut) {
    const std::filesystem::path copy = TempFolder() / "DejaVuSans.ttf";
    const RkFontKey key = KeyOverACopy(copy);
    ASSERT_TRUE(key.IsValid());
    // This measurement must come before the cut: it is what opens the face. The test above shows
    // the other order, where the file changes first and the face is lost.
    ASSERT_EQ(FontLibCreateTextByVector(key, u"A", nullptr), 0.68408203125f);
    // Glyphs not loaded yet come from the bytes read at open, not the file.
    std::filesystem::resize_file(copy, 0);
    bool missing = true;
    // Neither character was measured before the cut. Their widths are 2025 and 1836 units,
    // together 3861 / 2048, so the sum is exact.
    EXPECT_EQ(FontLibCreateTextByVector(key, u"W\u2220", &missing), 0.98876953125f + 0.896484375f);
    EXPECT_FALSE(missing);
}

// The file list is empty in both halves, so whatever is found comes from the folder. With a
// missing folder no family exists at all, and then even the empty name fails, since there is
// nothing to substitute.
TEST_F(RkFontMgrLifetime, AFolderAddsItsFontsAndAMissingOneNothing) {
    const std::filesystem::path folder = TempFolder();
    std::filesystem::copy_file(kSansMonoFile, folder / "DejaVuSansMono.ttf");
    CreateManager({}, U16(folder.string()));
    RkFontKey key;
    ASSERT_TRUE(FontLibFindFontKey(u"DejaVu Sans Mono", 12, 1, key, PRCCharSetDefault));
    EXPECT_EQ(std::u16string(key.GetFontFamilyName()), u"DejaVu Sans Mono");
    EXPECT_EQ(FontLibCreateTextByVector(key, u"A", nullptr), 1233.0f / 2048);
    EXPECT_EQ(ListedFamilies(), std::vector<std::u16string>{u"DejaVu Sans Mono"});

    // Nothing of the system's is read either.
    CreateManager({}, U16((folder / "missing").string()));
    EXPECT_FALSE(FontLibFindFontKey(u"DejaVu Sans", 12, 1, key, PRCCharSetDefault));
    EXPECT_FALSE(FontLibFindFontKey(u"", 12, 1, key, PRCCharSetDefault));
    EXPECT_TRUE(ListedFamilies().empty());
}

// The folder's families come out by family name, not by file name: a.ttf holds the Mono face, yet
// DejaVu Sans is listed first. The bold file adds a face to DejaVu Sans and no entry of its own.
// Naming the Mono file explicitly moves its family to the front, and the copy in the folder does
// not list it twice.
TEST_F(RkFontMgrLifetime, FilesBeforeTheFolderThenTheFoldersOthersSorted) {
    const std::filesystem::path folder = TempFolder();
    std::filesystem::copy_file(kSansMonoFile, folder / "a.ttf");
    std::filesystem::copy_file(kSansFile, folder / "b.ttf");
    std::filesystem::copy_file(kSansBoldFile, folder / "c.ttf");
    CreateManager({}, U16(folder.string()));
    EXPECT_EQ(ListedFamilies(), (std::vector<std::u16string>{u"DejaVu Sans", u"DejaVu Sans Mono"}));
    CreateManager({kSansMonoFile}, U16(folder.string()));
    EXPECT_EQ(ListedFamilies(), (std::vector<std::u16string>{u"DejaVu Sans Mono", u"DejaVu Sans"}));
}

// A low surrogate with no high one before it is not valid UTF-16, so the path cannot be converted
// faithfully. It is reported back unit for unit, stray surrogate included, so the caller can match
// it against what it passed in; the sound path after it still registers.
TEST_F(RkFontMgrLifetime, APathWithAnUnpairedSurrogateIsRejected) {
    RkFontMgrInitializationData data;
    std::u16string broken = U16(kSansFile);
    broken.insert(broken.begin() + 1, char16_t(0xDC00));
    data.fontNames = {broken, U16(kSansFile)};
    FontLibCreateFontMgr(data);
    EXPECT_EQ(rkfontmgr::detail::RejectedFontFiles(), std::vector<std::u16string>{broken});
    EXPECT_EQ(ListedFamilies(), std::vector<std::u16string>{u"DejaVu Sans"});
}

// The system's fonts are used only when neither files nor a folder are given. A folder that is
// named but missing yields no fonts instead, as AFolderAddsItsFontsAndAMissingOneNothing checks.
TEST_F(RkFontMgrLifetime, NoDataMeansTheSystemsFonts) {
    FontLibCreateFontMgr(RkFontMgrInitializationData());
    // install-deps puts DejaVu Sans among the system's fonts.
    RkFontKey key;
    ASSERT_TRUE(FontLibFindFontKey(u"DejaVu Sans", 12, 1, key, PRCCharSetDefault));
    EXPECT_EQ(std::u16string(key.GetFontFamilyName()), u"DejaVu Sans");
    EXPECT_TRUE(FontLibFindFontKey(u"", 12, 1, key, PRCCharSetDefault));
    EXPECT_FALSE(ListedFamilies().empty());
}

// The assertions only show that each cycle finds and measures the same as the first. Memory that a
// cycle failed to release would not fail them; it takes a leak checker around the run to see it.
TEST_F(RkFontMgrLifetime, RepeatedCyclesLeaveNothingBehind) {
    for (int cycle = 0; cycle < 100; ++cycle) {
        CreateManager({kSansFile});
        RkFontKey key;
        ASSERT_TRUE(FontLibFindFontKey(u"DejaVu Sans", 12, 1, key, PRCCharSetDefault));
        ASSERT_EQ(FontLibCreateTextByVector(key, u"Ax", nullptr), 1.27587890625f);
        FontLibDeleteFontMgr();
    }
}

// The manager is created inside the child process and deliberately not deleted there. std::exit
// runs the registered exit handlers and static destructors, which an abrupt exit would skip. Code
// 3 keeps a failed lookup or measurement apart from success, so that 0 also means the manager
// really had been used.
TEST_F(RkFontMgrLifetime, UnloadDeletesAManagerTheHostNeverDeleted) {
    // The child exits through the normal exit path, where LeakSanitizer checks
    // after the library's exit handlers ran.
    EXPECT_EXIT(
        {
            CreateManager({kSansFile});
            RkFontKey key;
            const bool found = FontLibFindFontKey(u"DejaVu Sans", 12, 1, key, PRCCharSetDefault);
            const bool measured = FontLibCreateTextByVector(key, u"Ax", nullptr) == 1.27587890625f;
            std::exit(found && measured ? 0 : 3);
        },
        ::testing::ExitedWithCode(0), "");
}
