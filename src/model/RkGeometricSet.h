#pragma once
// The representation item that groups loose geometry into one set.
// Members on other floors (see docs/layout.md): serialization/items.

#include <cstdint>

#include "geometry/RkRepresentationItem.h"
#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgBox.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/core/RkgDefs.h"
#include "rkgeom/core/RkgKind.h"

// Members are sorted into points, curves, surfaces and other entities; each
// member is held by one reference. The box is a cache, valid only with its
// flag; adding a member clears the flag, so the box always covers every
// member.
class PALVEX_API RkGeometricSet : public RkRepresentationItem {
public:
    using MemberList = RkgArray<RkgCountedPtr<RkRepresentationItem>>;

    // Four empty lists, empty box, box not computed.
    RkGeometricSet() noexcept = default;
    // The item part, the members shared, the box and its flag.
    RkGeometricSet(const RkGeometricSet& other);
    RkGeometricSet& operator=(const RkGeometricSet&) = delete;
    ~RkGeometricSet() override;
    // Forwards to the GeometricSet writer entry.
    std::uint32_t Write(void* argument) override;

    // 1000054, then the representation item's chain.
    RKG_KIND(RkRepresentationItem);
    // 239: written as a PRC set.
    std::uint32_t GetPRCType() const override;
    // Registers each member under its own scale, members in point, curve,
    // surface, entity order; a read of this class fails.
    std::uint32_t PrepareWritePRC(RkSerializationWriteContext& context) override;
    std::uint32_t ReadPRC(RkDeserialization& stream) override;
    // Own format: type id 1000054, the item base content, the points as
    // point content without type id, the curves, surfaces and other
    // entities as full records (each list counted), then Bool has-box and
    // the box. A member without a record the reader can take is left out.
    void Serialize(RkSerialization& stream) override;
    // The item preparation, then every member under its own scale.
    void PrepareSerialize(RkSerializationWriteContext& context) override;
    // The record; members read stay on failure. Sets nest at most 64 deep.
    // 1, or 0 with the input status set.
    std::uint32_t Deserialize(RkDeserialization& stream) override;

    // One per point, curve and surface, plus each entity's own count; a null
    // entity raises RkStrongAssertFailed.
    std::uint32_t EntityCount() const override;
    std::uint32_t TessellatedEntityCount() const override;

    // The cached box when computed; else the points, then the union of the
    // curves' boxes, the surfaces' that are not empty (IsItemEmpty) and the
    // entities' (asked with flag 0), failing members skipped; unbounded
    // models count like any other. Cached when valid. 0xFFFFFFFF without a
    // valid box, nothing cached.
    std::uint32_t ComputeBoundingBox(double box[6], std::uint8_t flag) override;
    // Only a geometric set can be empty here: one without entities, or
    // whose first entity is empty. Any other item is not.
    static bool IsItemEmpty(const RkRepresentationItem& item);
    // Every member with the group's chord height; the caller's record is
    // restored afterwards. 0.
    std::uint32_t MakePolyItem(std::uint8_t force, RkProductTessellation& tessellation,
                               std::uint8_t* unused) override;
    // Both a copy by the copy constructor; reference count 0.
    RkRepresentationItem* Clone() const override;
    RkRepresentationItem* ShallowCopy() const override;
    // Slot 20: the array emptied, then the B-rep models of the surfaces and,
    // recursively, of the nested geometric sets among the other entities.
    // A set nested in itself raises RkStrongAssertFailed. 0.
    std::uint32_t GetBrepModels(RkgArray<RkBrepModel*>& models) override;
    // The array emptied, then the poly B-rep models of the other entities. 0.
    std::uint32_t GetPolyBrepModels(RkgArray<RkPolyBrepModel*>& models) override;
    // The request takes the group's box and chord height; then the curves,
    // surfaces and entities (not the points). 0.
    std::uint32_t ComputeGraphics(RkGraphicsRequest& request) override;
    // The points, curves and surfaces, then what each entity collects. 0.
    std::uint32_t CollectItems(RkgArray<RkRepresentationItem*>& items) override;

    // Sorts the item into its list by kind: points, curves, surface B-rep
    // models, then everything else. Null is ignored.
    void AddRepresentationItem(const RkgCountedPtr<RkRepresentationItem>& item, bool take);
    // Appends the members not yet in the arrays, nested geometric sets
    // opened (they are not listed themselves). 0.
    std::uint32_t GetElementsByKind(RkgArray<RkgCountedPtr<RkRepresentationItem>>& pointsOut,
                                    RkgArray<RkgCountedPtr<RkRepresentationItem>>& curvesOut,
                                    RkgArray<RkgCountedPtr<RkRepresentationItem>>& surfacesOut,
                                    RkgArray<RkgCountedPtr<RkRepresentationItem>>& entitiesOut);
    // The same four kinds appended in that order into one array. 0.
    std::uint32_t GetElements(RkgArray<RkgCountedPtr<RkRepresentationItem>>& out);
    // Takes over a box computed elsewhere for the same members.
    void SetCachedBox(const Box3& box) noexcept {
        boundingBox = box;
        boxComputed = 1;
    }
    // After a member leaves: the next box is computed again.
    void ForgetCachedBox() noexcept {
        boundingBox = Box3();
        boxComputed = 0;
    }

    // Append the item to the point, curve, surface or other-entity list; null
    // does nothing. With the mark the item carries the adoption bit; one that
    // another holder marked already is cloned and the marked clone appended.
    void AddPoint(const RkgCountedPtr<RkRepresentationItem>& item, bool mark);
    void AddCurve(const RkgCountedPtr<RkRepresentationItem>& item, bool mark);
    void AddSurface(const RkgCountedPtr<RkRepresentationItem>& item, bool mark);
    void AddItem(const RkgCountedPtr<RkRepresentationItem>& item, bool mark);
    void AddEntity(const RkgCountedPtr<RkRepresentationItem>& item, bool mark) { AddItem(item, mark); }

    MemberList& Points() noexcept { return points; }
    MemberList& Curves() noexcept { return curves; }
    MemberList& Surfaces() noexcept { return surfaces; }
    MemberList& Entities() noexcept { return entities; }
    const MemberList& Points() const noexcept { return points; }
    const MemberList& Curves() const noexcept { return curves; }
    const MemberList& Surfaces() const noexcept { return surfaces; }
    const MemberList& Entities() const noexcept { return entities; }

    const Box3& BoundingBox() const noexcept { return boundingBox; }
    bool IsBoxComputed() const noexcept { return boxComputed != 0; }

private:
    std::uint32_t CountWith(std::uint32_t (RkRepresentationItem::*entityCount)() const) const;
    std::uint32_t GatherBrepModels(RkgArray<RkBrepModel*>& models, std::uint32_t depth);
    std::uint32_t GatherElementsByKind(RkgArray<RkgCountedPtr<RkRepresentationItem>>& pointsOut,
                                       RkgArray<RkgCountedPtr<RkRepresentationItem>>& curvesOut,
                                       RkgArray<RkgCountedPtr<RkRepresentationItem>>& surfacesOut,
                                       RkgArray<RkgCountedPtr<RkRepresentationItem>>& entitiesOut,
                                       std::uint32_t depth);
    void Append(MemberList& list, const RkgCountedPtr<RkRepresentationItem>& item, bool mark);

    MemberList points;
    MemberList curves;
    MemberList surfaces;
    MemberList entities;
    Box3 boundingBox;
    std::uint8_t boxComputed = 0;
};
