// The own format of the face tessellations of the stripe tessellator. The
// content is three blocks and a tail: a tessellation stream carries block 1
// in part 0 and blocks 2 and 3 in part 1 (read into the same objects), the
// tail in both; every other stream carries all of it.

#include <cstdint>

#include "streaming/RkDeserialization.h"
#include "streaming/RkDeserializationContext.h"
#include "streaming/RkGraphicsIndex.h"
#include "streaming/RkSerialization.h"
#include "streaming/RkSerializationWriteContext.h"
#include "streaming/RkStepIdentifier.h"
#include "serialization/tessellation/RkTessSerialization.h"
#include "serialization/tessellation/NativeTessReads.h"
#include "serialization/tessellation/StoredTessStreaming.h"
#include "tessellation/TessSettings.h"
#include "tessellation/stored/RkSolidFaceTessData.h"

namespace {

// From this version the behaviour and the identifiers travel.
constexpr std::uint32_t kBehaviourVersion = 4181;
// From this version the behaviour is whole and the style has no
// transparency byte beside it.
constexpr std::uint32_t kWholeBehaviourVersion = 5286;
// From this version the strips and the output kind travel.
constexpr std::uint32_t kStripsVersion = 4127;
// From this version the stripe tessellator's values travel.
constexpr std::uint32_t kStripeValuesVersion = 5159;

// The mark for a face without a style in the sixteen-bit styleIndex. In the stream it travels as
// -1; FileLocalStyle and SessionStyle convert between the two.
constexpr std::uint16_t kNoStyle = 0xFFFF;

// Which blocks one pass handles. The defaults select everything, which is what a stream without
// parts needs.
struct Blocks {
    bool first = true;
    // Blocks 2 and 3.
    bool rest = true;
};

// A part number other than 0 or 1 selects neither block, which leaves only the tail.
Blocks BlocksOf(std::uint32_t part) { return Blocks{part == 0, part == 1}; }

// The downcast is valid only behind the IsTessellationSerialization check, because the part number
// is a member of the derived stream class.
Blocks WrittenBlocks(const RkSerialization& stream) {
    if (!stream.IsTessellationSerialization()) {
        return {};
    }
    return BlocksOf(static_cast<const RkTessSerialization&>(stream).TessellationPart);
}

// Has to select the same blocks as WrittenBlocks for the same part, or the reader loses its place
// in the stream.
Blocks ReadBlocks(const RkDeserialization& stream) {
    return stream.IsTessDeserialization() ? BlocksOf(stream.TessellationPart) : Blocks{};
}

std::uint32_t Failed(RkDeserialization& stream) {
    stream.Fail(kRkgInputDamaged);
    return PALVEX_TRACE_READ();
}

void WriteStripeLists(RkSerialization& stream, const RkgArray<RkArrayOfStripes>& lists) {
    stream.WriteUnsignedInteger(lists.size);
    for (std::uint32_t i = 0; i < lists.size; ++i) {
        lists.data[i].Serialize(stream);
    }
}

// The cast in the callback relies on ReadGrowingList passing on the stream it was given, which is
// an RkDeserialization here.
bool ReadStripeLists(RkDeserialization& stream, RkgArray<RkArrayOfStripes>& out) {
    std::uint32_t count = 0;
    return palvex::detail::ReadCount(stream, 1, count) &&
           palvex::detail::ReadGrowingList(stream, count, out, [](RkgDeserialization& in, RkArrayOfStripes& loop) {
               return loop.Deserialize(static_cast<RkDeserialization&>(in)) != 0;
           });
}

template <class T>
void WriteEntities(RkSerialization& stream, const RkgArray<T>& list) {
    stream.WriteUnsignedInteger(list.size);
    for (std::uint32_t i = 0; i < list.size; ++i) {
        list.data[i].Serialize(stream);
    }
}

// Works for an element type whose Deserialize takes an RkDeserialization and returns 0 on failure;
// one failed element fails the whole list.
template <class T>
bool ReadEntities(RkDeserialization& stream, RkgArray<T>& out) {
    std::uint32_t count = 0;
    return palvex::detail::ReadCount(stream, 1, count) &&
           palvex::detail::ReadGrowingList(stream, count, out, [](RkgDeserialization& in, T& element) {
               return element.Deserialize(static_cast<RkDeserialization&>(in)) != 0;
           });
}

}  // namespace

namespace palvex::detail {

// Turns a session style into its index in the file through the remap table of the write context:
// with remap.data[4] = 2, style 4 is written as 2. No style, no context, a style past the table
// and an unusable entry all give -1, so the face is written without a style.
std::int32_t FileLocalStyle(const RkSerialization& stream, std::uint16_t style) {
    const RkSerializationWriteContext* const context = stream.GetWriteContext();
    if (context == nullptr || style == kNoStyle) {
        return -1;
    }
    const RkgArray<std::uint32_t>& remap = context->GraphicsTables().LineStyleRemap();
    // Entries above 0x7FFFFFFF would turn negative in the signed result. A value such as
    // 0x80000000 would then be refused by SessionStyle as damage, so these become -1 here.
    if (style >= remap.size || remap.data[style] > 0x7FFFFFFFu) {
        return -1;
    }
    return static_cast<std::int32_t>(remap.data[style]);
}

}  // namespace palvex::detail

namespace {

using palvex::detail::FileLocalStyle;

// The session style of a file-local index: false for an index outside the
// read's table (damage, not a missing style).
bool SessionStyle(const RkDeserialization& stream, std::int32_t local, std::uint16_t& style) {
    // Tested before the context is fetched, so that a face without a style can be read even when
    // the stream has no read context.
    if (local == -1) {
        style = kNoStyle;
        return true;
    }
    RkDeserializationContext* const context = stream.GetReadContext();
    if (local < 0 || context == nullptr) {
        return false;
    }
    const RkgArray<std::uint32_t>& table = context->GraphicsRemap().LineStyles;
    if (static_cast<std::uint32_t>(local) >= table.size) {
        return false;
    }
    const std::uint32_t entry = table.data[local];
    // A table entry that does not fit below the mark becomes no style. Plain truncation would turn
    // 0x10002 into 2 and give the face a different style.
    style = entry >= kNoStyle ? kNoStyle : static_cast<std::uint16_t>(entry);
    return true;
}

// The order and the version branches here are the format. ReadFirstBlock repeats them step by
// step, so a change in one needs the same change in the other.
void WriteFirstBlock(RkSolidFaceTessData& face, RkSerialization& stream) {
    const std::uint32_t version = stream.GetVersion();
    face.SerializePool(stream);
    // The value passes through a signed sixteen-bit type: 0xFFFF is written as -1 and 40000 as
    // -25536. The reader's cast to sixteen unsigned bits restores both.
    stream.WriteInteger(static_cast<std::int16_t>(face.outerLoopIndex));
    stream.WriteInteger(FileLocalStyle(stream, face.styleIndex));
    if (version >= kBehaviourVersion) {
        if (version < kWholeBehaviourVersion) {
            std::uint8_t transparency = 255;
            GetLineStyleTransparency(face.styleIndex, &transparency);
            stream.WriteCharacter(transparency);
            // Only the low byte has room in this form: a behaviour of 0x0123 is written as 0x23
            // and read back as that.
            stream.WriteCharacter(static_cast<std::uint8_t>(face.behaviour & 0xFF));
        } else {
            stream.WriteUnsignedInteger(face.behaviour);
        }
        RkIdentifierTriple identifiers;
        identifiers.CadIdentifier = face.identifiers[0];
        identifiers.CadPersistentIdentifier = face.identifiers[1];
        identifiers.PrcUniqueIdentifier = face.identifiers[2];
        WriteStepIdentifier(identifiers, stream);
    }
    stream.WriteBool(face.orientation);
    WriteStripeLists(stream, face.loopStripes);
    // The flags carry no count of their own; the reader takes as many as there are loop stripes.
    for (std::uint32_t i = 0; i < face.loopStripes.size; ++i) {
        // Checked: fewer flags than loops is the writer's fault.
        stream.WriteBool(face.loopFlags[static_cast<std::int32_t>(i)]);
    }
}

// Fixes the order that ReadOtherBlocks follows. In a tessellation stream this is the body of part
// 1, so it must not depend on block 1 being in the same part.
void WriteOtherBlocks(const RkSolidFaceTessData& face, RkSerialization& stream) {
    const std::uint32_t version = stream.GetVersion();
    WriteStripeLists(stream, face.auxStripes1);
    WriteStripeLists(stream, face.auxStripes2);
    WriteStripeLists(stream, face.fillStripes);
    stream.WriteUnsignedInteger(face.gridCountU);
    stream.WriteUnsignedInteger(face.gridCountV);
    if (version >= kStripeValuesVersion) {
        stream.WriteDouble(face.reservedValues[0]);
        stream.WriteDouble(face.reservedValues[1]);
        // This is a setting of the whole process and not a member of the face, yet it is written
        // with every face from this version on.
        stream.WriteUnsignedInteger(TessMaxLoopCount);
        stream.WriteDouble(face.uvShift.x);
        stream.WriteDouble(face.uvShift.y);
        stream.WriteDouble(face.tolerance);
        stream.WriteDouble(face.vertexTolerance);
        stream.WriteBool(face.hasOrientedLoop);
    }
    WriteEntities(stream, face.triangles);
    if (version >= kStripsVersion) {
        WriteEntities(stream, face.triangleStrips);
    }
}

// Fields are stored as they are read, so a failure part way leaves the face with new values up to
// that point and old ones after it.
std::uint32_t ReadFirstBlock(RkSolidFaceTessData& face, RkDeserialization& stream) {
    const std::uint32_t version = stream.GetVersion();
    // The qualified call reads the base class's share only. An unqualified one would reach
    // RkSolidFaceTessData::Deserialize again and recurse without end.
    if (face.RkTessData::Deserialize(stream) == 0) {
        return Failed(stream);
    }
    std::int32_t outer = 0;
    std::int32_t local = 0;
    if (stream.ReadInteger(outer) == 0 || stream.ReadInteger(local) == 0) {
        return Failed(stream);
    }
    face.outerLoopIndex = static_cast<std::uint16_t>(outer);
    // Kept in a local, so that an index outside the table leaves the face's style as it was.
    std::uint16_t style = kNoStyle;
    if (!SessionStyle(stream, local, style)) {
        return Failed(stream);
    }
    face.styleIndex = style;
    if (version >= kBehaviourVersion) {
        if (version < kWholeBehaviourVersion) {
            std::uint8_t transparency = 0;
            std::uint8_t behaviour = 0;
            if (stream.ReadCharacter(transparency) == 0 || stream.ReadCharacter(behaviour) == 0) {
                return Failed(stream);
            }
            // The file's style has to be resolved first, because the transparent style is derived
            // from it. The result replaces the index set above.
            face.styleIndex = DeriveTransparentLineStyle(transparency, face.styleIndex);
            face.behaviour = behaviour;
        } else {
            std::uint32_t behaviour = 0;
            if (stream.ReadUnsignedInteger(behaviour) == 0) {
                return Failed(stream);
            }
            // The stream has thirty-two bits for the behaviour but the face keeps sixteen, so
            // 0x10005 would be stored as 5.
            face.behaviour = static_cast<std::uint16_t>(behaviour);
        }
        RkIdentifierTriple identifiers;
        // The triple starts from the face's present identifiers, so a member that
        // ReadStepIdentifier leaves alone keeps its old value when all three are copied back.
        identifiers.CadIdentifier = face.identifiers[0];
        identifiers.CadPersistentIdentifier = face.identifiers[1];
        identifiers.PrcUniqueIdentifier = face.identifiers[2];
        if (ReadStepIdentifier(identifiers, stream) == 0) {
            return Failed(stream);
        }
        face.identifiers[0] = identifiers.CadIdentifier;
        face.identifiers[1] = identifiers.CadPersistentIdentifier;
        face.identifiers[2] = identifiers.PrcUniqueIdentifier;
    }
    std::uint8_t orientation = 0;
    if (stream.ReadBool(orientation) == 0) {
        return Failed(stream);
    }
    face.orientation = orientation;
    if (!ReadStripeLists(stream, face.loopStripes)) {
        return Failed(stream);
    }
    const auto readFlag = [](RkgDeserialization& in, std::uint8_t& flag) { return in.ReadBool(flag) != 0; };
    // The length comes from the loops just read, which keeps the flags parallel to them: three
    // loops are followed by exactly three flags.
    if (!palvex::detail::ReadGrowingList(stream, face.loopStripes.size, face.loopFlags, readFlag)) {
        return Failed(stream);
    }
    return 1;
}

// In a tessellation stream this runs on the face that part 0 filled, and it leaves the fields of
// block 1 alone. Like ReadFirstBlock it stores as it goes, so a failure can leave the face partly
// updated.
std::uint32_t ReadOtherBlocks(RkSolidFaceTessData& face, RkDeserialization& stream) {
    const std::uint32_t version = stream.GetVersion();
    if (!ReadStripeLists(stream, face.auxStripes1) || !ReadStripeLists(stream, face.auxStripes2) ||
        !ReadStripeLists(stream, face.fillStripes)) {
        return Failed(stream);
    }
    std::uint32_t counts[2] = {0, 0};
    if (stream.ReadUnsignedInteger(counts[0]) == 0 || stream.ReadUnsignedInteger(counts[1]) == 0) {
        return Failed(stream);
    }
    // Read as thirty-two bits and narrowed to sixteen, but only after both reads have succeeded,
    // so the two counts change together.
    face.gridCountU = static_cast<std::uint16_t>(counts[0]);
    face.gridCountV = static_cast<std::uint16_t>(counts[1]);
    if (version >= kStripeValuesVersion) {
        double values[2] = {0.0, 0.0};
        std::uint32_t loops = 0;
        double box[4] = {0.0, 0.0, 0.0, 0.0};
        std::uint8_t oriented = 0;
        if (stream.ReadDouble(values[0]) == 0 || stream.ReadDouble(values[1]) == 0 ||
            stream.ReadUnsignedInteger(loops) == 0) {
            return Failed(stream);
        }
        face.reservedValues[0] = values[0];
        face.reservedValues[1] = values[1];
        // The largest loop count is the process's: the face read last sets
        // it, also downwards.
        TessMaxLoopCount = static_cast<std::uint16_t>(loops);
        // Despite its name the array holds the two shift values, the tolerance and the vertex
        // tolerance, in stream order. They reach the face only after the flag behind them is read
        // too, while the process's loop count has changed by then even if one of these reads
        // fails.
        for (double& value : box) {
            if (stream.ReadDouble(value) == 0) {
                return Failed(stream);
            }
        }
        if (stream.ReadBool(oriented) == 0) {
            return Failed(stream);
        }
        face.uvShift.x = box[0];
        face.uvShift.y = box[1];
        face.tolerance = box[2];
        face.vertexTolerance = box[3];
        face.hasOrientedLoop = oriented;
    }
    // Below kStripsVersion the strips are not in the stream, and the face keeps the ones it has.
    if (!ReadEntities(stream, face.triangles) ||
        (version >= kStripsVersion && !ReadEntities(stream, face.triangleStrips))) {
        return Failed(stream);
    }
    return 1;
}

void PrepareStripeLists(RkSerializationWriteContext& context, const RkgArray<RkArrayOfStripes>& lists) {
    for (std::uint32_t i = 0; i < lists.size; ++i) {
        lists.data[i].PrepareSerialize(context);
    }
}

}  // namespace

// The qualified call keeps the content in step with the type id just written. A virtual call could
// append a derived class's additions behind the id of this class.
std::uint32_t RkSolidFaceTessData::Serialize(RkSerialization& stream) {
    stream.WriteTypeId(kRkSolidFaceTessDataType);
    return RkSolidFaceTessData::SerializeContent(stream);
}

// Writes no type id, so that RkSolidFaceTessDataLClosed can put its own id in front of the same
// content.
std::uint32_t RkSolidFaceTessData::SerializeContent(RkSerialization& stream) {
    const Blocks blocks = WrittenBlocks(stream);
    if (blocks.first) {
        WriteFirstBlock(*this, stream);
    }
    if (blocks.rest) {
        WriteOtherBlocks(*this, stream);
    }
    // Stands outside both blocks, so with a stream in two parts the kind is written twice and the
    // second reading replaces the first.
    if (stream.GetVersion() >= kStripsVersion) {
        stream.WriteCharacter(outputKind);
    }
    return 1;
}

// Serialize puts a type id in front of the content, which this method does not read itself. The
// block readers have already marked the stream as failed when they return 0, so that result is
// passed on unchanged.
std::uint32_t RkSolidFaceTessData::Deserialize(RkDeserialization& stream) {
    const Blocks blocks = ReadBlocks(stream);
    if (blocks.first && ReadFirstBlock(*this, stream) == 0) {
        return 0;
    }
    if (blocks.rest && ReadOtherBlocks(*this, stream) == 0) {
        return 0;
    }
    if (stream.GetVersion() >= kStripsVersion) {
        std::uint8_t kind = 0;
        if (stream.ReadCharacter(kind) == 0) {
            return Failed(stream);
        }
        outputKind = kind;
    }
    return 1;
}

// Has to run before the face is written. Here 0 is the ordinary result, unlike in Serialize and
// Deserialize, where it means failure.
std::uint32_t RkSolidFaceTessData::PrepareSerialize(RkSerializationWriteContext& context) {
    RkTessData::PrepareSerialize(context);
    // Announces the style to the context. FileLocalStyle writes -1 for a style without a usable
    // remap entry, and the face would then come back without one.
    if (styleIndex != kNoStyle) {
        context.PrepareWriteLineStyle(styleIndex);
    }
    PrepareStripeLists(context, loopStripes);
    PrepareStripeLists(context, auxStripes1);
    PrepareStripeLists(context, auxStripes2);
    PrepareStripeLists(context, fillStripes);
    return 0;
}

std::uint32_t RkSolidFaceTessDataLClosed::Serialize(RkSerialization& stream) {
    stream.WriteTypeId(kRkSolidFaceTessDataLClosedType);
    return RkSolidFaceTessDataLClosed::SerializeContent(stream);
}

// The additions belong to block 1 but follow the base class's tail. Part 0 therefore holds block
// 1, the output kind, the closed loops and the polygon indices, in that order.
std::uint32_t RkSolidFaceTessDataLClosed::SerializeContent(RkSerialization& stream) {
    RkSolidFaceTessData::SerializeContent(stream);
    if (WrittenBlocks(stream).first) {
        WriteStripeLists(stream, closedLoopStripes);
        stream.WriteUnsignedInteger(outerPolygonIndices.size);
        for (std::uint32_t i = 0; i < outerPolygonIndices.size; ++i) {
            // Indices travel as signed integers: 0xFFFFFFFF is written as -1, and the cast in
            // readIndex turns it back.
            stream.WriteInteger(static_cast<std::int32_t>(outerPolygonIndices.data[i]));
        }
    }
    return 1;
}

// The base content has to be read first, including its tail, because the additions were written
// behind it.
std::uint32_t RkSolidFaceTessDataLClosed::Deserialize(RkDeserialization& stream) {
    if (RkSolidFaceTessData::Deserialize(stream) == 0) {
        return Failed(stream);
    }
    // A part 1 ends with the base content. The closed loops and polygon indices that part 0 read
    // stay as they are.
    if (!ReadBlocks(stream).first) {
        return 1;
    }
    std::uint32_t count = 0;
    const auto readIndex = [](RkgDeserialization& in, std::uint32_t& out) {
        std::int32_t value = 0;
        if (in.ReadInteger(value) == 0) {
            return false;
        }
        out = static_cast<std::uint32_t>(value);
        return true;
    };
    if (!ReadStripeLists(stream, closedLoopStripes) || !palvex::detail::ReadCount(stream, 1, count) ||
        !palvex::detail::ReadGrowingList(stream, count, outerPolygonIndices, readIndex)) {
        return Failed(stream);
    }
    return 1;
}

// The base call covers the style and the four stripe lists; only the closed loops are added here.
// The polygon indices are plain numbers and need no preparation.
std::uint32_t RkSolidFaceTessDataLClosed::PrepareSerialize(RkSerializationWriteContext& context) {
    RkSolidFaceTessData::PrepareSerialize(context);
    PrepareStripeLists(context, closedLoopStripes);
    return 0;
}
