#pragma once
// The readers of the legacy solid and feature model's native forms that the
// PRC extension blocks of B-rep models and sets call. The forms come with
// the legacy model: until then any object fails visibly.

#include <cstdint>

#include "base/RkStep.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/core/RkgDefs.h"

class RkDeserialization;
class RkFeatureParameter;

// A type id, then the CSG primitive, CSG operation or feature element of
// that type: 0 gives no element and 1; any other id, until those elements
// have native forms, status 1, a trace and 0. `out` (null first) is the
// caller's.
PALVEX_API std::uint32_t CreateSolidElementFromTypeId(RkDeserialization& stream, RkStep*& out);
// The same, held counted.
PALVEX_API std::uint32_t ReadLegacySolidObject(RkDeserialization& stream, RkgCountedPtr<RkStep>& out);
// The same for a feature parameter; `out` (null first) is handed over with
// count 0.
PALVEX_API std::uint32_t ReadFeatureParameter(RkDeserialization& stream, RkFeatureParameter*& out);
