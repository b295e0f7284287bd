#pragma once
// Parameters of the extraction of features: the referenced items the walk
// over a feature tree has already taken.

#include <cstdint>

#include "geometry/RkExtractParameters.h"
#include "geometry/RkRepresentationItem.h"
#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/core/RkgDefs.h"

class PALVEX_API RkFeatureExtractParameters : public RkExtractParameters {
public:
    // Mode 1, flags 1, 1, 1, 0, nothing taken.
    RkFeatureExtractParameters() noexcept : RkExtractParameters(1, 1, 1, 1, 0) {}
    // Shares every taken item (one more reference each).
    RkFeatureExtractParameters(const RkFeatureExtractParameters& other) = default;
    RkFeatureExtractParameters& operator=(const RkFeatureExtractParameters& other) = default;
    ~RkFeatureExtractParameters() override;

    // Items already extracted: each is added before it is extracted, and an
    // item already present is skipped.
    RkgArray<RkgCountedPtr<RkRepresentationItem>> ExtractedItems;
};
