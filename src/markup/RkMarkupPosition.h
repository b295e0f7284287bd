#pragma once
// Where a markup or a leader point sits: a 3D point, a point on a plane with
// an offset along its normal, or a point on the frame of another markup. Every
// kind answers the same questions (plane, plane coordinates, normal offset,
// 3D point), so a markup stacked on another gets its place from the other's
// frame.
// Members on other floors (see docs/layout.md): RkMarkupPosition in serialization/markup; RkMarkupPosition2d in
//   serialization/markup; RkMarkupPosition3d in serialization/markup; RkMarkupPositionReference in
//   serialization/markup.

#include <cstdint>

#include "base/RkMemoryManageableObject.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/core/RkgDefs.h"
#include "rkgeom/core/RkgKind.h"
#include "rkgeom/core/RkgOwnedPtr.h"
#include "rkgeom/core/RkgPoint.h"

class RkDeserialization;
class RkgPlane;
class RkMarkup;
class RkMarkupLinkedItem;
class RkSerialization;
class RkSerializationWriteContext;

// Counted, no RkStep: positions are no PRC entities of their own.
class PALVEX_API RkMarkupPosition : public RkMemoryManageableObject {
public:
    static constexpr std::uint32_t kFailed = 0xFFFFFFFF;

    RkMarkupPosition() noexcept = default;
    RkMarkupPosition(const RkMarkupPosition& other) = default;
    RkMarkupPosition& operator=(const RkMarkupPosition&) = delete;
    ~RkMarkupPosition() override;

    // 1000750.
    RKG_KIND(RkMemoryManageableObject);

    // Slots 8 to 10, own format. From second version 7318 the type id, then
    // the kind's record (below it a kind flag stands in); 1.
    virtual std::uint32_t Serialize(RkSerialization& stream) const;
    // The kind's record after its reader took the kind; 1, or 0 with the
    // input's status set and what was read kept.
    virtual std::uint32_t Deserialize(RkDeserialization& stream);
    // Nothing to register.
    virtual void PrepareSerialize(RkSerializationWriteContext& context) const;

    // Slot 11: the plane the position lies on, or null.
    virtual RkgPlane* GetPlane() const;
    // Slot 12: the (u, v) on that plane, or null.
    virtual const double* GetPlaneCoordinates();
    // Slot 13: the offset along the plane's normal.
    virtual double GetNormalOffset() const;
    // Slot 14: 0 with the point written, or 0xFFFFFFFF.
    virtual std::uint32_t GetPoint3d(Point3& point);
    // Slot 15: a copy of the same kind (count 0), null for the bare base.
    virtual RkMarkupPosition* Clone() const;
};

// Owners of a position keep its exact kind.
template <>
struct RkgOwnedCopy<RkMarkupPosition> {
    static RkMarkupPosition* Copy(const RkMarkupPosition& source) { return source.Clone(); }
};

class PALVEX_API RkMarkupPosition2d : public RkMarkupPosition {
public:
    RkMarkupPosition2d() noexcept = default;
    RkMarkupPosition2d(const Point2& point, const RkgCountedPtr<RkgPlane>& plane, double normalOffset);
    // The plane is shared.
    RkMarkupPosition2d(const RkMarkupPosition2d& other);
    ~RkMarkupPosition2d() override;

    // 1000751.
    RKG_KIND(RkMarkupPosition);

    // Plane coordinates, then the plane behind a presence flag and, from
    // 4071, the normal offset after it.
    std::uint32_t Serialize(RkSerialization& stream) const override;
    std::uint32_t Deserialize(RkDeserialization& stream) override;

    RkgPlane* GetPlane() const override;
    const double* GetPlaneCoordinates() override;
    double GetNormalOffset() const override;
    // origin + x X + y Y + offset Z of the plane's placement; no plane fails
    // with the point untouched.
    std::uint32_t GetPoint3d(Point3& point) override;
    RkMarkupPosition* Clone() const override;

    void SetPlane(const RkgCountedPtr<RkgPlane>& newPlane);
    void SetCoordinates(double x, double y) noexcept {
        coordinates[0] = x;
        coordinates[1] = y;
    }
    void SetNormalOffset(double offset) noexcept { normalOffset = offset; }
    std::uint8_t GetFlag() const noexcept { return flag; }

private:
    double coordinates[2] = {0.0, 0.0};
    double normalOffset = 0.0;
    RkgCountedPtr<RkgPlane> plane;
    // Always 1; kept for the native record.
    std::uint8_t flag = 1;
};

class PALVEX_API RkMarkupPosition3d : public RkMarkupPosition {
public:
    RkMarkupPosition3d() noexcept = default;
    explicit RkMarkupPosition3d(const Point3& point) noexcept : point(point) {}
    RkMarkupPosition3d(const RkMarkupPosition3d& other) = default;
    ~RkMarkupPosition3d() override;

    // 1000752.
    RKG_KIND(RkMarkupPosition);

    // The point.
    std::uint32_t Serialize(RkSerialization& stream) const override;
    std::uint32_t Deserialize(RkDeserialization& stream) override;

    std::uint32_t GetPoint3d(Point3& out) override;
    RkMarkupPosition* Clone() const override;

    const Point3& GetPoint() const noexcept { return point; }
    void SetPoint(const Point3& newPoint) noexcept { point = newPoint; }

private:
    Point3 point;
};

// A point on the frame of the markup its linked item targets: the frame
// corner of that markup's attach code, moved to this position's own code and
// by (dx, dy). Once its plane coordinates are asked for they are kept, and
// the position follows its plane rather than the other markup's frame.
class PALVEX_API RkMarkupPositionReference : public RkMarkupPosition {
public:
    static constexpr std::uint32_t kNoAttachCode = 0xFFFFFFFF;
    // Markups whose positions refer to one another are followed this deep;
    // beyond it an evaluation fails instead of running away.
    static constexpr std::uint32_t kMaxReferenceDepth = 64;

    RkMarkupPositionReference() noexcept = default;
    // The item shared, the code and offsets copied, a cache block of its own.
    RkMarkupPositionReference(const RkMarkupPositionReference& other);
    ~RkMarkupPositionReference() override;

    // 1000753.
    RKG_KIND(RkMarkupPosition);

    // The linked item's reference behind a flag (false when it cannot be
    // located in the file being written), then from second version 8227
    // the offset. The attach code and the cache do not travel.
    std::uint32_t Serialize(RkSerialization& stream) const override;
    std::uint32_t Deserialize(RkDeserialization& stream) override;

    // The plane of the referenced markup's own position, followed through
    // further references; null beyond the depth bound.
    RkgPlane* GetPlane() const override;
    // The cached (u, v), computed on first use by projecting the evaluated
    // point on the plane. A failed evaluation caches nothing and answers
    // null, so a later call evaluates afresh.
    const double* GetPlaneCoordinates() override;
    double GetNormalOffset() const override;
    std::uint32_t GetPoint3d(Point3& point) override;
    RkMarkupPosition* Clone() const override;

    // The main target of the item when it is a markup, else null. No item
    // or no main target raises RkStrongAssertFailed.
    RkMarkup* ReferencedMarkup() const;
    // Whether the item targets a markup that holds a tessellation.
    bool IsReferencedMarkupTessellated() const;

    RkMarkupLinkedItem* GetLinkedItem() const noexcept { return linkedItem.GetPointer(); }
    void SetLinkedItem(RkMarkupLinkedItem* item);
    std::uint32_t GetAttachCode() const noexcept { return attachCode; }
    void SetAttachCode(std::uint32_t code) noexcept { attachCode = code; }
    double GetOffsetX() const noexcept { return offset[0]; }
    double GetOffsetY() const noexcept { return offset[1]; }
    void SetOffset(double dx, double dy) noexcept {
        offset[0] = dx;
        offset[1] = dy;
    }
    // The cache, or null.
    const double* CachedPlaneCoordinates() const noexcept { return cache; }

private:
    void StoreCache(double u, double v);

    RkgCountedPtr<RkMarkupLinkedItem> linkedItem;
    std::uint32_t attachCode = kNoAttachCode;
    double offset[2] = {0.0, 0.0};
    // Two doubles, 16-byte aligned.
    double* cache = nullptr;
};

// Whether the code is one of the nine frame attach codes (rows 0, 10, 20 and
// columns 0 to 2).
PALVEX_API bool IsValidFrameAttachCode(std::uint32_t code) noexcept;
// The offset of the code's point from the frame's bottom-left corner, along
// the frame's X (width) and Y (height); false for an invalid code.
PALVEX_API bool FrameAttachOffset(std::uint32_t code, double width, double height, double& alongX,
                                  double& alongY) noexcept;
