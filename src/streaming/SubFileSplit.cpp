#include "streaming/SubFileSplit.h"

#include <algorithm>
#include <memory>

#include "base/attributes/RkAdditionalDataKeys.h"
#include "base/attributes/RkArrayOfModellerAttributes.h"
#include "base/RkTypeIds.h"
#include "model/RkModelFile.h"
#include "model/structure/RkVisitMarks.h"
#include "streaming/RkWriterData.h"
#include "rkgeom/core/RkStrongAssertFailed.h"
#include "model/options/RkApplicationUuid.h"
#include "streaming/RkProductInformationRecords.h"
#include "streaming/RkReferencedOccurrences.h"
#include "streaming/RkSerializationWriteContext.h"

namespace {

struct SplitState {
    RkModelFileWriterDataPrc* data;
    RkModelFile& model;
    bool forced;
    RkSerializationWriteContext& root;
    bool& flagA;
    bool& flagB;
    // Occurrences whose split is running or done in this walk.
    palvex::detail::VisitMarkScope marks;
    bool cycle = false;
};

bool StartsFileStructure(SplitState& state, RkProductOccurence& o, std::uint32_t depth) {
    if ((o.Status().flags & RkProductStatus::kInternalFlag) != 0) {
        return false;
    }
    if (const RkStep* father = o.GetFather()) {
        // External data stands for another file: it may start one.
        const bool externalOfFather = father->IsOfType(kRkProductOccurenceType) &&
                                      static_cast<const RkProductOccurence*>(father)->GetExternalData() == &o;
        if (!externalOfFather) {
            return false;
        }
    }
    if (depth == 0 || o.GetPrototype() == nullptr) {
        return true;
    }
    return FindFileStructureOfRoot(state.model, &o).GetPointer() != nullptr;
}

// The file structure `o` starts, found or made; null when none can be used.
RkgCountedPtr<RkFileStructure> FileStructureFor(SplitState& state, RkProductOccurence& o,
                                                const RkSerializationWriteContext& parent) {
    if (!state.forced) {
        RkgCountedPtr<RkFileStructure> found = FindFileStructureOfRoot(state.model, &o);
        RkFileStructure* structure = found.GetPointer();
        // A structure the model holds with its roots keeps its identifiers,
        // product information or none: a file read and saved again then
        // writes the same identifiers from the second save on.
        if (structure != nullptr && structure->ProductOccurences().size != 0) {
            if (structure->ProductOccurences().data[0]->GetEffectiveProductInformation().Get() != nullptr) {
                AddReservedProductInformation(o);
            }
        } else {
            state.flagA = true;
        }
        // Every file structure written carries the internal version, with
        // product information or without: a model read back and saved again
        // then writes the globals it read.
        if (structure != nullptr) {
            SetPRCInternalVersionAttribute(parent.FileInfo(), *structure->GetFileStructureGlobals());
        }
        return found;
    }
    RkgCountedPtr<RkFileStructure> made(new RkFileStructure(RkgCountedPtr<RkProductOccurence>(&o)));
    if (state.data != nullptr) {
        made->GetFileStructureGlobals()->TessellationParameters() = state.data->TessellationParameters;
    }
    if (const RkFileStructure* own = state.model.GetPresetFileStructure()) {
        made->SetApplicationUuid(*own->ApplicationUuid());
    }
    if (o.GetEffectiveProductInformation().Get() != nullptr) {
        AddReservedProductInformation(o);
    }
    SetPRCInternalVersionAttribute(parent.FileInfo(), *made->GetFileStructureGlobals());
    state.model.FileStructures().Append(made);
    return made;
}

double UnitOf(RkProductOccurence& o) {
    const RkProductInformation* information = o.GetEffectiveProductInformation().Get();
    return information != nullptr ? information->Unit() : 1.0;
}

RkSerializationSubFileInformation Split(SplitState& state, RkProductOccurence& o, RkSerializationWriteContext& parent,
                                        double scale, std::uint32_t depth) {
    if (state.cycle) {
        return RkSerializationSubFileInformation();
    }
    if (const RkgOwnedPtr<RkTransformation3d>* location = o.GetEffectiveLocation();
        location != nullptr && location->Get() != nullptr) {
        scale *= location->Get()->GetScaleFactor();
    }
    if (const RkSerializationSubFileInformation* known = GetSubFileInformation(&o)) {
        if (known->WriteContext != &parent && IndexOfChildContext(state.root, known->WriteContext) < 0) {
            state.flagB = true;
        }
        return *known;
    }
    // Met again before its information exists: the chain leads back to it.
    if (!state.marks.Mark(&o, 1)) {
        state.cycle = true;
        return RkSerializationSubFileInformation();
    }
    RkProductOccurenceRecord record(&o);
    RkSerializationWriteContext* writer = &parent;
    // Owned here until the root takes it, once what it holds is split.
    std::unique_ptr<RkSerializationWriteContext> made;
    if (RkProductOccurence* prototype = o.GetPrototype()) {
        record.PrototypeReference = Split(state, *prototype, parent, scale, depth + 1);
    }
    if (StartsFileStructure(state, o, depth)) {
        const RkgCountedPtr<RkFileStructure> structure = FileStructureFor(state, o, parent);
        if (structure.GetPointer() != nullptr) {
            made.reset(CreateChildContext(parent, &state.root, &state.model, structure.GetPointer(), !state.forced, &o));
            writer = made.get();
        }
    }
    for (std::uint32_t i = 0; i < o.Sons().size; ++i) {
        if (RkProductOccurence* son = o.Sons().data[i].GetPointer()) {
            record.SonIndices.Append(Split(state, *son, *writer, scale, depth + 2).Index);
        }
    }
    if (RkProductOccurence* external = o.GetExternalData()) {
        record.ExternalDataReference = Split(state, *external, *writer, scale, depth + 2);
    }
    RkPartDefinition* part = o.GetPartDefinition();
    if (part != nullptr && GetSubFileInformation(part) == nullptr) {
        RkProductOccurenceList referenced;
        CollectReferencedOccurrences(*part, referenced);
        for (std::uint32_t i = 0; i < referenced.size; ++i) {
            if (RkProductOccurence* target = referenced.data[i].GetPointer()) {
                Split(state, *target, *writer, scale, depth + 1);
            }
        }
    }
    if (made) {
        parent.GetReferencedSubFiles().Append(AddChildContext(state.root, made.release()));
    }
    const RkSerializationSubFileInformation information(writer, nullptr, writer->OccurrenceRecords().size);
    if (part != nullptr) {
        if (const RkSerializationSubFileInformation* known = GetSubFileInformation(part)) {
            record.PartReference = *known;
            RkSerializationWriteContext* holder = known->WriteContext;
            if (holder != nullptr && known->Index < holder->PartDefinitionRecords().size) {
                double& treeScale =
                    holder->PartDefinitionRecords().data[known->Index].WriteSettings[RkSerializationWriteContext::kTreeScale];
                treeScale = std::max(treeScale, scale);
            }
        } else {
            const RkSerializationSubFileInformation partInformation(writer, nullptr,
                                                                    writer->PartDefinitionRecords().size);
            RkProductOccurenceRecord partRecord(&o);
            partRecord.WriteSettings[RkSerializationWriteContext::kUnitFactor] = UnitOf(o);
            partRecord.WriteSettings[RkSerializationWriteContext::kTreeScale] = scale;
            partRecord.PartReference = partInformation;
            writer->PartDefinitionRecords().Append(partRecord);
            AttachSubFileInformation(part, partInformation);
            record.PartReference = partInformation;
        }
    }
    writer->OccurrenceRecords().Append(record);
    if (writer != &parent) {
        writer->FileStructureRecord().GetRootOccurrenceIndices().Append(information.Index);
    }
    AttachSubFileInformation(&o, information);
    return information;
}

// Splits every root without prototype: false when one ends without
// information.
bool RootPass(RkSerializationWriteContext& context, RkModelFileWriterDataPrc* data, RkModelFile& model, bool forced,
              bool& flagA, bool& flagB) {
    RkProductOccurenceList& roots = model.ProductOccurences();
    bool complete = true;
    for (std::uint32_t i = 0; complete && i < roots.size; ++i) {
        RkProductOccurence* root = roots.data[i].GetPointer();
        if (root == nullptr || root->GetPrototype() != nullptr) {
            continue;
        }
        if (RkProductOccurence* end = GetChainEndOccurrence(root)) {
            end->Status().flags &= ~RkProductStatus::kInternalFlag;
        }
        RkSerializationSubFileInformation result;
        const bool split = SplitOccurrence(result, data, model, forced, *root, context, 1.0, context, 0, flagA, flagB);
        const RkSerializationSubFileInformation* information = GetSubFileInformation(root);
        if (!split || information == nullptr) {
            complete = false;
            break;
        }
        RkProductOccurenceRecord record(root);
        record.ExternalDataReference = *information;
        MarkRootOccurrenceRecord(record, model);
        context.RootRecords().Append(record);
    }
    // The informations point into contexts: none outlives the pass.
    RemoveAllSubFileInformation(context);
    return complete;
}

void ClearExisting(RkSerializationWriteContext& context) {
    RkFileStructureContext& record = context.FileStructureRecord();
    record.SetFileStructure(record.FileStructure(), 0);
    if (RkSerializationWriteContext* linked = context.GetLinkedContext()) {
        linked->FileStructureRecord().SetFileStructure(linked->FileStructureRecord().FileStructure(), 0);
    }
}

}  // namespace

bool SplitOccurrence(RkSerializationSubFileInformation& result, RkModelFileWriterDataPrc* data, RkModelFile& model,
                     bool forced, RkProductOccurence& occurrence, RkSerializationWriteContext& parent, double scale,
                     RkSerializationWriteContext& root, std::uint32_t depth, bool& flagA, bool& flagB) {
    SplitState state{data, model, forced, root, flagA, flagB};
    try {
        result = Split(state, occurrence, parent, scale, depth);
    } catch (const RkStrongAssertFailed&) {
        // The effective accessors refuse a chain that comes back on itself.
        result = RkSerializationSubFileInformation();
        return false;
    }
    return !state.cycle;
}

std::int32_t WriteProductSubFiles(RkSerializationWriteContext& context, RkModelFileWriterDataPrc* data,
                                  RkModelFile& model, std::int32_t* status) {
    if (status != nullptr) {
        *status = 0;
    }
    if (context.ItemBlockMode) {
        return -1;
    }
    bool forced = model.FileStructures().size < model.ProductOccurences().size;
    RkFileStructure* own = model.GetPresetFileStructure();
    if (own == nullptr) {
        own = new RkFileStructure();
        model.SetPresetFileStructure(own);
        if (data != nullptr) {
            own->GetFileStructureGlobals()->TessellationParameters() = data->TessellationParameters;
        }
    }
    // A zero application UUID reads back as another application's file,
    // whose extension data would then be kept unread.
    RkUuid application;
    if (data != nullptr) {
        for (std::uint32_t i = 0; i < 4; ++i) {
            for (std::uint32_t b = 0; b < 4; ++b) {
                application.Words[i] |= std::uint32_t{data->ApplicationUuid[4 * i + b]} << (8 * b);
            }
        }
    }
    if (application.IsZero()) {
        MakeOwnApplicationUuid(application);
    }
    own->SetApplicationUuid(application);
    SetPRCInternalVersionAttribute(context.FileInfo(), *own->GetFileStructureGlobals());
    SetPRCInternalVersionAttribute(context.FileInfo(), model);
    context.FileStructureRecord().SetFileStructure(own, forced ? 0 : 1);
    if (data != nullptr) {
        MergeWriterAttributes(context, *data);
    }
    bool flagA = false;
    bool flagB = false;
    if (!RootPass(context, data, model, forced, flagA, flagB)) {
        return -1;
    }
    if (!forced && flagB) {
        if (status != nullptr) {
            *status = -2;
        }
        forced = true;
        flagA = false;
        flagB = false;
        model.FileStructures().Clear();
        context.DestroyChildren();
        context.GetReferencedSubFiles().Clear();
        context.RootRecords().Clear();
        if (!RootPass(context, data, model, forced, flagA, flagB)) {
            return -1;
        }
    }
    if (!forced && flagA) {
        if (status != nullptr) {
            *status = -1;
        }
        ClearExisting(context);
        for (std::uint32_t i = 0; i < context.GetChildCount(); ++i) {
            ClearExisting(*GetChildContext(context, i));
        }
    }
    return 0;
}

RkgCountedPtr<RkFileStructure> FindFileStructureOfRoot(RkModelFile& model, const RkProductOccurence* occurrence) {
    const RkModelFile::FileStructureList& structures = model.FileStructures();
    for (std::uint32_t i = 0; i < structures.size; ++i) {
        RkFileStructure* structure = structures.data[i].GetPointer();
        if (structure == nullptr) {
            continue;
        }
        const RkProductOccurenceList& roots = structure->ProductOccurences();
        for (std::uint32_t k = 0; k < roots.size; ++k) {
            if (roots.data[k].GetPointer() == occurrence) {
                return structures.data[i];
            }
        }
    }
    return RkgCountedPtr<RkFileStructure>();
}

void RemoveAllSubFileInformation(RkSerializationWriteContext& context) {
    RkgArray<RkProductOccurenceRecord>& occurrences = context.OccurrenceRecords();
    for (std::uint32_t i = 0; i < occurrences.size; ++i) {
        RemoveSubFileInformation(occurrences.data[i].Occurrence.GetPointer());
    }
    RkgArray<RkProductOccurenceRecord>& parts = context.PartDefinitionRecords();
    for (std::uint32_t i = 0; i < parts.size; ++i) {
        RkProductOccurence* carrier = parts.data[i].Occurrence.GetPointer();
        RemoveSubFileInformation(carrier != nullptr ? carrier->GetPartDefinition() : nullptr);
    }
    // Only the root lists children; a child's list is its root's.
    if (context.GetRootContext() != nullptr) {
        return;
    }
    for (std::uint32_t i = 0; i < context.GetChildCount(); ++i) {
        RemoveAllSubFileInformation(*GetChildContext(context, i));
    }
}

void MergeWriterAttributes(RkSerializationWriteContext& context, const RkModelFileWriterDataPrc& data) {
    RkFileStructure* structure = context.FileStructureRecord().FileStructure();
    const RkArrayOfModellerAttributes* source =
        data.AttributeSource != nullptr ? palvex::detail::ModellerAttributesOf(*data.AttributeSource) : nullptr;
    if (source == nullptr || structure == nullptr) {
        return;
    }
    RkArrayOfModellerAttributes* target = palvex::detail::ModellerAttributesOf(*structure);
    if (target == nullptr) {
        structure->AddAdditionalData(source->Clone());
        return;
    }
    for (std::uint32_t i = 0; i < source->attributes.size; ++i) {
        const RkModellerAttribute& entry = source->attributes.data[i];
        const std::int32_t at = entry.IndexInArray(target->attributes);
        if (at < 0) {
            target->attributes.Append(entry);
            continue;
        }
        RkModellerAttribute& existing = target->attributes.data[at];
        if (existing.values.size != 0 && entry.values.size == 1 &&
            !(existing.values.data[existing.values.size - 1] == entry.values.data[0])) {
            existing.values.Append(entry.values.data[0]);
        }
    }
}
