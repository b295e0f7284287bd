#include "geometry/RkPolyBrepModel.h"

#include <gtest/gtest.h>

#include "support/RepresentationTestItems.h"
#include "tessellation/Rk3DWireTessData.h"
#include "tessellation/containers/RkAnyTessData.h"

using palvex::test::LegacyPolyModel;
using palvex::test::MeshTessellation;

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
    models.Append(nullptr);
    EXPECT_EQ(model.GetPolyBrepModels(models), 0u);
    ASSERT_EQ(models.size, 1u);
    EXPECT_EQ(models[0], &model);
}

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
    EXPECT_EQ(model.SetBaseTessData(wire.GetPointer()), 200u);
    EXPECT_EQ(model.SetBaseTessData(mesh.GetPointer()), 0u);
    {
        const RkgCountedPtr<RkRepresentationItem> copy(model.ShallowCopy());
        EXPECT_EQ(copy->BaseTessData(), mesh.GetPointer());
        EXPECT_EQ(mesh->GetReferenceCount(), 3u);
    }
    EXPECT_EQ(model.RemoveBaseTessData(), 200u);
    EXPECT_EQ(model.BaseTessData(), mesh.GetPointer());
    model.SetStoredTessellation(new RkAnyTessData);
    EXPECT_EQ(model.RemoveBaseTessData(), 0u);
    EXPECT_EQ(model.BaseTessData(), nullptr);
    EXPECT_EQ(model.RemoveBaseTessData(), 0u);
}
