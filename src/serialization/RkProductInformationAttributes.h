#pragma once
// The product information of an occurrence kept as reserved attributes of
// the occurrence, so that a file structure written for it carries it.

#include "rkgeom/core/RkgDefs.h"

class RkProductOccurence;

PALVEX_API void StoreProductInformationAttributes(RkProductOccurence& occurrence);
