// The definition walks tessellate drawings after the items: every sheet's
// blocks into stored 2D tessellations, collected again when the walk is
// repeated without force.

#include <gtest/gtest.h>

#include <cstdint>

#include "geometry/RkCurve.h"
#include "model/RkPartDefinition.h"
#include "model/RkProductDefinition.h"
#include "model/structure/TessellateDefinitionItems.h"
#include "rkgeom/curves/RkgPolyline.h"
#include "support/SessionTest.h"
#include "tessellation/RkProductTessellation.h"
#include "tessellation/TessSettings.h"
#include "topology/RkTopoContext.h"
#include "visual/drawing/RkDrawing.h"
#include "visual/drawing/RkDrawingSheet.h"
#include "visual/drawing/RkDrwVertices.h"

namespace {

// Type id that the tessellation stored on the drawing's block must accept in IsOfType.
constexpr std::uint32_t kStoredW2D = 1000225;

// The three points make two segments with a corner at (1, 0, 0), which gives the walk a curve to
// turn into a wire.
RkgCountedPtr<RkRepresentationItem> CurveItem(const RkgCountedPtr<RkTopoContext>& context) {
    RkgArray<Point3> points;
    points.Append(Point3(0, 0, 0));
    points.Append(Point3(1, 0, 0));
    points.Append(Point3(1, 1, 0));
    RkgCountedPtr<RkgCurve> polyline;
    EXPECT_EQ(MakePolyline(points, 3, polyline), 0);
    return RkgCountedPtr<RkRepresentationItem>(new RkCurve(polyline.GetPointer(), context.GetPointer()));
}

// Returns a drawing of one sheet that holds a single vertices entity with the point (1, 2). The
// sheet also goes out through sheetOut, because the checks read the sheet's own block after the
// walk and would otherwise have to find it again through the drawing.
RkgCountedPtr<RkDrawing> DrawingWithVertices(RkgCountedPtr<RkDrawingSheet>& sheetOut) {
    RkDrawingSheet* sheet = nullptr;
    EXPECT_EQ(RkDrawingSheet::Create(nullptr, sheet), 0u);
    sheetOut = sheet;
    RkDrwVertices* vertices = nullptr;
    EXPECT_EQ(RkDrwVertices::Create(vertices), 0u);
    vertices->AddPoint(Point2(1, 2));
    EXPECT_EQ(sheet->AddEntity(RkgCountedPtr<RkDrwEntity>(vertices)), 0u);
    RkDrawing* drawing = nullptr;
    EXPECT_EQ(RkDrawing::Create(drawing), 0u);
    RkgCountedPtr<RkDrawing> out(drawing);
    EXPECT_EQ(out->AddSheet(sheetOut), 0u);
    return out;
}

class DrawingWalk : public palvex::test::SessionTest {
protected:
    // The base set-up runs first, then both settings are saved by value, so that later changes to
    // the settings can't alter what TearDown puts back.
    void SetUp() override {
        SessionTest::SetUp();
        granularity = *GetTessGranularity();
        thickness = *GetTessSmallestThickness();
    }
    // The settings are restored before the base tear-down, the reverse of the order in SetUp.
    void TearDown() override {
        SetTessGranularity(granularity);
        SetTessSmallestThickness(thickness);
        SessionTest::TearDown();
    }
    double granularity = 0.0;
    double thickness = 0.0;
};

// Part and product definitions walk the same way.
template <class Definition>
void ExpectCurveThenDrawing(Definition& definition, const RkgCountedPtr<RkRepresentationItem>& curve,
                            const RkDrawingSheet& sheet, std::uint32_t (*walk)(RkProductTessellation&, Definition&)) {
    // One request serves both walks, so the counts below also show what a second walk does to
    // results that are already there.
    RkProductTessellation request;
    request.Record().ChordHeight = 0.01;
    ASSERT_EQ(walk(request, definition), 0u);
    const RkDrawingBlock* block = sheet.GetOwnBlock();
    ASSERT_NE(block, nullptr);
    const RkAnyTessData* drawn = block->GetStoredTessellation().GetPointer();
    ASSERT_NE(drawn, nullptr) << "the drawing's block is tessellated by the walk";
    EXPECT_TRUE(drawn->IsOfType(kStoredW2D));
    const RkAnyTessData* wire = curve->GetStoredTessellation().GetPointer();
    ASSERT_NE(wire, nullptr);
    // The block has its tessellation by now, yet the results hold the wire alone: a drawing
    // tessellation made during a walk is stored on its block and not reported by that walk.
    ASSERT_EQ(request.Results().size, 1u) << "a new drawing tessellation is not collected";
    EXPECT_EQ(request.Results().data[0].GetPointer(), wire);

    // Repeating the walk must find the stored data and not rebuild it, hence the comparison with
    // the addresses read after the first walk. The count is 2 and not 3, because the wire is not
    // listed a second time.
    ASSERT_EQ(walk(request, definition), 0u);
    ASSERT_EQ(request.Results().size, 2u);
    EXPECT_EQ(request.Results().data[0].GetPointer(), wire) << "items first";
    EXPECT_EQ(request.Results().data[1].GetPointer(), drawn) << "then the drawings, kept";
}

std::uint32_t WalkPart(RkProductTessellation& request, RkPartDefinition& part) {
    return TessellatePartDefinitionItems(request, part);
}

// Fixes the third argument at 0, so that the product walk has the same signature as WalkPart and
// fits the function pointer that ExpectCurveThenDrawing takes.
std::uint32_t WalkProduct(RkProductTessellation& request, RkProductDefinition& definition) {
    return TessellateProductDefinitionItems(request, definition, 0);
}

TEST_F(DrawingWalk, APartsDrawingsAreTessellatedAfterItsItems) {
    const RkgCountedPtr<RkTopoContext> context(new RkTopoContext);
    RkgCountedPtr<RkPartDefinition> part(new RkPartDefinition);
    const auto curve = CurveItem(context);
    part->AddRepresentationItem(curve, false);
    RkgCountedPtr<RkDrawingSheet> sheet;
    // The drawing is passed as a temporary, while the local sheet pointer keeps its own count and
    // stays valid for the checks after the walk.
    ASSERT_EQ(part->AddDrawing(DrawingWithVertices(sheet)), 0u);
    ExpectCurveThenDrawing(*part, curve, *sheet, &WalkPart);
}

TEST_F(DrawingWalk, AProductDefinitionsDrawingsAreTessellatedAfterItsItems) {
    const RkgCountedPtr<RkTopoContext> context(new RkTopoContext);
    RkgCountedPtr<RkProductDefinition> definition(new RkProductDefinition);
    const auto curve = CurveItem(context);
    definition->AddRepresentationItem(curve);
    RkgCountedPtr<RkDrawingSheet> sheet;
    ASSERT_EQ(definition->AddDrawing(DrawingWithVertices(sheet)), 0u);
    ExpectCurveThenDrawing(*definition, curve, *sheet, &WalkProduct);
}

}  // namespace
