#include "legacy/RkImportedSolid.h"

#include "base/attributes/RkAdditionalDataKeys.h"
#include "base/attributes/RkPointerAttribute.h"
#include "base/RkTypeIds.h"
#include "base/hooks/RkWriterEntries.h"

namespace {

constexpr std::uint32_t kRkCsgPrimitiveType = 1000103;

}  // namespace

std::uint32_t RkImportedSolid::GetType() const { return kRkImportedSolidType; }

bool RkImportedSolid::IsOfType(std::uint32_t type) const {
    return type == kRkImportedSolidType || type == kRkCsgPrimitiveType || RkCsgSelect::IsOfType(type);
}

RkProductOccurence* RkImportedSolid::ImportedOccurrence() const noexcept { return importedOccurrence.GetPointer(); }

std::uint32_t RkImportedSolid::Write(void* argument) { return CallWriterEntry(kRkImportedSolidWriter, this, argument); }
