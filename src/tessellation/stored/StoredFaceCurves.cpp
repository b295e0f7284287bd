// Curves through the point runs of a stored face: one wire edge of a loop,
// or one side of an entity's outline, as a straight segment or a composite
// of segments between consecutive points.

#include <cstdint>
#include <new>

#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/core/RkgPoint.h"
#include "rkgeom/curves/RkgLine.h"
#include "rkgeom/operations/RkgCurveChaining.h"
#include "tessellation/prc/FaceTessLayout.h"
#include "tessellation/stored/RkAnySolidFaceTessData.h"

namespace {

constexpr double kJoinTolerance = 0.0001;

void AppendPoint(const float* coordinates, std::uint32_t index, RkgArray<float>& out) {
    out.Append(coordinates[index]);
    out.Append(coordinates[index + 1]);
    out.Append(coordinates[index + 2]);
}

// The wire points the curve maker needs: edge `edge` of loop `loop` of the
// face's first wire run. False when the face has no such edge.
bool GatherWireEdgePoints(const RkAnySolidFaceTessData& face, const float* coordinates,
                          const std::uint32_t* wireIndices, std::int32_t loop, std::int32_t edge,
                          RkgArray<float>& out) {
    std::uint64_t cursor = face.startWire;
    std::int32_t l = 0;
    std::int32_t e = 0;
    for (std::uint32_t j = 0; j < face.wireSizes.size; ++j) {
        const std::uint16_t word = face.wireSizes.data[j];
        const std::uint32_t n = word & 0x3FFFu;
        if (l == loop) {
            if (e == edge) {
                for (std::uint32_t k = 0; k < n; ++k) {
                    AppendPoint(coordinates, wireIndices[cursor + k], out);
                }
                return true;
            }
            ++e;
        }
        cursor += n;
        if ((word & 0x8000u) != 0) {
            ++l;
        }
    }
    return false;
}

// The points of side `side` of an entity's outline: triangles and fans have
// sides 0 to 2, strips 0 to 3 (any other number but -1 is side 3). A side
// that names a vertex the entity does not have is refused.
bool GatherEntitySidePoints(const RkAnySolidFaceTessData& face, const float* coordinates,
                            const std::uint32_t* triangulatedIndices, std::int32_t entity, std::int32_t side,
                            RkgArray<float>& out) {
    if (entity == -1 || side == -1) {
        return false;
    }
    std::uint32_t* start = nullptr;
    std::uint32_t n = 0;
    std::uint8_t single = 0;
    std::uint16_t kind = 0;
    // The locator only reads through the base it is given.
    (void)LocateFaceTessEntity(face, const_cast<std::uint32_t*>(triangulatedIndices), entity, start, n, single,
                               kind);
    if (kind == 0 || start == nullptr || n == 0 || static_cast<std::int32_t>(n) < 0) {
        return false;
    }
    const std::uint64_t t = face.textureIndexCount;
    const bool textured = palvex::detail::IsFaceTessTexturedKind(kind);
    const bool one = single != 0;
    auto entryOf = [&](std::uint64_t k) -> std::uint64_t {
        if (!textured) {
            return one ? k + 1 : 2 * k + 1;
        }
        return one ? (t + 1) * (k + 1) : (t + 2) * k + t + 1;
    };
    // Vertex numbers of the side, signed so that a vertex before P0 shows.
    RkgArray<std::int64_t> many;
    auto add = [&](std::int64_t k) { many.Append(k); };
    const std::int64_t last = static_cast<std::int64_t>(n) - 1;
    if (palvex::detail::IsFaceTessTriangleKind(kind)) {
        switch (side) {
            case 0: add(0); add(1); break;
            case 1: add(1); add(2); break;
            case 2: add(2); add(0); break;
            default: return false;
        }
    } else if (palvex::detail::IsFaceTessFanKind(kind)) {
        switch (side) {
            case 0:
                if (n != 2) {
                    add(0);
                }
                add(1);
                break;
            case 1:
                for (std::int64_t k = 1; k <= last; ++k) {
                    add(k);
                }
                break;
            case 2: add(last); add(0); break;
            default: return false;
        }
    } else {
        switch (side) {
            case 0: add(0); add(1); break;
            case 1:
                for (std::int64_t k = 1; k <= last; k += 2) {
                    add(k);
                }
                break;
            case 2:
                if (n % 2 == 1) {
                    add(last - 1);
                    add(last);
                } else {
                    add(last);
                    add(last - 1);
                }
                break;
            default:
                for (std::int64_t k = last % 2 == 0 ? last : last - 1; k >= 0; k -= 2) {
                    add(k);
                }
                break;
        }
    }
    // A side with no vertex (the odd side of a one-vertex strip) is there,
    // only empty.
    const std::uint32_t count = many.size;
    for (std::uint32_t i = 0; i < count; ++i) {
        if (many.data[i] < 0 || many.data[i] > last) {
            return false;
        }
    }
    for (std::uint32_t i = 0; i < count; ++i) {
        AppendPoint(coordinates, start[entryOf(static_cast<std::uint64_t>(many.data[i]))], out);
    }
    return true;
}

// The curve through the run of points (three floats each): null for fewer
// than two points, a segment for two, else the segments between consecutive
// points joined end to end.
std::int32_t MakeCurveThroughPoints(const RkgArray<float>& points, RkgCurve*& out) {
    const std::uint32_t f = points.size;
    if (f < 6) {
        return 0;
    }
    auto point = [&](std::uint32_t i) {
        return Point3(points.data[3 * i], points.data[3 * i + 1], points.data[3 * i + 2]);
    };
    if (f == 6) {
        RkgCountedPtr<RkgCurve> line;
        if (MakeLineFromPoints(point(0), point(1), 3, line) != 0 || line.IsNull()) {
            return -1;
        }
        out = line.Detach();
        return 0;
    }
    const std::uint32_t m = f / 3;
    RkgArray<RkgCountedPtr<RkgCurve>> segments;
    segments.SetCapacity(m - 1);
    for (std::uint32_t i = 1; i < m; ++i) {
        RkgCountedPtr<RkgCurve> segment;
        if (MakeLineFromPoints(point(i - 1), point(i), 3, segment) != 0) {
            return -1;
        }
        if (!segment.IsNull()) {
            segments.Append(segment);
        }
    }
    if (segments.size == 0) {
        return 0;
    }
    RkgArray<RkgCountedPtr<RkgCurve>> joined;
    const double tolerance = kJoinTolerance;
    if (ChainCurves(segments, &tolerance, joined) != 0) {
        return -1;
    }
    if (joined.size > 0 && !joined.data[0].IsNull()) {
        // Only this array holds the first curve: it leaves with count 0.
        RkgCountedPtr<RkgCurve> first = joined.data[0];
        joined = RkgArray<RkgCountedPtr<RkgCurve>>();
        out = first.Detach();
    }
    return 0;
}

}  // namespace

std::int32_t RkAnySolidFaceTessData::MakeWireEdgeCurve(const float* coordinates, const std::uint32_t* wireIndices,
                                                       std::int32_t loop, std::int32_t edge,
                                                       RkgCurve*& out) const try {
    out = nullptr;
    if (loop == -1 || edge == -1) {
        return -1;
    }
    RkgArray<float> points;
    if (!GatherWireEdgePoints(*this, coordinates, wireIndices, loop, edge, points)) {
        return -1;
    }
    return MakeCurveThroughPoints(points, out);
} catch (const std::bad_alloc&) {
    out = nullptr;
    return -1;
}

std::int32_t RkAnySolidFaceTessData::MakeEntitySideCurve(const float* coordinates,
                                                         const std::uint32_t* triangulatedIndices,
                                                         std::int32_t entity, std::int32_t side,
                                                         RkgCurve*& out) const try {
    out = nullptr;
    if (entity == -1 || side == -1) {
        return -1;
    }
    RkgArray<float> points;
    if (!GatherEntitySidePoints(*this, coordinates, triangulatedIndices, entity, side, points)) {
        return -1;
    }
    return MakeCurveThroughPoints(points, out);
} catch (const std::bad_alloc&) {
    out = nullptr;
    return -1;
}
