/*
 * Sends B-rep data to the kit and back, either into new data with its own context or into the same
 * data with UV curves added. Both functions convert to a temporary kit B-rep, give it to a holder
 * that frees it on return, and rebuild library topology from it.
 */
#include "brepservices/bridge/RkIwRecreation.h"

#include <memory>

#include "brepservices/bridge/RkIwConversion.h"
#include "brepservices/bridge/RkIwTopologyBuild.h"
#include "iw/rk/IwRkReport.h"
#include "iw/topology/IwBrep.h"
#include "iw/topology/IwTrimCurves.h"
#include "rkgeom/core/RkStrongAssertFailed.h"
#include "topology/RkBrepData.h"
#include "topology/RkTopoContext.h"

namespace {

// Nobody downstream owns the temporary kit B-rep: it goes on every way out.
}  // namespace

std::int32_t RecreateThroughKit(RkBrepData* data, RkgCountedPtr<RkBrepData>* out) {
    if (data == nullptr || out == nullptr) return -1;
    IwBrep* converted = nullptr;
    if (const std::int32_t status = ConvertBrepDataToIwBrep(data, false, &converted, false, nullptr); status != 0)
        return status;
    const KitBrepHolder brep(converted);
    RkgCountedPtr<RkTopoContext> context;
    // A zero status with no context is still a failure and becomes -1.
    if (const std::int32_t status = RkTopoContext::CreateTopoContext(data->TopoContext(), context);
        status != 0 || context.GetPointer() == nullptr)
        return status != 0 ? status : -1;
    // Set before the rebuild because CreateBrepDataFromIwBrep passes the context's behaviour to
    // the new data.
    context->SetBehaviourBit0(true);
    RkBrepData* made = nullptr;
    if (const std::int32_t status = CreateBrepDataFromIwBrep(brep.get(), context.GetPointer(), &made); status != 0)
        return status;
    *out = made;
    return 0;
}

std::int32_t ComputeUVTrimCurves(RkBrepData* data, std::uint8_t flag) {
    if (data == nullptr || data->TopoContext().GetPointer() == nullptr) RaiseStrongAssert();
    IwBrep* converted = nullptr;
    if (const std::int32_t status = ConvertBrepDataToIwBrep(data, data->TopoContext()->IsBehaviourBit2Set(),
                                                            &converted, false, data);
        status != 0)
        return status;
    const KitBrepHolder brep(converted);
    // Trim curves must exist before the rebuild, which reads them from the edge-uses.
    if (const std::uint32_t status = CreateIwBrepTrimCurves(brep.get(), 0); status != 1000) {
        ReportKitStatus(status, "__FILE__", 97, nullptr);
        return -1;
    }
    const std::int32_t result = BuildTopologyFromIwBrep(data, brep.get(), 1);
    // Only status 6 goes on to the UV curve test; other results, 0 included, are returned
    // directly.
    if (result != 6) return result;
    if (flag != 0) (void)data->CheckValidity(4, nullptr);
    return data->HasUVCurves() ? 0 : -1;
}
