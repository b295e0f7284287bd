// Faceted items and edge curves of stored tessellations, one record per face
// or one record for all faces, and the faces taken out of faceted items.
// Points lie on z = 0: point k is (k mod 4, k / 4 + k mod 2, 0).

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "base/RkTypeIds.h"
#include "geometry/RkBrepModel.h"
#include "geometry/RkCurve.h"
#include "geometry/RkPoint.h"
#include "geometry/RkPolyBrepModel.h"
#include "legacy/RkOldSolidModel.h"
#include "legacy/extraction/RkFaceExtraction.h"
#include "rkgeom/core/RkgGeometryCodes.h"
#include "rkgeom/core/RkgVectorHelpers.h"
#include "support/RkStringText.h"
#include "tessellation/stored/RkAnySolidFaceTessData.h"
#include "tessellation/stored/RkStoredSRawTessData.h"
#include "tessellation/stored/RkStoredTessData.h"
#include "topology/RkBrepData.h"

namespace {

using palvex::test::Utf8;

// The request tables pair this status with an empty kinds string: a refused request must also
// leave no item behind.
constexpr std::uint32_t kFailure = 0xFFFFFFFFu;
constexpr std::uint16_t kTriangles = 0x0002;
// Combined with the point count of a wire, so one 16-bit value holds both: two points give 0x8002.
// The count therefore has to stay below 0x8000.
constexpr std::uint16_t kClosing = 0x8000;
using Items = RkgArray<RkgCountedPtr<RkRepresentationItem>>;

// k / 4 is a whole-number division, so it gives the row: Flat(5) is (1, 1 + 1, 0) = (1, 2, 0). Odd
// points are raised by one, which makes each row a zigzag rather than a straight line.
Point3 Flat(std::uint32_t k) { return Point3(static_cast<double>(k % 4), static_cast<double>(k / 4) + (k % 2), 0); }

// Triangles as (normal entry, point entry) pairs of point numbers.
std::vector<std::uint32_t> Entries(std::initializer_list<std::uint32_t> points) {
    std::vector<std::uint32_t> entries;
    for (const std::uint32_t p : points) {
        // The normal entry is 0 because FillPoints stores a single normal. The point entry is the
        // offset of the point's x in a flat array with three floats per point: points 0, 1, 4
        // become the pairs 0 0, 0 3, 0 12.
        entries.push_back(0);
        entries.push_back(3 * p);
    }
    return entries;
}

// A record of `triangles` triangles over the entries, and one closing wire
// through the wire points, appended to the tessellation's arrays.
RkAnySolidFaceTessData Record(RkStoredSTessData& t, std::uint32_t triangles, const std::vector<std::uint32_t>& entries,
                              const std::vector<std::uint32_t>& wirePoints) {
    RkAnySolidFaceTessData face;
    face.usedEntities = kTriangles;
    // Counted in triangles, while the entries hold six numbers for each: 2 triangles need 12
    // entries. Nothing here compares the two, so the caller keeps them in step.
    face.triangulatedSizes.Append(triangles);
    // Both start offsets are read before their entries are appended, so they mark where this
    // record's part of the shared array begins. In PerFace the first record adds 12 triangle
    // entries and 2 wire entries, so the second one starts at 12 and 2.
    face.startTriangulated = t.triangulatedIndices.size;
    for (const std::uint32_t e : entries) {
        t.triangulatedIndices.Append(e);
    }
    face.startWire = t.wireIndices.size;
    // One size and one edge number make one loop with a single edge, however many points the wire
    // has. That is why loop 0, edge 0 can be asked for and edge 1 is past the loop.
    face.wireSizes.Append(static_cast<std::uint16_t>(wirePoints.size() | kClosing));
    face.wireEdgeNumbers.Append(0);
    for (const std::uint32_t p : wirePoints) {
        // Wire entries are bare point offsets, without the normal entry that precedes each point
        // of a triangle.
        t.wireIndices.Append(3 * p);
    }
    return face;
}

// Lays out 16 points as 48 floats, so offset 3 * k finds point k; point numbers given to Record
// must stay below 16. The coordinates are small whole numbers, which float holds exactly.
void FillPoints(RkStoredSTessData& t) {
    for (std::uint32_t k = 0; k < 16; ++k) {
        const Point3 p = Flat(k);
        t.coordinates.Append(static_cast<float>(p.x));
        t.coordinates.Append(static_cast<float>(p.y));
        t.coordinates.Append(0.0f);
    }
    for (const float n : {0.0f, 0.0f, 1.0f}) {
        t.normals.Append(n);
    }
}

// Face 0: triangles (0 1 4), (1 5 4) and the wire 0 -> 1; face 1: triangle
// (2 3 6) and the wire 2 -> 3 -> 6.
RkgCountedPtr<RkStoredSCalcTessData> PerFace() {
    RkgCountedPtr<RkStoredSCalcTessData> t(new RkStoredSCalcTessData);
    FillPoints(*t);
    // Record extends the index arrays but leaves faces alone, so the caller appends what it
    // returns. The order of the two calls sets both the face numbers and the start offsets.
    t->faces.Append(Record(*t, 2, Entries({0, 1, 4, 1, 5, 4}), {0, 1}));
    t->faces.Append(Record(*t, 1, Entries({2, 3, 6}), {2, 3, 6}));
    (void)t->SetFlags(0);
    return t;
}

// One record for all faces: its triangles (0 1 4), (1 5 4), (2 3 6) are the
// faces; the wire 0 -> 1.
template <class T>
void Shared(T& t, RkAnySolidFaceTessData& record) {
    // The record is filled through a reference because the callers keep it in different places:
    // SharedCalc appends it to faces, SharedRaw has it written into the tessellation itself. Its
    // triangle count of 3 is what gives entities 0, 1 and 2.
    FillPoints(t);
    record = Record(t, 3, Entries({0, 1, 4, 1, 5, 4, 2, 3, 6}), {0, 1});
}

RkgCountedPtr<RkStoredSCalcTessData> SharedCalc() {
    RkgCountedPtr<RkStoredSCalcTessData> t(new RkStoredSCalcTessData);
    RkAnySolidFaceTessData record;
    Shared(*t, record);
    // The record has to be complete here, since it is appended after Shared has filled it and not
    // touched again.
    t->faces.Append(record);
    (void)t->SetFlags(0x0010);
    return t;
}

RkgCountedPtr<RkStoredSRawTessData> SharedRaw() {
    RkgCountedPtr<RkStoredSRawTessData> t(new RkStoredSRawTessData);
    // Overwrites the record that GetFace(0) hands out, so nothing is appended to a face array.
    Shared(*t, *t->GetFace(0));
    return t;
}

// What an item is: 'P' poly B-rep model, 'T' one-face model (a triangle), 'C'
// curve, '?' anything else.
std::string Kinds(const Items& items) {
    // One letter per item in output order, so a comparison checks the number of items too: "PP" is
    // two face items, an empty string is an empty output. An item that answers to several of the
    // types gets the letter tested first.
    std::string kinds;
    for (std::uint32_t i = 0; i < items.size; ++i) {
        const RkRepresentationItem* item = items.data[i].GetPointer();
        kinds += item->IsOfType(kRkPolyBrepModelType) ? 'P'
                 : item->IsOfType(kRkBrepModelType)   ? 'T'
                 : item->IsOfType(kRkCurveType)       ? 'C'
                                                      : '?';
    }
    return kinds;
}

// The lowest x of a triangle model's box, telling triangles apart.
double TriangleMinX(const RkRepresentationItem& item) {
    // box[0] is the lowest x: 2 for the triangle (2 3 6), 0 for both triangles of face 0, which
    // share point 4 at x = 0. The const_cast is there because the box is asked for through a
    // non-const item.
    double box[6] = {0, 0, 0, 0, 0, 0};
    EXPECT_EQ(const_cast<RkRepresentationItem&>(item).ComputeBoundingBox(box, 0), 0u);
    return box[0];
}

// One row of a request table: the indices to ask for, then the expected answer. An index of -1
// means not asked for. Rows are filled by position, so the order of the fields matters.
struct Request {
    const char* what;
    std::int32_t face, loop, edge;
    std::vector<std::uint32_t> list;
    // Asks for separate triangle models instead of one poly B-rep model per face: face 0 of
    // PerFace then gives "TT" instead of "P".
    bool triangles;
    std::uint32_t status;
    std::string kinds;
};

// The result keeps the address of `list`, not a copy of the numbers, so the caller's array must
// outlive the parameters. It is appended to, so it has to come in empty.
RkBrepExtractParameters Parameters(const Request& r, RkgArray<std::uint32_t>& list) {
    RkBrepExtractParameters p;
    p.FaceIndex = r.face;
    p.LoopIndex = r.loop;
    p.EdgeIndex = r.edge;
    for (const std::uint32_t f : r.list) {
        list.Append(f);
    }
    // An empty request list becomes a null FaceList, which stands for no list at all, not for a
    // list without faces.
    p.FaceList = r.list.empty() ? nullptr : &list;
    if (r.triangles) {
        p.WholeFaces = 0;
        p.SingleItemPerFace = 0;
    }
    return p;
}

void Ask(RkAnyTessData& t, const Request& r, Items& output) {
    RkgArray<std::uint32_t> list;
    // A stale point is put in first. The expected kinds never count it, so the comparison fails
    // unless the call empties the output, on success and on refusal alike.
    output.Append(RkgCountedPtr<RkRepresentationItem>(new RkPoint(Point3(9, 9, 9))));
    EXPECT_EQ(t.ExtractFaceItems(Parameters(r, list), nullptr, output), r.status);
    EXPECT_EQ(Kinds(output), r.kinds);
}

TEST(StoredFaceItemsExtraction, PerFaceRecordsAnswerByTheIndexFields) {
    const RkgCountedPtr<RkStoredSCalcTessData> t = PerFace();
    // The list rows show that one usable index is enough: {1, 5, 0} skips 5 and gives 1 + 2
    // triangles, while {5, 2} has no usable index and is refused. An edge is answered only with
    // face, loop and edge all given; without the edge, the list decides.
    for (const Request& r : std::vector<Request>{
             {"nothing asked", -1, -1, -1, {}, false, kFailure, ""},
             {"face item", 0, -1, -1, {}, false, 0, "P"},
             {"triangles of face 0", 0, -1, -1, {}, true, 0, "TT"},
             {"triangles of face 1", 1, -1, -1, {}, true, 0, "T"},
             {"edge", 1, 0, 0, {}, false, 0, "C"},
             {"edge past the loop", 0, 0, 1, {}, false, kFailure, ""},
             {"face past the records", 2, -1, -1, {}, false, kFailure, ""},
             {"face past the records with an edge", 2, 0, 0, {}, false, kFailure, ""},
             // A list index past the records is skipped, not read.
             {"list", -1, -1, -1, {1, 5, 0}, true, 0, "TTT"},
             {"list of face items", -1, -1, -1, {1, 0}, false, 0, "PP"},
             {"loop without edge takes the list", 0, 0, -1, {1}, false, 0, "P"},
             {"list of nothing", -1, -1, -1, {5, 2}, false, kFailure, ""},
         }) {
        SCOPED_TRACE(r.what);
        Items output;
        Ask(*t, r, output);
        for (std::uint32_t i = 0; i < output.size; ++i) {
            // A count of 1 means the output is the sole owner, so the items are released with it.
            EXPECT_EQ(output.data[i]->GetReferenceCount(), 1u);
        }
    }
    // The list keeps its order: face 1's triangle (x from 2) before face 0's.
    Items output;
    RkgArray<std::uint32_t> list;
    const Request listed{"order", -1, -1, -1, {1, 0}, true, 0, "TTT"};
    ASSERT_EQ(t->ExtractFaceItems(Parameters(listed, list), nullptr, output), 0u);
    // Stops the test before the entries are read by position. Face 1 gives one triangle and face 0
    // gives two, which makes three.
    ASSERT_EQ(output.size, 3u);
    EXPECT_NEAR(TriangleMinX(*output.data[0]), 2.0, 1e-6);
    EXPECT_NEAR(TriangleMinX(*output.data[1]), 0.0, 1e-6);
    EXPECT_NEAR(TriangleMinX(*output.data[2]), 0.0, 1e-6);

    // The edge runs through the wire's points.
    Items edge;
    // Stays empty, so FaceList is null and the indices alone choose the edge.
    RkgArray<std::uint32_t> none;
    ASSERT_EQ(t->ExtractFaceItems(Parameters({"edge", 0, 0, 0, {}, false, 0, "C"}, none), nullptr, edge), 0u);
    ASSERT_EQ(edge.size, 1u);
    const RkgCurve* const curve = static_cast<RkCurve*>(edge.data[0].GetPointer())->GetCurve();
    ASSERT_NE(curve, nullptr);
    Point3 a;
    Point3 b;
    // Asks for the position without derivatives at both ends of the interval. The wire 0 -> 1 runs
    // from (0, 0, 0) to (1, 1, 0), so the direction of the curve is checked too.
    ASSERT_EQ(curve->Evaluate(curve->GetInterval().min, 0, nullptr, 0, &a), 0);
    ASSERT_EQ(curve->Evaluate(curve->GetInterval().max, 0, nullptr, 0, &b), 0);
    EXPECT_LE(Point3Distance(a, Flat(0)), 1e-6);
    EXPECT_LE(Point3Distance(b, Flat(1)), 1e-6);
}

TEST(StoredFaceItemsExtraction, ASharedRecordTakesFacesAsItsEntities) {
    const RkgCountedPtr<RkStoredSCalcTessData> calc = SharedCalc();
    const RkgCountedPtr<RkStoredSRawTessData> raw = SharedRaw();
    // Both forms go through the common base pointer and must answer alike. The loop holds plain
    // pointers; `calc` and `raw` keep the objects alive.
    for (RkAnyTessData* t : {static_cast<RkAnyTessData*>(calc.GetPointer()), static_cast<RkAnyTessData*>(raw.GetPointer())}) {
        SCOPED_TRACE(t->GetType());
        // FaceIndex counts triangles here, so index 2 is valid although there is one record, and 3
        // is the first one past the end. Each entity is a single triangle, hence "T" where face 0
        // of PerFace gave "TT".
        for (const Request& r : std::vector<Request>{
                 {"nothing asked", -1, -1, -1, {}, false, kFailure, ""},
                 {"face item of entity 2", 2, -1, -1, {}, false, 0, "P"},
                 {"triangle of entity 1", 1, -1, -1, {}, true, 0, "T"},
                 {"edge", 0, 0, 0, {}, false, 0, "C"},
                 // No such entity: refused rather than an empty item.
                 {"entity past the record", 3, -1, -1, {}, false, kFailure, ""},
                 {"list", -1, -1, -1, {2, 7, 0}, true, 0, "TT"},
                 {"list of face items", -1, -1, -1, {2, 0, 1}, false, 0, "PPP"},
                 {"list of nothing", -1, -1, -1, {7}, true, kFailure, ""},
             }) {
            SCOPED_TRACE(r.what);
            Items output;
            Ask(*t, r, output);
        }
        // Entity 2 is the triangle (2 3 6), entity 0 (0 1 4).
        Items output;
        RkgArray<std::uint32_t> list;
        ASSERT_EQ(t->ExtractFaceItems(Parameters({"", -1, -1, -1, {2, 0}, true, 0, ""}, list), nullptr, output), 0u);
        ASSERT_EQ(output.size, 2u);
        EXPECT_NEAR(TriangleMinX(*output.data[0]), 2.0, 1e-6);
        EXPECT_NEAR(TriangleMinX(*output.data[1]), 0.0, 1e-6);
    }
}

// The raw form answers the item walks' extraction entry as its face items:
// the same items for B-rep extraction parameters, a refusal with the output
// emptied for parameters of another kind.
TEST(StoredFaceItemsExtraction, TheRawFormsTessellationIsItsFaceItems) {
    const RkgCountedPtr<RkStoredSRawTessData> raw = SharedRaw();
    for (const Request& r : std::vector<Request>{
             {"triangle of entity 1", 1, -1, -1, {}, true, 0, "T"},
             {"face item of entity 2", 2, -1, -1, {}, false, 0, "P"},
             {"edge", 0, 0, 0, {}, false, 0, "C"},
             {"list", -1, -1, -1, {2, 0}, true, 0, "TT"},
             {"nothing asked", -1, -1, -1, {}, false, kFailure, ""},
             {"entity past the record", 3, -1, -1, {}, false, kFailure, ""},
         }) {
        SCOPED_TRACE(r.what);
        RkgArray<std::uint32_t> list;
        Items output;
        output.Append(RkgCountedPtr<RkRepresentationItem>(new RkPoint(Point3(9, 9, 9))));
        EXPECT_EQ(raw->ComputeTessellation(Parameters(r, list), 0.0, output), r.status);
        EXPECT_EQ(Kinds(output), r.kinds);
    }
    Items output;
    output.Append(RkgCountedPtr<RkRepresentationItem>(new RkPoint(Point3(9, 9, 9))));
    // Parameters of the base type carry no face request. The stale point shows that the refusal
    // also clears the output.
    EXPECT_EQ(raw->ComputeTessellation(RkExtractParameters(1, 1, 1, 1, 0), 0.0, output), kFailure);
    EXPECT_EQ(output.size, 0u);
}

// A faceted surface shown by a poly B-rep model over the tessellation (none
// without one); `models` copies of it.
class FacetedSurface : public RkOldFacetedSurface {
public:
    // Without a tessellation `model` stays null, and GetPolyBrepModels then appends nothing
    // whatever the count.
    FacetedSurface(RkAnyTessData* tessellation, std::uint32_t models) : copies(models) {
        if (tessellation != nullptr) {
            model = RkgCountedPtr<RkPolyBrepModel>(new RkPolyBrepModel);
            model->SetStoredTessellation(tessellation);
        }
    }
    std::uint32_t GetPolyBrepModels(RkgArray<RkPolyBrepModel*>& models) override {
        for (std::uint32_t k = 0; model && k < copies; ++k) {
            // Appends the same plain pointer each time, so two models are two entries for one
            // object, which this surface goes on owning.
            models.Append(model.GetPointer());
        }
        return 0;
    }

private:
    RkgCountedPtr<RkPolyBrepModel> model;
    std::uint32_t copies;
};

TEST(StoredFaceItemsExtraction, FacetedItemsGiveTheirFaceAsOneNamedItem) {
    const RkgCountedPtr<RkStoredSCalcTessData> t = PerFace();
    struct Row {
        const char* what;
        RkgCountedPtr<RkPRCAllBase> item;
        std::uint32_t face;
        std::uint32_t status;
    };
    const RkgCountedPtr<RkPRCAllBase> faceted(new FacetedSurface(t.GetPointer(), 1));
    // A face is extracted when the surface shows exactly one model. With two models face 0 is
    // refused although the tessellation has it, and so is a surface that shows none.
    for (const Row& row : {Row{"face 1", faceted, 1, 0u}, Row{"face 0", faceted, 0, 0u},
                           Row{"face past the records", faceted, 2, kFailure},
                           Row{"two models", RkgCountedPtr<RkPRCAllBase>(new FacetedSurface(t.GetPointer(), 2)), 0,
                               kFailure},
                           Row{"no tessellation", RkgCountedPtr<RkPRCAllBase>(new FacetedSurface(nullptr, 1)), 0,
                               kFailure}}) {
        SCOPED_TRACE(row.what);
        // Starts as a non-null value that is no item, so the null check below proves that a
        // refusal writes the output pointer. It must not be dereferenced before the call.
        RkRepresentationItem* out = reinterpret_cast<RkRepresentationItem*>(&out);
        EXPECT_EQ(ExtractFace(&row.item, row.face, &out), row.status);
        if (row.status != 0) {
            EXPECT_EQ(out, nullptr);
            continue;
        }
        ASSERT_NE(out, nullptr);
        // Keeps the item alive for the checks below and releases it at the end of the pass.
        const RkgCountedPtr<RkRepresentationItem> held(out);
        EXPECT_EQ(Utf8(out->GetNameCopy()), "Extracted face");
        ASSERT_TRUE(out->IsOfType(kRkPolyBrepModelType));
        const RkAnyTessData* const copy = out->GetStoredTessellation().GetPointer();
        ASSERT_NE(copy, nullptr);
        // The item carries a tessellation of its own, and the triangle counts show it holds just
        // the requested face: 2 for face 0, 1 for face 1.
        EXPECT_NE(copy, t.GetPointer());
        EXPECT_EQ(const_cast<RkAnyTessData*>(copy)->GetNumberOfTriangles(), row.face == 0 ? 2u : 1u);
    }

    // The poly extraction answers 0 whatever the tessellation says; the
    // output tells.
    RkBrepExtractParameters parameters;
    Items output;
    output.Append(RkgCountedPtr<RkRepresentationItem>(new RkPoint(Point3(0, 0, 0))));
    // With no index set, the tessellation has nothing to give, yet the status is 0. The emptied
    // output is the sign that no face was found, so callers have to look at its size.
    EXPECT_EQ(ExtractPolyFaceItems(&faceted, parameters, 0, 0, nullptr, output), 0u);
    EXPECT_EQ(output.size, 0u);
    parameters.FaceIndex = 1;
    EXPECT_EQ(ExtractPolyFaceItems(&faceted, parameters, 0, 0, nullptr, output), 0u);
    EXPECT_EQ(Kinds(output), "P");
    const RkgCountedPtr<RkPRCAllBase> bare(new FacetedSurface(nullptr, 1));
    // Failure is kept for input without a usable model: a surface that shows none, or a null item.
    EXPECT_EQ(ExtractPolyFaceItems(&bare, parameters, 0, 0, nullptr, output), kFailure);
    EXPECT_EQ(ExtractPolyFaceItems(nullptr, parameters, 0, 0, nullptr, output), kFailure);
}

}  // namespace
