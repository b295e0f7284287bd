#include "serialization/RkDeserializationContext.h"

#include <algorithm>

RkDeserializationContext::RkDeserializationContext() = default;

RkDeserializationContext::RkDeserializationContext(std::uint32_t version) {
    fileInfo.Version = version;
    fileInfo.MinimalVersionForRead = version;
    fileInfo.SecondVersion = version;
}

RkDeserializationContext::~RkDeserializationContext() {
    for (std::uint32_t i = 0; i < fileStructureContexts.size; ++i) {
        delete fileStructureContexts.data[i];
    }
}

std::uint32_t RkDeserializationContext::GetFileStructureContextCount() const noexcept {
    return master != nullptr ? master->GetFileStructureContextCount() : fileStructureContexts.size;
}

RkDeserializationContext* RkDeserializationContext::GetFileStructureContext(std::uint32_t position) const {
    if (master != nullptr) {
        return master->GetFileStructureContext(position);
    }
    return position < fileStructureContexts.size ? fileStructureContexts.data[position] : nullptr;
}

std::int32_t RkDeserializationContext::FindFileStructureContext(const RkUuid& uuid) const {
    if (master != nullptr) {
        return master->FindFileStructureContext(uuid);
    }
    const UuidIndexEntry* begin = uuidIndex.data;
    const UuidIndexEntry* end = uuidIndex.data + uuidIndex.size;
    const UuidIndexEntry* found = std::lower_bound(
        begin, end, uuid, [](const UuidIndexEntry& entry, const RkUuid& key) { return entry.Uuid.Compare(key) < 0; });
    if (found == end || found->Uuid != uuid || found->Position < 0 ||
        static_cast<std::uint32_t>(found->Position) >= fileStructureContexts.size) {
        return -1;
    }
    return found->Position;
}

void RkDeserializationContext::AddFileStructureContext(RkDeserializationContext* context) {
    fileStructureContexts.Append(context);
}

void RkDeserializationContext::SortFileStructureIndex() {
    uuidIndex.Clear();
    uuidIndex.Reserve(fileStructureContexts.size);
    for (std::uint32_t i = 0; i < fileStructureContexts.size; ++i) {
        UuidIndexEntry entry;
        entry.Uuid = *fileStructureContexts.data[i]->FileStructureRecord().GetFileStructureUuid();
        entry.Position = static_cast<std::int32_t>(i);
        uuidIndex.Append(entry);
    }
    std::stable_sort(uuidIndex.data, uuidIndex.data + uuidIndex.size,
                     [](const UuidIndexEntry& a, const UuidIndexEntry& b) { return a.Uuid.Compare(b.Uuid) < 0; });
}
