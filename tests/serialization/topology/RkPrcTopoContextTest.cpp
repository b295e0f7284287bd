// The PRC record of a topological context: its fields, the parameters a
// context that never had any takes from the write, and the read back.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "model/RkFileStructure.h"
#include "model/RkModelFile.h"
#include "model/options/RkProductInformationGeneric.h"
#include "model/RkProductOccurence.h"
#include "streaming/RkContextSerializationHelper.h"
#include "streaming/RkSerializationWriteContext.h"
#include "streaming/RkTopoContextRecord.h"
#include "serialization/PrcFixtureSections.h"
#include "serialization/SectionFixtures.h"
#include "serialization/SerializationTestSupport.h"
#include "session/RkStepSession.h"
#include "support/RecordingDeserialization.h"
#include "support/SerializedBits.h"
#include "support/SessionTest.h"
#include "topology/RkBrepData.h"
#include "topology/swap/RkGraphicsInMemory.h"
#include "topology/RkTopoContext.h"
#include "visual/styles/RkCategory1LineStyles.h"

namespace {

using palvex::test::RecordingDeserialization;
using palvex::test::SerializedBits;
using palvex::test::SerializedBitsThrough;
using ContextPtr = RkgCountedPtr<RkTopoContext>;

// The write contexts, the read context in ReadBack and the section reader share this number, so
// both directions run under one format version.
constexpr std::uint32_t kVersion = 8137;

// The type code and the base content of a context without attributes or
// name: an attribute count of 0 and the name as the current one. No
// identifiers follow: 141 is not referencable.
void WriteOpening(RkgSerialization& out) {
    out.WriteUnsignedInteger(141);
    out.WriteUnsignedInteger(0);
    out.WriteBool(1);
}

// Expected values in the order the record carries them. Thickness and scale hold the effective
// value even where the record leaves it out, so one Fields object serves both the bytes and the
// read-back check.
struct Fields {
    std::uint8_t behaviour;
    double granularity;
    double tolerance;
    double thickness;
    double scale;
};

// The fields after the base content as the record carries them.
std::vector<std::uint8_t> RecordBits(const Fields& f, bool withThickness, bool withScale) {
    return PlainBits([&](RkgSerialization& out) {
        WriteOpening(out);
        out.WriteCharacter(f.behaviour);
        out.WriteDouble(f.granularity);
        out.WriteDouble(f.tolerance);
        // A flag bit stands before each optional value, so it is there even when the value is not.
        // Thickness is left out when it equals 100 times the granularity (0.002 gives 0.2) and
        // scale when it is 1.0.
        out.WriteBool(withThickness ? 1 : 0);
        if (withThickness) {
            out.WriteDouble(f.thickness);
        }
        out.WriteBool(withScale ? 1 : 0);
        if (withScale) {
            out.WriteDouble(f.scale);
        }
    });
}

// Reads a record that `bits` holds into a new context; the end-of-entity
// codes run go to `codes`.
ContextPtr ReadBack(const std::vector<std::uint8_t>& bits, std::vector<std::uint32_t>* codes = nullptr) {
    RkDeserializationContext context(kVersion);
    RecordingDeserialization stream(bits.data(), static_cast<std::uint32_t>(bits.size()), 1);
    stream.SetReadContext(&context);
    std::uint32_t code = 0;
    // ReadPRC starts after the type code, so the code has to be taken off the stream first.
    EXPECT_EQ(stream.ReadUnsignedInteger(code), 1u);
    EXPECT_EQ(code, 141u);
    // The starting behaviour 0xF0 shares no bit with the values the records hold. A read that
    // merged into the old byte instead of replacing it would fail the comparison in ExpectFields.
    ContextPtr read(new RkTopoContext(0xF0));
    EXPECT_EQ(read->ReadPRC(stream), 1u);
    EXPECT_EQ(stream.GetStatus(), 0u);
    // The stream is local to this function, so its recorded codes have to be copied out before it
    // goes.
    if (codes != nullptr) {
        *codes = stream.codes;
    }
    return read;
}

// The doubles are compared exactly, not within a margin: the record has to return the same bits.
// The parameters must also count as set, even when thickness or scale came from its rule and not
// from the stream.
void ExpectFields(const RkTopoContext& context, const Fields& f) {
    EXPECT_EQ(context.Behaviour(), f.behaviour);
    EXPECT_EQ(context.StoredGranularity(), f.granularity);
    EXPECT_EQ(context.GetTolerance(), f.tolerance);
    EXPECT_EQ(context.StoredSmallestFaceThickness(), f.thickness);
    EXPECT_EQ(context.GetScale(), f.scale);
    EXPECT_TRUE(context.AreParametersSet());
}

// Checks three results of one write: the bytes, the untouched source object and the object read
// back. `written` is the behaviour masked to its low three bits: 0xFF gives 7, 0x18 gives 0 and
// 0x0A gives 2.
TEST(RkTopoContextPrc, WritesTheLowBehaviourBitsAndOnlyTheParametersThatDifferFromTheirRule) {
    struct Case {
        const char* name;
        std::uint8_t behaviour;
        Fields set;
        bool withThickness;
        bool withScale;
        std::uint8_t written;
    };
    const Case cases[] = {
        {"thickness 100 granularities, scale 1", 0xFF, {0, 0.002, 0.0005, 0.2, 1.0}, false, false, 7},
        {"own thickness", 0x05, {0, 0.002, 0.0005, 0.25, 1.0}, true, false, 5},
        {"own scale", 0x18, {0, 0.002, 0.0005, 0.2, 25.4}, false, true, 0},
        {"both", 0x0A, {0, 0.5, 0.01, 0.0, 0.001}, true, true, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ContextPtr topo(new RkTopoContext(c.behaviour));
        topo->SetContextParameters(c.set.granularity, c.set.tolerance, c.set.thickness, c.set.scale);
        // Identifiers travel only for referencable types.
        topo->Identifiers().PrcUniqueIdentifier = 9;
        RkSerializationWriteContext context(kVersion);
        const auto bits = SerializedBits(context, [&](RkSerialization& s) { topo->WritePRC(s); });
        // Only the behaviour differs from what was set. A thickness or scale missing from the
        // record still stays in `expected`, so the read has to restore it: in the first case 0.2
        // from granularity 0.002, and scale 1.0.
        Fields expected = c.set;
        expected.behaviour = c.written;
        EXPECT_EQ(bits, RecordBits(expected, c.withThickness, c.withScale));
        EXPECT_EQ(topo->Behaviour(), c.behaviour) << "writing keeps the bits above the third";

        std::vector<std::uint32_t> codes;
        const ContextPtr read = ReadBack(bits, &codes);
        ExpectFields(*read, expected);
        // Has to stop the test here, since back() on an empty vector is undefined.
        ASSERT_FALSE(codes.empty());
        EXPECT_EQ(codes.back(), 141u) << "the record's own end-of-entity step runs last";
    }
}

// The write looks for granularity and thickness in the file structure's root occurrence first,
// then in the bound model file, then falls back to defaults. The value found is divided by the
// context's scale.
TEST(RkTopoContextPrc, ParametersNeverSetComeFromTheProductInformationOfTheWrite) {
    // 0.02 under code 1 (thickness), 0.01 under code 16 (granularity).
    const auto information = [] { return new RkProductInformationGeneric(0.02, 1e-6, 1.0, 1.0, 0.01, 10000.0, 3); };
    struct Case {
        const char* name;
        bool fileStructure;
        bool modelFile;
        double scale;
        double granularity;
        double thickness;
    };
    // With scale 10 the granularity 0.01 becomes 0.001 and the thickness 0.02 becomes 0.002.
    // Without a source both start from 0.001, and scale 4 makes each 0.00025. No thickness here is
    // 100 granularities and no scale is 1, so the record carries both optional values.
    const Case cases[] = {
        {"first root occurrence of the file structure", true, true, 10.0, 0.001, 0.002},
        {"the bound model file", false, true, 10.0, 0.001, 0.002},
        {"neither: the defaults", false, false, 4.0, 0.001 / 4.0, 0.001 / 4.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RkSerializationWriteContext context(kVersion);
        RkgCountedPtr<RkProductOccurence> root(new RkProductOccurence(information(), nullptr, nullptr));
        RkgCountedPtr<RkFileStructure> structure(new RkFileStructure(root));
        if (c.fileStructure) {
            context.FileStructureRecord().SetFileStructure(structure.GetPointer());
        }
        RkgCountedPtr<RkModelFile> modelFile(new RkModelFile);
        // The model file's values differ from the occurrence's, so the one
        // taken shows.
        modelFile->ProductInformation() = RkProductInformationGeneric(c.fileStructure ? 0.5 : 0.02, 1e-6, 1.0, 1.0,
                                                                      c.fileStructure ? 0.5 : 0.01, 10000.0, 3);
        // The first case binds a model file as well, which shows that the file structure wins. Its
        // 0.5 values would come out as 0.05 after the division by 10.
        RkSerialization stream(c.modelFile ? modelFile.GetPointer() : nullptr);

        ContextPtr topo(new RkTopoContext(0));
        // Setting scale and tolerance one by one does not mark the parameters as set. That is the
        // state in which the write has to supply the other two.
        topo->SetScale(c.scale);
        topo->SetTolerance(0.0001);
        ASSERT_FALSE(topo->AreParametersSet());
        const auto bits =
            SerializedBitsThrough(stream, context, [&](RkSerialization& s) { topo->WritePRC(s); });
        const Fields expected{0, c.granularity, 0.0001, c.thickness, c.scale};
        EXPECT_EQ(bits, RecordBits(expected, true, true));
        // The write also changes its source: the values it worked out are stored in the context,
        // which then counts as having its parameters set.
        ExpectFields(*topo, expected);
        ExpectFields(*ReadBack(bits), expected);
    }
}

TEST(RkTopoContextPrc, ADamagedRecordFailsWithATrace) {
    Fields fields{3, 0.002, 0.0005, 0.25, 2.0};
    const auto bits = RecordBits(fields, true, true);
    // Cuts the record after each whole byte short of its full length, so the end of the data falls
    // in different fields in turn.
    for (std::size_t size = 1; size < bits.size(); ++size) {
        SCOPED_TRACE(size);
        PlainReader reader(std::vector<std::uint8_t>(bits.begin(), bits.begin() + static_cast<std::ptrdiff_t>(size)));
        std::uint32_t code = 0;
        // A prefix too short for the type code never gets to ReadPRC, so there is nothing to check
        // for it.
        if (reader.stream.ReadUnsignedInteger(code) == 0) {
            continue;
        }
        // The error count keeps running between reads, so the check compares it with the value
        // just before ReadPRC and not with zero.
        const std::uint64_t traced = palvex::detail::LastReadError().count;
        ContextPtr read(new RkTopoContext(0));
        EXPECT_EQ(read->ReadPRC(reader.stream), 0u);
        EXPECT_NE(reader.stream.GetStatus(), 0u);
        EXPECT_GT(palvex::detail::LastReadError().count, traced);
    }
}

TEST(RkTopoContextPrc, TheGeometrySectionCarriesTheRecordWithItsBodies) {
    RkSerializationWriteContext context(kVersion);
    ContextPtr topo(new RkTopoContext(0x03));
    topo->SetContextParameters(0.002, 0.0005, 0.3, 2.0);
    RkgCountedPtr<RkBrepData> body(new RkBrepData());
    // Returns 0 on success, unlike the read and write calls, which return 1. The body needs its
    // context before it is registered, because the context reaches the helper through the body
    // alone.
    ASSERT_EQ(body->SetTopoContext(topo), 0);
    RkContextSerializationHelper& helper = context.ContextHelper();
    helper.RegisterBody(context, body.GetPointer(), 1.0, 1.0);
    const auto bits = SerializedBits(context, [&](RkSerialization& s) { EXPECT_EQ(helper.WriteTopoContexts(s), 1u); });

    PlainReader reader(bits, kVersion);
    ASSERT_EQ(reader.context.GeometryReferences().ReadTopoContexts(reader.stream), 1u);
    ASSERT_EQ(reader.context.GeometryReferences().Records().size, 1u);
    const RkTopoContextRecord& record = *reader.context.GeometryReferences().Records().data[0];
    ASSERT_TRUE(record.Context);
    ExpectFields(*record.Context, Fields{3, 0.002, 0.0005, 0.3, 2.0});
    // Bodies are numbered from 1, so GetBody(1) is the first one. The body read has to share the
    // record's context object, not hold an equal copy.
    ASSERT_EQ(record.BodyCount(), 1u);
    EXPECT_EQ(record.GetBody(1)->TopoContext().GetPointer(), record.Context.GetPointer());
}

// The line styles come from RequireSession, so this test needs the session that the fixture
// provides. The other tests here do without one.
class RkTopoContextPrcPreparation : public palvex::test::SessionTest {};

TEST_F(RkTopoContextPrcPreparation, RegistersTheLineStylesOfTheKeptGraphics) {
    RkCategory1LineStyles& styles = palvex::detail::RequireSession().LineStyles();
    // The different transparencies keep the three styles apart, so FindOrAdd can give each its own
    // index.
    RkCategory1LineStyle kept;
    kept.SetTransparency(10);
    RkCategory1LineStyle alsoKept;
    alsoKept.SetTransparency(20);
    RkCategory1LineStyle notKept;
    notKept.SetTransparency(30);
    const std::uint16_t first = styles.FindOrAdd(kept, nullptr);
    const std::uint16_t second = styles.FindOrAdd(alsoKept, nullptr);
    const std::uint16_t other = styles.FindOrAdd(notKept, nullptr);

    RkSerializationWriteContext context(kVersion);
    // Sized once the three styles are in the session, because the remap is indexed by their
    // session indices further down.
    context.GraphicsTables().SizeRemaps();
    ContextPtr topo(new RkTopoContext(0));
    EXPECT_EQ(topo->PrepareWritePRC(context), 1u) << "nothing kept: nothing to register";
    EXPECT_EQ(context.GraphicsTables().LineStyles().Count(), 0u);

    // The kept entries name `second` before `first`, with an empty entry and one whose line style
    // is 0xFFFF among them. Those two add nothing, so the count ends at 2.
    auto* graphics = new RkGraphicsInMemory();
    graphics->AddNew(RkGraphics(0xFFFF, second, 1));
    graphics->AddNone();
    graphics->AddNew(RkGraphics(2, 0xFFFF, 1));
    graphics->AddNew(RkGraphics(0xFFFF, first, 1));
    *RkSwapState::GraphicsInMemory(*topo) = graphics;
    EXPECT_EQ(topo->PrepareWritePRC(context), 1u);
    const RkgArray<std::uint32_t>& remap = context.GraphicsTables().LineStyleRemap();
    EXPECT_EQ(context.GraphicsTables().LineStyles().Count(), 2u);
    EXPECT_NE(remap.data[first], 0xFFFFFFFFu);
    EXPECT_NE(remap.data[second], 0xFFFFFFFFu);
    // 0xFFFFFFFF in the remap marks a style that was not registered. This one is in the session,
    // but no kept graphics refer to it.
    EXPECT_EQ(remap.data[other], 0xFFFFFFFFu);
}

// The fixtures' contexts (their README): the values read, and the whole
// geometry section written back from what was read gives the independent
// writer's bytes.
TEST(RkTopoContextPrc, TheFixturesContextsReadAndTheirSectionsWriteBackByteForByte) {
    struct Case {
        // An index into kFixtureSections, followed by the granularity expected for each context in
        // reading order.
        std::uint32_t fixture;
        std::vector<double> granularities;
    };
    const Case cases[] = {{1, {0.0}}, {3, {0.0}}, {4, {1.0, 0.0}}};
    for (const Case& c : cases) {
        const auto& fixture = palvex::test::kFixtureSections[c.fixture];
        SCOPED_TRACE(fixture.file);
        palvex::test::SectionReader reader(fixture.file, fixture.geometry, fixture.extraGeometry);
        // The section opening comes before the contexts and has to be consumed first; the write
        // below puts the same opening back.
        ASSERT_TRUE(palvex::test::ReadSectionOpening(reader.stream, 306));
        RkContextSerializationHelper& read = reader.context.GeometryReferences();
        ASSERT_EQ(read.ReadTopoContexts(reader.stream), 1u);
        ASSERT_EQ(read.Records().size, c.granularities.size());

        RkSerializationWriteContext context(kVersion);
        RkContextSerializationHelper& helper = context.ContextHelper();
        for (std::uint32_t i = 0; i < read.Records().size; ++i) {
            const RkTopoContextRecord& record = *read.Records().data[i];
            const RkTopoContext& topo = *record.Context;
            // Bit 3 is the section's own verdict on the faces read.
            EXPECT_EQ(topo.Behaviour() & 7, 0);
            const double granularity = c.granularities[i];
            // Passing the context's own behaviour makes that comparison always hold; the low bits
            // were checked above. The thickness follows the rule: 0 for granularity 0 and 100 for
            // granularity 1.
            ExpectFields(topo, Fields{topo.Behaviour(), granularity, 0.0, 100.0 * granularity, 1.0});
            for (std::uint32_t b = 1; b <= record.BodyCount(); ++b) {
                // Every body is prepared and registered before anything is written, since
                // WriteTopoContexts works from what the helper has been given by then.
                ASSERT_EQ(record.GetBody(b)->PrepareWritePRC(context), 1u);
                helper.RegisterBody(context, record.GetBody(b), 1.0, 1.0);
            }
        }
        const auto written = SerializedBits(context, [&](RkSerialization& s) {
            palvex::test::WriteSectionOpening(s, 306);
            EXPECT_EQ(helper.WriteTopoContexts(s), 1u);
            // WriteTopoContexts does not write this closing number, and without it the bytes would
            // fall short of the fixture's section.
            s.WriteUnsignedInteger(0);
        });
        EXPECT_EQ(written, InflatedSection(fixture.file, fixture.geometry));
    }
}

}  // namespace
