#include <cmath>
#include <memory>
#include <unordered_map>
#include <vector>

#include "brepservices/uvtools/RkUVTools.h"
#include "base/RkGraphics.h"
#include "rkgeom/core/RkStrongAssertFailed.h"
#include "rkgeom/core/RkgBoxHelpers.h"
#include "rkgeom/curves/RkgGeometry.h"
#include "topology/RkFace.h"
#include "topology/RkLoop.h"
#include "topology/RkTopoContext.h"

namespace {

// a is not greater than b beyond a relative tolerance.
bool IsNotGreater(double a, double b) {
    return a - b < 1e-12 * (1.0 + std::fmax(std::fabs(a), std::fabs(b)));
}

// The working record of one call: each face's UV box and whether all its
// coedges carry UV curves, and per surface the union of its faces' boxes
// and how many registered faces stand on it.
class RkFaceDomainRegistry {
public:
    // 0; -1 when a stored index has no entry.
    std::int32_t Register(const RkFace& face, const Box2& box, bool flag) {
        const auto known = faceIndex.find(&face);
        if (known != faceIndex.end()) {
            if (known->second >= faceBoxes.size()) {
                return -1;
            }
            faceBoxes[known->second] = box;
            faceFlags[known->second] = flag;
        } else {
            faceIndex.emplace(&face, faceBoxes.size());
            faceBoxes.push_back(box);
            faceFlags.push_back(flag);
        }
        const RkgSurface* surface = face.Surface().GetPointer();
        const auto found = surfaceIndex.find(surface);
        if (found != surfaceIndex.end()) {
            if (found->second >= surfaceBoxes.size()) {
                return -1;
            }
            Box2Union(surfaceBoxes[found->second], box);
            ++surfaceCounts[found->second];
        } else {
            surfaceIndex.emplace(surface, surfaceBoxes.size());
            surfaceBoxes.push_back(box);
            surfaceCounts.push_back(1);
        }
        return 0;
    }

    // 0, 200 without surface, -1 when the face or its surface is unknown.
    std::int32_t Lookup(const RkFace& face, Box2& box, bool& shared, bool& flag) const {
        const RkgSurface* surface = face.Surface().GetPointer();
        if (surface == nullptr) {
            return 200;
        }
        const auto f = faceIndex.find(&face);
        const auto s = surfaceIndex.find(surface);
        if (f == faceIndex.end() || s == surfaceIndex.end()) {
            return -1;
        }
        box = faceBoxes[f->second];
        flag = faceFlags[f->second];
        shared = surfaceCounts[s->second] >= 2;
        return 0;
    }

    // The face's share of its surface given up (it received a copy).
    std::int32_t ReleaseSurface(const RkFace& face) {
        const RkgSurface* surface = face.Surface().GetPointer();
        if (surface == nullptr) {
            return 200;
        }
        const auto s = surfaceIndex.find(surface);
        if (s == surfaceIndex.end()) {
            return -1;
        }
        if (surfaceCounts[s->second] > 0) {
            --surfaceCounts[s->second];
        }
        return 0;
    }

private:
    std::unordered_map<const RkFace*, std::size_t> faceIndex;
    std::unordered_map<const RkgSurface*, std::size_t> surfaceIndex;
    std::vector<Box2> faceBoxes;
    std::vector<Box2> surfaceBoxes;
    std::vector<std::uint32_t> surfaceCounts;
    std::vector<bool> faceFlags;
};

// The union of the boxes of the face's UV curves (u and v of their 3D
// boxes); the face's UV domain when none has one.
std::int32_t FaceUVBox(const RkFace& face, Box2& out) {
    RkgArray<RkgCountedPtr<RkCoEdge>> coedges;
    std::int32_t status = face.GetCoEdges(coedges);
    if (status != 0) {
        return status;
    }
    Box3 box;
    bool any = false;
    for (std::uint32_t i = 0; i < coedges.size; ++i) {
        const RkgCurve* curve = palvex::detail::NonNull(coedges.data[i].GetPointer()).CurveUV().GetPointer();
        if (curve == nullptr) {
            continue;
        }
        Box3 one;
        status = curve->GetExtent(curve->GetInterval(), one);
        if (status != 0) {
            return status;
        }
        Box3Union(box, one);
        any = true;
    }
    if (!any) {
        face.GetUVDomain(out);
        return 0;
    }
    out = Box2(Point2(box.min.x, box.min.y), Point2(box.max.x, box.max.y));
    return 0;
}

// One direction's values of a box: 1 for u, 0 for v.
double Lo(const Box2& box, int direction) { return direction != 0 ? box.min.x : box.min.y; }
double Hi(const Box2& box, int direction) { return direction != 0 ? box.max.x : box.max.y; }
double Len(const Box2& box, int direction) { return Hi(box, direction) - Lo(box, direction); }
void SetRange(Box2& box, int direction, double lo, double hi) {
    if (direction != 0) {
        box.min.x = lo;
        box.max.x = hi;
    } else {
        box.min.y = lo;
        box.max.y = hi;
    }
}

// The width of a closed direction: one period, or the face domain's
// length when that is longer than the period and than the curves' box.
double ClosedWidth(double period, const Box2& faceDomain, const Box2& curves, int direction) {
    const double length = Len(faceDomain, direction);
    return !IsNotGreater(length, period) && length > Len(curves, direction) ? length : period;
}

// The surface's domain brought to the box's size and position. Through
// SetDomain, in the current parameters: a rescaling of the parametrisation
// would take every UV curve on the surface off its points.
std::int32_t ResizeDomain(RkgSurface& surface, const Box2& box) {
    return surface.SetDomain(box);
}

// The surface a face's change goes to: its own, or a copy of a shared one.
struct WorkSurface {
    RkgSurface* surface = nullptr;
    RkgCountedPtr<RkgSurface> copy;
};

bool TakeWorkSurface(const RkFace& face, bool shared, WorkSurface& out) {
    out.surface = face.Surface().GetPointer();
    if (!shared) {
        return true;
    }
    if (out.surface->Clone(out.copy) != 0 || out.copy.IsNull()) {
        return false;
    }
    out.surface = out.copy.GetPointer();
    return true;
}

// A copied surface goes to the face, whose share of the old one is given up.
void HandOver(RkFace& face, RkFaceDomainRegistry& registry, WorkSurface& work) {
    if (work.copy) {
        registry.ReleaseSurface(face);
        face.SetSurface(work.copy);
    }
}

// The behaviour bits once every face is handled.
void ClearBits(RkTopoContext& context, std::uint32_t handled, std::uint32_t faceCount, bool withoutUV) {
    if (handled != faceCount) {
        return;
    }
    context.SetBehaviourBit1(false);
    if (!withoutUV) {
        context.SetBehaviourBit2(false);
    }
}

bool NeedsRun(const RkTopoContext& context) {
    return context.IsBehaviourBit1Set() || context.IsBehaviourBit2Set();
}

// The first step of both passes once the registry has the face's UV box:
// notes a face without UV curves, and settles (handled holding the answer) a
// face whose curves fit the surface's own domain - taking the curves' box as
// its domain unless that already holds them - or one without UV curves that
// does not fit. False when the pass has to go on.
bool SettledInOwnDomain(RkFace& face, const Box2& own, const Box2& domain, const Box2& curves, bool flag,
                        bool& withoutUV, bool& handled) {
    if (!flag) {
        withoutUV = true;
    }
    if (Box2Contains(own, curves, false)) {
        if (!Box2Contains(domain, curves, false)) {
            face.SetUVDomain(curves);
        }
        handled = true;
        return true;
    }
    if (!flag) {
        handled = false;
        return true;
    }
    return false;
}

// Fits one face in the re-centring: true when handled.
bool RepositionFace(RkFace& face, RkFaceDomainRegistry& registry, bool& withoutUV) {
    Box2 domain, curves;
    bool shared = false, flag = false;
    face.GetUVDomain(domain);
    if (registry.Lookup(face, curves, shared, flag) != 0) {
        return false;
    }
    RkgSurface& surface = *face.Surface().GetPointer();
    const Box2 own = surface.GetDomain();
    bool handled = false;
    if (SettledInOwnDomain(face, own, domain, curves, flag, withoutUV, handled)) {
        return handled;
    }
    const bool closed[2] = {surface.IsClosed(0), surface.IsClosed(1)};
    double period[2];
    bool work = false;
    for (int d = 0; d < 2; ++d) {
        period[d] = closed[d] ? Len(own, d) : 0.0;
        work = work || !closed[d] || period[d] > Len(curves, d);
    }
    if (!work) {
        return false;
    }
    WorkSurface target;
    if (!TakeWorkSurface(face, shared, target)) {
        return false;
    }
    Box2 moved, sized;
    for (int d = 0; d < 2; ++d) {
        double lo = Lo(own, d), width = Len(own, d);
        if (closed[d]) {
            width = ClosedWidth(period[d], domain, curves, d);
            lo = Lo(curves, d) - (width - Len(curves, d)) / 2.0;
        }
        SetRange(moved, d, lo, lo + width);
        SetRange(sized, d, Lo(own, d), Lo(own, d) + width);
    }
    if (ResizeDomain(*target.surface, sized) != 0 || target.surface->SetDomain(moved) != 0) {
        return false;
    }
    HandOver(face, registry, target);
    face.SetUVDomain(moved);
    return true;
}

// Gives the face's loops that stand on another surface copies of their own.
std::int32_t OwnLoops(RkFace& face) {
    const RkgSurface* surface = face.Surface().GetPointer();
    for (std::uint32_t i = 0; i < face.Loops().size; ++i) {
        const RkLoop& loop = palvex::detail::NonNull(face.Loops().data[i].GetPointer());
        if (loop.GetSurface() == surface) {
            continue;
        }
        RkgCountedPtr<RkLoop> copy;
        const std::int32_t status = RkUVTools::CopyLoop(loop, copy);
        if (status != 0) {
            return status;
        }
        face.SetLoop(i, copy);
        copy->AttachToFace(face);
    }
    return 0;
}

// Fits one face in the extension: true when handled; a failing loop copy's
// status in status.
bool ExtendFace(RkFace& face, RkFaceDomainRegistry& registry, bool shiftOnly, bool& withoutUV,
                std::int32_t& status) {
    Box2 domain, curves;
    bool shared = false, flag = false;
    if (registry.Lookup(face, curves, shared, flag) != 0) {
        return false;
    }
    if (shared) {
        status = OwnLoops(face);
        if (status != 0) {
            return false;
        }
    }
    face.GetUVDomain(domain);
    RkgSurface& surface = *face.Surface().GetPointer();
    const Box2 own = surface.GetDomain();
    bool handled = false;
    if (SettledInOwnDomain(face, own, domain, curves, flag, withoutUV, handled)) {
        return handled;
    }
    const bool closed[2] = {surface.IsClosed(0), surface.IsClosed(1)};
    Box2 target = curves;
    bool changed[2] = {false, false};
    double width[2] = {-1.0, -1.0};
    for (int d = 0; d < 2; ++d) {
        if (Lo(curves, d) >= Lo(domain, d) && Hi(curves, d) <= Hi(domain, d)) {
            continue;
        }
        changed[d] = true;
        if (closed[d]) {
            width[d] = ClosedWidth(Len(own, d), domain, curves, d);
            const double lo = Lo(curves, d) - (width[d] - Len(curves, d)) / 2.0;
            SetRange(target, d, lo, lo + width[d]);
        }
    }
    WorkSurface work;
    if (!TakeWorkSurface(face, shared, work)) {
        return false;
    }
    bool handed = false, failed = false;
    Box2 last;
    if (width[0] >= 0.0 || width[1] >= 0.0) {
        if (!shiftOnly) {
            Box2 sized = target;
            for (int d = 0; d < 2; ++d) {
                if (width[d] >= 0.0) {
                    SetRange(sized, d, Lo(own, d), Lo(own, d) + width[d]);
                }
            }
            failed = ResizeDomain(*work.surface, sized) != 0;
            handed = true;
            last = sized;
        }
        if (!failed) {
            const bool moved = work.surface->SetDomain(target) == 0;
            failed = !moved && !shiftOnly;
            if (moved) {
                handed = true;
                last = target;
            }
        }
    } else if (!shiftOnly) {
        failed = ResizeDomain(*work.surface, target) != 0;
        handed = true;
        last = target;
    }
    if (failed) {
        if (!changed[0] || !changed[1]) {
            return false;
        }
        // One direction at a time: the face domain's range in the other.
        Box2 first = target, second = target;
        SetRange(first, 0, Lo(domain, 0), Hi(domain, 0));
        SetRange(second, 1, Lo(domain, 1), Hi(domain, 1));
        if (ResizeDomain(*work.surface, first) == 0) {
            last = first;
        } else if (ResizeDomain(*work.surface, second) == 0) {
            last = second;
        } else {
            return false;
        }
        handed = true;
    }
    HandOver(face, registry, work);
    if (handed) {
        face.SetUVDomain(last);
    }
    return true;
}

}  // namespace

std::int32_t RkUVTools::RepositionClosedSurfaces(RkTopoContext& context) {
    if (!NeedsRun(context)) {
        return 0;
    }
    RkgArray<RkgCountedPtr<RkFace>> faces;
    std::int32_t status = context.CollectTopoItems(faces, 0);
    if (status != 0) {
        return status;
    }
    RkFaceDomainRegistry registry;
    std::vector<RkFace*> closedFaces;
    std::uint32_t handled = 0;
    for (std::uint32_t i = 0; i < faces.size; ++i) {
        RkFace& face = palvex::detail::NonNull(faces.data[i].GetPointer());
        const RkgSurface* surface = face.Surface().GetPointer();
        if (surface == nullptr) {
            return 200;
        }
        if (!surface->IsClosed(1) && !surface->IsClosed(0)) {
            ++handled;
            continue;
        }
        Box2 box;
        status = FaceUVBox(face, box);
        if (status != 0) {
            return status;
        }
        closedFaces.push_back(&face);
        registry.Register(face, box, face.HasUVCurves());
    }
    bool withoutUV = false;
    for (RkFace* face : closedFaces) {
        if (RepositionFace(*face, registry, withoutUV)) {
            ++handled;
        }
    }
    ClearBits(context, handled, faces.size, withoutUV);
    return 0;
}

std::int32_t RkUVTools::ExtendSurfacesToFaces(RkTopoContext& context, std::uint8_t shiftOnly) {
    if (!NeedsRun(context)) {
        return 0;
    }
    RkgArray<RkgCountedPtr<RkFace>> faces;
    std::int32_t status = context.CollectTopoItems(faces, 0);
    if (status != 0) {
        return status;
    }
    RkFaceDomainRegistry registry;
    for (std::uint32_t i = 0; i < faces.size; ++i) {
        RkFace& face = palvex::detail::NonNull(faces.data[i].GetPointer());
        if (face.Surface().IsNull()) {
            return 200;
        }
        Box2 box;
        status = FaceUVBox(face, box);
        if (status != 0) {
            return status;
        }
        registry.Register(face, box, face.HasUVCurves());
    }
    bool withoutUV = false;
    std::uint32_t handled = 0;
    for (std::uint32_t i = 0; i < faces.size; ++i) {
        status = 0;
        if (ExtendFace(*faces.data[i].GetPointer(), registry, shiftOnly != 0, withoutUV, status)) {
            ++handled;
        }
        if (status != 0) {
            return status;
        }
    }
    ClearBits(context, handled, faces.size, withoutUV);
    return 0;
}

std::int32_t RkUVTools::CopyLoop(const RkLoop& loop, RkgCountedPtr<RkLoop>& out) {
    RkgCountedPtr<RkLoop> copy(new RkLoop(loop.GetOrientationWithSurface()));
    if (copy.IsNull()) {
        return 200;
    }
    if (const RkSpecificBaseData* data = loop.GetSpecificBaseData()) {
        copy->SetSpecificBaseData(new RkSpecificBaseData(*data));
    }
    const RkLoop::CoEdgeList& coedges = loop.CoEdges();
    for (std::uint32_t i = 0; i < coedges.size; ++i) {
        RkCoEdge& original = palvex::detail::NonNull(coedges.data[i].GetPointer());
        RkgCountedPtr<RkgCurve> curve;
        if (original.CurveUV()) {
            const std::int32_t status = original.CurveUV()->Clone(curve);
            if (status != 0) {
                return status;
            }
        }
        // Joined into the ring of the coedge it copies.
        RkgCountedPtr<RkCoEdge> coedge(new RkCoEdge(original.GetOrientationWithLoop(), &original, curve.GetPointer(),
                                                    original.GetOrientationUV(), original.Edge()));
        if (const RkSpecificBaseData* data = original.GetSpecificBaseData()) {
            coedge->SetSpecificBaseData(new RkSpecificBaseData(*data));
        }
        const std::int32_t status = copy->InsertCoEdge(i, coedge);
        if (status != 0) {
            return status;
        }
    }
    out = copy;
    return 0;
}
