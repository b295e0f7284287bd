// The compressed 3D tessellation (PRC 173) on the write side. Fields follow
// the published table in its order and coding, as ReadTess3DCompressedStream
// reads them back. What is written is first written into a scratch stream
// and decoded from there; only a copy that decodes reaches the section, as
// those very bits.

#include "serialization/tessellation/RkCompressedTess3DWriting.h"

#include <array>
#include <bit>
#include <cstring>
#include <new>
#include <utility>

#include "base/util/RkXKTolerances.h"
#include "rkgeom/core/RkStrongAssertFailed.h"
#include "rkgeom/stream/RkgOutputBuffer.h"
#include "streaming/RkDeserialization.h"
#include "streaming/RkDeserializationContext.h"
#include "streaming/RkSerialization.h"
#include "streaming/RkSerializationWriteContext.h"
#include "streaming/RkXKSerialization.h"
#include "streaming/TessellationStreaming.h"
#include "serialization/tessellation/PrcTessellationFaultHooks.h"
#include "serialization/tessellation/RkCompressedTess3DReading.h"
#include "base/util/ReservedPush.h"
#include "tessellation/compression/PrcCodedDoubleArray.h"
#include "tessellation/compression/PrcNormalCoding.h"
#include "tessellation/compression/PrcTess3DReader.h"
#include "tessellation/compression/PrcTess3DWriter.h"
#include "tessellation/compression/PrcWordBitStream.h"
#include "tessellation/compression/THuffman.h"
#include "tessellation/prc/Rk3DTessData.h"

namespace {

// The first version whose readers take the centre (field 5).
constexpr std::uint32_t kCentreVersion = 7031;
// Arrays of more entries than this are Huffman-coded.
constexpr std::uint32_t kRawLimit = 3;

palvex::detail::ScratchObserver scratchObserver = nullptr;
bool scratchExtraBit = false;
palvex::detail::ScratchDecodeObserver scratchDecodeObserver = nullptr;

// Every value goes through the XK write primitives of the serialization
// the XK context belongs to; the codec's word and texture streams take that
// serialization itself.
RkgSerialization& Out(RkXKSerialization& xk) { return *xk.GetBitStream(); }
// The float's four bytes as raw 8-bit groups, least significant first, as
// the centre is read.
void WriteFloatBytes(RkXKSerialization& xk, double v) {
    const auto bits = std::bit_cast<std::uint32_t>(static_cast<float>(v));
    for (std::uint32_t shift = 0; shift < 32; shift += 8) {
        xk.WriteBits((bits >> shift) & 0xFFu, 8, 1);
    }
}
// The section bits of the stream Emit writes, to be written straight: that
// stream is the scratch copy, which has no mirror and opens no user-data
// block, so while its output is fine a field put here is the bits its write
// would put. Null (every write through the stream) otherwise.
palvex::detail::BitWriter* DirectBits(RkXKSerialization& xk) {
    RkgSerialization& stream = Out(xk);
    RkgOutputBuffer* output = stream.GetOutput();
    if (stream.mirror != nullptr || output == nullptr || !output->IsSectionOpen() || output->GetStatus() != 0) {
        return nullptr;
    }
    return output->SectionBits();
}

// The long runs of small fields (residuals, differences, flags) gathered
// most significant first and handed to the stream a word at a time: the
// stream's bits are those of one write per field, without a call per field.
class BitRun {
public:
    explicit BitRun(RkXKSerialization& xk) : xk(xk), direct(DirectBits(xk)) {}

    // The low n bits of v (n at most 32, v below 2^n).
    void Put(std::uint32_t v, std::uint32_t n) {
        acc = (acc << n) | v;
        count += n;
        if (count >= 32) {
            count -= 32;
            Hand(static_cast<std::uint32_t>(acc >> count), 32);
        }
    }
    void PutFlag(std::uint8_t flag) { Put(flag != 0 ? 1u : 0u, 1); }

    // The XK signed field (sign, then the magnitude in width - 1 bits) holds
    // its magnitude at all ones when it does not fit; here every width was
    // computed from its value, so a value that does not fit is a fault and
    // refuses the write instead.
    bool PutSigned(std::int32_t v, std::uint32_t width) {
        const std::uint32_t magnitude = v < 0 ? 0u - static_cast<std::uint32_t>(v) : static_cast<std::uint32_t>(v);
        if (width < 1 || width > 32 || (std::uint64_t{magnitude} >> (width - 1)) != 0) {
            return false;
        }
        Put((v < 0 ? 1u << (width - 1) : 0u) | magnitude, width);
        return true;
    }

    // Hands on the bits still held: true when every write went through.
    bool Flush() {
        if (count != 0) {
            Hand(static_cast<std::uint32_t>(acc & ((std::uint64_t{1} << count) - 1)), count);
            count = 0;
        }
        if (direct != nullptr) {
            written = written && Out(xk).GetStatus() == 0;
        }
        return written;
    }

private:
    void Hand(std::uint32_t bits, std::uint32_t n) {
        if (direct != nullptr) {
            direct->Put(bits, n);
        } else {
            written = xk.WriteBits(bits, n, 0) != 0 && written;
        }
    }

    RkXKSerialization& xk;
    palvex::detail::BitWriter* direct;
    std::uint64_t acc = 0;
    std::uint32_t count = 0;
    bool written = true;
};

// Bits 0-7 of a byte in the opposite order: its bits lowest first as one
// 8-bit field.
constexpr std::array<std::uint8_t, 256> kReversedBytes = [] {
    std::array<std::uint8_t, 256> table{};
    for (std::uint32_t b = 0; b < 256; ++b) {
        std::uint32_t r = 0;
        for (std::uint32_t k = 0; k < 8; ++k) {
            r |= ((b >> k) & 1u) << (7 - k);
        }
        table[b] = static_cast<std::uint8_t>(r);
    }
    return table;
}();

// WriteWordBitStream's fields, the words put straight where the stream allows.
void WriteWords(RkXKSerialization& xk, const PrcWordBitStream& buffer) {
    RkgSerialization& stream = Out(xk);
    stream.WriteUnsignedInteger(buffer.words.size);
    palvex::detail::BitWriter* direct = DirectBits(xk);
    for (std::uint32_t i = 0; i < buffer.words.size; ++i) {
        // Each word's bytes least significant first, each most significant
        // bit first: the byte-swapped word as one field.
        const std::uint32_t word = __builtin_bswap32(buffer.words.data[i]);
        if (direct != nullptr) {
            direct->Put(word, 32);
        } else {
            stream.WriteBits(word, 32, 1);
        }
    }
    stream.WriteUnsignedInteger(buffer.lastWordBits);
}

// One array ready for the stream: raw, or its Huffman bits.
struct Block {
    bool coded = false;
    PrcWordBitStream bits;
};

// Two arrays exchange their storage (both come from the same allocator).
template <class T>
void TradeStorage(RkgArray<T>& a, RkgArray<T>& b) noexcept {
    std::swap(a.data, b.data);
    std::swap(a.size, b.size);
    std::swap(a.capacity, b.capacity);
}

template <class T, class Source>
bool EncodeBlock(const RkgArray<Source>& source, std::uint8_t symbolBits, std::uint8_t isUnsigned, bool coded,
                 Block& out) {
    out.coded = coded;
    if (!coded) {
        return true;
    }
    // Converted straight into the coder's own array, not into one it copies.
    THuffman<T> coder(symbolBits, isUnsigned, RkgArray<T>());
    RkgArray<T>& values = coder.values;
    values.Reserve(source.size);
    if constexpr (sizeof(T) == sizeof(Source)) {
        // Same width, signed or not: the conversion keeps every bit.
        if (source.size != 0) {
            std::memcpy(values.data, source.data, sizeof(T) * source.size);
        }
        values.size = source.size;
    } else {
        for (std::uint32_t i = 0; i < source.size; ++i) {
            palvex::detail::Push(values, static_cast<T>(source.data[i]));
        }
    }
    if (!coder.Encode()) {
        return false;
    }
    // The coder's words pass to the block instead of being copied: its
    // buffer is assigned with no words, then the two word arrays trade.
    RkgArray<std::uint32_t> words;
    TradeStorage(words, coder.bits.words);
    out.bits = coder.bits;
    TradeStorage(out.bits.words, words);
    return true;
}

struct Encoded {
    std::uint32_t faceCount = 0;   // 1 + the largest face index
    std::uint32_t perFace = 0;     // entries of the per-face Booleans
    Block pointWidths;
    Block triangleCodes;
    RkgArray<char> faceWidths;
    Block faceWidthBlock;
    RkgArray<char> reuseWidths;
    Block reuseWidthBlock;
    Block normalCodes;
    Block behaviours;
    bool hasColours = false;
    Block colours;
    bool hasStyleFlags = false;
    Block styles;
    bool noFaceTextured = true;
    bool everyFaceTextured = true;
};

std::int32_t Encode(XKRk3DTessDataWriter& w, Encoded& e) {
    if (w.faceIndices.size == 0 || w.faceIndices.size != w.triangleCodes.size) {
        return -1;
    }
    std::uint32_t largest = 0;
    for (std::uint32_t i = 0; i < w.faceIndices.size; ++i) {
        largest = w.faceIndices.data[i] > largest ? w.faceIndices.data[i] : largest;
    }
    e.faceCount = largest + 1;
    e.perFace = w.hasFaces != 0 ? e.faceCount : 1;
    if (w.faceColourFlags.size < e.perFace || w.faceStyleFlags.size < e.perFace ||
        w.faceTextureFlags.size < e.perFace) {
        return -1;
    }
    if (w.recalculateNormals == 0 && w.faceNormalBits.size != e.faceCount) {
        return -1;
    }
    if (w.recalculateNormals != 0 && w.triangleNormalBits.size != w.faceIndices.size) {
        return -1;
    }
    if (w.pointWidths.size != w.pointValues.size) {
        return -1;
    }
    if (!EncodeBlock<char>(w.pointWidths, 6, 0, w.pointWidths.size > kRawLimit, e.pointWidths) ||
        !EncodeBlock<char>(w.triangleCodes, 2, 1, w.triangleCodes.size > kRawLimit, e.triangleCodes)) {
        return -1;
    }
    if (DeltaCodeWidths(w.faceIndices, e.faceWidths) != 0 ||
        !EncodeBlock<char>(e.faceWidths, 6, 0, e.faceWidths.size > kRawLimit, e.faceWidthBlock)) {
        return -1;
    }
    std::uint32_t reused = 0;
    for (std::uint32_t i = 0; i < w.reuseFlags.size; ++i) {
        reused += w.reuseFlags.data[i] != 0 ? 1 : 0;
    }
    if (reused != w.reusedPointIndices.size || DeltaCodeWidths(w.reusedPointIndices, e.reuseWidths) != 0 ||
        e.reuseWidths.size != w.reusedPointIndices.size ||
        !EncodeBlock<char>(e.reuseWidths, 6, 0, e.reuseWidths.size > kRawLimit, e.reuseWidthBlock)) {
        return -1;
    }
    const auto normalBits = static_cast<std::uint8_t>(GetNormalQuantisationBits());
    if (!EncodeBlock<short>(w.normalAngleCodes, normalBits, 1, w.normalAngleCodes.size > kRawLimit, e.normalCodes)) {
        return -1;
    }
    if (w.hasFaceBehaviours != 0 &&
        !EncodeBlock<char>(w.faceBehaviours, 8, 1, w.faceBehaviours.size > kRawLimit, e.behaviours)) {
        return -1;
    }
    for (std::uint32_t f = 0; f < e.perFace; ++f) {
        e.hasColours = e.hasColours || w.faceColourFlags.data[f] != 0;
        e.hasStyleFlags = e.hasStyleFlags || w.faceStyleFlags.data[f] != 0;
        e.noFaceTextured = e.noFaceTextured && w.faceTextureFlags.data[f] == 0;
        e.everyFaceTextured = e.everyFaceTextured && w.faceTextureFlags.data[f] != 0;
    }
    if (e.hasColours &&
        !EncodeBlock<char>(w.cornerColours, 8, 1, w.cornerColours.size > kRawLimit, e.colours)) {
        return -1;
    }
    if (!EncodeBlock<short>(w.triangleStyles, 16, 1, w.triangleStyles.size > kRawLimit, e.styles)) {
        return -1;
    }
    // The reader takes its texture reuse bits as a closed word stream.
    if (!e.noFaceTextured && (w.textureCoordinates.reuseBits.words.size == 0 ||
                              EncodeCodedDoubleArray(w.textureCoordinates) != 0)) {
        return -1;
    }
    return 0;
}

template <class T>
void WriteRaw8(RkXKSerialization& xk, const RkgArray<T>& values) {
    xk.WriteUnsignedInteger(values.size);
    for (std::uint32_t i = 0; i < values.size; ++i) {
        xk.WriteCharacter(static_cast<std::uint8_t>(values.data[i]));
    }
}

void WriteRaw16(RkXKSerialization& xk, const RkgArray<std::uint16_t>& values) {
    xk.WriteUnsignedInteger(values.size);
    for (std::uint32_t i = 0; i < values.size; ++i) {
        xk.WriteCharacter(static_cast<std::uint8_t>(values.data[i] & 0xFFu));
        xk.WriteCharacter(static_cast<std::uint8_t>(values.data[i] >> 8));
    }
}

template <class T>
void WriteBlock(RkXKSerialization& xk, const Block& block, const RkgArray<T>& raw, bool withFlag) {
    if (withFlag) {
        xk.WriteBoolean(block.coded ? 1 : 0);
    }
    if (block.coded) {
        WriteWords(xk, block.bits);
    } else if constexpr (sizeof(T) == 2) {
        WriteRaw16(xk, raw);
    } else {
        WriteRaw8(xk, raw);
    }
}

// Differences with their running widths.
bool WriteDeltas(RkXKSerialization& xk, const RkgArray<std::uint32_t>& deltas, const RkgArray<char>& widths) {
    std::int32_t width = 0;
    BitRun run(xk);
    for (std::uint32_t i = 0; i < deltas.size; ++i) {
        width += widths.data[i];
        if (width < 1 ||
            !run.PutSigned(static_cast<std::int32_t>(deltas.data[i]), static_cast<std::uint32_t>(width))) {
            return false;
        }
    }
    return run.Flush();
}

// Fields 1-39 of a prepared and encoded writer.
bool Emit(const XKRk3DTessDataWriter& w, const Encoded& e, RkXKSerialization& xk, bool extraBit) {
    xk.WriteUnsignedInteger(kPrcTess3DCompressed);
    if (extraBit) {
        xk.WriteBoolean(1);
    }
    xk.WriteBoolean(w.flagsBit1);
    xk.WriteBoolean(w.hasFaces);
    xk.WriteDouble(w.tolerance);
    WriteFloatBytes(xk, w.centre.x);
    WriteFloatBytes(xk, w.centre.y);
    WriteFloatBytes(xk, w.centre.z);
    WriteBlock(xk, e.pointWidths, w.pointWidths, true);
    BitRun values(xk);
    for (std::uint32_t i = 0; i < w.pointValues.size; ++i) {
        if (!values.PutSigned(static_cast<std::int32_t>(w.pointValues.data[i]),
                              static_cast<std::uint32_t>(w.pointWidths.data[i]))) {
            return false;
        }
    }
    if (!values.Flush()) {
        return false;
    }
    WriteBlock(xk, e.triangleCodes, w.triangleCodes, true);
    WriteBlock(xk, e.faceWidthBlock, e.faceWidths, true);
    if (!WriteDeltas(xk, w.faceIndices, e.faceWidths)) {
        return false;
    }
    xk.WriteUnsignedInteger(w.reuseFlags.size);
    BitRun flags(xk);
    for (std::uint32_t i = 0; i < w.reuseFlags.size; ++i) {
        flags.PutFlag(w.reuseFlags.data[i]);
    }
    if (!flags.Flush()) {
        return false;
    }
    WriteBlock(xk, e.reuseWidthBlock, e.reuseWidths, false);
    if (!WriteDeltas(xk, w.reusedPointIndices, e.reuseWidths)) {
        return false;
    }
    xk.WriteBoolean(w.recalculateNormals);
    if (w.recalculateNormals == 0) {
        xk.WriteCharacter(static_cast<std::uint8_t>(GetNormalQuantisationBits()));
        const std::uint32_t bitCount = w.normalBits.byteIndex * 8 + w.normalBits.bitPos;
        xk.WriteUnsignedInteger(bitCount);
        BitRun normalBits(xk);
        // Each byte's bits lowest first: a whole byte goes as its reversal.
        std::uint32_t i = 0;
        for (; i + 8 <= bitCount; i += 8) {
            normalBits.Put(kReversedBytes[w.normalBits.bytes.data[i / 8]], 8);
        }
        for (; i < bitCount; ++i) {
            normalBits.PutFlag(static_cast<std::uint8_t>((w.normalBits.bytes.data[i / 8] >> (i % 8)) & 1u));
        }
        if (!normalBits.Flush()) {
            return false;
        }
        WriteBlock(xk, e.normalCodes, w.normalAngleCodes, true);
        for (std::uint32_t f = 0; f < e.faceCount; ++f) {
            xk.WriteBoolean(w.faceNormalBits.data[f]);
        }
    } else {
        for (std::uint32_t i = 0; i < w.triangleNormalBits.size; ++i) {
            xk.WriteBoolean(w.triangleNormalBits.data[i]);
        }
        xk.WriteDouble(w.creaseAngle);
        xk.WriteCharacter(w.normalFlags);
    }
    xk.WriteBoolean(e.hasColours ? 1 : 0);
    if (e.hasColours) {
        for (std::uint32_t f = 0; f < e.perFace; ++f) {
            xk.WriteBoolean(w.faceColourFlags.data[f]);
        }
        WriteBlock(xk, e.colours, w.cornerColours, true);
    }
    xk.WriteBoolean(e.hasStyleFlags ? 1 : 0);
    if (e.hasStyleFlags) {
        for (std::uint32_t f = 0; f < e.perFace; ++f) {
            xk.WriteBoolean(w.faceStyleFlags.data[f]);
        }
    }
    WriteBlock(xk, e.styles, w.triangleStyles, true);
    xk.WriteBoolean(e.noFaceTextured ? 1 : 0);
    if (!e.noFaceTextured) {
        if (WriteCodedDoubleArray(w.textureCoordinates, Out(xk)) != 0) {
            return false;
        }
        xk.WriteBoolean(e.everyFaceTextured ? 1 : 0);
        if (!e.everyFaceTextured) {
            for (std::uint32_t f = 0; f < e.perFace; ++f) {
                xk.WriteBoolean(w.faceTextureFlags.data[f] != 0 ? 1 : 0);
            }
        }
    }
    xk.WriteBoolean(w.hasFaceBehaviours);
    if (w.hasFaceBehaviours != 0) {
        WriteBlock(xk, e.behaviours, w.faceBehaviours, true);
    }
    return Out(xk).GetStatus() == 0;
}

// Bits of values written at running widths.
std::uint64_t RunningWidthBits(const RkgArray<char>& widths) {
    std::uint64_t bits = 0;
    std::int64_t width = 0;
    for (std::uint32_t i = 0; i < widths.size; ++i) {
        width += widths.data[i];
        bits += static_cast<std::uint64_t>(width);
    }
    return bits;
}

// About the bytes the entity takes, its bulk (coded blocks, coordinates,
// deltas, normal bits) counted to the bit: the scratch takes them at once
// instead of growing by copies into fresh pages, and no more, lest a far
// larger block come from fresh pages itself. A short guess only grows.
std::uint32_t ScratchBytesGuess(const XKRk3DTessDataWriter& w, const Encoded& e) {
    std::uint64_t bits = 0;
    const std::array<const Block*, 8> blocks{&e.pointWidths, &e.triangleCodes, &e.faceWidthBlock,
                                             &e.reuseWidthBlock, &e.normalCodes, &e.behaviours, &e.colours,
                                             &e.styles};
    for (const Block* block : blocks) {
        bits += std::uint64_t{block->bits.words.size} * 32;
    }
    for (std::uint32_t i = 0; i < w.pointWidths.size; ++i) {
        bits += static_cast<std::uint8_t>(w.pointWidths.data[i]);
    }
    bits += RunningWidthBits(e.faceWidths) + RunningWidthBits(e.reuseWidths);
    bits += std::uint64_t{w.reuseFlags.size} + w.triangleNormalBits.size + e.faceCount + 3 * std::uint64_t{e.perFace};
    bits += std::uint64_t{w.normalBits.byteIndex} * 8 + std::uint64_t{w.cornerColours.size} * 8;
    const std::uint64_t bytes = 1024 + bits / 8;
    return bytes > 0x7FFFFFFFu ? 0x7FFFFFFFu : static_cast<std::uint32_t>(bytes);
}

// Writes the entity into a scratch stream at the section's version, decodes
// it there and, when the copy decodes, appends its bits to the section. The
// decode guards the section against a stream our own reader refuses: a
// writer and reader that disagree on a walk, a frame or a width would
// otherwise leave a file no reader can take. The section sees nothing until
// the copy decodes, so a refusal or a failed emission leaves it untouched.
bool WriteThroughScratch(const XKRk3DTessDataWriter& w, const Encoded& e, RkSerialization& section) {
    RkSerialization scratch;
    RkgMemoryBuffer buffer(0);
    buffer.Reserve(ScratchBytesGuess(w, e));
    scratch.SetOutput(&buffer);
    scratch.SetWriteContext(section.GetWriteContext());
    if (!Emit(w, e, scratch.XKSerialization(), scratchExtraBit)) {
        scratch.SetOutput(nullptr);
        return false;
    }
    const std::uint64_t bitCount = buffer.SectionBits() != nullptr ? buffer.SectionBits()->BitCount() : 0;
    scratch.EndSection();
    const std::uint32_t version = scratch.GetVersion();
    scratch.SetOutput(nullptr);
    const std::uint8_t* bytes = buffer.GetData();
    const std::uint32_t size = buffer.GetSize();
    if (std::uint64_t{size} * 8 < bitCount) {
        return false;
    }
    if (scratchObserver != nullptr) {
        scratchObserver(bytes, size, bitCount);
    }
    RkDeserializationContext context(version);
    RkDeserialization in(bytes, size, 1);
    in.SetReadContext(&context);
    std::uint32_t code = 0;
    bool decodes = false;
    if (in.ReadUnsignedInteger(code) != 0 && code == kPrcTess3DCompressed) {
        decodes = CheckCompressedTess3D(in) == 0 && in.GetStatus() == 0;
    }
    if (scratchDecodeObserver != nullptr) {
        scratchDecodeObserver(decodes);
    }
    // The bits that decoded are the bits the section gets.
    return decodes && section.AppendBits(bytes, bitCount) != 0 && section.GetStatus() == 0;
}

}  // namespace

namespace palvex::detail {
void SetCompressedTessScratchObserver(ScratchObserver observer) noexcept { scratchObserver = observer; }
void SetCompressedTessScratchExtraBit(bool on) noexcept { scratchExtraBit = on; }
void SetCompressedTessScratchDecodeObserver(ScratchDecodeObserver observer) noexcept {
    scratchDecodeObserver = observer;
}
}  // namespace palvex::detail

void WriteByteArray8(RkXKSerialization& stream, const RkgArray<std::uint8_t>& bytes) { WriteRaw8(stream, bytes); }

std::int32_t WriteTess3DCompressedStream(XKRk3DTessDataWriter& writer) {
    if (writer.xkSerialization == nullptr || writer.xkSerialization->GetBitStream() == nullptr) {
        return -1;
    }
    RkSerialization& section = *writer.xkSerialization->GetBitStream();
    Encoded encoded;
    try {
        if (Encode(writer, encoded) != 0 || !WriteThroughScratch(writer, encoded, section)) {
            return -1;
        }
    } catch (const std::bad_alloc&) {
        return -1;
    } catch (const RkStrongAssertFailed&) {
        return -1;
    }
    return 0;
}

std::int32_t WriteCompressedTess3D(RkSerialization& stream, Rk3DTessData& tessellation,
                                   const CompressedTessParameters& parameters) {
    // Readers below the centre's version would take the rest of the entity
    // from the wrong bits.
    if (stream.GetVersion() < kCentreVersion) {
        return -1;
    }
    XKRk3DTessDataWriter writer(&stream.XKSerialization(), &tessellation);
    writer.unitFactor = stream.GetUnitScale();
    writer.scaleFactor = stream.GetItemScale();
    if (RkSerializationWriteContext* context = stream.GetWriteContext()) {
        writer.lineStyleRemap = &context->GraphicsTables().LineStyleRemap();
    }
    CompressedTessParameters own = parameters;
    if (PrepareCompressedTess3D(writer, own) != 0 || WriteTess3DCompressedStream(writer) != 0) {
        return -1;
    }
    return 1;
}
