#include <gtest/gtest.h>

#include <cstdint>

#include "markup/RkKRiView.h"
#include "markup/RkMarkup.h"
#include "markup/RkMarkupTessData.h"
#include "markup/RkMarkupTessParam.h"
#include "markup/RkMarkupTessScope.h"
#include "model/RkAnnotationEntity.h"
#include "model/RkView.h"
#include "rkgeom/core/RkStrongAssertFailed.h"

namespace {

using MarkupPtr = RkgCountedPtr<RkMarkup>;
using BufferPtr = RkgCountedPtr<RkMarkupTessData>;
using ViewPtr = RkgCountedPtr<RkView>;

MarkupPtr MarkupWithFlags(std::uint8_t flags) {
    MarkupPtr markup(new RkMarkup);
    auto* buffer = new RkMarkupTessData;
    buffer->SetBehaviour(flags);
    markup->SetTessellation(buffer);
    return markup;
}

RkAnnotationItem* ItemOf(const MarkupPtr& markup) {
    auto* item = new RkAnnotationItem;
    item->GetMarkup() = markup.GetPointer();
    return item;
}

// A view showing one set per markup list, the sets joined through SetView.
struct ViewFixture {
    ViewPtr view{new RkView};
    RkgArray<RkgCountedPtr<RkAnnotationViewSet>> sets;

    void Show(std::initializer_list<MarkupPtr> markups) {
        const RkgCountedPtr<RkAnnotationViewSet> set(new RkAnnotationViewSet);
        for (const MarkupPtr& markup : markups) {
            set->AddEntity(ItemOf(markup));
        }
        set->SetView(view.GetPointer());
        sets.Append(set);
    }
};

void ExpectPoint(const Point3& actual, const Point3& expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-12);
    EXPECT_NEAR(actual.y, expected.y, 1e-12);
    EXPECT_NEAR(actual.z, expected.z, 1e-12);
}

TEST(ViewTessellations, KeepEveryBufferWhoseFlagBitZeroIsClearInMarkupOrder) {
    struct Case {
        std::uint8_t flags;
        bool kept;
    };
    const Case cases[] = {{0x00, true}, {0x01, false}, {0x02, true}, {0x03, false},
                          {0xFE, true}, {0xFF, false}, {0x20, true}, {0x21, false}};
    RkMarkupList markups;
    for (const Case& entry : cases) {
        markups.Append(MarkupWithFlags(entry.flags));
    }
    RkMarkupTessDataList kept;
    const BufferPtr earlier(new RkMarkupTessData);
    kept.Append(earlier);

    palvex::detail::CollectViewTessellations(markups, kept);

    std::uint32_t next = 1;
    for (std::uint32_t i = 0; i < markups.size; ++i) {
        if (!cases[i].kept) {
            continue;
        }
        ASSERT_LT(next, kept.size) << "flags " << int(cases[i].flags);
        EXPECT_EQ(kept.data[next].GetPointer(), markups.data[i]->GetTessellation().GetPointer())
            << "flags " << int(cases[i].flags);
        ++next;
    }
    EXPECT_EQ(kept.size, next);
    EXPECT_EQ(kept.data[0].GetPointer(), earlier.GetPointer());
}

TEST(ViewTessellations, MarkupWithoutTessellationIsPassedOverNullMarkupRaises) {
    RkMarkupList missing;
    const MarkupPtr first = MarkupWithFlags(0);
    missing.Append(first);
    missing.Append(MarkupPtr(new RkMarkup));
    const MarkupPtr last = MarkupWithFlags(0);
    missing.Append(last);
    RkMarkupTessDataList kept;
    palvex::detail::CollectViewTessellations(missing, kept);
    ASSERT_EQ(kept.size, 2u);
    EXPECT_EQ(kept.data[0].GetPointer(), first->GetTessellation().GetPointer());
    EXPECT_EQ(kept.data[1].GetPointer(), last->GetTessellation().GetPointer());

    RkMarkupList withNull;
    withNull.Append(MarkupPtr());
    EXPECT_THROW(palvex::detail::CollectViewTessellations(withNull, kept), RkStrongAssertFailed);
}

TEST(RkViewTessellate, FillsTheViewsOwnBufferAndReusesItOnTheNextCall) {
    ViewFixture fixture;
    const MarkupPtr shown = MarkupWithFlags(0);
    const MarkupPtr hidden = MarkupWithFlags(1);
    fixture.Show({shown, hidden});
    fixture.Show({shown});
    RkMarkupTessParam parameters;

    EXPECT_EQ(fixture.view->Tessellate(parameters), 0u);
    const RkMarkupTessData* const made = fixture.view->GetTessellation().GetPointer();
    ASSERT_NE(made, nullptr);
    EXPECT_NE(made, shown->GetTessellation().GetPointer());
    EXPECT_NE(made, hidden->GetTessellation().GetPointer());
    EXPECT_EQ(made->GetReferenceCount(), 1u);

    EXPECT_EQ(fixture.view->Tessellate(parameters), 0u);
    EXPECT_EQ(fixture.view->GetTessellation().GetPointer(), made);
    // The markups' own buffers are read, never replaced.
    EXPECT_EQ(shown->GetTessellation()->GetReferenceCount(), 1u);
    EXPECT_EQ(hidden->GetTessellation()->GetReferenceCount(), 1u);
}

TEST(RkViewTessellate, EmptyOrPlanedViewsTessellateToo) {
    RkMarkupTessParam parameters;
    RkView empty;
    EXPECT_EQ(empty.Tessellate(parameters), 0u);
    EXPECT_NE(empty.GetTessellation().GetPointer(), nullptr);

    ViewFixture planed;
    planed.Show({MarkupWithFlags(0)});
    RkgAxis2Placement placement;
    ASSERT_EQ(placement.Initialize(Point3(1, 2, 3), Point3(0, 1, 0), Point3(0, 0, 1), 0), 0);
    ASSERT_EQ(planed.view->SetPlaneFromPlacement(placement), 0u);
    EXPECT_EQ(planed.view->Tessellate(parameters), 0u);
    EXPECT_NE(planed.view->GetTessellation().GetPointer(), nullptr);
}

TEST(RkViewTessellate, MarkupWithoutTessellationIsPassedOver) {
    ViewFixture fixture;
    fixture.Show({MarkupWithFlags(0), MarkupPtr(new RkMarkup)});
    RkMarkupTessParam parameters;
    EXPECT_EQ(fixture.view->Tessellate(parameters), 0u);
    ASSERT_NE(fixture.view->GetTessellation().GetPointer(), nullptr);
    // No markup buffer has a box: no frame.
    EXPECT_EQ(fixture.view->GetTessellation()->Codes().size, 0u);
}

TEST(RkViewPlane, SetPlaneFromPlacementStoresAPlaneOnThatPlacement) {
    RkView view;
    RkgAxis2Placement placement;
    ASSERT_EQ(placement.Initialize(Point3(4, 5, 6), Point3(0, 2, 0), Point3(-3, 0, 0), 0), 0);
    ASSERT_EQ(view.SetPlaneFromPlacement(placement), 0u);
    ASSERT_NE(view.GetPlane(), nullptr);
    const RkgAxis2Placement* stored = view.GetPlane()->GetPlacement();
    ASSERT_NE(stored, nullptr);
    ExpectPoint(stored->GetOrigin(), Point3(4, 5, 6));
    ExpectPoint(stored->GetXDirection(), Point3(0, 1, 0));
    ExpectPoint(stored->GetYDirection(), Point3(-1, 0, 0));
    ExpectPoint(stored->GetZDirection(), Point3(0, 0, 1));

    // A second placement replaces the plane.
    ASSERT_EQ(view.SetPlaneFromPlacement(RkgAxis2Placement()), 0u);
    ASSERT_NE(view.GetPlane(), nullptr);
    ExpectPoint(view.GetPlane()->GetPlacement()->GetOrigin(), Point3(0, 0, 0));
}

TEST(RkKRiView, StartsOnTheWorldFrameWithAGreenFrame) {
    const RkKRiView view;
    ExpectPoint(view.GetPlacement().GetOrigin(), Point3(0, 0, 0));
    ExpectPoint(view.GetPlacement().GetXDirection(), Point3(1, 0, 0));
    ExpectPoint(view.GetPlacement().GetYDirection(), Point3(0, 1, 0));
    ExpectPoint(view.GetPlacement().GetZDirection(), Point3(0, 0, 1));
    EXPECT_EQ(view.GetFrameColor().red, 0);
    EXPECT_EQ(view.GetFrameColor().green, 255);
    EXPECT_EQ(view.GetFrameColor().blue, 0);
}

TEST(RkKRiView, SetPlacementTakesXThenTheOrthogonalPartOfYAndIgnoresDegenerateInput) {
    RkKRiView view;
    // Y has a component along X: only its orthogonal part is kept.
    view.SetPlacement(Point3(1, 2, 3), Point3(2, 0, 0), Point3(5, 3, 0));
    ExpectPoint(view.GetPlacement().GetOrigin(), Point3(1, 2, 3));
    ExpectPoint(view.GetPlacement().GetXDirection(), Point3(1, 0, 0));
    ExpectPoint(view.GetPlacement().GetYDirection(), Point3(0, 1, 0));
    ExpectPoint(view.GetPlacement().GetZDirection(), Point3(0, 0, 1));

    view.SetPlacement(Point3(9, 9, 9), Point3(0, 0, 0), Point3(0, 1, 0));
    view.SetPlacement(Point3(9, 9, 9), Point3(1, 1, 0), Point3(2, 2, 0));
    ExpectPoint(view.GetPlacement().GetOrigin(), Point3(1, 2, 3));
    ExpectPoint(view.GetPlacement().GetXDirection(), Point3(1, 0, 0));

    const RkKRiView copy(view);
    ExpectPoint(copy.GetPlacement().GetOrigin(), Point3(1, 2, 3));
}

TEST(RkMarkupTessScope, ViewFormCreatesOrKeepsTheOutputBufferAndNeedsARepresentation) {
    RkMarkupTessScope scope;
    RkMarkupTessParam parameters;
    RkMarkupTessDataList markupBuffers;
    markupBuffers.Append(BufferPtr(new RkMarkupTessData));
    const RkgCountedPtr<RkKRiView> view(new RkKRiView);

    BufferPtr output;
    EXPECT_EQ(scope.ComputeMarkupTessellation(view, markupBuffers, parameters, output), 0);
    ASSERT_NE(output.GetPointer(), nullptr);
    EXPECT_NE(output.GetPointer(), markupBuffers.data[0].GetPointer());

    const BufferPtr existing(new RkMarkupTessData);
    output = existing;
    EXPECT_EQ(scope.ComputeMarkupTessellation(view, markupBuffers, parameters, output), 0);
    EXPECT_EQ(output.GetPointer(), existing.GetPointer());
    EXPECT_EQ(view->GetReferenceCount(), 1u);

    EXPECT_THROW(scope.ComputeMarkupTessellation(RkgCountedPtr<RkKRiView>(), markupBuffers, parameters, output),
                 RkStrongAssertFailed);
    EXPECT_EQ(output.GetPointer(), existing.GetPointer());
}

}  // namespace
