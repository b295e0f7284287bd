// The model file in the library's own type-id layout. After the product
// information, the root count (from 6131), the progress total (from 3336),
// the globals tables and the model's own fields, a model without roots
// writes its product definitions, each after the definitions it uses, and
// its filters (form A); a model with roots writes its occurrence records,
// each after those it names (form B). The written-entity table closes both.
//
// A write that its reader could not take back stops before the count that
// would announce it, with output status 1: definitions that cannot all be
// ordered, roots below 6131 without definitions, an occurrence cycle.

#include "serialization/product/RkNativeModelFile.h"

#include <functional>
#include <memory>
#include <queue>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "base/RkTypeIds.h"
#include "base/output/RkOutputFunctions.h"
#include "base/runtime/RkProgressCounter.h"
#include "model/RkModelFile.h"
#include "model/options/RkInfoLoadFile.h"
#include "model/options/RkSerializationFileInfo.h"
#include "model/structure/RkRealProductDefinition.h"
#include "model/structure/TessellateDefinitionItems.h"
#include "rkgeom/core/RkStrongAssertFailed.h"
#include "rkgeom/stream/RkgInputBuffer.h"
#include "rkgeom/stream/RkgOutputBuffer.h"
#include "serialization/product/LegacySubFileQueries.h"
#include "streaming/ProductStatusRecord.h"
#include "streaming/RkDeserialization.h"
#include "streaming/RkDeserializationContext.h"
#include "streaming/RkNativeOccurrenceRecord.h"
#include "serialization/product/RkNativeTreeWalks.h"
#include "streaming/RkProductInformationRecords.h"
#include "streaming/RkSerialization.h"
#include "streaming/RkSerializationWriteContext.h"
#include "streaming/SubFileTable.h"
#include "serialization/product/NativeBaseCarrier.h"
#include "serialization/graphics/RkGlobalsSection.h"

namespace {

constexpr std::uint32_t kPrcFormVersion = 6300;
constexpr std::uint32_t kRootCountVersion = 6131;
constexpr std::uint32_t kIndexedListVersion = 3336;
constexpr std::uint32_t kExternalTableVersion = 6003;
constexpr std::uint32_t kWritePhase = 2;
constexpr std::uint32_t kReadPhase = 3;
constexpr std::uint32_t kProgressSteps = 20;
// Fewest bits of a definition entry (index and type id) and of a tree
// record (three positions, a count, two Bools and a type id).
constexpr std::uint32_t kDefinitionEntryBits = 2;
constexpr std::uint32_t kTreeRecordBits = 7;
constexpr std::uint32_t kFilterBits = 1;

// The flags record the model's own product information travels with.
constexpr ProductStatusRecord kModelStatus{0, -2, 3};

// The roots that decide the form: below 6131 the reader knows form A only.
std::uint32_t FormRootCount(RkModelFile& model, std::uint32_t version) {
    return version >= kRootCountVersion ? model.ProductOccurences().size : 0;
}

// The order the first-ready loop takes: again and again the first definition
// (in list order) not yet taken whose sons all are. Definitions that never
// become ready (a son outside the list, a cycle) are left out. Each son link
// is counted once, so the plan costs (n + links) log n, not a list scan per
// step.
void PlanFirstReady(const RkProductDefinitionList& list, RkgArray<std::uint32_t>& order) {
    order.Clear();
    std::unordered_map<const RkProductDefinition*, std::uint32_t> positions;
    for (std::uint32_t i = 0; i < list.size; ++i) {
        positions.emplace(list.data[i].GetPointer(), i);
    }
    std::vector<std::uint32_t> waiting(list.size, 0);
    std::vector<std::vector<std::uint32_t>> users(list.size);
    for (std::uint32_t i = 0; i < list.size; ++i) {
        if (!list.data[i]) {
            continue;
        }
        const RkProductDefinition::SonList& sons = list.data[i]->Sons();
        for (std::uint32_t s = 0; s < sons.size; ++s) {
            const RkProductDefinition* const son =
                sons.data[s] ? RkProductDefinition::SonDefinition(*sons.data[s]) : nullptr;
            if (son == nullptr) {
                continue;
            }
            ++waiting[i];
            const auto found = positions.find(son);
            if (found != positions.end()) {
                users[found->second].push_back(i);
            }
        }
    }
    std::priority_queue<std::uint32_t, std::vector<std::uint32_t>, std::greater<>> ready;
    for (std::uint32_t i = 0; i < list.size; ++i) {
        if (waiting[i] == 0) {
            ready.push(i);
        }
    }
    while (!ready.empty()) {
        const std::uint32_t i = ready.top();
        ready.pop();
        order.Append(i);
        for (const std::uint32_t user : users[i]) {
            if (--waiting[user] == 0) {
                ready.push(user);
            }
        }
    }
}

// The walks raise on a structure deeper than their bound: such a model has
// no order of the walk (-1).
std::int32_t OrderOf(const RkProductDefinitionList& list, RkgArray<std::uint32_t>& order, RkgArray<double>* scales) {
    try {
        return ComputeProductDefinitionOrder(list, order, scales);
    } catch (const RkStrongAssertFailed&) {
        order.Clear();
        return -1;
    }
}

// The native preparation of a model (steps that PrepareSerialize runs below
// 6300, and the serving side's write from 6300).
void PrepareNativeModel(RkModelFile& model, RkSerializationWriteContext& context) {
    RkModelFile::FilterList& filters = model.Filters();
    if (FormRootCount(model, context.GetVersion()) == 0) {
        // The filters' entities first: they take their index as written.
        for (std::uint32_t i = 0; i < filters.size; ++i) {
            if (filters.data[i]) {
                context.AddReferencedItems(filters.data[i]->entityItem);
            }
        }
        RkProductDefinitionList& definitions = model.ProductDefinitions();
        RkgArray<std::uint32_t> order;
        if (context.ProductDefinitionOrder != nullptr) {
            order = *context.ProductDefinitionOrder;
        } else if (OrderOf(definitions, order, nullptr) != 0) {
            PlanFirstReady(definitions, order);
        }
        for (std::uint32_t k = 0; k < order.size; ++k) {
            if (order.data[k] < definitions.size && definitions.data[order.data[k]]) {
                definitions.data[order.data[k]]->PrepareSerialize(context);
            }
        }
        for (std::uint32_t i = 0; i < filters.size; ++i) {
            if (filters.data[i]) {
                filters.data[i]->PrepareSerialize(context);
            }
        }
        return;
    }
    RkNativeProductTreeTables& tree = context.NativeProductTree;
    std::int32_t built = -1;
    try {
        built = BuildNativeTreeRecords(tree, model, false);
    } catch (const RkStrongAssertFailed&) {
        // Deeper than the walk's bound: no record, and the write refuses.
        DestroyNativeProductTreeTables(tree);
    }
    if (built == 0) {
        for (std::uint32_t i = 0; i < tree.Records.size; ++i) {
            PrepareNativeOccurrenceRecord(*tree.Records.data[i], context);
        }
    }
}

// The write settings lent to the definition writers for the time of the
// write: the list written, its scales and its order; put back however the
// write ends.
class LentOrderScope {
public:
    explicit LentOrderScope(RkSerializationWriteContext& context)
        : context(context),
          savedDefinitions(context.ScaledProductDefinitions),
          savedScales(context.ProductDefinitionScales),
          savedOrder(context.ProductDefinitionOrder) {}
    LentOrderScope(const LentOrderScope&) = delete;
    LentOrderScope& operator=(const LentOrderScope&) = delete;
    ~LentOrderScope() {
        context.ScaledProductDefinitions = savedDefinitions;
        context.ProductDefinitionScales = savedScales;
        context.ProductDefinitionOrder = savedOrder;
    }

    void Lend(const RkProductDefinitionList& list, const RkgArray<std::uint32_t>& order,
              const RkgArray<double>& scales) {
        context.ScaledProductDefinitions.Clear();
        context.ScaledProductDefinitions.Reserve(list.size);
        for (std::uint32_t i = 0; i < list.size; ++i) {
            context.ScaledProductDefinitions.Append(list.data[i].GetPointer());
        }
        context.ProductDefinitionScales = scales;
        context.ProductDefinitionOrder = &order;
    }

private:
    RkSerializationWriteContext& context;
    RkgArray<const RkProductDefinition*> savedDefinitions;
    RkgArray<double> savedScales;
    const RkgArray<std::uint32_t>* savedOrder;
};

void EndPhase(const RkOutputFunctions* observer) {
    if (observer != nullptr && observer->notify11 != nullptr) {
        observer->notify11();
    }
}

void BeginPhase(RkProgressCounter& progress, std::uint32_t phase, std::uint32_t total) {
    RkOutputFunctions* const observer = progress.observer;
    if (observer != nullptr && observer->notify8 != nullptr) {
        observer->notify8(phase);
    }
    progress.phase = 1;
    progress.total = total;
    progress.current = 0;
    if (observer != nullptr && observer->notify9 != nullptr) {
        observer->notify9(kProgressSteps);
    }
}

// The write's end after a cancel or an output failure: nothing more is
// written.
bool WriteStopped(RkSerialization& stream) {
    if (!stream.IsInterrupted()) {
        return false;
    }
    EndPhase(stream.Progress().observer);
    ReportPrcWriteError(stream);
    return true;
}

// A write its reader could not take back: status 1, reported, the progress
// phase ended when one began.
void RefuseWrite(RkSerialization& stream, bool phaseBegun = true) {
    if (RkgOutputBuffer* const output = stream.GetOutput(); output != nullptr && output->GetStatus() == 0) {
        output->SetStatus(kRkgOutputCorrupted);
    }
    if (phaseBegun) {
        EndPhase(stream.Progress().observer);
    }
    ReportPrcWriteError(stream);
}

void WriteNativeModelFile(RkModelFile& model, RkSerializationWriteContext& context, RkSerialization& stream) {
    const std::uint32_t version = stream.GetVersion();
    LogPrcWriteSettings(stream, model.GetNameCopy());
    RkProductDefinitionList& all = model.ProductDefinitions();
    if (version < kRootCountVersion && model.ProductOccurences().size != 0 && all.size == 0) {
        // The reader builds occurrences from definitions only.
        RefuseWrite(stream, false);
        return;
    }
    const std::uint32_t roots = FormRootCount(model, version);
    model.ProductInformation().Serialize(stream, kModelStatus);
    if (version >= kRootCountVersion) {
        stream.WriteUnsignedInteger(roots);
    }

    LentOrderScope lent(context);
    RkProductDefinitionList list;
    RkgArray<std::uint32_t> order;
    bool ordered = true;
    if (roots == 0) {
        if (version >= kExternalTableVersion && context.FileInfo().LegacySubFileTable != nullptr) {
            FilterExternalProductDefinitions(context.FileInfo(), all, list);
        } else {
            list = all;
        }
        RkgArray<double> scales;
        if (OrderOf(list, order, &scales) == 0) {
            lent.Lend(list, order, scales);
        } else {
            PlanFirstReady(list, order);
            ordered = order.size == list.size;
        }
    }
    if (context.FileInfo().LegacySubFileTable == nullptr) {
        if (version < kPrcFormVersion) {
            PrepareModelForSerialize(context, &model);
        } else {
            PrepareNativeModel(model, context);
        }
    }

    BeginPhase(stream.Progress(), kWritePhase, context.ContextHelper().CountTopoItems());
    if (version >= kIndexedListVersion) {
        stream.WriteInteger(static_cast<std::int32_t>(stream.Progress().total));
    }
    WriteGlobalsTables(stream, false);
    if (WriteStopped(stream)) {
        return;
    }

    // The model's own fields take no write index.
    const bool recording = context.RecordsWrittenEntities();
    context.SetRecordWrittenEntities(false);
    stream.WriteTypeId(kRkModelFileType);
    palvex::detail::StepCarrying(model)->SerializeStepData(stream);
    const RkModellerInformation* modeller = model.GetModellerInformation();
    if (modeller == nullptr) {
        context.SetRecordWrittenEntities(recording);
        RaiseStrongAssert();
    }
    modeller->Serialize(stream);
    stream.WriteWideString(model.ModelName());
    context.SetRecordWrittenEntities(recording);
    stream.WriteBoolean(recording ? 1 : 0);

    WriteEntityTable& entities = context.EntityTable();
    if (roots == 0) {
        // The filter items list themselves again as their records are written.
        entities.ClearHolders();
        if (!ordered) {
            RefuseWrite(stream);
            return;
        }
        stream.WriteUnsignedInteger(list.size);
        for (std::uint32_t k = 0; k < list.size; ++k) {
            const std::uint32_t i = version >= kIndexedListVersion ? order.data[k] : k;
            if (version >= kIndexedListVersion) {
                stream.WriteUnsignedInteger(i, nullptr, 0);
            }
            list.data[i]->Serialize(stream);
            if (WriteStopped(stream)) {
                return;
            }
        }
        RkModelFile::FilterList& filters = model.Filters();
        std::uint32_t present = 0;
        for (std::uint32_t i = 0; i < filters.size; ++i) {
            present += filters.data[i] ? 1 : 0;
        }
        stream.WriteUnsignedInteger(present);
        for (std::uint32_t i = 0; i < filters.size; ++i) {
            if (filters.data[i]) {
                filters.data[i]->Serialize(stream);
            }
        }
    } else {
        const RkNativeProductTreeTables& tree = context.NativeProductTree;
        if (tree.Records.size == 0) {
            // The walk met an occurrence within its own visit.
            RefuseWrite(stream);
            return;
        }
        stream.WriteUnsignedInteger(tree.Records.size);
        for (std::uint32_t i = 0; i < tree.Records.size; ++i) {
            WriteNativeOccurrenceRecord(*tree.Records.data[i], stream);
            if (WriteStopped(stream)) {
                return;
            }
        }
    }
    stream.WriteUnsignedInteger(entities.EntityCounter);
    entities.WriteReferences(stream);
    EndPhase(stream.Progress().observer);
    LogPrcWriteStatistics(stream);
}

// ---- reading

// Status 1 (when none is set yet), printed, result 0.
std::uint32_t Corrupted(RkDeserialization& stream) {
    stream.Fail(kRkgInputDamaged);
    ReportPrcReadError(stream);
    return PALVEX_TRACE_READ();
}

// A cancel noticed: the phase ends, nothing more is read.
bool ReadStopped(RkDeserialization& stream) {
    if (!stream.IsInterrupted()) {
        return false;
    }
    EndPhase(stream.GetOutputCallbacks());
    return true;
}

// Total and phase of a read from 3336; `report` tells how the opening
// fields fail (form A reports, form B traces).
std::uint32_t OpenFailed(RkDeserialization& stream, bool report) {
    if (report) {
        return Corrupted(stream);
    }
    return PALVEX_TRACE_READ();
}

// Progress, globals tables, the model's type id, base content, modeller
// information, name and the record-written-entities flag.
std::uint32_t ReadOpeningFields(RkDeserialization& stream, RkDeserializationContext& context, RkModelFile& model,
                                bool report) {
    if (stream.GetVersion() >= kIndexedListVersion) {
        std::int32_t total = 0;
        if (stream.ReadInteger(total) == 0) {
            return OpenFailed(stream, report);
        }
        BeginPhase(stream.Progress(), kReadPhase, static_cast<std::uint32_t>(total));
    }
    const std::uint32_t tables = ReadGlobalsTables(stream, false);
    if (ReadStopped(stream)) {
        return 0;
    }
    if (tables == 0) {
        return OpenFailed(stream, report);
    }
    std::uint32_t type = 0;
    if (stream.ReadTypeId(type) == 0) {
        return OpenFailed(stream, report);
    }
    if (type != kRkModelFileType) {
        return Corrupted(stream);
    }
    // The writer's temporary step is no PRC entity: its base block is the
    // native one at every version.
    RkStep base;
    if (base.Deserialize(stream) == 0) {
        return OpenFailed(stream, report);
    }
    model.CopyFromStep(base);
    auto* modeller = new RkModellerInformation();
    model.AdoptModellerInformation(modeller);
    if (modeller->Deserialize(stream) == 0) {
        return OpenFailed(stream, report);
    }
    RkString name;
    if (stream.ReadString(name) == 0) {
        return OpenFailed(stream, report);
    }
    model.SetNameOrDefault(name);
    std::uint32_t recorded = 0;
    if (stream.ReadBoolean(recorded) == 0) {
        return OpenFailed(stream, report);
    }
    context.EntityTable().KeepEntities = recorded != 0 ? 1 : 0;
    return 1;
}

// The written-entity count (not used) and table, then the end of the phase.
std::uint32_t ReadClosingFields(RkDeserialization& stream, RkDeserializationContext& context) {
    std::uint32_t count = 0;
    if (stream.ReadUnsignedInteger(count) == 0 || context.ResolveFilterReferences(stream) == 0) {
        return Corrupted(stream);
    }
    EndPhase(stream.GetOutputCallbacks());
    if (stream.GetStatus() != 0) {
        ReportPrcReadError(stream);
        return 0;
    }
    return 1;
}

// Definitions named by the sub-files' definitions join the model.
void AddSubFileSons(RkDeserializationContext& context, RkModelFile& model) {
    const SubFileTable& files = context.SubFiles();
    for (std::uint32_t i = 0; i < files.Entries.size; ++i) {
        RkPRCAllBase* const object = files.Entries.data[i].Object.GetPointer();
        if (object == nullptr || !object->IsOfType(kRkProductDefinitionType)) {
            continue;
        }
        const RkProductDefinition::SonList& sons = static_cast<RkProductDefinition*>(object)->Sons();
        for (std::uint32_t s = 0; s < sons.size; ++s) {
            RkProductDefinition* const son = sons.data[s] ? RkProductDefinition::SonDefinition(*sons.data[s]) : nullptr;
            if (son != nullptr) {
                model.AddProductDefinition(son);
            }
        }
    }
}

std::uint32_t ReadFlatForm(RkDeserialization& stream, RkDeserializationContext& context, RkModelFile& model) {
    if (ReadOpeningFields(stream, context, model, true) == 0) {
        return 0;
    }
    const std::uint32_t version = stream.GetVersion();
    std::uint32_t n = 0;
    if (!palvex::detail::ReadCount(stream, kDefinitionEntryBits, n)) {
        return Corrupted(stream);
    }
    // Every entry exists before any is read: a definition names its sons by
    // position, later entries included.
    RkProductDefinitionList made;
    const bool allocated = palvex::detail::GuardAllocation(stream, [&] {
        made.Reserve(n);
        for (std::uint32_t i = 0; i < n; ++i) {
            made.Append(RkgCountedPtr<RkProductDefinition>(new RkProductDefinition()));
        }
        return true;
    });
    if (!allocated) {
        ReportPrcReadError(stream);
        return 0;
    }
    model.ClearProductDefinitions();
    palvex::detail::TakeArray(model.ProductDefinitions(), made);
    RkProductDefinitionList& list = model.ProductDefinitions();
    for (std::uint32_t k = 0; k < n; ++k) {
        std::uint32_t i = k;
        if (version >= kIndexedListVersion) {
            if (stream.ReadUnsignedInteger(i) == 0) {
                stream.Fail(kRkgInputDamaged);
                return PALVEX_TRACE_READ();
            }
            if (i >= list.size) {
                return Corrupted(stream);
            }
        }
        if (ReadProductDefinitionRecord(stream, list.data[i]) == 0) {
            return Corrupted(stream);
        }
        if (ReadStopped(stream)) {
            return 0;
        }
    }
    if (version >= kExternalTableVersion && version >= kIndexedListVersion) {
        AddSubFileSons(context, model);
    }
    std::uint32_t f = 0;
    if (!palvex::detail::ReadCount(stream, kFilterBits, f)) {
        return Corrupted(stream);
    }
    for (std::uint32_t i = 0; i < f; ++i) {
        RkgCountedPtr<RkFilter> filter(new RkFilter());
        model.Filters().Append(filter);
        if (filter->Deserialize(stream) == 0) {
            return Corrupted(stream);
        }
    }
    return ReadClosingFields(stream, context);
}

// Sons hold their fathers counted, and the model file breaks those links
// only for the occurrences it reaches. When the read ends, whatever its
// answer, the records no root reaches (through sons and prototypes) lose
// their links, so that nothing of a damaged or partly read tree outlives
// the model.
class UnreachedRecordsRelease {
public:
    UnreachedRecordsRelease(RkNativeProductTreeTables& tree, RkModelFile& model) : tree(tree), model(model) {}
    UnreachedRecordsRelease(const UnreachedRecordsRelease&) = delete;
    UnreachedRecordsRelease& operator=(const UnreachedRecordsRelease&) = delete;
    ~UnreachedRecordsRelease() {
        std::unordered_set<const RkProductOccurence*> reached;
        std::vector<const RkProductOccurence*> pending;
        const RkProductOccurenceList& roots = model.ProductOccurences();
        for (std::uint32_t i = 0; i < roots.size; ++i) {
            pending.push_back(roots.data[i].GetPointer());
        }
        while (!pending.empty()) {
            const RkProductOccurence* occurrence = pending.back();
            pending.pop_back();
            if (occurrence == nullptr || !reached.insert(occurrence).second) {
                continue;
            }
            pending.push_back(occurrence->GetPrototype());
            for (std::uint32_t i = 0; i < occurrence->Sons().size; ++i) {
                pending.push_back(occurrence->Sons().data[i].GetPointer());
            }
        }
        for (std::uint32_t i = 0; i < tree.Records.size; ++i) {
            RkProductOccurence* const occurrence = tree.Records.data[i]->Occurrence.GetPointer();
            if (occurrence != nullptr && reached.count(occurrence) == 0) {
                occurrence->ClearProductOccurences();
                occurrence->ClearFather();
                occurrence->SetPrototype(RkgCountedPtr<RkProductOccurence>());
            }
        }
    }

private:
    RkNativeProductTreeTables& tree;
    RkModelFile& model;
};

std::uint32_t ReadTreeForm(RkDeserialization& stream, RkDeserializationContext& context, RkModelFile& model) {
    const UnreachedRecordsRelease release(context.NativeProductTree, model);
    if (ReadOpeningFields(stream, context, model, false) == 0) {
        return 0;
    }
    std::uint32_t m = 0;
    if (!palvex::detail::ReadCount(stream, kTreeRecordBits, m)) {
        return Corrupted(stream);
    }
    RkNativeProductTreeTables& tree = context.NativeProductTree;
    DestroyNativeProductTreeTables(tree);
    RkgArray<RkgCountedPtr<RkPartDefinition>> parts;
    for (std::uint32_t i = 0; i < m; ++i) {
        auto record = std::make_unique<RkNativeOccurrenceRecord>();
        // Links name records read before this one only.
        if (ReadNativeOccurrenceRecord(*record, stream) == 0) {
            return Corrupted(stream);
        }
        RkProductOccurence* const occurrence = record->Occurrence.GetPointer();
        if (record->SecondFlag != 0) {
            model.AddProductOccurence(occurrence, true);
        }
        if (record->OwnPart != 0 && occurrence->GetPartDefinition() != nullptr) {
            parts.Append(RkgCountedPtr<RkPartDefinition>(occurrence->GetPartDefinition()));
        }
        tree.Records.Append(record.release());
        if (ReadStopped(stream)) {
            return 0;
        }
    }
    if (ReadClosingFields(stream, context) == 0) {
        return 0;
    }
    const RkInfoLoadFile* const record = stream.GetStatusRecord();
    for (std::uint32_t i = 0; i < parts.size; ++i) {
        RkPartDefinition& part = *parts.data[i];
        if (record == nullptr) {
            if (RkProductTessellation* const tessellation = part.GetTessellation()) {
                TessellatePartDefinitionItems(*tessellation, part);
            }
        } else if (record->ReadParameters != nullptr) {
            part.TessellateForRead(*record->ReadParameters);
        }
    }
    return 1;
}

// A current-framed stream is PRC when its first three bytes say so; the
// serving side's native stream is current-framed too.
bool IsPrcStream(RkDeserialization& stream) {
    RkgInputBuffer* const input = stream.GetInput();
    if (input == nullptr || !input->IsCurrentFormat()) {
        return false;
    }
    if (input->IsSectionOpen() || input->GetStatus() != 0) {
        return true;
    }
    const std::uint32_t at = input->Tell();
    if (at == 0xFFFFFFFF || input->GetSize() < std::uint64_t{at} + 3) {
        return false;
    }
    std::uint8_t bytes[3] = {0, 0, 0};
    const bool read = input->ReadRaw(bytes, 3);
    input->Seek(at, 2);
    return read && bytes[0] == 'P' && bytes[1] == 'R' && bytes[2] == 'C';
}

}  // namespace

std::int32_t IndexOfProductDefinition(const RkProductDefinitionList& list, const RkProductDefinition* definition) {
    for (std::uint32_t i = 0; i < list.size; ++i) {
        if (list.data[i].GetPointer() == definition) {
            return static_cast<std::int32_t>(i);
        }
    }
    return -1;
}

bool AreSonDefinitionsWritten(const RkProductDefinitionList& list, std::uint32_t index,
                              const RkgArray<std::uint8_t>& written) {
    if (index >= list.size || !list.data[index]) {
        return index < list.size;
    }
    const RkProductDefinition::SonList& sons = list.data[index]->Sons();
    for (std::uint32_t s = 0; s < sons.size; ++s) {
        const RkProductDefinition* const son = sons.data[s] ? RkProductDefinition::SonDefinition(*sons.data[s]) : nullptr;
        if (son == nullptr) {
            continue;
        }
        const std::int32_t at = IndexOfProductDefinition(list, son);
        if (at < 0 || static_cast<std::uint32_t>(at) >= written.size || written.data[at] == 0) {
            return false;
        }
    }
    return true;
}

std::uint32_t FilterExternalProductDefinitions(const RkSerializationFileInfo& info,
                                               const RkProductDefinitionList& list, RkProductDefinitionList& out) {
    out.Clear();
    for (std::uint32_t i = 0; i < list.size; ++i) {
        RkProductDefinition* const definition = list.data[i].GetPointer();
        if (definition == nullptr) {
            continue;
        }
        if ((definition->Status().flags & kRkReferenceDefinitionFlag) == 0) {
            out.Append(list.data[i]);
            continue;
        }
        RkProductDefinition* real = nullptr;
        try {
            real = FindRealProductDefinition(definition);
        } catch (const RkStrongAssertFailed&) {
            // A reference chain past the walk bound has no real definition to write.
        }
        if (real != nullptr && !IsExternalProductDefinition(info, real, nullptr)) {
            out.Append(list.data[i]);
        }
    }
    return 0;
}

std::uint32_t PrepareModelForSerialize(RkSerializationWriteContext& context, RkModelFile* model) {
    if (model == nullptr) {
        return 0xFFFFFFFF;
    }
    model->PrepareSerialize(context);
    return 0;
}

std::uint32_t ReadProductDefinitionRecord(RkDeserialization& stream, RkgCountedPtr<RkProductDefinition>& slot) {
    std::uint32_t type = 0;
    if (stream.ReadTypeId(type) == 0) {
        stream.Fail(kRkgInputDamaged);
        return PALVEX_TRACE_READ();
    }
    if (type == 0) {
        return 1;
    }
    if (type != kRkProductDefinitionType) {
        stream.Fail(kRkgInputDamaged);
        return PALVEX_TRACE_READ();
    }
    if (!slot) {
        const bool made = palvex::detail::GuardAllocation(stream, [&] {
            slot = RkgCountedPtr<RkProductDefinition>(new RkProductDefinition());
            return true;
        });
        if (!made || !slot) {
            stream.Fail(kRkgInputMemory);
            return PALVEX_TRACE_READ();
        }
    }
    return slot->Deserialize(stream);
}

std::uint32_t palvex::detail::ReadNativeModelFile(RkDeserialization& stream, RkModelFile& model) {
    RkDeserializationContext* const context = stream.GetReadContext();
    if (context == nullptr) {
        stream.Fail(kRkgInputDamaged);
        return PALVEX_TRACE_READ();
    }
    context->UserDataOpaque = 0;
    ProductStatusRecord status = kModelStatus;
    RkgOwnedPtr<RkProductInformation> information;
    if (ReadProductInformation(stream, information, status) == 0) {
        stream.Fail(kRkgInputDamaged);
        return PALVEX_TRACE_READ();
    }
    if (!information || !information->IsGeneric()) {
        return Corrupted(stream);
    }
    model.ProductInformation() = static_cast<const RkProductInformationGeneric&>(*information.Get());
    const std::uint32_t version = stream.GetVersion();
    std::uint32_t roots = 0;
    if (version >= kRootCountVersion && stream.ReadUnsignedInteger(roots) == 0) {
        stream.Fail(kRkgInputDamaged);
        return PALVEX_TRACE_READ();
    }
    const std::uint32_t read =
        roots == 0 ? ReadFlatForm(stream, *context, model) : ReadTreeForm(stream, *context, model);
    if (read == 0 || stream.GetStatus() != 0) {
        // Some failures are only traced on their way up: a failed read
        // leaves a status all the same, a cancel excepted.
        if (!stream.IsInterrupted()) {
            stream.Fail(kRkgInputDamaged);
        }
        return 0;
    }
    if (version < kRootCountVersion && stream.NoStructureBuild == 0) {
        // The tree build raises on a cycle: such a stream is damaged.
        RkgArray<std::uint32_t> order;
        if (OrderOf(model.ProductDefinitions(), order, nullptr) != 0) {
            return Corrupted(stream);
        }
        RkInfoLoadFile* record = stream.GetStatusRecord();
        RkInfoLoadFile made;
        try {
            model.BuildAssemblyTree(record != nullptr ? *record : made, true);
        } catch (const RkStrongAssertFailed&) {
            return Corrupted(stream);
        }
    }
    return stream.GetStatus() == 0 ? 1 : 0;
}

void RkModelFile::PrepareSerialize(RkSerializationWriteContext& context) {
    if (context.GetVersion() >= kPrcFormVersion) {
        PrepareWritePRC(context);
        return;
    }
    PrepareNativeModel(*this, context);
}

void RkModelFile::Serialize(RkSerialization& stream) {
    // From 6300 the file is PRC, except for the serving side's delayed
    // records, which only the native B-rep data record writes.
    if (stream.GetVersion() >= kPrcFormVersion && !stream.DelaysBrepData()) {
        WritePRC(stream);
        return;
    }
    RkSerializationWriteContext* const context = stream.GetWriteContext();
    if (context == nullptr) {
        return;
    }
    WriteNativeModelFile(*this, *context, stream);
}

bool palvex::detail::IsPrcModelFileStream(RkDeserialization& stream) { return IsPrcStream(stream); }
