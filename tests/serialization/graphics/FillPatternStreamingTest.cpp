// Fill patterns in their PRC form: each kind read back through the factory,
// the biased indices of the shared part and the solid and dotting kinds, the
// codes the factory passes over, and damaged or unwritable patterns.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <vector>

#include "markup/RkMarkupTessData.h"
#include "rkgeom/stream/RkgOutputBuffer.h"
#include "streaming/RkPrcEntityFactory.h"
#include "serialization/graphics/RkFillPatternStreaming.h"
#include "session/RkStepSession.h"
#include "support/PrcEntityStreams.h"
#include "support/SessionTest.h"
#include "visual/materials/RkMaterialGeneric.h"
#include "visual/materials/RkMaterials.h"
#include "visual/drawing/RkDottingPattern.h"
#include "visual/drawing/RkHatchingPattern.h"
#include "visual/drawing/RkSolidPattern.h"
#include "visual/drawing/RkVPicturePattern.h"

namespace {

using palvex::test::PrcEntityReader;
using palvex::test::PrcEntityWriter;

// Writers and readers in these tests are all built with this one value, so bytes are read back
// under the version they were written for.
constexpr std::uint32_t kVersion = 8137;

class FillPatternStreamingTest : public palvex::test::SessionTest {};

// Writes through a fresh writer whose context has had nothing prepared. That suits patterns that
// refer to no material or picture; the tests for those two prepare their own writer's context
// before writing.
std::vector<std::uint8_t> Write(RkPattern& pattern) {
    PrcEntityWriter writer(kVersion);
    return writer.Write([&](RkSerialization& s) { pattern.WritePRC(s); });
}

// The values after the shared part: the code, the base content and the next
// pattern value are read first into `next`.
void ReadSharedPart(PrcEntityReader& reader, std::uint32_t expectedCode, std::uint32_t& next) {
    // The result goes out through `next` because gtest's ASSERT macros need a function returning
    // void. A failed ASSERT leaves this helper and not the calling test, which then goes on with
    // `next` as it had preset it.
    std::uint32_t code = 0;
    ASSERT_EQ(reader.stream.ReadUnsignedInteger(code), 1u);
    EXPECT_EQ(code, expectedCode);
    // The solid pattern is just an object to read base content into. The qualified call bypasses
    // virtual dispatch, so the fields belonging to a particular kind stay in the stream for the
    // caller, whatever kind is being read.
    RkSolidPattern base;
    ASSERT_EQ(base.RkPRCBase::ReadPRC(reader.stream), 1u);
    ASSERT_EQ(reader.stream.ReadUnsignedInteger(next), 1u);
}

// The coordinates and the angle are exact in binary, so they can be compared with plain equality
// after a round trip. The line style and the xStep and yStep values are left alone here. Callers
// hand the pointer to AddLine and never delete it.
RkHatchingPatternLine* MakeLine() {
    auto* line = new RkHatchingPatternLine();
    line->start = Point2(1.25, -2.0);
    line->offset = Point2(0.5, 0.75);
    line->angle = 0.5f;
    return line;
}

TEST_F(FillPatternStreamingTest, EachKindReadsBackThroughTheFactory) {
    RkDottingPattern dotting(2.5);
    dotting.SetOptionFlag(true);
    dotting.SetColorIndex(3);
    RkHatchingPattern emptyHatching;
    RkHatchingPattern hatching;
    ASSERT_EQ(hatching.AddLine(MakeLine()), 0u);
    RkSolidPattern noColour;
    RkSolidPattern colour;
    colour.SetColorIndex(6);
    struct Case {
        const char* name;
        RkPattern* pattern;
    };
    // The cases point at the locals above, which therefore have to outlive the loop. The hatching
    // without lines covers a line count of zero.
    for (const Case& c : {Case{"dotting", &dotting}, Case{"hatching without lines", &emptyHatching},
                          Case{"hatching", &hatching}, Case{"solid without colour", &noColour},
                          Case{"solid colour", &colour}}) {
        SCOPED_TRACE(c.name);
        // A next pattern the file structure does not hold travels as none.
        c.pattern->SetNextPatternIndex(3);
        PrcEntityReader reader(Write(*c.pattern), kVersion);
        RkgCountedPtr<RkPattern> read;
        // Two conventions meet here: ReadFillPattern gives 1 for success and 0 for failure, while
        // the reader's status is 0 when nothing went wrong.
        ASSERT_EQ(ReadFillPattern(reader.stream, read), 1);
        ASSERT_TRUE(read);
        EXPECT_EQ(read->GetType(), c.pattern->GetType());
        // The source was given next pattern 3 and the copy has none, so this holds only if IsSame
        // leaves the next pattern out of the comparison.
        EXPECT_TRUE(read->IsSame(*c.pattern));
        EXPECT_EQ(read->GetNextPatternIndex(), RkPattern::kNoPattern);
        EXPECT_EQ(reader.Status(), 0u);
    }
}

TEST_F(FillPatternStreamingTest, HatchingLinesComeBackExactWithTheirDerivedValues) {
    RkHatchingPattern hatching;
    ASSERT_EQ(hatching.AddLine(MakeLine()), 0u);
    // The second line differs from the first in start and angle, so the comparison index by index
    // would notice lines that came back swapped.
    RkHatchingPatternLine* second = MakeLine();
    second->angle = 1.25f;
    second->start = Point2(3.0, 4.0);
    ASSERT_EQ(hatching.AddLine(second), 0u);
    PrcEntityReader reader(Write(hatching), kVersion);
    RkgCountedPtr<RkPattern> read;
    ASSERT_EQ(ReadFillPattern(reader.stream, read), 1);
    const auto& lines = static_cast<const RkHatchingPattern&>(*read);
    ASSERT_EQ(lines.GetLineCount(), 2u);
    for (std::uint32_t i = 0; i < 2; ++i) {
        const RkHatchingPatternLine& a = hatching.GetLine(i);
        const RkHatchingPatternLine& b = lines.GetLine(i);
        EXPECT_EQ(b.start.x, a.start.x);
        EXPECT_EQ(b.start.y, a.start.y);
        EXPECT_EQ(b.offset.x, a.offset.x);
        EXPECT_EQ(b.offset.y, a.offset.y);
        EXPECT_EQ(b.angle, a.angle);
        EXPECT_EQ(b.lineStyleIndex, RkHatchingPatternLine::kNoLineStyle);
        // Neither MakeLine nor this test sets the steps, so they are worked out by the pattern
        // code on both sides. The check of yStep against zero keeps the equality from passing
        // merely because both sides were left at zero.
        EXPECT_EQ(b.xStep, a.xStep);
        EXPECT_EQ(b.yStep, a.yStep);
        EXPECT_NE(b.yStep, 0.0f);
    }
}

// Reads the raw fields instead of going through the factory, to pin down the stored form: an index
// n is stored as n + 1 and no index as 0. Colour 6 is thus stored as 7 and colour 3 as 4, and a
// missing next pattern as 0.
TEST_F(FillPatternStreamingTest, IndicesTravelBiased) {
    struct Case {
        const char* name;
        std::uint32_t code;
        // Makes a new pattern per call; the counted pointer in the loop takes it over.
        std::function<RkPattern*()> make;
        std::uint32_t next;
        std::int32_t colour;  // the stored value after the kind's first field
    };
    const Case cases[] = {
        {"solid without colour", 725, [] { return new RkSolidPattern(); }, 0, 0},
        {"solid colour 6", 725,
         [] {
             auto* p = new RkSolidPattern();
             p->SetColorIndex(6);
             return p;
         },
         0, 7},
        {"dotting colour 3", 723,
         [] {
             auto* p = new RkDottingPattern(2.5);
             p->SetColorIndex(3);
             return p;
         },
         0, 4},
        {"dotting without colour", 723, [] { return new RkDottingPattern(2.5); }, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RkgCountedPtr<RkPattern> pattern(c.make());
        PrcEntityReader reader(Write(*pattern), kVersion);
        // The presets here and below differ from the expected values, so a read that leaves its
        // variable untouched shows up as a mismatch.
        std::uint32_t next = 99;
        ReadSharedPart(reader, c.code, next);
        EXPECT_EQ(next, c.next);
        // The two kinds differ in layout. A solid pattern has the material flag and then an
        // unsigned value; a dotting pattern has a double, a flag and then a signed integer. The
        // reads must keep this order, since the stream is consumed as it goes.
        if (c.code == 725) {
            std::uint8_t material = 1;
            std::uint32_t value = 99;
            ASSERT_EQ(reader.stream.ReadBool(material), 1u);
            ASSERT_EQ(reader.stream.ReadUnsignedInteger(value), 1u);
            EXPECT_EQ(material, 0);
            EXPECT_EQ(value, static_cast<std::uint32_t>(c.colour));
        } else {
            // Pitch and zigzag are read to bring the stream to the colour; their values are not
            // compared here.
            double pitch = 0.0;
            std::uint8_t zigzag = 1;
            std::int32_t value = 99;
            ASSERT_EQ(reader.stream.ReadDouble(pitch), 1u);
            ASSERT_EQ(reader.stream.ReadBool(zigzag), 1u);
            ASSERT_EQ(reader.stream.ReadInteger(value), 1u);
            EXPECT_EQ(value, c.colour);
        }
    }
    // The way back: a stored 0 has to become kNone again and not index 0.
    RkSolidPattern none;
    PrcEntityReader reader(Write(none), kVersion);
    RkgCountedPtr<RkPattern> read;
    ASSERT_EQ(ReadFillPattern(reader.stream, read), 1);
    EXPECT_EQ(static_cast<const RkSolidPattern&>(*read).GetField(), RkSolidPattern::kNone);
}

TEST_F(FillPatternStreamingTest, ASolidPatternOnAMaterialTravelsByItsBiasedFileIndex) {
    // Six distinct session materials prepared in order: the last becomes
    // file index 5.
    std::uint32_t materials[6] = {};
    // The materials differ in one float, running from 0.125 to 0.75, so none of them equals
    // another.
    for (int i = 0; i < 6; ++i) {
        materials[i] = palvex::detail::RequireSession().Materials().StoreMaterial(
            RkgCountedPtr<RkMaterial>(new RkMaterialGeneric(RkMaterial::kNoColor, RkMaterial::kNoColor,
                                                            RkMaterial::kNoColor, RkMaterial::kNoColor,
                                                            0.125f * static_cast<float>(i + 1), 1, 1, 1, 1)),
            false, nullptr);
    }
    // Order matters: the materials are prepared first, then the tables are built, and after that
    // the context is asked for a file index. The pattern itself holds the session's index, which
    // writing translates into the file's.
    PrcEntityWriter writer(kVersion);
    for (const std::uint32_t material : materials) {
        writer.context.PrepareWriteMaterial(static_cast<std::int32_t>(material));
    }
    writer.context.GraphicsTables().Build(nullptr);
    const std::uint32_t last = materials[5];
    ASSERT_EQ(writer.context.GetWriteMaterialIndex(static_cast<std::int32_t>(last)), 5);
    RkSolidPattern solid;
    solid.SetMaterialIndex(last);
    const std::vector<std::uint8_t> bytes = writer.Write([&](RkSerialization& s) { solid.WritePRC(s); });

    // The probe looks at the raw fields: file index 5 is stored as 5 + 1 = 6, with the flag saying
    // that it is a material. A second reader then starts over on the same bytes, because the probe
    // has already consumed its own.
    PrcEntityReader probe(bytes, kVersion);
    std::uint32_t next = 99;
    ReadSharedPart(probe, 725, next);
    std::uint8_t material = 0;
    std::uint32_t value = 0;
    ASSERT_EQ(probe.stream.ReadBool(material), 1u);
    ASSERT_EQ(probe.stream.ReadUnsignedInteger(value), 1u);
    EXPECT_EQ(material, 1);
    EXPECT_EQ(value, 6u);

    // The index read stays the file's, marked as a material.
    PrcEntityReader reader(bytes, kVersion);
    RkgCountedPtr<RkPattern> read;
    ASSERT_EQ(ReadFillPattern(reader.stream, read), 1);
    ASSERT_TRUE(read);
    const auto& back = static_cast<const RkSolidPattern&>(*read);
    // In memory the field carries the index and the material bit together, while GetMaterialIndex
    // gives the index without the bit.
    EXPECT_EQ(back.GetField(), 5u | RkSolidPattern::kMaterialBit);
    EXPECT_EQ(back.GetMaterialIndex(), 5u);
}

// The expected result is not fixed but taken from SkipPrcEntity on the same bytes, with any
// nonzero result counted as 1. The factory must match it in both result and final status, and must
// leave the pointer empty.
TEST_F(FillPatternStreamingTest, OtherCodesGiveNoPatternAndTheSkipsResult) {
    for (const std::uint32_t code : {722u, 999u}) {
        SCOPED_TRACE(code);
        PrcEntityWriter writer(kVersion);
        const std::vector<std::uint8_t> bytes = writer.Write([&](RkSerialization& s) {
            s.WriteUnsignedInteger(code);
            s.WriteUnsignedInteger(0);
        });
        PrcEntityReader skipper(bytes, kVersion);
        std::uint32_t read = 0;
        // The code has to be consumed first, since SkipPrcEntity gets it as an argument and
        // carries on behind it.
        ASSERT_EQ(skipper.stream.ReadUnsignedInteger(read), 1u);
        const int skipped = palvex::detail::SkipPrcEntity(skipper.stream, code) != 0 ? 1 : 0;

        PrcEntityReader reader(bytes, kVersion);
        RkgCountedPtr<RkPattern> pattern;
        EXPECT_EQ(ReadFillPattern(reader.stream, pattern), skipped);
        EXPECT_FALSE(pattern);
        EXPECT_EQ(reader.Status(), skipper.Status());
    }
}

TEST_F(FillPatternStreamingTest, VectorPicturePatternsRoundTripTheirPicture) {
    RkgCountedPtr<RkMarkupTessData> picture(new RkMarkupTessData());
    picture->BeginPolyLine();
    picture->AddPolyLinePoint(0.25f, 0.5f, 0.0f);
    picture->AddPolyLinePoint(1.75f, -0.5f, 0.0f);
    picture->EndPolyLine();
    picture->BeginPoints();
    picture->AddPoint(Point3(0.1, 0.2, 0.3));
    picture->EndPoints();
    RkVPicturePattern* made = nullptr;
    ASSERT_EQ(RkVPicturePattern::CreateFromPicture(picture, Point2(2.0, 3.0), made), 0u);
    RkgCountedPtr<RkPattern> pattern(made);
    PrcEntityWriter writer(kVersion);
    // Has to come before WritePRC and use the same writer, because the picture is written by way
    // of what was prepared in this context.
    pattern->PrepareWritePRC(writer.context);
    // Preset to a nonzero value, so a status that was never filled in cannot pass for success.
    std::uint32_t status = 9;
    const std::vector<std::uint8_t> bytes = palvex::test::WriteInFileStructure(
        writer, [&](RkSerialization& s) { pattern->WritePRC(s); }, &status);
    EXPECT_EQ(status, 0u);
    {
        PrcEntityReader reader(bytes, kVersion);
        RkgCountedPtr<RkPattern> read;
        ASSERT_EQ(ReadFillPattern(reader.stream, read), 1);
        EXPECT_EQ(reader.Status(), 0u);
        ASSERT_TRUE(read);
        ASSERT_EQ(read->GetType(), pattern->GetType());
        const auto& vpicture = static_cast<const RkVPicturePattern&>(*read);
        ASSERT_TRUE(vpicture.GetPicture());
        const RkMarkupTessData& back = *vpicture.GetPicture();
        // The 6 and the 3 match the floats of the two parts: two polyline points and one single
        // point, at three floats a point.
        EXPECT_EQ(std::vector<std::uint32_t>(back.Codes().data, back.Codes().data + back.Codes().size),
                  (std::vector<std::uint32_t>{0, 6, 0x05E00000, 3}));
        // Six floats of polyline followed by three of the point make 9. Entry 3 is therefore x of
        // the second polyline point, and entry 6 is x of the single point, narrowed from double to
        // float.
        ASSERT_EQ(back.Floats().size, 9u);
        EXPECT_EQ(back.Floats().data[3], 1.75f);
        EXPECT_EQ(back.Floats().data[6], 0.1f);
        // Read as a given picture: compared by its floats, not by kind alone.
        EXPECT_EQ(vpicture.GetKind(), RkVPicturePattern::kGivenPicture);
        EXPECT_TRUE(vpicture.IsSame(*pattern));
        // A copy of the picture with one more point and the same Point2, so the picture is all
        // that tells the two patterns apart.
        RkgCountedPtr<RkMarkupTessData> otherPicture(new RkMarkupTessData(*picture));
        otherPicture->BeginPoints();
        otherPicture->AddPoint(Point3(5, 5, 5));
        otherPicture->EndPoints();
        RkVPicturePattern* other = nullptr;
        ASSERT_EQ(RkVPicturePattern::CreateFromPicture(otherPicture, Point2(2.0, 3.0), other), 0u);
        const RkgCountedPtr<RkPattern> otherPattern(other);
        EXPECT_FALSE(vpicture.IsSame(*otherPattern));
    }

    // A 3D tessellation where the markup tessellation belongs.
    const std::vector<std::uint8_t> foreign = writer.Write([&](RkSerialization& s) {
        // Built by hand in the field order of a vector picture pattern, so the read gets as far as
        // the picture and fails there.
        s.WriteUnsignedInteger(726);
        RkSolidPattern base;
        base.WriteBaseContent(s);
        s.WriteUnsignedInteger(0);
        Point2(2.0, 3.0).Serialize(s);
        s.WriteUnsignedInteger(172);
    });
    PrcEntityReader reader(foreign, kVersion);
    RkgCountedPtr<RkPattern> read;
    EXPECT_EQ(ReadFillPattern(reader.stream, read), 0);
    EXPECT_NE(reader.Status(), 0u);
}

TEST_F(FillPatternStreamingTest, DamagedPatternsFailWithAStatus) {
    // A line count far past the bits left is refused before lines are made.
    PrcEntityWriter writer(kVersion);
    const std::vector<std::uint8_t> hostile = writer.Write([&](RkSerialization& s) {
        s.WriteUnsignedInteger(724);
        RkSolidPattern base;
        base.WriteBaseContent(s);
        s.WriteUnsignedInteger(0);
        // The count claims 2147483647 lines, and nothing is written after it.
        s.WriteUnsignedInteger(0x7FFFFFFF);
    });
    PrcEntityReader reader(hostile, kVersion);
    RkgCountedPtr<RkPattern> read;
    EXPECT_EQ(ReadFillPattern(reader.stream, read), 0);
    EXPECT_EQ(reader.Status(), 1u);
    // A failed read can still hand back the pattern it had begun, here a hatching without lines.
    ASSERT_TRUE(read);
    EXPECT_EQ(static_cast<const RkHatchingPattern&>(*read).GetLineCount(), 0u);

    // Cut inside the second line: the first stays with the pattern and goes
    // with it.
    RkHatchingPattern hatching;
    ASSERT_EQ(hatching.AddLine(MakeLine()), 0u);
    RkHatchingPatternLine* second = MakeLine();
    second->angle = 1.0f;
    ASSERT_EQ(hatching.AddLine(second), 0u);
    std::vector<std::uint8_t> cut = Write(hatching);
    // The second line is the last thing written, so dropping the final 8 bytes cuts into it.
    cut.resize(cut.size() - 8);
    PrcEntityReader cutReader(cut, kVersion);
    // `read` still holds the hatching from the read above, so the checks from here on look at the
    // result and the status, not at the pointer.
    EXPECT_EQ(ReadFillPattern(cutReader.stream, read), 0);
    EXPECT_NE(cutReader.Status(), 0u);

    RkDottingPattern dotting(2.5);
    std::vector<std::uint8_t> dots = Write(dotting);
    // Cutting by half needs no knowledge of the encoded size and removes the end of the pattern's
    // own fields.
    dots.resize(dots.size() / 2);
    PrcEntityReader dotsReader(dots, kVersion);
    EXPECT_EQ(ReadFillPattern(dotsReader.stream, read), 0);
    EXPECT_NE(dotsReader.Status(), 0u);
}

}  // namespace
