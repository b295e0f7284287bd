// Face items of B-rep models: the curve of one edge of a face, or one face
// extracted on its own with, for a face bounded like a cylinder or cone, its
// first circle and the segment between the circle centres. Poly B-rep models
// answer with nothing.

#include <cmath>
#include <cstdio>

#include "base/RkString.h"
#include "base/RkTypeIds.h"
#include "geometry/RkBrepModel.h"
#include "geometry/RkCurve.h"
#include "geometry/RkNewPureFace.h"
#include "geometry/RkPolyBrepModel.h"
#include "legacy/RkBrepExtractParameters.h"
#include "legacy/extraction/RkFaceExtraction.h"
#include "rkgeom/core/RkgAxis2Placement.h"
#include "rkgeom/core/RkgGeometryCodes.h"
#include "rkgeom/core/RkgVectorHelpers.h"
#include "rkgeom/curves/RkgConic.h"
#include "rkgeom/curves/RkgLine.h"

namespace {

constexpr std::uint32_t kFailure = 0xFFFFFFFFu;

// Unit vector, or false for a zero or non-finite one.
bool Normalised(const Point3& v, Point3& out) {
    const double length = std::sqrt(Vector3Dot(v, v));
    if (!(length > 0.0) || !std::isfinite(length)) {
        return false;
    }
    out = Vector3Scale(v, 1.0 / length);
    return true;
}

// The line's unit direction as it runs between its ends, so that a placed
// line answers where it lies; an unbounded one answers its own direction.
bool LineDirection(const RkgLine& line, Point3& out) {
    const Interval range = line.GetInterval();
    Point3 a;
    Point3 b;
    if (std::isfinite(range.min) && std::isfinite(range.max) && range.max > range.min &&
        line.Evaluate(range.min, 0, nullptr, 0, &a) == 0 && line.Evaluate(range.max, 0, nullptr, 0, &b) == 0 &&
        Normalised(Vector3Difference(b, a), out)) {
        return true;
    }
    Point3 point;
    Point3 direction;
    return line.GetDefinition(point, direction) == 0 && Normalised(direction, out);
}

bool InBand(double value, double centre, double halfWidth) {
    return value >= centre - halfWidth && value <= centre + halfWidth;
}

}  // namespace

std::uint32_t AppendFaceAxisItems(const RkExtractedItems& edgeItems, double tolerance, RkExtractedItems& output) {
    const RkgCircle* circles[2] = {nullptr, nullptr};
    const RkgLine* lines[2] = {nullptr, nullptr};
    std::uint32_t circleCount = 0;
    std::uint32_t lineCount = 0;
    for (std::uint32_t i = 0; i < edgeItems.size && (circleCount < 2 || lineCount < 2); ++i) {
        const RkRepresentationItem* const item = edgeItems.data[i].GetPointer();
        if (item == nullptr || !item->IsOfType(kRkCurveType)) {
            continue;
        }
        const RkgCurve* const geometry = static_cast<const RkCurve*>(item)->GetCurve();
        if (geometry == nullptr) {
            continue;
        }
        if (geometry->GetType() == RkgTypeCircle && circleCount < 2) {
            circles[circleCount++] = static_cast<const RkgCircle*>(geometry);
        } else if (geometry->GetType() == RkgTypeLine && lineCount < 2) {
            lines[lineCount++] = static_cast<const RkgLine*>(geometry);
        }
    }
    if (circleCount < 2 || lineCount < 2) {
        return 0;
    }
    RkgAxis2Placement frames[2];
    Point3 normals[2];
    for (int k = 0; k < 2; ++k) {
        double radius = 0.0;
        if (circles[k]->GetDefinition(frames[k], radius) != 0 ||
            !Normalised(Vector3Cross(frames[k].GetXDirection(), frames[k].GetYDirection()), normals[k])) {
            return 0;
        }
    }
    // Opposite normals still make parallel circles.
    if (!InBand(std::fabs(Vector3Dot(normals[0], normals[1])), 1.0, 1e-12)) {
        return 0;
    }
    const Point3& cA = frames[0].GetOrigin();
    const Point3& cB = frames[1].GetOrigin();
    // Only coincident centres leave no axis: a horizontal axis has both
    // centres at one height and is as good as any other.
    Point3 axis;
    if (!(Point3Distance(cA, cB) > tolerance) || !Normalised(Vector3Difference(cB, cA), axis)) {
        return 0;
    }
    Point3 dA;
    Point3 dB;
    if (!LineDirection(*lines[0], dA) || !LineDirection(*lines[1], dB)) {
        return 0;
    }
    const double pA = std::fabs(Vector3Dot(dA, axis));
    const double pB = std::fabs(Vector3Dot(dB, axis));
    if (!InBand(pA, pB, 1e-5)) {
        return 0;
    }
    output.Append(RkgCountedPtr<RkRepresentationItem>(new RkCurve(const_cast<RkgCircle*>(circles[0]))));
    RkgCountedPtr<RkgCurve> segment;
    const std::int32_t status = MakeLineFromPoints(cB, cA, 3, segment);
    if (status != 0 || !segment) {
        return status != 0 ? static_cast<std::uint32_t>(status) : kFailure;
    }
    output.Append(RkgCountedPtr<RkRepresentationItem>(new RkCurve(segment.GetPointer())));
    return 0;
}

std::uint32_t RkBrepModel::ExtractFaceItems(const RkBrepExtractParameters& parameters, RkExtractedItems& output) {
    const std::int32_t face = parameters.FaceIndex;
    const std::int32_t loop = parameters.LoopIndex;
    const std::int32_t edge = parameters.EdgeIndex;
    if (face != -1 && loop != -1 && edge != -1) {
        const double tolerance = parameters.EdgeTolerance;
        RkCurve* made = nullptr;
        const std::uint32_t status = CreateCoEdgeCurve(face, loop, edge, &tolerance, made);
        if (status != 0) {
            if (made != nullptr) {
                RkgCountedPtr<RkCurve> release(made);
            }
            return status;
        }
        if (made != nullptr) {
            const RkgCountedPtr<RkRepresentationItem> held(made);
            if (GetCoordinateSystem() != nullptr) {
                made->AssignCoordinateSystem(GetCoordinateSystem());
            }
            // Fixed text, 0-based indices as the request gave them.
            char text[64];
            std::snprintf(text, sizeof text, "Edges 3d %d Loop %d", edge, loop);
            made->SetName(RkString(text));
            output.Append(held);
        }
        return 0;
    }
    if (face == -1 || loop != -1 || edge != -1) {
        return 0;
    }
    RkgCountedPtr<RkNewPureFace> reference;
    GetFace(reference, face);
    if (!reference) {
        return 200;
    }
    RkBrepModel* made = nullptr;
    const std::uint32_t status = CreateSubModel(face, made);
    if (status != 0) {
        return status;
    }
    if (made == nullptr) {
        return 200;
    }
    const RkgCountedPtr<RkBrepModel> sub(made);
    const double tolerance = GetTolerance();
    if (sub->Extract(RkExtractParameters(1, 1, 1, 0, 1), tolerance, output) != 0) {
        return kFailure;
    }
    if (output.size != 1) {
        return 0;
    }
    RkExtractedItems edges;
    if (sub->Extract(RkExtractParameters(1, 0, 0, 1, 0), tolerance, edges) != 0) {
        return kFailure;
    }
    if (edges.size < 3) {
        return 0;
    }
    return AppendFaceAxisItems(edges, tolerance, output);
}

std::uint32_t RkPolyBrepModel::ExtractFaceItems(const RkBrepExtractParameters& parameters,
                                                RkExtractedItems& output) {
    output.Clear();
    if (parameters.Mode != 1 && parameters.Mode != 3) {
        return kFailure;
    }
    // How a poly B-rep model would hand out one item per face is not settled:
    // the output stays empty.
    return 0;
}
