#pragma once
// Keyed access to the pointer attributes of an object's additional data.

#include <cstdint>

#include "rkgeom/core/RkgCountedObject.h"
#include "rkgeom/core/RkgDefs.h"
#include "rkgeom/core/RkgObjectWithAdditionalData.h"

// Replaces the object's entry with that key by a pointer attribute (flags 1
// and 0) holding the pointer. Returns 0.
PALVEX_API std::uint32_t SetPointerAttribute(RkgObjectWithAdditionalData* object, std::uint32_t key,
                                             RkgCountedObject* pointer);
// The pointer held under that key; null when the entry is absent or no
// pointer attribute.
PALVEX_API RkgCountedObject* GetPointerAttribute(const RkgObjectWithAdditionalData* object, std::uint32_t key);
// Removes the first entry with that key, whatever its kind.
PALVEX_API void RemovePointerAttribute(RkgObjectWithAdditionalData* object, std::uint32_t key);

// The work-object key (10000).
PALVEX_API std::uint32_t SetPointerAttribute10000(RkgObjectWithAdditionalData* object, RkgCountedObject* pointer);
PALVEX_API RkgCountedObject* GetPointerAttribute10000(const RkgObjectWithAdditionalData* object);
PALVEX_API void RemovePointerAttribute10000(RkgObjectWithAdditionalData* object);

// The compressed-geometry key (10001); setting null removes the entry.
PALVEX_API std::uint32_t SetPointerAttribute10001(RkgObjectWithAdditionalData* object, RkgCountedObject* pointer);
PALVEX_API RkgCountedObject* GetPointerAttribute10001(const RkgObjectWithAdditionalData* object);
PALVEX_API void RemovePointerAttribute10001(RkgObjectWithAdditionalData* object);
