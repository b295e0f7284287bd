#include "tessellation/compression/PrcMeshSimplify.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <utility>

#include "base/runtime/RkProgressCounter.h"
#include "tessellation/compression/PrcMeshAdjacency.h"
#include "tessellation/compression/PrcMeshAnalysis.h"

namespace {

// The write phase the tessellation sections count their steps in.
constexpr std::uint8_t kWriteProgressPhase = 1;

// Edge flag bit 3: the edge is in the work list. Removal only clears it and
// the pop skips nodes whose edge lost it, which pops the same edges in the
// same order as unlinking them would, without a walk of the list for every
// removal (collapses remove several edges each, and the list grows with the
// mesh). No edge keeps the bit after a run.
constexpr std::uint8_t kListedFlag = 8;

void Unlist(PrcMeshEdge* e) {
    if (e != nullptr) {
        e->flags &= static_cast<std::uint8_t>(~kListedFlag);
    }
}

std::int32_t List(PrcGateList& workList, PrcMeshEdge* e) {
    if ((e->flags & kListedFlag) != 0) {
        return 0;
    }
    if (workList.Push(e) != 0) {
        return -1;
    }
    e->flags |= kListedFlag;
    return 0;
}

// The next edge still in the work list; false once it is empty.
bool PopListed(PrcGateList& workList, PrcMeshEdge*& out) {
    PrcMeshEdge* e = nullptr;
    while (workList.Pop(e) == 0) {
        if (e != nullptr && (e->flags & kListedFlag) != 0) {
            Unlist(e);
            out = e;
            return true;
        }
    }
    return false;
}

bool Before(const PrcMeshVertex* p, const PrcMeshVertex* q) {
    return static_cast<std::int32_t>(p->index) < static_cast<std::int32_t>(q->index);
}

int SideOf(const PrcMeshEdge& e, std::uint32_t t) {
    if (t == kPrcNone) {
        return -1;
    }
    if (e.triangle[0] == t) {
        return 0;
    }
    return e.triangle[1] == t ? 1 : -1;
}

bool HasFreeSide(const PrcMeshEdge& e) {
    return e.triangle[0] == kPrcNone || e.triangle[1] == kPrcNone;
}

bool HasNoTriangle(const PrcMeshEdge& e) {
    return e.triangle[0] == kPrcNone && e.triangle[1] == kPrcNone;
}

bool IsEmpty(const PrcMeshVertex& v) {
    return v.edges.edge == nullptr;
}

void RetireIfEmpty(PrcMeshVertex* v) {
    if (v != nullptr && IsEmpty(*v)) {
        v->detached = 1;
    }
}

// Frees a side. A crease result stored on the edge no longer holds once
// its sides change: bits 1 and 2 go, so it is tested again.
void ClearSide(PrcMeshEdge& e, int s) {
    e.flags &= static_cast<std::uint8_t>(~6u);
    e.triangle[s] = kPrcNone;
    e.faceId[s] = kPrcNone;
    e.loCorner[s] = kPrcNone;
    e.hiCorner[s] = kPrcNone;
    if (PrcEdgeExtras* x = e.extras) {
        x->loUV[s] = nullptr;
        x->hiUV[s] = nullptr;
        std::memset(x->loColour[s], 0, 5);
        std::memset(x->hiColour[s], 0, 5);
    }
    e.style[s] = 0;
}

// Turns an edge end for end with everything that belongs to an end: corner,
// texture list and colour go with their vertex.
void SwapEndsWithValues(PrcMeshEdge& e) {
    SwapEdgeEnds(e);
    PrcEdgeExtras* x = e.extras;
    for (int s = 0; x != nullptr && s < 2; ++s) {
        std::swap(x->loUV[s], x->hiUV[s]);
        std::uint8_t held[5];
        std::memcpy(held, x->loColour[s], 5);
        std::memcpy(x->loColour[s], x->hiColour[s], 5);
        std::memcpy(x->hiColour[s], held, 5);
    }
}

// What one side of an edge holds, its per-end values named by vertex: `far`
// is a given end, `near` the other.
struct EndValues {
    std::uint32_t corner = kPrcNone;
    PrcUVNode* uv = nullptr;
    std::uint8_t colour[5] = {};
};
struct SideValues {
    std::uint32_t triangle = kPrcNone;
    std::uint32_t region = kPrcNone;
    std::uint16_t style = 0;
    EndValues far;
    EndValues near;
};

SideValues ReadSide(const PrcMeshEdge& e, int s, const PrcMeshVertex* far) {
    SideValues out;
    out.triangle = e.triangle[s];
    out.region = e.faceId[s];
    out.style = e.style[s];
    EndValues lo;
    lo.corner = e.loCorner[s];
    lo.uv = e.LoUV(s);
    std::memcpy(lo.colour, e.LoColour(s), 5);
    EndValues hi;
    hi.corner = e.hiCorner[s];
    hi.uv = e.HiUV(s);
    std::memcpy(hi.colour, e.HiColour(s), 5);
    const bool farIsLo = e.lo == far;
    out.far = farIsLo ? lo : hi;
    out.near = farIsLo ? hi : lo;
    return out;
}

// False (edge unchanged) when the edge's texture record cannot be made.
bool WriteSide(PrcMeshEdge& e, int s, const PrcMeshVertex* far, const SideValues& v) {
    const bool farIsLo = e.lo == far;
    const EndValues& lo = farIsLo ? v.far : v.near;
    const EndValues& hi = farIsLo ? v.near : v.far;
    PrcEdgeExtras* x = e.extras;
    if (x == nullptr && (lo.uv != nullptr || hi.uv != nullptr || AnyColour(lo.colour) || AnyColour(hi.colour))) {
        x = EdgeExtras(e);
        if (x == nullptr) {
            return false;
        }
    }
    e.triangle[s] = v.triangle;
    e.faceId[s] = v.region;
    e.style[s] = v.style;
    e.loCorner[s] = lo.corner;
    e.hiCorner[s] = hi.corner;
    if (x != nullptr) {
        x->loUV[s] = lo.uv;
        std::memcpy(x->loColour[s], lo.colour, 5);
        x->hiUV[s] = hi.uv;
        std::memcpy(x->hiColour[s], hi.colour, 5);
    }
    return true;
}

// The occupied side of an edge that does not hold t; none when it has none.
SideValues OtherSide(const PrcMeshEdge& e, std::uint32_t t, const PrcMeshVertex* far) {
    for (int s = 0; s < 2; ++s) {
        if (e.triangle[s] != kPrcNone && e.triangle[s] != t) {
            return ReadSide(e, s, far);
        }
    }
    return SideValues{};
}

SideValues OccupiedSide(const PrcMeshEdge* e, const PrcMeshVertex* far) {
    if (e != nullptr) {
        for (int s = 0; s < 2; ++s) {
            if (e->triangle[s] != kPrcNone) {
                return ReadSide(*e, s, far);
            }
        }
    }
    return SideValues{};
}

// Unlinks the edge from both its ends and from the work list; an end left
// without edges is retired.
void UnlinkEdge(PrcMeshEdge* e, PrcGateList* workList) {
    for (PrcMeshVertex* end : {e->lo, e->hi}) {
        if (end != nullptr) {
            RemoveEdgeFromVertex(*end, e);
            RetireIfEmpty(end);
        }
    }
    if (workList != nullptr) {
        Unlist(e);
    }
}

// The live vertex record position i stands for (a retired one answers to its
// survivor, which may have been merged on in turn); null beyond the mesh.
PrcMeshVertex* Resolve(const PrcMesh& mesh, std::uint32_t i) {
    for (std::uint32_t step = 0; step <= mesh.vertexCount && i < mesh.vertexCount; ++step) {
        PrcMeshVertex* v = mesh.vertices + i;
        if (v->index == i) {
            return v;
        }
        i = v->index;
    }
    return nullptr;
}

double SquaredLength(const PrcMeshAnalysis& analysis, const PrcMeshEdge& e) {
    const PrcTessPt& p = analysis.points[static_cast<std::int32_t>(e.lo->index)];
    const PrcTessPt& q = analysis.points[static_cast<std::int32_t>(e.hi->index)];
    const PrcPt d = p - q;
    return PrcPt::Dot(d, d);
}

bool Lists(const PrcMeshVertex& v, const PrcMeshEdge* e) {
    for (const PrcEdgeLink* link = &v.edges; link != nullptr && link->edge != nullptr; link = link->next) {
        if (link->edge == e) {
            return true;
        }
    }
    return false;
}

// An edge still in the mesh: live ends that list it.
bool IsLinked(PrcMeshEdge* e) {
    return e->lo != nullptr && e->hi != nullptr && e->lo->detached == 0 && e->hi->detached == 0 &&
           Lists(*e->lo, e) && Lists(*e->hi, e);
}

// The simplifier's drop of the triangles an edge still has after a collapse
// that did not handle it.
void DropEdgeTriangles(XKPrcMeshDataSimplify& simplifier, PrcMeshEdge* e, PrcGateList* workList) {
    std::uint32_t triangles[2];
    e->GetTriangles(triangles);
    for (const std::uint32_t t : triangles) {
        if (t != kPrcNone) {
            simplifier.removedTriangles.Append(t);
            simplifier.DropTriangle(t, workList);
        }
    }
}

}  // namespace

std::int32_t PrcGateList::Remove(PrcMeshEdge* value) {
    for (Node* node = head; node != nullptr; node = node->next) {
        if (node->value != value) {
            continue;
        }
        (node->previous != nullptr ? node->previous->next : head) = node->next;
        (node->next != nullptr ? node->next->previous : tail) = node->previous;
        delete node;
        return 0;
    }
    return 0;
}

namespace {
// The simplifier re-links edges and renumbers triangles: the builder's
// per-triangle edges no longer say what the lists hold.
void ForgetTriangleEdges(PrcMeshAnalysis* analysis) {
    if (analysis != nullptr && analysis->mesh != nullptr) {
        analysis->mesh->triangleEdges = decltype(analysis->mesh->triangleEdges)();
    }
}
}  // namespace

XKPrcMeshDataSimplify::XKPrcMeshDataSimplify(const double* tol, PrcMeshAnalysis* meshAnalysis)
    : tolerance(tol != nullptr ? *tol : std::numeric_limits<double>::quiet_NaN()), analysis(meshAnalysis) {
    ForgetTriangleEdges(analysis);
}

XKPrcMeshDataSimplify::~XKPrcMeshDataSimplify() = default;

XKSmallEdgeSimplicateur::~XKSmallEdgeSimplicateur() = default;

void XKPrcMeshDataSimplify::LowerRegion(std::uint32_t t, std::uint32_t region) {
    if (t == kPrcNone) {
        return;
    }
    if (t >= regionLowered.size()) {
        regionLowered.resize(std::size_t{t} + 1, 0);
    }
    if (regionLowered[t] != 0) {
        return;
    }
    regionLowered[t] = 1;
    if (analysis == nullptr || analysis->triangleCounts == nullptr || region == kPrcNone ||
        region >= analysis->triangleCountSize) {
        return;
    }
    if (analysis->triangleCounts[region] > 0) {
        --analysis->triangleCounts[region];
    }
}

void XKPrcMeshDataSimplify::DropTriangle(std::uint32_t t, PrcGateList* workList) {
    ForgetTriangleEdges(analysis);
    if (analysis == nullptr || analysis->mesh == nullptr || analysis->mesh->indices == nullptr) {
        return;
    }
    const PrcMesh& mesh = *analysis->mesh;
    const RkgArray<std::uint32_t>& indices = *mesh.indices;
    if (std::uint64_t{3} * t + 2 >= indices.size) {
        return;
    }
    std::uint32_t region = kPrcNone;
    bool found = false;
    for (std::uint32_t k = 0; k < 3; ++k) {
        PrcMeshVertex* p = Resolve(mesh, indices.data[3 * t + k]);
        PrcMeshVertex* q = Resolve(mesh, indices.data[3 * t + (k + 1) % 3]);
        if (p == nullptr || q == nullptr || p == q) {
            continue;
        }
        // Either end's list: one end may have lost it in a broken
        // neighbourhood.
        PrcMeshEdge* e = FindEdge(&p->edges, p, q);
        if (e == nullptr) {
            e = FindEdge(&q->edges, p, q);
        }
        if (e == nullptr) {
            continue;
        }
        for (int s = 0; s < 2; ++s) {
            if (e->triangle[s] == t) {
                if (!found) {
                    region = e->faceId[s];
                    found = true;
                }
                ClearSide(*e, s);
            }
        }
        if (HasNoTriangle(*e)) {
            UnlinkEdge(e, workList);
        }
    }
    if (found) {
        LowerRegion(t, region);
    }
}

std::int32_t XKPrcMeshDataSimplify::ApplyRemovals() {
    ForgetTriangleEdges(analysis);
    if (analysis == nullptr || analysis->mesh == nullptr || analysis->mesh->indices == nullptr ||
        analysis->mesh->vertices == nullptr) {
        return -1;
    }
    const PrcMesh& mesh = *analysis->mesh;
    RkgArray<std::uint32_t>& indices = *mesh.indices;
    const std::uint32_t t3 = indices.size;
    const std::uint32_t triangles = t3 / 3;
    const auto mapped = [&](std::uint32_t c) -> std::uint32_t {
        const PrcMeshVertex* v = Resolve(mesh, c);
        return v != nullptr ? v->index : kPrcNone;
    };

    // Triangles the merges left with two equal corners go too.
    std::sort(removedTriangles.data, removedTriangles.data + removedTriangles.size);
    const std::uint32_t listed = removedTriangles.size;
    std::uint32_t cursor = 0;
    for (std::uint32_t t = 0; t < triangles; ++t) {
        if (cursor < listed && removedTriangles.data[cursor] == t) {
            while (cursor < listed && removedTriangles.data[cursor] == t) {
                ++cursor;
            }
            continue;
        }
        std::uint32_t c[3];
        for (std::uint32_t k = 0; k < 3; ++k) {
            c[k] = mapped(indices.data[3 * t + k]);
            if (c[k] == kPrcNone) {
                return -1;
            }
        }
        if (c[0] == c[1] || c[1] == c[2] || c[2] == c[0]) {
            removedTriangles.Append(t);
            DropTriangle(t, nullptr);
        }
    }

    std::sort(removedTriangles.data, removedTriangles.data + removedTriangles.size);
    std::vector<std::uint8_t> gone(triangles, 0);
    std::uint32_t m = 0;
    for (std::uint32_t i = 0; i < removedTriangles.size; ++i) {
        const std::uint32_t t = removedTriangles.data[i];
        if (t < triangles && gone[t] == 0) {
            gone[t] = 1;
            ++m;
        }
    }
    std::vector<std::uint32_t> renumber(triangles, kPrcNone);
    std::uint32_t kept = 0;
    for (std::uint32_t t = 0; t < triangles; ++t) {
        if (gone[t] != 0) {
            continue;
        }
        renumber[t] = kept;
        for (std::uint32_t k = 0; k < 3; ++k) {
            indices.data[3 * kept + k] = mapped(indices.data[3 * t + k]);
        }
        ++kept;
    }
    if (t3 < 3 * m) {
        return -1;
    }
    indices.SetCapacity(3 * kept);

    // Every edge of a kept triangle is marked first, so that each is
    // renumbered exactly once whatever the passes left in its flag.
    const auto edgeOf = [&](std::uint32_t t, std::uint32_t k) -> PrcMeshEdge* {
        PrcMeshVertex* p = mesh.vertices + indices.data[3 * t + k];
        PrcMeshVertex* q = mesh.vertices + indices.data[3 * t + (k + 1) % 3];
        return FindEdge(&p->edges, p, q);
    };
    for (std::uint32_t t = 0; t < kept; ++t) {
        for (std::uint32_t k = 0; k < 3; ++k) {
            PrcMeshEdge* e = edgeOf(t, k);
            if (e == nullptr) {
                return -1;
            }
            e->flags |= 1;
        }
    }
    for (std::uint32_t t = 0; t < kept; ++t) {
        for (std::uint32_t k = 0; k < 3; ++k) {
            PrcMeshEdge* e = edgeOf(t, k);
            if ((e->flags & 1) == 0) {
                continue;
            }
            for (int s = 0; s < 2; ++s) {
                const std::uint32_t old = e->triangle[s];
                if (old == kPrcNone) {
                    continue;
                }
                if (old < triangles && renumber[old] != kPrcNone) {
                    e->triangle[s] = renumber[old];
                } else {
                    // A side still naming a dropped triangle is freed: the
                    // traversal must never step into it.
                    ClearSide(*e, s);
                }
            }
            e->flags &= static_cast<std::uint8_t>(~(1u | kListedFlag));
        }
    }
    return 0;
}

std::int32_t XKSmallEdgeSimplicateur::Simplify() {
    ForgetTriangleEdges(analysis);
    if (analysis == nullptr || analysis->mesh == nullptr || analysis->mesh->vertices == nullptr ||
        analysis->mesh->indices == nullptr) {
        return -1;
    }
    if (!std::isfinite(tolerance) || tolerance < 0) {
        return -1;
    }
    const PrcMesh& mesh = *analysis->mesh;
    RkgArray<std::uint32_t>& indices = *mesh.indices;
    const std::uint32_t t3 = indices.size;
    if (t3 % 3 != 0 || GetCurrentMeshPools() == nullptr) {
        return -1;
    }
    // Every corner must name a live vertex the points hold: nothing is
    // changed on a mesh the builder did not make.
    for (std::uint32_t i = 0; i < t3; ++i) {
        const std::uint32_t c = indices.data[i];
        if (c >= mesh.vertexCount || c >= analysis->points.size || mesh.vertices[c].index != c ||
            mesh.vertices[c].detached != 0) {
            return -1;
        }
    }
    const double tol2 = tolerance * tolerance;
    PrcGateList workList;

    for (std::uint32_t t = 0; 3 * std::uint64_t{t} < t3; ++t) {
        if (progress != nullptr && t % 4 == 0) {
            AdvanceProgress(*progress, kWriteProgressPhase);
        }
        const auto at = static_cast<std::int32_t>(3 * t);
        const std::uint32_t corner[3] = {indices[at], indices[at + 1], indices[at + 2]};
        if (corner[0] == corner[1] || corner[1] == corner[2] || corner[2] == corner[0]) {
            continue;
        }
        PrcMeshEdge* shortEdge = nullptr;
        for (std::uint32_t j = 0; j < 3; ++j) {
            PrcMeshVertex* p = mesh.vertices + corner[j];
            PrcMeshVertex* q = mesh.vertices + corner[(j + 1) % 3];
            PrcMeshEdge* e = FindEdge(&p->edges, p, q);
            if (e == nullptr || (e->flags & 1) != 0) {
                continue;
            }
            if (tol2 > SquaredLength(*analysis, *e)) {
                shortEdge = e;
                break;
            }
            e->flags |= 1;
        }
        if (shortEdge == nullptr) {
            continue;
        }
        const std::int32_t result = CollapseSmallEdges(*this, shortEdge, workList);
        if (result == -2) {
            return -2;
        }
        if (result != 0) {
            DropEdgeTriangles(*this, shortEdge, &workList);
            Unlist(shortEdge);
        }
    }

    // Edges the collapses made: newly formed short edges collapse too.
    PrcMeshEdge* e = nullptr;
    while (PopListed(workList, e)) {
        if (!IsLinked(e) || !(SquaredLength(*analysis, *e) < tol2)) {
            continue;
        }
        if (CollapseSmallEdges(*this, e, workList) != 0) {
            DropEdgeTriangles(*this, e, &workList);
        }
    }
    workList.Clear();

    if (ApplyRemovals() != 0) {
        return -1;
    }
    return indices.size > 0 ? 0 : -1;
}

std::int32_t CollapseSmallEdges(XKPrcMeshDataSimplify& simplifier, PrcMeshEdge* e, PrcGateList& workList) {
    ForgetTriangleEdges(simplifier.analysis);
    PrcMeshAnalysis* analysis = simplifier.analysis;
    if (e == nullptr || analysis == nullptr || analysis->mesh == nullptr || analysis->mesh->indices == nullptr) {
        return -1;
    }
    PrcMesh& mesh = *analysis->mesh;
    PrcMeshVertex* a = e->lo;
    PrcMeshVertex* b = e->hi;
    if (a == nullptr || b == nullptr || a->index == b->index) {
        return -1;
    }

    // The triangles of the edge, their third vertices and wing edges.
    std::uint32_t t[2] = {e->triangle[0], e->triangle[1]};
    PrcMeshVertex* c[2] = {nullptr, nullptr};
    PrcMeshEdge* eA[2] = {nullptr, nullptr};
    PrcMeshEdge* eB[2] = {nullptr, nullptr};
    for (int k = 0; k < 2; ++k) {
        if (t[k] == kPrcNone) {
            continue;
        }
        if (ThirdVertexOfTriangle(mesh, *e, t[k], c[k]) != 0) {
            return -1;
        }
        eA[k] = FindEdge(&a->edges, a, c[k]);
        eB[k] = FindEdge(&b->edges, b, c[k]);
        simplifier.removedTriangles.Append(t[k]);
        if ((eA[k] == nullptr) != (eB[k] == nullptr)) {
            return -1;
        }
    }

    // Link test: neighbours common to both ends other than the third
    // vertices would be pinched by the merge.
    struct Neighbour {
        std::uint32_t index;
        std::uint8_t from;
        PrcMeshVertex* vertex;
    };
    std::vector<Neighbour> neighbours;
    for (int from = 0; from < 2; ++from) {
        PrcMeshVertex* end = from == 0 ? a : b;
        for (PrcEdgeLink* link = &end->edges; link != nullptr && link->edge != nullptr; link = link->next) {
            PrcMeshEdge* ed = link->edge;
            if (ed->lo == nullptr || ed->hi == nullptr) {
                return -1;
            }
            if (ed->lo != end && ed->hi != end) {
                return -2;
            }
            PrcMeshVertex* other = ed->lo == end ? ed->hi : ed->lo;
            neighbours.push_back({other->index, static_cast<std::uint8_t>(from), other});
        }
    }
    std::sort(neighbours.begin(), neighbours.end(),
              [](const Neighbour& x, const Neighbour& y) { return x.index < y.index; });
    std::vector<PrcMeshVertex*> extra;
    for (std::size_t i = 0; i + 1 < neighbours.size(); ++i) {
        if (neighbours[i].index != neighbours[i + 1].index) {
            continue;
        }
        if (neighbours[i].from == neighbours[i + 1].from) {
            return -1;
        }
        const std::uint32_t index = neighbours[i].index;
        if ((c[0] != nullptr && index == c[0]->index) || (c[1] != nullptr && index == c[1]->index)) {
            continue;
        }
        extra.push_back(neighbours[i].from == 0 ? neighbours[i].vertex : neighbours[i + 1].vertex);
    }

    // A common neighbour whose edge to either end is already shared by two
    // triangles: merging would make a non-manifold edge, so the edge goes
    // with its triangles instead and leaves a hole.
    bool pinched = false;
    for (PrcMeshVertex* x : extra) {
        const PrcMeshEdge* eAX = FindEdge(&a->edges, a, x);
        const PrcMeshEdge* eBX = FindEdge(&b->edges, b, x);
        if ((eAX != nullptr && !HasFreeSide(*eAX)) || (eBX != nullptr && !HasFreeSide(*eBX))) {
            pinched = true;
        }
    }
    if (pinched) {
        ++simplifier.holes;
        RemoveEdgeFromVertex(*a, e);
        RemoveEdgeFromVertex(*b, e);
        Unlist(e);
        for (int k = 0; k < 2; ++k) {
            if (t[k] == kPrcNone) {
                continue;
            }
            simplifier.LowerRegion(t[k], e->faceId[k]);
            if (c[k] == nullptr) {
                continue;
            }
            for (PrcMeshEdge* wing : {eA[k], eB[k]}) {
                if (wing == nullptr) {
                    continue;
                }
                const int side = SideOf(*wing, t[k]);
                if (side < 0) {
                    return -1;
                }
                if (HasFreeSide(*wing)) {
                    UnlinkEdge(wing, &workList);
                } else {
                    ClearSide(*wing, side);
                }
            }
        }
        RetireIfEmpty(a);
        RetireIfEmpty(b);
        return 0;
    }

    // Ears: a triangle whose two other edges are on the boundary goes
    // without a new edge.
    const bool hadSecond = t[1] != kPrcNone;
    for (int k = 0; k < 2; ++k) {
        if (t[k] == kPrcNone) {
            continue;
        }
        if (eA[k] == nullptr || eB[k] == nullptr) {
            return -2;
        }
        if (!HasFreeSide(*eA[k]) || !HasFreeSide(*eB[k])) {
            continue;
        }
        RemoveEdgeFromVertex(*a, eA[k]);
        RemoveEdgeFromVertex(*c[k], eA[k]);
        RemoveEdgeFromVertex(*b, eB[k]);
        RemoveEdgeFromVertex(*c[k], eB[k]);
        Unlist(eA[k]);
        Unlist(eB[k]);
        RetireIfEmpty(c[k]);
        simplifier.LowerRegion(t[k], e->faceId[k]);
        t[k] = kPrcNone;
    }
    if (hadSecond && t[0] == kPrcNone && t[1] == kPrcNone) {
        RemoveEdgeFromVertex(*a, e);
        RemoveEdgeFromVertex(*b, e);
        Unlist(e);
        RetireIfEmpty(a);
        RetireIfEmpty(b);
        return 0;
    }

    // Zipper merges: B-X folds into A-X, which then carries the triangle of
    // each, its per-end values following their vertex.
    for (PrcMeshVertex* x : extra) {
        PrcMeshEdge* eAX = FindEdge(&a->edges, a, x);
        PrcMeshEdge* eBX = FindEdge(&b->edges, b, x);
        if (eAX == nullptr || eBX == nullptr) {
            return -2;
        }
        const SideValues fromA = OccupiedSide(eAX, x);
        const SideValues fromB = OccupiedSide(eBX, x);
        PrcMeshEdge* kept = nullptr;
        if (MergeWingEdges(x, a, b, kept, nullptr) != 0 || kept != eAX) {
            return -1;
        }
        Unlist(eBX);
        ClearSide(*eAX, 0);
        ClearSide(*eAX, 1);
        int s = 0;
        for (const SideValues* v : {&fromA, &fromB}) {
            if (v->triangle != kPrcNone && !WriteSide(*eAX, s++, x, *v)) {
                return -1;
            }
        }
    }

    // New edges C-A in place of the two wings of each remaining triangle,
    // their sides read before any pointer moves.
    PrcMeshEdge* fresh[2] = {nullptr, nullptr};
    SideValues wingSides[2][2];
    for (int k = 0; k < 2; ++k) {
        if (t[k] == kPrcNone) {
            continue;
        }
        if (HasFreeSide(*eA[k]) && HasFreeSide(*eB[k])) {
            return -2;
        }
        if (AllocMeshEdge(GetCurrentMeshPools(), fresh[k]) != 0) {
            return -1;
        }
        *fresh[k] = PrcMeshEdge{};
        wingSides[k][0] = OtherSide(*eA[k], t[k], c[k]);
        wingSides[k][1] = OtherSide(*eB[k], t[k], c[k]);
    }

    // The merged vertex's edge list: A's edges with the new ones in place of
    // its wings, then B's other edges turned for A's index.
    PrcMeshVertex merged;
    merged.index = a->index;
    const auto addUnlessLike = [&](PrcMeshEdge* ed) -> bool {
        if (ed->lo != nullptr && ed->hi != nullptr) {
            PrcMeshVertex* const pair[2] = {ed->lo, ed->hi};
            bool like = false;
            HasEdgeWithIndices(&merged.edges, pair, like);
            if (like) {
                return true;
            }
        }
        return AddEdgeToVertex(merged, ed) == 0;
    };
    for (PrcEdgeLink* link = &a->edges; link != nullptr && link->edge != nullptr; link = link->next) {
        PrcMeshEdge* ed = link->edge;
        if (ed == e) {
            continue;
        }
        for (int k = 0; k < 2; ++k) {
            if (ed == eA[k] && t[k] != kPrcNone) {
                ed = fresh[k];
                break;
            }
        }
        if (!addUnlessLike(ed)) {
            return -1;
        }
    }
    std::vector<PrcMeshEdge*> moved;
    for (PrcEdgeLink* link = &b->edges; link != nullptr && link->edge != nullptr; link = link->next) {
        PrcMeshEdge* ed = link->edge;
        if (ed == e || ed == eB[0] || ed == eB[1]) {
            continue;
        }
        PrcMeshVertex* far = ed->lo == b ? ed->hi : ed->lo;
        const bool farFirst = Before(far, a);
        if ((farFirst && ed->lo == b) || (!farFirst && ed->hi == b)) {
            SwapEndsWithValues(*ed);
        }
        moved.push_back(ed);
        if (!addUnlessLike(ed)) {
            return -1;
        }
    }

    // B answers to A's index from now on; the triangles around it follow.
    const std::uint32_t oldB = b->index;
    b->index = a->index;
    if (ReplaceVertexInTriangles(&b->edges, *mesh.indices, oldB, a->index) != 0) {
        return -1;
    }
    a->edges = merged.edges;
    PrcMeshEdge* const skip[4] = {eA[0], eB[0], eA[1], eB[1]};
    RetargetVertexEdges(b, skip, a, nullptr);
    for (PrcMeshEdge* ed : moved) {
        // An edge that now repeats one of its far vertex is gone there; it
        // goes from A and from the work list too.
        PrcMeshVertex* far = ed->lo == a ? ed->hi : ed->lo;
        if (far != nullptr && !Lists(*far, ed)) {
            RemoveEdgeFromVertex(*a, ed);
            Unlist(ed);
        }
    }
    // The retired record keeps only the survivor's index: its list would
    // share links with A's.
    b->edges = PrcEdgeLink{};
    b->detached = 1;

    for (int k = 0; k < 2; ++k) {
        PrcMeshEdge* made = fresh[k];
        if (made == nullptr) {
            continue;
        }
        if (Before(a, c[k])) {
            made->lo = a;
            made->hi = c[k];
        } else {
            made->lo = c[k];
            made->hi = a;
        }
        int s = 0;
        for (const SideValues& v : wingSides[k]) {
            if (v.triangle != kPrcNone && !WriteSide(*made, s++, c[k], v)) {
                return -1;
            }
        }
        if (RemoveEdgeFromVertex(*c[k], eA[k]) != 0 || RemoveEdgeFromVertex(*c[k], eB[k]) != 0) {
            return -1;
        }
        Unlist(eA[k]);
        Unlist(eB[k]);
        if (HasNoTriangle(*made)) {
            RemoveEdgeFromVertex(*a, made);
            RetireIfEmpty(c[k]);
            fresh[k] = nullptr;
            continue;
        }
        if (AddEdgeToVertex(*c[k], made) != 0) {
            return -1;
        }
        made->flags |= 1;
    }
    for (int k = 0; k < 2; ++k) {
        if (fresh[k] != nullptr && List(workList, fresh[k]) != 0) {
            return -1;
        }
    }
    Unlist(e);

    for (int k = 0; k < 2; ++k) {
        if (t[k] != kPrcNone) {
            simplifier.LowerRegion(t[k], e->faceId[k]);
        }
    }
    RetireIfEmpty(a);
    return 0;
}
