/*
 * Wraps the raw entity in a counted pointer, so the record shares ownership.
 */
#include "model/structure/RkPartDefinitionRecord.h"

void RkPartDefinitionRecord::AddRemovedEntity(RkPRCAllBase* entity) {
    removedEntities.AppendUnique(RkgCountedPtr<RkPRCAllBase>(entity));
}
