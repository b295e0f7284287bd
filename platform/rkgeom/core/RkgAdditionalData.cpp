/*
 * Defines the abstract base's destructor and, by macro, its root kind.
 */
#include "rkgeom/core/RkgAdditionalData.h"

RkgAdditionalData::~RkgAdditionalData() = default;

RKG_DEFINE_ROOT_KIND(RkgAdditionalData, RkgAdditionalDataType)
