#include "markup/RkMarkupTessScope.h"

#include "base/RkString.h"
#include "geometry/RkMatrix.h"
#include "markup/representation/RkKGraphicState.h"
#include "rkgeom/core/RkStrongAssertFailed.h"

namespace {

// A drawing state under the parameter's matrix when it is to be applied and
// is not exactly the identity.
void PrepareState(RkKGraphicState& state, const RkMarkupTessParam& parameters) {
    if (parameters.ApplyMatrix != 0 && !Matrix4IsIdentity(parameters.Matrix)) {
        state.MultMatrix(parameters.Matrix);
    }
}

constexpr std::uint32_t kViewHiddenFlag = 8;
constexpr std::uint8_t kKeptOutOfViews = 0x01;

}  // namespace

std::int32_t RkMarkupTessScope::ComputeMarkupTessellation(RkgCountedPtr<RkKRiView> view,
                                                          const RkMarkupTessDataList& markupBuffers,
                                                          RkMarkupTessParam& parameters,
                                                          RkgCountedPtr<RkMarkupTessData>& buffer) {
    if (!view) {
        RaiseStrongAssert();
    }
    RkKGraphicState state;
    PrepareState(state, parameters);
    if (!buffer) {
        buffer = new RkMarkupTessData();
    } else {
        buffer->Clear();
    }
    RkString label;
    view->GetLabel2(label);
    buffer->SetLabel(label);
    const bool hidden = (view->GetFlags() & kViewHiddenFlag) != 0;
    buffer->SetBehaviour(static_cast<std::uint8_t>(hidden ? buffer->GetBehaviour() | kKeptOutOfViews
                                                          : buffer->GetBehaviour() & ~kKeptOutOfViews));
    view->DrawFrame(*buffer, markupBuffers, state);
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
