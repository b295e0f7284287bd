/*
 * Links, copies and looks through the nodes of a product tree. A node may leave content empty and
 * take it from its prototype or external data: a public accessor starts at level 0, and a private
 * method carries the level down the links so that an endless or overlong chain raises. The
 * precedence of own, prototype and external content differs between lookups, so one cannot stand
 * in for another. Several lookups return a reference into the node that supplied the value, and a
 * write through it changes that node. Duplicating and instantiating build their sons through
 * AddProductOccurence, which also sets the father link.
 */
#include "model/RkProductOccurence.h"

#include "base/attributes/RkAdditionalDataKeys.h"
#include "base/RkGraphics.h"
#include "base/attributes/RkPHasAttribute.h"
#include "base/RkTypeIds.h"
#include "model/annotations/RkAnnotationHolder.h"
#include "base/util/RkCountedListRemoval.h"
#include "model/structure/RkOccurrenceWalk.h"
#include "base/util/DeferredReleases.h"
#include "base/util/RkWalkDepth.h"
#include "base/hooks/RkWriterEntries.h"
#include "rkgeom/core/RkStrongAssertFailed.h"

using palvex::detail::CheckWalkDepth;

namespace {

// The target gets a record of its own, so later edits on one side do not reach the other. A source
// without a record clears the target's.
void CopyRecord(RkStep& target, const RkStep& source) {
    const RkSpecificBaseData* record = source.GetSpecificBaseData();
    target.SetSpecificBaseData(record != nullptr ? new RkSpecificBaseData(*record) : nullptr);
}

// A new occurrence carrying a copy of the source's record.
RkgCountedPtr<RkProductOccurence> NewCopyOfRecord(const RkProductOccurence& source) {
    // The counted pointer takes the new object at once, so it is released if copying the record
    // throws.
    RkgCountedPtr<RkProductOccurence> made(new RkProductOccurence);
    if (source.GetSpecificBaseData() != nullptr) {
        CopyRecord(*made, source);
    }
    return made;
}

// A null source is accepted and adds nothing, which lets callers pass an optional attribute list
// straight in.
void MergeAttributes(RkArrayOfModellerAttributes& collector, const RkArrayOfModellerAttributes* source,
                     bool replace) {
    if (source != nullptr) {
        source->CollectModellerAttributes(collector.attributes, replace ? 1 : 0);
    }
}

// The entry under the private key is checked for its type before the cast, as additional data of
// another type may sit there. The pointer answered carries no count of its own: it lasts as long
// as the object keeps the entry.
RkPHasAttribute* AnimationHolder(const RkgObjectWithAdditionalData& object) {
    const RkgCountedPtr<RkgAdditionalData> entry = object.GetAdditionalData(kRkProductOccurencePrivateKey);
    if (entry.IsNull() || !entry->IsOfType(kRkPHasAttributeType)) {
        return nullptr;
    }
    return static_cast<RkPHasAttribute*>(entry.GetPointer());
}

}  // namespace

// In the initialiser list the outer `location` is the member and the one in parentheses the
// parameter.
RkProductOccurence::RkProductOccurence(RkProductInformation* information, RkTransformation3d* location,
                                       RkFilter* filter)
    : location(location), productInformation(information), entityFilter(filter) {}

RkProductOccurence::RkProductOccurence(RkProductInformation* information, const RkgCountedPtr<RkPartDefinition>& part,
                                       RkTransformation3d* location, RkFilter* filter)
    : RkProductOccurence(information, location, filter) {
    // Assigned in the body because a delegating constructor cannot initialise members as well.
    partDefinition = part;
}

RkProductOccurence::~RkProductOccurence() {
    // Only the own tree: a prototype's markups belong to a live occurrence.
    palvex::detail::DetachAnnotationLinks(annotationEntities, views, &markups);
    // The occurrences this one holds are released by the outermost
    // destruction: a chain of any depth never nests one per level.
    auto& pending = palvex::detail::DeferredReleases<RkProductOccurence>::OfThisThread();
    for (std::uint32_t i = 0; i < sons.size; ++i) {
        pending.Defer(sons.data[i]);
    }
    // Set once every son has been handed over, so the rest of the destruction sees an empty list.
    sons.size = 0;
    pending.Defer(prototype);
    pending.Defer(externalData);
    // For A holding B holding C, destroying A queues B; draining destroys B, whose nested
    // destructor just queues C, and the same drain then takes C.
    pending.DrainUnlessNested();
}

std::uint32_t RkProductOccurence::GetType() const { return kRkProductOccurenceType; }

RKG_DEFINE_KIND_TEST(RkProductOccurence, kRkProductOccurenceType)

std::uint32_t RkProductOccurence::GetPRCType() const { return 310; }

RkArrayOfModellerAttributes* RkProductOccurence::GetModellerAttributes() { return AttributesAt(0); }

RkArrayOfModellerAttributes* RkProductOccurence::GetModellerAttributes() const { return AttributesAt(0); }

// Own attributes hide the prototype's entirely; nothing is merged here, unlike in
// CollectAttributesAt. The base method is called with its class name because the plain virtual
// call would come back to this walk without end.
RkArrayOfModellerAttributes* RkProductOccurence::AttributesAt(std::uint32_t level) const {
    CheckWalkDepth(level);
    if (RkArrayOfModellerAttributes* own = RkStep::GetModellerAttributes()) {
        return own;
    }
    return prototype ? prototype->AttributesAt(level + 1) : nullptr;
}

std::uint32_t RkProductOccurence::Write(void* argument) {
    return CallWriterEntry(kRkProductOccurenceWriter, this, argument);
}

// The father link is set before the son is listed. It simply replaces an earlier one: a former
// father's list is not touched and still names the son. The son is not looked up first, so adding
// it twice lists it twice.
std::uint32_t RkProductOccurence::AddProductOccurence(const RkgCountedPtr<RkProductOccurence>& son) {
    if (son.IsNull()) {
        RaiseStrongAssert();
    }
    son->SetFather(RkgCountedPtr<RkStep>(this));
    return sons.Append(son);
}

std::uint32_t RkProductOccurence::RemoveProductOccurence(const RkgCountedPtr<RkProductOccurence>& son) {
    return palvex::detail::RemoveCountedPtr(sons, son.GetPointer());
}

void RkProductOccurence::ClearProductOccurences() {
    for (std::uint32_t i = 0; i < sons.size; ++i) {
        // Nulling the entry drops its count. Setting the size alone would leave the slots holding
        // their occurrences.
        sons.data[i] = nullptr;
    }
    sons.size = 0;
}

// Appends to `parts` without clearing it. The walk fills two parallel lists, the occurrences met
// and an index for each, and the loop after it picks the parts from them.
void RkProductOccurence::CollectPartDefinitions(RkgArray<RkgCountedPtr<RkPartDefinition>>& parts) {
    // The walk's list must not delete an occurrence nobody else holds, also
    // when the walk raises.
    struct DetachUnheld {
        RkProductOccurence* self;
        RkProductOccurenceList list;
        ~DetachUnheld() {
            // A count of 1 means that the list's own reference is the last one. The size is tested
            // first because a walk that raises early may leave the list empty.
            if (list.size != 0 && list.data[0].GetPointer() == self && self->GetReferenceCount() == 1) {
                list.data[0].Detach();
            }
        }
    } walked{this, {}};
    RkProductOccurenceList& list = walked.list;
    RkgArray<std::uint32_t> indices;
    {
        // The marks live for this block alone, so they are gone before the parts are gathered.
        palvex::detail::VisitMarkScope marks;
        CollectOccurencesRecursively(this, list, &indices, false, false, marks);
    }
    for (std::uint32_t k = 0; k < list.size; ++k) {
        RkPartDefinition* const part = list.data[k]->GetPartDefinition();
        // An entry counts when its index is its own position. With indices 0, 1, 1, 3 the entries
        // 0, 1 and 3 give their parts and entry 2 is passed over as a repeat of entry 1. Entries
        // without an own part are skipped.
        if (indices.data[k] == k && part != nullptr) {
            parts.Append(RkgCountedPtr<RkPartDefinition>(part));
        }
    }
}

void RkProductOccurence::AddDisplayFilter(const RkgCountedPtr<RkFilter>& filter) { displayFilters.AppendUnique(filter); }

RkProductOccurence::FilterList& RkProductOccurence::DisplayFilters() { return displayFilters; }
const RkProductOccurence::FilterList& RkProductOccurence::DisplayFilters() const { return displayFilters; }

// The list may belong to a prototype. Changing it through this reference changes that prototype,
// and with it the other occurrences that fall back to it; EntityReferences gives the own list.
RkProductOccurence::ReferenceList& RkProductOccurence::GetEffectiveEntityReferences() {
    return const_cast<ReferenceList&>(EffectiveReferencesAt(0));
}

const RkProductOccurence::ReferenceList& RkProductOccurence::GetEffectiveEntityReferences() const {
    return EffectiveReferencesAt(0);
}

const RkProductOccurence::ReferenceList& RkProductOccurence::EffectiveReferencesAt(std::uint32_t level) const {
    CheckWalkDepth(level);
    // A single own reference hides the prototype's whole list. When no node of the chain has any,
    // the empty list of the last prototype is answered.
    if (entityReferences.size == 0 && prototype) {
        return prototype->EffectiveReferencesAt(level + 1);
    }
    return entityReferences;
}

RkProductOccurence::ReferenceList& RkProductOccurence::EntityReferences() { return entityReferences; }
const RkProductOccurence::ReferenceList& RkProductOccurence::EntityReferences() const { return entityReferences; }

void RkProductOccurence::AddEntityReference(const RkgCountedPtr<RkStepEntityReference>& reference) {
    entityReferences.Append(reference);
}

void RkProductOccurence::RemoveEntityReference(const RkgCountedPtr<RkStepEntityReference>& reference) {
    palvex::detail::RemoveCountedPtr(entityReferences, reference.GetPointer());
}

std::uint32_t RkProductOccurence::ModellerType() const {
    const RkgOwnedPtr<RkProductInformation>& information = GetEffectiveProductInformation();
    if (information.IsNull()) {
        RaiseStrongAssert();
    }
    return information->ModellerType();
}

bool RkProductOccurence::IsContainer(std::uint8_t* isDefault) const {
    // The flags come from the end of the prototype and external data chain, so setting them on an
    // occurrence that has either link does not change this answer.
    const std::uint32_t flags = GetFinalOccurrence()->status.flags;
    const bool container = (flags & RkProductStatus::kContainerFlag) != 0;
    // `isDefault` is written just for a container; otherwise the caller's value stays as it was,
    // so it needs a value before the call.
    if (container && isDefault != nullptr) {
        *isDefault = (flags & RkProductStatus::kDefaultFlag) != 0 ? 1 : 0;
    }
    return container;
}

bool RkProductOccurence::IsConfig(std::uint8_t* isDefault) const {
    const std::uint32_t flags = GetFinalOccurrence()->status.flags;
    const bool configuration = (flags & RkProductStatus::kConfigurationFlag) != 0;
    // As in IsContainer, `isDefault` keeps the caller's value when the answer is false.
    if (configuration && isDefault != nullptr) {
        *isDefault = (flags & RkProductStatus::kDefaultFlag) != 0 ? 1 : 0;
    }
    return configuration;
}

bool RkProductOccurence::GetBehaviourFlag() const { return (status.flags & kBehaviourFlag) != 0; }

void RkProductOccurence::SetBehaviourFlag(bool on) noexcept {
    status.flags = on ? (status.flags | kBehaviourFlag) : (status.flags & ~kBehaviourFlag);
}

void RkProductOccurence::Duplicate(const RkProductOccurence& source) { DuplicateAt(source, 0); }

// Copies the stored sons, not the effective ones, and leaves location, prototype, external data,
// filters and markups of the target alone. Sons the target already has stay, with the copies
// appended after them.
void RkProductOccurence::DuplicateAt(const RkProductOccurence& source, std::uint32_t level) {
    CheckWalkDepth(level);
    CopyRecord(*this, source);
    partDefinition = source.partDefinition;
    // Cloned so that the two occurrences can change their information separately, while the part
    // definition above stays shared.
    productInformation = source.productInformation ? source.productInformation->Clone() : nullptr;
    status = source.status;
    for (std::uint32_t i = 0; i < source.sons.size; ++i) {
        const RkgCountedPtr<RkProductOccurence> copy(new RkProductOccurence);
        // The copy is filled before it is linked. One level is added per generation of sons, so
        // the depth bound limits the height of the tree and not its number of nodes.
        copy->DuplicateAt(*source.sons[static_cast<std::int32_t>(i)], level + 1);
        AddProductOccurence(copy);
    }
}

// A father of another type is ignored without an error and the present father stays. Null passes
// the test and clears the link.
void RkProductOccurence::SetFather(const RkgCountedPtr<RkStep>& newFather) {
    if (newFather && !newFather->IsOfType(kRkProductOccurenceType) && !newFather->IsOfType(kRkImportedSolidType)) {
        return;
    }
    father = newFather;
}

void RkProductOccurence::InstantiatePrototype(const RkgCountedPtr<RkProductOccurence>& newPrototype,
                                              bool instantiate) {
    InstantiateAt(newPrototype, instantiate, 0);
}

// Each mirrored node gets just a copy of the record, the mirrored flags and a link to its model;
// the rest is found later through the effective accessors. Sons already present are kept, so a
// second call with `instantiate` appends a second set.
void RkProductOccurence::InstantiateAt(const RkgCountedPtr<RkProductOccurence>& newPrototype, bool instantiate,
                                       std::uint32_t level) {
    CheckWalkDepth(level);
    // Assigned before the null test: a null argument clears the prototype and then raises.
    prototype = newPrototype;
    if (newPrototype.IsNull()) {
        RaiseStrongAssert();
    }
    constexpr std::uint32_t kMirrored = RkProductStatus::kInternalFlag | kRemovedWithFatherFlag;
    // Both bits are cleared before the prototype's are put in, so a bit can also be switched off:
    // 0x80 set here but clear on the prototype ends up clear. Other bits keep their values.
    status.flags = (status.flags & ~kMirrored) | (newPrototype->status.flags & kMirrored);
    if (instantiate) {
        // Effective sons are used because the new prototype may itself be an instance whose sons
        // are stored further down its chain.
        const RkProductOccurenceList& prototypeSons = newPrototype->GetEffectiveSons();
        for (std::uint32_t i = 0; i < prototypeSons.size; ++i) {
            const RkgCountedPtr<RkProductOccurence>& son = prototypeSons[static_cast<std::int32_t>(i)];
            const RkgCountedPtr<RkProductOccurence> instance = NewCopyOfRecord(*son);
            instance->InstantiateAt(son, true, level + 1);
            // Follows the instantiation, so the son's value is the one that stays.
            instance->SetBehaviourFlag(son->GetBehaviourFlag());
            AddProductOccurence(instance);
        }
    }
    // Runs whatever `instantiate` says, and the data's own sons are mirrored in either case. Just
    // the prototype's directly held external data is looked at, not one it would get from its own
    // prototype.
    if (const RkgCountedPtr<RkProductOccurence>& data = newPrototype->externalData) {
        const RkgCountedPtr<RkProductOccurence> instance = NewCopyOfRecord(*data);
        instance->InstantiateAt(data, true, level + 1);
        instance->SetBehaviourFlag(data->GetBehaviourFlag());
        SetExternalData(instance);
    }
}

void RkProductOccurence::SetExternalData(const RkgCountedPtr<RkProductOccurence>& data) {
    externalData = data;
    if (data.IsNull()) {
        RaiseStrongAssert();
    }
    data->SetFather(RkgCountedPtr<RkStep>(this));
}

RkgCountedPtr<RkPartDefinition>& RkProductOccurence::GetEffectivePartDefinition() { return EffectivePartAt(0); }

// Looks at the own part, then along the prototype chain, then in the external data. The reference
// answered is the slot itself; when nothing is found it may be this occurrence's own empty slot,
// so test it before use.
RkgCountedPtr<RkPartDefinition>& RkProductOccurence::EffectivePartAt(std::uint32_t level) {
    if (partDefinition) {
        return partDefinition;
    }
    for (RkProductOccurence* link = prototype.GetPointer(); link != nullptr; link = link->prototype.GetPointer()) {
        CheckWalkDepth(++level);
        if (link->partDefinition) {
            return link->partDefinition;
        }
    }
    // Own sons stop the search: an occurrence with sons is an assembly here and does not take the
    // part of its external data. The sons of a prototype are not considered.
    if (sons.size != 0) {
        return partDefinition;
    }
    RkgCountedPtr<RkProductOccurence>& data = EffectiveExternalDataAt(level + 1);
    return data ? data->EffectivePartAt(level + 1) : partDefinition;
}

RkgCountedPtr<RkProductOccurence>& RkProductOccurence::GetEffectiveExternalData() {
    return EffectiveExternalDataAt(0);
}

// Always answers a slot, possibly an empty one. When no node of the chain has external data, it is
// that of the last prototype.
RkgCountedPtr<RkProductOccurence>& RkProductOccurence::EffectiveExternalDataAt(std::uint32_t level) {
    CheckWalkDepth(level);
    if (externalData || !prototype) {
        return externalData;
    }
    return prototype->EffectiveExternalDataAt(level + 1);
}

// Takes the same path as FinalAt, as a loop. External data counts just on a node without a
// prototype.
RkProductOccurence* RkProductOccurence::GetDefiningOccurrence() {
    RkProductOccurence* current = this;
    for (std::uint32_t level = 0;; ++level) {
        CheckWalkDepth(level);
        RkProductOccurence* next =
            current->prototype ? current->prototype.GetPointer() : current->externalData.GetPointer();
        if (next == nullptr) {
            return current;
        }
        current = next;
    }
}

RkgOwnedPtr<RkProductInformation>& RkProductOccurence::GetEffectiveProductInformation() {
    return const_cast<RkgOwnedPtr<RkProductInformation>&>(EffectiveInformationAt(0));
}

const RkgOwnedPtr<RkProductInformation>& RkProductOccurence::GetEffectiveProductInformation() const {
    return EffectiveInformationAt(0);
}

// The prototype comes first, even when this occurrence has information of its own. Own information
// applies without a prototype, and then just when there is no external data or there are own sons.
// InformationOfPrototypesAt has the opposite order: own first, and external data never.
const RkgOwnedPtr<RkProductInformation>& RkProductOccurence::EffectiveInformationAt(std::uint32_t level) const {
    CheckWalkDepth(level);
    if (prototype) {
        return prototype->EffectiveInformationAt(level + 1);
    }
    if (!externalData || sons.size != 0) {
        return productInformation;
    }
    return externalData->EffectiveInformationAt(level + 1);
}

RkgOwnedPtr<RkProductInformation>& RkProductOccurence::GetProductInformationOfPrototypes() {
    return InformationOfPrototypesAt(0);
}

RkgOwnedPtr<RkProductInformation>& RkProductOccurence::InformationOfPrototypesAt(std::uint32_t level) {
    CheckWalkDepth(level);
    if (productInformation || !prototype) {
        return productInformation;
    }
    return prototype->InformationOfPrototypesAt(level + 1);
}

RkProductOccurence* RkProductOccurence::GetFinalOccurrence() { return const_cast<RkProductOccurence*>(FinalAt(0)); }

const RkProductOccurence* RkProductOccurence::GetFinalOccurrence() const { return FinalAt(0); }

const RkProductOccurence* RkProductOccurence::FinalAt(std::uint32_t level) const {
    CheckWalkDepth(level);
    if (prototype) {
        return prototype->FinalAt(level + 1);
    }
    return externalData ? externalData->FinalAt(level + 1) : this;
}

RkgOwnedPtr<RkTransformation3d>* RkProductOccurence::GetEffectiveLocation() { return EffectiveLocationAt(0); }

// External data comes before the own placement: with a location on both, the data's is answered,
// and the own one when the data has none. The address is never null. If no node has a placement,
// it is the address of an empty slot, which can be a prototype's.
RkgOwnedPtr<RkTransformation3d>* RkProductOccurence::EffectiveLocationAt(std::uint32_t level) {
    CheckWalkDepth(level);
    if (RkgCountedPtr<RkProductOccurence>& data = EffectiveExternalDataAt(level + 1)) {
        RkgOwnedPtr<RkTransformation3d>* fromData = data->EffectiveLocationAt(level + 1);
        if (*fromData) {
            return fromData;
        }
    }
    if (location || !prototype) {
        return &location;
    }
    return prototype->EffectiveLocationAt(level + 1);
}

RkProductOccurenceList& RkProductOccurence::GetEffectiveSons() { return EffectiveSonsAt(0); }

RkProductOccurenceList& RkProductOccurence::EffectiveSonsAt(std::uint32_t level) {
    CheckWalkDepth(level);
    if (sons.size != 0 || !prototype) {
        return sons;
    }
    return prototype->EffectiveSonsAt(level + 1);
}

void RkProductOccurence::CollectSons(RkProductOccurenceList& sonsOut) { CollectSonsAt(sonsOut, 0); }

void RkProductOccurence::CollectSonsAt(RkProductOccurenceList& sonsOut, std::uint32_t level) {
    CheckWalkDepth(level);
    // Replaces whatever the caller's list held.
    sonsOut = EffectiveSonsAt(level);
    RkgCountedPtr<RkProductOccurence>& data = EffectiveExternalDataAt(level);
    if (data.IsNull()) {
        return;
    }
    // Two sons plus external data give three entries. No sons and external data with four sons of
    // its own give those four, and the data itself is left out.
    if (sonsOut.size != 0) {
        sonsOut.Append(data);
        return;
    }
    RkProductOccurenceList dataSons;
    data->CollectSonsAt(dataSons, level + 1);
    sonsOut.AppendArray(dataSons);
}

const RkWChar* RkProductOccurence::GetEffectiveName() const { return EffectiveNameAt(0); }

// The test is against null, so a name that is present but empty still hides the prototype's. Null
// comes back when no node of the chain has a name.
const RkWChar* RkProductOccurence::EffectiveNameAt(std::uint32_t level) const {
    CheckWalkDepth(level);
    if (const RkWChar* own = GetName()) {
        return own;
    }
    return prototype ? prototype->EffectiveNameAt(level + 1) : nullptr;
}

RkArrayOfModellerAttributes* RkProductOccurence::GetOwnModellerAttributes() { return RkStep::GetModellerAttributes(); }

const RkArrayOfModellerAttributes* RkProductOccurence::GetOwnModellerAttributes() const {
    return RkStep::GetModellerAttributes();
}

void RkProductOccurence::CollectModellerAttributes(RkArrayOfModellerAttributes& collector, bool replace) {
    CollectAttributesAt(collector, replace, 0);
}

// The order decides which value wins under `replace`. For A with prototype P it is A's effective
// part, P's effective part, P's own attributes, then A's own, so A overrides P and both override
// the parts.
void RkProductOccurence::CollectAttributesAt(RkArrayOfModellerAttributes& collector, bool replace,
                                             std::uint32_t level) {
    CheckWalkDepth(level);
    if (const RkgCountedPtr<RkPartDefinition>& part = GetEffectivePartDefinition()) {
        MergeAttributes(collector, part->GetModellerAttributes(), replace);
    }
    if (prototype) {
        prototype->CollectAttributesAt(collector, replace, level + 1);
    }
    // Takes the own attributes alone. GetModellerAttributes would fall back to the prototype,
    // whose attributes have just been merged.
    MergeAttributes(collector, GetOwnModellerAttributes(), replace);
}

std::uint32_t RkProductOccurence::AddAnnotationEntity(const RkgCountedPtr<RkAnnotationEntity>& entity) {
    return annotationEntities.AppendUnique(entity);
}

bool RkProductOccurence::RemoveAnnotationEntity(const RkgCountedPtr<RkAnnotationEntity>& entity,
                                                bool removeEmptied) {
    return palvex::detail::RemoveAnnotationEntity(annotationEntities, entity.GetPointer(), removeEmptied);
}

bool RkProductOccurence::FindAnnotationEntityPath(const RkgCountedPtr<RkAnnotationEntity>& entity,
                                                  RkgArray<std::uint32_t>& path) const {
    return palvex::detail::FindAnnotationEntityPath(annotationEntities, entity.GetPointer(), path);
}

RkgCountedPtr<RkAnnotationEntity> RkProductOccurence::GetAnnotationEntityByPath(
    const RkgArray<std::uint32_t>& path) const {
    RkgCountedPtr<RkAnnotationEntity> out;
    palvex::detail::GetAnnotationEntityByPath(annotationEntities, out, path);
    return out;
}

std::uint32_t RkProductOccurence::CollectMarkups(RkMarkupList& markups, RkAnnotationEntityList* entities) const {
    return CollectMarkupsAt(markups, entities, 0);
}

std::uint32_t RkProductOccurence::CollectMarkupsAt(RkMarkupList& out, RkAnnotationEntityList* entities,
                                                   std::uint32_t level) const {
    CheckWalkDepth(level);
    // One own entity or one held markup is enough to hide everything the prototype has.
    if (annotationEntities.size == 0 && markups.size == 0 && prototype) {
        return prototype->CollectMarkupsAt(out, entities, level + 1);
    }
    palvex::detail::CollectTreeMarkups(annotationEntities, out, entities, &markups);
    return 0;
}

void RkProductOccurence::AddMarkup(const RkgCountedPtr<RkMarkup>& markup) {
    palvex::detail::HoldMarkup(markups, markup);
}

// Looks among the directly held markups alone; one that is reached just through the annotation
// tree gives false.
bool RkProductOccurence::RemoveMarkup(const RkgCountedPtr<RkMarkup>& markup) {
    const std::int32_t at = markups.Find(markup);
    if (at < 0) {
        return false;
    }
    palvex::detail::RemoveCountedPtrAt(markups, static_cast<std::uint32_t>(at));
    return true;
}

// Calls the given getter on the effective information, so a prototype's value comes before the own
// one. The fallback is used when there is no information at all, not when a value in it is unset.
double RkProductOccurence::InformationValue(double (RkProductInformation::*value)() const, double fallback) const {
    const RkgOwnedPtr<RkProductInformation>& information = GetEffectiveProductInformation();
    return information ? (information.Get()->*value)() : fallback;
}

double RkProductOccurence::DoubleValue1() const {
    return InformationValue(&RkProductInformation::DoubleValue1, RkProductInformation::DefaultDoubleValue1());
}

double RkProductOccurence::DoubleValue2() const {
    return InformationValue(&RkProductInformation::DoubleValue2, RkProductInformation::DefaultDoubleValue2());
}

double RkProductOccurence::Unit() const {
    return InformationValue(&RkProductInformation::Unit, RkProductInformation::DefaultUnit());
}

double RkProductOccurence::DoubleValue8() const {
    return InformationValue(&RkProductInformation::DoubleValue8, RkProductInformation::DefaultDoubleValue8());
}

double RkProductOccurence::DoubleValue16() const {
    return InformationValue(&RkProductInformation::DoubleValue16, RkProductInformation::DefaultDoubleValue16());
}

double RkProductOccurence::DoubleValue32() const {
    return InformationValue(&RkProductInformation::DoubleValue32, RkProductInformation::DefaultDoubleValue32());
}

// Written out because InformationValue takes getters that return double.
std::uint16_t RkProductOccurence::FlagValue() const {
    const RkgOwnedPtr<RkProductInformation>& information = GetEffectiveProductInformation();
    return information ? information->FlagValue() : RkProductInformation::DefaultFlagValue();
}

void RkProductOccurence::SetAnimationLibrary(RkAnimationLibrary* library) {
    if (library == nullptr) {
        RemoveAdditionalData(kRkProductOccurencePrivateKey);
        return;
    }
    // The holder owns what it holds: it adopts a library nobody references
    // and clones one someone else does.
    if (RkPHasAttribute* holder = AnimationHolder(*this)) {
        // An existing holder is reused, so the occurrence keeps a single entry under the key.
        holder->SetValue(library);
        return;
    }
    AddAdditionalData(new RkPHasAttribute(kRkProductOccurencePrivateKey, library, 1, 1));
}

RkAnimationLibrary* RkProductOccurence::GetAnimationLibrary() const {
    const RkPHasAttribute* holder = AnimationHolder(*this);
    RkgCountedObjectWithType* const held = holder != nullptr ? holder->GetValue() : nullptr;
    // The holder can carry any counted object, so its type is checked before the cast; another
    // type answers null, the same as no library.
    if (held == nullptr || !held->IsOfType(kRkAnimationLibraryType)) {
        return nullptr;
    }
    return static_cast<RkAnimationLibrary*>(held);
}

// Works through the public accessors and accepts null, which it gives back.
RkProductOccurence* GetChainEndOccurrence(RkProductOccurence* occurrence) {
    for (std::uint32_t depth = 0; occurrence != nullptr; ++depth) {
        RkProductOccurence* next =
            occurrence->GetPrototype() != nullptr ? occurrence->GetPrototype() : occurrence->GetExternalData();
        if (next == nullptr) {
            return occurrence;
        }
        // Reached when there is a further link to follow, so an occurrence with neither link is
        // answered without a depth test.
        palvex::detail::CheckWalkDepth(depth);
        occurrence = next;
    }
    return nullptr;
}
