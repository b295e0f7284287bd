#pragma once
// The work record of one part definition while a model file is finished:
// the occurrences that use it, what was taken out of it and its box.

#include "base/RkPRCAllBase.h"
#include "model/RkPartDefinition.h"
#include "model/RkProductOccurence.h"
#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgBox.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/core/RkgDefs.h"

class RkModelFileHelper;

// Copies share the part and the listed objects. Members are declared so that
// destruction runs box, lists, then the part's release.
class PALVEX_API RkPartDefinitionRecord {
public:
    using RemovedList = RkgArray<RkgCountedPtr<RkPRCAllBase>>;

    // Null part and owner, empty lists, the empty box.
    RkPartDefinitionRecord() noexcept = default;
    RkPartDefinitionRecord(const RkgCountedPtr<RkPartDefinition>& part, RkModelFileHelper* helper)
        : partDefinition(part), owner(helper) {}

    // Appends unless the same object is listed already.
    void AddRemovedEntity(RkPRCAllBase* entity);

    RkgCountedPtr<RkPartDefinition> partDefinition;
    RkProductOccurenceList occurrences;
    RkModelFileHelper* owner = nullptr;
    // Kept alive until the record dies, so links to them can be cut first.
    RemovedList removedEntities;
    Box3 box;
};

using RkPartDefinitionRecordList = RkgArray<RkPartDefinitionRecord>;
