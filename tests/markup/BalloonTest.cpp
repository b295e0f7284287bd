// The balloon class for outside callers: reading a balloon markup, its
// texts and radius, and drawing its outline and texts in the plane or at a
// 3D point with the leader, split output included.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "GdtSupport.h"
#include "markup/RkMarkupLeader.h"
#include "markup/kinds/RkMarkupBalloon.h"
#include "markup/representation/frames/RkKRiFrame.h"
#include "markup/representation/symbols/references/RkKRiBalloon.h"
#include "markup/richtext/RkLinesRichText.h"

namespace {

using palvex::test::BufferEntry;
using palvex::test::DecodeBuffer;
using palvex::test::EntryKind;
using palvex::test::GdtTest;
using palvex::test::Utf8;

// The helpers build on each other: Markup makes the input, Read turns it into a balloon, and Drawn
// places and draws that balloon. Expected outlines come from Outline, which draws a bare frame
// into its own buffer, and are compared polyline by polyline.
class BalloonTest : public GdtTest {
protected:
    void SetUp() override {
        GdtTest::SetUp();
        // The expected widths, radii and text positions below are worked out for this height: six
        // characters measure 6 and two measure 2. It is set after the base SetUp so that nothing
        // there can override it.
        param.FixedTextHeight = 2.0f;
    }

    // A plane position stands at (10, 20) and a 3D position at (1, 2, 3); expected coordinates in
    // the tests go back to these two. A 3D position has no plane, which is what sends a balloon
    // down the path that draws its leader.
    static RkgCountedPtr<RkMarkupBalloon> Markup(std::uint32_t shape, const char16_t* first,
                                                 const char16_t* second = u"", bool onPlane = true) {
        RkgCountedPtr<RkMarkupBalloon> balloon(new RkMarkupBalloon());
        balloon->kind = shape;
        balloon->firstText = RkStringWithFont(RkString(first));
        balloon->secondText = RkStringWithFont(RkString(second));
        if (onPlane) {
            (void)balloon->SetPosition(new RkMarkupPosition2d(Point2(10.0, 20.0), PlaneZ0(), 0.0));
        } else {
            (void)balloon->SetPosition(new RkMarkupPosition3d(Point3(1.0, 2.0, 3.0)));
        }
        return balloon;
    }

    RkgCountedPtr<RkKRiBalloon> Read(const RkgCountedPtr<RkMarkupBalloon>& markup, std::int32_t expected = 0) {
        RkgCountedPtr<RkKRiBalloon> balloon(new RkKRiBalloon());
        EXPECT_EQ(balloon->BuildFromMarkup(RkgCountedPtr<RkMarkup>(markup.GetPointer()), param), expected);
        return balloon;
    }

    // The order matters: reading sets the fields, the anchor and the position point come next, and
    // drawing uses them. The caller keeps the buffer, and the returned balloon still holds the
    // rich texts made by the draw.
    RkgCountedPtr<RkKRiBalloon> Drawn(const RkgCountedPtr<RkMarkupBalloon>& markup, RkMarkupTessData& buffer) {
        auto balloon = Read(markup);
        RkMarkupPosition* position = markup->GetPosition();
        // Only a position with a plane has coordinates in it to use as the anchor; a 3D one goes
        // on with what Read set up.
        if (position->GetPlane() != nullptr) {
            const double* p = position->GetPlaneCoordinates();
            balloon->SetAnchor2d(Point2(p[0], p[1]));
        }
        balloon->ApplyPositionPoint();
        RkKGraphicState state;
        balloon->GenerateGraphics(buffer, param, state);
        return balloon;
    }

    // What a frame of the type draws about (10, 20) with radius r.
    RkMarkupTessData Outline(std::uint32_t type, float r, float halfHeight = -1.0f) {
        RkKRiFrame frame;
        frame.Radius = r;
        frame.Circular = true;
        frame.Centre = Point2(10.0, 20.0);
        frame.SetType(type);
        frame.HalfHeight = halfHeight;
        RkMarkupTessData buffer;
        RkKGraphicState state;
        frame.Draw(buffer, state, param);
        return buffer;
    }

    static std::vector<std::vector<Point3>> PolyLines(const RkMarkupTessData& buffer) {
        std::vector<std::vector<Point3>> out;
        for (const BufferEntry& e : DecodeBuffer(buffer)) {
            if (e.kind == EntryKind::PolyLine) {
                out.push_back(e.placed);
            }
        }
        return out;
    }

    // The size checks end this helper early, which keeps the indexing below within both lists, and
    // they catch an extra or missing line. Points are compared in x and y within 1e-5; z is left
    // out.
    static void ExpectSamePolyLines(const RkMarkupTessData& a, const RkMarkupTessData& b, const char* name) {
        const auto la = PolyLines(a);
        const auto lb = PolyLines(b);
        ASSERT_EQ(la.size(), lb.size()) << name;
        for (std::size_t i = 0; i < la.size(); ++i) {
            ASSERT_EQ(la[i].size(), lb[i].size()) << name;
            for (std::size_t k = 0; k < la[i].size(); ++k) {
                EXPECT_NEAR(la[i][k].x, lb[i][k].x, 1e-5) << name;
                EXPECT_NEAR(la[i][k].y, lb[i][k].y, 1e-5) << name;
            }
        }
    }

    static std::size_t Count(const std::vector<BufferEntry>& entries, EntryKind kind) {
        std::size_t n = 0;
        for (const BufferEntry& e : entries) {
            n += e.kind == kind ? 1 : 0;
        }
        return n;
    }
};

TEST_F(BalloonTest, ReadingTextsShapeRadiusAndLeader) {
    const struct {
        std::uint32_t shape;
        bool split;
    } shapes[] = {{0, false}, {1, false}, {2, true}, {3, true}, {4, true}, {5, false}, {9, true}, {12, false}};
    // A shape that does not split gives up its second text: shape 1 reads "1" and an empty text,
    // shape 9 reads "1" and "2". The shape number itself is stored unchanged.
    for (const auto& s : shapes) {
        auto balloon = Read(Markup(s.shape, u"1", u"2"));
        EXPECT_EQ(balloon->split, s.split ? 1u : 0u) << s.shape;
        EXPECT_EQ(Utf8(balloon->firstText), "1");
        EXPECT_EQ(Utf8(balloon->secondText), s.split ? "2" : "") << s.shape;
        EXPECT_EQ(balloon->shape, s.shape);
        EXPECT_EQ(balloon->LinkPart().DefaultCentre, 1u);
        EXPECT_FALSE(balloon->GetMainPlacement().IsNull());
    }
    const struct {
        double size;
        double radius;
    } sizes[] = {{0.0, 0.0},
                 {1e-13, 0.0},
                 {10.0, 5.0},
                 {-10.0, -5.0},
                 {-std::numeric_limits<double>::infinity(), 0.0},
                 {std::numeric_limits<double>::quiet_NaN(), 0.0}};
    // The radius is half the stored size with its sign kept, so 10 gives 5 and -10 gives -5.
    // Negative infinity, not-a-number and a size as small as 1e-13 become 0.
    for (const auto& c : sizes) {
        auto markup = Markup(1, u"1");
        markup->diameter = c.size;
        EXPECT_EQ(Read(markup)->radius, c.radius) << c.size;
    }
    // Refusals.
    RkKRiBalloon none;
    // The codes tell the cases apart: -1 for a null markup, 1 for a markup of another kind, which
    // leaves the balloon's text empty.
    EXPECT_EQ(none.BuildFromMarkup(RkgCountedPtr<RkMarkup>(), param), -1);
    RkKRiBalloon other;
    EXPECT_EQ(other.BuildFromMarkup(RkgCountedPtr<RkMarkup>(new RkMarkupDatum()), param), 1);
    EXPECT_TRUE(other.firstText.IsEmpty());
    auto nowhere = Markup(1, u"1");
    (void)nowhere->SetPosition(nullptr);
    (void)Read(nowhere, -1);
    // A leader without positions refuses the whole balloon, just as a missing position does.
    auto bare = Markup(1, u"1");
    (void)bare->AddLeader(new RkMarkupLeader());
    (void)Read(bare, -1);

    // A one-position leader: the balloon's own position is the symbol side.
    auto one = Markup(1, u"1");
    RkgCountedPtr<RkMarkupLeader> leader(new RkMarkupLeader());
    (void)leader->AddPosition(new RkMarkupPosition2d(Point2(0.0, 20.0), PlaneZ0(), 0.0));
    leader->SetStubSelector(11);
    (void)one->AddLeader(leader.GetPointer());
    auto single = Read(one);
    // Leader at (0, 20) and balloon at (10, 20) give the direction (1, 0). The balloon's position
    // is added as the second leader point.
    EXPECT_NEAR(single->leaderPoint.x, 0.0, 1e-12);
    EXPECT_NEAR(single->symbolPoint.x, 10.0, 1e-12);
    EXPECT_NEAR(single->leaderDirection.x, 1.0, 1e-12);
    ASSERT_EQ(single->leaderPoints.Size(), 2u);
    EXPECT_EQ(single->leaderPoints[1].x, 10.0);
    EXPECT_EQ(single->leaderAttachmentCode, 11);
    EXPECT_EQ(single->leaderAttachmentHighBits, 0);
    const struct {
        std::uint32_t word;
        std::int32_t code, high;
    } words[] = {{31, -1, 0}, {(2u << 5) | 7u, 7, 2}, {(1u << 5) | 31u, -1, 1}};
    // The low five bits are the code and the rest the high part, with 31 read as -1. (2 << 5) | 7
    // is 71 and splits into 7 and 2; (1 << 5) | 31 is 63 and splits into -1 and 1.
    for (const auto& w : words) {
        auto m = Markup(1, u"1");
        RkgCountedPtr<RkMarkupLeader> l(new RkMarkupLeader());
        (void)l->AddPosition(new RkMarkupPosition2d(Point2(0.0, 20.0), PlaneZ0(), 0.0));
        l->SetStubSelector(w.word);
        (void)m->AddLeader(l.GetPointer());
        auto b = Read(m);
        EXPECT_EQ(b->leaderAttachmentCode, w.code) << w.word;
        EXPECT_EQ(b->leaderAttachmentHighBits, w.high) << w.word;
    }
    // Without a plane and leaders: both axis points at the position, no direction.
    auto loose = Read(Markup(1, u"1", u"", false));
    // A null placement marks the balloon as not lying in a plane. The direction must be exactly
    // zero, since both axis points coincide and a normalised difference would be 0 / 0.
    EXPECT_TRUE(loose->GetMainPlacement().IsNull());
    EXPECT_EQ(loose->leaderPoint.z, 3.0);
    EXPECT_EQ(loose->symbolPoint.z, 3.0);
    EXPECT_EQ(loose->leaderDirection.x, 0.0);
    EXPECT_EQ(loose->leaderDirection.z, 0.0);
}

TEST_F(BalloonTest, KindTextsAndCopies) {
    RkKRiBalloon balloon;
    const struct {
        std::uint32_t code;
        bool accepted;
    } kinds[] = {{16, true}, {13, true}, {1, true}, {1000040, true}, {0, false}, {6, false}};
    for (const auto& k : kinds) {
        EXPECT_EQ(balloon.IsOfType(k.code), k.accepted) << k.code;
    }
    EXPECT_EQ(balloon.GetType(), 16u);
    EXPECT_FALSE(balloon.IsReservedQuery1(3));
    EXPECT_FALSE(balloon.IsReservedQuery2(3, 4));
    // Split is switched on and a second text put in place, so that SetText can be seen to replace
    // the first text and leave these two alone.
    balloon.SetSplit(1);
    balloon.secondText = RkStringWithFont(RkString(u"2"));
    balloon.SetText(RkString(u"9"));
    EXPECT_EQ(Utf8(balloon.firstText), "9");
    EXPECT_EQ(Utf8(balloon.secondText), "2");
    EXPECT_EQ(balloon.split, 1u);

    // A clone keeps its first text and draws the same balloon.
    RkMarkupTessData buffer;
    auto drawn = Drawn(Markup(3, u"12", u"3"), buffer);
    ASSERT_TRUE(drawn->firstRichText);
    RkgCountedPtr<RkKRi> clone(drawn->Clone());
    auto& copy = static_cast<RkKRiBalloon&>(*clone);
    EXPECT_EQ(Utf8(copy.firstText), "12");
    // Rich texts are not cloned; the clone makes its own from the plain text when it is drawn.
    EXPECT_FALSE(copy.firstRichText);
    EXPECT_EQ(copy.radius, drawn->radius);
    EXPECT_EQ(copy.shape, 3u);
    RkMarkupTessData copied;
    RkKGraphicState state;
    // No anchor or position point is set on the copy, so equal floats show that the placement came
    // over with the clone.
    copy.GenerateGraphics(copied, param, state);
    EXPECT_EQ(palvex::test::FloatsOf(copied), palvex::test::FloatsOf(buffer));
    EXPECT_EQ(Texts(copied), Texts(buffer));
    // Assignment: the same fields, rich texts dropped until the next draw.
    RkKRiBalloon target;
    target = *drawn;
    EXPECT_EQ(Utf8(target.firstText), "12");
    EXPECT_FALSE(target.firstRichText);
    EXPECT_EQ(target.GetTextsDue(), 1u);

    // An RTF first text is used as it is, without the symbol prefix.
    RkKRiBalloon rtf;
    rtf.symbolPrefix = 1;
    rtf.firstText = RkStringWithFont(RkString(u"{\\rtf1 R}"));
    rtf.firstText.SetFont(RkString(u"QRV_RTF_CODE"));
    // CreateTexts is called without a draw, since the width is what counts here. A prefix or
    // unread RTF codes would make it wider than the bare R it is compared with.
    rtf.CreateTexts(param);
    ASSERT_TRUE(rtf.firstRichText);
    RkKRiBalloon plain;
    plain.firstText = RkStringWithFont(RkString(u"R"));
    plain.CreateTexts(param);
    EXPECT_FLOAT_EQ(rtf.firstWidth, plain.firstWidth);
}

TEST_F(BalloonTest, RadiusAndTextPositions) {
    // Widths 6 and 2 at text height 2.
    const struct {
        std::uint32_t shape;
        double radius;
        double p1y, p2x, p2y;
    } cases[] = {
        {1, std::sqrt(9.0 + 1.0), 20.0 - 1.0, 0.0, 0.0},
        {3, std::sqrt(9.0 + 4.0), 20.0, 10.0 - 1.0, 20.0 - 1.0 - std::sqrt(13.0) / 2.0},
    };
    // Shape 1 fits a circle round one text of 6 by 2: half sizes 3 and 1 give sqrt(10), about
    // 3.1623. Shape 3 fits the first text standing on the middle line, with half width 3 and full
    // height 2, giving sqrt(13), about 3.6056. The two outlines are those of frame types 2 and 73.
    for (const auto& c : cases) {
        RkMarkupTessData buffer;
        auto balloon = Drawn(Markup(c.shape, u"AAAAAA", u"BB"), buffer);
        ASSERT_FLOAT_EQ(balloon->firstWidth, 6.0f);
        ASSERT_FLOAT_EQ(balloon->GetTextScale(), 2.0f);
        EXPECT_NEAR(balloon->ComputeRadius(), c.radius, 1e-6) << c.shape;
        EXPECT_NEAR(c.radius, c.shape == 1 ? 3.1623 : 3.6056, 1e-4);
        // A text's entry stands on its baseline, its descent above the
        // position it is drawn at.
        const double lift = balloon->firstRichText->Descent();
        EXPECT_NEAR(lift, 0.2 * 2.0, 1e-6);
        const auto texts = PlacedTexts(buffer);
        ASSERT_EQ(texts.size(), c.shape == 1 ? 1u : 2u);
        // Half the width of 6 to the left of the centre at x = 10, so the text starts at 7.
        EXPECT_NEAR(texts[0].x, 10.0 - 3.0, 1e-6);
        EXPECT_NEAR(texts[0].y - lift, c.p1y, 1e-6) << c.shape;
        if (c.shape == 3) {
            ASSERT_FLOAT_EQ(balloon->secondWidth, 2.0f);
            EXPECT_NEAR(texts[1].x, c.p2x, 1e-6);
            EXPECT_NEAR(texts[1].y - lift, c.p2y, 1e-6);
            // 20 - 1 - 3.6056 / 2 is 17.1972, which is the same position as 2.8028 below the
            // centre.
            EXPECT_NEAR(texts[1].y - lift, 20.0 - 2.8028, 1e-4);
        }
        // The outline: the shape's frame type at that radius.
        ExpectSamePolyLines(buffer, Outline(c.shape == 1 ? 2u : 73u, static_cast<float>(c.radius)), "outline");
    }
}

TEST_F(BalloonTest, OutlinesByShape) {
    // Shapes 0 and 12 are plain circles; a stored radius ignores the texts.
    for (std::uint32_t shape : {0u, 12u}) {
        auto markup = Markup(shape, u"1");
        markup->diameter = 10.0;
        RkMarkupTessData buffer;
        (void)Drawn(markup, buffer);
        ExpectSamePolyLines(buffer, Outline(3, 5.0f), "circle");
    }
    // One and eight characters have to give the same outline: a non-zero size takes the place of
    // the radius worked out from the texts.
    for (const char16_t* text : {u"1", u"12345678"}) {
        auto markup = Markup(4, text);
        markup->diameter = 10.0;
        RkMarkupTessData buffer;
        (void)Drawn(markup, buffer);
        ExpectSamePolyLines(buffer, Outline(4, 5.0f), "stored radius");
    }
    // The slot takes its height from the first rich text's scale, and keeps
    // its default without one.
    auto slot = Markup(5, u"");
    slot->diameter = 10.0;
    RkMarkupTessData empty;
    (void)Drawn(slot, empty);
    ExpectSamePolyLines(empty, Outline(10, 5.0f), "slot without text");
    auto texted = Markup(5, u"1");
    texted->diameter = 10.0;
    RkMarkupTessData withText;
    // The balloon is kept because the expected slot height is read from its rich text, which
    // exists after the draw.
    auto balloon = Drawn(texted, withText);
    ASSERT_TRUE(balloon->firstRichText);
    ExpectSamePolyLines(withText, Outline(10, 5.0f, balloon->firstRichText->GetScale()), "slot");
}

TEST_F(BalloonTest, LeaderOnlyWithoutAPlacement) {
    // With a placement: the outline and the texts, no leader.
    auto placed = Markup(0, u"1");
    placed->diameter = 4.0;
    RkgCountedPtr<RkMarkupLeader> leader(new RkMarkupLeader());
    (void)leader->AddPosition(new RkMarkupPosition2d(Point2(0.0, 0.0), PlaneZ0(), 0.0));
    (void)placed->AddLeader(leader.GetPointer());
    RkMarkupTessData inPlane;
    (void)Drawn(placed, inPlane);
    ExpectSamePolyLines(inPlane, Outline(3, 2.0f), "no leader in the plane");

    const struct {
        const char* name;
        // The second leader position. In the second row it equals the first, so the leader has no
        // length: its line is still drawn but no terminator follows, as there is no direction to
        // point it in.
        Point3 far;
        bool terminator;
    } cases[] = {{"with length", Point3(9.0, 2.0, 3.0), true}, {"no length", Point3(1.0, 2.0, 3.0), false}};
    for (const auto& c : cases) {
        auto markup = Markup(0, u"1", u"", false);
        RkgCountedPtr<RkMarkupLeader> l(new RkMarkupLeader());
        (void)l->AddPosition(new RkMarkupPosition3d(Point3(1.0, 2.0, 3.0)));
        (void)l->AddPosition(new RkMarkupPosition3d(c.far));
        (void)markup->AddLeader(l.GetPointer());
        RkMarkupTessData buffer;
        (void)Drawn(markup, buffer);
        const auto entries = DecodeBuffer(buffer);
        // entries.size() stands for not found. A missing leader line or block start then fails the
        // ASSERT_LT checks before either index is used.
        std::size_t line = entries.size();
        std::size_t begin = entries.size();
        std::size_t end = entries.size();
        for (std::size_t i = 0; i < entries.size(); ++i) {
            // Takes the first polyline, because the balloon's outline adds further ones inside the
            // frame block.
            if (entries[i].kind == EntryKind::PolyLine && line == entries.size()) line = i;
            if (entries[i].kind == EntryKind::FrameDrawBegin) begin = i;
            if (entries[i].kind == EntryKind::FrameDrawEnd) end = i;
        }
        ASSERT_LT(line, begin) << c.name;
        ASSERT_LT(begin, end) << c.name;
        EXPECT_EQ(entries[line].placed[0].x, c.far.x) << c.name;
        EXPECT_EQ(entries[line].placed[1].x, 1.0) << c.name;
        EXPECT_EQ(entries[begin].raw[0].z, 3.0) << c.name;
        bool terminator = false;
        // Colour changes may stand between line and frame in both cases, so an entry of another
        // kind is taken as the terminator.
        for (std::size_t i = line + 1; i < begin; ++i) {
            terminator = terminator || entries[i].kind != EntryKind::Color;
        }
        EXPECT_EQ(terminator, c.terminator) << c.name;
        std::size_t texts = 0;
        for (std::size_t i = begin; i < end; ++i) {
            texts += entries[i].kind == EntryKind::Text ? 1 : 0;
        }
        EXPECT_EQ(texts, 1u) << c.name;
    }
}

TEST_F(BalloonTest, SplitOutputKeepsEveryBlockBalanced) {
    auto markup = Markup(0, u"1", u"", false);
    RkgCountedPtr<RkMarkupLeader> l(new RkMarkupLeader());
    (void)l->AddPosition(new RkMarkupPosition3d(Point3(1.0, 2.0, 3.0)));
    (void)l->AddPosition(new RkMarkupPosition3d(Point3(9.0, 2.0, 3.0)));
    (void)markup->AddLeader(l.GetPointer());
    param.SeparateBuffers = 1;
    // Two buffers are there before the draw, so a size of 1 afterwards proves that the draw
    // replaced the list's content and did not append to it.
    param.LeaderBuffers.Append(RkgCountedPtr<RkMarkupTessData>(new RkMarkupTessData()));
    param.LeaderBuffers.Append(RkgCountedPtr<RkMarkupTessData>(new RkMarkupTessData()));
    RkMarkupTessData buffer;
    auto balloon = Drawn(markup, buffer);
    ASSERT_EQ(balloon->LinkPart().GetLeaderCount(), 1);
    // One fresh split buffer holds the leader, its terminator and colour.
    ASSERT_EQ(param.LeaderBuffers.size, 1u);
    const RkMarkupTessData& split = *param.LeaderBuffers[0];
    const auto leaderEntries = DecodeBuffer(split);
    const auto mainEntries = DecodeBuffer(buffer);
    EXPECT_GE(Count(leaderEntries, EntryKind::Color), 1u);
    ASSERT_GE(Count(leaderEntries, EntryKind::PolyLine), 1u);
    EXPECT_EQ(Count(leaderEntries, EntryKind::FrameDrawBegin), 0u);
    EXPECT_EQ(Count(leaderEntries, EntryKind::FrameDrawEnd), 0u);
    // The given buffer opens and closes the block around outline and text.
    EXPECT_EQ(Count(mainEntries, EntryKind::FrameDrawBegin), 1u);
    EXPECT_EQ(Count(mainEntries, EntryKind::FrameDrawEnd), 1u);
    EXPECT_EQ(Count(mainEntries, EntryKind::Text), 1u);
    // Counted per buffer and not over both together: a block opened in one and closed in the other
    // would balance in the sum yet leave each buffer broken by itself.
    for (const auto* entries : {&leaderEntries, &mainEntries}) {
        EXPECT_EQ(Count(*entries, EntryKind::FixedSizeBegin), Count(*entries, EntryKind::FixedSizeEnd));
        EXPECT_EQ(Count(*entries, EntryKind::MatrixBegin), Count(*entries, EntryKind::MatrixEnd));
        EXPECT_EQ(Count(*entries, EntryKind::FaceViewBegin), Count(*entries, EntryKind::FaceViewEnd));
    }
    // The leader line is in the split buffer only.
    for (const BufferEntry& e : mainEntries) {
        if (e.kind == EntryKind::PolyLine && e.placed.size() == 2) {
            EXPECT_FALSE(e.placed[0].x == 9.0 && e.placed[1].x == 1.0);
        }
    }
    // Either buffer appended after the other still decodes whole.
    RkMarkupTessData joined;
    EXPECT_EQ(joined.Concatenate(split), 0u);
    EXPECT_EQ(joined.Concatenate(buffer), 0u);
    EXPECT_EQ(DecodeBuffer(joined).size(), leaderEntries.size() + mainEntries.size());
}

}  // namespace

namespace {

TEST_F(BalloonTest, AnchorPointWithAndWithoutPlacement) {
    // With a placement: the anchor placed by the plane's matrix.
    auto placed = Markup(1, u"1");
    auto balloon = Read(placed);
    // Done by hand, as in Drawn, since this test reads the balloon without drawing it.
    balloon->SetAnchor2d(Point2(10.0, 20.0));
    Point3 out;
    RkKGraphicState state;
    EXPECT_TRUE(balloon->GetAnchor3d(out, param, state));
    EXPECT_DOUBLE_EQ(out.x, 10.0);
    EXPECT_DOUBLE_EQ(out.y, 20.0);
    double x = 0.0;
    double y = 0.0;
    EXPECT_TRUE(balloon->GetAnchor2d(x, y));
    EXPECT_EQ(x, 10.0);
    // Without one: the symbol point through an applying leader entry.
    auto loose = Read(Markup(1, u"1", u"", false));
    RkgCountedPtr<RkMarkupTessLeaderEntry> entry(new RkMarkupTessLeaderEntry());
    entry->Matrix.SetTranslation(0.0, 0.0, 7.0);
    // param and the test share this one entry, so changing ApplyMatrix in the loop below takes
    // effect without appending it again.
    param.LeaderEntries.Append(entry);
    const struct {
        std::uint8_t apply;
        double z;
    } cases[] = {{1, 10.0}, {0, 3.0}};
    // The symbol point is at z = 3. With the matrix applied it moves by 7 to 10, and with the flag
    // at 0 it stays; x is 1 either way.
    for (const auto& c : cases) {
        entry->ApplyMatrix = c.apply;
        EXPECT_TRUE(loose->GetAnchor3d(out, param, state));
        EXPECT_DOUBLE_EQ(out.z, c.z) << int(c.apply);
        EXPECT_DOUBLE_EQ(out.x, 1.0);
    }
}

}  // namespace
