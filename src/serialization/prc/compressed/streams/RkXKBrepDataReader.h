#pragma once
// The reader of one compressed body: what the face and loop records need of
// the body being filled while its stream is read.

#include <cstdint>

#include "base/RkMemoryManageableObject.h"
#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/core/RkgDefs.h"

class RkBrepData;
class RkFace;
class RkXKDeserialization;

// Type id and kind test are those of its base (1000040).
class PALVEX_API RkXKBrepDataReader : public RkMemoryManageableObject {
public:
    RkXKBrepDataReader(RkXKDeserialization* context, RkBrepData* body) noexcept;
    RkXKBrepDataReader(const RkXKBrepDataReader&) = delete;
    RkXKBrepDataReader& operator=(const RkXKBrepDataReader&) = delete;
    // Every face and edge of the body loses its compressed attachment; the
    // body stays with the caller.
    ~RkXKBrepDataReader() override;

    // Not owned.
    RkBrepData* body = nullptr;
    // Working arrays of the record readers.
    RkgArray<RkgCountedPtr<RkgCountedObject>> firstWorkingArray;
    RkgArray<void*> secondWorkingArray;
    RkXKDeserialization* context = nullptr;
    std::uint32_t isoVertexCount = 0;
    // The faces whose base data follow the topology, in reading order: the
    // face records append to it from 5073 on.
    RkgArray<RkgCountedPtr<RkFace>> faceList;
};
