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
// A feature parameter: its type id (single, array or copy; 0 and any other
// id are damage), then its content. 1 with `out` handed over (count 0); 0
// with the input status set and nothing handed over.
PALVEX_API std::uint32_t ReadFeatureParameter(RkDeserialization& stream, RkFeatureParameter*& out);
