#include "geometry/RkBrepModel.h"

#include <gtest/gtest.h>

#include "model/RkBrepConversionOptions.h"
#include "support/RepresentationTestItems.h"
#include "tessellation/Rk3DWireTessData.h"
#include "tessellation/containers/RkAnyTessData.h"
#include "topology/RkBrepData.h"
#include "topology/RkLoop.h"
#include "topology/RkShell.h"

using palvex::test::MeshTessellation;

namespace {

struct Topology {
    int faces;
    bool closed;
    bool loops;
};

RkgCountedPtr<RkBrepData> DataOf(const Topology& shape) {
    RkgCountedPtr<RkBrepData> data(new RkBrepData);
    RkgCountedPtr<RkConnex> connex(new RkConnex);
    RkgCountedPtr<RkShell> shell(new RkShell(shape.closed ? 1 : 0));
    for (int i = 0; i < shape.faces; ++i) {
        RkgCountedPtr<RkFace> face(new RkFace);
        if (shape.loops) {
            face->AddLoop(RkgCountedPtr<RkLoop>(new RkLoop));
        }
        shell->AddFace(face, 1);
    }
    connex->AddShell(shell);
    data->AddConnex(connex);
    return data;
}

}  // namespace

TEST(RkBrepModel, KindTestClimbsTheItemChain) {
    const RkBrepModel model;
    EXPECT_EQ(model.GetType(), 1000065u);
    EXPECT_EQ(model.GetPRCType(), 232u);
    for (const std::uint32_t kind : {1000065u, 1000050u, 1000041u, 1000040u}) {
        EXPECT_TRUE(model.IsOfType(kind)) << kind;
    }
    EXPECT_FALSE(model.IsOfType(1000066));
}

TEST(RkBrepModel, ShapeClassComesFromTheSourceTypeThenTheTopology) {
    const struct {
        const char* name;
        std::uint32_t source;
        bool withData;
        Topology shape;
        std::int32_t kind;
    } cases[] = {
        {"manifold solid", 1000026, false, {}, 3},
        {"shell model", 1000028, false, {}, 2},
        {"plane", 1000055, false, {}, 0},
        {"untrimmed surface", 1000057, false, {}, 0},
        {"trimmed surface", 1000058, false, {}, 1},
        // A named source wins over the topology.
        {"named over closed shell", 1000058, true, {2, true, true}, 1},
        {"no data", 0, false, {}, -1},
        {"closed first shell", 0, true, {1, true, false}, 3},
        {"open shell of two faces", 0, true, {2, false, true}, 2},
        {"one face with a loop", 0, true, {1, false, true}, 1},
        {"one face without loop", 0, true, {1, false, false}, 0},
        {"no face", 0, true, {0, false, false}, -1},
        {"other source over one face", 1000105, true, {1, false, false}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RkgCountedPtr<RkBrepModel> model(new RkBrepModel);
        model->SetSourceType(c.source);
        if (c.withData) {
            model->SetBrepData(DataOf(c.shape));
        }
        EXPECT_EQ(RkBrepModel::GetModelKind(model->BrepData(), c.source), c.kind);
        EXPECT_EQ(model->IsSolid(), c.kind == 3);
        EXPECT_EQ(model->IsShell(), c.kind == 2);
        EXPECT_EQ(model->IsSurface(), c.kind == 0 || c.kind == 1);
        EXPECT_EQ(model->IsTrimmedSurface(), c.kind == 1);
    }
}

TEST(RkBrepModel, SettingTheDataMakesTheModelItsOwner) {
    RkBrepModel model;
    EXPECT_TRUE(model.IsEmpty());
    const RkgCountedPtr<RkBrepData> data = DataOf({1, false, false});
    EXPECT_EQ(model.SetBrepData(data), 0u);
    EXPECT_EQ(data->GetOwner(), &model);
    EXPECT_EQ(model.GetBrepData(), data.GetPointer());
    EXPECT_EQ(model.BrepData()->GetPointer(), data.GetPointer());
    EXPECT_FALSE(model.IsEmpty());
    EXPECT_TRUE(RkBrepModel().IsEmpty());

    // Copies share the data; the owner stays the model that set it.
    model.SetSourceType(1000028);
    model.SetBaseTessData(new MeshTessellation);
    const RkgCountedPtr<RkRepresentationItem> copy(model.Clone());
    const auto& copied = static_cast<const RkBrepModel&>(*copy);
    EXPECT_EQ(copied.GetBrepData(), data.GetPointer());
    EXPECT_EQ(copied.GetSourceType(), 1000028u);
    EXPECT_EQ(copied.BaseTessData(), nullptr);
    EXPECT_EQ(data->GetOwner(), &model);
    EXPECT_EQ(data->GetReferenceCount(), 3u);

    RkgArray<RkBrepModel*> models;
    models.Append(nullptr);
    EXPECT_EQ(model.GetBrepModels(models), 0u);
    ASSERT_EQ(models.size, 1u);
    EXPECT_EQ(models[0], &model);
}

TEST(RkBrepModel, MeshTessellationIsKeptWhileItIsTheOnlyOne) {
    RkBrepModel model;
    const RkgCountedPtr<RkBaseTessData> mesh(new MeshTessellation);
    EXPECT_EQ(model.RemoveBaseTessData(), 0u);
    const RkgCountedPtr<RkBaseTessData> wire(new Rk3DWireTessData);
    EXPECT_EQ(model.SetBaseTessData(wire.GetPointer()), 200u);
    EXPECT_EQ(model.BaseTessData(), nullptr);
    EXPECT_EQ(model.SetBaseTessData(mesh.GetPointer()), 0u);
    EXPECT_EQ(model.BaseTessData(), mesh.GetPointer());

    EXPECT_EQ(model.RemoveBaseTessData(), 200u);
    EXPECT_EQ(model.SetBaseTessData(nullptr), 200u);
    EXPECT_EQ(model.BaseTessData(), mesh.GetPointer());

    model.SetStoredTessellation(new RkAnyTessData);
    EXPECT_EQ(model.SetBaseTessData(nullptr), 0u);
    EXPECT_EQ(model.BaseTessData(), nullptr);
    EXPECT_EQ(mesh->GetReferenceCount(), 1u);
}

TEST(RkBrepModel, ConversionWaitsForTheBrepServices) {
    const RkBrepModel model;
    RkBrepModel other;
    RkBrepModel* converted = &other;
    EXPECT_NE(model.CreateConverted(RkBrepConversionOptions(), converted), 0u);
    EXPECT_EQ(converted, nullptr);
}
