/*
 * Gives the library's root class its out-of-line destructor and kind definition.
 */
#include "base/RkMemoryManageableObject.h"

#include "base/RkTypeIds.h"

RkMemoryManageableObject::~RkMemoryManageableObject() = default;

RKG_DEFINE_ROOT_KIND(RkMemoryManageableObject, kRkMemoryManageableObjectType)
