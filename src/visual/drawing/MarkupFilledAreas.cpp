// Filled areas of drawing blocks drawn into markup tessellation.
#include "markup/representation/graphics/FilledAreas.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <utility>
#include <vector>

#include "base/RkTypeIds.h"
#include "geometry/RkMatrix.h"
#include "markup/RkMarkupTessData.h"
#include "markup/representation/RkKGraphicState.h"
#include "tessellation/containers/RkAnyTessIndexArray.h"
#include "tessellation/stored/RkStoredW2DTessData.h"
#include "visual/RkRgbColors.h"
#include "visual/drawing/RkSolidPattern.h"
#include "visual/styles/RkPatterns.h"

namespace {

// A float colour component as a byte, truncated; clamped to [0, 1] first (NaN
// as 0) so that a component read from a file cannot wrap.
std::uint8_t TruncatedByte(float component) {
    // The negated test also catches NaN, which compares false with everything.
    if (!(component > 0.0f)) {
        return 0;
    }
    if (component >= 1.0f) {
        return 255;
    }
    // The product is cut, not rounded: 0.5 gives 127.5 and so 127.
    return static_cast<std::uint8_t>(static_cast<double>(component) * 255.0);
}

// The index moves only after a successful read. On failure both it and value keep what they held,
// so the caller can give up without undoing anything.
bool ReadWord(const RkAnyTessIndexArray& array, std::uint32_t& wordIndex, std::uint32_t& value) {
    if (wordIndex >= array.GetCount()) {
        return false;
    }
    value = array.GetIndex(static_cast<std::int32_t>(wordIndex));
    ++wordIndex;
    return true;
}

// Loops hold point numbers, so each one is looked up in points and placed by the state's transform
// at z 0. A closed loop names its first point again at the end, so that point is written twice.
void WritePolygons(const RkgArray<BoundaryChain>& loops, const RkgArray<Point2>& points, RkMarkupTessData& out,
                   RkKGraphicState& state) {
    for (std::uint32_t l = 0; l < loops.size; ++l) {
        const BoundaryChain& loop = loops.data[l];
        out.BeginPolygon();
        for (std::uint32_t k = 0; k < loop.points.size; ++k) {
            const Point2& p = points[static_cast<std::int32_t>(loop.points.data[k])];
            const double* placed = state.TransformPoint(p.x, p.y, 0.0);
            out.AddPolygonPoint(Point3(placed[0], placed[1], placed[2]));
        }
        out.EndPolygon();
    }
}

}  // namespace

std::size_t Point2List::KeyHash::operator()(const Point2& p) const noexcept {
    // Equal coordinates hash alike: -0.0 folds onto 0.0.
    const double x = p.x == 0.0 ? 0.0 : p.x;
    const double y = p.y == 0.0 ? 0.0 : p.y;
    std::uint64_t bx = 0;
    std::uint64_t by = 0;
    std::memcpy(&bx, &x, sizeof bx);
    std::memcpy(&by, &y, sizeof by);
    // A double such as 1.0 or 2.0 has only zeros in the low part of its mantissa, and a
    // multiplication carries bits upwards only. The right shifts below bring high bits down again,
    // so that simple coordinates still spread.
    std::uint64_t h = bx * 0x9E3779B97F4A7C15ull;
    h ^= (by + 0x7F4A7C159E3779B9ull + (h << 6) + (h >> 2)) * 0xC2B2AE3D27D4EB4Full;
    return static_cast<std::size_t>(h ^ (h >> 29));
}

std::int32_t FindPoint2(const Point2List& list, const Point2& p) {
    const auto found = list.numbers.find(p);
    return found == list.numbers.end() ? -1 : static_cast<std::int32_t>(found->second);
}

// Scans from the start, so with repeated points the lowest number wins. The comparison is exact,
// without a tolerance, and a NaN coordinate matches nothing.
std::int32_t FindPoint2(const RkgArray<Point2>& points, const Point2& p) {
    for (std::uint32_t i = 0; i < points.size; ++i) {
        if (points.data[i].x == p.x && points.data[i].y == p.y) {
            return static_cast<std::int32_t>(i);
        }
    }
    return -1;
}

// The value Append returns is the point's number from then on, in triangles, edges and chains. A
// repeated point gets its earlier number, which is what lets two triangles be seen to share an
// edge.
std::uint32_t Point2List::Add(const Point2& p) {
    if (const std::int32_t found = FindPoint2(*this, p); found >= 0) {
        return static_cast<std::uint32_t>(found);
    }
    const std::uint32_t number = points.Append(p);
    // A point with a NaN equals nothing, so it is never looked up again.
    if (p.x == p.x && p.y == p.y) {
        numbers.emplace(p, number);
    }
    return number;
}

std::uint32_t Box2SetFromPoints(Box2& box, const Point2& p, const Point2& q) {
    box.min = p;
    box.max = q;
    return 0;
}

// Puts the smaller number first, compared as signed, so that direction is lost: 3 to 1 and 1 to 3
// both become (1, 3). RemoveSharedEdges relies on this to find an edge used by two triangles.
void MakeEdge(IndexEdge& edge, std::uint32_t a, std::uint32_t b) {
    if (static_cast<std::int32_t>(a) < static_cast<std::int32_t>(b)) {
        edge.first = a;
        edge.second = b;
    } else {
        edge.first = b;
        edge.second = a;
    }
}

// Orders by the first number, then by the second, as signed like MakeEdge. Comparing instead of
// subtracting keeps the result right for numbers far apart, where a difference could overflow.
int CompareEdges(const void* a, const void* b) {
    const IndexEdge& x = *static_cast<const IndexEdge*>(a);
    const IndexEdge& y = *static_cast<const IndexEdge*>(b);
    const auto xf = static_cast<std::int32_t>(x.first);
    const auto yf = static_cast<std::int32_t>(y.first);
    if (xf != yf) {
        return xf < yf ? -1 : 1;
    }
    const auto xs = static_cast<std::int32_t>(x.second);
    const auto ys = static_cast<std::int32_t>(y.second);
    if (xs != ys) {
        return xs < ys ? -1 : 1;
    }
    return 0;
}

// Needs sorted edges, as it looks only at direct neighbours. An edge that occurs twice or more
// vanishes entirely, not down to one copy, since it lies between triangles; one that occurs once
// is boundary. For the triangles (0, 1, 2) and (0, 2, 3) the edge (0, 2) goes, while (0, 1), (0,
// 3), (1, 2) and (2, 3) stay.
void RemoveSharedEdges(RkgArray<IndexEdge>& edges) {
    if (edges.size < 2) {
        return;
    }
    auto same = [](const IndexEdge& a, const IndexEdge& b) { return a.first == b.first && a.second == b.second; };
    std::uint32_t kept = 0;
    for (std::uint32_t i = 0; i < edges.size; ++i) {
        const bool withPrevious = i > 0 && same(edges.data[i - 1], edges.data[i]);
        const bool withNext = i + 1 < edges.size && same(edges.data[i], edges.data[i + 1]);
        if (!withPrevious && !withNext) {
            edges.data[kept++] = edges.data[i];
        }
    }
    edges.size = kept;
}

namespace {

// A run of point numbers being joined. first and last repeat the two ends of points, so a change
// to points must bring them along; equal ends mean a closed loop.
struct Chain {
    std::vector<std::uint32_t> points;
    std::uint32_t first = 0;
    std::uint32_t last = 0;
};

}  // namespace

// Starts with one chain per edge and joins chains that share an end until a full pass joins none.
// The edges (0, 1), (0, 3), (1, 2), (2, 3) grow to 1 0 3, then 3 0 1 2, then 3 0 1 2 3, which is
// closed. A chain that never closes is put out as well.
void ChainEdgesIntoLoops(const RkgArray<IndexEdge>& edges, RkgArray<BoundaryChain>& chains) {
    std::vector<Chain> work;
    work.reserve(edges.size);
    for (std::uint32_t e = 0; e < edges.size; ++e) {
        Chain chain;
        chain.points = {edges.data[e].first, edges.data[e].second};
        chain.first = edges.data[e].first;
        chain.last = edges.data[e].second;
        work.push_back(std::move(chain));
    }
    bool merged = true;
    while (merged) {
        merged = false;
        // Signed, because the branch that removes chain i steps back by one and can reach -1
        // before the loop adds 1 again.
        for (std::int64_t i = 0; i + 1 < static_cast<std::int64_t>(work.size()); ++i) {
            for (std::size_t j = static_cast<std::size_t>(i) + 1; j < work.size();) {
                Chain& a = work[static_cast<std::size_t>(i)];
                Chain& b = work[j];
                if (a.last == b.first) {
                    // The shared point stands in both chains, so one copy is dropped before
                    // joining: 1 0 3 and 3 2 give 1 0 3 2.
                    a.points.pop_back();
                    a.points.insert(a.points.end(), b.points.begin(), b.points.end());
                    a.last = b.last;
                } else if (a.last == b.last) {
                    const std::uint32_t formerFirst = b.first;
                    std::reverse(b.points.begin(), b.points.end());
                    a.points.pop_back();
                    a.points.insert(a.points.end(), b.points.begin(), b.points.end());
                    a.last = formerFirst;
                } else if (a.first == b.last) {
                    // Here a continues b, so b takes the points and a is the one removed. The
                    // chain after a moves into slot i, hence the step back before leaving the
                    // inner loop.
                    b.points.pop_back();
                    b.points.insert(b.points.end(), a.points.begin(), a.points.end());
                    b.last = a.last;
                    work.erase(work.begin() + i);
                    --i;
                    merged = true;
                    break;
                } else if (a.first == b.first) {
                    const std::uint32_t formerLast = a.last;
                    std::reverse(a.points.begin(), a.points.end());
                    a.points.pop_back();
                    a.points.insert(a.points.end(), b.points.begin(), b.points.end());
                    a.first = formerLast;
                    a.last = b.last;
                } else {
                    ++j;
                    continue;
                }
                // b is now part of a. j stays, as the next chain has moved into its slot.
                work.erase(work.begin() + static_cast<std::ptrdiff_t>(j));
                merged = true;
            }
        }
    }
    chains.Clear();
    chains.Reserve(static_cast<std::uint32_t>(work.size()));
    for (const Chain& chain : work) {
        BoundaryChain out;
        out.points.Reserve(static_cast<std::uint32_t>(chain.points.size()));
        for (std::uint32_t p : chain.points) {
            out.points.Append(p);
        }
        out.first = chain.first;
        out.last = chain.last;
        chains.Append(out);
    }
}

void ComputeBoundaryLoops(const RkgArray<IndexTriangle>& triangles, RkgArray<BoundaryChain>& chains) {
    // Cleared here as well, because ChainEdgesIntoLoops is not called when no edge is left, and
    // old chains would stay.
    chains.Clear();
    RkgArray<IndexEdge> edges;
    edges.Reserve(triangles.size * 3);
    for (std::uint32_t t = 0; t < triangles.size; ++t) {
        const std::uint32_t* p = triangles.data[t].points;
        IndexEdge edge;
        MakeEdge(edge, p[0], p[1]);
        edges.Append(edge);
        MakeEdge(edge, p[1], p[2]);
        edges.Append(edge);
        MakeEdge(edge, p[2], p[0]);
        edges.Append(edge);
    }
    // An empty array may have no storage, and qsort must not be given a null pointer even for zero
    // elements.
    if (edges.size != 0) {
        std::qsort(edges.data, edges.size, sizeof(IndexEdge), CompareEdges);
    }
    RemoveSharedEdges(edges);
    if (edges.size != 0) {
        ChainEdgesIntoLoops(edges, chains);
    }
}

// ok tells whether all six words were there; the return value tells whether the area is to be
// drawn. A skipped area gives false with ok true, and its header is filled, so the caller can
// still work out how many coordinates to pass over.
bool ReadFilledAreaHeader(const RkAnyTessIndexArray& array, bool draw, FilledAreaHeader& header,
                          std::uint32_t& wordIndex, std::uint32_t& floatIndex, bool& ok) {
    std::uint32_t words[6];
    ok = false;
    for (std::uint32_t& word : words) {
        if (!ReadWord(array, wordIndex, word)) {
            return false;
        }
    }
    ok = true;
    header.attribute = words[0];
    header.pattern = words[1];
    header.flag = words[2];
    header.boxPoints = words[3];
    header.regionPoints = words[4];
    header.groups = words[5];
    floatIndex = header.boxPoints == 2 ? 4 : 0;
    if (!draw || header.pattern >= palvex::detail::SessionPatterns().Count()) {
        return false;
    }
    // Looks at the first group's triangle count without moving wordIndex, because
    // GatherFilledAreaTriangles reads that word again.
    return wordIndex < array.GetCount() && array.GetIndex(static_cast<std::int32_t>(wordIndex)) != 0;
}

bool GatherFilledAreaTriangles(std::uint32_t groups, const float* coordinates, std::uint32_t count,
                               const RkAnyTessIndexArray& array, std::uint32_t& wordIndex, Point2List& points,
                               RkgArray<IndexTriangle>& triangles, bool linearSearch) {
    for (std::uint32_t g = 0; g < groups; ++g) {
        std::uint32_t t = 0;
        if (!ReadWord(array, wordIndex, t)) {
            return false;
        }
        // Three words per triangle must be there before any is taken.
        if (static_cast<std::uint64_t>(t) * 3 > array.GetCount() - wordIndex) {
            return false;
        }
        for (std::uint32_t k = 0; k < t; ++k) {
            IndexTriangle triangle;
            for (std::uint32_t& number : triangle.points) {
                std::uint32_t offset = 0;
                ReadWord(array, wordIndex, offset);
                // An offset counts floats, not points, and two must be left. With count 8, offset
                // 6 reads 6 and 7, while 7 is refused. Testing by subtraction avoids the wrap that
                // offset + 1 could make.
                if (offset >= count || count - offset < 2) {
                    return false;
                }
                const Point2 p(coordinates[offset], coordinates[offset + 1]);
                if (linearSearch) {
                    const std::int32_t found = FindPoint2(points.Points(), p);
                    number = found >= 0 ? static_cast<std::uint32_t>(found) : points.Add(p);
                } else {
                    number = points.Add(p);
                }
            }
            triangles.Append(triangle);
        }
    }
    return true;
}

namespace {

void WriteFilledArea(const Point2List& points, const RkgArray<IndexTriangle>& triangles,
                     const FilledAreaHeader& header, RkMarkupTessData& out, RkKGraphicState& state) {
    RkgArray<BoundaryChain> loops;
    ComputeBoundaryLoops(triangles, loops);

    RkgCountedPtr<RkPattern> pattern;
    palvex::detail::SessionPatterns().GetPattern(static_cast<std::int32_t>(header.pattern), pattern);
    // A pattern that cannot be found counts as kind 0 and ends up as plain polygons in the current
    // colour.
    const std::uint32_t kind = pattern.IsNull() ? 0 : pattern->GetType();
    const RkgArray<Point2>& found = points.Points();
    if (kind == kRkHatchingPatternType || kind == kRkDottingPatternType || kind == kRkVPicturePatternType) {
        RkgArray<RkgArray<Point3>> placed;
        for (std::uint32_t l = 0; l < loops.size; ++l) {
            RkgArray<Point3> loop;
            const BoundaryChain& chain = loops.data[l];
            loop.Reserve(chain.points.size);
            for (std::uint32_t k = 0; k < chain.points.size; ++k) {
                const Point2& p = found[static_cast<std::int32_t>(chain.points.data[k])];
                const double* xyz = state.TransformPoint(p.x, p.y, 0.0);
                loop.Append(Point3(xyz[0], xyz[1], xyz[2]));
            }
            placed.Append(loop);
        }
        out.AddPattern(header.pattern, header.attribute, header.flag, placed);
        return;
    }
    if (kind == kRkSolidPatternType) {
        const std::uint32_t index = static_cast<const RkSolidPattern&>(*pattern).GetColorIndex();
        float rgb[3];
        if (index != 0xFFFFFFFF && palvex::detail::ReadSessionColor(index, rgb)) {
            const std::uint8_t bytes[3] = {TruncatedByte(rgb[0]), TruncatedByte(rgb[1]), TruncatedByte(rgb[2])};
            // The colour goes out only when its bytes differ from the state's current one. The
            // state is then updated too, or the next area would be compared with an outdated
            // colour.
            const std::uint8_t* current = state.GetCurrentColor();
            if (current == nullptr || std::memcmp(current, bytes, 3) != 0) {
                out.SetColor(bytes[0], bytes[1], bytes[2]);
                state.SetColor(bytes);
            }
        }
    }
    WritePolygons(loops, found, out, state);
}

}  // namespace

// wordIndex must stand on the first group's triangle count. All triangles are gathered before
// anything is written, and no matrix is opened here. After a failure wordIndex stays where reading
// stopped.
bool TessellateFilledArea(std::uint32_t groups, const float* coordinates, std::uint32_t count,
                          const RkAnyTessIndexArray& array, std::uint32_t& wordIndex, const FilledAreaHeader& header,
                          RkMarkupTessData& out, RkKGraphicState& state) {
    Point2List points;
    RkgArray<IndexTriangle> triangles;
    if (!GatherFilledAreaTriangles(groups, coordinates, count, array, wordIndex, points, triangles)) {
        return false;
    }
    WriteFilledArea(points, triangles, header, out, state);
    return true;
}

// False means a header cut short or coordinates out of range, and wordsUsed is then not set. A
// true return has set it, even for an area that is not drawn or has damaged triangles, so the
// caller can move past its coordinates.
bool DrawFilledArea(RkKGraphicState& state, bool draw, const RkStoredW2DTessData& tessellation,
                    const RkAnyTessIndexArray& array, std::uint32_t& entityCounter, const RkMatrix* composite,
                    std::uint32_t& wordsUsed, RkMarkupTessData& out) {
    (void)entityCounter;
    std::uint32_t wordIndex = 0;
    std::uint32_t floatIndex = 0;
    FilledAreaHeader header;
    bool ok = false;
    const bool drawIt = ReadFilledAreaHeader(array, draw, header, wordIndex, floatIndex, ok);
    if (!ok) {
        return false;
    }
    // Two floats per point, summed in 64 bits so that large counts cannot wrap. 2 box points and
    // 10 region points make 24, of which the first 4 are the box, leaving count at 20.
    const std::uint64_t words = (static_cast<std::uint64_t>(header.boxPoints) + header.regionPoints) * 2;
    const std::uint32_t start = array.GetCoordinateOffset();
    const std::uint32_t available = tessellation.GetNumberOfCoordinates();
    if (words > 0xFFFFFFFFull || start > available || words > available - start || floatIndex > words) {
        return false;
    }
    wordsUsed = static_cast<std::uint32_t>(words);
    if (!drawIt) {
        return true;
    }
    const float* coordinates = tessellation.GetCoordinates() + start + floatIndex;
    const std::uint32_t count = static_cast<std::uint32_t>(words) - floatIndex;
    // Nothing is written before the whole area was read, so a damaged area
    // leaves no part of itself in the buffer.
    Point2List points;
    RkgArray<IndexTriangle> triangles;
    if (!GatherFilledAreaTriangles(header.groups, coordinates, count, array, wordIndex, points, triangles)) {
        return true;
    }
    if (composite != nullptr) {
        out.BeginMatrix(static_cast<const double*>(*composite));
    }
    WriteFilledArea(points, triangles, header, out, state);
    if (composite != nullptr) {
        out.EndMatrix();
    }
    return true;
}
