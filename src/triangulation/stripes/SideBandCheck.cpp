#include "triangulation/stripes/SideBandCheck.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <unordered_map>
#include <utility>
#include <vector>

#include "rkgeom/core/RkgVectorHelpers.h"
#include "rkgeom/curves/RkgGeometry.h"
#include "tessellation/RkGraphicParameters.h"
#include "tessellation/containers/RkArrayOfTessData.h"
#include "tessellation/containers/RkPoolOfPoints.h"
#include "tessellation/containers/RkStripe.h"
#include "tessellation/stored/RkSolidFaceTessData.h"
#include "topology/RkCoEdge.h"
#include "topology/RkFace.h"
#include "triangulation/fill/BuildFillStripes.h"
#include "triangulation/fill/FillAdaptiveGrid.h"
#include "triangulation/loops/EdgeBendSpacing.h"
#include "triangulation/stripes/InsertSplitPointIntoStripe.h"

namespace {

constexpr int kRounds = 8;
// The share of the chord height a predicted triangle may take: the figures
// are taken at parametric midpoints along the surface normal, a little off
// the foot of the chord's own midpoint.
constexpr double kBandShare = 0.92;
constexpr int kMostPieces = 4;
// Centroid estimates above this share of the tolerance are evaluated.
constexpr double kExactCentroidFrom = 0.6;
// Two apexes nearer the middle of a segment than this share of its length
// apart are both taken.
constexpr double kTie = 0.05;
constexpr int kMostFallbackPieces = 64;
// A side segment shorter than this share of the grid's step is split no
// more: what its triangles still miss lies between the grid's own points.
constexpr double kShortest = 0.25;
// A loop entry within this share of the box's width of a side lies on it
// (the entries' UVs are floats).
constexpr double kOnSide = 1e-5;
constexpr std::uint32_t kGridIndex = 0x80000000u;

// A point of the band: a loop entry by its pool index, a grid point by
// kGridIndex plus its place in the grid.
struct Entry {
    std::uint32_t index = 0;
    Point2 uv;
    Point3 xyz;
    // A grid point's unit normal, zero for a loop entry.
    Point3 normal;
    bool loop = false;
};

// The loop entries on one side of the box, ordered along it, and the grid's
// first line inside.
struct Side {
    bool constantU = false;
    double at = 0.0;
    std::vector<Entry> entries;
    std::vector<Entry> line;
    // The grid's shortest step along the side.
    double step = 0.0;
};

// What a band's checks found, kept across rounds: its points and grid never
// move, so an edge met again has the same figures.
struct BandFigures {
    std::unordered_map<std::uint64_t, Point3> midpoints;
};

struct Band {
    std::uint32_t slot = 0;
    RkSolidFaceTessData* data = nullptr;
    const RkgSurface* surface = nullptr;
    Box2 box;
    // Packed once the first lines are taken.
    palvex::detail::AdaptiveGridLines grid;
    // The grid's first line inside each side (bottom, right, top, left),
    // and its shortest steps in u and v.
    std::vector<Entry> lines[4];
    double stepU = 0.0;
    double stepV = 0.0;
    BandFigures figures;
    // Whether the face holds a coarse side edge.
    bool coarse = false;
    bool checkable = false;
    bool pending = true;
    // The sides whose entries, or whose corners' neighbours, changed since
    // their last check (bottom, right, top, left).
    bool dirty[4] = {true, true, true, true};
    // A predicted triangle beyond the chord height that no split mends, by
    // side.
    bool unmended[4] = {false, false, false, false};
    // The last check asked for splits.
    bool asking = false;
};

constexpr std::size_t kNoBand = ~std::size_t{0};

// A loop stripe of a face of the run: a band's, or kNoBand for a face that
// is none but shares the band's segments (a plane beside a patch).
struct StripeRef {
    std::size_t band = kNoBand;
    RkStripe* stripe = nullptr;
    const RkgSurface* surface = nullptr;
};

// The stripes holding one segment: two along a shared edge, more only where
// more faces meet.
class Holders {
public:
    void Add(const StripeRef& ref) {
        if (count < 2) {
            first[count] = ref;
        } else {
            more.push_back(ref);
        }
        ++count;
    }
    void AddAll(const Holders& other) {
        other.Each([this](const StripeRef& ref) { Add(ref); });
    }
    template <typename Visit>
    void Each(Visit&& visit) const {
        for (std::uint32_t i = 0; i < count && i < 2; ++i) {
            visit(first[i]);
        }
        for (const StripeRef& ref : more) {
            visit(ref);
        }
    }

private:
    StripeRef first[2];
    std::uint32_t count = 0;
    std::vector<StripeRef> more;
};

struct Request {
    std::uint32_t a = 0;
    std::uint32_t b = 0;
    Point2 uvA;
    Point2 uvB;
    int pieces = 0;
    std::size_t band = 0;
};

std::uint64_t Key(std::uint32_t a, std::uint32_t b) {
    const auto [lo, hi] = std::minmax(a, b);
    return (static_cast<std::uint64_t>(lo) << 32) | hi;
}

Point3 PoolPoint(const RkPoolOfPoints& pool, std::uint32_t index) {
    const float* c = pool.Coordinates.data + index;
    return Point3(c[0], c[1], c[2]);
}

double Along(const Side& side, const Point2& uv) { return side.constantU ? uv.y : uv.x; }

double Length(const Point3& a) { return std::sqrt(Vector3Dot(a, a)); }

bool OnSide(const Side& side, const Point2& uv, double slack) {
    return std::fabs((side.constantU ? uv.x : uv.y) - side.at) <= slack;
}

class BandChecker {
public:
    BandChecker(const RkgSurface& surface, double tolerance, double slack, const Side (&sides)[4], BandFigures& figures)
        : surface(surface), tolerance(tolerance), slack(slack), sides(sides), midpoints(figures.midpoints) {}

    // The largest distance along the surface normal of the triangle's
    // centroid and edge midpoints from the surface at their parameters; an
    // edge along one side of the loop is the edge's own and is left out. The
    // normal is the mean of the triangle's grid points' ones (the grid keeps
    // its normals within the angle), else the surface's at the point.
    double Deviation(const Entry& p, const Entry& q, const Entry& r) {
        const Entry* t[3] = {&p, &q, &r};
        Point3 n(p.normal.x + q.normal.x + r.normal.x, p.normal.y + q.normal.y + r.normal.y,
                 p.normal.z + q.normal.z + r.normal.z);
        const double l = Length(n);
        const Point2 centroid((p.uv.x + q.uv.x + r.uv.x) / 3.0, (p.uv.y + q.uv.y + r.uv.y) / 3.0);
        const Point3 mean((p.xyz.x + q.xyz.x + r.xyz.x) / 3.0, (p.xyz.y + q.xyz.y + r.xyz.y) / 3.0,
                          (p.xyz.z + q.xyz.z + r.xyz.z) / 3.0);
        if (!(l > 0.5)) {
            double worst = Across(centroid, mean);
            for (int k = 0; k < 3; ++k) {
                const Entry& a = *t[k];
                const Entry& b = *t[(k + 1) % 3];
                if (!(a.loop && b.loop && SameSide(a.uv, b.uv))) {
                    worst = std::max(worst, Across(Point2((a.uv.x + b.uv.x) / 2.0, (a.uv.y + b.uv.y) / 2.0),
                                                   Point3((a.xyz.x + b.xyz.x) / 2.0, (a.xyz.y + b.xyz.y) / 2.0,
                                                          (a.xyz.z + b.xyz.z) / 2.0)));
                }
            }
            return worst;
        }
        n = Point3(n.x / l, n.y / l, n.z / l);
        double worst = 0.0;
        double sum = 0.0;
        for (int k = 0; k < 3; ++k) {
            const Entry& a = *t[k];
            const Entry& b = *t[(k + 1) % 3];
            // Neighbouring triangles share their edges.
            const auto [found, fresh] = midpoints.try_emplace(Key(a.index, b.index), Point3());
            if (fresh) {
                found->second =
                    Offset(Point2((a.uv.x + b.uv.x) / 2.0, (a.uv.y + b.uv.y) / 2.0),
                           Point3((a.xyz.x + b.xyz.x) / 2.0, (a.xyz.y + b.xyz.y) / 2.0, (a.xyz.z + b.xyz.z) / 2.0));
            }
            const double e = Vector3Dot(found->second, n);
            sum += e;
            if (!(a.loop && b.loop && SameSide(a.uv, b.uv))) {
                worst = std::max(worst, std::fabs(e));
            }
        }
        // A quadratic patch through the corners leaves the centroid by 4/9
        // of its midpoints' errors; one near the tolerance is evaluated.
        const double estimate = 4.0 / 9.0 * std::fabs(sum);
        const double atCentroid =
            estimate <= kExactCentroidFrom * tolerance ? estimate : std::fabs(Vector3Dot(Offset(centroid, mean), n));
        return std::max(worst, atCentroid);
    }

    bool damaged = false;

private:
    const RkgSurface& surface;
    double tolerance;
    double slack;
    const Side (&sides)[4];
    std::unordered_map<std::uint64_t, Point3>& midpoints;

    bool SameSide(const Point2& a, const Point2& b) const {
        for (const Side& side : sides) {
            if (OnSide(side, a, slack) && OnSide(side, b, slack)) {
                return true;
            }
        }
        return false;
    }

    // The surface point at uv less the chord's point.
    Point3 Offset(const Point2& uv, const Point3& chord) {
        Point3 q;
        if (surface.EvaluatePoint(uv, q) != 0) {
            damaged = true;
            return Point3();
        }
        return Vector3Difference(q, chord);
    }

    // The distance along the surface's own normal at uv.
    double Across(const Point2& uv, const Point3& chord) {
        // Entry 0 the point, 2 d/du, 1 d/dv.
        Point3 g[4];
        if (surface.Evaluate(uv, 1, nullptr, 1, g) != 0) {
            damaged = true;
            return 0.0;
        }
        const Point3 e = Vector3Difference(g[0], chord);
        const Point3& du = g[2];
        const Point3& dv = g[1];
        const Point3 n(du.y * dv.z - du.z * dv.y, du.z * dv.x - du.x * dv.z, du.x * dv.y - du.y * dv.x);
        const double l = Length(n);
        if (!(l > 1e-12 * Length(du) * Length(dv)) || !std::isfinite(l)) {
            return Length(e);
        }
        return std::fabs(Vector3Dot(e, n)) / l;
    }
};

class SideBands {
public:
    SideBands(RkArrayOfTessData& result, const RkgArray<RkFace*>& faces, const RkGraphicParameters& parameters)
        : result(result), faces(faces), parameters(parameters), pool(*result.PoolOfPoints) {}

    void Run() {
        Collect();
        if (bands.empty()) {
            return;
        }
        IndexStripes();
        for (std::size_t b = 0; b < bands.size(); ++b) {
            if (!bands[b].checkable) {
                RequestBendSpacing(b);
            }
        }
        Apply();
        for (int round = 0; round < kRounds; ++round) {
            bool any = false;
            for (std::size_t b = 0; b < bands.size(); ++b) {
                if (bands[b].checkable && bands[b].pending) {
                    bands[b].pending = false;
                    bands[b].asking = Check(b);
                    any = any || bands[b].asking;
                }
            }
            if (!any) {
                break;
            }
            Apply();
            Refit();
        }
        // The bend spacing of bands whose refit failed.
        if (!requests.empty()) {
            Apply();
        }
        for (Band& band : bands) {
            if (!band.checkable) {
                continue;
            }
            // Still asking after the last round, or past mending.
            const bool unmended = band.unmended[0] || band.unmended[1] || band.unmended[2] || band.unmended[3];
            if (unmended || (band.asking && band.pending)) {
                band.data->coarserThanChordHeight = 1;
            }
            RkgArray<Box2> boxes;
            if (ComputeStripeUVBoxes(*band.data, *band.surface, boxes) == 0 && boxes.size == 1 &&
                boxes.data[0].min.x == band.box.min.x && boxes.data[0].min.y == band.box.min.y &&
                boxes.data[0].max.x == band.box.max.x && boxes.data[0].max.y == band.box.max.y) {
                palvex::detail::KeepAdaptiveGrid(*band.data, *band.surface, band.box, parameters, std::move(band.grid));
            }
        }
    }

private:
    // Slot i's face tessellation, null where the slot holds none or its face
    // has no surface.
    RkSolidFaceTessData* FaceTessellation(std::uint32_t i) const {
        RkTessData* entry = result.Items.data[i].GetPointer();
        const RkFace* face = faces.data[i];
        if (entry == nullptr || face == nullptr || face->Surface().IsNull() ||
            !entry->IsOfType(kRkSolidFaceTessDataType)) {
            return nullptr;
        }
        return static_cast<RkSolidFaceTessData*>(entry);
    }

    RkArrayOfTessData& result;
    const RkgArray<RkFace*>& faces;
    const RkGraphicParameters& parameters;
    RkPoolOfPoints& pool;
    std::vector<Band> bands;
    std::unordered_map<std::uint64_t, Holders> stripes;
    std::map<std::uint64_t, Request> requests;
    // Set by Ask during a check.
    bool asked = false;

    void Unmended(std::size_t b, int side, double worst) {
        if (worst > parameters.ChordHeight) {
            bands[b].unmended[side] = true;
        }
    }

    static bool HoldsCoarseEdge(const RkFace& face) {
        RkgArray<RkCoEdge*> coedges;
        (void)face.GetCoEdgePointers(coedges);
        for (std::uint32_t c = 0; c < coedges.size; ++c) {
            if (coedges.data[c] != nullptr && palvex::detail::IsCoarseSideEdge(coedges.data[c]->Edge().GetPointer())) {
                return true;
            }
        }
        return false;
    }

    void Collect() {
        for (std::uint32_t i = 0; i < result.Items.size && i < faces.size; ++i) {
            RkSolidFaceTessData* const entry = FaceTessellation(i);
            if (entry == nullptr) {
                continue;
            }
            const RkFace* face = faces.data[i];
            // Faces beside a coarse side edge, and every face the adaptive
            // grid fills: edges sampled by the surface's bend alone still
            // leave triangles off the surface between their samples and a
            // grid that bends across them.
            const bool coarse = HoldsCoarseEdge(*face);
            if (!coarse && !FillsByAdaptiveGrid(*face->Surface())) {
                continue;
            }
            Band band;
            band.slot = i;
            band.data = entry;
            band.surface = face->Surface().GetPointer();
            band.coarse = coarse;
            if (band.data->pool.GetPointer() != &pool) {
                continue;
            }
            RkgArray<Box2> boxes;
            if (ComputeStripeUVBoxes(*band.data, *band.surface, boxes) == 0 && boxes.size == 1 &&
                boxes.data[0].max.x > boxes.data[0].min.x && boxes.data[0].max.y > boxes.data[0].min.y) {
                band.box = boxes.data[0];
                band.checkable =
                    palvex::detail::PlaceAdaptiveGrid(*band.surface, band.box, parameters, band.grid) == 0 &&
                    !band.grid.damaged && band.grid.us.size() >= 3 && band.grid.vs.size() >= 3 &&
                    palvex::detail::FitAdaptiveGridToLoops(*band.surface, *band.data, parameters.ChordHeight,
                                                           band.grid) >= 0;
                if (band.checkable) {
                    FirstLines(band);
                }
                palvex::detail::PackAdaptiveGrid(band.grid);
            }
            // A face without coarse edges that cannot be judged keeps the
            // samples its edges' bend gave them.
            if (band.checkable || coarse) {
                bands.push_back(std::move(band));
            }
        }
    }

    // The grids of the bands whose entries changed fitted to them again; a
    // grid that gains lines has its first lines taken afresh and all its
    // sides checked again. One whose surface fails there cannot be judged.
    void Refit() {
        for (std::size_t b = 0; b < bands.size(); ++b) {
            Band& band = bands[b];
            if (!band.checkable || !band.pending) {
                continue;
            }
            const std::int32_t added =
                palvex::detail::FitAdaptiveGridToLoops(*band.surface, *band.data, parameters.ChordHeight, band.grid);
            if (added < 0) {
                band.checkable = false;
                if (band.coarse) {
                    RequestBendSpacing(b);
                }
            } else if (added > 0) {
                FirstLines(band);
                band.figures.midpoints.clear();
                for (bool& d : band.dirty) {
                    d = true;
                }
            }
        }
    }

    // The loop stripes of every face of the run on the pool, by segment:
    // a split must reach the faces beside a band that are no band too.
    void IndexStripes() {
        std::vector<std::size_t> bandOf(result.Items.size, kNoBand);
        for (std::size_t b = 0; b < bands.size(); ++b) {
            bandOf[bands[b].slot] = b;
        }
        std::vector<StripeRef> faceRefs;
        std::vector<RkSolidFaceTessData*> datas;
        std::size_t segments = 0;
        for (std::uint32_t i = 0; i < result.Items.size && i < faces.size; ++i) {
            RkSolidFaceTessData* const data = FaceTessellation(i);
            if (data == nullptr || data->pool.GetPointer() != &pool) {
                continue;
            }
            const RkFace* face = faces.data[i];
            faceRefs.push_back(StripeRef{bandOf[i], nullptr, face->Surface().GetPointer()});
            datas.push_back(data);
            const RkgArray<RkArrayOfStripes>& loops = data->GetLoopStripes();
            for (std::uint32_t l = 0; l < loops.size; ++l) {
                for (std::uint32_t s = 0; s < loops.data[l].stripes.size; ++s) {
                    const RkStripe* stripe = loops.data[l].stripes.data[s].GetPointer();
                    segments += stripe != nullptr ? stripe->pointIndices.size : 0;
                }
            }
        }
        // Room for the splits too.
        stripes.reserve(2 * segments);
        for (std::size_t f = 0; f < datas.size(); ++f) {
            RkgArray<RkArrayOfStripes>& loops = datas[f]->GetLoopStripes();
            for (std::uint32_t l = 0; l < loops.size; ++l) {
                for (std::uint32_t s = 0; s < loops.data[l].stripes.size; ++s) {
                    RkStripe* stripe = loops.data[l].stripes.data[s].GetPointer();
                    for (std::uint32_t k = 1; stripe != nullptr && k < stripe->pointIndices.size; ++k) {
                        StripeRef ref = faceRefs[f];
                        ref.stripe = stripe;
                        stripes[Key(stripe->pointIndices.data[k - 1], stripe->pointIndices.data[k])].Add(ref);
                    }
                }
            }
        }
    }

    double Slack(const Band& band) const {
        return kOnSide * std::max(band.box.max.x - band.box.min.x, band.box.max.y - band.box.min.y);
    }

    // The grid's first line inside each side of the band's box, with its
    // normals, and its shortest steps.
    static void FirstLines(Band& band) {
        const auto& grid = band.grid;
        const std::size_t nu = grid.us.size();
        const std::size_t nv = grid.vs.size();
        // A packed grid keeps no normals: its entries take the surface's own.
        const auto gridEntry = [&](std::size_t i, std::size_t j) {
            const std::size_t k = i * nv + j;
            Entry e;
            e.index = kGridIndex + static_cast<std::uint32_t>(k);
            e.uv = Point2(grid.us[i], grid.vs[j]);
            if (grid.points.empty()) {
                e.xyz = Point3(grid.packed[3 * k], grid.packed[3 * k + 1], grid.packed[3 * k + 2]);
            } else {
                e.xyz = grid.points[k];
                e.normal = grid.normals[k];
            }
            return e;
        };
        band.stepU = 1e300;
        band.stepV = 1e300;
        for (std::size_t i = 0; i + 1 < nu; ++i) {
            band.stepU = std::min(band.stepU, grid.us[i + 1] - grid.us[i]);
        }
        for (std::size_t j = 0; j + 1 < nv; ++j) {
            band.stepV = std::min(band.stepV, grid.vs[j + 1] - grid.vs[j]);
        }
        for (int s = 0; s < 4; ++s) {
            std::vector<Entry>& line = band.lines[s];
            line.clear();
            if (s == 1 || s == 3) {
                const std::size_t i = s == 3 ? 1 : nu - 2;
                for (std::size_t j = 1; j + 1 < nv; ++j) {
                    line.push_back(gridEntry(i, j));
                }
            } else {
                const std::size_t j = s == 0 ? 1 : nv - 2;
                for (std::size_t i = 1; i + 1 < nu; ++i) {
                    line.push_back(gridEntry(i, j));
                }
            }
        }
    }

    // The loop entries on each side of the band's box, in order along it,
    // and the grid's first line inside each.
    void Sides(const Band& band, Side (&sides)[4]) const {
        const Box2& box = band.box;
        sides[0].constantU = false;
        sides[0].at = box.min.y;
        sides[1].constantU = true;
        sides[1].at = box.max.x;
        sides[2].constantU = false;
        sides[2].at = box.max.y;
        sides[3].constantU = true;
        sides[3].at = box.min.x;
        const double slack = Slack(band);
        RkgArray<RkArrayOfStripes>& loops = band.data->GetLoopStripes();
        for (std::uint32_t l = 0; l < loops.size; ++l) {
            for (std::uint32_t s = 0; s < loops.data[l].stripes.size; ++s) {
                const RkStripe* stripe = loops.data[l].stripes.data[s].GetPointer();
                for (std::uint32_t k = 0; stripe != nullptr && k < stripe->pointIndices.size && k < stripe->uvs.size;
                     ++k) {
                    Entry e;
                    e.index = stripe->pointIndices.data[k];
                    e.uv = Point2(stripe->uvs.data[k].u, stripe->uvs.data[k].v);
                    e.xyz = PoolPoint(pool, e.index);
                    e.loop = true;
                    for (Side& side : sides) {
                        if (OnSide(side, e.uv, slack)) {
                            side.entries.push_back(e);
                        }
                    }
                }
            }
        }
        for (int s = 0; s < 4; ++s) {
            Side& side = sides[s];
            side.line = band.lines[s];
            side.step = side.constantU ? band.stepV : band.stepU;
            std::sort(side.entries.begin(), side.entries.end(),
                      [&side](const Entry& a, const Entry& b) { return Along(side, a.uv) < Along(side, b.uv); });
            side.entries.erase(std::unique(side.entries.begin(), side.entries.end(),
                                           [](const Entry& a, const Entry& b) { return a.index == b.index; }),
                               side.entries.end());
        }
    }

    // Asks for the segment a-c in even pieces; false for one already shorter
    // along the side than a share of the first line's shortest step there,
    // whose triangles a split no longer mends.
    bool Ask(std::size_t b, const Side& side, const Entry& a, const Entry& c, int pieces) {
        if (std::fabs(Along(side, c.uv) - Along(side, a.uv)) < kShortest * side.step) {
            return false;
        }
        asked = true;
        Request& r = requests[Key(a.index, c.index)];
        if (pieces > r.pieces) {
            r.a = a.index;
            r.b = c.index;
            r.uvA = a.uv;
            r.uvB = c.uv;
            r.pieces = pieces;
            r.band = b;
        }
        return true;
    }

    // The entry nearest the value along the side, and the nearest on the
    // value's other hand too where the two are all but as near (the
    // triangulation may take either).
    static void Nearest(const Side& side, const std::vector<Entry>& list, double at, double span,
                        std::vector<const Entry*>& out) {
        const auto above = std::lower_bound(list.begin(), list.end(), at,
                                            [&side](const Entry& e, double v) { return Along(side, e.uv) < v; });
        const Entry* up = above != list.end() ? &*above : nullptr;
        const Entry* down = above != list.begin() ? &*(above - 1) : nullptr;
        if (up == nullptr || down == nullptr) {
            out.push_back(up != nullptr ? up : down);
            return;
        }
        const double dUp = Along(side, up->uv) - at;
        const double dDown = at - Along(side, down->uv);
        if (std::fabs(dUp - dDown) <= kTie * span) {
            out.push_back(up);
            out.push_back(down);
        } else {
            out.push_back(dUp < dDown ? up : down);
        }
    }

    // The loop entries next to the corner entry on the other sides that lie
    // nearer side s than its first line: those beyond it have the line's end
    // point between them and the side.
    static void CornerNeighbours(const Side (&sides)[4], int s, const Entry& corner, std::vector<const Entry*>& out) {
        const Side& side = sides[s];
        if (side.line.empty()) {
            return;
        }
        const auto across = [&side](const Entry& e) { return side.constantU ? e.uv.x : e.uv.y; };
        const double band = std::fabs(across(side.line.front()) - side.at);
        for (int o = 0; o < 4; ++o) {
            const std::vector<Entry>& other = sides[o].entries;
            if (o == s || other.size() < 2) {
                continue;
            }
            for (const Entry* next : {other.front().index == corner.index ? &other[1] : nullptr,
                                      other.back().index == corner.index ? &other[other.size() - 2] : nullptr}) {
                if (next != nullptr && std::fabs(across(*next) - side.at) < band) {
                    out.push_back(next);
                }
            }
        }
    }

    // Asks for the splits that mend the band's predicted triangles beyond
    // their share of the chord height; whether it asked for any.
    bool Check(std::size_t b) {
        const Band& band = bands[b];
        Side sides[4];
        Sides(band, sides);
        const double tolerance = kBandShare * parameters.ChordHeight;
        BandChecker checker(*band.surface, tolerance, Slack(band), sides, bands[b].figures);
        asked = false;
        std::vector<const Entry*> apexes;
        for (int s = 0; s < 4; ++s) {
            const Side& side = sides[s];
            const std::vector<Entry>& e = side.entries;
            const std::vector<Entry>& g = side.line;
            // A side unchanged since its last check asks for nothing more.
            if (!bands[b].dirty[s]) {
                continue;
            }
            bands[b].dirty[s] = false;
            bands[b].unmended[s] = false;
            if (e.size() < 2 || g.empty()) {
                continue;
            }
            for (std::size_t k = 0; k + 1 < e.size(); ++k) {
                apexes.clear();
                Nearest(side, g, (Along(side, e[k].uv) + Along(side, e[k + 1].uv)) / 2.0,
                        Along(side, e[k + 1].uv) - Along(side, e[k].uv), apexes);
                if (k == 0) {
                    CornerNeighbours(sides, s, e[0], apexes);
                }
                if (k + 2 == e.size()) {
                    CornerNeighbours(sides, s, e[k + 1], apexes);
                }
                double worst = 0.0;
                for (const Entry* apex : apexes) {
                    worst = std::max(worst, checker.Deviation(e[k], e[k + 1], *apex));
                }
                if (worst > tolerance) {
                    if (!Ask(b, side, e[k], e[k + 1],
                             std::clamp(static_cast<int>(std::ceil(worst / tolerance)), 2, kMostPieces))) {
                        Unmended(b, s, worst);
                    }
                }
            }
            for (std::size_t j = 0; j + 1 < g.size(); ++j) {
                const double middle = (Along(side, g[j].uv) + Along(side, g[j + 1].uv)) / 2.0;
                apexes.clear();
                Nearest(side, e, middle, Along(side, g[j + 1].uv) - Along(side, g[j].uv), apexes);
                double worst = 0.0;
                for (const Entry* apex : apexes) {
                    worst = std::max(worst, checker.Deviation(g[j], g[j + 1], *apex));
                }
                if (worst > tolerance) {
                    // The side segment under the line segment's middle.
                    std::size_t k = 0;
                    while (k + 2 < e.size() && Along(side, e[k + 1].uv) <= middle) {
                        ++k;
                    }
                    if (!Ask(b, side, e[k], e[k + 1], 2)) {
                        Unmended(b, s, worst);
                    }
                }
            }
            // The triangles across each corner: its two neighbours along the
            // loop with the nearest end of the line.
            for (const bool start : {true, false}) {
                const Entry& corner = start ? e.front() : e.back();
                const Entry& next = start ? e[1] : e[e.size() - 2];
                const Entry& end = start ? g.front() : g.back();
                apexes.clear();
                CornerNeighbours(sides, s, corner, apexes);
                for (const Entry* across : apexes) {
                    const double worst = checker.Deviation(next, *across, end);
                    if (worst > tolerance) {
                        if (!Ask(b, side, start ? corner : next, start ? next : corner, 2)) {
                            Unmended(b, s, worst);
                        }
                    }
                }
            }
        }
        // A surface that failed to evaluate cannot be judged: its segments
        // take the bend spacing.
        if (checker.damaged) {
            RequestBendSpacing(b);
        }
        return asked;
    }

    void RequestBendSpacing(std::size_t b) {
        const Band& band = bands[b];
        const double spacing = SurfaceBendSpacing(*band.surface, parameters.ChordHeight);
        if (!(spacing > 0.0) || !(band.box.max.x >= band.box.min.x)) {
            return;
        }
        Side sides[4];
        const double slack = Slack(band);
        sides[0] = Side{false, band.box.min.y, {}, {}};
        sides[1] = Side{true, band.box.max.x, {}, {}};
        sides[2] = Side{false, band.box.max.y, {}, {}};
        sides[3] = Side{true, band.box.min.x, {}, {}};
        RkgArray<RkArrayOfStripes>& loops = band.data->GetLoopStripes();
        for (std::uint32_t l = 0; l < loops.size; ++l) {
            for (std::uint32_t s = 0; s < loops.data[l].stripes.size; ++s) {
                const RkStripe* stripe = loops.data[l].stripes.data[s].GetPointer();
                for (std::uint32_t k = 1; stripe != nullptr && k < stripe->pointIndices.size && k < stripe->uvs.size;
                     ++k) {
                    Entry a;
                    Entry c;
                    a.index = stripe->pointIndices.data[k - 1];
                    c.index = stripe->pointIndices.data[k];
                    a.uv = Point2(stripe->uvs.data[k - 1].u, stripe->uvs.data[k - 1].v);
                    c.uv = Point2(stripe->uvs.data[k].u, stripe->uvs.data[k].v);
                    bool along = false;
                    for (const Side& side : sides) {
                        along = along || (OnSide(side, a.uv, slack) && OnSide(side, c.uv, slack));
                    }
                    const double d = Point3Distance(PoolPoint(pool, a.index), PoolPoint(pool, c.index));
                    const double pieces = std::ceil(d / spacing);
                    if (along && pieces > 1.0 && std::isfinite(pieces)) {
                        (void)Ask(b, sides[0], a, c, static_cast<int>(std::min<double>(pieces, kMostFallbackPieces)));
                    }
                }
            }
        }
    }

    // The band to check again: the side the new entry lies on and the two
    // next to it, which meet it at its corners.
    void MarkChanged(Band& band, const RkStripe& stripe, std::uint32_t added) const {
        band.pending = true;
        const Box2& box = band.box;
        const double slack = Slack(band);
        for (std::uint32_t k = 0; k < stripe.pointIndices.size && k < stripe.uvs.size; ++k) {
            if (stripe.pointIndices.data[k] != added) {
                continue;
            }
            const UVFloatPair& uv = stripe.uvs.data[k];
            const double across[4] = {uv.v - box.min.y, uv.u - box.max.x, uv.v - box.max.y, uv.u - box.min.x};
            for (int s = 0; s < 4; ++s) {
                if (std::fabs(across[s]) <= slack) {
                    band.dirty[s] = true;
                    band.dirty[(s + 1) % 4] = true;
                    band.dirty[(s + 3) % 4] = true;
                }
            }
            return;
        }
        // Not found on a side: everything again.
        for (bool& d : band.dirty) {
            d = true;
        }
    }

    // Every asked split, in the stripes of every face holding the segment;
    // those faces are checked again.
    void Apply() {
        // Ends match by index; the projection of a new point onto each
        // surface converges to this.
        const double tolerance = 1e-6 * parameters.ChordHeight;
        const double squaredTolerance = tolerance * tolerance;
        for (const auto& [key, r] : requests) {
            const Band& from = bands[r.band];
            std::uint32_t previous = r.a;
            for (int k = 1; k < r.pieces; ++k) {
                const double w = static_cast<double>(k) / r.pieces;
                const Point2 uv(r.uvA.x + (r.uvB.x - r.uvA.x) * w, r.uvA.y + (r.uvB.y - r.uvA.y) * w);
                Point3 p;
                if (from.surface->EvaluatePoint(uv, p) != 0 || !std::isfinite(p.x) || !std::isfinite(p.y) ||
                    !std::isfinite(p.z)) {
                    break;
                }
                const auto found = stripes.find(Key(previous, r.b));
                if (found == stripes.end()) {
                    break;
                }
                const Holders holders = found->second;
                const std::uint32_t added = pool.AddPoint3d(p);
                const std::uint32_t end = r.b;
                holders.Each([&](const StripeRef& holder) {
                    const std::uint32_t before = holder.stripe->pointIndices.size;
                    InsertSplitPointIntoStripe(added, previous, end, *holder.stripe, pool, squaredTolerance,
                                               holder.surface);
                    if (holder.stripe->pointIndices.size != before && holder.band != kNoBand) {
                        MarkChanged(bands[holder.band], *holder.stripe, added);
                    }
                });
                stripes[Key(previous, added)].AddAll(holders);
                stripes[Key(added, r.b)].AddAll(holders);
                previous = added;
            }
        }
        requests.clear();
    }
};

}  // namespace

void SplitCoarseSideBands(RkArrayOfTessData& result, const RkgArray<RkFace*>& faces,
                          const RkGraphicParameters& parameters) {
    // Without a coarse edge or a face on an adaptive grid no face has a band
    // to check: the walk over every face's data, long out of cache on a large
    // model, is skipped.
    if (result.PoolOfPoints.IsNull() || !(parameters.ChordHeight > 0.0) ||
        !(palvex::detail::AnyCoarseSideEdge() || palvex::detail::AnyAdaptiveGridFace())) {
        return;
    }
    SideBands(result, faces, parameters).Run();
}
