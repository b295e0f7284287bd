// Occurrences whose prototype or external-data chain comes back to where it
// started: the tree section that holds them, and the whole file around it,
// fail the read with a trace instead of building a loop of counted links.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <vector>

#include "model/RkFileStructure.h"
#include "model/RkModelFile.h"
#include "model/RkProductOccurence.h"
#include "rkgeom/stream/RkgDeserialization.h"
#include "streaming/RkDeserialization.h"
#include "streaming/RkDeserializationContext.h"
#include "streaming/RkProductOccurenceRecord.h"
#include "streaming/RkSerialization.h"
#include "streaming/RkSerializationWriteContext.h"
#include "support/PrcEntityStreams.h"
#include "support/PrcModelFileStreams.h"
#include "support/PrcRoundTrip.h"
#include "support/SessionTest.h"
#include "support/SerializedBits.h"

namespace {

using palvex::test::PrcEntityReader;
using palvex::test::PrcEntityWriter;

constexpr std::uint32_t kVersion = RkSerializationWriteContext::kDefaultVersion;
constexpr std::uint32_t kNone = 0xFFFFFFFF;

enum class Link { kPrototype, kExternalData };

void SetLink(RkProductOccurenceRecord& record, Link link, RkSerializationWriteContext* context, std::uint32_t to) {
    RkSerializationSubFileInformation& reference =
        link == Link::kPrototype ? record.PrototypeReference : record.ExternalDataReference;
    reference = RkSerializationSubFileInformation(context, nullptr, to);
}

struct ChainRow {
    const char* name;
    std::uint32_t count;
    // Occurrence i names occurrence (i + 1) % count through link i % 2; the
    // last one names nothing when the chain is open.
    Link even;
    Link odd;
    bool closed;
    // A loop, or a chain deeper than the model's walks go (they would raise
    // out of the read), is refused.
    bool refused;
    // Occurrence i names occurrence i - 1 instead, the root last: the chain's
    // head is met after its tail.
    bool tailFirst = false;
};

// A tree section of `row.count` occurrences linked as the row says, the
// first one the root, written by the tree's own writer.
std::vector<std::uint8_t> ChainTree(const ChainRow& row) {
    PrcEntityWriter writer;
    RkgArray<RkProductOccurenceRecord>& records = writer.context.OccurrenceRecords();
    for (std::uint32_t i = 0; i < row.count; ++i) {
        records.Append(RkProductOccurenceRecord(new RkProductOccurence()));
    }
    for (std::uint32_t i = 0; i < row.count; ++i) {
        const bool last = row.tailFirst ? i == 0 : i + 1 == row.count;
        const std::uint32_t next = row.tailFirst ? (i + row.count - 1) % row.count : (i + 1) % row.count;
        if (row.closed || !last) {
            SetLink(records.data[i], i % 2 == 0 ? row.even : row.odd, &writer.context, next);
        }
        PrepareRecordOccurrence(records.data[i], writer.context);
    }
    writer.context.FileStructureRecord().GetRootOccurrenceIndices().Append(row.tailFirst ? row.count - 1 : 0);
    RkSerialization stream(writer.structure.GetPointer());
    return palvex::test::SerializedBitsThrough(
        stream, writer.context, [&](RkSerialization& s) { writer.structure->GetFileStructureTree()->WritePRC(s); });
}

struct TreeRead {
    std::uint32_t result = 0;
    std::uint32_t status = 0;
    std::uint32_t roots = 0;
    std::uint64_t traces = 0;
};

TreeRead ReadChainTree(const std::vector<std::uint8_t>& bytes, bool bitArrayOnly) {
    PrcEntityReader reader(bytes, kVersion, bitArrayOnly);
    RkFileStructure* structure = reader.context.FileStructureRecord().FileStructure();
    reader.stream.SetOwner(structure);
    const std::uint64_t before = palvex::detail::LastReadError().count;
    TreeRead out;
    std::uint32_t code = 0;
    if (reader.stream.ReadUnsignedInteger(code) == 0 || code != 304) {
        return out;
    }
    out.result = structure->GetFileStructureTree()->ReadPRC(reader.stream);
    out.status = reader.Status();
    out.roots = structure->ProductOccurences().size;
    out.traces = palvex::detail::LastReadError().count - before;
    // External data holds its father counted: outside a model file the tree
    // read whole is torn down here. A refused one must have done it itself.
    if (out.result == 1) {
        const RkgArray<RkProductOccurenceRecord>& records = reader.context.OccurrenceRecords;
        for (std::uint32_t i = 0; i < records.size; ++i) {
            records.data[i].Occurrence->ClearFather();
        }
    }
    return out;
}

TEST(OccurrenceChainCycleTest, ALoopOrAChainPastTheWalkBoundFailsTheTreeReadAndAShorterChainReads) {
    // Past the bounded walk that guards each link as it is made: only the
    // whole-table check after the links can see these.
    constexpr std::uint32_t kLong = 1500;
    constexpr std::uint32_t kShort = 400;
    const ChainRow rows[] = {
        {"A -> B -> A through prototypes", 2, Link::kPrototype, Link::kPrototype, true, true},
        {"A -> B -> A through external data", 2, Link::kExternalData, Link::kExternalData, true, true},
        {"A's prototype B, B's external data A", 2, Link::kPrototype, Link::kExternalData, true, true},
        {"an occurrence its own prototype", 1, Link::kPrototype, Link::kPrototype, true, true},
        {"a ring of prototypes longer than the walk bound", kLong, Link::kPrototype, Link::kPrototype, true, true},
        {"a ring of both links longer than the walk bound", kLong, Link::kExternalData, Link::kPrototype, true, true},
        {"an open chain of both links past the walk bound", kLong, Link::kPrototype, Link::kExternalData, false, true},
        {"an open chain of prototypes past the walk bound", kLong, Link::kPrototype, Link::kPrototype, false, true},
        {"an open chain of both links within the walk bound", kShort, Link::kPrototype, Link::kExternalData, false,
         false},
        {"A -> B, open", 2, Link::kPrototype, Link::kPrototype, false, false},
        {"an open chain of prototypes past the walk bound, tail first", kLong, Link::kPrototype, Link::kPrototype,
         false, true, true},
        {"an open chain one short of the walk bound, tail first", 1000, Link::kPrototype, Link::kPrototype, false,
         false, true},
        {"an open chain at the walk bound, tail first", 1001, Link::kPrototype, Link::kPrototype, false, true,
         true},
        {"a ring of prototypes longer than the walk bound, tail first", kLong, Link::kPrototype, Link::kPrototype,
         true, true, true},
    };
    for (const ChainRow& row : rows) {
        const std::vector<std::uint8_t> bytes = ChainTree(row);
        for (const bool bitArrayOnly : {true, false}) {
            SCOPED_TRACE(testing::Message() << row.name << (bitArrayOnly ? ", bit arrays" : ", extensions"));
            const TreeRead read = ReadChainTree(bytes, bitArrayOnly);
            if (row.refused) {
                EXPECT_EQ(read.result, 0u);
                EXPECT_EQ(read.status, 1u);
                EXPECT_EQ(read.roots, 0u);
                EXPECT_GT(read.traces, 0u);
            } else {
                EXPECT_EQ(read.result, 1u);
                EXPECT_EQ(read.status, 0u);
                EXPECT_EQ(read.roots, 1u);
            }
        }
    }
}

// The cube and cylinder file with the two sons' records naming each other
// before the tree is written: a file whose tree holds the loop.
class OccurrenceChainCycleFileTest : public palvex::test::SessionTest {};

// The model written in memory as a host saves it, `patch` run on the root
// context between the preparation and the write.
std::vector<std::uint8_t> WrittenModel(RkModelFile& model,
                                       const std::function<void(RkSerializationWriteContext&)>& patch) {
    palvex::test::ModelFileOutput output;
    RkSerializationWriteContext context(kVersion);
    RkSerialization stream;
    stream.SetOutput(&output.out);
    AttachSerializationContext(stream, &context, &model, nullptr);
    model.PrepareWritePRC(context);
    patch(context);
    model.WritePRC(stream);
    stream.SetOutput(nullptr);
    output.out.Flush();
    return output.Bytes();
}

// The records of the assembly's two sons name each other: true when both
// were found.
bool LinkSonsToEachOther(RkModelFile& model, RkSerializationWriteContext& context, Link first, Link second) {
    RkProductOccurence& assembly = *model.ProductOccurences().data[0];
    const RkProductOccurence* sons[] = {assembly.Sons().data[0].GetPointer(), assembly.Sons().data[1].GetPointer()};
    RkSerializationWriteContext* child = GetChildContext(context, 0);
    RkgArray<RkProductOccurenceRecord>& records = child->OccurrenceRecords();
    std::uint32_t at[2] = {kNone, kNone};
    for (std::uint32_t i = 0; i < records.size; ++i) {
        for (std::uint32_t k = 0; k < 2; ++k) {
            if (records.data[i].Occurrence.GetPointer() == sons[k]) {
                at[k] = i;
            }
        }
    }
    if (at[0] == kNone || at[1] == kNone) {
        return false;
    }
    SetLink(records.data[at[0]], first, child, at[1]);
    SetLink(records.data[at[1]], second, child, at[0]);
    return true;
}

TEST_F(OccurrenceChainCycleFileTest, AFileWhoseSonsNameEachOtherFailsWithoutRoots) {
    const Link links[][2] = {
        {Link::kPrototype, Link::kPrototype},
        {Link::kExternalData, Link::kExternalData},
        {Link::kPrototype, Link::kExternalData},
    };
    for (const auto& pair : links) {
        RkgCountedPtr<RkModelFile> written = palvex::test::BuildCubeAndCylinder();
        bool linked = false;
        const std::vector<std::uint8_t> bytes = WrittenModel(*written, [&](RkSerializationWriteContext& context) {
            linked = LinkSonsToEachOther(*written, context, pair[0], pair[1]);
        });
        ASSERT_TRUE(linked);
        for (const bool bitArrayOnly : {false, true}) {
            SCOPED_TRACE(testing::Message() << (pair[0] == Link::kPrototype ? "prototype" : "external data") << ", "
                                            << (pair[1] == Link::kPrototype ? "prototype" : "external data")
                                            << (bitArrayOnly ? ", bit arrays" : ", extensions"));
            palvex::test::ModelFileRead read(bytes);
            read.context.UserDataOpaque = bitArrayOnly ? 1 : 0;
            const std::uint64_t before = palvex::detail::LastReadError().count;
            EXPECT_EQ(read.Read(), 0u);
            EXPECT_EQ(read.stream.GetStatus(), 1u);
            EXPECT_GT(palvex::detail::LastReadError().count, before);
            EXPECT_EQ(read.model->ProductOccurences().size, 0u);
        }
        written->ClearProductOccurences();
    }

    // Unpatched, the same file reads: the failure is the loop's.
    RkgCountedPtr<RkModelFile> plain = palvex::test::BuildCubeAndCylinder();
    palvex::test::ModelFileRead read(WrittenModel(*plain, [](RkSerializationWriteContext&) {}));
    EXPECT_EQ(read.Read(), 1u);
    EXPECT_EQ(read.model->ProductOccurences().size, 1u);
    read.model->ClearProductOccurences();
    plain->ClearProductOccurences();
}

}  // namespace
