/*
 * Numbers topology items per kind for writing and hands them back by kind and position for
 * reading, beside a separate list of counted entities. The read arrays hold items in the order
 * they are added, so that order must match the written numbering for an index to reach the same
 * item. The entity list has its own positions and shares none of the kind numbering.
 */
#include "serialization/RkTopoItemTable.h"

#include "serialization/RkDeserialization.h"
#include "serialization/RkSerialization.h"

RkTopoItemTable::RkTopoItemTable(std::uint8_t mode, RkTopoContext* context, RkShell* currentShell,
                                 RkMapPtrToPtr* currentCoEdgeToFaceMap, std::uint8_t currentFaceOrientation)
    : mode(mode),
      context(context),
      currentShell(currentShell),
      currentCoEdgeToFaceMap(currentCoEdgeToFaceMap),
      currentFaceOrientation(currentFaceOrientation) {
    // The map is sized before it is filled, not at construction.
    writtenItems.InitHashTable(0, false);
}

RkTopoItemTable::~RkTopoItemTable() = default;

void RkTopoItemTable::RegisterWrittenItem(std::uint8_t kind, const void* item) {
    if (kind >= kKindCount) {
        return;
    }
    // The first item of a kind stores 1 and is found as index 0; registering an item again uses up
    // a further number and replaces its old one.
    writtenItems[reinterpret_cast<std::uintptr_t>(item)] = ++kindCounters[kind];
}

std::int32_t RkTopoItemTable::FindWrittenIndex(const void* item) const {
    // An absent item reads as 0 and so becomes -1.
    return static_cast<std::int32_t>(writtenItems.GetValue(reinterpret_cast<std::uintptr_t>(item))) - 1;
}

std::int32_t RkTopoItemTable::FindWrittenIndex(std::uint8_t /*kind*/, const void* item) const {
    return FindWrittenIndex(item);
}

void RkTopoItemTable::AddReadItem(std::uint8_t kind, void* item) {
    if (kind < kKindCount) {
        readItems[kind].Append(item);
    }
}

void* RkTopoItemTable::GetReadItem(std::uint8_t kind, std::uint32_t index) const {
    if (kind >= kKindCount || index >= readItems[kind].size) {
        return nullptr;
    }
    return readItems[kind].data[index];
}

void RkTopoItemTable::RegisterItem(RkgCountedObject* entity, bool /*newTable*/, std::uint64_t /*value*/,
                                   void* /*out*/, double* /*scale*/) {
    // The linear search keeps an entity at its first position, so indices already given out stay
    // valid.
    if (entity != nullptr && IndexOf(entity) == 0xFFFFFFFF) {
        items.Append(RkgCountedPtr<RkgCountedObject>(entity));
    }
}

std::uint32_t RkTopoItemTable::IndexOf(const RkgCountedObject* entity) const {
    for (std::uint32_t i = 0; i < items.size; ++i) {
        if (items.data[i].GetPointer() == entity) {
            return i;
        }
    }
    return 0xFFFFFFFF;
}

RkgCountedObject* RkTopoItemTable::ItemAt(std::uint32_t index) const {
    return index < items.size ? items.data[index].GetPointer() : nullptr;
}

std::uint32_t RkTopoItemTable::Write(RkSerialization& stream) {
    RkgOutputBuffer* const output = stream.GetOutput();
    // Status 1 is set only over 0, so an earlier failure code survives.
    if (output != nullptr && output->GetStatus() == 0) {
        output->SetStatus(1);
    }
    return PALVEX_TRACE_READ();
}

std::uint32_t RkTopoItemTable::Read(RkDeserialization& stream) {
    stream.Fail(1);
    return PALVEX_TRACE_READ();
}
