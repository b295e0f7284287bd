/*
 * Grows one box in stages, each run when the stages before it do not suffice. A pass over the
 * loops of the faces adds vertex points and edge-curve boxes, and leaves one coedge per edge in a
 * map where the curve gives no usable box; the next stage samples the UV curves of those coedges.
 * Surfaces follow when the caller wants them or the edges gave nothing, and a second surface pass
 * handles a box that is still empty or a point. An item that cannot be evaluated adds nothing, and
 * the result is still 0.
 */
#include "topology/operations/ComputeBrepDataBox.h"

#include <cmath>

#include "base/util/PointerMap.h"
#include "base/util/RkMapPtrToPtr.h"
#include "rkgeom/core/RkStrongAssertFailed.h"
#include "rkgeom/core/RkgBoxHelpers.h"
#include "rkgeom/core/RkgVectorHelpers.h"
#include "rkgeom/surfaces/RkgBSplineSurface.h"
#include "topology/RkBrepData.h"
#include "topology/swap/RkInMemoryStateGuard.h"

namespace {

using palvex::detail::NonNull;

// These two markers share the edgeState map with surface type numbers, so they must differ from
// the types GetType returns for surfaces; a type equal to the first would make its edges look
// finished.
constexpr std::uintptr_t kCurveBoxTaken = 15030;
constexpr std::uintptr_t kEdgeNotSeen = 15031;
constexpr std::uint32_t kBSplineSurfaceType = 15002;
constexpr std::uint32_t kConeType = 15033;
constexpr std::uint32_t kCylinderType = 15034;
constexpr std::uint32_t kUnboxedCurveType = 14322;
constexpr double kParameterTolerance = 5e-9;

std::uintptr_t Key(const void* item) { return reinterpret_cast<std::uintptr_t>(item); }

std::uint32_t SurfacePriority(std::uintptr_t type) {
    switch (type) {
        case 15002:
            return 10;
        case 15037:
            return 50;
        case 15039:
            return 100;
        default:
            return 1;
    }
}

// Ties go to the coedge already chosen, because the comparison holds for equal ranks. A coedge on
// type 15002 (rank 10) gives way to one on type 15037 (rank 50), but not to one of rank 1.
bool HasPriorityOver(std::uintptr_t a, std::uintptr_t b) { return SurfacePriority(a) >= SurfacePriority(b); }

// A box around a single point passes, since min equals max there.
bool IsValid(const Box3& box) { return box.max.x >= box.min.x && box.max.y >= box.min.y && box.max.z >= box.min.z; }

void AddPoint(Box3& box, const Point3& point) { Box3AddPoint(box, point, true); }

// The edge pass: vertices, then the curve box of each edge; edges without a
// usable curve box get the coedge that will sample them.
void AddEdges(const RkgArray<RkFace*>& faces, Box3& box, RkMapPtrToPtr& chosen) {
    palvex::detail::PointerMap doneVertices;
    palvex::detail::PointerMap edgeState;
    for (std::uint32_t f = 0; f < faces.size; ++f) {
        const RkFace* const face = faces.data[f];
        if (face == nullptr || face->Surface().IsNull()) {
            continue;
        }
        const std::uintptr_t surfaceType = face->Surface()->GetType();
        for (std::uint32_t l = 0; l < face->Loops().size; ++l) {
            const RkLoop& loop = NonNull(face->Loops().data[l].GetPointer());
            for (std::uint32_t c = 0; c < loop.CoEdges().size; ++c) {
                RkCoEdge& coedge = NonNull(loop.CoEdges().data[c].GetPointer());
                const RkEdge& edge = NonNull(coedge.Edge().GetPointer());
                std::uintptr_t state = kEdgeNotSeen;
                edgeState.Lookup(&edge, state);
                if (state == kCurveBoxTaken) {
                    continue;
                }
                // Vertices and curve are tried at the first meeting with the edge. Afterwards the
                // map holds a marker or a surface type, so further coedges of the edge just
                // compete by surface rank.
                if (state == kEdgeNotSeen) {
                    for (const RkgCountedPtr<RkVertex>& vertex : {edge.StartVertex(), edge.EndVertex()}) {
                        std::uintptr_t ignored = 0;
                        if (!vertex.IsNull() && !doneVertices.Lookup(vertex.GetPointer(), ignored)) {
                            Point3 point;
                            AddPoint(box, vertex->Point(point));
                            doneVertices[vertex.GetPointer()] = 1;
                        }
                    }
                    const RkgCurve* const curve = edge.Curve().GetPointer();
                    if (curve != nullptr && curve->GetType() != kUnboxedCurveType) {
                        Interval range;
                        Box3 curveBox;
                        // A box that fails or reaches 1e8 in a coordinate is kept out of the
                        // union; the edge then falls through to the choice of a coedge for
                        // sampling.
                        if (curve->ComputeBoundingBox(edge.GetInterval(range), curveBox) == 0 &&
                            !IsBoxTooLarge(curveBox)) {
                            Box3Union(box, curveBox);
                            edgeState[&edge] = kCurveBoxTaken;
                            continue;
                        }
                    }
                } else if (HasPriorityOver(state, surfaceType)) {
                    continue;
                }
                edgeState[&edge] = surfaceType;
                // Keyed by edge, so a coedge of higher rank overwrites the earlier one and no edge
                // is sampled twice.
                chosen[Key(&edge)] = Key(&coedge);
            }
        }
    }
}

// Samples the chosen coedges' parameter-space curves on their loops' surfaces.
void AddParameterSamples(const RkMapPtrToPtr& chosen, Box3& box) {
    RkgArray<std::uintptr_t> values;
    chosen.GetValues(values);
    for (std::uint32_t i = 0; i < values.size; ++i) {
        const auto* const coedge = reinterpret_cast<const RkCoEdge*>(values.data[i]);
        const RkgCurve* const curveUV = coedge->CurveUV().GetPointer();
        if (!coedge->Curve3d().IsNull() || curveUV == nullptr) {
            continue;
        }
        const RkgSurface* const surface = coedge->GetLoop() != nullptr ? coedge->GetLoop()->GetSurface() : nullptr;
        if (surface == nullptr) {
            continue;
        }
        Interval range;
        curveUV->GetInterval(range);
        const bool bothVertices = !coedge->StartVertex().IsNull() && !coedge->EndVertex().IsNull();
        const std::uint32_t first = bothVertices ? 1 : 0, end = bothVertices ? 4 : 5;
        for (std::uint32_t k = first; k + 1 < end; ++k) {
            const double t = k / 5.0;
            Point3 uv, point;
            // The UV curve yields a point whose x and y serve as the surface's u and v. A sample
            // that fails on either step is dropped and the others still count.
            if (curveUV->EvaluatePoint((1.0 - t) * range.min + t * range.max, &kParameterTolerance, 1, uv) == 0 &&
                surface->Evaluate(Point2(uv.x, uv.y), 0, nullptr, 1, &point) == 0) {
                AddPoint(box, point);
            }
        }
    }
}

// Reads the B-spline definition; false when it cannot be read.
bool ReadDefinition(const RkgSurface& surface, RkgArray<Point3>& points, std::uint32_t& uDegree,
                    std::uint32_t& vDegree) {
    RkgArray<double> weights, uKnots, vKnots;
    RkgArray<std::uint32_t> uMultiplicities, vMultiplicities;
    return static_cast<const RkgBSplineSurface&>(surface).GetDefinition(points, weights, uKnots, vKnots,
                                                                        uMultiplicities, vMultiplicities, &uDegree,
                                                                        &vDegree, nullptr, nullptr) == 0;
}

bool IsLinearInADirection(const RkgSurface& surface) {
    RkgArray<Point3> points;
    std::uint32_t uDegree = 0, vDegree = 0;
    // An unreadable definition counts as not linear. The surface then goes on to
    // BoxFromControlPoints, which returns -1 when it cannot read it either, and nothing is added.
    return ReadDefinition(surface, points, uDegree, vDegree) && (uDegree == 1 || vDegree == 1);
}

// One surface pass; the first leaves out linear B-splines, cones and
// cylinders and uses the faces' domains, the second takes them over their
// own domains.
void AddSurfaces(const RkgArray<RkFace*>& faces, Box3& box, bool fallback) {
    for (std::uint32_t f = 0; f < faces.size; ++f) {
        const RkFace* const face = faces.data[f];
        if (face == nullptr || face->Surface().IsNull()) {
            continue;
        }
        const RkgSurface& surface = *face->Surface();
        const std::uint32_t type = surface.GetType();
        Box3 surfaceBox;
        std::int32_t status = -1;
        if (type == kBSplineSurfaceType) {
            if (!fallback && IsLinearInADirection(surface)) {
                continue;
            }
            std::uint8_t planar = 0;
            status = BoxFromControlPoints(surface, surfaceBox, planar);
            // A planar B-spline is dropped in both passes, even though its control point box has
            // been computed by now.
            if (planar != 0) {
                continue;
            }
        } else if ((!fallback && (type == kConeType || type == kCylinderType)) || surface.IsPlanar()) {
            continue;
        } else {
            // The face's UV domain limits the box to the part of the surface in use. The fallback
            // takes the surface's whole domain, which can reach well beyond the face.
            Box2 domain;
            if (fallback) {
                surface.GetDomain(domain);
            } else {
                face->GetUVDomain(domain);
            }
            status = surface.ComputeBoundingBox(domain, surfaceBox);
        }
        if (status == 0) {
            Box3Union(box, surfaceBox);
        }
    }
}

}  // namespace

bool IsBoxTooLarge(const Box3& box) {
    for (const double value : {box.min.x, box.min.y, box.min.z, box.max.x, box.max.y, box.max.z}) {
        if (std::fabs(value) >= 1e8) {
            return true;
        }
    }
    return false;
}

std::int32_t BoxFromControlPoints(const RkgSurface& surface, Box3& box, std::uint8_t& skip) {
    box = Box3();
    // Set before the kind test, so the caller gets the planar answer even when -1 is returned.
    skip = surface.IsPlanar() ? 1 : 0;
    if (surface.GetType() != kBSplineSurfaceType) {
        return -1;
    }
    RkgArray<Point3> points;
    std::uint32_t uDegree = 0, vDegree = 0;
    if (!ReadDefinition(surface, points, uDegree, vDegree)) {
        return -1;
    }
    // With positive weights a B-spline surface lies within the convex hull of its control points,
    // so this box encloses it but may be looser than the surface.
    for (std::uint32_t i = 0; i < points.size; ++i) {
        AddPoint(box, points.data[i]);
    }
    return 0;
}

std::int32_t ComputeBrepDataBox(const RkBrepData& data, Box3& box, std::uint8_t edgesFirst) {
    box = Box3();
    const palvex::detail::ReadingScope reading(data.TopoContext().GetPointer());
    RkgArray<RkFace*> faces;
    data.GetFaces(faces, nullptr);
    RkMapPtrToPtr chosen(10);
    AddEdges(faces, box, chosen);
    AddParameterSamples(chosen, box);
    // One vertex is enough for a valid box, so with edgesFirst set the answer can be a box of zero
    // size.
    if (edgesFirst != 0 && IsValid(box)) {
        return 0;
    }
    AddSurfaces(faces, box, false);
    // If a single vertex is all that contributed, min equals max and the box is valid with a
    // diagonal of 0. The length test sends such a box to the fallback pass.
    if (IsValid(box) && Point3Distance(box.min, box.max) > 1e-12) {
        return 0;
    }
    AddSurfaces(faces, box, true);
    return 0;
}
