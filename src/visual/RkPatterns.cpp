/*
 * Gives the pattern table its out-of-line destructor, adding no cleanup.
 */
#include "visual/RkPatterns.h"

RkPatterns::~RkPatterns() = default;
