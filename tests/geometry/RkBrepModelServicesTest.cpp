/*
 * Exercises the services of RkBrepModel on B-rep data: scale, common edges, source type,
 * conversion, validity and curve presence, and then RkPlane as a model built from one surface.
 * Most tests wrap fixture topology with ModelOf, call a service and compare the answer with the
 * fixture's own faces, loops and edges, which works by pointer because the model shares the data.
 * Problems come back as status numbers, except that a face or loop index out of range in the
 * common edge query throws RkStrongAssertFailed.
 */
#include <gtest/gtest.h>

#include <cstdint>

#include "base/RkReferenceOnTopoItem.h"
#include "base/RkTypeIds.h"
#include "geometry/RkBrepModel.h"
#include "geometry/RkNewPureFace.h"
#include "rkgeom/core/RkStrongAssertFailed.h"
#include "model/structure/RkBrepConversionOptions.h"
#include "support/ModelConversionBuilders.h"
#include "support/TopologyBuilders.h"

using namespace palvex::test;

namespace {

using ModelPtr = RkgCountedPtr<RkBrepModel>;

// A source type of 0 leaves the shape open for DeriveSourceType to work out. The status is checked
// with EXPECT because the ASSERT macros cannot be used in a function that returns a value.
ModelPtr ModelOf(const BrepPtr& data, std::uint32_t sourceType = 0) {
    RkBrepModel* made = nullptr;
    EXPECT_EQ(RkBrepModel::CreateFromBrepData(data.GetPointer(), sourceType, made), 0u);
    return ModelPtr(made);
}

}  // namespace

TEST(RkBrepModel, WithoutDataTheServicesAnswer200OrTheNeutralValue) {
    RkBrepModel model;
    EXPECT_EQ(model.SetScale(2.0), 200u);
    EXPECT_EQ(model.DeriveSourceType(), 200u);
    // The start value 5 shows that both outputs are overwritten with 0xFFFFFFFF even though the
    // call fails.
    std::uint32_t a = 5, b = 5;
    EXPECT_EQ(model.GetCoEdgesOfCommonEdge(0, 0, 1, 0, a, b), 200u);
    EXPECT_EQ(a, 0xFFFFFFFFu);
    EXPECT_EQ(b, 0xFFFFFFFFu);
    // Starting at 7 proves the flag is written. The next call on IsUnbounded passes null, so the
    // flag must stay optional.
    std::uint8_t planar = 7;
    EXPECT_TRUE(model.IsUnbounded(&planar)) << "no face reference";
    EXPECT_EQ(planar, 0);
    EXPECT_TRUE(model.IsUnbounded(nullptr));
    RkgArray<RkgCountedObjectWithType*> geometries;
    // Collecting from an empty model counts as success with an empty array, unlike the calls above
    // that answer 200.
    EXPECT_EQ(model.CollectGeometries(geometries), 0u);
    EXPECT_EQ(geometries.size, 0u);
    RkgArray<RkgCountedPtr<RkReferenceOnTopoItem>> references;
    RkgArray<RkgCountedPtr<RkgCountedObjectWithType>> holders;
    EXPECT_EQ(model.Convert(RkBrepConversionOptions(), references, holders), 0u) << "an empty model";
}

TEST(RkBrepModel, TheCubesFaceSurfacesCollectedGeometryAndScale) {
    const SolidFixture cube = UnitCube();
    const ModelPtr model = ModelOf(cube.data);
    RkgArray<RkgSurface*> surfaces;
    // The leftover null entry checks that the array is emptied first; appending to it would give 7
    // entries instead of 6.
    surfaces.Append(nullptr);
    ASSERT_EQ(model->GetFaceSurfaces(surfaces), 0u);
    ASSERT_EQ(surfaces.size, 6u);
    for (std::uint32_t i = 0; i < 6; ++i) {
        EXPECT_EQ(surfaces.data[i], cube.faces[i]->Surface().GetPointer()) << i;
    }
    RkgArray<RkgCountedObjectWithType*> geometries;
    ASSERT_EQ(model->CollectGeometries(geometries), 0u);
    // The collected geometry is the B-rep data object as one entry, not the six face surfaces.
    ASSERT_EQ(geometries.size, 1u);
    EXPECT_EQ(geometries.data[0], cube.data.GetPointer());

    EXPECT_EQ(model->SetScale(2.0), 0u);
    EXPECT_EQ(model->CurrentScale(), 2.0);
    // Building a second B-rep over the cube's context is what makes the context shared. The same
    // kind of call that succeeded just above now fails, and the scale stays at 2.0.
    const BrepPtr sharing = Brep(cube.context, {Face(Plane().GetPointer())});
    EXPECT_EQ(model->SetScale(3.0), 0xFFFFFFFFu) << "a shared context keeps its scale";
    EXPECT_EQ(model->CurrentScale(), 2.0);
}

TEST(RkBrepModel, CommonEdgeOfTwoCubeFacesOrNone) {
    const SolidFixture cube = UnitCube();
    const ModelPtr model = ModelOf(cube.data);
    // Faces 0 and 1 lie on x = 0 and x = 1; every other face meets both.
    for (std::uint32_t other = 1; other < 6; ++other) {
        // The outputs start at 0, a valid coedge index, so a pair without a common edge must write
        // the 0xFFFFFFFF marker itself.
        std::uint32_t a = 0, b = 0;
        ASSERT_EQ(model->GetCoEdgesOfCommonEdge(0, 0, other, 0, a, b), 0u) << other;
        // Opposite faces have no common edge. That is a normal answer with status 0, told apart by
        // the marker in both outputs.
        if (other == 1) {
            EXPECT_EQ(a, 0xFFFFFFFFu) << other;
            EXPECT_EQ(b, 0xFFFFFFFFu) << other;
            continue;
        }
        // The indices a and b are positions in the two loops' coedge arrays, four per cube face.
        // The coedges at those positions differ, but they must point to the same edge object.
        const RkLoop& first = *cube.faces[0]->Loops().data[0];
        const RkLoop& second = *cube.faces[other]->Loops().data[0];
        ASSERT_LT(a, 4u) << other;
        ASSERT_LT(b, 4u) << other;
        EXPECT_EQ(first.CoEdges().data[a]->Edge().GetPointer(), second.CoEdges().data[b]->Edge().GetPointer());
        // No coedge before it on face 0 meets the other face.
        for (std::uint32_t i = 0; i < a; ++i) {
            for (std::uint32_t j = 0; j < 4; ++j) {
                EXPECT_NE(first.CoEdges().data[i]->Edge().GetPointer(), second.CoEdges().data[j]->Edge().GetPointer());
            }
        }
    }
    std::uint32_t a = 0, b = 0;
    // Each cube face has one loop and the faces run from 0 to 5, so loop 1 and face 6 are the
    // first indices past the end.
    EXPECT_THROW(model->GetCoEdgesOfCommonEdge(0, 1, 2, 0, a, b), RkStrongAssertFailed) << "no loop 1";
    EXPECT_THROW(model->GetCoEdgesOfCommonEdge(6, 0, 2, 0, a, b), RkStrongAssertFailed) << "no face 6";
}

TEST(RkBrepModel, SourceTypeDerivedFromTheTopologyUnlessItNamesAShape) {
    const ContextPtr context(new RkTopoContext);
    struct Case {
        const char* name;
        BrepPtr data;
        std::uint32_t preset;
        std::uint32_t status;
        std::uint32_t derived;
    };
    // Two open faces give 1000028. For a single face even an empty loop decides: 1000058 with it,
    // 1000057 without. The presets 1000028, 1000058, 1000105 and 1000200 survive although the cube
    // itself would give 1000026, whereas 1000055 is replaced. When derivation fails, the preset 77
    // stays in place.
    const Case cases[] = {
        {"solid", UnitCube().data, 0, 0, 1000026},
        {"two open faces", Brep(context, {Face(Plane().GetPointer()), Face(Plane(1).GetPointer())}, 0), 0, 0,
         1000028},
        {"one face with a loop", Brep(context, {Face(Plane().GetPointer(), {Loop({})})}, 0), 0, 0, 1000058},
        {"one face without loop", Brep(context, {Face(Plane().GetPointer())}, 0), 0, 0, 1000057},
        {"no connex", Brep(context, std::initializer_list<ConnexPtr>{}), 77, 0xFFFFFFFF, 77},
        {"preset shell model", UnitCube().data, 1000028, 0, 1000028},
        {"preset CSG solid", UnitCube().data, 1000105, 0, 1000105},
        {"preset feature-based solid", UnitCube().data, 1000200, 0, 1000200},
        {"preset trimmed surface", UnitCube().data, 1000058, 0, 1000058},
        {"a plane is derived again", UnitCube().data, 1000055, 0, 1000026},
    };
    for (const Case& c : cases) {
        const ModelPtr model = ModelOf(c.data, c.preset);
        EXPECT_EQ(model->DeriveSourceType(), c.status) << c.name;
        EXPECT_EQ(model->GetSourceType(), c.derived) << c.name;
    }
}

TEST(RkBrepModel, ConvertHandsOnTheConvertersStatusWithTheModelUnchanged) {
    // A face the conversion cannot turn into a B-spline fails it (10).
    const SolidFixture cube = UnitCube();
    // One face is enough to fail the whole conversion. It is swapped before the model is made, so
    // the model sees the cube in this state from the start.
    cube.faces[0]->SetSurface(RkgCountedPtr<RkgSurface>(new UnconvertibleSurface));
    const ModelPtr model = ModelOf(cube.data);
    RkgArray<RkgCountedPtr<RkReferenceOnTopoItem>> references;
    references.Append(RkgCountedPtr<RkReferenceOnTopoItem>(new RkReferenceOnTopoItem));
    // The reference points at the data being converted, so a conversion that redirected it before
    // failing would be noticed below.
    references.data[0]->BrepData() = RkgCountedPtr<RkStep>(cube.data.GetPointer());
    RkgArray<RkgCountedPtr<RkgCountedObjectWithType>> holders;
    EXPECT_EQ(model->Convert(RkBrepConversionOptions(), references, holders), 10u);
    EXPECT_EQ(model->GetBrepData(), cube.data.GetPointer());
    EXPECT_EQ(model->FaceCount(), 6u);
    ASSERT_EQ(references.size, 1u);
    EXPECT_EQ(references.data[0]->BrepData().GetPointer(), cube.data.GetPointer());
}

TEST(RkPlane, AnUntrimmedPlanarFaceOwnedByThePlane) {
    const SurfacePtr surface = Plane();
    RkPlane plane(surface.GetPointer());
    EXPECT_EQ(plane.GetType(), 1000055u);
    EXPECT_EQ(plane.GetPRCType(), 235u);
    for (const std::uint32_t kind : {1000055u, 1000065u, 1000050u, 1000041u, 1000040u}) {
        EXPECT_TRUE(plane.IsOfType(kind)) << kind;
    }
    // The relation runs one way: a plane answers to the model's types, but a plain model does not
    // pass for a plane.
    EXPECT_FALSE(RkBrepModel().IsOfType(1000055));
    EXPECT_EQ(plane.GetSourceType(), 1000055u);
    ASSERT_NE(plane.GetBrepData(), nullptr);
    EXPECT_EQ(plane.GetBrepData()->GetOwner(), &plane);
    ASSERT_EQ(plane.FaceCount(), 1u);
    RkgCountedPtr<RkNewPureFace> reference;
    plane.GetFace(reference, 0);
    ASSERT_FALSE(reference.IsNull());
    EXPECT_NE(dynamic_cast<RkNewPureUntrimmedPlanarFace*>(reference.GetPointer()), nullptr);
    EXPECT_EQ(reference->Owner(), &plane);
    // The flag starts at 0 here because a planar face must set it to 1, the opposite of the model
    // without data.
    std::uint8_t planar = 0;
    EXPECT_TRUE(plane.IsUnbounded(&planar));
    EXPECT_EQ(planar, 1);
    EXPECT_EQ(plane.GetBrepData()->GetFace(0)->Surface().GetPointer(), surface.GetPointer());
    EXPECT_EQ(plane.GetModelKind(plane.BrepData(), plane.GetSourceType()), RkBrepModel::kUntrimmedSurfaceKind);

    RkgArray<RkgCountedPtr<RkReferenceOnTopoItem>> references;
    RkgArray<RkgCountedPtr<RkgCountedObjectWithType>> holders;
    EXPECT_EQ(plane.Convert(RkBrepConversionOptions(), references, holders), 0u);
    // The conversion succeeds and still leaves the very same surface object on the face.
    EXPECT_EQ(plane.GetBrepData()->GetFace(0)->Surface().GetPointer(), surface.GetPointer());
    // Both calls return raw pointers, and both copies exist before the loop body runs. The checks
    // inside use EXPECT, so a failure on the first copy does not leave the loop before the second
    // is adopted and released.
    for (RkRepresentationItem* raw : {plane.Clone(), plane.ShallowCopy()}) {
        const RkgCountedPtr<RkRepresentationItem> copy(raw);
        EXPECT_EQ(copy->GetType(), 1000055u);
        EXPECT_EQ(static_cast<RkPlane&>(*copy).GetBrepData(), plane.GetBrepData()) << "the data stays shared";
        EXPECT_EQ(static_cast<RkPlane&>(*copy).FaceCount(), 1u);
    }
    EXPECT_TRUE(RkPlane(nullptr).IsEmpty());
}

TEST(RkBrepModel, CheckValidityRepairsOnlyWhenAskedToMarkModified) {
    const SolidFixture cube = UnitCube();
    ASSERT_EQ(cube.data->BuildVertices(), 0);
    const ModelPtr model = ModelOf(cube.data);
    EXPECT_EQ(model->CheckValidity(0), 0u);
    RkLoop& loop = *cube.faces[3]->Loops().data[0];
    // An orientation of 2 is what the check objects to. Without the mark it reports status 2 and
    // leaves the loop alone; with the mark it settles the orientation to 1 and answers 0.
    loop.SetOrientationWithSurface(2);
    EXPECT_EQ(model->CheckValidity(0), 2u);
    EXPECT_EQ(loop.GetOrientationWithSurface(), 2) << "no repair without the mark";
    EXPECT_EQ(model->CheckValidity(1), 0u);
    EXPECT_EQ(loop.GetOrientationWithSurface(), 1);
    EXPECT_EQ(RkBrepModel().CheckValidity(1), 200u);
}

TEST(RkBrepModel, CurvePresenceComesFromTheData) {
    struct Case {
        const char* name;
        bool withUVSegments;
        bool uvCurves;
    };
    // The plain and the "Some" queries must agree for both cubes. The 3D curves are there either
    // way, so only the UV answers change with the fixture.
    for (const Case& c : {Case{"cube", false, false}, Case{"cube with UV segments", true, true}}) {
        const SolidFixture cube = UnitCube(c.withUVSegments);
        const ModelPtr model = ModelOf(cube.data);
        EXPECT_EQ(model->HasUVCurves(), c.uvCurves) << c.name;
        EXPECT_TRUE(model->HasCurves3d()) << c.name;
        EXPECT_EQ(model->HasSomeUVCurve(), c.uvCurves) << c.name;
        EXPECT_TRUE(model->HasSomeCurve3d()) << c.name;
    }
    // The model is const, so these queries must work without changing it, and they answer false
    // instead of failing when there is no data.
    const RkBrepModel empty;
    EXPECT_FALSE(empty.HasUVCurves());
    EXPECT_FALSE(empty.HasCurves3d());
    EXPECT_FALSE(empty.HasSomeUVCurve());
    EXPECT_FALSE(empty.HasSomeCurve3d());
}
