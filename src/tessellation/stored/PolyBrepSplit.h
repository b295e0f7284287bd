#pragma once
// One-entity pieces of poly B-rep data, the face-organised stored forms'
// unit: the split of a source into pieces with the styles of its ranges,
// the checks a source and its pieces pass before they are filled in, and
// the entries a piece will write.

#include <cstdint>

#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgCountedPtr.h"

class RkPolyBrepData;

namespace palvex::detail {

struct PolyBrepSplit {
    RkgArray<RkgCountedPtr<RkPolyBrepData>> pieces;
    RkgArray<std::uint16_t> styles;
    RkgArray<std::uint8_t> behaviours;
};

// The ranges ascend without overlap and stay within the entities; an empty
// range (last = first - 1) counts, as the merge of pieces writes them.
bool StyleRangesHold(const RkPolyBrepData& data);

// One piece per entity of the kinds set both in the data's flag and in the
// mask, kinds in bit order, each on the data's pool with its tolerance; the
// entity number counts the kinds visited. Appended to out with the style of
// the range holding the entity (0xFFFF outside every range) and behaviour 0.
// The ranges are expected to pass StyleRangesHold.
void SplitIntoPieces(const RkPolyBrepData& data, std::uint8_t mask, PolyBrepSplit& out);

// A merged piece split back into one piece per entity: each takes the style
// of its range, or the one style all pieces had when the merged piece has no
// ranges, and the merged behaviour (1 when none is held).
void SplitMergedPiece(const RkPolyBrepData& merged, const RkgArray<std::uint16_t>& styleIndices,
                      const RkgArray<std::uint8_t>& behaviourBytes, PolyBrepSplit& out);

// Adds the triangulated entries and normal floats the piece's entities of
// the kinds its flag sets will write; poly faces count through their
// triangulations (none: nothing).
void CountPieceEntries(const RkPolyBrepData& piece, std::uint64_t& indices, std::uint64_t& normalFloats);

// Every point offset (and the normal offset of every vertex that has one)
// the piece writes names three floats of the pool; poly faces are read
// through their triangulations when withPolyFaces is set, else not at all.
// Raises RkStrongAssertFailed otherwise.
void CheckPieceOffsets(const RkPolyBrepData& piece, std::uint32_t pointFloats, std::uint32_t normalFloats,
                       bool withPolyFaces);

}  // namespace palvex::detail
