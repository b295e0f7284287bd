#pragma once
// One node of the product-definition tree that readers build before the
// model file turns it into occurrences: its own content, the relationships
// to its son definitions, the entities that use it, its product information,
// its load status and, after a read, its tessellation.
// Members on other floors (see docs/layout.md): serialization/product.

#include <cstdint>

#include "base/RkReferenceOnTopoItem.h"
#include "base/RkStep.h"
#include "base/RkString.h"
#include "geometry/RkRepresentationItem.h"
#include "geometry/features/RkFeature.h"
#include "model/RkAnnotationEntity.h"
#include "visual/RkFilter.h"
#include "model/standards/RkNorme.h"
#include "model/structure/RkOwnedCopies.h"
#include "model/RkProductInformation.h"
#include "model/RkProductRelationship.h"
#include "model/structure/RkProductStatus.h"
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

// Fathers and sons are counted both ways, so a definition tree is a cycle of
// references: the model file clears fathers and sons before it lets go of its
// definitions, and a tree built outside a model must do the same.
class RkDeserialization;

class PALVEX_API RkProductDefinition : public RkStep {
public:
    using ItemList = RkgArray<RkgCountedPtr<RkRepresentationItem>>;
    using SonList = RkgArray<RkgCountedPtr<RkProductRelationship>>;
    using FatherList = RkgArray<RkgCountedPtr<RkStep>>;
    using FeatureList = RkgArray<RkgCountedPtr<RkFeature>>;
    using TopologyReferenceList = RkgArray<RkgCountedPtr<RkReferenceOnTopoItem>>;
    using FilterList = RkgArray<RkgCountedPtr<RkFilter>>;
    using DrawingList = RkgArray<RkgCountedPtr<RkDrawing>>;

    // A new generic product information.
    RkProductDefinition();
    // Takes the information over (a shared one is cloned); null gives a new
    // generic one.
    explicit RkProductDefinition(RkProductInformation* information);
    RkProductDefinition(const RkProductDefinition&) = delete;
    RkProductDefinition& operator=(const RkProductDefinition&) = delete;
    // Detaches the links of its markups and views; fathers and sons are left
    // to the owner.
    ~RkProductDefinition() override;

    // 1000045; PRC 0 (never a PRC entity of its own).
    std::uint32_t GetType() const override;
    // The native record, written only for a stream bound to a model file
    // that lists the definition; sons travel as positions in that list.
    void PrepareSerialize(RkSerializationWriteContext& context) override;
    void Serialize(RkSerialization& stream) override;
    // The record after its type id; 1, or 0 with the input status set.
    std::uint32_t Deserialize(RkDeserialization& stream) override;
    RKG_KIND_TEST(RkStep);
    // Slot 17: the product-definition writer entry.
    std::uint32_t Write(void* argument) override;

    // Slot 22: plain append.
    virtual void AddRepresentationItem(const RkgCountedPtr<RkRepresentationItem>& item);
    virtual std::uint32_t EntityCount() const;
    virtual std::uint32_t TessellatedEntityCount() const;
    virtual FatherList& Fathers();
    // 0 without fathers, else 1 + the deepest product-definition father.
    virtual std::uint32_t Depth() const;
    // Raises RkStrongAssertFailed when the relationship has no son definition.
    virtual void AddSon(const RkgCountedPtr<RkProductRelationship>& relationship);
    // Product definitions and imported solids only, once each.
    virtual void AddFather(const RkgCountedPtr<RkStep>& father);
    virtual void ClearSons();
    virtual void ClearFathers();
    virtual void RemoveSon(const RkgCountedPtr<RkProductRelationship>& relationship);
    virtual void RemoveFather(const RkStep* father);
    virtual FeatureList& Features();
    virtual const FeatureList& Features() const;
    virtual TopologyReferenceList& TopologyReferences();
    virtual const TopologyReferenceList& TopologyReferences() const;
    virtual void AddFilter(RkgCountedPtr<RkFilter> filter);
    virtual FilterList& Filters();
    virtual std::uint32_t ModellerType() const;
    virtual void ReservedSlot();
    virtual bool IsContainer(std::uint8_t* isDefault) const;
    virtual bool IsConfig(std::uint8_t* isDefault) const;

    // 200 for null, else 0.
    std::uint32_t AddDrawing(const RkgCountedPtr<RkDrawing>& drawing);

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
    void CollectMarkups(RkMarkupList& markups) const;
    void AddView(const RkgCountedPtr<RkView>& view) { views.Append(view); }

    void AddPointToBox(double x, double y, double z);
    void ResetBoundingBox() noexcept;
    bool IsBoundingBoxValid() const noexcept;
    // The own box grown by every son's box, all eight corners placed; empty
    // when some definition at or below holds items with an invalid own box.
    void ComputeBoundingBox(Box3& out) const;
    void SetBoundingBoxFlag(bool flag);
    Box3& BoundingBox() noexcept { return box; }
    const Box3& BoundingBox() const noexcept { return box; }

    double DoubleValue1() const;
    double DoubleValue2() const;
    double Unit() const;
    double DoubleValue16() const;

    bool HasNoEntities() const;
    bool HasNoDrawingContent() const;
    bool HasNoContent() const;
    bool IsNotInError() const;

    RkProductStatus& Status() noexcept { return status; }
    const RkProductStatus& Status() const noexcept { return status; }
    void SetLoaded() noexcept { status.SetLoaded(); }
    void UpdateAfterLoad(const RkReadParameters& parameters, RkgArray<RkgCountedPtr<RkProductDefinition>>* modified);
    // Unknown (-2) and error (5) unload the content and cut the links that
    // the fathers' relationships make into it.
    void SetLoadStatus(std::int32_t newStatus);

    RkgCountedPtr<RkProductDefinition> FindByProductInformation(const RkProductInformation& information,
                                                                std::uint8_t* modified);
    RkgCountedPtr<RkProductDefinition> FindByFile(const RkString& path, std::uint8_t* modified);

    std::uint32_t TessellateAfterRead(const RkReadParameters& parameters);
    // The end step of a native read given the caller's read parameters.
    std::uint32_t FinishRead(const RkReadParameters& parameters) { return TessellateAfterRead(parameters); }
    // Moves the source's content here; fathers, drawings, status and standard
    // stay. Answers 0.
    std::uint32_t TakeContentFrom(RkProductDefinition& source);
    std::uint32_t TakeOverContent(RkProductDefinition& source) { return TakeContentFrom(source); }

    const ItemList& RepresentationItems() const noexcept { return items; }
    const SonList& Sons() const noexcept { return sons; }
    const RkAnnotationEntityList& AnnotationEntities() const noexcept { return annotationEntities; }
    // Appends without looking for it first, for a caller that knows the
    // entity is not held.
    void AppendAbsentAnnotationEntity(const RkgCountedPtr<RkAnnotationEntity>& entity) {
        annotationEntities.Append(entity);
    }
    const RkViewList& Views() const noexcept { return views; }
    const DrawingList& Drawings() const noexcept { return drawings; }
    RkProductInformation* GetProductInformation() const noexcept { return productInformation.Get(); }
    RkProductTessellation* GetTessellation() const noexcept { return tessellation.Get(); }
    void SetTessellation(RkProductTessellation* newTessellation) { tessellation = newTessellation; }
    RkNorme* GetStandard() const noexcept { return standard.GetPointer(); }
    void SetStandard(RkNorme* newStandard) { standard = newStandard; }

    // The relationship's son definition when it is one, else null.
    static RkProductDefinition* SonDefinition(const RkProductRelationship& relationship);

    // The definition that holds the content: itself unless flag bit 1 says
    // its content lives in its sons, else the first son definition that
    // answers one. Null when none does, and on a cycle of sons.
    RkProductDefinition* FirstUnsplitDefinition();
    // Streams below 3101: every markup among an item's cyclic-reference
    // fathers (members of geometric sets included) becomes an annotation
    // item of the definition.
    void ConvertLegacyMarkupFathers();
    static void ConvertItemMarkupFathers(RkProductDefinition& definition, RkRepresentationItem& item);
    // Streams 4191 to 5342: an old-style link whose target is one of the
    // definition's relationships hands its next link to that relationship,
    // then down the chain.
    static void AttachLegacyMarkupLink(RkLinkedItem& item, RkProductDefinition& definition);

private:
    std::uint32_t DepthAt(std::uint32_t level) const;
    // Whether some definition at or below holds items and an invalid own box.
    bool HasInvalidContentBox(std::uint32_t level) const;
    void ComputeBoundingBoxAt(Box3& out, std::uint32_t level) const;
    RkProductDefinition* FindAt(const RkProductInformation& information, std::uint8_t* modified, std::uint32_t level);
    bool HasNoEntitiesAt(std::uint32_t level) const;
    void CutLinksIntoContent();

    ItemList items;
    SonList sons;
    FatherList fathers;
    FeatureList features;
    RkAnnotationEntityList annotationEntities;
    RkViewList views;
    TopologyReferenceList topologyReferences;
    Box3 box;
    RkgOwnedPtr<RkProductInformation> productInformation;
    RkProductStatus status;
    FilterList filters;
    RkgOwnedPtr<RkProductTessellation> tessellation;
    DrawingList drawings;
    RkgCountedPtr<RkNorme> standard;
};
