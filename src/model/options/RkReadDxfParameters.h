#pragma once
// The read parameters of the Dxf, Ifc and Jt readers.

#include <cstdint>

#include "base/RkString.h"
#include "model/options/RkReadParameters.h"
#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgDefs.h"

class PALVEX_API RkReadDxfParameters : public RkReadParameters {
public:
    RkReadDxfParameters() = default;
    RkReadDxfParameters(const RkReadDxfParameters& other) = default;
    ~RkReadDxfParameters() override;
    // 14.
    std::uint32_t GetReaderType() const override;
    // The general part; both lists and the flag from Dxf parameters only.
    std::int32_t CopyFrom(const RkReadParameters& source) override;
    // Prints nothing.
    void PrintOptions() const;

    RkgArray<RkString> FirstNames;
    bool Flag = false;
    RkgArray<RkString> SecondNames;
};

class PALVEX_API RkReadIfcParameters : public RkReadParameters {
public:
    RkReadIfcParameters() = default;
    RkReadIfcParameters(const RkReadIfcParameters& other) = default;
    ~RkReadIfcParameters() override;
    // 34.
    std::uint32_t GetReaderType() const override;
    // The general part.
    std::int32_t CopyFrom(const RkReadParameters& source) override;
    // The standard read options.
    void PrintOptions() const;
};

class PALVEX_API RkReadJtParameters : public RkReadParameters {
public:
    RkReadJtParameters() = default;
    RkReadJtParameters(const RkReadJtParameters& other) = default;
    ~RkReadJtParameters() override;
    // 20.
    std::uint32_t GetReaderType() const override;
    // The general part; level, flag and factor from Jt parameters only.
    std::int32_t CopyFrom(const RkReadParameters& source) override;
    // The standard read options, then the detail level.
    void PrintOptions() const;

    // 0 high, 1 medium, 2 low.
    std::uint32_t DetailLevel = 0;
    bool Flag = false;
    float Factor = 1.0f;
};
