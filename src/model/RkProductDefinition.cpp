#include "model/RkProductDefinition.h"

#include <algorithm>
#include <utility>

#include "base/RkGraphics.h"
#include "base/RkTypeIds.h"
#include "model/annotations/RkAnnotationHolder.h"
#include "base/util/RkCountedListRemoval.h"
#include "model/options/RkProductInformationGeneric.h"
#include "base/util/RkWalkDepth.h"
#include "model/options/RkReadParameters.h"
#include "base/hooks/RkWriterEntries.h"
#include "rkgeom/core/RkgBoxHelpers.h"
#include "rkgeom/core/RkStrongAssertFailed.h"
#include "model/structure/TessellateDefinitionItems.h"
#include "topology/swap/SwapOutEntity.h"
#include "visual/drawing/RkDrawing.h"

using palvex::detail::CheckWalkDepth;

namespace {

using ItemPtr = RkgCountedPtr<RkProductRelationshipItem>;
using ItemPtrList = RkgArray<ItemPtr>;

template <class T>
void MoveArray(RkgArray<T>& target, RkgArray<T>& source) {
    if (&target == &source) {
        return;
    }
    target.Clear();
    std::swap(target.data, source.data);
    std::swap(target.size, source.size);
    std::swap(target.capacity, source.capacity);
}

bool IsValidBox(const Box3& box) {
    return box.max.x >= box.min.x && box.max.y >= box.min.y && box.max.z >= box.min.z;
}

RkProductDefinition* AsDefinition(RkStep* entity) {
    return entity != nullptr && entity->IsOfType(kRkProductDefinitionType) ? static_cast<RkProductDefinition*>(entity)
                                                                            : nullptr;
}

bool ListsItem(const ItemPtrList& list, const RkMemoryManageableObject* object) {
    for (std::uint32_t i = 0; i < list.size; ++i) {
        if (list.data[i].GetPointer() == object) {
            return true;
        }
    }
    return false;
}

// A relationship whose son is content of the unloaded tree: a son without
// product information, or an internal one.
bool IsInternalRelationship(const RkMemoryManageableObject& target) {
    if (!target.IsOfType(kRkProductRelationshipType)) {
        return false;
    }
    const RkProductDefinition* son =
        RkProductDefinition::SonDefinition(static_cast<const RkProductRelationship&>(target));
    return son != nullptr &&
           (son->GetProductInformation() == nullptr ||
            (son->Status().flags & RkProductStatus::kInternalFlag) != 0);
}

// A link that leads into a definition's own content and carries no further
// link of its own.
bool LeadsIntoContent(const RkProductRelationshipItem& item) {
    if (item.GetLinkedEntity() != nullptr || item.GetTarget() == nullptr) {
        return false;
    }
    const RkMemoryManageableObject& target = *item.GetTarget();
    return target.IsOfType(kRkRepresentationItemType) || target.IsOfType(kRkReferenceOnTopoItemType) ||
           target.IsOfType(kRkMarkupType) || IsInternalRelationship(target);
}

void RemoveItems(RkProductRelationship& relationship, const ItemPtrList& list) {
    for (std::uint32_t i = 0; i < list.size; ++i) {
        relationship.RemoveItem(list.data[i]);
    }
}

// The links of the grandfathers that continue the father's removed links:
// they target the father's relationship and carry one removed link as their
// linked entity.
void CutUpward(RkProductDefinition& father, const RkProductRelationship& relationship, const ItemPtrList& removed,
               std::uint32_t level) {
    CheckWalkDepth(level);
    const RkProductDefinition::FatherList& grandfathers = father.Fathers();
    for (std::uint32_t g = 0; g < grandfathers.size; ++g) {
        RkProductDefinition* const grandfather = AsDefinition(grandfathers.data[g].GetPointer());
        if (grandfather == nullptr) {
            continue;
        }
        const RkProductDefinition::SonList& sons = grandfather->Sons();
        for (std::uint32_t s = 0; s < sons.size; ++s) {
            RkProductRelationship& upper = *sons[static_cast<std::int32_t>(s)];
            if (RkProductDefinition::SonDefinition(upper) != &father) {
                continue;
            }
            ItemPtrList continued;
            const auto& items = upper.Items();
            for (std::uint32_t i = 0; i < items.size; ++i) {
                const RkProductRelationshipItem& item = *items.data[i];
                if (item.GetTarget() == &relationship && ListsItem(removed, item.GetLinkedEntity())) {
                    continued.Append(items.data[i]);
                }
            }
            CutUpward(*grandfather, upper, continued, level + 1);
            RemoveItems(upper, continued);
        }
    }
}

}  // namespace

RkProductDefinition::RkProductDefinition() : RkProductDefinition(nullptr) {}

RkProductDefinition::RkProductDefinition(RkProductInformation* information) {
    Box3InitEmpty(box);
    productInformation = information != nullptr ? information : new RkProductInformationGeneric();
}

RkProductDefinition::~RkProductDefinition() {
    palvex::detail::DetachAnnotationLinks(annotationEntities, views);
}

std::uint32_t RkProductDefinition::GetType() const { return kRkProductDefinitionType; }

RKG_DEFINE_KIND_TEST(RkProductDefinition, kRkProductDefinitionType)

std::uint32_t RkProductDefinition::Write(void* argument) {
    return CallWriterEntry(kRkProductDefinitionWriter, this, argument);
}

RkProductDefinition* RkProductDefinition::SonDefinition(const RkProductRelationship& relationship) {
    return AsDefinition(relationship.GetRelatedDefinition());
}

void RkProductDefinition::AddRepresentationItem(const RkgCountedPtr<RkRepresentationItem>& item) {
    items.Append(item);
}

std::uint32_t RkProductDefinition::EntityCount() const {
    return palvex::detail::SumItemCounts(items, &RkRepresentationItem::EntityCount);
}

std::uint32_t RkProductDefinition::TessellatedEntityCount() const {
    return palvex::detail::SumItemCounts(items, &RkRepresentationItem::TessellatedEntityCount);
}

RkProductDefinition::FatherList& RkProductDefinition::Fathers() { return fathers; }

std::uint32_t RkProductDefinition::Depth() const { return DepthAt(0); }

std::uint32_t RkProductDefinition::DepthAt(std::uint32_t level) const {
    CheckWalkDepth(level);
    if (fathers.size == 0) {
        return 0;
    }
    std::uint32_t deepest = 0;
    for (std::uint32_t i = 0; i < fathers.size; ++i) {
        if (const RkProductDefinition* father = AsDefinition(fathers[static_cast<std::int32_t>(i)].GetPointer())) {
            deepest = std::max(deepest, father->DepthAt(level + 1));
        }
    }
    return 1 + deepest;
}

void RkProductDefinition::AddSon(const RkgCountedPtr<RkProductRelationship>& relationship) {
    RkProductDefinition* const son = SonDefinition(*relationship);
    if (son == nullptr) {
        RaiseStrongAssert();
    }
    son->AddFather(RkgCountedPtr<RkStep>(this));
    sons.Append(relationship);
}

void RkProductDefinition::AddFather(const RkgCountedPtr<RkStep>& father) {
    if (father.IsNull() ||
        (!father->IsOfType(kRkProductDefinitionType) && !father->IsOfType(kRkImportedSolidType))) {
        return;
    }
    fathers.AppendUnique(father);
}

void RkProductDefinition::ClearSons() { sons.Clear(); }

void RkProductDefinition::ClearFathers() { fathers.Clear(); }

void RkProductDefinition::RemoveSon(const RkgCountedPtr<RkProductRelationship>& relationship) {
    if (RkProductDefinition* son = SonDefinition(*relationship)) {
        son->RemoveFather(this);
    }
    palvex::detail::RemoveCountedPtr(sons, relationship.GetPointer());
}

void RkProductDefinition::RemoveFather(const RkStep* father) {
    palvex::detail::RemoveCountedPtr(fathers, father);
}

RkProductDefinition::FeatureList& RkProductDefinition::Features() { return features; }
const RkProductDefinition::FeatureList& RkProductDefinition::Features() const { return features; }

RkProductDefinition::TopologyReferenceList& RkProductDefinition::TopologyReferences() { return topologyReferences; }
const RkProductDefinition::TopologyReferenceList& RkProductDefinition::TopologyReferences() const {
    return topologyReferences;
}

void RkProductDefinition::AddFilter(RkgCountedPtr<RkFilter> filter) { filters.AppendUnique(filter); }

RkProductDefinition::FilterList& RkProductDefinition::Filters() { return filters; }

std::uint32_t RkProductDefinition::ModellerType() const {
    if (productInformation.IsNull()) {
        RaiseStrongAssert();
    }
    return productInformation->ModellerType();
}

void RkProductDefinition::ReservedSlot() {}

bool RkProductDefinition::IsContainer(std::uint8_t* isDefault) const {
    if (isDefault != nullptr) {
        *isDefault = (status.flags & RkProductStatus::kDefaultFlag) != 0 ? 1 : 0;
    }
    return (status.flags & RkProductStatus::kContainerFlag) != 0;
}

bool RkProductDefinition::IsConfig(std::uint8_t* isDefault) const {
    if (isDefault != nullptr) {
        *isDefault = (status.flags & RkProductStatus::kDefaultFlag) != 0 ? 1 : 0;
    }
    return (status.flags & RkProductStatus::kConfigurationFlag) != 0;
}

std::uint32_t RkProductDefinition::AddDrawing(const RkgCountedPtr<RkDrawing>& drawing) {
    if (drawing.IsNull()) {
        return 200;
    }
    drawings.Append(drawing);
    return 0;
}

void RkProductDefinition::AddAnnotationEntity(const RkgCountedPtr<RkAnnotationEntity>& entity) {
    annotationEntities.AppendUnique(entity);
}

bool RkProductDefinition::RemoveAnnotationEntity(const RkgCountedPtr<RkAnnotationEntity>& entity,
                                                 bool pruneEmptySets) {
    return palvex::detail::RemoveAnnotationEntity(annotationEntities, entity.GetPointer(), pruneEmptySets);
}

bool RkProductDefinition::FindAnnotationEntityPath(const RkgCountedPtr<RkAnnotationEntity>& entity,
                                                   RkgArray<std::uint32_t>& path) const {
    return palvex::detail::FindAnnotationEntityPath(annotationEntities, entity.GetPointer(), path);
}

void RkProductDefinition::GetAnnotationEntityByPath(RkgCountedPtr<RkAnnotationEntity>& out,
                                                    const RkgArray<std::uint32_t>& path) const {
    palvex::detail::GetAnnotationEntityByPath(annotationEntities, out, path);
}

void RkProductDefinition::CollectMarkups(RkMarkupList& markups) const {
    palvex::detail::CollectTreeMarkups(annotationEntities, markups, nullptr);
}

void RkProductDefinition::AddPointToBox(double x, double y, double z) { Box3AddPoint(box, Point3(x, y, z), true); }

void RkProductDefinition::ResetBoundingBox() noexcept { Box3InitEmpty(box); }

bool RkProductDefinition::IsBoundingBoxValid() const noexcept { return IsValidBox(box); }

void RkProductDefinition::SetBoundingBoxFlag(bool /*flag*/) {}

bool RkProductDefinition::HasInvalidContentBox(std::uint32_t level) const {
    CheckWalkDepth(level);
    if (items.size != 0 && !IsValidBox(box)) {
        return true;
    }
    for (std::uint32_t i = 0; i < sons.size; ++i) {
        const RkProductDefinition* son = SonDefinition(*sons[static_cast<std::int32_t>(i)]);
        if (son != nullptr && son->HasInvalidContentBox(level + 1)) {
            return true;
        }
    }
    return false;
}

void RkProductDefinition::ComputeBoundingBox(Box3& out) const { ComputeBoundingBoxAt(out, 0); }

void RkProductDefinition::ComputeBoundingBoxAt(Box3& out, std::uint32_t level) const {
    CheckWalkDepth(level);
    if (items.size != 0 && !IsValidBox(box)) {
        Box3InitEmpty(out);
        return;
    }
    Box3 running = box;
    for (std::uint32_t i = 0; i < sons.size; ++i) {
        const RkProductRelationship& relationship = *sons[static_cast<std::int32_t>(i)];
        const RkProductDefinition* son = SonDefinition(relationship);
        if (son == nullptr) {
            RaiseStrongAssert();
        }
        if (son->HasInvalidContentBox(level + 1)) {
            Box3InitEmpty(out);
            return;
        }
        Box3 sonBox;
        son->ComputeBoundingBoxAt(sonBox, level + 1);
        Point3 corners[8];
        if (Box3Corners(sonBox, corners) != 0) {
            continue;  // no content, nothing to add
        }
        const RkCartesianTransformation3d* placement = relationship.GetPlacement();
        const std::uint32_t cornerCount = placement != nullptr ? 8 : 1;
        for (std::uint32_t c = 0; c < cornerCount; ++c) {
            Point3 corner = corners[c];
            if (placement != nullptr) {
                double xyz[3] = {corner.x, corner.y, corner.z};
                placement->TransformPoint(xyz, true);
                corner = Point3(xyz[0], xyz[1], xyz[2]);
            }
            Box3AddPoint(running, corner, true);
        }
        if (placement == nullptr) {
            Box3AddPoint(running, sonBox.max, true);
        }
    }
    out = running;
}

double RkProductDefinition::DoubleValue1() const {
    return productInformation ? productInformation->DoubleValue1() : RkProductInformation::DefaultDoubleValue1();
}

double RkProductDefinition::DoubleValue2() const {
    return productInformation ? productInformation->DoubleValue2() : RkProductInformation::DefaultDoubleValue2();
}

double RkProductDefinition::Unit() const {
    return productInformation ? productInformation->Unit() : RkProductInformation::DefaultUnit();
}

double RkProductDefinition::DoubleValue16() const {
    return productInformation ? productInformation->DoubleValue16() : RkProductInformation::DefaultDoubleValue16();
}

bool RkProductDefinition::HasNoEntities() const { return HasNoEntitiesAt(0); }

bool RkProductDefinition::HasNoEntitiesAt(std::uint32_t level) const {
    CheckWalkDepth(level);
    if (!productInformation || status.status < 0) {
        return false;
    }
    for (std::uint32_t i = 0; i < items.size; ++i) {
        if (items[static_cast<std::int32_t>(i)]->EntityCount() != 0) {
            return false;
        }
    }
    for (std::uint32_t i = 0; i < sons.size; ++i) {
        const RkProductDefinition* son = SonDefinition(*sons[static_cast<std::int32_t>(i)]);
        if (son == nullptr) {
            RaiseStrongAssert();
        }
        if (!son->HasNoEntitiesAt(level + 1)) {
            return false;
        }
    }
    return true;
}

bool RkProductDefinition::HasNoDrawingContent() const {
    if (!productInformation || status.status < 0) {
        return false;
    }
    for (std::uint32_t i = 0; i < drawings.size; ++i) {
        if (drawings[static_cast<std::int32_t>(i)]->EntityCount() != 0) {
            return false;
        }
    }
    return true;
}

bool RkProductDefinition::HasNoContent() const { return HasNoEntities() && HasNoDrawingContent(); }

bool RkProductDefinition::IsNotInError() const {
    return productInformation && status.status != RkProductStatus::kError;
}

void RkProductDefinition::UpdateAfterLoad(const RkReadParameters& parameters,
                                          RkgArray<RkgCountedPtr<RkProductDefinition>>* modified) {
    if (modified != nullptr && productInformation && productInformation->IsFileModified()) {
        modified->AppendUnique(RkgCountedPtr<RkProductDefinition>(this));
    }
    status.UpdateAfterLoad(parameters);
    if (productInformation) {
        const RkString name = *productInformation->GetFileName();
        productInformation->SetFileNameAndStat(name);
    }
}

void RkProductDefinition::SetLoadStatus(std::int32_t newStatus) {
    if ((newStatus != RkProductStatus::kUnknown && newStatus != RkProductStatus::kError) ||
        newStatus == status.status) {
        return;
    }
    status.SetStatus(newStatus);
    CutLinksIntoContent();
    items.Clear();
    topologyReferences.Clear();
    views.Clear();
    palvex::detail::RemoveAllAnnotationEntities(annotationEntities);
    Box3InitEmpty(box);
    filters.Clear();
    tessellation = nullptr;
    if (newStatus == RkProductStatus::kError) {
        ClearSons();
        return;
    }
    for (std::uint32_t i = 0; i < sons.size;) {
        const RkgCountedPtr<RkProductRelationship> relationship = sons[static_cast<std::int32_t>(i)];
        const RkProductDefinition* son = SonDefinition(*relationship);
        if (son != nullptr && (son->Status().flags & RkProductStatus::kInternalFlag) != 0) {
            RemoveSon(relationship);
            continue;
        }
        ++i;
    }
}

void RkProductDefinition::CutLinksIntoContent() {
    for (std::uint32_t f = 0; f < fathers.size; ++f) {
        RkProductDefinition* const father = AsDefinition(fathers.data[f].GetPointer());
        if (father == nullptr) {
            continue;
        }
        const SonList& fatherSons = father->Sons();
        for (std::uint32_t s = 0; s < fatherSons.size; ++s) {
            RkProductRelationship& relationship = *fatherSons[static_cast<std::int32_t>(s)];
            if (SonDefinition(relationship) != this) {
                continue;
            }
            ItemPtrList removed;
            const auto& links = relationship.Items();
            for (std::uint32_t i = 0; i < links.size; ++i) {
                if (links.data[i] && LeadsIntoContent(*links.data[i])) {
                    removed.Append(links.data[i]);
                }
            }
            for (std::uint32_t i = 0; i < removed.size; ++i) {
                removed.data[i]->SetTarget(nullptr);
            }
            CutUpward(*father, relationship, removed, 1);
            RemoveItems(relationship, removed);
        }
    }
}

RkgCountedPtr<RkProductDefinition> RkProductDefinition::FindByProductInformation(
    const RkProductInformation& information, std::uint8_t* modified) {
    return RkgCountedPtr<RkProductDefinition>(FindAt(information, modified, 0));
}

// The walk hands up a plain address: the definition stays held by the
// relationship that reached it (the one searched, by its caller), and only
// the search's result takes a reference.
RkProductDefinition* RkProductDefinition::FindAt(const RkProductInformation& information, std::uint8_t* modified,
                                                 std::uint32_t level) {
    CheckWalkDepth(level);
    if (productInformation.IsNull()) {
        RaiseStrongAssert();
    }
    if (productInformation->IsSameFileAndCompatible(information, modified)) {
        return this;
    }
    for (std::uint32_t i = 0; i < sons.size; ++i) {
        RkProductDefinition* son = SonDefinition(*sons[static_cast<std::int32_t>(i)]);
        if (son == nullptr) {
            RaiseStrongAssert();
        }
        if (RkProductDefinition* const found = son->FindAt(information, modified, level + 1)) {
            return found;
        }
    }
    return nullptr;
}

RkgCountedPtr<RkProductDefinition> RkProductDefinition::FindByFile(const RkString& path, std::uint8_t* modified) {
    RkProductInformationGeneric information;
    information.SetFileNameAndStat(path);
    return FindByProductInformation(information, modified);
}

std::uint32_t RkProductDefinition::TessellateAfterRead(const RkReadParameters& parameters) {
    if (parameters.Tessellation.TessellateAfterRead == 0) {
        return 0;
    }
    std::uint32_t result = 0;
    if (tessellation) {
        result = TessellateProductDefinitionItems(*tessellation, *this, 0);
    } else {
        auto* made = new RkProductTessellation();
        made->Record() = parameters.Tessellation;
        result = TessellateProductDefinitionItems(*made, *this, 0);
        if (result == 0) {
            tessellation = made;
        } else {
            delete made;
        }
    }
    if (parameters.Tessellation.ReadMode == 1) {
        for (std::uint32_t i = 0; i < items.size; ++i) {
            SwapOutEntityTree(items[static_cast<std::int32_t>(i)].GetPointer(), true);
        }
    }
    return result;
}

std::uint32_t RkProductDefinition::TakeContentFrom(RkProductDefinition& source) {
    if (&source == this) {
        return 0;
    }
    if (const RkSpecificBaseData* record = source.GetSpecificBaseData()) {
        SetSpecificBaseData(new RkSpecificBaseData(*record));
    }
    if (source.GetAdditionalDataList() != nullptr) {
        SetAdditionalDataList(source.CloneAdditionalDataList());
    }
    MoveArray(items, source.items);
    for (std::uint32_t i = 0; i < source.sons.size; ++i) {
        AddSon(source.sons[static_cast<std::int32_t>(i)]);
    }
    source.ClearSons();
    MoveArray(features, source.features);
    MoveArray(annotationEntities, source.annotationEntities);
    MoveArray(views, source.views);
    MoveArray(topologyReferences, source.topologyReferences);
    box = source.box;
    if (source.productInformation &&
        (!productInformation || !productInformation->IsSameFileAndCompatible(*source.productInformation, nullptr))) {
        productInformation = source.productInformation.Detach();
    }
    MoveArray(filters, source.filters);
    tessellation = source.tessellation.Detach();
    return 0;
}
