// The bit codings of the compressed records: each written field is compared
// bit for bit with its published layout and read back from the same bytes;
// hand-built bit strings pin the readers' edge cases and damage.

#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "serialization/compressed/XKStreams.h"
#include "base/RkXKTypeIds.h"
#include "base/util/RkXKTolerances.h"
#include "rkgeom/stream/RkgSerialization.h"

using xktest::BitsOf;
using xktest::Strip;
using xktest::Written;
using xktest::XKRead;

namespace {

// Drives the bit-level readers and writers through tables of rows: a lambda writes or reads one
// field, and the loop around it checks the answer, the bits and the position reached. Most tests
// first set the tolerance, because the point coder takes its step from that shared state. The step
// is a hundredth of the tolerance, so tolerance 1.0 puts points on a grid of 0.01. The helpers
// below return closures that read one field and check it, and the table of written fields, the
// hand-built streams and some single cases share them.
class XKCodingsTest : public xktest::XKStateGuard {};

// A sentinel after every field shows that the reader took exactly the
// field's bits.
constexpr std::uint32_t kSentinel = 0b10110;

// One field to write, its expected bits and the closure that reads it back. Writing and reading
// run under the same tolerance, since the step itself is not part of the stream.
struct CodingRow {
    std::string what;
    // Point step for the row. The loop sets the tolerance to 100 times this value, so 0.01 stands
    // for tolerance 1.0. Rows for WriteQuantizedDouble pass their step to the call as well,
    // because that writer takes it as an argument.
    double step;
    std::function<std::uint32_t(RkXKSerialization&)> write;
    // Expected bits, with spaces between the parts of a field for the reader's eye; Strip takes
    // them out before the comparison. An empty string means that the field takes no bits at all.
    std::string bits;
    // Reads the field back and checks it.
    std::function<void(RkXKDeserialization&)> readBack;
};

// The start value 0xDEAD makes a reader that answers 1 without storing anything fail, which
// matters most for width 0, where a real 0 must be stored. ASSERT_EQ leaves only the closure, so
// the caller still goes on to its sentinel check after a failure here.
std::function<void(RkXKDeserialization&)> UnsignedBack(std::uint32_t width, std::uint32_t expected) {
    return [=](RkXKDeserialization& xk) {
        std::uint32_t v = 0xDEAD;
        ASSERT_EQ(ReadBits(xk, width, v), 1u);
        EXPECT_EQ(v, expected);
    };
}

// Reads a number that carries its own width: five bits give the count, then that many bits give
// the value. For 5 the stream is 00100 0101, a count of four and then the value in four bits.
std::function<void(RkXKDeserialization&)> SizedBack(std::uint32_t expected) {
    return [=](RkXKDeserialization& xk) {
        std::uint32_t v = 0xDEAD;
        ASSERT_EQ(ReadNumberOfBitsThenUnsignedInteger(xk, v), 1u);
        EXPECT_EQ(v, expected);
    };
}

// The width counts the sign bit. Width 3 therefore leaves two magnitude bits, and the largest
// value that can come back is 3 steps.
std::function<void(RkXKDeserialization&)> QuantizedBack(std::uint32_t width, double step, double expected) {
    return [=](RkXKDeserialization& xk) {
        double v = 12345.0;
        ASSERT_EQ(ReadQuantizedValue(xk, width, step, v), 1u);
        EXPECT_DOUBLE_EQ(v, expected);
    };
}

// The capture by value copies the point itself, not the reference, so a temporary such as
// Point3(0, 0, 0) in a table may be passed although the closure runs long after it is gone. The
// step is not captured: ReadCompressedPoint uses the tolerance in force when the closure runs.
std::function<void(RkXKDeserialization&)> PointBack(const Point3& expected) {
    return [=](RkXKDeserialization& xk) {
        Point3 p(7, 7, 7);
        ASSERT_EQ(ReadCompressedPoint(xk, p), 1u);
        EXPECT_DOUBLE_EQ(p.x, expected.x);
        EXPECT_DOUBLE_EQ(p.y, expected.y);
        EXPECT_DOUBLE_EQ(p.z, expected.z);
    };
}

// Signed fields are a sign bit followed by the magnitude, not two's complement: 1011 reads as sign
// 1 and magnitude 3, so -3. Width 1 has room for the sign only and reads as 0.
std::function<void(RkXKDeserialization&)> SignedBack(std::uint32_t width, std::int32_t expected) {
    return [=](RkXKDeserialization& xk) {
        std::int32_t v = 77;
        ASSERT_EQ(ReadSignedBits(xk, width, v), 1u);
        EXPECT_EQ(v, expected);
    };
}

TEST_F(XKCodingsTest, EveryCodingWritesItsExactBitsAndReadsBack) {
    // A point is a six-bit width followed by three signed magnitudes of that width. At step 0.01,
    // (1.0, -0.5, 0.004) is 100, -50 and 0 steps; 100 needs seven magnitude bits and a sign, so
    // the width is 8 (001000). The coordinates follow as 01100100, 10110010 and 00000000. Values
    // too large for a fixed width are clamped to its largest: 9 in three bits becomes 7.
    const std::vector<CodingRow> rows = {
        {"fixed 5 in 3", 0.01, [](RkXKSerialization& w) { return WriteFixedWidthUnsignedInteger(w, 5, 3); }, "101",
         UnsignedBack(3, 5)},
        {"fixed 9 in 3 saturates", 0.01, [](RkXKSerialization& w) { return WriteFixedWidthUnsignedInteger(w, 9, 3); },
         "111", UnsignedBack(3, 7)},
        {"fixed 0 bits writes nothing", 0.01,
         [](RkXKSerialization& w) { return WriteFixedWidthUnsignedInteger(w, 1, 0); }, "", UnsignedBack(0, 0)},
        {"fixed wider than a word", 0.01,
         [](RkXKSerialization& w) { return WriteFixedWidthUnsignedInteger(w, 5, 35); },
         std::string(32, '0') + "101", [](RkXKDeserialization& xk) {
             // The 35 bits are read as 3 and then 32, because ReadBits refuses a width above 32.
             // The value sits in the low word, so the leading part must be zero.
             std::uint32_t high = 9, low = 9;
             ASSERT_EQ(ReadBits(xk, 3, high), 1u);
             ASSERT_EQ(ReadBits(xk, 32, low), 1u);
             EXPECT_EQ(high, 0u);
             EXPECT_EQ(low, 5u);
         }},
        {"NB(0)", 0.01, [](RkXKSerialization& w) { return WriteNumberOfBitsThenUnsignedInteger(w, 0); }, "00001 0",
         SizedBack(0)},
        {"NB(4)", 0.01, [](RkXKSerialization& w) { return WriteNumberOfBitsThenUnsignedInteger(w, 4); }, "00011 100",
         SizedBack(4)},
        {"NB(5)", 0.01, [](RkXKSerialization& w) { return WriteNumberOfBitsThenUnsignedInteger(w, 5); },
         "00100 0101", SizedBack(5)},
        {"signed -3 in 4", 0.01, [](RkXKSerialization& w) { return WriteFixedWidthSignedInteger(w, -3, 4); }, "1011",
         SignedBack(4, -3)},
        {"signed 3 in 4", 0.01, [](RkXKSerialization& w) { return WriteFixedWidthSignedInteger(w, 3, 4); }, "0011",
         SignedBack(4, 3)},
        {"signed -9 in 3 saturates", 0.01,
         [](RkXKSerialization& w) { return WriteFixedWidthSignedInteger(w, -9, 3); }, "111", SignedBack(3, -3)},
        {"signed width 1 keeps the sign", 0.01,
         [](RkXKSerialization& w) { return WriteFixedWidthSignedInteger(w, -4, 1); }, "1", SignedBack(1, 0)},
        {"origin", 0.01, [](RkXKSerialization& w) { return WriteXKPoint(w, Point3(0, 0, 0)); }, "000001 0 0 0",
         PointBack(Point3(0, 0, 0))},
        {"3.7 steps in width 3 saturates", 1.0,
         [](RkXKSerialization& w) { return WriteQuantizedDouble(w, 3.7, 1.0, 3); }, "0 11",
         QuantizedBack(3, 1.0, 3.0)},
        {"-3.7 steps in width 3", 1.0, [](RkXKSerialization& w) { return WriteQuantizedDouble(w, -3.7, 1.0, 3); },
         "1 11", QuantizedBack(3, 1.0, -3.0)},
        // A negative value of no step is written unsigned: a signed zero
        // would read as -0.0, which writes unsigned again.
        {"-0.4 steps are an unsigned zero", 1.0,
         [](RkXKSerialization& w) { return WriteQuantizedDouble(w, -0.4, 1.0, 3); }, "0 00",
         QuantizedBack(3, 1.0, 0.0)},
        {"0.5 steps round down", 1.0, [](RkXKSerialization& w) { return WriteQuantizedDouble(w, 0.5, 1.0, 3); },
         "0 00", QuantizedBack(3, 1.0, 0.0)},
        {"0.5000001 steps round up", 1.0,
         [](RkXKSerialization& w) { return WriteQuantizedDouble(w, 0.5000001, 1.0, 3); }, "0 01",
         QuantizedBack(3, 1.0, 1.0)},
        {"composite curve id", 0.01, [](RkXKSerialization& w) { return WriteXKTypeCode(w, kRkXKCompositeCurveType); },
         "1 1101",
         [](RkXKDeserialization& xk) {
             // In 1 1101 the first bit announces a curve. The next two, 11, are no kind of their
             // own but lead to two further bits, and 01 there is the composite.
             std::uint32_t t = 0;
             ASSERT_EQ(ReadXKTypeCode(xk, t), 1u);
             EXPECT_EQ(t, kRkXKCompositeCurveType);
         }},
        {"(1.0, -0.5, 0.004) at step 0.01", 0.01,
         [](RkXKSerialization& w) { return WriteXKPoint(w, Point3(1.0, -0.5, 0.004)); },
         "001000 01100100 10110010 00000000", PointBack(Point3(1.0, -0.5, 0.0))},
        // The width holds the largest coordinate as it is rounded, not as it
        // is truncated: 0.78 steps are 1, 3.6 steps are 4.
        {"0.78 steps take a magnitude bit", 0.01,
         [](RkXKSerialization& w) { return WriteXKPoint(w, Point3(0.0078, -0.001, 0)); }, "000010 01 00 00",
         PointBack(Point3(0.01, 0.0, 0.0))},
        {"3.6 steps round up to 4 in width 4", 0.01,
         [](RkXKSerialization& w) { return WriteXKPoint(w, Point3(0.036, 0, 0)); }, "000100 0100 0000 0000",
         PointBack(Point3(0.04, 0, 0))},
    };
    for (const CodingRow& row : rows) {
        SCOPED_TRACE(row.what);
        // Must come before both the write and the read back: the point coder takes its step from
        // this state on each side, and a different step would scale the coordinates.
        SetXKToleranceState(row.step * 100);
        std::uint32_t answer = 0;
        const std::vector<std::uint8_t> bytes = Written([&](RkXKSerialization& xk) {
            answer = row.write(xk);
            WriteFixedWidthUnsignedInteger(xk, kSentinel, 5);
        });
        EXPECT_EQ(answer, 1u);
        const std::string expected = Strip(row.bits);
        const std::string bits = BitsOf(bytes);
        // At least, not exactly, because the stream is whole bytes and padding may follow the
        // sentinel. The check is fatal so that the substrings below stay within the string.
        ASSERT_GE(bits.size(), expected.size() + 5);
        EXPECT_EQ(bits.substr(0, expected.size()), expected);
        EXPECT_EQ(bits.substr(expected.size(), 5), "10110");

        // One reader serves both the field and the sentinel. If the field's reader took a bit too
        // many or too few, the sentinel would come out shifted and differ from 10110.
        XKRead read(bytes);
        row.readBack(read.xk());
        std::uint32_t sentinel = 0;
        ASSERT_EQ(ReadBits(read.xk(), 5, sentinel), 1u);
        EXPECT_EQ(sentinel, kSentinel);
        EXPECT_EQ(read.Status(), 0u);
    }
}

// Failure is reported by an answer of 0, in contrast to the fixed-width writers above, which clamp
// a value that is merely too large. What fails here has no representation at all: a width outside
// the range, a value that is not a number, a step of zero or an id without a code.
TEST_F(XKCodingsTest, ValuesWithoutACodingFailTheWrite) {
    SetXKToleranceState(1.0);
    struct Row {
        std::string what;
        std::function<std::uint32_t(RkXKSerialization&)> write;
    };
    // The first row sits just past a limit. 2^30 needs 31 bits by the library's count, the most
    // that a five-bit count can announce, and 2^30 + 1 needs 32. The 2^32 steps fail even in width
    // 40, so the magnitude is bound to 32 bits whatever the width. The id for no face kind cannot
    // be written, although its code 15 can be read.
    const std::vector<Row> rows = {
        {"NB above 2^30", [](RkXKSerialization& w) { return WriteNumberOfBitsThenUnsignedInteger(w, (1u << 30) + 1); }},
        {"signed width 0", [](RkXKSerialization& w) { return WriteFixedWidthSignedInteger(w, 1, 0); }},
        {"signed width 33", [](RkXKSerialization& w) { return WriteFixedWidthSignedInteger(w, 1, 33); }},
        {"quantized width 0", [](RkXKSerialization& w) { return WriteQuantizedDouble(w, 1.0, 1.0, 0); }},
        {"quantized width 64", [](RkXKSerialization& w) { return WriteQuantizedDouble(w, 1.0, 1.0, 64); }},
        {"quantized 2^32 steps", [](RkXKSerialization& w) { return WriteQuantizedDouble(w, 4294967296.0, 1.0, 40); }},
        {"quantized NaN", [](RkXKSerialization& w) { return WriteQuantizedDouble(w, NAN, 1.0, 8); }},
        {"quantized step 0", [](RkXKSerialization& w) { return WriteQuantizedDouble(w, 1.0, 0.0, 8); }},
        {"type id without code", [](RkXKSerialization& w) { return WriteXKTypeCode(w, kRkXKNoFaceKindType); }},
        {"plain B-spline face id", [](RkXKSerialization& w) { return WriteXKTypeCode(w, kRkXKBSplineSurfaceType); }},
    };
    for (const Row& row : rows) {
        // Starts at the success value, so the row passes only if the writer really answers 0.
        std::uint32_t answer = 1;
        Written([&](RkXKSerialization& xk) { answer = row.write(xk); });
        EXPECT_EQ(answer, 0u) << row.what;
    }
    // Without an owner nothing can be written.
    RkXKSerialization unbound;
    EXPECT_EQ(WriteFixedWidthUnsignedInteger(unbound, 1, 1), 0u);
    EXPECT_EQ(WriteXKPoint(unbound, Point3(0, 0, 0)), 0u);
    EXPECT_EQ(unbound.WriteBoolean(1), 0u);
}

TEST_F(XKCodingsTest, APointBeyond2To30StepsIsWidth31AndThreeDoubles) {
    SetXKToleranceState(1.0);
    // With tolerance 1.0 the step is 0.01, so 1e9 is 1e11 steps, far above 2^30. One such
    // coordinate is enough to send all three as doubles, including -2, which would have fitted
    // easily.
    const Point3 p(1e9, -2, 0.5);
    const std::vector<std::uint8_t> written = Written([&](RkXKSerialization& xk) {
        EXPECT_EQ(WriteXKPoint(xk, p), 1u);
        WriteFixedWidthUnsignedInteger(xk, kSentinel, 5);
    });
    // The expected stream is put together from the plain writers, so the comparison covers the
    // layout without spelling out the bits of a double.
    const std::vector<std::uint8_t> expected = Written([&](RkXKSerialization& xk) {
        WriteFixedWidthUnsignedInteger(xk, 31, 6);
        xk.WriteDouble(p.x);
        xk.WriteDouble(p.y);
        xk.WriteDouble(p.z);
        WriteFixedWidthUnsignedInteger(xk, kSentinel, 5);
    });
    EXPECT_EQ(BitsOf(written), BitsOf(expected));
    XKRead read(written);
    PointBack(p)(read.xk());
    std::uint32_t sentinel = 0;
    ASSERT_EQ(ReadBits(read.xk(), 5, sentinel), 1u);
    EXPECT_EQ(sentinel, kSentinel);
}

TEST_F(XKCodingsTest, AnInfiniteOrStepLessPointTravelsAsDoubles) {
    for (const double step : {0.0, 0.01}) {
        SetXKToleranceState(step * 100);
        // Two separate reasons lead to doubles. With step 0 an ordinary point has no grid to be
        // counted on, and with step 0.01 the infinite x has no number of steps.
        const Point3 p(step == 0.0 ? 1.0 : INFINITY, 2.0, 3.0);
        const std::vector<std::uint8_t> bytes = Written([&](RkXKSerialization& xk) { EXPECT_EQ(WriteXKPoint(xk, p), 1u); });
        // 31 in six bits, the width that announces doubles. The same marker serves both cases, so
        // the reader needs no knowledge of why the point was not quantised.
        EXPECT_EQ(BitsOf(bytes).substr(0, 6), "011111") << step;
        XKRead read(bytes);
        Point3 back;
        ASSERT_EQ(ReadCompressedPoint(read.xk(), back), 1u);
        // Plain equality is right here, even for infinity, because a double is carried without
        // rounding.
        EXPECT_EQ(back.x, p.x);
        EXPECT_EQ(back.z, 3.0);
    }
}

TEST_F(XKCodingsTest, HandBuiltFieldsReadAsTheLayoutSays) {
    SetXKToleranceState(0.1);
    struct Row {
        std::string what;
        std::string bits;
        std::function<void(RkXKDeserialization&)> read;
    };
    // Several of these streams are ones the writers do not produce: a signed zero, a point of
    // width 0 (the origin is written with width 1), and the value 1 spread over 31 bits. The
    // reader has to accept them all the same, so they are spelled out by hand.
    const std::vector<Row> rows = {
        {"width 3 101 is 5", "101", UnsignedBack(3, 5)},
        {"width 0 is 0 and takes no bit", "", UnsignedBack(0, 0)},
        {"signed 1011 is -3", "1011", SignedBack(4, -3)},
        {"signed 0011 is 3", "0011", SignedBack(4, 3)},
        {"sign 1 magnitude 0 is negative zero", "1 000",
         [](RkXKDeserialization& xk) {
             // Equality cannot tell 0.0 from -0.0, so the sign bit is checked on its own. The
             // reader keeps the sign of a zero magnitude, which is why the writer avoids writing
             // one.
             double v = 5.0;
             ASSERT_EQ(ReadQuantizedValue(xk, 4, 0.25, v), 1u);
             EXPECT_EQ(v, 0.0);
             EXPECT_TRUE(std::signbit(v));
         }},
        {"width 2 on step 0.001", "01 11 00",
         [](RkXKDeserialization& xk) {
             // Width 2 is a sign and one magnitude bit: 01 is one step up, 11 one step down and 00
             // zero. The step is given to the call here and does not depend on the tolerance.
             Point3 p(9, 9, 9);
             ASSERT_EQ(ReadQuantizedVector(xk, 2, 0.001, p), 1u);
             EXPECT_DOUBLE_EQ(p.x, 0.001);
             EXPECT_DOUBLE_EQ(p.y, -0.001);
             EXPECT_EQ(p.z, 0.0);
         }},
        {"compressed point width 2 on the step", "000010 01 11 00", PointBack(Point3(0.001, -0.001, 0))},
        {"compressed point width 0 is the origin", "000000", PointBack(Point3(0, 0, 0))},
        {"NB width 0 takes 5 bits", "00000", SizedBack(0)},
        {"NB width 31", "11111" + std::string(30, '0') + "1", SizedBack(1)},
        {"face code 15 reads as no face kind", "0 1111",
         [](RkXKDeserialization& xk) {
             std::uint32_t t = 0;
             ASSERT_EQ(ReadXKTypeCode(xk, t), 1u);
             EXPECT_EQ(t, kRkXKNoFaceKindType);
         }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        XKRead read(Strip(row.bits) + "10110");
        row.read(read.xk());
        std::uint32_t sentinel = 0;
        ASSERT_EQ(ReadBits(read.xk(), 5, sentinel), 1u);
        EXPECT_EQ(sentinel, kSentinel);
    }
}

TEST_F(XKCodingsTest, WidthsFrom31To63AnnounceThreeDoubles) {
    SetXKToleranceState(0.1);
    // The lowest, a middle and the highest width that six bits can hold in this range. The point
    // writer was seen to use 31, but the reader must treat the others alike.
    for (const std::uint32_t width : {31u, 40u, 63u}) {
        const std::vector<std::uint8_t> bytes = Written([&](RkXKSerialization& xk) {
            WriteFixedWidthUnsignedInteger(xk, width, 6);
            xk.WriteDouble(-1.25);
            xk.WriteDouble(1e300);
            xk.WriteDouble(0.0);
            WriteFixedWidthUnsignedInteger(xk, kSentinel, 5);
        });
        XKRead read(bytes);
        PointBack(Point3(-1.25, 1e300, 0.0))(read.xk());
        std::uint32_t sentinel = 0;
        ASSERT_EQ(ReadBits(read.xk(), 5, sentinel), 1u);
        EXPECT_EQ(sentinel, kSentinel) << width;
    }
}

TEST_F(XKCodingsTest, DamagedWidthsAndTheEndOfTheDataLeaveOutputsAlone) {
    SetXKToleranceState(0.1);
    // The bool tells whether the output kept its start value. It is set by the closure because
    // each reader has its own output type.
    struct Row {
        std::string what;
        std::string bits;
        // Answers the reader's result; the output must keep its start value.
        std::function<std::uint32_t(RkXKDeserialization&, bool&)> read;
    };
    // Streams are padded to whole bytes, so a row meant to run out must ask for more than the
    // padding gives: "10" becomes eight bits and the read asks for nine. Rows about a bad width
    // have to fail because of the width itself.
    const std::vector<Row> rows = {
        {"unsigned past the end", "10", [](RkXKDeserialization& xk, bool& kept) {
             std::uint32_t v = 42;
             const std::uint32_t r = ReadBits(xk, 9, v);
             kept = v == 42;
             return r;
         }},
        {"unsigned width 33", "1111", [](RkXKDeserialization& xk, bool& kept) {
             std::uint32_t v = 42;
             const std::uint32_t r = ReadBits(xk, 33, v);
             kept = v == 42;
             return r;
         }},
        {"signed width 0", "1111", [](RkXKDeserialization& xk, bool& kept) {
             std::int32_t v = 42;
             const std::uint32_t r = ReadSignedBits(xk, 0, v);
             kept = v == 42;
             return r;
         }},
        {"signed past the end", "1", [](RkXKDeserialization& xk, bool& kept) {
             std::int32_t v = 42;
             const std::uint32_t r = ReadSignedBits(xk, 10, v);
             kept = v == 42;
             return r;
         }},
        {"quantized width 0", "1111", [](RkXKDeserialization& xk, bool& kept) {
             double v = 42;
             const std::uint32_t r = ReadQuantizedValue(xk, 0, 1.0, v);
             kept = v == 42;
             return r;
         }},
        {"quantized width 33 decodes no signed magnitude", std::string(40, '1'),
         [](RkXKDeserialization& xk, bool& kept) {
             // Width 33 would be a sign and 32 magnitude bits. Forty ones are supplied, so there
             // is no lack of data and the refusal can only come from the width.
             double v = 42;
             const std::uint32_t r = ReadQuantizedValue(xk, 33, 1.0, v);
             kept = v == 42;
             return r;
         }},
        {"vector short in z", "011 011", [](RkXKDeserialization& xk, bool& kept) {
             // The six bits are padded to eight, so x and y are complete while z has two of its
             // three bits. Neither x nor y may be stored then: the output changes only once the
             // whole vector has been read.
             Point3 p(4, 4, 4);
             const std::uint32_t r = ReadQuantizedVector(xk, 3, 1.0, p);
             kept = p.x == 4 && p.y == 4 && p.z == 4;
             return r;
         }},
        {"NB short", "11111 1", [](RkXKDeserialization& xk, bool& kept) {
             // The count announces 31 bits, and only three are left in the byte.
             std::uint32_t v = 42;
             const std::uint32_t r = ReadNumberOfBitsThenUnsignedInteger(xk, v);
             kept = v == 42;
             return r;
         }},
        {"type code short", "0000000 1", [](RkXKDeserialization& xk, bool& kept) {
             // Seven bits are skipped so that the last bit of the byte is the curve flag and the
             // rest of the code lies past the end.
             std::uint32_t skipped = 0;
             EXPECT_EQ(ReadBits(xk, 7, skipped), 1u);
             std::uint32_t t = 42;
             const std::uint32_t r = ReadXKTypeCode(xk, t);
             kept = t == 42;
             return r;
         }},
        {"one bit past the end", "", [](RkXKDeserialization& xk, bool& kept) {
             std::uint8_t b = 42;
             // Reading past the padding of the one byte there is.
             for (int i = 0; i < 8; ++i) {
                 xk.ReadBit(&b);
             }
             // The eight reads before have overwritten the value, so it is set again; otherwise
             // the check that a failed read leaves it alone would mean nothing.
             b = 42;
             const std::uint32_t r = xk.ReadBit(&b);
             kept = b == 42;
             return r;
         }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // A short stream: exactly the bytes of the bits, zero-padded.
        std::vector<std::uint8_t> bytes = xktest::BytesOf(row.bits);
        // The stream needs one byte even for an empty row: the last row reads its eight bits
        // before it tries the ninth.
        if (bytes.empty()) {
            bytes.push_back(0);
        }
        XKRead read(bytes);
        bool kept = false;
        EXPECT_EQ(row.read(read.xk(), kept), 0u);
        EXPECT_TRUE(kept);
        // The failure is also recorded in the reader's status, so it can still be seen after a
        // caller has dropped the answer.
        EXPECT_NE(read.Status(), 0u);
    }
}

TEST_F(XKCodingsTest, APointCutInItsDoublesLeavesTheOutputAlone) {
    std::vector<std::uint8_t> bytes = Written([](RkXKSerialization& xk) {
        WriteFixedWidthUnsignedInteger(xk, 31, 6);
        xk.WriteDouble(1.5);
        xk.WriteDouble(2.75);
        xk.WriteDouble(-3.125);
    });
    // Leaves at least two bytes after the cut, so the six-bit width survives and the failure falls
    // in the doubles rather than in the header.
    ASSERT_GT(bytes.size(), 4u);
    bytes.resize(bytes.size() - 3);
    XKRead read(bytes);
    // All three coordinates start at 4 and must still be 4 afterwards, so a point of which only
    // the first doubles were read is not handed out in part.
    Point3 p(4, 4, 4);
    EXPECT_EQ(ReadCompressedPoint(read.xk(), p), 0u);
    EXPECT_EQ(p.x, 4.0);
    EXPECT_EQ(p.y, 4.0);
    EXPECT_EQ(p.z, 4.0);
    EXPECT_NE(read.Status(), 0u);
}

TEST_F(XKCodingsTest, TheCurveCode1111NamesNoKind) {
    // The invalid code is followed directly by a valid one, 0 0001. Had the reader stepped back on
    // failure, the second call would meet 1 1111 again.
    XKRead read("1 1111 0 0001");
    std::uint32_t t = 42;
    EXPECT_EQ(ReadXKTypeCode(read.xk(), t), 0u);
    EXPECT_EQ(t, 42u);
    // The code's bits are consumed: the next code reads.
    ASSERT_EQ(ReadXKTypeCode(read.xk(), t), 1u);
    EXPECT_EQ(t, kRkXKFaceEndType);
}

TEST_F(XKCodingsTest, TypeCodesRoundTrip) {
    struct Row {
        std::uint32_t type;
        std::string bits;
    };
    // Faces and end marks take a 0 and four bits. Curves take a 1 and two bits, so the common
    // kinds need three bits in all; 11 is kept as the way to two more bits, which is why the rarer
    // curve kinds take five.
    const std::vector<Row> rows = {
        {kRkXKLoopEndType, "0 0000"},           {kRkXKFaceEndType, "0 0001"},
        {kRkXKIsoPlaneType, "0 0010"},          {kRkXKIsoCylinderType, "0 0011"},
        {kRkXKIsoTorusType, "0 0100"},          {kRkXKIsoSphereType, "0 0101"},
        {kRkXKIsoConeType, "0 0110"},           {kRkXKIsoBSplineSurfaceType, "0 0111"},
        {kRkXKAnaPlaneType, "0 1000"},          {kRkXKAnaCylinderType, "0 1001"},
        {kRkXKAnaTorusType, "0 1010"},          {kRkXKAnaSphereType, "0 1011"},
        {kRkXKAnaConeType, "0 1100"},           {kRkXKAnaBSplineSurfaceType, "0 1101"},
        {kRkXKAnaGenericFaceType, "0 1110"},    {kRkXKLineType, "1 00"},
        {kRkXKCircleType, "1 01"},              {kRkXKBSplineHermiteCurveType, "1 10"},
        {kRkXKReservedCurveType1, "1 1100"},    {kRkXKCompositeCurveType, "1 1101"},
        {kRkXKReservedCurveType2, "1 1110"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.type);
        const std::vector<std::uint8_t> bytes = Written([&](RkXKSerialization& xk) {
            EXPECT_EQ(WriteXKTypeCode(xk, row.type), 1u);
            WriteFixedWidthUnsignedInteger(xk, kSentinel, 5);
        });
        const std::string expected = Strip(row.bits);
        // Comparing the sentinel straight after the code fixes the length of the code as well as
        // its value.
        EXPECT_EQ(BitsOf(bytes).substr(0, expected.size() + 5), expected + "10110");
        XKRead read(bytes);
        std::uint32_t type = 0;
        ASSERT_EQ(ReadXKTypeCode(read.xk(), type), 1u);
        EXPECT_EQ(type, row.type);
        std::uint32_t sentinel = 0;
        ASSERT_EQ(ReadBits(read.xk(), 5, sentinel), 1u);
        EXPECT_EQ(sentinel, kSentinel);
    }
}

TEST_F(XKCodingsTest, GridSnapsAndBitCounts) {
    const double step = 0.01;
    // Halves go away from zero here, on both sides. WriteQuantizedDouble differs: it takes 0.5
    // steps down to 0, so the two roundings cannot be exchanged.
    EXPECT_EQ(SnapToGrid(0.5, 1.0), 1.0);
    EXPECT_EQ(SnapToGrid(-0.5, 1.0), -1.0);
    EXPECT_DOUBLE_EQ(SnapToGrid(0.0149, step), 0.01);
    EXPECT_EQ(SnapToGrid(0.0, step), 0.0);
    // Zero snaps to -0.0, which the equality above cannot see.
    EXPECT_TRUE(std::signbit(SnapToGrid(0.0, step)));
    EXPECT_EQ(SnapToGrid(5e7, step), 5e7);           // beyond 4294967295 steps
    EXPECT_EQ(SnapToGrid(1.25, 0.0), 1.25);          // no grid at all
    EXPECT_FLOAT_EQ(SnapToGridFloat(0.5f, 1.0f), 1.0f);
    EXPECT_FLOAT_EQ(SnapToGridFloat(-2.4f, 1.0f), -2.0f);
    EXPECT_EQ(SnapToGridFloat(1e10f, 1.0f), 1e10f);
    Point3 out;
    // The function returns the output it was given, so a call can be used directly as an argument.
    // In steps of 0.01 the coordinates are 1.4, -2.6 and 0.51, which snap to 1, -3 and 1.
    const Point3& same = SnapPointToGrid(out, Point3(0.014, -0.026, 0.0051), step);
    EXPECT_EQ(&same, &out);
    EXPECT_DOUBLE_EQ(out.x, 0.01);
    EXPECT_DOUBLE_EQ(out.y, -0.03);
    EXPECT_DOUBLE_EQ(out.z, 0.01);

    // The count is one more than the base-2 logarithm rounded up, and not the shortest binary
    // length: 4 takes three bits, but 5 takes four although 101 would hold it. 0 counts as one
    // bit, and the largest word gives 33, more than the word itself has.
    const std::vector<std::pair<std::uint32_t, std::uint32_t>> unsignedRows = {
        {0, 1}, {1, 1}, {2, 2}, {3, 3}, {4, 3}, {5, 4}, {8, 4}, {9, 5}, {0x80000000u, 32}, {0xFFFFFFFFu, 33}};
    for (const auto& [value, bits] : unsignedRows) {
        EXPECT_EQ(NumberOfBitsOfUnsignedInteger(value), bits) << value;
    }
    // The signed count adds one for the sign to the count of the magnitude: 0 gives 1 + 1, and -3
    // gives 3 + 1. The smallest integer has magnitude 2^31, which no positive 32-bit integer
    // holds, and still has to give 32 + 1.
    EXPECT_EQ(NumberOfBitsOfSignedInteger(0), 2u);
    EXPECT_EQ(NumberOfBitsOfSignedInteger(-3), 4u);
    EXPECT_EQ(NumberOfBitsOfSignedInteger(std::numeric_limits<std::int32_t>::min()), 33u);

    EXPECT_EQ(PowerOfInteger(2.0, 10), 1024.0);
    EXPECT_EQ(PowerOfInteger(2.0, -2), 0.25);
    EXPECT_EQ(PowerOfInteger(3.0, 0), 1.0);
    EXPECT_EQ(PowerOfInteger(-2.0, 3), -8.0);
    // The exponent has no positive counterpart in 32 bits, so it cannot simply be negated. The
    // result is far below the smallest double and comes out as 0.
    EXPECT_EQ(PowerOfInteger(2.0, std::numeric_limits<std::int32_t>::min()), 0.0);
}

TEST_F(XKCodingsTest, QuantizeToToleranceCountsTheSignedBits) {
    SetXKTolerance(0.5);
    struct Row {
        double value;
        std::int32_t result;
        std::uint8_t bits;
        std::int32_t integer;
    };
    // With tolerance 0.5, -2.0 is -4 steps and takes 4 bits, while 0.25 is half a step and rounds
    // to 1. 5e8 is 1e9 steps and would need 32 bits, which is refused. A refusal still sets the
    // bit count, to the needed 32 or to 31 for values out of reach or not numbers, but leaves the
    // integer at 99.
    const std::vector<Row> rows = {
        {0.0, 0, 2, 0},       {0.25, 0, 2, 1},          {-0.74, 0, 2, -1},
        {-2.0, 0, 4, -4},     {1e8, 0, 30, 200000000},  {5e8, -1, 32, 99},
        {1e12, -1, 31, 99},   {NAN, -1, 31, 99},
    };
    for (const Row& row : rows) {
        std::uint8_t bits = 0;
        std::int32_t integer = 99;
        EXPECT_EQ(QuantizeToTolerance(row.value, bits, integer), row.result) << row.value;
        EXPECT_EQ(bits, row.bits) << row.value;
        EXPECT_EQ(integer, row.integer) << row.value;
    }
}

}  // namespace
