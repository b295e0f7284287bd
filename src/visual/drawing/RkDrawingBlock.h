#pragma once
// The containers of 2D drawing content: entities, markups and nested
// blocks, placed by the block's local coordinate system. A block tree
// tessellates into one stored 2D tessellation; extraction stays the
// representation item's answer until the B-rep extraction comes.
// Members on other floors (see docs/layout.md): RkDrawingBlock in legacy/extraction, meshgeometry,
//   serialization/drawings; RkDrawingRepresentationItem in serialization/drawings.

#include <cstdint>

#include "geometry/RkRepresentationItem.h"
#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgBox.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/core/RkgDefs.h"
#include "rkgeom/core/RkgKind.h"

class RkDrwEntity;
class RkGraphicParameters;
class RkMapPtrToPtr;
class RkMarkup;
class RkMatrix;
class RkSpecificBaseData;
class RkStoredW2DTessData;

// The drawing items' root; no data of its own.
class PALVEX_API RkDrawingRepresentationItem : public RkRepresentationItem {
public:
    RkDrawingRepresentationItem() noexcept = default;
    RkDrawingRepresentationItem(const RkDrawingRepresentationItem& other) = default;
    ~RkDrawingRepresentationItem() override;

    // 1000162, then the item chain.
    RKG_KIND(RkRepresentationItem);

    // The last slot: whether the item is complete.
    virtual std::uint32_t CheckValidity() const = 0;

    // The native content of every drawing item: the item's own data.
    void SerializeContent(RkSerialization& stream);
};

class PALVEX_API RkDrawingBlock : public RkDrawingRepresentationItem {
public:
    RkDrawingBlock() noexcept = default;
    // The item part and the entities (shared); no markups, nested blocks or
    // kept graphics.
    RkDrawingBlock(const RkDrawingBlock& other);
    RkDrawingBlock& operator=(const RkDrawingBlock&) = delete;
    ~RkDrawingBlock() override;

    // 1000163, then the drawing item's chain.
    RKG_KIND(RkDrawingRepresentationItem);

    // The placed box without a parent, as min x, y, z then max x, y, z.
    std::uint32_t ComputeBoundingBox(double box[6], std::uint8_t flag) override;
    // False while an entity is held whose geometry was not released, or a
    // nested block is not empty; markups do not count.
    bool IsEmpty() const override;
    // Both through the copy constructor.
    RkRepresentationItem* Clone() const override;
    RkRepresentationItem* ShallowCopy() const override;
    // Drawings have no construction geometry: the output is emptied, 0.
    std::uint32_t Extract(RkExtractParameters parameters, double tolerance,
                          RkgArray<RkgCountedPtr<RkRepresentationItem>>& output) override;
    // 0.
    std::uint32_t CheckValidity() const override;

    // Native form: the item's data; the entities (empty entries keep their
    // place); unless short mode the markups; the nested blocks; from 5341
    // the kept graphics records. The preparation covers what is written.
    void PrepareSerialize(RkSerializationWriteContext& context) override;
    void Serialize(RkSerialization& stream) override;
    std::uint32_t Deserialize(RkDeserialization& stream) override;
    void SerializeContent(RkSerialization& stream);

    // A new empty block, count 0; 200 when allocation fails.
    static std::uint32_t Create(RkDrawingBlock*& out);

    // 200 for null; else appended, 0.
    std::uint32_t AddEntity(const RkgCountedPtr<RkDrwEntity>& entity);
    std::uint32_t AddMarkup(const RkgCountedPtr<RkMarkup>& markup);
    std::uint32_t AddBlock(const RkgCountedPtr<RkDrawingBlock>& block);
    // Null at or past the count.
    RkDrwEntity* GetEntity(std::uint32_t index) const;
    RkMarkup* GetMarkup(std::uint32_t index) const;
    RkDrawingBlock* GetBlock(std::uint32_t index) const;
    std::uint32_t GetEntityCount() const noexcept { return entities.size; }
    std::uint32_t GetMarkupCount() const noexcept { return markups.size; }
    std::uint32_t GetBlockCount() const noexcept { return blocks.size; }
    // No entity, no markup and no nested block.
    bool IsEmptyBlock() const noexcept { return entities.size == 0 && markups.size == 0 && blocks.size == 0; }
    // Entity i's graphics record; for a released entity the copy kept of it.
    // Null past the count.
    const RkSpecificBaseData* GetEntityGraphics(std::uint32_t index) const;

    // The box of entities and nested blocks under the block's placement;
    // an entity's or nested block's failure is returned with `box` empty.
    std::uint32_t ComputePlacedBoundingBox(const RkMatrix* parent, Box3& box) const;
    // The block's markups then those of the nested blocks, depth first, each
    // with a new matrix of its placement (the caller's) or null when unplaced.
    std::uint32_t GetPlacedMarkups(const RkMatrix* parent, RkgArray<RkMarkup*>& markups,
                                   RkgArray<RkMatrix*>& matrices) const;
    std::uint32_t CollectEmbeddedMarkups(const RkMatrix* parent, RkgArray<RkMarkup*>& markups,
                                         RkgArray<RkMatrix*>& matrices) const {
        return GetPlacedMarkups(parent, markups, matrices);
    }
    // The block's own record, then its entities' (either possibly null).
    std::uint32_t GetGraphicsRecords(RkgArray<const RkSpecificBaseData*>& records) const;
    // Points the tessellation of the tree needs: nested blocks, then entities.
    std::uint32_t EstimatePointCount(const RkGraphicParameters& parameters) const;
    // Once per block: entities other than pictures are dropped, a copy of
    // each entity's graphics record kept. The last nested failure, else 0.
    std::uint32_t ReleaseGeometry();

    // Drawing tessellation (defined with the drawing tessellators).
    // The tree into one new stored 2D tessellation, which becomes the
    // block's stored tessellation on success only. 0; -1 when the box, a
    // nested block or an entity fails or the size-to-chord ratio is not
    // positive while the chord height is to be derived; the totals' status.
    std::uint32_t GetTessellation(RkGraphicParameters& parameters) override;
    // A held stored tessellation is collected (force 0); else the block is
    // tessellated and, from read mode 2, its geometry released. Nothing made
    // is collected.
    std::uint32_t MakePolyItem(std::uint8_t force, RkProductTessellation& tessellation,
                               std::uint8_t* unused) override;
    // Re-links a stored tessellation read back to the tree's pictures: 0
    // when the counts agree or the stored list was empty and is filled (its
    // picture and nested entries checked); -1 when both lists hold pictures
    // and their counts differ; 200 for an entry naming a missing picture or
    // nested block.
    std::uint32_t UpdatePictureReferences(RkStoredW2DTessData& tessellation);

private:
    // The placement under `parent`: false when unplaced.
    bool Placement(const RkMatrix* parent, RkMatrix& placement) const;
    std::uint32_t PlacedBox(const RkMatrix* parent, Box3& box, std::uint32_t depth) const;
    std::uint32_t PlacedMarkups(const RkMatrix* parent, RkgArray<RkMarkup*>& markups,
                                RkgArray<RkMatrix*>& matrices, std::uint32_t depth) const;
    std::uint32_t Estimate(const RkGraphicParameters& parameters, RkMapPtrToPtr& map, std::uint32_t depth) const;
    std::uint32_t Release(std::uint32_t depth);
    bool IsEmptyAt(std::uint32_t depth) const;

    RkgArray<RkgCountedPtr<RkDrwEntity>> entities;
    RkgArray<RkgCountedPtr<RkMarkup>> markups;
    RkgArray<RkgCountedPtr<RkDrawingBlock>> blocks;
    RkgArray<RkSpecificBaseData*> keptGraphics;
};
