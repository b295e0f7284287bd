/*
 * Rebuilds a library face and its loops as kit topology by driving an IwBrepBuilder.
 * ConvertFaceToIw opens the kit face, attaches attributes, tolerance, surface and UV domain, then
 * sends its loops one by one to ConvertLoopToIw, which feeds their coedges to ConvertCoEdgeToIw.
 * Builder calls are nested, so the face must be begun before its loops and a loop before its
 * coedges. The conversion state supplies shell and context and carries a one-shot mark request. A
 * nonzero status from a surface, loop or coedge stops the work and is handed up unchanged.
 */
#include <algorithm>

#include "brepservices/bridge/RkIwConversion.h"
#include "brepservices/bridge/RkIwLinks.h"
#include "iw/core/IwAttribute.h"
#include "iw/geometry/IwSurface.h"
#include "iw/rk/IwRkConversions.h"
#include "iw/rk/IwRkReport.h"
#include "iw/rk/IwRkSurfaceConversions.h"
#include "iw/topology/IwBrepBuilder.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/curves/RkgGeometry.h"
#include "topology/RkCoEdge.h"
#include "topology/RkFace.h"
#include "topology/RkLoop.h"
#include "topology/RkShell.h"
#include "topology/RkTopoContext.h"
#include "topology/RkVertex.h"

namespace {

// One side at the limit is enough, and the limit value itself counts as unbounded.
bool IsUnbounded(const Box2& domain) {
    return domain.min.x <= -RkgUnboundedValue || domain.max.x >= RkgUnboundedValue ||
           domain.min.y <= -RkgUnboundedValue || domain.max.y >= RkgUnboundedValue;
}

}  // namespace

std::int32_t ConvertFaceToIw(RkIwConversionState& state, RkFace* face, std::int8_t orientation,
                             IwBrepBuilder& builder) {
    if (orientation == 2) return -1;
    // The outer loop has to go to the kit first, so it is swapped into slot 0 on the library face
    // itself. With loops A, B, C and outer index 2 the face ends up as C, B, A with index 0.
    if (face->Loops().size != 0) {
        const std::int16_t outer = face->GetOuterLoopIndex();
        // The sign is tested before the cast, since a negative index would turn into a huge
        // unsigned one.
        if (outer < 0 || static_cast<std::uint32_t>(outer) >= face->Loops().size) return -1;
        if (outer != 0) {
            // Both loops are held by counted pointers because the first SetLoop overwrites slot 0,
            // which may hold the only other reference to that loop.
            const RkgCountedPtr<RkLoop> first = face->Loops()[0];
            const RkgCountedPtr<RkLoop> stored = face->Loops()[outer];
            face->SetLoop(0, stored);
            face->SetLoop(static_cast<std::uint32_t>(outer), first);
            face->SetOuterLoopIndex(0);
        }
    }

    // The first shell (index 0 or below) of a closed shell set swaps the two use values:
    // orientation 1 gives 2 there, but 1 in an open shell, in a later shell or without a shell.
    std::uint32_t use = 0;
    if (state.shell == nullptr || !state.shell->IsClosed() || state.shellIndex > 0)
        use = orientation == 1 ? 1 : 2;
    else
        use = orientation == 1 ? 2 : 1;

    IwFace* const kitFace = builder.BeginFace(use);
    if (kitFace == nullptr) return -1;
    CopyGenericDataToKit(face, kitFace, RkIwAttributeIds::FaceCorrespondence);
    CopyModellerAttributesToKit(face, kitFace);
    // The context tolerance is a lower bound: a face at 0.001 in a context at 0.01 is written with
    // 0.01.
    const double floor = state.context != nullptr ? state.context->GetTolerance() : 0.0;
    kitFace->SetTolerance(std::max(face->GetTolerance(), floor));

    IwSurface* surface = nullptr;
    const std::int32_t converted = ConvertSurfaceToIw(face->Surface(), true, true, &surface);
    if (converted != 0) return converted;
    Box2 domain;
    face->GetUVDomain(domain);
    // A face without a stored domain on a surface unbounded in some
    // direction (a cylinder along its axis) takes the box its loops occupy:
    // the kit cannot lay trim curves across an unbounded face domain.
    if (face->IsUVDomainDefault() && state.context != nullptr && face->Loops().size != 0 && IsUnbounded(domain)) {
        Box2 occupied;
        // If the loops' box cannot be computed, the unbounded domain is kept and passed on.
        if (face->ComputeUVDomain(*state.context, false, occupied) == 0) domain = occupied;
    }
    IwExtent2d kitDomain;
    Box2ToIwExtent2d(kitDomain, domain);
    const std::uint32_t placed = builder.SetFaceSurface(surface, kitDomain);
    // Kit calls report success as 1000, while the library conversions around them use 0. A refused
    // surface is still owned here and is deleted.
    if (placed != 1000) {
        delete surface;
        ReportKitStatus(placed, "__FILE__", 564, nullptr);
        return -1;
    }

    for (std::uint32_t i = 0; i < face->Loops().size; ++i) {
        const std::int32_t status = ConvertLoopToIw(state, face->Loops()[static_cast<std::int32_t>(i)].GetPointer(), builder);
        if (status != 0) return status;
    }

    // The request covers one face, so it is cleared before acting. A face already carrying the
    // mark loses it; otherwise a mark holding the use value is added.
    if (state.markNextFace != 0) {
        state.markNextFace = 0;
        if (IwAttribute* const mark = kitFace->FindAttribute(RkIwAttributeIds::NonManifoldFace)) {
            kitFace->RemoveAttribute(mark);
            delete mark;
        } else {
            IwTA<std::int32_t> integers;
            integers.Add(static_cast<std::int32_t>(use));
            auto* const attribute = new (CurrentKitContext())
                IwGenericAttribute(RkIwAttributeIds::NonManifoldFace, 0, 0, integers, IwTA<double>(), IwTA<char>());
            if (attribute != nullptr && kitFace->AddAttribute(attribute) != 1000) delete attribute;
        }
    }
    if (const RkSpecificBaseData* record = face->GetSpecificBaseData()) SetKitObjectSourceRecord(kitFace, *record);
    (void)builder.EndFace();
    return 0;
}

// Orientation 1 walks the coedges forwards, and other accepted values walk them backwards. The kit
// loop stays open while coedges are added and is closed only after the last one succeeds.
std::int32_t ConvertLoopToIw(RkIwConversionState& state, RkLoop* loop, IwBrepBuilder& builder) {
    const std::uint8_t orientation = loop->GetOrientationWithSurface();
    if (orientation == 2) return -1;
    const RkLoop::CoEdgeList& coedges = loop->CoEdges();
    // A singular loop has no edges to trace, so it becomes a kit vertex loop at the start vertex
    // of its first coedge. It needs no BeginLoop and EndLoop pair.
    if (loop->IsSingular()) {
        Point3 point;
        if (coedges.size != 0) {
            const RkgCountedPtr<RkVertex> vertex = coedges[0]->StartVertex();
            if (!vertex.IsNull()) vertex->Point(point);
        }
        IwVector3d kitPoint;
        PointToIwVector3d(point, kitPoint);
        IwLoop* const kitLoop = builder.MakeVertexLoop(kitPoint);
        if (kitLoop == nullptr) return -1;
        if (const RkSpecificBaseData* record = loop->GetSpecificBaseData()) SetKitObjectSourceRecord(kitLoop, *record);
        return 0;
    }
    IwLoop* const kitLoop = builder.BeginLoop();
    if (kitLoop == nullptr) return -1;
    const std::uint32_t count = coedges.size;
    for (std::uint32_t k = 0; k < count; ++k) {
        // With three coedges, a reversed loop visits indices 2, 1, 0.
        const std::uint32_t index = orientation == 1 ? k : count - 1 - k;
        const std::int32_t status =
            ConvertCoEdgeToIw(state, loop, coedges[static_cast<std::int32_t>(index)].GetPointer(), builder);
        if (status != 0) return status;
    }
    if (const RkSpecificBaseData* record = loop->GetSpecificBaseData()) SetKitObjectSourceRecord(kitLoop, *record);
    (void)builder.EndLoop();
    return 0;
}
