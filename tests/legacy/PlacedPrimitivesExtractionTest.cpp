// Slot 40 of the primitives that hold real geometry: the B-rep primitive
// gives a placed deep copy of its model, the imported solid placed copies of
// the shape of the occurrence it stands for.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "geometry/RkBrepModel.h"
#include "geometry/RkCoordinateSystem.h"
#include "geometry/RkCurve.h"
#include "geometry/RkPoint.h"
#include "geometry/RkTransformation3d.h"
#include "legacy/RkImportedSolid.h"
#include "legacy/RkOldCsgSolid.h"
#include "legacy/RkOldPolyBrep.h"
#include "legacy/brep/RkOldPureBrep.h"
#include "legacy/csg/RkCsgPlaceholderPrimitives.h"
#include "legacy/csg/RkCsgPrimitives.h"
#include "model/RkPartDefinition.h"
#include "model/RkProductOccurence.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/curves/RkgLine.h"
#include "CsgExtractionTestSupport.h"
#include "base/output/RkMessageText.h"
#include "support/MessageFiles.h"
#include "support/SessionTest.h"
#include "support/TopologyBuilders.h"
#include "topology/RkBrepData.h"

namespace {

using namespace csgtest;

// Drives Extract on primitives that hold or refer to real geometry and checks the copies that land
// in the output: their class, name, reference count and the place they give a chosen point.
// CubeModel, Segment and Occurrence build the sources; Filled supplies an output with a stale
// item, so a size check also shows that the call emptied it. After a call the tests look at the
// sources again, because extraction has to work on copies and leave the originals as they were.
class BrepPrimitiveExtractionTest : public palvex::test::SessionTest {};
class ImportedSolidExtractionTest : public palvex::test::SessionTest {};

// A quarter turn about z: (1, 0, 0) goes to (0, 1, 0).
RkCartesianTransformation3d* QuarterTurn() {
    // The last three points are the images of the x, y and z axes, so (0, 1, 0) goes to (-1, 0,
    // 0), and (2, 0, 0) goes to (0, 2, 0).
    return new RkCartesianTransformation3d(Frame(Point3(0, 0, 0), Point3(0, 1, 0), Point3(-1, 0, 0), Point3(0, 0, 1)),
                                           false, 1.0);
}

// The local fixture ends with this function, so from then on the cube's data lives through what
// the model holds.
RkBrepModel* CubeModel() {
    const palvex::test::SolidFixture cube = palvex::test::UnitCube();
    auto* model = new RkBrepModel();
    model->SetBrepData(cube.data);
    return model;
}

// An output that already holds an item, to see it emptied.
Output Filled() {
    // With one stale item, a call that merely appended would leave one item too many, and a call
    // that gave nothing would leave 1 instead of 0.
    Output output;
    output.Append(RkgCountedPtr<RkRepresentationItem>(new RkPoint(Point3(9, 9, 9))));
    return output;
}

TEST_F(BrepPrimitiveExtractionTest, APlacedPrimitiveGivesACopyOfItsModelMovedByItsTransformation) {
    struct Row {
        const char* what;
        RkCartesianTransformation3d* (*own)();  // the model's system, or null
        // A function instead of an object: each pass of the mode loop builds its own
        // transformation, so no two primitives share one.
        RkCartesianTransformation3d* (*transformation)();
        Point3 from;
        Point3 to;
    };
    // In the second row (0, 0, 1) goes to (1, 0, 1) by the model's own system and on to (1, 10, 1)
    // by the primitive's transformation. Losing either move would show in x or in y.
    const Row rows[] = {
        {"turned", [] { return static_cast<RkCartesianTransformation3d*>(nullptr); }, [] { return QuarterTurn(); },
         Point3(1, 0, 0), Point3(0, 1, 0)},
        {"the model's move, then the primitive's", [] { return Translation(Point3(1, 0, 0)); },
         [] { return Translation(Point3(0, 10, 0)); }, Point3(0, 0, 1), Point3(1, 10, 1)},
    };
    for (const Row& row : rows) {
        // The checks below do not depend on the mode: the B-rep primitive has to give the same
        // copy in all three.
        for (const std::uint32_t mode : {1u, 2u, 3u}) {
            SCOPED_TRACE(testing::Message() << row.what << ", mode " << mode);
            // Held past the primitive: an item refers to its system without a
            // count.
            RkCartesianTransformation3d* const ownMove = row.own();
            // A row without a move of its own yields a null system here, which leaves the model
            // unplaced.
            const RkgCountedPtr<RkCoordinateSystem> own(ownMove != nullptr ? new RkCoordinateSystem(ownMove)
                                                                           : nullptr);
            // Has to stay below the declaration of own: locals are destroyed in reverse order, so
            // the primitive and its model go before the system the model points to.
            RkBrepPrimitive primitive;
            primitive.BrepModel = CubeModel();
            primitive.BrepModel->SetCoordinateSystem(own.GetPointer());
            primitive.Transformation = row.transformation();
            // Remembered before the call, to tell afterwards that the source still holds the very
            // same data object.
            const RkBrepData* const data = primitive.BrepModel->GetBrepData();

            Output output = Filled();
            ASSERT_EQ(primitive.Extract(WithMode(mode), 1e-6, output), 0u);
            // Fatal on purpose, since the next line reads data[0].
            ASSERT_EQ(output.size, 1u);
            const RkRepresentationItem& copy = *output.data[0];
            EXPECT_EQ(NameOf(copy), u"Brep element");
            // A count of 1 means that the output is the sole holder, so releasing the output
            // releases the copy.
            EXPECT_EQ(copy.GetReferenceCount(), 1u);
            const auto* model = dynamic_cast<const RkBrepModel*>(&copy);
            ASSERT_NE(model, nullptr);
            EXPECT_NE(model, primitive.BrepModel.Get());
            ASSERT_NE(model->GetBrepData(), nullptr);
            EXPECT_EQ(model->GetBrepData()->FaceCount(), 6u);
            CSG_EXPECT_POINT(Placed(copy, row.from), row.to.x, row.to.y, row.to.z, "placed");
            // The primitive's model is left as it was.
            EXPECT_EQ(primitive.BrepModel->GetCoordinateSystem(), own.GetPointer());
            EXPECT_EQ(primitive.BrepModel->GetBrepData(), data);
            // The name "Brep element" goes on the copy alone; the source must not pick it up.
            EXPECT_FALSE(primitive.BrepModel->HasName());
        }
    }
}

// With no transformation to add, the model's own system still has to reach the copy: the cube's
// (0, 0, 0) comes out at (1, 2, 3).
TEST_F(BrepPrimitiveExtractionTest, WithoutTransformationTheCopyStaysWhereTheModelIs) {
    const RkgCountedPtr<RkCoordinateSystem> own(new RkCoordinateSystem(Translation(Point3(1, 2, 3))));
    RkBrepPrimitive primitive;
    primitive.BrepModel = CubeModel();
    primitive.BrepModel->SetCoordinateSystem(own.GetPointer());
    Output output;
    ASSERT_EQ(primitive.Extract(WithMode(1), 1e-6, output), 0u);
    ASSERT_EQ(output.size, 1u);
    CSG_EXPECT_POINT(Placed(*output.data[0], Point3(0, 0, 0)), 1, 2, 3, "the model's place");
}

// The transformation is set to show that it does not stand in for a missing model. The failing
// call still has to empty the output, so a caller that ignores the status finds no stale items.
TEST_F(BrepPrimitiveExtractionTest, WithoutModelItAnswersMissingGeometryAndGivesNothing) {
    RkBrepPrimitive primitive;
    primitive.Transformation = QuarterTurn();
    Output output = Filled();
    EXPECT_EQ(primitive.Extract(WithMode(1), 1e-6, output), 200u);
    EXPECT_EQ(output.size, 0u);
}

// An occurrence over a part holding the given items, placed by `location`
// (adopted) when given.
RkgCountedPtr<RkProductOccurence> Occurrence(std::initializer_list<RkRepresentationItem*> items,
                                             RkTransformation3d* location = nullptr) {
    // Every bare item passes into a counted pointer held by the part. A test may therefore keep
    // the bare pointer for comparison as long as the occurrence lives.
    const RkgCountedPtr<RkPartDefinition> part(new RkPartDefinition());
    for (RkRepresentationItem* item : items) {
        part->AddRepresentationItem(RkgCountedPtr<RkRepresentationItem>(item), false);
    }
    // The local pointer to the part ends here; the occurrence has to keep the part and its items
    // alive.
    return RkgCountedPtr<RkProductOccurence>(new RkProductOccurence(nullptr, part, location, nullptr));
}

RkCurve* Segment(const Point3& from, const Point3& to) {
    RkgCurve* line = nullptr;
    // The ASSERT_ macros return without a value, so a helper that returns something has to use
    // EXPECT_.
    EXPECT_EQ(MakeLineFromPoints(from, to, 3, line), 0);
    return new RkCurve(line);
}

// The part's order has to survive the filtering: the curve stands second of five and the solid
// third, and they come out as items 0 and 1.
TEST_F(ImportedSolidExtractionTest, TakesTheItemsWithAShapeAndLeavesOutLegacyModelsWithoutData) {
    const palvex::test::SolidFixture cube = palvex::test::UnitCube();
    RkCurve* const curve = Segment(Point3(0, 0, 0), Point3(1, 0, 0));
    RkOldCsgSolid* const withResult =
        new RkOldCsgSolid(new RkBlock(), new RkOldBrep(cube.data));
    const RkgCountedPtr<RkProductOccurence> occurrence =
        Occurrence({new RkOldCsgSolid(new RkBlock(), nullptr), curve, withResult,
                    new RkOldFacetedCsgSolid(new RkBlock(), new RkOldPolyBrep()),
                    new RkOldCsgSolid(new RkBlock(), new RkOldBrep())});
    // One occurrence serves all three passes, so a pass that changed a source would disturb the
    // next one too.
    for (const std::uint32_t mode : {1u, 2u, 3u}) {
        SCOPED_TRACE(mode);
        RkImportedSolid solid;
        solid.SetImportedOccurrence(occurrence.GetPointer());
        Output output = Filled();
        ASSERT_EQ(solid.Extract(WithMode(mode), 1e-6, output), 0u);
        // The result-less solid, the faceted one without poly data and the
        // one whose result holds no data are left out.
        ASSERT_EQ(output.size, 2u);
        EXPECT_EQ(Names(output), (std::vector<std::u16string>{u"Imported element", u"Imported element"}));
        const auto* curveCopy = dynamic_cast<const RkCurve*>(output.data[0].GetPointer());
        ASSERT_NE(curveCopy, nullptr);
        EXPECT_NE(curveCopy, curve);
        ExpectItem(*curveCopy, SegmentOf(Point3(0, 0, 0), Point3(1, 0, 0)), "curve copy");
        const auto* solidCopy = dynamic_cast<const RkOldCsgSolid*>(output.data[1].GetPointer());
        ASSERT_NE(solidCopy, nullptr);
        EXPECT_NE(solidCopy, withResult);
        // Neither place nor name of the sources changes; unplaced copies keep
        // the sources' systems.
        EXPECT_FALSE(curve->HasName());
        EXPECT_EQ(curveCopy->GetCoordinateSystem(), curve->GetCoordinateSystem());
        for (std::uint32_t i = 0; i < output.size; ++i) {
            EXPECT_EQ(output.data[i]->GetReferenceCount(), 1u);
        }
    }
}

// A point goes through the location first and the transformation second. Rows with a single one of
// the two show that either works while the other is null.
TEST_F(ImportedSolidExtractionTest, CopiesArePlacedByTheOccurrencesLocationThenThePrimitivesTransformation) {
    struct Row {
        const char* what;
        // The return type is the base class, and a lambda converts only to a function pointer with
        // exactly its own return type. That is why the rows cast their results.
        RkTransformation3d* (*location)();
        RkCartesianTransformation3d* (*transformation)();
        Point3 origin;  // where the copy puts (1, 0, 0)
    };
    // A turn and a move do not commute, so two rows pin the order. Turned first, (1, 0, 0) goes to
    // (0, 1, 0) and then to (1, 1, 0); moved first, it goes to (2, 0, 0) and then to (0, 2, 0).
    // Swapping the two steps would exchange these results.
    const Row rows[] = {
        {"located (5, 0, 0), moved (0, 0, 1)", [] { return static_cast<RkTransformation3d*>(Translation(Point3(5, 0, 0))); },
         [] { return Translation(Point3(0, 0, 1)); }, Point3(6, 0, 1)},
        {"turned by the location, then moved", [] { return static_cast<RkTransformation3d*>(QuarterTurn()); },
         [] { return Translation(Point3(1, 0, 0)); }, Point3(1, 1, 0)},
        {"moved by the location, then turned", [] { return static_cast<RkTransformation3d*>(Translation(Point3(1, 0, 0))); },
         [] { return QuarterTurn(); }, Point3(0, 2, 0)},
        {"located only", [] { return static_cast<RkTransformation3d*>(Translation(Point3(5, 0, 0))); },
         [] { return static_cast<RkCartesianTransformation3d*>(nullptr); }, Point3(6, 0, 0)},
        {"moved only", [] { return static_cast<RkTransformation3d*>(nullptr); },
         [] { return Translation(Point3(0, 0, 1)); }, Point3(1, 0, 1)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // A fresh curve per row, so the check at the end of the pass speaks for this row alone.
        RkCurve* const curve = Segment(Point3(0, 0, 0), Point3(1, 0, 0));
        const RkgCountedPtr<RkProductOccurence> occurrence = Occurrence({curve}, row.location());
        RkImportedSolid solid;
        solid.SetImportedOccurrence(occurrence.GetPointer());
        solid.Transformation = row.transformation();
        Output output;
        ASSERT_EQ(solid.Extract(WithMode(1), 1e-6, output), 0u);
        ASSERT_EQ(output.size, 1u);
        CSG_EXPECT_POINT(Placed(*output.data[0], Point3(1, 0, 0)), row.origin.x, row.origin.y, row.origin.z,
                         row.what);
        EXPECT_EQ(curve->GetCoordinateSystem(), nullptr) << "the source stays unplaced";
    }
}

// The copy takes (0, 1, 0) to (0, 1, 7). A result of (0, 1, 0) would mean that the prototype's
// part was found but its location was not.
TEST_F(ImportedSolidExtractionTest, TheShapeIsTheEffectivePartsAndItsPlaceTheEffectiveLocation) {
    // An instance without part or location of its own takes its prototype's.
    RkCurve* const curve = Segment(Point3(0, 0, 0), Point3(0, 1, 0));
    const RkgCountedPtr<RkProductOccurence> prototype = Occurrence({curve}, Translation(Point3(0, 0, 7)));
    const RkgCountedPtr<RkProductOccurence> instance(new RkProductOccurence());
    instance->SetPrototype(prototype);
    RkImportedSolid solid;
    solid.SetImportedOccurrence(instance.GetPointer());
    Output output;
    ASSERT_EQ(solid.Extract(WithMode(1), 1e-6, output), 0u);
    ASSERT_EQ(output.size, 1u);
    CSG_EXPECT_POINT(Placed(*output.data[0], Point3(0, 1, 0)), 0, 1, 7, "the prototype's location");
}

// No occurrence at all is a failure, answered with 0xFFFFFFFF, while an occurrence with nothing to
// show is a success with zero items. The output is emptied either way.
TEST_F(ImportedSolidExtractionTest, WithoutOccurrenceOrShapeNothingIsGiven) {
    RkImportedSolid none;
    Output output = Filled();
    EXPECT_EQ(none.Extract(WithMode(1), 1e-6, output), 0xFFFFFFFFu);
    EXPECT_EQ(output.size, 0u);

    // An occurrence without part, and one whose part holds nothing.
    const RkgCountedPtr<RkProductOccurence> bare(new RkProductOccurence());
    const RkgCountedPtr<RkProductOccurence> empty = Occurrence({});
    for (RkProductOccurence* occurrence : {bare.GetPointer(), empty.GetPointer()}) {
        RkImportedSolid solid;
        solid.SetImportedOccurrence(occurrence);
        // A transformation with nothing to apply it to must not turn the empty result into an
        // error.
        solid.Transformation = Translation(Point3(1, 0, 0));
        Output filled = Filled();
        EXPECT_EQ(solid.Extract(WithMode(1), 1e-6, filled), 0u);
        EXPECT_EQ(filled.size, 0u);
    }
}

// A loaded catalogue names the copies with its texts for the two keys, cut
// to the bound of extracted names.
TEST(PlacedPrimitivesCatalogueTest, TheCataloguesTextsNameTheCopies) {
    // mkdtemp writes the folder's real name over the X characters, so this has to be a writable
    // array and not a pointer to a literal.
    char pattern[] = "/tmp/palvex-primitive-names-XXXXXX";
    const std::string folder = mkdtemp(pattern);
    const std::string file = folder + "/STEP.en";
    // Key 1006 names the B-rep copy and key 1013 the imported one. The text for 1013 is 300
    // characters long, well over the bound of 255 checked at the end.
    palvex::test::WriteMessageFile(file, "FICHIER de MESSAGES:STEP:en\n",
                                   u"1006:\u00c9l\u00e9ment B-rep\n1013:" + std::u16string(300, u'i') + u"\n");
    // Widening character by character is enough here because the path is plain ASCII.
    const std::u16string path(file.begin(), file.end());
    ASSERT_EQ(OpenMessageFile(u"STEP", path.c_str(), u"en"), 0);

    RkBrepPrimitive brep;
    brep.BrepModel = CubeModel();
    Output fromBrep;
    // Not fatal, so that the catalogue is freed and the folder removed even when an extraction
    // fails.
    EXPECT_EQ(brep.Extract(WithMode(1), 1e-6, fromBrep), 0u);
    const RkgCountedPtr<RkProductOccurence> occurrence = Occurrence({Segment(Point3(0, 0, 0), Point3(1, 0, 0))});
    RkImportedSolid imported;
    imported.SetImportedOccurrence(occurrence.GetPointer());
    Output fromImported;
    EXPECT_EQ(imported.Extract(WithMode(1), 1e-6, fromImported), 0u);
    // The names are compared after this, so the copies have to own their text and not point into
    // the catalogue.
    FreeMessageFiles();
    std::remove(file.c_str());
    // rmdir takes empty folders only, hence the file goes first.
    rmdir(folder.c_str());

    EXPECT_EQ(Names(fromBrep), std::vector<std::u16string>{u"\u00c9l\u00e9ment B-rep"});
    // A long text is cut to the extracted names' bound.
    EXPECT_EQ(Names(fromImported), std::vector<std::u16string>{std::u16string(255, u'i')});
}

}  // namespace
