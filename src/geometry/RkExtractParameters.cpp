/*
 * Anchors the parameters' defaulted virtual destructor in this translation unit.
 */
#include "geometry/RkExtractParameters.h"

RkExtractParameters::~RkExtractParameters() = default;
