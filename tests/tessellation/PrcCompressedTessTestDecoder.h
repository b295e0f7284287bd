/*
 * Reads one entity from a bit stream, field by field in stream order, into a plain record for
 * tests to inspect. Decode drives the small readers; each returns false on failure, and the
 * short-circuit chains then stop at once. Arrays go through one reader that picks Huffman or plain
 * storage, and index arrays undo two layers of differences on top of it. There is no way to seek,
 * so a field read with the wrong width or skipped shifts all that follow; even values nobody needs
 * must be consumed exactly.
 */
#pragma once
// A decoder of the compressed 3D tessellation (PRC 173) written from the
// published field table and array codings alone, sharing no code with the
// library's reader: it parses every field to the end of the entity and
// counts what it met. Only the stream's basic values (UnsignedInteger,
// Boolean, Double, Character, raw bits) come from RKGEOM's deserialization.

#include <cstdint>
#include <map>
#include <utility>
#include <vector>

#include "rkgeom/stream/RkgDeserialization.h"
#include "rkgeom/stream/RkgInputBuffer.h"

namespace palvex::test {

// How many entries the per-face Boolean tables (colours, styles, texture)
// have: 1 + the largest face index, or that only with has-faces set and 1
// without. Readers differ here.
enum class FaceTableSizing { LargestFace, OneWithoutFaces };

// Values as read from the stream. Fields of a branch that was not taken keep what they held, and a
// failed Decode leaves the earlier fields filled, so use a fresh object for each decode.
struct Decoded173 {
    bool calculated = false;
    bool hasFaces = false;
    double tolerance = 0;
    float origin[3] = {0, 0, 0};
    // Signed integers as stored; the tolerance and the origin are not applied to them.
    std::vector<std::int64_t> pointValues;
    std::vector<std::int64_t> edgeStatus;
    std::vector<std::int64_t> faceOfTriangle;
    std::vector<bool> isReference;
    // One entry for each set bit of isReference; Decode fails if the numbers differ.
    std::vector<std::int64_t> references;
    bool mustRecalculate = false;
    std::vector<bool> reversed;
    double crease = 0;
    std::uint8_t normalAngleBits = 0;
    std::uint32_t normalDataBits = 0;
    std::vector<std::int64_t> normalAngles;
    std::vector<bool> planar;
    bool pointColours = false;
    std::vector<std::int64_t> colours;
    bool multipleStyles = false;
    std::vector<std::int64_t> styles;
    bool noTexture = true;
    std::uint32_t textureValues = 0;
    // Field 35, and field 36 when it is 0.
    bool everyFaceTextured = false;
    std::vector<bool> texturedFaces;
    bool hasBehaviours = false;
    std::vector<std::int64_t> behaviours;
    // Which arrays came Huffman-coded, by field name.
    std::map<const char*, bool> huffman;

    // One more than the largest face index, so indices 0, 2, 1 give 3. Without triangles the
    // result is 1, because the search starts at 0.
    std::uint32_t Faces() const {
        std::int64_t largest = 0;
        for (std::int64_t f : faceOfTriangle) {
            largest = f > largest ? f : largest;
        }
        return static_cast<std::uint32_t>(largest + 1);
    }
};

class Decoder173 {
public:
    // Keeps a reference to the stream, which must outlive the decoder, and reads on from wherever
    // the stream stands.
    Decoder173(RkgDeserialization& in, std::uint32_t version, FaceTableSizing sizing)
        : in(in), version(version), sizing(sizing) {}

    // The whole entity, its type code included; false at the first field
    // that cannot be read or makes no sense.
    bool Decode(Decoded173& out);

private:
    bool Raw(std::uint32_t n, std::uint32_t& v) {
        return in.GetInput() != nullptr && in.GetInput()->ReadBits(n, v) != 0;
    }
    bool Bool(bool& b) {
        std::uint8_t v = 0;
        if (in.ReadBool(v) == 0) {
            return false;
        }
        b = v != 0;
        return true;
    }
    bool UInt(std::uint32_t& v) { return in.ReadUnsignedInteger(v) != 0; }
    bool UChar(std::uint8_t& v) { return Raw8(v); }
    bool Raw8(std::uint8_t& v) {
        std::uint32_t x = 0;
        if (!Raw(8, x)) {
            return false;
        }
        v = static_cast<std::uint8_t>(x);
        return true;
    }
    // Builds the bit pattern from four bytes, lowest first: 00 00 80 3F becomes 0x3F800000, which
    // is 1.0. The bits are then copied, as reading them through a cast pointer would break the
    // aliasing rules.
    bool F32(float& f) {
        std::uint32_t bits = 0;
        for (std::uint32_t shift = 0; shift < 32; shift += 8) {
            std::uint8_t b = 0;
            if (!Raw8(b)) {
                return false;
            }
            bits |= std::uint32_t{b} << shift;
        }
        static_assert(sizeof(float) == 4);
        __builtin_memcpy(&f, &bits, 4);
        return true;
    }
    bool IntN(std::uint32_t n, std::int64_t& v) {
        // One sign bit and n - 1 magnitude bits, not two's complement: with n = 4, sign 1 and
        // magnitude 5 give -5. Width 1 can only give 0. The check also stops negative widths,
        // which the callers' cast to unsigned turns into huge numbers.
        if (n < 1 || n > 32) {
            return false;
        }
        std::uint32_t sign = 0;
        std::uint32_t magnitude = 0;
        if (!Raw(1, sign) || !Raw(n - 1, magnitude)) {
            return false;
        }
        v = sign != 0 ? -static_cast<std::int64_t>(magnitude) : magnitude;
        return true;
    }
    bool Bits(std::uint64_t n, std::vector<bool>& out) {
        out.clear();
        for (std::uint64_t i = 0; i < n; ++i) {
            bool b = false;
            if (!Bool(b)) {
                return false;
            }
            out.push_back(b);
        }
        return true;
    }
    // A Huffman block of n-bit leaves (the words and their last-word count).
    bool Huffman(std::uint32_t n, bool signExtend, std::vector<std::int64_t>& out);
    // S:CharArray(n) / S:ShortArray(n), with or without the leading flag.
    bool Array(std::uint32_t n, bool shortElements, bool signExtend, std::vector<std::int64_t>& out, bool* coded,
               const bool* knownCoded = nullptr);
    bool IndexArray(std::vector<std::int64_t>& out, bool* coded, const bool* knownCoded = nullptr);
    bool TexParam(std::uint32_t& values);

    RkgDeserialization& in;
    std::uint32_t version;
    FaceTableSizing sizing;
};

// Loads the whole block into memory first, because its contents are packed with their own bit
// position, independent of the stream's. Inside come the leaf table, the element count and then
// the codes.
inline bool Decoder173::Huffman(std::uint32_t n, bool signExtend, std::vector<std::int64_t>& out) {
    std::uint32_t words = 0;
    // The cap also keeps 4 * words, at most 2 to the power 26, from overflowing 32 bits.
    if (!UInt(words) || words > (1u << 24)) {
        return false;
    }
    std::vector<std::uint8_t> bytes;
    for (std::uint32_t i = 0; i < 4 * words; ++i) {
        std::uint8_t b = 0;
        if (!Raw8(b)) {
            return false;
        }
        bytes.push_back(b);
    }
    std::uint32_t lastBits = 0;
    if (words > 0 && (!UInt(lastBits) || lastBits >= 32)) {
        return false;
    }
    // Number of valid bits; 0 in the last-word count means a full word. Three words with a count
    // of 5 hold 64 + 5 = 69 bits, with 0 they hold 96. Reading stops there, so padding is not
    // taken for codes.
    const std::uint64_t held = words == 0 ? 0 : 32ull * (words - 1) + (lastBits == 0 ? 32 : lastBits);
    std::uint64_t pos = 0;
    auto bit = [&](std::uint32_t& b) {
        if (pos >= held) {
            return false;
        }
        b = (bytes[pos / 8] >> (pos % 8)) & 1u;
        ++pos;
        return true;
    };
    // The first bit read is the lowest: bits 1, 1, 0 give 3.
    auto field = [&](std::uint32_t width, std::uint64_t& v) {
        v = 0;
        for (std::uint32_t i = 0; i < width; ++i) {
            std::uint32_t b = 0;
            if (!bit(b)) {
                return false;
            }
            v |= std::uint64_t{b} << i;
        }
        return true;
    };
    std::uint64_t leaves = 0;
    std::uint64_t longest = 0;
    // The leaf count has n + 1 bits because n-bit values allow up to 2 to the power n leaves, one
    // more than n bits can express. The second number serves as the width in bits of each leaf's
    // length field.
    if (!field(n + 1, leaves) || !field(8, longest) || longest > 32) {
        return false;
    }
    // The length is part of the key because codes of different lengths can have the same number: 1
    // and 01 are both 1.
    std::map<std::pair<std::uint64_t, std::uint64_t>, std::int64_t> table;  // (length, code) -> value
    for (std::uint64_t l = 0; l < leaves; ++l) {
        std::uint64_t value = 0;
        std::uint64_t length = 0;
        std::uint64_t code = 0;
        if (!field(n, value) || !field(static_cast<std::uint32_t>(longest), length) || length > 32 ||
            !field(static_cast<std::uint32_t>(length), code)) {
            return false;
        }
        std::int64_t v = static_cast<std::int64_t>(value);
        // Turns the n-bit pattern into a signed value: with n = 6, 63 becomes -1 and 32 becomes
        // -32.
        if (signExtend && n < 64 && (value >> (n - 1)) != 0) {
            v -= std::int64_t{1} << n;
        }
        table[{length, code}] = v;
    }
    std::uint64_t count = 0;
    if (!field(32, count)) {
        return false;
    }
    out.clear();
    for (std::uint64_t e = 0; e < count; ++e) {
        std::uint64_t code = 0;
        std::uint64_t length = 0;
        for (;;) {
            std::uint32_t b = 0;
            if (!bit(b) || length >= 32) {
                return false;
            }
            // Codes arrive highest bit first here, though the table above stores them lowest bit
            // first. Code 110 is written 0, 1, 1 in the table and 1, 1, 0 in the data. Bits are
            // added until length and code match a leaf; 32 bits without a match is a failure.
            code = (code << 1) | b;
            ++length;
            auto found = table.find({length, code});
            if (found != table.end()) {
                out.push_back(found->second);
                break;
            }
        }
    }
    return true;
}

// Reads the leading flag unless knownCoded supplies it, in which case the stream holds none. The
// width n sets the Huffman leaf size; plain elements take one or two whole bytes whatever n is.
// The flag in use is reported through coded when that is not null.
inline bool Decoder173::Array(std::uint32_t n, bool shortElements, bool signExtend, std::vector<std::int64_t>& out,
                              bool* coded, const bool* knownCoded) {
    bool compressed = false;
    if (knownCoded != nullptr) {
        compressed = *knownCoded;
    } else if (!Bool(compressed)) {
        return false;
    }
    if (coded != nullptr) {
        *coded = compressed;
    }
    if (compressed) {
        return Huffman(n, signExtend, out);
    }
    std::uint32_t count = 0;
    if (!UInt(count) || count > (1u << 24)) {
        return false;
    }
    out.clear();
    for (std::uint32_t i = 0; i < count; ++i) {
        std::uint8_t lo = 0;
        std::uint8_t hi = 0;
        if (!UChar(lo) || (shortElements && !UChar(hi))) {
            return false;
        }
        // Low byte first: 34 12 gives 0x1234. Two-byte elements stay unsigned.
        std::int64_t v = shortElements ? (lo | (hi << 8)) : lo;
        if (!shortElements && signExtend && n < 8) {
            // A plain byte is cut to its low n bits and then sign-extended, so it yields the same
            // value as a Huffman leaf would: with n = 6, 0xFF becomes 63 and then -1.
            v &= (1 << n) - 1;
            if ((v >> (n - 1)) != 0) {
                v -= std::int64_t{1} << n;
            }
        }
        out.push_back(v);
    }
    return true;
}

// Undoes two running sums. The array holds changes of the bit width, and the steps between values
// follow it in the stream. Width changes 3, 1 with steps 2, -1 give widths 3, 4 and values 2, 1.
// The running width must stay within 1 to 32, or IntN fails.
inline bool Decoder173::IndexArray(std::vector<std::int64_t>& out, bool* coded, const bool* knownCoded) {
    std::vector<std::int64_t> deltas;
    if (!Array(6, false, true, deltas, coded, knownCoded)) {
        return false;
    }
    out.clear();
    std::int64_t width = 0;
    std::int64_t value = 0;
    for (std::int64_t d : deltas) {
        width += d;
        std::int64_t step = 0;
        if (!IntN(static_cast<std::uint32_t>(width), step)) {
            return false;
        }
        value += step;
        out.push_back(value);
    }
    return true;
}

// Consumes the texture parameters and reports just how many floats they held. The contents are
// dropped, but must be read to their exact length for the next field to line up.
inline bool Decoder173::TexParam(std::uint32_t& values) {
    std::uint32_t words = 0;
    if (!UInt(words) || words > (1u << 24)) {
        return false;
    }
    for (std::uint32_t i = 0; i < 4 * words; ++i) {
        std::uint8_t b = 0;
        if (!Raw8(b)) {
            return false;
        }
    }
    std::uint32_t lastBits = 0;
    std::uint32_t references = 0;
    if ((words > 0 && !UInt(lastBits)) || !UInt(references)) {
        return false;
    }
    for (std::uint32_t i = 0; i < references; ++i) {
        std::uint32_t width = 0;
        std::uint32_t v = 0;
        if (!Raw(5, width) || !Raw(width, v)) {
            return false;
        }
    }
    double tolerance = 0;
    // A tolerance other than exactly 0 is rejected.
    if (in.ReadDouble(tolerance) == 0 || tolerance != 0.0 || !UInt(values)) {
        return false;
    }
    for (std::uint32_t i = 0; i < values; ++i) {
        float f = 0;
        if (!F32(f)) {
            return false;
        }
    }
    return true;
}

inline bool Decoder173::Decode(Decoded173& out) {
    std::uint32_t code = 0;
    if (!UInt(code) || code != 173 || !Bool(out.calculated) || !Bool(out.hasFaces) ||
        in.ReadDouble(out.tolerance) == 0) {
        return false;
    }
    // The origin is in the stream from version 7031 on; for lower versions it is not read and
    // keeps its zeros.
    if (version >= 7031 && (!F32(out.origin[0]) || !F32(out.origin[1]) || !F32(out.origin[2]))) {
        return false;
    }
    // S:CIntArray: widths, then each value.
    std::vector<std::int64_t> widths;
    bool coded = false;
    if (!Array(6, false, true, widths, &coded)) {
        return false;
    }
    out.huffman["points"] = coded;
    out.pointValues.clear();
    // Each width stands for itself here, unlike the summed widths in IndexArray, and a width of 0
    // is an error.
    for (std::int64_t w : widths) {
        std::int64_t v = 0;
        if (!IntN(static_cast<std::uint32_t>(w), v)) {
            return false;
        }
        out.pointValues.push_back(v);
    }
    if (!Array(2, false, false, out.edgeStatus, &coded)) {
        return false;
    }
    out.huffman["edge status"] = coded;
    if (!IndexArray(out.faceOfTriangle, &coded)) {
        return false;
    }
    out.huffman["faces"] = coded;
    std::uint32_t r = 0;
    if (!UInt(r) || !Bits(r, out.isReference)) {
        return false;
    }
    std::uint32_t ones = 0;
    for (bool b : out.isReference) {
        ones += b ? 1 : 0;
    }
    // This array has no flag of its own in the stream. Its coding follows from the number of set
    // bits, so these must be counted first: 3 references are plain, 4 are Huffman-coded.
    const bool referencesCoded = ones > 3;
    if (!IndexArray(out.references, nullptr, &referencesCoded) || out.references.size() != ones) {
        return false;
    }
    out.huffman["references"] = referencesCoded;
    const std::uint32_t faces = out.Faces();
    // With a largest face index of 4 and has-faces unset, LargestFace gives 5 entries and
    // OneWithoutFaces gives 1. The planar table below does not depend on this choice and has one
    // entry per face.
    const std::uint32_t perFace = sizing == FaceTableSizing::LargestFace || out.hasFaces ? faces : 1;
    if (!Bool(out.mustRecalculate)) {
        return false;
    }
    if (out.mustRecalculate) {
        if (!Bits(out.faceOfTriangle.size(), out.reversed) || in.ReadDouble(out.crease) == 0) {
            return false;
        }
        // Read to keep in step with the stream; the value is not kept.
        std::uint8_t flags = 0;
        if (!UChar(flags)) {
            return false;
        }
    } else {
        std::vector<bool> data;
        // The angle width ends at 16 because a plain element has two bytes. Of the normal data
        // bits, their number is kept and the bits are dropped.
        if (!UChar(out.normalAngleBits) || out.normalAngleBits < 1 || out.normalAngleBits > 16 ||
            !UInt(out.normalDataBits) || !Bits(out.normalDataBits, data) ||
            !Array(out.normalAngleBits, true, false, out.normalAngles, &coded) || !Bits(faces, out.planar)) {
            return false;
        }
        out.huffman["normal angles"] = coded;
    }
    // Takes the colour and the style tables in turn; they are read for their length and not
    // reported.
    std::vector<bool> perFaceBits;
    if (!Bool(out.pointColours)) {
        return false;
    }
    if (out.pointColours && (!Bits(perFace, perFaceBits) || !Array(8, false, false, out.colours, &coded))) {
        return false;
    }
    // The per-face table depends on the flag, but the style array follows in either case.
    if (!Bool(out.multipleStyles) || (out.multipleStyles && !Bits(perFace, perFaceBits)) ||
        !Array(16, true, false, out.styles, &coded)) {
        return false;
    }
    out.huffman["styles"] = coded;
    if (!Bool(out.noTexture)) {
        return false;
    }
    if (!out.noTexture) {
        // Stays empty when all faces are textured, as the table is then absent from the stream.
        out.texturedFaces.clear();
        if (!TexParam(out.textureValues) || !Bool(out.everyFaceTextured) ||
            (!out.everyFaceTextured && !Bits(perFace, out.texturedFaces))) {
            return false;
        }
    }
    if (!Bool(out.hasBehaviours)) {
        return false;
    }
    return !out.hasBehaviours || Array(8, false, false, out.behaviours, &coded);
}

}  // namespace palvex::test
