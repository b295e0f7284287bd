/*
 * Defines the entry's destructor and, through two macros, its kind answers and clone.
 */
#include "rkgeom/core/RkgAdditionalDataBaseTypes.h"

RkgAdditionalDataBaseTypes::~RkgAdditionalDataBaseTypes() = default;

RKG_DEFINE_KIND(RkgAdditionalDataBaseTypes, RkgAdditionalDataBaseTypesType)

RKG_DEFINE_CLONE(RkgAdditionalDataBaseTypes, RkgAdditionalData)
