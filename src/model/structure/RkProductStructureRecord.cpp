/*
 * Walks a product tree for definitions or occurrences whose file was modified and sorts them by
 * whether the record's flat lists can find them. CollectModified gathers entries from the root
 * down, StatusOf rates one entry against a list, and Classify spreads the gathered entries over
 * two output lists and keeps the largest status. Definitions and occurrences run through parallel
 * overloads, the occurrence ones reading effective information and effective sons. A separate pair
 * of lookups scans the same flat lists by file name.
 */
#include "model/structure/RkProductStructureRecord.h"

#include <algorithm>

#include "model/structure/RkVisitMarks.h"
#include "base/util/RkWalkDepth.h"
#include "rkgeom/core/RkStrongAssertFailed.h"

using palvex::detail::CheckWalkDepth;
using palvex::detail::VisitMarkScope;

namespace {

// The numeric order matters: Classify takes the maximum, so a stronger result needs the larger
// value.
constexpr std::uint32_t kNotFound = 0;
constexpr std::uint32_t kFound = 1;
constexpr std::uint32_t kFoundWithExternalSon = 2;
// Stored in the visit mark but not read back by the walks; the presence of a mark alone decides
// whether an entry was visited.
constexpr std::uint32_t kVisited = 0xFFFFFFFF;

using palvex::detail::NonNull;

bool NamesFile(const RkProductInformation* information, const RkString& fileName) {
    return NonNull(information).GetFileName()->CompareNoCase(fileName.GetText()) == 0;
}

bool IsInternal(std::uint32_t flags) { return (flags & RkProductStatus::kInternalFlag) != 0; }

void CollectModified(RkProductDefinition& definition, RkProductStructureRecord::DefinitionList& out,
                     VisitMarkScope& marks, std::uint32_t level) {
    CheckWalkDepth(level);
    // Ends the walk at a shared or looping entry, since its second visit finds the mark. An entry
    // that carried a mark before the walk began is neither collected nor descended into.
    if (!marks.Mark(&definition, kVisited)) {
        return;
    }
    if (NonNull(definition.GetProductInformation()).IsFileModified()) {
        out.Append(RkgCountedPtr<RkProductDefinition>(&definition));
    }
    // The descent goes on below a modified definition, so father and son can both be collected,
    // the father first.
    const RkProductDefinition::SonList& sons = definition.Sons();
    for (std::uint32_t i = 0; i < sons.size; ++i) {
        // A son link that yields no definition is skipped, while a null link raises.
        if (RkProductDefinition* son = RkProductDefinition::SonDefinition(NonNull(sons.data[i].GetPointer()))) {
            CollectModified(*son, out, marks, level + 1);
        }
    }
}

void CollectModified(RkProductOccurence& occurrence, RkProductOccurenceList& out, VisitMarkScope& marks,
                     std::uint32_t level) {
    CheckWalkDepth(level);
    if (!marks.Mark(&occurrence, kVisited)) {
        return;
    }
    if (NonNull(occurrence.GetEffectiveProductInformation().Get()).IsFileModified()) {
        out.Append(RkgCountedPtr<RkProductOccurence>(&occurrence));
    }
    const RkProductOccurenceList& sons = occurrence.GetEffectiveSons();
    for (std::uint32_t i = 0; i < sons.size; ++i) {
        CollectModified(NonNull(sons.data[i].GetPointer()), out, marks, level + 1);
    }
}

std::uint32_t StatusOf(RkProductDefinition& definition, const RkProductStructureRecord::DefinitionList& entries) {
    const RkProductInformation& information = NonNull(definition.GetProductInformation());
    bool found = false;
    // One hit is enough: the scan stops there, so later entries are not even checked for null.
    for (std::uint32_t i = 0; i < entries.size && !found; ++i) {
        found = static_cast<bool>(NonNull(entries.data[i].GetPointer()).FindByProductInformation(information, nullptr));
    }
    if (!found) {
        return kNotFound;
    }
    const RkProductDefinition::SonList& sons = definition.Sons();
    for (std::uint32_t i = 0; i < sons.size; ++i) {
        const RkProductDefinition* son = RkProductDefinition::SonDefinition(NonNull(sons.data[i].GetPointer()));
        // For a found definition, sons flagged 2 and 0 give status 2, because 0 lacks the internal
        // bit; sons flagged 2 and 3 leave it at 1. A link without a definition does not count as
        // external.
        if (son != nullptr && !IsInternal(son->Status().flags)) {
            return kFoundWithExternalSon;
        }
    }
    return kFound;
}

std::uint32_t StatusOf(RkProductOccurence& occurrence, const RkProductOccurenceList& entries) {
    const RkProductInformation& information = NonNull(occurrence.GetEffectiveProductInformation().Get());
    // The search gets the final occurrence's status flags beside the information; the definition
    // overload passes information alone.
    const std::uint32_t flags = NonNull(occurrence.GetFinalOccurrence()).Status().flags;
    bool found = false;
    for (std::uint32_t i = 0; i < entries.size && !found; ++i) {
        found = static_cast<bool>(
            NonNull(entries.data[i].GetPointer()).FindByProductInformation(information, &flags, nullptr));
    }
    if (!found) {
        return kNotFound;
    }
    const RkProductOccurenceList& sons = occurrence.GetEffectiveSons();
    for (std::uint32_t i = 0; i < sons.size; ++i) {
        // A son without a final occurrence raises here, where the definition overload skips a link
        // without a definition.
        if (!IsInternal(NonNull(NonNull(sons.data[i].GetPointer()).GetFinalOccurrence()).Status().flags)) {
            return kFoundWithExternalSon;
        }
    }
    return kFound;
}

// Sorts the collected entries into found and not found; the largest status.
template <typename List, typename Entries>
std::uint32_t Classify(const List& collected, const Entries& entries, List& found, List& notFound) {
    std::uint32_t largest = kNotFound;
    for (std::uint32_t i = 0; i < collected.size; ++i) {
        // Needs no null check because CollectModified appends the addresses of entries it has
        // visited. Both output lists are appended to, not cleared, so earlier contents stay in
        // front.
        const std::uint32_t status = StatusOf(*collected.data[i], entries);
        (status != kNotFound ? found : notFound).Append(collected.data[i]);
        // Statuses 1, 0 and 2 give 2. An empty collection gives 0, the same answer as when no
        // entry was found.
        largest = std::max(largest, status);
    }
    return largest;
}

}  // namespace

RkgCountedPtr<RkProductDefinition> RkProductStructureRecord::FindProductDefinition(const RkString& fileName) const {
    for (std::uint32_t i = 0; i < ProductDefinitions.size; ++i) {
        // A null entry or missing information raises only when it stands before the first match.
        if (NamesFile(NonNull(ProductDefinitions.data[i].GetPointer()).GetProductInformation(), fileName)) {
            return ProductDefinitions.data[i];
        }
    }
    return RkgCountedPtr<RkProductDefinition>();
}

RkgCountedPtr<RkProductOccurence> RkProductStructureRecord::FindProductOccurence(const RkString& fileName) const {
    for (std::uint32_t i = 0; i < Occurrences.size; ++i) {
        RkProductOccurence& occurrence = NonNull(Occurrences.data[i].GetPointer());
        if (NamesFile(occurrence.GetEffectiveProductInformation().Get(), fileName)) {
            return Occurrences.data[i];
        }
    }
    return RkgCountedPtr<RkProductOccurence>();
}

std::uint32_t RkProductStructureRecord::ClassifyModifiedProductDefinitions(DefinitionList& found,
                                                                           DefinitionList& notFound) const {
    if (!RootProductDefinition) {
        return kNotFound;
    }
    DefinitionList collected;
    {
        // The inner block ends the scope, and with it the marks, before Classify runs. Its
        // destructor also clears them when the walk raises.
        VisitMarkScope marks;
        CollectModified(*RootProductDefinition, collected, marks, 0);
    }
    return Classify(collected, ProductDefinitions, found, notFound);
}

std::uint32_t RkProductStructureRecord::ClassifyModifiedOccurrences(RkProductOccurenceList& found,
                                                                    RkProductOccurenceList& notFound) const {
    if (!RootOccurrence) {
        return kNotFound;
    }
    RkProductOccurenceList collected;
    {
        VisitMarkScope marks;
        CollectModified(*RootOccurrence, collected, marks, 0);
    }
    return Classify(collected, Occurrences, found, notFound);
}
