// The sub-file a legacy write is in, as the legacy sub-file table names it.

#include <gtest/gtest.h>

#include <cstdint>

#include "streaming/RkSerializationWriteContext.h"
#include "streaming/SubFileTable.h"

namespace {

TEST(LegacySubFileContextTest, TheTablesCurrentContextAndItsPositionInTheList) {
    RkSerializationWriteContext context(6100);
    RkSerializationWriteContext first(6100);
    RkSerializationWriteContext second(6100);
    RkSerializationWriteContext stranger(6100);
    // Without a table the context writes its own sub-file.
    EXPECT_EQ(context.GetLegacySubFileContext(), &context);
    EXPECT_EQ(context.GetLegacySubFileIndex(), -1);

    SubFileTable table;
    table.WriteContexts.Append(&first);
    table.WriteContexts.Append(&second);
    context.FileInfo().LegacySubFileTable = &table;
    EXPECT_EQ(context.GetLegacySubFileContext(), &context);
    EXPECT_EQ(context.GetLegacySubFileIndex(), -1);

    struct Case {
        RkSerializationWriteContext* current;
        std::int32_t index;
    };
    const Case cases[] = {{&second, 1}, {&first, 0}, {&stranger, -1}, {&context, -1}};
    for (const Case& c : cases) {
        table.CurrentWriteContext = c.current;
        EXPECT_EQ(context.GetLegacySubFileContext(), c.current);
        EXPECT_EQ(context.GetLegacySubFileIndex(), c.index);
    }
    // The context itself is not in the list even when listed first.
    table.WriteContexts.data[0] = &context;
    table.CurrentWriteContext = &context;
    EXPECT_EQ(context.GetLegacySubFileIndex(), -1);
}

}  // namespace
