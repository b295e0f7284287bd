// The conversion of B-rep data under approximation parameters.

#include <gtest/gtest.h>

#include <cmath>

#include "rkgeom/core/RkStrongAssertFailed.h"
#include "rkgeom/core/RkgAdditionalDataBaseTypes.h"
#include "rkgeom/operations/RkgApproximationParameters.h"
#include "support/FaceServiceBuilders.h"
#include "topology/operations/RkBrepConversion.h"
#include "topology/RkShell.h"

namespace palvex::test {
namespace {

// Converts the source, checks the returned status against the expected one and wraps the result.
// The output pointer starts at the invalid address 1, so CreateConverted has to write it on
// failure as well: a caller that expects null would otherwise get a pointer to nothing.
BrepPtr Converted(const RkBrepData& source, const RkgApproximationParameters& parameters, std::int32_t expected = 0,
                  std::uint8_t continueOnError = 0) {
    RkBrepData* raw = reinterpret_cast<RkBrepData*>(1);
    EXPECT_EQ(source.CreateConverted(parameters, continueOnError, raw), expected);
    return BrepPtr(raw);
}

RkFace* FaceOf(const BrepPtr& data, std::uint32_t index) { return data->GetFace(index); }

TEST(BrepDataConversionTest, PlaneSourceKeepsItsUVCurvesDomainsAndLoops) {
    SolidFixture cube = UnitCube(true);
    // Gives one face a domain that stops at 0.5 in u, so that the check on StoredUVDomain below
    // can tell a carried domain from a default one.
    ASSERT_EQ(cube.faces[0]->SetUVDomain(Box2(Point2(0, 0), Point2(0.5, 1))), 0);
    const RkgApproximationParameters parameters;
    const BrepPtr converted = Converted(*cube.data, parameters);
    ASSERT_FALSE(converted.IsNull());
    ASSERT_EQ(converted->FaceCount(), 6u);
    EXPECT_NE(converted->TopoContext().GetPointer(), cube.context.GetPointer());
    for (std::uint32_t i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        const RkFace& face = *FaceOf(converted, i);
        const RkFace& source = *cube.faces[i];
        // Surfaces and curves must be new objects even where their kind does not change, so the
        // result shares no geometry with the source.
        EXPECT_NE(face.Surface().GetPointer(), source.Surface().GetPointer());
        ASSERT_EQ(face.Loops().size, 1u);
        EXPECT_EQ(face.Loops().data[0]->GetOrientationWithSurface(), 1);
        const RkCoEdge& coedge = *face.Loops().data[0]->CoEdges().data[0];
        const RkCoEdge& sourceCoEdge = *source.Loops().data[0]->CoEdges().data[0];
        ASSERT_FALSE(coedge.CurveUV().IsNull());
        EXPECT_NE(coedge.CurveUV().GetPointer(), sourceCoEdge.CurveUV().GetPointer());
        EXPECT_EQ(coedge.GetOrientationWithLoop(), sourceCoEdge.GetOrientationWithLoop());
        ASSERT_FALSE(coedge.Curve3d().IsNull());
        // The 3D curve becomes a B-spline, while the UV curve on the plane is kept as a copy of
        // its own.
        EXPECT_TRUE(coedge.Curve3d()->IsOfType(RkgTypeBSplineCurve));
        EXPECT_NE(coedge.Curve3d().GetPointer(), sourceCoEdge.Curve3d().GetPointer());
    }
    EXPECT_EQ(FaceOf(converted, 0)->StoredUVDomain().max.x, 0.5);
    // Shared items stay shared: each edge once, its two coedges in one ring.
    RkgArray<RkgCountedPtr<RkEdge>> edges;
    converted->GetEdges(edges);
    // Six faces with four sides each make 24 coedges, and every edge of a cube serves two of them,
    // hence 12. Converting an edge once per coedge would give 24.
    EXPECT_EQ(edges.size, 12u);
    const RkCoEdge& first = *FaceOf(converted, 0)->Loops().data[0]->CoEdges().data[0];
    ASSERT_NE(first.GetNeighbour(), nullptr);
    EXPECT_EQ(first.GetNeighbour()->Edge().GetPointer(), first.Edge().GetPointer());
}

TEST(BrepDataConversionTest, SharedSurfacesAndCurvesAreConvertedOnce) {
    const SurfacePtr shared = Plane();
    const CurvePtr curve = Segment(Point3(0, 0, 0), Point3(1, 0, 0), 3);
    // The two faces use one surface object and one curve object, but each builds its own RkEdge on
    // that curve.
    const FacePtr a = Face(shared.GetPointer(), {Loop({CoEdge(EdgePtr(new RkEdge(curve.GetPointer(), Interval())))}, 1)});
    const FacePtr b = Face(shared.GetPointer(), {Loop({CoEdge(EdgePtr(new RkEdge(curve.GetPointer(), Interval())))}, 1)});
    const ContextPtr context(new RkTopoContext);
    const BrepPtr source = Brep(context, {a, b}, 0);
    const BrepPtr converted = Converted(*source, RkgApproximationParameters());
    ASSERT_FALSE(converted.IsNull());
    EXPECT_EQ(FaceOf(converted, 0)->Surface().GetPointer(), FaceOf(converted, 1)->Surface().GetPointer());
    EXPECT_EQ(FaceOf(converted, 0)->Loops().data[0]->CoEdges().data[0]->Curve3d().GetPointer(),
              FaceOf(converted, 1)->Loops().data[0]->CoEdges().data[0]->Curve3d().GetPointer());
    // Only what was shared in the source is shared in the result: two edges on one curve remain
    // two edges.
    EXPECT_NE(FaceOf(converted, 0)->Loops().data[0]->CoEdges().data[0]->Edge().GetPointer(),
              FaceOf(converted, 1)->Loops().data[0]->CoEdges().data[0]->Edge().GetPointer());
}

TEST(BrepDataConversionTest, SurfaceNeverSwappedTurnsNoLaterFace) {
    // Planes are cloned whatever the lists say, so the later face on the
    // shared plane must not be turned either.
    const SurfacePtr shared = Plane();
    const FacePtr a = Face(shared.GetPointer(), {UVPolygon({Point2(0, 0), Point2(1, 0), Point2(1, 1)})});
    const FacePtr b = Face(shared.GetPointer(), {UVPolygon({Point2(2, 0), Point2(3, 0), Point2(3, 1)})});
    const ContextPtr context(new RkTopoContext);
    const BrepPtr source = Brep(context, {a, b}, 0);
    RkgArray<std::uint32_t> kinds;
    kinds.Append(RkgTypePlane);
    RkgArray<std::uint8_t> listed;
    BuildSurfaceTypeFlags(kinds, listed);
    RkgApproximationParameters parameters;
    // The parameters hold the address of the flag array, so it must stay alive and unchanged until
    // the conversion returns. The same list serves as the kinds to treat and the kinds to swap.
    parameters.surfaceKinds = &listed;
    parameters.swapWanted = &listed;
    const BrepPtr converted = Converted(*source, parameters);
    ASSERT_FALSE(converted.IsNull());
    for (std::uint32_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        // Starts at 2, which is neither orientation, so the check below fails if GetFace does not
        // write it.
        std::uint8_t orientation = 2;
        const RkFace& face = *converted->GetFace(i, &orientation);
        EXPECT_EQ(orientation, 1);
        EXPECT_FALSE(face.Surface()->IsUVSwapped());
        EXPECT_EQ(face.Loops().data[0]->GetOrientationWithSurface(), 1);
        Point3 start, end;
        ASSERT_EQ(face.Loops().data[0]->CoEdges().data[0]->CurveUV()->GetEndPoints(start, end), 0);
        // Expected starts are (0, 0) and (2, 0). Exchanging u and v would leave the first as it is
        // but move the second to (0, 2), so the later face is the one that gives a wrong turn
        // away.
        EXPECT_NEAR(start.x, 2.0 * i, 1e-12);
        EXPECT_NEAR(start.y, 0.0, 1e-12);
    }
    EXPECT_EQ(converted->GetFace(0)->Surface().GetPointer(), converted->GetFace(1)->Surface().GetPointer());
}

TEST(BrepDataConversionTest, SeamEdgeIsConvertedOnceForBothItsCoedges) {
    SolidFixture cylinder = ClosedCylinder();
    RkgApproximationParameters parameters;
    parameters.keepParameters = 1;
    const BrepPtr converted = Converted(*cylinder.data, parameters);
    ASSERT_FALSE(converted.IsNull());
    const RkLoop& lateral = *FaceOf(converted, 0)->Loops().data[0];
    // Coedges 1 and 3 of the lateral loop run along the same seam edge, so both neighbours lie in
    // one loop of one face rather than in two faces.
    const RkCoEdge& up = *lateral.CoEdges().data[1];
    const RkCoEdge& down = *lateral.CoEdges().data[3];
    EXPECT_EQ(up.Edge().GetPointer(), down.Edge().GetPointer());
    EXPECT_EQ(up.GetNeighbour(), &down);
    RkgArray<RkgCountedPtr<RkEdge>> edges;
    converted->GetEdges(edges);
    // The seam counts once beside the two other edges; converted separately for each coedge, it
    // would bring the count to four.
    EXPECT_EQ(edges.size, 3u);
    EXPECT_TRUE(FaceOf(converted, 0)->Surface()->IsOfType(RkgTypeBSplineSurface));
}

TEST(BrepDataConversionTest, ContinueOnErrorLeavesTheFailingFaceOutAndNumbersTheRest) {
    const ContextPtr context(new RkTopoContext);
    ShellPtr shell(new RkShell(0));
    for (int i = 0; i < 10; ++i) {
        // Face 4 is a bare RkFace with no surface set, which makes its conversion fail; the other
        // nine are planes.
        const FacePtr face = i == 4 ? FacePtr(new RkFace) : Face(Plane(i).GetPointer());
        ASSERT_EQ(shell->AddFace(face, 1), 0);
    }
    const BrepPtr source = Brep(context, {Connex({shell})});
    RkgApproximationParameters parameters;
    parameters.indexOptions = 1;
    // Without continueOnError one failing face costs the whole result: the status is 200 and the
    // pointer is null.
    EXPECT_TRUE(Converted(*source, parameters, 200).IsNull());

    // With continueOnError the status is still 200 although a usable result comes back, so a
    // caller cannot take a nonzero status to mean that there is no data.
    const BrepPtr converted = Converted(*source, parameters, 200, 1);
    ASSERT_FALSE(converted.IsNull());
    ASSERT_EQ(converted->FaceCount(), 9u);
    for (std::uint32_t i = 0; i < 9; ++i) {
        const RkgCountedPtr<RkgAdditionalData> entry = FaceOf(converted, i)->GetAdditionalData(106);
        ASSERT_FALSE(entry.IsNull());
        const auto& words = static_cast<const RkgAdditionalDataBaseTypes&>(*entry).words;
        ASSERT_EQ(words.size, 1u);
        // With indexOptions at 1 each face carries its number in entry 106. Numbers count the
        // faces that were kept, so they run from 0 to 8 without a gap where the failing face was.
        EXPECT_EQ(words.data[0], i);
    }
}

TEST(BrepDataConversionTest, KindListsHaveOneByteFromTheBaseToTheLargestId) {
    RkgArray<std::uint32_t> ids;
    ids.Append(15002);
    ids.Append(15011);
    RkgArray<std::uint8_t> flags;
    // A leftover value that the build must discard; were it kept, the size or the first byte
    // checked below would be wrong.
    flags.Append(7);
    BuildSurfaceTypeFlags(ids, flags);
    ASSERT_EQ(flags.size, 11u);
    for (std::uint32_t i = 0; i < flags.size; ++i) {
        // Surface ids count from 15001: 15002 sets byte 1 and 15011 sets byte 10, the last one,
        // which gives the size of 11.
        EXPECT_EQ(flags.data[i], i == 1 || i == 10 ? 1 : 0);
    }
    RkgArray<std::uint32_t> curves;
    curves.Append(14033);
    EXPECT_EQ(BuildCurveTypeFlags(curves, flags), 1u);
    // Curve ids count from 14001, so 14033 lands on byte 32 and the array needs 33 bytes. The 11
    // surface bytes from before are replaced, not extended.
    EXPECT_EQ(flags.size, 33u);
    BuildSurfaceTypeFlags(RkgArray<std::uint32_t>(), flags);
    EXPECT_EQ(flags.size, 0u);
    // One below the curve base, so it has no byte to set; the subtraction would wrap round in
    // unsigned arithmetic. The id is refused with an exception even though the list also holds a
    // good one.
    curves.Append(14000);
    EXPECT_THROW(BuildCurveTypeFlags(curves, flags), RkStrongAssertFailed);
}

TEST(BrepDataConversionTest, EdgesOnOneReparametrisedCurveEachFindTheirInterval) {
    const CurvePtr circle = CircleAt(0);
    const Interval own = circle->GetInterval();
    // Ends off the quadrant points, where a rational circle keeps its angles.
    const auto at = [&own](double fraction) { return own.min + fraction * (own.max - own.min); };
    // The two edges meet at fraction 0.35, and both lie on the same curve object.
    const EdgePtr first(new RkEdge(circle.GetPointer(), Interval(at(0.1), at(0.35))));
    const EdgePtr second(new RkEdge(circle.GetPointer(), Interval(at(0.35), at(0.6))));
    const FacePtr face = Face(Plane().GetPointer(), {Loop({CoEdge(first), CoEdge(second)}, 1)});
    const ContextPtr context(new RkTopoContext);
    const BrepPtr source = Brep(context, {face}, 0);
    const BrepPtr converted = Converted(*source, RkgApproximationParameters());
    ASSERT_FALSE(converted.IsNull());
    const RkLoop& loop = *FaceOf(converted, 0)->Loops().data[0];
    // Both edges must end up on one converted curve; this is what makes a separate interval for
    // each edge necessary.
    ASSERT_EQ(loop.CoEdges().data[0]->Curve3d().GetPointer(), loop.CoEdges().data[1]->Curve3d().GetPointer());
    // The converted curve runs in other parameters than the circle: the
    // source intervals would address other points.
    Point3 onCircle, onConverted;
    ASSERT_EQ(circle->EvaluatePoint(at(0.35), nullptr, 0, onCircle), 0);
    ASSERT_EQ(loop.CoEdges().data[0]->Curve3d()->EvaluatePoint(at(0.35), nullptr, 0, onConverted), 0);
    // Makes sure the test can fail: a gap above 1e-3 puts at least one coordinate off by more than
    // 7e-4, beyond the 1e-4 allowed below, so intervals merely copied from the source would be
    // caught at the shared end.
    ASSERT_GT(std::hypot(onCircle.x - onConverted.x, onCircle.y - onConverted.y), 1e-3);
    for (std::uint32_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        const RkEdge& sourceEdge = *(i == 0 ? first : second);
        const RkEdge& edge = *loop.CoEdges().data[i]->Edge();
        Interval sourceRange, range;
        sourceEdge.GetInterval(sourceRange);
        edge.GetInterval(range);
        // Compares points in space, since the parameters themselves are expected to differ. Start
        // is matched with start and end with end, so an interval found in reverse would fail too.
        for (const int end : {0, 1}) {
            Point3 expected, actual;
            ASSERT_EQ(circle->EvaluatePoint(end == 0 ? sourceRange.min : sourceRange.max, nullptr, 0, expected), 0);
            ASSERT_EQ(edge.Curve()->EvaluatePoint(end == 0 ? range.min : range.max, nullptr, 0, actual), 0);
            EXPECT_NEAR(actual.x, expected.x, 1e-4);
            EXPECT_NEAR(actual.y, expected.y, 1e-4);
        }
    }
}

TEST(BrepDataConversionTest, ConversionDeviationWidensTheEdgeTolerance) {
    const CurvePtr circle = CircleAt(0);
    const FacePtr face = Face(Plane().GetPointer(), {Loop({CoEdge(EdgePtr(new RkEdge(circle.GetPointer(), Interval())))}, 1)});
    const ContextPtr context(new RkTopoContext);
    const BrepPtr source = Brep(context, {face}, 0);
    RkgApproximationParameters parameters;
    parameters.keepParameters = 1;
    parameters.tolerance = 0.02;
    // What the geometry library reports for the circle at half the tolerance.
    RkgApproximationParameters halved = parameters;
    // The conversion works at half the given tolerance, so the reference deviation has to be
    // computed at 0.01. Using 0.02 here could yield another spline and another deviation.
    halved.tolerance = 0.01;
    double deviation = 0.0;
    RkgCountedPtr<RkgCurve> spline;
    ASSERT_EQ(circle->ConvertToBSpline(nullptr, halved, &deviation, spline), 0);
    const BrepPtr converted = Converted(*source, parameters);
    ASSERT_FALSE(converted.IsNull());
    const double tolerance = FaceOf(converted, 0)->Loops().data[0]->CoEdges().data[0]->Edge()->GetTolerance();
    // The deviation has to exceed the context's own tolerance, or the edge would have no reason to
    // be widened and the comparison below would show nothing.
    ASSERT_GT(deviation, context->GetTolerance());
    EXPECT_DOUBLE_EQ(tolerance, deviation);
}

TEST(BrepDataConversionTest, WantedSwapOfAListedKindTurnsOrientationsAndExchangesUV) {
    const SurfacePtr cylinder = UnitCylinder();
    FaceFixture band = FaceOn(cylinder, {UVPolygon({Point2(10, 0), Point2(50, 0), Point2(50, 1), Point2(10, 1)})});
    // All four bounds differ, so every one of them shows whether u and v were exchanged.
    ASSERT_EQ(band.face->SetUVDomain(Box2(Point2(5, -1), Point2(60, 2))), 0);
    RkgArray<std::uint32_t> kinds;
    kinds.Append(RkgTypeCylinder);
    RkgArray<std::uint8_t> listed;
    BuildSurfaceTypeFlags(kinds, listed);
    RkgApproximationParameters parameters;
    parameters.surfaceKinds = &listed;
    parameters.swapWanted = &listed;
    const BrepPtr converted = Converted(*band.data, parameters);
    ASSERT_FALSE(converted.IsNull());
    std::uint8_t orientation = 2;
    const RkFace& face = *converted->GetFace(0, &orientation);
    // Exchanging u and v reverses the surface normal. The face's orientation and the loop's
    // orientation with the surface both go to 0 to make up for it, and must change together.
    EXPECT_EQ(orientation, 0);
    EXPECT_TRUE(face.Surface()->IsUVSwapped());
    EXPECT_EQ(face.Loops().data[0]->GetOrientationWithSurface(), 0);
    const Box2& domain = face.StoredUVDomain();
    // The domain from (5, -1) to (60, 2) becomes (-1, 5) to (2, 60): the coordinates trade places
    // within each corner, and minimum and maximum keep their roles.
    EXPECT_EQ(domain.min.x, -1.0);
    EXPECT_EQ(domain.min.y, 5.0);
    EXPECT_EQ(domain.max.x, 2.0);
    EXPECT_EQ(domain.max.y, 60.0);
    Point3 start, end;
    ASSERT_EQ(face.Loops().data[0]->CoEdges().data[0]->CurveUV()->GetEndPoints(start, end), 0);
    // The first side ran from (10, 0) to (50, 0) and now runs from (0, 10) to (0, 50). The UV
    // curves must follow the swapped surface, or the loop would bound another region.
    EXPECT_NEAR(start.x, 0, 1e-12);
    EXPECT_NEAR(start.y, 10, 1e-12);
    EXPECT_NEAR(end.y, 50, 1e-12);
}

}  // namespace
}  // namespace palvex::test
