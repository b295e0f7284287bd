#pragma once
// The read parameters of the in-process PRC reader.

#include <cstdint>

#include "model/options/RkReadParameters.h"
#include "rkgeom/core/RkgDefs.h"
#include "rkgeom/stream/RkgInputBuffer.h"

class PALVEX_API RkReadPrcParameters : public RkReadParameters {
public:
    RkReadPrcParameters() = default;
    RkReadPrcParameters(const RkReadPrcParameters& other) = default;
    ~RkReadPrcParameters() override;

    // 24.
    std::uint32_t GetReaderType() const override;
    // The general part, and both flags when the source is a PRC set.
    std::int32_t CopyFrom(const RkReadParameters& source) override;

    std::uint8_t Flag1 = 0;
    std::uint8_t Flag2 = 1;
    // The inflated bytes the read may produce over all the file's sections,
    // and the share one section may take (0: the default). A file past them
    // fails its read as damaged, the section named in the read log: a small
    // file cannot make the read inflate without bound.
    std::uint64_t InflatedByteBudget = kRkgInflateBudget;
    std::uint64_t SectionInflatedByteBudget = kRkgInflateLimit;
};
