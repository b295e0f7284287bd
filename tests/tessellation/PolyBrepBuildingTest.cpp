// Building poly B-rep data from a face tessellation array and from a stored
// 3D tessellation.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "rkgeom/core/RkStrongAssertFailed.h"
#include "tessellation/containers/RkArrayOfTessData.h"
#include "tessellation/containers/RkPolyBrepData.h"
#include "tessellation/stored/RkSolidFaceTessData.h"
#include "tessellation/stored/RkStoredTessData.h"
#include "StoredLayoutCheck.h"

namespace {

// ---------------------------------------------------------------------------
// From a face tessellation array

// Point p of the source pool is (p, 2p, 3p); normal q is (q, -q, 0.5).
RkgCountedPtr<RkNormalizedPoolOfPoints> MakeNormalizedPool(std::uint32_t points, std::uint32_t normals) {
    // Each coordinate is derived from its point or normal number, so after a conversion the values
    // tell which old element landed in a slot. The numbers used stay small enough to be exact in a
    // float, which allows comparison with EXPECT_EQ.
    RkgCountedPtr<RkNormalizedPoolOfPoints> pool(new RkNormalizedPoolOfPoints);
    for (std::uint32_t p = 0; p < points; ++p) {
        pool->Coordinates.Append(static_cast<float>(p));
        pool->Coordinates.Append(static_cast<float>(2 * p));
        pool->Coordinates.Append(static_cast<float>(3 * p));
    }
    for (std::uint32_t q = 0; q < normals; ++q) {
        pool->NormalCoordinates.Append(static_cast<float>(q));
        pool->NormalCoordinates.Append(-static_cast<float>(q));
        pool->NormalCoordinates.Append(0.5f);
    }
    return pool;
}

// A triangle by point numbers; normal numbers are the point numbers + 1.
using Corners = std::vector<std::uint32_t>;

// Corners hold float offsets, three per element, so {900, 5, 400} gives points 2700, 15, 1200 and
// normals 2703, 18, 1203. The shift by one makes a mix-up of point and normal visible, and it
// requires the pool to have at least one more normal than the highest point number used.
TriangleIndices MakeTriangle(const Corners& points) {
    TriangleIndices t;
    t.SetPoints(3 * points[0], 3 * points[1], 3 * points[2]);
    t.SetNormals(3 * (points[0] + 1), 3 * (points[1] + 1), 3 * (points[2] + 1));
    return t;
}

// Faces by their triangles; an empty optional face is a null entry.
struct FaceRow {
    // When set, the other two members are ignored and the array gets an empty pointer in this
    // place.
    bool null = false;
    std::vector<Corners> triangles = {};
    // Number of strips to add, each over the first four points. The conversion of a tessellation
    // array does not take them up, so they serve as content that must be passed over.
    std::uint32_t strips = 0;
};

// The array's pool must be set before this call, since each face is constructed with the pool
// pointer the array has at that moment. That pointer may be null, as in the case without a pool.
void AddFaces(RkArrayOfTessData& array, const std::vector<FaceRow>& faces) {
    for (const FaceRow& row : faces) {
        if (row.null) {
            array.Items.Append(RkgCountedPtr<RkTessData>());
            continue;
        }
        RkgCountedPtr<RkSolidFaceTessData> face(
            new RkSolidFaceTessData(array.PoolOfPoints.GetPointer(), 1, 0xFFFF, 0xFFFF));
        for (const Corners& c : row.triangles) {
            face->triangles.Append(MakeTriangle(c));
        }
        for (std::uint32_t s = 0; s < row.strips; ++s) {
            RkTriangleStripe strip;
            for (std::uint32_t v = 0; v < 4; ++v) {
                // Offsets 0, 3, 6 and 9 serve for the point and the normal alike, so a strip needs
                // four of each in the pool.
                strip.Indices.Append(PointNormalIndex{3 * v, 3 * v});
            }
            face->triangleStrips.Append(strip);
        }
        array.Items.Append(RkgCountedPtr<RkTessData>(face.GetPointer()));
    }
}

// New numbers follow the old numbers, not the order of first use. In the first case the triangles
// name 900, 5, 400 and 7; sorted, these are 5, 7, 400 and 900 with new numbers 0 to 3, so {900, 5,
// 400} becomes {3, 0, 2} and {5, 400, 7} becomes {0, 2, 1}.
TEST(ArrayOfTessDataToPolyBrep, CompactsToTheUsedPointsInAscendingOldOrder) {
    struct Case {
        std::string name;
        std::vector<FaceRow> faces;
        // Old point numbers of the new pool, in new order.
        std::vector<std::uint32_t> keptPoints;
        // The triangles by new point numbers.
        std::vector<Corners> triangles;
    };
    const std::vector<Case> cases = {
        {"a pool of 1000 points of which two triangles use 4",
         {{.triangles = {{900, 5, 400}, {5, 400, 7}}}},
         {5, 7, 400, 900},
         {{3, 0, 2}, {0, 2, 1}}},
        {"a point shared across faces appears once and is shared again",
         {{.triangles = {{10, 20, 30}}}, {.triangles = {{30, 40, 10}}}},
         {10, 20, 30, 40},
         {{0, 1, 2}, {2, 3, 0}}},
        {"a triangle repeating a point is copied unchanged",
         {{.triangles = {{8, 8, 3}}}},
         {3, 8},
         {{1, 1, 0}}},
        {"null entries and faces without triangles are skipped",
         {{.null = true}, {.strips = 2}, {.triangles = {{999, 0, 1}}}, {.null = true}},
         {0, 1, 999},
         {{2, 0, 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RkArrayOfTessData array;
        // The highest point used is 999, whose normal is number 1000, hence 1001 normals.
        array.PoolOfPoints = MakeNormalizedPool(1000, 1001);
        AddFaces(array, c.faces);
        RkgCountedPtr<RkPolyBrepData> result;
        ASSERT_EQ(array.CreatePolyBrepData(result), 0);
        ASSERT_TRUE(result);
        // The call takes no tolerance, so the result carries the default of 0.001. The styles stay
        // empty and the used-entities flag names triangles alone, even in the case with strips.
        EXPECT_DOUBLE_EQ(result->Tolerance, 0.001);
        EXPECT_EQ(result->GetUsedEntitiesFlag(), kPolyBrepTriangles);
        EXPECT_EQ(result->StyleRanges.size, 0u);
        // The result exposes its pool through the base type, and the cast proves that it also
        // carries normals. It must be a different pool from the source, which other users of the
        // array may still index by the old offsets.
        auto* pool = dynamic_cast<RkNormalizedPoolOfPoints*>(result->pool.GetPointer());
        ASSERT_NE(pool, nullptr);
        EXPECT_NE(pool, array.PoolOfPoints.GetPointer());
        ASSERT_EQ(pool->Coordinates.size, 3 * c.keptPoints.size());
        for (std::size_t i = 0; i < c.keptPoints.size(); ++i) {
            const auto old = static_cast<float>(c.keptPoints[i]);
            EXPECT_EQ(pool->Coordinates.data[3 * i], old);
            EXPECT_EQ(pool->Coordinates.data[3 * i + 1], 2 * old);
            EXPECT_EQ(pool->Coordinates.data[3 * i + 2], 3 * old);
            // Normals are old point + 1, so they compact in the same order.
            EXPECT_EQ(pool->NormalCoordinates.data[3 * i], old + 1);
        }
        // Normals are compacted by their own use, so unused ones are dropped too.
        EXPECT_EQ(pool->NormalCoordinates.size, 3 * c.keptPoints.size());
        ASSERT_EQ(result->Triangles.size, c.triangles.size());
        for (std::size_t t = 0; t < c.triangles.size(); ++t) {
            for (int k = 0; k < 3; ++k) {
                // Corners of the result are again float offsets, now into the compacted pool.
                // Point and normal offsets agree because both sets keep their old order: point 900
                // is the fourth of its set and normal 901 the fourth of its own, both at offset 9.
                EXPECT_EQ(result->Triangles.data[t].corners[k].point, 3 * c.triangles[t][k]);
                EXPECT_EQ(result->Triangles.data[t].corners[k].normal, 3 * c.triangles[t][k]);
            }
        }
        // The source is not changed.
        EXPECT_EQ(array.PoolOfPoints->Coordinates.size, 3000u);
    }
}

// The conversion needs a pool with normals and at least one triangle. Anything less returns -1,
// and the caller's pointer is cleared instead of keeping an older result that could be taken for
// the new one.
TEST(ArrayOfTessDataToPolyBrep, FailsWithANullResultReleasingTheOldOne) {
    struct Case {
        std::string name;
        bool pool;
        bool normalized;
        std::vector<FaceRow> faces;
    };
    const std::vector<Case> cases = {
        {"no pool", false, true, {{.triangles = {{0, 1, 2}}}}},
        {"a pool that is not normalized", true, false, {{.triangles = {{0, 1, 2}}}}},
        {"an empty array", true, true, {}},
        {"only null entries", true, true, {{.null = true}, {.null = true}}},
        {"only strips and stripes", true, true, {{.strips = 1}, {.strips = 3}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RkArrayOfTessData array;
        if (c.pool && c.normalized) {
            array.PoolOfPoints = MakeNormalizedPool(10, 11);
        } else if (c.pool) {
            // Ten points are enough for the triangle's indices, so the missing normals are the
            // only reason for the failure.
            RkgCountedPtr<RkPoolOfPoints> plain(new RkPoolOfPoints);
            for (int i = 0; i < 30; ++i) {
                plain->Coordinates.Append(1.0f);
            }
            array.PoolOfPoints = plain;
        }
        AddFaces(array, c.faces);
        // Two references exist before the call, this one and the one in result. A count of 1
        // afterwards proves that result let go of its share without destroying the object.
        const RkgCountedPtr<RkPolyBrepData> previous(new RkPolyBrepData);
        RkgCountedPtr<RkPolyBrepData> result = previous;
        ASSERT_EQ(previous->GetReferenceCount(), 2u);
        EXPECT_EQ(array.CreatePolyBrepData(result), -1);
        EXPECT_FALSE(result);
        EXPECT_EQ(previous->GetReferenceCount(), 1u);
    }
}

// An offset is valid only if all three floats that begin there are inside the array. With 12
// floats, offset 10 would read 10, 11 and 12, the last of them outside. For 0xFFFFFFFE, adding 2
// in 32 bits wraps to 0, so a check on the wrapped sum would let it pass.
TEST(ArrayOfTessDataToPolyBrep, AnIndexOutsideThePoolRaisesAndMakesNothing) {
    struct Case {
        std::string name;
        std::uint32_t point;
        std::uint32_t normal;
    };
    // The pool holds 4 points and 4 normals: offsets 0 to 9 start a point.
    const std::vector<Case> cases = {
        {"a point offset one past the last point", 12, 0},
        {"a point offset whose floats run past the pool", 10, 0},
        {"a point offset near 2^32", 0xFFFFFFFE, 0},
        {"a normal offset past the normals", 0, 12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RkArrayOfTessData array;
        array.PoolOfPoints = MakeNormalizedPool(4, 4);
        AddFaces(array, {{.triangles = {{0, 1, 2}}}});
        // The downcast holds because AddFaces stored this face itself. The triangle starts out
        // valid, with normals 1 to 3 of the 4 available, so only the corner overwritten below can
        // raise.
        auto* face = static_cast<RkSolidFaceTessData*>(array.Items.data[0].GetPointer());
        face->triangles.data[0].corners[1].point = c.point;
        face->triangles.data[0].corners[1].normal = c.normal;
        RkgCountedPtr<RkPolyBrepData> result(new RkPolyBrepData);
        EXPECT_THROW(array.CreatePolyBrepData(result), RkStrongAssertFailed);
        // The result held an object before the call, so it must have been cleared before the
        // exception left the function.
        EXPECT_FALSE(result);
    }
}

// ---------------------------------------------------------------------------
// From a stored 3D tessellation

constexpr std::uint32_t kSingle = 1u << 30;
// Stored styles are 16-bit unsigned values, so a negative number cannot collide with one.
constexpr std::int32_t kNoStyle = -1;

// One entity of a face: its kind bit, vertex count and single-normal flag.
struct Entity {
    // The kind doubles as the bit set in the record's used entities. Kinds 2, 32 and 0x200 are
    // triangles and must keep the default of three vertices; the count varies for the fans and
    // strips. The single flag changes the index layout only for kinds 64 and 128.
    std::uint16_t kind;
    std::uint32_t vertices = 3;
    bool single = false;
};

struct StoredFace {
    std::int32_t style = kNoStyle;
    // In the record's kind order (2, 4, 8, 32, 64, 128, then textured).
    std::vector<Entity> entities = {};
};

// Builds records whose entries give every vertex a point and a normal of its
// own, in order: vertex v of the whole tessellation has point v and normal
// v. Point p is (p, 0, 0); normal q is (q + 0.5, -q, 1).
class StoredBuilder {
public:
    // Lays out each face as a start in the index array plus a list of sizes. For every kind the
    // list has the number of entities, followed for fans and strips by a vertex count each. Two
    // triangles, a fan of 4 and a strip of 5 give sizes 2, 1, 4, 1, 5, used entities 14 and 12 + 8
    // + 10 = 30 index entries.
    void Build(RkStoredSCalcTessData& t, const std::vector<StoredFace>& faces) {
        for (const StoredFace& row : faces) {
            RkAnySolidFaceTessData record;
            // Taken before any index of this face is written, so that it points at the face's
            // first entry.
            record.startTriangulated = t.triangulatedIndices.size;
            // A face without style leaves the attribute list empty instead of storing a special
            // value.
            if (row.style != kNoStyle) {
                record.lineAttributes.Append(static_cast<std::uint16_t>(row.style));
            }
            std::size_t i = 0;
            while (i < row.entities.size()) {
                const std::uint16_t kind = row.entities[i].kind;
                std::size_t end = i;
                // Only neighbours of equal kind form a group. If a kind came back later in the
                // row, it would get a second count under the same bit, and the sizes could no
                // longer be matched to the bits.
                while (end < row.entities.size() && row.entities[end].kind == kind) {
                    ++end;
                }
                record.usedEntities = static_cast<std::uint16_t>(record.usedEntities | kind);
                const bool triangles = kind == 2 || kind == 32 || kind == 0x200;
                // The group count comes first. Triangles need nothing more, because their length
                // in the index array is fixed by their kind.
                record.triangulatedSizes.Append(static_cast<std::uint32_t>(end - i));
                if (kind == 0x200) {
                    record.textureIndexCount = 1;
                }
                for (std::size_t k = i; k < end; ++k) {
                    const Entity& e = row.entities[k];
                    if (!triangles) {
                        // The flag shares a word with the vertex count: a flagged fan of 5 is
                        // stored as 0x40000005. A reader has to mask bit 30 off before using the
                        // count.
                        record.triangulatedSizes.Append(e.vertices | (e.single ? kSingle : 0u));
                    }
                    Emit(t, e);
                }
                i = end;
            }
            t.faces.Append(record);
        }
        // Runs after all faces because only then is the total number of vertices known. The
        // counter is not reset, so each test takes a fresh builder to have its numbering start at
        // 0.
        for (std::uint32_t p = 0; p < next; ++p) {
            t.coordinates.Append(static_cast<float>(p));
            t.coordinates.Append(0.0f);
            t.coordinates.Append(0.0f);
            t.normals.Append(static_cast<float>(p) + 0.5f);
            t.normals.Append(-static_cast<float>(p));
            t.normals.Append(1.0f);
            t.textureCoordinates.Append(0.0f);
            t.textureCoordinates.Append(1.0f);
        }
    }

private:
    // Writes the index entries of one entity, with normals ahead of points. A plain triangle takes
    // 6 entries, a one-normal triangle 4 and a textured one 9. The counter moves on by one for
    // each vertex in every branch, which keeps the vertex numbers unique.
    void Emit(RkStoredSCalcTessData& t, const Entity& e) {
        RkgArray<std::uint32_t>& out = t.triangulatedIndices;
        if (e.kind == 0x200) {
            // Normal, texture, point per vertex.
            for (std::uint32_t v = 0; v < 3; ++v, ++next) {
                out.Append(3 * next);
                // Texture coordinates come in pairs, so their offset steps by 2 where points and
                // normals step by 3.
                out.Append(2 * next);
                out.Append(3 * next);
            }
            return;
        }
        // Kind 32 has one normal by definition, while kinds 64 and 128 have one only when flagged.
        // Unflagged, they fall through to the layout with a normal for every vertex.
        const bool oneNormal = e.kind == 32 || ((e.kind == 64 || e.kind == 128) && e.single);
        if (oneNormal) {
            // The shared normal uses the slot of the entity's first vertex. The normals of its
            // other vertices exist in the array but no index names them.
            out.Append(3 * next);
            for (std::uint32_t v = 0; v < e.vertices; ++v, ++next) {
                out.Append(3 * next);
            }
            return;
        }
        for (std::uint32_t v = 0; v < e.vertices; ++v, ++next) {
            out.Append(3 * next);
            out.Append(3 * next);
        }
    }

    std::uint32_t next = 0;
};

// Both ends are inclusive. They count entities across all result arrays laid end to end:
// triangles, fans, strips, then the one-normal triangles, fans and strips.
struct Range {
    std::int32_t first;
    std::int32_t last;
    std::uint16_t style;
};

// The conversion hands back a raw object with a reference count of 0, so somebody must take the
// first reference; the returned pointer does so here. On failure the pointer stays null and the
// caller's ASSERT_TRUE ends the test, while the conditional avoids reading a count through null.
RkgCountedPtr<RkPolyBrepData> Convert(const RkStoredSCalcTessData& t, double tolerance = 0.001) {
    RkPolyBrepData* raw = nullptr;
    EXPECT_EQ(t.CreatePolyBrepData(tolerance, raw), 0);
    EXPECT_NE(raw, nullptr);
    EXPECT_EQ(raw == nullptr ? 1u : raw->GetReferenceCount(), 0u);
    return RkgCountedPtr<RkPolyBrepData>(raw);
}

// Entities are sorted by array, so one face can be split over several ranges. With styles 5 and 9
// and a triangle and a fan each, the order is triangle 5, triangle 9, fan 5, fan 9, which makes
// four ranges. When all three faces have style 7, the 6 triangles, 3 fans and 3 strips join into
// the single range 0 to 11.
TEST(StoredTessToPolyBrep, EntitiesLandInTheirArraysAndStylesBecomeRanges) {
    const Entity tri{2};
    const Entity fan{4, 4};
    const Entity strip{8, 5};
    // Textured entities add nothing to the result, but their face still counts for the styles. A
    // textured face of style 9 between two of style 7 keeps triangles 0 and 1 in separate ranges,
    // although they are neighbours in the index.
    const Entity textured{0x200};
    struct Case {
        std::string name;
        std::vector<StoredFace> faces;
        // Triangles, fans, strips and their one-normal forms.
        std::vector<std::uint32_t> sizes;
        // Expected ranges in ascending order. Entities without style leave gaps: with one plain
        // triangle, two one-normal triangles, a fan and a strip, index 2 belongs to the unstyled
        // face, so style 3 covers 0 to 1 and 3 to 4.
        std::vector<Range> ranges;
    };
    const std::vector<Case> cases = {
        {"no faces", {}, {0, 0, 0, 0, 0, 0}, {}},
        {"faces without style give no range",
         {{kNoStyle, {tri, fan}}, {kNoStyle, {tri}}},
         {2, 1, 0, 0, 0, 0},
         {}},
        {"three faces of style 7 with 2 triangles, a fan and a strip each",
         {{7, {tri, tri, fan, strip}}, {7, {tri, tri, fan, strip}}, {7, {tri, tri, fan, strip}}},
         {6, 3, 3, 0, 0, 0},
         {{0, 11, 7}}},
        {"styles 7, none, 7 with one triangle each",
         {{7, {tri}}, {kNoStyle, {tri}}, {7, {tri}}},
         {3, 0, 0, 0, 0, 0},
         {{0, 0, 7}, {2, 2, 7}}},
        {"styles 5 and 9 with a triangle and a fan each",
         {{5, {tri, fan}}, {9, {tri, fan}}},
         {2, 2, 0, 0, 0, 0},
         {{0, 0, 5}, {1, 1, 9}, {2, 2, 5}, {3, 3, 9}}},
        {"a textured-only face of the same style keeps the run going",
         {{7, {tri}}, {7, {textured, textured}}, {7, {tri}}},
         {2, 0, 0, 0, 0, 0},
         {{0, 1, 7}}},
        {"a textured-only face of another style starts a new record",
         {{7, {tri}}, {9, {textured}}, {7, {tri}}},
         {2, 0, 0, 0, 0, 0},
         {{0, 0, 7}, {1, 1, 7}}},
        {"one-normal kinds follow the plain ones in the index",
         {{3, {tri, Entity{32}, Entity{64, 5, true}, Entity{128, 4, true}}}, {kNoStyle, {Entity{32}}}},
         {1, 0, 0, 2, 1, 1},
         {{0, 1, 3}, {3, 4, 3}}},
        {"one-normal fans and strips without the flag join the plain arrays",
         {{4, {Entity{64, 5, false}, Entity{128, 3, false}}}, {6, {fan}}},
         {0, 2, 1, 0, 0, 0},
         {{0, 0, 4}, {1, 1, 6}, {2, 2, 4}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RkStoredSCalcTessData t;
        StoredBuilder().Build(t, c.faces);
        // Checks the builder's output first, so that a mistake in the test data is not taken for a
        // failure of the conversion.
        ASSERT_TRUE(storedtest::StoredLayoutHolds(t));
        const RkgCountedPtr<RkPolyBrepData> data = Convert(t, 0.25);
        ASSERT_TRUE(data);
        EXPECT_DOUBLE_EQ(data->Tolerance, 0.25);
        const std::uint32_t sizes[6] = {data->Triangles.size,          data->Fans.size,
                                        data->Strips.size,             data->TrianglesOneNormal.size,
                                        data->FansOneNormal.size,      data->StripsOneNormal.size};
        std::uint8_t flag = 0;
        for (int k = 0; k < 6; ++k) {
            EXPECT_EQ(sizes[k], c.sizes[k]) << "array " << k;
            if (c.sizes[k] != 0) {
                // The first three arrays map to bits 2, 4 and 8 and the one-normal forms to 32, 64
                // and 128. The shift restarts at 32 because the bit 16 between them belongs to
                // none of these six arrays.
                flag = static_cast<std::uint8_t>(flag | (k < 3 ? 2u << k : 32u << (k - 3)));
            }
        }
        EXPECT_EQ(data->PolyFaces.size, 0u);
        EXPECT_EQ(data->PolyFacesOneNormal.size, 0u);
        EXPECT_EQ(data->GetUsedEntitiesFlag(), flag);
        EXPECT_EQ(data->GetUsedEntitiesFlag() & (kPolyBrepPolyFaces | kPolyBrepPolyFacesOneNormal), 0);
        ASSERT_EQ(data->StyleRanges.size, c.ranges.size());
        // The ranges must end up with no spare room, also when there are none.
        EXPECT_EQ(data->StyleRanges.capacity, data->StyleRanges.size);
        for (std::size_t r = 0; r < c.ranges.size(); ++r) {
            SCOPED_TRACE(r);
            EXPECT_EQ(data->StyleRanges.data[r].first, c.ranges[r].first);
            EXPECT_EQ(data->StyleRanges.data[r].last, c.ranges[r].last);
            EXPECT_EQ(data->StyleRanges.data[r].styleIndex, c.ranges[r].style);
        }
    }
}

TEST(StoredTessToPolyBrep, EntitiesKeepTheSourceOffsetsAndNormals) {
    // Vertex v of the tessellation has point and normal offset 3v.
    RkStoredSCalcTessData t;
    // Vertices are numbered through the whole list: triangle 0 to 2, fan 3 to 6, strip 7 to 10,
    // one-normal triangle 11 to 13, flagged fan 14 to 18, unflagged fan 19 to 21 and flagged strip
    // 22 to 25. The offsets expected below are three times these numbers.
    StoredBuilder().Build(t, {{kNoStyle,
                               {Entity{2}, Entity{4, 4}, Entity{8, 4}, Entity{32}, Entity{64, 5, true},
                                Entity{64, 3, false}, Entity{128, 4, true}}}});
    ASSERT_TRUE(storedtest::StoredLayoutHolds(t));
    const RkgCountedPtr<RkPolyBrepData> data = Convert(t);
    ASSERT_TRUE(data);
    // Every point and normal is copied, used or not.
    auto* pool = dynamic_cast<RkNormalizedPoolOfPoints*>(data->pool.GetPointer());
    ASSERT_NE(pool, nullptr);
    // Unlike the conversion from a face array, this one does not compact, so the source offsets
    // stay valid in the new pool without any remapping.
    ASSERT_EQ(pool->Coordinates.size, t.coordinates.size);
    ASSERT_EQ(pool->NormalCoordinates.size, t.normals.size);
    // One loop serves both arrays because the builder writes three floats of each per vertex.
    for (std::uint32_t i = 0; i < t.coordinates.size; ++i) {
        EXPECT_EQ(pool->Coordinates.data[i], t.coordinates.data[i]);
        EXPECT_EQ(pool->NormalCoordinates.data[i], t.normals.data[i]);
    }
    // Triangle: vertices 0..2, each its own point and normal.
    ASSERT_EQ(data->Triangles.size, 1u);
    for (std::uint32_t k = 0; k < 3; ++k) {
        EXPECT_EQ(data->Triangles.data[0].corners[k].point, 3 * k);
        EXPECT_EQ(data->Triangles.data[0].corners[k].normal, 3 * k);
    }
    // Fan (3..6), then the unflagged one-normal fan (19..21).
    ASSERT_EQ(data->Fans.size, 2u);
    ASSERT_EQ(data->Fans.data[0].Indices.size, 4u);
    EXPECT_EQ(data->Fans.data[0].Indices.data[0].point, 9u);
    EXPECT_EQ(data->Fans.data[0].Indices.data[3].normal, 18u);
    ASSERT_EQ(data->Fans.data[1].Indices.size, 3u);
    EXPECT_EQ(data->Fans.data[1].Indices.data[0].point, 3u * 19);
    ASSERT_EQ(data->Strips.size, 1u);
    EXPECT_EQ(data->Strips.data[0].Indices.data[0].point, 3u * 7);
    // One-normal triangle: the normal of vertex 11's slot, its points 11..13.
    ASSERT_EQ(data->TrianglesOneNormal.size, 1u);
    // One-normal triangles keep offsets for their points but the normal itself by value, so it is
    // not looked up in the pool. Slot 11 holds (11.5, -11, 1).
    const TriangleOneNormal& one = data->TrianglesOneNormal.data[0];
    EXPECT_EQ(one.points[0], 33u);
    EXPECT_EQ(one.points[2], 39u);
    EXPECT_EQ(one.normal[0], 11.5f);
    EXPECT_EQ(one.normal[1], -11.0f);
    EXPECT_EQ(one.normal[2], 1.0f);
    // The flagged fan: normal slot 14 (not normalised), points 14..18.
    ASSERT_EQ(data->FansOneNormal.size, 1u);
    const RkTriangleFanNoNormal& fan = data->FansOneNormal.data[0];
    // The single stored normal is repeated for every point, giving 5 points and 15 floats. It is
    // copied as stored: (14.5, -14, 1) is far from unit length.
    ASSERT_EQ(fan.PointIndices.size, 5u);
    ASSERT_EQ(fan.Normals.size, 15u);
    for (std::uint32_t v = 0; v < 5; ++v) {
        EXPECT_EQ(fan.PointIndices.data[v], 3 * (14 + v));
        EXPECT_EQ(fan.Normals.data[3 * v], 14.5f);
        EXPECT_EQ(fan.Normals.data[3 * v + 1], -14.0f);
        EXPECT_EQ(fan.Normals.data[3 * v + 2], 1.0f);
    }
    ASSERT_EQ(data->StripsOneNormal.size, 1u);
    EXPECT_EQ(data->StripsOneNormal.data[0].PointIndices.size, 4u);
    // The same repetition holds for strips: 4 points give 12 normal floats.
    EXPECT_EQ(data->StripsOneNormal.data[0].Normals.size, 12u);
}

// A bad index must raise before anything is handed out. The result is a raw pointer without a
// count behind it, and it stays null as the caller set it.
TEST(StoredTessToPolyBrep, EntriesOutsideTheIndexArraysRaiseAndLeaveTheResult) {
    struct Case {
        std::string name;
        Entity entity;
        // Entries cut from the end of the index array, or the normal
        // offset of the first entry replaced.
        std::uint32_t cut;
        // 0 means that the first entry is left alone, so offset 0 itself cannot be tested this
        // way. The first entry is a normal in both cases that replace it, since these layouts
        // begin with the shared normal.
        std::uint32_t normalOffset;
    };
    const std::vector<Case> cases = {
        {"a triangle cut short", Entity{2}, 1, 0},
        {"a fan cut short", Entity{4, 5}, 3, 0},
        {"a flagged one-normal strip cut short", Entity{128, 6, true}, 1, 0},
        {"a one-normal triangle naming a normal past the normals", Entity{32}, 0, 9},
        {"a flagged one-normal fan naming a normal near 2^32", Entity{64, 4, true}, 0, 0xFFFFFFFE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RkStoredSCalcTessData t;
        StoredBuilder().Build(t, {{7, {c.entity}}});
        // Only the length shrinks, while the record still announces the full entity. A fan of 5
        // needs 10 entries and finds 7; the flagged strip of 6 needs 1 + 6 and finds 6.
        t.triangulatedIndices.size -= c.cut;
        if (c.normalOffset != 0) {
            // Three vertices give 9 normal floats, so offset 9 is the first one past the end. At
            // 0xFFFFFFFE the third float would be at 2^32, which wraps to 0 in 32 bits and would
            // look valid.
            t.triangulatedIndices.data[0] = c.normalOffset;
        }
        RkPolyBrepData* result = nullptr;
        EXPECT_THROW(t.CreatePolyBrepData(0.001, result), RkStrongAssertFailed);
        EXPECT_EQ(result, nullptr);
    }
}

}  // namespace
