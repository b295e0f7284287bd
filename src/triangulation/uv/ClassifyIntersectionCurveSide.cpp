/*
 * Matches the face of a coedge, and the face across the edge, against the surfaces that the edge's
 * 3D curve carries, and turns the match into a code from 0 to 3. The entry function at the end
 * reduces surfaces to identifiers and hands them to one of two lookups, one for spine curves and
 * one for blend sides. The neighbour surface is reported before the lookup and the other outputs
 * only after it succeeds, so a caller must initialise them all.
 */
#include "triangulation/uv/ClassifyIntersectionCurveSide.h"

#include "base/RkSourceForRkg.h"
#include "base/attributes/RkAttributeAccess.h"
#include "rkgeom/core/RkgGeometryCodes.h"
#include "rkgeom/curves/RkgSpineCurve.h"
#include "rkgeom/surfaces/RkgBlendSurface.h"
#include "topology/RkCoEdge.h"
#include "topology/RkLoop.h"

namespace {

// Distinct on purpose: a missing identifier never equals another one.
constexpr std::uint32_t kOwnMissing = 0x7FFFFFFF;
constexpr std::uint32_t kFirstMissing = 0x7FFFFFFE;
constexpr std::uint32_t kSecondMissing = 0x7FFFFFFD;
constexpr std::uint32_t kNoNeighbour = 0x7FFFFFFC;
constexpr std::uint32_t kSupportMissing = 0x7FFFFFFB;
constexpr std::uint32_t kIndexUnset = 0xFFFFFFFF;
// The side code: none found.
constexpr int kNoCode = -1;

// Both surfaces have to fit, not just the face's own. With first 30 and second 12, own 12 and
// neighbour 30 give 1, while neighbour 45 gives no code. If both surfaces share one identifier,
// the first test wins and the code is 0.
int SpineCode(std::uint32_t own, std::uint32_t first, std::uint32_t second, std::uint32_t neighbour) {
    if (own == first && (neighbour == second || neighbour == kNoNeighbour)) {
        return 0;
    }
    if (own == second && (neighbour == first || neighbour == kNoNeighbour)) {
        return 1;
    }
    return kNoCode;
}

int BlendSideCode(const RkgBoundaryCurve& side, std::uint32_t own, std::uint32_t neighbour) {
    const RkgBlendSurface* const support = side.GetBlendSurface();
    if (support == nullptr || side.GetBoundIndex() == kIndexUnset || side.intersectionOrder == kIndexUnset) {
        return kNoCode;
    }
    const std::uint32_t supportId = palvex::detail::SurfaceIdentifierOr(support, kSupportMissing);
    std::uint32_t first = kFirstMissing;
    std::uint32_t second = kSecondMissing;
    const RkgCurve* const centre = support->GetCentreCurve();
    // Without a spine as centre, both sentinels stay. Then the one match left is the face on the
    // blend with an unknown neighbour, code 0.
    if (centre != nullptr && centre->IsOfType(RkgTypeSpineCurve)) {
        const auto& spine = static_cast<const RkgSpineCurve&>(*centre);
        first = palvex::detail::SurfaceIdentifierOr(spine.GetSurface(0), kFirstMissing);
        second = palvex::detail::SurfaceIdentifierOr(spine.GetSurface(1), kSecondMissing);
    }
    // The exchange must come before the comparisons below. With surfaces 5 and 9 and a nonzero
    // order, a face on the blend with neighbour 9 gets 0 instead of 1.
    if (side.intersectionOrder != 0) {
        const std::uint32_t kept = first;
        first = second;
        second = kept;
    }
    if (own == supportId) {
        if (neighbour == first || neighbour == kNoNeighbour) {
            return 0;
        }
        // An unknown neighbour has already returned 0, so code 1 needs a neighbour that was really
        // identified.
        return neighbour == second ? 1 : kNoCode;
    }
    // The face is not the blend from here on, so the neighbour has to be the blend or unknown.
    if (neighbour != supportId && neighbour != kNoNeighbour) {
        return kNoCode;
    }
    if (own == first) {
        return 2;
    }
    return own == second ? 3 : kNoCode;
}

}  // namespace

namespace palvex::detail {

std::uint32_t SurfaceIdentifierOr(const RkgSurface* surface, std::uint32_t missing) {
    if (surface == nullptr) {
        return missing;
    }
    // The cast gives null both for an absent attribute and for one of another type, so a single
    // test covers the two.
    const auto* const source = dynamic_cast<const RkSourceForRkg*>(GetPointerAttribute10000(surface));
    if (source == nullptr) {
        return missing;
    }
    const std::uint32_t identifier = source->BaseData().Identifiers().CadIdentifier;
    return identifier != 0 ? identifier : missing;
}

}  // namespace palvex::detail

void ClassifyIntersectionCurveSide(const RkCoEdge& coedge, const RkgSurface* surface, RkgArray<UVFloatPair>* uvArray,
                                   std::uint8_t* code, std::uint8_t** codeOut,
                                   const RkgSurface** neighbourSurfaceOut, RkgArray<UVFloatPair>** uvArrayOut) {
    const RkgCountedPtr<RkgCurve> curve = coedge.Curve3d();
    if (curve.IsNull()) {
        return;
    }
    const bool spine = curve->IsOfType(RkgTypeSpineCurve);
    if (!spine && !curve->IsOfType(RkgTypeBoundaryCurve)) {
        return;
    }
    const std::uint32_t own = palvex::detail::SurfaceIdentifierOr(surface, kOwnMissing);
    std::uint32_t neighbour = kNoNeighbour;
    const RkCoEdge* const across = coedge.GetNeighbour();
    // A coedge that is its own neighbour counts as having none.
    if (across != nullptr && across != &coedge && across->GetLoop() != nullptr &&
        across->GetLoop()->GetSurface() != nullptr) {
        const RkgSurface* const neighbourSurface = across->GetLoop()->GetSurface();
        if (neighbourSurfaceOut != nullptr) {
            *neighbourSurfaceOut = neighbourSurface;
        }
        // A neighbour surface without an identifier gets the same value as no neighbour, so it too
        // matches either side in the lookups, although its pointer has been reported.
        neighbour = palvex::detail::SurfaceIdentifierOr(neighbourSurface, kNoNeighbour);
    }
    int found = kNoCode;
    if (spine) {
        const auto& intersection = static_cast<const RkgSpineCurve&>(*curve);
        found = SpineCode(own, palvex::detail::SurfaceIdentifierOr(intersection.GetSurface(0), kFirstMissing),
                          palvex::detail::SurfaceIdentifierOr(intersection.GetSurface(1), kSecondMissing), neighbour);
    } else {
        found = BlendSideCode(static_cast<const RkgBoundaryCurve&>(*curve), own, neighbour);
    }
    // A null code also holds back the code pointer and the array, which are meaningful only
    // together with a code.
    if (found == kNoCode || code == nullptr) {
        return;
    }
    *code = static_cast<std::uint8_t>(found);
    if (codeOut != nullptr) {
        *codeOut = code;
    }
    if (uvArrayOut != nullptr) {
        *uvArrayOut = uvArray;
    }
}
