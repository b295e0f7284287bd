#pragma once
// The layout the session's tables of counted entries share: the entries and,
// beside each, the PRC base data of every file structure that stored it.

#include <cstdint>

#include "base/RkMemoryManageableObject.h"
#include "base/RkPRCBaseDataList.h"
#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgCountedPtr.h"

namespace palvex::detail {

// Both arrays always have the same size; an entry lives while the table or
// anyone else holds a reference.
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
    RkgArray<RkgCountedPtr<Entry>> entries;
    RkgArray<RkPRCBaseDataList> baseDataLists;
};

}  // namespace palvex::detail
