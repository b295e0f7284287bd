#include "markup/RkMarkupPosition.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "base/RkTypeIds.h"
#include "markup/RkMarkup.h"
#include "markup/RkMarkupLinkedItem.h"
#include "markup/RkMarkupTessData.h"
#include "rkgeom/core/RkStrongAssertFailed.h"
#include "rkgeom/core/RkgAxis2Placement.h"
#include "rkgeom/surfaces/RkgElementarySurface.h"
#include "support/SessionTest.h"

namespace {

using Markup = RkgCountedPtr<RkMarkup>;
using Link = RkgCountedPtr<RkMarkupLinkedItem>;
using Reference = RkgCountedPtr<RkMarkupPositionReference>;

class MarkupPositions : public palvex::test::SessionTest {};

// A markup of one family the frame evaluation tells apart.
class FamilyMarkup : public RkMarkup {
public:
    explicit FamilyMarkup(std::uint32_t family) : family(family) {}
    bool IsOfType(std::uint32_t type) const override { return type == family || RkMarkup::IsOfType(type); }

private:
    std::uint32_t family;
};

RkgCountedPtr<RkgPlane> PlaneAtZ(double z) {
    RkgAxis2Placement placement;
    placement.Initialize(Point3(0, 0, z), Point3(1, 0, 0), Point3(0, 1, 0), 0);
    return RkgCountedPtr<RkgPlane>(new RkgPlane(placement));
}

// A drawn buffer: one polyline.
RkMarkupTessData* DrawnBuffer() {
    auto* buffer = new RkMarkupTessData();
    buffer->BeginPolyLine();
    buffer->AddPolyLinePoint(Point3(0, 0, 0));
    buffer->AddPolyLinePoint(Point3(1, 1, 0));
    buffer->EndPolyLine();
    return buffer;
}

// A markup placed at (x, y) on z = 0, framed W x H with its own attach code.
Markup FramedMarkup(std::uint32_t family, double x, double y, double width, double height, std::uint32_t code,
                    bool drawn = true) {
    Markup markup(new FamilyMarkup(family));
    markup->SetPosition(new RkMarkupPosition2d(Point2(x, y), PlaneAtZ(0.0), 0.0));
    markup->frameWidth = width;
    markup->frameHeight = height;
    markup->frameAttachCode = code;
    if (drawn) {
        markup->SetTessellation(DrawnBuffer());
    }
    return markup;
}

Reference ReferenceTo(const Markup& target, std::uint32_t code, double dx, double dy) {
    Reference reference(new RkMarkupPositionReference());
    reference->SetLinkedItem(new RkMarkupLinkedItem(target));
    reference->SetAttachCode(code);
    reference->SetOffset(dx, dy);
    return reference;
}

// Each markup of the list leaves the fathers of its items' targets, so that
// the registrations no longer hold the markups alive.
void DetachAll(const std::vector<Markup>& markups) {
    for (const Markup& markup : markups) {
        while (markup->LinkedItems().size != 0) {
            markup->RemoveLinkedItem(markup->LinkedItems().data[0].GetPointer());
        }
    }
}

void ExpectPoint(const Point3& p, double x, double y, double z) {
    EXPECT_DOUBLE_EQ(p.x, x);
    EXPECT_DOUBLE_EQ(p.y, y);
    EXPECT_DOUBLE_EQ(p.z, z);
}

}  // namespace

TEST_F(MarkupPositions, KindsAnswerTheirIdsAndPlainQuestions) {
    const RkgCountedPtr<RkMarkupPosition> kinds[] = {new RkMarkupPosition(), new RkMarkupPosition2d(),
                                                     new RkMarkupPosition3d(), new RkMarkupPositionReference()};
    const std::uint32_t ids[] = {1000750, 1000751, 1000752, 1000753};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(ids[i]);
        EXPECT_EQ(kinds[i]->GetType(), ids[i]);
        EXPECT_TRUE(kinds[i]->IsOfType(1000750));
        EXPECT_TRUE(kinds[i]->IsOfType(1000040));
        EXPECT_FALSE(kinds[i]->IsOfType(1000041));
        for (int j = 1; j < 4; ++j) {
            EXPECT_EQ(kinds[i]->IsOfType(ids[j]), i == j);
        }
    }
    Point3 untouched(7, 7, 7);
    EXPECT_EQ(kinds[0]->GetPoint3d(untouched), 0xFFFFFFFFu);
    EXPECT_EQ(kinds[0]->Clone(), nullptr);
    // A 2D position without a plane cannot be evaluated.
    EXPECT_EQ(kinds[1]->GetPoint3d(untouched), 0xFFFFFFFFu);
    ExpectPoint(untouched, 7, 7, 7);
}

TEST_F(MarkupPositions, TwoDimensionalPointLiesOnItsPlaneAtItsOffset) {
    RkMarkupPosition2d position(Point2(2, 3), PlaneAtZ(5.0), 1.0);
    Point3 point;
    ASSERT_EQ(position.GetPoint3d(point), 0u);
    ExpectPoint(point, 2, 3, 6);
    EXPECT_EQ(position.GetFlag(), 1u);

    // A tilted plane: X along world Y, Y along world -X.
    RkgAxis2Placement tilted;
    ASSERT_EQ(tilted.Initialize(Point3(1, 1, 1), Point3(0, 1, 0), Point3(-1, 0, 0), 0), 0);
    position.SetPlane(RkgCountedPtr<RkgPlane>(new RkgPlane(tilted)));
    ASSERT_EQ(position.GetPoint3d(point), 0u);
    ExpectPoint(point, 1 - 3, 1 + 2, 1 + 1);

    // The copy shares the plane.
    const RkgCountedPtr<RkMarkupPosition> copy(position.Clone());
    EXPECT_EQ(copy->GetPlane(), position.GetPlane());
    EXPECT_EQ(copy->GetNormalOffset(), 1.0);
}

TEST_F(MarkupPositions, FrameAttachCodesPlaceRowsFromTheTop) {
    struct Row {
        std::uint32_t code;
        double x;
        double y;
    };
    const Row rows[] = {{0, 0, 4},  {1, 5, 4},  {2, 10, 4},  {10, 0, 2}, {11, 5, 2},
                        {12, 10, 2}, {20, 0, 0}, {21, 5, 0}, {22, 10, 0}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.code);
        double x = -1.0;
        double y = -1.0;
        ASSERT_TRUE(FrameAttachOffset(row.code, 10.0, 4.0, x, y));
        EXPECT_EQ(x, row.x);
        EXPECT_EQ(y, row.y);
    }
    for (const std::uint32_t bad : {3u, 9u, 13u, 19u, 23u, 30u, 0xFFFFFFFFu}) {
        double x = -1.0;
        double y = -1.0;
        EXPECT_FALSE(FrameAttachOffset(bad, 10.0, 4.0, x, y)) << bad;
        EXPECT_EQ(x, -1.0);
    }
}

TEST_F(MarkupPositions, ReferenceOnAFramedMarkupMovesFromTheFrameCorner) {
    struct Row {
        std::uint32_t family;
        std::uint32_t targetCode;
        std::uint32_t ownCode;
        std::uint32_t result;
        double x;
        double y;
    };
    // Datum at (0, 0), frame 10 x 4, attach code 20 (bottom left).
    const Row rows[] = {
        {kRkMarkupDatumType, 20, 2, 0, 11, 5},
        {kRkMarkupGdtType, 20, 2, 0, 11, 5},
        {kRkMarkupDimensionType, 20, 11, 0, 6, 3},
        // The target's point is its top-right corner: the frame lies below-left.
        {kRkMarkupDatumType, 2, 20, 0, -9, -3},
        {kRkMarkupDatumType, 0xFFFFFFFF, 2, 0xFFFFFFFF, 0, 0},
        // The frame corner is kept when only the own code is bad.
        {kRkMarkupDatumType, 22, 5, 0xFFFFFFFF, -10, 0},
        // A text markup gives its own point, whatever the codes.
        {kRkMarkupTextType, 20, 2, 0, 0, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.family << " " << row.targetCode << " " << row.ownCode);
        const Markup target = FramedMarkup(row.family, 0, 0, 10, 4, row.targetCode);
        const Reference reference = ReferenceTo(target, row.ownCode, 1, 1);
        Point3 point;
        EXPECT_EQ(reference->GetPoint3d(point), row.result);
        ExpectPoint(point, row.x, row.y, 0);
        EXPECT_EQ(reference->GetPlane(), target->GetPosition()->GetPlane());
    }
}

TEST_F(MarkupPositions, ReferenceNeedsADrawnTargetUnlessTheTargetHasNoPlane) {
    const Markup undrawn = FramedMarkup(kRkMarkupDatumType, 0, 0, 10, 4, 20, false);
    Point3 point(9, 9, 9);
    EXPECT_FALSE(ReferenceTo(undrawn, 2, 1, 1)->IsReferencedMarkupTessellated());
    EXPECT_EQ(ReferenceTo(undrawn, 2, 1, 1)->GetPoint3d(point), 0xFFFFFFFFu);
    ExpectPoint(point, 9, 9, 9);

    // Floats that draw nothing (a matrix block around no entry) span no box.
    const Markup matrixOnly = FramedMarkup(kRkMarkupDatumType, 0, 0, 10, 4, 20, false);
    auto* buffer = new RkMarkupTessData();
    const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    buffer->BeginMatrix(identity);
    buffer->EndMatrix();
    ASSERT_NE(buffer->Floats().size, 0u);
    matrixOnly->SetTessellation(buffer);
    EXPECT_EQ(ReferenceTo(matrixOnly, 2, 1, 1)->GetPoint3d(point), 0xFFFFFFFFu);
    ExpectPoint(point, 9, 9, 9);
    const Markup drawn = FramedMarkup(kRkMarkupDatumType, 0, 0, 10, 4, 20);
    EXPECT_EQ(ReferenceTo(drawn, 2, 1, 1)->GetPoint3d(point), 0u);

    const Markup planeless(new FamilyMarkup(kRkMarkupDatumType));
    planeless->SetPosition(new RkMarkupPosition3d(Point3(4, 5, 6)));
    EXPECT_EQ(ReferenceTo(planeless, 2, 1, 1)->GetPoint3d(point), 0u);
    ExpectPoint(point, 4, 5, 6);

    // A target that is no markup fails; no item or no target raises.
    Reference toEntity(new RkMarkupPositionReference());
    toEntity->SetLinkedItem(new RkMarkupLinkedItem(RkgCountedPtr<RkPRCAllBase>(new RkMarkupLinkedItem())));
    EXPECT_EQ(toEntity->GetPoint3d(point), 0xFFFFFFFFu);
    EXPECT_EQ(toEntity->ReferencedMarkup(), nullptr);
    RkMarkupPositionReference empty;
    EXPECT_THROW(empty.GetPoint3d(point), RkStrongAssertFailed);
    EXPECT_THROW(empty.ReferencedMarkup(), RkStrongAssertFailed);
    EXPECT_FALSE(empty.IsReferencedMarkupTessellated());
    empty.SetLinkedItem(new RkMarkupLinkedItem());
    EXPECT_THROW(empty.ReferencedMarkup(), RkStrongAssertFailed);
}

TEST_F(MarkupPositions, PlaneCoordinatesAreKeptOnceTakenAndCopiedIntoABlockOfTheirOwn) {
    const Markup target = FramedMarkup(kRkMarkupDatumType, 0, 0, 10, 4, 20);
    const Reference reference = ReferenceTo(target, 2, 1, 1);
    EXPECT_EQ(reference->CachedPlaneCoordinates(), nullptr);
    const double* const uv = reference->GetPlaneCoordinates();
    ASSERT_NE(uv, nullptr);
    EXPECT_DOUBLE_EQ(uv[0], 11);
    EXPECT_DOUBLE_EQ(uv[1], 5);
    EXPECT_EQ(reference->GetPlaneCoordinates(), uv);

    // The frame moves; the position stays on its plane coordinates.
    target->frameWidth = 100;
    Point3 point;
    ASSERT_EQ(reference->GetPoint3d(point), 0u);
    ExpectPoint(point, 11, 5, 0);

    const RkgCountedPtr<RkMarkupPosition> copy(reference->Clone());
    auto& copied = static_cast<RkMarkupPositionReference&>(*copy);
    EXPECT_EQ(copied.GetAttachCode(), 2u);
    EXPECT_EQ(copied.GetLinkedItem(), reference->GetLinkedItem());
    ASSERT_NE(copied.CachedPlaneCoordinates(), nullptr);
    EXPECT_NE(copied.CachedPlaneCoordinates(), uv);
    EXPECT_EQ(copied.CachedPlaneCoordinates()[0], uv[0]);
    EXPECT_EQ(copied.CachedPlaneCoordinates()[1], uv[1]);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(copied.CachedPlaneCoordinates()) % 16, 0u);
}

// Mended: a failed evaluation caches (0, 0) for good in the original
// behaviour; here it caches nothing, and a later call that can evaluate
// gives the real coordinates.
TEST_F(MarkupPositions, FailedEvaluationCachesNothing) {
    const Markup target = FramedMarkup(kRkMarkupDatumType, 0, 0, 10, 4, 0xFFFFFFFF);
    const Reference reference = ReferenceTo(target, 2, 1, 1);
    EXPECT_EQ(reference->GetPlaneCoordinates(), nullptr);
    EXPECT_EQ(reference->CachedPlaneCoordinates(), nullptr);
    target->frameAttachCode = 20;
    const double* const uv = reference->GetPlaneCoordinates();
    ASSERT_NE(uv, nullptr);
    EXPECT_DOUBLE_EQ(uv[0], 11);
    EXPECT_DOUBLE_EQ(uv[1], 5);
}

// Mended: markups whose positions refer to each other fail at the depth
// bound, without recursion, instead of exhausting the stack.
TEST_F(MarkupPositions, MarkupsReferringToEachOtherFailWithoutRunningAway) {
    const Markup a(new FamilyMarkup(kRkMarkupDatumType));
    const Markup b(new FamilyMarkup(kRkMarkupDatumType));
    a->SetTessellation(DrawnBuffer());
    b->SetTessellation(DrawnBuffer());
    a->SetPosition(new RkMarkupPositionReference());
    b->SetPosition(new RkMarkupPositionReference());
    static_cast<RkMarkupPositionReference*>(a->GetPosition())->SetLinkedItem(new RkMarkupLinkedItem(b));
    static_cast<RkMarkupPositionReference*>(b->GetPosition())->SetLinkedItem(new RkMarkupLinkedItem(a));
    Point3 point(3, 3, 3);
    EXPECT_EQ(a->GetPosition()->GetPoint3d(point), 0xFFFFFFFFu);
    ExpectPoint(point, 3, 3, 3);
    EXPECT_EQ(a->GetPosition()->GetPlane(), nullptr);
    EXPECT_EQ(a->GetPosition()->GetPlaneCoordinates(), nullptr);
    EXPECT_EQ(a->GetPosition()->GetNormalOffset(), 0.0);

    // A chain within the bound evaluates: each datum sits on the top-left
    // corner (code 0) of the one below, one unit to the right.
    std::vector<Markup> chain;
    chain.push_back(FramedMarkup(kRkMarkupDatumType, 0, 0, 2, 1, 20));
    for (int i = 1; i < 40; ++i) {
        Markup next(new FamilyMarkup(kRkMarkupDatumType));
        next->SetTessellation(DrawnBuffer());
        next->frameWidth = 2;
        next->frameHeight = 1;
        next->frameAttachCode = 20;
        next->SetPosition(ReferenceTo(chain.back(), 0, 1, 0).GetPointer());
        chain.push_back(next);
    }
    ASSERT_EQ(chain.back()->GetPosition()->GetPoint3d(point), 0u);
    ExpectPoint(point, 39, 39, 0);
    DetachAll(chain);
    // Break the cycle so that both markups die.
    a->SetPosition(nullptr);
    b->SetPosition(nullptr);
}
