#pragma once
// The read parameters of the Pdf reader, and its fast-check record.

#include <cstdint>

#include "model/options/RkInfoFastCheck.h"
#include "model/options/RkReadParameters.h"
#include "rkgeom/core/RkgDefs.h"

class PALVEX_API RkReadPdfParameters : public RkReadParameters {
public:
    RkReadPdfParameters() = default;
    // All four options; the display setting starts again at 0.
    RkReadPdfParameters(const RkReadPdfParameters& other);
    ~RkReadPdfParameters() override;
    // 32.
    std::uint32_t GetReaderType() const override;
    // The general part; the datum only from Pdf parameters.
    std::int32_t CopyFrom(const RkReadParameters& source) override;
    // General, standard and specific options, then the assembly options.
    void PrintOptions() const;

    bool Datum = false;
    bool SecondFlag = true;
    bool ThirdFlag = false;
    std::uint64_t OptionValue = 0;
    // 1 shows the datum as visible; neither copied nor carried.
    std::uint32_t DisplaySetting = 0;
};

// A fast-check record with one value for whoever creates it.
class PALVEX_API RkPDFInfoFastCheck : public RkInfoFastCheck {
public:
    RkPDFInfoFastCheck() = default;
    ~RkPDFInfoFastCheck() override;

    std::uint64_t Value = 0;
};
