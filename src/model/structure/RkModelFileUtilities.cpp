/*
 * Numbers the entities of occurrence trees by name and adds up the sizes of a model's source
 * files. For each occurrence, the numbering walk sorts the part's items and then the sons, writes
 * identifiers into their records, and goes down into the sons and the prototype. The size query
 * gathers distinct file names first and then asks the file system about each, so a file shared by
 * several definitions counts once.
 */
#include "model/structure/RkModelFileUtilities.h"

#include <sys/stat.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "base/RkGraphics.h"
#include "base/RkStep.h"
#include "base/RkString.h"
#include "base/util/RkWalkDepth.h"
#include "geometry/RkRepresentationItem.h"
#include "model/RkModelFile.h"
#include "model/RkPartDefinition.h"
#include "model/RkProductDefinition.h"
#include "model/RkProductInformation.h"
#include "model/RkProductOccurence.h"

namespace {

// Code-unit order of two texts (ordinal, case-sensitive).
int CompareUnits(const RkWChar* a, const RkWChar* b) noexcept {
    for (;; ++a, ++b) {
        if (*a != *b) {
            return *a < *b ? -1 : 1;
        }
        if (*a == 0) {
            return 0;
        }
    }
}

// The name order: entities with an identifier record before those without,
// named records before unnamed ones, then the names' code units.
bool ComesBefore(const RkStep* a, const RkStep* b) noexcept {
    if (a == b) {
        return false;
    }
    const RkSpecificBaseData* first = a->GetSpecificBaseData();
    const RkSpecificBaseData* second = b->GetSpecificBaseData();
    // Two entities without records answer false both ways, which makes them equivalent. std::sort
    // needs this consistency, and the same holds for two unnamed records below.
    if (first == nullptr || second == nullptr) {
        return first != nullptr && second == nullptr;
    }
    const RkWChar* firstName = first->PRCName().GetText();
    const RkWChar* secondName = second->PRCName().GetText();
    if (firstName == nullptr || secondName == nullptr) {
        return firstName != nullptr && secondName == nullptr;
    }
    return CompareUnits(firstName, secondName) < 0;
}

// Null entries are dropped, so positions in the result can differ from those in the list. The
// pointers are borrowed: the list still owns the entities and must outlive the result.
template <class T>
std::vector<T*> SortedByName(const RkgArray<RkgCountedPtr<T>>& list) {
    std::vector<T*> sorted;
    sorted.reserve(list.size);
    for (std::uint32_t i = 0; i < list.size; ++i) {
        if (list.data[i]) {
            sorted.push_back(list.data[i].GetPointer());
        }
    }
    if (sorted.size() > 1) {
        std::sort(sorted.begin(), sorted.end(), [](const T* a, const T* b) { return ComesBefore(a, b); });
    }
    return sorted;
}

// The numbering rule of one list: a record takes the running counter, a new
// record its position in the list.
template <class T>
void NumberList(const std::vector<T*>& sorted, std::uint32_t& counter) {
    // With A and B holding records and C none, a counter starting at 0 gives A 0 and B 1, while C
    // gets a new record with its position 2. The counter then stands at 2 for the next list, as
    // new records do not advance it.
    for (std::size_t i = 0; i < sorted.size(); ++i) {
        T* entity = sorted[i];
        if (RkSpecificBaseData* record = entity->GetSpecificBaseData(); record != nullptr) {
            record->Identifiers().CadIdentifier = counter++;
        } else {
            entity->SetSpecificBaseData(new RkSpecificBaseData(static_cast<std::uint32_t>(i), RkString(),
                                                               RkGraphics::kNoIndex, RkGraphics::kNoIndex));
        }
    }
}

void NumberAt(RkProductOccurence& occurrence, std::uint32_t depth) {
    // Prototype links are followed as well as sons, so the bound also ends a walk that would
    // otherwise run round a cycle.
    palvex::detail::CheckWalkDepth(depth);
    std::uint32_t counter = 0;
    if (const RkgCountedPtr<RkPartDefinition>& part = occurrence.GetEffectivePartDefinition()) {
        NumberList(SortedByName(part->RepresentationItems()), counter);
    }
    // The sorted vector is kept because it serves twice: for numbering the sons and for visiting
    // them in the same order.
    const std::vector<RkProductOccurence*> sons = SortedByName(occurrence.GetEffectiveSons());
    NumberList(sons, counter);
    for (RkProductOccurence* son : sons) {
        NumberAt(*son, depth + 1);
    }
    if (RkProductOccurence* prototype = occurrence.GetPrototype(); prototype != nullptr) {
        NumberAt(*prototype, depth + 1);
    }
}

}  // namespace

std::uint32_t AssignItemNumbers(RkModelFile& model) {
    RkProductOccurenceList& roots = model.ProductOccurences();
    for (std::uint32_t i = 0; i < roots.size; ++i) {
        if (roots.data[i]) {
            NumberOccurrenceItems(*roots.data[i]);
        }
    }
    return 0;
}

std::uint32_t NumberOccurrenceItems(RkProductOccurence& occurrence) {
    NumberAt(occurrence, 0);
    return 0;
}

std::uint32_t GetSourceFilesSize(RkModelFile& model) {
    std::vector<const RkString*> names;
    const RkModelFile::DefinitionList& definitions = model.ProductDefinitions();
    for (std::uint32_t i = 0; i < definitions.size; ++i) {
        const RkProductDefinition* definition = definitions.data[i].GetPointer();
        const RkProductInformation* information =
            definition != nullptr ? definition->GetProductInformation() : nullptr;
        const RkString* name = information != nullptr ? information->GetFileName() : nullptr;
        if (name == nullptr || name->GetText() == nullptr) {
            continue;
        }
        // The vector stays sorted after each insertion, which is what lets the binary search find
        // both a duplicate and the insertion point. It holds pointers to the model's own strings,
        // so the definitions must not change before the sizes are read.
        const auto at = std::lower_bound(names.begin(), names.end(), name, [](const RkString* a, const RkString* b) {
            return CompareUnits(a->GetText(), b->GetText()) < 0;
        });
        if (at == names.end() || (*at)->Compare(name->GetText()) != 0) {
            names.insert(at, name);
        }
    }
    // The sum is kept in 64 bits so that it cannot wrap before the clamp. Two files of 3221225472
    // bytes add up to 6442450944, which is answered as 0xFFFFFFFF.
    std::uint64_t total = 0;
    for (const RkString* name : names) {
        const std::unique_ptr<char[]> path(name->ToNewUtf8());
        struct stat64 status {};
        if (path != nullptr && stat64(path.get(), &status) == 0 && status.st_size > 0) {
            total += static_cast<std::uint64_t>(status.st_size);
        }
    }
    return total > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<std::uint32_t>(total);
}
