// The raw stored tessellation of poly data and its deferred form.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "geometry/RkPolyBrepModel.h"
#include "legacy/RkOldPolyBrep.h"
#include "rkgeom/core/RkStrongAssertFailed.h"
#include "tessellation/RkGraphicsRequest.h"
#include "tessellation/containers/RkPolyBrepData.h"
#include "tessellation/prc/Rk3DTessData.h"
#include "tessellation/stored/RkStoredSRawTessData.h"

#include "tessellation/StoredFixtures.h"
#include "tessellation/StoredLayoutCheck.h"

namespace {

using storedtest::Values;

// Points (i % 4, i / 4, 0) and the one normal (0, 0, 1) every entity uses.
RkgCountedPtr<RkPoolOfPoints> GridPool(std::uint32_t points) {
    // Each point adds three floats, so the 12-point pool has the 36 coordinates that the tests
    // look for when a source must be left whole.
    RkgCountedPtr<RkNormalizedPoolOfPoints> pool(new RkNormalizedPoolOfPoints);
    for (std::uint32_t i = 0; i < points; ++i) {
        pool->AddPoint(static_cast<float>(i % 4), static_cast<float>(i / 4), 0.0f);
    }
    storedtest::Fill(pool->NormalCoordinates, {0.0f, 0.0f, 1.0f});
    return RkgCountedPtr<RkPoolOfPoints>(pool.GetPointer());
}

// Takes point numbers and stores float offsets: (0, 1, 5) becomes 0, 3, 15. All three corners use
// the normal at offset 0.
TriangleIndices TriangleOf(std::uint32_t a, std::uint32_t b, std::uint32_t c) {
    TriangleIndices t;
    t.SetPoints(3 * a, 3 * b, 3 * c);
    t.SetNormals(0, 0, 0);
    return t;
}

// n triangles (0, 1, 5), (1, 2, 6), ... over a 4 x 3 grid, with a normal.
RkgCountedPtr<RkPolyBrepData> Triangles(std::uint32_t n) {
    RkgCountedPtr<RkPolyBrepData> data(new RkPolyBrepData(GridPool(12), 0.01));
    for (std::uint32_t i = 0; i < n; ++i) {
        data->Triangles.Append(TriangleOf(i, i + 1, i + 5));
    }
    // The flag describes the entities present when it is computed, so a test that appends more of
    // them calls this again before the fill.
    data->ComputeUsedEntitiesFlag();
    return data;
}

// Both ends are included: Range(1, 2, 7) gives style 7 to entities 1 and 2.
PolyBrepStyleRange Range(std::int32_t first, std::int32_t last, std::uint16_t style) {
    PolyBrepStyleRange range;
    range.first = first;
    range.last = last;
    range.styleIndex = style;
    return range;
}

}  // namespace

// Follows the styles from ranges over source entities to the list in the record, first for plain
// triangles, then with poly faces split into their triangles, then with poly faces left whole.
TEST(StoredRawForm, FaceRangesBecomeOneStylePerEntity) {
    RkgCountedPtr<RkPolyBrepData> data = Triangles(6);
    data->StyleRanges.Append(Range(1, 2, 7));
    data->StyleRanges.Append(Range(4, 4, 9));
    RkStoredSRawTessData raw;
    // The first argument is the style of entities that no range covers. The last one is 1 to split
    // poly faces into their triangles and 0 to leave them out.
    ASSERT_EQ(raw.SetFromPolyBrepData(3, *data, 1), 0u);
    EXPECT_EQ(Values(raw.face.lineAttributes), (std::vector<std::uint16_t>{3, 7, 7, 3, 9, 3}));
    EXPECT_TRUE(raw.HasSeveralFaces());
    EXPECT_FALSE(raw.HasNoFace());
    EXPECT_EQ(raw.GetNumberOfFaces(), 6u) << "entities, not styles";
    EXPECT_TRUE(storedtest::StoredLayoutHolds(raw));

    // A poly face takes its style to every entity of its triangulation, which
    // follows the plain entities of the same kind; one without triangulation
    // takes a style and gives nothing.
    RkgCountedPtr<RkPolyBrepData> mixed = Triangles(1);
    RkPolyFace bare;
    mixed->PolyFaces.Append(bare);
    RkPolyFace split;
    split.Triangulation = new RkTessDataTriangulated;
    split.Triangulation->Triangles.Append(TriangleOf(2, 3, 7));
    split.Triangulation->Triangles.Append(TriangleOf(3, 7, 8));
    mixed->PolyFaces.Append(split);
    mixed->ComputeUsedEntitiesFlag();
    // Ranges number the poly faces before the plain triangles: 0 is the bare face, 1 the split one
    // and 2 the triangle. The record has the triangle first, so the styles come out as 5, 8, 8 and
    // style 4 goes nowhere.
    mixed->StyleRanges.Append(Range(0, 0, 4));
    mixed->StyleRanges.Append(Range(1, 1, 8));
    mixed->StyleRanges.Append(Range(2, 2, 5));
    RkStoredSRawTessData withFaces;
    ASSERT_EQ(withFaces.SetFromPolyBrepData(0, *mixed, 1), 0u);
    // Triangles are stored as one count, here 1 plain and 2 from the split face.
    EXPECT_EQ(Values(withFaces.face.triangulatedSizes), (std::vector<std::uint32_t>{3}));
    EXPECT_EQ(Values(withFaces.face.lineAttributes), (std::vector<std::uint16_t>{5, 8, 8}))
        << "the plain triangle's style first, as its entity comes first";
    // Left unsplit, poly faces are no entities and keep no style.
    RkgCountedPtr<RkPolyBrepData> again = Triangles(1);
    again->PolyFaces.Append(split);
    again->ComputeUsedEntitiesFlag();
    again->StyleRanges.Append(Range(0, 0, 4));
    RkStoredSRawTessData unsplit;
    ASSERT_EQ(unsplit.SetFromPolyBrepData(0, *again, 0), 0u);
    // Number 0 still means the poly face, so style 4 does not pass to the triangle, which gets the
    // default 0.
    EXPECT_EQ(Values(unsplit.face.lineAttributes), (std::vector<std::uint16_t>{0}));
    EXPECT_EQ(unsplit.GetNumberOfTriangulatedEntries(), 1u);
}

// A refused fill must leave both sides as they were: the target stays empty and the source keeps
// its pool, so the caller can still use it. Bad ranges and a second fill return 0xFFFFFFFF; a
// malformed source throws.
TEST(StoredRawForm, RefusedFillsChangeNothing) {
    // Triangles(6) has entities 0 to 5, so a range ending at 6 is one too far. The overlapping
    // pair shares only entity 2, which is enough to be refused.
    const struct {
        const char* name;
        std::vector<PolyBrepStyleRange> ranges;
    } cases[] = {
        {"unsorted", {Range(3, 4, 1), Range(0, 1, 2)}},
        {"overlapping", {Range(0, 2, 1), Range(2, 3, 2)}},
        {"past the entities", {Range(4, 6, 1)}},
        {"negative", {Range(-1, 1, 1)}},
        {"reversed", {Range(2, 1, 1)}},
    };
    for (const auto& c : cases) {
        RkgCountedPtr<RkPolyBrepData> data = Triangles(6);
        for (const PolyBrepStyleRange& range : c.ranges) {
            data->StyleRanges.Append(range);
        }
        RkStoredSRawTessData raw;
        EXPECT_EQ(raw.SetFromPolyBrepData(3, *data, 1), 0xFFFFFFFFu) << c.name;
        EXPECT_EQ(raw.coordinates.size, 0u) << c.name;
        EXPECT_EQ(raw.face.usedEntities, 0) << c.name;
        EXPECT_EQ(data->pool->Coordinates.size, 36u) << c.name << ": the source keeps its points";
        // The range expansion called on its own applies the same rules and leaves no partly
        // written styles behind.
        EXPECT_EQ(raw.ExpandFaceRanges(*data, 3), 0xFFFFFFFFu) << c.name;
        EXPECT_EQ(raw.face.lineAttributes.size, 0u) << c.name;
    }
    // A second fill would orphan the first one's points.
    RkgCountedPtr<RkPolyBrepData> first = Triangles(2);
    RkgCountedPtr<RkPolyBrepData> second = Triangles(3);
    RkStoredSRawTessData raw;
    ASSERT_EQ(raw.SetFromPolyBrepData(1, *first, 1), 0u);
    EXPECT_EQ(raw.SetFromPolyBrepData(1, *second, 1), 0xFFFFFFFFu);
    EXPECT_EQ(raw.GetNumberOfTriangulatedEntries(), 2u);
    EXPECT_EQ(second->pool->Coordinates.size, 36u);
    // A one-normal fan of 7 normal floats is raised before the pool's
    // storage is taken.
    RkgCountedPtr<RkPolyBrepData> odd = Triangles(1);
    RkTriangleFanNoNormal fan;
    for (std::uint32_t k = 0; k < 4; ++k) {
        fan.PointIndices.Append(3 * k);
    }
    // Normals come in threes, and 7 floats do not divide into whole ones.
    for (int f = 0; f < 7; ++f) {
        fan.Normals.Append(0.5f);
    }
    odd->FansOneNormal.Append(fan);
    odd->ComputeUsedEntitiesFlag();
    RkStoredSRawTessData untouched;
    EXPECT_THROW(untouched.SetFromPolyBrepData(0, *odd, 1), RkStrongAssertFailed);
    EXPECT_EQ(odd->pool->Coordinates.size, 36u);
    EXPECT_EQ(untouched.coordinates.size, 0u);
    // No pool at all is a broken source.
    RkPolyBrepData poolless;
    RkStoredSRawTessData empty;
    EXPECT_THROW(empty.SetFromPolyBrepData(0, poolless, 1), RkStrongAssertFailed);
}

TEST(StoredRawForm, QueriesOfAFilledAndAnEmptyObject) {
    RkStoredSRawTessData empty;
    EXPECT_EQ(empty.GetFlags(), 16 | 0x400);
    EXPECT_EQ(empty.ComputeEntitySpheres(), 0u);
    EXPECT_EQ(empty.entitySpheres.size, 0u);
    EXPECT_EQ(empty.GetNumberOfFaces(), 0u);
    // Starts at 0 to show that state is written even when the answer is false.
    std::uint8_t state = 0;
    EXPECT_FALSE(empty.IsFaceValid(0, state));
    EXPECT_EQ(state, 255);
    RkgArray<float> all;
    EXPECT_FALSE(empty.GetEntityPoints(-1, 0, -1, all)) << "no coordinates to copy";

    RkgCountedPtr<RkPolyBrepData> data = Triangles(2);
    RkStoredSRawTessData raw;
    ASSERT_EQ(raw.SetFromPolyBrepData(0, *data, 1), 0u);
    // This call gives the whole pool, including points that no triangle uses.
    EXPECT_TRUE(raw.GetEntityPoints(0, -1, -1, all));
    EXPECT_EQ(Values(all), Values(raw.coordinates));
    std::uint32_t count = 0;
    // The raw form has exactly one record, its own face member, so the pointer is valid only as
    // long as the object is.
    EXPECT_EQ(raw.GetFaceRecords(count), &raw.face);
    EXPECT_EQ(count, 1u);

    Box3 box;
    ASSERT_EQ(raw.EvaluateBox(&box, nullptr), 0u);
    // The triangles are (0, 1, 5) and (1, 2, 6). The pool reaches x = 3 and y = 2, so these limits
    // show that unused points do not widen the box.
    EXPECT_EQ(box.min.x, 0.0);
    EXPECT_EQ(box.max.x, 2.0) << "points 0, 1, 2, 5, 6 only";
    EXPECT_EQ(box.max.y, 1.0);
    Box3 total;
    RkgArray<Box3> boxes;
    // This box lies far from the data: if it were joined into the total, the minimum would be -5
    // and not 0.
    boxes.Append(Box3(Point3(-5, -5, -5), Point3(-4, -4, -4)));
    ASSERT_EQ(raw.EvaluateBoxes(&total, &boxes, nullptr), 0u);
    ASSERT_EQ(boxes.size, 3u) << "earlier boxes kept";
    // The new boxes follow the old one in entity order, so index 2 is the triangle (1, 2, 6),
    // which starts at x = 1.
    EXPECT_EQ(boxes.data[2].min.x, 1.0);
    EXPECT_EQ(total.min.x, 0.0) << "the union of the new boxes only";
    EXPECT_EQ(total.max.x, 2.0);

    ASSERT_EQ(raw.ComputeEntitySpheres(), 0u);
    // Each entity takes four floats, centre then radius. The first triangle's box is (0, 0)-(1,
    // 1), giving centre 0.5, 0.5 and half the diagonal, the root of 0.5, as radius.
    ASSERT_EQ(raw.entitySpheres.size, 8u);
    EXPECT_EQ(Values(raw.entitySpheres)[0], 0.5f);
    EXPECT_FLOAT_EQ(Values(raw.entitySpheres)[3], static_cast<float>(std::sqrt(0.5)));
    const std::vector<float> cached = Values(raw.entitySpheres);
    // Scaling moves the points but leaves two entities, so the next call returns 0 and keeps the
    // spheres measured before it.
    ASSERT_EQ(raw.Scale(10, 10, 10), 0u);
    EXPECT_EQ(raw.ComputeEntitySpheres(), 0u);
    EXPECT_EQ(Values(raw.entitySpheres), cached) << "the entity count decides, not the points";
}

// Goes through the three sources of the sphere in turn: the record's own, the one already known,
// and a fresh one from the box when forced.
TEST(StoredRawForm, BoundingSphereKnownRecordOrComputed) {
    RkgCountedPtr<RkPolyBrepData> data = Triangles(2);
    RkStoredSRawTessData raw;
    ASSERT_EQ(raw.SetFromPolyBrepData(0, *data, 1), 0u);
    // A new box has its minimum above its maximum, which is how the check below can tell that
    // nothing was written to it.
    Box3 box;
    // Radius exactly 0 is not known: with the record's sphere set, it is
    // copied and no box computed.
    raw.boundingSphere.radius = 0.0;
    raw.face.boundingSphere.center = Point3(7, 7, 7);
    raw.face.boundingSphere.radius = 3.0;
    ASSERT_EQ(raw.ComputeBoundingSphere(&box, false), 0u);
    EXPECT_EQ(raw.boundingSphere.radius, 3.0);
    EXPECT_EQ(raw.boundingSphere.center.x, 7.0);
    EXPECT_GT(box.min.x, box.max.x) << "box untouched";
    // Known and not forced: nothing.
    raw.face.boundingSphere.radius = 9.0;
    ASSERT_EQ(raw.ComputeBoundingSphere(&box, false), 0u);
    EXPECT_EQ(raw.boundingSphere.radius, 3.0);
    // Forced: from the box of the points (0,0)-(2,1).
    ASSERT_EQ(raw.ComputeBoundingSphere(&box, true), 0u);
    // The box measures 2 by 1, so the centre is (1, 0.5) and the radius is the root of 1 + 0.25. A
    // forced result goes to the record's sphere as well.
    EXPECT_EQ(raw.boundingSphere.center.x, 1.0);
    EXPECT_DOUBLE_EQ(raw.boundingSphere.radius, std::sqrt(1.25));
    EXPECT_EQ(raw.face.boundingSphere.radius, raw.boundingSphere.radius);
    EXPECT_EQ(box.max.x, 2.0);
    // Nothing to measure: refused, spheres unchanged.
    RkStoredSRawTessData empty;
    empty.face.boundingSphere.radius = -1.0;
    EXPECT_EQ(empty.ComputeBoundingSphere(&box, true), 0xFFFFFFFFu);
    EXPECT_EQ(empty.boundingSphere.radius, -1.0);
}

// CreateWireEdges has two results, chosen by kFlag0x20: without it every triangle is outlined,
// with it only the outer border is kept and cut at corners.
TEST(StoredRawForm, EntityWiresAndBorderWires) {
    // Two triangles of a unit square: as outlines, three 2-point pieces per
    // triangle, each triangle's last closing; as a border at 30 degrees, four
    // corners give four wires of 2.
    RkgCountedPtr<RkPolyBrepData> data(new RkPolyBrepData(GridPool(8), 0.01));
    data->Triangles.Append(TriangleOf(0, 1, 5));
    data->Triangles.Append(TriangleOf(0, 5, 4));
    data->ComputeUsedEntitiesFlag();
    RkStoredSRawTessData outlines;
    ASSERT_EQ(outlines.SetFromPolyBrepData(0, *data, 1), 0u);
    ASSERT_EQ(outlines.CreateWireEdges(), 0u);
    EXPECT_EQ(Values(outlines.face.wireSizes), (std::vector<std::uint16_t>{2, 2, 2 | 0x8000, 2, 2, 2 | 0x8000}));
    // Triangle (0, 1, 5) gives the pieces 0-3, 3-15 and 15-0. The diagonal 0-15 belongs to both
    // triangles and so appears twice, once in each direction.
    EXPECT_EQ(Values(outlines.wireIndices), (std::vector<std::uint32_t>{0, 3, 3, 15, 15, 0, 0, 15, 15, 12, 12, 0}));
    EXPECT_EQ(Values(outlines.face.wireEdgeNumbers), std::vector<std::uint32_t>(6, 0xFFFFFFFF));
    EXPECT_TRUE(storedtest::StoredLayoutHolds(outlines));

    // The first fill took over its pool's storage, so the border case needs a source of its own.
    RkgCountedPtr<RkPolyBrepData> same(new RkPolyBrepData(GridPool(8), 0.01));
    same->Triangles.Append(TriangleOf(0, 1, 5));
    same->Triangles.Append(TriangleOf(0, 5, 4));
    same->ComputeUsedEntitiesFlag();
    RkStoredSRawTessData border;
    ASSERT_EQ(border.SetFromPolyBrepData(0, *same, 1), 0u);
    // The flag is added to those already set, and must be in place before the wires are made.
    border.SetFlags(static_cast<std::uint16_t>(border.GetFlags() | RkStoredTessData::kFlag0x20));
    ASSERT_EQ(border.CreateWireEdges(), 0u);
    // Only the four outer sides remain, as the shared diagonal is not part of the border. Each
    // corner turns by 90 degrees, more than 30, and starts a new wire.
    ASSERT_EQ(border.face.wireSizes.size, 4u);
    EXPECT_EQ(border.wireIndices.size, 8u);
    EXPECT_EQ(border.face.wireSizes.data[3], 2 | 0x8000) << "the loop's last wire closes it";
    EXPECT_EQ(border.wireIndices.data[0], border.wireIndices.data[7]) << "the loop comes back to its start";
    EXPECT_TRUE(storedtest::StoredLayoutHolds(border));

    // A 3 x 1 strip of squares: each long side stays one wire of 4 points.
    RkgCountedPtr<RkPolyBrepData> strip(new RkPolyBrepData(GridPool(8), 0.01));
    for (std::uint32_t i = 0; i < 3; ++i) {
        strip->Triangles.Append(TriangleOf(i, i + 1, i + 5));
        strip->Triangles.Append(TriangleOf(i, i + 5, i + 4));
    }
    strip->ComputeUsedEntitiesFlag();
    RkStoredSRawTessData sides;
    ASSERT_EQ(sides.SetFromPolyBrepData(0, *strip, 1), 0u);
    sides.SetFlags(static_cast<std::uint16_t>(sides.GetFlags() | RkStoredTessData::kFlag0x20));
    ASSERT_EQ(sides.CreateWireEdges(), 0u);
    // Points 1 and 2 lie straight between the corners and do not cut the side. The loop runs 0 to
    // 9, up to 21, back to 12 and down to 0; a corner is stored twice, as the end of one wire and
    // the start of the next.
    EXPECT_EQ(Values(sides.face.wireSizes), (std::vector<std::uint16_t>{4, 2, 4, 2 | 0x8000}));
    EXPECT_EQ(Values(sides.wireIndices),
              (std::vector<std::uint32_t>{0, 3, 6, 9, 9, 21, 21, 18, 15, 12, 12, 0}));
    EXPECT_TRUE(storedtest::StoredLayoutHolds(sides));

    RkStoredSRawTessData none;
    EXPECT_EQ(none.face.BuildEntityEdgeWires(none), 0xFFFFFFFFu);
    EXPECT_EQ(none.face.wireSizes.size, 0u);
}

// The deferred form holds poly data in source and answers from it until a conversion fills the
// record and lets the source go. The test takes it through three states: no source, a source that
// converts, and a source that is refused.
TEST(StoredRawForm, PolyFaceFormAnswersFromItsSource) {
    RkStoredSRawTessDataPolyFace empty;
    EXPECT_EQ(empty.GetType(), 1000223u);
    EXPECT_TRUE(empty.IsOfType(1000217));
    EXPECT_EQ(empty.GetNumberOfTriangles(), 0u);
    EXPECT_EQ(empty.GetNumberOfTriangulatedEntries(), 0u);
    Box3 box;
    // Success here does not mean that a box was computed: without a source the call returns 0 and
    // the box stays inverted.
    EXPECT_EQ(empty.EvaluateBox(&box, nullptr), 0u);
    EXPECT_GT(box.min.x, box.max.x);
    // The plain raw form refuses this call when it is empty, while the deferred form returns 0 and
    // leaves its radius at -1.
    EXPECT_EQ(empty.ComputeBoundingSphere(&box, true), 0u);
    EXPECT_EQ(empty.boundingSphere.radius, -1.0);
    // With no source this returns 0 although nothing was converted, so IsConverted is the one to
    // ask. MakePolyFaces reports the same state as a failure.
    EXPECT_EQ(empty.ConvertSource(), 0u);
    EXPECT_FALSE(empty.IsConverted());
    RkgCountedPtr<RkAnyTessData> out(new RkStoredSRawTessData);
    RkAnyTessData* const before = out.GetPointer();
    // A caller has to compare the pointer, since status 0 does not promise a new object.
    EXPECT_EQ(empty.Duplicate(out), 0u);
    EXPECT_EQ(out.GetPointer(), before) << "out unchanged";
    std::FILE* file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    std::uint32_t total = 0;
    EXPECT_EQ(empty.RecordFileOffset(file, &total), 0);
    EXPECT_EQ(total, 0u);
    // Nothing is written and no bytes are counted, so the file position stays at the start.
    EXPECT_EQ(std::ftell(file), 0L);
    std::fclose(file);
    EXPECT_EQ(empty.MakePolyFaces(), 0xFFFFFFFFu);
    Rk3DTessData prc;
    EXPECT_EQ(empty.ConvertTo(RkGraphicsRequest(), prc), 0xFFFFFFFFu);
    EXPECT_THROW(empty.Scale(2, 2, 2), RkStrongAssertFailed);

    RkStoredSRawTessDataPolyFace held;
    held.source = Triangles(3);
    held.styleIndex = 7;
    EXPECT_EQ(held.GetNumberOfTriangles(), 3u);
    EXPECT_EQ(held.GetNumberOfTriangulatedEntries(), 3u);
    // The three triangles reach x = 3, and scaling x by 2 before conversion takes the box to 6.
    ASSERT_EQ(held.Scale(2, 1, 1), 0u);
    ASSERT_EQ(held.EvaluateBox(&box, nullptr), 0u);
    EXPECT_EQ(box.max.x, 6.0) << "the source's pool was scaled";
    // A copy before conversion keeps the source (deeply) and the style.
    RkgCountedPtr<RkAnyTessData> copy;
    ASSERT_EQ(held.Duplicate(copy), 0u);
    auto* deferred = dynamic_cast<RkStoredSRawTessDataPolyFace*>(copy.GetPointer());
    ASSERT_NE(deferred, nullptr);
    EXPECT_EQ(deferred->styleIndex, 7);
    ASSERT_TRUE(deferred->source);
    // Conversion takes the points out of its source, so a source shared with the copy would leave
    // the copy without any.
    EXPECT_NE(deferred->source.GetPointer(), held.source.GetPointer());
    ASSERT_EQ(held.MakePolyFaces(), 0u);
    EXPECT_TRUE(held.IsConverted());
    EXPECT_FALSE(held.source);
    // Without style ranges one attribute serves all three triangles. Only a source with ranges
    // gets one per entity.
    EXPECT_EQ(Values(held.face.lineAttributes), (std::vector<std::uint16_t>{7}));
    EXPECT_EQ(held.GetNumberOfTriangulatedEntries(), 3u);
    EXPECT_TRUE(storedtest::StoredLayoutHolds(held));
    EXPECT_EQ(held.MakePolyFaces(), 0u) << "converted once, for good";
    // The copy converts on its own.
    EXPECT_EQ(deferred->ConvertTo(RkGraphicsRequest(), prc), 0u);
    EXPECT_TRUE(deferred->IsConverted());
    EXPECT_EQ(prc.faceRecords.size, 1u);
    EXPECT_EQ(prc.Coordinates().size, 36u);

    // A source the fill refuses stays held, and every conversion fails.
    RkStoredSRawTessDataPolyFace refused;
    refused.source = Triangles(2);
    // Two triangles are entities 0 and 1, so a range ending at 2 is past the end and the fill
    // refuses it.
    refused.source->StyleRanges.Append(Range(0, 2, 1));
    EXPECT_EQ(refused.MakePolyFaces(), 0xFFFFFFFFu);
    EXPECT_FALSE(refused.IsConverted());
    ASSERT_TRUE(refused.source);
    EXPECT_EQ(refused.source->pool->Coordinates.size, 36u);
    EXPECT_EQ(refused.ConvertTo(RkGraphicsRequest(), prc), 0xFFFFFFFFu);
    // After the failure the count still comes from the source, which is why it must stay held.
    EXPECT_EQ(refused.GetNumberOfTriangulatedEntries(), 2u);
}

// Covers two ways in which a stored tessellation reaches a model: made from poly data by
// CreateFromPolyBrepData, and duplicated when a faceted item is copied.
TEST(StoredRawForm, ModelsFromPolyDataAndCopiesOfFacetedItems) {
    RkgCountedPtr<RkPolyBrepData> data = Triangles(2);
    RkPolyBrepModel* out = nullptr;
    ASSERT_EQ(RkPolyBrepModel::CreateFromPolyBrepData(data.GetPointer(), 1000029, out), 0u);
    ASSERT_NE(out, nullptr);
    // The model arrives as a plain pointer, and holding it here lets it be released when the test
    // ends.
    const RkgCountedPtr<RkPolyBrepModel> model(out);
    const RkgCountedPtr<RkAnyTessData>& stored = model->GetStoredTessellation();
    ASSERT_TRUE(stored);
    EXPECT_TRUE(stored->IsOfType(1000217));
    EXPECT_EQ(stored->GetNumberOfTriangulatedEntries(), 2u);

    RkgCountedPtr<RkPolyBrepData> bad = Triangles(2);
    bad->StyleRanges.Append(Range(1, 5, 3));
    // Any value but null will do, as it is never followed: it shows that a failed call sets the
    // pointer to null itself.
    out = reinterpret_cast<RkPolyBrepModel*>(&out);
    EXPECT_EQ(RkPolyBrepModel::CreateFromPolyBrepData(bad.GetPointer(), 1000029, out), 0xFFFFFFFFu);
    EXPECT_EQ(out, nullptr);

    // A faceted item's copy duplicates its raw tessellation, spheres and
    // record included.
    RkgCountedPtr<RkStoredSRawTessData> raw(new RkStoredSRawTessData);
    // The source is a temporary that ends with this statement. The raw data can outlive it because
    // the fill took over the pool's storage.
    ASSERT_EQ(raw->SetFromPolyBrepData(4, *Triangles(3), 1), 0u);
    raw->face.vertexColors.Append(0);
    raw->face.vertexColors.Append(255);
    raw->boundingSphere.radius = 2.5;
    raw->SetCreaseAngle(25.8419);
    ASSERT_EQ(raw->ComputeEntitySpheres(), 0u);
    const RkOldPolyBrep item(raw.GetPointer(), nullptr);
    // The copy constructor is what does the duplication under test.
    const RkOldPolyBrep copied(item);
    const RkgCountedPtr<RkAnyTessData>& dup = copied.GetStoredTessellation();
    ASSERT_TRUE(dup);
    ASSERT_NE(dup.GetPointer(), raw.GetPointer());
    const auto* twin = dynamic_cast<const RkStoredSRawTessData*>(dup.GetPointer());
    ASSERT_NE(twin, nullptr);
    EXPECT_EQ(Values(twin->coordinates), Values(raw->coordinates));
    // Equal values in separate arrays mean that a later change to one item cannot reach the other.
    EXPECT_NE(twin->coordinates.data, raw->coordinates.data);
    EXPECT_EQ(Values(twin->triangulatedIndices), Values(raw->triangulatedIndices));
    EXPECT_EQ(Values(twin->face.lineAttributes), (std::vector<std::uint16_t>{4}));
    EXPECT_EQ(Values(twin->face.vertexColors), (std::vector<std::uint8_t>{0, 255}));
    EXPECT_EQ(Values(twin->entitySpheres), Values(raw->entitySpheres));
    EXPECT_EQ(twin->boundingSphere.radius, 2.5);
    EXPECT_EQ(twin->GetCreaseAngle(), 25.8419);
    EXPECT_EQ(twin->GetFlags(), raw->GetFlags());
    EXPECT_TRUE(storedtest::StoredLayoutHolds(*twin));
}

// The same copy constructor with a calculated tessellation, whose records are an array of faces
// and not a single member.
TEST(StoredRawForm, FacetedCopiesDuplicateCalculatedTessellationsToo) {
    RkgCountedPtr<RkCalcArrayOfSolidFaceTessData> calc(new RkCalcArrayOfSolidFaceTessData);
    storedtest::FillTwoFaces(*calc);
    calc->SetCreaseAngle(12.5);
    const RkOldPolyBrep item(calc.GetPointer(), nullptr);
    const RkOldPolyBrep copied(item);
    const RkgCountedPtr<RkAnyTessData>& dup = copied.GetStoredTessellation();
    ASSERT_TRUE(dup);
    ASSERT_NE(dup.GetPointer(), calc.GetPointer());
    ASSERT_TRUE(dup->IsOfType(calc->GetType())) << "the copy keeps its class";
    // The static cast relies on the type check just above, which ends the test if the copy has
    // another class.
    const auto& twin = static_cast<const RkStoredSCalcTessData&>(*dup);
    EXPECT_EQ(Values(twin.coordinates), Values(calc->coordinates));
    EXPECT_NE(twin.coordinates.data, calc->coordinates.data);
    EXPECT_EQ(Values(twin.triangulatedIndices), Values(calc->triangulatedIndices));
    EXPECT_EQ(Values(twin.wireIndices), Values(calc->wireIndices));
    ASSERT_EQ(twin.faces.size, calc->faces.size);
    EXPECT_EQ(twin.GetCreaseAngle(), 12.5);
    EXPECT_TRUE(storedtest::StoredLayoutHolds(twin));
}

// Each case fills a record with one fan of four points, asks for texture coordinates, and compares
// everything the call may rewrite. The refused cases must come out exactly as they went in.
TEST(StoredRawForm, TextureCoordinatesRewriteTheRecordIntoTheTexturedLayout) {
    const struct Case {
        const char* label;
        std::uint32_t mode;
        std::uint16_t kinds;
        std::vector<float> points;
        bool texturesBefore;
        // Status 0 covers two outcomes: the record was rewritten, or the points lie on one line
        // and it was left as it was.
        std::uint32_t status;
        // Points are scaled to the extent of the fan: in the 2 x 1 rectangle, (2, 1) becomes (1,
        // 1) and (2, 0) becomes (1, 0).
        std::vector<float> textures;
        std::uint16_t kindsAfter;
        // A rewritten vertex has normal, texture and point index in that order. Texture indices
        // step by 2, as each is the offset of a pair, so the third vertex is 0, 4, 6 and the fan
        // grows from 8 entries to 12.
        std::vector<std::uint32_t> indicesAfter;
    } cases[] = {
        {"a fan of 4 over a 2 x 1 rectangle",
         1, 0x0004, {0, 0, 0, 2, 0, 0, 2, 1, 0, 0, 1, 0}, false, 0,
         {0, 0, 1, 0, 1, 1, 0, 1}, 0x0400, {0, 0, 0, 0, 2, 3, 0, 4, 6, 0, 6, 9}},
        {"mode 2", 2, 0x0004, {0, 0, 0, 2, 0, 0, 2, 1, 0, 0, 1, 0}, false, 0xFFFFFFFF,
         {}, 0x0004, {0, 0, 0, 3, 0, 6, 0, 9}},
        {"texture coordinates already there", 1, 0x0004, {0, 0, 0, 2, 0, 0, 2, 1, 0, 0, 1, 0}, true, 0xFFFFFFFF,
         {5, 5}, 0x0004, {0, 0, 0, 3, 0, 6, 0, 9}},
        {"a textured fan keeps everything", 1, 0x0400, {0, 0, 0, 2, 0, 0, 2, 1, 0, 0, 1, 0}, false, 0xFFFFFFFF,
         {}, 0x0400, {0, 0, 0, 3, 0, 6, 0, 9}},
        {"points on one line give no coordinates", 1, 0x0004, {0, 0, 0, 1, 0, 0, 2, 0, 0, 3, 0, 0}, false, 0,
         {}, 0x0004, {0, 0, 0, 3, 0, 6, 0, 9}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const RkgCountedPtr<RkStoredSRawTessData> raw(new RkStoredSRawTessData);
        storedtest::Fill(raw->coordinates, c.points);
        storedtest::Fill(raw->normals, {0.0f, 0.0f, 1.0f});
        // The layout before the call: a normal and a point index for each of the four vertices.
        storedtest::Fill(raw->triangulatedIndices, {0u, 0u, 0u, 3u, 0u, 6u, 0u, 9u});
        if (c.texturesBefore) {
            storedtest::Fill(raw->textureCoordinates, {5.0f, 5.0f});
        }
        raw->face.usedEntities = c.kinds;
        // One fan, followed by its number of vertices.
        storedtest::Fill(raw->face.triangulatedSizes, {1u, 4u});
        EXPECT_EQ(raw->GenerateTextureCoordinates(c.mode), c.status);
        EXPECT_EQ(Values(raw->textureCoordinates), c.textures);
        EXPECT_EQ(raw->face.usedEntities, c.kindsAfter);
        EXPECT_EQ(Values(raw->triangulatedIndices), c.indicesAfter);
        // The count becomes 1 only when the call itself turns the plain fan into a textured one; a
        // fan marked as textured from the start is refused and keeps 0.
        EXPECT_EQ(raw->face.textureIndexCount, c.kindsAfter == 0x0400 && c.kinds == 0x0004 ? 1 : 0);
    }
}
