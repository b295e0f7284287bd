// The PRC file of a model file: the header with zero offsets, every file
// structure by its write kind, the model-file data, then the header again in
// place with the offsets and the end known only now.

#include "serialization/product/RkPrcModelFile.h"
#include "serialization/product/RkPrcProductOccurrence.h"

#include "base/output/RkOutputFunctions.h"
#include "base/runtime/RkProgressCounter.h"
#include "model/RkModelFile.h"
#include "model/RkPartDefinition.h"
#include "model/RkProductOccurence.h"
#include "rkgeom/core/RkStrongAssertFailed.h"
#include "rkgeom/stream/RkgOutputBuffer.h"
#include "streaming/ProductStatusRecord.h"
#include "serialization/product/RkOccurrenceReferences.h"
#include "streaming/RkPrcBaseContent.h"
#include "streaming/RkSerialization.h"
#include "streaming/RkSerializationWriteContext.h"
#include "serialization/product/RkFileStructureSections.h"
#include "serialization/product/RkPrcSubFiles.h"
#include "serialization/items/RkPrcItems.h"

namespace {

constexpr std::uint32_t kModelFileCode = 301;
constexpr std::uint32_t kNotHeld = 0xFFFFFFFF;
constexpr std::uint32_t kNoPosition = 0xFFFFFFFF;
constexpr std::uint32_t kProgressSteps = 20;
constexpr std::uint32_t kProgressPhase = 2;
// Files from this version carry schema descriptions before the entity.
constexpr std::uint32_t kSchemaVersion = 7094;
// Seek modes of the output.
constexpr std::uint32_t kFromEnd = 1;
constexpr std::uint32_t kFromStart = 2;

// The flags record the model's own product information travels with.
constexpr ProductStatusRecord kModelStatus{0, -2, 3};

// One child by its write kind; true when it was written in full.
bool WriteByKind(RkSerializationWriteContext& child, RkSerialization& outer, std::uint32_t start,
                 std::uint32_t index) {
    switch (child.FileStructureRecord().Identity().WriteKind) {
        case RkFileStructureIdentity::kInFull:
            WriteFullPrcFileStructure(child, outer, start, index);
            return true;
        case RkFileStructureIdentity::kOwnFileNewUuid:
        case RkFileStructureIdentity::kOwnFileKeptUuid:
            WritePrcSubFile(child, outer, index);
            NotifyFileStructureWritten(child);
            WritePrcFileStructure(child, outer, start, index);
            return false;
        case RkFileStructureIdentity::kReferenceOnly:
            WritePrcFileStructure(child, outer, start, index);
            return false;
        default:
            return false;
    }
}

// The output status when the final header could not be put in place; a
// status already set stays.
void MarkSystemError(RkgOutputBuffer& output) {
    if (output.GetStatus() == 0) {
        output.SetStatus(kRkgOutputSystem);
    }
}

void MarkRefused(RkgOutputBuffer& output) {
    if (output.GetStatus() == 0) {
        output.SetStatus(kRkgOutputCorrupted);
    }
}

bool PartsHoldRefusedContent(RkSerializationWriteContext& context) {
    const RkgArray<RkProductOccurenceRecord>& parts = context.PartDefinitionRecords();
    for (std::uint32_t i = 0; i < parts.size; ++i) {
        const RkProductOccurence* carrier = parts.data[i].Occurrence.GetPointer();
        const RkPartDefinition* part = carrier != nullptr ? carrier->GetPartDefinition() : nullptr;
        if (part != nullptr && palvex::detail::NestsSetsPastReadBound(part->RepresentationItems())) {
            return true;
        }
    }
    return false;
}

// A part of any file structure the write holds nests sets past the reader's
// bound.
bool HoldsRefusedContent(RkSerializationWriteContext& context) {
    if (PartsHoldRefusedContent(context)) {
        return true;
    }
    for (std::uint32_t i = 0; i < context.GetChildCount(); ++i) {
        if (PartsHoldRefusedContent(*GetChildContext(context, i))) {
            return true;
        }
    }
    return false;
}

}  // namespace

void palvex::detail::BeginModelFileProgress(RkProgressCounter& progress, std::uint32_t fileStructures) {
    RkOutputFunctions* observer = progress.observer;
    if (observer != nullptr && observer->notify8 != nullptr) {
        observer->notify8(kProgressPhase);
    }
    if (observer != nullptr && observer->notify12 != nullptr) {
        static RkWChar empty[1] = {0};
        observer->notify12(empty);
    }
    progress.phase = fileStructures == 1 ? 1 : 0;
    if (fileStructures != 1) {
        progress.total = fileStructures;
        progress.current = 0;
        if (observer != nullptr && observer->notify9 != nullptr) {
            observer->notify9(kProgressSteps);
        }
    }
}

void palvex::detail::EndModelFileProgress(const RkOutputFunctions* observer) {
    if (observer != nullptr && observer->notify11 != nullptr) {
        observer->notify11();
    }
}

void palvex::detail::WriteModelFileEntityFields(RkSerialization& stream, RkModelFile& model,
                                                const std::function<void(RkSerialization&)>& roots,
                                                const RkgArray<std::uint32_t>& indices) {
    stream.WriteUnsignedInteger(kModelFileCode, "PRC_TYPE_ASM_ModelFile");
    model.WriteBaseContent(stream);
    WriteUnitInformation(stream, &model.ProductInformation());
    roots(stream);
    for (std::uint32_t i = 0; i < indices.size; ++i) {
        stream.WriteUnsignedInteger(indices.data[i]);
    }
    WritePrcUserData(stream, model, [&model](RkSerialization& block) {
        model.ProductInformation().Serialize(block, kModelStatus);
        const RkModellerInformation* modeller = model.GetModellerInformation();
        if (modeller == nullptr) {
            RaiseStrongAssert();
        }
        modeller->Serialize(block);
        block.WriteWideString(model.ModelName());
    });
}

void WritePrcModelFileEntity(RkSerialization& stream, RkModelFile& model) {
    RkSerializationWriteContext* context = stream.GetWriteContext();
    RkgArray<std::uint32_t> indices;
    const std::uint32_t children = context != nullptr ? context->GetChildCount() : 0;
    const RkModelFile::FileStructureList& structures = model.FileStructures();
    for (std::uint32_t i = 0; i < children; ++i) {
        const RkFileStructure* structure = GetChildContext(*context, i)->FileStructureRecord().FileStructure();
        std::uint32_t index = kNotHeld;
        for (std::uint32_t k = 0; k < structures.size && index == kNotHeld; ++k) {
            if (structures.data[k].GetPointer() == structure) {
                index = k;
            }
        }
        indices.Append(index);
    }
    palvex::detail::WriteModelFileEntityFields(stream, model, [context](RkSerialization& out) {
        if (context == nullptr) {
            out.WriteUnsignedInteger(0);
            return;
        }
        const RkgArray<RkProductOccurenceRecord>& roots = context->RootRecords();
        out.WriteUnsignedInteger(roots.size);
        for (std::uint32_t i = 0; i < roots.size; ++i) {
            WriteRootOccurrenceReference(roots.data[i], out);
        }
    }, indices);
}

void WritePrcModelFile(RkSerializationWriteContext& context, RkSerialization& outer, std::uint32_t start,
                       RkModelFile& model) {
    if (!outer.IsReady()) {
        return;
    }
    // Nothing is held back here: the file structures are written through
    // outputs of their own over the same output, after the header.
    RkgOutputBuffer buffer(outer.GetOutput(), 0, 1);
    RkSerialization stream;
    stream.SetOutput(&buffer);
    stream.InitFromParent(outer, &context);

    // A file is never marked as needing a newer reader than its own version.
    RkSerializationFileInfo& info = context.FileInfo();
    if (info.MinimalVersionForRead > info.Version) {
        info.MinimalVersionForRead = info.Version;
    }
    CreateLinkedContext(context);
    AssignFileStructureUuid(context, 0);
    ApplyFileStructureIdentityHook(context);
    RkgArray<std::uint8_t> dependencies;
    RegisterFileStructureDependencies(context, dependencies);
    stream.WritePrcHeader(0);

    const std::uint32_t count = context.GetChildCount();
    palvex::detail::BeginModelFileProgress(outer.Progress(), count);
    RkgArray<std::uint32_t> full;
    for (std::uint32_t i = 0; i < count; ++i) {
        if (WriteByKind(*GetChildContext(context, i), outer, start, i)) {
            full.Append(i);
        }
        if (outer.IsInterrupted()) {
            palvex::detail::EndModelFileProgress(outer.Progress().observer);
            // The status is the outer output's: a failure below shows there.
            ReportPrcWriteError(outer);
            return;
        }
        AdvanceProgress(outer.Progress(), 0);
    }

    context.FileStructureRecord().GetSectionOffsets().data[0] = buffer.Tell() - start;
    if (stream.GetVersion() >= kSchemaVersion) {
        context.SchemaRegistry().Save(stream);
    }
    WritePrcModelFileEntity(stream, model);
    stream.EndSection();
    const std::uint32_t end = buffer.Tell() - start;

    // A header left with zero offsets would make a file that no reader takes:
    // the write reports a system error instead.
    if (buffer.Flush() && buffer.Seek(start, kFromStart) != kNoPosition) {
        stream.WritePrcHeader(end);
        if (buffer.Seek(0, kFromEnd) == kNoPosition) {
            MarkSystemError(buffer);
        }
    } else {
        MarkSystemError(buffer);
    }
    palvex::detail::EndModelFileProgress(outer.Progress().observer);
    if (stream.IsInterrupted()) {
        ReportPrcWriteError(stream);
    } else if (full.size != 0) {
        NotifyFileStructureWritten(*GetChildContext(context, full.data[full.size - 1]));
    }
    stream.SetOutput(nullptr);
}

std::uint32_t RkModelFile::PrepareWritePRC(RkSerializationWriteContext& context) {
    PrepareFileStructureRecords(context);
    return 1;
}

void RkModelFile::WritePRC(RkSerialization& stream) {
    RkSerializationWriteContext* context = stream.GetWriteContext();
    RkgOutputBuffer* output = stream.GetOutput();
    if (context == nullptr || output == nullptr) {
        return;
    }
    // Content the reader would refuse fails the write before its first byte.
    if (HoldsRefusedContent(*context)) {
        MarkRefused(*output);
        return;
    }
    LogPrcWriteSettings(stream, GetNameCopy());
    WritePrcModelFile(*context, stream, output->Tell(), *this);
    LogPrcWriteStatistics(stream);
}
