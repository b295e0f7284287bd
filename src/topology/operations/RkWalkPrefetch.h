#pragma once
// Walks over a shell's faces in order meet each face's coedges four dependent
// loads away (the face, its loop list, the loop, its coedge list), each
// likely a cache miss on a large body. PrefetchFacesAhead asks for the faces
// ahead of the walk one level at a time, each level read from the one asked
// for some faces before, so that the misses overlap; with `coedges` it also
// asks for the coedges of the face just ahead, for walks that read them.
// Only the first loop of a face is asked for; nothing is changed.

#include <cstdint>

#include "base/util/PrefetchLines.h"
#include "topology/RkFace.h"
#include "topology/RkLoop.h"
#include "topology/RkShell.h"

namespace palvex::detail {

inline void PrefetchFacesAhead(const RkShell::FaceList& faces, std::uint32_t at, bool coedges = false) {
    constexpr std::uint32_t kStep = 4;
    const auto face = [&](std::uint32_t ahead) -> const RkFace* {
        return at + ahead < faces.size ? faces.data[at + ahead].GetPointer() : nullptr;
    };
    const auto firstLoop = [](const RkFace* f) -> const RkLoop* {
        return f != nullptr && f->Loops().size != 0 ? f->Loops().data[0].GetPointer() : nullptr;
    };
    if (const RkFace* f = face(4 * kStep)) {
        palvex::detail::PrefetchLine(f);
    }
    if (const RkFace* f = face(3 * kStep); f != nullptr && f->Loops().size != 0) {
        palvex::detail::PrefetchLine(f->Loops().data);
    }
    if (const RkLoop* loop = firstLoop(face(2 * kStep))) {
        palvex::detail::PrefetchLine(loop);
    }
    if (const RkLoop* loop = firstLoop(face(kStep)); loop != nullptr && loop->CoEdges().size != 0) {
        palvex::detail::PrefetchLine(loop->CoEdges().data);
    }
    if (coedges) {
        if (const RkLoop* loop = firstLoop(face(kStep / 2))) {
            for (std::uint32_t k = 0; k < loop->CoEdges().size; ++k) {
                palvex::detail::PrefetchLine(loop->CoEdges().data[k].GetPointer());
            }
        }
    }
}

}  // namespace palvex::detail
