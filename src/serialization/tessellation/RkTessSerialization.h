#pragma once
// The in-memory stream the serving side writes a model's tessellation into:
// cut in two parts, of which the one being written is TessellationPart, with
// the tolerance that quantises the shared pool's points.

#include <cstdint>
#include <limits>

#include "rkgeom/core/RkgDefs.h"
#include "streaming/RkSerialization.h"

class PALVEX_API RkTessSerialization : public RkSerialization {
public:
    // The largest finite double: no tolerance, the pool is written whole.
    static constexpr double kNoTolerance = std::numeric_limits<double>::max();

    RkTessSerialization() = default;
    ~RkTessSerialization() override;

    bool IsTessellationSerialization() const override;

    // 0 carries the faces' loops and the pool's first part, 1 the rest.
    std::uint32_t TessellationPart = 0;
    double CoordinateTolerance = kNoTolerance;
};
