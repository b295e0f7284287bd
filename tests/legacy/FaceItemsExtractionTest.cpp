// Face items of B-rep and poly B-rep models, faces out of items, canonical
// face axes, and what stored wires and drawings extract.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "base/RkTypeIds.h"
#include "geometry/RkBrepModel.h"
#include "geometry/RkCurve.h"
#include "geometry/RkPoint.h"
#include "geometry/RkPolyBrepModel.h"
#include "legacy/extraction/RkFaceExtraction.h"
#include "model/RkModelFile.h"
#include "rkgeom/core/RkgAxis2Placement.h"
#include "rkgeom/core/RkgGeometryCodes.h"
#include "rkgeom/core/RkgVectorHelpers.h"
#include "rkgeom/curves/RkgConic.h"
#include "rkgeom/curves/RkgLine.h"
#include "support/FaceServiceBuilders.h"
#include "support/RkStringText.h"
#include "tessellation/stored/RkStoredW2DTessData.h"
#include "tessellation/stored/RkStoredWTessData.h"
#include "visual/drawing/RkDrawingBlock.h"
#include "visual/drawing/RkDrwEntity.h"
#include "visual/drawing/RkDrwOperator.h"

namespace {

using namespace palvex::test;

// Follows face items from requests on a model down to the axes computed from their edges.
// AppendFaceAxisItems is tried on hand-built edge lists, ExtractFaceItems on real, scripted and
// poly B-rep models, and ComputeCanonicFaceAxes and ExtractFace on whole items. The scripted
// models override one step of the extraction and record what they were asked, so a test sees the
// request as well as the result. Many outputs start with an item in them, because some calls
// append, some replace and some leave the output alone. Failures come back as this value or as
// 200.
constexpr std::uint32_t kFailure = 0xFFFFFFFFu;
using Items = RkgArray<RkgCountedPtr<RkRepresentationItem>>;

bool Near(const Point3& a, const Point3& b, double tolerance = 1e-9) { return Point3Distance(a, b) <= tolerance; }

// Builds the circle's frame from its normal alone. The result is an unnamed curve item.
RkgCountedPtr<RkRepresentationItem> CircleItem(const Point3& centre, const Point3& normal, double radius) {
    // The helper axis must not run along the normal, or the cross products below would vanish: a
    // normal of (1, 0, 0) takes Y, the others here take X.
    Point3 x = std::fabs(normal.x) < 0.9 ? Point3(1, 0, 0) : Point3(0, 1, 0);
    // Crossing twice leaves the part of the helper axis that is perpendicular to the normal. For
    // (0, 0, 1) and X the first product is (0, 1, 0) and the second gives (1, 0, 0) again.
    x = Vector3Cross(Vector3Cross(normal, x), normal);
    const Point3 y = Vector3Cross(normal, x);
    RkgAxis2Placement frame;
    EXPECT_EQ(frame.Initialize(centre, x, y, 0), 0);
    RkgCountedPtr<RkgCurve> circle;
    EXPECT_EQ(MakeCircle(frame, radius, circle), 0);
    return RkgCountedPtr<RkRepresentationItem>(new RkCurve(circle.GetPointer()));
}

RkgCountedPtr<RkRepresentationItem> LineItem(const Point3& a, const Point3& b) {
    RkgCountedPtr<RkgCurve> line;
    EXPECT_EQ(MakeLineFromPoints(a, b, 3, line), 0);
    return RkgCountedPtr<RkRepresentationItem>(new RkCurve(line.GetPointer()));
}

// Returns null for an empty pointer or an item of another type without recording a failure, so
// callers that need a curve assert on the result themselves.
const RkgCurve* CurveOf(const RkgCountedPtr<RkRepresentationItem>& item) {
    if (!item || !item->IsOfType(kRkCurveType)) {
        return nullptr;
    }
    return static_cast<const RkCurve*>(item.GetPointer())->GetCurve();
}

// The parameter is the curve's own, so callers pass the ends of its interval to get its end
// points.
Point3 At(const RkgCurve& curve, double t) {
    Point3 p;
    EXPECT_EQ(curve.Evaluate(t, 0, nullptr, 0, &p), 0);
    return p;
}

// The edges of a face bounded by two circles about the line through c1 and
// c2 and a seam drawn twice, in the order an edge extraction lists them.
Items CylinderEdges(const Point3& c1, const Point3& c2, const Point3& n1, const Point3& n2, double radius) {
    Items edges;
    Point3 axis = Vector3Difference(c2, c1);
    // The limit is scaled by the axis length because the axis is not a unit vector: (5, 0, 0)
    // exceeds 0.9 * 5 and takes Y, while (0, 0, 5) takes X.
    Point3 side = std::fabs(axis.x) < 0.9 * std::sqrt(Vector3Dot(axis, axis)) ? Point3(1, 0, 0) : Point3(0, 1, 0);
    side = Vector3Cross(Vector3Cross(axis, side), axis);
    // Brings the perpendicular vector to the length of the radius, so the seam starts on the
    // circle. For the axis (0, 0, 5) and radius 2 it is (25, 0, 0) before this line and (2, 0, 0)
    // after it.
    side = Vector3Scale(side, radius / std::sqrt(Vector3Dot(side, side)));
    // Circles stand at 0 and 2 and lines at 1 and 3; the tests replace and read edges by these
    // indices.
    edges.Append(CircleItem(c1, n1, radius));
    edges.Append(LineItem(Vector3Add(c1, side), Vector3Add(c2, side)));
    edges.Append(CircleItem(c2, n2, radius));
    edges.Append(LineItem(Vector3Add(c2, side), Vector3Add(c1, side)));
    return edges;
}

// Each failing row breaks one condition and keeps the rest. Centres 1e-7 apart count as one point
// at the tolerance of 1e-6, just as the concentric circles of the ring do.
TEST(FaceItemsExtraction, AxisItemsNeedParallelCirclesApartAndEquallyInclinedLines) {
    const Point3 z(0, 0, 1);
    const Point3 x(1, 0, 0);
    struct Row {
        const char* what;
        Items edges;
        bool axis;
    };
    Items oblique = CylinderEdges(Point3(0, 0, 0), Point3(0, 0, 5), z, z, 2);
    // This line leaves along (-2, 2, 5), so its cosine with the axis is about 0.87 while the other
    // seam has 1.
    oblique.data[3] = LineItem(Point3(2, 0, 0), Point3(0, 2, 5));
    Items oneLine = CylinderEdges(Point3(0, 0, 0), Point3(0, 0, 5), z, z, 2);
    // A point takes the place of the second seam, so the list still has four entries and the
    // missing line is what rules the axis out.
    oneLine.RemoveAt(3);
    oneLine.Append(RkgCountedPtr<RkRepresentationItem>(new RkPoint(Point3(0, 0, 0))));
    // Two concentric circles joined by a radial seam drawn twice.
    Items ring;
    ring.Append(CircleItem(Point3(0, 0, 0), z, 1));
    ring.Append(LineItem(Point3(1, 0, 0), Point3(2, 0, 0)));
    ring.Append(CircleItem(Point3(0, 0, 0), z, 2));
    ring.Append(LineItem(Point3(2, 0, 0), Point3(1, 0, 0)));
    const std::vector<Row> rows = {
        {"vertical axis", CylinderEdges(Point3(0, 0, 0), Point3(0, 0, 5), z, z, 2), true},
        // Both centres at one height: still an axis.
        {"horizontal axis", CylinderEdges(Point3(0, 1, 3), Point3(5, 1, 3), x, x, 2), true},
        {"opposite normals", CylinderEdges(Point3(0, 0, 0), Point3(0, 0, 5), z, Vector3Negate(z), 2), true},
        // The band lies on the cosine: a tilt of 1e-6 moves it by 5e-13 and
        // passes, one of 2e-6 moves it by 2e-12 and does not.
        {"tilted by 1e-6", CylinderEdges(Point3(0, 0, 0), Point3(0, 0, 5), z, Point3(0, 1e-6, 1), 2), true},
        {"tilted by 2e-6", CylinderEdges(Point3(0, 0, 0), Point3(0, 0, 5), z, Point3(0, 2e-6, 1), 2), false},
        {"flat ring", ring, false},
        {"centres within the tolerance", CylinderEdges(Point3(0, 0, 0), Point3(0, 0, 1e-7), z, z, 2), false},
        {"unequal inclinations", oblique, false},
        {"one line", oneLine, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        Items output;
        // An item already in the output shows that the function appends: it must still be first
        // afterwards, with or without an axis.
        const RkgCountedPtr<RkRepresentationItem> kept = LineItem(Point3(9, 9, 9), Point3(9, 9, 10));
        output.Append(kept);
        ASSERT_EQ(AppendFaceAxisItems(row.edges, 1e-6, output), 0u);
        if (!row.axis) {
            EXPECT_EQ(output.size, 1u);
            continue;
        }
        // Appended after what the output held: the first circle itself, then
        // the segment from the second centre to the first.
        ASSERT_EQ(output.size, 3u);
        EXPECT_EQ(output.data[0], kept);
        EXPECT_EQ(CurveOf(output.data[1]), CurveOf(row.edges.data[0]));
        // The item is new although it shares the curve of the first edge, so the edge item itself
        // is not handed out.
        EXPECT_NE(output.data[1], row.edges.data[0]);
        EXPECT_FALSE(output.data[1]->HasName());
        const RkgCurve* const segment = CurveOf(output.data[2]);
        ASSERT_NE(segment, nullptr);
        ASSERT_EQ(segment->GetType(), static_cast<std::uint32_t>(RkgTypeLine));
        RkgAxis2Placement first;
        RkgAxis2Placement second;
        double radius = 0;
        // The casts hold because CylinderEdges puts circles at 0 and 2, and rows without an axis
        // have already left the loop. The radius is required by the call but not compared.
        ASSERT_EQ(static_cast<const RkgCircle*>(CurveOf(row.edges.data[0]))->GetDefinition(first, radius), 0);
        ASSERT_EQ(static_cast<const RkgCircle*>(CurveOf(row.edges.data[2]))->GetDefinition(second, radius), 0);
        EXPECT_TRUE(Near(At(*segment, segment->GetInterval().min), second.GetOrigin()));
        EXPECT_TRUE(Near(At(*segment, segment->GetInterval().max), first.GetOrigin()));
        EXPECT_FALSE(output.data[2]->HasName());
    }
}

// A model over `faces` faces whose one-face models extract what the script
// gives for each parameter set, and record what they were asked.
struct Script {
    Items faceItems;
    Items edgeItems;
    // Returned by the face extraction only; the edge extraction reports success in any case.
    std::uint32_t faceStatus = 0;
    // Gains one entry for each Extract call, in step with the tolerances, so the same index in
    // both describes one call.
    std::vector<RkExtractParameters> asked;
    std::vector<double> tolerances;
};

class ScriptedSubModel : public RkBrepModel {
public:
    // The script is held by reference, because sub-models come and go while the test reads the
    // record afterwards. It must therefore outlive the models, and the test declares it first.
    explicit ScriptedSubModel(Script& s) : script(s) {}
    std::uint32_t Extract(RkExtractParameters parameters, double tolerance, Items& output) override {
        script.asked.push_back(parameters);
        script.tolerances.push_back(tolerance);
        output.Clear();
        // The edges flag decides which list is played back, so one sub-model class serves both
        // requests.
        const Items& from = parameters.ExtractEdges != 0 ? script.edgeItems : script.faceItems;
        for (std::uint32_t i = 0; i < from.size; ++i) {
            output.Append(from.data[i]);
        }
        // A failing status comes with the items already delivered, which is why the failing row
        // still expects one item in the output.
        return parameters.ExtractEdges != 0 ? 0 : script.faceStatus;
    }

private:
    Script& script;
};

// Takes its face count from real B-rep data but answers each valid face with a scripted sub-model.
class ScriptedModel : public RkBrepModel {
public:
    ScriptedModel(const BrepPtr& data, Script& s) : script(s) { SetBrepData(data); }
    std::uint32_t CreateSubModel(std::int32_t index, RkBrepModel*& out) const override {
        // Cleared before the index check, so a refused face leaves a null pointer and not an old
        // one.
        out = nullptr;
        if (index < 0 || index >= static_cast<std::int32_t>(FaceCount())) {
            return 200;
        }
        // The new model is handed over without a holder; the caller has to take it.
        out = new ScriptedSubModel(script);
        return 0;
    }

private:
    Script& script;
};

// Three items are the recogniser's one plus a circle and an axis segment. A second extraction, for
// the edges, happens after exactly one face item; with two, none or a failure it is skipped. The
// failing row turns the sub-model's status 7 into the general failure value.
TEST(FaceItemsExtraction, FaceRequestsAddTheAxisOnlyBehindASingleRecogniserItem) {
    const FaceFixture square = PlanarSquare(0.0, 1.0, false, true);
    // Sets the value that both extractions are expected to receive through the model's
    // GetTolerance.
    square.context->SetTolerance(1e-6);
    struct Row {
        const char* what;
        std::uint32_t recogniserItems;
        std::uint32_t faceStatus;
        bool withEdges;
        std::uint32_t status;
        std::uint32_t outputSize;
        std::size_t extractions;
    };
    for (const Row row : {Row{"one item and a cylinder's edges", 1, 0, true, 0, 3, 2},
                          Row{"two items", 2, 0, true, 0, 2, 1},
                          Row{"no item", 0, 0, true, 0, 0, 1},
                          Row{"failing face extraction", 1, 7, true, kFailure, 1, 1},
                          Row{"fewer than three edges", 1, 0, false, 0, 1, 2}}) {
        SCOPED_TRACE(row.what);
        Script script;
        for (std::uint32_t k = 0; k < row.recogniserItems; ++k) {
            script.faceItems.Append(LineItem(Point3(0, 0, k), Point3(1, 0, k)));
        }
        script.faceStatus = row.faceStatus;
        if (row.withEdges) {
            script.edgeItems = CylinderEdges(Point3(0, 0, 0), Point3(0, 0, 5), Point3(0, 0, 1), Point3(0, 0, 1), 2);
        } else {
            script.edgeItems.Append(CircleItem(Point3(0, 0, 0), Point3(0, 0, 1), 2));
        }
        const RkgCountedPtr<RkBrepModel> model(new ScriptedModel(square.data, script));
        RkBrepExtractParameters parameters;
        // Loop and edge stay at -1, which makes this a request for the whole face.
        parameters.FaceIndex = 0;
        Items output;
        // This item does not count in the expected sizes: the face request replaces what the
        // output held.
        output.Append(LineItem(Point3(7, 7, 7), Point3(8, 8, 8)));
        EXPECT_EQ(model->ExtractFaceItems(parameters, output), row.status);
        EXPECT_EQ(output.size, row.outputSize);
        ASSERT_EQ(script.asked.size(), row.extractions);
        // The face extraction: recognisers with their axes, no edges; then
        // the edges alone; both at the model's tolerance.
        const RkExtractParameters& face = script.asked[0];
        EXPECT_EQ(face.Mode, 1u);
        EXPECT_EQ(face.ExtractBasisSurfaces, 1);
        EXPECT_EQ(face.ExtractCanonicElements, 1);
        EXPECT_EQ(face.ExtractEdges, 0);
        EXPECT_EQ(face.AxisOption, 1);
        EXPECT_DOUBLE_EQ(script.tolerances[0], model->GetTolerance());
        // The second request switches each flag of the first to its opposite, so that just the
        // edges come back.
        if (row.extractions == 2) {
            const RkExtractParameters& edges = script.asked[1];
            EXPECT_EQ(edges.Mode, 1u);
            EXPECT_EQ(edges.ExtractBasisSurfaces, 0);
            EXPECT_EQ(edges.ExtractCanonicElements, 0);
            EXPECT_EQ(edges.ExtractEdges, 1);
            EXPECT_EQ(edges.AxisOption, 0);
        }
        if (row.outputSize == 3) {
            EXPECT_EQ(output.data[0], script.faceItems.data[0]);
            EXPECT_EQ(CurveOf(output.data[1]), CurveOf(script.edgeItems.data[0]));
            const RkgCurve* const segment = CurveOf(output.data[2]);
            ASSERT_NE(segment, nullptr);
            // The segment runs from the second circle's centre at height 5 down to the first one's
            // at 0.
            EXPECT_TRUE(Near(At(*segment, segment->GetInterval().min), Point3(0, 0, 5)));
            EXPECT_TRUE(Near(At(*segment, segment->GetInterval().max), Point3(0, 0, 0)));
        }
    }
}

// An edge needs all three indices, a face needs the face index with the other two at -1. A mixture
// such as a loop without an edge, or an edge without a loop, succeeds and adds nothing. An edge
// that does not exist gives the failure value and a face that does not exist gives 200.
TEST(FaceItemsExtraction, IndexFieldsChooseBetweenEdgeFaceAndNothing) {
    const SolidFixture grid = SquareGrid(2);
    RkBrepModel* made = nullptr;
    ASSERT_EQ(RkBrepModel::CreateFromBrepData(grid.data.GetPointer(), 1000028, made), 0u);
    const RkgCountedPtr<RkBrepModel> model(made);
    // Two by two squares make four faces, so face 3 is the last valid one and face 5 lies past the
    // end.
    ASSERT_EQ(model->FaceCount(), 4u);

    struct Row {
        std::int32_t face, loop, edge;
        std::uint32_t status;
        std::uint32_t added;
        const char* name;
    };
    for (const Row row : {Row{3, 0, 2, 0, 1, "Edges 3d 2 Loop 0"}, Row{1, 0, 1, 0, 1, "Edges 3d 1 Loop 0"},
                          Row{-1, -1, -1, 0, 0, nullptr}, Row{3, -1, 2, 0, 0, nullptr},
                          Row{3, 0, -1, 0, 0, nullptr}, Row{3, 0, 9, kFailure, 0, nullptr},
                          Row{5, -1, -1, 200, 0, nullptr}}) {
        SCOPED_TRACE(testing::Message() << row.face << " " << row.loop << " " << row.edge);
        RkBrepExtractParameters parameters;
        parameters.FaceIndex = row.face;
        parameters.LoopIndex = row.loop;
        parameters.EdgeIndex = row.edge;
        Items output;
        const RkgCountedPtr<RkRepresentationItem> kept(new RkPoint(Point3(1, 2, 3)));
        output.Append(kept);
        EXPECT_EQ(model->ExtractFaceItems(parameters, output), row.status);
        ASSERT_EQ(output.size, 1u + row.added);
        // The earlier item stays in each row, the failing ones included; an edge request appends
        // to the output.
        EXPECT_EQ(output.data[0], kept);
        if (row.added == 1) {
            EXPECT_EQ(Utf8(output.data[1]->GetNameCopy()), row.name);
            const RkgCurve* const curve = CurveOf(output.data[1]);
            ASSERT_NE(curve, nullptr);
            EXPECT_EQ(curve->GetType(), static_cast<std::uint32_t>(RkgTypeLine));
        }
    }
    // The edge number comes first, the loop second.
    RkBrepExtractParameters parameters;
    parameters.FaceIndex = 0;
    parameters.LoopIndex = 0;
    parameters.EdgeIndex = 3;
    Items output;
    ASSERT_EQ(model->ExtractFaceItems(parameters, output), 0u);
    ASSERT_EQ(output.size, 1u);
    EXPECT_EQ(Utf8(output.data[0]->GetNameCopy()), "Edges 3d 3 Loop 0");
}

// Even a model without content accepts modes 1 and 3 and refuses the others. The output is emptied
// in both cases, unlike the refused B-rep requests above.
TEST(FaceItemsExtraction, PolyBrepModelsAnswerOnlyTheirModes) {
    const RkgCountedPtr<RkPolyBrepModel> model(new RkPolyBrepModel);
    for (const auto& [mode, status] : std::vector<std::pair<std::uint32_t, std::uint32_t>>{
             {1, 0u}, {2, kFailure}, {3, 0u}, {0, kFailure}, {4, kFailure}}) {
        SCOPED_TRACE(mode);
        RkBrepExtractParameters parameters;
        parameters.Mode = mode;
        parameters.FaceIndex = 0;
        Items output;
        output.Append(RkgCountedPtr<RkRepresentationItem>(new RkPoint(Point3(0, 0, 0))));
        EXPECT_EQ(model->ExtractFaceItems(parameters, output), status);
        EXPECT_EQ(output.size, 0u);
    }
}

// A model whose faces extract scripted items, face by face.
class AxisModel : public RkBrepModel {
public:
    AxisModel(const BrepPtr& data, std::vector<Items> perFace, std::uint32_t copies = 1)
        : faces(std::move(perFace)), copies(copies) {
        SetBrepData(data);
    }
    // Plays back the items of the requested face and notes its index and axis option, so a test
    // can see which faces were visited and in what order.
    std::uint32_t ExtractFaceItems(const RkBrepExtractParameters& parameters, Items& output) override {
        asked.push_back(parameters.FaceIndex);
        axisOption.push_back(parameters.AxisOption);
        output.Clear();
        // at throws for a face without scripted items, so an unexpected request ends the test
        // instead of reading past the vector.
        const Items& from = faces.at(static_cast<std::size_t>(parameters.FaceIndex));
        for (std::uint32_t i = 0; i < from.size; ++i) {
            output.Append(from.data[i]);
        }
        return 0;
    }
    std::uint32_t GetBrepModels(RkgArray<RkBrepModel*>& models) override {
        // Listing itself more than once makes the item look as if it held several models. The
        // entries are raw pointers and add no reference.
        for (std::uint32_t k = 0; k < copies; ++k) {
            models.Append(this);
        }
        return 0;
    }
    std::vector<std::int32_t> asked;
    std::vector<std::uint8_t> axisOption;

private:
    std::vector<Items> faces;
    std::uint32_t copies;
};

// The faces give the model its count of three. They can share one plane, because AxisModel takes
// the items from its script and not from this geometry.
BrepPtr ThreeFaces() {
    const SurfacePtr plane = Plane();
    return Brep(ContextPtr(new RkTopoContext),
                {Face(plane.GetPointer()), Face(plane.GetPointer()), Face(plane.GetPointer())}, 0);
}

// Face i: a circle of radius i + 1 about the z axis at height 10 i and a
// 4-long straight edge on the cylinder above it.
Items AxisFace(std::uint32_t i, bool withLine = true) {
    // For i = 1 the radius is 2 and the height 10, so the edge runs from (2, 0, 10) to (2, 0, 14).
    // The record expected from it has length 4 and its point halfway up the axis, at (0, 0, 12).
    const double r = i + 1.0;
    const double h = 10.0 * i;
    Items items;
    // A point in front shows that items which are neither circle nor line are passed over.
    items.Append(RkgCountedPtr<RkRepresentationItem>(new RkPoint(Point3(0, 0, h))));
    if (withLine) {
        items.Append(LineItem(Point3(r, 0, h), Point3(r, 0, h + 4)));
    }
    items.Append(CircleItem(Point3(0, 0, h), Point3(0, 0, 1), r));
    // Only the first circle and line count.
    items.Append(CircleItem(Point3(0, 0, h + 4), Point3(0, 0, 1), 99));
    return items;
}

// The failure value as an index asks for all faces, any other number for that face alone. Index 3
// is the first one past the three faces and fails just like 7.
TEST(FaceItemsExtraction, CanonicFaceAxesRecordEachFaceItsOwnIndex) {
    struct Row {
        std::uint32_t index;
        std::uint32_t status;
        std::vector<std::uint32_t> records;
    };
    for (const Row& row : {Row{kFailure, 0, {0, 1, 2}}, Row{1, 0, {1}}, Row{7, kFailure, {}},
                           Row{3, kFailure, {}}}) {
        SCOPED_TRACE(row.index);
        const RkgCountedPtr<AxisModel> model(new AxisModel(ThreeFaces(), {AxisFace(0), AxisFace(1), AxisFace(2)}));
        const RkgCountedPtr<RkPRCAllBase> item(model.GetPointer());
        RkCanonicFaceAxeArray axes;
        // A leftover record shows that the array is emptied, on failure as well as on success.
        axes.Append(RkCanonicFaceAxe());
        EXPECT_EQ(ComputeCanonicFaceAxes(&item, axes, row.index), row.status);
        ASSERT_EQ(axes.size, row.records.size());
        for (std::uint32_t k = 0; k < axes.size; ++k) {
            const RkCanonicFaceAxe& axe = axes.data[k];
            const std::uint32_t face = row.records[k];
            EXPECT_EQ(axe.FaceIndex, face);
            // The point lies on the axis at the middle of the straight edge: for face 2 this is 10
            // * 2 + 2 = 22.
            EXPECT_TRUE(Near(Point3(axe.Point[0], axe.Point[1], axe.Point[2]), Point3(0, 0, 10.0 * face + 2)));
            EXPECT_TRUE(Near(Point3(axe.Direction[0], axe.Direction[1], axe.Direction[2]), Point3(0, 0, 1)));
            // The angle of the X direction about the axis is left open; it just has to be a unit
            // vector perpendicular to the axis.
            EXPECT_NEAR(std::fabs(axe.XDirection[2]), 0.0, 1e-12);
            EXPECT_NEAR(axe.XDirection[0] * axe.XDirection[0] + axe.XDirection[1] * axe.XDirection[1], 1.0, 1e-12);
            EXPECT_NEAR(axe.Length, 4.0, 1e-9);
            EXPECT_NEAR(axe.Radius, face + 1.0, 1e-9);
        }
        for (const std::uint8_t option : model->axisOption) {
            // Each face must be asked with the axis option on; in the failing rows no face is
            // asked and the loop does nothing.
            EXPECT_EQ(option, 1);
        }
    }

    // A face with a circle and no straight edge gives no record.
    const RkgCountedPtr<AxisModel> partial(
        new AxisModel(ThreeFaces(), {AxisFace(0), AxisFace(1, false), AxisFace(2)}));
    const RkgCountedPtr<RkPRCAllBase> item(partial.GetPointer());
    RkCanonicFaceAxeArray axes;
    ASSERT_EQ(ComputeCanonicFaceAxes(&item, axes, kFailure), 0u);
    // Face 1 is skipped without turning the call into a failure. The second record keeps face
    // index 2, so an index in the array can't be used as a face number.
    ASSERT_EQ(axes.size, 2u);
    EXPECT_EQ(axes.data[0].FaceIndex, 0u);
    EXPECT_EQ(axes.data[1].FaceIndex, 2u);
    EXPECT_EQ(partial->asked, (std::vector<std::int32_t>{0, 1, 2}));

    // Items without exactly one model, models without data, and non-items.
    const RkgCountedPtr<AxisModel> twice(new AxisModel(ThreeFaces(), {AxisFace(0)}, 2));
    const RkgCountedPtr<RkBrepModel> empty(new RkBrepModel);
    const RkgCountedPtr<RkModelFile> file(new RkModelFile);
    for (const RkgCountedPtr<RkPRCAllBase>& bad :
         {RkgCountedPtr<RkPRCAllBase>(twice.GetPointer()), RkgCountedPtr<RkPRCAllBase>(empty.GetPointer()),
          RkgCountedPtr<RkPRCAllBase>(file.GetPointer()), RkgCountedPtr<RkPRCAllBase>()}) {
        // Filled again in each turn, because the refusal before it has emptied the array.
        axes.Append(RkCanonicFaceAxe());
        EXPECT_EQ(ComputeCanonicFaceAxes(&bad, axes, kFailure), kFailure);
        EXPECT_EQ(axes.size, 0u);
    }
    // The item with two models is refused before a face is extracted, so nothing was recorded.
    EXPECT_TRUE(twice->asked.empty());
}

TEST(FaceItemsExtraction, ExtractFaceNamesTheOneFaceModelOrRefuses) {
    const FaceFixture square = PlanarSquare(0.0, 2.0, true, true);
    RkBrepModel* made = nullptr;
    ASSERT_EQ(RkBrepModel::CreateFromBrepData(square.data.GetPointer(), 1000058, made), 0u);
    const RkgCountedPtr<RkBrepModel> model(made);
    const RkgCountedPtr<RkPRCAllBase> item(model.GetPointer());

    // Points the variable at itself to get a value that is not null, so a null afterwards proves
    // that the function wrote it. It must not be dereferenced before the call.
    RkRepresentationItem* out = reinterpret_cast<RkRepresentationItem*>(&out);
    ASSERT_EQ(ExtractFace(&item, 0, &out), 0u);
    ASSERT_NE(out, nullptr);
    // The new model arrives without a holder; this pointer takes it over and releases it at the
    // end of the test.
    const RkgCountedPtr<RkRepresentationItem> face(out);
    ASSERT_TRUE(out->IsOfType(kRkBrepModelType));
    EXPECT_EQ(Utf8(out->GetNameCopy()), "Extracted face");
    EXPECT_NE(out, model.GetPointer());
    const RkBrepData* const data = static_cast<RkBrepModel*>(out)->GetBrepData();
    ASSERT_NE(data, nullptr);
    ASSERT_EQ(data->FaceCount(), 1u);
    // The extracted model shares the face object of the source and does not copy it, so a change
    // to that face would reach both.
    EXPECT_EQ(data->GetFace(0), square.face.GetPointer());

    const RkgCountedPtr<AxisModel> twice(new AxisModel(ThreeFaces(), {}, 2));
    const RkgCountedPtr<RkModelFile> file(new RkModelFile);
    struct Row {
        const char* what;
        RkgCountedPtr<RkPRCAllBase> item;
        std::uint32_t face;
        std::uint32_t status;
    };
    // The status tells two cases apart: 200 when there is no representation item at all, and the
    // failure value when there is one but it has no such face or not exactly one model.
    for (const Row& row : {Row{"face past the model", item, 1, kFailure},
                           Row{"two models", RkgCountedPtr<RkPRCAllBase>(twice.GetPointer()), 0, kFailure},
                           Row{"not an item", RkgCountedPtr<RkPRCAllBase>(file.GetPointer()), 0, 200u},
                           Row{"null", RkgCountedPtr<RkPRCAllBase>(), 0, 200u}}) {
        SCOPED_TRACE(row.what);
        // Set again in each turn, since the call before has left it null.
        out = reinterpret_cast<RkRepresentationItem*>(&out);
        EXPECT_EQ(ExtractFace(&row.item, row.face, &out), row.status);
        EXPECT_EQ(out, nullptr);
    }
    out = reinterpret_cast<RkRepresentationItem*>(&out);
    // A null address is a case of its own beside the row with an empty pointer behind a valid
    // address.
    EXPECT_EQ(ExtractFace(nullptr, 0, &out), 200u);
    EXPECT_EQ(out, nullptr);
}

// Stored wires refuse the request while 2D wires accept it, and both leave the output as it was.
// Drawing items also succeed, but they empty the output.
TEST(FaceItemsExtraction, WiresAndDrawingsExtractNothing) {
    RkBrepExtractParameters parameters;
    parameters.FaceIndex = 0;
    const RkgCountedPtr<RkRepresentationItem> kept(new RkPoint(Point3(0, 0, 0)));
    struct Row {
        const char* what;
        RkgCountedPtr<RkAnyTessData> tessellation;
        std::uint32_t status;
    };
    for (const Row& row : {Row{"wires", RkgCountedPtr<RkAnyTessData>(new RkStoredWTessData), kFailure},
                           Row{"2D wires", RkgCountedPtr<RkAnyTessData>(new RkStoredW2DTessData), 0u}}) {
        SCOPED_TRACE(row.what);
        Items output;
        output.Append(kept);
        EXPECT_EQ(row.tessellation->ExtractFaceItems(parameters, nullptr, output), row.status);
        ASSERT_EQ(output.size, 1u);
        EXPECT_EQ(output.data[0], kept);
    }
    for (const RkgCountedPtr<RkRepresentationItem>& drawing :
         {RkgCountedPtr<RkRepresentationItem>(new RkDrawingBlock),
          RkgCountedPtr<RkRepresentationItem>(new RkDrwOperator)}) {
        Items output;
        output.Append(kept);
        // The item put in beforehand must be gone, so success without items still means a cleared
        // output here.
        EXPECT_EQ(drawing->Extract(RkExtractParameters(), 0.0, output), 0u);
        EXPECT_EQ(output.size, 0u);
    }
}

}  // namespace
