// The read of a whole PRC file into a model file: the header with its
// file-structure table, every file structure, then the model-file entity
// that binds the roots and the file structures across the file.

#include <vector>

#include "base/output/RkOutputFunctions.h"
#include "base/runtime/RkProgressCounter.h"
#include "model/RkFileStructure.h"
#include "model/RkModelFile.h"
#include "model/RkProductOccurence.h"
#include "model/options/RkInfoLoadFile.h"
#include "rkgeom/core/RkgAdditionalDataBaseTypes.h"
#include "rkgeom/stream/RkgInputBuffer.h"
#include "streaming/ProductStatusRecord.h"
#include "streaming/RkDeserialization.h"
#include "streaming/RkDeserializationContext.h"
#include "serialization/product/RkOccurrenceReferences.h"
#include "serialization/product/RkPrcEntityReferences.h"
#include "streaming/RkPrcBaseContent.h"
#include "streaming/RkPrcEntityFactory.h"
#include "streaming/RkProductInformationRecords.h"
#include "serialization/product/RkFileStructureSections.h"
#include "serialization/product/RkPrcModelFile.h"
#include "serialization/product/RkNativeModelFile.h"
#include "serialization/product/RkPrcProductOccurrence.h"

namespace {

using palvex::detail::FailPrcRead;

constexpr std::uint32_t kModelFileCode = 301;
constexpr std::uint32_t kSchemaVersion = 7094;
// The additional-data key of the file structures the last one refers to.
constexpr std::uint32_t kReferencedFileStructuresKey = 10157;
// Smallest coded root entry: four UnsignedInteger words, a position, a Bool.
constexpr std::uint32_t kSmallestRootBits = 6;

// A damage the reader reports into the load request: status 1, its message.
std::uint32_t Corrupted(RkDeserialization& stream) {
    stream.Fail(kRkgInputDamaged);
    ReportPrcReadError(stream);
    return PALVEX_TRACE_READ();
}

// The host's table observes the read; its slots are only called.
RkOutputFunctions* ObserverOf(const RkDeserialization& stream) {
    return const_cast<RkOutputFunctions*>(stream.GetOutputCallbacks());
}

// Field 6: the model's index of each file structure. An index past the
// table fails; an index given twice would leave another entry empty, so the
// list then falls back to the header's order.
std::uint32_t ReadFileStructureIndices(RkDeserialization& stream, RkDeserializationContext& context,
                                       RkModelFile& model) {
    const std::uint32_t count = context.GetFileStructureContextCount();
    std::vector<std::uint32_t> indices(count);
    std::vector<std::uint8_t> taken(count, 0);
    bool repeated = false;
    for (std::uint32_t i = 0; i < count; ++i) {
        if (stream.ReadUnsignedInteger(indices[i]) == 0 || indices[i] >= count) {
            return FailPrcRead(stream);
        }
        repeated = repeated || taken[indices[i]] != 0;
        taken[indices[i]] = 1;
    }
    if (repeated) {
        PALVEX_TRACE_READ();
        for (std::uint32_t i = 0; i < count; ++i) {
            indices[i] = i;
        }
    }
    RkModelFile::FileStructureList& structures = model.FileStructures();
    structures.Clear();
    for (std::uint32_t i = 0; i < count; ++i) {
        structures.Append(RkgCountedPtr<RkFileStructure>());
    }
    for (std::uint32_t i = 0; i < count; ++i) {
        structures.data[indices[i]] = context.GetFileStructureContext(i)->FileStructureRecord().GetFileStructure();
    }
    return 1;
}

// The extension block: the model's product information, its modeller
// information and its name.
std::uint32_t ReadModelExtension(RkDeserialization& stream, RkModelFile& model) {
    ProductStatusRecord status{0, -2, 3};
    RkgOwnedPtr<RkProductInformation> information;
    if (ReadProductInformation(stream, information, status) == 0) {
        return FailPrcRead(stream);
    }
    if (!information || !information->IsGeneric()) {
        return Corrupted(stream);
    }
    model.ProductInformation() = static_cast<const RkProductInformationGeneric&>(*information.Get());
    auto* modeller = new RkModellerInformation();
    model.AdoptModellerInformation(modeller);
    if (modeller->Deserialize(stream) == 0) {
        return Corrupted(stream);
    }
    RkString name;
    if (stream.ReadString(name) == 0) {
        return Corrupted(stream);
    }
    model.SetNameOrDefault(name);
    return 1;
}

// A read that failed keeps what it had read: the file structures with their
// globals, and the roots of every tree read whole, unless the model-file
// entity gave its own. Sons of a tree cut short hold their fathers counted
// and are held by them, with no root to tear them down: those links go.
void KeepPartialRead(RkDeserializationContext& context, RkModelFile& model, bool keep) {
    const std::uint32_t count = context.GetFileStructureContextCount();
    if (!keep) {
        for (std::uint32_t i = 0; i < count; ++i) {
            const RkgArray<RkProductOccurenceRecord>& records = context.GetFileStructureContext(i)->OccurrenceRecords;
            for (std::uint32_t r = 0; r < records.size; ++r) {
                if (records.data[r].Occurrence) {
                    records.data[r].Occurrence->ClearFather();
                }
            }
        }
        return;
    }
    if (model.GetPresetFileStructure() == nullptr && context.FileStructureRecord().FileStructure() != nullptr) {
        model.SetPresetFileStructure(context.FileStructureRecord().FileStructure());
    }
    RkModelFile::FileStructureList& structures = model.FileStructures();
    const bool placed = structures.size == count;
    if (!placed) {
        structures.Clear();
    }
    const bool rootsGiven = model.ProductOccurences().size != 0;
    for (std::uint32_t i = 0; i < count; ++i) {
        RkDeserializationContext& child = *context.GetFileStructureContext(i);
        RkFileStructure* structure = child.FileStructureRecord().FileStructure();
        if (!placed) {
            structures.Append(RkgCountedPtr<RkFileStructure>(structure));
        }
        const bool treeRead = structure != nullptr && structure->ProductOccurences().size != 0;
        if (treeRead) {
            if (!rootsGiven) {
                const RkProductOccurenceList& roots = structure->ProductOccurences();
                for (std::uint32_t r = 0; r < roots.size; ++r) {
                    model.AddProductOccurence(roots.data[r].GetPointer(), true);
                }
            }
            continue;
        }
        const RkgArray<RkProductOccurenceRecord>& records = child.OccurrenceRecords;
        for (std::uint32_t r = 0; r < records.size; ++r) {
            if (records.data[r].Occurrence) {
                records.data[r].Occurrence->ClearFather();
            }
        }
    }
}

}  // namespace

std::uint32_t ReadPrcModelFileEntity(RkDeserialization& stream, RkModelFile& model) {
    RkDeserializationContext* context = stream.GetReadContext();
    std::uint32_t type = 0;
    if (context == nullptr || stream.ReadUnsignedInteger(type) == 0) {
        return FailPrcRead(stream);
    }
    if (type != kModelFileCode) {
        return palvex::detail::SkipPrcEntity(stream, type) != 0 ? 1 : 0;
    }
    model.SetName(static_cast<const RkWChar*>(nullptr));
    if (model.RkPRCBase::ReadPRC(stream) == 0) {
        return Corrupted(stream);
    }
    TakePRCInternalVersionAttribute(model, context->FileInfo());
    RkDeserializationContext* linked = context->GetLinkedContext();
    (linked != nullptr ? linked : context)->FileInfo().SecondVersion = context->FileInfo().SecondVersion;
    if (ReadUnitInformation(stream, model.ProductInformation()) == 0) {
        return PALVEX_TRACE_READ();
    }

    std::uint32_t count = 0;
    if (stream.ReadUnsignedInteger(count) == 0 ||
        !palvex::detail::CountFits(*stream.GetInput(), count, kSmallestRootBits)) {
        return Corrupted(stream);
    }
    RkgArray<RkProductOccurenceRecord> roots;
    for (std::uint32_t i = 0; i < count; ++i) {
        RkProductOccurenceRecord record;
        if (ReadRootOccurrenceReference(record, stream) == 0) {
            return Corrupted(stream);
        }
        roots.Append(record);
    }
    RkFileStructure* own = context->FileStructureRecord().FileStructure();
    if (own == nullptr) {
        return FailPrcRead(stream);
    }
    model.SetPresetFileStructure(own);
    if (ReadFileStructureIndices(stream, *context, model) == 0) {
        return 0;
    }
    // Every root is found before any is added: a failure leaves no roots.
    std::vector<RkgCountedPtr<RkProductOccurence>> found;
    for (std::uint32_t i = 0; i < roots.size; ++i) {
        found.push_back(ResolveRootOccurrence(roots.data[i]));
        if (!found.back()) {
            return Corrupted(stream);
        }
    }
    for (std::uint32_t i = 0; i < roots.size; ++i) {
        model.AddProductOccurence(found[i].GetPointer(), roots.data[i].RootFlag != 0);
    }
    if (stream.ReadSchemaForType(kModelFileCode) == 0) {
        return FailPrcRead(stream);
    }
    if (stream.IsBitArrayOnly()) {
        ReadBitArray(stream, kPrcUserDataKey, &model);
        return 1;
    }
    return palvex::detail::ReadPrcUserData(stream, model, [&model](RkDeserialization& block, std::uint32_t) {
        return ReadModelExtension(block, model);
    });
}

std::uint32_t ReadPrcModelFile(RkDeserializationContext& context, RkDeserialization& outer, RkModelFile& model) {
    RkgInputBuffer* input = outer.GetInput();
    if (input == nullptr) {
        outer.Fail(kRkgInputDamaged);
        return PALVEX_TRACE_READ();
    }
    RkDeserialization stream(input);
    stream.InheritFrom(outer, &context);
    {
        const palvex::detail::ReadPlaceScope header(stream, RkReadSection::kHeader, 0);
        if (stream.ReadPrcHeader() != 1) {
            stream.Fail(kRkgInputDamaged);
            return PALVEX_TRACE_READ();
        }
    }
    context.CreateLinkedContext();
    const std::uint32_t count = context.GetFileStructureContextCount();
    RkOutputFunctions* observer = ObserverOf(stream);
    RkProgressCounter progress;
    progress.observer = observer;
    palvex::detail::BeginModelFileProgress(progress, count);
    for (std::uint32_t i = 0; i < count; ++i) {
        if (ReadPrcFileStructure(*context.GetFileStructureContext(i), stream) == 0) {
            stream.Fail(kRkgInputDamaged);
            return PALVEX_TRACE_READ();
        }
        if (stream.IsInterrupted()) {
            palvex::detail::EndModelFileProgress(observer);
            ReportPrcReadError(stream);
            return 0;
        }
        AdvanceProgress(progress, 0);
    }
    // The references into a file structure read after their own.
    for (std::uint32_t i = 0; i < count; ++i) {
        if (palvex::detail::ResolvePendingEntityReferences(*context.GetFileStructureContext(i), stream, false) == 0) {
            return 0;
        }
    }
    RkFileStructureContext& own = context.FileStructureRecord();
    if (own.GetSectionOffsets().size == 0) {
        return FailPrcRead(stream);
    }
    input->SetSections(own.GetSectionOffsets().data[0], own.GetSectionSizes());
    const palvex::detail::ReadPlaceScope modelFile(stream, RkReadSection::kModelFile, kModelFileCode);
    if (stream.GetVersion() >= kSchemaVersion && context.SchemaRegistry().Load(stream) == 0) {
        stream.Fail(kRkgInputDamaged);
        return PALVEX_TRACE_READ();
    }
    if (ReadPrcModelFileEntity(stream, model) == 0 || stream.FinishSection() != 0) {
        return PALVEX_TRACE_READ();
    }
    palvex::detail::EndModelFileProgress(observer);
    return 1;
}

std::uint32_t RkModelFile::ReadPRC(RkDeserialization& stream) {
    // A read makes tens of objects per face: from an arena they cost no heap
    // call each and lie in the order the read goes through them again.
    if (readArena == nullptr) {
        readArena = palvex::detail::NewObjectArena();
    }
    const palvex::detail::ObjectArenaScope arena(readArena);
    RkDeserializationContext* context = stream.GetReadContext();
    std::uint32_t result = 0;
    if (context != nullptr) {
        result = ReadPrcModelFile(*context, stream, *this);
    } else {
        stream.Fail(kRkgInputDamaged);
    }
    if (result != 1) {
        palvex::detail::EndModelFileProgress(stream.GetOutputCallbacks());
    }
    const std::uint32_t count = context != nullptr ? context->GetFileStructureContextCount() : 0;
    if (result != 1 && context != nullptr) {
        // A cancelled read is dropped whole: the host asked for nothing more.
        KeepPartialRead(*context, *this, !stream.IsInterrupted());
    }
    RkFileStructure* own = GetPresetFileStructure();
    if (count != 0 && own != nullptr) {
        const RkgArray<std::uint32_t>& referenced = context->GetFileStructureContext(count - 1)->ReferencedFileStructures;
        if (referenced.size != 0) {
            auto* entry = new RkgAdditionalDataBaseTypes(kReferencedFileStructuresKey, 1, 0);
            entry->words = referenced;
            own->AddAdditionalData(entry);
        }
    }
    // Whatever the drivers answered, a read that left a status failed, and a
    // failed read leaves a status (a cancel excepted).
    if (result != 1 && !stream.IsInterrupted()) {
        if (stream.GetStatus() == 0) {
            stream.Fail(kRkgInputDamaged);
        }
        // Some failures are only traced on their way up: a caller that asked
        // for a status record still hears the status, once.
        const RkInfoLoadFile* record = stream.GetStatusRecord();
        if (record != nullptr && record->Status != stream.GetReadStatusCode()) {
            ReportPrcReadError(stream);
        }
    }
    return stream.GetStatus() == 0 ? result : 0;
}

// One entry for every stream a model file is read from: the format query of
// the input chooses between the PRC file and the native layout.
std::uint32_t RkModelFile::Deserialize(RkDeserialization& stream) {
    if (palvex::detail::IsPrcModelFileStream(stream)) {
        return ReadPRC(stream);
    }
    return palvex::detail::ReadNativeModelFile(stream, *this);
}
