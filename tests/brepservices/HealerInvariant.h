#pragma once
// The check that a repair moved no point of any face: the 3D images of a
// 5 x 5 grid over every face's UV domain and of 11 points of every coedge's
// UV curve, taken before and compared after. Grid points are compared as
// sets (a repair may mirror or reorder the domain, so the grid maps onto
// itself in another order); UV-curve points are compared at the same curve
// parameters, since the repairs transform UV curves without reparametrising
// them. Distances are relative to the size of the point (at least 1).

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgBox.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/core/RkgPoint.h"
#include "rkgeom/core/RkgVectorHelpers.h"
#include "rkgeom/curves/RkgGeometry.h"
#include "topology/RkBrepData.h"

namespace palvex::test {

class HealerInvariant {
public:
    static constexpr int kGrid = 5;
    static constexpr int kCurvePoints = 11;

    explicit HealerInvariant(RkBrepData& data) { Take(data, faces_); }

    // Every face of the data still holds its grid points and every UV curve
    // its points, within the tolerance.
    ::testing::AssertionResult Holds(RkBrepData& data, double tolerance = 1e-9) const {
        std::vector<FaceImage> now;
        Take(data, now);
        if (now.size() != faces_.size()) {
            return ::testing::AssertionFailure() << "face count " << now.size() << " != " << faces_.size();
        }
        for (std::size_t f = 0; f < faces_.size(); ++f) {
            const FaceImage& before = faces_[f];
            const FaceImage& after = now[f];
            if (before.grid.size() != after.grid.size()) {
                return ::testing::AssertionFailure() << "face " << f << ": the grid could not be evaluated";
            }
            for (std::size_t i = 0; i < before.grid.size(); ++i) {
                if (!Contains(after.grid, before.grid[i], tolerance) || !Contains(before.grid, after.grid[i], tolerance)) {
                    const Point3& p = before.grid[i];
                    return ::testing::AssertionFailure() << "face " << f << ": grid point " << i << " ("
                                                         << p.x << ", " << p.y << ", " << p.z << ") moved";
                }
            }
            if (before.curves.size() != after.curves.size()) {
                return ::testing::AssertionFailure() << "face " << f << ": coedge count changed";
            }
            for (std::size_t c = 0; c < before.curves.size(); ++c) {
                const std::vector<Point3>& a = before.curves[c];
                const std::vector<Point3>& b = after.curves[c];
                if (a.empty()) {
                    continue;  // no UV curve before: nothing to keep
                }
                if (a.size() != b.size()) {
                    return ::testing::AssertionFailure() << "face " << f << ", coedge " << c << ": UV curve lost";
                }
                for (std::size_t i = 0; i < a.size(); ++i) {
                    if (!Near(a[i], b[i], tolerance)) {
                        return ::testing::AssertionFailure()
                               << "face " << f << ", coedge " << c << ": point " << i << " moved by "
                               << Point3Distance(a[i], b[i]);
                    }
                }
            }
        }
        return ::testing::AssertionSuccess();
    }

    // The number of grid points taken over all faces (a check that there was
    // something to compare).
    std::size_t GridPointCount() const {
        std::size_t n = 0;
        for (const FaceImage& face : faces_) {
            n += face.grid.size();
        }
        return n;
    }
    std::size_t CurvePointCount() const {
        std::size_t n = 0;
        for (const FaceImage& face : faces_) {
            for (const std::vector<Point3>& curve : face.curves) {
                n += curve.size();
            }
        }
        return n;
    }

private:
    struct FaceImage {
        std::vector<Point3> grid;
        std::vector<std::vector<Point3>> curves;
    };

    static bool Near(const Point3& a, const Point3& b, double tolerance) {
        const double size = std::max({1.0, std::fabs(a.x), std::fabs(a.y), std::fabs(a.z)});
        return Point3Distance(a, b) <= tolerance * size;
    }
    static bool Contains(const std::vector<Point3>& points, const Point3& p, double tolerance) {
        return std::any_of(points.begin(), points.end(), [&](const Point3& q) { return Near(p, q, tolerance); });
    }

    static void Take(RkBrepData& data, std::vector<FaceImage>& out) {
        out.clear();
        RkgArray<RkFace*> faces;
        data.GetFaces(faces, nullptr);
        const double evalTolerance = 5e-9;
        for (std::uint32_t f = 0; f < faces.size; ++f) {
            FaceImage image;
            const RkFace& face = *faces[f];
            const RkgSurface* surface = face.Surface().GetPointer();
            if (surface != nullptr) {
                Box2 domain;
                face.GetUVDomain(domain);
                for (int i = 0; i < kGrid; ++i) {
                    for (int j = 0; j < kGrid; ++j) {
                        const Point2 uv(domain.min.x + (domain.max.x - domain.min.x) * i / (kGrid - 1),
                                        domain.min.y + (domain.max.y - domain.min.y) * j / (kGrid - 1));
                        Point3 p;
                        if (surface->Evaluate(uv, 0, &evalTolerance, 1, &p) == 0) {
                            image.grid.push_back(p);
                        }
                    }
                }
            }
            RkgArray<RkgCountedPtr<RkCoEdge>> coedges;
            face.GetCoEdges(coedges);
            for (std::uint32_t c = 0; c < coedges.size; ++c) {
                std::vector<Point3> points;
                const RkgCurve* uvCurve = coedges[c]->CurveUV().GetPointer();
                if (uvCurve != nullptr && surface != nullptr) {
                    const Interval range = uvCurve->GetInterval();
                    for (int i = 0; i < kCurvePoints; ++i) {
                        const double t = range.min + (range.max - range.min) * i / (kCurvePoints - 1);
                        Point3 uv;
                        Point3 p;
                        if (uvCurve->Evaluate(t, 0, &evalTolerance, 1, &uv) == 0 &&
                            surface->Evaluate(Point2(uv.x, uv.y), 0, &evalTolerance, 1, &p) == 0) {
                            points.push_back(p);
                        }
                    }
                }
                image.curves.push_back(points);
            }
            out.push_back(image);
        }
    }

    std::vector<FaceImage> faces_;
};

}  // namespace palvex::test
