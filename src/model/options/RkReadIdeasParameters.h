#pragma once
// The read parameters of the Ideas reader.

#include <cstdint>

#include "model/options/RkReadParameters.h"
#include "rkgeom/core/RkgDefs.h"

class PALVEX_API RkReadIdeasParameters : public RkReadParameters {
public:
    RkReadIdeasParameters() = default;
    RkReadIdeasParameters(const RkReadIdeasParameters& other) = default;
    ~RkReadIdeasParameters() override;
    // 19.
    std::uint32_t GetReaderType() const override;
    // The general part; both flags from Ideas parameters only.
    std::int32_t CopyFrom(const RkReadParameters& source) override;

    bool Flag1 = true;
    bool Flag2 = true;
};
