// The PRC form of the markup tessellation (176): the common part (the
// markup floats), the code stream with its session references replaced by
// the file structure's own indices (and back on reading), the texts, the
// label and the behaviour.

#include <cmath>

#include "fontmgr/RkFontKey.h"
#include "markup/RkMarkupTessData.h"
#include "rkgeom/stream/RkgInputBuffer.h"
#include "rkgeom/stream/RkgOutputBuffer.h"
#include "streaming/MarkupGlobalsTables.h"
#include "streaming/ReadGraphicsRemap.h"
#include "streaming/RkDeserialization.h"
#include "streaming/RkDeserializationContext.h"
#include "streaming/RkGraphicsIndex.h"
#include "streaming/RkPrcBaseContent.h"
#include "streaming/RkSerialization.h"
#include "streaming/RkSerializationWriteContext.h"
#include "streaming/TessellationStreaming.h"
#include "serialization/tessellation/VertexColorStreaming.h"
#include "visual/RkRgbColors.h"

namespace {

using palvex::detail::FailPrcRead;
using palvex::detail::FailTessellationRead;

// An entry's first word holds its count in bits 0 to 19, its kind in bits 21 to 25, the extra-data
// flag in bit 26 and the matrix flag in bit 27. A Color entry of count 2 is 0x04000000 | 11 << 21
// | 2 = 0x05600002, from which KindOf gets 11 and SpanOf gets 4.
constexpr std::uint32_t kCountMask = 0x000FFFFF;
constexpr std::uint32_t kExtraData = 0x04000000;
constexpr std::uint32_t kMatrix = 0x08000000;
constexpr std::uint32_t kKindMask = 0x03E00000;
constexpr std::uint32_t kKindShift = 21;
constexpr std::uint32_t kFaceViewMode = 6;
constexpr std::uint32_t kFrameDrawMode = 7;
constexpr std::uint32_t kFixedSizeMode = 8;
// Used only inside the entry walks' lambdas, which Clang 14 does not count.
[[maybe_unused]] constexpr std::uint32_t kSymbol = 9;
constexpr std::uint32_t kColor = 11;
[[maybe_unused]] constexpr std::uint32_t kLineStipple = 12;
constexpr std::uint32_t kFont = 13;
// The kind field has five bits, so a real kind lies in 0 to 31 and cannot equal this value.
constexpr std::uint32_t kNoKind = 0xFFFFFFFF;
// Stands in the last operand of an in-memory Color entry for no colour. The file form has no such
// mark: EntryColor turns it into black, and the index of black is written.
constexpr std::uint32_t kNoColor = 0xFFFFFFFF;
// The published font table form below this version lists fonts by name.
constexpr std::uint32_t kFontFamiliesVersion = 6300;

// The extra-data kind of an entry's first word; kNoKind for the others.
std::uint32_t KindOf(std::uint32_t word) {
    return (word & kExtraData) != 0 ? (word & kKindMask) >> kKindShift : kNoKind;
}

// The words an entry spans: two for matrix entries and the mode blocks,
// which are entered rather than stepped over, else its count + 2.
std::uint32_t SpanOf(std::uint32_t word) {
    const std::uint32_t kind = KindOf(word);
    if (kind == kFaceViewMode || kind == kFrameDrawMode || kind == kFixedSizeMode ||
        (kind == kNoKind && (word & kMatrix) != 0)) {
        // Only the two header words are stepped over, whatever count the word carries, so the
        // words that follow are walked as entries of their own.
        return 2;
    }
    // The count leaves out the two header words: a count of 3 spans 5 words. A span is thus at
    // least 2, which keeps every walk moving forward.
    return (word & kCountMask) + 2;
}

// The in-memory Color and Font entries carry one operand more than the file
// form; both are converted only in their in-memory shape.
bool IsConvertedEntry(std::uint32_t word) {
    const std::uint32_t kind = KindOf(word);
    // The count tells the two shapes apart: 2 in memory, 1 in the file.
    return (kind == kColor || kind == kFont) && (word & kCountMask) == 2;
}

// Calls `visit(p, word)` for each entry in order; false when an entry runs
// past the codes, or a word is left over that starts no whole entry.
template <class Visit>
bool WalkEntries(const RkgArray<std::uint32_t>& codes, Visit visit) {
    // The position has 64 bits so that p + span cannot wrap: a count near 0xFFFFF close to the end
    // of a very long array would otherwise pass the bounds test below.
    std::uint64_t p = 0;
    while (p < codes.size) {
        const std::uint32_t word = codes.data[p];
        const std::uint64_t span = SpanOf(word);
        // Tested before the visit, so a visitor may read codes.data[p + 1] and the operands its
        // count announces without further checks.
        if (p + span > codes.size) {
            return false;
        }
        // A visitor stops the whole walk by returning false, which the caller sees in the same way
        // as a damaged entry.
        if (!visit(static_cast<std::uint32_t>(p), word)) {
            return false;
        }
        p += span;
    }
    return true;
}

// Splits the packed operand of a Font entry: style in bits 24 to 31, size in bits 12 to 23,
// attributes in bits 0 to 7. 0x0200A001 gives style 2, size 10 and attributes 1. PackedFontWord is
// the way back, and the two must keep the same layout.
RkFontKey FontKeyOf(std::uint32_t family, std::uint32_t packed) {
    RkFontKey key;
    key.Set(static_cast<int>(family), static_cast<int>(packed >> 24), static_cast<int>((packed >> 12) & 0xFFF));
    key.SetAttributes(static_cast<char>(packed & 0xFF));
    return key;
}

// The attributes go through signed char, so the result does not depend on whether plain char is
// signed. They are sign-extended into 12 bits: 0x80 becomes 0xF80. The mask keeps the extension
// out of the size bits, and FontKeyOf takes the low eight bits only, so 0x80 comes back.
std::uint32_t PackedFontWord(const RkFontKey& key) {
    const auto attributes =
        static_cast<std::uint32_t>(static_cast<std::int32_t>(static_cast<signed char>(key.GetAttributes()))) & 0xFFFu;
    return (static_cast<std::uint32_t>(key.FontStyleIndex()) & 0xFFu) << 24 |
           (static_cast<std::uint32_t>(key.FontSizeIndex()) << 12 & 0xFFF000u) | attributes;
}

// The session colour a Color entry names: black for none, false for a
// position outside the session table.
bool EntryColor(std::uint32_t position, float rgb[3]) {
    if (position == kNoColor) {
        rgb[0] = rgb[1] = rgb[2] = 0.0f;
        return true;
    }
    return palvex::detail::ReadSessionColor(position, rgb);
}

// One 8-bit channel: 255 x the value, rounded half up.
std::uint32_t Channel(float value) {
    // 0.5 gives 127.5 + 0.5 = 128. A negative result is raised to 0 before the cast, because
    // converting a negative double to an unsigned type is undefined.
    const double scaled = std::floor(255.0 * static_cast<double>(value) + 0.5);
    const double kept = scaled < 0.0 ? 0.0 : scaled;
    return static_cast<std::uint32_t>(static_cast<std::uint64_t>(kept) & 0xFFu);
}

// Returns 0 so that a caller can return it directly as its own failure. The status is set only
// while it is still 0, which keeps an earlier error of the output visible.
std::uint32_t FailWrite(RkSerialization& stream) {
    if (RkgOutputBuffer* output = stream.GetOutput(); output != nullptr && output->GetStatus() == 0) {
        output->SetStatus(kRkgOutputCorrupted);
    }
    return 0;
}

// Font references in the file count through the keys of all families in one sequence: families
// with 2 and 3 keys give 5, so 1 to 5 are the references ReadPRC accepts against this total.
std::uint32_t FlatFontKeyCount(const MarkupGlobalsTables& tables) {
    std::uint32_t count = 0;
    for (std::uint32_t i = 0; i < tables.FontFamilies().size; ++i) {
        count += tables.FontFamilies().data[i].Keys.size;
    }
    return count;
}

}  // namespace

std::uint32_t RkMarkupTessData::GetPRCType() const { return kPrcTessMarkup; }

// First pass of a write: it enters in the context's tables the patterns, colours, line styles and
// fonts that WriteContent looks up later, and works out how many words the file form will have. It
// must run again after any change to codes. A broken entry only ends the walk here; WriteContent
// is what reports it.
std::uint32_t RkMarkupTessData::PrepareWritePRC(RkSerializationWriteContext& context) {
    RkBaseTessData::PrepareWritePRC(context);
    preparedCodeCount = codes.size;
    // WriteContent derives the same flag from the same version. The two must agree, since fonts
    // are looked up there in the way they were added here.
    const std::uint8_t byName = context.GetVersion() < kFontFamiliesVersion ? 1 : 0;
    WalkEntries(codes, [&](std::uint32_t p, std::uint32_t word) {
        const std::uint32_t n = word & kCountMask;
        switch (KindOf(word)) {
            case kSymbol:
                if (n >= 1) {
                    context.PrepareWritePattern(codes.data[p + 2]);
                }
                break;
            case kColor:
                if (n == 2) {
                    // Four words in memory become three in the file. Codes of one Color entry and
                    // one matrix entry, 6 words, are prepared as 5.
                    --preparedCodeCount;
                    float rgb[3];
                    // The reference is the second operand; the first holds the packed channels,
                    // which do not travel and are rebuilt on reading. A position outside the
                    // session table registers nothing, and WriteContent then refuses the entry.
                    if (EntryColor(codes.data[p + 3], rgb)) {
                        context.GraphicsTables().PrepareMarkupColor(rgb);
                    }
                }
                break;
            case kLineStipple:
                if (n >= 1) {
                    context.PrepareWriteLineStyle(static_cast<std::uint16_t>(codes.data[p + 2]));
                }
                break;
            case kFont:
                if (n == 2) {
                    --preparedCodeCount;
                    context.MarkupGlobals().AddFontKey(FontKeyOf(codes.data[p + 2], codes.data[p + 3]), byName);
                }
                break;
            default:
                break;
        }
        return true;
    });
    return 1;
}

// The type number goes ahead of the content. ReadPRC does not read it, so it must have been
// consumed before ReadPRC is called.
std::uint32_t RkMarkupTessData::WritePRC(RkSerialization& stream) {
    stream.WriteUnsignedInteger(kPrcTessMarkup);
    return WriteContent(stream);
}

std::uint32_t RkMarkupTessData::WriteContent(RkSerialization& stream) const {
    RkSerializationWriteContext* const context = stream.GetWriteContext();
    // Every reference is resolved before anything is written: a code stream
    // that cannot be put out whole is not put out at all.
    RkgArray<std::uint32_t> words;
    const std::uint8_t byName =
        context != nullptr && context->GetVersion() < kFontFamiliesVersion ? 1 : 0;
    const bool walked = WalkEntries(codes, [&](std::uint32_t p, std::uint32_t word) {
        const std::uint32_t n = word & kCountMask;
        const std::uint32_t kind = KindOf(word);
        // A Color or Font entry of another count has no file form. Count 1 in particular would
        // look like an already converted entry, and its operand would be taken for a file index.
        if ((kind == kColor || kind == kFont) && n != 2) {
            return false;
        }
        if (IsConvertedEntry(word)) {
            // Without a context there are no tables to resolve a colour or font against, so the
            // write fails. A symbol, further down, is written as -1 in that case.
            if (context == nullptr) {
                return false;
            }
            std::int32_t local = -1;
            if (kind == kColor) {
                float rgb[3];
                if (EntryColor(codes.data[p + 3], rgb)) {
                    local = context->GraphicsTables().Colors().FindColor(RkRgbColor(rgb));
                }
            } else {
                local = context->MarkupGlobals().IndexOfFontKey(FontKeyOf(codes.data[p + 2], codes.data[p + 3]),
                                                                byName);
                // Font references in the file start at 1, so index 0 is written as 1, while a font
                // that was not found stays at -1. Colour indices are written as found, from 0.
                local = local < 0 ? -1 : local + 1;
            }
            if (local < 0) {
                return false;
            }
            // Taking 1 from the whole word lowers just the count, from 2 to 1, as the count sits
            // in the lowest bits. ReadPRC adds the 1 again.
            words.Append(word - 1);
            words.Append(codes.data[p + 1]);
            words.Append(static_cast<std::uint32_t>(local));
            return true;
        }
        const std::uint32_t span = SpanOf(word);
        for (std::uint32_t i = 0; i < span; ++i) {
            words.Append(codes.data[p + i]);
        }
        if (kind == kSymbol && n >= 1) {
            const std::uint32_t session = codes.data[p + 2];
            const std::int32_t local =
                context != nullptr ? context->GetWritePatternIndex(static_cast<std::int32_t>(session)) : -1;
            // Replaces the first operand of the entry just copied. With 10 words collected and a
            // span of 4, the entry starts at 6 and the operand is at 10 - 4 + 2 = 8.
            words.data[words.size - span + 2] = static_cast<std::uint32_t>(local);
        }
        return true;
    });
    // The size comparison catches codes that changed after PrepareWritePRC, or were never
    // prepared: their references may be missing from the tables.
    if (!walked || words.size != preparedCodeCount) {
        return FailWrite(stream);
    }
    WriteBaseContent(stream);
    stream.WriteUnsignedInteger(words.size);
    // Walks the converted words, so Color and Font entries now span 3. The result needs no test,
    // because the array was built from whole entries.
    WalkEntries(words, [&](std::uint32_t p, std::uint32_t word) {
        const std::uint32_t n = word & kCountMask;
        const std::uint32_t kind = KindOf(word);
        stream.WriteUnsignedInteger(word);
        stream.WriteUnsignedInteger(words.data[p + 1]);
        // Number of operands already written in a form of their own; the loop below writes the
        // rest as plain unsigned values.
        std::uint32_t first = 0;
        if (kind == kSymbol && n >= 1) {
            stream.WriteInteger(static_cast<std::int32_t>(words.data[p + 2]));
            first = 1;
        } else if (kind == kLineStipple && n >= 1) {
            WriteGraphicsIndex(stream, static_cast<std::uint16_t>(words.data[p + 2]));
            first = 1;
        }
        for (std::uint32_t i = first; i + 2 < SpanOf(word); ++i) {
            stream.WriteUnsignedInteger(words.data[p + 2 + i]);
        }
        return true;
    });
    stream.WriteUnsignedInteger(texts.size);
    for (std::uint32_t i = 0; i < texts.size; ++i) {
        stream.WriteString(texts.data[i]);
    }
    stream.WriteString(label);
    stream.WriteCharacter(behaviour);
    return 1;
}

std::uint32_t RkMarkupTessData::ReadPRC(RkDeserialization& stream) {
    if (ReadBaseContent(stream) == 0) {
        return PALVEX_TRACE_READ();
    }
    std::uint32_t count = 0;
    if (!palvex::detail::ReadCount(stream, 1, count)) {
        return FailTessellationRead(stream);
    }
    RkDeserializationContext* const context = stream.GetReadContext();
    const std::uint32_t fontKeys =
        context != nullptr ? FlatFontKeyCount(context->MarkupGlobals()) : 0;
    // Codes are collected here and handed to the object only when all entries were read, so damage
    // among them leaves the former codes in place.
    RkgArray<std::uint32_t> read;
    // Words of the file form still to come; an entry needing more is damage.
    std::uint32_t left = count;
    const auto next = [&](std::uint32_t& value) {
        if (left == 0 || stream.ReadUnsignedInteger(value) == 0) {
            return false;
        }
        --left;
        return true;
    };
    const bool fine = palvex::detail::GuardAllocation(stream, [&] {
        // The count is in file words. The result can be longer, because each Color or Font entry
        // grows from 3 words to 4.
        read.Reserve(palvex::detail::NextListCapacity(0, count, sizeof(std::uint32_t)));
        while (left != 0) {
            std::uint32_t word = 0;
            std::uint32_t floats = 0;
            if (!next(word) || !next(floats)) {
                return false;
            }
            const std::uint32_t n = word & kCountMask;
            const std::uint32_t kind = KindOf(word);
            if (kind == kColor || kind == kFont) {
                std::uint32_t local = 0;
                // The file form has exactly one operand, the index. The index cannot be resolved
                // without a context, so such an entry then fails the read.
                if (n != 1 || !next(local) || context == nullptr) {
                    return false;
                }
                std::uint32_t operand = 0;
                std::uint32_t last = 0;
                if (kind == kColor) {
                    const RkgArray<std::uint32_t>& map =
                        context->GraphicsRemap().Colors;
                    if (local >= map.size) {
                        return false;
                    }
                    last = map.data[local];
                    float rgb[3];
                    if (palvex::detail::ReadSessionColor(last, rgb)) {
                        // Rebuilds the operand that was left out of the file, with the first
                        // channel in the lowest byte: (1, 0.5, 0) gives 255 | 128 << 8 = 0x80FF.
                        // It stays 0 when the session colour cannot be read.
                        operand = Channel(rgb[0]) | Channel(rgb[1]) << 8 | Channel(rgb[2]) << 16;
                    }
                } else {
                    // References start at 1, so 0 names no font, and the lookup below takes one
                    // less.
                    if (local == 0 || (stream.GetVersion() >= kFontFamiliesVersion && local > fontKeys)) {
                        return false;
                    }
                    RkFontKey key;
                    context->MarkupGlobals().GetFontKey(key, local - 1);
                    operand = static_cast<std::uint32_t>(key.FontFamilyIndex());
                    last = PackedFontWord(key);
                }
                read.Append(word + 1);
                read.Append(floats);
                read.Append(operand);
                read.Append(last);
                continue;
            }
            read.Append(word);
            read.Append(floats);
            // Zero for matrix entries and mode blocks: what follows them is read as new entries by
            // the outer loop.
            std::uint32_t operands = SpanOf(word) - 2;
            if (operands != 0 && (kind == kSymbol || kind == kLineStipple)) {
                std::uint32_t session = 0;
                if (kind == kSymbol) {
                    std::int32_t local = 0;
                    // Symbols were written as signed integers, which next() does not read, so the
                    // remaining count is checked and lowered by hand. The line style branch does
                    // the same for its graphics index.
                    if (left == 0 || stream.ReadInteger(local) == 0) {
                        return false;
                    }
                    --left;
                    session = context != nullptr
                                  ? GetReadPatternIndex(context->GraphicsRemap(),
                                                        local)
                                  : ReadGraphicsRemap::kNone;
                } else {
                    std::uint16_t style = 0;
                    if (left == 0 || ReadGraphicsIndex(stream, &style) == 0) {
                        return false;
                    }
                    --left;
                    session = style;
                }
                read.Append(session);
                --operands;
            }
            // An exaggerated count cannot run on: next() fails as soon as the words announced for
            // the whole array are used up.
            for (; operands != 0; --operands) {
                std::uint32_t value = 0;
                if (!next(value)) {
                    return false;
                }
                read.Append(value);
            }
        }
        return true;
    });
    if (!fine) {
        // Running out of memory keeps its own status; every other failure of the walk is reported
        // as a damaged tessellation.
        return stream.GetStatus() == kRkgInputMemory ? 0 : FailTessellationRead(stream);
    }
    palvex::detail::TakeArray(codes, read);
    std::uint32_t textCount = 0;
    if (!palvex::detail::ReadCount(stream, 1, textCount)) {
        return FailTessellationRead(stream);
    }
    RkgArray<RkString> readTexts;
    for (std::uint32_t i = 0; i < textCount; ++i) {
        RkString text;
        if (stream.ReadString(text) == 0) {
            return FailTessellationRead(stream);
        }
        // Room is made before the append and under the guard, so a failed allocation ends the read
        // instead of escaping as an exception.
        if (readTexts.size == readTexts.capacity && !palvex::detail::GuardAllocation(stream, [&] {
                readTexts.Reserve(palvex::detail::NextListCapacity(readTexts.capacity, textCount, sizeof(RkString)));
                return true;
            })) {
            return 0;
        }
        readTexts.Append(text);
    }
    texts = readTexts;
    RkString readLabel;
    std::uint8_t readBehaviour = 0;
    if (stream.ReadString(readLabel) == 0 || stream.ReadCharacter(readBehaviour) == 0) {
        return FailTessellationRead(stream);
    }
    // Both values are set only after both were read, so label and behaviour change together or not
    // at all.
    label = readLabel;
    behaviour = readBehaviour;
    if (stream.ReadSchemaForType(kPrcTessMarkup) == 0) {
        return PALVEX_TRACE_READ();
    }
    // A stream whose entries do not fit their arrays fails the read; what
    // stays of it is emptied, so that no reader of the buffer can fault on it.
    if (!CheckCodes()) {
        Validate();
        return FailPrcRead(stream);
    }
    return 1;
}
