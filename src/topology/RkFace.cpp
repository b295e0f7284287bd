/*
 * Keeps a face's loops attached to its surface and gathers data from the coedges below them.
 * SetSurface, AddLoop and SetLoop attach the loops they affect, and CheckValidity later compares
 * each loop's surface with the face's. The coedge walks run through EveryCoEdge, whose early stop
 * serves both as the answer of the curve tests and as the refusal that makes the curve getters
 * empty their partial output.
 */
#include "topology/RkFace.h"

#include <cmath>

#include "base/RkTypeIds.h"
#include "rkgeom/core/RkStrongAssertFailed.h"
#include "topology/checks/RkCheckWalk.h"
#include "topology/operations/RkItemSearch.h"

namespace {

using palvex::detail::NonNull;

// One inverted axis is enough to make the box empty. The comparison is strict, so a box from 1 to
// 1 has no width but is not empty, while one from 1 to 0 is.
bool IsEmptyBox(const Box2& box) { return box.min.x > box.max.x || box.min.y > box.max.y; }

// Calls visit(coedge) for every coedge, loop by loop; stops at the first
// visit that answers false.
template <typename Visit>
bool EveryCoEdge(const RkFace::LoopList& loops, Visit&& visit) {
    for (std::uint32_t i = 0; i < loops.size; ++i) {
        const RkLoop::CoEdgeList& coedges = NonNull(loops.data[i].GetPointer()).CoEdges();
        for (std::uint32_t k = 0; k < coedges.size; ++k) {
            if (!visit(NonNull(coedges.data[k].GetPointer()))) {
                return false;
            }
        }
    }
    // Also reached when there are no loops or no coedges, so a test built on this walk holds for a
    // bare face.
    return true;
}

// The clones this face made for the list.
void Release(RkFace::CurveList& curves) {
    for (std::uint32_t i = 0; i < curves.size; ++i) {
        // The list holds raw pointers, so clearing it alone would leak the clones. The temporary
        // counted pointer takes a reference and drops it at the end of each pass, which frees a
        // clone nothing else refers to.
        const RkgCountedPtr<RkgCurve> dropped(curves.data[i]);
    }
    curves.Clear();
}

// The coedge count of each loop.
void StartCurveLists(const RkFace::LoopList& loops, RkgArray<std::uint32_t>& counts) {
    counts.Clear();
    for (std::uint32_t i = 0; i < loops.size; ++i) {
        counts.Append(NonNull(loops.data[i].GetPointer()).CoEdges().size);
    }
}

RkgCurve* CloneOf(const RkgCurve& curve) {
    RkgCurve* clone = nullptr;
    // A failed clone becomes a null entry and not a refusal, so the curve list keeps one entry for
    // each coedge visited.
    return curve.Clone(clone) == 0 ? clone : nullptr;
}

// One curve per coedge: `pick` answers the curve (null to refuse the coedge)
// and its sense, or false when the orientation is unknown.
template <typename Pick>
std::int32_t CollectCurves(const RkFace::LoopList& loops, RkgArray<std::uint32_t>& counts, RkFace::CurveList& curves,
                           RkgArray<bool>& senses, Pick&& pick) {
    curves.Clear();
    senses.Clear();
    // The counts split the flat lists by loop: loops of 4 and 2 coedges give counts 4 and 2 with
    // six curves, and the second loop's curves start at index 4.
    StartCurveLists(loops, counts);
    const bool complete = EveryCoEdge(loops, [&](const RkCoEdge& coedge) {
        bool sense = false;
        const RkgCurve* const curve = pick(coedge, sense);
        if (curve == nullptr) {
            return false;
        }
        curves.Append(CloneOf(*curve));
        senses.Append(sense);
        return true;
    });
    // A refusal can come after clones were made: if the fifth coedge is refused, four entries are
    // already in the list and have to be released before it is emptied.
    if (!complete) {
        Release(curves);
        senses.Clear();
        counts.Clear();
        return -1;
    }
    return 0;
}

}  // namespace

RkFace::RkFace(RkgSurface* surface, std::uint8_t surfaceOrientation, std::int16_t outerLoopIndex,
               const Box2& uvDomain, double tolerance)
    : surface(surface),
      surfaceOrientation(surfaceOrientation),
      outerLoopIndex(outerLoopIndex),
      uvDomain(uvDomain),
      tolerance(tolerance) {}

RkFace::~RkFace() = default;

RKG_DEFINE_KIND(RkFace, kRkFaceType)

std::uint32_t RkFace::GetPRCType() const { return 149; }

void RkFace::SetSurface(const RkgCountedPtr<RkgSurface>& newSurface) {
    if (surface.GetPointer() == newSurface.GetPointer()) {
        return;
    }
    // The new surface has to be stored before the loops are attached again, since they take it
    // from the face.
    surface = newSurface;
    UpdateLoops();
}

std::uint32_t RkFace::UpdateLoops() {
    for (std::uint32_t i = 0; i < loops.size; ++i) {
        // Null slots, as SetLoopCount leaves them, are skipped here but still counted in the
        // answer.
        if (RkLoop* const loop = loops.data[i].GetPointer()) {
            loop->AttachToFace(*this);
        }
    }
    return loops.size;
}

std::int32_t RkFace::AddLoop(const RkgCountedPtr<RkLoop>& loop) {
    // Resolved before the append, so a null loop raises while the list is still unchanged.
    RkLoop& added = *loop.Get();
    loops.Append(loop);
    added.AttachToFace(*this);
    return 0;
}

std::int32_t RkFace::SetLoop(std::uint32_t index, const RkgCountedPtr<RkLoop>& loop) {
    RkgCountedPtr<RkLoop>& slot = loops[static_cast<std::int32_t>(index)];
    // Index and loop are both checked before the assignment, so a call that raises leaves the old
    // loop in its slot.
    RkLoop& given = NonNull(loop.GetPointer());
    slot = loop;
    given.AttachToFace(*this);
    return 0;
}

void RkFace::SetLoopCount(std::uint32_t count) {
    while (loops.size > count) {
        loops.RemoveAt(loops.size - 1);
    }
    loops.Reserve(count);
    while (loops.size < count) {
        // These null slots have to be filled through SetLoop before any coedge walk, which raises
        // on a null loop.
        loops.Append(RkgCountedPtr<RkLoop>());
    }
}

std::int32_t RkFace::GetCoEdges(RkgArray<RkgCountedPtr<RkCoEdge>>& out) const {
    out.Clear();
    EveryCoEdge(loops, [&](RkCoEdge& coedge) {
        out.Append(RkgCountedPtr<RkCoEdge>(&coedge));
        return true;
    });
    return 0;
}

// Unlike GetCoEdges, this takes no references: the pointers hold only as long as something else
// keeps the coedges alive.
std::int32_t RkFace::GetCoEdgePointers(RkgArray<RkCoEdge*>& out) const {
    out.Clear();
    EveryCoEdge(loops, [&](RkCoEdge& coedge) {
        out.Append(&coedge);
        return true;
    });
    return 0;
}

bool RkFace::IsUVDomainDefault() const {
    if (IsEmptyBox(uvDomain) || surface.IsNull()) {
        return true;
    }
    Box2 own;
    surface->GetDomain(own);
    // All four bounds have to agree. With an own domain of 0 to 1, a stored maximum of 1 + 1e-13
    // still counts as default, while 1 + 1e-11 makes the stored box the answer.
    return std::fabs(own.min.x - uvDomain.min.x) < 1e-12 && std::fabs(own.max.x - uvDomain.max.x) < 1e-12 &&
           std::fabs(own.min.y - uvDomain.min.y) < 1e-12 && std::fabs(own.max.y - uvDomain.max.y) < 1e-12;
}

Box2& RkFace::GetUVDomain(Box2& out) const {
    // IsUVDomainDefault is also true without a surface, hence the second test: such a face answers
    // its stored box, even an empty one.
    if (IsUVDomainDefault() && !surface.IsNull()) {
        surface->GetDomain(out);
    } else {
        out = uvDomain;
    }
    return out;
}

std::int32_t RkFace::SetUVDomain(const Box2& box) {
    Box2 own;
    NonNull(surface.GetPointer()).GetDomain(own);
    uvDomain = box;
    return 0;
}

bool RkFace::HasUVCurves() const {
    return EveryCoEdge(loops, [](const RkCoEdge& coedge) { return !coedge.CurveUV().IsNull(); });
}

bool RkFace::HasCurves3d() const {
    return EveryCoEdge(loops, [](const RkCoEdge& coedge) { return !coedge.Curve3d().IsNull(); });
}

// Negates a walk that goes on while UV curves are missing and stops at the first one present. A
// face without coedges completes the walk and so answers false, although HasUVCurves answers true
// for it.
bool RkFace::HasSomeUVCurve() const {
    return !EveryCoEdge(loops, [](const RkCoEdge& coedge) { return coedge.CurveUV().IsNull(); });
}

bool RkFace::HasSomeCurve3d() const {
    return !EveryCoEdge(loops, [](const RkCoEdge& coedge) { return coedge.Curve3d().IsNull(); });
}

std::int32_t RkFace::GetUVCurves(RkgArray<std::uint32_t>& counts, CurveList& curves, RkgArray<bool>& senses) const {
    return CollectCurves(loops, counts, curves, senses, [](const RkCoEdge& coedge, bool& sense) -> const RkgCurve* {
        // Both orientations have to be known (2 is unknown), although only the UV one gives the
        // sense. A missing UV curve is refused through the null pointer returned below.
        if (coedge.GetOrientationUV() == 2 || coedge.GetOrientationWithLoop() == 2) {
            return nullptr;
        }
        sense = coedge.GetOrientationUV() == 1;
        return coedge.CurveUV().GetPointer();
    });
}

std::int32_t RkFace::GetCurves3d(RkgArray<std::uint32_t>& counts, CurveList& curves, RkgArray<bool>& senses) const {
    return CollectCurves(loops, counts, curves, senses, [](const RkCoEdge& coedge, bool& sense) -> const RkgCurve* {
        if (coedge.GetOrientationWithLoop() == 2) {
            return nullptr;
        }
        sense = coedge.GetOrientationWithLoop() == 1;
        return coedge.Curve3d().GetPointer();
    });
}

std::int32_t RkFace::GetLoopCurves(RkgArray<std::uint32_t>& counts, CurveList& curves3d, CurveList& curvesUV,
                                   RkgArray<bool>& sensesWithLoop, RkgArray<bool>& sensesUV) const {
    curves3d.Clear();
    curvesUV.Clear();
    sensesWithLoop.Clear();
    sensesUV.Clear();
    StartCurveLists(loops, counts);
    const bool complete = EveryCoEdge(loops, [&](const RkCoEdge& coedge) {
        // Only the orientation with the loop can refuse a coedge here. An unknown UV orientation
        // is let through and gives the same false in sensesUV as orientation 0.
        if (coedge.GetOrientationWithLoop() == 2) {
            return false;
        }
        RkgCurve* trimmed = nullptr;
        if (const RkgCountedPtr<RkgCurve> curve = coedge.Curve3d(); !curve.IsNull()) {
            // The clone is trimmed, not the edge's own curve, which stays whole for its other
            // users.
            trimmed = CloneOf(*curve);
            Interval range;
            if (trimmed != nullptr) {
                (void)trimmed->TrimToInterval(coedge.Edge()->GetInterval(range));
            }
        }
        // Null is appended for a missing curve, so that one index names the same coedge in all
        // four lists.
        curves3d.Append(trimmed);
        curvesUV.Append(coedge.CurveUV().IsNull() ? nullptr : CloneOf(*coedge.CurveUV()));
        sensesWithLoop.Append(coedge.GetOrientationWithLoop() == 1);
        sensesUV.Append(coedge.GetOrientationUV() == 1);
        return true;
    });
    if (!complete) {
        Release(curves3d);
        Release(curvesUV);
        sensesWithLoop.Clear();
        sensesUV.Clear();
        counts.Clear();
        return -1;
    }
    return 0;
}

std::int32_t RkFace::FindItem(std::uint32_t kind, const RkTopoItem* item, RkTopoItem*& out,
                              RkgArray<std::uint32_t>* path) {
    return palvex::detail::SearchLevel(
        this, kRkFaceType, kRkLoopType, kind, item, out, loops, path,
        [&](RkLoop& loop, std::uint32_t asked, RkTopoItem*& answer) {
            // The loop gets the same path, so its part is already there when this face puts the
            // loop's index in front: an item found in loop 2 gives a path that begins with 2.
            return loop.FindTopoItem(asked, item, answer, path);
        });
}

std::int32_t RkFace::CheckValidity(const RkTopoContext* context, RkShell* shell, const RkMapPtrToPtr* faceIndices,
                                   std::uint8_t flags, RkgArray<RkTopoCheckRecord>* report) {
    return palvex::detail::CheckChildren(loops.size, flags, report, &RkTopoCheckRecord::loop, [&](std::uint32_t i) {
        RkLoop& loop = palvex::detail::NonNull(loops.data[i].GetPointer());
        const std::int32_t status = loop.CheckValidity(context, shell, faceIndices, flags, report);
        // Tested only for a loop that passed its own checks, so a loop's own failure status is not
        // replaced by -1. Pointers are compared, so a loop that stands on an equal but separate
        // copy of the surface fails.
        if (status == 0 && (flags & RkTopoCheckFlags::kSkipLoopSurface) == 0 &&
            loop.GetSurface() != surface.GetPointer()) {
            return -1;
        }
        return status;
    });
}
