#include "legacy/RkImportedSolid.h"

#include "base/attributes/RkAdditionalDataKeys.h"
#include "base/attributes/RkPointerAttribute.h"
#include "base/RkTypeIds.h"
#include "legacy/csg/RkCsgTypeIds.h"
#include "base/hooks/RkWriterEntries.h"

std::uint32_t RkImportedSolid::GetType() const { return kRkImportedSolidType; }

bool RkImportedSolid::IsOfType(std::uint32_t type) const {
    return type == kRkImportedSolidType || RkCsgPrimitive::IsOfType(type);
}

RkProductOccurence* RkImportedSolid::ImportedOccurrence() const noexcept { return importedOccurrence.GetPointer(); }

std::uint32_t RkImportedSolid::Write(void* argument) { return CallWriterEntry(kRkImportedSolidWriter, this, argument); }

RkCsgBooleanOperand* RkImportedSolid::Clone() const { return new RkImportedSolid(*this); }
