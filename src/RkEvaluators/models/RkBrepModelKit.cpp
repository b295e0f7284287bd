// The model's toolkit B-rep and the operations that change model and cache
// together.

#include "RkEvaluators/models/RkBrepModelKit.h"

#include "RkEvaluators/bridge/RkIwConversion.h"
#include "geometry/RkBrepModel.h"
#include "iw/topology/IwBrep.h"

void RkBrepModel::SetCachedIwBrep(IwBrep* brep) noexcept {
    if (brep == iwBrep) return;
    DropIwBrep();
    iwBrep = brep;
}

void RkBrepModel::DropIwBrep() noexcept {
    IwBrep* const old = iwBrep;
    iwBrep = nullptr;
    DestroyIwObject(old);
}
