/*
 * Defines the destructor where RkRepresentationItem is complete, so ResultItems can be released.
 */
#include "geometry/RkSetExtraData.h"

#include "geometry/RkRepresentationItem.h"

RkSetExtraData::~RkSetExtraData() = default;
