#pragma once
// The face references of a B-rep model: light handles to one face of the
// model's B-rep data, by index, through which writer modules export the
// model face by face.

#include <cstdint>

#include "base/RkMemoryManageableObject.h"
#include "rkgeom/core/RkgDefs.h"

class RkBrepData;
class RkBrepModel;

// The owner holds each reference through a counted pointer; the reference
// points back without one and must not outlive it. The class tells the
// face's nature: plain, void (no usable surface), trimmed or untrimmed
// planar.
class PALVEX_API RkNewPureFace : public RkMemoryManageableObject {
public:
    static constexpr std::uint32_t kNoFace = 0xFFFFFFFFu;

    RkNewPureFace() noexcept = default;
    RkNewPureFace(RkBrepModel* owner, std::uint32_t faceIndex) noexcept : owner(owner), faceIndex(faceIndex) {}
    ~RkNewPureFace() override;

    // Slot 5: the bound writer module's answer; 0xFFFFFFFF when none is bound.
    virtual std::uint32_t Write(void* argument);
    // Slot 6: whether no loop bounds the face; planar (when given) tells
    // whether it lies on a plane.
    virtual bool IsUntrimmed(std::uint8_t* planar) const;
    // The geometric sets' name for the same question: an unbounded face is
    // one no loop bounds.
    bool IsUnbounded(std::uint8_t* planar) const { return IsUntrimmed(planar); }

    RkBrepModel* Owner() const noexcept { return owner; }
    std::uint32_t FaceIndex() const noexcept { return faceIndex; }

    // The owner's scale, 1.0 without owner.
    double CurrentScale() const;
    // The owner's tolerance, 1e-5 without owner.
    double GetTolerance() const;
    // The owner's B-rep data, null without owner.
    RkBrepData* BrepData() const;

private:
    RkBrepModel* owner = nullptr;
    std::uint32_t faceIndex = kNoFace;
};

class PALVEX_API RkNewPureVoidFace : public RkNewPureFace {
public:
    RkNewPureVoidFace() noexcept = default;
    RkNewPureVoidFace(RkBrepModel* owner, std::uint32_t faceIndex) noexcept : RkNewPureFace(owner, faceIndex) {}
    ~RkNewPureVoidFace() override;

    // True, not planar.
    bool IsUntrimmed(std::uint8_t* planar) const override;
};

class PALVEX_API RkNewPureTrimmedPlanarFace : public RkNewPureFace {
public:
    RkNewPureTrimmedPlanarFace() noexcept = default;
    RkNewPureTrimmedPlanarFace(RkBrepModel* owner, std::uint32_t faceIndex) noexcept
        : RkNewPureFace(owner, faceIndex) {}
    ~RkNewPureTrimmedPlanarFace() override;

    // False, planar.
    bool IsUntrimmed(std::uint8_t* planar) const override;
};

class PALVEX_API RkNewPureUntrimmedPlanarFace : public RkNewPureFace {
public:
    RkNewPureUntrimmedPlanarFace() noexcept = default;
    RkNewPureUntrimmedPlanarFace(RkBrepModel* owner, std::uint32_t faceIndex) noexcept
        : RkNewPureFace(owner, faceIndex) {}
    ~RkNewPureUntrimmedPlanarFace() override;

    // True, planar.
    bool IsUntrimmed(std::uint8_t* planar) const override;
};
