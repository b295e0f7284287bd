/*
 * Answers two questions about an entity by looking it up in the sub-file table that a write's file
 * information may carry.
 */
#include "serialization/product/LegacySubFileQueries.h"

#include "model/options/RkSerializationFileInfo.h"
#include "streaming/SubFileTable.h"

namespace {

// Null when the information has no table; both callers test for it.
const SubFileTable* TableOf(const RkSerializationFileInfo& info) {
    return static_cast<const SubFileTable*>(info.LegacySubFileTable);
}

}  // namespace

bool IsLegacyMainObject(const RkSerializationFileInfo& info, const RkPRCAllBase* object) {
    const SubFileTable* const table = TableOf(info);
    return table != nullptr && object != nullptr && table->Owner.GetPointer() == object;
}

bool IsExternalProductDefinition(const RkSerializationFileInfo& info, const RkPRCAllBase* definition,
                                 RkString* name) {
    const SubFileTable* const table = TableOf(info);
    if (table == nullptr || definition == nullptr || definition->GetReferenceCount() == 0) {
        return false;
    }
    // GetSubFileName refuses the main object and objects without entry.
    RkString found;
    // The temporary counted pointer is released after the call; the count tested above keeps that
    // release from being the last one.
    if (!table->GetSubFileName(RkgCountedPtr<RkPRCAllBase>(const_cast<RkPRCAllBase*>(definition)), &found)) {
        return false;
    }
    // Written only on success, so a false answer leaves the caller's string alone.
    if (name != nullptr) {
        *name = found;
    }
    return true;
}
