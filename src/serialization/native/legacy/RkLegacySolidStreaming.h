#pragma once
// The readers of the legacy solid and feature model's native forms that the
// PRC extension blocks of B-rep models and sets call.

#include <cstdint>

#include "base/RkStep.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/core/RkgDefs.h"

class RkDeserialization;
class RkFeatureParameter;

// CreateCsgObjectFromTypeId, held counted.
PALVEX_API std::uint32_t ReadLegacySolidObject(RkDeserialization& stream, RkgCountedPtr<RkStep>& out);
// The same for a feature parameter; `out` (null first) is handed over with
// count 0.
PALVEX_API std::uint32_t ReadFeatureParameter(RkDeserialization& stream, RkFeatureParameter*& out);
