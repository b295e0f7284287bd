// The representation root and the markup base: kind codes and tests, flags,
// labels, copies, the colour priority and discipline, text scales, angles,
// placements, the leader-end symbol and the line-style colours.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "base/RkTypeIds.h"
#include "markup/RkMarkupTessData.h"
#include "markup/RkMarkupTessParam.h"
#include "markup/representation/RkKGraphicState.h"
#include "markup/representation/RkKRi.h"
#include "markup/representation/RkKRiMarkup.h"
#include "markup/representation/SessionLineStyles.h"
#include "markup/richtext/RtfReader.h"
#include "rkgeom/core/RkStrongAssertFailed.h"
#include "session/RkStepSession.h"
#include "support/MarkupBufferEntries.h"
#include "support/MarkupSvg.h"
#include "support/RkStringText.h"
#include "support/SessionTest.h"
#include "visual/RkRgbColors.h"
#include "visual/styles/RkCategory1LineStyle.h"
#include "visual/styles/RkCategory1LineStyles.h"

namespace {

using palvex::test::BufferEntry;
using palvex::test::CountKind;
using palvex::test::DecodeBuffer;
using palvex::test::EntryKind;
using palvex::test::KindsOf;
using palvex::test::Utf8;

// Checks representation objects in two ways: through their getters, and through the entries they
// write into an RkMarkupTessData buffer, which DecodeBuffer turns back into typed entries. Colour
// and symbol calls also take an RkKGraphicState, which carries the placement and the current
// colour from one call to the next, so the order of calls decides what is written. Tests that need
// a session use a fixture derived from SessionTest. A colour read from RTF travels through the
// global RtfLastTextColor, which the test using it resets at its end.
std::vector<std::uint32_t> AcceptedKinds(const RkKRi& representation) {
    std::vector<std::uint32_t> accepted;
    // The kinds in this file end at 16, so probing up to 20 also shows a code accepted beyond the
    // last one.
    for (std::uint32_t type = 0; type <= 20; ++type) {
        if (representation.IsOfType(type)) {
            accepted.push_back(type);
        }
    }
    // These ids are probed after the small codes and in rising order, so the result is sorted and
    // can be compared with a literal list. For a fresh root only 1000040 is added to its own kind
    // 0.
    for (const std::uint32_t id : {1000040u, 1000041u, 1000601u}) {
        if (representation.IsOfType(id)) {
            accepted.push_back(id);
        }
    }
    return accepted;
}

TEST(RepresentationTrunkTest, FreshRootAndMarkupBase) {
    const RkKRi root;
    EXPECT_EQ(root.GetType(), 0u);
    EXPECT_EQ(AcceptedKinds(root), (std::vector<std::uint32_t>{0, 1000040}));
    EXPECT_EQ(std::vector<int>(root.RootColor(), root.RootColor() + 3), (std::vector<int>{255, 255, 255}));
    EXPECT_EQ(Utf8(*root.Label()), "");
    EXPECT_EQ(Utf8(root.GetSecondLabel()), "");
    EXPECT_EQ(root.GetFlags(), 0u);
    EXPECT_EQ(root.GetIndex(), 0xFFFF);
    EXPECT_EQ(root.GetPRCType(), 0u);

    const RkKRiMarkup markup;
    EXPECT_EQ(markup.GetType(), 1u);
    EXPECT_EQ(AcceptedKinds(markup), (std::vector<std::uint32_t>{1, 1000040}));
    EXPECT_FALSE(markup.HasContent());
    EXPECT_EQ(markup.GetTextsDue(), 1);
    // -1 stands for no index: ApplyColor then moves on to the default text colour, and
    // TakeRtfTextColor fills the index only while it is -1.
    EXPECT_EQ(markup.GetColorIndex(), -1);
}

TEST(RepresentationTrunkTest, KindTableRows) {
    struct Row {
        std::uint32_t kind;
        std::vector<std::uint32_t> accepted;
    };
    // The function takes a bare kind code, so kinds are covered without building an object of
    // each. Kinds 0 and 1 accept just themselves, the kinds from 3 on also accept 1 and 13, and 14
    // and 15 accept 7 as well. The lists must be in rising order, since the loop collects them
    // that way.
    const std::vector<Row> rows = {
        {0, {0}},           {1, {1}},           {3, {1, 3, 13}},    {4, {1, 4, 13}},     {5, {1, 5, 13}},
        {6, {1, 6, 13}},    {7, {1, 7, 13}},    {8, {1, 8, 13}},    {9, {1, 9, 13}},     {10, {1, 10, 13}},
        {11, {1, 11, 13}},  {12, {1, 12, 13}},  {13, {1, 13}},      {14, {1, 7, 13, 14}}, {15, {1, 7, 13, 15}},
        {16, {1, 13, 16}},
    };
    for (const Row& row : rows) {
        std::vector<std::uint32_t> accepted;
        for (std::uint32_t type = 0; type <= 20; ++type) {
            if (palvex::detail::RepresentationKindAccepts(row.kind, type)) {
                accepted.push_back(type);
            }
        }
        EXPECT_EQ(accepted, row.accepted) << row.kind;
        // No code from 0 to 20 is in every row, so the type common to all kinds has to be asked
        // for separately.
        EXPECT_TRUE(palvex::detail::RepresentationKindAccepts(row.kind, kRkMemoryManageableObjectType));
    }
}

TEST(RepresentationTrunkTest, FlagsLabelsAndClones) {
    RkKRi root;
    // 0x41 has bits 2 and 3 clear, so each step can be followed: 0x41 | 4 = 0x45, and 0x45 | 8 =
    // 0x4D. Clearing one bit has to leave the other one, and the 0x41 part, as they were.
    root.SetFlags(0x41);
    root.SetFlagBit2(1);
    EXPECT_EQ(root.GetFlags(), 0x45u);
    root.SetFlagBit2(0);
    EXPECT_EQ(root.GetFlags(), 0x41u);
    root.SetFlagBit2(1);
    root.SetFlagBit3(1);
    EXPECT_EQ(root.GetFlags(), 0x4Du);
    root.SetFlagBit3(0);
    EXPECT_EQ(root.GetFlags(), 0x45u) << "bit 3 leaves bit value 4";

    root.SetSecondLabel(RkString("second"));
    RkString held("held");
    // A copy taken before GetLabel2 overwrites held. It must still read "held" afterwards, so the
    // call replaces the target's text without reaching other strings copied from it.
    const RkString other = held;
    root.GetLabel2(held);
    EXPECT_EQ(Utf8(held), "second");
    EXPECT_EQ(Utf8(other), "held");

    root.SetLabel(RkString("label"));
    root.SetRootColor(1, 2, 3);
    root.SetIndex(7);
    const RkgCountedPtr<RkKRi> clone(root.Clone());
    EXPECT_EQ(clone->GetType(), 0u);
    EXPECT_EQ(Utf8(*clone->Label()), "label");
    EXPECT_EQ(Utf8(clone->GetSecondLabel()), "second");
    EXPECT_EQ(clone->GetFlags(), root.GetFlags());
    EXPECT_EQ(clone->GetIndex(), 7);
    EXPECT_EQ(clone->RootColor()[2], 3);
    // SetText changes the string that Label returns. The root's label stays "label", which shows
    // that a clone does not share its text with its source.
    clone->SetText(RkString("text"));
    EXPECT_EQ(Utf8(*clone->Label()), "text");
    EXPECT_EQ(Utf8(*root.Label()), "label");

    RkKRiMarkup markup;
    markup.SetLabel(RkString("m"));
    const RkgCountedPtr<RkKRi> markupClone(markup.Clone());
    // Asked through a base pointer, the clone still answers kind 1, so Clone keeps the markup's
    // kind instead of reducing it to a root.
    EXPECT_EQ(markupClone->GetType(), 1u);
    EXPECT_EQ(Utf8(*markupClone->Label()), "m");
}

class RepresentationColourTest : public palvex::test::SessionTest {
protected:
    // Keeps just the colour entries, in the order they were written, so polylines and other
    // entries do not disturb the comparison.
    static std::vector<std::vector<int>> Colours(const RkMarkupTessData& buffer) {
        std::vector<std::vector<int>> colours;
        for (const BufferEntry& e : DecodeBuffer(buffer)) {
            if (e.kind == EntryKind::Color) {
                colours.push_back({e.rgb[0], e.rgb[1], e.rgb[2]});
            }
        }
        return colours;
    }
    // Puts an empty polyline between two colour calls, so that two written colours do not stand
    // next to each other in the buffer. Colours skips the entry it leaves.
    static void Separator(RkMarkupTessData& buffer) {
        buffer.BeginPolyLine();
        buffer.EndPolyLine();
    }
};

TEST_F(RepresentationColourTest, DisciplineWritesOnlyChanges) {
    RkMarkupTessParam parameters;
    // Gives the base text colour {9, 0, 0}, which differs from the 255 that a fresh state's colour
    // starts with, so a written colour can be told from the initial one.
    parameters.BaseTextColor[0] = 9;
    RkKRi root;
    RkMarkupTessData buffer;
    RkKGraphicState state;
    root.ApplyColor(buffer, parameters, state, 0);
    Separator(buffer);
    // The state now holds {9, 0, 0}, so this second call finds nothing to change and writes no
    // entry.
    root.ApplyColor(buffer, parameters, state, 0);
    EXPECT_EQ(Colours(buffer), (std::vector<std::vector<int>>{{9, 0, 0}}));
    ASSERT_NE(state.GetCurrentColor(), nullptr);
    EXPECT_EQ(state.GetCurrentColor()[0], 9);

    RkMarkupTessData forced;
    RkKGraphicState untouched;
    // With a last argument of 1 the colour is written without comparing it to the state and
    // without storing it there. The repeated call therefore writes a second entry, and the state
    // still has no current colour, though GetColor answers with its initial 255.
    root.ApplyColor(forced, parameters, untouched, 1);
    Separator(forced);
    root.ApplyColor(forced, parameters, untouched, 1);
    EXPECT_EQ(Colours(forced).size(), 2u);
    EXPECT_EQ(untouched.GetCurrentColor(), nullptr);
    EXPECT_EQ(untouched.GetColor()[0], 255);
}

TEST_F(RepresentationColourTest, MarkupColourPriority) {
    struct Case {
        std::int32_t forced;
        std::int32_t index;
        std::int32_t text;
        std::vector<int> written;
    };
    // Packed colours hold red in the lowest byte, then green, then blue: 0x0000FF is read back as
    // {255, 0, 0} and 0xFF0000 as {0, 0, 255}.
    const std::int32_t red = 0x0000FF;
    const std::int32_t green = 0x00FF00;
    const std::int32_t blue = 0xFF0000;
    // Each row switches off one more source with -1. The forced colour wins over the markup's
    // index, the index over the default text colour, and BaseTextColor is used when the three are
    // unset.
    const std::vector<Case> cases = {
        {red, green, blue, {255, 0, 0}},
        {-1, green, blue, {0, 255, 0}},
        {-1, -1, blue, {0, 0, 255}},
        {-1, -1, -1, {4, 5, 6}},
    };
    for (const Case& c : cases) {
        RkMarkupTessParam parameters;
        parameters.ForcedTextColor = c.forced;
        parameters.DefaultTextColor = c.text;
        parameters.BaseTextColor[0] = 4;
        parameters.BaseTextColor[1] = 5;
        parameters.BaseTextColor[2] = 6;
        RkKRiMarkup markup;
        markup.SetColorIndex(c.index);
        RkMarkupTessData buffer;
        // A new state for each case keeps the colour of the previous one from suppressing the
        // write.
        RkKGraphicState state;
        markup.ApplyColor(buffer, parameters, state, 0);
        EXPECT_EQ(Colours(buffer), (std::vector<std::vector<int>>{c.written}));
    }

    // The second colour and the override-only rule do nothing when unset.
    RkMarkupTessParam parameters;
    RkKRiMarkup markup;
    RkMarkupTessData buffer;
    RkKGraphicState state;
    markup.ApplySecondColor(buffer, parameters, state, 0);
    markup.ApplyParameterColor(buffer, parameters, state, 0);
    EXPECT_EQ(buffer.Codes().size, 0u);
    // Unpacks to {1, 2, 3}. ApplySecondColor writes it and stores it in the state, so the same
    // value given as the forced colour is no change until the last argument is 1, which adds the
    // second entry.
    parameters.SecondColor = 0x030201;
    markup.ApplySecondColor(buffer, parameters, state, 0);
    parameters.ForcedTextColor = 0x030201;
    Separator(buffer);
    markup.ApplyParameterColor(buffer, parameters, state, 0);
    EXPECT_EQ(Colours(buffer), (std::vector<std::vector<int>>{{1, 2, 3}})) << "equal to the current colour";
    markup.ApplyParameterColor(buffer, parameters, state, 1);
    EXPECT_EQ(Colours(buffer).size(), 2u);

    // Own colour: slot 7's first answer.
    EXPECT_EQ(markup.Color(parameters), parameters.BaseTextColor);
    EXPECT_EQ(markup.GetOwnColor(), nullptr);
    markup.SetOwnColor(0x0A0B0C);
    ASSERT_NE(markup.GetOwnColor(), nullptr);
    EXPECT_EQ(std::vector<int>(markup.Color(parameters), markup.Color(parameters) + 3),
              (std::vector<int>{0x0C, 0x0B, 0x0A}));
    EXPECT_EQ(markup.GetColor()[0], 255) << "the root colour is apart from the own colour";
}

TEST(RepresentationTrunkTest, RtfColourHandOver) {
    RkMarkupTessParam parameters;
    parameters.FixedTextHeight = 3.5f;
    RkKRiMarkup markup;
    // A leftover from an earlier text. CreateTexts has to reset it to 0xFFFFFFFF, the value for no
    // colour, or this markup would take over a colour that its own texts did not set.
    RtfLastTextColor = 0x123456;
    markup.CreateTexts(parameters);
    EXPECT_EQ(markup.GetTextScale(), 3.5f);
    EXPECT_EQ(RtfLastTextColor, 0xFFFFFFFFu);
    markup.TakeRtfTextColor();
    EXPECT_EQ(markup.GetColorIndex(), -1);
    RtfLastTextColor = 0x00FF00;
    markup.TakeRtfTextColor();
    EXPECT_EQ(markup.GetColorIndex(), 0x00FF00);
    RtfLastTextColor = 0x0000FF;
    markup.TakeRtfTextColor();
    EXPECT_EQ(markup.GetColorIndex(), 0x00FF00) << "an index already set stays";
    // The variable is global, so it is put back to no colour for the tests that follow.
    RtfLastTextColor = 0xFFFFFFFFu;
}

TEST(RepresentationTrunkTest, TextScales) {
    struct Case {
        double scale;
        double factor;
        std::uint8_t useFactor;
        float before;
        float after;
    };
    // The result is 10 / divisor, times the factor when its use is switched on: 10 / 2 * 3 = 15,
    // or 5 with the factor off. A scale that is already set, 7 here, is kept. A divisor of 0 or as
    // small as 1e-13 counts as 1, which gives 10 * 2 = 20 in the last row.
    const std::vector<Case> cases = {
        {2.0, 3.0, 1, 0.0f, 15.0f}, {2.0, 3.0, 0, 0.0f, 5.0f}, {4.0, 1.0, 0, 0.0f, 2.5f},
        {4.0, 1.0, 0, 7.0f, 7.0f},  {0.0, 1.0, 1, 0.0f, 10.0f}, {1e-13, 2.0, 1, 0.0f, 20.0f},
    };
    for (const Case& c : cases) {
        RkMarkupTessParam parameters;
        parameters.TextSizeDivisor = c.scale;
        parameters.TextScale = c.factor;
        parameters.UseTextScale = c.useFactor;
        RkKRiMarkup markup;
        markup.SetTextScale(c.before);
        markup.ComputeDefaultTextScale(parameters);
        EXPECT_EQ(markup.GetTextScale(), c.after) << c.scale << " " << c.factor;
    }
    RkMarkupTessParam parameters;
    parameters.TextSizeDivisor = 4.0;
    parameters.UseTextScale = 0;
    parameters.TextScale = 3.0;
    const RkKRiMarkup markup;
    // Symbol texts start from 2 where default texts start from 10: 2 / 4 = 0.5, then 1.5 with the
    // factor 3, and 2 * 3 = 6 when the divisor is 0.
    EXPECT_EQ(markup.ComputeSymbolTextScale(parameters), 0.5f);
    parameters.UseTextScale = 1;
    EXPECT_EQ(markup.ComputeSymbolTextScale(parameters), 1.5f);
    parameters.TextSizeDivisor = 0.0;
    EXPECT_EQ(markup.ComputeSymbolTextScale(parameters), 6.0f) << "no scale counts as 1";
    // A fixed height is returned as it is; neither the factor nor the divisor is applied to it.
    parameters.FixedTextHeight = 2.25f;
    EXPECT_EQ(markup.ComputeSymbolTextScale(parameters), 2.25f);
}

TEST(RepresentationTrunkTest, AnglesPlacementsAndCopies) {
    RkKRiMarkup markup;
    // Without a placement the angle is kept only as the markup's own angle, and GetAngle answers
    // 0. Once there is a placement, the same call shows up in GetAngle.
    markup.SetAngle(30.0f);
    EXPECT_EQ(markup.GetAngle(), 0.0f);
    EXPECT_EQ(markup.GetOwnAngle(), 30.0f);
    EXPECT_EQ(markup.GetPlacementReference(), nullptr);
    // The reference belongs to the placement, so setting one without a placement throws, even when
    // it is null. Further down, with a placement present, null is accepted and clears the
    // reference.
    EXPECT_THROW(markup.SetPlacementReference(RkgCountedPtr<RkMemoryManageableObject>()), RkStrongAssertFailed);
    RkgAxis2Placement out;
    EXPECT_FALSE(markup.GetPlacementAxes(out));

    RkgAxis2Placement axes;
    // The origin's z of 3 and an X direction along y would both read 0 in a standard frame, so the
    // values read back below show that these axes were stored.
    ASSERT_EQ(axes.Initialize(Point3(1, 2, 3), Point3(0, 1, 0), Point3(-1, 0, 0), 0), 0);
    const RkgCountedPtr<RkMemoryManageableObject> reference(new RkKRi());
    markup.SetPlacement(axes, reference);
    EXPECT_TRUE(markup.HasContent());
    EXPECT_EQ(markup.GetPlacementReference(), reference.GetPointer());
    markup.SetAngle(30.0f);
    EXPECT_EQ(markup.GetAngle(), 30.0f);
    ASSERT_TRUE(markup.GetPlacementAxes(out));
    EXPECT_EQ(out.GetOrigin().z, 3.0);
    EXPECT_EQ(out.GetXDirection().y, 1.0);
    RkFontKey key;
    key.Set(3, 1, 2);
    markup.SetFontKey(key);
    markup.SetFrameType(11);
    markup.SetColorIndex(5);

    // The copy constructor gives the copy a main placement of its own, so turning the copy leaves
    // the source at 30. Frame type and colour index come along, but the font key does not: the
    // copy's family index is that of a fresh key.
    RkKRiMarkup copy(markup);
    ASSERT_TRUE(copy.HasContent());
    EXPECT_NE(copy.GetMainPlacement().GetPointer(), markup.GetMainPlacement().GetPointer());
    copy.SetAngle(45.0f);
    EXPECT_EQ(markup.GetAngle(), 30.0f);
    EXPECT_EQ(copy.FontKey()->FontFamilyIndex(), RkFontKey().FontFamilyIndex());
    EXPECT_EQ(copy.GetFrameType(), 11u);
    EXPECT_EQ(copy.GetColorIndex(), 5);
    EXPECT_EQ(copy.GetPlacementReference(), reference.GetPointer()) << "the placement's reference is shared";

    // Assignment keeps the target's placements, colour index and fonts.
    RkKRiMarkup target;
    target.SetColorIndex(9);
    target = markup;
    EXPECT_FALSE(target.HasContent());
    EXPECT_EQ(target.GetColorIndex(), 9);
    EXPECT_EQ(target.GetFrameType(), 11u);

    // A copied placement starts at angle 0; no source placement changes nothing.
    target.CopyPlacementFrom(markup);
    ASSERT_TRUE(target.HasContent());
    EXPECT_EQ(target.GetAngle(), 0.0f);
    EXPECT_EQ(markup.GetAngle(), 30.0f);
    // Copying from a markup without a placement leaves the target's existing one in place.
    target.CopyPlacementFrom(RkKRiMarkup());
    EXPECT_TRUE(target.HasContent());
    target.SetPlacementReference(RkgCountedPtr<RkMemoryManageableObject>());
    EXPECT_EQ(target.GetPlacementReference(), nullptr);
    // target no longer counts, because its reference was set to null just above.
    EXPECT_EQ(reference->GetReferenceCount(), 3u) << "the holder, markup's and copy's placements";
}

class LeaderEndSymbolTest : public palvex::test::SessionTest {};

TEST_F(LeaderEndSymbolTest, SymbolCodes) {
    const double p[3] = {1, 2, 3};
    const double normal[3] = {0, 0, 1};
    // A zero vector stands for no normal or no direction.
    const double none[3] = {0, 0, 0};
    const double along[3] = {1, 0, 0};
    struct Case {
        std::string name;
        std::int32_t code;
        const double* normal;
        const double* direction;
        std::vector<EntryKind> kinds;
    };
    // A cone is written as a cylinder entry inside a matrix, and both inside a fixed-size pair.
    // Code -4 needs a direction for its cone and falls back to a plain symbol without one. Code 0
    // writes an empty fixed-size pair, or nothing at all when the normal is zero.
    const std::vector<Case> cases = {
        {"-1 is the default cone", -1, normal, along,
         {EntryKind::FixedSizeBegin, EntryKind::MatrixBegin, EntryKind::Cylinder, EntryKind::MatrixEnd,
          EntryKind::FixedSizeEnd}},
        {"-5 cone", -5, normal, along,
         {EntryKind::FixedSizeBegin, EntryKind::MatrixBegin, EntryKind::Cylinder, EntryKind::MatrixEnd,
          EntryKind::FixedSizeEnd}},
        {"-4 without direction", -4, normal, none, {EntryKind::Symbol}},
        {"4", 4, normal, along, {EntryKind::Symbol}},
        {"0 with normal", 0, normal, along, {EntryKind::FixedSizeBegin, EntryKind::FixedSizeEnd}},
        {"0 without normal", 0, none, along, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RkMarkupTessData buffer;
        RkKGraphicState state;
        DrawLeaderEndSymbol(buffer, state, p, c.normal, c.direction, c.code, nullptr);
        // The case's position in the list, 0 to 5, names its output. The loop must bind c by
        // reference, or the pointer difference would mean nothing.
        palvex::test::WriteMarkupSvgOfTest(buffer, std::to_string(&c - cases.data()));
        const std::vector<BufferEntry> entries = DecodeBuffer(buffer);
        EXPECT_EQ(KindsOf(entries), c.kinds);
        // Whichever of the two entries comes first carries the anchor point p. The case that
        // writes nothing is skipped, as it has no first entry.
        if (!entries.empty() && (entries[0].kind == EntryKind::FixedSizeBegin || entries[0].kind == EntryKind::Symbol)) {
            ASSERT_EQ(entries[0].raw.size(), 1u);
            EXPECT_EQ(entries[0].raw[0].x, 1.0);
            EXPECT_EQ(entries[0].raw[0].z, 3.0);
        }
    }

    // The symbol entry holds the session pattern of its kind: the -4 cone
    // without a direction draws kind 3's, code 4 its own.
    const auto patternOf = [&](std::int32_t code, const double* direction) {
        RkMarkupTessData buffer;
        RkKGraphicState state;
        DrawLeaderEndSymbol(buffer, state, p, normal, direction, code, nullptr);
        const std::vector<BufferEntry> entries = DecodeBuffer(buffer);
        EXPECT_EQ(KindsOf(entries), std::vector<EntryKind>{EntryKind::Symbol}) << code;
        // A failed EXPECT_EQ does not leave the lambda, so an empty buffer needs a value of its
        // own here instead of reading entries[0].
        return entries.empty() ? 0xFFFFFFFFu : entries[0].value;
    };
    EXPECT_EQ(patternOf(-4, none), patternOf(3, along));
    EXPECT_NE(patternOf(4, along), patternOf(3, along));

    // The -4 cone: its tip at p, base one unit along the direction.
    RkMarkupTessData cone;
    RkKGraphicState state;
    DrawLeaderEndSymbol(cone, state, p, normal, along, -4, nullptr);
    const std::vector<BufferEntry> entries = DecodeBuffer(cone);
    // Stops the test before the fixed positions are read: 1 is the matrix and 2 the cylinder.
    ASSERT_EQ(entries.size(), 5u);
    ASSERT_EQ(entries[2].floats.size(), 3u);
    // The second float, 0, closes the cylinder to a tip, and the third is the unit of length
    // between base and tip.
    EXPECT_EQ(entries[2].floats[0], static_cast<float>(0.258819045102520739));
    EXPECT_EQ(entries[2].floats[1], 0.0f);
    EXPECT_EQ(entries[2].floats[2], 1.0f);
    // The local frame's Z is -direction; translated by -1 along it: the
    // cone's base circle (z = 0) sits at +1 along the direction.
    const RkMatrix& m = entries[1].matrix;
    const Point3 base = m * Point3(0, 0, 0);
    // The matrix is relative to p, which the fixed-size entry already carries, so the tip comes
    // out at x = 0 and not at p's x of 1.
    const Point3 tip = m * Point3(0, 0, 1);
    EXPECT_NEAR(base.x, 1.0, 1e-7);
    EXPECT_NEAR(tip.x, 0.0, 1e-7);
    RkMatrix frame;
    ASSERT_TRUE(frame.SetRotationFromZ(Point3(-1, 0, 0)));
    // frame is a pure rotation. Only elements 0 to 11 are compared with it, because the shift of
    // -1 sits in the later ones and was checked through base and tip.
    for (int k = 0; k < 12; ++k) {
        EXPECT_EQ(entries[1].floats[k], static_cast<float>(frame[k])) << k;
    }

    // The symbol kind 4 goes through the state's placement.
    RkMarkupTessData moved;
    RkKGraphicState translated;
    translated.Translate(10, 0, 0);
    DrawLeaderEndSymbol(moved, translated, p, normal, along, 4, nullptr);
    // The state's shift is added to the anchor before it is written: 1 + 10 = 11.
    EXPECT_EQ(DecodeBuffer(moved)[0].raw[0].x, 11.0);
}

TEST_F(LeaderEndSymbolTest, ColourOnlyWhenItDiffers) {
    const double p[3] = {0, 0, 0};
    const double normal[3] = {0, 0, 1};
    const std::uint8_t red[3] = {255, 0, 0};
    RkMarkupTessData buffer;
    RkKGraphicState state;
    DrawLeaderEndSymbol(buffer, state, p, normal, normal, 4, red);
    // The first call leaves red in the state, so this one adds a symbol but no second colour
    // entry.
    DrawLeaderEndSymbol(buffer, state, p, normal, normal, 4, red);
    EXPECT_EQ(CountKind(DecodeBuffer(buffer), EntryKind::Color), 1u);
    EXPECT_EQ(CountKind(DecodeBuffer(buffer), EntryKind::Symbol), 2u);
}

TEST_F(LeaderEndSymbolTest, LineStyleColours) {
    // -1 is no colour component, so an array left alone can be told from one filled with black.
    float rgb[3] = {-1, -1, -1};
    // For an unknown style this variant returns false and leaves the array as it was, while
    // GetLineStyleColor falls back to the default style.
    EXPECT_FALSE(GetDefinedLineStyleColor(0xFFFF, rgb));
    EXPECT_EQ(rgb[0], -1.0f);
    GetLineStyleColor(0xFFFF, rgb);
    EXPECT_EQ(rgb[0], 0.0f) << "the default style's colour: black";

    RkStepSession& session = palvex::detail::RequireSession();
    const std::uint32_t red = session.Colors().StoreColor(1.0f, 0.0f, 0.0f);
    RkgArray<float> solid;
    solid.Append(1000000.0f);
    solid.Append(0.0f);
    const RkCategory1LineStyle style(red, false, solid, 0.5f, 0xFF, false);
    // The lookups take only an index and search the session, so both the colour and the style
    // using it must be stored there first.
    const std::uint16_t index = session.LineStyles().FindOrAdd(style, nullptr);
    float found[3] = {-1, -1, -1};
    ASSERT_TRUE(GetDefinedLineStyleColor(index, found));
    EXPECT_EQ(found[0], 1.0f);
    EXPECT_EQ(found[1], 0.0f);
    GetLineStyleColor(index, rgb);
    EXPECT_EQ(rgb[0], 1.0f);
}

}  // namespace
