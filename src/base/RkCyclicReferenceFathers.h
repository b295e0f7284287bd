#pragma once
// The record of the objects that hold links to an entity (its cyclic-reference
// fathers), kept under key 10200 so that a dying entity can clear those links.

#include <cstdint>

#include "base/RkMemoryManageableObject.h"
#include "base/RkPRCAllBase.h"
#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/core/RkgDefs.h"
#include "rkgeom/core/RkgObjectWithAdditionalData.h"

// Distinct fathers in order of first registration, each with the number of
// registrations it holds (always at least 1). Fathers are held counted, so a
// link and its record form a cycle; the holder's owner breaks it by detaching
// the links when it dies (a part definition detaches its markups and views).
class PALVEX_API RkArrayOfCyclicReferenceFathers : public RkMemoryManageableObject {
public:
    RkArrayOfCyclicReferenceFathers() noexcept = default;
    ~RkArrayOfCyclicReferenceFathers() override;

    // A new father is appended with count 1; a known one counts once more.
    void Add(RkgCountedPtr<RkPRCAllBase> father);
    // One registration less; true only when the father left the record.
    bool Remove(const RkPRCAllBase* father);

    std::uint32_t GetCount() const noexcept { return fathers.size; }
    RkPRCAllBase* GetFather(std::uint32_t index) const { return fathers[static_cast<std::int32_t>(index)].GetPointer(); }
    std::uint32_t GetUseCount(std::uint32_t index) const { return useCounts[static_cast<std::int32_t>(index)]; }

private:
    std::int32_t IndexOf(const RkPRCAllBase* father) const noexcept;

    RkgArray<RkgCountedPtr<RkPRCAllBase>> fathers;
    RkgArray<std::uint32_t> useCounts;
};

// The record held under key 10200 when that entry is a pointer attribute; else null.
PALVEX_API RkArrayOfCyclicReferenceFathers* CyclicReferenceFathers(RkgObjectWithAdditionalData* object);
PALVEX_API const RkArrayOfCyclicReferenceFathers* CyclicReferenceFathers(const RkgObjectWithAdditionalData* object);
PALVEX_API bool HasCyclicReferenceFathers(const RkgObjectWithAdditionalData* object);

// Registers the father, creating the record (flags 0 and 0) when needed. Returns 0.
PALVEX_API std::uint32_t AddCyclicReferenceFather(RkgObjectWithAdditionalData* object, RkPRCAllBase* father);
// One registration of the father less; the record goes once empty. Returns 0,
// or 0xFFFFFFFF when the object records no fathers.
PALVEX_API std::uint32_t RemoveCyclicReferenceFather(RkgObjectWithAdditionalData* object, const RkPRCAllBase* father);

// Whether the object is of a kind that records its fathers.
PALVEX_API bool IsCyclicReferenceFatherHolder(const RkgCountedObjectWithType* object);

// Whether one of `other`'s linked items has `object` as its main target;
// false for a null `other`.
PALVEX_API bool IsLinkedFrom(const RkPRCAllBase* object, RkPRCAllBase* other);
