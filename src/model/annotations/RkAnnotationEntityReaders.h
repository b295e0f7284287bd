#pragma once
// The factories that make an annotation entity from its native type id or
// its PRC type code; the reads are the classes' own.

#include <cstdint>

#include "model/RkAnnotationEntity.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/core/RkgDefs.h"

class RkDeserialization;

// Native: from 6300 the PRC form (ReadPrcAnnotationEntity); below, a type id
// (0: none, and success; 1000701 item, 1000702 set, 1000703 view set,
// 1000704 tolerance set, 1000711 reference frame), then the entity. An id
// the stream cannot pass over fails with status 1. 1, or 0 with `out` holding
// whatever was made.
PALVEX_API std::uint32_t ReadAnnotationEntity(RkDeserialization& stream, RkgCountedPtr<RkAnnotationEntity>& out);
// PRC: a type code (0: none, and success; 504 item, 505 set, 506 reference
// frame), then the entity; another code is passed over and gives none. A set
// written as a view or tolerance set comes back as one.
PALVEX_API std::uint32_t ReadPrcAnnotationEntity(RkDeserialization& stream, RkgCountedPtr<RkAnnotationEntity>& out);
// An empty view set (tied to no view) for 1000703 or tolerance set for
// 1000704; any other id is traced and answers 0.
PALVEX_API std::uint32_t CreateAnnotationSetSubclass(std::uint32_t type, RkgCountedPtr<RkAnnotationSet>& out);
// The native reader under the name the markup blocks call.
PALVEX_API std::uint32_t CreateAnnotationEntityFromTypeId(RkDeserialization& stream,
                                                          RkgCountedPtr<RkAnnotationEntity>& out);
