// PRC entity forms of the surface kinds: planes, spheres, tori, cylinders,
// cones and B-spline surfaces.

#include <cmath>
#include <cstdint>
#include <numbers>

#include "rkgeom/curves/RkgGeometryStream.h"
#include "rkgeom/curves/RkgBSplineCurve.h"
#include "rkgeom/surfaces/RkgBSplineSurface.h"
#include "rkgeom/surfaces/RkgElementarySurface.h"
#include "rkgeom/surfaces/RkgSurfOfRevolution.h"
#include "rkgeom/core/RkgVectorHelpers.h"

namespace palvex::detail {

namespace {

// Writes surfaces as fields of a PRC stream and rebuilds them from it, a numeric type code
// choosing the layout. The writer switches on the surface's type and the reader on the code, and
// both pass the kinds not handled here to other functions. Fields carry no names, so a reader must
// take them in exactly the order its writer put them. Values are checked as they arrive, and
// spheres, tori, cylinders and cones get their final object only after their lengths have passed.
// Exchanged directions of planes and B-spline nets are resolved on writing, into the frame or the
// order of the poles, so no swap has to be restored.
constexpr double kHalfPi = std::numbers::pi / 2.0;

// Strict, and false for NaN too: a radius of zero counts as damage.
bool Positive(double value) { return value > 0.0; }

// A swapped plane's frame (Y, X, -Z): right-handed again, so the caller's u
// runs along the new X without a swap or a mirror bit.
RkgTransformation SwappedPlaneFrame(const RkgTransformation& t) {
    // Exchanging X and Y alone would mirror the frame. From the world axes the new X is (0, 1, 0)
    // and the new Y (1, 0, 0); their cross product is (0, 0, -1), which is the negated Z.
    const RkgAxis2Placement& p = t.GetPlacement();
    RkgAxis2Placement frame;
    frame.SetFrame(p.GetOrigin(), p.GetYDirection(), p.GetXDirection(), Vector3Scale(p.GetZDirection(), -1.0));
    const double* m = t.GetMatrix();
    // The same exchange on the matrix, which must agree with the frame above: in each group of
    // three the first two entries change places and the third is negated. The identity becomes 0 1
    // 0, 1 0 0, 0 0 -1.
    const double columns[9] = {m[1], m[0], -m[2], m[4], m[3], -m[5], m[7], m[6], -m[8]};
    const Point3& s = t.GetScaleVector();
    std::uint8_t behaviour = t.GetBehaviour();
    // Even an unrotated plane is rotated once its axes are exchanged, so the bit is set here. A
    // non-orthogonal behaviour is passed on as it is.
    if ((behaviour & RkgTransformation::kNonOrthogonal) == 0) {
        behaviour |= RkgTransformation::kRotate;
    }
    // The scale factors follow their axes: (2, 3, 1) becomes (3, 2, 1). Z keeps its factor, since
    // the sign has gone into the axis.
    return RkgTransformation::FromMembers(behaviour, frame, columns, Point3(s.y, s.x, s.z), t.GetScale(),
                                          t.GetHomogeneous());
}

}  // namespace

void GeometryStreamAccess::WritePlane(RkgSerialization& stream, const RkgPlane& plane) {
    WriteSurfaceContent(stream, plane, 86);
    const RkgTransformation& held = plane.transformation;
    const RkgParam2d& param = plane.param;
    // No has-transformation Boolean and no swap bit.
    WriteTransformation3d(stream, param.IsUVSwapped() ? SwappedPlaneFrame(held) : held);
    const RkgParam1d& u = param.GetUParametrization();
    const RkgParam1d& v = param.GetVParametrization();
    // Minima, maxima, coefficients, offsets, with u before v in each pair: ReadPlane takes them
    // back by position as values[0] to values[7].
    stream.WriteDouble(u.GetInterval().min);
    stream.WriteDouble(v.GetInterval().min);
    stream.WriteDouble(u.GetInterval().max);
    stream.WriteDouble(v.GetInterval().max);
    stream.WriteDouble(u.GetCoefficient());
    stream.WriteDouble(v.GetCoefficient());
    stream.WriteDouble(u.GetOffset());
    stream.WriteDouble(v.GetOffset());
}

void GeometryStreamAccess::WriteBSplineSurface(RkgSerialization& stream, const RkgBSplineSurface& net) {
    // A swapped net is written transposed: its u is the caller's u.
    const bool swapped = net.swapped;
    // Counts, knots and degrees have to change places together. A swapped net with uCount 4 and
    // vCount 6 goes out with nu = 6 and nv = 4.
    const std::uint32_t nu = swapped ? net.vCount : net.uCount;
    const std::uint32_t nv = swapped ? net.uCount : net.vCount;
    const RkgArray<double>& uKnots = swapped ? net.vKnots : net.uKnots;
    const RkgArray<double>& vKnots = swapped ? net.uKnots : net.vKnots;
    const bool rational = net.IsRational();
    WriteSurfaceContent(stream, net, 80);
    stream.WriteBoolean(rational ? 1 : 0);
    stream.WriteUnsignedInteger(swapped ? net.vDegree : net.uDegree);
    stream.WriteUnsignedInteger(swapped ? net.uDegree : net.vDegree);
    // Sizes go out as last indices, 4 poles as 3, and the reader adds the one back. They are
    // unsigned, so an empty net or knot array would wrap here.
    stream.WriteUnsignedInteger(nu - 1);
    stream.WriteUnsignedInteger(nv - 1);
    stream.WriteUnsignedInteger(uKnots.size - 1);
    stream.WriteUnsignedInteger(vKnots.size - 1);
    for (std::uint32_t i = 0; i < nu; ++i) {
        for (std::uint32_t j = 0; j < nv; ++j) {
            // Poles are stored with v running fastest. In a swapped net j counts the stored u and
            // i the stored v: with vCount 6, i = 2 and j = 1 give index 1 * 6 + 2 = 8.
            const std::uint32_t index = swapped ? j * net.vCount + i : i * net.vCount + j;
            // The weights are indexed only for a rational net; any other passes 1.0.
            WritePole(stream, net.points.data[index], rational ? net.weights.data[index] : 1.0, rational, true);
        }
    }
    for (std::uint32_t i = 0; i < uKnots.size; ++i) {
        stream.WriteDouble(uKnots.data[i]);
    }
    for (std::uint32_t i = 0; i < vKnots.size; ++i) {
        stream.WriteDouble(vKnots.data[i]);
    }
    stream.WriteUnsignedInteger(net.knotType);
    stream.WriteUnsignedInteger(net.surfaceForm);
}

// The cases listed here return true; false can come only from the default, for a kind that
// WriteBuiltSurfaceFields does not write.
bool GeometryStreamAccess::WriteSurfaceFields(RkgSerialization& stream, const RkgSurface& surface) {
    switch (surface.GetType()) {
    case RkgTypePlane:
        WritePlane(stream, static_cast<const RkgPlane&>(surface));
        return true;
    case RkgTypeSphere:
        WriteSurfaceHead(stream, static_cast<const RkgParamSurface&>(surface), 88);
        stream.WriteDouble(static_cast<const RkgSphere&>(surface).GetRadius());
        return true;
    case RkgTypeTorus: {
        const auto& torus = static_cast<const RkgTorus&>(surface);
        WriteSurfaceHead(stream, torus, 92);
        stream.WriteDouble(torus.GetMajorRadius());
        stream.WriteDouble(torus.GetMinorRadius());
        return true;
    }
    case RkgTypeCylinder: {
        const auto& cylinder = static_cast<const RkgCylinder&>(surface);
        WriteSurfaceHead(stream, cylinder, 82);
        stream.WriteDouble(cylinder.GetRadius());
        return true;
    }
    case RkgTypeCone: {
        const auto& cone = static_cast<const RkgCone&>(surface);
        WriteSurfaceHead(stream, cone, 81);
        // Radius before angle, and the angle in radians as held: ReadElementary compares it with
        // pi / 2.
        stream.WriteDouble(cone.radius);
        stream.WriteDouble(cone.semiAngle);
        return true;
    }
    case RkgTypeBSplineSurface:
        WriteBSplineSurface(stream, static_cast<const RkgBSplineSurface&>(surface));
        return true;
    default:
        return WriteBuiltSurfaceFields(stream, surface);
    }
}

namespace {

// The kind's object, made once its fields have passed the checks, takes over
// what was read into the one made first.
bool Complete(RkgCountedPtr<RkgSurface>& out, RkgParamSurface& read,
              RkgParamSurface* made) {
    // Counted before the head is copied, so the new object has an owner from the start; out is set
    // last.
    RkgCountedPtr<RkgSurface> held = made;
    GeometryStreamAccess::CopyHead(*made, read);
    out = held;
    return true;
}

bool ReadPlane(RkgDeserialization& stream, RkgCountedPtr<RkgSurface>& out) {
    // A plane has no lengths that a constructor would need, so one object is filled in place. It
    // reaches out only after all its fields have passed.
    RkgCountedPtr<RkgSurface> made = new RkgPlane();
    auto& plane = static_cast<RkgPlane&>(*made.GetPointer());
    RkgTransformation transformation;
    double values[8];
    if (!GeometryStreamAccess::ReadSurfaceContent(stream, plane) ||
        !GeometryStreamAccess::ReadTransformation3d(stream, transformation)) {
        return false;
    }
    for (double& value : values) {
        if (!GeometryStreamAccess::ReadFinite(stream, value)) {
            return false;
        }
    }
    // Equal bounds pass, so an interval may shrink to a point, but 1 to 0 is damage. A zero
    // coefficient would map the whole range of its direction onto a single value.
    if (values[0] > values[2] || values[1] > values[3] || values[4] == 0.0 || values[5] == 0.0) {
        return GeometryDamaged(stream, __LINE__);
    }
    // The flag is false for an identity. The plane's form has no Boolean for a missing
    // transformation, so it is told from the values read.
    GeometryStreamAccess::SetHeldTransformation(plane, !transformation.IsIdentity(), transformation);
    GeometryStreamAccess::SetParam(plane, RkgParam2d(RkgParam1d(Interval(values[0], values[2]), values[4], values[6]),
                                                     RkgParam1d(Interval(values[1], values[3]), values[5], values[7])));
    out = made;
    return true;
}

bool ReadBSplineSurface(RkgDeserialization& stream, RkgCountedPtr<RkgSurface>& out) {
    RkgCountedPtr<RkgSurface> made = GeometryStreamAccess::NewEmptyBSplineSurface();
    auto& net = static_cast<RkgBSplineSurface&>(*made.GetPointer());
    // From here on out holds the net even if a later check fails; only a true return means that it
    // has been filled.
    out = made;
    if (!GeometryStreamAccess::ReadSurfaceContent(stream, net)) {
        return false;
    }
    std::uint32_t rational = 0;
    // Index 0 is u and index 1 is v in these arrays and in knots; last holds last indices, one
    // less than the counts.
    std::uint32_t degree[2] = {};
    std::uint32_t last[2] = {};
    std::uint32_t lastKnot[2] = {};
    if (stream.ReadBoolean(rational) == 0 || stream.ReadUnsignedInteger(degree[0]) == 0 ||
        stream.ReadUnsignedInteger(degree[1]) == 0 || !ReadCount(stream, 0, last[0]) ||
        !ReadCount(stream, 0, last[1]) || !ReadCount(stream, 2, lastKnot[0]) || !ReadCount(stream, 2, lastKnot[1])) {
        return false;
    }
    RkgArray<Point3> points;
    RkgArray<double> weights;
    RkgArray<double> knots[2];
    std::uint8_t knotType = 0;
    std::uint8_t form = 0;
    // The order of this chain is the order of the fields, so its reads must not be rearranged.
    // Degrees are checked before poles and knots are read, and the first failure ends the chain.
    // The number of poles is formed in 64 bits: 65536 by 65536 would already overflow 32.
    if (!GeometryStreamAccess::CheckDegree(stream, degree[0], last[0], lastKnot[0]) ||
        !GeometryStreamAccess::CheckDegree(stream, degree[1], last[1], lastKnot[1]) ||
        !GeometryStreamAccess::ReadPoles(stream, true, rational != 0,
                                         (std::uint64_t{last[0]} + 1) * (std::uint64_t{last[1]} + 1), points,
                                         weights) ||
        !GeometryStreamAccess::ReadKnots(stream, degree[0], last[0], lastKnot[0], knots[0]) ||
        !GeometryStreamAccess::ReadKnots(stream, degree[1], last[1], lastKnot[1], knots[1]) ||
        !GeometryStreamAccess::ReadKnotTypeAndForm(stream, knotType, form)) {
        return false;
    }
    GeometryStreamAccess::SetBSplineSurfaceDefinition(net, points, weights, last[0] + 1, last[1] + 1, knots[0],
                                                      knots[1], degree[0], degree[1], knotType, form);
    return true;
}

// Spheres, tori, cylinders and cones: the head, then their lengths.
bool ReadElementary(RkgDeserialization& stream, std::uint32_t prcType, RkgCountedPtr<RkgSurface>& out) {
    const RkgAxis2Placement world;
    // Holds only the head while reading: the lengths follow the head in the stream, so the
    // dimensions given below are provisional and do not reach the result.
    RkgCountedPtr<RkgSurface> first;
    ParamKind vKind = ParamKind::Plain;
    switch (prcType) {
    case 88:
        first = new RkgSphere(world, 1.0);
        break;
    case 92:
        first = new RkgTorus(world, 2.0, 1.0);
        // Of these kinds only the torus is periodic in v as well as in u.
        vKind = ParamKind::PeriodicAngle;
        break;
    case 82:
        first = new RkgCylinder(world, 1.0);
        break;
    default:
        first = new RkgCone(world, 1.0, 0.0);
        break;
    }
    auto& read = static_cast<RkgParamSurface&>(*first.GetPointer());
    if (!GeometryStreamAccess::ReadSurfaceContent(stream, read) ||
        !GeometryStreamAccess::ReadSurfaceHead(stream, read, ParamKind::PeriodicAngle, vKind)) {
        return false;
    }
    double a = 0.0;
    double b = 0.0;
    // Only the torus and the cone have a second number; reading one for the others would consume
    // the field that follows.
    if (!GeometryStreamAccess::ReadFinite(stream, a) ||
        ((prcType == 92 || prcType == 81) && !GeometryStreamAccess::ReadFinite(stream, b))) {
        return false;
    }
    switch (prcType) {
    case 88:
        return Positive(a) ? Complete(out, read, new RkgSphere(world, a)) : GeometryDamaged(stream, __LINE__);
    case 92:
        // The radii are tested separately, so a minor radius larger than the major one passes this
        // check.
        return Positive(a) && Positive(b) ? Complete(out, read, new RkgTorus(world, a, b))
                                          : GeometryDamaged(stream, __LINE__);
    case 82:
        return Positive(a) ? Complete(out, read, new RkgCylinder(world, a))
                           : GeometryDamaged(stream, __LINE__);
    default:
        // A zero radius is allowed here, the origin then being the apex. The angle must stay
        // inside a quarter turn either way, because the radius changes by its tangent per unit of
        // axis: by 1 at pi / 4, without bound towards pi / 2.
        return a >= 0.0 && std::fabs(b) < kHalfPi ? Complete(out, read, new RkgCone(world, a, b))
                                                  : GeometryDamaged(stream, __LINE__);
    }
}

}  // namespace

bool GeometryStreamAccess::ReadSurfaceKind(RkgDeserialization& stream, std::uint32_t prcType,
                                           RkgCountedPtr<RkgSurface>& out, bool& known) {
    // Only the default clears this, so false with known still true means a recognised kind whose
    // reading failed.
    known = true;
    switch (prcType) {
    case 86:
        return ReadPlane(stream, out);
    case 88:
    case 92:
    case 82:
    case 81:
        return ReadElementary(stream, prcType, out);
    case 80:
        return ReadBSplineSurface(stream, out);
    case 89:
    case 90:
    case 84:
    case 87:
    case 83:
    case 85:
    case 91:
    case 77:
        return ReadBuiltSurface(stream, prcType, out);
    case 93:
        return ReadTransformedSurface(stream, out);
    case 78:
        return ReadBlend(stream, out);
    case 79:
        return ReadFillet(stream, out);
    default:
        known = false;
        return false;
    }
}

RkgBSplineSurface* GeometryStreamAccess::NewEmptyBSplineSurface() {
    // The net has no definition yet; SetBSplineSurfaceDefinition has to run before it is used.
    return new RkgBSplineSurface(RkgBSplineSurface::Unfilled{});
}

void GeometryStreamAccess::SetBSplineSurfaceDefinition(RkgBSplineSurface& net, RkgArray<Point3>& points,
                                                       RkgArray<double>& weights, std::uint32_t uCount,
                                                       std::uint32_t vCount, RkgArray<double>& uKnots,
                                                       RkgArray<double>& vKnots, std::uint32_t uDegree,
                                                       std::uint32_t vDegree, std::uint8_t knotType,
                                                       std::uint8_t form) {
    // The arrays are taken over from the caller, who should not rely on their contents afterwards.
    TakeArray(net.points, points);
    TakeArray(net.weights, weights);
    net.uCount = uCount;
    net.vCount = vCount;
    TakeArray(net.uKnots, uKnots);
    TakeArray(net.vKnots, vKnots);
    net.uDegree = uDegree;
    net.vDegree = vDegree;
    net.knotType = knotType;
    net.surfaceForm = form;
    // The writer has already transposed a swapped net, so the stored order is the caller's.
    net.swapped = false;
    // Comes last because KnotRange works from the net's own members, which must be in place by
    // then.
    net.domain = net.KnotRange();
}

}  // namespace palvex::detail
