/*
 * Converts a surface and its UV curve to kit objects, lets the kit trace the 3D curve over the
 * range and converts the result back. A stage runs only when the one before it succeeded, and
 * scoped holders release references and kit objects on each return path.
 */
#include "RkEvaluators/RkCurveOnSurfaceApproximation.h"

#include "iw/geometry/IwCurve.h"
#include "iw/geometry/IwSurface.h"
#include "iw/rk/IwRkConversions.h"
#include "iw/rk/IwRkReport.h"
#include "iw/rk/IwRkSurfaceConversions.h"
#include "rkgeom/curves/RkgGeometry.h"

namespace {

// One reference on a caller's object for the call, taken away again without
// deleting: the caller may hold it uncounted.
template <class T>
class Held {
public:
    // The const is cast away because counting writes to the object. Without this reference, the
    // last counted pointer made by Get could delete an object the caller still uses.
    explicit Held(const T& object) : object(const_cast<T&>(object)) { this->object.AddReference(); }
    ~Held() { object.RemoveReference(); }
    Held(const Held&) = delete;
    Held& operator=(const Held&) = delete;
    RkgCountedPtr<T> Get() const { return RkgCountedPtr<T>(&object); }

private:
    T& object;
};

// A kit object made for the call.
template <class T>
struct KitOwned {
    T* object = nullptr;
    KitOwned() = default;
    KitOwned(const KitOwned&) = delete;
    KitOwned& operator=(const KitOwned&) = delete;
    // The object stays null when the call meant to fill it makes nothing. Copying is deleted
    // because two owners would destroy the same object twice.
    ~KitOwned() {
        if (object != nullptr) {
            object->Destroy(1);
        }
    }
};

}  // namespace

std::int32_t ApproximateCurveOnSurface(const RkgSurface& surface, const RkgCurve& uvCurve, const Interval& range,
                                       double tolerance, RkgCountedPtr<RkgCurve>& out) {
    out = nullptr;
    const Held<RkgSurface> heldSurface(surface);
    const Held<RkgCurve> heldCurve(uvCurve);
    // Locals are destroyed in reverse order, so the kit objects go while their source geometry is
    // still held.
    KitOwned<IwSurface> kitSurface;
    std::int32_t status = ConvertRkgSurfaceToKit(heldSurface.Get(), false, false, &kitSurface.object);
    if (status != 0) {
        return status;
    }
    KitOwned<IwCurve> kitUV;
    status = ConvertRkgCurveToKit(heldCurve.Get(), true, &kitUV.object);
    if (status != 0) {
        return status;
    }
    IwExtent1d extent;
    KitExtent1dFromInterval(extent, range);
    double error = 0.0;
    KitOwned<IwCurve> traced;
    const std::uint32_t made =
        kitSurface.object->CreateCurveFromUVCurve(CurrentKitContext(), kitSurface.object->GetNaturalUVDomain(),
                                                  *kitUV.object, extent, tolerance, &error, traced.object);
    // Success needs both the status 1000 and a curve; otherwise the kit's status is reported and
    // the caller gets -1.
    if (made != 1000 || traced.object == nullptr) {
        palvex::ReportKitStatus(made, "RkCurveOnSurfaceApproximation", __LINE__, nullptr);
        return -1;
    }
    return ConvertKitCurveToRkg(traced.object, out);
}
