/*
 * Checks the bounding boxes that curve items, geometric sets and plain sets report as six doubles
 * with a status, 0 for success. Curve items are built over real curves in a context with a chosen
 * scale. Sets are mostly filled with members whose box is fixed when they are made, so an expected
 * union can be read off the numbers. Several tests fill the output with a marker value first,
 * which shows whether a call wrote to it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>

#include "geometry/GeometryTestSupport.h"
#include "geometry/RkBrepModel.h"
#include "geometry/RkCurve.h"
#include "geometry/RkPoint.h"
#include "geometry/RkSet.h"
#include "model/RkGeometricSet.h"
#include "rkgeom/core/RkgAxis2Placement.h"
#include "rkgeom/core/RkgBoxHelpers.h"
#include "rkgeom/core/RkStrongAssertFailed.h"
#include "rkgeom/curves/RkgConic.h"
#include "support/RepresentationTestItems.h"
#include "support/TopologyBuilders.h"
#include "topology/RkTopoContext.h"
#include "topology/RkWireBody.h"
#include "topology/RkWireEdge.h"

using namespace palvex::test;

namespace {

// Entries 0 to 2 are the minimum corner and 3 to 5 the maximum, so {0, 0, 0, 1, 2, 3} runs from
// the origin to (1, 2, 3).
Box3 BoxOf(const double values[6]) {
    return Box3(Point3(values[0], values[1], values[2]), Point3(values[3], values[4], values[5]));
}

void ExpectBox(const double values[6], const Box3& expected) {
    const Box3 box = BoxOf(values);
    ExpectPointNear(box.min, expected.min, 1e-9);
    ExpectPointNear(box.max, expected.max, 1e-9);
}

// A curve item over the curve in a context of its own with that scale.
RkgCountedPtr<RkCurve> ItemInScale(const CurvePtr& curve, double scale) {
    // This reference ends when the function returns, yet the caller still reads the scale through
    // the item afterwards.
    const RkgCountedPtr<RkTopoContext> context(new RkTopoContext);
    context->SetScale(scale);
    // Starts as null so that a creation that fails without setting it returns an empty pointer and
    // not a stray address.
    RkCurve* made = nullptr;
    // EXPECT and not ASSERT: the ASSERT macros return without a value, which does not compile in a
    // function that returns one.
    EXPECT_EQ(RkCurve::CreateFromCurve(curve.GetPointer(), nullptr, context.GetPointer(), made), 0u);
    return RkgCountedPtr<RkCurve>(made);
}

// The centre is (1, 1, 0) and the circle lies in the XY plane, so radius 2 reaches from -1 to 3 in
// x and y and stays at 0 in z.
CurvePtr Circle(double radius) {
    RkgAxis2Placement placement;
    EXPECT_EQ(placement.Initialize(Point3(1, 1, 0), Point3(1, 0, 0), Point3(0, 1, 0), 0), 0);
    CurvePtr circle;
    EXPECT_EQ(MakeCircle(placement, radius, circle), 0);
    return circle;
}

// A B-rep model with a given box and no face reference, so it counts as
// unbounded.
class BoxedModel : public RkBrepModel {
public:
    explicit BoxedModel(const Box3& own) : box(own) {}
    std::uint32_t ComputeBoundingBox(double out[6], std::uint8_t /*flag*/) override {
        const double values[6] = {box.min.x, box.min.y, box.min.z, box.max.x, box.max.y, box.max.z};
        std::copy(values, values + 6, out);
        return 0;
    }

private:
    Box3 box;
};

// A curve that records the flag it is asked with.
class FlagCurve : public BoxedCurve {
public:
    explicit FlagCurve(const Box3& own) : BoxedCurve(own) {}
    std::uint32_t ComputeBoundingBox(double out[6], std::uint8_t flag) override {
        // Noted before the base class is asked, so the flag is on record whatever the base call
        // answers.
        seenFlag = flag;
        return BoxedCurve::ComputeBoundingBox(out, flag);
    }
    // The flag is an unsigned byte, so -1 can only mean that the box was never asked for; 0 would
    // look like a real flag.
    int seenFlag = -1;
};

}  // namespace

TEST(CurveBoxes, TheCurvesBoxIsInModelUnitsAndStaysOrdered) {
    const CurvePtr segment = Segment(Point3(1, 2, 3), Point3(4, -1, 5), 3);
    const struct {
        const char* name;
        CurvePtr curve;
        double scale;
        // The box after scaling. With scale -1 the x range 1 to 4 turns into -1 to -4, so the two
        // ends must change places to give -4 to -1; y likewise goes from -1 to 2 to -2 to 1.
        Box3 expected;
    } rows[] = {
        {"segment, scale 1", segment, 1.0, Box3(Point3(1, -1, 3), Point3(4, 2, 5))},
        {"segment, scale 2 doubles it", segment, 2.0, Box3(Point3(2, -2, 6), Point3(8, 4, 10))},
        {"segment, scale -1 is ordered per axis", segment, -1.0, Box3(Point3(-4, -2, -5), Point3(-1, 1, -3))},
        {"circle: its extremes, not its ends", Circle(2.0), 1.0, Box3(Point3(-1, -1, 0), Point3(3, 3, 0))},
        {"circle, scale 0.5", Circle(2.0), 0.5, Box3(Point3(-0.5, -0.5, 0), Point3(1.5, 1.5, 0))},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const RkgCountedPtr<RkCurve> item = ItemInScale(row.curve, row.scale);
        // The scale must have reached the item, or the rows with a scale other than 1 would test
        // nothing. It is passed on unchanged, so exact comparison holds.
        ASSERT_EQ(item->CurrentScale(), row.scale);
        // No row expects a 9, so a call that answers 0 without filling the box fails the
        // comparison.
        double box[6] = {9, 9, 9, 9, 9, 9};
        ASSERT_EQ(item->ComputeBoundingBox(box, 1), 0u);
        ExpectBox(box, row.expected);
        EXPECT_TRUE(Box3IsValid(BoxOf(box)));
    }
}

TEST(CurveBoxes, ATrimmedCurveGivesTheBoxOfItsInterval) {
    const CurvePtr line = Segment(Point3(0, 0, 0), Point3(10, 0, 0), 3);
    const Interval part(2, 5);
    RkCurve* made = nullptr;
    ASSERT_EQ(RkCurve::CreateFromCurve(line.GetPointer(), &part, nullptr, made), 0u);
    const RkgCountedPtr<RkCurve> item(made);
    // The expected ends come from the curve itself, evaluated at the interval the item reports.
    // The test therefore needs no assumption about how parameters relate to lengths along the
    // segment.
    Interval range;
    item->GetTrimInterval(range);
    Point3 from;
    Point3 to;
    ASSERT_EQ(line->EvaluatePoint(range.min, nullptr, 0, from), 0);
    ASSERT_EQ(line->EvaluatePoint(range.max, nullptr, 0, to), 0);
    double box[6];
    ASSERT_EQ(item->ComputeBoundingBox(box, 0), 0u);
    // The smaller x is taken as the minimum, so the check holds whichever way the item runs along
    // the line.
    ExpectBox(box, Box3(Point3(std::min(from.x, to.x), 0, 0), Point3(std::max(from.x, to.x), 0, 0)));
    // The comparison above would also hold if the item had dropped the trim and reported the full
    // range, since both sides would then span 0 to 10. This bound rules that out.
    EXPECT_LT(BoxOf(box).max.x - BoxOf(box).min.x, 10.0) << "the trim, not the whole segment";
}

TEST(CurveBoxes, MissingGeometryAnswers200AndLeavesTheBox) {
    const CurvePtr line = Segment(Point3(0, 0, 0), Point3(1, 0, 0), 3);
    // Three depths of missing geometry: an item without a wire body, a body whose edge is taken
    // away, and a body whose new edge has no curve.
    RkCurve noBody;
    RkCurve noEdge(line.GetPointer());
    // The body stays in place and only its edge goes, so the box call gets one step further than
    // for noBody.
    static_cast<RkSingleWireBody&>(**noEdge.SingleWireBody()).WireEdge().Release();
    RkCurve noCurve(line.GetPointer());
    ASSERT_EQ(static_cast<RkSingleWireBody&>(**noCurve.SingleWireBody())
                  .SetWireEdge(RkgCountedPtr<RkWireEdge>(new RkWireEdge)),
              0);
    for (RkCurve* item : {&noBody, &noEdge, &noCurve}) {
        // The 7s must survive the failed call. The first and the last entry are checked, one from
        // each corner of the box.
        double box[6] = {7, 7, 7, 7, 7, 7};
        EXPECT_EQ(item->ComputeBoundingBox(box, 0), 200u);
        EXPECT_EQ(box[0], 7.0);
        EXPECT_EQ(box[5], 7.0);
    }
}

TEST(GeometricSetBoxes, MembersContributeByTheirList) {
    // The two boxes do not touch: united they give (0, 0, 0) to (6, 7, 8), which differs from
    // either one. A lost member therefore shows in the result.
    const Box3 unit(Point3(0, 0, 0), Point3(1, 1, 1));
    const Box3 far(Point3(5, 5, 5), Point3(6, 7, 8));
    const struct {
        const char* name;
        std::uint32_t status;
        Box3 expected;
        // Receives the fresh set, then the unit box and the far box. The lambdas capture nothing,
        // which is what lets them convert to a plain function pointer.
        void (*fill)(RkGeometricSet&, const Box3&, const Box3&);
    } rows[] = {
        {"one point: that point", 0, Box3(Point3(1, 2, 3), Point3(1, 2, 3)),
         [](RkGeometricSet& set, const Box3&, const Box3&) {
             set.AddPoint(ItemPtr(new RkPoint(Point3(1, 2, 3))), false);
         }},
        {"two points span the box", 0, Box3(Point3(-1, 0, 2), Point3(1, 2, 3)),
         [](RkGeometricSet& set, const Box3&, const Box3&) {
             set.AddPoint(ItemPtr(new RkPoint(Point3(1, 2, 3))), false);
             set.AddPoint(ItemPtr(new RkPoint(Point3(-1, 0, 2))), false);
         }},
        {"a point item without point adds nothing", 0, Box3(Point3(0, 0, 0), Point3(1, 1, 1)),
         [](RkGeometricSet& set, const Box3& a, const Box3&) {
             // This item holds no point. Were it counted as the origin the result would not change
             // here, since the unit box already contains (0, 0, 0); the row shows that the item
             // causes no failure and does not widen the box.
             set.AddPoint(ItemPtr(new RkPoint), false);
             set.AddCurve(ItemPtr(new BoxedCurve(a)), false);
         }},
        {"a curve without body (200) leaves the others' box", 0, Box3(Point3(5, 5, 5), Point3(6, 7, 8)),
         [](RkGeometricSet& set, const Box3&, const Box3& b) {
             // The member that fails comes first, so its 200 must neither end the loop over the
             // curves nor become the status of the set.
             set.AddCurve(ItemPtr(new RkCurve), false);
             set.AddCurve(ItemPtr(new BoxedCurve(b)), false);
         }},
        {"an unbounded model among the curves counts", 0, Box3(Point3(0, 0, 0), Point3(6, 7, 8)),
         [](RkGeometricSet& set, const Box3& a, const Box3& b) {
             // The far box belongs to the model, so reaching (6, 7, 8) proves that the model was
             // counted beside the curve.
             set.AddCurve(ItemPtr(new BoxedModel(b)), false);
             set.AddCurve(ItemPtr(new BoxedCurve(a)), false);
         }},
        {"an item that is no set among the surfaces is not empty", 0, Box3(Point3(5, 5, 5), Point3(6, 7, 8)),
         [](RkGeometricSet& set, const Box3&, const Box3& b) { set.AddSurface(ItemPtr(new BoxedModel(b)), false); }},
        {"an empty set among the surfaces is skipped", 0, Box3(Point3(0, 0, 0), Point3(1, 1, 1)),
         [](RkGeometricSet& set, const Box3& a, const Box3&) {
             // The nested set has no box to give. It must not turn the call into a failure while
             // the curve still supplies one.
             set.AddSurface(ItemPtr(new RkGeometricSet), false);
             set.AddCurve(ItemPtr(new BoxedCurve(a)), false);
         }},
        {"entities are united", 0, Box3(Point3(0, 0, 0), Point3(6, 7, 8)),
         [](RkGeometricSet& set, const Box3& a, const Box3& b) {
             set.AddItem(ItemPtr(new BoxedCurve(a)), false);
             set.AddItem(ItemPtr(new BoxedModel(b)), false);
         }},
        {"only an empty nested set", 0xFFFFFFFF, Box3(),
         [](RkGeometricSet& set, const Box3&, const Box3&) { set.AddItem(ItemPtr(new RkGeometricSet), false); }},
        {"no member", 0xFFFFFFFF, Box3(), [](RkGeometricSet&, const Box3&, const Box3&) {}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        RkGeometricSet set;
        row.fill(set, unit, far);
        // Asked twice, because the second call may start from a stored box. Success must repeat
        // the same box, and a failure must repeat its status.
        for (int call = 0; call < 2; ++call) {
            double box[6] = {4, 4, 4, 4, 4, 4};
            ASSERT_EQ(set.ComputeBoundingBox(box, 1), row.status) << "call " << call;
            // The mark is set only by success; a set that answered 0xFFFFFFFF has to stay open for
            // a new computation.
            EXPECT_EQ(set.IsBoxComputed(), row.status == 0);
            if (row.status == 0) {
                ExpectBox(box, row.expected);
            }
        }
    }
}

TEST(GeometricSetBoxes, AFailedBoxIsComputedAgainAndEntitiesAreAskedWithFlag0) {
    RkGeometricSet set;
    // The test keeps its own reference so that it can add a member to the nested set after the
    // outer set has taken it.
    const RkgCountedPtr<RkGeometricSet> nested(new RkGeometricSet);
    set.AddItem(ItemPtr(nested.GetPointer()), false);
    double box[6];
    EXPECT_EQ(set.ComputeBoundingBox(box, 1), 0xFFFFFFFFu);
    // The nested set gains a member behind the outer set's back: the outer
    // one was not cached, so it sees it.
    nested->AddCurve(ItemPtr(new BoxedCurve(Box3(Point3(0, 0, 0), Point3(2, 2, 2)))), false);
    // Same call as before, now with a curve inside the nested set. A remembered failure would
    // still answer 0xFFFFFFFF here.
    ASSERT_EQ(set.ComputeBoundingBox(box, 1), 0u);
    ExpectBox(box, Box3(Point3(0, 0, 0), Point3(2, 2, 2)));

    const Box3 unit(Point3(0, 0, 0), Point3(1, 1, 1));
    // Both curves are held here as well as in the set, so that seenFlag can be read after the
    // call.
    const RkgCountedPtr<FlagCurve> asCurve(new FlagCurve(unit));
    const RkgCountedPtr<FlagCurve> asEntity(new FlagCurve(unit));
    RkGeometricSet flags;
    flags.AddCurve(ItemPtr(asCurve.GetPointer()), false);
    flags.AddItem(ItemPtr(asEntity.GetPointer()), false);
    // The caller passes 1, which differs from the fixed 0 for entities; passing 0 would make the
    // two cases look alike.
    ASSERT_EQ(flags.ComputeBoundingBox(box, 1), 0u);
    EXPECT_EQ(asCurve->seenFlag, 1) << "curves get the caller's flag";
    EXPECT_EQ(asEntity->seenFlag, 0) << "entities get 0";
}

TEST(GeometricSetBoxes, IsItemEmptyLooksIntoSetsOnly) {
    const RkgCountedPtr<RkGeometricSet> empty(new RkGeometricSet);
    const RkgCountedPtr<RkGeometricSet> holdsEmpty(new RkGeometricSet);
    // The answer for this set depends on following its first entity: that one is an empty set, so
    // the outer set counts as empty too.
    holdsEmpty->AddItem(ItemPtr(empty.GetPointer()), false);
    const RkgCountedPtr<RkGeometricSet> holdsCurve(new RkGeometricSet);
    // The box is of no interest here; what matters is that the first entity is not a set.
    holdsCurve->AddItem(ItemPtr(new BoxedCurve(Box3())), false);
    // Only the entities are read: a set of points and curves is empty.
    const RkgCountedPtr<RkGeometricSet> pointsOnly(new RkGeometricSet);
    pointsOnly->AddPoint(ItemPtr(new RkPoint(Point3(0, 0, 0))), false);
    const RkCurve curve;
    const struct {
        const char* name;
        const RkRepresentationItem* item;
        bool empty;
    } rows[] = {
        {"set without entities", empty.GetPointer(), true},
        {"set whose first entity is an empty set", holdsEmpty.GetPointer(), true},
        {"set whose first entity is a curve", holdsCurve.GetPointer(), false},
        {"set with points only", pointsOnly.GetPointer(), true},
        {"a curve item, even an empty one", &curve, false},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(RkGeometricSet::IsItemEmpty(*row.item), row.empty) << row.name;
    }
    // A set whose first entity is itself ends at the walk bound.
    const RkgCountedPtr<RkGeometricSet> loop(new RkGeometricSet);
    // The set now holds a counted reference to itself. Following first entities from here never
    // reaches an end, so only a limit on the walk can stop it.
    loop->Entities().Append(ItemPtr(loop.GetPointer()));
    EXPECT_THROW((void)RkGeometricSet::IsItemEmpty(*loop), RkStrongAssertFailed);
    // Breaks the cycle. Without this the set's own reference would keep its count above zero and
    // it would never be freed.
    loop->Entities().Clear();
}

TEST(GeometricSetBoxes, ASetsBoxKeepsItsOwnRule) {
    // RkSet still goes through the shared group box: members united.
    RkSet set;
    // The first box gives the upper x and z, the second the lower x and the upper y. United they
    // run from (-1, 0, 0) to (1, 3, 1), so neither member alone would pass.
    set.AddItem(new BoxedCurve(Box3(Point3(0, 0, 0), Point3(1, 1, 1))));
    set.AddItem(new BoxedCurve(Box3(Point3(-1, 0, 0), Point3(0, 3, 0))));
    double box[6];
    ASSERT_EQ(set.ComputeBoundingBox(box, 0), 0u);
    ExpectBox(box, Box3(Point3(-1, 0, 0), Point3(1, 3, 1)));
}
