// An occurrence's load state, content tests and the matching of occurrences
// against the identity of a source file.

#include "base/RkCyclicReferenceFathers.h"
#include "base/RkTypeIds.h"
#include "model/options/RkProductInformationGeneric.h"
#include "model/RkProductOccurence.h"
#include "base/util/RkWalkDepth.h"
#include "rkgeom/core/RkStrongAssertFailed.h"
#include "visual/drawing/RkDrawing.h"

using palvex::detail::CheckWalkDepth;

namespace {

// A status of 0 or above counts as loaded; a negative one does not.
constexpr std::int32_t kLoadedFloor = 0;

using palvex::detail::NonNull;

// The status belongs to the final occurrence, which need not be the one passed in. It is returned
// by reference, so a write through it, as in SetLoaded, changes that final occurrence for all that
// share it.
RkProductStatus& FinalStatus(RkProductOccurence& occurrence) {
    return NonNull(occurrence.GetFinalOccurrence()).Status();
}

bool HasInformation(RkProductOccurence& occurrence) {
    return static_cast<bool>(occurrence.GetEffectiveProductInformation());
}

bool IsLoadedWithInformation(RkProductOccurence& occurrence) {
    return HasInformation(occurrence) && FinalStatus(occurrence).status >= kLoadedFloor;
}

// One occurrence in need of loading is enough, so the walk stops at the first it meets, testing a
// father before its sons. A null son raises instead of being skipped.
bool NeedsLoadingAt(RkProductOccurence& occurrence, const RkReadParameters& parameters, std::uint32_t level) {
    CheckWalkDepth(level);
    if (FinalStatus(occurrence).NeedsLoading(parameters)) {
        return true;
    }
    const RkProductOccurenceList& sons = occurrence.GetEffectiveSons();
    for (std::uint32_t i = 0; i < sons.size; ++i) {
        if (NeedsLoadingAt(NonNull(sons.data[i].GetPointer()), parameters, level + 1)) {
            return true;
        }
    }
    return false;
}

// True needs proof for the whole tree: this occurrence and each son below must be loaded and have
// product information. A false answer can therefore mean either that entities exist or that
// something is not loaded yet.
bool HasNoEntitiesAt(RkProductOccurence& occurrence, std::uint32_t level) {
    CheckWalkDepth(level);
    if (!IsLoadedWithInformation(occurrence)) {
        return false;
    }
    if (const RkPartDefinition* part = occurrence.GetEffectivePartDefinition().GetPointer()) {
        const RkPartDefinition::ItemList& items = part->RepresentationItems();
        for (std::uint32_t i = 0; i < items.size; ++i) {
            if (NonNull(items.data[i].GetPointer()).EntityCount() != 0) {
                return false;
            }
        }
    }
    const RkProductOccurenceList& sons = occurrence.GetEffectiveSons();
    for (std::uint32_t i = 0; i < sons.size; ++i) {
        if (!HasNoEntitiesAt(NonNull(sons.data[i].GetPointer()), level + 1)) {
            return false;
        }
    }
    return true;
}

// The search goes depth first and answers the first match, testing an occurrence before its sons.
// Null flags accept any flags, otherwise they must be equal in full. Each occurrence visited must
// have effective product information, as a missing one raises.
RkgCountedPtr<RkProductOccurence> FindAt(RkProductOccurence& occurrence, const RkProductInformation& information,
                                         const std::uint32_t* flags, std::uint8_t* modified, std::uint32_t level) {
    CheckWalkDepth(level);
    const RkProductInformation& own = NonNull(occurrence.GetEffectiveProductInformation().Get());
    if (own.IsSameFileAndCompatible(information, modified) &&
        (flags == nullptr || FinalStatus(occurrence).flags == *flags)) {
        return RkgCountedPtr<RkProductOccurence>(&occurrence);
    }
    const RkProductOccurenceList& sons = occurrence.GetEffectiveSons();
    for (std::uint32_t i = 0; i < sons.size; ++i) {
        RkgCountedPtr<RkProductOccurence> found =
            FindAt(NonNull(sons.data[i].GetPointer()), information, flags, modified, level + 1);
        if (found) {
            return found;
        }
    }
    return RkgCountedPtr<RkProductOccurence>();
}

// The identifiers of the specific base data agree: both without, or both
// with equal non-zero persistent identifiers, or zero ones and equal CAD
// identifiers.
bool IdentifiersAgree(const RkProductOccurence& a, const RkProductOccurence& b) {
    const RkSpecificBaseData* const first = a.GetSpecificBaseData();
    const RkSpecificBaseData* const second = b.GetSpecificBaseData();
    if (first == nullptr || second == nullptr) {
        return first == second;
    }
    const RkIdentifierTriple& x = first->Identifiers();
    const RkIdentifierTriple& y = second->Identifiers();
    // Persistent identifiers 7 and 7 agree even with CAD identifiers 1 and 2. With both persistent
    // identifiers 0, the CAD identifiers decide, so 1 and 2 then disagree. A pair of 0 and 7 never
    // reaches that comparison.
    if (x.CadPersistentIdentifier != y.CadPersistentIdentifier) {
        return false;
    }
    return x.CadPersistentIdentifier != 0 || x.CadIdentifier == y.CadIdentifier;
}

bool ReferencesUnloadedContent(const RkPRCAllBase* entity) {
    return entity != nullptr && (entity->IsOfType(kRkRepresentationItemType) ||
                                 entity->IsOfType(kRkReferenceOnTopoItemType) || entity->IsOfType(kRkMarkupType));
}

}  // namespace

bool RkProductOccurence::NeedsLoading(const RkReadParameters& parameters) {
    return NeedsLoadingAt(*this, parameters, 0);
}

void RkProductOccurence::UpdateAfterLoad(const RkReadParameters& parameters, RkProductOccurenceList* modified) {
    RkProductInformation* const information = GetEffectiveProductInformation().Get();
    // This test has to come before the file name is set again at the end, since that step renews
    // the information the test looks at.
    if (modified != nullptr && information != nullptr && information->IsFileModified()) {
        modified->AppendUnique(RkgCountedPtr<RkProductOccurence>(this));
    }
    std::uint32_t level = 0;
    // Each link of the prototype chain has a status of its own, so all are updated and not just
    // the final one.
    for (RkProductOccurence* link = this; link != nullptr; link = link->prototype.GetPointer()) {
        CheckWalkDepth(level++);
        link->status.UpdateAfterLoad(parameters);
    }
    if (information != nullptr) {
        // The name is copied first because the setter writes to the same object that holds it;
        // passing the held string directly would hand the setter a reference to what it is
        // replacing. Information that is present must have a file name.
        const RkString name = *information->GetFileName();
        information->SetFileNameAndStat(name);
    }
}

void RkProductOccurence::SetLoaded() { FinalStatus(*this).SetLoaded(); }

void RkProductOccurence::SetLoadStatus(std::int32_t newStatus) { SetLoadStatusAt(newStatus, 0); }

// Takes an occurrence back to an unloaded or failed state and drops what depended on its content.
// Any status other than kUnknown and kError is ignored. The level grows along prototype and
// external data links, so a cycle among them ends at the walk bound.
void RkProductOccurence::SetLoadStatusAt(std::int32_t newStatus, std::uint32_t level) {
    CheckWalkDepth(level);
    if (newStatus != RkProductStatus::kUnknown && newStatus != RkProductStatus::kError) {
        return;
    }
    status.SetStatus(newStatus);
    for (std::uint32_t i = 0; i < entityReferences.size; ++i) {
        RkStepEntityReference& reference = NonNull(entityReferences.data[i].GetPointer());
        // The reference object stays in the list and loses only its target. References to other
        // kinds of entity keep theirs.
        if (ReferencesUnloadedContent(reference.GetReferencedEntity())) {
            reference.SetReferencedEntity(nullptr);
        }
    }
    if (partDefinition) {
        partDefinition->SetLoadStatus(newStatus);
    }
    // Just an occurrence without a father clears its views, annotations, markups, filters and
    // entity references; one inside a tree keeps them.
    if (!father) {
        views.SetCapacity(0);
        while (annotationEntities.size != 0) {
            // The counted copy keeps the entity alive while it is being taken out of the list.
            // When the removal call declines, the entry is dropped directly, so that the list
            // still shrinks and the loop ends.
            const RkgCountedPtr<RkAnnotationEntity> first = annotationEntities.data[0];
            if (!RemoveAnnotationEntity(first, true)) {
                annotationEntities.RemoveAt(0);
            }
        }
        markups.Clear();
        entityFilter = nullptr;
        displayFilters.SetCapacity(0);
        entityReferences.SetCapacity(0);
    }
    // An error drops all sons and stops here, leaving the prototype and the external data with the
    // status they had.
    if (newStatus == RkProductStatus::kError) {
        ClearProductOccurences();
        return;
    }
    // Sons to remove are gathered first, because removing them while walking would shift the list
    // under the index. With sons A, B and C and the flag set on B alone, the list holds B, and A
    // and C remain afterwards. Flags are read here before the prototype is reset below.
    RkProductOccurenceList removed;
    for (std::uint32_t i = 0; i < sons.size; ++i) {
        RkProductOccurence& son = NonNull(sons.data[i].GetPointer());
        if ((FinalStatus(son).flags & kRemovedWithFatherFlag) != 0) {
            removed.Append(sons.data[i]);
        }
    }
    if (prototype) {
        prototype->SetLoadStatusAt(RkProductStatus::kUnknown, level + 1);
    }
    for (std::uint32_t i = 0; i < removed.size; ++i) {
        RemoveProductOccurence(removed.data[i]);
    }
    if (externalData) {
        externalData->SetLoadStatusAt(RkProductStatus::kUnknown, level + 1);
    }
}

bool RkProductOccurence::HasNoEntities() { return HasNoEntitiesAt(*this, 0); }

// Looks at the drawings of this occurrence's effective part alone and does not visit the sons,
// unlike HasNoEntities. A loaded occurrence without a part has no drawings and answers true.
bool RkProductOccurence::HasNoDrawingContent() {
    if (!IsLoadedWithInformation(*this)) {
        return false;
    }
    const RkPartDefinition* const part = GetEffectivePartDefinition().GetPointer();
    if (part == nullptr) {
        return true;
    }
    const RkPartDefinition::DrawingList& drawings = part->Drawings();
    for (std::uint32_t i = 0; i < drawings.size; ++i) {
        if (NonNull(drawings.data[i].GetPointer()).EntityCount() != 0) {
            return false;
        }
    }
    return true;
}

bool RkProductOccurence::HasNoContent() { return HasNoEntities() && HasNoDrawingContent(); }

// Does not ask for a loaded status, just for one other than kError; an occurrence without product
// information answers false.
bool RkProductOccurence::IsNotInError() {
    return HasInformation(*this) && FinalStatus(*this).status != RkProductStatus::kError;
}

bool RkProductOccurence::IsSameProduct(const RkProductInformation& information, const RkProductStatus& otherStatus,
                                       bool effective, std::uint8_t* modified) {
    // The effective flag selects the information and the status together: either the effective
    // information with the final occurrence's flags, or the information of the prototypes with
    // this occurrence's own flags.
    const RkProductInformation* const own =
        effective ? GetEffectiveProductInformation().Get() : GetProductInformationOfPrototypes().Get();
    if (own == nullptr || !own->IsSameFileAndCompatible(information, modified)) {
        return false;
    }
    const RkProductStatus& ownStatus = effective ? FinalStatus(*this) : status;
    return ownStatus.flags == otherStatus.flags;
}

bool RkProductOccurence::IsSameOccurrence(RkProductOccurence& other, const std::uint8_t* options,
                                          std::uint8_t* modified) {
    // The options must point to three bytes. The first selects the effective view of this
    // occurrence, the second that of the other, and the third asks for the identifiers to agree as
    // well. With 1, 0, 1, this occurrence's effective data is compared with the other's prototype
    // information and own flags, then the identifiers are checked.
    const bool effectiveOther = options[1] != 0;
    const RkProductInformation* const information = effectiveOther
                                                        ? other.GetEffectiveProductInformation().Get()
                                                        : other.GetProductInformationOfPrototypes().Get();
    if (information == nullptr) {
        return false;
    }
    const RkProductStatus& otherStatus = effectiveOther ? FinalStatus(other) : other.status;
    if (!IsSameProduct(*information, otherStatus, options[0] != 0, modified)) {
        return false;
    }
    return options[2] == 0 || IdentifiersAgree(*this, other);
}

bool RkProductOccurence::IsFromSameFile(const RkProductInformation& information, std::uint8_t* modified) {
    const RkProductOccurence* const data = GetEffectiveExternalData().GetPointer();
    const bool hasContent = GetEffectiveSons().size != 0 || GetEffectivePartDefinition() || data != nullptr;
    const bool dataInError = data != nullptr && data->status.status == RkProductStatus::kError;
    const RkProductInformation* const ofPrototypes = GetProductInformationOfPrototypes().Get();
    const RkProductInformation* const effectiveInformation = GetEffectiveProductInformation().Get();
    // The effective information is the reference when there is content and the external data is
    // absent or in error. An occurrence with sons and no external data uses it; with external data
    // that is not in error, the information of the prototypes is used, as it is when there is no
    // content.
    const RkProductInformation* const reference =
        hasContent && (data == nullptr || dataInError) ? effectiveInformation : ofPrototypes;
    if (reference == nullptr || !reference->IsSameFile(information, modified)) {
        return false;
    }
    return information.IsSameAs(ofPrototypes, effectiveInformation, nullptr);
}

RkgCountedPtr<RkProductOccurence> RkProductOccurence::FindByProductInformation(const RkProductInformation& information,
                                                                               const std::uint32_t* flags,
                                                                               std::uint8_t* modified) {
    return FindAt(*this, information, flags, modified, 0);
}

RkgCountedPtr<RkProductOccurence> RkProductOccurence::FindByFile(const RkString& path, std::uint8_t* modified) {
    // A temporary information object carries the path through the search, and the null flags let
    // the file alone decide the match.
    RkProductInformationGeneric information;
    information.SetFileNameAndStat(path);
    return FindAt(*this, information, nullptr, modified, 0);
}

std::uint32_t RkProductOccurence::CollectReferringLinkedItems(RkgArray<RkgCountedPtr<RkPRCAllBase>>& fathers,
                                                              RkgArray<RkgCountedPtr<RkMarkupLinkedItem>>& items) {
    // Without a father the record is not looked up and nothing is added.
    const RkArrayOfCyclicReferenceFathers* const record = father ? CyclicReferenceFathers(this) : nullptr;
    if (record == nullptr) {
        return 0;
    }
    for (std::uint32_t i = 0; i < record->GetCount(); ++i) {
        RkPRCAllBase& holder = NonNull(record->GetFather(i));
        if (!holder.IsOfType(kRkMarkupType) && !holder.IsOfType(kRkViewType)) {
            continue;
        }
        std::uint32_t count = 0;
        RkgCountedPtr<RkMarkupLinkedItem>* const links = holder.GetLinkedItems(count);
        for (std::uint32_t k = 0; k < count; ++k) {
            const RkMarkupLinkedItem& link = NonNull(links[k].GetPointer());
            // A link counts when its second target is this occurrence and it has specific base
            // data. The two lists grow in parallel, so a markup with two such links is appended
            // twice to the fathers, once beside each link. Existing entries are kept, so both
            // lists should come in with equal sizes.
            if (link.GetSecondTarget() == this && link.GetSpecificBaseData() != nullptr) {
                fathers.Append(RkgCountedPtr<RkPRCAllBase>(&holder));
                items.Append(links[k]);
            }
        }
    }
    return 0;
}
