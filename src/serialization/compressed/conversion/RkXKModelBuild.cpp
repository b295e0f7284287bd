// The conversion of a body into its compressed model, and the older
// versions' test of whether a body may be compressed at all.

#include <cstddef>
#include <cstdint>

#include "base/RkTypeIds.h"
#include "base/RkXKTypeIds.h"
#include "base/output/RkOutputFunctions.h"
#include "base/runtime/RkProgressCounter.h"
#include "base/util/RkMapPtrToPtr.h"
#include "base/util/RkXKTolerances.h"
#include "rkgeom/core/RkStrongAssertFailed.h"
#include "rkgeom/core/RkgGeometryCodes.h"
#include "rkgeom/curves/RkgGeometry.h"
#include "streaming/RkXKSerialization.h"
#include "serialization/compressed/conversion/RkXKConversion.h"
#include "serialization/compressed/core/RkXKTopology.h"
#include "serialization/compressed/faces/RkXKFaces.h"
#include "serialization/compressed/streams/RkXKBrepDataWriter.h"
#include "serialization/compressed/streams/RkXKVertexEdgeCreation.h"
#include "meshgeometry/BrepDataPreparation.h"
#include "topology/RkBrepData.h"
#include "topology/RkCoEdge.h"
#include "topology/RkConnex.h"
#include "topology/RkEdge.h"
#include "topology/RkFace.h"
#include "topology/RkLoop.h"
#include "topology/RkShell.h"
#include "topology/RkVertex.h"

namespace {

using FaceRef = RkgCountedPtr<RkFace>;

// A body tolerance below this floor, or one that is not a number, is not used: FixTolerances puts
// the default below in its place.
constexpr double kSmallestBodyTolerance = 1e-12;
constexpr double kDefaultBodyTolerance = 1e-8;

template <typename T>
T& Checked(T* pointer) {
    return palvex::detail::NonNull(pointer);
}

// An item without additional data carries no attachment: the common case
// of the test before the conversion, answered without the lookup.
bool Mapped(const RkgObjectWithAdditionalData* item) {
    // A null item counts as not mapped. So a coedge without an edge passes CoEdgeItemsFree but
    // fails CoEdgeItemsMapped.
    return item != nullptr && item->GetAdditionalDataList() != nullptr && GetXKAttachment(item) != nullptr;
}

// Visits every face of the body, shell by shell: visit(shell, face slot,
// orientation) answers 0 to go on; its first other answer is the result.
template <typename Visit>
std::int32_t ForEachFace(RkBrepData& body, Visit visit) {
    const RkBrepData::ConnexList& connexes = body.Connexes();
    for (std::uint32_t c = 0; c < connexes.size; ++c) {
        const RkConnex::ShellList& shells = Checked(connexes.data[c].GetPointer()).Shells();
        for (std::uint32_t s = 0; s < shells.size; ++s) {
            RkShell& shell = Checked(shells.data[s].GetPointer());
            const RkShell::FaceList& faces = shell.Faces();
            for (std::uint32_t f = 0; f < faces.size; ++f) {
                // The visitor gets the address of the shell's own reference, not a copy, so it can
                // put another face in that place and later passes will meet the new one.
                auto* slot = const_cast<FaceRef*>(&faces.data[f]);
                // A face beyond the end of the orientation list counts as orientation 1.
                const std::uint8_t orientation =
                    f < shell.FaceOrientations().size ? shell.FaceOrientations().data[f] : 1;
                // The fourth argument is true for the last face of a shell, not of the body.
                const std::int32_t status = visit(shell, slot, orientation, f + 1 == faces.size);
                if (status != 0) {
                    return status;
                }
            }
        }
    }
    return 0;
}

// visit(coedge) for every coedge of the face's loops.
template <typename Visit>
bool AllCoEdges(const RkFace& face, Visit visit) {
    // Stops at the first coedge that visit refuses. A face without loops answers true, so visitors
    // that only count or collect must return true to see every coedge.
    const RkFace::LoopList& loops = face.Loops();
    for (std::uint32_t l = 0; l < loops.size; ++l) {
        const RkLoop& loop = Checked(loops.data[l].GetPointer());
        for (std::uint32_t k = 0; k < loop.CoEdges().size; ++k) {
            if (!visit(Checked(loop.CoEdges().data[k].GetPointer()))) {
                return false;
            }
        }
    }
    return true;
}

bool CoEdgeItemsMapped(const RkCoEdge& coedge) {
    return Mapped(coedge.Edge().GetPointer()) && Mapped(coedge.StartVertex().GetPointer()) &&
           Mapped(coedge.EndVertex().GetPointer());
}

// Not the opposite of CoEdgeItemsMapped: a coedge whose edge is mapped but whose vertices are not
// fails both tests.
bool CoEdgeItemsFree(const RkCoEdge& coedge) {
    return !Mapped(coedge.Edge().GetPointer()) && !Mapped(coedge.StartVertex().GetPointer()) &&
           !Mapped(coedge.EndVertex().GetPointer());
}

// Attachments are kinds: the kind test names a compressed face without a
// dynamic cast.
RkXKFace* XKFaceOf(const RkFace& face) {
    auto* attached = static_cast<RkgCountedObjectWithType*>(GetXKAttachment(&face));
    return attached != nullptr && attached->IsOfType(kRkXKFaceType) ? static_cast<RkXKFace*>(attached) : nullptr;
}

// A writer without a context can't be cancelled.
bool Cancelled(const RkXKBrepDataWriter& writer) {
    return writer.context != nullptr && IsProgressCancelled(writer.context->GetProgressCounter());
}

// Derives the whole set of tolerances from the body's own and restarts the context's counters. It
// must run before any vertex is snapped, since SnapVertexToPoint reads the quantization step set
// here.
void FixTolerances(RkXKBrepDataWriter& writer) {
    std::uint32_t factor = 100;
    if (writer.context != nullptr) {
        writer.context->edgeCounter = 0;
        writer.context->vertexCounter = 0;
        writer.context->indexWidth = 0;
        writer.context->resetFlag = 0;
        factor = writer.context->toleranceFactor;
    }
    double t = writer.body->GetTolerance();
    // Written as a negated comparison so that a NaN, which fails every comparison, also takes the
    // default.
    if (!(t >= kSmallestBodyTolerance)) {
        t = kDefaultBodyTolerance;
    }
    // With a body tolerance of 1e-8 and a factor of 100 this gives 1e-6; the tenth tolerance is
    // then 1e-7, and the fine tolerance and the quantization step are both 1e-8.
    const double tolerance = t * static_cast<double>(factor);
    SetXKEpsilon(1e-9);
    SetXKFineTolerance(tolerance / 100.0);
    SetXKTolerance(tolerance);
    SetXKTenthTolerance(tolerance / 10.0);
    SetXKQuantizationStep(tolerance / 100.0);
}

}  // namespace

// A minimum above the maximum marks the interval as empty, which no interval holding a value can
// show.
void IntervalInitEmpty(Interval& interval) noexcept {
    interval.min = 1.0;
    interval.max = -1.0;
}

double IntervalMinimum(const Interval& interval) noexcept { return interval.min; }

// The observer's context must point to a 32-bit integer, and any nonzero value there means
// cancelled. A null counter, observer or context means not cancelled.
bool IsProgressCancelled(const RkProgressCounter* counter) noexcept {
    if (counter == nullptr || counter->observer == nullptr) {
        return false;
    }
    const auto* flag = static_cast<const std::int32_t*>(counter->observer->context);
    return flag != nullptr && *flag != 0;
}

bool IsBSplineOrPlaneSurface(const RkgSurface* surface) {
    return surface != nullptr &&
           (surface->GetType() == RkgTypeBSplineSurface || surface->GetType() == RkgTypePlane);
}

bool CheckXKCompressibleBody(RkXKBrepDataWriter& writer) {
    RkBrepData& body = Checked(writer.body.GetPointer());
    RkgArray<RkFace*> faces;
    body.GetFaces(faces, nullptr);
    if (faces.size == 0) {
        RaiseStrongAssert();
    }
    const bool single = faces.size == 1;
    // A single face without loops is let through whatever behaviour bit 0 says; any other body
    // needs that bit set.
    const bool loopless = single && Checked(faces.data[0]).Loops().size == 0;
    if (!loopless && !body.IsBehaviourBit0Set()) {
        return false;
    }
    // Bodies of several faces must also have bits 1 and 2 clear and bit 3 set. For a single face
    // these three bits are not looked at.
    if (!single && (body.IsBehaviourBit1Set() || body.IsBehaviourBit2Set() || !body.IsBehaviourBit3Set())) {
        return false;
    }
    for (std::uint32_t i = 0; i < faces.size; ++i) {
        const RkFace& face = Checked(faces.data[i]);
        if (!IsBSplineOrPlaneSurface(face.Surface().GetPointer())) {
            return false;
        }
        // UV curves are asked for only where there are loops to carry them.
        if (face.Loops().size != 0 && !face.HasUVCurves()) {
            return false;
        }
    }
    return true;
}

// Adds to the map without clearing it, so callers empty it when they change shell. Keys and values
// are bare addresses that keep nothing alive: entries hold good only while the shell's faces and
// coedges stay in place.
void MapCoEdgesToFaces(RkShell& shell, RkMapPtrToPtr& map) {
    const RkShell::FaceList& faces = shell.Faces();
    // Buckets for every coedge at once: no regrowth while the map fills.
    std::size_t coedges = 0;
    for (std::uint32_t f = 0; f < faces.size; ++f) {
        AllCoEdges(Checked(faces.data[f].GetPointer()), [&](const RkCoEdge&) {
            ++coedges;
            return true;
        });
    }
    palvex::detail::SizeBucketsFor(map, coedges);
    for (std::uint32_t f = 0; f < faces.size; ++f) {
        RkFace* face = faces.data[f].GetPointer();
        AllCoEdges(Checked(face), [&](const RkCoEdge& coedge) {
            map[reinterpret_cast<std::uintptr_t>(&coedge)] = reinterpret_cast<std::uintptr_t>(face);
            return true;
        });
    }
}

// The first point given for a vertex wins. Its address is then recorded in the map, and later
// calls through other coedges return 0 without moving it, so edges that meet there keep one common
// position.
std::int32_t SnapVertexToPoint(RkgCountedPtr<RkVertex>* slot, const Point3& point, RkMapPtrToPtr& map) {
    RkVertex& vertex = Checked(Checked(slot).GetPointer());
    const auto key = reinterpret_cast<std::uintptr_t>(&vertex);
    std::uintptr_t known = 0;
    if (map.Lookup(key, known)) {
        return 0;
    }
    Point3 snapped;
    SnapPointToGrid(snapped, point, *GetXKQuantizationStep());
    if (vertex.IsOfType(kRkUniqueVertexType)) {
        static_cast<RkUniqueVertex&>(vertex).SetPoint(snapped);
    } else if (vertex.IsOfType(kRkMultipleVertexType)) {
        // All points of a multiple vertex give way to the single snapped one.
        auto* multiple = static_cast<RkMultipleVertex*>(&vertex);
        RkgArray<Point3>& points = multiple->ModifiablePoints();
        points.Clear();
        points.Append(snapped);
    }
    map[key] = key;
    return 0;
}

// Works in passes whose order matters: refuse bodies already mapped, set the tolerances, choose a
// kind for each face and rewrite the iso faces, create the edges of the remaining faces, then
// check that everything got an attachment.
std::int32_t BuildXKModel(RkXKBrepDataWriter& writer) {
    RkBrepData& body = Checked(writer.body.GetPointer());
    std::int32_t validity = 0;
    const std::int32_t prepared = PrepareBrepDataForCompression(body, validity);
    if (prepared != 0) {
        return prepared;
    }
    // Refuses -1, 1, 2 and 3; 0 goes on, and so does a value outside the range, such as 4.
    if (validity != 0 && validity >= -1 && validity <= 3) {
        return -1;
    }

    // A body mapped already (converted before) would mix two numberings.
    const std::int32_t mapped = ForEachFace(body, [](RkShell&, FaceRef* slot, std::uint8_t, bool) {
        const RkFace& face = Checked(slot->GetPointer());
        return Mapped(&face) || !AllCoEdges(face, CoEdgeItemsFree) ? -1 : 0;
    });
    if (mapped != 0) {
        return -1;
    }

    FixTolerances(writer);

    // Room for an edge per coedge at once: the list grows by a tenth at a
    // time, and a large body would copy it over and over.
    std::uint32_t coedgeCount = 0;
    // This is an upper bound: a closed box has 6 faces of 4 coedges, so 24 places for its 12
    // edges.
    ForEachFace(body, [&](RkShell&, FaceRef* slot, std::uint8_t, bool) {
        AllCoEdges(Checked(slot->GetPointer()), [&](const RkCoEdge&) {
            ++coedgeCount;
            return true;
        });
        return 0;
    });
    RkgArray<RkgCountedPtr<RkEdge>> codedEdges;
    codedEdges.Reserve(coedgeCount);
    RkShell* current = nullptr;
    // Entries come in blocks of this many: one allocation per block.
    constexpr std::intptr_t kMapBlock = 256;
    RkMapPtrToPtr coedgeFaces(kMapBlock);
    RkMapPtrToPtr snapped(kMapBlock);
    const std::int32_t iso = ForEachFace(body, [&](RkShell& shell, FaceRef* slot, std::uint8_t sense, bool) {
        if (&shell != current) {
            // Both maps serve one shell at a time, so they are emptied and the coedge map refilled
            // when the walk enters the next one.
            current = &shell;
            coedgeFaces.RemoveAll();
            snapped.RemoveAll();
            MapCoEdgesToFaces(shell, coedgeFaces);
        }
        const std::int32_t chosen = ChooseXKFaceKind(&writer, slot);
        if (chosen != 0) {
            return chosen;
        }
        // Read from the slot after the choice, so that a face exchanged during that call is the
        // one examined.
        RkXKFace* xk = XKFaceOf(Checked(slot->GetPointer()));
        if (xk != nullptr && xk->IsIsoFace() &&
            RewriteXKIsoFaceTopology(writer, slot, sense, *xk, shell, codedEdges, coedgeFaces, snapped) != 0) {
            return -1;
        }
        if (writer.context != nullptr && writer.context->GetProgressCounter() != nullptr) {
            AdvanceProgress(*writer.context->GetProgressCounter(), 1);
        }
        // Cancelling gives the same -1 as a failure; the caller can't tell them apart by the
        // result.
        return Cancelled(writer) ? -1 : 0;
    });
    if (iso != 0) {
        return iso;
    }
    // Both counts must be taken between the two passes, while they cover iso faces only.
    writer.isoVertexCount = writer.xkVertexCount;
    writer.isoEdgeCount = codedEdges.size;

    // Only ordinary faces read the map: a shell's is made at its first one,
    // the iso faces before it having changed nothing.
    current = nullptr;
    const std::int32_t others = ForEachFace(body, [&](RkShell& shell, FaceRef* slot, std::uint8_t, bool) {
        const RkXKFace* xk = XKFaceOf(Checked(slot->GetPointer()));
        if (xk == nullptr || !xk->IsIsoFace()) {
            // With current reset to null, the map is rebuilt even for a body of one shell, where
            // it would otherwise still hold the entries made before the iso faces were rewritten.
            if (&shell != current) {
                current = &shell;
                coedgeFaces.RemoveAll();
                MapCoEdgesToFaces(shell, coedgeFaces);
            }
            // No status is taken here. An edge or vertex left without an attachment shows up in
            // the last pass, which then returns -1.
            CreateXKEdgesOfOrdinaryFace(writer, slot, coedgeFaces);
        }
        return Cancelled(writer) ? -1 : 0;
    });
    if (others != 0) {
        return -1;
    }

    // The counterpart of the first test: now every face, and the edge and both vertices of every
    // coedge, must have an attachment.
    return ForEachFace(body, [&](RkShell&, FaceRef* slot, std::uint8_t, bool) {
        const RkFace& face = Checked(slot->GetPointer());
        if (!Mapped(&face) || !AllCoEdges(face, CoEdgeItemsMapped)) {
            return -1;
        }
        return Cancelled(writer) ? -1 : 0;
    });
}
