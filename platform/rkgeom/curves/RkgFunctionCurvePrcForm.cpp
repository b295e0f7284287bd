// PRC entity forms of the mathematical functions (902-906, 911, 912) and of
// the kinds that carry them: equation curves, helices (winding curves) and
// transformed curves and surfaces; a parameter-mapped surface is a transformed
// surface under the identity, its map in the UV parameterization.
//
// The helix is written with both data blocks, as the published schema reads
// them whatever the type: the start point, then the constant block (origin
// and axis interleaved, pitch, radius), then the law block (axis and radial
// direction interleaved, four reserved Doubles, the radius, height and angle
// laws). The block of the other type carries what the curve has of it (a
// type-1 helix's origin and axis; a type-0 helix's radial direction), and
// what a read found there that does not shape the curve (a type-1 helix's
// pitch and radius, a type-0 helix's laws, the reserved Doubles) is kept and
// written back, as is a type-1 helix's start-point field. Where the two
// blocks repeat an axis, the block of the stored type gives the curve's and
// the other's is kept as read. Streams holding the block of the stored type
// alone, where a type-1 helix kept its origin in the start-point field, read
// too.

#include <cmath>
#include <cstdint>
#include <vector>

#include "rkgeom/curves/RkgEquationCurve.h"
#include "rkgeom/curves/RkgGeometryStream.h"
#include "rkgeom/curves/RkgLine.h"
#include "rkgeom/curves/RkgProceduralCurve.h"
#include "rkgeom/curves/RkgWindingCurve.h"
#include "rkgeom/core/RkgVectorHelpers.h"
#include "rkgeom/surfaces/RkgElementarySurface.h"
#include "rkgeom/surfaces/RkgParameterMappedSurface.h"
#include "rkgeom/surfaces/RkgProceduralSurface.h"

namespace palvex::detail {

namespace {

// A direction of length 1 as the winding curve keeps its axes.
bool IsUnit(const Point3& v) {
    const double length = Vector3Dot(v, v);
    return length > 0.5 && length < 2.0;
}

void WriteV3(RkgSerialization& stream, const Point3& p) { GeometryStreamAccess::WritePoint(stream, p, true); }

void WriteFunction(RkgSerialization& stream, const RkgMathFunction1d& f) {
    switch (f.kind) {
    case RkgMathFunction1d::kPolynomial:
        stream.WriteUnsignedInteger(902, "PRC_TYPE_MATH_FCT_1D_Polynom");
        stream.WriteUnsignedInteger(f.coefficients.size);
        for (std::uint32_t i = 0; i < f.coefficients.size; ++i) {
            stream.WriteDouble(f.coefficients.data[i]);
        }
        return;
    case RkgMathFunction1d::kTrigonometric:
        stream.WriteUnsignedInteger(903, "PRC_TYPE_MATH_FCT_1D_Trigonometric");
        for (double v : {f.amplitude, f.phase, f.frequency, f.offset}) {
            stream.WriteDouble(v);
        }
        return;
    case RkgMathFunction1d::kFraction: {
        // The format's fraction has no factors: a factor other than 1 goes
        // into its operand as a one-term combination.
        stream.WriteUnsignedInteger(904, "PRC_TYPE_MATH_FCT_1D_Fraction");
        for (std::uint32_t k = 0; k < 2; ++k) {
            const double factor = k < f.coefficients.size ? f.coefficients.data[k] : 1.0;
            if (factor == 1.0) {
                WriteFunction(stream, f.operands[k]);
            } else {
                stream.WriteUnsignedInteger(906, "PRC_TYPE_MATH_FCT_1D_Combination");
                stream.WriteUnsignedInteger(1);
                stream.WriteDouble(factor);
                WriteFunction(stream, f.operands[k]);
            }
        }
        return;
    }
    case RkgMathFunction1d::kArctanCos:
        stream.WriteUnsignedInteger(905, "PRC_TYPE_MATH_FCT_1D_ArctanCos");
        // a, the amplitude, frequency, phase and e: a + A atan(e cos(w s + p)).
        for (double v : {f.offset, f.amplitude, f.frequency, f.phase, f.factor}) {
            stream.WriteDouble(v);
        }
        return;
    default:
        stream.WriteUnsignedInteger(906, "PRC_TYPE_MATH_FCT_1D_Combination");
        stream.WriteUnsignedInteger(static_cast<std::uint32_t>(f.operands.size()));
        for (std::size_t i = 0; i < f.operands.size(); ++i) {
            stream.WriteDouble(i < f.coefficients.size ? f.coefficients.data[i] : 0.0);
            WriteFunction(stream, f.operands[i]);
        }
        return;
    }
}

// The linear function's matrix by rows, then its vector.
void WriteLinear(RkgSerialization& stream, const RkgLinearFunction3d& f) {
    stream.WriteUnsignedInteger(911, "PRC_TYPE_MATH_FCT_3D_Linear");
    for (int r = 0; r < 3; ++r) {
        WriteV3(stream, Point3(f.matrix[3 * r], f.matrix[3 * r + 1], f.matrix[3 * r + 2]));
    }
    WriteV3(stream, f.translation);
}

void WriteFunction3d(RkgSerialization& stream, bool nonLinear, const RkgLinearFunction3d& linear,
                     const RkgNonLinearFunction3d& bend) {
    if (!nonLinear) {
        WriteLinear(stream, linear);
        return;
    }
    stream.WriteUnsignedInteger(912, "PRC_TYPE_MATH_FCT_3D_NonLinear");
    WriteLinear(stream, bend.left);
    WriteLinear(stream, bend.right);
    stream.WriteDouble(bend.d2);
    stream.WriteDouble(bend.reserved);
    for (std::int32_t word : bend.reservedWords) {
        stream.WriteInteger(word);
    }
}

bool ReadFunction(RkgDeserialization& stream, RkgMathFunction1d& out);

bool ReadFunctionContent(RkgDeserialization& stream, std::uint32_t code, RkgMathFunction1d& out) {
    double v[5] = {};
    switch (code) {
    case 902: {
        RkgArray<double> coefficients;
        std::uint32_t count = 0;
        if (!ReadCount(stream, 2, count)) {
            return false;
        }
        coefficients.Reserve(count);
        for (std::uint32_t i = 0; i < count; ++i) {
            if (!GeometryStreamAccess::ReadFinite(stream, v[0])) {
                return false;
            }
            coefficients.Append(v[0]);
        }
        out = RkgMathFunction1d::Polynomial(coefficients);
        return true;
    }
    case 903:
        for (int k = 0; k < 4; ++k) {
            if (!GeometryStreamAccess::ReadFinite(stream, v[k])) {
                return false;
            }
        }
        out = RkgMathFunction1d::Trigonometric(v[0], v[2], v[1], v[3]);
        return true;
    case 904: {
        RkgMathFunction1d numerator;
        RkgMathFunction1d denominator;
        if (!ReadFunction(stream, numerator) || !ReadFunction(stream, denominator)) {
            return false;
        }
        out = RkgMathFunction1d::Fraction(numerator, denominator);
        return true;
    }
    case 905:
        for (double& x : v) {
            if (!GeometryStreamAccess::ReadFinite(stream, x)) {
                return false;
            }
        }
        out = RkgMathFunction1d::ArctanCos(v[1], v[4], v[2], v[3], v[0]);
        return true;
    case 906: {
        std::uint32_t count = 0;
        // A term is at least a Double and a code: three bits.
        if (!ReadCount(stream, 3, count)) {
            return false;
        }
        RkgArray<double> coefficients;
        std::vector<RkgMathFunction1d> functions;
        coefficients.Reserve(count);
        functions.reserve(count);
        for (std::uint32_t i = 0; i < count; ++i) {
            RkgMathFunction1d f;
            if (!GeometryStreamAccess::ReadFinite(stream, v[0]) || !ReadFunction(stream, f)) {
                return false;
            }
            coefficients.Append(v[0]);
            functions.push_back(f);
        }
        out = RkgMathFunction1d::Combination(coefficients, functions);
        return true;
    }
    default:
        return GeometryDamaged(stream, __LINE__);
    }
}

// A nested 1D function, bounded in depth with the geometry.
bool ReadFunction(RkgDeserialization& stream, RkgMathFunction1d& out) {
    std::uint32_t code = 0;
    if (stream.ReadUnsignedInteger(code) == 0) {
        return false;
    }
    std::uint32_t& depth = GeometryStreamAccess::Depth(stream);
    if (depth >= kMaxGeometryDepth) {
        return GeometryDamaged(stream, __LINE__);
    }
    ++depth;
    const bool ok = ReadFunctionContent(stream, code, out);
    --depth;
    return ok && (out.IsFinite() || GeometryDamaged(stream, __LINE__));
}

// The linear function's body after its code.
bool ReadLinearBody(RkgDeserialization& stream, RkgLinearFunction3d& out) {
    double m[9];
    Point3 rows[3];
    Point3 t;
    for (Point3& row : rows) {
        if (!GeometryStreamAccess::ReadPoint(stream, true, row)) {
            return false;
        }
    }
    if (!GeometryStreamAccess::ReadPoint(stream, true, t)) {
        return false;
    }
    for (int r = 0; r < 3; ++r) {
        m[3 * r] = rows[r].x;
        m[3 * r + 1] = rows[r].y;
        m[3 * r + 2] = rows[r].z;
    }
    out = RkgLinearFunction3d(m, t);
    return true;
}

bool ReadLinear(RkgDeserialization& stream, RkgLinearFunction3d& out) {
    std::uint32_t code = 0;
    if (stream.ReadUnsignedInteger(code) == 0) {
        return false;
    }
    // A bend nested in a bend has no form here.
    return code == 911 ? ReadLinearBody(stream, out) : GeometryDamaged(stream, __LINE__);
}

bool ReadFunction3d(RkgDeserialization& stream, bool& nonLinear, RkgLinearFunction3d& linear,
                    RkgNonLinearFunction3d& bend) {
    std::uint32_t code = 0;
    if (stream.ReadUnsignedInteger(code) == 0) {
        return false;
    }
    if (code != 911 && code != 912) {
        return GeometryDamaged(stream, __LINE__);
    }
    nonLinear = code == 912;
    if (!nonLinear) {
        return ReadLinearBody(stream, linear);
    }
    std::int32_t* words = bend.reservedWords;
    if (!ReadLinear(stream, bend.left) || !ReadLinear(stream, bend.right) ||
        !GeometryStreamAccess::ReadFinite(stream, bend.d2) || !GeometryStreamAccess::ReadFinite(stream, bend.reserved) ||
        stream.ReadInteger(words[0]) == 0 || stream.ReadInteger(words[1]) == 0 || stream.ReadInteger(words[2]) == 0) {
        return false;
    }
    return bend.IsFinite() || GeometryDamaged(stream, __LINE__);
}

// The data blocks of a helix after its start point.
struct HelixBlocks {
    std::uint8_t type = 0;
    // Both blocks, or the block of `type` alone.
    bool both = true;
    Point3 start;
    double constant[8] = {};
    double law[10] = {};
    RkgMathFunction1d laws[3];
};

bool ReadHelixBlocks(RkgDeserialization& stream, void* context) {
    auto& b = *static_cast<HelixBlocks*>(context);
    if (b.both || b.type == 0) {
        for (double& x : b.constant) {
            if (!GeometryStreamAccess::ReadFinite(stream, x)) {
                return false;
            }
        }
    }
    if (b.both || b.type == 1) {
        for (double& x : b.law) {
            if (!GeometryStreamAccess::ReadFinite(stream, x)) {
                return false;
            }
        }
        for (RkgMathFunction1d& f : b.laws) {
            if (!ReadFunction(stream, f)) {
                return false;
            }
        }
    }
    return true;
}

bool IsIdentity(const RkgLinearFunction3d& f) {
    const RkgLinearFunction3d identity;
    for (int k = 0; k < 9; ++k) {
        if (f.matrix[k] != identity.matrix[k]) {
            return false;
        }
    }
    return f.translation.x == 0.0 && f.translation.y == 0.0 && f.translation.z == 0.0;
}

// A maker's answer: the object, or the input marked damaged.
template <class T>
bool Made(RkgDeserialization& stream, std::int32_t status, const RkgCountedPtr<T>& made) {
    return (status == RkgStatusSuccess && made) || GeometryDamaged(stream, __LINE__);
}

}  // namespace

bool GeometryStreamAccess::WriteFunctionCurveFields(RkgSerialization& stream, const RkgCurve& curve) {
    switch (curve.GetType()) {
    case RkgTypeEquationCurve: {
        const auto& equation = static_cast<const RkgEquationCurve&>(curve);
        WriteCurveHead(stream, equation, 18);
        // The functions' own range: the interval in the implicit parameter.
        const RkgParam1d& param = equation.GetParametrization();
        const double lo = param.MapParameter(param.GetInterval().min);
        const double hi = param.MapParameter(param.GetInterval().max);
        stream.WriteDouble(lo < hi ? lo : hi);
        stream.WriteDouble(lo < hi ? hi : lo);
        for (std::uint32_t k = 0; k < equation.GetDimension(); ++k) {
            WriteFunction(stream, equation.GetFunction(k));
        }
        return true;
    }
    case RkgTypeTransformedCurve: {
        const auto& transformed = static_cast<const RkgTransformedCurve&>(curve);
        WriteCurveHead(stream, transformed, 26);
        stream.SerializeCurve(transformed.GetBaseCurve());
        WriteFunction3d(stream, transformed.IsNonLinear(), transformed.GetFunction(),
                        transformed.GetNonLinearFunction());
        return true;
    }
    case RkgTypeWindingCurve: {
        const auto& helix = static_cast<const RkgWindingCurve&>(curve);
        const std::uint8_t type = helix.GetWindingType();
        // Degenerate axes have no form that reads back: the write fails
        // before anything of the curve is written.
        if (!IsUnit(helix.GetDirection()) || !IsUnit(helix.GetXAxis())) {
            return false;
        }
        WriteCurveHead(stream, helix, 19);
        stream.WriteCharacter(type);
        stream.WriteBoolean(helix.GetOrientation() != 0 ? 1 : 0);
        WriteV3(stream, helix.GetStartPoint());
        const RkgWindingCurve::StoredFields& kept = helix.GetStoredFields();
        const Point3& o = helix.GetOrigin();
        const Point3& z = helix.GetDirection();
        const double pitch = type == 0 ? helix.GetPitch() : kept.pitch;
        const double radius = type == 0 ? helix.GetRadius() : kept.radius;
        const bool repeated = kept.hasRepeatedAxes;
        const Point3& constantZ = type == 1 && repeated ? kept.repeatedZ : z;
        for (double v : {o.x, constantZ.x, o.y, constantZ.y, o.z, constantZ.z, pitch, radius}) {
            stream.WriteDouble(v);
        }
        const Point3& lawZ = type == 0 && repeated ? kept.repeatedZ : z;
        const Point3& x = type == 0 && repeated ? kept.repeatedX : helix.GetXAxis();
        for (double v : {lawZ.x, x.x, lawZ.y, x.y, lawZ.z, x.z}) {
            stream.WriteDouble(v);
        }
        for (double v : kept.reserved) {
            stream.WriteDouble(v);
        }
        WriteFunction(stream, type == 1 ? helix.GetRadiusLaw() : kept.laws[0]);
        WriteFunction(stream, type == 1 ? helix.GetZLaw() : kept.laws[1]);
        WriteFunction(stream, type == 1 ? helix.GetThetaLaw() : kept.laws[2]);
        return true;
    }
    default:
        return false;
    }
}

bool GeometryStreamAccess::WriteTransformedSurface(RkgSerialization& stream, const RkgSurface& surface) {
    if (surface.GetType() == RkgTypeParameterMappedSurface) {
        // The transform entity under the identity: its UV parameterization is
        // the map, which is what a reader of the published layout applies.
        const auto& mapped = static_cast<const RkgParameterMappedSurface&>(surface);
        WriteSurfaceHead(stream, mapped, 93);
        stream.SerializeSurface(mapped.GetBasisSurface());
        WriteFunction3d(stream, false, RkgLinearFunction3d(), RkgNonLinearFunction3d());
        return true;
    }
    if (surface.GetType() != RkgTypeTransformedSurface) {
        return false;
    }
    const auto& transformed = static_cast<const RkgTransformedSurface&>(surface);
    WriteSurfaceHead(stream, transformed, 93);
    stream.SerializeSurface(transformed.GetBasisSurface());
    WriteFunction3d(stream, transformed.IsNonLinear(), transformed.GetFunction(), transformed.GetNonLinearFunction());
    return true;
}

bool GeometryStreamAccess::ReadFunctionCurve(RkgDeserialization& stream, std::uint32_t prcType,
                                             RkgCountedPtr<RkgCurve>& out) {
    RkgLine head;
    if (!ReadCurveContent(stream, head) || !ReadCurveHead(stream, head, ParamKind::Plain)) {
        return false;
    }
    const bool is3d = head.GetDimension() == 3;
    RkgCountedPtr<RkgCurve> made;
    if (prcType == 18) {
        // The writer stores the functions' range as the head's interval
        // mapped by its parametrization: a head mapping to no proper range
        // has no written form that reads back, so it is not read either.
        const RkgParam1d& param = head.GetParametrization();
        const double from = param.MapParameter(param.GetInterval().min);
        const double to = param.MapParameter(param.GetInterval().max);
        if (!std::isfinite(from) || !std::isfinite(to) || from == to) {
            return GeometryDamaged(stream, __LINE__);
        }
        double lo = 0.0;
        double hi = 0.0;
        RkgMathFunction1d f[3];
        if (!ReadFinite(stream, lo) || !ReadFinite(stream, hi) || !ReadFunction(stream, f[0]) ||
            !ReadFunction(stream, f[1]) || (is3d && !ReadFunction(stream, f[2])) ||
            !Made(stream, MakeEquationCurve(Interval(lo, hi), f[0], f[1], f[2], made), made)) {
            return false;
        }
        SetDimension(*made.GetPointer(), head.GetDimension());
    } else if (prcType == 26) {
        RkgCountedPtr<RkgCurve> base;
        bool nonLinear = false;
        RkgLinearFunction3d linear;
        RkgNonLinearFunction3d bend;
        if (!ReadCurvePointer(stream, base) || !ReadFunction3d(stream, nonLinear, linear, bend)) {
            return false;
        }
        const std::int32_t status = nonLinear ? MakeTransformedCurve(base.GetPointer(), bend, made)
                                              : MakeTransformedCurve(base.GetPointer(), linear, made);
        if (!Made(stream, status, made)) {
            return false;
        }
    } else {
        std::uint8_t type = 0;
        std::uint32_t orientation = 0;
        HelixBlocks blocks;
        if (stream.ReadCharacter(type) == 0 || stream.ReadBoolean(orientation) == 0 ||
            !ReadPoint(stream, true, blocks.start)) {
            return false;
        }
        if (type > 1) {
            return GeometryDamaged(stream, __LINE__);
        }
        // Both blocks first; failing that, the block of the stored type alone.
        blocks.both = true;
        blocks.type = type;
        if (!TryRead(stream, ReadHelixBlocks, &blocks)) {
            if (stream.GetStatus() != 0) {
                return false;
            }
            blocks.both = false;
            if (!ReadHelixBlocks(stream, &blocks)) {
                return false;
            }
        }
        const std::uint8_t sense = orientation != 0 ? 1 : 0;
        const double* v = blocks.constant;
        const double* w = blocks.law;
        if (type == 0) {
            const Point3 origin(v[0], v[2], v[4]);
            const Point3 axis(v[1], v[3], v[5]);
            if (!Made(stream, MakeWindingCurve(origin, axis, blocks.start, v[6], v[7], sense, 1.0, made), made)) {
                return false;
            }
        } else {
            const Point3 z(w[0], w[2], w[4]);
            const Point3 x(w[1], w[3], w[5]);
            // Without the constant block the start-point field held the origin.
            const Point3 origin = blocks.both ? Point3(v[0], v[2], v[4]) : blocks.start;
            if (!(Vector3Dot(z, z) > 0.0) || !(Vector3Dot(x, x) > 0.0)) {
                return GeometryDamaged(stream, __LINE__);
            }
            auto* laws = new RkgWindingCurve(origin, z, x, sense, head.GetParametrization().GetInterval(),
                                             blocks.laws[0], blocks.laws[1], blocks.laws[2]);
            made = laws;
            // With both blocks the start-point field is the stream's own.
            if (blocks.both) {
                laws->startPoint = blocks.start;
            }
        }
        // What the blocks carry beyond the curve, kept for the write.
        if (blocks.both) {
            RkgWindingCurve::StoredFields kept;
            for (int k = 0; k < 4; ++k) {
                kept.reserved[k] = w[6 + k];
            }
            kept.hasRepeatedAxes = true;
            if (type == 0) {
                for (int k = 0; k < 3; ++k) {
                    kept.laws[k] = blocks.laws[k];
                }
                kept.repeatedZ = Point3(w[0], w[2], w[4]);
                kept.repeatedX = Point3(w[1], w[3], w[5]);
            } else {
                kept.pitch = v[6];
                kept.radius = v[7];
                kept.repeatedZ = Point3(v[1], v[3], v[5]);
            }
            static_cast<RkgWindingCurve&>(*made.GetPointer()).SetStoredFields(kept);
        }
        // The writer stores the unit axis and radial direction: a radial
        // direction along the axis (or axes too small to make unit) has no
        // written form that reads back, so it is not read either.
        const auto& helix = static_cast<const RkgWindingCurve&>(*made.GetPointer());
        if (!IsUnit(helix.GetDirection()) || !IsUnit(helix.GetXAxis())) {
            return GeometryDamaged(stream, __LINE__);
        }
    }
    if (made->GetDimension() != head.GetDimension()) {
        return GeometryDamaged(stream, __LINE__);
    }
    CopyHead(*made.GetPointer(), head);
    out = made;
    return true;
}

bool GeometryStreamAccess::ReadTransformedSurface(RkgDeserialization& stream, RkgCountedPtr<RkgSurface>& out) {
    RkgPlane head;
    RkgCountedPtr<RkgSurface> basis;
    bool nonLinear = false;
    RkgLinearFunction3d linear;
    RkgNonLinearFunction3d bend;
    if (!ReadSurfaceContent(stream, head) || !ReadSurfaceHead(stream, head, ParamKind::Plain, ParamKind::Plain) ||
        !ReadSurfacePointer(stream, basis) || !ReadFunction3d(stream, nonLinear, linear, bend)) {
        return false;
    }
    RkgCountedPtr<RkgSurface> made;
    // Under the identity the entity only maps its basis's parameters: the
    // parameter-mapped kind, where its maker takes the map.
    if (!nonLinear && IsIdentity(linear) &&
        MakeParameterMappedSurface(basis.GetPointer(), head.param, made) == RkgStatusSuccess && made) {
        auto& mapped = static_cast<RkgParamSurface&>(*made.GetPointer());
        const RkgParam2d map = mapped.param;
        CopyHead(mapped, head);
        mapped.MutableParam() = map;
        out = made;
        return true;
    }
    const std::int32_t status = nonLinear ? MakeTransformedSurface(basis.GetPointer(), bend, made)
                                          : MakeTransformedSurface(basis.GetPointer(), linear, made);
    if (!Made(stream, status, made)) {
        return false;
    }
    CopyHead(static_cast<RkgParamSurface&>(*made.GetPointer()), head);
    out = made;
    return true;
}

}  // namespace palvex::detail
