#pragma once
// The pure faces of a legacy pure B-rep: one per face of its B-rep data, by
// index, telling the face's nature (plain, void, trimmed or untrimmed planar).

#include <cstdint>

#include "base/RkMemoryManageableObject.h"
#include "rkgeom/core/RkgDefs.h"

class RkOldPureBrep;
class RkSpecificBaseData;

// The owner holds each face through a counted pointer; the face points back
// without one and must not outlive it. Every question about the face is
// answered from the owner's B-rep data at the time of the call.
class PALVEX_API RkPureFace : public RkMemoryManageableObject {
public:
    static constexpr std::uint32_t kNoFace = 0xFFFFFFFFu;

    RkPureFace() noexcept = default;
    RkPureFace(RkOldPureBrep* owner, std::uint32_t faceIndex) noexcept : owner(owner), faceIndex(faceIndex) {}
    ~RkPureFace() override;

    // Slot 5: whether no loop bounds the face; planar (when given) tells
    // whether it lies on a plane. False and 0 here.
    virtual bool IsUntrimmed(std::uint8_t* planar) const;

    RkOldPureBrep* Owner() const noexcept { return owner; }
    std::uint32_t FaceIndex() const noexcept { return faceIndex; }

    // The owner's scale, 1.0 without owner.
    double CurrentScale() const;
    // The record (graphics, name, identifiers) of the face in the owner's
    // data; null without owner, data, such a face or record.
    RkSpecificBaseData* GetSpecificBaseData() const;

private:
    RkOldPureBrep* owner = nullptr;
    std::uint32_t faceIndex = kNoFace;
};

class PALVEX_API RkPureVoidFace : public RkPureFace {
public:
    using RkPureFace::RkPureFace;
    ~RkPureVoidFace() override;
    // Untrimmed, not planar.
    bool IsUntrimmed(std::uint8_t* planar) const override;
};

class PALVEX_API RkPureTrimmedPlanarFace : public RkPureFace {
public:
    using RkPureFace::RkPureFace;
    ~RkPureTrimmedPlanarFace() override;
    // Trimmed, planar.
    bool IsUntrimmed(std::uint8_t* planar) const override;
};

class PALVEX_API RkPureUntrimmedPlanarFace : public RkPureFace {
public:
    using RkPureFace::RkPureFace;
    ~RkPureUntrimmedPlanarFace() override;
    // Untrimmed, planar.
    bool IsUntrimmed(std::uint8_t* planar) const override;
};

namespace palvex::detail {

// The pure-face class of the two flags: both an untrimmed planar face,
// planar alone a trimmed planar face, untrimmed alone a void face, neither
// a plain face.
RkPureFace* MakePureFace(bool untrimmed, bool planar, RkOldPureBrep* owner, std::uint32_t faceIndex);

}  // namespace palvex::detail
