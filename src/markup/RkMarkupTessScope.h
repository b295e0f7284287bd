#pragma once
// The entry points of the markup representation engine. A caller makes a
// scope on its stack for one request; the scope holds no state.

#include <cstdint>

#include "markup/RkKRiView.h"
#include "markup/RkMarkupTessData.h"
#include "markup/RkMarkupTessParam.h"
#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/core/RkgDefs.h"

class RkKRi;
class RkMarkup;

using RkMarkupTessDataList = RkgArray<RkgCountedPtr<RkMarkupTessData>>;

class PALVEX_API RkMarkupTessScope {
public:
    RkMarkupTessScope() noexcept = default;

    // View form: the output buffer is created when null, else emptied and
    // kept (the same object survives between requests). A null view
    // representation raises RkStrongAssertFailed. Answers 0. The frame around
    // the markup buffers is drawn once the representation engine lands.
    std::int32_t ComputeMarkupTessellation(RkgCountedPtr<RkKRiView> view, const RkMarkupTessDataList& markupBuffers,
                                           RkMarkupTessParam& parameters, RkgCountedPtr<RkMarkupTessData>& buffer);

    // The markup forms (with and without the representation handed out) and
    // the form that draws an existing representation. Until the
    // representation factory lands no markup has a representation: each
    // answers -1 and leaves the buffer and the representation as they were.
    std::int32_t ComputeMarkupTessellation(RkMarkup* markup, RkMarkupTessParam& parameters,
                                           RkgCountedPtr<RkMarkupTessData>& buffer,
                                           RkgCountedPtr<RkKRi>& representation, bool dryRun);
    std::int32_t ComputeMarkupTessellation(RkMarkup* markup, RkMarkupTessParam& parameters,
                                           RkgCountedPtr<RkMarkupTessData>& buffer, bool dryRun);
    std::int32_t ComputeMarkupTessellation(const RkgCountedPtr<RkKRi>& representation, RkMarkupTessParam& parameters,
                                           RkgCountedPtr<RkMarkupTessData>& buffer, bool skipReferencePoint);
};
