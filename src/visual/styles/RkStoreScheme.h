#pragma once
// The store scheme of the session's value tables (line patterns, line
// styles): each distinct content once, and per entry the PRC base data under
// which each file structure stored it. Entries give HasSameData (data only,
// never the PRC base part) and SplitPRCBase.

#include <cstdint>

#include "base/RkPRCBase.h"
#include "base/RkPRCBaseDataList.h"
#include "rkgeom/core/RkStrongAssertFailed.h"
#include "rkgeom/core/RkgArray.h"
#include "base/RkUuid.h"

namespace palvex::detail {

constexpr std::uint32_t kNoEntry = 0xFFFFFFFF;

template <class Entry>
std::uint32_t FindEntryWithSameData(const RkgArray<Entry>& entries, const Entry& entry) noexcept {
    for (std::uint32_t i = 0; i < entries.size; ++i) {
        if (entries.data[i].HasSameData(entry)) {
            return i;
        }
    }
    return kNoEntry;
}

// The entry's record for the id joins list `index`; an all-zero id stores
// nothing, a record already there for the id stays (but for the first record
// of a read scope, RkPRCBaseDataList.h).
template <class Entry>
void AddRecordOf(RkgArray<RkPRCBaseDataList>& lists, std::uint32_t index, const Entry& entry, const RkUuid& id) {
    Entry dataOnly;
    RkPRCBaseWithFileStructure record;
    entry.SplitPRCBase(&id, dataOnly, record);
    SetBaseDataOfEntry(lists, index, record);
}

// The index of the first entry with the same data; else the entry is appended
// (as given without an id, as a data-only copy with one record under the id),
// unless the table already holds `maxEntries`: then kNoEntry.
template <class Entry>
std::uint32_t StoreEntry(RkgArray<Entry>& entries, RkgArray<RkPRCBaseDataList>& lists, const Entry& entry,
                         const RkUuid* fileStructureId, std::uint32_t maxEntries = kNoEntry) {
    const std::uint32_t found = FindEntryWithSameData(entries, entry);
    if (found != kNoEntry) {
        if (fileStructureId != nullptr) {
            AddRecordOf(lists, found, entry, *fileStructureId);
        }
        return found;
    }
    if (entries.size >= maxEntries) {
        return kNoEntry;
    }
    const std::uint32_t index = entries.size;
    // The list goes first so that a failed entry append leaves one list too
    // many to drop, never an entry without a list.
    lists.Append(RkPRCBaseDataList());
    try {
        if (fileStructureId == nullptr) {
            entries.Append(entry);
            return index;
        }
        Entry dataOnly;
        RkPRCBaseWithFileStructure record;
        entry.SplitPRCBase(fileStructureId, dataOnly, record);
        SetBaseDataOfEntry(lists, index, record);
        entries.Append(dataOnly);
    } catch (...) {
        lists.RemoveAt(index);
        throw;
    }
    return index;
}

// Entry `index` (RkStrongAssertFailed outside the table, `out` unchanged),
// dressed in the record the id has in its list, else in its own PRC base part.
template <class Entry>
void CopyEntryFor(const RkgArray<Entry>& entries, const RkgArray<RkPRCBaseDataList>& lists, Entry& out,
                  std::int32_t index, const RkUuid* fileStructureId) {
    const Entry& entry = entries[index];
    out = entry;
    if (fileStructureId == nullptr) {
        return;
    }
    const RkPRCBaseDataList& list = lists[index];
    const std::uint32_t found = list.Find(*fileStructureId);
    if (found != kNoEntry) {
        static_cast<RkPRCBase&>(out) = static_cast<const RkPRCBase&>(list.GetAt(static_cast<std::int32_t>(found)));
    }
}

// Index of the first entry with the same data after adding the entry's record
// for the id to its list; -1 when none. A null id raises.
template <class Entry>
std::int32_t FindAndAddRecord(const RkgArray<Entry>& entries, RkgArray<RkPRCBaseDataList>& lists, const Entry& entry,
                              const RkUuid* fileStructureId) {
    if (fileStructureId == nullptr) {
        RaiseStrongAssert();
    }
    const std::uint32_t found = FindEntryWithSameData(entries, entry);
    if (found == kNoEntry) {
        return -1;
    }
    AddRecordOf(lists, found, entry, *fileStructureId);
    return static_cast<std::int32_t>(found);
}

// The PRC base part of `entry` tagged with the id (zero UUID for null).
inline void TagRecord(const RkPRCBase& entry, const RkUuid* fileStructureId, RkPRCBaseWithFileStructure& record) {
    static_cast<RkPRCBase&>(record) = entry;
    record.SetFileStructureUuid(fileStructureId != nullptr ? *fileStructureId : RkUuid());
}

}  // namespace palvex::detail
