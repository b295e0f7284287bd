// The PRC form of pictures: the bytes travel as an uncompressed file of the
// file structure, named by position.

#include "serialization/graphics/GraphicsValueReads.h"
#include "serialization/graphics/RkPictureStreaming.h"

#include <cstring>

#include "rkgeom/stream/RkgCompressor.h"
#include "rkgeom/stream/RkgInputBuffer.h"
#include "streaming/RkDeserialization.h"
#include "streaming/RkDeserializationContext.h"
#include "streaming/RkPrcBaseContent.h"
#include "streaming/RkSerialization.h"
#include "streaming/RkSerializationWriteContext.h"
#include "visual/materials/RkPicture.h"

namespace {

using palvex::detail::FailPrcRead;

constexpr std::uint32_t kPictureCode = 703;
// The four bitmap formats are consecutive, 4 to 7. IsBitmap tests them as a range and
// BytesPerPixel indexes its table by the distance from the first, so both depend on this order.
constexpr std::uint32_t kFirstBitmapFormat = 4;
constexpr std::uint32_t kLastBitmapFormat = 7;

bool IsBitmap(std::uint32_t format) { return format >= kFirstBitmapFormat && format <= kLastBitmapFormat; }

// RGB, RGBA, grey, grey and alpha.
std::uint32_t BytesPerPixel(std::uint32_t format) {
    // Callers must check IsBitmap first, since the table has just four entries: format 5 gives
    // bytes[1], which is 4, while a format below 4 would wrap around to a huge index.
    constexpr std::uint32_t bytes[] = {3, 4, 1, 2};
    return bytes[format - kFirstBitmapFormat];
}

bool SameBytes(const RkgArray<std::uint8_t>& a, const RkgArray<std::uint8_t>& b) {
    // Sizes are compared first, so memcmp never reads past the shorter array. Two empty arrays are
    // equal without the call, as their data pointers may be null.
    return a.size == b.size && (a.size == 0 || std::memcmp(a.data, b.data, a.size) == 0);
}

// Whether `size` bytes hold the bitmap, every product checked before it is
// taken.
bool BitmapFits(std::uint32_t format, std::uint32_t width, std::uint32_t height, std::uint32_t size) {
    // Widened to 64 bits before multiplying, so the product of two 32-bit sizes cannot overflow.
    // Capping it at 32 bits keeps the next product, by at most 4, in range too. A 640 by 480 RGB
    // image needs 307200 * 3 = 921600 bytes. A zero width or height needs none and fits.
    const std::uint64_t pixels = std::uint64_t{width} * height;
    if (pixels > 0xFFFFFFFFu) {
        return false;
    }
    const std::uint64_t needed = pixels * BytesPerPixel(format);
    return needed <= 0xFFFFFFFFu && needed <= size;
}

}  // namespace

std::int32_t FindUncompressedFile(const RkSerializationWriteContext& context, const RkgArray<std::uint8_t>& bytes,
                                  bool rawBitmap) {
    const RkgArray<RkUncompressedFile>& files = context.UncompressedFiles();
    for (std::uint32_t i = 0; i < files.size; ++i) {
        const RkUncompressedFile& file = files[static_cast<std::int32_t>(i)];
        // The flag is part of the match: equal bytes stored once as a raw bitmap and once as a
        // finished file stay two entries, because ReadPRC tries to inflate a block only for the
        // bitmap formats.
        if ((file.RawBitmap != 0) == rawBitmap && SameBytes(file.Bytes, bytes)) {
            return static_cast<std::int32_t>(i);
        }
    }
    return -1;
}

std::uint32_t RkPicture::PrepareWritePRC(RkSerializationWriteContext& context) {
    RkPRCBase::PrepareWritePRC(context);
    const bool raw = IsBitmap(format);
    // Pictures with equal bytes and the same flag share one entry. New entries go to the end, so
    // positions already found stay valid. This has to run before WritePRC, which looks up the
    // entry by content and adds nothing itself.
    if (FindUncompressedFile(context, data, raw) < 0) {
        RkUncompressedFile file;
        file.Bytes = data;
        file.RawBitmap = raw ? 1 : 0;
        context.UncompressedFiles().Append(file);
    }
    return 1;
}

void RkPicture::WritePRC(RkSerialization& stream) {
    stream.WriteUnsignedInteger(kPictureCode, "PRC_TYPE_GRAPH_Picture");
    WriteBaseContent(stream);
    // PRC numbers the formats two lower: bitmap formats 4 to 7 travel as 2 to 5. The value is
    // signed because formats 0 and 1 give -2 and -1.
    stream.WriteInteger(static_cast<std::int32_t>(format) - 2);
    const RkSerializationWriteContext* context = stream.GetWriteContext();
    const std::int32_t position = context != nullptr ? FindUncompressedFile(*context, data, IsBitmap(format)) : -1;
    // Positions travel one higher so that 0 can mean no file: the first entry is written as 1. A
    // missing write context or an entry that was never prepared also gives 0.
    stream.WriteUnsignedInteger(position < 0 ? 0 : static_cast<std::uint32_t>(position) + 1);
    stream.WriteUnsignedInteger(width);
    stream.WriteUnsignedInteger(height);
}

std::uint32_t RkPicture::ReadPRC(RkDeserialization& stream) {
    if (RkPRCBase::ReadPRC(stream) == 0) {
        return FailPrcRead(stream);
    }
    std::int32_t prcFormat = 0;
    std::uint32_t position = 0;
    if (stream.ReadInteger(prcFormat) == 0 || stream.ReadUnsignedInteger(position) == 0) {
        return FailPrcRead(stream);
    }
    FromPRCFormat(static_cast<std::uint32_t>(prcFormat), format);
    RkDeserializationContext* context = stream.GetReadContext();
    // The test for 0 must come first, as 0 - 1 would wrap around in unsigned arithmetic. A
    // position beyond the table is not an error in itself: the picture keeps the bytes it had.
    if (position != 0 && context != nullptr && position - 1 < context->UncompressedFiles().size) {
        const RkgArray<std::uint8_t>& block = context->UncompressedFiles()[static_cast<std::int32_t>(position - 1)];
        // Each picture takes its own copy: the block stays for the pictures
        // that share it.
        if (!palvex::detail::GuardAllocation(stream, [&] {
                RkgArray<std::uint8_t> inflated;
                // Inflates into a local array, so `data` is replaced only by a complete, non-empty
                // result. If a bitmap block does not inflate, the next branch takes its bytes as
                // stored, provided that the picture holds none yet.
                if (IsBitmap(format) && block.size != 0 &&
                    RkgDecompressor().Inflate(block.data, block.size, inflated) && inflated.size != 0) {
                    palvex::detail::TakeArray(data, inflated);
                } else if (data.size == 0 && block.size != 0) {
                    RkgArray<std::uint8_t> copy(block);
                    palvex::detail::TakeArray(data, copy);
                }
                return true;
            })) {
            return 0;
        }
    }
    if (stream.ReadUnsignedInteger(width) == 0 || stream.ReadUnsignedInteger(height) == 0) {
        return FailPrcRead(stream);
    }
    if (stream.ReadSchemaForType(kPictureCode) == 0) {
        return FailPrcRead(stream);
    }
    // This check can only be made here, because width and height follow the file position in the
    // stream. Later code can then rely on a bitmap's data covering all its pixels; other formats
    // are not measured.
    if (IsBitmap(format) && !BitmapFits(format, width, height, data.size)) {
        return FailPrcRead(stream);
    }
    return 1;
}
