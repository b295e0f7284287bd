#pragma once
// The frame of a mesh converted into topology: B-rep data in a context of
// the given tolerance, holding one connex of one shell.

#include "rkgeom/core/RkgCountedPtr.h"
#include "topology/RkBrepData.h"
#include "topology/RkConnex.h"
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

}  // namespace palvex::detail
