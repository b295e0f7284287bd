// Fill patterns in their PRC form: the part every kind shares (base content
// and next pattern), the content of each kind, their preparation, and the
// factory that makes a pattern from its type code.

#include "markup/RkMarkupTessData.h"
#include "rkgeom/stream/RkgInputBuffer.h"
#include "streaming/RkDeserialization.h"
#include "streaming/RkGraphicsIndex.h"
#include "streaming/RkPrcBaseContent.h"
#include "streaming/RkPrcEntityFactory.h"
#include "streaming/RkSerialization.h"
#include "streaming/RkSerializationWriteContext.h"
#include "serialization/graphics/GraphicsValueReads.h"
#include "serialization/graphics/RkFillPatternStreaming.h"
#include "streaming/TessellationStreaming.h"
#include "visual/materials/RkMaterials.h"
#include "visual/styles/RkPatterns.h"
#include "visual/drawing/RkDottingPattern.h"
#include "visual/drawing/RkHatchingPattern.h"
#include "visual/drawing/RkSolidPattern.h"
#include "visual/drawing/RkVPicturePattern.h"

namespace {

using palvex::detail::FailPrcRead;
using palvex::detail::ReadFlag;

using palvex::detail::BiasedIndex;
using palvex::detail::UnbiasedIndex;

// 722 is never written as a pattern's type code here. It only names the schema data that closes
// the shared part, read before the content of the kind begins.
constexpr std::uint32_t kSharedPartCode = 722;
// The four kind codes must stay consecutive: ReadFillPattern accepts a code by the range from
// kDottingCode to kVPictureCode and treats whatever is left after three comparisons as a vector
// picture.
constexpr std::uint32_t kDottingCode = 723;
constexpr std::uint32_t kHatchingCode = 724;
constexpr std::uint32_t kSolidCode = 725;
constexpr std::uint32_t kVPictureCode = 726;
constexpr std::uint32_t kMarkupTessType = 1000230;
// Start, offset, angle and style: six values of at least one bit each, so a
// line count is checked against the bits left before lines are made.
constexpr std::uint32_t kLineBits = 6;

// The file index of a session pattern + 1; 0 for none or one the file
// structure does not hold.
std::uint32_t NextPatternValue(const RkSerialization& stream, std::uint32_t sessionIndex) {
    // Session and file indices differ, so the write context has to translate. If session pattern 7
    // sits at file index 2, the value is 3; a negative answer from the context gives 0.
    const RkSerializationWriteContext* const context = stream.GetWriteContext();
    if (context == nullptr || sessionIndex == RkPattern::kNoPattern) {
        return 0;
    }
    const std::int32_t index = context->GetWritePatternIndex(static_cast<std::int32_t>(sessionIndex));
    return index < 0 ? 0 : static_cast<std::uint32_t>(index) + 1;
}

// The counterpart of RkPattern::ReadPRC, except for the type code, which ReadFillPattern consumes
// in order to choose the class. Each kind calls this before it writes its own fields.
void WriteSharedPart(RkSerialization& stream, RkPattern& pattern, std::uint32_t code, const char* name) {
    stream.WriteUnsignedInteger(code, name);
    pattern.WriteBaseContent(stream);
    stream.WriteUnsignedInteger(NextPatternValue(stream, pattern.GetNextPatternIndex()));
}

// The kind's own schema data, which ends every kind.
std::uint32_t ReadKindEnd(RkDeserialization& stream, std::uint32_t code) {
    if (stream.ReadSchemaForType(code) == 0) {
        return FailPrcRead(stream);
    }
    return 1;
}

}  // namespace

// Shared part.

void RkPattern::WritePRC(RkSerialization& /*stream*/) {}

// Registers nothing for the chained pattern; that is the separate step PrepareNextPattern.
std::uint32_t RkPattern::PrepareWritePRC(RkSerializationWriteContext& context) {
    return RkPRCBase::PrepareWritePRC(context);
}

std::uint32_t RkPattern::ReadPRC(RkDeserialization& stream) {
    if (RkPRCBase::ReadPRC(stream) == 0) {
        return PALVEX_TRACE_READ();
    }
    std::uint32_t next = 0;
    if (stream.ReadUnsignedInteger(next) == 0) {
        return PALVEX_TRACE_READ();
    }
    // The result is still a file index: 3 in the stream becomes 2, and 0 becomes none. It names a
    // session pattern only after the table reader has translated it.
    nextPatternIndex = UnbiasedIndex(next);
    // The shared part has its own schema data, which lies between the next-pattern value and the
    // first field of the kind. Leaving out this read would shift everything a derived ReadPRC
    // reads after it.
    if (stream.ReadSchemaForType(kSharedPartCode) == 0) {
        return PALVEX_TRACE_READ();
    }
    return 1;
}

void RkPattern::PrepareNextPattern(RkSerializationWriteContext& context) const {
    // Only an index that names a session pattern is registered, so a pattern that ends its chain
    // asks for nothing.
    if (palvex::detail::SessionPatterns().IsValidIndex(static_cast<std::int32_t>(nextPatternIndex))) {
        context.PrepareWritePattern(nextPatternIndex);
    }
}

// Dotting.

void RkDottingPattern::WritePRC(RkSerialization& stream) {
    WriteSharedPart(stream, *this, kDottingCode, "PRC_TYPE_GRAPH_DottingPattern");
    stream.WriteDouble(pitch);
    stream.WriteBool(optionFlag);
    // Biased as the published form has it: 0 is no colour.
    stream.WriteInteger(static_cast<std::int32_t>(BiasedIndex(colorIndex)));
}

std::uint32_t RkDottingPattern::ReadPRC(RkDeserialization& stream) {
    if (RkPattern::ReadPRC(stream) == 0) {
        return FailPrcRead(stream);
    }
    bool zigzag = false;
    std::int32_t color = 0;
    // The pitch is read straight into the member and may change even if the read then fails; the
    // flag and the colour wait in locals until all three reads have succeeded.
    if (stream.ReadDouble(pitch) == 0 || !ReadFlag(stream, zigzag) || stream.ReadInteger(color) == 0) {
        return FailPrcRead(stream);
    }
    SetOptionFlag(zigzag);
    // Undoes the bias of WritePRC on a signed value: 7 becomes colour index 6, while 0 and
    // negative values become kNoColor.
    colorIndex = color > 0 ? static_cast<std::uint32_t>(color) - 1 : kNoColor;
    return ReadKindEnd(stream, kDottingCode);
}

// Hatching.

void RkHatchingPatternLine::WritePRC(RkSerialization& stream) const {
    start.Serialize(stream);
    offset.Serialize(stream);
    stream.WriteDouble(angle);
    WriteGraphicsIndex(stream, lineStyleIndex);
}

std::uint32_t RkHatchingPatternLine::ReadPRC(RkDeserialization& stream) {
    double read = 0.0;
    // A failure returns 0 without setting a status here; RkHatchingPattern::ReadPRC reports it for
    // the whole pattern.
    if (start.Deserialize(stream) == 0 || offset.Deserialize(stream) == 0 || stream.ReadDouble(read) == 0 ||
        ReadGraphicsIndex(stream, &lineStyleIndex) == 0) {
        return 0;
    }
    // The stream holds a double and the member is a float, so the angle is narrowed here.
    angle = static_cast<float>(read);
    // Comes last because start, offset, angle and line style all have their read values only now.
    Prepare();
    return 1;
}

void RkHatchingPatternLine::PrepareWritePRC(RkSerializationWriteContext& /*context*/) const {}

void RkHatchingPattern::WritePRC(RkSerialization& stream) {
    WriteSharedPart(stream, *this, kHatchingCode, "PRC_TYPE_GRAPH_HatchingPattern");
    // The count goes first because the reader checks it against the bits left and sizes its list
    // by it.
    stream.WriteUnsignedInteger(lines.size);
    for (std::uint32_t i = 0; i < lines.size; ++i) {
        lines.data[i]->WritePRC(stream);
    }
}

std::uint32_t RkHatchingPattern::PrepareWritePRC(RkSerializationWriteContext& context) {
    // The base's answer is kept and returned at the end, so the lines are prepared whatever it is,
    // and their own preparation cannot change it.
    const std::uint32_t answer = RkPattern::PrepareWritePRC(context);
    for (std::uint32_t i = 0; i < lines.size; ++i) {
        lines.data[i]->PrepareWritePRC(context);
    }
    return answer;
}

std::uint32_t RkHatchingPattern::ReadPRC(RkDeserialization& stream) {
    if (RkPattern::ReadPRC(stream) == 0) {
        return FailPrcRead(stream);
    }
    std::uint32_t count = 0;
    // With kLineBits at 6, a count of 100 needs at least 600 bits left in the input. A damaged
    // count is refused here, before the loop allocates anything.
    if (!palvex::detail::ReadCount(stream, kLineBits, count)) {
        return FailPrcRead(stream);
    }
    // Lines read so far stay owned by the pattern, so a failed read frees them
    // with it.
    for (std::uint32_t i = 0; i < count; ++i) {
        RkHatchingPatternLine* line = nullptr;
        if (!palvex::detail::GuardAllocation(stream, [&] {
                // Room is made before the line is created. If growing the list fails, no line
                // exists yet that could leak, and the Append after the guard finds its slot
                // already reserved.
                if (lines.size == lines.capacity) {
                    lines.Reserve(palvex::detail::NextListCapacity(lines.capacity, count, sizeof(line)));
                }
                line = new RkHatchingPatternLine();
                return true;
            })) {
            return 0;
        }
        lines.Append(line);
        if (line->ReadPRC(stream) == 0) {
            palvex::detail::ListElementFailed(stream);
            return FailPrcRead(stream);
        }
    }
    return ReadKindEnd(stream, kHatchingCode);
}

// Solid.

void RkSolidPattern::WritePRC(RkSerialization& stream) {
    WriteSharedPart(stream, *this, kSolidCode, "PRC_TYPE_GRAPH_SolidPattern");
    const bool material = IsMaterial();
    // The flag tells the reader what the next integer means, a material or a colour, so it has to
    // come first.
    stream.WriteBool(material ? 1 : 0);
    if (material) {
        const RkSerializationWriteContext* const context = stream.GetWriteContext();
        // Without a write context the index is -1, which is written as 0 for none, just like a
        // material the context does not know. File index 4 is written as 5.
        const std::int32_t index =
            context != nullptr ? context->GetWriteMaterialIndex(static_cast<std::int32_t>(GetMaterialIndex())) : -1;
        stream.WriteUnsignedInteger(index < 0 ? 0 : static_cast<std::uint32_t>(index) + 1);
    } else {
        stream.WriteUnsignedInteger(BiasedIndex(field));
    }
}

std::uint32_t RkSolidPattern::PrepareWritePRC(RkSerializationWriteContext& context) {
    const std::uint32_t answer = RkPattern::PrepareWritePRC(context);
    // The colour needs no registration here: the file structure's tables take
    // every registered pattern's colours when they are built.
    if (IsMaterial() && GetMaterialIndex() < palvex::detail::SessionMaterials().Count()) {
        context.PrepareWriteMaterial(static_cast<std::int32_t>(GetMaterialIndex()));
    }
    return answer;
}

std::uint32_t RkSolidPattern::ReadPRC(RkDeserialization& stream) {
    if (RkPattern::ReadPRC(stream) == 0) {
        return FailPrcRead(stream);
    }
    bool material = false;
    std::uint32_t value = 0;
    if (!ReadFlag(stream, material) || stream.ReadUnsignedInteger(value) == 0) {
        return PALVEX_TRACE_READ();
    }
    // Both meanings share one bias: 0 gives none and 5 gives index 4. The setter called also
    // decides whether the pattern counts as a material or a colour pattern.
    if (material) {
        SetMaterialIndex(UnbiasedIndex(value));
    } else {
        SetColorIndex(UnbiasedIndex(value));
    }
    return ReadKindEnd(stream, kSolidCode);
}

// Vector picture.

void RkVPicturePattern::WritePRC(RkSerialization& stream) {
    // The code, shared part and size are already in the stream when a missing picture is noticed
    // below, so the output status is the only sign that the entity is incomplete. A status set
    // earlier is kept.
    WriteSharedPart(stream, *this, kVPictureCode, "PRC_TYPE_GRAPH_VPicturePattern");
    size.Serialize(stream);
    if (picture) {
        picture->WritePRC(stream);
    } else if (stream.GetOutput() != nullptr && stream.GetOutput()->GetStatus() == 0) {
        // A pattern without its picture has no PRC form.
        stream.GetOutput()->SetStatus(1);
    }
}

std::uint32_t RkVPicturePattern::PrepareWritePRC(RkSerializationWriteContext& context) {
    const std::uint32_t answer = RkPattern::PrepareWritePRC(context);
    // A pattern without a picture still prepares its shared part; the error is raised only in
    // WritePRC.
    if (picture) {
        picture->PrepareWritePRC(context);
    }
    return answer;
}

std::uint32_t RkVPicturePattern::ReadPRC(RkDeserialization& stream) {
    if (RkPattern::ReadPRC(stream) == 0) {
        return FailPrcRead(stream);
    }
    if (size.Deserialize(stream) == 0) {
        return PALVEX_TRACE_READ();
    }
    RkgCountedPtr<RkMemoryManageableObject> read;
    if (ReadPRCTessellation(stream, 0, read) == 0) {
        return PALVEX_TRACE_READ();
    }
    // The tessellation reader hands back a general object, so the type is checked before the
    // downcast below. A null result or another kind of tessellation fails the read, and the
    // picture member stays as it was.
    if (!read || !read->IsOfType(kMarkupTessType)) {
        return FailPrcRead(stream);
    }
    picture = static_cast<RkMarkupTessData*>(read.GetPointer());
    // The file gives the picture itself: the kind that compares pictures,
    // so that patterns read with different pictures stay apart.
    kind = kGivenPicture;
    return ReadKindEnd(stream, kVPictureCode);
}

// Factory.

int ReadFillPattern(RkDeserialization& stream, RkgCountedPtr<RkPattern>& pattern) {
    // Cleared first, so that after a failed code read or a passed-over entity the caller finds no
    // pattern instead of an earlier one.
    pattern = nullptr;
    std::uint32_t code = 0;
    if (stream.ReadUnsignedInteger(code) == 0) {
        return static_cast<int>(FailPrcRead(stream));
    }
    // A null pattern with result 1 therefore means an entity of another code, not an error. 722
    // falls below the range and is passed over as well.
    if (code < kDottingCode || code > kVPictureCode) {
        return palvex::detail::SkipPrcEntity(stream, code) != 0 ? 1 : static_cast<int>(PALVEX_TRACE_READ());
    }
    RkPattern* made = nullptr;
    if (!palvex::detail::GuardAllocation(stream, [&] {
            made = code == kDottingCode    ? static_cast<RkPattern*>(new RkDottingPattern())
                   : code == kHatchingCode ? static_cast<RkPattern*>(new RkHatchingPattern())
                   : code == kSolidCode    ? static_cast<RkPattern*>(new RkSolidPattern())
                                           : static_cast<RkPattern*>(new RkVPicturePattern());
            return true;
        })) {
        return 0;
    }
    // The counted pointer takes the pattern before it reads, so a read that fails halfway still
    // leaves it owned.
    pattern = made;
    return static_cast<int>(made->ReadPRC(stream));
}
