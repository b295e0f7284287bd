// The members of the legacy imported solid that make, take, copy or drop the
// reference to its occurrence: counting it (and so constructing the holder)
// needs the occurrence's class, which stands on the model floor above the
// legacy solids.

#include "legacy/RkImportedSolid.h"
#include "model/RkProductOccurence.h"

RkImportedSolid::RkImportedSolid() noexcept = default;

RkImportedSolid::RkImportedSolid(const RkImportedSolid& other)
    : RkCsgPrimitive(other), importedOccurrence(other.importedOccurrence) {
    // Both share the old relationship; the copy has the entry either way.
    SetOldMarkupLinkedItems(*this, OldMarkupLinkedItems(other).GetPointer());
}

RkImportedSolid::~RkImportedSolid() = default;

void RkImportedSolid::SetImportedOccurrence(RkProductOccurence* occurrence) { importedOccurrence = occurrence; }
