/*
 * Defines the destructor out of line; the held record goes with it.
 */
#include "base/RkSourceForRkg.h"

RkSourceForRkg::~RkSourceForRkg() = default;
