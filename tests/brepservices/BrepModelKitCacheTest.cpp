// The model's cached toolkit B-rep: made once and handed out kept or
// detached, dropped whenever the data changes, scaled, toleranced and
// transformed together with the model; one-face toolkit B-reps.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "brepservices/BrepServicesFixtures.h"
#include "brepservices/bridge/RkIwConversion.h"
#include "brepservices/models/RkBrepModelConversionPasses.h"
#include "brepservices/models/RkBrepModelKit.h"
#include "brepservices/models/RkConversionParameters.h"
#include "geometry/RkNewPureFace.h"
#include "geometry/RkTransformation3d.h"
#include "iw/geometry/IwBSplineSurface.h"
#include "iw/geometry/IwOffsetSurface.h"
#include "iw/topology/IwBrep.h"
#include "rkgeom/core/RkStrongAssertFailed.h"
#include "support/BrepModelKitBuilders.h"
#include "support/KitBridgeBuilders.h"
#include "support/KitSilhouetteBuilders.h"
#include "topology/RkConnex.h"
#include "topology/RkShell.h"

namespace rkeval {
namespace {

using namespace palvex::test;

using BrepModelKitCacheTest = KitSession;

// The bound is taken per axis and is inclusive, so points up to tolerance apart in x, y and z at
// once still match. A NaN coordinate fails every comparison and so matches nothing. The default
// suits results that differ by rounding alone; callers pass 1e-7 or 1e-6 where projections,
// bounding boxes or curve ends are compared.
bool Near(const Point3& a, const Point3& b, double tolerance = 1e-9) {
    return std::fabs(a.x - b.x) <= tolerance && std::fabs(a.y - b.y) <= tolerance &&
           std::fabs(a.z - b.z) <= tolerance;
}

// std::to_string prints six decimals, so a mismatch of, say, 1e-8 fails Near at its default
// tolerance while both points read the same in the failure message.
std::string Text(const Point3& p) {
    return "(" + std::to_string(p.x) + ", " + std::to_string(p.y) + ", " + std::to_string(p.z) + ")";
}

// Every expected point has a vertex of the kit B-rep at it and the counts
// agree.
void ExpectKitVertices(const IwBrep& brep, const std::vector<Point3>& expected) {
    // The kit's vertex order is left open, so each expected point is searched for among all
    // vertices. As the expected points are distinct, equal counts plus a hit for each of them also
    // rule out a stray vertex.
    const IwTA<IwVertex*>& vertices = brep.GetVertices();
    // A failed ASSERT returns from this helper alone; the calling test goes on with its next
    // statement.
    ASSERT_EQ(vertices.GetSize(), expected.size());
    for (const Point3& p : expected) {
        bool found = false;
        for (std::uint32_t i = 0; i < vertices.GetSize() && !found; ++i) {
            const IwVector3d& v = vertices[i]->GetPoint();
            found = Near(Point3(v.x, v.y, v.z), p);
        }
        EXPECT_TRUE(found) << "no kit vertex at " << Text(p);
    }
}

// Points are compared index by index, so both lists must come in the same order. Mapped sorts its
// result for this reason, and Times keeps the order as long as its factor is positive. The size
// check comes first because the loop indexes expected by the length of actual.
void ExpectSamePoints(const std::vector<Point3>& actual, const std::vector<Point3>& expected) {
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < actual.size(); ++i)
        EXPECT_TRUE(Near(actual[i], expected[i])) << Text(actual[i]) << " vs " << Text(expected[i]);
}

// Gives the places of the points after t, sorted anew: a turn or a mirror changes which corner
// comes first, so the order of the input no longer holds for the output.
std::vector<Point3> Mapped(const std::vector<Point3>& points, const RkCartesianTransformation3d& t) {
    std::vector<Point3> out;
    for (const Point3& p : points) {
        double xyz[3] = {p.x, p.y, p.z};
        // TransformPoint overwrites xyz with the result, hence the local copy. EXPECT is used
        // because a gtest ASSERT can't stand in a function that returns a value; the same holds
        // for Frame.
        EXPECT_EQ(t.TransformPoint(xyz, true), 0U);
        out.emplace_back(xyz[0], xyz[1], xyz[2]);
    }
    // Coordinates within 1e-9 count as equal and pass the decision on to the next axis. Corners
    // that share an x but reach it through different sums may differ in the last bit, and an exact
    // comparison would then order them by rounding noise instead of by y and z.
    std::sort(out.begin(), out.end(), [](const Point3& a, const Point3& b) {
        if (std::fabs(a.x - b.x) > 1e-9) return a.x < b.x;
        if (std::fabs(a.y - b.y) > 1e-9) return a.y < b.y;
        return a.z < b.z;
    });
    return out;
}

// Scales about the origin. Besides enlarging expected points, this takes data units to model units
// (times the model scale) and back (times its reciprocal).
std::vector<Point3> Times(const std::vector<Point3>& points, double s) {
    std::vector<Point3> out;
    for (const Point3& p : points) out.emplace_back(p.x * s, p.y * s, p.z * s);
    return out;
}

// The default axes give a pure translation to origin. The axes passed in by the tests are
// perpendicular unit vectors, so lengths change through the scale factors and not through the
// frame.
RkgAxis2Placement Frame(const Point3& origin, const Point3& x = {1, 0, 0}, const Point3& y = {0, 1, 0}) {
    RkgAxis2Placement placement;
    EXPECT_EQ(placement.Initialize(origin, x, y, 0), 0);
    return placement;
}

// Takes one factor per axis, unlike the constructor the tests call directly, which has a single
// uniform factor as its last argument.
RkCartesianTransformation3d Scaled(const RkgAxis2Placement& placement, double sx, double sy, double sz,
                                   bool mirror) {
    const double factors[3] = {sx, sy, sz};
    return RkCartesianTransformation3d(placement, factors, mirror);
}

// ---- the cache handed out

TEST_F(BrepModelKitCacheTest, KeptCacheIsBuiltOnceDetachedOneIsTheCallers) {
    SolidFixture cube = UnitCube();
    const ModelPtr model = ModelOf(cube);
    ASSERT_EQ(model->CachedIwBrep(), nullptr);

    IwBrep* first = nullptr;
    // A first argument of 0 leaves the B-rep with the model, so the test must not destroy first or
    // second. The second call has to give the same address, which shows that nothing was converted
    // again.
    ASSERT_EQ(model->GetIwBrep(0, 0, first), 0U);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->GetFaces().GetSize(), 6U);
    IwBrep* second = nullptr;
    ASSERT_EQ(model->GetIwBrep(0, 0, second), 0U);
    EXPECT_EQ(second, first);
    EXPECT_EQ(model->CachedIwBrep(), first);
    // EnsureIwBrep finds the cache and converts nothing.
    EXPECT_EQ(EnsureIwBrep(*model, 0, nullptr), 0);
    EXPECT_EQ(model->CachedIwBrep(), first);

    IwBrep* detached = nullptr;
    // A first argument of 1 hands over the cached object itself, not a copy: detached has the
    // address of first, and the model forgets it. From here owned has to destroy it; a model that
    // still held the pointer would destroy it a second time.
    ASSERT_EQ(model->GetIwBrep(1, 0, detached), 0U);
    const KitBrep owned(detached);
    EXPECT_EQ(detached, first);
    EXPECT_EQ(model->CachedIwBrep(), nullptr);
    IwBrep* fresh = nullptr;
    // The detached B-rep is still alive while the new one is made, so the allocator can't reuse
    // its address and the comparison of the two pointers is conclusive.
    ASSERT_EQ(model->GetIwBrep(0, 0, fresh), 0U);
    ASSERT_NE(fresh, nullptr);
    EXPECT_NE(fresh, detached);
    EXPECT_EQ(fresh->GetFaces().GetSize(), 6U);
}

// Which data object the model holds decides the fate of the cache, not what the data looks like: a
// second unit cube of the same shape still drops it.
TEST_F(BrepModelKitCacheTest, CacheGoesWithReplacedDataAndIsNotShared) {
    SolidFixture cube = UnitCube();
    const ModelPtr model = ModelOf(cube);
    ASSERT_EQ(EnsureIwBrep(*model, 0, nullptr), 0);
    ASSERT_NE(model->CachedIwBrep(), nullptr);

    // A copy shares the data but never the cache.
    {
        const RkBrepModel copy(*model);
        EXPECT_EQ(copy.GetBrepData(), model->GetBrepData());
        EXPECT_EQ(copy.CachedIwBrep(), nullptr);
    }
    // Checked after the copy has been destroyed: its end must not take the cache of the original
    // with it.
    EXPECT_NE(model->CachedIwBrep(), nullptr);
    // The same data again keeps it; other data drops it.
    ASSERT_EQ(model->SetBrepData(cube.data), 0U);
    EXPECT_NE(model->CachedIwBrep(), nullptr);
    SolidFixture other = UnitCube();
    ASSERT_EQ(model->SetBrepData(other.data), 0U);
    EXPECT_EQ(model->CachedIwBrep(), nullptr);
    // Data replaced through the holder, as the readers' walks may: the cache
    // of the old data is not handed out, the next one is made from the new.
    ASSERT_EQ(EnsureIwBrep(*model, 0, nullptr), 0);
    SolidFixture third = RevolvedSolids(1);
    *model->BrepData() = third.data;
    EXPECT_EQ(model->CachedIwBrep(), nullptr);
    IwBrep* rebuilt = nullptr;
    ASSERT_EQ(model->GetIwBrep(0, 0, rebuilt), 0U);
    ASSERT_NE(rebuilt, nullptr);
    // The revolved solids have seven faces and the cube six, so the count tells that the B-rep was
    // made from the third data and not left over from the cube.
    EXPECT_EQ(rebuilt->GetFaces().GetSize(), 7U);
    *model->BrepData() = other.data;
    // The data is swapped behind the model's back once more, so the cache now belongs to the third
    // data. Scaling through it would replace the cube by revolved solids. That the model still
    // holds other's data object afterwards shows that the data alone was scaled.
    const double twice = 2.0;
    ASSERT_EQ(model->Scale(&twice), 0U);
    EXPECT_EQ(model->GetBrepData(), other.data.GetPointer());
    EXPECT_EQ(model->CachedIwBrep(), nullptr);
    // A model that ends with a cache destroys it (LeakSanitizer watches).
    ASSERT_EQ(EnsureIwBrep(*model, 0, nullptr), 0);
    // Built on the data the first model still holds. Both models reach the end of the test with a
    // cache, so both destructors have one to destroy.
    const ModelPtr second = ModelOf(other);
    ASSERT_EQ(EnsureIwBrep(*second, 0, nullptr), 0);
}

TEST_F(BrepModelKitCacheTest, ModelWithoutDataHasNoCacheToMake) {
    RkBrepModel empty;
    EXPECT_THROW(EnsureIwBrep(empty, 0, nullptr), RkStrongAssertFailed);
    // A non-null start value that is never dereferenced: finding null after the exception proves
    // that the call cleared the output before it threw. The tests of MakeFaceIwBrep use the same
    // device.
    IwBrep* out = reinterpret_cast<IwBrep*>(&empty);
    EXPECT_THROW(empty.GetIwBrep(0, 0, out), RkStrongAssertFailed);
    EXPECT_EQ(out, nullptr);
    const double factor = 2.0;
    // Asking for a B-rep of an empty model throws, whereas the operations that change a model
    // answer 200 and leave the caller to react.
    EXPECT_EQ(empty.Scale(&factor), 200U);
    EXPECT_EQ(empty.SetTolerance(0.1), 200U);
    const RkgAxis2Placement placement;
    EXPECT_EQ(TransformModelByPlacement(empty, placement, &factor), 200);
    EXPECT_EQ(TransformModelThroughKit(empty, Scaled(placement, 1, 1, 1, true)), 200);
}

// ---- scaling

TEST_F(BrepModelKitCacheTest, ScaleToOneChangesNothing) {
    // Run with and without a cache, because Scale takes a different path in each case and both
    // have to recognise the factor that changes nothing.
    for (const bool cached : {false, true}) {
        SCOPED_TRACE(cached ? "with cache" : "without cache");
        SolidFixture cube = UnitCube();
        ASSERT_EQ(cube.data->SetScale(2.0), 0);
        const ModelPtr model = ModelOf(cube);
        if (cached) {
            ASSERT_EQ(EnsureIwBrep(*model, 0, nullptr), 0);
        }
        IwBrep* const cache = model->CachedIwBrep();
        const std::vector<Point3> before = SortedVertexPoints(*cube.data);
        // The product of model scale and factor decides: 2 * 0.5 = 1. The points then stay as they
        // are and so does the stored scale, which is still 2 afterwards and not 1.
        const double half = 0.5;
        EXPECT_EQ(model->Scale(&half), 0U);
        EXPECT_EQ(model->GetBrepData(), cube.data.GetPointer());
        EXPECT_EQ(model->CurrentScale(), 2.0);
        EXPECT_EQ(model->CachedIwBrep(), cache);
        ExpectSamePoints(SortedVertexPoints(*cube.data), before);
        // Within 1e-12 of 1 counts as 1.
        const double almost = 0.5 * (1.0 + 4e-13);
        // Times the model scale this makes 1 + 4e-13, which is off by less than 1e-12, so the call
        // is again without effect.
        EXPECT_EQ(model->Scale(&almost), 0U);
        EXPECT_EQ(model->CurrentScale(), 2.0);
    }
}

// Model scale 2 and factor 3: the geometry, the offset included, ends at 6
// times its place with scale 1, by the data alone and through the cache.
TEST_F(BrepModelKitCacheTest, ScaleBringsOffsetsAndPointsToTheNewScale) {
    for (const bool cached : {false, true}) {
        SCOPED_TRACE(cached ? "through the cache" : "data alone");
        SolidFixture face = OffsetSquareFace(1.0);
        ASSERT_EQ(face.data->SetScale(2.0), 0);
        const ModelPtr model = ModelOf(face);
        if (cached) {
            ASSERT_EQ(EnsureIwBrep(*model, 0, nullptr), 0);
        }
        const std::vector<Point3> before = SortedVertexPoints(*model->GetBrepData());
        ASSERT_EQ(before.size(), 4U);
        // The model answers in its own units, the data tolerance t times the scale: 2t now. After
        // scaling the data holds 6t at scale 1, which is three times the value read here, although
        // the stored points grow sixfold.
        const double tolerance = model->GetTolerance();

        const double factor = 3.0;
        ASSERT_EQ(model->Scale(&factor), 0U);
        // The old scale is worked into the geometry along with the factor: the points take 2 * 3 =
        // 6, and the scale left on the data is 1.
        EXPECT_EQ(model->CurrentScale(), 1.0);
        // Fetched after Scale on purpose: through the cache the model gets a new data object, and
        // a reference taken earlier would still mean the old one. The new data must name the model
        // as its owner.
        RkBrepData& data = *model->GetBrepData();
        EXPECT_EQ(data.GetOwner(), model.GetPointer());
        ExpectSamePoints(SortedVertexPoints(data), Times(before, 6.0));
        // The model grew by the factor, its tolerance with it.
        EXPECT_NEAR(model->GetTolerance(), tolerance * 3.0, 1e-15);
        ASSERT_EQ(model->FaceCount(), 1U);
        RkFace* const scaled = data.GetFace(0);
        ASSERT_NE(scaled, nullptr);
        ASSERT_TRUE(scaled->Surface());
        const RkgSurface& surface = *scaled->Surface();
        // The surface stands 6 above the plane z = 0: every foot of a
        // point above the square is at height 6.
        for (const Point3& probe : {Point3(1, 1, 20), Point3(5, 2, -3), Point3(3, 3, 6)}) {
            Point2 uv;
            // Projecting and evaluating again gives the foot of the probe on the surface. The
            // probes lie above, below and on it. Had the points been scaled but the offset
            // distance stayed 1, the feet would be at height 1 and not 6.
            ASSERT_EQ(surface.ProjectPoint(probe, uv, 0), 0);
            Point3 foot;
            ASSERT_EQ(surface.EvaluatePoint(uv, foot), 0);
            EXPECT_TRUE(Near(foot, Point3(probe.x, probe.y, 6.0), 1e-7)) << Text(foot);
        }
        if (cached) {
            ASSERT_NE(model->CachedIwBrep(), nullptr);
            // The identity of the data tells the two paths apart: through the cache the data is
            // rebuilt from the scaled B-rep and is a new object, without one it is changed in
            // place.
            EXPECT_NE(&data, face.data.GetPointer());
            ExpectKitVertices(*model->CachedIwBrep(), Times(before, 6.0));
            EXPECT_NEAR(model->CachedIwBrep()->GetTolerance(), data.GetTolerance(), 1e-15);
        } else {
            EXPECT_EQ(&data, face.data.GetPointer());
            EXPECT_EQ(model->CachedIwBrep(), nullptr);
        }
    }
}

// A cache the kit cannot scale (its offset surface refuses to move) may be
// half moved when the kit gives up: it is dropped and the data alone is
// scaled, so that model and cache never disagree.
TEST_F(BrepModelKitCacheTest, CacheTheKitCannotScaleIsDroppedAndTheDataScaled) {
    SolidFixture cube = UnitCube();
    const ModelPtr model = ModelOf(cube);
    ASSERT_EQ(EnsureIwBrep(*model, 0, nullptr), 0);
    // Sets up a cache that converts without trouble but can't be scaled, by wrapping the surface
    // of one face in an offset. The distance 0 keeps the shape of the face, so the kind of surface
    // is all that differs from an ordinary cube.
    IwFace* const face = model->CachedIwBrep()->GetFaces()[0];
    IwSurface* const base = face->GetSurface();
    IwOffsetSurface* offset = nullptr;
    ASSERT_EQ(IwOffsetSurface::CreateOffsetSurface(base->GetContext(), base, 0.0, offset), 1000U);
    // The face owns the offset now; the base stays the test's until the end.
    ASSERT_EQ(face->SetSurface(offset), base);
    const std::unique_ptr<IwSurface, void (*)(IwSurface*)> keptBase(base,
                                                                    [](IwSurface* s) { DestroyIwObject(s); });
    const std::vector<Point3> before = SortedVertexPoints(*cube.data);

    const double factor = 2.0;
    ASSERT_EQ(model->Scale(&factor), 0U);
    EXPECT_EQ(model->CachedIwBrep(), nullptr);
    // The data object is the one from before, so it was scaled in place. Its points end at 2 times
    // their place and not at 4, which shows that the abandoned attempt on the cache left no trace
    // in the data.
    EXPECT_EQ(model->GetBrepData(), cube.data.GetPointer());
    EXPECT_EQ(model->CurrentScale(), 1.0);
    ExpectSamePoints(SortedVertexPoints(*cube.data), Times(before, 2.0));
}

// Cylinders, cones and tori go through the cache as the kit's views of the
// library surfaces: the rebuilt solids are valid and twice as large.
TEST_F(BrepModelKitCacheTest, ScaleThroughTheCacheKeepsAnalyticSolids) {
    SolidFixture solids = RevolvedSolids(2);
    const ModelPtr model = ModelOf(solids);
    // Seven faces for each of the two sets. The count is checked on the model, on the cache and
    // again on the rebuilt data, so a face lost or split on the way is noticed.
    ASSERT_EQ(model->FaceCount(), 14U);
    ASSERT_EQ(EnsureIwBrep(*model, 0, nullptr), 0);
    ASSERT_EQ(model->CachedIwBrep()->GetFaces().GetSize(), 14U);
    const std::vector<Point3> before = SortedVertexPoints(*solids.data);
    Box3 box;
    ASSERT_EQ(solids.data->ComputeBoundingBox(box, 0, nullptr), 0);

    const double factor = 2.0;
    ASSERT_EQ(model->Scale(&factor), 0U);
    RkBrepData& data = *model->GetBrepData();
    // A new data object shows that the scaling did go through the cache; without this check the
    // rest of the test would pass on the data-only path as well.
    ASSERT_NE(&data, solids.data.GetPointer());
    ASSERT_NE(model->CachedIwBrep(), nullptr);
    EXPECT_EQ(model->FaceCount(), 14U);
    EXPECT_EQ(data.Connexes().size, 6U);
    const std::uint32_t validity = data.CheckValidity(0);
    EXPECT_TRUE(validity == 0 || validity == 6) << validity;
    ExpectSamePoints(SortedVertexPoints(data), Times(before, 2.0));
    Box3 scaled;
    ASSERT_EQ(data.ComputeBoundingBox(scaled, 0, nullptr), 0);
    // With a positive factor, scaling about the origin takes the lower corner of the box to the
    // lower corner and the upper to the upper, so the two can be compared directly.
    EXPECT_TRUE(Near(scaled.min, Times({box.min}, 2.0)[0], 1e-6)) << Text(scaled.min);
    EXPECT_TRUE(Near(scaled.max, Times({box.max}, 2.0)[0], 1e-6)) << Text(scaled.max);
}

TEST_F(BrepModelKitCacheTest, ScaleRefusesUnusableFactors) {
    // NaN has its own case because it compares false with everything: a test such as factor <= 0
    // lets it through.
    for (const double factor : {0.0, -2.0, std::nan("")}) {
        SCOPED_TRACE(factor);
        SolidFixture cube = UnitCube();
        const ModelPtr model = ModelOf(cube);
        const std::vector<Point3> before = SortedVertexPoints(*cube.data);
        // Refused first without a cache and then, below, with one. In both cases the factor has to
        // be turned down before anything moves, so cache, scale and points are compared after the
        // second call.
        EXPECT_EQ(model->Scale(&factor), 20U);
        ASSERT_EQ(EnsureIwBrep(*model, 0, nullptr), 0);
        IwBrep* const cache = model->CachedIwBrep();
        EXPECT_EQ(model->Scale(&factor), 20U);
        EXPECT_EQ(model->CachedIwBrep(), cache);
        EXPECT_EQ(model->CurrentScale(), 1.0);
        ExpectSamePoints(SortedVertexPoints(*model->GetBrepData()), before);
    }
    SolidFixture cube = UnitCube();
    const ModelPtr model = ModelOf(cube);
    // A missing factor is reported as 200, the answer an empty model gives, and not as 20 like a
    // bad value.
    EXPECT_EQ(model->Scale(nullptr), 200U);
}

TEST_F(BrepModelKitCacheTest, ToleranceGoesToDataAndCacheInDataUnits) {
    SolidFixture cube = UnitCube();
    ASSERT_EQ(cube.data->SetScale(2.0), 0);
    const ModelPtr model = ModelOf(cube);
    ASSERT_EQ(EnsureIwBrep(*model, 0, nullptr), 0);
    // The argument is in model units. At scale 2 it is stored as 0.02 / 2 = 0.01 in the data and
    // in the cache, and reading it back through the model multiplies by 2 again.
    ASSERT_EQ(model->SetTolerance(0.02), 0U);
    EXPECT_DOUBLE_EQ(cube.data->GetTolerance(), 0.01);
    EXPECT_DOUBLE_EQ(model->CachedIwBrep()->GetTolerance(), 0.01);
    EXPECT_DOUBLE_EQ(model->GetTolerance(), 0.02);

    // A context another body shares refuses a new value; the cache keeps its own.
    BrepPtr other = Brep(cube.context, {Face(Plane(5.0).GetPointer())}, 0);
    // The status is -1 seen as an unsigned 32-bit number. The cache must still hold 0.01 and not a
    // half-applied new value.
    EXPECT_EQ(model->SetTolerance(0.5), 0xFFFFFFFFU);
    EXPECT_DOUBLE_EQ(model->CachedIwBrep()->GetTolerance(), 0.01);
}

// ---- transformations

TEST_F(BrepModelKitCacheTest, TransformIwBrepMirrorsFirstThenPlaces) {
    // Makes (c, c, 0) and (-c, c, 0) unit vectors, since c * c + c * c = 1; as axes they turn the
    // cube by 45 degrees about z.
    const double c = std::sqrt(0.5);
    const struct {
        const char* name;
        RkCartesianTransformation3d transformation;
    } cases[] = {
        {"mirror, unscaled, moved", RkCartesianTransformation3d(Frame({0, 0, 5}), true, 1.0)},
        {"mirror, scaled 2, turned", RkCartesianTransformation3d(Frame({1, 2, 3}, {c, c, 0}, {-c, c, 0}), true, 2.0)},
        {"plain, moved", RkCartesianTransformation3d(Frame({-1, 4, 0}), false, 1.0)},
        {"non-uniform", Scaled(Frame({0, 1, 0}), 1, 2, 3, false)},
        {"non-uniform mirrored", Scaled(Frame({0, 0, 1}, {0, 1, 0}, {1, 0, 0}), 3, 1, 2, true)},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        SolidFixture cube = UnitCube();
        MarkFirstLoopsOuter(*cube.data);
        IwBrep* made = nullptr;
        ASSERT_EQ(ConvertBrepDataToIwBrep(cube.data.GetPointer(), false, &made, false, nullptr), 0);
        // Takes ownership before the next ASSERT, so a test that stops early still destroys the
        // B-rep.
        const KitBrep brep(made);
        const std::vector<Point3> before = SortedVertexPoints(*cube.data);
        // Moves the B-rep in place and leaves the data it was converted from alone, so the points
        // read before serve as the starting places.
        ASSERT_EQ(TransformIwBrep(*brep, row.transformation, 0.0), 0);
        ExpectKitVertices(*brep, Mapped(before, row.transformation));
    }
    // A mirrored unscaled transformation is the flip of z followed by the
    // placement alone: z -> 5 - z.
    SolidFixture cube = UnitCube();
    MarkFirstLoopsOuter(*cube.data);
    IwBrep* made = nullptr;
    ASSERT_EQ(ConvertBrepDataToIwBrep(cube.data.GetPointer(), false, &made, false, nullptr), 0);
    const KitBrep brep(made);
    // The loop above compares with TransformPoint of the same transformation, which can't reveal
    // an order that both get wrong. Here the expected points are written out: the corner at z = 1
    // goes to 4. Placing first and flipping afterwards would take it to -6.
    ASSERT_EQ(TransformIwBrep(*brep, RkCartesianTransformation3d(Frame({0, 0, 5}), true, 1.0), 0.0), 0);
    std::vector<Point3> flipped;
    // The bits of i run through the eight corners: bit 0 is x, bit 1 is y and bit 2 the z before
    // the flip. For i = 5 this gives (1, 0, 4).
    for (std::uint32_t i = 0; i < 8; ++i) flipped.emplace_back(i & 1, (i >> 1) & 1, 5.0 - ((i >> 2) & 1));
    ExpectKitVertices(*brep, flipped);
}

TEST_F(BrepModelKitCacheTest, PlacementTransformMovesTheDataAndDropsTheCache) {
    const struct {
        const char* name;
        double modelScale;
        double scale;
        bool withScale;
    } cases[] = {
        {"scale 1, no factor", 1.0, 1.0, false},
        {"scale 1, factor 2", 1.0, 2.0, true},
        {"model scale 2, factor 3", 2.0, 3.0, true},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        SolidFixture cube = UnitCube();
        ASSERT_EQ(cube.data->SetScale(row.modelScale), 0);
        const ModelPtr model = ModelOf(cube);
        ASSERT_EQ(EnsureIwBrep(*model, 0, nullptr), 0);
        // A quarter turn about z, (x, y) to (-y, x), and a move. In the last row the data corner
        // (1, 0, 0) is (2, 0, 0) in model units, (6, 0, 0) after the factor, (0, 6, 0) after the
        // turn and (4, 12, 8) at the end.
        const RkgAxis2Placement placement = Frame({4, 6, 8}, {0, 1, 0}, {-1, 0, 0});
        // In model units every point goes to placement(scale * point).
        const std::vector<Point3> before = Times(SortedVertexPoints(*cube.data), row.modelScale);
        // A null factor means no scaling, which is why that row lists 1 for the expected
        // transformation.
        ASSERT_EQ(TransformModelByPlacement(*model, placement, row.withScale ? &row.scale : nullptr), 0);
        EXPECT_EQ(model->CachedIwBrep(), nullptr);
        EXPECT_EQ(model->GetBrepData(), cube.data.GetPointer());
        const RkCartesianTransformation3d expected(placement, false, row.scale);
        // Multiplying by the scale the model has now makes the check independent of whether the
        // call keeps the model scale or works it into the points.
        ExpectSamePoints(Times(SortedVertexPoints(*cube.data), model->CurrentScale()), Mapped(before, expected));
    }
}

// Without a mirror and with a single factor there is no need for the kit: the data object stays
// the same and no cache is left, just as after TransformModelByPlacement. The other kinds of
// transformation replace the data and leave a cache.
TEST_F(BrepModelKitCacheTest, UniformTransformThroughKitIsThePlacementOne) {
    SolidFixture cube = UnitCube();
    const ModelPtr model = ModelOf(cube);
    const RkCartesianTransformation3d t(Frame({1, 2, 3}, {0, 0, 1}, {1, 0, 0}), false, 2.0);
    const std::vector<Point3> before = SortedVertexPoints(*cube.data);
    ASSERT_EQ(TransformModelThroughKit(*model, t), 0);
    EXPECT_EQ(model->CachedIwBrep(), nullptr);
    EXPECT_EQ(model->GetBrepData(), cube.data.GetPointer());
    ExpectSamePoints(SortedVertexPoints(*cube.data), Mapped(before, t));
}

// Mirrors and non-uniform scales: new data rebuilt from a transformed copy
// of the cache, which becomes the model's cache; the face list follows.
TEST_F(BrepModelKitCacheTest, MirrorAndNonUniformScaleGoThroughTheKit) {
    const struct {
        const char* name;
        RkCartesianTransformation3d transformation;
        double modelScale;
    } cases[] = {
        {"mirror", RkCartesianTransformation3d(Frame({0, 0, 5}), true, 1.0), 1.0},
        {"non-uniform", Scaled(Frame({1, 0, 0}), 1, 2, 3, false), 1.0},
        {"non-uniform mirrored", Scaled(Frame({0, 1, 0}, {0, 1, 0}, {1, 0, 0}), 2, 1, 1, true), 1.0},
        {"mirror of a model of scale 2", RkCartesianTransformation3d(Frame({4, 0, 2}), true, 1.0), 2.0},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        SolidFixture cube = UnitCube();
        ASSERT_EQ(cube.data->SetScale(row.modelScale), 0);
        const ModelPtr model = ModelOf(cube);
        // Transformations act in model units. In the last row the data corner (1, 0, 1) is (2, 0,
        // 2) in the model, (2, 0, -2) after the flip and (6, 0, 0) once placed; the data then
        // stores (3, 0, 0).
        const std::vector<Point3> before = Times(SortedVertexPoints(*cube.data), row.modelScale);
        ASSERT_EQ(TransformModelThroughKit(*model, row.transformation), 0);

        RkBrepData* const data = model->GetBrepData();
        ASSERT_NE(data, nullptr);
        EXPECT_NE(data, cube.data.GetPointer());
        EXPECT_EQ(data->GetOwner(), model.GetPointer());
        // Unlike Scale, which leaves 1, the transformation keeps the model scale, so the new data
        // has to be in the same units as the old.
        EXPECT_DOUBLE_EQ(model->CurrentScale(), row.modelScale);
        const std::vector<Point3> expected = Mapped(before, row.transformation);
        ExpectSamePoints(Times(SortedVertexPoints(*data), row.modelScale), expected);
        // Still one closed solid whose faces look outwards.
        EXPECT_EQ(data->CheckValidity(0), 0U);
        EXPECT_TRUE(data->IsSolid());
        // The cache is the transformed B-rep the data was built from.
        ASSERT_NE(model->CachedIwBrep(), nullptr);
        ExpectKitVertices(*model->CachedIwBrep(), Times(expected, 1.0 / row.modelScale));
        // The face list designates the new data.
        ASSERT_EQ(model->FaceCount(), 6U);
        for (std::int32_t i = 0; i < 6; ++i) {
            RkgCountedPtr<RkNewPureFace> face;
            // A list still pointing at faces of the replaced data would have the right length, so
            // the data behind each face is compared too.
            model->GetFace(face, i);
            ASSERT_TRUE(face);
            EXPECT_EQ(face->BrepData(), data);
        }
    }
}

// A transform the kit refuses leaves the model as it was; the copy made for
// it is gone (LeakSanitizer watches).
TEST_F(BrepModelKitCacheTest, RefusedKitTransformLeavesTheModel) {
    SolidFixture cube = UnitCube();
    const ModelPtr model = ModelOf(cube);
    ASSERT_EQ(EnsureIwBrep(*model, 0, nullptr), 0);
    IwBrep* const cache = model->CachedIwBrep();
    const std::vector<Point3> before = SortedVertexPoints(*cube.data);
    // The factor 0 flattens the cube along y. The transformation must count as non-uniform, or the
    // call would go the way of a placement and not reach the kit at all.
    const RkCartesianTransformation3d degenerate = Scaled(Frame({0, 0, 0}), 1, 0, 2, false);
    ASSERT_TRUE(degenerate.IsNonUniformScale());
    EXPECT_EQ(TransformModelThroughKit(*model, degenerate), -1);
    EXPECT_EQ(model->GetBrepData(), cube.data.GetPointer());
    EXPECT_EQ(model->CachedIwBrep(), cache);
    ExpectSamePoints(SortedVertexPoints(*cube.data), before);
    // The vertices of the kept cache haven't moved either, so the refused transformation was tried
    // on a copy and not on the cache itself.
    ExpectKitVertices(*cache, before);
}

// ---- the data operations that drop the cache

TEST_F(BrepModelKitCacheTest, WrappersDropTheCacheWhenTheDataChanged) {
    // Each row starts from a fresh cube with a cache. The flag drops is checked both ways, so a
    // wrapper that throws the cache away without having changed the data fails as well as one that
    // keeps a stale cache.
    const struct {
        const char* name;
        std::function<std::uint32_t(RkBrepModel&)> call;
        std::uint32_t status;
        bool drops;
    } cases[] = {
        {"UnshareGeometry", [](RkBrepModel& m) { return m.UnshareGeometry(); }, 0, true},
        {"UnitizeUVDomains", [](RkBrepModel& m) { return m.UnitizeUVDomains(); }, 0, true},
        {"ComputeUVCurves", [](RkBrepModel& m) { return m.ComputeUVCurves(); }, 0, true},
        {"UpdateUVDomain", [](RkBrepModel& m) { return m.UpdateUVDomain(); }, 0, true},
        {"AlignPeriodicUVCurves, nothing to shift", [](RkBrepModel& m) { return m.AlignPeriodicUVCurves(); }, 0,
         false},
        {"UpdateTolerances, both flags clear", [](RkBrepModel& m) { return m.UpdateTolerances(0, 0); }, 0, false},
        {"UpdateTolerances, nothing to update", [](RkBrepModel& m) { return m.UpdateTolerances(1, 1); }, 0, false},
        {"UpdateTolerances, a face tolerance to reset",
         [](RkBrepModel& m) {
             // Edits the face directly, past the model, to give the wrapper something to do. Such
             // an edit doesn't drop the cache by itself, as the last row shows, so the drop seen
             // here comes from UpdateTolerances.
             m.GetBrepData()->GetFace(2)->SetTolerance(m.GetBrepData()->GetTolerance() * 0.5);
             return m.UpdateTolerances(0, 1);
         },
         7, true},
        {"UpdateTolerances, adjusting and updating",
         [](RkBrepModel& m) {
             m.GetBrepData()->GetFace(0)->SetTolerance(m.GetBrepData()->GetTolerance() * 0.25);
             return m.UpdateTolerances(1, 1);
         },
         7, true},
        {"CheckValidity, reading", [](RkBrepModel& m) { return m.CheckValidity(0); }, 0, false},
        {"CheckValidity, repairing", [](RkBrepModel& m) { return m.CheckValidity(1); }, 0, true},
        // Without flags the tolerances are only gathered: nothing changes,
        // so the answer is the gathering's and the cache stays.
        {"UpdateTolerances, both flags clear, a tolerance off",
         [](RkBrepModel& m) {
             m.GetBrepData()->GetFace(0)->SetTolerance(m.GetBrepData()->GetTolerance() * 1000.0);
             return m.UpdateTolerances(0, 0);
         },
         0, false},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        SolidFixture cube = UnitCube();
        const ModelPtr model = ModelOf(cube);
        ASSERT_EQ(EnsureIwBrep(*model, 0, nullptr), 0);
        // The call has to come before the look at the cache; its status is compared as well, since
        // 7 marks the rows where tolerances were updated.
        EXPECT_EQ(row.call(*model), row.status);
        EXPECT_EQ(model->CachedIwBrep() == nullptr, row.drops);
    }
}

TEST_F(BrepModelKitCacheTest, WrappersWithoutDataAnswerMissing) {
    RkBrepModel empty;
    EXPECT_EQ(empty.UnshareGeometry(), 200U);
    EXPECT_EQ(empty.UnitizeUVDomains(), 200U);
    EXPECT_EQ(empty.AlignPeriodicUVCurves(), 200U);
    EXPECT_EQ(empty.UpdateUVDomain(), 200U);
    EXPECT_EQ(empty.UpdateTolerances(1, 1), 200U);
    // Projecting curves needs data and throws without it, like the calls that make a B-rep, while
    // the wrappers above report 200. The query below simply answers false.
    EXPECT_THROW(empty.ComputeUVCurves(), RkStrongAssertFailed);
    EXPECT_FALSE(empty.HasNo3dCurves());
}

TEST_F(BrepModelKitCacheTest, UnshareGeometryGivesEveryFaceItsOwnSurface) {
    SolidFixture cube = UnitCube();
    // Two faces on one surface.
    cube.faces[1]->SetSurface(cube.faces[0]->Surface());
    const ModelPtr model = ModelOf(cube);
    ASSERT_EQ(model->UnshareGeometry(), 0U);
    // cube.faces still point into the model's data, because the surfaces are separated in place
    // and no new data is made.
    EXPECT_NE(cube.faces[1]->Surface().GetPointer(), cube.faces[0]->Surface().GetPointer());
}

TEST_F(BrepModelKitCacheTest, ComputeUVCurvesOnlyWithCurvesToProject) {
    SolidFixture cube = UnitCube();
    MarkFirstLoopsOuter(*cube.data);
    ASSERT_EQ(cube.data->BuildVertices(), 0);
    const ModelPtr model = ModelOf(cube);
    EXPECT_FALSE(model->HasNo3dCurves());
    // Checked before the call, so that the UV curves found afterwards are known to come from
    // ComputeUVCurves and not from the fixture.
    ASSERT_FALSE(cube.data->HasUVCurves());
    ASSERT_EQ(model->ComputeUVCurves(), 0U);
    EXPECT_TRUE(cube.data->HasUVCurves());
}

// ---- one-face toolkit B-reps

TEST_F(BrepModelKitCacheTest, FaceIwBrepOutsideTheFaceListIsRefused) {
    SolidFixture cube = UnitCube();
    const ModelPtr model = ModelOf(cube);
    const RkConversionParameters parameters;
    // The cube has faces 0 to 5, so 6 is the first index past the end and -1 the last before the
    // start.
    for (const std::int32_t index : {-1, 6, 7, -100}) {
        SCOPED_TRACE(index);
        IwBrep* out = reinterpret_cast<IwBrep*>(&cube);
        EXPECT_EQ(MakeFaceIwBrep(*model, index, out, 0, parameters), -1);
        EXPECT_EQ(out, nullptr);
    }
    RkBrepModel empty;
    IwBrep* out = nullptr;
    // An empty model has an empty face list, so index 0 is refused like any other with -1; there
    // is no exception here, unlike in GetIwBrep.
    EXPECT_EQ(MakeFaceIwBrep(empty, 0, out, 0, parameters), -1);
    EXPECT_EQ(out, nullptr);
}

TEST_F(BrepModelKitCacheTest, FaceIwBrepOfAPlanarFaceLeavesTheModel) {
    SolidFixture cube = UnitCube();
    ASSERT_EQ(cube.data->SetScale(2.0), 0);
    const ModelPtr model = ModelOf(cube);
    const RkConversionParameters parameters;
    for (std::int32_t index = 0; index < 6; ++index) {
        SCOPED_TRACE(index);
        IwBrep* out = nullptr;
        // The new B-rep belongs to the caller and isn't entered into the model as its cache, which
        // the checks after the loop confirm together with the unchanged data and scale.
        ASSERT_EQ(MakeFaceIwBrep(*model, index, out, 0, parameters), 0);
        const KitBrep face(out);
        ASSERT_NE(out, nullptr);
        ASSERT_EQ(out->GetFaces().GetSize(), 1U);
        // Brought to scale 1: four corners of the cube doubled.
        const IwTA<IwVertex*>& vertices = out->GetVertices();
        ASSERT_EQ(vertices.GetSize(), 4U);
        for (std::uint32_t i = 0; i < vertices.GetSize(); ++i) {
            const IwVector3d& v = vertices[i]->GetPoint();
            // In data units the corners are at 0 and 1. A face handed out without the model scale
            // of 2 would show a coordinate of 1 and fail.
            for (const double coordinate : {v.x, v.y, v.z})
                EXPECT_TRUE(std::fabs(coordinate) < 1e-9 || std::fabs(coordinate - 2.0) < 1e-9) << coordinate;
        }
    }
    EXPECT_EQ(model->GetBrepData(), cube.data.GetPointer());
    EXPECT_EQ(model->CurrentScale(), 2.0);
    EXPECT_EQ(model->CachedIwBrep(), nullptr);
    EXPECT_EQ(model->FaceCount(), 6U);
}

// The untrimmed face of a surface model: a closed one as much as a part of
// it, converted or as it is, comes back as a toolkit B-rep lying on the
// surface.
TEST_F(BrepModelKitCacheTest, FaceIwBrepOfAnUntrimmedSurfaceModel) {
    // The angles are in degrees. The first row covers half a turn and has two straight ends; the
    // other two cover a full turn and differ in where the surface closes on itself.
    const struct {
        const char* name;
        double u0, u1;
    } rows[] = {
        {"half cylinder", -90.0, 90.0},
        {"full cylinder", 0.0, 360.0},
        {"full cylinder, seam moved", -90.0, 270.0},
    };
    for (const auto& row : rows) {
        for (const std::uint8_t convert : {0, 1}) {
            SCOPED_TRACE(testing::Message() << row.name << ", convert " << int(convert));
            const RkgCountedPtr<RkBrepModel> model = SurfaceModel(CylinderOver(row.u0, row.u1));
            ASSERT_TRUE(model);
            IwBrep* out = nullptr;
            ASSERT_EQ(MakeFaceIwBrep(*model, 0, out, convert, RkConversionParameters()), 0);
            const KitBrep brep(out);
            ASSERT_NE(out, nullptr);
            // A lower bound, as the test leaves open into how many faces a closed surface is
            // divided.
            ASSERT_GE(out->GetFaces().GetSize(), 1U);
            // Every vertex on the unit cylinder, on one of its rims.
            const IwTA<IwVertex*>& vertices = out->GetVertices();
            // Without this check a B-rep with no vertices would pass, since the loop below would
            // have nothing to look at.
            ASSERT_NE(vertices.GetSize(), 0U);
            for (std::uint32_t v = 0; v < vertices.GetSize(); ++v) {
                const IwVector3d& p = vertices[v]->GetPoint();
                EXPECT_NEAR(std::hypot(p.x, p.y), 1.0, 1e-6);
                EXPECT_TRUE(std::fabs(p.z) < 1e-6 || std::fabs(p.z - 1.0) < 1e-6) << p.z;
            }
            EXPECT_EQ(model->FaceCount(), 1U);
        }
    }
}

// Behaviour bit 3 of the context lets the data say that it holds geometry
// other than B-splines and planes.
constexpr std::uint8_t kOtherKindsTested = 0x08;

// The kit vertex is at an end of the 3D curve of a coedge of the face.
bool AtACurveEnd(const RkFace& face, const IwVector3d& v) {
    // Walks the coedges of all loops and stops at the first curve end within 1e-7 of the vertex.
    for (std::uint32_t l = 0; l < face.Loops().size; ++l) {
        const RkLoop& loop = *face.Loops().data[l];
        for (std::uint32_t c = 0; c < loop.CoEdges().size; ++c) {
            Point3 a, b;
            // A coedge that can't give its end points is passed over, leaving a and b unused; the
            // vertex may still match another one.
            if (loop.CoEdges().data[c]->GetEdgeCurveEndPoints(a, b) != 0) continue;
            if (Near(a, Point3(v.x, v.y, v.z), 1e-7) || Near(b, Point3(v.x, v.y, v.z), 1e-7)) return true;
        }
    }
    return false;
}

// Each face of a model: converted when asked or when the face alone holds
// other kinds (cylinders, cones, tori and offsets, which are neither
// B-splines nor planes, but not the solids' planar caps; UV polylines on the
// cube's coedges), else the kit's own view of the surface.
enum class Converted { None, Curved, Every };

TEST_F(BrepModelKitCacheTest, FaceIwBrepIsConvertedWhenAskedOrWhenTheFaceNeedsIt) {
    const struct {
        const char* name;
        // The lambdas capture nothing and so convert to a plain function pointer, which lets each
        // row make its own fixture when its turn comes.
        SolidFixture (*make)();
        std::uint8_t behaviour;
        std::uint8_t convert;
        Converted converted;
    } cases[] = {
        {"solids, asked", [] { return RevolvedSolids(1); }, 0, 1, Converted::Every},
        {"solids, other kinds tested", [] { return RevolvedSolids(1); }, kOtherKindsTested, 0, Converted::Curved},
        {"solids, not asked", [] { return RevolvedSolids(1); }, 0, 0, Converted::None},
        {"offset, other kinds tested", [] { return OffsetSquareFace(1.0); }, kOtherKindsTested, 0, Converted::Every},
        {"offset, asked", [] { return OffsetSquareFace(1.0); }, 0, 1, Converted::Every},
        {"UV polylines, other kinds tested", [] { return CubeWithUVPolylines(); }, kOtherKindsTested, 0,
         Converted::Every},
        {"UV polylines, not tested", [] { return CubeWithUVPolylines(); }, 0, 0, Converted::None},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        SolidFixture solids = row.make();
        MarkFirstLoopsOuter(*solids.data);
        solids.context->SetBehaviour(row.behaviour);
        const ModelPtr model = ModelOf(solids);
        const auto count = static_cast<std::int32_t>(solids.faces.size());
        ASSERT_EQ(model->FaceCount(), static_cast<std::uint32_t>(count));
        const RkConversionParameters parameters;
        for (std::int32_t index = 0; index < count; ++index) {
            SCOPED_TRACE(index);
            IwBrep* out = nullptr;
            ASSERT_EQ(MakeFaceIwBrep(*model, index, out, row.convert, parameters), 0);
            const KitBrep face(out);
            ASSERT_EQ(out->GetFaces().GetSize(), 1U);
            const IwSurface* const surface = out->GetFaces()[0]->GetSurface();
            ASSERT_NE(surface, nullptr);
            const bool planar = solids.faces[static_cast<std::size_t>(index)]->Surface()->GetType() == RkgTypePlane;
            // For Curved the type of the source surface decides: with the solids a planar cap
            // keeps the kit's view while a cylinder becomes a B-spline. For Every even the planes
            // of the cube are converted.
            const bool converted =
                row.converted == Converted::Every || (row.converted == Converted::Curved && !planar);
            // Comparing two truth values tests both directions: a conversion that was not called
            // for fails just like one that is missing.
            EXPECT_EQ(surface->GetTypeId() == IwBSplineSurface::kTypeId, converted) << surface->GetTypeId();
            // The face's corners stay where its curves end.
            const IwTA<IwVertex*>& vertices = out->GetVertices();
            ASSERT_NE(vertices.GetSize(), 0U);
            for (std::uint32_t v = 0; v < vertices.GetSize(); ++v)
                EXPECT_TRUE(AtACurveEnd(*solids.faces[static_cast<std::size_t>(index)], vertices[v]->GetPoint()));
        }
        // The conversion of single faces must work on temporary data: after all faces have been
        // asked for, the model still has its own data, no cache and the same face list.
        EXPECT_EQ(model->GetBrepData(), solids.data.GetPointer());
        EXPECT_EQ(model->CachedIwBrep(), nullptr);
        EXPECT_EQ(model->FaceCount(), static_cast<std::uint32_t>(count));
    }
}

// Without other kinds the kit mirrors its views of the library geometry;
// with them the model is converted first and the new data is B-splines and
// planes.
// Either way the vertices are mirrored and the transformed kit B-rep kept.
TEST_F(BrepModelKitCacheTest, MirrorOfAnalyticAndOffsetModels) {
    const struct {
        const char* name;
        SolidFixture (*make)();
        std::uint8_t behaviour;
        bool converted;
    } cases[] = {
        {"cylinder, cone, torus", [] { return RevolvedSolids(1); }, 0, false},
        {"cylinder, cone, torus, other kinds tested", [] { return RevolvedSolids(1); }, kOtherKindsTested, true},
        {"offset face, other kinds tested", [] { return OffsetSquareFace(1.0); }, kOtherKindsTested, true},
        {"cube with UV polylines", [] { return CubeWithUVPolylines(); }, 0, false},
        {"cube with UV polylines, other kinds tested", [] { return CubeWithUVPolylines(); }, kOtherKindsTested, true},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        SolidFixture solids = row.make();
        MarkFirstLoopsOuter(*solids.data);
        solids.context->SetBehaviour(row.behaviour);
        const ModelPtr model = ModelOf(solids);
        // The same solids answer differently with and without the behaviour bit, so this answer,
        // and not the geometry alone, selects the path taken below.
        EXPECT_EQ(model->HasOtherGeometryKinds(), row.converted);
        const std::vector<Point3> before = SortedVertexPoints(*solids.data);
        const RkCartesianTransformation3d mirror(Frame({0, 0, 3}), true, 1.0);
        ASSERT_EQ(TransformModelThroughKit(*model, mirror), 0);

        RkBrepData& data = *model->GetBrepData();
        ASSERT_NE(&data, solids.data.GetPointer());
        ASSERT_EQ(model->FaceCount(), solids.faces.size());
        RkgArray<RkFace*> faces;
        ASSERT_EQ(data.GetFaces(faces, nullptr), 0);
        for (std::uint32_t i = 0; i < faces.size; ++i) {
            const std::uint32_t kind = faces.data[i]->Surface()->GetType();
            // For converted rows the kind must be one of the two numbers. For the others both
            // sides agree if the kind is 15011 or neither of the two, while 15002 makes the left
            // side true and the right side false and fails.
            EXPECT_EQ(kind == 15002 || kind == 15011, row.converted || kind == 15011) << kind;
            if (!row.converted) continue;
            for (std::uint32_t l = 0; l < faces.data[i]->Loops().size; ++l) {
                const RkLoop& loop = *faces.data[i]->Loops().data[l];
                for (std::uint32_t c = 0; c < loop.CoEdges().size; ++c) {
                    const RkgCurve* const uv = loop.CoEdges().data[c]->CurveUV().GetPointer();
                    // A coedge may be without a UV curve; one that exists has to be a B-spline, so
                    // polylines on the coedges must have been converted along with the surfaces.
                    EXPECT_TRUE(uv == nullptr || uv->IsOfType(RkgTypeBSplineCurve));
                }
            }
        }
        const std::vector<Point3> expected = Mapped(before, mirror);
        ExpectSamePoints(SortedVertexPoints(data), expected);
        const std::uint32_t validity = data.CheckValidity(0);
        EXPECT_TRUE(validity == 0 || validity == 6) << validity;
        ASSERT_NE(model->CachedIwBrep(), nullptr);
        EXPECT_EQ(model->CachedIwBrep()->GetFaces().GetSize(), solids.faces.size());
        // The mirror takes z to 3 - z. Data and cache are held against the same expected points,
        // so they can't have drifted apart during the rebuild.
        ExpectKitVertices(*model->CachedIwBrep(), expected);
    }
}

// Conversions that fail: nothing of the model changes and the temporary
// models and copies are gone (LeakSanitizer watches).
TEST_F(BrepModelKitCacheTest, FailedConversionsLeaveTheModel) {
    // A guard object, because an ASSERT may leave the test early: without it the failing passes
    // would stay installed for whatever test runs next in the process.
    struct Restore {
        ~Restore() { palvex::detail::InstallModelConversionPasses(nullptr); }
    } restore;
    palvex::detail::ModelConversionPasses failing;
    // Both replacements fail at once without touching their argument, so a difference found in the
    // model later comes from the code that called them.
    failing.createUVCurves = [](RkBrepData&) { return -1; };
    failing.computeUVCurves = [](RkBrepModel&) { return -1; };
    palvex::detail::InstallModelConversionPasses(&failing);

    SolidFixture face = CubeWithUVPolylines();
    MarkFirstLoopsOuter(*face.data);
    // Bit 1 asks for the UV curves to be made, which fails here.
    face.context->SetBehaviour(kOtherKindsTested | 0x02);
    const ModelPtr model = ModelOf(face);
    // Confirms that the transformation will try to convert the model first; otherwise it would not
    // reach the failing passes.
    ASSERT_TRUE(model->HasOtherGeometryKinds());
    const std::vector<Point3> before = SortedVertexPoints(*face.data);
    EXPECT_NE(TransformModelThroughKit(*model, RkCartesianTransformation3d(Frame({0, 0, 0}), true, 1.0)), 0);
    EXPECT_EQ(model->GetBrepData(), face.data.GetPointer());
    EXPECT_EQ(model->CachedIwBrep(), nullptr);
    ExpectSamePoints(SortedVertexPoints(*face.data), before);

    const RkConversionParameters parameters;
    IwBrep* out = reinterpret_cast<IwBrep*>(&face);
    // Conversion is asked for explicitly here. The failure must clear the output and leave the
    // model with its data, as the transformation did above.
    EXPECT_EQ(MakeFaceIwBrep(*model, 0, out, 1, parameters), -1);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(model->GetBrepData(), face.data.GetPointer());
}

}  // namespace
}  // namespace rkeval
