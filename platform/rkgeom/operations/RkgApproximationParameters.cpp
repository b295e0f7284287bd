/*
 * Starts the settings with flags clear, no control point limit and no kind lists; zero tolerance
 * makes GetEffectiveTolerance answer 1e-6.
 */
#include "rkgeom/operations/RkgApproximationParameters.h"

RkgApproximationParameters::RkgApproximationParameters() noexcept
    : keepParameters(0),
      secondFlag(0),
      maxControlPoints{0, 0},
      tolerance(0.0),
      surfaceKinds(nullptr),
      curveKinds(nullptr),
      swapWanted(nullptr),
      indexOptions(0),
      referenceOption(0) {}

RkgApproximationParameters::~RkgApproximationParameters() = default;
