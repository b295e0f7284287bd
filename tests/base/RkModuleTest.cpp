/*
 * Checks how a path is split into folder, name and extension, and how LoadModule finds a library
 * from such a path. The splitting tests pass raw buffers to SplitFilePath through one helper and
 * compare the results as strings. The loading tests use two probe libraries with the same base
 * name in two folders, told apart by the number they export: 1 in folder A, 2 in folder B. A
 * loaded module is visible to the whole process and is found again by base name, so a test that
 * needs a particular copy must first have the other one unloaded.
 */
#include <gtest/gtest.h>

#include <string>

#include "base/runtime/RkModule.h"
#include "win/LibraryLoader.h"

namespace {

using Text = std::u16string;

// Narrow for failure messages (the tables hold ASCII only).
std::string Narrow(const Text& text) { return std::string(text.begin(), text.end()); }

struct SplitParts {
    Text folder;
    Text name;
    Text extension;
};

// The buffers are filled with '#', so an output the function never wrote shows up as text instead
// of passing for empty. Reading through c_str() cuts each part at the terminator that was written.
bool Split(const Text& path, SplitParts& parts) {
    Text folder(RkMaxPath, u'#');
    Text name(RkMaxPath, u'#');
    Text extension(RkMaxPath, u'#');
    const bool fits = SplitFilePath(path.c_str(), folder.data(), name.data(), extension.data());
    parts = {folder.c_str(), name.c_str(), extension.c_str()};
    return fits;
}

// A module without the export gives -1, which matches neither probe, so the caller's comparison
// fails without a call through a null pointer.
int ProbeId(HMODULE module) {
    using IdFn = int (*)();
    const auto id = reinterpret_cast<IdFn>(GetProcAddress(module, "PvxProbeId"));
    return id == nullptr ? -1 : id();
}

// The empty u"" literal in front turns the narrow literal from the macro into UTF-16 when the
// compiler joins the two.
const Text kProbeDirA = u"" PALVEX_TEST_PROBE_DIR_A;
const Text kProbeDirB = u"" PALVEX_TEST_PROBE_DIR_B;

}  // namespace

TEST(SplitFilePath, SplitsFolderNameAndExtension) {
    // The last slash, backslash or drive colon ends the folder, and the last dot after it starts
    // the extension. In "a/b.c/d" the dot belongs to the folder, so the name is "d" with no
    // extension. A separating slash is dropped, but the colon stays: "C:name.txt" gives "C:". A
    // trailing dot yields an empty extension.
    const struct {
        Text path;
        Text folder;
        Text name;
        Text extension;
    } cases[] = {
        {u"D:\\dir\\sub\\file.name.ext", u"D:\\dir\\sub", u"file.name", u"ext"},
        {u"/m/u/a.prc", u"/m/u", u"a", u"prc"},
        {u"file", u"", u"file", u""},
        {u"a/b.c/d", u"a/b.c", u"d", u""},
        {u"C:name.txt", u"C:", u"name", u"txt"},
        {u"dir/mixed\\file.", u"dir/mixed", u"file", u""},
        {u"", u"", u"", u""},
    };
    for (const auto& c : cases) {
        SplitParts parts;
        EXPECT_TRUE(Split(c.path, parts)) << Narrow(c.path);
        EXPECT_EQ(parts.folder, c.folder) << Narrow(c.path);
        EXPECT_EQ(parts.name, c.name) << Narrow(c.path);
        EXPECT_EQ(parts.extension, c.extension) << Narrow(c.path);
    }
}

// One part that does not fit empties all three outputs, even those that would fit: with "dir/",
// the long name and ".ext", the folder and extension come back empty too. Callers therefore never
// see a partial result.
TEST(SplitFilePath, PartTooLongGivesFalseAndThreeEmptyOutputs) {
    const Text longName(5000, u'n');
    const Text cases[] = {
        longName,
        u"dir/" + longName + u".ext",
        Text(RkMaxPath, u'd') + u"/a.b",   // the folder alone overflows
        u"d/a." + Text(RkMaxPath, u'e'),  // the extension alone overflows
    };
    for (const Text& path : cases) {
        SplitParts parts;
        EXPECT_FALSE(Split(path, parts)) << path.size();
        EXPECT_EQ(parts.folder, u"") << path.size();
        EXPECT_EQ(parts.name, u"") << path.size();
        EXPECT_EQ(parts.extension, u"") << path.size();
    }
}

TEST(SplitFilePath, LongestFittingPartsAreKept) {
    // The folder's final separator and the extension's dot do not count.
    const Text folder(RkMaxPath - 1, u'd');
    // The limit of RkMaxPath - 1 units leaves room for the terminator and applies to each part
    // separately. The whole path here is 2 * RkMaxPath + 1 units long, counting "/n.", and is
    // still accepted.
    const Text extension(RkMaxPath - 1, u'e');
    SplitParts parts;
    ASSERT_TRUE(Split(folder + u"/n." + extension, parts));
    EXPECT_EQ(parts.folder, folder);
    EXPECT_EQ(parts.name, u"n");
    EXPECT_EQ(parts.extension, extension);
}

TEST(GetFileBaseName, AnswersTheNamePartUnderTheSameRule) {
    Text name(RkMaxPath, u'#');
    EXPECT_TRUE(GetFileBaseName(u"D:\\dir\\sub\\file.name.ext", name.data()));
    EXPECT_EQ(Text(name.c_str()), u"file.name");
    // The buffer still holds "file.name" from the call before, so the empty result proves that a
    // failure clears it.
    EXPECT_FALSE(GetFileBaseName(Text(5000, u'n').c_str(), name.data()));
    EXPECT_EQ(Text(name.c_str()), u"");
}

TEST(LoadModule, ModuleOfTheSameBaseNameIsReusedFromAnotherFolder) {
    const HMODULE fromA = LoadModule((kProbeDirA + u"/pvxprobe.dll").c_str());
    ASSERT_NE(fromA, nullptr);
    EXPECT_EQ(ProbeId(fromA), 1);
    // This path names the other folder and leaves out the extension, yet the module already loaded
    // is returned. The probe therefore still answers 1, where a fresh load from folder B would
    // answer 2.
    const HMODULE fromB = LoadModule((kProbeDirB + u"/pvxprobe").c_str());
    EXPECT_EQ(fromB, fromA);
    EXPECT_EQ(ProbeId(fromB), 1);
    FreeLibrary(fromA);
}

TEST(LoadModule, LoadsEveryFormOfTheModulePath) {
    const Text paths[] = {
        kProbeDirB + u"/pvxprobe",
        kProbeDirB + u"/pvxprobe.DLL",
        kProbeDirB + u"/libpvxprobe.so",  // a Linux file name, taken as given
    };
    for (const Text& path : paths) {
        const HMODULE module = LoadModule(path.c_str());
        EXPECT_EQ(ProbeId(module), 2) << Narrow(path);
        // Unload, so the next form cannot be answered by the loaded module.
        ASSERT_TRUE(FreeLibrary(module)) << Narrow(path);
        // Asserted so that the loop stops if the probe stays loaded: the remaining paths would
        // then be answered by reuse, without being tried at all.
        ASSERT_EQ(GetModuleHandleW(u"pvxprobe"), nullptr) << Narrow(path);
    }
}

TEST(LoadModule, MissingModuleAnswersNullAndPrintsNothing) {
    const Text paths[] = {
        kProbeDirA + u"/nosuchmodule.dll",
        u"nosuchmodule",
        kProbeDirA + u"/pvx\xD800probe.dll",  // an unpaired surrogate names no file
        u"",
    };
    for (const Text& path : paths) {
        // The capture surrounds LoadModule alone. Both streams are collected before the checks
        // run, so that a failing check can still print its own message.
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        const HMODULE module = LoadModule(path.c_str());
        const std::string out = testing::internal::GetCapturedStdout();
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(module, nullptr) << Narrow(path);
        EXPECT_EQ(out, "") << Narrow(path);
        EXPECT_EQ(err, "") << Narrow(path);
    }
}
