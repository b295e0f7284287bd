/*
 * Supplies the small out-of-line bodies of the compressed face classes and the factory that makes
 * a face object from a type id. Two macros stamp out destructors and kind tests; the base kinds
 * stamped with the surface-kind macro also get a rebuild that answers false, which a variant
 * inherits unless it overrides it. A reader or writer starts from CreateXKFace, fills the object
 * through its Read, PrepareFace or setters, and asks for the surface through RebuildSurface. Kinds
 * without a usable record stop that path early by returning false or 0.
 */
#include "serialization/compressed/faces/RkXKFaces.h"

#include "base/RkXKTypeIds.h"
#include "streaming/RkXKDeserialization.h"
#include "topology/RkFace.h"

// The members PALVEX_XK_FACE declares: the destructor and the kind test.
#define PALVEX_XK_DEFINE_FACE(Class, typeId) \
    Class::~Class() = default;               \
    RKG_DEFINE_KIND(Class, typeId)

// A surface kind's base class also refuses the rebuild: the caller fails the
// face or the body.
#define PALVEX_XK_DEFINE_SURFACE_KIND(Class, typeId) \
    PALVEX_XK_DEFINE_FACE(Class, typeId)             \
    bool Class::RebuildSurface(RkFace&) { return false; }

// The corner is copied, so the caller's pointer need only live through the call, while the two
// curves are held by counted pointers. Inside the initialiser `cornerPoint` means the parameter,
// not the member; null leaves the member empty. Nothing here checks that a corner comes only with
// both edge indices at 0xFFFFFFFF: the caller keeps that rule.
XKIsoFaceData::XKIsoFaceData(std::uint8_t faceSense, std::uint8_t loopSense, RkXKCurve* curve0, RkXKCurve* curve1,
                             std::uint32_t edgeIndex2, std::uint32_t edgeIndex3, const Point3* cornerPoint)
    : faceSense(faceSense),
      loopSense(loopSense),
      edgeIndex2(edgeIndex2),
      edgeIndex3(edgeIndex3),
      curve0(curve0),
      curve1(curve1),
      cornerPoint(cornerPoint != nullptr ? std::make_unique<Point3>(*cornerPoint) : nullptr) {}

// The members clean up in reverse order of declaration: the corner is deleted first, then the
// references to curve1 and curve0 are dropped.
XKIsoFaceData::~XKIsoFaceData() = default;

RkXKFace::RkXKFace() noexcept = default;

RkXKFace::~RkXKFace() = default;

// Uses the bare kind macro because the destructor is already defined above; PALVEX_XK_DEFINE_FACE
// would define it a second time.
RKG_DEFINE_KIND(RkXKFace, kRkXKFaceType)

PALVEX_XK_DEFINE_SURFACE_KIND(RkXKPlane, kRkXKPlaneType)
PALVEX_XK_DEFINE_FACE(RkXKIsoPlane, kRkXKIsoPlaneType)
PALVEX_XK_DEFINE_FACE(RkXKAnaPlane, kRkXKAnaPlaneType)
PALVEX_XK_DEFINE_SURFACE_KIND(RkXKCylinder, kRkXKCylinderType)
PALVEX_XK_DEFINE_FACE(RkXKIsoCylinder, kRkXKIsoCylinderType)
PALVEX_XK_DEFINE_FACE(RkXKAnaCylinder, kRkXKAnaCylinderType)
PALVEX_XK_DEFINE_SURFACE_KIND(RkXKTorus, kRkXKTorusType)
PALVEX_XK_DEFINE_FACE(RkXKIsoTorus, kRkXKIsoTorusType)
PALVEX_XK_DEFINE_FACE(RkXKAnaTorus, kRkXKAnaTorusType)
PALVEX_XK_DEFINE_SURFACE_KIND(RkXKSphere, kRkXKSphereType)
PALVEX_XK_DEFINE_FACE(RkXKIsoSphere, kRkXKIsoSphereType)
PALVEX_XK_DEFINE_FACE(RkXKAnaSphere, kRkXKAnaSphereType)
PALVEX_XK_DEFINE_SURFACE_KIND(RkXKCone, kRkXKConeType)
PALVEX_XK_DEFINE_FACE(RkXKIsoCone, kRkXKIsoConeType)
PALVEX_XK_DEFINE_FACE(RkXKAnaCone, kRkXKAnaConeType)
PALVEX_XK_DEFINE_SURFACE_KIND(RkXKSurfOfExtrusion, kRkXKSurfOfExtrusionType)
PALVEX_XK_DEFINE_FACE(RkXKIsoSurfOfExtrusion, kRkXKIsoSurfOfExtrusionType)
PALVEX_XK_DEFINE_FACE(RkXKAnaSurfOfExtrusion, kRkXKAnaSurfOfExtrusionType)
PALVEX_XK_DEFINE_SURFACE_KIND(RkXKSurfOfRevolution, kRkXKSurfOfRevolutionType)
PALVEX_XK_DEFINE_FACE(RkXKIsoSurfOfRevolution, kRkXKIsoSurfOfRevolutionType)
PALVEX_XK_DEFINE_FACE(RkXKAnaSurfOfRevolution, kRkXKAnaSurfOfRevolutionType)
PALVEX_XK_DEFINE_SURFACE_KIND(RkXKSweep, kRkXKSweepType)
PALVEX_XK_DEFINE_FACE(RkXKIsoSweep, kRkXKIsoSweepType)
PALVEX_XK_DEFINE_FACE(RkXKAnaSweep, kRkXKAnaSweepType)
PALVEX_XK_DEFINE_FACE(RkXKBSplineSurface, kRkXKBSplineSurfaceType)
PALVEX_XK_DEFINE_FACE(RkXKIsoBSplineSurface, kRkXKIsoBSplineSurfaceType)
PALVEX_XK_DEFINE_FACE(RkXKAnaBSplineSurface, kRkXKAnaBSplineSurfaceType)
PALVEX_XK_DEFINE_SURFACE_KIND(RkXKGenericFace, kRkXKGenericFaceType)
PALVEX_XK_DEFINE_FACE(RkXKAnaGenericFace, kRkXKAnaGenericFaceType)

#undef PALVEX_XK_DEFINE_SURFACE_KIND
#undef PALVEX_XK_DEFINE_FACE

// The read sets the surface itself.
bool RkXKIsoBSplineSurface::RebuildSurface(RkFace&) { return false; }

// Replaces the base preparation, so the boundary is not analysed and isoFaceData stays as it was,
// although IsIsoFace answers true.
bool RkXKIsoSurfOfExtrusion::PrepareFace(RkFace*, std::uint8_t) { return false; }
bool RkXKIsoSweep::PrepareFace(RkFace*, std::uint8_t) { return false; }
// This is a separate virtual, not an override of PrepareFace: a revolution still runs the RkXKFace
// preparation, unlike the iso extrusion and the iso sweep.
bool RkXKIsoSurfOfRevolution::PrepareRevolution(void*, std::uint8_t) { return false; }

// Leaves the face and `sense` untouched, so a caller must test the result before using the sense.
std::uint32_t RkXKAnaSweep::Read(RkXKDeserialization& stream, RkXKBrepDataReader*, RkFace*, std::uint8_t*) {
    stream.SetInputStatus(1);
    return 0;
}

// The analytic cylinder and cone keep the two axis values as given.
#define PALVEX_XK_DEFINE_SET_AXIS(Class)                                              \
    std::int32_t Class::SetAxis(const Point3& first, const Point3& second) noexcept { \
        point1 = first;                                                               \
        point2 = second;                                                              \
        return 0;                                                                     \
    }

// Neither value is normalised or checked, and the rebuilds read them differently: for the cylinder
// point2 is a direction, for the cone it is the apex. SetAxis((0,0,0), (0,0,5)) thus keeps a
// cylinder direction of length 5, but puts a cone's apex at z = 5.
PALVEX_XK_DEFINE_SET_AXIS(RkXKAnaCylinder)
PALVEX_XK_DEFINE_SET_AXIS(RkXKAnaCone)

#undef PALVEX_XK_DEFINE_SET_AXIS

RkXKFace* CreateXKFace(std::uint32_t type) {
    // The result is a bare pointer to a new object that the caller must take charge of. Fields
    // hold their in-class defaults until a read or a setter fills them.
    switch (type) {
        case kRkXKIsoPlaneType: return new RkXKIsoPlane();
        // The normal starts at zero, which the iso plane's rebuild replaces from the boundary but
        // this kind's rebuild refuses, so it must be set first.
        case kRkXKAnaPlaneType: return new RkXKAnaPlane();
        case kRkXKIsoCylinderType: return new RkXKIsoCylinder();
        case kRkXKAnaCylinderType: return new RkXKAnaCylinder();
        case kRkXKIsoTorusType: return new RkXKIsoTorus();
        // streamVersion starts at the written version; a face from a stream before 5298 needs that
        // stream's version stored, or its rebuild applies the wrong seam rule.
        case kRkXKAnaTorusType: return new RkXKAnaTorus();
        case kRkXKIsoSphereType: return new RkXKIsoSphere();
        case kRkXKAnaSphereType: return new RkXKAnaSphere();
        case kRkXKIsoConeType: return new RkXKIsoCone();
        case kRkXKAnaConeType: return new RkXKAnaCone();
        case kRkXKIsoSurfOfExtrusionType: return new RkXKIsoSurfOfExtrusion();
        case kRkXKAnaSurfOfExtrusionType: return new RkXKAnaSurfOfExtrusion();
        case kRkXKIsoSurfOfRevolutionType: return new RkXKIsoSurfOfRevolution();
        case kRkXKAnaSurfOfRevolutionType: return new RkXKAnaSurfOfRevolution();
        case kRkXKIsoSweepType: return new RkXKIsoSweep();
        case kRkXKAnaSweepType: return new RkXKAnaSweep();
        // Its four side edge indices start at 0xFFFFFFFF, so a side counts as a new edge until a
        // reference is stored.
        case kRkXKIsoBSplineSurfaceType: return new RkXKIsoBSplineSurface();
        case kRkXKAnaBSplineSurfaceType: return new RkXKAnaBSplineSurface();
        // The generic kind has no iso variant. With `surface` still null its rebuild attaches
        // nothing and yet succeeds.
        case kRkXKAnaGenericFaceType: return new RkXKAnaGenericFace();
        // Base kind ids such as kRkXKPlaneType or kRkXKBSplineSurfaceType also end here, so a
        // caller must test for null before using the face.
        default: return nullptr;
    }
}
