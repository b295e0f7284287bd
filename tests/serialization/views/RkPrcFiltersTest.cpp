// Filters and their items in PRC: the published layer and entity criteria,
// the colour and type criteria of the extension block, and damaged lists.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "visual/RkFilter.h"
#include "geometry/references/RkStepEntityReference.h"
#include "rkgeom/stream/RkgInputBuffer.h"
#include "streaming/RkDeserialization.h"
#include "streaming/RkSerialization.h"
#include "support/PrcEntityStreams.h"

namespace {

// The readers are given this version explicitly, while the writers are constructed without one.
constexpr std::uint32_t kVersion = RkSerializationWriteContext::kDefaultVersion;

// The type code that opens an entity.
std::uint32_t ReadCode(RkDeserialization& stream) {
    std::uint32_t code = 0;
    stream.ReadUnsignedInteger(code);
    return code;
}

using palvex::test::PrcEntityReader;
using palvex::test::PrcEntityWriter;

// Written behind an entity. Reading it back intact shows that the entity's reader consumed exactly
// the entity's bits.
constexpr std::uint32_t kSentinel = 0x5A5A5;

// Gives each criterion values of its own, so that a mix-up between the lists would show. The
// entity item is the one set to exclude, against the layer and colour items.
RkgCountedPtr<RkFilter> FilledFilter() {
    RkgCountedPtr<RkFilter> filter(new RkFilter());
    filter->active = 1;
    filter->layerItem.inclusive = 1;
    filter->layerItem.layers.Append(3);
    filter->layerItem.layers.Append(700);
    filter->entityItem.inclusive = 0;
    filter->entityItem.entities.Append(RkgCountedPtr<RkStepEntityReference>(new RkStepEntityReference()));
    filter->colorItem.inclusive = 1;
    filter->colorItem.colors.Append(11);
    filter->colorItem.colors.Append(12);
    filter->typeItem.types.Append(1000051);
    return filter;
}

std::vector<std::uint8_t> WriteFilter(RkFilter& filter) {
    PrcEntityWriter writer;
    // Runs on the same context the writer then writes with, and before the first bit is written.
    filter.PrepareWritePRC(writer.context);
    return writer.Write([&](RkSerialization& out) {
        filter.WritePRC(out);
        out.WriteUnsignedInteger(kSentinel);
    });
}

struct FilterRead {
    // Reads everything while constructing. The order is that of the stream: the type code, which
    // ReadPRC expects to be consumed already, then the filter, then the sentinel.
    FilterRead(std::vector<std::uint8_t> bytes, bool bitArrayOnly) : reader(std::move(bytes), kVersion, bitArrayOnly) {
        code = ReadCode(reader.stream);
        result = filter->ReadPRC(reader.stream);
        // Read even when the filter failed, so the sentinel means something only once the result
        // is known to be 1.
        reader.stream.ReadUnsignedInteger(sentinel);
    }
    PrcEntityReader reader;
    RkgCountedPtr<RkFilter> filter{new RkFilter()};
    std::uint32_t code = 0;
    std::uint32_t result = 0;
    std::uint32_t sentinel = 0;
};

TEST(PrcFilters, TheCriteriaComeBackColourAndTypeOnlyInLinkedMode) {
    RkgCountedPtr<RkFilter> written = FilledFilter();
    const std::vector<std::uint8_t> bytes = WriteFilter(*written);
    // The same bytes are read twice. With true, the user data is kept as bits and not decoded;
    // with false, it is taken apart into the criteria it carries.
    for (bool bitArrayOnly : {false, true}) {
        SCOPED_TRACE(bitArrayOnly);
        FilterRead read(bytes, bitArrayOnly);
        EXPECT_EQ(read.code, 320u);
        ASSERT_EQ(read.result, 1u);
        EXPECT_EQ(read.sentinel, kSentinel);
        const RkFilter& filter = *read.filter;
        EXPECT_EQ(filter.active, 1u);
        EXPECT_EQ(filter.layerItem.inclusive, 1u);
        ASSERT_EQ(filter.layerItem.layers.size, 2u);
        EXPECT_EQ(filter.layerItem.layers[1], 700u);
        EXPECT_EQ(filter.entityItem.inclusive, 0u);
        EXPECT_EQ(filter.entityItem.entities.size, 1u);
        // The published layer and entity criteria arrive in both modes. Colour and type travel in
        // the extension block, so here they stay empty and the block is kept as additional data
        // under its key.
        if (bitArrayOnly) {
            EXPECT_EQ(filter.colorItem.inclusive, 0u);
            EXPECT_EQ(filter.colorItem.colors.size, 0u);
            EXPECT_EQ(filter.typeItem.types.size, 0u);
            // An index of 0 or more means the data was found. The other branch expects a negative
            // one, because the decoded block is not kept a second time.
            EXPECT_GE(filter.FindAdditionalData(kPrcUserDataKey), 0);
        } else {
            EXPECT_EQ(filter.colorItem.inclusive, 1u);
            ASSERT_EQ(filter.colorItem.colors.size, 2u);
            EXPECT_EQ(filter.colorItem.colors[1], 12u);
            ASSERT_EQ(filter.typeItem.types.size, 1u);
            EXPECT_EQ(filter.typeItem.types[0], 1000051u);
            EXPECT_LT(filter.FindAdditionalData(kPrcUserDataKey), 0);
        }
    }
}

TEST(PrcFilters, AnotherProducersUserDataIsKeptAndWrittenBackBitForBit) {
    RkgCountedPtr<RkFilter> written = FilledFilter();
    const std::vector<std::uint8_t> bytes = WriteFilter(*written);
    // Reading with true leaves the block undecoded, which puts the filter in the state it has
    // after reading user data of another producer.
    FilterRead read(bytes, true);
    ASSERT_EQ(read.result, 1u);
    // Written again, the kept bits stand where the extension block stood.
    EXPECT_EQ(WriteFilter(*read.filter), bytes);
}

TEST(PrcFilters, AnEmptyLayerItemWritesItsFlagAndACountOfZero) {
    RkLayerFilterItem item;
    item.inclusive = 1;
    PrcEntityWriter writer;
    const std::vector<std::uint8_t> bytes = writer.Write([&](RkSerialization& out) {
        item.WritePRC(out);
        out.WriteUnsignedInteger(kSentinel);
    });
    PrcEntityReader reader(bytes, kVersion, true);
    std::uint8_t flag = 0;
    // Starts at 9 so that a count of 0 from the stream differs from a variable that was not
    // written.
    std::uint32_t count = 9;
    std::uint32_t next = 0;
    ASSERT_EQ(reader.stream.ReadBool(flag), 1u);
    EXPECT_EQ(flag, 1u);
    reader.stream.ReadUnsignedInteger(count);
    EXPECT_EQ(count, 0u);
    reader.stream.ReadUnsignedInteger(next);
    EXPECT_EQ(next, kSentinel);
}

TEST(PrcFilters, AnEntityItemPassesOverEntriesOfAnotherType) {
    RkStepEntityReference reference;
    PrcEntityWriter writer;
    reference.PrepareWritePRC(writer.context);
    const std::vector<std::uint8_t> bytes = writer.Write([&](RkSerialization& out) {
        out.WriteBool(1);
        // Announces three entries: a reference, a code that stands for nothing known, and the
        // reference again.
        out.WriteUnsignedInteger(3);
        reference.WritePRC(out);
        out.WriteUnsignedInteger(9999);  // a code without class or schema
        reference.WritePRC(out);
        out.WriteUnsignedInteger(kSentinel);
    });
    PrcEntityReader reader(bytes, kVersion, true);
    RkEntityFilterItem item;
    ASSERT_EQ(item.ReadPRC(reader.stream), 1u);
    EXPECT_EQ(item.inclusive, 1u);
    // Two of the three announced entries remain. The unknown one is dropped without failing the
    // item, which still answers 1.
    EXPECT_EQ(item.entities.size, 2u);
    std::uint32_t next = 0;
    reader.stream.ReadUnsignedInteger(next);
    // Finding the sentinel here shows that passing over the unknown entry consumed its code and
    // nothing of the reference behind it.
    EXPECT_EQ(next, kSentinel);
    // The code is listed once among the codes the stream met, so the entry was reached and not
    // retried.
    EXPECT_EQ(std::count(reader.stream.codes.begin(), reader.stream.codes.end(), 9999u), 1);
}

TEST(PrcFilters, HugeCountsInShortStreamsFailBeforeAnyAllocation) {
    PrcEntityWriter writer;
    const std::vector<std::uint8_t> bytes = writer.Write([&](RkSerialization& out) {
        out.WriteBool(0);
        // Announces 1073741824 entries with one small integer behind them. An item that trusted
        // the count would reserve storage for all of them before noticing the end.
        out.WriteUnsignedInteger(1u << 30);
        out.WriteUnsignedInteger(1);
    });
    {
        // Each item gets a reader of its own, because a failed read leaves its stream marked as
        // damaged.
        PrcEntityReader reader(bytes, kVersion, true);
        RkLayerFilterItem layers;
        EXPECT_EQ(layers.ReadPRC(reader.stream), 0u);
        EXPECT_EQ(reader.stream.GetStatus(), kRkgInputDamaged);
        EXPECT_EQ(layers.layers.size, 0u);
    }
    {
        PrcEntityReader reader(bytes, kVersion, true);
        RkEntityFilterItem entities;
        EXPECT_EQ(entities.ReadPRC(reader.stream), 0u);
        EXPECT_EQ(reader.stream.GetStatus(), kRkgInputDamaged);
        // The capacity says more than the size: at 0, no storage was reserved for the announced
        // entries.
        EXPECT_EQ(entities.entities.capacity, 0u);
    }
    {
        PrcEntityReader reader(bytes, kVersion, false);
        // The colour item is read through Deserialize, but it too begins with a flag and a count,
        // so the same bytes serve.
        RkColorFilterItem colors;
        EXPECT_EQ(colors.Deserialize(reader.stream), 0u);
        EXPECT_EQ(reader.stream.GetStatus(), kRkgInputDamaged);
        EXPECT_EQ(colors.colors.capacity, 0u);
    }
}

}  // namespace
