#pragma once
// Root of the objects that carry a keyed list of additional-data entries.

#include <cstdint>

#include "rkgeom/core/RkgAdditionalData.h"
#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgCountedObject.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/core/RkgDefs.h"

typedef RkgArray<RkgCountedPtr<RkgAdditionalData>> RkgAdditionalDataList;

// The list is created on the first entry and owned by the object alone; a copy
// or an assignment gives the target its own list of cloned entries.
class PALVEX_API RkgObjectWithAdditionalData : public RkgCountedObjectWithType {
public:
    RkgObjectWithAdditionalData() noexcept : additionalDataList(nullptr) {}
    RkgObjectWithAdditionalData(const RkgObjectWithAdditionalData& other);
    // The target keeps its reference count.
    RkgObjectWithAdditionalData& operator=(const RkgObjectWithAdditionalData& other);
    ~RkgObjectWithAdditionalData() override;

    // The list, null while the object has none.
    RkgAdditionalDataList* GetAdditionalDataList() const noexcept { return additionalDataList; }
    RkgAdditionalDataList* AdditionalDataList() const noexcept { return additionalDataList; }

    // The first entry with that key, counted, or an empty pointer.
    RkgCountedPtr<RkgAdditionalData> GetAdditionalData(std::uint32_t key) const;
    // Appends the entry (null is ignored), creating the list when needed.
    void AddAdditionalData(RkgAdditionalData* entry);
    // Removes the first entry with that key; the list stays, even empty.
    void RemoveAdditionalData(std::uint32_t key);
    // Index of the first entry with that key, -1 when absent.
    std::int32_t FindAdditionalData(std::uint32_t key) const;
    // Removes the entry at that index (out of range: nothing).
    void RemoveAdditionalDataAt(std::uint32_t index);
    // Takes ownership of the list (or null) and frees the old one.
    void SetAdditionalDataList(RkgAdditionalDataList* listOrNull);
    // A new list with a clone of each entry; null when there is no list.
    RkgAdditionalDataList* CloneAdditionalDataList() const;

    // A word a writer may keep on the object while it writes (the index it
    // gave it), so that meeting the object again costs no lookup; 0 when
    // none. The writer checks it against its own tables and clears it after.
    // Copies start without one.
    std::uint32_t GetWriteMark() const noexcept { return writeMark; }
    void SetWriteMark(std::uint32_t mark) const noexcept { writeMark = mark; }

private:
    // Fills the padding after the reference count: no object grows.
    mutable std::uint32_t writeMark = 0;
    RkgAdditionalDataList* additionalDataList;
};
