// The shapes with circular sections: sphere, half ellipsoid, torus,
// cylinder (and frustum) and cone. Circles are sampled by angle in float
// arithmetic; rings of the sphere, the half ellipsoid, the cylinder and the
// cone lie in planes of constant y, the torus goes round z.

#include <cmath>
#include <cstdint>

#include "tessellation/primitives/PrimitiveMeshing.h"
#include "tessellation/primitives/RkTessPrimitiveParameters.h"
#include "tessellation/stored/RkStoredSRawTessData.h"
#include "tessellation/stored/RkStoredTessData.h"

using namespace palvex::detail;

namespace {

using Indices = RkgArray<std::uint32_t>;

// A quarter turn in float: the angle where the cylinder and cone rings start and, negated, the
// latitude of the half ellipsoid's pole.
constexpr float kHalfPi = 1.5707964f;

// Double precision for the products behind the normals, although the points are stored as floats.
// The zero defaults make an empty initializer the zero vector, which Unit returns for a vector
// without length.
struct Vec {
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
};

Vec Cross(const Vec& a, const Vec& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

double Dot(const Vec& a, const Vec& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// The index is the offset of the point's x in the float array, not a point number: the third point
// is at 6.
Vec PointAt(const RkgArray<float>& points, std::uint32_t index) {
    const RkgArray<float>& p = points;
    const std::int32_t i = static_cast<std::int32_t>(index);
    return {p[i], p[i + 1], p[i + 2]};
}

Vec Unit(const Vec& v) {
    const double length = std::sqrt(Dot(v, v));
    // Written as a negated comparison so that a NaN length also gives the zero vector instead of
    // being divided by.
    if (!(length > 0.0)) {
        return {};
    }
    return {v.x / length, v.y / length, v.z / length};
}

std::uint32_t At(const Indices& list, std::uint32_t i) { return list[static_cast<std::int32_t>(i)]; }

// The side normal at a ring point of a cone or frustum: perpendicular both
// to the circle's tangent and to the generator through the point, on the
// side of `outward`; the outward direction itself when the two are parallel.
Vec SideNormal(const Vec& tangent, const Vec& generator, const Vec& outward) {
    Vec n = Unit(Cross(tangent, generator));
    // An exact comparison is enough, because Unit returns either the exact zero vector or one of
    // length close to 1.
    if (Dot(n, n) == 0.0) {
        return Unit(outward);
    }
    if (Dot(n, outward) < 0.0) {
        n = {-n.x, -n.y, -n.z};
    }
    return n;
}

// The normal goes before the point; the fans, triangles and strips with a normal per point rely on
// this order.
void AppendEntryPair(Indices& entries, std::uint32_t normal, std::uint32_t point) {
    entries.Append(normal);
    entries.Append(point);
}

// The texture index stands between normal and point, so a textured point takes three entries
// instead of two.
void AppendEntryTriple(Indices& entries, std::uint32_t normal, std::uint32_t texture, std::uint32_t point) {
    entries.Append(normal);
    entries.Append(texture);
    entries.Append(point);
}

}  // namespace

namespace palvex::detail {

// Entries of one pole triangle and one four-point band strip; every point
// there carries its own normal at the same offset.
void AddPoleTriangle(Indices& entries, std::uint32_t pole, std::uint32_t i, std::uint32_t j, const Indices& ring) {
    // pole is already an offset into the coordinates, while i and j are places in the ring list
    // that At turns into offsets.
    AppendEntryPair(entries, pole, pole);
    AppendEntryPair(entries, At(ring, i), At(ring, i));
    AppendEntryPair(entries, At(ring, j), At(ring, j));
}

// The four places are taken in zigzag order: the callers pass a point of one ring, its neighbour
// on the next ring, and then the following point of each.
void AddBandStrip(Indices& entries, std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d,
                  const Indices& ring) {
    for (const std::uint32_t k : {a, b, c, d}) {
        AppendEntryPair(entries, At(ring, k), At(ring, k));
    }
}

// The pole's texture index is passed separately because neighbouring triangles share the pole's
// point and normal but each uses its own u there.
void AddTexturedPoleTriangle(Indices& entries, std::uint32_t pole, std::uint32_t i, std::uint32_t j,
                             std::uint32_t poleTexture, const Indices& ring, const Indices& texture) {
    AppendEntryTriple(entries, pole, poleTexture, pole);
    AppendEntryTriple(entries, At(ring, i), At(texture, i), At(ring, i));
    AppendEntryTriple(entries, At(ring, j), At(texture, j), At(ring, j));
}

void AddTexturedBandStrip(Indices& entries, std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d,
                          const Indices& ring, const Indices& texture) {
    for (const std::uint32_t k : {a, b, c, d}) {
        AppendEntryTriple(entries, At(ring, k), At(texture, k), At(ring, k));
    }
}

}  // namespace palvex::detail

namespace {

// Triangles then strips, plain or textured, with their size words.
void SetPoleAndBandLayout(RkAnySolidFaceTessData& record, std::uint32_t triangles, std::uint32_t strips,
                          bool textured) {
    // Starts from zero and sets a bit just for the kinds present, so a sphere with a single ring,
    // which has no bands, does not announce strips.
    record.usedEntities = 0;
    if (triangles != 0) {
        record.usedEntities |= textured ? 0x200 : 2;
    }
    if (strips != 0) {
        record.usedEntities |= textured ? 0x800 : 8;
    }
    record.textureIndexCount = textured ? 1 : 0;
    record.triangulatedSizes.SetCapacity(3);
    // Both counts are written even when zero, which keeps the strip count in second place. A
    // sphere of 9 points per circle gives 16, 16 and then sixteen 4s.
    record.triangulatedSizes.Append(triangles);
    record.triangulatedSizes.Append(strips);
    for (std::uint32_t s = 0; s < strips; ++s) {
        record.triangulatedSizes.Append(4);
    }
}

// Divides the angle j * step by the full turn, so u goes from 0 to about 1: with 9 points, j = 2
// gives 0.25.
float TextureU(std::uint32_t j, float step) {
    return static_cast<float>(j) * step / static_cast<float>(kPrimitiveTwoPi);
}

}  // namespace

// Lays down the rings from the top, then the two poles, and then indexes them as a north fan, a
// south fan and the bands between. Points and normals are appended in pairs and share one offset
// in the entries, so both arrays must have the same size on entry.
bool MeshSphere(RkStoredSRawTessData* target, float radius, const RkTessPrimitiveParameters& parameters) {
    if (target == nullptr) {
        return false;
    }
    // An exact zero stands for the unit sphere; a negative radius is used as it is.
    const float r = radius == 0.0f ? 1.0f : radius;
    const std::uint32_t count = parameters.GetPointCount();
    // Three or four points leave no ring between the poles.
    if (count < 5) {
        return false;
    }
    float cx = 0.0f;
    float cy = 0.0f;
    float cz = 0.0f;
    parameters.GetOrigin(&cx, &cy, &cz);
    const bool textured = parameters.textured != 0;
    const std::uint32_t tri0 = target->triangulatedIndices.size;
    // The last point of a ring repeats the position of the first, so that the texture seam can
    // have u 0 on one side and u 1 on the other.
    const std::uint32_t seg = count - 1;
    const float step = static_cast<float>(kPrimitiveTwoPi / seg);
    // Pole to pole is half a turn. With 9 points seg is 8, half is 4 and step is 45 degrees, so
    // the rings lie at 45, 90 and 135 degrees.
    const std::uint32_t half = seg / 2;
    Indices ring;
    Indices texture;
    float theta = 0.0f;
    for (std::uint32_t k = 1; k < half; ++k) {
        theta += step;
        const float y = cy + r * std::cos(theta);
        const float rho = r * std::sin(theta);
        // Counts down from count - 1 to 0 without the unsigned index wrapping. Slot 0 of each ring
        // therefore holds the full turn, u 1, and u falls along the ring; the pole triangles
        // depend on this direction.
        for (std::uint32_t j = count; j-- > 0;) {
            const float phi = static_cast<float>(j) * step;
            const float x = cx + rho * std::sin(phi);
            const float z = cz - rho * std::cos(phi);
            ring.Append(AppendTriple(target->coordinates, x, y, z));
            // The offset from the centre gives the direction. It must be appended once for each
            // point, or the shared offsets drift apart.
            AppendUnitTriple(target->normals, x - cx, y - cy, z - cz);
            if (textured) {
                // v falls from 1 at the north pole to 0 at the south pole; a ring at 45 degrees
                // has 0.75.
                texture.Append(palvex::detail::AppendPair(target->textureCoordinates, TextureU(j, step),
                                                          static_cast<float>(1.0 - theta / kPrimitivePi)));
            }
        }
    }
    const std::uint32_t north = AppendTriple(target->coordinates, cx, cy + r, cz);
    AppendTriple(target->normals, 0.0f, 1.0f, 0.0f);
    const std::uint32_t northTexture = target->textureCoordinates.size;
    // The pole gets one texture point per ring slot, in the ring's falling order of u, so that
    // triangle i can use northTexture + 2 * i. Nothing is added when untextured.
    for (std::uint32_t j = count; textured && j-- > 0;) {
        palvex::detail::AppendPair(target->textureCoordinates, TextureU(j, step), 1.0f);
    }
    const std::uint32_t south = AppendTriple(target->coordinates, cx, cy - r, cz);
    AppendTriple(target->normals, 0.0f, -1.0f, 0.0f);
    const std::uint32_t southTexture = target->textureCoordinates.size;
    // Runs upwards, unlike the north pole, because the south triangles are taken from the ring's
    // end.
    for (std::uint32_t j = 0; textured && j < count; ++j) {
        palvex::detail::AppendPair(target->textureCoordinates, TextureU(j, step), 0.0f);
    }
    Indices& entries = target->triangulatedIndices;
    // The place in the ring list where the lowest ring starts. There are half - 1 rings, and count
    // is at least 5, so half - 2 cannot go below zero. With 9 points it is 18.
    const std::uint32_t last = (half - 2) * count;
    std::uint32_t triangles = 0;
    std::uint32_t strips = 0;
    // count points round the ring make count - 1 triangles, since the last point already closes
    // the circle.
    for (std::uint32_t i = 0; i + 1 < count; ++i, ++triangles) {
        if (textured) {
            AddTexturedPoleTriangle(entries, north, i, i + 1, northTexture + 2 * i, ring, texture);
        } else {
            AddPoleTriangle(entries, north, i, i + 1, ring);
        }
    }
    for (std::uint32_t m = 0; m + 1 < count; ++m, ++triangles) {
        // Walked from the ring's end so that the pole's texture runs from u 0.
        const std::uint32_t i = count - 1 - m;
        if (textured) {
            // The ring is walked from i to i - 1, against the north fan's i to i + 1, so that this
            // fan also faces outwards.
            AddTexturedPoleTriangle(entries, south, last + i, last + i - 1, southTexture + 2 * m, ring, texture);
        } else {
            AddPoleTriangle(entries, south, last + i, last + i - 1, ring);
        }
    }
    // Pairs each ring with the one below it. With 5 points half is 2, there is one ring, and the
    // loop does not run.
    for (std::uint32_t b = 0; b + 2 < half; ++b) {
        for (std::uint32_t j = 0; j + 1 < count; ++j, ++strips) {
            const std::uint32_t a = j + b * count;
            const std::uint32_t c = j + (b + 1) * count;
            if (textured) {
                AddTexturedBandStrip(entries, a, c, a + 1, c + 1, ring, texture);
            } else {
                AddBandStrip(entries, a, c, a + 1, c + 1, ring);
            }
        }
    }
    // The layout is written last because the triangle and strip counts are known only after the
    // loops.
    RkAnySolidFaceTessData& record = target->face;
    record.startTriangulated = tri0;
    SetPoleAndBandLayout(record, triangles, strips, textured);
    target->SetFlags(parameters.tessFlags);
    return true;
}

// Meshes the half below the centre as a curved face, with rings from near the pole up to the rim,
// and closes it with a flat face at the centre's height. As in the sphere, points and normals
// share offsets, so the two arrays must be equally long on entry.
bool MeshSemiEllipsoid(RkStoredSCalcTessData* target, float horizontalRadius, float verticalRadius,
                       const RkTessPrimitiveParameters& parameters) {
    if (target == nullptr) {
        return false;
    }
    const float a = horizontalRadius == 0.0f ? 1.0f : horizontalRadius;
    const float b = verticalRadius == 0.0f ? 1.0f : verticalRadius;
    const std::uint32_t count = parameters.GetPointCount();
    float cx = 0.0f;
    float cy = 0.0f;
    float cz = 0.0f;
    parameters.GetOrigin(&cx, &cy, &cz);
    const bool textured = parameters.textured != 0;
    AppendDefaultRecords(target->faces, 2);
    const std::uint32_t tri0 = target->triangulatedIndices.size;
    const std::uint32_t seg = count - 1;
    const float step = static_cast<float>(kPrimitiveTwoPi / seg);
    // A quarter turn divided into seg steps: with 5 points each step is 22.5 degrees.
    const float dlat = static_cast<float>(kPrimitivePi / (2.0 * seg));
    float lat = -kHalfPi;
    // The surface normal is the gradient of the ellipsoid, not the radius.
    const double a2 = static_cast<double>(a) * a;
    const double b2 = static_cast<double>(b) * b;
    const auto appendNormal = [&](float x, float y, float z) {
        // Dividing by the squared radii tilts the normal away from the radius. With a = 2 and b =
        // 1, an offset of (1, -0.5, 0) gives the direction (0.25, -0.5, 0) before scaling.
        AppendUnitTriple(target->normals, (x - cx) / a2, (y - cy) / b2, (z - cz) / a2);
    };
    Indices ring;
    Indices texture;
    // Starts at 1 because latitude step 0 is the pole itself, added once below. The seg-th ring is
    // the rim, with latitude about 0.
    for (std::uint32_t k = 1; k <= seg; ++k) {
        lat += dlat;
        const float y = cy + b * std::sin(lat);
        const float rho = a * std::cos(lat);
        for (std::uint32_t j = count; j-- > 0;) {
            const float phi = static_cast<float>(j) * step;
            const float x = cx + rho * std::cos(phi);
            const float z = cz - rho * std::sin(phi);
            ring.Append(AppendTriple(target->coordinates, x, y, z));
            appendNormal(x, y, z);
            if (textured) {
                // v from 1 at the pole to 0 on the rim.
                texture.Append(palvex::detail::AppendPair(target->textureCoordinates, TextureU(j, step),
                                                          static_cast<float>(-2.0 * lat / kPrimitivePi)));
            }
        }
    }
    // Added after the rings, so the ring offsets come first and the pole has an offset of its own.
    const std::uint32_t south = AppendTriple(target->coordinates, cx, cy - b, cz);
    appendNormal(cx, cy - b, cz);
    const std::uint32_t southTexture = target->textureCoordinates.size;
    for (std::uint32_t j = count; textured && j-- > 0;) {
        palvex::detail::AppendPair(target->textureCoordinates, TextureU(j, step), 1.0f);
    }
    Indices& entries = target->triangulatedIndices;
    std::uint32_t triangles = 0;
    std::uint32_t strips = 0;
    // These rings turn the other way from the sphere's, so here the rising order i, i + 1 makes
    // the fan face down and out.
    for (std::uint32_t i = 0; i + 1 < count; ++i, ++triangles) {
        if (textured) {
            AddTexturedPoleTriangle(entries, south, i, i + 1, southTexture + 2 * i, ring, texture);
        } else {
            AddPoleTriangle(entries, south, i, i + 1, ring);
        }
    }
    // seg rings give seg - 1 bands; the last of them ends on the rim, whose points the cap uses
    // again.
    for (std::uint32_t band = 0; band + 1 < seg; ++band) {
        for (std::uint32_t j = 0; j + 1 < count; ++j, ++strips) {
            const std::uint32_t p = j + band * count;
            const std::uint32_t q = j + (band + 1) * count;
            if (textured) {
                AddTexturedBandStrip(entries, p, q, p + 1, q + 1, ring, texture);
            } else {
                AddBandStrip(entries, p, q, p + 1, q + 1, ring);
            }
        }
    }
    RkAnySolidFaceTessData& surface = target->faces.data[0];
    surface.startTriangulated = tri0;
    SetPoleAndBandLayout(surface, triangles, strips, textured);

    // The flat cap over the rim, a one-normal fan of the rim points; they
    // are walked against the ring's order (hub at its last point) so that
    // the cap turns the same way as its normal (0, 1, 0) and meets the
    // curved face edge against edge. Textured, each rim point brings its own
    // texture point.
    RkAnySolidFaceTessData& cap = target->faces.data[1];
    // The cap's entries follow those of the curved face, so this has to be read after the strips
    // are written.
    cap.startTriangulated = entries.size;
    cap.textureIndexCount = textured ? 1 : 0;
    cap.triangulatedSizes.Append(1);
    cap.triangulatedSizes.Append(count | kPrimitiveOneNormal);
    cap.usedEntities = textured ? 0x4000 : 64;
    // This normal has no point of its own and breaks the equal offsets of points and normals, so
    // it may be appended only after the last pair.
    entries.Append(AppendTriple(target->normals, 0.0f, 1.0f, 0.0f));
    // The place in the ring list where the rim starts: with 5 points there are 4 rings of 5, so it
    // is 15.
    const std::uint32_t rim = (seg - 1) * count;
    for (std::uint32_t k = count; k-- > 0;) {
        if (textured) {
            entries.Append(At(texture, rim + k));
        }
        entries.Append(At(ring, rim + k));
    }
    target->SetFlags(16);
    return true;
}

// Sweeps a tube round z in a fixed number of strips, each with its own two rows of points, and
// adds two flat caps when the sweep is not a full turn. The sampling and the position about the
// origin do not depend on parameters, from which just the flags are read.
bool MeshTorus(RkStoredSCalcTessData* target, float tubeRadius, float centreRadius, float sweepDegrees,
               const RkTessPrimitiveParameters& parameters) {
    if (target == nullptr) {
        return false;
    }
    constexpr std::uint32_t kStrips = 72;
    constexpr std::uint32_t kPositions = 37;
    const float r = tubeRadius;
    const float big = centreRadius;
    const float total = static_cast<float>(sweepDegrees * kPrimitivePi / 180.0);
    // The strip count is fixed, so the step follows the sweep: 360 degrees give 5 degrees per
    // strip, 90 degrees give 1.25.
    const float dtheta = total / static_cast<float>(kStrips);
    // 36 steps of 10 degrees round the tube; the 37th position repeats the first and closes the
    // section.
    const float dphi = static_cast<float>(kPrimitiveTwoPi / 36.0);
    // An exact comparison: any sweep other than 360 gets a start cap and an end cap.
    const std::uint32_t faceCount = sweepDegrees == 360.0f ? 1 : 3;
    AppendDefaultRecords(target->faces, faceCount);
    RkAnySolidFaceTessData& surface = target->faces.data[0];
    surface.startTriangulated = target->triangulatedIndices.size;
    // Holds the first place for the strip count, which is filled in after the strip lengths have
    // been appended.
    surface.triangulatedSizes.Append(0);
    surface.usedEntities = 8;
    // The cap points are found by counting from here, so the points need not start at offset 0.
    const std::uint32_t firstPoint = target->coordinates.size;
    for (std::uint32_t i = 0; i < kStrips; ++i) {
        const float theta = static_cast<float>(i) * dtheta;
        // The two edges of the strip. The next strip computes its first edge again instead of
        // sharing points with this one.
        const float angles[2] = {theta, theta + dtheta};
        for (std::uint32_t j = 0; j < kPositions; ++j) {
            const float phi = static_cast<float>(j) * dphi;
            for (const float t : angles) {
                // The sizes are the offsets of the triples about to be appended, so these two
                // lines must come before the appends.
                target->triangulatedIndices.Append(target->normals.size);
                target->triangulatedIndices.Append(target->coordinates.size);
                const float ring = big + r * std::cos(phi);
                AppendTriple(target->coordinates, ring * std::cos(t), ring * std::sin(t), r * std::sin(phi));
                AppendTriple(target->normals, std::cos(phi) * std::cos(t), std::cos(phi) * std::sin(t),
                             std::sin(phi));
            }
        }
        // The strip length counts points, 37 pairs or 74, and not the entries, of which each point
        // has two.
        surface.triangulatedSizes.Append(2 * kPositions);
    }
    surface.triangulatedSizes.data[0] = kStrips;
    if (faceCount == 3) {
        // The start ring is the first point of every pair of the first
        // strip, the end ring the second of every pair of the last.
        const auto start = [&](std::uint32_t j) { return firstPoint + 3 * (2 * j); };
        // Skips 71 strips of 74 points and takes the second of each pair: end(0) is point 5255, at
        // firstPoint + 15765.
        const auto end = [&](std::uint32_t j) { return firstPoint + 3 * ((kStrips - 1) * 2 * kPositions + 2 * j + 1); };
        for (std::uint32_t f = 1; f < 3; ++f) {
            RkAnySolidFaceTessData& cap = target->faces.data[f];
            cap.startTriangulated = target->triangulatedIndices.size;
            cap.triangulatedSizes.Append(1);
            cap.triangulatedSizes.Append(kPositions | kPrimitiveOneNormal);
            cap.usedEntities = 64;
            std::uint32_t normal = 0;
            if (f == 1) {
                (void)target->AddTriangleNormal(start(0), start(1), start(2), normal);
                target->triangulatedIndices.Append(normal);
                // The start cap goes round the section in rising order and the end cap in falling
                // order, so that for a positive sweep the two face away from each other. Each
                // normal is built from points in the same order as its cap.
                for (std::uint32_t j = 0; j < kPositions; ++j) {
                    target->triangulatedIndices.Append(start(j));
                }
            } else {
                (void)target->AddTriangleNormal(end(36), end(35), end(34), normal);
                target->triangulatedIndices.Append(normal);
                for (std::uint32_t j = kPositions; j-- > 0;) {
                    target->triangulatedIndices.Append(end(j));
                }
            }
        }
    }
    target->SetFlags(parameters.tessFlags);
    return true;
}

namespace {

// The parameters' origin and the axis vector from it to the other end, narrowed to float so that
// they combine with the ring points in one precision.
struct RingFrame {
    float cx = 0.0f;
    float cy = 0.0f;
    float cz = 0.0f;
    float dx = 0.0f;
    float dy = 0.0f;
    float dz = 0.0f;
};

RingFrame MakeFrame(const RkTessPrimitiveParameters& parameters, double dx, double dy, double dz) {
    RingFrame frame;
    parameters.GetOrigin(&frame.cx, &frame.cy, &frame.cz);
    frame.dx = static_cast<float>(dx);
    frame.dy = static_cast<float>(dy);
    frame.dz = static_cast<float>(dz);
    return frame;
}

// The ring's point count for a solid; 0 when too few, or when a wire piece
// of the ring would not fit its size word.
std::uint32_t SolidRingCount(const RkTessPrimitiveParameters& parameters) {
    const std::uint32_t count = parameters.GetPointCount();
    const bool wires = parameters.tessFlags == kPrimitiveWireFlags;
    // The limit matters only when wires are made, as the counts then go into 16-bit size words
    // next to flag bits.
    if (count < 2 || (wires && count > kPrimitiveWirePieceLimit)) {
        return 0;
    }
    return count;
}

// A round cap's record head: one fan of the centre and the closed ring
// under a single normal, its entries starting at the end of `entries`.
void StartRoundCap(RkAnySolidFaceTessData& record, const Indices& entries, std::uint32_t count, bool textured) {
    record.startTriangulated = entries.size;
    record.triangulatedSizes.Append(1);
    // The extra point is the centre: a ring of 9 gives a fan of 10. The single normal is marked by
    // the flag and is not counted.
    record.triangulatedSizes.Append((count + 1) | kPrimitiveOneNormal);
    record.usedEntities = textured ? 0x4000 : 64;
}

// The side texture pairs (k / seg, 1), (k / seg, 0), then the caps' centre,
// ring and closing point; answers the caps' first texture index.
std::uint32_t AppendRoundTexture(RkgArray<float>& texture, std::uint32_t count, float step) {
    const std::uint32_t seg = count - 1;
    // Each step adds four floats, so the upper point of step k is at 4 * k and the lower one at 4
    // * k + 2. The side faces use these offsets directly, which requires an empty texture array on
    // entry.
    for (std::uint32_t k = 0; k < count; ++k) {
        const float u = static_cast<float>(k) / static_cast<float>(seg);
        palvex::detail::AppendPair(texture, u, 1.0f);
        palvex::detail::AppendPair(texture, u, 0.0f);
    }
    // The caps start after the side pairs, at 4 * count: with 9 points that is 36.
    const std::uint32_t caps = texture.size;
    palvex::detail::AppendPair(texture, 0.5f, 0.5f);
    // Starts at the same angle as the ring points, so texture point k belongs to ring point k. The
    // first one is (0.5, 1), the top of a circle of radius 0.5 about (0.5, 0.5).
    float a = kHalfPi;
    for (std::uint32_t k = 0; k < count; ++k, a += step) {
        palvex::detail::AppendPair(texture, std::cos(a) / 2.0f + 0.5f, std::sin(a) / 2.0f + 0.5f);
    }
    palvex::detail::AppendPair(texture, 1.0f, 0.5f);
    return caps;
}

}  // namespace

namespace palvex::detail {

// The top and bottom rings, each list holding its centre first. A frustum's
// side normals are perpendicular to its generators; a cylinder's are radial.
bool MeshCylinderRings(float r0, float r1, double dx, double dy, double dz,
                       const RkTessPrimitiveParameters& parameters, RkgArray<float>& coordinates,
                       RkgArray<float>& normals, Indices& top, Indices& bottom, Indices& topNormals,
                       Indices& bottomNormals) {
    // The centres and their normals are put in by the caller beforehand; this adds ring points
    // alone, which therefore take slots 1 to count. With fewer than two points nothing is
    // appended.
    const std::uint32_t count = parameters.GetPointCount();
    if (count < 2) {
        return false;
    }
    const RingFrame f = MakeFrame(parameters, dx, dy, dz);
    const float step = static_cast<float>(kPrimitiveTwoPi / (count - 1));
    float a = kHalfPi;
    for (std::uint32_t k = 0; k < count; ++k, a += step) {
        const float c = std::cos(a);
        const float s = std::sin(a);
        // z is subtracted, which sets the direction in which rising angles turn; the tangent below
        // has to follow the same sign.
        top.Append(AppendTriple(coordinates, f.cx + f.dx + r1 * c, f.cy + f.dy, f.cz + f.dz - r1 * s));
        Vec topNormal{r1 * c, 0.0, -r1 * s};
        Vec bottomNormal{r0 * c, 0.0, -r0 * s};
        if (r0 != r1) {
            // The generator runs from the bottom point to the top one and is straight, so both
            // ends get the same normal. With r0 = 2, r1 = 1, axis (0, 1, 0) and angle 0 it is (-1,
            // 1, 0), and the normal becomes about (0.71, 0.71, 0).
            const Vec generator{f.dx + (r1 - r0) * c, f.dy, f.dz - (r1 - r0) * s};
            const Vec tangent{-s, 0.0, -c};
            // With negative radii the ring point lies on the opposite side of the axis from (c,
            // -s), so the outward direction is turned round as well.
            const double sign = r0 + r1 < 0.0f ? -1.0 : 1.0;
            topNormal = bottomNormal = SideNormal(tangent, generator, {sign * c, 0.0, -sign * s});
        }
        topNormals.Append(AppendUnitTriple(normals, topNormal.x, topNormal.y, topNormal.z));
        bottom.Append(AppendTriple(coordinates, f.cx + r0 * c, f.cy, f.cz - r0 * s));
        bottomNormals.Append(AppendUnitTriple(normals, bottomNormal.x, bottomNormal.y, bottomNormal.z));
    }
    return true;
}

// The base ring of a cone into `ring`, its normals perpendicular to the
// generators. It runs against the angle when the apex lies below the base
// (a downward axis, or an upward one swapped), so the side faces outwards.
bool MeshConeRing(float r, double dx, double dy, double dz, std::uint8_t swap,
                  const RkTessPrimitiveParameters& parameters, RkgArray<float>& coordinates, RkgArray<float>& normals,
                  Indices& ring) {
    const std::uint32_t count = parameters.GetPointCount();
    if (count < 2) {
        return false;
    }
    const RingFrame f = MakeFrame(parameters, dx, dy, dz);
    // With swap the base sits at the far end of the axis and the apex at the origin; without it
    // the two places are exchanged.
    const float px = swap != 0 ? f.cx + f.dx : f.cx;
    const float py = swap != 0 ? f.cy + f.dy : f.cy;
    const float pz = swap != 0 ? f.cz + f.dz : f.cz;
    const Vec apex = swap != 0 ? Vec{f.cx, f.cy, f.cz} : Vec{f.cx + f.dx, f.cy + f.dy, f.cz + f.dz};
    const float step = static_cast<float>(kPrimitiveTwoPi / (count - 1));
    const auto add = [&](float a) {
        const float c = std::cos(a);
        const float s = std::sin(a);
        const float x = px + r * c;
        const float z = pz - r * s;
        ring.Append(AppendTriple(coordinates, x, py, z));
        // The generator goes from the ring point to the apex. The outward direction includes r, so
        // it stays on the point's own side for a negative radius too.
        const Vec n = SideNormal({-s, 0.0, -c}, {apex.x - x, apex.y - py, apex.z - z}, {r * c, 0.0, -r * s});
        AppendUnitTriple(normals, n.x, n.y, n.z);
    };
    const bool apexBelow = swap != 0 ? f.dy > 0.0f : f.dy < 0.0f;
    if (apexBelow) {
        // Slot 0 then holds the angle a full turn further on, the same place as the last slot, so
        // callers can treat the ring as closed in either direction.
        for (std::uint32_t k = count; k-- > 0;) {
            add(kHalfPi + static_cast<float>(k) * step);
        }
    } else {
        float a = kHalfPi;
        for (std::uint32_t k = 0; k < count; ++k, a += step) {
            add(a);
        }
    }
    return true;
}

}  // namespace palvex::detail

// Meshes a top cap, a bottom cap and one strip for the side, in that order of records. The points
// come first, then the texture, and the winding is decided from the finished bottom ring. The
// side's texture offsets count from 0, so a textured call needs empty texture coordinates.
bool MeshCylinder(RkStoredSCalcTessData* target, float bottomRadius, float topRadius, double dx, double dy,
                  double dz, const RkTessPrimitiveParameters& parameters) {
    const float r0 = bottomRadius;
    const float r1 = topRadius;
    if (target == nullptr || (r0 == 0.0f && r1 == 0.0f) || (dx == 0.0 && dy == 0.0 && dz == 0.0)) {
        return false;
    }
    // A zero end makes a cone with its apex there: swap is 0 when the top is the point and 1 when
    // the bottom is. This is done before anything is appended, so MeshCone starts from the target
    // as it was given.
    if (r0 == 0.0f || r1 == 0.0f) {
        return r1 == 0.0f ? MeshCone(target, r0, dx, dy, dz, 0, parameters)
                          : MeshCone(target, r1, dx, dy, dz, 1, parameters);
    }
    const std::uint32_t count = SolidRingCount(parameters);
    if (count == 0) {
        return false;
    }
    const bool wires = parameters.tessFlags == kPrimitiveWireFlags;
    const RingFrame f = MakeFrame(parameters, dx, dy, dz);
    const bool textured = parameters.textured != 0;
    // The records are created up front because references into the array are held below; the array
    // must not grow while they are in use.
    AppendDefaultRecords(target->faces, 3);
    Indices top;
    Indices bottom;
    Indices topNormals;
    Indices bottomNormals;
    top.Reserve(count + 1);
    bottom.Reserve(count + 1);
    topNormals.Reserve(count + 1);
    bottomNormals.Reserve(count + 1);
    // Room for two rings and two centres, three floats each: with 9 points that is 60 floats.
    target->coordinates.Reserve(target->coordinates.size + (2 * count + 2) * 3);
    target->normals.Reserve(target->normals.size + (2 * count + 2) * 3);
    // The centres go in before the rings, which gives them slot 0 of their lists; the cap and wire
    // loops depend on that place.
    top.Append(AppendTriple(target->coordinates, f.cx + f.dx, f.cy + f.dy, f.cz + f.dz));
    topNormals.Append(AppendUnitTriple(target->normals, dx, dy, dz));
    bottom.Append(AppendTriple(target->coordinates, f.cx, f.cy, f.cz));
    bottomNormals.Append(AppendUnitTriple(target->normals, -dx, -dy, -dz));
    (void)MeshCylinderRings(r0, r1, dx, dy, dz, parameters, target->coordinates, target->normals, top, bottom,
                            topNormals, bottomNormals);
    const float step = static_cast<float>(kPrimitiveTwoPi / (count - 1));
    const std::uint32_t capTexture = textured ? AppendRoundTexture(target->textureCoordinates, count, step) : 0;
    // The centre and the first two ring points give the turning direction of the bottom ring. They
    // exist because SolidRingCount has ruled out fewer than two ring points.
    const Vec b0 = PointAt(target->coordinates, At(bottom, 0));
    const Vec b1 = PointAt(target->coordinates, At(bottom, 1));
    const Vec b2 = PointAt(target->coordinates, At(bottom, 2));
    const Vec nB = Unit(Cross({b1.x - b0.x, b1.y - b0.y, b1.z - b0.z}, {b2.x - b0.x, b2.y - b0.y, b2.z - b0.z}));
    // A bottom normal along the axis points into the solid, so the orders must be exchanged. This
    // is the case for a plain upward axis such as (0, 1, 0).
    const bool flip = Dot(nB, {dx, dy, dz}) > 0.0;

    Indices& entries = target->triangulatedIndices;
    // Writes one cap. The slots a, b and c fix its normal and order walks the slots for its
    // entries, so the two must turn the same way.
    const auto cap = [&](RkAnySolidFaceTessData& record, const Indices& ring, std::uint32_t a, std::uint32_t b,
                         std::uint32_t c, const auto& order) {
        StartRoundCap(record, entries, count, textured);
        std::uint32_t normal = 0;
        (void)target->AddTriangleNormal(At(ring, a), At(ring, b), At(ring, c), normal);
        entries.Append(normal);
        order([&](std::uint32_t k) {
            if (textured) {
                // The cap texture also has its centre first, so slot k of the ring list and
                // texture point k go together without a shift.
                entries.Append(capTexture + 2 * k);
            }
            entries.Append(At(ring, k));
        });
    };
    // Makes a walker over the slots from the given one to count: from 0 it includes the centre,
    // from 1 it is the ring alone.
    const auto up = [&](std::uint32_t from) {
        return [count, from](const auto& visit) {
            for (std::uint32_t k = from; k <= count; ++k) {
                visit(k);
            }
        };
    };
    // The opposite walker, from count down to the given slot. Testing before the decrement lets it
    // include slot 0 without wrapping.
    const auto down = [&](std::uint32_t to) {
        return [count, to](const auto& visit) {
            for (std::uint32_t k = count + 1; k-- > to;) {
                visit(k);
            }
        };
    };
    RkAnySolidFaceTessData& topCap = target->faces.data[0];
    RkAnySolidFaceTessData& bottomCap = target->faces.data[1];
    if (!flip) {
        cap(topCap, top, 0, count, count - 1, down(0));
        cap(bottomCap, bottom, 0, 1, 2, up(0));
    } else {
        cap(topCap, top, 0, 1, 2, up(0));
        // Visits the centre first as the hub of the fan, then the ring from its last slot down to
        // slot 1.
        cap(bottomCap, bottom, 0, count - 1, count - 2, [&](const auto& visit) {
            visit(0);
            down(1)(visit);
        });
    }
    if (wires) {
        RkgArray<std::uint32_t>& wire = target->wireIndices;
        topCap.startWire = wire.size;
        topCap.wireSizes.Append(static_cast<std::uint16_t>(count | kPrimitiveClosingWire));
        const auto topWire = [&](std::uint32_t k) { wire.Append(At(top, k)); };
        // The outline turns the same way as its cap's entries and leaves out the centre, so it has
        // count points.
        if (flip) {
            up(1)(topWire);
        } else {
            down(1)(topWire);
        }
        bottomCap.startWire = wire.size;
        bottomCap.wireSizes.Append(static_cast<std::uint16_t>(count | kPrimitiveClosingWire));
        const auto bottomWire = [&](std::uint32_t k) { wire.Append(At(bottom, k)); };
        if (flip) {
            down(1)(bottomWire);
        } else {
            up(1)(bottomWire);
        }
    }
    RkAnySolidFaceTessData& side = target->faces.data[2];
    side.startTriangulated = entries.size;
    side.triangulatedSizes.Append(1);
    // One strip runs round the whole side, a pair of points for each ring slot: 9 ring points give
    // 18.
    side.triangulatedSizes.Append(2 * count);
    side.usedEntities = textured ? 0x800 : 8;
    // Decides which end leads in each pair. The order sets the way the strip faces, so it has to
    // change when the axis points down.
    const bool upwards = f.dy > 0.0f;
    for (std::uint32_t k = 1; k <= count; ++k) {
        // Ring slots start at 1 but texture steps at 0: slot 3 uses offset 8 for the first point
        // of the pair and 10 for the second.
        const std::uint32_t texture = 4 * (k - 1);
        const std::uint32_t first[2] = {upwards ? At(topNormals, k) : At(bottomNormals, k),
                                        upwards ? At(top, k) : At(bottom, k)};
        const std::uint32_t second[2] = {upwards ? At(bottomNormals, k) : At(topNormals, k),
                                         upwards ? At(bottom, k) : At(top, k)};
        entries.Append(first[0]);
        if (textured) {
            entries.Append(texture);
        }
        entries.Append(first[1]);
        entries.Append(second[0]);
        if (textured) {
            entries.Append(texture + 2);
        }
        entries.Append(second[1]);
    }
    if (wires) {
        RkgArray<std::uint32_t>& wire = target->wireIndices;
        side.startWire = wire.size;
        // Four pieces make one closed outline: the bottom ring, the seam up, the top ring
        // backwards and the seam down. Their lengths must add up to the indices appended below, 2
        // * count + 4.
        side.wireSizes.Append(static_cast<std::uint16_t>(count));
        side.wireSizes.Append(2);
        side.wireSizes.Append(static_cast<std::uint16_t>(count));
        side.wireSizes.Append(static_cast<std::uint16_t>(2 | kPrimitiveClosingWire));
        up(1)([&](std::uint32_t k) { wire.Append(At(bottom, k)); });
        // The end of one piece is repeated as the start of the next, because each piece lists both
        // of its own ends.
        wire.Append(At(bottom, count));
        wire.Append(At(top, count));
        down(1)([&](std::uint32_t k) { wire.Append(At(top, k)); });
        wire.Append(At(top, 1));
        wire.Append(At(bottom, 1));
    }
    ApplyStyleIndices(parameters, textured ? 1 : 0, target->faces);
    target->SetFlags(parameters.tessFlags);
    return true;
}

// Meshes a base cap and a side that meets in the apex. The target gets the ring first, then the
// base centre and the apex, each with a normal at the same offset, so points and normals must be
// equally long on entry. MeshCylinder comes here when one of its radii is zero.
bool MeshCone(RkStoredSCalcTessData* target, float radius, double dx, double dy, double dz, std::uint8_t swap,
              const RkTessPrimitiveParameters& parameters) {
    // The absolute value admits negative radii, and the negated comparison also turns away NaN.
    if (target == nullptr || !(std::fabs(radius) > 1e-6f)) {
        return false;
    }
    const std::uint32_t count = SolidRingCount(parameters);
    if (count == 0) {
        return false;
    }
    const bool wires = parameters.tessFlags == kPrimitiveWireFlags;
    const RingFrame f = MakeFrame(parameters, dx, dy, dz);
    const bool textured = parameters.textured != 0;
    AppendDefaultRecords(target->faces, 2);
    Indices ring;
    ring.Reserve(count + 2);
    target->coordinates.Reserve(target->coordinates.size + (count + 2) * 3);
    target->normals.Reserve(target->normals.size + (count + 2) * 3);
    if (!MeshConeRing(radius, dx, dy, dz, swap, parameters, target->coordinates, target->normals, ring)) {
        return false;
    }
    const bool swapped = swap != 0;
    const std::uint32_t base = swapped ? AppendTriple(target->coordinates, f.cx + f.dx, f.cy + f.dy, f.cz + f.dz)
                                       : AppendTriple(target->coordinates, f.cx, f.cy, f.cz);
    // The centre takes slot count, after the ring, unlike the cylinder's lists where it comes
    // first. The loops over the ring below stop before it.
    ring.Append(base);
    // The cap makes its own normal further down; this triple keeps the normals in step with the
    // points, so that the apex normal gets the apex's offset.
    AppendTriple(target->normals, 0.0f, -1.0f, 0.0f);
    const std::uint32_t apex = swapped ? AppendTriple(target->coordinates, f.cx, f.cy, f.cz)
                                       : AppendTriple(target->coordinates, f.cx + f.dx, f.cy + f.dy, f.cz + f.dz);
    // Along the axis from the base to the apex, out of the solid also when
    // swapped.
    const double away = swapped ? -1.0 : 1.0;
    AppendUnitTriple(target->normals, away * dx, away * dy, away * dz);
    const float step = static_cast<float>(kPrimitiveTwoPi / (count - 1));
    const std::uint32_t capTexture = textured ? AppendRoundTexture(target->textureCoordinates, count, step) : 0;

    Indices& entries = target->triangulatedIndices;
    RkAnySolidFaceTessData& baseCap = target->faces.data[0];
    StartRoundCap(baseCap, entries, count, textured);
    std::uint32_t normal = 0;
    (void)target->AddTriangleNormal(base, At(ring, count - 1), At(ring, count - 2), normal);
    // Computed from the base centre and the last two ring slots, in the same falling order in
    // which the loop below lists the ring.
    entries.Append(normal);
    if (textured) {
        entries.Append(capTexture);
    }
    entries.Append(base);
    for (std::uint32_t k = count; k-- > 0;) {
        if (textured) {
            // The ring here starts at slot 0, so 2 is added to step over the centre's texture
            // point: slot 0 uses capTexture + 2.
            entries.Append(capTexture + 2 * k + 2);
        }
        entries.Append(At(ring, k));
    }
    if (wires) {
        baseCap.startWire = target->wireIndices.size;
        baseCap.wireSizes.Append(static_cast<std::uint16_t>(count | kPrimitiveClosingWire));
        for (std::uint32_t k = count; k-- > 0;) {
            target->wireIndices.Append(At(ring, k));
        }
    }
    RkAnySolidFaceTessData& side = target->faces.data[1];
    side.startTriangulated = entries.size;
    // Untextured, the side can be one fan round a shared apex entry of count + 1 points. Textured,
    // it is split into count - 1 separate triangles, because the apex needs a different u in each.
    if (!textured) {
        side.usedEntities = 4;
        side.triangulatedSizes.Append(1);
        side.triangulatedSizes.Append(count + 1);
        AppendEntryPair(entries, apex, apex);
        for (std::uint32_t k = 0; k < count; ++k) {
            AppendEntryPair(entries, At(ring, k), At(ring, k));
        }
    } else {
        side.usedEntities = 0x200;
        side.triangulatedSizes.Append(count - 1);
        for (std::uint32_t k = 0; k + 1 < count; ++k) {
            // The apex takes the upper texture point of step k and the base points the lower ones
            // of steps k and k + 1: the first triangle uses offsets 0, 2 and 6.
            AppendEntryTriple(entries, apex, 4 * k, apex);
            AppendEntryTriple(entries, At(ring, k), 4 * k + 2, At(ring, k));
            AppendEntryTriple(entries, At(ring, k + 1), 4 * k + 6, At(ring, k + 1));
        }
    }
    if (wires) {
        // The seam from the apex, the base circle, the seam back.
        RkgArray<std::uint32_t>& wire = target->wireIndices;
        side.startWire = wire.size;
        // The three piece lengths cover count + 4 indices: two for each seam and the full ring
        // between them.
        side.wireSizes.Append(2);
        side.wireSizes.Append(static_cast<std::uint16_t>(count));
        side.wireSizes.Append(static_cast<std::uint16_t>(2 | kPrimitiveClosingWire));
        wire.Append(apex);
        wire.Append(At(ring, 0));
        for (std::uint32_t k = 0; k < count; ++k) {
            wire.Append(At(ring, k));
        }
        // The last ring slot lies where slot 0 does, so the seam back to the apex follows the same
        // line as the first one.
        wire.Append(At(ring, count - 1));
        wire.Append(apex);
    }
    // Comes after both records are filled, and is told whether the faces carry a texture.
    ApplyStyleIndices(parameters, textured ? 1 : 0, target->faces);
    target->SetFlags(parameters.tessFlags);
    return true;
}
