#pragma once
// The PRC forms of curves and surfaces: the shared structures of their
// content (base information, extend info, transformations, parametrisations)
// and the dispatch by type code. The kinds' own fields are in the PrcForm
// sources of each family.
//
// A 2D transformation stores its rotation as one V2, the X axis; Y is X turned
// by +90 degrees, or -90 with the mirror bit. This is the published schema's
// reading of a field whose text declares two V2 (an open erratum); writers
// that follow the text write two, and their rotated 2D curves are misread.

#include <cstdint>

#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/core/RkgParam.h"
#include "rkgeom/core/RkgTransformation.h"
#include "rkgeom/curves/RkgGeometry.h"
#include "rkgeom/stream/RkgDeserialization.h"
#include "rkgeom/stream/RkgSerialization.h"

class RkgBlendSurface;
class RkgFilletSurface;
class RkgBoundaryCurve;
class RkgBSplineCurve;
class RkgBSplineSurface;
class RkgCompositeCurve;
class RkgPlane;
class RkgPolyline;

namespace palvex::detail {

// Deepest nesting of geometry inside geometry a reader follows.
constexpr std::uint32_t kMaxGeometryDepth = 64;

// The PRC type code of a kind id (0 when the kind has none) and its debug name.
std::uint32_t PrcTypeOfKind(std::uint32_t kind);
const char* PrcTypeName(std::uint32_t prcType);

// Marks the input damaged (status 1 unless one is set), traces the place and
// answers false.
bool GeometryDamaged(RkgDeserialization& stream, std::uint32_t line);

// Which kind of parametrisation a direction reads back as.
enum class ParamKind : std::uint8_t { Plain, PeriodicAngle };

struct GeometryStreamAccess {
    // Write side.
    static void WriteTransformation3d(RkgSerialization& stream, const RkgTransformation& transformation);
    static void WriteTransformation2d(RkgSerialization& stream, const RkgTransformation& transformation);
    static void WriteParam(RkgSerialization& stream, const RkgParam1d& param);
    static void WriteUVParam(RkgSerialization& stream, const RkgParam2d& param);
    // Type code, base information, extend info (and is_3d for curves).
    static void WriteCurveContent(RkgSerialization& stream, const RkgCurve& curve, std::uint32_t prcType);
    static void WriteSurfaceContent(RkgSerialization& stream, const RkgSurface& surface, std::uint32_t prcType);
    // The content, then the transformation and the parametrisation.
    static void WriteCurveHead(RkgSerialization& stream, const RkgCurve& curve, std::uint32_t prcType);
    static void WriteSurfaceHead(RkgSerialization& stream, const RkgParamSurface& surface, std::uint32_t prcType);
    static void WritePoint(RkgSerialization& stream, const Point3& point, bool is3d);

    static void WritePole(RkgSerialization& stream, const Point3& point, double weight, bool rational, bool is3d);
    // B-spline poles (divided by their positive weights), the degree and
    // knot-count invariant, non-decreasing knots with a non-empty range, and
    // the knot type and form.
    static bool ReadPoles(RkgDeserialization& stream, bool is3d, bool rational, std::uint64_t count,
                          RkgArray<Point3>& points, RkgArray<double>& weights);
    static bool CheckDegree(RkgDeserialization& stream, std::uint32_t degree, std::uint32_t lastPoint,
                            std::uint32_t lastKnot);
    static bool ReadKnots(RkgDeserialization& stream, std::uint32_t degree, std::uint32_t lastPoint,
                          std::uint32_t lastKnot, RkgArray<double>& knots);
    static bool ReadKnotTypeAndForm(RkgDeserialization& stream, std::uint8_t& knotType, std::uint8_t& form);

    // Each kind family's writer; false when the kind has no layout here.
    static bool WriteCurveFields(RkgSerialization& stream, const RkgCurve& curve);
    static bool WriteSurfaceFields(RkgSerialization& stream, const RkgSurface& surface);
    static bool WriteBuiltCurveFields(RkgSerialization& stream, const RkgCurve& curve);
    static bool WriteBuiltSurfaceFields(RkgSerialization& stream, const RkgSurface& surface);
    static bool WriteFunctionCurveFields(RkgSerialization& stream, const RkgCurve& curve);
    static bool WriteTransformedSurface(RkgSerialization& stream, const RkgSurface& surface);

    // Read side. Each answers false once the input status is set.
    static bool ReadTransformation3d(RkgDeserialization& stream, RkgTransformation& out);
    static bool ReadTransformation2d(RkgDeserialization& stream, RkgTransformation& out);
    static bool ReadParam(RkgDeserialization& stream, ParamKind kind, RkgParam1d& out);
    static bool ReadUVParam(RkgDeserialization& stream, ParamKind uKind, ParamKind vKind, RkgParam2d& out);
    static bool ReadPoint(RkgDeserialization& stream, bool is3d, Point3& out);
    static bool ReadFinite(RkgDeserialization& stream, double& out);
    // n finite Doubles in a row, as n ReadFinite calls would read them (out
    // holds those before a failed one).
    static bool ReadFinites(RkgDeserialization& stream, double* out, std::uint32_t n);
    // Base information and extend info into the object just made; is_3d too
    // for curves.
    static bool ReadCurveContent(RkgDeserialization& stream, RkgCurve& curve);
    static bool ReadSurfaceContent(RkgDeserialization& stream, RkgSurface& surface);
    // The transformation bit (with its transformation) and the
    // parametrisation, after the content.
    static bool ReadCurveHead(RkgDeserialization& stream, RkgCurve& curve, ParamKind kind);
    static bool ReadSurfaceHead(RkgDeserialization& stream, RkgParamSurface& surface, ParamKind uKind,
                                ParamKind vKind);

    // The entity form after its type code; the object is registered for
    // shared pointers. Codes of the other family, or without layout, fail.
    static bool ReadCurveEntity(RkgDeserialization& stream, std::uint32_t prcType, RkgCountedPtr<RkgCurve>& out);
    static bool ReadSurfaceEntity(RkgDeserialization& stream, std::uint32_t prcType,
                                  RkgCountedPtr<RkgSurface>& out);
    // The pointer form (a shared index included).
    static bool ReadCurvePointer(RkgDeserialization& stream, RkgCountedPtr<RkgCurve>& out);
    static bool ReadSurfacePointer(RkgDeserialization& stream, RkgCountedPtr<RkgSurface>& out);

    // The families' readers: the kind's object made and read from its
    // content on (false with out null when the family does not hold the code).
    static bool ReadCurveKind(RkgDeserialization& stream, std::uint32_t prcType, RkgCountedPtr<RkgCurve>& out,
                              bool& known);
    static bool ReadSurfaceKind(RkgDeserialization& stream, std::uint32_t prcType, RkgCountedPtr<RkgSurface>& out,
                                bool& known);

    // The kinds built on other geometry, from their content on.
    static bool ReadBuiltCurve(RkgDeserialization& stream, std::uint32_t prcType, RkgCountedPtr<RkgCurve>& out);
    static bool ReadBuiltSurface(RkgDeserialization& stream, std::uint32_t prcType, RkgCountedPtr<RkgSurface>& out);
    // The two-surface blend and its sides (cycles: a side inside its blend
    // carries no surface and is linked back on reading).
    static void WriteBlend(RkgSerialization& stream, const RkgBlendSurface& blend);
    static void WriteBoundary(RkgSerialization& stream, const RkgBoundaryCurve& side);
    static bool ReadBlend(RkgDeserialization& stream, RkgCountedPtr<RkgSurface>& out);
    static bool ReadBoundary(RkgDeserialization& stream, const RkgCurve& head, RkgCountedPtr<RkgCurve>& out);
    // Fillets of three points per section with every field of the entity
    // (false: no form for the kind's data).
    static bool WriteFillet(RkgSerialization& stream, const RkgFilletSurface& fillet);
    static bool ReadFillet(RkgDeserialization& stream, RkgCountedPtr<RkgSurface>& out);
    static bool ReadSpine(RkgDeserialization& stream, RkgCountedPtr<RkgCurve>& out);
    // Equation curves, helices and transformed curves and surfaces.
    static bool ReadFunctionCurve(RkgDeserialization& stream, std::uint32_t prcType, RkgCountedPtr<RkgCurve>& out);
    static bool ReadTransformedSurface(RkgDeserialization& stream, RkgCountedPtr<RkgSurface>& out);

    // What the kinds' readers set once their fields have passed the checks.
    static void SetPolylinePoints(RkgPolyline& polyline, const RkgArray<Point3>& points);
    static void SetCompositeMembers(RkgCompositeCurve& composite, const RkgArray<RkgCountedPtr<RkgCurve>>& members,
                                    const RkgArray<std::uint8_t>& senses, bool closed);
    // The B-spline setters take the arrays they are given (each is left
    // with what the object held): a read hands its arrays over uncopied.
    static void SetBSplineDefinition(RkgBSplineCurve& bspline, RkgArray<Point3>& points, RkgArray<double>& weights,
                                     RkgArray<double>& knots, std::uint32_t degree, std::uint8_t knotType,
                                     std::uint8_t form);
    // A net with nothing in it yet, which SetBSplineSurfaceDefinition fills
    // in: the read gives its base data to it first, and allocates only the
    // arrays it reads.
    static RkgBSplineSurface* NewEmptyBSplineSurface();
    static void SetBSplineSurfaceDefinition(RkgBSplineSurface& net, RkgArray<Point3>& points,
                                            RkgArray<double>& weights, std::uint32_t uCount, std::uint32_t vCount,
                                            RkgArray<double>& uKnots, RkgArray<double>& vKnots,
                                            std::uint32_t uDegree, std::uint32_t vDegree, std::uint8_t knotType,
                                            std::uint8_t form);
    static void SetParam(RkgParamSurface& surface, const RkgParam2d& param) { surface.MutableParam() = param; }
    static void WritePlane(RkgSerialization& stream, const RkgPlane& plane);
    static void WriteBSplineSurface(RkgSerialization& stream, const RkgBSplineSurface& net);
    static void SetConicValues(RkgCurve& curve, double first, double second, std::uint8_t type);
    // Base part, extend info, transformation and map of one curve onto another.
    static void CopyHead(RkgCurve& target, const RkgCurve& source) {
        static_cast<RkgObjectWithAdditionalData&>(target) = source;
        target.SetExtendInfo(source.GetExtendInfo());
        target.hasTransformation = source.hasTransformation;
        target.transformation = source.transformation;
        target.RefreshFrame();
        target.MutableParam() = source.param;
    }

    static void CopyHead(RkgParamSurface& target, const RkgParamSurface& source) {
        static_cast<RkgObjectWithAdditionalData&>(target) = source;
        target.SetExtendInfo(source.GetExtendInfo());
        target.hasTransformation = source.hasTransformation;
        target.transformation = source.transformation;
        target.RefreshFrame();
        target.MutableParam() = source.param;
    }

    static std::uint32_t& Depth(RkgDeserialization& stream) { return stream.geometryDepth; }
    // Reads one of two layouts a field may have been written in: `read` runs
    // with the input held, and when it fails the input goes back to where it
    // started, with its status and error trace as they were. True when `read`
    // succeeded.
    static bool TryRead(RkgDeserialization& stream, bool (*read)(RkgDeserialization&, void*), void* context);
    static void SetDimension(RkgCurve& curve, std::uint32_t dimension) {
        curve.dimension = dimension;
        curve.closedForm.Forget();
    }
    static void SetHeldTransformation(RkgCurve& curve, bool held, const RkgTransformation& transformation) {
        curve.hasTransformation = held;
        curve.transformation = held ? transformation : RkgTransformation();
        curve.RefreshFrame();
    }
    static void SetHeldTransformation(RkgParamSurface& surface, bool held, const RkgTransformation& transformation) {
        surface.hasTransformation = held;
        surface.transformation = held ? transformation : RkgTransformation();
        surface.RefreshFrame();
    }
};

}  // namespace palvex::detail
