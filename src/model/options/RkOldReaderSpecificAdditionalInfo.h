#pragma once
// The base of what one reader adds to its product information for the old
// native record; it has no data of its own.

#include "rkgeom/core/RkgDefs.h"

class PALVEX_API RkOldReaderSpecificAdditionalInfo {};
