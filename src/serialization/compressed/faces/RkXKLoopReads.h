#pragma once
// The loop, coedge and vertex records of a compressed face. Edges and
// vertices are shared by index across the body through the read context's
// tables; an index may be used before its definition, which then fills the
// placeholder in its slot. 1 on success, 0 on failure with a status on the
// stream and a trace; what was built stays where it was put.

#include <cstdint>

#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/core/RkgDefs.h"

class RkCoEdge;
class RkEdge;
class RkFace;
class RkLoop;
class RkVertex;
class RkXKDeserialization;

// The least bits a stream spends on one edge or vertex slot: an index past
// the table is accepted only while the bits left could still define every
// slot up to it.
constexpr std::uint32_t kXKSlotBits = 6;

// A new loop into `loop` and its sense with its surface.
PALVEX_API std::uint32_t ReadLoopHeader(RkXKDeserialization& stream, RkgCountedPtr<RkLoop>& loop);
// One vertex record: a point (into the slot's placeholder, else the
// caller's vertex, else a new one) or an index. `known` is 1 when the
// vertex has its point, 0 for a slot only referenced so far.
PALVEX_API std::uint32_t ReadVertexRecord(RkXKDeserialization& stream, RkgCountedPtr<RkVertex>& vertex,
                                          std::uint8_t& known);
// One coedge record into the loop; state 0 for a coedge, 1 at the end of
// the loop, 2 at the end of the face. `firstOfFace` has no effect;
// `isoFace` selects the iso edge counter.
PALVEX_API std::uint32_t ReadCoEdgeRecord(RkXKDeserialization& stream, RkFace& face, std::uint8_t faceSense,
                                          RkLoop& loop, std::uint32_t& state, std::uint8_t firstOfFace,
                                          std::uint8_t isoFace);
// Every loop of a non-iso face, added to the face; from 6059 the point of an
// analytic torus whose loops are all degenerate.
PALVEX_API std::uint32_t ReadFaceLoops(RkXKDeserialization& stream, RkFace& face, std::uint8_t faceSense);
// Links the coedge (already in its loop) to the edge of the index, making a
// placeholder edge for an empty slot; `edgeExisted` tells whether the slot
// held one.
PALVEX_API std::uint32_t AttachCoEdgeToEdgeByIndex(RkXKDeserialization& stream, std::uint32_t index,
                                                   const RkgCountedPtr<RkCoEdge>& coedge, std::uint8_t faceSense,
                                                   RkgCountedPtr<RkEdge>& edge, std::uint8_t& edgeExisted);
// Links the coedge to the edge of the next iso edge index, which it defines;
// a slot whose edge already has its curve fails.
PALVEX_API std::uint32_t AttachCoEdgeToNextEdge(RkXKDeserialization& stream, std::uint8_t faceSense,
                                                const RkgCountedPtr<RkCoEdge>& coedge, RkgCountedPtr<RkEdge>& edge);
// The sides of an iso face after its first two, on the surface its rebuild set.
PALVEX_API std::uint32_t CompleteIsoFaceLoop(RkXKDeserialization& stream, RkFace& face, std::uint8_t faceSense);

namespace palvex::detail {

// The face's first two coedges in GetCoEdges' order (null past the count)
// and its coedge count, every loop and coedge checked as GetCoEdges checks
// them, without building the list.
PALVEX_API std::uint32_t XKFirstTwoCoEdges(const RkFace& face, RkCoEdge* (&first)[2]);

// The slots of a table grown to `count` (capacity by the library's rule,
// new slots empty); false, nothing grown, when the bits left in the stream
// cannot define every new slot (kXKSlotBits each).
// `paid` of the new slots are defined by bits already read (an implied
// side's one bit): only the others are checked against the bits left.
PALVEX_API bool GrowXKEdgeSlots(RkXKDeserialization& stream, std::uint32_t count, std::uint32_t paid = 0);
// The orientation of a coedge of the face being read (face sense, its loop)
// against the earlier coedge `first` on the same edge: 0 when both loops
// agree with their faces alike, else 1.
PALVEX_API std::uint8_t XKParityOrientation(std::uint8_t faceSense, const RkLoop& loop, const RkCoEdge& first);
// Links `coedge` into the ring of the slot's first coedge and orients it as
// a second use of the edge: F's orientation without face entry, the flip of
// it in the same loop, else the parity rule. False when F has no loop.
PALVEX_API bool LinkToFirstCoEdge(RkCoEdge& coedge, RkCoEdge& first, std::uint8_t faceSense, const RkLoop& loop);
// The face the coedge was read into; null when it has no entry.
PALVEX_API RkFace* XKFaceOf(const RkCoEdge& coedge);
// The sense the face list recorded for the face; 2 before it has one.
PALVEX_API std::uint8_t XKFaceSenseOf(const RkFace* face);
// Enters a coedge just made, and so not entered yet, in the coedge-to-face
// map.
PALVEX_API void EnterXKCoEdge(RkCoEdge& coedge, RkFace& face);
// The edge counter a definition takes now, and its advance.
PALVEX_API std::uint32_t NextXKEdgeIndex(const RkXKDeserialization& stream, bool isoFace);
PALVEX_API void AdvanceXKEdgeCounter(RkXKDeserialization& stream, bool isoFace);
// False for a vertex that only references made so far (no point record yet).
PALVEX_API bool XKVertexHasPoint(const RkVertex& vertex);
// The 3D curve of an edge whose curve waits for the deferred pass, made now
// when both its vertices have their points (an iso face's implied side needs
// it at once). False when it still cannot be made.
PALVEX_API bool ComputePendingXKEdgeCurve(RkEdge& edge);

}  // namespace palvex::detail
