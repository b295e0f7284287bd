/*
 * Keeps a legacy entity's feature parameters beside two item lists, results and references, and
 * answers geometry queries from the results alone. The Add methods keep an item in one list at
 * most: adding a result pulls it out of the references, while adding a reference leaves an
 * existing result where it is. Parameters are owned here, but copy parameters name them by plain
 * pointer, so copying re-points those names and dropping a parameter clears them first. Long item
 * lists are searched through an index built on demand, which has to be dropped when positions
 * change.
 */
#include "legacy/RkOldFeatureBasedEntity.h"

#include <array>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "base/RkTypeIds.h"
#include "base/util/RkCountedListRemoval.h"
#include "base/util/RkMapPtrToPtr.h"
#include "geometry/RkGroupTessellation.h"
#include "geometry/RkSet.h"
#include "geometry/features/RkFeature.h"
#include "rkgeom/core/RkgBoxHelpers.h"
#include "tessellation/RkGraphicParameters.h"
#include "tessellation/RkGraphicsRequest.h"
#include "tessellation/RkProductTessellation.h"

namespace {

// Serves as the refusal value of the calls that return a position or status, and as the starting
// count in ItemIndex, where it differs from the list's size and so makes the first lookup build
// the map.
constexpr std::uint32_t kAbsent = 0xFFFFFFFF;
constexpr std::uint32_t kCopyParameterType = 1000255;
constexpr std::uint32_t kSingleParameterType = 1000253;
constexpr std::uint32_t kArrayParameterType = 1000254;
// No result item gives a box.
constexpr std::uint32_t kNoBox = 200;
// Lists shorter than this are searched in place: a map costs more than it
// saves there.
constexpr std::uint32_t kIndexedListSize = 32;

// Legacy solids and surface models, B-rep models, points, curves, legacy
// surfaces, coordinate systems, geometric sets and sets.
// Point sets with the points: PRC knows no single point, so a point item
// of an entity saved in PRC comes back as a set of one point.
constexpr std::array<std::uint32_t, 10> kAcceptedKinds{1000025, 1000027, 1000065, 1000051, 1000068,
                                                      1000052, 1000053, 1000062, 1000054, 1000067};

bool IsCopyParameter(const RkFeatureParameter* parameter) {
    return parameter != nullptr && parameter->IsOfType(kCopyParameterType);
}

// A parameter's copy made with no copy context installed: an entity copy
// running elsewhere must not re-point what is only being taken over here.
RkFeatureParameter* CloneOutsideCopyContext(const RkFeatureParameter& parameter) {
    // Saved, blanked for the one Clone call, then put back, so an outer entity copy goes on with
    // the same lists and map. An early return between the two Set calls would leave that copy
    // without its context.
    const RkFeature::ItemList* lists[4] = {};
    RkMapPtrToPtr* map = nullptr;
    GetFeatureCopyContext(&lists[0], &lists[1], &lists[2], &lists[3], &map);
    SetFeatureCopyContext(nullptr, nullptr, nullptr, nullptr, nullptr);
    RkFeatureParameter* const copy = parameter.Clone();
    SetFeatureCopyContext(lists[0], lists[1], lists[2], lists[3], map);
    return copy;
}

void CopyBox(const Box3& from, double box[6]) {
    // Minimum corner first, then maximum, the same layout ComputeBoundingBox reads from each item.
    // A box from (0, 0, 0) to (2, 3, 4) becomes 0, 0, 0, 2, 3, 4.
    const double values[6] = {from.min.x, from.min.y, from.min.z, from.max.x, from.max.y, from.max.z};
    for (int i = 0; i < 6; ++i) {
        box[i] = values[i];
    }
}

// Copy parameters of a copied tree met in step with their sources: a source
// copied only after its copy parameter (a parameter of the entity named from
// inside a feature) is found in the map once every copy exists.
class CopySourceResolver {
public:
    // Keeps a reference to the map, not a copy, so the map has to outlive the resolver.
    explicit CopySourceResolver(const RkMapPtrToPtr& map) : map(map) {}

    // True when `to` is a copy parameter whose source was resolved here.
    bool Parameters(const RkFeatureParameter* from, RkFeatureParameter* to, std::uint32_t depth) {
        // The branches below test only the source's type before casting both sides, so the types
        // have to match here. Top-level parameters come in at depth 0 and each feature level adds
        // 1; a parameter at depth 1001 is no longer entered, which ends a ring of features.
        if (from == nullptr || to == nullptr || from->GetType() != to->GetType() || depth > kMaxDepth) {
            return false;
        }
        if (from->IsOfType(kCopyParameterType)) {
            const auto* source = static_cast<const RkFeatureParameterCopy*>(from);
            auto* copy = static_cast<RkFeatureParameterCopy*>(to);
            std::uintptr_t mapped = 0;
            // Only an empty Source is filled, so one that the copying already set is kept. A
            // source without an entry in the map leaves the copy's Source null and answers false.
            if (copy->Source == nullptr && source->Source != nullptr &&
                map.Lookup(reinterpret_cast<std::uintptr_t>(source->Source), mapped) && mapped != 0) {
                copy->Source = reinterpret_cast<RkFeatureParameter*>(mapped);
                return true;
            }
            return false;
        }
        if (from->IsOfType(kSingleParameterType)) {
            Features(static_cast<const RkFeatureParameterSingle*>(from)->Feature.GetPointer(),
                     static_cast<RkFeatureParameterSingle*>(to)->Feature.GetPointer(), depth);
            // False even if copies further down were resolved: Features has already registered
            // those with the feature that holds them.
            return false;
        }
        if (from->IsOfType(kArrayParameterType)) {
            const auto& sources = static_cast<const RkFeatureParameterArray*>(from)->Features;
            auto& copies = static_cast<RkFeatureParameterArray*>(to)->Features;
            // Pairs the features by index and stops at the shorter list, so a copy with fewer
            // features is never read past its end.
            for (std::uint32_t i = 0; i < sources.size && i < copies.size; ++i) {
                Features(sources.data[i].GetPointer(), copies.data[i].GetPointer(), depth);
            }
        }
        return false;
    }

private:
    // Deeper than any stream may nest (the reader bounds it far below).
    static constexpr std::uint32_t kMaxDepth = 1000;

    void Features(const RkFeature* from, RkFeature* to, std::uint32_t depth) {
        // A copy that shares its features has nothing of its own to resolve.
        if (from == nullptr || to == nullptr || from == to) {
            return;
        }
        for (std::uint32_t i = 0; i < from->Parameters.size && i < to->Parameters.size; ++i) {
            RkFeatureParameter* const copy = to->Parameters.data[i].Get();
            // Resolved now: the feature enters its new source's owners.
            if (Parameters(from->Parameters.data[i].Get(), copy, depth + 1)) {
                copy->AddFeatureBasedEntity(to);
            }
        }
    }

    const RkMapPtrToPtr& map;
};

// Every copy parameter of the trees below `roots`, each feature walked
// once (shared features and damaged rings included), without recursion.
template <class Visit>
void ForEachCopyParameter(const RkOldFeatureBasedEntity::ParameterList& roots, Visit&& visit) {
    std::vector<const RkFeature*> pending;
    std::unordered_set<const RkFeature*> seen;
    const auto take = [&](RkFeatureParameter* parameter) {
        if (parameter == nullptr) {
            return;
        }
        // A copy parameter is a leaf of this walk: it is handed to the visitor and its Source is
        // not followed.
        if (parameter->IsOfType(kCopyParameterType)) {
            visit(*static_cast<RkFeatureParameterCopy*>(parameter));
        } else if (parameter->IsOfType(kSingleParameterType)) {
            pending.push_back(static_cast<RkFeatureParameterSingle*>(parameter)->Feature.GetPointer());
        } else if (parameter->IsOfType(kArrayParameterType)) {
            const auto& features = static_cast<RkFeatureParameterArray*>(parameter)->Features;
            for (std::uint32_t i = 0; i < features.size; ++i) {
                pending.push_back(features.data[i].GetPointer());
            }
        }
    };
    for (std::uint32_t i = 0; i < roots.size; ++i) {
        take(roots.data[i].Get());
    }
    while (!pending.empty()) {
        const RkFeature* const feature = pending.back();
        pending.pop_back();
        // Null features may have been pushed and are dropped here. The insert fails for a feature
        // met before, which ends rings: if A holds B and B holds A, the second A popped is skipped
        // and the stack runs empty.
        if (feature == nullptr || !seen.insert(feature).second) {
            continue;
        }
        for (std::uint32_t i = 0; i < feature->Parameters.size; ++i) {
            take(feature->Parameters.data[i].Get());
        }
    }
}

}  // namespace

// Item pointer -> index, for the lists that have grown long; `count` is the
// list's size when the map was last in step with it (the reader appends to
// the lists directly, which a size change shows).
struct RkOldFeatureBasedEntity::ItemIndex {
    // The keys are plain addresses and hold no reference, so a position found here is right only
    // while the list keeps the same items in the same order.
    std::unordered_map<const void*, std::uint32_t> results;
    std::unordered_map<const void*, std::uint32_t> references;
    std::uint32_t resultCount = kAbsent;
    std::uint32_t referenceCount = kAbsent;
};

namespace {

std::int32_t FindIn(const RkOldFeatureBasedEntity::ItemList& list, std::unordered_map<const void*, std::uint32_t>& map,
                    std::uint32_t& count, const RkRepresentationItem* item) {
    // The size is the only sign of change looked at. Removing one item and appending another takes
    // a list from 40 back to 40 and would pass as in step, so a removal has to be followed by
    // ForgetItemIndex.
    if (count != list.size) {
        map.clear();
        map.reserve(list.size);
        for (std::uint32_t i = 0; i < list.size; ++i) {
            // For a pointer that occurs twice, emplace keeps the first entry, so the lowest index
            // is found, just as FindLinear does.
            map.emplace(list.data[i].GetPointer(), i);
        }
        count = list.size;
    }
    const auto found = map.find(item);
    return found != map.end() ? static_cast<std::int32_t>(found->second) : -1;
}

std::int32_t FindLinear(const RkOldFeatureBasedEntity::ItemList& list, const RkRepresentationItem* item) {
    for (std::uint32_t i = 0; i < list.size; ++i) {
        if (list.data[i].GetPointer() == item) {
            return static_cast<std::int32_t>(i);
        }
    }
    return -1;
}

}  // namespace

RkOldFeatureBasedEntity::RkOldFeatureBasedEntity() noexcept = default;

RkOldFeatureBasedEntity::RkOldFeatureBasedEntity(const ParameterList& parameters, const ItemList& results,
                                                 const ItemList& references)
    : featureParameters(parameters) {
    // Copy parameters that still name an element of the caller's list are turned to the
    // counterpart held here, since the caller's list may be destroyed first.
    palvex::detail::RepointCopySources(parameters, featureParameters);
    // The sizes are upper bounds, as the Add calls drop unaccepted and repeated items. Results go
    // in first, so an item given in both lists ends up only as a result: AddReferenceItem finds it
    // there and appends nothing.
    resultItems.Reserve(results.size);
    referenceItems.Reserve(references.size);
    for (std::uint32_t i = 0; i < results.size; ++i) {
        AddResultItem(results.data[i], nullptr);
    }
    for (std::uint32_t i = 0; i < references.size; ++i) {
        AddReferenceItem(references.data[i], nullptr);
    }
}

// Takes over the item part and auxiliary only, leaving both item lists and the parameters empty.
// Clone and ShallowCopy fill the item lists and then call CopyTreesFrom; the public copy
// constructor fills everything itself.
RkOldFeatureBasedEntity::RkOldFeatureBasedEntity(const RkOldFeatureBasedEntity& other, ItemPart)
    : RkRepresentationItem(other), auxiliary(other.auxiliary) {}

RkOldFeatureBasedEntity::RkOldFeatureBasedEntity(const RkOldFeatureBasedEntity& other)
    : RkOldFeatureBasedEntity(other, ItemPart{}) {
    resultItems = other.resultItems;
    referenceItems = other.referenceItems;
    const ParameterList& from = other.featureParameters;
    featureParameters.Reserve(from.size);
    for (std::uint32_t i = 0; i < from.size; ++i) {
        // A slot is appended for a null parameter too, so positions match the source's.
        // RepointCopySources pairs the two lists by index and would otherwise match the wrong
        // parameters.
        const std::uint32_t slot = featureParameters.Append(RkgOwnedPtr<RkFeatureParameter>());
        if (const RkFeatureParameter* parameter = from.data[i].Get(); parameter != nullptr) {
            featureParameters.data[slot] = CloneOutsideCopyContext(*parameter);
        }
    }
    // A copy parameter naming a parameter of the source names the copy's:
    // the source's may go first.
    palvex::detail::RepointCopySources(from, featureParameters);
    RegisterWithFeatures();
}

RkOldFeatureBasedEntity::~RkOldFeatureBasedEntity() {
    auxiliary = nullptr;
    referenceItems.Clear();
    resultItems.Clear();
    // All leave first: a copy parameter reaches its source's features.
    for (std::uint32_t i = 0; i < featureParameters.size; ++i) {
        if (RkFeatureParameter* parameter = featureParameters.data[i].Get(); parameter != nullptr) {
            parameter->RemoveFeatureBasedEntity(this);
        }
    }
    std::unordered_set<const RkFeatureParameter*> going;
    for (std::uint32_t i = 0; i < featureParameters.size; ++i) {
        going.insert(featureParameters.data[i].Get());
    }
    DetachCopiesOf(going);
    // Last, because both steps above still read the parameters, and names pointing at them have to
    // be cleared before they are destroyed.
    featureParameters.Clear();
}

// The walk starts from featureParameters, so callers run this while the parameters in `going` are
// still in the list. Later, the trees below them could no longer be reached from here.
void RkOldFeatureBasedEntity::DetachCopiesOf(const std::unordered_set<const RkFeatureParameter*>& going) {
    // A copy parameter anywhere in the trees (a feature may outlive the
    // entity) must not keep naming a parameter that is destroyed.
    ForEachCopyParameter(featureParameters, [&](RkFeatureParameterCopy& copy) {
        if (copy.Source != nullptr && going.count(copy.Source) != 0) {
            copy.Source = nullptr;
        }
    });
}

RKG_DEFINE_KIND(RkOldFeatureBasedEntity, kRkOldFeatureBasedEntityType)

std::uint32_t RkOldFeatureBasedEntity::GetPRCType() const { return 239; }

// ---------------------------------------------------------------------------
// Membership

bool RkOldFeatureBasedEntity::IsAcceptedResultItem(const RkRepresentationItem* item) {
    // Refusing null keeps it out of both lists when they are filled through the Add methods; the
    // geometry walks below call into the result items without a null test. IsOfType follows the
    // class chain, so classes derived from an accepted kind pass too.
    if (item == nullptr) {
        return false;
    }
    for (const std::uint32_t kind : kAcceptedKinds) {
        if (item->IsOfType(kind)) {
            return true;
        }
    }
    return false;
}

// A list of 31 items is scanned in place, one of 32 goes through the map. Although const, this
// lookup can create or rebuild the cached index.
std::int32_t RkOldFeatureBasedEntity::FindResultItem(const RkRepresentationItem* item) const {
    if (resultItems.size < kIndexedListSize) {
        return FindLinear(resultItems, item);
    }
    if (!itemIndex) {
        itemIndex = std::make_unique<ItemIndex>();
    }
    return FindIn(resultItems, itemIndex->results, itemIndex->resultCount, item);
}

std::int32_t RkOldFeatureBasedEntity::FindReferenceItem(const RkRepresentationItem* item) const {
    if (referenceItems.size < kIndexedListSize) {
        return FindLinear(referenceItems, item);
    }
    if (!itemIndex) {
        itemIndex = std::make_unique<ItemIndex>();
    }
    return FindIn(referenceItems, itemIndex->references, itemIndex->referenceCount, item);
}

// Drops the maps of both lists, even if only one list changed. Each is rebuilt by the next lookup
// that finds its list at 32 items or more.
void RkOldFeatureBasedEntity::ForgetItemIndex() noexcept { itemIndex.reset(); }

void RkOldFeatureBasedEntity::NoteAppended(bool result, const RkRepresentationItem* item, std::uint32_t index) {
    if (!itemIndex) {
        return;
    }
    // With 40 items in step, an append gives index 40, which equals the count, and the count
    // becomes 41. A map that was never built still has count 0xFFFFFFFF and is left for FindIn to
    // fill.
    std::uint32_t& count = result ? itemIndex->resultCount : itemIndex->referenceCount;
    // Only a map in step with the list before the append stays in step.
    if (count == index) {
        (result ? itemIndex->results : itemIndex->references).emplace(item, index);
        ++count;
    }
}

// Returns the item's position among the results, whether new or already there, or 0xFFFFFFFF for
// an item that is not accepted. When asked for, fromReferences receives the position the item had
// among the references, or 0xFFFFFFFF if it did not come from there.
std::uint32_t RkOldFeatureBasedEntity::AddResultItem(const RkgCountedPtr<RkRepresentationItem>& item,
                                                     std::uint32_t* fromReferences) {
    if (fromReferences != nullptr) {
        *fromReferences = kAbsent;
    }
    if (!IsAcceptedResultItem(item.GetPointer())) {
        return kAbsent;
    }
    if (const std::int32_t former = FindReferenceItem(item.GetPointer()); former >= 0) {
        // Kept while it moves: the reference list may hold the last count.
        const RkgCountedPtr<RkRepresentationItem> kept = item;
        palvex::detail::RemoveCountedPtrAt(referenceItems, static_cast<std::uint32_t>(former));
        // The reference map has no step for a removal, so the index is dropped whole. That is also
        // why the append below needs no NoteAppended: there is no map left to update.
        ForgetItemIndex();
        if (fromReferences != nullptr) {
            *fromReferences = static_cast<std::uint32_t>(former);
        }
        // Appended without searching the results, which relies on an item never being in both
        // lists at once.
        const std::uint32_t index = resultItems.Append(kept);
        return index;
    }
    if (const std::int32_t found = FindResultItem(item.GetPointer()); found >= 0) {
        return static_cast<std::uint32_t>(found);
    }
    const std::uint32_t index = resultItems.Append(item);
    NoteAppended(true, item.GetPointer(), index);
    return index;
}

// The returned position counts in one of two lists: with inReferences at 1 in the references, with
// 0 in the results, where the item already was. A refused item also leaves inReferences at 1, so
// the return value has to be tested against 0xFFFFFFFF first.
std::uint32_t RkOldFeatureBasedEntity::AddReferenceItem(const RkgCountedPtr<RkRepresentationItem>& item,
                                                        std::uint8_t* inReferences) {
    if (inReferences != nullptr) {
        *inReferences = 1;
    }
    if (!IsAcceptedResultItem(item.GetPointer())) {
        return kAbsent;
    }
    if (const std::int32_t result = FindResultItem(item.GetPointer()); result >= 0) {
        if (inReferences != nullptr) {
            *inReferences = 0;
        }
        return static_cast<std::uint32_t>(result);
    }
    if (const std::int32_t found = FindReferenceItem(item.GetPointer()); found >= 0) {
        return static_cast<std::uint32_t>(found);
    }
    const std::uint32_t index = referenceItems.Append(item);
    NoteAppended(false, item.GetPointer(), index);
    return index;
}

// On success the caller's object is deleted and a clone of it is held, so the old pointer is dead
// and the parameter is reached through the returned index. A null parameter, or one whose
// reference count is not 0, is refused and stays with the caller.
std::uint32_t RkOldFeatureBasedEntity::AddFeature(RkFeatureParameter* feature) {
    if (feature == nullptr || feature->GetReferenceCount() != 0) {
        return kAbsent;
    }
    RkFeatureParameter* const copy = CloneOutsideCopyContext(*feature);
    delete feature;
    const std::uint32_t index = featureParameters.Append(RkgOwnedPtr<RkFeatureParameter>());
    featureParameters.data[index] = copy;
    copy->AddFeatureBasedEntity(this);
    return index;
}

// Null slots are passed over. RemoveFeature runs this again for parameters that are already
// registered, so AddFeatureBasedEntity can receive the same entity more than once.
void RkOldFeatureBasedEntity::RegisterWithFeatures() {
    for (std::uint32_t i = 0; i < featureParameters.size; ++i) {
        if (RkFeatureParameter* parameter = featureParameters.data[i].Get(); parameter != nullptr) {
            parameter->AddFeatureBasedEntity(this);
        }
    }
}

std::uint32_t RkOldFeatureBasedEntity::RemoveFeature(const RkFeatureParameter* feature) {
    if (feature == nullptr) {
        return kAbsent;
    }
    for (std::uint32_t i = 0; i < featureParameters.size; ++i) {
        RkFeatureParameter* const held = featureParameters.data[i].Get();
        // Matched by IsEqual, not by address: the argument may be a separate but equal parameter,
        // and the first match is the one removed.
        if (held == nullptr || !held->IsEqual(*feature)) {
            continue;
        }
        held->RemoveFeatureBasedEntity(this);
        // Done before RemoveAt, while the walk still reaches the tree of the parameter that goes.
        // A copy parameter in there may sit in a shared feature that lives on.
        DetachCopiesOf({held});
        featureParameters.RemoveAt(i);
        // A feature the removed parameter shared with another stays owned.
        RegisterWithFeatures();
        return i;
    }
    return kAbsent;
}

// The first feature that reports a nonzero status ends the walk, and the caller sees 0xFFFFFFFF in
// place of that status. Features handled earlier keep their replacement. The entity's own result
// and reference lists are not changed here.
std::uint32_t RkOldFeatureBasedEntity::ReplaceItem(const RkgCountedPtr<RkRepresentationItem>* oldItem,
                                                   const RkgCountedPtr<RkRepresentationItem>* newItem,
                                                   std::int32_t /*mode*/) {
    if (oldItem == nullptr || newItem == nullptr) {
        return kAbsent;
    }
    for (std::uint32_t i = 0; i < featureParameters.size; ++i) {
        std::uint32_t count = 0;
        const RkgCountedPtr<RkFeature>* features = featureParameters.data[i]->GetFeatures(count);
        for (std::uint32_t f = 0; f < count; ++f) {
            if (features[f]->ReplaceItem(*oldItem, *newItem) != 0) {
                return kAbsent;
            }
        }
    }
    return 0;
}

// The first nonzero status ends the walk and is returned as it is, unlike in the tessellation
// methods, which go on and keep the last one. An entity without features answers 0.
std::uint32_t RkOldFeatureBasedEntity::CheckValidity() const {
    for (std::uint32_t i = 0; i < featureParameters.size; ++i) {
        std::uint32_t count = 0;
        const RkgCountedPtr<RkFeature>* features = featureParameters.data[i]->GetFeatures(count);
        for (std::uint32_t f = 0; f < count; ++f) {
            if (const std::uint32_t status = features[f]->CheckValidity(*this); status != 0) {
                return status;
            }
        }
    }
    return 0;
}

// ---------------------------------------------------------------------------
// Copies

void RkOldFeatureBasedEntity::CopyTreesFrom(const RkOldFeatureBasedEntity& source, bool deep) {
    // The context pairs the source's item lists with this entity's, so both lists have to be
    // filled before the call, as Clone and ShallowCopy do. The map is fetched with the scope in
    // place and used until the method ends.
    const FeatureCopyContextScope scope(&source.resultItems, &source.referenceItems, &resultItems, &referenceItems);
    RkMapPtrToPtr* const map = GetFeatureCopyMap();
    const ParameterList& from = source.featureParameters;
    featureParameters.Clear();
    featureParameters.Reserve(from.size);
    // All slots are made first because the two passes fill them out of order. For a source list of
    // a copy parameter naming P, then P, the first pass fills slot 1 and the second slot 0, so the
    // source's order is kept. A null parameter leaves its slot null.
    for (std::uint32_t i = 0; i < from.size; ++i) {
        featureParameters.Append(RkgOwnedPtr<RkFeatureParameter>());
    }
    // Copy parameters after all others, so the copy of their source is in
    // the map when they are copied.
    for (int pass = 0; pass < 2; ++pass) {
        for (std::uint32_t i = 0; i < from.size; ++i) {
            const RkFeatureParameter* parameter = from.data[i].Get();
            if (parameter == nullptr || IsCopyParameter(parameter) != (pass == 1)) {
                continue;
            }
            RkFeatureParameter* const copy = deep ? parameter->DeepCopy() : parameter->ShallowCopy();
            (*map)[reinterpret_cast<std::uintptr_t>(parameter)] = reinterpret_cast<std::uintptr_t>(copy);
            featureParameters.data[i] = copy;
        }
    }
    // A copy parameter whose source was copied after it (a chain of copies,
    // or a parameter of the entity named from inside a feature) is resolved
    // now that every copy exists.
    CopySourceResolver resolver(*map);
    for (std::uint32_t i = 0; i < from.size; ++i) {
        resolver.Parameters(from.data[i].Get(), featureParameters.data[i].Get(), 0);
    }
    // Registration waits until the sources are resolved, because a copy parameter reaches features
    // through its Source. It also covers top-level parameters resolved just above, whose answer
    // the loop ignores.
    RegisterWithFeatures();
}

RkRepresentationItem* RkOldFeatureBasedEntity::Clone() const {
    auto* copy = new RkOldFeatureBasedEntity(*this, ItemPart{});
    for (const auto& [from, to] : {std::pair{&resultItems, &copy->resultItems},
                                   std::pair{&referenceItems, &copy->referenceItems}}) {
        to->Reserve(from->size);
        for (std::uint32_t i = 0; i < from->size; ++i) {
            // Appended directly and in the source's order, so an item and its clone have the same
            // index in the paired lists that the copy context receives.
            to->Append(RkgCountedPtr<RkRepresentationItem>(from->data[i]->Clone()));
        }
    }
    copy->CopyTreesFrom(*this, true);
    return copy;
}

RkRepresentationItem* RkOldFeatureBasedEntity::ShallowCopy() const {
    auto* copy = new RkOldFeatureBasedEntity(*this, ItemPart{});
    CopyItemSettings(*copy, *this);
    copy->resultItems = resultItems;
    copy->referenceItems = referenceItems;
    // The items are shared, but each parameter still gets a ShallowCopy of its own, since this
    // entity and its copy each own their parameters.
    copy->CopyTreesFrom(*this, false);
    return copy;
}

// ---------------------------------------------------------------------------
// Geometry from the result items

std::uint32_t RkOldFeatureBasedEntity::GetBrepModels(RkgArray<RkBrepModel*>& models) {
    const palvex::detail::GroupWalkScope scope;
    models.Clear();
    // Reused for every item, which relies on each call starting its output afresh, as this method
    // does with `models`; otherwise earlier models would be appended again. The items' statuses
    // are not looked at.
    RkgArray<RkBrepModel*> found;
    for (std::uint32_t i = 0; i < resultItems.size; ++i) {
        resultItems[static_cast<std::int32_t>(i)]->GetBrepModels(found);
        models.AppendArray(found);
    }
    return 0;
}

std::uint32_t RkOldFeatureBasedEntity::GetPolyBrepModels(RkgArray<RkPolyBrepModel*>& models) {
    const palvex::detail::GroupWalkScope scope;
    models.Clear();
    RkgArray<RkPolyBrepModel*> found;
    for (std::uint32_t i = 0; i < resultItems.size; ++i) {
        resultItems[static_cast<std::int32_t>(i)]->GetPolyBrepModels(found);
        models.AppendArray(found);
    }
    return 0;
}

std::uint32_t RkOldFeatureBasedEntity::EntityCount() const {
    const palvex::detail::GroupWalkScope scope;
    return palvex::detail::SumItemCounts(resultItems, &RkRepresentationItem::EntityCount);
}

std::uint32_t RkOldFeatureBasedEntity::ComputeBoundingBox(double box[6], std::uint8_t flag) {
    const palvex::detail::GroupWalkScope scope;
    Box3 merged;
    bool found = false;
    for (std::uint32_t i = 0; i < resultItems.size; ++i) {
        double values[6];
        // An item without a box is left out instead of failing the whole. If two items span 0 to 1
        // and 2 to 5 on an axis and a third fails, the merged span is 0 to 5.
        if (resultItems[static_cast<std::int32_t>(i)]->ComputeBoundingBox(values, flag) != 0) {
            continue;
        }
        Box3Union(merged, Box3(Point3(values[0], values[1], values[2]), Point3(values[3], values[4], values[5])));
        found = true;
    }
    // Written even when the answer is 200, so the status has to be tested before the box is used.
    // The comparisons allow equality, so a flat box or a single point is valid.
    CopyBox(merged, box);
    const bool valid = merged.max.x >= merged.min.x && merged.max.y >= merged.min.y && merged.max.z >= merged.min.z;
    return found && valid ? 0 : kNoBox;
}

std::uint32_t RkOldFeatureBasedEntity::GetTessellation(RkGraphicParameters& parameters) {
    const palvex::detail::GroupWalkScope scope;
    std::uint32_t status = 0;
    for (std::uint32_t i = 0; i < resultItems.size; ++i) {
        if (const std::uint32_t answer = resultItems[static_cast<std::int32_t>(i)]->GetTessellation(parameters);
            answer != 0) {
            // The walk goes on after a nonzero answer, so the remaining items still get their
            // turn, and a later nonzero answer replaces an earlier one: 0, 5, 0 gives 5, while 5,
            // 7 gives 7.
            status = answer;
        }
    }
    return status;
}

std::uint32_t RkOldFeatureBasedEntity::MakePolyItem(std::uint8_t force, RkProductTessellation& tessellation,
                                                    std::uint8_t* unused) {
    if (resultItems.size == 0) {
        return 0;
    }
    const palvex::detail::GroupWalkScope scope;
    // Saved by value and put back after the loop, so the parameters fitted to this group do not
    // carry over to what the caller tessellates next with the same object.
    const RkTessellationRecord saved = tessellation.Record();
    RkTessellationRecord working = saved;
    // Without a box the caller's chord height stands: one derived from the
    // empty box would ask for an enormous mesh.
    palvex::detail::FitParametersToGroup(*this, working);
    tessellation.Record() = working;
    std::uint32_t status = 0;
    for (std::uint32_t i = 0; i < resultItems.size; ++i) {
        if (const std::uint32_t answer =
                resultItems[static_cast<std::int32_t>(i)]->MakePolyItem(force, tessellation, unused);
            answer != 0) {
            status = answer;
        }
    }
    tessellation.Record() = saved;
    return status;
}

bool RkOldFeatureBasedEntity::IsEmpty() const {
    return resultItems.size == 0 || resultItems[0]->IsEmpty();
}

std::uint32_t RkOldFeatureBasedEntity::ComputeGraphics(RkGraphicsRequest& request) {
    if (resultItems.size == 0) {
        return 0;
    }
    const palvex::detail::GroupWalkScope scope;
    // Fits the caller's request in place, unlike MakePolyItem, which restores the record it
    // changed.
    palvex::detail::FitParametersToGroup(*this, request);
    std::uint32_t status = 0;
    for (std::uint32_t i = 0; i < resultItems.size; ++i) {
        if (const std::uint32_t answer = resultItems[static_cast<std::int32_t>(i)]->ComputeGraphics(request);
            answer != 0) {
            status = answer;
        }
    }
    return status;
}

std::uint32_t RkOldFeatureBasedEntity::ExtractFaceItems(const RkBrepExtractParameters& /*parameters*/,
                                                        RkgArray<RkgCountedPtr<RkRepresentationItem>>& output) {
    // Reports success with no items, and whatever the caller had in `output` is dropped.
    output.Clear();
    return 0;
}

// A single result is handed out as the held item itself. With a nonzero `force`, several results
// or none, a new set is made; without results that set is empty and the call still returns 0.
std::uint32_t RkOldFeatureBasedEntity::GetResultItem(std::uint8_t force, std::uint8_t transfer,
                                                     RkgCountedPtr<RkRepresentationItem>& out) {
    if (force == 0 && resultItems.size == 1) {
        out = resultItems.data[0];
    } else {
        RkgCountedPtr<RkSet> set(new RkSet);
        for (std::uint32_t i = 0; i < resultItems.size; ++i) {
            set->AddItem(resultItems.data[i].GetPointer());
        }
        out = set.GetPointer();
    }
    // The entity's own settings are laid over the item, each only where the entity has one. If the
    // single result was handed out directly, this changes that shared item. Base data and
    // additional data are duplicated for the item, while the tessellation and the coordinate
    // system are passed on as held.
    RkRepresentationItem& item = *out;
    if (const RkSpecificBaseData* record = GetSpecificBaseData(); record != nullptr) {
        item.SetSpecificBaseData(new RkSpecificBaseData(*record));
    }
    if (GetStoredTessellation()) {
        item.SetStoredTessellation(GetStoredTessellation().GetPointer());
    }
    if (GetCoordinateSystem() != nullptr) {
        item.SetCoordinateSystem(GetCoordinateSystem());
    }
    if (GetAdditionalDataList() != nullptr) {
        item.SetAdditionalDataList(CloneAdditionalDataList());
    }
    // By now `out` holds the item, so clearing the results does not destroy a single result that
    // only this list kept.
    if (transfer != 0) {
        // The entity lets its results go, so the item recording it makes no
        // counted ring.
        resultItems.Clear();
        ForgetItemIndex();
        item.SetSourceEntity(this);
    }
    return 0;
}

namespace palvex::detail {

// Copy parameters of `to` (made from `from` element by element) that name an
// element of `from` name the element of `to` in its place.
void RepointCopySources(const RkOldFeatureBasedEntity::ParameterList& from,
                        RkOldFeatureBasedEntity::ParameterList& to) {
    std::unordered_map<const RkFeatureParameter*, RkFeatureParameter*> counterparts;
    for (std::uint32_t i = 0; i < from.size && i < to.size; ++i) {
        // Null slots are left out, so a copy parameter whose Source is null finds no counterpart
        // and stays as it is.
        if (from.data[i].Get() != nullptr) {
            counterparts.emplace(from.data[i].Get(), to.data[i].Get());
        }
    }
    // Looks only at the list's own elements, not at copy parameters inside their features;
    // CopySourceResolver goes down into those.
    for (std::uint32_t i = 0; i < to.size; ++i) {
        if (to.data[i].Get() == nullptr || !to.data[i]->IsOfType(1000255)) {
            continue;
        }
        auto* const copy = static_cast<RkFeatureParameterCopy*>(to.data[i].Get());
        // With A and a copy parameter naming A in `from`, and B and the new copy parameter in
        // `to`, the new Source changes from A to B. A Source that is no element of `from` is kept.
        if (const auto found = counterparts.find(copy->Source); found != counterparts.end()) {
            copy->Source = found->second;
        }
    }
}

}  // namespace palvex::detail
