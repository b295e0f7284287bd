#pragma once
// The argument of the items' display tessellation: the tessellation
// parameters, the markup settings and what to do with the stored
// tessellation afterwards.
// Members on other floors (see docs/layout.md): markup.

#include <cstdint>

#include "rkgeom/core/RkgDefs.h"
#include "tessellation/RkGraphicParameters.h"

class RkMarkupTessParam;

namespace palvex::detail {

// Holds markup parameters by value semantics. The parameter class lives on
// the markup floor, so the holder's operations are defined there.
class PALVEX_API MarkupTessParamValue {
public:
    // The parameter's defaults.
    MarkupTessParamValue();
    MarkupTessParamValue(const MarkupTessParamValue& other);
    MarkupTessParamValue& operator=(const MarkupTessParamValue& other);
    ~MarkupTessParamValue();

    RkMarkupTessParam& operator*() const noexcept { return *value; }
    RkMarkupTessParam* operator->() const noexcept { return value; }
    RkMarkupTessParam* Get() const noexcept { return value; }

private:
    RkMarkupTessParam* value;
};

}  // namespace palvex::detail

class PALVEX_API RkGraphicsRequest : public RkGraphicParameters {
public:
    RkGraphicsRequest() = default;
    RkGraphicsRequest(const RkGraphicsRequest& other) = default;
    RkGraphicsRequest& operator=(const RkGraphicsRequest& other) = default;
    ~RkGraphicsRequest() override;

    palvex::detail::MarkupTessParamValue MarkupParameters;
    // 1: per-triangle attributes, faces written as plain triangles.
    std::uint8_t Flag = 1;
    // 0: the stored tessellation is released once the display tessellation
    // was made from it, its arrays moved; 1: the arrays are lent and it
    // stays intact.
    std::uint8_t KeepStoredTessellation = 0;
};

// The conversion record the stored tessellations take.
using RkTessConversionRecord = RkGraphicsRequest;
