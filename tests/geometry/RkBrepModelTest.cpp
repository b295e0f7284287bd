/*
 * Checks how a B-rep model classifies itself, owns its topology data and answers queries through
 * per-face references. The early tests build bare topology by hand, with faces that have no
 * surface, because shape class and ownership depend only on counts and flags. The later ones take
 * cubes, cylinders and single faces from the shared builders and pass them through `ModelOf`,
 * since boxes, tolerances and face references need geometry and a context. Two links are followed
 * throughout: the model's counted reference to its data, and the data's back pointer to the one
 * model that set it. In the status checks 0 means done and 200 means refused.
 */
#include "geometry/RkBrepModel.h"

#include <gtest/gtest.h>

#include "geometry/RkNewPureFace.h"
#include "model/structure/RkBrepConversionOptions.h"
#include "support/TopologyBuilders.h"
#include "topology/swap/RkSwapState.h"
#include "support/RepresentationTestItems.h"
#include "tessellation/prc/Rk3DTessData.h"
#include "tessellation/prc/Rk3DWireTessData.h"
#include "tessellation/containers/RkAnyTessData.h"
#include "topology/RkBrepData.h"
#include "topology/RkLoop.h"
#include "topology/RkShell.h"

using palvex::test::MeshTessellation;

namespace {

// Recipe for `DataOf`. A value-initialised `{}` means an open shell with no faces; `loops` gives
// each face one empty loop, which is enough to count as trimmed.
struct Topology {
    int faces;
    bool closed;
    bool loops;
};

// Builds one connex holding one shell, filled from the bottom up. The faces carry no surface, so
// the result suits tests of classification and ownership, not of geometry.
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

// `GetType` gives the exact type, while `IsOfType` also accepts the ancestors' numbers. 1000066 is
// refused although it is the next number after the model's own, so the test is one of membership
// and not of range.
TEST(RkBrepModel, KindTestClimbsTheItemChain) {
    const RkBrepModel model;
    EXPECT_EQ(model.GetType(), 1000065u);
    EXPECT_EQ(model.GetPRCType(), 232u);
    for (const std::uint32_t kind : {1000065u, 1000050u, 1000041u, 1000040u}) {
        EXPECT_TRUE(model.IsOfType(kind)) << kind;
    }
    EXPECT_FALSE(model.IsOfType(1000066));
}

// The expected kinds are 3 for a solid, 2 for a shell, 1 for a trimmed surface, 0 for an untrimmed
// one and -1 when nothing can be told. Closure is decided before the face count: one face without
// loop gives 3 in a closed shell but 0 in an open one. Source 1000105 names no shape, so that row
// falls through to its topology and gives 0.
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
        // The static call receives the source type directly, while the four predicates below rely
        // on the one stored by `SetSourceType`; both routes must agree. For kind -1 all four
        // predicates are false.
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
    // Gives the original a tessellation so that the null found on the clone below shows it is left
    // behind, unlike the data and the source type.
    model.SetBaseTessData(new MeshTessellation);
    const RkgCountedPtr<RkRepresentationItem> copy(model.Clone());
    const auto& copied = static_cast<const RkBrepModel&>(*copy);
    EXPECT_EQ(copied.GetBrepData(), data.GetPointer());
    EXPECT_EQ(copied.GetSourceType(), 1000028u);
    EXPECT_EQ(copied.BaseTessData(), nullptr);
    EXPECT_EQ(data->GetOwner(), &model);
    // The three references are the local `data`, `model` and the clone.
    EXPECT_EQ(data->GetReferenceCount(), 3u);

    RkgArray<RkBrepModel*> models;
    // The array starts with a null entry so that a size of 1 after the call proves the old content
    // is replaced, not appended to.
    models.Append(nullptr);
    EXPECT_EQ(model.GetBrepModels(models), 0u);
    ASSERT_EQ(models.size, 1u);
    EXPECT_EQ(models[0], &model);
}

// A model may drop its mesh only when it has another tessellation to fall back on. Removing when
// there is no mesh succeeds, and a wire tessellation is refused without being stored.
TEST(RkBrepModel, MeshTessellationIsKeptWhileItIsTheOnlyOne) {
    RkBrepModel model;
    const RkgCountedPtr<RkBaseTessData> mesh(new Rk3DTessData);
    EXPECT_EQ(model.RemoveBaseTessData(), 0u);
    const RkgCountedPtr<RkBaseTessData> wire(new Rk3DWireTessData);
    EXPECT_EQ(model.SetBaseTessData(wire.GetPointer()), 200u);
    EXPECT_EQ(model.BaseTessData(), nullptr);
    EXPECT_EQ(model.SetBaseTessData(mesh.GetPointer()), 0u);
    EXPECT_EQ(model.BaseTessData(), mesh.GetPointer());

    // With no stored tessellation yet, both ways of dropping the mesh are refused and leave it in
    // place.
    EXPECT_EQ(model.RemoveBaseTessData(), 200u);
    EXPECT_EQ(model.SetBaseTessData(nullptr), 200u);
    EXPECT_EQ(model.BaseTessData(), mesh.GetPointer());

    // The stored tessellation is the second one that lets the same null call succeed.
    model.SetStoredTessellation(new RkAnyTessData);
    EXPECT_EQ(model.SetBaseTessData(nullptr), 0u);
    EXPECT_EQ(model.BaseTessData(), nullptr);
    // Only the local pointer is left, so the model has released its own reference.
    EXPECT_EQ(mesh->GetReferenceCount(), 1u);
}

TEST(RkBrepModel, ConversionOfAModelWithoutDataAnswers200) {
    const RkBrepModel model;
    RkBrepModel other;
    // Starts non-null so that the check below proves the failed call clears its output.
    RkBrepModel* converted = &other;
    EXPECT_EQ(model.CreateConverted(RkBrepConversionOptions(), converted), 200u);
    EXPECT_EQ(converted, nullptr);
}

namespace {

using namespace palvex::test;

// A model adopting data that a builder made.
RkgCountedPtr<RkBrepModel> ModelOf(const BrepPtr& data, std::uint32_t sourceType = 0) {
    RkBrepModel* made = nullptr;
    // `EXPECT` is used because gtest's `ASSERT` macros return without a value and cannot be used
    // in a function that returns one.
    EXPECT_EQ(RkBrepModel::CreateFromBrepData(data.GetPointer(), sourceType, made), 0u);
    // The model arrives with a reference count of zero, so this wrap takes its first reference and
    // makes the caller responsible for its lifetime.
    return RkgCountedPtr<RkBrepModel>(made);
}

}  // namespace

TEST(RkBrepModel, CreatedOverACubeWithOneReferencePerFace) {
    const SolidFixture cube = UnitCube();
    RkBrepModel* made = nullptr;
    ASSERT_EQ(RkBrepModel::CreateFromBrepData(cube.data.GetPointer(), 0, made), 0u);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->GetReferenceCount(), 0u) << "handed out for the caller to adopt";
    const RkgCountedPtr<RkBrepModel> model(made);
    EXPECT_EQ(cube.data->GetOwner(), made);
    ASSERT_EQ(model->FaceCount(), 6u);
    for (std::int32_t i = 0; i < 6; ++i) {
        RkgCountedPtr<RkNewPureFace> face;
        model->GetFace(face, i);
        ASSERT_FALSE(face.IsNull());
        EXPECT_EQ(face->FaceIndex(), static_cast<std::uint32_t>(i));
        EXPECT_EQ(face->Owner(), made);
        // 7 is neither of the two possible answers, so a 0 afterwards proves that the call wrote
        // the flag.
        std::uint8_t planar = 7;
        EXPECT_FALSE(face->IsUntrimmed(&planar)) << "plain references";
        EXPECT_EQ(planar, 0);
    }
    EXPECT_EQ(RkBrepModel::GetModelKind(model->BrepData(), model->GetSourceType()), 3);
    EXPECT_EQ(model->CurrentScale(), 1.0);
    EXPECT_EQ(model->GetTolerance(), 0.001);
    EXPECT_EQ(cube.data->EntityCount(), 6u);
    EXPECT_FALSE(model->IsEmpty());
    const SolidFixture emptyCube = UnitCube();
    // The data object stays but loses its topology, so the model counts as empty even though its
    // data pointer is set.
    emptyCube.data->Connexes().Clear();
    const RkgCountedPtr<RkBrepModel> emptyModel = ModelOf(emptyCube.data);
    EXPECT_TRUE(emptyModel->IsEmpty());
    SetEntityInMemoryFlag(*emptyCube.context, false);
    EXPECT_FALSE(emptyModel->IsEmpty()) << "a swapped-out data is not read back to tell";
    // The flag is put back before the model and the fixture go out of scope.
    SetEntityInMemoryFlag(*emptyCube.context, true);

    // An arbitrary non-null address that is never dereferenced; it shows that a failed creation
    // nulls the output. `model` already holds the cube's model, so overwriting `made` loses
    // nothing.
    made = reinterpret_cast<RkBrepModel*>(&made);
    EXPECT_EQ(RkBrepModel::CreateFromBrepData(nullptr, 0, made), 200u);
    EXPECT_EQ(made, nullptr);
}

TEST(RkBrepModel, BoxAndToleranceFollowTheContextScale) {
    const SolidFixture cube = UnitCube();
    // A scale of 2 stretches the unit cube's box from 0..1 to 0..2 on each axis and doubles the
    // tolerance from 0.001 to 0.002.
    cube.context->SetScale(2.0);
    const RkgCountedPtr<RkBrepModel> model = ModelOf(cube.data);
    double box[6] = {};
    ASSERT_EQ(model->ComputeBoundingBox(box, 0), 0u);
    const double expected[6] = {0, 0, 0, 2, 2, 2};
    for (std::uint32_t i = 0; i < 6; ++i) {
        EXPECT_NEAR(box[i], expected[i], 1e-6) << i;
    }
    EXPECT_DOUBLE_EQ(model->GetTolerance(), 0.002);
    // Without data there is no context to ask: the box is refused, the tolerance is 0 and the
    // scale falls back to 1.
    EXPECT_EQ(RkBrepModel().ComputeBoundingBox(box, 0), 200u);
    EXPECT_EQ(RkBrepModel().GetTolerance(), 0.0);
    EXPECT_EQ(RkBrepModel().CurrentScale(), 1.0);
}

TEST(RkBrepModel, ACylinderIsASolidOfThreeFaces) {
    const SolidFixture cylinder = ClosedCylinder();
    const RkgCountedPtr<RkBrepModel> model = ModelOf(cylinder.data);
    EXPECT_EQ(model->FaceCount(), 3u);
    EXPECT_EQ(RkBrepModel::GetModelKind(model->BrepData(), 0), 3);
}

// When the model has a single face, its reference reports whether that face is trimmed and planar,
// whereas the cube's six planar faces gave plain references. Lacking a loop is not enough to be
// untrimmed: the cylinder has none and still answers false.
TEST(RkBrepModel, AOneFaceModelsReferenceTellsTheFacesNature) {
    SurfacePtr cylinder;
    ASSERT_EQ(MakeCylinder(RkgAxis2Placement(), 1.0, cylinder), 0);
    struct Case {
        const char* name;
        FacePtr face;
        bool untrimmed;
        std::uint8_t planar;
    };
    const ContextPtr context(new RkTopoContext);
    const Case cases[] = {
        {"plane without loop", Face(Plane().GetPointer()), true, 1},
        {"plane with a loop", Face(Plane().GetPointer(), {Loop({})}), false, 1},
        {"cylinder", Face(cylinder.GetPointer()), false, 0},
        {"no surface", Face(nullptr), true, 0},
    };
    for (const Case& c : cases) {
        const RkgCountedPtr<RkBrepModel> model = ModelOf(Brep(context, {c.face}, 0));
        RkgCountedPtr<RkNewPureFace> reference;
        model->GetFace(reference, 0);
        ASSERT_FALSE(reference.IsNull()) << c.name;
        std::uint8_t planar = 7;
        EXPECT_EQ(reference->IsUntrimmed(&planar), c.untrimmed) << c.name;
        EXPECT_EQ(planar, c.planar) << c.name;
    }
    const SurfacePtr bounded = Plane();
    // The finite 0..1 domain alone makes the plane trimmed, though the face still has no loop.
    ASSERT_EQ(bounded->SetDomain(Box2(Point2(0, 0), Point2(1, 1))), 0);
    const RkgCountedPtr<RkBrepModel> model = ModelOf(Brep(context, {Face(bounded.GetPointer())}, 0));
    RkgCountedPtr<RkNewPureFace> reference;
    model->GetFace(reference, 0);
    EXPECT_FALSE(reference->IsUntrimmed(nullptr)) << "a bounded plane without loop is trimmed";
}

TEST(RkBrepModel, TheDataForgetsAModelThatLetsItGo) {
    const SolidFixture cube = UnitCube();
    {
        // The inner scope destroys the model while the fixture keeps the data alive, so a back
        // pointer left in place would dangle.
        const RkgCountedPtr<RkBrepModel> model = ModelOf(cube.data);
        EXPECT_EQ(cube.data->GetOwner(), model.GetPointer());
    }
    EXPECT_EQ(cube.data->GetOwner(), nullptr);
    EXPECT_EQ(cube.data->EntityCount(), 6u) << "its own face count, no destroyed model read";

    const SolidFixture cylinder = ClosedCylinder();
    const RkgCountedPtr<RkBrepModel> model = ModelOf(cube.data);
    RkgCountedPtr<RkNewPureFace> reference;
    // Index 5 is valid for the cube's six faces but past the end of the cylinder's three, so the
    // same request must later null the reference instead of leaving the old face in it.
    model->GetFace(reference, 5);
    ASSERT_FALSE(reference.IsNull());
    ASSERT_EQ(model->SetBrepData(cylinder.data), 0u);
    EXPECT_EQ(cube.data->GetOwner(), nullptr) << "the replaced data is let go";
    EXPECT_EQ(cylinder.data->GetOwner(), model.GetPointer());
    EXPECT_EQ(model->FaceCount(), 3u) << "the references follow the new data";
    model->GetFace(reference, 5);
    EXPECT_TRUE(reference.IsNull());

    const RkBrepModel copy(*model);
    EXPECT_EQ(copy.FaceCount(), 3u);
    EXPECT_EQ(cylinder.data->GetOwner(), model.GetPointer()) << "a copy shares without taking the data";
}

// A reference with no owner answers from fixed defaults. Its tolerance is 1e-5, not the 0 that a
// model without data gives.
TEST(RkNewPureFace, WithoutOwnerTheDefaultsAnswer) {
    const RkNewPureFace face;
    EXPECT_EQ(face.Owner(), nullptr);
    EXPECT_EQ(face.FaceIndex(), 0xFFFFFFFFu);
    EXPECT_EQ(face.GetTolerance(), 1e-5);
    EXPECT_EQ(face.CurrentScale(), 1.0);
    EXPECT_EQ(face.BrepData(), nullptr);
    RkNewPureFace writable;
    EXPECT_EQ(writable.Write(nullptr), 0xFFFFFFFFu) << "no writer module bound";
    struct Case {
        const char* name;
        RkgCountedPtr<RkNewPureFace> face;
        bool untrimmed;
        std::uint8_t planar;
    };
    const Case cases[] = {
        {"plain", RkgCountedPtr<RkNewPureFace>(new RkNewPureFace), false, 0},
        {"void", RkgCountedPtr<RkNewPureFace>(new RkNewPureVoidFace), true, 0},
        {"trimmed planar", RkgCountedPtr<RkNewPureFace>(new RkNewPureTrimmedPlanarFace), false, 1},
        {"untrimmed planar", RkgCountedPtr<RkNewPureFace>(new RkNewPureUntrimmedPlanarFace), true, 1},
    };
    for (const Case& c : cases) {
        std::uint8_t planar = 7;
        EXPECT_EQ(c.face->IsUntrimmed(&planar), c.untrimmed) << c.name;
        EXPECT_EQ(planar, c.planar) << c.name;
        // The variants share one type number, so `GetType` cannot tell them apart; the trimming
        // and planar answers do.
        EXPECT_EQ(c.face->GetType(), 1000040u) << c.name;
    }
}

// The geometric sets ask a face reference whether it is unbounded, and
// callers ask the model whether its data holds other geometry kinds: the
// same answers as the references' and the data's own queries.
TEST(RkBrepModel, TheSetsAndCallersQueriesAnswerAsTheReferencesAndTheData) {
    const struct {
        const char* name;
        RkgCountedPtr<RkNewPureFace> face;
        bool unbounded;
        std::uint8_t planar;
    } rows[] = {
        {"plain", RkgCountedPtr<RkNewPureFace>(new RkNewPureFace), false, 0},
        {"void", RkgCountedPtr<RkNewPureFace>(new RkNewPureVoidFace), true, 0},
        {"trimmed planar", RkgCountedPtr<RkNewPureFace>(new RkNewPureTrimmedPlanarFace), false, 1},
        {"untrimmed planar", RkgCountedPtr<RkNewPureFace>(new RkNewPureUntrimmedPlanarFace), true, 1},
    };
    for (const auto& row : rows) {
        std::uint8_t planar = 7;
        EXPECT_EQ(row.face->IsUnbounded(&planar), row.unbounded) << row.name;
        EXPECT_EQ(planar, row.planar) << row.name;
        // The planar output is optional, and passing null must not change the answer.
        EXPECT_EQ(row.face->IsUnbounded(nullptr), row.unbounded) << row.name;
    }

    const RkgCountedPtr<RkBrepModel> bare(new RkBrepModel);
    EXPECT_FALSE(bare->HasOtherGeometryKinds()) << "no data";
    SolidFixture cube = UnitCube(true);
    const RkgCountedPtr<RkBrepModel> model = ModelOf(cube.data);
    // The bit has to be on before the query, otherwise the false expected next would prove nothing
    // about the geometry.
    cube.context->SetBehaviourBit3(true);
    EXPECT_FALSE(model->HasOtherGeometryKinds()) << "planes and B-spline UV curves";
    // Changing the UV curve of one coedge on one face is enough to turn the answer for the whole
    // model.
    cube.faces[1]->Loops().data[0]->CoEdges().data[0]->SetCurveUV(PolylineUV().GetPointer());
    EXPECT_TRUE(model->HasOtherGeometryKinds()) << "a UV curve that is no B-spline";
    EXPECT_EQ(model->HasOtherGeometryKinds(), cube.data->HasOtherGeometryKinds());
    // The polyline is still in place, so the false that follows comes from the bit alone and shows
    // that the earlier true was not remembered.
    cube.context->SetBehaviourBit3(false);
    EXPECT_FALSE(model->HasOtherGeometryKinds()) << "the data's test runs only under behaviour bit 3";

    SolidFixture cylinder = ClosedCylinder();
    cylinder.context->SetBehaviourBit3(true);
    EXPECT_TRUE(ModelOf(cylinder.data)->HasOtherGeometryKinds()) << "a cylinder is neither B-spline nor plane";
}
