/*
 * Answers the picture's type id, and accepts that id or the base's ids.
 */
#include "visual/RkPicture.h"

#include "base/RkTypeIds.h"

RkPicture::~RkPicture() = default;

std::uint32_t RkPicture::GetType() const { return kRkPictureType; }

bool RkPicture::IsOfType(std::uint32_t type) const { return type == kRkPictureType || RkPRCBase::IsOfType(type); }
