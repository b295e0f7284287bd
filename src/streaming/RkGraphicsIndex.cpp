/*
 * Reads and writes graphics records, each a layer, a line style and behaviour bits, in the form
 * the stream's version calls for. Line styles pass between session and file numbering through the
 * maps of the read and write contexts. The stream's currentGraphics lets a repeated record shrink
 * to one flag, so reader and writer must go through the same records in the same order. The
 * readers and writers branch at the same versions, and a change to one side needs its match on the
 * other. Old transparency bytes become session line styles on reading.
 */
#include "streaming/RkGraphicsIndex.h"

#include <string>
#include <utility>

#include "streaming/RkDeserialization.h"
#include "streaming/RkDeserializationContext.h"
#include "streaming/RkSerialization.h"
#include "streaming/RkSerializationWriteContext.h"
#include "visual/styles/RkCategory1LineStyles.h"

namespace {

// Marks a missing layer as well as a missing line style.
constexpr std::uint16_t kNone = RkGraphics::kNoIndex;
constexpr std::uint8_t kUndefinedTransparency = 255;
// Versions of the forms.
constexpr std::uint32_t kUnsignedIndexVersion = 4029;
// From here a bit of the behaviour byte announces the transparency, which follows it; below, a
// Boolean announces it and the transparency comes before the behaviour byte.
constexpr std::uint32_t kFlaggedTransparencyVersion = 4037;
// From here up to 6299 the native form has the legacy byte alone, with no transparency.
constexpr std::uint32_t kLegacyByteVersion = 5286;
// From here the native form codes the behaviour as the PRC form does.
constexpr std::uint32_t kCurrentFormVersion = 6300;
constexpr std::uint32_t kTwoByteVersion = 7031;
// The transparency bit of the native byte below 5286.
constexpr std::uint8_t kTransparencyFlag = 0x20;
// The behaviour bits the PRC forms carry, and those of the legacy bytes,
// below 5286 as from it: the old byte's reader decodes its 0x80 (0x0800) as
// the legacy byte's, so a narrower write would lose a bit that was read.
constexpr std::uint16_t kHighPublishedBits = 0x3F;
// 191 is 0xBF, all bits but 0x40, so behaviour bit 0x8000 is not written. The table below has no
// pair for 0x20, which leaves that bit free for the transparency flag.
constexpr std::uint16_t kLegacyByteBits = 191;
// Stands for a style without a file index. It must be tested before one is added, since the sum
// would wrap to 0.
constexpr std::uint32_t kUnregistered = 0xFFFFFFFF;

// (legacy byte, behaviour bit) and (short byte, behaviour bit).
constexpr std::pair<std::uint16_t, std::uint16_t> kLegacyBits[] = {
    {0x01, 0x0001}, {0x02, 0x0008}, {0x04, 0x4000}, {0x08, 0x0020},
    {0x10, 0x0080}, {0x40, 0x8000}, {0x80, 0x0800},
};
// The short byte's 0x80 has no pair and is ignored on reading.
constexpr std::pair<std::uint16_t, std::uint16_t> kShortBits[] = {
    {0x01, 0x0001}, {0x02, 0x0002}, {0x04, 0x0008}, {0x08, 0x0020},
    {0x10, 0x0080}, {0x20, 0x0200}, {0x40, 0x0800},
};

// Forward turns the first value of a pair into the second, otherwise the reverse. With
// kLegacyBits, 0x05 gives 0x0001 and 0x4000, so 0x4001, and the reverse gives 0x05 again. Bits
// without a pair are dropped.
template <std::size_t N>
std::uint16_t MapBits(std::uint16_t from, const std::pair<std::uint16_t, std::uint16_t> (&table)[N], bool forward) {
    std::uint16_t to = 0;
    for (const auto& [legacy, bit] : table) {
        if ((from & (forward ? legacy : bit)) != 0) {
            to = static_cast<std::uint16_t>(to | (forward ? bit : legacy));
        }
    }
    return to;
}

// Returns 0 so that a reader can set the status and leave in one statement.
int Damaged(RkDeserialization& stream) {
    stream.Fail(kRkgInputDamaged);
    return 0;
}

// Undoes LayerPlusOne: 0 is no layer, 1 is layer 0.
std::uint16_t LayerFrom(std::uint32_t value) {
    return value == 0 ? kNone : static_cast<std::uint16_t>(value - 1);
}

// Layer and line style: the layer biased by one, or as it stands in the
// native forms below 4029.
int ReadLayerAndStyle(RkGraphics& record, RkDeserialization& stream, bool biasedLayer) {
    std::uint32_t layer = 0;
    std::uint16_t style = kNone;
    if (stream.ReadUnsignedInteger(layer) == 0) {
        return Damaged(stream);
    }
    // ReadGraphicsIndex has set the failure itself, so only the 0 is passed on.
    if (ReadGraphicsIndex(stream, &style) == 0) {
        return 0;
    }
    // In the unbiased form a missing layer travels as 65535, which is kNone already and needs no
    // translation.
    record.SetLayerIndex(biasedLayer ? LayerFrom(layer) : static_cast<std::uint16_t>(layer));
    record.SetLineStyleIndex(style);
    return 1;
}

int ReadCurrentBehaviour(RkGraphics& record, RkDeserialization& stream) {
    std::uint8_t low = 0;
    if (stream.ReadCharacter(low) == 0) {
        return Damaged(stream);
    }
    // Must agree with WriteCurrentBehaviour: taking a second character here would swallow the
    // start of the next field.
    if (stream.GetVersion() < kTwoByteVersion) {
        record.SetBehaviour(DecodeShortBehaviour(low));
        return 1;
    }
    std::uint8_t high = 0;
    if (stream.ReadCharacter(high) == 0) {
        return Damaged(stream);
    }
    // The low byte comes first in the stream: 0x01 then 0x02 gives 0x0201.
    record.SetBehaviour(static_cast<std::uint16_t>(high << 8 | low));
    return 1;
}

// The byte of the native form below 5286 and the transparency beside it.
int ReadOldBehaviour(RkGraphics& record, RkDeserialization& stream) {
    std::uint8_t transparency = kUndefinedTransparency;
    bool hasTransparency = false;
    std::uint8_t c = 0;
    // The behaviour byte comes first here, because its flag decides whether a transparency byte
    // follows.
    if (stream.GetVersion() >= kFlaggedTransparencyVersion) {
        if (stream.ReadCharacter(c) == 0) {
            return Damaged(stream);
        }
        hasTransparency = (c & kTransparencyFlag) != 0;
        if (hasTransparency && stream.ReadCharacter(transparency) == 0) {
            return Damaged(stream);
        }
    } else {
        // The Boolean says that there is no transparency, so its sense is the reverse of
        // hasTransparency.
        std::uint32_t none = 0;
        if (stream.ReadBoolean(none) == 0) {
            return Damaged(stream);
        }
        hasTransparency = none == 0;
        // The operands are evaluated left to right, which is the order of the bytes: the
        // transparency, if present, then the behaviour. Swapping them would swap the two values.
        if ((hasTransparency && stream.ReadCharacter(transparency) == 0) || stream.ReadCharacter(c) == 0) {
            return Damaged(stream);
        }
    }
    // Replaces the style that ReadLayerAndStyle stored in the record, so that call has to come
    // first.
    if (hasTransparency) {
        record.SetLineStyleIndex(DeriveTransparentLineStyle(transparency, record.GetLineStyleIndex()));
    }
    record.SetBehaviour(DecodeLegacyBehaviour(static_cast<std::uint8_t>(c & ~kTransparencyFlag)));
    return 1;
}

// Layer 0 is written as 1, leaving 0 for no layer.
std::uint32_t LayerPlusOne(std::uint16_t layer) { return layer == kNone ? 0 : std::uint32_t{layer} + 1; }

// Before 7031 the behaviour is one character of the short form, which is
// what readers take at those versions: two characters there would shift
// every field after them.
void WriteCurrentBehaviour(std::uint16_t bits, RkSerialization& stream) {
    if (stream.GetVersion() < kTwoByteVersion) {
        stream.WriteCharacter(static_cast<std::uint8_t>(MapBits(bits, kShortBits, false)));
        return;
    }
    stream.WriteCharacter(static_cast<std::uint8_t>(bits & 0xFF));
    // Keeps behaviour bits 8 to 13. For 0xC201 the characters are 0x01 and 0x02; bits 0x4000 and
    // 0x8000 are not written.
    stream.WriteCharacter(static_cast<std::uint8_t>((bits >> 8) & kHighPublishedBits));
}

// The byte below 5286 and its transparency, from the record's session style.
void WriteOldBehaviour(const RkGraphics& record, RkSerialization& stream) {
    std::uint8_t transparency = kUndefinedTransparency;
    const bool defined = GetLineStyleTransparency(record.GetLineStyleIndex(), &transparency);
    const auto legacy = static_cast<std::uint8_t>(EncodeLegacyBehaviour(record.GetBehaviour()) & kLegacyByteBits);
    if (stream.GetVersion() >= kFlaggedTransparencyVersion) {
        // A legacy byte of 0x01 becomes 0x21 when the style defines a transparency, and the
        // transparency follows.
        stream.WriteCharacter(static_cast<std::uint8_t>(legacy | (defined ? kTransparencyFlag : 0)));
        if (defined) {
            stream.WriteCharacter(transparency);
        }
        return;
    }
    // Here the byte decides, not the defined flag: 254 is written after a Boolean 0, while 255
    // goes out as a Boolean 1 alone.
    if (transparency < kUndefinedTransparency) {
        stream.WriteBoolean(0);
        stream.WriteCharacter(transparency);
    } else {
        stream.WriteBoolean(1);
    }
    stream.WriteCharacter(legacy);
}

}  // namespace

void WriteGraphicsIndex(RkSerialization& stream, std::uint16_t lineStyle) {
    const RkSerializationWriteContext* context = stream.GetWriteContext();
    // Stays so without a write context or a line style, and both cases are then written as none.
    std::uint32_t entry = kUnregistered;
    if (context != nullptr && lineStyle != kNone) {
        const RkgArray<std::uint32_t>& remap = context->GraphicsTables().LineStyleRemap();
        entry = lineStyle < remap.size ? remap.data[lineStyle] : kUnregistered;
    }
    // File index 3 is written as 4 from version 4029 and as 3 below; none is 0 or -1.
    if (stream.GetVersion() >= kUnsignedIndexVersion) {
        stream.WriteUnsignedInteger(entry == kUnregistered ? 0 : entry + 1);
    } else {
        stream.WriteInteger(entry == kUnregistered ? -1 : static_cast<std::int32_t>(entry));
    }
}

// ReadGraphicsContent takes the fields in this same order.
void WriteGraphicsContent(const RkGraphics& record, RkSerialization& stream) {
    stream.WriteUnsignedInteger(LayerPlusOne(record.GetLayerIndex()));
    WriteGraphicsIndex(stream, record.GetLineStyleIndex());
    WriteCurrentBehaviour(record.GetBehaviour(), stream);
}

std::uint32_t WriteLegacyGraphicsContent(const RkGraphics& record, RkSerialization& stream) {
    const std::uint32_t version = stream.GetVersion();
    // Below 4029 the layer goes out unbiased, a missing one as 65535.
    stream.WriteUnsignedInteger(version >= kUnsignedIndexVersion ? LayerPlusOne(record.GetLayerIndex())
                                                                 : record.GetLayerIndex());
    WriteGraphicsIndex(stream, record.GetLineStyleIndex());
    if (version >= kCurrentFormVersion) {
        WriteCurrentBehaviour(record.GetBehaviour(), stream);
    } else if (version >= kLegacyByteVersion) {
        stream.WriteCharacter(static_cast<std::uint8_t>(EncodeLegacyBehaviour(record.GetBehaviour()) & kLegacyByteBits));
    } else {
        WriteOldBehaviour(record, stream);
    }
    // The result does not reflect the stream's status; a caller that needs it has to ask the
    // stream.
    return 1;
}

std::uint32_t RkSerialization::WriteGraphics(const RkGraphics& graphics) {
    // An equal record costs only the flag, and the reader repeats its own currentGraphics.
    if (GraphicsRecordEquals(graphics, currentGraphics)) {
        return WriteBool(1);
    }
    WriteBool(0);
    WriteGraphicsContent(graphics, *this);
    // Must follow every record written in full, as ReadGraphics does the same; otherwise a later
    // flag would stand for different records on the two sides.
    currentGraphics = graphics;
    return GetStatus() == 0 ? 1 : 0;
}

int ReadGraphicsIndex(RkDeserialization& stream, std::uint16_t* out) {
    const RkDeserializationContext* context = stream.GetReadContext();
    std::uint32_t fileIndex = 0;
    if (stream.GetVersion() >= kUnsignedIndexVersion) {
        if (stream.ReadUnsignedInteger(fileIndex) == 0) {
            return Damaged(stream);
        }
    } else {
        std::int32_t position = 0;
        if (stream.ReadInteger(position) == 0) {
            return Damaged(stream);
        }
        // Brings the older signed index to the biased form, so the code below handles one
        // numbering: -1 becomes 0 and 3 becomes 4.
        fileIndex = position < 0 ? 0 : static_cast<std::uint32_t>(position) + 1;
    }
    // 0 is the published "no style"; past the globals' styles an index
    // names nothing, and a style read as none would lose the entity's look.
    if (context != nullptr && fileIndex != 0 && context->GraphicsRemap().HasRead(ReadGraphicsRemap::kLineStylesRead) &&
        fileIndex - 1 >= context->GraphicsRemap().LineStyles.size) {
        // With 4 line styles, biased index 4 passes and 5 fails, as 5 - 1 is not below 4. The test
        // for 0 comes earlier, since 0 - 1 would wrap to a huge value. Nothing is checked until
        // the styles have been read.
        return static_cast<int>(palvex::detail::FailDanglingIndex(
            stream, 0,
            "the style index (biased " + std::to_string(fileIndex) + ") names none of the " +
                std::to_string(context->GraphicsRemap().LineStyles.size) + " line styles"));
    }
    *out = context != nullptr ? context->GetReadLineStyleIndex(fileIndex) : kNone;
    return 1;
}

int ReadGraphicsContent(RkGraphics& out, RkDeserialization& stream) {
    // Filled locally so that a failure halfway leaves the caller's record untouched.
    RkGraphics record;
    if (ReadLayerAndStyle(record, stream, true) == 0 || ReadCurrentBehaviour(record, stream) == 0) {
        return 0;
    }
    out = record;
    return 1;
}

int ReadLegacyGraphicsContent(RkGraphics& out, RkDeserialization& stream) {
    RkGraphics record;
    const std::uint32_t version = stream.GetVersion();
    if (ReadLayerAndStyle(record, stream, version >= kUnsignedIndexVersion) == 0) {
        return 0;
    }
    // The same ladder as in WriteLegacyGraphicsContent, newest form first.
    if (version >= kCurrentFormVersion) {
        if (ReadCurrentBehaviour(record, stream) == 0) {
            return 0;
        }
    } else if (version >= kLegacyByteVersion) {
        std::uint8_t c = 0;
        if (stream.ReadCharacter(c) == 0) {
            return Damaged(stream);
        }
        record.SetBehaviour(DecodeLegacyBehaviour(c));
    } else if (ReadOldBehaviour(record, stream) == 0) {
        return 0;
    }
    out = record;
    return 1;
}

std::uint32_t RkDeserialization::ReadGraphics(RkGraphics& out) {
    std::uint8_t same = 0;
    if (ReadBool(same) == 0) {
        return static_cast<std::uint32_t>(Damaged(*this));
    }
    if (same != 0) {
        // Before any full record has been read, this is the value the stream started with.
        out = currentGraphics;
        return 1;
    }
    RkGraphics record;
    if (ReadGraphicsContent(record, *this) == 0) {
        return 0;
    }
    // Reached only after a complete read, so a failed one does not alter what a later flag
    // repeats.
    currentGraphics = record;
    out = record;
    return 1;
}

// For example, 0x4008 becomes 0x04 and 0x02, so 0x06.
std::uint16_t EncodeLegacyBehaviour(std::uint16_t bits) { return MapBits(bits, kLegacyBits, false); }

std::uint16_t DecodeLegacyBehaviour(std::uint16_t legacy) { return MapBits(legacy, kLegacyBits, true); }

// For example, 0x21 becomes 0x0001 and 0x0200, so 0x0201.
std::uint16_t DecodeShortBehaviour(std::uint8_t shortForm) { return MapBits(shortForm, kShortBits, true); }

// For a style in the table the byte is filled in even when the result is false, so the result has
// to be looked at as well.
bool GetLineStyleTransparency(std::uint16_t lineStyle, std::uint8_t* transparency) {
    const RkCategory1LineStyles* styles = palvex::detail::SessionLineStyles();
    if (styles == nullptr || lineStyle >= styles->Count()) {
        *transparency = kUndefinedTransparency;
        return false;
    }
    const RkCategory1LineStyle& style = styles->Styles().data[lineStyle];
    *transparency = style.Transparency();
    return style.TransparencyDefined();
}

// May add to the session's table, so reading an old stream can make it grow.
std::uint16_t DeriveTransparentLineStyle(std::uint8_t transparency, std::uint16_t lineStyle) {
    RkCategory1LineStyles* styles = palvex::detail::SessionLineStylesForUpdate();
    if (styles == nullptr) {
        return kNone;
    }
    RkCategory1LineStyle derived;
    // An index outside the table, kNone among them, leaves the default style as the base.
    if (lineStyle < styles->Count()) {
        const RkCategory1LineStyle& style = styles->Styles().data[lineStyle];
        if (style.TransparencyDefined() && style.Transparency() == transparency) {
            return lineStyle;
        }
        // A copy is changed, not the table's entry, which other records may refer to by index.
        derived = style;
    }
    derived.SetTransparency(transparency);
    derived.SetTransparencyDefined(true);
    return styles->FindOrAdd(derived, nullptr);
}
