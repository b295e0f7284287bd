// Extraction of feature trees: which referenced items come out (once per
// path from the root, each sibling its own), the faces a reference names,
// the kinds that answer differently, the axis line of a direction
// reference and the placement of what a copy parameter reaches.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "CsgExtractionTestSupport.h"
#include "base/RkGraphics.h"
#include "geometry/RkBrepModel.h"
#include "geometry/RkCurve.h"
#include "geometry/RkDirection.h"
#include "geometry/RkPoint.h"
#include "geometry/RkTransformation3d.h"
#include "geometry/features/RkFeature.h"
#include "geometry/features/RkFeatureParameter.h"
#include "geometry/features/RkFeatureReferenceGeometry.h"
#include "legacy/extraction/RkFeatureExtractParameters.h"
#include "legacy/features/RkFeatureReference.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "support/SessionTest.h"

namespace {

using csgtest::Output;
using ItemPtr = RkgCountedPtr<RkRepresentationItem>;
using FeaturePtr = RkgCountedPtr<RkFeature>;

// Placed copies take entries of the session's coordinate-system table.
class FeatureExtraction : public palvex::test::SessionTest {};

// The points lie on the x axis, so a test can tell its items apart by x alone and read them back
// from an output with Xs.
ItemPtr PointItem(double x) { return ItemPtr(new RkPoint(Point3(x, 0, 0))); }

// Appends a reference to the item as it stands, so a test can give a
// feature two references to one item.
RkFeature& Refer(RkFeature& feature, const ItemPtr& item) {
    // The slot is appended empty and then filled by index, because Append answers where the new
    // entry went. Returning the feature lets calls nest: Refer(Refer(*f, a), b) gives f the
    // references a and b in that order, and the output order rests on it.
    const std::uint32_t slot = feature.ItemReferences.Append(RkgOwnedPtr<RkFeatureReferenceGeometry>());
    feature.ItemReferences.data[slot] = new RkFeatureReferenceGeometry(item);
    return feature;
}

// The parameter passes to the parent, which the tests never free it from. The pointer that comes
// back is borrowed: it serves as the source of a later copy or as the handle by which a test
// clears the child again, and holds only while the parent keeps the parameter.
RkFeatureParameterSingle* Hold(RkFeature& parent, const FeaturePtr& child) {
    auto* parameter = new RkFeatureParameterSingle();
    parameter->Feature = child;
    EXPECT_NE(parent.AddParameter(parameter), 0xFFFFFFFFu);
    return parameter;
}

// The source may itself be a copy, which makes a chain, and both the source and the transformation
// may be null. Nothing is checked here, so a test can build the incomplete copies whose extraction
// it wants to see.
RkFeatureParameterCopy* CopyOf(RkFeature& parent, RkFeatureParameter* source, RkCartesianTransformation3d* by) {
    auto* copy = new RkFeatureParameterCopy();
    copy->Source = source;
    copy->Transformation = by;
    EXPECT_NE(parent.AddParameter(copy), 0xFFFFFFFFu);
    return copy;
}

// Only Mode is set; the other parameters, the list of taken items among them, stay as the
// constructor leaves them.
RkFeatureExtractParameters WithMode(std::uint32_t mode) {
    RkFeatureExtractParameters parameters;
    parameters.Mode = mode;
    return parameters;
}

// Starts from an empty output and fresh parameters, so repeated calls on one tree don't influence
// each other through the list of taken items. A status other than 0 is reported as a failure
// without ending the test, and the output is still handed back.
Output Extract(RkFeature& root, std::uint32_t mode = 1) {
    Output output;
    EXPECT_EQ(root.ExtractFeature(WithMode(mode), 1e-6, output), 0u);
    return output;
}

// Where each output point lies, after its coordinate system.
std::vector<Point3> PlacedPoints(const Output& output) {
    // An item that is no point, or has no coordinates, fails the test and is left out, so the
    // result can be shorter than the output. Callers compare sizes before they index.
    std::vector<Point3> points;
    for (std::uint32_t i = 0; i < output.size; ++i) {
        const auto* point = dynamic_cast<const RkPoint*>(output.data[i].GetPointer());
        if (point == nullptr || point->GetPoint() == nullptr) {
            ADD_FAILURE() << "item " << i << " is no point";
            continue;
        }
        points.push_back(csgtest::Placed(*point, *point->GetPoint()));
    }
    return points;
}

// Placement is applied before x is read, so a copy that was moved along x would show its moved
// value here.
std::vector<double> Xs(const Output& output) {
    std::vector<double> xs;
    for (const Point3& p : PlacedPoints(output)) {
        xs.push_back(p.x);
    }
    return xs;
}

// The result is typed as the base pointer whatever T is, which lets rows return different kinds
// and lets a braced list mix them in one loop.
template <class T>
FeaturePtr Make() {
    return FeaturePtr(new T());
}

// Each row builds a tree and gives the x values expected in output order. An item taken on the way
// down is skipped further below, but what one sibling took does not count for the next. The same
// rows are then run in Modes 2 and 3.
TEST_F(FeatureExtraction, EachItemComesOncePerPathFromTheRootAndEachSiblingTakesItsOwn) {
    const ItemPtr a = PointItem(1);
    const ItemPtr b = PointItem(2);
    // The tree is a function and not a finished feature, so it is built when its row runs. The
    // items a and b are shared by the rows, which is why the checks below compare output pointers
    // with both.
    struct Row {
        const char* what;
        std::function<FeaturePtr()> tree;
        std::vector<double> xs;
    };
    const Row rows[] = {
        {"two references to one item", [&] {
             const FeaturePtr f = Make<RkFeature>();
             Refer(Refer(*f, a), a);
             return f;
         }, {1}},
        {"a child naming its parent's item", [&] {
             // The parent takes a first, so the child's reference to a is skipped and only b is
             // new: x values 1, 2 and not 1, 1, 2.
             const FeaturePtr parent = Make<RkFeature>();
             Refer(*parent, a);
             const FeaturePtr child = Make<RkFeature>();
             Refer(Refer(*child, a), b);
             Hold(*parent, child);
             return parent;
         }, {1, 2}},
        {"two siblings naming one item", [&] {
             const FeaturePtr parent = Make<RkFeature>();
             const FeaturePtr first = Make<RkFeature>();
             const FeaturePtr second = Make<RkFeature>();
             Refer(*first, a);
             Refer(*second, a);
             Hold(*parent, first);
             Hold(*parent, second);
             return parent;
         }, {1, 1}},
        {"a sibling after one whose child took the item", [&] {
             // The grandchild takes a two levels down in the first branch. That entry must be gone
             // when the walk reaches the second child, or its point would be missing and the
             // result would be 1 instead of 1, 1.
             const FeaturePtr parent = Make<RkFeature>();
             const FeaturePtr first = Make<RkFeature>();
             const FeaturePtr grandchild = Make<RkFeature>();
             const FeaturePtr second = Make<RkFeature>();
             Refer(*grandchild, a);
             Hold(*first, grandchild);
             Refer(*second, a);
             Hold(*parent, first);
             Hold(*parent, second);
             return parent;
         }, {1, 1}},
        {"a group: references, then children", [&] {
             // The child is held before the group gets its own reference, so the order 1, 2 comes
             // from the walk, references first and children after, and not from the order of
             // building.
             const FeaturePtr group = Make<RkFeatureGroup>();
             const FeaturePtr child = Make<RkFeature>();
             Refer(*child, b);
             Hold(*group, child);
             Refer(*group, a);
             return group;
         }, {1, 2}},
        {"an empty parameter slot is passed over", [&] {
             const FeaturePtr parent = Make<RkFeature>();
             // The empty entry is appended straight to the array, without AddParameter. The child
             // behind it must still be reached, so the walk has to go on past a null parameter and
             // not end there.
             parent->Parameters.Append(RkgOwnedPtr<RkFeatureParameter>());
             const FeaturePtr child = Make<RkFeature>();
             Refer(*child, b);
             Hold(*parent, child);
             return parent;
         }, {2}},
        {"a point reference extracts as a feature", [&] {
             const FeaturePtr point = Make<RkFeaturePoint>();
             Refer(Refer(*point, a), b);
             return point;
         }, {1, 2}},
        {"a plain reference with one item", [&] {
             const FeaturePtr reference = Make<RkFeatureReference>();
             Refer(*reference, b);
             return reference;
         }, {2}},
        {"a plain reference with two items", [&] {
             // With two items a plain reference gives nothing at all, not even the first, while
             // the call still answers 0. The point reference above has the same two items and
             // yields both.
             const FeaturePtr reference = Make<RkFeatureReference>();
             Refer(Refer(*reference, a), b);
             return reference;
         }, {}},
        {"curve, surface and contour references under a feature", [&] {
             const FeaturePtr parent = Make<RkFeature>();
             // The three kinds are siblings that name the same item, so each gives its own copy:
             // 1, 1, 1.
             for (const FeaturePtr& kind : {Make<RkFeatureCurve>(), Make<RkFeatureSurface>(), Make<RkFeatureContour>()}) {
                 Refer(*kind, a);
                 Hold(*parent, kind);
             }
             return parent;
         }, {1, 1, 1}},
        {"a reference's children are not walked", [&] {
             // The child holds b, which would show up as a 2 if the walk went below the reference.
             // Only the reference's own item a comes out.
             const FeaturePtr reference = Make<RkFeatureCurve>();
             const FeaturePtr child = Make<RkFeature>();
             Refer(*child, b);
             Hold(*reference, child);
             Refer(*reference, a);
             return reference;
         }, {1}},
        {"atoms and frames give nothing, whatever they hold", [&] {
             const FeaturePtr parent = Make<RkFeature>();
             // Each kind gets an item of its own and a child with another item, so an empty result
             // shows that neither its references nor its children are read. A parent is needed to
             // hold all six in one tree.
             for (const FeaturePtr& kind : {Make<RkFeatureAtom>(), Make<RkFeatureAtomInt>(), Make<RkFeatureAtomDouble>(),
                                            Make<RkFeatureAtomString>(), Make<RkFeatureAtomEnum>(),
                                            Make<RkFeatureCsys>()}) {
                 Refer(*kind, a);
                 const FeaturePtr child = Make<RkFeature>();
                 Refer(*child, b);
                 Hold(*kind, child);
                 Hold(*parent, kind);
             }
             return parent;
         }, {}},
    };
    for (const Row& row : rows) {
        const FeaturePtr root = row.tree();
        const Output output = Extract(*root);
        EXPECT_EQ(Xs(output), row.xs) << row.what;
        // The source items are still alive here, so a differing pointer proves a copy. A count of
        // 1 means that the output is the sole holder, with no reference left behind by the walk.
        for (std::uint32_t i = 0; i < output.size; ++i) {
            EXPECT_NE(output.data[i].GetPointer(), a.GetPointer()) << row.what << ": a copy, not the item";
            EXPECT_NE(output.data[i].GetPointer(), b.GetPointer()) << row.what << ": a copy, not the item";
            EXPECT_EQ(output.data[i]->GetReferenceCount(), 1u) << row.what;
        }
        // Nothing at any level in Mode 2.
        EXPECT_EQ(Extract(*root, 2).size, 0u) << row.what;
        // Mode 3 must give the same items in the same order as Mode 1 for these trees, including
        // the rows that expect nothing.
        EXPECT_EQ(Xs(Extract(*root, 3)), row.xs) << row.what << " in Mode 3";
    }
}

// The root names a and b and its child names a again. With a in the caller's list beforehand, both
// references to it are skipped and b alone is added behind the point that was already there: 9, 2.
TEST_F(FeatureExtraction, AppendsToTheOutputAndLeavesTheCallersTakenItemsAlone) {
    const ItemPtr a = PointItem(1);
    const ItemPtr b = PointItem(2);
    const FeaturePtr root = Make<RkFeature>();
    Refer(Refer(*root, a), b);
    const FeaturePtr child = Make<RkFeature>();
    Refer(*child, a);
    Hold(*root, child);

    Output output;
    // An entry that is there before the call shows that extraction adds to the output and neither
    // clears nor reorders it.
    output.Append(PointItem(9));
    RkFeatureExtractParameters parameters;
    // An item the caller has taken already is skipped all the way down.
    parameters.ExtractedItems.Append(a);
    EXPECT_EQ(root->ExtractFeature(parameters, 1e-6, output), 0u);
    EXPECT_EQ(Xs(output), (std::vector<double>{9, 2}));
    // The walk took b as well, yet the caller's list still has its single entry. Items taken
    // during a walk must not leak into the parameters, or a second call with them would skip b.
    ASSERT_EQ(parameters.ExtractedItems.size, 1u);
    EXPECT_EQ(parameters.ExtractedItems.data[0].GetPointer(), a.GetPointer());
    // The walk holds no item once it is done: the source items are back to
    // their holders' references.
    EXPECT_EQ(a->GetReferenceCount(), 4u);  // a, the parameters, two references
    // The two holders are the local pointer and the root's reference. The copy in the output does
    // not count, as it is an item of its own.
    EXPECT_EQ(b->GetReferenceCount(), 2u);
}

// The root holds the child and the child holds the root. Skipping taken items would not be enough
// to end this, as the walk would still descend from one to the other without end; a feature
// already on the path must not be entered again.
TEST_F(FeatureExtraction, AFeatureHoldingItselfIsWalkedOnce) {
    const ItemPtr a = PointItem(1);
    const FeaturePtr root = Make<RkFeature>();
    Refer(*root, a);
    const FeaturePtr child = Make<RkFeature>();
    Refer(*child, PointItem(2));
    // The parameter is kept so that the cycle can be cut once the extraction is done. Both
    // features are counted pointers to each other, and counts alone never bring such a pair to
    // zero.
    RkFeatureParameterSingle* ring = Hold(*child, root);
    Hold(*root, child);
    EXPECT_EQ(Xs(Extract(*root)), (std::vector<double>{1, 2}));
    // The ring would keep both alive.
    ring->Feature = FeaturePtr();
}

// The copy carries the name over but has its own record. The pointers are compared first, then the
// copy is renamed: if the record were shared, the source would read Other as well.
TEST_F(FeatureExtraction, ItemsKeepAnOwnCopyOfTheirRecord) {
    const ItemPtr a = PointItem(1);
    a->SetName(u"Boss");
    const FeaturePtr root = Make<RkFeature>();
    Refer(*root, a);
    const Output output = Extract(*root);
    ASSERT_EQ(output.size, 1u);
    EXPECT_EQ(csgtest::NameOf(*output.data[0]), u"Boss");
    ASSERT_NE(output.data[0]->GetSpecificBaseData(), nullptr);
    EXPECT_NE(output.data[0]->GetSpecificBaseData(), a->GetSpecificBaseData());
    output.data[0]->SetName(u"Other");
    EXPECT_EQ(csgtest::NameOf(*a), u"Boss");
}

// A B-rep model whose one-face models are plain models, recorded by the
// index they were made for; indices in `refused` fail.
struct FaceLog {
    std::vector<std::int32_t> asked;
    // Keyed by the address of the model handed out, which lets an output item be traced back to
    // its face index. The addresses mean something only while those models live, and a fresh log
    // per row keeps old ones from matching by chance.
    std::map<const RkRepresentationItem*, std::int32_t> made;
    // Indices listed here answer 0xFFFFFFFF from CreateSubModel; any other index succeeds.
    std::set<std::int32_t> refused;
    // Chooses between the two ways to fail: with a null model, or with a model in the out
    // parameter despite the failing status.
    bool refuseWithModel = false;
};

// The log is shared through a shared pointer and so survives copying. Whether the faces are asked
// of the source or of a clone, the calls land in the log that the test reads.
class FaceListModel : public RkBrepModel {
public:
    explicit FaceListModel(std::shared_ptr<FaceLog> faces) : log(std::move(faces)) {}
    FaceListModel(const FaceListModel& other) = default;
    // The clone keeps the derived type. The test relies on that to tell a whole copy from a face
    // model, since the face models are plain RkBrepModel objects for which the cast to
    // FaceListModel gives null.
    RkRepresentationItem* Clone() const override { return new FaceListModel(*this); }
    std::uint32_t CreateSubModel(std::int32_t index, RkBrepModel*& out) const override {
        log->asked.push_back(index);
        out = nullptr;
        if (log->refused.count(index) != 0) {
            // A failure that still hands out a model must not leak it.
            out = log->refuseWithModel ? new RkBrepModel() : nullptr;
            return 0xFFFFFFFFu;
        }
        // The caller becomes the owner of the new model. It gets no name here, so the name checked
        // on the output must come from the extraction.
        out = new RkBrepModel();
        log->made[out] = index;
        return 0;
    }

    std::shared_ptr<FaceLog> log;
};

// A plain feature leaves out a face that fails and carries on; the reference kind stops there and
// falls back to the whole copy. With indices 2, 5, 7 and face 5 refused, the first gives faces 2
// and 7, the second gives face 2 and the whole model, and 7 never appears.
TEST_F(FeatureExtraction, FaceIndicesOfAModelGiveOneFaceModelEach) {
    struct Row {
        const char* what;
        bool single;
        std::vector<std::uint32_t> indices;
        std::set<std::int32_t> refused;
        // Each output item: the face index it was made for, or -1 for the
        // whole copy.
        std::vector<std::int32_t> expected;
    };
    const Row rows[] = {
        {"faces 2 and 5", false, {2, 5}, {}, {2, 5}},
        {"no face index", false, {}, {}, {-1}},
        {"a face that cannot be made is skipped", false, {2, 5, 7}, {5}, {2, 7}},
        {"a plain reference: faces 2 and 5", true, {2, 5}, {}, {2, 5}},
        {"a plain reference ends at a failed face with the whole copy", true, {2, 5, 7}, {5}, {2, -1}},
        {"a plain reference whose first face fails", true, {2}, {2}, {-1}},
    };
    // The expected items are the same for both ways of failing, so a model that comes with a
    // failing status must not reach the output.
    for (const bool refuseWithModel : {false, true}) {
        for (const Row& row : rows) {
            // Source and clone share this log, while each pass through the loop gets a new one, so
            // no face made for an earlier row can be found here.
            const auto log = std::make_shared<FaceLog>();
            log->refused = row.refused;
            log->refuseWithModel = refuseWithModel;
            const ItemPtr model(new FaceListModel(log));
            model->SetName(u"Solid");
            const FeaturePtr root = row.single ? Make<RkFeatureSurface>() : Make<RkFeature>();
            Refer(*root, model);
            for (const std::uint32_t index : row.indices) {
                // The indices belong to the reference and not to the model, so the same model
                // could be named elsewhere as a whole. With no index the entire model is copied.
                root->ItemReferences.data[0]->TopologyReference.Indices().Append(index);
            }
            const Output output = Extract(*root);
            ASSERT_EQ(output.size, row.expected.size()) << row.what;
            for (std::uint32_t i = 0; i < output.size; ++i) {
                const RkRepresentationItem* item = output.data[i].GetPointer();
                if (row.expected[i] < 0) {
                    EXPECT_NE(dynamic_cast<const FaceListModel*>(item), nullptr) << row.what << ": the whole copy";
                    EXPECT_NE(item, model.GetPointer()) << row.what;
                    // The whole copy keeps the name of its source, whereas the face models below
                    // are named Extracted face.
                    EXPECT_EQ(csgtest::NameOf(*item), u"Solid") << row.what;
                    continue;
                }
                const auto found = log->made.find(item);
                // This ends the test on a miss, because the entry found is dereferenced on the
                // next line.
                ASSERT_NE(found, log->made.end()) << row.what << ": item " << i << " is a face model";
                EXPECT_EQ(found->second, row.expected[i]) << row.what;
                EXPECT_EQ(csgtest::NameOf(*item), u"Extracted face") << row.what;
                EXPECT_EQ(item->GetReferenceCount(), 1u) << row.what;
            }
        }
    }
    // Face indices on an item that is no model: the copy, no face asked for.
    const ItemPtr curve(new RkCurve());
    const FeaturePtr root = Make<RkFeature>();
    Refer(*root, curve);
    // A curve has no faces, so the index must be ignored and not turn the item away: one output, a
    // copy of the curve.
    root->ItemReferences.data[0]->TopologyReference.Indices().Append(2);
    const Output output = Extract(*root);
    ASSERT_EQ(output.size, 1u);
    EXPECT_NE(dynamic_cast<const RkCurve*>(output.data[0].GetPointer()), nullptr);
    EXPECT_NE(output.data[0].GetPointer(), curve.GetPointer());
}

// A null location leaves the origin null, which stands for a direction without a place. The origin
// is allocated with new[] and left to the item, while the vector is a local array that ends with
// this function.
ItemPtr DirectionItem(const Point3& along, const Point3* at) {
    const double vector[3] = {along.x, along.y, along.z};
    double* origin = nullptr;
    if (at != nullptr) {
        origin = new double[3]{at->x, at->y, at->z};
    }
    return ItemPtr(new RkDirection(vector, origin, nullptr));
}

// A direction of unit length is drawn 100 long, a longer one at its own length, from its location
// or else from zero. From (1, 1, 1), the vector (0, 0, 5) ends at (1, 1, 6) and the unit vector
// (0, 1, 0) at (1, 101, 1). Zero and NaN vectors give no item, yet the call still succeeds.
TEST_F(FeatureExtraction, ADirectionReferenceGivesItsAxisLine) {
    // Comparisons with NaN are false, so a plain test for a length that is too small would let
    // such a vector through. It needs a row of its own.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const Point3 one(1, 1, 1);
    struct Row {
        const char* what;
        Point3 along;
        const Point3* at;
        bool line;
        Point3 start;
        Point3 end;
    };
    const Row rows[] = {
        {"unit direction, no location", Point3(0, 0, 1), nullptr, true, Point3(0, 0, 0), Point3(0, 0, 100)},
        {"direction 5 long, no location", Point3(0, 0, 5), nullptr, true, Point3(0, 0, 0), Point3(0, 0, 5)},
        {"direction 5 long from (1, 1, 1)", Point3(0, 0, 5), &one, true, one, Point3(1, 1, 6)},
        {"unit direction from (1, 1, 1)", Point3(0, 1, 0), &one, true, one, Point3(1, 101, 1)},
        {"a zero direction", Point3(0, 0, 0), &one, false, {}, {}},
        {"a direction that is not a number", Point3(nan, 0, 1), nullptr, false, {}, {}},
    };
    for (const Row& row : rows) {
        const FeaturePtr feature = Make<RkFeatureDirection>();
        Refer(*feature, DirectionItem(row.along, row.at));
        const Output output = Extract(*feature);
        ASSERT_EQ(output.size, row.line ? 1u : 0u) << row.what;
        // Without a line the output is empty, and the checks below read its first entry.
        if (!row.line) {
            continue;
        }
        csgtest::ExpectItem(*output.data[0], csgtest::SegmentOf(row.start, row.end), row.what);
        // Axis is the name used when the feature itself has none. The next test gives the feature
        // a name and finds it on the line.
        EXPECT_EQ(csgtest::NameOf(*output.data[0]), u"Axis") << row.what;
        // The end points are already absolute. A coordinate system on the line would shift it a
        // second time.
        EXPECT_EQ(output.data[0]->GetCoordinateSystem(), nullptr) << row.what;
        EXPECT_EQ(Extract(*feature, 2).size, 0u) << row.what;
    }
}

TEST_F(FeatureExtraction, ADirectionLineTakesTheFeaturesRecordAndIsTakenOnce) {
    const ItemPtr direction = DirectionItem(Point3(0, 0, 1), nullptr);
    const FeaturePtr axis = Make<RkFeatureDirection>();
    Refer(*axis, direction);
    axis->SetName(u"Pivot");
    Output output = Extract(*axis);
    ASSERT_EQ(output.size, 1u);
    EXPECT_EQ(csgtest::NameOf(*output.data[0]), u"Pivot");
    // The name is taken over into a record of the line's own, so changing the line later leaves
    // the feature as it is.
    EXPECT_NE(output.data[0]->GetSpecificBaseData(), axis->GetSpecificBaseData());

    // Under a parent that took the direction already: nothing; two sibling
    // axes each give their line.
    const FeaturePtr parent = Make<RkFeature>();
    // The parent takes the direction before its child is reached. What comes out is therefore the
    // copied RkDirection and not a line, which the cast below confirms.
    Refer(*parent, direction);
    Hold(*parent, axis);
    const Output underParent = Extract(*parent);
    ASSERT_EQ(underParent.size, 1u) << "the direction's copy only";
    EXPECT_NE(dynamic_cast<const RkDirection*>(underParent.data[0].GetPointer()), nullptr);

    const FeaturePtr siblings = Make<RkFeature>();
    const FeaturePtr other = Make<RkFeatureDirection>();
    Refer(*other, direction);
    // The axis still hangs under the earlier parent too; sharing a feature between trees is fine,
    // since what was taken is tracked per walk. The output follows the order of holding: Pivot,
    // then Axis.
    Hold(*siblings, axis);
    Hold(*siblings, other);
    output = Extract(*siblings);
    ASSERT_EQ(output.size, 2u);
    EXPECT_EQ(csgtest::NameOf(*output.data[0]), u"Pivot");
    EXPECT_EQ(csgtest::NameOf(*output.data[1]), u"Axis");

    // An item of another kind, or no reference: nothing.
    const FeaturePtr onPoint = Make<RkFeatureDirection>();
    Refer(*onPoint, PointItem(1));
    EXPECT_EQ(Extract(*onPoint).size, 0u);
    EXPECT_EQ(Extract(*Make<RkFeatureDirection>()).size, 0u);
}

TEST_F(FeatureExtraction, ADirectionsLocationIsItsOriginOrTheWorldOrigin) {
    const Point3 at(4, -5, 6);
    struct Row {
        const char* what;
        const Point3* origin;
        Point3 expected;
    };
    const Row rows[] = {{"no origin", nullptr, Point3(0, 0, 0)}, {"an origin", &at, at}};
    for (const Row& row : rows) {
        const ItemPtr item = DirectionItem(Point3(0, 0, 1), row.origin);
        const auto& direction = static_cast<const RkDirection&>(*item);
        // The array starts with 7s so that a location left unwritten would show up, above all in
        // the row that expects zeros. The call must also answer the very array it was given.
        double location[3] = {7, 7, 7};
        EXPECT_EQ(direction.GetLocation(location), location) << row.what;
        CSG_EXPECT_POINT(Point3(location[0], location[1], location[2]), row.expected.x, row.expected.y,
                         row.expected.z, row.what);
    }
}

// A feature whose single parameter holds a child naming a point at x = 1;
// copies of that parameter follow.
struct PatternTree {
    // The members are declared below, but their initialisers run before this body, so the point
    // and the root exist when they are used here. The source is null until Hold answers the
    // parameter.
    PatternTree() {
        const FeaturePtr child = Make<RkFeature>();
        Refer(*child, point);
        source = Hold(*root, child);
    }
    // Three different coordinates make a swapped or dropped axis visible, which a point on the x
    // axis could not.
    ItemPtr point = ItemPtr(new RkPoint(Point3(1, 2, 3)));
    FeaturePtr root = Make<RkFeature>();
    RkFeatureParameterSingle* source = nullptr;
};

// A copy parameter walks the feature of its source again and places the results by every
// transformation along its chain. Copies come after the original, in the order in which they were
// added, and the point from the source item is copied each time and never moved.
TEST_F(FeatureExtraction, CopyParametersPlaceWhatTheyReachByTheirChain) {
    using csgtest::Translation;
    struct Row {
        const char* what;
        std::function<void(PatternTree&)> build;
        std::vector<Point3> expected;
    };
    const Row rows[] = {
        {"one copy", [](PatternTree& t) { CopyOf(*t.root, t.source, Translation(Point3(10, 0, 0))); },
         {Point3(1, 2, 3), Point3(11, 2, 3)}},
        {"a copy of a copy combines both",
         [](PatternTree& t) {
             // The first copy is a parameter of the root too, so it gives its own point (11, 2,
             // 3). The second goes through it and adds 5 in y to that: (11, 7, 3).
             RkFeatureParameterCopy* first = CopyOf(*t.root, t.source, Translation(Point3(10, 0, 0)));
             CopyOf(*t.root, first, Translation(Point3(0, 5, 0)));
         },
         {Point3(1, 2, 3), Point3(11, 2, 3), Point3(11, 7, 3)}},
        {"a copy under a copied feature",
         [](PatternTree& t) {
             // The child gives three points: its own, the grandchild's at zero and that one copied
             // to (0, 0, 1). The outer copy then repeats all three with 10 added in x, the inner
             // shift still included: (11, 2, 3), (10, 0, 0), (10, 0, 1).
             RkFeature& child = *t.source->Feature;
             const FeaturePtr grandchild = Make<RkFeature>();
             Refer(*grandchild, ItemPtr(new RkPoint(Point3(0, 0, 0))));
             RkFeatureParameterSingle* inner = Hold(child, grandchild);
             CopyOf(child, inner, Translation(Point3(0, 0, 1)));
             CopyOf(*t.root, t.source, Translation(Point3(10, 0, 0)));
         },
         {Point3(1, 2, 3), Point3(0, 0, 0), Point3(0, 0, 1), Point3(11, 2, 3), Point3(10, 0, 0),
          Point3(10, 0, 1)}},
        {"a transformation without a placement form leaves the copies where they are",
         [](PatternTree& t) {
             // The frame would move the point by 10 in x, but the transformation is built directly
             // and has no placement form. The item is still copied, so the same position comes out
             // twice.
             CopyOf(*t.root, t.source,
                    new RkCartesianTransformation3d(
                        csgtest::Frame(Point3(10, 0, 0), Point3(1, 0, 0), Point3(0, 1, 0), Point3(0, 0, 1)), false,
                        0.0));
         },
         {Point3(1, 2, 3), Point3(1, 2, 3)}},
        {"a copy of nothing", [](PatternTree& t) { CopyOf(*t.root, nullptr, Translation(Point3(10, 0, 0))); },
         {Point3(1, 2, 3)}},
        // A stream may hold a copy without transformation: it places nothing
        // itself, the rest of its chain still does.
        {"a copy without transformation", [](PatternTree& t) { CopyOf(*t.root, t.source, nullptr); },
         {Point3(1, 2, 3), Point3(1, 2, 3)}},
        {"a chain with a link without transformation",
         [](PatternTree& t) {
             // The link without transformation adds no shift, so the second copy moves the point
             // by its own 5 in y alone: (1, 7, 3) from (1, 2, 3).
             RkFeatureParameterCopy* first = CopyOf(*t.root, t.source, nullptr);
             CopyOf(*t.root, first, Translation(Point3(0, 5, 0)));
         },
         {Point3(1, 2, 3), Point3(1, 2, 3), Point3(1, 7, 3)}},
    };
    for (const Row& row : rows) {
        PatternTree tree;
        row.build(tree);
        const Output output = Extract(*tree.root);
        const std::vector<Point3> points = PlacedPoints(output);
        // Both lists are indexed in step below, so a difference in size has to end the test here.
        ASSERT_EQ(points.size(), row.expected.size()) << row.what;
        for (std::size_t i = 0; i < points.size(); ++i) {
            CSG_EXPECT_POINT(points[i], row.expected[i].x, row.expected[i].y, row.expected[i].z,
                             std::string(row.what) + " item " + std::to_string(i + 1));
            EXPECT_EQ(output.data[i]->GetReferenceCount(), 1u) << row.what;
        }
        // The source item stays where it is.
        EXPECT_EQ(tree.point->GetCoordinateSystem(), nullptr) << row.what;
        EXPECT_EQ(Extract(*tree.root, 2).size, 0u) << row.what;
    }
}

}  // namespace
