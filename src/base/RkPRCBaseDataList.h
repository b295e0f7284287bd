#pragma once
// The per-file-structure PRC base data of one shared table entry.

#include <cstdint>

#include "base/RkPRCBase.h"
#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgDefs.h"
#include "base/RkUuid.h"

// Records sorted by ascending file-structure UUID (four unsigned words, the
// first most significant); an all-zero UUID is never stored. A shared entry (a line
// style, a material) keeps here the name and identifiers
// under which each file structure knew it.
class PALVEX_API RkPRCBaseDataList : public RkgArray<RkPRCBaseWithFileStructure> {
public:
    // FindOrInsertBaseData on this list.
    std::uint32_t Set(const RkPRCBaseWithFileStructure& record);
    // FindBaseData on this list (hides the element search of the array).
    std::uint32_t Find(const RkUuid& uuid) const;
    // GetBaseData on this list.
    const RkPRCBaseWithFileStructure& GetAt(std::int32_t index) const;
};

// While one file structure's graphics tables are read, the first record each
// shared entry takes under a UUID replaces one an earlier read left there: two
// reads under one UUID (a file read again after another save of it, or two
// files of a writer that reuses one) each save with the names and identifiers
// they were read with. Within one read, and outside reads, the first record
// stays. Scopes nest per thread; the innermost one counts.
class PALVEX_API RkBaseDataReadScope {
public:
    RkBaseDataReadScope();
    ~RkBaseDataReadScope();
    RkBaseDataReadScope(const RkBaseDataReadScope&) = delete;
    RkBaseDataReadScope& operator=(const RkBaseDataReadScope&) = delete;

    // True the first time this read names list `index` of `lists`.
    bool FirstRecordOf(const void* lists, std::uint32_t index);
    static RkBaseDataReadScope* Current() noexcept;

private:
    struct Entries;
    RkBaseDataReadScope* outer;
    Entries* entries;
};

// The record joins list `index` of `lists` as a read scope says (above); the
// answer is Set's.
PALVEX_API std::uint32_t SetBaseDataOfEntry(RkgArray<RkPRCBaseDataList>& lists, std::uint32_t index,
                                            const RkPRCBaseWithFileStructure& record);

// 0xFFFFFFFF for an all-zero UUID (nothing stored); else the index of the
// record with that UUID (left unchanged), or the index where a copy went in.
PALVEX_API std::uint32_t FindOrInsertBaseData(RkPRCBaseDataList& list, const RkPRCBaseWithFileStructure& record);
// 0xFFFFFFFF for an all-zero UUID or when absent; else the index.
PALVEX_API std::uint32_t FindBaseData(const RkPRCBaseDataList& list, const RkUuid& uuid);
// The record at `index`; outside the list the process-wide default record (no
// name, identifiers 0, zero UUID), made on first use.
PALVEX_API const RkPRCBaseWithFileStructure& GetBaseData(const RkPRCBaseDataList& list, std::int32_t index);
