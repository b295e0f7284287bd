#pragma once
// The first steps of a look-ahead over a face's records, shared by the walks
// that visit a large model's faces in turn: a grid's faces meet edges and
// vertices a row of faces back, long out of cache on a large model, and a
// walk waiting on each pointer of the chain in turn costs more per face the
// larger the model. Step 0 loads the face, 1 its loop list, 2 the loops, 3
// their coedge lists, 4 the coedges; each reads only what the step before
// loaded a face earlier. A later step calls `deeper(coedge)` for each coedge
// of the face, for the walk's own records. Nothing is changed.

#include <cstdint>

#include "base/util/PrefetchLines.h"
#include "topology/RkCoEdge.h"
#include "topology/RkFace.h"
#include "topology/RkLoop.h"

namespace palvex::detail {

constexpr std::uint32_t kFaceChainSteps = 5;

// Inlined into its callers: a call of its own can be found to change nothing
// and be dropped, prefetches and all.
template <class Deeper>
[[gnu::always_inline]] inline void PrefetchFaceChain(const RkFace& face, std::uint32_t step, Deeper&& deeper) {
    if (step == 0) {
        PrefetchLines(&face, sizeof(RkFace));
        return;
    }
    const RkFace::LoopList& loops = face.Loops();
    if (step == 1) {
        if (loops.size != 0) {
            PrefetchLines(loops.data, sizeof(*loops.data) * loops.size);
        }
        return;
    }
    for (std::uint32_t l = 0; l < loops.size; ++l) {
        const RkLoop* const loop = loops.data[l].GetPointer();
        if (loop == nullptr) {
            continue;
        }
        if (step == 2) {
            PrefetchLines(loop, sizeof(RkLoop));
            continue;
        }
        const RkLoop::CoEdgeList& coedges = loop->CoEdges();
        if (step == 3) {
            if (coedges.size != 0) {
                PrefetchLines(coedges.data, sizeof(*coedges.data) * coedges.size);
            }
            continue;
        }
        for (std::uint32_t c = 0; c < coedges.size; ++c) {
            const RkCoEdge* const coedge = coedges.data[c].GetPointer();
            if (coedge == nullptr) {
                continue;
            }
            if (step == 4) {
                PrefetchLines(coedge, sizeof(RkCoEdge));
            } else {
                deeper(*coedge);
            }
        }
    }
}

}  // namespace palvex::detail
