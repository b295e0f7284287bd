// The geometric operations of the stored surface tessellation: normals of
// triangles, fans and strips, scaling and placing, planar texture
// coordinates, face removal and point merging. Members of RkStoredSTessData;
// the matrix transform sits with the matrices (geometry floor).

#include <cmath>

#include "base/RkTypeIds.h"
#include "rkgeom/core/RkStrongAssertFailed.h"
#include "rkgeom/core/RkgAxis2Placement.h"
#include "rkgeom/core/RkgVectorHelpers.h"
#include "tessellation/containers/RkPoolOfPoints.h"
#include "tessellation/prc/FaceTessLayout.h"
#include "tessellation/stored/RkStoredTessData.h"

namespace {

constexpr std::uint32_t kFailed = 0xFFFFFFFF;

// The point at float index i of the tessellation's coordinates, widened; an
// index whose triple leaves the coordinates raises RkStrongAssertFailed.
Point3 PointAt(const RkAnyTessData& tessellation, std::uint32_t i) {
    const float* const points = tessellation.GetCoordinates();
    // The sum is taken in 64 bits, so an index near the top of the 32-bit range cannot wrap round
    // and pass.
    if (points == nullptr || std::uint64_t{i} + 3 > tessellation.GetNumberOfCoordinates()) {
        RaiseStrongAssert();
    }
    return Point3(points[i], points[i + 1], points[i + 2]);
}

Point3 NormalAt(const RkgArray<float>& normals, std::uint32_t i) {
    if (std::uint64_t{i} + 3 > normals.size) {
        RaiseStrongAssert();
    }
    return Point3(normals.data[i], normals.data[i + 1], normals.data[i + 2]);
}

void AppendVector(RkgArray<float>& values, const Point3& v) {
    values.Append(static_cast<float>(v.x));
    values.Append(static_cast<float>(v.y));
    values.Append(static_cast<float>(v.z));
}

double Extent(const Interval& range) { return range.max < range.min ? 0.0 : range.max - range.min; }

// Removes entries [start, start + count) of the wire indices and lowers every
// record's wire starts past the run.
void RemoveWireRun(RkStoredSTessData& tessellation, std::uint32_t recordCount, std::uint32_t start,
                   std::uint32_t count) {
    RkgArray<std::uint32_t>& wires = tessellation.wireIndices;
    if (count == 0) {
        return;
    }
    if (std::uint64_t{start} + count > wires.size) {
        RaiseStrongAssert();
    }
    // Closes the gap from the front, so no entry is overwritten before it has been copied. With 10
    // entries, start 4 and count 3, entries 7 to 9 move to 4 to 6, the size becomes 7, and a
    // record that began at 7 begins at 4.
    for (std::uint32_t i = start; i + count < wires.size; ++i) {
        wires.data[i] = wires.data[i + count];
    }
    wires.size -= count;
    for (std::uint32_t f = 0; f < recordCount; ++f) {
        RkAnySolidFaceTessData& record = *tessellation.GetFace(f);
        if (record.startWire > start) {
            record.startWire -= count;
        }
        if (record.startExtraWire > start) {
            record.startExtraWire -= count;
        }
    }
}

std::uint32_t WireRunLength(const RkgArray<std::uint16_t>& sizes) {
    std::uint32_t total = 0;
    for (std::uint32_t i = 0; i < sizes.size; ++i) {
        // Only the low 14 bits are the length; 0x4005, for instance, adds 5.
        total += sizes.data[i] & 0x3FFFu;
    }
    return total;
}

}  // namespace

// Takes the float indices of three points and appends the unit normal of (j - i) x (k - i) to the
// normals. On success normalIndex is the float index of the new normal. A triangle without a
// usable direction returns false with index 0, and arrays that are not owned return false with
// kFailed.
bool RkStoredSTessData::AddTriangleNormal(std::uint32_t i, std::uint32_t j, std::uint32_t k,
                                          std::uint32_t& normalIndex) {
    if (!OwnsArrays()) {
        normalIndex = kFailed;
        return false;
    }
    const Point3 pi = PointAt(*this, i);
    const Point3 pj = PointAt(*this, j);
    const Point3 pk = PointAt(*this, k);
    Point3 n = Vector3Cross(Point3(pj.x - pi.x, pj.y - pi.y, pj.z - pi.z),
                            Point3(pk.x - pi.x, pk.y - pi.y, pk.z - pi.z));
    (void)Vector3Normalize(n);
    normalIndex = 0;
    // Measured after normalizing: a vector still this short has no direction worth storing.
    if (std::sqrt(Vector3Dot(n, n)) > 1e-6) {
        normalIndex = normals.size;
        AppendVector(normals, n);
        return true;
    }
    // Index 0 must exist for the caller that takes it.
    if (normals.size == 0) {
        AppendVector(normals, n);
    }
    return false;
}

// Appends one normal index per fan point. Triangle t gives its normal to rim point t, the apex
// gets the normalized sum of the triangle normals, and the last rim point repeats the entry before
// it. A fan of 5 has 3 triangles, so the list grows by apex, n1, n2, n3, n3.
bool RkStoredSTessData::AddFanNormals(const RkgArray<std::uint32_t>& fan, RkgArray<std::uint32_t>& normalIndices) {
    const std::uint32_t n = fan.size;
    if (n == 0) {
        RaiseStrongAssert();
    }
    if (!OwnsArrays()) {
        return false;
    }
    normalIndices.SetCapacity(n);
    // Positions count from here, so the loops below leave entries already in the list as they are.
    const std::uint32_t first = normalIndices.size;
    const std::uint32_t apex = fan[0];
    normalIndices.Append(0);
    // Entries standing for the apex until its normal exists: the placeholder
    // and the copies degenerate leading triangles make of it.
    std::uint32_t apexEntries = 1;
    for (std::uint32_t t = 1; t + 1 < n; ++t) {
        std::uint32_t index = 0;
        if (AddTriangleNormal(apex, fan[static_cast<std::int32_t>(t)], fan[static_cast<std::int32_t>(t + 1)], index)) {
            normalIndices.Append(index);
        } else {
            // True only while every triangle so far was degenerate. A later degenerate triangle
            // just repeats its predecessor's normal, which then weighs twice in the apex sum.
            if (normalIndices.size == first + apexEntries) {
                ++apexEntries;
            }
            normalIndices.Append(normalIndices.data[normalIndices.size - 1]);
        }
    }
    Point3 sum(0, 0, 0);
    // Starts past the apex entries since they still hold the placeholder 0, which is no normal of
    // this fan.
    for (std::uint32_t q = first + apexEntries; q < normalIndices.size; ++q) {
        const Point3 normal = NormalAt(normals, normalIndices.data[q]);
        sum = Point3(sum.x + normal.x, sum.y + normal.y, sum.z + normal.z);
    }
    (void)Vector3Normalize(sum);
    const std::uint32_t apexNormal = normals.size;
    AppendVector(normals, sum);
    for (std::uint32_t q = first; q < first + apexEntries; ++q) {
        normalIndices.data[q] = apexNormal;
    }
    const std::uint32_t last = normalIndices.data[normalIndices.size - 1];
    while (normalIndices.size < first + n) {
        normalIndices.Append(last);
    }
    return true;
}

// Appends one normal index per strip point, and returns false without adding an index when no
// triangle has a usable normal, as with fewer than three points.
bool RkStoredSTessData::AddStripNormals(const RkgArray<std::uint32_t>& strip, RkgArray<std::uint32_t>& normalIndices) {
    if (!OwnsArrays()) {
        return false;
    }
    const std::uint32_t n = strip.size;
    normalIndices.SetCapacity(n);
    const std::uint32_t first = normalIndices.size;
    // Triangle t spans points t to t + 2. For strip 0, 1, 2, 3 the second triangle is passed as 3,
    // 2, 1, which keeps both normals on the same side.
    for (std::uint32_t t = 0; t + 2 < n; ++t) {
        const std::uint32_t a = strip.data[t];
        const std::uint32_t b = strip.data[t + 1];
        const std::uint32_t c = strip.data[t + 2];
        std::uint32_t index = 0;
        // Every other triangle turns the other way round.
        const bool made = t % 2 == 0 ? AddTriangleNormal(a, b, c, index) : AddTriangleNormal(c, b, a, index);
        if (made) {
            normalIndices.Append(index);
        } else if (normalIndices.size > first) {
            normalIndices.Append(normalIndices.data[normalIndices.size - 1]);
        }
    }
    if (normalIndices.size == first) {
        return false;
    }
    // n points make n - 2 triangles, so at least two entries are still open here; they repeat the
    // strip's first normal.
    const std::uint32_t head = normalIndices.data[first];
    while (normalIndices.size < first + n) {
        normalIndices.Append(head);
    }
    return true;
}

std::uint32_t RkStoredSTessData::Scale(double sx, double sy, double sz) {
    if (!OwnsArrays()) {
        return kFailed;
    }
    const double factors[3] = {sx, sy, sz};
    for (std::uint32_t i = 0; i < coordinates.size; ++i) {
        coordinates.data[i] = static_cast<float>(factors[i % 3] * coordinates.data[i]);
    }
    return 0;
}

// Maps each point (a, b, c) to origin + a * x + b * y + c * z, with the axes scaled beforehand.
// With origin (10, 0, 0), world axes and scale 2, the point (1, 2, 3) becomes (12, 4, 6).
std::uint32_t RkStoredSTessData::TransformByPlacement(const RkgAxis2Placement& placement, double scale) {
    if (!OwnsArrays()) {
        return kFailed;
    }
    const Point3& o = placement.GetOrigin();
    const Point3 x = Vector3Scale(placement.GetXDirection(), scale);
    const Point3 y = Vector3Scale(placement.GetYDirection(), scale);
    const Point3 z = Vector3Scale(placement.GetZDirection(), scale);
    const auto place = [&](RkgArray<float>& values, bool withOrigin) {
        for (std::uint32_t i = 0; i + 2 < values.size; i += 3) {
            const double a = values.data[i];
            const double b = values.data[i + 1];
            const double c = values.data[i + 2];
            const double base[3] = {withOrigin ? o.x : 0.0, withOrigin ? o.y : 0.0, withOrigin ? o.z : 0.0};
            values.data[i] = static_cast<float>(base[0] + a * x.x + b * y.x + c * z.x);
            values.data[i + 1] = static_cast<float>(base[1] + a * x.y + b * y.y + c * z.y);
            values.data[i + 2] = static_cast<float>(base[2] + a * x.z + b * y.z + c * z.z);
        }
    };
    place(coordinates, true);
    // Normals are directions, so the origin must not shift them.
    place(normals, false);
    return 0;
}

// Picks the axes of the largest and second largest extent, 0 for x, 1 for y and 2 for z. Extents
// 2, 5, 3 give 1 and 2; three equal extents give 0 and 1.
void RkStoredSTessData::SelectLargestAxes(const OrientedBox3& box, std::int32_t& first, std::int32_t& second) {
    const double ex = Extent(box.xRange);
    const double ey = Extent(box.yRange);
    const double ez = Extent(box.zRange);
    first = -1;
    second = -1;
    if (ex >= ey && ex >= ez) {
        first = 0;
        second = ey < ez ? 2 : 1;
    } else if (ey > ex && ey > ez) {
        first = 1;
        second = ex <= ez ? 2 : 0;
    } else if (ez > ey && ez > ex) {
        first = 2;
        second = ey <= ex ? 0 : 1;
    } else {
        // ey = ez above ex: the lower axis leads.
        first = 1;
        second = 2;
    }
}

// Projects the points onto the plane of the two largest box axes and scales each to the range 0 to
// 1. Refuses when texture coordinates exist already, when mode is not 1 or when there are no
// points.
std::uint32_t RkStoredSTessData::GenerateTextureCoordinates(std::uint32_t mode) {
    if (!OwnsArrays() || textureCoordinates.size != 0 || mode != 1 || GetNumberOfCoordinates() == 0) {
        return kFailed;
    }
    OrientedBox3 box;
    OrientedBox3InitEmpty(box);
    (void)EvaluateExtent(box);
    std::int32_t first = -1;
    std::int32_t second = -1;
    SelectLargestAxes(box, first, second);
    const float* const points = GetCoordinates();
    const std::uint32_t count = GetNumberOfCoordinates() / 3;
    RkgArray<float> u;
    RkgArray<float> v;
    u.SetCapacity(count);
    v.SetCapacity(count);
    const Interval* const ranges[3] = {&box.xRange, &box.yRange, &box.zRange};
    for (std::int32_t a = 0; a < 3; ++a) {
        if (a != first && a != second) {
            continue;
        }
        const float extent = static_cast<float>(Extent(*ranges[a]));
        if (extent == 0.0f) {
            continue;
        }
        const float low = static_cast<float>(ranges[a]->min);
        RkgArray<float>& target = a == first ? u : v;
        // With a range from 2 to 6, a coordinate of 3 becomes (3 - 2) / 4 = 0.25.
        for (std::uint32_t p = 0; p < count; ++p) {
            target.Append((points[3 * p + static_cast<std::uint32_t>(a)] - low) / extent);
        }
    }
    // Fewer than two axes with an extent span no plane: the call succeeds and leaves the texture
    // coordinates empty.
    if (u.size == 0 || v.size == 0) {
        return 0;
    }
    textureCoordinates.SetCapacity(2 * count);
    for (std::uint32_t p = 0; p < count; ++p) {
        textureCoordinates.Append(u.data[p]);
        textureCoordinates.Append(v.data[p]);
    }
    return 0;
}

// Cuts the face's runs out of the wire and triangulated indices and moves the starts of the
// records behind them. Its points and normals stay in their arrays, and the run lengths have to be
// computed from the record before its sizes are cleared.
std::uint32_t RkStoredSTessData::RemoveFace(std::uint32_t face) {
    std::uint32_t count = 0;
    const RkAnySolidFaceTessData* const records = GetFaceRecords(count);
    if (records == nullptr || face >= count || !OwnsArrays()) {
        return kFailed;
    }
    RkAnySolidFaceTessData& record = *GetFace(face);
    RemoveWireRun(*this, count, record.startWire, WireRunLength(record.wireSizes));
    // The first call may already have lowered this record's startExtraWire, so it has to be read
    // here, after that call.
    RemoveWireRun(*this, count, record.startExtraWire, WireRunLength(record.extraWireSizes));

    const std::uint64_t entries = palvex::detail::CountFaceTessLayout(record).entries;
    const std::uint32_t start = record.startTriangulated;
    if (std::uint64_t{start} + entries > triangulatedIndices.size) {
        RaiseStrongAssert();
    }
    const auto removed = static_cast<std::uint32_t>(entries);
    if (removed != 0) {
        for (std::uint32_t i = start; i + removed < triangulatedIndices.size; ++i) {
            triangulatedIndices.data[i] = triangulatedIndices.data[i + removed];
        }
        triangulatedIndices.size -= removed;
        for (std::uint32_t f = 0; f < count; ++f) {
            RkAnySolidFaceTessData& other = *GetFace(f);
            if (f != face && other.startTriangulated > start) {
                other.startTriangulated -= removed;
            }
        }
    }
    record.startExtraWire = 0;
    record.startWire = 0;
    record.startTriangulated = 0;
    record.usedEntities = 0;
    record.wireSizes.size = 0;
    record.extraWireSizes.size = 0;
    record.triangulatedSizes.size = 0;
    // In the calculated form the record goes too, and the faces behind it drop by one index;
    // otherwise an emptied record stays in place and face numbers hold.
    if (IsOfType(kRkStoredSCalcTessDataType)) {
        static_cast<RkStoredSCalcTessData&>(*this).faces.RemoveAt(face);
    }
    return 0;
}

bool RkStoredSTessData::GetMinimumEdgeLength(double& /*length*/, std::uint8_t& /*degenerate*/) { return false; }

std::uint32_t RkStoredSTessData::RenumberIndices(const RkgArray<std::uint32_t>& pointMap,
                                                 const RkgArray<std::uint32_t>& /*normalMap*/) {
    if (!OwnsArrays()) {
        return kFailed;
    }
    for (std::uint32_t i = 0; i < wireIndices.size; ++i) {
        wireIndices.data[i] = pointMap[static_cast<std::int32_t>(wireIndices.data[i] / 3)];
    }
    return 0;
}

std::uint32_t RkStoredSTessData::MergeCoincidentPoints(float tolerance, std::uint8_t useEdgeLimit) {
    if (!OwnsArrays()) {
        return kFailed;
    }
    double limit = -1.0;
    if (useEdgeLimit != 0) {
        std::uint8_t degenerate = 0;
        if (!GetMinimumEdgeLength(limit, degenerate)) {
            limit = -1.0;
        }
    }
    RkgArray<std::uint32_t> pointMap;
    std::uint32_t status = MergeCoordinateArray(tolerance, coordinates, pointMap, limit);
    if (status == 0) {
        RkgArray<std::uint32_t> normalMap;
        // The indices are renumbered even if merging the normals fails, because the points have
        // already been merged; the caller still gets the normals' status.
        status = MergeCoordinateArray(tolerance, normals, normalMap, -1.0);
        (void)RenumberIndices(pointMap, normalMap);
    }
    return status;
}
