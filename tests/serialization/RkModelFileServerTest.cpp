// The serving side's release of the read state that no pending delayed body
// needs any more.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "model/structure/RkModelFileServer.h"
#include "serialization/core/RkDeserializationContext.h"
#include "serialization/core/RkTopoItemTable.h"
#include "topology/RkBrepData.h"
#include "topology/RkClientBrepData.h"

namespace {

// Tables 0 to 3, one character each in the expected strings.
constexpr std::uint32_t kTables = 4;

// One delayed item: 'P' a pending client B-rep data, 'L' a loaded one, 'B'
// plain B-rep data, 'N' no item; and its table index.
struct Delayed {
    char kind;
    std::uint32_t table;
};

// Builds a server with four tables and one delayed item per description, in the order given; that
// order matters to the release.
struct Server {
    explicit Server(const std::vector<Delayed>& delayed) : server(nullptr) {
        for (std::uint32_t i = 0; i < kTables; ++i) {
            server.ReadContext().TopoContexts().AppendTable(new RkTopoItemTable(0, nullptr, nullptr, nullptr, 0));
        }
        for (const Delayed& d : delayed) {
            RkBrepData* item = nullptr;
            if (d.kind == 'P' || d.kind == 'L') {
                // Only the topology mark separates 'L' from 'P'. The table index goes into the
                // client data here and into the delayed item below.
                item = new RkClientBrepData(0, d.kind == 'L' ? 1 : 0, 0, 0, d.table, 0);
            } else if (d.kind == 'B') {
                item = new RkBrepData();
            }
            // An 'N' entry has nothing to own but still gets its delayed item, with a null
            // pointer.
            if (item != nullptr) {
                items.Append(RkgCountedPtr<RkBrepData>(item));
            }
            server.DelayedItems().Append(RkDelayedItem(item, 0, d.table, 0, 1.0, 1.0));
        }
    }
    // 'x' for every table still held, '-' for a released one.
    std::string Tables() {
        std::string held;
        for (std::uint32_t i = 0; i < kTables; ++i) {
            held += server.ReadContext().TopoContexts().GetTable(static_cast<std::int32_t>(i)) != nullptr ? 'x' : '-';
        }
        return held;
    }

    // Declared before the server, so it is destroyed after it: the items stay alive as long as the
    // server's delayed list may point to them.
    RkgArray<RkgCountedPtr<RkBrepData>> items;
    RkModelFileServer server;
};

}  // namespace

// If the last delayed item is not pending, all tables and the whole list go. Otherwise the list
// stays, and a table is released only if an item before the first pending one uses it and no item
// from there on does. With L1, L0, P3, L1, P3 the first pending item is the third: table 0 goes,
// table 1 stays because the fourth item uses it, and table 2, which no item names, stays too.
TEST(RkModelFileServerTest, ReleasesTheTablesNoPendingItemNeeds) {
    const struct {
        const char* name;
        std::vector<Delayed> delayed;
        std::string tables;
        std::uint32_t itemsLeft;
    } rows[] = {
        {"no delayed item", {}, "----", 0},
        {"last item loaded, an earlier one pending", {{'P', 0}, {'L', 1}}, "----", 0},
        {"last item null", {{'P', 0}, {'N', 1}}, "----", 0},
        {"last item no client data", {{'P', 0}, {'B', 1}}, "----", 0},
        {"first item pending", {{'P', 0}, {'L', 1}, {'P', 2}}, "xxxx", 3},
        {"tables before the first pending one", {{'L', 0}, {'B', 1}, {'P', 2}, {'P', 2}}, "--xx", 4},
        {"a table shared across the first pending one", {{'L', 1}, {'L', 0}, {'P', 3}, {'L', 1}, {'P', 3}},
         "-xxx", 5},
        {"an index outside the list", {{'L', 0xFFFFFFFF}, {'P', 2}}, "xxxx", 2},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // A new server for each row, since the release changes both the tables and the list.
        Server s(row.delayed);
        EXPECT_EQ(s.server.ReleaseDelayedReadData(), 0u);
        EXPECT_EQ(s.Tables(), row.tables);
        EXPECT_EQ(s.server.DelayedItems().size, row.itemsLeft);
    }
}
