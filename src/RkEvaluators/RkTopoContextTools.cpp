/*
 * Hands each request to RkTopoTools with the same context and arguments, except the UV-domain
 * update, which walks the faces here. That walk collects the faces of one body or of the whole
 * context, runs a callable on each and folds the statuses into one result.
 */
#include "RkEvaluators/RkTopoContextTools.h"

#include "RkEvaluators/uvtools/RkTopoTools.h"

#include "rkgeom/core/RkStrongAssertFailed.h"
#include "topology/RkBody.h"
#include "topology/RkCoEdge.h"
#include "topology/RkFace.h"
#include "topology/RkTopoContext.h"

namespace {

// Bodies are matched by address, so an equal copy of an attached body does not count.
bool IsAttached(const RkTopoContext& context, const RkBody* body) {
    for (std::uint32_t i = 0; i < context.Bodies().size; ++i) {
        if (context.Bodies().data[i] == body) {
            return true;
        }
    }
    return false;
}

// The faces of the body (only it), or of the whole context.
std::int32_t FacesOf(RkTopoContext& context, const RkBody* body, RkgArray<RkgCountedPtr<RkFace>>& faces) {
    if (body != nullptr && !IsAttached(context, body)) {
        return -1;
    }
    // A null body goes in with count 0, which selects the whole context; otherwise the body is a
    // list of one.
    return context.MapTopoItems(faces, body, body != nullptr ? 1 : 0);
}

template <typename Run>
std::int32_t EachFace(RkTopoContext& context, const RkBody* body, Run&& run) {
    RkgArray<RkgCountedPtr<RkFace>> faces;
    std::int32_t status = FacesOf(context, body, faces);
    if (status != 0) {
        return status;
    }
    // A failing face does not stop the walk, and a later success does not erase the failure:
    // statuses 0, 5, 0, 7 give 7, and 0, 5, 0 give 5.
    for (std::uint32_t i = 0; i < faces.size; ++i) {
        const std::int32_t faceStatus = run(palvex::detail::NonNull(faces.data[i].GetPointer()));
        if (faceStatus != 0) {
            status = faceStatus;
        }
    }
    return status;
}

}  // namespace

std::int32_t RkTopoContextTools::ClearCurves3d(RkTopoContext& context, const RkBody* body) {
    return RkTopoTools::Delete3dCurves(context, body);
}

std::int32_t RkTopoContextTools::ClearUVCurves(RkTopoContext& context, const RkBody* body) {
    return RkTopoTools::DeleteUVCurves(context, body);
}

std::int32_t RkTopoContextTools::RepairPeriodicUVCurves(RkTopoContext& context, const RkBody* body) {
    return RkTopoTools::CreateUVCurves(context, body);
}

std::int32_t RkTopoContextTools::UpdateUVDomains(RkTopoContext& context, const RkBody* body, std::uint8_t flag) {
    // The context is captured by reference, which holds because the callable runs only inside this
    // call.
    return EachFace(context, body, [&context, flag](RkFace& face) { return face.UpdateUVDomain(context, flag); });
}

std::int32_t RkTopoContextTools::AdjustUVDomains(RkTopoContext& context, const RkgArray<std::int32_t>* types) {
    return RkTopoTools::UnitizeUVDomains(context, types);
}

std::int32_t RkTopoContextTools::AdjustUVDomainsByValue(RkTopoContext& context, double tolerance) {
    return RkTopoTools::ConvertUVParametrization(context, tolerance);
}
