#pragma once
// Boxes of the part records and the translation that puts the centre of the
// model's box at the origin.

#include <cstdint>

#include "model/RkModelFile.h"
#include "model/structure/RkPartDefinitionRecord.h"
#include "model/RkProductOccurence.h"
#include "model/RkView.h"
#include "rkgeom/core/RkgAxis2Placement.h"
#include "rkgeom/core/RkgBox.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/core/RkgDefs.h"
#include "visual/RkSceneDisplayParameters.h"

// The part's box in world coordinates, united over those of its occurrences
// whose father chain ends at a root; all eight corners of the part box are
// carried, so a rotated part keeps its width. -1 when the part box is
// invalid, else 0. A father chain longer than the walk bound raises
// RkStrongAssertFailed.
PALVEX_API std::int32_t ComputeRecordWorldBox(const RkPartDefinitionRecord& record, Box3& out);
// A container passes the translation to the sons it lists; any other
// occurrence gets a location of its own (translation after its effective
// location) and its scenes move. Always 0.
PALVEX_API std::uint32_t RecentreOccurrence(const RkgCountedPtr<RkProductOccurence>& occurrence,
                                            const RkgAxis2Placement& placement);
// Point and spot light locations, camera position and target and the
// rotation centre are placed by the placement; directional lights and the
// up direction are directions and stay. A null light raises
// RkStrongAssertFailed. Always 0.
PALVEX_API std::uint32_t TranslateSceneDisplayParameters(RkSceneDisplayParameters& parameters,
                                                         const RkgAxis2Placement& placement);

namespace palvex::detail {

// The union of the boxes the part's items give (the first source each item
// has); empty when none answers.
PALVEX_API void ComputePartBox(RkPartDefinitionRecord& record);
// Translates the roots and the views by minus the centre of the model box;
// nothing moves when no record has a valid world box.
PALVEX_API void RecentreModel(RkModelFile& file, const RkPartDefinitionRecordList& records, const RkViewList& views);

}  // namespace palvex::detail
