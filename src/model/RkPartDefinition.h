#pragma once
// The geometric content of one part of the product tree: representation
// items, the annotation tree of its markups, the markups it holds besides
// the tree, views, drawings, feature-based
// entities, a box and, after a read, the tessellation it was made with.
// Members on other floors (see docs/layout.md): serialization/product.

#include <cstdint>

#include "base/RkStep.h"
#include "geometry/RkRepresentationItem.h"
#include "legacy/RkOldFeatureBasedEntity.h"
#include "model/RkAnnotationEntity.h"
#include "tessellation/RkProductTessellation.h"
#include "model/RkView.h"
#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgBox.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/core/RkgDefs.h"
#include "rkgeom/core/RkgKind.h"
#include "rkgeom/core/RkgOwnedPtr.h"
#include "visual/drawing/RkDrawing.h"

class RkReadParameters;
class RkgCountedObjectWithType;

class RkDeserialization;

class PALVEX_API RkPartDefinition : public RkStep {
public:
    using ItemList = RkgArray<RkgCountedPtr<RkRepresentationItem>>;
    using DrawingList = RkgArray<RkgCountedPtr<RkDrawing>>;
    using FeatureBasedList = RkgArray<RkgCountedPtr<RkOldFeatureBasedEntity>>;

    RkPartDefinition() noexcept;
    RkPartDefinition(const RkPartDefinition&) = delete;
    RkPartDefinition& operator=(const RkPartDefinition&) = delete;
    // Detaches the links of its markups and views first, so their former
    // targets no longer list them as fathers.
    ~RkPartDefinition() override;

    // 1000902, PRC 311.
    std::uint32_t GetType() const override;
    // The native record, written only for a stream bound to a model file:
    // base block, items, box, markups, views, drawings and tessellation. The
    // preparation is the PRC one.
    void Serialize(RkSerialization& stream) override;
    // The record without its type id (nothing unbound).
    void SerializeContent(RkSerialization& stream);
    // The record after its type id; 1, or 0 with the input status set.
    std::uint32_t Deserialize(RkDeserialization& stream) override;
    RKG_KIND_TEST(RkStep);
    std::uint32_t GetPRCType() const override;
    // Slot 17: the part-definition writer entry.
    std::uint32_t Write(void* argument) override;

    // PRC form 311, written inside the tree section of a model file or file
    // structure: without such a binding nothing is written and the output
    // fails. The own-format items travel in the extension block.
    void WritePRC(RkSerialization& stream) override;
    std::uint32_t PrepareWritePRC(RkSerializationWriteContext& context) override;
    // The caller has read the type code. 1, or 0 with a status set.
    std::uint32_t ReadPRC(RkDeserialization& stream) override;
    // The PRC preparation.
    void PrepareSerialize(RkSerializationWriteContext& context) override;
    // Objects kept in the program's own format beside the PRC content; an
    // entry may be null.
    RkgArray<RkgCountedPtr<RkStep>>& OwnFormatItems() noexcept { return ownFormatItems; }
    const RkgArray<RkgCountedPtr<RkStep>>& OwnFormatItems() const noexcept { return ownFormatItems; }

    // Slot 22. Null is ignored. With mark the item carries the adoption bit;
    // an item that carries it already is cloned and the clone appended.
    virtual void AddRepresentationItem(const RkgCountedPtr<RkRepresentationItem>& item, bool mark);
    // Slot 23: -1 for an index past the items, else 0. Feature-based entities
    // that no longer have a reason to exist leave the part with the item.
    virtual std::int32_t RemoveRepresentationItemAt(std::uint32_t index);
    // Slots 24 and 25: sums over the items.
    virtual std::uint32_t EntityCount() const;
    virtual std::uint32_t TessellatedEntityCount() const;
    // Slot 26.
    virtual void AddPointToBox(double x, double y, double z);
    // Slot 27: no effect.
    virtual void ReservedSlot();

    void CollectGeometries(RkgArray<RkgCountedObjectWithType*>& geometries);
    bool IsBoundingBoxValid() const noexcept;
    Box3& BoundingBox() noexcept { return box; }
    const Box3& BoundingBox() const noexcept { return box; }

    // Unique append.
    void AddAnnotationEntity(const RkgCountedPtr<RkAnnotationEntity>& entity);
    bool RemoveAnnotationEntity(const RkgCountedPtr<RkAnnotationEntity>& entity, bool pruneEmptySets);
    bool FindAnnotationEntityPath(const RkgCountedPtr<RkAnnotationEntity>& entity, RkgArray<std::uint32_t>& path) const;
    void GetAnnotationEntityByPath(RkgCountedPtr<RkAnnotationEntity>& out, const RkgArray<std::uint32_t>& path) const;
    bool GetAnnotationPath(const RkgCountedPtr<RkAnnotationEntity>& entity, RkgArray<std::uint32_t>& path) const {
        return FindAnnotationEntityPath(entity, path);
    }
    RkgCountedPtr<RkAnnotationEntity> GetAnnotationAtPath(const RkgArray<std::uint32_t>& path) const {
        RkgCountedPtr<RkAnnotationEntity> found;
        GetAnnotationEntityByPath(found, path);
        return found;
    }
    // The tree's markups in tree order, then the held ones it does not name.
    void CollectMarkups(RkMarkupList& markups, RkAnnotationEntityList* items) const;
    // Markups the part holds besides its annotation tree, named by an entity
    // or not: a read keeps here the markups of its block that no annotation
    // entity names, so they travel on save. Unique append; null is ignored.
    void AddMarkup(const RkgCountedPtr<RkMarkup>& markup);
    bool RemoveMarkup(const RkgCountedPtr<RkMarkup>& markup);
    const RkMarkupList& Markups() const noexcept { return markups; }
    void ClearMarkups() noexcept { markups.Clear(); }

    // 200 for null, else 0.
    std::uint32_t AddDrawing(const RkgCountedPtr<RkDrawing>& drawing);
    FeatureBasedList& FeatureBasedEntities() noexcept { return featureBasedEntities; }
    const FeatureBasedList& FeatureBasedEntities() const noexcept { return featureBasedEntities; }

    // Converts the items when the read asks for it, then tessellates them when
    // the read tessellates after reading. Answers the tessellation's result.
    std::uint32_t ProcessAfterRead(const RkReadParameters& parameters);
    // Tessellates the items as the read parameters' tessellation record asks,
    // keeping the new product tessellation on success; 0 when it asks for
    // none.
    std::uint32_t TessellateForRead(const RkReadParameters& parameters);
    // Unknown (-2) and error (5) empty the content; drawings and
    // feature-based entities stay. Other statuses do nothing.
    void SetLoadStatus(std::int32_t status);
    // The linked items of views and markups (only those targeting a topology
    // reference with topologyOnly), one reference each.
    void CollectTopologyLinks(RkgArray<RkgCountedPtr<RkMarkupLinkedItem>>& out, bool topologyOnly) const;
    std::uint32_t ConvertItems();

    const ItemList& RepresentationItems() const noexcept { return items; }
    // Counted assignment in the item's place; an index past the items raises
    // RkStrongAssertFailed.
    void ReplaceRepresentationItemAt(std::uint32_t index, const RkgCountedPtr<RkRepresentationItem>& item) {
        items[static_cast<std::int32_t>(index)] = item;
    }
    const RkAnnotationEntityList& AnnotationEntities() const noexcept { return annotationEntities; }
    const RkViewList& Views() const noexcept { return views; }
    void AddView(const RkgCountedPtr<RkView>& view) { views.Append(view); }
    const DrawingList& Drawings() const noexcept { return drawings; }
    // Every element released, capacity 0.
    void ClearDrawings() noexcept { drawings.Clear(); }
    void ClearAnnotationEntities() noexcept { annotationEntities.Clear(); }
    // Appends without looking for it first, for a caller that knows the
    // entity is not held.
    void AppendAbsentAnnotationEntity(const RkgCountedPtr<RkAnnotationEntity>& entity) {
        annotationEntities.Append(entity);
    }
    void ClearViews() noexcept { views.Clear(); }
    RkProductTessellation* GetTessellation() const noexcept { return tessellation.Get(); }
    // Takes the tessellation (a shared one is copied); null destroys it.
    void SetTessellation(RkProductTessellation* newTessellation) { tessellation = newTessellation; }

private:
    ItemList items;
    RkAnnotationEntityList annotationEntities;
    RkMarkupList markups;
    RkViewList views;
    Box3 box;
    RkgOwnedPtr<RkProductTessellation> tessellation;
    DrawingList drawings;
    FeatureBasedList featureBasedEntities;
    RkgArray<RkgCountedPtr<RkStep>> ownFormatItems;
};
