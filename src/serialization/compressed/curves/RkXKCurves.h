#pragma once
// The compressed curve objects: the 3D curve of an edge, or a stand-alone
// curve, as its two quantised end points and only what they do not give.
// Each kind writes its whole record, reads its own data after the framing
// that the coedge or stand-alone record reader took, and rebuilds its exact
// curve from two end points the caller passes (the curve runs from the
// first to the second).
//
// The kind test of every class takes its own id, those of its bases down to
// RkXKCurve (1001150), and 1000040.
//
// Second name: ReadXKCurveRecord  ReadXKIsolatedCurve

#include <cstdint>

#include "base/RkTarget.h"
#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/core/RkgDefs.h"
#include "rkgeom/core/RkgKind.h"
#include "rkgeom/core/RkgPoint.h"
#include "rkgeom/curves/RkgGeometry.h"

class RkCoEdge;
class RkXKDeserialization;
class RkXKSerialization;

// A plain RkXKCurve stands for a reference to an edge written before: its
// index is that edge's.
class PALVEX_API RkXKCurve : public RkTarget {
public:
    RkXKCurve() noexcept = default;
    RkXKCurve(const Point3& start, const Point3& end) noexcept : startPoint(start), endPoint(end) {}
    RkXKCurve(const RkXKCurve&) = delete;
    RkXKCurve& operator=(const RkXKCurve&) = delete;
    ~RkXKCurve() override;

    RKG_KIND(RkTarget);

    // The exact curve from start to end, handed out with count 0; false,
    // nothing made and `curve` untouched, when the data cannot give one.
    virtual bool ComputeCurveGeometry(const Point3& start, const Point3& end, RkgCurve*& curve);
    // The whole record; the coedge (or null) and the points go to the
    // end-point writer. 1, or 0 when a field cannot be written.
    virtual std::uint32_t Write(RkXKSerialization& writer, RkCoEdge* coedge, const Point3& start, const Point3& end);
    // The kind's own data after the record's framing. 1, or 0 (a damaged
    // width or count also sets the input status).
    virtual std::uint32_t Read(RkXKDeserialization& stream);
    // True for the kinds that are one curve (not a reference, not a composite).
    virtual bool IsSingleCurve() const { return false; }

    RkCoEdge* GetOwner() const noexcept { return owner; }
    // Stores the coedge when none is stored; false, unchanged, otherwise.
    bool SetOwner(RkCoEdge* coedge) noexcept;

    // Not counted: the coedge that carries the curve.
    RkCoEdge* owner = nullptr;
    Point3 startPoint = Point3(0, 0, 0);
    Point3 endPoint = Point3(0, 0, 0);
    std::uint32_t index = 0xFFFFFFFFu;
};

class PALVEX_API RkXKLine : public RkXKCurve {
public:
    RkXKLine() noexcept = default;
    RkXKLine(const Point3& start, const Point3& end) noexcept : RkXKCurve(start, end) {}
    ~RkXKLine() override;
    RKG_KIND(RkXKCurve);
    bool ComputeCurveGeometry(const Point3& start, const Point3& end, RkgCurve*& curve) override;
    std::uint32_t Write(RkXKSerialization& writer, RkCoEdge* coedge, const Point3& start, const Point3& end) override;
    std::uint32_t Read(RkXKDeserialization& stream) override;
    bool IsSingleCurve() const override { return true; }
};

// The part the three circle kinds share: standalone 1 writes the record's
// flag bit, type code and end points; 0 (the sides of an iso B-spline face,
// whose record gives the ends) only the kind bits and the kind's data.
class PALVEX_API RkXKCircle : public RkXKCurve {
public:
    RkXKCircle() noexcept = default;
    RkXKCircle(const Point3& start, const Point3& end, std::uint8_t standalone) noexcept
        : RkXKCurve(start, end), standalone(standalone) {}
    ~RkXKCircle() override;
    RKG_KIND(RkXKCurve);
    bool ComputeCurveGeometry(const Point3& start, const Point3& end, RkgCurve*& curve) override = 0;
    // The flag bit and the circle code when standalone; nothing otherwise.
    std::uint32_t Write(RkXKSerialization& writer, RkCoEdge* coedge, const Point3& start, const Point3& end) override;
    bool IsSingleCurve() const override { return true; }

    std::uint8_t standalone = 0;
};

// An arc given by its centre; majorArc 1 when it spans more than half a turn.
class PALVEX_API RkXKClassicalCircle : public RkXKCircle {
public:
    RkXKClassicalCircle() noexcept = default;
    RkXKClassicalCircle(const Point3& start, const Point3& end, std::uint8_t standalone, const Point3& centre,
                        std::uint8_t majorArc) noexcept
        : RkXKCircle(start, end, standalone), centre(centre), majorArc(majorArc) {}
    ~RkXKClassicalCircle() override;
    RKG_KIND(RkXKCircle);
    bool ComputeCurveGeometry(const Point3& start, const Point3& end, RkgCurve*& curve) override;
    std::uint32_t Write(RkXKSerialization& writer, RkCoEdge* coedge, const Point3& start, const Point3& end) override;
    std::uint32_t Read(RkXKDeserialization& stream) override;

    Point3 centre = Point3(0, 0, 0);
    std::uint8_t majorArc = 0;
};

// A full circle whose ends coincide, about its axis; majorArc unused.
class PALVEX_API RkXKSameVerticesCircle : public RkXKClassicalCircle {
public:
    RkXKSameVerticesCircle() noexcept = default;
    RkXKSameVerticesCircle(const Point3& start, const Point3& end, std::uint8_t standalone, const Point3& centre,
                           const Point3& axis) noexcept
        : RkXKClassicalCircle(start, end, standalone, centre, 0), axis(axis) {}
    ~RkXKSameVerticesCircle() override;
    RKG_KIND(RkXKClassicalCircle);
    bool ComputeCurveGeometry(const Point3& start, const Point3& end, RkgCurve*& curve) override;
    std::uint32_t Write(RkXKSerialization& writer, RkCoEdge* coedge, const Point3& start, const Point3& end) override;
    std::uint32_t Read(RkXKDeserialization& stream) override;

    Point3 axis = Point3(0, 0, 0);
};

// An arc through a third point away from both ends.
class PALVEX_API RkXKLineUpPointsCircle : public RkXKCircle {
public:
    RkXKLineUpPointsCircle() noexcept = default;
    RkXKLineUpPointsCircle(const Point3& start, const Point3& end, std::uint8_t standalone,
                           const Point3& arcPoint) noexcept
        : RkXKCircle(start, end, standalone), arcPoint(arcPoint) {}
    ~RkXKLineUpPointsCircle() override;
    RKG_KIND(RkXKCircle);
    bool ComputeCurveGeometry(const Point3& start, const Point3& end, RkgCurve*& curve) override;
    std::uint32_t Write(RkXKSerialization& writer, RkCoEdge* coedge, const Point3& start, const Point3& end) override;
    std::uint32_t Read(RkXKDeserialization& stream) override;

    Point3 arcPoint = Point3(0, 0, 0);
};

// A C1 chain of cubic Hermite segments: entries 1 to n - 2 of
// pointDifferences step from each node to the next, one tangent per node;
// the widths are the magnitude bits of their coding (31 and up: doubles).
// The rebuild turns pointDifferences into the absolute nodes and the
// tangents into unit vectors.
class PALVEX_API RkXKBSplineHermiteCurve : public RkXKCurve {
public:
    RkXKBSplineHermiteCurve() noexcept = default;
    RkXKBSplineHermiteCurve(const Point3& start, const Point3& end, const RkgArray<Point3>& pointDifferences,
                            const RkgArray<Point3>& tangents, std::uint32_t differenceBits,
                            std::uint32_t tangentBits);
    // Zero ends: an edge's reader takes them from the vertices.
    RkXKBSplineHermiteCurve(const RkgArray<Point3>& pointDifferences, const RkgArray<Point3>& tangents,
                            std::uint32_t differenceBits, std::uint32_t tangentBits)
        : RkXKBSplineHermiteCurve(Point3(0, 0, 0), Point3(0, 0, 0), pointDifferences, tangents, differenceBits,
                                  tangentBits) {}
    ~RkXKBSplineHermiteCurve() override;
    RKG_KIND(RkXKCurve);
    bool ComputeCurveGeometry(const Point3& start, const Point3& end, RkgCurve*& curve) override;
    // 0 for more than 2^14 nodes.
    std::uint32_t Write(RkXKSerialization& writer, RkCoEdge* coedge, const Point3& start, const Point3& end) override;
    // The widths read serve this read only; the members keep theirs.
    std::uint32_t Read(RkXKDeserialization& stream) override;
    bool IsSingleCurve() const override { return true; }

    RkgArray<Point3> pointDifferences;
    RkgArray<Point3> tangents;
    std::uint32_t differenceBits = 0;
    std::uint32_t tangentBits = 0;
};

// Member curves in order. The write side codes `parts` (owned); the read
// side delivers the exact members in `curves` (counted, released with the
// composite).
class PALVEX_API RkXKCompositeCurve : public RkXKCurve {
public:
    RkXKCompositeCurve() noexcept = default;
    // Both arrays have one entry per member; the parts are owned from here on.
    RkXKCompositeCurve(const Point3& start, const Point3& end, std::uint32_t dimension, std::uint8_t closed,
                       const RkgArray<RkXKCurve*>& parts, const RkgArray<RkgCountedPtr<RkgCurve>>& curves);
    ~RkXKCompositeCurve() override;
    RKG_KIND(RkXKCurve);
    // Copies of the members joined; the composite's own ends are not used.
    bool ComputeCurveGeometry(const Point3& start, const Point3& end, RkgCurve*& curve) override;
    // A part whose write fails is deleted and its entry cleared.
    std::uint32_t Write(RkXKSerialization& writer, RkCoEdge* coedge, const Point3& start, const Point3& end) override;
    // Fails (status 1) for a dimension other than 2 and 3, a count the
    // remaining bits cannot hold, or composites nested deeper than 64.
    std::uint32_t Read(RkXKDeserialization& stream) override;

    RkgArray<RkgCountedPtr<RkgCurve>> curves;
    RkgArray<RkXKCurve*> parts;
    std::uint32_t dimension = 0;
    std::uint8_t closed = 0;
};

// Composites nested deeper than this fail their read.
constexpr std::uint32_t kXKCompositeNestingLimit = 64;

// The stand-alone curve record: a presence bit, the type code (and the
// circle kind bits), the two ends as compressed points and the kind's data.
// On success `out` receives the exact curve (count 0, the caller owns it),
// else it is left alone; input status 1 for a code of no curve kind and for
// presence 0. The compressed object goes to the curve deletion list. Only
// the outermost record tells the PRC reader that a 155 entity was read.
PALVEX_API std::uint32_t ReadXKCurveRecord(RkXKDeserialization& stream, RkgCurve*& out);
inline std::uint32_t ReadXKIsolatedCurve(RkXKDeserialization& stream, RkgCurve*& out) {
    return ReadXKCurveRecord(stream, out);
}

namespace palvex::detail {
// The same record inside another one (a composite member, a surface
// profile): no 155 notice of its own.
std::uint32_t ReadNestedXKCurveRecord(RkXKDeserialization& stream, RkgCurve*& out);
// The straight segment start to end on [0, distance] (direction (1, 0, 0)
// for coincident ends), the fall-back of the curve records; null when no
// line can be made.
RkgCurve* MakeXKFallbackLine(const Point3& start, const Point3& end);
}  // namespace palvex::detail
