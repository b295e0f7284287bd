/*
 * Feeds legacy solids and surfaces to RkBrepModel::CreateFromOldModel and compares the resulting
 * model with its source. The tests call it through FromOld, which presets both outputs to bogus
 * pointers, adopts the new model and returns it with the status and the record. Where the source
 * has B-rep data, the model must share it by pointer, not copy it. The source type comes from the
 * legacy item or is derived from the topology, and refused input gives a nonzero status with a
 * null model.
 */
#include "geometry/RkBrepModel.h"

#include <gtest/gtest.h>

#include "base/attributes/RkAdditionalDataKeys.h"
#include "base/attributes/RkPointerAttribute.h"
#include "geometry/RkCoordinateSystem.h"
#include "legacy/RkOldCsgSolid.h"
#include "legacy/RkOldFeatureBasedSolid.h"
#include "legacy/RkOldSolidModel.h"
#include "support/RepresentationTestItems.h"
#include "support/TopologyBuilders.h"
#include "topology/RkBrepData.h"

using namespace palvex::test;

namespace {

using ModelPtr = RkgCountedPtr<RkBrepModel>;
using BrepItemPtr = RkgCountedPtr<RkOldBrep>;

// A legacy surface of the given kind; a pure B-rep unless told otherwise.
class LegacySurface : public RkOldBrep {
public:
    LegacySurface(std::uint32_t kind, const BrepPtr& data) : RkOldBrep(data), kind(kind) {}
    std::uint32_t GetType() const override { return kind; }

private:
    std::uint32_t kind;
};

// Answers the same type number as the trimmed surface in the test below but derives from
// RkOldSolidModel instead of RkOldBrep. This separates what depends on the type number from what
// depends on the class.
class NotPureSurface : public RkOldSolidModel {
public:
    std::uint32_t GetType() const override { return 1000058; }
};

struct Made {
    std::uint32_t status;
    ModelPtr model;
    RkSpecificBaseData* record;
};

Made FromOld(RkRepresentationItem* entity) {
    // Both outputs start as a non-null bogus address, so a call that returns without writing them
    // fails the null checks instead of passing by luck.
    RkBrepModel* out = reinterpret_cast<RkBrepModel*>(&out);
    RkSpecificBaseData* record = reinterpret_cast<RkSpecificBaseData*>(&out);
    const std::uint32_t status = RkBrepModel::CreateFromOldModel(entity, out, record);
    if (out != nullptr) {
        // The count has to be read before ModelPtr is built, because adopting the model adds the
        // first reference.
        EXPECT_EQ(out->GetReferenceCount(), 0u) << "handed out for the caller to adopt";
    }
    return {status, ModelPtr(out), record};
}

// One trimmed face: a plane bounded by one loop.
BrepPtr OneTrimmedFace(const ContextPtr& context) {
    const EdgePtr edge = Edge(Line3d().GetPointer());
    return Brep(context, {Face(Plane().GetPointer(), {Loop({CoEdge(edge)})})}, 0);
}

}  // namespace

TEST(RkBrepModelFromOldModel, RefusesNullAndKindsWithoutBrep) {
    const Made none = FromOld(nullptr);
    // A null item gives 200, while an existing item of an unsupported kind gives 20 in the loop
    // below.
    EXPECT_EQ(none.status, 200u);
    EXPECT_TRUE(none.model.IsNull());
    EXPECT_EQ(none.record, nullptr);
    const RkgCountedPtr<RkRepresentationItem> others[] = {
        RkgCountedPtr<RkRepresentationItem>(new RkOldSolidModel),
        RkgCountedPtr<RkRepresentationItem>(new RkOldFacetedSolidBrep),
        RkgCountedPtr<RkRepresentationItem>(new RkOldFacetedCsgSolid),
        RkgCountedPtr<RkRepresentationItem>(new RkOldBrep),
        RkgCountedPtr<RkRepresentationItem>(new RkBrepModel),
    };
    for (const auto& item : others) {
        const Made made = FromOld(item.GetPointer());
        EXPECT_EQ(made.status, 20u) << item->GetType();
        EXPECT_TRUE(made.model.IsNull());
    }
}

TEST(RkBrepModelFromOldModel, ManifoldSolidSharesItsBrepAndHandsOutItsRecord) {
    const SolidFixture cube = UnitCube();
    RkOldManifoldSolidBrep solid;
    const BrepItemPtr brep(new RkOldBrep(cube.data));
    // The name, mesh and stored tessellation go on the inner item. Later the tessellations are
    // expected from this item, but the item settings from the outer solid.
    brep->SetName(u"inner");
    const RkgCountedPtr<RkBaseTessData> mesh(new MeshTessellation);
    ASSERT_EQ(brep->SetBaseTessData(mesh.GetPointer()), 0u);
    brep->SetStoredTessellation(new RkAnyTessData);
    solid.SetBrepItem(brep);
    RkCoordinateSystem system;
    GiveItemSettings(solid, system);

    const Made made = FromOld(&solid);
    ASSERT_EQ(made.status, 0u);
    const RkBrepModel& model = *made.model;
    EXPECT_EQ(model.GetBrepData(), cube.data.GetPointer()) << "shared";
    EXPECT_EQ(cube.data->GetOwner(), made.model.GetPointer());
    EXPECT_EQ(model.GetSourceType(), 1000026u);
    EXPECT_EQ(made.record, brep->GetSpecificBaseData()) << "the item's own record";
    ExpectItemSettingsOf(model, solid);
    EXPECT_EQ(model.BaseTessData(), mesh.GetPointer());
    EXPECT_EQ(model.GetStoredTessellation(), brep->GetStoredTessellation());
    EXPECT_EQ(model.FaceCount(), 6u);
}

TEST(RkBrepModelFromOldModel, SurfacesArePureBrepsThemselves) {
    const ContextPtr context(new RkTopoContext);
    const BrepPtr data = OneTrimmedFace(context);
    LegacySurface trimmed(1000058, data);
    trimmed.SetName(u"patch");
    const Made made = FromOld(&trimmed);
    ASSERT_EQ(made.status, 0u);
    EXPECT_EQ(made.model->GetBrepData(), data.GetPointer());
    EXPECT_EQ(made.model->GetSourceType(), 1000058u);
    EXPECT_EQ(made.record, nullptr) << "no record for surfaces";
    EXPECT_EQ(made.model->GetNameCopy(), trimmed.GetNameCopy());

    // The type number alone is enough for status 0 here; the model is then made without B-rep
    // data, and its source type is still set.
    NotPureSurface other;
    const Made bare = FromOld(&other);
    ASSERT_EQ(bare.status, 0u);
    EXPECT_EQ(bare.model->GetBrepData(), nullptr);
    EXPECT_EQ(bare.model->GetSourceType(), 1000058u);

    RkOldShellBasedSurfaceModel empty;
    const Made shell = FromOld(&empty);
    ASSERT_EQ(shell.status, 0u);
    EXPECT_EQ(shell.model->GetBrepData(), nullptr);
    EXPECT_EQ(shell.record, nullptr);
    EXPECT_EQ(shell.model->GetSourceType(), 1000028u);
}

TEST(RkBrepModelFromOldModel, CsgSolidHandsItsRootToTheModel) {
    for (const bool withAttribute : {false, true}) {
        const SolidFixture cube = UnitCube();
        // The raw pointer is kept for comparison only; the solid holds the root until the call
        // moves it into the model.
        auto* root = new RkCsgSelect;
        RkOldCsgSolid solid(root, new RkOldBrep(cube.data));
        // The second run gives the solid an attribute, so copying attributes and moving the root
        // happen in one call and could disturb each other.
        if (withAttribute) {
            solid.AddAdditionalData(new RkPointerAttribute(kRkWorkObjectKey, nullptr, 1, 0));
        }
        const Made made = FromOld(&solid);
        ASSERT_EQ(made.status, 0u);
        EXPECT_EQ(solid.GetRoot(), nullptr) << "taken out of the solid";
        EXPECT_EQ(made.model->GetSourceCsgSelect(), root) << "moved, not copied";
        EXPECT_EQ(made.model->GetSourceType(), 1000026u) << "derived: a closed shell";
        EXPECT_EQ(made.model->GetBrepData(), cube.data.GetPointer());
        // The attribute copy must not drop the root's record.
        EXPECT_EQ(static_cast<bool>(made.model->GetAdditionalData(kRkWorkObjectKey)), withAttribute);
    }
}

TEST(RkBrepModelFromOldModel, FeatureSolidListsItsElementsAndDerivesTheSourceType) {
    const SolidFixture cube = UnitCube();
    const ContextPtr context(new RkTopoContext);
    // The closed cube gives 1000026 and the single trimmed face 1000058. A solid with no B-rep at
    // all still succeeds and falls back to 1000026.
    const struct {
        BrepPtr data;
        std::uint32_t sourceType;
    } cases[] = {{cube.data, 1000026}, {OneTrimmedFace(context), 1000058}, {BrepPtr(), 1000026}};
    for (const auto& c : cases) {
        RkOldFeatureBasedSolid solid;
        if (c.data) {
            solid.SetBrepItem(BrepItemPtr(new RkOldBrep(c.data)));
        }
        const RkgCountedPtr<RkFeature> feature(new RkFeature);
        solid.Elements().Append(feature);
        const Made made = FromOld(&solid);
        ASSERT_EQ(made.status, 0u);
        EXPECT_EQ(made.model->GetSourceType(), c.sourceType);
        ASSERT_EQ(made.model->SourceFeatureElements().size, 1u);
        EXPECT_EQ(made.model->SourceFeatureElements()[0], feature);
        // The three references are the local pointer, the solid's element list and the model's
        // list.
        EXPECT_EQ(feature->GetReferenceCount(), 3u) << "one more reference, not a copy";
        const RkgCountedPtr<RkRepresentationItem> copy(made.model->Clone());
        EXPECT_EQ(static_cast<RkBrepModel&>(*copy).SourceFeatureElements().size, 0u) << "not copied";
    }
}
