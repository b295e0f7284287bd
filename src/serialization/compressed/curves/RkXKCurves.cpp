/*
 * Codes curves into compressed records and rebuilds them. ReadCurveRecord takes a presence bit, a
 * type code and the two end points, creates the matching object, lets its Read fetch the rest and
 * then calls ComputeCurveGeometry, which turns the stored values and the ends into an RkgCurve.
 * The Write methods put out the same fields in the same order, so a change on one side needs its
 * twin on the other. Read and Write return 1 for success, while the geometry calls used here
 * return 0. Composites recurse through the record reader, bounded by the process-wide
 * compositeDepth, and the Hermite coding depends on the shared tolerance.
 */
#include "serialization/compressed/core/XKReadChecks.h"
#include "serialization/compressed/curves/RkXKCurves.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "base/RkXKTypeIds.h"
#include "base/util/RkXKTolerances.h"
#include "rkgeom/core/RkgAxis2Placement.h"
#include "rkgeom/core/RkgVectorHelpers.h"
#include "rkgeom/curves/RkgBSplineCurve.h"
#include "rkgeom/curves/RkgCompositeCurve.h"
#include "rkgeom/curves/RkgConic.h"
#include "rkgeom/curves/RkgLine.h"
#include "rkgeom/stream/RkgInputBuffer.h"
#include "streaming/RkDeserialization.h"
#include "streaming/RkSerialization.h"
#include "streaming/RkXKDeserialization.h"
#include "streaming/RkXKSerialization.h"
#include "serialization/compressed/core/RkXKReadState.h"
#include "serialization/compressed/core/RkXKTopology.h"

// For kinds whose destructor has nothing to do. RkXKCompositeCurve stays out because it defines a
// destructor of its own, and a second definition would not compile.
#define PALVEX_XK_CURVE_KIND(Class, Id) \
    Class::~Class() = default;          \
    RKG_DEFINE_KIND(Class, Id)

namespace {

// Composites being read, outermost first: bounds the recursion of hostile
// streams. Process-wide like the rest of the compressed read state.
std::uint32_t compositeDepth = 0;

// Raises the depth for the lifetime of one composite Read and lowers it on every way out, failures
// included. Without that, a failed read would leave the process-wide count too high and later good
// streams would hit the limit. Copying is deleted because a copy would lower the count without
// having raised it.
class CompositeDepthScope {
public:
    CompositeDepthScope() noexcept { ++compositeDepth; }
    ~CompositeDepthScope() { --compositeDepth; }
    CompositeDepthScope(const CompositeDepthScope&) = delete;
    CompositeDepthScope& operator=(const CompositeDepthScope&) = delete;
};

using palvex::detail::XKInputOf;

// Marks the input damaged unless a status is set already; traces; 0.
std::uint32_t Damaged(RkXKDeserialization& stream, std::uint32_t code = kRkgInputDamaged) {
    if (RkgInputBuffer* input = XKInputOf(stream)) {
        input->Fail(code);
    }
    return TraceReadError(1, __FILE__, static_cast<std::uint32_t>(__LINE__));
}

using palvex::detail::XKCountFits;

// Taken from the current tolerance at each call and not stored in the record by these methods, so
// reader and writer must work under the same tolerance or the vectors come back scaled.
double HermiteStep() { return *GetXKTolerance() * kXKHermiteStepFraction; }

// A Hermite vector in `width` magnitude bits, or three doubles from 31.
std::uint32_t WriteHermiteVector(RkXKSerialization& writer, const Point3& v, std::uint32_t width) {
    if (width >= 31) {
        RkSerialization* owner = writer.GetBitStream();
        return owner != nullptr && v.Serialize(*owner) != 0 ? 1 : 0;
    }
    return WriteQuantizedPoint(writer, v, HermiteStep(), width);
}

// Must switch to raw doubles at the same width as WriteHermiteVector. The width itself comes from
// the stream: 12 selects the quantized form, 31 to 63 the three doubles.
std::uint32_t ReadHermiteVector(RkXKDeserialization& stream, std::uint32_t width, Point3& out) {
    if (width >= 31) {
        RkDeserialization* owner = stream.GetBitStream();
        return owner != nullptr && out.Deserialize(*owner) != 0 ? 1 : 0;
    }
    return ReadQuantizedVector(stream, width, HermiteStep(), out);
}

// Vectors reserved before they arrive: 48 KiB.
constexpr std::uint32_t kFirstVectors = 2048;

double Length(const Point3& v) { return std::sqrt(Vector3Dot(v, v)); }

// The curve made on the way, deleted unless handed out.
class PendingCurve {
public:
    PendingCurve() noexcept = default;
    PendingCurve(const PendingCurve&) = delete;
    PendingCurve& operator=(const PendingCurve&) = delete;
    ~PendingCurve() { delete curve; }
    // Lets a factory write straight into the guarded pointer. Fill it once only: a second factory
    // call would overwrite the first curve without deleting it.
    RkgCurve*& Slot() noexcept { return curve; }
    RkgCurve* Get() const noexcept { return curve; }
    // Clearing the member hands ownership to the caller; otherwise the destructor would delete the
    // curve just given away.
    RkgCurve* Release() noexcept {
        RkgCurve* const out = curve;
        curve = nullptr;
        return out;
    }

private:
    RkgCurve* curve = nullptr;
};

// The only parameter of `point` on the whole curve within the fine
// tolerance; false for none or several.
bool SingleParameter(const RkgCurve& curve, const Point3& point, double& t) {
    RkgArray<CurveProjectionResult> feet;
    // Exactly one foot is demanded because the caller uses the parameter as an interval end. Two
    // hits, as a point on a circle's seam could give, would leave the choice of arc open.
    if (curve.InvertPoint(curve.GetInterval(), point, GetXKFineTolerance(), feet) != 0 || feet.size != 1) {
        return false;
    }
    t = feet.data[0].parameter;
    return true;
}

}  // namespace

// ---------------------------------------------------------------- RkXKCurve

RkXKCurve::~RkXKCurve() = default;

RKG_DEFINE_KIND(RkXKCurve, kRkXKCurveType)

bool RkXKCurve::ComputeCurveGeometry(const Point3&, const Point3&, RkgCurve*&) { return false; }

// Writes a reference instead of a curve: a 0 bit where the derived kinds put their 1, then the
// index in writer.indexWidth bits. The index 0xFFFFFFFF means none was assigned, and the call
// fails before anything is written.
std::uint32_t RkXKCurve::Write(RkXKSerialization& writer, RkCoEdge*, const Point3&, const Point3&) {
    if (index == 0xFFFFFFFFu) {
        return 0;
    }
    return writer.WriteBoolean(0) != 0 && WriteFixedWidthUnsignedInteger(writer, index, writer.indexWidth) != 0 ? 1
                                                                                                                 : 0;
}

std::uint32_t RkXKCurve::Read(RkXKDeserialization&) { return 0; }

// The first owner stays. Any later call returns false and changes nothing, even when it passes the
// same coedge again.
bool RkXKCurve::SetOwner(RkCoEdge* coedge) noexcept {
    if (owner != nullptr) {
        return false;
    }
    owner = coedge;
    return true;
}

PALVEX_XK_CURVE_KIND(RkXKLine, kRkXKLineType)
PALVEX_XK_CURVE_KIND(RkXKCircle, kRkXKCircleType)
PALVEX_XK_CURVE_KIND(RkXKClassicalCircle, kRkXKClassicalCircleType)
PALVEX_XK_CURVE_KIND(RkXKSameVerticesCircle, kRkXKSameVerticesCircleType)
PALVEX_XK_CURVE_KIND(RkXKLineUpPointsCircle, kRkXKLineUpPointsCircleType)
PALVEX_XK_CURVE_KIND(RkXKBSplineHermiteCurve, kRkXKBSplineHermiteCurveType)
RKG_DEFINE_KIND(RkXKCompositeCurve, kRkXKCompositeCurveType)

#undef PALVEX_XK_CURVE_KIND

// ---------------------------------------------------------------- lines

std::uint32_t RkXKLine::Write(RkXKSerialization& writer, RkCoEdge* coedge, const Point3& start, const Point3& end) {
    return writer.WriteBoolean(1) != 0 && WriteXKTypeCode(writer, kRkXKLineType) != 0 &&
                   WriteXKCurveEnds(writer, coedge, start, end) != 0
               ? 1
               : 0;
}

// Nothing is left to fetch: a line is fully given by its ends, which ReadCurveRecord has already
// taken from the stream.
std::uint32_t RkXKLine::Read(RkXKDeserialization&) { return 1; }

// Builds a line parameterized by length from start, so the interval [0, length] ends at end. For
// ends no more than 1e-12 apart the division would be meaningless, and (1, 0, 0) stands in as the
// direction.
bool RkXKLine::ComputeCurveGeometry(const Point3& start, const Point3& end, RkgCurve*& curve) {
    Point3 d = Vector3Difference(end, start);
    const double length = Length(d);
    d = length <= 1e-12 ? Point3(1, 0, 0) : Vector3Divide(d, length);
    PendingCurve line;
    if (MakeLine(start, d, line.Slot()) != 0 || line.Get() == nullptr) {
        return false;
    }
    if (line.Get()->SetInterval(Interval(0.0, length)) != 0) {
        // A line too long for its parameter range runs over [0, 3086.25].
        if (length <= 6172.5) {
            return false;
        }
        // Whatever the length, length / s is 12345 / 4 = 3086.25. A length of 24690 gives s = 8,
        // and 24690 / 8 = 3086.25. Lengths above 6172.5 give s above 2, so this branch always
        // shrinks the range.
        const double s = length / 12345.0 * 4.0;
        // Saved before SetParameterInterval changes it, since ScaleParameterization needs the
        // former range.
        const Interval range = line.Get()->GetInterval();
        if (line.Get()->SetParameterInterval(Interval(range.min / s, range.max / s)) != 0 ||
            line.Get()->ScaleParameterization(range) != 0 ||
            line.Get()->SetInterval(Interval(0.0, length / s)) != 0) {
            return false;
        }
    }
    curve = line.Release();
    return true;
}

// ---------------------------------------------------------------- circles

std::uint32_t RkXKCircle::Write(RkXKSerialization& writer, RkCoEdge*, const Point3&, const Point3&) {
    // With standalone 0 the head is left out and the call still succeeds; the derived circles then
    // leave out the ends too and write just their kind bits and own data.
    if (standalone == 0) {
        return 1;
    }
    return writer.WriteBoolean(1) != 0 && WriteXKTypeCode(writer, kRkXKCircleType) != 0 ? 1 : 0;
}

// The kind bit 0 marks this form; the other two circles start with 1 and add a second bit, 0 for
// RkXKLineUpPointsCircle and 1 for RkXKSameVerticesCircle. ReadCurveRecord consumes these bits
// before the ends, so they must be written ahead of WriteXKCurveEnds.
std::uint32_t RkXKClassicalCircle::Write(RkXKSerialization& writer, RkCoEdge* coedge, const Point3& start,
                                         const Point3& end) {
    if (RkXKCircle::Write(writer, coedge, start, end) == 0 || writer.WriteBoolean(0) == 0) {
        return 0;
    }
    if (standalone != 0 && WriteXKCurveEnds(writer, coedge, start, end) == 0) {
        return 0;
    }
    return WriteXKPoint(writer, centre) != 0 && writer.WriteBoolean(majorArc) != 0 ? 1 : 0;
}

// Reads into locals first, so a stream that ends halfway leaves the object's former centre and arc
// flag untouched.
std::uint32_t RkXKClassicalCircle::Read(RkXKDeserialization& stream) {
    Point3 c;
    std::uint8_t major = 0;
    if (ReadCompressedPoint(stream, c) == 0 || stream.ReadBit(&major) == 0) {
        return 0;
    }
    centre = c;
    majorArc = major;
    return 1;
}

// Builds the arc from centre, ends and arc flag. With the centre at the origin, start (1,0,0) and
// end (0,1,0), the minor arc gets X towards (-1,-1,0) and N = +Z, which puts the ends at 135 and
// 225 degrees. The major arc gets X towards (1,1,0) and N = -Z, and the ends fall at 45 and 315
// degrees, a sweep of 270.
bool RkXKClassicalCircle::ComputeCurveGeometry(const Point3& start, const Point3& end, RkgCurve*& curve) {
    const Point3 a = Vector3Difference(start, centre);
    const Point3 b = Vector3Difference(end, centre);
    // The two distances need not agree exactly, so their mean is used: 10 and 10.002 give 10.001.
    // Both ends must still lie on that circle within the fine tolerance, or SingleParameter
    // refuses them.
    const double radius = (Length(a) + Length(b)) / 2.0;
    // X points away from the middle of the arc, so the arc never crosses the
    // circle's seam; N turns it from start to end.
    Point3 x = Vector3Negate(Vector3Add(a, b));
    Point3 n = Vector3Cross(a, b);
    if (majorArc != 0) {
        x = Vector3Add(a, b);
        n = Vector3Negate(n);
    }
    // Half circles and coinciding ends stop here: opposite ends make a + b vanish, and parallel
    // vectors make the cross product vanish, so no plane can be derived. The other two circle
    // kinds carry the extra point or axis such cases need.
    if (Vector3Normalize(x) != 0 || Vector3Normalize(n) != 0) {
        return false;
    }
    RkgAxis2Placement placement;
    if (placement.Initialize(centre, x, n, 1) != 0) {
        return false;
    }
    PendingCurve circle;
    if (MakeCircle(placement, radius, circle.Slot()) != 0 || circle.Get() == nullptr) {
        return false;
    }
    double t1 = 0.0;
    double t2 = 0.0;
    if (!SingleParameter(*circle.Get(), start, t1) || !SingleParameter(*circle.Get(), end, t2) ||
        circle.Get()->SetInterval(Interval(t1, t2)) != 0) {
        return false;
    }
    curve = circle.Release();
    return true;
}

// Writes the closed form, kind bits 1 and 1. The ends are sent although they coincide, because
// ReadCurveRecord reads two points for every kind. The axis is coded like a position, so its
// length need not survive exactly; ComputeCurveGeometry normalizes it again.
std::uint32_t RkXKSameVerticesCircle::Write(RkXKSerialization& writer, RkCoEdge* coedge, const Point3& start,
                                            const Point3& end) {
    if (RkXKCircle::Write(writer, coedge, start, end) == 0 || writer.WriteBoolean(1) == 0 ||
        writer.WriteBoolean(1) == 0) {
        return 0;
    }
    if (standalone != 0 && WriteXKCurveEnds(writer, coedge, start, end) == 0) {
        return 0;
    }
    return WriteXKPoint(writer, centre) != 0 && WriteXKPoint(writer, axis) != 0 ? 1 : 0;
}

std::uint32_t RkXKSameVerticesCircle::Read(RkXKDeserialization& stream) {
    Point3 c;
    Point3 z;
    if (ReadCompressedPoint(stream, c) == 0 || ReadCompressedPoint(stream, z) == 0) {
        return 0;
    }
    centre = c;
    axis = z;
    return 1;
}

// Makes a full circle about the axis. X points from the centre to start, so parameter 0 lies at
// start and the interval [0, 360] begins and ends there; the end point is not used. Fails when
// start coincides with the centre or the axis has no direction. The member axis is normalized in
// place.
bool RkXKSameVerticesCircle::ComputeCurveGeometry(const Point3& start, const Point3&, RkgCurve*& curve) {
    Point3 a = Vector3Difference(start, centre);
    const double radius = Length(a);
    if (Vector3Normalize(a) != 0 || Vector3Normalize(axis) != 0) {
        return false;
    }
    RkgAxis2Placement placement;
    if (placement.Initialize(centre, a, axis, 1) != 0) {
        return false;
    }
    PendingCurve circle;
    if (MakeCircle(placement, radius, circle.Slot()) != 0 || circle.Get() == nullptr ||
        circle.Get()->SetInterval(Interval(0.0, 360.0)) != 0) {
        return false;
    }
    curve = circle.Release();
    return true;
}

std::uint32_t RkXKLineUpPointsCircle::Write(RkXKSerialization& writer, RkCoEdge* coedge, const Point3& start,
                                            const Point3& end) {
    if (RkXKCircle::Write(writer, coedge, start, end) == 0 || writer.WriteBoolean(1) == 0 ||
        writer.WriteBoolean(0) == 0) {
        return 0;
    }
    if (standalone != 0 && WriteXKCurveEnds(writer, coedge, start, end) == 0) {
        return 0;
    }
    return WriteXKPoint(writer, arcPoint);
}

std::uint32_t RkXKLineUpPointsCircle::Read(RkXKDeserialization& stream) {
    Point3 m;
    if (ReadCompressedPoint(stream, m) == 0) {
        return 0;
    }
    arcPoint = m;
    return 1;
}

// Finds the circle through start, arcPoint and end. For (1,0,0), (0,1,0) and (-1,0,0) the
// bisectors meet at the origin and the radius is 1. X becomes (0,-1,0) and Y (1,0,0), so start
// lies at 90 degrees, the arc point at 180 and end at 270.
bool RkXKLineUpPointsCircle::ComputeCurveGeometry(const Point3& start, const Point3& end, RkgCurve*& curve) {
    const Point3& m = arcPoint;
    Point3 u = Vector3Difference(m, start);
    Point3 w = Vector3Difference(end, m);
    if (Vector3Normalize(u) != 0 || Vector3Normalize(w) != 0) {
        return false;
    }
    Point3 n = Vector3Cross(u, w);
    // Three points in a row have no circle: the chords are parallel, their cross product vanishes,
    // and the caller falls back to a line.
    if (Vector3Normalize(n) != 0) {
        return false;
    }
    // The in-plane bisectors of the two chords meet at the centre.
    Point3 d1 = Vector3Cross(n, u);
    Point3 d2 = Vector3Cross(w, n);
    if (Vector3Normalize(d1) != 0 || Vector3Normalize(d2) != 0) {
        return false;
    }
    const Point3 m1 = Vector3Scale(Vector3Add(m, start), 0.5);
    const Point3 m2 = Vector3Scale(Vector3Add(end, m), 0.5);
    double t1 = 0.0;
    double t2 = 0.0;
    if (RkgIntersectLines(m1, d1, m2, d2, t1, t2) != 0) {
        return false;
    }
    // Either line would give the centre; t1 counts along d1 from m1, so the two must be used
    // together.
    const Point3 origin = Vector3Add(m1, Vector3Scale(d1, t1));
    Point3 a = Vector3Difference(start, origin);
    Point3 b = Vector3Difference(end, origin);
    Point3 mid = Vector3Difference(m, origin);
    Point3 c = Vector3Difference(start, end);
    const double radius = Length(a);
    if (Vector3Normalize(mid) != 0 || Vector3Normalize(c) != 0 || Vector3Normalize(a) != 0 ||
        Vector3Normalize(b) != 0) {
        return false;
    }
    Point3 normal = Vector3Cross(a, mid);
    if (Vector3Normalize(normal) != 0) {
        return false;
    }
    // X away from the middle of the arc, Y along the chord: Z is the normal
    // and the arc runs positively from start through the point to end.
    const Point3 x = Vector3Cross(c, normal);
    RkgAxis2Placement placement;
    // The last argument tells what the third vector is: 0 here, where it is the Y direction, and 1
    // in the other circles, where it is the normal.
    if (placement.Initialize(origin, x, c, 0) != 0) {
        return false;
    }
    PendingCurve circle;
    if (MakeCircle(placement, radius, circle.Slot()) != 0 || circle.Get() == nullptr) {
        return false;
    }
    double angleStart = 0.0;
    double angleEnd = 0.0;
    if (Vector3Angle(a, placement.GetXDirection(), angleStart) != 0 ||
        Vector3Angle(b, placement.GetXDirection(), angleEnd) != 0) {
        return false;
    }
    const double degrees = 180.0 / std::numbers::pi;
    // Y runs from end towards start, and X is square to the chord, so the ends mirror each other
    // about X. Start lies on the positive Y side and its unsigned angle is its parameter; end lies
    // on the other side and needs 360 minus its angle.
    if (circle.Get()->SetInterval(Interval(angleStart * degrees, 360.0 - angleEnd * degrees)) != 0) {
        return false;
    }
    curve = circle.Release();
    return true;
}

// ---------------------------------------------------------------- Hermite

RkXKBSplineHermiteCurve::RkXKBSplineHermiteCurve(const Point3& start, const Point3& end,
                                                 const RkgArray<Point3>& pointDifferences,
                                                 const RkgArray<Point3>& tangents, std::uint32_t differenceBits,
                                                 std::uint32_t tangentBits)
    : RkXKCurve(start, end),
      pointDifferences(pointDifferences),
      tangents(tangents),
      differenceBits(differenceBits),
      tangentBits(tangentBits) {}

// Writes the node count, the inner point differences and all tangents. The count goes out as a
// four-bit width and then the value: 5 nodes give width 3, and the limit of 16384 takes 15 bits,
// the most that four bits can announce. The six-bit fields are the reason both magnitude widths
// must stay at or below 63.
std::uint32_t RkXKBSplineHermiteCurve::Write(RkXKSerialization& writer, RkCoEdge* coedge, const Point3& start,
                                             const Point3& end) {
    const std::uint32_t n = tangents.size;
    // A curve of no node, or whose arrays disagree, reads back as nothing.
    if (n == 0 || n > (std::uint32_t{1} << 14) || pointDifferences.size != n || differenceBits > 63 ||
        tangentBits > 63) {
        return 0;
    }
    const std::uint32_t width = NumberOfBitsOfUnsignedInteger(n);
    if (writer.WriteBoolean(1) == 0 || WriteXKTypeCode(writer, kRkXKBSplineHermiteCurveType) == 0 ||
        WriteXKCurveEnds(writer, coedge, start, end) == 0 || WriteFixedWidthUnsignedInteger(writer, width, 4) == 0 ||
        WriteFixedWidthUnsignedInteger(writer, n, width) == 0 ||
        WriteFixedWidthUnsignedInteger(writer, differenceBits, 6) == 0) {
        return 0;
    }
    // The first and last nodes are the curve's ends, already written, so their differences are
    // skipped. Five nodes send three differences but five tangents; one or two nodes send no
    // difference at all.
    for (std::uint32_t i = 1; i + 1 < n; ++i) {
        if (WriteHermiteVector(writer, pointDifferences.data[i], differenceBits) == 0) {
            return 0;
        }
    }
    if (WriteFixedWidthUnsignedInteger(writer, tangentBits, 6) == 0) {
        return 0;
    }
    for (std::uint32_t i = 0; i < n; ++i) {
        if (WriteHermiteVector(writer, tangents.data[i], tangentBits) == 0) {
            return 0;
        }
    }
    return 1;
}

// Mirrors Write and restores full-length arrays, so that slot i of both belongs to node i. The
// members are replaced only after the last vector has arrived; a failed read leaves them as they
// were.
std::uint32_t RkXKBSplineHermiteCurve::Read(RkXKDeserialization& stream) {
    std::uint32_t width = 0;
    std::uint32_t n = 0;
    if (ReadBits(stream, 4, width) == 0 || ReadBits(stream, width, n) == 0) {
        return 0;
    }
    // Every node takes at least its tangent's three sign bits.
    if (n == 0 || !XKCountFits(stream, n, 3)) {
        return Damaged(stream);
    }
    // The arrays grow as the vectors arrive beyond a first block, so a
    // count the data do not back costs little.
    RkgArray<Point3> differences;
    RkgArray<Point3> nodeTangents;
    differences.Reserve(std::min(n, kFirstVectors));
    nodeTangents.Reserve(std::min(n, kFirstVectors));
    // Placeholder for the first node, whose difference is not in the stream. The last node gets
    // one too unless it is also the first. ComputeCurveGeometry overwrites both with the real
    // ends.
    differences.Append(Point3(0, 0, 0));
    std::uint32_t bits = 0;
    if (ReadBits(stream, 6, bits) == 0) {
        return 0;
    }
    for (std::uint32_t i = 1; i + 1 < n; ++i) {
        Point3 v;
        if (ReadHermiteVector(stream, bits, v) == 0) {
            return 0;
        }
        differences.Append(v);
    }
    if (n > 1) {
        differences.Append(Point3(0, 0, 0));
    }
    if (ReadBits(stream, 6, bits) == 0) {
        return 0;
    }
    for (std::uint32_t i = 0; i < n; ++i) {
        Point3 v;
        if (ReadHermiteVector(stream, bits, v) == 0) {
            return 0;
        }
        nodeTangents.Append(v);
    }
    pointDifferences = differences;
    tangents = nodeTangents;
    return 1;
}

// Builds a cubic through the nodes, one Bezier span between neighbours. Four nodes give 3 * 3 + 1
// = 10 control points and knot multiplicities 4, 3, 3, 4, whose sum of 14 is the control count
// plus degree plus one. The work is done in the member arrays: differences become positions and
// tangents become unit vectors, so the method is meant to run once after Read.
bool RkXKBSplineHermiteCurve::ComputeCurveGeometry(const Point3& start, const Point3& end, RkgCurve*& curve) {
    const std::uint32_t n = pointDifferences.size;
    if (n == 0 || tangents.size != n) {
        return false;
    }
    const double fine = *GetXKFineTolerance();
    RkgArray<std::uint32_t> multiplicities(n);
    RkgArray<double> knots(n);
    Point3* p = pointDifferences.data;
    for (std::uint32_t i = 0; i < n; ++i) {
        multiplicities.data[i] = i == 0 || i + 1 == n ? 4 : 3;
    }
    p[0] = start;
    // A running sum that has to go upwards, since each node needs the finished position before it.
    // From start (0,0,0), two differences of (1,0,0) give nodes at x = 1 and x = 2. The last node
    // is set to end itself, so rounding in the sum does not reach it.
    for (std::uint32_t i = 1; i + 1 < n; ++i) {
        p[i] = Vector3Add(p[i - 1], p[i]);
    }
    p[n - 1] = end;
    knots.data[0] = 0.0;
    for (std::uint32_t i = 1; i < n; ++i) {
        // Knots are spaced by chord length. The fine tolerance is the smallest step, so coinciding
        // nodes still get separate knots.
        knots.data[i] = knots.data[i - 1] + std::max(Length(Vector3Difference(p[i], p[i - 1])), fine);
    }
    for (std::uint32_t i = 0; i < n; ++i) {
        Vector3Normalize(tangents.data[i]);
    }
    RkgArray<Point3> controls;
    controls.Reserve(3 * (n - 1) + 1);
    for (std::uint32_t i = 0; i + 1 < n; ++i) {
        // A third of the chord along a unit tangent gives speed 1 at the node when the knot step
        // equals the chord: for a chord of 6 the control point lies 2 away, and 3 * 2 / 6 = 1.
        // Neighbouring spans therefore meet with the same derivative, even though the inner knots
        // are triple.
        const double third = Length(Vector3Difference(p[i + 1], p[i])) / 3.0;
        controls.Append(p[i]);
        controls.Append(Vector3Add(p[i], Vector3Scale(tangents.data[i], third)));
        controls.Append(Vector3Difference(p[i + 1], Vector3Scale(tangents.data[i + 1], third)));
    }
    controls.Append(p[n - 1]);
    RkgCurve* made = nullptr;
    if (MakeBSplineCurve(controls, nullptr, knots, multiplicities, 3, 3, 0, made) != 0) {
        delete made;
        return false;
    }
    if (made == nullptr) {
        return false;
    }
    curve = made;
    return true;
}

// ---------------------------------------------------------------- composites

RkXKCompositeCurve::RkXKCompositeCurve(const Point3& start, const Point3& end, std::uint32_t dimension,
                                       std::uint8_t closed, const RkgArray<RkXKCurve*>& parts,
                                       const RkgArray<RkgCountedPtr<RkgCurve>>& curves)
    : RkXKCurve(start, end), curves(curves), parts(parts), dimension(dimension), closed(closed) {}

// The parts are plain pointers owned by this object, while curves are released by their counted
// pointers. Deleting an entry that Write has already nulled does nothing.
RkXKCompositeCurve::~RkXKCompositeCurve() {
    for (std::uint32_t i = 0; i < parts.size; ++i) {
        delete parts.data[i];
        parts.data[i] = nullptr;
    }
}

// Writes the composite's head and ends, its dimension, closed flag and part count, then the parts
// as nested records with their own ends and no coedge. The count is already out when a part fails,
// so a return of 0 leaves an incomplete record in the stream.
std::uint32_t RkXKCompositeCurve::Write(RkXKSerialization& writer, RkCoEdge* coedge, const Point3& start,
                                        const Point3& end) {
    if (writer.WriteBoolean(1) == 0 || WriteXKTypeCode(writer, kRkXKCompositeCurveType) == 0 ||
        WriteXKCurveEnds(writer, coedge, start, end) == 0 || writer.WriteUnsignedInteger(dimension) == 0 ||
        writer.WriteBoolean(closed) == 0 || writer.WriteUnsignedInteger(parts.size) == 0) {
        return 0;
    }
    for (std::uint32_t i = 0; i < parts.size; ++i) {
        RkXKCurve* part = parts.data[i];
        if (part == nullptr) {
            return 0;
        }
        // ReadNestedXKCurveRecord expects a complete record for each member, so a circle used as a
        // part needs standalone set; otherwise its presence bit, type code and ends would be
        // missing.
        if (part->Write(writer, nullptr, part->startPoint, part->endPoint) == 0) {
            delete part;
            // The slot must be cleared along with the delete, or the destructor would delete the
            // part again. A later Write stops at the null entry.
            parts.data[i] = nullptr;
            return 0;
        }
    }
    return 1;
}

// Reads the members through ReadNestedXKCurveRecord, which comes back here for a composite inside
// a composite. The members arrive as finished curves and go into curves; parts stays untouched.
std::uint32_t RkXKCompositeCurve::Read(RkXKDeserialization& stream) {
    const CompositeDepthScope depth;
    // The scope above has already counted this level, so the outermost composite tests with 1 and
    // exactly kXKCompositeNestingLimit levels are accepted.
    if (compositeDepth > kXKCompositeNestingLimit) {
        return Damaged(stream);
    }
    std::uint32_t dim = 0;
    std::uint8_t isClosed = 0;
    std::uint32_t count = 0;
    if (stream.ReadUnsignedInteger(&dim) == 0 || stream.ReadBit(&isClosed) == 0) {
        return 0;
    }
    if (dim != 2 && dim != 3) {
        return Damaged(stream);
    }
    dimension = dim;
    closed = isClosed;
    if (stream.ReadUnsignedInteger(&count) == 0) {
        return 0;
    }
    // A member record takes at least its presence bit, type code and two
    // width-only points.
    constexpr std::uint32_t kSmallestMemberBits = 1 + 3 + 6 + 6;
    // Checks the announced count against the data before any memory is reserved for it. At 16 bits
    // a member, a count of 100 needs 1600 bits.
    if (!XKCountFits(stream, count, kSmallestMemberBits)) {
        return Damaged(stream);
    }
    curves.Reserve(std::min(count, kFirstVectors));
    for (std::uint32_t i = 0; i < count; ++i) {
        RkgCurve* member = nullptr;
        if (palvex::detail::ReadNestedXKCurveRecord(stream, member) == 0) {
            return 0;
        }
        curves.Append(RkgCountedPtr<RkgCurve>(member));
    }
    return 1;
}

// Joins copies of the curves, so the result does not share its members with this object. The ends
// passed in are ignored because the members already fix the shape. One missing or uncopyable
// member fails the whole composite.
bool RkXKCompositeCurve::ComputeCurveGeometry(const Point3&, const Point3&, RkgCurve*& curve) {
    RkgArray<RkgCountedPtr<RkgCurve>> copies;
    copies.Reserve(curves.size);
    for (std::uint32_t i = 0; i < curves.size; ++i) {
        RkgCountedPtr<RkgCurve> copy;
        if (curves.data[i].IsNull() || curves.data[i]->Copy(copy) != 0 || copy.IsNull()) {
            return false;
        }
        copies.Append(copy);
    }
    RkgCurve* made = nullptr;
    if (MakeCompositeCurve(copies, closed != 0, nullptr, dimension, made) != 0) {
        // The factory may have set the pointer before it failed, so it is deleted here; if it is
        // still null the delete does nothing.
        delete made;
        return false;
    }
    if (made == nullptr) {
        return false;
    }
    curve = made;
    return true;
}

// ---------------------------------------------------------------- records

namespace palvex::detail {

// The straight segment used when a curve's own geometry cannot be built. Ends too close to give a
// direction get (1, 0, 0), as in RkXKLine. The caller owns the result; null means that the line
// could not be made or its interval was refused.
RkgCurve* MakeXKFallbackLine(const Point3& start, const Point3& end) {
    Point3 d = Vector3Difference(end, start);
    const double length = Length(d);
    Point3 unit;
    if (!Vector3NormalizeOrFallback(d, unit, nullptr, 1e-24) || Length(unit) < 1e-12) {
        unit = Point3(1, 0, 0);
    }
    RkgCurve* line = nullptr;
    if (MakeLine(start, unit, line) != 0 || line == nullptr) {
        delete line;
        return nullptr;
    }
    if (line->SetInterval(Interval(0.0, length)) != 0) {
        delete line;
        return nullptr;
    }
    return line;
}

namespace {

// Reads one record and sets out only on success. The ends come after the type and kind bits but
// before the kind's own data, whatever the kind. notify is true just for an outermost record,
// which also closes the entity.
std::uint32_t ReadCurveRecord(RkXKDeserialization& stream, RkgCurve*& out, bool notify) {
    std::uint8_t presence = 0;
    if (stream.ReadBit(&presence) == 0) {
        return Damaged(stream);
    }
    // A stand-alone record is always present: 0 is damage, not a lack of memory.
    if (presence == 0) {
        return Damaged(stream);
    }
    std::uint32_t type = 0;
    if (ReadXKTypeCode(stream, type) == 0) {
        // Bits that were there but name no curve kind.
        return Damaged(stream, 1);
    }
    RkXKCurve* object = nullptr;
    switch (type) {
        case kRkXKLineType: object = new RkXKLine(); break;
        case kRkXKBSplineHermiteCurveType: object = new RkXKBSplineHermiteCurve(); break;
        case kRkXKCompositeCurveType: object = new RkXKCompositeCurve(); break;
        // One bit settles the classical circle; the other two share a leading 1 and need a second
        // bit: 0 is the classical circle, 1 0 the one through three points, 1 1 the closed one.
        case kRkXKCircleType: {
            std::uint8_t kind = 0;
            if (stream.ReadBit(&kind) == 0) {
                return Damaged(stream);
            }
            if (kind == 0) {
                object = new RkXKClassicalCircle();
                break;
            }
            if (stream.ReadBit(&kind) == 0) {
                return Damaged(stream);
            }
            object = kind == 0 ? static_cast<RkXKCurve*>(new RkXKLineUpPointsCircle())
                               : static_cast<RkXKCurve*>(new RkXKSameVerticesCircle());
            break;
        }
        default: return Damaged(stream, 1);
    }
    // Registered before the first read that can fail, since no path below deletes the object
    // itself.
    RegisterXKCurveForDeletion(object);
    Point3 start;
    Point3 end;
    if (ReadCompressedPoint(stream, start) == 0 || ReadCompressedPoint(stream, end) == 0 ||
        object->Read(stream) == 0) {
        return Damaged(stream);
    }
    object->startPoint = start;
    object->endPoint = end;
    RkgCurve* curve = nullptr;
    // A record that was read in full but gives no geometry is not damage: a three-point circle
    // whose points lie in a row becomes the line between its ends. Only when that line fails as
    // well does the record fail.
    if (!object->ComputeCurveGeometry(start, end, curve)) {
        curve = MakeXKFallbackLine(start, end);
        if (curve == nullptr) {
            return Damaged(stream);
        }
    }
    // A schema that fails at the end of the entity leaves the stream
    // damaged: the record fails with it rather than looking read.
    RkDeserialization* owner = stream.GetBitStream();
    if (notify && owner != nullptr && owner->ReadEntityEnd(155) == 0) {
        delete curve;
        return Damaged(stream);
    }
    out = curve;
    return 1;
}

}  // namespace

// Leaves the entity open, because the enclosing composite may have more members to read after this
// one.
std::uint32_t ReadNestedXKCurveRecord(RkXKDeserialization& stream, RkgCurve*& out) {
    return ReadCurveRecord(stream, out, false);
}

}  // namespace palvex::detail

// Entry point for a record that stands by itself; it closes the entity once the curve is built.
std::uint32_t ReadXKCurveRecord(RkXKDeserialization& stream, RkgCurve*& out) {
    return palvex::detail::ReadCurveRecord(stream, out, true);
}
