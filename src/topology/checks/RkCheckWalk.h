#pragma once
// The walk every check level makes over its children: the child's index in
// the level's field of record 0, the child's check, the merge of statuses.

#include <cstdint>

#include "rkgeom/core/RkStrongAssertFailed.h"
#include "rkgeom/core/RkgArray.h"
#include "rkgeom/operations/RkgGeometryTools.h"
#include "topology/checks/RkTopoCheckRecord.h"

namespace palvex::detail {

// The working position's field of a level (connex, shell, face, loop or
// coedge); a report without record 0 raises.
inline void SetCheckPosition(RkgArray<RkTopoCheckRecord>* report, std::int32_t RkTopoCheckRecord::*field,
                             std::int32_t index) {
    if (report == nullptr) {
        return;
    }
    if (report->size == 0) {
        RaiseStrongAssert();
    }
    report->data[0].*field = index;
}

// check(i) answers child i's status; the merged status of the children.
// With stop early, the walk ends at the first merge that is not 0 or 6.
// The field is -1 afterwards.
template <typename Check>
std::int32_t CheckChildren(std::uint32_t count, std::uint8_t flags, RkgArray<RkTopoCheckRecord>* report,
                           std::int32_t RkTopoCheckRecord::*field, Check&& check) {
    std::int32_t merged = 0;
    for (std::uint32_t i = 0; i < count; ++i) {
        SetCheckPosition(report, field, static_cast<std::int32_t>(i));
        const std::int32_t status = check(i);
        if (status == 0) {
            continue;
        }
        merged = MergeCheckStatus(merged, status);
        if ((flags & RkTopoCheckFlags::kStopEarly) != 0 && merged != 6) {
            break;
        }
    }
    SetCheckPosition(report, field, -1);
    return merged;
}

}  // namespace palvex::detail
