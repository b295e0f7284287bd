// The building operations of the markup tessellation buffer that need no
// session table: blocks with their span patching, line stipples and widths,
// texts, cylinders, pictures, patterns and the concatenation of buffers.
// Colours and symbols name session tables and are built on the visual floor.

#include <cstdint>

#include "markup/RkMarkupTessData.h"
#include "markup/tessellation/MarkupTessWalk.h"
#include "rkgeom/core/RkStrongAssertFailed.h"

namespace {

constexpr std::uint32_t kFaceViewModeCode = 0x04C00000;
constexpr std::uint32_t kFrameDrawModeCode = 0x04E00000;
constexpr std::uint32_t kFixedSizeModeCode = 0x05000000;
constexpr std::uint32_t kMatrixCode = 0x08000000;
constexpr std::uint32_t kLineStippleOpen = 0x05800001;
constexpr std::uint32_t kLineStippleClose = 0x05800000;
constexpr std::uint32_t kLineWidthCode = 0x06200000;
constexpr std::uint32_t kTextCode = 0x05C00001;
constexpr std::uint32_t kCylinderCode = 0x05400000;
constexpr std::uint32_t kPictureCode = 0x04200001;
constexpr std::uint32_t kPatternCode = 0x04000003;

}  // namespace

std::uint32_t RkMarkupTessData::BlockSlot(std::uint32_t code) noexcept {
    if (Classify(code) == EntryClass::Matrix) {
        return kMatrixBlock;
    }
    return KindOf(code) - kFaceViewMode;
}

void RkMarkupTessData::OpenBlockAt(std::uint32_t code, const float* values, std::uint32_t count,
                                   std::uint32_t& codeIndex, std::uint32_t& floatIndex) {
    codeIndex = codes.size;
    floatIndex = Coordinates().size;
    // Both words in one growth: a failure leaves no half entry.
    palvex::detail::ReserveMore(codes, 2);
    codes.Append(code);
    codes.Append(count);
    AppendFloats(values, count);
}

void RkMarkupTessData::CloseBlockAt(std::uint32_t code, std::uint32_t codeIndex, std::uint32_t floatIndex) {
    const std::uint32_t floatCount = Coordinates().size;
    // The opening must be a bare opening of this kind inside the stream.
    if (codeIndex >= codes.size || codes.size - codeIndex < 2 || floatIndex > floatCount ||
        (codes.data[codeIndex] & ~kCountMask) != code) {
        RaiseStrongAssert();
    }
    const std::uint32_t span = codes.size - codeIndex;
    // A span past the count field would be written cut: refused before any
    // word changes.
    if (span > kMaxSpan || CountOf(codes.data[codeIndex]) + span > kMaxSpan) {
        RaiseStrongAssert();
    }
    palvex::detail::ReserveMore(codes, 2);
    codes.Append(code);
    codes.Append(0);
    codes.data[codeIndex] += span;
    codes.data[codeIndex + 1] = floatCount - floatIndex;
}

void RkMarkupTessData::OpenBlock(std::uint32_t code, const float* values, std::uint32_t count) {
    const std::uint32_t slot = BlockSlot(code);
    // A second opening of one kind would overwrite the first one's positions,
    // and both spans would come out wrong.
    if (IsBlockOpen(slot)) {
        RaiseStrongAssert();
    }
    OpenBlockAt(code, values, count, openBlocks[2 * slot], openBlocks[2 * slot + 1]);
    openBlockMask = static_cast<std::uint8_t>(openBlockMask | 1u << slot);
}

void RkMarkupTessData::CloseBlock(std::uint32_t code) {
    const std::uint32_t slot = BlockSlot(code);
    if (!IsBlockOpen(slot)) {
        RaiseStrongAssert();
    }
    CloseBlockAt(code, openBlocks[2 * slot], openBlocks[2 * slot + 1]);
    openBlockMask = static_cast<std::uint8_t>(openBlockMask & ~(1u << slot));
}

void RkMarkupTessData::BeginFaceViewMode(float x, float y, float z) {
    const float point[3] = {x, y, z};
    OpenBlock(kFaceViewModeCode, point, 3);
}
void RkMarkupTessData::EndFaceViewMode() { CloseBlock(kFaceViewModeCode); }

void RkMarkupTessData::BeginFrameDrawMode(float x, float y, float z) {
    const float point[3] = {x, y, z};
    OpenBlock(kFrameDrawModeCode, point, 3);
}
void RkMarkupTessData::EndFrameDrawMode() { CloseBlock(kFrameDrawModeCode); }

void RkMarkupTessData::BeginFixedSizeMode(float x, float y, float z) {
    const float point[3] = {x, y, z};
    OpenBlock(kFixedSizeModeCode, point, 3);
}
void RkMarkupTessData::EndFixedSizeMode() { CloseBlock(kFixedSizeModeCode); }

void RkMarkupTessData::BeginMatrix(const float values[16]) { OpenBlock(kMatrixCode, values, 16); }

void RkMarkupTessData::BeginMatrix(const double values[16]) {
    float narrowed[16];
    for (int i = 0; i < 16; ++i) {
        narrowed[i] = static_cast<float>(values[i]);
    }
    OpenBlock(kMatrixCode, narrowed, 16);
}

void RkMarkupTessData::EndMatrix() { CloseBlock(kMatrixCode); }

void RkMarkupTessData::BeginLineStipple(std::uint16_t pattern) {
    codes.Append(kLineStippleOpen);
    codes.Append(0);
    codes.Append(pattern);
}

void RkMarkupTessData::EndLineStipple() {
    codes.Append(kLineStippleClose);
    codes.Append(0);
}

void RkMarkupTessData::BeginLineWidth(float width) {
    codes.Append(kLineWidthCode);
    codes.Append(1);
    AppendFloats(&width, 1);
}

void RkMarkupTessData::EndLineWidth() {
    codes.Append(kLineWidthCode);
    codes.Append(0);
}

void RkMarkupTessData::BeginText(const RkString& text, const float* values, std::uint32_t count) {
    const bool withFloats = count != 0 && values != nullptr;
    codes.Append(kTextCode);
    codes.Append(withFloats ? count : 0);
    if (withFloats) {
        AppendFloats(values, count);
    }
    codes.Append(texts.Append(text));
}

void RkMarkupTessData::AddCylinder(float baseRadius, float topRadius, float height) {
    codes.Append(kCylinderCode);
    codes.Append(3);
    const float values[3] = {baseRadius, topRadius, height};
    AppendFloats(values, 3);
}

void RkMarkupTessData::AddPicture(std::uint32_t pictureIndex) {
    codes.Append(kPictureCode);
    codes.Append(0);
    codes.Append(pictureIndex);
}

void RkMarkupTessData::AddPattern(std::uint32_t patternIndex, std::uint32_t first, std::uint32_t second,
                                  RkgArray<RkgArray<Point3>>& loops) {
    const std::uint32_t loopCount = loops.size;
    std::uint64_t points = 0;
    for (std::uint32_t i = 0; i < loopCount; ++i) {
        points += loops.data[i].size;
    }
    // The loop counts and the float count must fit their words.
    if (loopCount > kMaxSpan - 3 || 3 * points > 0xFFFFFFFFu) {
        RaiseStrongAssert();
    }
    const auto floatCount = static_cast<std::uint32_t>(3 * points);
    palvex::detail::ReserveMore(codes, 5 + std::uint64_t{loopCount});
    codes.Append(kPatternCode + loopCount);
    codes.Append(floatCount);
    codes.Append(patternIndex);
    codes.Append(first);
    codes.Append(second);
    for (std::uint32_t i = 0; i < loopCount; ++i) {
        codes.Append(loops.data[i].size);
    }
    RkgArray<float>& floats = Coordinates();
    palvex::detail::ReserveMore(floats, floatCount);
    for (std::uint32_t i = 0; i < loopCount; ++i) {
        const RkgArray<Point3>& loop = loops.data[i];
        for (std::uint32_t p = 0; p < loop.size; ++p) {
            AppendPoint(loop.data[p]);
        }
    }
    loops.Clear();
}

std::uint32_t RkMarkupTessData::Concatenate(const RkMarkupTessData& other) {
    if (&other == this) {
        // The source must not grow under the walk: append a copy of it.
        const RkMarkupTessData content(*this);
        return Concatenate(content);
    }
    const std::uint32_t textBase = texts.size;
    palvex::detail::ReserveMore(Coordinates(), other.Coordinates().size);
    Coordinates().AppendArray(other.Coordinates());
    palvex::detail::ReserveMore(texts, other.texts.size);
    texts.AppendArray(other.texts);
    RkgArray<std::uint32_t> words(other.codes);
    if (textBase > 0) {
        // Openings and closings are stepped over by their two words, every
        // other entry whole; a damaged tail is appended as it is.
        std::uint64_t n = 0;
        while (n + 1 < words.size) {
            const std::uint32_t word = words.data[n];
            if (IsBlockCode(word)) {
                n += 2;
                continue;
            }
            const std::uint64_t count = CountOf(word);
            if (Classify(word) == EntryClass::ExtraData && KindOf(word) == kText && count >= 1 &&
                n + 2 < words.size) {
                words.data[n + 2] += textBase;
            }
            n += count + 2;
        }
    }
    palvex::detail::ReserveMore(codes, words.size);
    codes.AppendArray(words);
    return 0;
}
