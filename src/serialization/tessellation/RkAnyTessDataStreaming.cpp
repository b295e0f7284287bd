// The native pieces every stored tessellation shares: the root's content
// (entity identifiers), the face record and the bounding sphere. Writers
// take the stream's version v (and, for the style list, its second version
// w); readers follow the forms of the version they read.

#include <cstring>

#include "streaming/NativeTopologyAccess.h"
#include "streaming/RkDeserialization.h"
#include "streaming/RkGraphicsIndex.h"
#include "streaming/RkSerialization.h"
#include "streaming/RkSerializationWriteContext.h"
#include "streaming/RkStepIdentifier.h"
#include "serialization/tessellation/NativeTessReads.h"
#include "serialization/tessellation/StoredTessStreaming.h"
#include "serialization/tessellation/PrcTessellationValues.h"
#include "serialization/tessellation/VertexColorStreaming.h"
#include "tessellation/containers/RkAnyTessData.h"
#include "tessellation/containers/RkBoundingSphere.h"
#include "tessellation/containers/StyleIndices.h"
#include "tessellation/stored/RkAnySolidFaceTessData.h"

namespace {

constexpr std::uint32_t kStyleListVersion = 7190;     // second version
constexpr std::uint32_t kBehaviourVersion = 5286;     // behaviour as an integer, no transparency byte
// Below this version the face record has no colour part: Serialize writes nothing for it and
// Deserialize goes straight on to the bounding sphere.
constexpr std::uint32_t kColoursVersion = 6158;
constexpr std::uint32_t kUsedEntitiesVersion = 6284;  // read as an integer from here
constexpr std::uint32_t kTextureCountVersion = 6278;  // read from here
constexpr std::uint32_t kUnsignedVersion = 6300;      // unsigned positions, colour block always

using palvex::detail::StoredReadFailed;

// The signed form keeps the bit pattern, so ReadPosition gets the same value back by the reverse
// cast. For example 0xFFFFFFFF travels as -1 and returns as 0xFFFFFFFF. Writer and reader must
// derive isUnsigned from the same version test.
void WritePosition(RkSerialization& stream, std::uint32_t value, bool isUnsigned) {
    if (isUnsigned) {
        stream.WriteUnsignedInteger(value);
    } else {
        stream.WriteInteger(static_cast<std::int32_t>(value));
    }
}

bool ReadPosition(RkDeserialization& stream, std::uint32_t& out, bool isUnsigned) {
    if (isUnsigned) {
        return stream.ReadUnsignedInteger(out) != 0;
    }
    std::int32_t value = 0;
    // The signed value goes through a local, so a failed read in this form leaves out untouched.
    if (stream.ReadInteger(value) == 0) {
        return false;
    }
    out = static_cast<std::uint32_t>(value);
    return true;
}

// The 16-bit members are stored as full unsigned integers. This reads one and keeps its low 16
// bits, and serves both single fields and list elements.
bool ReadShort(RkgDeserialization& stream, std::uint16_t& out) {
    std::uint32_t value = 0;
    if (stream.ReadUnsignedInteger(value) == 0) {
        return false;
    }
    out = static_cast<std::uint16_t>(value);
    return true;
}

bool ReadUnsigned(RkgDeserialization& stream, std::uint32_t& out) { return stream.ReadUnsignedInteger(out) != 0; }

// The counterpart of the signed cast Serialize applies to the wire edge numbers: a stored -1 comes
// back as 0xFFFFFFFF.
bool ReadSigned(RkgDeserialization& stream, std::uint32_t& out) {
    std::int32_t value = 0;
    if (stream.ReadInteger(value) == 0) {
        return false;
    }
    out = static_cast<std::uint32_t>(value);
    return true;
}

// A checked count, then that many elements read by `readOne`.
template <class T, class ReadOne>
bool ReadCountedElements(RkDeserialization& stream, RkgArray<T>& out, ReadOne readOne) {
    std::uint32_t count = 0;
    if (stream.ReadUnsignedInteger(count) == 0) {
        return false;
    }
    return palvex::detail::ReadGrowingList(stream, count, out, readOne);
}

// List elements come through the RKGEOM reader; every stored record is read
// through the library's own.
bool ReadStyle(RkgDeserialization& stream, std::uint16_t& out) {
    // The downcast relies on the list having been started from an RkDeserialization, which is the
    // only stream type ReadCountedElements accepts.
    return ReadGraphicsIndex(static_cast<RkDeserialization&>(stream), &out) != 0;
}

// The colour array of `bytes` bytes behind flag byte `flag`, the rest zero,
// once the bits left can hold `minimumBits`.
bool SizeColours(RkDeserialization& stream, std::uint32_t bytes, std::uint8_t flag, std::uint64_t minimumBits,
                 RkgArray<std::uint8_t>& colours) {
    // The size comes from the stream, so it is checked against the bits left before any memory is
    // taken for it.
    if (stream.GetInput() == nullptr || !palvex::detail::CountFits(*stream.GetInput(), minimumBits, 1)) {
        return false;
    }
    RkgArray<std::uint8_t> sized;
    if (!palvex::detail::GuardAllocation(stream, [&] {
            sized.SetCapacity(bytes);
            return true;
        })) {
        return false;
    }
    // The size is set by hand after reserving, and the memset gives every byte a value. Writing
    // byte 0 needs at least one byte: callers pass q + 1 with q neither 0 nor 0xFFFFFFFF.
    sized.size = bytes;
    std::memset(sized.data, 0, bytes);
    sized.data[0] = flag;
    // The caller's array is replaced only here, so a refused size or a failed allocation leaves it
    // alone.
    palvex::detail::TakeArray(colours, sized);
    return true;
}

// Step 11 of the record: the colour bytes after the RGBA flag, in
// Characters or in the same-as-previous block.
bool ReadColours(RkDeserialization& stream, std::uint32_t version, RkgArray<std::uint8_t>& colours) {
    // q counts the colour bytes without the flag byte in front, which is why the arrays below are
    // sized q + 1.
    std::uint32_t q = 0;
    if (stream.ReadUnsignedInteger(q) == 0) {
        return false;
    }
    if (q == 0) {
        return true;
    }
    std::uint8_t rgba = 0;
    // With q at 0xFFFFFFFF the later q + 1 would wrap to 0, and the array would have no room even
    // for its flag byte.
    if (q == 0xFFFFFFFFu || stream.ReadBool(rgba) == 0) {
        return false;
    }
    const std::uint32_t c = rgba != 0 ? 4 : 3;
    // From kUnsignedVersion on the block is the only form, so this stays 1. The bit still present
    // in its place is read to keep the stream in step, and its value is ignored.
    std::uint8_t block = 1;
    if (version < kUnsignedVersion) {
        if (stream.ReadBool(block) == 0) {
            return false;
        }
    } else {
        std::uint8_t unused = 0;
        if (stream.ReadBool(unused) == 0) {
            return false;
        }
    }
    if (block == 0) {
        // In the plain form every colour byte costs eight bits, so the least the stream must still
        // hold is known exactly.
        if (!SizeColours(stream, q + 1, rgba != 0 ? 1 : 0, std::uint64_t{q} * 8, colours)) {
            return false;
        }
        for (std::uint32_t i = 1; i <= q; ++i) {
            if (stream.ReadCharacter(colours.data[i]) == 0) {
                return false;
            }
        }
        return true;
    }
    // A block holds at least its first colour: a shorter array cannot take it.
    if (q < c) {
        return false;
    }
    const std::uint64_t colourCount = q / c;
    // The least a block can take is 8 * c bits for the first colour and one bit for each later
    // colour that repeats the one before. For q = 12 and c = 3 that is four colours, and 4 + 24 -
    // 1 = 27 bits.
    if (!SizeColours(stream, q + 1, rgba != 0 ? 1 : 0, colourCount + 8 * c - 1, colours)) {
        return false;
    }
    return ReadVertexColors(stream, c, colours) != 0;
}

}  // namespace

std::uint32_t palvex::detail::StoredReadFailed(RkDeserialization& stream) {
    // The stream is marked damaged first, so that a caller can return this result directly and the
    // failure is already recorded.
    stream.Fail(kRkgInputDamaged);
    return PALVEX_TRACE_READ();
}

namespace {

// The block's bits over the first n colours of c bytes after byte 0,
// against `arrayBytes` Characters.
bool BlockIsShorter(const std::uint8_t* colours, std::uint32_t n, std::uint32_t c, std::uint64_t arrayBytes) {
    if (n == 0) {
        return false;
    }
    // The first colour is always stored whole. Each later one costs one bit if it equals its
    // predecessor and 1 + 8 * c bits if not. The RGB colours A, A, B take 24 + 1 + 25 = 50 bits,
    // against 80 for an array of ten bytes.
    std::uint64_t bits = 8 * c;
    for (std::uint32_t k = 1; k < n; ++k) {
        bits += 1;
        // Colour k starts at byte 1 + k * c, because byte 0 is the flag byte. Only direct
        // neighbours are compared, so a colour that returns after a different one is paid for in
        // full.
        if (std::memcmp(colours + 1 + k * c, colours + 1 + (k - 1) * c, c) != 0) {
            bits += 8 * c;
        }
    }
    // A tie goes to the plain form. Since arrayBytes includes the flag byte, eight RGB colours
    // with no equal neighbours still pass as a block (199 < 200), while nine do not (224 against
    // 224).
    return bits < 8 * arrayBytes;
}

}  // namespace

bool CanOptimiseVertexColors(const RkgArray<std::uint8_t>& colours, bool rgba) {
    const std::uint32_t c = rgba ? 4 : 3;
    // The whole array size is compared here, flag byte and any bytes short of a whole colour
    // included. Serialize instead passes the size of the whole colours plus the flag byte.
    return BlockIsShorter(colours.data, palvex::detail::CountWholeColors(colours.size, c), c, colours.size);
}

// ---- root ------------------------------------------------------------------

std::uint32_t RkAnyTessData::Serialize(RkSerialization& stream) {
    // The result is 0 in every case: the root's own data goes out through SerializeContent, which
    // Deserialize mirrors.
    palvex::detail::NoNativeRecord(stream, "stored tessellation level without a native record");
    return 0;
}

std::uint32_t RkAnyTessData::SerializeContent(RkSerialization& stream) const {
    WriteStepIdentifier(entityIdentifiers, stream);
    return 1;
}

std::uint32_t RkAnyTessData::Deserialize(RkDeserialization& stream) {
    if (ReadStepIdentifier(entityIdentifiers, stream) == 0) {
        return StoredReadFailed(stream);
    }
    return 1;
}

void RkAnyTessData::PrepareSerialize(RkSerializationWriteContext& context) {
    // The tessellation is added to the context's table only when the file information asks for it.
    // Otherwise this does nothing.
    if (context.FileInfo().AlwaysWriteTessellation()) {
        context.Tessellations().Add(this, context);
    }
}

// ---- bounding sphere -------------------------------------------------------

std::uint32_t RkBoundingSphere::Serialize(RkgSerialization& stream) const {
    stream.WriteDouble(center.x);
    stream.WriteDouble(center.y);
    stream.WriteDouble(center.z);
    stream.WriteDouble(radius);
    return 1;
}

std::uint32_t RkBoundingSphere::Deserialize(RkgDeserialization& stream) {
    // The four values are collected first, so a read that fails partway leaves the centre and the
    // radius unchanged.
    double values[4] = {};
    for (double& value : values) {
        if (stream.ReadDouble(value) == 0) {
            // The stream is the base reader type here, which StoredReadFailed does not take, so
            // the failure is set on the input buffer itself. A stream without an input still
            // returns 0.
            if (stream.GetInput() != nullptr) {
                stream.GetInput()->Fail(kRkgInputDamaged);
            }
            return 0;
        }
    }
    center = Point3(values[0], values[1], values[2]);
    radius = values[3];
    return 1;
}

// ---- face record -----------------------------------------------------------

std::uint32_t RkAnySolidFaceTessData::Serialize(RkSerialization& stream) const {
    // The record carries no field tags, so the order of the writes is the format. A field added or
    // moved here needs the same change, under the same version test, in Deserialize.
    const std::uint32_t v = stream.GetVersion();
    const bool isUnsigned = v >= kUnsignedVersion;
    // The older form has room for one style. Further entries of lineAttributes are not stored and
    // do not come back on reading.
    if (stream.GetThirdVersion() < kStyleListVersion) {
        WriteGraphicsIndex(stream, GetFirstStyleIndex(lineAttributes));
    } else {
        stream.WriteUnsignedInteger(lineAttributes.size);
        for (std::uint32_t i = 0; i < lineAttributes.size; ++i) {
            WriteGraphicsIndex(stream, lineAttributes.data[i]);
        }
    }
    if (v < kBehaviourVersion) {
        // The variable starts at 255, so that is the byte written if the lookup does not set
        // another.
        std::uint8_t transparency = 255;
        GetLineStyleTransparency(GetFirstStyleIndex(lineAttributes), &transparency);
        stream.WriteCharacter(transparency);
        // The older form holds one byte, so only the low half of behaviour survives: 0x0123 is
        // written as 0x23 and read back as 0x0023.
        stream.WriteCharacter(static_cast<std::uint8_t>(behaviour & 0xFF));
    } else {
        stream.WriteUnsignedInteger(behaviour);
    }
    RkIdentifierTriple identifiers;
    // The three carried words map to the identifier fields in this fixed order, and Deserialize
    // unpacks them in the same one.
    identifiers.CadIdentifier = carriedWords[0];
    identifiers.CadPersistentIdentifier = carriedWords[1];
    identifiers.PrcUniqueIdentifier = carriedWords[2];
    WriteStepIdentifier(identifiers, stream);
    WritePosition(stream, startWire, isUnsigned);
    stream.WriteUnsignedInteger(wireSizes.size);
    for (std::uint32_t i = 0; i < wireSizes.size; ++i) {
        stream.WriteUnsignedInteger(wireSizes.data[i]);
    }
    // The edge numbers have no count of their own. The reader takes as many as there were wire
    // sizes, so this loop must run over wireSizes.size too.
    for (std::uint32_t i = 0; i < wireSizes.size; ++i) {
        // Checked access: entries shorter than the sizes are the writer's fault.
        stream.WriteInteger(static_cast<std::int32_t>(wireEdgeNumbers[static_cast<std::int32_t>(i)]));
    }
    WritePosition(stream, startExtraWire, isUnsigned);
    stream.WriteUnsignedInteger(extraWireSizes.size);
    for (std::uint32_t i = 0; i < extraWireSizes.size; ++i) {
        stream.WriteUnsignedInteger(extraWireSizes.data[i]);
    }
    stream.WriteUnsignedInteger(usedEntities);
    WritePosition(stream, startTriangulated, isUnsigned);
    stream.WriteUnsignedInteger(triangulatedSizes.size);
    for (std::uint32_t i = 0; i < triangulatedSizes.size; ++i) {
        stream.WriteUnsignedInteger(triangulatedSizes.data[i]);
    }
    if (v >= kColoursVersion) {
        bool rgba = false;
        const bool hasFormat = GetColourFormat(rgba);
        const std::uint32_t c = rgba ? 4 : 3;
        // Only whole colours travel: an array without one is written empty.
        const std::uint32_t n = hasFormat ? palvex::detail::CountWholeColors(vertexColors.size, c) : 0;
        if (n == 0) {
            stream.WriteUnsignedInteger(0);
        } else if (v < kUnsignedVersion) {
            // Bytes short of a whole colour are left out of both forms, so
            // that what is read back writes the same again.
            const std::uint32_t q = n * c;
            // The flag byte is added to q so that the choice depends on the whole colours alone.
            // An array read back has exactly q + 1 bytes and so leads to the same form.
            const bool block = BlockIsShorter(vertexColors.data, n, c, std::uint64_t{q} + 1);
            stream.WriteUnsignedInteger(q);
            stream.WriteBool(rgba ? 1 : 0);
            stream.WriteBool(block ? 1 : 0);
            if (block) {
                WriteVertexColors(stream, c, vertexColors);
            } else {
                // The loop starts at 1 because the flag byte does not travel as a Character. The
                // reader rebuilds it from the RGBA bit.
                for (std::uint32_t i = 1; i <= q; ++i) {
                    stream.WriteCharacter(vertexColors.data[i]);
                }
            }
        } else {
            stream.WriteUnsignedInteger(n * c);
            stream.WriteBool(rgba ? 1 : 0);
            // This bit fills the place of the block choice in the older form, and ReadColours
            // discards it.
            stream.WriteBool(0);
            WriteVertexColors(stream, c, vertexColors);
        }
    }
    boundingSphere.Serialize(stream);
    stream.WriteUnsignedInteger(textureIndexCount);
    return 1;
}

std::uint32_t RkAnySolidFaceTessData::Deserialize(RkDeserialization& stream) {
    // Fields are read straight into the members, so a failure partway leaves the earlier ones
    // already replaced. An object whose read returned failure should not be used as a complete
    // record.
    const std::uint32_t v = stream.GetVersion();
    const bool isUnsigned = v >= kUnsignedVersion;
    if (stream.GetThirdVersion() < kStyleListVersion) {
        std::uint16_t style = 0xFFFF;
        if (ReadGraphicsIndex(stream, &style) == 0) {
            return StoredReadFailed(stream);
        }
        // The older form gives exactly one style, so whatever the list held before is replaced by
        // a single entry.
        lineAttributes.Clear();
        lineAttributes.Append(style);
    } else if (!ReadCountedElements(stream, lineAttributes, ReadStyle)) {
        return StoredReadFailed(stream);
    }
    if (v < kBehaviourVersion) {
        std::uint8_t transparency = 0;
        std::uint8_t legacy = 0;
        if (stream.ReadCharacter(transparency) == 0 || stream.ReadCharacter(legacy) == 0) {
            return StoredReadFailed(stream);
        }
        // The style list and the transparency byte depend on different version numbers, so an
        // empty list can meet a record that has the byte. The entry added here gives data[0]
        // something to refer to.
        if (lineAttributes.size == 0) {
            lineAttributes.Append(0xFFFF);
        }
        // Both styles and transparency must have been read by now: the byte is folded into the
        // first style, and is not kept in a field of its own.
        lineAttributes.data[0] = DeriveTransparentLineStyle(transparency, lineAttributes.data[0]);
        behaviour = legacy;
    } else if (!ReadShort(stream, behaviour)) {
        return StoredReadFailed(stream);
    }
    RkIdentifierTriple identifiers;
    // The triple starts from the current words, so a field that ReadStepIdentifier leaves alone
    // keeps its earlier value when the words are copied back.
    identifiers.CadIdentifier = carriedWords[0];
    identifiers.CadPersistentIdentifier = carriedWords[1];
    identifiers.PrcUniqueIdentifier = carriedWords[2];
    if (ReadStepIdentifier(identifiers, stream) == 0) {
        return StoredReadFailed(stream);
    }
    carriedWords[0] = identifiers.CadIdentifier;
    carriedWords[1] = identifiers.CadPersistentIdentifier;
    carriedWords[2] = identifiers.PrcUniqueIdentifier;
    if (!ReadPosition(stream, startWire, isUnsigned) || !ReadCountedElements(stream, wireSizes, ReadShort)) {
        return StoredReadFailed(stream);
    }
    // The count comes from the wire sizes just read, which keeps one edge number for each wire.
    // The conditions run left to right in stream order, so they cannot be rearranged.
    if (!palvex::detail::ReadGrowingList(stream, wireSizes.size, wireEdgeNumbers, ReadSigned) ||
        !ReadPosition(stream, startExtraWire, isUnsigned) || !ReadCountedElements(stream, extraWireSizes, ReadShort)) {
        return StoredReadFailed(stream);
    }
    if (v < kUsedEntitiesVersion) {
        std::uint8_t low = 0;
        if (stream.ReadCharacter(low) == 0) {
            return StoredReadFailed(stream);
        }
        // Only the low byte is stored in this form, and the high byte stays as the object had it.
        // With 0x0100 in the member and 0x2A in the stream the result is 0x012A.
        usedEntities = static_cast<std::uint16_t>((usedEntities & 0xFF00) | low);
    } else if (!ReadShort(stream, usedEntities)) {
        return StoredReadFailed(stream);
    }
    if (!ReadPosition(stream, startTriangulated, isUnsigned) ||
        !ReadCountedElements(stream, triangulatedSizes, ReadUnsigned)) {
        return StoredReadFailed(stream);
    }
    if (v >= kColoursVersion && !ReadColours(stream, v, vertexColors)) {
        return StoredReadFailed(stream);
    }
    if (boundingSphere.Deserialize(stream) == 0) {
        return StoredReadFailed(stream);
    }
    // For a record older than this version nothing is read, and textureIndexCount keeps the value
    // it had.
    if (v >= kTextureCountVersion && !ReadShort(stream, textureIndexCount)) {
        return StoredReadFailed(stream);
    }
    return 1;
}

void RkAnySolidFaceTessData::PrepareSerialize(RkSerializationWriteContext& context) const {
    // All styles are prepared, not just the first, because the newer record form refers to each of
    // them.
    for (std::uint32_t i = 0; i < lineAttributes.size; ++i) {
        context.PrepareWriteLineStyle(lineAttributes.data[i]);
    }
}
