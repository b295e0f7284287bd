#include "serialization/compressed/faces/RkXKFaces.h"

#include "base/RkXKTypeIds.h"
#include "serialization/core/RkXKDeserialization.h"
#include "topology/RkFace.h"

// Each class answers its own id and asks its base for the rest of the chain.
#define PALVEX_XK_KIND(Class, Base, Id)                                                   \
    Class::~Class() = default;                                                            \
    std::uint32_t Class::GetType() const { return Id; }                                   \
    bool Class::IsOfType(std::uint32_t type) const { return type == Id || Base::IsOfType(type); }

XKIsoFaceData::XKIsoFaceData(std::uint8_t faceSense, std::uint8_t loopSense, RkXKCurve* curve0, RkXKCurve* curve1,
                             std::uint32_t edgeIndex2, std::uint32_t edgeIndex3, const Point3* cornerPoint)
    : faceSense(faceSense),
      loopSense(loopSense),
      edgeIndex2(edgeIndex2),
      edgeIndex3(edgeIndex3),
      curve0(curve0),
      curve1(curve1),
      cornerPoint(cornerPoint != nullptr ? std::make_unique<Point3>(*cornerPoint) : nullptr) {}

XKIsoFaceData::~XKIsoFaceData() = default;

RkXKFace::RkXKFace() noexcept = default;

RkXKFace::~RkXKFace() = default;

std::uint32_t RkXKFace::GetType() const { return kRkXKFaceType; }

bool RkXKFace::IsOfType(std::uint32_t type) const { return type == kRkXKFaceType || RkTarget::IsOfType(type); }

PALVEX_XK_KIND(RkXKPlane, RkXKFace, kRkXKPlaneType)
PALVEX_XK_KIND(RkXKIsoPlane, RkXKPlane, kRkXKIsoPlaneType)
PALVEX_XK_KIND(RkXKAnaPlane, RkXKPlane, kRkXKAnaPlaneType)
PALVEX_XK_KIND(RkXKCylinder, RkXKFace, kRkXKCylinderType)
PALVEX_XK_KIND(RkXKIsoCylinder, RkXKCylinder, kRkXKIsoCylinderType)
PALVEX_XK_KIND(RkXKAnaCylinder, RkXKCylinder, kRkXKAnaCylinderType)
PALVEX_XK_KIND(RkXKTorus, RkXKFace, kRkXKTorusType)
PALVEX_XK_KIND(RkXKIsoTorus, RkXKTorus, kRkXKIsoTorusType)
PALVEX_XK_KIND(RkXKAnaTorus, RkXKTorus, kRkXKAnaTorusType)
PALVEX_XK_KIND(RkXKSphere, RkXKFace, kRkXKSphereType)
PALVEX_XK_KIND(RkXKIsoSphere, RkXKSphere, kRkXKIsoSphereType)
PALVEX_XK_KIND(RkXKAnaSphere, RkXKSphere, kRkXKAnaSphereType)
PALVEX_XK_KIND(RkXKCone, RkXKFace, kRkXKConeType)
PALVEX_XK_KIND(RkXKIsoCone, RkXKCone, kRkXKIsoConeType)
PALVEX_XK_KIND(RkXKAnaCone, RkXKCone, kRkXKAnaConeType)
PALVEX_XK_KIND(RkXKSurfOfExtrusion, RkXKFace, kRkXKSurfOfExtrusionType)
PALVEX_XK_KIND(RkXKIsoSurfOfExtrusion, RkXKSurfOfExtrusion, kRkXKIsoSurfOfExtrusionType)
PALVEX_XK_KIND(RkXKAnaSurfOfExtrusion, RkXKSurfOfExtrusion, kRkXKAnaSurfOfExtrusionType)
PALVEX_XK_KIND(RkXKSurfOfRevolution, RkXKFace, kRkXKSurfOfRevolutionType)
PALVEX_XK_KIND(RkXKIsoSurfOfRevolution, RkXKSurfOfRevolution, kRkXKIsoSurfOfRevolutionType)
PALVEX_XK_KIND(RkXKAnaSurfOfRevolution, RkXKSurfOfRevolution, kRkXKAnaSurfOfRevolutionType)
PALVEX_XK_KIND(RkXKSweep, RkXKFace, kRkXKSweepType)
PALVEX_XK_KIND(RkXKIsoSweep, RkXKSweep, kRkXKIsoSweepType)
PALVEX_XK_KIND(RkXKAnaSweep, RkXKSweep, kRkXKAnaSweepType)
PALVEX_XK_KIND(RkXKBSplineSurface, RkXKFace, kRkXKBSplineSurfaceType)
PALVEX_XK_KIND(RkXKIsoBSplineSurface, RkXKBSplineSurface, kRkXKIsoBSplineSurfaceType)
PALVEX_XK_KIND(RkXKAnaBSplineSurface, RkXKBSplineSurface, kRkXKAnaBSplineSurfaceType)
PALVEX_XK_KIND(RkXKGenericFace, RkXKFace, kRkXKGenericFaceType)
PALVEX_XK_KIND(RkXKAnaGenericFace, RkXKGenericFace, kRkXKAnaGenericFaceType)

#undef PALVEX_XK_KIND

// The base kinds have no rebuild: the caller fails the face or the body.
bool RkXKPlane::RebuildSurface(RkFace&) { return false; }
bool RkXKCylinder::RebuildSurface(RkFace&) { return false; }
bool RkXKTorus::RebuildSurface(RkFace&) { return false; }
bool RkXKSphere::RebuildSurface(RkFace&) { return false; }
bool RkXKCone::RebuildSurface(RkFace&) { return false; }
bool RkXKSurfOfExtrusion::RebuildSurface(RkFace&) { return false; }
bool RkXKSurfOfRevolution::RebuildSurface(RkFace&) { return false; }
bool RkXKSweep::RebuildSurface(RkFace&) { return false; }
bool RkXKIsoBSplineSurface::RebuildSurface(RkFace&) { return false; }
bool RkXKGenericFace::RebuildSurface(RkFace&) { return false; }

bool RkXKIsoSurfOfExtrusion::PrepareFace(RkFace*, std::uint8_t) { return false; }
bool RkXKIsoSweep::PrepareFace(RkFace*, std::uint8_t) { return false; }
bool RkXKIsoSurfOfRevolution::PrepareRevolution(void*, std::uint8_t) { return false; }

std::uint32_t RkXKAnaSweep::Read(RkXKDeserialization& stream, RkXKBrepDataReader*, RkFace*, std::uint8_t*) {
    stream.SetInputStatus(1);
    return 0;
}

std::int32_t RkXKAnaCylinder::SetAxis(const Point3& point, const Point3& vector) noexcept {
    point1 = point;
    point2 = vector;
    return 0;
}

std::int32_t RkXKAnaCone::SetAxis(const Point3& first, const Point3& second) noexcept {
    point1 = first;
    point2 = second;
    return 0;
}

RkXKFace* CreateXKFace(std::uint32_t type) {
    switch (type) {
        case kRkXKIsoPlaneType: return new RkXKIsoPlane();
        case kRkXKAnaPlaneType: return new RkXKAnaPlane();
        case kRkXKIsoCylinderType: return new RkXKIsoCylinder();
        case kRkXKAnaCylinderType: return new RkXKAnaCylinder();
        case kRkXKIsoTorusType: return new RkXKIsoTorus();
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
        case kRkXKIsoBSplineSurfaceType: return new RkXKIsoBSplineSurface();
        case kRkXKAnaBSplineSurfaceType: return new RkXKAnaBSplineSurface();
        case kRkXKAnaGenericFaceType: return new RkXKAnaGenericFace();
        default: return nullptr;
    }
}
