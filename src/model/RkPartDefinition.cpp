#include "model/RkPartDefinition.h"

#include "base/RkGraphics.h"
#include "base/RkReferenceOnTopoItem.h"
#include "base/RkTypeIds.h"
#include "model/structure/RkAdoptedItem.h"
#include "model/annotations/RkAnnotationHolder.h"
#include "base/util/RkCountedListRemoval.h"
#include "model/structure/RkBrepConversionOptions.h"
#include "model/options/RkReadParameters.h"
#include "base/hooks/RkWriterEntries.h"
#include "rkgeom/core/RkgBoxHelpers.h"
#include "model/structure/TessellateDefinitionItems.h"
#include "topology/swap/SwapOutEntity.h"
#include "visual/drawing/RkDrawing.h"

namespace {

bool ListsResultItem(const RkOldFeatureBasedEntity& entity, const RkRepresentationItem* item) {
    return entity.ResultItems().Find(RkgCountedPtr<RkRepresentationItem>(const_cast<RkRepresentationItem*>(item))) >= 0;
}

bool TargetsTopology(const RkMarkupLinkedItem& link) {
    const RkPRCAllBase* target = link.GetMainTarget();
    return target != nullptr && target->IsOfType(kRkReferenceOnTopoItemType);
}

void AppendLinks(RkPRCAllBase& holder, RkgArray<RkgCountedPtr<RkMarkupLinkedItem>>& out, bool topologyOnly) {
    std::uint32_t count = 0;
    RkgCountedPtr<RkMarkupLinkedItem>* const links = holder.GetLinkedItems(count);
    for (std::uint32_t i = 0; links != nullptr && i < count; ++i) {
        RkMarkupLinkedItem* const link = links[i].GetPointer();
        if (link == nullptr || (topologyOnly && !TargetsTopology(*link))) {
            continue;
        }
        out.Append(links[i]);
    }
}

}  // namespace

RkPartDefinition::RkPartDefinition() noexcept { Box3InitEmpty(box); }

RkPartDefinition::~RkPartDefinition() {
    palvex::detail::DetachAnnotationLinks(annotationEntities, views, &markups);
}

std::uint32_t RkPartDefinition::GetType() const { return kRkPartDefinitionType; }

RKG_DEFINE_KIND_TEST(RkPartDefinition, kRkPartDefinitionType)

std::uint32_t RkPartDefinition::GetPRCType() const { return 311; }

std::uint32_t RkPartDefinition::Write(void* argument) {
    return CallWriterEntry(kRkPartDefinitionWriter, this, argument);
}

void RkPartDefinition::AddRepresentationItem(const RkgCountedPtr<RkRepresentationItem>& item, bool mark) {
    if (item.IsNull()) {
        return;
    }
    if (item->GetSpecificBaseData() == nullptr) {
        item->SetSpecificBaseData(new RkSpecificBaseData());
    }
    items.Append(mark ? palvex::detail::AdoptedItem(item) : item);
}

std::int32_t RkPartDefinition::RemoveRepresentationItemAt(std::uint32_t index) {
    if (index >= items.size) {
        return -1;
    }
    const RkgCountedPtr<RkRepresentationItem> item = items[static_cast<std::int32_t>(index)];
    for (std::uint32_t i = 0; i < featureBasedEntities.size;) {
        RkOldFeatureBasedEntity& entity = *featureBasedEntities[static_cast<std::int32_t>(i)];
        const bool isResult = ListsResultItem(entity, item.GetPointer());
        const std::uint32_t answer = entity.RemoveResultItem(item, isResult ? 0 : 1);
        if (isResult && answer == 1) {
            palvex::detail::RemoveCountedPtrAt(featureBasedEntities, i);
            continue;
        }
        ++i;
    }
    palvex::detail::RemoveCountedPtrAt(items, index);
    items.SetCapacity(items.size);
    featureBasedEntities.SetCapacity(featureBasedEntities.size);
    return 0;
}

std::uint32_t RkPartDefinition::EntityCount() const {
    return palvex::detail::SumItemCounts(items, &RkRepresentationItem::EntityCount);
}

std::uint32_t RkPartDefinition::TessellatedEntityCount() const {
    return palvex::detail::SumItemCounts(items, &RkRepresentationItem::TessellatedEntityCount);
}

void RkPartDefinition::AddPointToBox(double x, double y, double z) { Box3AddPoint(box, Point3(x, y, z), true); }

void RkPartDefinition::ReservedSlot() {}

void RkPartDefinition::CollectGeometries(RkgArray<RkgCountedObjectWithType*>& geometries) {
    for (std::uint32_t i = 0; i < items.size; ++i) {
        items[static_cast<std::int32_t>(i)]->CollectGeometries(geometries);
    }
}

bool RkPartDefinition::IsBoundingBoxValid() const noexcept {
    return box.max.x >= box.min.x && box.max.y >= box.min.y && box.max.z >= box.min.z;
}

void RkPartDefinition::AddAnnotationEntity(const RkgCountedPtr<RkAnnotationEntity>& entity) {
    annotationEntities.AppendUnique(entity);
}

bool RkPartDefinition::RemoveAnnotationEntity(const RkgCountedPtr<RkAnnotationEntity>& entity, bool pruneEmptySets) {
    return palvex::detail::RemoveAnnotationEntity(annotationEntities, entity.GetPointer(), pruneEmptySets);
}

bool RkPartDefinition::FindAnnotationEntityPath(const RkgCountedPtr<RkAnnotationEntity>& entity,
                                                RkgArray<std::uint32_t>& path) const {
    return palvex::detail::FindAnnotationEntityPath(annotationEntities, entity.GetPointer(), path);
}

void RkPartDefinition::GetAnnotationEntityByPath(RkgCountedPtr<RkAnnotationEntity>& out,
                                                 const RkgArray<std::uint32_t>& path) const {
    palvex::detail::GetAnnotationEntityByPath(annotationEntities, out, path);
}

void RkPartDefinition::CollectMarkups(RkMarkupList& out, RkAnnotationEntityList* entities) const {
    palvex::detail::CollectTreeMarkups(annotationEntities, out, entities, &markups);
}

void RkPartDefinition::AddMarkup(const RkgCountedPtr<RkMarkup>& markup) { palvex::detail::HoldMarkup(markups, markup); }

bool RkPartDefinition::RemoveMarkup(const RkgCountedPtr<RkMarkup>& markup) {
    const std::int32_t at = markups.Find(markup);
    if (at < 0) {
        return false;
    }
    palvex::detail::RemoveCountedPtrAt(markups, static_cast<std::uint32_t>(at));
    return true;
}

std::uint32_t RkPartDefinition::AddDrawing(const RkgCountedPtr<RkDrawing>& drawing) {
    if (drawing.IsNull()) {
        return 200;
    }
    drawings.Append(drawing);
    return 0;
}

std::uint32_t RkPartDefinition::ProcessAfterRead(const RkReadParameters& parameters) {
    if (parameters.StandardOptions.OptionNumber2 != 0) {
        ConvertItems();
    }
    if (parameters.Tessellation.TessellateAfterRead == 0) {
        return 0;
    }
    const std::uint32_t result = TessellateForRead(parameters);
    if (parameters.Tessellation.ReadMode == 1) {
        for (std::uint32_t i = 0; i < items.size; ++i) {
            SwapOutEntityTree(items[static_cast<std::int32_t>(i)].GetPointer(), true);
        }
    }
    return result;
}

std::uint32_t RkPartDefinition::TessellateForRead(const RkReadParameters& parameters) {
    if (parameters.Tessellation.TessellateAfterRead == 0) {
        return 0;
    }
    auto* made = new RkProductTessellation();
    made->Record() = parameters.Tessellation;
    const std::uint32_t result = TessellatePartDefinitionItems(*made, *this);
    if (result == 0) {
        tessellation = made;
    } else {
        delete made;
    }
    return result;
}

void RkPartDefinition::CollectTopologyLinks(RkgArray<RkgCountedPtr<RkMarkupLinkedItem>>& out,
                                            bool topologyOnly) const {
    for (std::uint32_t i = 0; i < views.size; ++i) {
        AppendLinks(*views[static_cast<std::int32_t>(i)], out, topologyOnly);
    }
    RkMarkupList all;
    CollectMarkups(all, nullptr);
    for (std::uint32_t i = 0; i < all.size; ++i) {
        AppendLinks(*all[static_cast<std::int32_t>(i)], out, topologyOnly);
    }
}

std::uint32_t RkPartDefinition::ConvertItems() {
    RkBrepConversionOptions options;
    options.updateUVDomains = options.createUVCurves = options.rebuildThroughKitIfFlagged = options.forceKitRebuild = 1;
    options.repairUVCurvesThroughKit = options.computeUVCurves = options.unshareGeometry = 1;
    options.approximationFlag1 = options.unitizeUVDomains = 0;
    options.tolerance = options.unitScale = options.targetScale = 0.0;
    options.approximationMode1 = options.approximationMode2 = 3;

    RkgArray<RkgCountedPtr<RkMarkupLinkedItem>> links;
    CollectTopologyLinks(links, true);
    RkgArray<RkgCountedPtr<RkReferenceOnTopoItem>> references;
    for (std::uint32_t i = 0; i < links.size; ++i) {
        references.Append(RkgCountedPtr<RkReferenceOnTopoItem>(
            static_cast<RkReferenceOnTopoItem*>(links.data[i]->GetMainTarget())));
    }
    RkgArray<RkgCountedPtr<RkgCountedObjectWithType>> results;
    if (featureBasedEntities.size == 0) {
        RkgArray<RkRepresentationItem*> listed;
        for (std::uint32_t i = 0; i < items.size; ++i) {
            items[static_cast<std::int32_t>(i)]->CollectItems(listed);
        }
        for (std::uint32_t i = 0; i < listed.size; ++i) {
            listed.data[i]->Convert(options, references, results);
        }
        return 0;
    }
    for (std::uint32_t i = 0; i < featureBasedEntities.size; ++i) {
        featureBasedEntities[static_cast<std::int32_t>(i)]->Convert(options, references, results);
    }
    return 0;
}

void RkPartDefinition::SetLoadStatus(std::int32_t status) {
    if (status != -2 && status != 5) {
        return;
    }
    items.Clear();
    views.Clear();
    palvex::detail::RemoveAllAnnotationEntities(annotationEntities);
    markups.Clear();
    Box3InitEmpty(box);
    tessellation = nullptr;
}
