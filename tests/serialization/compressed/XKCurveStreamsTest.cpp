// The compressed curve stream of curve items and single wire bodies: the
// version and binding gates, the tolerance each item is written at, the
// wire edge's interval, and the reader's two tolerance forms.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <vector>

#include "serialization/compressed/XKCurveStreams.h"
#include "serialization/compressed/XKStreams.h"
#include "base/util/RkXKTolerances.h"
#include "model/RkFileStructure.h"
#include "serialization/compressed/core/RkXKReadState.h"
#include "serialization/compressed/curves/RkXKCurves.h"
#include "serialization/compressed/streams/RkXKCurveStreams.h"

namespace {

using namespace xktest;

using Bytes = std::vector<std::uint8_t>;

// Curve streams work on state outside any stream object: the tolerances behind GetXKTolerance and
// its siblings, the registered objects and the read maps. The fixture clears the objects and maps
// before the guard's own teardown, so one test's leftovers do not reach the next.
class XKCurveStreams : public XKStateGuard {
protected:
    void TearDown() override {
        DeleteRegisteredXKObjects();
        DeleteXKReadMaps();
        XKStateGuard::TearDown();
    }
};

// The result starts at -7, which is neither the 1 of a written item nor the 0 of a refused one, so
// a callback that did not run cannot pass for either.
struct Written {
    std::int32_t result = -7;
    Bytes bytes;
};

// The writer has to run inside the callback, because Write returns the bytes the stream takes
// while the callback runs. The writer is built on w.xk(), which belongs to the same stream the
// bytes are collected from, and its result comes back through the captured `out`.
Written WriteCurveItem(BoundWrite& w, RkCurve& curve) {
    Written out;
    out.bytes = w.Write([&](RkSerialization&) {
        RkXKCurveWriter writer(&w.xk(), &curve);
        out.result = WriteXKCurveStream(writer);
    });
    return out;
}

// The counterpart of WriteCurveItem for wire bodies. The writer is given the body instead of the
// item, and that choice decides which version range and which tolerance rule apply.
Written WriteWireBody(BoundWrite& w, RkSingleWireBody& body) {
    Written out;
    out.bytes = w.Write([&](RkSerialization&) {
        RkXKCurveWriter writer(&w.xk(), &body);
        out.result = WriteXKCurveStream(writer);
    });
    return out;
}

// The two kinds divide the versions at 6300: a curve item is written below it and a wire body from
// it on. Inside its range a curve item also needs geometry and a model file, and a wire body needs
// a wire edge, a curve on it and an interval the curve accepts.
TEST_F(XKCurveStreams, ItemsOutsideTheirVersionsOrWithoutWhatTheyNeedWriteNothing) {
    const RkgCountedPtr<RkModelFile> model = ModelWithCurveTolerance(0.01);
    const RkgCountedPtr<RkFileStructure> structure(new RkFileStructure());
    const CurvePtr line = Segment3d(Point3(0, 0, 0), Point3(4, 0, 0));
    // Used by the last row alone, where the interval [6, 9] is refused and the body is therefore
    // not written.
    const CurvePtr spline = Spline({Point3(0, 0, 0), Point3(1, 1, 0), Point3(2, 0, 0), Point3(3, 1, 0)}, 3);
    const struct Row {
        const char* what;
        std::uint32_t version;
        RkgCountedObjectWithType* bound;
        std::function<Written(BoundWrite&)> write;
        std::int32_t result;
    } rows[] = {
        {"a curve item below 6300 is written", 6299, model.Get(),
         [&](BoundWrite& w) {
             RkCurve curve(line.GetPointer());
             return WriteCurveItem(w, curve);
         },
         1},
        {"a curve item at 6300", 6300, model.Get(),
         [&](BoundWrite& w) {
             RkCurve curve(line.GetPointer());
             return WriteCurveItem(w, curve);
         },
         0},
        {"a curve item at 8227", 8227, model.Get(),
         [&](BoundWrite& w) {
             RkCurve curve(line.GetPointer());
             return WriteCurveItem(w, curve);
         },
         0},
        {"a curve item without geometry", 5000, model.Get(),
         [&](BoundWrite& w) {
             // Version 5000 passes the gate for curve items, so the missing geometry is the one
             // reason left for the 0. The two binding rows below use 5000 for the same purpose.
             RkCurve curve;
             return WriteCurveItem(w, curve);
         },
         0},
        {"a curve item on a stream bound to no model file", 5000, nullptr,
         [&](BoundWrite& w) {
             RkCurve curve(line.GetPointer());
             return WriteCurveItem(w, curve);
         },
         0},
        {"a curve item on a stream bound to a file structure", 5000, structure.Get(),
         [&](BoundWrite& w) {
             // A bound object is not enough: the curve tolerance comes from the model file's value
             // 16, which a file structure does not stand in for.
             RkCurve curve(line.GetPointer());
             return WriteCurveItem(w, curve);
         },
         0},
        {"a wire body from 6300 is written", 6300, nullptr,
         [&](BoundWrite& w) { return WriteWireBody(w, *WireBodyOver(line)); }, 1},
        {"a wire body below 6300", 6299, nullptr,
         [&](BoundWrite& w) { return WriteWireBody(w, *WireBodyOver(line)); }, 0},
        {"a wire body without wire edge", 8227, nullptr,
         [&](BoundWrite& w) { return WriteWireBody(w, *WireBodyOver(CurvePtr())); }, 0},
        {"a wire edge without curve", 8227, nullptr,
         [&](BoundWrite& w) {
             // WireBodyOver sets no wire edge when it gets a null curve, so the edge without curve
             // is added by hand. This separates the missing curve from the missing edge of the row
             // before.
             const RkgCountedPtr<RkSingleWireBody> body = WireBodyOver(CurvePtr());
             body->SetWireEdge(RkgCountedPtr<RkWireEdge>(new RkWireEdge()));
             return WriteWireBody(w, *body);
         },
         0},
        {"an interval the curve cannot be limited to", 8227, nullptr,
         [&](BoundWrite& w) { return WriteWireBody(w, *WireBodyOver(spline, 0.001, Interval(6.0, 9.0))); }, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        BoundWrite w(row.version, row.bound);
        const Written written = row.write(w);
        EXPECT_EQ(written.result, row.result);
        // Compares two truths, so it checks both directions: a result of 0 must leave no byte at
        // all, not even a started header, and a result of 1 must leave some.
        EXPECT_EQ(written.bytes.empty(), row.result == 0);
    }
}

// The factor is requested / (curveTolerance * secondFactor * firstFactor) as a whole number from 1
// to 100. With 0.003 the quotient 33.3 gives 33, and with a second factor of 2 at 0.01 it is 5. A
// curve tolerance of 0.0001 would ask for 1000 and gets 100, while 0.3 would ask for 0.33 and gets
// 1.
TEST_F(XKCurveStreams, ACurveItemIsWrittenAtAWholeMultipleOfTheCurveTolerance) {
    const struct Row {
        double curveTolerance;
        double requested;
        double secondFactor;
        double firstFactor;
        std::uint32_t factor;
    } rows[] = {
        {0.01, 0.1, 1.0, 1.0, 10},     {0.0001, 0.1, 1.0, 1.0, 100}, {0.3, 0.1, 1.0, 1.0, 1},
        {0.003, 0.1, 1.0, 1.0, 33},    {0.01, 0.1, 2.0, 1.0, 5},     {0.01, 0.1, 1.0, 2.5, 4},
        {0.01, 0.1, 1e-13, 1.0, 10},  // an unset second factor counts as 1
    };
    const CurvePtr line = Segment3d(Point3(0, 0, 0), Point3(4, 0, 0));
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.curveTolerance << " " << row.secondFactor << " " << row.firstFactor);
        const RkgCountedPtr<RkModelFile> model = ModelWithCurveTolerance(row.curveTolerance);
        BoundWrite w(5000, model.Get());
        // The request and both factors must be on the stream before the write, since the writer
        // derives the tolerance factor from them.
        w.xk().SetTolerance(row.requested);
        w.xk().scale.secondFactor = row.secondFactor;
        w.xk().scale.firstFactor = row.firstFactor;
        RkCurve curve(line.GetPointer());
        const Written written = WriteCurveItem(w, curve);
        ASSERT_EQ(written.result, 1);
        EXPECT_EQ(w.xk().toleranceFactor, row.factor);
        // The tolerance written is the multiple and not the request: 0.003 * 33 gives 0.099 for a
        // request of 0.1, and 0.3 * 1 gives 0.3, which is coarser than asked.
        const double tolerance = row.curveTolerance * row.factor;
        EXPECT_DOUBLE_EQ(*GetXKTolerance(), tolerance);
        EXPECT_DOUBLE_EQ(*GetXKQuantizationStep(), tolerance / 100);
        // Unlike the tolerance and the step, the epsilon stays at the plain curve tolerance and is
        // not multiplied by the factor.
        EXPECT_DOUBLE_EQ(*GetXKEpsilon(), row.curveTolerance);

        {
            // A reader of its own, because looking at the fields consumes them. The compression
            // version 8227 makes the tolerance field count as a double, although the stream itself
            // is at version 5000.
            BoundRead fields(written.bytes, 5000, 8227, model.Get());
            EXPECT_EQ(fields.Boolean(), 1u);
            EXPECT_DOUBLE_EQ(fields.Double(), tolerance);
        }
        BoundRead r(written.bytes, 5000, 8227, model.Get());
        // The leading Boolean belongs to the caller: ReadXKCurveStream starts at the tolerance, so
        // this bit has to be taken first.
        EXPECT_EQ(r.Boolean(), 1u);
        // The write has just left the expected tolerance behind. Overwriting it with -1 makes the
        // check below depend on the read.
        SetXKTolerance(-1.0);
        RkCurve read;
        RkXKCurveReader reader(&r.stream.XKDeserialization(), &read);
        ASSERT_EQ(ReadXKCurveStream(reader), 1);
        EXPECT_DOUBLE_EQ(*GetXKTolerance(), tolerance);
        ASSERT_NE(read.GetCurve(), nullptr);
        EXPECT_LE(Deviation(*read.GetCurve(), *line), tolerance);
        ASSERT_TRUE(read.SingleWireBody()->GetPointer()->TopoContext());
        EXPECT_EQ(read.SingleWireBody()->GetPointer()->GetNoSwapFlag(), 1u);
    }
}

// An ordinary body is written at the requested tolerance divided by the XK factor and the stream's
// scales: 0.1 / 4 = 0.025, 0.1 / 2 = 0.05, and 2 * 0.5 cancels to 0.1. A body with the no-swap
// flag set takes its own 0.004 instead, with no scale applied. The request of 0.1 is what the
// stream holds when nothing sets it.
TEST_F(XKCurveStreams, AWireBodyIsWrittenAtTheRequestedToleranceOrAtItsOwnWhenReadCompressed) {
    const struct Row {
        const char* what;
        bool readCompressed;
        double secondFactor;
        double itemScale;
        double unitScale;
        double tolerance;
        std::uint32_t factor;  // what the context holds afterwards
    } rows[] = {
        {"requested 0.1", false, 1.0, 1.0, 1.0, 0.1, 37},
        {"over the XK factors", false, 4.0, 1.0, 1.0, 0.025, 37},
        {"over the stream's scales", false, 1.0, 2.0, 1.0, 0.05, 37},
        {"scales that cancel", false, 1.0, 2.0, 0.5, 0.1, 37},
        {"read compressed: its body tolerance", true, 4.0, 2.0, 1.0, 0.004, 1},
    };
    const CurvePtr arc = Arc(2.0, 0.0, 120.0);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const RkgCountedPtr<RkSingleWireBody> body = WireBodyOver(arc, 0.004);
        body->TopoContext()->SetNoSwapFlag(row.readCompressed ? 1 : 0);
        BoundWrite w(8227, nullptr);
        // A mark to recognise afterwards. An ordinary body leaves the 37 in place, while a body
        // that was read compressed sets the factor to 1.
        w.xk().toleranceFactor = 37;
        w.xk().scale.secondFactor = row.secondFactor;
        w.stream.SetScales(row.itemScale, row.unitScale);
        const Written written = WriteWireBody(w, *body);
        ASSERT_EQ(written.result, 1);
        EXPECT_EQ(w.xk().toleranceFactor, row.factor);
        EXPECT_DOUBLE_EQ(*GetXKEpsilon(), 0.004);

        // No owner is needed here: at compression version 8227 the tolerance is a plain double and
        // not a factor of a model file's tolerance.
        BoundRead r(written.bytes, 8227, 8227, nullptr);
        EXPECT_EQ(r.Unsigned(), 155u);
        EXPECT_EQ(r.Boolean(), 0u) << "no base data";
        // Starts at 0xFF so that a read that stores nothing cannot look like flags of 0.
        std::uint8_t flags = 0xFF;
        EXPECT_EQ(r.stream.ReadCharacter(flags), 1u);
        EXPECT_EQ(flags, 0u);
        EXPECT_DOUBLE_EQ(r.Double(), row.tolerance);
    }
}

// An empty interval on the wire edge stands for the whole curve, and a set one selects a part. For
// the helix of three turns the middle third of its interval is exactly its second turn.
TEST_F(XKCurveStreams, AWireEdgeWritesItsIntervalOfTheCurveOrTheWholeCurve) {
    const CurvePtr line = Segment3d(Point3(0, 0, 0), Point3(10, 0, 0));
    const CurvePtr helix = HelixOfTurns(3.0);
    const Interval whole = helix->GetInterval();
    const struct Row {
        const char* what;
        CurvePtr curve;
        Interval interval;
        Interval expected;
    } rows[] = {
        {"a line, empty interval", line, Interval(), Interval(0, 10)},
        {"a line, part of it", line, Interval(2, 5), Interval(2, 5)},
        {"a helix, empty interval", helix, Interval(), whole},
        {"a helix, its middle turn", helix, Interval(whole.min + (whole.max - whole.min) / 3, whole.min + 2 * (whole.max - whole.min) / 3),
         Interval(whole.min + (whole.max - whole.min) / 3, whole.min + 2 * (whole.max - whole.min) / 3)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const RkgCountedPtr<RkSingleWireBody> body = WireBodyOver(row.curve, 0.001, row.interval);
        BoundWrite w(8227, nullptr);
        w.xk().SetTolerance(0.01);
        const Written written = WriteWireBody(w, *body);
        ASSERT_EQ(written.result, 1);
        // The caller's curve is not limited in place.
        EXPECT_EQ(row.curve->GetInterval().min, row.curve == line ? 0.0 : whole.min);
        // The rows share the line and the helix, so a write that limited them in place would also
        // falsify the rows that follow.
        EXPECT_EQ(row.curve->GetInterval().max, row.curve == line ? 10.0 : whole.max);

        BoundRead r(written.bytes, 8227, 8227, nullptr);
        // The parts must be read in stream order: the type number here, the body's base data and
        // flags through ReadPRC, and then the curve stream, which begins at the tolerance.
        EXPECT_EQ(r.Unsigned(), 155u);
        const RkgCountedPtr<RkSingleWireBody> read = WireBodyOver(CurvePtr());
        ASSERT_EQ(read->RkBody::ReadPRC(r.stream), 1u);
        RkXKCurveReader reader(&r.stream.XKDeserialization(), read.GetPointer());
        ASSERT_EQ(ReadXKCurveStream(reader), 1);
        ASSERT_TRUE(read->WireEdge());
        const RkgCurve& got = *read->WireEdge()->Curve();
        ExpectNear(StartOf(got), At(*row.curve, row.expected.min), 0.01);
        ExpectNear(EndOf(got), At(*row.curve, row.expected.max), 0.01);
        CurvePtr part;
        // The comparison part is cut from a clone, because SetInterval changes the curve it is
        // called on and later rows still need the whole one.
        ASSERT_EQ(row.curve->Clone(part), 0);
        ASSERT_EQ(part->SetInterval(row.expected), 0);
        EXPECT_LE(Deviation(got, *part), 0.01);
        EXPECT_EQ(read->GetNoSwapFlag(), 1u);
        // The part is held by the curve read back, which already starts and ends at the expected
        // points, so the edge keeps no interval of its own.
        EXPECT_TRUE(read->WireEdge()->IsIntervalUnset());
    }
}

// A line record (4, 0, 0) to (4, 3, 0) behind the tolerance field `head`.
Bytes LineStream(const std::function<void(RkSerialization&)>& head, double step) {
    RkSerializationWriteContext context(8227);
    return palvex::test::SerializedBits(context, [&](RkSerialization& s) {
        head(s);
        // The step must be set before the line is written, since the end points are stored in
        // multiples of it. The caller passes 0.0007, the step that belongs to a tolerance of 0.07.
        SetXKQuantizationStep(step);
        RkXKLine line;
        EXPECT_EQ(line.Write(s.XKSerialization(), nullptr, Point3(4, 0, 0), Point3(4, 3, 0)), 1u);
    });
}

// The compression version picks the form, not the stream version, which is 5000 in all rows. Below
// 6300 the field is an integer that multiplies the owner's curve tolerance, so 7 * 0.01 gives
// 0.07; from 6300 it is the tolerance itself. A factor or tolerance that is not positive fails the
// read.
TEST_F(XKCurveStreams, OlderCompressedDataGiveAFactorOfTheCurveToleranceInPlaceOfTheTolerance) {
    const RkgCountedPtr<RkModelFile> model = ModelWithCurveTolerance(0.01);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const struct Row {
        const char* what;
        std::function<void(RkSerialization&)> head;
        std::uint32_t compressionVersion;
        bool owned;
        double tolerance;  // 0: the read fails
    } rows[] = {
        {"factor 7 below 6300", [](RkSerialization& s) { s.WriteUnsignedInteger(7); }, 6299, true, 0.07},
        {"factor 7 without model file", [](RkSerialization& s) { s.WriteUnsignedInteger(7); }, 5000, false, 0},
        {"factor 0", [](RkSerialization& s) { s.WriteUnsignedInteger(0); }, 5000, true, 0},
        {"a double from 6300", [](RkSerialization& s) { s.WriteDouble(0.07); }, 6300, false, 0.07},
        {"a tolerance of 0", [](RkSerialization& s) { s.WriteDouble(0.0); }, 8227, false, 0},
        {"a negative tolerance", [](RkSerialization& s) { s.WriteDouble(-0.07); }, 8227, false, 0},
        {"a tolerance that is no number", [&](RkSerialization& s) { s.WriteDouble(nan); }, 8227, false, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const Bytes bytes = LineStream(row.head, 0.0007);
        SetXKTolerance(-1.0);
        BoundRead r(bytes, 5000, row.compressionVersion, row.owned ? model.Get() : nullptr);
        RkCurve curve;
        RkXKCurveReader reader(&r.stream.XKDeserialization(), &curve);
        // The count is compared before and after, because earlier rows may already have raised it.
        const std::uint64_t traces = palvex::detail::LastReadError().count;
        const std::int32_t read = ReadXKCurveStream(reader);
        if (row.tolerance == 0) {
            EXPECT_EQ(read, 0);
            EXPECT_NE(r.Status(), 0u);
            EXPECT_GT(palvex::detail::LastReadError().count, traces);
            EXPECT_EQ(curve.GetCurve(), nullptr);
            EXPECT_EQ(*GetXKTolerance(), -1.0) << "nothing set from a tolerance that failed";
            continue;
        }
        ASSERT_EQ(read, 1);
        EXPECT_EQ(r.Status(), 0u);
        EXPECT_DOUBLE_EQ(*GetXKTolerance(), row.tolerance);
        EXPECT_DOUBLE_EQ(*GetXKQuantizationStep(), row.tolerance / 100);
        // After a read the epsilon is 1e-9 whatever the tolerance was, whereas a write leaves the
        // curve or body tolerance there.
        EXPECT_DOUBLE_EQ(*GetXKEpsilon(), 1e-9);
        ASSERT_NE(curve.GetCurve(), nullptr);
        // The ends on the grid of the tolerance read.
        ExpectNear(StartOf(*curve.GetCurve()), Point3(4, 0, 0), row.tolerance / 100);
        // One step is allowed because 3 is not a multiple of 0.0007: its neighbours on the grid
        // are 2.9995 and 3.0002.
        ExpectNear(EndOf(*curve.GetCurve()), Point3(4, 3, 0), row.tolerance / 100);
    }
}

// Both kinds of item start out holding `line`, so a reader that cleared or replaced the geometry
// before the record was complete would show.
TEST_F(XKCurveStreams, AFailedRecordLeavesTheItemAloneAndNoReadState) {
    const CurvePtr line = Segment3d(Point3(0, 0, 0), Point3(4, 0, 0));
    const struct Row {
        const char* what;
        std::function<void(RkSerialization&)> write;
    } rows[] = {
        {"presence bit 0", [](RkSerialization& s) { s.WriteDouble(0.1); s.XKSerialization().WriteBoolean(0); }},
        {"the stream ends in the record",
         [](RkSerialization& s) {
             // The tolerance and the presence bit are sound, so the failure comes only when the
             // reader looks for the record's type code.
             s.WriteDouble(0.1);
             s.XKSerialization().WriteBoolean(1);
         }},
        {"the stream ends before the tolerance", [](RkSerialization&) {}},
    };
    for (const Row& row : rows) {
        for (const bool wire : {false, true}) {
            SCOPED_TRACE(testing::Message() << row.what << (wire ? ", wire body" : ", curve item"));
            RkSerializationWriteContext context(8227);
            BoundRead r(palvex::test::SerializedBits(context, row.write), 8227, 8227, nullptr);
            RkCurve curve(line.GetPointer());
            const RkgCountedPtr<RkSingleWireBody> body = WireBodyOver(line);
            RkXKCurveReader reader = wire ? RkXKCurveReader(&r.stream.XKDeserialization(), body.GetPointer())
                                          : RkXKCurveReader(&r.stream.XKDeserialization(), &curve);
            EXPECT_EQ(ReadXKCurveStream(reader), 0);
            EXPECT_NE(r.Status(), 0u);
            // Pointers are compared, so the item must still hold the very same curve object and
            // not an equal copy.
            EXPECT_EQ(curve.GetCurve(), line.GetPointer());
            EXPECT_EQ(body->WireEdge()->Curve().GetPointer(), line.GetPointer());
            // A successful read sets this flag to 1, and a later write then uses the body's own
            // tolerance. A failed read must not switch that on.
            EXPECT_EQ(body->GetNoSwapFlag(), 0u);
            EXPECT_EQ(curve.SingleWireBody()->GetPointer()->GetNoSwapFlag(), 0u);
            // The check runs before the fixture's teardown, so it is ReadXKCurveStream itself that
            // has to release the map and the registered objects on its failing paths.
            EXPECT_EQ(GetFaceSenseMap(), nullptr);
            EXPECT_EQ(palvex::detail::SecondCompressedGeometryList().size, 0u);
        }
    }
}

}  // namespace
