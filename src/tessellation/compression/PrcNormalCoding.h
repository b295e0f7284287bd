#pragma once
// Normals of the compressed 3D tessellation: a corner normal is two angles in
// the triangle's own frame, quantised to b-bit codes, plus sign and flip bits;
// per vertex a chain of normals lets corners reuse an earlier one by index.
// Writer and reader must compute the frames, series and lengths bit for bit
// alike, so these numerics are part of the format (built without contraction).

#include <cmath>
#include <cstdint>
#include <cstring>

#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgDefs.h"
#include "tessellation/compression/PrcFloatRoot.h"
#include "tessellation/compression/PrcMeshRecords.h"
#include "tessellation/compression/PrcPt.h"

struct PrcCornerNormal {
    float x;
    float y;
    float z;
};

// The writer's corner normals at 12 bytes each, half a double triple: input
// normals are floats, so a float triple holds them exactly. A normal floats
// cannot hold (one computed for a zero input normal) goes to `wide`; its
// slot has a NaN x and its place in `wide` in y's bits.
struct PrcCornerNormals : RkgArray<PrcCornerNormal> {
    RkgArray<PrcPt> wide;

    void Push(const PrcPt& n) {
        PrcCornerNormal c{static_cast<float>(n.x), static_cast<float>(n.y), static_cast<float>(n.z)};
        // NaN fails the test too: it always goes to `wide`.
        if (!(c.x == n.x && c.y == n.y && c.z == n.z)) {
            const std::uint32_t at = wide.size;
            wide.Append(n);
            c.x = __builtin_nanf("");
            std::memcpy(&c.y, &at, sizeof at);
        }
        if (size < capacity) {
            data[size++] = c;
        } else {
            Append(c);
        }
    }
    // The normal as given; corner < size.
    PrcPt At(std::uint32_t corner) const {
        const PrcCornerNormal& c = data[corner];
        if (__builtin_expect(c.x == c.x, 1)) {
            return PrcPt(c.x, c.y, c.z);
        }
        std::uint32_t at = 0;
        std::memcpy(&at, &c.y, sizeof at);
        return wide.data[at];
    }
};

// Process-wide quantisation settings (one run at a time).
PALVEX_API std::int32_t SetNormalQuantisationBits(std::int8_t b);
PALVEX_API std::uint32_t GetNormalQuantisationBits();
PALVEX_API std::uint32_t GetNormalCodeMax();
PALVEX_API double GetNormalAngleStep();
PALVEX_API double GetNormalMatchTolerance();
inline std::uint32_t GetNormalAngleBits() { return GetNormalQuantisationBits(); }

PALVEX_API std::int32_t AngleBetween(const PrcPt& a, const PrcPt& b, double& out);
// An angle bound AngleBetween's angles are compared with, held with its
// cosine (SetAngleBound), so that most comparisons take no arc cosine.
struct PrcAngleBound {
    double bound = __builtin_nan("");
    double cosine = 0;
    bool usable = false;
};
void SetAngleBound(PrcAngleBound& b, double bound);

namespace palvex::detail {
// The cosine AngleBetween takes the arc cosine of: that of the two unit
// directions, settled to +-1 next to them. False for a vector too short.
[[gnu::always_inline]] inline bool ClampedCosine(const PrcPt& a, const PrcPt& b, double& c) {
    const double la = InlineVectorLength(a);
    const double lb = InlineVectorLength(b);
    if (!(la >= kPrcShortestVector) || !(lb >= kPrcShortestVector)) {
        return false;
    }
    c = PrcPt::Dot(la == 1.0 ? a : a / la, lb == 1.0 ? b : b / lb);
    if (c > 0.999999999999) {
        c = 1.0;
    } else if (c < -0.999999999999) {
        c = -1.0;
    }
    return true;
}

// The arc cosine falls as the cosine grows, with a slope of at least one,
// so a cosine beyond kCosineGuard of the bound's orders its angle against
// the bound as the angle itself would (the roundings of the arc cosine and
// the bound's cosine are a few 1e-16). Only nearer than that, or for a
// bound too near 0 or pi to separate, is the angle taken.
constexpr double kCosineGuard = 1e-12;
}  // namespace palvex::detail

// AngleBetween's angle against the bound: order is 1 above it, -1 below it,
// 0 at it (or for a NaN angle, neither); the status as AngleBetween's.
[[gnu::always_inline]] inline std::int32_t CompareAngle(const PrcPt& a, const PrcPt& b, const PrcAngleBound& bound,
                                                        int& order) {
    double c = 0;
    if (!palvex::detail::ClampedCosine(a, b, c)) {
        return -1;
    }
    if (bound.usable) {
        if (c - bound.cosine > palvex::detail::kCosineGuard) {
            order = -1;
            return 0;
        }
        if (bound.cosine - c > palvex::detail::kCosineGuard) {
            order = 1;
            return 0;
        }
    }
    const double angle = std::acos(c);
    order = angle > bound.bound ? 1 : (angle < bound.bound ? -1 : 0);
    return 0;
}
PALVEX_API std::int32_t BuildFallbackFrame(const PrcPt& x, PrcPt& y, PrcPt& z);
// N or flipIn must be given; 0 or -1.
PALVEX_API std::int32_t BuildTriangleFrame(const PrcPt& p0, const PrcPt& p1, const PrcPt& p2, const PrcPt* n,
                                           const std::uint8_t* flipIn, PrcPt& x, PrcPt& y, PrcPt& z,
                                           std::uint8_t& flipOut);
inline std::int32_t BuildNormalFrame(const PrcPt& p0, const PrcPt& p1, const PrcPt& p2, const PrcPt* n,
                                     const std::uint8_t* flipIn, PrcPt& x, PrcPt& y, PrcPt& z, std::uint8_t& flipOut) {
    return BuildTriangleFrame(p0, p1, p2, n, flipIn, x, y, z, flipOut);
}
PALVEX_API std::int32_t ComputeNormalAngles(const PrcPt& p0, const PrcPt& p1, const PrcPt& p2, const PrcPt& n,
                                            double& azimuth, double& elevation, std::uint32_t& signBits,
                                            std::uint8_t& flip);
PALVEX_API std::int32_t QuantiseNormalAngles(const double& azimuth, const double& elevation, std::uint16_t& qa,
                                             std::uint16_t& qb);
PALVEX_API std::int32_t DequantiseNormalAngles(std::uint16_t qa, std::uint16_t qb, double& azimuth, double& elevation);
inline std::int32_t DecodeNormalAngles(std::uint16_t qa, std::uint16_t qb, double& azimuth, double& elevation) {
    return DequantiseNormalAngles(qa, qb, azimuth, elevation);
}
PALVEX_API std::int32_t ReconstructNormal(const PrcPt& p0, const PrcPt& p1, const PrcPt& p2, std::uint8_t flip,
                                          std::uint32_t signBits, std::uint16_t qa, std::uint16_t qb, PrcPt& out);

// p1 - p0 normalised, from raw = p1 - p0 and unit = p0 - p1 normalised: the
// negation is exact in every step (a difference, the same length, a
// quotient), except that a zero difference keeps its own sign.
inline PrcPt NegatedUnit(const PrcPt& raw, const PrcPt& unit) {
    return PrcPt(raw.x == 0 ? raw.x : -unit.x, raw.y == 0 ? raw.y : -unit.y, raw.z == 0 ? raw.z : -unit.z);
}

// The axes of the triangle a walk last framed, and the unit edge the walk
// gives the next frame.
struct PrcFrameAxes {
    // x and z are the axes of the points last framed: the caller clears it
    // when the points change. The caller sets givenEdge when unit01 is
    // p0 - p1 normalised.
    bool held = false;
    bool givenEdge = false;
    PrcPt unit01{0, 0, 0};
    PrcPt x{0, 0, 0};
    PrcPt z{0, 0, 0};
};

// A rebuild's own frame state, kept by its walk in place of the thread's
// notes: its axes and given edge, and the unit edges a frame leaves behind,
// which the walk's next gates are likely to ask for again.
struct PrcWalkFrame : PrcFrameAxes {
    // While held: p2 - p0 and p2 - p1 normalised.
    PrcPt unit20{0, 0, 0};
    PrcPt unit21{0, 0, 0};
    // The thread's angle series, looked up once for the code maximum.
    void* series = nullptr;
    std::uint32_t seriesMax = 0;
};
// ReconstructNormal, its frame from and into the walk's state; bit for bit
// the same normal and status.
PALVEX_API std::int32_t ReconstructWalkNormal(PrcWalkFrame& frame, const PrcPt& p0, const PrcPt& p1, const PrcPt& p2,
                                              std::uint8_t flip, std::uint32_t signBits, std::uint16_t qa,
                                              std::uint16_t qb, PrcPt& out);
// Tells the frames that unit is a - b as PrcPt::Normalize leaves it (and
// that it normalised): a frame with an edge between those very points (bit
// for bit) takes it instead of normalising the edge again. One note is held
// per thread; a later note replaces it.
PALVEX_API void NoteUnitEdge(const PrcPt& a, const PrcPt& b, const PrcPt& unit);
PALVEX_API double SeriesSin(double x);
PALVEX_API double SeriesCos(double x);

// The flag bits of the normal coding, least significant bit of a byte first.
struct PALVEX_API PrcByteBitStream {
    RkgArray<std::uint8_t> bytes;
    std::uint32_t bitPos = 0;
    std::uint32_t byteIndex = 0;
    // Bits used in the last byte, 0 when it is full.
    std::uint32_t lastBits = 0;
    std::uint8_t* current = nullptr;

    // Forwards to ReadBoundedIndex.
    std::int32_t ReadIndex(std::uint32_t maximum, std::uint32_t& out);
};
using PrcBitArray = PrcByteBitStream;

PALVEX_API void WriteFlagBit(PrcByteBitStream& stream, std::uint8_t bit);
PALVEX_API std::int32_t ReadFlagBit(PrcByteBitStream& stream, std::uint8_t& out);
// n bits for the maximum: 1 for 0 or 1, 2 for 2, 3 for 3..4, 4 for 5..8.
PALVEX_API std::uint32_t BoundedIndexWidth(std::uint32_t maximum);
PALVEX_API std::int32_t WriteBoundedIndex(PrcByteBitStream& stream, const std::uint32_t& value,
                                          const std::uint32_t& maximum);
PALVEX_API std::int32_t ReadBoundedIndex(PrcByteBitStream& stream, std::uint32_t maximum, std::uint32_t& out);

// Codes the corner normal N of triangle t at the vertex whose embedded node
// is given; out is the normal the reader will rebuild.
PALVEX_API std::int32_t EncodeVertexNormal(PrcNormalNode& node, std::uint32_t t, const PrcPt& p0, const PrcPt& p1,
                                           const PrcPt& p2, const PrcPt& n, PrcByteBitStream& bits,
                                           RkgArray<std::uint16_t>& codes, PrcPt& out);
// The encoder walk's own frame state, kept by the walk in place of the
// thread's memo and notes: the axes of the triangle whose corners it codes
// and the unit edge it gives them, and the tables of the settings last seen.
struct PrcCodeFrame : PrcFrameAxes {
    // The sine boundaries and the angle series of the code maximum and step
    // they were found for.
    const void* sines = nullptr;
    void* series = nullptr;
    std::uint32_t codeMax = 0;
    double step = 0;
    bool found = false;
};
// EncodeVertexNormal, its frame from and into the walk's state; bit for bit
// the same bits, codes, node and status.
PALVEX_API std::int32_t EncodeWalkNormal(PrcCodeFrame& frame, PrcNormalNode& node, std::uint32_t t, const PrcPt& p0,
                                         const PrcPt& p1, const PrcPt& p2, const PrcPt& n, PrcByteBitStream& bits,
                                         RkgArray<std::uint16_t>& codes, PrcPt& out);
// Mirror of the encode; -1 when bits or codes run out or a reference names
// no earlier normal.
PALVEX_API std::int32_t DecodeVertexNormal(PrcNormalNode& node, std::uint32_t t, const PrcPt& p0, const PrcPt& p1,
                                           const PrcPt& p2, PrcByteBitStream& bits, const std::uint16_t*& cursor,
                                           const std::uint16_t* end, PrcPt& out);
PALVEX_API std::int32_t MarkSeveralNormals(PrcMeshVertex& vertex, const RkgArray<PrcPt>& normals);
PALVEX_API std::int32_t MarkSeveralNormals(PrcMeshVertex& vertex, const PrcCornerNormals& normals);
PALVEX_API std::int32_t IsCreaseEdge(PrcMeshEdge& edge, const RkgArray<PrcPt>& normals, const double* degrees,
                                     std::uint8_t& out);
PALVEX_API std::int32_t IsCreaseEdge(PrcMeshEdge& edge, const PrcCornerNormals& normals, const double* degrees,
                                     std::uint8_t& out);
