// The binding of features to the feature-function handler that is current
// when they are made; defined on the floor of the handlers.

#include "geometry/features/RkFeature.h"
#include "legacy/RkFeatureFunctionsHandler.h"

RkFeature::RkFeature() noexcept : handler(palvex::detail::CurrentFeatureFunctionsHandler()) {}
