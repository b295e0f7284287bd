// Questions a model file answers about its whole structure without changing
// it: collections, category counts, entity counts, emptiness, boxes and the
// searches by file.

#include <algorithm>

#include "model/RkModelFile.h"
#include "model/structure/RkOccurrenceWalk.h"
#include "model/structure/RkVisitMarks.h"
#include "base/util/RkWalkDepth.h"
#include "rkgeom/core/RkgBoxHelpers.h"
#include "rkgeom/core/RkStrongAssertFailed.h"

using palvex::detail::CheckWalkDepth;

namespace {

using DefinitionList = RkModelFile::DefinitionList;
using DefinitionTest = bool (*)(RkProductDefinition&);

RkProductDefinition& DefinitionAt(const DefinitionList& list, std::uint32_t i) {
    RkProductDefinition* const definition = list.data[i].GetPointer();
    if (definition == nullptr) {
        RaiseStrongAssert();
    }
    return *definition;
}

RkProductOccurence& OccurrenceAt(const RkProductOccurenceList& list, std::uint32_t i) {
    RkProductOccurence* const occurrence = list.data[i].GetPointer();
    if (occurrence == nullptr) {
        RaiseStrongAssert();
    }
    return *occurrence;
}

bool IsRootDefinition(RkProductDefinition& definition) { return definition.Fathers().size == 0; }

bool IsRootProduct(RkProductDefinition& definition) {
    return IsRootDefinition(definition) && !definition.IsContainer(nullptr) && !definition.IsConfig(nullptr);
}

bool IsContainerDefinition(RkProductDefinition& definition) { return definition.IsContainer(nullptr); }
bool IsConfigDefinition(RkProductDefinition& definition) { return definition.IsConfig(nullptr); }

std::uint32_t CountDefinitions(const DefinitionList& list, DefinitionTest test) {
    std::uint32_t count = 0;
    for (std::uint32_t i = 0; i < list.size; ++i) {
        if (test(DefinitionAt(list, i))) {
            ++count;
        }
    }
    return count;
}

std::uint32_t CollectDefinitions(const DefinitionList& list, DefinitionList& out, DefinitionTest test) {
    out.SetCapacity(list.size);
    for (std::uint32_t i = 0; i < list.size; ++i) {
        if (test(DefinitionAt(list, i))) {
            out.Append(list.data[i]);
        }
    }
    return out.size;
}

bool IsBoxValid(const Box3& box) noexcept {
    return box.max.x >= box.min.x && box.max.y >= box.min.y && box.max.z >= box.min.z;
}

// Whether the occurrence's effective information exists and passes `same`.
template <typename Same>
bool InformationMatches(RkProductOccurence& occurrence, Same same) {
    const RkProductInformation* const own = occurrence.GetEffectiveProductInformation().Get();
    return own != nullptr && same(*own);
}

bool HasSameFileName(const RkProductInformation& a, const RkProductInformation& b) {
    return a.IsSameFile(b, nullptr);
}

// Step 2 and 3 of the search, shared by the roots and every son level.
RkgCountedPtr<RkProductOccurence> FindBelow(RkProductOccurence& occurrence, const RkProductInformation& information,
                                            bool* modified, std::uint32_t level);

RkgCountedPtr<RkProductOccurence> FindFrom(RkProductOccurence& occurrence, const RkProductInformation& information,
                                           bool* modified, std::uint32_t level) {
    std::uint8_t differs = 0;
    const bool same = InformationMatches(occurrence, [&](const RkProductInformation& own) {
        return own.IsSameFileAndCompatible(information, &differs);
    });
    if (same) {
        if (modified != nullptr) {
            *modified = differs != 0;
        }
        return RkgCountedPtr<RkProductOccurence>(&occurrence);
    }
    return FindBelow(occurrence, information, modified, level);
}

RkgCountedPtr<RkProductOccurence> FindInSonsAt(RkProductOccurence& occurrence, const RkProductInformation& information,
                                               bool* modified, std::uint32_t level) {
    CheckWalkDepth(level);
    RkProductOccurenceList sons;
    occurrence.CollectSons(sons);
    for (std::uint32_t i = 0; i < sons.size; ++i) {
        RkgCountedPtr<RkProductOccurence> found = FindFrom(OccurrenceAt(sons, i), information, modified, level + 1);
        if (found) {
            return found;
        }
    }
    return RkgCountedPtr<RkProductOccurence>();
}

RkgCountedPtr<RkProductOccurence> FindBelow(RkProductOccurence& occurrence, const RkProductInformation& information,
                                            bool* modified, std::uint32_t level) {
    RkgCountedPtr<RkProductOccurence> found = FindInSonsAt(occurrence, information, modified, level);
    if (found) {
        return found;
    }
    RkProductOccurence* const external = occurrence.GetEffectiveExternalData().GetPointer();
    if (external != nullptr && InformationMatches(*external, [&](const RkProductInformation& own) {
            return HasSameFileName(own, information);
        })) {
        return RkgCountedPtr<RkProductOccurence>(external);
    }
    return RkgCountedPtr<RkProductOccurence>();
}

// A generic information carrying the name and the file's time and size.
class InformationForFile {
public:
    explicit InformationForFile(const RkString& fileName) { information.SetFileNameAndStat(fileName); }
    const RkProductInformation* Get() const noexcept { return &information; }

private:
    RkProductInformationGeneric information;
};

}  // namespace

RkgCountedPtr<RkProductOccurence> FindOccurenceInSons(RkProductOccurence* occurrence,
                                                      const RkProductInformation& information, bool* modified) {
    if (occurrence == nullptr) {
        RaiseStrongAssert();
    }
    return FindInSonsAt(*occurrence, information, modified, 0);
}

void RkModelFile::CollectPartDefinitions(RkgArray<RkgCountedPtr<RkPartDefinition>>& parts) {
    RkProductOccurenceList occurrences;
    RkgArray<std::uint32_t> indices;
    CollectProductOccurences(occurrences, &indices, false);
    parts.SetCapacity(occurrences.size);
    for (std::uint32_t k = 0; k < occurrences.size; ++k) {
        if (indices.data[k] == k) {
            parts.Append(RkgCountedPtr<RkPartDefinition>(occurrences.data[k]->GetPartDefinition()));
        }
    }
    parts.SetCapacity(parts.size);
}

std::uint32_t RkModelFile::GetRootProductOccurences(RkProductOccurenceList& list) {
    const RkProductOccurenceList& listed = ProductOccurences();
    list.SetCapacity(listed.size);
    for (std::uint32_t i = 0; i < listed.size; ++i) {
        if (OccurrenceAt(listed, i).GetFather() == nullptr) {
            list.Append(listed.data[i]);
        }
    }
    return list.size;
}

std::uint32_t RkModelFile::NumberOfRootProductDefinitions() {
    return CountDefinitions(ProductDefinitions(), IsRootDefinition);
}

std::uint32_t RkModelFile::NumberOfRootProducts() { return CountDefinitions(ProductDefinitions(), IsRootProduct); }

std::uint32_t RkModelFile::NumberOfContainerProductDefinitions() {
    return CountDefinitions(ProductDefinitions(), IsContainerDefinition);
}

std::uint32_t RkModelFile::NumberOfConfigProductDefinitions() {
    return CountDefinitions(ProductDefinitions(), IsConfigDefinition);
}

std::uint32_t RkModelFile::GetRootProductDefinitions(DefinitionList& list) {
    return CollectDefinitions(ProductDefinitions(), list, IsRootDefinition);
}

std::uint32_t RkModelFile::RootProducts(DefinitionList& list) {
    return CollectDefinitions(ProductDefinitions(), list, IsRootProduct);
}

std::uint32_t RkModelFile::ContainerProductDefinitions(DefinitionList& list) {
    return CollectDefinitions(ProductDefinitions(), list, IsContainerDefinition);
}

std::uint32_t RkModelFile::ConfigProductDefinitions(DefinitionList& list) {
    return CollectDefinitions(ProductDefinitions(), list, IsConfigDefinition);
}

std::uint32_t RkModelFile::EntityCount() {
    std::uint32_t count = 0;
    const DefinitionList& definitions = ProductDefinitions();
    for (std::uint32_t i = 0; i < definitions.size; ++i) {
        count += DefinitionAt(definitions, i).EntityCount();
    }
    RkgArray<RkgCountedPtr<RkPartDefinition>> parts;
    CollectPartDefinitions(parts);
    for (std::uint32_t i = 0; i < parts.size; ++i) {
        count += parts.data[i]->EntityCount();
    }
    return count;
}

std::uint32_t RkModelFile::TessellatedEntityCount() {
    std::uint32_t count = 0;
    const DefinitionList& definitions = ProductDefinitions();
    for (std::uint32_t i = 0; i < definitions.size; ++i) {
        count += DefinitionAt(definitions, i).TessellatedEntityCount();
    }
    return count;
}

bool RkModelFile::HasNoEntities() {
    const DefinitionList& definitions = ProductDefinitions();
    for (std::uint32_t i = 0; i < definitions.size; ++i) {
        if (!DefinitionAt(definitions, i).HasNoEntities()) {
            return false;
        }
    }
    const RkProductOccurenceList& listed = ProductOccurences();
    for (std::uint32_t i = 0; i < listed.size; ++i) {
        if (!OccurrenceAt(listed, i).HasNoEntities()) {
            return false;
        }
    }
    return true;
}

bool RkModelFile::HasNoDrawingContent() {
    const DefinitionList& definitions = ProductDefinitions();
    for (std::uint32_t i = 0; i < definitions.size; ++i) {
        if (!DefinitionAt(definitions, i).HasNoDrawingContent()) {
            return false;
        }
    }
    const RkProductOccurenceList& listed = ProductOccurences();
    for (std::uint32_t i = 0; i < listed.size; ++i) {
        if (!OccurrenceAt(listed, i).HasNoDrawingContent()) {
            return false;
        }
    }
    return true;
}

bool RkModelFile::HasNoContent() { return HasNoEntities() && HasNoDrawingContent(); }

bool RkModelFile::IsBoundingBoxValid() {
    const DefinitionList& definitions = ProductDefinitions();
    if (definitions.size == 0) {
        return false;
    }
    for (std::uint32_t i = 0; i < definitions.size; ++i) {
        const RkProductDefinition& definition = DefinitionAt(definitions, i);
        if (definition.RepresentationItems().size != 0 && !definition.IsBoundingBoxValid()) {
            return false;
        }
    }
    return true;
}

Box3* RkModelFile::ComputeBoundingBox(Box3* box) {
    Box3 result;
    if (IsBoundingBoxValid()) {
        const DefinitionList& definitions = ProductDefinitions();
        for (std::uint32_t i = 0; i < definitions.size; ++i) {
            RkProductDefinition& definition = DefinitionAt(definitions, i);
            if (!IsRootDefinition(definition)) {
                continue;
            }
            Box3 rootBox;
            definition.ComputeBoundingBox(rootBox);
            if (!IsBoxValid(rootBox)) {
                result = Box3();
                break;
            }
            Box3AddPoint(result, rootBox.min, true);
            Box3AddPoint(result, rootBox.max, true);
        }
    }
    *box = result;
    return box;
}

double RkModelFile::ModelSize() {
    Box3 box;
    ComputeBoundingBox(&box);
    // An empty computed box (no root, or an invalid root box) has no size
    // to offer: chord heights derived from 0 would vanish.
    if (!IsBoundingBoxValid() || !IsBoxValid(box)) {
        return DoubleValue32();
    }
    const double x = box.max.x - box.min.x;
    const double y = box.max.y - box.min.y;
    const double z = box.max.z - box.min.z;
    return x > y ? std::max(x, z) : std::max(y, z);
}

void RkModelFile::ResetBoundingBoxes() {
    const DefinitionList& definitions = ProductDefinitions();
    for (std::uint32_t i = 0; i < definitions.size; ++i) {
        DefinitionAt(definitions, i).ResetBoundingBox();
    }
}

void RkModelFile::SetBoundingBoxes(bool flag) {
    if (!IsBoundingBoxValid()) {
        return;
    }
    const DefinitionList& definitions = ProductDefinitions();
    for (std::uint32_t i = 0; i < definitions.size; ++i) {
        DefinitionAt(definitions, i).SetBoundingBoxFlag(flag);
    }
}

RkgCountedPtr<RkProductDefinition> RkModelFile::FindProductDefinition(const RkProductInformation* information,
                                                                      bool* modified) {
    if (information == nullptr) {
        RaiseStrongAssert();
    }
    const DefinitionList& definitions = ProductDefinitions();
    for (std::uint32_t i = 0; i < definitions.size; ++i) {
        const RkProductInformation* const own = DefinitionAt(definitions, i).GetProductInformation();
        if (own == nullptr) {
            RaiseStrongAssert();
        }
        std::uint8_t differs = 0;
        if (own->IsSameFileAndCompatible(*information, &differs)) {
            if (modified != nullptr) {
                *modified = differs != 0;
            }
            return definitions.data[i];
        }
    }
    return RkgCountedPtr<RkProductDefinition>();
}

RkgCountedPtr<RkProductDefinition> RkModelFile::FindProductDefinitionByFileName(const RkString& fileName,
                                                                                bool* modified) {
    const InformationForFile information(fileName);
    return FindProductDefinition(information.Get(), modified);
}

RkgCountedPtr<RkProductOccurence> RkModelFile::FindProductOccurence(const RkProductInformation* information,
                                                                    bool* modified) {
    if (information == nullptr) {
        RaiseStrongAssert();
    }
    const RkProductOccurenceList& listed = ProductOccurences();
    for (std::uint32_t i = 0; i < listed.size; ++i) {
        RkgCountedPtr<RkProductOccurence> found = FindFrom(OccurrenceAt(listed, i), *information, modified, 0);
        if (found) {
            return found;
        }
    }
    return RkgCountedPtr<RkProductOccurence>();
}

RkgCountedPtr<RkProductOccurence> RkModelFile::FindProductOccurenceByFileName(const RkString& fileName,
                                                                              bool* modified) {
    const InformationForFile information(fileName);
    return FindProductOccurence(information.Get(), modified);
}
