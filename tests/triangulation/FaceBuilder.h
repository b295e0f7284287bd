#pragma once
// Test support of the face driver: faces on the plane z = 0 built from
// closed UV point lists.

#include <cstdint>
#include <vector>

#include "rkgeom/core/RkgCountedPtr.h"
#include "tessellation/containers/RkPoolOfPoints.h"
#include "tessellation/stored/RkSolidFaceTessData.h"

namespace facetest {

struct UVPoint {
    double u;
    double v;
};

// A face on the plane z = 0 of a normal pool; loops are closed point lists
// split into two stripes that share their joint point.
class LoopFace {
   public:
    LoopFace() : pool(new RkNormalizedPoolOfPoints()), face(new RkSolidFaceTessData(pool.Get(), 1, 0xFFFF, 0xFFFF)) {}

    std::uint32_t Point(const UVPoint& p) {
        return pool->AddPoint(static_cast<float>(p.u), static_cast<float>(p.v), 0.0f);
    }

    static RkStripe* Stripe(const std::vector<std::uint32_t>& indices, const std::vector<UVPoint>& uv) {
        auto* s = new RkStripe();
        for (std::size_t i = 0; i < indices.size(); ++i) {
            s->pointIndices.Append(indices[i]);
            s->uvs.Append({static_cast<float>(uv[i].u), static_cast<float>(uv[i].v)});
        }
        return s;
    }

    void AddLoop(const std::vector<UVPoint>& corners, std::uint8_t flag) {
        std::vector<std::uint32_t> index;
        for (const UVPoint& p : corners) {
            index.push_back(Point(p));
        }
        const std::size_t half = corners.size() / 2;
        std::vector<std::uint32_t> i1(index.begin(), index.begin() + static_cast<long>(half) + 1);
        std::vector<UVPoint> u1(corners.begin(), corners.begin() + static_cast<long>(half) + 1);
        std::vector<std::uint32_t> i2(index.begin() + static_cast<long>(half), index.end());
        std::vector<UVPoint> u2(corners.begin() + static_cast<long>(half), corners.end());
        i2.push_back(index[0]);
        u2.push_back(corners[0]);
        RkArrayOfStripes loop;
        loop.stripes.Append(RkgCountedPtr<RkStripe>(Stripe(i1, u1)));
        loop.stripes.Append(RkgCountedPtr<RkStripe>(Stripe(i2, u2)));
        face->loopStripes.Append(loop);
        face->loopFlags.Append(flag);
    }

    RkgCountedPtr<RkNormalizedPoolOfPoints> pool;
    RkgCountedPtr<RkSolidFaceTessData> face;
};

inline std::vector<UVPoint> Rectangle(double u0, double v0, double u1, double v1) {
    return {{u0, v0}, {u1, v0}, {u1, v1}, {u0, v1}};
}

}  // namespace facetest
