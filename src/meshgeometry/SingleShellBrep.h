#pragma once
// The frame of a mesh converted into topology: B-rep data in a context of
// the given tolerance, holding one connex of one shell.

#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/core/RkgMemory.h"
#include "topology/RkBrepData.h"
#include "topology/RkCoEdge.h"
#include "topology/RkConnex.h"
#include "topology/RkFace.h"
#include "topology/RkLoop.h"
#include "topology/RkShell.h"
#include "topology/RkTopoContext.h"

namespace palvex::detail {

// The new B-rep data in brep; its one shell.
inline RkShell& MakeSingleShellBrep(double tolerance, RkgCountedPtr<RkBrepData>& brep) {
    const RkgCountedPtr<RkTopoContext> context(new RkTopoContext(1));
    context->SetTolerance(tolerance);
    brep = new RkBrepData;
    brep->SetTopoContext(context);
    const RkgCountedPtr<RkConnex> connex(new RkConnex);
    brep->AddConnex(connex);
    const RkgCountedPtr<RkShell> shell(new RkShell(1));
    connex->AddShell(shell);
    return *shell;
}

// An arena of its own for one conversion, serving the class allocator while
// it lives: the faces, loops, coedges, edges, vertices and their geometry lie
// one after the other in its chunks and cost no heap call each. The blocks
// outlive it; each chunk goes back once the last object cut from it goes.
class ConversionArena {
public:
    ConversionArena() noexcept : scope(arena.Get()) {}

private:
    const OwnedObjectArena arena;
    const ObjectArenaScope scope;
};

// The face's one loop slot and each coedge of its loop: their lists come from
// the arena serving the conversion's objects, if any, while the conversion's
// own tables stay on the heap (they go when it ends).
inline void SetSingleLoopSlot(RkFace& face) {
    const ArrayArenaScope lists(ServingObjectArena());
    face.SetLoopCount(1);
}

inline void AppendLoopCoEdge(RkLoop& loop, const RkgCountedPtr<RkCoEdge>& coedge) {
    const ArrayArenaScope lists(ServingObjectArena());
    loop.AddCoEdge(coedge);
}

}  // namespace palvex::detail
