// Canonical values of cones and tori. Every change of a radius's or an
// angle's sign is paid for in the surface's map or frame so that each face
// parameter still addresses the same point.

#include <cmath>

#include "brepservices/healer/RkBrepHealer.h"
#include "rkgeom/core/RkgAxis2Placement.h"
#include "rkgeom/core/RkgGeometryCodes.h"
#include "rkgeom/core/RkgParam.h"
#include "rkgeom/operations/RkgApproximationParameters.h"
#include "rkgeom/surfaces/RkgElementarySurface.h"
#include "rkgeom/surfaces/RkgSurfOfRevolution.h"
#include "topology/RkBrepData.h"
#include "topology/RkCoEdge.h"
#include "topology/RkFace.h"

namespace {

constexpr double kPi = 3.141592653589793;

// The 1D map feeding the kind's first (angle around the axis) or second
// implicit parameter, whichever caller direction that is.
RkgParam1d& ImplicitParam(RkgParam2d& param, bool first) {
    return first != param.IsUVSwapped() ? param.GetUParametrization() : param.GetVParametrization();
}

void AddToOffset(RkgParam1d& param, double shift) {
    param.SetCoefficients(param.GetCoefficient(), param.GetOffset() + shift);
}

// The angle s = a t + b replaced by c - s: the coefficient negated and the
// offset c - b, moved by whole turns to the one nearest b + c, so that an
// offset on a multiple of pi (the usual case) just moves by c.
void MirrorAngle(RkgParam1d& param, double c) {
    const double b = param.GetOffset();
    const double turns = std::round(b / kPi);
    param.SetCoefficients(-param.GetCoefficient(), c - b + 2.0 * kPi * turns);
}

// Major radius R -> -R with u + pi and v -> pi - v: the same points.
void FlipMajorRadius(RkgTorus& torus) {
    (void)torus.SetRadii(-torus.GetMajorRadius(), torus.GetMinorRadius());
    RkgParam2d& param = torus.EditParametrization();
    AddToOffset(ImplicitParam(param, true), kPi);
    MirrorAngle(ImplicitParam(param, false), kPi);
}

// Minor radius r -> -r with v + pi: the same points.
void FlipMinorRadius(RkgTorus& torus) {
    (void)torus.SetRadii(torus.GetMajorRadius(), -torus.GetMinorRadius());
    AddToOffset(ImplicitParam(torus.EditParametrization(), false), kPi);
}

RkgTorus* TorusOf(const RkFace& face) {
    RkgSurface* surface = face.Surface().GetPointer();
    return surface != nullptr && surface->IsOfType(RkgTypeTorus) ? static_cast<RkgTorus*>(surface) : nullptr;
}

RkgCone* ConeOf(const RkFace& face) {
    RkgSurface* surface = face.Surface().GetPointer();
    return surface != nullptr && surface->IsOfType(RkgTypeCone) ? static_cast<RkgCone*>(surface) : nullptr;
}

// The face's first coedge's UV curve at its middle: false without one.
bool ProbeMiddle(const RkFace& face, Point2& uv) {
    RkgArray<RkgCountedPtr<RkCoEdge>> coedges;
    face.GetCoEdges(coedges);
    if (coedges.size == 0 || coedges[0].GetPointer() == nullptr) {
        return false;
    }
    const RkgCurve* curve = coedges[0]->CurveUV().GetPointer();
    if (curve == nullptr) {
        return false;
    }
    const Interval range = curve->GetInterval();
    const double tolerance = 5e-9;
    Point3 point;
    if (curve->Evaluate((1.0 - 0.5) * range.min + 0.5 * range.max, 0, &tolerance, 1, &point) != 0) {
        return false;
    }
    uv = Point2(point.x, point.y);
    return true;
}

}  // namespace

std::int32_t RkBrepHealer::MakeTorusRadiiPositive(RkBrepData& data) {
    (void)data.UnshareGeometry(true, true);
    RkgArray<RkFace*> faces;
    data.GetFaces(faces, nullptr);
    for (std::uint32_t f = 0; f < faces.size; ++f) {
        RkgTorus* torus = faces[f] != nullptr ? TorusOf(*faces[f]) : nullptr;
        if (torus == nullptr) {
            continue;
        }
        if (torus->GetMinorRadius() < 0.0) {
            FlipMinorRadius(*torus);
        }
        if (torus->GetMajorRadius() < 0.0) {
            FlipMajorRadius(*torus);
        }
    }
    return 0;
}

std::int32_t RkBrepHealer::SetMinimumTorusMajorRadius(RkBrepData& data, double minimum) {
    RkgArray<RkFace*> faces;
    data.GetFaces(faces, nullptr);
    for (std::uint32_t f = 0; f < faces.size; ++f) {
        RkgTorus* torus = faces[f] != nullptr ? TorusOf(*faces[f]) : nullptr;
        if (torus != nullptr && std::fabs(torus->GetMajorRadius()) < minimum) {
            (void)torus->SetRadii(minimum, torus->GetMinorRadius());
        }
    }
    return 0;
}

std::int32_t RkBrepHealer::NormalizeCones(RkBrepData& data) {
    RkgArray<RkFace*> faces;
    data.GetFaces(faces, nullptr);
    for (std::uint32_t f = 0; f < faces.size; ++f) {
        RkFace* face = faces[f];
        RkgCone* cone = face != nullptr ? ConeOf(*face) : nullptr;
        if (cone == nullptr) {
            continue;
        }
        double radius = 0.0;
        double angle = 0.0;
        (void)cone->GetDefinition(radius, angle);
        // rho = r + v tan a: r, a -> -r, -a gives -rho, which half a turn of u
        // turns back.
        if (0.0 > radius) {
            radius = -radius;
            angle = -angle;
            AddToOffset(ImplicitParam(cone->EditParametrization(), true), kPi);
        }
        // tan has period pi: any whole number of half turns keeps the cone.
        while (angle < -kPi) {
            angle += 2.0 * kPi;
        }
        while (angle > kPi) {
            angle -= 2.0 * kPi;
        }
        if (angle > kPi / 2.0) {
            angle -= kPi;
        } else if (angle < -kPi / 2.0) {
            angle += kPi;
        }
        (void)cone->SetDefinition(radius, angle);
        // Nearly a plane on either side of pi/2 (an angle just above it is
        // stored just above -pi/2): the cone's values no longer say much.
        if (kPi / 2.0 - std::fabs(angle) < 0.0001) {
            RkgApproximationParameters parameters;
            parameters.keepParameters = 1;
            parameters.maxControlPoints[0] = 0;
            parameters.maxControlPoints[1] = 15;
            parameters.tolerance = data.GetTolerance();
            Box2 domain;
            face->GetUVDomain(domain);
            RkgCountedPtr<RkgSurface> converted;
            if (cone->ConvertToBSpline(&domain, parameters, nullptr, converted) == 0 &&
                converted.GetPointer() != nullptr) {
                face->SetSurface(converted);
            }
            continue;
        }
        if (0.0 > angle) {
            // The axis reversed (X kept, Y and Z opposite): u -> -u and
            // v -> -v in the implicit form give back every point.
            const RkgAxis2Placement* placement = cone->GetPlacement();
            RkgAxis2Placement frame = placement != nullptr ? *placement : RkgAxis2Placement();
            RkgAxis2Placement reversed;
            const Point3 y = frame.GetYDirection();
            (void)reversed.Initialize(frame.GetOrigin(), frame.GetXDirection(), Point3(-y.x, -y.y, -y.z), 0);
            (void)cone->SetPlacement(&reversed);
            (void)cone->SetDefinition(radius, -angle);
            RkgParam2d& param = cone->EditParametrization();
            MirrorAngle(ImplicitParam(param, true), 0.0);
            RkgParam1d& height = ImplicitParam(param, false);
            height.SetCoefficients(-height.GetCoefficient(), -height.GetOffset());
        }
    }
    return 0;
}

std::int32_t RkBrepHealer::NormalizeTori(RkBrepData& data) {
    RkgArray<RkFace*> faces;
    data.GetFaces(faces, nullptr);
    for (std::uint32_t f = 0; f < faces.size; ++f) {
        RkgTorus* torus = faces[f] != nullptr ? TorusOf(*faces[f]) : nullptr;
        if (torus == nullptr) {
            continue;
        }
        if (0.0 > torus->GetMinorRadius()) {
            FlipMinorRadius(*torus);
        }
        if (torus->GetMajorRadius() == 0.0 || !torus->FormTest()) {
            continue;
        }
        Point2 uv;
        if (!ProbeMiddle(*faces[f], uv)) {
            continue;
        }
        const bool inner = torus->PointSideTest(uv);
        if (inner == (torus->GetMajorRadius() > 0.0)) {
            FlipMajorRadius(*torus);
        }
    }
    return 0;
}
