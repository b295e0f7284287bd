#include "visual/animation/RkU3DMotionResource.h"

#include "base/RkTypeIds.h"

RkU3DMotionResource::~RkU3DMotionResource() = default;

std::uint32_t RkU3DMotionResource::GetType() const { return kRkU3DMotionResourceType; }

bool RkU3DMotionResource::IsOfType(std::uint32_t type) const {
    return type == kRkU3DMotionResourceType || RkAnimated::IsOfType(type);
}

RkU3DMotionResource* RkU3DMotionResource::Clone() const { return new RkU3DMotionResource(*this); }
