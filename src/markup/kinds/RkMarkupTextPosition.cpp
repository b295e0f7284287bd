/*
 * Defines the plain text position and the 3D one with its origin and directions, and copies either
 * through a base pointer by way of the virtual Clone.
 */
#include "markup/kinds/RkMarkupTextPosition.h"

#include "markup/kinds/RkMarkupKindCopies.h"

RkMarkupTextPosition::~RkMarkupTextPosition() = default;

bool RkMarkupTextPosition::Is3d() const { return false; }

RkMarkupTextPosition* RkMarkupTextPosition::Clone() const { return palvex::detail::CopyMarkupKind(*this); }

RkMarkupTextPosition3d::~RkMarkupTextPosition3d() = default;

bool RkMarkupTextPosition3d::Is3d() const { return true; }

// Without this override a 3D position would be copied as the base kind and lose its points.
RkMarkupTextPosition* RkMarkupTextPosition3d::Clone() const { return palvex::detail::CopyMarkupKind(*this); }

const Point3& RkMarkupTextPosition3d::GetOrigin() const { return origin; }

const Point3& RkMarkupTextPosition3d::GetFirstDirection() const { return firstDirection; }

const Point3& RkMarkupTextPosition3d::GetSecondDirection() const { return secondDirection; }

namespace palvex::detail {

RkMarkupTextPosition* CopyTextPosition(const RkMarkupTextPosition* source) {
    if (source == nullptr) {
        return nullptr;
    }
    RkMarkupTextPosition* const copy = source->Clone();
    // A null source has already returned, so null here means a failed copy.
    if (copy == nullptr) {
        RaiseStrongAssert();
    }
    return copy;
}

}  // namespace palvex::detail
