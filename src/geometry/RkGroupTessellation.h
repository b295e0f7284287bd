#pragma once
// What the two grouping items (sets and geometric sets) share: the box over
// their members and the tessellation passes that give every member the
// group's chord height.

#include <cstdint>
#include <initializer_list>

#include "geometry/RkRepresentationItem.h"
#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgBox.h"
#include "rkgeom/core/RkgCountedPtr.h"

namespace palvex::detail {

// Counts the group walks in progress on the one thread that walks: a group
// reached again through its own members (damaged input) raises
// RkStrongAssertFailed at the library's walk bound instead of overflowing the
// stack, whichever kinds of group the cycle passes through.
class GroupWalkScope {
public:
    GroupWalkScope();
    GroupWalkScope(const GroupWalkScope&) = delete;
    GroupWalkScope& operator=(const GroupWalkScope&) = delete;
    ~GroupWalkScope();
};

using GroupMembers = RkgArray<RkgCountedPtr<RkRepresentationItem>>;

// The cached box when computed; else every member's box merged into the
// cache (failing members skipped, and unbounded B-rep models when asked) and
// the flag set when it is valid. The box, or 0xFFFFFFFF without a valid one.
std::uint32_t ComputeGroupBox(std::initializer_list<const GroupMembers*> lists, std::uint8_t flag,
                              bool skipUnbounded, Box3& cached, std::uint8_t& computed, double box[6]);
// The group's box in world coordinates as model box, its diagonal over the
// ratio as chord height; nothing when the group has no box.
void FitParametersToGroup(RkRepresentationItem& group, RkGraphicParameters& parameters);
// MakePolyItem of every member with the fitted record; the caller's record
// is restored afterwards. 0.
std::uint32_t MakeGroupPolyItems(RkRepresentationItem& group, std::initializer_list<const GroupMembers*> lists,
                                 std::uint8_t force, RkProductTessellation& tessellation);
// ComputeGraphics of every member with the fitted request, whatever they
// answer. 0.
std::uint32_t ComputeGroupGraphics(RkRepresentationItem& group, std::initializer_list<const GroupMembers*> lists,
                                   RkGraphicsRequest& request);

}  // namespace palvex::detail
