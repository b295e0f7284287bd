// The compressed form of a B-spline face: its surface fitted over the part
// of its domain the face uses, iso when four iso lines bound it.

#include <cmath>
#include <cstdint>
#include <memory>

#include "base/attributes/RkAdditionalDataKeys.h"
#include "base/util/RkXKTolerances.h"
#include "rkgeom/core/RkgAdditionalData.h"
#include "rkgeom/core/RkgAdditionalDataBaseTypes.h"
#include "rkgeom/core/RkgGeometryCodes.h"
#include "rkgeom/core/RkgVectorHelpers.h"
#include "rkgeom/curves/RkgGeometry.h"
#include "rkgeom/surfaces/RkgBSplineSurface.h"
#include "serialization/compressed/conversion/RkXKFaceBuilders.h"
#include "serialization/compressed/faces/RkXKFaces.h"
#include "serialization/compressed/streams/RkXKBrepDataWriter.h"
#include "topology/RkBrepData.h"
#include "topology/RkFace.h"

namespace {

// Equals -1 cast to unsigned, so a side left unfound in the face builder fails the range test in
// SideCodeOf.
constexpr std::uint32_t kUnknown = 0xFFFFFFFFu;
constexpr std::uint32_t kKnotSamples = 6;
constexpr double kBoundGap = 1e-12;

// The side code the face was read with: bits 0, 1 and 2 of the first word
// of its iso read mark.
bool StoredSideCode(const RkFace& face, std::uint32_t& code) {
    // Without a mark of the base types kind holding at least one word, the result is false and
    // `code` stays untouched.
    const RkgCountedPtr<RkgAdditionalData> mark = face.GetAdditionalData(kRkIsoFaceReadKey);
    if (mark.IsNull() || !mark->IsOfType(RkgAdditionalDataBaseTypesType)) {
        return false;
    }
    const auto& entry = static_cast<const RkgAdditionalDataBaseTypes&>(*mark);
    if (entry.words.size == 0) {
        return false;
    }
    code = entry.words.data[0];
    return true;
}

// a + 2b: the boundary of side 0; c: the boundaries ascend from side to side.
bool SideCodeOf(const std::uint32_t (&sides)[4], std::uint8_t& a, std::uint8_t& b, std::uint8_t& c) {
    // Inverts the input: `sides[k]` names the side on boundary k, `boundary[s]` the boundary of
    // side s. Values of 4 and up are skipped, and of two boundaries naming one side the later
    // wins.
    std::uint32_t boundary[4] = {kUnknown, kUnknown, kUnknown, kUnknown};
    for (std::uint32_t k = 0; k < 4; ++k) {
        if (sides[k] < 4) {
            boundary[sides[k]] = k;
        }
    }
    // Without side 0's boundary the code would name a wrong one.
    if (boundary[0] == kUnknown) {
        return false;
    }
    // Boundary 2 gives a = 0 and b = 1; boundary 3 gives 1 and 1.
    a = boundary[0] == 0 || boundary[0] == 2 ? 0 : 1;
    b = boundary[0] == 0 || boundary[0] == 1 ? 0 : 1;
    for (std::uint32_t k = 0; k < 4; ++k) {
        const std::uint32_t from = boundary[k];
        const std::uint32_t to = boundary[(k + 1) % 4];
        if (from == kUnknown || to == kUnknown) {
            continue;
        }
        // The first pair of consecutive sides with known boundaries decides. Going from boundary 3
        // to 0 wraps to -3 and still counts as ascending; 0 to 3 counts as descending. A
        // difference of 2 means opposite boundaries, which give no direction, so the code is
        // refused.
        const std::uint32_t d = to - from;
        if (d == 1u || d == static_cast<std::uint32_t>(-3)) {
            c = 1;
            return true;
        }
        if (d == static_cast<std::uint32_t>(-1) || d == 3u) {
            c = 0;
            return true;
        }
        return false;
    }
    return false;
}

template <typename Kind>
std::int32_t Fitted(std::unique_ptr<Kind> made, const RkgSurface* surface, RkXKFace*& out) {
    // The caller owns `out` only on 0; after a failed fit the new face is destroyed and `out`
    // stays null.
    out = nullptr;
    if (surface == nullptr || !made->FitSurface(surface)) {
        return -1;
    }
    out = made.release();
    return 0;
}

// The distinct knots of the caller's direction (1 u, 0 v).
bool KnotsOf(const RkgSurface& surface, std::uint8_t direction, RkgArray<double>& knots) {
    if (!surface.IsOfType(RkgTypeBSplineSurface)) {
        return false;
    }
    const auto& bspline = static_cast<const RkgBSplineSurface&>(surface);
    // A surface with swapped parameters keeps the caller's u knots under its own v, so direction 1
    // asks for 0 there.
    const std::uint8_t own = bspline.IsUVSwapped() ? (direction != 0 ? 0 : 1) : direction;
    RkgArray<std::uint32_t> multiplicities;
    bspline.GetKnots(own, knots, multiplicities);
    // SnapBound reads knots in pairs, so fewer than two cannot be used.
    return knots.size >= 2;
}

bool SurfacePoint(const RkgSurface& surface, const Point2& uv, Point3& out) {
    return surface.Evaluate(uv, 0, GetXKFineTolerance(), 1, &out) == 0;
}

// Failed means a surface point could not be evaluated; Kept is an ordinary outcome that leaves the
// bound as it was.
enum class Snap { Moved, Kept, Failed };

// One bound against its nearest knot; the samples run over [low, high] of
// the other parameter.
Snap SnapBound(const RkgSurface& surface, const RkgArray<double>& k, bool alongU, bool isMinimum, double& bound,
               double opposite, double low, double high, double tolerance) {
    const std::uint32_t n = k.size;
    // A bound outside the knots matches no interval and falls back to the first one for a minimum,
    // the last for a maximum.
    std::uint32_t i = isMinimum ? 0 : n - 1;
    for (std::uint32_t j = 0; j + 1 < n; ++j) {
        if ((k.data[j] - bound) * (k.data[j + 1] - bound) <= 0.0) {
            i = j;
            break;
        }
    }
    // Keeps `i + 1` inside the array: with knots 0, 1, 2 and a maximum of 3, i goes from 2 to 1
    // and the nearest knot is 2.
    if (i == n - 1) {
        --i;
    }
    const double knot = std::fabs(k.data[i + 1] - bound) > std::fabs(k.data[i] - bound) ? k.data[i] : k.data[i + 1];
    bool coincide = true;
    for (std::uint32_t j = 0; j < kKnotSamples; ++j) {
        // Samples sit at 0, 0.2, 0.4, 0.6, 0.8 and 1 of the range, so both ends are compared. One
        // pair further apart than the tolerance is enough to keep the bound.
        const double w = low + (high - low) * j / (kKnotSamples - 1);
        Point3 atBound;
        Point3 atKnot;
        if (!SurfacePoint(surface, alongU ? Point2(bound, w) : Point2(w, bound), atBound) ||
            !SurfacePoint(surface, alongU ? Point2(knot, w) : Point2(w, knot), atKnot)) {
            return Snap::Failed;
        }
        if (Point3Distance(atBound, atKnot) > tolerance) {
            coincide = false;
        }
    }
    if (surface.IsPeriodic(alongU ? 1 : 0) || !coincide) {
        return Snap::Kept;
    }
    // The knot must stay clear of the opposite bound, or the box would collapse or turn over: a
    // minimum of 0.99 with its maximum at 1 does not move to knot 1.
    if (isMinimum ? knot < opposite - kBoundGap : knot > opposite + kBoundGap) {
        bound = knot;
        return Snap::Moved;
    }
    return Snap::Kept;
}

}  // namespace

// Moves the box's bounds onto nearby knots where the surface hardly changes. The result is 0 on
// each path, even when a failed evaluation ends the work early; bounds moved before that stay
// moved, and later bounds are sampled over the ones already snapped.
std::int32_t SnapUVBoxToKnots(const RkgSurface& surface, Box2& box) {
    RkgArray<double> uKnots;
    RkgArray<double> vKnots;
    if (!KnotsOf(surface, 1, uKnots) || !KnotsOf(surface, 0, vKnots)) {
        return 0;
    }
    const double t = *GetXKTolerance() / 2.0;
    if (SnapBound(surface, uKnots, true, true, box.min.x, box.max.x, box.min.y, box.max.y, t) == Snap::Failed ||
        SnapBound(surface, uKnots, true, false, box.max.x, box.min.x, box.min.y, box.max.y, t) == Snap::Failed ||
        SnapBound(surface, vKnots, false, true, box.min.y, box.max.y, box.min.x, box.max.x, t) == Snap::Failed) {
        return 0;
    }
    SnapBound(surface, vKnots, false, false, box.max.y, box.min.y, box.min.x, box.max.x, t);
    return 0;
}

std::int32_t MakeXKAnaBSpline(RkXKBrepDataWriter*, const XKFaceRef&, const RkgSurface* surface, RkXKFace*& out) {
    return Fitted(std::make_unique<RkXKAnaBSplineSurface>(), surface, out);
}

std::int32_t MakeXKIsoBSpline(RkXKBrepDataWriter*, const XKFaceRef& face, const RkgSurface* surface,
                              const std::uint32_t (&sides)[4], RkXKFace*& out) {
    out = nullptr;
    const RkFace& brepFace = palvex::detail::NonNull(face.GetPointer());
    std::uint8_t a = 0;
    std::uint8_t b = 0;
    std::uint8_t c = 0;
    // With coded geometry kept, `sides` is ignored and the stored code rules: 6 gives a = 0, b =
    // 1, c = 1. A face without the mark gets no iso form.
    if (IsXKKeepCodedGeometry() != 0) {
        std::uint32_t code = 0;
        if (!StoredSideCode(brepFace, code)) {
            return -1;
        }
        a = code & 1u;
        b = (code >> 1) & 1u;
        c = (code >> 2) & 1u;
    } else if (!SideCodeOf(sides, a, b, c)) {
        return -1;
    }
    auto made = std::make_unique<RkXKIsoBSplineSurface>();
    made->firstBoundaryLowBit = a;
    made->firstBoundaryHighBit = b;
    made->ascendingBoundaries = c;
    return Fitted(std::move(made), surface, out);
}

// Works on a clone, so the face's own surface is never restricted or reversed. The iso form is
// tried before the general one, because it needs four usable sides; on 0 the caller owns `out`.
std::int32_t BuildXKBSplineFace(RkXKBrepDataWriter* writer, const XKFaceRef& face, RkXKFace*& out,
                                XKFaceUVBoxAnswer* answer) {
    out = nullptr;
    const RkFace& brepFace = palvex::detail::NonNull(face.GetPointer());
    const RkgSurface* own = brepFace.Surface().GetPointer();
    if (own == nullptr || !own->IsOfType(RkgTypeBSplineSurface)) {
        return -1;
    }
    RkgCountedPtr<RkgSurface> copy;
    if (own->Clone(copy) != 0 || copy.IsNull()) {
        return -1;
    }
    XKUVCurveSet curves;
    std::int32_t found[4] = {-1, -1, -1, -1};
    // Both directions of the copy reversed: its boundary k is the face's
    // boundary k + 2, where the side indices were found.
    bool turned = false;
    // Captures by reference, so a call after the reversal below sees `turned` set and reads
    // `found` as 2, 3, 0, 1.
    auto makeIso = [&]() {
        std::uint32_t sides[4];
        for (int k = 0; k < 4; ++k) {
            sides[k] = static_cast<std::uint32_t>(found[turned ? (k + 2) % 4 : k]);
        }
        return MakeXKIsoBSpline(writer, face, copy.GetPointer(), sides, out);
    };
    const bool keepCoded = IsXKKeepCodedGeometry() != 0;
    // These attempts fit the whole unrestricted copy and set no loop curves. If both fail, the
    // normal path still runs.
    if (keepCoded) {
        if (TestIsoFaceSides(nullptr, face, curves, found, nullptr) && makeIso() == 0) {
            return 0;
        }
        if (MakeXKAnaBSpline(writer, face, copy.GetPointer(), out) == 0) {
            return 0;
        }
    }

    Box2 box;
    bool boxFound = false;
    bool restricted = false;
    RkTopoContext* context =
        writer != nullptr && !writer->body.IsNull() ? writer->body->TopoContext().GetPointer() : nullptr;
    // The kept-geometry steps above may have touched the curves: only a
    // fresh set takes the analysis's answer.
    const bool answered = answer != nullptr && answer->known && !keepCoded;
    if (answered) {
        box = answer->box;
        curves = answer->curves;
    }
    // A known answer replaces the computation, but its status must still be 0 for the box to
    // count.
    if (context != nullptr &&
        (answered ? answer->status : ComputeFaceUVBoxAndCurves(*context, face, box, curves, nullptr)) == 0) {
        boxFound = true;
        SnapUVBoxToKnots(*copy, box);
        restricted = copy->RestrictToBox(box) == 0;
    }
    // The pole test below needs a box that matches the copy, which is its full domain when no
    // restriction took hold.
    if (!(boxFound && restricted)) {
        box = copy->GetDomain();
    }
    if (!keepCoded) {
        // A pole at the far corner is turned to the near one.
        bool constantV = false;
        bool singular = false;
        if (copy->TestSingularity(box.max, GetXKTolerance(), &constantV, &singular) == 0 && singular) {
            copy->Reverse(0);
            copy->Reverse(1);
            turned = true;
        }
    }
    if (restricted && TestIsoFaceSides(nullptr, face, curves, found, nullptr) && makeIso() == 0) {
        out->SetLoopCurves(curves);
        return 0;
    }
    // Starts again from a fresh clone after a failed restriction, which also drops any reversal
    // made above.
    if (boxFound && !restricted) {
        copy.Release();
        if (own->Clone(copy) != 0 || copy.IsNull()) {
            return -1;
        }
    }
    if (MakeXKAnaBSpline(writer, face, copy.GetPointer(), out) != 0) {
        return -1;
    }
    out->SetLoopCurves(curves);
    return 0;
}
