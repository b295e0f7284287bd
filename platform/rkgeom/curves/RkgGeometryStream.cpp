/*
 * Converts curves and surfaces to and from PRC entities on a bit stream, with matching write and
 * read routines for transformations, parametrizations, poles and knots. An entity is written as
 * its type code, its common content, an optional transformation, its parametrization and then the
 * fields of its kind; reading takes the same fields in the same order, so a change on one side
 * needs its twin on the other. The public Deserialize calls pass through GuardedRead, which turns
 * exceptions into a stream status. Nested reads share the stream's status, nesting depth, error
 * trace and the list of geometry already read, which later entities refer to by index.
 */
#include "rkgeom/curves/RkgGeometryStream.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <numbers>

#include "rkgeom/core/RkgHandOut.h"
#include "rkgeom/core/RkgVectorHelpers.h"
#include "rkgeom/curves/RkgBSplineCurve.h"
#include "rkgeom/surfaces/RkgParameterMappedSurface.h"
#include "rkgeom/stream/RkgValueCoding.h"

using palvex::detail::GeometryStreamAccess;
using palvex::detail::ParamKind;

namespace {

constexpr double kPi = std::numbers::pi;

// One row of the table below, searched in two ways: PrcTypeOfKind goes from kind to prcType,
// PrcTypeName from prcType to the label that is handed over with the number when a type code is
// written.
struct PrcKind {
    std::uint32_t kind;
    std::uint32_t prcType;
    const char* name;
};

// Kind ids and their PRC entities; the degenerate curve has none of its own
// and is written as a one-point polyline.
constexpr PrcKind kPrcKinds[] = {
    {RkgTypeLine, 22, "PRC_TYPE_CRV_Line"},
    {RkgTypeCircle, 14, "PRC_TYPE_CRV_Circle"},
    {RkgTypeEllipse, 17, "PRC_TYPE_CRV_Ellipse"},
    {RkgTypeParabola, 24, "PRC_TYPE_CRV_Parabola"},
    {RkgTypeHyperbola, 20, "PRC_TYPE_CRV_Hyperbola"},
    {RkgTypePolyline, 25, "PRC_TYPE_CRV_PolyLine"},
    {RkgTypeDegenerateCurve, 25, "PRC_TYPE_CRV_PolyLine"},
    {RkgTypeCompositeCurve, 15, "PRC_TYPE_CRV_Composite"},
    {RkgTypeBSplineCurve, 13, "PRC_TYPE_CRV_NURBS"},
    {RkgTypeSpineCurve, 21, "PRC_TYPE_CRV_Intersection"},
    {RkgTypeBoundaryCurve, 12, "PRC_TYPE_CRV_Blend02Boundary"},
    {RkgTypeWindingCurve, 19, "PRC_TYPE_CRV_Helix"},
    {RkgTypeCurveOnSurface, 16, "PRC_TYPE_CRV_OnSurf"},
    {RkgTypeEquationCurve, 18, "PRC_TYPE_CRV_Equation"},
    {RkgTypeOffsetCurve, 23, "PRC_TYPE_CRV_Offset"},
    {RkgTypeTransformedCurve, 26, "PRC_TYPE_CRV_Transform"},
    {RkgTypePlane, 86, "PRC_TYPE_SURF_Plane"},
    {RkgTypeSphere, 88, "PRC_TYPE_SURF_Sphere"},
    {RkgTypeTorus, 92, "PRC_TYPE_SURF_Torus"},
    {RkgTypeCylinder, 82, "PRC_TYPE_SURF_Cylinder"},
    {RkgTypeCone, 81, "PRC_TYPE_SURF_Cone"},
    {RkgTypeSurfOfRevolution, 89, "PRC_TYPE_SURF_Revolution"},
    {RkgTypeSurfOfExtrusion, 90, "PRC_TYPE_SURF_Extrusion"},
    {RkgTypeOffsetSurface, 84, "PRC_TYPE_SURF_Offset"},
    {RkgTypeBSplineSurface, 80, "PRC_TYPE_SURF_NURBS"},
    {RkgTypeBlendSurface, 78, "PRC_TYPE_SURF_Blend02"},
    {RkgTypeBlend01Surface, 77, "PRC_TYPE_SURF_Blend01"},
    {RkgTypeFilletSurface, 79, "PRC_TYPE_SURF_Blend03"},
    {RkgTypeRuledSurface, 87, "PRC_TYPE_SURF_Ruled"},
    {RkgTypePipeSurface, 85, "PRC_TYPE_SURF_Pipe"},
    {RkgTypeCylindricalSurface, 83, "PRC_TYPE_SURF_Cylindrical"},
    {RkgTypeFromCurvesSurface, 91, "PRC_TYPE_SURF_FromCurves"},
    {RkgTypeTransformedSurface, 93, "PRC_TYPE_SURF_Transform"},
    {RkgTypeParameterMappedSurface, 93, "PRC_TYPE_SURF_Transform"},
};

// The range is wider than the table above: 11 passes here although no row has it. Such a code is
// settled later, when the kind reader leaves its known flag false and ReadEntityOf reports damage.
bool IsCurveCode(std::uint32_t code) { return code >= 10 && code <= 26; }
bool IsSurfaceCode(std::uint32_t code) { return code >= 75 && code <= 94; }

bool Finite(const Point3& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }
// Tests the squared length, so a vector of about 1e-200 counts as having none, because its square
// underflows to zero. Callers use this before dividing by the length.
bool HasLength(const Point3& p) { return Vector3Dot(p, p) > 0.0; }

void WriteV3(RkgSerialization& stream, const Point3& p) {
    stream.WriteDouble(p.x);
    stream.WriteDouble(p.y);
    stream.WriteDouble(p.z);
}

void WriteV2(RkgSerialization& stream, double x, double y) {
    stream.WriteDouble(x);
    stream.WriteDouble(y);
}

// Both scale bits cannot be written as the schema reads them (a vector, then
// a Double): the vector stays.
std::uint8_t WrittenBehaviour(std::uint8_t behaviour) {
    if ((behaviour & RkgTransformation::kUniformScale) != 0 && (behaviour & RkgTransformation::kNonUniformScale) != 0) {
        // The bit has to leave the byte itself, since a reader decides from these bits which
        // fields follow. The write routines test the returned value, so byte and fields agree.
        behaviour &= static_cast<std::uint8_t>(~RkgTransformation::kUniformScale);
    }
    return behaviour;
}

// A read of geometry that catches what the makers may throw: an allocation
// failure sets status 2, anything else status 1; out is null on failure.
template <class Out, class Read>
std::uint32_t GuardedRead(RkgDeserialization& stream, Out& out, Read read) {
    // Cleared first, so a caller never sees an older object after a failed read. Without an input
    // the answer is 0 and no status or trace is recorded.
    out = nullptr;
    if (stream.GetInput() == nullptr) {
        return 0;
    }
    // The count tells, after a failure, whether a deeper routine has already traced it; only when
    // it has not is a general trace added here, so the more precise line is kept.
    const std::uint64_t tracesBefore = palvex::detail::LastReadError().count;
    bool ok = false;
    try {
        ok = read();
    } catch (const std::bad_alloc&) {
        stream.GetInput()->Fail(kRkgInputMemory);
        ok = false;
    } catch (...) {
        stream.GetInput()->Fail(kRkgInputDamaged);
        ok = false;
    }
    if (!ok) {
        out = nullptr;
        // A reader may answer false without setting a status. Callers rely on a nonzero status
        // after a failure, so damage is recorded here, while a status set deeper down is left
        // alone.
        if (stream.GetStatus() == 0) {
            stream.GetInput()->Fail(kRkgInputDamaged);
        }
        if (palvex::detail::LastReadError().count == tracesBefore) {
            TraceReadError(stream.GetStatus(), __FILE__, __LINE__, "geometry");
        }
        return 0;
    }
    return 1;
}

// A periodic angle direction keeps its unit: degrees for a = pi / 180,
// radians for a = 1, else a period of 2 pi / |a|.
RkgParam1d MakeParam(ParamKind kind, const Interval& range, double a, double b) {
    // Kinds without a periodic angle keep the plain linear form, whatever their coefficient is.
    if (kind != ParamKind::PeriodicAngle) {
        return RkgParam1d(range, a, b);
    }
    // An exact comparison: a coefficient that differs from pi / 180 in its last bit is not taken
    // for degrees and gets the general periodic form below.
    if (a == kPi / 180.0) {
        return RkgDegreeParam1d(range, b);
    }
    if (a == 1.0) {
        return RkgAngleParam1d(range, 1.0, b);
    }
    // With a = 2 the period is pi, and a negative a gives the same period as its absolute value.
    // The division needs a nonzero a, which ReadParam and ReadUVParam check before they call this.
    return RkgPeriodicParam1d(range, a, b, 2.0 * kPi / std::fabs(a));
}

// The nesting level of one geometry read.
class DepthGuard {
public:
    // The counter belongs to the stream, so guards in nested entity reads add up. It is raised
    // before Exceeded is asked: a depth equal to kMaxGeometryDepth is still accepted, one more is
    // not.
    explicit DepthGuard(RkgDeserialization& s) : stream(s) { ++GeometryStreamAccess::Depth(stream); }
    // Runs on exceptions too, so the level is right again when GuardedRead catches one.
    ~DepthGuard() { --GeometryStreamAccess::Depth(stream); }
    DepthGuard(const DepthGuard&) = delete;
    DepthGuard& operator=(const DepthGuard&) = delete;
    bool Exceeded() const { return GeometryStreamAccess::Depth(stream) > palvex::detail::kMaxGeometryDepth; }

private:
    RkgDeserialization& stream;
};

}  // namespace

namespace palvex::detail {

// Zero for a kind that has no row. On the stream zero is also the code for no geometry at all, so
// it must not be written as the type of a real object.
std::uint32_t PrcTypeOfKind(std::uint32_t kind) {
    for (const PrcKind& entry : kPrcKinds) {
        if (entry.kind == kind) {
            return entry.prcType;
        }
    }
    return 0;
}

const char* PrcTypeName(std::uint32_t prcType) {
    if (prcType == 0) {
        return "PRC_TYPE_ROOT";
    }
    // Codes 25 and 93 occur in two rows each, but with the same name, so stopping at the first
    // match gives the right label. An unknown code gives null.
    for (const PrcKind& entry : kPrcKinds) {
        if (entry.prcType == prcType) {
            return entry.name;
        }
    }
    return nullptr;
}

// Runs a read that may turn out to be the wrong guess about the layout. On success the bits stay
// consumed. On a damaged or ended input the status, bit position, error trace and depth go back to
// what they were, and the answer is false. Whatever the callback stored through context is not
// undone.
bool GeometryStreamAccess::TryRead(RkgDeserialization& stream, bool (*read)(RkgDeserialization&, void*),
                                   void* context) {
    RkgInputBuffer* input = stream.GetInput();
    // An input that has already failed is not probed, so its status cannot be cleared by the reset
    // further down.
    BitReader* bits = input != nullptr && !input->HasFailed() ? input->SectionBits() : nullptr;
    if (bits == nullptr) {
        return false;
    }
    class Held {
    public:
        // The hold is taken together with the position to return to, and the destructor releases
        // it on every way out. It must outlive the Rewind below, which goes back to that position.
        explicit Held(BitReader& reader) : r(reader), mark(reader.Hold()) {}
        ~Held() { r.Release(); }
        Held(const Held&) = delete;
        Held& operator=(const Held&) = delete;
        BitReader& r;
        const std::uint64_t mark;
    };
    const Held held(*bits);
    const ReadErrorTrace trace = LastReadError();
    const std::uint32_t depth = Depth(stream);
    if (read(stream, context)) {
        return true;
    }
    // Only a damaged-data answer is the other layout's sign; running out of
    // memory is not.
    if (input->GetStatus() != kRkgInputDamaged && input->GetStatus() != kRkgInputEnd) {
        // The status stays set here, unlike after a rewind. A caller that gets false must
        // therefore look at the status to tell a wrong guess from a real failure.
        return false;
    }
    // The status is cleared before the rewind, and the trace and depth follow, so the next field
    // is read as if the attempt had not been made.
    input->SetStatus(kRkgInputFine);
    bits->Rewind(held.mark);
    LastReadError() = trace;
    Depth(stream) = depth;
    return false;
}

// Always answers false, so a check can report and leave in one return statement. The first status
// wins: an input that already ended or ran out of memory is not relabelled as damaged. The line
// passed in is the caller's, which makes the trace point at the check that failed.
bool GeometryDamaged(RkgDeserialization& stream, std::uint32_t line) {
    if (stream.GetInput() != nullptr && stream.GetStatus() == 0) {
        stream.GetInput()->Fail(kRkgInputDamaged);
    }
    TraceReadError(stream.GetStatus(), __FILE__, line, "geometry");
    return false;
}

// ---- write side ----

void GeometryStreamAccess::WritePoint(RkgSerialization& stream, const Point3& p, bool is3d) {
    if (is3d) {
        WriteV3(stream, p);
    } else {
        WriteV2(stream, p.x, p.y);
    }
}

// Writes the behaviour byte and then only the fields whose bits are set, in a fixed order: origin,
// matrix columns or axes, scale vector, uniform scale, four homogeneous terms. The Z axis is not
// written; ReadTransformation3d rebuilds it from X and Y and the mirror bit.
void GeometryStreamAccess::WriteTransformation3d(RkgSerialization& stream, const RkgTransformation& t) {
    const std::uint8_t b = WrittenBehaviour(t.GetBehaviour());
    const RkgAxis2Placement& frame = t.GetPlacement();
    stream.WriteCharacter(b);
    if ((b & RkgTransformation::kTranslate) != 0) {
        WriteV3(stream, frame.GetOrigin());
    }
    // The matrix takes precedence: with both this bit and the rotation bit set, only the columns
    // are written, and the reader makes the same choice.
    if ((b & RkgTransformation::kNonOrthogonal) != 0) {
        const double* m = t.GetMatrix();
        for (int c = 0; c < 3; ++c) {
            // The matrix is held row by row but goes out column by column: the first vector is
            // m[0], m[3], m[6].
            WriteV3(stream, Point3(m[c], m[3 + c], m[6 + c]));
        }
    } else if ((b & RkgTransformation::kRotate) != 0) {
        WriteV3(stream, frame.GetXDirection());
        WriteV3(stream, frame.GetYDirection());
    }
    if ((b & RkgTransformation::kNonUniformScale) != 0) {
        WriteV3(stream, t.GetScaleVector());
    }
    if ((b & RkgTransformation::kUniformScale) != 0) {
        stream.WriteDouble(t.GetScale());
    }
    if ((b & RkgTransformation::kHomogeneous) != 0) {
        for (int k = 0; k < 4; ++k) {
            stream.WriteDouble(t.GetHomogeneous()[k]);
        }
    }
}

void GeometryStreamAccess::WriteTransformation2d(RkgSerialization& stream, const RkgTransformation& t) {
    const std::uint8_t b = WrittenBehaviour(t.GetBehaviour());
    const RkgAxis2Placement& frame = t.GetPlacement();
    stream.WriteCharacter(b);
    if ((b & RkgTransformation::kTranslate) != 0) {
        WriteV2(stream, frame.GetOrigin().x, frame.GetOrigin().y);
    }
    if ((b & RkgTransformation::kNonOrthogonal) != 0) {
        const double* m = t.GetMatrix();
        // The upper left two by two part of the matrix, again by columns: elements 0 and 3, then 1
        // and 4.
        WriteV2(stream, m[0], m[3]);
        WriteV2(stream, m[1], m[4]);
    } else if ((b & RkgTransformation::kRotate) != 0) {
        // Both axes, as the published text lays the 2D rotation out (one
        // schema reads the X axis alone; the reader takes either).
        WriteV2(stream, frame.GetXDirection().x, frame.GetXDirection().y);
        WriteV2(stream, frame.GetYDirection().x, frame.GetYDirection().y);
    }
    if ((b & RkgTransformation::kNonUniformScale) != 0) {
        WriteV2(stream, t.GetScaleVector().x, t.GetScaleVector().y);
    }
    if ((b & RkgTransformation::kUniformScale) != 0) {
        stream.WriteDouble(t.GetScale());
    }
    if ((b & RkgTransformation::kHomogeneous) != 0) {
        // Element 2 is left out because a 2D transformation has no Z term; ReadTransformation2d
        // leaves it at 0.
        stream.WriteDouble(t.GetHomogeneous()[0]);
        stream.WriteDouble(t.GetHomogeneous()[1]);
        stream.WriteDouble(t.GetHomogeneous()[3]);
    }
}

void GeometryStreamAccess::WriteParam(RkgSerialization& stream, const RkgParam1d& param) {
    stream.WriteDouble(param.GetInterval().min);
    stream.WriteDouble(param.GetInterval().max);
    stream.WriteDouble(param.GetCoefficient());
    stream.WriteDouble(param.GetOffset());
}

// Both minima come before both maxima. With u over [0, 2] and v over [5, 9] the domain goes out as
// 0, 5, 2, 9, and ReadUVParam pairs value d with value d + 2 to recover the intervals.
void GeometryStreamAccess::WriteUVParam(RkgSerialization& stream, const RkgParam2d& param) {
    const RkgParam1d& u = param.GetUParametrization();
    const RkgParam1d& v = param.GetVParametrization();
    stream.WriteBoolean(param.IsUVSwapped() ? 1 : 0);
    WriteV2(stream, u.GetInterval().min, v.GetInterval().min);
    WriteV2(stream, u.GetInterval().max, v.GetInterval().max);
    stream.WriteDouble(u.GetCoefficient());
    stream.WriteDouble(v.GetCoefficient());
    stream.WriteDouble(u.GetOffset());
    stream.WriteDouble(v.GetOffset());
}

// The type code comes first because a reader must have it before it can choose a kind;
// ReadCurveContent therefore starts after it, at the base data. The last flag tells the reader
// which of the two transformation layouts and point sizes follows.
void GeometryStreamAccess::WriteCurveContent(RkgSerialization& stream, const RkgCurve& curve, std::uint32_t prcType) {
    stream.WriteUnsignedInteger(prcType, PrcTypeName(prcType));
    stream.WriteBaseData(&curve);
    stream.WriteUnsignedInteger(curve.GetExtendInfo());
    stream.WriteBoolean(curve.GetDimension() == 3 ? 1 : 0);
}

// Has no dimension flag, unlike the curve form, as surface transformations are written in the 3D
// layout only.
void GeometryStreamAccess::WriteSurfaceContent(RkgSerialization& stream, const RkgSurface& surface,
                                               std::uint32_t prcType) {
    stream.WriteUnsignedInteger(prcType, PrcTypeName(prcType));
    stream.WriteBaseData(&surface);
    stream.WriteUnsignedInteger(surface.GetExtendInfo());
}

void GeometryStreamAccess::WriteCurveHead(RkgSerialization& stream, const RkgCurve& curve, std::uint32_t prcType) {
    WriteCurveContent(stream, curve, prcType);
    // The flag and hasTransformation must agree, since the reader looks for a behaviour byte
    // exactly when the flag is set.
    stream.WriteBoolean(curve.hasTransformation ? 1 : 0);
    if (curve.hasTransformation) {
        if (curve.GetDimension() == 3) {
            WriteTransformation3d(stream, curve.transformation);
        } else {
            WriteTransformation2d(stream, curve.transformation);
        }
    }
    WriteParam(stream, curve.param);
}

void GeometryStreamAccess::WriteSurfaceHead(RkgSerialization& stream, const RkgParamSurface& surface,
                                            std::uint32_t prcType) {
    WriteSurfaceContent(stream, surface, prcType);
    stream.WriteBoolean(surface.hasTransformation ? 1 : 0);
    if (surface.hasTransformation) {
        WriteTransformation3d(stream, surface.transformation);
    }
    WriteUVParam(stream, surface.param);
}

// ---- read side ----

bool GeometryStreamAccess::ReadFinite(RkgDeserialization& stream, double& out) {
    // Most values of a geometry are buffered whole: those decode at once,
    // the rest through the checked read. Nothing here fails the input, so a
    // failed one still answers 0 through ReadDouble.
    RkgInputBuffer* const input = stream.input;
    // Stays null unless the input is healthy and a section is open, which sends every other case
    // to the checked read.
    palvex::detail::BitReader* const bits =
        input != nullptr && !input->HasFailed() && input->IsSectionOpen() ? input->SectionBits() : nullptr;
    double value = 0.0;
    if (bits == nullptr || !TakeDouble(*bits, value)) {
        if (stream.ReadDouble(value) == 0) {
            return false;
        }
    }
    out = value;
    // A NaN or an infinity is reported as damage, so the range and zero checks of the callers can
    // compare plain numbers. The value has been stored in out by then, so out means nothing after
    // a false answer.
    return std::isfinite(out) || GeometryDamaged(stream, __LINE__);
}

// Mixes two ways of reading: a fast run over what is buffered, then one checked read for the value
// where the run stopped, then the fast run again. With n = 9 and five values buffered, i becomes
// 5, ReadFinite fills out[5], and the next round starts at out + 6 with three to go. Values before
// the failing one have already been stored on failure.
bool GeometryStreamAccess::ReadFinites(RkgDeserialization& stream, double* out, std::uint32_t n) {
    for (std::uint32_t i = 0; i < n; ++i) {
        RkgInputBuffer* const input = stream.input;
        if (input != nullptr && !input->HasFailed() && input->IsSectionOpen()) {
            // The buffered run at once; the input cannot fail meanwhile.
            i += TakeFiniteDoubles(*input->SectionBits(), out + i, n - i);
            // Needed before the checked read below, which would otherwise take a Double beyond the
            // request and store it past the end of out.
            if (i == n) {
                return true;
            }
        }
        if (!ReadFinite(stream, out[i])) {
            return false;
        }
    }
    return true;
}

bool GeometryStreamAccess::ReadPoint(RkgDeserialization& stream, bool is3d, Point3& out) {
    // The zeros give a 2D point its z of 0, as only two values are read then.
    double xyz[3] = {};
    if (!ReadFinites(stream, xyz, is3d ? 3 : 2)) {
        return false;
    }
    out = Point3(xyz[0], xyz[1], xyz[2]);
    return true;
}

namespace {

// The uniform scale when its bit is set; with the non-uniform bit too, the
// vector read before it stays and the bit goes.
bool ReadUniformScale(RkgDeserialization& stream, std::uint8_t& behaviour, double& scale) {
    // Without the bit no Double was written, so nothing is read and scale keeps the caller's
    // default.
    if ((behaviour & RkgTransformation::kUniformScale) == 0) {
        return true;
    }
    if (!GeometryStreamAccess::ReadFinite(stream, scale)) {
        return false;
    }
    if (scale == 0.0) {
        return GeometryDamaged(stream, __LINE__);
    }
    // The Double has been consumed although it is dropped; skipping the read would make the
    // homogeneous terms start at the wrong place. Setting scale to 1 and clearing the bit keeps
    // the two consistent for FromMembers.
    if ((behaviour & RkgTransformation::kNonUniformScale) != 0) {
        behaviour &= static_cast<std::uint8_t>(~RkgTransformation::kUniformScale);
        scale = 1.0;
    }
    return true;
}

}  // namespace

// The counterpart of WriteTransformation3d. Members whose bit is clear keep identity defaults, and
// out is assigned only once all fields have been read and checked.
bool GeometryStreamAccess::ReadTransformation3d(RkgDeserialization& stream, RkgTransformation& out) {
    std::uint8_t b = 0;
    if (stream.ReadCharacter(b) == 0) {
        return false;
    }
    // A byte with its top bit set is refused before any field is read.
    if ((b & 0x80) != 0) {
        return GeometryDamaged(stream, __LINE__);
    }
    Point3 origin;
    Point3 x(1, 0, 0);
    Point3 y(0, 1, 0);
    // This default holds when neither a matrix nor a rotation is given, so a mirror on its own
    // still turns Z round.
    Point3 z(0, 0, (b & RkgTransformation::kMirror) != 0 ? -1.0 : 1.0);
    double m[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    Point3 scales(1, 1, 1);
    double scale = 1.0;
    double terms[4] = {0, 0, 0, 1};
    const bool translated = (b & RkgTransformation::kTranslate) != 0;
    // True only when the rotation bit is set and the matrix bit is not, which is the one case
    // where two axes follow the origin.
    const bool rotated = (b & (RkgTransformation::kNonOrthogonal | RkgTransformation::kRotate)) ==
                         RkgTransformation::kRotate;
    if (translated && rotated) {
        // The origin and both axes in one run, as nothing is checked between
        // them: a placed line's or circle's frame.
        double values[9];
        if (!ReadFinites(stream, values, 9)) {
            return false;
        }
        origin = Point3(values[0], values[1], values[2]);
        x = Point3(values[3], values[4], values[5]);
        y = Point3(values[6], values[7], values[8]);
    } else if (translated && !ReadPoint(stream, true, origin)) {
        return false;
    }
    if ((b & RkgTransformation::kNonOrthogonal) != 0) {
        Point3 columns[3];
        for (int c = 0; c < 3; ++c) {
            if (!ReadPoint(stream, true, columns[c])) {
                return false;
            }
            // A column of zero length has no direction, and the scaling below would divide by
            // zero.
            if (!HasLength(columns[c])) {
                return GeometryDamaged(stream, __LINE__);
            }
            m[c] = columns[c].x;
            m[3 + c] = columns[c].y;
            m[6 + c] = columns[c].z;
        }
        // The frame gets unit directions while m keeps the columns as read. A first column of (0,
        // 3, 0) gives the X axis (0, 1, 0) and leaves 3 in m[3].
        x = Vector3Scale(columns[0], 1.0 / std::sqrt(Vector3Dot(columns[0], columns[0])));
        y = Vector3Scale(columns[1], 1.0 / std::sqrt(Vector3Dot(columns[1], columns[1])));
        z = Vector3Scale(columns[2], 1.0 / std::sqrt(Vector3Dot(columns[2], columns[2])));
    } else if ((b & RkgTransformation::kRotate) != 0) {
        // With a translation the axes came in with the origin in the run of nine, so reading them
        // again would take the following fields.
        if (!translated && (!ReadPoint(stream, true, x) || !ReadPoint(stream, true, y))) {
            return false;
        }
        z = Vector3Cross(x, y);
        // The cross product vanishes when either axis is zero or the two are parallel, and can
        // overflow for huge axes; neither yields a usable Z.
        if (!HasLength(z) || !Finite(z)) {
            return GeometryDamaged(stream, __LINE__);
        }
        // The mirror is applied after the check, turning the right-handed frame of X and Y into a
        // left-handed one.
        if ((b & RkgTransformation::kMirror) != 0) {
            z = Vector3Scale(z, -1.0);
        }
    }
    if ((b & RkgTransformation::kNonUniformScale) != 0) {
        if (!ReadPoint(stream, true, scales)) {
            return false;
        }
        if (scales.x == 0.0 || scales.y == 0.0 || scales.z == 0.0) {
            return GeometryDamaged(stream, __LINE__);
        }
    }
    // Takes the behaviour byte by reference and may clear its uniform bit, so the b given to
    // FromMembers below can differ from the one read.
    if (!ReadUniformScale(stream, b, scale)) {
        return false;
    }
    if ((b & RkgTransformation::kHomogeneous) != 0) {
        for (double& term : terms) {
            if (!ReadFinite(stream, term)) {
                return false;
            }
        }
    }
    RkgAxis2Placement frame;
    frame.SetFrame(origin, x, y, z);
    out = RkgTransformation::FromMembers(b, frame, m, scales, scale, terms);
    return true;
}

// Follows the 3D read with two-component vectors and a fixed Z axis. The difficulty lies in the
// rotation, which may be stored as one axis or as two with nothing in the behaviour byte to tell
// which, so the second axis is tried and taken back if it does not fit.
bool GeometryStreamAccess::ReadTransformation2d(RkgDeserialization& stream, RkgTransformation& out) {
    std::uint8_t b = 0;
    if (stream.ReadCharacter(b) == 0) {
        return false;
    }
    if ((b & 0x80) != 0) {
        return GeometryDamaged(stream, __LINE__);
    }
    const bool mirror = (b & RkgTransformation::kMirror) != 0;
    Point3 origin;
    Point3 x(1, 0, 0);
    double m[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    Point3 scales(1, 1, 1);
    double scale = 1.0;
    double terms[4] = {0, 0, 0, 1};
    if ((b & RkgTransformation::kTranslate) != 0 && !ReadPoint(stream, false, origin)) {
        return false;
    }
    if ((b & RkgTransformation::kNonOrthogonal) != 0) {
        Point3 c0;
        Point3 c1;
        if (!ReadPoint(stream, false, c0) || !ReadPoint(stream, false, c1)) {
            return false;
        }
        if (!HasLength(c0) || !HasLength(c1)) {
            return GeometryDamaged(stream, __LINE__);
        }
        m[0] = c0.x;
        m[3] = c0.y;
        m[1] = c1.x;
        m[4] = c1.y;
        // Only the first column shapes the frame; the second lives on in m alone, and Y is derived
        // from X further down.
        x = Vector3Scale(c0, 1.0 / std::sqrt(Vector3Dot(c0, c0)));
    }
    Point3 y;
    if ((b & RkgTransformation::kNonOrthogonal) == 0 && (b & RkgTransformation::kRotate) != 0) {
        if (!ReadPoint(stream, false, x)) {
            return false;
        }
        if (!HasLength(x)) {
            return GeometryDamaged(stream, __LINE__);
        }
        // A quarter turn of X, the other way round when mirrored: X = (0, 1) gives Y = (-1, 0), or
        // (1, 0) with the mirror bit. This Y stands if the stream holds no second axis.
        y = mirror ? Point3(x.y, -x.x, 0.0) : Point3(-x.y, x.x, 0.0);
        // The Y axis follows when the writer laid out both axes: two Doubles
        // that make a vector of X's length at right angles to it. Anything
        // else is the next field of the one-axis layout.
        struct Probe {
            Point3 x;
            Point3 y;
        } probe{x, y};
        // Captures nothing, because TryRead takes a plain function pointer; X goes in and Y comes
        // back through the probe instead.
        const auto second = [](RkgDeserialization& s, void* context) {
            auto& p = *static_cast<Probe*>(context);
            Point3 read;
            if (!ReadPoint(s, false, read)) {
                return false;
            }
            // This is the squared length, so both tolerances are relative to the size of X. For X
            // = (2, 0) it is 4: (0, 2) has dot product 0 and squared length 4 and is accepted,
            // while (0, 1) misses by 3 and is refused. Either direction of Y passes.
            const double length = Vector3Dot(p.x, p.x);
            const bool across = std::fabs(Vector3Dot(read, p.x)) <= 1e-9 * length &&
                                std::fabs(Vector3Dot(read, read) - length) <= 1e-9 * length;
            if (!across) {
                // Reporting damage is the signal TryRead waits for: it clears the status and
                // rewinds, so the two Doubles are read again as the next field.
                return GeometryDamaged(s, __LINE__);
            }
            p.y = read;
            return true;
        };
        if (TryRead(stream, second, &probe)) {
            y = probe.y;
        } else if (stream.GetStatus() != 0) {
            // Reached when the failure was not undone, such as running out of memory. With a zero
            // status the attempt was merely rewound and the derived Y stays.
            return false;
        }
    } else {
        // Covers both the matrix case, where X comes from the first column, and the case without
        // rotation, where X is (1, 0).
        y = mirror ? Point3(x.y, -x.x, 0.0) : Point3(-x.y, x.x, 0.0);
    }
    if ((b & RkgTransformation::kNonUniformScale) != 0) {
        Point3 read;
        if (!ReadPoint(stream, false, read)) {
            return false;
        }
        if (read.x == 0.0 || read.y == 0.0) {
            return GeometryDamaged(stream, __LINE__);
        }
        // The third component repeats the first, as the stream holds only two: (2, 3) becomes (2,
        // 3, 2).
        scales = Point3(read.x, read.y, read.x);
    }
    if (!ReadUniformScale(stream, b, scale)) {
        return false;
    }
    if ((b & RkgTransformation::kHomogeneous) != 0) {
        if (!ReadFinite(stream, terms[0]) || !ReadFinite(stream, terms[1]) || !ReadFinite(stream, terms[3])) {
            return false;
        }
    }
    RkgAxis2Placement frame;
    // Z stays at +1 even for a mirrored transformation; in 2D the mirror shows in the direction of
    // Y and in the behaviour byte.
    frame.SetFrame(origin, x, y, Point3(0, 0, 1));
    out = RkgTransformation::FromMembers(b, frame, m, scales, scale, terms);
    return true;
}

// Reads the four Doubles of WriteParam: minimum, maximum, coefficient, offset. The kind is not
// stored; the caller supplies it and it decides which parametrization class is built.
bool GeometryStreamAccess::ReadParam(RkgDeserialization& stream, ParamKind kind, RkgParam1d& out) {
    double values[4] = {};
    if (!ReadFinites(stream, values, 4)) {
        return false;
    }
    const double lo = values[0];
    const double hi = values[1];
    const double a = values[2];
    const double b = values[3];
    // An interval of a single value is accepted. A zero coefficient is refused because it would
    // map the whole range to one parameter and MakeParam divides by it.
    if (lo > hi || a == 0.0) {
        return GeometryDamaged(stream, __LINE__);
    }
    out = MakeParam(kind, Interval(lo, hi), a, b);
    return true;
}

bool GeometryStreamAccess::ReadUVParam(RkgDeserialization& stream, ParamKind uKind, ParamKind vKind,
                                       RkgParam2d& out) {
    std::uint32_t swapped = 0;
    double values[8];
    if (stream.ReadBoolean(swapped) == 0) {
        return false;
    }
    if (!ReadFinites(stream, values, 8)) {
        return false;
    }
    // Domain (u, v) min, (u, v) max, then a_u, a_v, b_u, b_v.
    if (values[0] > values[2] || values[1] > values[3] || values[4] == 0.0 || values[5] == 0.0) {
        return GeometryDamaged(stream, __LINE__);
    }
    // The kinds' periodic directions are implicit ones: a swap exchanges them.
    const ParamKind kinds[2] = {swapped != 0 ? vKind : uKind, swapped != 0 ? uKind : vKind};
    RkgParam1d directions[2];
    for (int d = 0; d < 2; ++d) {
        // Each direction picks every other value: for d = 1 the interval is values[1] to
        // values[3], the coefficient values[5] and the offset values[7].
        directions[d] = MakeParam(kinds[d], Interval(values[d], values[2 + d]), values[4 + d], values[6 + d]);
    }
    out = RkgParam2d(directions[0], directions[1], swapped != 0);
    return true;
}

// Expects the type code to have been read. The dimension must be set on the curve here, before
// ReadCurveHead asks for it to choose between the transformation layouts.
bool GeometryStreamAccess::ReadCurveContent(RkgDeserialization& stream, RkgCurve& curve) {
    std::uint32_t extend = 0;
    std::uint32_t is3d = 0;
    if (stream.ReadBaseDataWithAttributes(&curve) == 0 || stream.ReadUnsignedInteger(extend) == 0 ||
        stream.ReadBoolean(is3d) == 0) {
        return false;
    }
    curve.SetExtendInfo(extend);
    SetDimension(curve, is3d != 0 ? 3 : 2);
    return true;
}

bool GeometryStreamAccess::ReadSurfaceContent(RkgDeserialization& stream, RkgSurface& surface) {
    std::uint32_t extend = 0;
    if (stream.ReadBaseDataWithAttributes(&surface) == 0 || stream.ReadUnsignedInteger(extend) == 0) {
        return false;
    }
    surface.SetExtendInfo(extend);
    return true;
}

// Needs ReadCurveContent to have run first. Then come the transformation flag, the transformation
// itself if present, and the parametrization, as WriteCurveHead lays them out.
bool GeometryStreamAccess::ReadCurveHead(RkgDeserialization& stream, RkgCurve& curve, ParamKind kind) {
    std::uint32_t held = 0;
    RkgTransformation transformation;
    if (stream.ReadBoolean(held) == 0) {
        return false;
    }
    if (held != 0) {
        const bool ok = curve.GetDimension() == 3 ? ReadTransformation3d(stream, transformation)
                                                  : ReadTransformation2d(stream, transformation);
        if (!ok) {
            return false;
        }
    }
    // Called without a transformation too, so the curve's flag and member are set together in both
    // cases.
    SetHeldTransformation(curve, held != 0, transformation);
    return ReadParam(stream, kind, curve.MutableParam());
}

bool GeometryStreamAccess::ReadSurfaceHead(RkgDeserialization& stream, RkgParamSurface& surface, ParamKind uKind,
                                           ParamKind vKind) {
    std::uint32_t held = 0;
    RkgTransformation transformation;
    if (stream.ReadBoolean(held) == 0 || (held != 0 && !ReadTransformation3d(stream, transformation))) {
        return false;
    }
    SetHeldTransformation(surface, held != 0, transformation);
    return ReadUVParam(stream, uKind, vKind, surface.MutableParam());
}

// A pole of (2, 4, 6) with weight 0.5 goes out as 1, 2, 3, 0.5, and ReadPoles divides by the
// weight to get (2, 4, 6) back. Without weights the point is written as it is.
void GeometryStreamAccess::WritePole(RkgSerialization& stream, const Point3& p, double w, bool rational, bool is3d) {
    // Rational poles in homogeneous form, as other PRC writers store them.
    WritePoint(stream, rational ? Point3(p.x * w, p.y * w, p.z * w) : p, is3d);
    if (rational) {
        stream.WriteDouble(w);
    }
}

// Takes one of three paths: 3D poles without weights are copied in blocks, other poles without
// weights are appended from blocks, and weighted poles are read one at a time. The stream must
// have an input, which is used here unchecked.
bool GeometryStreamAccess::ReadPoles(RkgDeserialization& stream, bool is3d, bool rational, std::uint64_t count,
                                     RkgArray<Point3>& points, RkgArray<double>& weights) {
    // At least two bits per stored Double. A zlib section is inflated only
    // as far as the poles could reach, not to its end: the rest stays
    // unread until the reader gets there.
    const std::uint64_t bits = 2u * ((is3d ? 3u : 2u) + (rational ? 1u : 0u));
    // For weighted 3D poles bits is 8, so 1000 poles need at least 8000 bits. The limit on count
    // is tested first and keeps the product within 64 bits. Doing all this before Reserve means a
    // count the data cannot hold does not cause a large allocation.
    if (count > 0xFFFFFFFFu || BitsLeftInSection(*stream.GetInput(), count * bits) < count * bits) {
        return GeometryDamaged(stream, __LINE__);
    }
    points.Reserve(static_cast<std::uint32_t>(count));
    if (rational) {
        weights.Reserve(static_cast<std::uint32_t>(count));
    }
    const std::uint32_t dimension = is3d ? 3 : 2;
    constexpr std::uint32_t kRun = 64;
    // The array must be empty, because this path writes from the start of the storage instead of
    // appending.
    if (is3d && !rational && points.size == 0) {
        // A 3D pole is three Doubles in a row, as a Point3 lays them out: a
        // run goes straight into the storage reserved above.
        double values[kRun * 3];
        const auto total = static_cast<std::uint32_t>(count);
        for (std::uint32_t i = 0; i < total;) {
            const std::uint32_t run = std::min(kRun, total - i);
            if (!ReadFinites(stream, values, run * 3)) {
                return false;
            }
            // Relies on Point3 being exactly three Doubles without padding; with another layout
            // this copy would have to become a loop.
            std::memcpy(static_cast<void*>(points.data + i), values, std::size_t{run} * sizeof(Point3));
            i += run;
            // Raised after each block, so when a later block fails the array covers only poles
            // that were filled in.
            points.size = i;
        }
        return true;
    }
    if (!rational) {
        // Poles without weights have no check between them: a run of them
        // is one batch of Doubles.
        double values[kRun * 3];
        // A count of 150 is read in blocks of 64, 64 and 22 poles.
        for (std::uint64_t i = 0; i < count;) {
            const auto run = static_cast<std::uint32_t>(std::min<std::uint64_t>(kRun, count - i));
            if (!ReadFinites(stream, values, run * dimension)) {
                return false;
            }
            for (std::uint32_t k = 0; k < run; ++k) {
                const double* const v = values + k * dimension;
                points.Append(Point3(v[0], v[1], is3d ? v[2] : 0.0));
            }
            i += run;
        }
        return true;
    }
    // Weighted poles go singly, since each weight has to pass its check before it divides its own
    // coordinates.
    for (std::uint64_t i = 0; i < count; ++i) {
        // x, y (z) and the weight in a row, as the pole is written.
        double values[4] = {0.0, 0.0, 0.0, 1.0};
        if (!ReadFinites(stream, values, dimension + (rational ? 1 : 0))) {
            return false;
        }
        Point3 p(values[0], values[1], is3d ? values[2] : 0.0);
        // The weight follows the coordinates directly: values[2] for a 2D pole, values[3] for a 3D
        // one.
        const double w = rational ? values[dimension] : 1.0;
        if (rational) {
            // Zero and negative weights are refused; the first could not be divided by. Nothing
            // has been appended for this pole yet, so points and weights stay equally long.
            if (!(w > 0.0)) {
                return GeometryDamaged(stream, __LINE__);
            }
            p = Point3(p.x / w, p.y / w, p.z / w);
            weights.Append(w);
        }
        points.Append(p);
    }
    return true;
}

// Takes the last indices, not the counts. Degree 3 with lastPoint 5 means six poles and ten knots,
// so lastKnot must be 9: 9 + 1 equals 3 + 5 + 2. The sums are made in 64 bits so that large
// indices cannot wrap into a match. It belongs before ReadKnots, which indexes by these numbers.
bool GeometryStreamAccess::CheckDegree(RkgDeserialization& stream, std::uint32_t degree, std::uint32_t lastPoint,
                                       std::uint32_t lastKnot) {
    if (degree < 1 || degree > kMaxBSplineDegree || lastPoint < degree ||
        std::uint64_t{lastKnot} + 1 != std::uint64_t{degree} + lastPoint + 2) {
        return GeometryDamaged(stream, __LINE__);
    }
    return true;
}

// Expects numbers that passed CheckDegree. Values are decoded straight into the reserved storage
// ahead of size, and size then advances over them one by one as the order check accepts them.
bool GeometryStreamAccess::ReadKnots(RkgDeserialization& stream, std::uint32_t degree, std::uint32_t lastPoint,
                                     std::uint32_t lastKnot, RkgArray<double>& knots) {
    const std::uint32_t n = lastKnot + 1;
    knots.size = 0;
    knots.Reserve(n);
    // The buffered run decoded at once, then checked in order; a value the
    // run stops at goes through the checked read, which reports it.
    for (std::uint32_t i = 0; i < n;) {
        std::uint32_t got = 0;
        RkgInputBuffer* const input = stream.input;
        if (input != nullptr && !input->HasFailed() && input->IsSectionOpen()) {
            got = TakeFiniteDoubles(*input->SectionBits(), knots.data + i, n - i);
        }
        // The checked read takes one value, which either moves past a gap in the buffer or reports
        // why it cannot; the fast run is then tried again.
        if (got == 0) {
            if (!ReadFinite(stream, knots.data[i])) {
                return false;
            }
            got = 1;
        }
        for (const std::uint32_t end = i + got; i < end; ++i) {
            // Equal neighbours are allowed, as repeated knots are normal in a B-spline. The
            // comparison also spans two runs, because the previous value is already in the
            // storage.
            if (i > 0 && knots.data[i] < knots.data[i - 1]) {
                return GeometryDamaged(stream, __LINE__);
            }
            knots.size = i + 1;
        }
    }
    // The curve's domain runs between these two knots and must not be empty. For degree 2,
    // lastPoint 3 and knots 0, 0, 0, 1, 2, 2, 2 it goes from knots[2] = 0 to knots[4] = 2.
    return knots.data[degree] < knots.data[lastPoint + 1] || GeometryDamaged(stream, __LINE__);
}

bool GeometryStreamAccess::ReadKnotTypeAndForm(RkgDeserialization& stream, std::uint8_t& knotType,
                                               std::uint8_t& form) {
    std::uint32_t type = 0;
    std::uint32_t shape = 0;
    if (stream.ReadUnsignedInteger(type) == 0 || stream.ReadUnsignedInteger(shape) == 0) {
        return false;
    }
    // Checked before the narrowing, which would turn 256 into 0 and pass it off as another value.
    if (type > 255 || shape > 255) {
        return GeometryDamaged(stream, __LINE__);
    }
    knotType = static_cast<std::uint8_t>(type);
    form = static_cast<std::uint8_t>(shape);
    return true;
}

namespace {

// Signature shared by the curve and surface kind readers. The result says whether the read
// succeeded; the last parameter says whether the type code was recognised at all.
template <class T>
using KindReader = bool (*)(RkgDeserialization&, std::uint32_t, RkgCountedPtr<T>&, bool&);

// The common frame of an entity read, with the type code already taken from the stream: count the
// nesting, let the kind reader build the object, then register it. Members read on the way pass
// through here themselves, which is what the depth limit counts.
template <class T>
bool ReadEntityOf(RkgDeserialization& stream, std::uint32_t prcType, RkgCountedPtr<T>& out, KindReader<T> read) {
    out = nullptr;
    DepthGuard depth(stream);
    if (depth.Exceeded()) {
        return GeometryDamaged(stream, __LINE__);
    }
    bool known = false;
    RkgCountedPtr<T> object;
    const bool ok = read(stream, prcType, object, known);
    // Tested before ok, so an unrecognised code is reported as damage rather than returned as a
    // plain failure.
    if (!known) {
        return GeometryDamaged(stream, __LINE__);
    }
    if (!ok || !object) {
        return false;
    }
    // Numbered as each is completed: members before what is built on them.
    stream.RegisterReadGeometry(object.GetPointer());
    out = object;
    return true;
}

}  // namespace

bool GeometryStreamAccess::ReadCurveEntity(RkgDeserialization& stream, std::uint32_t prcType,
                                           RkgCountedPtr<RkgCurve>& out) {
    return ReadEntityOf<RkgCurve>(stream, prcType, out, &ReadCurveKind);
}

bool GeometryStreamAccess::ReadSurfaceEntity(RkgDeserialization& stream, std::uint32_t prcType,
                                             RkgCountedPtr<RkgSurface>& out) {
    return ReadEntityOf<RkgSurface>(stream, prcType, out, &ReadSurfaceKind);
}

namespace {

// An entity shared by index: the one registered under it, of the family asked.
template <class T>
bool FindShared(RkgDeserialization& stream, std::uint32_t family, RkgCountedPtr<T>& out) {
    std::uint32_t index = 0;
    if (stream.ReadUnsignedInteger(index) == 0) {
        return false;
    }
    RkgCountedObjectWithType* found = stream.FindReadGeometry(index);
    // The family test must precede the cast below: an index may name a surface where a curve is
    // expected, and static_cast would not notice.
    if (found == nullptr || !found->IsOfType(family)) {
        return GeometryDamaged(stream, __LINE__);
    }
    out = static_cast<T*>(found);
    return true;
}

// The pointer form: already-stored and an index, or the entity (code 0: none).
template <class T>
bool ReadPointerOf(RkgDeserialization& stream, std::uint32_t family, RkgCountedPtr<T>& out,
                   bool (*readEntity)(RkgDeserialization&, std::uint32_t, RkgCountedPtr<T>&)) {
    // Cleared first, because a type code of 0 leaves it untouched and still counts as success.
    out = nullptr;
    std::uint32_t stored = 0;
    std::uint32_t code = 0;
    if (stream.ReadBoolean(stored) == 0) {
        return false;
    }
    if (stored != 0) {
        // An already stored entity is followed by its index only; no type code comes after the
        // flag.
        return FindShared(stream, family, out);
    }
    if (stream.ReadUnsignedInteger(code) == 0) {
        return false;
    }
    return code == 0 || readEntity(stream, code, out);
}

}  // namespace

bool GeometryStreamAccess::ReadCurvePointer(RkgDeserialization& stream, RkgCountedPtr<RkgCurve>& out) {
    return ReadPointerOf<RkgCurve>(stream, RkgTypeCurve, out, &ReadCurveEntity);
}

bool GeometryStreamAccess::ReadSurfacePointer(RkgDeserialization& stream, RkgCountedPtr<RkgSurface>& out) {
    return ReadPointerOf<RkgSurface>(stream, RkgTypeSurface, out, &ReadSurfaceEntity);
}

}  // namespace palvex::detail

// ---- the geometry's own forms ----

std::uint32_t RkgGeometry::SerializePRC(RkgSerialization& stream) const {
    // A geometry outside both families has no PRC entity.
    if (stream.GetOutput() != nullptr) {
        stream.GetOutput()->SetStatus(kRkgOutputCorrupted);
    }
    return 0;
}

// Chooses by family, so geometry goes through the stream's own methods, which put the
// already-stored flag ahead of the entity. Anything else ends in SerializePRC.
std::uint32_t RkgGeometry::Serialize(RkgSerialization& stream) const {
    if (IsOfType(RkgTypeCurve)) {
        return stream.SerializeCurve(static_cast<const RkgCurve*>(this));
    }
    if (IsOfType(RkgTypeSurface)) {
        return stream.SerializeSurface(static_cast<const RkgSurface*>(this));
    }
    return SerializePRC(stream);
}

std::uint32_t RkgCurve::GetPRCType() const {
    return palvex::detail::PrcTypeOfKind(GetType());
}

std::uint32_t RkgSurface::GetPRCType() const {
    return palvex::detail::PrcTypeOfKind(GetType());
}

std::uint32_t RkgCurve::SerializePRC(RkgSerialization& stream) const {
    // A false answer means the curve could not be put into fields; the base version then marks the
    // output as corrupted and returns 0. Otherwise success still depends on the stream being ready
    // after the writes.
    if (!GeometryStreamAccess::WriteCurveFields(stream, *this)) {
        return RkgGeometry::SerializePRC(stream);
    }
    return stream.IsReady() ? 1 : 0;
}

std::uint32_t RkgSurface::SerializePRC(RkgSerialization& stream) const {
    if (!GeometryStreamAccess::WriteSurfaceFields(stream, *this)) {
        return RkgGeometry::SerializePRC(stream);
    }
    return stream.IsReady() ? 1 : 0;
}

// ---- the stream's slots ----

std::uint32_t RkgSerialization::SerializeCurve(const RkgCurve* curve) {
    // Always 0, so a curve passed in twice is written in full twice and never as an index.
    WriteBoolean(0, "is_already_stored");
    if (curve == nullptr) {
        // The code 0 is read back by ReadPointerOf as a null pointer and success.
        return WriteUnsignedInteger(0, "PRC_TYPE_ROOT");
    }
    return curve->SerializePRC(*this);
}

std::uint32_t RkgSerialization::SerializeSurface(const RkgSurface* surface) {
    WriteBoolean(0, "is_already_stored");
    if (surface == nullptr) {
        return WriteUnsignedInteger(0, "PRC_TYPE_ROOT");
    }
    return surface->SerializePRC(*this);
}

// Writes only the flag for absent base data; the pointer is not used. ReadBaseDataWithAttributes
// accepts just this form.
std::uint32_t RkgSerialization::WriteBaseData(const void*) {
    WriteBoolean(0, "has_base_information");
    return 1;
}

std::uint32_t RkgDeserialization::ReadBaseDataWithAttributes(RkgGeometry*) {
    std::uint32_t present = 0;
    if (ReadBoolean(present) == 0) {
        return 0;
    }
    // A set flag means further fields follow that are not parsed here, so going on would read them
    // as the entity's own; the read stops as damaged instead.
    if (present != 0) {
        palvex::detail::GeometryDamaged(*this, __LINE__);
        return 0;
    }
    return 1;
}

// Reads what SerializeCurve writes, starting at the already-stored flag. A result of 1 with a null
// out means the stream held no curve.
std::uint32_t RkgDeserialization::DeserializeCurve(RkgDeserialization& stream, RkgCountedPtr<RkgCurve>& out) {
    return GuardedRead(stream, out, [&] { return GeometryStreamAccess::ReadCurvePointer(stream, out); });
}

std::uint32_t RkgDeserialization::DeserializeGeometry(RkgDeserialization& stream, RkgCountedPtr<RkgCurve>& out) {
    return DeserializeCurve(stream, out);
}

std::uint32_t RkgDeserialization::DeserializeSurface(RkgDeserialization& stream, RkgCountedPtr<RkgSurface>& out) {
    return GuardedRead(stream, out, [&] { return GeometryStreamAccess::ReadSurfacePointer(stream, out); });
}

// Starts at the type code, without the already-stored flag, so it does not fit the output of
// SerializeSurface; the overload without the number does. The number itself is ignored.
std::uint32_t RkgDeserialization::DeserializeSurface(RkgDeserialization& stream, RkgCountedPtr<RkgSurface>& out,
                                                     std::uint32_t) {
    return GuardedRead(stream, out, [&] {
        std::uint32_t code = 0;
        if (stream.ReadUnsignedInteger(code) == 0) {
            return false;
        }
        return code == 0 || GeometryStreamAccess::ReadSurfaceEntity(stream, code, out);
    });
}

// The curve form that starts at the type code, with no flag before it and no way to refer to a
// stored curve. The flags argument is ignored.
std::uint32_t RkgDeserialization::DeserializeGeometryWithFlags(RkgDeserialization& stream,
                                                               RkgCountedPtr<RkgCurve>& out, std::uint32_t) {
    return GuardedRead(stream, out, [&] {
        std::uint32_t code = 0;
        if (stream.ReadUnsignedInteger(code) == 0) {
            return false;
        }
        return code == 0 || GeometryStreamAccess::ReadCurveEntity(stream, code, out);
    });
}

// For a place where either family may stand: the type code alone decides. A code of 0 gives
// success with a null out.
std::uint32_t RkgDeserialization::ReadGeometryObject(RkgCountedPtr<RkgGeometry>& out) {
    return GuardedRead(*this, out, [&] {
        std::uint32_t code = 0;
        if (ReadUnsignedInteger(code) == 0) {
            return false;
        }
        if (code == 0) {
            return true;
        }
        if (IsCurveCode(code)) {
            RkgCountedPtr<RkgCurve> curve;
            const bool ok = GeometryStreamAccess::ReadCurveEntity(*this, code, curve);
            // Assigned before the result is known; GuardedRead clears it again if the read failed.
            out = curve;
            return ok;
        }
        if (IsSurfaceCode(code)) {
            RkgCountedPtr<RkgSurface> surface;
            const bool ok = GeometryStreamAccess::ReadSurfaceEntity(*this, code, surface);
            out = surface;
            return ok;
        }
        return palvex::detail::GeometryDamaged(*this, __LINE__);
    });
}

// For a caller that has already read the type code. The result and handled belong together:
// handled 0 means the code is no geometry and nothing was read, handled 1 with result 0 means the
// geometry failed to read. The object is not returned, but reading it moves the stream on and
// registers it, which keeps later indices in step.
std::uint32_t RkgDeserialization::DeserializeByPrcType(RkgDeserialization& stream, std::uint32_t type,
                                                       std::uint8_t& handled) {
    handled = 0;
    // The code for no geometry has nothing after it, so it is done without touching the stream.
    if (type == 0) {
        handled = 1;
        return 1;
    }
    if (IsCurveCode(type)) {
        handled = 1;
        RkgCountedPtr<RkgCurve> curve;
        return GuardedRead(stream, curve,
                           [&] { return GeometryStreamAccess::ReadCurveEntity(stream, type, curve); });
    }
    if (IsSurfaceCode(type)) {
        handled = 1;
        RkgCountedPtr<RkgSurface> surface;
        return GuardedRead(stream, surface,
                           [&] { return GeometryStreamAccess::ReadSurfaceEntity(stream, type, surface); });
    }
    return 0;
}

using palvex::detail::HandOut;

// Serves callers that name the family by number, 10 for curves and 75 for surfaces, and want a raw
// pointer. Both use the form with the already-stored flag. After a failed read the counted pointer
// passed to HandOut is null.
std::uint32_t RkgDeserialization::ReadEntity(std::uint32_t family, RkgCountedObjectWithType*& out, void*) {
    out = nullptr;
    if (family == 10) {
        RkgCountedPtr<RkgCurve> curve;
        const std::uint32_t ok = DeserializeCurve(*this, curve);
        out = HandOut(curve);
        return ok;
    }
    if (family == 75) {
        RkgCountedPtr<RkgSurface> surface;
        const std::uint32_t ok = DeserializeSurface(*this, surface);
        out = HandOut(surface);
        return ok;
    }
    // Any other family is reported as damage, but only with an input present; without one the
    // answer is 0 and no trace is left.
    if (GetInput() != nullptr) {
        palvex::detail::GeometryDamaged(*this, __LINE__);
    }
    return 0;
}
