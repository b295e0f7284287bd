// One-entry editing of fan, strip and index-array vertices, reversed copies
// of one-normal poly faces, and what a poly face's triangulation holds.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tessellation/containers/RkPolyFace.h"
#include "tessellation/containers/RkTessDataTriangulated.h"
#include "tessellation/polybrep/PolyBrepEntityIndexEditing.h"

namespace {

// The value an appended entry holds in the half that was not given: a new point has this as its
// normal, and a new normal has it as its point.
constexpr std::uint32_t kNone = 0xFFFFFFFF;

std::vector<std::uint32_t> PointsOf(const RkgArray<PointNormalIndex>& a) {
    std::vector<std::uint32_t> v;
    for (std::uint32_t i = 0; i < a.size; ++i) {
        v.push_back(a.data[i].point);
    }
    return v;
}

std::vector<std::uint32_t> NormalsOf(const RkgArray<PointNormalIndex>& a) {
    std::vector<std::uint32_t> v;
    for (std::uint32_t i = 0; i < a.size; ++i) {
        v.push_back(a.data[i].normal);
    }
    return v;
}

// Copies the range from data to data + size, so an empty array gives an empty vector. LoopsOf
// needs that for faces with an empty loop.
std::vector<std::uint32_t> ValuesOf(const RkgArray<std::uint32_t>& a) { return {a.data, a.data + a.size}; }

// Points are 0, 3, 6 and normals 0, 30, 60. Because they differ after the first entry, an edit
// that hits the wrong half of a pair shows up in the comparison.
RkgArray<PointNormalIndex> ThreeEntries() {
    RkgArray<PointNormalIndex> a;
    for (std::uint32_t k = 0; k < 3; ++k) {
        a.Append(PointNormalIndex{3 * k, 30 * k});
    }
    return a;
}

// The result has two meanings: for a position inside the array it is the value just set, otherwise
// the position of the appended entry. Here 99 means entry 1 or 2 was changed in place, and 3 is
// the old size, where the new entry went.
TEST(PolyBrepIndexEditing, AnEntryInsideIsSetAndAnyOtherPositionAppends) {
    struct Row {
        std::string name;
        bool normal;
        std::int32_t i;
        std::uint32_t result;
        std::vector<std::uint32_t> points;
        std::vector<std::uint32_t> normals;
    };
    const std::vector<Row> rows = {
        {"point of entry 1", false, 1, 99, {0, 99, 6}, {0, 30, 60}},
        {"normal of entry 2", true, 2, 99, {0, 3, 6}, {0, 30, 99}},
        {"point past the end", false, 7, 3, {0, 3, 6, 99}, {0, 30, 60, kNone}},
        {"point at the size", false, 3, 3, {0, 3, 6, 99}, {0, 30, 60, kNone}},
        {"point at -1", false, -1, 3, {0, 3, 6, 99}, {0, 30, 60, kNone}},
        {"normal at the lowest int", true, INT32_MIN, 3, {0, 3, 6, kNone}, {0, 30, 60, 99}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // A fresh array for each row, since an append would move the end that the next row relies
        // on.
        RkgArray<PointNormalIndex> a = ThreeEntries();
        const std::uint32_t got = row.normal ? SetNormalIndex(a, row.i, 99) : SetPointIndex(a, row.i, 99);
        EXPECT_EQ(got, row.result);
        EXPECT_EQ(PointsOf(a), row.points);
        EXPECT_EQ(NormalsOf(a), row.normals);
    }
    RkgArray<PointNormalIndex> empty;
    // Position 0 is already outside an empty array, so the entry is appended and its position 0
    // comes back, not the value 12.
    EXPECT_EQ(SetNormalIndex(empty, 0, 12), 0u);
    EXPECT_EQ(PointsOf(empty), std::vector<std::uint32_t>{kNone});
    EXPECT_EQ(NormalsOf(empty), std::vector<std::uint32_t>{12});
}

TEST(PolyBrepIndexEditing, EntityFormsEditTheirOwnIndexArrays) {
    RkTriangleFan fan;
    fan.Indices = ThreeEntries();
    EXPECT_EQ(SetPointIndex(fan, 0, 9), 9u);
    // Position 5 lies past the three entries. The new one goes directly after them at 3, without
    // filling the gap.
    EXPECT_EQ(SetNormalIndex(fan, 5, 8), 3u);
    EXPECT_EQ(PointsOf(fan.Indices), (std::vector<std::uint32_t>{9, 3, 6, kNone}));
    EXPECT_EQ(NormalsOf(fan.Indices), (std::vector<std::uint32_t>{0, 30, 60, 8}));

    RkTriangleStripe strip;
    strip.Indices = ThreeEntries();
    EXPECT_EQ(SetNormalIndex(strip, 1, 7), 7u);
    EXPECT_EQ(SetPointIndex(strip, -2, 4), 3u);
    EXPECT_EQ(PointsOf(strip.Indices), (std::vector<std::uint32_t>{0, 3, 6, 4}));
    EXPECT_EQ(NormalsOf(strip.Indices), (std::vector<std::uint32_t>{0, 7, 60, kNone}));

    // One-normal forms: plain point offsets, normals left alone.
    RkTriangleFanNoNormal plainFan;
    RkTriangleStripeNoNormal plainStrip;
    for (const std::uint32_t p : {0u, 3u, 6u}) {
        plainFan.PointIndices.Append(p);
        plainStrip.PointIndices.Append(p);
    }
    for (const float f : {0.0f, 0.0f, 1.0f}) {
        plainFan.Normals.Append(f);
        plainStrip.Normals.Append(f);
    }
    // Position 2 is inside, so the value 15 comes back. The next call uses position 3, which
    // equals the size, so it appends 18 and returns 3.
    EXPECT_EQ(SetPointIndex(plainFan, 2, 15), 15u);
    EXPECT_EQ(SetPointIndex(plainFan, 3, 18), 3u);
    EXPECT_EQ(SetPointIndex(plainStrip, -1, 21), 3u);
    EXPECT_EQ(ValuesOf(plainFan.PointIndices), (std::vector<std::uint32_t>{0, 3, 15, 18}));
    EXPECT_EQ(ValuesOf(plainStrip.PointIndices), (std::vector<std::uint32_t>{0, 3, 6, 21}));
    // Still the three floats of one normal although the fan now has four points: appending a point
    // adds no normal for it.
    EXPECT_EQ(plainFan.Normals.size, 3u);
    EXPECT_EQ(plainStrip.Normals.size, 3u);
}

// Stores the loop entries as they are given, without the factor 3. Reversal only moves them
// around, so they need not be valid pool offsets.
RkPolyFaceNoNormal FaceOf(const std::vector<std::vector<std::uint32_t>>& loops, float nx, float ny, float nz) {
    RkPolyFaceNoNormal face;
    for (const auto& loop : loops) {
        RkgArray<std::uint32_t> entries;
        for (const std::uint32_t p : loop) {
            entries.Append(p);
        }
        face.Loops.Append(entries);
    }
    face.Normal[0] = nx;
    face.Normal[1] = ny;
    face.Normal[2] = nz;
    return face;
}

std::vector<std::vector<std::uint32_t>> LoopsOf(const RkPolyFaceNoNormal& face) {
    std::vector<std::vector<std::uint32_t>> loops;
    for (std::uint32_t l = 0; l < face.Loops.size; ++l) {
        loops.push_back(ValuesOf(face.Loops.data[l]));
    }
    return loops;
}

TEST(PolyBrepIndexEditing, AReversedCopyRunsEveryLoopBackAndTurnsTheNormal) {
    // Loops of odd and even length cover reversal with and without a middle entry. The empty third
    // loop must stay as an empty loop, so the loop count remains 3.
    const RkPolyFaceNoNormal source = FaceOf({{4, 7, 9}, {12, 15, 18, 21}, {}}, 0.0f, 0.0f, 1.0f);
    // The target's own loops are replaced, its triangulation kept.
    RkPolyFaceNoNormal target = FaceOf({{1}, {2}, {3}, {4}, {5}}, 5.0f, 5.0f, 5.0f);
    const RkgCountedPtr<RkTessDataTriangulatedNoNormal> kept(new RkTessDataTriangulatedNoNormal);
    target.Triangulation = kept;
    EXPECT_EQ(RkPolyFaceNoNormal::CopyReversed(source, target), 0);
    EXPECT_EQ(LoopsOf(target), (std::vector<std::vector<std::uint32_t>>{{9, 7, 4}, {21, 18, 15, 12}, {}}));
    // This is the source's normal negated. The target's own 5s are overwritten along with its five
    // loops.
    EXPECT_EQ(target.Normal[2], -1.0f);
    EXPECT_EQ(target.Triangulation, kept);

    RkPolyFaceNoNormal back;
    // Reversing twice restores the source's loops and normal, which shows that no entry is lost or
    // changed on the way.
    EXPECT_EQ(RkPolyFaceNoNormal::CopyReversed(target, back), 0);
    EXPECT_EQ(LoopsOf(back), LoopsOf(source));
    EXPECT_EQ(back.Normal[2], 1.0f);

    // Onto itself: read before written.
    RkPolyFaceNoNormal self = source;
    // Source and target are the same face, so the loops must turn exactly once and the normal must
    // go from 1 to -1 and not back again.
    EXPECT_EQ(RkPolyFaceNoNormal::CopyReversed(self, self), 0);
    EXPECT_EQ(LoopsOf(self), LoopsOf(target));
    EXPECT_EQ(self.Normal[2], -1.0f);

    RkgArray<std::uint32_t> run;
    for (const std::uint32_t p : {1u, 2u, 3u, 4u}) {
        run.Append(p);
    }
    // Input and output are the same array. Copying entry by entry from the far end would overwrite
    // values still to be read and give {4, 3, 3, 4}.
    EXPECT_EQ(ReverseIndexArray(run, run), 0);
    EXPECT_EQ(ValuesOf(run), (std::vector<std::uint32_t>{4, 3, 2, 1}));
}

// The count adds up the sizes of all three arrays: one fan, one strip and two triangles make 4.
// The fan and strip have no vertices and still count, so having entities does not mean having
// triangles to draw.
TEST(PolyBrepIndexEditing, ATriangulationCountsEveryEntityKind) {
    RkTessDataTriangulated with;
    RkTessDataTriangulatedNoNormal one;
    EXPECT_EQ(with.GetNumberOfEntities(), 0u);
    EXPECT_FALSE(one.HasEntities());
    with.Fans.Append(RkTriangleFan());
    EXPECT_TRUE(with.HasEntities());
    with.Strips.Append(RkTriangleStripe());
    with.Triangles.Append(TriangleIndices());
    with.Triangles.Append(TriangleIndices());
    EXPECT_EQ(with.GetNumberOfEntities(), 4u);
    one.Strips.Append(RkTriangleStripeNoNormal());
    EXPECT_TRUE(one.HasEntities());
    EXPECT_EQ(one.GetNumberOfEntities(), 1u);
}

}  // namespace
