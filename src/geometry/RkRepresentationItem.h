#pragma once
// Base of everything a part definition holds as geometry: a local coordinate
// system shared through the session's table, a stored tessellation, and the
// slots every item answers.
// Members on other floors (see docs/layout.md): legacy, serialization/items.

#include <cstdint>

#include "base/RkStep.h"
#include "geometry/RkExtractParameters.h"
#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/core/RkgDefs.h"
#include "rkgeom/core/RkgKind.h"
#include "tessellation/containers/RkAnyTessData.h"

class RkBaseTessData;
class RkConversionParameters;
using RkBrepConversionOptions = RkConversionParameters;
class RkCoordinateSystem;
class RkCsgBooleanOperand;
class RkGraphicParameters;
class RkGraphicsRequest;
class RkOldFeatureBasedEntity;
class RkPHasAttribute;
class RkProductTessellation;
class RkReferenceOnTopoItem;
class RkTransformation3d;

// Graphics behaviour bit of an item adopted by a geometric set or a part
// definition; copies made by the copy constructor do not carry it.
constexpr std::uint16_t kRkAdoptedItemBit = 0x8000;

// The coordinate system is a plain pointer: the session's table keeps every
// assigned system alive, so items never own theirs. Items own one reference to
// their stored tessellation; copies share it.
class PALVEX_API RkRepresentationItem : public RkStep {
public:
    RkRepresentationItem() noexcept = default;
    // The step part (deep record copy) without the adoption mark, the same
    // coordinate system, the stored tessellation shared.
    RkRepresentationItem(const RkRepresentationItem& other);
    RkRepresentationItem& operator=(const RkRepresentationItem&) = delete;
    ~RkRepresentationItem() override;
    // Forwards to the RepresentationItem writer entry.
    std::uint32_t Write(void* argument) override;

    RKG_KIND(RkStep);
    // 0: no PRC entity of its own.
    std::uint32_t GetPRCType() const override;

    void WritePRC(RkSerialization& stream) override;
    // The step preparation, the registration (not of the legacy B-reps), the
    // coordinate system and the tessellation the item writes.
    std::uint32_t PrepareWritePRC(RkSerializationWriteContext& context) override;
    // The step base content, then coordinate system and tessellation.
    std::uint32_t ReadPRC(RkDeserialization& stream) override;
    // The step preparation; the coordinate system enters the prepared
    // objects; the tessellation the item writes enters the table.
    void PrepareSerialize(RkSerializationWriteContext& context) override;
    // Fails the output with a trace, writing nothing: each class with a
    // record writes its type id and then SerializeItemData.
    void Serialize(RkSerialization& stream) override;
    // Reads the item base content; the coordinate system ends as a session
    // entry. 1, or 0 with the input status set (what was read stays).
    std::uint32_t Deserialize(RkDeserialization& stream) override;

    // Does nothing, in every class.
    virtual void ReservedHook(void* argument);
    // 1 for a single item.
    virtual std::uint32_t EntityCount() const;
    virtual std::uint32_t TessellatedEntityCount() const;
    // Moves the item to a coordinate system placed by t after its own; the
    // system it had stays unchanged for the items sharing it.
    virtual std::uint32_t Transform(const RkTransformation3d& transformation);
    // 0xFFFFFFFF: not supported here.
    virtual std::uint32_t ComputeBoundingBox(double box[6], std::uint8_t flag);
    virtual std::uint32_t GetTessellation(RkGraphicParameters& parameters);
    // 0 for the kinds that need no poly form, 0xFFFFFFFF for any other.
    virtual std::uint32_t MakePolyItem(std::uint8_t force, RkProductTessellation& tessellation,
                                       std::uint8_t* unused);
    virtual bool IsEmpty() const;
    // New objects of the item's own class, reference count 0. Clone goes
    // through the copy constructor, ShallowCopy through CopyItemSettings.
    virtual RkRepresentationItem* Clone() const = 0;
    virtual RkRepresentationItem* ShallowCopy() const = 0;
    // 0 with the output untouched here.
    virtual std::uint32_t Extract(RkExtractParameters parameters, double tolerance,
                                  RkgArray<RkgCountedPtr<RkRepresentationItem>>& output);
    virtual std::uint32_t ComputeGraphics(RkGraphicsRequest& request);
    virtual std::uint32_t SetBaseTessData(RkBaseTessData* tessellation);
    virtual std::uint32_t RemoveBaseTessData();
    virtual RkBaseTessData* BaseTessData() const;
    // Appends the item itself.
    virtual std::uint32_t CollectItems(RkgArray<RkRepresentationItem*>& items);
    virtual std::uint32_t CollectGeometries(RkgArray<RkgCountedObjectWithType*>& geometries);
    virtual std::uint32_t Convert(const RkBrepConversionOptions& options,
                                  RkgArray<RkgCountedPtr<RkReferenceOnTopoItem>>& references,
                                  RkgArray<RkgCountedPtr<RkgCountedObjectWithType>>& referenceHolders);

    RkCoordinateSystem* GetCoordinateSystem() const noexcept { return coordinateSystem; }
    // Stores the pointer as given: for callers that already hold a table entry.
    void SetCoordinateSystem(RkCoordinateSystem* system) noexcept { coordinateSystem = system; }
    // Stores null for an identity placement, else the session table's entry
    // equal to the system (entered when new). Answers the pointer stored.
    RkCoordinateSystem* AssignCoordinateSystem(RkCoordinateSystem* system);

    const RkgCountedPtr<RkAnyTessData>& GetStoredTessellation() const noexcept { return storedTessellation; }
    void SetStoredTessellation(RkAnyTessData* tessellation) { storedTessellation = tessellation; }
    // The stored tessellation's poly faces; 0xFFFFFFFF without one.
    std::uint32_t MakePolyTessellation();

    // The legacy entity the item was made from (a shared one is copied); null
    // removes the record. Any CSG operand may be the root of a tree. Answers 0.
    std::uint32_t SetSourceEntity(RkCsgBooleanOperand* entity);
    std::uint32_t SetSourceEntity(RkOldFeatureBasedEntity* entity);
    RkCsgBooleanOperand* GetSourceCsgSelect() const;
    RkOldFeatureBasedEntity* GetSourceFeatureEntity() const;
    // Hands a recorded feature-based entity to the caller (count 0) and drops
    // the record. Any other recorded entity stays recorded: null.
    RkOldFeatureBasedEntity* TakeSourceFeatureEntity();

    // Own-format item base content: the step base block; from 4350 the CAD
    // identifier of a record without persistent one; the coordinate system as
    // its prepared-object position, or -1 and its content; from 4181 the
    // tessellation reference (0, or 1 + its table index). 1.
    std::uint32_t SerializeItemData(RkSerialization& stream);

    // The RkStep base content, the coordinate system's index + 1 and the
    // tessellation's (0 for none, and for an item with its exact geometry
    // unless every tessellation is written). 1.
    std::uint32_t WriteBaseContent(RkSerialization& stream);

    // The target gets a copy of the source's record and attributes (mark
    // included) and its coordinate system. Answers 0.
    static std::uint32_t CopyItemSettings(RkRepresentationItem& target, const RkRepresentationItem& source);

private:
    std::uint32_t RecordSourceEntity(RkgCountedObjectWithType* entity);
    RkgCountedObjectWithType* SourceEntityOfKind(std::uint32_t type) const;

    RkCoordinateSystem* coordinateSystem = nullptr;
    RkgCountedPtr<RkAnyTessData> storedTessellation;
};

namespace palvex::detail {

// Tolerance of every coordinate-system comparison of items.
constexpr double kCoordinateSystemTolerance = 1e-12;

// The owned clone of an item that an attribute takes (registered at load).
RkgCountedObjectWithType* CloneRepresentationItem(const RkgCountedObjectWithType& item);

// The attribute that records the item's source entity, or null. Shared with
// the legacy floor, which defines the members naming the feature-based entity.
RkPHasAttribute* SourceEntry(const RkRepresentationItem& item);

// One of the items' counts (EntityCount, TessellatedEntityCount) summed over
// a list; a null entry raises RkStrongAssertFailed.
PALVEX_API std::uint32_t SumItemCounts(const RkgArray<RkgCountedPtr<RkRepresentationItem>>& items,
                                       std::uint32_t (RkRepresentationItem::*count)() const);

}  // namespace palvex::detail
