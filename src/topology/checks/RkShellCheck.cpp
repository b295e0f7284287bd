// The shell-level check with its repair of loop orientations, the face
// connectivity test and the propagation of face orientations across edges.
// Every derivation solves one rule: in a consistently oriented shell the two
// coedges of a manifold edge run opposite ways, so the exclusive-or of the
// three orientation bits of each (with loop, loop with surface, face with
// shell) is 1 over the pair.

#include <cmath>
#include <limits>
#include <vector>

#include "base/RkTypeIds.h"
#include "rkgeom/core/RkStrongAssertFailed.h"
#include "rkgeom/operations/RkgGeometryTools.h"
#include "topology/checks/RkCheckWalk.h"
#include "topology/RkCoEdgeRing.h"
#include "topology/RkShell.h"
#include "topology/RkTopoContext.h"

namespace {

using palvex::detail::NonNull;

std::uintptr_t Key(const void* item) { return reinterpret_cast<std::uintptr_t>(item); }

bool FaceHasUnknownLoop(const RkFace& face) {
    for (std::uint32_t l = 0; l < face.Loops().size; ++l) {
        // An orientation byte of 2 means unknown; 0 and 1 are the two known directions.
        if (NonNull(face.Loops().data[l].GetPointer()).GetOrientationWithSurface() == 2) {
            return true;
        }
    }
    return false;
}

// Given 2, this makes the whole face unknown, which is what sends it through
// DeriveLoopOrientations again.
void SetAllLoops(RkFace& face, std::uint8_t orientation) {
    for (std::uint32_t l = 0; l < face.Loops().size; ++l) {
        NonNull(face.Loops().data[l].GetPointer()).SetOrientationWithSurface(orientation);
    }
}

// Calls visit(coedge) for every coedge of the face.
template <typename Visit>
void ForEachCoEdgeOfFace(const RkFace& face, Visit&& visit) {
    for (std::uint32_t l = 0; l < face.Loops().size; ++l) {
        const RkLoop& loop = NonNull(face.Loops().data[l].GetPointer());
        for (std::uint32_t c = 0; c < loop.CoEdges().size; ++c) {
            visit(NonNull(loop.CoEdges().data[c].GetPointer()));
        }
    }
}

}  // namespace

// Gives the second face's byte from the first one's. From face 1 with loops 1 and 1, senses 1 and
// 0 give 1, and senses 1 and 1 give 0. The inputs must be known: a face byte of 2 that is flipped
// would come out as 1, and a 2 among the others is compared like any value.
std::uint8_t PropagateFaceOrientation(std::uint8_t face, std::array<std::uint8_t, 2> coedges,
                                      std::array<std::uint8_t, 2> loops) {
    const bool coedgesDiffer = coedges[0] != coedges[1];
    const bool loopsEqual = loops[0] == loops[1];
    if (coedgesDiffer != loopsEqual) {
        return face == 1 ? 0 : 1;
    }
    return face;
}

// Floods the shell from face 0 across shared edges and answers 21 when a face is not reached. The
// marks are left in visited when the caller passes it.
std::int32_t RkShell::CheckConnectivity(const RkMapPtrToPtr& faceIndices, RkgArray<std::uint8_t>* visited) {
    // With no face or one there is nothing to connect; visited is then not even cleared.
    if (faces.size < 2) {
        return 0;
    }
    RkgArray<std::uint8_t> local;
    RkgArray<std::uint8_t>& marks = visited != nullptr ? *visited : local;
    marks.Clear();
    for (std::uint32_t i = 0; i < faces.size; ++i) {
        marks.Append(0);
    }
    std::vector<std::uint32_t> stack{0};
    marks.data[0] = 1;
    while (!stack.empty()) {
        const std::uint32_t current = stack.back();
        stack.pop_back();
        const RkFace* const face = faces.data[current].GetPointer();
        // A null entry leads nowhere, and the final loop does not count it as unreached.
        if (face == nullptr) {
            continue;
        }
        ForEachCoEdgeOfFace(*face, [&](const RkCoEdge& coedge) {
            RkCoEdge* neighbour = nullptr;
            if (palvex::detail::RingMembersInShell(coedge, *this, faceIndices, 1, neighbour) == 0) {
                return;
            }
            std::uintptr_t index = 0;
            if (faceIndices.Lookup(Key(neighbour), index) && index < faces.size && marks.data[index] == 0) {
                // Marked when pushed, not when popped, so a face with several shared edges enters
                // the stack once.
                marks.data[index] = 1;
                stack.push_back(static_cast<std::uint32_t>(index));
            }
        });
    }
    for (std::uint32_t i = 0; i < faces.size; ++i) {
        if (marks.data[i] == 0 && !faces.data[i].IsNull()) {
            return 21;
        }
    }
    return 0;
}

// Sets each loop from the first coedge that has exactly one neighbour in the shell and whose
// neighbour's loop is known. Loops that already had a byte are derived anew as well. Answers 0
// only when no loop of the face is left unknown.
std::int32_t RkShell::DeriveLoopOrientations(std::int32_t faceIndex) {
    RkFace& face = NonNull(faces[faceIndex].GetPointer());
    const std::uint8_t own = orientations[faceIndex];
    std::int32_t result = 0;
    for (std::uint32_t l = 0; l < face.Loops().size; ++l) {
        RkLoop& loop = NonNull(face.Loops().data[l].GetPointer());
        for (std::uint32_t c = 0; c < loop.CoEdges().size; ++c) {
            const RkCoEdge& coedge = NonNull(loop.CoEdges().data[c].GetPointer());
            RkgArray<RkgCountedPtr<RkCoEdge>> neighbours;
            coedge.GetNeighboursInShell(*this, nullptr, 0, neighbours, nullptr);
            // A border has no partner and an edge with more than two coedges no unique one, so
            // neither can decide the loop.
            if (neighbours.size != 1) {
                continue;
            }
            const RkCoEdge& neighbour = *neighbours.data[0];
            const RkLoop* const otherLoop = neighbour.GetLoop();
            if (otherLoop == nullptr) {
                return -1;
            }
            const std::uint8_t otherLoopByte = otherLoop->GetOrientationWithSurface();
            // This neighbour may get its byte in a later round; until then another coedge of the
            // loop has to serve.
            if (otherLoopByte == 2) {
                continue;
            }
            // The map would name the last face listing the neighbour; the
            // search names the first, as every other level does.
            RkTopoItem* found = nullptr;
            RkgArray<std::uint32_t> path;
            FindTopoItem(kRkFaceType, &neighbour, found, &path);
            if (path.size == 0 || path.data[0] >= faces.size) {
                return -1;
            }
            const std::uint8_t otherFace = orientations.data[path.data[0]];
            // Solves the pair rule for this loop. With both faces 1 and the other loop 1, s is
            // true: equal senses give the loop 0, and different senses give it 1.
            const bool s = (own == otherFace) == (otherLoopByte == 1);
            const bool sensesEqual = coedge.GetOrientationWithLoop() == neighbour.GetOrientationWithLoop();
            loop.SetOrientationWithSurface(s != sensesEqual ? 1 : 0);
            break;
        }
        if (loop.GetOrientationWithSurface() == 2) {
            result = -1;
        }
    }
    return result;
}

// Tests connectivity, then every face. With the repair bit, failing faces get their loop
// orientations computed again, and all faces are checked a second time if that changed something.
std::int32_t RkShell::CheckValidity(RkTopoContext* context, std::uint8_t flags,
                                    RkgArray<RkTopoCheckRecord>* report) {
    RkMapPtrToPtr faceIndices;
    MapCoEdgesToFaces(faceIndices);
    // Whether the faces are held to the closed rule depends on this shell's own closed field, not
    // on the bit the caller passed in.
    std::uint8_t faceFlags = static_cast<std::uint8_t>(flags & ~RkTopoCheckFlags::kClosedShell);
    if (closed != 0) {
        faceFlags |= RkTopoCheckFlags::kClosedShell;
    }
    faceFlags |= RkTopoCheckFlags::kInShell;

    const std::int32_t connected = CheckConnectivity(faceIndices);
    // A shell in several pieces is answered at once: no face is checked and no loop repaired.
    if (connected != 0) {
        return ReportStatus(report, connected);
    }
    // One face's check with its orientation byte: a byte out of range fails
    // (also on the second check, so a repair never hides it), an unknown
    // byte on a passing face is 5.
    const auto checkFace = [&](std::uint32_t i) {
        std::int32_t status =
            NonNull(faces.data[i].GetPointer()).CheckValidity(context, this, &faceIndices, faceFlags, report);
        const std::uint8_t byte = orientations.data[i];
        // The byte is judged after the face's own check and replaces its status, so an
        // out-of-range byte shows even on a face that passed.
        if (byte > 2) {
            status = ReportStatus(report, -1);
        } else if (byte == 2 && (status == 0 || status == 6)) {
            status = ReportStatus(report, 5);
        }
        return status;
    };
    std::vector<std::uint32_t> bad;
    // The shell checks every face, whatever the stop-early bit says.
    const std::int32_t merged =
        palvex::detail::CheckChildren(faces.size, 0, report, &RkTopoCheckRecord::face, [&](std::uint32_t i) {
            const std::int32_t status = checkFace(i);
            if (status != 0) {
                bad.push_back(i);
            }
            return status;
        });
    // New loop orientations are tried for the remaining statuses, such as 2. A merged -1 or 6 is
    // returned as it is.
    if ((flags & RkTopoCheckFlags::kRepair) == 0 || merged == 0 || merged == -1 || merged == 6) {
        return merged;
    }

    // Loop orientations from the polygons; a group of failing faces on
    // shared edges whose loops did not change gives up the loops of its
    // smallest face, to be derived from the others.
    bool shellChanged = false;
    // Both lists run parallel to bad: with bad holding 3 and 7, measure[1] belongs to face 7. The
    // largest double stands for a face without a measure, as when there is no context.
    std::vector<bool> changed(bad.size(), false);
    std::vector<double> measure(bad.size(), std::numeric_limits<double>::max());
    for (std::size_t k = 0; k < bad.size(); ++k) {
        RkFace& face = NonNull(faces.data[bad[k]].GetPointer());
        bool faceChanged = false;
        if (context != nullptr) {
            face.ComputeLoopOrientations(*context, faceChanged, 0, &measure[k]);
        }
        changed[k] = faceChanged;
        // An unknown loop counts as a change too, so the second check runs even if that loop
        // cannot be derived later.
        if (faceChanged || FaceHasUnknownLoop(face)) {
            shellChanged = true;
        }
    }
    std::vector<bool> grouped(bad.size(), false);
    for (std::size_t first = 0; first < bad.size(); ++first) {
        if (grouped[first]) {
            continue;
        }
        std::vector<std::size_t> group{first};
        grouped[first] = true;
        // The group grows while it is walked, so it is indexed; an iterator would not survive
        // push_back. If A touches B and B touches C, the group goes from A to A, B and then to A,
        // B, C, although A and C share no edge.
        for (std::size_t m = 0; m < group.size(); ++m) {
            for (std::size_t k = 0; k < bad.size(); ++k) {
                if (!grouped[k] && FacesShareEdge(faces.data[bad[group[m]]], faces.data[bad[k]], this)) {
                    grouped[k] = true;
                    group.push_back(k);
                }
            }
        }
        std::size_t unchanged = 0;
        for (const std::size_t k : group) {
            unchanged += changed[k] ? 0 : 1;
        }
        // A group of three with two changed faces has one unchanged and is left alone; it takes
        // two unchanged faces before one gives up its loops.
        if (group.size() < 2 || unchanged < 2) {
            continue;
        }
        double kept = std::numeric_limits<double>::max();
        const std::size_t none = bad.size();
        std::size_t chosen = none;
        for (const std::size_t k : group) {
            if (measure[k] < kept) {
                chosen = k;
                kept = std::fabs(measure[k]);
            }
        }
        // Nothing is chosen when all measures of the group still hold the largest double.
        if (chosen != none) {
            SetAllLoops(NonNull(faces.data[bad[chosen]].GetPointer()), 2);
        }
    }
    // Repeated because a loop set in one round can be the known neighbour another face was waiting
    // for. Progress means a face has no unknown loop left, and no loop goes back to 2 here, so the
    // rounds come to an end.
    for (;;) {
        bool progress = false, pending = false;
        for (const std::uint32_t i : bad) {
            if (!FaceHasUnknownLoop(NonNull(faces.data[i].GetPointer()))) {
                continue;
            }
            if (DeriveLoopOrientations(static_cast<std::int32_t>(i)) == 0) {
                progress = shellChanged = true;
            } else {
                pending = true;
            }
        }
        if (!progress || !pending) {
            break;
        }
    }
    // With no loop touched a second check could say nothing new, so the first result stands.
    if (!shellChanged) {
        return merged;
    }
    // All faces are checked again, not just the bad ones, since a changed loop can now conflict
    // with a neighbour that passed before.
    return palvex::detail::CheckChildren(faces.size, 0, report, &RkTopoCheckRecord::face,
                                         [&](std::uint32_t i) { return checkFace(i); });
}

// Keeps one known face byte as seed and spreads it across shared edges until nothing changes, then
// seeds the next face not reached. Answers 0 when every face has a byte, and -1 on an unknown
// sense or loop or on a coedge that fails its check; the bytes set so far then stay.
std::int32_t RkShell::ComputeCoEdgeOrientations(const RkTopoContext* context) {
    RkMapPtrToPtr faceIndices, faceOfObject;
    MapCoEdgesToFaces(faceIndices);
    for (std::uint32_t i = 0; i < faces.size; ++i) {
        // A face listed twice keeps its last index here, so looking a face up by its object leads
        // to one entry.
        faceOfObject[Key(faces.data[i].GetPointer())] = i;
    }
    // Copied before the bytes are cleared, because later seeds are taken from what the shell held
    // on entry.
    const RkgArray<std::uint8_t> given = orientations;
    bool known = false;
    // Keeps the first known byte and clears those after it: 2, 0, 1, 1 becomes 2, 0, 2, 2.
    for (std::uint32_t i = 0; i < orientations.size; ++i) {
        if (known) {
            orientations.data[i] = 2;
        } else if (orientations.data[i] != 2) {
            known = true;
        }
    }
    if (!known && orientations.size > 0) {
        orientations.data[0] = 1;
    }
    std::uint8_t flags = RkTopoCheckFlags::kRepair | RkTopoCheckFlags::kInShell;
    if (closed != 0) {
        flags |= RkTopoCheckFlags::kClosedShell;
    }
    for (;;) {
        bool setAFace = true;
        // A face set at a lower index than i has been passed already in this sweep, so another
        // sweep is needed to spread from it.
        while (setAFace) {
            setAFace = false;
            for (std::uint32_t i = 0; i < faces.size; ++i) {
                if (orientations.data[i] == 2) {
                    continue;
                }
                const RkFace& face = NonNull(faces.data[i].GetPointer());
                for (std::uint32_t l = 0; l < face.Loops().size; ++l) {
                    const RkLoop& loop = NonNull(face.Loops().data[l].GetPointer());
                    for (std::uint32_t c = 0; c < loop.CoEdges().size; ++c) {
                        RkCoEdge& coedge = NonNull(loop.CoEdges().data[c].GetPointer());
                        const RkCoEdge* const neighbour = coedge.GetNeighbour();
                        std::uintptr_t j = 0, j2 = 0;
                        // Passes over borders, neighbours outside this shell and seams, where both
                        // coedges belong to the same face and say nothing about another.
                        if (neighbour == nullptr || neighbour->GetLoop() == nullptr ||
                            !faceIndices.Lookup(Key(neighbour), j) || j >= faces.size ||
                            !faceOfObject.Lookup(Key(faces.data[j].GetPointer()), j2) || j2 == i) {
                            continue;
                        }
                        if (orientations.data[j2] == 2) {
                            const std::array<std::uint8_t, 2> senses = {coedge.GetOrientationWithLoop(),
                                                                        neighbour->GetOrientationWithLoop()};
                            const std::array<std::uint8_t, 2> loopBytes = {
                                loop.GetOrientationWithSurface(), neighbour->GetLoop()->GetOrientationWithSurface()};
                            // Tested first, as PropagateFaceOrientation would compare a 2 like a
                            // known byte and return a wrong direction.
                            if (senses[0] == 2 || senses[1] == 2 || loopBytes[0] == 2 || loopBytes[1] == 2) {
                                return -1;
                            }
                            orientations.data[j2] = PropagateFaceOrientation(orientations.data[i], senses, loopBytes);
                            setAFace = true;
                        } else {
                            // With both faces known nothing is spread; the coedge's check decides
                            // whether the two agree, and may repair it. A 6 concerns curve ends,
                            // not orientation, and is let through.
                            const std::int32_t status =
                                coedge.CheckValidity(context, this, &faceIndices, flags, nullptr);
                            if (status != 0 && status != 6) {
                                return -1;
                            }
                        }
                    }
                }
            }
        }
        // A byte still unknown now belongs to a face the spreading did not reach, for instance one
        // in a separate piece of the shell.
        std::uint32_t unknown = 0;
        while (unknown < orientations.size && orientations.data[unknown] != 2) {
            ++unknown;
        }
        if (unknown == orientations.size) {
            return 0;
        }
        // The face's byte from entry is used if it had one, else 1. For three unconnected faces
        // given as 1, 2, 0 the rounds end with 1, 1, 0. Each round settles at least one face, so
        // the outer loop ends.
        orientations.data[unknown] = given.data[unknown] != 2 ? given.data[unknown] : 1;
    }
}
