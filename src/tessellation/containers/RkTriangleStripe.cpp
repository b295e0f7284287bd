/*
 * Defines the strip's virtual destructor, which lets the index array go.
 */
#include "tessellation/containers/RkTriangleStripe.h"

RkTriangleStripe::~RkTriangleStripe() = default;
