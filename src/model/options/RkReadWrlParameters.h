#pragma once
// The read parameters of the Wrl and STL readers.

#include <cstdint>

#include "model/options/RkReadParameters.h"
#include "rkgeom/core/RkgDefs.h"

class PALVEX_API RkReadWrlParameters : public RkReadParameters {
public:
    RkReadWrlParameters() = default;
    RkReadWrlParameters(const RkReadWrlParameters& other) = default;
    ~RkReadWrlParameters() override;
    // 13.
    std::uint32_t GetReaderType() const override;
    // The general part; the three options from Wrl parameters only.
    std::int32_t CopyFrom(const RkReadParameters& source) override;
    // The standard read options, then the detail level.
    void PrintOptions() const;

    // 0 high, 1 medium, 2 low.
    std::uint32_t DetailLevel = 0;
    std::uint32_t Number1 = 1;
    bool Flag1 = true;
};

class PALVEX_API RkReadSTLParameters : public RkReadParameters {
public:
    RkReadSTLParameters() = default;
    RkReadSTLParameters(const RkReadSTLParameters& other) = default;
    ~RkReadSTLParameters() override;
    // 12.
    std::uint32_t GetReaderType() const override;
};
