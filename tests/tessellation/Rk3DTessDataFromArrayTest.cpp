// The PRC 3D tessellation of a B-rep tessellation: packed points, moved
// storage, renumbered indices, and the refusals.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "rkgeom/core/RkStrongAssertFailed.h"
#include "tessellation/containers/RkArrayOfTessData.h"
#include "tessellation/containers/RkPoolOfPoints.h"
#include "tessellation/prc/Rk3DTessData.h"
#include "tessellation/stored/RkSolidFaceTessData.h"

namespace {

using Entries = std::vector<std::uint32_t>;

// Copies the elements up to size into a vector, so that a check compares contents and prints them
// when it fails. An array with no storage and size 0 gives an empty vector.
template <class T>
std::vector<T> Values(const RkgArray<T>& array) {
    return std::vector<T>(array.data, array.data + array.size);
}

// One face: triangles given by point indices (normal k × 3 at corner k of
// triangle 0, and so on), and optional loop points.
struct FaceSpec {
    // Corners are offsets into the flat coordinate array, three times the point number: {3, 6, 9}
    // names points 1, 2 and 3. Each inner vector needs three entries, because MakeResults reads
    // corners 0 to 2 without a check.
    std::vector<Entries> triangles = {};
    // Same units as the triangles. A closed loop repeats its first entry at the end, as in {0, 3,
    // 6, 0}; an empty one adds no stripe to the face.
    Entries loop = {};
    // Puts a null item in the list in place of a face, and the other two fields are then ignored.
    bool null = false;
};

// Results over a normalized pool of n points (point k = (k, 2k, 3k)) and n
// normals (normal k = (0, 0, k)).
RkgCountedPtr<RkArrayOfTessData> MakeResults(std::uint32_t n, const std::vector<FaceSpec>& faces,
                                             bool normalized = true) {
    RkgCountedPtr<RkArrayOfTessData> results(new RkArrayOfTessData);
    RkgCountedPtr<RkPoolOfPoints> pool(normalized ? new RkNormalizedPoolOfPoints : new RkPoolOfPoints);
    for (std::uint32_t k = 0; k < n; ++k) {
        // The x coordinate carries the point's own number, which lets PointNumbers tell which
        // points survived packing and in what order.
        pool->AddPoint(static_cast<float>(k), static_cast<float>(2 * k), static_cast<float>(3 * k));
        if (normalized) {
            // The cast holds only because the same flag chose the derived pool above; a plain pool
            // has to skip this step.
            static_cast<RkNormalizedPoolOfPoints&>(*pool).AddNormal(0.0f, 0.0f, static_cast<float>(k));
        }
    }
    results->SetPoolOfPoints(pool.GetPointer());
    // Counts triangles across all faces, not per face. The three corners of a triangle share one
    // normal, so the first triangle of the results has normal entry 0 at each corner and the
    // second has 3, even when it lies in another face.
    std::uint32_t normal = 0;
    for (const FaceSpec& spec : faces) {
        if (spec.null) {
            // The null item keeps its place in the list, so face numbers in the results still
            // match the positions in the specs.
            results->Items.Append(RkgCountedPtr<RkTessData>());
            continue;
        }
        // Held by a raw pointer while it is filled; the counted pointer built for the append below
        // takes it over.
        auto* face = new RkSolidFaceTessData(pool.GetPointer(), 1, 0xFFFF, 2);
        for (const Entries& corners : spec.triangles) {
            TriangleIndices triangle;
            triangle.SetPoints(corners[0], corners[1], corners[2]);
            triangle.SetNormals(3 * normal, 3 * normal, 3 * normal);
            ++normal;
            face->triangles.Append(triangle);
        }
        if (!spec.loop.empty()) {
            RkgCountedPtr<RkStripe> stripe(new RkStripe);
            for (const std::uint32_t p : spec.loop) {
                stripe->pointIndices.Append(p);
            }
            RkArrayOfStripes loop;
            loop.stripes.Append(stripe);
            // The whole loop goes in as a single stripe in a list of its own. The wire indices
            // that the tests expect come from here.
            face->loopStripesAlt.Append(loop);
        }
        results->Items.Append(RkgCountedPtr<RkTessData>(face));
    }
    return results;
}

// The point numbers of the coordinates (x holds them).
Entries PointNumbers(const RkgArray<float>& floats) {
    Entries out;
    // Writing i + 2 < size avoids the wrap that size - 2 would give on an empty unsigned size. An
    // incomplete triple at the end is dropped, so callers that care about the exact length check
    // size as well.
    for (std::uint32_t i = 0; i + 2 < floats.size; i += 3) {
        out.push_back(static_cast<std::uint32_t>(floats.data[i]));
    }
    return out;
}

}  // namespace

// Used points keep their pool order when they are packed; they are not numbered by first use. In
// the last case points 0, 1, 2 and 5 are used, so point 5 becomes number 3 and its entry 15
// becomes 9, while 6 and 3 stay as they are.
TEST(SetFromArrayOfTessData, PacksTheUsedPointsAndRenumbersOnlyWhenNeeded) {
    const struct {
        const char* what;
        std::uint32_t points;
        std::vector<FaceSpec> faces;
        Entries coordinates;
        // Two entries for each corner, the normal first and then the point. Corners 3, 6, 9 with
        // normal 0 and point 0 unused become 0, 0, 0, 3, 0, 6.
        Entries triangulated;
        Entries wires;
    } cases[] = {
        {"all points used in order", 3, {{{{0, 3, 6}}, {0, 3, 6, 0}}}, {0, 1, 2}, {0, 0, 0, 3, 0, 6}, {0, 3, 6, 0}},
        {"an unused point first", 4, {{{{3, 6, 9}}}}, {1, 2, 3}, {0, 0, 0, 3, 0, 6}, {}},
        {"unused points last", 5, {{{{0, 3, 6}}}}, {0, 1, 2}, {0, 0, 0, 3, 0, 6}, {}},
        {"two faces, a gap between", 6, {{{{0, 3, 6}}}, {.null = true}, {{{9, 15, 12}}}}, {0, 1, 2, 3, 4, 5},
         {0, 0, 0, 3, 0, 6, 3, 9, 3, 15, 3, 12}, {}},
        {"two faces, packed", 6, {{{{0, 3, 6}}}, {{{15, 6, 3}}}}, {0, 1, 2, 5}, {0, 0, 0, 3, 0, 6, 3, 9, 3, 6, 3, 3}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        RkgCountedPtr<RkArrayOfTessData> results = MakeResults(c.points, c.faces);
        RkgCountedPtr<Rk3DTessData> tess(new Rk3DTessData);
        ASSERT_EQ(tess->SetFromArrayOfTessData(*results), 0u);
        EXPECT_EQ(PointNumbers(tess->Coordinates()), c.coordinates);
        // PointNumbers passes over a partial triple, so the float count is checked separately.
        EXPECT_EQ(tess->Coordinates().size, 3 * c.coordinates.size()) << "only the used points";
        EXPECT_EQ(Values(tess->triangulatedIndices), c.triangulated);
        EXPECT_EQ(Values(tess->wireIndices), c.wires);
        ASSERT_EQ(tess->faceRecords.size, c.faces.size());
        for (std::uint32_t f = 0; f < c.faces.size(); ++f) {
            const RkFaceTessData& face = tess->faceRecords.data[f];
            // A null item still gets a record, one with no entities and no line attributes, so
            // record f belongs to item f.
            EXPECT_EQ(face.usedEntities, c.faces[f].null ? 0u : 0x0002u) << f;
            EXPECT_EQ(Values(face.lineAttributes), c.faces[f].null ? std::vector<std::uint16_t>{}
                                                                   : std::vector<std::uint16_t>{2});
        }
        EXPECT_NE(tess->GetFlags() & RkBaseTessData::kHasFaces, 0u);
        EXPECT_TRUE(tess->ValidateIndices(tess->triangulatedIndices, false));
        EXPECT_EQ(tess->faceRecords.data[0].usedEntities, 0x0002u) << "validation kept the face";
    }
}

TEST(SetFromArrayOfTessData, WirePointsOutsideTrianglesAreKept) {
    // The loop runs through point 0, which no triangle uses.
    RkgCountedPtr<RkArrayOfTessData> results = MakeResults(4, {{{{3, 6, 9}}, {0, 3, 6, 9, 0}}});
    RkgCountedPtr<Rk3DTessData> tess(new Rk3DTessData);
    ASSERT_EQ(tess->SetFromArrayOfTessData(*results), 0u);
    EXPECT_EQ(PointNumbers(tess->Coordinates()), (Entries{0, 1, 2, 3}));
    EXPECT_EQ(Values(tess->wireIndices), (Entries{0, 3, 6, 9, 0}));
    // Point 0 counts as used through the loop alone, so all four points stay and no entry changes.
    // If only triangles counted, the entries 3, 6, 9 would have become 0, 3, 6.
    EXPECT_EQ(Values(tess->triangulatedIndices), (Entries{0, 3, 0, 6, 0, 9}));
    // The repeated closing point is counted, so a loop over four points has size 5; the top bit is
    // set on top of that count.
    EXPECT_EQ(Values(tess->faceRecords.data[0].wireSizes), (std::vector<std::uint16_t>{5 | 0x8000}));
}

TEST(SetFromArrayOfTessData, StorageMovesFromThePoolOfAFreshTessellation) {
    // A fresh tessellation takes the pool's normals; with no point used it
    // takes the coordinates too.
    RkgCountedPtr<RkArrayOfTessData> results = MakeResults(3, {{.null = true}, {.null = true}});
    auto& pool = static_cast<RkNormalizedPoolOfPoints&>(*results->PoolOfPoints);
    // Both addresses are taken before the call, since the move leaves the pool's pointers null.
    // Finding the same addresses in the tessellation afterwards proves a move and not a copy.
    const float* const coordinates = pool.Coordinates.data;
    const float* const normals = pool.NormalCoordinates.data;
    RkgCountedPtr<Rk3DTessData> tess(new Rk3DTessData);
    ASSERT_EQ(tess->SetFromArrayOfTessData(*results), 0u);
    EXPECT_EQ(tess->Coordinates().data, coordinates);
    // No point is in use here, yet all nine floats arrive: the array is handed over whole and is
    // not packed down to nothing.
    EXPECT_EQ(tess->Coordinates().size, 9u);
    EXPECT_EQ(tess->normals.data, normals);
    EXPECT_EQ(tess->normals.size, 9u);
    EXPECT_EQ(pool.Coordinates.data, nullptr);
    EXPECT_EQ(pool.NormalCoordinates.data, nullptr);
    ASSERT_EQ(tess->faceRecords.size, 2u);
    EXPECT_EQ(tess->faceRecords.data[1].usedEntities, 0u);
    EXPECT_EQ(tess->faceRecords.data[1].lineAttributes.size, 0u);
    EXPECT_NE(tess->GetFlags() & RkBaseTessData::kHasFaces, 0u);

    // Points in use: the coordinates are copied, the normals still move.
    results = MakeResults(3, {{{{0, 3, 6}}}});
    // A new reference is needed, because the one above refers to the pool of the results that were
    // just replaced.
    auto& used = static_cast<RkNormalizedPoolOfPoints&>(*results->PoolOfPoints);
    const float* const usedCoordinates = used.Coordinates.data;
    const float* const usedNormals = used.NormalCoordinates.data;
    // Starts again from an empty tessellation, since the one above already holds arrays and would
    // be appended to.
    tess = new Rk3DTessData;
    ASSERT_EQ(tess->SetFromArrayOfTessData(*results), 0u);
    EXPECT_NE(tess->Coordinates().data, usedCoordinates);
    EXPECT_EQ(used.Coordinates.size, 9u) << "the pool keeps its points";
    EXPECT_EQ(tess->normals.data, usedNormals);
    EXPECT_EQ(used.NormalCoordinates.size, 0u);
    EXPECT_EQ(tess->boundingSphere.radius, results->BoundingSphere.radius);
    EXPECT_GT(tess->boundingSphere.radius, 0.0) << "the sphere was computed and copied";
}

TEST(SetFromArrayOfTessData, StorageAPoolOnlyBorrowsIsCopied) {
    RkgCountedPtr<RkArrayOfTessData> owner = MakeResults(3, {});
    auto& lender = static_cast<RkNormalizedPoolOfPoints&>(*owner->PoolOfPoints);
    // Declared after owner and therefore destroyed before it. Its arrays point into storage that
    // the owner's pool holds, so it must not outlive that pool.
    RkgCountedPtr<RkNormalizedPoolOfPoints> view(new RkNormalizedPoolOfPoints);
    view->Coordinates.Adopt(lender.Coordinates.data, lender.Coordinates.size, lender.Coordinates.size);
    view->NormalCoordinates.Adopt(lender.NormalCoordinates.data, lender.NormalCoordinates.size,
                                  lender.NormalCoordinates.size);
    // Marks the arrays as belonging to someone else. The call then copies both of them, where an
    // owning pool with no point in use would have given them up.
    view->BorrowedStorage = 1;
    view->Owner = &lender;
    RkArrayOfTessData results;
    results.SetPoolOfPoints(view.GetPointer());
    results.Items.Append(RkgCountedPtr<RkTessData>());
    RkgCountedPtr<Rk3DTessData> tess(new Rk3DTessData);
    ASSERT_EQ(tess->SetFromArrayOfTessData(results), 0u);
    EXPECT_NE(tess->Coordinates().data, lender.Coordinates.data);
    EXPECT_NE(tess->normals.data, lender.NormalCoordinates.data);
    EXPECT_EQ(PointNumbers(tess->Coordinates()), (Entries{0, 1, 2}));
    EXPECT_EQ(tess->normals.size, 9u);
    EXPECT_EQ(lender.Coordinates.size, 9u) << "the lender keeps its storage";
    // The tessellation and the view go first; the lender frees its own.
    tess.Release();
}

TEST(SetFromArrayOfTessData, AppendingOffsetsTheNewFaces) {
    RkgCountedPtr<RkArrayOfTessData> results = MakeResults(3, {{{{0, 3, 6}}, {0, 6}}});
    RkgCountedPtr<Rk3DTessData> tess(new Rk3DTessData);
    // Thirty floats are ten points, so a new point entry is raised by 30: 0, 3, 6 become 30, 33,
    // 36. The twelve normal floats below raise normal entry 0 to 12 in the same way.
    for (int i = 0; i < 30; ++i) {
        tess->Coordinates().Append(-1.0f);
    }
    for (int i = 0; i < 12; ++i) {
        tess->normals.Append(-1.0f);
    }
    tess->faceRecords.Append(RkFaceTessData());
    ASSERT_EQ(tess->SetFromArrayOfTessData(*results), 0u);
    // 30 floats were there and the pool adds 9. The normals grow likewise from 12 to 21.
    EXPECT_EQ(tess->Coordinates().size, 39u) << "every pool point appended";
    EXPECT_EQ(tess->normals.size, 21u);
    EXPECT_EQ(Values(tess->triangulatedIndices), (Entries{12, 30, 12, 33, 12, 36}));
    EXPECT_EQ(Values(tess->wireIndices), (Entries{30, 36}));
    ASSERT_EQ(tess->faceRecords.size, 2u) << "the earlier record stays";
    EXPECT_EQ(tess->faceRecords.data[1].usedEntities, 0x0002u);
    EXPECT_EQ(results->PoolOfPoints->Coordinates.size, 9u);
}

TEST(SetFromArrayOfTessData, RefusesWhatItCannotFillAndChangesNothing) {
    const struct {
        const char* what;
        RkgCountedPtr<RkArrayOfTessData> results;
        bool borrowed;
    } cases[] = {
        {"a plain pool", MakeResults(3, {{{{0, 3, 6}}}}, false), false},
        {"no pool", RkgCountedPtr<RkArrayOfTessData>(new RkArrayOfTessData), false},
        {"lent storage", MakeResults(3, {{{{0, 3, 6}}}}), true},
        {"an element of another kind",
         [] {
             // The first item is a valid face and the bad one follows it, so the refusal has to
             // come before anything of the first is stored.
             RkgCountedPtr<RkArrayOfTessData> r = MakeResults(3, {{{{0, 3, 6}}}});
             r->Items.Append(RkgCountedPtr<RkTessData>(new RkTessData));
             return r;
         }(),
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        RkgCountedPtr<Rk3DTessData> tess(new Rk3DTessData);
        // One known float makes a change visible: its address and the size of 1 are compared after
        // both calls.
        tess->Coordinates().Append(5.0f);
        tess->SetBorrowed(c.borrowed ? RkBaseTessData::kBorrowedStorage : 0);
        const float* const before = tess->Coordinates().data;
        EXPECT_EQ(tess->SetFromArrayOfTessData(*c.results), 0xFFFFFFFFu);
        EXPECT_EQ(tess->MakeFromArrayOfTessData(*c.results), -1) << "the second name";
        EXPECT_EQ(tess->Coordinates().data, before);
        EXPECT_EQ(tess->Coordinates().size, 1u);
        EXPECT_EQ(tess->faceRecords.size, 0u);
        EXPECT_EQ(tess->GetFlags(), 0u);
        if (c.borrowed) {
            // Let go of the storage the test pretended was lent.
            tess->SetBorrowed(0);
        }
        // One case has no pool at all. In the others the nine floats must still be there, which
        // shows that nothing was moved out before the refusal.
        if (c.results->PoolOfPoints) {
            EXPECT_EQ(c.results->PoolOfPoints->Coordinates.size, 9u);
        }
    }
}

TEST(SetFromArrayOfTessData, CountsAndMarksTheFacesPoints) {
    RkgCountedPtr<RkArrayOfTessData> results = MakeResults(6, {{{{3, 6, 9}}, {12, 15}}});
    RkgArray<std::uint32_t> map;
    for (int i = 0; i < 6; ++i) {
        // The map needs one entry per pool point, preset to all ones, the value that an unused
        // point keeps.
        map.Append(0xFFFFFFFFu);
    }
    // Neither 0 nor 1, so the check below shows that the call wrote the flag.
    std::uint8_t renumbered = 7;
    // Points 1, 2 and 3 come from the triangle, 4 and 5 from the loop; point 0 is in neither.
    EXPECT_EQ(Rk3DTessData::NumberUsedPoints(*results, map, renumbered), 5);
    EXPECT_EQ(renumbered, 1u);
    EXPECT_EQ(Values(map), (Entries{0xFFFFFFFFu, 0, 1, 2, 3, 4}));
    auto& face = static_cast<RkSolidFaceTessData&>(*results->Items[0]);
    EXPECT_EQ(Rk3DTessData::CountWireIndices(face), 2u);
    // A point past the map.
    RkgArray<std::uint32_t> shortMap;
    // Covers point 0 only. The first corner names point 1, which is already past the end, and the
    // call throws instead of writing there.
    shortMap.Append(0xFFFFFFFFu);
    EXPECT_THROW(Rk3DTessData::NumberUsedPoints(*results, shortMap, renumbered), RkStrongAssertFailed);
}
