#pragma once
// The compressed face objects: one per face while a compressed body is
// written or read. Each surface kind has a base class that names the kind
// (never written or read by itself), an iso variant whose surface follows
// from the face's boundary, and an analytic variant that stores a few
// defining values. The kind test of every class takes its own id, those of
// its bases down to RkXKFace (1001142), and 1000040.
//
// Second names: RkXKAnaCylinder::Set and RkXKAnaCone::Set forward to their
// SetAxis; RkXKFace::loops holds the loop curves.

#include <cstdint>
#include <memory>

#include "base/RkTarget.h"
#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/core/RkgDefs.h"
#include "rkgeom/core/RkgKind.h"
#include "rkgeom/core/RkgPoint.h"
#include "rkgeom/curves/RkgGeometry.h"
#include "rkgeom/stream/RkgStreamVersion.h"
#include "serialization/compressed/curves/RkXKCurves.h"

class RkFace;
class RkXKBrepDataReader;
class RkXKBrepDataWriter;
class RkXKDeserialization;
class RkXKSerialization;

// What every face class below declares alike, stated once per class; the
// members stay out of line in RkXKFaces.cpp (PALVEX_XK_DEFINE_FACE there).
// The default constructor, the destructor and the kind test.
#define PALVEX_XK_FACE(Class, Base) \
    Class() noexcept = default;     \
    ~Class() override;              \
    RKG_KIND(Base)

// An iso variant: the face list and the face read take its iso road.
#define PALVEX_XK_ISO_FACE(Class, Base)              \
    bool IsIsoFace() const override { return true; } \
    PALVEX_XK_FACE(Class, Base)

// The base class of a surface kind: it names the kind and has no rebuild.
#define PALVEX_XK_SURFACE_KIND(Class) \
    PALVEX_XK_FACE(Class, RkXKFace);  \
    bool RebuildSurface(RkFace& face) override

// A kind's own face record, in RkXKFace's signatures.
#define PALVEX_XK_FACE_WRITE()                                                       \
    std::uint32_t Write(RkFace* face, std::uint8_t sense, RkXKSerialization& writer, \
                        RkXKBrepDataWriter* brepWriter) override

#define PALVEX_XK_FACE_READ()                                                                 \
    std::uint32_t Read(RkXKDeserialization& stream, RkXKBrepDataReader* reader, RkFace* face, \
                       std::uint8_t* sense) override

// What the writer's iso analysis of a face keeps: its senses, the coded
// curves of coedges 0 and 1, the edge indices of coedges 2 and 3
// (0xFFFFFFFF when this face writes that edge) and, when both are
// 0xFFFFFFFF, the corner between coedges 2 and 3 on the grid.
class PALVEX_API XKIsoFaceData {
public:
    XKIsoFaceData(std::uint8_t faceSense, std::uint8_t loopSense, RkXKCurve* curve0, RkXKCurve* curve1,
                  std::uint32_t edgeIndex2, std::uint32_t edgeIndex3, const Point3* cornerPoint);
    XKIsoFaceData(const XKIsoFaceData&) = delete;
    XKIsoFaceData& operator=(const XKIsoFaceData&) = delete;
    virtual ~XKIsoFaceData();

    // Null when the corner is not written.
    const Point3* GetCornerPoint() const noexcept { return cornerPoint.get(); }

    std::uint8_t faceSense;
    std::uint8_t loopSense;
    std::uint32_t edgeIndex2;
    std::uint32_t edgeIndex3;
    // The compressed curves (counted).
    RkgCountedPtr<RkXKCurve> curve0;
    RkgCountedPtr<RkXKCurve> curve1;

private:
    std::unique_ptr<Point3> cornerPoint;
};

class PALVEX_API RkXKFace : public RkTarget {
public:
    RkXKFace() noexcept;
    RkXKFace(const RkXKFace&) = delete;
    RkXKFace& operator=(const RkXKFace&) = delete;
    // Deletes the iso data and releases every loop curve.
    ~RkXKFace() override;

    RKG_KIND(RkTarget);

    // Readies an iso face for its record: its senses in the shell (sense 1:
    // the face used in its own orientation), the coded curves of the first
    // loop's coedges 0 and 1, the edge fields of coedges 2 and 3 and, when
    // this face writes both, the corner between them; they replace the iso
    // data. False for a non-iso kind, for a face other than one loop of four
    // coedges, an edge without XK edge, or a side whose curve cannot be
    // coded (the earlier iso data then stays).
    virtual bool PrepareFace(RkFace* face, std::uint8_t flag);
    // Chooses the iso or the non-iso road of the face list and face read.
    virtual bool IsIsoFace() const { return false; }
    // Gives the face its exact surface; false when the kind has no rebuild.
    virtual bool RebuildSurface(RkFace& face) = 0;
    // The face record: its type code first, then its data; the base kinds
    // and the kinds without type code write nothing and fail. 1, or 0 (bits
    // already written stay: the caller abandons the body).
    virtual std::uint32_t Write(RkFace* face, std::uint8_t sense, RkXKSerialization& writer,
                                RkXKBrepDataWriter* brepWriter);
    // Copies the loop curves of the face analysis (one reference per curve);
    // nothing when the face has loop curves already.
    void SetLoopCurves(const RkgArray<RkgArray<RkgCountedPtr<RkgCurve>>>& source);
    // The face record after its type code, into the face; the sense read goes
    // to `sense`. The common part: below 5073 the face's base data (from
    // 5073 the face joins the body reader's face list instead), the sense
    // bit, then an iso face's first loop sides, its rebuild and the rest of
    // its loop, or another face's has-loops bit and loops. The face mode is
    // 0 or 1 while it reads and -1 after. 1, or 0 with a status on the
    // stream; what was built stays.
    virtual std::uint32_t Read(RkXKDeserialization& stream, RkXKBrepDataReader* reader, RkFace* face,
                               std::uint8_t* sense);

    // Set by the writer's analysis: inverts the senses it writes.
    std::uint8_t reversed = 0;
    void SetReversed(std::uint8_t flag) noexcept { reversed = flag; }
    std::uint8_t IsReversed() const noexcept { return reversed; }
    // One entry per loop: the curves of its coedges in loop order (null
    // where none was computed). Empty on the read side.
    RkgArray<RkgArray<RkgCountedPtr<RkgCurve>>> loops;
    // Owned; null until the writer's analysis makes it.
    std::unique_ptr<XKIsoFaceData> isoFaceData;
};

// Planes.
class PALVEX_API RkXKPlane : public RkXKFace {
public:
    PALVEX_XK_SURFACE_KIND(RkXKPlane);

    // Zero for an iso plane whose rebuild takes it from the boundary.
    Point3 normal = Point3(0, 0, 0);
};

class PALVEX_API RkXKIsoPlane : public RkXKPlane {
public:
    PALVEX_XK_ISO_FACE(RkXKIsoPlane, RkXKPlane);
    // The unit normal (the surface's at the first coedge's start when none
    // is stored), its third component as the reader rebuilds it from the
    // first two and the sign, then the base preparation.
    bool PrepareFace(RkFace* face, std::uint8_t flag) override;
    PALVEX_XK_FACE_WRITE();
    // The normal (two doubles and the sign of the third), then the common part.
    PALVEX_XK_FACE_READ();
    // The plane through the start of coedge 0's edge with the stored normal;
    // a zero normal is taken from the first two coedges (negated for a first
    // loop against its surface) and stored. False, nothing attached, without
    // two coedges and their vertices, for a normal without direction, or
    // when no plane can be made.
    bool RebuildSurface(RkFace& face) override;
};

class PALVEX_API RkXKAnaPlane : public RkXKPlane {
public:
    PALVEX_XK_FACE(RkXKAnaPlane, RkXKPlane);
    // The unit normal (the surface's when none is stored), then the common
    // part.
    PALVEX_XK_FACE_WRITE();
    // The normal, then the common part.
    PALVEX_XK_FACE_READ();
    // The plane through the start of the first loop's first edge with the
    // stored normal. False, nothing attached, without loop, coedge or vertex,
    // for a normal without direction, or when no plane can be made.
    bool RebuildSurface(RkFace& face) override;
};

// The analytic cylinder and cone: their record is the common part, then
// point1 and point2 (compressed points); SetAxis copies the two, 0.
#define PALVEX_XK_AXIS_FACE(Class, Base)                                                                    \
    std::int32_t Set(const Point3& first, const Point3& second) noexcept { return SetAxis(first, second); } \
    std::int32_t SetAxis(const Point3& first, const Point3& second) noexcept;                               \
    PALVEX_XK_FACE(Class, Base);                                                                            \
    PALVEX_XK_FACE_WRITE();                                                                                 \
    PALVEX_XK_FACE_READ()

// Cylinders.
class PALVEX_API RkXKCylinder : public RkXKFace {
public:
    PALVEX_XK_SURFACE_KIND(RkXKCylinder);
};

class PALVEX_API RkXKIsoCylinder : public RkXKCylinder {
public:
    PALVEX_XK_ISO_FACE(RkXKIsoCylinder, RkXKCylinder);
    // A cylinder on the circle among the first two sides that bulges more
    // (or the only one), its axis along the other side's chord; an iso plane
    // without circle.
    bool RebuildSurface(RkFace& face) override;
};

class PALVEX_API RkXKAnaCylinder : public RkXKCylinder {
public:
    // SetAxis takes a point of the axis and its direction.
    PALVEX_XK_AXIS_FACE(RkXKAnaCylinder, RkXKCylinder);
    // A cylinder about point1 along point2, its radius the mean distance of
    // the coedges' start vertices from the axis, its seam away from the face.
    bool RebuildSurface(RkFace& face) override;

    Point3 point1 = Point3(0, 0, 0);
    Point3 point2 = Point3(0, 0, 0);
};

// Tori.
class PALVEX_API RkXKTorus : public RkXKFace {
public:
    PALVEX_XK_SURFACE_KIND(RkXKTorus);
};

class PALVEX_API RkXKIsoTorus : public RkXKTorus {
public:
    PALVEX_XK_ISO_FACE(RkXKIsoTorus, RkXKTorus);
    // On a torus (or a surface based on one): torusFlag from the first
    // coedge with a curve, which tells whether it follows u; then the base
    // preparation.
    bool PrepareFace(RkFace* face, std::uint8_t flag) override;
    PALVEX_XK_FACE_WRITE();
    // torusFlag (one bit), then the common part.
    PALVEX_XK_FACE_READ();
    // A torus on the parallel and the meridian among the first two sides;
    // an iso cone beside a line, an iso plane otherwise.
    bool RebuildSurface(RkFace& face) override;

    // Which of the first two sides is the parallel circle; set by the
    // writer's creator or by the read.
    std::uint8_t torusFlag = 0;
};

class PALVEX_API RkXKAnaTorus : public RkXKTorus {
public:
    PALVEX_XK_FACE(RkXKAnaTorus, RkXKTorus);
    // The centre, and the major and minor vectors: from the face's edges
    // (the major vector towards them, on the grid, its length |major|; the
    // minor one square to the axis and to it, its length |minor|), or as
    // given in keep-coded-geometry mode. False without coedges, for a single
    // coedge without 3D curve, and for parallel vectors (no axis).
    bool Prepare(RkFace* face, const Point3& centre, const Point3& major, const Point3& minor);
    PALVEX_XK_FACE_WRITE();
    // The common part, point1, point2, then point3: three doubles from 5298,
    // a compressed point below.
    PALVEX_XK_FACE_READ();
    // A torus about point1, its seam at point2's direction (before 5298
    // away from the face), R = |point2|, r = |point3|; a sphere of radius
    // |point3| when point2 is zero.
    bool RebuildSurface(RkFace& face) override;

    Point3 point1 = Point3(0, 0, 0);
    Point3 point2 = Point3(0, 0, 0);
    Point3 point3 = Point3(0, 0, 0);
    // Stored by the loop reader in a face all of whose loops are degenerate.
    Point3 degeneratePoint = Point3(0, 0, 0);
    std::uint8_t hasDegeneratePoint = 0;
    // The version of the stream the face was read from, which chooses the
    // rule of the seam direction: a process-wide value would be that of the
    // last header read, not of this stream. The written version for a face
    // the writer makes.
    std::uint32_t streamVersion = kRkgPrcVersion;
};

// Spheres.
class PALVEX_API RkXKSphere : public RkXKFace {
public:
    PALVEX_XK_SURFACE_KIND(RkXKSphere);
};

class PALVEX_API RkXKIsoSphere : public RkXKSphere {
public:
    PALVEX_XK_ISO_FACE(RkXKIsoSphere, RkXKSphere);
    // A sphere on the larger of the first two sides' circles; an iso plane
    // unless both are circles.
    bool RebuildSurface(RkFace& face) override;
};

class PALVEX_API RkXKAnaSphere : public RkXKSphere {
public:
    PALVEX_XK_FACE(RkXKAnaSphere, RkXKSphere);
    std::int32_t SetCentre(const Point3& centre) noexcept {
        point1 = centre;
        return 0;
    }
    PALVEX_XK_FACE_WRITE();
    // The common part, then the centre (a compressed point).
    PALVEX_XK_FACE_READ();
    // A sphere about point1 through the first coedge's start vertex, its
    // seam and poles away from the face, its normal pointing outwards.
    bool RebuildSurface(RkFace& face) override;

    // The centre.
    Point3 point1 = Point3(0, 0, 0);
};

// Cones.
class PALVEX_API RkXKCone : public RkXKFace {
public:
    PALVEX_XK_SURFACE_KIND(RkXKCone);
};

class PALVEX_API RkXKIsoCone : public RkXKCone {
public:
    PALVEX_XK_ISO_FACE(RkXKIsoCone, RkXKCone);
    // A cone on the reference circle among the first two sides, its angle
    // from the other side's ruling (a cylinder for a ruling along the axis),
    // bounded at its apex; an iso plane without circle.
    bool RebuildSurface(RkFace& face) override;
};

class PALVEX_API RkXKAnaCone : public RkXKCone {
public:
    PALVEX_XK_AXIS_FACE(RkXKAnaCone, RkXKCone);
    // A cone with its apex at point2, its section through the vertex
    // farthest from the apex, bounded at the apex; point1 becomes that
    // section's centre. A plane when the two points coincide.
    bool RebuildSurface(RkFace& face) override;

    Point3 point1 = Point3(0, 0, 0);
    Point3 point2 = Point3(0, 0, 0);
};

#undef PALVEX_XK_AXIS_FACE

// Extrusions, revolutions and sweeps: no type code on the stream, no rebuild.
class PALVEX_API RkXKSurfOfExtrusion : public RkXKFace {
public:
    PALVEX_XK_SURFACE_KIND(RkXKSurfOfExtrusion);
};

class PALVEX_API RkXKIsoSurfOfExtrusion : public RkXKSurfOfExtrusion {
public:
    PALVEX_XK_ISO_FACE(RkXKIsoSurfOfExtrusion, RkXKSurfOfExtrusion);
    bool PrepareFace(RkFace* face, std::uint8_t flag) override;
};

class PALVEX_API RkXKAnaSurfOfExtrusion : public RkXKSurfOfExtrusion {
public:
    PALVEX_XK_FACE(RkXKAnaSurfOfExtrusion, RkXKSurfOfExtrusion);
    // The common part, the profile (a curve record that must give a curve),
    // then point1.
    PALVEX_XK_FACE_READ();

    // The profile and the extrusion direction, as given. 0.
    std::int32_t Set(RkgCurve* curve, const Point3& direction) {
        profile = curve;
        point1 = direction;
        return 0;
    }
    // The exact profile the curve record delivered; counted, so that a body
    // that fails before anyone takes it frees it.
    RkgCountedPtr<RkgCurve> profile;
    Point3 point1 = Point3(0, 0, 0);
};

class PALVEX_API RkXKSurfOfRevolution : public RkXKFace {
public:
    PALVEX_XK_SURFACE_KIND(RkXKSurfOfRevolution);
};

class PALVEX_API RkXKIsoSurfOfRevolution : public RkXKSurfOfRevolution {
public:
    PALVEX_XK_ISO_FACE(RkXKIsoSurfOfRevolution, RkXKSurfOfRevolution);
    // A slot of its own that nothing in the compressed streams calls; false.
    virtual bool PrepareRevolution(void* object, std::uint8_t flag);
};

class PALVEX_API RkXKAnaSurfOfRevolution : public RkXKSurfOfRevolution {
public:
    PALVEX_XK_FACE(RkXKAnaSurfOfRevolution, RkXKSurfOfRevolution);
    // The common part, the profile, then point1 and point2.
    PALVEX_XK_FACE_READ();

    // The profile, the axis origin and direction, as given. 0.
    std::int32_t Set(RkgCurve* curve, const Point3& origin, const Point3& direction) {
        profile = curve;
        point1 = origin;
        point2 = direction;
        return 0;
    }
    // Counted, as for the extrusion.
    RkgCountedPtr<RkgCurve> profile;
    Point3 point1 = Point3(0, 0, 0);
    Point3 point2 = Point3(0, 0, 0);
};

class PALVEX_API RkXKSweep : public RkXKFace {
public:
    PALVEX_XK_SURFACE_KIND(RkXKSweep);
};

class PALVEX_API RkXKIsoSweep : public RkXKSweep {
public:
    PALVEX_XK_ISO_FACE(RkXKIsoSweep, RkXKSweep);
    bool PrepareFace(RkFace* face, std::uint8_t flag) override;
};

class PALVEX_API RkXKAnaSweep : public RkXKSweep {
public:
    PALVEX_XK_FACE(RkXKAnaSweep, RkXKSweep);
    // A sweep has no record: status 1, 0.
    PALVEX_XK_FACE_READ();
};

// B-spline faces. The same fields hold the writer's encoded form and the
// reader's decoded form; the decoded form keeps
// sum(multiplicitiesU) = controlPointCountU + degreeU + 1 (likewise for v),
// and controlPoints and a non-empty weights hold countU x countV entries,
// row-major (index i * controlPointCountV + j, i along u).
class PALVEX_API RkXKBSplineSurface : public RkXKFace {
public:
    PALVEX_XK_FACE(RkXKBSplineSurface, RkXKFace);
    // The B-spline surface of the decoded fields, attached to the face; no
    // domain of its own. False when the fields make no surface.
    bool RebuildSurface(RkFace& face) override;
    // Fills the encoded form from an exact B-spline surface, on the grid
    // t / 5 of the process-wide tolerance t. False, the face to be coded as
    // another kind, for another surface kind, a definition the record cannot
    // hold (degree above 30, more than 65535 knots, non-positive weights,
    // before 3098 non-uniform knots or weights), a knot merge that fails, or
    // control values whose magnitudes pass 30 bits.
    virtual bool EncodeSurface(const RkgSurface* surface);
    bool FitSurface(const RkgSurface* surface) { return EncodeSurface(surface); }
    // The plain B-spline face has no type code: nothing is written, 0.
    PALVEX_XK_FACE_WRITE();
    // The B-spline data alone, into the decoded form (the face arguments
    // are not used): the degrees, the knot multiplicities, the closure flags
    // from 5096, the control net, then from 3098 the knot values and the
    // weights. 1, or 0 with a status; what was read stays.
    PALVEX_XK_FACE_READ();

    std::uint32_t degreeU = 0;
    std::uint32_t degreeV = 0;
    RkgArray<Point3> controlPoints;
    // The residual code of each control point: the writer's, or as read.
    RkgArray<std::uint32_t> pointCodes;
    double maxBoundaryComponent = 0.0;
    double maxInteriorComponent = 0.0;
    std::uint32_t controlPointCountU = 0;
    std::uint32_t controlPointCountV = 0;
    RkgArray<std::uint32_t> multiplicitiesU;
    RkgArray<std::uint8_t> repeatFlagsU;
    RkgArray<std::uint32_t> multiplicitiesV;
    RkgArray<std::uint8_t> repeatFlagsV;
    // Writer: 0 uniform, 1 explicit intervals, 2 uniform with both end
    // intervals given.
    std::uint8_t knotModeU = 0;
    std::uint8_t knotModeV = 0;
    // Writer: the largest error of a normalised knot; reader: the step of
    // the knot values read.
    double knotToleranceU = 0.0;
    double knotToleranceV = 0.0;
    double maxKnotGapU = 0.0;
    double maxKnotGapV = 0.0;
    double knotStepU = 0.0;
    double knotStepV = 0.0;
    // Magnitude bits of a knot value; 31 means plain doubles.
    std::uint32_t knotBitsU = 0;
    std::uint32_t knotBitsV = 0;
    RkgArray<double> knotsU;
    RkgArray<double> knotsV;
    // Empty for a non-rational surface.
    RkgArray<double> weights;
    double weightStep = 0.0;
    double maxWeight = 0.0;
    std::uint32_t weightBits = 0;
    std::uint8_t closedU = 0;
    std::uint8_t closedV = 0;
};

// The residual codes of a net as read, kept on the surface a read built from
// it (additional-data key 10002, two bits a code), so that the surface of a
// read body is coded again as it was read: the points alone do not tell the
// codes, and a residual re-coded from the point would take another code (one
// read under code 3 may be shorter along the local normal, one of a single
// step may fall under the code 0 bound by a rounding), which moves the point
// and every prediction after it. Nothing for a surface that is not a
// B-spline surface of that many points.
PALVEX_API void KeepXKNetCodes(RkgSurface& surface, const RkgArray<std::uint32_t>& codes);
// The codes kept on the surface, one per control point; false when it keeps
// none (or not as many as it has points).
PALVEX_API bool KeptXKNetCodes(const RkgSurface& surface, RkgArray<std::uint32_t>& codes);

class PALVEX_API RkXKIsoBSplineSurface : public RkXKBSplineSurface {
public:
    RkXKIsoBSplineSurface() noexcept;
    ~RkXKIsoBSplineSurface() override;
    RKG_KIND(RkXKBSplineSurface);
    bool IsIsoFace() const override { return true; }
    // The read sets the surface itself: nothing to rebuild.
    bool RebuildSurface(RkFace& face) override;
    // The sides of a face of one loop of four coedges: a reference for an
    // edge another face codes, else a straight, circular or iso-parametric
    // kind (a circle of the side's curve or of the neighbour's UV curve), and
    // the corners between two new sides on the grid. False for another loop
    // shape, an edge without XK edge, a side whose edge another side of the
    // same loop codes (a reference the read could not resolve), a curve that
    // cannot be made, or a circle that cannot be coded. The flag is not used.
    bool PrepareFace(RkFace* face, std::uint8_t flag) override;
    // Type code 0 0111, then the iso B-spline record.
    PALVEX_XK_FACE_WRITE();
    // The base encoding, for a surface whose domain is its whole net only:
    // the read puts the sides on the bounds of the net.
    bool EncodeSurface(const RkgSurface* surface) override;
    // The face's senses and side code, the B-spline data, the four sides and
    // the corners between new sides; then the surface, and the loop with its
    // edges, vertices, UV segments and 3D curves. The face carries key 109
    // with the side code afterwards. 1, or 0 with a status; what was built
    // stays.
    PALVEX_XK_FACE_READ();

    // Per side k (coedge k, from corner k to corner k + 1): its start point,
    // its circle when it is one (owned), the index of an edge another face
    // already coded (0xFFFFFFFF for a new one), and its kind (0 straight,
    // 1 iso-parametric, 2 circle).
    Point3 cornerPoints[4];
    RkgCountedPtr<RkXKCurve> sideCircles[4];
    std::uint32_t sideEdgeIndices[4] = {0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu};
    std::uint16_t sideKinds[4] = {0, 0, 0, 0};
    // The boundary of side 0 is low + 2 high; ascending: side k + 1 lies on
    // the next boundary index.
    std::uint8_t firstBoundaryLowBit = 0;
    std::uint8_t firstBoundaryHighBit = 0;
    std::uint8_t ascendingBoundaries = 0;
};

class PALVEX_API RkXKAnaBSplineSurface : public RkXKBSplineSurface {
public:
    PALVEX_XK_FACE(RkXKAnaBSplineSurface, RkXKBSplineSurface);
    // Type code 0 1101, the common part, then the B-spline data.
    PALVEX_XK_FACE_WRITE();
    // The common part, then the B-spline data.
    PALVEX_XK_FACE_READ();
};

// Generic faces: the surface travels in the PRC surface form.
class PALVEX_API RkXKGenericFace : public RkXKFace {
public:
    PALVEX_XK_SURFACE_KIND(RkXKGenericFace);
};

class PALVEX_API RkXKAnaGenericFace : public RkXKGenericFace {
public:
    PALVEX_XK_FACE(RkXKAnaGenericFace, RkXKGenericFace);
    // The common part, then the surface: its own form below stream version
    // 6300, from 6300 its entity form (0 for none).
    PALVEX_XK_FACE_WRITE();
    // The common part, then the surface in the PRC surface form (from 6300
    // in its entity form). A null surface reads and leaves `surface` null.
    PALVEX_XK_FACE_READ();
    // Attaches `surface` (none when it is null); true.
    bool RebuildSurface(RkFace& face) override;

    // Counted on both sides, so a body that fails before its rebuild frees it.
    RkgCountedPtr<RkgSurface> surface;
};

// A new face object of the iso or analytic kind the id names, or null for
// any other id (the base kinds are never made by id).
PALVEX_API RkXKFace* CreateXKFace(std::uint32_t type);

// The part every face record shares after the kind's leading fields: the
// face's base data (below 5073; from 5073 the face joins the body writer's
// list, whose base data follow the body), its orientation bit, then an iso
// face's compact boundary from its iso data, or another face's loops of
// coedge curves. A singular loop travels, from 3098, as a line of no length
// at its vertex, set on the edge only while it is written. Bits with the
// reversed flag applied. 1, or 0 at the first field that fails.
PALVEX_API std::uint32_t WriteXKFaceCommon(RkXKFace& xk, RkFace* face, std::uint8_t sense, RkXKSerialization& writer,
                                           RkXKBrepDataWriter* brepWriter);
