// PRC records of the faces, loops and coedges.

#include "base/util/PrefetchLines.h"
#include "rkgeom/core/RkgGeometryCodes.h"
#include "rkgeom/operations/RkgApproximationParameters.h"
#include "streaming/RkDeserialization.h"
#include "serialization/topology/RkPrcTopology.h"
#include "streaming/RkSerialization.h"
#include "streaming/RkSerializationWriteContext.h"
#include "topology/RkCoEdge.h"
#include "topology/RkEdge.h"
#include "topology/RkFace.h"
#include "topology/RkFaceLookAhead.h"
#include "topology/RkLoop.h"
#include "base/util/PrefetchLines.h"

namespace {

constexpr std::uint32_t kLoopCode = 148;

// The failure of a damaged record: status 1 unless one is set, and a trace.
std::uint32_t FailRecord(RkDeserialization& stream) {
    palvex::detail::FailTopoRead(stream, 1);
    return PALVEX_TRACE_READ();
}

bool IsTrailingOuterLoop(const RkFace::LoopList& loops) {
    return loops.size > 0 && loops.data[loops.size - 1] &&
           loops.data[loops.size - 1]->IsOfType(kRkOuterLoopType);
}

// Readers take the outer loop from the record: a face of one loop is bounded
// by it even where the model never worked the index out. With several loops
// and none known the index stays -1: guessing one would misplace the hole.
std::int32_t WrittenOuterLoopIndex(std::int16_t known, std::uint32_t count) {
    if (known >= 0 && static_cast<std::uint32_t>(known) <= count) {
        return known;
    }
    return count == 1 ? 0 : -1;
}

// The index a coedge's ring already has in the item table: of the members
// written, the one nearest the ring's end (walked from the coedge's
// neighbour) answers; 0 when none was. Every ring is one cycle, so the walk
// meets each member once.
std::uint32_t NeighbourIndex(const RkSerialization& stream, const RkCoEdge& coedge) {
    std::uint32_t found = 0;
    for (const RkCoEdge* member = coedge.GetNeighbour(); member != nullptr && member != &coedge;
         member = member->GetNeighbour()) {
        if (const std::uint32_t index = stream.FindTopoItemIndex(member); index != 0) {
            found = index;
        }
    }
    return found;
}

// A UV curve the PRC form accepts: a B-spline as it is; another kind in the
// plane (the 2D lines and circles public files carry) becomes its B-spline
// on the same parameters. Anything else is refused.
bool AcceptUVCurve(RkgCountedPtr<RkgCurve>& curve) {
    if (!curve || curve->IsOfType(RkgTypeBSplineCurve)) {
        return true;
    }
    if (curve->GetDimension() != 2) {
        return false;
    }
    RkgApproximationParameters parameters;
    parameters.keepParameters = 1;
    return RkgCurve::ConvertInPlace(curve, parameters, nullptr) == 0 && curve->IsOfType(RkgTypeBSplineCurve);
}

// The steps of the look-ahead over a face's records past the face chain's
// own (the face, its loop list and surface, the loops, their coedge lists,
// the coedges), the one run farthest ahead first: the edges, the coedges
// across and the UV curves, then the vertices and the edge curves.
constexpr std::uint32_t kFaceEdgesStep = palvex::detail::kFaceChainSteps;
constexpr std::uint32_t kFaceLookAheadSteps = kFaceEdgesStep + 2;

// A grid's faces meet edges and vertices written a row of faces before.
[[gnu::always_inline]] inline void PrefetchFaceRecords(const RkFace& face, std::uint32_t step) {
    palvex::detail::PrefetchFaceChain(face, step, [step](const RkCoEdge& coedge) {
        const RkEdge* const edge = coedge.Edge().GetPointer();
        if (step == kFaceEdgesStep) {
            if (edge != nullptr) {
                palvex::detail::PrefetchLines(edge, sizeof(RkEdge));
            }
            if (const RkCoEdge* across = coedge.GetNeighbour(); across != nullptr) {
                palvex::detail::PrefetchLine(across);
            }
            if (const RkgCurve* uv = coedge.CurveUV().GetPointer(); uv != nullptr) {
                palvex::detail::PrefetchLine(uv);
            }
            return;
        }
        if (edge == nullptr) {
            return;
        }
        for (const RkVertex* vertex : {edge->StartVertex().GetPointer(), edge->EndVertex().GetPointer()}) {
            if (vertex != nullptr) {
                palvex::detail::PrefetchLine(vertex);
            }
        }
        if (const RkgCurve* curve = edge->Curve().GetPointer(); curve != nullptr) {
            palvex::detail::PrefetchLine(curve);
        }
    });
    if (step == 1) {
        // Beside the loop list: the surface is read with the loops.
        if (const RkgSurface* surface = face.Surface().GetPointer(); surface != nullptr) {
            palvex::detail::PrefetchLine(surface);
        }
    }
}

}  // namespace

void palvex::detail::LookAheadOfFace(const RkgCountedPtr<RkFace>* faces, std::uint32_t count, std::uint32_t at,
                                     std::uint32_t spacing) {
    for (std::uint32_t ahead = kFaceLookAheadSteps; ahead >= 1; --ahead) {
        const std::uint64_t face = at + std::uint64_t{ahead} * spacing;
        if (face < count && faces[face]) {
            PrefetchFaceRecords(*faces[face], kFaceLookAheadSteps - ahead);
        }
    }
}

void palvex::detail::PrepareTopoGeometry(RkSerializationWriteContext& context, const RkgGeometry* geometry) {
    if (geometry != nullptr) {
        context.PrepareWriteBaseDataGraphics(geometry);
    }
}

// Face.

void RkFace::WritePRC(RkSerialization& stream) {
    stream.WriteUnsignedInteger(GetPRCType(), "PRC_TYPE_TOPO_Face");
    WriteContent(stream);
}

void RkFace::WriteContent(RkSerialization& stream) {
    WriteBaseContent(stream);
    stream.SerializeSurface(surface.GetPointer());
    const bool hasDomain = !(uvDomain.max.x < uvDomain.min.x) && !(uvDomain.max.y < uvDomain.min.y);
    stream.WriteBoolean(hasDomain ? 1 : 0);
    if (hasDomain) {
        uvDomain.Serialize(stream);
    }
    palvex::detail::WriteOptionalDouble(stream, tolerance);
    // The outer loop computed from the surface is rebuilt by the reader.
    const std::uint32_t count = IsTrailingOuterLoop(loops) ? loops.size - 1 : loops.size;
    stream.WriteUnsignedInteger(count);
    stream.WriteInteger(WrittenOuterLoopIndex(outerLoopIndex, count));
    for (std::uint32_t i = 0; i < count; ++i) {
        stream.WriteTopoItemReference(loops.data[i].GetPointer());
    }
}

std::uint32_t RkFace::PrepareWritePRC(RkSerializationWriteContext& context) {
    if (RkTopoItem::PrepareWritePRC(context) == 0) {
        return 0;
    }
    for (std::uint32_t i = 0; i < loops.size; ++i) {
        if (loops.data[i] && loops.data[i]->PrepareWritePRC(context) == 0) {
            return 0;
        }
    }
    palvex::detail::PrepareTopoGeometry(context, surface.GetPointer());
    return 1;
}

std::uint32_t RkFace::ReadPRC(RkDeserialization& stream) {
    if (RkTopoItem::ReadPRC(stream) == 0) {
        return PALVEX_TRACE_READ();
    }
    RkgCountedPtr<RkgSurface> readSurface;
    if (stream.DeserializeSurface(readSurface) == 0) {
        return PALVEX_TRACE_READ();
    }
    SetSurface(readSurface);
    std::uint32_t has = 0;
    if (stream.ReadBoolean(has) == 0) {
        return PALVEX_TRACE_READ();
    }
    Box2 domain;
    if (has != 0 && domain.Deserialize(stream) == 0) {
        return PALVEX_TRACE_READ();
    }
    uvDomain = domain;
    if (!palvex::detail::ReadOptionalDouble(stream, tolerance)) {
        return PALVEX_TRACE_READ();
    }
    std::uint32_t count = 0;
    if (!palvex::detail::ReadCount(stream, 2, count)) {
        return FailRecord(stream);
    }
    std::int32_t outer = 0;
    if (stream.ReadInteger(outer) == 0) {
        return PALVEX_TRACE_READ();
    }
    // The index names a loop, the computed outer loop just past them, or
    // none; it is checked as read, before it is kept in 16 bits.
    if (outer < -1 || static_cast<std::int64_t>(outer) > static_cast<std::int64_t>(count) || outer > 0x7FFF) {
        return FailRecord(stream);
    }
    const auto index = static_cast<std::int16_t>(outer);
    LoopList read;
    read.Reserve(count);
    for (std::uint32_t i = 0; i < count; ++i) {
        RkgCountedPtr<RkTopoItem> item;
        if (CreatePrcTopoItem(stream, item) == 0) {
            return PALVEX_TRACE_READ();
        }
        // A loop another face has taken already is a damaged reference: it
        // would keep that face's surface.
        if (!item || !item->IsOfType(kRkLoopType) || static_cast<RkLoop&>(*item).GetSurface() != nullptr) {
            return FailRecord(stream);
        }
        read.Append(RkgCountedPtr<RkLoop>(static_cast<RkLoop*>(item.GetPointer())));
    }
    // The list read becomes the face's, each loop attached in order.
    palvex::detail::TakeArray(loops, read);
    UpdateLoops();
    outerLoopIndex = index;
    if (static_cast<std::uint32_t>(index) == count && index >= 0 && CreateDomainOuterLoop() != 0) {
        // The record names a computed outer loop its surface cannot give.
        return FailRecord(stream);
    }
    const std::uint32_t ended = palvex::detail::EndTopoEntity(stream, GetPRCType());
    // Counted now, while its items are at hand: no later read changes the
    // answer. A loop and a coedge join one face and one loop only, UV curves
    // are read as B-splines and edge curves are curves, so a loop or coedge
    // still being read when the face ends adds nothing the walk would find.
    if (ended != 0 && HasOtherGeometryKinds()) {
        palvex::detail::CountTopoReadToWalk();
    }
    return ended;
}

// Loop.

void RkLoop::WritePRC(RkSerialization& stream) {
    stream.WriteUnsignedInteger(kLoopCode, "PRC_TYPE_TOPO_Loop");
    WriteContent(stream);
}

void RkLoop::WriteContent(RkSerialization& stream) {
    WriteBaseContent(stream);
    stream.WriteCharacter(orientationWithSurface);
    stream.WriteUnsignedInteger(coedges.size);
    for (std::uint32_t i = 0; i < coedges.size; ++i) {
        RkCoEdge* const coedge = coedges.data[i].GetPointer();
        stream.WriteTopoItemReference(coedge);
        stream.WriteUnsignedInteger(coedge != nullptr ? NeighbourIndex(stream, *coedge) : 0);
    }
}

std::uint32_t RkLoop::PrepareWritePRC(RkSerializationWriteContext& context) {
    if (RkTopoItem::PrepareWritePRC(context) == 0) {
        return 0;
    }
    for (std::uint32_t i = 0; i < coedges.size; ++i) {
        if (coedges.data[i] && coedges.data[i]->PrepareWritePRC(context) == 0) {
            return 0;
        }
    }
    return 1;
}

std::uint32_t RkLoop::ReadPRC(RkDeserialization& stream) {
    if (RkTopoItem::ReadPRC(stream) == 0 || stream.ReadCharacter(orientationWithSurface) == 0) {
        return PALVEX_TRACE_READ();
    }
    std::uint32_t count = 0;
    // A coedge reference and its neighbour index take at least three bits.
    if (!palvex::detail::ReadCount(stream, 3, count)) {
        return FailRecord(stream);
    }
    CoEdgeList read;
    read.Reserve(count);
    for (std::uint32_t i = 0; i < count; ++i) {
        RkgCountedPtr<RkTopoItem> item;
        if (CreatePrcTopoItem(stream, item) == 0) {
            return PALVEX_TRACE_READ();
        }
        // A coedge that another loop holds already is a damaged reference:
        // one coedge has one loop.
        if (!item || !item->IsOfType(kRkCoEdgeType) || static_cast<RkCoEdge&>(*item).GetLoop() != nullptr) {
            return FailRecord(stream);
        }
        const RkgCountedPtr<RkCoEdge> coedge(static_cast<RkCoEdge*>(item.GetPointer()));
        coedge->SetLoop(this);
        read.Append(coedge);
        std::uint32_t neighbourIndex = 0;
        if (stream.ReadUnsignedInteger(neighbourIndex) == 0) {
            return PALVEX_TRACE_READ();
        }
        if (neighbourIndex != 0) {
            RkPRCAllBase* const entry = stream.GetTopoItem(neighbourIndex);
            // The table holds only topology items and null entries.
            auto* const neighbour = static_cast<RkTopoItem*>(entry);
            if (neighbour == nullptr || !neighbour->IsOfType(kRkCoEdgeType)) {
                return FailRecord(stream);
            }
            static_cast<RkCoEdge*>(neighbour)->AddNeighbour(coedge.GetPointer());
        }
    }
    TakeCoEdges(read);
    return palvex::detail::EndTopoEntity(stream, kLoopCode);
}

void RkOuterLoop::WritePRC(RkSerialization& stream) { RkLoop::WritePRC(stream); }

std::uint32_t RkOuterLoop::ReadPRC(RkDeserialization&) { return 0; }

// Coedge.

void RkCoEdge::WritePRC(RkSerialization& stream) {
    stream.WriteUnsignedInteger(GetPRCType(), "PRC_TYPE_TOPO_CoEdge");
    WriteContent(stream);
}

void RkCoEdge::WriteContent(RkSerialization& stream) {
    WriteBaseContent(stream);
    stream.WriteTopoItemReference(edge.GetPointer());
    stream.SerializeCurve(curveUV.GetPointer());
    stream.WriteCharacter(orientationWithLoop);
    stream.WriteCharacter(orientationUV);
}

std::uint32_t RkCoEdge::PrepareWritePRC(RkSerializationWriteContext& context) {
    if (RkTopoItem::PrepareWritePRC(context) == 0) {
        return 0;
    }
    if (edge && edge->PrepareWritePRC(context) == 0) {
        return 0;
    }
    palvex::detail::PrepareTopoGeometry(context, curveUV.GetPointer());
    return 1;
}

std::uint32_t RkCoEdge::ReadPRC(RkDeserialization& stream) {
    if (RkTopoItem::ReadPRC(stream) == 0) {
        return PALVEX_TRACE_READ();
    }
    RkgCountedPtr<RkTopoItem> item;
    if (CreatePrcTopoItem(stream, item) == 0) {
        return PALVEX_TRACE_READ();
    }
    edge = item && item->IsOfType(kRkEdgeType) ? static_cast<RkEdge*>(item.GetPointer()) : nullptr;
    if (!edge) {
        return FailRecord(stream);
    }
    if (stream.DeserializeCurve(curveUV) == 0) {
        return PALVEX_TRACE_READ();
    }
    if (!AcceptUVCurve(curveUV)) {
        return FailRecord(stream);
    }
    if (stream.ReadCharacter(orientationWithLoop) == 0 || stream.ReadCharacter(orientationUV) == 0) {
        return PALVEX_TRACE_READ();
    }
    return palvex::detail::EndTopoEntity(stream, GetPRCType());
}
