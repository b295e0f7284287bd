/*
 * Manages a scene's display settings: plain values and style lists are copied directly, while
 * lights, camera, rotation centre and clipping planes are duplicated object by object. Copy
 * construction and assignment share one helper that only adds, so assignment empties the owned
 * members first. Clipping planes are looked up by index, with a shared default plane built on
 * demand.
 */
#include "visual/RkSceneDisplayParameters.h"

#include "base/hooks/RkLoadTimeGlobal.h"
#include "base/util/RkNumericHelpers.h"
#include "base/RkTypeIds.h"
#include "rkgeom/core/RkStrongAssertFailed.h"
#include "rkgeom/core/RkgCountedPtr.h"

namespace {

constexpr std::uint32_t kScenePRCType = 741;

// An owned-pointer array copies nothing in: grow by an empty slot, then
// hand the object to it.
template <class T>
std::uint32_t AppendOwned(RkgArray<RkgOwnedPtr<T>>& array, T* object) {
    const std::uint32_t index = array.Append(RkgOwnedPtr<T>());
    array.data[index] = object;
    return index;
}

}  // namespace

RkSceneDisplayParameters::RkSceneDisplayParameters(const RkSceneDisplayParameters& other)
    : RkPRCBase(other),
      active(other.active),
      secondFlag(other.secondFlag),
      backgroundStyle(other.backgroundStyle),
      defaultStyle(other.defaultStyle),
      stylesPerType(other.stylesPerType),
      types(other.types) {
    CopyOwnedMembers(other);
}

RkSceneDisplayParameters& RkSceneDisplayParameters::operator=(const RkSceneDisplayParameters& other) {
    // Without this test, the clearing below would destroy the source's own lights and planes
    // before they were copied.
    if (this == &other) {
        return *this;
    }
    RkPRCBase::operator=(other);
    active = other.active;
    secondFlag = other.secondFlag;
    backgroundStyle = other.backgroundStyle;
    defaultStyle = other.defaultStyle;
    stylesPerType = other.stylesPerType;
    types = other.types;
    lights.Clear();
    camera = nullptr;
    rotationCenter.reset();
    clippingPlanes.Clear();
    CopyOwnedMembers(other);
    return *this;
}

RkSceneDisplayParameters::~RkSceneDisplayParameters() {
    // The rotation centre goes before the planes here; implicit destruction, in reverse order of
    // declaration, would release the planes first.
    rotationCenter.reset();
    clippingPlanes.Clear();
    camera = nullptr;
    lights.Clear();
}

// An absent camera or centre is left alone, so the target must hold none beforehand or the old one
// would remain.
void RkSceneDisplayParameters::CopyOwnedMembers(const RkSceneDisplayParameters& other) {
    for (std::uint32_t i = 0; i < other.lights.size; ++i) {
        // Empty slots are skipped and later lights move up: light, empty, light becomes two
        // entries, the last at index 1.
        if (const RkLight* light = other.lights.data[i].Get()) {
            // The clone has count 0, so the slot takes it over instead of cloning again.
            AppendOwned(lights, light->Clone());
        }
    }
    if (other.camera) {
        camera = new RkCamera(*other.camera);
    }
    if (other.rotationCenter) {
        rotationCenter = std::make_unique<Point3>(*other.rotationCenter);
    }
    for (std::uint32_t i = 0; i < other.clippingPlanes.size; ++i) {
        if (const RkgPlane* plane = other.clippingPlanes.data[i].Get()) {
            AddClippingPlane(*plane);
        }
    }
}

RKG_DEFINE_KIND(RkSceneDisplayParameters, kRkSceneDisplayParametersType)

std::uint32_t RkSceneDisplayParameters::GetPRCType() const { return kScenePRCType; }

void RkSceneDisplayParameters::AddLight(RkLight* light) {
    if (light != nullptr) {
        AppendOwned(lights, light);
    }
}

void RkSceneDisplayParameters::SetRotationCenter(const double* center) {
    rotationCenter.reset();
    if (center != nullptr) {
        rotationCenter = std::make_unique<Point3>(center[0], center[1], center[2]);
    }
}

std::uint32_t RkSceneDisplayParameters::AddClippingPlane(const RkgPlane& plane) {
    return AppendOwned(clippingPlanes, new RkgPlane(plane));
}

namespace {

constinit palvex::detail::LoadTimeGlobal<RkgCountedPtr<RkgSurface>> defaultClippingPlane;

const RkgPlane& DefaultClippingPlane() {
    if (!defaultClippingPlane.IsBuilt()) {
        RkgAxis2Placement placement;
        RkgCountedPtr<RkgSurface> plane;
        // Failure raises before anything is kept, so a later call tries again.
        if (MakePlane(Frame3InitDefault(placement), plane) != 0 || plane.IsNull()) {
            RaiseStrongAssert();
        }
        defaultClippingPlane.Build(palvex::detail::LibraryCleanups(), plane);
    }
    // The cast is unchecked and relies on MakePlane having made a plane.
    return static_cast<const RkgPlane&>(*defaultClippingPlane.Get());
}

}  // namespace

const RkgPlane& RkSceneDisplayParameters::GetClippingPlane(std::int32_t index) const {
    // Tested before the cast to unsigned, which would turn -1 into 4294967295 and answer the
    // default plane. With two planes, index 1 is the scene's own and 2 the default.
    if (index < 0) {
        RaiseStrongAssert();
    }
    if (static_cast<std::uint32_t>(index) < clippingPlanes.size) {
        return *clippingPlanes.data[index];
    }
    return DefaultClippingPlane();
}
