/*
 * Builds, copies and converts a single point and a point cloud. Both report the same PRC type, so
 * that number does not tell them apart; their kind ids do. Copies own their coordinates, so
 * changing one leaves the other alone.
 */
#include "geometry/RkPoint.h"

#include "base/RkTypeIds.h"
#include "base/hooks/RkWriterEntries.h"

namespace {

constexpr std::uint32_t kPointSetPRCType = 236;
constexpr std::uint32_t kWrongKind = 20;

}  // namespace

RkPoint::RkPoint(const Point3& value) : point(std::make_unique<Point3>(value)) {}

// A source without a point gives a copy without one; the test keeps the null pointer from being
// dereferenced.
RkPoint::RkPoint(const RkPoint& other)
    : RkRepresentationItem(other), point(other.point ? std::make_unique<Point3>(*other.point) : nullptr) {}

RkPoint::~RkPoint() = default;

RKG_DEFINE_KIND(RkPoint, kRkPointType)

std::uint32_t RkPoint::GetPRCType() const { return kPointSetPRCType; }

RKG_DEFINE_CLONE(RkPoint, RkRepresentationItem)

RkRepresentationItem* RkPoint::ShallowCopy() const { return new RkPoint(*this); }

RkPointSet::RkPointSet(const RkgArray<Point3>& newPoints) : points(newPoints) {}

RkPointSet::RkPointSet(const RkPointSet& other) : RkRepresentationItem(other), points(other.points) {}

RkPointSet::~RkPointSet() = default;

RKG_DEFINE_KIND(RkPointSet, kRkPointSetType)

std::uint32_t RkPointSet::GetPRCType() const { return kPointSetPRCType; }

RKG_DEFINE_CLONE(RkPointSet, RkRepresentationItem)

RkRepresentationItem* RkPointSet::ShallowCopy() const { return new RkPointSet(*this); }

RkgArray<Point3>* RkPointSet::GetPoints() { return &points; }

std::uint32_t RkPointSet::AddPoint(const Point3& point) {
    points.Append(point);
    return 0;
}

std::uint32_t RkPointSet::AddPoints(const RkgArray<Point3>& added) {
    if (added.size == 0) {
        return 0;
    }
    // With 3 points held and 2 added, room for 5 is made before the append.
    points.Reserve(points.size + added.size);
    points.AppendArray(added);
    return 0;
}

std::uint32_t RkPointSet::ConvertToPoint(RkgCountedPtr<RkPoint>& out) const {
    // Released before the count test, so a set of 0 or 2 points leaves out null, not holding its
    // earlier item.
    out.Release();
    if (points.size != 1) {
        return kWrongKind;
    }
    // The local counted pointer keeps the new point alive until out holds its own reference.
    RkgCountedPtr<RkPoint> converted(new RkPoint(points[0]));
    CopyItemSettings(*converted, *this);
    out = converted;
    return 0;
}

std::uint32_t RkPoint::Write(void* argument) { return CallWriterEntry(kRkPointWriter, this, argument); }

std::uint32_t RkPointSet::Write(void* argument) { return CallWriterEntry(kRkPointSetWriter, this, argument); }
