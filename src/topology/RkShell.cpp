/*
 * Answers questions about a whole shell by walking its faces, their loops and their coedges.
 * Several methods do so through ForEachCoEdge, which raises on a null item. Faces and their
 * orientations are two parallel arrays, so whatever changes the length of one has to change the
 * other. ConnectCoEdges stores its answer in closed, and the methods here that edit the faces
 * leave that flag alone, so it has to run again after them. IsManifold builds on
 * MapCoEdgesToFaces, and BuildVertices on MapVertices.
 */
#include "topology/RkShell.h"

#include "base/RkTypeIds.h"
#include "base/util/PointerSet.h"
#include "rkgeom/core/RkStrongAssertFailed.h"
#include "topology/operations/RkItemSearch.h"
#include "topology/RkTopoContext.h"
#include "topology/operations/RkWalkPrefetch.h"

namespace {

using palvex::detail::NonNull;

std::uintptr_t Key(const void* item) { return reinterpret_cast<std::uintptr_t>(item); }

// Calls visit(face index, face, loop, coedge) in face, loop, coedge order.
template <typename Visit>
void ForEachCoEdge(const RkShell::FaceList& faces, Visit&& visit) {
    for (std::uint32_t i = 0; i < faces.size; ++i) {
        palvex::detail::PrefetchFacesAhead(faces, i, true);
        RkFace& face = NonNull(faces.data[i].GetPointer());
        for (std::uint32_t l = 0; l < face.Loops().size; ++l) {
            RkLoop& loop = NonNull(face.Loops().data[l].GetPointer());
            for (std::uint32_t k = 0; k < loop.CoEdges().size; ++k) {
                visit(i, face, loop, NonNull(loop.CoEdges().data[k].GetPointer()));
            }
        }
    }
}

}  // namespace

RkShell::~RkShell() = default;

RKG_DEFINE_KIND(RkShell, kRkShellType)

std::uint32_t RkShell::GetPRCType() const { return 150; }

void RkShell::Allocate(std::uint32_t count) {
    faces.Reserve(count);
    orientations.Reserve(count);
}

// Works from the end in both arrays: going from 5 to 3 removes entries 4 and 3. New entries are
// null faces with orientation 2, and a walk by ForEachCoEdge raises until SetFace has filled them.
void RkShell::SetFaceCount(std::uint32_t count) {
    Allocate(count);
    while (faces.size > count) {
        faces.RemoveAt(faces.size - 1);
        orientations.RemoveAt(orientations.size - 1);
    }
    while (faces.size < count) {
        faces.Append(RkgCountedPtr<RkFace>());
        orientations.Append(2);
    }
}

std::int32_t RkShell::SetFace(std::int32_t index, const RkgCountedPtr<RkFace>& face, std::uint8_t orientation) {
    // A negative index turns into a huge unsigned value, -1 into 4294967295, so the one test below
    // refuses it too.
    const auto slot = static_cast<std::uint32_t>(index);
    if (slot >= faces.size) {
        return -1;
    }
    faces.data[slot] = face;
    orientations.data[slot] = orientation;
    return 0;
}

std::int32_t RkShell::AddFace(const RkgCountedPtr<RkFace>& face, std::uint8_t orientation) {
    if (orientation > 2) {
        return -1;
    }
    faces.Append(face);
    orientations.Append(orientation);
    return 0;
}

void RkShell::ReserveFaces(std::uint32_t count) {
    faces.Reserve(count);
    orientations.Reserve(count);
}

// Walks twice, first to count so that the buckets can be sized once, then to fill. The map is not
// cleared first, and a coedge met in two faces keeps the index of the later one.
void RkShell::MapCoEdgesToFaces(RkMapPtrToPtr& map) const {
    std::size_t coedges = 0;
    ForEachCoEdge(faces, [&](std::uint32_t, RkFace&, RkLoop&, RkCoEdge&) { ++coedges; });
    palvex::detail::SizeBucketsFor(map, coedges);
    ForEachCoEdge(faces, [&](std::uint32_t face, RkFace&, RkLoop&, RkCoEdge& coedge) { map[Key(&coedge)] = face; });
}

std::int32_t RkShell::FindTopoItem(std::uint32_t kind, const RkTopoItem* item, RkTopoItem*& out,
                                   RkgArray<std::uint32_t>* path) {
    return palvex::detail::SearchLevel(
        this, kRkShellType, kRkFaceType, kind, item, out, faces, path,
        [&](RkFace& face, std::uint32_t asked, RkTopoItem*& answer) { return face.FindItem(asked, item, answer, path); });
}

std::int32_t RkShell::ConnectCoEdges() {
    // Closed when every coedge of a non-singular loop has a ring member among
    // the shell's coedges (those of every loop). A first pass checks every
    // item (a null one raises) and finds a coedge with no ring at all, which
    // settles it open; otherwise each ring is walked in place against a flat
    // set of the shell's coedges.
    std::size_t count = 0;
    bool lonely = false;
    // The walk goes on after lonely is set, so that a null item anywhere still raises; the loops
    // further down rely on that and dereference without a test.
    ForEachCoEdge(faces, [&](std::uint32_t, RkFace&, RkLoop& loop, RkCoEdge& coedge) {
        ++count;
        lonely = lonely || (coedge.GetNeighbour() == nullptr && !loop.IsSingular());
    });
    if (lonely) {
        closed = 0;
        return 0;
    }
    palvex::detail::PointerSet members;
    members.Reserve(count);
    ForEachCoEdge(faces, [&](std::uint32_t, RkFace&, RkLoop&, RkCoEdge& coedge) { members.Insert(&coedge); });
    for (std::uint32_t i = 0; i < faces.size; ++i) {
        const RkFace& face = *faces.data[i].GetPointer();
        for (std::uint32_t l = 0; l < face.Loops().size; ++l) {
            const RkLoop& loop = *face.Loops().data[l].GetPointer();
            if (loop.IsSingular()) {
                continue;
            }
            for (std::uint32_t k = 0; k < loop.CoEdges().size; ++k) {
                const RkCoEdge& coedge = *loop.CoEdges().data[k].GetPointer();
                bool joined = false;
                // Ends at null or back at the coedge, and the coedge itself does not count. A ring
                // of two whose other member belongs to another shell thus ends without a hit and
                // settles this shell as open.
                for (const RkCoEdge* member = coedge.GetNeighbour(); member != nullptr && member != &coedge;
                     member = member->GetNeighbour()) {
                    if (members.Contains(member)) {
                        joined = true;
                        break;
                    }
                }
                if (!joined) {
                    closed = 0;
                    return 0;
                }
            }
        }
    }
    // Also reached when there was nothing to test, as in a shell without faces.
    closed = 1;
    return 0;
}

std::int32_t RkShell::GetCoEdgesAtVertex(const RkVertex* vertex, RkgArray<RkCoEdge*>& out) const {
    out.Clear();
    if (vertex == nullptr) {
        return 20;
    }
    ForEachCoEdge(faces, [&](std::uint32_t, RkFace&, RkLoop&, RkCoEdge& coedge) {
        if (coedge.StartVertex().GetPointer() == vertex || coedge.EndVertex().GetPointer() == vertex) {
            out.Append(&coedge);
        }
    });
    return 0;
}

// Counts uses: each coedge once for itself and once for every neighbour in the shell that reports
// it. Two coedges on an edge end with 2 uses each. With three, the visits to the first two bring
// all to 2, and the third's visit to itself finds 2 already there, which is more than a manifold
// edge allows.
std::int32_t RkShell::IsManifold(std::uint8_t& manifold, RkgArray<RkCoEdge*>* offending, RkMapPtrToPtr* map) {
    manifold = 1;
    RkMapPtrToPtr local;
    RkMapPtrToPtr& faceOf = map != nullptr ? *map : local;
    faceOf.RemoveAll();
    MapCoEdgesToFaces(faceOf);
    if (faces.size == 1 && NonNull(faces.data[0].GetPointer()).Loops().size == 0) {
        return 0;
    }
    RkMapPtrToPtr uses;
    // ForEachCoEdge has no way to break off, so once this is set the remaining visits return at
    // once.
    bool stop = false;
    // Counts one more use; false when the walk is to stop.
    const auto count = [&](RkCoEdge* coedge) {
        std::uintptr_t& used = uses[Key(coedge)];
        if (used > 1) {
            manifold = 0;
            // Without a list the first offender settles the answer; with one the walk goes on to
            // collect them all, added to what the list already held.
            if (offending == nullptr) {
                return false;
            }
            offending->AppendUnique(coedge);
        }
        ++used;
        return true;
    };
    ForEachCoEdge(faces, [&](std::uint32_t, RkFace&, RkLoop&, RkCoEdge& coedge) {
        if (stop || !count(&coedge)) {
            stop = true;
            return;
        }
        RkgArray<RkgCountedPtr<RkCoEdge>> inShell;
        coedge.GetNeighboursInShell(*this, &faceOf, 0, inShell, nullptr);
        for (std::uint32_t i = 0; i < inShell.size && !stop; ++i) {
            stop = !count(inShell.data[i].GetPointer());
        }
    });
    return 0;
}

bool RkShell::FacesShareEdge(RkgCountedPtr<RkFace> first, RkgCountedPtr<RkFace> second, const RkShell* /*shell*/) {
    RkgArray<RkgCountedPtr<RkCoEdge>> ofFirst, ofSecond;
    NonNull(first.GetPointer()).GetCoEdges(ofFirst);
    NonNull(second.GetPointer()).GetCoEdges(ofSecond);
    for (std::uint32_t i = 0; i < ofFirst.size; ++i) {
        // Edges are compared by address, and a coedge without an edge matches nothing, not even
        // another without one.
        const RkEdge* const edge = ofFirst.data[i]->Edge().GetPointer();
        for (std::uint32_t k = 0; k < ofSecond.size; ++k) {
            if (edge != nullptr && ofSecond.data[k]->Edge().GetPointer() == edge) {
                return true;
            }
        }
    }
    return false;
}

// Record 0 is the template: its current content goes into the new record with only the status
// changed, so a report without one raises. The status comes back unchanged, which lets a caller
// report and answer in one step.
std::int32_t RkShell::ReportStatus(RkgArray<RkTopoCheckRecord>* report, std::int32_t status) {
    if (report == nullptr) {
        return status;
    }
    if (report->size == 0) {
        RaiseStrongAssert();
    }
    // A copy first: the append may move the storage record 0 lives in.
    RkTopoCheckRecord record = report->data[0];
    record.status = status;
    report->Append(record);
    return status;
}

std::int32_t RkShell::MapVertices(RkMapPtrToPtr& map) const {
    map.RemoveAll();
    std::uintptr_t next = 0;
    const auto number = [&](const RkgCountedPtr<RkVertex>& vertex) {
        std::uintptr_t ignored = 0;
        // Looked up first because 0 is a real number here and the value cannot show absence.
        // Coedges from A to B and B to C give A 0, B 1 and C 2.
        if (!vertex.IsNull() && !map.Lookup(Key(vertex.GetPointer()), ignored)) {
            map[Key(vertex.GetPointer())] = next++;
        }
    };
    ForEachCoEdge(faces, [&](std::uint32_t, RkFace&, RkLoop&, RkCoEdge& coedge) {
        number(coedge.StartVertex());
        number(coedge.EndVertex());
    });
    return 0;
}

std::int32_t RkShell::BuildVertices(const RkTopoContext* context) {
    // Taken once, before anything is added, so a vertex made during the walk does not count as
    // known.
    RkMapPtrToPtr present;
    MapVertices(present);
    const double tolerance = context != nullptr ? context->GetTolerance() : 0.001;
    constexpr double kParameterTolerance = 5e-9;
    std::int32_t status = 0;
    const auto known = [&](const RkgCountedPtr<RkVertex>& vertex) {
        std::uintptr_t ignored = 0;
        return !vertex.IsNull() && present.Lookup(Key(vertex.GetPointer()), ignored);
    };
    for (std::uint32_t i = 0; i < faces.size; ++i) {
        RkFace* const face = faces.data[i].GetPointer();
        if (face == nullptr) {
            continue;
        }
        const RkgSurface* const surface = face->Surface().GetPointer();
        for (std::uint32_t l = 0; l < face->Loops().size; ++l) {
            RkLoop& loop = NonNull(face->Loops().data[l].GetPointer());
            for (std::uint32_t k = 0; k < loop.CoEdges().size; ++k) {
                RkCoEdge& coedge = NonNull(loop.CoEdges().data[k].GetPointer());
                // Without an edge there is no end to give a vertex.
                if (coedge.Edge().IsNull()) {
                    continue;
                }
                // Both are fixed before either curve is tried: where a coedge has a 3D and a UV
                // curve, an end that is not known can get a point from each.
                const bool startKnown = known(coedge.StartVertex());
                const bool endKnown = known(coedge.EndVertex());
                if (startKnown && endKnown) {
                    continue;
                }
                if (!coedge.Curve3d().IsNull()) {
                    Point3 start, end;
                    if (coedge.GetEndPoints3d(start, end) == 0) {
                        if (!startKnown) {
                            coedge.AddStartPoint(start);
                        }
                        if (!endKnown) {
                            coedge.AddEndPoint(end);
                        }
                    }
                }
                const RkgCurve* const curveUV = coedge.CurveUV().GetPointer();
                if (curveUV == nullptr) {
                    continue;
                }
                if (coedge.GetOrientationUV() == 2) {
                    // A failure already noted as -1 outranks the 2, while a later failure replaces
                    // it.
                    if (status != -1) {
                        status = 2;
                    }
                    continue;
                }
                Interval range;
                curveUV->GetInterval(range);
                // Equal orientations mean that the UV curve runs with the edge, so the edge's
                // start lies at range.min. With UV orientation 1 and loop orientation 0 it lies at
                // range.max.
                const bool same = coedge.GetOrientationUV() == coedge.GetOrientationWithLoop();
                // The points of the UV curve at the edge's start and end.
                const auto pointAt = [&](double parameter, Point3& out) {
                    Point3 uv;
                    // A face without a surface fails here, which becomes -1 for an end that is not
                    // known.
                    if (surface == nullptr ||
                        curveUV->EvaluatePoint(parameter, &kParameterTolerance, 1, uv) != 0) {
                        return false;
                    }
                    return surface->Evaluate(Point2(uv.x, uv.y), 0, &tolerance, 1, &out) == 0;
                };
                Point3 start, end;
                const bool startDone = pointAt(same ? range.min : range.max, start);
                if (startDone && !startKnown) {
                    coedge.AddStartPoint(start);
                }
                if (!startDone && !startKnown) {
                    status = -1;
                    continue;
                }
                const bool endDone = pointAt(same ? range.max : range.min, end);
                if (endDone && !endKnown) {
                    coedge.AddEndPoint(end);
                } else if (!endDone && !endKnown) {
                    status = -1;
                }
            }
        }
    }
    return status;
}
