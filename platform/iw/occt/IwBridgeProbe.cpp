#include "iw/geometry/IwBridgeProbe.h"

#include <type_traits>

#include <Extrema_ExtPC.hxx>
#include <Extrema_POnCurv.hxx>
#include <Geom2d_Curve.hxx>
#include <Geom_Curve.hxx>
#include <gp_Trsf.hxx>
#include <gp_Trsf2d.hxx>

#include "iw/occt/detail/IwOcctBridges.hxx"

namespace palvex::detail {

namespace {

template <class Bridge>
void EvaluateAll(const Bridge& bridge, const double* parameters, std::size_t count, std::uint32_t order,
                 IwVector3d* out) {
    const std::size_t stride = order + 1;
    for (std::size_t i = 0; i < count; ++i) {
        const double t = parameters[i];
        IwVector3d* row = out + stride * i;
        if constexpr (std::is_base_of_v<Adaptor3d_Curve, Bridge> || std::is_base_of_v<Geom_Curve, Bridge>) {
            gp_Pnt p;
            gp_Vec d1, d2, d3;
            switch (order) {
                case 0: bridge.D0(t, p); break;
                case 1: bridge.D1(t, p, d1); break;
                case 2: bridge.D2(t, p, d1, d2); break;
                default: bridge.D3(t, p, d1, d2, d3); break;
            }
            row[0] = IwFromXYZ(p.XYZ());
            const gp_Vec ds[] = {d1, d2, d3};
            for (std::uint32_t k = 1; k <= order; ++k)
                row[k] = k <= 3 ? IwFromXYZ(ds[k - 1].XYZ()) : IwFromXYZ(bridge.DN(t, static_cast<int>(k)).XYZ());
        } else {
            gp_Pnt2d p;
            gp_Vec2d d1, d2, d3;
            switch (order) {
                case 0: bridge.D0(t, p); break;
                case 1: bridge.D1(t, p, d1); break;
                case 2: bridge.D2(t, p, d1, d2); break;
                default: bridge.D3(t, p, d1, d2, d3); break;
            }
            row[0] = {p.X(), p.Y(), 0.0};
            const gp_Vec2d ds[] = {d1, d2, d3};
            for (std::uint32_t k = 1; k <= order; ++k) {
                const gp_Vec2d v = k <= 3 ? ds[k - 1] : bridge.DN(t, static_cast<int>(k));
                row[k] = {v.X(), v.Y(), 0.0};
            }
        }
    }
}

IwBridgeType TypeOf(GeomAbs_CurveType type) {
    return type == GeomAbs_BSplineCurve ? IwBridgeType::BSplineCurve : IwBridgeType::Other;
}

template <class Handle>
IwBridgeType TypeOfHandle(const Handle& h) {
    return h->DynamicType()->SubType("Geom_BSplineCurve") || h->DynamicType()->SubType("Geom2d_BSplineCurve") ||
                   h->DynamicType()->SubType("Geom_TrimmedCurve") || h->DynamicType()->SubType("Geom2d_TrimmedCurve")
               ? IwBridgeType::BSplineCurve
               : IwBridgeType::Other;
}

}  // namespace

std::uint32_t ProbeCurveBridge(const IwCurve& curve, IwCurveBridgeKind bridge, const double* parameters,
                               std::size_t count, std::uint32_t order, IwVector3d* out, IwBridgeType& type) {
    type = IwBridgeType::Other;
    if ((count != 0 && (parameters == nullptr || out == nullptr)) || order > 16) return 1007;
    return IwOcctBoundary([&]() -> std::uint32_t {
        switch (bridge) {
            case IwCurveBridgeKind::Adaptor3d: {
                const IwCurveAdaptor3d adaptor(curve);
                // As OpenCASCADE's algorithms call it: through the base.
                const Adaptor3d_Curve& base = adaptor;
                type = TypeOf(base.GetType());
                EvaluateAll(base, parameters, count, order, out);
                return 1000;
            }
            case IwCurveBridgeKind::Adaptor2d: {
                const IwCurveAdaptor2d adaptor(curve);
                const Adaptor2d_Curve2d& base = adaptor;
                type = TypeOf(base.GetType());
                EvaluateAll(base, parameters, count, order, out);
                return 1000;
            }
            case IwCurveBridgeKind::GeomCurve: {
                Handle(Geom_Curve) handle;
                const std::uint32_t status = IwMakeGeomCurve(curve, handle);
                if (status != 1000) return status;
                type = TypeOfHandle(handle);
                EvaluateAll(*handle, parameters, count, order, out);
                return 1000;
            }
            case IwCurveBridgeKind::Geom2dCurve: {
                Handle(Geom2d_Curve) handle;
                const std::uint32_t status = IwMakeGeom2dCurve(curve, handle);
                if (status != 1000) return status;
                type = TypeOfHandle(handle);
                EvaluateAll(*handle, parameters, count, order, out);
                return 1000;
            }
        }
        return 1007;
    });
}

std::uint32_t ProbeGeomCurveEdits(const IwCurve& curve, bool reverse, const IwProbeTransformation* transformation,
                                  const double* parameters, std::size_t count, double* images, IwVector3d* points,
                                  IwExtent1d& range) {
    range = IwExtent1d{};
    if (count != 0 && (parameters == nullptr || images == nullptr || points == nullptr)) return 1007;
    return IwOcctBoundary([&]() -> std::uint32_t {
        if (curve.GetDimension() == 3) {
            Handle(Geom_Curve) handle;
            const std::uint32_t status = IwMakeGeomCurve(curve, handle);
            if (status != 1000) return status;
            for (std::size_t i = 0; i < count; ++i)
                images[i] = reverse ? handle->ReversedParameter(parameters[i]) : parameters[i];
            if (reverse) handle->Reverse();
            if (transformation != nullptr) {
                const auto& r = transformation->rows;
                gp_Trsf trsf;
                trsf.SetValues(r[0][0], r[0][1], r[0][2], r[0][3], r[1][0], r[1][1], r[1][2], r[1][3], r[2][0],
                               r[2][1], r[2][2], r[2][3]);
                handle->Transform(trsf);
            }
            const Handle(Geom_Curve) copy = Handle(Geom_Curve)::DownCast(handle->Copy());
            range = {copy->FirstParameter(), copy->LastParameter()};
            EvaluateAll(*copy, images, count, 0, points);
            return 1000;
        }
        Handle(Geom2d_Curve) handle;
        const std::uint32_t status = IwMakeGeom2dCurve(curve, handle);
        if (status != 1000) return status;
        for (std::size_t i = 0; i < count; ++i)
            images[i] = reverse ? handle->ReversedParameter(parameters[i]) : parameters[i];
        if (reverse) handle->Reverse();
        if (transformation != nullptr) {
            const auto& r = transformation->rows;
            gp_Trsf2d trsf;
            trsf.SetValues(r[0][0], r[0][1], r[0][3], r[1][0], r[1][1], r[1][3]);
            handle->Transform(trsf);
        }
        const Handle(Geom2d_Curve) copy = Handle(Geom2d_Curve)::DownCast(handle->Copy());
        range = {copy->FirstParameter(), copy->LastParameter()};
        EvaluateAll(*copy, images, count, 0, points);
        return 1000;
    });
}

std::uint32_t ProbeCurveExtrema(const IwCurve& curve, const IwVector3d& point, IwTA<double>& parameters) {
    parameters.RemoveAll();
    return IwOcctBoundary([&]() -> std::uint32_t {
        const IwCurveAdaptor3d adaptor(curve);
        Extrema_ExtPC extrema(IwToPnt(point), adaptor, adaptor.FirstParameter(), adaptor.LastParameter(), 1e-10);
        if (!extrema.IsDone()) return 1001;
        for (int i = 1; i <= extrema.NbExt(); ++i) parameters.Add(extrema.Point(i).Parameter());
        return 1000;
    });
}

}  // namespace palvex::detail
