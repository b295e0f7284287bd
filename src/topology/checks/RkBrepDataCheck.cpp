// The connex and B-rep data levels of the topology check, the propagation
// of face orientations over all shells and the fitting of vertex tolerances.

#include "rkgeom/core/RkStrongAssertFailed.h"
#include "topology/RkBrepData.h"
#include "topology/checks/RkCheckWalk.h"
#include "topology/swap/RkInMemoryStateGuard.h"
#include "topology/swap/RkSwapState.h"

using palvex::detail::NonNull;

// The flags go down unchanged, so stop-early ends this walk over the shells, while a shell walks
// its faces without that bit.
std::int32_t RkConnex::CheckValidity(RkTopoContext* context, std::uint8_t flags,
                                     RkgArray<RkTopoCheckRecord>* report) {
    return palvex::detail::CheckChildren(shells.size, flags, report, &RkTopoCheckRecord::shell,
                                         [&](std::uint32_t i) {
                                             return NonNull(shells.data[i].GetPointer())
                                                 .CheckValidity(context, flags, report);
                                         });
}

std::uint32_t RkBrepData::CheckValidity(std::uint8_t flags, RkgArray<RkTopoCheckRecord>* report) {
    RkTopoContext* const context = TopoContext().GetPointer();
    const palvex::detail::ReadingScope reading(context);
    // Marked before the walk, because a repairing check may already have changed coedges and loops
    // when a later child fails.
    if ((flags & RkTopoCheckFlags::kRepair) != 0 && context != nullptr) {
        SetEntityModified(*context, true);
    }
    // A missing context is accepted for a B-rep without connexes only. Raising here comes before
    // the insert, so the report is still untouched.
    if (connexes.size > 0 && context == nullptr) {
        RaiseStrongAssert();
    }
    // The working record goes in front, so what the caller's report held
    // stays as it was.
    if (report != nullptr) {
        report->InsertAt(0, RkTopoCheckRecord());
    }
    const std::int32_t merged =
        palvex::detail::CheckChildren(connexes.size, flags, report, &RkTopoCheckRecord::connex, [&](std::uint32_t i) {
            return NonNull(connexes.data[i].GetPointer()).CheckValidity(context, flags, report);
        });
    if (report != nullptr) {
        report->RemoveAt(0);
    }
    // A merged -1 leaves as 0xFFFFFFFF, since the result is unsigned.
    return static_cast<std::uint32_t>(merged);
}

// Stops at the first shell that fails and hands its status on. Shells handled before it keep the
// orientations they were given.
std::int32_t RkBrepData::ComputeCoEdgeOrientations() {
    PrepareChange();
    const RkTopoContext* const context = TopoContext().GetPointer();
    for (std::uint32_t c = 0; c < connexes.size; ++c) {
        const RkConnex::ShellList& shells = NonNull(connexes.data[c].GetPointer()).Shells();
        for (std::uint32_t s = 0; s < shells.size; ++s) {
            RkShell& shell = NonNull(shells.data[s].GetPointer());
            // Tested inside the walk, so a B-rep without shells answers 0 even without a context.
            if (context == nullptr) {
                RaiseStrongAssert();
            }
            const std::int32_t status = shell.ComputeCoEdgeOrientations(context);
            if (status != 0) {
                return status;
            }
        }
    }
    return 0;
}

// Answers 7 when at least one coedge changed a vertex, else 0. The walk goes on after a 7, because
// each coedge has its own curve ends to fit.
std::int32_t RkBrepData::FitVertexTolerances() {
    PrepareChange();
    RkgArray<RkgCountedPtr<RkCoEdge>> coedges;
    GetCoEdges(coedges);
    const double minimum = GetTolerance();
    std::int32_t result = 0;
    for (std::uint32_t i = 0; i < coedges.size; ++i) {
        if (NonNull(coedges.data[i].GetPointer()).FitVertexTolerances(minimum) == 7) {
            result = 7;
        }
    }
    return result;
}
