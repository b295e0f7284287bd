/*
 * Builds a representation's placement from an axis system and turns it into a matrix, followed on
 * request by the matrix of a leader entry. One constructor derives the frame anew from origin, X
 * and Y, while the other hands all four source vectors over directly. A separate helper rotates
 * and scales a direction in place.
 */
#include "markup/representation/RkKRiPlacement.h"

#include "base/util/RkNumericHelpers.h"
#include "markup/RkMarkupTessParam.h"

RkKwAxis2Placement::RkKwAxis2Placement(const RkgAxis2Placement& source) {
    Frame3InitDefault(*this);
    // Unusable directions leave the default frame: the caller's plane is
    // taken as it comes.
    (void)Initialize(source.GetOrigin(), source.GetXDirection(), source.GetYDirection(), 0);
}

RkKRiPlacement::RkKRiPlacement(const RkgAxis2Placement& axes, const RkgCountedPtr<RkMemoryManageableObject>& shared)
    : Shared(shared) {
    Axes.SetFrame(axes.GetOrigin(), axes.GetXDirection(), axes.GetYDirection(), axes.GetZDirection());
}

RkKRiPlacement& RkKRiPlacement::operator=(const RkKRiPlacement& other) {
    if (&other == this) {
        return *this;
    }
    RkMemoryManageableObject::operator=(other);
    Axes = other.Axes;
    Angle = other.Angle;
    Shared = other.Shared;
    Slant = other.Slant;
    return *this;
}

RkKRiPlacement::~RkKRiPlacement() = default;

void RkKRiPlacement::GetMatrix(RkMatrix& matrix, const RkMarkupTessParam& parameters) const {
    palvex::detail::PlacementMatrix(Axes, matrix);
    std::int32_t index = -1;
    const RkMarkupTessLeaderEntry* const entry = parameters.GetUsableLeaderEntry(0, index);
    if (entry != nullptr && entry->ApplyMatrix != 0) {
        matrix = entry->Matrix * matrix;
    }
}

void TransformDirection(const double matrix[16], double& x, double& y, double& z) noexcept {
    const double* d = matrix;
    // The arguments are both input and output, so the old values are saved first; otherwise y
    // would be computed from the new x. Elements 12 to 14, the translation, stay out because a
    // direction has no position.
    const double ox = x;
    const double oy = y;
    const double oz = z;
    x = d[0] * ox + d[4] * oy + d[8] * oz;
    y = d[1] * ox + d[5] * oy + d[9] * oz;
    z = d[2] * ox + d[6] * oy + d[10] * oz;
}
