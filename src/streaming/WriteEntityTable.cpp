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
    // The lists are emptied by size alone, and the three position indices are cleared with them;
    // otherwise they would hold positions past the end of the lists.
    objects.size = 0;
    standIns.size = 0;
    standInPositions.size = 0;
    writeIndices.size = 0;
    holders.size = 0;
    holderFileStructures.size = 0;
    EntityCounter = 0;
    hasReferences = 0;
    objectPositions.Clear();
    standInIndices.Clear();
    holderPositions.Clear();
}

namespace {

constexpr std::uint32_t kAbsent = palvex::detail::PositionIndex::kAbsent;

// Turns the unsigned "absent" mark into the -1 that the signed lookups answer.
std::int32_t Signed(std::uint32_t position) {
    return position != kAbsent ? static_cast<std::int32_t>(position) : -1;
}

}  // namespace

std::int32_t WriteEntityTable::IndexOfObject(const RkMemoryManageableObject* object) const {
    const std::int32_t position = Signed(objectPositions.Find(object, objects.data));
    if (position >= 0 || standIns.size == 0) {
        return position;
    }
    const std::uint32_t standIn = standInIndices.Find(object, standIns.data);
    return standIn != kAbsent ? static_cast<std::int32_t>(standInPositions.data[standIn]) : -1;
}

std::uint32_t WriteEntityTable::AddReferencedObject(const RkMemoryManageableObject* object) {
    // Listed first, so that the index reads the key at its position.
    palvex::detail::AppendDoubling(objects, object);
    const auto [position, added] = objectPositions.Add(objects.size - 1, objects.data);
    if (!added) {
        // A duplicate takes back the entry just appended, so the list holds each object once and
        // its positions stay dense.
        --objects.size;
        return 0xFFFFFFFF;
    }
    return position;
}

std::uint32_t WriteEntityTable::AddStandIn(const RkMemoryManageableObject* standIn,
                                           const RkMemoryManageableObject* object) {
    const std::int32_t position = Signed(objectPositions.Find(object, objects.data));
    if (standIn == nullptr || position < 0 || IndexOfObject(standIn) >= 0) {
        return 0xFFFFFFFF;
    }
    palvex::detail::AppendDoubling(standIns, standIn);
    standInPositions.Append(static_cast<std::uint32_t>(position));
    standInIndices.Add(standIns.size - 1, standIns.data);
    return static_cast<std::uint32_t>(position);
}

std::uint32_t WriteEntityTable::AddHolder(RkEntityFilterItem* holder, std::uint32_t fileStructureIndex) {
    palvex::detail::AppendDoubling(holders, holder);
    const auto [position, added] = holderPositions.Add(holders.size - 1, holders.data);
    // A holder added again is refused and its first file structure index stays. The append below
    // is reached for new holders only, which keeps the two holder arrays the same length.
    if (!added) {
        --holders.size;
        return 0xFFFFFFFF;
    }
    holderFileStructures.Append(fileStructureIndex);
    return position;
}

std::uint32_t WriteEntityTable::PrepareIndices() {
    hasReferences = objects.size != 0 ? 1 : 0;
    writeIndices.size = 0;
    writeIndices.Reserve(objects.size);
    // One mark per object listed at this moment. An object added later has a position beyond this
    // array, so SetWriteIndex refuses it and FindWriteIndex answers -1 until this runs again.
    for (std::uint32_t i = 0; i < objects.size; ++i) {
        writeIndices.Append(kNotWritten);
    }
    return 0;
}

std::int32_t WriteEntityTable::SetWriteIndex(std::uint32_t position) {
    if (position >= writeIndices.size) {
        return -1;
    }
    // Stores the counter as it stands and does not advance it; the caller must have it at the
    // right value before the call.
    writeIndices.data[position] = EntityCounter;
    return 0;
}

std::int32_t WriteEntityTable::FindWriteIndex(const RkMemoryManageableObject* object) const {
    if (object == nullptr) {
        return -1;
    }
    const std::int32_t position = IndexOfObject(object);
    // Three cases give -1 here: an unlisted object, a position added after PrepareIndices, and an
    // object not yet written. The bounds test must come before the array access.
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
        // The index comes from the stream's write context, not directly from this table; with no
        // context each target counts as unwritten.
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
                // The newer form starts with a presence flag. A target without a write index
                // leaves just that flag, so the reader has to stop there for this record.
                stream.WriteBoolean(index != -1 ? 1 : 0);
                if (index == -1) {
                    continue;
                }
                stream.WriteUnsignedInteger(static_cast<std::uint32_t>(index));
                stream.WriteInteger(fileField);
                // The entity key follows only for a target in another file structure; the file
                // field just written tells the reader whether to expect it.
                if (file != kOwnFileStructure) {
                    stream.WriteEntityKey(target);
                }
            } else if (file == kOwnFileStructure) {
                // In the older form an unwritten target has no flag: -1 goes out as 0xFFFFFFFF,
                // the other reserved value.
                stream.WriteUnsignedInteger(static_cast<std::uint32_t>(indexOf(target)));
            } else {
                // The reserved index replaces the real one, so no lookup is made here; the file
                // field and the key identify the target.
                stream.WriteUnsignedInteger(kCrossFileIndex);
                stream.WriteInteger(fileField);
                stream.WriteEntityKey(target);
            }
        }
    }
}
