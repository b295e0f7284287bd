#pragma once
// Isolated points: one point, and a cloud of points. PRC knows only the point
// set, so a single point travels as a set of one point.
// Members on other floors (see docs/layout.md): RkPoint in serialization/items; RkPointSet in serialization/items.

#include <cstdint>
#include <memory>

#include "geometry/RkRepresentationItem.h"
#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/core/RkgDefs.h"
#include "rkgeom/core/RkgKind.h"
#include "rkgeom/core/RkgPoint.h"

// Owns its point, or none; copies own their own.
class PALVEX_API RkPoint : public RkRepresentationItem {
public:
    // No point.
    RkPoint() noexcept = default;
    explicit RkPoint(const Point3& point);
    RkPoint(const RkPoint& other);
    RkPoint& operator=(const RkPoint&) = delete;
    ~RkPoint() override;
    // Forwards to the Point writer entry.
    std::uint32_t Write(void* argument) override;

    RKG_KIND(RkRepresentationItem);
    // 236, as a point set.
    std::uint32_t GetPRCType() const override;
    // A set of one point, or of none, with an empty extension block.
    void WritePRC(RkSerialization& stream) override;
    // Nothing is read: 1 below 6300, 0 from 6300 (a point set is read).
    std::uint32_t ReadPRC(RkDeserialization& stream) override;
    // Own format: type id 1000051, then SerializeContent.
    void Serialize(RkSerialization& stream) override;
    // The item base content, from 2309 Boolean has-point, then the point.
    // Below 2309 a point without coordinates has no form: output status 1
    // and 0 after the item content.
    std::uint32_t SerializeContent(RkSerialization& stream);
    // The content; 1, or 0 with the input status set.
    std::uint32_t Deserialize(RkDeserialization& stream) override;
    // Both copy the point.
    RkRepresentationItem* Clone() const override;
    RkRepresentationItem* ShallowCopy() const override;

    // Null without a point.
    const Point3* GetPoint() const noexcept { return point.get(); }
    void SetPoint(const Point3& value) { point = std::make_unique<Point3>(value); }

private:
    std::unique_ptr<Point3> point;
};

// Points in insertion order, by value.
class PALVEX_API RkPointSet : public RkRepresentationItem {
public:
    RkPointSet() noexcept = default;
    explicit RkPointSet(const RkgArray<Point3>& points);
    RkPointSet(const RkPointSet& other);
    RkPointSet& operator=(const RkPointSet&) = delete;
    ~RkPointSet() override;
    // Forwards to the PointSet writer entry.
    std::uint32_t Write(void* argument) override;

    RKG_KIND(RkRepresentationItem);
    // 236.
    std::uint32_t GetPRCType() const override;
    // The count, the points, the user data.
    void WritePRC(RkSerialization& stream) override;
    std::uint32_t ReadPRC(RkDeserialization& stream) override;
    // Both copy the points.
    RkRepresentationItem* Clone() const override;
    RkRepresentationItem* ShallowCopy() const override;

    // Callers read and may change the array in place.
    virtual RkgArray<Point3>* GetPoints();
    // Answer 0.
    virtual std::uint32_t AddPoint(const Point3& point);
    // Capacity grown to exactly the new size, points copied behind in order.
    virtual std::uint32_t AddPoints(const RkgArray<Point3>& added);

    // A set of exactly one point becomes an RkPoint with the set's record,
    // attributes and coordinate system: 0. Else 20 and a null out.
    std::uint32_t ConvertToPoint(RkgCountedPtr<RkPoint>& out) const;
    std::uint32_t ToPoint(RkgCountedPtr<RkPoint>& out) const { return ConvertToPoint(out); }

private:
    RkgArray<Point3> points;
};
