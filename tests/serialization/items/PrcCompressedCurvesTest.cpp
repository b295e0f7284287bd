// Curve items in a PRC file saved with compressed B-rep: their wire bodies
// travel as compressed single wire bodies (155) and read back within the
// tolerance; saved again without the option, they stay compressed at their
// own tolerance.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "geometry/RkCurve.h"
#include "model/RkModelFile.h"
#include "model/RkPartDefinition.h"
#include "model/RkProductOccurence.h"
#include "support/PrcRoundTrip.h"
#include "support/SessionTest.h"
#include "support/TempTree.h"
#include "topology/RkTopoContext.h"
#include "topology/RkWireBody.h"
#include "serialization/compressed/XKCurveStreams.h"

namespace {

using xktest::CurvePtr;

// The model saved as PRC with the B-rep compression option at the
// requested tolerance (no option: 0). The output status.
std::uint32_t SaveCompressed(RkModelFile& model, const std::string& path, double tolerance) {
    // A tolerance of 0 or below reaches SavePrc as a null option, not as an option with tolerance
    // 0, so compression.tolerance counts only when it is positive. The struct is a local whose
    // address is passed on, so it serves this one call.
    palvex::test::BrepCompression compression;
    compression.tolerance = tolerance;
    return palvex::test::SavePrc(model, path.c_str(), nullptr, tolerance > 0 ? &compression : nullptr);
}

// One root "curves" whose part holds a curve item per shape.
RkgCountedPtr<RkModelFile> CurvesModel(const std::vector<CurvePtr>& shapes) {
    RkgCountedPtr<RkModelFile> model(new RkModelFile());
    model->SetNameOrDefault(RkString(u"Curves"));
    RkgCountedPtr<RkProductOccurence> root = palvex::test::NamedOccurrence(u"curves");
    RkgCountedPtr<RkPartDefinition> part(new RkPartDefinition());
    // Items are added in the order of shapes. The tests depend on this, since they compare item i
    // of a loaded model with shapes[i].
    for (const CurvePtr& shape : shapes) {
        part->AddRepresentationItem(RkgCountedPtr<RkRepresentationItem>(new RkCurve(shape.GetPointer())), false);
    }
    root->SetPartDefinition(part.GetPointer());
    model->AddProductOccurence(root.GetPointer(), true);
    return model;
}

// Borrowed pointers to the curve items of the model's single root, in item order. They own
// nothing, so use them only while the model still holds its items. Any other number of roots, or a
// root without a part, gives an empty list, which the callers' size checks turn into a failure.
std::vector<RkCurve*> Curves(RkModelFile& model) {
    std::vector<RkCurve*> out;
    if (model.ProductOccurences().size != 1 || model.ProductOccurences().data[0]->GetPartDefinition() == nullptr) {
        return out;
    }
    const auto& items = model.ProductOccurences().data[0]->GetPartDefinition()->RepresentationItems();
    for (std::uint32_t i = 0; i < items.size; ++i) {
        // An item of another type becomes a null entry rather than being skipped, so later indices
        // still match the shapes.
        out.push_back(dynamic_cast<RkCurve*>(items.data[i].GetPointer()));
    }
    return out;
}

// Tells the two storage forms apart: the tests expect 1 on a compressed body and 0 on an
// uncompressed one. A missing body or topological context gives 0xFF, which matches neither, so
// such an item fails the comparison instead of passing as one of the forms.
std::uint8_t NoSwapFlag(const RkCurve& curve) {
    const RkSingleWireBody* body = curve.SingleWireBody()->GetPointer();
    return body != nullptr && body->TopoContext() ? body->GetNoSwapFlag() : 0xFF;
}

class PrcCompressedCurves : public palvex::test::SessionTest {
protected:
    // The reference geometry for the deviation checks. It belongs to the fixture, so it outlives
    // the clearing of each model, and GoogleTest builds a fresh set for every test.
    std::vector<CurvePtr> shapes = {xktest::Segment3d(Point3(1, 2, 3), Point3(7, -2, 5)),
                                    xktest::Arc(2.5, 10.0, 250.0, xktest::Frame(Point3(1, 1, 1))),
                                    xktest::HelixOfTurns(3.0), xktest::LineThenArc()};
    palvex::test::TempTree tree;
};

TEST_F(PrcCompressedCurves, CurveItemsTravelCompressedAndStaySoWhenSavedAgainWithoutTheOption) {
    ASSERT_TRUE(tree.IsValid());
    RkgCountedPtr<RkModelFile> model = CurvesModel(shapes);
    const std::string compressed = tree.Path("curves.prc");
    ASSERT_EQ(SaveCompressed(*model, compressed, 0.01), 0u);
    const std::string plain = tree.Path("plain.prc");
    // Written from the same model after the compressed save, so the flag of 0 expected from this
    // file also shows that the first save left the source bodies uncompressed.
    ASSERT_EQ(SaveCompressed(*model, plain, 0), 0u);
    model->ClearProductOccurences();

    RkgCountedPtr<RkModelFile> back(new RkModelFile());
    const palvex::test::LoadResult loaded = palvex::test::LoadPrc(compressed.c_str(), *back);
    // The two helpers report success differently: a load is expected to give result 1 with status
    // 0, a save just status 0.
    ASSERT_EQ(loaded.result, 1u);
    EXPECT_EQ(loaded.status, 0u);
    std::vector<RkCurve*> read = Curves(*back);
    ASSERT_EQ(read.size(), shapes.size());
    for (std::size_t i = 0; i < shapes.size(); ++i) {
        SCOPED_TRACE(i);
        ASSERT_NE(read[i], nullptr);
        ASSERT_NE(read[i]->GetCurve(), nullptr);
        EXPECT_LE(xktest::Deviation(*read[i]->GetCurve(), *shapes[i]), 0.01);
        EXPECT_EQ(NoSwapFlag(*read[i]), 1u) << "read compressed";
    }
    {
        RkgCountedPtr<RkModelFile> uncompressed(new RkModelFile());
        ASSERT_EQ(palvex::test::LoadPrc(plain.c_str(), *uncompressed).result, 1u);
        for (RkCurve* curve : Curves(*uncompressed)) {
            ASSERT_NE(curve, nullptr);
            EXPECT_EQ(NoSwapFlag(*curve), 0u);
        }
        uncompressed->ClearProductOccurences();
    }

    // Without the option the bodies read compressed are written compressed
    // again, at their own tolerance.
    const std::string again = tree.Path("again.prc");
    ASSERT_EQ(SaveCompressed(*back, again, 0), 0u);
    back->ClearProductOccurences();
    RkgCountedPtr<RkModelFile> third(new RkModelFile());
    ASSERT_EQ(palvex::test::LoadPrc(again.c_str(), *third).result, 1u);
    // The earlier entries pointed into the model cleared above, so the list is refilled before it
    // is used again.
    read = Curves(*third);
    ASSERT_EQ(read.size(), shapes.size());
    for (std::size_t i = 0; i < shapes.size(); ++i) {
        SCOPED_TRACE(i);
        ASSERT_NE(read[i], nullptr);
        ASSERT_NE(read[i]->GetCurve(), nullptr);
        const double bodyTolerance = read[i]->SingleWireBody()->GetPointer()->GetTolerance();
        // The errors of two compressions can add up: 0.01 from the first save, then the body's own
        // tolerance from the second. With a body tolerance of 0.01, the bound would be 0.02.
        EXPECT_LE(xktest::Deviation(*read[i]->GetCurve(), *shapes[i]), 0.01 + bodyTolerance);
        EXPECT_EQ(NoSwapFlag(*read[i]), 1u);
    }
    third->ClearProductOccurences();
}

TEST_F(PrcCompressedCurves, InReadBackModeTheSavedCurvesHoldWhatTheirReaderGets) {
    ASSERT_TRUE(tree.IsValid());
    RkgCountedPtr<RkModelFile> model = CurvesModel(shapes);
    const std::vector<RkCurve*> written = Curves(*model);
    std::vector<const RkgCurve*> before;
    for (RkCurve* curve : written) {
        // Kept only to compare addresses after the save. The save is expected to replace each
        // item's curve, so these pointers must not be dereferenced later.
        before.push_back(curve->GetCurve());
    }
    palvex::test::BrepCompression compression;
    compression.tolerance = 0.01;
    compression.readBack = true;
    const std::string path = tree.Path("read_back.prc");
    // Calls SavePrc directly because SaveCompressed has no way to set readBack.
    ASSERT_EQ(palvex::test::SavePrc(*model, path.c_str(), nullptr, &compression), 0u);

    RkgCountedPtr<RkModelFile> back(new RkModelFile());
    ASSERT_EQ(palvex::test::LoadPrc(path.c_str(), *back).result, 1u);
    const std::vector<RkCurve*> read = Curves(*back);
    ASSERT_EQ(read.size(), written.size());
    for (std::size_t i = 0; i < written.size(); ++i) {
        SCOPED_TRACE(i);
        // Fetched again after the save, since the item should now hold another curve than the one
        // noted in before.
        const RkgCurve* held = written[i]->GetCurve();
        ASSERT_NE(held, nullptr);
        EXPECT_NE(held, before[i]) << "the item took the decoded curve";
        EXPECT_EQ(NoSwapFlag(*written[i]), 1u);
        ASSERT_NE(read[i]->GetCurve(), nullptr);
        // The saved model and a reader of the file hold the same curve.
        for (int k = 0; k <= 8; ++k) {
            const Interval a = held->GetInterval();
            const Interval b = read[i]->GetCurve()->GetInterval();
            // Each curve is sampled over its own interval at nine evenly spaced parameters, both
            // ends included. On an interval from 0 to 4, k = 2 gives parameter 1.
            const Point3 p = xktest::At(*held, a.min + (a.max - a.min) * k / 8);
            const Point3 q = xktest::At(*read[i]->GetCurve(), b.min + (b.max - b.min) * k / 8);
            // Far tighter than the compression tolerance of 0.01: two curves that were each merely
            // close to the original shape could fail here, so both sides must hold practically the
            // same decoded geometry.
            EXPECT_LE(Point3Distance(p, q), 1e-12) << k;
        }
    }
    back->ClearProductOccurences();
    // The pointers in written belong to this model, so it is cleared only after the comparison
    // loop.
    model->ClearProductOccurences();
}

}  // namespace
