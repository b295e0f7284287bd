/*
 * Joins member curves into one curve whose implicit parameter s runs from 0 to the sum of the
 * members' interval lengths. Evaluation, boxes and projection each convert between s and a
 * member's own parameter by the same rule: subtract the lengths before it, then count up from its
 * interval's min or, for a backward member, down from its max. Those lengths are read from the
 * members at each call and never stored, so whatever changes a member's interval moves all members
 * after it. The maker functions at the end check the input that the constructor takes as given.
 */
#include "rkgeom/curves/RkgCompositeCurve.h"

#include <cmath>

#include "rkgeom/core/RkgBoxHelpers.h"
#include "rkgeom/core/RkgVectorHelpers.h"

namespace {

// A length in parameter, not along the curve: a member over [2, 5] takes up 3 of s whatever its
// size in space.
double Length(const Interval& range) { return range.max - range.min; }

}  // namespace

RkgCompositeCurve::RkgCompositeCurve(const RkgArray<RkgCountedPtr<RkgCurve>>& members, bool isClosed,
                                     const RkgArray<std::uint8_t>* memberSenses, std::uint32_t dimension)
    : RkgCurve(dimension), curves(members), senses(), closed(isClosed) {
    // Gives senses exactly one entry per member, forward where the caller gave none. The other
    // methods index it by member without a check of their own.
    for (std::uint32_t i = 0; i < curves.size; ++i) {
        senses.Append(memberSenses != nullptr && i < memberSenses->size ? memberSenses->data[i] : 1);
    }
    // Has to follow the member list, since the natural range is summed from it.
    SetParametrization(RkgParam1d(GetNaturalRange()));
}

RkgCompositeCurve::RkgCompositeCurve(const RkgCompositeCurve& other)
    : RkgCurve(other), curves(), senses(other.senses), closed(other.closed) {
    // A slot is appended for each member even when its clone came out empty, so indices still
    // match senses; CreateCopy looks for such slots afterwards.
    for (std::uint32_t i = 0; i < other.curves.size; ++i) {
        RkgCountedPtr<RkgCurve> copy;
        other.curves.data[i]->Clone(copy);
        curves.Append(copy);
    }
}

RkgCompositeCurve::~RkgCompositeCurve() = default;

// The s at which member index starts. With lengths 3, 2 and 4, Offset(2) is 5 and Offset(3), one
// past the last, is the total 9.
double RkgCompositeCurve::Offset(std::uint32_t index) const {
    double offset = 0.0;
    for (std::uint32_t i = 0; i < index; ++i) {
        offset += Length(curves.data[i]->GetInterval());
    }
    return offset;
}

Interval RkgCompositeCurve::GetNaturalRange() const {
    return Interval(0.0, Offset(curves.size));
}

// At a joint the side decides: with lengths 3 and 2, s = 3 is the start of member 1 from the right
// but the end of member 0 from the left. Needs at least one member.
std::uint32_t RkgCompositeCurve::Locate(double s, std::uint8_t leftSide, double& memberT) const {
    double offset = 0.0;
    std::uint32_t i = 0;
    // The last member is never tested, so it also takes any s beyond the total; an s below 0 falls
    // to the first.
    for (; i + 1 < curves.size; ++i) {
        const double length = Length(curves.data[i]->GetInterval());
        const bool inside = leftSide != 0 ? s <= offset + length : s < offset + length;
        if (inside) {
            break;
        }
        offset += length;
    }
    const Interval range = curves.data[i]->GetInterval();
    // For a member over [2, 5] that starts at offset 4, s = 5 gives 3 when forward and 4 when
    // backward.
    memberT = senses.data[i] != 0 ? range.min + (s - offset) : range.max - (s - offset);
    return i;
}

std::int32_t RkgCompositeCurve::EvaluateImplicit(double s, std::uint32_t order, std::uint8_t leftSide,
                                                 Point3* out) const {
    // Locate reads a member even when there is none, so an empty composite has to leave here.
    if (curves.size == 0) {
        return RkgStatusUndefined;
    }
    double memberT = 0.0;
    const std::uint32_t i = Locate(s, leftSide, memberT);
    const bool forward = senses.data[i] != 0;
    // A backward member's left is its own right.
    const std::uint8_t side = forward ? leftSide : static_cast<std::uint8_t>(leftSide == 0);
    const std::int32_t status = curves.data[i]->Evaluate(memberT, order, nullptr, 1, out, side);
    if (status != RkgStatusSuccess || forward) {
        return status;
    }
    // A backward member's parameter falls as s rises, so each differentiation brings a factor of
    // -1. Odd orders flip, while the point and the even orders stay.
    for (std::uint32_t k = 1; k <= order; k += 2) {
        out[k] = Vector3Negate(out[k]);
    }
    return RkgStatusSuccess;
}

RkgCurve* RkgCompositeCurve::CreateCopy() const {
    RkgCompositeCurve* copy = new RkgCompositeCurve(*this);
    if (copy == nullptr) {
        return nullptr;
    }
    // A member that could not be cloned leaves an empty slot: no copy then.
    for (std::uint32_t i = 0; i < copy->curves.size; ++i) {
        if (!copy->curves.data[i]) {
            delete copy;
            return nullptr;
        }
    }
    return copy;
}

std::int32_t RkgCompositeCurve::ApplyTransform(const RkgAxis2Placement& placement, const Point3* scale) {
    // A transformation held by the curve acts after the members. Pushing a new one into the
    // members would apply it before the held one, so the base class takes it instead.
    if (GetTransformationData() != nullptr) {
        return RkgCurve::ApplyTransform(placement, scale);
    }
    // Members shared with other holders are cloned first: a transform never
    // reaches what others see.
    for (std::uint32_t i = 0; i < curves.size; ++i) {
        if (!palvex::detail::UnshareCurve(curves.data[i])) {
            return RkgStatusOutOfMemory;
        }
    }
    // Member parameters may scale (lines): keep the composite's map on the
    // new lengths by rescaling its range with the total.
    const double before = GetNaturalRange().max;
    // Starts only when every member is unshared, so running out of memory above leaves no member
    // moved. The total has to be read before this loop, because the lengths come from the members
    // as they are now.
    for (std::uint32_t i = 0; i < curves.size; ++i) {
        const std::int32_t status = curves.data[i]->Transform(placement, scale);
        if (status != RkgStatusSuccess) {
            return status;
        }
    }
    const double after = GetNaturalRange().max;
    // A total of 0 has no ratio to scale by. A total going from 10 to 20 scales the map by 2.
    if (before > 0.0 && after != before) {
        RkgParam1d param = GetParametrization();
        param.ScaleLengths(after / before);
        SetParametrization(param);
    }
    return RkgStatusSuccess;
}

std::int32_t RkgCompositeCurve::ComputeBoundingBox(const Interval& range, Box3& out) const {
    out = Box3();
    if (!(range.min <= range.max)) {
        return RkgStatusEmptyInterval;
    }
    const RkgParam1d& param = GetParametrization();
    // The map may run backwards, so the mapped ends are put in order before they are compared with
    // offsets.
    const double s0 = std::fmin(param.MapParameter(range.min), param.MapParameter(range.max));
    const double s1 = std::fmax(param.MapParameter(range.min), param.MapParameter(range.max));
    const RkgTransformation* own = GetTransformationData();
    double offset = 0.0;
    for (std::uint32_t i = 0; i < curves.size; ++i) {
        const Interval member = curves.data[i]->GetInterval();
        const double lo = std::fmax(s0, offset);
        const double hi = std::fmin(s1, offset + Length(member));
        offset += Length(member);
        // Only a strict gap skips the member: one that the range merely touches at a joint still
        // adds that point.
        if (lo > hi) {
            continue;
        }
        const bool forward = senses.data[i] != 0;
        // The offset has already moved on to the next member, so this one's length is taken off
        // again. A backward member over [2, 5] starting at 4, asked for s in [5, 6], has lo0 = 1
        // and hi0 = 2 and gives [3, 4], with the ends swapped to stay in order.
        const double lo0 = lo - (offset - Length(member));
        const double hi0 = hi - (offset - Length(member));
        const Interval sub = forward ? Interval(member.min + lo0, member.min + hi0)
                                     : Interval(member.max - hi0, member.max - lo0);
        Box3 box;
        const std::int32_t status = curves.data[i]->ComputeBoundingBox(sub, box);
        if (status != RkgStatusSuccess) {
            return status;
        }
        if (own != nullptr) {
            Box3 moved;
            // The bits of corner choose min or max per axis. The result encloses the moved box, so
            // it can be larger than the tightest box around the moved curve.
            for (int corner = 0; corner < 8; ++corner) {
                const Point3 p((corner & 1) ? box.max.x : box.min.x, (corner & 2) ? box.max.y : box.min.y,
                               (corner & 4) ? box.max.z : box.min.z);
                Box3AddPoint(moved, own->TransformPoint(p), corner != 0);
            }
            box = moved;
        }
        Box3Union(out, box);
    }
    return RkgStatusSuccess;
}

std::int32_t RkgCompositeCurve::FindFeet(double lo, double hi, const Point3& localPoint, double* parameters,
                                         std::uint32_t& count) const {
    count = 0;
    double offset = 0.0;
    RkgArray<CurveProjectionResult> feet;
    for (std::uint32_t i = 0; i < curves.size; ++i) {
        const Interval member = curves.data[i]->GetInterval();
        const double length = Length(member);
        const bool forward = senses.data[i] != 0;
        // Each member is projected over its whole interval; the cut to [lo, hi] comes after the
        // feet are turned into s.
        const std::int32_t status = curves.data[i]->ProjectPoint(member, localPoint, 1, nullptr, nullptr, 0, feet);
        if (status != RkgStatusSuccess) {
            return status;
        }
        for (std::uint32_t k = 0; k < feet.size && count < kMaxFeet; ++k) {
            const double t = feet.data[k].parameter;
            // The inverse of Locate: t = 4 on a backward member over [2, 5] starting at 4 gives s
            // = 5.
            const double s = offset + (forward ? t - member.min : member.max - t);
            if (s >= lo && s <= hi) {
                parameters[count++] = s;
            }
        }
        offset += length;
    }
    return RkgStatusSuccess;
}

std::int32_t MakeCompositeCurve(const RkgArray<RkgCountedPtr<RkgCurve>>& curves, bool closed,
                                const RkgArray<std::uint8_t>* senses, std::uint32_t dimension,
                                RkgCountedPtr<RkgCurve>& out) {
    out = nullptr;
    // Null senses are allowed and mean all forward, but a list that is given must match the
    // members one to one.
    if (curves.size == 0 || (dimension != 2 && dimension != 3) || (senses != nullptr && senses->size != curves.size)) {
        return RkgStatusBadArgument;
    }
    for (std::uint32_t i = 0; i < curves.size; ++i) {
        const RkgCurve* member = curves.data[i].GetPointer();
        if (member == nullptr || member->GetDimension() != dimension) {
            return RkgStatusBadArgument;
        }
        const Interval range = member->GetInterval();
        // The negated comparison also refuses NaN ends. An unbounded member is refused because
        // every offset after it would be infinite; one of zero length passes.
        if (!(range.min <= range.max) || !std::isfinite(range.max - range.min)) {
            return RkgStatusEmptyInterval;
        }
    }
    out = new RkgCompositeCurve(curves, closed, senses, dimension);
    return out ? RkgStatusSuccess : RkgStatusOutOfMemory;
}

std::int32_t MakeCompositeCurve(const RkgArray<RkgCountedPtr<RkgCurve>>& curves, bool closed,
                                const RkgArray<std::uint8_t>* senses, std::uint32_t dimension, RkgCurve*& out) {
    // The type of held selects the counted overload above, so both makers share its checks and
    // statuses.
    return palvex::detail::MakeUncounted(out, [&](RkgCountedPtr<RkgCurve>& held) {
        return MakeCompositeCurve(curves, closed, senses, dimension, held);
    });
}
