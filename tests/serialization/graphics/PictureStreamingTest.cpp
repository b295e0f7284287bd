// Pictures in PRC: the uncompressed-file entry they register and name, the
// bitmap size check, pictures sharing bytes, unknown formats.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "rkgeom/stream/RkgCompressor.h"
#include "serialization/graphics/RkPictureStreaming.h"
#include "support/PrcEntityStreams.h"
#include "support/SessionTest.h"
#include "visual/materials/RkPicture.h"

namespace {

using palvex::test::PrcEntityReader;
using palvex::test::PrcEntityWriter;

// Sends pictures through a PRC write and read in memory and checks what comes back.
// PictureRoundTrip registers the bytes of its pictures with the write context and then writes the
// entities; FillFiles hands those files to a reader's context, and ReadPicture takes one entity
// off the stream per call. Pictures and bytes are joined by the position of a file in the list, so
// the files must reach the reader in the order in which they were registered.
class PictureStreamingTest : public palvex::test::SessionTest {};

// Byte i is i * 7 + 1 cut to 8 bits: 1, 8, 15, and 4 for i = 37, where 260 wraps. Equal counts
// give equal contents, which is how two pictures come to share a file.
RkgArray<std::uint8_t> Bytes(std::uint32_t count) {
    RkgArray<std::uint8_t> bytes;
    for (std::uint32_t i = 0; i < count; ++i) {
        bytes.Append(static_cast<std::uint8_t>(i * 7 + 1));
    }
    return bytes;
}

RkgCountedPtr<RkPicture> Picture(std::uint32_t format, std::uint32_t bytes, std::uint32_t width,
                                 std::uint32_t height) {
    RkgCountedPtr<RkPicture> picture;
    RkPicture::CreateRaw(format, Bytes(bytes), width, height, picture);
    return picture;
}

// The pictures prepared and written one after the other; the read context
// gets the write context's files, bitmaps deflated as the file header keeps
// them.
struct PictureRoundTrip {
    explicit PictureRoundTrip(const std::vector<RkgCountedPtr<RkPicture>>& pictures) : writer(8137) {
        // Every picture is prepared before the first is written, since an entity names its bytes
        // by the entry that preparing registered.
        for (const RkgCountedPtr<RkPicture>& picture : pictures) {
            picture->PrepareWritePRC(writer.context);
        }
        bytes = writer.Write([&](RkSerialization& s) {
            for (const RkgCountedPtr<RkPicture>& picture : pictures) {
                picture->WritePRC(s);
            }
        });
    }
    void FillFiles(PrcEntityReader& reader) const {
        const RkgArray<RkUncompressedFile>& files = writer.context.UncompressedFiles();
        for (std::uint32_t i = 0; i < files.size; ++i) {
            RkgArray<std::uint8_t> block;
            // Only raw bitmaps are deflated; other bytes go over as they stand. Each entry gives
            // one block, so the indices in the entities still fit.
            if (files[i].RawBitmap != 0) {
                RkgCompressor().Deflate(files[i].Bytes.data, files[i].Bytes.size, block);
            } else {
                block = files[i].Bytes;
            }
            reader.context.UncompressedFiles().Append(block);
        }
    }
    PrcEntityWriter writer;
    std::vector<std::uint8_t> bytes;
};

std::uint32_t ReadPicture(PrcEntityReader& reader, RkPicture& picture) {
    std::uint32_t code = 0;
    // ReadPRC starts after the entity code, so the code has to be taken off the stream first.
    EXPECT_EQ(reader.stream.ReadUnsignedInteger(code), 1u);
    EXPECT_EQ(code, 703u);
    return picture.ReadPRC(reader.stream);
}

TEST_F(PictureStreamingTest, RawBitmapMustHoldItsPixels) {
    struct Case {
        std::uint32_t bytes;
        std::uint32_t answer;
    };
    // 4 x 4 pixels at three bytes each need 48 bytes, so 47 is the largest size that must fail.
    for (const Case c : {Case{47, 0}, Case{48, 1}}) {
        SCOPED_TRACE(c.bytes);
        const PictureRoundTrip trip({Picture(4, c.bytes, 4, 4)});
        PrcEntityReader reader(trip.bytes, 8137);
        trip.FillFiles(reader);
        RkPicture read;
        EXPECT_EQ(ReadPicture(reader, read), c.answer);
        // Holds for the failing case too: the 47 bytes stay in the picture although the read
        // answers 0.
        EXPECT_EQ(read.Data().size, c.bytes);  // inflated
        EXPECT_EQ(read.Format(), 4u);
        if (c.answer == 0) {
            EXPECT_NE(reader.Status(), 0u);
        }
    }
}

TEST_F(PictureStreamingTest, PicturesSharingBytesWriteOneFileAndBothReadThem) {
    const RkgCountedPtr<RkPicture> first = Picture(2, 20, 0, 0);
    const RkgCountedPtr<RkPicture> second = Picture(2, 20, 0, 0);
    const RkgCountedPtr<RkPicture> other = Picture(3, 12, 0, 0);
    const PictureRoundTrip trip({first, second, other});
    // The first two pictures hold the same 20 bytes and share entry 0; the third has 12 bytes and
    // takes entry 1.
    ASSERT_EQ(trip.writer.context.UncompressedFiles().size, 2u);
    EXPECT_EQ(FindUncompressedFile(trip.writer.context, first->Data(), false), 0);
    EXPECT_EQ(FindUncompressedFile(trip.writer.context, first->Data(), true), -1);
    PrcEntityReader reader(trip.bytes, 8137);
    trip.FillFiles(reader);
    for (const RkgCountedPtr<RkPicture>& expected : {first, second, other}) {
        RkPicture read;
        ASSERT_EQ(ReadPicture(reader, read), 1u);
        EXPECT_TRUE(read.IsSame(*expected, true));
    }
    // Reading a picture must leave the file in the context, because the second picture still needs
    // it after the first.
    EXPECT_EQ(reader.context.UncompressedFiles()[0].size, 20u);
}

TEST_F(PictureStreamingTest, UnknownFormatsReadAsNoFormat) {
    for (const std::int32_t prcFormat : {-1, 6}) {
        SCOPED_TRACE(prcFormat);
        RkPicture base;
        PrcEntityWriter writer(8137);
        // The entity is put together field by field, as a format number outside the known ones has
        // to reach the reader unchanged.
        const std::vector<std::uint8_t> bytes = writer.Write([&](RkSerialization& s) {
            s.WriteUnsignedInteger(703);
            base.WriteBaseContent(s);
            s.WriteInteger(prcFormat);
            s.WriteUnsignedInteger(0);
            s.WriteUnsignedInteger(2);
            s.WriteUnsignedInteger(2);
        });
        PrcEntityReader reader(bytes, 8137);
        RkPicture read;
        ASSERT_EQ(ReadPicture(reader, read), 1u);
        EXPECT_EQ(read.Format(), 0u);
        EXPECT_EQ(read.Data().size, 0u);
        EXPECT_EQ(read.Width(), 2u);
    }
}

TEST_F(PictureStreamingTest, FileIndexPastTheListLeavesNoBytesAndHugeSizesFail) {
    // 65535 * 65535 is 4294836225, which just fits in 32 bits; at two or more bytes a pixel the
    // size no longer does, so a wrapped product must not pass the check.
    const PictureRoundTrip trip({Picture(6, 4, 0xFFFF, 0xFFFF)});
    PrcEntityReader reader(trip.bytes, 8137);  // no files given
    RkPicture read;
    EXPECT_EQ(ReadPicture(reader, read), 0u);
    EXPECT_EQ(read.Data().size, 0u);
    EXPECT_NE(reader.Status(), 0u);
}

}  // namespace
