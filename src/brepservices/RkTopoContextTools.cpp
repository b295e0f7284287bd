/*
 * Passes the B-rep services on a topological context straight to RkTopoTools and hands its result
 * codes back unchanged; no state is kept here.
 */
#include "brepservices/RkTopoContextTools.h"
#include "brepservices/uvtools/RkTopoTools.h"

std::int32_t RkTopoContextTools::ClearCurves3d(RkTopoContext& context, const RkBody* body) {
    return RkTopoTools::Delete3dCurves(context, body);
}

std::int32_t RkTopoContextTools::ClearUVCurves(RkTopoContext& context, const RkBody* body) {
    return RkTopoTools::DeleteUVCurves(context, body);
}

// The operation behind this name is CreateUVCurves.
std::int32_t RkTopoContextTools::RepairPeriodicUVCurves(RkTopoContext& context, const RkBody* body) {
    return RkTopoTools::CreateUVCurves(context, body);
}

std::int32_t RkTopoContextTools::UpdateUVDomains(RkTopoContext& context, const RkBody* body, std::uint8_t flag) {
    return RkTopoTools::UpdateUVDomain(context, body, flag);
}

// Takes no body, so the call cannot be narrowed to one body's items.
std::int32_t RkTopoContextTools::AdjustUVDomains(RkTopoContext& context, const RkgArray<std::int32_t>* types) {
    return RkTopoTools::UnitizeUVDomains(context, types);
}

std::int32_t RkTopoContextTools::AdjustUVDomainsByValue(RkTopoContext& context, double tolerance) {
    return RkTopoTools::ConvertUVParametrization(context, tolerance);
}
