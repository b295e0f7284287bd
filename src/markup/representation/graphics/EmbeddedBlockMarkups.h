#pragma once
// What the factory needs of a markup's drawing block, defined on the
// drawings' floor: the markup floor holds the block only as a step.

#include <cstdint>

#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgBox.h"
#include "rkgeom/core/RkgDefs.h"

class RkMarkup;
class RkMatrix;
class RkStep;

namespace palvex::detail {

// The markups of the block and of its nested blocks, depth first, each with
// a new matrix of its placement (the caller deletes them) or null when
// unplaced. False, nothing collected, when the step is no drawing block.
PALVEX_API bool CollectBlockMarkups(const RkStep* graphics, RkgArray<RkMarkup*>& markups,
                                    RkgArray<RkMatrix*>& matrices);
// The block's placed box without a parent matrix: 0 with the box, the
// block's failure status otherwise; 1 when the step is no drawing block.
PALVEX_API std::uint32_t ComputeBlockBox(RkStep* graphics, Box3& box);

}  // namespace palvex::detail
