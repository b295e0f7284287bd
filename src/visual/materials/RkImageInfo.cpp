/*
 * Defines the image record's virtual destructor, which has no extra work.
 */
#include "visual/materials/RkImageInfo.h"

RkImageInfo::~RkImageInfo() = default;
