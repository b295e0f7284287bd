// The compressed curve records: each kind's record bit for bit, the
// stand-alone record read back into exact curves, the rebuild of every kind
// from its end points, and damaged or hostile records.

#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "serialization/compressed/XKStreams.h"
#include "base/RkXKTypeIds.h"
#include "base/util/RkXKTolerances.h"
#include "rkgeom/core/RkgAxis2Placement.h"
#include "rkgeom/core/RkgGeometryCodes.h"
#include "rkgeom/curves/RkgBSplineCurve.h"
#include "rkgeom/curves/RkgLine.h"
#include "rkgeom/stream/RkgInputBuffer.h"
#include "rkgeom/stream/RkgSchema.h"
#include "serialization/compressed/core/RkXKReadState.h"
#include "serialization/compressed/curves/RkXKCurves.h"
#include "support/CountingAllocator.h"
#include "support/TopologyBuilders.h"
#include "topology/RkCoEdge.h"

using xktest::BitsOf;
using xktest::Strip;
using xktest::Written;
using xktest::XKRead;

namespace {


// Frees what the records registered, whatever a test left.
class XKCurveTest : public xktest::XKStateGuard {
protected:
    // A tolerance of 1 gives the step of 0.01, a hundredth of it, in which the records below store
    // their points. The expected bit strings depend on it.
    void SetUp() override {
        XKStateGuard::SetUp();
        SetXKToleranceState(1.0);
    }
    // Records read from a stream are registered in a list outside the test object. They are
    // released here even if a failed assertion made the test return before its own call.
    void TearDown() override {
        DeleteRegisteredXKObjects();
        XKStateGuard::TearDown();
    }
};

// The bits a write leaves, padding included.
std::string WrittenBits(const std::function<std::uint32_t(RkXKSerialization&)>& write, std::uint32_t& answer) {
    // The answer travels through the reference because Written hands back bytes alone. The bit
    // string covers whole bytes, so it can be longer than the record.
    return BitsOf(Written([&](RkXKSerialization& xk) { answer = write(xk); }));
}

void ExpectPoint(const Point3& got, const Point3& want, double tolerance = 1e-9) {
    EXPECT_NEAR(got.x, want.x, tolerance);
    EXPECT_NEAR(got.y, want.y, tolerance);
    EXPECT_NEAR(got.z, want.z, tolerance);
}

// An assertion that returns early cannot be used in a function with a return value, so a failed
// evaluation is recorded and the test goes on with whatever `p` holds.
Point3 At(const RkgCurve& curve, double t) {
    Point3 p;
    EXPECT_EQ(curve.EvaluatePoint(t, nullptr, 0, p), 0);
    return p;
}

// The spaces in the expected bits separate the fields for the reader and are stripped before the
// comparison.
struct WriteRow {
    std::string what;
    std::function<std::uint32_t(RkXKSerialization&)> write;
    // Expected bits, or empty when the write must fail.
    std::string bits;
};

// A point is a six-bit width followed by three coordinates of that width, which makes the origin
// nine bits. A line is therefore 1 + 3 + 9 + 9 = 22 bits: the presence bit, the code 100 and two
// ends. Records inside a face leave out presence, code and ends.
TEST_F(XKCurveTest, EveryKindWritesItsRecordBitForBit) {
    // Step 0.01, Hermite step 0.5; the origin is "000001 0 0 0".
    const std::string origin = "000001 0 0 0";
    RkgArray<Point3> two(2);
    RkgArray<Point3> twoTangents(2);
    // At the Hermite step of 0.5 these components become 1, 0 and -1, which the two-bit fields of
    // the expected record show as 01, 00 and 11.
    twoTangents.data[0] = Point3(0.5, 0, -0.5);
    const std::vector<WriteRow> rows = {
        {"reference 5 at width 3",
         [](RkXKSerialization& w) {
             w.indexWidth = 3;
             RkXKCurve reference;
             // The record of a reference is a 0 bit and the index at the stream's index width: 5
             // in three bits is 101.
             reference.index = 5;
             return reference.Write(w, nullptr, Point3(), Point3());
         },
         "0 101"},
        {"reference without index",
         [](RkXKSerialization& w) {
             w.indexWidth = 3;
             // A new curve has the index 0xFFFFFFFF, which means that none was given, so the write
             // is refused instead of storing a cut-off number.
             return RkXKCurve().Write(w, nullptr, Point3(), Point3());
         },
         ""},
        {"line", [](RkXKSerialization& w) { return RkXKLine().Write(w, nullptr, Point3(), Point3()); },
         "1 100 " + origin + origin},
        {"classical circle inside a face record",
         [](RkXKSerialization& w) {
             // The third argument 0 selects the form used inside a face. The circle kinds then
             // begin with a prefix code: 0 for the classical circle, 1 0 for the circle through a
             // point and 1 1 for the full circle. The last argument is the closing bit, 1 here.
             return RkXKClassicalCircle(Point3(), Point3(), 0, Point3(), 1).Write(w, nullptr, Point3(), Point3());
         },
         "0 " + origin + " 1"},
        {"stand-alone classical circle",
         [](RkXKSerialization& w) {
             // With the third argument 1 the record carries the presence bit, the code 101 and
             // both ends in front of the centre. The kind bit 0 stands between the code and the
             // points.
             return RkXKClassicalCircle(Point3(), Point3(), 1, Point3(), 0).Write(w, nullptr, Point3(), Point3());
         },
         "1 101 0 " + origin + origin + origin + " 0"},
        {"circle through a point",
         [](RkXKSerialization& w) {
             return RkXKLineUpPointsCircle(Point3(), Point3(), 0, Point3()).Write(w, nullptr, Point3(), Point3());
         },
         "1 0 " + origin},
        {"full circle",
         [](RkXKSerialization& w) {
             // Two points follow the prefix, the centre and the axis, because a circle whose start
             // and end coincide leaves its plane open.
             return RkXKSameVerticesCircle(Point3(), Point3(), 0, Point3(), Point3())
                 .Write(w, nullptr, Point3(), Point3());
         },
         "1 1 " + origin + origin},
        {"two-node Hermite",
         [&](RkXKSerialization& w) {
             // The record gives the node count as a four-bit width and then the count, 0010 and 10
             // for two nodes. No point difference is stored, since both nodes are the curve's
             // ends; just the six tangent components follow the two width fields.
             return RkXKBSplineHermiteCurve(Point3(), Point3(), two, twoTangents, 2, 2)
                 .Write(w, nullptr, Point3(), Point3());
         },
         "1 110 " + origin + origin + " 0010 10 000010 000010 01 00 11 00 00 00"},
        {"16385 nodes",
         [](RkXKSerialization& w) {
             // One node more than 2^14, which the writer refuses.
             RkgArray<Point3> many(16385);
             return RkXKBSplineHermiteCurve(Point3(), Point3(), many, many, 2, 2).Write(w, nullptr, Point3(),
                                                                                      Point3());
         },
         ""},
        {"no node",
         [](RkXKSerialization& w) {
             return RkXKBSplineHermiteCurve(Point3(), Point3(), RkgArray<Point3>(), RkgArray<Point3>(), 2, 2)
                 .Write(w, nullptr, Point3(), Point3());
         },
         ""},
    };
    for (const WriteRow& row : rows) {
        SCOPED_TRACE(row.what);
        // Starts at 7, so a write that reports neither success nor failure is noticed.
        std::uint32_t answer = 7;
        const std::string bits = WrittenBits(row.write, answer);
        if (row.bits.empty()) {
            EXPECT_EQ(answer, 0u);
            continue;
        }
        EXPECT_EQ(answer, 1u);
        const std::string want = Strip(row.bits);
        ASSERT_GE(bits.size(), want.size());
        EXPECT_EQ(bits.substr(0, want.size()), want);
        // A record is filled up with zeros to whole bytes, 22 bits to 24 for a line. A further 1
        // would be data that the expected record does not know.
        EXPECT_EQ(bits.find('1', want.size()), std::string::npos) << "only padding follows";
    }
}

// A record written by the kind's own writer and read back through the
// stand-alone reader gives the exact curve the kind rebuilds.
TEST_F(XKCurveTest, StandAloneRecordsReadBackAsTheirExactCurves) {
    struct Row {
        std::string what;
        // A function instead of an object, so that the record is created inside the write callback
        // and released there by its counted pointer.
        std::function<RkXKCurve*()> make;
        Point3 start;
        Point3 end;
        std::uint32_t rkgType;
        Point3 middle;  // at the middle of the interval
    };
    RkgArray<Point3> differences(3);
    // The nodes are (0, 0, 0), (1, 1, 0) and (2, 0, 0). The middle one is stored as its difference
    // from the node before, while the first and last come from the record's ends, so their entries
    // can stay zero.
    differences.data[1] = Point3(1, 1, 0);
    RkgArray<Point3> tangents(3);
    tangents.data[0] = Point3(1, 0, 0);
    tangents.data[1] = Point3(1, 0, 0);
    tangents.data[2] = Point3(1, 0, 0);
    const std::vector<Row> rows = {
        {"line", [] { return new RkXKLine(); }, Point3(1, 2, 3), Point3(4, 6, 3), RkgTypeLine, Point3(2.5, 4, 3)},
        {"quarter arc",
         [] { return new RkXKClassicalCircle(Point3(), Point3(), 1, Point3(0, 0, 0), 0); }, Point3(1, 0, 0),
         Point3(0, 1, 0), RkgTypeCircle, Point3(std::sqrt(0.5), std::sqrt(0.5), 0)},
        {"half circle through a point",
         [] { return new RkXKLineUpPointsCircle(Point3(), Point3(), 1, Point3(0, 1, 0)); }, Point3(1, 0, 0),
         Point3(-1, 0, 0), RkgTypeCircle, Point3(0, 1, 0)},
        {"full circle",
         [] { return new RkXKSameVerticesCircle(Point3(), Point3(), 1, Point3(0, 0, 0), Point3(0, 0, 2)); },
         Point3(2, 0, 0), Point3(2, 0, 0), RkgTypeCircle, Point3(-2, 0, 0)},
        {"Hermite through three nodes",
         [&] { return new RkXKBSplineHermiteCurve(Point3(), Point3(), differences, tangents, 4, 4); },
         Point3(0, 0, 0), Point3(2, 0, 0), RkgTypeBSplineCurve, Point3(1, 1, 0)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const std::vector<std::uint8_t> bytes = Written([&](RkXKSerialization& xk) {
            RkgCountedPtr<RkXKCurve> curve(row.make());
            // The ends handed to Write go into the record. The ones given to the constructors are
            // zero and would produce other curves.
            ASSERT_EQ(curve->Write(xk, nullptr, row.start, row.end), 1u);
            // Five known bits directly behind the record. Reading them back unchanged shows that
            // the reader stopped neither early nor late.
            ASSERT_EQ(WriteFixedWidthUnsignedInteger(xk, 0b10110, 5), 1u);
        });
        XKRead r(bytes);
        RkgCurve* raw = nullptr;
        ASSERT_EQ(ReadXKCurveRecord(r.xk(), raw), 1u);
        RkgCountedPtr<RkgCurve> curve(raw);
        ASSERT_TRUE(curve);
        EXPECT_EQ(curve->GetType(), row.rkgType);
        // The checks can be far tighter than the step of 0.01, because the stored coordinates are
        // whole multiples of it and lose nothing.
        const Interval range = curve->GetInterval();
        ExpectPoint(At(*curve, range.min), row.start, 1e-6);
        ExpectPoint(At(*curve, range.max), row.end, 1e-6);
        if (row.rkgType != RkgTypeBSplineCurve) {
            ExpectPoint(At(*curve, (range.min + range.max) / 2), row.middle, 1e-6);
        } else {
            // The middle node is a knot: the curve passes through it.
            RkgArray<double> knots;
            RkgArray<std::uint32_t> multiplicities;
            static_cast<const RkgBSplineCurve&>(*curve).GetMultiplicities(knots, multiplicities);
            // One distinct knot for each of the three nodes. The check comes first because the
            // next line reads the second knot.
            ASSERT_EQ(knots.size, 3u);
            ExpectPoint(At(*curve, knots.data[1]), row.middle, 1e-6);
        }
        std::uint32_t sentinel = 0;
        ASSERT_EQ(ReadBits(r.xk(), 5, sentinel), 1u);
        EXPECT_EQ(sentinel, 0b10110u) << "the record took exactly its bits";
        EXPECT_EQ(palvex::detail::SecondCompressedGeometryList().size, 1u);
        // Cleared inside the loop, so the count of one registered object holds for the following
        // row too.
        DeleteRegisteredXKObjects();
    }
}

// The x direction points away from the middle of the arc, which puts that middle at 180 degrees.
// The minor arc from 0 to 90 degrees has its middle at 45, so x lies at 225 and the range becomes
// [135, 225]. The major arc runs the other way round, with z turned down, and covers [45, 315]. A
// full circle has its seam at its start.
TEST_F(XKCurveTest, CircleRebuildsPlaceTheSeamAwayFromTheArc) {
    struct Row {
        std::string what;
        RkXKCurve* curve;
        Point3 start;
        Point3 end;
        Point3 x;
        Point3 z;
        Interval range;
    };
    const double h = std::sqrt(0.5);
    const std::vector<Row> rows = {
        {"minor arc", new RkXKClassicalCircle(Point3(), Point3(), 0, Point3(), 0), Point3(1, 0, 0), Point3(0, 1, 0),
         Point3(-h, -h, 0), Point3(0, 0, 1), Interval(135, 225)},
        {"major arc", new RkXKClassicalCircle(Point3(), Point3(), 0, Point3(), 1), Point3(1, 0, 0), Point3(0, 1, 0),
         Point3(h, h, 0), Point3(0, 0, -1), Interval(45, 315)},
        {"through a point", new RkXKLineUpPointsCircle(Point3(), Point3(), 0, Point3(0, 1, 0)), Point3(1, 0, 0),
         Point3(-1, 0, 0), Point3(0, -1, 0), Point3(0, 0, 1), Interval(90, 270)},
        {"full circle ignores its end",
         new RkXKSameVerticesCircle(Point3(), Point3(), 0, Point3(0, 0, 1), Point3(0, 0, 5)), Point3(3, 0, 1),
         Point3(9, 9, 9), Point3(1, 0, 0), Point3(0, 0, 1), Interval(0, 360)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // The rows hold bare pointers, and this counted pointer takes each one over for the length
        // of its pass.
        RkgCountedPtr<RkXKCurve> xk(row.curve);
        RkgCurve* raw = nullptr;
        ASSERT_TRUE(xk->ComputeCurveGeometry(row.start, row.end, raw));
        RkgCountedPtr<RkgCurve> circle(raw);
        ASSERT_EQ(circle->GetType(), RkgTypeCircle);
        ASSERT_NE(circle->GetPlacement(), nullptr);
        ExpectPoint(circle->GetPlacement()->GetXDirection(), row.x);
        ExpectPoint(circle->GetPlacement()->GetZDirection(), row.z);
        const Interval range = circle->GetInterval();
        EXPECT_NEAR(range.min, row.range.min, 1e-7);
        EXPECT_NEAR(range.max, row.range.max, 1e-7);
        // Just the start is compared, because the full circle does not use its end: (9, 9, 9) is
        // not on it.
        ExpectPoint(At(*circle, range.min), row.start, 1e-9);
    }
}

// These inputs fix no circle: a centre on both ends has radius 0, opposite ends leave the plane
// open, a point on the chord lies in line with the ends, and a zero axis has no direction. A
// reference and a Hermite without nodes have nothing to build from.
TEST_F(XKCurveTest, DegenerateCirclesGiveNoCurve) {
    struct Row {
        std::string what;
        RkXKCurve* curve;
        Point3 start;
        Point3 end;
    };
    const std::vector<Row> rows = {
        {"centre on both ends", new RkXKClassicalCircle(Point3(), Point3(), 0, Point3(1, 1, 1), 0), Point3(1, 1, 1),
         Point3(1, 1, 1)},
        {"ends opposite about the centre", new RkXKClassicalCircle(Point3(), Point3(), 0, Point3(), 0),
         Point3(1, 0, 0), Point3(-1, 0, 0)},
        {"third point on the chord", new RkXKLineUpPointsCircle(Point3(), Point3(), 0, Point3(0.5, 0, 0)),
         Point3(0, 0, 0), Point3(1, 0, 0)},
        {"zero axis", new RkXKSameVerticesCircle(Point3(), Point3(), 0, Point3(), Point3()), Point3(1, 0, 0),
         Point3(1, 0, 0)},
        {"a reference", new RkXKCurve(), Point3(0, 0, 0), Point3(1, 0, 0)},
        {"a Hermite without nodes", new RkXKBSplineHermiteCurve(), Point3(0, 0, 0), Point3(1, 0, 0)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        RkgCountedPtr<RkXKCurve> xk(row.curve);
        // The output starts out as a known curve, not as null, so a failing rebuild that clears or
        // replaces it is caught.
        const RkgCountedPtr<RkgCurve> sentinel = palvex::test::Line3d();
        RkgCurve* raw = sentinel.GetPointer();
        EXPECT_FALSE(xk->ComputeCurveGeometry(row.start, row.end, raw));
        EXPECT_EQ(raw, sentinel.GetPointer());
    }
}

// Shows how missing directions and lengths are replaced: coincident ends still give a line, and a
// Hermite segment of zero length still gets knots that rise.
TEST_F(XKCurveTest, LinesAndHermitesRebuildFromTheirEnds) {
    // Coincident ends: direction (1, 0, 0) on [0, 0].
    {
        RkgCurve* raw = nullptr;
        ASSERT_TRUE(RkXKLine().ComputeCurveGeometry(Point3(2, 2, 2), Point3(2, 2, 2), raw));
        RkgCountedPtr<RkgCurve> line(raw);
        ASSERT_EQ(line->GetType(), RkgTypeLine);
        ExpectPoint(static_cast<const RkgLine&>(*line).GetDirection(), Point3(1, 0, 0));
        EXPECT_EQ(line->GetInterval().min, 0.0);
        EXPECT_EQ(line->GetInterval().max, 0.0);
    }
    // Two nodes: one cubic segment, knots [0, max(L, t/100)], multiplicities 4 and 4.
    struct Row {
        // With L the distance of the ends, the second control point is the start plus the unit
        // tangent times L / 3. The tangent (5, 0, 0) becomes (1, 0, 0), and at L = 3 the point is
        // (1, 0, 0). With L = 0 or a zero tangent it falls on the start.
        std::string what;
        Point3 end;
        Point3 tangent;
        double lastKnot;
        Point3 secondControl;
    };
    // Asked for at the fixture's tolerance, since this lower bound for the last knot follows the
    // tolerance in force.
    const double fine = *GetXKFineTolerance();
    const std::vector<Row> rows = {
        {"unit tangents scaled by a third of the chord", Point3(3, 0, 0), Point3(5, 0, 0), 3.0, Point3(1, 0, 0)},
        {"coincident ends keep the fine knot", Point3(0, 0, 0), Point3(1, 0, 0), fine, Point3(0, 0, 0)},
        {"a zero tangent puts the control on the node", Point3(0, 3, 0), Point3(0, 0, 0), 3.0, Point3(0, 0, 0)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // Fresh arrays and a fresh curve for each row, because the rebuild changes the arrays the
        // curve holds. The differences stay zero: with two nodes both come from the ends.
        RkgArray<Point3> differences(2);
        RkgArray<Point3> tangents(2);
        tangents.data[0] = row.tangent;
        tangents.data[1] = row.tangent;
        RkXKBSplineHermiteCurve hermite(Point3(), Point3(), differences, tangents, 3, 3);
        RkgCurve* raw = nullptr;
        ASSERT_TRUE(hermite.ComputeCurveGeometry(Point3(0, 0, 0), row.end, raw));
        RkgCountedPtr<RkgCurve> curve(raw);
        ASSERT_EQ(curve->GetType(), RkgTypeBSplineCurve);
        const auto& spline = static_cast<const RkgBSplineCurve&>(*curve);
        EXPECT_EQ(spline.GetDegree(), 3u);
        // Four control points at degree 3 need 4 + 3 + 1 = 8 knots, which is the two knots at
        // multiplicity 4 checked below.
        ASSERT_EQ(spline.GetControlPoints().size, 4u);
        ExpectPoint(spline.GetControlPoints().data[1], row.secondControl);
        ExpectPoint(spline.GetControlPoints().data[3], row.end);
        RkgArray<double> knots;
        RkgArray<std::uint32_t> multiplicities;
        spline.GetMultiplicities(knots, multiplicities);
        ASSERT_EQ(knots.size, 2u);
        EXPECT_EQ(knots.data[0], 0.0);
        EXPECT_DOUBLE_EQ(knots.data[1], row.lastKnot);
        EXPECT_EQ(multiplicities.data[0], 4u);
        EXPECT_EQ(multiplicities.data[1], 4u);
        // The rebuild leaves absolute nodes and unit tangents behind.
        ExpectPoint(hermite.pointDifferences.data[1], row.end);
    }
}

// A record opens with a presence bit and a code that says which kind follows. A presence of 0 ends
// it after one bit. The other rows fail once the five bits of the code are known, 1 + 5 = 6 bits,
// and leave the data behind the code unread.
TEST_F(XKCurveTest, RecordFramingAndItsFailures) {
    struct Row {
        std::string what;
        std::string bits;
        std::uint32_t status;
        // Bits the failed record took.
        std::uint64_t consumed;
    };
    const std::vector<Row> rows = {
        {"presence 0", "0 1 100", 1, 1},
        {"a surface code", "1 0 1000 000001000", 1, 6},
        {"the curve code of no kind", "1 1 1111 000001000", 1, 6},
        {"a reserved curve kind", "1 1 1100 000001000", 1, 6},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        XKRead r(row.bits);
        const RkgCountedPtr<RkgCurve> sentinel = palvex::test::Line3d();
        // The output points to a known curve beforehand, so a failed record must neither clear nor
        // replace it.
        RkgCurve* raw = sentinel.GetPointer();
        EXPECT_EQ(ReadXKCurveRecord(r.xk(), raw), 0u);
        EXPECT_EQ(raw, sentinel.GetPointer());
        EXPECT_EQ(r.Status(), row.status);
        EXPECT_EQ(r.stream.GetInput()->SectionBitsRead(), row.consumed);
    }
}

// ComputeCurveGeometry refuses this circle, but the record reader does not pass that failure on.
// It puts the line between the record's ends in its place, and since those coincide, the line gets
// the default direction (1, 0, 0) and an interval of length 0.
TEST_F(XKCurveTest, ACircleNoKindRebuildsBecomesTheStraightFallback) {
    // A circle whose centre is both its ends: the record still gives a curve.
    const std::vector<std::uint8_t> bytes = Written([](RkXKSerialization& xk) {
        const Point3 p(1, 1, 0);
        ASSERT_EQ(RkXKClassicalCircle(p, p, 1, p, 0).Write(xk, nullptr, p, p), 1u);
    });
    XKRead r(bytes);
    RkgCurve* raw = nullptr;
    ASSERT_EQ(ReadXKCurveRecord(r.xk(), raw), 1u);
    RkgCountedPtr<RkgCurve> line(raw);
    ASSERT_EQ(line->GetType(), RkgTypeLine);
    ExpectPoint(static_cast<const RkgLine&>(*line).GetDirection(), Point3(1, 0, 0));
    ExpectPoint(static_cast<const RkgLine&>(*line).GetOrigin(), Point3(1, 1, 0));
    EXPECT_EQ(line->GetInterval().min, 0.0);
    EXPECT_EQ(line->GetInterval().max, 0.0);
}

// Composite records through the real member records.
std::vector<std::uint8_t> CompositeBytes(std::uint32_t memberCount, bool trailingSchemaBit) {
    return Written([=](RkXKSerialization& xk) {
        RkgArray<RkXKCurve*> parts;
        for (std::uint32_t i = 0; i < memberCount; ++i) {
            // The members form a chain along x, each starting where the one before ends. Two
            // members thus run from 0 to 2, which matches the ends given to the composite.
            parts.Append(new RkXKLine(Point3(i, 0, 0), Point3(i + 1, 0, 0)));
        }
        RkXKCompositeCurve composite(Point3(0, 0, 0), Point3(memberCount, 0, 0), 3, 0, parts,
                                     RkgArray<RkgCountedPtr<RkgCurve>>());
        ASSERT_EQ(composite.Write(xk, nullptr, composite.startPoint, composite.endPoint), 1u);
        // This bit sits between the record and the sentinel. It is there for an end-of-entity
        // schema to consume, so it is written only for the test that registers one.
        if (trailingSchemaBit) {
            ASSERT_EQ(xk.WriteBoolean(1), 1u);
        }
        ASSERT_EQ(WriteFixedWidthUnsignedInteger(xk, 0b10110, 5), 1u);
    });
}

TEST_F(XKCurveTest, CompositesJoinTheirMembersAndOnlyTheOutermostRecordNotifies) {
    // The end-of-entity schema of 155 takes one bit: a member that notified
    // would take one more and misplace the sentinel.
    XKRead r(CompositeBytes(2, true));
    auto* schema = new RkgSchema();
    // The single token 0 stands for one Boolean, and the schema is registered under 155 before the
    // read, because the record asks for it at its end.
    schema->tokens.Append(0);
    r.context.SchemaRegistry().AddSchema(155, schema);
    RkgCurve* raw = nullptr;
    ASSERT_EQ(ReadXKCurveRecord(r.xk(), raw), 1u);
    RkgCountedPtr<RkgCurve> composite(raw);
    EXPECT_EQ(composite->GetType(), RkgTypeCompositeCurve);
    const Interval range = composite->GetInterval();
    ExpectPoint(At(*composite, range.min), Point3(0, 0, 0), 1e-9);
    ExpectPoint(At(*composite, range.max), Point3(2, 0, 0), 1e-9);
    std::uint32_t sentinel = 0;
    // If a member had taken a bit of its own, the value read here would begin with 0110, the tail
    // of the sentinel.
    ASSERT_EQ(ReadBits(r.xk(), 5, sentinel), 1u);
    EXPECT_EQ(sentinel, 0b10110u);
    // The composite and both members went to the deletion list.
    EXPECT_EQ(palvex::detail::SecondCompressedGeometryList().size, 3u);
}

TEST_F(XKCurveTest, AnEndOfEntitySchemaThatFailsFailsTheRecord) {
    // A line record of 22 bits leaves two bits of padding; the schema of 155
    // asks for 64 (a block of 64 Booleans).
    XKRead r(Written([](RkXKSerialization& xk) {
        ASSERT_EQ(RkXKLine().Write(xk, nullptr, Point3(), Point3()), 1u);
    }));
    auto* schema = new RkgSchema();
    // The 64 Boolean tokens between the 19 and the 21 ask for 64 bits where two are left, so the
    // schema runs out of data after the line itself was read whole.
    schema->tokens.Append(19);
    for (int i = 0; i < 64; ++i) {
        schema->tokens.Append(0);
    }
    schema->tokens.Append(21);
    r.context.SchemaRegistry().AddSchema(155, schema);
    RkgCurve* raw = nullptr;
    EXPECT_EQ(ReadXKCurveRecord(r.xk(), raw), 0u);
    // The line had been read by then, yet it is not handed out: the caller gets a curve only from
    // a record that succeeds to its end.
    EXPECT_EQ(raw, nullptr);
    EXPECT_NE(r.Status(), 0u);
}

// Calls Read directly, so the stream starts at the composite's own data: the dimension, the closed
// bit and the member count. Dimension 2 is accepted while 1 and 4 are refused. A count of zero is
// accepted here as well; it is the later rebuild that fails on it.
TEST_F(XKCurveTest, CompositeDataReads) {
    struct Row {
        std::string what;
        std::uint32_t dimension;
        std::uint32_t count;
        std::uint32_t answer;
        std::uint32_t status;
    };
    const std::vector<Row> rows = {
        {"dimension 2, no member", 2, 0, 1, 0},
        {"dimension 4", 4, 0, 0, 1},
        {"dimension 1", 1, 0, 0, 1},
        {"a count the data cannot hold", 3, 0xFFFFFFFFu, 0, 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        XKRead r(Written([&](RkXKSerialization& xk) {
            xk.WriteUnsignedInteger(row.dimension);
            xk.WriteBoolean(1);
            xk.WriteUnsignedInteger(row.count);
            WriteFixedWidthUnsignedInteger(xk, 0, 20);
        }));
        RkXKCompositeCurve composite;
        // Created after the stream has been written and just before the read, so that the block
        // size measured belongs to the read.
        const palvex::test::LargestBlockWatch watch;
        EXPECT_EQ(composite.Read(r.xk()), row.answer);
        EXPECT_EQ(r.Status(), row.status);
        EXPECT_EQ(composite.curves.size, 0u);
        // The limit is 64 KiB. Space reserved for 2^32 - 1 members would exceed it by far, so the
        // count has to be checked against the data before memory is taken.
        EXPECT_LE(watch.Largest(), std::size_t{64} << 10);
        if (row.answer == 1) {
            EXPECT_EQ(composite.dimension, row.dimension);
            EXPECT_EQ(composite.closed, 1);
        }
    }
}

TEST_F(XKCurveTest, AFailedCompositeRebuildLeavesTheOutputAlone) {
    // No member: nothing to join.
    RkXKCompositeCurve empty;
    // The dimension is a valid one, which leaves the missing members as the reason for the
    // failure.
    empty.dimension = 3;
    const RkgCountedPtr<RkgCurve> sentinel = palvex::test::Line3d();
    RkgCurve* raw = sentinel.GetPointer();
    EXPECT_FALSE(empty.ComputeCurveGeometry(Point3(), Point3(1, 0, 0), raw));
    EXPECT_EQ(raw, sentinel.GetPointer());
}

TEST_F(XKCurveTest, CompositeMembersAreReleasedWithTheComposite) {
    // Declared outside the block so that it outlives the reader, the joined curve and the
    // composite record, and can show which references are left.
    RkgCountedPtr<RkgCurve> member;
    {
        XKRead r(CompositeBytes(1, false));
        RkgCurve* raw = nullptr;
        ASSERT_EQ(ReadXKCurveRecord(r.xk(), raw), 1u);
        RkgCountedPtr<RkgCurve> joined(raw);
        // The composite is first in the list, ahead of its member's record. The type test that
        // follows confirms the cast.
        auto* composite = static_cast<RkXKCompositeCurve*>(palvex::detail::SecondCompressedGeometryList().data[0]);
        ASSERT_TRUE(composite->IsOfType(kRkXKCompositeCurveType));
        ASSERT_EQ(composite->curves.size, 1u);
        member = composite->curves.data[0];
        // The two references are the composite's array and this pointer. The joined curve does not
        // hold the member itself, or the count would be 3.
        EXPECT_EQ(member->GetReferenceCount(), 2u);
        DeleteRegisteredXKObjects();
    }
    EXPECT_EQ(member->GetReferenceCount(), 1u);
}

// Sizes and depths in a record come from the data, so the reader has to bound them before it
// allocates or recurses. Each row must end with a status, a trace, no curve and no block above 64
// KiB.
TEST_F(XKCurveTest, HostileCurveRecordsFailWithAStatusAndLittleMemory) {
    struct Row {
        std::string what;
        std::function<void(RkXKSerialization&)> write;
    };
    const auto nestedComposites = [](std::uint32_t depth) {
        // The depth is captured by value, because the returned function runs after
        // nestedComposites has ended. Each level announces one member, which is the next level,
        // and the innermost member is a line.
        return [depth](RkXKSerialization& xk) {
            for (std::uint32_t i = 0; i < depth; ++i) {
                ASSERT_EQ(xk.WriteBoolean(1), 1u);
                ASSERT_EQ(WriteXKTypeCode(xk, kRkXKCompositeCurveType), 1u);
                ASSERT_EQ(WriteXKPoint(xk, Point3()), 1u);
                ASSERT_EQ(WriteXKPoint(xk, Point3()), 1u);
                xk.WriteUnsignedInteger(3);
                xk.WriteBoolean(0);
                xk.WriteUnsignedInteger(1);
            }
            ASSERT_EQ(RkXKLine().Write(xk, nullptr, Point3(), Point3(1, 0, 0)), 1u);
            // Spare bits behind the line keep the data from ending right there, so that too deep a
            // nesting is refused for its depth.
            WriteFixedWidthUnsignedInteger(xk, 0, 32);
        };
    };
    // The deepest nesting still read.
    {
        // The limit is tested from both sides: this depth must still be read, and the row with one
        // level more must fail.
        XKRead r(Written(nestedComposites(kXKCompositeNestingLimit)));
        RkgCurve* raw = nullptr;
        ASSERT_EQ(ReadXKCurveRecord(r.xk(), raw), 1u);
        RkgCountedPtr<RkgCurve> joined(raw);
        EXPECT_EQ(r.Status(), 0u);
        DeleteRegisteredXKObjects();
    }
    const std::vector<Row> rows = {
        {"composites nested 1000 deep", nestedComposites(1000)},
        {"composites nested one too deep", nestedComposites(kXKCompositeNestingLimit + 1)},
        {"a composite count of 2^32 - 1",
         [](RkXKSerialization& xk) {
             xk.WriteBoolean(1);
             WriteXKTypeCode(xk, kRkXKCompositeCurveType);
             WriteXKPoint(xk, Point3());
             WriteXKPoint(xk, Point3());
             xk.WriteUnsignedInteger(3);
             xk.WriteBoolean(0);
             // The count promises 2^32 - 1 members while 32 bits follow.
             xk.WriteUnsignedInteger(0xFFFFFFFFu);
             WriteFixedWidthUnsignedInteger(xk, 0, 32);
         }},
        {"a Hermite n of 0",
         [](RkXKSerialization& xk) {
             xk.WriteBoolean(1);
             WriteXKTypeCode(xk, kRkXKBSplineHermiteCurveType);
             WriteXKPoint(xk, Point3());
             WriteXKPoint(xk, Point3(1, 0, 0));
             // The first field is the width of n and the second is n itself: a width of 1 and a
             // single bit 0 give n = 0, which the reader refuses just as the writer does.
             WriteFixedWidthUnsignedInteger(xk, 1, 4);
             WriteFixedWidthUnsignedInteger(xk, 0, 1);
             WriteFixedWidthUnsignedInteger(xk, 0, 32);
         }},
        {"a Hermite n of 32767 with a few bits behind it",
         [](RkXKSerialization& xk) {
             xk.WriteBoolean(1);
             WriteXKTypeCode(xk, kRkXKBSplineHermiteCurveType);
             WriteXKPoint(xk, Point3());
             WriteXKPoint(xk, Point3(1, 0, 0));
             WriteFixedWidthUnsignedInteger(xk, 15, 4);
             // The largest n that 15 bits can hold. At three doubles a node, space for 32767 nodes
             // would be 786408 bytes, far above the limit checked below, while the 32 bits that
             // follow cannot describe them.
             WriteFixedWidthUnsignedInteger(xk, 32767, 15);
             WriteFixedWidthUnsignedInteger(xk, 0, 32);
         }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        XKRead r(Written(row.write));
        const std::uint64_t traces = palvex::detail::LastReadError().count;
        RkgCurve* raw = nullptr;
        {
            // The inner block ends the measurement right after the read, before the remaining
            // checks and the cleanup.
            const palvex::test::LargestBlockWatch watch;
            EXPECT_EQ(ReadXKCurveRecord(r.xk(), raw), 0u);
            EXPECT_LE(watch.Largest(), std::size_t{64} << 10);
        }
        EXPECT_EQ(raw, nullptr);
        EXPECT_NE(r.Status(), 0u);
        EXPECT_GT(palvex::detail::LastReadError().count, traces);
        // A failed record may have registered objects before it stopped, so they are released
        // before the next row.
        DeleteRegisteredXKObjects();
    }
}

// The second SetOwner answers false and leaves the first owner in place, so a caller has to look
// at the answer to know whether its owner was taken.
TEST_F(XKCurveTest, OwnersAreSetOnce) {
    RkXKLine line;
    EXPECT_EQ(line.GetOwner(), nullptr);
    RkCoEdge first;
    RkCoEdge second;
    EXPECT_TRUE(line.SetOwner(&first));
    EXPECT_FALSE(line.SetOwner(&second));
    EXPECT_EQ(line.GetOwner(), &first);
}

// IsOfType accepts the curve's own kind and the kinds above it, and refuses siblings. The full
// circle is thus also a classical circle, while the circle through a point is a circle but not a
// classical one.
TEST_F(XKCurveTest, KindTestsFollowTheClassTree) {
    struct Row {
        RkXKCurve* curve;
        std::uint32_t type;
        std::vector<std::uint32_t> accepted;
        std::vector<std::uint32_t> refused;
        // False for the plain reference, which has no geometry of its own, and for the composite,
        // which joins several curves.
        bool single;
    };
    const std::vector<Row> rows = {
        {new RkXKCurve(), kRkXKCurveType, {kRkXKCurveType, 1000040}, {kRkXKLineType, kRkXKFaceType}, false},
        {new RkXKLine(), kRkXKLineType, {kRkXKLineType, kRkXKCurveType, 1000040}, {kRkXKCircleType}, true},
        {new RkXKSameVerticesCircle(),
         kRkXKSameVerticesCircleType,
         {kRkXKSameVerticesCircleType, kRkXKClassicalCircleType, kRkXKCircleType, kRkXKCurveType, 1000040},
         {kRkXKLineUpPointsCircleType},
         true},
        {new RkXKLineUpPointsCircle(),
         kRkXKLineUpPointsCircleType,
         {kRkXKLineUpPointsCircleType, kRkXKCircleType, kRkXKCurveType},
         {kRkXKClassicalCircleType},
         true},
        {new RkXKBSplineHermiteCurve(), kRkXKBSplineHermiteCurveType, {kRkXKCurveType}, {kRkXKLineType}, true},
        {new RkXKCompositeCurve(), kRkXKCompositeCurveType, {kRkXKCurveType}, {kRkXKLineType}, false},
    };
    for (const Row& row : rows) {
        RkgCountedPtr<RkXKCurve> curve(row.curve);
        SCOPED_TRACE(row.type);
        EXPECT_EQ(curve->GetType(), row.type);
        EXPECT_EQ(curve->IsSingleCurve(), row.single);
        // The default index means that none is set. A plain reference cannot be written until it
        // has been replaced.
        EXPECT_EQ(curve->index, 0xFFFFFFFFu);
        for (const std::uint32_t t : row.accepted) {
            EXPECT_TRUE(curve->IsOfType(t)) << t;
        }
        for (const std::uint32_t t : row.refused) {
            EXPECT_FALSE(curve->IsOfType(t)) << t;
        }
    }
}

}  // namespace
