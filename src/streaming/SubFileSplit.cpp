/*
 * Divides a model's product tree into the file structures it is written as, gives each a child
 * write context, and fills occurrence and part records that refer to one another by context and
 * index. WriteProductSubFiles prepares the main file structure and runs RootPass, which sends each
 * root through SplitOccurrence to Split. The answer for a finished occurrence or part is attached
 * to the object itself, so that a shared one is recorded once, and is removed when the pass ends.
 * Two flags gathered on the way decide whether the pass is repeated with newly made structures or
 * its result is only adjusted.
 */
#include "streaming/SubFileSplit.h"

#include <algorithm>
#include <deque>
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

// Shared by the frames of one SplitOccurrence call. The flags refer to the caller's variables and
// so gather over the roots of a pass, while marks and cycle start afresh for each root.
struct SplitState {
    RkModelFileWriterDataPrc* data;
    RkModelFile& model;
    // True: file structures are made new. False: the ones the model holds are looked up, and none
    // are made.
    bool forced;
    RkSerializationWriteContext& root;
    // Set when an occurrence that should start a file structure has none in the model.
    bool& flagA;
    // Set when an occurrence is met again although it was recorded in a context that is neither
    // the asking one nor, so far, a child of the root.
    bool& flagB;
    // Occurrences whose split is running or done in this walk.
    palvex::detail::VisitMarkScope marks;
    bool cycle = false;
};

// The tests run from the strongest refusal down: an internal occurrence starts nothing, and one
// with a father only if it is that father's external data. What is left starts a structure at
// depth 0 or without a prototype; otherwise the model must already list it as the root of one.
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
            // The caller then gets null, and the occurrence and what lies below it are recorded in
            // the parent's context.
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
    // WriteProductSubFiles sets this UUID before the walk begins, so each structure made here
    // carries the same application UUID as the main one.
    if (const RkFileStructure* own = state.model.GetPresetFileStructure()) {
        made->SetApplicationUuid(*own->ApplicationUuid());
    }
    if (o.GetEffectiveProductInformation().Get() != nullptr) {
        AddReservedProductInformation(o);
    }
    SetPRCInternalVersionAttribute(parent.FileInfo(), *made->GetFileStructureGlobals());
    // Once in the model's list, the structure is also found by later calls of
    // FindFileStructureOfRoot, which StartsFileStructure relies on.
    state.model.FileStructures().Append(made);
    return made;
}

double UnitOf(RkProductOccurence& o) {
    const RkProductInformation* information = o.GetEffectiveProductInformation().Get();
    return information != nullptr ? information->Unit() : 1.0;
}

// Where a split's answer goes in the split that asked for it.
enum class Slot { kResult, kDiscard, kPrototype, kSon, kExternalData };

// The steps of one frame in the order they run. kSons and kReferenced repeat, one list entry per
// turn, until next has passed the end of the list.
enum class Stage { kPrototype, kFileStructure, kSons, kExternalData, kPart, kReferenced, kFinish };

// One occurrence whose split is under way. The walk keeps these on a stack
// of its own, so that a chain of any depth takes no call frame per level.
struct SplitFrame {
    SplitFrame(RkProductOccurence& occurrence, RkSerializationWriteContext& parent, double scale, std::uint32_t depth,
               Slot slot)
        : o(&occurrence), parent(&parent), writer(&parent), scale(scale), depth(depth), slot(slot),
          record(&occurrence) {}

    RkProductOccurence* o;
    RkSerializationWriteContext* parent;
    // The same as parent until this occurrence gets a file structure of its own, then the context
    // in made.
    RkSerializationWriteContext* writer;
    // The product of the largest scales of the locations on the way down, this occurrence's own
    // included.
    double scale;
    std::uint32_t depth;
    Slot slot;
    // Filled by Deliver as the occurrences below finish, and appended to the writer only in
    // FinishSplit.
    RkProductOccurenceRecord record;
    // Owned here until the root takes it, once what it holds is split.
    std::unique_ptr<RkSerializationWriteContext> made;
    Stage stage = Stage::kPrototype;
    // Index of the next son, later of the next referenced occurrence.
    std::uint32_t next = 0;
    RkPartDefinition* part = nullptr;
    RkProductOccurenceList referenced;
};

// The known answer for `o` (true), or a frame pushed to split it (false).
bool EnterSplit(SplitState& state, std::deque<SplitFrame>& frames, RkProductOccurence& o,
                RkSerializationWriteContext& parent, double scale, std::uint32_t depth, Slot slot,
                RkSerializationSubFileInformation& answer) {
    answer = RkSerializationSubFileInformation();
    // Once a cycle is found, each further request gets an empty answer at once, so no frame is
    // added and the open ones run out.
    if (state.cycle) {
        return true;
    }
    if (const RkgOwnedPtr<RkTransformation3d>* location = o.GetEffectiveLocation();
        location != nullptr && location->Get() != nullptr) {
        // Changes the local copy only, so siblings are unaffected: a scale of 2 from above and a
        // location of 3 give 6 for this occurrence and those below it.
        scale *= location->Get()->MaxScale();
    }
    if (const RkSerializationSubFileInformation* known = GetSubFileInformation(&o)) {
        // A context joins the root's children only when its frame finishes, so one that is still
        // being filled counts as not found here.
        if (known->WriteContext != &parent && IndexOfChildContext(state.root, known->WriteContext) < 0) {
            state.flagB = true;
        }
        answer = *known;
        return true;
    }
    // Met again before its information exists: the chain leads back to it.
    if (!state.marks.Mark(&o, 1)) {
        state.cycle = true;
        return true;
    }
    frames.emplace_back(o, parent, scale, depth, slot);
    return false;
}

// The asking frame has to be on top of the stack, so a finished frame must be popped before its
// answer is delivered. For kResult the stack may be empty, and it is not touched.
void Deliver(std::deque<SplitFrame>& frames, Slot slot, const RkSerializationSubFileInformation& answer,
             RkSerializationSubFileInformation& result) {
    switch (slot) {
        case Slot::kResult:
            result = answer;
            break;
        case Slot::kDiscard:
            break;
        case Slot::kPrototype:
            frames.back().record.PrototypeReference = answer;
            break;
        case Slot::kSon:
            // A son is kept by its index alone; the prototype and the external data keep the whole
            // answer with its context.
            frames.back().record.SonIndices.Append(answer.Index);
            break;
        case Slot::kExternalData:
            frames.back().record.ExternalDataReference = answer;
            break;
    }
}

// The last step of a frame's split: its records go to its writer.
RkSerializationSubFileInformation FinishSplit(SplitState& state, SplitFrame& f) {
    RkProductOccurence& o = *f.o;
    RkSerializationWriteContext* writer = f.writer;
    RkProductOccurenceRecord& record = f.record;
    RkPartDefinition* part = f.part;
    // The root takes the context only now that everything below it is split, so a nested file
    // structure joins the root's children before the one around it. The parent notes where the new
    // child stands in that list.
    if (f.made) {
        f.parent->GetReferencedSubFiles().Append(AddChildContext(state.root, f.made.release()));
    }
    // The size is the index the record gets when it is appended further down, so nothing may add
    // an occurrence record to this writer in between.
    const RkSerializationSubFileInformation information(writer, nullptr, writer->OccurrenceRecords().size);
    if (part != nullptr) {
        // A part shared by several occurrences keeps its one record and each of them refers to it.
        // Its tree scale rises to the largest use: met at 2 and later at 5, it ends at 5.
        if (const RkSerializationSubFileInformation* known = GetSubFileInformation(part)) {
            record.PartReference = *known;
            RkSerializationWriteContext* holder = known->WriteContext;
            if (holder != nullptr && known->Index < holder->PartDefinitionRecords().size) {
                double& treeScale =
                    holder->PartDefinitionRecords().data[known->Index].WriteSettings[RkSerializationWriteContext::kTreeScale];
                treeScale = std::max(treeScale, f.scale);
            }
        } else {
            const RkSerializationSubFileInformation partInformation(writer, nullptr,
                                                                    writer->PartDefinitionRecords().size);
            // A part's record holds the occurrence that first brought it.
            // RemoveAllSubFileInformation relies on this to get back to the part.
            RkProductOccurenceRecord partRecord(&o);
            partRecord.WriteSettings[RkSerializationWriteContext::kUnitFactor] = UnitOf(o);
            partRecord.WriteSettings[RkSerializationWriteContext::kTreeScale] = f.scale;
            partRecord.PartReference = partInformation;
            writer->PartDefinitionRecords().Append(partRecord);
            AttachSubFileInformation(part, partInformation);
            record.PartReference = partInformation;
        }
    }
    writer->OccurrenceRecords().Append(record);
    // A writer of its own means that this occurrence is the root of that file structure, so its
    // index is entered there as one.
    if (writer != f.parent) {
        writer->FileStructureRecord().GetRootOccurrenceIndices().Append(information.Index);
    }
    // From here on EnterSplit finds this answer when the occurrence is met again. Without it the
    // second meeting would be taken for a cycle.
    AttachSubFileInformation(&o, information);
    return information;
}

// Each occurrence's prototype first, then its sons, its external data and the
// occurrences its part refers to, then its own records: the order the files
// hold them in.
RkSerializationSubFileInformation Split(SplitState& state, RkProductOccurence& top, RkSerializationWriteContext& parent,
                                        double scale, std::uint32_t depth) {
    // A deque leaves its elements in place when one is added at the end, so pushing a frame does
    // not move the ones below it.
    std::deque<SplitFrame> frames;
    RkSerializationSubFileInformation result;
    RkSerializationSubFileInformation answer;
    if (EnterSplit(state, frames, top, parent, scale, depth, Slot::kResult, answer)) {
        return answer;
    }
    // A split whose answer is known at once hands it to the frame that asked.
    const auto descend = [&](RkProductOccurence& o, RkSerializationWriteContext& context, double s, std::uint32_t d,
                             Slot slot) {
        if (EnterSplit(state, frames, o, context, s, d, slot, answer)) {
            Deliver(frames, slot, answer, result);
        }
    };
    while (!frames.empty()) {
        // Each case moves the stage or next on before it descends, because descending may put
        // another frame on top. This one then resumes at the right point when it is on top again.
        SplitFrame& f = frames.back();
        switch (f.stage) {
            case Stage::kPrototype:
                f.stage = Stage::kFileStructure;
                if (RkProductOccurence* prototype = f.o->GetPrototype()) {
                    // The prototype goes to the parent's context: it is split before this
                    // occurrence's own file structure is looked for and does not belong to it.
                    descend(*prototype, *f.parent, f.scale, f.depth + 1, Slot::kPrototype);
                }
                break;
            case Stage::kFileStructure:
                f.stage = Stage::kSons;
                if (StartsFileStructure(state, *f.o, f.depth)) {
                    const RkgCountedPtr<RkFileStructure> structure = FileStructureFor(state, *f.o, *f.parent);
                    if (structure.GetPointer() != nullptr) {
                        f.made.reset(CreateChildContext(*f.parent, &state.root, &state.model, structure.GetPointer(),
                                                        !state.forced, f.o));
                        // Sons, external data and referenced occurrences are recorded in the new
                        // context from here on. Without a structure they stay with the parent.
                        f.writer = f.made.get();
                    }
                }
                break;
            case Stage::kSons:
                // One son per turn: the break returns to the loop so that a pushed son is split
                // completely before the next is looked at. That keeps the indices in the order of
                // the sons; a null entry adds none.
                if (f.next < f.o->Sons().size) {
                    if (RkProductOccurence* son = f.o->Sons().data[f.next++].GetPointer()) {
                        // Of the depth only the difference between 0 and more matters, in
                        // StartsFileStructure, so an occurrence reached from another one does not
                        // count as a top.
                        descend(*son, *f.writer, f.scale, f.depth + 2, Slot::kSon);
                    }
                    break;
                }
                f.stage = Stage::kExternalData;
                break;
            case Stage::kExternalData:
                f.stage = Stage::kPart;
                if (RkProductOccurence* external = f.o->GetExternalData()) {
                    descend(*external, *f.writer, f.scale, f.depth + 2, Slot::kExternalData);
                }
                break;
            case Stage::kPart:
                f.stage = Stage::kReferenced;
                f.next = 0;
                f.part = f.o->GetPartDefinition();
                // A part that has its information was recorded by an earlier frame, which also
                // went through the occurrences it refers to.
                if (f.part != nullptr && GetSubFileInformation(f.part) == nullptr) {
                    CollectReferencedOccurrences(*f.part, f.referenced);
                }
                break;
            case Stage::kReferenced:
                if (f.next < f.referenced.size) {
                    if (RkProductOccurence* target = f.referenced.data[f.next++].GetPointer()) {
                        // These are split so that they get records and an attached answer; this
                        // frame's record does not refer to them, hence the discarded slot.
                        descend(*target, *f.writer, f.scale, f.depth + 1, Slot::kDiscard);
                    }
                    break;
                }
                f.stage = Stage::kFinish;
                break;
            case Stage::kFinish: {
                // Copied out first, since f is gone after pop_back and Deliver needs the slot once
                // the asking frame is on top.
                const Slot slot = f.slot;
                const RkSerializationSubFileInformation information = FinishSplit(state, f);
                frames.pop_back();
                Deliver(frames, slot, information, result);
                break;
            }
        }
    }
    return result;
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
        // StartsFileStructure refuses an occurrence with the internal flag, so the flag is taken
        // off before the split. This changes the model itself.
        if (RkProductOccurence* end = GetChainEndOccurrence(root)) {
            end->Status().flags &= ~RkProductStatus::kInternalFlag;
        }
        RkSerializationSubFileInformation result;
        // The context serves as both parent and root of the walk, which starts at scale 1 and
        // depth 0.
        const bool split = SplitOccurrence(result, data, model, forced, *root, context, 1.0, context, 0, flagA, flagB);
        const RkSerializationSubFileInformation* information = GetSubFileInformation(root);
        if (!split || information == nullptr) {
            // Leaves the loop and not the function, so that the attached informations are still
            // removed below.
            complete = false;
            break;
        }
        RkProductOccurenceRecord record(root);
        // The root record points to the split root through the external data reference, whichever
        // context that root was recorded in.
        record.ExternalDataReference = *information;
        MarkRootOccurrenceRecord(record, model);
        context.RootRecords().Append(record);
    }
    // The informations point into contexts: none outlives the pass.
    RemoveAllSubFileInformation(context);
    return complete;
}

// Sets the same file structure again with 0 as the second argument, the value WriteProductSubFiles
// passes when structures are made new, on the context and on its linked one if there is one.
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
    // The marks and the cycle flag begin empty, so an occurrence finished under an earlier root is
    // recognised by its attached information and not by a mark.
    SplitState state{data, model, forced, root, flagA, flagB, {}, false};
    try {
        result = Split(state, occurrence, parent, scale, depth);
    } catch (const RkStrongAssertFailed&) {
        // The effective accessors refuse a chain that comes back on itself.
        result = RkSerializationSubFileInformation();
        return false;
    }
    return !state.cycle;
}

// Answers 0, or -1 in item block mode and when a root cannot be split. The status is separate and
// optional: it stays 0 when the first pass stands as it is, becomes -1 when a structure was
// missing among the existing ones, and -2 when the pass was repeated with new ones.
std::int32_t WriteProductSubFiles(RkSerializationWriteContext& context, RkModelFileWriterDataPrc* data,
                                  RkModelFile& model, std::int32_t* status) {
    if (status != nullptr) {
        *status = 0;
    }
    if (context.ItemBlockMode) {
        return -1;
    }
    // With 2 file structures for 3 root occurrences the existing ones are not used, and the first
    // pass already makes new ones.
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
                // The first byte of each group of four becomes the lowest: 01 02 03 04 gives the
                // word 0x04030201, whatever the byte order of the machine. The |= relies on the
                // words starting at zero.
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
    // Has to follow SetFileStructure, because the merge takes its target from the context's file
    // structure record.
    if (data != nullptr) {
        MergeWriterAttributes(context, *data);
    }
    bool flagA = false;
    bool flagB = false;
    if (!RootPass(context, data, model, forced, flagA, flagB)) {
        return -1;
    }
    // The first pass is thrown away: its structures, child contexts, sub-file references and root
    // records all go before the second begins. RootPass has already taken the attached
    // informations off, so none is left pointing into a destroyed context. The second pass runs
    // forced, and neither flag is acted on after it.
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
    // A missing structure needs no second pass. The records stay, and only the main context and
    // its children are set again through ClearExisting.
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

// Compares by identity and gives the first structure that lists the occurrence among its roots, or
// null. The search goes over the roots of all structures at each call.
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

// Works from the records and not from the tree, since FinishSplit adds a record together with each
// information it attaches. It therefore has to run while the contexts and their records still
// exist.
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

// Brings the attributes of the writer data's source into the context's file structure. Nothing
// happens when either side is missing; a structure without attributes gets a copy of the whole
// set, otherwise the entries are merged one by one.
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
        // An attribute that is already there gains a value only if the new entry has exactly one
        // and it differs from the last value present. With A and B stored, C is appended and B
        // changes nothing, so merging the same entry again adds no duplicate. An existing
        // attribute without values is left as it is.
        RkModellerAttribute& existing = target->attributes.data[at];
        if (existing.values.size != 0 && entry.values.size == 1 &&
            !(existing.values.data[existing.values.size - 1] == entry.values.data[0])) {
            existing.values.Append(entry.values.data[0]);
        }
    }
}
