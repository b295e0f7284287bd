// The compliance check that a writer module runs before a PRC write: the
// model-level, file-structure and part-definition rules, with the link rules
// of RkPrcLinkRules for what occurrences and parts hold.

#include <cstring>
#include <vector>

#include "base/RkTypeIds.h"
#include "base/util/RkMapPtrToPtr.h"
#include "geometry/RkRepresentationItem.h"
#include "geometry/RkSet.h"
#include "legacy/RkOldFeatureBasedEntity.h"
#include "model/RkFileStructure.h"
#include "model/RkModelFile.h"
#include "model/RkPartDefinition.h"
#include "model/RkProductOccurence.h"
#include "model/RkView.h"
#include "model/structure/RkModelFileHelper.h"
#include "model/structure/RkPrcLinkRules.h"
#include "model/structure/RkVisitMarks.h"
#include "rkgeom/stream/RkgStreamVersion.h"
#include "streaming/RkMemorySections.h"
#include "streaming/RkSerialization.h"
#include "streaming/RkSerializationWriteContext.h"
#include "streaming/RkWriterData.h"
#include "streaming/SubFileSplit.h"
#include "visual/animation/RkAnimationLibrary.h"

namespace {

constexpr std::uint32_t kFaultModel = kRkModelFileType;
constexpr std::uint32_t kFaultDivision = 1000904;
constexpr std::uint32_t kFaultPart = kRkPartDefinitionType;
constexpr std::uint32_t kFaultSet = kRkSetType;
constexpr std::uint32_t kFaultFeature = 1000202;
constexpr std::uint32_t kFaultView = kRkViewType;
constexpr std::intptr_t kSetGrowth = 10;
// One mark serves part items and set members alike, so an entity met on either path counts as met
// on the other.
constexpr std::uint32_t kMark = 0xFFFFFFFF;

// Only the presence of the key counts; the value fetched is ignored. Keys are addresses, so two
// equal objects at different addresses are two entries.
bool Holds(const RkMapPtrToPtr& set, const void* key) {
    std::uintptr_t value = 0;
    return set.Lookup(reinterpret_cast<std::uintptr_t>(key), value);
}

void Add(RkMapPtrToPtr& set, const void* key) { set[reinterpret_cast<std::uintptr_t>(key)] = 1; }

// Checks the views against the one owner that holds them: the callers pass either the occurrence
// or the part definition and null for the other. The first fault ends the walk, and a null entry
// is itself a fault.
std::uint32_t CheckViews(const RkViewList& views, RkProductOccurence* occurrence, RkPartDefinition* part) {
    for (std::uint32_t i = 0; i < views.size; ++i) {
        RkView* view = views.data[i].GetPointer();
        if (view == nullptr) {
            return kFaultView;
        }
        if (const std::uint32_t status = CheckView(*view, occurrence, part); status != 0) {
            return status;
        }
    }
    return 0;
}

// The occurrences and part definitions each file structure reaches, every
// one reached once.
std::uint32_t CheckDistribution(RkModelFile& model, RkMapPtrToPtr& occurrences, RkMapPtrToPtr& parts) {
    RkModelFile::FileStructureList& structures = model.FileStructures();
    for (std::uint32_t s = 0; s < structures.size; ++s) {
        RkFileStructure* structure = structures.data[s].GetPointer();
        if (structure == nullptr || structure->ProductOccurences().size == 0) {
            return kFaultDivision;
        }
        RkProductOccurenceList list;
        RkgArray<std::uint32_t> indices;
        structure->CollectProductOccurences(list, &indices);
        for (std::uint32_t j = 0; j < list.size; ++j) {
            RkProductOccurence* occurrence = list.data[j].GetPointer();
            // The set spans all file structures, so an occurrence met twice is a fault whether the
            // second meeting is in the same structure or in another.
            if (Holds(occurrences, occurrence)) {
                return kFaultDivision;
            }
            Add(occurrences, occurrence);
            // Only an entry whose index names itself brings its part into the set. With indices
            // {0, 1, 0} the parts of entries 0 and 1 are entered and entry 2 is passed over, so it
            // may have the part of entry 0 without a fault. The same part entered again from a
            // second structure is a fault.
            if (j < indices.size && indices.data[j] == j) {
                RkPartDefinition* part = occurrence != nullptr ? occurrence->GetPartDefinition() : nullptr;
                if (Holds(parts, part)) {
                    return kFaultDivision;
                }
                Add(parts, part);
            }
        }
    }
    return 0;
}

}  // namespace

// Returns 0 for a model that passes, else the status of the first check that fails. The order
// matters: the model-level tests come first, and the sets filled by CheckDistribution are what the
// occurrence and part checks then run over.
std::uint32_t RkModelFileHelper::CheckPrcCompliance(RkModelFile* model) {
    if (model == nullptr) {
        return kFaultModel;
    }
    if (model->ProductDefinitions().size != 0) {
        return kFaultModel;
    }
    RkProductOccurenceList& roots = model->ProductOccurences();
    if (model->FileStructures().size == 0 && roots.size != 0) {
        return kFaultModel;
    }
    {
        // WriteProductSubFiles is run for its verdict only, with a context and writer data that
        // live no longer than this block. A nonzero return or a nonzero out is a fault of the
        // model.
        RkSerializationWriteContext context;
        RkModelFileWriterDataPrc data(RkString(), RkString(), RkString(), RkString(), &context, 0, false, false);
        std::int32_t out = 0;
        if (WriteProductSubFiles(context, &data, *model, &out) != 0 || out != 0) {
            return kFaultModel;
        }
    }
    for (std::uint32_t i = 0; i < roots.size; ++i) {
        const RkProductOccurence* root = roots.data[i].GetPointer();
        if (root == nullptr || root->GetPrototype() != nullptr) {
            return kFaultModel;
        }
    }
    RkMapPtrToPtr occurrences(kSetGrowth);
    RkMapPtrToPtr parts(kSetGrowth);
    if (const std::uint32_t status = CheckDistribution(*model, occurrences, parts); status != 0) {
        return status;
    }
    RkgArray<std::uintptr_t> keys;
    occurrences.GetKeys(keys);
    for (std::uint32_t i = 0; i < keys.size; ++i) {
        auto* occurrence = reinterpret_cast<RkProductOccurence*>(keys.data[i]);
        if (occurrence == nullptr) {
            return kFaultDivision;
        }
        if (const std::uint32_t status = CheckOccurrence(*model, *occurrence); status != 0) {
            return status;
        }
    }
    parts.GetKeys(keys);
    // Every mark set below goes when the scope does, an exception included.
    palvex::detail::VisitMarkScope marks;
    for (std::uint32_t i = 0; i < keys.size; ++i) {
        auto* part = reinterpret_cast<RkPartDefinition*>(keys.data[i]);
        // An occurrence without a part definition puts a null key into the set, which is not a
        // fault here, unlike a null occurrence above.
        if (part == nullptr) {
            continue;
        }
        if (const std::uint32_t status = CheckPartDefinition(*part, marks); status != 0) {
            return status;
        }
    }
    return 0;
}

std::uint32_t RkModelFileHelper::CheckOccurrence(RkModelFile& /*model*/, RkProductOccurence& occurrence) {
    if (const std::uint32_t status = CheckEntityReferences(occurrence); status != 0) {
        return status;
    }
    if (const std::uint32_t status = CheckOccurrenceAnnotations(occurrence); status != 0) {
        return status;
    }
    if (RkAnimationLibrary* library = occurrence.GetAnimationLibrary(); library != nullptr) {
        return CheckAnimationLibrary(*library, occurrence);
    }
    return 0;
}

std::uint32_t RkModelFileHelper::CheckOccurrenceAnnotations(RkProductOccurence& occurrence) {
    // Without annotation entities and markups the occurrence is done, and its views are not looked
    // at. A part definition has no such shortcut.
    if (occurrence.AnnotationEntities().size == 0 && occurrence.Markups().size == 0) {
        return 0;
    }
    RkMarkupList markups;
    occurrence.CollectMarkups(markups, nullptr);
    if (const std::uint32_t status = CheckMarkups(markups, &occurrence, nullptr); status != 0) {
        return status;
    }
    return CheckViews(occurrence.Views(), &occurrence, nullptr);
}

std::uint32_t RkModelFileHelper::CheckPartDefinition(RkPartDefinition& part, palvex::detail::VisitMarkScope& marks) {
    const RkPartDefinition::ItemList& items = part.RepresentationItems();
    for (std::uint32_t i = 0; i < items.size; ++i) {
        RkRepresentationItem* item = items.data[i].GetPointer();
        if (item == nullptr) {
            return kFaultPart;
        }
        if (item->GetSpecificBaseData() == nullptr) {
            return item->GetType();
        }
        // The marks live across all parts of the model, so an item listed twice, or in two parts,
        // is a fault. An item also held by a set gives kFaultPart when the set was walked first
        // and kFaultSet when the item was.
        if (!marks.Mark(item, kMark)) {
            return kFaultPart;
        }
        std::uint32_t status = 0;
        // Only sets and feature-based entities have rules on their content; any other item passes
        // with status 0.
        if (item->IsOfType(kRkSetType)) {
            status = CheckSetMembers(*static_cast<RkSet*>(item), marks);
        } else if (item->IsOfType(kRkOldFeatureBasedEntityType)) {
            status = CheckFeatureBasedEntity(*static_cast<RkOldFeatureBasedEntity*>(item));
        }
        if (status != 0) {
            return status;
        }
    }
    return CheckPartDefinitionAnnotations(part);
}

std::uint32_t RkModelFileHelper::CheckPartDefinitionAnnotations(RkPartDefinition& part) {
    RkMarkupList markups;
    part.CollectMarkups(markups, nullptr);
    if (const std::uint32_t status = CheckMarkups(markups, nullptr, &part); status != 0) {
        return status;
    }
    return CheckViews(part.Views(), nullptr, &part);
}

std::uint32_t RkModelFileHelper::CheckSetMembers(RkSet& set, palvex::detail::VisitMarkScope& marks) {
    const RkSet::ItemList& members = set.Items();
    for (std::uint32_t i = 0; i < members.size; ++i) {
        RkRepresentationItem* member = members.data[i].GetPointer();
        if (member == nullptr) {
            RaiseStrongAssert();
        }
        // Marked before the descent: a set that holds itself, directly or through other sets,
        // meets its own mark and ends with kFaultSet instead of recursing without end. The
        // outermost set was marked by CheckPartDefinition.
        if (!marks.Mark(member, kMark)) {
            return kFaultSet;
        }
        if (member->IsOfType(kRkSetType)) {
            if (const std::uint32_t status = CheckSetMembers(*static_cast<RkSet*>(member), marks); status != 0) {
                return status;
            }
        }
    }
    return 0;
}

std::uint32_t RkModelFileHelper::CheckFeatureBasedEntity(RkOldFeatureBasedEntity& entity) {
    const auto& results = entity.ResultItems();
    // A result whose native write fails has no bytes and is never taken for
    // a duplicate: classes without a native record would all compare equal.
    std::vector<std::vector<std::uint8_t>> buffers;
    for (std::uint32_t i = 0; i < results.size; ++i) {
        RkRepresentationItem* item = results.data[i].GetPointer();
        if (item == nullptr) {
            return kFaultFeature;
        }
        RkgArray<std::uint8_t> bytes;
        const std::uint32_t size = palvex::detail::WriteMemorySection(
            GetStreamVersion(), item,
            [item](RkSerialization& stream, RkSerializationWriteContext&) { item->Serialize(stream); }, bytes);
        if (size != 0) {
            // Equal bytes in two different objects are reported with the entity's own type. Each
            // result is compared with the earlier ones only, so no pair is compared twice.
            for (const std::vector<std::uint8_t>& earlier : buffers) {
                if (earlier.size() == bytes.size && std::memcmp(earlier.data(), bytes.data, bytes.size) == 0) {
                    return entity.GetType();
                }
            }
            buffers.emplace_back(bytes.data, bytes.data + bytes.size);
        }
        // The same object listed twice is found here before its second serialization. With results
        // {A, B, A} the pass for the first A returns kFaultFeature; with {A, B, C}, where C writes
        // the same bytes as A, the pass for C returns the entity's type.
        for (std::uint32_t j = i + 1; j < results.size; ++j) {
            const RkRepresentationItem* later = results.data[j].GetPointer();
            if (later == nullptr || later == item) {
                return kFaultFeature;
            }
        }
    }
    return 0;
}
