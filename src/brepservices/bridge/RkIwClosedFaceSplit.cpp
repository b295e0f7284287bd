/*
 * Splits the closed faces of a kit B-rep, and installs itself as the kit conversion's splitter
 * when the program loads. SplitClosedFaces takes a snapshot of each face and tries the plain split
 * first. If that fails and a library B-rep is at hand, RetryClosedFaceSplit restores the face,
 * refits its edge tolerances, moves the surface's seam where the surface kind allows it, and
 * splits again. The kit's status 1000 means success throughout, and a surface's owner must be its
 * face again before the face is split.
 */
#include "brepservices/bridge/RkIwClosedFaceSplit.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "brepservices/bridge/RkIwConversion.h"
#include "iw/geometry/IwSegmentCurve.h"
#include "iw/core/IwAxis2Placement.h"
#include "iw/core/IwSolution.h"
#include "iw/geometry/IwApproximationSettings.h"
#include "iw/geometry/IwBSplineCurve.h"
#include "iw/geometry/IwBSplineSurface.h"
#include "iw/geometry/IwCrvOnSurf.h"
#include "iw/geometry/IwCurve.h"
#include "iw/geometry/IwSurface.h"
#include "iw/rk/IwRkReport.h"
#include "iw/rk/IwRkSurfaceConversions.h"
#include "iw/topology/IwBrep.h"
#include "iw/topology/IwTopology.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/core/RkgGeometryCodes.h"
#include "rkgeom/surfaces/RkgBSplineSurface.h"
#include "topology/RkBrepData.h"
#include "topology/RkFace.h"

namespace {

constexpr double kToleranceDivisor = 1000.0;
constexpr double kFitDivisor = 100.0;
constexpr int kSampleIntervals = 10;
constexpr int kAllowedMisses = 2;
constexpr double kMeasuredFactor = 1.1;
constexpr double kKnotSpacingTolerance = 1e-12;
// A seam moves by 50 degrees of a full turn: on a domain of length 6.2832 that is 0.8727.
constexpr double kAnalyticSeamShare = 50.0 / 360.0;

struct SnapshotDeleter {
    void operator()(IwFaceSnapshot* snapshot) const { delete snapshot; }
};
using SnapshotHolder = std::unique_ptr<IwFaceSnapshot, SnapshotDeleter>;

// Kit objects are given up through Destroy(1) and not through delete, so a plain unique_ptr would
// not do for them.
struct KitDestroy {
    void operator()(IwRootObject* object) const {
        if (object != nullptr) object->Destroy(1);
    }
};
template <class T>
using KitOwned = std::unique_ptr<T, KitDestroy>;

// The snapshot's copies go on every way out of an attempt.
struct SnapshotDiscard {
    IwFaceSnapshot* snapshot;
    IwFaceSnapshotMaps& maps;
    // The copies are discarded while the snapshot still exists, because the call needs it. A
    // destructor has no way to answer a status, so the result is dropped.
    ~SnapshotDiscard() {
        (void)DiscardIwFaceSnapshot(snapshot, maps, false);
        delete snapshot;
    }
};

// Tells whether the knot vector of one direction is regular, u for 0 and v for any other value. A
// definition that cannot be read counts as irregular, which keeps the seam where it is.
bool KnotVectorOfSurfaceIsRegular(const RkgBSplineSurface& surface, std::uint8_t which) {
    RkgArray<Point3> points;
    RkgArray<double> weights, uKnots, vKnots;
    RkgArray<std::uint32_t> uMult, vMult;
    std::uint32_t uDegree = 0, vDegree = 0, uCount = 0, vCount = 0;
    if (surface.GetDefinition(points, weights, uKnots, vKnots, uMult, vMult, &uDegree, &vDegree, &uCount, &vCount) !=
        0)
        return false;
    const RkgArray<double>& knots = which == 0 ? uKnots : vKnots;
    const RkgArray<std::uint32_t>& mult = which == 0 ? uMult : vMult;
    if (knots.size != mult.size) return false;
    return IsRegularKnotVector(knots.data, mult.data, knots.size);
}

// Seam flags of the library surface: f0 moves the kit's u seam, f1 its v
// seam; analytic surfaces move by a share of the domain, B-splines by a
// rotation of the control list.
struct SeamFlags {
    bool f0 = false, f1 = false, analytic = false;
};

SeamFlags SeamFlagsOf(const RkgSurface& surface) {
    SeamFlags flags;
    switch (surface.GetType()) {
        case RkgTypeBSplineSurface:
            // The directions cross over here: periodicity in the library's direction 1 sets the
            // flag for the kit's u seam, and direction 0 the one for its v seam.
            flags.f0 = surface.IsPeriodic(1);
            flags.f1 = surface.IsPeriodic(0);
            break;
        case RkgTypeTorus:
            // A torus closes in both directions, so both seams move. The surfaces below move one
            // seam only, and IsUVSwapped tells which kit direction it lies in.
            flags.f0 = flags.f1 = flags.analytic = true;
            break;
        case RkgTypeSurfOfRevolution:
        case RkgTypeCone:
        case RkgTypeCylinder:
        case RkgTypeSphere:
            flags.analytic = true;
            flags.f1 = surface.IsUVSwapped();
            flags.f0 = !flags.f1;
            break;
        default:
            break;
    }
    return flags;
}

// Rotates the control list by the shift ControlPolygonRotation gives; with swap the surface is
// turned round for the work and turned back after it. A shift of 0 leaves the surface as it was.
std::uint32_t RotateControlList(IwBSplineSurface& surface, bool swap) {
    if (swap)
        if (const std::uint32_t s = surface.SwapUV(); s != 1000) return s;
    IwBSplineSurfaceDefinition definition;
    std::uint32_t status = surface.GetDefinition(definition);
    if (status == 1000) {
        const std::uint32_t shift = ControlPolygonRotation(definition);
        const std::uint32_t n = definition.poles.GetSize();
        if (shift != 0 && n != 0) {
            IwTA<IwVector3d> rotated = definition.poles;
            // Reads from the untouched list while writing the copy. With n = 6 and shift = 2, pole
            // 0 takes old pole 2 and pole 4 takes old pole 0.
            for (std::uint32_t j = 0; j < n; ++j) rotated[j] = definition.poles[(j + shift) % n];
            definition.poles = rotated;
            status = surface.SetDefinition(definition);
        }
    }
    // The second swap runs even when the step between failed, so that the surface gets its own
    // orientation back. The earlier error is the one reported.
    if (swap)
        if (const std::uint32_t s = surface.SwapUV(); s != 1000 && status == 1000) status = s;
    return status;
}

// Whether every point of a 7 x 7 grid over `moved` lies within the tolerance
// of `original` over its domain.
std::uint32_t SameShape(const IwSurface& moved, const IwSurface& original, const IwExtent2d& domain,
                        double tolerance, bool& same) {
    // Six steps give seven samples per direction, both borders included.
    constexpr int kSteps = 6;
    same = true;
    const IwExtent2d grid = moved.GetNaturalUVDomain();
    for (int i = 0; same && i <= kSteps; ++i)
        for (int j = 0; same && j <= kSteps; ++j) {
            const IwVector2d uv{grid.u.min + grid.u.GetLength() * i / kSteps,
                                grid.v.min + grid.v.GetLength() * j / kSteps};
            IwVector3d point{};
            if (const std::uint32_t s = moved.EvaluatePoint(uv, point); s != 1000) return s;
            IwSolutionArray solutions;
            if (const std::uint32_t s = original.GlobalPointSolve(domain, 3, point, tolerance, nullptr, 0, solutions);
                s != 1000)
                return s;
            // A point without any solution counts as off the surface. The test runs one way only:
            // points of the moved surface are sought on the original, not the reverse. The first
            // miss ends both loops.
            same = solutions.GetSize() != 0 && solutions[0].distance <= tolerance;
        }
    return 1000;
}

// The periodic kit surface over the same points with its seam at the start
// of the shifted domain (a periodic parametrization takes any window of one
// period).
std::uint32_t ShiftSurfaceDomain(IwSurface& surface, const IwExtent2d& shifted) {
    return surface.RestrictDomain(shifted);
}

// The UV line across the face's domain at `at` in `direction` (0: u), cut
// into the face as new edges; the pieces the cut makes go to `pieces`.
std::uint32_t CutAlongIso(IwContext* context, double tolerance, IwFace* face, std::uint32_t direction, double at,
                          std::vector<IwFace*>& pieces) {
    // Direction 0 fixes u and lets the line run over the face's whole v range; direction 1 does
    // the opposite.
    const IwExtent2d d = face->GetUVDomain();
    const IwExtent1d across = direction == 0 ? d.v : d.u;
    IwBSplineCurve* made = nullptr;
    if (const std::uint32_t s = CreateIwUVIsoLine(context, direction, at, across, made); s != 1000) return s;
    const KitOwned<IwCurve> uv(made);
    IwCrvOnSurf* onSurface = nullptr;
    if (const std::uint32_t s = IwCrvOnSurf::CreateCrvOnSurf(context, uv.get(), face->GetSurface(), d, onSurface);
        s != 1000)
        return s;
    // Declared after the UV line, so it is destroyed before the line it was built on. The array
    // below only borrows it for the merge.
    const KitOwned<IwCurve> curve(onSurface);
    IwTA<IwCurve*> curves;
    curves.Add(onSurface);
    IwTA<IwFace*> madeFaces;
    IwTA<IwEdge*> edges;
    const std::uint32_t s = face->GetBrep()->MergeCurvesOnSurface(face->GetSurface(), tolerance, curves, 0, madeFaces,
                                                                  edges, nullptr, nullptr);
    // Faces the merge has made are collected even when it reports an error.
    for (std::uint32_t k = 0; k < madeFaces.GetSize(); ++k) pieces.push_back(madeFaces[k]);
    return s;
}

bool LacksTrimCurves(const IwFace& face) {
    IwTA<IwEdgeuse*> uses;
    face.GetFaceuse(0)->GetEdgeuses(uses);
    for (std::uint32_t i = 0; i < uses.GetSize(); ++i)
        if (uses[i]->GetTrimCurveOfPair() == nullptr) return true;
    return false;
}

// Moves the face's trim curves and domain by `by` along `direction`.
std::uint32_t ShiftFaceInUV(IwFace& face, std::uint32_t direction, double by) {
    // The placement is a pure translation: its origin is moved by the given amount and its axes
    // stay the unit axes. By 6.2832 in direction 0, a trim point (0.5, 1) goes to (6.7832, 1).
    IwAxis2Placement shift;
    if (const std::uint32_t s = shift.Set(direction == 0 ? IwVector3d{by, 0, 0} : IwVector3d{0, by, 0},
                                          IwVector3d{1, 0, 0}, IwVector3d{0, 1, 0});
        s != 1000)
        return s;
    IwTA<IwEdgeuse*> uses;
    face.GetFaceuse(0)->GetEdgeuses(uses);
    for (std::uint32_t i = 0; i < uses.GetSize(); ++i)
        if (IwCurve* trim = uses[i]->GetTrimCurveOfPair(); trim != nullptr)
            if (const std::uint32_t s = trim->Transform(shift); s != 1000) return s;
    // The domain has to move by the same amount as the trim curves, or it would no longer enclose
    // them. An error above returns before this, with some curves possibly moved already.
    IwExtent2d domain = face.GetUVDomain();
    IwExtent1d& along = direction == 0 ? domain.u : domain.v;
    along = IwExtent1d{along.min + by, along.max + by};
    face.SetUVDomain(domain);
    return 1000;
}

// After an analytic seam move the face's edges cross the new seam, and the
// kit lays no trim curve across a seam. A periodic analytic surface takes
// any window of its period, so the trim curves are made in the window the
// face lay in before the move (`before`, the surface's domain then), the
// face is cut there along the new seam (and along the middle of the moved
// domain when asked), and the pieces beyond the new seam move by one period
// into the moved domain. Every piece then lies inside it without wrapping.
std::uint32_t CutAlongMovedSeam(IwContext* context, double tolerance, IwFace* face, const IwExtent2d& before,
                                const IwExtent2d& moved, const IwExtent2d& faceBefore, const bool movedIn[2],
                                bool splitAtMiddle, IwTA<IwFace*>& newFaces) {
    IwSurface* const surface = face->GetSurface();
    // Surface and face go back to their old windows before trim curves are made, since the edges
    // do not cross the seam there.
    if (const std::uint32_t s = surface->RestrictDomain(before); s != 1000) return s;
    face->SetUVDomain(faceBefore);
    if (const std::uint32_t s =
            face->CreateTrimCurves(0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
        s != 1000)
        return s;
    std::vector<IwFace*> pieces{face};
    for (std::uint32_t direction = 0; direction < 2; ++direction) {
        if (!movedIn[direction]) continue;
        const IwExtent1d window = direction == 0 ? before.u : before.v;
        const IwExtent1d target = direction == 0 ? moved.u : moved.v;
        const double period = target.GetLength();
        // The new seam is the lower end of the moved window. For [0.8727, 7.1558] the cuts are at
        // 0.8727 and, when the middle is asked for, at 4.0143.
        std::vector<double> cuts{target.min};
        if (splitAtMiddle) cuts.push_back(target.GetMid());
        // Each cut is first brought into the old window by whole periods, because that is where
        // the pieces lie. The window is half open: a cut at its upper end folds to the lower end.
        for (double at : cuts) {
            while (at >= window.max) at -= period;
            while (at < window.min) at += period;
            // The count is taken before cutting because CutAlongIso appends to the same list.
            // Pieces made by this cut are not cut at the same place again, but the next cut and
            // the other direction do reach them.
            const std::size_t count = pieces.size();
            for (std::size_t k = 0; k < count; ++k) {
                const IwExtent2d d = pieces[k]->GetUVDomain();
                const IwExtent1d span = direction == 0 ? d.u : d.v;
                const double slack = 1e-9 * (1.0 + std::fabs(span.min) + std::fabs(span.max));
                // A cut on the border of a piece, or outside it, is skipped; it would divide
                // nothing or leave a sliver. The slack grows with the size of the parameters.
                if (!(at > span.min + slack && at < span.max - slack)) continue;
                if (const std::uint32_t s = CutAlongIso(context, tolerance, pieces[k], direction, at, pieces);
                    s != 1000)
                    return s;
            }
        }
    }
    for (std::size_t k = 0; k < pieces.size(); ++k) {
        IwFace& piece = *pieces[k];
        // From here on the surface works in the moved window, and the pieces have to follow it.
        if (const std::uint32_t s = piece.GetSurface()->RestrictDomain(moved); s != 1000) return s;
        for (std::uint32_t direction = 0; direction < 2; ++direction) {
            if (!movedIn[direction]) continue;
            const IwExtent1d target = direction == 0 ? moved.u : moved.v;
            const IwExtent1d span = direction == 0 ? piece.GetUVDomain().u : piece.GetUVDomain().v;
            const double slack = 1e-9 * (1.0 + std::fabs(target.min) + std::fabs(target.max));
            const double period = target.GetLength();
            // A piece wholly below the moved window goes up by one period: with the window
            // [0.8727, 7.1558], a piece over [0, 0.8727] ends up at [6.2832, 7.1558]. The branch
            // after it does the reverse for a piece above.
            if (span.max <= target.min + slack) {
                if (const std::uint32_t s = ShiftFaceInUV(piece, direction, period); s != 1000) return s;
            } else if (span.min >= target.max - slack) {
                if (const std::uint32_t s = ShiftFaceInUV(piece, direction, -period); s != 1000) return s;
            }
        }
        // Entry 0 is the face the caller passed in, so only the others are reported as new.
        if (k > 0) newFaces.Add(&piece);
    }
    return 1000;
}

}  // namespace

// Sets the tolerances of an edge and its vertices from measured distances. T is the least
// tolerance given out, and F is the finer one used for the solves. An edge without a 3D curve is
// left as it is.
std::uint32_t FitEdgeTolerancesToSurface(IwFace& face, IwEdge& edge, double T, double F) {
    const IwCurve* curve = edge.GetCurve();
    if (curve == nullptr) return 1000;
    const IwExtent1d interval = edge.GetInterval();
    const IwExtent2d domain = face.GetUVDomain();
    const IwSurface& surface = *face.GetSurface();
    double d = 0.0;
    int misses = 0;
    for (int k = 0; k <= kSampleIntervals; ++k) {
        const double t = interval.min + k * (interval.max - interval.min) / kSampleIntervals;
        IwVector3d point{};
        if (const std::uint32_t s = curve->EvaluatePointExtended(t, F, 0, point); s != 1000) return s;
        IwSolutionArray solutions;
        if (const std::uint32_t s = surface.GlobalPointSolve(domain, 3, point, F, nullptr, 0, solutions); s != 1000)
            return s;
        if (solutions.GetSize() != 0) {
            // Keeps the largest distance found over the eleven samples. Two samples may find no
            // point on the surface; a third ends the sampling, and the distance found up to then
            // is used.
            d = std::max(d, solutions[0].distance);
        } else if (++misses > kAllowedMisses) {
            break;
        }
    }
    // The measured distance gets a margin of a tenth. With T = 1e-5, a distance of 4e-5 gives
    // 4.4e-5, while 2e-6 gives T itself.
    edge.SetTolerance(T <= d ? kMeasuredFactor * d : T, false);
    IwVertex* const start = edge.GetStartVertex();
    IwVertex* const other = edge.GetOtherVertex(start);
    for (IwVertex* vertex : {start, other}) {
        if (vertex == nullptr) continue;
        IwSolutionArray solutions;
        // A vertex is measured against the edge's curve, not the surface. If the solve fails or
        // finds nothing, the vertex keeps its tolerance.
        if (curve->GlobalPointSolve(interval, 3, vertex->GetPoint(), F, nullptr, 0, solutions) == 1000 &&
            solutions.GetSize() != 0)
            vertex->SetTolerance(std::max(kMeasuredFactor * solutions[0].distance, T), false);
        // A closed edge starts and ends at one vertex, which needs fitting only once.
        if (start == other) break;
    }
    return 1000;
}

// Regular means equal multiplicities at both ends, one common multiplicity for the knots between,
// and even spacing. Knots 0, 1, 2, 3 with multiplicities 4, 1, 1, 4 pass; multiplicities 4, 1, 2,
// 4 or knots 0, 1, 3, 4 do not. With two knots only the end multiplicities count.
bool IsRegularKnotVector(const double* knots, const std::uint32_t* multiplicities, std::uint32_t count) {
    if (knots == nullptr || multiplicities == nullptr || count < 2) return false;
    if (multiplicities[0] != multiplicities[count - 1]) return false;
    for (std::uint32_t i = 2; i + 2 <= count; ++i)
        if (multiplicities[i] != multiplicities[1]) return false;
    const double first = knots[1] - knots[0];
    // The tolerance is absolute and is not scaled to the size of the knots.
    for (std::uint32_t i = 1; i + 2 <= count; ++i)
        if (std::fabs(std::fabs(knots[i + 1] - knots[i]) - first) > kKnotSpacingTolerance) return false;
    return true;
}

bool IsEligibleForSeamMove(const RkgSurface& surface) {
    switch (surface.GetType()) {
        case RkgTypeBSplineSurface: {
            const auto& bspline = static_cast<const RkgBSplineSurface&>(surface);
            // The seam move of a B-spline rotates its poles only and does not touch weights, so
            // rational surfaces are left out.
            if (bspline.IsRational()) return false;
            // One direction that is both periodic and regular is enough.
            if (surface.IsPeriodic(0) && KnotVectorOfSurfaceIsRegular(bspline, 0)) return true;
            return surface.IsPeriodic(1) && KnotVectorOfSurfaceIsRegular(bspline, 1);
        }
        case RkgTypeSurfOfRevolution:
        case RkgTypeCone:
        case RkgTypeCylinder:
        case RkgTypeTorus:
        case RkgTypeSphere:
            return true;
        default:
            return false;
    }
}

// Gives a third of the number of poles in v, which is the sum of the multiplicities less degree
// and one. A sum of 13 at degree 3 means 9 poles and a shift of 3. Without matching end
// multiplicities in u the answer is 0, meaning no rotation.
std::uint32_t ControlPolygonRotation(const IwBSplineSurfaceDefinition& definition) {
    const IwTA<std::uint32_t>& a = definition.multiplicitiesU;
    if (a.GetSize() == 0 || a[0] != a[a.GetSize() - 1]) return 0;
    std::uint64_t sum = 0;
    for (std::uint32_t i = 0; i < definition.multiplicitiesV.GetSize(); ++i) sum += definition.multiplicitiesV[i];
    // The subtraction below is unsigned and would wrap round for a smaller sum.
    if (sum < definition.degreeV + 1ULL) return 0;
    return static_cast<std::uint32_t>((sum - definition.degreeV - 1) / 3);
}

// Second attempt at a face whose plain split failed. It takes over the snapshot, which is
// discarded and deleted on every return, so the caller must not touch it afterwards.
std::uint32_t RetryClosedFaceSplit(IwContext* context, double tolerance, IwFace* face, IwTA<IwFace*>& newFaces,
                                   bool splitAtMiddle, std::uint32_t cedgeCount, std::uint32_t cfaceCount,
                                   std::uint32_t faceIndex, RkBrepData* reference, IwFaceSnapshot* snapshot,
                                   IwFaceSnapshotMaps& maps) {
    SnapshotDiscard discard{snapshot, maps};
    if (face == nullptr || reference == nullptr) return 1001;
    bool replaced = false;
    // The restore may answer another face object than the one passed in, so the work goes on with
    // what it gives back. The two counts are those from before the first attempt.
    IwFace* restored = face;
    if (RestoreIwFaceSnapshot(snapshot, cedgeCount, cfaceCount, maps, restored, replaced) != 1000) return 1001;
    face = restored;
    if (face->GetSurface() == nullptr) return 1001;

    RkgArray<RkFace*> libraryFaces;
    if (reference->GetFaces(libraryFaces, nullptr) != 0 || faceIndex >= libraryFaces.size ||
        libraryFaces.data[faceIndex] == nullptr)
        return 1001;
    // The counted pointer keeps the library surface alive through the conversion further down.
    const RkgCountedPtr<RkgSurface> S = libraryFaces.data[faceIndex]->Surface();
    if (S.GetPointer() == nullptr) return 1001;
    const bool eligible = IsEligibleForSeamMove(*S);

    IwBrep* const brep = face->GetBrep();
    const double B = brep->GetTolerance();
    brep->SetTolerance(B);
    // The retry works at a thousandth of the B-rep's tolerance: 0.01 becomes 1e-5.
    const double T = B / kToleranceDivisor;
    const IwBrepToleranceGuard guard(brep, B);
    brep->SetTolerance(T);
    face->SetTolerance(T);
    // Solves and fits run a hundred times finer than the smaller of T and the caller's tolerance:
    // T = 1e-5 with a tolerance of 0.001 gives 1e-7.
    const double F = std::min(T / kFitDivisor, tolerance / kFitDivisor);

    IwTA<IwEdge*> edges;
    face->GetEdges(edges);
    IwSurface* const surface = face->GetSurface();
    if (eligible) {
        // Trim curves belong to the old parametrization and would be wrong after a seam move, so
        // the face gives them up here. They are made anew before the final split.
        std::vector<KitOwned<IwCurve>> detached;
        for (std::uint32_t e = 0; e < edges.GetSize(); ++e) {
            IwEdge* const edge = edges[e];
            for (std::uint32_t u = 0; u < edge->GetEdgeuses().GetSize(); ++u) {
                IwEdgeuse* const use = edge->GetEdgeuses()[u];
                // An edge may also serve a neighbouring face, whose trim curves must stay.
                if (use->GetFace() != face || use->GetTrimCurve() == nullptr) continue;
                // If the edge has no 3D curve, the trim curve is its only geometry here. The 3D
                // curve is therefore made from it before it is released.
                if (edge->GetCurve() == nullptr) {
                    surface->SetOwner(nullptr);
                    IwCurve* made = nullptr;
                    const IwCurve& uv = *use->GetTrimCurve();
                    const std::uint32_t s = surface->MakeCurveFromUV(context, surface->GetNaturalUVDomain(), uv,
                                                                     uv.GetNaturalInterval(), F, nullptr, made);
                    if (s != 1000) {
                        surface->SetOwner(face);
                        return s;
                    }
                    edge->SetCurve(made);
                }
                detached.emplace_back(use->ReleaseTrimCurve());
            }
        }
    }
    surface->SetOwner(nullptr);
    // Every return from here on gives the surface its owner back. The surface is asked for at that
    // moment, so a replacement installed in between is covered too.
    struct OwnerBack {
        IwFace* face;
        ~OwnerBack() {
            if (face->GetSurface() != nullptr) face->GetSurface()->SetOwner(face);
        }
    } ownerBack{face};

    for (std::uint32_t e = 0; e < edges.GetSize(); ++e)
        if (const std::uint32_t s = FitEdgeTolerancesToSurface(*face, *edges[e], T, F); s != 1000) return s;

    SeamFlags flags = eligible ? SeamFlagsOf(*S) : SeamFlags{};
    IwSurface* converted = nullptr;
    if (ConvertSurfaceToIw(S, true, true, &converted) != 0 || converted == nullptr) return 1001;
    KitOwned<IwSurface> N(converted);
    IwExtent2d D = N->GetNaturalUVDomain();
    // Both windows are kept from before the move, because CutAlongMovedSeam makes its trim curves
    // in them.
    const IwExtent2d beforeMove = D;
    const IwExtent2d faceBeforeMove = face->GetUVDomain();
    if (flags.analytic) {
        IwExtent2d faceDomain = face->GetUVDomain();
        if (flags.f0) {
            const double s = kAnalyticSeamShare * D.u.GetLength();
            IwExtent2d shifted = D;
            // The whole window slides and keeps its length: [0, 6.2832] becomes [0.8727, 7.1558].
            // The face's own domain slides by the same amount.
            shifted.u = IwExtent1d{D.u.min + s, D.u.max + s};
            if (const std::uint32_t status = ShiftSurfaceDomain(*N, shifted); status != 1000) return status;
            D = shifted;
            faceDomain.u = IwExtent1d{faceDomain.u.min + s, faceDomain.u.max + s};
        }
        if (flags.f1) {
            const double s = kAnalyticSeamShare * D.v.GetLength();
            IwExtent2d shifted = D;
            shifted.v = IwExtent1d{D.v.min + s, D.v.max + s};
            if (const std::uint32_t status = ShiftSurfaceDomain(*N, shifted); status != 1000) return status;
            D = shifted;
            faceDomain.v = IwExtent1d{faceDomain.v.min + s, faceDomain.v.max + s};
        }
        face->SetUVDomain(faceDomain);
    } else if (flags.f0 || flags.f1) {
        if (!N->IsKindOf(IwBSplineSurface::kTypeId)) return 1001;
        auto& bspline = static_cast<IwBSplineSurface&>(*N);
        // The u seam is reached by swapping the directions around the rotation, the v seam without
        // a swap.
        if (flags.f0 && !bspline.IsRational())
            if (const std::uint32_t s = RotateControlList(bspline, true); s != 1000) return s;
        if (flags.f1 && !bspline.IsRational())
            if (const std::uint32_t s = RotateControlList(bspline, false); s != 1000) return s;
        // A rotation that moves the surface's points moves no seam: it makes
        // another surface, off the face's edges. The face keeps its surface
        // then and is cut on its own seam.
        bool same = true;
        if (const std::uint32_t s = SameShape(*N, *surface, surface->GetNaturalUVDomain(), T, same); s != 1000)
            return s;
        if (!same) flags.f0 = flags.f1 = false;
    }

    if (flags.f0 || flags.f1) {
        if (N->GetTypeId() == surface->GetTypeId()) {
            // The face takes over the new surface and the old one is destroyed, so the local
            // pointer surface must not be used after this; ask the face instead.
            if (IwSurface* old = face->SetSurface(N.release()); old != nullptr) old->Destroy(1);
        } else {
            // The kinds differ, so the moved surface is approximated as a B-spline within F, and
            // only for a face that already lies on one. The exact surface stays with its holder
            // and goes at return.
            if (surface->GetTypeId() != IwBSplineSurface::kTypeId) return 1001;
            IwApproximationSettings kit;
            kit.useApproximateCurve = 1;
            kit.tolerance = F;
            IwSurfaceApproximationSettings settings;
            settings.tolerance = kit.tolerance;
            settings.maxDegree = kit.maxDegree;
            settings.maxSegments = kit.maxSegments;
            IwBSplineSurface* M = nullptr;
            if (const std::uint32_t s = N->ConvertToBSpline(context, D, settings, M); s != 1000) return s;
            if (IwSurface* old = face->SetSurface(M); old != nullptr) old->Destroy(1);
        }
    }
    // The owner is needed for the cuts below, and the guard above would set it only at return.
    face->GetSurface()->SetOwner(face);

    double period = 0.0;
    // A direction whose seam did not move passes unasked. A moved direction must still be periodic
    // on the surface now installed, since the cut along the new seam shifts pieces by whole
    // periods.
    const bool periodic = (!flags.f0 || face->GetSurface()->IsPeriodic(0, period)) &&
                          (!flags.f1 || face->GetSurface()->IsPeriodic(1, period));
    if (flags.analytic && (flags.f0 || flags.f1) && periodic) {
        const bool movedIn[2] = {flags.f0, flags.f1};
        if (const std::uint32_t s = CutAlongMovedSeam(context, tolerance, face, beforeMove, D, faceBeforeMove, movedIn,
                                                      splitAtMiddle, newFaces);
            s != 1000)
            return s;
    } else if (LacksTrimCurves(*face)) {
        // The cut works on UV curves: the seam move dropped them, or the
        // face came from edges with 3D curves only.
        if (const std::uint32_t s = face->CreateTrimCurves(0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                                           nullptr, nullptr);
            s != 1000)
            return s;
    }
    return SplitClosedIwFace(context, tolerance, face, newFaces, splitAtMiddle, nullptr);
}

// Walks the faces in the B-rep's order and appends the pieces made to newFaces. Faces already
// split stay split when a later one fails with 1001.
std::uint32_t SplitClosedFaces(IwContext* context, double tolerance, IwBrep* brep, RkBrepData* reference,
                               IwTA<IwFace*>& newFaces, bool splitAtMiddle) {
    if (brep == nullptr) return 1001;
    // A copy of the list, because splitting adds faces to the B-rep and those must not be visited
    // here.
    const IwTA<IwFace*> faces = brep->GetFaces();
    // The faces are checked before the first is touched, so a B-rep with an unusable face is
    // refused unchanged.
    for (std::uint32_t i = 0; i < faces.GetSize(); ++i) {
        const IwSurface* surface = faces[i]->GetSurface();
        if (surface == nullptr || surface->GetOwner() == nullptr) return 1001;
    }
    for (std::uint32_t i = 0; i < faces.GetSize(); ++i) {
        IwFace* const face = faces[i];
        // The counts have to be taken before the split adds anything, as the restore is given them
        // to go back to this state.
        const std::uint32_t cedgeCount = brep->GetCEdges().GetSize();
        const std::uint32_t cfaceCount = brep->GetCFaces().GetSize();
        IwFaceSnapshotMaps maps;
        IwTA<IwFace*> made;
        IwFaceSnapshot* const snapshot = SnapshotIwFace(face, maps);
        double hint = -1.0;
        const double* hintPointer = nullptr;
        if (brep->GetUserFlag() != 0 && reference != nullptr) {
            // The library face is found by index alone, so both B-reps must list their faces in
            // the same order.
            if (RkFace* libraryFace = reference->GetFace(i); libraryFace != nullptr) {
                hint = libraryFace->EstimateWidth(reference->Behaviour());
                hintPointer = &hint;
            }
        }
        const std::uint32_t status = SplitClosedIwFace(context, tolerance, face, made, splitAtMiddle, hintPointer);
        // Without a library B-rep there is nothing to retry with, so a failed split is passed over
        // and the loop goes on to the next face.
        if (status == 1000 || reference == nullptr) {
            const SnapshotHolder holder(snapshot);
            if (snapshot == nullptr) return 1001;
            if (DiscardIwFaceSnapshot(snapshot, maps, false) != 1000) return 1001;
        } else {
            if (snapshot == nullptr) return 1001;
            // The snapshot belongs to the retry from this call on.
            if (RetryClosedFaceSplit(context, tolerance, face, made, splitAtMiddle, cedgeCount, cfaceCount, i,
                                     reference, snapshot, maps) != 1000)
                return 1001;
        }
        for (std::uint32_t k = 0; k < made.GetSize(); ++k) newFaces.Add(made[k]);
    }
    return 1000;
}

namespace {
// The conversion to the kit reaches the split through its slot.
const bool kSplitterInstalled = [] {
    // Runs during static initialisation; the constant exists only so that its initialiser makes
    // this call.
    SetClosedFaceSplitter(&SplitClosedFaces);
    return true;
}();
}  // namespace
