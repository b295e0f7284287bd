/*
 * Empties the list, then gathers into it what the part's representation items import.
 */
#include "streaming/RkReferencedOccurrences.h"

#include "model/RkPartDefinition.h"
#include "model/structure/RkImportedSolidCollection.h"

void CollectReferencedOccurrences(const RkPartDefinition& part, RkProductOccurenceList& out) {
    out.Clear();
    CollectImportedOccurrences(part.RepresentationItems(), out);
}
