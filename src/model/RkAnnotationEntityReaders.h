#pragma once
// The readers that make an annotation entity from its PRC type code or its
// native type id; the reads are the classes' own.

#include <cstdint>

#include "model/RkAnnotationEntity.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/core/RkgDefs.h"

class RkDeserialization;

// A PRC type code (0: none, and success; 504 item, 505 set, 506 tree
// element), then the entity. 1, or 0 with status 1 for another code or a
// failed read.
PALVEX_API std::uint32_t ReadPrcAnnotationEntity(RkDeserialization& stream, RkgCountedPtr<RkAnnotationEntity>& out);
// The same over a native type id (1000701, 1000702, 1000710).
PALVEX_API std::uint32_t CreateAnnotationEntityFromTypeId(RkDeserialization& stream,
                                                          RkgCountedPtr<RkAnnotationEntity>& out);
