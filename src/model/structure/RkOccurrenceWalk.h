#pragma once
// The depth-first walk that lists the occurrences of a product structure
// once each, at their first visit, with the position of the first user of
// each part definition.

#include <cstdint>

#include "model/RkProductOccurence.h"
#include "model/structure/RkVisitMarks.h"
#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgDefs.h"

// Lists the occurrence and its subtree. With `indices`, entry k is the
// position of the first listed occurrence sharing occurrence k's part, or
// 0xFFFFFFFF without a part. Effective: the effective part and the collected
// sons; otherwise the own part, the prototype (only an internal one with
// internalOnly), the external data (not with internalOnly), then the own
// sons. The marks it sets belong to `marks`. A null son raises
// RkStrongAssertFailed.
PALVEX_API void CollectOccurencesRecursively(RkProductOccurence* occurrence, RkProductOccurenceList& occurrences,
                                             RkgArray<std::uint32_t>* indices, bool effective, bool internalOnly,
                                             palvex::detail::VisitMarkScope& marks);

namespace palvex::detail {

// The walk as teardown needs it: stored structure, prototypes and external
// data followed, null sons skipped, no depth bound.
void CollectOccurencesForTeardown(RkProductOccurence* occurrence, RkProductOccurenceList& occurrences,
                                  VisitMarkScope& marks);

}  // namespace palvex::detail
