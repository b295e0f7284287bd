// The own format of curves, directions, points and geometric sets: the
// compressed-flag gate of the curve content, the legacy polyline rebuild, the
// direction and point layouts across their versions, the set's four lists,
// members written at 8227 inside counted lists, and damaged input.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <vector>

#include "serialization/SerializationTestSupport.h"
#include "base/attributes/RkAttributeAccess.h"
#include "base/RkSourceForRkg.h"
#include "base/RkTypeIds.h"
#include "geometry/RkBrepModel.h"
#include "geometry/RkCurve.h"
#include "geometry/RkDirection.h"
#include "geometry/RkPoint.h"
#include "legacy/brep/RkOldPureBrep.h"
#include "legacy/brep/RkOldSurface.h"
#include "model/RkGeometricSet.h"
#include "model/RkModelFile.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/curves/RkgBSplineCurve.h"
#include "rkgeom/curves/RkgLine.h"
#include "rkgeom/curves/RkgPolyline.h"
#include "rkgeom/stream/RkgDeserialization.h"
#include "streaming/RkDeserialization.h"
#include "serialization/items/RkNativeCurvesAndSets.h"
#include "geometry/RkSet.h"
#include "streaming/RkNativeObjectFactory.h"
#include "streaming/RkSerialization.h"
#include "streaming/RkSerializationWriteContext.h"
#include "streaming/RkXKSerialization.h"
#include "streaming/TopoContextTables.h"
#include "session/RkStepSession.h"
#include "support/CountingAllocator.h"
#include "support/NativeRecordReads.h"
#include "support/PrcEntityStreams.h"
#include "support/SerializedBits.h"
#include "support/SessionTest.h"
#include "support/TopologyBuilders.h"
#include "visual/styles/RkCategory1LineStyle.h"
#include "serialization/compressed/XKCurveSamples.h"

namespace {

using palvex::test::Boolean;
using palvex::test::SerializedBits;
using palvex::test::SessionTest;
using palvex::test::Unsigned;

using Bytes = std::vector<std::uint8_t>;

// Written after the content under test and read back after it. A reader that takes too few or too
// many bits finds another value here, so a matching value shows that the record was consumed
// exactly.
constexpr std::uint32_t kSentinel = 0x35791;

// What `write` puts through a root write context of `version` after the
// preparation pass over `prepared`, then the sentinel.
Bytes Written(std::uint32_t version, RkPRCAllBase* prepared, const std::function<void(RkSerialization&)>& write,
              bool compressedOption = false) {
    RkSerializationWriteContext context(version);
    // The option is set ahead of the preparation pass, so that pass and the write work with the
    // same file information.
    context.FileInfo().SetBrepCompressed(compressedOption);
    // Records that a test writes field by field pass null, as there is no object to prepare.
    if (prepared != nullptr) {
        prepared->PrepareSerialize(context);
    }
    return SerializedBits(context, [&](RkSerialization& out) {
        write(out);
        out.WriteUnsignedInteger(kSentinel);
    });
}

// A reader of `version`; with the option its file information has B-rep
// compression.
struct Reader : PlainReader {
    Reader(const Bytes& bytes, std::uint32_t version, bool compressedOption = false)
        : PlainReader(bytes, version) {
        // The option is not part of the written bytes. A reader has to be given the same one as
        // the writer wherever the layout depends on it.
        context.FileInfo().SetBrepCompressed(compressedOption);
    }
    // The tests read 0 as intact and another value as failed.
    std::uint32_t Status() const { return stream.GetInput()->GetStatus(); }
};

void ExpectSentinel(RkDeserialization& stream) { EXPECT_EQ(Unsigned(stream), kSentinel); }

// Consumes one representation-item base content.
void SkipItem(RkDeserialization& stream) {
    // Any representation item would do as scratch. The qualified call reads just the base content;
    // the point's own Deserialize would go on to the coordinates. A failing ASSERT leaves only
    // this helper, and the calling test goes on.
    const RkgCountedPtr<RkPoint> scratch(new RkPoint());
    ASSERT_EQ(scratch->RkRepresentationItem::Deserialize(stream), 1u);
}

Point3 Doubles3(RkDeserialization& stream) {
    // The start values occur in no test, so coordinates that were not read do not pass for zeros.
    Point3 p(-7, -7, -7);
    EXPECT_EQ(p.Deserialize(stream), 1u);
    return p;
}

// Reads three doubles without a null check, so a caller must know that the pointer is set.
Point3 ToPoint3(const double* values) { return Point3(values[0], values[1], values[2]); }

// The tolerance is absolute and holds for each coordinate on its own. A NaN coordinate makes the
// result false.
bool Near(const Point3& a, const Point3& b) {
    return std::abs(a.x - b.x) < 1e-12 && std::abs(a.y - b.y) < 1e-12 && std::abs(a.z - b.z) < 1e-12;
}

// The maker answers 0 on success. A failure is recorded by the EXPECT, and the caller still gets
// whatever `out` holds.
RkgCountedPtr<RkgCurve> Polyline(const std::vector<Point3>& points) {
    RkgArray<Point3> list;
    for (const Point3& p : points) {
        list.Append(p);
    }
    RkgCountedPtr<RkgCurve> out;
    EXPECT_EQ(MakePolyline(list, 3, out), 0);
    return out;
}

// A clamped B-spline of `count` control points (i, i * i, 0) of the degree.
RkgCountedPtr<RkgCurve> BSpline(std::uint32_t degree, std::uint32_t count) {
    RkgArray<Point3> points;
    for (std::uint32_t i = 0; i < count; ++i) {
        points.Append(Point3(i, double(i) * i, 0));
    }
    RkgArray<double> knots;
    RkgArray<std::uint32_t> multiplicities;
    // The count must exceed the degree, or this unsigned subtraction wraps round. Degree 3 with 6
    // points gives 2 inner knots, so the knots are 0, 1, 2, 3 with multiplicities 4, 1, 1, 4.
    // Their sum is 10, which is 6 + 3 + 1 as a B-spline needs.
    const std::uint32_t inner = count - degree - 1;
    for (std::uint32_t k = 0; k <= inner + 1; ++k) {
        knots.Append(k);
        multiplicities.Append(k == 0 || k == inner + 1 ? degree + 1 : 1);
    }
    RkgCountedPtr<RkgCurve> out;
    EXPECT_EQ(MakeBSplineCurve(points, nullptr, knots, multiplicities, degree, 3, 0, out), 0);
    return out;
}

// The result is empty for a null curve and for geometry that GetPolylinePoints refuses, so a size
// check also tells whether the curve is a polyline.
std::vector<Point3> PolylinePoints(const RkgCurve* curve) {
    std::vector<Point3> out;
    RkgArray<Point3> points;
    if (curve != nullptr && GetPolylinePoints(*curve, nullptr, points) == 0) {
        out.assign(points.data, points.data + points.size);
    }
    return out;
}

// The item comes back without an owner; the callers put it into a counted pointer at once.
RkCurve* LineCurve() { return new RkCurve(new RkgLine(Point3(1, 2, 3), Point3(0, 1, 0))); }

// The curves, directions, points and sets share one pattern. An object is prepared and written,
// its bytes are decoded field by field to pin the layout, and then they are read through the
// factory. Where the object that was read has a native record, it is written again and must give
// the same bytes.
class NativeCurvesAndSets : public SessionTest {};

}  // namespace

// ---- Curves

TEST_F(NativeCurvesAndSets, TheCompressedFlagStandsWhereTheVersionOrTheOptionPutsIt) {
    // From 6174 on the flag is there whatever the option says, and below that only the option
    // brings it in. The geometry is a line, which is not compressed, so where the flag is present
    // it is false and the plain geometry follows.
    const struct {
        const char* what;
        std::uint32_t version;
        bool option;
        bool noSwap;
        bool flag;  // a Boolean false between has-geometry and the geometry
    } rows[] = {
        {"6173: geometry right after has-geometry", 6173, false, false, false},
        {"6173, no-swap body without option: no flag", 6173, false, true, false},
        {"6174: always a flag", 6174, false, false, true},
        {"6174, no-swap body: compression fails, flag false", 6174, false, true, true},
        {"6000 without option", 6000, false, false, false},
        {"6000 with option: compression fails, flag false", 6000, true, false, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        const RkgCountedPtr<RkCurve> curve(LineCurve());
        // The flag is set before the preparation and the write. At 6173 it changes nothing in the
        // layout, and at 6174 the line is still written plain.
        if (row.noSwap) {
            curve->SetNoSwapFlag(1);
        }
        const Bytes bytes =
            Written(row.version, curve.Get(), [&](RkSerialization& s) { curve->Serialize(s); }, row.option);

        // This reader takes the fields one by one and decides itself whether to expect a flag, so
        // it does not need the option.
        Reader decoded(bytes, row.version);
        EXPECT_EQ(Unsigned(decoded.stream), kRkCurveType);
        SkipItem(decoded.stream);
        EXPECT_EQ(Boolean(decoded.stream), 1u);
        // A flag that is missing or unexpected would shift the geometry by a field, and the
        // geometry or the sentinel after it would not read back.
        if (row.flag) {
            EXPECT_EQ(Boolean(decoded.stream), 0u);
        }
        RkgCountedPtr<RkgCurve> geometry;
        ASSERT_EQ(RkgDeserialization::DeserializeGeometry(decoded.stream, geometry), 1u);
        ASSERT_TRUE(geometry);
        EXPECT_EQ(geometry->GetType(), static_cast<std::uint32_t>(RkgTypeLine));
        ExpectSentinel(decoded.stream);

        // At 6000 the bytes alone do not tell whether a flag is present, so the factory's reader
        // gets the option that the writer had.
        Reader reader(bytes, row.version, row.option);
        RkgCountedPtr<RkgCountedObjectWithType> read;
        ASSERT_EQ(CreateObjectFromTypeId(reader.stream, read), 1u);
        ExpectSentinel(reader.stream);
        auto* back = dynamic_cast<RkCurve*>(read.GetPointer());
        ASSERT_NE(back, nullptr);
        ASSERT_NE(back->GetCurve(), nullptr);
        const auto* line = static_cast<const RkgLine*>(back->GetCurve());
        EXPECT_TRUE(Near(line->GetOrigin(), Point3(1, 2, 3)));
        EXPECT_TRUE(Near(line->GetDirection(), Point3(0, 1, 0)));
        // Writing the curve that was read must give the same bytes, so reading has not lost or
        // added a field.
        EXPECT_EQ(Written(row.version, back, [&](RkSerialization& s) { back->Serialize(s); }, row.option), bytes);
    }
}

// A trimmed item comes back as the piece its trim keeps, whatever the
// compressed option, and writes the same bytes again.
TEST_F(NativeCurvesAndSets, ATrimmedCurveReadsBackAsItsTrimmedPiece) {
    // The B-spline has the knot range 0 to 3, so its trim from 0.5 to 2.25 starts and ends inside
    // knot spans and the kept piece has to be cut at both ends.
    const struct {
        const char* what;
        std::uint32_t version;
        bool option;
        std::function<RkgCurve*()> make;
        Interval trim;
    } rows[] = {
        {"a line", 8227, false, [] { return new RkgLine(Point3(1, 2, 3), Point3(0, 1, 0)); }, Interval(2.0, 5.0)},
        {"a B-spline", 8227, false, [] { return BSpline(3, 6).Detach(); }, Interval(0.5, 2.25)},
        {"a line, compressed option", 6000, true, [] { return new RkgLine(Point3(0, 0, 0), Point3(1, 0, 0)); },
         Interval(-1.0, 4.0)},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        RkCurve* made = nullptr;
        // The item is made from the whole geometry with the trim beside it, and comes back through
        // `made`. The counted pointer below takes it over.
        ASSERT_EQ(RkCurve::CreateFromCurve(row.make(), &row.trim, nullptr, made), 0u);
        const RkgCountedPtr<RkCurve> curve(made);
        ASSERT_TRUE(curve->IsTrimmed());
        Point3 start;
        Point3 end;
        // The two end points are taken from the whole curve at the trim's parameters, before the
        // write, to compare with the piece that comes back.
        ASSERT_EQ(curve->GetCurve()->EvaluatePoint(row.trim.min, nullptr, 0, start), 0);
        ASSERT_EQ(curve->GetCurve()->EvaluatePoint(row.trim.max, nullptr, 0, end), 0);
        // Starts at a value other than 0, so the check below passes only if the callback stored
        // the stream's status.
        std::uint32_t status = 7;
        const Bytes bytes = Written(
            row.version, curve.Get(),
            [&](RkSerialization& s) {
                curve->Serialize(s);
                status = s.GetStatus();
            },
            row.option);
        EXPECT_EQ(status, 0u);
        Reader reader(bytes, row.version, row.option);
        RkgCountedPtr<RkgCountedObjectWithType> read;
        ASSERT_EQ(CreateObjectFromTypeId(reader.stream, read), 1u);
        ExpectSentinel(reader.stream);
        auto* back = dynamic_cast<RkCurve*>(read.GetPointer());
        ASSERT_NE(back, nullptr);
        ASSERT_NE(back->GetCurve(), nullptr);
        Interval range;
        back->GetTrimInterval(range);
        // The piece keeps the parameters of the original curve: a line trimmed from 2 to 5 reads
        // back with the range 2 to 5 and not 0 to 3.
        EXPECT_DOUBLE_EQ(range.min, row.trim.min);
        EXPECT_DOUBLE_EQ(range.max, row.trim.max);
        Point3 from;
        Point3 to;
        ASSERT_EQ(back->GetCurve()->EvaluatePoint(range.min, nullptr, 0, from), 0);
        ASSERT_EQ(back->GetCurve()->EvaluatePoint(range.max, nullptr, 0, to), 0);
        EXPECT_TRUE(Near(from, start));
        EXPECT_TRUE(Near(to, end));
        EXPECT_EQ(Written(row.version, back, [&](RkSerialization& s) { back->Serialize(s); }, row.option), bytes);
    }
}

TEST_F(NativeCurvesAndSets, ThePreparationRegistersTheLineStyleOfTheGeometrysBaseData) {
    RkStepSession& session = palvex::detail::RequireSession();
    RkCategory1LineStyle thin;
    thin.SetWidth(1.0f);
    // Takes the first place in the session's table, so the style that is looked for has an index
    // other than 0.
    session.LineStyles().FindOrAdd(thin, nullptr);
    RkCategory1LineStyle wide;
    wide.SetWidth(2.0f);
    const std::uint16_t style = session.LineStyles().FindOrAdd(wide, nullptr);

    const RkgCountedPtr<RkCurve> curve(LineCurve());
    auto* record = new RkSourceForRkg;
    record->BaseData().SetLineStyleIndex(style);
    // The record hangs on the geometry inside the item, not on the item. The preparation has to go
    // down to the geometry to find the style.
    SetPointerAttribute10000(curve->GetCurve(), record);
    // The same curve without a record, to show that the registration comes from the record.
    const RkgCountedPtr<RkCurve> bare(LineCurve());
    for (const bool withRecord : {false, true}) {
        SCOPED_TRACE(withRecord);
        RkSerializationWriteContext context(5000);
        (withRecord ? curve : bare)->PrepareSerialize(context);
        const RkgArray<std::uint32_t>& remap = context.GraphicsTables().LineStyleRemap();
        // The index is checked against the size before the remap is read. The greatest 32-bit
        // value marks a style that is not registered.
        const bool registered = style < remap.size && remap[style] != 0xFFFFFFFFu;
        EXPECT_EQ(registered, withRecord);
    }
}

// At 8227 a curve with geometry has a compressed flag after has-geometry. Without geometry that
// flag is absent too, so the sentinel follows the false has-geometry directly.
TEST_F(NativeCurvesAndSets, ACurveWithoutGeometryWritesHasGeometryFalseOnly) {
    for (const std::uint32_t version : {5000u, 8227u}) {
        SCOPED_TRACE(version);
        const RkgCountedPtr<RkCurve> curve(new RkCurve());
        const Bytes bytes = Written(version, curve.Get(), [&](RkSerialization& s) { curve->Serialize(s); });
        Reader decoded(bytes, version);
        EXPECT_EQ(Unsigned(decoded.stream), kRkCurveType);
        SkipItem(decoded.stream);
        EXPECT_EQ(Boolean(decoded.stream), 0u);
        ExpectSentinel(decoded.stream);
        Reader reader(bytes, version);
        RkgCountedPtr<RkgCountedObjectWithType> read;
        ASSERT_EQ(CreateObjectFromTypeId(reader.stream, read), 1u);
        ASSERT_NE(dynamic_cast<RkCurve*>(read.GetPointer()), nullptr);
        EXPECT_EQ(static_cast<RkCurve*>(read.GetPointer())->GetCurve(), nullptr);
        ExpectSentinel(reader.stream);
    }
}

TEST_F(NativeCurvesAndSets, ACompressedCurveReadsBackWithinItsToleranceBelow6300AndIsPlainFromIt) {
    // Curve tolerance 0.001 and the requested 0.1: factor 100, T = 0.1.
    const RkgCountedPtr<RkModelFile> model(new RkModelFile());
    model->ProductInformation().SetValue16(0.001);
    // Below 6300 a curve is compressed when the option is set or when its body has the no-swap
    // flag, which the second row uses without the option. At 8227 the compressed flag is still
    // written, but it is false even with the option.
    const struct {
        const char* what;
        std::uint32_t version;
        bool option;
        bool noSwap;
        bool compressed;
    } rows[] = {
        {"5000 with the option", 5000, true, false, true},
        {"6174, a curve read compressed before", 6174, false, true, true},
        {"6299 with the option", 6299, true, false, true},
        {"8227: the plain form", 8227, true, false, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        // The counted pointer returned by BSpline lasts only to the end of this statement, so the
        // item must have taken its own reference to the geometry by then.
        const RkgCountedPtr<RkCurve> curve(new RkCurve(BSpline(3, 7).GetPointer()));
        if (row.noSwap) {
            curve->SetNoSwapFlag(1);
        }
        RkSerializationWriteContext context(row.version);
        context.FileInfo().SetBrepCompressed(row.option);
        curve->PrepareSerialize(context);
        RkSerialization stream;
        // The curve finds the model, and with it the tolerance, through the stream. The test
        // therefore prepares its own stream instead of using Written, which has no model to
        // attach.
        AttachSerializationContext(stream, nullptr, model.Get(), nullptr);
        const Bytes bytes = palvex::test::SerializedBitsThrough(stream, context, [&](RkSerialization& s) {
            curve->Serialize(s);
            s.WriteUnsignedInteger(kSentinel);
        });

        Reader decoded(bytes, row.version, row.option);
        EXPECT_EQ(Unsigned(decoded.stream), kRkCurveType);
        SkipItem(decoded.stream);
        EXPECT_EQ(Boolean(decoded.stream), 1u);
        EXPECT_EQ(Boolean(decoded.stream), row.compressed ? 1u : 0u);
        if (row.compressed) {
            double tolerance = 0.0;
            // The tolerance comes right after the flag, ahead of the compressed data. The value
            // 0.1 is the T worked out above.
            EXPECT_EQ(decoded.stream.ReadDouble(tolerance), 1u);
            EXPECT_DOUBLE_EQ(tolerance, 0.1);
        }

        // A file records the compressed data's version in its header.
        Reader reader(bytes, row.version, row.option);
        // The reader needs this version to interpret the compressed data, so it is set before the
        // read begins.
        reader.context.FileInfo().CompressionVersion = GetXKWriteVersion();
        reader.stream.SetOwner(model.Get());
        RkgCountedPtr<RkgCountedObjectWithType> read;
        ASSERT_EQ(CreateObjectFromTypeId(reader.stream, read), 1u);
        ExpectSentinel(reader.stream);
        auto* back = dynamic_cast<RkCurve*>(read.GetPointer());
        ASSERT_NE(back, nullptr);
        ASSERT_NE(back->GetCurve(), nullptr);
        // A compressed curve may differ from the original by up to the tolerance of 0.1. The plain
        // form has to return it to within 1e-12.
        EXPECT_LE(xktest::Deviation(*back->GetCurve(), *curve->GetCurve()), row.compressed ? 0.1 : 1e-12);
        // Reading the compressed form sets the no-swap flag. That is the state the 6174 row starts
        // from, so a curve read compressed is compressed again without the option.
        EXPECT_EQ(back->SingleWireBody()->GetPointer()->GetNoSwapFlag(), row.compressed ? 1u : 0u);
    }
}

TEST_F(NativeCurvesAndSets, LegacyCurvesReadBackAsPlainCurvesWithTheirGeometry) {
    const std::function<RkCurve*()> legacy[] = {
        [] { return new RkOldCompositeCurve(new RkgLine(Point3(1, 2, 3), Point3(0, 1, 0))); },
        [] { return new RkOldPolyLine(new RkgLine(Point3(1, 2, 3), Point3(0, 1, 0))); },
    };
    for (const auto& make : legacy) {
        const RkgCountedPtr<RkCurve> curve(make());
        SCOPED_TRACE(curve->GetType());
        const Bytes bytes = Written(5000, curve.Get(), [&](RkSerialization& s) { curve->Serialize(s); });
        Reader decoded(bytes, 5000);
        // The legacy type id is what stands in the bytes. The change to a plain curve happens in
        // the reader, as the type check below shows.
        EXPECT_EQ(Unsigned(decoded.stream), curve->GetType());

        Reader reader(bytes, 5000);
        RkgCountedPtr<RkgCountedObjectWithType> read;
        ASSERT_EQ(CreateObjectFromTypeId(reader.stream, read), 1u);
        ExpectSentinel(reader.stream);
        ASSERT_NE(read.GetPointer(), nullptr);
        EXPECT_EQ(read->GetType(), kRkCurveType);
        ASSERT_NE(static_cast<RkCurve*>(read.GetPointer())->GetCurve(), nullptr);
        // The old polyline keeps its line as well: geometry that was written plain is not rebuilt
        // into a polyline.
        EXPECT_TRUE(static_cast<RkCurve*>(read.GetPointer())->GetCurve()->IsOfType(RkgTypeLine));
    }
}

TEST_F(NativeCurvesAndSets, ALegacyPolylineRebuildsItsPolylineFromWhatTheCompressedFormGave) {
    // Kept outside the table so that the row and the check compare one and the same object.
    // Despite the variable's name it is a polyline of two points.
    const RkgCountedPtr<RkgCurve> circleLike = Polyline({Point3(0, 0, 0), Point3(5, 5, 5)});
    // For a cubic B-spline the rebuild takes the control points at 0, 3, 6 and so on. With 7
    // points (i, i * i, 0) that gives (0, 0, 0), (3, 9, 0) and (6, 36, 0). With 8 points the last
    // one, at 7, is not on a multiple of 3, so the result is the same.
    const struct {
        const char* what;
        std::function<RkgCountedPtr<RkgCurve>()> geometry;
        std::uint32_t answer;
        std::vector<Point3> points;  // empty: the geometry stays as it was
    } rows[] = {
        {"cubic B-spline of 7 points: points 0, 3, 6", [] { return BSpline(3, 7); }, 1,
         {Point3(0, 0, 0), Point3(3, 9, 0), Point3(6, 36, 0)}},
        {"cubic B-spline of 8 points: every third", [] { return BSpline(3, 8); }, 1,
         {Point3(0, 0, 0), Point3(3, 9, 0), Point3(6, 36, 0)}},
        {"quadratic B-spline fails", [] { return BSpline(2, 7); }, 0, {}},
        {"line: its two end points",
         [] {
             RkgCountedPtr<RkgCurve> segment;
             EXPECT_EQ(MakeLineSegment(Point3(1, 0, 0), Point3(1, 4, 0), 3, segment), 0);
             return segment;
         },
         1, {Point3(1, 0, 0), Point3(1, 4, 0)}},
        {"a polyline stays", [&] { return circleLike; }, 1, {Point3(0, 0, 0), Point3(5, 5, 5)}},
        {"no geometry", [] { return RkgCountedPtr<RkgCurve>(); }, 1, {}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        const RkgCountedPtr<RkgCurve> geometry = row.geometry();
        const RkgCountedPtr<RkOldPolyLine> curve(new RkOldPolyLine(geometry.GetPointer()));
        EXPECT_EQ(palvex::detail::RebuildLegacyPolyline(*curve), row.answer);
        // After a refusal the curve must still hold the very geometry it had, so the pointers are
        // compared. Without geometry the answer is 1 and the curve stays empty.
        if (row.answer == 0 || !geometry) {
            EXPECT_EQ(curve->GetCurve(), geometry.GetPointer());
            continue;
        }
        const std::vector<Point3> points = PolylinePoints(curve->GetCurve());
        // The sizes are asserted first, because the loop indexes both lists with one counter.
        ASSERT_EQ(points.size(), row.points.size());
        for (std::size_t i = 0; i < points.size(); ++i) {
            EXPECT_TRUE(Near(points[i], row.points[i])) << i;
        }
    }
}

// ---- Directions

TEST_F(NativeCurvesAndSets, ADirectionsLayoutFollowsItsVersion) {
    // The length is 2 and not 1, which tells the stored vector, kept as it is, from the direction
    // of the line made from it, which has length 1.
    const double vector[3] = {0, 0, 2};
    // The layout has three stages. Up to 3016 a direction goes out as a plain curve and its origin
    // and vector are lost. From 3017 to 3051 only the item content precedes the origin and vector,
    // and the reader makes the line. From 3052 on the curve content, with the geometry, comes
    // before them.
    const struct {
        const char* what;
        std::uint32_t version;
        std::uint32_t typeId;
        bool curveFields;   // has-geometry and the geometry before the direction's own
        bool madeLine;      // the reader makes the line through the origin
    } rows[] = {
        {"3016: a plain curve", 3016, kRkCurveType, true, false},
        {"3017: the item content only", 3017, kRkDirectionType, false, true},
        {"3051: the item content only", 3051, kRkDirectionType, false, true},
        {"3052: the curve content", 3052, kRkDirectionType, true, false},
        {"8227: the latest layout", 8227, kRkDirectionType, true, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        // The held geometry (a polyline) is not the line the direction
        // stands for, so a reader that makes the line shows.
        const RkgCountedPtr<RkgCurve> held = Polyline({Point3(9, 9, 9), Point3(9, 9, 10)});
        const RkgCountedPtr<RkDirection> direction(new RkDirection(vector, new double[3]{1, 2, 3}, held.Get()));
        const Bytes bytes =
            Written(row.version, direction.Get(), [&](RkSerialization& s) { direction->Serialize(s); });

        // The bytes are taken apart by hand only for versions below 6300. For 8227 the factory's
        // reader and the second write check the record.
        if (row.version < 6300) {
            Reader decoded(bytes, row.version);
            EXPECT_EQ(Unsigned(decoded.stream), row.typeId);
            SkipItem(decoded.stream);
            if (row.curveFields) {
                EXPECT_EQ(Boolean(decoded.stream), 1u);
                RkgCountedPtr<RkgCurve> geometry;
                ASSERT_EQ(RkgDeserialization::DeserializeGeometry(decoded.stream, geometry), 1u);
                EXPECT_EQ(PolylinePoints(geometry.Get()).size(), 2u);
            }
            if (row.typeId == kRkDirectionType) {
                // The Boolean says that an origin is present. The origin comes before the vector.
                EXPECT_EQ(Boolean(decoded.stream), 1u);
                EXPECT_TRUE(Near(Doubles3(decoded.stream), Point3(1, 2, 3)));
                EXPECT_TRUE(Near(Doubles3(decoded.stream), Point3(0, 0, 2)));
            }
            ExpectSentinel(decoded.stream);
        }

        Reader reader(bytes, row.version);
        RkgCountedPtr<RkgCountedObjectWithType> read;
        ASSERT_EQ(CreateObjectFromTypeId(reader.stream, read), 1u);
        ExpectSentinel(reader.stream);
        ASSERT_NE(read.GetPointer(), nullptr);
        EXPECT_EQ(read->GetType(), row.typeId);
        auto* curve = static_cast<RkCurve*>(read.GetPointer());
        ASSERT_NE(curve->GetCurve(), nullptr);
        if (row.madeLine) {
            ASSERT_TRUE(curve->GetCurve()->IsOfType(RkgTypeLine));
            const auto* line = static_cast<const RkgLine*>(curve->GetCurve());
            EXPECT_TRUE(Near(line->GetOrigin(), Point3(1, 2, 3)));
            // The vector (0, 0, 2) gives a line of direction (0, 0, 1), while the direction's own
            // vector stays (0, 0, 2) further down.
            EXPECT_TRUE(Near(line->GetDirection(), Point3(0, 0, 1)));
        } else {
            EXPECT_EQ(PolylinePoints(curve->GetCurve()).size(), 2u);
        }
        if (row.typeId == kRkDirectionType) {
            const auto* back = static_cast<RkDirection*>(curve);
            ASSERT_NE(back->GetOrigin(), nullptr);
            EXPECT_TRUE(Near(ToPoint3(back->GetOrigin()), Point3(1, 2, 3)));
            EXPECT_TRUE(Near(ToPoint3(back->GetDirection()), Point3(0, 0, 2)));
        }
        // This holds for the lossy versions too. At 3016 the object read is a plain curve and is
        // written as one, and at 3017 and 3051 the line made by the reader is not written.
        EXPECT_EQ(Written(row.version, curve, [&](RkSerialization& s) { curve->Serialize(s); }), bytes);
    }
}

TEST_F(NativeCurvesAndSets, ADirectionWithoutOriginReadsTheLineThroughTheOrigin) {
    const double vector[3] = {1, 0, 0};
    const RkgCountedPtr<RkDirection> direction(new RkDirection(vector, nullptr, nullptr));
    // SerializeContent writes no type id, so the bytes go straight to Deserialize below and not
    // through the factory.
    const Bytes bytes = Written(3051, direction.Get(), [&](RkSerialization& s) { direction->SerializeContent(s); });
    Reader reader(bytes, 3051);
    const RkgCountedPtr<RkDirection> read(new RkDirection());
    ASSERT_EQ(read->Deserialize(reader.stream), 1u);
    ExpectSentinel(reader.stream);
    // The missing origin stays missing on the item. Only the line made for it passes through (0,
    // 0, 0).
    EXPECT_EQ(read->GetOrigin(), nullptr);
    ASSERT_NE(read->GetCurve(), nullptr);
    ASSERT_TRUE(read->GetCurve()->IsOfType(RkgTypeLine));
    EXPECT_TRUE(Near(static_cast<const RkgLine*>(read->GetCurve())->GetOrigin(), Point3(0, 0, 0)));
}

TEST_F(NativeCurvesAndSets, NoDirectionRecordExistsBelow3017) {
    const RkgCountedPtr<RkDirection> direction(new RkDirection());
    // A direction at 3016 normally goes out as a plain curve. Calling the content method directly
    // produces bytes that no direction reader accepts at this version.
    const Bytes bytes = Written(3016, direction.Get(), [&](RkSerialization& s) { direction->SerializeContent(s); });
    Reader reader(bytes, 3016);
    const RkgCountedPtr<RkDirection> read(new RkDirection());
    EXPECT_EQ(read->Deserialize(reader.stream), 0u);
    EXPECT_EQ(reader.Status(), 1u);
}

// ---- Points

TEST_F(NativeCurvesAndSets, APointsCoordinatesAreOptionalFrom2309) {
    // Version 2308 has no flag to say that the coordinates are absent, so a point without them
    // cannot be expressed there and the write fails. From 2309 on the flag is written whether the
    // coordinates follow or not.
    const struct {
        const char* what;
        std::uint32_t version;
        bool coordinates;
        bool flag;             // Boolean has-coordinates written
        std::uint32_t answer;  // of the write
    } rows[] = {
        {"2309 without: Boolean false", 2309, false, true, 1},
        {"2309 with", 2309, true, true, 1},
        {"2308 with: no flag", 2308, true, false, 1},
        {"2308 without: no form", 2308, false, false, 0},
        {"8227 without", 8227, false, true, 1},
        {"8227 with", 8227, true, true, 1},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        const RkgCountedPtr<RkPoint> point(row.coordinates ? new RkPoint(Point3(4, 5, 6)) : new RkPoint());
        // Both start at 9, so the expected 0 or 1 can come only from the write.
        std::uint32_t answer = 9;
        std::uint32_t status = 9;
        RkSerializationWriteContext context(row.version);
        point->PrepareSerialize(context);
        const Bytes bytes = SerializedBits(context, [&](RkSerialization& s) {
            // The type id is written by hand and the content method called directly, so that the
            // method's own answer can be checked.
            s.WriteTypeId(kRkPointType);
            answer = point->SerializeContent(s);
            status = s.GetStatus();
            s.WriteUnsignedInteger(kSentinel);
        });
        EXPECT_EQ(answer, row.answer);
        // A refused write also sets the stream's status to 1, so a caller that ignores the answer
        // can still see the failure.
        EXPECT_EQ(status, row.answer == 1 ? 0u : 1u);
        if (row.answer == 0) {
            continue;
        }
        if (row.version < 6300) {
            Reader decoded(bytes, row.version);
            EXPECT_EQ(Unsigned(decoded.stream), kRkPointType);
            SkipItem(decoded.stream);
            if (row.flag) {
                EXPECT_EQ(Boolean(decoded.stream), row.coordinates ? 1u : 0u);
            }
            if (row.coordinates) {
                EXPECT_TRUE(Near(Doubles3(decoded.stream), Point3(4, 5, 6)));
            }
            ExpectSentinel(decoded.stream);
        }
        Reader reader(bytes, row.version);
        RkgCountedPtr<RkgCountedObjectWithType> read;
        ASSERT_EQ(CreateObjectFromTypeId(reader.stream, read), 1u);
        ExpectSentinel(reader.stream);
        const auto* back = dynamic_cast<RkPoint*>(read.GetPointer());
        ASSERT_NE(back, nullptr);
        // An absent point must stay absent and not come back as a point at the origin.
        ASSERT_EQ(back->GetPoint() != nullptr, row.coordinates);
        if (row.coordinates) {
            EXPECT_TRUE(Near(*back->GetPoint(), Point3(4, 5, 6)));
        }
    }
}

// ---- Geometric sets

namespace {

// A set with a point, a curve and a direction, a nested set holding a point,
// and its box.
RkgCountedPtr<RkGeometricSet> FilledSet() {
    // The set has four direct members: one point, two entries in the curve list and one nested
    // set. A later test counts these four again after reading.
    RkgCountedPtr<RkGeometricSet> set(new RkGeometricSet());
    set->AddPoint(RkgCountedPtr<RkRepresentationItem>(new RkPoint(Point3(1, 2, 3))), false);
    set->AddCurve(RkgCountedPtr<RkRepresentationItem>(LineCurve()), false);
    const double vector[3] = {0, 1, 0};
    set->AddCurve(RkgCountedPtr<RkRepresentationItem>(new RkDirection(vector, new double[3]{7, 8, 9}, nullptr)),
                  false);
    RkgCountedPtr<RkGeometricSet> inner(new RkGeometricSet());
    inner->AddPoint(RkgCountedPtr<RkRepresentationItem>(new RkPoint(Point3(4, 5, 6))), false);
    // The new counted pointer shares the nested set with `inner`, so the set outlives that local
    // variable.
    set->AddItem(RkgCountedPtr<RkRepresentationItem>(inner.GetPointer()), false);
    set->SetCachedBox(Box3(Point3(0, 0, 0), Point3(10, 10, 10)));
    return set;
}

}  // namespace

TEST_F(NativeCurvesAndSets, AnEmptySetWritesItsItemContentFourZeroCountsAndNoBox) {
    const RkgCountedPtr<RkGeometricSet> set(new RkGeometricSet());
    const Bytes bytes = Written(5000, set.Get(), [&](RkSerialization& s) { set->Serialize(s); });
    Reader decoded(bytes, 5000);
    EXPECT_EQ(Unsigned(decoded.stream), kRkGeometricSetType);
    SkipItem(decoded.stream);
    // The four counts are those of the points, the curves, the surfaces and the other entities, in
    // this order.
    for (int list = 0; list < 4; ++list) {
        EXPECT_EQ(Unsigned(decoded.stream), 0u) << list;
    }
    // Starts at 9, so a 0 must have been read. The box flag goes through ReadBool, unlike the
    // has-flags of the items, which are read as Booleans.
    std::uint8_t box = 9;
    ASSERT_EQ(decoded.stream.ReadBool(box), 1u);
    EXPECT_EQ(box, 0);
    ExpectSentinel(decoded.stream);
}

TEST_F(NativeCurvesAndSets, PointsTravelAsPointContentWithoutTypeId) {
    RkgCountedPtr<RkGeometricSet> set(new RkGeometricSet());
    set->AddPoint(RkgCountedPtr<RkRepresentationItem>(new RkPoint(Point3(1, 2, 3))), false);
    const Bytes bytes = Written(5000, set.Get(), [&](RkSerialization& s) { set->Serialize(s); });
    Reader decoded(bytes, 5000);
    EXPECT_EQ(Unsigned(decoded.stream), kRkGeometricSetType);
    SkipItem(decoded.stream);
    EXPECT_EQ(Unsigned(decoded.stream), 1u);
    // The item content follows the count of 1 directly. The list itself says that its members are
    // points, whereas an entry of the other-entity list begins with its type id.
    SkipItem(decoded.stream);
    EXPECT_EQ(Boolean(decoded.stream), 1u);
    EXPECT_TRUE(Near(Doubles3(decoded.stream), Point3(1, 2, 3)));
    // The lists of curves, surfaces and other entities are empty, but their counts are still
    // written.
    for (int list = 0; list < 3; ++list) {
        EXPECT_EQ(Unsigned(decoded.stream), 0u) << list;
    }
    std::uint8_t box = 9;
    ASSERT_EQ(decoded.stream.ReadBool(box), 1u);
    ExpectSentinel(decoded.stream);
}

TEST_F(NativeCurvesAndSets, ASetRoundTripsItsListsAndBox) {
    for (const std::uint32_t version : {5000u, 6299u, 8227u}) {
        SCOPED_TRACE(version);
        const RkgCountedPtr<RkGeometricSet> set = FilledSet();
        const Bytes bytes = Written(version, set.Get(), [&](RkSerialization& s) { set->Serialize(s); });
        Reader reader(bytes, version);
        RkgCountedPtr<RkgCountedObjectWithType> read;
        // With false as the last argument the outermost record comes back as a geometric set,
        // which the cast below relies on. The nested one still arrives as an RkSet.
        ASSERT_EQ(palvex::detail::CreateObjectFromTypeIdAs(reader.stream, read, false), 1u);
        ExpectSentinel(reader.stream);
        auto* back = dynamic_cast<RkGeometricSet*>(read.GetPointer());
        ASSERT_NE(back, nullptr);
        ASSERT_EQ(back->Points().size, 1u);
        EXPECT_TRUE(Near(*static_cast<RkPoint*>(back->Points().data[0].Get())->GetPoint(), Point3(1, 2, 3)));
        // The direction stands in the curve list beside the curve. Members of this list carry
        // their type ids, so each comes back as its own class and in its old place.
        ASSERT_EQ(back->Curves().size, 2u);
        EXPECT_EQ(back->Curves().data[0]->GetType(), kRkCurveType);
        EXPECT_EQ(back->Curves().data[1]->GetType(), kRkDirectionType);
        EXPECT_TRUE(Near(ToPoint3(static_cast<RkDirection*>(back->Curves().data[1].Get())->GetOrigin()),
                         Point3(7, 8, 9)));
        EXPECT_EQ(back->Surfaces().size, 0u);
        ASSERT_EQ(back->Entities().size, 1u);
        // The nested geometric set reads back as the set standing for it,
        // which has no native record: the set is not written again.
        const auto* inner = dynamic_cast<RkSet*>(back->Entities().data[0].Get());
        ASSERT_NE(inner, nullptr);
        ASSERT_EQ(inner->Items().size, 1u);
        EXPECT_TRUE(Near(*static_cast<RkPoint*>(inner->Items().data[0].Get())->GetPoint(), Point3(4, 5, 6)));
        // The box set by hand comes back as a computed one, so it is not worked out again from the
        // members.
        ASSERT_TRUE(back->IsBoxComputed());
        EXPECT_TRUE(Near(back->BoundingBox().max, Point3(10, 10, 10)));
    }
}

TEST_F(NativeCurvesAndSets, MembersWithoutARecordTheirReaderTakesAreLeftOut) {
    // A B-rep model has no native record at all and no legacy B-rep form; a
    // point set has no native record.
    RkgCountedPtr<RkGeometricSet> set(new RkGeometricSet());
    set->AddSurface(RkgCountedPtr<RkRepresentationItem>(new RkBrepModel()), false);
    set->AddItem(RkgCountedPtr<RkRepresentationItem>(new RkPointSet()), false);
    // A point in the other-entity list has a record, so it must arrive although the entry before
    // it is left out.
    set->AddItem(RkgCountedPtr<RkRepresentationItem>(new RkPoint(Point3(1, 1, 1))), false);
    for (const std::uint32_t version : {5000u, 8227u}) {
        SCOPED_TRACE(version);
        const Bytes bytes = Written(version, set.Get(), [&](RkSerialization& s) { set->Serialize(s); });
        if (version < 6300) {
            Reader decoded(bytes, version);
            EXPECT_EQ(Unsigned(decoded.stream), kRkGeometricSetType);
            SkipItem(decoded.stream);
            // The counts cover only the members that are written: no points, no curves, no
            // surfaces although one was added, and one other entity instead of two. Counting a
            // member that was left out would send the reader past the end of the list.
            EXPECT_EQ(Unsigned(decoded.stream), 0u);
            EXPECT_EQ(Unsigned(decoded.stream), 0u);
            EXPECT_EQ(Unsigned(decoded.stream), 0u);
            EXPECT_EQ(Unsigned(decoded.stream), 1u);
            EXPECT_EQ(Unsigned(decoded.stream), kRkPointType);
        }
        Reader reader(bytes, version);
        RkgCountedPtr<RkgCountedObjectWithType> read;
        ASSERT_EQ(palvex::detail::CreateObjectFromTypeIdAs(reader.stream, read, false), 1u);
        ExpectSentinel(reader.stream);
        const auto* back = static_cast<RkGeometricSet*>(read.GetPointer());
        EXPECT_EQ(back->Surfaces().size, 0u);
        ASSERT_EQ(back->Entities().size, 1u);
        EXPECT_EQ(back->Entities().data[0]->GetType(), kRkPointType);
    }
}

TEST_F(NativeCurvesAndSets, TheSurfaceListReadsLegacyBrepItemsAsWhatTheyStandFor) {
    // The untrimmed surface takes over the cube's B-rep and so has 6 faces. The plane item ignores
    // the cube and has 1. The legacy B-rep is written, but the reader cannot turn it into a
    // member, which fails the whole set.
    const struct {
        const char* what;
        std::function<RkRepresentationItem*(const palvex::test::BrepPtr&)> make;
        std::uint32_t answer;
        std::uint32_t readType;  // of the member read back
        std::uint32_t faces;
    } rows[] = {
        {"untrimmed surface: a B-rep model", [](const palvex::test::BrepPtr& data) {
             return new RkOldUntrimmedSurface(data);
         },
         1, kRkBrepModelType, 6},
        {"plane item: a plane", [](const palvex::test::BrepPtr&) {
             return new RkPlane(palvex::test::Plane().GetPointer());
         },
         1, kRkPlaneType, 1},
        {"legacy B-rep: no converter takes it", [](const palvex::test::BrepPtr& data) {
             return new RkOldBrep(data);
         },
         0, 0, 0},
    };
    for (const std::uint32_t version : {5000u, 8227u}) {
        for (const auto& row : rows) {
            SCOPED_TRACE(::testing::Message() << version << " " << row.what);
            palvex::test::SolidFixture cube = palvex::test::UnitCube(true);
            RkgCountedPtr<RkGeometricSet> set(new RkGeometricSet());
            set->AddSurface(RkgCountedPtr<RkRepresentationItem>(row.make(cube.data)), false);
            set->AddPoint(RkgCountedPtr<RkRepresentationItem>(new RkPoint(Point3(1, 2, 3))), false);
            palvex::test::PrcEntityWriter writer(version);
            // The preparation registers the topology of the surface items in the context, so it
            // has to run before the table list is written.
            set->PrepareSerialize(writer.context);
            const Bytes bytes = writer.Write([&](RkSerialization& s) {
                // The topology tables go ahead of the set, and the reader takes them in the same
                // order. The surface's record relies on them.
                WriteTopoItemTableList(writer.context.TopoContexts(), s);
                set->Serialize(s);
                s.WriteUnsignedInteger(kSentinel);
            });
            palvex::test::PrcEntityReader reader(bytes, version);
            ASSERT_EQ(ReadTopoItemTableList(reader.context.TopoContexts(), reader.stream), 1);
            RkgCountedPtr<RkgCountedObjectWithType> read;
            EXPECT_EQ(palvex::detail::CreateObjectFromTypeIdAs(reader.stream, read, false), row.answer);
            if (row.answer == 0) {
                EXPECT_EQ(reader.Status(), 1u);
                continue;
            }
            ExpectSentinel(reader.stream);
            const auto* back = dynamic_cast<RkGeometricSet*>(read.GetPointer());
            ASSERT_NE(back, nullptr);
            ASSERT_EQ(back->Points().size, 1u);
            ASSERT_EQ(back->Surfaces().size, 1u);
            // The plane passes this cast as well, since its class is a kind of B-rep model. The
            // type check below tells the two apart.
            const auto* model = dynamic_cast<RkBrepModel*>(back->Surfaces().data[0].Get());
            ASSERT_NE(model, nullptr);
            EXPECT_EQ(model->GetType(), row.readType);
            ASSERT_NE(model->GetBrepData(), nullptr);
            EXPECT_EQ(model->GetBrepData()->FaceCount(), row.faces);
        }
    }
}

// Every record that its owner announced is written whole at 8227: each
// class as the first of two entries of a counted list, the second intact.
TEST_F(NativeCurvesAndSets, At8227EachMemberIsWrittenWholeInsideACountedList) {
    const double vector[3] = {0, 0, 1};
    const struct {
        const char* what;
        std::function<RkRepresentationItem*()> first;
        bool entity;  // in the other-entity list, else in the curve list
        // A geometric set reads back as the set that stands for it, which
        // has no native record of its own.
        bool upgraded;
    } rows[] = {
        {"curve", [] { return LineCurve(); }, false, false},
        {"direction", [&] { return new RkDirection(vector, new double[3]{1, 1, 1}, nullptr); }, false, false},
        {"geometric set", [] { return FilledSet().Detach(); }, true, true},
        {"point", [] { return new RkPoint(Point3(3, 2, 1)); }, true, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        const RkgCountedPtr<RkRepresentationItem> first(row.first());
        RkgCountedPtr<RkGeometricSet> set(new RkGeometricSet());
        // The second entry has its own origin, (5, 5, 5), which none of the first entries uses, so
        // it cannot be mistaken for a part of them.
        RkgCountedPtr<RkCurve> second(new RkCurve(new RkgLine(Point3(5, 5, 5), Point3(1, 0, 0))));
        if (row.entity) {
            set->AddItem(first, false);
            set->AddItem(RkgCountedPtr<RkRepresentationItem>(second.Get()), false);
        } else {
            set->AddCurve(first, false);
            set->AddCurve(RkgCountedPtr<RkRepresentationItem>(second.Get()), false);
        }
        const Bytes bytes = Written(8227, set.Get(), [&](RkSerialization& s) { set->Serialize(s); });
        Reader reader(bytes, 8227);
        const RkgCountedPtr<RkGeometricSet> back(new RkGeometricSet());
        std::uint32_t typeId = 0;
        // Deserialize expects the stream to stand after the type id, so the id is taken off first.
        // The factory would otherwise do this.
        ASSERT_EQ(reader.stream.ReadTypeId(typeId), 1u);
        ASSERT_EQ(back->Deserialize(reader.stream), 1u);
        ExpectSentinel(reader.stream);
        const RkGeometricSet::MemberList& list = row.entity ? back->Entities() : back->Curves();
        ASSERT_EQ(list.size, 2u);
        if (row.upgraded) {
            const auto* standIn = dynamic_cast<const RkSet*>(list.data[0].Get());
            ASSERT_NE(standIn, nullptr);
            // These are the direct members of FilledSet: the point, the curve, the direction and
            // the nested set. The nested set counts as one.
            EXPECT_EQ(standIn->Items().size, 4u);
        } else {
            EXPECT_EQ(list.data[0]->GetType(), first->GetType());
        }
        // If the first entry were written or read with a wrong length, the second would begin at
        // the wrong bit and would not come back as this line.
        ASSERT_EQ(list.data[1]->GetType(), kRkCurveType);
        const RkgCurve* geometry = static_cast<RkCurve*>(list.data[1].Get())->GetCurve();
        ASSERT_NE(geometry, nullptr);
        EXPECT_TRUE(Near(static_cast<const RkgLine*>(geometry)->GetOrigin(), Point3(5, 5, 5)));
        // A set that holds the upgraded member cannot be written to the same bytes again, because
        // that member would be left out.
        if (!row.upgraded) {
            EXPECT_EQ(Written(8227, back.Get(), [&](RkSerialization& s) { back->Serialize(s); }), bytes);
        }
    }
}

TEST_F(NativeCurvesAndSets, SetsNestAtMost64Deep) {
    // Each level: the set's type id (not for the outermost), an empty item
    // content, no points, curves or surfaces, one entity: the next level.
    const auto nested = [](std::uint32_t depth) {
        const RkgCountedPtr<RkGeometricSet> empty(new RkGeometricSet());
        // Null is passed as the prepared object, because the nesting is written field by field. No
        // set of such depth has to be built.
        return Written(5000, nullptr, [&](RkSerialization& s) {
            for (std::uint32_t level = 0; level < depth; ++level) {
                if (level > 0) {
                    s.WriteTypeId(kRkGeometricSetType);
                }
                empty->SerializeItemData(s);
                s.WriteUnsignedInteger(0);
                s.WriteUnsignedInteger(0);
                s.WriteUnsignedInteger(0);
                // Each level announces one entity, the next level, and the innermost announces
                // none. For depth 2 the counts are 0, 0, 0, 1 and then 0, 0, 0, 0.
                s.WriteUnsignedInteger(level + 1 < depth ? 1 : 0);
            }
            // A set's box flag comes after its lists, so the flags of the nested sets gather at
            // the end, the innermost first.
            for (std::uint32_t level = 0; level < depth; ++level) {
                s.WriteBool(0);
            }
        });
    };
    // 64 is the deepest nesting that reads, and 65 is the first that fails. 500 shows that a much
    // deeper record ends in the same error and not in deep recursion.
    for (const std::uint32_t depth : {64u, 65u, 500u}) {
        SCOPED_TRACE(depth);
        Reader reader(nested(depth), 5000);
        const RkgCountedPtr<RkGeometricSet> set(new RkGeometricSet());
        const std::uint32_t answer = set->Deserialize(reader.stream);
        EXPECT_EQ(answer, depth <= 64 ? 1u : 0u);
        EXPECT_EQ(reader.Status(), depth <= 64 ? 0u : 1u);
    }
}

TEST_F(NativeCurvesAndSets, ASetHoldingItselfFailsTheWriteInsteadOfRecursing) {
    RkgCountedPtr<RkGeometricSet> set(new RkGeometricSet());
    // The set now holds a counted reference to itself.
    set->AddItem(RkgCountedPtr<RkRepresentationItem>(set.Get()), false);
    std::uint32_t status = 0;
    RkSerializationWriteContext context(5000);
    // The preparation meets the same loop as the write and has to come to an end too, or the test
    // would not get as far as writing.
    set->PrepareSerialize(context);
    SerializedBits(context, [&](RkSerialization& s) {
        set->Serialize(s);
        status = s.GetStatus();
    });
    EXPECT_EQ(status, 1u);
    // Emptying the list drops the reference the set holds to itself. Without this its count could
    // not reach zero and the set would not be freed.
    set->Entities().Clear();
}

TEST_F(NativeCurvesAndSets, ACutSetRecordFailsAtEveryByte) {
    const RkgCountedPtr<RkGeometricSet> set = FilledSet();
    RkSerializationWriteContext context(5000);
    set->PrepareSerialize(context);
    // No sentinel is added here, so a shortened copy always loses bytes of the record itself.
    const Bytes whole = SerializedBits(context, [&](RkSerialization& s) { set->Serialize(s); });
    ASSERT_GT(whole.size(), 8u);
    // The prefixes run from no bytes at all up to two bytes short of the whole record.
    for (std::size_t size = 0; size + 1 < whole.size(); ++size) {
        SCOPED_TRACE(size);
        Reader reader(Bytes(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(size)), 5000);
        RkgCountedPtr<RkgCountedObjectWithType> read;
        EXPECT_EQ(CreateObjectFromTypeId(reader.stream, read), 0u);
        // Only a status other than 0 is required. Where the cut falls decides which read fails
        // first, so no particular value is expected.
        EXPECT_NE(reader.Status(), 0u);
    }
}

TEST_F(NativeCurvesAndSets, AHostileCountFailsWithoutAllocatingForIt) {
    for (int list = 0; list < 4; ++list) {
        SCOPED_TRACE(list);
        const RkgCountedPtr<RkGeometricSet> empty(new RkGeometricSet());
        const Bytes bytes = Written(5000, nullptr, [&](RkSerialization& s) {
            empty->SerializeItemData(s);
            // Zero counts for the lists in front bring the reader to the list under test, so each
            // of the four is tried in turn.
            for (int before = 0; before < list; ++before) {
                s.WriteUnsignedInteger(0);
            }
            // Announces 2^30 entries, while only the sentinel follows in the bytes.
            s.WriteUnsignedInteger(1u << 30);
        });
        Reader reader(bytes, 5000);
        const RkgCountedPtr<RkGeometricSet> set(new RkGeometricSet());
        // The watch starts after the reader and the set are made, so it measures the blocks asked
        // for while reading.
        const palvex::test::LargestBlockWatch watch;
        EXPECT_EQ(set->Deserialize(reader.stream), 0u);
        EXPECT_EQ(reader.Status(), 1u);
        // The limit is 1 MiB. Reserving space for the announced count would need at least 2^30
        // bytes, even at one byte an entry.
        EXPECT_LT(watch.Largest(), std::size_t{1} << 20);
    }
}

TEST_F(NativeCurvesAndSets, AnEntryThatIsNoRepresentationItemFailsTheSet) {
    // Below 3101 the factory reads an obsolete fathers record, which reads
    // whole but is no representation item.
    const RkgCountedPtr<RkGeometricSet> empty(new RkGeometricSet());
    const Bytes bytes = Written(3000, nullptr, [&](RkSerialization& s) {
        empty->SerializeItemData(s);
        s.WriteUnsignedInteger(0);
        // The curve list announces one entry, and its record is empty. Reading goes on behind it
        // and leaves the list empty, without a null member.
        s.WriteUnsignedInteger(1);
        s.WriteTypeId(0);  // an empty record: nothing appended
        s.WriteUnsignedInteger(0);
        // The other-entity list announces one entry, the record that the set cannot hold. It reads
        // whole, so the failure comes from its kind and not from damaged bytes.
        s.WriteUnsignedInteger(1);
        s.WriteTypeId(1000610);
        s.WriteBoolean(0);
        s.WriteUnsignedInteger(0);
        s.WriteBoolean(0);
        s.WriteUnsignedInteger(0);
    });
    Reader reader(bytes, 3000);
    const RkgCountedPtr<RkGeometricSet> set(new RkGeometricSet());
    EXPECT_EQ(set->Deserialize(reader.stream), 0u);
    EXPECT_EQ(reader.Status(), 1u);
    EXPECT_EQ(set->Curves().size, 0u);
    // The rejected object must not stay in the list after the failure.
    EXPECT_EQ(set->Entities().size, 0u);
}
