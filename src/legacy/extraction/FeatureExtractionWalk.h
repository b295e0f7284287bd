#pragma once
// The state one feature extraction shares along its walk over a tree.

#include <cstdint>

#include "geometry/features/RkFeature.h"
#include "legacy/extraction/RkFeatureExtractParameters.h"
#include "rkgeom/core/RkgArray.h"

namespace palvex::detail {

struct FeatureExtractionWalk {
    // The caller's copy: its ExtractedItems is the one list of taken items.
    RkFeatureExtractParameters& parameters;
    double tolerance;
    // The features being extracted, root first: a child already among them
    // closes a ring and is not walked again.
    RkgArray<const RkFeature*> path;
};

}  // namespace palvex::detail
