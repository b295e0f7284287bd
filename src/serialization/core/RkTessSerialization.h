#pragma once
// The in-memory tessellation stream of a serving-side model file: a model's
// tessellation in two parts written apart. Its writers leave every pool out
// of the tessellation records (the pool travels once, with the parameters).

#include <cfloat>
#include <cstdint>

#include "rkgeom/core/RkgDefs.h"
#include "serialization/core/RkSerialization.h"

class PALVEX_API RkTessSerialization : public RkSerialization {
public:
    RkTessSerialization() = default;
    ~RkTessSerialization() override;

    bool IsTessellationSerialization() const override;

    // The part being written: 0 or 1.
    std::uint32_t TessellationPart = 0;
    // The largest finite double means none.
    double CoordinateTolerance = DBL_MAX;
};
