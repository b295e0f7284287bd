/*
 * Prunes a model file's product tree in two passes, both driven by PruneConfigurations. The first
 * takes out occurrences that their reader and load status rule out; the second runs only if a
 * loaded configuration is left, and reduces the tree to configurations and the containers that
 * lead to them. Both passes hand a rule to PruneSons, which recurses through it: a rule clears
 * what lies below an occurrence and answers true when the occurrence itself must leave, and the
 * caller then removes it from its list. Null occurrences raise a strong assert, and the recursions
 * check their depth.
 */
#include "model/structure/RkConfigurationPruning.h"

#include <cstdint>
#include <unordered_set>
#include <vector>

#include "base/util/RkCountedArrayRemoval.h"
#include "model/structure/RkModelFileHelper.h"
#include "base/util/RkWalkDepth.h"
#include "rkgeom/core/RkStrongAssertFailed.h"

namespace {

// Compared with ModellerType(). Occurrences from other readers are kept whatever their load
// status.
constexpr std::uint32_t kCatiaReader = 2;
constexpr std::uint32_t kIdeasReader = 19;
constexpr std::uint32_t kSolidWorksReader = 22;

using SonRule = bool (*)(const RkgCountedPtr<RkProductOccurence>&, std::uint32_t);

const RkgCountedPtr<RkProductOccurence>& Checked(const RkgCountedPtr<RkProductOccurence>& occurrence) {
    if (!occurrence) {
        RaiseStrongAssert();
    }
    return occurrence;
}

// The status is read from the final occurrence, not from the one passed in. Both callers test
// HasInformation first.
std::int32_t LoadStatus(const RkProductOccurence& occurrence) { return occurrence.GetFinalOccurrence()->Status().status; }

bool HasInformation(RkProductOccurence& occurrence) { return occurrence.GetEffectiveProductInformation().Get() != nullptr; }

// The rule runs on every effective son in order. Those it takes then leave
// the occurrence's own list together, in one pass, so pruning many sons stays
// linear; a son that is not in it (taken from a prototype) is passed. Once
// every own son has left, the prototype's sons are the effective ones and
// the rule runs on them as well.
void PassSons(const RkProductOccurenceList& list, SonRule rule, std::uint32_t depth) {
    // A copy of the counted pointers, so the walk does not depend on the list staying unchanged
    // while the rule runs.
    const std::vector<RkgCountedPtr<RkProductOccurence>> walked(list.data, list.data + list.size);
    for (const RkgCountedPtr<RkProductOccurence>& son : walked) {
        // The answer is dropped: an inherited son stays in the prototype's list, though the rule
        // may already have cleared what lies below it.
        rule(Checked(son), depth + 1);
    }
}

void PruneSons(const RkgCountedPtr<RkProductOccurence>& occurrence, SonRule leaves, std::uint32_t depth) {
    RkProductOccurenceList& effective = occurrence->GetEffectiveSons();
    // The address tells whose list it is: a list other than the occurrence's own is inherited, and
    // nothing is removed from it here.
    if (&effective != &occurrence->Sons()) {
        PassSons(effective, leaves, depth);
        return;
    }
    // Held here until the end, so a son leaving keeps living while the rule
    // runs on its brothers.
    const std::vector<RkgCountedPtr<RkProductOccurence>> walked(effective.data, effective.data + effective.size);
    std::unordered_set<const RkProductOccurence*> leaving;
    for (const RkgCountedPtr<RkProductOccurence>& son : walked) {
        if (leaves(Checked(son), depth + 1)) {
            leaving.insert(son.GetPointer());
        }
    }
    if (leaving.empty()) {
        return;
    }
    // Asked for again, since the rules that just ran may have changed which list is the effective
    // one.
    RkProductOccurenceList& own = occurrence->GetEffectiveSons();
    if (&own != &occurrence->Sons()) {
        return;
    }
    // Closes the gaps in place. With sons [A, B, C, D] and B and D leaving, A stays in slot 0, C
    // moves to slot 1 and `kept` ends at 2. `erase` answers 0 for a son that is not leaving.
    std::uint32_t kept = 0;
    for (std::uint32_t index = 0; index < own.size; ++index) {
        if (leaving.erase(own.data[index].GetPointer()) == 0) {
            own.data[kept++] = own.data[index];
        }
    }
    // The slots behind the kept sons still hold references, so they are released before the size
    // shrinks past them.
    for (std::uint32_t index = kept; index < own.size; ++index) {
        own.data[index].Release();
    }
    own.size = kept;
    if (kept == 0) {
        RkProductOccurenceList& inherited = occurrence->GetEffectiveSons();
        if (&inherited != &occurrence->Sons()) {
            PassSons(inherited, leaves, depth);
        }
    }
}

// Empties the subtree from the bottom up: each son's own subtree is cleared before the list that
// holds the son. The occurrence itself stays where it is, and taking it out is left to the caller.
void ClearAt(const RkgCountedPtr<RkProductOccurence>& occurrence, std::uint32_t depth) {
    palvex::detail::CheckWalkDepth(depth);
    Checked(occurrence);
    RkProductOccurenceList& sons = occurrence->GetEffectiveSons();
    for (std::uint32_t index = 0; index < sons.size; ++index) {
        ClearAt(sons[static_cast<std::int32_t>(index)], depth + 1);
    }
    // The sons may come from a prototype: its list is the one emptied.
    RkProductOccurence* holder = occurrence.GetPointer();
    // Follows the prototypes until one owns the very list that was walked. The step count goes
    // through the depth check, so a ring of prototypes cannot keep the loop running.
    for (std::uint32_t steps = 0; &holder->Sons() != &sons && holder->GetPrototype() != nullptr; ++steps) {
        palvex::detail::CheckWalkDepth(steps);
        holder = holder->GetPrototype();
    }
    if (&holder->Sons() == &sons) {
        holder->ClearProductOccurences();
    }
}

// True means the occurrence is to leave its list, with its subtree already cleared. A kept
// occurrence has its sons pruned by the same rule.
bool PruneUnloadedAt(const RkgCountedPtr<RkProductOccurence>& occurrence, std::uint32_t depth) {
    palvex::detail::CheckWalkDepth(depth);
    if (!IsOccurrenceKept(Checked(occurrence))) {
        ClearAt(occurrence, depth);
        return true;
    }
    PruneSons(occurrence, PruneUnloadedAt, depth);
    return false;
}

bool HasLoadedConfigurationAt(const RkgCountedPtr<RkProductOccurence>& occurrence, std::uint32_t depth) {
    palvex::detail::CheckWalkDepth(depth);
    // A configuration decides for its whole branch, and its sons are not searched. It counts only
    // with product information, the I-deas reader and a status of at least kNotLoaded, which
    // relies on the order of the status values.
    if (Checked(occurrence)->IsConfig(nullptr)) {
        return HasInformation(*occurrence) && occurrence->ModellerType() == kIdeasReader &&
               LoadStatus(*occurrence) >= RkProductStatus::kNotLoaded;
    }
    const RkProductOccurenceList& sons = occurrence->GetEffectiveSons();
    for (std::uint32_t index = 0; index < sons.size; ++index) {
        if (HasLoadedConfigurationAt(sons[static_cast<std::int32_t>(index)], depth + 1)) {
            return true;
        }
    }
    return false;
}

// A configuration stays with everything below it, and an occurrence that is neither configuration
// nor container goes with its subtree. A container is judged after its sons: with one
// configuration and one plain son it loses the plain son and stays; with the plain son alone it
// ends up empty and leaves too, unless its part has representation items.
bool PruneToConfigurationsAt(const RkgCountedPtr<RkProductOccurence>& occurrence, std::uint32_t depth) {
    palvex::detail::CheckWalkDepth(depth);
    if (Checked(occurrence)->IsConfig(nullptr)) {
        return false;
    }
    if (!occurrence->IsContainer(nullptr)) {
        ClearAt(occurrence, depth);
        return true;
    }
    PruneSons(occurrence, PruneToConfigurationsAt, depth);
    return IsEmptyLeafOccurrence(occurrence);
}

void RemoveFileStructureOf(RkModelFile& file, const RkProductOccurence* root) {
    RkModelFile::FileStructureList& structures = file.FileStructures();
    for (std::uint32_t index = 0; index < structures.size; ++index) {
        RkFileStructure* structure = structures[static_cast<std::int32_t>(index)].GetPointer();
        // The lookup wraps the raw pointer in a temporary counted pointer, so the caller must hold
        // a reference of its own to the root.
        if (structure != nullptr && structure->ProductOccurences().Find(RkgCountedPtr<RkProductOccurence>(
                                        const_cast<RkProductOccurence*>(root))) >= 0) {
            // Removal shifts the list, so the search ends with the first structure that holds the
            // root.
            palvex::detail::RemoveCountedPtrAt(structures, index);
            return;
        }
    }
}

}  // namespace

bool PruneUnloadedOccurrence(const RkgCountedPtr<RkProductOccurence>& occurrence) {
    return PruneUnloadedAt(occurrence, 0);
}

// Without product information there is no status to judge by, so the occurrence is kept. Of the
// ruled-out cases, only the I-deas one makes an exception for configurations.
bool IsOccurrenceKept(const RkgCountedPtr<RkProductOccurence>& occurrence) {
    if (!HasInformation(*Checked(occurrence))) {
        return true;
    }
    const std::uint32_t reader = occurrence->ModellerType();
    const std::int32_t status = LoadStatus(*occurrence);
    if (reader == kCatiaReader && status == RkProductStatus::kUnknown) {
        return false;
    }
    if (reader == kSolidWorksReader && status == RkProductStatus::kNotLoaded) {
        return false;
    }
    if (reader == kIdeasReader && status == RkProductStatus::kUnknown) {
        return occurrence->IsConfig(nullptr);
    }
    return true;
}

void ClearOccurrenceSubtree(const RkgCountedPtr<RkProductOccurence>& occurrence) { ClearAt(occurrence, 0); }

bool HasLoadedConfiguration(const RkgCountedPtr<RkProductOccurence>& occurrence) {
    return HasLoadedConfigurationAt(occurrence, 0);
}

bool AnyRootHasLoadedConfiguration(RkModelFile* file) {
    if (file == nullptr) {
        RaiseStrongAssert();
    }
    const RkProductOccurenceList& roots = file->ProductOccurences();
    for (std::uint32_t index = 0; index < roots.size; ++index) {
        if (HasLoadedConfiguration(roots[static_cast<std::int32_t>(index)])) {
            return true;
        }
    }
    return false;
}

bool PruneToConfigurations(const RkgCountedPtr<RkProductOccurence>& occurrence) {
    return PruneToConfigurationsAt(occurrence, 0);
}

// Sons and part are the effective ones, so content taken from a prototype counts as well. A
// missing part is treated like one without representation items.
bool IsEmptyLeafOccurrence(const RkgCountedPtr<RkProductOccurence>& occurrence) {
    if (Checked(occurrence)->GetEffectiveSons().size != 0) {
        return false;
    }
    const RkgCountedPtr<RkPartDefinition>& part = occurrence->GetEffectivePartDefinition();
    return !part || part->RepresentationItems().size == 0;
}

void RkModelFileHelper::PruneConfigurations() {
    if (modelFile == nullptr) {
        RaiseStrongAssert();
    }
    // A reference to the file's own list, so the size tested by both loops follows the removals.
    RkProductOccurenceList& roots = modelFile->ProductOccurences();
    std::uint32_t index = 0;
    while (index < roots.size) {
        // A counted copy, not a reference into the list: it keeps the root alive after its
        // removal, while its file structure is still being looked up.
        const RkgCountedPtr<RkProductOccurence> root = Checked(roots[static_cast<std::int32_t>(index)]);
        if (!PruneUnloadedOccurrence(root)) {
            ++index;
            continue;
        }
        // The index stays put after a removal. With roots [A, B, C] and B leaving at index 1, C
        // moves to index 1 and is looked at next.
        modelFile->RemoveProductOccurence(root);
        RemoveFileStructureOf(*modelFile, root.GetPointer());
    }
    // Asked only after the first pass, so roots that were just removed have no say. Without a
    // loaded configuration the second pass would strip ordinary assemblies down to nothing.
    if (!AnyRootHasLoadedConfiguration(modelFile)) {
        return;
    }
    index = 0;
    while (index < roots.size) {
        const RkgCountedPtr<RkProductOccurence> root = Checked(roots[static_cast<std::int32_t>(index)]);
        if (PruneToConfigurations(root)) {
            modelFile->RemoveProductOccurence(root);
        } else {
            ++index;
        }
    }
}
