#pragma once
// The representation item that groups loose geometry into one set.

#include <cstdint>

#include "geometry/RkRepresentationItem.h"
#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgBox.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/core/RkgDefs.h"

// Members are sorted into points, curves, surfaces and other entities; each
// member is held by one reference. The box is a cache, valid only with its
// flag. The box and the tessellation passes come with the other set
// operations.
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
    std::uint32_t GetType() const override;
    bool IsOfType(std::uint32_t type) const override;
    // 239: written as a PRC set.
    std::uint32_t GetPRCType() const override;

    // One per point, curve and surface, plus each entity's own count; a null
    // entity raises RkStrongAssertFailed.
    std::uint32_t EntityCount() const override;
    std::uint32_t TessellatedEntityCount() const override;

    // Both a copy by the copy constructor; reference count 0.
    RkRepresentationItem* Clone() const override;
    RkRepresentationItem* ShallowCopy() const override;
    // Slot 20: the array emptied, then the B-rep models of the surfaces and,
    // recursively, of the nested geometric sets among the other entities.
    // A set nested in itself raises RkStrongAssertFailed. 0.
    std::uint32_t GetBrepModels(RkgArray<RkBrepModel*>& models) override;

    // Append the item to the point, curve, surface or other-entity list; null
    // does nothing. With the mark the item carries the adoption bit; one that
    // another holder marked already is cloned and the marked clone appended.
    void AddPoint(const RkgCountedPtr<RkRepresentationItem>& item, bool mark);
    void AddCurve(const RkgCountedPtr<RkRepresentationItem>& item, bool mark);
    void AddSurface(const RkgCountedPtr<RkRepresentationItem>& item, bool mark);
    void AddItem(const RkgCountedPtr<RkRepresentationItem>& item, bool mark);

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

    MemberList points;
    MemberList curves;
    MemberList surfaces;
    MemberList entities;
    Box3 boundingBox;
    std::uint8_t boxComputed = 0;
};
