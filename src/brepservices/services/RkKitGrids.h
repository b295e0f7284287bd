#pragma once
// A toolkit B-rep's face list, and the toolkit's uniform grid used as an
// index of caller boxes that a ray is walked through: which boxes a ray
// meets, in the order the walk reaches them.

#include <cstdint>

#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgBox.h"
#include "rkgeom/core/RkgDefs.h"
#include "rkgeom/core/RkgPoint.h"

class IwBrep;
class IwFace;
class IwGrid;

// The B-rep's faces in its list order, replacing the array's content (not
// owned: they stay the B-rep's). A null B-rep gives an empty array. Always 0.
PALVEX_API std::int32_t GetIwBrepFaces(IwBrep* brep, RkgArray<IwFace*>& faces);

// A grid over the box with counts[0..2] cells along x, y and z, holding
// item i with box i wherever box pointer i is not null (an inverted box
// files nothing). The grid belongs to the caller (DeleteIwGrid). null when
// it cannot be made (no counts, a count of 0, an empty box, no allocation).
// A box array shorter than the item array raises RkStrongAssertFailed at the
// first missing index; the grid made so far is deleted first.
PALVEX_API IwGrid* CreateIwGrid(const Box3& box, const std::uint32_t* counts, const RkgArray<std::uint64_t>& items,
                                const RkgArray<Box3*>& boxes);
// Deletes the grid; null does nothing.
PALVEX_API void DeleteIwGrid(IwGrid* grid);

// Appends the items whose boxes the ray from the origin along the direction
// meets, in walk order, each once: values already in the array and null
// values are never appended. *missed (when given) is 1 when the ray misses
// the grid box, which appends nothing. -1 when the grid refuses the ray (a
// zero direction), for a null grid, or after 100 consecutive failing walk
// steps; 0 otherwise.
PALVEX_API std::int32_t FindIwGridItemsOnRay(IwGrid* grid, const Point3& origin, const Point3& direction,
                                             std::uint8_t* missed, RkgArray<std::uint64_t>& items);
