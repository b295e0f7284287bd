// The header section of a current-form file and of a file structure, the
// uncompressed files and type codes, read back through the header readers.
#include <gtest/gtest.h>

#include <vector>

#include "serialization/SerializationTestSupport.h"
#include "model/RkFileStructure.h"
#include "rkgeom/stream/RkgCompressor.h"
#include "streaming/RkPrcHeaderSection.h"
#include "streaming/RkSerialization.h"
#include "support/SerializedBits.h"
#include "support/FileBytes.h"

namespace {

// A serialization writing raw bytes into memory.
struct RawWrite {
    // Output and context are held by address, so the context passed in has to outlive this object.
    explicit RawWrite(RkSerializationWriteContext& context) {
        stream.SetOutput(&out);
        stream.SetWriteContext(&context);
    }
    // The stream was given the address of a member, so it is taken back before the members are
    // destroyed.
    ~RawWrite() { stream.SetOutput(nullptr); }
    std::vector<std::uint8_t> Bytes() {
        // The buffer may still hold the last bytes; without the flush the copy could be short.
        out.Flush();
        return ToVector(bytes);
    }

    // The order of these members matters: the sink refers to the bytes and the buffer to the sink,
    // so each has to be declared after what it uses.
    RkgArray<std::uint8_t> bytes;
    RkgMemoryOutputSink sink{bytes};
    RkgOutputBuffer out{&sink, 0, 0};
    RkSerialization stream;
};


// Replaces the section offsets of a record; what it held before is dropped.
void SetOffsets(RkFileStructureContext& record, const std::vector<std::uint32_t>& offsets) {
    record.GetSectionOffsets().Clear();
    for (const std::uint32_t offset : offsets) {
        record.GetSectionOffsets().Append(offset);
    }
}

// The file and structure UUIDs of the one-structure tetrahedron fixture.
constexpr RkUuid kFileUuid{0x33595341, 0x6955B900, 0x00000002, 0xA5A55A5A};
// Differs from the file's UUID in the third word only, 1 against 2, so swapping the two would
// still show in the byte comparison.
constexpr RkUuid kStructureUuid{0x33595341, 0x6955B900, 0x00000001, 0xA5A55A5A};

TEST(RkPrcHeaderSectionWriteTest, TheHeaderOfOneFileStructureIsTheFixturesFirst154Bytes) {
    const std::vector<std::uint8_t> fixture = palvex::test::PrcFixtureBytes("tess_tetra.prc");
    ASSERT_EQ(fixture.size(), 507u);
    RkgCountedPtr<RkFileStructure> own(new RkFileStructure());
    RkgCountedPtr<RkFileStructure> part(new RkFileStructure());
    own->SetFileStructureUuid(kFileUuid);
    own->SetApplicationUuid(RkUuid{});
    part->SetFileStructureUuid(kStructureUuid);
    part->SetApplicationUuid(RkUuid{});
    // The root context stands for the file and the child for its one structure. The root's single
    // offset, 413, is where the model file section begins; the child's six are the starts of the
    // structure's sections.
    RkSerializationWriteContext root(8137);
    root.FileInfo().MinimalVersionForRead = 8137;
    root.FileStructureRecord().SetFileStructure(own.GetPointer());
    SetOffsets(root.FileStructureRecord(), {413});
    RkSerializationWriteContext* child = CreateChildContext(root, &root, nullptr, part.GetPointer(), false, nullptr);
    AddChildContext(root, child);
    SetOffsets(child->FileStructureRecord(), {107, 154, 276, 337, 391, 402});

    RawWrite write(root);
    ASSERT_EQ(write.out.Tell(), 0u);
    // The end of the file is not known on the first pass, so 0 holds its place. The length, 107,
    // is also the structure's first offset, where its own header has to begin.
    write.stream.WritePrcHeader(0);
    const std::uint32_t firstLength = write.out.Tell();
    ASSERT_EQ(firstLength, 107u);
    // Origin 2 counts from the start of the output, unlike the C library's constant of that value.
    ASSERT_EQ(write.out.Seek(0, 2), 0u);
    write.stream.WritePrcHeader(507);
    // The last four of the 107 bytes come after the end word and stay as the first pass wrote
    // them: the count of uncompressed files, zero here.
    EXPECT_EQ(write.out.Tell(), 103u) << "the rewrite stops at the end word";
    // Origin 1 counts from the end. This moves from 103 back to 107; without it the structure
    // header would overwrite the file count.
    write.out.Seek(0, 1);
    // The structure header is written from the stream's current context, so the child has to be
    // set first. It fills bytes 107 to 153, up to the second offset, 154.
    write.stream.SetWriteContext(child);
    WritePrcFileStructureHeader(write.stream);
    const std::vector<std::uint8_t> bytes = write.Bytes();
    ASSERT_EQ(bytes.size(), 154u);
    EXPECT_EQ(bytes, std::vector<std::uint8_t>(fixture.begin(), fixture.begin() + 154));

    CurrentReader reader(fixture);
    ASSERT_EQ(reader.stream.ReadPrcHeader(), 1u);
    EXPECT_EQ(reader.context.FileInfo().Version, 8137u);
    EXPECT_EQ(*reader.context.FileStructureRecord().GetFileStructureUuid(), kFileUuid);
    ASSERT_EQ(reader.context.GetFileStructureContextCount(), 1u);
    const RkFileStructureContext& read = reader.context.GetFileStructureContext(0)->FileStructureRecord();
    EXPECT_EQ(*read.GetFileStructureUuid(), kStructureUuid);
    EXPECT_EQ(read.GetSectionOffsets().size, 6u);
    EXPECT_EQ(reader.context.FileStructureRecord().GetSectionOffsets().data[0], 413u);
    // The last section has no following offset to end it, so its size comes from the end word: 507
    // - 413 = 94.
    EXPECT_EQ(reader.context.FileStructureRecord().GetSectionSizes().data[0], 507u - 413u);
    ASSERT_EQ(reader.stream.GetInput()->Seek(107, 2), 107u);
    EXPECT_EQ(ReadPrcFileStructureHeader(reader.stream), 1u);
}

// Runs the same two passes through WriteFileHeader and WritePrcHeader and expects the same bytes
// from both, then reads the fixture through ReadFileHeader.
TEST(RkPrcHeaderSectionWriteTest, TheFileHeaderStepsOfTheModelWriterAndReaderAreTheHeaderOnes) {
    const std::vector<std::uint8_t> fixture = palvex::test::PrcFixtureBytes("tess_tetra.prc");
    RkgCountedPtr<RkFileStructure> own(new RkFileStructure());
    RkgCountedPtr<RkFileStructure> part(new RkFileStructure());
    own->SetFileStructureUuid(kFileUuid);
    own->SetApplicationUuid(RkUuid{});
    part->SetFileStructureUuid(kStructureUuid);
    part->SetApplicationUuid(RkUuid{});
    RkSerializationWriteContext root(8137);
    root.FileInfo().MinimalVersionForRead = 8137;
    root.FileStructureRecord().SetFileStructure(own.GetPointer());
    SetOffsets(root.FileStructureRecord(), {413});
    RkSerializationWriteContext* child = CreateChildContext(root, &root, nullptr, part.GetPointer(), false, nullptr);
    AddChildContext(root, child);
    SetOffsets(child->FileStructureRecord(), {107, 154, 276, 337, 391, 402});
    std::vector<std::uint8_t> written[2];
    // Index 0 holds what WritePrcHeader wrote and index 1 what WriteFileHeader wrote. Each pass
    // gets its own RawWrite over the same root context.
    for (int named = 0; named < 2; ++named) {
        RawWrite write(root);
        if (named != 0) {
            write.stream.WriteFileHeader(0);
            ASSERT_EQ(write.out.Seek(0, 2), 0u);
            write.stream.WriteFileHeader(507);
        } else {
            write.stream.WritePrcHeader(0);
            ASSERT_EQ(write.out.Seek(0, 2), 0u);
            write.stream.WritePrcHeader(507);
        }
        written[named] = write.Bytes();
    }
    EXPECT_EQ(written[1], written[0]);
    // Equal outputs could still be equally wrong, so one of them is also held against the fixture,
    // over as many bytes as were written.
    EXPECT_EQ(written[1], std::vector<std::uint8_t>(fixture.begin(), fixture.begin() + written[1].size()));

    CurrentReader reader(fixture);
    ASSERT_EQ(reader.stream.ReadFileHeader(), 1u);
    ASSERT_EQ(reader.context.GetFileStructureContextCount(), 1u);
    EXPECT_EQ(*reader.context.GetFileStructureContext(0)->FileStructureRecord().GetFileStructureUuid(), kStructureUuid);
    EXPECT_EQ(reader.context.FileStructureRecord().GetSectionSizes().data[0], 507u - 413u);
}

TEST(RkPrcHeaderSectionWriteTest, AHeaderWithoutFileStructuresReadsBackWithItsExtentAndFiles) {
    RkSerializationWriteContext context;
    RkgCountedPtr<RkFileStructure> own(new RkFileStructure());
    context.FileStructureRecord().SetFileStructure(own.GetPointer());
    // Without structures the root's offset is the only one in the header, and 200 lies well past
    // the header's end.
    SetOffsets(context.FileStructureRecord(), {200});
    RkUncompressedFile file;
    for (std::uint8_t b : {1, 2, 3}) {
        file.Bytes.Append(b);
    }
    context.UncompressedFiles().Append(file);
    RawWrite write(context);
    write.stream.WritePrcHeader(0);
    std::vector<std::uint8_t> bytes = write.Bytes();
    // Room for the extent the header names.
    bytes.resize(260, 0);
    // Sets the end word, which the single pass left at 0. With one structure it starts at 103 - 4
    // = 99; that structure's entry takes 48 bytes (a 16-byte UUID, six offsets and two more
    // words), which leaves 51. The buffer of 260 bytes covers the end at 250.
    PutWord(bytes, 51, 250);

    CurrentReader reader(bytes);
    ASSERT_EQ(reader.stream.ReadPrcHeader(), 1u);
    EXPECT_EQ(reader.context.GetFileStructureContextCount(), 0u);
    EXPECT_EQ(reader.context.FileStructureRecord().GetSectionOffsets().data[0], 200u);
    // The size runs from the offset to the end word: 250 - 200 = 50.
    EXPECT_EQ(reader.context.FileStructureRecord().GetSectionSizes().data[0], 50u);
    ASSERT_EQ(reader.context.UncompressedFiles().size, 1u);
    EXPECT_EQ(reader.context.UncompressedFiles().data[0].size, 3u);
}

TEST(RkPrcHeaderSectionWriteTest, UncompressedFilesTravelRawAndRawBitmapsDeflated) {
    RkSerializationWriteContext empty;
    RawWrite none(empty);
    WriteUncompressedFiles(none.stream);
    // No files still means a count: one zero word of four bytes.
    EXPECT_EQ(none.Bytes(), (std::vector<std::uint8_t>{0, 0, 0, 0}));

    RkSerializationWriteContext context;
    RkUncompressedFile bitmap;
    for (int i = 0; i < 300; ++i) {
        bitmap.Bytes.Append(static_cast<std::uint8_t>(i % 7));
    }
    // With this flag set the writer deflates the bytes, and the size word in front gives the
    // deflated length, not the 300.
    bitmap.RawBitmap = 1;
    context.UncompressedFiles().Append(bitmap);
    context.UncompressedFiles().Append(RkUncompressedFile{});
    RawWrite write(context);
    WriteUncompressedFiles(write.stream);
    const std::vector<std::uint8_t> bytes = write.Bytes();
    RkgArray<std::uint8_t> deflated;
    ASSERT_TRUE(RkgCompressor().Deflate(bitmap.Bytes.data, bitmap.Bytes.size, deflated));
    // The file count, the bitmap's size word, its deflated bytes, and the size word of the empty
    // file, which has no bytes after it.
    ASSERT_EQ(bytes.size(), 4 + 4 + deflated.size + 4);
    EXPECT_EQ(WordAt(bytes, 0), 2u);
    EXPECT_EQ(WordAt(bytes, 4), deflated.size);
    EXPECT_EQ(WordAt(bytes, bytes.size() - 4), 0u) << "the empty file";

    CurrentReader reader(bytes);
    // These bytes have no file header to take a version from, so the test sets it before the read.
    reader.context.FileInfo().Version = 8227;
    ASSERT_EQ(ReadUncompressedFiles(reader.stream), 1u);
    ASSERT_EQ(reader.context.UncompressedFiles().size, 2u);
    const RkgArray<std::uint8_t>& read = reader.context.UncompressedFiles().data[0];
    EXPECT_EQ(ToVector(read), ToVector(deflated)) << "held as they stood in the file";
    EXPECT_EQ(reader.context.UncompressedFiles().data[1].size, 0u);
}

// From 6300 on the stream carries a short code that is translated on both sides; below that it
// carries the type id. Each type is written at 6300 and at 6299 to hold both sides of that
// boundary.
TEST(RkPrcHeaderSectionWriteTest, TypeCodesInBothStreamForms) {
    struct Written {
        std::uint32_t type;
        std::uint32_t code;
    };
    // The last row has no code to write and gives 0, although reading code 502 yields this same
    // type in the table further down. The two directions are not mirror images, so each has its
    // own table.
    const Written written[] = {{1000047, 301}, {1000061, 202}, {1000079, 501}, {1000603, 204},
                               {1000901, 310}, {1000902, 311}, {1000903, 203}, {1000601, 0}};
    for (const Written& w : written) {
        SCOPED_TRACE(w.type);
        RkSerializationWriteContext current(6300);
        // The error count only grows, so it is noted before the write and compared afterwards.
        const std::uint64_t traces = palvex::detail::LastReadError().count;
        const std::vector<std::uint8_t> bits =
            palvex::test::SerializedBits(current, [&](RkSerialization& stream) { stream.WriteTypeCode(w.type); });
        EXPECT_EQ(palvex::detail::LastReadError().count != traces, w.code == 0) << "a type without code is traced";
        // Read as a plain number, not through ReadTypeCode, so that the code in the stream is
        // checked without the reverse translation.
        PlainReader reader(bits, 6300);
        std::uint32_t code = 0;
        ASSERT_EQ(reader.stream.ReadUnsignedInteger(code), 1u);
        EXPECT_EQ(code, w.code);
        RkSerializationWriteContext old(6299);
        PlainReader below(palvex::test::SerializedBits(old, [&](RkSerialization& stream) { stream.WriteTypeCode(w.type); }),
                          6299);
        std::uint32_t type = 0;
        ASSERT_EQ(below.stream.ReadTypeCode(&type, 0), 1u);
        EXPECT_EQ(type, w.type) << "the type id itself travels below 6300";
    }
    struct Read {
        std::uint32_t code;
        std::uint32_t type;
    };
    const Read read[] = {{172, 1000228}, {175, 1000229}, {176, 1000230}, {202, 1000061}, {203, 1000903},
                         {204, 1000603}, {301, 1000047}, {310, 1000901}, {311, 1000902}, {501, 1000079},
                         {502, 1000601}, {503, 1000618}, {504, 1000701}, {505, 1000702}, {506, 1000711}};
    for (const Read& r : read) {
        SCOPED_TRACE(r.code);
        PlainReader reader(PlainBits([&](RkgSerialization& out) { out.WriteUnsignedInteger(r.code); }), 6300);
        std::uint32_t type = 0;
        ASSERT_EQ(reader.stream.ReadTypeCode(&type, 0), 1u);
        EXPECT_EQ(type, r.type);
    }
    const std::vector<std::uint8_t> model = PlainBits([](RkgSerialization& out) { out.WriteUnsignedInteger(301); });
    std::uint32_t type = 0;
    PlainReader mismatch(model, 6300);
    // The second argument is the type the caller expects, and 0 accepts whichever comes. Code 301
    // stands for 1000047, so asking for 1000061 fails and asking for 1000047 succeeds.
    EXPECT_EQ(mismatch.stream.ReadTypeCode(&type, 1000061), 0u);
    PlainReader any(model, 6300);
    ASSERT_EQ(any.stream.ReadTypeCode(&type, 1000047), 1u);
    EXPECT_EQ(type, 1000047u);
    PlainReader unknown(PlainBits([](RkgSerialization& out) { out.WriteUnsignedInteger(999); }), 6300);
    // Accepting whichever type comes does not help a code without a type: 999 still fails.
    EXPECT_EQ(unknown.stream.ReadTypeCode(&type, 0), 0u);
}

}  // namespace
