/*
 * Supplies the destructor, the kind tests and the clone of a motion resource.
 */
#include "visual/animation/RkU3DMotionResource.h"

#include "base/RkTypeIds.h"

RkU3DMotionResource::~RkU3DMotionResource() = default;

RKG_DEFINE_KIND(RkU3DMotionResource, kRkU3DMotionResourceType)

RKG_DEFINE_CLONE(RkU3DMotionResource, RkU3DMotionResource)
