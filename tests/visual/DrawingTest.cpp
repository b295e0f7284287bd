/*
 * Builds drawings, sheets, views and clip frames and checks the status code and the state their
 * calls leave behind. A drawing holds sheets, a sheet holds views, and sheets and views can also
 * carry entities and blocks of their own, which in a sheet add to the entity counts. Objects come
 * from status-returning Create calls or from new and go into a RkgCountedPtr, except clip frames,
 * which pass to the view that accepts them. Status 0 means success, while 200, 20 and 0xFFFFFFFF
 * mark a refusal or an incomplete object. Many checks read a value again after a refusal to show
 * that it did not change.
 */
#include "visual/drawing/RkDrawing.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <numbers>

#include "base/RkString.h"
#include "markup/RkMarkup.h"
#include "visual/RkFilter.h"
#include "rkgeom/core/RkgBox.h"
#include "visual/drawing/RkDrawingSheet.h"
#include "visual/drawing/RkDrawingView.h"
#include "visual/drawing/RkDrwClipFrame.h"
#include "visual/drawing/RkDrwVertices.h"

TEST(RkDrawing, EntityCountIsOnePerSheetAndZeroWithoutSheets) {
    RkDrawing* drawing = nullptr;
    ASSERT_EQ(RkDrawing::Create(drawing), 0u);
    // The counted pointer takes the raw pointer before the next check, because a failing ASSERT
    // returns from the test at once and would leak an object that nobody holds.
    const RkgCountedPtr<RkDrawing> held(drawing);
    EXPECT_EQ(drawing->GetType(), 1000550u);
    EXPECT_TRUE(drawing->IsOfType(1000041));
    EXPECT_TRUE(drawing->IsOfType(1000040));
    EXPECT_FALSE(drawing->IsOfType(1000551));
    EXPECT_EQ(drawing->EntityCount(), 0u);
    EXPECT_EQ(drawing->ElementCount(), 0u);
    // 0xFFFFFFFF stands for "no active sheet", since 0 already names the first sheet.
    EXPECT_EQ(drawing->GetActiveSheet(), 0xFFFFFFFFu);
    // A null sheet is refused and not stored, so the three adds below bring the count to 3 and not
    // to 4.
    EXPECT_EQ(drawing->AddSheet(RkgCountedPtr<RkDrawingSheet>()), 200u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(drawing->AddSheet(RkgCountedPtr<RkDrawingSheet>(new RkDrawingSheet())), 0u);
    }
    EXPECT_EQ(drawing->EntityCount(), 3u);
    EXPECT_EQ(drawing->ElementCount(), 3u);
    // Valid indices end at count - 1: with three sheets, 3 is refused and 2 is the last one
    // accepted.
    EXPECT_EQ(drawing->SetActiveSheet(3), 20u);
    EXPECT_EQ(drawing->SetActiveSheet(2), 0u);
    EXPECT_EQ(drawing->GetActiveSheet(), 2u);
}

TEST(RkDrawingSheet, SettersRefuseDegenerateValues) {
    RkDrawingSheet* created = nullptr;
    ASSERT_EQ(RkDrawingSheet::Create(nullptr, created), 0u);
    const RkgCountedPtr<RkDrawingSheet> sheet(created);
    EXPECT_EQ(sheet->GetType(), 1000551u);
    EXPECT_EQ(sheet->GetScale(), 1.0);
    EXPECT_EQ(sheet->GetFlag(), 1u);
    EXPECT_EQ(sheet->GetFirstGraphicsIndex(), 0xFFFFu);
    // With neither a format nor a size the sheet counts as undefined; the accepted size below
    // turns this 200 into 0.
    EXPECT_EQ(sheet->CheckDefinition(), 200u);
    // A side of 1e-13 is refused just like 0, so the limit is a tolerance around zero. The
    // accepted size stands last because the checks after the loop read it back.
    const struct {
        Point2 size;
        std::uint32_t result;
    } sizes[] = {{{0.0, 5.0}, 0xFFFFFFFF}, {{5.0, 1e-13}, 0xFFFFFFFF}, {{210.0, 297.0}, 0}};
    for (const auto& c : sizes) {
        EXPECT_EQ(sheet->SetSize(c.size), c.result);
    }
    EXPECT_EQ(sheet->GetSize().y, 297.0);
    EXPECT_EQ(sheet->CheckDefinition(), 0u);
    // A scale is refused for being too close to zero, not for its sign: -1e-13 fails and -2 is
    // taken.
    EXPECT_EQ(sheet->SetScale(-1e-13), 20u);
    EXPECT_EQ(sheet->SetScale(-2.0), 0u);
    EXPECT_EQ(sheet->GetScale(), -2.0);

    sheet->SetSecondGraphicsIndex(9);
    const RkDrawingSheet copy(*sheet);
    EXPECT_EQ(copy.GetSize().x, 210.0);
    EXPECT_EQ(copy.GetScale(), -2.0);
    EXPECT_EQ(copy.GetSecondGraphicsIndex(), 9u);
}

namespace {

// Makes a sheet, with a format if one is given. The helper returns a value, so it has to use
// EXPECT_EQ: gtest's ASSERT macros work only in functions returning void.
RkgCountedPtr<RkDrawingSheet> NewSheet(RkDrawingSheetFormat* format = nullptr) {
    // Starts as a non-null address that is no sheet, so the result can be right only if Create
    // writes the pointer itself.
    RkDrawingSheet* raw = reinterpret_cast<RkDrawingSheet*>(&raw);
    EXPECT_EQ(RkDrawingSheet::Create(format, raw), 0u);
    return RkgCountedPtr<RkDrawingSheet>(raw);
}

RkgCountedPtr<RkDrawingView> NewView(std::uint32_t kind = 0) {
    RkDrawingView* raw = nullptr;
    EXPECT_EQ(RkDrawingView::Create(kind, raw), 0u);
    return RkgCountedPtr<RkDrawingView>(raw);
}

// Gives an entity with a single point, returned through the base type that AddEntity takes. Each
// call makes a new object, so no two sheets or views share one by accident.
RkgCountedPtr<RkDrwEntity> Points() {
    RkDrwVertices* raw = nullptr;
    EXPECT_EQ(RkDrwVertices::Create(raw), 0u);
    raw->AddPoint(Point2(1, 2));
    return RkgCountedPtr<RkDrwEntity>(raw);
}

}  // namespace

TEST(RkDrawing, CountsOneEntityPerViewAndOneForOwnContent) {
    const RkgCountedPtr<RkDrawingSheet> sheet = NewSheet();
    EXPECT_EQ(sheet->AddView(RkgCountedPtr<RkDrawingView>()), 200u);
    ASSERT_EQ(sheet->AddView(NewView()), 0u);
    ASSERT_EQ(sheet->AddView(NewView()), 0u);
    // Each view counts as one, although both are empty.
    EXPECT_EQ(sheet->TessellatedEntityCount(), 2u);
    ASSERT_EQ(sheet->AddEntity(Points()), 0u);
    EXPECT_EQ(sheet->TessellatedEntityCount(), 3u);
    ASSERT_EQ(sheet->AddMarkup(RkgCountedPtr<RkMarkup>(new RkMarkup())), 0u);
    // The entity and the markup together add one to the two views, giving 2 + 1 = 3.
    EXPECT_EQ(sheet->TessellatedEntityCount(), 3u) << "own content counts once";

    RkDrawing* raw = nullptr;
    ASSERT_EQ(RkDrawing::Create(raw), 0u);
    const RkgCountedPtr<RkDrawing> drawing(raw);
    // Without sheets even index 0 is out of range, and the refused call leaves the "none" value in
    // place.
    EXPECT_EQ(drawing->SetActiveSheet(0), 20u);
    EXPECT_EQ(drawing->GetActiveSheet(), 0xFFFFFFFFu);
    ASSERT_EQ(drawing->AddSheet(sheet), 0u);
    // EntityCount adds one for the sheet itself to its three tessellated entities, 1 + 3 = 4;
    // TessellatedEntityCount leaves the sheet out.
    EXPECT_EQ(drawing->EntityCount(), 4u);
    EXPECT_EQ(drawing->TessellatedEntityCount(), 3u);

    // Blocks alone, null ones included, give a sheet its own-content entity.
    const RkgCountedPtr<RkDrawingSheet> blocks = NewSheet();
    EXPECT_EQ(blocks->TessellatedEntityCount(), 0u);
    EXPECT_EQ(blocks->AddBlock(RkgCountedPtr<RkDrawingBlock>()), 0u);
    EXPECT_EQ(blocks->GetBlockCount(), 1u);
    EXPECT_EQ(blocks->GetBlock(0), nullptr);
    EXPECT_EQ(blocks->TessellatedEntityCount(), 1u);
    ASSERT_EQ(drawing->AddSheet(blocks), 0u);
    // The second sheet brings one for itself and one for its own content, so 4 + 2 = 6.
    EXPECT_EQ(drawing->EntityCount(), 6u);
}

TEST(RkDrawingSheet, OwnBlockIsMadeOnTheFirstAddOnly) {
    const RkgCountedPtr<RkDrawingSheet> sheet = NewSheet();
    EXPECT_TRUE(sheet->IsOfType(1000041));
    EXPECT_FALSE(sheet->IsOfType(1000553));
    EXPECT_EQ(sheet->GetEntityCount(), 0u);
    EXPECT_EQ(sheet->GetMarkupCount(), 0u);
    EXPECT_EQ(sheet->GetEntity(0), nullptr);
    EXPECT_EQ(sheet->GetMarkup(0), nullptr);
    EXPECT_EQ(sheet->GetOwnBlock(), nullptr) << "queries make no block";

    // The null entity is refused, yet the own block is already made by then. Code that tests
    // GetOwnBlock for null therefore learns that an add was tried, not that the sheet has content.
    EXPECT_EQ(sheet->AddEntity(RkgCountedPtr<RkDrwEntity>()), 200u);
    ASSERT_NE(sheet->GetOwnBlock(), nullptr);
    EXPECT_EQ(sheet->TessellatedEntityCount(), 0u) << "an empty own block is no content";
    const RkgCountedPtr<RkDrwEntity> entity = Points();
    ASSERT_EQ(sheet->AddEntity(entity), 0u);
    // Kept to show that the markup goes into the same block as the entity and that no second block
    // is made.
    RkDrawingBlock* const own = sheet->GetOwnBlock();
    auto* const markup = new RkMarkup();
    ASSERT_EQ(sheet->AddMarkup(RkgCountedPtr<RkMarkup>(markup)), 0u);
    EXPECT_EQ(sheet->GetOwnBlock(), own);
    EXPECT_EQ(sheet->GetEntity(0), entity.GetPointer());
    EXPECT_EQ(sheet->GetEntity(1), nullptr);
    EXPECT_EQ(sheet->GetMarkup(0), markup);
    EXPECT_EQ(sheet->GetEntityCount(), 1u);
    EXPECT_EQ(sheet->GetMarkupCount(), 1u);
}

TEST(RkDrawingSheet, FormatDefinesTheSheetAndCopiesShareIt) {
    RkDrawingSheetFormat* rawFormat = nullptr;
    ASSERT_EQ(RkDrawingSheetFormat::Create(RkString(u"A3"), false, Point2(420, 297), rawFormat), 0u);
    const RkgCountedPtr<RkDrawingSheetFormat> format(rawFormat);
    const RkgCountedPtr<RkDrawingSheet> sheet = NewSheet(rawFormat);
    // One reference belongs to the local pointer and one to the sheet, so the format lives as long
    // as either of them.
    EXPECT_EQ(format->GetReferenceCount(), 2u);
    EXPECT_EQ(sheet->GetFormat(), rawFormat);
    EXPECT_EQ(sheet->CheckDefinition(), 0u) << "a format stands for the size";
    EXPECT_EQ(NewSheet()->CheckDefinition(), 200u);

    const RkgCountedPtr<RkDrawingView> view = NewView();
    ASSERT_EQ(sheet->AddView(view), 0u);
    ASSERT_EQ(sheet->AddEntity(Points()), 0u);
    ASSERT_EQ(sheet->AddBlock(RkgCountedPtr<RkDrawingBlock>(new RkDrawingBlock())), 0u);
    sheet->SetReferencePoint(Point2(3, 4));
    // An own size can be set even though the format already defines the sheet. The refused size
    // after it leaves 10 x 20 untouched.
    ASSERT_EQ(sheet->SetSize(Point2(10, 20)), 0u);
    EXPECT_EQ(sheet->SetSize(Point2(0, 100)), 0xFFFFFFFFu);
    EXPECT_EQ(sheet->GetSize().x, 10.0);

    const RkgCountedPtr<RkDrawingSheet> copy(new RkDrawingSheet(*sheet));
    EXPECT_EQ(copy->GetFormat(), rawFormat);
    ASSERT_EQ(copy->Views().size, 1u);
    // The copy refers to the same view object, so a change to that view shows in both sheets.
    EXPECT_EQ(copy->Views().data[0], view);
    EXPECT_EQ(copy->GetOwnBlock(), nullptr);
    EXPECT_EQ(copy->GetBlockCount(), 0u);
    EXPECT_EQ(copy->GetReferencePoint().y, 4.0);
    EXPECT_EQ(copy->GetSize().y, 20.0);
    // Of the view, the entity and the block, only the view came along, so the count drops to 1.
    EXPECT_EQ(copy->TessellatedEntityCount(), 1u);
}

TEST(RkDrawingView, SettersRefuseBadValues) {
    const RkgCountedPtr<RkDrawingView> view = NewView(7);
    EXPECT_EQ(view->GetType(), 1000553u);
    EXPECT_TRUE(view->IsOfType(1000041));
    EXPECT_TRUE(view->IsOfType(1000040));
    EXPECT_EQ(view->GetPRCType(), 0u);
    EXPECT_EQ(view->GetKind(), 7u);
    // A kind is stored as given, without a range check: even 0xFFFFFFFF is accepted.
    EXPECT_EQ(view->SetKind(0xFFFFFFFF), 0u);
    EXPECT_EQ(view->GetKind(), 0xFFFFFFFFu);

    // Angles are radians from 0 to 2 pi, both ends included. NaN is refused too, which a test
    // written as "below 0 or above 2 pi" would let through, as every such comparison with NaN is
    // false.
    const struct {
        double angle;
        std::uint32_t status;
    } angles[] = {{0.0, 0},   {2.0 * std::numbers::pi, 0}, {-0.1, 20}, {7.0, 20},
                  {1.5, 0},   {std::numeric_limits<double>::quiet_NaN(), 20}};
    for (const auto& c : angles) {
        SCOPED_TRACE(c.angle);
        // Read before the call because the expected value depends on the earlier rows: after the
        // refused -0.1 the angle is still 2 pi, and after the NaN it is still 1.5.
        const double before = view->GetAngle();
        EXPECT_EQ(view->SetAngle(c.angle), c.status);
        EXPECT_EQ(view->GetAngle(), c.status == 0 ? c.angle : before);
    }
    EXPECT_EQ(view->SetScale(1e-13), 20u);
    EXPECT_EQ(view->GetScale(), 1.0);
    EXPECT_EQ(view->SetScale(-0.5), 0u);
    EXPECT_EQ(view->GetScale(), -0.5);

    EXPECT_EQ(view->AddObject(RkgCountedPtr<RkgCountedObjectWithType>()), 200u);
    const RkgCountedPtr<RkgCountedObjectWithType> object(new RkMarkup());
    EXPECT_EQ(view->AddObject(object), 0u);
    EXPECT_EQ(view->GetObjectCount(), 1u);
    EXPECT_EQ(view->GetObject(0), object.GetPointer());
    EXPECT_EQ(view->GetObject(1), nullptr);
    EXPECT_EQ(view->SetFilter(RkgCountedPtr<RkFilter>()), 200u);
}

// A view takes one source and keeps it. It is either a link, which is a handle plus an object
// pointer without ownership, or an object the view holds a reference to.
TEST(RkDrawingView, SourceLinkAndSourceObjectExcludeEachOther) {
    const RkgCountedPtr<RkgCountedObjectWithType> object(new RkMarkup());
    // The link needs a non-null handle, and the object's own address serves as one here.
    void* const handle = object.GetPointer();
    void* const none = nullptr;

    const RkgCountedPtr<RkDrawingView> linked = NewView();
    EXPECT_EQ(linked->SetSourceLink(none, object.GetPointer()), 200u);
    EXPECT_EQ(linked->SetSourceLink(handle, nullptr), 200u);
    ASSERT_EQ(linked->SetSourceLink(handle, object.GetPointer()), 0u);
    EXPECT_EQ(object->GetReferenceCount(), 1u) << "a link holds no reference";
    EXPECT_EQ(linked->GetSourceLinkHandle(), handle);
    // The first link stays for good: even the same pair is refused the second time.
    EXPECT_EQ(linked->SetSourceLink(handle, object.GetPointer()), 0xFFFFFFFFu);
    // The null check comes before the check for an existing source, hence 200 here and 0xFFFFFFFF
    // on the next line.
    EXPECT_EQ(linked->SetSourceObject(RkgCountedPtr<RkgCountedObjectWithType>()), 200u);
    EXPECT_EQ(linked->SetSourceObject(object), 0xFFFFFFFFu);
    EXPECT_EQ(linked->GetSourceObject(), nullptr);

    const RkgCountedPtr<RkDrawingView> holding = NewView();
    ASSERT_EQ(holding->SetSourceObject(object), 0u);
    // Unlike the link above, a source object is kept alive by the view: one reference here and one
    // there.
    EXPECT_EQ(object->GetReferenceCount(), 2u);
    EXPECT_EQ(holding->SetSourceObject(object), 0xFFFFFFFFu);
    EXPECT_EQ(holding->SetSourceLink(handle, object.GetPointer()), 0xFFFFFFFFu);
    EXPECT_EQ(holding->GetSourceLinkObject(), nullptr);
}

TEST(RkDrawingView, TextsAreKeptOnce) {
    const RkgCountedPtr<RkDrawingView> view = NewView();
    // Each row gives a text and the list size expected after it. Adding a known text still returns
    // 0, so the status does not tell whether the list grew.
    const struct {
        RkString text;
        std::uint32_t count;
    } adds[] = {{RkString(u"Detail A"), 1}, {RkString(u"Detail A"), 1}, {RkString(), 2},
                {RkString(), 2},            {RkString(u""), 3},         {RkString(u"Detail B"), 4}};
    for (const auto& c : adds) {
        EXPECT_EQ(view->AddString(c.text), 0u);
        EXPECT_EQ(view->GetStrings().size, c.count);
    }
    // Positions follow the first time a text was added: "Detail A" is at 0, the default-built
    // string at 1 and "Detail B" at 3.
    EXPECT_EQ(RkDrawingView::FindString(view->GetStrings(), RkString(u"Detail B")), 3);
    EXPECT_EQ(RkDrawingView::FindString(view->GetStrings(), RkString()), 1);
    // Whole texts are compared, so the beginning of a stored one is not found and gives -1.
    EXPECT_EQ(RkDrawingView::FindString(view->GetStrings(), RkString(u"Detail")), -1);
    EXPECT_EQ(RkDrawingView::FindString(RkgArray<RkString>(), RkString()), -1);
}

TEST(RkDrawingView, TakesAClipFrameOnlyWithAKindAndDeletesTheOneReplaced) {
    const RkgCountedPtr<RkDrawingView> view = NewView();
    // A view without a clip frame is valid; the frame is optional.
    EXPECT_EQ(view->CheckClipFrame(), 0u);
    EXPECT_EQ(view->SetClipFrame(nullptr), 200u);

    // A refused frame stays the caller's.
    auto* const first = new RkDrwClipFrame();
    EXPECT_EQ(view->SetClipFrame(first), 20u);
    EXPECT_EQ(view->GetClipFrame(), nullptr);
    // A rectangle without height is enough to give the frame a kind, and the view then accepts it.
    ASSERT_EQ(first->SetRectangle(Box2(Point2(0, 0), Point2(10, 0))), 0u);
    // From here on the view owns the frame, so the test neither deletes it nor puts it into a
    // counted pointer.
    ASSERT_EQ(view->SetClipFrame(first), 0u);
    EXPECT_EQ(view->GetClipFrame(), first);
    EXPECT_EQ(view->CheckClipFrame(), 0u);

    // The view deletes the frame it replaces (LeakSanitizer shows a leak
    // otherwise); the frame it holds set again changes nothing.
    auto* const second = new RkDrwClipFrame();
    ASSERT_EQ(second->SetCircle(Point2(1, 2), 3), 0u);
    ASSERT_EQ(view->SetClipFrame(second), 0u);
    EXPECT_EQ(view->GetClipFrame(), second);
    EXPECT_EQ(view->SetClipFrame(second), 0u);
    EXPECT_EQ(view->GetClipFrame(), second);
    EXPECT_EQ(view->GetClipFrame()->GetKind(), 1u);
}

TEST(RkDrawingView, CopiesLeaveContentBehindAndCloneCopiesTheFilter) {
    const RkgCountedPtr<RkDrawingView> view = NewView(3);
    const RkgCountedPtr<RkgCountedObjectWithType> source(new RkMarkup());
    const RkgCountedPtr<RkFilter> filter(new RkFilter());
    filter->active = 1;
    ASSERT_EQ(view->SetFilter(filter), 0u);
    ASSERT_EQ(view->SetSourceObject(source), 0u);
    auto* const frame = new RkDrwClipFrame();
    ASSERT_EQ(frame->SetRectangle(Box2(Point2(0, 0), Point2(1, 1))), 0u);
    ASSERT_EQ(view->SetClipFrame(frame), 0u);
    ASSERT_EQ(view->AddEntity(Points()), 0u);
    ASSERT_EQ(view->AddBlock(RkgCountedPtr<RkDrawingBlock>(new RkDrawingBlock())), 0u);
    ASSERT_EQ(view->AddObject(source), 0u);
    ASSERT_EQ(view->AddString(RkString(u"Section B-B")), 0u);
    view->SetFirstPlacementPoint(Point2(5, 6));
    view->SetSecondPlacementPoint(Point2(7, 8));
    ASSERT_EQ(view->SetScale(2.0), 0u);
    ASSERT_EQ(view->SetAngle(0.5), 0u);

    // Holds what the copy constructor and Clone have in common: plain values and the source object
    // come along, while the clip frame, blocks, objects and texts stay behind. The filter is
    // checked separately because the two differ there.
    const auto expectCopied = [&](const RkDrawingView& copy) {
        EXPECT_EQ(copy.GetKind(), 3u);
        EXPECT_EQ(copy.GetSourceObject(), source.GetPointer());
        EXPECT_EQ(copy.GetSecondPlacementPoint().x, 7.0);
        EXPECT_EQ(copy.GetFirstPlacementPoint().y, 6.0);
        EXPECT_EQ(copy.GetScale(), 2.0);
        EXPECT_EQ(copy.GetAngle(), 0.5);
        EXPECT_EQ(copy.GetClipFrame(), nullptr);
        EXPECT_EQ(copy.GetOwnBlock(), nullptr);
        EXPECT_EQ(copy.GetBlockCount(), 0u);
        EXPECT_EQ(copy.GetObjectCount(), 0u);
        EXPECT_EQ(copy.GetStrings().size, 0u);
    };
    const RkDrawingView copied(*view);
    expectCopied(copied);
    // The copy constructor drops the filter; code that needs it in the copy has to use Clone.
    EXPECT_EQ(copied.GetFilter(), nullptr);

    const RkgCountedPtr<RkDrawingView> clone(view->Clone());
    expectCopied(*clone);
    ASSERT_NE(clone->GetFilter(), nullptr);
    EXPECT_NE(clone->GetFilter(), filter.GetPointer());
    EXPECT_EQ(clone->GetFilter()->active, 1u);
    // One reference is the test's and one the original view's. The clone holds a filter of its own
    // with the same values, so changing one does not touch the other.
    EXPECT_EQ(filter->GetReferenceCount(), 2u);
}
