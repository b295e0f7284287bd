#include <cmath>

#include "brepservices/uvtools/RkUVTools.h"
#include "rkgeom/core/RkStrongAssertFailed.h"
#include "rkgeom/core/RkgAxis2Placement.h"
#include "rkgeom/core/RkgBoxHelpers.h"
#include "rkgeom/core/RkgGeometryCodes.h"
#include "rkgeom/curves/RkgGeometry.h"
#include "topology/RkBrepData.h"
#include "topology/RkFace.h"
#include "topology/RkTopoContext.h"

namespace {

constexpr double kTwoPi = 6.283185307179586476925286766559;
constexpr double kPi = 3.14159265358979323846;
// Closure of B-spline surfaces without a context to ask.
constexpr double kDefaultClosure = 0.001;

// One direction of a face's surface as the shift sees it.
struct PeriodicDirection {
    bool periodic = false;
    double period = 0.0;
    double lo = 0.0;
    double hi = 0.0;
};

// The periodic rules of a surface kind, the domain's ranges replaced by the
// canonical one of an angular direction. Kinds other than B-spline and
// parametrised surfaces stay unhandled.
void DirectionsOf(const RkgSurface& surface, double closure, PeriodicDirection& u, PeriodicDirection& v) {
    const Box2 domain = surface.GetDomain();
    u.lo = domain.min.x;
    u.hi = domain.max.x;
    v.lo = domain.min.y;
    v.hi = domain.max.y;
    if (surface.IsOfType(RkgTypeBSplineSurface)) {
        u.periodic = surface.IsClosed(1, closure);
        u.period = u.hi - u.lo;
        v.periodic = surface.IsClosed(0, closure);
        v.period = v.hi - v.lo;
        return;
    }
    if (!surface.IsOfType(RkgTypeParamSurface)) {
        return;
    }
    const RkgParam2d& param = static_cast<const RkgParamSurface&>(surface).GetParametrization();
    const RkgParam1d& pu = param.GetUParam();
    const RkgParam1d& pv = param.GetVParam();
    if (pu.IsOfType(RkgTypePeriodicParam1d) && pu.IsPeriodic()) {
        u.periodic = true;
        u.period = pu.GetPeriod();
    }
    if (pv.IsOfType(RkgTypePeriodicParam1d) && pv.IsPeriodic()) {
        v.periodic = true;
        v.period = pv.GetPeriod();
    }
    if (pu.IsOfType(RkgTypeAngleParam1d)) {
        u = PeriodicDirection{true, kTwoPi, 0.0, kTwoPi};
    }
    if (pv.IsOfType(RkgTypeAngleParam1d)) {
        const bool centred = surface.IsOfType(RkgTypeTorus) || surface.IsOfType(RkgTypeSphere);
        v = centred ? PeriodicDirection{true, kTwoPi, -kPi, kPi} : PeriodicDirection{true, kTwoPi, 0.0, kTwoPi};
    }
}

bool Usable(const PeriodicDirection& direction) {
    return direction.periodic && direction.period > 0.0 && std::isfinite(direction.period);
}

// The whole periods that bring m into [lo, hi]: floor((m - lo) / P) P
// taken away, then one period back when that overshoots hi (a window
// narrower than its period). 0 for a value that is already inside or is
// not finite, so that no loop can run away.
double ShiftInto(const PeriodicDirection& direction, double m) {
    if (!Usable(direction) || !std::isfinite(m) || !std::isfinite(direction.lo) || !std::isfinite(direction.hi)) {
        return 0.0;
    }
    if (m >= direction.lo && m <= direction.hi) {
        return 0.0;
    }
    const double turns = std::floor((m - direction.lo) / direction.period);
    if (!std::isfinite(turns)) {
        return 0.0;
    }
    double shift = -turns * direction.period;
    if (m + shift > direction.hi) {
        shift -= direction.period;
    }
    return std::isfinite(shift) ? shift : 0.0;
}

}  // namespace

Point3& Box3Center(const Box3& box, Point3& out) {
    out = Point3(0.5 * (box.min.x + box.max.x), 0.5 * (box.min.y + box.max.y), 0.5 * (box.min.z + box.max.z));
    return out;
}

std::int32_t RkUVTools::TranslateUVCurves(RkBrepData& data) {
    RkBrepData::FaceList faces;
    std::int32_t status = data.GetFaces(faces, nullptr);
    if (status != 0) {
        return status;
    }
    const RkTopoContext* context = data.TopoContext().GetPointer();
    const double closure = context != nullptr ? context->GetTolerance() : kDefaultClosure;
    for (std::uint32_t f = 0; f < faces.size; ++f) {
        const RkFace& face = palvex::detail::NonNull(faces.data[f].GetPointer());
        const RkgSurface* surface = face.Surface().GetPointer();
        if (surface == nullptr) {
            continue;
        }
        PeriodicDirection u, v;
        DirectionsOf(*surface, closure, u, v);
        if (!Usable(u) && !Usable(v)) {
            continue;
        }
        RkgArray<RkgCountedPtr<RkCoEdge>> coedges;
        status = face.GetCoEdges(coedges);
        if (status != 0) {
            return status;
        }
        for (std::uint32_t i = 0; i < coedges.size; ++i) {
            RkCoEdge& coedge = palvex::detail::NonNull(coedges.data[i].GetPointer());
            RkgCurve* curve = coedge.CurveUV().GetPointer();
            if (curve == nullptr) {
                continue;
            }
            Box3 box;
            status = curve->GetExtent(curve->GetInterval(), box);
            if (status != 0) {
                return status;
            }
            Point3 m;
            Box3Center(box, m);
            const double du = ShiftInto(u, m.x);
            const double dv = ShiftInto(v, m.y);
            if (du == 0.0 && dv == 0.0) {
                continue;
            }
            // A curve other holders share moves for this coedge alone.
            if (curve->GetReferenceCount() > 1) {
                RkgCountedPtr<RkgCurve> own;
                status = curve->Clone(own);
                if (status != 0) {
                    return status;
                }
                coedge.SetCurveUV(own.GetPointer());
                curve = own.GetPointer();
            }
            RkgAxis2Placement shift;
            status = shift.Initialize(Point3(du, dv, 0), Point3(1, 0, 0), Point3(0, 1, 0), 0);
            if (status == 0) {
                status = curve->Transform(shift, nullptr);
            }
            if (status != 0) {
                return status;
            }
        }
    }
    return 0;
}

std::int32_t RkUVTools::TrimSurfaces(RkBrepData& data, std::uint8_t restrictParametrization) {
    // Every face its own surface first, so that a trim reaches no other
    // face; a failed copy leaves that surface shared and trimmed by its
    // last face.
    data.MakeGeometryUnique(1, 1);
    RkBrepData::FaceList faces;
    const std::int32_t status = data.GetFaces(faces, nullptr);
    if (status != 0) {
        return status;
    }
    std::int32_t result = 0;
    for (std::uint32_t f = 0; f < faces.size; ++f) {
        RkFace& face = palvex::detail::NonNull(faces.data[f].GetPointer());
        RkgSurface* surface = face.Surface().GetPointer();
        if (surface == nullptr) {
            continue;
        }
        Box2 domain;
        face.GetUVDomain(domain);
        const Box2 own = surface->GetDomain();
        if (Box2Contains(domain, own, false)) {
            continue;
        }
        if (surface->SetDomain(domain) != 0) {
            result = -1;
        }
        if (restrictParametrization != 0 && surface->IsOfType(RkgTypeParamSurface) &&
            surface->RestrictParametrization(domain) != 0) {
            result = -1;
        }
        face.UpdateLoops();
    }
    return result;
}
