#include "streaming/WriteEntityTable.h"

#include "visual/RkFilter.h"
#include "rkgeom/core/RkStrongAssertFailed.h"
#include "streaming/RkSerialization.h"

namespace {

// Up to this version a reference is a bare index, with two reserved values.
constexpr std::uint32_t kIndexFormVersion = 6008;
constexpr std::uint32_t kCrossFileIndex = 0xFFFFFFFE;

}  // namespace

void WriteEntityTable::Reset() {
    objects.size = 0;
    standIns.size = 0;
    standInPositions.size = 0;
    writeIndices.size = 0;
    holders.size = 0;
    holderFileStructures.size = 0;
    EntityCounter = 0;
    hasReferences = 0;
    objectPositions.clear();
    standInPositionsByObject.clear();
    holderPositions.clear();
}

namespace {

std::int32_t PositionIn(const std::unordered_map<const void*, std::uint32_t>& positions, const void* key) {
    const auto found = positions.find(key);
    return found != positions.end() ? static_cast<std::int32_t>(found->second) : -1;
}

}  // namespace

std::int32_t WriteEntityTable::IndexOfObject(const RkMemoryManageableObject* object) const {
    const std::int32_t position = PositionIn(objectPositions, object);
    if (position >= 0 || standIns.size == 0) {
        return position;
    }
    return PositionIn(standInPositionsByObject, object);
}

std::uint32_t WriteEntityTable::AddReferencedObject(const RkMemoryManageableObject* object) {
    const auto [entry, added] = objectPositions.emplace(object, objects.size);
    if (!added) {
        return 0xFFFFFFFF;
    }
    objects.Append(object);
    return entry->second;
}

std::uint32_t WriteEntityTable::AddStandIn(const RkMemoryManageableObject* standIn,
                                           const RkMemoryManageableObject* object) {
    const std::int32_t position = PositionIn(objectPositions, object);
    if (standIn == nullptr || position < 0 || IndexOfObject(standIn) >= 0) {
        return 0xFFFFFFFF;
    }
    standInPositionsByObject.emplace(standIn, static_cast<std::uint32_t>(position));
    standIns.Append(standIn);
    standInPositions.Append(static_cast<std::uint32_t>(position));
    return static_cast<std::uint32_t>(position);
}

std::uint32_t WriteEntityTable::AddHolder(RkEntityFilterItem* holder, std::uint32_t fileStructureIndex) {
    const auto [entry, added] = holderPositions.emplace(holder, holders.size);
    if (!added) {
        return 0xFFFFFFFF;
    }
    holders.Append(holder);
    holderFileStructures.Append(fileStructureIndex);
    return entry->second;
}

std::uint32_t WriteEntityTable::PrepareIndices() {
    hasReferences = objects.size != 0 ? 1 : 0;
    writeIndices.size = 0;
    writeIndices.Reserve(objects.size);
    for (std::uint32_t i = 0; i < objects.size; ++i) {
        writeIndices.Append(kNotWritten);
    }
    return 0;
}

std::int32_t WriteEntityTable::SetWriteIndex(std::uint32_t position) {
    if (position >= writeIndices.size) {
        return -1;
    }
    writeIndices.data[position] = EntityCounter;
    return 0;
}

std::int32_t WriteEntityTable::FindWriteIndex(const RkMemoryManageableObject* object) const {
    if (object == nullptr) {
        return -1;
    }
    const std::int32_t position = IndexOfObject(object);
    if (position < 0 || static_cast<std::uint32_t>(position) >= writeIndices.size ||
        writeIndices.data[position] == kNotWritten) {
        return -1;
    }
    return static_cast<std::int32_t>(writeIndices.data[position]);
}

void WriteEntityTable::WriteReferences(RkSerialization& stream) const {
    const std::uint32_t version = stream.GetVersion();
    const RkSerializationWriteContext* context = stream.GetWriteContext();
    const auto indexOf = [context](const RkPRCAllBase* target) {
        return context != nullptr ? context->FindWriteIndex(target) : -1;
    };
    for (std::uint32_t h = 0; h < holders.size; ++h) {
        const RkEntityFilterItem* holder = holders.data[h];
        if (holder == nullptr) {
            RaiseStrongAssert();
        }
        const std::uint32_t file = holderFileStructures.data[h];
        // The reader takes the signed value less one: 0 names the own file structure.
        const auto fileField = static_cast<std::int32_t>(file + 1);
        for (std::uint32_t r = 0; r < holder->entities.size; ++r) {
            const RkStepEntityReference* record = holder->entities.data[r].GetPointer();
            if (record == nullptr) {
                RaiseStrongAssert();
            }
            const RkPRCAllBase* target = record->GetReferencedEntity();
            if (version > kIndexFormVersion) {
                const std::int32_t index = indexOf(target);
                stream.WriteBoolean(index != -1 ? 1 : 0);
                if (index == -1) {
                    continue;
                }
                stream.WriteUnsignedInteger(static_cast<std::uint32_t>(index));
                stream.WriteInteger(fileField);
                if (file != kOwnFileStructure) {
                    stream.WriteEntityKey(target);
                }
            } else if (file == kOwnFileStructure) {
                stream.WriteUnsignedInteger(static_cast<std::uint32_t>(indexOf(target)));
            } else {
                stream.WriteUnsignedInteger(kCrossFileIndex);
                stream.WriteInteger(fileField);
                stream.WriteEntityKey(target);
            }
        }
    }
}
