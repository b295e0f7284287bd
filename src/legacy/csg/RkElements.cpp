#include "legacy/csg/RkElements.h"

#include "base/RkTypeIds.h"
#include "legacy/csg/CsgPlacement.h"
#include "legacy/csg/RkCsgTypeIds.h"

namespace {

void ItemIfRepresentation(const RkgCountedPtr<RkRepresentationItem>& held, RkgCountedPtr<RkRepresentationItem>& out) {
    out = held && held->IsOfType(kRkRepresentationItemType) ? held : RkgCountedPtr<RkRepresentationItem>();
}

}  // namespace

RkCtxElement::~RkCtxElement() = default;

std::uint32_t RkCtxElement::GetType() const { return kRkCtxElementType; }

bool RkCtxElement::IsOfType(std::uint32_t type) const { return type == kRkCtxElementType || RkStep::IsOfType(type); }

RkCtxElementEdge::~RkCtxElementEdge() = default;

std::uint32_t RkCtxElementEdge::GetType() const { return kRkCtxElementEdgeType; }

bool RkCtxElementEdge::IsOfType(std::uint32_t type) const {
    return type == kRkCtxElementEdgeType || RkCtxElement::IsOfType(type);
}

void RkCtxElementEdge::GetItem(RkgCountedPtr<RkRepresentationItem>& out) const { ItemIfRepresentation(Curve, out); }

RkCtxElementFace::~RkCtxElementFace() = default;

std::uint32_t RkCtxElementFace::GetType() const { return kRkCtxElementFaceType; }

bool RkCtxElementFace::IsOfType(std::uint32_t type) const {
    return type == kRkCtxElementFaceType || RkCtxElement::IsOfType(type);
}

void RkCtxElementFace::GetItem(RkgCountedPtr<RkRepresentationItem>& out) const { ItemIfRepresentation(Face, out); }

RkCtxElementVariable::~RkCtxElementVariable() = default;

std::uint32_t RkCtxElementVariable::GetType() const { return kRkCtxElementVariableType; }

bool RkCtxElementVariable::IsOfType(std::uint32_t type) const {
    return type == kRkCtxElementVariableType || RkCtxElement::IsOfType(type);
}

void RkCtxElementVariable::GetItem(RkgCountedPtr<RkRepresentationItem>& out) const { out = nullptr; }

RkElement::~RkElement() = default;

std::uint32_t RkElement::GetType() const { return kRkElementType; }

bool RkElement::IsOfType(std::uint32_t type) const { return type == kRkElementType || RkStep::IsOfType(type); }

std::uint32_t RkElement::GetOption() const { return 0; }

RkFilletElement::~RkFilletElement() = default;

std::uint32_t RkFilletElement::GetType() const { return kRkFilletElementType; }

bool RkFilletElement::IsOfType(std::uint32_t type) const {
    return type == kRkFilletElementType || RkElement::IsOfType(type);
}

std::uint32_t RkFilletElement::GetOption() const { return Option; }

RkChamferElement::~RkChamferElement() = default;

std::uint32_t RkChamferElement::GetType() const { return kRkChamferElementType; }

bool RkChamferElement::IsOfType(std::uint32_t type) const {
    return type == kRkChamferElementType || RkElement::IsOfType(type);
}

std::uint32_t RkChamferElement::GetOption() const { return Option; }

RkThicknessElement::~RkThicknessElement() = default;

std::uint32_t RkThicknessElement::GetType() const { return kRkThicknessElementType; }

bool RkThicknessElement::IsOfType(std::uint32_t type) const {
    return type == kRkThicknessElementType || RkElement::IsOfType(type);
}

RkHollowElement::~RkHollowElement() = default;

std::uint32_t RkHollowElement::GetType() const { return kRkHollowElementType; }

bool RkHollowElement::IsOfType(std::uint32_t type) const {
    return type == kRkHollowElementType || RkElement::IsOfType(type);
}

RkDraftSurface::~RkDraftSurface() = default;

std::uint32_t RkDraftSurface::GetType() const { return kRkDraftSurfaceType; }

bool RkDraftSurface::IsOfType(std::uint32_t type) const {
    return type == kRkDraftSurfaceType || RkStep::IsOfType(type);
}

RkDraftElement::~RkDraftElement() = default;

std::uint32_t RkDraftElement::GetType() const { return kRkDraftElementType; }

bool RkDraftElement::IsOfType(std::uint32_t type) const {
    return type == kRkDraftElementType || RkStep::IsOfType(type);
}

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
