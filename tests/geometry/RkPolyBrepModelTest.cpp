/*
 * Checks poly Brep models and poly wires, the items that carry tessellations. Models are filled
 * directly, created from legacy wrapper items through FromLegacy, or created from a stored
 * tessellation; wires are created from points or from a polyline curve. Two things decide how a
 * model answers: a source type id, which tells solid from shell, and its pair of tessellations, a
 * base one and a stored one. Tessellations are reference counted and shared between copies, so
 * many checks compare pointers or counts rather than contents.
 */
#include "geometry/RkPolyBrepModel.h"

#include <gtest/gtest.h>

#include "rkgeom/curves/RkgLine.h"
#include "rkgeom/curves/RkgPolyline.h"

#include "base/attributes/RkAdditionalDataKeys.h"
#include "base/attributes/RkPointerAttribute.h"
#include "geometry/RkCoordinateSystem.h"
#include "geometry/RkMatrix.h"
#include "geometry/RkPolyWire.h"
#include "legacy/RkOldCsgSolid.h"
#include "legacy/RkOldSolidModel.h"
#include "support/RepresentationTestItems.h"
#include "tessellation/prc/Rk3DWireTessData.h"
#include "tessellation/containers/RkAnyTessData.h"

using palvex::test::LegacyPolyModel;
using palvex::test::MeshTessellation;
using palvex::test::ExpectItemSettingsOf;
using palvex::test::GiveItemSettings;

TEST(RkPolyBrepModel, KindTestClimbsTheItemChain) {
    RkPolyBrepModel model;
    EXPECT_EQ(model.GetType(), 1000066u);
    EXPECT_EQ(model.GetPRCType(), 237u);
    for (const std::uint32_t kind : {1000066u, 1000050u, 1000041u, 1000040u}) {
        EXPECT_TRUE(model.IsOfType(kind)) << kind;
    }
    EXPECT_FALSE(model.IsOfType(1000065));
    EXPECT_TRUE(model.IsEmpty());
    RkgArray<RkPolyBrepModel*> models;
    // The null entry shows that the list is emptied before it is filled: the size is 1 afterwards,
    // not 2.
    models.Append(nullptr);
    EXPECT_EQ(model.GetPolyBrepModels(models), 0u);
    ASSERT_EQ(models.size, 1u);
    EXPECT_EQ(models[0], &model);
}

// The setter silently ignores an id it does not take. A new model given 1000139 still reports 0,
// and one that holds 1000029 keeps it when 1000139 is tried next.
TEST(RkPolyBrepModel, SourceTypeAcceptsTheFacetedIdsOnly) {
    const struct {
        std::uint32_t type;
        bool accepted;
    } cases[] = {{1000029, true}, {1000030, true}, {1000139, false}, {1000065, false}, {0, false}};
    for (const auto& c : cases) {
        RkPolyBrepModel model;
        model.SetSourceType(c.type);
        EXPECT_EQ(model.GetSourceType(), c.accepted ? c.type : 0u) << c.type;
        // A refused id leaves the one set before.
        model.SetSourceType(1000029);
        model.SetSourceType(c.type);
        EXPECT_EQ(model.GetSourceType(), c.accepted ? c.type : 1000029u) << c.type;
    }
}

TEST(RkPolyBrepModel, FacetedClassFollowsTheSourceType) {
    const struct {
        std::uint32_t type;
        bool solid;
        bool shell;
    } cases[] = {{1000029, true, false}, {1000139, true, false}, {1000030, false, true}, {0, false, false},
                 {1000026, false, false}};
    for (const auto& c : cases) {
        // The id goes in through the constructor because SetSourceType would refuse 1000139. The
        // clone must carry such an id over unchanged, so a copy that went through the setter would
        // report 0 for it.
        const LegacyPolyModel model(c.type);
        EXPECT_EQ(model.IsFacetedSolid(), c.solid) << c.type;
        EXPECT_EQ(model.IsFacetedShell(), c.shell) << c.type;
        const RkgCountedPtr<RkRepresentationItem> copy(model.Clone());
        EXPECT_EQ(static_cast<const RkPolyBrepModel&>(*copy).GetSourceType(), c.type);
    }
}

TEST(RkPolyBrepModel, MeshTessellationRulesAndSharedCopies) {
    RkPolyBrepModel model;
    const RkgCountedPtr<RkBaseTessData> mesh(new MeshTessellation);
    const RkgCountedPtr<RkBaseTessData> wire(new Rk3DWireTessData);
    // A model takes a mesh but refuses a wire tessellation with 200; RkPolyWire has the opposite
    // rule.
    EXPECT_EQ(model.SetBaseTessData(wire.GetPointer()), 200u);
    EXPECT_EQ(model.SetBaseTessData(mesh.GetPointer()), 0u);
    {
        const RkgCountedPtr<RkRepresentationItem> copy(model.ShallowCopy());
        EXPECT_EQ(copy->BaseTessData(), mesh.GetPointer());
        // Three holders: the local pointer, the model and its shallow copy. The inner block ends
        // the copy before removal is tried.
        EXPECT_EQ(mesh->GetReferenceCount(), 3u);
    }
    // The base tessellation cannot be removed while it is the one tessellation the model has. Once
    // a stored one is set the same call succeeds, and a further call with nothing left to remove
    // also returns 0.
    EXPECT_EQ(model.RemoveBaseTessData(), 200u);
    EXPECT_EQ(model.BaseTessData(), mesh.GetPointer());
    model.SetStoredTessellation(new RkAnyTessData);
    EXPECT_EQ(model.RemoveBaseTessData(), 0u);
    EXPECT_EQ(model.BaseTessData(), nullptr);
    EXPECT_EQ(model.RemoveBaseTessData(), 0u);
}

namespace {

using PolyItemPtr = RkgCountedPtr<RkOldPolyBrep>;

// Stands for a poly-face stored tessellation (kind 1000224) whose poly-face
// conversion answers the status given.
class PolyFaceTessellation : public RkAnyTessData {
public:
    explicit PolyFaceTessellation(std::uint32_t answer) : status(answer) {}
    // Adds kind 1000224 to the kinds the base class already answers for, so code that asks for
    // that kind takes the poly-face path.
    bool IsOfType(std::uint32_t type) const override { return type == 1000224 || RkAnyTessData::IsOfType(type); }
    std::uint32_t MakePolyFaces() override { return status; }

private:
    std::uint32_t status;
};

struct MadeModel {
    std::uint32_t status;
    RkgCountedPtr<RkPolyBrepModel> model;
};

MadeModel FromLegacy(RkRepresentationItem* source) {
    // The pointer starts as a non-null address that is no model. A creation that fails must
    // therefore write null itself, or the null test below would let the bad address through.
    RkPolyBrepModel* out = reinterpret_cast<RkPolyBrepModel*>(&out);
    const std::uint32_t status = RkPolyBrepModel::CreateFromLegacyItem(source, out);
    if (out != nullptr) {
        // A new model arrives with no references; the counted pointer in the returned MadeModel
        // takes the first one and so becomes its owner.
        EXPECT_EQ(out->GetReferenceCount(), 0u);
    }
    return {status, RkgCountedPtr<RkPolyBrepModel>(out)};
}

}  // namespace

TEST(RkPolyBrepModel, FacetedCsgSolidHandsItsTreeAndFacetsToTheModel) {
    // The test takes no reference of its own to the tree and uses the raw pointer to check
    // identity. The solid holds the tree until the creation moves it to the model.
    auto* root = new RkCsgSelect;
    const PolyItemPtr facets(new RkOldPolyBrep(new RkAnyTessData, nullptr));
    const RkgCountedPtr<RkBaseTessData> mesh(new MeshTessellation);
    ASSERT_EQ(facets->SetBaseTessData(mesh.GetPointer()), 0u);
    RkOldFacetedCsgSolid solid(root, facets.GetPointer());
    RkCoordinateSystem system;
    GiveItemSettings(solid, system);

    const MadeModel made = FromLegacy(&solid);
    ASSERT_EQ(made.status, 0u);
    const RkPolyBrepModel& model = *made.model;
    EXPECT_EQ(solid.GetRoot(), nullptr) << "the source loses its tree";
    EXPECT_EQ(model.GetSourceCsgSelect(), root) << "under key 10301";
    ExpectItemSettingsOf(model, solid);
    EXPECT_TRUE(model.IsFacetedSolid());
    // SetSourceType refuses 1000139, yet a model made from this wrapper must report it, so the id
    // cannot have passed through that setter.
    EXPECT_EQ(model.GetSourceType(), 1000139u);
    // Both tessellations are shared with the faceted item: the pointers are equal, so no facets
    // are copied.
    EXPECT_EQ(model.BaseTessData(), mesh.GetPointer());
    EXPECT_EQ(model.GetStoredTessellation(), facets->GetStoredTessellation());
}

// Two kinds of refusal are told apart. A null source, or a faceted wrapper with no faceted item,
// gives 200; an item that is no such wrapper gives 20, and that includes a bare RkOldPolyBrep,
// although it is what the wrappers hold.
TEST(RkPolyBrepModel, LegacyCreationTakesTheFacetedWrappersOnly) {
    EXPECT_EQ(FromLegacy(nullptr).status, 200u);
    RkOldFacetedSurface surface;
    EXPECT_EQ(FromLegacy(&surface).status, 200u) << "no faceted item";
    RkOldFacetedCsgSolid bare(new RkCsgSelect, nullptr);
    EXPECT_EQ(FromLegacy(&bare).status, 200u);
    EXPECT_NE(bare.GetRoot(), nullptr) << "a failed creation takes nothing";
    RkOldManifoldSolidBrep exact;
    EXPECT_EQ(FromLegacy(&exact).status, 20u);
    RkOldPolyBrep item;
    EXPECT_EQ(FromLegacy(&item).status, 20u);

    // The faceted item may itself be empty. The creation still succeeds, and the model simply has
    // neither tessellation.
    surface.SetPolyItem(PolyItemPtr(new RkOldPolyBrep));
    const MadeModel shell = FromLegacy(&surface);
    ASSERT_EQ(shell.status, 0u);
    EXPECT_TRUE(shell.model->IsFacetedShell());
    EXPECT_EQ(shell.model->BaseTessData(), nullptr);
    EXPECT_FALSE(shell.model->GetStoredTessellation());
}

TEST(RkPolyBrepModel, CreationFromStoredTessellations) {
    const struct {
        std::uint32_t sourceType;
        std::uint32_t polyFaceStatus;  // 0xFF: not a poly-face tessellation
        std::uint32_t status;
        // The id that the model should report, which can differ from the one passed in. The first
        // row passes 1000139 and succeeds, but the model reports 0 and is therefore not a faceted
        // solid. In the last row the poly-face conversion answers 5, which the creation turns into
        // 0xFFFFFFFF.
        std::uint32_t storedType;
    } cases[] = {{1000139, 0xFF, 0, 0}, {1000030, 0xFF, 0, 1000030}, {1000029, 0, 0, 1000029},
                 {1000029, 5, 0xFFFFFFFF, 0}};
    for (const auto& c : cases) {
        const RkgCountedPtr<RkAnyTessData> tessellation(
            c.polyFaceStatus == 0xFF ? new RkAnyTessData : new PolyFaceTessellation(c.polyFaceStatus));
        RkPolyBrepModel* out = reinterpret_cast<RkPolyBrepModel*>(&out);
        EXPECT_EQ(RkPolyBrepModel::CreateFromTessData(tessellation.GetPointer(), c.sourceType, out), c.status);
        const RkgCountedPtr<RkPolyBrepModel> model(out);
        // The local pointer holds one reference and a created model a second. After a failure the
        // count must be back at 1, so nothing may keep the tessellation.
        EXPECT_EQ(tessellation->GetReferenceCount(), out != nullptr ? 2u : 1u);
        if (c.status != 0) {
            EXPECT_EQ(out, nullptr);
            continue;
        }
        ASSERT_NE(out, nullptr);
        EXPECT_EQ(model->GetStoredTessellation(), tessellation);
        EXPECT_EQ(model->GetSourceType(), c.storedType);
        EXPECT_EQ(model->IsFacetedSolid(), c.storedType == 1000029) << c.sourceType;
    }
    RkPolyBrepModel* out = reinterpret_cast<RkPolyBrepModel*>(&out);
    EXPECT_EQ(RkPolyBrepModel::CreateFromTessData(nullptr, 0, out), 200u);
    EXPECT_EQ(out, nullptr);
    out = reinterpret_cast<RkPolyBrepModel*>(&out);
    RkOldFacetedSolidBrep entity;
    EXPECT_EQ(RkPolyBrepModel::CreateFromEntity(&entity, 0, out), 0xFFFFFFFFu);
    EXPECT_EQ(out, nullptr);
}

TEST(RkPolyBrepModel, FloatPointsAndVectorsThroughAMatrix) {
    RkMatrix shift;
    // The shift sits in row 0 of the last column. A point picks it up, so x goes from 1 to 11,
    // while a vector keeps x at 1.
    shift.At(0, 3) = 10;
    float x = 1, y = 2, z = 3;
    Matrix4TransformFloatPoint(shift, x, y, z);
    EXPECT_EQ(x, 11.0f);
    EXPECT_EQ(y, 2.0f);
    EXPECT_EQ(z, 3.0f);
    x = 1, y = 2, z = 3;
    Matrix4TransformFloatVector(shift, x, y, z);
    EXPECT_EQ(x, 1.0f);
    EXPECT_EQ(y, 2.0f);
    EXPECT_EQ(z, 3.0f);
    // A quarter turn about z, column-major: x goes to y; the vector is not
    // renormalised.
    RkMatrix turn;
    // The turn also scales by 2, so (1, 0, 0) becomes (0, 2, 0). A renormalised vector would have
    // given y = 1.
    turn[0] = 0, turn[1] = 2, turn[4] = -2, turn[5] = 0;
    x = 1, y = 0, z = 0;
    Matrix4TransformFloatVector(turn, x, y, z);
    EXPECT_EQ(x, 0.0f);
    EXPECT_EQ(y, 2.0f);
}

TEST(RkPolyWire, PointsBecomeOneWireTessellation) {
    RkgArray<Point3> points;
    points.Append(Point3(1, 2, 3));
    points.Append(Point3(4.5, 5, 6));
    // The pointer already holds a wire when the call is made. A count of 1 afterwards means that
    // the result has this pointer as its one owner.
    RkgCountedPtr<RkPolyWire> wire(new RkPolyWire);
    ASSERT_EQ(RkPolyWire::CreateFromPoints(points, wire), 0u);
    ASSERT_TRUE(wire);
    EXPECT_EQ(wire->GetReferenceCount(), 1u);
    ASSERT_NE(wire->BaseTessData(), nullptr);
    const RkgArray<float>& xyz = wire->BaseTessData()->Coordinates();
    // Two points give six floats in x, y, z order. The inputs, 4.5 included, are exact as floats,
    // so the values can be compared without a tolerance.
    ASSERT_EQ(xyz.size, 6u);
    const float expected[6] = {1, 2, 3, 4.5f, 5, 6};
    for (std::uint32_t i = 0; i < 6; ++i) {
        EXPECT_EQ(xyz[i], expected[i]) << i;
    }
    EXPECT_EQ(wire->GetType(), 1000069u);
    EXPECT_EQ(wire->GetPRCType(), 238u);
    EXPECT_TRUE(wire->IsOfType(1000050));
    // A wire counts as empty even while it holds a tessellation, so IsEmpty cannot be used to ask
    // whether there is something to draw.
    EXPECT_TRUE(wire->IsEmpty());
    EXPECT_EQ(wire->GetWireTessData()->GetPointer(), wire->BaseTessData());

    RkgArray<Point3> none;
    EXPECT_EQ(RkPolyWire::CreateFromPoints(none, wire), 200u);
    EXPECT_FALSE(wire) << "reset first";
}

TEST(RkPolyWire, APolylineCurveGivesItsPointsAndOtherCurvesNone) {
    RkgArray<Point3> points;
    points.Append(Point3(0, 0, 0));
    points.Append(Point3(1, 0, 0));
    points.Append(Point3(1, 2, 0));
    RkgCountedPtr<RkgCurve> polyline;
    ASSERT_EQ(MakePolyline(points, 3, polyline), 0);
    RkgCountedPtr<RkPolyWire> wire;
    ASSERT_EQ(RkPolyWire::CreateFromPolyline(*polyline, nullptr, wire), 0u);
    ASSERT_TRUE(wire);
    const RkgArray<float>& xyz = wire->BaseTessData()->Coordinates();
    ASSERT_EQ(xyz.size, 9u);
    // Index 7 is the y of the third point: 2 * 3 + 1.
    EXPECT_EQ(xyz[7], 2.0f);

    RkgCountedPtr<RkgCurve> line;
    ASSERT_EQ(MakeLine(Point3(0, 0, 0), Point3(1, 0, 0), line), 0);
    // A line is refused although it has two end points that could be joined. The wire made just
    // before is dropped as well, so a caller cannot mistake it for the result.
    EXPECT_EQ(RkPolyWire::CreateFromPolyline(*line, nullptr, wire), static_cast<std::uint32_t>(RkgStatusNotOffered));
    EXPECT_FALSE(wire) << "reset first";
}

TEST(RkPolyWire, WireTessellationRulesAndSharedCopies) {
    RkPolyWire wire;
    const RkgCountedPtr<RkBaseTessData> mesh(new MeshTessellation);
    const RkgCountedPtr<RkBaseTessData> polylines(new Rk3DWireTessData);
    EXPECT_EQ(wire.SetBaseTessData(mesh.GetPointer()), 200u);
    EXPECT_EQ(wire.SetBaseTessData(polylines.GetPointer()), 0u);
    const RkgCountedPtr<RkRepresentationItem> copy(wire.Clone());
    EXPECT_EQ(copy->BaseTessData(), polylines.GetPointer()) << "shared";
    EXPECT_EQ(wire.RemoveBaseTessData(), 200u) << "the only tessellation stays";
    wire.SetStoredTessellation(new RkAnyTessData);
    // With a stored tessellation in place, setting null is allowed and clears the base one. The
    // clone has its own reference and keeps the polylines.
    EXPECT_EQ(wire.SetBaseTessData(nullptr), 0u);
    EXPECT_EQ(wire.BaseTessData(), nullptr);
    EXPECT_EQ(copy->BaseTessData(), polylines.GetPointer());
}
