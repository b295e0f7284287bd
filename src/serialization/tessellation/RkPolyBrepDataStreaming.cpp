// The own format of poly B-rep data and of the triangle entities and style
// ranges it holds. Entities travel without type ids; the point indices of
// one-normal entities as Integers, the (point, normal) pairs of the others as
// UnsignedIntegers, every float as a Double widened exactly.

#include <cstdint>

#include "rkgeom/stream/RkgDeserialization.h"
#include "streaming/RkDeserialization.h"
#include "streaming/RkDeserializationContext.h"
#include "streaming/RkGraphicsIndex.h"
#include "streaming/RkSerialization.h"
#include "streaming/RkSerializationWriteContext.h"
#include "serialization/tessellation/NativeTessReads.h"
#include "serialization/tessellation/StoredTessStreaming.h"
#include "tessellation/containers/RkPolyBrepData.h"

namespace {

// The first version whose writer puts the range list (its reader takes it
// from kRangeReadVersion: streams in between do not read back, as they
// never did).
constexpr std::uint32_t kRangeWriteVersion = 2112;
constexpr std::uint32_t kRangeReadVersion = 2172;
// Up to this version one-normal floats are read as coded values.
constexpr std::uint32_t kCodedNormalVersion = 2200;
// From this version a range's style is a graphics index.
constexpr std::uint32_t kGraphicsIndexVersion = 4181;
// From this version the pool travels only when the writer asks for it.
constexpr std::uint32_t kOptionalPoolVersion = 5081;
// Below this version a style carries its transparency.
constexpr std::uint32_t kTransparencyVersion = 5286;

// Marks a range without a style. Deserialize starts from it, PrepareSerialize skips it, and
// DeserializeContent drops a list that holds nothing else.
constexpr std::uint16_t kNoStyle = 0xFFFF;

// Marks the stream as damaged and gives the value to return, so that a reader can fail in one
// statement.
std::uint32_t Failed(RkDeserialization& stream) {
    stream.Fail(kRkgInputDamaged);
    return PALVEX_TRACE_READ();
}

// The list helpers hand their callbacks the base stream type. The cast is unchecked and holds
// because every list in these readers is started on an RkDeserialization.
RkDeserialization& Native(RkgDeserialization& stream) { return static_cast<RkDeserialization&>(stream); }

// A count, then that many elements, each read by the element's own reader.
template <class T>
bool ReadEntityList(RkDeserialization& stream, RkgArray<T>& out) {
    // The element type decides the format through its own Deserialize. An element may itself hold
    // lists, as fans and faces do, so the reading nests.
    std::uint32_t count = 0;
    return palvex::detail::ReadCount(stream, 1, count) &&
           palvex::detail::ReadGrowingList(stream, count, out, [](RkgDeserialization& in, T& element) {
               return element.Deserialize(Native(in)) != 0;
           });
}

// Counterpart of ReadEntityList: the size, then the elements in order with nothing between them. A
// reader can find the next element only by reading the current one completely, so the two sides of
// every element type must stay in step.
template <class T>
void WriteEntityList(RkSerialization& stream, const RkgArray<T>& list) {
    stream.WriteUnsignedInteger(list.size);
    for (std::uint32_t i = 0; i < list.size; ++i) {
        list.data[i].Serialize(stream);
    }
}

void WritePairs(RkSerialization& stream, const RkgArray<PointNormalIndex>& pairs) {
    WriteEntityList(stream, pairs);
}

// The cast keeps the 32 bits: an index of 0xFFFFFFFF travels as -1 and ReadSignedIndex turns it
// back into 0xFFFFFFFF.
void WriteSignedIndices(RkSerialization& stream, const RkgArray<std::uint32_t>& indices) {
    stream.WriteUnsignedInteger(indices.size);
    for (std::uint32_t i = 0; i < indices.size; ++i) {
        stream.WriteInteger(static_cast<std::int32_t>(indices.data[i]));
    }
}

// Has the shape of a list callback and also serves single indices, as in TriangleOneNormal. The
// output is left alone when the read fails.
bool ReadSignedIndex(RkgDeserialization& stream, std::uint32_t& out) {
    std::int32_t value = 0;
    if (stream.ReadInteger(value) == 0) {
        return false;
    }
    out = static_cast<std::uint32_t>(value);
    return true;
}

bool ReadSignedIndices(RkDeserialization& stream, RkgArray<std::uint32_t>& out) {
    std::uint32_t count = 0;
    return palvex::detail::ReadCount(stream, 1, count) &&
           palvex::detail::ReadGrowingList(stream, count, out, ReadSignedIndex);
}

// A float of a one-normal entity: coded values in old and tessellation
// streams, plain Doubles otherwise.
bool ReadNormalFloat(RkgDeserialization& in, float& out) {
    RkDeserialization& stream = Native(in);
    double value = 0.0;
    // Both conditions are needed for the plain form. Version 2200 still takes the coded one, 2201
    // is the first to read plain Doubles, and a tessellation stream takes the coded one in any
    // version.
    const bool plain = !stream.IsTessDeserialization() && stream.GetVersion() > kCodedNormalVersion;
    if ((plain ? stream.ReadDouble(value) : stream.ReadDoubleValue(value)) == 0) {
        return false;
    }
    // Narrowing loses nothing for a plain Double that was widened from a float on writing.
    out = static_cast<float>(value);
    return true;
}

// Three values without a count, as the size is fixed. The normals of fans and stripes are lists
// and go through WriteOneNormalEntity, which does write one.
void WriteNormal(RkSerialization& stream, const float normal[3]) {
    for (int i = 0; i < 3; ++i) {
        stream.WriteDouble(static_cast<double>(normal[i]));
    }
}

bool ReadNormal(RkDeserialization& stream, float normal[3]) {
    // Read into a local copy first, so a stream that ends after one or two values leaves the
    // caller's normal whole.
    float read[3] = {0.0f, 0.0f, 0.0f};
    for (float& value : read) {
        if (!ReadNormalFloat(stream, value)) {
            return false;
        }
    }
    for (int i = 0; i < 3; ++i) {
        normal[i] = read[i];
    }
    return true;
}

// Point indices as Integers, then the normal floats with their count.
std::uint32_t WriteOneNormalEntity(RkSerialization& stream, const RkgArray<std::uint32_t>& points,
                                   const RkgArray<float>& normals) {
    // The two lists have counts of their own, neither derived from the other. Five points and
    // three floats are written as 5, five Integers, 3, three Doubles.
    WriteSignedIndices(stream, points);
    stream.WriteUnsignedInteger(normals.size);
    for (std::uint32_t i = 0; i < normals.size; ++i) {
        stream.WriteDouble(static_cast<double>(normals.data[i]));
    }
    return 1;
}

// Reads in the order of WriteOneNormalEntity: points first, then floats. When the floats fail, the
// points may already be replaced, so the entity is usable only if 1 is returned.
std::uint32_t ReadOneNormalEntity(RkDeserialization& stream, RkgArray<std::uint32_t>& points,
                                  RkgArray<float>& normals) {
    std::uint32_t count = 0;
    if (!ReadSignedIndices(stream, points) || !palvex::detail::ReadCount(stream, 1, count) ||
        !palvex::detail::ReadGrowingList(stream, count, normals, ReadNormalFloat)) {
        return PALVEX_TRACE_READ();
    }
    return 1;
}

using palvex::detail::FileLocalStyle;

}  // namespace

// ---- entities ----------------------------------------------------------------

std::uint32_t PointNormalIndex::Serialize(RkSerialization& stream) const {
    stream.WriteUnsignedInteger(point);
    stream.WriteUnsignedInteger(normal);
    return 1;
}

// Both numbers are read before either is stored, so a failure never leaves a new point beside an
// old normal.
std::uint32_t PointNormalIndex::Deserialize(RkDeserialization& stream) {
    std::uint32_t p = 0;
    std::uint32_t n = 0;
    if (stream.ReadUnsignedInteger(p) == 0 || stream.ReadUnsignedInteger(n) == 0) {
        return Failed(stream);
    }
    point = p;
    normal = n;
    return 1;
}

// No count is written, because the number of corners is fixed by the type. Changing it would
// change the format.
std::uint32_t TriangleIndices::Serialize(RkSerialization& stream) const {
    for (const PointNormalIndex& corner : corners) {
        corner.Serialize(stream);
    }
    return 1;
}

std::uint32_t TriangleIndices::Deserialize(RkDeserialization& stream) {
    for (PointNormalIndex& corner : corners) {
        // The corner has already marked the stream as damaged, so its failure is simply passed on.
        if (corner.Deserialize(stream) == 0) {
            return 0;
        }
    }
    return 1;
}

std::uint32_t TriangleOneNormal::Serialize(RkSerialization& stream) const {
    for (const std::uint32_t index : points) {
        stream.WriteInteger(static_cast<std::int32_t>(index));
    }
    WriteNormal(stream, normal);
    return 1;
}

// The indices are stored one by one as they arrive, while the normal is stored only when complete.
// After a failure the triangle can hold new points with its former normal.
std::uint32_t TriangleOneNormal::Deserialize(RkDeserialization& stream) {
    for (std::uint32_t& index : points) {
        if (!ReadSignedIndex(stream, index)) {
            return Failed(stream);
        }
    }
    return ReadNormal(stream, normal) ? 1 : Failed(stream);
}

std::uint32_t RkTriangleFan::Serialize(RkSerialization& stream) const {
    WritePairs(stream, Indices);
    return 1;
}

// The fan is nothing but its list of pairs, so success of the list is success of the entity.
// Stripes have the same form; only the list they are read into tells them apart.
std::uint32_t RkTriangleFan::Deserialize(RkDeserialization& stream) {
    return ReadEntityList(stream, Indices) ? 1 : PALVEX_TRACE_READ();
}

std::uint32_t RkTriangleStripe::Serialize(RkSerialization& stream) const {
    WritePairs(stream, Indices);
    return 1;
}

std::uint32_t RkTriangleStripe::Deserialize(RkDeserialization& stream) {
    return ReadEntityList(stream, Indices) ? 1 : PALVEX_TRACE_READ();
}

// Despite its name the type does carry normal floats, in Normals. What it lacks is a normal index
// for each point.
std::uint32_t RkTriangleFanNoNormal::Serialize(RkSerialization& stream) const {
    return WriteOneNormalEntity(stream, PointIndices, Normals);
}

std::uint32_t RkTriangleFanNoNormal::Deserialize(RkDeserialization& stream) {
    return ReadOneNormalEntity(stream, PointIndices, Normals);
}

std::uint32_t RkTriangleStripeNoNormal::Serialize(RkSerialization& stream) const {
    return WriteOneNormalEntity(stream, PointIndices, Normals);
}

std::uint32_t RkTriangleStripeNoNormal::Deserialize(RkDeserialization& stream) {
    return ReadOneNormalEntity(stream, PointIndices, Normals);
}

// The loops' pairs; the three floats and the triangulation do not travel.
std::uint32_t RkPolyFace::Serialize(RkSerialization& stream) const {
    // A list of lists: the number of loops, then each loop with its own count. Two loops of 4 and
    // 3 pairs give 2, 4, eight indices, 3, six indices, 17 values in all.
    stream.WriteUnsignedInteger(Loops.size);
    for (std::uint32_t i = 0; i < Loops.size; ++i) {
        WritePairs(stream, Loops.data[i]);
    }
    return 1;
}

std::uint32_t RkPolyFace::Deserialize(RkDeserialization& stream) {
    std::uint32_t count = 0;
    // Adapts ReadEntityList to the callback form of the outer list, so each loop is read as an
    // element that is a list itself.
    const auto readLoop = [](RkgDeserialization& in, RkgArray<PointNormalIndex>& loop) {
        return ReadEntityList(Native(in), loop);
    };
    if (!palvex::detail::ReadCount(stream, 1, count) ||
        !palvex::detail::ReadGrowingList(stream, count, Loops, readLoop)) {
        return PALVEX_TRACE_READ();
    }
    return 1;
}

// The loops hold point indices only. The single normal for the whole face follows after the last
// loop, and Deserialize relies on that order.
std::uint32_t RkPolyFaceNoNormal::Serialize(RkSerialization& stream) const {
    stream.WriteUnsignedInteger(Loops.size);
    for (std::uint32_t i = 0; i < Loops.size; ++i) {
        WriteSignedIndices(stream, Loops.data[i]);
    }
    WriteNormal(stream, Normal);
    return 1;
}

std::uint32_t RkPolyFaceNoNormal::Deserialize(RkDeserialization& stream) {
    std::uint32_t count = 0;
    const auto readLoop = [](RkgDeserialization& in, RkgArray<std::uint32_t>& loop) {
        return ReadSignedIndices(Native(in), loop);
    };
    if (!palvex::detail::ReadCount(stream, 1, count) ||
        !palvex::detail::ReadGrowingList(stream, count, Loops, readLoop)) {
        return PALVEX_TRACE_READ();
    }
    return ReadNormal(stream, Normal) ? 1 : Failed(stream);
}

// ---- style ranges --------------------------------------------------------------

std::uint32_t PolyBrepStyleRange::Serialize(RkSerialization& stream) const {
    stream.WriteInteger(first);
    stream.WriteInteger(last);
    // The version picks the form of the style and, separately, whether a transparency follows.
    // Version 3000 has an Integer and a transparency, 4500 a graphics index and a transparency,
    // 5286 a graphics index alone.
    const std::uint32_t version = stream.GetVersion();
    if (version >= kGraphicsIndexVersion) {
        WriteGraphicsIndex(stream, styleIndex);
    } else {
        stream.WriteInteger(FileLocalStyle(stream, styleIndex));
    }
    if (version < kTransparencyVersion) {
        // 255 is what gets written when GetLineStyleTransparency does not set another value.
        std::uint8_t transparency = 255;
        GetLineStyleTransparency(styleIndex, &transparency);
        stream.WriteCharacter(transparency);
    }
    return 1;
}

// Everything is read into locals and stored at the end, so a failed read leaves the range as it
// was.
std::uint32_t PolyBrepStyleRange::Deserialize(RkDeserialization& stream) {
    std::int32_t readFirst = 0;
    std::int32_t readLast = 0;
    if (stream.ReadInteger(readFirst) == 0 || stream.ReadInteger(readLast) == 0) {
        return Failed(stream);
    }
    const std::uint32_t version = stream.GetVersion();
    std::uint16_t style = kNoStyle;
    if (version >= kGraphicsIndexVersion) {
        if (ReadGraphicsIndex(stream, &style) == 0) {
            return Failed(stream);
        }
    } else {
        std::int32_t local = 0;
        if (stream.ReadInteger(local) == 0) {
            return Failed(stream);
        }
        // Anything outside the file's table names no style.
        const RkDeserializationContext* const context = stream.GetReadContext();
        // The lookup takes a position one above the stored number: 0 asks for 1. The number is
        // made unsigned before the addition, so even the largest Integer does not overflow. A
        // negative number, or a stream without a context, leaves the style at kNoStyle.
        if (local >= 0 && context != nullptr) {
            style = context->GetReadLineStyleIndex(static_cast<std::uint32_t>(local) + 1);
        }
    }
    if (version < kTransparencyVersion) {
        std::uint8_t transparency = 0;
        if (stream.ReadCharacter(transparency) == 0) {
            return Failed(stream);
        }
        // Comes after the style is resolved, because it derives the final style from that one and
        // the transparency.
        style = DeriveTransparentLineStyle(transparency, style);
    }
    first = readFirst;
    last = readLast;
    styleIndex = style;
    return 1;
}

// Belongs before the write: it announces the style to the context. A range without a style has
// nothing to announce.
void PolyBrepStyleRange::PrepareSerialize(RkSerializationWriteContext& context) const {
    if (styleIndex != kNoStyle) {
        context.PrepareWriteLineStyle(styleIndex);
    }
}

// ---- poly B-rep data -----------------------------------------------------------

std::uint32_t RkPolyBrepData::Serialize(RkSerialization& stream) {
    stream.WriteTypeId(kRkPolyBrepDataType);
    return SerializeContent(stream, true);
}

// The flag counts only from version 5081 on; for older versions the pool is written even when
// withPool is false. DeserializeContent applies the same rule and must be given the same flag, or
// it would take pool data for the first list.
std::uint32_t RkPolyBrepData::SerializeContent(RkSerialization& stream, bool withPool) {
    const std::uint32_t version = stream.GetVersion();
    if (version < kOptionalPoolVersion || withPool) {
        SerializePool(stream);
    }
    // The lists carry no type ids, so their order alone tells the reader what they hold. An empty
    // list still writes its count of 0.
    WriteEntityList(stream, Triangles);
    WriteEntityList(stream, TrianglesOneNormal);
    WriteEntityList(stream, Fans);
    WriteEntityList(stream, FansOneNormal);
    WriteEntityList(stream, Strips);
    WriteEntityList(stream, StripsOneNormal);
    WriteEntityList(stream, PolyFaces);
    WriteEntityList(stream, PolyFacesOneNormal);
    stream.WriteDouble(Tolerance);
    if (version >= kRangeWriteVersion) {
        WriteEntityList(stream, StyleRanges);
    }
    return 1;
}

std::uint32_t RkPolyBrepData::Deserialize(RkDeserialization& stream) { return DeserializeContent(stream, true); }

std::uint32_t RkPolyBrepData::DeserializeContent(RkDeserialization& stream, bool withPool) {
    const std::uint32_t version = stream.GetVersion();
    // A failure here returns without recomputing the flag, since none of the entity lists has been
    // read yet.
    if ((withPool || version < kOptionalPoolVersion) && RkTessData::Deserialize(stream) == 0) {
        return Failed(stream);
    }
    if (!ReadEntityList(stream, Triangles) || !ReadEntityList(stream, TrianglesOneNormal) ||
        !ReadEntityList(stream, Fans) || !ReadEntityList(stream, FansOneNormal) || !ReadEntityList(stream, Strips) ||
        !ReadEntityList(stream, StripsOneNormal) || !ReadEntityList(stream, PolyFaces) ||
        !ReadEntityList(stream, PolyFacesOneNormal)) {
        // Some lists may already have new contents when a later one fails, so the flag is brought
        // into line with them before leaving.
        ComputeUsedEntitiesFlag();
        return Failed(stream);
    }
    double tolerance = 0.0;
    if (stream.ReadDouble(tolerance) == 0) {
        ComputeUsedEntitiesFlag();
        return Failed(stream);
    }
    Tolerance = tolerance;
    // Stays empty for versions below kRangeReadVersion, so ranges the object held before are
    // replaced by none.
    RkgArray<PolyBrepStyleRange> ranges;
    if (version >= kRangeReadVersion && !ReadEntityList(stream, ranges)) {
        ComputeUsedEntitiesFlag();
        return Failed(stream);
    }
    // One styled range is enough to keep the whole list: styles 0xFFFF, 5, 0xFFFF keep all three
    // ranges, while 0xFFFF, 0xFFFF keep none.
    bool styled = false;
    for (std::uint32_t i = 0; i < ranges.size && !styled; ++i) {
        styled = ranges.data[i].styleIndex != kNoStyle;
    }
    if (!styled) {
        // Ranges of no style say nothing: none are kept, storage freed.
        ranges.SetCapacity(0);
    }
    palvex::detail::TakeArray(StyleRanges, ranges);
    // Done last, when the lists and ranges are in their final state.
    ComputeUsedEntitiesFlag();
    return 1;
}

// After the base class has prepared its part, only the ranges are visited: the triangles, fans,
// strips and faces write indices and floats and refer to no style.
std::uint32_t RkPolyBrepData::PrepareSerialize(RkSerializationWriteContext& context) {
    RkTessData::PrepareSerialize(context);
    for (std::uint32_t i = 0; i < StyleRanges.size; ++i) {
        StyleRanges.data[i].PrepareSerialize(context);
    }
    return 0;
}
