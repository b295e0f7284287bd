// Surface domains fitted to the faces that lie on them: the faces' UV
// domains recomputed, then each surface cut down (or a torus widened, step
// by step where refused) to the union of its faces' domains.

#include <vector>

#include "brepservices/uvtools/RkTopoTools.h"
#include "base/util/RkMapPtrToPtr.h"
#include "rkgeom/core/RkStrongAssertFailed.h"
#include "rkgeom/core/RkgBoxHelpers.h"
#include "rkgeom/core/RkgGeometryCodes.h"
#include "rkgeom/curves/RkgGeometry.h"
#include "rkgeom/operations/RkgDistinctGeometries.h"
#include "topology/RkBody.h"
#include "topology/RkFace.h"
#include "topology/RkTopoContext.h"

namespace {

using palvex::detail::NonNull;
using FaceList = RkgArray<RkgCountedPtr<RkFace>>;

std::uintptr_t Key(const void* item) { return reinterpret_cast<std::uintptr_t>(item); }

// RKGEOM's answer for a box it cannot reach in one step.
constexpr std::int32_t kNotInOneStep = 20;
constexpr int kMaxAttempts = 10;

Box2 Mean(const Box2& a, const Box2& b) {
    return Box2(Point2((a.min.x + b.min.x) / 2.0, (a.min.y + b.min.y) / 2.0),
                Point2((a.max.x + b.max.x) / 2.0, (a.max.y + b.max.y) / 2.0));
}

// The target box, or else as near to it as the surface accepts: after each
// refusal the working box walks halfway back towards the surface's own
// domain, after each accepted step halfway on towards the target, which is
// asked for again.
std::int32_t FitDomain(RkgSurface& surface, const Box2& target) {
    std::int32_t status = surface.SetDomain(target);
    if (status != kNotInOneStep) {
        return status;
    }
    const Box2 own = surface.GetDomain();
    Box2 working = target;
    bool towardsTarget = true;
    for (int attempt = 0; attempt < kMaxAttempts && status == kNotInOneStep; ++attempt) {
        working = Mean(working, towardsTarget ? target : own);
        status = surface.SetDomain(working);
        if (status == 0) {
            status = surface.SetDomain(target);
            towardsTarget = true;
        } else {
            towardsTarget = false;
        }
    }
    return status;
}

bool IsContextBody(const RkTopoContext& context, const RkBody* body) {
    for (std::uint32_t i = 0; i < context.Bodies().size; ++i) {
        if (context.Bodies().data[i] == body) {
            return true;
        }
    }
    return false;
}

}  // namespace

std::int32_t RkTopoTools::UpdateUVDomain(RkTopoContext& context, const RkBody* body, std::uint8_t exact) {
    FaceList faces;
    context.MapTopoItems(faces, body, 1);
    if (faces.size == 0) {
        return body != nullptr && !IsContextBody(context, body) ? 20 : 0;
    }
    if (body != nullptr && context.Bodies().size > 1) {
        // The faces of other bodies on the body's surfaces are fitted with it.
        RkMapPtrToPtr surfaces(10);
        for (std::uint32_t i = 0; i < faces.size; ++i) {
            surfaces[Key(NonNull(faces.data[i].GetPointer()).Surface().GetPointer())] = 1;
        }
        context.MapTopoItems(faces, nullptr, 1);
        FaceList sharing;
        for (std::uint32_t i = 0; i < faces.size; ++i) {
            std::uintptr_t unused = 0;
            if (surfaces.Lookup(Key(NonNull(faces.data[i].GetPointer()).Surface().GetPointer()), unused)) {
                sharing.Append(faces.data[i]);
            }
        }
        faces = sharing;
    }
    // A face whose domain cannot be recomputed keeps its old one, which still
    // takes part in the fitting; its status is answered when nothing worse
    // happens.
    std::int32_t faceStatus = 0;
    for (std::uint32_t i = 0; i < faces.size; ++i) {
        const std::int32_t status = NonNull(faces.data[i].GetPointer()).UpdateUVDomain(context, exact);
        if (status != 0) {
            faceStatus = status;
        }
    }
    RkMapPtrToPtr unionOf(10);  // surface -> index of its union box
    std::vector<Box2> unions;
    for (std::uint32_t i = 0; i < faces.size; ++i) {
        const RkFace& face = *faces.data[i];
        Box2 domain;
        face.GetUVDomain(domain);
        std::uintptr_t index = 0;
        if (!unionOf.Lookup(Key(face.Surface().GetPointer()), index)) {
            index = unions.size();
            unionOf[Key(face.Surface().GetPointer())] = index;
            unions.emplace_back();
        }
        Box2Union(unions[index], domain);
    }
    // Surfaces whose own domain holds their faces' union are cut down to it;
    // tori are also widened. A union flat in u or v is no domain.
    RkgArray<RkgCountedPtr<RkgSurface>> eligible, distinct;
    for (std::uint32_t i = 0; i < faces.size; ++i) {
        RkgSurface& surface = NonNull(faces.data[i]->Surface().GetPointer());
        std::uintptr_t index = 0;
        unionOf.Lookup(Key(&surface), index);
        const Box2& target = unions[index];
        const double du = target.max.x - target.min.x;
        const double dv = target.max.y - target.min.y;
        const bool fits = Box2Contains(surface.GetDomain(), target, false) || surface.IsOfType(RkgTypeTorus);
        if (fits && du > 0.0 && dv > 0.0) {
            eligible.Append(RkgCountedPtr<RkgSurface>(&surface));
        }
    }
    const std::int32_t status = CollectDistinctGeometries(eligible, distinct);
    if (status != 0) {
        return status;
    }
    std::int32_t result = 0;
    for (std::uint32_t k = 0; k < distinct.size; ++k) {
        RkgSurface& surface = *distinct.data[k];
        std::uintptr_t index = 0;
        unionOf.Lookup(Key(&surface), index);
        if (FitDomain(surface, unions[index]) != 0) {
            result = -1;  // the others are fitted all the same
        }
    }
    for (std::uint32_t i = 0; i < faces.size; ++i) {
        faces.data[i]->UpdateLoops();
    }
    return result != 0 ? result : faceStatus;
}
