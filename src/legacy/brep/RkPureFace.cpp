/*
 * Answers what a pure face is through its class, and looks up its scale and record through its
 * owner. A face stores just the owner and an index, so replacing the owner's data changes what the
 * lookups return but not the nature. MakePureFace goes the other way, from a flag pair to a class.
 */
#include "legacy/brep/RkPureFace.h"

#include "legacy/brep/RkOldPureBrep.h"
#include "topology/RkBrepData.h"
#include "topology/RkFace.h"

namespace {

bool Answer(std::uint8_t* planar, std::uint8_t isPlanar, bool untrimmed) {
    if (planar != nullptr) {
        *planar = isPlanar;
    }
    return untrimmed;
}

}  // namespace

RkPureFace::~RkPureFace() = default;

bool RkPureFace::IsUntrimmed(std::uint8_t* planar) const { return Answer(planar, 0, false); }

double RkPureFace::CurrentScale() const { return owner != nullptr ? owner->CurrentScale() : 1.0; }

RkSpecificBaseData* RkPureFace::GetSpecificBaseData() const {
    RkBrepData* const data = owner != nullptr ? owner->GetBrepData() : nullptr;
    if (data == nullptr) {
        return nullptr;
    }
    RkFace* const face = data->GetFace(faceIndex);
    return face != nullptr ? face->GetSpecificBaseData() : nullptr;
}

RkPureVoidFace::~RkPureVoidFace() = default;

bool RkPureVoidFace::IsUntrimmed(std::uint8_t* planar) const { return Answer(planar, 0, true); }

RkPureTrimmedPlanarFace::~RkPureTrimmedPlanarFace() = default;

bool RkPureTrimmedPlanarFace::IsUntrimmed(std::uint8_t* planar) const { return Answer(planar, 1, false); }

RkPureUntrimmedPlanarFace::~RkPureUntrimmedPlanarFace() = default;

bool RkPureUntrimmedPlanarFace::IsUntrimmed(std::uint8_t* planar) const { return Answer(planar, 1, true); }

namespace palvex::detail {

// Matches the IsUntrimmed overrides: the pair a face answers, passed back in, gives the same
// class. For example, untrimmed without planar makes a void face, which answers true and 0.
RkPureFace* MakePureFace(bool untrimmed, bool planar, RkOldPureBrep* owner, std::uint32_t faceIndex) {
    // The pair has to be tested before either flag alone, or an untrimmed planar face would come
    // out as trimmed planar.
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
