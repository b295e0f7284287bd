// Face maps of tessellated B-reps: slots per entity or face record, the
// triangles of each entity in the array of their form, poly-face tests,
// shared face maps of copies, and the toolkit B-reps of triangles, entries
// and whole faces.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <set>
#include <vector>

#include "brepservices/models/RkPolyBrepMap.h"
#include "geometry/RkTransformation3d.h"
#include "iw/rk/IwRkOwners.h"
#include "iw/topology/IwBrep.h"
#include "support/FaceMapBuilders.h"
#include "support/TessEntryBuilders.h"
#include "tessellation/containers/RkPolyBrepData.h"
#include "tessellation/stored/RkAnyTessDataPointer.h"
#include "tessellation/stored/RkStoredTessData.h"

namespace {

using palvex::test::EveryKindPolyBrep;
using palvex::test::FillEntityShapes;
using palvex::test::ScaledTransformation;
using palvex::test::VerticesOf;

// The entity-shapes tessellation with a second record whose only entry is
// the first record's one-normal fan p0 p1 p1 p2 (one triangle).
RkgCountedPtr<RkStoredSCalcTessData> TwoRecordTessellation() {
    RkgCountedPtr<RkStoredSCalcTessData> stored(new RkStoredSCalcTessData());
    // Fills record 0 first. The fan built below is appended after it and so becomes record 1,
    // which the tests reach both as face index 1 and as &stored->faces.data[1].
    FillEntityShapes(*stored);
    RkAnySolidFaceTessData fan;
    fan.usedEntities = 0x0040;
    palvex::test::FillArray(fan.triangulatedSizes, {1u, 4u | 0x40000000u});
    fan.startTriangulated = 24;
    stored->faces.Append(fan);
    return stored;
}

using PolyMapTest = palvex::test::MapSession;

// One map is pointed in turn at poly data, at stored tessellations and at no source. After each
// Set the source getters, slot count, tolerance and transformation are read back, since Set
// replaces them together and a stale one would pair the new slots with old settings.
TEST_F(PolyMapTest, SetSizesTheSlotsFromOneSourceAndForgetsTheOther) {
    const RkgCountedPtr<RkPolyBrepData> data = EveryKindPolyBrep();
    const RkgCountedPtr<RkStoredSCalcTessData> stored = TwoRecordTessellation();
    // The second argument picks what the pointer designates: -1 the whole tessellation, otherwise
    // one record by index. With two records, 1 is the last valid index and 2 is the first one past
    // them.
    RkAnyTessDataPointer whole(stored.GetPointer(), -1);
    RkAnyTessDataPointer second(stored.GetPointer(), 1);
    RkAnyTessDataPointer past(stored.GetPointer(), 2);
    const RkgCountedPtr<RkTransformation3d> t = ScaledTransformation(2.0);
    // The downcast is unchecked: it relies on ScaledTransformation building a Cartesian
    // transformation. The map is given this raw pointer, while t holds the object for the length
    // of the test.
    const auto* cartesian = static_cast<const RkCartesianTransformation3d*>(t.GetPointer());

    // The state before any Set: a default tolerance of 0.001 and no slots, so there is no face to
    // ask for.
    RkPolyBrepMap map;
    EXPECT_EQ(map.GetTolerance(), 0.001);
    EXPECT_EQ(map.GetTransformation(), nullptr);
    EXPECT_EQ(map.GetFaceCount(), 0u);

    map.Set(data.GetPointer(), 0.01, cartesian);
    EXPECT_EQ(map.GetPolyBrepData(), data.GetPointer());
    EXPECT_EQ(map.GetTessDataPointer(), nullptr);
    EXPECT_EQ(map.GetFaceCount(), 5u);
    EXPECT_EQ(map.GetTolerance(), 0.01);
    EXPECT_EQ(map.GetTransformation(), cartesian);

    struct Row {
        const char* name;
        RkAnyTessDataPointer* pointer;
        std::uint32_t count;
    };
    // Slots follow what the pointer designates, not the size of the tessellation behind it: the
    // whole gives 2, a single record gives 1, and an index past the records gives 0 without Set
    // failing.
    const Row rows[] = {{"whole", &whole, 2}, {"one face", &second, 1}, {"face past the records", &past, 0}};
    for (const Row& row : rows) {
        // Each row goes back to the poly data and reads face 1, so that a slot is filled before
        // the source changes. Without this the null checks on the slots below would hold even if
        // Set released nothing.
        map.Set(data.GetPointer(), 0.001, nullptr);
        const RkgArray<TriangleIndices>* triangles = nullptr;
        const RkgArray<TriangleOneNormal>* oneNormal = nullptr;
        ASSERT_EQ(map.GetTriangles(1, triangles, oneNormal), 0) << row.name;
        map.Set(row.pointer, 0.002, nullptr);
        EXPECT_EQ(map.GetTessDataPointer(), row.pointer) << row.name;
        EXPECT_EQ(map.GetPolyBrepData(), nullptr) << row.name;
        EXPECT_EQ(map.GetFaceCount(), row.count) << row.name;
        EXPECT_EQ(map.GetTolerance(), 0.002) << row.name;
        for (std::uint32_t i = 0; i < row.count; ++i) {
            EXPECT_EQ(map.GetFaceMap(i), nullptr) << row.name << ": slots released";
        }
    }
    // No source keeps the slots' number and the source, but empties them.
    map.Set(data.GetPointer(), 0.001, nullptr);
    const RkgArray<TriangleIndices>* triangles = nullptr;
    const RkgArray<TriangleOneNormal>* oneNormal = nullptr;
    // Fills slot 0, so that finding it null after the next Set shows it was emptied.
    ASSERT_EQ(map.GetTriangles(0, triangles, oneNormal), 0);
    // Set is overloaded on the source's pointer type, so a bare nullptr would be ambiguous; the
    // cast picks the poly data overload. The new tolerance and transformation are taken even
    // though the source is not replaced.
    map.Set(static_cast<RkPolyBrepData*>(nullptr), 0.5, cartesian);
    EXPECT_EQ(map.GetPolyBrepData(), data.GetPointer());
    EXPECT_EQ(map.GetFaceCount(), 5u);
    EXPECT_EQ(map.GetFaceMap(0), nullptr);
    EXPECT_EQ(map.GetTolerance(), 0.5);
    EXPECT_EQ(map.GetTransformation(), cartesian);
}

// GetTriangles has two outputs, one for triangles with a normal per corner and one for triangles
// with a single normal. Each entity fills the output of its own form and sets the other to null,
// so callers can tell the form by which pointer is set.
TEST_F(PolyMapTest, TrianglesComeInTheArrayOfTheirFormAndAreReadOnce) {
    const RkgCountedPtr<RkPolyBrepData> data = EveryKindPolyBrep();
    RkPolyBrepMap map;
    map.Set(data.GetPointer(), 0.001, nullptr);
    struct Row {
        const char* name;
        std::int32_t face;
        std::uint32_t perVertex, oneNormal;  // sizes; 0 means that output stays null
    };
    const Row rows[] = {
        {"poly face", 0, 2, 0},         {"triangle", 1, 1, 0},
        {"fan", 2, 2, 0},               {"one-normal triangle", 3, 0, 1},
        {"one-normal fan", 4, 0, 2},
    };
    for (const Row& row : rows) {
        // A non-null marker that must not be dereferenced. It shows that the call writes both
        // outputs: if the unused one were left alone, it would still be 0x1 and not null.
        const RkgArray<TriangleIndices>* triangles = reinterpret_cast<const RkgArray<TriangleIndices>*>(0x1);
        const RkgArray<TriangleOneNormal>* oneNormal = reinterpret_cast<const RkgArray<TriangleOneNormal>*>(0x1);
        ASSERT_EQ(map.GetTriangles(row.face, triangles, oneNormal), 0) << row.name;
        // A null output counts as size 0 here; the two checks after these tell null apart from an
        // array that is merely empty. For the one-normal triangle the expected pair is null and an
        // array of one.
        EXPECT_EQ(triangles == nullptr ? 0u : triangles->size, row.perVertex) << row.name;
        EXPECT_EQ(oneNormal == nullptr ? 0u : oneNormal->size, row.oneNormal) << row.name;
        EXPECT_EQ(triangles == nullptr, row.perVertex == 0) << row.name;
        EXPECT_EQ(oneNormal == nullptr, row.oneNormal == 0) << row.name;
        // Read once: a second request hands out the same arrays.
        const RkgArray<TriangleIndices>* again = nullptr;
        const RkgArray<TriangleOneNormal>* againOne = nullptr;
        ASSERT_EQ(map.GetTriangles(row.face, again, againOne), 0) << row.name;
        EXPECT_EQ(again, triangles) << row.name;
        EXPECT_EQ(againOne, oneNormal) << row.name;
        // Reading the triangles is what fills the slot. With poly data as source, the slot number
        // and the entity index are the same, unlike a map set to a single stored record.
        ASSERT_NE(map.GetFaceMap(static_cast<std::uint32_t>(row.face)), nullptr) << row.name;
        EXPECT_EQ(map.GetFaceMap(static_cast<std::uint32_t>(row.face))->GetEntityIndex(),
                  static_cast<std::uint32_t>(row.face))
            << row.name;
    }
    // The fan's triangles turn about its first point.
    const RkgArray<TriangleIndices>* fan = nullptr;
    const RkgArray<TriangleOneNormal>* none = nullptr;
    // Four fan points a, b, c, d give the triangles (a, b, c) and (a, c, d). Both start at point
    // 0, and the last corner of the second is the fan's last point, 9.
    ASSERT_EQ(map.GetTriangles(2, fan, none), 0);
    ASSERT_EQ(fan->size, 2u);
    EXPECT_EQ(fan->data[0].corners[0].point, 0u);
    EXPECT_EQ(fan->data[1].corners[0].point, 0u);
    EXPECT_EQ(fan->data[1].corners[2].point, 9u);

    // The map has five slots, 0 to 4, so 5 is the first index past them. The index is signed,
    // which is why a negative one is tried as well.
    for (std::int32_t face : {-1, 5, 100}) {
        const RkgArray<TriangleIndices>* triangles = nullptr;
        const RkgArray<TriangleOneNormal>* oneNormal = nullptr;
        EXPECT_EQ(map.GetTriangles(face, triangles, oneNormal), -1) << face;
    }
    // A face of a stored tessellation has no triangle arrays.
    const RkgCountedPtr<RkStoredSCalcTessData> stored = TwoRecordTessellation();
    RkAnyTessDataPointer whole(stored.GetPointer(), -1);
    RkPolyBrepMap tessMap;
    // Here the status is 0 with both outputs null, whereas a bad index gives -1. A caller
    // therefore has to check the pointers as well as the status.
    tessMap.Set(&whole, 0.001, nullptr);
    const RkgArray<TriangleIndices>* triangles = nullptr;
    const RkgArray<TriangleOneNormal>* oneNormal = nullptr;
    EXPECT_EQ(tessMap.GetTriangles(0, triangles, oneNormal), 0);
    EXPECT_EQ(triangles, nullptr);
    EXPECT_EQ(oneNormal, nullptr);
}

// Entities are numbered through the kinds in a fixed order, so adding one of an earlier kind
// shifts the later ones. The test adds a one-normal poly face and checks that the answer follows
// the new numbering.
TEST_F(PolyMapTest, IsPolyFaceTellsPolyFacesOfEitherForm) {
    RkgCountedPtr<RkPolyBrepData> data = EveryKindPolyBrep();
    RkPolyFaceNoNormal flat;
    RkgArray<std::uint32_t> loop;
    for (std::uint32_t p : {0u, 3u, 6u}) loop.Append(p);
    flat.Loops.Append(loop);
    data->PolyFacesOneNormal.Append(flat);
    // Recomputed after the append and before the map is set, so that the data's flags take in the
    // added kind when the map works out its entities.
    data->ComputeUsedEntitiesFlag();
    RkPolyBrepMap map;
    map.Set(data.GetPointer(), 0.001, nullptr);
    // In entity order: the poly face, triangle, fan, then (bit 16) the
    // one-normal poly face, then the one-normal triangle and fan.
    const bool expected[] = {true, false, false, true, false, false};
    // The added poly face takes index 3, which moves the one-normal triangle from 3 to 4 and the
    // one-normal fan from 4 to 5.
    for (std::uint32_t i = 0; i < 6; ++i) {
        EXPECT_EQ(map.IsPolyFace(i), expected[i]) << i;
    }
    // Index 6 equals the entity count. The next one, 0x80000000, turns negative if read as a
    // signed 32-bit number, so a signed comparison with the count alone would let it through. A
    // map without source answers false too.
    EXPECT_FALSE(map.IsPolyFace(6));
    EXPECT_FALSE(map.IsPolyFace(0x80000000u));
    EXPECT_FALSE(RkPolyBrepMap().IsPolyFace(0));
}

// Two depths of copying are covered: copying a map shares its face maps by reference count, while
// copying a face map duplicates its triangle arrays.
TEST_F(PolyMapTest, CopiesShareTheFaceMapsAndFaceMapCopiesTheirTriangles) {
    const RkgCountedPtr<RkPolyBrepData> data = EveryKindPolyBrep();
    // Made with new, like the copy further down, so that both can be deleted while the assigned
    // map is still in use.
    auto* map = new RkPolyBrepMap;
    map->Set(data.GetPointer(), 0.001, nullptr);
    const RkgArray<TriangleIndices>* triangles = nullptr;
    const RkgArray<TriangleOneNormal>* oneNormal = nullptr;
    // Only slots 0, 2 and 4 are read. Slots 1 and 3 stay null, so the copies are checked on empty
    // slots as well as on filled ones.
    for (std::int32_t f : {0, 2, 4}) {
        ASSERT_EQ(map->GetTriangles(f, triangles, oneNormal), 0) << f;
    }
    std::vector<std::uint32_t> before;
    for (std::uint32_t f = 0; f < 5; ++f) {
        before.push_back(map->GetFaceMap(f) != nullptr ? map->GetFaceMap(f)->GetReferenceCount() : 0);
    }
    auto* copy = new RkPolyBrepMap(*map);
    RkPolyBrepMap assigned;
    assigned = *map;
    for (std::uint32_t f = 0; f < 5; ++f) {
        EXPECT_EQ(copy->GetFaceMap(f), map->GetFaceMap(f)) << f;
        EXPECT_EQ(assigned.GetFaceMap(f), map->GetFaceMap(f)) << f;
        if (map->GetFaceMap(f) != nullptr) {
            // One more reference for the copy and one for the assigned map: a face map counted
            // once before is counted three times now.
            EXPECT_EQ(map->GetFaceMap(f)->GetReferenceCount(), before[f] + 2) << f;
        }
    }
    EXPECT_EQ(copy->GetPolyBrepData(), data.GetPointer());
    EXPECT_EQ(copy->GetTolerance(), 0.001);
    // Taken only after the counts were compared, since this pointer holds a reference of its own.
    // It keeps the face map valid for the comparisons that follow the deletes.
    RkgCountedPtr<RkPolyFaceMap> fan(map->GetFaceMap(2));
    delete map;
    delete copy;
    // The face maps live on in the last map holding them.
    ASSERT_EQ(assigned.GetFaceMap(2), fan.GetPointer());
    ASSERT_EQ(assigned.GetTriangles(2, triangles, oneNormal), 0);
    ASSERT_NE(triangles, nullptr);
    EXPECT_EQ(triangles->size, 2u);

    // A face map's copy and assignment copy its triangles into arrays of
    // their own.
    RkPolyFaceMap faceCopy(*fan);
    EXPECT_EQ(faceCopy.GetPolyBrepData(), data.GetPointer());
    EXPECT_EQ(faceCopy.GetEntityIndex(), 2u);
    const RkgArray<TriangleIndices>* copied = nullptr;
    ASSERT_EQ(faceCopy.GetTriangles(copied, oneNormal), 0);
    ASSERT_NE(copied, nullptr);
    // triangles was last set from the assigned map, which still shares the original face map, so
    // this compares the copy's array with the original's.
    EXPECT_NE(copied, triangles);
    EXPECT_EQ(copied->size, 2u);
    EXPECT_EQ(copied->data[1].corners[2].point, triangles->data[1].corners[2].point);
    RkPolyFaceMap faceAssigned;
    faceAssigned = *fan;
    EXPECT_EQ(faceAssigned.GetEntityIndex(), 2u);
    ASSERT_EQ(faceAssigned.GetTriangles(copied, oneNormal), 0);
    ASSERT_NE(copied, nullptr);
    EXPECT_EQ(copied->size, 2u);
}

// ---------------------------------------------------------------------------
// Toolkit B-reps

std::set<std::vector<double>> PointSet(const IwBrep& brep) {
    // A set drops order and repeats: a corner shared by several triangles counts once. Coordinates
    // are rounded to nine decimals, so 0.99999999996 and 1 are the same point.
    std::set<std::vector<double>> points;
    // Rounded so that a conversion's last bits do not count.
    const auto round = [](double v) { return std::round(v * 1e9) / 1e9 + 0.0; };
    for (const IwVector3d& p : VerticesOf(brep)) points.insert({round(p.x), round(p.y), round(p.z)});
    return points;
}

// CreateIwBrep on poly data works from triangles already read by GetTriangles and makes one B-rep
// for a single triangle. The caller owns each result, and a refusal gives -1 and sets the output
// to null.
TEST_F(PolyMapTest, TrianglesOfPolyBrepDataBecomeTheCallersBreps) {
    const RkgCountedPtr<RkPolyBrepData> data = EveryKindPolyBrep();
    RkPolyBrepMap map;
    map.Set(data.GetPointer(), 0.001, nullptr);
    IwBrep* out = reinterpret_cast<IwBrep*>(0x1);
    // The face's triangles must be asked for first.
    EXPECT_EQ(map.CreateIwBrep(1, 0, out), -1);
    EXPECT_EQ(out, nullptr);
    const RkgArray<TriangleIndices>* triangles = nullptr;
    const RkgArray<TriangleOneNormal>* oneNormal = nullptr;
    // Faces 1, 2 and 3 are read; face 4 is left unread on purpose, for the last of the refusals
    // below.
    for (std::int32_t f : {1, 2, 3}) {
        ASSERT_EQ(map.GetTriangles(f, triangles, oneNormal), 0);
    }
    struct Row {
        const char* name;
        std::int32_t face;
        std::uint32_t triangle;
        std::set<std::vector<double>> points;
    };
    const Row rows[] = {
        {"triangle", 1, 0, {{1, 0, 0}, {2, 0, 0}, {1, 1, 0}}},
        {"second triangle of the fan", 2, 1, {{0, 0, 0}, {1, 1, 0}, {0, 1, 0}}},
        {"one-normal triangle", 3, 0, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}},
    };
    for (const Row& row : rows) {
        IwBrep* made = nullptr;
        ASSERT_EQ(map.CreateIwBrep(row.face, row.triangle, made), 0) << row.name;
        ASSERT_NE(made, nullptr) << row.name;
        // Destroys the B-rep at the end of the iteration. It is still alive when the second one is
        // made, so the two addresses can only differ if there really are two objects.
        IwRkOwned<IwBrep> owned(made);
        EXPECT_EQ(made->GetFaces().GetSize(), 1u) << row.name;
        EXPECT_EQ(made->GetEdges().GetSize(), 3u) << row.name;
        EXPECT_EQ(PointSet(*made), row.points) << row.name;
        // Never cached: each request makes a new one.
        IwBrep* again = nullptr;
        ASSERT_EQ(map.CreateIwBrep(row.face, row.triangle, again), 0) << row.name;
        IwRkOwned<IwBrep> ownedAgain(again);
        EXPECT_NE(again, made) << row.name;
    }
    struct Refusal {
        const char* name;
        std::int32_t face;
        std::uint32_t triangle;
    };
    // Where an index equals its count it is the first one outside: the fan has triangles 0 and 1,
    // so 2 is refused. Face 4 is a valid face and is refused only because its triangles were not
    // asked for.
    const Refusal refusals[] = {
        {"triangle index = triangle count", 1, 1}, {"fan index = its count", 2, 2},
        {"one-normal index = its count", 3, 1},    {"face = face count", 5, 0},
        {"negative face", -1, 0},                  {"unread face", 4, 0},
    };
    for (const Refusal& r : refusals) {
        IwBrep* none = reinterpret_cast<IwBrep*>(0x1);
        EXPECT_EQ(map.CreateIwBrep(r.face, r.triangle, none), -1) << r.name;
        EXPECT_EQ(none, nullptr) << r.name;
    }
}

// CreateIwBrep takes no transformation; it applies the one given to Set. With scale 1 and an
// offset of 4 along z, the corner (1, 1, 0) comes out as (1, 1, 4).
TEST_F(PolyMapTest, TheMapsTransformationMovesEveryBrep) {
    const RkgCountedPtr<RkPolyBrepData> data = EveryKindPolyBrep();
    const RkgCountedPtr<RkTransformation3d> t = ScaledTransformation(1.0, Point3(0, 0, 4));
    RkPolyBrepMap map;
    map.Set(data.GetPointer(), 0.001, static_cast<const RkCartesianTransformation3d*>(t.GetPointer()));
    const RkgArray<TriangleIndices>* triangles = nullptr;
    const RkgArray<TriangleOneNormal>* oneNormal = nullptr;
    ASSERT_EQ(map.GetTriangles(1, triangles, oneNormal), 0);
    IwBrep* made = nullptr;
    ASSERT_EQ(map.CreateIwBrep(1, 0, made), 0);
    IwRkOwned<IwBrep> owned(made);
    const std::set<std::vector<double>> expected = {{1, 0, 4}, {2, 0, 4}, {1, 1, 4}};
    EXPECT_EQ(PointSet(*made), expected);
}

// A failed move is reported in two ways: a request for one triangle gives -1 and null, while a
// request for the whole face succeeds with an empty list.
TEST_F(PolyMapTest, BrepsThatFailToMoveAreNotHandedOut) {
    const RkgCountedPtr<RkPolyBrepData> data = EveryKindPolyBrep();
    // The toolkit refuses a scale of 0.
    const RkgCountedPtr<RkTransformation3d> flat = ScaledTransformation(0.0);
    RkPolyBrepMap map;
    map.Set(data.GetPointer(), 0.001, static_cast<const RkCartesianTransformation3d*>(flat.GetPointer()));
    const RkgArray<TriangleIndices>* triangles = nullptr;
    const RkgArray<TriangleOneNormal>* oneNormal = nullptr;
    // Reading the triangles succeeds under the same transformation, so the refusal below comes
    // from moving the B-rep and not from missing triangles.
    ASSERT_EQ(map.GetTriangles(1, triangles, oneNormal), 0);
    IwBrep* out = reinterpret_cast<IwBrep*>(0x1);
    EXPECT_EQ(map.CreateIwBrep(1, 0, out), -1);
    EXPECT_EQ(out, nullptr);
    // Whole faces leave such B-reps out: none is kept.
    RkgArray<IwBrep*> breps;
    EXPECT_EQ(map.GetFaceIwBreps(2, breps), 0);
    EXPECT_EQ(breps.size, 0u);
    // The whole-face request has still filled the slot; it is only the face map's list of B-reps
    // that is empty.
    ASSERT_NE(map.GetFaceMap(2), nullptr);
    EXPECT_EQ(map.GetFaceMap(2)->IwBreps().size, 0u);
}

// For a stored tessellation the second argument of CreateIwBrep is an entry of the record, not a
// triangle, and one B-rep holds all the triangles of that entry. Face numbers are the map's slots,
// so a pointer to record 1 alone is served by slot 0.
TEST_F(PolyMapTest, StoredEntriesBecomeOneBrepPerEntryAndOneFacePointerKeepsSlotZero) {
    const RkgCountedPtr<RkStoredSCalcTessData> stored = TwoRecordTessellation();
    RkAnyTessDataPointer second(stored.GetPointer(), 1);
    RkPolyBrepMap map;
    map.Set(&second, 0.001, nullptr);
    ASSERT_EQ(map.GetFaceCount(), 1u);
    IwBrep* fan = nullptr;
    // Unlike a face of poly data, a stored entry needs no GetTriangles call beforehand.
    ASSERT_EQ(map.CreateIwBrep(0, 0, fan), 0);
    IwRkOwned<IwBrep> ownedFan(fan);
    // Record 1's entry 0 is the fan with its one triangle p0 p1 p2.
    EXPECT_EQ(fan->GetFaces().GetSize(), 1u);
    // The fan p0 p1 p1 p2 gives the triangles (p0, p1, p1) and (p0, p1, p2). The first has no
    // area, which leaves one face with three edges.
    EXPECT_EQ(fan->GetEdges().GetSize(), 3u);
    const std::set<std::vector<double>> corners = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}};
    EXPECT_EQ(PointSet(*fan), corners);
    // Through the whole pointer, record 0's strip shares its edges.
    RkAnyTessDataPointer first(stored.GetPointer(), 0);
    RkPolyBrepMap firstMap;
    firstMap.Set(&first, 0.001, nullptr);
    IwBrep* strip = nullptr;
    ASSERT_EQ(firstMap.CreateIwBrep(0, 2, strip), 0);
    IwRkOwned<IwBrep> ownedStrip(strip);
    EXPECT_EQ(strip->GetFaces().GetSize(), 3u);
    // Three separate triangles would have 9 edges; two are shared by neighbours in the strip,
    // which leaves 7. Five vertices fit as well: 5 - 7 + 3 = 1, as for any sheet without holes.
    EXPECT_EQ(strip->GetEdges().GetSize(), 7u);
    EXPECT_EQ(strip->GetVertices().GetSize(), 5u);
    RkPolyFaceMap* kept = map.GetFaceMap(0);
    ASSERT_NE(kept, nullptr);
    // The face map points at the record inside the tessellation's own array and not at a copy, so
    // the tessellation has to outlive its use.
    EXPECT_EQ(kept->GetFaceTessData(), &stored->faces.data[1]);
    EXPECT_EQ(kept->GetStoredTessData(), stored.GetPointer());
    // Under its number in the tessellation, so that a whole-face request
    // names the face the pointer designates.
    EXPECT_EQ(kept->GetEntityIndex(), 1u);
    // 1 is the record's number in the tessellation, but this map has only slot 0, so it is refused
    // like a negative index.
    for (std::int32_t face : {1, -1}) {
        IwBrep* none = reinterpret_cast<IwBrep*>(0x1);
        EXPECT_EQ(map.CreateIwBrep(face, 0, none), -1) << face;
        EXPECT_EQ(none, nullptr) << face;
    }
    IwBrep* none = reinterpret_cast<IwBrep*>(0x1);
    EXPECT_EQ(map.CreateIwBrep(0, 1, none), -1) << "record 1 has one entry";
    EXPECT_EQ(none, nullptr);

    RkAnyTessDataPointer whole(stored.GetPointer(), -1);
    // The same map now covers both records, so slots 0 and 1 stand for records 0 and 1, and record
    // 1 is reached as face 1 instead of face 0.
    map.Set(&whole, 0.001, nullptr);
    struct Row {
        const char* name;
        std::int32_t face;
        std::uint32_t entry;
        std::uint32_t faces;  // 0: refused
    };
    // The face counts are the triangles of each entry. Record 0's entry 4 exists, but its points
    // lie on one line and give no face, so it is refused just like entry 5, which is past the
    // record.
    const Row rows[] = {
        {"record 0 triangle", 0, 0, 1}, {"record 0 fan", 0, 1, 2},         {"record 0 strip", 0, 2, 3},
        {"record 1 fan", 1, 0, 1},    {"collinear entry", 0, 4, 0},      {"entry past the record", 0, 5, 0},
        {"face = face count", 2, 0, 0},
    };
    for (const Row& row : rows) {
        IwBrep* made = nullptr;
        const std::int32_t status = map.CreateIwBrep(row.face, row.entry, made);
        if (row.faces == 0) {
            EXPECT_EQ(status, -1) << row.name;
            EXPECT_EQ(made, nullptr) << row.name;
            continue;
        }
        ASSERT_EQ(status, 0) << row.name;
        IwRkOwned<IwBrep> owned(made);
        EXPECT_EQ(made->GetFaces().GetSize(), row.faces) << row.name;
    }
    EXPECT_EQ(map.GetFaceMap(1)->GetEntityIndex(), 1u);
}

// Whole-face B-reps are built on the first request and kept by the face map. Later requests return
// the same objects, and their tolerance and transformation have no effect.
TEST_F(PolyMapTest, WholeFaceBrepsAreMadeOnceWhateverLaterRequestsAsk) {
    const RkgCountedPtr<RkPolyBrepData> data = EveryKindPolyBrep();
    RkPolyBrepMap map;
    map.Set(data.GetPointer(), 0.001, nullptr);
    RkgArray<IwBrep*> fan;
    // No GetTriangles call is needed first. The pointers are not wrapped in an owner as single
    // B-reps are, because they stay the face map's; destroying them here would leave its list
    // dangling.
    ASSERT_EQ(map.GetFaceIwBreps(2, fan), 0);
    // One exact model per triangle of the fan.
    ASSERT_EQ(fan.size, 2u);
    std::set<std::vector<double>> points;
    for (std::uint32_t i = 0; i < fan.size; ++i) {
        ASSERT_NE(fan.data[i], nullptr);
        for (const auto& p : PointSet(*fan.data[i])) points.insert(p);
    }
    // Two triangles have six corners, but they share the two ends of the fan's diagonal, which
    // leaves four distinct points.
    EXPECT_EQ(points.size(), 4u);

    // A second request, even with another transformation, hands out the
    // B-reps of the first unchanged.
    const RkgCountedPtr<RkTransformation3d> t = ScaledTransformation(3.0);
    RkPolyFaceMap* faceMap = map.GetFaceMap(2);
    ASSERT_NE(faceMap, nullptr);
    const RkgArray<IwBrep*>* again = nullptr;
    // Scaling by 3 would move (1, 1, 0) to (3, 3, 0), so B-reps rebuilt for this request would be
    // told apart from the kept ones.
    ASSERT_EQ(faceMap->GetIwBreps(0.001, static_cast<const RkCartesianTransformation3d*>(t.GetPointer()), again), 0);
    ASSERT_NE(again, nullptr);
    ASSERT_EQ(again->size, 2u);
    EXPECT_EQ(again->data[0], fan.data[0]);
    EXPECT_EQ(again->data[1], fan.data[1]);
    EXPECT_EQ(PointSet(*again->data[0]), PointSet(*fan.data[0]));

    RkgArray<IwBrep*> out;
    // A stale entry, so that size 0 after the refusal shows the list is cleared on failure too.
    out.Append(nullptr);
    EXPECT_EQ(map.GetFaceIwBreps(5, out), -1);
    EXPECT_EQ(out.size, 0u);
    EXPECT_EQ(map.GetFaceIwBreps(-1, out), -1);
}

// Slot 0 of a map on one record has to lead to that record and not to record 0. This works because
// the face map keeps the record's number in the tessellation, 1, as its entity index.
TEST_F(PolyMapTest, WholeFaceBrepsOfAStoredFaceAreOfThatFace) {
    const RkgCountedPtr<RkStoredSCalcTessData> stored = TwoRecordTessellation();
    RkAnyTessDataPointer second(stored.GetPointer(), 1);
    RkPolyBrepMap map;
    map.Set(&second, 0.001, nullptr);
    RkgArray<IwBrep*> breps;
    ASSERT_EQ(map.GetFaceIwBreps(0, breps), 0);
    // Record 1 alone: its fan's triangle, none of record 0's points (0, 1)
    // and (2, 0).
    std::set<std::vector<double>> points;
    for (std::uint32_t i = 0; i < breps.size; ++i) {
        for (const auto& p : PointSet(*breps.data[i])) points.insert(p);
    }
    const std::set<std::vector<double>> fan = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}};
    EXPECT_EQ(points, fan);
}

}  // namespace

namespace {

TEST_F(PolyMapTest, WholeFacesThatGiveNoItemGiveNoBreps) {
    RkgCountedPtr<RkPolyBrepData> data = EveryKindPolyBrep();
    // A second triangle, of three points on one line: entity 2 from now on.
    data->Triangles.Append(palvex::test::PairTriangle(0, 1, 4));
    // With the added triangle the entities are the poly face 0, triangles 1 and 2, and three more
    // up to 5, so 7 in the rows below is past the end.
    data->ComputeUsedEntitiesFlag();
    const RkgCountedPtr<RkStoredSCalcTessData> stored = TwoRecordTessellation();
    struct Row {
        const char* name;
        RkPolyFaceMap map;
    };
    // The last row pairs a valid record pointer with index 2, one past the two records: the index
    // decides, so the request is refused even though the record itself exists.
    Row rows[] = {
        {"no source", RkPolyFaceMap()},
        {"collinear triangle", RkPolyFaceMap(data.GetPointer(), 2)},
        {"entity past the data", RkPolyFaceMap(data.GetPointer(), 7)},
        {"face past the tessellation", RkPolyFaceMap(stored.GetPointer(), &stored->faces.data[0], 2)},
    };
    for (Row& row : rows) {
        const RkgArray<IwBrep*>* out = reinterpret_cast<const RkgArray<IwBrep*>*>(0x1);
        // Here -1 means that there was nothing to build from. A face whose triangles exist but
        // whose B-reps all fail to move gives 0 with an empty list instead.
        EXPECT_EQ(row.map.GetIwBreps(0.001, nullptr, out), -1) << row.name;
        EXPECT_EQ(out, nullptr) << row.name;
        EXPECT_EQ(row.map.IwBreps().size, 0u) << row.name;
    }
}

}  // namespace
