// The native records of the stored surface tessellations: the stored part
// (coordinates and flag word), the surface part, the face records, the
// calculated form's parameters, the raw form and both poly-face forms. Each
// class's content is its base's followed by its own; floats travel as
// Doubles, widened exactly and read back to the same floats.

#include "streaming/NativeTopologyAccess.h"
#include "streaming/RkDeserialization.h"
#include "streaming/RkGraphicsIndex.h"
#include "streaming/RkSerialization.h"
#include "streaming/RkSerializationWriteContext.h"
#include "serialization/tessellation/NativeTessReads.h"
#include "serialization/tessellation/PolyBrepPoolFit.h"
#include "serialization/tessellation/StoredTessStreaming.h"
#include "tessellation/containers/RkPolyBrepData.h"
#include "tessellation/containers/RkPoolOfPoints.h"
#include "tessellation/stored/RkStoredArrayOfSolidFaceTessDataPolyFace.h"
#include "tessellation/stored/RkStoredSRawTessData.h"
#include "tessellation/stored/PolyBrepSplit.h"
#include "tessellation/stored/RkStoredTessData.h"

namespace {

constexpr std::uint32_t kFlagWordVersion = 6158;      // flag word in the stored part, no legacy kind
constexpr std::uint32_t kTextureVersion = 6278;       // texture coordinates
constexpr std::uint32_t kUnsignedVersion = 6300;      // unsigned index entries
constexpr std::uint32_t kSharedPoolVersion = 5081;    // PF1
constexpr std::uint32_t kEntryFlagVersion = 5123;     // RP1
constexpr std::uint32_t kTransparencyVersion = 5286;  // transparency bytes end here
constexpr std::uint32_t kStyleListVersion = 7190;     // second version: no style part in RW
constexpr std::uint32_t kLargestQuantisation = 32;

using palvex::detail::ReadFloatsAsDoubles;
using palvex::detail::ReadGrowingList;
using palvex::detail::StoredReadFailed;

using palvex::detail::ReadSignedValue;
using palvex::detail::ReadUnsignedValue;

bool ReadStyleIndex(RkgDeserialization& stream, std::uint16_t& out) {
    return ReadGraphicsIndex(static_cast<RkDeserialization&>(stream), &out) != 0;
}

bool ReadByte(RkgDeserialization& stream, std::uint8_t& out) { return stream.ReadCharacter(out) != 0; }

bool ReadCountThen(RkDeserialization& stream, std::uint32_t& count) {
    return stream.ReadUnsignedInteger(count) != 0;
}

void WriteFloats(RkSerialization& stream, const RkgArray<float>& values) {
    stream.WriteUnsignedInteger(values.size);
    for (std::uint32_t i = 0; i < values.size; ++i) {
        stream.WriteDouble(static_cast<double>(values.data[i]));
    }
}

// The bit count the writers put before a coordinate block: always plain.
void WritePlainFloats(RkSerialization& stream, const RkgArray<float>& values) {
    stream.WriteUnsignedInteger(0);
    WriteFloats(stream, values);
}

void WriteIndices(RkSerialization& stream, const RkgArray<std::uint32_t>& values) {
    const bool isUnsigned = stream.GetVersion() >= kUnsignedVersion;
    stream.WriteUnsignedInteger(values.size);
    for (std::uint32_t i = 0; i < values.size; ++i) {
        if (isUnsigned) {
            stream.WriteUnsignedInteger(values.data[i]);
        } else {
            stream.WriteInteger(static_cast<std::int32_t>(values.data[i]));
        }
    }
}

bool ReadIndices(RkDeserialization& stream, RkgArray<std::uint32_t>& out) {
    std::uint32_t count = 0;
    if (!ReadCountThen(stream, count)) {
        return false;
    }
    return stream.GetVersion() >= kUnsignedVersion ? ReadGrowingList(stream, count, out, ReadUnsignedValue)
                                                    : ReadGrowingList(stream, count, out, ReadSignedValue);
}

// A bit count b, a count n, then n Doubles (b = 0) or the box and n values
// of b bits each, brought back into the box. b above 32 cannot be
// dequantised and is refused.
bool ReadCoordinateBlock(RkDeserialization& stream, RkgArray<float>& out) {
    std::uint32_t bits = 0;
    std::uint32_t count = 0;
    if (stream.ReadUnsignedInteger(bits) == 0 || bits > kLargestQuantisation || !ReadCountThen(stream, count)) {
        return false;
    }
    if (bits == 0) {
        return ReadFloatsAsDoubles(stream, count, out);
    }
    Box3 box;
    if (box.Deserialize(stream) == 0) {
        return false;
    }
    RkgInputBuffer* const input = stream.GetInput();
    RkgArray<std::uint32_t> quantised;
    if (!ReadGrowingList(stream, count, quantised, [&](RkgDeserialization&, std::uint32_t& value) {
            return input->ReadBits(bits, value) != 0 && input->GetStatus() == 0;
        })) {
        return false;
    }
    RkgArray<float> values;
    if (count > 0) {
        if (!palvex::detail::GuardAllocation(stream, [&] {
                values.SetCapacity(count);
                return true;
            })) {
            return false;
        }
        values.size = count;
        const double corners[6] = {box.min.x, box.min.y, box.min.z, box.max.x, box.max.y, box.max.z};
        if (DequantizeCoordinates(quantised.data, count, corners, bits, values.data) != 0) {
            return false;
        }
    }
    palvex::detail::TakeArray(out, values);
    return true;
}

// Below 6158 the surface part ends with a kind character in place of the
// flag word.
std::uint16_t FlagWordOfLegacyKind(std::uint8_t kind) {
    switch (kind) {
        case 0: return 16;
        case 1: return 32;
        case 2: return 64;
        case 4: return 128;
        default: return 0;
    }
}

void WriteStyles(RkSerialization& stream, const RkgArray<std::uint16_t>& styles) {
    stream.WriteUnsignedInteger(styles.size);
    for (std::uint32_t i = 0; i < styles.size; ++i) {
        WriteGraphicsIndex(stream, styles.data[i]);
    }
}

bool ReadStyles(RkDeserialization& stream, RkgArray<std::uint16_t>& styles) {
    std::uint32_t count = 0;
    return ReadCountThen(stream, count) && ReadGrowingList(stream, count, styles, ReadStyleIndex);
}

std::uint8_t TransparencyOf(std::uint16_t style) {
    std::uint8_t transparency = 255;
    GetLineStyleTransparency(style, &transparency);
    return transparency;
}

// A poly data whose content can be written: with its pool when the pool is
// to travel (the writer of the content asserts one).
bool WritablePiece(const RkPolyBrepData* piece, bool withPool) {
    return piece != nullptr && (!withPool || piece->pool);
}

// A poly data content read fresh, with its pool or onto `shared`, kept only
// when it stands on a pool and every entity's offsets lie in it: the slots
// of the poly-face forms walk them unchecked, and the writer needs the
// pool. Status 1 otherwise, 2 when memory ran out.
bool ReadPiece(RkDeserialization& stream, RkPoolOfPoints* shared, RkgCountedPtr<RkPolyBrepData>& out) {
    RkgCountedPtr<RkPolyBrepData> made;
    if (!palvex::detail::GuardAllocation(stream, [&] {
            made = new RkPolyBrepData();
            return true;
        })) {
        return false;
    }
    if (shared != nullptr) {
        made->SetPoolOfPoints(shared);
    }
    if (made->DeserializeContent(stream, shared == nullptr) == 0 || !made->pool ||
        !palvex::detail::PolyBrepPoolFit(*made).Holds(*made)) {
        return false;
    }
    out = made;
    return true;
}

}  // namespace

// ---- stored part (ST) -------------------------------------------------------

std::uint32_t RkStoredTessData::Serialize(RkSerialization& stream) { return RkAnyTessData::Serialize(stream); }

std::uint32_t RkStoredTessData::SerializeStoredData(RkSerialization& stream) const {
    SerializeContent(stream);
    WritePlainFloats(stream, coordinates);
    if (stream.GetVersion() >= kFlagWordVersion) {
        stream.WriteUnsignedInteger(flagWord);
    }
    return 1;
}

std::uint32_t RkStoredTessData::Deserialize(RkDeserialization& stream) {
    // Mapped arrays belong to the mapping: a read would free them.
    if (!OwnsArrays()) {
        return StoredReadFailed(stream);
    }
    if (RkAnyTessData::Deserialize(stream) == 0 || !ReadCoordinateBlock(stream, coordinates)) {
        return StoredReadFailed(stream);
    }
    if (stream.GetVersion() >= kFlagWordVersion) {
        std::uint32_t word = 0;
        if (stream.ReadUnsignedInteger(word) == 0) {
            return StoredReadFailed(stream);
        }
        flagWord = static_cast<std::uint16_t>(word);
    }
    return 1;
}

// ---- surface part (SF) ------------------------------------------------------

std::uint32_t RkStoredSTessData::Serialize(RkSerialization& stream) { return RkAnyTessData::Serialize(stream); }

std::uint32_t RkStoredSTessData::SerializeSurfaceData(RkSerialization& stream) const {
    SerializeStoredData(stream);
    const std::uint32_t version = stream.GetVersion();
    WritePlainFloats(stream, normals);
    WriteIndices(stream, wireIndices);
    WriteIndices(stream, triangulatedIndices);
    boundingSphere.Serialize(stream);
    if (version < kFlagWordVersion) {
        stream.WriteCharacter(static_cast<std::uint8_t>(flagWord & 0xFF));
    }
    if (version >= kTextureVersion) {
        WriteFloats(stream, textureCoordinates);
    }
    return 1;
}

std::uint32_t RkStoredSTessData::Deserialize(RkDeserialization& stream) {
    if (RkStoredTessData::Deserialize(stream) == 0) {
        return StoredReadFailed(stream);
    }
    const std::uint32_t version = stream.GetVersion();
    if (!ReadCoordinateBlock(stream, normals) || !ReadIndices(stream, wireIndices) ||
        !ReadIndices(stream, triangulatedIndices) || boundingSphere.Deserialize(stream) == 0) {
        return StoredReadFailed(stream);
    }
    if (version < kFlagWordVersion) {
        std::uint8_t kind = 0;
        if (stream.ReadCharacter(kind) == 0) {
            return StoredReadFailed(stream);
        }
        flagWord = FlagWordOfLegacyKind(kind);
    }
    if (version >= kTextureVersion) {
        std::uint32_t count = 0;
        if (!ReadCountThen(stream, count) || !ReadFloatsAsDoubles(stream, count, textureCoordinates)) {
            return StoredReadFailed(stream);
        }
    }
    return 1;
}

// ---- face records (FC) ------------------------------------------------------

std::uint32_t RkStoredSCalcTessData::Serialize(RkSerialization& stream) {
    stream.WriteTypeId(GetType());
    return SerializeFaceData(stream);
}

std::uint32_t RkStoredSCalcTessData::SerializeFaceData(RkSerialization& stream) const {
    SerializeSurfaceData(stream);
    stream.WriteUnsignedInteger(faces.size);
    for (std::uint32_t i = 0; i < faces.size; ++i) {
        faces.data[i].Serialize(stream);
    }
    return 1;
}

std::uint32_t RkStoredSCalcTessData::Deserialize(RkDeserialization& stream) {
    if (RkStoredSTessData::Deserialize(stream) == 0) {
        return StoredReadFailed(stream);
    }
    std::uint32_t count = 0;
    if (!ReadCountThen(stream, count)) {
        return StoredReadFailed(stream);
    }
    // Records grow as they arrive, so a false count allocates nothing for
    // itself; each record takes many bits, one is the bound checked first.
    if (!ReadGrowingList(stream, count, faces, [](RkgDeserialization& in, RkAnySolidFaceTessData& face) {
            return face.Deserialize(static_cast<RkDeserialization&>(in)) != 0;
        })) {
        return StoredReadFailed(stream);
    }
    return 1;
}

void RkStoredSCalcTessData::PrepareSerialize(RkSerializationWriteContext& context) {
    RkStoredSTessData::PrepareSerialize(context);
    for (std::uint32_t i = 0; i < faces.size; ++i) {
        faces.data[i].PrepareSerialize(context);
    }
}

// ---- calculated form (GP) ---------------------------------------------------

std::uint32_t RkSCalcTessData::Serialize(RkSerialization& stream) { return RkAnyTessData::Serialize(stream); }

std::uint32_t RkSCalcTessData::SerializeCalcData(RkSerialization& stream) {
    SerializeFaceData(stream);
    parameters.Serialize(stream);
    return 1;
}

std::uint32_t RkSCalcTessData::Deserialize(RkDeserialization& stream) {
    if (RkStoredSCalcTessData::Deserialize(stream) == 0 || parameters.Deserialize(stream) == 0) {
        return StoredReadFailed(stream);
    }
    return 1;
}

std::uint32_t RkCalcArrayOfSolidFaceTessData::Serialize(RkSerialization& stream) {
    stream.WriteTypeId(GetType());
    return SerializeCalcData(stream);
}

// ---- poly-face array (PF) ---------------------------------------------------

std::uint32_t RkStoredArrayOfSolidFaceTessDataPolyFace::Serialize(RkSerialization& stream) {
    stream.WriteTypeId(GetType());
    return SerializePolyFaceData(stream);
}

std::uint32_t RkStoredArrayOfSolidFaceTessDataPolyFace::SerializePolyFaceData(RkSerialization& stream) const {
    // A merged object's one piece stands for the pieces it was made of, with
    // the parallel arrays still theirs: the stream, which has no place for
    // the merge, carries those pieces again, as the conversion would take
    // them.
    const RkgArray<RkgCountedPtr<RkPolyBrepData>>* written = &pieces;
    const RkgArray<std::uint16_t>* styles = &styleIndices;
    const RkgArray<std::uint8_t>* behaviours = &behaviourBytes;
    palvex::detail::PolyBrepSplit split;
    if (merged != 0 && pieces.size == 1 && pieces.data[0]) {
        palvex::detail::SplitMergedPiece(*pieces.data[0], styleIndices, behaviourBytes, split);
        written = &split.pieces;
        styles = &split.styles;
        behaviours = &split.behaviours;
    }
    const RkgArray<RkgCountedPtr<RkPolyBrepData>>& list = *written;
    const std::uint32_t version = stream.GetVersion();
    const RkPoolOfPoints* const first = list.size != 0 && list.data[0] ? list.data[0]->pool.GetPointer() : nullptr;
    bool shared = true;
    for (std::uint32_t i = 1; i < list.size; ++i) {
        shared = shared && list.data[i] && list.data[i]->pool.GetPointer() == first;
    }
    // Below 5081 there is no flag: each piece carries its pool.
    const bool sharedOnStream = version >= kSharedPoolVersion && shared;
    for (std::uint32_t i = 0; i < list.size; ++i) {
        if (!WritablePiece(list.data[i].GetPointer(), i == 0 || !sharedOnStream)) {
            // No content a reader could take back in that place.
            palvex::detail::NoNativeRecord(stream, "poly-face piece without data or pool");
            return 0;
        }
    }
    SerializeFaceData(stream);
    if (version >= kSharedPoolVersion) {
        stream.WriteBool(shared ? 1 : 0);
    }
    stream.WriteUnsignedInteger(list.size);
    for (std::uint32_t i = 0; i < list.size; ++i) {
        list.data[i]->SerializeContent(stream, i == 0 || !sharedOnStream);
    }
    WriteStyles(stream, *styles);
    if (version < kTransparencyVersion) {
        stream.WriteUnsignedInteger(styles->size);
        for (std::uint32_t i = 0; i < styles->size; ++i) {
            stream.WriteCharacter(TransparencyOf(styles->data[i]));
        }
    }
    stream.WriteUnsignedInteger(behaviours->size);
    for (std::uint32_t i = 0; i < behaviours->size; ++i) {
        stream.WriteCharacter(behaviours->data[i]);
    }
    stream.WriteBool(converted);
    return 1;
}

std::uint32_t RkStoredArrayOfSolidFaceTessDataPolyFace::Deserialize(RkDeserialization& stream) {
    if (RkStoredArrayOfSolidFaceTessData::Deserialize(stream) == 0) {
        return StoredReadFailed(stream);
    }
    const std::uint32_t version = stream.GetVersion();
    std::uint8_t shared = 0;
    if (version >= kSharedPoolVersion && stream.ReadBool(shared) == 0) {
        return StoredReadFailed(stream);
    }
    std::uint32_t count = 0;
    if (!ReadCountThen(stream, count)) {
        return StoredReadFailed(stream);
    }
    // With a shared pool the first piece brings it and the others stand on
    // it; without, each brings its own.
    RkgArray<RkgCountedPtr<RkPolyBrepData>> read;
    RkgCountedPtr<RkPoolOfPoints> pool;
    std::uint32_t index = 0;
    if (!ReadGrowingList(stream, count, read, [&](RkgDeserialization&, RkgCountedPtr<RkPolyBrepData>& piece) {
            const bool onShared = shared != 0 && index != 0;
            if (!ReadPiece(stream, onShared ? pool.GetPointer() : nullptr, piece)) {
                return false;
            }
            if (index++ == 0) {
                pool = piece->pool;
            }
            return true;
        })) {
        return StoredReadFailed(stream);
    }
    palvex::detail::TakeArray(pieces, read);
    if (!ReadStyles(stream, styleIndices)) {
        return StoredReadFailed(stream);
    }
    if (version < kTransparencyVersion) {
        std::uint32_t transparencies = 0;
        if (!ReadCountThen(stream, transparencies) || transparencies > styleIndices.size) {
            return StoredReadFailed(stream);
        }
        for (std::uint32_t i = 0; i < transparencies; ++i) {
            std::uint8_t t = 0;
            if (stream.ReadCharacter(t) == 0) {
                return StoredReadFailed(stream);
            }
            styleIndices.data[i] = DeriveTransparentLineStyle(t, styleIndices.data[i]);
        }
    }
    std::uint32_t bytes = 0;
    std::uint8_t raw = 0;
    if (!ReadCountThen(stream, bytes) || !ReadGrowingList(stream, bytes, behaviourBytes, ReadByte) ||
        stream.ReadBool(raw) == 0) {
        return StoredReadFailed(stream);
    }
    converted = raw;
    merged = 0;
    return 1;
}

void RkStoredArrayOfSolidFaceTessDataPolyFace::PrepareSerialize(RkSerializationWriteContext& context) {
    RkStoredArrayOfSolidFaceTessData::PrepareSerialize(context);
    for (std::uint32_t i = 0; i < pieces.size; ++i) {
        if (pieces.data[i]) {
            pieces.data[i]->PrepareSerialize(context);
        }
    }
    for (std::uint32_t i = 0; i < styleIndices.size; ++i) {
        context.PrepareWriteLineStyle(styleIndices.data[i]);
    }
}

// ---- raw form (RW) ----------------------------------------------------------

std::uint32_t RkStoredSRawTessData::Serialize(RkSerialization& stream) {
    stream.WriteTypeId(GetType());
    return SerializeRawData(stream);
}

std::uint32_t RkStoredSRawTessData::SerializeRawData(RkSerialization& stream) const {
    SerializeSurfaceData(stream);
    const std::uint32_t version = stream.GetVersion();
    if (version >= kFlagWordVersion) {
        if (stream.GetThirdVersion() < kStyleListVersion) {
            WriteStyles(stream, face.lineAttributes);
        }
    } else {
        stream.WriteUnsignedInteger(0);
    }
    face.Serialize(stream);
    WriteFloats(stream, entitySpheres);
    return 1;
}

std::uint32_t RkStoredSRawTessData::Deserialize(RkDeserialization& stream) {
    if (RkStoredSTessData::Deserialize(stream) == 0) {
        return StoredReadFailed(stream);
    }
    const std::uint32_t version = stream.GetVersion();
    if (version >= kFlagWordVersion) {
        if (stream.GetThirdVersion() < kStyleListVersion && !ReadStyles(stream, face.lineAttributes)) {
            return StoredReadFailed(stream);
        }
    } else {
        // Old streams list the face's style ranges here; the record's
        // styles say the same, so they are read past and dropped. Each range
        // takes at least three values: the count is bounded by the data, and
        // nothing is kept.
        std::uint32_t legacyEntries = 0;
        if (!ReadCountThen(stream, legacyEntries) || stream.GetInput() == nullptr ||
            !palvex::detail::CountFits(*stream.GetInput(), legacyEntries, 3)) {
            return StoredReadFailed(stream);
        }
        for (std::uint32_t i = 0; i < legacyEntries; ++i) {
            PolyBrepStyleRange dropped;
            if (dropped.Deserialize(stream) == 0) {
                return StoredReadFailed(stream);
            }
        }
    }
    std::uint32_t count = 0;
    if (face.Deserialize(stream) == 0 || !ReadCountThen(stream, count) ||
        !ReadFloatsAsDoubles(stream, count, entitySpheres)) {
        return StoredReadFailed(stream);
    }
    return 1;
}

void RkStoredSRawTessData::PrepareSerialize(RkSerializationWriteContext& context) {
    RkStoredSTessData::PrepareSerialize(context);
    face.PrepareSerialize(context);
}

// ---- raw poly-face (RP) -----------------------------------------------------

std::uint32_t RkStoredSRawTessDataPolyFace::Serialize(RkSerialization& stream) {
    stream.WriteTypeId(GetType());
    return SerializePolyFaceData(stream);
}

std::uint32_t RkStoredSRawTessDataPolyFace::SerializePolyFaceData(RkSerialization& stream) {
    const std::uint32_t version = stream.GetVersion();
    // Streams before 5123 have no place for the entry: it becomes the raw
    // face, and stays so.
    // The conversion takes an entry on its pool; one without cannot travel.
    if (version < kEntryFlagVersion && source && source->pool) {
        (void)ConvertSource();
    }
    // An entry that did not convert below 5123, or one without its pool,
    // has no place a reader takes it from.
    if (source && (version < kEntryFlagVersion || !WritablePiece(source.GetPointer(), true))) {
        palvex::detail::NoNativeRecord(stream, "poly data of a raw stored tessellation that cannot travel");
        return 0;
    }
    // The whole layout also when tessellation is written compressed: the
    // reader always reads it.
    SerializeRawData(stream);
    if (version >= kEntryFlagVersion) {
        stream.WriteBoolean(source ? 1 : 0);
    }
    if (source) {
        source->SerializeContent(stream, true);
        WriteGraphicsIndex(stream, styleIndex);
        if (version < kTransparencyVersion) {
            stream.WriteCharacter(TransparencyOf(styleIndex));
        }
    }
    stream.WriteBool(converted);
    return 1;
}

std::uint32_t RkStoredSRawTessDataPolyFace::Deserialize(RkDeserialization& stream) {
    if (RkStoredSRawTessData::Deserialize(stream) == 0) {
        return StoredReadFailed(stream);
    }
    std::uint32_t present = 0;
    if (stream.GetVersion() >= kEntryFlagVersion && stream.ReadBoolean(present) == 0) {
        return StoredReadFailed(stream);
    }
    if (present != 0) {
        RkgCountedPtr<RkPolyBrepData> entry;
        std::uint16_t style = 0xFFFF;
        if (!ReadPiece(stream, nullptr, entry) || !ReadStyleIndex(stream, style)) {
            return StoredReadFailed(stream);
        }
        if (stream.GetVersion() < kTransparencyVersion) {
            std::uint8_t t = 0;
            if (stream.ReadCharacter(t) == 0) {
                return StoredReadFailed(stream);
            }
            style = DeriveTransparentLineStyle(t, style);
        }
        source = entry;
        styleIndex = style;
        // Below second version 7190 the record's empty style list travels
        // as one 65535. An object still holding its entry has no raw face
        // yet: the list goes back to empty, so that the entry converts
        // after the read as it did before the write.
        if (face.lineAttributes.size == 1 && face.lineAttributes.data[0] == 0xFFFF) {
            face.lineAttributes = RkgArray<std::uint16_t>();
        }
    }
    std::uint8_t raw = 0;
    if (stream.ReadBool(raw) == 0) {
        return StoredReadFailed(stream);
    }
    converted = raw;
    return 1;
}

void RkStoredSRawTessDataPolyFace::PrepareSerialize(RkSerializationWriteContext& context) {
    RkStoredSRawTessData::PrepareSerialize(context);
    // An unregistered style would be written as none.
    if (source) {
        source->PrepareSerialize(context);
        if (styleIndex != 0xFFFF) {
            context.PrepareWriteLineStyle(styleIndex);
        }
    }
}
