// The native records of the drawing entities: curves, curves on a plane,
// point sets, placed pictures and filled areas. Each opens with its type id
// and the topology item's data; geometry travels in its plain form below
// 6300 and in its flagged form from 6300, where a picture also becomes a
// reference into the file structure's picture table.

#include <algorithm>
#include <cstdint>

#include "base/RkTypeIds.h"
#include "rkgeom/core/RkgGeometryCodes.h"
#include "rkgeom/curves/RkgGeometry.h"
#include "streaming/NativeTopologyAccess.h"
#include "streaming/RkDeserialization.h"
#include "streaming/RkDeserializationContext.h"
#include "streaming/RkSerialization.h"
#include "streaming/RkSerializationWriteContext.h"
#include "serialization/drawings/DrawingRecordSupport.h"
#include "visual/materials/RkPicture.h"
#include "visual/materials/RkPictures.h"
#include "visual/drawing/RkDrwCurve.h"
#include "visual/drawing/RkDrwFilledArea.h"
#include "visual/drawing/RkDrwPicture.h"
#include "visual/drawing/RkDrwVertices.h"

namespace {

using palvex::detail::FailPrcRead;
using palvex::detail::kDrawingPrcFormVersion;

// From this version a drawing curve carries its trim interval.
constexpr std::uint32_t kIntervalVersion = 5342;
// Inline picture formats whose bytes travel as one block.
constexpr std::int32_t kPngFormat = 2;
// Both format values are stored in records below 6300, so changing one would make ReadPictureBytes
// take the bytes of existing streams in the wrong form.
constexpr std::int32_t kJpegFormat = 3;
// Inline bytes are read in pieces of this size, so that a false count
// allocates no more than the bytes that really arrive.
constexpr std::uint32_t kPictureChunk = std::uint32_t{64} << 10;
// Smallest coded size of a Point2: two Doubles of a bit each.
constexpr std::uint32_t kPointBits = 2;
// Smallest coded size of an inline picture byte.
constexpr std::uint32_t kByteBits = 8;

// RkDrwPicture::SerializeContent and ReadPictureBytes both rely on this test, which keeps the
// written and the read layout of the bytes the same.
bool IsBlockFormat(std::int32_t format) { return format == kPngFormat || format == kJpegFormat; }

// `count` bytes, one block read from the input for the block formats, else
// one Character each; appended to `bytes` as they arrive.
bool ReadPictureBytes(RkDeserialization& stream, std::int32_t format, std::uint32_t count,
                      RkgArray<std::uint8_t>& bytes) {
    // A format other than the two block ones, whatever its value, is read byte by byte here;
    // StorePictureFromData gets the format later and can still refuse the picture.
    if (!IsBlockFormat(format)) {
        for (std::uint32_t i = 0; i < count; ++i) {
            std::uint8_t byte = 0;
            if (stream.ReadCharacter(byte) == 0) {
                palvex::detail::ListElementFailed(stream);
                return false;
            }
            if (!palvex::detail::GuardAllocation(stream, [&] {
                    bytes.Append(byte);
                    return true;
                })) {
                return false;
            }
        }
        return true;
    }
    // `done` moves on by the piece just read. A count of 150000 is read as 65536, 65536 and 18928
    // bytes; a count of 0 skips the loop and succeeds with nothing appended.
    for (std::uint32_t done = 0; done < count;) {
        const std::uint32_t piece = std::min(kPictureChunk, count - done);
        const std::uint32_t at = bytes.size;
        if (!palvex::detail::GuardAllocation(stream, [&] {
                if (bytes.capacity < at + piece) {
                    bytes.Reserve(std::max(at + piece, palvex::detail::NextListCapacity(bytes.capacity, count, 1)));
                }
                return true;
            })) {
            return false;
        }
        // The piece lands in reserved space beyond `size`, which is raised afterwards, so a failed
        // read leaves just the complete pieces counted. bytes.data must be fetched after Reserve,
        // which may move the buffer.
        if (stream.ReadBytes(piece, bytes.data + at) == 0) {
            return false;
        }
        bytes.size = at + piece;
        done += piece;
    }
    return true;
}

}  // namespace

// ---- curves ----

void RkDrwCurve::Serialize(RkSerialization& stream) {
    stream.WriteTypeId(kRkDrwCurveType);
    SerializeContent(stream);
}

void RkDrwCurve::SerializeContent(RkSerialization& stream) {
    SerializeTopoItemData(stream);
    palvex::detail::WriteDrawingGeometry(stream, curve.GetPointer());
    // RkDrwCurve3D reuses this content, so from 5342 its plane comes after the interval, and below
    // that right after the curve.
    if (stream.GetVersion() >= kIntervalVersion) {
        trim.Serialize(stream);
    }
}

std::uint32_t RkDrwCurve::Deserialize(RkDeserialization& stream) {
    if (RkTopoItem::Deserialize(stream) == 0) {
        return FailPrcRead(stream);
    }
    // Read into a local because SetCurve can refuse the curve. When none was written, SetCurve is
    // not called and the entity keeps the curve it had.
    RkgCountedPtr<RkgCurve> read;
    if (!palvex::detail::ReadDrawingCurve(stream, read)) {
        return 0;
    }
    // A curve of the other dimension has no place in this entity.
    if (read && SetCurve(read.GetPointer()) != 0) {
        return FailPrcRead(stream);
    }
    // The interval is read after SetCurve, so the stored one is what the entity ends up with,
    // whatever setting the curve did to it.
    if (stream.GetVersion() >= kIntervalVersion && trim.Deserialize(stream) == 0) {
        return FailPrcRead(stream);
    }
    return 1;
}

void RkDrwCurve3D::Serialize(RkSerialization& stream) {
    stream.WriteTypeId(kRkDrwCurve3DType);
    SerializeContent(stream);
}

void RkDrwCurve3D::SerializeContent(RkSerialization& stream) {
    RkDrwCurve::SerializeContent(stream);
    palvex::detail::WriteDrawingGeometry(stream, plane.GetPointer());
}

std::uint32_t RkDrwCurve3D::Deserialize(RkDeserialization& stream) {
    if (RkDrwCurve::Deserialize(stream) == 0) {
        return 0;
    }
    RkgCountedPtr<RkgSurface> read;
    if (!palvex::detail::ReadDrawingSurface(stream, read)) {
        return 0;
    }
    // ReadDrawingSurface can yield other kinds of surface, but this entity takes a plane alone. A
    // null `read` passes the check and goes on to SetSurface, unlike a null curve, which
    // RkDrwCurve::Deserialize does not set.
    if (read && !read->IsOfType(RkgTypePlane)) {
        return FailPrcRead(stream);
    }
    SetSurface(read.GetPointer());
    return 1;
}

// ---- points ----

void RkDrwVertices::Serialize(RkSerialization& stream) {
    stream.WriteTypeId(kRkDrwVerticesType);
    SerializeContent(stream);
}

void RkDrwVertices::SerializeContent(RkSerialization& stream) {
    SerializeTopoItemData(stream);
    stream.WriteUnsignedInteger(points.size);
    for (std::uint32_t i = 0; i < points.size; ++i) {
        points.data[i].Serialize(stream);
    }
}

std::uint32_t RkDrwVertices::Deserialize(RkDeserialization& stream) {
    std::uint32_t count = 0;
    // The count is read just when the item's data came through. Points have no Boolean in front,
    // so the check uses two bits an entry: a count of 1000 needs at least 2000 bits left in the
    // stream, or it is refused before any point is read.
    if (RkTopoItem::Deserialize(stream) == 0 || !palvex::detail::ReadCount(stream, kPointBits, count)) {
        return FailPrcRead(stream);
    }
    return palvex::detail::ReadElements(stream, count, points,
                                        [&](Point2& point) { return point.Deserialize(stream) != 0; })
               ? 1
               : FailPrcRead(stream);
}

// ---- pictures ----

void RkDrwPicture::PrepareSerialize(RkSerializationWriteContext& context) {
    RkTopoItem::PrepareSerialize(context);
    // Announces the session's picture so that GetWritePictureIndex can give the index it has in
    // the file when SerializeContent runs.
    context.PrepareWritePicture(pictureIndex);
}

void RkDrwPicture::Serialize(RkSerialization& stream) {
    stream.WriteTypeId(kRkDrwPictureType);
    SerializeContent(stream);
}

void RkDrwPicture::SerializeContent(RkSerialization& stream) {
    SerializeTopoItemData(stream);
    if (stream.GetVersion() >= kDrawingPrcFormVersion) {
        const RkSerializationWriteContext* const context = stream.GetWriteContext();
        // Without a write context there is no table to map into, and -1 is written in place of an
        // index. The fields after it are written all the same, so the reader finds the same
        // layout.
        stream.WriteInteger(context != nullptr ? context->GetWritePictureIndex(static_cast<std::int32_t>(pictureIndex))
                                               : -1);
        size.Serialize(stream);
        secondPoint.Serialize(stream);
        return;
    }
    // Below 6300 the picture itself travels. Its format has to come before the bytes, because the
    // reader chooses between one block and single Characters by it.
    const RkPicture& picture = GetPicture();
    const auto format = static_cast<std::int32_t>(picture.Format());
    stream.WriteInteger(format);
    stream.WriteUnsignedInteger(picture.Width());
    stream.WriteUnsignedInteger(picture.Height());
    size.Serialize(stream);
    secondPoint.Serialize(stream);
    const RkgArray<std::uint8_t>& bytes = picture.Data();
    stream.WriteUnsignedInteger(bytes.size);
    if (IsBlockFormat(format)) {
        stream.WriteByteArray(bytes.size, bytes.data);
        return;
    }
    for (std::uint32_t i = 0; i < bytes.size; ++i) {
        stream.WriteCharacter(bytes.data[i]);
    }
}

std::uint32_t RkDrwPicture::Deserialize(RkDeserialization& stream) {
    if (RkTopoItem::Deserialize(stream) == 0) {
        return FailPrcRead(stream);
    }
    if (stream.GetVersion() >= kDrawingPrcFormVersion) {
        std::int32_t index = -1;
        if (stream.ReadInteger(index) == 0 || size.Deserialize(stream) == 0 || secondPoint.Deserialize(stream) == 0) {
            return FailPrcRead(stream);
        }
        RkDeserializationContext* const context = stream.GetReadContext();
        // The file's index is mapped back to a session index once the whole record is read, so a
        // failed read leaves pictureIndex as it was. Without a read context there is nothing to
        // map with and the entity gets kNoPicture.
        pictureIndex = context != nullptr ? context->GraphicsRemap().GetReadPictureIndex(index) : kNoPicture;
        return 1;
    }
    std::int32_t format = 0;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint32_t count = 0;
    if (stream.ReadInteger(format) == 0 || stream.ReadUnsignedInteger(width) == 0 ||
        stream.ReadUnsignedInteger(height) == 0 || size.Deserialize(stream) == 0 ||
        secondPoint.Deserialize(stream) == 0 || !palvex::detail::ReadCount(stream, kByteBits, count)) {
        return FailPrcRead(stream);
    }
    RkgArray<std::uint8_t> bytes;
    if (!ReadPictureBytes(stream, format, count, bytes)) {
        return FailPrcRead(stream);
    }
    std::uint32_t index = kNoPicture;
    std::uint32_t stored = 1;
    // `stored` starts at 1 and becomes 0 when StorePictureFromData succeeds, so an allocation
    // failure and a refused picture both end in the failure below. pictureIndex is changed after
    // that.
    if (!palvex::detail::GuardAllocation(stream, [&] {
            stored = RkPictures::StorePictureFromData(static_cast<std::uint32_t>(format), bytes, width, height, index);
            return true;
        }) ||
        stored != 0) {
        return FailPrcRead(stream);
    }
    pictureIndex = index;
    return 1;
}

// ---- filled areas ----

void RkDrwFilledArea::Serialize(RkSerialization& stream) {
    stream.WriteTypeId(kRkDrwFilledAreaType);
    SerializeContent(stream);
}

void RkDrwFilledArea::SerializeContent(RkSerialization& stream) {
    SerializeTopoItemData(stream);
    // Null curves are counted and written as none, and the reader skips them: three curves with
    // one null come back as two.
    stream.WriteUnsignedInteger(curves.size);
    for (std::uint32_t i = 0; i < curves.size; ++i) {
        palvex::detail::WriteDrawingGeometry(stream, curves.data[i].GetPointer());
    }
    stream.WriteInteger(static_cast<std::int32_t>(areaMode));
    const RkSerializationWriteContext* const context = stream.GetWriteContext();
    // Like the picture index, the pattern's session index is mapped through the context, with -1
    // standing in when there is none.
    stream.WriteInteger(context != nullptr ? context->GetWritePatternIndex(static_cast<std::int32_t>(patternIndex))
                                           : -1);
    stream.WriteDouble(angle);
    stream.WriteDouble(scale);
    stream.WriteBool(flag);
}

std::uint32_t RkDrwFilledArea::Deserialize(RkDeserialization& stream) {
    std::uint32_t count = 0;
    // An entry is at least a Boolean or an UnsignedInteger of a bit.
    if (RkTopoItem::Deserialize(stream) == 0 || !palvex::detail::ReadCount(stream, 1, count)) {
        return FailPrcRead(stream);
    }
    for (std::uint32_t i = 0; i < count; ++i) {
        RkgCountedPtr<RkgCurve> read;
        if (!palvex::detail::ReadDrawingCurve(stream, read)) {
            // ReadDrawingCurve has already traced the failure and set the input status, so it is
            // just passed on. Curves read before it stay in the list.
            return 0;
        }
        if (read && !palvex::detail::GuardAllocation(stream, [&] {
                curves.Append(read);
                return true;
            })) {
            return 0;
        }
    }
    std::int32_t mode = 0;
    std::int32_t pattern = -1;
    double readAngle = 0.0;
    double readScale = 0.0;
    if (stream.ReadInteger(mode) == 0 || stream.ReadInteger(pattern) == 0 || stream.ReadDouble(readAngle) == 0 ||
        stream.ReadDouble(readScale) == 0 || stream.ReadBool(flag) == 0) {
        return FailPrcRead(stream);
    }
    // The setters can refuse a value, so angle and scale pass through locals. areaMode and
    // patternIndex are set after both are accepted; `flag` and the curves may have changed by
    // then.
    if (SetAngle(readAngle) != 0 || SetScale(readScale) != 0) {
        return FailPrcRead(stream);
    }
    areaMode = static_cast<std::uint32_t>(mode);
    RkDeserializationContext* const context = stream.GetReadContext();
    patternIndex = context != nullptr ? GetReadPatternIndex(context->GraphicsRemap(), pattern) : kNoPattern;
    return 1;
}
