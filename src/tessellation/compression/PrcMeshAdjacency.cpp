/*
 * Keeps the compression mesh's connectivity: every vertex heads a singly linked list of its edges,
 * its first link held inside the vertex and its end marked by a link without an edge. Lookups put
 * the two ends in index order and then compare vertex pointers, so that order must be the same
 * wherever an edge is stored or sought. On top of this, triangle queries combine the index array
 * with the edge records to find the corner, face and triangles beyond an edge. The last three
 * functions rewire indices, lists and edge ends when one vertex takes another's place. New links
 * and edges come from the current pool context, which has to be set before a call that may need
 * one.
 */
#include "tessellation/compression/PrcMeshAdjacency.h"

namespace {

// lo = the smaller index as signed 32-bit (second when equal).
void Order(PrcMeshVertex* p, PrcMeshVertex* q, PrcMeshVertex*& lo, PrcMeshVertex*& hi) {
    // An index of 2^31 or more counts as negative here and so comes before 0. Search compares lo
    // and hi in place, so an edge stored under another ordering would not be found.
    if (static_cast<std::int32_t>(p->index) < static_cast<std::int32_t>(q->index)) {
        lo = p;
        hi = q;
    } else {
        lo = q;
        hi = p;
    }
}

// Matches the ends by pointer, not by index. On a miss, endLink receives the link where the walk
// stopped: the empty end link, or null when the list ran out without one. On a hit it is left
// unwritten.
PrcMeshEdge* Search(PrcEdgeLink* list, PrcMeshVertex* lo, PrcMeshVertex* hi, PrcEdgeLink** endLink) {
    PrcEdgeLink* link = list;
    for (; link != nullptr && link->edge != nullptr; link = link->next) {
        if (link->edge->lo == lo && link->edge->hi == hi) {
            return link->edge;
        }
    }
    if (endLink != nullptr) {
        *endLink = link;
    }
    return nullptr;
}

// Gives triangle[0] also when t is on neither side, so t must be one of the edge's triangles.
// Where the other side holds kPrcNone, that is the result, and TriangleNeighbours reads it as no
// neighbour.
std::uint32_t OtherTriangle(const PrcMeshEdge& e, std::uint32_t t) {
    return e.triangle[0] == t ? e.triangle[1] : e.triangle[0];
}

// kPrcNone would match a side that holds it, so the caller rules that value out first.
bool OneOf(std::uint32_t f, const PrcMeshEdge& e) {
    return f == e.faceId[0] || f == e.faceId[1];
}

// Unlinks the link holding e from the list headed by first: 0, or -1.
std::int32_t Unlink(PrcEdgeLink& first, PrcMeshEdge* e) {
    // The head link is part of the vertex and cannot be cut out, so the case without a predecessor
    // empties it or refills it from its successor.
    PrcEdgeLink* previous = nullptr;
    for (PrcEdgeLink* link = &first; link != nullptr && link->edge != nullptr; previous = link, link = link->next) {
        if (link->edge != e) {
            continue;
        }
        if (previous != nullptr) {
            previous->next = link->next;
            // The link cut out is emptied but not handed back to the pool here. Its cleared next
            // also ends any walk still standing on it, so a caller that goes on must continue from
            // the predecessor.
            link->edge = nullptr;
            link->next = nullptr;
        } else if (link->next == nullptr) {
            link->edge = nullptr;
        } else {
            // The successor's content moves into the head and the successor is left empty. After
            // this the head holds the following edge, so a caller walking the list has to look at
            // the same link again or it skips one.
            PrcEdgeLink* successor = link->next;
            link->edge = successor->edge;
            link->next = successor->next;
            successor->edge = nullptr;
            successor->next = nullptr;
        }
        return 0;
    }
    return -1;
}

}  // namespace

// Walks to the empty end link, puts the edge there and hangs a new empty link behind it, so edges
// keep the order in which they were added. An edge already listed is left alone and counts as
// success.
std::int32_t AddEdgeToVertex(PrcMeshVertex& vertex, PrcMeshEdge* edge) {
    PrcEdgeLink* link = &vertex.edges;
    for (;;) {
        if (link->edge == edge) {
            return 0;
        }
        if (link->edge == nullptr) {
            break;
        }
        if (link->next == nullptr) {
            // A list always ends with an empty link; one made by hand may not.
            PrcMeshRecordPool* pools = GetCurrentMeshPools();
            PrcEdgeLink* end = nullptr;
            if (pools == nullptr || pools->AllocEdgeLink(end) != 0) {
                return -1;
            }
            link->next = end;
        }
        link = link->next;
    }
    PrcMeshRecordPool* pools = GetCurrentMeshPools();
    PrcEdgeLink* end = nullptr;
    // The new end link is obtained before the edge is written: if the pool has none, the edge is
    // not half added and the list still ends properly.
    if (pools == nullptr || pools->AllocEdgeLink(end) != 0) {
        return -1;
    }
    end->edge = nullptr;
    end->next = nullptr;
    link->edge = edge;
    link->next = end;
    return 0;
}

// Unlinks at this vertex alone; the edge stays listed at its other end until that one is treated
// too.
std::int32_t RemoveEdgeFromVertex(PrcMeshVertex& vertex, PrcMeshEdge* edge) {
    return Unlink(vertex.edges, edge);
}

PrcMeshEdge* FindEdge(PrcEdgeLink* list, PrcMeshVertex* p, PrcMeshVertex* q) {
    if (p == nullptr || q == nullptr) {
        return nullptr;
    }
    PrcMeshVertex* lo = nullptr;
    PrcMeshVertex* hi = nullptr;
    Order(p, q, lo, hi);
    return Search(list, lo, hi, nullptr);
}

PrcMeshEdge* FindOrderedEdge(PrcEdgeLink* list, PrcMeshVertex* lo, PrcMeshVertex* hi) {
    return Search(list, lo, hi, nullptr);
}

PrcMeshEdge* TriangleEdge(const PrcMesh& mesh, std::uint32_t t, PrcMeshVertex* p, PrcMeshVertex* q) {
    if (p == nullptr || q == nullptr) {
        return nullptr;
    }
    PrcMeshVertex* lo = nullptr;
    PrcMeshVertex* hi = nullptr;
    Order(p, q, lo, hi);
    // Widened before the product, so that a large t cannot wrap to a low slot. Triangle 4 has
    // slots 12 to 14 and needs a table of at least 15; an empty table fails the test and leaves
    // the work to the list walk.
    const std::size_t at = 3 * std::size_t{t};
    if (at + 2 < mesh.triangleEdges.size()) {
        for (std::size_t k = 0; k < 3; ++k) {
            PrcMeshEdge* e = mesh.triangleEdges[at + k];
            // The ends are compared again because an edge's lo and hi can change after the table
            // was filled, as in RetargetVertexEdges. An entry that no longer matches falls through
            // to the walk of p's list.
            if (e != nullptr && e->lo == lo && e->hi == hi) {
                return e;
            }
        }
    }
    return Search(&p->edges, lo, hi, nullptr);
}

// A null end counts as a miss as well and asks the pool for a record. Nothing here sets the new
// edge's ends or lists it, so a second call for the same pair misses again unless the caller links
// it.
PrcMeshEdge* FindOrCreateEdge(PrcEdgeLink* list, PrcMeshVertex* p, PrcMeshVertex* q) {
    if (PrcMeshEdge* found = FindEdge(list, p, q)) {
        return found;
    }
    PrcMeshEdge* fresh = nullptr;
    AllocMeshEdge(GetCurrentMeshPools(), fresh);
    return fresh;
}

// Compares indices instead of pointers, and in order: pair (7, 3) does not match an edge stored as
// 3, 7. The answer is in out; the return value is 0 either way.
std::int32_t HasEdgeWithIndices(PrcEdgeLink* list, PrcMeshVertex* const pair[2], bool& out) {
    out = false;
    for (PrcEdgeLink* link = list; link != nullptr && link->edge != nullptr; link = link->next) {
        const PrcMeshEdge* e = link->edge;
        if (e->lo != nullptr && e->hi != nullptr && pair[0] != nullptr && pair[1] != nullptr &&
            e->lo->index == pair[0]->index && e->hi->index == pair[1]->index) {
            out = true;
        }
    }
    return 0;
}

namespace {
// Point index of corner k of t, or false beyond the index array.
bool CornerIndex(const PrcMesh& mesh, std::uint32_t t, std::uint32_t k, std::uint32_t& out) {
    // In 64 bits, since 3 * 0x55555556 would wrap to 2 in 32 bits and pass the range test.
    const std::uint64_t at = std::uint64_t{3} * t + k;
    if (mesh.indices == nullptr || at >= mesh.indices->size) {
        return false;
    }
    out = mesh.indices->data[at];
    return true;
}
}  // namespace

// Takes the first corner that is neither end of e: for edge 3-7 and triangle (7, 9, 3) that is
// vertex 9. That t really holds both ends is not tested here, so the caller must pass a triangle
// of e. On -1, out is unchanged.
std::int32_t ThirdVertexOfTriangle(const PrcMesh& mesh, const PrcMeshEdge& e, std::uint32_t t, PrcMeshVertex*& out) {
    if (e.lo == nullptr || e.hi == nullptr) {
        return -1;
    }
    for (std::uint32_t k = 0; k < 3; ++k) {
        std::uint32_t p = 0;
        if (!CornerIndex(mesh, t, k, p)) {
            return -1;
        }
        if (p != e.lo->index && p != e.hi->index) {
            if (p >= mesh.vertexCount) {
                return -1;
            }
            out = mesh.vertices + p;
            return 0;
        }
    }
    return -1;
}

// Stricter than ThirdVertexOfTriangle: t must have both ends of e and a third corner. The face is
// not read from t's side but deduced from the two edges that join the third corner to e.
std::int32_t OppositeVertexAndFace(const PrcMesh& mesh, const PrcMeshEdge& e, std::uint32_t t, std::uint32_t& face,
                                   PrcMeshVertex*& out) {
    if (e.lo == nullptr || e.hi == nullptr) {
        return -1;
    }
    PrcMeshVertex* d = nullptr;
    bool loMet = false;
    bool hiMet = false;
    for (std::uint32_t k = 0; k < 3; ++k) {
        std::uint32_t p = 0;
        if (!CornerIndex(mesh, t, k, p)) {
            return -1;
        }
        if (p == e.lo->index) {
            loMet = true;
        } else if (p == e.hi->index) {
            hiMet = true;
        } else if (p < mesh.vertexCount) {
            d = mesh.vertices + p;
        } else {
            return -1;
        }
    }
    if (d == nullptr || !loMet || !hiMet) {
        return -1;
    }
    PrcMeshEdge* ea = FindOrCreateEdge(&e.lo->edges, e.lo, d);
    PrcMeshEdge* eb = FindOrCreateEdge(&e.hi->edges, e.hi, d);
    if (ea == nullptr || eb == nullptr) {
        return -1;
    }
    // The triangle's face must appear on all three of its edges. With e between faces 2 and 5, and
    // the others carrying (5, 5) and (5, 8), face 2 fails and 5 is returned. Side 0 is tried
    // first, and face and out are written only on success.
    for (const std::uint32_t f : {e.faceId[0], e.faceId[1]}) {
        if (f != kPrcNone && OneOf(f, *ea) && OneOf(f, *eb)) {
            face = f;
            out = d;
            return 0;
        }
    }
    return -1;
}

std::int32_t TriangleNeighbours(const PrcMesh& mesh, const RkgArray<PrcTessPt>& points, PrcMeshVertex* a,
                                PrcMeshVertex* b, PrcMeshVertex* d, std::uint32_t t, const PrcPt& normal,
                                PrcTriangleNeighbours& out) {
    if (a == nullptr || b == nullptr || d == nullptr) {
        return -1;
    }
    PrcMeshEdge* eAD = FindOrCreateEdge(&a->edges, a, d);
    PrcMeshEdge* eBD = FindOrCreateEdge(&b->edges, b, d);
    if (eAD == nullptr || eBD == nullptr || a->index >= points.size || b->index >= points.size ||
        d->index >= points.size) {
        return -1;
    }
    const PrcPt pa = points.data[a->index];
    const PrcPt pb = points.data[b->index];
    const PrcPt pd = points.data[d->index];
    const PrcPt d1 = pb - pa;
    // The sign tells on which side of AB the corner D lies, seen along the normal. With A (0,0,0),
    // B (2,0,0), D (1,1,0) and normal (0,0,1), d2 is (0,1,0), the cross product (0,0,-2) and the
    // dot product -2, so the pairs are swapped and BD comes first. A product of zero keeps AD
    // first.
    const PrcPt m = (pa + pb) / 2;
    const PrcPt d2 = pd - m;
    const bool side = PrcPt::Dot(Cross(d2, d1), normal) < 0;

    PrcTriangleNeighbours found;
    PrcMeshEdge* edges[2] = {eAD, eBD};
    for (int k = 0; k < 2; ++k) {
        found.edge[k] = edges[k];
        found.triangle[k] = OtherTriangle(*edges[k], t);
        // Across an edge with no second triangle, vertex and face keep their empty defaults while
        // the edge itself is still reported.
        if (found.triangle[k] != kPrcNone &&
            OppositeVertexAndFace(mesh, *edges[k], found.triangle[k], found.face[k], found.vertex[k]) != 0) {
            return -1;
        }
    }
    // All four arrays swap together, since entry k of each describes the same neighbour.
    if (side) {
        std::swap(found.triangle[0], found.triangle[1]);
        std::swap(found.vertex[0], found.vertex[1]);
        std::swap(found.edge[0], found.edge[1]);
        std::swap(found.face[0], found.face[1]);
    }
    out = found;
    return 0;
}

std::int32_t ReplaceVertexInTriangles(PrcEdgeLink* list, RkgArray<std::uint32_t>& indices, std::uint32_t oldIndex,
                                      std::uint32_t newIndex) {
    if (static_cast<std::int32_t>(newIndex) < 0) {
        return -1;
    }
    for (PrcEdgeLink* link = list; link != nullptr && link->edge != nullptr; link = link->next) {
        // A triangle with two edges in the list is met twice; the second time oldIndex is normally
        // gone and nothing changes. From 4 to 9, (4, 5, 6) becomes (9, 5, 6) once.
        for (const std::uint32_t t : link->edge->triangle) {
            if (t == kPrcNone) {
                continue;
            }
            bool replaced = false;
            for (std::uint32_t k = 0; k < 3; ++k) {
                const std::uint64_t at = std::uint64_t{3} * t + k;
                if (at >= indices.size) {
                    return -1;
                }
                if (indices.data[at] == oldIndex) {
                    // A triangle naming oldIndex twice is refused. Replacements made before a -1
                    // stay in place.
                    if (replaced) {
                        return -1;
                    }
                    indices.data[at] = newIndex;
                    replaced = true;
                }
            }
        }
    }
    return 0;
}

// Finds the edge w-a, returned in kept, and takes w-b out of the lists of w and b and out of the
// candidates. The triangles and faces of the dropped edge are not carried over to kept here.
std::int32_t MergeWingEdges(PrcMeshVertex* w, PrcMeshVertex* a, PrcMeshVertex* b, PrcMeshEdge*& kept,
                            PrcCandidateList* candidates) {
    kept = nullptr;
    if (w == nullptr || a == nullptr || b == nullptr || a == b) {
        return -1;
    }
    const auto ordered = [&](PrcMeshVertex* other, PrcMeshVertex*& first, PrcMeshVertex*& second) {
        if (static_cast<std::int32_t>(w->index) <= static_cast<std::int32_t>(other->index)) {
            first = w;
            second = other;
        } else {
            first = other;
            second = w;
        }
    };
    PrcMeshVertex* k1 = nullptr;
    PrcMeshVertex* k2 = nullptr;
    PrcMeshVertex* d1 = nullptr;
    PrcMeshVertex* d2 = nullptr;
    ordered(a, k1, k2);
    ordered(b, d1, d2);
    bool removed = false;
    PrcEdgeLink* previous = nullptr;
    PrcEdgeLink* link = &w->edges;
    for (;;) {
        // Reaching the end means one of the two edges was missing. By then kept may be set or w-b
        // already unlinked, so -1 does not mean an untouched mesh.
        if (link == nullptr || link->edge == nullptr) {
            return -1;
        }
        PrcMeshEdge* e = link->edge;
        if (e->lo == nullptr || e->hi == nullptr) {
            return -1;
        }
        if (e->lo == k1 && e->hi == k2) {
            kept = e;
        } else if (e->lo->index == d1->index && e->hi->index == d2->index) {
            if (previous == nullptr && link->next == nullptr) {
                return -1;
            }
            Unlink(w->edges, e);
            RemoveEdgeFromVertex(*b, e);
            RemoveSimplifierCandidate(candidates, e);
            removed = true;
            // Both orders in the list have an exit: this one when w-a came before w-b, the test
            // after the branches when it came later.
            if (kept != nullptr) {
                return 0;
            }
            // The first link now holds the next edge: it is looked at again,
            // so a kept edge that sat second is found. A later link was cut
            // out: go on with its predecessor's new successor.
            link = previous == nullptr ? link : previous->next;
            continue;
        }
        if (kept != nullptr && removed) {
            return 0;
        }
        previous = link;
        link = link->next;
    }
}

// Puts y in place of x in the edges of x's list, editing the records themselves. Nothing is added
// to y's list here, and x's list goes on naming these edges.
std::int32_t RetargetVertexEdges(PrcMeshVertex* x, PrcMeshEdge* const skip[4], PrcMeshVertex* y,
                                 PrcCandidateList* candidates) {
    if (x == nullptr || y == nullptr) {
        return -1;
    }
    // The skipped edges are passed over only as possible duplicates; when they are in x's list
    // they are retargeted like the others. A null skip means there are none.
    const auto skipped = [&](const PrcMeshEdge* e) {
        for (int i = 0; i < 4; ++i) {
            if (skip != nullptr && skip[i] == e) {
                return true;
            }
        }
        return false;
    };
    const auto duplicate = [&](PrcMeshVertex* at, PrcMeshEdge* e, PrcMeshVertex* lo, PrcMeshVertex* hi) {
        for (PrcEdgeLink* link = &at->edges; link != nullptr && link->edge != nullptr; link = link->next) {
            PrcMeshEdge* other = link->edge;
            if (other != e && !skipped(other) && other->lo == lo && other->hi == hi) {
                return true;
            }
        }
        return false;
    };
    for (PrcEdgeLink* link = &x->edges; link != nullptr && link->edge != nullptr; link = link->next) {
        PrcMeshEdge* e = link->edge;
        PrcMeshVertex* a = e->lo;
        PrcMeshVertex* b = e->hi;
        if (a == x && b != nullptr) {
            const auto yi = static_cast<std::int32_t>(y->index);
            const auto bi = static_cast<std::int32_t>(b->index);
            // The new end can reverse the order: with x 2 and y 9, edge (2, 5) becomes (5, 9).
            // When the far end has y's own index the edge is left as it was, since it would
            // otherwise join y to itself.
            if (yi < bi) {
                e->lo = y;
                e->hi = b;
            } else if (yi > bi) {
                e->lo = b;
                e->hi = y;
            }
            if (duplicate(b, e, y, b)) {
                RemoveEdgeFromVertex(*b, e);
                RemoveSimplifierCandidate(candidates, e);
            }
        } else if (b == x && a != nullptr) {
            const auto yi = static_cast<std::int32_t>(y->index);
            const auto ai = static_cast<std::int32_t>(a->index);
            if (yi < ai) {
                e->lo = y;
                e->hi = a;
            } else if (yi > ai) {
                e->lo = a;
                e->hi = y;
            }
            if (duplicate(a, e, a, y)) {
                RemoveEdgeFromVertex(*a, e);
            }
        }
    }
    return 0;
}
