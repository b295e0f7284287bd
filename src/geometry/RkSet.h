#pragma once
// The grouping of representation items that PRC knows: a flat member list.
// Members on other floors (see docs/layout.md): model/structure, serialization/items.

#include <cstdint>

#include "base/RkTypeIds.h"
#include "geometry/RkRepresentationItem.h"
#include "geometry/RkSetExtraData.h"
#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgBox.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/core/RkgDefs.h"
#include "rkgeom/core/RkgKind.h"

// Members are counted, each at most once. The set remembers the type id of
// the class it stands for (a geometric set by default). Nested sets are
// walked with the library's depth bound: a set that holds itself raises
// RkStrongAssertFailed, and so does a null member met by a walk. Destroying
// a set releases its members from the thread's work list, so that sets
// nested to any depth are torn down without a call frame per level.
class PALVEX_API RkSet : public RkRepresentationItem {
public:
    using ItemList = RkgArray<RkgCountedPtr<RkRepresentationItem>>;

    RkSet() noexcept = default;
    // The item part, the members shared, the box, its flag and the source
    // type copied.
    RkSet(const RkSet& other);
    RkSet& operator=(const RkSet&) = delete;
    ~RkSet() override;
    // Forwards to the Set writer entry.
    std::uint32_t Write(void* argument) override;

    // 1000067, then the item chain.
    RKG_KIND(RkRepresentationItem);
    // 239.
    std::uint32_t GetPRCType() const override;
    // 239, the content and, from 6300, the user data; below 6300 the
    // continuation follows the items directly.
    void WritePRC(RkSerialization& stream) override;
    // The item preparation, then each member's.
    std::uint32_t PrepareWritePRC(RkSerializationWriteContext& context) override;
    // Members read before a failure stay in the set.
    std::uint32_t ReadPRC(RkDeserialization& stream) override;
    // Slot 20: the array emptied, then the B-rep models of every member in
    // member order (nested sets gathered recursively). 0.
    std::uint32_t GetBrepModels(RkgArray<RkBrepModel*>& models) override;
    // Slots 23 and 24: the number of members.
    std::uint32_t EntityCount() const override;
    std::uint32_t TessellatedEntityCount() const override;
    // The array emptied, then each member's poly B-rep models. 0.
    std::uint32_t GetPolyBrepModels(RkgArray<RkPolyBrepModel*>& models) override;
    // The cached box when computed; else the union of the members' boxes
    // (failing members skipped), cached when valid. 0xFFFFFFFF without a
    // valid box.
    std::uint32_t ComputeBoundingBox(double box[6], std::uint8_t flag) override;
    // Every member with the set's chord height; the caller's record is
    // restored afterwards. 0.
    std::uint32_t MakePolyItem(std::uint8_t force, RkProductTessellation& tessellation,
                               std::uint8_t* unused) override;
    // Both through the copy constructor, members shared.
    RkRepresentationItem* Clone() const override;
    RkRepresentationItem* ShallowCopy() const override;
    // The set itself, then its members, nested sets recursively. 0.
    std::uint32_t CollectItems(RkgArray<RkRepresentationItem*>& items) override;
    // The request takes the set's box and chord height, then every member
    // draws. 0.
    std::uint32_t ComputeGraphics(RkGraphicsRequest& request) override;
    // Each member's geometries. 0.
    std::uint32_t CollectGeometries(RkgArray<RkgCountedObjectWithType*>& geometries) override;
    // Rebuilds the class the set stands for, with the set's record, stored
    // tessellation, coordinate system and attributes; out is reset first. A
    // geometric set takes the members (not marked) and a computed box.
    // 0xFFFFFFFF for a source type it cannot rebuild. A feature-based
    // entity takes the result and reference items and the parameters (the
    // extra data's slots are left empty).
    virtual std::uint32_t ConvertBack(RkgCountedPtr<RkRepresentationItem>& out);

    // The set standing for a geometric set: its members in point, curve,
    // surface, entity order (nested sets kept as members), its computed box,
    // record (sons inherit a hidden show state), stored tessellation,
    // coordinate system and attributes. Out null first: 200 for null, 20
    // for a class the set cannot stand for (neither a geometric set nor a
    // feature-based entity). Handed out with count 0.
    static std::uint32_t CreateFromEntity(RkRepresentationItem* source, RkSet*& out);
    // 200 for null; else as AddItem. 0.
    std::uint32_t AddRepresentationItem(const RkgCountedPtr<RkRepresentationItem>& item);
    // Appends the members by kind, each unless present: points, curves,
    // surface B-rep models, then every other member that is no set; nested
    // sets are opened afterwards. 0.
    std::uint32_t GetElementsByKind(ItemList& pointsOut, ItemList& curvesOut, ItemList& surfacesOut,
                                    ItemList& entitiesOut);
    // Every member that is no set, unless present, then the nested sets'
    // elements. 0.
    std::uint32_t GetElements(ItemList& out);
    bool IsBoxComputed() const noexcept { return boxComputed != 0; }
    // After a member leaves: the next box is computed again.
    void ForgetCachedBox() noexcept {
        boundingBox = Box3();
        boxComputed = 0;
    }
    const Box3& BoundingBox() const noexcept { return boundingBox; }

    ItemList& Items() noexcept { return items; }
    const ItemList& Items() const noexcept { return items; }
    // Appends a member not held yet (the cached box is dropped); null or a
    // member already held change nothing. 0.
    std::uint32_t AddItem(RkRepresentationItem* item);

    std::uint32_t GetSourceType() const noexcept { return sourceType; }
    void SetSourceType(std::uint32_t type) noexcept { sourceType = type; }
    // The feature parameters and result items of a set made from a legacy
    // entity; null for others.
    RkSetExtraData* GetExtraData() const noexcept { return extraData.GetPointer(); }
    void SetExtraData(RkSetExtraData* data) { extraData = data; }

    // After the type code: item base content, the members counted and
    // written, then the continuation (user data from 6300).
    void WriteContent(RkSerialization& stream);

private:
    std::uint32_t GatherBrepModels(RkgArray<RkBrepModel*>& models, std::uint32_t depth);
    void GatherItems(RkgArray<RkRepresentationItem*>& collected, std::uint32_t depth);
    std::uint32_t GatherElementsByKind(ItemList& pointsOut, ItemList& curvesOut, ItemList& surfacesOut,
                                       ItemList& entitiesOut, std::uint32_t depth);
    std::uint32_t GatherElements(ItemList& out, std::uint32_t depth);

    ItemList items;
    std::uint8_t boxComputed = 0;
    Box3 boundingBox;
    std::uint32_t sourceType = kRkGeometricSetType;
    RkgCountedPtr<RkSetExtraData> extraData;
};
