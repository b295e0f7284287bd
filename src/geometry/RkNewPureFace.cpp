/*
 * Gives the face classes their fixed trimmed and planar answers, and passes requests for scale,
 * tolerance and B-rep data on to the owning model, with fallback values when there is none. No
 * geometry is examined for these answers: the class chosen at construction decides what
 * IsUntrimmed reports.
 */
#include "geometry/RkNewPureFace.h"

#include "geometry/RkBrepModel.h"
#include "base/hooks/RkWriterEntries.h"

namespace {

// Stores the planar flag only when the caller passed a pointer, and hands the other flag back as
// the result: a trimmed plane stores 1 and returns false.
bool Answer(std::uint8_t* planar, std::uint8_t isPlanar, bool untrimmed) {
    if (planar != nullptr) {
        *planar = isPlanar;
    }
    return untrimmed;
}

}  // namespace

RkNewPureFace::~RkNewPureFace() = default;

std::uint32_t RkNewPureFace::Write(void* argument) { return CallWriterEntry(kRkNewPureFaceWriter, this, argument); }

bool RkNewPureFace::IsUntrimmed(std::uint8_t* planar) const { return Answer(planar, 0, false); }

double RkNewPureFace::CurrentScale() const { return owner != nullptr ? owner->CurrentScale() : 1.0; }

double RkNewPureFace::GetTolerance() const { return owner != nullptr ? owner->GetTolerance() : 1e-5; }

RkBrepData* RkNewPureFace::BrepData() const { return owner != nullptr ? owner->GetBrepData() : nullptr; }

RkNewPureVoidFace::~RkNewPureVoidFace() = default;

bool RkNewPureVoidFace::IsUntrimmed(std::uint8_t* planar) const { return Answer(planar, 0, true); }

RkNewPureTrimmedPlanarFace::~RkNewPureTrimmedPlanarFace() = default;

bool RkNewPureTrimmedPlanarFace::IsUntrimmed(std::uint8_t* planar) const { return Answer(planar, 1, false); }

RkNewPureUntrimmedPlanarFace::~RkNewPureUntrimmedPlanarFace() = default;

bool RkNewPureUntrimmedPlanarFace::IsUntrimmed(std::uint8_t* planar) const { return Answer(planar, 1, true); }
