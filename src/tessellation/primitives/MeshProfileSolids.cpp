// Solids between two profiles: the pyramid (a rectangle and an apex), the
// loft between two axis-parallel rectangles, the extrusion of a polygon and
// the transition from a circle to a rectangle.

#include <cmath>
#include <cstdint>

#include "tessellation/containers/RkPolyBrepData.h"
#include "tessellation/containers/RkPoolOfPoints.h"
#include "tessellation/polybrep/PolyBrepEntityNormals.h"
#include "tessellation/primitives/PrimitiveMeshing.h"
#include "tessellation/primitives/RkTessPrimitiveParameters.h"
#include "tessellation/stored/RkStoredTessData.h"

using namespace palvex::detail;

namespace {

using Indices = RkgArray<std::uint32_t>;

// Geometry is worked out in double and narrowed to float only when a point or normal is stored, so
// cross products of float coordinates lose less precision.
struct Vec {
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
};

Vec Sub(const Vec& a, const Vec& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Vec Cross(const Vec& a, const Vec& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
double Dot(const Vec& a, const Vec& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
// A zero-length vector gives (0, 0, 0) instead of a division by zero. The negated comparison also
// catches a NaN length, which a plain test for length <= 0 would let through.
Vec Unit(const Vec& v) {
    const double length = std::sqrt(Dot(v, v));
    if (!(length > 0.0)) {
        return {};
    }
    return {v.x / length, v.y / length, v.z / length};
}

// The index is the offset of the point's x in the flat float array, not a point number: the second
// point of an empty list that received two triples has index 3, not 1. The indices written to the
// strips, fans and wires use the same unit.
Vec PointAt(const RkgArray<float>& points, std::uint32_t index) {
    const std::int32_t i = static_cast<std::int32_t>(index);
    return {points[i], points[i + 1], points[i + 2]};
}

std::uint32_t At(const Indices& list, std::uint32_t i) { return list[static_cast<std::int32_t>(i)]; }

// The call's result is dropped, so if it stores no index the caller gets 0.
std::uint32_t TriangleNormal(RkStoredSCalcTessData& target, std::uint32_t a, std::uint32_t b, std::uint32_t c) {
    std::uint32_t normal = 0;
    (void)target.AddTriangleNormal(a, b, c, normal);
    return normal;
}

void AppendAll(Indices& to, std::initializer_list<std::uint32_t> values) {
    for (const std::uint32_t v : values) {
        to.Append(v);
    }
}

// Writes one size word per wire piece and marks the last one with kPrimitiveClosingWire. For {n,
// 2, n, 2} only the final 2 carries the bit. The words have 16 bits, so a size must fit beside
// that bit, which callers with variable sizes must check beforehand.
void AppendWirePieces(RkAnySolidFaceTessData& record, std::initializer_list<std::uint32_t> sizes) {
    std::uint32_t left = static_cast<std::uint32_t>(sizes.size());
    for (const std::uint32_t size : sizes) {
        record.wireSizes.Append(static_cast<std::uint16_t>(size | (--left == 0 ? kPrimitiveClosingWire : 0)));
    }
}

// The side between two rings of n points as wire: the first ring forward,
// across at the end, the second ring back, and across to the start.
void AppendSideWire(RkAnySolidFaceTessData& side, Indices& wire, const Indices& first, const Indices& second,
                    std::uint32_t n) {
    // The start must be read before anything is appended. The indices that follow have to match
    // the sizes exactly: n + 2 + n + 2, so 12 for n = 4.
    side.startWire = wire.size;
    AppendWirePieces(side, {n, 2, n, 2});
    for (std::uint32_t k = 0; k < n; ++k) {
        wire.Append(At(first, k));
    }
    AppendAll(wire, {At(first, n - 1), At(second, n - 1)});
    // The test decrements after comparing, so the unsigned counter visits n - 1 down to 0 and
    // stops without wrapping round.
    for (std::uint32_t k = n; k-- > 0;) {
        wire.Append(At(second, k));
    }
    AppendAll(wire, {At(second, 0), At(first, 0)});
}

struct Origin {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
};

// The members start at zero, so a component that GetOrigin does not write stays 0.
Origin OriginOf(const RkTessPrimitiveParameters& parameters) {
    Origin o;
    parameters.GetOrigin(&o.x, &o.y, &o.z);
    return o;
}

}  // namespace

// The two unnamed floats are accepted and ignored. Face records are reached by fixed position, 0
// for the rectangle and 1 for the four triangles, whereas the index lists are continued from their
// current size.
bool MeshPyramid(RkStoredSCalcTessData* target, float sx, float sz, float, float, double dx, double dy, double dz,
                 const RkTessPrimitiveParameters& parameters) {
    if (target == nullptr) {
        return false;
    }
    const Origin o = OriginOf(parameters);
    const float fdx = static_cast<float>(dx);
    const float fdy = static_cast<float>(dy);
    const float fdz = static_cast<float>(dz);
    const bool wires = parameters.tessFlags == kPrimitiveWireFlags;
    AppendDefaultRecords(target->faces, 2);
    const std::uint32_t tri0 = target->triangulatedIndices.size;
    const std::uint32_t wire0 = target->wireIndices.size;
    RkgArray<float>& points = target->coordinates;
    points.Reserve(points.size + 15);
    // The displacement is measured from the centre of the rectangle, not from its corner at the
    // origin. With the origin at 0, sx = 4, sz = 2 and d = (0, 3, 0), the apex is (2, 3, 1).
    const std::uint32_t a = AppendTriple(points, o.x + sx / 2 + fdx, o.y + fdy, o.z + sz / 2 + fdz);
    const std::uint32_t l0 = AppendTriple(points, o.x, o.y, o.z);
    const std::uint32_t l1 = AppendTriple(points, o.x + sx, o.y, o.z);
    const std::uint32_t l2 = AppendTriple(points, o.x + sx, o.y, o.z + sz);
    const std::uint32_t l3 = AppendTriple(points, o.x, o.y, o.z + sz);
    // For positive sizes the cross product is (0, -sx * sz, 0), so n starts as (0, -1, 0). That
    // already looks away from an apex with dy > 0. With dy < 0 the dot product is positive, and
    // the normal and every index order below are turned round together.
    Vec n = Unit(Cross({sx, 0.0, 0.0}, {0.0, 0.0, sz}));
    const bool flip = Dot(n, {fdx, fdy, fdz}) > 0.0;
    if (flip) {
        n = {-n.x, -n.y, -n.z};
    }
    const std::uint32_t m = AppendTriple(target->normals, static_cast<float>(n.x), static_cast<float>(n.y),
                                         static_cast<float>(n.z));
    Indices& entries = target->triangulatedIndices;
    RkAnySolidFaceTessData& base = target->faces.data[0];
    base.startTriangulated = tri0;
    // The first word is the number of primitives, the second the point count of that primitive,
    // with the bit that says one normal serves all its points. The entries are therefore one
    // normal index followed by four points.
    AppendAll(base.triangulatedSizes, {1, 4 | kPrimitiveOneNormal});
    base.usedEntities = 128;
    if (!flip) {
        // Strip order zigzags across the rectangle, l3 before l2, while the wire below walks the
        // perimeter. The first three points must turn in the direction of the normal m.
        AppendAll(entries, {m, l0, l1, l3, l2});
    } else {
        AppendAll(entries, {m, l3, l2, l0, l1});
    }
    if (wires) {
        base.startWire = wire0;
        AppendWirePieces(base, {4});
        if (!flip) {
            AppendAll(target->wireIndices, {l0, l1, l2, l3});
        } else {
            AppendAll(target->wireIndices, {l3, l2, l1, l0});
        }
    }
    RkAnySolidFaceTessData& sides = target->faces.data[1];
    sides.startTriangulated = entries.size;
    // Four separate triangles, each written as one normal and three points, so 16 entries in all.
    sides.triangulatedSizes.Append(4);
    sides.usedEntities = 32;
    // The ring runs against the winding of the base, which turns the side normals outwards.
    // Unflipped, the triangle l0, l3, a gets a normal with negative x, away from the solid.
    const std::uint32_t order[2][4] = {{l0, l3, l2, l1}, {l0, l1, l2, l3}};
    const std::uint32_t* ring = order[flip ? 1 : 0];
    for (std::uint32_t k = 0; k < 4; ++k) {
        const std::uint32_t p = ring[k];
        const std::uint32_t q = ring[(k + 1) % 4];
        // The list is evaluated before AppendAll runs, so the normal is added first and its index
        // leads the three points.
        AppendAll(entries, {TriangleNormal(*target, p, q, a), p, q, a});
    }
    if (wires) {
        sides.startWire = target->wireIndices.size;
        // The pieces are the edge from the apex down, the run through the four corners, and the
        // edge back up to the apex. Shared points are written once per piece, giving 8 indices.
        AppendWirePieces(sides, {2, 4, 2});
        if (!flip) {
            AppendAll(target->wireIndices, {a, l0, l0, l1, l2, l3, l3, a});
        } else {
            AppendAll(target->wireIndices, {a, l3, l3, l2, l1, l0, l0, a});
        }
    }
    ApplyStyleIndices(parameters, 0, target->faces);
    target->SetFlags(parameters.tessFlags);
    return true;
}

namespace palvex::detail {

// The unit normal of the profile from the sum of its corner fan's cross
// products; (0, 0, 0) when they cancel. -1 below two points.
std::int32_t ComputeProfileNormal(const RkgArray<float>& coordinates, const Indices& profile, double normal[3]) {
    const std::uint32_t n = profile.size;
    if (n < 2) {
        return -1;
    }
    const Vec p0 = PointAt(coordinates, At(profile, 0));
    Vec sum;
    // Concave corners contribute with opposite sign, so the sum follows the overall turning
    // direction of the polygon. The last step pairs a point with p0 itself and adds zero. The unit
    // square (0,0,0), (1,0,0), (1,0,1), (0,0,1) sums to (0, -2, 0), twice its area, and yields (0,
    // -1, 0).
    for (std::uint32_t i = 1; i < n; ++i) {
        const Vec c = Cross(Sub(PointAt(coordinates, At(profile, i)), p0),
                            Sub(PointAt(coordinates, At(profile, (i + 1) % n)), p0));
        sum = {sum.x + c.x, sum.y + c.y, sum.z + c.z};
    }
    const Vec u = Unit(sum);
    normal[0] = u.x;
    normal[1] = u.y;
    normal[2] = u.z;
    return 0;
}

// Which of the caps and the side must run against the profile's order so
// that every face looks away from the solid.
std::int32_t OrientProfileCaps(const RkgArray<float>& coordinates, const Indices& base, const Vec& d,
                               bool& reverseTop, bool& reverseBase, bool& reverseSide) {
    reverseTop = reverseBase = reverseSide = false;
    double normal[3] = {0.0, 0.0, 0.0};
    if (ComputeProfileNormal(coordinates, base, normal) != 0) {
        return -1;
    }
    // A profile normal along d means the top and the side already look outwards and only the base
    // must be reversed. Otherwise the base is right and the other two turn. A dot product of zero,
    // which a cancelled normal also gives, takes the first branch. For the normal (0, -1, 0) and d
    // = (0, 1, 0) the top and side are reversed.
    if (normal[0] * d.x + normal[1] * d.y + normal[2] * d.z >= 0.0) {
        reverseBase = true;
    } else {
        reverseTop = true;
        reverseSide = true;
    }
    return 0;
}

// One cap over the profile: a one-normal fan below five points, else the
// polygon triangulated through a temporary poly B-rep. False when the
// polygon could not be triangulated: the record then holds no entity.
bool MeshProfileCap(const Indices& profile, bool addClosing, bool reverse, std::uint16_t flags,
                    std::uint32_t* counter, RkStoredSCalcTessData& target, RkAnySolidFaceTessData& record) {
    const std::uint32_t n = profile.size;
    // Every later read of the profile goes through this mapping, so the normal, fan, loop and wire
    // reverse together. Reversed with n = 4, it reads positions 3, 2, 1, 0.
    const auto nth = [&](std::uint32_t k) { return At(profile, reverse ? n - 1 - k : k); };
    bool made = true;
    if (n < 5) {
        record.startTriangulated = target.triangulatedIndices.size;
        AppendAll(record.triangulatedSizes, {1, n | kPrimitiveOneNormal});
        record.usedEntities = 64;
        // Taking the normal from the first three mapped points makes it follow the reversal. This
        // needs at least three points in the profile.
        target.triangulatedIndices.Append(TriangleNormal(target, nth(0), nth(1), nth(2)));
        for (std::uint32_t k = 0; k < n; ++k) {
            target.triangulatedIndices.Append(nth(k));
        }
    } else {
        const RkgCountedPtr<RkPoolOfPoints> pool(new RkPoolOfPoints());
        // The whole coordinate list is copied, not just the profile, so that the profile's offsets
        // mean the same points in the pool and can serve directly as loop indices.
        pool->Coordinates.Reserve(target.coordinates.size);
        for (std::uint32_t i = 0; i < target.coordinates.size; ++i) {
            pool->Coordinates.Append(target.coordinates.data[i]);
        }
        const RkgCountedPtr<RkPolyBrepData> data(new RkPolyBrepData(pool, 0.001));
        data->PolyFacesOneNormal.Append(RkPolyFaceNoNormal());
        RkPolyFaceNoNormal& face = data->PolyFacesOneNormal.data[0];
        face.Loops.Append(RkgArray<std::uint32_t>());
        RkgArray<std::uint32_t>& loop = face.Loops.data[0];
        loop.Reserve(n + 1);
        for (std::uint32_t k = 0; k < n; ++k) {
            loop.Append(nth(k));
        }
        // The loop is closed by repeating its first point, hence the n + 1 reserved above.
        loop.Append(nth(0));
        (void)ComputeNormal(face, pool);
        data->ComputeUsedEntitiesFlag();
        (void)data->TriangulatePolyFaces(pool);
        made = face.Triangulation && face.Triangulation->HasEntities();
        if (pool->Coordinates.size > target.coordinates.size) {
            // The triangulation's new points follow the target's own.
            const std::uint32_t size = pool->Coordinates.size;
            const std::uint32_t slots = pool->Coordinates.capacity;
            // The pool began as a copy of the target's points, so replacing the target's buffer
            // keeps all earlier offsets valid. Size and capacity are read into locals first
            // because the evaluation order of call arguments is unspecified and Detach may reset
            // them.
            target.coordinates.Adopt(pool->Coordinates.Detach(), size, slots);
        }
        const std::uint32_t identifiers[3] = {0, 0, 0};
        (void)record.SetFromPolyBrepData(target, *data, 0xFFFF, 1, identifiers, 0, 0, *counter, 1);
    }
    // The outline comes from the profile alone, so it is written even when the triangulation gave
    // nothing.
    if (flags == kPrimitiveWireFlags) {
        record.startWire = target.wireIndices.size;
        // The closing point is written, so it is counted.
        AppendWirePieces(record, {addClosing ? n + 1 : n});
        for (std::uint32_t k = 0; k < n; ++k) {
            target.wireIndices.Append(nth(k));
        }
        if (addClosing) {
            target.wireIndices.Append(nth(0));
        }
    }
    return made;
}

// The two caps and one strip per side quad; false when a cap could not be
// triangulated (everything else is still written).
bool MeshProfileSolidFaces(const Indices& base, const Indices& top, const Vec& d, std::uint16_t flags,
                           bool addClosing, RkStoredSCalcTessData& target) {
    // All three records are created up front, because references into faces.data are held while
    // the faces are filled and growing the list could move them.
    AppendDefaultRecords(target.faces, 3);
    const std::uint32_t n = base.size;
    bool reverseTop = false;
    bool reverseBase = false;
    bool reverseSide = false;
    (void)OrientProfileCaps(target.coordinates, base, d, reverseTop, reverseBase, reverseSide);
    std::uint32_t counter = 0;
    const bool baseMade = MeshProfileCap(base, addClosing, reverseBase, flags, &counter, target, target.faces.data[0]);
    // Both caps are built before their results are combined, so a failed base does not keep the
    // top from being written.
    const bool topMade = MeshProfileCap(top, addClosing, reverseTop, flags, &counter, target, target.faces.data[1]);
    RkAnySolidFaceTessData& side = target.faces.data[2];
    side.startTriangulated = target.triangulatedIndices.size;
    // Placeholder for the number of strips, which is known only after the quads are written. It
    // must come first, ahead of the size words that each quad appends.
    side.triangulatedSizes.Append(0);
    side.usedEntities = 128;
    std::uint32_t quads = 0;
    // One flat quad as a four-point strip: base i, base j, top i, top j, led by a normal taken
    // from the first three. Calling it with i and j swapped reverses the winding, which is how the
    // reversed side is made.
    const auto quad = [&](std::uint32_t i, std::uint32_t j) {
        const std::uint32_t p1 = At(base, i);
        const std::uint32_t p2 = At(base, j);
        const std::uint32_t p3 = At(top, i);
        const std::uint32_t p4 = At(top, j);
        side.triangulatedSizes.Append(4 | kPrimitiveOneNormal);
        AppendAll(target.triangulatedIndices, {TriangleNormal(target, p1, p2, p3), p1, p2, p3, p4});
        ++quads;
    };
    if (!reverseSide) {
        for (std::uint32_t i = 0; i + 1 < n; ++i) {
            quad(i, i + 1);
        }
        // Without the closing quad a profile yields n - 1 quads, with it n. A square given as five
        // points, the last repeating the first, needs none and gets its four sides from the loop.
        if (addClosing) {
            quad(n - 1, 0);
        }
    } else {
        // In the reversed walk the closing quad comes first so that the quads stay in sequence:
        // for n = 4 they are (0,3), (3,2), (2,1), (1,0).
        if (addClosing) {
            quad(0, n - 1);
        }
        for (std::uint32_t i = n - 1; i >= 1; --i) {
            quad(i, i - 1);
        }
    }
    side.triangulatedSizes.data[0] = quads;
    if (flags == kPrimitiveWireFlags) {
        AppendSideWire(side, target.wireIndices, base, top, n);
    }
    target.SetFlags(flags);
    return baseMade && topMade;
}

}  // namespace palvex::detail

bool MeshSolidLoft(RkStoredSCalcTessData* target, float topSx, float topSz, float baseSx, float baseSz, float u1,
                   float u2, double dx, double dy, double dz, const RkTessPrimitiveParameters& parameters) {
    if (target == nullptr) {
        return false;
    }
    // Only a top with both sizes exactly zero becomes a pyramid. If just one is zero the top is a
    // line segment and still goes through the four-point path.
    if (topSx == 0.0f && topSz == 0.0f) {
        return MeshPyramid(target, baseSx, baseSz, u1, u2, dx, dy, dz, parameters);
    }
    const Origin o = OriginOf(parameters);
    const float fdx = static_cast<float>(dx);
    const float fdy = static_cast<float>(dy);
    const float fdz = static_cast<float>(dz);
    Indices base;
    Indices top;
    base.Reserve(4);
    top.Reserve(4);
    RkgArray<float>& points = target->coordinates;
    points.Reserve(points.size + 24);
    // Braced lists are evaluated left to right, so the corners are stored and listed in perimeter
    // order, which the strips and wires rely on.
    AppendAll(base, {AppendTriple(points, o.x, o.y, o.z), AppendTriple(points, o.x + baseSx, o.y, o.z)});
    AppendAll(base, {AppendTriple(points, o.x + baseSx, o.y, o.z + baseSz), AppendTriple(points, o.x, o.y, o.z + baseSz)});
    // The displacement runs from the base's first corner to the top's first corner, so tops of a
    // different size are not centred over the base.
    const float tx = o.x + fdx;
    const float ty = o.y + fdy;
    const float tz = o.z + fdz;
    AppendAll(top, {AppendTriple(points, tx, ty, tz), AppendTriple(points, tx + topSx, ty, tz)});
    AppendAll(top, {AppendTriple(points, tx + topSx, ty, tz + topSz), AppendTriple(points, tx, ty, tz + topSz)});
    const Vec b0 = PointAt(points, At(base, 0));
    const Vec b3 = PointAt(points, At(base, 3));
    // The first and last base corners differ only in z, by baseSz. When that is zero they
    // coincide, and the closing quad and closing wire point are left out.
    const Vec gap = Sub(b0, b3);
    const bool addClosing = std::sqrt(Dot(gap, gap)) >= 1e-12;
    return MeshProfileSolidFaces(base, top, {fdx, fdy, fdz}, parameters.tessFlags, addClosing, *target);
}

// Profile points are relative to the origin, three floats each; a trailing incomplete triple is
// ignored. The size checks come before the first append, so those refusals leave the target as it
// was.
bool MeshSolidExtrusion(RkStoredSCalcTessData* target, float, float, double dx, double dy, double dz,
                        const RkgArray<float>& profile, const RkTessPrimitiveParameters& parameters) {
    const std::uint32_t n = profile.size / 3;
    if (target == nullptr || n < 3) {
        return false;
    }
    // Every wire piece, the closing point included, must fit its size word.
    if (parameters.tessFlags == kPrimitiveWireFlags && n + 1 > kPrimitiveWirePieceLimit) {
        return false;
    }
    // The base and top points must fit a float array's 32-bit byte count.
    constexpr std::uint64_t kMostFloats = 0xFFFFFFFFull / sizeof(float);
    // The sum is done in 64 bits so that 6 * n cannot wrap before the comparison. Passing it also
    // keeps the 32-bit sum in the Reserve below exact.
    if (std::uint64_t{target->coordinates.size} + 6ull * n > kMostFloats) {
        return false;
    }
    const Origin o = OriginOf(parameters);
    const float fdx = static_cast<float>(dx);
    const float fdy = static_cast<float>(dy);
    const float fdz = static_cast<float>(dz);
    Indices base;
    Indices top;
    base.Reserve(n);
    top.Reserve(n);
    RkgArray<float>& points = target->coordinates;
    points.Reserve(points.size + 6 * n);
    for (std::uint32_t i = 0; i < n; ++i) {
        const float x = o.x + profile.data[3 * i];
        const float y = o.y + profile.data[3 * i + 1];
        const float z = o.z + profile.data[3 * i + 2];
        // Base and top points are interleaved: with s as the list's size on entry, base point i is
        // at s + 6i and top point i at s + 6i + 3. The faces must go through the two index lists
        // rather than assume consecutive points.
        base.Append(AppendTriple(points, x, y, z));
        top.Append(AppendTriple(points, x + fdx, y + fdy, z + fdz));
    }
    const Vec gap = Sub(PointAt(points, At(base, 0)), PointAt(points, At(base, n - 1)));
    // A profile that already repeats its first point at the end has no gap and must not be closed
    // again, as that would add a quad of zero width.
    const bool addClosing = std::sqrt(Dot(gap, gap)) >= 1e-12;
    return MeshProfileSolidFaces(base, top, {fdx, fdy, fdz}, parameters.tessFlags, addClosing, *target);
}

namespace palvex::detail {

// One circle point with its radial normal, listed in K and KN.
void AddTransitionCirclePoint(float r, float angle, const Origin& o, RkgArray<float>& coordinates,
                              RkgArray<float>& normals, Indices& circle, Indices& circleNormals) {
    const float c = r * std::cos(angle);
    const float s = r * std::sin(angle);
    circle.Append(AppendTriple(coordinates, o.x + c, o.y, o.z + s));
    circleNormals.Append(AppendUnitTriple(normals, c, 0.0, s));
}

// The circle and the rectangle as two profiles of n points each (the last
// repeating the first), paired by angle, with their normals. False below
// eight points per turn.
bool MeshTransitionProfiles(float r, float ax, float az, const Vec& d, const RkTessPrimitiveParameters& parameters,
                            RkgArray<float>& coordinates, RkgArray<float>& normals, Indices& rectangle,
                            Indices& circle, Indices& rectangleNormals, Indices& circleNormals) {
    // Each rectangle side gets q points, both corners included, and so m = q - 1 steps. Below q =
    // 2 the step count would be zero and the divisions by m would fail. A point count of 16 gives
    // q = 4, m = 3 and steps of 30 degrees.
    const std::uint32_t q = parameters.GetPointCount() / 4;
    if (q < 2) {
        return false;
    }
    const std::uint32_t m = q - 1;
    const Origin o = OriginOf(parameters);
    const float rx = o.x + static_cast<float>(d.x);
    const float ry = o.y + static_cast<float>(d.y);
    const float rz = o.z + static_cast<float>(d.z);
    // Starting at minus 45 degrees pairs the first circle point with the corner at +ax, -az. The 4
    // * m steps make a full turn, so the last pair returns to the first up to float rounding.
    float angle = -0.7853982f;
    const float dangle = static_cast<float>(kPrimitivePi / (2.0 * m));
    const float ex = 2.0f * ax / static_cast<float>(m);
    const float ez = 2.0f * az / static_cast<float>(m);
    // Each call advances the shared angle by one step, so the calls must follow the perimeter in
    // order, exactly one per point. Both normals are horizontal, radial from the centre of their
    // own profile, whatever the slope of the side.
    const auto pair = [&](float x, float z) {
        AddTransitionCirclePoint(r, angle, o, coordinates, normals, circle, circleNormals);
        rectangle.Append(AppendTriple(coordinates, x, ry, z));
        rectangleNormals.Append(AppendUnitTriple(normals, x - rx, 0.0, z - rz));
        angle += dangle;
    };
    for (std::uint32_t k = 0; k < q; ++k) {
        pair(rx + ax, rz - az + k * ez);
    }
    // The later sides start at k = 1 because the previous side has already written their first
    // corner. This gives q + 3 * (q - 1) = 4q - 3 pairs.
    for (std::uint32_t k = 1; k < q; ++k) {
        pair(rx + ax - k * ex, rz + az);
    }
    for (std::uint32_t k = 1; k < q; ++k) {
        pair(rx - ax, rz + az - k * ez);
    }
    for (std::uint32_t k = 1; k < q; ++k) {
        pair(rx - ax + k * ex, rz - az);
    }
    return true;
}

}  // namespace palvex::detail

bool MeshTransition(RkStoredSCalcTessData* target, float radius, float halfX, float halfZ, float u1, float u2,
                    double dx, double dy, double dz, const RkTessPrimitiveParameters& parameters) {
    if (target == nullptr) {
        return false;
    }
    if (radius == 0.0f) {
        // The pyramid of the rectangle itself: full sides, centred under the apex.
        RkTessPrimitiveParameters centred = parameters;
        float cx = 0.0f;
        float cy = 0.0f;
        float cz = 0.0f;
        parameters.GetOrigin(&cx, &cy, &cz);
        // The copied origin is emptied so that the new corner becomes its first triple. With the
        // origin at 0, halfX = 3 and halfZ = 2, the corner is (-3, 0, -2) and the sides are 6 and
        // 4, so the apex comes out at exactly (dx, dy, dz).
        centred.origin.size = 0;
        AppendTriple(centred.origin, cx - halfX, cy, cz - halfZ);
        return MeshPyramid(target, 2.0f * halfX, 2.0f * halfZ, u1, u2, dx, dy, dz, centred);
    }
    const std::uint32_t q = parameters.GetPointCount() / 4;
    // The number of pairs per profile, 13 for a point count of 16. The test for q = 0 keeps the
    // unsigned subtraction from wrapping.
    const std::uint32_t n = q >= 1 ? 4 * q - 3 : 0;
    if (parameters.tessFlags == kPrimitiveWireFlags && n > kPrimitiveWirePieceLimit) {
        return false;
    }
    const Origin o = OriginOf(parameters);
    AppendDefaultRecords(target->faces, 3);
    const std::uint32_t tri0 = target->triangulatedIndices.size;
    Indices rectangle;
    Indices circle;
    Indices rectangleNormals;
    Indices circleNormals;
    rectangle.Reserve(n + 1);
    circle.Reserve(n + 1);
    target->coordinates.Reserve(target->coordinates.size + 6 * n + 3);
    const Vec d{static_cast<float>(dx), static_cast<float>(dy), static_cast<float>(dz)};
    if (!MeshTransitionProfiles(radius, halfX, halfZ, d, parameters, target->coordinates, target->normals, rectangle,
                                circle, rectangleNormals, circleNormals)) {
        return false;
    }
    const std::uint32_t centre = AppendTriple(target->coordinates, o.x, o.y, o.z);
    // The centre sits at position n, behind the rim points. Loops over the circle therefore stop
    // at n, and only the cap uses the centre.
    circle.Append(centre);
    const RkgArray<float>& points = target->coordinates;
    const Vec k0 = PointAt(points, At(circle, 0));
    const Vec k1 = PointAt(points, At(circle, 1));
    const Vec k2 = PointAt(points, At(circle, 2));
    // The first three rim points give the direction in which the circle was laid out. If it points
    // along d, towards the rectangle, both caps are listed the other way round.
    const bool flip = Dot(Unit(Cross(Sub(k1, k0), Sub(k2, k0))), d) > 0.0;
    // Consecutive sides share a corner, so the corners lie q - 1 positions apart: 0, 3, 6 and 9
    // for q = 4.
    const std::uint32_t c0 = At(rectangle, 0);
    const std::uint32_t c1 = At(rectangle, q - 1);
    const std::uint32_t c2 = At(rectangle, 2 * q - 2);
    const std::uint32_t c3 = At(rectangle, 3 * q - 3);
    Indices& entries = target->triangulatedIndices;

    RkAnySolidFaceTessData& circleCap = target->faces.data[0];
    circleCap.startTriangulated = tri0;
    // The fan is the centre plus all n rim points. As the last rim point repeats the first, the
    // fan closes by itself.
    AppendAll(circleCap.triangulatedSizes, {1, (n + 1) | kPrimitiveOneNormal});
    circleCap.usedEntities = 64;
    if (!flip) {
        AppendAll(entries, {TriangleNormal(*target, centre, At(circle, 0), At(circle, 1)), centre});
        for (std::uint32_t k = 0; k < n; ++k) {
            entries.Append(At(circle, k));
        }
    } else {
        AppendAll(entries, {TriangleNormal(*target, centre, At(circle, n - 1), At(circle, n - 2)), centre});
        for (std::uint32_t k = n; k-- > 0;) {
            entries.Append(At(circle, k));
        }
    }
    RkAnySolidFaceTessData& rectangleCap = target->faces.data[1];
    rectangleCap.startTriangulated = entries.size;
    AppendAll(rectangleCap.triangulatedSizes, {1, 4 | kPrimitiveOneNormal});
    rectangleCap.usedEntities = 128;
    if (!flip) {
        // This cap must look the opposite way from the circle, so its turning direction is the
        // reverse of the rim's. The strip lists c1 before c2 to zigzag, while the wire follows the
        // perimeter.
        AppendAll(entries, {TriangleNormal(*target, c0, c3, c1), c0, c3, c1, c2});
    } else {
        AppendAll(entries, {TriangleNormal(*target, c0, c1, c3), c0, c1, c3, c2});
    }
    const bool wires = parameters.tessFlags == kPrimitiveWireFlags;
    Indices& wire = target->wireIndices;
    if (wires) {
        circleCap.startWire = wire.size;
        AppendWirePieces(circleCap, {n});
        for (std::uint32_t k = 0; k < n; ++k) {
            wire.Append(At(circle, flip ? n - 1 - k : k));
        }
        rectangleCap.startWire = wire.size;
        AppendWirePieces(rectangleCap, {4});
        if (!flip) {
            AppendAll(wire, {c0, c3, c2, c1});
        } else {
            AppendAll(wire, {c0, c1, c2, c3});
        }
    }
    RkAnySolidFaceTessData& side = target->faces.data[2];
    side.startTriangulated = entries.size;
    // A single strip of 2 * n points without the one-normal bit, so every point is preceded by its
    // own normal and the side shades smoothly. For n = 13 that is 26 points and 52 entries.
    AppendAll(side.triangulatedSizes, {1, 2 * n});
    side.usedEntities = 8;
    for (std::uint32_t k = n; k-- > 0;) {
        AppendAll(entries, {At(rectangleNormals, k), At(rectangle, k), At(circleNormals, k), At(circle, k)});
    }
    if (wires) {
        AppendSideWire(side, wire, circle, rectangle, n);
    }
    ApplyStyleIndices(parameters, 0, target->faces);
    target->SetFlags(parameters.tessFlags);
    return true;
}
