// The compressed 3D tessellation reader: the XK values it reads through, its
// field reads, the rebuild of the mesh from the walk, the output into the
// tessellation, and damaged streams. Streams come from a test builder that
// writes each field with the codec's own encoders.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <random>
#include <vector>

#include "base/RkTypeIds.h"
#include "base/util/RkXKTolerances.h"
#include "rkgeom/RkgBitStreamTestSupport.h"
#include "rkgeom/stream/RkgSerialization.h"
#include "streaming/RkDeserialization.h"
#include "streaming/RkDeserializationContext.h"
#include "streaming/RkXKDeserialization.h"
#include "streaming/TessellationStreaming.h"
#include "serialization/tessellation/RkCompressedTess3DReading.h"
#include "support/CountingAllocator.h"
#include "tessellation/compression/PrcCodedDoubleArray.h"
#include "tessellation/compression/PrcMeshRecords.h"
#include "tessellation/compression/PrcNormalCoding.h"
#include "tessellation/compression/PrcTess3DReader.h"
#include "tessellation/compression/PrcWordBitStream.h"
#include "tessellation/compression/THuffman.h"
#include "tessellation/prc/Rk3DTessData.h"

namespace {

// ---------------------------------------------------------------------------
// The stream builder

// Bits of a signed field that holds v: the sign and the magnitude.
std::uint32_t SignedWidth(std::int32_t v) {
    // The magnitude is taken in unsigned arithmetic, so the lowest 32-bit value has one too, where
    // negating it as signed would overflow. For v = -4 the magnitude is 4.
    std::uint32_t magnitude = v < 0 ? 0u - static_cast<std::uint32_t>(v) : static_cast<std::uint32_t>(v);
    // Counting starts at 1 for the sign bit, so 0 still takes one bit. For v = -4 the loop adds
    // three bits for the magnitude 4 and the field is 4 bits wide.
    std::uint32_t w = 1;
    while (magnitude != 0) {
        ++w;
        magnitude >>= 1;
    }
    return w;
}

// The encoder codes no empty array: an empty block goes plain.
void WriteCharBlock(RkgSerialization& s, std::uint8_t width, std::uint8_t isUnsigned, const std::vector<int>& values,
                    bool huffman, bool flag = true) {
    // From here on, huffman tells which form is written, and the flag below is taken from it after
    // this adjustment. An empty block therefore announces the plain form even when the caller
    // asked for Huffman.
    huffman = huffman && !values.empty();
    // Some blocks carry no flag: for the reference widths the reader picks the form from the
    // number of references, so WriteBody passes false there. A flag written for such a block would
    // shift everything after it by one bit.
    if (flag) {
        s.WriteBool(huffman ? 1 : 0);
    }
    if (huffman) {
        RkgArray<char> array;
        for (const int v : values) {
            // Negative entries, such as a width delta of -1, are held as char and handed to the
            // coder with isUnsigned 0; the unsigned blocks pass 1.
            array.Append(static_cast<char>(v));
        }
        THuffman<char> coder(width, isUnsigned, array);
        // A fatal assertion leaves this helper alone, not the test that called it. If the coding
        // fails, the block is missing and WriteBody goes on with the next field, so later failures
        // may only be echoes of this one.
        ASSERT_TRUE(coder.Encode());
        WriteWordBitStream(coder.bits, s);
        return;
    }
    // The plain form is the count followed by one byte per value. A negative value goes out as its
    // low byte, so -1 becomes 0xFF.
    s.WriteUnsignedInteger(static_cast<std::uint32_t>(values.size()));
    for (const int v : values) {
        s.WriteCharacter(static_cast<std::uint8_t>(v));
    }
}

// The 16-bit counterpart of WriteCharBlock. Its flag is written without exception and its values
// are coded as unsigned. The normal codes use it with the precision as width, the styles with 16
// bits.
void WriteShortBlock(RkgSerialization& s, std::uint8_t width, const std::vector<std::uint16_t>& values, bool huffman) {
    huffman = huffman && !values.empty();
    s.WriteBool(huffman ? 1 : 0);
    if (huffman) {
        RkgArray<short> array;
        for (const std::uint16_t v : values) {
            array.Append(static_cast<short>(v));
        }
        THuffman<short> coder(width, 1, array);
        ASSERT_TRUE(coder.Encode());
        WriteWordBitStream(coder.bits, s);
        return;
    }
    s.WriteUnsignedInteger(static_cast<std::uint32_t>(values.size()));
    for (const std::uint16_t v : values) {
        // In the plain form the low byte goes first, so 0x0102 is written as 02 and then 01.
        s.WriteCharacter(static_cast<std::uint8_t>(v & 0xFF));
        s.WriteCharacter(static_cast<std::uint8_t>(v >> 8));
    }
}

void WriteSigned(RkgSerialization& s, std::int32_t v, std::uint32_t width) {
    // The encoder refuses a value that doesn't fit the width. Callers pass a width from 1 to 32
    // that includes the sign bit, and the message names the pair that didn't fit.
    ASSERT_TRUE(palvex::detail::WriteSignedWithWidth(s, v, width)) << v << " in " << width;
}

// Running widths and values: each entry the delta of its width and the
// difference of its value.
struct DeltaCoded {
    // The three vectors run in parallel, one entry per value. The widths are kept beside their
    // deltas so that the caller can write the fields without summing the deltas again.
    std::vector<int> deltas;
    std::vector<std::int32_t> fields;
    std::vector<std::uint32_t> widths;
};
// Width and value both start from 0, so the first entry carries them whole. The values 2, 2, 1
// give the fields 2, 0, -1 with widths 3, 1, 2, and hence the deltas 3, -2, 1.
DeltaCoded DeltaCode(const std::vector<std::int32_t>& values) {
    DeltaCoded out;
    std::int32_t previous = 0;
    std::int32_t width = 0;
    for (const std::int32_t v : values) {
        // The difference is a signed subtraction, so neighbouring values must lie within 32 bits
        // of each other, as the small face and vertex numbers used here do.
        const std::int32_t field = v - previous;
        const auto w = static_cast<std::int32_t>(SignedWidth(field));
        out.deltas.push_back(w - width);
        out.fields.push_back(field);
        out.widths.push_back(static_cast<std::uint32_t>(w));
        width = w;
        previous = v;
    }
    return out;
}

// The fields of one entity in the order WriteBody writes them. The defaults describe a mesh with
// faces, normals to be recomputed, no colours, no textures, no behaviours and a single style entry
// of 0. The vectors aren't checked against one another, so a case can damage a stream just by
// making them disagree.
struct Tess173 {
    std::uint8_t isCalculated = 0;
    std::uint8_t hasFaces = 1;
    // The step of the coordinate grid: the walk multiplies the integers in coordinates by it to
    // get lengths.
    double tolerance = 1.0;
    float origin[3] = {0, 0, 0};
    // Three integers for each vertex the walk makes, given as offsets and not as positions. A
    // corner that names an existing vertex takes none of them.
    std::vector<std::int32_t> coordinates;
    // Written instead of the fitting widths when not empty.
    std::vector<int> coordinateWidths;
    // One code per triangle, telling which of its edges go on the stack. Bit 1 puts (b, d) there
    // and bit 2 puts (a, d), where a and b are the ends of the gate and d is the new corner. With
    // 0 nothing is added, and once the stack is empty the next triangle starts afresh.
    std::vector<int> gates;
    std::vector<std::int32_t> faces;
    // Fields 8 and 9 as given, when rawFaces is set.
    bool rawFaces = false;
    std::vector<int> faceDeltas;
    std::vector<std::int32_t> faceFields;
    // One flag for each corner the walk has to settle: 0 makes a new vertex, 1 takes the next
    // entry of references. A start triangle uses three flags, a triangle on a gate just one.
    std::vector<std::uint8_t> flags;
    std::vector<std::int32_t> references;
    // A delta entry beyond the references.
    bool extraReferenceDelta = false;
    std::uint8_t mustRecalculate = 1;
    // One flag per triangle, written when the normals are to be recomputed. With stored normals,
    // the precision, the normal bits, the codes and the flat flags take its place.
    std::vector<std::uint8_t> orientation;
    double crease = 25.8419;
    std::uint8_t recalculationFlags = 0;
    int precision = 10;
    PrcByteBitStream normalBits;
    std::vector<std::uint16_t> normalCodes;
    // One flag per face, so its length must match the highest face number plus one when normals
    // are stored.
    std::vector<std::uint8_t> flat;
    std::uint8_t coloured = 0;
    std::vector<std::uint8_t> faceHasColours;
    // Five entries a corner: a marker for RGBA and then four channels. The fourth channel is in
    // the stream even when the marker is 0, so two triangles take 30 entries.
    std::vector<int> colours;
    std::uint8_t severalPresent = 0;
    // One flag per face. A set flag gives the face one style for each of its triangles, a clear
    // one a single style for the whole face.
    std::vector<std::uint8_t> several;
    // Style numbers count from 1 in the table of line styles of the read context, and 0 names no
    // style. The default covers a mesh whose one face has one style.
    std::vector<std::uint16_t> styles{0};
    std::uint8_t untextured = 1;
    PrcCodedDoubleArray texture;
    std::uint8_t everyFaceTextured = 0;
    // Written when the mesh has textures but not on every face, with one flag per face.
    std::vector<std::uint8_t> texturedFaces;
    std::uint8_t behavioursPresent = 0;
    std::vector<int> behaviours;
    bool huffman = true;
};

// The order of the writes is the format itself. Nothing marks where a field begins, so a field
// left out, added or moved makes the reader take all later ones from the wrong bits.
void WriteBody(RkgSerialization& s, const Tess173& t, std::uint32_t version) {
    s.WriteBool(t.isCalculated);
    s.WriteBool(t.hasFaces);
    s.WriteDouble(t.tolerance);
    // Streams before version 7031 have no origin, so the same Tess173 gives a shorter stream there
    // and its origin is dropped.
    if (version >= 7031) {
        for (const float f : t.origin) {
            // Each float goes out as its raw bits, low byte first, so no rounding comes in. 1.5f
            // is 0x3FC00000 and is written as the bytes 00, 00, C0, 3F.
            const auto bits = std::bit_cast<std::uint32_t>(f);
            for (std::uint32_t shift = 0; shift < 32; shift += 8) {
                s.WriteBits((bits >> shift) & 0xFFu, 8, 1);
            }
        }
    }
    std::vector<int> widths = t.coordinateWidths;
    // Each coordinate gets the narrowest width that holds it, unless the case supplies widths of
    // its own. Those must be at least as many as the coordinates, since the loop below indexes
    // them together.
    if (widths.empty()) {
        for (const std::int32_t c : t.coordinates) {
            widths.push_back(static_cast<int>(SignedWidth(c)));
        }
    }
    WriteCharBlock(s, 6, 0, widths, t.huffman);
    for (std::size_t i = 0; i < t.coordinates.size(); ++i) {
        // A width outside 1 to 32 can't be written as a field, so it stands in the width block
        // with no bits behind it. This lets a case store a width of 0 without tripping the
        // encoder's own check.
        if (widths[i] >= 1 && widths[i] <= 32) {
            WriteSigned(s, t.coordinates[i], static_cast<std::uint32_t>(widths[i]));
        }
    }
    WriteCharBlock(s, 2, 1, t.gates, t.huffman);
    if (t.rawFaces) {
        WriteCharBlock(s, 6, 0, t.faceDeltas, t.huffman);
        // The deltas are summed as the reader sums them, and a running width outside 1 to 32
        // writes no field. With the deltas 31 and 2, the first field takes 31 bits and the second,
        // at 33, none.
        std::int32_t w = 0;
        for (std::size_t i = 0; i < t.faceFields.size(); ++i) {
            w += t.faceDeltas[i];
            if (w >= 1 && w <= 32) {
                WriteSigned(s, t.faceFields[i], static_cast<std::uint32_t>(w));
            }
        }
    } else {
        const DeltaCoded faces = DeltaCode(t.faces);
        WriteCharBlock(s, 6, 0, faces.deltas, t.huffman);
        for (std::size_t i = 0; i < faces.fields.size(); ++i) {
            WriteSigned(s, faces.fields[i], faces.widths[i]);
        }
    }
    s.WriteUnsignedInteger(static_cast<std::uint32_t>(t.flags.size()));
    // r counts the set flags, which is the number of references the reader will expect. It comes
    // from the flags and not from t.references, so the two can be made to disagree.
    std::uint32_t r = 0;
    for (const std::uint8_t f : t.flags) {
        s.WriteBool(f);
        r += f != 0 ? 1 : 0;
    }
    DeltaCoded refs = DeltaCode(t.references);
    if (t.extraReferenceDelta) {
        refs.deltas.push_back(0);
    }
    // This block has no flag of its own: from four references on it is Huffman coded, below that
    // plain. The choice follows r, as the reader has counted nothing but the flags by this point.
    WriteCharBlock(s, 6, 0, refs.deltas, r >= 4, false);
    for (std::size_t i = 0; i < refs.fields.size(); ++i) {
        WriteSigned(s, refs.fields[i], refs.widths[i]);
    }
    s.WriteBool(t.mustRecalculate);
    if (t.mustRecalculate == 0) {
        s.WriteCharacter(static_cast<std::uint8_t>(t.precision));
        // The write position of the stream gives its length in bits: whole bytes before the
        // current one, plus the bits used in that one.
        const std::uint32_t bitCount = t.normalBits.byteIndex * 8 + t.normalBits.bitPos;
        s.WriteUnsignedInteger(bitCount);
        // The bits are read back through a second stream that starts at the first bit, because t
        // is const and its own stream stands at its end.
        PrcByteBitStream bits;
        bits.bytes = t.normalBits.bytes;
        bits.lastBits = t.normalBits.lastBits;
        for (std::uint32_t i = 0; i < bitCount; ++i) {
            std::uint8_t bit = 0;
            EXPECT_EQ(ReadFlagBit(bits, bit), 0);
            s.WriteBool(bit);
        }
        // The coder needs a valid width even when the case stores a bad precision. For 0 or 16 it
        // gets 10, while the byte written above keeps the bad value, so that it is the reader that
        // has to refuse it.
        WriteShortBlock(s, static_cast<std::uint8_t>(t.precision >= 1 && t.precision <= 15 ? t.precision : 10),
                        t.normalCodes, t.huffman);
        for (const std::uint8_t f : t.flat) {
            s.WriteBool(f);
        }
    } else {
        for (const std::uint8_t o : t.orientation) {
            s.WriteBool(o);
        }
        s.WriteDouble(t.crease);
        s.WriteCharacter(t.recalculationFlags);
    }
    s.WriteBool(t.coloured);
    if (t.coloured != 0) {
        // The flags of the faces come first as single bits, then the entries of all coloured
        // corners follow in one block.
        for (const std::uint8_t f : t.faceHasColours) {
            s.WriteBool(f);
        }
        WriteCharBlock(s, 8, 1, t.colours, t.huffman);
    }
    s.WriteBool(t.severalPresent);
    if (t.severalPresent != 0) {
        for (const std::uint8_t f : t.several) {
            s.WriteBool(f);
        }
    }
    WriteShortBlock(s, 16, t.styles, t.huffman);
    s.WriteBool(t.untextured);
    if (t.untextured == 0) {
        EXPECT_EQ(WriteCodedDoubleArray(t.texture, s), 0);
        s.WriteBool(t.everyFaceTextured);
        // The flags of the single faces are left out when one bit already says that all of them
        // are textured.
        if (t.everyFaceTextured == 0) {
            for (const std::uint8_t f : t.texturedFaces) {
                s.WriteBool(f);
            }
        }
    }
    s.WriteBool(t.behavioursPresent);
    if (t.behavioursPresent != 0) {
        WriteCharBlock(s, 8, 1, t.behaviours, t.huffman);
    }
}

// The bytes of one plain-bit section that `write` fills.
std::vector<std::uint8_t> PlainSection(const std::function<void(RkgSerialization&)>& write) {
    MemorySerialization s(0, 0);
    write(s);
    // The section is ended before its bytes are taken, and they are copied into the returned
    // vector because the serialization goes away with this function.
    s.EndSection();
    return std::vector<std::uint8_t>(s.bytes.data, s.bytes.data + s.bytes.size);
}

std::vector<std::uint8_t> Build(const Tess173& t, std::uint32_t version) {
    return PlainSection([&](RkgSerialization& s) { WriteBody(s, t, version); });
}

// One triangle of three new vertices, gate code 0, face 0, normals to be
// recomputed.
Tess173 SingleTriangle() {
    // The vertices are offsets times 0.5. With the origin at zero, the first is (1, -2, 3) and the
    // second adds (4, 0, 0) to give (5, -2, 3). The third adds (0, 3, 0) to the midpoint (3, -2,
    // 3) and lands on (3, 1, 3).
    Tess173 t;
    t.tolerance = 0.5;
    t.coordinates = {2, -4, 6, 8, 0, 0, 0, 6, 0};
    t.gates = {0};
    t.faces = {0};
    t.flags = {0, 0, 0};
    t.orientation = {0};
    return t;
}

// Two triangles: the first pushes `gateCode`, the second takes a new vertex
// predicted with residual (0, -1, 0) in the frame of the gate it is built on.
Tess173 TwoTriangles(int gateCode) {
    // Four flags match three corners for the start triangle and one for the triangle on the gate.
    // gateCode must not be 0: with nothing on the stack the second triangle would be another start
    // and would need three flags.
    Tess173 t;
    t.tolerance = 1.0;
    t.coordinates = {0, 0, 0, 2, 0, 0, 0, 2, 0, 0, -1, 0};
    t.gates = {gateCode, 0};
    t.faces = {0, 0};
    t.flags = {0, 0, 0, 0};
    t.orientation = {0, 0};
    return t;
}

// A deserialization over a built stream at a version, with a read context.
struct StreamRead {
    // The stream points into bytes and at context, both members of the same object. It must
    // therefore stay where it was built, and copying it would leave the copy's stream tied to the
    // first one.
    StreamRead(std::vector<std::uint8_t> data, std::uint32_t version)
        : bytes(std::move(data)), context(version), stream(bytes.data(), static_cast<std::uint32_t>(bytes.size()), 1) {
        stream.SetReadContext(&context);
    }
    std::uint32_t Status() { return stream.GetStatus(); }
    // Members are initialised in the order of declaration, so bytes has to stand before stream,
    // which takes its pointer and size from it.
    std::vector<std::uint8_t> bytes;
    RkDeserializationContext context;
    RkDeserialization stream;
};

// What the process-wide settings were before a case, put back after it.
class CompressedTessReader : public testing::Test {
protected:
    // The quantisation bits are process-wide, and reading stored normals changes them, so they are
    // saved here for TearDown.
    void SetUp() override { bits = static_cast<std::int8_t>(GetNormalQuantisationBits()); }
    void TearDown() override {
        // Reads leave the tolerance of their mesh in these settings. Both go to 0 here, so that no
        // case depends on the one that ran before it.
        SetXKTolerance(0.0);
        SetXKFineTolerance(0.0);
        SetNormalQuantisationBits(bits);
        // Whatever the outcome of the case, no record pool may still be current, or the next read
        // in the process would meet it.
        EXPECT_EQ(GetCurrentMeshPools(), nullptr);
    }
    std::int8_t bits = 0;
};

// Takes a description through the whole reader, from bits to finished mesh. Run uses up the
// stream, so one object serves one read.
struct FullRead {
    FullRead(const Tess173& t, std::uint32_t version = 8137) : read(Build(t, version), version) {}
    std::int32_t Run() { return ReadCompressedTess3D(read.stream, mesh); }
    StreamRead read;
    Rk3DTessData mesh;
};

PrcPt PointAt(const Rk3DTessData& mesh, std::uint32_t v) {
    const float* c = mesh.Coordinates().data + 3 * v;
    return {c[0], c[1], c[2]};
}

std::vector<std::uint32_t> Indices(const Rk3DTessData& mesh) {
    return std::vector<std::uint32_t>(mesh.triangulatedIndices.data,
                                      mesh.triangulatedIndices.data + mesh.triangulatedIndices.size);
}

// The point slots of the triangulated indices, `stride` entries a corner.
std::vector<std::uint32_t> PointSlots(const Rk3DTessData& mesh, std::uint32_t stride) {
    // The point is the last entry of a corner: stride 2 means normal and point, stride 3 means
    // normal, texture and point. The slots are offsets into the coordinates, so vertex 2 shows up
    // as 6.
    std::vector<std::uint32_t> out;
    for (std::uint32_t i = stride - 1; i < mesh.triangulatedIndices.size; i += stride) {
        out.push_back(mesh.triangulatedIndices.data[i]);
    }
    return out;
}

// ---------------------------------------------------------------------------
// XK values

TEST_F(CompressedTessReader, XKValuesReadAsTheirBitsWereWritten) {
    // Each case gives the bits as pairs of value and width and a check that reads them back. The
    // checks join their conditions with &&, so the reads happen in order and stop at the first
    // that goes wrong.
    struct Case {
        const char* name;
        std::vector<std::pair<std::uint32_t, std::uint32_t>> bits;  // value, width
        std::function<bool(RkXKDeserialization&)> check;
    };
    const Case cases[] = {
        {"raw bits come back most significant first", {{0xA5, 8}, {3, 2}},
         [](RkXKDeserialization& xk) {
             std::uint32_t a = 0;
             std::uint32_t b = 0;
             return xk.ReadInputBits(8, &a) == 1 && a == 0xA5 && xk.ReadBits(2, &b) == 1 && b == 3;
         }},
        {"unsigned width 3: 1,0,1 is 5; width 0 reads nothing", {{5, 3}, {1, 1}},
         [](RkXKDeserialization& xk) {
             std::uint32_t v = 0;
             // The 7 would survive a read that did nothing, so finding 0 shows that a width of 0
             // still sets the result. The bit read next shows that it took nothing from the
             // stream.
             std::uint32_t zero = 7;
             std::uint8_t next = 0;
             return ReadBits(xk, 3, v) == 1 && v == 5 && ReadBits(xk, 0, zero) == 1 && zero == 0 &&
                    xk.ReadBit(&next) == 1 && next == 1;
         }},
        {"signed width 4: 1,0,1,1 is -3 and 0,0,1,1 is 3", {{0xB, 4}, {0x3, 4}},
         [](RkXKDeserialization& xk) {
             // The first bit is the sign and the other three the magnitude: 1011 is minus 3, and
             // 0011 is plus 3. It isn't two's complement, where 1011 would be minus 5.
             std::int32_t a = 0;
             std::int32_t b = 0;
             return XKReadSignedBits(xk, 4, a) == 1 && a == -3 && ReadSignedBits(xk, 4, b) == 1 && b == 3;
         }},
        {"signed width 1 reads the sign alone and gives 0", {{1, 1}, {0, 1}},
         [](RkXKDeserialization& xk) {
             std::int32_t a = 9;
             std::uint8_t next = 1;
             return ReadSignedBits(xk, 1, a) == 1 && a == 0 && xk.ReadBoolean(&next) == 1 && next == 0;
         }},
        {"self-sized: width 0 gives 0 in exactly 5 bits", {{0, 5}, {1, 1}},
         [](RkXKDeserialization& xk) {
             // The value is preceded by its own width in five bits. The single 1 written right
             // behind it shows that a width of 0 is followed by no value bits.
             std::uint32_t v = 9;
             std::uint8_t next = 0;
             return XKReadSizedUnsigned(xk, v) == 1 && v == 0 && xk.ReadBit(&next) == 1 && next == 1;
         }},
        {"self-sized: width 4, then 9", {{4, 5}, {9, 4}},
         [](RkXKDeserialization& xk) {
             std::uint32_t v = 0;
             return ReadNumberOfBitsThenUnsignedInteger(xk, v) == 1 && v == 9;
         }},
        {"a signed width of 0 or 33 is damage and reads nothing", {{0xFF, 8}},
         [](RkXKDeserialization& xk) {
             // The 4 must still be there after the refused read, which tells a refusal from a
             // value read as 0.
             std::int32_t v = 4;
             if (ReadSignedBits(xk, 0, v) != 0 || v != 4) {
                 return false;
             }
             return xk.GetBitStream()->GetStatus() == kRkgInputDamaged && ReadSignedBits(xk, 33, v) == 0;
         }},
        {"past the end every read answers 0, the value untouched", {{1, 1}},
         [](RkXKDeserialization& xk) {
             // One bit was written, so the first read succeeds and the 32-bit read runs past the
             // end. The odd starting values 42 and 2.0 show that a failed read leaves its target
             // alone.
             std::uint8_t bit = 0;
             std::uint32_t v = 42;
             double d = 2.0;
             return xk.ReadBit(&bit) == 1 && ReadBits(xk, 32, v) == 0 && v == 42 && xk.ReadDouble(&d) == 0 &&
                    d == 2.0;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StreamRead read(PlainSection([&](RkgSerialization& s) {
                            for (const auto& [value, width] : c.bits) {
                                s.WriteBits(value, width, 1);
                            }
                        }),
                        8137);
        EXPECT_TRUE(c.check(read.stream.XKDeserialization()));
    }
}

TEST_F(CompressedTessReader, XKContextAnswersForItsOwner) {
    // Without a stream behind it, the object answers with version 0, no context and failed reads,
    // and needs no stream to do so.
    RkXKDeserialization unbound;
    std::uint8_t bit = 0;
    std::uint32_t v = 0;
    EXPECT_EQ(unbound.GetVersion(), 0u);
    EXPECT_EQ(unbound.GetReadContext(), nullptr);
    EXPECT_EQ(unbound.ReadBit(&bit), 0u);
    EXPECT_EQ(unbound.ReadInputBits(4, &v), 0u);

    StreamRead read(Build(SingleTriangle(), 7094), 7094);
    RkXKDeserialization& xk = read.stream.XKDeserialization();
    EXPECT_EQ(xk.GetBitStream(), &read.stream);
    EXPECT_EQ(xk.GetVersion(), 7094u);
    EXPECT_EQ(xk.GetReadContext(), &read.context);
    // The starting values are the opposite of what the stream holds, so a read that reports
    // success but stores nothing is noticed.
    std::uint8_t calculated = 1;
    std::uint8_t faces = 0;
    double tolerance = 0;
    EXPECT_EQ(xk.ReadBit(&calculated), 1u);
    EXPECT_EQ(xk.ReadBoolean(&faces), 1u);
    EXPECT_EQ(xk.ReadDouble(&tolerance), 1u);
    EXPECT_EQ(calculated, 0);
    EXPECT_EQ(faces, 1);
    EXPECT_EQ(tolerance, 0.5);
}

TEST_F(CompressedTessReader, SnapToGridAndTheTolerances) {
    // Halves go away from zero, so 2.5 becomes 3 and -2.5 becomes -3. With step 0.5, 0.74 is 1.48
    // steps and gives 0.5, while 0.75 is 1.5 steps and gives 1.0. The last case needs 1e15 steps,
    // far more than 32 bits hold.
    const struct {
        double value, step, expected;
    } cases[] = {{2.5, 1, 3.0}, {-2.5, 1, -3.0}, {0.74, 0.5, 0.5}, {0.75, 0.5, 1.0}, {1e12, 1e-3, 1e12}};
    for (const auto& c : cases) {
        EXPECT_EQ(SnapToGrid(c.value, c.step), c.expected) << c.value;
        EXPECT_EQ(RoundToMultiple(c.value, c.step), c.expected) << c.value;
        EXPECT_EQ(palvex::detail::RoundToMultiple(c.value, c.step), c.expected) << c.value;
    }
    // Zero comes back as minus zero. An ordinary comparison can't tell the two apart, hence the
    // look at the sign bit.
    EXPECT_TRUE(std::signbit(SnapToGrid(0.0, 1)));
    SetXKTolerance(0.25);
    SetXKFineTolerance(0.0025);
    EXPECT_EQ(*GetXKTolerance(), 0.25);
    EXPECT_EQ(*GetXKFineTolerance(), 0.0025);
}

// ---------------------------------------------------------------------------
// Field reads

struct FieldRead {
    // Stops after the fields have been read, before the walk, so the tables of the reader can be
    // looked at as they came from the stream. They needn't form a mesh that can be built.
    FieldRead(const Tess173& t, std::uint32_t version = 8137)
        : read(Build(t, version), version), reader(&read.stream.XKDeserialization(), &mesh) {}
    std::int32_t Run() { return ReadTess3DCompressedStream(reader); }
    // The reader holds pointers to both the stream and the mesh, so these two are declared first
    // and outlive it.
    StreamRead read;
    Rk3DTessData mesh;
    XKRk3DTessDataReader reader;
};

TEST_F(CompressedTessReader, OriginFromVersion7031Only) {
    for (const std::uint32_t version : {7030u, 7031u}) {
        SCOPED_TRACE(version);
        Tess173 t = SingleTriangle();
        t.origin[0] = 1.5f;
        t.origin[1] = -2.0f;
        t.origin[2] = 0.1f;
        FieldRead f(t, version);
        ASSERT_EQ(f.Run(), 0);
        EXPECT_EQ(f.read.Status(), 0u);
        const bool has = version >= 7031;
        EXPECT_EQ(f.reader.origin.x, has ? 1.5 : 0.0);
        EXPECT_EQ(f.reader.origin.y, has ? -2.0 : 0.0);
        // 0.1f is compared as the double it widens to, which differs from the double 0.1. The
        // other two values are exact in both types.
        EXPECT_EQ(f.reader.origin.z, has ? double{0.1f} : 0.0);
        // The coordinates come right after the origin. Finding them whole in both versions shows
        // that the reader took twelve bytes from 7031 on and none before.
        EXPECT_EQ(f.reader.quantisedCoordinates.size, 9u);
        EXPECT_EQ(f.reader.quantisedCoordinates.data[1], -4);
        // The tolerance went to the XK state, its hundredth to the fine one.
        EXPECT_EQ(*GetXKTolerance(), 0.5);
        EXPECT_EQ(*GetXKFineTolerance(), 0.005);
    }
}

TEST_F(CompressedTessReader, FaceNumbersAreDeltaCodedInWidthAndValue) {
    // The deltas 3, 0, -1 give the widths 3, 3, 2, and the fields 2, 0, -1 add up to the faces 2,
    // 2, 1. Three triangles are described here with the vertices of one, which is enough because
    // nothing is built.
    Tess173 t = SingleTriangle();
    t.rawFaces = true;
    t.faceDeltas = {3, 0, -1};
    t.faceFields = {2, 0, -1};
    t.gates = {0, 0, 0};
    t.orientation = {0, 0, 0};
    for (const bool huffman : {true, false}) {
        SCOPED_TRACE(huffman);
        t.huffman = huffman;
        FieldRead f(t);
        ASSERT_EQ(f.Run(), 0);
        ASSERT_EQ(f.reader.triangleFaces.size, 3u);
        EXPECT_EQ(f.reader.triangleFaces.data[0], 2);
        EXPECT_EQ(f.reader.triangleFaces.data[1], 2);
        EXPECT_EQ(f.reader.triangleFaces.data[2], 1);
        // The count is the highest face number plus one, so face 0 counts although no triangle
        // uses it, and the tables with one entry per face get three.
        EXPECT_EQ(f.reader.faceCount, 3u);
        EXPECT_EQ(f.reader.flatFaces.size, 3u);
    }
}

TEST_F(CompressedTessReader, ReferenceWidthsAreHuffmanCodedFromFourReferences) {
    const struct {
        const char* name;
        std::uint32_t references;
        bool extra;
        std::int32_t result;
    } cases[] = {
        {"R = 3: a plain array, no flag", 3, false, 0},
        {"R = 4: Huffman, no flag", 4, false, 0},
        {"R = 4 with five entries", 4, true, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The references repeat 0, 1, 2, and each comes with a set flag after the three new
        // vertices. The number of set flags alone moves the width block from the plain to the
        // Huffman form.
        Tess173 t = SingleTriangle();
        t.flags = {0, 0, 0};
        t.references.clear();
        for (std::uint32_t i = 0; i < c.references; ++i) {
            t.flags.push_back(1);
            t.references.push_back(static_cast<std::int32_t>(i % 3));
        }
        t.extraReferenceDelta = c.extra;
        FieldRead f(t);
        EXPECT_EQ(f.Run(), c.result);
        if (c.result == 0) {
            ASSERT_EQ(f.reader.vertexReferences.size, c.references);
            EXPECT_EQ(f.reader.vertexReferences.data[c.references - 1], static_cast<std::int32_t>((c.references - 1) % 3));
            // This is the field right after the references, so its value shows that the reader
            // ended the block at the right bit.
            EXPECT_EQ(f.reader.mustRecalculateNormals, 1);
        } else {
            EXPECT_EQ(f.read.Status(), kRkgInputDamaged);
        }
    }
}

TEST_F(CompressedTessReader, VertexFlagsOfEveryLengthReadAsWrittenAndCountTheReferences) {
    // Flags of 1 to 100 slots, random but for runs of all set and all clear
    // (the table is filled 32 at a time, eight bits a step, and the
    // references it names are counted as it goes): each reads back as
    // written, with as many references as set flags, and one reference too
    // few is refused.
    std::mt19937 random(173);
    // A hundred slots cover three full groups of 32 and every length of remainder. The generator
    // has a fixed seed, so a failing length and kind fail again in the next run.
    for (std::uint32_t slots = 1; slots <= 100; ++slots) {
        for (int kind = 0; kind < 3; ++kind) {
            SCOPED_TRACE(testing::Message() << slots << " slots, kind " << kind);
            Tess173 t = SingleTriangle();
            t.flags.clear();
            t.references.clear();
            for (std::uint32_t i = 0; i < slots; ++i) {
                // Kind 0 draws random flags, kind 1 sets all of them and kind 2 clears all. The
                // draws happen for kind 0 alone.
                const std::uint8_t flag = kind == 0 ? static_cast<std::uint8_t>(random() & 1u) : (kind == 1 ? 1 : 0);
                t.flags.push_back(flag);
                if (flag != 0) {
                    t.references.push_back(static_cast<std::int32_t>(i % 3));
                }
            }
            {
                FieldRead f(t);
                ASSERT_EQ(f.Run(), 0);
                EXPECT_EQ(std::vector<std::uint8_t>(f.reader.vertexFlags.data,
                                                    f.reader.vertexFlags.data + f.reader.vertexFlags.size),
                          t.flags);
                EXPECT_EQ(f.reader.vertexReferences.size, t.references.size());
            }
            // A table without a set flag has no reference to take away, so this half is skipped
            // for it. Otherwise the width block is left one entry shorter than the number of set
            // flags.
            if (!t.references.empty()) {
                t.references.pop_back();
                FieldRead f(t);
                EXPECT_EQ(f.Run(), -1);
            }
        }
    }
}

TEST_F(CompressedTessReader, NormalPrecisionMustLieIn1To15) {
    for (const auto& [precision, result] : std::vector<std::pair<int, std::int32_t>>{{0, -1}, {16, -1}, {15, 0}, {1, 0}}) {
        SCOPED_TRACE(precision);
        // Both ends of the range and the first value beyond each are tried. Stored normals need a
        // flat flag for each face, here one.
        Tess173 t = SingleTriangle();
        t.mustRecalculate = 0;
        t.precision = precision;
        t.flat = {0};
        FieldRead f(t);
        EXPECT_EQ(f.Run(), result);
        if (result == 0) {
            // A good precision becomes the process-wide setting that the decoding of the normals
            // uses, which is why the fixture restores it after the case.
            EXPECT_EQ(GetNormalAngleBits(), static_cast<std::uint32_t>(precision));
            EXPECT_EQ(f.reader.normalCodeCursor, f.reader.normalCodes.data);
        } else {
            EXPECT_NE(f.read.Status(), 0u);
        }
    }
}

TEST_F(CompressedTessReader, MustRecalculateReadsNoNormalFields) {
    Tess173 t = SingleTriangle();
    t.rawFaces = true;
    t.faceDeltas = {3};
    t.faceFields = {2};
    t.orientation = {1};
    t.crease = 25.8419;
    t.recalculationFlags = 5;
    // The 7 differs from the 10 that Tess173 holds as its precision. It must survive the read,
    // since no precision is in the stream when normals are to be recomputed.
    SetNormalQuantisationBits(7);
    FieldRead f(t);
    ASSERT_EQ(f.Run(), 0);
    EXPECT_EQ(GetNormalAngleBits(), 7u);
    EXPECT_EQ(f.reader.normalCodes.size, 0u);
    EXPECT_EQ(f.reader.normalBits.bytes.size, 0u);
    // Field 2 in three bits makes face 2 the highest, so there are three faces. Their flat flags
    // exist and are all 0 although none was in the stream.
    ASSERT_EQ(f.reader.flatFaces.size, 3u);
    EXPECT_EQ(f.reader.flatFaces.data[0] + f.reader.flatFaces.data[1] + f.reader.flatFaces.data[2], 0);
    // The angle is compared as bits, so it must pass through unchanged and not merely come close.
    EXPECT_EQ(std::bit_cast<std::uint64_t>(f.reader.creaseAngle), std::bit_cast<std::uint64_t>(25.8419));
    EXPECT_EQ(f.reader.normalsRecalculationFlags, 5);
    ASSERT_EQ(f.reader.orientationFlags.size, 1u);
    EXPECT_EQ(f.reader.orientationFlags.data[0], 1);
}

TEST_F(CompressedTessReader, TextureSetsAndBehavioursFollowTheirFlags) {
    const struct {
        const char* name;
        std::uint8_t untextured, everyFace;
        std::vector<std::uint8_t> faces;
        std::uint8_t behaviours;
        std::vector<std::uint32_t> sets;
    } cases[] = {
        {"G: no texture anywhere", 1, 0, {}, 0, {0, 0}},
        {"G2: every face textured", 0, 1, {}, 1, {1, 1}},
        {"per face", 0, 0, {0, 1}, 1, {0, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Tess173 t = SingleTriangle();
        // Face 1 makes two faces of which face 0 is empty. The tables by face still hold an entry
        // for it, so the flags and behaviours below come in twos.
        t.faces = {1};
        t.untextured = c.untextured;
        t.everyFaceTextured = c.everyFace;
        t.texturedFaces = c.faces;
        // One value is enough to tell whether the texture block was read: the coder holds it when
        // there are textures and stays empty when there are none.
        t.texture.values.Append(0.25);
        t.texture.reuseBits.FlushBits();
        t.behavioursPresent = c.behaviours;
        t.behaviours = {0xFF, 3};
        FieldRead f(t);
        ASSERT_EQ(f.Run(), 0);
        ASSERT_EQ(f.reader.textureSets.size, c.sets.size());
        for (std::size_t i = 0; i < c.sets.size(); ++i) {
            EXPECT_EQ(f.reader.textureSets.data[i], c.sets[i]) << i;
        }
        EXPECT_EQ(f.reader.behaviours.size, c.behaviours != 0 ? 2u : 0u);
        EXPECT_EQ(f.reader.textureCoder.values.size, c.untextured != 0 ? 0u : 1u);
    }
}

// ---------------------------------------------------------------------------
// The rebuild and the output

TEST_F(CompressedTessReader, ASingleTriangleIsPlacedFromTheOriginAndItsFirstVertices) {
    Tess173 t = SingleTriangle();
    // The start vertex is (1, 2, 3) + (1, -2, 3) = (2, 0, 6). The second adds (4, 0, 0) to give
    // (6, 0, 6), and the third goes from their midpoint (4, 0, 6) up by 3 to (4, 3, 6).
    t.origin[0] = 1.0f;
    t.origin[1] = 2.0f;
    t.origin[2] = 3.0f;
    FullRead r(t);
    ASSERT_EQ(r.Run(), 0);
    EXPECT_EQ(r.read.Status(), 0u);
    // P0 = origin + t·q0, P1 = P0 + t·q1, P2 = (P0 + P1)/2 + t·q2 with t = 0.5.
    const PrcPt expected[3] = {{2.0, 0.0, 6.0}, {6.0, 0.0, 6.0}, {4.0, 3.0, 6.0}};
    ASSERT_EQ(r.mesh.Coordinates().size, 9u);
    for (std::uint32_t v = 0; v < 3; ++v) {
        const PrcPt p = PointAt(r.mesh, v);
        EXPECT_EQ(p.x, expected[v].x) << v;
        EXPECT_EQ(p.y, expected[v].y) << v;
        EXPECT_EQ(p.z, expected[v].z) << v;
    }
    ASSERT_EQ(r.mesh.faceRecords.size, 1u);
    const RkFaceTessData& face = r.mesh.faceRecords.data[0];
    EXPECT_EQ(face.usedEntities, FaceTessTriangle);
    ASSERT_EQ(face.triangulatedSizes.size, 1u);
    EXPECT_EQ(face.triangulatedSizes.data[0], 1u);
    EXPECT_EQ(face.startTriangulated, 0u);
    // Three corners with a normal and a point entry each make six.
    EXPECT_EQ(r.mesh.triangulatedIndices.size, 6u);
    ASSERT_EQ(face.lineAttributes.size, 1u);
    // Style 0 names no style and comes out as 0xFFFF, not as entry 0 of the table.
    EXPECT_EQ(face.lineAttributes.data[0], 0xFFFF);
    EXPECT_EQ(r.mesh.GetFlags() & RkBaseTessData::kHasFaces, RkBaseTessData::kHasFaces);
    EXPECT_EQ(r.mesh.GetFlags() & RkBaseTessData::kCalculated, 0);
    EXPECT_EQ(r.mesh.mustRecalculateNormals, 1);
    EXPECT_EQ(std::bit_cast<std::uint64_t>(r.mesh.creaseAngle), std::bit_cast<std::uint64_t>(25.8419));
}

TEST_F(CompressedTessReader, OrientationFlagsSetTheWindingAndNormalsAreRecomputed) {
    // (P[d] − (P[a] + P[b])/2) × (P[b] − P[a]) is −z here: flag 0 keeps it, so
    // the triangle turns to (0, 2, 1); flag 1 gives (0, 1, 2).
    for (const auto& [flag, slots] : std::vector<std::pair<std::uint8_t, std::vector<std::uint32_t>>>{
             {0, {0, 6, 3}}, {1, {0, 3, 6}}}) {
        SCOPED_TRACE(static_cast<int>(flag));
        // The triangle rises by (0, 3, 0) from the midpoint of its edge (4, 0, 0), and the cross
        // product of the two is (0, 0, -12).
        Tess173 t = SingleTriangle();
        t.orientation = {flag};
        FullRead r(t);
        ASSERT_EQ(r.Run(), 0);
        EXPECT_EQ(PointSlots(r.mesh, 2), slots);
        // The recomputed normal is the unit normal of the written winding.
        const float* n = r.mesh.normals.data + r.mesh.triangulatedIndices.data[0];
        EXPECT_NEAR(n[0], 0.0, 1e-6);
        EXPECT_NEAR(n[1], 0.0, 1e-6);
        EXPECT_NEAR(n[2], flag == 0 ? -1.0 : 1.0, 1e-6);
    }
}

TEST_F(CompressedTessReader, AGateTriangleIsPredictedInTheFrameOfItsGate) {
    // This is the length of both gates, (1, -2, 0) and (-1, -2, 0). The new corner is the midpoint
    // of its gate minus u: for gate (1, 2) the midpoint is (1.5, 1, 0), and u = (-2, -1, 0) / s5
    // gives the first expected point.
    const double s5 = std::sqrt(5.0);
    const struct {
        const char* name;
        int code;
        std::uint32_t a;
        PrcPt d;
    } cases[] = {
        // First triangle (0,0,0), (2,0,0), (1,2,0). Gate (1, 2): e = (1,−2,0)/√5,
        // u = (−2,−1,0)/√5 after the turn, so residual (0,−1,0) puts d outside.
        {"code 1 pushes (b, d)", 1, 1, {1.5 + 2 / s5, 1 + 1 / s5, 0}},
        // Code 3 pushes (b, d), then (a, d), which is popped first: gate (0, 2),
        // e = (−1,−2,0)/√5, u = (−2,1,0)/√5 turned to (2,−1,0)/√5.
        {"code 3 builds the second push next", 3, 0, {0.5 - 2 / s5, 1 + 1 / s5, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FullRead r(TwoTriangles(c.code));
        ASSERT_EQ(r.Run(), 0);
        ASSERT_EQ(r.mesh.Coordinates().size, 12u);
        const PrcPt d = PointAt(r.mesh, 3);
        EXPECT_NEAR(d.x, c.d.x, 1e-6);
        EXPECT_NEAR(d.y, c.d.y, 1e-6);
        EXPECT_NEAR(d.z, c.d.z, 1e-6);
        const std::vector<std::uint32_t> slots = PointSlots(r.mesh, 2);
        ASSERT_EQ(slots.size(), 6u);
        // Entries 3 to 5 belong to the second triangle, whose first corner is the a end of the
        // gate. The other two may come in either order, since that depends on the winding.
        EXPECT_EQ(slots[3], 3 * c.a);
        // Vertex 2 is on both gates; d is vertex 3.
        EXPECT_TRUE((slots[4] == 6 && slots[5] == 9) || (slots[4] == 9 && slots[5] == 6));
        EXPECT_EQ(r.mesh.faceRecords.data[0].triangulatedSizes.data[0], 2u);
    }
}

TEST_F(CompressedTessReader, StoredNormalsAreDecodedAndAFlatFaceDecodesOnlyItsFirstCorner) {
    // The positions the reader rebuilds for SingleTriangle.
    const PrcPt pa{1.0, -2.0, 3.0};
    const PrcPt pb{5.0, -2.0, 3.0};
    const PrcPt pd{3.0, 1.0, 3.0};
    const double r2 = 1 / std::sqrt(2.0);
    const struct {
        const char* name;
        std::uint8_t flat;
        PrcPt normals[3];
        std::vector<std::uint32_t> slots;
    } cases[] = {
        // Along (P1 − P0) × (P2 − P1) = +z: kept as (0, 1, 2).
        {"flat, along the winding", 1, {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}}, {0, 3, 6}},
        {"flat, against it", 1, {{0, 0, -1}, {0, 0, -1}, {0, 0, -1}}, {0, 6, 3}},
        // In the triangle's plane: the decoded normal has z exactly 0.
        {"flat, orthogonal to it", 1, {{1, 0, 0}, {1, 0, 0}, {1, 0, 0}}, {0, 6, 3}},
        {"three corners", 0, {{0, r2, r2}, {r2, 0, r2}, {0, 0, 1}}, {0, 3, 6}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The encoder takes its precision from the process-wide setting, so it must equal the
        // precision stored in the stream, which is 10 in Tess173.
        SetNormalQuantisationBits(10);
        Tess173 t = SingleTriangle();
        t.mustRecalculate = 0;
        t.flat = {c.flat};
        PrcPt decoded[3];
        {
            // The codes are made by the codec's own encoder with a separate vertex record for each
            // corner. A flat face stores the normal of its first corner alone, so one round is
            // enough for it.
            PrcMeshVertex vertices[3];
            for (int k = 0; k < (c.flat != 0 ? 1 : 3); ++k) {
                RkgArray<std::uint16_t> codes;
                // The flag bits of all corners collect in t.normalBits, while the codes come out
                // per corner and are appended in the same order. decoded receives the normal as
                // the reader should rebuild it.
                ASSERT_EQ(EncodeVertexNormal(vertices[k].normal, static_cast<std::uint32_t>(k), pa, pb, pd,
                                             c.normals[k], t.normalBits, codes, decoded[k]),
                          0);
                for (std::uint32_t i = 0; i < codes.size; ++i) {
                    t.normalCodes.push_back(codes.data[i]);
                }
            }
        }
        if (c.normals[0].z == 0) {
            // The case needs a dot product of exactly 0 with the winding direction (0, 0, 1). A
            // small remainder from quantisation would turn it into one of the two cases before it.
            ASSERT_EQ(decoded[0].z, 0.0);
        }
        if (c.flat != 0) {
            decoded[1] = decoded[0];
            decoded[2] = decoded[0];
        }
        FullRead r(t);
        ASSERT_EQ(r.Run(), 0);
        EXPECT_EQ(PointSlots(r.mesh, 2), c.slots);
        // A flat face stores one normal in the stream but still gets three of them in the mesh,
        // one per corner.
        ASSERT_EQ(r.mesh.normals.size, 9u);
        for (std::uint32_t k = 0; k < 3; ++k) {
            // The mesh is held to the decoded normal exactly, apart from the conversion to float.
            // The wanted normal is matched to 0.01, which leaves room for the quantisation.
            EXPECT_EQ(r.mesh.normals.data[3 * k], static_cast<float>(decoded[k].x)) << k;
            EXPECT_EQ(r.mesh.normals.data[3 * k + 1], static_cast<float>(decoded[k].y)) << k;
            EXPECT_EQ(r.mesh.normals.data[3 * k + 2], static_cast<float>(decoded[k].z)) << k;
            EXPECT_NEAR(decoded[k].x, c.normals[k].x, 0.01);
            EXPECT_NEAR(decoded[k].z, c.normals[k].z, 0.01);
        }
        EXPECT_EQ(r.mesh.mustRecalculateNormals, 0);
    }
}

// Two components of one triangle each, with the given face numbers.
Tess173 TwoComponents(std::int32_t f0, std::int32_t f1) {
    // Both gate codes are 0, so the second triangle finds the stack empty and starts a component
    // of its own. It shares no vertex with the first, hence six clear flags and eighteen
    // coordinates.
    Tess173 t;
    t.tolerance = 1.0;
    t.coordinates = {0, 0, 0, 2, 0, 0, 0, 2, 0, 10, 0, 0, 2, 0, 0, 0, 2, 0};
    t.gates = {0, 0};
    t.faces = {f0, f1};
    t.flags = {0, 0, 0, 0, 0, 0};
    t.orientation = {1, 1};
    return t;
}

TEST_F(CompressedTessReader, FacesGetRecordsOfTheirOwnAndAnUnusedFaceKeepsADefaultOne) {
    Tess173 t = TwoComponents(0, 2);
    // The two used faces take one style each, in order. The empty face 1 takes none, so face 2
    // gets the second.
    t.styles = {1, 2};
    t.several = {0, 0, 0};
    FullRead r(t);
    // Style numbers count from 1 in this table: style 1 gives the 7 and style 2 the 9.
    r.read.context.GraphicsRemap().LineStyles.Append(7);
    r.read.context.GraphicsRemap().LineStyles.Append(9);
    ASSERT_EQ(r.Run(), 0);
    ASSERT_EQ(r.mesh.faceRecords.size, 3u);
    const RkFaceTessData* faces = r.mesh.faceRecords.data;
    EXPECT_EQ(faces[1].triangulatedSizes.size, 0u);
    EXPECT_EQ(faces[1].lineAttributes.size, 0u);
    EXPECT_EQ(faces[1].usedEntities, 0);
    for (const std::uint32_t f : {0u, 2u}) {
        SCOPED_TRACE(f);
        ASSERT_EQ(faces[f].triangulatedSizes.size, 1u);
        EXPECT_EQ(faces[f].triangulatedSizes.data[0], 1u);
        ASSERT_EQ(faces[f].lineAttributes.size, 1u);
    }
    EXPECT_EQ(faces[0].startTriangulated, 0u);
    // The first triangle fills three corners of two entries, so face 2 starts at 6.
    EXPECT_EQ(faces[2].startTriangulated, 6u);
    EXPECT_EQ(faces[0].lineAttributes.data[0], 7);
    EXPECT_EQ(faces[2].lineAttributes.data[0], 9);
}

TEST_F(CompressedTessReader, WithoutFacesOneRecordHoldsTheTrianglesInFaceThenTriangleOrder) {
    Tess173 t = TwoComponents(2, 1);
    // The face numbers stay in the stream and still decide the order of the triangles, but they
    // make no records. The tables by face shrink to one entry, and so several holds a single flag.
    t.hasFaces = 0;
    t.severalPresent = 1;
    t.several = {1};
    // With the flag for several styles set, the one record takes a style for each of its two
    // triangles.
    t.styles = {0, 0};
    FullRead r(t);
    ASSERT_EQ(r.Run(), 0);
    ASSERT_EQ(r.mesh.faceRecords.size, 1u);
    EXPECT_EQ(r.mesh.GetFlags() & RkBaseTessData::kHasFaces, 0);
    const RkFaceTessData& face = r.mesh.faceRecords.data[0];
    EXPECT_EQ(face.triangulatedSizes.data[0], 2u);
    // Triangle 1 (face 1, vertices 3..5) comes first.
    EXPECT_EQ(PointSlots(r.mesh, 2), (std::vector<std::uint32_t>{9, 12, 15, 0, 3, 6}));
    // One style per triangle, style 0 naming none.
    ASSERT_EQ(face.lineAttributes.size, 2u);
    EXPECT_EQ(face.lineAttributes.data[0], 0xFFFF);
}

TEST_F(CompressedTessReader, ATexturedFaceTakesNineEntriesATriangle) {
    Tess173 t = SingleTriangle();
    t.untextured = 0;
    t.everyFaceTextured = 1;
    // Three new corners: three reuse bits 0 and raw values.
    t.texture.reuseBits.WriteBits(0, 3);
    t.texture.reuseBits.FlushBits();
    const double uv[6] = {0.1, 0.2, 0.3, 0.4, 0.5, 0.6};
    for (const double v : uv) {
        t.texture.values.Append(v);
    }
    FullRead r(t);
    ASSERT_EQ(r.Run(), 0);
    const RkFaceTessData& face = r.mesh.faceRecords.data[0];
    EXPECT_EQ(face.usedEntities, FaceTessTriangleTextured);
    EXPECT_EQ(face.textureIndexCount, 1);
    ASSERT_EQ(r.mesh.triangulatedIndices.size, 9u);
    // Corner 0, then 2, then 1: texture slot, then point slot.
    const std::vector<std::uint32_t> got = Indices(r.mesh);
    // The normal slots at 0, 3 and 6 are left out of the comparison. Texture slots advance by 2
    // and point slots by 3, so corner 2 shows up as 4 and 6.
    EXPECT_EQ((std::vector<std::uint32_t>{got[1], got[2], got[4], got[5], got[7], got[8]}),
              (std::vector<std::uint32_t>{0, 0, 4, 6, 2, 3}));
    ASSERT_EQ(r.mesh.textureCoordinates.size, 6u);
    for (std::uint32_t i = 0; i < 6; ++i) {
        EXPECT_EQ(r.mesh.textureCoordinates.data[i], static_cast<float>(uv[i])) << i;
    }
}

TEST_F(CompressedTessReader, ColouredTrianglesCarryTheirCornersInTheWrittenOrder) {
    for (const std::uint8_t rgba : {0, 1}) {
        SCOPED_TRACE(static_cast<int>(rgba));
        Tess173 t = TwoTriangles(1);
        t.coloured = 1;
        t.faceHasColours = {1};
        for (int triangle = 0; triangle < 2; ++triangle) {
            for (int corner = 0; corner < 3; ++corner) {
                t.colours.push_back(rgba);
                for (int k = 0; k < 4; ++k) {
                    // Each byte tells where it came from: 123 would be triangle 1, corner 2,
                    // channel 3. A mix-up of corners or channels therefore shows in the value
                    // itself.
                    t.colours.push_back(100 * triangle + 10 * corner + k);
                }
            }
        }
        FullRead r(t);
        ASSERT_EQ(r.Run(), 0);
        const RkgArray<std::uint8_t>& colours = r.mesh.faceRecords.data[0].vertexColors;
        const std::uint32_t per = rgba != 0 ? 4 : 3;
        // One leading byte holds the mode, then six corners follow. Without alpha, three channels
        // a corner are kept and the fourth from the stream is dropped, so the sizes are 25 and 19.
        ASSERT_EQ(colours.size, 1 + 6 * per);
        EXPECT_EQ(colours.data[0], rgba);
        // The first triangle is written (0, 2, 1): its corner 2 comes second.
        EXPECT_EQ(colours.data[1], 0);
        EXPECT_EQ(colours.data[1 + per], 20);
        EXPECT_EQ(colours.data[1 + 2 * per], 10);
        // The second triangle begins after three corners, and its first corner stays first
        // whatever the winding.
        EXPECT_EQ(colours.data[1 + 3 * per], 100);
        std::uint8_t mode = 9;
        EXPECT_TRUE(r.mesh.faceRecords.data[0].GetVertexColorMode(mode));
        EXPECT_EQ(mode, rgba);
    }
}

TEST_F(CompressedTessReader, BehavioursAreSignedBytes) {
    Tess173 t = SingleTriangle();
    t.behavioursPresent = 1;
    // 0xFE is -2 as a signed byte and is widened with its sign, so the 16-bit behaviour is 0xFFFE
    // and not 0x00FE.
    t.behaviours = {0xFE};
    FullRead r(t);
    ASSERT_EQ(r.Run(), 0);
    EXPECT_EQ(r.mesh.faceRecords.data[0].behaviour, 0xFFFE);
}

TEST_F(CompressedTessReader, ASectionEntryOf173IsAMeshMarkedCompressed) {
    StreamRead read(PlainSection([](RkgSerialization& s) {
                        s.WriteUnsignedInteger(kPrcTess3DCompressed);
                        WriteBody(s, SingleTriangle(), 8137);
                        // A value behind the entity. Reading it back as 77 below shows that the
                        // reader stopped at the very bit where the entity ends.
                        s.WriteUnsignedInteger(77);
                    }),
                    8137);
    RkgCountedPtr<RkMemoryManageableObject> out;
    ASSERT_EQ(ReadPRCTessellation(read.stream, 0, out), 1u);
    EXPECT_EQ(read.Status(), 0u);
    ASSERT_TRUE(out);
    // The type is checked before the cast, which itself checks nothing.
    ASSERT_TRUE(out->IsOfType(kRk3DTessDataType));
    auto* mesh = static_cast<Rk3DTessData*>(out.GetPointer());
    EXPECT_EQ(mesh->GetFlags() & RkBaseTessData::kCompressed, RkBaseTessData::kCompressed);
    EXPECT_EQ(mesh->GetNumberOfTriangles(), 1u);
    std::uint32_t next = 0;
    EXPECT_EQ(read.stream.ReadUnsignedInteger(next), 1u);
    EXPECT_EQ(next, 77u);
}

TEST_F(CompressedTessReader, TheCreaseAngleIsInDegrees) {
    // The second triangle folds 45 degrees down across the edge (1, 2): a
    // crease at 25.8419 degrees, smooth at 60.
    for (const auto& [crease, smooth] : std::vector<std::pair<double, bool>>{{25.8419, false}, {60.0, true}}) {
        SCOPED_TRACE(crease);
        Tess173 t = TwoTriangles(1);
        // The last residual becomes (0, -1, 1): one unit outward in the plane of the first
        // triangle and one unit out of it, which makes the 45 degree fold.
        t.coordinates.back() = 1;
        // Both triangles facing down.
        t.orientation = {0, 1};
        t.crease = crease;
        FullRead r(t);
        ASSERT_EQ(r.Run(), 0);
        // The normal of each triangle's corner at vertex 1 (point slot 3).
        std::vector<const float*> atVertex1;
        const std::vector<std::uint32_t> got = Indices(r.mesh);
        for (std::size_t i = 0; i + 1 < got.size(); i += 2) {
            if (got[i + 1] == 3) {
                atVertex1.push_back(r.mesh.normals.data + got[i]);
            }
        }
        ASSERT_EQ(atVertex1.size(), 2u);
        // Corners that are smoothed together get the same normal to the last bit, so plain
        // equality tells smooth from creased.
        const bool same = atVertex1[0][0] == atVertex1[1][0] && atVertex1[0][1] == atVertex1[1][1] &&
                          atVertex1[0][2] == atVertex1[1][2];
        EXPECT_EQ(same, smooth);
        // The third axis of the gate's frame points down here, so the residual of 1 ends at z =
        // -1.
        EXPECT_NEAR(PointAt(r.mesh, 3).z, -1.0, 1e-6);
    }
}

TEST_F(CompressedTessReader, TrianglesSortByFaceThenOrdinalStrictly) {
    // Equal keys must compare as not less in both directions, or sorting with this function would
    // be undefined. The last case shows that faces compare as unsigned: 0x80000000 is large, not
    // negative.
    const struct {
        PrcFaceOrdinal a, b;
        bool less;
    } cases[] = {
        {{1, 5}, {1, 5}, false}, {{0, 9}, {1, 0}, true}, {{1, 0}, {0, 9}, false},
        {{2, 3}, {2, 4}, true},  {{2, 4}, {2, 3}, false}, {{0x80000000u, 0}, {1, 0}, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CompareTrianglesByFace(c.a, c.b), c.less) << c.a.face << "," << c.a.ordinal;
    }
}

TEST_F(CompressedTessReader, ThePoolOfTheReadGoesWithItAndAnotherOneIsLeftToItsOwner) {
    auto* other = new PrcMeshRecordPool;
    ASSERT_EQ(other->Setup(kPrcPoolBlockSize), 0);
    // A pool is set up once; a second Setup is refused, and the allocation at the end shows that
    // the pool still works after it.
    EXPECT_EQ(other->Setup(kPrcPoolBlockSize), -1);
    SetCurrentMeshPools(other);
    for (const bool damaged : {false, true}) {
        SCOPED_TRACE(damaged);
        Tess173 t = TwoTriangles(1);
        if (damaged) {
            // One gate code for two triangles makes the walk fail halfway, after it has taken
            // records from its own pool.
            t.gates = {1};
        }
        FullRead r(t);
        EXPECT_EQ(r.Run(), damaged ? -1 : 0);
        EXPECT_EQ(GetCurrentMeshPools(), nullptr);
        // A read ends with no current pool, even if one was set before it. The foreign pool is
        // made current again for the next round.
        SetCurrentMeshPools(other);
    }
    // Still whole: its records can be had and it is freed once, here.
    PrcMeshEdge* edge = nullptr;
    EXPECT_EQ(other->AllocateEdge(edge), 0);
    EXPECT_NE(edge, nullptr);
    // The current pointer is cleared before the pool goes, so nothing is left pointing at freed
    // memory and the check in TearDown holds.
    SetCurrentMeshPools(nullptr);
    delete other;
}

// ---------------------------------------------------------------------------
// Damage

struct DamageCase {
    const char* name;
    // Receives a sound TwoTriangles(1) and spoils it, so the failure comes from the one change the
    // case makes.
    std::function<void(Tess173&)> damage;
};

TEST_F(CompressedTessReader, DamagedStreamsFailWithAStatusAndFreeThePool) {
    const DamageCase cases[] = {
        {"a reference to a vertex not made yet", [](Tess173& t) {
             // The corner of the second triangle names vertex 3, which is the one it would itself
             // have made. At that moment vertices 0 to 2 exist.
             t.flags = {0, 0, 0, 1};
             t.references = {3};
         }},
        {"a reference beyond the points", [](Tess173& t) {
             t.flags = {0, 0, 0, 1};
             t.references = {40};
         }},
        {"vertex flags run out", [](Tess173& t) { t.flags = {0, 0, 0}; }},
        {"gate codes run out", [](Tess173& t) { t.gates = {1}; }},
        {"face numbers run out", [](Tess173& t) {
             t.faces = {0};
             t.orientation = {0};
         }},
        {"styles run out", [](Tess173& t) { t.styles.clear(); }},
        {"a negative face number", [](Tess173& t) { t.faces = {0, -1}; }},
        {"a face number beyond the plausible", [](Tess173& t) {
             t.faces = {0, static_cast<std::int32_t>(kPrcMaxCompressedFaces)};
         }},
        {"more faces without a triangle than plausible", [](Tess173& t) {
             // The highest face is the limit plus 2, which makes the limit plus 3 faces in all.
             // Two of them have a triangle, so the empty ones are one more than allowed.
             t.faces = {0, static_cast<std::int32_t>(kPrcMaxFacesWithoutTriangles + 2)};
         }},
        {"colours run out", [](Tess173& t) {
             t.coloured = 1;
             t.faceHasColours = {1};
             // Two triangles need 30 entries, so this is short by a single one.
             t.colours.assign(29, 0);
         }},
        {"a coordinate width of 0", [](Tess173& t) {
             // Three bits hold every coordinate here, since the largest is 2 and takes a sign and
             // two bits. Entry 4 is then the one bad width.
             t.coordinateWidths.assign(t.coordinates.size(), 3);
             t.coordinateWidths[4] = 0;
         }},
        {"a face number width of 33", [](Tess173& t) {
             t.rawFaces = true;
             t.faceDeltas = {31, 2};
             t.faceFields = {0, 0};
         }},
        {"NaN points", [](Tess173& t) { t.tolerance = std::numeric_limits<double>::quiet_NaN(); }},
        {"a third triangle on an edge", [](Tess173& t) {
             // Three start triangles on the edge (0, 1).
             t.coordinates = {0, 0, 0, 2, 0, 0, 0, 2, 0, 0, -2, 0, 0, 0, 2};
             // The second and third triangles name the vertices 0 and 1 and make one new vertex
             // each. An edge has room for two triangles, so the third is refused.
             t.gates = {0, 0, 0};
             t.faces = {0, 0, 0};
             t.flags = {0, 0, 0, 1, 1, 0, 1, 1, 0};
             t.references = {0, 1, 0, 1};
             t.orientation = {0, 0, 0};
         }},
        {"a corner named twice", [](Tess173& t) {
             t.coordinates = {0, 0, 0, 2, 0, 0};
             t.flags = {0, 0, 1};
             // The third corner names vertex 0, which gives the triangle (0, 1, 0).
             t.references = {0};
             t.gates = {0};
             t.faces = {0};
             t.orientation = {0};
         }},
        // The third corner of the first triangle lands on the second: the
        // gate (1, 2) it pushes has no direction, so it gives no frame.
        {"a gate whose ends meet, its corner new", [](Tess173& t) {
             // With tolerance 1, the third corner is the midpoint (1, 0, 0) plus (1, 0, 0), which
             // is (2, 0, 0), the position of vertex 1.
             t.coordinates = {0, 0, 0, 2, 0, 0, 1, 0, 0, 0, -1, 0};
         }},
        {"a gate whose ends meet, its corner named again", [](Tess173& t) {
             t.coordinates = {0, 0, 0, 2, 0, 0, 1, 0, 0};
             // The corner on the gate is an existing vertex and needs no frame to be placed, yet
             // the read must fail all the same.
             t.flags = {0, 0, 0, 1};
             t.references = {0};
         }},
    };
    for (const DamageCase& c : cases) {
        SCOPED_TRACE(c.name);
        Tess173 t = TwoTriangles(1);
        c.damage(t);
        FullRead r(t);
        EXPECT_EQ(r.Run(), -1);
        EXPECT_NE(r.read.Status(), 0u);
        // Checked inside the loop and not just in TearDown, so that a pool left behind is reported
        // under the case that left it.
        EXPECT_EQ(GetCurrentMeshPools(), nullptr);
    }
}

// Through the PRC factory: code 173 reads the compressed form and marks the
// mesh compressed; a failed read gives no object and the reader's status.
TEST_F(CompressedTessReader, ThePrcFactoryReadsCode173AndSetsTheCompressedBit) {
    const Tess173 t = TwoTriangles(1);
    const std::vector<std::uint8_t> body = Build(t, 8137);
    const std::vector<std::uint8_t> whole = PlainSection([&](RkgSerialization& s) {
        s.WriteUnsignedInteger(kPrcTess3DCompressed);
        WriteBody(s, t, 8137);
    });
    {
        StreamRead read(whole, 8137);
        RkgCountedPtr<RkBaseTessData> out;
        ASSERT_EQ(CreatePrcTessellation(read.stream, 0, out), 1u);
        ASSERT_TRUE(out);
        ASSERT_EQ(out->GetType(), kRk3DTessDataType);
        EXPECT_EQ(out->GetFlags() & RkBaseTessData::kCompressed, RkBaseTessData::kCompressed);
        EXPECT_EQ(read.Status(), 0u);
        // The same mesh as the compressed reader's own.
        StreamRead direct(body, 8137);
        Rk3DTessData mesh;
        ASSERT_EQ(ReadCompressedTess3D(direct.stream, mesh), 0);
        const auto& got = static_cast<const Rk3DTessData&>(*out);
        EXPECT_EQ(std::vector<float>(got.Coordinates().data, got.Coordinates().data + got.Coordinates().size),
                  std::vector<float>(mesh.Coordinates().data, mesh.Coordinates().data + mesh.Coordinates().size));
        EXPECT_EQ(mesh.GetFlags() & RkBaseTessData::kCompressed, 0) << "only the factory sets the bit";
    }
    {
        // Half of the stream keeps the code 173 at its front, so the factory picks the compressed
        // reader and the failure comes from there.
        StreamRead read(std::vector<std::uint8_t>(whole.begin(), whole.begin() + whole.size() / 2), 8137);
        // out starts with an object, so the check below shows that a failed read clears it and
        // doesn't just leave it unset.
        RkgCountedPtr<RkBaseTessData> out(new Rk3DTessData());
        EXPECT_EQ(CreatePrcTessellation(read.stream, 0, out), 0u);
        EXPECT_FALSE(out);
        EXPECT_NE(read.Status(), 0u);
    }
}

TEST_F(CompressedTessReader, EveryCutOfAStreamFails) {
    Tess173 t = TwoTriangles(1);
    t.coloured = 1;
    t.faceHasColours = {1};
    t.colours.assign(30, 7);
    const std::vector<std::uint8_t> whole = Build(t, 8137);
    {
        // The uncut stream must read first, or the failures below would prove nothing about the
        // cuts.
        StreamRead full(whole, 8137);
        Rk3DTessData mesh;
        ASSERT_EQ(ReadCompressedTess3D(full.stream, mesh), 0);
    }
    // The longest cut keeps all but two bytes; the stream that lacks only its last byte isn't
    // tried.
    for (std::size_t cut = 0; cut + 1 < whole.size(); ++cut) {
        SCOPED_TRACE(cut);
        StreamRead read(std::vector<std::uint8_t>(whole.begin(), whole.begin() + cut), 8137);
        Rk3DTessData mesh;
        EXPECT_EQ(ReadCompressedTess3D(read.stream, mesh), -1);
        EXPECT_NE(read.Status(), 0u);
        EXPECT_EQ(GetCurrentMeshPools(), nullptr);
    }
}

// A deserialization whose schema step fails.
class FailingSchemaDeserialization : public RkDeserialization {
public:
    using RkDeserialization::RkDeserialization;
    // Keeps the type it was asked for, sets the status and answers 0. The bytes of the stream are
    // sound, so this step alone can make the read fail.
    std::uint32_t ReadSchemaForType(std::uint32_t type) override {
        seen = type;
        Fail(kRkgInputDamaged);
        return 0;
    }
    std::uint32_t seen = 0;
};

TEST_F(CompressedTessReader, AFailedSchemaExtensionFailsTheRead) {
    std::vector<std::uint8_t> bytes = Build(SingleTriangle(), 8137);
    RkDeserializationContext context(8137);
    FailingSchemaDeserialization stream(bytes.data(), static_cast<std::uint32_t>(bytes.size()), 1);
    stream.SetReadContext(&context);
    Rk3DTessData mesh;
    EXPECT_EQ(ReadCompressedTess3D(stream, mesh), -1);
    EXPECT_EQ(stream.seen, kPrcTess3DCompressed);
    EXPECT_NE(stream.GetStatus(), 0u);
}

TEST_F(CompressedTessReader, AHugeCountAsksForNoLargeBlock) {
    const std::vector<std::uint8_t> bytes = PlainSection([](RkgSerialization& s) {
        s.WriteBool(0);
        s.WriteBool(1);
        s.WriteDouble(1.0);
        s.WriteBool(0);  // plain widths
        // The count promises 2^31 widths and the stream ends right after it. At version 7030 there
        // is no origin, so this is the field the reader comes to after the tolerance.
        s.WriteUnsignedInteger(std::uint32_t{1} << 31);
    });
    ASSERT_LE(bytes.size(), 40u);
    StreamRead read(bytes, 7030);
    Rk3DTessData mesh;
    palvex::test::LargestBlockWatch watch;
    EXPECT_EQ(ReadCompressedTess3D(read.stream, mesh), -1);
    // The reader must find out that the entries are missing before it reserves room for them.
    // Space for the promised count would take at least 2 GiB.
    EXPECT_LT(watch.Largest(), std::size_t{64} << 10);
    EXPECT_EQ(read.Status(), kRkgInputDamaged);
}

// The one entry of a one-face mesh: not flat, uncoloured, one style,
// untextured, its style 0.
void PlainEntry(XKRk3DTessDataReader& reader) {
    // Each of these tables has one entry per face, so this fits a mesh whose face numbers are all
    // 0. Tests that fill the reader by hand call it in place of the field reads.
    for (RkgArray<std::uint8_t>* table : {&reader.flatFaces, &reader.faceHasColours, &reader.severalStyles}) {
        table->Append(0);
    }
    reader.textureSets.Append(0);
    reader.styles.Append(0);
}

TEST_F(CompressedTessReader, ACornersFlagBitsAreReadWhereverTheyStartAndARunCutShortIsRefused) {
    // One start triangle whose three corners each lead with four flag bits
    // (several normals, flip, two signs), the run starting at each bit of a
    // byte and past it, so that every corner straddles a byte boundary in
    // some case. Each corner is rebuilt as ReconstructNormal rebuilds it from
    // its bits; the bits before the run are ones, so a read that starts
    // elsewhere shows. A run one bit short of the last corner's four is
    // refused, by the guard's check as by a full read.
    SetNormalQuantisationBits(10);
    const double tolerance = 0.5;
    const std::int32_t residuals[9] = {2, -4, 6, 8, 0, 0, 0, 6, 0};
    // Placed as the walk places them: from the origin, the first and the
    // middle of the first two.
    const PrcPt pa = PrcPt(tolerance * 2, tolerance * -4, tolerance * 6) + PrcPt(0, 0, 0);
    // The expected normals are compared bit for bit, so these sums follow the operations of the
    // walk, not just their mathematical result.
    const PrcPt pb = PrcPt(tolerance * 8, 0.0, 0.0) + pa;
    const PrcPt pd = PrcPt(0.0, tolerance * 6, 0.0) + (pb + pa) / 2.0;
    const auto run = [&](std::uint32_t start, std::uint32_t pattern, std::uint32_t held, bool checkOnly,
                         RkgArray<PrcPt>* normals) {
        Rk3DTessData mesh;
        // The reader gets no stream: its tables are filled here by hand, and the rebuild works
        // from them alone.
        XKRk3DTessDataReader reader(nullptr, &mesh);
        reader.tolerance = &tolerance;
        reader.hasFaces = 1;
        reader.checkOnly = checkOnly;
        reader.decodedNormals = normals;
        for (const std::int32_t r : residuals) {
            reader.quantisedCoordinates.Append(r);
        }
        for (int k = 0; k < 3; ++k) {
            reader.vertexFlags.Append(0);
            reader.normalCodes.Append(static_cast<std::uint16_t>(100 + 37 * k));
            reader.normalCodes.Append(static_cast<std::uint16_t>(50 + 29 * k));
        }
        reader.gateCodes.Append(0);
        reader.triangleFaces.Append(0);
        PlainEntry(reader);
        PrcByteBitStream& bits = reader.normalBits;
        for (std::uint32_t i = 0; i < held; ++i) {
            // Bits before the start are ones, and from there the pattern follows, lowest bit
            // first. held counts both, so start + 11 cuts off the last bit of the third corner.
            const std::uint32_t bit = i < start ? 1u : (pattern >> (i - start)) & 1u;
            if (i % 8 == 0) {
                bits.bytes.Append(0);
            }
            bits.bytes.data[i / 8] = static_cast<std::uint8_t>(bits.bytes.data[i / 8] | bit << (i % 8));
        }
        // lastBits is the number of bits used in the last byte, with 0 for a full one. The two
        // lines after it put the read position on the first bit of the run.
        bits.lastBits = held % 8;
        bits.byteIndex = start / 8;
        bits.bitPos = start % 8;
        return RebuildTess3DMesh(reader);
    };
    for (std::uint32_t start = 0; start < 12; ++start) {
        for (const std::uint32_t pattern : {0x000u, 0xFFFu, 0xA5Cu, 0x3E1u, 0x5B6u, 0x1F0u}) {
            SCOPED_TRACE(testing::Message() << "start " << start << ", bits " << std::hex << pattern);
            RkgArray<PrcPt> normals;
            ASSERT_EQ(run(start, pattern, start + 12, false, &normals), 0);
            ASSERT_EQ(normals.size, 3u);
            for (std::uint32_t k = 0; k < 3; ++k) {
                // Bit 0 says whether the vertex has several normals, bit 1 is the flip and bits 2
                // and 3 the signs. In 0xA5C the first corner has 12, so no flip and signs 3, and
                // the third has 10, so a flip and signs 2.
                const std::uint32_t leading = (pattern >> (4 * k)) & 15u;
                PrcPt expected;
                ASSERT_EQ(ReconstructNormal(pa, pb, pd, static_cast<std::uint8_t>((leading >> 1) & 1u),
                                            (leading >> 2) & 3u, static_cast<std::uint16_t>(100 + 37 * k),
                                            static_cast<std::uint16_t>(50 + 29 * k), expected),
                          0);
                EXPECT_EQ(std::bit_cast<std::uint64_t>(normals.data[k].x), std::bit_cast<std::uint64_t>(expected.x))
                    << "corner " << k;
                EXPECT_EQ(std::bit_cast<std::uint64_t>(normals.data[k].y), std::bit_cast<std::uint64_t>(expected.y))
                    << "corner " << k;
                EXPECT_EQ(std::bit_cast<std::uint64_t>(normals.data[k].z), std::bit_cast<std::uint64_t>(expected.z))
                    << "corner " << k;
            }
            EXPECT_EQ(run(start, pattern, start + 12, true, nullptr), 0);
            // One bit is missing at the end, and both the full read and the check must notice it,
            // or they would disagree on which streams are good.
            EXPECT_EQ(run(start, pattern, start + 11, false, nullptr), -1);
            EXPECT_EQ(run(start, pattern, start + 11, true, nullptr), -1);
        }
    }
}

TEST_F(CompressedTessReader, AnEdgeNamedAgainByTheTriangleAcrossItChangesNothing) {
    // Triangle 0 (0, 1, 2) puts (1, 2) and (0, 2) on the stack; triangle 1
    // on (0, 2) makes 3 and puts (2, 3) there; triangle 2 on (2, 3) takes 1
    // again, across (1, 2) from triangle 0. Naming (1, 2) once more puts an
    // edge on the stack whose sides are both taken: popped, it is skipped as
    // the first entry is, and the walk goes on to a second component (4, 5,
    // 6) exactly as when it is not named, by the guard's check as by a read.
    const double tolerance = 0.5;
    const auto run = [&](std::uint8_t thirdCode, bool checkOnly, Rk3DTessData& mesh) {
        XKRk3DTessDataReader reader(nullptr, &mesh);
        reader.tolerance = &tolerance;
        reader.hasFaces = 1;
        reader.checkOnly = checkOnly;
        reader.mustRecalculateNormals = 1;
        reader.creaseAngle = 30.0;
        // Seven vertices of three offsets: 0 to 3 for the first component and 4 to 6 for the
        // second. The corner of triangle 2 is a reference and takes none.
        for (const std::int32_t q : {0, 0, 0, 4, 0, 0, 0, 4, 0, 0, 4, 0, 20, 0, 0, 4, 0, 0, 0, 4, 0}) {
            reader.quantisedCoordinates.Append(q);
        }
        for (const std::uint8_t flag : {0, 0, 0, 0, 1, 0, 0, 0}) {
            reader.vertexFlags.Append(flag);
        }
        // The one set flag is the fifth, which belongs to triangle 2 and brings back vertex 1.
        reader.vertexReferences.Append(1);
        // With thirdCode 2, triangle 2 puts its edge (a, d) on the stack, which is (2, 1) here.
        // With 0 it puts nothing there.
        for (const std::uint8_t code : {std::uint8_t{3}, std::uint8_t{1}, thirdCode, std::uint8_t{0}}) {
            reader.gateCodes.Append(code);
            reader.triangleFaces.Append(0);
            reader.orientationFlags.Append(0);
        }
        PlainEntry(reader);
        return RebuildTess3DMesh(reader);
    };
    const auto values = [](const auto& array) { return std::vector(array.data, array.data + array.size); };
    Rk3DTessData unnamed;
    ASSERT_EQ(run(0, false, unnamed), 0);
    ASSERT_EQ(unnamed.Coordinates().size, 21u);
    ASSERT_EQ(unnamed.faceRecords.size, 1u);
    ASSERT_EQ(unnamed.faceRecords.data[0].triangulatedSizes.data[0], 4u);
    Rk3DTessData named;
    ASSERT_EQ(run(2, false, named), 0);
    EXPECT_EQ(values(named.Coordinates()), values(unnamed.Coordinates()));
    EXPECT_EQ(values(named.triangulatedIndices), values(unnamed.triangulatedIndices));
    EXPECT_EQ(values(named.normals), values(unnamed.normals));
    ASSERT_EQ(named.faceRecords.size, 1u);
    EXPECT_EQ(named.faceRecords.data[0].triangulatedSizes.data[0], 4u);
    for (const std::uint8_t code : {0, 2}) {
        Rk3DTessData scratch;
        EXPECT_EQ(run(code, true, scratch), 0) << static_cast<int>(code);
    }
}

TEST_F(CompressedTessReader, AWalkOfMoreTrianglesThanCoordinatesKeepsEveryOne) {
    // The target's normals and entries are reserved for as many triangles as
    // there are coordinates (or face numbers, if fewer): a mesh whose edges
    // each take two triangles but whose vertices take many has more, and the
    // walk's appends must grow past the reservation. Every triangle of
    // sixteen points whose edges are still free is a start triangle here
    // (gate codes 0), its corners named by reference once made.
    constexpr std::uint32_t kPoints = 16;
    std::vector<std::array<std::uint32_t, 3>> triples;
    // Counts the triangles on each edge, found by its lower and its higher point. As i < j < k, an
    // edge has one place in the table and not two.
    std::vector<std::uint32_t> uses(kPoints * kPoints, 0);
    for (std::uint32_t i = 0; i < kPoints; ++i) {
        for (std::uint32_t j = i + 1; j < kPoints; ++j) {
            for (std::uint32_t k = j + 1; k < kPoints; ++k) {
                std::uint32_t& ij = uses[i * kPoints + j];
                std::uint32_t& ik = uses[i * kPoints + k];
                std::uint32_t& jk = uses[j * kPoints + k];
                // A triangle is taken while each of its edges has fewer than two, since the walk
                // refuses a third triangle on an edge.
                if (ij < 2 && ik < 2 && jk < 2) {
                    ++ij;
                    ++ik;
                    ++jk;
                    triples.push_back({i, j, k});
                }
            }
        }
    }
    const auto triangles = static_cast<std::uint32_t>(triples.size());
    // Sixteen points have 48 coordinates, so more than 48 triangles are needed for the appends to
    // outgrow the reservation.
    ASSERT_GT(triangles, 3 * kPoints);

    Rk3DTessData mesh;
    XKRk3DTessDataReader reader(nullptr, &mesh);
    const double tolerance = 0.01;
    reader.tolerance = &tolerance;
    // Points are numbered as the walk makes them: by first use.
    std::vector<std::uint32_t> number(kPoints, kPrcNone);
    std::uint32_t made = 0;
    std::uint32_t seed = 12345;
    const auto next = [&seed] {
        // The arithmetic is unsigned and wraps, so the sequence is the same on each platform. The
        // offsets drawn from it run from -100 to 100.
        seed = seed * 1103515245u + 12345u;
        return static_cast<std::int32_t>((seed >> 16) % 201) - 100;
    };
    std::vector<std::array<std::uint32_t, 3>> expected;
    for (const auto& t : triples) {
        std::array<std::uint32_t, 3> corners{};
        for (std::uint32_t c = 0; c < 3; ++c) {
            // A reference into the numbering table, so that the number given to a new point is
            // kept for later triangles. kPrcNone marks a point the walk hasn't made yet.
            std::uint32_t& n = number[t[c]];
            if (n == kPrcNone) {
                n = made++;
                reader.vertexFlags.Append(0);
                for (int k = 0; k < 3; ++k) {
                    reader.quantisedCoordinates.Append(next());
                }
            } else {
                reader.vertexFlags.Append(1);
                reader.vertexReferences.Append(static_cast<std::int32_t>(n));
            }
            corners[c] = n;
        }
        // The walk chooses the winding, so the corners are compared as sorted sets.
        std::sort(corners.begin(), corners.end());
        expected.push_back(corners);
        reader.gateCodes.Append(0);
        reader.triangleFaces.Append(0);
    }
    ASSERT_EQ(made, kPoints);
    // One normal coded per point: no further normals, no flip, no signs.
    for (std::uint32_t i = 0; i < (4 * kPoints + 7) / 8; ++i) {
        reader.normalBits.bytes.Append(0);
    }
    for (std::uint32_t i = 0; i < kPoints; ++i) {
        reader.normalCodes.Append(static_cast<std::uint16_t>(100 + 37 * i));
        reader.normalCodes.Append(static_cast<std::uint16_t>(50 + 29 * i));
    }
    PlainEntry(reader);

    // The corner normals as the walk rebuilt them, to hold every stored one
    // to, those appended past the reservation included.
    RkgArray<PrcPt> rebuilt;
    reader.decodedNormals = &rebuilt;

    ASSERT_EQ(RebuildTess3DMesh(reader), 0);
    EXPECT_EQ(mesh.Coordinates().size, 3 * kPoints);
    ASSERT_EQ(mesh.normals.size, 9 * triangles);
    ASSERT_EQ(rebuilt.size, 3 * triangles);
    std::uint32_t unlike = 0;
    std::uint32_t firstUnlike = kPrcNone;
    for (std::uint32_t i = 0; i < rebuilt.size; ++i) {
        const PrcPt& n = rebuilt.data[i];
        const float* stored = mesh.normals.data + 3 * i;
        const float expected[3] = {static_cast<float>(n.x), static_cast<float>(n.y), static_cast<float>(n.z)};
        // Compared as bytes, so a zero of the wrong sign counts as different. Differences are
        // counted and reported once with the first place, not corner by corner.
        if (std::memcmp(stored, expected, sizeof expected) != 0) {
            firstUnlike = std::min(firstUnlike, i);
            ++unlike;
        }
    }
    EXPECT_EQ(unlike, 0u) << "first at corner " << firstUnlike << " of " << rebuilt.size;
    ASSERT_EQ(mesh.triangulatedIndices.size, 6 * triangles);
    for (std::uint32_t t = 0; t < triangles; ++t) {
        const std::uint32_t* e = mesh.triangulatedIndices.data + 6 * t;
        std::array<std::uint32_t, 3> normals = {e[0], e[2], e[4]};
        std::array<std::uint32_t, 3> points = {e[1] / 3, e[3] / 3, e[5] / 3};
        std::sort(normals.begin(), normals.end());
        std::sort(points.begin(), points.end());
        // Each triangle has three normals of its own, nine floats, so triangle 2 has the slots 18,
        // 21 and 24. They are sorted because the winding can swap two corners.
        EXPECT_EQ(normals, (std::array<std::uint32_t, 3>{9 * t, 9 * t + 3, 9 * t + 6})) << "triangle " << t;
        EXPECT_EQ(points, expected[t]) << "triangle " << t;
    }
    for (std::uint32_t i = 0; i < mesh.normals.size; ++i) {
        // The comparison by bytes would accept a NaN that stands in both arrays, so this looks at
        // the values themselves.
        ASSERT_TRUE(std::isfinite(mesh.normals.data[i])) << i;
    }
    ASSERT_EQ(mesh.faceRecords.size, 1u);
    ASSERT_EQ(mesh.faceRecords.data[0].triangulatedSizes.size, 1u);
    EXPECT_EQ(mesh.faceRecords.data[0].triangulatedSizes.data[0], triangles);
}

}  // namespace

