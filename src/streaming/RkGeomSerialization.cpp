/*
 * Defines the virtual destructor out of line, with no extra work.
 */
#include "streaming/RkGeomSerialization.h"

RkGeomSerialization::~RkGeomSerialization() = default;
