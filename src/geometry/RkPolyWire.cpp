/*
 * Implements a wire item whose shape is held only as a counted PRC wire tessellation, which copies
 * share instead of duplicating. The two factories form one path: a curve is turned into points,
 * the points into a float coordinate array, and that array into a new item. Setting and removing
 * the tessellation go through common helpers that are told whether a stored tessellation exists
 * too, because that decides if the wire may be released.
 */
#include "geometry/RkPolyWire.h"

#include "base/RkTypeIds.h"
#include "base/hooks/RkWriterEntries.h"
#include "rkgeom/curves/RkgPolyline.h"

namespace {

constexpr std::uint32_t kPolyWirePRCType = 238;

}  // namespace

RkPolyWire::RkPolyWire(const RkgCountedPtr<Rk3DWireTessData>& tessellation) : wireTessellation(tessellation) {}

RkPolyWire::RkPolyWire(const RkPolyWire& other)
    : RkRepresentationItem(other), wireTessellation(other.wireTessellation) {}

RkPolyWire::~RkPolyWire() = default;

RKG_DEFINE_KIND(RkPolyWire, kRkPolyWireType)

std::uint32_t RkPolyWire::GetPRCType() const { return kPolyWirePRCType; }

bool RkPolyWire::IsEmpty() const { return true; }

RKG_DEFINE_CLONE(RkPolyWire, RkRepresentationItem)

RkRepresentationItem* RkPolyWire::ShallowCopy() const { return new RkPolyWire(*this); }

std::uint32_t RkPolyWire::SetBaseTessData(RkBaseTessData* tessellation) {
    return palvex::detail::OfferBaseTessData(wireTessellation, tessellation, kRk3DWireTessDataType,
                                             static_cast<bool>(GetStoredTessellation()));
}

std::uint32_t RkPolyWire::RemoveBaseTessData() {
    return palvex::detail::ReleaseBaseTessData(wireTessellation, static_cast<bool>(GetStoredTessellation()));
}

RkBaseTessData* RkPolyWire::BaseTessData() const { return wireTessellation.GetPointer(); }

// Gives out the address of the member itself, so a write through it bypasses the kind and
// last-tessellation checks of SetBaseTessData.
RkgCountedPtr<RkBaseTessData>* RkPolyWire::GetWireTessData() { return &wireTessellation; }

std::uint32_t RkPolyWire::CreateFromPoints(const RkgArray<Point3>& points, RkgCountedPtr<RkPolyWire>& out) {
    out = nullptr;
    if (points.size == 0) {
        return 200;
    }
    const RkgCountedPtr<Rk3DWireTessData> tessellation(new Rk3DWireTessData);
    RkgArray<float>& coordinates = tessellation->Coordinates();
    // Point i fills entries 3 * i to 3 * i + 2, so 4 points give 12 floats. The double coordinates
    // are narrowed to float here.
    coordinates.Reserve(3 * points.size);
    for (std::uint32_t i = 0; i < points.size; ++i) {
        coordinates.Append(static_cast<float>(points[i].x));
        coordinates.Append(static_cast<float>(points[i].y));
        coordinates.Append(static_cast<float>(points[i].z));
    }
    out = new RkPolyWire(tessellation);
    return 0;
}

std::uint32_t RkPolyWire::CreateFromPolyline(const RkgCurve& curve, const void* argument,
                                            RkgCountedPtr<RkPolyWire>& out) {
    out = nullptr;
    RkgArray<Point3> points;
    // A nonzero status is passed on as unsigned, so -1 would arrive as 0xFFFFFFFF. Status 0 with
    // an empty point list still ends in 200, from CreateFromPoints.
    const std::int32_t status = GetPolylinePoints(curve, argument, points);
    if (status != 0) {
        return static_cast<std::uint32_t>(status);
    }
    return CreateFromPoints(points, out);
}

std::uint32_t RkPolyWire::Write(void* argument) { return CallWriterEntry(kRkPolyWireWriter, this, argument); }
