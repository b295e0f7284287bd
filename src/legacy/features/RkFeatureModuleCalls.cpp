// What a feature asks of the module that made it, through its handler; and
// its binding to the handler current when it is made. Defined on the floor of
// the handlers.

#include "geometry/features/RkFeature.h"
#include "legacy/RkFeatureFunctionsHandler.h"

RkFeature::RkFeature() noexcept : FunctionsHandler(palvex::detail::CurrentFeatureFunctionsHandler()) {}

std::uint32_t RkFeature::QueryKind(std::int32_t& kind) {
    RkFeatureKindQuery query{};
    query.Feature = this;
    query.Kind = -1;
    kind = -1;
    if (FunctionsHandler == nullptr || FunctionsHandler->KindFunction() == nullptr) {
        return 0xFFFFFFFF;
    }
    const auto status = static_cast<std::uint32_t>(FunctionsHandler->KindFunction()(&query));
    kind = query.Kind;
    return status;
}

bool RkFeature::IsKind2Or4() {
    std::int32_t kind = -1;
    return QueryKind(kind) == 0 && (kind == 2 || kind == 4);
}

bool RkFeature::HasFaceResult() {
    std::int32_t kind = -1;
    if (QueryKind(kind) == 0) {
        return kind > 2;
    }
    for (std::uint32_t group = 0; group < ParameterGroups.size; ++group) {
        const RkgArray<RkgCountedPtr<RkFeature>>& children = ParameterGroups.data[group];
        for (std::uint32_t i = 0; i < children.size; ++i) {
            RkFeature* const child = children.data[i].GetPointer();
            if (child != nullptr && child->HasFaceResult()) {
                return true;
            }
        }
    }
    return false;
}

std::uint32_t RkFeature::GetModuleValue() {
    if (geometry == nullptr || FunctionsHandler == nullptr || FunctionsHandler->ValueFunction() == nullptr) {
        return 0xFFFFFFFF;
    }
    return FunctionsHandler->ValueFunction()(this);
}
