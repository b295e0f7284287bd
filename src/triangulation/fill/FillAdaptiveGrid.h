#pragma once
// The interior grid of a face on a surface without a grid of its own
// (B-splines, NURBS, revolutions, extrusions, offsets, ...): grid lines of
// constant u and of constant v, placed afresh each round so that every
// column and row takes the share its worst cell needs (errors shrink with the
// square of the step), until every cell is within the chord height; a few
// last rounds only cut the columns and rows that still fail. A cell is checked at
// the midpoints of its four sides and of both diagonals, and at the centroids
// of the four triangles its diagonals can make, so that whichever diagonal
// the triangulation picks, the two triangles lie within the chord height of
// the surface; neighbouring normals also stay within the request's angle.
// The lines thus follow the surface's bending in each direction separately,
// and a tensor grid's Delaunay mesh is one diagonal per cell. A direction
// that the surface's iso-line probes find straight starts from one cell.

#include <cstdint>
#include <vector>

#include "rkgeom/core/RkgBox.h"
#include "rkgeom/core/RkgDefs.h"

class RkGraphicParameters;
class RkSolidFaceTessData;
class RkgSurface;

// The lines strictly inside the box (its sides are the loops'; the border
// lines too where KeepsSeamLines says so), one stripe each,
// appended as one stripe array to the face's fillStripes; the face's grid
// counts take the cell counts when larger. A grid that reached its line
// limit before every cell held the chord height, or whose surface could not
// be evaluated somewhere, sets the face's coarser flag (the latter with no
// lines). -1 for a face without pool, a chord height or angle that is not
// positive, or a box that is empty; else 0, a failed evaluation flagging the
// face rather than failing it.
PALVEX_API std::int32_t FillAdaptiveGrid(const RkgSurface& surface, const Box2& box,
                                         const RkGraphicParameters& parameters, RkSolidFaceTessData& tessData);

// Whether a grid keeps its border lines in the direction (u for 1): the face
// closes over its whole period there and no loop samples the seam (a band
// round a torus's tube). The periodic triangulation then joins the two sides
// across the seam, and without points on it would cut its chords there, off
// the surface; a seam the loops sample has its points already, and grid
// points between them would lie on the loop's own segments.
PALVEX_API bool KeepsSeamLines(const RkgSurface& surface, const Box2& box, std::uint8_t direction,
                               RkSolidFaceTessData& tessData);
// Whether a loop has three neighbouring entries on the line of constant `at`
// in the direction (u for 1): a side or seam it samples.
PALVEX_API bool LoopsSampleAlong(RkSolidFaceTessData& tessData, std::uint8_t direction, double at, double tolerance);

namespace palvex::detail {

// A placed grid: its lines of constant u and v, the box's sides included,
// and its points and unit normals (zero where the surface has none), u major
// (node (i, j) at i * vs.size() + j).
struct AdaptiveGridLines {
    std::vector<double> us;
    std::vector<double> vs;
    std::vector<Point3> points;
    std::vector<Point3> normals;
    // The points as the pool keeps them (x, y, z floats per node), once
    // packed: points and normals are then empty.
    std::vector<float> packed;
    // Whether every cell is within the chord height, and whether some
    // evaluation failed (then there are no points).
    bool held = false;
    bool damaged = false;
};

// The lines FillAdaptiveGrid places over the box, without writing them; -1
// for a chord height or angle that is not positive or an empty box.
PALVEX_API std::int32_t PlaceAdaptiveGrid(const RkgSurface& surface, const Box2& box,
                                          const RkGraphicParameters& parameters, AdaptiveGridLines& out);
// The grid's points as floats, its doubles and normals freed: a grid kept
// for the fill takes no more room than the pool points it becomes.
PALVEX_API void PackAdaptiveGrid(AdaptiveGridLines& lines);
// A grid placed before the fill pass, packed, which FillAdaptiveGrid then
// writes for the same face data, surface, box and request instead of placing
// it again.
PALVEX_API void KeepAdaptiveGrid(const RkSolidFaceTessData& face, const RkgSurface& surface, const Box2& box,
                                 const RkGraphicParameters& parameters, AdaptiveGridLines&& lines);
// Drops every kept grid; each run ends with it, so that no later face data
// at the same address takes one.
PALVEX_API void ForgetAdaptiveGrids();

}  // namespace palvex::detail
