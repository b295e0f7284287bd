/*
 * Supplies the type identity and the clone through the RKG macros, hands out the occurrence as a
 * raw pointer without giving up the solid's own hold, and returns the writer entry's status
 * unchanged.
 */
#include "legacy/RkImportedSolid.h"

#include "base/attributes/RkAdditionalDataKeys.h"
#include "base/attributes/RkPointerAttribute.h"
#include "base/RkTypeIds.h"
#include "legacy/csg/RkCsgTypeIds.h"
#include "base/hooks/RkWriterEntries.h"

RKG_DEFINE_KIND(RkImportedSolid, kRkImportedSolidType)

RkProductOccurence* RkImportedSolid::ImportedOccurrence() const noexcept { return importedOccurrence.GetPointer(); }

std::uint32_t RkImportedSolid::Write(void* argument) { return CallWriterEntry(kRkImportedSolidWriter, this, argument); }

RKG_DEFINE_CLONE(RkImportedSolid, RkCsgBooleanOperand)
