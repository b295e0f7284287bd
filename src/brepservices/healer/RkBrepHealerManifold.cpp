// Non-manifold data made manifold: edges split per shell and, within a
// shell, by the radial order of their faces; vertices copied per connex.

#include <cmath>
#include <unordered_map>
#include <vector>

#include "brepservices/healer/RkBrepHealer.h"
#include "brepservices/healer/RkHealerSteps.h"
#include "brepservices/healer/RkFlaggedItems.h"
#include "brepservices/healer/RkManifoldRepair.h"
#include "base/RkTypeIds.h"
#include "base/util/RkMapPtrToPtr.h"
#include "base/util/RkNumericHelpers.h"
#include "rkgeom/core/RkgVectorHelpers.h"
#include "topology/RkBrepData.h"
#include "topology/RkCoEdge.h"
#include "topology/RkConnex.h"
#include "topology/RkEdge.h"
#include "topology/RkFace.h"
#include "topology/RkLoop.h"
#include "topology/RkShell.h"
#include "topology/RkTopoContext.h"
#include "topology/RkVertex.h"

namespace {

using CoEdges = RkgArray<RkgCountedPtr<RkCoEdge>>;
using palvex::detail::FlaggedItems;

constexpr double kTwoPi = 6.283185307179586;
constexpr double kPi = 3.141592653589793;
// Compared with squared lengths, so it stands for a length of 1e-12.
constexpr double kSquaredLengthFloor = 1e-24;
// In radians, measured both from 0 and from pi: directions this close to parallel or opposite give
// no usable axis.
constexpr double kParallelAngle = 1e-12;

std::uintptr_t Key(const void* item) { return reinterpret_cast<std::uintptr_t>(item); }

using palvex::detail::ServesOthers;

// A new copy of the vertex, or null for none; the copy's status.
std::int32_t CopyVertex(const RkgCountedPtr<RkVertex>& vertex, RkgCountedPtr<RkVertex>& out) {
    out = nullptr;
    // A missing vertex is no error, so an edge without vertices gets a new edge without vertices.
    if (vertex.IsNull()) {
        return 0;
    }
    RkVertex* copy = nullptr;
    const std::int32_t status = vertex->CopyTopology(copy);
    // The copy is taken over before the status is looked at, so one made by a failing call is
    // released with its holder.
    out = copy;
    return status;
}

// The face of the shell holding the coedge (the first, as the shell's item
// search finds it) and its index; null when none holds it.
std::int32_t FindFace(RkShell& shell, FlaggedItems& flagged, const RkCoEdge& coedge, RkFace*& face,
                      std::uint32_t& index) {
    // On a miss the face is null and index is left unwritten, so callers must test the face before
    // using the index.
    face = nullptr;
    // The table answers when the flagged items offer one for this shell; otherwise the shell is
    // searched. Both ways report a missing coedge as status 0 with a null face.
    if (const auto* faces = flagged.FaceIndices(shell)) {
        const auto found = faces->find(&coedge);
        if (found != faces->end()) {
            index = found->second;
            face = shell.Faces().data[index].GetPointer();
        }
        return 0;
    }
    RkTopoItem* owner = nullptr;
    RkgArray<std::uint32_t> path;
    const std::int32_t status = shell.FindTopoItem(kRkFaceType, &coedge, owner, &path);
    if (status != 0) {
        return status;
    }
    if (owner != nullptr && path.size > 0) {
        // The path starts with the position in the shell's face list, which also serves to look up
        // the face's orientation.
        index = path.data[0];
        face = shell.Faces().data[index].GetPointer();
    }
    return 0;
}

// The first shell of the list holding the coedge and whether a later one
// holds it too; false when none does.
std::int32_t FindShells(const RkConnex::ShellList& shells, FlaggedItems& flagged, const RkCoEdge& coedge,
                        bool& found, std::uint32_t& first, bool& several) {
    found = false;
    several = false;
    // As in FindFace, a table replaces the search when there is one. The output first is written
    // only together with found.
    if (const auto* uses = flagged.ShellUses(shells)) {
        const auto at = uses->find(&coedge);
        if (at != uses->end()) {
            found = true;
            first = at->second.first;
            several = at->second.several;
        }
        return 0;
    }
    for (std::uint32_t s = 0; s < shells.size; ++s) {
        RkTopoItem* owner = nullptr;
        const std::int32_t status = shells.data[s]->FindTopoItem(kRkShellType, &coedge, owner, nullptr);
        if (status != 0) {
            return status;
        }
        if (owner == nullptr) {
            continue;
        }
        // A second holder settles the question, so the remaining shells are not searched.
        if (found) {
            several = true;
            return 0;
        }
        found = true;
        first = s;
    }
    return 0;
}

// Each edge end at the vertex takes the copy; both ends of a closed edge
// do, so that it keeps one vertex.
void ReplaceAtEnds(RkEdge& edge, const RkgCountedPtr<RkVertex>& vertex, const RkgCountedPtr<RkVertex>& copy) {
    const bool atStart = edge.StartVertex() == vertex;
    if (atStart) {
        edge.SetStartVertex(copy);
    }
    // The vertex is compared again after the start may have been rewritten. The caller must
    // therefore pass a pointer that is not the edge's own start slot, or this test would compare
    // with the copy.
    if (edge.EndVertex() == vertex) {
        edge.SetEndVertex(copy);
    }
}

// Every flagged vertex gets a copy per connex, set in the connex's edges. The
// plain form asks each connex for its edges for every vertex; the indexed
// one lists once which edges of which connex use each vertex, and copies
// only for connexes that use it (a copy nothing holds is let go at once in
// the plain form, so the topology is the same).
std::int32_t CopySharedVertices(const RkBrepData::ConnexList& connexes, FlaggedItems& flagged) {
    struct Use {
        std::uint32_t connex;
        RkEdge* edge;
    };
    std::unordered_map<const RkVertex*, std::vector<Use>> uses;
    // Holds the counted references behind the raw edge pointers in uses, so it has to live as long
    // as that table.
    std::vector<RkgArray<RkgCountedPtr<RkEdge>>> edgesOf;
    if (flagged.Indexed()) {
        edgesOf.resize(connexes.size);
        for (std::uint32_t c = 0; c < connexes.size; ++c) {
            if (const std::int32_t status = connexes.data[c]->GetEdges(edgesOf[c]); status != 0) {
                return status;
            }
            for (std::uint32_t e = 0; e < edgesOf[c].size; ++e) {
                RkEdge* const edge = edgesOf[c].data[e].GetPointer();
                const RkVertex* const start = edge->StartVertex().GetPointer();
                const RkVertex* const end = edge->EndVertex().GetPointer();
                if (start != nullptr) {
                    uses[start].push_back({c, edge});
                }
                // A closed edge is entered once, as ReplaceAtEnds changes both of its ends in one
                // call.
                if (end != nullptr && end != start) {
                    uses[end].push_back({c, edge});
                }
            }
        }
    }
    for (std::uint32_t k = 0; k < flagged.Size(); ++k) {
        RkTopoItem* const item = flagged.At(k);
        if (item == nullptr || !item->IsOfType(kRkVertexType)) {
            continue;
        }
        // Held here because clearing the flagged entry and replacing the edge ends may drop the
        // other references while the vertex is still being copied and compared.
        const RkgCountedPtr<RkVertex> vertex(static_cast<RkVertex*>(item));
        // The entry is emptied in place, so k can go on without skipping one.
        flagged.ClearAt(k);
        if (flagged.Indexed()) {
            const auto found = uses.find(vertex.GetPointer());
            if (found == uses.end()) {
                continue;
            }
            const std::vector<Use>& list = found->second;
            // Uses were entered connex by connex, so those of one connex form a run. Connexes 0,
            // 0, 2 give two copies: the first goes to both edges of connex 0, the second to the
            // edge of connex 2.
            for (std::size_t i = 0; i < list.size();) {
                RkgCountedPtr<RkVertex> copy;
                if (const std::int32_t status = CopyVertex(vertex, copy); status != 0) {
                    return status;
                }
                const std::uint32_t connex = list[i].connex;
                for (; i < list.size() && list[i].connex == connex; ++i) {
                    ReplaceAtEnds(*list[i].edge, vertex, copy);
                }
            }
            continue;
        }
        for (std::uint32_t c = 0; c < connexes.size; ++c) {
            RkgArray<RkgCountedPtr<RkEdge>> edges;
            if (const std::int32_t status = connexes.data[c]->GetEdges(edges); status != 0) {
                return status;
            }
            RkgCountedPtr<RkVertex> copy;
            // One copy per connex, made outside the edge loop so that edges meeting in the vertex
            // within a connex still meet afterwards.
            if (const std::int32_t status = CopyVertex(vertex, copy); status != 0) {
                return status;
            }
            for (std::uint32_t e = 0; e < edges.size; ++e) {
                ReplaceAtEnds(*edges.data[e], vertex, copy);
            }
        }
    }
    return 0;
}

// Works in three stages: each flagged coedge is assigned to a shell, each flagged ring is split
// until it is manifold, and flagged vertices are copied last. Edges come first because splitting
// them already gives edge ends new vertices. The result is 0 when nothing is flagged and -1 when
// the data serves others; an error further on returns at once and leaves the splits already done
// in place.
std::int32_t MakeManifoldWith(RkBrepData& data, std::uint32_t indexFrom) {
    if (ServesOthers(data)) {
        return -1;
    }
    RkgArray<RkTopoItemReference> offending;
    if (data.IsManifold(&offending)) {
        return 0;
    }
    FlaggedItems flagged(std::move(offending), indexFrom);

    // The shells of all connexes in one list; every shell number below is a position in it, not in
    // a connex.
    RkConnex::ShellList shells;
    const RkBrepData::ConnexList& connexes = data.Connexes();
    for (std::uint32_t c = 0; c < connexes.size; ++c) {
        const RkConnex::ShellList& own = palvex::detail::NonNull(connexes.data[c].GetPointer()).Shells();
        for (std::uint32_t s = 0; s < own.size; ++s) {
            shells.Append(own.data[s]);
        }
    }
    // Noted before any entry is removed, so the vertex stage runs only if the manifold test
    // flagged a vertex.
    bool anyVertex = false;
    for (std::uint32_t k = 0; k < flagged.Size(); ++k) {
        const RkTopoItem* const item = flagged.At(k);
        anyVertex = anyVertex || (item != nullptr && item->IsOfType(kRkVertexType));
    }

    // First pass: each flagged coedge's shell; one that two shells hold
    // (a face listed in both) is no edge split's business.
    RkgArray<std::uint32_t> shellOf;
    RkMapPtrToPtr coedgeSlot(10);
    // The header has no increment because RemoveAt brings the next entry to position k; the other
    // branches advance k themselves.
    for (std::uint32_t k = 0; k < flagged.Size();) {
        RkTopoItem* const item = flagged.At(k);
        if (item == nullptr || !item->IsOfType(kRkCoEdgeType)) {
            ++k;
            continue;
        }
        const RkCoEdge& coedge = static_cast<const RkCoEdge&>(*item);
        bool found = false;
        bool several = false;
        std::uint32_t first = 0;
        if (const std::int32_t status = FindShells(shells, flagged, coedge, found, first, several); status != 0) {
            return status;
        }
        // The coedge stays flagged but gets no slot, so the splitting loop passes over it.
        if (!found) {
            ++k;
            continue;
        }
        if (several) {
            flagged.RemoveAt(k);
            continue;
        }
        // The slot in the shell list of this coedge, kept apart from its
        // flagged position so that a coedge left alone cannot shift the others.
        coedgeSlot[Key(&coedge)] = shellOf.Append(first);
        ++k;
    }
    // False for a coedge without a slot: one that was not flagged, that no shell holds or that
    // several shells hold. Such ring members are left out of the splits.
    const auto slotOf = [&](const RkCoEdge* coedge, std::uint32_t& shell) {
        std::uintptr_t slot = 0;
        if (!coedgeSlot.Lookup(Key(coedge), slot)) {
            return false;
        }
        shell = shellOf.data[slot];
        return true;
    };

    const RkTopoContext* const context = data.TopoContext().GetPointer();
    const std::uint32_t shellCount = shells.size;
    // Signed, because an entry settled at position 0 takes k to -1 before the loop's increment
    // brings it back to 0.
    for (std::int32_t k = 0; k < static_cast<std::int32_t>(flagged.Size()); ++k) {
        RkTopoItem* const item = flagged.At(static_cast<std::uint32_t>(k));
        std::uint32_t s0 = 0;
        if (item == nullptr || !item->IsOfType(kRkCoEdgeType) || !slotOf(static_cast<RkCoEdge*>(item), s0)) {
            continue;
        }
        // The counted reference keeps the coedge alive once its flagged entry is removed.
        const RkgCountedPtr<RkCoEdge> c(static_cast<RkCoEdge*>(item));
        CoEdges ring;
        (void)c->GetNeighbours(ring);
        CoEdges others;
        RkgArray<std::uint32_t> othersShell;
        bool spansShells = false;
        for (std::uint32_t i = 0; i < ring.size; ++i) {
            std::uint32_t s = 0;
            if (slotOf(ring.data[i].GetPointer(), s)) {
                others.Append(ring.data[i]);
                othersShell.Append(s);
                // Decides between the two kinds of split. With c in shell 0 and others in shells 0
                // and 1, the edge is divided by shell first; only a ring within one shell is
                // sorted by angle.
                spansShells = spansShells || s != s0;
            }
        }
        // Two others and c make at least three coedges on one edge within a shell. The call adds c
        // to others, clears the ring's flagged entries and steps k back.
        if (!spansShells && others.size >= 2) {
            const std::int32_t status =
                RkBrepHealer::SplitNonManifoldEdge(*shells.data[s0], context, flagged, k, *c, others);
            if (status != 0) {
                return status;
            }
            continue;
        }
        if (!spansShells) {
            // Manifold now: settled.
            for (std::uint32_t i = 0; i < others.size; ++i) {
                flagged.Remove(others.data[i].GetPointer());
            }
            flagged.Remove(c.GetPointer());
            --k;
            continue;
        }
        // The ring spans shells: shell s0 keeps the edge, every other shell
        // gets one edge of its own for its coedges. The per-shell entries
        // belong to this ring only.
        others.Append(c);
        othersShell.Append(s0);
        std::vector<RkgCountedPtr<RkEdge>> newEdge(shellCount);
        std::vector<RkgCountedPtr<RkCoEdge>> firstOf(shellCount);
        std::vector<RkgCountedPtr<RkVertex>> oldStart(shellCount), oldEnd(shellCount);
        newEdge[s0] = c->Edge();
        // Kept separately because the coedges let go of the edge below, while its interval is
        // still needed for the new ones.
        const RkgCountedPtr<RkEdge> oldEdge = c->Edge();
        for (std::uint32_t j = 0; j < others.size; ++j) {
            RkCoEdge& e = *others.data[j];
            const std::uint32_t s = othersShell.data[j];
            if (firstOf[s].IsNull()) {
                firstOf[s] = others.data[j];
            }
            // Read before the coedge loses its edge, as these are the vertices that are replaced
            // around it afterwards.
            if (oldStart[s].IsNull()) {
                oldStart[s] = e.StartVertex();
            }
            if (oldEnd[s].IsNull()) {
                oldEnd[s] = e.EndVertex();
            }
            // Coedges of shell s0, c among them, keep edge and vertices; they are freed of the
            // others when those leave the ring.
            if (s == s0) {
                continue;
            }
            // Made once per shell, at its first coedge. If shell 1 has two coedges in the ring and
            // shell 2 has one, two new edges arise, each with its own vertex copies.
            if (newEdge[s].IsNull()) {
                RkgCountedPtr<RkEdge> edge(new RkEdge);
                const RkgCountedPtr<RkgCurve> curve = c->Curve3d();
                if (!curve.IsNull()) {
                    edge->SetCurve(curve.GetPointer());
                }
                if (!oldEdge.IsNull()) {
                    Interval range;
                    (void)edge->SetInterval(oldEdge->GetInterval(range));
                }
                RkgCountedPtr<RkVertex> start, end;
                if (const std::int32_t status = CopyVertex(c->StartVertex(), start); status != 0) {
                    return status;
                }
                if (const std::int32_t status = CopyVertex(c->EndVertex(), end); status != 0) {
                    return status;
                }
                edge->SetStartVertex(start);
                edge->SetEndVertex(end);
                newEdge[s] = edge;
            }
            (void)e.ClearNeighbours();
            (void)e.ClearEdge();
            if (&e == firstOf[s].GetPointer()) {
                (void)e.SetEdge(newEdge[s]);
            } else {
                // The first coedge of the shell came earlier in this loop and has the new edge by
                // now, so the later ones only need to join its ring.
                e.AddNeighbour(firstOf[s].GetPointer());
            }
        }
        // Runs after all rings are separated, so the walk round each vertex follows the new
        // connections. The new edges already carry the copies; this brings the adjoining edges of
        // the same shell to them.
        for (std::uint32_t s = 0; s < shellCount; ++s) {
            if (s != s0 && !firstOf[s].IsNull() && !newEdge[s].IsNull()) {
                RkBrepHealer::ReplaceVerticesAroundCoEdge(*firstOf[s], oldStart[s], oldEnd[s],
                                                          newEdge[s]->StartVertex(), newEdge[s]->EndVertex());
            }
        }
        // c now rings with its own shell only and is settled on the next look.
        --k;
    }

    if (anyVertex) {
        return CopySharedVertices(connexes, flagged);
    }
    return 0;
}

}  // namespace

namespace palvex::detail {

// Angle from a to b seen along the axis, positive by the right-hand rule. Both are first reduced
// to their parts across the axis: for axis (0, 0, 1), a = (1, 0, 5) becomes (1, 0, 0), and b = (0,
// 1, 0) then gives +pi/2, b = (0, -1, 0) gives -pi/2. The axis need not have unit length.
std::int32_t SignedAngleAroundAxis(const Point3& axis, const Point3& a, const Point3& b, double& angle) {
    angle = 0.0;
    const Point3 pa = Vector3Cross(Vector3Cross(axis, a), axis);
    // A direction along the axis, or a null axis, has no angle. The result is 0 with status 0,
    // which callers cannot tell from a true zero angle.
    if (Vector3Dot(pa, pa) < kSquaredLengthFloor) {
        return 0;
    }
    const Point3 pb = Vector3Cross(Vector3Cross(axis, b), axis);
    if (Vector3Dot(pb, pb) < kSquaredLengthFloor) {
        return 0;
    }
    double between = 0.0;
    if (const std::int32_t status = Vector3Angle(pa, pb, between); status != 0) {
        return status;
    }
    // Exactly opposite directions have a null cross product and so come out as +pi.
    angle = Vector3Dot(Vector3Cross(pa, pb), axis) < 0.0 ? -between : between;
    return 0;
}

// Same work as MakeManifold, but the caller chooses the value that the flagged list receives for
// its indexing.
std::int32_t MakeManifoldIndexedFrom(RkBrepData& data, std::uint32_t indexFrom) {
    return MakeManifoldWith(data, indexFrom);
}

}  // namespace palvex::detail

std::int32_t RkBrepHealer::MakeManifold(RkBrepData& data) {
    return MakeManifoldWith(data, FlaggedItems::kIndexFrom);
}

// Gives the edges round both ends of the coedge new vertices, touching only edge ends that still
// hold the old one. A new edge that already carries its copies is left as it is, while the edges
// adjoining it follow.
std::int32_t RkBrepHealer::ReplaceVerticesAroundCoEdge(RkCoEdge& coedge, const RkgCountedPtr<RkVertex>& oldStart,
                                                       const RkgCountedPtr<RkVertex>& oldEnd,
                                                       const RkgCountedPtr<RkVertex>& newStart,
                                                       const RkgCountedPtr<RkVertex>& newEnd) {
    // Held apart from the topology: a caller may hand in a vertex slot that
    // the replacement itself rewrites.
    const RkgCountedPtr<RkVertex> olds[2] = {oldStart, oldEnd};
    const RkgCountedPtr<RkVertex> news[2] = {newStart, newEnd};
    for (std::uint32_t side = 0; side < 2; ++side) {
        CoEdges around;
        RkgArray<std::uint8_t> flags;
        (void)GetCoEdgesAroundVertex(coedge, side == 1, around, flags);
        for (std::uint32_t i = 0; i < around.size; ++i) {
            // Both ends of a closed edge at the vertex move, so that it
            // keeps one vertex.
            if (RkEdge* const edge = around.data[i]->Edge().GetPointer()) {
                ReplaceAtEnds(*edge, olds[side], news[side]);
            }
        }
    }
    return 0;
}

// Splits an edge shared by three or more coedges of one shell into edges with two coedges each.
// Directions into the faces are taken near the edge's middle, sorted by angle round a common axis,
// and neighbours whose normals turn towards each other are paired. The caller passes others
// without coedge; it is appended here. The result is 200 when a face or a needed UV curve is
// missing and -1 when no axis can be found.
std::int32_t RkBrepHealer::SplitNonManifoldEdge(RkShell& shell, const RkTopoContext* context,
                                                palvex::detail::FlaggedItems& flagged, std::int32_t& position,
                                                RkCoEdge& coedge, CoEdges& others) {
    using palvex::detail::SignedAngleAroundAxis;
    // The edge every coedge shares now: the pairs' new edges copy it, so a
    // coedge paired before another pair is formed lends it nothing.
    const RkgCountedPtr<RkEdge> oldEdge = coedge.Edge();
    Interval range;
    if (!oldEdge.IsNull()) {
        oldEdge->GetInterval(range);
    }
    bool onCurve = false;
    double parameter = 0.0;
    const RkgCountedPtr<RkgCurve> curve = coedge.Curve3d();
    // An interval [0, 4] gives the parameter 2. An empty or inverted edge interval gives way to
    // the curve's own, and without a curve each coedge uses the middle of its UV curve.
    if (!oldEdge.IsNull() && range.max > range.min) {
        onCurve = true;
        parameter = 0.5 * range.min + 0.5 * range.max;
    } else if (!curve.IsNull()) {
        const Interval own = curve->GetInterval();
        onCurve = true;
        parameter = 0.5 * own.min + 0.5 * own.max;
    }

    // Put last, so index n - 1 is the coedge itself, while index 0, the reference for all angles,
    // is the first of the others.
    others.Append(RkgCountedPtr<RkCoEdge>(&coedge));
    const std::uint32_t n = others.size;
    std::vector<Point3> points(n), inFace(n), tangents(n), normals(n);
    for (std::uint32_t i = 0; i < n; ++i) {
        const RkCoEdge& e = *others.data[i];
        RkFace* face = nullptr;
        std::uint32_t faceIndex = 0;
        if (const std::int32_t status = FindFace(shell, flagged, e, face, faceIndex); status != 0) {
            return status;
        }
        if (face == nullptr) {
            return 200;
        }
        double t = parameter;
        if (!onCurve) {
            if (e.CurveUV().IsNull()) {
                return 200;
            }
            const Interval own = e.CurveUV()->GetInterval();
            t = 0.5 * own.min + 0.5 * own.max;
        }
        // The face's orientation in the shell goes into the evaluation, so that the normals
        // compared below refer to the shell and not to the bare surfaces.
        const std::uint8_t sense = shell.FaceOrientations().data[faceIndex];
        if (const std::int32_t status = e.EvaluateDirectionIntoFace(context, &sense, t, 0, points[i], inFace[i],
                                                                     &tangents[i], &normals[i]);
            status != 0) {
            return status;
        }
    }

    // The axis from two in-face directions that span a plane: an opposite
    // pair spans none, and around a null axis every angle would read 0.
    Point3 axis(0, 0, 0);
    bool haveAxis = false;
    for (std::uint32_t i = 1; i < n && !haveAxis; ++i) {
        double angle = 0.0;
        if (Vector3Angle(inFace[0], inFace[i], angle) != 0) {
            continue;
        }
        // Rejects directions almost parallel or opposite to the first. For directions at 0, 180
        // and 90 degrees the second is passed over and the third gives the axis.
        if (std::fabs(angle) >= kParallelAngle && std::fabs(kPi - angle) >= kParallelAngle) {
            axis = Vector3Cross(inFace[0], inFace[i]);
            haveAxis = true;
        }
    }
    // Takes back the append, so others is as the caller passed it, and no edge or coedge has been
    // changed yet.
    if (!haveAxis) {
        others.RemoveAt(n - 1);
        return -1;
    }
    double turn = 0.0;
    if (const std::int32_t status = SignedAngleAroundAxis(axis, inFace[0], normals[0], turn); status != 0) {
        return status;
    }
    // The axis is turned so that the first face's normal does not turn back. Angles and turn signs
    // from here on are measured against this direction.
    if (turn < 0.0) {
        axis = Vector3Scale(axis, -1.0);
    }

    // Radial order; a tie goes before the one placed when its normal turns
    // back, after it otherwise.
    RkgArray<std::uint32_t> order;
    RkgArray<double> angles;
    // The reference starts the order at angle 0; angles stays parallel to order through every
    // insertion.
    order.Append(0);
    angles.Append(0.0);
    for (std::uint32_t i = 1; i < n; ++i) {
        double a = 0.0;
        if (const std::int32_t status = SignedAngleAroundAxis(axis, inFace[0], inFace[i], a); status != 0) {
            return status;
        }
        // Brings all angles to one full turn from the reference: -1.571 becomes 4.712 and sorts
        // after 3.142.
        if (a < 0.0) {
            a += kTwoPi;
        }
        bool placed = false;
        for (std::uint32_t p = 0; p < order.size && !placed; ++p) {
            // Inserts before the first larger angle. With 0 and 3.1 in place, 1.6 goes between
            // them.
            if (angles.data[p] > a) {
                order.InsertAt(p, i);
                angles.InsertAt(p, a);
                placed = true;
            } else if (AreDoublesEqual(angles.data[p], a)) {
                double t = 0.0;
                if (const std::int32_t status = SignedAngleAroundAxis(axis, inFace[i], normals[i], t); status != 0) {
                    return status;
                }
                // Equal angles mean faces that lie on each other at this edge, so only the side
                // their normals turn to can order them.
                const std::uint32_t at = t < 0.0 ? p : p + 1;
                order.InsertAt(at, i);
                angles.InsertAt(at, a);
                placed = true;
            }
        }
        if (!placed) {
            order.Append(i);
            angles.Append(a);
        }
    }

    // Taken before any pair is formed; without an old edge both are null, and so are the copies
    // made from them.
    const RkgCountedPtr<RkVertex> oldStart = oldEdge.IsNull() ? RkgCountedPtr<RkVertex>() : oldEdge->StartVertex();
    const RkgCountedPtr<RkVertex> oldEnd = oldEdge.IsNull() ? RkgCountedPtr<RkVertex>() : oldEdge->EndVertex();
    std::uint32_t count = order.size;
    // Stops at two coedges, because the last two form a manifold pair and keep the old edge.
    for (std::uint32_t p = 0; p < count && count > 2; ++p) {
        const std::uint32_t x = order.data[p];
        double t = 0.0;
        if (const std::int32_t status = SignedAngleAroundAxis(axis, inFace[x], normals[x], t); status != 0) {
            return status;
        }
        std::uint32_t q;
        // The normal's turn decides on which side the partner lies: after x when it turns back,
        // before x otherwise. Four faces at 0, 90, 180 and 270 degrees with turns +, -, +, - start
        // at p = 0 with q = 3; that pair gets a new edge, and the faces at 90 and 180 keep the old
        // one.
        if (t < 0.0) {
            // At the last position there is no next entry, so q stays at p; the product of a
            // negative turn with itself is positive and the test below passes over it.
            q = p + 1 < count ? p + 1 : p;
        } else {
            q = p > 0 ? p - 1 : count - 1;
        }
        const std::uint32_t y = order.data[q];
        double u = 0.0;
        if (const std::int32_t status = SignedAngleAroundAxis(axis, inFace[y], normals[y], u); status != 0) {
            return status;
        }
        // Equal signs mean normals that turn the same way, so the two faces do not bound a common
        // region. A product of 0 is accepted as a pair.
        if (t * u > 0.0) {
            continue;
        }
        RkCoEdge& ci = *others.data[x];
        RkCoEdge& cj = *others.data[y];
        RkgCountedPtr<RkEdge> edge(new RkEdge);
        if (!curve.IsNull()) {
            // Every pair gets its own clone of the curve, taken from the one read at the
            // beginning.
            RkgCountedPtr<RkgCurve> copy;
            if (const std::int32_t status = curve->Clone(copy); status != 0) {
                return status;
            }
            edge->SetCurve(copy.GetPointer());
        }
        RkgCountedPtr<RkVertex> start, end;
        if (const std::int32_t status = CopyVertex(oldStart, start); status != 0) {
            return status;
        }
        if (const std::int32_t status = CopyVertex(oldEnd, end); status != 0) {
            return status;
        }
        edge->SetStartVertex(start);
        edge->SetEndVertex(end);
        if (!oldEdge.IsNull()) {
            Interval interval;
            (void)edge->SetInterval(oldEdge->GetInterval(interval));
        }
        (void)ci.ClearNeighbours();
        (void)cj.ClearNeighbours();
        // Both coedges have left the old ring by now, so the new ring holds just these two; the
        // edge is then set through ci alone.
        ci.AddNeighbour(&cj);
        (void)ci.ClearEdge();
        (void)ci.SetEdge(edge);
        // The new edge has its vertex copies already; this call carries them over to the edges
        // next to it, so that the loops still meet there.
        ReplaceVerticesAroundCoEdge(ci, oldStart, oldEnd, edge->StartVertex(), edge->EndVertex());
        // The larger position goes first, since removing the smaller one would shift it. For p = 0
        // and q = 3, entry 3 goes, then entry 0.
        order.RemoveAt(p > q ? p : q);
        order.RemoveAt(p > q ? q : p);
        count = order.size;
    }

    // Covers the two coedges left on the old edge as well, so none of this ring is taken up again.
    for (std::uint32_t i = 0; i < n; ++i) {
        flagged.Remove(others.data[i].GetPointer());
    }
    // The entry at this position is gone, so the caller's increment must land on the same position
    // to reach the one that followed.
    --position;
    return 0;
}
