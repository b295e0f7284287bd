/*
 * Tests how RkFace works with its surface, its loops and the coedges in them. The surface supplies
 * the default UV domain and is handed on to the loops, while the curve queries and the curve
 * extraction visit the coedges loop by loop. Extraction returns raw clones that the caller must
 * release, and a failed extraction must leave nothing behind. The item search descends through the
 * loops and records the loop index.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "base/RkTypeIds.h"
#include "rkgeom/core/RkStrongAssertFailed.h"
#include "support/TopologyBuilders.h"

using namespace palvex::test;

namespace {

// A coedge with its UV segment and both orientations known.
CoEdgePtr OrientedCoEdge(bool withUV = true) {
    // The handle from SegmentUV is a temporary that lives until the end of the full expression, so
    // its pointer is valid while the constructor runs. Without a UV curve the UV orientation is 2.
    const CoEdgePtr coedge(new RkCoEdge(1, nullptr, withUV ? SegmentUV().GetPointer() : nullptr, withUV ? 1 : 2,
                                        Edge(Segment(Point3(0, 0, 0), Point3(2, 0, 0), 3).GetPointer())));
    return coedge;
}

// Exact comparison is intended: a domain must come back unchanged, and differences near 1e-12
// matter in these tests.
void ExpectBox(const Box2& box, const Box2& expected, const char* what) {
    EXPECT_EQ(box.min.x, expected.min.x) << what;
    EXPECT_EQ(box.min.y, expected.min.y) << what;
    EXPECT_EQ(box.max.x, expected.max.x) << what;
    EXPECT_EQ(box.max.y, expected.max.y) << what;
}

}  // namespace

TEST(RkFace, DefaultsAndTheCurveQueries) {
    const RkFace face;
    Box2 domain(Point2(5, 5), Point2(6, 6));
    ExpectBox(face.GetUVDomain(domain), Box2(), "the empty stored box");
    EXPECT_TRUE(face.IsUVDomainDefault());
    // With no coedges the questions about all curves are true and those about some curve are
    // false. Callers cannot take HasUVCurves as proof that a UV curve exists.
    EXPECT_TRUE(face.HasUVCurves());
    EXPECT_TRUE(face.HasCurves3d());
    EXPECT_FALSE(face.HasSomeUVCurve());
    EXPECT_FALSE(face.HasSomeCurve3d());
    EXPECT_EQ(face.GetOuterLoopIndex(), -1);
    EXPECT_EQ(face.GetSurfaceOrientation(), 1);
    EXPECT_EQ(face.GetTolerance(), 0.0);
    EXPECT_FALSE(face.IsOfType(kRkLoopType));
    EXPECT_FALSE(face.IsOfType(kRkCoEdgeType));

    // The first coedge has both curves and the second has neither, so each "all" query fails while
    // each "some" query succeeds.
    const FacePtr mixed = Face(Plane().GetPointer(), {Loop({OrientedCoEdge(), CoEdge(Edge())})});
    EXPECT_FALSE(mixed->HasUVCurves());
    EXPECT_TRUE(mixed->HasSomeUVCurve());
    EXPECT_FALSE(mixed->HasCurves3d());
    EXPECT_TRUE(mixed->HasSomeCurve3d());
    RkgArray<RkCoEdge*> pointers;
    ASSERT_EQ(mixed->GetCoEdgePointers(pointers), 0);
    EXPECT_EQ(pointers.size, 2u);
}

TEST(RkFace, UVDomainIsStoredOnlyWhereItDiffersFromTheSurfaces) {
    const SurfacePtr plane = Plane();
    const Box2 unit(Point2(0, 0), Point2(1, 1));
    ASSERT_EQ(plane->SetDomain(unit), 0);
    RkFace face(plane.GetPointer());
    Box2 domain;
    ExpectBox(face.GetUVDomain(domain), unit, "empty stored box: the surface's domain");
    struct Case {
        const char* name;
        double offset;
        bool isDefault;
    };
    // A domain off by 2e-12 is kept and answered as stored. One off by 5e-13 counts as the
    // surface's own, so the answer is exactly the unit box and the small offset is gone.
    for (const Case& c : {Case{"2e-12 off", 2e-12, false}, Case{"5e-13 off", 5e-13, true}}) {
        const Box2 stored(Point2(0, 0), Point2(1 + c.offset, 1));
        ASSERT_EQ(face.SetUVDomain(stored), 0);
        EXPECT_EQ(face.IsUVDomainDefault(), c.isDefault) << c.name;
        ExpectBox(face.GetUVDomain(domain), c.isDefault ? unit : stored, c.name);
    }
    RkFace bare;
    // The given domain is compared with that of the surface, so a face without a surface cannot
    // take one.
    EXPECT_THROW(bare.SetUVDomain(unit), RkStrongAssertFailed);
    const RkFace given(plane.GetPointer(), 0, 2, Box2(Point2(0, 0), Point2(0.5, 0.5)), 0.01);
    EXPECT_EQ(given.GetOuterLoopIndex(), 2);
    EXPECT_EQ(given.GetSurfaceOrientation(), 0);
    EXPECT_EQ(given.GetTolerance(), 0.01);
    EXPECT_FALSE(given.IsUVDomainDefault());
}

TEST(RkFace, LoopsFollowTheSurface) {
    const SurfacePtr first = Plane(0.0), second = Plane(1.0);
    const FacePtr face = Face(first.GetPointer(), {Loop({})});
    // Growing the count adds null slots, which SetLoop then fills. SetLoop does not grow the list:
    // with three slots index 3 fails the assertion, and a null loop is refused even for a slot
    // that is null.
    face->SetLoopCount(3);
    EXPECT_EQ(face->Loops().size, 3u);
    EXPECT_TRUE(face->Loops().data[2].IsNull());
    const LoopPtr set = Loop({});
    ASSERT_EQ(face->SetLoop(2, set), 0);
    EXPECT_EQ(set->GetSurface(), first.GetPointer());
    EXPECT_THROW(face->SetLoop(3, set), RkStrongAssertFailed);
    EXPECT_THROW(face->SetLoop(1, LoopPtr()), RkStrongAssertFailed);
    // The answer counts slots, not updated loops: slot 1 is still null and is included in the 3.
    EXPECT_EQ(face->UpdateLoops(), 3u) << "the null loop is skipped";
    face->SetSurface(second);
    EXPECT_EQ(set->GetSurface(), second.GetPointer());
    EXPECT_EQ(face->Loops().data[0]->GetSurface(), second.GetPointer());
    // Cutting back to two slots drops the loop at index 2, which the local handle keeps alive. The
    // boundary loop is then appended at index 2, leaving the null slot 1 as it is.
    face->SetLoopCount(2);
    EXPECT_EQ(face->AddSurfaceBoundaryLoop(), 0);
    ASSERT_EQ(face->Loops().size, 3u);
    EXPECT_EQ(face->Loops().data[2]->GetType(), kRkOuterLoopType);
    EXPECT_EQ(face->Loops().data[2]->GetSurface(), second.GetPointer());
}

TEST(RkFace, CurveExtractionReleasesItsClonesWhenACoEdgeFails) {
    const FacePtr face = Face(Plane().GetPointer(), {Loop({OrientedCoEdge(), OrientedCoEdge()}),
                                                     Loop({OrientedCoEdge(), OrientedCoEdge(false)})});
    RkgArray<std::uint32_t> counts;
    RkFace::CurveList curves, uvCurves;
    RkgArray<bool> senses, uvSenses;
    // Extraction is all or nothing. Three coedges succeed before the fourth fails, and still all
    // three output arrays come back empty.
    EXPECT_EQ(face->GetUVCurves(counts, curves, senses), -1) << "the last coedge has no UV curve";
    EXPECT_EQ(counts.size, 0u);
    EXPECT_EQ(curves.size, 0u);
    EXPECT_EQ(senses.size, 0u) << "and the three clones made before it are released (sanitizers)";

    ASSERT_EQ(face->GetCurves3d(counts, curves, senses), 0);
    // The curves lie in one flat array and the counts divide it: with 2 and 2, entries 0 and 1
    // belong to the first loop, 2 and 3 to the second.
    EXPECT_EQ(counts.size, 2u);
    EXPECT_EQ(counts.data[1], 2u);
    ASSERT_EQ(curves.size, 4u);
    EXPECT_NE(curves.data[0], face->Loops().data[0]->CoEdges().data[0]->Curve3d().GetPointer()) << "a clone";
    EXPECT_TRUE(senses.data[3]);
    // Each clone is handed over without an owner. Wrapping it in a counted handle for one pass
    // releases it, and this must happen before the next call refills the array.
    for (std::uint32_t i = 0; i < curves.size; ++i) {
        const RkgCountedPtr<RkgCurve> owned(curves.data[i]);
    }

    // Unlike GetUVCurves, this call accepts a missing UV curve. It puts null and false in that
    // place, so the UV arrays stay parallel to the 3D ones.
    ASSERT_EQ(face->GetLoopCurves(counts, curves, uvCurves, senses, uvSenses), 0);
    ASSERT_EQ(uvCurves.size, 4u);
    EXPECT_EQ(uvCurves.data[3], nullptr) << "the coedge without UV curve";
    EXPECT_FALSE(uvSenses.data[3]);
    for (RkFace::CurveList* list : {&curves, &uvCurves}) {
        for (std::uint32_t i = 0; i < list->size; ++i) {
            const RkgCountedPtr<RkgCurve> owned(list->data[i]);
        }
    }

    // With orientation 2 no sense can be given for this curve, so both extractions fail. The
    // arrays still hold pointers released above, and emptying them keeps the caller from releasing
    // those twice.
    face->Loops().data[1]->CoEdges().data[0]->SetOrientationWithLoop(2);
    EXPECT_EQ(face->GetCurves3d(counts, curves, senses), -1);
    EXPECT_EQ(face->GetLoopCurves(counts, curves, uvCurves, senses, uvSenses), -1);
    EXPECT_EQ(curves.size, 0u);
    EXPECT_EQ(uvCurves.size, 0u);
}

TEST(RkFace, ItemSearchThroughTheLoops) {
    const CoEdgePtr inSecond = CoEdge(Edge());
    const FacePtr face = Face(Plane().GetPointer(), {Loop({CoEdge(Edge())}), Loop({inSecond})});
    RkgArray<std::uint32_t> path;
    RkTopoItem* found = nullptr;
    ASSERT_EQ(face->FindItem(kRkFaceType, face.GetPointer(), found, &path), 0);
    EXPECT_EQ(found, face.GetPointer());
    EXPECT_EQ(path.size, 0u) << "the face itself: the path is left alone";
    // The coedge lies in the second loop, so index 1 is recorded, although the item returned is
    // the face itself.
    ASSERT_EQ(face->FindItem(kRkFaceType, inSecond.GetPointer(), found, &path), 0);
    EXPECT_EQ(found, face.GetPointer());
    ASSERT_EQ(path.size, 1u);
    EXPECT_EQ(path.data[0], 1u) << "the loop answers for its own coedge without an index";
    ASSERT_EQ(face->FindItem(kRkLoopType, inSecond.GetPointer(), found, nullptr), 0);
    EXPECT_EQ(found, face->Loops().data[1].GetPointer());
    // A shell is not a kind the face can answer for, so the status is 20 and the earlier result is
    // cleared.
    EXPECT_EQ(face->FindItem(kRkShellType, inSecond.GetPointer(), found, nullptr), 20);
    EXPECT_EQ(found, nullptr);
}
