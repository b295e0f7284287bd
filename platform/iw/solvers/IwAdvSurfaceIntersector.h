#pragma once
// The toolkit's marching intersector of two surfaces over their domains. A
// caller makes start points (from the intersector's pool, set from a
// parameter pair on each surface), queues them, and for each queue head
// asks whether it already lies on a traced branch, traces from it in the
// marching direction, reverses the branch being built to trace the other
// way, and finally extracts the traced branches as curves.
//
// A branch grows at its end: tracing from its start point in direction +1
// appends the meeting as walked forward from the point (along N_A × N_B,
// or into the domains when the point sits on their edge and forward leaves
// them at once), direction -1 the part walked backward. Reversing the
// branch between the two therefore leaves one branch running from the
// backward end through the start point to the forward end. A closed
// meeting is complete after the first trace. The walk stops at a domain's
// edge, a periodic one's seam included: a meeting that crosses the seam is
// one branch from the seam round to it, closed when its ends meet there,
// its UV curves staying inside the domains. Tracing from another start
// point finishes the branch and begins the next.
//
// Everything the intersector makes for its own use (start points, walked
// lines, fits) lives in it and goes with it; the extracted curves belong to
// the caller.

#include <cstdint>
#include <deque>
#include <vector>

#include "iw/core/IwSolution.h"
#include "iw/core/IwTA.h"
#include "iw/core/IwValues.h"
#include "iw/geometry/IwCurve.h"
#include "iw/geometry/IwSurface.h"
#include "iw/solvers/IwMarchNumerics.h"
#include "rkgeom/core/RkgDefs.h"

class IwContext;

// A start point: its parameters on both surfaces and the model point
// between their images.
class PALVEX_API IwTsectPnt {
public:
    const IwVector2d& GetUVOnA() const noexcept { return onA; }
    const IwVector2d& GetUVOnB() const noexcept { return onB; }
    const IwVector3d& GetPoint() const noexcept { return point; }
    bool IsSet() const noexcept { return set; }

private:
    friend class IwAdvSurfaceIntersector;
    IwVector2d onA{0, 0}, onB{0, 0};
    IwVector3d point{0, 0, 0};
    bool set = false;
};

class PALVEX_API IwAdvSurfaceIntersector {
public:
    static constexpr double kDefaultTolerance = 1e-6;
    // Two start points closer than this (squared) on both surfaces are one.
    static constexpr double kSameStartSquared = 1e-24;

    // The surfaces must outlive the intersector.
    IwAdvSurfaceIntersector(const IwSurface& a, const IwExtent2d& domainA, const IwSurface& b,
                            const IwExtent2d& domainB);
    IwAdvSurfaceIntersector(const IwAdvSurfaceIntersector&) = delete;
    IwAdvSurfaceIntersector& operator=(const IwAdvSurfaceIntersector&) = delete;
    ~IwAdvSurfaceIntersector();

    // Each value set from a non-null pointer; 1007 for one not finite or not
    // positive, nothing then changed.
    std::uint32_t SetTolerances(const double* tolerance, const double* angleTolerance);
    double GetTolerance() const noexcept { return tolerance; }
    double GetAngleTolerance() const noexcept { return angleTolerance; }
    // The context the extracted curves are made in.
    void SetContext(IwContext* into) noexcept { context = into; }
    IwContext* GetContext() const noexcept { return context; }

    // A new start point of the pool, not yet set.
    IwTsectPnt* NewStartPoint();
    // The point from its parameters on A and B, clamped into the domains;
    // 1007 for values not finite, a point not in the pool or domains that
    // are empty or not finite, a failing evaluation's status.
    std::uint32_t SetStartPoint(IwTsectPnt& point, const IwVector2d& onA, const IwVector2d& onB);

    // False, and nothing queued, for a point not set or within
    // kSameStartSquared on both surfaces of one queued before.
    bool Queue(IwTsectPnt* point);
    // The head, null for an empty queue.
    IwTsectPnt* GetQueueHead() const noexcept { return queue.empty() ? nullptr : queue.front(); }
    void RemoveQueueHead() noexcept;
    std::uint32_t GetQueueSize() const noexcept { return static_cast<std::uint32_t>(queue.size()); }

    // True when the point lies on a branch traced so far (the one being
    // built included), within the distance the walk's chords allow.
    bool IsOnTracedBranch(const IwTsectPnt& point) const;

    // +1 or -1; 1007 for anything else.
    std::uint32_t SetMarchingDirection(int direction);
    int GetMarchingDirection() const noexcept { return direction; }
    // With the flag set a traced start point is recorded as a point of its
    // own instead of being walked from.
    void SetSinglePoint(bool on) noexcept { singlePoint = on; }
    bool GetSinglePoint() const noexcept { return singlePoint; }

    // Traces from the start point in the marching direction; 1007 for a
    // point not set, 1001 when no meeting can be walked from it.
    std::uint32_t Trace(IwTsectPnt& point);
    // Reverses the branch being built; 1001 when there is none.
    std::uint32_t ReverseBranch();

    // The branches traced since the last extraction as curves made in the
    // context, appended in tracing order: per curve its 3D curve, its UV
    // curves on A and on B (destroyed when the list is not wanted), its type
    // and its tolerance, the larger of what the fit reports and the largest
    // distance between the 3D curve and its UV curves' images measured over
    // samples. A branch is cut where it crosses a break at which either
    // surface's parametrisation turns (continuity below 2), one curve per
    // piece; a branch of one point gives no curve. 1006 without a context; on
    // a failing fit its status, nothing of that branch handed out and the
    // curves of earlier branches appended.
    std::uint32_t ExtractCurves(IwTA<IwCurve*>& curves, IwTA<IwCurve*>* onA, IwTA<IwCurve*>* onB,
                                IwTA<IwTsectCurveType>* types, IwTA<double>* tolerances);

    // The branches so far (the one being built last): their points, and
    // whether each closed on itself; no points for an index beyond them.
    std::uint32_t GetBranchCount() const noexcept;
    const std::vector<IwWalkPoint>& GetBranchPoints(std::uint32_t index) const;
    bool IsBranchClosed(std::uint32_t index) const;

private:
    struct Branch {
        const IwTsectPnt* start = nullptr;
        std::vector<IwWalkPoint> points;
        bool closed = false;
        bool extracted = false;
    };
    // The walk from one start point, oriented: forward from the start, and
    // backward.
    struct Walk {
        const IwTsectPnt* start = nullptr;
        std::vector<IwWalkPoint> forward, backward;
        bool closed = false;
    };

    bool InPool(const IwTsectPnt* point) const noexcept;
    std::uint32_t WalkFrom(const IwTsectPnt& point);
    void FinishBranch();
    IwWalkSettings Settings() const;

    const IwSurface* a;
    const IwSurface* b;
    IwExtent2d domainA, domainB;
    double tolerance = kDefaultTolerance;
    double angleTolerance = 1e-6;
    double size = 1.0;
    IwContext* context = nullptr;
    int direction = 1;
    bool singlePoint = false;
    // Both domains finite and not empty.
    bool usable = false;
    std::deque<IwTsectPnt> pool;
    std::deque<IwTsectPnt*> queue;
    std::vector<const IwTsectPnt*> queuedEver;
    std::vector<Branch> branches;
    Branch current;
    Walk walk;
};
