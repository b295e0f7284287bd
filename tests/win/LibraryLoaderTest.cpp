/*
 * Exercises the Windows module calls against Linux shared libraries, using two probe libraries
 * that share a file name but sit in different folders and answer 1 and 2. The number tells which
 * file was really loaded. Tests must free what they load, because one of them expects the probe to
 * be absent from the process when it starts.
 */
#include <gtest/gtest.h>

#include <string>

#include "win/LibraryLoader.h"

namespace {

using Text = std::u16string;

// The empty u"" literal joins with the narrow literal from the build and makes the whole text
// UTF-16.
const Text kProbeDirA = u"" PALVEX_TEST_PROBE_DIR_A;
const Text kProbeDirB = u"" PALVEX_TEST_PROBE_DIR_B;

// Answers -1 when the symbol is missing. A null module ends there too, so a failed load shows up
// as a wrong number and not as a crash.
int ProbeId(HMODULE module) {
    using IdFn = int (*)();
    const auto id = reinterpret_cast<IdFn>(GetProcAddress(module, "PvxProbeId"));
    return id == nullptr ? -1 : id();
}

}  // namespace

TEST(LoadLibraryExW, MapsWindowsModuleNamesToTheLinuxFile) {
    const Text paths[] = {u"/pvxprobe.dll", u"/pvxprobe.Dll", u"/pvxprobe", u"/pvxprobe.", u"/libpvxprobe.so"};
    for (const Text& suffix : paths) {
        const HMODULE module = LoadLibraryExW((kProbeDirA + suffix).c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
        EXPECT_EQ(ProbeId(module), 1) << std::string(suffix.begin(), suffix.end());
        EXPECT_TRUE(FreeLibrary(module));
    }
}

TEST(LoadLibraryW, TakesThePathAsGiven) {
    const HMODULE module = LoadLibraryW((kProbeDirB + u"/libpvxprobe.so").c_str());
    EXPECT_EQ(ProbeId(module), 2);
    EXPECT_TRUE(FreeLibrary(module));
    // Unlike LoadLibraryExW, this call does not turn a .dll name into the Linux file name.
    EXPECT_EQ(LoadLibraryW((kProbeDirB + u"/pvxprobe.dll").c_str()), nullptr);
}

TEST(GetModuleHandleW, FindsLoadedModulesBySonameWithoutAddingAReference) {
    EXPECT_EQ(GetModuleHandleW(u"pvxprobe"), nullptr);
    const HMODULE loaded = LoadLibraryExW((kProbeDirB + u"/pvxprobe.dll").c_str(), nullptr, 0);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(GetModuleHandleW(u"pvxprobe"), loaded);
    EXPECT_EQ(GetModuleHandleW(u"PVXPROBE.dll"), nullptr);  // file names keep their case
    EXPECT_EQ(GetModuleHandleW(u"pvxprobe.dll"), loaded);
    // One FreeLibrary matches the one load: the probes took nothing.
    EXPECT_TRUE(FreeLibrary(loaded));
    EXPECT_EQ(GetModuleHandleW(u"pvxprobe"), nullptr);
}

TEST(GetModuleHandleW, NullNamesTheMainProgram) {
    EXPECT_NE(GetModuleHandleW(nullptr), nullptr);
}

TEST(LoadLibraryExW, FailsForMissingOrUnconvertiblePaths) {
    // The second path holds a lone low surrogate, which has no UTF-8 form. The third names a
    // folder and no file.
    const Text paths[] = {kProbeDirA + u"/missing.dll", kProbeDirA + u"/pvx\xDC00probe", kProbeDirA + u"/", u""};
    for (const Text& path : paths) {
        EXPECT_EQ(LoadLibraryExW(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH), nullptr);
        EXPECT_EQ(LoadLibraryW(path.c_str()), nullptr);
    }
    EXPECT_EQ(LoadLibraryExW(nullptr, nullptr, 0), nullptr);
    EXPECT_EQ(LoadLibraryW(nullptr), nullptr);
}

TEST(GetProcAddress, AnswersNullForMissingSymbolsAndModules) {
    const HMODULE module = LoadLibraryW((kProbeDirA + u"/libpvxprobe.so").c_str());
    ASSERT_NE(module, nullptr);
    EXPECT_EQ(GetProcAddress(module, "NoSuchSymbol"), nullptr);
    EXPECT_EQ(GetProcAddress(module, nullptr), nullptr);
    EXPECT_EQ(GetProcAddress(nullptr, "PvxProbeId"), nullptr);
    EXPECT_TRUE(FreeLibrary(module));
    EXPECT_FALSE(FreeLibrary(nullptr));
}
