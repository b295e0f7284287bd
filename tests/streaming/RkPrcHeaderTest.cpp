// The PRC file header in both forms, the header section with its checks, the
// fast check and the fixtures read through them.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "serialization/SerializationTestSupport.h"
#include "model/options/RkInfoFastCheck.h"
#include "model/options/RkInfoLoadFile.h"
#include "model/options/RkApplicationUuid.h"
#include "streaming/RkPrcFastCheck.h"
#include "streaming/RkPrcHeader.h"
#include "streaming/RkPrcHeaderSection.h"
#include "support/CountingAllocator.h"
#include "streaming/RkXKDeserialization.h"

namespace {

// The file and its file structure differ only in the third word, so the lookups by UUID below
// would show one being taken for the other. The shared last word, 0xA5A55A5A, is what the header
// record reports as its seed.
const RkUuid kFileUuid{0x33595341, 0x6955B900, 0x00000002, 0xA5A55A5A};
const RkUuid kStructureUuid{0x33595341, 0x6955B900, 0x00000001, 0xA5A55A5A};

// The numbers of one fixture hang together: 154, where the first section after the structure's
// header starts, plus all section sizes gives modelFileStart. For tess_tetra 154 + 122 + 61 + 54 +
// 11 + 11 = 413.
struct FixtureFacts {
    const char* name;
    std::uint32_t modelFileStart;
    // One entry fewer than the six section offsets: the size of the structure's header section,
    // the first one, is not kept.
    std::vector<std::uint32_t> sectionSizes;
};

const std::vector<FixtureFacts>& Fixtures() {
    static const std::vector<FixtureFacts> facts = {
        {"tess_tetra.prc", 413, {122, 61, 54, 11, 11}},
        {"brep_analytic.prc", 616, {206, 94, 11, 132, 19}},
        {"brep_compressed.prc", 515, {141, 70, 11, 123, 16}},
        {"assembly_two_parts.prc", 630, {147, 134, 100, 79, 16}},
        {"nurbs_wire_points.prc", 576, {171, 90, 11, 132, 18}},
    };
    return facts;
}

// The conversion to std::string has to come first, because two character pointers cannot be joined
// with +.
std::string FixturePath(const char* name) { return std::string(PALVEX_TEST_FIXTURES) + "/prc/" + name; }

// Copies the array into a vector, so that EXPECT_EQ compares the elements and prints them when
// they differ.
std::vector<std::uint32_t> ToList(const RkgArray<std::uint32_t>& a) {
    return std::vector<std::uint32_t>(a.data, a.data + a.size);
}

TEST(PrcFixtureHeaderTest, EveryFixtureReadsWithTheValuesItsReadmeGives) {
    for (const FixtureFacts& f : Fixtures()) {
        SCOPED_TRACE(f.name);
        RkInfoFastCheck check(RkString(f.name));
        check.FilePath = RkString(FixturePath(f.name).c_str());
        RkSerializationFileInfo info;
        EXPECT_EQ(PrcFastCheck(&check, &info), 0);
        EXPECT_EQ(check.Status, 0);
        EXPECT_EQ(info.Version, 8137u);
        EXPECT_EQ(info.MinimalVersionForRead, 8137u);
        EXPECT_EQ(info.SecondVersion, 8137u);

        CurrentReader reader(LoadFixture(f.name));
        // A version an earlier file left: the header replaces it.
        SetXKReadVersion(4321);
        // The read version is global state shared by all readers, so the stale 4321 must be gone
        // after this call and 8137 stand in its place.
        ASSERT_EQ(reader.stream.ReadPrcHeader(), 1u);
        EXPECT_EQ(reader.stream.GetStatus(), 0u);
        EXPECT_EQ(GetXKReadVersion(), 8137u);
        const RkFileStructureContext& own = reader.context.FileStructureRecord();
        EXPECT_EQ(*own.GetFileStructureUuid(), kFileUuid);
        // The file's own record holds a single section, the model file. Its size is the end offset
        // less its start, for tess_tetra 507 - 413 = 94.
        EXPECT_EQ(ToList(own.GetSectionOffsets()), std::vector<std::uint32_t>{f.modelFileStart});
        EXPECT_EQ(ToList(own.GetSectionSizes()), std::vector<std::uint32_t>{94});
        EXPECT_EQ(reader.stream.HeaderRecord().Seed, 0xA5A55A5Au);
        EXPECT_EQ(reader.context.GetVersion(), 8137u);
        // The fixtures' application UUID is all zero: foreign, but the flag
        // only changes when it was cleared.
        EXPECT_EQ(reader.context.UserDataOpaque, 1);

        // Each fixture holds one file structure, assembly_two_parts included. The header read
        // makes its child context, and the child takes its read options from the root.
        ASSERT_EQ(reader.context.GetFileStructureContextCount(), 1u);
        RkDeserializationContext* child = reader.context.GetFileStructureContext(0);
        ASSERT_NE(child, nullptr);
        EXPECT_EQ(child->GetMaster(), &reader.context);
        EXPECT_EQ(child->TessellationOption, reader.context.TessellationOption);
        EXPECT_EQ(child->RenameEntities, reader.context.RenameEntities);
        const RkFileStructureContext& record = child->FileStructureRecord();
        EXPECT_EQ(*record.GetFileStructureUuid(), kStructureUuid);
        EXPECT_EQ(record.Identity().WriteKind, 1u);
        ASSERT_EQ(record.GetSectionOffsets().size, 6u);
        // The first offset is the structure's own header and the second is the end of it, so that
        // header takes 154 - 107 = 47 bytes.
        EXPECT_EQ(record.GetSectionOffsets().data[0], 107u);
        EXPECT_EQ(record.GetSectionOffsets().data[1], 154u);
        EXPECT_EQ(ToList(record.GetSectionSizes()), f.sectionSizes);
        EXPECT_EQ(reader.context.UncompressedFiles().size, 0u);
        // The result is an index into the child contexts, with -1 for not found. The file's own
        // UUID is not among the file structures, hence the -1 on the next line.
        EXPECT_EQ(reader.context.FindFileStructureContext(kStructureUuid), 0);
        EXPECT_EQ(reader.context.FindFileStructureContext(kFileUuid), -1);
        EXPECT_EQ(child->FindFileStructureContext(kStructureUuid), 0);

        // The file structure's own header, read through its context.
        RkDeserialization structure(reader.bytes.data(), static_cast<std::uint32_t>(reader.bytes.size()), 0);
        // The second stream runs over the same bytes but is bound to the child, so what the
        // structure's header says lands in the child's record and not in the root's.
        structure.SetReadContext(child);
        // Seek returns the position it reached. The header reader starts at the current position,
        // so this must come before it.
        ASSERT_EQ(structure.GetInput()->Seek(107, 2), 107u);
        ASSERT_EQ(ReadPrcFileStructureHeader(structure), 1u);
        // The header reader must stop exactly where the next section begins; a byte more or less
        // would shift all that is read after it.
        EXPECT_EQ(structure.GetInput()->Tell(), 154u);
        EXPECT_EQ(child->FileStructurePosition, 0);
    }
}

// tess_tetra with its application UUID (file header bytes 27-42) replaced.
std::vector<std::uint8_t> WithApplication(const RkUuid& uuid) {
    std::vector<std::uint8_t> bytes = LoadFixture("tess_tetra.prc");
    for (int i = 0; i < 4; ++i) {
        // The magic takes 3 bytes, the two versions 8 and the file UUID 16, which puts the
        // application UUID at byte 27. Its words go to 27, 31, 35 and 39.
        PutWord(bytes, 27 + 4 * i, uuid.Words[i]);
    }
    return bytes;
}

TEST(PrcFixtureHeaderTest, AClearedUserDataFlagFollowsTheApplication) {
    RkUuid own;
    MakeOwnApplicationUuid(own);
    struct Case {
        std::vector<std::uint8_t> bytes;
        // The flag the root context holds before the header is read.
        std::uint8_t rootFlag;
        std::uint8_t expected;
    };
    // A flag of 1 stays 1 whatever the application is. A flag of 0 stays 0 only for a file with
    // our own application UUID and becomes 1 for a foreign one.
    const Case cases[] = {
        {LoadFixture("tess_tetra.prc"), 1, 1},
        {LoadFixture("tess_tetra.prc"), 0, 1},
        {WithApplication(own), 0, 0},
        {WithApplication(own), 1, 1},
    };
    for (const Case& c : cases) {
        CurrentReader reader(c.bytes);
        // Must be set between building the reader and reading the header, since the header read
        // decides from the value it finds.
        reader.context.UserDataOpaque = c.rootFlag;
        ASSERT_EQ(reader.stream.ReadPrcHeader(), 1u);
        EXPECT_EQ(reader.context.UserDataOpaque, c.expected);
    }
    // A child whose master's flag is 0 follows the same rule.
    std::vector<std::uint8_t> bytes = LoadFixture("tess_tetra.prc");
    for (int i = 0; i < 4; ++i) {
        // The structure's header starts at 107 and is laid out like the file's, so its application
        // UUID is at 107 + 27 = 134. The file's own application UUID stays foreign here.
        PutWord(bytes, 107 + 27 + 4 * i, own.Words[i]);
    }
    for (std::uint8_t masterFlag : {std::uint8_t{0}, std::uint8_t{1}}) {
        CurrentReader reader(bytes);
        ASSERT_EQ(reader.stream.ReadPrcHeader(), 1u);
        // Set only after the file header is read: the file's application is foreign, so that read
        // would turn a 0 into 1 before the child could see it.
        reader.context.UserDataOpaque = masterFlag;
        RkDeserializationContext* child = reader.context.GetFileStructureContext(0);
        // The child starts from 1, so a result of 0 can only come from the master's flag together
        // with the child's own application, not from what the child held before.
        child->UserDataOpaque = 1;
        RkDeserialization structure(bytes.data(), static_cast<std::uint32_t>(bytes.size()), 0);
        structure.SetReadContext(child);
        structure.GetInput()->Seek(107, 2);
        ASSERT_EQ(ReadPrcFileStructureHeader(structure), 1u);
        EXPECT_EQ(child->UserDataOpaque, masterFlag == 0 ? 0 : 1);
    }
}

// The fast check's code and result, and the code a read with a load record leaves.
struct Refusal {
    int result;
    std::int32_t fastStatus;
    // Stays at RkInfoLoadFile::kNotRead when the read had nothing to report.
    std::int32_t recordStatus;
};

// Runs the same bytes through both entrances: as a temporary file through the fast check, then
// from memory through a full header read. The two can answer the same damage with different codes,
// so both are returned.
Refusal CheckBytes(const std::vector<std::uint8_t>& bytes) {
    RkInfoFastCheck check(RkString(WriteTempFile("header_case.prc", bytes).c_str()));
    RkSerializationFileInfo info;
    Refusal r{};
    r.result = PrcFastCheck(&check, &info);
    r.fastStatus = check.Status;
    CurrentReader reader(bytes);
    RkInfoLoadFile record;
    reader.stream.GetStatusRecordSlot()->Record = &record;
    // The record must be in the slot and marked attached before the read, as the code is taken
    // from it right after ReadPrcHeader with no separate report call.
    reader.stream.GetStatusRecordSlot()->Attached = 1;
    reader.stream.ReadPrcHeader();
    r.recordStatus = record.Status;
    return r;
}

TEST(PrcDamagedHeaderTest, EachRefusedHeaderHasItsCode) {
    std::vector<std::uint8_t> prd = LoadFixture("tess_tetra.prc");
    // The third magic byte alone turns PRC into PRD.
    prd[2] = 'D';
    std::vector<std::uint8_t> oldMinimal = LoadFixture("tess_tetra.prc");
    // The word at byte 3 is the minimal version for reading and the one at byte 7 the authoring
    // version. 6299 is just below 6300, where the current form begins.
    PutWord(oldMinimal, 3, 6299);
    std::vector<std::uint8_t> olderAuthoring = LoadFixture("tess_tetra.prc");
    // One below the fixture's minimal version 8137, so the file would be written by a version too
    // old to read it.
    PutWord(olderAuthoring, 7, 8136);
    std::vector<std::uint8_t> newerMinimal = LoadFixture("tess_tetra.prc");
    // 8228 is one above 8227, the version our own writer puts in its headers. The authoring
    // version is raised with it, as 8137 below 8228 would already be refused as damage.
    PutWord(newerMinimal, 3, 8228);
    PutWord(newerMinimal, 7, 9000);
    std::vector<std::uint8_t> newerAuthoring = LoadFixture("tess_tetra.prc");
    PutWord(newerAuthoring, 7, 99999);
    struct Case {
        const char* what;
        std::vector<std::uint8_t> bytes;
        Refusal expected;
    };
    // Damage gives -1003 in the fast check but -1006 in the load record, while a file that is too
    // new gives -1007 in both. The last case shows that a high authoring version alone refuses
    // nothing.
    const Case cases[] = {
        {"PRD", prd, {-1, -1003, -1006}},
        {"minimal 6299", oldMinimal, {-1, -1003, -1006}},
        {"authoring below minimal", olderAuthoring, {-1, -1003, -1006}},
        {"minimal 8228", newerMinimal, {-1, -1007, -1007}},
        {"any authoring version", newerAuthoring, {0, 0, RkInfoLoadFile::kNotRead}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Refusal r = CheckBytes(c.bytes);
        EXPECT_EQ(r.result, c.expected.result);
        EXPECT_EQ(r.fastStatus, c.expected.fastStatus);
        EXPECT_EQ(r.recordStatus, c.expected.recordStatus);
    }
}

TEST(PrcDamagedHeaderTest, MissingAndShortFilesAreToldApart) {
    RkInfoFastCheck missing(RkString((::testing::TempDir() + "no_such_file.prc").c_str()));
    RkSerializationFileInfo info;
    EXPECT_EQ(PrcFastCheck(&missing, &info), -1);
    // A file that cannot be opened has its own code, -1002, apart from the -1003 of a file that
    // opens but holds no usable header.
    EXPECT_EQ(missing.Status, -1002);

    const std::vector<std::uint8_t> tetra = LoadFixture("tess_tetra.prc");
    {
        RkInfoFastCheck check(RkString(WriteTempFile("short20.prc", {tetra.begin(), tetra.begin() + 20}).c_str()));
        EXPECT_EQ(PrcFastCheck(&check, &info), -1);
        EXPECT_EQ(check.Status, -1003);
        // Through an open file: refused before any buffer is made.
        std::vector<std::uint8_t> twenty(tetra.begin(), tetra.begin() + 20);
        // fmemopen makes the twenty bytes readable as a FILE, so the inner check can be called
        // without a path. The vector must outlive the stream, which reads from its memory.
        std::FILE* file = fmemopen(twenty.data(), twenty.size(), "rb");
        ASSERT_NE(file, nullptr);
        RkInfoFastCheck direct;
        // Starts at 1 so that the 0 expected below can only come from the watch.
        std::size_t largest = 1;
        {
            // The inner braces end the watch before the file is closed and the results are
            // compared, so only blocks asked for during the check are counted.
            palvex::test::LargestBlockWatch watch;
            EXPECT_EQ(palvex::detail::PrcFastCheckFile(file, direct, info), -1);
            largest = watch.Largest();
        }
        std::fclose(file);
        EXPECT_EQ(direct.Status, -1003);
        EXPECT_EQ(largest, 0u);
    }
    // 24 bytes hold only the old form: a current header there is no PRC, an
    // old one is read.
    {
        // A current header needs 27 bytes for the fast check, the magic, both versions and the
        // file UUID, so 24 bytes of one are too few.
        RkInfoFastCheck check(RkString(WriteTempFile("short24.prc", {tetra.begin(), tetra.begin() + 24}).c_str()));
        EXPECT_EQ(PrcFastCheck(&check, &info), -1);
        EXPECT_EQ(check.Status, -1003);
    }
    // Only a header that says compressed makes the B-rep compressed; an
    // uncompressed one from 3094 on reports its own version as the
    // compression version.
    for (const bool compressed : {true, false}) {
        SCOPED_TRACE(compressed);
        std::vector<std::uint8_t> legacy = PlainBits([compressed](RkgSerialization& out) {
            LegacyHeaderFields f;
            f.Version = 6100;
            f.Compressed = compressed;
            // Differs from Version on purpose, so the result shows which of the two was reported:
            // 5100 when compressed, 6100 when not.
            f.CompressionVersion = 5100;
            WriteLegacyHeader(out, f);
        });
        // Brings the file to exactly 24 bytes, so that it is the same length as the refused
        // current header above and only the form differs.
        legacy.resize(24, 0);
        RkInfoFastCheck check(RkString(WriteTempFile("legacy24.prc", legacy).c_str()));
        RkSerializationFileInfo legacyInfo;
        EXPECT_EQ(PrcFastCheck(&check, &legacyInfo), 0);
        EXPECT_EQ(check.Status, 0);
        EXPECT_EQ(legacyInfo.Version, 6100u);
        EXPECT_EQ(legacyInfo.CompressionVersion, compressed ? 5100u : 6100u);
        EXPECT_EQ(legacyInfo.IsBrepCompressed(), compressed);
    }
}

TEST(PrcDamagedHeaderTest, ACutFileEndsWithTheStatusOfWhereItWasCut) {
    const std::vector<std::uint8_t> tetra = LoadFixture("tess_tetra.prc");
    // 154 is the end of the file structure's header, so the cuts go through every byte of both
    // headers.
    for (std::size_t length = 0; length < 154; ++length) {
        SCOPED_TRACE(length);
        const std::vector<std::uint8_t> cut(tetra.begin(), tetra.begin() + static_cast<std::ptrdiff_t>(length));
        if (length >= 21) {
            RkInfoFastCheck check(RkString(WriteTempFile("cut.prc", cut).c_str()));
            RkSerializationFileInfo info;
            // The fast check is content from 27 bytes on: it needs the magic, the versions and the
            // file UUID, but not the application UUID behind them.
            EXPECT_EQ(PrcFastCheck(&check, &info), length < 27 ? -1 : 0);
            EXPECT_EQ(check.Status, length < 27 ? -1003 : 0);
        }
        CurrentReader reader(cut);
        RkInfoLoadFile record;
        reader.stream.GetStatusRecordSlot()->Record = &record;
        EXPECT_EQ(reader.stream.ReadPrcHeader(), 0u);
        // Below 107 the file header itself runs out of bytes, which is status 4. From 107 on it is
        // complete, but its stored end offset 507 lies past the cut data, which is damage and
        // status 1.
        EXPECT_EQ(reader.stream.GetStatus(), length < 107 ? 4u : 1u);
        ReportPrcReadError(reader.stream);
        // Both stream statuses, 4 and 1, reach the load record as the same code.
        EXPECT_EQ(record.Status, -1006);
    }
}

TEST(PrcDamagedHeaderTest, HostileCountsFailBeforeTheyAllocate) {
    const std::vector<std::uint8_t> tetra = LoadFixture("tess_tetra.prc");
    std::vector<std::uint8_t> manyStructures = tetra;
    // The word at 43, right after the 43 bytes of magic, versions and UUIDs, is the number of file
    // structures.
    PutWord(manyStructures, 43, 0x7FFFFFFF);
    std::vector<std::uint8_t> manyOffsets = tetra;
    // The word at 67 is the number of section offsets. 0x40000000 entries of four bytes make 2^32
    // bytes, which is 0 in 32 bits, so a check on the wrapped product would let it pass.
    PutWord(manyOffsets, 67, 0x40000000);
    // One uncompressed file of 2^31 bytes after the header's end word.
    std::vector<std::uint8_t> hugeFile(tetra.begin(), tetra.begin() + 107);
    // The word at 103 counts the uncompressed files. Set to 1, it makes the reader take the next
    // word as a file size.
    PutWord(hugeFile, 103, 1);
    for (int i = 0; i < 4; ++i) {
        // Little-endian, so 0x80 in the last of the four bytes gives 0x80000000.
        hugeFile.push_back(i == 3 ? 0x80 : 0);
    }
    hugeFile.insert(hugeFile.end(), tetra.begin() + 107, tetra.end());
    // Pins the layout the changes above rest on: the untouched fixture has its six offsets counted
    // at 67.
    ASSERT_EQ(WordAt(tetra, 67), 6u);
    for (const auto* bytes : {&manyStructures, &manyOffsets, &hugeFile}) {
        CurrentReader reader(*bytes);
        // Created after the reader, so the reader's own copy of the file is not counted, only what
        // the header read asks for.
        palvex::test::LargestBlockWatch watch;
        EXPECT_EQ(reader.stream.ReadPrcHeader(), 0u);
        EXPECT_EQ(reader.stream.GetStatus(), 1u);
        // The counts ask for gigabytes, while the read may take no block above 64 KiB before it
        // finds that the data cannot hold them.
        EXPECT_LE(watch.Largest(), 65536u);
    }
}

TEST(PrcDamagedHeaderTest, OffsetsThatFallOrPassTheEndAreDamage) {
    const std::vector<std::uint8_t> tetra = LoadFixture("tess_tetra.prc");
    // Offsets at 71 + 4i; the model-file start at 95 and the end at 99.
    ASSERT_EQ(WordAt(tetra, 71), 107u);
    ASSERT_EQ(WordAt(tetra, 95), 413u);
    ASSERT_EQ(WordAt(tetra, 99), 507u);
    std::vector<std::uint8_t> falling = tetra;
    // Offset 2, normally 276, drops to 100 and so lies before offset 1 at 154.
    PutWord(falling, 79, 100);
    std::vector<std::uint8_t> pastEnd = tetra;
    // Offset 5, normally 402, goes past the end at 507.
    PutWord(pastEnd, 91, 600);
    std::vector<std::uint8_t> pastStart = tetra;
    // 450 is still before the end at 507 but behind the model-file start at 413, so this case
    // needs a check against the start.
    PutWord(pastStart, 91, 450);
    std::vector<std::uint8_t> startPastEnd = tetra;
    // One past the end offset, the smallest value that is wrong.
    PutWord(startPastEnd, 95, 508);
    std::vector<std::uint8_t> endPastData = tetra;
    // The file has 507 bytes, so an end of 508 is one byte more than there is.
    PutWord(endPastData, 99, 508);
    for (const auto* bytes : {&falling, &pastEnd, &pastStart, &startPastEnd, &endPastData}) {
        CurrentReader reader(*bytes);
        EXPECT_EQ(reader.stream.ReadPrcHeader(), 0u);
        EXPECT_EQ(reader.stream.GetStatus(), 1u);
        // A refused offset table must leave no half-filled child context behind for a caller to
        // find.
        EXPECT_EQ(reader.context.GetFileStructureContextCount(), 0u);
    }
}

TEST(PrcDamagedHeaderTest, EveryFlippedHeaderByteEndsInAStatus) {
    const std::vector<std::uint8_t> tetra = LoadFixture("tess_tetra.prc");
    for (std::size_t at = 0; at < 154; ++at) {
        SCOPED_TRACE(at);
        std::vector<std::uint8_t> bytes = tetra;
        // Inverts all eight bits of one byte. Some bytes, such as those of a UUID, may hold any
        // value, so a successful read is allowed here and only the range of the status is checked.
        bytes[at] ^= 0xFF;
        CurrentReader reader(bytes);
        const std::uint32_t read = reader.stream.ReadPrcHeader();
        const std::uint32_t status = reader.stream.GetStatus();
        EXPECT_TRUE(status == 0 || status == 1 || status == 4);
        if (read == 1 && reader.context.GetFileStructureContextCount() == 1) {
            RkDeserializationContext* child = reader.context.GetFileStructureContext(0);
            RkDeserialization structure(bytes.data(), static_cast<std::uint32_t>(bytes.size()), 0);
            structure.SetReadContext(child);
            // The offset is taken from the damaged header and not written as 107, as a caller
            // would do it. Seek answers 0xFFFFFFFF when it cannot go there.
            if (structure.GetInput()->Seek(child->FileStructureRecord().GetSectionOffsets().data[0], 2) !=
                0xFFFFFFFFu) {
                ReadPrcFileStructureHeader(structure);
                const std::uint32_t childStatus = structure.GetStatus();
                EXPECT_TRUE(childStatus == 0 || childStatus == 1 || childStatus == 4);
            }
        }
    }
}

struct LegacyRead {
    std::uint32_t result;
    std::uint32_t status;
    RkSerializationFileInfo info;
};

// Writes the fields as an old-form header and reads it back through the entry that accepts either
// form, which must recognise the old one by itself.
LegacyRead ReadLegacy(const LegacyHeaderFields& fields) {
    PlainReader reader(PlainBits([&](RkgSerialization& out) { WriteLegacyHeader(out, fields); }), 0);
    LegacyRead r{};
    r.result = ReadAnyPrcHeader(reader.stream.HeaderRecord(), reader.stream);
    r.status = reader.stream.GetStatus();
    // The info belongs to the reader's context, which ends with this function, so it is copied
    // out.
    r.info = reader.context.FileInfo();
    return r;
}

TEST(PrcLegacyHeaderTest, VersionsAndTheCompressionFlagFollowTheStoredVersion) {
    LegacyHeaderFields v3093;
    v3093.Version = 3093;
    // Version 3093 comes before the compression Boolean, so the header is written without it; a
    // reader that expected one would shift every later field by a bit.
    v3093.WriteFlag = false;
    LegacyHeaderFields v3094;
    v3094.Version = 3094;
    LegacyHeaderFields compressed;
    compressed.Version = 6100;
    compressed.Compressed = true;
    compressed.CompressionVersion = 4321;
    // Bit 0x02 in the flags is the one that HasItemBlocks reports.
    compressed.Flags = 0x03;
    LegacyHeaderFields shifted;
    shifted.Version = 310006100;
    LegacyHeaderFields unshifted;
    unshifted.Version = 100000;
    LegacyHeaderFields wrapping;
    wrapping.Version = 200000;
    struct Case {
        LegacyHeaderFields fields;
        std::uint32_t result;
        std::uint32_t version;
        std::uint32_t compression;
    };
    // A stored 310006100 is read as 6100, 310000000 less, while its compression version keeps the
    // stored number. 100000 is taken as it stands. 200000 is too small to take 310000000 from and
    // is refused as damage.
    const Case cases[] = {
        {v3093, 1, 3093, 0},         {v3094, 1, 3094, 3094},     {compressed, 1, 6100, 4321},
        {shifted, 1, 6100, 310006100}, {unshifted, 1, 100000, 100000}, {wrapping, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fields.Version);
        const LegacyRead r = ReadLegacy(c.fields);
        EXPECT_EQ(r.result, c.result);
        if (c.result == 0) {
            EXPECT_EQ(r.status, 1u);
            continue;
        }
        EXPECT_EQ(r.status, 0u);
        EXPECT_EQ(r.info.Version, c.version);
        // The old form stores one version, and the reader puts it into all three version fields.
        EXPECT_EQ(r.info.MinimalVersionForRead, c.version);
        EXPECT_EQ(r.info.SecondVersion, c.version);
        EXPECT_EQ(r.info.CompressionVersion, c.compression);
        EXPECT_EQ(r.info.IsBrepCompressed(), c.fields.Compressed);
        EXPECT_EQ(r.info.Flags, c.fields.Flags);
        EXPECT_EQ(r.info.HasItemBlocks(), (c.fields.Flags & 2) != 0);
        // Without the Boolean the global read version is not compared, since it may still hold
        // what an earlier case left.
        if (c.fields.WriteFlag) {
            EXPECT_EQ(GetXKReadVersion(), c.compression);
        }
    }
}

TEST(PrcLegacyHeaderTest, AWrongMagicIsDamageAndTheSeedBuildsTheTable) {
    PlainReader wrong(PlainBits([](RkgSerialization& out) { out.WriteUnsignedInteger(9121967); }), 0);
    EXPECT_EQ(ReadAnyPrcHeader(wrong.stream.HeaderRecord(), wrong.stream), 0u);
    EXPECT_EQ(wrong.stream.GetStatus(), 1u);

    LegacyHeaderFields fields;
    // Above 255 on purpose: 258 makes the same table as 2, as the rotation test below shows.
    fields.Seed = 258;
    PlainReader reader(PlainBits([&](RkgSerialization& out) { WriteLegacyHeader(out, fields); }), 0);
    ASSERT_EQ(ReadAnyPrcHeader(reader.stream.HeaderRecord(), reader.stream), 1u);
    EXPECT_EQ(reader.stream.HeaderRecord().Seed, 258u);
    EXPECT_TRUE(reader.stream.HeaderRecord().HasScrambler());
    std::uint8_t expected[256];
    BuildScrambleTable(expected, 258);
    // The header read alone must have filled the table, byte for byte as a direct build from the
    // same seed.
    EXPECT_EQ(std::vector<std::uint8_t>(expected, expected + 256),
              std::vector<std::uint8_t>(reader.stream.HeaderRecord().Table, reader.stream.HeaderRecord().Table + 256));
}

TEST(PrcLegacyHeaderTest, TheScrambleTableRotatesByTheSeed) {
    std::uint8_t base[256];
    std::uint8_t rotated[256];
    std::uint8_t negative[256];
    BuildScrambleTable(base, 0);
    BuildScrambleTable(rotated, 258);
    BuildScrambleTable(negative, -3);
    std::vector<bool> seen(256, false);
    for (int i = 0; i < 256; ++i) {
        // 258 modulo 256 is 2, so entry 0 of the rotated table is entry 2 of the base and entry
        // 254 is entry 0.
        EXPECT_EQ(rotated[i], base[(i + 2) % 256]);
        // A negative seed does not rotate: -3 gives the table of seed 0.
        EXPECT_EQ(negative[i], base[i]);
        seen[base[i]] = true;
    }
    // 256 entries that hit 256 different values make the table a permutation, without which
    // scrambled bytes could not be turned back.
    EXPECT_EQ(std::count(seen.begin(), seen.end(), true), 256);
}

TEST(PrcLegacyHeaderTest, FileInfoBitsMirrorAndTheLegacyOptionNeedsAnOldVersion) {
    RkSerializationFileInfo info;
    info.Flags = 1;
    EXPECT_FALSE(info.IsLegacyOption());
    // The same flag bit counts as the legacy option only for a set version below 6300: yes at
    // 6299, no at 6300.
    info.Version = 6299;
    EXPECT_TRUE(info.IsLegacyOption());
    info.Version = 6300;
    EXPECT_FALSE(info.IsLegacyOption());
    info.SetOptions(0x02);
    // Bit 0x01 was already in Flags and survives, so setting options adds 0x02 to it. SetFlags
    // below does replace, and clears Options with it.
    EXPECT_EQ(info.Flags, 0x03);
    info.SetFlags(0x00);
    EXPECT_EQ(info.Options, 0x00);
    info.SetCompressed(true);
    EXPECT_TRUE(info.IsAllCompressed());
    // With one of the parts switched off the file is neither all compressed nor wholly
    // uncompressed, so both questions must answer no.
    info.SetTessellationCompressed(false);
    EXPECT_FALSE(info.IsAllCompressed());
    EXPECT_FALSE(info.IsNothingCompressed());
}

TEST(RkUuidTest, ComparesWordByWordUnsignedAndReadsFourIntegers) {
    // The last word tells signed from unsigned: 0x80000000 is the larger one here but would be
    // negative as a signed number.
    EXPECT_EQ(RkUuid(1, 2, 3, 0x80000000).Compare(RkUuid(1, 2, 3, 1)), 1);
    // The first word that differs decides, so the nines behind the 0 do not count.
    EXPECT_EQ(RkUuid(0, 9, 9, 9).Compare(RkUuid(1, 0, 0, 0)), -1);
    EXPECT_EQ(RkUuid(1, 2, 3, 4).Compare(RkUuid(1, 2, 3, 4)), 0);
    PlainReader reader(PlainBits([](RkgSerialization& out) {
        for (std::uint32_t w : {7u, 8u, 9u, 0xFFFFFFFFu, 1u}) {
            out.WriteUnsignedInteger(w);
        }
    }));
    RkUuid uuid;
    ASSERT_EQ(uuid.Read(reader.stream), 1u);
    EXPECT_EQ(uuid, RkUuid(7, 8, 9, 0xFFFFFFFF));
    // The set first bit announces a data byte, but only seven bits are left, so the first integer
    // already runs out of input.
    const std::uint8_t one = 0x80;
    RkDeserialization shortStream(&one, 1, 1);
    RkUuid second(5, 5, 5, 5);
    EXPECT_EQ(second.Read(shortStream), 0u);
    // A failed read must leave the UUID as it was, with no words half replaced.
    EXPECT_EQ(second, RkUuid(5, 5, 5, 5));
    EXPECT_NE(shortStream.GetStatus(), 0u);
}

TEST(RkFileStructureContextTest, SizesRunToTheNextOffsetAndTheLastToTheEnd) {
    RkFileStructureContext record;
    EXPECT_TRUE(record.GetFileStructureUuid()->IsZero());
    record.SetFileStructureUuid(RkUuid(1, 2, 3, 4));
    // The UUID lives in the file structure, and this record has none, so the set above had nowhere
    // to go and the zero UUID is still returned.
    EXPECT_TRUE(record.GetFileStructureUuid()->IsZero());
    record.GetSectionOffsets().Clear();
    for (std::uint32_t o : {100u, 120u, 150u, 190u}) {
        record.GetSectionOffsets().Append(o);
    }
    ComputeSectionSizes(record, 200);
    // 150 - 120 = 30, 190 - 150 = 40, and 200 - 190 = 10 for the last one. The first section's own
    // size, 120 - 100 = 20, is left out.
    EXPECT_EQ(ToList(record.GetSectionSizes()), (std::vector<std::uint32_t>{30, 40, 10}));
}

}  // namespace
