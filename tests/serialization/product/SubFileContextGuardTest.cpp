// The guard that switches the current sub-file context of a legacy write.
#include <gtest/gtest.h>

#include <stdexcept>

#include "base/RkStep.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "streaming/RkSerializationWriteContext.h"
#include "serialization/product/SubFileContextGuard.h"
#include "streaming/SubFileTable.h"

// Checks that SubFileContextGuard moves the table's current write context to the one at the index
// of the activated object's entry, and restores the earlier one when it leaves scope, also while
// an exception unwinds. An object without an entry changes nothing.
TEST(SubFileContextGuard, PutsTheSavedContextBackOnEveryExit) {
    RkSerializationWriteContext root(6100);
    RkSerializationWriteContext first(6100);
    RkSerializationWriteContext second(6100);
    SubFileTable table;
    const RkgCountedPtr<RkPRCAllBase> held(new RkStep());
    SubFileEntry entry;
    entry.Object = held;
    table.AddEntry(SubFileEntry(), nullptr);
    // Entry 1 holds the object, so activating it must select WriteContexts[1], which is second.
    table.AddEntry(entry, nullptr);
    table.WriteContexts.Append(&first);
    table.WriteContexts.Append(&second);
    table.CurrentWriteContext = &first;
    root.FileInfo().LegacySubFileTable = &table;

    {
        SubFileContextGuard guard(root);
        guard.Activate(RkgCountedPtr<RkPRCAllBase>(new RkStep()));
        EXPECT_EQ(table.CurrentWriteContext, &first);  // no sub-file holds it
        guard.Activate(held);
        EXPECT_EQ(table.CurrentWriteContext, &second);
    }
    EXPECT_EQ(table.CurrentWriteContext, &first);

    EXPECT_THROW(
        {
            SubFileContextGuard guard(root);
            guard.Activate(held);
            throw std::runtime_error("write failed");
        },
        std::runtime_error);
    EXPECT_EQ(table.CurrentWriteContext, &first);
    // The table is declared after root and is destroyed first, so its pointer is cleared while
    // both exist.
    root.FileInfo().LegacySubFileTable = nullptr;
}
