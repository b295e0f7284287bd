// The fixture files read whole through the model-file read: the model, tree,
// surfaces, wire and styles their README gives for the two that read, and
// what the three others already hold when their read stops at a section
// whose classes are not read yet.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "geometry/RkBrepModel.h"
#include "geometry/RkCurve.h"
#include "geometry/RkPoint.h"
#include "geometry/RkTransformation3d.h"
#include "model/RkPartDefinition.h"
#include "model/RkProductOccurence.h"
#include "rkgeom/curves/RkgPolyline.h"
#include "rkgeom/stream/RkgDeserialization.h"
#include "rkgeom/surfaces/RkgBSplineSurface.h"
#include "rkgeom/surfaces/RkgElementarySurface.h"
#include "rkgeom/surfaces/RkgSurfOfRevolution.h"
#include "session/RkStepSession.h"
#include "support/PrcModelFileStreams.h"
#include "support/SessionTest.h"
#include "topology/RkBrepData.h"
#include "topology/RkConnex.h"
#include "visual/styles/RkCategory1LineStyle.h"
#include "visual/styles/RkCategory1LineStyles.h"
#include "visual/materials/RkMaterial.h"
#include "visual/materials/RkMaterials.h"
#include "visual/RkRgbColors.h"
#include "support/FileBytes.h"
#include "support/PrcGeometryPatch.h"

namespace {

using palvex::test::ModelFileRead;


// An item's line style: its width, and its colour or its material's diffuse
// colour.
struct ItemStyle {
    // Stays false when the item has no valid style index, and is set back to false when a material
    // style has no material or no diffuse colour.
    bool found = false;
    bool material = false;
    float width = -1;
    // The -1 values lie outside the colours the tests expect, so a component that was never filled
    // in fails the comparison instead of passing as black.
    float rgb[3] = {-1, -1, -1};
};

// Through the session's own arrays: the style by its index, then the float
// triple at its colour index or the material at its material index.
ItemStyle StyleOf(const RkRepresentationItem& item) {
    ItemStyle out;
    RkStepSession& session = palvex::detail::RequireSession();
    const RkSpecificBaseData* base = item.GetSpecificBaseData();
    // Covers an item without base data and an index past the style table; the unchecked array
    // access below relies on it.
    if (base == nullptr || base->GetLineStyleIndex() >= session.LineStyles().Count()) {
        return out;
    }
    const RkCategory1LineStyle& style = session.LineStyles().Styles().data[base->GetLineStyleIndex()];
    out.found = true;
    out.width = style.Width();
    out.material = style.IsLineMaterial();
    if (!out.material) {
        // The colours are one flat float array and the index names the first float, not a triple:
        // index 3 means floats 3, 4 and 5. The bound is tested for each component, so a triple cut
        // short leaves the rest at -1.
        const RkgArray<float>& floats = session.Colors().Values();
        const std::uint32_t at = style.GetLineColorIndex();
        for (std::uint32_t c = 0; c < 3 && at + c < floats.size; ++c) {
            out.rgb[c] = floats.data[at + c];
        }
        return out;
    }
    RkgCountedPtr<RkMaterial> material;
    session.Materials().GetMaterial(static_cast<std::int32_t>(style.GetLineMaterialIndex()), material);
    // The null test comes first because DiffuseColor is called through the pointer; on success it
    // writes straight into out.rgb.
    if (!material || !material->DiffuseColor(out.rgb)) {
        out.found = false;
    }
    return out;
}

void ExpectStyle(const RkRepresentationItem& item, bool material, float width, const float (&rgb)[3]) {
    const ItemStyle style = StyleOf(item);
    // An ASSERT here leaves only this helper, and the calling test goes on with its other items.
    ASSERT_TRUE(style.found);
    EXPECT_EQ(style.material, material);
    EXPECT_FLOAT_EQ(style.width, width);
    for (int c = 0; c < 3; ++c) {
        // The comparison allows 1e-6 because the components are single-precision floats, and
        // values such as 0.8 are not exact in them.
        EXPECT_NEAR(style.rgb[c], rgb[c], 1e-6) << c;
    }
}

void ExpectPoint(const Point3& got, const Point3& expected) {
    EXPECT_NEAR(got.x, expected.x, 1e-12);
    EXPECT_NEAR(got.y, expected.y, 1e-12);
    EXPECT_NEAR(got.z, expected.z, 1e-12);
}

// The one surface of a B-rep model with one connex, one shell and one face.
RkgSurface* SingleFaceSurface(RkRepresentationItem& item) {
    // ASSERT macros need a void function, so this helper records failures with EXPECT and guards
    // each following step by hand. A caller gets null when something is missing and must check for
    // it.
    auto* brep = dynamic_cast<RkBrepModel*>(&item);
    EXPECT_NE(brep, nullptr);
    RkBrepData* data = brep != nullptr ? brep->GetBrepData() : nullptr;
    EXPECT_NE(data, nullptr);
    if (data == nullptr) {
        return nullptr;
    }
    EXPECT_EQ(data->Connexes().size, 1u);
    // The count was only expected, not asserted, so it is tested again before the first connex is
    // touched.
    if (data->Connexes().size == 1) {
        EXPECT_EQ(data->Connexes().data[0]->Shells().size, 1u);
    }
    EXPECT_EQ(data->FaceCount(), 1u);
    RkgArray<RkgSurface*> surfaces;
    data->GetSurfaces(surfaces);
    EXPECT_EQ(surfaces.size, 1u);
    // Returns null unless there is exactly one surface, so a body with two is not judged by its
    // first.
    return surfaces.size == 1 ? surfaces.data[0] : nullptr;
}

// The session fixture is needed because StyleOf reads line styles, colours and materials from the
// current session, not from the file's model.
class PrcFixtureModelsTest : public palvex::test::SessionTest {};

TEST_F(PrcFixtureModelsTest, TheAnalyticBrepFileReadsItsModelTreeAndSurfaces) {
    ModelFileRead read(palvex::test::PrcFixtureBytes("brep_analytic.prc"));
    // Success shows in two places, a return value of 1 and a stream status of 0, and both are
    // checked; the rest of the test relies on the model being complete.
    ASSERT_EQ(read.Read(), 1u);
    EXPECT_EQ(read.stream.GetStatus(), 0u);
    RkModelFile& model = *read.model;
    EXPECT_EQ(RkString(model.ModelName()).Compare(u"PRC file"), 0);
    EXPECT_EQ(read.context.FileInfo().SecondVersion, 8137u);
    // The unit's presence is checked apart from its value, since 1.0 alone would not show that the
    // file gave one.
    EXPECT_TRUE(model.ProductInformation().HasValue(RkProductValueCode::kUnit));
    EXPECT_EQ(model.Unit(), 1.0);

    ASSERT_EQ(model.ProductOccurences().size, 1u);
    EXPECT_EQ(std::vector<std::uint32_t>(model.FlaggedRootPositions().data,
                                         model.FlaggedRootPositions().data + model.FlaggedRootPositions().size),
              std::vector<std::uint32_t>{0});
    RkProductOccurence& root = *model.ProductOccurences().data[0];
    EXPECT_EQ(RkString(root.GetName()).Compare(u"shapes"), 0);
    ASSERT_EQ(read.context.GetFileStructureContextCount(), 1u);
    // The structure's record belongs to the child context, not to the top one, so the count of one
    // is asserted before index 0 is used.
    RkFileStructureContext& record = read.context.GetFileStructureContext(0)->FileStructureRecord();
    EXPECT_EQ(record.FileStructure()->GetNextUniqueIdentifier(), 18u);
    // These positions point into the structure's occurrence table: its only root is entry 0.
    const RkgArray<std::uint32_t>& positions = record.GetRootOccurrenceIndices();
    EXPECT_EQ(std::vector<std::uint32_t>(positions.data, positions.data + positions.size),
              std::vector<std::uint32_t>{0});

    const RkProductInformation* information = root.GetProductInformation();
    ASSERT_NE(information, nullptr);
    // The root occurrence carries product information of its own, checked separately from the
    // model's even though both give a unit of 1.
    EXPECT_TRUE(information->IsGeneric());
    EXPECT_TRUE(information->HasValue(RkProductValueCode::kUnit));
    EXPECT_EQ(information->Unit(), 1.0);
    EXPECT_EQ(root.Status().status, 4);

    // Surface kind, radius, second value (minor radius or semi-angle) and
    // where the surface's frame stands.
    struct SurfaceRow {
        const char* name;
        std::uint32_t kind;
        double radius;
        double second;
        Point3 origin;
    };
    // The rows follow the order of the part's items, as row i is compared with item i. The cone's
    // semi-angle is in radians: -0.4636 has a tangent of -0.5, so the radius changes by half a
    // unit per unit along the axis.
    const SurfaceRow rows[] = {
        {"sphere", RkgTypeSphere, 1.0, 0.0, Point3(0, 0, 0)},
        {"cylinder", RkgTypeCylinder, 0.5, 0.0, Point3(3, 0, 0)},
        {"torus", RkgTypeTorus, 2.0, 0.5, Point3(0, 4, 0)},
        {"cone", RkgTypeCone, 1.0, -0.4636476090008061, Point3(6, 0, 0)},
    };
    RkPartDefinition* part = root.GetPartDefinition();
    ASSERT_NE(part, nullptr);
    ASSERT_EQ(part->RepresentationItems().size, 4u);
    for (std::uint32_t i = 0; i < 4; ++i) {
        const SurfaceRow& row = rows[i];
        SCOPED_TRACE(row.name);
        RkgSurface* surface = SingleFaceSurface(*part->RepresentationItems().data[i]);
        ASSERT_NE(surface, nullptr);
        ASSERT_EQ(surface->GetType(), row.kind);
        // Both start at 0. A surface that matches none of the casts fails on the radius, which no
        // row has as 0, while the sphere and the cylinder leave second at the 0 their rows expect.
        double radius = 0;
        double second = 0;
        if (const auto* sphere = dynamic_cast<const RkgSphere*>(surface)) {
            radius = sphere->GetRadius();
        } else if (const auto* cylinder = dynamic_cast<const RkgCylinder*>(surface)) {
            radius = cylinder->GetRadius();
        } else if (const auto* torus = dynamic_cast<const RkgTorus*>(surface)) {
            radius = torus->GetMajorRadius();
            second = torus->GetMinorRadius();
        } else if (const auto* cone = dynamic_cast<const RkgCone*>(surface)) {
            // The cone hands out radius and semi-angle together through references, unlike the
            // others with their separate getters, so its status is checked before the values are
            // used.
            ASSERT_EQ(cone->GetDefinition(radius, second), RkgStatusSuccess);
        }
        EXPECT_DOUBLE_EQ(radius, row.radius);
        EXPECT_DOUBLE_EQ(second, row.second);
        const RkgAxis2Placement* placement = surface->GetPlacement();
        // A surface without a placement counts as standing at the origin. That satisfies only the
        // sphere's row; the other three have origins elsewhere and would fail.
        ExpectPoint(placement != nullptr ? placement->GetOrigin() : Point3(0, 0, 0), row.origin);
    }
    // Done last, because root, part and the surfaces above are references and plain pointers into
    // the tree that this call lets go.
    model.ClearProductOccurences();
}

TEST_F(PrcFixtureModelsTest, TheNurbsWireAndPointsFileReadsItsItemsWithTheirStyles) {
    ModelFileRead read(palvex::test::PrcFixtureBytes("nurbs_wire_points.prc"));
    ASSERT_EQ(read.Read(), 1u);
    EXPECT_EQ(read.stream.GetStatus(), 0u);
    ASSERT_EQ(read.model->ProductOccurences().size, 1u);
    RkPartDefinition* part = read.model->ProductOccurences().data[0]->GetPartDefinition();
    ASSERT_NE(part, nullptr);
    // The count is asserted before the blocks below take items 0, 1 and 2 by position, each of a
    // different class.
    ASSERT_EQ(part->RepresentationItems().size, 3u);

    {
        SCOPED_TRACE("point set");
        auto* points = dynamic_cast<RkPointSet*>(part->RepresentationItems().data[0].GetPointer());
        ASSERT_NE(points, nullptr);
        ASSERT_NE(points->GetPoints(), nullptr);
        EXPECT_EQ(points->GetPoints()->size, 5u);
        // A plain colour style: width 2 and magenta, read from the session's colour array and not
        // from a material.
        ExpectStyle(*points, false, 2.0f, {1, 0, 1});
    }
    {
        SCOPED_TRACE("wire");
        const auto* curve = dynamic_cast<const RkCurve*>(part->RepresentationItems().data[1].GetPointer());
        ASSERT_NE(curve, nullptr);
        ASSERT_TRUE(*curve->SingleWireBody());
        const auto* polyline = dynamic_cast<const RkgPolyline*>(curve->GetCurve());
        ASSERT_NE(polyline, nullptr);
        const Point3 expected[] = {Point3(0, 0, 0), Point3(1, 1, 0), Point3(2, 0, 0)};
        // The size is asserted before the loop, which indexes the points without any check of its
        // own.
        ASSERT_EQ(polyline->GetPoints().size, 3u);
        for (std::uint32_t p = 0; p < 3; ++p) {
            ExpectPoint(polyline->GetPoints().data[p], expected[p]);
        }
        const Interval range = polyline->GetInterval();
        EXPECT_DOUBLE_EQ(range.min, 0.0);
        // Three points make two segments, and the range 0 to 2 gives each a parameter length of 1,
        // although each is about 1.414 long in space.
        EXPECT_DOUBLE_EQ(range.max, 2.0);
        ExpectStyle(*curve, false, 1.0f, {0, 1, 0});
    }
    {
        SCOPED_TRACE("nurbs face");
        RkRepresentationItem& item = *part->RepresentationItems().data[2];
        // A null from SingleFaceSurface passes through the cast as null, so the single assert
        // below covers both a missing surface and one of another class.
        const auto* nurbs = dynamic_cast<const RkgBSplineSurface*>(SingleFaceSurface(item));
        ASSERT_NE(nurbs, nullptr);
        // Four control points in each of the two directions, 16 in all.
        EXPECT_EQ(nurbs->GetControlPointCount(0), 4u);
        EXPECT_EQ(nurbs->GetControlPointCount(1), 4u);
        // This item takes the other branch of StyleOf: the style names a material, and the grey
        // compared here is that material's diffuse colour.
        ExpectStyle(item, true, 0.0f, {0.8f, 0.8f, 0.8f});
    }
    read.model->ClearProductOccurences();
}

// Files whose geometry does not read: the read fails cleanly, and the
// records and the model hold the tree read before.
TEST_F(PrcFixtureModelsTest, FilesStoppingInTheirGeometryFailCleanlyWithTheirTreeRead) {
    struct Row {
        const char* what;
        std::vector<std::uint8_t> bytes;
        std::vector<std::u16string> occurrences;
        // The sons of the last occurrence, by position.
        std::vector<std::uint32_t> rootSons;
        // Where the second occurrence's location puts the origin, when it
        // has one.
        bool located;
        // Compared only when located is true; otherwise it is just a filler.
        Point3 moved;
        // The name of the first part's single item, when it is checked.
        const char16_t* item;
    };
    const Row rows[] = {
        // brep_compressed.prc with its body under the type code 155: B-rep
        // bits where the wire body's curve should be.
        {"a compressed wire body without curve",
         palvex::test::CompressedWireBodyFile(palvex::test::PrcFixtureBytes("brep_compressed.prc")),
         {u"root"},
         {},
         false,
         Point3(),
         u"patches"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // The error count keeps running across reads, so its value is taken before this one and
        // must have grown afterwards.
        const std::uint64_t traces = palvex::detail::LastReadError().count;
        ModelFileRead read(row.bytes);
        EXPECT_EQ(read.Read(), 0u);
        EXPECT_NE(read.stream.GetStatus(), 0u);
        EXPECT_GT(palvex::detail::LastReadError().count, traces);
        // The tree read before the stop stays on the model: its root.
        ASSERT_EQ(read.model->ProductOccurences().size, 1u);
        // The occurrence names are listed in record order with the root last, so the final record
        // must hold the very object found on the model, not an equal copy.
        EXPECT_EQ(read.model->ProductOccurences().data[0].GetPointer(),
                  read.context.GetFileStructureContext(0)->OccurrenceRecords.data[row.occurrences.size() - 1]
                      .Occurrence.GetPointer());

        ASSERT_EQ(read.context.GetFileStructureContextCount(), 1u);
        RkDeserializationContext& child = *read.context.GetFileStructureContext(0);
        const RkgArray<RkProductOccurenceRecord>& records = child.OccurrenceRecords;
        ASSERT_EQ(records.size, row.occurrences.size());
        // Names are compared by position, so this checks the order of the records as well as their
        // content.
        for (std::uint32_t i = 0; i < records.size; ++i) {
            ASSERT_TRUE(records.data[i].Occurrence) << i;
            EXPECT_EQ(RkString(records.data[i].Occurrence->GetName()).Compare(row.occurrences[i].c_str()), 0) << i;
        }
        // The root is the last record; its son indices are positions in the same table, and an
        // empty list means that it has no sons.
        const RkgArray<std::uint32_t>& sons = records.data[records.size - 1].SonIndices;
        EXPECT_EQ(std::vector<std::uint32_t>(sons.data, sons.data + sons.size), row.rootSons);
        if (row.located) {
            const RkTransformation3d* location = records.data[1].Occurrence->Location().Get();
            ASSERT_NE(location, nullptr);
            double origin[3] = {0, 0, 0};
            // The point is transformed in place, so starting from 0, 0, 0 the array ends up
            // holding where the location puts the origin.
            location->TransformPoint(origin, true);
            ExpectPoint(Point3(origin[0], origin[1], origin[2]), row.moved);
        }
        if (row.item != nullptr) {
            ASSERT_GE(child.PartDefinitionRecords.size, 1u);
            // The part record leads to its part through the occurrence that carries it, so both
            // links are asserted before the items are reached.
            const RkProductOccurence* carrier = child.PartDefinitionRecords.data[0].Occurrence.GetPointer();
            ASSERT_NE(carrier, nullptr);
            ASSERT_NE(carrier->GetPartDefinition(), nullptr);
            const auto& items = carrier->GetPartDefinition()->RepresentationItems();
            ASSERT_EQ(items.size, 1u);
            // The item already has its class and its name on the part although the read as a whole
            // failed, so a failure does not strip what was attached before it.
            EXPECT_NE(dynamic_cast<const RkBrepModel*>(items.data[0].GetPointer()), nullptr);
            EXPECT_EQ(items.data[0]->GetNameCopy(), RkString(row.item));
        }
    }
}

}  // namespace
