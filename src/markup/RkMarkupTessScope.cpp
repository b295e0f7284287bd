#include "markup/RkMarkupTessScope.h"

#include "rkgeom/core/RkStrongAssertFailed.h"

std::int32_t RkMarkupTessScope::ComputeMarkupTessellation(RkgCountedPtr<RkKRiView> view,
                                                          const RkMarkupTessDataList& /*markupBuffers*/,
                                                          RkMarkupTessParam& /*parameters*/,
                                                          RkgCountedPtr<RkMarkupTessData>& buffer) {
    if (!view) {
        RaiseStrongAssert();
    }
    // The buffer has no drawing lists yet: emptying it leaves it as it is.
    if (!buffer) {
        buffer = new RkMarkupTessData();
    }
    return 0;
}

namespace {

constexpr std::int32_t kNoRepresentation = -1;

}  // namespace

std::int32_t RkMarkupTessScope::ComputeMarkupTessellation(RkMarkup* /*markup*/, RkMarkupTessParam& /*parameters*/,
                                                          RkgCountedPtr<RkMarkupTessData>& /*buffer*/,
                                                          RkgCountedPtr<RkKRi>& /*representation*/, bool /*dryRun*/) {
    return kNoRepresentation;
}

std::int32_t RkMarkupTessScope::ComputeMarkupTessellation(RkMarkup* /*markup*/, RkMarkupTessParam& /*parameters*/,
                                                          RkgCountedPtr<RkMarkupTessData>& /*buffer*/,
                                                          bool /*dryRun*/) {
    return kNoRepresentation;
}

std::int32_t RkMarkupTessScope::ComputeMarkupTessellation(const RkgCountedPtr<RkKRi>& /*representation*/,
                                                          RkMarkupTessParam& /*parameters*/,
                                                          RkgCountedPtr<RkMarkupTessData>& /*buffer*/,
                                                          bool /*skipReferencePoint*/) {
    return kNoRepresentation;
}
