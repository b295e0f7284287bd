#pragma once
// Small helpers the toolkit operation tests share: owners that destroy the
// curves and surfaces an operation hands back, points read with the success
// code checked, and the gap between a 3D curve and the surface at its UV
// curves.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

#include "iw/core/IwTA.h"
#include "iw/geometry/IwCurve.h"
#include "iw/geometry/IwSurface.h"

namespace iwcheck {

// Destroys the toolkit object it holds.
template <class T>
struct Own {
    T* p;
    explicit Own(T* p = nullptr) : p(p) {}
    Own(const Own&) = delete;
    Own& operator=(const Own&) = delete;
    ~Own() {
        if (p != nullptr) p->Destroy(1);
    }
    T* operator->() const { return p; }
    T& operator*() const { return *p; }
};

// The UV curves an operation returns, destroyed with the holder.
struct UVCurves {
    IwTA<IwCurve*> list;
    UVCurves() = default;
    UVCurves(const UVCurves&) = delete;
    UVCurves& operator=(const UVCurves&) = delete;
    ~UVCurves() { Clear(); }
    void Clear() {
        for (std::uint32_t i = 0; i < list.GetSize(); ++i) list[i]->Destroy(1);
        list.RemoveAll();
    }
};

inline IwVector3d At(const IwCurve& c, double t) {
    IwVector3d p{};
    EXPECT_EQ(c.EvaluatePoint(t, p), 1000u);
    return p;
}

inline IwVector3d At(const IwSurface& s, double u, double v) {
    IwVector3d p{};
    EXPECT_EQ(s.EvaluatePoint({u, v}, p), 1000u);
    return p;
}

// The largest distance between the curve at 200 parameters of the interval
// and the surface at the UV curve whose interval holds the parameter; HUGE_VAL
// where no UV curve holds it or an evaluation fails.
inline double Gap(const IwSurface& surface, const IwCurve& curve, const IwExtent1d& over,
                  const IwTA<IwCurve*>& uv) {
    double worst = 0;
    for (int i = 0; i < 200; ++i) {
        const double t = over.min + over.GetLength() * (i + 0.5) / 200;
        const IwCurve* piece = nullptr;
        for (std::uint32_t k = 0; k < uv.GetSize(); ++k)
            if (uv[k]->GetInterval().Contains(t, 1e-12)) piece = uv[k];
        if (piece == nullptr) return HUGE_VAL;
        IwVector3d p{}, q{}, s{};
        if (curve.EvaluatePoint(t, p) != 1000 || piece->EvaluatePoint(t, q) != 1000 ||
            surface.EvaluatePoint({q.x, q.y}, s) != 1000)
            return HUGE_VAL;
        worst = std::fmax(worst, (p - s).Length());
    }
    return worst;
}

}  // namespace iwcheck
