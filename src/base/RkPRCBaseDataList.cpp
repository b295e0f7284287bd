/*
 * Keeps lists of PRC base data sorted by file structure UUID, with at most one record inserted per
 * UUID, and decides whether a newly read record replaces an old one. Lookup is a binary search, so
 * insertion must keep the order that CompareUuids defines. SetBaseDataOfEntry consults the
 * innermost read scope of the thread, which remembers the entries already named during that read.
 * Scopes form a chain through their outer pointers and must end in reverse order of creation, on
 * the thread that made them.
 */
#include "base/RkPRCBaseDataList.h"

#include <set>
#include <utility>

#include "base/hooks/RkLoadTimeGlobal.h"

namespace {

constexpr std::uint32_t kAbsent = 0xFFFFFFFF;

// Four unsigned words, the first most significant.
int CompareUuids(const RkUuid& left, const RkUuid& right) noexcept {
    for (int i = 0; i < 4; ++i) {
        if (left.Words[i] != right.Words[i]) {
            // The first differing word decides: 1,0,0,0 sorts after 0,9,9,9.
            return left.Words[i] < right.Words[i] ? -1 : 1;
        }
    }
    return 0;
}

// Index of the record with `uuid` in the sorted list, or kAbsent.
std::uint32_t BinarySearch(const RkPRCBaseDataList& list, const RkUuid& uuid) noexcept {
    // The range searched is low up to but excluding high. With three records and the last one
    // wanted, middle is 1, low becomes 2, and middle 2 matches.
    std::uint32_t low = 0;
    std::uint32_t high = list.size;
    while (low < high) {
        const std::uint32_t middle = low + (high - low) / 2;
        const int order = CompareUuids(list.data[middle].GetFileStructureUuid(), uuid);
        if (order == 0) {
            return middle;
        }
        if (order < 0) {
            low = middle + 1;
        } else {
            high = middle;
        }
    }
    return kAbsent;
}

}  // namespace

std::uint32_t FindOrInsertBaseData(RkPRCBaseDataList& list, const RkPRCBaseWithFileStructure& record) {
    const RkUuid& uuid = record.GetFileStructureUuid();
    if (uuid.IsZero()) {
        return kAbsent;
    }
    const std::uint32_t found = BinarySearch(list, uuid);
    if (found != kAbsent) {
        return found;
    }
    // From the end: records arrive mostly in ascending order.
    std::uint32_t position = list.size;
    // With UUIDs 10, 20, 40 and a new 30, position goes from 3 to 2 and stops at 20. Equality
    // cannot occur, since the search above ruled it out.
    while (position > 0 && CompareUuids(list.data[position - 1].GetFileStructureUuid(), uuid) > 0) {
        --position;
    }
    // Records from position on move up by one, so indices answered earlier for them no longer fit.
    list.InsertAt(position, record);
    return position;
}

std::uint32_t FindBaseData(const RkPRCBaseDataList& list, const RkUuid& uuid) {
    if (uuid.IsZero()) {
        return kAbsent;
    }
    return BinarySearch(list, uuid);
}

const RkPRCBaseWithFileStructure& GetBaseData(const RkPRCBaseDataList& list, std::int32_t index) {
    // An absent answer passed on as a signed index is -1 and gets the default record.
    if (index >= 0 && static_cast<std::uint32_t>(index) < list.size) {
        return list.data[index];
    }
    // First-use default: built on the library's clean-up stack, so it goes
    // with the other load-time globals after the unload message.
    static constinit palvex::detail::LoadTimeGlobal<RkPRCBaseWithFileStructure> defaultRecord;
    return defaultRecord.GetOrBuild();
}

std::uint32_t RkPRCBaseDataList::Set(const RkPRCBaseWithFileStructure& record) {
    return FindOrInsertBaseData(*this, record);
}

std::uint32_t RkPRCBaseDataList::Find(const RkUuid& uuid) const { return FindBaseData(*this, uuid); }

const RkPRCBaseWithFileStructure& RkPRCBaseDataList::GetAt(std::int32_t index) const {
    return GetBaseData(*this, index);
}

struct RkBaseDataReadScope::Entries {
    // The address of the table is part of the key, so index 3 in two tables counts as two entries.
    std::set<std::pair<const void*, std::uint32_t>> named;
};

namespace {
thread_local RkBaseDataReadScope* currentReadScope = nullptr;
}  // namespace

RkBaseDataReadScope::RkBaseDataReadScope() : outer(currentReadScope), entries(new Entries()) {
    currentReadScope = this;
}

RkBaseDataReadScope::~RkBaseDataReadScope() {
    currentReadScope = outer;
    delete entries;
}

bool RkBaseDataReadScope::FirstRecordOf(const void* lists, std::uint32_t index) {
    return entries->named.emplace(lists, index).second;
}

RkBaseDataReadScope* RkBaseDataReadScope::Current() noexcept { return currentReadScope; }

std::uint32_t SetBaseDataOfEntry(RkgArray<RkPRCBaseDataList>& lists, std::uint32_t index,
                                 const RkPRCBaseWithFileStructure& record) {
    RkPRCBaseDataList& list = lists.data[index];
    RkBaseDataReadScope* scope = RkBaseDataReadScope::Current();
    // The zero UUID is tested before FirstRecordOf, so a record that cannot be stored does not use
    // up the entry's first turn. The index must lie within lists, as it is used unchecked above.
    if (scope == nullptr || record.GetFileStructureUuid().IsZero() || !scope->FirstRecordOf(&lists, index)) {
        return list.Set(record);
    }
    const std::uint32_t found = list.Find(record.GetFileStructureUuid());
    if (found == kAbsent) {
        return list.Set(record);
    }
    // Overwriting in place keeps the order because the UUIDs are equal. If an earlier read left A,
    // this read's first record B replaces it, and a later C under that UUID goes to Set, which
    // keeps B.
    list.data[found] = record;
    return found;
}
