// Small inputs that once broke a reader (tests/fixtures/hostile/README.md):
// each ends in a clear status, in time and memory bounded by what it holds,
// with no leak and no escaping exception. And a file that asks for more
// inflated data than the read allows fails with the section named.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "serialization/SerializationTestSupport.h"
#include "geometry/RkRepresentationItem.h"
#include "model/RkFileStructure.h"
#include "model/RkModelFile.h"
#include "model/RkPartDefinition.h"
#include "model/RkProductOccurence.h"
#include "model/options/RkInfoLoadFile.h"
#include "model/options/RkReadPrcParameters.h"
#include "plugins/readers/PrcReaderFunctions.h"
#include "rkgeom/stream/RkgSchema.h"
#include "streaming/RkDeserialization.h"
#include "streaming/RkDeserializationContext.h"
#include "streaming/RkPrcEntityFactory.h"
#include "serialization/items/RkPrcItems.h"
#include "support/FileBytes.h"
#include "support/PrintedText.h"
#include "support/SessionTest.h"

namespace {

class HostileInputs : public palvex::test::SessionTest {};

std::vector<std::uint8_t> Hostile(const std::string& name) {
    return palvex::test::ReadFileBytes(std::string(PALVEX_TEST_FIXTURES) + "/hostile/" + name);
}

std::string Narrow(const RkString& text) {
    const std::unique_ptr<char[]> narrow(text.ToNewUtf8());
    return narrow ? narrow.get() : "";
}

// The PRC load of a file, with a load record and PRC read parameters.
struct Load {
    Load(const std::string& path, RkReadPrcParameters& parameters)
        : record(RkString(path.c_str()), &parameters), model(new RkModelFile()) {
        code = PrcLoadFile(&record, model.Get());
    }
    ~Load() { model->ClearProductOccurences(); }
    RkInfoLoadFile record;
    RkgCountedPtr<RkModelFile> model;
    std::int32_t code = 1;
};

}  // namespace

TEST_F(HostileInputs, AGlobalsEntitySkippedInASessionAnswersWithItsStatus) {
    // As the entity-skip target reads it: type 303 (globals) with an empty
    // description, then the stream. Outside a session this read threw the
    // session check's exception out of the target.
    const std::vector<std::uint8_t> bytes = Hostile("globals-entity-read-without-session.bin");
    ASSERT_EQ(bytes.size(), 5u);
    const std::uint32_t type = (std::uint32_t{bytes[0]} | (std::uint32_t{bytes[1]} << 8)) % 1000;
    ASSERT_EQ(type, 303u);
    RkDeserializationContext context(8137);
    context.SchemaRegistry().AddSchema(type, new RkgSchema());
    RkDeserialization stream(bytes.data() + 3, static_cast<std::uint32_t>(bytes.size() - 3), 1);
    stream.SetReadContext(&context);
    std::int32_t answer = -1;
    EXPECT_NO_THROW(answer = palvex::detail::SkipPrcEntity(stream, type));
    EXPECT_TRUE(answer == 0 || answer == 1);
    EXPECT_EQ(answer == 1, stream.GetStatus() == 0);
}

TEST_F(HostileInputs, AMarkupLinkedItemSkippedInAnAttributeListIsRefusedAndFreed) {
    // As the items target reads it (version from the first two bytes,
    // extension blocks kept as bits): a poly wire whose attribute list holds
    // a markup linked item. LeakSanitizer watches what the skip made.
    const std::vector<std::uint8_t> bytes = Hostile("linked-item-in-attributes-leaks.bin");
    ASSERT_EQ(bytes.size(), 25u);
    const std::uint32_t version = 3000 + (std::uint32_t{bytes[0]} << 8 | bytes[1]) % (8227 - 3000 + 1);
    RkDeserializationContext context(version);
    context.FileStructureRecord().SetFileStructure(new RkFileStructure());
    context.UserDataOpaque = 1;
    context.CreateLinkedContext();
    context.GraphicsRemap().CoordinateSystems.Append(0);
    RkDeserialization stream(bytes.data() + 3, static_cast<std::uint32_t>(bytes.size() - 3), 1);
    stream.SetReadContext(&context);
    RkgCountedPtr<RkRepresentationItem> out;
    // The linked item names itself as its target, which would hold it
    // forever: the reference is refused as damage.
    EXPECT_EQ(ReadPrcRepresentationItem(stream, out), 0u);
    EXPECT_EQ(stream.GetStatus(), 1u);
    EXPECT_FALSE(out);
}

TEST_F(HostileInputs, ASonListedTwiceOnEveryLevelReadsAndWalksInLinearTime) {
    // 40 occurrences, each listing its son twice: 2^40 paths from the root,
    // 41 occurrences in the file.
    const std::string path = WriteTempFile("son-listed-twice.prc", Hostile("son-listed-twice-40-levels.prc"));
    RkReadPrcParameters parameters;
    const auto start = std::chrono::steady_clock::now();
    Load load(path, parameters);
    ASSERT_EQ(load.code, 0);
    RkProductOccurenceList occurrences;
    load.model->CollectProductOccurences(occurrences, nullptr, false);
    EXPECT_EQ(occurrences.size, 41u);
    RkgArray<RkgCountedPtr<RkPartDefinition>> parts;
    load.model->CollectPartDefinitions(parts);
    EXPECT_LE(parts.size, 41u);
    load.model->EntityCount();
    RkProductOccurenceList roots;
    EXPECT_EQ(load.model->GetRootProductOccurences(roots), 1u);
    // A walk of every path would not end in the life of the test.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
}

TEST_F(HostileInputs, ATreeThatDropsTheRootsPartReferenceFailsInTheTree) {
    // nurbs_wire_points.prc with a value planted after the root's name: the
    // tree still decodes to its end, but the root names no part, and the one
    // part definition (three items) is named by nothing.
    RkReadPrcParameters parameters;
    const Load sound(WriteTempFile("nurbs_wire_points.prc", palvex::test::PrcFixtureBytes("nurbs_wire_points.prc")),
                     parameters);
    EXPECT_EQ(sound.code, 0);
    const std::string path =
        WriteTempFile("tree-section-damaged.prc", Hostile("tree-section-damaged-loses-items.prc"));
    palvex::test::PrintedText printed;
    const Load damaged(path, parameters);
    printed.Take();
    EXPECT_EQ(damaged.code, kPrcReadCorrupted);
    const RkReadFailure& failure = damaged.record.Failure;
    EXPECT_EQ(failure.What, RkReadFailure::kDamaged);
    EXPECT_EQ(failure.Section, RkReadSection::kTree);
    EXPECT_EQ(Narrow(failure.Reason), "part definition 0 is named by no product occurrence");
    const std::string text = Narrow(ReadFailureText(failure));
    EXPECT_EQ(text.rfind("damaged at section tree", 0), 0u) << text;
}

TEST_F(HostileInputs, AFilePastTheInflateBudgetFailsNamingTheSection) {
    const std::string path = WriteTempFile("budget_brep.prc", palvex::test::PrcFixtureBytes("brep_analytic.prc"));
    {
        RkReadPrcParameters parameters;
        const Load whole(path, parameters);
        EXPECT_EQ(whole.code, 0) << "the default budget reads a real file";
    }
    RkReadPrcParameters parameters;
    parameters.InflatedByteBudget = 16;
    palvex::test::PrintedText printed;
    const Load spent(path, parameters);
    const std::string log = printed.Take();
    EXPECT_EQ(spent.code, kPrcReadCorrupted);
    const RkReadFailure& failure = spent.record.Failure;
    EXPECT_EQ(failure.What, RkReadFailure::kDamaged);
    ASSERT_NE(failure.Section, RkReadSection::kNone);
    const std::string section = ReadSectionName(failure.Section);
    EXPECT_EQ(Narrow(failure.Reason), "inflated data past the read budget in the " + section + " section");
    EXPECT_NE(log.find("Inflated data past the read budget in section : " + section + "\n"), std::string::npos)
        << log;
    // The share of one section binds too.
    RkReadPrcParameters shared;
    shared.SectionInflatedByteBudget = 16;
    const Load share(path, shared);
    EXPECT_EQ(share.code, kPrcReadCorrupted);
    EXPECT_NE(share.record.Failure.Section, RkReadSection::kNone);
    // Copies carry the budget.
    RkReadPrcParameters copy;
    copy.CopyFrom(parameters);
    EXPECT_EQ(copy.InflatedByteBudget, 16u);
    EXPECT_EQ(copy.SectionInflatedByteBudget, kRkgInflateLimit);
}
