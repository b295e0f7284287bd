#pragma once
// The read parameters of the Cv5 reader.

#include <cstdint>

#include "base/RkString.h"
#include "model/options/RkReadParameters.h"
#include "rkgeom/core/RkgDefs.h"

class PALVEX_API RkReadCv5Parameters : public RkReadParameters {
public:
    RkReadCv5Parameters() = default;
    RkReadCv5Parameters(const RkReadCv5Parameters& other) = default;
    ~RkReadCv5Parameters() override;
    // 3.
    std::uint32_t GetReaderType() const override;
    // The general part; the own options from Cv5 parameters only.
    std::int32_t CopyFrom(const RkReadParameters& source) override;

    std::uint64_t OptionValue = 0;
    bool OptionFlag = false;
    RkString OptionText;
};
