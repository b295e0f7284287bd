/*
 * Fills the inside of a blend face with stripes of points, each stripe lying across the blend at
 * one parameter t of its spine. Both fills start alike: the surface is checked, the angle gives
 * the count across, and spine samples are carried into the blend's frame. They then walk the spine
 * records around the box's u range and compare neighbouring tangents to decide where more sections
 * go. One fill inserts midpoints as it walks and writes each section at once; the other halves
 * spans recursively and writes only after sorting.
 */
#include "triangulation/fill/FillBlendSections.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "rkgeom/core/RkgGeometryCodes.h"
#include "rkgeom/core/RkgTransformation.h"
#include "rkgeom/core/RkgVectorHelpers.h"
#include "rkgeom/curves/RkgSpineCurve.h"
#include "rkgeom/surfaces/RkgBlendSurface.h"
#include "tessellation/RkGraphicParameters.h"
#include "tessellation/stored/RkSolidFaceTessData.h"
#include "triangulation/face/RkTessAlloc.h"
#include "triangulation/stripes/StripePoints.h"

namespace {

// An absolute distance between the two rail points, so it does not grow or shrink with the model.
constexpr double kCoincident = 1e-12;
constexpr double kRadiansToDegrees = 180.0 / 3.14159265358979323846;
constexpr double kSpineTolerance = 1e-8;
// A span's first call runs at depth 1 and a call at depth 10 no longer splits, so nine levels can
// split and one span gives at most 2^9 - 1 = 511 sections.
constexpr std::uint32_t kMaxDepth = 10;
constexpr std::uint32_t kMaxMidpoints = 10;
// Points across one section; the angle alone would allow any number.
constexpr std::uint32_t kMaxAcross = 10000;

struct SectionPoint {
    Point2 uv;
    Point3 point;
};

struct Section {
    double t = 0.0;
    std::vector<SectionPoint> points;
};

// The tangent need not have unit length: records and evaluations deliver it as it comes, and the
// code that measures turns normalises it first.
struct SpineSample {
    double t = 0.0;
    Point3 point;
    Point3 tangent;
};

// What every step of one fill reads. Spine points and tangents are carried
// into the blend's frame, where its surface points are.
struct BlendFill {
    BlendFill(const RkgBlendSurface& blend, const Box2& faceBox, std::uint32_t n)
        : surface(blend), spine(static_cast<const RkgSpineCurve&>(*blend.GetCentreCurve())), box(faceBox),
          across(n), radius(std::fabs(blend.GetDefiningValue(0))) {}

    // Both references point into the caller's surface, so a fill must not outlive the call that
    // made it.
    const RkgBlendSurface& surface;
    const RkgSpineCurve& spine;
    Box2 box;
    std::uint32_t across = 3;
    double radius = 0.0;
    double linear[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    Point3 shift;

    // For directions: the matrix is applied row by row and the shift left out, since moving the
    // frame does not change a tangent.
    Point3 Vector(const Point3& v) const {
        return Point3(linear[0] * v.x + linear[1] * v.y + linear[2] * v.z,
                      linear[3] * v.x + linear[4] * v.y + linear[5] * v.z,
                      linear[6] * v.x + linear[7] * v.y + linear[8] * v.z);
    }
    Point3 Place(const Point3& p) const { return Vector3Add(Vector(p), shift); }

    // Does not check k, which must be below the record count.
    SpineSample Record(std::uint32_t k) const {
        const RkgSpineRecord& record = spine.GetRecords().data[k];
        return SpineSample{record.parameter, Place(record.position), Vector(record.tangent)};
    }

    // Asks for the point and the first derivative, hence two values. On failure out keeps its old
    // content.
    std::int32_t SpineAt(double t, SpineSample& out) const {
        Point3 values[2];
        if (const std::int32_t status = spine.Evaluate(t, 1, &kSpineTolerance, 0, values); status != 0) {
            return status;
        }
        out = SpineSample{t, Place(values[0]), Vector(values[1])};
        return 0;
    }
};

// The integer part of 320 / angle, at least 3; false for an angle that is
// not positive.
bool AcrossCount(double angle, std::uint32_t& n) {
    // Written as a negation so that NaN is refused along with zero and negative angles.
    if (!(angle > 0.0)) {
        return false;
    }
    const double q = 320.0 / angle;
    // The limit is applied before the conversion, because a tiny angle gives a quotient too large
    // for the integer type. An angle of 20 gives 16, 200 gives 1 and is raised to 3, and 0.01
    // gives 32000 and is cut to 10000.
    n = q >= kMaxAcross ? kMaxAcross : static_cast<std::uint32_t>(q);
    n = n < 3 ? 3 : n;
    return true;
}

// The blend this fill serves and its count across; null when it cannot.
const RkgBlendSurface* Prepare(const RkgSurface& surface, const Box2& box, const RkGraphicParameters& parameters,
                               const RkSolidFaceTessData& tessData, std::uint32_t& across) {
    // The surface test has to pass before anything is cast to a blend or its centre curve to a
    // spine. The negated box test also refuses NaN, while a box with a single u value is let
    // through.
    if (!tessData.pool || !IsBlendAlongSpine(surface) || !AcrossCount(parameters.Angle, across) ||
        !(box.max.x >= box.min.x)) {
        return nullptr;
    }
    return static_cast<const RkgBlendSurface*>(&surface);
}

// The blend's own frame, in which its points are evaluated; false for a
// homogeneous one.
bool TakeFrame(BlendFill& fill) {
    // Without a transformation the identity matrix and the default shift stay in place.
    if (const RkgTransformation* own = fill.surface.GetTransformationData()) {
        if (own->IsHomogeneous()) {
            return false;
        }
        own->GetAffine(fill.linear, fill.shift);
    }
    return true;
}

// The section at t: two points when the rails meet or the arc has no
// opening, else the n - 1 points strictly across the box's v range.
std::int32_t SectionAt(const BlendFill& fill, double t, const Point3& spinePoint, const Point3& tangent,
                       Section& out) {
    Point3 p0;
    Point3 p1;
    if (const std::int32_t status = fill.surface.EvaluatePoint(Point2(t, 0.0), p0); status != 0) {
        return status;
    }
    if (const std::int32_t status = fill.surface.EvaluatePoint(Point2(t, 1.0), p1); status != 0) {
        return status;
    }
    const Point3 a = Vector3Difference(p0, spinePoint);
    const Point3 b = Vector3Difference(p1, spinePoint);
    // The normal's value is not used later; only the status counts. A tangent parallel to the
    // first rail's offset gives a zero cross product, and a failed normalisation ends the section
    // before out is touched.
    Point3 normal = Vector3Cross(tangent, a);
    if (const std::int32_t status = Vector3Normalize(normal); status != 0) {
        return status;
    }
    // With both rails one radius from the spine point, this is the cosine of the arc's opening; 1
    // means both offsets point the same way.
    const double cosine = Vector3Dot(a, b) / (fill.radius * fill.radius);
    out.t = t;
    out.points.clear();
    if (Point3Distance(p0, p1) < kCoincident || cosine >= 1.0) {
        // These two points sit at v = 0 and v = 1 whatever the box's v range is, unlike the points
        // of an open arc.
        out.points.push_back(SectionPoint{Point2(t, 0.0), p0});
        out.points.push_back(SectionPoint{Point2(t, 1.0), p1});
        return 0;
    }
    const double vmin = fill.box.min.y;
    const double vmax = fill.box.max.y;
    out.points.reserve(fill.across - 1);
    for (std::uint32_t k = 1; k < fill.across; ++k) {
        // Both ends of the range are left out: with 4 across and v from 0 to 1 the points lie at
        // 0.25, 0.5 and 0.75.
        const double v = ((vmax - vmin) * k) / fill.across + vmin;
        Point3 p;
        if (const std::int32_t status = fill.surface.EvaluatePoint(Point2(t, v), p); status != 0) {
            return status;
        }
        out.points.push_back(SectionPoint{Point2(t, v), p});
    }
    return 0;
}

// Refuses a t outside the box's u range with -1, then builds the section. The bisection clamps its
// t beforehand, and the record walk tests the range itself.
std::int32_t BuildBlendSection(const BlendFill& fill, double t, const Point3& spinePoint, const Point3& tangent,
                               Section& out) {
    if (t > fill.box.max.x || t < fill.box.min.x) {
        return -1;
    }
    return SectionAt(fill, t, spinePoint, tangent, out);
}

// One stripe array holding the section's stripe, appended when it has one.
void AppendSection(const Section& section, RkSolidFaceTessData& tessData) {
    RkgCountedPtr<RkStripe> stripe(new RkStripe);
    stripe->Reserve(static_cast<std::uint32_t>(section.points.size()));
    for (const SectionPoint& p : section.points) {
        RkTessSamplePoint sample;
        // A section runs at constant u, so v serves as the parameter along the stripe.
        sample.parameter = p.uv.y;
        sample.point = p.point;
        sample.uv = p.uv;
        AddSamplePointToStripe(sample, *stripe, *tessData.pool);
    }
    if (stripe->pointIndices.size == 0) {
        return;
    }
    RkArrayOfStripes lines;
    lines.stripes.Append(stripe);
    tessData.fillStripes.Append(lines);
}

double TurnInDegrees(const Point3& a, const Point3& b) {
    // The sign is dropped, so the result lies between 0 and 90 degrees and opposite tangents count
    // as no turn. The upper limit keeps rounding from pushing the cosine past 1, where acos gives
    // NaN.
    const double c = std::fmin(std::fabs(Vector3Dot(a, b)), 1.0);
    return std::acos(c) * kRadiansToDegrees;
}

// How far the cubic Hermite arc between the samples bulges from their chord
// at its middle.
double HermiteDeviation(const SpineSample& a, const SpineSample& b) {
    // Unit tangents are expected, as they are scaled by the chord length to become the arc's end
    // derivatives. For a chord from (0, 0) to (1, 0) with tangents (0.8, 0.6) and (0.8, -0.6) the
    // middle lies at (0.5, 0.15), a deviation of 0.15.
    const double length = Point3Distance(a.point, b.point);
    const Point3 ma = Vector3Scale(a.tangent, length);
    const Point3 mb = Vector3Scale(b.tangent, length);
    const Point3 c3 =
        Vector3Add(Vector3Add(Vector3Scale(a.point, 2.0), Vector3Scale(b.point, -2.0)), Vector3Add(ma, mb));
    const Point3 c2 = Vector3Add(Vector3Add(Vector3Scale(a.point, -3.0), Vector3Scale(b.point, 3.0)),
                                 Vector3Add(Vector3Scale(ma, -2.0), Vector3Scale(mb, -1.0)));
    // The cubic is evaluated at 0.5 by nested multiplication, from the highest coefficient
    // inwards.
    const Point3 inner = Vector3Add(c2, Vector3Scale(c3, 0.5));
    const Point3 h = Vector3Add(a.point, Vector3Scale(Vector3Add(ma, Vector3Scale(inner, 0.5)), 0.5));
    // The status can be ignored: when the points coincide the chord length is zero, h falls on the
    // first point, and there is no offset left to project.
    Point3 direction = Vector3Difference(b.point, a.point);
    (void)Vector3Normalize(direction);
    const Point3 foot =
        Vector3Add(a.point, Vector3Scale(direction, Vector3Dot(Vector3Difference(h, a.point), direction)));
    return Point3Distance(h, foot);
}

struct RefineLimits {
    double angle;
    double chordHeight;
};

// Splits the span from a to b while it turns or bulges too much, adding one section per split and
// then treating both halves. The samples are copies, so normalising their tangents leaves the
// caller's alone. The depth is shared by reference, so each return has to undo the increment made
// on entry.
std::int32_t RefineBlendSpine(const BlendFill& fill, const RefineLimits& limits, SpineSample a, SpineSample b,
                              std::uint32_t& depth, std::vector<Section>& sections, bool& forceSplit) {
    ++depth;
    (void)Vector3Normalize(a.tangent);
    (void)Vector3Normalize(b.tangent);
    const double turn = TurnInDegrees(a.tangent, b.tangent);
    const double deviation = HermiteDeviation(a, b);
    if (!((turn > limits.angle || forceSplit || deviation > limits.chordHeight) && depth < kMaxDepth)) {
        --depth;
        return 0;
    }
    double tm = (a.t + b.t) / 2.0;
    if (forceSplit) {
        // The forced split goes to the middle of the box, not of the span, because the box may
        // cover just a small part of it. The flag is cleared so that it acts once.
        tm = (fill.box.min.x + fill.box.max.x) / 2.0;
        forceSplit = false;
    }
    bool lowerCut = false;
    bool upperCut = false;
    // A middle beyond the box is moved to its edge and the half outside is skipped. For a box from
    // 0 to 1 and a span from 0 to 4, the middle 2 becomes 1, and refinement goes on between 0 and
    // 1 only.
    if (tm > fill.box.max.x) {
        tm = fill.box.max.x;
        upperCut = true;
    }
    if (tm < fill.box.min.x) {
        tm = fill.box.min.x;
        lowerCut = true;
    }
    SpineSample middle;
    std::int32_t status = fill.SpineAt(tm, middle);
    if (status == 0) {
        Section section;
        status = BuildBlendSection(fill, tm, middle.point, middle.tangent, section);
        if (status == 0) {
            sections.push_back(std::move(section));
        }
    }
    if (status == 0 && !lowerCut) {
        // The halves get a flag of their own set to false, so they split by turn and deviation
        // alone.
        bool fresh = false;
        status = RefineBlendSpine(fill, limits, a, middle, depth, sections, fresh);
    }
    if (status == 0 && !upperCut) {
        bool fresh = false;
        status = RefineBlendSpine(fill, limits, middle, b, depth, sections, fresh);
    }
    --depth;
    return status;
}

}  // namespace

bool IsBlendAlongSpine(const RkgSurface& surface) {
    if (surface.GetType() != RkgTypeBlendSurface) {
        return false;
    }
    const auto& blend = static_cast<const RkgBlendSurface&>(surface);
    const RkgCurve* centre = blend.GetCentreCurve();
    // Two records are the least that make a span; the index arithmetic of the adaptive fill relies
    // on it.
    return centre != nullptr && centre->GetType() == RkgTypeSpineCurve &&
           static_cast<const RkgSpineCurve*>(centre)->GetRecords().size >= 2 && !blend.IsUVSwapped() &&
           blend.GetCentreSense() != 0 && !blend.GetUParametrization().HasParameterMapping() &&
           !centre->HasParameterMapping();
}

std::int32_t FillBlendSectionsAdaptive(const RkgSurface& surface, const Box2& box,
                                       const RkGraphicParameters& parameters, RkSolidFaceTessData& tessData) {
    std::uint32_t across = 0;
    const RkgBlendSurface* blend = Prepare(surface, box, parameters, tessData, across);
    if (blend == nullptr) {
        return -1;
    }
    BlendFill own(*blend, box, across);
    if (!TakeFrame(own)) {
        return -1;
    }
    const BlendFill* const fill = &own;
    const std::uint32_t count = fill->spine.GetRecords().size;
    const double umin = box.min.x;
    const double umax = box.max.x;
    std::uint32_t first = fill->spine.FindRecord(umin);
    std::uint32_t last = fill->spine.FindRecord(umax) + 1;
    // Takes in the record after the one found for umax, but stays within the array. With 5
    // records, finds of 1 and 3 give 1 to 4. If both finds are 4, last stays 4 and first steps
    // back to 3, so at least one span remains.
    last = last >= count - 1 ? count - 1 : last;
    if (last <= first) {
        first = last - 1;
    }
    bool single = last - first == 1;
    const RefineLimits limits{parameters.Angle, parameters.ChordHeight};
    // Sections are gathered here first, so a failure on the way returns with the face's stripes
    // and counts unchanged.
    std::vector<Section> sections;
    SpineSample previous;
    for (std::uint32_t k = first; k <= last; ++k) {
        std::uint32_t depth = 0;
        SpineSample current = fill->Record(k);
        if (const std::int32_t status = Vector3Normalize(current.tangent); status != 0) {
            return status;
        }
        if (k != first) {
            if (const std::int32_t status =
                    RefineBlendSpine(*fill, limits, previous, current, depth, sections, single);
                status != 0) {
                return status;
            }
        }
        previous = current;
        // Records outside the box serve only as span ends. The last record gets no section, and
        // neither does the first one of a single span, whose sections come from the refinement.
        if (k != last && !single && umin <= current.t && current.t <= umax) {
            Section section;
            if (const std::int32_t status =
                    BuildBlendSection(*fill, current.t, current.point, current.tangent, section);
                status != 0) {
                return status;
            }
            sections.push_back(std::move(section));
        }
    }
    // The bisection makes sections out of order.
    std::stable_sort(sections.begin(), sections.end(),
                     [](const Section& x, const Section& y) { return x.t < y.t; });
    for (const Section& section : sections) {
        AppendSection(section, tessData);
    }
    tessData.gridCountU = static_cast<std::uint16_t>(sections.size());
    tessData.gridCountV = static_cast<std::uint16_t>(across);
    return 0;
}

std::int32_t FillBlendSections(const RkgSurface& surface, const Box2& box, const RkGraphicParameters& parameters,
                               RkSolidFaceTessData& tessData) {
    std::uint32_t across = 0;
    const RkgBlendSurface* blend = Prepare(surface, box, parameters, tessData, across);
    if (blend == nullptr) {
        return -1;
    }
    BlendFill own(*blend, box, across);
    if (!TakeFrame(own)) {
        return -1;
    }
    const BlendFill* const fill = &own;
    const RkgArray<RkgSpineRecord>& records = fill->spine.GetRecords();
    // Signed, because last can drop to -1 below and the loop also steps k back.
    const std::int64_t count = records.size;
    const double umin = box.min.x;
    const double umax = box.max.x;
    std::int64_t first = fill->spine.FindRecord(umin);
    // The walk starts at a record not before umin: for records at 0, 1, 2 and umin 0.5, a find of
    // 0 moves on to 1.
    if (umin > records.data[first].parameter) {
        ++first;
    }
    std::int64_t last = fill->spine.FindRecord(umax);
    if (records.data[last].parameter >= umax || last == count - 1) {
        --last;
    }
    bool single = first == last || last - first == 1;
    ++last;
    std::uint32_t refineCount = 0;
    bool havePrevious = false;
    double tPrevious = 0.0;
    Point3 tangentPrevious;
    for (std::int64_t k = first; k <= last; ++k) {
        if (k < 0 || k >= count || records.data[k].parameter > umax) {
            continue;
        }
        SpineSample at = fill->Record(static_cast<std::uint32_t>(k));
        if (const std::int32_t status = Vector3Normalize(at.tangent); status != 0) {
            return status;
        }
        // A midpoint needs a sample before it. Once the count reaches its limit, record k is taken
        // as it is even if the spine still turns too much.
        if (havePrevious && k != first && (refineCount < kMaxMidpoints || single)) {
            Point3 before = tangentPrevious;
            if (const std::int32_t status = Vector3Normalize(before); status != 0) {
                return status;
            }
            if (TurnInDegrees(before, at.tangent) > parameters.Angle || single) {
                // Each midpoint becomes the previous sample, so further ones close in on record k:
                // from 0 towards 1 they fall at 0.5, 0.75 and 0.875. A single span starts from the
                // middle of the box instead.
                const double tm = single ? (umin + umax) / 2.0 : (at.t + tPrevious) / 2.0;
                single = false;
                if (const std::int32_t status = fill->SpineAt(tm, at); status != 0) {
                    return status;
                }
                // Record k is taken again in the next pass.
                --k;
                // With k stepped back it differs from last, so a midpoint placed before the last
                // record still gets its section below.
                ++refineCount;
            } else {
                refineCount = 0;
            }
        }
        havePrevious = true;
        tPrevious = at.t;
        tangentPrevious = at.tangent;
        // The last record only closes the final span. While single is still set, the sample is
        // kept just as the start for the forced midpoint.
        if (k == last || single) {
            continue;
        }
        Section section;
        if (const std::int32_t status = SectionAt(*fill, at.t, at.point, at.tangent, section); status != 0) {
            return status;
        }
        // Written at once and already in order of t, as midpoints come before their record.
        // Sections written before a later failure stay in the face data.
        AppendSection(section, tessData);
    }
    tessData.gridCountU = static_cast<std::uint16_t>(count);
    tessData.gridCountV = static_cast<std::uint16_t>(across);
    return 0;
}
