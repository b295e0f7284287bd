#include "serialization/RkContextSerializationHelper.h"

std::uint32_t RkContextSerializationHelper::Store(List& list, RkPRCAllBase* entity, std::uint32_t index) {
    list[index] = entity;
    return 1;
}

RkPRCAllBase* RkContextSerializationHelper::Find(const List& list, std::uint32_t index) {
    const auto it = list.find(index);
    return it != list.end() ? it->second : nullptr;
}

void RkContextSerializationHelper::RecordGeometry(std::uint32_t firstIndex, std::uint32_t secondIndex,
                                                  RkPRCAllBase* item) {
    pending.Append(PendingGeometry{firstIndex, secondIndex, item});
}
