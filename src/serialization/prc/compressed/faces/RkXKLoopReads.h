#pragma once
// The loop and coedge records of a compressed face: the loop headers, the
// coedge records and the rest of an iso face's loop. 1 on success, 0 on
// failure with a status on the stream. Trimmed faces are not read yet: each
// reader sets status 1 and answers 0, so a face with loops fails its body.

#include <cstdint>

#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/core/RkgDefs.h"

class RkFace;
class RkLoop;
class RkXKDeserialization;

// A new loop into `loop` and its sense with its surface.
PALVEX_API std::uint32_t ReadLoopHeader(RkXKDeserialization& stream, RkgCountedPtr<RkLoop>& loop);
// One coedge record into the loop; state 0 for a coedge, 1 at the end of
// the loop, 2 at the end of the face.
PALVEX_API std::uint32_t ReadCoEdgeRecord(RkXKDeserialization& stream, RkFace& face, std::uint8_t faceSense,
                                          RkLoop& loop, std::uint32_t& state, std::uint8_t firstOfFace,
                                          std::uint8_t isoFace);
// Every loop of a non-iso face, added to the face.
PALVEX_API std::uint32_t ReadFaceLoops(RkXKDeserialization& stream, RkFace& face, std::uint8_t faceSense);
// The sides of an iso face after its first two, on the surface its rebuild set.
PALVEX_API std::uint32_t CompleteIsoFaceLoop(RkXKDeserialization& stream, RkFace& face, std::uint8_t faceSense);
