// The 3D tessellation and its base: slots, boxes, release with borrowed
// storage, edge lengths, merging and the values kept as given.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "FaceRecordBuilder.h"
#include "geometry/RkMatrix.h"
#include "rkgeom/core/RkgBoxHelpers.h"
#include "rkgeom/core/RkStrongAssertFailed.h"
#include "tessellation/containers/RkBoundingSphere.h"
#include "tessellation/prc/Rk3DTessData.h"
#include "tessellation/prc/Rk3DWireTessData.h"

namespace {

using facetest::AddFace;
using facetest::Fill;

// Takes size and not capacity as the length, so spare storage behind the last element stays out of
// the comparisons.
template <class T>
std::vector<T> Values(const RkgArray<T>& array) {
    return std::vector<T>(array.data, array.data + array.size);
}

// Takes a flat x, y, z list and does not check that its length is a multiple of three. Face and
// wire entries are offsets into this list, so the second point is entry 3.
void AddPoints(Rk3DTessData& tess, const std::vector<float>& xyz) {
    for (const float value : xyz) {
        tess.Coordinates().Append(value);
    }
}

TEST(Rk3DTessData, SlotsAnswerForTheMeshAndTheBase) {
    RkgCountedPtr<Rk3DTessData> tess(new Rk3DTessData);
    AddPoints(*tess, {0, 0, 0, 1, 0, 0});
    Fill(tess->normals, {0.0f, 0.0f, 1.0f});
    Fill(tess->textureCoordinates, {0.5f, 0.5f, 1.0f, 1.0f});
    Fill(tess->wireIndices, {0u, 3u});
    // The array lengths all differ (6 coordinates, 3 normals, 4 texture values, 2 wire indices, 5
    // faces), so a getter that answers from the wrong array shows up.
    for (int i = 0; i < 5; ++i) {
        AddFace(*tess, {});
    }
    // The calls go through the base type, so the answers below have to come from the derived
    // class's overrides.
    RkBaseTessData& base = *tess;
    EXPECT_EQ(base.GetPRCType(), 172u);
    EXPECT_EQ(base.GetNumberOfFaces(), 5u);
    EXPECT_EQ(base.GetFaceCount(), 5u);
    EXPECT_EQ(base.GetNormals(), tess->normals.data);
    EXPECT_EQ(base.GetNormalsSize(), 3u);
    // One normal was added and the answer is 3: despite its name this counts floats, as
    // GetNormalsSize does.
    EXPECT_EQ(base.GetNumberOfNormals(), 3u);
    // No face brought any entries, so the array has no storage and the pointer is null.
    EXPECT_EQ(base.GetTriangulatedIndices(), nullptr);
    EXPECT_EQ(base.GetWireIndices(), tess->wireIndices.data);
    EXPECT_EQ(base.GetFaceWireIndices(), tess->wireIndices.data);
    EXPECT_EQ(base.GetTessWireIndices(), nullptr);
    EXPECT_EQ(base.GetTextureCoordinates(), tess->textureCoordinates.data);
    EXPECT_EQ(base.GetTextureCoordinatesSize(), 4u);
    std::uint32_t count = 0;
    const RkBaseTessData& constant = base;
    EXPECT_EQ(constant.GetFaceTessDatas(count), tess->faceRecords.data);
    EXPECT_EQ(count, 5u);
    // Index 5 is the first one past the five faces; it throws and does not return a pointer beyond
    // the records.
    EXPECT_THROW(base.GetFaceTessData(5), RkStrongAssertFailed);
    RkBoundingSphere sphere;
    EXPECT_EQ(base.ComputeBoundingSphere(sphere, 0), -1);
    EXPECT_EQ(base.UnsupportedOperation(nullptr, 0), -1);
    EXPECT_EQ(tess->Dump(nullptr), 0xFFFFFFFFu);
    EXPECT_EQ(tess->ReservedOperation(nullptr, nullptr, 0), 0u);

    const RkgCountedPtr<Rk3DWireTessData> wire(new Rk3DWireTessData);
    wire->WireIndices().Append(2);
    wire->WireIndices().Append(0);
    EXPECT_EQ(wire->GetPRCType(), 175u);
    EXPECT_EQ(wire->GetNumberOfFaces(), 0u);
    // The two kinds answer through different slots: a wire tessellation gives its indices here and
    // null from GetWireIndices, while the mesh above does the reverse.
    EXPECT_EQ(wire->GetTessWireIndices(), wire->WireIndices().data);
    EXPECT_EQ(wire->GetWireIndices(), nullptr);
    EXPECT_EQ(wire->GetNormals(), nullptr);
    EXPECT_EQ(RkBaseTessData().GetPRCType(), 0u);

    const RkFaceTessData face;
    EXPECT_EQ(face.GetPRCType(), 174u);
    EXPECT_EQ(face.Dump(nullptr), 0xFFFFFFFFu);
    EXPECT_EQ(face.Compare(face, 0.0, 0), 0u);
}

TEST(ComputeBaseTessDataBox, SpansThePointsThroughTheMatrix) {
    RkgCountedPtr<Rk3DTessData> tess(new Rk3DTessData);
    AddPoints(*tess, {0, 0, 0, 1, 2, 3});
    RkMatrix shift;
    // A shift along x alone, so y and z must come out the same with the matrix as without it.
    shift.SetTranslation(10.0, 0.0, 0.0);
    const struct {
        const char* name;
        const RkMatrix* matrix;
        Point3 min;
        Point3 max;
    } cases[] = {
        {"no matrix", nullptr, Point3(0, 0, 0), Point3(1, 2, 3)},
        {"translated", &shift, Point3(10, 0, 0), Point3(11, 2, 3)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A box already holding something far away: it is emptied first.
        Box3 box(Point3(-50, -50, -50), Point3(50, 50, 50));
        ASSERT_EQ(ComputeBaseTessDataBox(*tess, box, c.matrix), 0);
        EXPECT_EQ(box.min.x, c.min.x);
        EXPECT_EQ(box.min.y, c.min.y);
        EXPECT_EQ(box.min.z, c.min.z);
        EXPECT_EQ(box.max.x, c.max.x);
        EXPECT_EQ(box.max.y, c.max.y);
        EXPECT_EQ(box.max.z, c.max.z);
    }
    // Storage without points: 0 and an empty box.
    Box3 box(Point3(1, 1, 1), Point3(2, 2, 2));
    // Sets the size to 0 but keeps the storage. That counts as success with an empty box, while
    // the null storage after ReleaseData below gives -1.
    tess->Coordinates().size = 0;
    EXPECT_EQ(ComputeBaseTessDataBox(*tess, box, nullptr), 0);
    // An empty box has its minimum above its maximum, which is how a caller can recognise it.
    EXPECT_GT(box.min.x, box.max.x);
    tess->ReleaseData();
    // Filled again so that the next check shows the failing call empties the box too and does not
    // leave old bounds in it.
    box = Box3(Point3(1, 1, 1), Point3(2, 2, 2));
    EXPECT_EQ(ComputeBaseTessDataBox(*tess, box, &shift), -1);
    EXPECT_GT(box.min.x, box.max.x);
}

TEST(Rk3DTessData, ReleaseDropsTheMeshAndKeepsTextures) {
    RkgCountedPtr<Rk3DTessData> tess(new Rk3DTessData);
    facetest::AddPointsAndNormals(*tess, 3);
    AddFace(*tess, {.kinds = 0x0002, .sizes = {1}, .entries = {0, 0, 0, 3, 0, 6}});
    Fill(tess->wireIndices, {0u, 3u});
    Fill(tess->textureCoordinates, {0.0f, 1.0f});
    tess->SetFlags(RkBaseTessData::kHasFaces | RkBaseTessData::kCalculated);
    tess->mustRecalculateNormals = 1;
    tess->creaseAngle = 30.0;
    tess->ReleaseData();
    // The arrays have different element types, so their pointers are cast to const void* to fit in
    // one list.
    for (const auto* array : {static_cast<const void*>(tess->Coordinates().data),
                              static_cast<const void*>(tess->normals.data),
                              static_cast<const void*>(tess->wireIndices.data),
                              static_cast<const void*>(tess->triangulatedIndices.data),
                              static_cast<const void*>(tess->faceRecords.data)}) {
        EXPECT_EQ(array, nullptr);
    }
    EXPECT_EQ(tess->Coordinates().capacity + tess->normals.capacity + tess->faceRecords.capacity, 0u);
    EXPECT_EQ(tess->GetNumberOfFaces(), 0u);
    EXPECT_EQ(tess->GetNumberOfTriangles(), 0u);
    // Counts floats and not pairs: the two values would make a single u, v pair.
    EXPECT_EQ(tess->GetNumberOfTextureCoordinates(), 2u);
    EXPECT_EQ(Values(tess->textureCoordinates), (std::vector<float>{0.0f, 1.0f}));
    // The flags outlive the data. kHasFaces stays set although no face is left, so after a release
    // the face count is the one to rely on.
    EXPECT_EQ(tess->GetFlags(), RkBaseTessData::kHasFaces | RkBaseTessData::kCalculated);
    EXPECT_EQ(tess->mustRecalculateNormals, 1u);
    EXPECT_EQ(tess->creaseAngle, 30.0);
}

// The lender's arrays, lent to the tessellation as a stored one lends them.
struct Lender {
    float points[6] = {1, 2, 3, 4, 5, 6};
    float normals[3] = {0, 0, 1};
    float textures[2] = {0.25f, 0.75f};

    void Lend(Rk3DTessData& tess) {
        Borrow(tess.Coordinates(), points, 6);
        Borrow(tess.normals, normals, 3);
        Borrow(tess.textureCoordinates, textures, 2);
        // Must be set before the tessellation is released or destroyed; without it the three
        // arrays, which are members of this struct, would be freed as if they came from the heap.
        tess.SetBorrowed(RkBaseTessData::kBorrowedStorage);
    }
    static void Borrow(RkgArray<float>& array, float* storage, std::uint32_t n) {
        // The fields are set directly, with no allocation or copy. Capacity equals size, so the
        // array shows no spare room behind the lent floats.
        array.data = storage;
        array.size = n;
        array.capacity = n;
    }
};

TEST(Rk3DTessData, BorrowedArraysAreNeverFreed) {
    // Freeing a lent array would make AddressSanitizer fail the test; the
    // values show the lender's storage is left as it was.
    Lender lender;
    {
        RkgCountedPtr<Rk3DTessData> tess(new Rk3DTessData);
        lender.Lend(*tess);
        tess->ReleaseData();
        EXPECT_EQ(tess->Coordinates().data, nullptr);
        EXPECT_EQ(tess->normals.data, nullptr);
        // Textures survive the release here as well, so the array is still lent when the
        // tessellation is destroyed at the end of the block.
        EXPECT_EQ(tess->textureCoordinates.data, lender.textures);
    }
    {
        // No ReleaseData this time: the destructor alone has to leave the lent arrays as they are.
        RkgCountedPtr<Rk3DTessData> tess(new Rk3DTessData);
        lender.Lend(*tess);
    }
    EXPECT_EQ(lender.points[5], 6.0f);
    EXPECT_EQ(lender.normals[2], 1.0f);
    EXPECT_EQ(lender.textures[1], 0.75f);
}

struct EdgeCase {
    const char* name;
    std::vector<float> points;
    // A row whose kinds are 0 means that no face is added at all.
    facetest::FaceRow row;
    bool found;
    // Compared only when found is true; otherwise the output must keep its preset value.
    double length;
    bool degenerate;
};

TEST(Rk3DTessData, MinimumEdgeLengthOverEveryTriangle) {
    constexpr std::uint32_t single = FaceTessSingleNormal;
    // The rows differ in how entries are laid out. 0x0002 has a normal and a point per corner, and
    // 0x0020 one normal followed by three points. The textured 0x2000 row has one normal, then two
    // texture entries and a point per corner, so its points are 0, 3 and 6. Its edges are 7, 1 and
    // about 7.07, hence 1.
    const EdgeCase cases[] = {
        {"no records", {0, 0, 0}, {}, false, 0, false},
        {"one triangle", {0, 0, 0, 3, 0, 0, 0, 4, 0}, {.kinds = 0x0002, .sizes = {1}, .entries = {0, 0, 0, 3, 0, 6}},
         true, 3, false},
        {"two equal corners: only the other edges count",
         {0, 0, 0, 0, 0, 0, 0, 5, 0},
         {.kinds = 0x0020, .sizes = {1}, .entries = {0, 0, 3, 6}},
         true, 5, true},
        {"all corners equal", {1, 1, 1}, {.kinds = 0x0020, .sizes = {1}, .entries = {0, 0, 0, 0}}, false, 0, true},
        // Fan (p0, p1, p2), (p0, p2, p3): p1-p3 is no edge of it.
        {"fan edges only",
         {0, 0, 0, 2, 0, 0, 2, 0.5f, 0, 2.1f, 0, 0},
         {.kinds = 0x0040, .sizes = {1, 4 | single}, .entries = {0, 0, 3, 6, 9}},
         true, 0.5, false},
        // Strip (p0, p1, p2), (p3, p2, p1): p0-p3 is no edge of it.
        {"strip edges only",
         {0, 0, 0, 0, 3, 0, 3, 0, 0, 0, 0, 0.25f},
         {.kinds = 0x0008, .sizes = {1, 4}, .entries = {0, 0, 0, 3, 0, 6, 0, 9}},
         true, 3, false},
        {"textured one-normal triangle, T=2",
         {0, 0, 0, 0, 0, 7, 0, 1, 7},
         {.kinds = 0x2000, .sizes = {1}, .entries = {0, 9, 9, 0, 9, 9, 3, 9, 9, 6}, .textures = 2},
         true, 1, false},
        {"a corner past the points is passed over",
         {0, 0, 0, 1, 0, 0},
         {.kinds = 0x0020, .sizes = {1}, .entries = {0, 0, 3, 6}},
         false, 0, false},
    };
    for (const EdgeCase& c : cases) {
        SCOPED_TRACE(c.name);
        Rk3DTessData tess;
        AddPoints(tess, c.points);
        if (c.row.kinds != 0) {
            AddFace(tess, c.row);
        }
        // No length can be negative, so finding -42 afterwards proves that the output was not
        // written.
        double length = -42.0;
        // Starts as the opposite of the expected answer, so the check fails if the call leaves it
        // unset.
        bool degenerate = !c.degenerate;
        // A triangle with a bad corner is skipped whole. In the last case points 0 and 1 exist and
        // lie 1 apart, but the third entry, 6, is past the six floats, so nothing is found.
        EXPECT_EQ(tess.GetMinimumEdgeLength(length, degenerate), c.found);
        EXPECT_EQ(degenerate, c.degenerate);
        if (c.found) {
            EXPECT_NEAR(length, c.length, 1e-6);
        } else {
            EXPECT_EQ(length, -42.0) << "untouched";
        }
    }
}

// A triangle A, B, C with |AB| = edge, and two free points D, E `gap`
// apart far away; the merged point count shows the tolerance used.
std::uint32_t PointsAfterMerge(float edge, float gap, float tolerance, bool limit) {
    Rk3DTessData tess;
    // D and E belong to no face, so their gap never counts as an edge. It cannot lower the
    // tolerance and only shows which one was applied.
    AddPoints(tess, {0, 0, 0, edge, 0, 0, 0, 3, 0, 10, 0, 0, 10 + gap, 0, 0});
    Fill(tess.normals, {0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 1.0f});
    AddFace(tess, {.kinds = 0x0002, .sizes = {1}, .entries = {0, 0, 3, 3, 0, 6}});
    EXPECT_EQ(tess.MergePoints(tolerance, limit), 0);
    return tess.Coordinates().size / 3;
}

TEST(Rk3DTessData, MergeToleranceFollowsTheSmallestEdge) {
    const struct {
        const char* name;
        float edge;
        float gap;
        bool limit;
        // Five points go in. 5 means that nothing was joined, 4 that D and E were, and 3 that A
        // and B, 0.5 apart, were joined as well.
        std::uint32_t points;
    } cases[] = {
        // Smallest edge 0.5 is below the tolerance: a tenth of it, 0.05.
        {"limited by an edge of 0.5", 0.5f, 0.01f, true, 4},
        {"0.05 keeps a gap of 0.2", 0.5f, 0.2f, true, 5},
        // Smallest edge 2.0 is above it: the tolerance stays 1.0.
        {"edge of 2.0 keeps 1.0", 2.0f, 0.5f, true, 4},
        {"without the flag 1.0 merges the edge too", 0.5f, 0.01f, false, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(PointsAfterMerge(c.edge, c.gap, 1.0f, c.limit), c.points);
    }
}

TEST(Rk3DTessData, MergeRenumbersPointsNormalsAndWires) {
    Rk3DTessData tess;
    // The last point repeats the second, so four points become three and every entry 9 has to
    // become 3.
    AddPoints(tess, {0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 0, 0});
    Fill(tess.normals, {0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 1.0f});
    // The second corner uses normal entry 3. Both normals are equal and merge into one, so that
    // entry becomes 0.
    AddFace(tess, {.kinds = 0x0002, .sizes = {1}, .entries = {0, 0, 3, 9, 0, 6}});
    // These entries follow the first face's six, hence the start of 6. Here the normal comes once,
    // before the three points: 3, 9, 6, 0 turns into 0, 3, 6, 0.
    AddFace(tess, {.kinds = 0x0020, .sizes = {1}, .entries = {3, 9, 6, 0}, .start = 6});
    Fill(tess.wireIndices, {9u, 0u});
    Fill(tess.textureCoordinates, {0.5f, 0.5f});
    ASSERT_EQ(tess.MergePoints(0.001f, false), 0);
    EXPECT_EQ(Values(tess.Coordinates()), (std::vector<float>{0, 0, 0, 1, 0, 0, 0, 1, 0}));
    EXPECT_EQ(Values(tess.normals), (std::vector<float>{0, 0, 1}));
    EXPECT_EQ(Values(tess.triangulatedIndices), (std::vector<std::uint32_t>{0, 0, 0, 3, 0, 6, 0, 3, 6, 0}));
    EXPECT_EQ(Values(tess.wireIndices), (std::vector<std::uint32_t>{3, 0}));
    EXPECT_EQ(tess.textureCoordinates.size, 2u);
}

TEST(Rk3DTessData, AMergeThatCannotBeDoneChangesNothing) {
    const struct {
        const char* name;
        bool borrowed;
        std::vector<std::uint32_t> entries;
        std::vector<std::uint32_t> wires;
        // Adds a second face that brings no entries of its own and reads from those of the first.
        bool sharedRun;
    } cases[] = {
        {"borrowed arrays", true, {0, 0, 0, 3, 0, 3}, {}, false},
        {"a point entry past the points", false, {0, 0, 0, 3, 0, 9}, {}, false},
        {"a normal entry past the normals", false, {3, 0, 0, 3, 0, 6}, {}, false},
        {"a wire index past the points", false, {0, 0, 0, 3, 0, 6}, {9}, false},
        // Each entry would be renumbered once per face.
        {"two faces over the same entries", false, {0, 0, 0, 3, 0, 6}, {}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Lender lender;
        // Moves the lender's second point onto its first, (1, 2, 3), so there is something a merge
        // would join.
        lender.points[3] = 1;
        lender.points[4] = 2;
        lender.points[5] = 3;
        {
            RkgCountedPtr<Rk3DTessData> tess(new Rk3DTessData);
            if (c.borrowed) {
                // Two coincident points: a merge would rewrite them.
                lender.Lend(*tess);
            } else {
                AddPoints(*tess, {1, 2, 3, 1, 2, 3, 1, 2, 3});
                Fill(tess->normals, {0.0f, 0.0f, 1.0f});
            }
            AddFace(*tess, {.kinds = 0x0002, .sizes = {1}, .entries = c.entries});
            if (c.sharedRun) {
                // One triangle of this kind takes four entries, so from start 2 it covers entries
                // 2 to 5, all of them inside the first face's six.
                AddFace(*tess, {.kinds = 0x0020, .sizes = {1}, .start = 2});
            }
            Fill(tess->wireIndices, c.wires);
            // Copied by value before the call, since a pointer into the array would follow any
            // change made in place.
            const std::vector<float> points = Values(tess->Coordinates());
            // All the points coincide, so a merge that went ahead would shorten the array. The
            // checks below therefore show that the refusal comes before the first write.
            EXPECT_EQ(tess->MergePoints(1.0f, true), -1);
            EXPECT_EQ(Values(tess->Coordinates()), points);
            EXPECT_EQ(Values(tess->triangulatedIndices), c.entries);
            EXPECT_EQ(Values(tess->wireIndices), c.wires);
        }
        // Read once the tessellation is gone, so it covers its destruction as well as the refused
        // merge.
        EXPECT_EQ(lender.points[5], 3.0f);
    }
}

TEST(Rk3DTessData, CreaseAngleKeepsTheValueGiven) {
    // 25.8419 has no exact float: a float anywhere on the way would change
    // its bits.
    const double crease = 25.8419;
    // 0.1 has no exact float either, so the tolerance is tested as strictly as the angle, here
    // through its setter and getter.
    const double tolerance = 0.1;
    RkgCountedPtr<Rk3DTessData> tess(new Rk3DTessData);
    // A new tessellation starts at -1, so the value read back later cannot be the default.
    EXPECT_EQ(tess->creaseAngle, -1.0);
    tess->creaseAngle = crease;
    tess->SetCompressionTolerance(tolerance);
    RkgCountedPtr<Rk3DTessData> copy(new Rk3DTessData);
    copy->creaseAngle = tess->creaseAngle;
    copy->SetCompressionTolerance(tess->GetCompressionTolerance());
    const double readCrease = copy->creaseAngle;
    const double readTolerance = copy->GetCompressionTolerance();
    EXPECT_EQ(std::memcmp(&readCrease, &crease, sizeof crease), 0);
    EXPECT_EQ(std::memcmp(&readTolerance, &tolerance, sizeof tolerance), 0);
    // Checks the premise of the test: if the angle did survive a trip through float, the bit
    // comparisons above would prove nothing.
    EXPECT_NE(static_cast<double>(static_cast<float>(crease)), crease);
}

}  // namespace
