/*
 * Defines the virtual destructor out of line, so its code is emitted here.
 */
#include "base/RkTarget.h"

RkTarget::~RkTarget() = default;
