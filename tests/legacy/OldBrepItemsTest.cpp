// Legacy B-rep items and their pure faces, legacy surfaces and plane items:
// face lists, scale and tolerance, tessellation, copies and face natures.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <typeinfo>

#include "base/RkGraphics.h"
#include "geometry/RkBrepModel.h"
#include "geometry/RkNewPureFace.h"
#include "legacy/brep/RkOldSurface.h"
#include "legacy/csg/RkDeepCopyPolyBrep.h"
#include "rkgeom/core/RkStrongAssertFailed.h"
#include "rkgeom/surfaces/RkgBSplineSurface.h"
#include "support/TopologyBuilders.h"
#include "tessellation/containers/RkAnyTessData.h"
#include "tessellation/prc/Rk3DTessData.h"
#include "tessellation/prc/Rk3DWireTessData.h"
#include "topology/RkBrepData.h"
#include "topology/RkFace.h"
#include "support/DynamicType.h"

using namespace palvex::test;

namespace {

using BrepItemPtr = RkgCountedPtr<RkOldBrep>;
using FaceHandle = RkgCountedPtr<RkPureFace>;

// A stored tessellation that knows only its face count.
class CountedFaces : public RkAnyTessData {
public:
    // The count is fixed at construction and is the one answer overridden here, so a test can tell
    // a count taken from the stored tessellation from one taken from faces.
    explicit CountedFaces(std::uint32_t faces) : faces(faces) {}
    std::uint32_t GetFaceCount() const override { return faces; }

private:
    std::uint32_t faces;
};

// Three unbounded faces on three planes, in one shell.
BrepPtr ThreeFaces(const ContextPtr& context) {
    // Each face gets its own surface object, at 0, 1 and 2, so the three have no surface in
    // common; the plane item test depends on that. The Plane handles are temporaries that die with
    // this statement, so the faces must hold the surfaces themselves by then.
    return Brep(context, {Face(Plane(0.0).GetPointer()), Face(Plane(1.0).GetPointer()), Face(Plane(2.0).GetPointer())},
                0);
}

// One loop-less face on the surface.
BrepPtr OneFaceOn(const SurfacePtr& surface) {
    // An empty handle passes a null pointer on, which is how the "no surface" row gets a face
    // without geometry. A new context per call keeps the rows independent of each other.
    return Brep(ContextPtr(new RkTopoContext), {Face(surface.GetPointer())}, 0);
}

SurfacePtr UnusableBSpline() {
    RkgArray<Point3> net;
    for (const Point3& p : {Point3(0, 0, 0), Point3(0, 1, 0), Point3(1, 0, 0),
                            Point3(1, std::numeric_limits<double>::quiet_NaN(), 0)}) {
        // Four points fill a 2 by 2 net, and the four knots fit degree 1 (2 + 1 + 1 = 4), so the
        // NaN in the last point is what spoils the surface.
        net.Append(p);
    }
    RkgArray<double> knots;
    for (const double k : {0.0, 0.0, 1.0, 1.0}) {
        knots.Append(k);
    }
    SurfacePtr surface(new RkgBSplineSurface(net, RkgArray<double>(), 2, 2, knots, knots, 1, 1));
    // Checks the precondition of the void face row: with a usable surface that row would test
    // another case. It is EXPECT and not ASSERT because ASSERT can only be used in functions that
    // return void.
    EXPECT_FALSE(static_cast<RkgBSplineSurface&>(*surface).IsUsable());
    return surface;
}

// Compares exactly, without a tolerance, so it suits coordinates that are handed through
// unchanged. A failure is reported at these lines and not at the caller's.
void ExpectPoint(const Point3& actual, const Point3& expected) {
    EXPECT_EQ(actual.x, expected.x);
    EXPECT_EQ(actual.y, expected.y);
    EXPECT_EQ(actual.z, expected.z);
}

SurfacePtr Cylinder() {
    SurfacePtr cylinder;
    // The surface comes back through the last argument, and a status of 0 means it was made.
    EXPECT_EQ(MakeCylinder(RkgAxis2Placement(), 1.0, cylinder), 0);
    return cylinder;
}

RkgArray<std::uint8_t> Flags(std::initializer_list<std::uint8_t> values) {
    RkgArray<std::uint8_t> flags;
    for (const std::uint8_t value : values) {
        flags.Append(value);
    }
    return flags;
}

}  // namespace

TEST(OldBrepItems, WithoutDataEveryQuestionHasItsNeutralAnswer) {
    // Both rounds expect the same answers except for the face count, which shows that a stored
    // tessellation feeds the count and nothing else asked here.
    for (const std::uint32_t stored : {0u, 4u}) {
        SCOPED_TRACE(stored);
        const BrepItemPtr item(new RkOldBrep);
        if (stored != 0) {
            item->SetStoredTessellation(new CountedFaces(stored));
        }
        EXPECT_EQ(item->FaceCount(), stored) << "the stored tessellation's count, else 0";
        // With 4 stored faces the count is 4 and there is still no face object, so a nonzero
        // FaceCount does not promise that GetFace gives one.
        EXPECT_FALSE(item->GetFace(0));
        EXPECT_EQ(item->CurrentScale(), 1.0);
        EXPECT_EQ(item->GetTolerance(), 0.0);
        const double scale = 2.0;
        // The setters report by status: 200 when there is no data to write to, 0 on success as in
        // the scale test below.
        EXPECT_EQ(item->SetScale(&scale), 200u);
        EXPECT_EQ(item->SetTolerance(0.5), 200u) << "refused, not raised";
        // The list stays empty even when FaceCount says 4, since that number does not come from
        // the list.
        EXPECT_EQ(item->Faces()->size, 0u);
    }
}

TEST(OldBrepItems, AnItemOverDataHasOnePlainFacePerFaceOfTheData) {
    const ContextPtr context(new RkTopoContext);
    const BrepItemPtr item(new RkOldBrep(ThreeFaces(context)));
    ASSERT_EQ(item->FaceCount(), 3u);
    // The item enters itself as owner of the data it is given; the copy test below shows when this
    // link moves and when it stays.
    EXPECT_EQ(item->GetBrepData()->GetOwner(), item.GetPointer());
    const struct {
        std::int32_t index;
        // With three faces, 3 is the first index past the end and -1 lies before the start. Both
        // give an empty handle and no exception.
        bool present;
    } rows[] = {{0, true}, {2, true}, {3, false}, {-1, false}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.index);
        const FaceHandle face = item->GetFace(row.index);
        // The cast selects the const overload, which must hand out the very same face object as
        // the other one.
        const RkgCountedPtr<RkPureFace> viaConst = static_cast<const RkOldBrep&>(*item).GetFace(row.index);
        // ASSERT stops the test on a mismatch, so the dereferences below run only on a face that
        // is there.
        ASSERT_EQ(static_cast<bool>(face), row.present);
        EXPECT_EQ(face.GetPointer(), viaConst.GetPointer());
        if (row.present) {
            EXPECT_EQ(palvex::test::DynamicType(*face), typeid(RkPureFace));
            EXPECT_EQ(face->FaceIndex(), static_cast<std::uint32_t>(row.index));
            EXPECT_EQ(face->Owner(), item.GetPointer());
        }
    }
    // An emptied list is rebuilt on demand.
    item->Faces()->Clear();
    // FaceCount reads the list as it stands and gives 0 after Clear, while GetFace refills the
    // whole list and not just entry 1, so the count is 3 again. Asking for the face first would
    // hide the 0.
    EXPECT_EQ(item->FaceCount(), 0u);
    ASSERT_TRUE(item->GetFace(1));
    EXPECT_EQ(item->FaceCount(), 3u);
}

TEST(OldBrepItems, ScaleAndToleranceGoThroughTheDataContext) {
    SolidFixture cube = UnitCube();
    // Tolerance and scale live in the topology context, so values set here before the item exists
    // are what the item reports.
    cube.context->SetTolerance(0.01);
    cube.context->SetScale(2.5);
    const BrepItemPtr item(new RkOldBrep(cube.data));
    EXPECT_EQ(item->CurrentScale(), 2.5);
    // 0.01 * 2.5 = 0.025. The product may be off in its last bits, hence the DOUBLE_EQ comparison.
    EXPECT_DOUBLE_EQ(item->GetTolerance(), 0.025) << "the data's tolerance times the scale";
    ASSERT_EQ(item->SetTolerance(0.05), 0u);
    // 0.05 / 2.5 = 0.02 is what the data keeps, and reading through the item multiplies by 2.5
    // again and gives back 0.05.
    EXPECT_DOUBLE_EQ(cube.data->GetTolerance(), 0.02) << "stored divided by the scale";
    EXPECT_DOUBLE_EQ(item->GetTolerance(), 0.05);
    const double scale = 4.0;
    // The scale changes last because the tolerance figures above are worked out for 2.5.
    ASSERT_EQ(item->SetScale(&scale), 0u);
    EXPECT_EQ(item->CurrentScale(), 4.0);
    EXPECT_EQ(item->GetFace(0)->CurrentScale(), 4.0) << "a face answers its owner's scale";
    // Without an owner to ask, a face falls back to 1.0, the same answer an item without data
    // gives.
    EXPECT_EQ(RkPureFace().CurrentScale(), 1.0);
}

TEST(OldBrepItems, AFaceGivesTheRecordOfItsFaceInTheData) {
    const ContextPtr context(new RkTopoContext);
    const BrepItemPtr item(new RkOldBrep(ThreeFaces(context)));
    RkFace* const second = item->GetBrepData()->GetFace(1);
    ASSERT_NE(second, nullptr);
    // The record is put on the face in the topology, not on the pure face. The pure face has to
    // find this same object through its owner and its index, so the check compares pointers.
    second->SetSpecificBaseData(new RkSpecificBaseData(7, RkString("second"), 2, 3));
    EXPECT_EQ(item->GetFace(1)->GetSpecificBaseData(), second->GetSpecificBaseData());
    EXPECT_EQ(item->GetFace(0)->GetSpecificBaseData(), nullptr) << "a face without record";
    // The data has three faces, so index 9 finds none. The lookup ends in null at whichever link
    // is missing: the record, the face, the owner or the owner's data.
    EXPECT_EQ(RkPureFace(item.GetPointer(), 9).GetSpecificBaseData(), nullptr) << "no such face";
    EXPECT_EQ(RkPureFace().GetSpecificBaseData(), nullptr) << "no owner";
    RkOldBrep bare;
    EXPECT_EQ(RkPureFace(&bare, 0).GetSpecificBaseData(), nullptr) << "an owner without data";
}

TEST(OldBrepItems, OnlyAMeshTessellationIsHeld) {
    const BrepItemPtr item(new RkOldBrep);
    // Local handles keep both tessellations alive, so the pointer comparisons stay valid after the
    // item has let go of the mesh.
    const RkgCountedPtr<RkBaseTessData> mesh(new Rk3DTessData);
    const RkgCountedPtr<RkBaseTessData> wire(new Rk3DWireTessData);
    EXPECT_EQ(item->SetBaseTessData(mesh.GetPointer()), 0u);
    EXPECT_EQ(item->BaseTessData(), mesh.GetPointer());
    // The kind is checked before the slot is touched: a refusal with 200 must not cost the item
    // the mesh it already holds.
    EXPECT_EQ(item->SetBaseTessData(wire.GetPointer()), 200u);
    EXPECT_EQ(item->BaseTessData(), mesh.GetPointer()) << "another kind leaves it";
    EXPECT_EQ(item->SetBaseTessData(nullptr), 0u);
    EXPECT_EQ(item->BaseTessData(), nullptr) << "null clears";
    // Removing from a slot that is already empty still counts as success.
    EXPECT_EQ(item->RemoveBaseTessData(), 0u);
}

TEST(OldBrepItems, CloneCopiesTheTopologyAndShallowCopySharesIt) {
    const ContextPtr context(new RkTopoContext);
    const BrepItemPtr item(new RkOldBrep(ThreeFaces(context)));
    const RkgCountedPtr<RkBaseTessData> mesh(new Rk3DTessData);
    // The source needs a mesh here, or the null found in the clone further down would prove
    // nothing.
    ASSERT_EQ(item->SetBaseTessData(mesh.GetPointer()), 0u);
    item->SetSpecificBaseData(new RkSpecificBaseData(1, RkString("item"), 4, 5));

    const RkgCountedPtr<RkRepresentationItem> clone(item->Clone());
    // A cast to a reference throws if the copy is of another class, so a wrong type ends the test
    // here.
    auto& deep = dynamic_cast<RkOldBrep&>(*clone);
    ASSERT_NE(deep.GetBrepData(), nullptr);
    EXPECT_NE(deep.GetBrepData(), item->GetBrepData());
    // A clone owns its copied data, and its pure faces point to the clone and not to the source.
    EXPECT_EQ(deep.GetBrepData()->GetOwner(), &deep);
    EXPECT_EQ(deep.FaceCount(), 3u);
    EXPECT_EQ(deep.GetFace(0)->Owner(), &deep);
    EXPECT_EQ(deep.BaseTessData(), nullptr) << "the tessellation is not copied";

    const RkgCountedPtr<RkRepresentationItem> shallow(item->ShallowCopy());
    auto& shared = dynamic_cast<RkOldBrep&>(*shallow);
    EXPECT_EQ(shared.GetBrepData(), item->GetBrepData());
    EXPECT_EQ(shared.GetBrepData()->GetOwner(), item.GetPointer()) << "the owner stays the source";
    EXPECT_EQ(shared.FaceCount(), 3u);
    // In a shallow copy the two links differ: the data still names the source as owner, while the
    // pure faces name the copy. Code that walks from a face to its item and on to the data's owner
    // can thus end at another item.
    EXPECT_EQ(shared.GetFace(2)->Owner(), &shared);
    ASSERT_NE(shared.GetSpecificBaseData(), nullptr);
    // The record is duplicated even by a shallow copy: a separate object with equal identifiers.
    EXPECT_NE(shared.GetSpecificBaseData(), item->GetSpecificBaseData());
    EXPECT_EQ(shared.GetSpecificBaseData()->Identifiers(), item->GetSpecificBaseData()->Identifiers());
}

TEST(OldBrepItems, EveryPureFaceClassAnswersItsNature) {
    const struct {
        const char* name;
        // The return value says whether the face is untrimmed, and the planar answer comes back
        // through the pointer.
        std::function<bool(std::uint8_t*)> ask;
        bool untrimmed;
        std::uint8_t planar;
    } rows[] = {
        {"plain", [](std::uint8_t* p) { return RkPureFace().IsUntrimmed(p); }, false, 0},
        {"void", [](std::uint8_t* p) { return RkPureVoidFace().IsUntrimmed(p); }, true, 0},
        {"trimmed planar", [](std::uint8_t* p) { return RkPureTrimmedPlanarFace().IsUntrimmed(p); }, false, 1},
        {"untrimmed planar", [](std::uint8_t* p) { return RkPureUntrimmedPlanarFace().IsUntrimmed(p); }, true, 1},
        {"new plain", [](std::uint8_t* p) { return RkNewPureFace().IsUntrimmed(p); }, false, 0},
        {"new void", [](std::uint8_t* p) { return RkNewPureVoidFace().IsUntrimmed(p); }, true, 0},
        {"new trimmed planar", [](std::uint8_t* p) { return RkNewPureTrimmedPlanarFace().IsUntrimmed(p); }, false,
         1},
        {"new untrimmed planar", [](std::uint8_t* p) { return RkNewPureUntrimmedPlanarFace().IsUntrimmed(p); }, true,
         1},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // 7 is neither of the expected answers, so a class that forgets to write the flag fails
        // the comparison.
        std::uint8_t planar = 7;
        EXPECT_EQ(row.ask(&planar), row.untrimmed);
        EXPECT_EQ(planar, row.planar);
        // The pointer is optional: null must be accepted and must not change the returned answer.
        EXPECT_EQ(row.ask(nullptr), row.untrimmed);
    }
    const RkPureFace fresh;
    EXPECT_EQ(fresh.Owner(), nullptr);
    // The largest 32-bit value marks a face without index; 0 would look like the first face.
    EXPECT_EQ(fresh.FaceIndex(), 0xFFFFFFFFu);
    const RkNewPureFace orphan;
    // A new pure face without owner answers 1e-5, unlike an item without data, whose tolerance is
    // 0.
    EXPECT_EQ(orphan.GetTolerance(), 1e-5);
    EXPECT_EQ(orphan.CurrentScale(), 1.0);
    EXPECT_EQ(orphan.BrepData(), nullptr);
}

TEST(OldSurfaces, FaceKindsGiveTheFourNaturesInOrder) {
    const RkgCountedPtr<RkOldTrimmedSurface> surface(new RkOldTrimmedSurface);
    // Entry i of both arrays describes face i, first untrimmed, then planar. Read in columns,
    // (0,0) is plain, (1,0) void, (0,1) trimmed planar and (1,1) untrimmed planar. The surface has
    // no data, so these flags alone make the list.
    ASSERT_EQ(surface->SetFaceKinds(Flags({0, 1, 0, 1}), Flags({0, 0, 1, 1})), 0u);
    const std::type_info* expected[] = {&typeid(RkPureFace), &typeid(RkPureVoidFace),
                                        &typeid(RkPureTrimmedPlanarFace), &typeid(RkPureUntrimmedPlanarFace)};
    ASSERT_EQ(surface->FaceCount(), 4u);
    for (std::int32_t i = 0; i < 4; ++i) {
        const FaceHandle face = surface->GetFace(i);
        ASSERT_TRUE(face) << i;
        EXPECT_EQ(palvex::test::DynamicType(*face), *expected[i]) << i;
        EXPECT_EQ(face->FaceIndex(), static_cast<std::uint32_t>(i));
        EXPECT_EQ(face->Owner(), surface.GetPointer());
    }
}

TEST(OldSurfaces, TheSurfaceOfEachFaceGivesItsNature) {
    const struct {
        const char* name;
        // A function and not a ready value, so each row builds its data inside the loop, under its
        // own trace.
        std::function<BrepPtr()> data;
        const std::type_info& type;
        bool untrimmed;
        std::uint8_t planar;
    } rows[] = {
        {"a loop-less face on a plane", [] { return OneFaceOn(Plane()); }, typeid(RkPureUntrimmedPlanarFace), true, 1},
        {"a bounded face on a plane", [] { return UnitCube().data; }, typeid(RkPureTrimmedPlanarFace), false, 1},
        {"an unusable B-spline surface", [] { return OneFaceOn(UnusableBSpline()); }, typeid(RkPureVoidFace), true,
         0},
        {"no surface", [] { return OneFaceOn(SurfacePtr()); }, typeid(RkPureVoidFace), true, 0},
        {"a cylinder", [] { return OneFaceOn(Cylinder()); }, typeid(RkPureFace), false, 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const BrepPtr data = row.data();
        const RkgCountedPtr<RkOldUntrimmedSurface> surface(new RkOldUntrimmedSurface(data));
        ASSERT_EQ(surface->FaceCount(), data->FaceCount());
        for (std::uint32_t i = 0; i < surface->FaceCount(); ++i) {
            // The cube runs through this loop once per face, and each of its faces has to get the
            // same nature.
            EXPECT_EQ(palvex::test::DynamicType(*surface->GetFace(static_cast<std::int32_t>(i))), row.type) << i;
        }
        std::uint8_t planar = 7;
        // The surface answers for its faces as a whole; in each row they share one nature, so the
        // row's values serve for both checks.
        EXPECT_EQ(surface->IsUntrimmed(&planar), row.untrimmed);
        EXPECT_EQ(planar, row.planar);
    }
    std::uint8_t planar = 7;
    // An empty list counts as untrimmed but not as planar, and the flag is still written, from 7
    // to 0.
    EXPECT_TRUE(RkOldUntrimmedSurface().IsUntrimmed(&planar)) << "no faces";
    EXPECT_EQ(planar, 0);
}

TEST(OldSurfaces, TheSurfaceConstructorBuildsOneClassifiedFace) {
    const SurfacePtr plane = Plane(3.0);
    const RkgCountedPtr<RkOldUntrimmedSurface> surface(new RkOldUntrimmedSurface(plane));
    ASSERT_NE(surface->GetBrepData(), nullptr);
    EXPECT_EQ(surface->GetBrepData()->GetOwner(), surface.GetPointer());
    ASSERT_EQ(surface->FaceCount(), 1u);
    // The face refers to the given surface itself, not to a copy of it.
    EXPECT_EQ(surface->GetBrepData()->GetFace(0)->Surface().GetPointer(), plane.GetPointer());
    EXPECT_EQ(palvex::test::DynamicType(*surface->GetFace(0)), typeid(RkPureUntrimmedPlanarFace));
    // A null surface is refused by an exception here, whereas data holding a face without surface
    // is accepted and gives a void face.
    EXPECT_THROW((void)RkOldUntrimmedSurface(SurfacePtr{}), RkStrongAssertFailed);
}

TEST(OldSurfaces, CopiesKeepTheNaturesOfTheSourceFaces) {
    // Natures that differ from what the data would give: only a copy of
    // the list keeps them.
    const struct {
        const char* name;
        std::function<RkOldSurface*()> make;
    } rows[] = {
        {"untrimmed", [] { return new RkOldUntrimmedSurface(OneFaceOn(Plane())); }},
        {"trimmed", [] { return new RkOldTrimmedSurface(OneFaceOn(Plane())); }},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const RkgCountedPtr<RkOldSurface> surface(row.make());
        // Classified afresh, a loop-less face on a plane would be untrimmed planar in the
        // untrimmed surface. The flags (1, 0) make it void, so a copy that classified again would
        // be caught.
        ASSERT_EQ(surface->SetFaceKinds(Flags({1}), Flags({0})), 0u);
        for (const bool deep : {true, false}) {
            SCOPED_TRACE(deep ? "clone" : "shallow copy");
            const RkgCountedPtr<RkRepresentationItem> copy(deep ? surface->Clone() : surface->ShallowCopy());
            auto& copied = dynamic_cast<RkOldSurface&>(*copy);
            EXPECT_EQ(typeid(copied), palvex::test::DynamicType(*surface));
            // One comparison covers both modes: the clone must have data of its own, the shallow
            // copy the same data.
            EXPECT_EQ(copied.GetBrepData() == surface->GetBrepData(), !deep);
            ASSERT_EQ(copied.FaceCount(), 1u);
            EXPECT_EQ(palvex::test::DynamicType(*copied.GetFace(0)), typeid(RkPureVoidFace));
            // The nature is carried over but the owner is not: copied faces belong to the copy in
            // both modes.
            EXPECT_EQ(copied.GetFace(0)->Owner(), &copied);
        }
    }
}

TEST(PlaneItems, ThePlaneItsFacesStandOn) {
    const SurfacePtr plane = Plane(2.0);
    const SurfacePtr cylinder = Cylinder();
    const struct {
        const char* name;
        // The lambdas capture the two surface handles by reference and the rows keep raw pointers
        // to them, so both handles must outlive the loop.
        std::function<RkPlane*()> make;
        RkgSurface* single;
        // Differs from the single surface in the cylinder row: one surface carries all faces
        // there, but it is no plane, so the answer is null.
        RkgSurface* plane;
    } rows[] = {
        {"built on a plane", [&] { return new RkPlane(plane.GetPointer()); }, plane.GetPointer(), plane.GetPointer()},
        {"over data on a cylinder", [&] { return new RkPlane(OneFaceOn(cylinder)); }, cylinder.GetPointer(), nullptr},
        {"over faces on two planes", [&] { return new RkPlane(ThreeFaces(ContextPtr(new RkTopoContext))); }, nullptr,
         nullptr},
        {"without data", [] { return new RkPlane(); }, nullptr, nullptr},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const RkgCountedPtr<RkPlane> item(row.make());
        // The type number belongs to the class and does not depend on what the data holds, so even
        // the item over a cylinder reports it.
        EXPECT_EQ(item->GetType(), 1000055u);
        EXPECT_EQ(item->GetSourceType(), 1000055u);
        EXPECT_EQ(item->GetSingleSurface(), row.single);
        EXPECT_EQ(item->GetCommonSurface(), row.single);
        EXPECT_EQ(item->GetPlaneSurface(), row.plane);
        EXPECT_EQ(item->GetPlaneSurfaceProtected(), row.plane);
    }
}

TEST(PlaneItems, ThePlacementIsThePlanesOrTheDefaultFrame) {
    RkgAxis2Placement frame;
    // Origin and directions are three different vectors, so a mix-up between them would show in
    // the checks below.
    ASSERT_EQ(frame.Initialize(Point3(1, 2, 3), Point3(0, 1, 0), Point3(0, 0, 1), 0), 0);
    SurfacePtr plane;
    ASSERT_EQ(MakePlane(frame, plane), 0);
    RkPlane item(plane.GetPointer());
    RkgAxis2Placement out;
    // The call fills the caller's placement and returns a reference to that same object.
    EXPECT_EQ(&item.GetPlacement(out), &out);
    ExpectPoint(out.GetOrigin(), Point3(1, 2, 3));
    ExpectPoint(out.GetXDirection(), Point3(0, 1, 0));
    ExpectPoint(out.GetYDirection(), Point3(0, 0, 1));

    const RkgAxis2Placement standard;
    RkPlane none;
    // Starts from the frame above and not from a default one, so that a call leaving its argument
    // untouched would be noticed.
    RkgAxis2Placement other = frame;
    none.GetPlacement(other);
    ExpectPoint(other.GetOrigin(), standard.GetOrigin());
    ExpectPoint(other.GetXDirection(), standard.GetXDirection());
    ExpectPoint(other.GetYDirection(), standard.GetYDirection());
}

TEST(PlaneItems, AShallowCopyStillHoldsItsPlane) {
    const SurfacePtr plane = Plane();
    const RkgCountedPtr<RkPlane> item(new RkPlane(plane.GetPointer()));
    const RkgCountedPtr<RkRepresentationItem> copy(item->ShallowCopy());
    auto& copied = dynamic_cast<RkPlane&>(*copy);
    EXPECT_EQ(copied.GetBrepData(), item->GetBrepData());
    // The plane is reached through the shared data, so the copy gives the same surface object as
    // the source.
    EXPECT_EQ(copied.GetPlaneSurfaceProtected(), plane.GetPointer());
}

TEST(DeepCopyPolyBrep, TheFlagIsOneProcessWideByte) {
    // Holds only while no earlier test in the same process has left the flag set, so a test that
    // changes it has to put it back.
    EXPECT_EQ(GetDeepCopyPolyBrep(), 0) << "clear at load";
    // The setter returns the value just stored, not the previous one.
    EXPECT_EQ(SetDeepCopyPolyBrep(1), 1);
    EXPECT_EQ(GetDeepCopyPolyBrep(), 1);
    EXPECT_EQ(SetDeepCopyPolyBrep(9), 9) << "the byte is stored as given";
    EXPECT_EQ(GetDeepCopyPolyBrep(), 9);
    // Leaves the flag clear for whatever runs next in this process.
    EXPECT_EQ(SetDeepCopyPolyBrep(0), 0);
    EXPECT_EQ(GetDeepCopyPolyBrep(), 0);
}
