// The entity bounds iterator: the outline of every triangle, fan and strip
// of a face, the layouts it reads, and its current index.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "FaceRecordBuilder.h"
#include "rkgeom/core/RkStrongAssertFailed.h"
#include "tessellation/prc/Rk3DTessData.h"
#include "tessellation/prc/RkTessDataIteratorEntitiesBounds.h"

namespace {

using facetest::FaceRow;
using Points = std::vector<std::uint32_t>;

// Returned by GetNext once nothing is left; a delivered outline returns 0.
constexpr std::uint32_t kEnd = 0xFFFFFFFF;
// Flag set in the size word of a fan or strip whose vertices share one normal: 3 | kSingle still
// means three vertices.
constexpr std::uint32_t kSingle = FaceTessSingleNormal;

// Entries of a fan or strip with a normal per vertex: (normal, point) each,
// the normals numbered apart from the points.
Points PerVertex(const Points& points) {
    // Points {10, 11} become 910, 10, 911, 11, so a normal mistaken for a point shows up in the
    // outline.
    Points entries;
    for (const std::uint32_t p : points) {
        entries.push_back(900 + p);
        entries.push_back(p);
    }
    return entries;
}

// The same with a single normal: the normal, then the points (T textures
// before each point).
Points SingleNormal(const Points& points, std::uint32_t textures = 0) {
    // Points {30, 33} with two textures become 999, 800, 801, 30, 800, 801, 33; the normal appears
    // once, at the front.
    Points entries{999};
    for (const std::uint32_t p : points) {
        for (std::uint32_t t = 0; t < textures; ++t) {
            entries.push_back(800 + t);
        }
        entries.push_back(p);
    }
    return entries;
}

// The runs must come in the order in which the size words describe the entities, because nothing
// in the entries marks where one ends.
Points Join(std::vector<Points> runs) {
    Points all;
    for (const Points& run : runs) {
        all.insert(all.end(), run.begin(), run.end());
    }
    return all;
}

// The two lists run in parallel: indices[i] is the current index read right after bounds[i] was
// delivered.
struct Delivered {
    std::vector<Points> bounds;
    Points indices;
};

Delivered Drain(RkTessDataIteratorEntitiesBounds& it) {
    Delivered out;
    RkgArray<std::uint32_t> bound;
    while (it.GetNext(bound) == 0) {
        // Copied out, since the next GetNext call refills the same array.
        out.bounds.emplace_back(bound.data, bound.data + bound.size);
        out.indices.push_back(it.GetCurrentIndex());
    }
    EXPECT_EQ(bound.size, 0u) << "the end empties the output";
    return out;
}

}  // namespace

// A strip's outline takes its odd positions upwards, then its even ones downwards: 10 to 14 give
// 11, 13, 14, 12, 10. Fans and triangles keep their stored order. The current index does not
// simply count outlines: two triangles followed by two fans report 0, 1, 1, 2.
TEST(RkTessDataIteratorEntitiesBounds, HandsOutTheOutlineOfEveryEntity) {
    const struct {
        const char* what;
        FaceRow row;
        std::vector<Points> bounds;
        Points indices;
    } cases[] = {
        {"triangle", {0x0002, {1}, {0, 3, 3, 9, 6, 6}}, {{3, 9, 6}}, {0}},
        {"strip of 5", {0x0008, {1, 5}, PerVertex({10, 11, 12, 13, 14})}, {{11, 13, 14, 12, 10}}, {0}},
        {"strip of 4", {0x0008, {1, 4}, PerVertex({10, 11, 12, 13})}, {{11, 13, 12, 10}}, {0}},
        {"strip of 3", {0x0008, {1, 3}, PerVertex({10, 11, 12})}, {{11, 12, 10}}, {0}},
        {"fan of 4", {0x0004, {1, 4}, PerVertex({10, 11, 12, 13})}, {{10, 11, 12, 13}}, {0}},
        {"plain strip of 2 passed over",
         {0x0008, {2, 2, 3}, Join({PerVertex({20, 21}), PerVertex({10, 11, 12})})},
         {{11, 12, 10}},
         // The passed strip moves the index off 0xFFFFFFFF, to 0.
         {0}},
        {"one-normal strip of 2 handed out", {0x0080, {1, 2}, PerVertex({10, 11})}, {{11, 10}}, {0}},
        {"fan of 1", {0x0004, {1, 1}, PerVertex({10})}, {{10}}, {0}},
        {"single-normal textured fan, T = 2",
         {0x4000, {2, 3 | kSingle, 1 | kSingle}, Join({SingleNormal({30, 33, 36}, 2), SingleNormal({42}, 2)}), 0, 2},
         {{30, 33, 36}, {42}},
         {0, 1}},
        {"single-normal strip of 5",
         {0x0080, {2, 5 | kSingle, 3 | kSingle}, Join({SingleNormal({10, 11, 12, 13, 14}), SingleNormal({20, 21, 22})})},
         {{11, 13, 14, 12, 10}, {21, 22, 20}},
         {0, 1}},
        {"two triangles, then two fans",
         {0x0006, {2, 2, 3, 3},
          Join({{0, 1, 0, 2, 0, 3}, {0, 4, 0, 5, 0, 6}, PerVertex({7, 8, 9}), PerVertex({10, 11, 12})})},
         {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}, {10, 11, 12}},
         {0, 1, 1, 2}},
        {"no triangle", {0x0002, {0}, {}}, {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Rk3DTessData tess;
        // 1000 points and normals make 3000 floats each, so the highest entry used, 999, stays in
        // range.
        facetest::AddPointsAndNormals(tess, 1000);
        FaceRow row = c.row;
        // Puts five zero entries before the face, so an iterator that ignored the start would
        // deliver wrong points.
        row.start = 5;
        facetest::AddFace(tess, row);
        const RkFaceTessData& face = tess.faceRecords.data[0];
        // Raw pointers carry no array lengths; the test below passes the tessellation itself,
        // whose index array has a size to check against.
        RkTessDataIteratorEntitiesBounds it(face, tess.Coordinates().data, nullptr, tess.triangulatedIndices.data,
                                            RkTessDataIterator::kNoStyle, 0);
        const Delivered first = Drain(it);
        EXPECT_EQ(first.bounds, c.bounds);
        EXPECT_EQ(first.indices, c.indices);
        RkgArray<std::uint32_t> bound;
        // Filled beforehand, so the size of 0 shows that a call at the end clears the output too.
        bound.Append(7u);
        EXPECT_EQ(it.GetNext(bound), kEnd) << "stays at the end";
        EXPECT_EQ(bound.size, 0u);
        // A restart delivers the same bounds again.
        it.Reinit(RkTessDataIterator::kNoStyle, 0);
        EXPECT_EQ(Drain(it).bounds, c.bounds);
    }
}

TEST(RkTessDataIteratorEntitiesBounds, ReadsOfABoundTessellationStayInsideItsIndices) {
    // The face promises a strip whose entries the tessellation does not hold.
    Rk3DTessData tess;
    facetest::AddPointsAndNormals(tess, 10);
    // A strip of 5 with a normal per vertex needs ten entries and only six are placed, so the
    // first GetNext already raises instead of delivering a partial outline.
    facetest::AddFace(tess, {0x0008, {1, 5}, PerVertex({0, 3, 6})});
    RkTessDataIteratorEntitiesBounds it(tess.faceRecords.data[0], tess, RkTessDataIterator::kNoStyle, 0);
    RkgArray<std::uint32_t> bound;
    EXPECT_THROW(it.GetNext(bound), RkStrongAssertFailed);
}
