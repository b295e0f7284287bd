#include "legacy/csg/RkElements.h"

#include "base/RkTypeIds.h"
#include "legacy/csg/CsgPlacement.h"
#include "legacy/csg/RkCsgTypeIds.h"

namespace {

void ItemIfRepresentation(const RkgCountedPtr<RkRepresentationItem>& held, RkgCountedPtr<RkRepresentationItem>& out) {
    out = held && held->IsOfType(kRkRepresentationItemType) ? held : RkgCountedPtr<RkRepresentationItem>();
}

}  // namespace

PALVEX_CSG_DEFINE_KIND(RkCtxElement, kRkCtxElementType)

PALVEX_CSG_DEFINE_KIND(RkCtxElementEdge, kRkCtxElementEdgeType)

void RkCtxElementEdge::GetItem(RkgCountedPtr<RkRepresentationItem>& out) const { ItemIfRepresentation(Curve, out); }

PALVEX_CSG_DEFINE_KIND(RkCtxElementFace, kRkCtxElementFaceType)

void RkCtxElementFace::GetItem(RkgCountedPtr<RkRepresentationItem>& out) const { ItemIfRepresentation(Face, out); }

PALVEX_CSG_DEFINE_KIND(RkCtxElementVariable, kRkCtxElementVariableType)

void RkCtxElementVariable::GetItem(RkgCountedPtr<RkRepresentationItem>& out) const { out = nullptr; }

PALVEX_CSG_DEFINE_KIND(RkElement, kRkElementType)

std::uint32_t RkElement::GetOption() const { return 0; }

PALVEX_CSG_DEFINE_KIND(RkFilletElement, kRkFilletElementType)

std::uint32_t RkFilletElement::GetOption() const { return Option; }

PALVEX_CSG_DEFINE_KIND(RkChamferElement, kRkChamferElementType)

std::uint32_t RkChamferElement::GetOption() const { return Option; }

PALVEX_CSG_DEFINE_KIND(RkThicknessElement, kRkThicknessElementType)

PALVEX_CSG_DEFINE_KIND(RkHollowElement, kRkHollowElementType)

PALVEX_CSG_DEFINE_KIND(RkDraftSurface, kRkDraftSurfaceType)

PALVEX_CSG_DEFINE_KIND(RkDraftElement, kRkDraftElementType)

void RkDraftElement::ApplyTransformation(const RkCartesianTransformation3d& transformation) {
    if (TransformNeutral != 0) {
        for (std::uint32_t i = 0; i < NeutralElements.size; ++i) {
            palvex::detail::PlaceItemBy(NeutralElements.data[i].GetPointer(), transformation);
        }
    }
    if (TransformParting != 0) {
        palvex::detail::PlaceItemBy(PartingElement.GetPointer(), transformation);
    }
}
