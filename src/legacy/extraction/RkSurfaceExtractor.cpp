/*
 * Turns a surface's type code into the matching recogniser, hands it the caller's arguments
 * through its public fields and runs it once. The recognisers' Extract methods build geometry and
 * pass it to the Create helpers, which place it, name it and append it to the shared Results list.
 * A box projection helper gives two points on an axis, for sizing what is drawn along it. The
 * fields must be filled before Extract runs, since the constructors take no arguments.
 */
#include "legacy/extraction/RkSurfaceExtractor.h"

#include <cmath>

#include "base/RkString.h"
#include "base/output/RkMessageText.h"
#include "geometry/RkCurve.h"
#include "geometry/RkPoint.h"
#include "geometry/RkRepresentationItem.h"
#include "rkgeom/core/RkgBoxHelpers.h"
#include "rkgeom/core/RkgGeometryCodes.h"
#include "rkgeom/curves/RkgGeometry.h"
#include "rkgeom/curves/RkgLine.h"

RkSurfaceExtractor::~RkSurfaceExtractor() = default;

void RkSurfaceExtractor::Create(RkRepresentationItem* entity, const char16_t* key, const char16_t* text,
                                bool onlyIfUnnamed) const {
    // Taken before anything else, so that an entity made with new has an owner: with Results null
    // this is its last reference, and it is freed on return.
    const RkgCountedPtr<RkRepresentationItem> held(entity);
    entity->SetCoordinateSystem(CoordinateSystem);
    // A null text leaves the name alone even when a key is given.
    if (text != nullptr && (!onlyIfUnnamed || !entity->HasName())) {
        entity->SetName(RkString(key != nullptr ? GetMsgText(key, text) : text));
    }
    if (Results != nullptr) {
        Results->Append(held);
    }
}

void RkSurfaceExtractor::CreateCurve(const RkgCountedPtr<RkgCurve>& curve, const char16_t* key, const char16_t* text,
                                     bool onlyIfUnnamed) const {
    // A null curve is dropped without a signal, so a recogniser that requires the curve has to
    // test it itself.
    if (curve) {
        Create(new RkCurve(curve.GetPointer()), key, text, onlyIfUnnamed);
    }
}

bool RkSurfaceExtractor::CreateLine(const Point3& a, const Point3& b, const char16_t* key,
                                    const char16_t* text) const {
    RkgCountedPtr<RkgCurve> line;
    if (MakeLineFromPoints(a, b, 3, line) != 0 || !line) {
        return false;
    }
    CreateCurve(line, key, text);
    return true;
}

void RkSurfaceExtractor::CreatePoint(const Point3& point, const char16_t* key, const char16_t* text) const {
    Create(new RkPoint(point), key, text);
}

// Surface, Results and Box are kept as plain pointers; what they point to must outlive the run.
RkSurfaceExtractor* CreateSurfaceExtractor(const RkgSurface* surface, double tolerance,
                                           RkCoordinateSystem* coordinateSystem, RkSurfaceExtractorResults* results,
                                           const Box3* const* box) {
    if (surface == nullptr) {
        return nullptr;
    }
    RkSurfaceExtractor* made = nullptr;
    switch (surface->GetType()) {
        case RkgTypePlane: made = new RkgPlaneExtractor; break;
        case RkgTypeCone: made = new RkgConeExtractor; break;
        case RkgTypeCylinder: made = new RkgCylinderExtractor; break;
        case RkgTypeTorus: made = new RkgTorusExtractor; break;
        case RkgTypeSphere: made = new RkgSphereExtractor; break;
        case RkgTypeBSplineSurface: made = new RkgBSplineSurfaceExtractor; break;
        case RkgTypeSurfOfRevolution: made = new RkgSurfOfRevolutionExtractor; break;
        case RkgTypeOffsetSurface: made = new RkgOffsetSurfaceExtractor; break;
        case RkgTypeSurfOfExtrusion: made = new RkgSurfOfExtrusionExtractor; break;
        case RkgTypeBlendSurface: made = new RkgBlendXtExtractor; break;
        case RkgTypeBlend01Surface: made = new RkgBlendProeNeuExtractor; break;
        case RkgTypeRuledSurface: made = new RkgRuledSurfaceExtractor; break;
        case RkgTypePipeSurface: made = new RkgPipeExtractor; break;
        case RkgTypeFilletSurface: made = new RkgGenericFilletCatiaExtractor; break;
        // Returns before anything is allocated, so an unlisted kind leaves nothing to free.
        default: return nullptr;
    }
    made->Surface = surface;
    made->Tolerance = tolerance;
    made->CoordinateSystem = coordinateSystem;
    made->Results = results;
    // Either level of the box pointer may be null; both end as no box.
    made->Box = box != nullptr ? *box : nullptr;
    return made;
}

std::uint32_t RunSurfaceExtractor(const RkgSurface* surface, double tolerance, RkCoordinateSystem* coordinateSystem,
                                  RkSurfaceExtractorResults* results, const Box3* const* box,
                                  std::uint8_t axisOption) {
    // The extractor arrives with count 0; this pointer becomes its owner and frees it on every
    // return below.
    const RkgCountedPtr<RkSurfaceExtractor> extractor(
        CreateSurfaceExtractor(surface, tolerance, coordinateSystem, results, box));
    if (!extractor) {
        return 0xFFFFFFFFu;
    }
    if (axisOption != 0) {
        extractor->AxisOption = 1;
    }
    return extractor->Extract();
}

// With origin (0,0,0), direction (0,0,1) and a box from z = -3 to z = 2, the squared distances are
// 9 and 4: far becomes (0,0,-3) and near (0,0,2), although they lie on opposite sides of the
// origin.
std::uint32_t ProjectBoxOnAxis(const Box3* box, const Point3& origin, const Point3& direction, Point3& near,
                               Point3& far) {
    // No box, or one with a max below its min, has no corner to project.
    Point3 corners[8];
    if (box == nullptr || Box3Corners(*box, corners) != 0) {
        return 0;
    }
    // Only a distance above zero sets far, so it keeps the caller's value when every corner
    // projects onto the origin itself; near is set in that case.
    double largest = 0.0;
    double smallest = 9e99;
    for (const Point3& corner : corners) {
        double t = 0.0;
        // A corner that can't be projected is left out; the others still count.
        if (RkgProjectPointOnLine(origin, direction, corner, t) != 0) {
            continue;
        }
        const Point3 projected(origin.x + direction.x * t, origin.y + direction.y * t, origin.z + direction.z * t);
        const double dx = projected.x - origin.x;
        const double dy = projected.y - origin.y;
        const double dz = projected.z - origin.z;
        // The squared distance orders the corners as the distance would, without a root.
        const double d = dx * dx + dy * dy + dz * dz;
        if (d > largest) {
            far = projected;
            largest = d;
        }
        if (d < smallest) {
            near = projected;
            smallest = d;
        }
    }
    return 0;
}
