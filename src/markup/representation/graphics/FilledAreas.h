#pragma once
// Filled areas of drawing blocks: a triangulated region whose boundary is
// drawn as closed loops, either all in one pattern entry (hatchings,
// dottings, vector pictures) or one polygon per loop (solids in their
// colour, any other pattern as is). The region comes from a native file, so
// every word and coordinate offset is checked before it is read.
// Members on other floors (see docs/layout.md): visual/drawing.

#include <cstdint>
#include <unordered_map>

#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgBox.h"
#include "rkgeom/core/RkgDefs.h"
#include "rkgeom/core/RkgPoint.h"

class RkAnyTessIndexArray;
class RkKGraphicState;
class RkMarkupTessData;
class RkMatrix;
class RkStoredW2DTessData;

struct PALVEX_API IndexTriangle {
    std::uint32_t points[3] = {0, 0, 0};
};

// The smaller point number first.
struct PALVEX_API IndexEdge {
    std::uint32_t first = 0;
    std::uint32_t second = 0;
};

// A chain of point numbers; a closed loop repeats its first number last.
struct PALVEX_API BoundaryChain {
    RkgArray<std::uint32_t> points;
    std::uint32_t first = 0;
    std::uint32_t last = 0;
};

// The distinct points of a region in order of first appearance, with a hash
// of their exact coordinates (-0.0 taken as 0.0; a NaN equals nothing), so
// that merging t triangles costs O(t) rather than O(t^2).
class PALVEX_API Point2List {
public:
    Point2List() = default;
    Point2List(const Point2List&) = delete;
    Point2List& operator=(const Point2List&) = delete;

    // The number of p: the equal point's, else p appended.
    std::uint32_t Add(const Point2& p);
    const RkgArray<Point2>& Points() const noexcept { return points; }
    std::uint32_t Count() const noexcept { return points.size; }

private:
    friend std::int32_t FindPoint2(const Point2List& list, const Point2& p);
    struct KeyHash {
        std::size_t operator()(const Point2& p) const noexcept;
    };
    struct KeyEqual {
        bool operator()(const Point2& a, const Point2& b) const noexcept { return a.x == b.x && a.y == b.y; }
    };
    RkgArray<Point2> points;
    std::unordered_map<Point2, std::uint32_t, KeyHash, KeyEqual> numbers;
};

// The number of the first point exactly equal to p, or -1.
PALVEX_API std::int32_t FindPoint2(const Point2List& list, const Point2& p);
// The same by a linear search of the array (the answers of the hash form).
PALVEX_API std::int32_t FindPoint2(const RkgArray<Point2>& points, const Point2& p);

// Box minimum (p.x, p.y), maximum (q.x, q.y), not reordered; 0.
PALVEX_API std::uint32_t Box2SetFromPoints(Box2& box, const Point2& p, const Point2& q);

PALVEX_API void MakeEdge(IndexEdge& edge, std::uint32_t a, std::uint32_t b);
// qsort order: first numbers ascending, then second numbers.
PALVEX_API int CompareEdges(const void* a, const void* b);
// Drops every edge that appears more than once (all its copies).
PALVEX_API void RemoveSharedEdges(RkgArray<IndexEdge>& edges);
// Joins the edges end to end, pass after pass until a pass joins nothing.
PALVEX_API void ChainEdgesIntoLoops(const RkgArray<IndexEdge>& edges, RkgArray<BoundaryChain>& chains);
// The loops of the edges used by one triangle only.
PALVEX_API void ComputeBoundaryLoops(const RkgArray<IndexTriangle>& triangles, RkgArray<BoundaryChain>& chains);

// The fixed words of a filled area's index array.
struct PALVEX_API FilledAreaHeader {
    std::uint32_t attribute = 0;  // word 0, passed to the pattern entry
    std::uint32_t pattern = 0;    // word 1, session fill-pattern index
    std::uint32_t flag = 0;       // word 2, passed to the pattern entry
    std::uint32_t boxPoints = 0;  // word 3
    std::uint32_t regionPoints = 0;  // word 4
    std::uint32_t groups = 0;     // word 5
};

// Reads words 0-5 from `wordIndex` on (left after them, and after the box
// floats when word 3 is 2), `floatIndex` after the box. False when a word is
// missing (`ok` false: the array is damaged), or when the area is not to be
// drawn: draw flag false, pattern index past the session's patterns, or a
// first group without triangles (`ok` stays true).
PALVEX_API bool ReadFilledAreaHeader(const RkAnyTessIndexArray& array, bool draw, FilledAreaHeader& header,
                                     std::uint32_t& wordIndex, std::uint32_t& floatIndex, bool& ok);

// Merges the triangles' corners into `points` and appends the triangles.
// The coordinates are the `count` floats of the region; false (nothing
// more read) on a missing word or an offset whose pair lies past them. With
// `linearSearch` the points are merged by the linear search.
PALVEX_API bool GatherFilledAreaTriangles(std::uint32_t groups, const float* coordinates, std::uint32_t count,
                                          const RkAnyTessIndexArray& array, std::uint32_t& wordIndex,
                                          Point2List& points, RkgArray<IndexTriangle>& triangles,
                                          bool linearSearch = false);

// Gathers the triangles and writes the loops; false for a damaged area
// (nothing written).
PALVEX_API bool TessellateFilledArea(std::uint32_t groups, const float* coordinates, std::uint32_t count,
                                     const RkAnyTessIndexArray& array, std::uint32_t& wordIndex,
                                     const FilledAreaHeader& header, RkMarkupTessData& out, RkKGraphicState& state);

// One filled area at the array's start offset; `wordsUsed` = the coordinate
// words it occupies (2 x (box points + region points)). False when that is
// unknown or wrong (a header word missing, the area's floats past the
// coordinates): the walk then stops the array holding the area. A damaged
// triangle list (a count past the words, an offset past the region) draws
// nothing of the area but still answers true.
PALVEX_API bool DrawFilledArea(RkKGraphicState& state, bool draw, const RkStoredW2DTessData& tessellation,
                               const RkAnyTessIndexArray& array, std::uint32_t& entityCounter,
                               const RkMatrix* composite, std::uint32_t& wordsUsed, RkMarkupTessData& out);
