// The markup tessellation entries: null requests, the representation form's
// stamping of label, flag bits and reference point, frame standards, leader
// buffers and the embedded-drawings flag.

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <vector>

#include "base/RkString.h"
#include "base/standards/RkStandard.h"
#include "markup/RkMarkupLeader.h"
#include "markup/RkMarkupTessData.h"
#include "markup/RkMarkupTessParam.h"
#include "markup/RkMarkupTessScope.h"
#include "markup/kinds/RkMarkupDimension.h"
#include "markup/kinds/RkMarkupGraphics.h"
#include "markup/kinds/RkMarkupRichText.h"
#include "markup/kinds/RkMarkupText.h"
#include "markup/representation/graphics/RkKRiGraphicsText.h"
#include "base/RkGraphics.h"
#include "markup/representation/RkKGraphicState.h"
#include "markup/representation/RkKRiLink.h"
#include "support/MarkupBufferEntries.h"
#include "support/MarkupFixtures.h"
#include "support/SessionTest.h"

namespace {

using palvex::test::DecodeBuffer;
using palvex::test::EntryKind;
using BufferPtr = RkgCountedPtr<RkMarkupTessData>;

// A link that draws one polyline and answers a reference point when given one.
class DrawingLink : public RkKRiLink {
public:
    // The points go through the state's transform before they are stored, so the test can see from
    // the buffer whether a matrix was applied. The counter tells how many requests really drew.
    void GenerateGraphics(RkMarkupTessData& buffer, RkMarkupTessParam& /*parameters*/,
                          RkKGraphicState& state) override {
        buffer.BeginPolyLine();
        for (const Point3& p : {Point3(0, 0, 0), Point3(2, 1, 0)}) {
            // The three coordinates are copied into a Point3 before the next TransformPoint call,
            // so the returned pointer is not used beyond one pass.
            const double* q = state.TransformPoint(p.x, p.y, p.z);
            buffer.AddPolyLinePoint(Point3(q[0], q[1], q[2]));
        }
        buffer.EndPolyLine();
        ++drawn;
    }
    // Without a reference the answer is false and the output point is left as it was.
    bool ComputeReferencePoint(Point3& out, const RkMarkupTessParam& /*parameters*/,
                               RkKGraphicState& /*state*/) override {
        if (!hasReference) {
            return false;
        }
        out = reference;
        return true;
    }
    bool hasReference = false;
    Point3 reference;
    int drawn = 0;
};

class TessEntriesTest : public palvex::test::SessionTest {
protected:
    // Stands for an earlier drawing. Its points, starting at (5, 5, 5), differ from those the test
    // link draws, so a test can tell whether old content is still there.
    static BufferPtr Drawn() {
        BufferPtr buffer(new RkMarkupTessData);
        buffer->BeginPolyLine();
        buffer->AddPolyLinePoint(Point3(5, 5, 5));
        buffer->AddPolyLinePoint(Point3(6, 6, 6));
        buffer->EndPolyLine();
        return buffer;
    }
};

TEST_F(TessEntriesTest, NullRequestsAnswer200AndLeaveTheBuffer) {
    RkMarkupTessScope scope;
    RkMarkupTessParam parameters;
    BufferPtr buffer = Drawn();
    // The pointer and the code count are both noted: the first shows that the buffer object was
    // not replaced, the second that it was not emptied or drawn on.
    const RkMarkupTessData* before = buffer.GetPointer();
    const std::uint32_t codes = buffer->Codes().size;
    RkgCountedPtr<RkKRi> representation;
    // The cast selects the overload that takes a markup; the representation overload gets an empty
    // counted pointer further down.
    EXPECT_EQ(scope.ComputeMarkupTessellation(static_cast<RkMarkup*>(nullptr), parameters, buffer, false), 200);
    EXPECT_EQ(scope.ComputeMarkupTessellation(static_cast<RkMarkup*>(nullptr), parameters, buffer, representation,
                                              true),
              200);
    EXPECT_EQ(scope.ComputeMarkupTessellation(RkgCountedPtr<RkKRi>(), parameters, buffer, false), 200);
    EXPECT_EQ(buffer.GetPointer(), before);
    EXPECT_EQ(buffer->Codes().size, codes);
    EXPECT_FALSE(representation);

    BufferPtr none;
    // A null request must not create a buffer either, so the empty pointer stays empty.
    EXPECT_EQ(scope.ComputeMarkupTessellation(RkgCountedPtr<RkKRi>(), parameters, none, false), 200);
    EXPECT_FALSE(none);
}

TEST_F(TessEntriesTest, RepresentationFormDrawsAndStamps) {
    RkgCountedPtr<DrawingLink> link(new DrawingLink);
    link->SetSecondLabel(RkString(u"Note 7"));
    // The reference point is what becomes the buffer's anchor, as long as the request does not
    // skip it.
    link->hasReference = true;
    link->reference = Point3(1, 2, 3);
    RkMarkupTessParam parameters;
    parameters.Matrix.At(0, 3) = 10.0;  // translation x 10, applied by default

    BufferPtr buffer = Drawn();
    const RkMarkupTessData* kept = buffer.GetPointer();
    ASSERT_EQ(RkMarkupTessScope().ComputeMarkupTessellation(link, parameters, buffer, false), 0);
    EXPECT_EQ(buffer.GetPointer(), kept) << "an existing buffer is emptied and kept";
    const std::vector<palvex::test::BufferEntry> entries = DecodeBuffer(*buffer);
    ASSERT_EQ(entries.size(), 1u) << "the old drawing is gone";
    ASSERT_EQ(entries[0].kind, EntryKind::PolyLine);
    ASSERT_EQ(entries[0].raw.size(), 2u);
    // The link's second point has x 2, and 2 + 10 = 12. Had the matrix been left out it would be
    // 2, and had it been applied twice, 22.
    EXPECT_EQ(entries[0].raw[1].x, 12.0f) << "the parameter's matrix places the drawing";
    EXPECT_EQ(palvex::test::Utf8(buffer->GetLabel()), "Note 7");
    EXPECT_TRUE(buffer->HasAnchor());
    EXPECT_EQ(buffer->GetAnchor().z, 3.0);

    // Skip reference point: the flag as created; without apply-matrix the
    // drawing is not moved.
    BufferPtr fresh;
    parameters.ApplyMatrix = 0;
    // The buffer pointer is empty here, so the call has to create the buffer itself. The last
    // argument skips the reference point, although the link could answer one.
    ASSERT_EQ(RkMarkupTessScope().ComputeMarkupTessellation(link, parameters, fresh, true), 0);
    ASSERT_TRUE(fresh);
    EXPECT_FALSE(fresh->HasAnchor());
    EXPECT_EQ(DecodeBuffer(*fresh).at(0).raw.at(1).x, 2.0f);
    // One drawing for each of the two requests: the representation is asked again every time and
    // no earlier result is reused.
    EXPECT_EQ(link->drawn, 2);
}

TEST_F(TessEntriesTest, FlagBits) {
    // frame flag, options, flag B, representation flags, bits before -> bits after.
    const struct {
        std::uint8_t frame;
        // Bit 8 of the result depends on two options: it is set when option 4 is clear, or when
        // option 2 is set. Only option 4 without option 2 clears it.
        std::uint8_t options;
        std::uint8_t flagB;
        // Flags of the representation itself. The value 8 marks it hidden and comes out as bit 1
        // of the buffer.
        std::uint32_t flags;
        // The bits on the buffer before the request. With 0x1B all four written bits are preset,
        // so a bit that was only ever added and never cleared would show up.
        std::uint8_t before;
        std::uint8_t after;
    } rows[] = {
        {1, 0, 0, 0, 0x00, 0x02 | 0x08},           // framed, option 4 clear: 8 set
        {0, 0, 0, 0, 0x1B, 0x08},                  // every written bit rewritten
        {1, 4, 0, 0, 0x08, 0x02},                  // option 4 set, 2 clear: 8 clear
        {0, 4 | 2, 0, 0, 0x00, 0x08},              // option 4 and 2: 8 set
        {0, 0, 1, 0, 0x00, 0x08 | 0x10},           // flag B
        {0, 0, 0, 8, 0x00, 0x01 | 0x08},           // hidden
        {0, 0, 0, 0, 0x24, 0x24 | 0x08},           // bits 4 and 32 are not written here
    };
    for (const auto& row : rows) {
        RkgCountedPtr<DrawingLink> link(new DrawingLink);
        link->SetFrameFlag(row.frame);
        link->SetFlags(row.flags);
        RkMarkupTessParam parameters;
        parameters.Options = row.options;
        parameters.MarkupFlagB = row.flagB;
        BufferPtr buffer(new RkMarkupTessData);
        // The buffer must exist before the request to carry old bits into it. Its drawing is
        // replaced, but bits outside 1, 2, 8 and 16 survive: 0x24 becomes 0x2C.
        buffer->SetBehaviour(row.before);
        ASSERT_EQ(RkMarkupTessScope().ComputeMarkupTessellation(link, parameters, buffer, true), 0);
        // The small fields are cast to int in the message because a stream prints an 8-bit integer
        // as a character.
        EXPECT_EQ(buffer->GetBehaviour(), row.after)
            << "frame " << int(row.frame) << " options " << int(row.options) << " flags " << row.flags;
    }
}

TEST_F(TessEntriesTest, SetFrameStandard) {
    RkMarkupTessParam parameters;
    // A null standard is refused with -1 and nothing is stored.
    EXPECT_EQ(RkMarkupTessScope::SetFrameStandard(nullptr, parameters), -1);
    EXPECT_EQ(parameters.FrameStandard, nullptr);

    // Without the entry: stored, the definitions unchanged.
    RkgCountedPtr<RkStandard> earlier(new RkStandard);
    // Slot 3 is filled beforehand so that the test can see whether a standard without frame
    // definitions clears or overwrites the table.
    parameters.SetFrameDefinition(3, earlier.GetPointer());
    RkgCountedPtr<RkStandard> plain(new RkStandard);
    EXPECT_EQ(RkMarkupTessScope::SetFrameStandard(plain.GetPointer(), parameters), 0);
    EXPECT_EQ(parameters.FrameStandard, plain.GetPointer());
    EXPECT_EQ(parameters.GetFrameDefinition(3), earlier.GetPointer());

    // 300 children: the first 255 stored in order.
    RkgCountedPtr<RkStandard> standard(new RkStandard);
    RkgCountedPtr<RkStandardGeneral> frames(new RkStandardGeneral);
    // The definitions are found through a child with this name; the standard named plain above has
    // no such child.
    frames->SetName(RkString(u"FramesDefinition"));
    for (int i = 0; i < 300; ++i) {
        frames->AddStandard(RkgCountedPtr<RkStandard>(new RkStandard));
    }
    // A second counted pointer is made from the raw pointer while frames still holds the object.
    // This works because both share one count, and frames stays usable below.
    standard->AddStandard(RkgCountedPtr<RkStandard>(frames.GetPointer()));
    EXPECT_EQ(RkMarkupTessScope::SetFrameStandard(standard.GetPointer(), parameters), 0);
    EXPECT_EQ(parameters.FrameStandard, standard.GetPointer());
    // Slot 3 now holds the new child instead of the earlier standard, so a standard with
    // definitions does overwrite. 254 is the last slot filled.
    for (const int i : {0, 3, 254}) {
        EXPECT_EQ(parameters.GetFrameDefinition(i), frames->GetStandard(i)) << i;
    }
    // Child 255 exists in the standard but is beyond the 255 that are taken, so its slot answers
    // null.
    EXPECT_EQ(parameters.GetFrameDefinition(255), nullptr);
}

TEST_F(TessEntriesTest, LeaderBuffersHandedOver) {
    // The new markup is passed as a raw pointer, and the returned counted pointer becomes its
    // owner. The leaders start without a tessellation buffer.
    auto withLeaders = [](RkMarkup* markup, int count) {
        for (int i = 0; i < count; ++i) {
            markup->AddLeader(new RkMarkupLeader);
        }
        return RkgCountedPtr<RkMarkup>(markup);
    };
    auto angle = [&](int leaders) {
        auto* dimension = new RkMarkupDimension;
        // Kind 4 is the one with a rule of its own in the hand-over: buffer i goes to leader i +
        // 1, and leader 0 is passed over.
        dimension->dimensionKind = 4;
        return withLeaders(dimension, leaders);
    };
    RkMarkupTessDataList two;
    two.Append(BufferPtr(new RkMarkupTessData));
    two.Append(BufferPtr(new RkMarkupTessData));
    // Lists the buffer of each leader in leader order, with a null where a leader has none, so one
    // comparison covers both the order and the gaps.
    auto held = [](const RkgCountedPtr<RkMarkup>& markup) {
        std::vector<const RkMarkupTessData*> buffers;
        for (std::uint32_t i = 0; i < markup->Leaders().size; ++i) {
            buffers.push_back(markup->Leaders().data[i]->GetTessellation().GetPointer());
        }
        return buffers;
    };
    // Raw pointers are enough for comparing, since the list holds both buffers until the test
    // ends.
    const RkMarkupTessData* b0 = two.data[0].GetPointer();
    const RkMarkupTessData* b1 = two.data[1].GetPointer();

    // An angle with three leaders: leaders 1 and 2, leader 0 none.
    RkgCountedPtr<RkMarkup> markup = angle(3);
    // Two buffers need three leaders here, because the first leader gets none.
    EXPECT_EQ(RkMarkupTessScope::HandOverLeaderBuffers(*markup, two), 0);
    EXPECT_EQ(held(markup), (std::vector<const RkMarkupTessData*>{nullptr, b0, b1}));
    // A second hand-over finds leader 1 taken.
    EXPECT_EQ(RkMarkupTessScope::HandOverLeaderBuffers(*markup, two), -1);

    // With two leaders nothing.
    markup = angle(2);
    // Leader 1 exists and is free, yet it gets nothing: the leader count is checked before the
    // first buffer is handed over.
    EXPECT_EQ(RkMarkupTessScope::HandOverLeaderBuffers(*markup, two), -1);
    EXPECT_EQ(held(markup), (std::vector<const RkMarkupTessData*>{nullptr, nullptr}));

    // A null second buffer: leader 1 has its buffer, leader 2 none.
    RkMarkupTessDataList withNull;
    withNull.Append(two.data[0]);
    withNull.Append(BufferPtr());
    markup = angle(3);
    // The null is met only after the first buffer has been given away, and that step is not
    // undone. An answer of -1 therefore does not mean that the leaders are unchanged.
    EXPECT_EQ(RkMarkupTessScope::HandOverLeaderBuffers(*markup, withNull), -1);
    EXPECT_EQ(held(markup), (std::vector<const RkMarkupTessData*>{nullptr, b0, nullptr}));

    // Any other markup: leader i gets buffer i, as far as both go.
    markup = withLeaders(new RkMarkupText, 3);
    // Three leaders and two buffers: the hand-over stops after two, leader 2 stays without a
    // buffer, and the answer is still 0.
    EXPECT_EQ(RkMarkupTessScope::HandOverLeaderBuffers(*markup, two), 0);
    EXPECT_EQ(held(markup), (std::vector<const RkMarkupTessData*>{b0, b1, nullptr}));
    markup = withLeaders(new RkMarkupText, 1);
    // The surplus buffer is ignored and does not count as a failure.
    EXPECT_EQ(RkMarkupTessScope::HandOverLeaderBuffers(*markup, two), 0);
    EXPECT_EQ(held(markup), (std::vector<const RkMarkupTessData*>{b0}));
    // A dimension of another type follows the general rule.
    auto* distance = new RkMarkupDimension;
    // Two leaders are enough for this kind, where the angle above refused the same number.
    distance->dimensionKind = 0;
    markup = withLeaders(distance, 2);
    EXPECT_EQ(RkMarkupTessScope::HandOverLeaderBuffers(*markup, two), 0);
    EXPECT_EQ(held(markup), (std::vector<const RkMarkupTessData*>{b0, b1}));
}

TEST_F(TessEntriesTest, EmbeddedFlagIsBitFour) {
    RkMarkupTessData buffer;
    buffer.SetBehaviour(0x21);
    // 0x21 has bits outside the embedded flag, which must survive both calls: 0x21 | 0x04 = 0x25.
    // Setting the flag twice shows that the bit is neither toggled nor added, which would give
    // 0x21 or 0x29.
    RkMarkupTessScope::SetEmbeddedFlag(buffer, true);
    EXPECT_EQ(buffer.GetBehaviour(), 0x25);
    RkMarkupTessScope::SetEmbeddedFlag(buffer, true);
    EXPECT_EQ(buffer.GetBehaviour(), 0x25);
    RkMarkupTessScope::SetEmbeddedFlag(buffer, false);
    EXPECT_EQ(buffer.GetBehaviour(), 0x21);
}

}  // namespace

namespace {

TEST_F(TessEntriesTest, DryRunLeavesTheBuffer) {
    RkMarkupTessScope scope;
    RkMarkupTessParam parameters;
    RkgCountedPtr<RkMarkupText> text(new RkMarkupText);
    text->lines.Append(RkString(u"ABCD"));
    (void)text->SetPosition(palvex::test::Position2d(10, 20));
    RkgCountedPtr<RkMarkup> plain(new RkMarkup);

    // markup, buffer given -> answer.
    const struct {
        const char* what;
        RkMarkup* markup;
        bool buffer;
        // The expected answer separates the two refusals: 200 for a markup that has no text form,
        // -1 for a missing buffer.
        std::int32_t status;
    } rows[] = {{"text", text.GetPointer(), true, 0},
                {"no text kind", plain.GetPointer(), true, 200},
                {"null buffer", text.GetPointer(), false, -1}};
    for (const auto& row : rows) {
        BufferPtr buffer = row.buffer ? Drawn() : BufferPtr();
        // Full copies of both arrays are kept, because comparing sizes alone would miss a change
        // that leaves the length the same.
        std::vector<std::uint32_t> codes;
        std::vector<float> floats;
        if (buffer) {
            codes.assign(buffer->Codes().data, buffer->Codes().data + buffer->Codes().size);
            floats.assign(buffer->Floats().data, buffer->Floats().data + buffer->Floats().size);
        }
        // A recognisable object is placed in the output, so the test can see that a dry run does
        // not replace it, not even when it answers 0.
        RkgCountedPtr<RkKRi> out(new RkKRiLink);
        const RkKRi* before = out.GetPointer();
        // The last argument asks for the dry run: the request is judged and answered, but no
        // result is handed out.
        EXPECT_EQ(scope.ComputeMarkupTessellation(row.markup, parameters, buffer, out, true), row.status) << row.what;
        EXPECT_EQ(out.GetPointer(), before) << row.what;
        // The missing buffer must not be created on the way to the failure.
        EXPECT_EQ(bool(buffer), row.buffer) << row.what;
        if (buffer) {
            EXPECT_EQ(std::vector<std::uint32_t>(buffer->Codes().data, buffer->Codes().data + buffer->Codes().size),
                      codes)
                << row.what;
            EXPECT_EQ(std::vector<float>(buffer->Floats().data, buffer->Floats().data + buffer->Floats().size),
                      floats)
                << row.what;
        }
    }
}

TEST_F(TessEntriesTest, TextRepresentationBuiltForTexts) {
    RkMarkupTessParam parameters;
    RkgCountedPtr<RkMarkupText> text(new RkMarkupText);
    text->lines.Append(RkString(u"ABCD"));
    (void)text->SetPosition(palvex::test::Position2d(10, 20));
    RkgCountedPtr<RkKRi> built;
    ASSERT_EQ(RkMarkupTessScope::BuildTextRepresentation(RkgCountedPtr<RkMarkup>(text.GetPointer()), parameters,
                                                         built),
              0);
    ASSERT_TRUE(built);
    EXPECT_EQ(built->GetType(), 7u);
    // The representation refers back to the very markup it was built from, not to a copy.
    EXPECT_EQ(static_cast<RkKRiMarkup&>(*built).GetSourceMarkup().GetPointer(), text.GetPointer());
    EXPECT_EQ(parameters.Options, 0) << "no parameter field written";

    RkgCountedPtr<RkKRi> none;
    // A markup without text is no failure here: the answer is 0 and the pointer stays empty. A
    // caller has to test the pointer as well as the status.
    EXPECT_EQ(RkMarkupTessScope::BuildTextRepresentation(RkgCountedPtr<RkMarkup>(new RkMarkup), parameters, none), 0);
    EXPECT_FALSE(none);
}

TEST_F(TessEntriesTest, RichTextGraphicsGetAGraphicsTextForTheDryRun) {
    RkMarkupTessParam parameters;
    RkgCountedPtr<RkMarkupRichTextGraphics> graphics(new RkMarkupRichTextGraphics);
    RkgCountedPtr<RkKRi> built;
    ASSERT_EQ(RkMarkupTessScope::BuildTextRepresentation(RkgCountedPtr<RkMarkup>(graphics.GetPointer()), parameters,
                                                         built),
              0);
    ASSERT_TRUE(built);
    // The exact class matters here, so it is checked with a dynamic cast, which gives null for any
    // other kind of representation.
    EXPECT_NE(dynamic_cast<RkKRiGraphicsText*>(built.GetPointer()), nullptr);
    EXPECT_EQ(static_cast<RkKRiMarkup&>(*built).GetSourceMarkup().GetPointer(), graphics.GetPointer());
}

// A note "ABCD" at (10, 20), framed, with one leader from (0, 0).
RkgCountedPtr<RkMarkupText> FramedNote(std::uint16_t flagWord = 0, std::uint16_t secondFlagWord = 0) {
    RkgCountedPtr<RkMarkupText> text(new RkMarkupText);
    text->lines.Append(RkString(u"ABCD"));
    (void)text->SetPosition(palvex::test::Position2d(10, 20));
    // A frame type other than 0 makes the note framed, which the tests see as bit 2 on the buffer.
    text->frameType = 1;
    text->frameAttachCode = 11;
    // Bit 0x0001 of this word turns on option 4 and bit 0x0002 option 2. In the second word,
    // 0x0100 turns on flag B.
    text->flagWord = flagWord;
    text->secondFlagWord = secondFlagWord;
    (void)text->AddLeader(palvex::test::Leader({{0, 0}}).GetPointer());
    return text;
}

TEST_F(TessEntriesTest, MarkupFormFlagBits) {
    // Names for the bits of the buffer's behaviour byte. A framed note that is shown gives 2 + 8 +
    // 32 = 42.
    constexpr std::uint8_t hidden = 1, framed = 2, embedded = 4, frameDrawn = 8, flagB = 16, notNoa = 32;
    auto hiddenNote = [] {
        RkgCountedPtr<RkMarkupText> note = FramedNote();
        auto* data = new RkSpecificBaseData(0, RkString(u"n"), 3, RkGraphics::kNoIndex);
        // Behaviour 0 on the base data is what hides the note. The note itself is the same framed
        // note as in the first row, so only the hidden bit may differ.
        data->SetBehaviour(0);
        note->SetSpecificBaseData(data);
        return RkgCountedPtr<RkMarkup>(note.GetPointer());
    };
    // This kind has no frame set and is the one row without bit 32, so only the frame-drawn bit
    // remains: option 4 is clear, and that bit does not ask whether there is a frame.
    auto noa = [] {
        RkgCountedPtr<RkMarkupNoa> n(new RkMarkupNoa);
        n->alternativeTexts.Append(RkString(u"ABCD"));
        (void)n->SetPosition(palvex::test::Position2d(10, 20));
        return RkgCountedPtr<RkMarkup>(n.GetPointer());
    };
    const struct {
        const char* what;
        RkgCountedPtr<RkMarkup> markup;
        std::uint8_t expected;
    } rows[] = {
        {"shown framed note", RkgCountedPtr<RkMarkup>(FramedNote().GetPointer()), framed | frameDrawn | notNoa},
        // Bit 0 of the flag word sets option 4, whose frame bit follows option 2 (flag-word bit value 2).
        {"option 4 set, 2 clear", RkgCountedPtr<RkMarkup>(FramedNote(0x0001).GetPointer()), framed | notNoa},
        {"option 4 and 2 set", RkgCountedPtr<RkMarkup>(FramedNote(0x0003).GetPointer()),
         framed | frameDrawn | notNoa},
        {"flag B", RkgCountedPtr<RkMarkup>(FramedNote(0, 0x0100).GetPointer()),
         framed | frameDrawn | flagB | notNoa},
        {"hidden graphics", hiddenNote(), hidden | framed | frameDrawn | notNoa},
        {"rich-text note", noa(), frameDrawn},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        RkMarkupTessScope scope;
        RkMarkupTessParam parameters;
        BufferPtr buffer;
        RkgCountedPtr<RkKRi> out;
        // Both outputs start empty and the run is a real one, so buffer and representation have to
        // be created by the call.
        ASSERT_EQ(scope.ComputeMarkupTessellation(row.markup.GetPointer(), parameters, buffer, out, false), 0);
        ASSERT_TRUE(buffer);
        ASSERT_TRUE(out);
        // The embedded bit is masked out here and checked by itself in the next line, so a failure
        // tells which part went wrong.
        EXPECT_EQ(buffer->GetBehaviour() & ~embedded, row.expected);
        EXPECT_EQ(buffer->GetBehaviour() & embedded, 0);
        EXPECT_GT(buffer->Codes().size, 0u);
    }
}

TEST_F(TessEntriesTest, NewRequestStartsFromAnEmptyBufferUnlessRetained) {
    // Looks for the exact first point of the old drawing. Comparing with == is fine because 5 is
    // exact in floating point.
    auto hasOld = [](const RkMarkupTessData& buffer) {
        for (const auto& e : DecodeBuffer(buffer)) {
            for (const Point3& p : e.raw) {
                if (p.x == 5.0 && p.y == 5.0 && p.z == 5.0) {
                    return true;
                }
            }
        }
        return false;
    };
    for (const bool retained : {false, true}) {
        SCOPED_TRACE(retained);
        RkgCountedPtr<RkMarkupText> note = FramedNote();
        BufferPtr old = Drawn();
        // Bit 4 on the buffer decides: when it is set the old content is kept, and when it is
        // clear the drawing is replaced.
        old->SetBehaviour(retained ? 0x04 : 0x00);
        note->SetTessellation(old.GetPointer());
        const std::uint32_t codes = old->Codes().size;
        RkMarkupTessParam parameters;
        // This goes through the markup itself instead of the scope, using the buffer the markup
        // already holds.
        ASSERT_EQ(note->Tessellate(&parameters, 0), 0u);
        EXPECT_EQ(note->GetTessellation(), old) << "the buffer object survives";
        EXPECT_EQ(hasOld(*old), retained);
        if (retained) {
            // An unchanged count shows that nothing was drawn on top of the retained content.
            EXPECT_EQ(old->Codes().size, codes);
            // Label and flag bits are written on it all the same.
            EXPECT_EQ(old->GetBehaviour(), 0x04 | 0x02 | 0x08 | 0x20);
        }
    }
}

TEST_F(TessEntriesTest, RepresentationLeftForTheCallerAndRedrawnTheSame) {
    RkMarkupTessScope scope;
    RkgCountedPtr<RkMarkupText> note = FramedNote();
    RkMarkupTessParam parameters;
    BufferPtr first;
    // The pointer starts with another object, so type 7 below proves that a real run replaces it,
    // where a dry run leaves it.
    RkgCountedPtr<RkKRi> out(new RkKRiLink);
    ASSERT_EQ(scope.ComputeMarkupTessellation(note.GetPointer(), parameters, first, out, false), 0);
    ASSERT_TRUE(out);
    EXPECT_EQ(out->GetType(), 7u);
    BufferPtr again;
    // The representation left by the first call is enough to draw again without the markup. Only
    // the sizes are compared, so this shows the same amount of output and not equal values.
    ASSERT_EQ(scope.ComputeMarkupTessellation(out, parameters, again, false), 0);
    EXPECT_EQ(again->Codes().size, first->Codes().size);
    EXPECT_EQ(again->Floats().size, first->Floats().size);
}

TEST_F(TessEntriesTest, SeparateBuffersHandOverOnlyThisMarkupsLeaders) {
    RkMarkupTessScope scope;
    RkMarkupTessParam parameters;
    // With this set, each leader is drawn into a buffer of its own. The buffers are collected in
    // the parameters and then handed to the markup's leaders.
    parameters.SeparateBuffers = 1;
    RkgCountedPtr<RkMarkupText> two = FramedNote();
    (void)two->AddLeader(palvex::test::Leader({{30, 0}}).GetPointer());
    BufferPtr buffer;
    ASSERT_EQ(scope.ComputeMarkupTessellation(two.GetPointer(), parameters, buffer, false), 0);
    // ASSERT is needed because the next lines index both elements.
    ASSERT_EQ(parameters.LeaderBuffers.size, 2u);
    // The leaders of this note keep both buffers alive after the list is refilled. Their addresses
    // cannot be reused by later buffers, which makes the inequality checks below meaningful.
    const RkMarkupTessData* firstOfTwo = parameters.LeaderBuffers.data[0].GetPointer();
    const RkMarkupTessData* secondOfTwo = parameters.LeaderBuffers.data[1].GetPointer();
    EXPECT_EQ(two->Leaders().data[0]->GetTessellation().GetPointer(), firstOfTwo);
    EXPECT_EQ(two->Leaders().data[1]->GetTessellation().GetPointer(), secondOfTwo);

    RkgCountedPtr<RkMarkupText> one = FramedNote();
    BufferPtr other;
    ASSERT_EQ(scope.ComputeMarkupTessellation(one.GetPointer(), parameters, other, false), 0);
    // The same parameters are used again and the list has one entry, not three: every request that
    // draws starts the list anew.
    EXPECT_EQ(parameters.LeaderBuffers.size, 1u);
    const RkMarkupTessData* handed = one->Leaders().data[0]->GetTessellation().GetPointer();
    EXPECT_NE(handed, nullptr);
    EXPECT_NE(handed, firstOfTwo);
    EXPECT_NE(handed, secondOfTwo);

    // An unplaced rich-text note draws nothing, its leaders included: its
    // leader gets no buffer of the markups before.
    RkgCountedPtr<RkMarkupNoa> unplaced(new RkMarkupNoa);
    unplaced->alternativeTexts.Append(RkString(u"X"));
    (void)unplaced->AddLeader(RkgCountedPtr<RkMarkupLeader>(new RkMarkupLeader).GetPointer());
    // The two-leader note is drawn again to leave two buffers in the shared list, which the
    // unplaced note must then not pick up.
    ASSERT_EQ(scope.ComputeMarkupTessellation(two.GetPointer(), parameters, buffer, false), 0);
    ASSERT_EQ(parameters.LeaderBuffers.size, 2u);
    BufferPtr fourth;
    (void)scope.ComputeMarkupTessellation(unplaced.GetPointer(), parameters, fourth, false);
    EXPECT_FALSE(unplaced->Leaders().data[0]->GetTessellation());

    // A markup that draws no leader hands over nothing of the one before.
    RkgCountedPtr<RkMarkupText> bare(new RkMarkupText);
    bare->lines.Append(RkString(u"X"));
    (void)bare->SetPosition(palvex::test::Position2d(0, 0));
    BufferPtr third;
    ASSERT_EQ(scope.ComputeMarkupTessellation(bare.GetPointer(), parameters, third, false), 0);
    // The loop accepts an empty list; what counts is that the buffer of the earlier note is not in
    // it.
    for (std::uint32_t i = 0; i < parameters.LeaderBuffers.size; ++i) {
        EXPECT_NE(parameters.LeaderBuffers.data[i].GetPointer(), handed);
    }
}

TEST_F(TessEntriesTest, DamagedMarkupAnswersFailureWithAnEmptyBuffer) {
    RkMarkupTessScope scope;
    // Null first leaders, as a damaged read leaves them (AddLeader refuses
    // one), on a note and on a graphics markup.
    RkgCountedPtr<RkMarkupText> note = FramedNote();
    RkgCountedPtr<RkMarkupGraphics> graphics(new RkMarkupGraphics);
    (void)graphics->SetPosition(palvex::test::Position2d(0, 0));
    // Both elements are cast to the base pointer because a braced list in a range loop needs one
    // common type.
    for (RkMarkup* markup : {static_cast<RkMarkup*>(note.GetPointer()), static_cast<RkMarkup*>(graphics.GetPointer())}) {
        // Leaders() gives read-only access and AddLeader refuses a null, so the constness is cast
        // away to put one at the front.
        const_cast<RkgArray<RkgCountedPtr<RkMarkupLeader>>&>(markup->Leaders())
            .InsertAt(0, RkgCountedPtr<RkMarkupLeader>());
        RkMarkupTessParam parameters;
        BufferPtr buffer = Drawn();
        // Starts at 0 so that the expected -1 can only come from the call.
        std::int32_t status = 0;
        EXPECT_NO_THROW(status = scope.ComputeMarkupTessellation(markup, parameters, buffer, false));
        EXPECT_EQ(status, -1);
        // The buffer object stays but its old drawing is gone. A null request, by contrast,
        // answers 200 and leaves the drawing alone.
        ASSERT_TRUE(buffer);
        EXPECT_EQ(buffer->Codes().size, 0u);
        EXPECT_EQ(buffer->Floats().size, 0u);
    }

    // A view over the damaged note and a good one frames the good one alone.
    RkgCountedPtr<RkMarkupText> good = FramedNote();
    RkMarkupTessParam parameters;
    BufferPtr goodBuffer;
    BufferPtr badBuffer;
    ASSERT_EQ(scope.ComputeMarkupTessellation(good.GetPointer(), parameters, goodBuffer, false), 0);
    // The bad buffer is an empty object and not a null pointer, which is the form in which the
    // view below receives it.
    ASSERT_EQ(scope.ComputeMarkupTessellation(note.GetPointer(), parameters, badBuffer, false), -1);
    // Draws a view over finished buffers and returns the points of all its polylines, in drawing
    // order. The buffers must have been filled by earlier requests, as the view gets no markups.
    auto frameOf = [&](std::initializer_list<BufferPtr> buffers) {
        RkMarkupTessDataList list;
        for (const BufferPtr& b : buffers) {
            list.Append(b);
        }
        BufferPtr frame;
        EXPECT_EQ(scope.ComputeMarkupTessellation(RkgCountedPtr<RkKRiView>(new RkKRiView), list, parameters, frame), 0);
        std::vector<Point3> points;
        for (const auto& e : DecodeBuffer(*frame)) {
            if (e.kind == EntryKind::PolyLine) {
                points.insert(points.end(), e.placed.begin(), e.placed.end());
            }
        }
        return points;
    };
    const std::vector<Point3> alone = frameOf({goodBuffer});
    const std::vector<Point3> both = frameOf({badBuffer, goodBuffer});
    // The fixed count keeps two empty results from passing as equal, and the next ASSERT keeps the
    // loop within both arrays.
    ASSERT_EQ(alone.size(), 5u);
    ASSERT_EQ(both.size(), alone.size());
    for (std::size_t i = 0; i < alone.size(); ++i) {
        // If the empty buffer counted as a point or a box of its own, the frame would grow to
        // include it and these coordinates would differ.
        EXPECT_EQ(both[i].x, alone[i].x);
        EXPECT_EQ(both[i].y, alone[i].y);
    }
}

}  // namespace
