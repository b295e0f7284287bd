// The header bytes the writer puts in front of a stream, in both forms, read
// back through the header readers.
#include <gtest/gtest.h>

#include <vector>

#include "serialization/SerializationTestSupport.h"
#include "streaming/RkPrcHeader.h"
#include "streaming/RkSerialization.h"
#include "streaming/RkXKDeserialization.h"
#include "streaming/RkXKSerialization.h"

namespace {

// A serialization over a memory output of the given framing (0: old form).
struct MemoryWrite {
    explicit MemoryWrite(RkSerializationWriteContext& context, std::uint8_t framing = 0) : out(&sink, 0, framing) {
        stream.SetOutput(&out);
        stream.SetWriteContext(&context);
    }
    // The stream only borrows the output, which is a plain member here, so it is detached before
    // either of them is destroyed.
    ~MemoryWrite() { stream.SetOutput(nullptr); }

    // Closes the section before copying, so that bits still pending in it are part of the result.
    // The bytes of the current form's header need no such step and are read from `bytes` directly.
    std::vector<std::uint8_t> Finish() {
        stream.EndSection();
        return ToVector(bytes);
    }

    // The order of the members matters: the sink is built on `bytes` and the output on the sink,
    // and members are built in the order they are declared.
    RkgArray<std::uint8_t> bytes;
    RkgMemoryOutputSink sink{bytes};
    RkgOutputBuffer out;
    RkSerialization stream;
};

}  // namespace

TEST(PrcHeaderWriteTest, CurrentFormBytesAreTheVersionsAndBothUuids) {
    RkSerializationWriteContext context;
    RkgCountedPtr<RkFileStructure> structure(new RkFileStructure());
    // Must come before the two UUID setters: the record keeps the UUIDs in its file structure, and
    // without one a set is lost.
    context.FileStructureRecord().SetFileStructure(structure.GetPointer());
    context.FileStructureRecord().SetFileStructureUuid(RkUuid{1, 2, 3, 4});
    context.FileStructureRecord().SetApplicationUuid(RkUuid{5, 6, 7, 8});
    MemoryWrite write(context);
    RkStringCodingBlock& block = write.stream.CodingBlock();
    // 3 bytes of magic, two versions of 4 and two UUIDs of 16 make 43.
    EXPECT_EQ(WritePrcHeaderBytes(block, write.stream), 43u);
    // The seed is the last word of the file structure UUID {1, 2, 3, 4}. The current form uses it
    // without a scramble table.
    EXPECT_EQ(block.Seed, 4u);
    EXPECT_FALSE(block.HasScrambler());
    const std::vector<std::uint8_t> bytes = ToVector(write.bytes);
    // Little-endian: B6 1B is 0x1BB6 = 7094, the minimal version for reading, and 23 20 is 0x2023
    // = 8227, the version of the writer.
    std::vector<std::uint8_t> expected = {'P', 'R', 'C', 0xB6, 0x1B, 0, 0, 0x23, 0x20, 0, 0};
    // Words 1 to 4 are the file structure UUID and 5 to 8 the application UUID, so an exchange of
    // the two would show.
    for (std::uint8_t word = 1; word <= 8; ++word) {
        expected.insert(expected.end(), {word, 0, 0, 0});
    }
    ASSERT_EQ(bytes, expected);

    CurrentReader reader(bytes);
    RkgCountedPtr<RkFileStructure> read(new RkFileStructure());
    // The reading side needs a file structure as well, or the UUIDs it reads would have no place
    // to be kept.
    reader.context.FileStructureRecord().SetFileStructure(read.GetPointer());
    ASSERT_EQ(ReadPrcHeaderWithApplication(reader.stream.HeaderRecord(), reader.stream), 1u);
    const RkSerializationFileInfo& info = reader.context.FileInfo();
    EXPECT_EQ(info.Version, 8227u);
    EXPECT_EQ(info.MinimalVersionForRead, 7094u);
    EXPECT_EQ(info.SecondVersion, 8227u);
    EXPECT_EQ(*reader.context.FileStructureRecord().GetFileStructureUuid(), (RkUuid{1, 2, 3, 4}));
    EXPECT_EQ(*reader.context.FileStructureRecord().GetApplicationUuid(), (RkUuid{5, 6, 7, 8}));
    EXPECT_EQ(reader.stream.HeaderRecord().Seed, 4u);

    // Without a file structure both UUIDs are zero; without a context nothing is written.
    RkSerializationWriteContext bare;
    MemoryWrite zero(bare);
    ASSERT_EQ(WritePrcHeaderBytes(zero.stream.CodingBlock(), zero.stream), 43u);
    const std::vector<std::uint8_t> zeroBytes = ToVector(zero.bytes);
    // The UUIDs begin at byte 11, after the magic and the versions, and fill the remaining 32
    // bytes.
    EXPECT_EQ(std::vector<std::uint8_t>(zeroBytes.begin() + 11, zeroBytes.end()), std::vector<std::uint8_t>(32, 0));
    RkSerialization unbound;
    EXPECT_EQ(WritePrcHeaderBytes(unbound.CodingBlock(), unbound), 0u);
}

TEST(PrcHeaderWriteTest, LegacyHeaderReadsBackWithItsFields) {
    // The seed of an old-form header comes from the clock, so the clock is held still to make it a
    // known number.
    PinnedWriteClock clock;
    struct Case {
        const char* name;
        std::uint32_t version;
        bool compressed;
        std::uint8_t flags;
        std::uint32_t compressionVersion;  // read back
    };
    // 3093 cannot store that it is compressed, so it reads back as uncompressed with compression
    // version 0. From 3094 on a compressed file gives the writer's own 8227 and an uncompressed
    // one repeats the file's version.
    const Case cases[] = {
        {"3093 has no Boolean", 3093, true, 0x00, 0},
        {"5000 uncompressed", 5000, false, 0x00, 5000},
        {"5000 compressed", 5000, true, 0x00, 8227},
        {"flags whole", 6100, false, 0x07, 6100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RkSerializationWriteContext context(c.version);
        context.FileInfo().SetBrepCompressed(c.compressed);
        context.FileInfo().Flags = c.flags;
        MemoryWrite write(context);
        RkStringCodingBlock& block = write.stream.CodingBlock();
        ASSERT_EQ(WriteLegacyHeader(block, write.stream), 1u);
        EXPECT_EQ(block.Seed, static_cast<std::uint64_t>(PinnedWriteClock::kSeconds));
        EXPECT_TRUE(block.HasScrambler());

        PlainReader reader(write.Finish(), 0);
        // The read version is global, so what an earlier case or test left is cleared first.
        SetXKReadVersion(0);
        ASSERT_EQ(ReadLegacyHeader(reader.stream.HeaderRecord(), reader.stream), 1u);
        EXPECT_EQ(reader.stream.GetStatus(), 0u);
        const RkSerializationFileInfo& info = reader.context.FileInfo();
        EXPECT_EQ(reader.stream.HeaderRecord().Seed, 1767225600u);
        EXPECT_EQ(info.Version, c.version);
        EXPECT_EQ(info.CompressionVersion, c.compressionVersion);
        // Compression is lost on the way only where the header has no Boolean for it.
        EXPECT_EQ(info.IsBrepCompressed(), c.compressed && c.version >= 3094);
        EXPECT_EQ(info.Flags, c.flags);
        // The reader builds the table the writer scrambles with.
        EXPECT_EQ(std::vector<std::uint8_t>(block.Table, block.Table + 256),
                  std::vector<std::uint8_t>(reader.stream.HeaderRecord().Table,
                                            reader.stream.HeaderRecord().Table + 256));
    }
}

TEST(PrcHeaderWriteTest, LegacyHeaderOnlyBelowTheCurrentForm) {
    // 6300 is the first version without an old-form header, so the writer must decline before it
    // puts out a single bit.
    RkSerializationWriteContext current(6300);
    MemoryWrite write(current);
    EXPECT_EQ(WriteLegacyHeader(write.stream.CodingBlock(), write.stream), 0u);
    // With no write context there is no version to decide by, and the writer declines too.
    RkSerialization unbound;
    EXPECT_EQ(WriteLegacyHeader(unbound.CodingBlock(), unbound), 0u);
    EXPECT_TRUE(write.Finish().empty());
}

TEST(PrcHeaderWriteTest, StreamPreambleIsTheLegacyHeaderReadByTheReadersPreamble) {
    PinnedWriteClock clock;
    for (const bool itemBlocks : {false, true}) {
        SCOPED_TRACE(itemBlocks);
        RkSerializationWriteContext context(6150);
        context.FileInfo().SetItemBlocks(itemBlocks);
        // The item blocks are set in two places, the flag that goes into the header and the
        // context's own mode, and the case keeps them equal.
        context.ItemBlockMode = itemBlocks;
        MemoryWrite write(context);
        WriteStreamPreamble(write.stream);
        PlainReader reader(write.Finish(), 0);
        // The reader is given nothing but the stream, so the version and the flag checked below
        // can only come from the preamble's bytes.
        EXPECT_EQ(ReadStreamPreamble(reader.stream), 1);
        EXPECT_EQ(reader.context.FileInfo().Version, 6150u);
        EXPECT_EQ(reader.context.FileInfo().HasItemBlocks(), itemBlocks);
    }
}
