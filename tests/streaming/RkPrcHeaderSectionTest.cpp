// The header section that binds a stream to its read context: nothing for a
// current-form stream, the names and referenced files of an old-form one.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "serialization/SerializationTestSupport.h"
#include "base/RkTypeIds.h"
#include "model/RkModelFile.h"
#include "streaming/RkPrcHeaderSection.h"

namespace {

// What Write puts after the legacy header. The two write switches decide whether a field is in the
// stream at all, so a test has to set them to fit its version; reserved and files only supply the
// values.
struct Section {
    std::uint32_t version = 6100;
    std::vector<std::string> names{"first", "second"};
    bool writeReserved = false;
    bool reserved = false;
    std::vector<std::string> files;
    bool writeFiles = false;
    std::string folder = "sub/parts";
    // How many names are written before the stream is broken off. The default is the largest
    // size_t, which no list reaches, so nothing is cut.
    std::size_t cutNames = ~std::size_t{0};
};

// Writes the section in the order the reader takes it: name count, names, reserved flag, file
// count, files, folder, sentinel. Strings are scrambled with the seed of the header written before
// them.
std::vector<std::uint8_t> Write(const Section& s) {
    LegacyHeaderFields header;
    header.Version = s.version;
    return PlainBits([&](RkgSerialization& out) {
        WriteLegacyHeader(out, header);
        // The full count is written even when the names are cut, so that a cut stream is a true
        // beginning of the uncut one.
        out.WriteUnsignedInteger(static_cast<std::uint32_t>(s.names.size()));
        for (std::size_t i = 0; i < s.names.size() && i < s.cutNames; ++i) {
            WriteScrambled(out, header.Seed, s.names[i]);
        }
        if (s.cutNames < s.names.size()) {
            return;
        }
        if (s.writeReserved) {
            out.WriteBoolean(s.reserved ? 1 : 0);
        }
        if (s.writeFiles) {
            out.WriteUnsignedInteger(static_cast<std::uint32_t>(s.files.size()));
            for (const std::string& f : s.files) {
                WriteScrambled(out, header.Seed, f);
            }
            // The folder is written only when there are files; an empty list is just its zero
            // count.
            if (!s.files.empty()) {
                WriteScrambled(out, header.Seed, s.folder);
            }
        }
        // The sentinel shows that the reader stopped at the right bit: one field too many or too
        // few, and 77 does not read next.
        out.WriteUnsignedInteger(77);
    });
}

struct SectionRead {
    std::int32_t result;
    std::uint32_t status;
    std::uint32_t sentinel;
    std::vector<std::u16string> names;
};

// Binds a fresh stream to the caller's context and copies the results out, since stream and owner
// end with this call. The context stays with the caller, who can still look at its sub-files. The
// sentinel stays 0 when the section fails.
SectionRead Read(const std::vector<std::uint8_t>& bytes, RkDeserializationContext& context) {
    RkDeserialization stream(bytes.data(), static_cast<std::uint32_t>(bytes.size()), 1);
    RkgCountedPtr<RkModelFile> owner(new RkModelFile());
    SectionRead r{};
    r.result = ReadPrcFileStructureHeaders(stream, &context, owner.GetPointer());
    EXPECT_EQ(stream.GetReadContext(), &context);
    EXPECT_EQ(stream.GetOwner(), owner.GetPointer());
    // Taken before the sentinel is read, so that it is the status the section itself left.
    r.status = stream.GetStatus();
    if (r.result == 1) {
        stream.ReadUnsignedInteger(r.sentinel);
    }
    // The names are collected after a failure too, which lets the cut-stream test see how far the
    // reader got.
    const RkgArray<RkString>& names = stream.HeaderRecord().Names;
    for (std::uint32_t i = 0; i < names.size; ++i) {
        r.names.emplace_back(names.data[i].GetText() != nullptr ? names.data[i].GetText() : u"");
    }
    return r;
}

TEST(PrcHeaderSectionTest, TheReservedFlagAndTheFilesDependOnTheVersion) {
    struct Case {
        std::uint32_t version;
        bool reserved;
        bool files;
    };
    // The versions stand in pairs on both sides of each change: the file count starts at 6003, and
    // the reserved flag is there from 6103 to 6173. A boundary off by one misplaces the fields
    // that follow.
    const Case cases[] = {
        {6002, false, false}, {6003, false, true}, {6102, false, true},
        {6103, true, true},   {6173, true, true},  {6174, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        Section s;
        s.version = c.version;
        s.writeReserved = c.reserved;
        s.writeFiles = c.files;
        RkDeserializationContext context;
        const SectionRead r = Read(Write(s), context);
        EXPECT_EQ(r.result, 1);
        EXPECT_EQ(r.status, 0u);
        EXPECT_EQ(r.sentinel, 77u);
        EXPECT_EQ(r.names, (std::vector<std::u16string>{u"first", u"second"}));
        EXPECT_EQ(context.SubFiles().Entries.size, 0u);
    }
}

// The layout is that of the 6103 row above, which reads well with the flag clear, so the failure
// comes from the flag's value.
TEST(PrcHeaderSectionTest, ASetReservedFlagIsDamage) {
    Section s;
    s.version = 6103;
    s.writeReserved = true;
    s.reserved = true;
    s.writeFiles = true;
    RkDeserializationContext context;
    const SectionRead r = Read(Write(s), context);
    EXPECT_EQ(r.result, 0);
    EXPECT_EQ(r.status, 1u);
}

TEST(PrcHeaderSectionTest, EachReferencedFileGetsAModelFileAndAContext) {
    Section s;
    // 6003 has the file list but no reserved flag, so the file count follows the names directly.
    s.version = 6003;
    s.writeFiles = true;
    s.files = {"a.prc", "b.prc"};
    RkDeserializationContext context;
    const SectionRead r = Read(Write(s), context);
    ASSERT_EQ(r.result, 1);
    EXPECT_EQ(r.sentinel, 77u);
    const SubFileTable& table = context.SubFiles();
    ASSERT_EQ(table.Entries.size, 2u);
    // The two arrays run in parallel: entry i and child context i belong to the same file.
    ASSERT_EQ(table.ChildReadContexts.size, 2u);
    EXPECT_TRUE(table.Entries.data[0].Record.Name == RkString(u"a.prc"));
    EXPECT_TRUE(table.Entries.data[1].Record.Name == RkString(u"b.prc"));
    for (std::uint32_t i = 0; i < 2; ++i) {
        ASSERT_NE(table.Entries.data[i].Carried.GetPointer(), nullptr);
        EXPECT_TRUE(table.Entries.data[i].Carried.GetPointer()->IsOfType(kRkModelFileType));
        EXPECT_NE(table.ChildReadContexts.data[i], nullptr);
    }
    EXPECT_TRUE(table.Folder == RkString(u"sub/parts"));
}

TEST(PrcHeaderSectionTest, AStreamCutInsideTheNamesKeepsWhatWasRead) {
    Section s;
    // A length of 300 does not fit in one byte, so its count needs more bits than a short name's
    // and cannot be complete in the few that are left.
    s.names = {"one", "two", std::string(300, 'x'), "four"};
    s.cutNames = 2;
    const std::vector<std::uint8_t> firstTwo = Write(s);
    s.cutNames = ~std::size_t{0};
    std::vector<std::uint8_t> bytes = Write(s);
    // 8 to 15 bits after the second name: the third name's count is cut.
    bytes.resize(firstTwo.size() + 1);
    RkDeserializationContext context;
    const SectionRead r = Read(bytes, context);
    EXPECT_EQ(r.result, 0);
    // Running out of input gives status 4, unlike the 1 of damaged content.
    EXPECT_EQ(r.status, 4u);
    EXPECT_EQ(r.names, (std::vector<std::u16string>{u"one", u"two"}));
}

TEST(PrcHeaderSectionTest, HugeCountsAreDamageBeforeAnythingIsMade) {
    LegacyHeaderFields header;
    for (const bool names : {true, false}) {
        const std::vector<std::uint8_t> bytes = PlainBits([&](RkgSerialization& out) {
            WriteLegacyHeader(out, header);
            // The first pass makes the name count huge. The second writes no names, so the reader
            // goes on to the next number and meets the huge value as the file count.
            out.WriteUnsignedInteger(names ? 0x7FFFFFFF : 0);
            out.WriteUnsignedInteger(0x7FFFFFFF);
        });
        RkDeserializationContext context;
        const SectionRead r = Read(bytes, context);
        EXPECT_EQ(r.result, 0);
        EXPECT_EQ(r.status, 1u);
        EXPECT_EQ(context.SubFiles().Entries.size, 0u);
    }
}

TEST(PrcHeaderSectionTest, ACurrentFormStreamOnlyBindsTheContext) {
    for (const char* name : {"tess_tetra.prc", "brep_analytic.prc", "brep_compressed.prc", "assembly_two_parts.prc",
                             "nurbs_wire_points.prc"}) {
        SCOPED_TRACE(name);
        const std::vector<std::uint8_t> bytes = LoadFixture(name);
        // The last argument is 0 here and 1 for the old-form streams in Read.
        RkDeserialization stream(bytes.data(), static_cast<std::uint32_t>(bytes.size()), 0);
        RkDeserializationContext context;
        RkgCountedPtr<RkModelFile> owner(new RkModelFile());
        EXPECT_EQ(ReadPrcFileStructureHeaders(stream, &context, owner.GetPointer()), 1);
        // Binding must not consume a byte, because the file's own header is still to be read from
        // the start.
        EXPECT_EQ(stream.GetInput()->Tell(), 0u);
        EXPECT_EQ(stream.GetReadContext(), &context);
        EXPECT_EQ(stream.GetOwner(), owner.GetPointer());
        EXPECT_EQ(context.SubFiles().Entries.size, 0u);
        EXPECT_EQ(stream.GetModelFile(), owner.GetPointer());
    }
}

}  // namespace
