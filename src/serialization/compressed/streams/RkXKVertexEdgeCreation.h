#pragma once
// The compressed edges and vertices of a body being converted: every B-rep
// edge and vertex gets an RkXKEdge or RkXKVertex attached (key 10001) in
// the order the conversion meets them. Their numbers are the indices the
// body stream's records use, and the coedge that meets them first writes
// them in full.

#include <cstdint>

#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/core/RkgDefs.h"

class RkCoEdge;
class RkFace;
class RkMapPtrToPtr;
class RkXKBrepDataWriter;

// The next free edge and vertex numbers; the body writer keeps them.
struct PALVEX_API RkXKNumbering {
    std::uint32_t edgeCount = 0;
    std::uint32_t vertexCount = 0;
};

// The vertices of the coedge's edge, in the coedge's direction, get XK
// vertices owned by the coedge when they have none (so a closed edge gets
// one); then the edge gets a new XK edge of the kind, owned by the coedge,
// replacing any earlier one. A null coedge or edge raises
// RkStrongAssertFailed. 0.
PALVEX_API std::int32_t CreateXKEdgeAndVertices(RkXKNumbering& numbering, const RkgCountedPtr<RkCoEdge>* coedge,
                                                std::uint8_t kind);
// The edges of an iso face that have no XK edge yet: kind 1 on an iso
// B-spline face, else 0 for the first two coedges of each loop and 1 for
// the others. Nothing for a face without XK face. 0.
PALVEX_API std::int32_t CreateXKEdgesOfIsoFace(RkXKNumbering& numbering, const RkgCountedPtr<RkFace>* face,
                                               const RkMapPtrToPtr& coedgeFaces);
// The edges of an ordinary face that have no XK edge yet, kind 0, except
// those shared with a face (by the coedge-to-face map) coded as an iso
// face, whose record numbers its own sides. 0.
PALVEX_API std::int32_t CreateXKEdgesOfOrdinaryFace(RkXKNumbering& numbering, const RkgCountedPtr<RkFace>* face,
                                                    const RkMapPtrToPtr& coedgeFaces);

// The same on the body writer's counts (its XK edge and vertex counts).
PALVEX_API std::int32_t CreateXKEdgeAndVertices(RkXKBrepDataWriter& writer, const RkgCountedPtr<RkCoEdge>* coedge,
                                                std::uint8_t kind);
PALVEX_API std::int32_t CreateXKEdgesOfIsoFace(RkXKBrepDataWriter& writer, const RkgCountedPtr<RkFace>* face,
                                               const RkMapPtrToPtr& coedgeFaces);
PALVEX_API std::int32_t CreateXKEdgesOfOrdinaryFace(RkXKBrepDataWriter& writer, const RkgCountedPtr<RkFace>* face,
                                                    const RkMapPtrToPtr& coedgeFaces);
