/*
 * Defines the destructor out of line; destroying the parameters releases their taken items.
 */
#include "legacy/extraction/RkFeatureExtractParameters.h"

RkFeatureExtractParameters::~RkFeatureExtractParameters() = default;
