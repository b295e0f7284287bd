// Message texts from scrambled message files: lookup rules, escapes, limits,
// the section table, the result buffers and the checks on outside names.

#include <gtest/gtest.h>

#include "support/MessageFiles.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "base/output/MessageFileScrambler.h"
#include "base/output/RkMessageText.h"
#include "base/RkString.h"

namespace {

// A fresh folder, removed with everything in it.
class Folder {
public:
    Folder() {
        // mkdtemp writes the unique name over the trailing X characters, so the pattern must be a
        // writable array and not a literal.
        char pattern[] = "/tmp/palvex-messages-XXXXXX";
        path = mkdtemp(pattern);
    }
    ~Folder() {
        // The registered sections are dropped before their files disappear, so nothing registered
        // from this folder reaches the next test.
        FreeMessageFiles();
        const std::string command = "rm -rf '" + path + "'";
        [[maybe_unused]] const int status = std::system(command.c_str());
    }
    std::string path;
};

using palvex::test::WriteMessageFile;

// The lines each test a rule: 250 stands before 25 to catch prefix matches, 25 comes twice, 27
// ends in a lone backslash, 28 exceeds the length limit, 29 ends in a carriage return and 7 has no
// line end.
std::u16string Body() {
    return u"# c\n250:x\n25:y\n26:a\\tb\\\\c\\q\n27:end\\\n25:z\n28:" + std::u16string(600, u'm') +
           u"\n29:w\r\n2750:Attribut n\x00B0 %d\n2751:Attribute %s\n7:last";
}

// KOPAMSGS and KOPALNG name a folder holding STEP.en.
class MessageFiles : public testing::Test {
protected:
    void SetUp() override {
        WriteMessageFile(folder.path + "/STEP.en", "FICHIER de MESSAGES:STEP:en\n", Body());
        setenv("KOPAMSGS", folder.path.c_str(), 1);
        setenv("KOPALNG", "en", 1);
    }
    // Made first, ended last: the folder goes before the catalogue is restored.
    palvex::test::MessageCatalogueScope catalogue;
    Folder folder;
};

// Null gets a text of its own, so a failed comparison shows it apart from an empty string.
std::u16string Text(const RkWChar* text) { return text == nullptr ? u"<null>" : text; }

// A printable form for failure messages (units beyond ASCII as '?').
std::string Show(const RkWChar* text) {
    std::string out;
    for (const char16_t unit : Text(text)) {
        out.push_back(unit < 0x80 ? static_cast<char>(unit) : '?');
    }
    return out;
}

// Many tests compare this pointer itself: a failed lookup hands back the caller's default, not a
// copy of its text.
const RkWChar* const kDefault = u"default";

}  // namespace

TEST_F(MessageFiles, FindsTheFirstLineOfTheNumberAndDecodesItsEscapes) {
    struct Case {
        const RkWChar* key;
        std::u16string expected;
    };
    const Case cases[] = {
        {u"STEP:25", u"y"},
        {u"STEP:26", u"a\tb\\cq"},
        {u"STEP:27", u"end"},
        {u"STEP:28", std::u16string(511, u'm')},
        {u"STEP:29", u"w"},
        {u"STEP:7", u"last"},
        {u":STEP:25", u"y"},
        {u"STEP:99", kDefault},
        {u"STEP:2", kDefault},
        {u"STEP:c", kDefault},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Text(GetMsgText(c.key, kDefault)), c.expected) << Show(c.key);
    }
    // Pointers are compared here, so a null default must also come back as null.
    EXPECT_EQ(GetMsgText(u"STEP:99", kDefault), kDefault);
    EXPECT_EQ(GetMsgText(u"STEP:99", nullptr), nullptr);
}

TEST_F(MessageFiles, KeysWithoutANumberRegisterNothing) {
    // Without a folder, a key that did register STEP would leave that section without a file. The
    // successful lookup at the end therefore proves that none of these keys did.
    unsetenv("KOPAMSGS");
    EXPECT_EQ(GetMsgText(u"STEP", kDefault), kDefault);
    EXPECT_EQ(GetMsgText(u"STEP:", kDefault), kDefault);
    EXPECT_EQ(GetMsgText(nullptr, kDefault), kDefault);
    // The key is 257 units long, 7 plus 250 zeros, and is refused before its section is
    // registered.
    EXPECT_EQ(GetMsgText((u"STEP:25" + std::u16string(250, u'0')).c_str(), kDefault), kDefault);
    setenv("KOPAMSGS", folder.path.c_str(), 1);
    EXPECT_EQ(Text(GetMsgText(u"STEP:25", kDefault)), u"y");
}

TEST_F(MessageFiles, ASectionSeenWithoutFolderStaysWithoutFileUntilFreed) {
    unsetenv("KOPAMSGS");
    EXPECT_EQ(GetMsgText(u"STEP:25", kDefault), kDefault);
    setenv("KOPAMSGS", folder.path.c_str(), 1);
    // The section was registered without a file at the first lookup, and setting the folder later
    // does not change that. Only freeing the catalogue makes the next lookup try again.
    EXPECT_EQ(GetMsgText(u"STEP:25", kDefault), kDefault);
    FreeMessageFiles();
    EXPECT_EQ(Text(GetMsgText(u"STEP:25", kDefault)), u"y");
}

TEST_F(MessageFiles, RefusesAnotherLanguageAndReportsAnUnreadableFile) {
    const std::u16string path(folder.path.begin(), folder.path.end());
    // The header of the file names the language en, so asking for fr fails with -1. The matching
    // call returns the section's index, 0 for the first.
    EXPECT_EQ(OpenMessageFile(u"STEP", (path + u"/STEP.en").c_str(), u"fr"), -1);
    EXPECT_EQ(OpenMessageFile(u"STEP", (path + u"/STEP.en").c_str(), u"en"), 0);
    FreeMessageFiles();

    // The folder holds only the en file, so the path built for de cannot be read.
    setenv("KOPALNG", "de", 1);
    testing::internal::CaptureStderr();
    EXPECT_EQ(GetMsgText(u"STEP:25", kDefault), kDefault);
    EXPECT_EQ(GetMsgText(u"STEP:25", kDefault), kDefault);
    const std::string err = testing::internal::GetCapturedStderr();
    const std::string once = "Unable to read message file " + folder.path + "/STEP.de.\n\n";
    EXPECT_EQ(err, once + once);  // not registered: every lookup retries
}

TEST_F(MessageFiles, RejectsDamagedFiles) {
    const std::string header = "FICHIER de MESSAGES:BAD:en\n";
    // An intact file is read first, to show that section BAD can be found at all and that the
    // defaults below come from the damage.
    WriteMessageFile(folder.path + "/BAD.en", header, u"1:ok\n");
    EXPECT_EQ(Text(GetMsgText(u"BAD:1", kDefault)), u"ok");
    FreeMessageFiles();
    struct Case {
        const char* what;
        std::string bytes;
    };
    const Case cases[] = {
        {"short header", std::string(100, 'a')},
        {"no zero in the header block", std::string(300, 'a')},
        {"empty", std::string()},
    };
    for (const Case& c : cases) {
        std::FILE* out = std::fopen((folder.path + "/BAD.en").c_str(), "wb");
        ASSERT_NE(out, nullptr);
        std::fwrite(c.bytes.data(), 1, c.bytes.size(), out);
        std::fclose(out);
        EXPECT_EQ(GetMsgText(u"BAD:1", kDefault), kDefault) << c.what;
    }
    // An odd byte count and a body of any bytes decode without harm.
    WriteMessageFile(folder.path + "/BAD.en", header, u"1:\xFFFF\xD800\n\\");
    FreeMessageFiles();
    // The unit 0xFFFF and a lone surrogate pass through unchanged: the texts are not checked for
    // valid UTF-16.
    EXPECT_EQ(Text(GetMsgText(u"BAD:1", kDefault)), u"\xFFFF\xD800");
}

TEST(MessageSections, HoldAtMost256) {
    const palvex::test::MessageCatalogueScope catalogue;
    for (int i = 0; i < 256; ++i) {
        // Gives 256 different names, from SAa for 0 to SJv for 255 (255 = 9 * 26 + 21).
        const std::u16string name{u'S', static_cast<char16_t>(u'A' + i / 26), static_cast<char16_t>(u'a' + i % 26)};
        // A section without a path still takes a slot, and the result is the index of that slot.
        ASSERT_EQ(OpenMessageFile(name.c_str(), nullptr, u"en"), i);
    }
    EXPECT_EQ(OpenMessageFile(u"ONEMORE", nullptr, u"en"), -1);
    unsetenv("KOPAMSGS");
    // With the table full, the lookup cannot register the section and falls back to the default.
    EXPECT_EQ(GetMsgText(u"ONEMORE:1", kDefault), kDefault);
    FreeMessageFiles();
    // Freeing empties the whole table, so numbering starts at 0 again.
    EXPECT_EQ(OpenMessageFile(u"ONEMORE", nullptr, u"en"), 0);
    FreeMessageFiles();
}

TEST_F(MessageFiles, RotatesTwentyBuffersOnlyForFoundTexts) {
    const RkWChar* firstBuffer = GetMsgText(u"STEP:25", kDefault);
    // Nineteen more found texts use up the other buffers of the twenty. The failed lookups between
    // them must not take one, or the first text would be overwritten too early.
    for (int i = 0; i < 19; ++i) {
        const RkWChar* found = GetMsgText(u"STEP:29", kDefault);
        EXPECT_NE(found, firstBuffer);
        EXPECT_EQ(GetMsgText(u"STEP:99", kDefault), kDefault);
    }
    EXPECT_EQ(Text(firstBuffer), u"y");
    // The twenty-first found text lands in the first buffer again. A caller that needs a text for
    // longer than the next nineteen found ones has to copy it.
    EXPECT_EQ(GetMsgText(u"STEP:7", kDefault), firstBuffer);
    EXPECT_EQ(Text(firstBuffer), u"last");
}

TEST_F(MessageFiles, OpensNothingForNamesThatAreNoPlainFileNames) {
    // Files that a path built from these names would reach.
    mkdir((folder.path + "/a").c_str(), 0700);
    WriteMessageFile(folder.path + "/a/b.en", "FICHIER de MESSAGES:a/b:en\n", u"1:reached\n");
    mkdir((folder.path + "/STEP..").c_str(), 0700);
    WriteMessageFile(folder.path + "/STEP../x", "FICHIER de MESSAGES:STEP:../x\n", u"25:reached\n");
    // Both kinds of slash are refused, and so are the names made of dots alone.
    const RkWChar* keys[] = {u"a/b:1", u"a\\b:1", u"..:1", u".:1"};
    for (const RkWChar* key : keys) {
        EXPECT_EQ(GetMsgText(key, kDefault), kDefault) << Show(key);
    }
    setenv("KOPALNG", "../x", 1);
    EXPECT_EQ(GetMsgText(u"STEP:25", kDefault), kDefault);
    // The language is read at each lookup here, and the refused one left no section behind, so the
    // same key now finds its file.
    setenv("KOPALNG", "en", 1);
    EXPECT_EQ(Text(GetMsgText(u"STEP:25", kDefault)), u"y");
}

TEST_F(MessageFiles, UsesACatalogueFormatOnlyWithTheDefaultsArguments) {
    const RkWChar* format = GetMsgFormat(u"STEP:2750", u"Attribute Id %d");
    EXPECT_EQ(Text(format), u"Attribut n\x00B0 %d");
    RkString title;
    title.Format(format, 255);
    EXPECT_EQ(Text(title.GetText()), u"Attribut n\x00B0 255");
    // The catalogue text for 2751 wants a string where the caller passes an integer. Formatting
    // with it would take 255 for a pointer, so the caller's own format is used instead.
    title.Format(GetMsgFormat(u"STEP:2751", u"Attribute Id %d"), 255);
    EXPECT_EQ(Text(title.GetText()), u"Attribute Id 255");
    const RkWChar* refused = GetMsgFormat(u"STEP:2751", u"Attribute Id %d");
    EXPECT_EQ(Text(refused), u"Attribute Id %d");
    // A number that is not in the file gives the default format as well.
    EXPECT_EQ(Text(GetMsgFormat(u"STEP:99", u"Attribute Id %d")), u"Attribute Id %d");
}

TEST(FormatArgumentsMatch, ComparesArgumentTakingItemsInOrder) {
    struct Case {
        const RkWChar* candidate;
        const RkWChar* reference;
        bool match;
    };
    // Width, precision and plain text may differ, and %% takes no argument. The type, its size
    // prefix, the order and the number of arguments must agree: a star counts as one more
    // argument, so %*d does not match %d. A lone % at the end is refused even against an empty
    // reference.
    const Case cases[] = {
        {u"n\x00B0 %d", u"Id %d", true},
        {u"%5.2f and %s", u"%f: %s", true},
        {u"100%% %d", u"%d", true},
        {u"%s", u"%d", false},
        {u"%d %s", u"%s %d", false},
        {u"%ld", u"%d", false},
        {u"%I64d", u"%I64d", true},
        {u"%*d", u"%d", false},
        {u"%d%n", u"%d", false},
        {u"plain", u"plain too", true},
        {u"%d %d", u"%d", false},
        {u"%", u"", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FormatArgumentsMatch(c.candidate, c.reference), c.match)
            << Show(c.candidate) << " against " << Show(c.reference);
    }
}

TEST(MessageFileScrambler, UnscramblingGivesEveryBlockBack) {
    std::uint8_t key[256];
    palvex::detail::MessageFileKeySequence(key);
    std::vector<bool> seen(256, false);
    for (const std::uint8_t k : key) {
        seen[k] = true;
    }
    // All 256 byte values occur, so the key is a permutation. A repeated value would make two
    // bytes scramble to the same one, and no decode square could tell them apart.
    EXPECT_EQ(std::count(seen.begin(), seen.end(), true), 256);

    std::uint8_t* encode = NewEncodeSquare(key, 256);
    std::uint8_t* decode = NewDecodeSquare(key, 256);
    // Covers a single byte, a block one short of the square's size and a full block.
    for (const int length : {1, 255, 256}) {
        std::vector<std::uint8_t> block(static_cast<std::size_t>(length));
        for (int i = 0; i < length; ++i) {
            block[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>((i * 37 + 11) ^ (i >> 3));
        }
        std::vector<std::uint8_t> scrambled(block.size());
        ScrambleBlock(block.data(), length, encode, 256, scrambled.data());
        EXPECT_EQ(scrambled[0], block[0]);
        // The first byte passes through unchanged, so a one-byte block equals its scrambled form;
        // a difference can be expected only in longer blocks.
        if (length > 8) {
            EXPECT_NE(scrambled, block);
        }
        std::vector<std::uint8_t> back(block.size());
        UnscrambleBlock(scrambled.data(), length, decode, 256, back.data());
        EXPECT_EQ(back, block) << length;

        std::vector<std::uint8_t> inPlace = block;
        // Source and destination may be the same buffer, and the result must equal that of
        // separate buffers.
        ScrambleBlock(inPlace.data(), length, encode, 256, inPlace.data());
        EXPECT_EQ(inPlace, scrambled);
        UnscrambleBlock(inPlace.data(), length, decode, 256, inPlace.data());
        EXPECT_EQ(inPlace, block);

        // The global slot holds one square at a time. Setting the encode square here and the
        // decode square below replaces what was there, so each must be set right before the call
        // that uses it.
        SetEncodeSquare(key, 256);
        ScrambleWithGlobalSquare(block.data(), length, inPlace.data());
        EXPECT_EQ(inPlace, scrambled);
        SetDecodeSquare(key, 256);
        UnscrambleWithGlobalSquare(inPlace.data(), length, inPlace.data());
        EXPECT_EQ(inPlace, block);
    }
    std::uint8_t untouched[2] = {1, 2};
    // Without a square the block is left as it is.
    ScrambleBlock(untouched, 2, nullptr, 256, untouched);
    EXPECT_EQ(untouched[1], 2);
    std::free(encode);
    FreeGlobalSquare(decode);  // another square: the global one stays
    std::uint8_t block[3] = {9, 8, 7};
    ScrambleWithGlobalSquare(block, 3, block);
    EXPECT_EQ(block[0], 9);
    EXPECT_NE(block[1], 8);  // still a decode square in the slot
    FreeGlobalSquare();
    std::uint8_t after[2] = {5, 6};
    // The slot is empty now, so the bytes stay unchanged, as with a null square.
    ScrambleWithGlobalSquare(after, 2, after);
    EXPECT_EQ(after[1], 6);
}

TEST(MessageFileScrambler, SmallSquaresFollowTheirDefinition) {
    const std::uint8_t key[3] = {2, 0, 1};
    std::uint8_t encode[9];
    std::uint8_t decode[9];
    EncodeSquare(encode, key, 3);
    DecodeSquare(decode, key, 3);
    // Row r is the key rotated left by r: entry r * 3 + c is key[(r + c) % 3]. Row 1 is therefore
    // 0, 1, 2 and row 2 is 1, 2, 0.
    const std::uint8_t expectedEncode[9] = {2, 0, 1, 0, 1, 2, 1, 2, 0};
    for (int i = 0; i < 9; ++i) {
        EXPECT_EQ(encode[i], expectedEncode[i]) << i;
    }
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) {
            // The decode square is indexed by the scrambled value first and by the row second, and
            // gives back the column. For r = 1 and c = 2 the encoded value is key[0] = 2, so
            // decode[2 * 3 + 1] must be 2.
            EXPECT_EQ(decode[key[(r + c) % 3] * 3 + r], c);
        }
    }
}

namespace {

std::u16string ModulePath(const char* name) {
    const std::string path = std::string(PALVEX_TEST_MESSAGE_MODULE_DIR) + "/" + name;
    // Widens byte by byte, which gives the right path only for ASCII names.
    return std::u16string(path.begin(), path.end());
}

}  // namespace

TEST_F(MessageFiles, AModuleEntryAnswersEveryKeyAndAdvancesEachTime) {
    ASSERT_EQ(LoadMessageDll(ModulePath("libpvxmessages_1.so").c_str()), 1);
    const RkWChar* first = GetMsgText(u"STEP:25", kDefault);
    EXPECT_EQ(Text(first), u"[STEP:25]");
    // While a module with an entry is loaded, keys go to it unparsed, so even one without section
    // and number gets an answer.
    const RkWChar* second = GetMsgText(u"no key at all", kDefault);
    EXPECT_EQ(Text(second), u"[no key at all]");
    EXPECT_NE(first, second);
    UnloadMessageDll();
    // Unloading hands the lookups back to the message files.
    EXPECT_EQ(Text(GetMsgText(u"STEP:25", kDefault)), u"y");
}

TEST_F(MessageFiles, AModuleAnsweringZeroGivesTheDefaults) {
    ASSERT_EQ(LoadMessageDll(ModulePath("libpvxmessages_2.so").c_str()), 1);
    EXPECT_EQ(GetMsgText(u"STEP:25", kDefault), kDefault);
    // The file does hold a text for 7, yet the default comes back: a module's zero answer ends the
    // lookup and the files are not asked.
    EXPECT_EQ(GetMsgText(u"STEP:7", kDefault), kDefault);
    UnloadMessageDll();
}

TEST_F(MessageFiles, AModuleWithoutEntryStaysLoadedAndFilesAnswer) {
    const std::u16string path = ModulePath("libpvxmessages_3.so");
    testing::internal::CaptureStderr();
    // The result is 1 although the module has no message function: it counts as loaded, and only
    // the message on stderr tells of the lack.
    EXPECT_EQ(LoadMessageDll(path.c_str()), 1);
    const std::string err = testing::internal::GetCapturedStderr();
    // Searching backwards from position 0 can match only at the start, so this checks that the
    // output begins with the caption.
    EXPECT_EQ(err.rfind("No message function in DLL " + std::string(path.begin(), path.end()) + "\n", 0), 0u) << err;
    EXPECT_NE(err.find("KopaOrGetTxt"), std::string::npos) << err;
    EXPECT_EQ(Text(GetMsgText(u"STEP:25", kDefault)), u"y");
    UnloadMessageDll();
}

TEST_F(MessageFiles, AMissingModuleIsReportedAndNotLoaded) {
    const std::u16string path = ModulePath("libpvxmessages_missing.so");
    testing::internal::CaptureStderr();
    EXPECT_EQ(LoadMessageDll(path.c_str()), 0);
    const std::string err = testing::internal::GetCapturedStderr();
    const std::string caption = "Error in loading resource DLL " + std::string(path.begin(), path.end()) + "\n";
    EXPECT_EQ(err.rfind(caption, 0), 0u) << err;
    EXPECT_GT(err.size(), caption.size() + 1);  // the loader's reason follows
    // The failed load leaves no module in place, so the message files still answer.
    EXPECT_EQ(Text(GetMsgText(u"STEP:25", kDefault)), u"y");
}
