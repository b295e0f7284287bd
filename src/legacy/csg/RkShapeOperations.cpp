#include "legacy/csg/RkShapeOperations.h"

#include "base/hooks/RkWriterEntries.h"
#include "legacy/csg/CsgPlacement.h"
#include "legacy/csg/RkCsgTypeIds.h"

namespace {

// The node's placement followed by t: a copy of t for a node without one.
void Follow(RkCsgSelect* node, const RkCartesianTransformation3d& t) {
    if (node == nullptr) {
        return;
    }
    auto* const moved = new RkCartesianTransformation3d(t);
    if (node->Transformation) {
        // moved = t x own: the node's own placement applies first.
        *moved *= *node->Transformation;
    }
    node->Transformation = moved;
}

}  // namespace

RkChamfer::~RkChamfer() = default;

std::uint32_t RkChamfer::Write(void* argument) { return CallWriterEntry(kRkChamferWriter, this, argument); }

std::uint32_t RkChamfer::GetType() const { return kRkChamferType; }

bool RkChamfer::IsOfType(std::uint32_t type) const { return type == kRkChamferType || RkCsgPrimitive::IsOfType(type); }

RkCsgBooleanOperand* RkChamfer::Clone() const { return new RkChamfer(*this); }

RkDraft::~RkDraft() = default;

std::uint32_t RkDraft::Write(void* argument) { return CallWriterEntry(kRkDraftWriter, this, argument); }

std::uint32_t RkDraft::GetType() const { return kRkDraftType; }

bool RkDraft::IsOfType(std::uint32_t type) const { return type == kRkDraftType || RkCsgPrimitive::IsOfType(type); }

RkCsgBooleanOperand* RkDraft::Clone() const { return new RkDraft(*this); }

RkFillet::~RkFillet() = default;

std::uint32_t RkFillet::Write(void* argument) { return CallWriterEntry(kRkFilletWriter, this, argument); }

std::uint32_t RkFillet::GetType() const { return kRkFilletType; }

bool RkFillet::IsOfType(std::uint32_t type) const { return type == kRkFilletType || RkCsgPrimitive::IsOfType(type); }

RkCsgBooleanOperand* RkFillet::Clone() const { return new RkFillet(*this); }

RkHollow::~RkHollow() = default;

std::uint32_t RkHollow::Write(void* argument) { return CallWriterEntry(kRkHollowWriter, this, argument); }

std::uint32_t RkHollow::GetType() const { return kRkHollowType; }

bool RkHollow::IsOfType(std::uint32_t type) const { return type == kRkHollowType || RkCsgPrimitive::IsOfType(type); }

RkCsgBooleanOperand* RkHollow::Clone() const { return new RkHollow(*this); }

RkThickness::~RkThickness() = default;

std::uint32_t RkThickness::Write(void* argument) { return CallWriterEntry(kRkThicknessWriter, this, argument); }

std::uint32_t RkThickness::GetType() const { return kRkThicknessType; }

bool RkThickness::IsOfType(std::uint32_t type) const { return type == kRkThicknessType || RkCsgPrimitive::IsOfType(type); }

RkCsgBooleanOperand* RkThickness::Clone() const { return new RkThickness(*this); }

RkFromUntil::~RkFromUntil() = default;

std::uint32_t RkFromUntil::Write(void* argument) { return CallWriterEntry(kRkFromUntilWriter, this, argument); }

std::uint32_t RkFromUntil::GetType() const { return kRkFromUntilType; }

bool RkFromUntil::IsOfType(std::uint32_t type) const { return type == kRkFromUntilType || RkCsgPrimitive::IsOfType(type); }

RkCsgBooleanOperand* RkFromUntil::Clone() const { return new RkFromUntil(*this); }

RkClosePrimitive::~RkClosePrimitive() = default;

std::uint32_t RkClosePrimitive::Write(void* argument) { return CallWriterEntry(kRkClosePrimitiveWriter, this, argument); }

std::uint32_t RkClosePrimitive::GetType() const { return kRkClosePrimitiveType; }

bool RkClosePrimitive::IsOfType(std::uint32_t type) const { return type == kRkClosePrimitiveType || RkCsgPrimitive::IsOfType(type); }

RkCsgBooleanOperand* RkClosePrimitive::Clone() const { return new RkClosePrimitive(*this); }

RkOffsetPrimitive::~RkOffsetPrimitive() = default;

std::uint32_t RkOffsetPrimitive::Write(void* argument) { return CallWriterEntry(kRkOffsetPrimitiveWriter, this, argument); }

std::uint32_t RkOffsetPrimitive::GetType() const { return kRkOffsetPrimitiveType; }

bool RkOffsetPrimitive::IsOfType(std::uint32_t type) const { return type == kRkOffsetPrimitiveType || RkCsgPrimitive::IsOfType(type); }

RkCsgBooleanOperand* RkOffsetPrimitive::Clone() const { return new RkOffsetPrimitive(*this); }

RkProjectionPrimitive::~RkProjectionPrimitive() = default;

std::uint32_t RkProjectionPrimitive::Write(void* argument) { return CallWriterEntry(kRkProjectionPrimitiveWriter, this, argument); }

std::uint32_t RkProjectionPrimitive::GetType() const { return kRkProjectionPrimitiveType; }

bool RkProjectionPrimitive::IsOfType(std::uint32_t type) const { return type == kRkProjectionPrimitiveType || RkCsgPrimitive::IsOfType(type); }

RkCsgBooleanOperand* RkProjectionPrimitive::Clone() const { return new RkProjectionPrimitive(*this); }

void RkDraft::ApplyTransformation(const RkCartesianTransformation3d& transformation) {
    for (std::uint32_t i = 0; i < Elements.size; ++i) {
        if (RkDraftElement* const element = Elements.data[i].GetPointer()) {
            element->ApplyTransformation(transformation);
        }
    }
}

void RkFromUntil::ApplyTransformation(const RkCartesianTransformation3d& transformation) {
    palvex::detail::PlaceItemBy(FromSurface.GetPointer(), transformation);
    palvex::detail::PlaceItemBy(UntilSurface.GetPointer(), transformation);
    Follow(Select1.GetPointer(), transformation);
    Follow(Select2.GetPointer(), transformation);
}

void RkProjectionPrimitive::ApplyTransformation(const RkCartesianTransformation3d& transformation) {
    palvex::detail::PlaceItemBy(BaseSurface.GetPointer(), transformation);
}
