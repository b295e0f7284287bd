#pragma once
// The process-wide state the compressed readers share while one body or one
// compressed curve is read: the coedge-to-face and face-sense maps, and the
// lists of compressed objects deleted when the read ends. One such read runs
// at a time in the process; nothing here is locked.

#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgDefs.h"

class RkMapPtrToPtr;
class RkXKCurve;
class RkXKFace;

// Makes each map that does not exist yet (10 associations per block) and
// empties each one that does. The maps are made on first use and freed by
// DeleteXKReadMaps or, at the latest, by the library's clean-up stack.
PALVEX_API void CreateXKReadMaps();
// Empties and deletes both maps; both accessors answer null afterwards.
PALVEX_API void DeleteXKReadMaps();
// Every coedge the loop readers made, to the face whose loop took it.
PALVEX_API RkMapPtrToPtr* GetCoEdgeToFaceMap() noexcept;
// Every face read, to its sense byte.
PALVEX_API RkMapPtrToPtr* GetFaceSenseMap() noexcept;

// Appends the object to its deletion list (nothing for null); the list owns
// it from then on.
PALVEX_API void RegisterXKFaceForDeletion(RkXKFace* face);
PALVEX_API void RegisterXKCurveForDeletion(RkXKCurve* curve);
// Deletes every object of the face list, then of the curve list, and empties
// both (their storage stays).
PALVEX_API void DeleteRegisteredXKObjects();

namespace palvex::detail {
// The two deletion lists: the face list and the curve list, rows of the
// library's load-time globals (defined with them).
PALVEX_API RkgArray<void*>& FirstCompressedGeometryList();
PALVEX_API RkgArray<void*>& SecondCompressedGeometryList();
}  // namespace palvex::detail
