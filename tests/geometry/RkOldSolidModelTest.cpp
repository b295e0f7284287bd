/*
 * Covers the legacy solid and surface items, which are wrappers round one held item: either an
 * exact B-rep or a faceted body. Entity counts and the tessellation slot are passed on to that
 * held item, so the tests look at both sides. Copying is the delicate part, because depth depends
 * on the kind of item, on the kind of copy and, for faceted wrappers, on a process-wide flag that
 * a guard object sets and clears. The last tests turn to the faceted body itself: where its counts
 * and boxes come from and how it becomes a B-rep.
 */
#include "legacy/RkOldSolidModel.h"

#include <gtest/gtest.h>

#include "geometry/RkCoordinateSystem.h"
#include "geometry/RkMatrix.h"
#include "geometry/RkTransformation3d.h"
#include "support/RepresentationTestItems.h"
#include "support/TopologyBuilders.h"
#include "tessellation/prc/Rk3DWireTessData.h"
#include "tessellation/stored/RkStoredWTessData.h"
#include "topology/RkBrepData.h"

using namespace palvex::test;

namespace {

using PolyPtr = RkgCountedPtr<RkOldPolyBrep>;

// Stands for a stored surface tessellation (kind 1000215) that turns into
// the B-rep data given, or answers the status given.
class SurfaceTessellation : public RkAnyTessData {
public:
    // The data may be null. Together with status 0 this plays a conversion that reports success
    // without producing anything.
    SurfaceTessellation(RkBrepData* made, std::uint32_t answer) : data(made), status(answer) {}
    bool IsOfType(std::uint32_t type) const override { return type == 1000215 || RkAnyTessData::IsOfType(type); }
    std::uint32_t ConvertToBrepData(RkgCountedPtr<RkBrepData>& out) override {
        out = data.GetPointer();
        return status;
    }
    // This 5, the 4 of the mesh below and the triangle counts of the poly data all differ where
    // they meet in one test, so an entity count tells which source answered.
    std::uint32_t GetNumberOfTriangulatedEntries() const override { return 5; }

private:
    RkgCountedPtr<RkBrepData> data;
    std::uint32_t status;
};

// Counts triangulated entries, as a PRC mesh does.
class CountedMesh : public MeshTessellation {
public:
    std::uint32_t GetNumberOfTriangulatedEntries() const override { return 4; }
};

// The coordinates are a flat run of x, y, z values, three for each point; entities is the number
// of triangles and is independent of them.
RkgCountedPtr<RkPolyBrepData> PolyData(std::initializer_list<float> coordinates, std::uint32_t entities) {
    RkgCountedPtr<RkPolyBrepData> data(new RkPolyBrepData);
    data->pool = new RkPoolOfPoints;
    for (const float value : coordinates) {
        data->pool->Coordinates.Append(value);
    }
    for (std::uint32_t i = 0; i < entities; ++i) {
        TriangleIndices triangle;
        // Every triangle uses point 0 three times, since the tests care about how many there are
        // and not about their shape.
        triangle.SetPoints(0, 0, 0);
        data->Triangles.Append(triangle);
    }
    data->ComputeUsedEntitiesFlag();
    return data;
}

// Restores the process-wide copy flag whatever a test does.
struct DuplicateFacets {
    explicit DuplicateFacets(bool value) { EXPECT_EQ(SetDeepCopyPolyBrep(value ? 1 : 0), value ? 1 : 0); }
    // Sets the flag to 0 and not to an earlier value, so a guard inside the scope of another would
    // switch the outer one off too early.
    ~DuplicateFacets() { SetDeepCopyPolyBrep(0); }
};

// Returns a system that nobody holds yet, moved along X.
RkCoordinateSystem* Shifted(double x) {
    RkgAxis2Placement placement;
    placement.Initialize(Point3(x, 0, 0), Point3(1, 0, 0), Point3(0, 1, 0), 0);
    return new RkCoordinateSystem(new RkCartesianTransformation3d(placement, false, 1.0));
}

}  // namespace

TEST(RkOldSolidModel, IdentitiesOfTheLegacyItems) {
    const RkgCountedPtr<RkRepresentationItem> items[] = {
        RkgCountedPtr<RkRepresentationItem>(new RkOldSolidModel),
        RkgCountedPtr<RkRepresentationItem>(new RkOldManifoldSolidBrep),
        RkgCountedPtr<RkRepresentationItem>(new RkOldFacetedSolidBrep),
        RkgCountedPtr<RkRepresentationItem>(new RkOldShellBasedSurfaceModel),
        RkgCountedPtr<RkRepresentationItem>(new RkOldFacetedSurface),
        RkgCountedPtr<RkRepresentationItem>(new RkOldPolyBrep),
        RkgCountedPtr<RkRepresentationItem>(new RkOldBrep),
    };
    // Row i describes items[i], so the two tables must keep the same order and length: the loop
    // runs over this one and indexes the other. The last column is a kind the item must deny;
    // solid kinds deny the surface base 1000027, and surface kinds deny the solid base 1000025.
    const struct {
        std::uint32_t type;
        std::uint32_t prc;
        std::uint32_t base;
        std::uint32_t notBase;
    } expected[] = {{1000025, 232, 1000050, 1000027}, {1000026, 232, 1000025, 1000027},
                    {1000029, 237, 1000025, 1000027}, {1000028, 232, 1000027, 1000025},
                    {1000030, 237, 1000027, 1000025}, {1000087, 237, 1000050, 1000025},
                    {1000032, 232, 1000031, 1000025}};
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        const RkRepresentationItem& item = *items[i];
        EXPECT_EQ(item.GetType(), expected[i].type);
        EXPECT_EQ(item.GetPRCType(), expected[i].prc) << expected[i].type;
        for (const std::uint32_t kind : {expected[i].type, expected[i].base, 1000050u, 1000041u, 1000040u}) {
            EXPECT_TRUE(item.IsOfType(kind)) << expected[i].type << " " << kind;
        }
        EXPECT_FALSE(item.IsOfType(expected[i].notBase)) << expected[i].type;
        const RkgCountedPtr<RkRepresentationItem> clone(item.Clone());
        // Copying goes through the base class, so this shows that each class makes a copy of its
        // own kind and not of its base.
        EXPECT_EQ(clone->GetType(), expected[i].type);
        const RkgCountedPtr<RkRepresentationItem> shallow(item.ShallowCopy());
        EXPECT_EQ(shallow->GetType(), expected[i].type);
    }
}

TEST(RkOldSolidModel, FacetedCopiesShareTheItemUnlessTheFlagIsSet) {
    EXPECT_EQ(GetDeepCopyPolyBrep(), 0) << "clear at start";
    for (const bool duplicate : {false, true}) {
        // Lives for one pass of the loop, so the flag is cleared again before the next value is
        // set.
        const DuplicateFacets flag(duplicate);
        RkOldFacetedSolidBrep source;
        source.SetPolyItem(PolyPtr(new RkOldPolyBrep(nullptr, PolyData({0, 0, 0}, 2).GetPointer())));
        // The copy constructor is the path that reads the flag: clear, both wrappers point to one
        // faceted body; set, the copy gets its own. One comparison with !duplicate covers both
        // passes.
        const RkgCountedPtr<RkRepresentationItem> copy(new RkOldFacetedSolidBrep(source));
        auto& model = static_cast<RkOldFacetedSolidBrep&>(*copy);
        ASSERT_NE(model.GetPolyItem(), nullptr);
        EXPECT_EQ(model.GetPolyItem() == source.GetPolyItem(), !duplicate);
        EXPECT_EQ(model.EntityCount(), 2u);
        // A change through the copy reaches the source only through a
        // shared item.
        const RkgCountedPtr<RkBaseTessData> mesh(new MeshTessellation);
        EXPECT_EQ(model.SetBaseTessData(mesh.GetPointer()), 0u);
        EXPECT_EQ(source.BaseTessData() == mesh.GetPointer(), !duplicate) << duplicate;
        // Every shallow copy shares.
        const RkgCountedPtr<RkRepresentationItem> shallow(source.ShallowCopy());
        EXPECT_EQ(static_cast<RkOldSolidModel&>(*shallow).GetPolyItem(), source.GetPolyItem());
    }
    RkOldFacetedSurface empty;
    // Copying a wrapper that holds nothing has to work as well and gives another empty one.
    const RkgCountedPtr<RkRepresentationItem> copy(empty.Clone());
    EXPECT_EQ(static_cast<RkOldSolidModel&>(*copy).GetPolyItem(), nullptr);
    EXPECT_EQ(copy->EntityCount(), 0u);
}

TEST(RkOldSolidModel, ExactWrappersCopyTheirBrepAndShareItInShallowCopies) {
    const SolidFixture cube = UnitCube();
    RkOldShellBasedSurfaceModel source;
    EXPECT_EQ(source.EntityCount(), 0u) << "no item: face count 0";
    source.SetBrepItem(RkgCountedPtr<RkOldBrep>(new RkOldBrep(cube.data)));
    // Building the B-rep item makes it the owner recorded in the topology data.
    EXPECT_EQ(cube.data->GetOwner(), source.GetBrepItem());
    EXPECT_EQ(source.EntityCount(), 6u);
    source.SetName(u"shell");
    source.SetStoredTessellation(new RkAnyTessData);

    const RkgCountedPtr<RkRepresentationItem> copy(source.Clone());
    const RkOldPureBrep* copied = static_cast<RkOldSolidModel&>(*copy).GetBrepItem();
    ASSERT_NE(copied, nullptr);
    EXPECT_NE(copied, source.GetBrepItem());
    ASSERT_NE(copied->GetBrepData(), nullptr);
    EXPECT_NE(copied->GetBrepData(), cube.data.GetPointer()) << "the topology is copied";
    // The duplicated topology names the copied item as its owner. If it still pointed to the
    // source's item, the link would lead to the wrong one.
    EXPECT_EQ(copied->GetBrepData()->GetOwner(), copied);
    EXPECT_EQ(copy->EntityCount(), 6u);

    const RkgCountedPtr<RkRepresentationItem> shallow(source.ShallowCopy());
    // The shallow copy shares the whole B-rep item, topology included, and takes the name along.
    EXPECT_EQ(static_cast<RkOldSolidModel&>(*shallow).GetBrepItem(), source.GetBrepItem());
    EXPECT_EQ(shallow->GetNameCopy(), source.GetNameCopy());
    EXPECT_FALSE(shallow->GetStoredTessellation()) << "not carried over";
}

TEST(RkOldSolidModel, TessellationSlotsForwardToTheHeldItem) {
    const RkgCountedPtr<RkBaseTessData> mesh(new MeshTessellation);
    const RkgCountedPtr<RkBaseTessData> wire(new Rk3DWireTessData);
    RkOldManifoldSolidBrep none;
    // Three answers have to be kept apart: 0xFFFFFFFF when no item is held, 200 when the held item
    // refuses the kind, and 0 on success.
    EXPECT_EQ(none.SetBaseTessData(mesh.GetPointer()), 0xFFFFFFFFu);
    EXPECT_EQ(none.RemoveBaseTessData(), 0xFFFFFFFFu);
    EXPECT_EQ(none.BaseTessData(), nullptr);

    const SolidFixture cube = UnitCube();
    RkOldManifoldSolidBrep exact;
    exact.SetBrepItem(RkgCountedPtr<RkOldBrep>(new RkOldBrep(cube.data)));
    EXPECT_EQ(exact.SetBaseTessData(wire.GetPointer()), 200u) << "the item's refusal";
    EXPECT_EQ(exact.SetBaseTessData(mesh.GetPointer()), 0u);
    // The mesh is found on the held item itself, so reading through the wrapper or through the
    // item gives the same object.
    EXPECT_EQ(exact.GetBrepItem()->BaseTessData(), mesh.GetPointer());
    EXPECT_EQ(exact.BaseTessData(), mesh.GetPointer());
    EXPECT_EQ(exact.RemoveBaseTessData(), 0u);
    EXPECT_EQ(exact.GetBrepItem()->BaseTessData(), nullptr);

    RkOldFacetedSurface faceted;
    faceted.SetPolyItem(PolyPtr(new RkOldPolyBrep));
    EXPECT_EQ(faceted.SetBaseTessData(mesh.GetPointer()), 0u);
    EXPECT_EQ(faceted.GetPolyItem()->BaseTessData(), mesh.GetPointer());
    RkgArray<RkOldPolyBrep*> items;
    // A leftover entry shows that the list is emptied before it is filled: the size afterwards is
    // 1, not 2. Without a faceted body the list ends up empty and the call still succeeds.
    items.Append(nullptr);
    EXPECT_EQ(faceted.GetPolyItems(items), 0u);
    ASSERT_EQ(items.size, 1u);
    EXPECT_EQ(items[0], faceted.GetPolyItem());
    faceted.SetPolyItem(PolyPtr());
    EXPECT_EQ(faceted.GetPolyItems(items), 0u);
    EXPECT_EQ(items.size, 0u);
}

TEST(RkOldPolyBrep, CopiesStartWithoutItemSettingsAndDuplicateThePolyData) {
    RkOldPolyBrep source(new RkStoredWTessData, PolyData({1, 2, 3}, 3).GetPointer());
    source.SetName(u"facets");
    const RkgCountedPtr<RkCoordinateSystem> system(Shifted(1));
    source.SetCoordinateSystem(system.GetPointer());
    ASSERT_EQ(source.SetBaseTessData(new MeshTessellation), 0u);

    // No guard sets the copy flag here, yet the poly data and its point pool are duplicated. The
    // flag decides whether a wrapper copies its faceted body, not how the body copies itself.
    const RkgCountedPtr<RkRepresentationItem> copy(source.Clone());
    const auto& poly = static_cast<const RkOldPolyBrep&>(*copy);
    EXPECT_FALSE(poly.HasName());
    EXPECT_EQ(poly.GetSpecificBaseData(), nullptr);
    EXPECT_EQ(poly.GetCoordinateSystem(), nullptr);
    EXPECT_EQ(poly.BaseTessData(), nullptr);
    EXPECT_FALSE(poly.GetStoredTessellation()) << "a wire tessellation is not a kind the copy keeps";
    ASSERT_NE(poly.GetPolyData(), nullptr);
    EXPECT_NE(poly.GetPolyData(), source.GetPolyData());
    EXPECT_NE(poly.GetPolyData()->pool.GetPointer(), source.GetPolyData()->pool.GetPointer());
    EXPECT_EQ(poly.EntityCount(), 3u);
}

TEST(RkOldPolyBrep, CountsAndBoxesFromTheFirstSourceThere) {
    RkOldPolyBrep none;
    EXPECT_EQ(none.EntityCount(), 0u);
    double box[6] = {};
    EXPECT_EQ(none.ComputeBoundingBox(box, 1), 0xFFFFFFFFu);
    EXPECT_TRUE(none.IsEmpty());
    EXPECT_EQ(none.Scale(2.0), 0xFFFFFFFFu);
    RkgArray<RkOldPolyBrep*> items;
    // The item lists itself, even when it has no data.
    EXPECT_EQ(none.GetPolyBrepModels(items), 0u);
    ASSERT_EQ(items.size, 1u);
    EXPECT_EQ(items[0], &none);

    RkOldPolyBrep withData(nullptr, PolyData({1, 5, -2, 4, 0, 3}, 2).GetPointer());
    EXPECT_EQ(withData.EntityCount(), 2u);
    ASSERT_EQ(withData.ComputeBoundingBox(box, 1), 0u);
    // From the points (1, 5, -2) and (4, 0, 3): the smallest values are (1, 0, -2) and the largest
    // (4, 5, 3), taken separately for each axis.
    const double expected[6] = {1, 0, -2, 4, 5, 3};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(box[i], expected[i]) << i;
    }
    // Triangles without points give no box, and the failure is reported.
    RkOldPolyBrep pointless(nullptr, PolyData({}, 2).GetPointer());
    EXPECT_EQ(pointless.ComputeBoundingBox(box, 1), 0xFFFFFFFFu);

    // Sources are added from the lowest rank to the highest, so each new one has to take over the
    // count: 2 from the poly data, then 4, then 5.
    ASSERT_EQ(withData.SetBaseTessData(new CountedMesh), 0u);
    EXPECT_EQ(withData.EntityCount(), 4u) << "the PRC mesh before the poly data";
    withData.SetStoredTessellation(new SurfaceTessellation(nullptr, 0));
    EXPECT_EQ(withData.EntityCount(), 5u) << "the stored tessellation first";
    EXPECT_EQ(withData.RemoveBaseTessData(), 0u);
    EXPECT_EQ(withData.BaseTessData(), nullptr);
}

TEST(RkOldPolyBrep, ConvertsItsSurfaceTessellationIntoALegacyBrep) {
    // A non-null start value that must not be followed. It makes visible that a failing conversion
    // sets the output to null.
    RkOldBrep* out = reinterpret_cast<RkOldBrep*>(&out);
    RkOldPolyBrep item;
    EXPECT_EQ(item.ConvertToBrep(out), 0xFFFFFFFFu) << "no stored tessellation";
    EXPECT_EQ(out, nullptr);
    item.SetStoredTessellation(new RkStoredWTessData);
    EXPECT_EQ(item.ConvertToBrep(out), 0xFFFFFFFFu) << "a wire tessellation";
    item.SetStoredTessellation(new SurfaceTessellation(nullptr, 7));
    EXPECT_EQ(item.ConvertToBrep(out), 7u) << "the conversion's status";
    // Success without data is turned into a failure, so a caller that sees 0 can rely on getting a
    // B-rep.
    item.SetStoredTessellation(new SurfaceTessellation(nullptr, 0));
    EXPECT_EQ(item.ConvertToBrep(out), 0xFFFFFFFFu) << "no data made";
    EXPECT_EQ(out, nullptr);

    const SolidFixture cube = UnitCube();
    item.SetStoredTessellation(new SurfaceTessellation(cube.data.GetPointer(), 0));
    item.SetName(u"mesh");
    const RkgCountedPtr<RkCoordinateSystem> system(Shifted(2));
    item.SetCoordinateSystem(system.GetPointer());
    ASSERT_EQ(item.ConvertToBrep(out), 0u);
    ASSERT_NE(out, nullptr);
    // The new B-rep comes back without a holder, so the caller has to take a reference, as the
    // next line does.
    EXPECT_EQ(out->GetReferenceCount(), 0u);
    const RkgCountedPtr<RkOldBrep> brep(out);
    // The converted data is adopted and not copied, and its owner becomes the new B-rep.
    EXPECT_EQ(brep->GetBrepData(), cube.data.GetPointer());
    EXPECT_EQ(cube.data->GetOwner(), out);
    EXPECT_EQ(brep->FaceCount(), 6u);
    EXPECT_EQ(brep->GetNameCopy(), item.GetNameCopy());
    // The name is equal, but the two items do not share the record.
    EXPECT_NE(brep->GetSpecificBaseData(), item.GetSpecificBaseData());
    ASSERT_NE(brep->GetCoordinateSystem(), nullptr) << "placed by the item's transformation";
    RkMatrix placement;
    ASSERT_EQ(brep->GetCoordinateSystem()->GetMatrix(placement), 0u);
    // The origin lands at X = 2, the shift of the item's own system, so the B-rep sits where the
    // facets were.
    const Point3 origin = placement * Point3(0, 0, 0);
    EXPECT_EQ(origin.x, 2.0);
}
