// The reading end of a reference written as an entity key: the entity at the
// recorded index of the named sub-file when its key is the same, else the
// entity found by its key in the sub-file's loaded definition.

#include "base/RkTypeIds.h"
#include "model/RkProductDefinition.h"
#include "rkgeom/stream/RkgDeserialization.h"
#include "streaming/RkDeserialization.h"
#include "streaming/RkDeserializationContext.h"
#include "streaming/SubFileTable.h"
#include "serialization/product/RkEntityKeyMatching.h"
#include "serialization/product/RkEntityKeyRecords.h"

namespace {

// Two empty keys count as the same, so an entity that writes no key bytes matches an empty stored
// key.
bool SameBytes(const RkKeyBytes& a, const RkKeyBytes& b) {
    if (a.size != b.size) {
        return false;
    }
    for (std::uint32_t i = 0; i < a.size; ++i) {
        if (a.data[i] != b.data[i]) {
            return false;
        }
    }
    return true;
}

}  // namespace

// The key bytes are taken from the stream before any lookup, so the stream stands behind the key
// whatever the search finds. A return of 0 means damaged input; an unresolved reference returns 1
// with `out` null.
std::uint32_t RkDeserialization::ReadEntityKey(std::int32_t fileStructureIndex, std::uint32_t entityIndex,
                                               RkgCountedPtr<RkPRCAllBase>& out) {
    out = nullptr;
    std::uint32_t count = 0;
    if (!palvex::detail::ReadCount(*this, 8, count)) {
        Fail(kRkgInputDamaged);
        return 0;
    }
    RkKeyBytes key;
    // The count comes from the input, so it reserves at most 4096 bytes up front; a longer key
    // grows only as its bytes arrive.
    key.Reserve(count < 4096 ? count : 4096);
    for (std::uint32_t i = 0; i < count; ++i) {
        std::uint8_t byte = 0;
        if (ReadCharacter(byte) == 0) {
            Fail(kRkgInputDamaged);
            return 0;
        }
        key.Append(byte);
    }
    RkDeserializationContext* context = GetReadContext();
    if (context == nullptr || fileStructureIndex < 0) {
        return 1;
    }
    const SubFileTable& table = context->SubFiles();
    const auto at = static_cast<std::uint32_t>(fileStructureIndex);
    if (at >= table.ChildReadContexts.size || at >= table.Entries.size) {
        return 1;
    }
    const std::uint32_t version = GetVersion();
    if (RkDeserializationContext* child = table.ChildReadContexts.data[at]; child != nullptr) {
        // The table takes a signed index: 0x80000000 and above would turn negative, so they count
        // as no entity.
        RkPRCAllBase* entity = entityIndex <= 0x7FFFFFFF
                                   ? child->EntityTable().GetEntityAtIndex(static_cast<std::int32_t>(entityIndex))
                                   : nullptr;
        if (entity != nullptr && entity->IsOfType(kRkStepType)) {
            RkKeyBytes own;
            // Computed at this stream's version because the layout depends on it: an item's
            // members join its key from 5123 on.
            ComputeEntityKey(entity, version, own);
            if (SameBytes(own, key)) {
                out = entity;
                return 1;
            }
        }
    }
    // Reached without a child context, or when the index gives no step entity with the same key.
    // If the sub-file's loaded object is not a product definition either, `out` stays null.
    RkPRCAllBase* loaded = table.Entries.data[at].Object.GetPointer();
    if (loaded != nullptr && loaded->IsOfType(kRkProductDefinitionType)) {
        out = FindEntityByKey(static_cast<RkProductDefinition*>(loaded), version, key);
    }
    return 1;
}
