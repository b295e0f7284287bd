#include "serialization/ReadEntityTable.h"

#include "serialization/RkDeserialization.h"

void ReadEntityTable::Clear() {
    holders.Clear();
    entities.Clear();
    KeepEntities = 0;
}

std::uint32_t ReadEntityTable::AddEntity(const RkgCountedPtr<RkPRCAllBase>& entity) { return entities.Append(entity); }

std::uint32_t ReadEntityTable::RecordEntity(const RkgCountedPtr<RkPRCAllBase>& entity,
                                            const RkgCountedPtr<RkPRCAllBase>& key) {
    for (std::uint32_t i = 0; i < entities.size; ++i) {
        if (entities.data[i].GetPointer() == key.GetPointer()) {
            entities.data[i] = entity;
            return i;
        }
    }
    return entities.Append(entity);
}

std::uint32_t ReadEntityTable::AddHolder(RkPRCAllBase* holder) {
    for (std::uint32_t i = 0; i < holders.size; ++i) {
        if (holders.data[i] == holder) {
            return 0xFFFFFFFF;
        }
    }
    return holders.Append(holder);
}

RkPRCAllBase* ReadEntityTable::GetEntityAtIndex(std::int32_t index) const {
    return index >= 0 && static_cast<std::uint32_t>(index) < entities.size ? entities.data[index].GetPointer()
                                                                           : nullptr;
}

std::uint32_t ReadEntityTable::ResolveReferences(RkDeserialization& stream) {
    if (holders.size == 0) {
        return 1;
    }
    stream.Fail(kRkgInputDamaged);
    return PALVEX_TRACE_READ();
}
