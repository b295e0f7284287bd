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
