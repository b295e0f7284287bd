// The topology item-table list in the globals section of streams below 6300.

#include "rkgeom/stream/RkgStreamVersion.h"
#include "streaming/RkDeserialization.h"
#include "streaming/RkSerialization.h"
#include "streaming/TopoContextTables.h"
#include "topology/swap/RkInMemoryStateGuard.h"
#include "topology/swap/RkSwapState.h"
#include "streaming/RkSwappedTopoContext.h"
#include "topology/RkTopoContext.h"

namespace {

// From this version the swap data of contexts left on disk follow the tables.
constexpr std::uint32_t kSwapDataVersion = 5272;
constexpr std::uint32_t kCurrentLayoutVersion = 6300;

// A table whose context the writer left on disk, so its swap data travel.
bool TravelsSwapped(const RkTopoItemTable& table) {
    const RkTopoContext* const context = table.GetTopoContext();
    return context != nullptr && !table.IsContextInMemory() && context->GetNoSwapFlag() == 0;
}

}  // namespace

void WriteTopoItemTableList(TopoContextTables& list, RkSerialization& stream) {
    std::uint32_t count = 0;
    for (std::uint32_t i = 0; i < list.GetTableCount(); ++i) {
        count += list.GetTable(static_cast<std::int32_t>(i)) != nullptr ? 1 : 0;
    }
    stream.WriteUnsignedInteger(count);
    for (std::uint32_t i = 0; i < list.GetTableCount(); ++i) {
        RkTopoItemTable* const table = list.GetTable(static_cast<std::int32_t>(i));
        if (table == nullptr) {
            continue;
        }
        list.SetCurrentTopoContext(table);
        table->Write(stream);
        list.SetCurrentTopoContext(nullptr);
    }
    // Contexts stay on disk only where the serializer allows reusing their
    // swap data; RKGEOM's stream query says whether it does.
    if (stream.GetVersion() < kSwapDataVersion || !stream.StreamQuery()) {
        return;
    }
    for (std::uint32_t i = 0; i < list.GetTableCount(); ++i) {
        const RkTopoItemTable* const table = list.GetTable(static_cast<std::int32_t>(i));
        if (table != nullptr && TravelsSwapped(*table)) {
            WriteSwappedTopoContext(*table->GetTopoContext(), stream);
        }
    }
}

std::int32_t ReadTopoItemTableList(TopoContextTables& list, RkDeserialization& stream) {
    std::uint32_t count = 0;
    // A table takes at least its context record's bits.
    if (!palvex::detail::ReadCount(stream, 8, count)) {
        stream.Fail(1);
        return 0;
    }
    list.Clear();
    list.tables.Clear();
    for (std::uint32_t i = 0; i < count; ++i) {
        RkTopoItemTable* table = nullptr;
        if (!palvex::detail::GuardAllocation(stream, [&] {
                table = new RkTopoItemTable(0, nullptr, nullptr, nullptr, 2);
                list.AppendTable(table);
                return true;
            })) {
            return 0;
        }
        list.SetCurrentTopoContext(table);
        const std::uint32_t read = table->Read(stream);
        list.SetCurrentTopoContext(nullptr);
        if (read == 0) {
            stream.Fail(1);
            return 0;
        }
    }
    if (stream.GetVersion() < kSwapDataVersion) {
        return 1;
    }
    for (std::uint32_t i = 0; i < list.GetTableCount(); ++i) {
        const RkTopoItemTable* const table = list.GetTable(static_cast<std::int32_t>(i));
        if (table == nullptr || !TravelsSwapped(*table)) {
            continue;
        }
        RkTopoContext& context = *table->GetTopoContext();
        if (ReadSwappedTopoContext(context, stream) != 0) {
            stream.Fail(1);
            return 0;
        }
        if (GetPRCVersion() >= kCurrentLayoutVersion && stream.GetVersion() < kCurrentLayoutVersion) {
            // Loaded once in the old form and marked modified, so that the
            // next swap-out writes it in the current one.
            const RkInMemoryStateGuard guard(&context);
            ReloadSwappedTopoContext(context, stream.GetVersion());
            SetEntityModified(context, true);
        }
    }
    return 1;
}
