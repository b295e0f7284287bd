#pragma once
// Parameters of the extraction of representation items into simpler items.

#include <cstdint>

#include "base/RkMemoryManageableObject.h"
#include "rkgeom/core/RkgDefs.h"

// Answers the root's identity (1000040). Passed by value to every Extract: the
// callee owns its copy.
class PALVEX_API RkExtractParameters : public RkMemoryManageableObject {
public:
    // Mode 3, flags 1, 1, 1, 0.
    RkExtractParameters() noexcept = default;
    RkExtractParameters(std::uint32_t mode, std::uint8_t extractBasisSurfaces, std::uint8_t extractCanonicElements,
                        std::uint8_t extractEdges, std::uint8_t axisOption) noexcept
        : Mode(mode),
          ExtractBasisSurfaces(extractBasisSurfaces),
          ExtractCanonicElements(extractCanonicElements),
          ExtractEdges(extractEdges),
          AxisOption(axisOption) {}
    RkExtractParameters(const RkExtractParameters& other) = default;
    RkExtractParameters& operator=(const RkExtractParameters& other) = default;
    ~RkExtractParameters() override;

    // 1 and 3 convert geometry within the tolerance; 2 extracts little.
    std::uint32_t Mode = 3;
    std::uint8_t ExtractBasisSurfaces = 1;
    std::uint8_t ExtractCanonicElements = 1;
    std::uint8_t ExtractEdges = 1;
    std::uint8_t AxisOption = 0;
};
