/*
 * Defines the defaulted destructor of RkGeomSerialization out of line, outside its header.
 */
#include "serialization/core/RkGeomSerialization.h"

RkGeomSerialization::~RkGeomSerialization() = default;
