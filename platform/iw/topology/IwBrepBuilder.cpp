/*
 * Builds a B-rep through a cursor of current items: region, shell pair, face, loop, edge and
 * edge-use. A begin call fails while its own level is open or the level it needs is closed, and a
 * region, shell or face cannot end while the level inside it is open. The B-rep makes and links
 * the items; the code here checks the order of calls and moves the cursor. Curves and intervals go
 * to the edge and edge-use added last, so they have to be given before the next AddEdgeuse. Calls
 * report 1000 for success, or null where they return an item.
 */
#include "iw/topology/IwBrepBuilder.h"

#include "iw/geometry/IwCurve.h"
#include "iw/geometry/IwSurface.h"

IwBrep* IwBrepBuilder::CreateBrep(IwContext* context, double tolerance) {
    if (brep != nullptr) return nullptr;
    brep = IwBrep::Create(context, tolerance);
    return brep;
}

IwRegion* IwBrepBuilder::BeginRegion(bool material, IwRegion* surrounding) {
    if (brep == nullptr || shellOpen || region != nullptr) return nullptr;
    if (surrounding != nullptr && surrounding->GetBrep() != brep) return nullptr;
    // The cursor moves only after the region exists, so a failed call leaves the builder as it was
    // and can be repeated.
    IwRegion* const made = brep->MakeRegion(!material);
    if (made == nullptr) return nullptr;
    region = made;
    receiving = surrounding != nullptr ? surrounding : brep->GetExteriorRegion();
    return made;
}

std::uint32_t IwBrepBuilder::EndRegion() {
    if (region == nullptr || shellOpen) return 1001;
    region = nullptr;
    receiving = nullptr;
    return 1000;
}

std::uint32_t IwBrepBuilder::BeginShell(IwShell*& a, IwShell*& b) {
    a = b = nullptr;
    if (brep == nullptr || shellOpen) return 1001;
    // With no region open, receiving is null and the shell goes to the exterior region. No shell B
    // is made then, and MakeFace puts both face-uses of a face into shell A.
    IwRegion* const into = receiving != nullptr ? receiving : brep->GetExteriorRegion();
    shellA = brep->MakeShell(into);
    if (shellA == nullptr) return 1006;
    shellB = nullptr;
    if (region != nullptr) {
        shellB = brep->MakeShell(region);
        if (shellB == nullptr) return 1006;
    }
    shellOpen = true;
    a = shellA;
    b = shellB;
    return 1000;
}

std::uint32_t IwBrepBuilder::EndShell() {
    if (!shellOpen || face != nullptr) return 1001;
    shellOpen = false;
    shellA = shellB = nullptr;
    return 1000;
}

IwFace* IwBrepBuilder::BeginFace(std::uint32_t orientation) {
    if (!shellOpen || face != nullptr || (orientation != IW_OT_SAME && orientation != IW_OT_OPPOSITE)) return nullptr;
    face = brep->MakeFace(shellA, shellB, static_cast<IwOrientation>(orientation));
    return face;
}

std::uint32_t IwBrepBuilder::SetFaceSurface(IwSurface* surface, const IwExtent2d& domain) {
    if (surface == nullptr) return 1006;
    // A face owns its surface alone: one owned elsewhere would be destroyed
    // twice.
    if (face == nullptr || face->GetSurface() != nullptr || surface->GetOwner() != nullptr) return 1001;
    face->SetSurface(surface);
    face->SetUVDomain(domain);
    return 1000;
}

std::uint32_t IwBrepBuilder::EndFace() {
    if (face == nullptr || loop != nullptr) return 1001;
    if (face->GetLoops().GetSize() == 0) face->noLoopMark = true;
    face = nullptr;
    // The edge and edge-use are forgotten with the face, so a later SetEdgeCurve or SetTrimCurve
    // cannot reach back into a closed face.
    edge = nullptr;
    edgeuse = nullptr;
    return 1000;
}

IwLoop* IwBrepBuilder::BeginLoop() {
    if (face == nullptr || loop != nullptr) return nullptr;
    loop = brep->MakeLoop(face);
    return loop;
}

std::uint32_t IwBrepBuilder::EndLoop() {
    if (loop == nullptr) return 1001;
    // CloseLoop makes missing vertices at the curve ends, so edges added without vertices need
    // their curves and intervals by now. The loop stops being current even on failure, and every
    // failure is reported as 1001.
    const std::uint32_t status = brep->CloseLoop(loop);
    loop = nullptr;
    return status == 1000 ? 1000 : 1001;
}

IwLoop* IwBrepBuilder::MakeVertexLoop(const IwVector3d& point) {
    if (face == nullptr || loop != nullptr) return nullptr;
    IwVertex* const vertex = brep->MakeVertex(point, brep->GetTolerance());
    if (vertex == nullptr) return nullptr;
    // The loop is not made current, so no EndLoop follows. If it cannot be made, the new vertex is
    // removed again because nothing uses it.
    IwLoop* const made = brep->MakeVertexLoop(face, vertex);
    if (made == nullptr) brep->RemoveVertex(vertex);
    return made;
}

IwVertex* IwBrepBuilder::MakeVertex(const IwVector3d& point, double tolerance) {
    return brep != nullptr ? brep->MakeVertex(point, tolerance) : nullptr;
}

IwEdge* IwBrepBuilder::AddEdgeuse(std::uint32_t orientation, IwEdge* existing, IwVertex* first, IwVertex* second) {
    if (loop == nullptr || (orientation != IW_OT_SAME && orientation != IW_OT_OPPOSITE)) return nullptr;
    IwEdgeuse* use = nullptr;
    IwEdge* const made =
        brep->AddEdgeusePair(loop, static_cast<IwOrientation>(orientation), existing, first, second, &use);
    // On failure the previous edge and edge-use stay current; on success both change together, so
    // a UV curve always meets the edge of its own use.
    if (made == nullptr) return nullptr;
    edge = made;
    edgeuse = use;
    return made;
}

std::uint32_t IwBrepBuilder::SetEdgeCurve(IwCurve* curve, std::uint32_t kind) {
    if (kind != 0 && kind != 1) return 1007;
    if (curve == nullptr) return 1006;
    if (edge == nullptr) return 1001;
    if (kind == 0) {
        if (edge->GetCurve() != nullptr) return 1001;
        edge->SetCurve(curve);
        return 1000;
    }
    if (!curve->IsKindOf(IwTypeIds::BSplineCurve)) return 1006;
    if (edgeuse == nullptr || edgeuse->GetTrimCurve() != nullptr) return 1001;
    // The 3D curve is made before the edge-use takes the UV curve. If the construction fails, the
    // status is returned and the caller still owns the UV curve.
    if (edge->GetCurve() == nullptr) {
        const IwSurface* const surface = face != nullptr ? face->GetSurface() : nullptr;
        if (surface == nullptr) return 1006;
        IwCurve* made = nullptr;
        double error = 0.0;
        const std::uint32_t status = surface->CreateCurveFromUVCurve(
            brep->GetContext(), surface->GetUVDomain(), *curve, curve->GetInterval(), edge->GetTolerance(), &error,
            made);
        if (status != 1000) return status;
        edge->SetCurve(made);
        // The 3D curve follows the UV one, so the interval is the UV curve's
        // too, and the edge covers what the construction missed.
        if (2.0 * error > edge->GetTolerance()) edge->SetTolerance(2.0 * error);
    }
    edgeuse->SetTrimCurve(curve, 0.0);
    return 1000;
}

std::uint32_t IwBrepBuilder::SetEdgeInterval(double first, double second) {
    if (edge == nullptr) return 1001;
    // Written as a negated test so that a NaN bound is refused too; equal bounds pass.
    if (!(first <= second)) return 1007;
    edge->SetInterval({first, second});
    return 1000;
}

std::uint32_t IwBrepBuilder::SetTrimCurve(IwCurve* curve) {
    if (curve == nullptr || !curve->IsKindOf(IwTypeIds::BSplineCurve)) return 1006;
    if (edgeuse == nullptr || edgeuse->GetTrimCurve() != nullptr) return 1001;
    edgeuse->SetTrimCurve(curve, 0.0);
    return 1000;
}

std::uint32_t IwBrepBuilder::HasCurrentEdge() const noexcept { return edge != nullptr ? 1000 : 1001; }

std::uint32_t IwBrepBuilder::Finish() {
    if (brep == nullptr || shellOpen || face != nullptr || loop != nullptr || region != nullptr) return 1001;
    *this = IwBrepBuilder();
    return 1000;
}
