// The native records of the topology items: each item's type id and content,
// the items it stands on referred to by their index in the current topology
// item table, loops, faces, shells and connexes written in full where they
// are first met.

#include "base/runtime/RkProgressCounter.h"
#include "base/RkTypeIds.h"
#include "rkgeom/core/RkgGeometryCodes.h"
#include "rkgeom/curves/RkgGeometry.h"
#include "rkgeom/operations/RkgApproximationParameters.h"
#include "streaming/NativeTopologyAccess.h"
#include "streaming/RkDeserialization.h"
#include "streaming/RkDeserializationContext.h"
#include "serialization/topology/RkPrcTopology.h"
#include "streaming/RkSerialization.h"
#include "streaming/RkTopoItemTable.h"
#include "streaming/TopoContextTables.h"
#include "topology/RkBrepData.h"
#include "topology/RkLoop.h"
#include "topology/RkShell.h"
#include "topology/RkVertex.h"
#include "topology/RkWireBody.h"

namespace {

// Fills the index slot of a loop's coedge that has no place in the table, after the write has been
// marked through NoNativeRecord.
constexpr std::uint32_t kNotWritten = 0xFFFFFFFF;
// Loop type ids that RkFace::Deserialize accepts beside kRkLoopType. RkLoop::Serialize writes
// whatever GetType returns, so a further loop kind needs its id in that list too.
constexpr std::uint32_t kComputedLoopType = 1000015;
constexpr std::uint32_t kOuterLoopType = 1000016;
// Phase under which writing and reading a face both advance the progress counter.
constexpr std::uint8_t kFacePhase = 1;

using palvex::detail::ReadOnce;
using palvex::detail::WriteOnce;

using palvex::detail::Damaged;

// Writer and reader both ask this, so they agree on the layout. It decides whether a face's
// orientation stands inside the face record or after the face in the shell, and whether a second
// loop may name a coedge.
template <class Stream>
bool WrittenOnce(const Stream& stream) {
    return stream.GetVersion() >= palvex::detail::kWrittenOnceVersion;
}

// Boolean present, then the item's index within its kind in the current
// table; absent for null or an item not written under the table.
void WriteTableReference(RkSerialization& stream, const void* item) {
    // A null item takes the same path as an unregistered one: index -1, a false Boolean and no
    // number. Index 0 is a valid place and is written.
    const std::int32_t index = item != nullptr ? stream.FindWrittenTopoIndex(item) : -1;
    stream.WriteBoolean(index >= 0 ? 1 : 0);
    if (index >= 0) {
        stream.WriteUnsignedInteger(static_cast<std::uint32_t>(index));
    }
}

// The item the reference names in the current table, or null (absent, or
// an index the table does not hold). False on a failed read.
bool ReadTableReference(RkDeserialization& stream, void* (RkDeserialization::*fetch)(std::uint32_t) const,
                        void*& out) {
    // Cleared first, so that an absent reference returns true with null. Callers that need the
    // item must test the pointer as well as the result.
    out = nullptr;
    std::uint32_t present = 0;
    if (stream.ReadBoolean(present) == 0) {
        return false;
    }
    std::uint32_t index = 0;
    if (present != 0) {
        if (stream.ReadUnsignedInteger(index) == 0) {
            return false;
        }
        out = (stream.*fetch)(index);
    }
    return true;
}

}  // namespace

// ---- the trunk ----

void RkTopoItem::PrepareSerialize(RkSerializationWriteContext& context) { PrepareWritePRC(context); }

// The trunk has no record of its own and writes nothing, not even a type id. The concrete items
// below override this.
void RkTopoItem::Serialize(RkSerialization&) {}

std::uint32_t RkTopoItem::Deserialize(RkDeserialization& stream) { return RkStep::Deserialize(stream); }

// The common head of the item records here. The SerializeContent methods call it before their own
// fields, as the readers start with the matching base Deserialize.
std::uint32_t RkTopoItem::SerializeTopoItemData(RkSerialization& stream) { return SerializeStepData(stream); }

// ---- vertices ----

void RkUniqueVertex::Serialize(RkSerialization& stream) {
    stream.WriteTypeId(kRkUniqueVertexType);
    SerializeContent(stream);
}

// Point, then the optional tolerance: the order in which Deserialize reads them.
void RkUniqueVertex::SerializeContent(RkSerialization& stream) {
    SerializeTopoItemData(stream);
    point.Serialize(stream);
    palvex::detail::WriteOptionalDouble(stream, tolerance);
}

std::uint32_t RkUniqueVertex::Deserialize(RkDeserialization& stream) {
    if (RkVertex::Deserialize(stream) == 0 || point.Deserialize(stream) == 0) {
        return Damaged(stream);
    }
    if (!palvex::detail::ReadOptionalDouble(stream, tolerance)) {
        return Damaged(stream);
    }
    return 1;
}

void RkMultipleVertex::Serialize(RkSerialization& stream) {
    stream.WriteTypeId(kRkMultipleVertexType);
    SerializeContent(stream);
}

void RkMultipleVertex::SerializeContent(RkSerialization& stream) {
    SerializeTopoItemData(stream);
    // The count goes ahead of the points because the reader sizes its list from it.
    stream.WriteUnsignedInteger(points.size);
    for (std::uint32_t i = 0; i < points.size; ++i) {
        points.data[i].Serialize(stream);
    }
}

std::uint32_t RkMultipleVertex::Deserialize(RkDeserialization& stream) {
    if (RkVertex::Deserialize(stream) == 0) {
        return Damaged(stream);
    }
    std::uint32_t count = 0;
    // A point is three Doubles of at least a bit each.
    if (!palvex::detail::ReadCount(stream, 3, count)) {
        return Damaged(stream);
    }
    return palvex::detail::ReadElements(stream, count, points,
                                        [&](Point3& point) { return point.Deserialize(stream) != 0; })
               ? 1
               : 0;
}

// ---- edges and coedges ----

// A wire edge has no record a reader takes back (its read fails, and an edge
// writes its own): written alone it fails the write rather than leave
// nothing where its owner expects a record.
void RkWireEdge::Serialize(RkSerialization& stream) {
    palvex::detail::NoNativeRecord(stream, "wire edge without a native record");
}

std::uint32_t RkWireEdge::Deserialize(RkDeserialization& stream) { return Damaged(stream); }

void RkEdge::Serialize(RkSerialization& stream) {
    stream.WriteTypeId(kRkEdgeType);
    SerializeContent(stream);
}

// Vertices and curve go out as indices, not as records. They must be registered in the current
// table before the edge is written, or the edge reads back without them.
void RkEdge::SerializeContent(RkSerialization& stream) {
    SerializeTopoItemData(stream);
    WriteTableReference(stream, startVertex.GetPointer());
    WriteTableReference(stream, endVertex.GetPointer());
    WriteTableReference(stream, Curve().GetPointer());
    // An unset interval costs one false Boolean, and the reader then makes no SetInterval call.
    const bool hasInterval = !IsIntervalUnset();
    stream.WriteBoolean(hasInterval ? 1 : 0);
    if (hasInterval) {
        StoredInterval().Serialize(stream);
    }
    palvex::detail::WriteOptionalDouble(stream, tolerance);
}

std::uint32_t RkEdge::Deserialize(RkDeserialization& stream) {
    if (RkTopoItem::Deserialize(stream) == 0) {
        return Damaged(stream);
    }
    // The fetch functions hand items back as untyped pointers, so each one must be paired with the
    // matching static_cast below: a vertex fetch with RkVertex, the curve fetch with RkgCurve.
    void* start = nullptr;
    void* end = nullptr;
    void* curve = nullptr;
    if (!ReadTableReference(stream, &RkDeserialization::GetVertexByIndex, start) ||
        !ReadTableReference(stream, &RkDeserialization::GetVertexByIndex, end) ||
        !ReadTableReference(stream, &RkDeserialization::GetCurveByIndex, curve)) {
        return Damaged(stream);
    }
    // A null from the table is accepted here. An edge may come back without a vertex or a curve
    // and the read still succeeds.
    startVertex = static_cast<RkVertex*>(start);
    endVertex = static_cast<RkVertex*>(end);
    SetCurve(static_cast<RkgCurve*>(curve));
    std::uint32_t has = 0;
    if (stream.ReadBoolean(has) == 0) {
        return Damaged(stream);
    }
    if (has != 0) {
        Interval range;
        if (range.Deserialize(stream) == 0) {
            return Damaged(stream);
        }
        (void)SetInterval(range);
    }
    if (!palvex::detail::ReadOptionalDouble(stream, tolerance)) {
        return Damaged(stream);
    }
    return 1;
}

void RkCoEdge::Serialize(RkSerialization& stream) {
    stream.WriteTypeId(kRkCoEdgeType);
    SerializeContent(stream);
}

// The two orientations are separate fields. orientationWithLoop precedes the UV curve reference,
// while orientationUV stands between that reference and the edge reference.
void RkCoEdge::SerializeContent(RkSerialization& stream) {
    SerializeTopoItemData(stream);
    stream.WriteCharacter(orientationWithLoop);
    WriteTableReference(stream, curveUV.GetPointer());
    stream.WriteCharacter(orientationUV);
    WriteTableReference(stream, edge.GetPointer());
}

std::uint32_t RkCoEdge::Deserialize(RkDeserialization& stream) {
    if (RkTopoItem::Deserialize(stream) == 0 || stream.ReadCharacter(orientationWithLoop) == 0) {
        return Damaged(stream);
    }
    void* curve = nullptr;
    if (!ReadTableReference(stream, &RkDeserialization::GetCurveByIndex, curve)) {
        return Damaged(stream);
    }
    // A UV curve is kept as a B-spline: another kind is converted, and what
    // is no B-spline after that is dropped.
    RkgCountedPtr<RkgCurve> uv(static_cast<RkgCurve*>(curve));
    if (uv && uv->GetType() != RkgTypeBSplineCurve) {
        RkgCountedPtr<RkgCurve> converted;
        if (uv->ConvertToBSpline(nullptr, RkgApproximationParameters(), nullptr, converted) == 0 && converted) {
            uv = converted;
        }
    }
    // The type is tested again because a failed conversion leaves uv on the unconverted curve. The
    // coedge then gets a null UV curve and the read goes on.
    SetCurveUV(uv && uv->GetType() == RkgTypeBSplineCurve ? uv.GetPointer() : nullptr);
    void* readEdge = nullptr;
    // Read after the UV curve is settled, as the stream holds this character between the curve and
    // edge references.
    if (stream.ReadCharacter(orientationUV) == 0 ||
        !ReadTableReference(stream, &RkDeserialization::GetEdgeByIndex, readEdge)) {
        return Damaged(stream);
    }
    edge = static_cast<RkEdge*>(readEdge);
    return 1;
}

// ---- loops ----

void RkLoop::Serialize(RkSerialization& stream) {
    // Writes the type of the actual object instead of a fixed id, so the kinds of loop that share
    // this method stay distinct in the stream.
    stream.WriteTypeId(GetType());
    SerializeContent(stream);
}

void RkLoop::SerializeContent(RkSerialization& stream) {
    SerializeTopoItemData(stream);
    stream.WriteCharacter(orientationWithSurface);
    stream.WriteUnsignedInteger(coedges.size);
    // Declared outside the loop and handed to GetNeighbours again for each coedge.
    RkgArray<RkgCountedPtr<RkCoEdge>> ring;
    for (std::uint32_t i = 0; i < coedges.size; ++i) {
        const RkCoEdge* const coedge = coedges.data[i].GetPointer();
        const std::int32_t index = coedge != nullptr ? stream.FindWrittenTopoIndex(coedge) : -1;
        // Its reader refuses a loop that names no coedge.
        if (index < 0) {
            palvex::detail::NoNativeRecord(stream, "loop coedge not in the table");
        }
        // The slot is filled even when the coedge was not found, which keeps the number of entries
        // equal to the count already written.
        stream.WriteUnsignedInteger(index >= 0 ? static_cast<std::uint32_t>(index) : kNotWritten);
        std::int32_t neighbour = -1;
        if (coedge != nullptr) {
            coedge->GetNeighbours(ring);
            // Walks the ring from its end and stops at the first neighbour that has a table index.
            // With indices -1, 7, -1 in the ring, k = 3 gives -1, k = 2 gives 7, and 7 is written.
            // If none is registered, neighbour stays -1 and the Boolean is false.
            for (std::uint32_t k = ring.size; k > 0 && neighbour < 0; --k) {
                neighbour = stream.FindWrittenTopoIndex(ring.data[k - 1].GetPointer());
            }
        }
        stream.WriteBoolean(neighbour >= 0 ? 1 : 0);
        if (neighbour >= 0) {
            stream.WriteUnsignedInteger(static_cast<std::uint32_t>(neighbour));
        }
    }
}

// Needs the coedges in the current read table beforehand, since the loop record names them by
// index and holds none of their content.
std::uint32_t RkLoop::Deserialize(RkDeserialization& stream) {
    if (RkTopoItem::Deserialize(stream) == 0 || stream.ReadCharacter(orientationWithSurface) == 0) {
        return Damaged(stream);
    }
    std::uint32_t count = 0;
    // An index and a Boolean per coedge.
    if (!palvex::detail::ReadCount(stream, 2, count)) {
        return Damaged(stream);
    }
    const bool writtenOnce = WrittenOnce(stream);
    // The coedges gather in a local list, so a read that fails part way leaves the loop's own list
    // as it was.
    CoEdgeList read;
    const bool done = palvex::detail::ReadElements(stream, count, read, [&](RkgCountedPtr<RkCoEdge>& slot) {
        std::uint32_t index = 0;
        std::uint32_t has = 0;
        std::uint32_t neighbourIndex = 0;
        // The neighbour index is in the stream only behind a true Boolean. Reading it without that
        // test would take the next coedge's index in its place.
        if (stream.ReadUnsignedInteger(index) == 0 || stream.ReadBoolean(has) == 0 ||
            (has != 0 && stream.ReadUnsignedInteger(neighbourIndex) == 0)) {
            return false;
        }
        auto* const coedge = static_cast<RkCoEdge*>(stream.GetCoEdgeByIndex(index));
        // A loop is its coedges: a slot the table does not fill is damage.
        if (coedge == nullptr) {
            return false;
        }
        // One coedge has one loop: from 3279 a second claim is a damaged
        // reference. Below, a face met twice is written twice and its copies
        // share the coedges, which keep their first loop.
        if (coedge != nullptr && coedge->GetLoop() != nullptr && writtenOnce) {
            return false;
        }
        // A neighbour index that the table does not hold gives null, and the link is left out
        // without failing the read. The coedge itself gets no such leniency.
        auto* const neighbour = has != 0 ? static_cast<RkCoEdge*>(stream.GetCoEdgeByIndex(neighbourIndex)) : nullptr;
        if (coedge != nullptr && neighbour != nullptr) {
            // The link is made from the neighbour's side. It runs while the slots are being read,
            // so links made before a later slot fails remain.
            neighbour->AddNeighbour(coedge);
        }
        slot = coedge;
        return true;
    });
    if (!done) {
        return 0;
    }
    // The back pointers only once the loop holds its coedges.
    for (std::uint32_t i = 0; i < read.size; ++i) {
        // A coedge that already has a loop keeps it. Such coedges get this far in streams from
        // before kWrittenOnceVersion, where the check above lets them pass.
        if (read.data[i] && read.data[i]->GetLoop() == nullptr) {
            read.data[i]->SetLoop(this);
        }
    }
    // The loop's own list changes here, after every slot has been read with success.
    TakeCoEdges(read);
    return 1;
}

// ---- faces, shells, connexes ----

void RkFace::Serialize(RkSerialization& stream) {
    AdvanceProgress(stream.Progress(), kFacePhase);
    stream.WriteTypeId(kRkFaceType);
    SerializeContent(stream);
}

void RkFace::SerializeContent(RkSerialization& stream) {
    SerializeTopoItemData(stream);
    WriteTableReference(stream, surface.GetPointer());
    // In the older layout the orientation belongs to the face record. The value is the one
    // RkShell::SerializeContent put in the table just before it wrote this face, so that order has
    // to hold.
    if (!WrittenOnce(stream)) {
        stream.WriteCharacter(stream.GetCurrentFaceOrientation());
    }
    const bool hasDomain = !IsUVDomainDefault();
    stream.WriteBoolean(hasDomain ? 1 : 0);
    if (hasDomain) {
        uvDomain.Serialize(stream);
    }
    palvex::detail::WriteOptionalDouble(stream, tolerance);
    stream.WriteInteger(outerLoopIndex);
    stream.WriteUnsignedInteger(loops.size);
    for (std::uint32_t i = 0; i < loops.size; ++i) {
        // A loop is written in full the first time and registered, so that a later meeting can
        // refer to it.
        WriteOnce(stream, loops.data[i].GetPointer(), &RkSerialization::RegisterWrittenLoop);
    }
}

std::uint32_t RkFace::Deserialize(RkDeserialization& stream) {
    AdvanceProgress(stream.Progress(), kFacePhase);
    if (RkTopoItem::Deserialize(stream) == 0) {
        return Damaged(stream);
    }
    void* readSurface = nullptr;
    if (!ReadTableReference(stream, &RkDeserialization::GetSurfaceByIndex, readSurface)) {
        return Damaged(stream);
    }
    SetSurface(RkgCountedPtr<RkgSurface>(static_cast<RkgSurface*>(readSurface)));
    // The older layout carries the orientation inside the face, but it is the shell that stores
    // it. It is parked in the read table, where RkShell::Deserialize picks it up right after this
    // face, so a missing table is treated as damage.
    if (!WrittenOnce(stream)) {
        std::uint8_t orientation = 0;
        RkTopoItemTable* const table = palvex::detail::CurrentReadTable(stream);
        if (table == nullptr || stream.ReadCharacter(orientation) == 0) {
            return Damaged(stream);
        }
        table->SetCurrentFaceOrientation(orientation);
    }
    std::uint32_t has = 0;
    if (stream.ReadBoolean(has) == 0) {
        return Damaged(stream);
    }
    // Without a stored domain the default box is assigned, so a domain the face held before does
    // not survive the read.
    Box2 domain;
    if (has != 0 && domain.Deserialize(stream) == 0) {
        return Damaged(stream);
    }
    uvDomain = domain;
    if (!palvex::detail::ReadOptionalDouble(stream, tolerance)) {
        return Damaged(stream);
    }
    std::int32_t outer = 0;
    std::uint32_t count = 0;
    // The index is a 16-bit value widened; a loop reference takes a bit.
    if (stream.ReadInteger(outer) == 0 || outer < INT16_MIN || outer > INT16_MAX ||
        !palvex::detail::ReadCount(stream, 1, count)) {
        return Damaged(stream);
    }
    outerLoopIndex = static_cast<std::int16_t>(outer);
    // Loops are read into a local list first; the face's own loops are not touched until all of
    // them have been read.
    LoopList read;
    if (!palvex::detail::ReadElements(stream, count, read, [&](RkgCountedPtr<RkLoop>& loop) {
            // A face's loop slot admits no null (its write fails on one).
            return ReadOnce(stream, {kRkLoopType, kComputedLoopType, kOuterLoopType}, RkTopoItemTable::kLoop,
                            &RkDeserialization::GetLoopByIndex, loop) &&
                   loop;
        })) {
        return 0;
    }
    // The slots must exist before SetLoop fills them by position.
    SetLoopCount(count);
    for (std::uint32_t i = 0; i < count; ++i) {
        if (read.data[i]) {
            SetLoop(i, read.data[i]);
        }
    }
    return 1;
}

void RkShell::Serialize(RkSerialization& stream) {
    stream.WriteTypeId(kRkShellType);
    SerializeContent(stream);
}

// Sets up the table's current shell, coedge map and face orientation for the faces written inside,
// then clears the shell and the map. Without a write table the faces are written with none of this
// set.
void RkShell::SerializeContent(RkSerialization& stream) {
    SerializeTopoItemData(stream);
    RkTopoItemTable* const table = palvex::detail::CurrentWriteTable(stream);
    // A local map whose address is lent to the table for the length of the face loop.
    RkMapPtrToPtr coedgeFaces;
    MapCoEdgesToFaces(coedgeFaces);
    if (table != nullptr) {
        table->SetCurrentShell(this);
        table->SetCurrentCoEdgeToFaceMap(&coedgeFaces);
    }
    stream.WriteBool(closed);
    stream.WriteUnsignedInteger(faces.size);
    for (std::uint32_t i = 0; i < faces.size; ++i) {
        // A face with no entry in orientations gets 2. With three faces and two orientations, the
        // third face is written with 2.
        const std::uint8_t orientation = i < orientations.size ? orientations.data[i] : 2;
        if (table != nullptr) {
            // Has to precede the face, because in the older layout the face record takes its
            // orientation from here.
            table->SetCurrentFaceOrientation(orientation);
        }
        WriteOnce(stream, faces.data[i].GetPointer(), &RkSerialization::RegisterWrittenFace);
        // In the newer layout the orientation follows the face, whether that face went out in full
        // or as a reference. Each use of a shared face can so have its own value.
        if (WrittenOnce(stream)) {
            stream.WriteCharacter(orientation);
        }
    }
    // coedgeFaces ends with this method, so the table must not keep its address. An early return
    // added above would have to clear both pointers too.
    if (table != nullptr) {
        table->SetCurrentShell(nullptr);
        table->SetCurrentCoEdgeToFaceMap(nullptr);
    }
}

std::uint32_t RkShell::Deserialize(RkDeserialization& stream) {
    std::uint8_t isClosed = 0;
    std::uint32_t count = 0;
    if (RkTopoItem::Deserialize(stream) == 0 || stream.ReadBool(isClosed) == 0 ||
        !palvex::detail::ReadCount(stream, 1, count)) {
        return Damaged(stream);
    }
    closed = isClosed;
    // Faces and orientations grow side by side in locals, so that entry i of one belongs to entry
    // i of the other.
    FaceList readFaces;
    RkgArray<std::uint8_t> readOrientations;
    for (std::uint32_t i = 0; i < count; ++i) {
        RkgCountedPtr<RkFace> face;
        std::uint8_t orientation = 0;
        // A face the table does not hold would leave a hole the face walks
        // refuse: damaged, as a failed read.
        if (!ReadOnce(stream, {kRkFaceType}, RkTopoItemTable::kFace, &RkDeserialization::GetFaceByIndex, face) ||
            !face) {
            palvex::detail::ListElementFailed(stream);
            return Damaged(stream);
        }
        if (WrittenOnce(stream)) {
            if (stream.ReadCharacter(orientation) == 0) {
                return Damaged(stream);
            }
        } else {
            // The face just read has left its orientation in the table. It must be fetched before
            // the next face is read, which overwrites it.
            orientation = stream.GetCurrentFaceOrientation();
        }
        // Both appends share one guarded step, and a failure of it ends the read before either
        // member list is replaced.
        if (!palvex::detail::GuardAllocation(stream, [&] {
                readFaces.Append(face);
                readOrientations.Append(orientation);
                return true;
            })) {
            return 0;
        }
    }
    // The two lists are replaced together, after the last face, so their lengths stay equal.
    palvex::detail::TakeArray(faces, readFaces);
    palvex::detail::TakeArray(orientations, readOrientations);
    return 1;
}

void RkConnex::Serialize(RkSerialization& stream) {
    stream.WriteTypeId(kRkConnexType);
    SerializeContent(stream);
}

// Shells follow the count in list order, each in full or as a reference to one already written.
void RkConnex::SerializeContent(RkSerialization& stream) {
    SerializeTopoItemData(stream);
    stream.WriteUnsignedInteger(shells.size);
    for (std::uint32_t i = 0; i < shells.size; ++i) {
        WriteOnce(stream, shells.data[i].GetPointer(), &RkSerialization::RegisterWrittenShell);
    }
}

// The smallest size given to ReadCount is one bit per shell, as a shell may be no more than a
// reference.
std::uint32_t RkConnex::Deserialize(RkDeserialization& stream) {
    std::uint32_t count = 0;
    if (RkTopoItem::Deserialize(stream) == 0 || !palvex::detail::ReadCount(stream, 1, count)) {
        return Damaged(stream);
    }
    return palvex::detail::ReadElements(stream, count, shells,
                                        [&](RkgCountedPtr<RkShell>& shell) {
                                            // A shell the table does not hold leaves a hole every
                                            // face walk refuses: the list is damaged.
                                            return ReadOnce(stream, {kRkShellType}, RkTopoItemTable::kShell,
                                                            &RkDeserialization::GetShellByIndex, shell) &&
                                                   shell;
                                        })
               ? 1
               : 0;
}

// ---- bodies without a record of their own ----

// A body written where a record is due would leave its owner misaligned:
// the write fails visibly instead.
void RkBody::Serialize(RkSerialization& stream) { palvex::detail::NoNativeRecord(stream, "body without a native record"); }

// Matches the write side: as no body record exists, an attempt to read one is reported as damage.
std::uint32_t RkBody::Deserialize(RkDeserialization& stream) { return Damaged(stream); }

void RkWireBody::Serialize(RkSerialization& stream) {
    palvex::detail::NoNativeRecord(stream, "wire body without a native record");
}

// Takes nothing from the stream and reports success, unlike RkBody and RkSingleWireBody, whose
// reads fail. The stream stays where it was.
std::uint32_t RkWireBody::Deserialize(RkDeserialization&) { return 1; }

void RkSingleWireBody::Serialize(RkSerialization& stream) {
    palvex::detail::NoNativeRecord(stream, "single wire body without a native record");
}

std::uint32_t RkSingleWireBody::Deserialize(RkDeserialization& stream) { return Damaged(stream); }
