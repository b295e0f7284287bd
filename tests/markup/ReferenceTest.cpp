// Datum features, datum targets and balloons laid out by the reference
// representation: reading, texts, radius, centre and anchor, and drawing in
// the plane and at a 3D point.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "GdtSupport.h"
#include "fontmgr/RkFontMgr.h"
#include "markup/RkMarkupLeader.h"
#include "markup/RkMarkupTessScope.h"
#include "markup/SymbolFontName.h"
#include "markup/kinds/RkMarkupBalloon.h"
#include "markup/representation/symbols/references/RkKRiReference.h"
#include "markup/richtext/RkLinesRichText.h"
#include "support/MarkupSvg.h"

namespace {

using palvex::test::BufferEntry;
using palvex::test::DecodeBuffer;
using palvex::test::EntryKind;
using palvex::test::GdtTest;
using palvex::test::Utf8;

// Shared fixture for the reference tests. The static helpers build datums, balloons and leaders in
// memory, Read turns one into a representation, and Drawn carries that on into a buffer. Tests
// that need a state the reader would not produce skip Read, fill an RkKRiReference by hand and
// call CreateTexts or GenerateGraphics themselves.
class ReferenceTest : public GdtTest {
protected:
    void SetUp() override {
        GdtTest::SetUp();
        // The literal sizes in the tests rest on this height. With h = 4 a glyph of 0.5 em is 2
        // wide, and a datum square around a narrow letter is 4 + 0.2 * 4 = 4.8. Changing it means
        // recomputing the expected values below.
        param.FixedTextHeight = 4.0f;
    }

    // A target of 0 gives a datum feature, which is drawn as a letter in a square. A target of 1
    // gives a datum target, which the reader marks as split and draws with a circle.
    static RkgCountedPtr<RkMarkupDatum> Datum(const char16_t* label, std::uint8_t target = 0) {
        RkgCountedPtr<RkMarkupDatum> datum(new RkMarkupDatum());
        datum->firstText = RkString(label);
        datum->target = target;
        return datum;
    }

    // The second text may be given for any shape, but the reader keeps it for split shapes and
    // drops it for the others.
    static RkgCountedPtr<RkMarkupBalloon> Balloon(std::uint32_t shape, const char16_t* first,
                                                  const char16_t* second = u"") {
        RkgCountedPtr<RkMarkupBalloon> balloon(new RkMarkupBalloon());
        balloon->kind = shape;
        balloon->firstText = RkStringWithFont(RkString(first));
        balloon->secondText = RkStringWithFont(RkString(second));
        return balloon;
    }

    // Puts the markup at (x, y) in the Z0 plane, which makes the reader build a placement. Tests
    // of the spatial mode set an RkMarkupPosition3d instead, and the representation then has no
    // placement.
    static void AtPlane(RkMarkup& markup, double x, double y) {
        (void)markup.SetPosition(new RkMarkupPosition2d(Point2(x, y), PlaneZ0(), 0.0));
    }

    // Positions are added in the given order, starting next to the symbol and ending at the far
    // end; the reader lists them the other way round. The word is passed on whole, and the reader
    // takes the attachment code from its low five bits: 52 = (1 << 5) | 20 reads as 20, and 31
    // reads as -1.
    static RkgCountedPtr<RkMarkupLeader> Leader(const std::vector<Point2>& at, std::uint32_t word = 11) {
        RkgCountedPtr<RkMarkupLeader> leader(new RkMarkupLeader());
        for (const Point2& p : at) {
            (void)leader->AddPosition(new RkMarkupPosition2d(p, PlaneZ0(), 0.0));
        }
        leader->SetStubSelector(word);
        return leader;
    }

    // Reads the markup and checks the return code: 0 for a successful reading, 1 when the balloon
    // flag does not fit the markup's class, -1 for a refusal. The check is an EXPECT, so the
    // reference comes back after a refusal too and its untouched state can be inspected.
    RkgCountedPtr<RkKRiReference> Read(const RkgCountedPtr<RkMarkup>& markup, bool balloon,
                                       std::int32_t expected = 0) {
        RkgCountedPtr<RkKRiReference> reference(new RkKRiReference());
        EXPECT_EQ(reference->BuildFromMarkup(markup, param, balloon), expected);
        return reference;
    }

    // Read, anchored at the position's plane point and drawn, as the engine does.
    RkgCountedPtr<RkKRiReference> Drawn(const RkgCountedPtr<RkMarkup>& markup, bool balloon,
                                        RkMarkupTessData& buffer) {
        auto reference = Read(markup, balloon);
        // A 3D position has no plane, so the pointer stays null and the anchor is left as the
        // reader set it. Both tests must come before GetPlaneCoordinates because a markup may also
        // have no position at all.
        const double* plane = markup->GetPosition() != nullptr && markup->GetPosition()->GetPlane() != nullptr
                                  ? markup->GetPosition()->GetPlaneCoordinates()
                                  : nullptr;
        if (plane != nullptr) {
            reference->SetAnchor2d(Point2(plane[0], plane[1]));
        }
        // The anchor has to be set before this step and the drawing has to follow it. Tests that
        // draw a copy or a hand-built reference make the same call before GenerateGraphics.
        reference->ApplyPositionPoint();
        RkKGraphicState state;
        reference->GenerateGraphics(buffer, param, state);
        return reference;
    }

    // Collects the polylines in buffer order, with their points as placed in space rather than as
    // stored, so tests can compare them with model coordinates.
    static std::vector<std::vector<Point3>> PolyLines(const RkMarkupTessData& buffer) {
        std::vector<std::vector<Point3>> out;
        for (const BufferEntry& e : DecodeBuffer(buffer)) {
            if (e.kind == EntryKind::PolyLine) {
                out.push_back(e.placed);
            }
        }
        return out;
    }
};

// For a target whose code is -1, a non-zero size replaces the label as the upper text, printed
// with a trailing blank. A size of 0 keeps the label. Another code, such as 3, with a non-zero
// size leaves the upper text empty. The lower text passes through in each case.
TEST_F(ReferenceTest, DatumTargetTextsFromTheTargetValue) {
    const struct {
        double value;
        double precision;
        std::int32_t code;
        const char* first;
    } cases[] = {
        {2.25, 0.01, -1, "2.25 "}, {2.25, 0.1, -1, "2.2 "},  {2.25, 0.15, -1, "2.2 "}, {2.25, 1.0, -1, "2 "},
        {2.25, 10.0, -1, "2 "},    {2.25, 0.5, -1, "2 "},    {2.25, 0.25, -1, "2 "},   {0.0, 0.01, -1, "LBL"},
        {2.25, 0.01, 3, ""},       {0.0, 0.01, 3, "LBL"},
        // Values no fixed-point text can hold print in the short form.
        {1e300, 0.01, -1, "1e+300 "}, {std::numeric_limits<double>::infinity(), 0.01, -1, "inf "},
    };
    // The precision sets the number of decimals: 0.01 gives two, 0.1 and 0.15 give one, and 0.25
    // and above give none. 2.25 is an exact binary tie at one decimal, and the expected text takes
    // the even digit, 2.2.
    for (const auto& c : cases) {
        auto datum = Datum(u"LBL", 1);
        datum->secondText = RkString(u"low");
        datum->targetSize = c.value;
        datum->precision = c.precision;
        datum->targetCode = c.code;
        AtPlane(*datum, 0.0, 0.0);
        // A second counted pointer is built from the raw one while the local handle stays in use.
        // That works because the count lives in the object, so both handles share it.
        auto reference = Read(RkgCountedPtr<RkMarkup>(datum.GetPointer()), false);
        EXPECT_EQ(Utf8(reference->firstText), c.first) << c.value << " " << c.precision;
        EXPECT_EQ(Utf8(reference->secondText), "low");
        EXPECT_EQ(reference->split, 1u);
        EXPECT_EQ(reference->Option, RkKRiReference::kFormDatum);
    }
    // The unit factor and the scale: 2 model units of 10 mm at scale 2 print 0.4.
    auto datum = Datum(u"LBL", 1);
    datum->targetSize = 2.0;
    datum->precision = 0.1;
    AtPlane(*datum, 0.0, 0.0);
    // The printed number is 2.0 * 2.0 / 10.0 = 0.4, so despite its name TextSizeDivisor multiplies
    // the size here, while ModelUnitFactor divides it.
    param.TextSizeDivisor = 2.0;
    param.ModelUnitFactor = 10.0;
    EXPECT_EQ(Utf8(Read(RkgCountedPtr<RkMarkup>(datum.GetPointer()), false)->firstText), "0.4 ");
}

// Covers the reader's return codes and the fields it fills. Each refused markup lacks one thing
// and is otherwise complete, so the code can be traced to that one cause.
TEST_F(ReferenceTest, ReadingFormsRadiiAndRefusals) {
    // A datum feature needs its label.
    auto empty = Datum(u"");
    AtPlane(*empty, 0.0, 0.0);
    auto refused = Read(RkgCountedPtr<RkMarkup>(empty.GetPointer()), false, -1);
    // A refused reading must leave neither a text nor a placement behind.
    EXPECT_TRUE(refused->firstText.IsEmpty());
    EXPECT_TRUE(refused->GetMainPlacement().IsNull());
    // The class the flag announces.
    auto balloon = Balloon(1, u"7");
    // The balloon is complete and positioned, so the code 1 comes from the flag being false for a
    // balloon. The datum below checks the opposite mismatch.
    AtPlane(*balloon, 0.0, 0.0);
    (void)Read(RkgCountedPtr<RkMarkup>(balloon.GetPointer()), false, 1);
    auto datum = Datum(u"A");
    AtPlane(*datum, 0.0, 0.0);
    (void)Read(RkgCountedPtr<RkMarkup>(datum.GetPointer()), true, 1);
    // A null markup is refused with -1 like an incomplete one, not with the 1 of a class mismatch.
    RkKRiReference none;
    EXPECT_EQ(none.BuildFromMarkup(RkgCountedPtr<RkMarkup>(), param, false), -1);
    // No position.
    auto nowhere = Datum(u"A");
    (void)Read(RkgCountedPtr<RkMarkup>(nowhere.GetPointer()), false, -1);
    // A first leader without positions.
    auto bare = Datum(u"A");
    // The position is valid, so the refusal below comes from the leader that has no positions.
    AtPlane(*bare, 0.0, 0.0);
    (void)bare->AddLeader(new RkMarkupLeader());
    (void)Read(RkgCountedPtr<RkMarkup>(bare.GetPointer()), false, -1);

    // Balloon shapes: 2, 3, 4 and 9 are split and take both texts.
    for (std::uint32_t shape = 0; shape <= 10; ++shape) {
        // Both texts are given for each shape, so an empty secondText on an unsplit shape shows
        // that the reader dropped it.
        auto b = Balloon(shape, u"1", u"2");
        AtPlane(*b, 0.0, 0.0);
        auto reference = Read(RkgCountedPtr<RkMarkup>(b.GetPointer()), true);
        // The loop runs to 10, one past the last split shape, to show that a higher number is read
        // as an unsplit balloon and its value is kept in balloonShape.
        const bool split = shape == 2 || shape == 3 || shape == 4 || shape == 9;
        EXPECT_EQ(reference->split, split ? 1u : 0u) << shape;
        EXPECT_EQ(Utf8(reference->secondText), split ? "2" : "") << shape;
        EXPECT_EQ(Utf8(reference->firstText), "1") << shape;
        EXPECT_EQ(reference->Option, RkKRiReference::kFormBalloon);
        EXPECT_EQ(reference->balloonShape, static_cast<std::int32_t>(shape));
        EXPECT_EQ(reference->balloon, 1u);
        EXPECT_EQ(reference->LinkPart().DefaultCentre, 1u);
    }
    // Stored sizes below 1e-12 leave the radius to the texts.
    const struct {
        double size;
        double radius;
    } sizes[] = {{1e-13, 0.0},
                 {8.0, 4.0},
                 {-10.0, -5.0},
                 {0.0, 0.0},
                 // Sizes no outline can be built from leave the radius to the texts.
                 {std::numeric_limits<double>::infinity(), 0.0},
                 {std::numeric_limits<double>::quiet_NaN(), 0.0}};
    // The radius is half the stored size with its sign kept, so -10 gives -5. The limit of 1e-12
    // therefore applies to the magnitude. A radius of 0 means that it is still to be worked out
    // from the texts. Balloon diameter and target frame diameter follow the same rule.
    for (const auto& c : sizes) {
        auto b = Balloon(1, u"1");
        b->diameter = c.size;
        AtPlane(*b, 0.0, 0.0);
        EXPECT_EQ(Read(RkgCountedPtr<RkMarkup>(b.GetPointer()), true)->radius, c.radius) << c.size;
        auto t = Datum(u"T", 1);
        t->frameDiameter = c.size;
        AtPlane(*t, 0.0, 0.0);
        EXPECT_EQ(Read(RkgCountedPtr<RkMarkup>(t.GetPointer()), false)->radius, c.radius) << c.size;
    }
    // Individually and the diameter flag of a target.
    auto individual = Datum(u"A");
    individual->individually = 1;
    AtPlane(*individual, 0.0, 0.0);
    EXPECT_EQ(Utf8(Read(RkgCountedPtr<RkMarkup>(individual.GetPointer()), false)->sideText), "INDIVIDUALLY");
    auto round = Datum(u"A", 1);
    round->targetFlag = 1;
    AtPlane(*round, 0.0, 0.0);
    EXPECT_EQ(Read(RkgCountedPtr<RkMarkup>(round.GetPointer()), false)->diameterPrefix, 1u);
}

// Checks the two results read from a leader: the point list, which runs from the far end to the
// text point, and the axis, which is its first segment.
TEST_F(ReferenceTest, LeaderAxisPointListAndAttachmentCode) {
    // Without leaders on a plane: the axis collapses to the symbol point and
    // a placement is built there.
    auto alone = Datum(u"A");
    AtPlane(*alone, 3.0, 4.0);
    auto reference = Read(RkgCountedPtr<RkMarkup>(alone.GetPointer()), false);
    EXPECT_EQ(reference->leaderPoint.x, 3.0);
    EXPECT_EQ(reference->symbolPoint.y, 4.0);
    // With leader point and symbol point equal there is no direction to normalise, and a zero
    // vector is expected rather than NaN.
    EXPECT_EQ(reference->leaderDirection.x, 0.0);
    EXPECT_EQ(reference->leaderDirection.y, 0.0);
    EXPECT_FALSE(reference->GetMainPlacement().IsNull());
    EXPECT_EQ(reference->points.Size(), 0u);

    // A one-position leader: the axis runs from that position to the text point.
    auto one = Datum(u"A");
    AtPlane(*one, 10.0, 0.0);
    (void)one->AddLeader(Leader({Point2(0.0, 0.0)}).GetPointer());
    auto single = Read(RkgCountedPtr<RkMarkup>(one.GetPointer()), false);
    // An ASSERT, because the indexing below would run past the end of a shorter list.
    ASSERT_EQ(single->points.Size(), 2u);
    EXPECT_EQ(single->points[0].x, 0.0);
    EXPECT_EQ(single->points[1].x, 10.0);
    EXPECT_NEAR(single->leaderPoint.x, 0.0, 1e-12);
    EXPECT_NEAR(single->symbolPoint.x, 10.0, 1e-12);
    EXPECT_NEAR(single->leaderDirection.x, 1.0, 1e-12);

    // Two positions, listed last first, then the text point.
    const struct {
        std::uint32_t word;
        std::int32_t code;
    } words[] = {{11, 11}, {31, -1}, {7, 7}, {(3u << 5) | 31u, -1}, {(1u << 5) | 20u, 20}};
    // Words 11, 7 and 31 have no bits above the low five. The last two do, 127 = (3 << 5) | 31 and
    // 52 = (1 << 5) | 20, and must still give -1 and 20.
    for (const auto& w : words) {
        auto two = Datum(u"A");
        AtPlane(*two, 20.0, 5.0);
        (void)two->AddLeader(Leader({Point2(10.0, 5.0), Point2(0.0, 0.0)}, w.word).GetPointer());
        auto r = Read(RkgCountedPtr<RkMarkup>(two.GetPointer()), false);
        ASSERT_EQ(r->points.Size(), 3u);
        EXPECT_EQ(r->points[0].x, 0.0);
        EXPECT_EQ(r->points[1].x, 10.0);
        EXPECT_EQ(r->points[2].x, 20.0);
        EXPECT_NEAR(r->leaderPoint.x, 0.0, 1e-12);
        // With two leader positions the axis ends at the inner leader position, x = 10, not at the
        // text point, x = 20. It ends at the text point when the leader has a single position.
        EXPECT_NEAR(r->symbolPoint.x, 10.0, 1e-12);
        EXPECT_EQ(r->leaderAttachmentCode, w.code) << w.word;
    }

    // Without a plane: no placement, the axis from the first leader's far end.
    auto loose = Datum(u"A");
    (void)loose->SetPosition(new RkMarkupPosition3d(Point3(1.0, 2.0, 3.0)));
    // The leader starts at the symbol point and ends 4 units below it. The axis runs back from z =
    // -1 to z = 3, which normalises to a direction of 1 along z.
    RkgCountedPtr<RkMarkupLeader> leader(new RkMarkupLeader());
    (void)leader->AddPosition(new RkMarkupPosition3d(Point3(1.0, 2.0, 3.0)));
    (void)leader->AddPosition(new RkMarkupPosition3d(Point3(1.0, 2.0, -1.0)));
    (void)loose->AddLeader(leader.GetPointer());
    auto spatial = Read(RkgCountedPtr<RkMarkup>(loose.GetPointer()), false);
    EXPECT_TRUE(spatial->GetMainPlacement().IsNull());
    EXPECT_EQ(spatial->leaderPoint.z, -1.0);
    EXPECT_EQ(spatial->symbolPoint.z, 3.0);
    EXPECT_EQ(spatial->leaderDirection.z, 1.0);
}

// Covers type codes, the 2D and 3D anchors, and what a clone takes over from its source.
TEST_F(ReferenceTest, KindAnchorsAndCopies) {
    RkKRiReference reference;
    const struct {
        std::uint32_t code;
        bool accepted;
    } kinds[] = {{6, true}, {13, true}, {1, true}, {1000040, true}, {16, false}, {3, false}, {0, false}};
    for (const auto& k : kinds) {
        EXPECT_EQ(reference.IsOfType(k.code), k.accepted) << k.code;
    }
    EXPECT_EQ(reference.GetType(), 6u);
    EXPECT_EQ(reference.Option, RkKRiReference::kFormDatum);
    reference.SetAnchor2d(Point2(3.0, -2.0));
    double x = 0.0;
    double y = 0.0;
    EXPECT_TRUE(reference.GetAnchor2d(x, y));
    EXPECT_EQ(x, 3.0);
    EXPECT_EQ(y, -2.0);
    // Without placement and entries: the symbol point; an applying leader
    // entry moves it.
    reference.SetLeaderAxis(Point3(0.0, 0.0, 0.0), Point3(1.0, 2.0, 3.0));
    Point3 out;
    RkKGraphicState state;
    EXPECT_TRUE(reference.GetAnchor3d(out, param, state));
    EXPECT_EQ(out.z, 3.0);
    RkgCountedPtr<RkMarkupTessLeaderEntry> entry(new RkMarkupTessLeaderEntry());
    // The translation is added to the symbol point: 3 + 7 = 10. ApplyMatrix has to be set for the
    // entry to take part.
    entry->Matrix.SetTranslation(0.0, 0.0, 7.0);
    entry->ApplyMatrix = 1;
    param.LeaderEntries.Append(entry);
    EXPECT_TRUE(reference.GetAnchor3d(out, param, state));
    EXPECT_EQ(out.z, 10.0);
    // The drawings further down use the same param, so the entry has to go before they run.
    param.LeaderEntries.Clear();
    // With a placement: the 2D anchor placed in the plane.
    auto placedDatum = Datum(u"A");
    AtPlane(*placedDatum, 0.0, 0.0);
    auto placed = Read(RkgCountedPtr<RkMarkup>(placedDatum.GetPointer()), false);
    // The plane is Z0, so the anchor keeps its x and y when it is placed in space.
    placed->SetAnchor2d(Point2(5.0, 6.0));
    EXPECT_TRUE(placed->GetAnchor3d(out, param, state));
    EXPECT_EQ(out.x, 5.0);
    EXPECT_EQ(out.y, 6.0);
    // The setter has no effect on this representation: the flag still reads 0 after being set to
    // 1.
    reference.SetFrameFlag(1);
    EXPECT_EQ(reference.GetFrameFlag(), 0u);

    // A clone keeps its first text; its rich texts are built at its first draw.
    auto datum = Datum(u"A");
    AtPlane(*datum, 10.0, 20.0);
    RkMarkupTessData buffer;
    auto drawn = Drawn(RkgCountedPtr<RkMarkup>(datum.GetPointer()), false, buffer);
    ASSERT_TRUE(drawn->firstRichText);
    RkgCountedPtr<RkKRi> clone(drawn->Clone());
    // The cast holds because the source is an RkKRiReference. The reference is valid as long as
    // the counted pointer above keeps the clone alive.
    auto& copy = static_cast<RkKRiReference&>(*clone);
    EXPECT_EQ(Utf8(copy.firstText), "A");
    EXPECT_FALSE(copy.firstRichText);
    // The clone takes over the texts and the anchor but not the results of text building. The
    // saved centre is back at zero, the rich text is absent, and GetTextsDue asks for the texts to
    // be built at the next draw.
    EXPECT_EQ(copy.savedCentre.x, 0.0);
    EXPECT_EQ(copy.anchor.x, drawn->anchor.x);
    EXPECT_EQ(copy.GetTextsDue(), 1u);
    copy.ApplyPositionPoint();
    RkMarkupTessData copied;
    RkKGraphicState copyState;
    copy.GenerateGraphics(copied, param, copyState);
    // The copy draws the same symbol as its source.
    RkMarkupTessData again;
    RkKGraphicState againState;
    // The source is drawn a second time into a fresh buffer, so this compares the copy's first
    // draw with a repeated draw of the source and also covers redrawing.
    drawn->GenerateGraphics(again, param, againState);
    EXPECT_EQ(palvex::test::CodesOf(copied), palvex::test::CodesOf(again));
    EXPECT_EQ(palvex::test::FloatsOf(copied), palvex::test::FloatsOf(again));
    EXPECT_EQ(Texts(copied), Texts(again));
}

// The framed case differs from the plain letter above because building the texts changes the
// geometry. A copy that started from the moved centre and shortened leader would shift the symbol
// once more.
TEST_F(ReferenceTest, CopyOfAFramedSymbolDrawsTheSameSymbol) {
    // A split target on a leader: text building moves the centre onto the
    // text point; the copy builds its texts again from the point as read.
    auto target = Datum(u"A1", 1);
    target->secondText = RkString(u"B");
    AtPlane(*target, 10.0, 0.0);
    (void)target->AddLeader(Leader({Point2(0.0, 0.0)}).GetPointer());
    RkMarkupTessData buffer;
    auto drawn = Drawn(RkgCountedPtr<RkMarkup>(target.GetPointer()), false, buffer);
    EXPECT_NEAR(drawn->centre.x, 10.0, 1e-9);
    RkgCountedPtr<RkKRi> clone(drawn->Clone());
    auto& copy = static_cast<RkKRiReference&>(*clone);
    copy.ApplyPositionPoint();
    RkMarkupTessData copied;
    RkKGraphicState state;
    copy.GenerateGraphics(copied, param, state);
    EXPECT_NEAR(copy.centre.x, 10.0, 1e-9);
    EXPECT_EQ(palvex::test::FloatsOf(copied), palvex::test::FloatsOf(buffer));
    EXPECT_EQ(Texts(copied), Texts(buffer));
}

// With no stored size the radius reaches from the centre to a corner of the text block. Half the
// upper width is 5. Split texts take a full height of 4 above and below the middle, giving sqrt(25
// + 16) = 6.4031. A single line takes half a height, giving sqrt(25 + 4) = 5.3852.
TEST_F(ReferenceTest, RadiusFromTheTextWidths) {
    // Widths 10 and 6 at text height 4 ("AAAAA" and "BBB" at 0.5 em).
    const struct {
        std::uint8_t split;
        double radius;
    } cases[] = {{1, std::sqrt(25.0 + 16.0)}, {0, std::sqrt(25.0 + 4.0)}};
    for (const auto& c : cases) {
        RkKRiReference reference;
        reference.Option = RkKRiReference::kFormBalloon;
        reference.firstText = RkStringWithFont(RkString(u"AAAAA"));
        reference.secondText = RkStringWithFont(RkString(u"BBB"));
        reference.split = c.split;
        reference.symbolPoint = Point3(1.0, 1.0, 0.0);
        // Measures the texts first and then sets centre and anchor from the measured widths, so
        // the width checks below also guard the radius check.
        reference.CreateTexts(param);
        ASSERT_FLOAT_EQ(reference.firstWidth, 10.0f);
        ASSERT_FLOAT_EQ(reference.secondWidth, 6.0f);
        ASSERT_FLOAT_EQ(reference.GetTextScale(), 4.0f);
        // Without leader points: the centre at the symbol point, the anchor r along +X.
        EXPECT_EQ(reference.centre.x, 1.0);
        EXPECT_NEAR(reference.anchor.x - reference.centre.x, c.radius, 1e-6) << int(c.split);
        EXPECT_NEAR(c.radius, c.split ? 6.4031 : 5.3852, 1e-4);
        // Value2d follows the anchor, and savedCentre holds the centre from which later draws
        // start.
        EXPECT_EQ(reference.Value2d.x, reference.anchor.x);
        EXPECT_EQ(reference.savedCentre.x, reference.centre.x);
    }
}

// The leader runs from x = 0 to x = 10 and the radius is 2. An unframed letter keeps its anchor on
// the leader end and has its centre 2 further on, at 12. Split targets and balloons put the centre
// on the end, and anchor and leader end step back to 8, so the line stops at the outline.
TEST_F(ReferenceTest, CentreAndAnchorOnTheLastLeaderSegment) {
    const struct {
        const char* name;
        std::uint8_t form;
        std::uint8_t split;
        Point2 anchor, centre, last;
    } cases[] = {
        {"unframed", RkKRiReference::kFormDatum, 0, Point2(10.0, 0.0), Point2(12.0, 0.0), Point2(10.0, 0.0)},
        {"split", RkKRiReference::kFormDatum, 1, Point2(8.0, 0.0), Point2(10.0, 0.0), Point2(8.0, 0.0)},
        {"balloon", RkKRiReference::kFormBalloon, 0, Point2(8.0, 0.0), Point2(10.0, 0.0), Point2(8.0, 0.0)},
    };
    for (const auto& c : cases) {
        RkKRiReference reference;
        reference.Option = c.form;
        reference.split = c.split;
        reference.radius = 2.0;
        reference.firstText = RkStringWithFont(RkString(u"A"));
        reference.AddPoint(Point2(0.0, 0.0));
        reference.AddPoint(Point2(10.0, 0.0));
        reference.CreateTexts(param);
        EXPECT_EQ(reference.anchor.x, c.anchor.x) << c.name;
        EXPECT_EQ(reference.centre.x, c.centre.x) << c.name;
        EXPECT_EQ(reference.points[1].x, c.last.x) << c.name;
        EXPECT_EQ(reference.anchor.y, 0.0) << c.name;
    }
    // Symbol form 1 unsplit without points: centre and anchor stay.
    RkKRiReference plain;
    plain.firstText = RkStringWithFont(RkString(u"A"));
    plain.SetAnchor2d(Point2(5.0, 6.0));
    // This point differs from both the anchor and the origin, so a centre wrongly taken from it
    // would show up as -1 instead of 0.
    plain.symbolPoint = Point3(-1.0, -1.0, 0.0);
    plain.CreateTexts(param);
    EXPECT_EQ(plain.anchor.x, 5.0);
    EXPECT_EQ(plain.centre.x, 0.0);
}

// Covers how the two texts become rich texts, and where the diameter prefix goes.
TEST_F(ReferenceTest, TextsPrefixMergingAndRtf) {
    // A split balloon with two texts: one rich text holding both lines.
    RkKRiReference balloon;
    balloon.Option = RkKRiReference::kFormBalloon;
    balloon.balloon = 1;
    balloon.split = 1;
    balloon.firstText = RkStringWithFont(RkString(u"12"));
    balloon.secondText = RkStringWithFont(RkString(u"3"));
    balloon.CreateTexts(param);
    ASSERT_TRUE(balloon.firstRichText);
    EXPECT_FALSE(balloon.secondRichText);
    // The merged flag records that the first rich text holds both lines, so a missing second rich
    // text does not mean a missing second text.
    EXPECT_EQ(balloon.merged, 1u);
    EXPECT_EQ(balloon.firstRichText->LineCount(), 2u);
    // A split target: two rich texts.
    RkKRiReference target;
    target.split = 1;
    target.firstText = RkStringWithFont(RkString(u"12"));
    target.secondText = RkStringWithFont(RkString(u"3"));
    target.CreateTexts(param);
    EXPECT_TRUE(target.firstRichText);
    EXPECT_TRUE(target.secondRichText);
    EXPECT_EQ(target.merged, 0u);
    // A datum letter alone: one rich text, no second width.
    RkKRiReference letter;
    letter.firstText = RkStringWithFont(RkString(u"A"));
    letter.CreateTexts(param);
    EXPECT_TRUE(letter.firstRichText);
    EXPECT_FALSE(letter.secondRichText);
    // The width must be 0, not left unset, because no second text was measured.
    EXPECT_EQ(letter.secondWidth, 0.0f);

    // The diameter prefix: its escape before the upper text (drawn in the
    // symbol font), alone for an empty upper text, never before RTF.
    const std::string diameter = Char(GetSymbolFontCharacter(25));
    const struct {
        const char16_t* text;
        bool rtf;
        std::vector<std::string> drawn;
    } cases[] = {
        {u"A1", false, {diameter, "A1"}},
        {u"", false, {diameter}},
        {u"{\\rtf1 B2}", true, {"B2"}},
    };
    // Prefix and text appear as separate drawn runs, since they use different fonts: "A1" gives
    // two entries, the empty text gives the prefix alone, and the RTF text gives its body "B2"
    // without a prefix.
    for (const auto& c : cases) {
        RkKRiReference prefixed;
        prefixed.diameterPrefix = 1;
        prefixed.split = 1;
        prefixed.firstText = RkStringWithFont(RkString(c.text));
        if (c.rtf) {
            // The RTF case carries this font name as well as the RTF body.
            prefixed.firstText.SetFont(RkString(u"QRV_RTF_CODE"));
        }
        // No markup is read here, so the placement and the leader that reading would supply are
        // set by hand before drawing.
        prefixed.SetMainPlacement(RkgCountedPtr<RkKRiPlacement>(
            new RkKRiPlacement(*PlaneZ0()->GetPlacement(), RkgCountedPtr<RkMemoryManageableObject>())));
        (void)prefixed.LinkPart().AddLeader(Point3(0.0, 0.0, 0.0), -1, -1);
        (void)prefixed.LinkPart().SetLeaderAnchorOnly(0, true);
        prefixed.ApplyPositionPoint();
        RkMarkupTessData buffer;
        RkKGraphicState state;
        prefixed.GenerateGraphics(buffer, param, state);
        EXPECT_EQ(Texts(buffer), c.drawn) << Utf8(RkString(c.text));
    }
}

// Checks the square's side and where it sits relative to the position. The attachment code names
// the point of the square that lies on the position: its tens digit is the row from the top and
// its units digit the column from the left. So 20 is the lower-left corner, 11 the centre and 2
// the upper-right corner, which puts the lower-left corner at 10 - 4.8 and 20 - 4.8.
TEST_F(ReferenceTest, DatumSquareSizeAndAnchorGrid) {
    // 'w' is 3 wide and 'W' 6 at text height 4.
    fonts->advances[U'w'] = 0.75f;
    fonts->advances[U'W'] = 1.5f;
    // side 0: the rule from what was measured (2 h on the baseline, else the
    // wider of h and the letter plus 0.2 h).
    const struct {
        const char16_t* label;
        std::uint32_t code;
        std::uint8_t options;
        float side;
        double lowLeftX, lowLeftY;  // the centre for code 11 goes through the side
    } cases[] = {
        {u"w", RkMarkup::kNoFrameAttachCode, 0, 4.8f, 10.0, 20.0},
        {u"w", 20, 0, 4.8f, 10.0, 20.0},
        {u"w", 11, 0, 4.8f, 10.0 - 2.4, 20.0 - 2.4},
        {u"w", 2, 0, 4.8f, 10.0 - 4.8, 20.0 - 4.8},
        {u"W", 20, 0, 6.8f, 10.0, 20.0},
        {u"w", 20, 0x10, 8.0f, 10.0, 20.0},
        {u"w", 20, 0x30, 0.0f, 10.0, 20.0},
    };
    for (const auto& c : cases) {
        param.Options = c.options;
        auto datum = Datum(c.label);
        datum->frameAttachCode = c.code;
        AtPlane(*datum, 10.0, 20.0);
        RkMarkupTessData buffer;
        auto reference = Drawn(RkgCountedPtr<RkMarkup>(datum.GetPointer()), false, buffer);
        const auto lines = PolyLines(buffer);
        ASSERT_EQ(lines.size(), 1u) << Utf8(RkString(c.label)) << c.code;
        const auto& square = lines[0];
        // Four corners and the first one repeated to close the outline.
        ASSERT_EQ(square.size(), 5u);
        const float h = reference->GetTextScale();
        const float w = reference->firstWidth;
        // The comparison is with 0x10 exactly. Options 0x30 contain the same bit but are expected
        // to follow the letter rule, not the doubled height.
        const double rule = c.options == 0x10 ? 2.0f * h : (w > h ? w + 0.2f * h : h + 0.2f * h);
        const double s = c.side != 0.0f ? c.side : rule;
        // Ties the sides written in the table to the rule computed from the measured sizes. A
        // change in the font set-up then fails here instead of as a shifted corner.
        EXPECT_NEAR(s, rule, 1e-5) << c.code;
        const double expected[5][2] = {{0, 0}, {s, 0}, {s, s}, {0, s}, {0, 0}};
        for (std::size_t i = 0; i < 5; ++i) {
            EXPECT_NEAR(square[i].x, c.lowLeftX + expected[i][0], 1e-5) << c.code << " " << i;
            EXPECT_NEAR(square[i].y, c.lowLeftY + expected[i][1], 1e-5) << c.code << " " << i;
        }
        // The letter centred in the square: (S - width) / 2 from its left side.
        const auto texts = PlacedTexts(buffer);
        ASSERT_EQ(texts.size(), 1u);
        // For 'w' on code 20 the gap is (4.8 - 3) / 2 = 0.9, so the letter starts at x = 10.9.
        EXPECT_NEAR(texts[0].x, c.lowLeftX + (s - reference->firstWidth) / 2.0, 1e-5) << c.code;
        // A size record attached to the representation receives the square's
        // side in both of its sizes when it draws again.
        RkgCountedPtr<RkKRiSizeRecord> record(new RkKRiSizeRecord());
        // The record is attached after the first draw, so its sizes can come only from the second.
        reference->SharedReferenceA = record;
        RkMarkupTessData again;
        RkKGraphicState againState;
        reference->GenerateGraphics(again, param, againState);
        EXPECT_NEAR(record->First, s, 1e-5) << c.code;
        EXPECT_NEAR(record->Second, s, 1e-5) << c.code;
    }
}

// The low five bits of the leader word choose the point of the square where the leader ends, on
// the same row and column grid as the frame code. Word 0 is the upper-left corner, 12 the middle
// of the right side and 22 the lower-right corner. Word 7 lies outside the grid and ends in the
// centre, and 31, meaning no code, leaves the end on the text point.
TEST_F(ReferenceTest, LeaderEndOnTheSquareByItsAttachmentCode) {
    const struct {
        std::uint32_t word;
        double dx, dy;  // from the square's lower-left corner, S = 4.8
    } cases[] = {{7, 2.4, 2.4}, {20, 0.0, 0.0}, {0, 0.0, 4.8}, {12, 4.8, 2.4}, {22, 4.8, 0.0}, {31, 0.0, 0.0}};
    for (const auto& c : cases) {
        fonts->advances[U'w'] = 0.75f;
        auto datum = Datum(u"w");
        // Code 20 puts the square's lower-left corner on (10, 20), so the offsets in the table can
        // be added straight to the position.
        datum->frameAttachCode = 20;
        AtPlane(*datum, 10.0, 20.0);
        (void)datum->AddLeader(Leader({Point2(5.0, 20.0), Point2(0.0, 0.0)}, c.word).GetPointer());
        RkMarkupTessData buffer;
        auto reference = Drawn(RkgCountedPtr<RkMarkup>(datum.GetPointer()), false, buffer);
        // Two leader positions and the text point; the last of the three is the end that gets
        // moved.
        ASSERT_EQ(reference->points.Size(), 3u);
        EXPECT_NEAR(reference->points[2].x, 10.0 + c.dx, 1e-5) << c.word;
        EXPECT_NEAR(reference->points[2].y, 20.0 + c.dy, 1e-5) << c.word;
        // Drawing twice gives the same entries (the end is moved from a saved point).
        RkMarkupTessData again;
        RkKGraphicState state;
        reference->GenerateGraphics(again, param, state);
        EXPECT_EQ(palvex::test::FloatsOf(again), palvex::test::FloatsOf(buffer)) << c.word;
        EXPECT_NEAR(reference->points[2].x, 10.0 + c.dx, 1e-5) << c.word;
    }
}

// Checks the parts of a split target: a circle of radius 10 / 2 = 5, a horizontal divider across
// it, and one text above and one below.
TEST_F(ReferenceTest, SplitTargetCircleDividerAndTexts) {
    auto target = Datum(u"A1", 1);
    target->secondText = RkString(u"B");
    target->frameDiameter = 10.0;
    AtPlane(*target, 10.0, 0.0);
    (void)target->AddLeader(Leader({Point2(0.0, 0.0)}).GetPointer());
    RkMarkupTessData buffer;
    auto reference = Drawn(RkgCountedPtr<RkMarkup>(target.GetPointer()), false, buffer);
    // Framed: the centre on the text point, the anchor r = 5 back along the leader.
    EXPECT_NEAR(reference->centre.x, 10.0, 1e-9);
    EXPECT_NEAR(reference->anchor.x, 5.0, 1e-9);
    const auto lines = PolyLines(buffer);
    std::size_t circles = 0;
    // The leader also lies on y = 0, so the start at x = 5, the circle's left edge, is what tells
    // the divider apart from it.
    std::size_t dividers = 0;
    for (const auto& line : lines) {
        // 36 steps of 10 degrees from the anchor round to it, the arc's ends
        // written once more each.
        if (line.size() == 36 + 1 + 2) {
            ++circles;
            // Through the anchor, every point r from the centre.
            EXPECT_NEAR(line.front().x, 5.0, 1e-6);
            EXPECT_NEAR(line.front().y, 0.0, 1e-6);
            for (const Point3& p : line) {
                EXPECT_NEAR(std::hypot(p.x - 10.0, p.y), 5.0, 1e-6);
            }
        } else if (line.size() == 2 && std::fabs(line[0].y) < 1e-9 && std::fabs(line[1].y) < 1e-9 &&
                   std::fabs(line[0].x - 5.0) < 1e-9) {
            // The divider spans the full diameter, from x = 5 to x = 15.
            ++dividers;
            EXPECT_NEAR(line[1].x - line[0].x, 10.0, 1e-9);
        }
    }
    EXPECT_EQ(circles, 1u);
    EXPECT_EQ(dividers, 1u);
    const auto texts = PlacedTexts(buffer);
    ASSERT_EQ(texts.size(), 2u);
    const float h = reference->GetTextScale();
    // Each text is centred on the circle's centre by its own width, so the two start at different
    // x when their widths differ.
    EXPECT_NEAR(texts[0].x, 10.0 - reference->firstWidth / 2.0, 1e-5);
    EXPECT_NEAR(texts[1].x, 10.0 - reference->secondWidth / 2.0, 1e-5);
    // The upper text at the divider's height, the lower one h / 2 + r / 2 below.
    EXPECT_LT(texts[1].y, texts[0].y);
    // With h = 4 and r = 5 the drop is 2 + 2.5 = 4.5.
    EXPECT_NEAR(texts[0].y - texts[1].y, h / 2.0 + 2.5, 1e-5);
}

// The frame code says which point of the 10 by 10 box around the circle lies on the text point,
// and the centre moves to suit. Code 10 is the middle of the left side, so the centre goes 5 to
// the right; code 20 is the lower-left corner, so it goes 5 right and 5 up. Code 99 is not on the
// grid and acts like 11, the centre.
TEST_F(ReferenceTest, FramedAnchorCodeMovesTheCentre) {
    const struct {
        std::uint32_t code;
        double dx, dy;  // W = H = 2r = 10
    } cases[] = {{10, 5.0, 0.0}, {11, 0.0, 0.0}, {12, -5.0, 0.0}, {20, 5.0, 5.0}, {1, 0.0, -5.0}, {99, 0.0, 0.0}};
    for (const auto& c : cases) {
        auto target = Datum(u"A", 1);
        target->frameDiameter = 10.0;
        target->frameAttachCode = c.code;
        AtPlane(*target, 10.0, 0.0);
        (void)target->AddLeader(Leader({Point2(0.0, 0.0)}).GetPointer());
        RkMarkupTessData buffer;
        auto reference = Drawn(RkgCountedPtr<RkMarkup>(target.GetPointer()), false, buffer);
        EXPECT_NEAR(reference->centre.x, 10.0 + c.dx, 1e-9) << c.code;
        EXPECT_NEAR(reference->centre.y, c.dy, 1e-9) << c.code;
        // The leader end back on the outline, toward the leader's previous point.
        const Point2 end = reference->points[1];
        // For code 10 the centre is at (15, 0) and the end lands on (10, 0), the side facing the
        // leader's start. The distance check holds for the slanted cases as well.
        EXPECT_NEAR(std::hypot(end.x - reference->centre.x, end.y - reference->centre.y), 5.0, 1e-9) << c.code;
    }
}

// The side text shares the letter's baseline and starts a fixed step to its right.
TEST_F(ReferenceTest, IndividuallyBesideTheSquare) {
    auto datum = Datum(u"A");
    datum->individually = 1;
    AtPlane(*datum, 0.0, 0.0);
    RkMarkupTessData buffer;
    auto reference = Drawn(RkgCountedPtr<RkMarkup>(datum.GetPointer()), false, buffer);
    const auto texts = PlacedTexts(buffer);
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[1].text, "INDIVIDUALLY");
    const float h = reference->GetTextScale();
    const double s = h + 0.2 * h;  // the letter is narrower than h
    ASSERT_LT(reference->firstWidth, h);
    // The step is measured between the starts of the two texts, not from the square's side: 1.1 *
    // 4.8 = 5.28.
    EXPECT_NEAR(texts[1].x - texts[0].x, 1.1 * s, 1e-5);
    EXPECT_NEAR(texts[1].y, texts[0].y, 1e-9);
}

// Without a plane the symbol is written into a block that starts at the symbol point, while leader
// and cone stay outside it. The cone needs both a datum target and a leader with some length,
// since its direction comes from the leader.
TEST_F(ReferenceTest, ThreeDimensionalModeLeaderConeAndFrameDrawBlock) {
    const struct {
        const char* name;
        bool target;
        bool leaderLength;
        std::size_t cones;
    } cases[] = {
        {"target with a leader", true, true, 1},
        {"target, leader of no length", true, false, 0},
        {"datum feature", false, true, 0},
    };
    for (const auto& c : cases) {
        auto datum = Datum(u"A", c.target ? 1 : 0);
        (void)datum->SetPosition(new RkMarkupPosition3d(Point3(1.0, 2.0, 3.0)));
        RkgCountedPtr<RkMarkupLeader> leader(new RkMarkupLeader());
        (void)leader->AddPosition(new RkMarkupPosition3d(Point3(1.0, 2.0, 3.0)));
        (void)leader->AddPosition(new RkMarkupPosition3d(c.leaderLength ? Point3(9.0, 2.0, 3.0) : Point3(1.0, 2.0, 3.0)));
        (void)datum->AddLeader(leader.GetPointer());
        RkMarkupTessData buffer;
        auto reference = Drawn(RkgCountedPtr<RkMarkup>(datum.GetPointer()), false, buffer);
        ASSERT_TRUE(reference->GetMainPlacement().IsNull());
        const auto entries = DecodeBuffer(buffer);
        // The leader polyline first, from the far end to the symbol point.
        std::size_t first = 0;
        // Entries such as attribute changes may come before the leader, so the search skips to the
        // first polyline instead of expecting it at index 0.
        while (first < entries.size() && entries[first].kind != EntryKind::PolyLine) {
            ++first;
        }
        ASSERT_LT(first, entries.size()) << c.name;
        ASSERT_EQ(entries[first].placed.size(), 2u);
        EXPECT_EQ(entries[first].placed[0].x, c.leaderLength ? 9.0 : 1.0) << c.name;
        EXPECT_EQ(entries[first].placed[1].x, 1.0) << c.name;
        // Both start at the entry count, so a missing begin or end mark fails the ASSERT_LT below
        // and no loop or index uses a wrong range.
        std::size_t begin = entries.size();
        std::size_t end = entries.size();
        for (std::size_t i = 0; i < entries.size(); ++i) {
            if (entries[i].kind == EntryKind::FrameDrawBegin) begin = i;
            if (entries[i].kind == EntryKind::FrameDrawEnd) end = i;
        }
        ASSERT_LT(begin, end) << c.name;
        EXPECT_EQ(entries[begin].raw[0].x, 1.0);
        EXPECT_EQ(entries[begin].raw[0].y, 2.0);
        EXPECT_EQ(entries[begin].raw[0].z, 3.0);
        // The cone (a terminator block) comes between the leader and the block.
        std::size_t cones = 0;
        // One cone may be written as several entries of these kinds, so the check below asks
        // whether there are any and does not compare the raw count.
        for (std::size_t i = first + 1; i < begin; ++i) {
            cones += entries[i].kind == EntryKind::FixedSizeBegin || entries[i].kind == EntryKind::Triangles ||
                             entries[i].kind == EntryKind::Cylinder
                         ? 1
                         : 0;
        }
        EXPECT_EQ(cones > 0 ? 1u : 0u, c.cones) << c.name;
        // Outline and text inside the block.
        std::size_t lines = 0;
        std::size_t texts = 0;
        for (std::size_t i = begin; i < end; ++i) {
            lines += entries[i].kind == EntryKind::PolyLine ? 1 : 0;
            texts += entries[i].kind == EntryKind::Text ? 1 : 0;
        }
        // The number of outline polylines depends on the form, a square or a circle, so just a
        // lower bound is checked.
        EXPECT_GE(lines, 1u) << c.name;
        EXPECT_EQ(texts, 1u) << c.name;
        // Drawing twice: identical entries.
        RkMarkupTessData again;
        RkKGraphicState state;
        // The second draw starts from the state the first one left behind. Equal codes and floats
        // show that drawing does not add up shifts in the representation.
        reference->GenerateGraphics(again, param, state);
        EXPECT_EQ(palvex::test::CodesOf(again), palvex::test::CodesOf(buffer)) << c.name;
        EXPECT_EQ(palvex::test::FloatsOf(again), palvex::test::FloatsOf(buffer)) << c.name;
    }
}

}  // namespace

namespace {

// Runs the same symbols through the public layout call instead of the representation class. The
// clean-up comes before the base TearDown so that a font name from one test does not reach the
// next.
class ReferenceShortFormTest : public ReferenceTest {
protected:
    void TearDown() override {
        // The factory hands the parameter's default font name to the font
        // manager, which keeps it past the session.
        FontLibSetDefaultFontName(nullptr);
        ReferenceTest::TearDown();
    }

    // The scope lasts for this one call, while the result stays with the caller through the
    // counted pointer. The return value is 0 on success.
    std::int32_t LayOut(RkMarkup& markup, RkgCountedPtr<RkMarkupTessData>& buffer) {
        RkMarkupTessScope scope;
        return scope.ComputeMarkupTessellation(&markup, param, buffer, false);
    }
};

// An end-to-end check with coarse expectations: the exact geometry is covered above, so here the
// number of texts and a minimum number of lines are enough.
TEST_F(ReferenceShortFormTest, DatumsAndBalloonsThroughTheFactory) {
    // A datum without dimension code, its forms, and every balloon shape:
    // each laid out through the short form into outline lines and texts.
    struct Row {
        std::string name;
        RkgCountedPtr<RkMarkup> markup;
        std::size_t texts;
    };
    // Each markup is owned by its row from the push_back on. The raw pointers are used just to
    // fill in the fields before or right around that point.
    std::vector<Row> rows;
    {
        auto* feature = new RkMarkupDatum();
        feature->firstText = RkString(u"A");
        rows.push_back({"feature", RkgCountedPtr<RkMarkup>(feature), 1});
        auto* individual = new RkMarkupDatum();
        individual->firstText = RkString(u"B");
        individual->individually = 1;
        // Two texts: the letter and the side text beside the square.
        rows.push_back({"individually", RkgCountedPtr<RkMarkup>(individual), 2});
        auto* target = new RkMarkupDatum();
        target->firstText = RkString(u"A1");
        target->secondText = RkString(u"B");
        target->SetTarget(1);
        rows.push_back({"target", RkgCountedPtr<RkMarkup>(target), 3});
        auto* sized = new RkMarkupDatum();
        // firstText stays empty on purpose; the upper text has to come from the size, 2.25.
        sized->secondText = RkString(u"C2");
        sized->SetTarget(1);
        sized->targetSize = 2.25;
        sized->precision = 0.01;
        rows.push_back({"target-size", RkgCountedPtr<RkMarkup>(sized), 3});
    }
    for (std::uint32_t shape = 0; shape <= 9; ++shape) {
        auto* balloon = new RkMarkupBalloon();
        balloon->kind = shape;
        balloon->firstText = RkStringWithFont(RkString(u"12"));
        balloon->secondText = RkStringWithFont(RkString(u"3"));
        const bool split = shape == 2 || shape == 3 || shape == 4 || shape == 9;
        // A split balloon merges its texts into one rich text, but its two lines are still written
        // as two text entries. An unsplit one drops the "3" and writes one.
        rows.push_back({"balloon-" + std::to_string(shape), RkgCountedPtr<RkMarkup>(balloon), split ? 2u : 1u});
    }
    for (Row& row : rows) {
        (void)row.markup->SetPosition(new RkMarkupPosition2d(Point2(10.0, 20.0), PlaneZ0(), 0.0));
        // A single position at the origin gives each symbol a slanted leader from (0, 0) toward
        // (10, 20).
        RkgCountedPtr<RkMarkupLeader> leader(new RkMarkupLeader());
        (void)leader->AddPosition(new RkMarkupPosition2d(Point2(0.0, 0.0), PlaneZ0(), 0.0));
        (void)row.markup->AddLeader(leader.GetPointer());
        RkgCountedPtr<RkMarkupTessData> buffer;
        // An ASSERT, because the buffer is dereferenced below and one failed row would otherwise
        // crash the whole run.
        ASSERT_EQ(LayOut(*row.markup, buffer), 0) << row.name;
        ASSERT_TRUE(buffer) << row.name;
        std::size_t texts = 0;
        std::size_t lines = 0;
        for (const BufferEntry& e : DecodeBuffer(*buffer)) {
            texts += e.kind == EntryKind::Text ? 1 : 0;
            lines += e.kind == EntryKind::PolyLine ? 1 : 0;
        }
        // The diameter-less target's value prints as one run "2.25 ".
        EXPECT_EQ(texts, row.texts) << row.name;
        EXPECT_GE(lines, 2u) << row.name;  // outline and leader
        // The row name becomes part of the output's identity, so names in the table have to stay
        // distinct.
        palvex::test::WriteMarkupSvgOfTest(*buffer, row.name);
    }
}

}  // namespace
