#pragma once
// The entities that entity filter items name (and the linked items that
// other links refer to), with the position each gets
// while the entities are written, and the filter items whose references are
// written at the end, once every position is known.

#include <cstdint>

#include "base/RkPRCAllBase.h"
#include "base/util/PositionIndex.h"
#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgDefs.h"

class RkEntityFilterItem;
class RkSerialization;

class PALVEX_API WriteEntityTable {
public:
    static constexpr std::uint32_t kNotWritten = 0xFFFFFFFF;
    // The holder's references point into the file structure being written.
    static constexpr std::uint32_t kOwnFileStructure = 0xFFFFFFFF;

    WriteEntityTable() = default;
    WriteEntityTable(const WriteEntityTable&) = delete;
    WriteEntityTable& operator=(const WriteEntityTable&) = delete;

    // Counts and flag back to 0; storage kept.
    void Reset();
    // The new position, 0xFFFFFFFF when the object is listed.
    std::uint32_t AddReferencedObject(const RkMemoryManageableObject* object);
    // `standIn` shares the entry of the listed `object`: an index given to
    // either names both. The shared position, 0xFFFFFFFF when `object` is
    // not listed or `standIn` already is.
    std::uint32_t AddStandIn(const RkMemoryManageableObject* standIn, const RkMemoryManageableObject* object);
    // The new position, 0xFFFFFFFF when the holder is listed (its file
    // structure index is then not taken).
    std::uint32_t AddHolder(RkEntityFilterItem* holder, std::uint32_t fileStructureIndex);
    // Every referenced object unwritten. Answers 0.
    std::uint32_t PrepareIndices();
    // The object at `position` is written at the entity counter: 0, or -1
    // past the objects.
    std::int32_t SetWriteIndex(std::uint32_t position);
    // -1 for null, an object not referenced, or one not written yet.
    std::int32_t FindWriteIndex(const RkMemoryManageableObject* object) const;
    // The object's position among the referenced objects (a stand-in's is
    // the entry it shares), -1 when absent.
    std::int32_t IndexOfObject(const RkMemoryManageableObject* object) const;
    // The holders' references, in holder order, as the reader resolves them.
    void WriteReferences(RkSerialization& stream) const;

    std::uint32_t GetObjectCount() const noexcept { return objects.size; }
    std::uint32_t GetHolderCount() const noexcept { return holders.size; }
    // Whether written entities take indices: set by PrepareIndices when some
    // object is referenced.
    bool HasReferences() const noexcept { return hasReferences != 0; }
    void SetRecording(bool on) noexcept { hasReferences = on ? 1 : 0; }
    // The holders and their file-structure indices dropped (storage kept):
    // the holders' writes list them again in write order.
    void ClearHolders() noexcept {
        holders.size = 0;
        holderFileStructures.size = 0;
        holderPositions.Clear();
    }

    // The position the next written entity has in the reader's table.
    std::uint32_t EntityCounter = 0;

private:
    RkgArray<const RkMemoryManageableObject*> objects;
    // Stand-ins and the positions of the entries they share.
    RkgArray<const RkMemoryManageableObject*> standIns;
    RkgArray<std::uint32_t> standInPositions;
    RkgArray<std::uint32_t> writeIndices;
    RkgArray<RkEntityFilterItem*> holders;
    RkgArray<std::uint32_t> holderFileStructures;
    // The positions in `objects`, `standIns` and `holders` by pointer, so
    // that listing and looking up stay constant time however many entities a
    // file names.
    palvex::detail::PositionIndex objectPositions;
    palvex::detail::PositionIndex standInIndices;
    palvex::detail::PositionIndex holderPositions;
    std::uint8_t hasReferences = 0;
};
