/*
 * Packs each representation item of an entity into its own byte block, keeps the blocks together
 * as one additional-data entry, and cuts single blocks out of such an entry again. Both builders
 * gather blocks in a local collector, which writes entity after entity into memory, and then swap
 * the finished entry in for any earlier one on the owner. The sizes and the joined bytes must stay
 * in step, because a block is found only by summing the sizes before it. The scope class builds
 * the entry when a write begins and takes it off again at the end, so the base block has to be
 * written while the scope lives.
 */
#include "serialization/items/RkItemBlockRecord.h"

#include <optional>

#include "base/attributes/RkAdditionalDataKeys.h"
#include "geometry/RkRepresentationItem.h"
#include "model/RkPartDefinition.h"
#include "model/RkProductDefinition.h"
#include "model/RkProductOccurence.h"
#include "model/RkProductRelationship.h"
#include "rkgeom/core/RkgAdditionalDataBaseTypes.h"
#include "rkgeom/stream/RkgOutputBuffer.h"
#include "streaming/RkMemorySections.h"
#include "streaming/RkNativeObjectFactory.h"
#include "streaming/RkProductInformationRecords.h"
#include "streaming/RkSerialization.h"
#include "streaming/RkSerializationWriteContext.h"

namespace {

using ItemList = RkgArray<RkgCountedPtr<RkRepresentationItem>>;

// The blocks being gathered and whether one was lost.
struct Blocks {
    explicit Blocks(std::uint32_t streamVersion, RkPRCAllBase* file) : version(streamVersion), modelFile(file) {}

    // `write` puts the entity's native record through a fresh context of the
    // version, as a memory copy is written.
    template <class Write>
    void Add(Write&& write) {
        RkgArray<std::uint8_t> bytes;
        const std::uint32_t size = palvex::detail::WriteMemorySection(version, modelFile, write, bytes);
        // An empty block is a failed one: every record writes its type id.
        if (size == 0) {
            // Gathering goes on after a loss; the flag only turns the result of Attach into -1.
            lost = true;
            return;
        }
        // Size and bytes are appended together, which keeps the sum of the words equal to the byte
        // count that AsRecord compares.
        record->words.Append(size);
        record->bytes.AppendArray(bytes);
    }

    // The items of a definition are written at its unit, as in its record.
    void AddItems(const ItemList& items, const RkProductDefinition* unitOf = nullptr) {
        for (std::uint32_t i = 0; i < items.size; ++i) {
            RkRepresentationItem* const item = items.data[i].GetPointer();
            // An item of a class without native record would give a block
            // no reader takes.
            if (item == nullptr || !palvex::detail::IsNativeFactoryType(item->GetType())) {
                // A skipped item leaves no empty place. With items A, null, C, the block of C has
                // index 1, not 2.
                lost = true;
                continue;
            }
            Add([item, unitOf](RkSerialization& stream, RkSerializationWriteContext& context) {
                // Declared outside the if so that the unit still holds while the item is
                // serialized.
                std::optional<UnitScopeGuard> unit;
                if (unitOf != nullptr) {
                    unit.emplace(&context, *unitOf);
                }
                const WriteScaleGuard scale(&context, item);
                item->Serialize(stream);
            });
        }
    }

    std::uint32_t version;
    RkPRCAllBase* modelFile;
    RkgCountedPtr<RkgAdditionalDataBaseTypes> record{new RkgAdditionalDataBaseTypes(kRkItemBlockRecordKey, 1, 1)};
    bool lost = false;
};

// Earlier entries go first, so the owner ends up with one record. A record with losses is attached
// too.
std::int32_t Attach(RkgObjectWithAdditionalData& owner, Blocks& blocks) {
    RemoveItemBlockRecord(owner);
    owner.AddAdditionalData(blocks.record.GetPointer());
    return blocks.lost ? -1 : 0;
}

// Null unless the entry is of the base-types kind and its sizes add up to its bytes. The sum has
// 64 bits because sizes such as 4294967295 and 5 would wrap to 4 in 32 bits.
const RkgAdditionalDataBaseTypes* AsRecord(const RkgAdditionalData& entry) {
    if (!entry.IsOfType(RkgAdditionalDataBaseTypesType)) {
        return nullptr;
    }
    const auto& record = static_cast<const RkgAdditionalDataBaseTypes&>(entry);
    std::uint64_t total = 0;
    for (std::uint32_t i = 0; i < record.words.size; ++i) {
        total += record.words.data[i];
    }
    return total == record.bytes.size ? &record : nullptr;
}

template <class Owner>
RkgObjectWithAdditionalData* AttachInItemBlockMode(Owner& owner, RkSerialization& stream) {
    if (!stream.IsItemBlockMode()) {
        return nullptr;
    }
    // The output is marked only while the stream has no error yet, so an earlier status is not
    // overwritten.
    if (BuildItemBlockRecord(owner, stream.GetVersion(), stream.GetModelFile()) != 0 && stream.GetStatus() == 0 &&
        stream.GetOutput() != nullptr) {
        stream.GetOutput()->SetStatus(kRkgOutputCorrupted);
    }
    // Returned even after a loss, since the partial record is attached and the scope has to remove
    // it.
    return &owner;
}

}  // namespace

std::int32_t BuildItemBlockRecord(RkProductDefinition& definition, std::uint32_t version, RkPRCAllBase* modelFile) {
    Blocks blocks(version, modelFile);
    blocks.AddItems(definition.RepresentationItems(), &definition);
    const RkProductDefinition::SonList& sons = definition.Sons();
    for (std::uint32_t i = 0; i < sons.size; ++i) {
        RkProductRelationship* const relationship = sons.data[i].GetPointer();
        if (relationship == nullptr) {
            blocks.lost = true;
            continue;
        }
        // Relationships follow the items: with three items and none lost, the first relationship
        // is block 3.
        blocks.Add([relationship](RkSerialization& stream, RkSerializationWriteContext&) {
            relationship->Serialize(stream);
        });
    }
    return Attach(definition, blocks);
}

std::int32_t BuildItemBlockRecord(RkProductOccurence& occurrence, std::uint32_t version, RkPRCAllBase* modelFile) {
    Blocks blocks(version, modelFile);
    // Without a part definition an empty record is still attached and the result is 0.
    if (const RkgCountedPtr<RkPartDefinition>& part = occurrence.GetEffectivePartDefinition()) {
        blocks.AddItems(part->RepresentationItems());
    }
    return Attach(occurrence, blocks);
}

std::int32_t RemoveItemBlockRecord(RkgObjectWithAdditionalData& object) {
    while (object.FindAdditionalData(kRkItemBlockRecordKey) >= 0) {
        object.RemoveAdditionalData(kRkItemBlockRecordKey);
    }
    return 0;
}

namespace palvex::detail {

std::uint32_t ItemBlockCount(const RkgAdditionalData& record) {
    const RkgAdditionalDataBaseTypes* const blocks = AsRecord(record);
    return blocks != nullptr ? blocks->words.size : 0;
}

bool ItemBlockAt(const RkgAdditionalData& record, std::uint32_t index, RkgArray<std::uint8_t>& out) {
    const RkgAdditionalDataBaseTypes* const blocks = AsRecord(record);
    if (blocks == nullptr || index >= blocks->words.size) {
        return false;
    }
    // AsRecord has matched the full sum with the byte count, so this partial sum stays inside the
    // bytes. For sizes 4, 7, 3, block 2 starts at 11.
    std::uint32_t start = 0;
    for (std::uint32_t i = 0; i < index; ++i) {
        start += blocks->words.data[i];
    }
    out = RkgArray<std::uint8_t>(blocks->words.data[index], blocks->bytes.data + start);
    return true;
}

ItemBlockRecordScope::ItemBlockRecordScope(RkProductDefinition& definition, RkSerialization& stream)
    : owner(AttachInItemBlockMode(definition, stream)) {}

ItemBlockRecordScope::ItemBlockRecordScope(RkProductOccurence& occurrence, RkSerialization& stream)
    : owner(AttachInItemBlockMode(occurrence, stream)) {}

// The owner is held by plain pointer and must outlive the scope.
ItemBlockRecordScope::~ItemBlockRecordScope() {
    if (owner != nullptr) {
        RemoveItemBlockRecord(*owner);
    }
}

}  // namespace palvex::detail
