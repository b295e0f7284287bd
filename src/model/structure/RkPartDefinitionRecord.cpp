#include "model/RkPartDefinitionRecord.h"

void RkPartDefinitionRecord::AddRemovedEntity(RkPRCAllBase* entity) {
    removedEntities.AppendUnique(RkgCountedPtr<RkPRCAllBase>(entity));
}
