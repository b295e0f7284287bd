#pragma once
// The pure faces of a legacy pure B-rep: one per face of its B-rep data, by
// index, telling the face's nature (plain, void, trimmed or untrimmed planar).

#include <cstdint>

#include "base/RkMemoryManageableObject.h"
#include "rkgeom/core/RkgDefs.h"

class RkOldPureBrep;

// The owner holds each face through a counted pointer; the face points back
// without one and must not outlive it.
class PALVEX_API RkPureFace : public RkMemoryManageableObject {
public:
    RkPureFace() noexcept = default;
    RkPureFace(RkOldPureBrep* owner, std::uint32_t faceIndex) noexcept : owner(owner), faceIndex(faceIndex) {}
    ~RkPureFace() override;

    // Whether no loop bounds the face; planar (when given) tells whether it
    // lies on a plane. False and false here.
    virtual bool GetKind(bool* planar) const;

    RkOldPureBrep* Owner() const noexcept { return owner; }
    std::uint32_t FaceIndex() const noexcept { return faceIndex; }

private:
    RkOldPureBrep* owner = nullptr;
    std::uint32_t faceIndex = 0xFFFFFFFFu;
};

class PALVEX_API RkPureVoidFace : public RkPureFace {
public:
    using RkPureFace::RkPureFace;
    ~RkPureVoidFace() override;
    // Untrimmed, not planar.
    bool GetKind(bool* planar) const override;
};

class PALVEX_API RkPureTrimmedPlanarFace : public RkPureFace {
public:
    using RkPureFace::RkPureFace;
    ~RkPureTrimmedPlanarFace() override;
    // Trimmed, planar.
    bool GetKind(bool* planar) const override;
};

class PALVEX_API RkPureUntrimmedPlanarFace : public RkPureFace {
public:
    using RkPureFace::RkPureFace;
    ~RkPureUntrimmedPlanarFace() override;
    // Untrimmed, planar.
    bool GetKind(bool* planar) const override;
};

namespace palvex::detail {

// The pure-face class of the two flags: both an untrimmed planar face,
// planar alone a trimmed planar face, untrimmed alone a void face, neither
// a plain face.
RkPureFace* MakePureFace(bool untrimmed, bool planar, RkOldPureBrep* owner, std::uint32_t faceIndex);

}  // namespace palvex::detail
