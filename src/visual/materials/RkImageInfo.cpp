#include "visual/RkImageInfo.h"

RkImageInfo::~RkImageInfo() = default;
