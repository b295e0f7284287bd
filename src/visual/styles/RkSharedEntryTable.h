#pragma once
// The layout the session's tables of counted entries share: the entries and,
// beside each, the PRC base data of every file structure that stored it.

#include <cstdint>

#include "base/RkMemoryManageableObject.h"
#include "base/RkPRCBaseDataList.h"
#include "base/RkUuid.h"
#include "rkgeom/core/RkStrongAssertFailed.h"
#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgCountedPtr.h"

namespace palvex::detail {

// The data equality of a table's entries (PRC base parts left out); a kind
// whose comparison has another name specialises it.
template <class Entry>
struct SharedEntryData {
    static bool Same(const Entry& value, const Entry& entry) { return value.IsSame(entry, true); }
};

// Both arrays always have the same size and no entry is null; an entry lives
// while the table or anyone else holds a reference. Entries give
// SplitPRCBase(id, copy out, record).
template <class Entry>
class SharedEntryTable : public RkMemoryManageableObject {
public:
    SharedEntryTable() noexcept = default;
    SharedEntryTable(const SharedEntryTable&) = delete;
    SharedEntryTable& operator=(const SharedEntryTable&) = delete;
    // The lists first, then the entries' references.
    ~SharedEntryTable() override { Clear(); }

    // Both arrays emptied and their storage freed.
    void Clear() noexcept {
        baseDataLists.Clear();
        entries.Clear();
    }

    const RkgArray<RkgCountedPtr<Entry>>& Entries() const noexcept { return entries; }
    const RkgArray<RkPRCBaseDataList>& BaseDataLists() const noexcept { return baseDataLists; }
    std::uint32_t Count() const noexcept { return entries.size; }

protected:
    // The first entry with the value's data (PRC base parts left out), -1
    // when none.
    std::int32_t FindEntry(const Entry& value) const {
        for (std::uint32_t i = 0; i < entries.size; ++i) {
            if (SharedEntryData<Entry>::Same(value, *entries.data[i].Get())) {
                return static_cast<std::int32_t>(i);
            }
        }
        return -1;
    }

    // The store scheme: an equal entry's index (its list takes the value's
    // record under the id); else without an id the value itself is appended,
    // shared with the caller, and with one its data-only copy with a list
    // holding the record. A null value, or one that makes no data-only copy,
    // raises RkStrongAssertFailed.
    std::uint32_t StoreEntry(Entry* value, const RkUuid* fileStructureId) {
        if (value == nullptr) {
            RaiseStrongAssert();
        }
        const std::int32_t found = FindEntry(*value);
        if (found >= 0) {
            if (fileStructureId != nullptr) {
                AddRecord(static_cast<std::uint32_t>(found), *value, *fileStructureId);
            }
            return static_cast<std::uint32_t>(found);
        }
        const std::uint32_t index = entries.size;
        RkgCountedPtr<Entry> stored;
        RkPRCBaseWithFileStructure record;
        if (fileStructureId == nullptr) {
            stored = value;
        } else {
            Entry* copy = nullptr;
            value->SplitPRCBase(fileStructureId, &copy, record);
            // A kind that cannot split (the bare material base) would leave a
            // null entry.
            if (copy == nullptr) {
                RaiseStrongAssert();
            }
            stored = copy;
        }
        // The list goes first so that a failed entry append leaves one list
        // too many to drop, never an entry without a list.
        baseDataLists.Append(RkPRCBaseDataList());
        try {
            if (fileStructureId != nullptr) {
                SetBaseDataOfEntry(baseDataLists, index, record);
            }
            entries.Append(stored);
        } catch (...) {
            baseDataLists.RemoveAt(index);
            throw;
        }
        return index;
    }

    // Room for `more` entries beyond the count; the lists to exactly that.
    void ReserveMore(std::uint32_t more) {
        entries.Reserve(entries.size + more);
        baseDataLists.Reserve(baseDataLists.size + more);
    }

    // The record of the value under the id joins list `index`; an all-zero id
    // or one already there stores nothing (but for the first record of a read
    // scope, RkPRCBaseDataList.h).
    void AddRecord(std::uint32_t index, const Entry& value, const RkUuid& fileStructureId) {
        RkPRCBaseWithFileStructure record;
        value.SplitPRCBase(&fileStructureId, nullptr, record);
        SetBaseDataOfEntry(baseDataLists, index, record);
    }

    // The equal entry's index after its list took the value's record; -1 when
    // none. A null id raises RkStrongAssertFailed.
    std::int32_t FindAndAddRecord(const Entry& value, const RkUuid* fileStructureId) {
        if (fileStructureId == nullptr) {
            RaiseStrongAssert();
        }
        const std::int32_t found = FindEntry(value);
        if (found >= 0) {
            AddRecord(static_cast<std::uint32_t>(found), value, *fileStructureId);
        }
        return found;
    }

    // Entry `index` (RkStrongAssertFailed outside the table).
    const RkgCountedPtr<Entry>& EntryAt(std::int32_t index) const { return entries[index]; }

    // The copy takes the record the id has in list `index`; a null id (as all
    // zero) or one without a record leaves it as it is.
    void DressCopy(Entry& copy, std::int32_t index, const RkUuid* fileStructureId) const {
        if (fileStructureId == nullptr) {
            return;
        }
        const RkPRCBaseDataList& list = baseDataLists[index];
        const std::uint32_t found = list.Find(*fileStructureId);
        if (found != 0xFFFFFFFF) {
            static_cast<RkPRCBase&>(copy) = static_cast<const RkPRCBase&>(list.GetAt(static_cast<std::int32_t>(found)));
        }
    }

    RkgArray<RkgCountedPtr<Entry>> entries;
    RkgArray<RkPRCBaseDataList> baseDataLists;
};

}  // namespace palvex::detail
