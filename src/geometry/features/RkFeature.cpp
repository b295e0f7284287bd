/*
 * Keeps a feature tree: a feature owns parameters, the parameters hold child features, and each
 * child lists its owners as uncounted back pointers. Most editing here therefore pairs a change to
 * the parameter list with a repair of those back pointers. Copying takes two steps: the copy
 * constructor builds slots matching the source, then a completing call replaces the parameters and
 * redirects the item references. That second step consults a process-wide copy context, which an
 * entity copy installs through the scope class at the end. Removal, replacement and face
 * collection recurse through the children.
 */
#include "geometry/features/RkFeature.h"

#include <algorithm>
#include <vector>

#include "base/RkTypeIds.h"
#include "base/hooks/RkWriterEntries.h"
#include "base/util/RkMapPtrToPtr.h"
#include "geometry/RkRepresentationItem.h"
#include "geometry/features/RkFeatureParameter.h"

namespace {

constexpr std::uint32_t kFeatureGroupType = 1000270;
constexpr std::uint32_t kFeatureAtomType = 1000275;
constexpr std::uint32_t kFeatureReferenceType = 1000289;
constexpr std::uint32_t kFeatureParameterCopyType = 1000255;

// A representation item or a boolean operand (CSG node or feature) is
// cloned; any other object is not copied.
RkStep* CloneGeometry(const RkStep* geometry) {
    // CSG nodes and features are siblings under RkBooleanOperand, which has no Clone of its own,
    // so each needs its own test and cast. A null result means either no input or a type that is
    // not copied.
    if (geometry == nullptr) {
        return nullptr;
    }
    if (geometry->IsOfType(kRkRepresentationItemType)) {
        return static_cast<const RkRepresentationItem*>(geometry)->Clone();
    }
    if (geometry->IsOfType(kRkCsgBooleanOperandType)) {
        return static_cast<const RkCsgBooleanOperand*>(geometry)->Clone();
    }
    if (geometry->IsOfType(kRkFeatureType)) {
        return static_cast<const RkFeature*>(geometry)->Clone();
    }
    return nullptr;
}

// Must accept the same types as CloneGeometry. If it let through a type that CloneGeometry answers
// with null, SetGeometry would delete the held geometry and store nothing in its place.
bool IsCopiedGeometry(const RkStep* object) {
    return object->IsOfType(kRkRepresentationItemType) || object->IsOfType(kRkCsgBooleanOperandType) ||
           object->IsOfType(kRkFeatureType);
}

// Takes back the 0xFFFFFFFF count that marks geometry as owned by a feature, then destroys it.
// Meant for that geometry alone, as it ignores any other holder.
void DeleteOwned(RkStep* object) {
    if (object != nullptr) {
        object->SetReferenceCount(0);
        delete object;
    }
}

// The copy context: four item lists and the map of an entity copy.
struct CopyContext {
    const RkFeature::ItemList* oldResults = nullptr;
    const RkFeature::ItemList* oldReferences = nullptr;
    const RkFeature::ItemList* newResults = nullptr;
    const RkFeature::ItemList* newReferences = nullptr;
    RkMapPtrToPtr* map = nullptr;

    // The map is not part of the test: copies can be recorded in it while the lists are missing,
    // and complete lists can work without a map.
    bool IsComplete() const noexcept {
        return oldResults != nullptr && oldReferences != nullptr && newResults != nullptr && newReferences != nullptr;
    }
};

// One instance serves the whole process and is not kept per thread, so two entity copies that
// install a context must not overlap except by nesting.
CopyContext& TheCopyContext() noexcept {
    static CopyContext context;
    return context;
}

// The item at the same index of the new list; null when the item is not in
// the old one (or the new one is shorter).
RkRepresentationItem* Counterpart(const RkFeature::ItemList& from, const RkFeature::ItemList& to,
                                  const RkRepresentationItem* item) {
    // Position is the only link between the lists. With from {A, B} and to {A2}, A gives A2, while
    // B at index 1 lies past the end and gives null.
    for (std::uint32_t i = 0; i < from.size; ++i) {
        if (from.data[i].GetPointer() == item) {
            return i < to.size ? to.data[i].GetPointer() : nullptr;
        }
    }
    return nullptr;
}

// The first entry naming the item; -1 when none.
std::int32_t FindReference(const RkFeature::ReferenceList& list, const RkRepresentationItem* item) {
    for (std::uint32_t i = 0; i < list.size; ++i) {
        const RkFeatureReferenceGeometry* reference = list.data[i].Get();
        if (reference != nullptr && reference->Item.GetPointer() == item) {
            return static_cast<std::int32_t>(i);
        }
    }
    return -1;
}

// A copy of an unshared reference goes in; the given one is destroyed.
std::uint32_t StoreReference(RkFeature::ReferenceList& list, RkFeatureReferenceGeometry* reference) {
    // Refused when shared or when it names no item. In that case, and when the item is already
    // listed, the object is not deleted here and the list stays as it was.
    if (reference == nullptr || reference->GetReferenceCount() != 0 || reference->Item.IsNull()) {
        return 0xFFFFFFFF;
    }
    // Keeps one entry per item for references added this way; a repeated item answers the index of
    // the entry already there.
    const std::int32_t present = FindReference(list, reference->Item.GetPointer());
    if (present >= 0) {
        return static_cast<std::uint32_t>(present);
    }
    // The clone must come before the delete, as it reads the given object. After this the caller's
    // pointer is dead, and the stored object is reached through the returned index.
    RkFeatureReferenceGeometry* const copy = reference->Clone();
    delete reference;
    const std::uint32_t index = list.Append(RkgOwnedPtr<RkFeatureReferenceGeometry>());
    list.data[index] = copy;
    return index;
}

// Whether the children of a parameter are walked: every child once.
template <class Visit>
std::uint32_t ForEachChild(const RkFeature::ParameterList& parameters, Visit&& visit) {
    for (std::uint32_t i = 0; i < parameters.size; ++i) {
        const RkFeatureParameter* parameter = parameters.data[i].Get();
        if (parameter == nullptr) {
            continue;
        }
        std::uint32_t count = 0;
        // The array is borrowed from the parameter, so a visitor must not change the parameter's
        // children during the walk. A child held by two parameters is visited for both.
        const RkgCountedPtr<RkFeature>* children = parameter->GetFeatures(count);
        for (std::uint32_t c = 0; c < count; ++c) {
            if (RkFeature* child = children[c].GetPointer(); child != nullptr) {
                // Zero means go on; the first other answer ends the whole walk and is handed to
                // the caller.
                if (const std::uint32_t answer = visit(*child); answer != 0) {
                    return answer;
                }
            }
        }
    }
    return 0;
}

}  // namespace

RkFeatureParameter* CloneOwnedFeatureParameter(const RkFeatureParameter& source) { return source.Clone(); }

// Builds a feature whose three lists match the source slot by slot. Owners is not copied, since
// the parents of the source do not hold the copy. The parameters made here are provisional when
// Clone or ShallowCopy is running: their completing call replaces them with deep or shallow
// copies.
RkFeature::RkFeature(const RkFeature& other)
    : RkBooleanOperand(other),
      Flags(other.Flags),
      Names(other.Names),
      AttachedObject(other.AttachedObject),
      FunctionsHandler(other.FunctionsHandler),
      ModuleData(other.ModuleData),
      geometry(CloneGeometry(other.geometry)) {
    // Marks the clone as owned by this feature, as AdoptGeometry does; the destructor resets the
    // mark before deleting.
    if (geometry != nullptr) {
        geometry->SetReferenceCount(0xFFFFFFFF);
    }
    Parameters.Reserve(other.Parameters.size);
    for (std::uint32_t i = 0; i < other.Parameters.size; ++i) {
        const RkFeatureParameter* source = other.Parameters.data[i].Get();
        // An empty slot is added even for a null source entry. Dropping nulls would shift the
        // later indices, and CopyParametersFrom pairs source and copy by index.
        const std::uint32_t index = Parameters.Append(RkgOwnedPtr<RkFeatureParameter>());
        if (source != nullptr) {
            Parameters.data[index] = source->Clone();
            // Done after the copy is stored, so the copy's children learn of this feature as one
            // of their owners.
            Parameters.data[index]->AddFeatureBasedEntity(this);
        }
    }
    ItemReferences.Reserve(other.ItemReferences.size);
    for (std::uint32_t i = 0; i < other.ItemReferences.size; ++i) {
        const std::uint32_t index = ItemReferences.Append(RkgOwnedPtr<RkFeatureReferenceGeometry>());
        if (const RkFeatureReferenceGeometry* source = other.ItemReferences.data[i].Get(); source != nullptr) {
            // The duplicate starts on the same item as the source; RepointReferences may later
            // move it to the copied item.
            ItemReferences.data[index] = source->Duplicate();
        }
    }
    ResultReferences.Reserve(other.ResultReferences.size);
    for (std::uint32_t i = 0; i < other.ResultReferences.size; ++i) {
        const std::uint32_t index = ResultReferences.Append(RkgOwnedPtr<RkFeatureReferenceGeometry>());
        if (const RkFeatureReferenceGeometry* source = other.ResultReferences.data[i].Get(); source != nullptr) {
            ResultReferences.data[index] = source->Duplicate();
        }
    }
}

RkFeature::~RkFeature() {
    DeleteOwned(geometry);
    geometry = nullptr;
    ResultReferences.Clear();
    ItemReferences.Clear();
    Owners.Clear();
    // The parameters must still exist here, because they lead to the children. A child also held
    // elsewhere outlives this feature and would otherwise keep a pointer to a destroyed owner.
    for (std::uint32_t i = 0; i < Parameters.size; ++i) {
        if (RkFeatureParameter* parameter = Parameters.data[i].Get(); parameter != nullptr) {
            parameter->RemoveFeatureBasedEntity(this);
        }
    }
    Parameters.Clear();
}

void RkFeature::RegisterWithChildren() {
    // Leaving a child's owners is not counted: a child that another parameter
    // still holds is entered again.
    for (std::uint32_t i = 0; i < Parameters.size; ++i) {
        if (RkFeatureParameter* parameter = Parameters.data[i].Get(); parameter != nullptr) {
            parameter->AddFeatureBasedEntity(this);
        }
    }
}

void RkFeature::ReplaceParameter(std::uint32_t index, RkFeatureParameter* copy) {
    // The old parameter is left before the assignment, while it can still reach its children.
    // Entering the new one comes last, so a child held by both the old and the new parameter ends
    // up with this feature among its owners.
    if (RkFeatureParameter* old = Parameters.data[index].Get(); old != nullptr) {
        old->RemoveFeatureBasedEntity(this);
    }
    Parameters.data[index] = copy;
    if (copy != nullptr) {
        copy->AddFeatureBasedEntity(this);
    }
}

// Replaces this feature's parameters with copies of the source's. It expects a slot for each
// source entry, which the copy constructor provides. The copies are gathered in a separate array
// first, so links between them can be settled before any of the present parameters is replaced.
void RkFeature::CopyParametersFrom(const RkFeature& source, bool deep) {
    const ParameterList& from = source.Parameters;
    RkgArray<RkFeatureParameter*> copies(from.size);
    // While a copy map is installed each copy is entered under its source;
    // copy parameters come after the others, so a source copied here is found.
    RkMapPtrToPtr* const map = TheCopyContext().map;
    for (int pass = 0; pass < 2; ++pass) {
        for (std::uint32_t i = 0; i < from.size; ++i) {
            const RkFeatureParameter* parameter = from.data[i].Get();
            // Pass 0 takes the ordinary parameters and pass 1 the copy parameters. For {copy of B,
            // B} the order of work is index 1, then index 0, yet both results land at their own
            // index.
            if (parameter == nullptr || parameter->IsOfType(kFeatureParameterCopyType) != (pass == 1)) {
                continue;
            }
            RkFeatureParameter* const copy = deep ? parameter->DeepCopy() : parameter->ShallowCopy();
            if (map != nullptr) {
                (*map)[reinterpret_cast<std::uintptr_t>(parameter)] = reinterpret_cast<std::uintptr_t>(copy);
            }
            copies.data[i] = copy;
        }
    }
    // A copy whose source is a parameter of this feature names the copy of
    // that parameter, never the source feature's: that one may go first.
    for (std::uint32_t i = 0; i < from.size; ++i) {
        if (copies.data[i] == nullptr || !copies.data[i]->IsOfType(kFeatureParameterCopyType)) {
            continue;
        }
        auto* const copy = static_cast<RkFeatureParameterCopy*>(copies.data[i]);
        for (std::uint32_t j = 0; j < from.size; ++j) {
            // With source list {P0, P1}, where P1 names P0, and copies {Q0, Q1}, Q1 arrives naming
            // P0 and leaves naming Q0. A Source outside this list, including one already
            // redirected, matches nothing and is kept.
            if (copy->Source != nullptr && copy->Source == from.data[j].Get()) {
                copy->Source = copies.data[j];
                break;
            }
        }
    }
    for (std::uint32_t i = 0; i < from.size && i < Parameters.size; ++i) {
        // Null source entries leave the slot as the copy constructor made it.
        if (copies.data[i] != nullptr) {
            ReplaceParameter(i, copies.data[i]);
        }
    }
}

// After this the clone shares no referenced item with the source unless the copy context names
// that item as its own counterpart: what the context does not know is cloned.
void RkFeature::CompleteClone(const RkFeature& source) {
    CopyParametersFrom(source, true);
    RepointReferences(true);
}

void RkFeature::CompleteShallowCopy(const RkFeature& source, bool repoint) {
    CopyParametersFrom(source, false);
    // Without a complete context the references stay on the source's items, so the shallow copy
    // shares them. Unknown items are likewise kept and not cloned.
    if (repoint && TheCopyContext().IsComplete()) {
        RepointReferences(false);
    }
}

// Moves the references of a fresh copy from old items to new ones. The result depends on the
// installed context, so it must run while the scope of the entity copy is still alive.
void RkFeature::RepointReferences(bool cloneUnknown) {
    const CopyContext& context = TheCopyContext();
    const bool complete = context.IsComplete();
    const auto repoint = [&](ReferenceList& list, bool asItem) {
        for (std::uint32_t i = 0; i < list.size; ++i) {
            RkFeatureReferenceGeometry* reference = list.data[i].Get();
            if (reference == nullptr || reference->Item.IsNull()) {
                continue;
            }
            const RkRepresentationItem* item = reference->Item.GetPointer();
            RkRepresentationItem* replacement = nullptr;
            if (complete) {
                // Item references try the reference lists first and then the result lists; result
                // references try the result lists alone. With old references {E}, new {E2}, old
                // results {R}, new {R2}, an item reference to R misses E and becomes R2, while a
                // result reference to E finds no counterpart.
                if (asItem) {
                    replacement = Counterpart(*context.oldReferences, *context.newReferences, item);
                }
                if (replacement == nullptr) {
                    replacement = Counterpart(*context.oldResults, *context.newResults, item);
                }
            }
            if (replacement != nullptr) {
                reference->Item = replacement;
            } else if (cloneUnknown) {
                // The clone is complete before the assignment lets go of the old item. Each
                // unknown reference gets its own clone, even if two of them name the same item.
                reference->Item = item->Clone();
            }
        }
    };
    repoint(ItemReferences, true);
    repoint(ResultReferences, false);
}

// Creates exactly an RkFeature, so a derived class needs its own override to keep its type, as
// RkFeatureGroup has. The completing step runs after construction, once every slot exists.
RkFeature* RkFeature::Clone() const {
    auto* copy = new RkFeature(*this);
    copy->CompleteClone(*this);
    return copy;
}

RkFeature* RkFeature::ShallowCopy() const {
    auto* copy = new RkFeature(*this);
    copy->CompleteShallowCopy(*this, true);
    return copy;
}

// Stores a clone, so the caller keeps its object. Null removes the held geometry. An object of a
// type that is not copied changes nothing, and the geometry already held is returned.
RkStep* RkFeature::SetGeometry(const RkStep* object) {
    if (object == nullptr) {
        return AdoptGeometry(nullptr);
    }
    if (!IsCopiedGeometry(object)) {
        return geometry;
    }
    // The clone is made before AdoptGeometry deletes the old geometry, so passing the held object
    // itself works.
    return AdoptGeometry(CloneGeometry(object));
}

std::uint32_t RkFeature::AddParameter(RkFeatureParameter* parameter, std::uint32_t index) {
    // The feature takes ownership, so a parameter that is already counted by someone is refused
    // and stays with the caller.
    if (parameter == nullptr || parameter->GetReferenceCount() != 0) {
        return 0xFFFFFFFF;
    }
    // Any index at or past the end appends. With three parameters, 1 inserts before the second,
    // while 3 and 0xFFFFFFFF both append and answer 3.
    if (index >= Parameters.size) {
        index = Parameters.Append(RkgOwnedPtr<RkFeatureParameter>());
    } else {
        Parameters.InsertAt(index, RkgOwnedPtr<RkFeatureParameter>());
    }
    Parameters.data[index] = parameter;
    parameter->AddFeatureBasedEntity(this);
    return index;
}

std::int32_t RkFeature::RemoveParameter(const RkFeatureParameter* parameter) {
    if (parameter == nullptr) {
        return -1;
    }
    for (std::uint32_t i = 0; i < Parameters.size; ++i) {
        RkFeatureParameter* held = Parameters.data[i].Get();
        // The match is by IsEqual and the first one wins, so the entry removed need not be the
        // object passed in.
        if (held != nullptr && held->IsEqual(*parameter)) {
            held->RemoveFeatureBasedEntity(this);
            Parameters.RemoveAt(i);
            // Needed after the removal: if two parameters hold child C, removing one takes this
            // feature out of C's owners, and this call enters it again through the other.
            RegisterWithChildren();
            return static_cast<std::int32_t>(i);
        }
    }
    return -1;
}

std::uint32_t RkFeature::AddResultReference(RkFeatureReferenceGeometry* reference) {
    return StoreReference(ResultReferences, reference);
}

std::uint32_t RkFeature::AddItemReference(RkFeatureReferenceGeometry* reference) {
    return StoreReference(ItemReferences, reference);
}

namespace {

RkgCountedPtr<RkRepresentationItem>& ReferenceItem(const RkFeature::ReferenceList& list,
                                                   RkgCountedPtr<RkRepresentationItem>& out, std::uint32_t index) {
    // An index past the end, or an empty slot, sets out to null; whatever it held before is
    // released in either case.
    const RkFeatureReferenceGeometry* reference = index < list.size ? list.data[index].Get() : nullptr;
    out = reference != nullptr ? reference->Item : RkgCountedPtr<RkRepresentationItem>();
    return out;
}

}  // namespace

RkgCountedPtr<RkRepresentationItem>& RkFeature::GetResultReferenceItem(RkgCountedPtr<RkRepresentationItem>& out,
                                                                       std::uint32_t index) const {
    return ReferenceItem(ResultReferences, out, index);
}

RkgCountedPtr<RkRepresentationItem>& RkFeature::GetItemReferenceItem(RkgCountedPtr<RkRepresentationItem>& out,
                                                                     std::uint32_t index) const {
    return ReferenceItem(ItemReferences, out, index);
}

// Removes the item from the whole subtree below this feature. With keepAsReference set, a result
// reference to it becomes an item reference and the answer is 0. Otherwise both kinds go, and 1
// reports that no parameter answered 0 and no result reference is left; remaining item references
// do not prevent a 1.
std::uint32_t RkFeature::RemoveRepresentationItem(const RkgCountedPtr<RkRepresentationItem>& item,
                                                  std::uint8_t keepAsReference) {
    // The caller's pointer may live in a reference destroyed below.
    const RkgCountedPtr<RkRepresentationItem> kept = item;
    // The children before the pruning: a child dropped from a list is no
    // longer this feature's, one still held elsewhere in it stays so.
    RkgArray<RkgCountedPtr<RkFeature>> before;
    // Counted pointers keep the children alive through the pruning, so RemoveOwner below can still
    // be called on a child whose last parameter was dropped.
    ForEachChild(Parameters, [&](RkFeature& child) {
        before.Append(RkgCountedPtr<RkFeature>(&child));
        return 0u;
    });
    bool allRemoved = true;
    for (std::uint32_t i = 0; i < Parameters.size;) {
        RkFeatureParameter* parameter = Parameters.data[i].Get();
        // An answer of 1 drops the parameter and 0 means it still has content. Any other value
        // keeps it without blocking the final 1. An empty slot counts as 0 and so does block it.
        const std::uint32_t answer =
            parameter != nullptr ? parameter->RemoveRepresentationItem(kept, keepAsReference) : 0;
        if (answer == 1) {
            // The next entry moves into slot i, so i is not advanced. The owners are not touched
            // here; they are settled after the loop, when it is known which children remain.
            Parameters.RemoveAt(i);
            continue;
        }
        if (answer == 0) {
            allRemoved = false;
        }
        ++i;
    }
    std::vector<const RkFeature*> now;
    ForEachChild(Parameters, [&](RkFeature& child) {
        now.push_back(&child);
        return 0u;
    });
    // Nothing dropped: the owners are as they were.
    if (now.size() != before.size) {
        // Example: two parameters hold C, so before is {C, C}. One is dropped and now is {C}; the
        // sizes 2 and 1 differ, C is found and this feature is entered with it again. Had both
        // gone, C would not be found and would lose this owner. Sorting serves the binary search.
        std::sort(now.begin(), now.end());
        for (std::uint32_t i = 0; i < before.size; ++i) {
            RkFeature* const child = before.data[i].GetPointer();
            if (std::binary_search(now.begin(), now.end(), child)) {
                child->AddOwner(this);
            } else {
                child->RemoveOwner(this);
            }
        }
    }
    if (const std::int32_t result = FindReference(ResultReferences, kept.GetPointer()); result >= 0) {
        // Detached first, because RemoveAt would destroy the reference along with its slot, and it
        // may still be needed as an item reference.
        RkFeatureReferenceGeometry* const taken = ResultReferences.data[result].Detach();
        ResultReferences.RemoveAt(static_cast<std::uint32_t>(result));
        // An item already referenced keeps its entry; the taken object goes
        // either way.
        if (keepAsReference == 0 || FindReference(ItemReferences, kept.GetPointer()) >= 0) {
            delete taken;
        } else {
            // Stores a copy and destroys the taken object. The test above has already ruled out an
            // existing entry for this item.
            AddItemReference(taken);
        }
    }
    if (keepAsReference != 0) {
        return 0;
    }
    if (const std::int32_t used = FindReference(ItemReferences, kept.GetPointer()); used >= 0) {
        ItemReferences.RemoveAt(static_cast<std::uint32_t>(used));
    }
    return allRemoved && ResultReferences.size == 0 ? 1 : 0;
}

std::uint32_t RkFeature::ReplaceItem(const RkgCountedPtr<RkRepresentationItem>& oldItem,
                                     const RkgCountedPtr<RkRepresentationItem>& newItem) {
    // The old item may be held only by these references: keep it while they
    // are compared.
    const RkgCountedPtr<RkRepresentationItem> old = oldItem;
    const RkgCountedPtr<RkRepresentationItem> replacement = newItem;
    // The children go first, each with its own subtree. This method answers 0, which lets the walk
    // reach the next child.
    ForEachChild(Parameters, [&](RkFeature& child) { return child.ReplaceItem(old, replacement); });
    for (ReferenceList* list : {&ResultReferences, &ItemReferences}) {
        for (std::uint32_t i = 0; i < list->size; ++i) {
            RkFeatureReferenceGeometry* reference = list->data[i].Get();
            if (reference != nullptr && reference->Item.GetPointer() == old.GetPointer()) {
                // The entry itself stays, so indices do not change. A null replacement leaves a
                // reference without an item, which RepointReferences later skips.
                reference->Item = replacement;
            }
        }
    }
    return 0;
}

// Appends without emptying the array, this feature's references before those of its children. The
// pointers stay owned by the features and become invalid when the references are removed.
std::uint32_t RkFeature::CollectResultFaceReferences(RkgArray<RkFeatureReferenceGeometry*>& references) {
    for (std::uint32_t i = 0; i < ResultReferences.size; ++i) {
        RkFeatureReferenceGeometry* reference = ResultReferences.data[i].Get();
        if (reference != nullptr && reference->IsFaceReference()) {
            references.Append(reference);
        }
    }
    ForEachChild(Parameters, [&](RkFeature& child) { return child.CollectResultFaceReferences(references); });
    return 0;
}

// Gathers faces from the solid items referenced in this subtree. Any failure ends the walk with
// 0xFFFFFFFF, and what was appended until then stays in both arrays.
std::uint32_t RkFeature::CollectFaceReferences(RkgArray<void*>& faces, RkgArray<void*>& owners,
                                               std::uint32_t withResults) {
    const auto collect = [&](const ReferenceList& list) -> std::uint32_t {
        for (std::uint32_t i = 0; i < list.size; ++i) {
            const RkFeatureReferenceGeometry* reference = list.data[i].Get();
            if (reference == nullptr || !reference->IsFaceReference()) {
                continue;
            }
            std::uint8_t isSolid = 0;
            // The order of the tests matters: isSolid is meaningful only after
            // IsAcceptedResultItem has run, and CollectFaces is called only for accepted solids.
            if (IsAcceptedResultItem(&reference->Item, isSolid) && isSolid != 0 &&
                reference->CollectFaces(faces, owners) != 0) {
                return 0xFFFFFFFF;
            }
        }
        return 0;
    };
    // Features of these two types add nothing from their own lists, but their children are still
    // walked.
    if (!IsOfType(kFeatureAtomType) && !IsOfType(kFeatureReferenceType)) {
        if (withResults != 0 && collect(ResultReferences) != 0) {
            return 0xFFFFFFFF;
        }
        if (collect(ItemReferences) != 0) {
            return 0xFFFFFFFF;
        }
    }
    // withResults is passed down unchanged, so zero leaves out the result references at every
    // level.
    return ForEachChild(Parameters, [&](RkFeature& child) {
        return child.CollectFaceReferences(faces, owners, withResults) != 0 ? 0xFFFFFFFFu : 0u;
    });
}

// Looks at this feature's own results alone and does not descend into children.
bool RkFeature::HasOwnFaceResult() const {
    for (std::uint32_t i = 0; i < ResultReferences.size; ++i) {
        const RkFeatureReferenceGeometry* reference = ResultReferences.data[i].Get();
        if (reference != nullptr && reference->IsFaceReference()) {
            return true;
        }
    }
    return false;
}

bool RkFeature::IsFlag0Set() const { return (Flags & 1) != 0; }
// Bit 1 is not offered for features: this answers false whatever Flags holds, and SetFlag1 ignores
// its argument, unlike the CSG operand.
bool RkFeature::IsFlag1Set() const { return false; }

std::uint8_t RkFeature::SetFlag0(bool value) {
    Flags = static_cast<std::uint8_t>(value ? (Flags | 1) : (Flags & ~1));
    return Flags;
}

void RkFeature::SetFlag1(bool /*value*/) {}

bool RkFeature::IsFeature() const { return true; }

// Each owner is listed once and not counted, so a single RemoveOwner undoes any number of AddOwner
// calls. Both answer the index concerned, or 0xFFFFFFFF when nothing changed.
std::uint32_t RkFeature::AddOwner(void* owner) {
    if (Owners.Find(owner) >= 0) {
        return 0xFFFFFFFF;
    }
    return static_cast<std::uint32_t>(Owners.Append(owner));
}

std::uint32_t RkFeature::RemoveOwner(void* owner) {
    const std::int32_t index = Owners.Find(owner);
    if (index < 0) {
        return 0xFFFFFFFF;
    }
    Owners.RemoveAt(index);
    return static_cast<std::uint32_t>(index);
}

RkStep* RkFeature::GetGeometry() const { return geometry; }

// Takes the object itself, not a clone, and deletes the geometry held before. Handing in the held
// object again skips the delete, which would otherwise leave a dangling pointer.
RkStep* RkFeature::AdoptGeometry(RkStep* object) {
    if (object != geometry) {
        DeleteOwned(geometry);
    }
    geometry = object;
    if (geometry != nullptr) {
        geometry->SetReferenceCount(0xFFFFFFFF);
    }
    return geometry;
}

void RkFeature::CopyBaseData(const RkFeature& other) {
    if (&other != this) {
        // Assigns through RkStep because RkBooleanOperand deletes its assignment operator.
        // Parameters, references, owners and geometry are not touched.
        static_cast<RkStep&>(*this) = other;
    }
    Flags = other.Flags;
    Names = other.Names;
    // Unlike the copy constructor, this does not carry the handler over; it is cleared even when
    // other is this feature.
    FunctionsHandler = nullptr;
}

RKG_DEFINE_KIND(RkFeature, kRkFeatureType)

std::uint32_t RkFeature::Write(void* argument) { return CallWriterEntry(kRkFeatureWriter, this, argument); }

namespace {

constexpr std::uint32_t kFeatureAtomIntType = 1000276;
constexpr std::uint32_t kFeatureAtomDoubleType = 1000277;
constexpr std::uint32_t kFeatureAtomStringType = 1000278;
constexpr std::uint32_t kFeatureAtomEnumType = 1000279;

// The atoms hold their value arrays through unique_ptr, which a defaulted copy constructor could
// not copy. Null stays null, so a missing array remains distinct from an empty one.
template <class T>
std::unique_ptr<RkgArray<T>> CopyValues(const std::unique_ptr<RkgArray<T>>& values) {
    return values == nullptr ? nullptr : std::make_unique<RkgArray<T>>(*values);
}

}  // namespace

RkFeatureAtom::~RkFeatureAtom() = default;
RKG_DEFINE_KIND(RkFeatureAtom, kFeatureAtomType)
bool RkFeatureAtom::HasFaceResult() { return false; }

RkFeatureAtomInt::RkFeatureAtomInt(const RkFeatureAtomInt& other)
    : RkFeatureAtom(other), Values(CopyValues(other.Values)), Value(other.Value) {}
RkFeatureAtomInt::~RkFeatureAtomInt() = default;
RKG_DEFINE_KIND(RkFeatureAtomInt, kFeatureAtomIntType)

RkFeatureAtomDouble::RkFeatureAtomDouble(const RkFeatureAtomDouble& other)
    : RkFeatureAtom(other), Values(CopyValues(other.Values)), Value(other.Value) {}
RkFeatureAtomDouble::~RkFeatureAtomDouble() = default;
RKG_DEFINE_KIND(RkFeatureAtomDouble, kFeatureAtomDoubleType)

RkFeatureAtomString::RkFeatureAtomString() : Value(u"") {}
RkFeatureAtomString::RkFeatureAtomString(const RkFeatureAtomString& other)
    : RkFeatureAtom(other), Values(CopyValues(other.Values)), Value(other.Value) {}
RkFeatureAtomString::~RkFeatureAtomString() = default;
RKG_DEFINE_KIND(RkFeatureAtomString, kFeatureAtomStringType)

RkFeatureAtomEnum::~RkFeatureAtomEnum() = default;
RKG_DEFINE_KIND(RkFeatureAtomEnum, kFeatureAtomEnumType)

RkFeatureGroup::~RkFeatureGroup() = default;
RKG_DEFINE_KIND(RkFeatureGroup, kFeatureGroupType)

RkFeature* RkFeatureGroup::Clone() const {
    auto* copy = new RkFeatureGroup(*this);
    copy->CompleteClone(*this);
    return copy;
}

RkFeature* RkFeatureGroup::ShallowCopy() const {
    auto* copy = new RkFeatureGroup(*this);
    // Passing false keeps the references on the source's items even when the context is complete,
    // where a plain feature would redirect them.
    copy->CompleteShallowCopy(*this, false);
    return copy;
}

// Holds for a group without any result references too; HasOwnFaceResult inspects the actual list.
bool RkFeatureGroup::HasFaceResult() { return true; }

// Replaces all five values together and keeps bare pointers, so the lists and the map must outlive
// their time in the context. A single null list is enough to switch off the redirection of
// references.
void SetFeatureCopyContext(const RkFeature::ItemList* oldResults, const RkFeature::ItemList* oldReferences,
                           const RkFeature::ItemList* newResults, const RkFeature::ItemList* newReferences,
                           RkMapPtrToPtr* map) {
    CopyContext& context = TheCopyContext();
    context.oldResults = oldResults;
    context.oldReferences = oldReferences;
    context.newResults = newResults;
    context.newReferences = newReferences;
    context.map = map;
}

// Any out pointer may be null if that value is not wanted.
void GetFeatureCopyContext(const RkFeature::ItemList** oldResults, const RkFeature::ItemList** oldReferences,
                           const RkFeature::ItemList** newResults, const RkFeature::ItemList** newReferences,
                           RkMapPtrToPtr** map) {
    const CopyContext& context = TheCopyContext();
    if (oldResults != nullptr) {
        *oldResults = context.oldResults;
    }
    if (oldReferences != nullptr) {
        *oldReferences = context.oldReferences;
    }
    if (newResults != nullptr) {
        *newResults = context.newResults;
    }
    if (newReferences != nullptr) {
        *newReferences = context.newReferences;
    }
    if (map != nullptr) {
        *map = context.map;
    }
}

RkMapPtrToPtr* GetFeatureCopyMap() { return TheCopyContext().map; }

// Installs a context for the lifetime of the object, with a new map of its own. The lists belong
// to the caller and must live at least as long as the scope.
FeatureCopyContextScope::FeatureCopyContextScope(const RkFeature::ItemList* oldResults,
                                                 const RkFeature::ItemList* oldReferences,
                                                 const RkFeature::ItemList* newResults,
                                                 const RkFeature::ItemList* newReferences)
    : saved{}, savedMap(nullptr), map(new RkMapPtrToPtr(10)) {
    // The previous context has to be read before the next call overwrites it. This is what lets
    // scopes nest.
    GetFeatureCopyContext(&saved[0], &saved[1], &saved[2], &saved[3], &savedMap);
    SetFeatureCopyContext(oldResults, oldReferences, newResults, newReferences, map);
}

FeatureCopyContextScope::~FeatureCopyContextScope() {
    // Restoring comes before the delete, so the context never names a destroyed map. Nested scopes
    // must end in reverse order for each to bring back the right values.
    SetFeatureCopyContext(saved[0], saved[1], saved[2], saved[3], savedMap);
    delete map;
}
