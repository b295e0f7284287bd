// PRC entity forms of the kinds built on other geometry: surfaces of
// revolution and extrusion, offset, ruled, cylindrical, pipe, from-curves and
// three-curve blend surfaces, offset curves, curves on surfaces and
// intersection (spine) curves. Their members are written
// in full in the pointer form; a read builds the kind with its maker, so the
// maker's checks hold for what a file holds.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "rkgeom/core/RkgVectorHelpers.h"
#include "rkgeom/curves/RkgCurveOnSurface.h"
#include "rkgeom/curves/RkgGeometryStream.h"
#include "rkgeom/curves/RkgLine.h"
#include "rkgeom/curves/RkgProceduralCurve.h"
#include "rkgeom/curves/RkgSpineCurve.h"
#include "rkgeom/surfaces/RkgBlendSurface.h"
#include "rkgeom/surfaces/RkgElementarySurface.h"
#include "rkgeom/surfaces/RkgFilletSurface.h"
#include "rkgeom/surfaces/RkgFromCurvesSurface.h"
#include "rkgeom/surfaces/RkgOffsetSurface.h"
#include "rkgeom/surfaces/RkgPipeSurface.h"
#include "rkgeom/surfaces/RkgProceduralSurface.h"
#include "rkgeom/surfaces/RkgSurfOfExtrusion.h"
#include "rkgeom/surfaces/RkgSurfOfRevolution.h"

namespace palvex::detail {

namespace {

// Writes surfaces and curves that are built on other geometry as PRC entities, and reads them
// back. Writing starts in two dispatchers that switch on GetType, put out a head under a type
// number and then the fields in a fixed order, with referenced curves and surfaces nested through
// SerializeCurve and SerializeSurface. Reading collects the head and the fields in that same
// order, hands them to the kind's maker or constructor, and copies the head onto the result. The
// order in a writer and in its reader is one contract, so a field changed in one must change in
// the other. Blends and their boundary curves refer to each other, so two per-thread records, the
// blends being written and the depth of blends being read, break that loop. The readers assign
// their output only after everything has succeeded.
void WriteV3(RkgSerialization& stream, const Point3& p) { GeometryStreamAccess::WritePoint(stream, p, true); }

// A maker's answer: the object, or the input marked damaged.
template <class T>
bool Made(RkgDeserialization& stream, std::int32_t status, const RkgCountedPtr<T>& made) {
    // Callers pass the maker call and its output pointer in one argument list. This is sound
    // whichever argument is evaluated first, because made is taken by reference and looked at only
    // here, after the maker has run. A success status with an empty pointer also counts as damage,
    // so callers may dereference made once this returns true.
    return (status == RkgStatusSuccess && made) || GeometryDamaged(stream, __LINE__);
}

// The published ruled surface runs u across its two curves and v along
// them; the kind runs its implicit parameters along, then across. Its PRC
// parameterization is the kind's with the swap bit turned over, both ways.
RkgParam2d PublishedRuledParam(const RkgParam2d& param) {
    // Turning the bit over is its own inverse, so one function serves both directions: a ruled
    // surface held unswapped is written as swapped, and reading turns it back to unswapped. The
    // two parameterizations pass through unchanged.
    return RkgParam2d(param.GetUParametrization(), param.GetVParametrization(), !param.IsUVSwapped());
}

// The blends being written, innermost last: a side of any of them writes its
// surface as none, so that no blend is written again inside itself.
thread_local std::vector<const RkgBlendSurface*> writingBlends;
// How many blends are being read: a side without a surface belongs to one.
thread_local std::uint32_t readingBlends = 0;

// Keeps a blend on writingBlends for the lifetime of a local object, so every way out of the
// writer removes it again. The destructor pops the last entry without looking at it, which is
// right only while these objects end in the reverse order of their making. Deleted copying
// prevents a second pop for one push.
class Scoped {
public:
    explicit Scoped(const RkgBlendSurface* blend) { writingBlends.push_back(blend); }
    ~Scoped() { writingBlends.pop_back(); }
    Scoped(const Scoped&) = delete;
    Scoped& operator=(const Scoped&) = delete;
};

// Null answers true as well, so a caller that writes none for a true answer handles a side whose
// blend is gone by the same path. The whole stack is searched and not just its last entry, since a
// side may belong to an outer blend while an inner one is being written.
bool BeingWritten(const RkgBlendSurface* blend) {
    return blend == nullptr || std::find(writingBlends.begin(), writingBlends.end(), blend) != writingBlends.end();
}

// Raises the reading depth for the lifetime of a local object. ReadBlend has many early returns,
// and the destructor brings the depth down on each of them; a count left too high would let a
// later side without a surface pass the check in ReadBoundary.
class Counted {
public:
    Counted() { ++readingBlends; }
    ~Counted() { --readingBlends; }
    Counted(const Counted&) = delete;
    Counted& operator=(const Counted&) = delete;
};

}  // namespace

void GeometryStreamAccess::WriteBlend(RkgSerialization& stream, const RkgBlendSurface& blend) {
    // Must stand before the first nested write. The bound curves below may be boundary curves of
    // this very blend, and WriteBoundary would then write the blend again, which would write its
    // sides again, without end.
    const Scoped inside(&blend);
    WriteSurfaceHead(stream, blend, 78);
    // Surface and curve alternate: surface 0, curve 0, surface 1, curve 1, and then the centre
    // curve. ReadBlend takes them in this order. A bound curve or cliff surface that was never set
    // goes through as a null pointer.
    for (std::uint32_t k = 0; k < 2; ++k) {
        stream.SerializeSurface(blend.GetBoundSurface(k));
        stream.SerializeCurve(blend.GetBoundCurve(k));
    }
    stream.SerializeCurve(blend.GetCentreCurve());
    stream.WriteBoolean(blend.GetCentreSense() != 0 ? 1 : 0);
    stream.WriteBoolean(blend.GetBoundSense(0) != 0 ? 1 : 0);
    stream.WriteBoolean(blend.GetBoundSense(1) != 0 ? 1 : 0);
    stream.WriteDouble(blend.GetRadius(0));
    stream.WriteDouble(blend.GetRadius(1));
    stream.SerializeSurface(blend.GetCliffSurface(0));
    stream.SerializeSurface(blend.GetCliffSurface(1));
    stream.WriteCharacter(blend.GetParametrizationType());
}

bool GeometryStreamAccess::WriteFillet(RkgSerialization& stream, const RkgFilletSurface& fillet) {
    const RkgFilletDefinition& d = fillet.GetDefinition();
    const std::uint32_t n = d.parameters.size;
    // The format holds three points per section.
    if (d.pointsPerSection != 3 || d.positions.size != 3 * n || d.tangents.size != 3 * n ||
        d.secondDerivatives.size != 3 * n) {
        // The test runs before the head is written, so a refusal leaves the stream untouched by
        // this function. With n = 4 each of the three point arrays must hold exactly 12 points,
        // because their sizes are not stored and the reader derives them from n.
        return false;
    }
    WriteSurfaceHead(stream, fillet, 79);
    stream.WriteUnsignedInteger(n);
    for (std::uint32_t i = 0; i < n; ++i) {
        stream.WriteDouble(d.parameters.data[i]);
    }
    for (std::uint32_t i = 0; i < n; ++i) {
        // A multiplicity array shorter than the parameters is filled up with 1, so n values always
        // follow, which is the number the reader expects.
        stream.WriteInteger(i < d.multiplicities.size ? d.multiplicities.data[i] : 1);
    }
    // The two tables pair each point array with its rail array. For each pair the 3n points come
    // first and then the n rail values, so with n = 4 the stream holds 12 points and 4 values,
    // three times over.
    const RkgArray<double>* rails[3] = {&d.railAngles, &d.railDerivatives, &d.railSecondDerivatives};
    const RkgArray<Point3>* rows[3] = {&d.positions, &d.tangents, &d.secondDerivatives};
    for (int k = 0; k < 3; ++k) {
        for (std::uint32_t i = 0; i < rows[k]->size; ++i) {
            WriteV3(stream, rows[k]->data[i]);
        }
        for (std::uint32_t i = 0; i < n; ++i) {
            // Rail arrays may be short or empty; the gaps are written as zero to keep n values per
            // row. After a read these arrays therefore have n entries, even where the source had
            // fewer.
            stream.WriteDouble(i < rails[k]->size ? rails[k]->data[i] : 0.0);
        }
    }
    stream.WriteDouble(d.railParameter);
    stream.WriteDouble(d.trim.min);
    stream.WriteDouble(d.trim.max);
    // The reserved integers and characters are carried through without being interpreted. Their
    // number is fixed by the definition's type and so is not written, while the reserved doubles
    // after them vary in number and need a count.
    for (std::int32_t word : d.reservedIntegers) {
        stream.WriteInteger(word);
    }
    for (std::uint8_t byte : d.reservedCharacters) {
        stream.WriteCharacter(byte);
    }
    stream.WriteUnsignedInteger(d.reserved.size);
    for (std::uint32_t i = 0; i < d.reserved.size; ++i) {
        stream.WriteDouble(d.reserved.data[i]);
    }
    return true;
}

bool GeometryStreamAccess::ReadFillet(RkgDeserialization& stream, RkgCountedPtr<RkgSurface>& out) {
    RkgPlane head;
    std::uint32_t n = 0;
    // A section is at least a Double, an Integer, nine points and three Doubles.
    if (!ReadSurfaceContent(stream, head) || !ReadSurfaceHead(stream, head, ParamKind::Plain, ParamKind::Plain) ||
        !ReadCount(stream, 2 + 9 + 9 * 3 * 2 + 3 * 2, n)) {
        return false;
    }
    RkgFilletDefinition d;
    // The number of points per section is not in the stream. WriteFillet accepts no other value
    // than 3, so it is set here before the maker sees the definition.
    d.pointsPerSection = 3;
    double value = 0.0;
    std::int32_t word = 0;
    d.parameters.Reserve(n);
    for (std::uint32_t i = 0; i < n; ++i) {
        if (!ReadFinite(stream, value)) {
            return false;
        }
        d.parameters.Append(value);
    }
    d.multiplicities.Reserve(n);
    for (std::uint32_t i = 0; i < n; ++i) {
        if (stream.ReadInteger(word) == 0) {
            return false;
        }
        d.multiplicities.Append(word);
    }
    // The same pairing and order as in WriteFillet. Reordering either table on one side only would
    // still read without an error, as the rows have equal sizes, but would put values into the
    // wrong arrays.
    RkgArray<double>* rails[3] = {&d.railAngles, &d.railDerivatives, &d.railSecondDerivatives};
    RkgArray<Point3>* rows[3] = {&d.positions, &d.tangents, &d.secondDerivatives};
    for (int k = 0; k < 3; ++k) {
        rows[k]->Reserve(3 * n);
        for (std::uint32_t i = 0; i < 3 * n; ++i) {
            Point3 p;
            if (!ReadPoint(stream, true, p)) {
                return false;
            }
            rows[k]->Append(p);
        }
        rails[k]->Reserve(n);
        for (std::uint32_t i = 0; i < n; ++i) {
            if (!ReadFinite(stream, value)) {
                return false;
            }
            rails[k]->Append(value);
        }
    }
    std::uint32_t extra = 0;
    if (!ReadFinite(stream, d.railParameter) || !ReadFinite(stream, d.trim.min) ||
        !ReadFinite(stream, d.trim.max)) {
        return false;
    }
    for (std::int32_t& reservedWord : d.reservedIntegers) {
        if (stream.ReadInteger(reservedWord) == 0) {
            return false;
        }
    }
    for (std::uint8_t& reservedByte : d.reservedCharacters) {
        if (stream.ReadCharacter(reservedByte) == 0) {
            return false;
        }
    }
    // The reserved doubles are the last field, with their own count; 2 is the minimum size for one
    // Double, as in the section size above.
    if (!ReadCount(stream, 2, extra)) {
        return false;
    }
    d.reserved.Reserve(extra);
    for (std::uint32_t i = 0; i < extra; ++i) {
        double x = 0.0;
        if (!ReadFinite(stream, x)) {
            return false;
        }
        d.reserved.Append(x);
    }
    RkgCountedPtr<RkgSurface> made;
    if (!Made(stream, MakeFilletSurface(d, made), made)) {
        return false;
    }
    // The head was read into a plane because the fillet could not exist before its definition was
    // complete. It goes over only now, once the maker has accepted the definition.
    CopyHead(static_cast<RkgParamSurface&>(*made.GetPointer()), head);
    out = made;
    return true;
}

void GeometryStreamAccess::WriteBoundary(RkgSerialization& stream, const RkgBoundaryCurve& side) {
    WriteCurveHead(stream, side, 12);
    const RkgBlendSurface* blend = side.GetBlendSurface();
    // A boundary curve written on its own writes its blend in full. That blend is then on the
    // stack, so when its own sides come through here they write none, and ReadBlend links them
    // again.
    stream.SerializeSurface(BeingWritten(blend) ? nullptr : blend);
    stream.WriteInteger(static_cast<std::int32_t>(side.GetBoundIndex()));
    stream.WriteUnsignedInteger(side.crossingPoints.size);
    for (std::uint32_t i = 0; i < side.crossingPoints.size; ++i) {
        WriteV3(stream, side.crossingPoints.data[i]);
    }
    stream.WriteDouble(side.chordError);
    stream.WriteDouble(side.angleError);
    stream.SerializeSurface(side.boundSurface.GetPointer());
    stream.WriteBoolean(side.boundSense != 0 ? 1 : 0);
    stream.WriteBoolean(side.intersectionOrder != 0 ? 1 : 0);
    stream.WriteBoolean(side.intersectionSense != 0 ? 1 : 0);
    stream.WriteDouble(side.baseParameter);
    stream.WriteDouble(side.baseScale);
    WriteV3(stream, side.startLimit);
    stream.WriteUnsignedInteger(side.startLimitType);
    WriteV3(stream, side.endLimit);
    stream.WriteUnsignedInteger(side.endLimitType);
}

bool GeometryStreamAccess::WriteBuiltSurfaceFields(RkgSerialization& stream, const RkgSurface& surface) {
    // GetType decides the static_cast in each case, so the two must agree. The number given with
    // each head is the one the reading side switches on. The answer is true for a written kind,
    // but a fillet may decline, and an unlisted kind gets the answer of WriteTransformedSurface.
    switch (surface.GetType()) {
    case RkgTypeSurfOfRevolution: {
        const auto& revolution = static_cast<const RkgSurfOfRevolution&>(surface);
        WriteSurfaceHead(stream, revolution, 89);
        stream.WriteDouble(revolution.GetTolerance());
        // Only the origin and the X and Y directions are written. Z is left out because ReadAxis
        // gets it back as their cross product.
        WriteV3(stream, revolution.GetAxis().GetOrigin());
        WriteV3(stream, revolution.GetAxis().GetXDirection());
        WriteV3(stream, revolution.GetAxis().GetYDirection());
        stream.SerializeCurve(revolution.GetProfileCurve());
        return true;
    }
    case RkgTypeSurfOfExtrusion: {
        const auto& extrusion = static_cast<const RkgSurfOfExtrusion&>(surface);
        WriteSurfaceHead(stream, extrusion, 90);
        WriteV3(stream, extrusion.GetSweepVector());
        stream.SerializeCurve(extrusion.GetBaseCurve());
        return true;
    }
    case RkgTypeOffsetSurface: {
        const auto& offset = static_cast<const RkgOffsetSurface&>(surface);
        WriteSurfaceHead(stream, offset, 84);
        stream.SerializeSurface(offset.GetBasisSurface());
        stream.WriteDouble(offset.GetDistance());
        return true;
    }
    case RkgTypeRuledSurface: {
        const auto& ruled = static_cast<const RkgRuledSurface&>(surface);
        // The head is written piece by piece here, since the ordinary head would carry the
        // surface's own swap bit and the published one is the opposite. The pieces must still
        // match what ReadSurfaceHead takes, because ReadBuiltSurface reads the ruled surface's
        // head like the others.
        WriteSurfaceContent(stream, ruled, 87);
        stream.WriteBoolean(ruled.hasTransformation ? 1 : 0);
        if (ruled.hasTransformation) {
            WriteTransformation3d(stream, ruled.transformation);
        }
        WriteUVParam(stream, PublishedRuledParam(ruled.param));
        stream.SerializeCurve(ruled.first.GetPointer());
        stream.SerializeCurve(ruled.second.GetPointer());
        return true;
    }
    case RkgTypeCylindricalSurface: {
        const auto& cylindrical = static_cast<const RkgCylindricalSurface&>(surface);
        WriteSurfaceHead(stream, cylindrical, 83);
        stream.SerializeSurface(cylindrical.GetBasisSurface());
        stream.WriteDouble(cylindrical.tolerance);
        return true;
    }
    case RkgTypePipeSurface: {
        const auto& pipe = static_cast<const RkgPipeSurface&>(surface);
        WriteSurfaceHead(stream, pipe, 85);
        stream.SerializeCurve(pipe.centre.GetPointer());
        stream.SerializeCurve(pipe.origin.GetPointer());
        stream.WriteDouble(pipe.radius);
        return true;
    }
    case RkgTypeFromCurvesSurface: {
        const auto& fromCurves = static_cast<const RkgFromCurvesSurface&>(surface);
        WriteSurfaceHead(stream, fromCurves, 91);
        WriteV3(stream, fromCurves.origin);
        stream.SerializeCurve(fromCurves.first.GetPointer());
        stream.SerializeCurve(fromCurves.second.GetPointer());
        return true;
    }
    case RkgTypeBlendSurface:
        WriteBlend(stream, static_cast<const RkgBlendSurface&>(surface));
        return true;
    case RkgTypeFilletSurface:
        return WriteFillet(stream, static_cast<const RkgFilletSurface&>(surface));
    case RkgTypeBlend01Surface: {
        const auto& blend = static_cast<const RkgBlend01Surface&>(surface);
        RkgCountedPtr<RkgCurve> curves[3];
        // These are the curves as the surface holds them, while the surface's transformation
        // travels in the head. Taking them from GetPlacedDefinition instead would apply the
        // transformation a second time after a read. For a tube the third pointer is null and is
        // written as such.
        blend.GetDefinition(curves[0], curves[1], curves[2]);
        WriteSurfaceHead(stream, blend, 77);
        for (const RkgCountedPtr<RkgCurve>& curve : curves) {
            stream.SerializeCurve(curve.GetPointer());
        }
        return true;
    }
    default:
        return WriteTransformedSurface(stream, surface);
    }
}

bool GeometryStreamAccess::WriteBuiltCurveFields(RkgSerialization& stream, const RkgCurve& curve) {
    switch (curve.GetType()) {
    case RkgTypeOffsetCurve: {
        const auto& offset = static_cast<const RkgOffsetCurve&>(curve);
        WriteCurveHead(stream, offset, 23);
        stream.SerializeCurve(offset.GetBaseCurve());
        WriteV3(stream, offset.GetPlaneNormal());
        stream.WriteDouble(offset.GetDistance());
        return true;
    }
    case RkgTypeCurveOnSurface: {
        const auto& onSurface = static_cast<const RkgCurveOnSurface&>(curve);
        const Box2& domain = onSurface.GetUVDomain();
        WriteCurveHead(stream, onSurface, 16);
        stream.WriteDouble(onSurface.tolerance);
        stream.SerializeCurve(onSurface.GetUVCurve());
        stream.SerializeSurface(onSurface.GetSurface());
        // The domain goes out as both minimum values and then both maximum values, not as one
        // interval per direction; ReadBuiltCurve fills the box in the same order.
        for (double v : {domain.min.x, domain.min.y, domain.max.x, domain.max.y}) {
            stream.WriteDouble(v);
        }
        return true;
    }
    case RkgTypeBoundaryCurve:
        WriteBoundary(stream, static_cast<const RkgBoundaryCurve&>(curve));
        return true;
    case RkgTypeSpineCurve: {
        const auto& spine = static_cast<const RkgSpineCurve&>(curve);
        const RkgArray<RkgSpineRecord>& records = spine.GetRecords();
        WriteCurveHead(stream, spine, 21);
        stream.SerializeSurface(spine.GetSurface(0));
        stream.SerializeSurface(spine.GetSurface(1));
        for (std::uint8_t sense : spine.senses) {
            stream.WriteBoolean(sense != 0 ? 1 : 0);
        }
        stream.WriteUnsignedInteger(records.size);
        for (std::uint32_t i = 0; i < records.size; ++i) {
            const RkgSpineRecord& r = records.data[i];
            WriteV3(stream, r.position);
            // Each record holds a parameter pair on both surfaces, the one for surface 0 first.
            // The two plain Doubles per pair are what ReadSpine takes back as a 2D point.
            for (const Point2& uv : r.uv) {
                stream.WriteDouble(uv.x);
                stream.WriteDouble(uv.y);
            }
            WriteV3(stream, r.tangent);
            stream.WriteDouble(r.parameter);
            stream.WriteDouble(r.scale);
            stream.WriteCharacter(static_cast<std::uint8_t>(r.flags));
        }
        WriteV3(stream, spine.startLimit);
        stream.WriteUnsignedInteger(spine.startLimitType);
        WriteV3(stream, spine.endLimit);
        stream.WriteUnsignedInteger(spine.endLimitType);
        stream.WriteDouble(spine.chordError);
        stream.WriteDouble(spine.angleError);
        stream.WriteBoolean(spine.parameterRespected != 0 ? 1 : 0);
        return true;
    }
    default:
        return WriteFunctionCurveFields(stream, curve);
    }
}

namespace {

bool ReadAxis(RkgDeserialization& stream, RkgAxis2Placement& out) {
    Point3 origin;
    Point3 x;
    Point3 y;
    if (!GeometryStreamAccess::ReadPoint(stream, true, origin) || !GeometryStreamAccess::ReadPoint(stream, true, x) ||
        !GeometryStreamAccess::ReadPoint(stream, true, y)) {
        return false;
    }
    const Point3 z = Vector3Cross(x, y);
    // Written as a negated comparison so that a NaN is refused too. Parallel or zero directions
    // give a zero cross product: x = (1, 0, 0) with y = (2, 0, 0) is damaged, while y = (0, 1, 0)
    // gives z = (0, 0, 1) and passes. The finite test catches very long vectors whose product
    // overflows. Neither unit length nor a right angle is demanded here.
    if (!(Vector3Dot(z, z) > 0.0) || !std::isfinite(Vector3Dot(z, z))) {
        return GeometryDamaged(stream, __LINE__);
    }
    out.SetFrame(origin, x, y, z);
    return true;
}

}  // namespace

bool GeometryStreamAccess::ReadSpine(RkgDeserialization& stream, RkgCountedPtr<RkgCurve>& out) {
    RkgCountedPtr<RkgSurface> surfaces[2];
    std::uint32_t senses[3] = {};
    std::uint32_t count = 0;
    // The chain stops at the first failed read, so its order is the stream's order. The minimum
    // record size is 32: twelve Doubles at 2 each (position 3, two parameter pairs 4, tangent 3,
    // parameter and scale 2) and 8 for the flags Character.
    if (!ReadSurfacePointer(stream, surfaces[0]) || !ReadSurfacePointer(stream, surfaces[1]) ||
        stream.ReadBoolean(senses[0]) == 0 || stream.ReadBoolean(senses[1]) == 0 ||
        stream.ReadBoolean(senses[2]) == 0 || !ReadCount(stream, 2 * 12 + 8, count)) {
        return false;
    }
    RkgArray<RkgSpineRecord> records;
    records.Reserve(count);
    for (std::uint32_t i = 0; i < count; ++i) {
        RkgSpineRecord r;
        Point3 uv[2];
        std::uint8_t flags = 0;
        if (!ReadPoint(stream, true, r.position) || !ReadPoint(stream, false, uv[0]) ||
            !ReadPoint(stream, false, uv[1]) || !ReadPoint(stream, true, r.tangent) ||
            !ReadFinite(stream, r.parameter) || !ReadFinite(stream, r.scale) || stream.ReadCharacter(flags) == 0) {
            return false;
        }
        r.uv[0] = Point2(uv[0].x, uv[0].y);
        r.uv[1] = Point2(uv[1].x, uv[1].y);
        r.flags = flags;
        records.Append(r);
    }
    Point3 limits[2];
    std::uint32_t types[2] = {};
    double errors[2] = {};
    std::uint32_t respected = 0;
    if (!ReadPoint(stream, true, limits[0]) || stream.ReadUnsignedInteger(types[0]) == 0 ||
        !ReadPoint(stream, true, limits[1]) || stream.ReadUnsignedInteger(types[1]) == 0 ||
        !ReadFinite(stream, errors[0]) || !ReadFinite(stream, errors[1]) || stream.ReadBoolean(respected) == 0) {
        return false;
    }
    // The stream holds these types as unsigned integers but the spine curve keeps one byte for
    // each. Without this test a 256 would become 0 in the casts below and pass as a different
    // type.
    if (types[0] > 255 || types[1] > 255) {
        return GeometryDamaged(stream, __LINE__);
    }
    RkgCountedPtr<RkgCurve> made;
    if (!Made(stream, MakeSpineCurve(surfaces[0].GetPointer(), surfaces[1].GetPointer(), records, made), made)) {
        return false;
    }
    // The maker takes only the surfaces and the records; what else was read is set on the finished
    // curve. The cast is good because MakeSpineCurve made the object. The head is left to
    // ReadBuiltCurve, which read it.
    auto& spine = static_cast<RkgSpineCurve&>(*made.GetPointer());
    for (int k = 0; k < 3; ++k) {
        spine.senses[k] = static_cast<std::uint8_t>(senses[k]);
    }
    spine.startLimit = limits[0];
    spine.endLimit = limits[1];
    spine.startLimitType = static_cast<std::uint8_t>(types[0]);
    spine.endLimitType = static_cast<std::uint8_t>(types[1]);
    spine.chordError = errors[0];
    spine.angleError = errors[1];
    spine.parameterRespected = static_cast<std::uint8_t>(respected);
    out = made;
    return true;
}

bool GeometryStreamAccess::ReadBlend(RkgDeserialization& stream, RkgCountedPtr<RkgSurface>& out) {
    // Has to exist before the bound curves are read. Sides of this blend come without a surface,
    // and ReadBoundary accepts that only while the depth is above zero. The depth is a count and
    // not a flag because a bound or cliff surface may be a blend itself.
    const Counted inside;
    RkgPlane head;
    RkgCountedPtr<RkgSurface> bounds[2];
    RkgCountedPtr<RkgCurve> sides[2];
    RkgCountedPtr<RkgCurve> centre;
    RkgCountedPtr<RkgSurface> cliffs[2];
    std::uint32_t senses[3] = {};
    double radii[2] = {};
    std::uint8_t type = 0;
    // Everything is read into locals first, as the maker needs the centre curve and the radii,
    // which come after the bound surfaces and their curves.
    if (!ReadSurfaceContent(stream, head) || !ReadSurfaceHead(stream, head, ParamKind::Plain, ParamKind::Plain) ||
        !ReadSurfacePointer(stream, bounds[0]) || !ReadCurvePointer(stream, sides[0]) ||
        !ReadSurfacePointer(stream, bounds[1]) || !ReadCurvePointer(stream, sides[1]) ||
        !ReadCurvePointer(stream, centre) || stream.ReadBoolean(senses[0]) == 0 ||
        stream.ReadBoolean(senses[1]) == 0 || stream.ReadBoolean(senses[2]) == 0 || !ReadFinite(stream, radii[0]) ||
        !ReadFinite(stream, radii[1]) || !ReadSurfacePointer(stream, cliffs[0]) ||
        !ReadSurfacePointer(stream, cliffs[1]) || stream.ReadCharacter(type) == 0) {
        return false;
    }
    RkgCountedPtr<RkgSurface> made;
    if (!Made(stream,
              MakeBlendSurface(centre.GetPointer(), bounds[0].GetPointer(), bounds[1].GetPointer(), radii[0],
                               radii[1], made),
              made)) {
        return false;
    }
    auto& blend = static_cast<RkgBlendSurface&>(*made.GetPointer());
    blend.SetSenses(static_cast<std::uint8_t>(senses[0]), static_cast<std::uint8_t>(senses[1]),
                    static_cast<std::uint8_t>(senses[2]));
    blend.SetParametrizationType(type);
    for (std::uint32_t k = 0; k < 2; ++k) {
        blend.SetCliffSurface(k, cliffs[k].GetPointer());
        blend.SetBoundCurve(k, sides[k].GetPointer());
        // Its own sides were written without it: they link back to it.
        if (sides[k] && sides[k]->GetType() == RkgTypeBoundaryCurve) {
            auto& side = static_cast<RkgBoundaryCurve&>(*sides[k].GetPointer());
            // Only a side that was read without a surface is still null here. A boundary curve
            // that brought its own blend keeps that link, even though it serves as a bound curve
            // of this one.
            if (side.blend == nullptr) {
                // The pointer and the entry made by Link belong together. The pointer lets the
                // side evaluate, and the entry lets the blend's destructor clear that pointer. The
                // blend counts the side through its bound curve, while the side holds no count on
                // the blend, so the two can still be freed.
                side.blend = &blend;
                blend.Link(&side);
            }
        }
    }
    CopyHead(blend, head);
    out = made;
    return true;
}

bool GeometryStreamAccess::ReadBoundary(RkgDeserialization& stream, const RkgCurve& head,
                                        RkgCountedPtr<RkgCurve>& out) {
    RkgCountedPtr<RkgSurface> surface;
    std::int32_t index = 0;
    std::uint32_t count = 0;
    // The minimum size of 6 for a crossing point is its three Doubles at 2 each.
    if (!ReadSurfacePointer(stream, surface) || stream.ReadInteger(index) == 0 || !ReadCount(stream, 6, count)) {
        return false;
    }
    // The index is signed in the stream, so both ends are tested before the cast to unsigned,
    // where -1 would turn into 4294967295. The type test makes the later cast to a blend valid. A
    // side without a surface is accepted only while some blend is being read, for otherwise
    // nothing would link it.
    if (index < 0 || index > 1 || (surface && surface->GetType() != RkgTypeBlendSurface) ||
        (!surface && readingBlends == 0)) {
        return GeometryDamaged(stream, __LINE__);
    }
    RkgCountedPtr<RkgCurve> made;
    if (surface) {
        MakeBoundaryCurve(static_cast<const RkgBlendSurface&>(*surface.GetPointer()), static_cast<std::uint32_t>(index),
                          made);
    } else {
        // A side of the blend being read: linked once the blend is made.
        const RkgBlendSurface unlinked(nullptr, nullptr, nullptr, 1.0, 1.0);
        MakeBoundaryCurve(unlinked, static_cast<std::uint32_t>(index), made);
        auto& side = static_cast<RkgBoundaryCurve&>(*made.GetPointer());
        // The temporary blend exists only because a boundary curve is made from a blend. It dies
        // at the end of this block, so the side is taken off its list and its pointer cleared
        // first. The null pointer is also the mark by which ReadBlend recognises a side it has to
        // link.
        unlinked.Unlink(&side);
        side.blend = nullptr;
    }
    auto& side = static_cast<RkgBoundaryCurve&>(*made.GetPointer());
    // The side's own link is weak, and the local surface pointer ends with this function, so
    // without this reference a blend read just for this curve could be destroyed on return and
    // leave the curve unlinked. For a side of the blend being read the surface is null and nothing
    // is kept.
    side.keptBlend = surface;
    side.crossingPoints.Reserve(count);
    for (std::uint32_t i = 0; i < count; ++i) {
        Point3 p;
        if (!ReadPoint(stream, true, p)) {
            return false;
        }
        side.crossingPoints.Append(p);
    }
    std::uint32_t bits[3] = {};
    if (!ReadFinite(stream, side.chordError) || !ReadFinite(stream, side.angleError) ||
        !ReadSurfacePointer(stream, side.boundSurface) || stream.ReadBoolean(bits[0]) == 0 ||
        stream.ReadBoolean(bits[1]) == 0 || stream.ReadBoolean(bits[2]) == 0 ||
        !ReadFinite(stream, side.baseParameter) || !ReadFinite(stream, side.baseScale) ||
        !ReadPoint(stream, true, side.startLimit) || stream.ReadUnsignedInteger(side.startLimitType) == 0 ||
        !ReadPoint(stream, true, side.endLimit) || stream.ReadUnsignedInteger(side.endLimitType) == 0) {
        return false;
    }
    side.boundSense = static_cast<std::uint8_t>(bits[0]);
    side.intersectionOrder = bits[1];
    side.intersectionSense = static_cast<std::uint8_t>(bits[2]);
    // A side consists of points on the blend, so it is always three-dimensional. The test is made
    // here because ReadBuiltCurve returns this function's answer directly and does not reach its
    // own comparison of dimensions.
    if (head.GetDimension() != 3) {
        return GeometryDamaged(stream, __LINE__);
    }
    CopyHead(side, head);
    out = made;
    return true;
}

bool GeometryStreamAccess::ReadBuiltSurface(RkgDeserialization& stream, std::uint32_t prcType,
                                            RkgCountedPtr<RkgSurface>& out) {
    // The head goes to a stand-in first: the kind's maker needs its members.
    RkgPlane head;
    // The surfaces of revolution and the pipes have an angle as the first of their two parameters,
    // so their head is read with the periodic kind there. This must be settled before the switch,
    // as the head precedes the fields.
    const bool angular = prcType == 89 || prcType == 85;
    if (!ReadSurfaceContent(stream, head) ||
        !ReadSurfaceHead(stream, head, angular ? ParamKind::PeriodicAngle : ParamKind::Plain, ParamKind::Plain)) {
        return false;
    }
    RkgCountedPtr<RkgSurface> made;
    RkgCountedPtr<RkgSurface> basis;
    RkgCountedPtr<RkgCurve> first;
    RkgCountedPtr<RkgCurve> second;
    Point3 vector;
    double value = 0.0;
    // In each case the reads and the maker call form one chain that stops at the first failure, so
    // a maker never sees half-read input. Blends (78) and fillets (79) have no case here;
    // ReadBlend and ReadFillet read those, head included.
    switch (prcType) {
    case 89: {
        RkgAxis2Placement axis;
        if (!ReadFinite(stream, value) || !ReadAxis(stream, axis) || !ReadCurvePointer(stream, first)) {
            return false;
        }
        // This kind is constructed directly and not through a maker that answers a status, so its
        // conditions are tested here: a profile must exist and be three-dimensional, and the
        // tolerance must not be negative. The negated comparison also refuses a NaN.
        if (!first || first->GetDimension() != 3 || !(value >= 0.0)) {
            return GeometryDamaged(stream, __LINE__);
        }
        auto* revolution = new RkgSurfOfRevolution(axis, first.GetPointer());
        // The counted pointer takes the new object at once and keeps it alive, so the raw pointer
        // can still be used to set the tolerance.
        made = revolution;
        revolution->tolerance = value;
        break;
    }
    case 90:
        if (!ReadPoint(stream, true, vector) || !ReadCurvePointer(stream, first) ||
            !Made(stream, MakeSurfOfExtrusion(first.GetPointer(), vector, made), made)) {
            return false;
        }
        break;
    case 84:
        if (!ReadSurfacePointer(stream, basis) || !ReadFinite(stream, value) ||
            !Made(stream, MakeOffsetSurface(basis.GetPointer(), value, made), made)) {
            return false;
        }
        break;
    case 87:
        if (!ReadCurvePointer(stream, first) || !ReadCurvePointer(stream, second) ||
            !Made(stream, MakeRuledSurface(first.GetPointer(), second.GetPointer(), made), made)) {
            return false;
        }
        break;
    case 83:
        if (!ReadSurfacePointer(stream, basis) || !ReadFinite(stream, value) ||
            !Made(stream, MakeCylindricalSurface(basis.GetPointer(), value, made), made)) {
            return false;
        }
        break;
    case 85:
        if (!ReadCurvePointer(stream, first) || !ReadCurvePointer(stream, second) || !ReadFinite(stream, value) ||
            !Made(stream, MakePipeSurface(first.GetPointer(), second.GetPointer(), value, made), made)) {
            return false;
        }
        break;
    case 77: {
        RkgCountedPtr<RkgCurve> tangent;
        // The curves come as centre, origin and tangent. A null tangent is no damage: the maker
        // builds a tube from it, and it refuses a null centre or origin.
        if (!ReadCurvePointer(stream, first) || !ReadCurvePointer(stream, second) ||
            !ReadCurvePointer(stream, tangent) ||
            !Made(stream, MakeBlend01Surface(first.GetPointer(), second.GetPointer(), tangent.GetPointer(), made),
                  made)) {
            return false;
        }
        break;
    }
    default:
        // Type 91, the surface from curves, has no case label of its own and is read here: its
        // origin point first and then its two curves.
        if (!ReadPoint(stream, true, vector) || !ReadCurvePointer(stream, first) ||
            !ReadCurvePointer(stream, second) ||
            !Made(stream, MakeFromCurvesSurface(vector, first.GetPointer(), second.GetPointer(), made), made)) {
            return false;
        }
        break;
    }
    if (prcType == 87) {
        head.MutableParam() = PublishedRuledParam(head.param);
    }
    CopyHead(static_cast<RkgParamSurface&>(*made.GetPointer()), head);
    out = made;
    return true;
}

bool GeometryStreamAccess::ReadBuiltCurve(RkgDeserialization& stream, std::uint32_t prcType,
                                          RkgCountedPtr<RkgCurve>& out) {
    // A line stands in for the curve until the real one can be made, as the plane does for
    // surfaces. It also keeps the dimension given in the stream, which is compared with the
    // finished curve further down.
    RkgLine head;
    if (!ReadCurveContent(stream, head) || !ReadCurveHead(stream, head, ParamKind::Plain)) {
        return false;
    }
    RkgCountedPtr<RkgCurve> made;
    RkgCountedPtr<RkgCurve> base;
    if (prcType == 23) {
        Point3 normal;
        double distance = 0.0;
        if (!ReadCurvePointer(stream, base) || !ReadPoint(stream, true, normal) || !ReadFinite(stream, distance) ||
            !Made(stream, MakeOffsetCurve(base.GetPointer(), normal, distance, made), made)) {
            return false;
        }
    } else if (prcType == 21) {
        if (!ReadSpine(stream, made)) {
            return false;
        }
    } else if (prcType == 12) {
        // Leaves at once, since ReadBoundary checks the dimension, copies the head and sets the
        // output itself.
        return ReadBoundary(stream, head, out);
    } else {
        double tolerance = 0.0;
        RkgCountedPtr<RkgSurface> surface;
        Box2 domain;
        if (!ReadFinite(stream, tolerance) || !ReadCurvePointer(stream, base) || !ReadSurfacePointer(stream, surface) ||
            !ReadFinite(stream, domain.min.x) || !ReadFinite(stream, domain.min.y) ||
            !ReadFinite(stream, domain.max.x) || !ReadFinite(stream, domain.max.y) ||
            !Made(stream, MakeCurveOnSurface(surface, base, made), made)) {
            return false;
        }
        // The maker takes only the surface and the curve, so the tolerance and the domain that
        // were read are put on the finished object. The domain therefore is the stored one,
        // whatever the maker had set.
        auto& onSurface = static_cast<RkgCurveOnSurface&>(*made.GetPointer());
        onSurface.tolerance = tolerance;
        onSurface.uvDomain = domain;
    }
    // The head and the geometry each imply a dimension, and the two have to agree: a 2D head on a
    // curve that comes out as 3D is treated as damage. The test precedes the copy, so a mismatched
    // head never reaches the curve.
    if (made->GetDimension() != head.GetDimension()) {
        return GeometryDamaged(stream, __LINE__);
    }
    CopyHead(*made.GetPointer(), head);
    out = made;
    return true;
}

}  // namespace palvex::detail
