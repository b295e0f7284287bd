// The tree section (304): the file structure's part definitions and product
// occurrences by position, then the file structure's own entity, which names
// the roots, then the section's user data. The reader rebuilds the links
// between the entities from their positions.

#include <algorithm>
#include <string>
#include <unordered_map>
#include <vector>

#include "model/RkFileStructure.h"
#include "base/util/RkWalkDepth.h"
#include "rkgeom/stream/RkgInputBuffer.h"
#include "rkgeom/stream/RkgOutputBuffer.h"
#include "streaming/RkContextSerializationHelper.h"
#include "streaming/RkDeserialization.h"
#include "streaming/RkDeserializationContext.h"
#include "serialization/product/RkOccurrenceReferences.h"
#include "streaming/RkPrcBaseContent.h"
#include "streaming/RkProductInformationRecords.h"
#include "streaming/RkSerialization.h"
#include "streaming/RkSerializationWriteContext.h"

namespace {

using palvex::detail::FailPrcRead;

constexpr std::uint32_t kTreeCode = 304;
// Files below this version carry their topological contexts in the tree.
constexpr std::uint32_t kExtraGeometryVersion = 7045;
// Smallest coded size of a list entry: any entity's type code but 0 takes
// ten bits, a part definition or occurrence far more.
constexpr std::uint32_t kEntryBits = 16;
// Entries a checked count proves fully inside the bounded look-ahead of a
// compressed section; past it, the table grows as entries arrive.
constexpr std::uint32_t kProvenEntries = static_cast<std::uint32_t>(kRkgCountLookAheadBytes * 8 / kEntryBits);

// Brings `table` to at least `wanted` empty records (never past `count`):
// all at once when the count is proven, else doubling. False with status 2
// when memory runs out.
bool GrowRecords(RkDeserialization& stream, RkgArray<RkProductOccurenceRecord>& table, std::uint32_t wanted,
                 std::uint32_t count) {
    if (table.size >= wanted) {
        return true;
    }
    std::uint32_t target = table.size < kProvenEntries ? kProvenEntries : table.size * 2;
    if (target > count || target < table.size) {
        target = count;
    }
    return palvex::detail::GuardAllocation(stream, [&] {
        table.Reserve(target);
        while (table.size < target) {
            table.Append(RkProductOccurenceRecord());
        }
        return true;
    });
}

// A count or an entry that could not be read: reported, status 1.
std::uint32_t FailList(RkDeserialization& stream) {
    ReportPrcReadError(stream);
    stream.Fail(kRkgInputDamaged);
    return PALVEX_TRACE_READ();
}

using RecordReader = int (*)(RkProductOccurenceRecord&, RkDeserialization&);

// A checked count, then that many entries into `table`. 1; 0 with status 1
// on a failed count or entry, or 0 on an interruption.
std::uint32_t ReadRecordList(RkDeserialization& stream, RkgArray<RkProductOccurenceRecord>& table,
                             RecordReader read) {
    std::uint32_t count = 0;
    table.Clear();
    if (!palvex::detail::ReadCount(stream, kEntryBits, count)) {
        return FailList(stream);
    }
    if (!GrowRecords(stream, table, count < kProvenEntries ? count : kProvenEntries, count)) {
        return FailList(stream);
    }
    for (std::uint32_t i = 0; i < count; ++i) {
        if (!GrowRecords(stream, table, i + 1, count) || read(table.data[i], stream) == 0) {
            return FailList(stream);
        }
        if (stream.IsInterrupted()) {
            return 0;
        }
    }
    return 1;
}

// Whether an occurrence's chain of prototypes and external data comes back
// to an occurrence already on it, or runs as deep as the model's walks go
// (they would raise out of the read). Each occurrence's height, the longest
// chain below it, is known once its links are done. Iterative: a long chain
// cannot exhaust the stack.
bool HasUnwalkableChain(const RkgArray<RkProductOccurenceRecord>& records) {
    constexpr std::uint32_t kOnPath = 0xFFFFFFFF;
    std::unordered_map<const RkProductOccurence*, std::uint32_t> heights;
    struct Step {
        const RkProductOccurence* occurrence;
        int next;
        std::uint32_t height;
    };
    for (std::uint32_t i = 0; i < records.size; ++i) {
        const RkProductOccurence* start = records.data[i].Occurrence.GetPointer();
        if (start == nullptr || heights.count(start) != 0) {
            continue;
        }
        std::vector<Step> path{{start, 0, 0}};
        heights[start] = kOnPath;
        while (!path.empty()) {
            Step& top = path.back();
            if (top.next == 2) {
                const std::uint32_t height = top.height;
                heights[top.occurrence] = height;
                path.pop_back();
                if (!path.empty()) {
                    path.back().height = std::max(path.back().height, height + 1);
                }
                continue;
            }
            const RkProductOccurence* link =
                top.next++ == 0 ? top.occurrence->GetPrototype() : top.occurrence->GetExternalData();
            if (link == nullptr) {
                continue;
            }
            const auto found = heights.find(link);
            if (found == heights.end()) {
                if (path.size() >= palvex::detail::kMaxWalkDepth) {
                    return true;
                }
                heights[link] = kOnPath;
                path.push_back({link, 0, 0});
                continue;
            }
            if (found->second == kOnPath) {
                return true;
            }
            top.height = std::max(top.height, found->second + 1);
            if (top.height >= palvex::detail::kMaxWalkDepth) {
                return true;
            }
        }
    }
    return false;
}

// The first part definition no occurrence of the file structure names, or -1.
// A part is named only by position from its own file structure, so one named
// by none has lost its link: the read would drop it with the context.
std::int64_t FirstUnnamedPart(const RkDeserializationContext& context) {
    const RkgArray<RkProductOccurenceRecord>& parts = context.PartDefinitionRecords;
    const RkgArray<RkProductOccurenceRecord>& occurrences = context.OccurrenceRecords;
    std::vector<bool> named(parts.size, false);
    for (std::uint32_t i = 0; i < occurrences.size; ++i) {
        const RkProductOccurenceRecord& record = occurrences.data[i];
        if (record.Occurrence && record.PartReference.Index < parts.size) {
            named[record.PartReference.Index] = true;
        }
    }
    for (std::uint32_t i = 0; i < parts.size; ++i) {
        const RkProductOccurence* holder = parts.data[i].Occurrence.GetPointer();
        if (holder != nullptr && holder->GetPartDefinition() != nullptr && !named[i]) {
            return i;
        }
    }
    return -1;
}

// The counted links made so far, undone: a loop among them would keep every
// occurrence on it alive.
void UnlinkChains(const RkgArray<RkProductOccurenceRecord>& records) {
    for (std::uint32_t i = 0; i < records.size; ++i) {
        if (RkProductOccurence* occurrence = records.data[i].Occurrence.GetPointer()) {
            occurrence->SetPrototype(RkgCountedPtr<RkProductOccurence>());
            // Without a prototype the effective external data is the own one.
            occurrence->GetEffectiveExternalData() = nullptr;
            occurrence->ClearFather();
        }
    }
}

// The file structure's roots: one empty occurrence for a tree without
// occurrences, else the occurrence at each root position. 0 for a position
// outside the records.
std::uint32_t AppendRoots(RkFileStructure& owner, RkDeserializationContext& context) {
    RkProductOccurenceList& roots = owner.ProductOccurences();
    const RkgArray<RkProductOccurenceRecord>& records = context.OccurrenceRecords;
    if (records.size == 0) {
        roots.Append(RkgCountedPtr<RkProductOccurence>(new RkProductOccurence()));
        return 1;
    }
    const RkgArray<std::uint32_t>& positions = context.FileStructureRecord().GetRootOccurrenceIndices();
    for (std::uint32_t i = 0; i < positions.size; ++i) {
        const std::uint32_t at = positions.data[i];
        if (at >= records.size) {
            return 0;
        }
        if (records.data[at].Occurrence) {
            roots.Append(records.data[at].Occurrence);
        }
    }
    return 1;
}

}  // namespace

void RkFileStructureTree::WritePRC(RkSerialization& stream) {
    stream.WriteUnsignedInteger(kTreeCode);
    WriteBaseContent(stream);
    RkSerializationWriteContext* context = stream.GetWriteContext();
    RkgArray<RkProductOccurenceRecord> none;
    RkgArray<RkProductOccurenceRecord>& parts = context != nullptr ? context->PartDefinitionRecords() : none;
    RkgArray<RkProductOccurenceRecord>& occurrences = context != nullptr ? context->OccurrenceRecords() : none;
    stream.WriteUnsignedInteger(parts.size);
    for (std::uint32_t i = 0; i < parts.size; ++i) {
        WriteRecordPartDefinition(parts.data[i], stream);
        if (stream.IsInterrupted()) {
            return;
        }
    }
    stream.WriteUnsignedInteger(occurrences.size);
    for (std::uint32_t i = 0; i < occurrences.size; ++i) {
        WriteRecordOccurrence(occurrences.data[i], stream);
        if (stream.IsInterrupted()) {
            return;
        }
    }
    RkFileStructure* owner = GetOwner();
    if (owner == nullptr) {
        // The section would lack the entity that names its roots: no reader
        // takes it.
        if (RkgOutputBuffer* output = stream.GetOutput(); output != nullptr) {
            output->SetStatus(kRkgOutputCorrupted);
        }
        return;
    }
    owner->WritePRC(stream);
    palvex::detail::WritePrcUserData(stream, *this);
}

std::uint32_t RkFileStructureTree::ReadPRC(RkDeserialization& stream) {
    RkFileStructure* owner = GetOwner();
    RkDeserializationContext* context = stream.GetReadContext();
    if (owner == nullptr || context == nullptr || RkPRCBase::ReadPRC(stream) == 0) {
        return FailPrcRead(stream);
    }
    if (ReadRecordList(stream, context->PartDefinitionRecords, ReadRecordPartDefinition) == 0 ||
        ReadRecordList(stream, context->OccurrenceRecords, ReadRecordOccurrence) == 0) {
        return 0;
    }
    // Links read before their targets, then the chains: a loop of counted
    // links would never be freed, and every later walk would run round it.
    if (palvex::detail::ResolveOccurrenceRecords(*context) == 0 || HasUnwalkableChain(context->OccurrenceRecords)) {
        UnlinkChains(context->OccurrenceRecords);
        return FailPrcRead(stream);
    }
    if (const std::int64_t part = FirstUnnamedPart(*context); part >= 0) {
        return stream.FailDamaged("part definition " + std::to_string(part) + " is named by no product occurrence");
    }
    if (owner->ReadPRC(stream) == 0 || AppendRoots(*owner, *context) == 0 ||
        (stream.GetVersion() < kExtraGeometryVersion && context->GeometryReferences().ReadExtraGeometry(stream) == 0) ||
        stream.ReadSchemaForType(kTreeCode) == 0) {
        return FailPrcRead(stream);
    }
    // Other writers may end the section right after the file structure's
    // entity: the tree then has no user data.
    RkgInputBuffer* input = stream.GetInput();
    if (input != nullptr && input->BitsLeft(32) != 0 && ReadBitArray(stream, kPrcUserDataKey, this) == 0) {
        return FailPrcRead(stream);
    }
    if (!stream.IsBitArrayOnly()) {
        const RkProductOccurenceList& roots = owner->ProductOccurences();
        for (std::uint32_t i = 0; i < roots.size; ++i) {
            if (RkProductOccurence* occurrence = roots.data[i].GetPointer()) {
                ApplyReservedProductInformation(*occurrence);
            }
        }
    }
    return 1;
}
