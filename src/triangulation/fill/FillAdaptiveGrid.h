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

// Whether the stripe fill covers a face on the surface with this grid: every
// kind without a grid of its own (not a plane, cylinder, cone, sphere, torus
// or blend along a spine).
PALVEX_API bool FillsByAdaptiveGrid(const RkgSurface& surface);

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

// Adds lines to the grid where a loop samples one of the box's sides more
// densely than the grid's first line inside it. The face triangulation,
// scaled so that the grid's mean cell is square, joins a first-line segment
// to the side's entry nearest its middle; a segment longer than about twice
// the band's width has that triangle's circle take in the next line's
// points, and the triangles from the side's entries then cross the first
// line and span two steps of the grid or more. Those triangles are measured
// (centroid and edge midpoints against the surface); the interval of one
// beyond the chord height is cut until none can cross, for a few rounds (the
// scale follows the line counts). A grid still short after them, or at its
// line limit, is no longer held. Works on a grid packed or not; the number
// of lines added, or -1 where an evaluation failed (the grid then damaged).
PALVEX_API std::int32_t FitAdaptiveGridToLoops(const RkgSurface& surface, RkSolidFaceTessData& tessData,
                                               double chordHeight, AdaptiveGridLines& lines);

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
