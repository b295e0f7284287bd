// The compressed 3D tessellation (PRC 173): its fields read into the reader,
// the rebuild, and the entry the tessellation readers call after the code.

#include "serialization/compressed/core/XKReadChecks.h"
#include "serialization/tessellation/RkCompressedTess3DReading.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <new>
#include <string>
#include <type_traits>

#include "base/util/RkXKTolerances.h"
#include "rkgeom/stream/RkgBitStream.h"
#include "rkgeom/stream/RkgDeserialization.h"
#include "rkgeom/stream/RkgInputBuffer.h"
#include "streaming/RkDeserialization.h"
#include "streaming/RkDeserializationContext.h"
#include "streaming/RkXKDeserialization.h"
#include "streaming/TessellationStreaming.h"
#include "tessellation/compression/PrcCodedDoubleArray.h"
#include "tessellation/compression/PrcNormalCoding.h"
#include "tessellation/compression/PrcTess3DReader.h"
#include "tessellation/compression/PrcWordBitStream.h"
#include "tessellation/compression/THuffman.h"
#include "tessellation/prc/Rk3DTessData.h"
#include "base/util/ReservedPush.h"

namespace {

// The first stream version whose compressed tessellations carry an origin.
constexpr std::uint32_t kOriginVersion = 7031;

using palvex::detail::XKInputOf;

std::int32_t Damaged(RkXKDeserialization& stream) {
    if (RkgInputBuffer* input = XKInputOf(stream)) {
        input->Fail(kRkgInputDamaged);
    }
    PALVEX_TRACE_READ();
    return -1;
}

// Whether `count` elements of `bits` each can still be in the section; a
// count that cannot marks the stream damaged before anything is sized.
bool Fits(RkXKDeserialization& stream, std::uint64_t count, std::uint32_t bits) {
    RkgInputBuffer* input = XKInputOf(stream);
    if (input == nullptr || input->HasFailed()) {
        return false;
    }
    if (!input->MayHold(count * bits)) {
        input->Fail(kRkgInputDamaged);
        return false;
    }
    return true;
}

bool ReadBool(RkXKDeserialization& stream, std::uint8_t& out) { return stream.ReadBit(&out) != 0; }

using palvex::detail::Push;

// A checked count, then that many values of `bits` each read by `read`.
template <class T, class Read>
bool ReadCounted(RkXKDeserialization& stream, std::uint32_t bits, RkgArray<T>& out, Read read) {
    RkDeserialization* owner = stream.GetBitStream();
    std::uint32_t count = 0;
    if (owner == nullptr || !palvex::detail::ReadCount(*owner, bits, count)) {
        return false;
    }
    out.Clear();
    out.Reserve(palvex::detail::NextListCapacity(0, count, sizeof(T)));
    for (std::uint32_t i = 0; i < count; ++i) {
        T value{};
        if (!read(value)) {
            palvex::detail::ListElementFailed(*owner);
            return false;
        }
        Push(out, value);
    }
    return true;
}

// `count` Booleans one after the other, each handed to `take`. Those the
// section holds already come 32 at a time, the first bit highest, as one at
// a time would give them; nothing is read ahead for them, so a damaged
// stream fails at the Boolean where it did.
template <class Take>
bool ReadBooleanRun(RkXKDeserialization& stream, std::uint64_t count, Take take) {
    return ReadBooleanRun(stream, count, take, [&](std::uint32_t word) {
        for (std::uint32_t k = 32; k-- > 0;) {
            take(static_cast<std::uint8_t>((word >> k) & 1u));
        }
    });
}

// The same with `takeWord` given each 32 at once (the first bit highest).
template <class Take, class TakeWord>
bool ReadBooleanRun(RkXKDeserialization& stream, std::uint64_t count, Take take, TakeWord takeWord) {
    RkgInputBuffer* input = XKInputOf(stream);
    for (std::uint64_t i = 0; i < count;) {
        palvex::detail::BitReader* bits = nullptr;
        if (count - i >= 32 && input != nullptr && !input->HasFailed()) {
            bits = input->SectionBits();
        }
        std::uint32_t word = 0;
        if (bits != nullptr && bits->Available() >= 32 && bits->Get(32, word)) {
            takeWord(word);
            i += 32;
            continue;
        }
        std::uint8_t b = 0;
        if (!ReadBool(stream, b)) {
            return false;
        }
        take(b);
        ++i;
    }
    return true;
}

// The bits of a word (the first highest) as 32 calls of WriteFlagBit would
// leave them: the first bit at the stream's bit, bytes filled from bit 0.
void TakeFlagWord(PrcByteBitStream& stream, std::uint32_t word) {
    // Reversed, the first bit is bit 0.
    std::uint32_t r = word;
    r = ((r >> 1) & 0x55555555u) | ((r & 0x55555555u) << 1);
    r = ((r >> 2) & 0x33333333u) | ((r & 0x33333333u) << 2);
    r = ((r >> 4) & 0x0F0F0F0Fu) | ((r & 0x0F0F0F0Fu) << 4);
    r = __builtin_bswap32(r);
    const std::uint32_t shift = stream.bitPos;
    const std::uint64_t v = std::uint64_t{r} << shift;
    if (shift != 0) {
        stream.bytes.data[stream.byteIndex] |= static_cast<std::uint8_t>(v);
    }
    // Four bytes go on either way: straight into the storage while it has
    // room for them (the read reserves it for all the bits).
    const std::uint32_t first = shift != 0 ? 1 : 0;
    RkgArray<std::uint8_t>& bytes = stream.bytes;
    if (bytes.capacity - bytes.size >= 4) {
        std::uint8_t* const at = bytes.data + bytes.size;
        for (std::uint32_t k = 0; k < 4; ++k) {
            at[k] = static_cast<std::uint8_t>(v >> (8 * (first + k)));
        }
        bytes.size += 4;
    } else {
        for (std::uint32_t k = first; k < first + 4; ++k) {
            bytes.Append(static_cast<std::uint8_t>(v >> (8 * k)));
        }
    }
    stream.byteIndex += 4;
    stream.current = stream.bytes.data + (shift != 0 ? stream.byteIndex : stream.byteIndex - 1);
    stream.lastBits = shift;
}

// The eight bits of `bits` as eight bytes of 0 or 1, the highest bit in the
// first byte (lowest address): each byte of the product keeps its own bit of
// a copy of `bits`, and adding 0x7F carries any set bit to the byte's top.
inline void SpreadBits(std::uint32_t bits, std::uint8_t* out) {
    if constexpr (std::endian::native == std::endian::little) {
        const std::uint64_t kept = (bits * 0x0101010101010101ull) & 0x0102040810204080ull;
        const std::uint64_t ones = ((kept + 0x7F7F7F7F7F7F7F7Full) & 0x8080808080808080ull) >> 7;
        std::memcpy(out, &ones, sizeof ones);
    } else {
        for (std::uint32_t k = 0; k < 8; ++k) {
            out[k] = static_cast<std::uint8_t>((bits >> (7 - k)) & 1u);
        }
    }
}

// `count` Booleans into a table; `ones`, when given, counts those set.
bool ReadBooleans(RkXKDeserialization& stream, std::uint64_t count, RkgArray<std::uint8_t>& out,
                  std::uint32_t* ones = nullptr) {
    if (!Fits(stream, count, 1)) {
        return false;
    }
    out.Clear();
    out.Reserve(static_cast<std::uint32_t>(count));
    std::uint32_t set = 0;
    // A word of 32 goes straight into the storage reserved for them while it
    // has room (a count past 32 bits was not reserved in full).
    const auto take = [&](std::uint8_t b) {
        Push(out, b);
        set += b != 0 ? 1 : 0;
    };
    const bool read = ReadBooleanRun(stream, count, take, [&](std::uint32_t word) {
        if (out.capacity - out.size < 32) {
            for (std::uint32_t k = 32; k-- > 0;) {
                take(static_cast<std::uint8_t>((word >> k) & 1u));
            }
            return;
        }
        std::uint8_t* const at = out.data + out.size;
        for (std::uint32_t k = 0; k < 4; ++k) {
            SpreadBits((word >> (24 - 8 * k)) & 0xFFu, at + 8 * k);
        }
        out.size += 32;
        set += static_cast<std::uint32_t>(std::popcount(word));
    });
    if (ones != nullptr) {
        *ones = set;
    }
    return read;
}

// A Huffman block of symbols of `width` bits into `out`.
template <class T, class Out>
bool ReadHuffmanBlock(RkXKDeserialization& stream, std::uint8_t width, std::uint8_t isUnsigned, RkgArray<Out>& out) {
    RkDeserialization* owner = stream.GetBitStream();
    PrcWordBitStream bits;
    if (owner == nullptr || ReadWordBitStream(bits, *owner) != 0) {
        return false;
    }
    THuffman<T> coder(width, isUnsigned, bits);
    if (!coder.Decode()) {
        Damaged(stream);
        return false;
    }
    if constexpr (std::is_same_v<T, Out>) {
        // The decoded values are the block: their storage changes hands.
        const std::uint32_t count = coder.values.size;
        const std::uint32_t slots = coder.values.capacity;
        out.Adopt(coder.values.Detach(), count, slots);
        return true;
    }
    out.Clear();
    out.Reserve(coder.values.size);
    // Into the reserved storage in one sweep: appended one by one, each store
    // could alias the array's size and have it read again.
    std::transform(coder.values.data, coder.values.data + coder.values.size, out.data,
                   [](T value) { return static_cast<Out>(value); });
    out.size = coder.values.size;
    return true;
}

// Plain byte symbols of `width` bits: signed ones sign-extend from their width.
char PlainSymbol(std::uint8_t byte, std::uint8_t width, std::uint8_t isUnsigned) {
    if (isUnsigned != 0 || width >= 8) {
        return static_cast<char>(byte);
    }
    const std::int32_t v = byte & ((1 << width) - 1);
    return static_cast<char>(v >= (1 << (width - 1)) ? v - (1 << width) : v);
}

// A signed field of `width` bits (ReadSignedBits): from the bits the section
// holds already when it holds them, which reads nothing ahead, else by the
// stream's own read, which also refuses a width the format has not.
bool ReadSignedField(RkXKDeserialization& stream, RkgInputBuffer* input, std::uint32_t width, std::int32_t& out) {
    if (width >= 1 && width <= 32 && input != nullptr && !input->HasFailed()) {
        palvex::detail::BitReader* bits = input->SectionBits();
        std::uint32_t field = 0;
        if (bits != nullptr && bits->Available() >= width && bits->Get(width, field)) {
            out = palvex::detail::SignedOfField(field, width);
            return true;
        }
    }
    return ReadSignedBits(stream, width, out) != 0;
}

// The signed field of `width` bits (1 to 32) at bit `at` of buffered bytes,
// through BitReader::Get's window of eight bytes from the bit's byte; `at`
// moves past it.
[[gnu::always_inline]] inline std::int32_t BufferedField(const std::uint8_t* bytes, std::uint64_t& at,
                                                         std::uint32_t width) {
    std::uint64_t w = 0;
    std::memcpy(&w, bytes + (at >> 3), sizeof w);
    if constexpr (std::endian::native == std::endian::little) {
        w = __builtin_bswap64(w);
    }
    w <<= at & 7;
    at += width;
    return palvex::detail::SignedOfField(static_cast<std::uint32_t>(w >> (64 - width)), width);
}

// A run of signed fields (ReadSignedField one after the other) that keeps its
// place in the section's buffered bits in a local while the fields are
// buffered, and hands it back to the reader before anything else reads; a
// field not buffered goes through ReadSignedField itself.
class SignedFieldRun {
public:
    SignedFieldRun(RkXKDeserialization& s, RkgInputBuffer* in) : stream(s), input(in) { Refresh(); }
    ~SignedFieldRun() { Sync(); }
    SignedFieldRun(const SignedFieldRun&) = delete;
    SignedFieldRun& operator=(const SignedFieldRun&) = delete;

    [[gnu::always_inline]] bool Next(std::uint32_t width, std::int32_t& out) {
        if (width - 1 < 32 && at + width <= buffered) {
            out = BufferedField(bytes, at, width);
            return true;
        }
        return ReadUnbuffered(width, out);
    }
    // Next over a stretch of fields, body(next) with next as Next but the
    // window in locals: kept in the run, where a field not buffered takes
    // its address, the place would be stored and loaded again with every
    // field. The run holds the place again when body returns.
    template <class Body>
    [[gnu::always_inline]] bool Stretch(Body body) {
        const std::uint8_t* window = bytes;
        std::uint64_t place = at;
        std::uint64_t end = buffered;
        const auto next = [&](std::uint32_t width, std::int32_t& out) {
            if (width - 1 < 32 && place + width <= end) [[likely]] {
                out = BufferedField(window, place, width);
                return true;
            }
            at = place;
            const bool read = ReadUnbuffered(width, out);
            window = bytes;
            place = at;
            end = buffered;
            return read;
        };
        const bool done = body(next);
        at = place;
        return done;
    }
    // Hands the place back to the reader.
    void Sync() {
        if (bits != nullptr) {
            bits->MoveToBufferBit(at);
        }
    }

private:
    [[gnu::noinline]] bool ReadUnbuffered(std::uint32_t width, std::int32_t& out) {
        Sync();
        const bool read = ReadSignedField(stream, input, width, out);
        Refresh();
        return read;
    }
    void Refresh() {
        bits = input != nullptr ? input->OpenSectionBits() : nullptr;
        bytes = bits != nullptr ? bits->BufferBytes() : nullptr;
        at = bits != nullptr ? bits->BufferBit() : 0;
        buffered = bits != nullptr ? bits->BufferedBits() : 0;
    }

    RkXKDeserialization& stream;
    RkgInputBuffer* input;
    palvex::detail::BitReader* bits = nullptr;
    const std::uint8_t* bytes = nullptr;
    std::uint64_t at = 0;
    std::uint64_t buffered = 0;
};

// A char block: the Huffman flag (unless the caller knows the form), then the
// Huffman block or a plain Character array.
bool ReadCharBlock(RkXKDeserialization& stream, std::uint8_t width, std::uint8_t isUnsigned, RkgArray<char>& out,
                   const bool* huffman = nullptr) {
    std::uint8_t flag = 0;
    if (huffman != nullptr) {
        flag = *huffman ? 1 : 0;
    } else if (!ReadBool(stream, flag)) {
        return false;
    }
    if (flag != 0) {
        return ReadHuffmanBlock<char>(stream, width, isUnsigned, out);
    }
    RkgArray<std::uint8_t> bytes;
    if (ReadCharArray(stream, bytes) != 0) {
        return false;
    }
    out.Clear();
    out.Reserve(bytes.size);
    for (std::uint32_t i = 0; i < bytes.size; ++i) {
        Push(out, PlainSymbol(bytes.data[i], width, isUnsigned));
    }
    return true;
}

// A short block of unsigned symbols: Huffman, or pairs of Characters (low
// byte first).
bool ReadShortBlock(RkXKDeserialization& stream, std::uint8_t width, RkgArray<std::uint16_t>& out) {
    std::uint8_t flag = 0;
    if (!ReadBool(stream, flag)) {
        return false;
    }
    if (flag != 0) {
        return ReadHuffmanBlock<short>(stream, width, 1, out);
    }
    return ReadCounted(stream, 16, out, [&](std::uint16_t& v) {
        std::uint8_t lo = 0;
        std::uint8_t hi = 0;
        if (stream.ReadCharacter(&lo) == 0 || stream.ReadCharacter(&hi) == 0) {
            return false;
        }
        v = static_cast<std::uint16_t>(lo | (hi << 8));
        return true;
    });
}

// Running widths and values of a delta-coded index array (fields 9 and 13).
bool ReadDeltaCoded(RkXKDeserialization& stream, const RkgArray<char>& deltas, RkgArray<std::int32_t>& out) {
    out.Clear();
    out.Reserve(deltas.size);
    std::int32_t width = 0;
    std::int32_t value = 0;
    SignedFieldRun fields(stream, XKInputOf(stream));
    // The values go straight into the storage reserved for all of them, the
    // size set once at the end or where the read stops: appended one by one,
    // each store could alias the array's size and have it read again.
    // The deltas are read through locals: characters may alias anything, so
    // each store of a value would have their array's fields read again.
    std::int32_t* const values = out.data;
    const char* const steps = deltas.data;
    const std::uint32_t count = deltas.size;
    bool badWidth = false;
    const bool read = fields.Stretch([&](const auto& next) {
        for (std::uint32_t i = 0; i < count; ++i) {
            width += steps[i];
            std::int32_t field = 0;
            if (width < 1 || width > 32) {
                out.size = i;
                badWidth = true;
                return false;
            }
            if (!next(static_cast<std::uint32_t>(width), field)) {
                out.size = i;
                return false;
            }
            value = static_cast<std::int32_t>(static_cast<std::uint32_t>(value) + static_cast<std::uint32_t>(field));
            values[i] = value;
        }
        out.size = count;
        return true;
    });
    if (badWidth) {
        fields.Sync();
        Damaged(stream);
    }
    return read;
}

bool ReadRawFloat(RkXKDeserialization& stream, double& out) {
    std::uint32_t bits = 0;
    for (std::uint32_t shift = 0; shift < 32; shift += 8) {
        std::uint32_t byte = 0;
        if (stream.ReadInputBits(8, &byte) == 0) {
            return false;
        }
        bits |= byte << shift;
    }
    out = std::bit_cast<float>(bits);
    return true;
}

// The per-face table of Booleans when `present`, else `count` zeros.
bool ReadFaceTable(RkXKDeserialization& stream, bool present, std::uint32_t count, RkgArray<std::uint8_t>& out) {
    if (present) {
        return ReadBooleans(stream, count, out);
    }
    out.Clear();
    out.Reserve(count);
    for (std::uint32_t i = 0; i < count; ++i) {
        out.Append(0);
    }
    return true;
}

std::int32_t ReadFields(XKRk3DTessDataReader& reader) {
    RkXKDeserialization& xk = *reader.stream;
    RkDeserialization* owner = xk.GetBitStream();
    if (owner == nullptr) {
        return -1;
    }
    // 1-3: flags and tolerance.
    double tolerance = 0.0;
    if (!ReadBool(xk, reader.isCalculated) || !ReadBool(xk, reader.hasFaces) || xk.ReadDouble(&tolerance) == 0) {
        return -1;
    }
    SetXKFineTolerance(tolerance / 100);
    SetXKTolerance(tolerance);
    // 4: origin.
    if (xk.GetVersionForGeometry() >= kOriginVersion) {
        if (!ReadRawFloat(xk, reader.origin.x) || !ReadRawFloat(xk, reader.origin.y) ||
            !ReadRawFloat(xk, reader.origin.z)) {
            return -1;
        }
    }
    // 5-6: coordinate widths, then the coordinates.
    RkgArray<char> widths;
    if (!ReadCharBlock(xk, 6, 0, widths)) {
        return -1;
    }
    if (!Fits(xk, widths.size, 1)) {
        return -1;
    }
    reader.quantisedCoordinates.Clear();
    reader.quantisedCoordinates.Reserve(widths.size);
    {
        SignedFieldRun fields(xk, XKInputOf(xk));
        // Straight into the reserved storage, as the delta-coded arrays.
        std::int32_t* const coordinates = reader.quantisedCoordinates.data;
        const char* const coordinateWidths = widths.data;
        const std::uint32_t count = widths.size;
        const bool read = fields.Stretch([&](const auto& next) {
            for (std::uint32_t i = 0; i < count; ++i) {
                std::int32_t value = 0;
                if (!next(static_cast<std::uint32_t>(static_cast<std::int32_t>(coordinateWidths[i])), value)) {
                    reader.quantisedCoordinates.size = i;
                    return false;
                }
                coordinates[i] = value;
            }
            reader.quantisedCoordinates.size = count;
            return true;
        });
        if (!read) {
            return -1;
        }
    }
    // 7: gate codes.
    RkgArray<char> codes;
    if (!ReadCharBlock(xk, 2, 1, codes)) {
        return -1;
    }
    reader.gateCodes.Clear();
    reader.gateCodes.Reserve(codes.size);
    std::transform(codes.data, codes.data + codes.size, reader.gateCodes.data,
                   [](char code) { return static_cast<std::uint8_t>(code); });
    reader.gateCodes.size = codes.size;
    // 8-9: face numbers of the triangles.
    RkgArray<char> deltas;
    if (!ReadCharBlock(xk, 6, 0, deltas) || !Fits(xk, deltas.size, 1) ||
        !ReadDeltaCoded(xk, deltas, reader.triangleFaces)) {
        return -1;
    }
    std::int32_t largest = 0;
    for (std::uint32_t i = 0; i < reader.triangleFaces.size; ++i) {
        const std::int32_t f = reader.triangleFaces.data[i];
        // A negative face number names no face record.
        if (f < 0) {
            return Damaged(xk);
        }
        largest = f > largest ? f : largest;
    }
    if (static_cast<std::uint32_t>(largest) >= kPrcMaxCompressedFaces ||
        static_cast<std::uint32_t>(largest) >= reader.triangleFaces.size + kPrcMaxFacesWithoutTriangles) {
        return Damaged(xk);
    }
    reader.faceCount = static_cast<std::uint32_t>(largest) + 1;
    const std::uint32_t faceCount = reader.faceCount;
    const std::uint32_t perFace = reader.hasFaces != 0 ? faceCount : 1;
    const std::uint32_t triangleCount = reader.triangleFaces.size;
    // 10-11: vertex flags.
    std::uint32_t slots = 0;
    std::uint32_t references = 0;
    if (!palvex::detail::ReadCount(*owner, 1, slots) || !ReadBooleans(xk, slots, reader.vertexFlags, &references)) {
        return -1;
    }
    // 12-13: references, Huffman-coded from four on, without a flag.
    const bool huffman = references >= 4;
    if (!ReadCharBlock(xk, 6, 0, deltas, &huffman)) {
        return -1;
    }
    if (deltas.size != references) {
        return Damaged(xk);
    }
    if (!Fits(xk, deltas.size, 1) || !ReadDeltaCoded(xk, deltas, reader.vertexReferences)) {
        return -1;
    }
    // 14-19: normals.
    if (!ReadBool(xk, reader.mustRecalculateNormals)) {
        return -1;
    }
    if (reader.mustRecalculateNormals == 0) {
        std::uint8_t precision = 0;
        if (xk.ReadCharacter(&precision) == 0) {
            return -1;
        }
        const auto b = static_cast<std::int8_t>(precision);
        if (b < 1 || b > 15) {
            return Damaged(xk);
        }
        SetNormalQuantisationBits(b);
        std::uint32_t bitCount = 0;
        if (!palvex::detail::ReadCount(*owner, 1, bitCount)) {
            return -1;
        }
        reader.normalBits.bytes.Clear();
        reader.normalBits.bytes.Reserve((bitCount + 7) / 8);
        reader.normalBits.bitPos = 0;
        reader.normalBits.byteIndex = 0;
        reader.normalBits.lastBits = 0;
        const auto take = [&](std::uint8_t bit) { WriteFlagBit(reader.normalBits, bit); };
        if (!ReadBooleanRun(xk, bitCount, take, [&](std::uint32_t word) { TakeFlagWord(reader.normalBits, word); })) {
            return -1;
        }
        reader.normalBits.bitPos = 0;
        reader.normalBits.byteIndex = 0;
        reader.normalBits.current = nullptr;
        if (!ReadShortBlock(xk, static_cast<std::uint8_t>(GetNormalAngleBits()), reader.normalCodes)) {
            return -1;
        }
        reader.normalCodeCursor = reader.normalCodes.data;
        if (!ReadBooleans(xk, faceCount, reader.flatFaces)) {
            return -1;
        }
    } else {
        if (!ReadBooleans(xk, triangleCount, reader.orientationFlags) || xk.ReadDouble(&reader.creaseAngle) == 0 ||
            xk.ReadCharacter(&reader.normalsRecalculationFlags) == 0) {
            return -1;
        }
        if (!ReadFaceTable(xk, false, faceCount, reader.flatFaces)) {
            return -1;
        }
    }
    // 20-22: colours.
    std::uint8_t coloured = 0;
    if (!ReadBool(xk, coloured) || !ReadFaceTable(xk, coloured != 0, perFace, reader.faceHasColours)) {
        return -1;
    }
    reader.colours.Clear();
    if (coloured != 0) {
        RkgArray<char> bytes;
        if (!ReadCharBlock(xk, 8, 1, bytes)) {
            return -1;
        }
        reader.colours.Reserve(bytes.size);
        for (std::uint32_t i = 0; i < bytes.size; ++i) {
            reader.colours.Append(static_cast<std::uint8_t>(bytes.data[i]));
        }
    }
    // 23-25: styles.
    std::uint8_t perTriangle = 0;
    if (!ReadBool(xk, perTriangle) || !ReadFaceTable(xk, perTriangle != 0, perFace, reader.severalStyles) ||
        !ReadShortBlock(xk, 16, reader.styles)) {
        return -1;
    }
    // 26-29: texture coordinates.
    std::uint8_t untextured = 0;
    if (!ReadBool(xk, untextured)) {
        return -1;
    }
    RkgArray<std::uint8_t> textured;
    if (untextured != 0) {
        ResetCodedDoubleArray(reader.textureCoder);
        ReadFaceTable(xk, false, perFace, textured);
    } else {
        std::uint8_t everyFace = 0;
        if (ReadCodedDoubleArray(reader.textureCoder, *owner) != 0 || !ReadBool(xk, everyFace)) {
            return -1;
        }
        if (everyFace != 0) {
            textured.Reserve(perFace);
            for (std::uint32_t i = 0; i < perFace; ++i) {
                textured.Append(1);
            }
        } else if (!ReadBooleans(xk, perFace, textured)) {
            return -1;
        }
    }
    reader.textureSets.Clear();
    reader.textureSets.Reserve(textured.size);
    for (std::uint32_t i = 0; i < textured.size; ++i) {
        Push(reader.textureSets, textured.data[i] != 0 ? 1u : 0u);
    }
    // 30-31: behaviours.
    std::uint8_t behaviours = 0;
    if (!ReadBool(xk, behaviours)) {
        return -1;
    }
    reader.behaviours.Clear();
    if (behaviours != 0) {
        RkgArray<char> bytes;
        if (!ReadCharBlock(xk, 8, 1, bytes)) {
            return -1;
        }
        reader.behaviours.Reserve(bytes.size);
        for (std::uint32_t i = 0; i < bytes.size; ++i) {
            reader.behaviours.Append(static_cast<std::uint8_t>(bytes.data[i]));
        }
    }
    // 32: what the file's schema adds to 173.
    if (owner->ReadSchemaForType(kPrcTess3DCompressed) == 0) {
        return -1;
    }
    return 0;
}

std::uint16_t MapLineStyle(const void* context, std::uint32_t value) {
    return context != nullptr ? static_cast<const RkDeserializationContext*>(context)->GetReadLineStyleIndex(value)
                              : std::uint16_t{0xFFFF};
}

void MarkFailed(RkDeserialization& stream) {
    if (stream.GetInput() != nullptr && !stream.GetInput()->HasFailed()) {
        stream.Fail(kRkgInputDamaged);
    }
    PALVEX_TRACE_READ();
}

}  // namespace

std::int32_t ReadCharArray(RkXKDeserialization& stream, RkgArray<std::uint8_t>& out) {
    return ReadCounted(stream, 8, out, [&](std::uint8_t& v) { return stream.ReadCharacter(&v) != 0; }) ? 0 : -1;
}

std::int32_t ReadTess3DCompressedStream(XKRk3DTessDataReader& reader) {
    if (reader.stream == nullptr) {
        return -1;
    }
    try {
        if (ReadFields(reader) == 0) {
            return 0;
        }
    } catch (const std::bad_alloc&) {
        if (RkDeserialization* owner = reader.stream->GetBitStream()) {
            palvex::detail::AllocationFailed(*owner);
        }
    } catch (const RkStrongAssertFailed&) {
        if (RkDeserialization* owner = reader.stream->GetBitStream()) {
            palvex::detail::AllocationFailed(*owner);
        }
    }
    if (RkgInputBuffer* input = XKInputOf(*reader.stream)) {
        input->Fail(kRkgInputDamaged);
    }
    return -1;
}

namespace {

std::int32_t ReadOrCheck(RkDeserialization& stream, Rk3DTessData& tessellation, bool checkOnly) {
    const std::int32_t begin = TessCodecBegin();
    if (begin != 1) {
        return begin;
    }
    std::int32_t result = -1;
    {
        XKRk3DTessDataReader reader(&stream.XKDeserialization(), &tessellation);
        reader.mapLineStyle = MapLineStyle;
        reader.mapContext = stream.GetReadContext();
        reader.checkOnly = checkOnly;
        if (ReadTess3DCompressedStream(reader) != 0) {
            TessCodecEnd();
        } else if (RebuildTess3DMesh(reader) != 0) {
            TessCodecEnd();
        } else if (!reader.storedOutput || reader.validAsBuilt) {
            // The rebuild left out only what passes the validation, or made
            // a mesh that can only pass it, unchanged.
            TessCodecEnd();
            result = 0;
        } else {
            TessCodecEnd();
            try {
                std::string problem;
                result = tessellation.ValidateIndices(tessellation.triangulatedIndices, false, &problem) ? 0 : -1;
                if (result != 0) {
                    stream.FailDamaged("compressed 3D tessellation: " + problem);
                }
            } catch (const RkStrongAssertFailed&) {
            } catch (const std::bad_alloc&) {
            }
        }
        // The reader's end frees the record pool the rebuild made.
    }
    if (result != 0) {
        MarkFailed(stream);
    }
    return result;
}

}  // namespace

std::int32_t ReadCompressedTess3D(RkDeserialization& stream, Rk3DTessData& tessellation) {
    return ReadOrCheck(stream, tessellation, false);
}

std::int32_t CheckCompressedTess3D(RkDeserialization& stream) {
    Rk3DTessData scratch;
    return ReadOrCheck(stream, scratch, true);
}
