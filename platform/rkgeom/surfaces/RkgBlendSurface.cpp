/*
 * Evaluates surfaces swept by circular sections along a centre curve, and the curves along their
 * two sides. Each surface class builds an ArcSection for a given t, from contacts on bound
 * surfaces or from matching points on further curves, and the shared SectionGrid turns such
 * sections into points and derivatives. A boundary curve has no geometry of its own: it asks its
 * blend for side 0 or 1. Blend and boundary curves point at each other without ownership through
 * Link and Unlink, so each one's destructor must clear the other's pointer.
 */
#include "rkgeom/surfaces/RkgBlendSurface.h"

#include <algorithm>
#include <cmath>

#include "rkgeom/core/RkgVectorHelpers.h"

namespace {

// Relative step of the section's differences along the centre.
constexpr double kSectionStep = 1e-4;
constexpr double kTwoPi = 6.283185307179586476925286766559;

double Length(const Interval& range) {
    return range.max - range.min;
}

// An arc section: centre, unit radial directions of s 0 and of the quarter
// turn after it, the arc's angle and the radii at its two ends.
struct ArcSection {
    // e0 and e1 are perpendicular unit vectors spanning the section's plane. The radius runs
    // linearly from radius0 at s = 0 to radius1 at s = 1, so the section is a true circle arc only
    // when the two are equal.
    Point3 centre;
    Point3 e0;
    Point3 e1;
    double angle;
    double radius0;
    double radius1;
};

// The radii are the caller's and are not measured from the contacts, which give only directions
// here. Fails with RkgStatusUndefined when a direction cannot be normalised: contact 0 on the
// centre, or both contacts on one line through the centre, where no section plane is defined.
std::int32_t MakeArcSection(const Point3& centre, const Point3* contacts, double radius0, double radius1,
                            ArcSection& out) {
    out.centre = centre;
    out.radius0 = radius0;
    out.radius1 = radius1;
    out.e0 = Vector3Difference(contacts[0], centre);
    const Point3 towards1 = Vector3Difference(contacts[1], centre);
    Point3 axis = Vector3Cross(out.e0, towards1);
    if (Vector3Normalize(out.e0) != 0) {
        return RkgStatusUndefined;
    }
    out.angle = std::atan2(std::sqrt(Vector3Dot(axis, axis)), Vector3Dot(out.e0, towards1));
    if (Vector3Normalize(axis) != 0) {
        return RkgStatusUndefined;
    }
    // The axis is perpendicular to e0, so this product is already a unit vector. It points to the
    // side of e0 on which contact 1 lies, which makes s grow towards that contact.
    out.e1 = Vector3Cross(axis, out.e0);
    return RkgStatusSuccess;
}

// The arc point at s and its derivatives in s, up to `order` (at most 2).
void ArcPoint(const ArcSection& section, double s, std::uint32_t order, Point3* out) {
    // Nothing limits s to [0, 1]; outside it the radius goes on linearly. Radii 2 and 4 give 3 at
    // s = 0.5 and 5 at s = 1.5.
    const double r = section.radius0 + s * (section.radius1 - section.radius0);
    const double dr = section.radius1 - section.radius0;
    const double w = section.angle;
    const double phi = s * w;
    const Point3 radial = Vector3Add(Vector3Scale(section.e0, std::cos(phi)), Vector3Scale(section.e1, std::sin(phi)));
    const Point3 across = Vector3Add(Vector3Scale(section.e0, -std::sin(phi)), Vector3Scale(section.e1, std::cos(phi)));
    out[0] = Vector3Add(section.centre, Vector3Scale(radial, r));
    if (order >= 1) {
        out[1] = Vector3Add(Vector3Scale(radial, dr), Vector3Scale(across, r * w));
    }
    if (order >= 2) {
        // The radius is linear in s, so its second derivative is zero and only the cross term and
        // the inward term remain. A constant radius r leaves just -r w^2 along the radial
        // direction.
        out[2] = Vector3Add(Vector3Scale(across, 2.0 * dr * w), Vector3Scale(radial, -r * w * w));
    }
}

// The (order + 1)^2 grid of a surface swept by arc sections: exact across,
// along t by central differences of step h. sectionAt(t, section) builds the
// section at t.
template <class SectionAt>
std::int32_t SectionGrid(SectionAt sectionAt, const Point2& s, std::uint32_t order, double h, Point3* grid) {
    // Orders above 2 are refused because here, ahead and behind hold three entries each and
    // ArcPoint writes no further derivative.
    if (order > 2) {
        return RkgStatusUndefined;
    }
    const std::uint32_t n = order + 1;
    ArcSection section;
    std::int32_t status = sectionAt(s.x, section);
    if (status != RkgStatusSuccess) {
        return status;
    }
    Point3 here[3];
    ArcPoint(section, s.y, order, here);
    Point3 ahead[3];
    Point3 behind[3];
    if (order > 0) {
        ArcSection a;
        ArcSection b;
        // At an end of the centre's range one of these two samples lies outside it, so sectionAt
        // must answer slightly beyond the range for derivatives to exist there. If either section
        // fails, the whole call fails, although a call of order 0 at the same t may succeed.
        status = sectionAt(s.x + h, a);
        if (status == RkgStatusSuccess) {
            status = sectionAt(s.x - h, b);
        }
        if (status != RkgStatusSuccess) {
            return status;
        }
        ArcPoint(a, s.y, order, ahead);
        ArcPoint(b, s.y, order, behind);
    }
    for (std::uint32_t j = 0; j < n; ++j) {
        grid[j] = here[j];
        if (order >= 1) {
            // The entries ahead[j] and behind[j] are already exact j-th derivatives in s, so
            // differencing them gives the mixed derivatives too: at order 2, grid[4] is the
            // derivative once in t and once in s.
            grid[n + j] = Vector3Scale(Vector3Difference(ahead[j], behind[j]), 0.5 / h);
        }
        if (order >= 2) {
            grid[2 * n + j] = Vector3Scale(
                Vector3Add(Vector3Difference(ahead[j], Vector3Scale(here[j], 2.0)), behind[j]), 1.0 / (h * h));
        }
    }
    return RkgStatusSuccess;
}

// The point of `curve` at the parameter matching t of the centre's range.
std::int32_t Matching(const RkgCurve& curve, const Interval& centreRange, double t, Point3& out) {
    const Interval to = curve.GetInterval();
    // Curves are matched by fraction of range, not by arc length: with a centre range [0, 10] and
    // a curve on [2, 4], t = 5 gives 2 + 5 * 0.2 = 3. A centre range of zero length uses the
    // factor 1 instead of dividing by zero.
    const double k = Length(centreRange) > 0.0 ? Length(to) / Length(centreRange) : 1.0;
    return curve.Evaluate(to.min + (t - centreRange.min) * k, 0, nullptr, 1, &out);
}

// Without a tangent curve the section is the full turn of the origin
// curve's point about the centre curve's tangent line, s the angle in
// radians from that point: a tube about the centre curve.
std::int32_t TubeSection(const RkgCurve& centre, const RkgCurve& origin, const Interval& centreRange, double t,
                         ArcSection& out) {
    Point3 c[2];
    Point3 o;
    std::int32_t status = centre.Evaluate(t, 1, nullptr, 1, c);
    if (status == RkgStatusSuccess) {
        status = Matching(origin, centreRange, t, o);
    }
    if (status != RkgStatusSuccess) {
        return status;
    }
    Point3 axis = c[1];
    if (Vector3Normalize(axis) != 0) {
        return RkgStatusUndefined;
    }
    // The origin point need not lie in the plane across the tangent, so its offset is split and
    // the section centre slides along the tangent to the foot. For a centre point at 0 with
    // tangent z and an origin point (3, 4, 5), the section centre is (0, 0, 5) and the radius 5.
    const Point3 offset = Vector3Difference(o, c[0]);
    const double along = Vector3Dot(offset, axis);
    out.centre = Vector3Add(c[0], Vector3Scale(axis, along));
    out.e0 = Vector3Difference(offset, Vector3Scale(axis, along));
    out.radius0 = std::sqrt(Vector3Dot(out.e0, out.e0));
    out.radius1 = out.radius0;
    // An origin point on the tangent line gives no radial direction to start the turn from, so the
    // section is undefined there.
    if (Vector3Normalize(out.e0) != 0) {
        return RkgStatusUndefined;
    }
    out.e1 = Vector3Cross(axis, out.e0);
    // ArcPoint turns by s times the angle: 1 makes s the angle itself.
    out.angle = 1.0;
    return RkgStatusSuccess;
}

// The box of the centre over the range widened by the largest radius.
std::int32_t CentreBox(const RkgCurve& centre, const Interval& range, double radius, Box3& out) {
    // Widening by the radius along each axis holds every point within that distance of the centre
    // curve. On failure out is not widened and must not be used.
    const std::int32_t status = centre.ComputeBoundingBox(range, out);
    if (status == RkgStatusSuccess) {
        out.min = Vector3Difference(out.min, Point3(radius, radius, radius));
        out.max = Vector3Add(out.max, Point3(radius, radius, radius));
    }
    return status;
}

}  // namespace

// Blend -------------------------------------------------------------------------

RkgBlendSurface::RkgBlendSurface(RkgCurve* centreCurve, RkgSurface* bound0, RkgSurface* bound1, double radius0,
                                 double radius1)
    : centre(centreCurve),
      bounds{RkgCountedPtr<RkgSurface>(bound0), RkgCountedPtr<RkgSurface>(bound1)},
      boundCurves(),
      cliffs(),
      radii{radius0, radius1},
      centreSense(1),
      boundSenses{1, 1},
      parametrizationType(0),
      pairingIdentifier(0),
      boundaries() {
    MutableParam() = RkgParam2d(RkgParam1d(centreCurve != nullptr ? centreCurve->GetInterval() : Interval(0, 1)),
                                RkgParam1d(Interval(0.0, 1.0)));
}

// The curves and surfaces go through CloneReference one by one, and CreateCopy afterwards checks
// that the centre arrived. The boundaries list starts empty: the curves linked to the other blend
// still point at that one, and listing them here would let this destructor clear their pointer.
RkgBlendSurface::RkgBlendSurface(const RkgBlendSurface& other)
    : RkgParamSurface(other),
      centre(),
      bounds(),
      boundCurves(),
      cliffs(),
      radii{other.radii[0], other.radii[1]},
      centreSense(other.centreSense),
      boundSenses{other.boundSenses[0], other.boundSenses[1]},
      parametrizationType(other.parametrizationType),
      pairingIdentifier(other.pairingIdentifier),
      boundaries() {
    palvex::detail::CloneReference(other.centre, centre);
    for (int k = 0; k < 2; ++k) {
        palvex::detail::CloneReference(other.bounds[k], bounds[k]);
        palvex::detail::CloneReference(other.boundCurves[k], boundCurves[k]);
        palvex::detail::CloneReference(other.cliffs[k], cliffs[k]);
    }
}

RkgBlendSurface::~RkgBlendSurface() {
    // Linked curves may outlive the blend. With a null pointer they evaluate to RkgStatusUndefined
    // and skip Unlink when they are destroyed. This also serves a linked curve held by a member of
    // this blend, which is released only after this body has run.
    for (RkgBoundaryCurve* curve : boundaries) {
        curve->blend = nullptr;
    }
}

void RkgBlendSurface::SetSenses(std::uint8_t centreCurveSense, std::uint8_t bound0Sense,
                                std::uint8_t bound1Sense) noexcept {
    centreSense = centreCurveSense;
    boundSenses[0] = bound0Sense;
    boundSenses[1] = bound1Sense;
}

void RkgBlendSurface::Link(RkgBoundaryCurve* curve) const {
    // The list changes behind a const method and without a lock, so curves on one blend must not
    // be made, copied or destroyed by several threads at once.
    boundaries.push_back(curve);
}

void RkgBlendSurface::Unlink(RkgBoundaryCurve* curve) const {
    // Removes each entry equal to the pointer and does nothing when there is none.
    boundaries.erase(std::remove(boundaries.begin(), boundaries.end(), curve), boundaries.end());
}

bool RkgBlendSurface::IsExtendable(std::uint8_t implicitDirection) const {
    // Direction 0 runs across the section, where the arc formula holds for any s; the other
    // direction can go only as far as the centre curve allows.
    return implicitDirection == 0 || (centre && centre->IsExtendable());
}

Interval RkgBlendSurface::GetNaturalRange(std::uint8_t implicitDirection) const {
    if (implicitDirection == 0) {
        return Interval(0.0, 1.0);
    }
    return centre ? centre->GetInterval() : Interval(-1e300, 1e300);
}

// Needs a centre curve, which SectionPoints has checked before it calls here. A usable bound curve
// takes precedence over the bound surface.
std::int32_t RkgBlendSurface::Contact(std::uint32_t index, double t, const Point3& centrePoint, Point3& out) const {
    // A blend's side as its bound curve (as files hold it) evaluates through
    // a blend again: the foot on the bound surface is the same contact.
    if (boundCurves[index] && boundCurves[index]->GetType() != RkgTypeBoundaryCurve) {
        // A boundary curve reaching this call would loop: its evaluation runs through
        // EvaluateSide, EvaluateImplicit and SectionPoints back to Contact.
        return Matching(*boundCurves[index], centre->GetInterval(), t, out);
    }
    if (!bounds[index]) {
        return RkgStatusUndefined;
    }
    Point2 foot;
    const std::int32_t status = bounds[index]->ProjectPoint(centrePoint, foot, 0);
    return status == RkgStatusSuccess ? bounds[index]->Evaluate(foot, 0, nullptr, 1, &out) : status;
}

std::int32_t RkgBlendSurface::SectionPoints(double t, Point3& centrePoint, Point3* contacts) const {
    if (!centre) {
        return RkgStatusUndefined;
    }
    const Interval range = centre->GetInterval();
    // A reversed centre curve is read mirrored within its range: on [0, 10], t = 3 evaluates the
    // curve at 7.
    const double along = centreSense != 0 ? t : range.min + range.max - t;
    std::int32_t status = centre->Evaluate(along, 0, nullptr, 1, &centrePoint);
    for (std::uint32_t k = 0; k < 2 && status == RkgStatusSuccess; ++k) {
        status = Contact(k, t, centrePoint, contacts[k]);
    }
    return status;
}

std::int32_t RkgBlendSurface::EvaluateImplicit(const Point2& s, std::uint32_t order, Point3* grid) const {
    if (!centre) {
        return RkgStatusUndefined;
    }
    // The step grows with the centre's range so that it stays in proportion to the parameter: a
    // range of length 9 gives 1e-4 * 10 = 0.001. The added 1 keeps it above zero for an empty
    // range.
    const double h = kSectionStep * (1.0 + std::fabs(Length(centre->GetInterval())));
    return SectionGrid(
        [this](double t, ArcSection& section) {
            Point3 c;
            Point3 contacts[2];
            const std::int32_t status = SectionPoints(t, c, contacts);
            return status == RkgStatusSuccess ? MakeArcSection(c, contacts, radii[0], radii[1], section) : status;
        },
        s, order, h, grid);
}

// Runs one full section evaluation at s = index and keeps only the derivatives along t.
// EvaluateImplicit answers before the surface's own transformation, which is therefore applied
// here.
std::int32_t RkgBlendSurface::EvaluateSide(std::uint32_t index, double t, std::uint32_t order, Point3* out) const {
    if (order > 2 || index > 1 || out == nullptr) {
        return RkgStatusUndefined;
    }
    const std::uint32_t n = order + 1;
    Point3 grid[9];
    const std::int32_t status = EvaluateImplicit(Point2(t, static_cast<double>(index)), order, grid);
    if (status != RkgStatusSuccess) {
        return status;
    }
    const RkgTransformation* own = GetTransformationData();
    // A homogeneous transformation divides by a varying weight, so a single matrix could not carry
    // the derivatives.
    if (own != nullptr && own->IsHomogeneous()) {
        return RkgStatusUndefined;
    }
    double m[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    Point3 shift;
    if (own != nullptr) {
        own->GetAffine(m, shift);
    }
    for (std::uint32_t k = 0; k < n; ++k) {
        // Entry k * n of the grid is the k-th derivative in t with none in s: for order 2 these
        // are entries 0, 3 and 6.
        out[k] = AffineApply(m, grid[k * n]);
    }
    // A translation moves the point but leaves derivatives unchanged, so the shift is added to
    // out[0] alone.
    out[0] = Vector3Add(out[0], shift);
    return RkgStatusSuccess;
}

std::int32_t RkgBlendSurface::ComputeLocalBox(const Box2& b, Box3& out) const {
    // Every section lies within its largest radius of the centre.
    out = Box3();
    if (!centre) {
        return RkgStatusUndefined;
    }
    const Interval range = centre->GetInterval();
    // The mirrored interval swaps its ends to stay ascending: on a range [0, 10], t from 2 to 3
    // reads the centre from 7 to 8. The s part of b is not used, so the box covers whole sections
    // for s within [0, 1].
    const Interval along = centreSense != 0
                               ? Interval(b.min.x, b.max.x)
                               : Interval(range.min + range.max - b.max.x, range.min + range.max - b.min.x);
    return CentreBox(*centre, along, std::max(radii[0], radii[1]), out);
}

RkgSurface* RkgBlendSurface::CreateCopy() const {
    return palvex::detail::CopyIfComplete(*this, [](const RkgBlendSurface& copy) { return bool(copy.centre); });
}

// Three-curve blend -------------------------------------------------------------

RkgBlend01Surface::RkgBlend01Surface(RkgCurve* centre, RkgCurve* origin, RkgCurve* tangent)
    : curves{RkgCountedPtr<RkgCurve>(centre), RkgCountedPtr<RkgCurve>(origin), RkgCountedPtr<RkgCurve>(tangent)} {
    // Runs after the curves are stored, because GetNaturalRange(0) looks at curves[2] to choose
    // between [0, 1] and a full turn.
    MutableParam() = RkgParam2d(RkgParam1d(centre != nullptr ? centre->GetInterval() : Interval(0, 1)),
                                RkgParam1d(GetNaturalRange(0)));
}

RkgBlend01Surface::RkgBlend01Surface(const RkgBlend01Surface& other) : RkgParamSurface(other), curves() {
    for (int k = 0; k < 3; ++k) {
        palvex::detail::CloneReference(other.curves[k], curves[k]);
    }
}

RkgBlend01Surface::~RkgBlend01Surface() = default;

// The three outputs are set even when the result is RkgStatusUndefined. A null tangent is a valid
// answer and marks a tube.
std::int32_t RkgBlend01Surface::GetDefinition(RkgCountedPtr<RkgCurve>& centreOut, RkgCountedPtr<RkgCurve>& originOut,
                                              RkgCountedPtr<RkgCurve>& tangentOut) const {
    centreOut = curves[0];
    originOut = curves[1];
    tangentOut = curves[2];
    return curves[0] && curves[1] ? RkgStatusSuccess : RkgStatusUndefined;
}

Interval RkgBlend01Surface::GetNaturalRange(std::uint8_t implicitDirection) const {
    if (implicitDirection == 0) {
        return curves[2] ? Interval(0.0, 1.0) : Interval(0.0, kTwoPi);
    }
    return curves[0] ? curves[0]->GetInterval() : Interval(-1e300, 1e300);
}

std::int32_t RkgBlend01Surface::EvaluateImplicit(const Point2& s, std::uint32_t order, Point3* grid) const {
    if (!curves[0] || !curves[1]) {
        return RkgStatusUndefined;
    }
    const Interval range = curves[0]->GetInterval();
    const double h = kSectionStep * (1.0 + std::fabs(Length(range)));
    return SectionGrid(
        [this, &range](double t, ArcSection& section) {
            // Without the tangent curve, s is an angle in radians up to kTwoPi; with it, s is a
            // fraction of the arc. The natural range in direction 0 makes the same choice, and the
            // two must change together.
            if (!curves[2]) {
                return TubeSection(*curves[0], *curves[1], range, t, section);
            }
            Point3 c;
            Point3 contacts[2];
            std::int32_t status = curves[0]->Evaluate(t, 0, nullptr, 1, &c);
            for (int k = 0; k < 2 && status == RkgStatusSuccess; ++k) {
                status = Matching(*curves[k + 1], range, t, contacts[k]);
            }
            if (status != RkgStatusSuccess) {
                return status;
            }
            // Unlike the two-surface blend, the radii here are measured at each t, so the
            // section's ends follow the curves' distances from the centre.
            return MakeArcSection(c, contacts, Point3Distance(contacts[0], c), Point3Distance(contacts[1], c), section);
        },
        s, order, h, grid);
}

RkgSurface* RkgBlend01Surface::CreateCopy() const {
    return palvex::detail::CopyIfComplete(
        *this, [](const RkgBlend01Surface& copy) { return bool(copy.curves[0]) && bool(copy.curves[1]); });
}

std::int32_t RkgBlend01Surface::ComputeLocalBox(const Box2& b, Box3& out) const {
    // The radius never exceeds the larger of the end distances, which the
    // boxes of the curves bound.
    out = Box3();
    if (!curves[0] || !curves[1]) {
        return RkgStatusUndefined;
    }
    const Interval range = curves[0]->GetInterval();
    // A tube's turn reaches no farther than its origin curve.
    const int held = curves[2] ? 3 : 2;
    Box3 boxes[3];
    for (int k = 0; k < held; ++k) {
        const Interval own = curves[k]->GetInterval();
        // The same mapping as in Matching, so each box covers just the stretch of its curve that
        // the sections over b use. For the centre curve itself the scale is 1 and the interval is
        // b's own.
        const double scale = Length(range) > 0.0 ? Length(own) / Length(range) : 1.0;
        const std::int32_t status = curves[k]->ComputeBoundingBox(
            Interval(own.min + (b.min.x - range.min) * scale, own.min + (b.max.x - range.min) * scale), boxes[k]);
        if (status != RkgStatusSuccess) {
            return status;
        }
    }
    double reach = 0.0;
    for (int k = 1; k < held; ++k) {
        // The distance between two boxes' points is largest at a pair of corners, so trying 8 * 8
        // pairs per curve bounds the end radii. The bound is generous, since it also pairs points
        // that belong to different t.
        for (int corner = 0; corner < 8; ++corner) {
            const Point3 p((corner & 1) ? boxes[k].max.x : boxes[k].min.x,
                           (corner & 2) ? boxes[k].max.y : boxes[k].min.y,
                           (corner & 4) ? boxes[k].max.z : boxes[k].min.z);
            for (int other = 0; other < 8; ++other) {
                const Point3 q((other & 1) ? boxes[0].max.x : boxes[0].min.x,
                               (other & 2) ? boxes[0].max.y : boxes[0].min.y,
                               (other & 4) ? boxes[0].max.z : boxes[0].min.z);
                reach = std::max(reach, Point3Distance(p, q));
            }
        }
    }
    return CentreBox(*curves[0], Interval(b.min.x, b.max.x), reach, out);
}

// Boundary curve ----------------------------------------------------------------

RkgBoundaryCurve::RkgBoundaryCurve(const RkgBlendSurface& surface, std::uint32_t index)
    : RkgCurve(3),
      crossingPoints(),
      chordError(0.0),
      angleError(0.0),
      boundSurface(),
      boundSense(1),
      intersectionOrder(0),
      intersectionSense(1),
      baseParameter(0.0),
      baseScale(1.0),
      limits(),
      blend(&surface),
      boundIndex(index) {
    SetParam(
        RkgParam1d(surface.GetCentreCurve() != nullptr ? surface.GetCentreCurve()->GetInterval() : Interval(0, 1)));
    // Must follow SetParam, since it copies the interval set there.
    limits = GetInterval();
    // Registers the curve so that the blend's destructor can clear the pointer stored above.
    surface.Link(this);
}

RkgBoundaryCurve::RkgBoundaryCurve(const RkgBoundaryCurve& other)
    : RkgCurve(other),
      crossingPoints(other.crossingPoints),
      chordError(other.chordError),
      angleError(other.angleError),
      boundSurface(other.boundSurface),
      boundSense(other.boundSense),
      intersectionOrder(other.intersectionOrder),
      intersectionSense(other.intersectionSense),
      baseParameter(other.baseParameter),
      baseScale(other.baseScale),
      limits(other.limits),
      startLimit(other.startLimit),
      endLimit(other.endLimit),
      startLimitType(other.startLimitType),
      endLimitType(other.endLimitType),
      blend(other.blend),
      boundIndex(other.boundIndex),
      keptBlend(other.keptBlend) {
    // A copy refers to the same blend, not to a clone of it, and needs its own entry in the list;
    // otherwise its pointer would dangle once the blend is gone.
    if (blend != nullptr) {
        blend->Link(this);
    }
}

RkgBoundaryCurve::~RkgBoundaryCurve() {
    // Without this the blend would keep the address of a destroyed curve and write to it in its
    // own destructor.
    if (blend != nullptr) {
        blend->Unlink(this);
    }
}

Interval RkgBoundaryCurve::GetNaturalRange() const {
    const RkgCurve* centre = blend != nullptr ? blend->GetCentreCurve() : nullptr;
    return centre != nullptr ? centre->GetInterval() : Interval(-1e300, 1e300);
}

std::int32_t RkgBoundaryCurve::EvaluateImplicit(double s, std::uint32_t order, std::uint8_t, Point3* out) const {
    if (blend == nullptr) {
        return RkgStatusUndefined;
    }
    // Here s is the blend's t, passed on unchanged, and the side argument is ignored. Orders above
    // 2 come back as RkgStatusUndefined.
    return blend->EvaluateSide(boundIndex, s, order, out);
}

RkgCurve* RkgBoundaryCurve::CreateCopy() const {
    return new RkgBoundaryCurve(*this);
}

// Makers ------------------------------------------------------------------------

std::int32_t MakeBlendSurface(RkgCurve* centre, RkgSurface* bound0, RkgSurface* bound1, double radius0, double radius1,
                              RkgCountedPtr<RkgSurface>& out) {
    out = nullptr;
    // Writing the tests as !(radius > 0.0) also rejects NaN, for which each comparison is false;
    // infinity is left to isfinite. The output is already null when an argument is refused.
    if (centre == nullptr || bound0 == nullptr || bound1 == nullptr || centre->GetDimension() != 3 ||
        !(radius0 > 0.0) || !(radius1 > 0.0) || !std::isfinite(radius0) || !std::isfinite(radius1)) {
        return RkgStatusBadArgument;
    }
    out = new RkgBlendSurface(centre, bound0, bound1, radius0, radius1);
    return RkgStatusSuccess;
}

std::int32_t MakeBlendSurface(RkgCurve* centre, RkgSurface* bound0, RkgSurface* bound1, double radius0, double radius1,
                              RkgSurface*& out) {
    return palvex::detail::MakeUncounted(out, [&](RkgCountedPtr<RkgSurface>& held) {
        return MakeBlendSurface(centre, bound0, bound1, radius0, radius1, held);
    });
}

std::int32_t MakeBlend01Surface(RkgCurve* centre, RkgCurve* origin, RkgCurve* tangent, RkgCountedPtr<RkgSurface>& out) {
    out = nullptr;
    for (const RkgCurve* curve : {centre, origin}) {
        if (curve == nullptr || curve->GetDimension() != 3) {
            return RkgStatusBadArgument;
        }
    }
    // The tangent is the one optional curve: null is accepted and makes a tube, but a curve that
    // is given must be three-dimensional like the others.
    if (tangent != nullptr && tangent->GetDimension() != 3) {
        return RkgStatusBadArgument;
    }
    out = new RkgBlend01Surface(centre, origin, tangent);
    return RkgStatusSuccess;
}

std::int32_t MakeBoundaryCurve(const RkgBlendSurface& blend, std::uint32_t boundIndex, RkgCountedPtr<RkgCurve>& out) {
    out = nullptr;
    // The index selects a bound and is also used as the value of s, so only 0 and 1 name a side.
    if (boundIndex > 1) {
        return RkgStatusBadArgument;
    }
    out = new RkgBoundaryCurve(blend, boundIndex);
    return RkgStatusSuccess;
}
