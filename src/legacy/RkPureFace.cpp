/*
 * Answers two facts about a pure face, whether it lies on a plane and whether no loop bounds it,
 * from its class alone: each GetKind returns constants and reads no geometry. MakePureFace turns
 * the same two flags into the class that answers them, so a face made from recorded flags reports
 * them back unchanged.
 */
#include "legacy/RkPureFace.h"

namespace {

bool Answer(bool* planar, bool isPlanar, bool untrimmed) {
    if (planar != nullptr) {
        *planar = isPlanar;
    }
    return untrimmed;
}

}  // namespace

RkPureFace::~RkPureFace() = default;

bool RkPureFace::GetKind(bool* planar) const { return Answer(planar, false, false); }

RkPureVoidFace::~RkPureVoidFace() = default;

bool RkPureVoidFace::GetKind(bool* planar) const { return Answer(planar, false, true); }

RkPureTrimmedPlanarFace::~RkPureTrimmedPlanarFace() = default;

bool RkPureTrimmedPlanarFace::GetKind(bool* planar) const { return Answer(planar, true, false); }

RkPureUntrimmedPlanarFace::~RkPureUntrimmedPlanarFace() = default;

bool RkPureUntrimmedPlanarFace::GetKind(bool* planar) const { return Answer(planar, true, true); }

namespace palvex::detail {

// The new face belongs to the caller, which must hand it to a counted pointer.
RkPureFace* MakePureFace(bool untrimmed, bool planar, RkOldPureBrep* owner, std::uint32_t faceIndex) {
    if (untrimmed && planar) {
        return new RkPureUntrimmedPlanarFace(owner, faceIndex);
    }
    if (planar) {
        return new RkPureTrimmedPlanarFace(owner, faceIndex);
    }
    if (untrimmed) {
        return new RkPureVoidFace(owner, faceIndex);
    }
    return new RkPureFace(owner, faceIndex);
}

}  // namespace palvex::detail
