// The width estimate of a face from a tessellation of the face alone.

#include <cmath>

#include "geometry/RkBrepModel.h"
#include "tessellation/RkGraphicParameters.h"
#include "tessellation/containers/RkArrayOfTessData.h"
#include "tessellation/containers/RkPoolOfPoints.h"
#include "tessellation/containers/TriangleIndices.h"
#include "topology/RkBrepData.h"
#include "topology/RkFace.h"
#include "tessellation/stored/RkSolidFaceTessData.h"
#include "triangulation/face/TriangulateFace.h"

namespace {

// Estimates how wide a face is by tessellating a copy of it as a model of its own and dividing the
// area of the triangles by ten times the largest distance between points. The copy, the B-rep and
// the model built on it live only for the call. A result of -1 means that no estimate could be
// made.
constexpr std::uint32_t kTrimmedSurfaceSource = 1000058;

}  // namespace

double palvex::detail::WidthFromTriangles(const RkgArray<float>& coordinates,
                                          const RkgArray<TriangleIndices>& triangles) {
    // The index counts floats and points at x. The range test comes before the subtraction, which
    // would wrap in unsigned arithmetic: with 9 floats, index 6 is the last accepted, and 7 leaves
    // only 2.
    const auto point = [&coordinates](std::uint32_t index, double out[3]) {
        if (index >= coordinates.size || coordinates.size - index < 3) {
            return false;
        }
        for (int k = 0; k < 3; ++k) {
            out[k] = coordinates.data[index + k];
        }
        return true;
    };
    double area = 0.0;
    for (std::uint32_t i = 0; i < triangles.size; ++i) {
        double p[3][3];
        for (int c = 0; c < 3; ++c) {
            if (!point(triangles.data[i].corners[c].point, p[c])) {
                return -1.0;
            }
        }
        const double u[3] = {p[1][0] - p[0][0], p[1][1] - p[0][1], p[1][2] - p[0][2]};
        const double v[3] = {p[2][0] - p[0][0], p[2][1] - p[0][1], p[2][2] - p[0][2]};
        const double x = u[1] * v[2] - u[2] * v[1], y = u[2] * v[0] - u[0] * v[2], z = u[0] * v[1] - u[1] * v[0];
        // The length of the cross product is twice the triangle's area, so the sum is double the
        // face's area. A 3 by 4 rectangle gives 12 + 12 = 24, and with its diagonal of 5 the width
        // is 24 / 50 = 0.48.
        area += std::sqrt(x * x + y * y + z * z);
    }
    // Squared distances compared in floats over all pairs.
    float largest = 0.0f;
    const float* c = coordinates.data;
    // Takes in the whole pool, also points no triangle uses, and its cost grows with the square of
    // the point count.
    for (std::uint32_t i = 0; i + 2 < coordinates.size; i += 3) {
        for (std::uint32_t j = i + 3; j + 2 < coordinates.size; j += 3) {
            const float dx = c[i] - c[j], dy = c[i + 1] - c[j + 1], dz = c[i + 2] - c[j + 2];
            const float d2 = dx * dx + dy * dy + dz * dz;
            largest = d2 > largest ? d2 : largest;
        }
    }
    const double distance = std::sqrt(static_cast<double>(largest));
    // With no points, or all of them in one place, there is no distance to divide by.
    return distance > 0.0 ? area / (10.0 * distance) : -1.0;
}

double RkFace::EstimateWidth(std::uint8_t behaviour) const {
    // On a copy: the B-rep built around the face and its tessellation change
    // the topology they work on.
    RkFace* raw = nullptr;
    if (CopyTopology(raw) != 0 || raw == nullptr) {
        return -1.0;
    }
    // The counted pointers here and below hold each object, so that the early returns release what
    // was built so far.
    const RkgCountedPtr<RkFace> copy(raw);
    RkBrepData* data = nullptr;
    if (RkBrepData::CreateFromFace(copy, 2, nullptr, behaviour, data) != 0 || data == nullptr) {
        return -1.0;
    }
    const RkgCountedPtr<RkBrepData> heldData(data);
    RkBrepModel* model = nullptr;
    if (RkBrepModel::CreateFromBrepData(data, kTrimmedSurfaceSource, model) != 0 || model == nullptr) {
        return -1.0;
    }
    const RkgCountedPtr<RkBrepModel> heldModel(model);
    RkGraphicParameters parameters;
    parameters.Options |= 5;
    parameters.SizeToChordRatio = 500.0;
    parameters.Angle = 10.0;
    model->GetTessellation(parameters);
    // The B-rep was made from one face, so exactly one entry is expected; a null one means that
    // the face failed.
    const RkArrayOfTessData* results = parameters.Results.GetPointer();
    if (results == nullptr || results->Items.size != 1 || results->Items.data[0].IsNull() ||
        !results->Items.data[0]->IsOfType(kRkSolidFaceTessDataType) || copy->Surface().IsNull()) {
        return -1.0;
    }
    auto* face = static_cast<RkSolidFaceTessData*>(results->Items.data[0].GetPointer());
    if (TriangulateFace(face, *copy->Surface(), 0, 0, nullptr, nullptr, nullptr) != 0) {
        return -1.0;
    }
    const RkgArray<TriangleIndices> triangles(face->triangles);
    // A face with its own pool has its indices in that one; otherwise they refer to the pool
    // shared by the results.
    const RkPoolOfPoints* pool = face->pool ? face->pool.GetPointer() : results->PoolOfPoints.GetPointer();
    if (pool == nullptr) {
        return -1.0;
    }
    return palvex::detail::WidthFromTriangles(pool->Coordinates, triangles);
}
