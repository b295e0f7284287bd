// The validity check with its repairs, loop orientations inverted where that
// cures their coedges, and the orientation bytes written out as text.

#include <cstdio>

#include "brepservices/healer/RkBrepHealer.h"
#include "brepservices/healer/RkHealerSteps.h"
#include "base/util/RkMapPtrToPtr.h"
#include "topology/RkBrepData.h"
#include "topology/RkCoEdge.h"
#include "topology/RkConnex.h"
#include "topology/RkFace.h"
#include "topology/RkLoop.h"
#include "topology/RkShell.h"
#include "topology/RkTopoContext.h"

namespace {

// Checks a body and tries the repair that the check's status calls for, flips loop senses, and
// prints orientations. CheckAndRepair and InvertLoopOrientations first refuse a body for which
// ServesOthers holds. CheckStep turns the status into a step, rebuilding vertices or computing
// coedge orientations, and lets a later check decide the result. InvertLoopOrientations works
// apart from that: it flips a loop on trial and keeps the flip only if the loop's coedges then
// pass. DumpBrepOrientation reads the body and changes nothing in it.
constexpr std::uint8_t kCheckOnly = 0;
constexpr std::uint8_t kMarkModified = 4;
constexpr std::uint8_t kNeighbourTest = 8;
constexpr std::uint8_t kClosedShell = 16;
// The coedge status that InvertLoopOrientations takes as a sign that the whole loop has the wrong
// sense.
constexpr std::int32_t kReversed = 2;

using palvex::detail::ServesOthers;

// Turns any non-zero status into -1, even the 6 that CheckStep accepts.
std::int32_t FinalCheck(RkBrepData& data) { return data.CheckValidity(kMarkModified) == 0 ? 0 : -1; }

// Whether some shell holds a face of unknown sense.
bool HasUnknownFaceSense(const RkBrepData& data) {
    const RkBrepData::ConnexList& connexes = data.Connexes();
    for (std::uint32_t c = 0; c < connexes.size; ++c) {
        const RkConnex::ShellList& shells = connexes.data[c]->Shells();
        for (std::uint32_t s = 0; s < shells.size; ++s) {
            const RkgArray<std::uint8_t>& senses = shells.data[s]->FaceOrientations();
            for (std::uint32_t f = 0; f < senses.size; ++f) {
                // 0 and 1 are the known senses, so a single 2 settles the answer.
                if (senses.data[f] == 2) {
                    return true;
                }
            }
        }
    }
    return false;
}

// Statuses 0 and 6 need no repair, and -1 and 3 are handed back unchanged. retried says that the
// vertices were already rebuilt once, which limits the recursion to one level.
std::int32_t CheckStep(RkBrepData& data, bool retried) {
    const std::int32_t status = static_cast<std::int32_t>(data.CheckValidity(kCheckOnly));
    switch (status) {
        case 0:
        case 6: return 0;
        case -1:
        case 3: return status;
        case 1: {
            // A rebuild can bring another status to light, so the whole step runs once more: 1
            // followed by 5 goes on to compute orientations. Status 1 twice in a row rebuilds
            // twice and ends in FinalCheck.
            if (const std::int32_t built = data.BuildVertices(); built != 0) {
                return built;
            }
            // After a second rebuild the check decides, not the attempt.
            return retried ? FinalCheck(data) : CheckStep(data, true);
        }
        case 2:
        case 4: {
            // A face of unknown sense beside known ones fails its neighbours'
            // coedge checks (2), not the face status 5: its sense comes from
            // them all the same.
            if (HasUnknownFaceSense(data)) {
                if (const std::int32_t oriented = data.ComputeCoEdgeOrientations(); oriented != 0) {
                    return oriented;
                }
                return FinalCheck(data);
            }
            const RkTopoContext* const context = data.TopoContext().GetPointer();
            // With no unknown sense to resolve, this branch goes on only for a context with
            // behaviour bit 0 set.
            if (context == nullptr || (context->Behaviour() & 1) == 0) {
                return -1;
            }
            // The check under this flag may report 5 where the first one gave 2 or 4, and only
            // then are orientations computed. Either way FinalCheck has the last word.
            if (data.CheckValidity(kMarkModified) == 5) {
                if (const std::int32_t oriented = data.ComputeCoEdgeOrientations(); oriented != 0) {
                    return oriented;
                }
            }
            return FinalCheck(data);
        }
        case 5: {
            if (const std::int32_t oriented = data.ComputeCoEdgeOrientations(); oriented != 0) {
                return oriented;
            }
            return FinalCheck(data);
        }
        default: return -1;
    }
}

const char* Flag(std::uint8_t value) { return value == 0 ? "FALSE" : value == 1 ? "TRUE" : "UNKNOWN"; }

}  // namespace

// Returns 0 for a body that passes at once or after repair. Repairs made before a failing final
// check are not taken back.
std::int32_t RkBrepHealer::CheckAndRepair(RkBrepData& data) {
    if (ServesOthers(data)) {
        return -1;
    }
    return CheckStep(data, false);
}

// Flips the sense of a loop that fails its check when its coedges all have a neighbour and report
// status 2. The result is 0 whether or not anything was flipped, so a caller has to check the body
// again to learn if it is valid now.
std::int32_t RkBrepHealer::InvertLoopOrientations(RkBrepData& data) {
    if (ServesOthers(data)) {
        return -1;
    }
    const RkTopoContext* const context = data.TopoContext().GetPointer();
    const RkBrepData::ConnexList& connexes = data.Connexes();
    for (std::uint32_t c = 0; c < connexes.size; ++c) {
        const RkConnex::ShellList& shells = connexes.data[c]->Shells();
        for (std::uint32_t s = 0; s < shells.size; ++s) {
            RkShell& shell = *shells.data[s];
            const RkShell::FaceList& faces = shell.Faces();
            // Leads from a coedge's address to the index of its face in this shell. It is filled
            // completely before the first check, since a neighbour may lie on a face further along
            // the list.
            RkMapPtrToPtr faceIndices(10);
            for (std::uint32_t f = 0; f < faces.size; ++f) {
                for (std::uint32_t l = 0; l < faces.data[f]->Loops().size; ++l) {
                    const RkLoop& loop = *faces.data[f]->Loops().data[l];
                    for (std::uint32_t k = 0; k < loop.CoEdges().size; ++k) {
                        faceIndices[reinterpret_cast<std::uintptr_t>(loop.CoEdges().data[k].GetPointer())] = f;
                    }
                }
            }
            // An open shell gives 8, a closed one 8 | 16 = 24.
            const std::uint8_t flags = static_cast<std::uint8_t>(kNeighbourTest | (shell.IsClosed() ? kClosedShell : 0));
            // Serves both passes below, so the coedges are judged by the same flags and map before
            // and after the flip.
            const auto coedgeStatus = [&](RkCoEdge& coedge) {
                return coedge.CheckValidity(context, &shell, &faceIndices, flags, nullptr);
            };
            for (std::uint32_t f = 0; f < faces.size; ++f) {
                for (std::uint32_t l = 0; l < faces.data[f]->Loops().size; ++l) {
                    RkLoop& loop = *faces.data[f]->Loops().data[l];
                    // A loop that passes is left alone, and a sense of 2 has no opposite to try.
                    if (loop.CheckValidity(context, &shell, &faceIndices, flags, nullptr) == 0 ||
                        loop.GetOrientationWithSurface() == 2) {
                        continue;
                    }
                    bool reversed = true;
                    // One coedge without a neighbour, or with another status, rules out the flip,
                    // because inverting the loop affects its coedges together.
                    for (std::uint32_t k = 0; k < loop.CoEdges().size && reversed; ++k) {
                        RkCoEdge& coedge = *loop.CoEdges().data[k];
                        reversed = coedge.GetNeighbour() != nullptr && coedgeStatus(coedge) == kReversed;
                    }
                    if (!reversed) {
                        continue;
                    }
                    const std::uint8_t before = loop.GetOrientationWithSurface();
                    loop.SetOrientationWithSurface(before == 1 ? 0 : 1);
                    for (std::uint32_t k = 0; k < loop.CoEdges().size; ++k) {
                        // The first coedge that still fails brings the old sense back. A flip that
                        // is kept is already in force when later loops are checked, so the order
                        // of the walk can matter.
                        if (coedgeStatus(*loop.CoEdges().data[k]) != 0) {
                            loop.SetOrientationWithSurface(before);
                            break;
                        }
                    }
                }
            }
        }
    }
    return 0;
}

// Replaces the content of an existing file. Face numbers start again at 0 in each shell and no
// line names the shell or connex, so a body with two shells that have faces prints Face 0 twice.
std::int32_t RkBrepHealer::DumpBrepOrientation(const char* path, const RkBrepData& data) {
    std::FILE* const file = path != nullptr ? std::fopen(path, "w") : nullptr;
    // Nothing written is no success.
    if (file == nullptr) {
        return -1;
    }
    const RkBrepData::ConnexList& connexes = data.Connexes();
    for (std::uint32_t c = 0; c < connexes.size; ++c) {
        const RkConnex::ShellList& shells = connexes.data[c]->Shells();
        for (std::uint32_t s = 0; s < shells.size; ++s) {
            const RkShell& shell = *shells.data[s];
            for (std::uint32_t f = 0; f < shell.Faces().size; ++f) {
                const RkFace& face = *shell.Faces().data[f];
                // A face without an entry in the sense list prints as UNKNOWN instead of being
                // read past the list's end.
                const std::uint8_t inShell = f < shell.FaceOrientations().size ? shell.FaceOrientations().data[f] : 2;
                std::fprintf(file, "Face %d\n", static_cast<int>(f));
                std::fprintf(file, "   OrientationSurfaceWithShell = %s\n", Flag(inShell));
                for (std::uint32_t l = 0; l < face.Loops().size; ++l) {
                    const RkLoop& loop = *face.Loops().data[l];
                    std::fprintf(file, "   Loop %d\n", static_cast<int>(l));
                    std::fprintf(file, "      OrientationWithSurface = %s\n", Flag(loop.GetOrientationWithSurface()));
                    for (std::uint32_t k = 0; k < loop.CoEdges().size; ++k) {
                        const RkCoEdge& coedge = *loop.CoEdges().data[k];
                        std::fprintf(file, "      CoEdge %d\n", static_cast<int>(k));
                        std::fprintf(file, "         OrientationWithLoop = %s\n", Flag(coedge.GetOrientationWithLoop()));
                        std::fprintf(file, "         OrientationUVWithLoop = %s\n", Flag(coedge.GetOrientationUV()));
                    }
                }
                std::fprintf(file, "\n");
            }
        }
    }
    // Buffered text may be written out only here, so a failing fclose makes the whole dump fail.
    return std::fclose(file) == 0 ? 0 : -1;
}
