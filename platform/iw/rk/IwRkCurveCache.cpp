/*
 * Cuts an adapter curve into pieces that meet the given chord, angle, box and length limits, and
 * keeps each piece with its measures as one record. Build drives the work: MeasureSegment samples
 * a piece, Accepts judges the measures, refused pieces are halved over a work stack, and accepted
 * ones go to AddSegment in ascending parameter. A record's payload holds the bytes of the
 * sub-trimmed curve itself, which GetSegmentCurve hands out in place. The payload size set in the
 * constructor, the bytes copied in AddSegment and the type read back must therefore stay in step.
 */
#include "iw/rk/IwRkCurveCache.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "iw/rk/IwRkCurve.h"
#include "iw/rk/IwRkOwners.h"

// GetSegmentCurve uses the stored bytes as a curve object where they lie, so a stricter alignment
// would make its pointer invalid.
static_assert(alignof(IwRkSubTrimCurve) <= 8, "records keep sub-trimmed curves at 8-byte boundaries");

namespace {

constexpr double kPi = 3.14159265358979323846;

// The sub-trimmed pieces still waiting on the work stack are released on
// every way out of a build.
class PieceStack {
public:
    PieceStack() = default;
    // Two stacks holding the same pointers would destroy every piece twice.
    PieceStack(const PieceStack&) = delete;
    PieceStack& operator=(const PieceStack&) = delete;
    ~PieceStack() {
        for (std::uint32_t i = 0; i < pieces.GetSize(); ++i) pieces[i]->Destroy(1);
    }
    // The stack takes over the piece and destroys it unless it is popped first.
    void Push(IwRkSubTrimCurve* piece) { pieces.Add(piece); }
    bool IsEmpty() const noexcept { return pieces.GetSize() == 0; }
    // The caller owns what it pops.
    IwRkOwned<IwRkSubTrimCurve> Pop() {
        // The stack must not be empty: with size 0 the unsigned index would wrap round. Taking the
        // entry out of the array keeps the destructor from releasing a piece that now belongs to
        // the caller.
        IwRkSubTrimCurve* const top = pieces[pieces.GetSize() - 1];
        pieces.RemoveAt(pieces.GetSize() - 1);
        return IwRkOwned<IwRkSubTrimCurve>(top);
    }

private:
    IwTA<IwRkSubTrimCurve*> pieces;
};

}  // namespace

IwCurveCache* IwCurveCache::Create(const IwCurve& curve, const IwExtent1d& interval, std::uint32_t withOrientedBoxes,
                                   double chordTolerance, double angleTolerance, double boxLimit,
                                   std::uint32_t minSegmentCount, std::uint32_t withTreeData, double lengthLimit,
                                   double minRelativeLength) {
    IwContext* const context = curve.GetContext();
    // The test is on the kind, not the exact type, so subclasses of the adapter get this cache
    // too. Both caches are allocated in the curve's own context.
    if (curve.IsKindOf(IwTypeIds::RkCurve))
        return new (context) IwRkCurveCache(&curve, interval, withOrientedBoxes, chordTolerance, angleTolerance,
                                            boxLimit, minSegmentCount, withTreeData, lengthLimit, minRelativeLength);
    return new (context) IwCurveCache(&curve, interval, withOrientedBoxes, chordTolerance, angleTolerance, boxLimit,
                                      minSegmentCount, withTreeData, lengthLimit, minRelativeLength);
}

IwRkCurveCache::IwRkCurveCache(const IwCurve* curve, const IwExtent1d& interval, std::uint32_t withOrientedBoxes,
                               double chordTolerance, double angleTolerance, double boxLimit,
                               std::uint32_t minSegmentCount, std::uint32_t withTreeData, double lengthLimit,
                               double minRelativeLength)
    : IwCurveCache(curve, interval, withOrientedBoxes, chordTolerance, angleTolerance, boxLimit, minSegmentCount,
                   withTreeData, lengthLimit, minRelativeLength) {
    // Has to be set before the first record is appended, since AddSegment copies this many bytes
    // into the payload.
    SetPayloadSize(sizeof(IwRkSubTrimCurve));
}

IwRkCurveCache::~IwRkCurveCache() = default;

std::uint32_t IwRkCurveCache::GetTypeId() const { return kTypeId; }

bool IwRkCurveCache::IsKindOf(std::uint32_t typeId) const {
    return typeId == kTypeId || IwCurveCache::IsKindOf(typeId);
}

// The pieces are evaluated through the adapter and have no control points, so both arrays come
// back empty with 1001.
std::uint32_t IwRkCurveCache::GetSegmentControlPoints(std::uint32_t, IwTA<IwVector3d>& poles,
                                                      IwTA<double>& weights) const {
    poles.RemoveAll();
    weights.RemoveAll();
    return 1001;
}

// Made on first use, trimmed to the cache's interval and kept. A failed copy or trim leaves the
// flag unset, so the next call tries again; until then the caller gets null.
const IwCurve* IwRkCurveCache::GetCurveCopy() {
    if (m_pCopy != nullptr || m_copyMade || m_pCurve == nullptr) return m_pCopy;
    IwCurve* copy = nullptr;
    if (m_pCurve->Copy(GetContext(), copy) != 1000 || copy == nullptr) return nullptr;
    if (copy->TrimWithInterval(m_interval) != 1000) {
        copy->Destroy(1);
        return nullptr;
    }
    m_pCopy = copy;
    m_copyMade = true;
    return m_pCopy;
}

std::uint32_t IwRkCurveCache::AddSegment(const IwCurve& segment, double chordLength, double squaredDeviation,
                                         double turningAngle, const IwOrientedBox* box,
                                         std::uint32_t startContinuity, std::uint32_t endContinuity) {
    // The exact type is required, not just the kind: a subclass could be larger or own something,
    // and the byte copy below would cut it off or share it.
    if (segment.GetTypeId() != IwRkSubTrimCurve::kTypeId) return 1007;
    IwCurveCacheRecord header;
    header.chordLength = chordLength;
    header.squaredDeviation = squaredDeviation;
    header.turningAngle = turningAngle;
    header.startContinuity = startContinuity;
    header.endContinuity = endContinuity;
    if (m_withOrientedBoxes != 0 && box != nullptr) header.box = *box;
    // Kind 0 marks a payload that holds a sub-trimmed curve; GetSegmentCurve relies on it before
    // it reinterprets the bytes.
    header.payloadKind = 0;
    IwCurveCacheRecord* const record = AppendRecord(header);
    if (record == nullptr) return 1001;
    // A sub-trimmed curve owns nothing: its bytes are a valid one.
    std::memcpy(GetPayload(record->index), static_cast<const void*>(&segment), sizeof(IwRkSubTrimCurve));
    return 1000;
}

// The curve returned lies inside the record's storage, so the caller must not destroy it. An
// unknown index or another payload kind is left to the base class.
const IwCurve* IwRkCurveCache::GetSegmentCurve(std::uint32_t record) const noexcept {
    const IwCurveCacheRecord* const r = GetRecord(record);
    if (r == nullptr || r->payloadKind != 0) return IwCurveCache::GetSegmentCurve(record);
    return std::launder(reinterpret_cast<const IwRkSubTrimCurve*>(GetPayload(record)));
}

// Returns 1000 as soon as one limit is passed, with only that measure filled in and the rest still
// 0; this is enough for Accepts to refuse the piece. The deviation and the turning angle are
// complete only when all samples were taken, and the chord length is measured only under a length
// limit.
std::uint32_t IwRkCurveCache::MeasureSegment(const IwCurve& segment, double squaredChordTolerance,
                                             double angleTolerance, double boxLimit, double lengthLimit,
                                             Measures& measures) {
    measures = Measures{};
    const IwExtent1d piece = segment.GetNaturalInterval();
    const double a = piece.min, b = piece.max;
    IwVector3d p0{}, p1{};
    if (const std::uint32_t status = segment.EvaluatePoint(a, p0); status != 1000) return status;
    if (const std::uint32_t status = segment.EvaluatePoint(b, p1); status != 1000) return status;
    IwVector3d chord = p1 - p0;
    if (lengthLimit > 1e-12) {
        measures.chordLength = chord.Length();
        if (measures.chordLength > lengthLimit) return 1000;
    }
    // A closed or vanishing piece: the chord to a point past its middle.
    for (std::uint32_t k = 0; chord.Dot(chord) < 1e-24; ++k) {
        if (k > 5) return 1001;
        const double trial = std::clamp(a + (0.5 + 0.05 * k) * (b - a), a, b);
        if (trial - a < (b - a) / 10000.0) {
            measures.degenerate = true;
            return 1000;
        }
        IwVector3d at{};
        // A failed evaluation counts as a vanishing chord, so the loop goes on to the next trial
        // instead of giving up.
        chord = segment.EvaluatePoint(trial, at) == 1000 ? at - p0 : IwVector3d{0, 0, 0};
    }
    const double chordSquared = chord.Dot(chord);
    const double h = (b - a) / 10.0;
    IwExtent3d box;
    box.Unite(p0);
    IwVector3d previous = p0, previousDirection{0, 0, 0};
    double largest = 0.0, turning = 0.0;
    for (int i = 1; i <= 9; ++i) {
        IwVector3d current{};
        if (const std::uint32_t status = segment.EvaluatePoint(a + i * h, current); status != 1000) return status;
        box.Unite(current);
        if (boxLimit != 0.0) {
            double extents[3] = {box.x.GetLength(), box.y.GetLength(), box.z.GetLength()};
            // Two extents must pass the limit, so a long straight piece along one axis is not
            // refused. For limit 1 and extents 5, 0.1 and 3 the sorted middle value 3 is reported,
            // which is again above the limit.
            if (std::count_if(extents, extents + 3, [&](double e) { return e > boxLimit; }) >= 2) {
                std::sort(extents, extents + 3);
                measures.boxExtent = extents[1];
                return 1000;
            }
        }
        // The deviation is measured from the line through the chord, in squares to save the root.
        // With p0 at the origin, chord (10, 0, 0) and sample (4, 3, 0), s is 0.4 and the squared
        // deviation 9.
        const double s = (current - p0).Dot(chord) / chordSquared;
        const IwVector3d off = current - (p0 + chord * s);
        largest = std::max(largest, off.Dot(off));
        if (squaredChordTolerance != 0.0 && largest > squaredChordTolerance) {
            measures.squaredDeviation = largest;
            return 1000;
        }
        const IwVector3d step = current - previous;
        const double length = step.Length();
        const double scale =
            1.0 + std::max({std::fabs(current.x), std::fabs(current.y), std::fabs(current.z)});
        // A step near the rounding error of the coordinates has no usable direction; it is passed
        // over and the last good direction is kept.
        if (length >= 1e-12 * scale) {
            const IwVector3d direction = step * (1.0 / length);
            // The first step has nothing to compare with, so nine steps give eight angles: a half
            // circle sums up to 8 times 18, or 144 degrees. The clamp keeps a cosine rounded just
            // past 1 from turning the angle into no number.
            if (previousDirection.Dot(previousDirection) > 1e-24)
                turning += std::acos(std::clamp(direction.Dot(previousDirection), -1.0, 1.0));
            // An angle tolerance of 0 sets no limit: the deviation is still
            // measured over every sample.
            if (angleTolerance != 0.0 && turning > 1e-12 && turning > angleTolerance * kPi / 180.0) {
                measures.turningAngle = turning * 180.0 / kPi;
                return 1000;
            }
            previousDirection = direction;
        }
        previous = current;
    }
    measures.squaredDeviation = largest;
    measures.turningAngle = turning * 180.0 / kPi;
    return 1000;
}

// The limits come first and can only refuse; the length rules at the end then override any
// refusal, so their order matters. With a cache interval of length 10 and a relative minimum of
// 0.1, a piece of length 1.5 is accepted because its halves would be shorter than 1.
bool IwRkCurveCache::Accepts(const IwExtent1d& piece, const Measures& m, double longest, bool split) const {
    const double length = piece.max - piece.min;
    // Holds even when the angle tolerance is 0 and sets no limit of its own.
    bool accepted = m.turningAngle <= 90.0;
    if (m_chordTolerance != 0.0 && m.squaredDeviation > m_chordTolerance * m_chordTolerance) accepted = false;
    if (m_angleTolerance != 0.0 && m.turningAngle > m_angleTolerance) accepted = false;
    if (length > longest) accepted = false;
    if (m_boxLimit != 0.0 && m.boxExtent > m_boxLimit) accepted = false;
    if (m_lengthLimit != 0.0 && m.chordLength > m_lengthLimit) accepted = false;
    // Short pieces end the subdivision whatever their measures.
    if (m_minRelativeLength != 0.0 && length / 2.0 < m_interval.GetLength() * m_minRelativeLength) accepted = true;
    // This absolute floor is for pieces that come from a split; a whole curve with so short an
    // interval is still judged by its measures.
    if (split && length < 1e-6) accepted = true;
    return accepted;
}

std::uint32_t IwRkCurveCache::Build() {
    // A limit that is no number would end no subdivision but the cap's.
    for (double value : {m_interval.min, m_interval.max, m_chordTolerance, m_angleTolerance, m_boxLimit,
                         m_lengthLimit, m_minRelativeLength})
        if (std::isnan(value)) return 1007;
    // At least one of the two tolerances must be set, or no shape limit would steer the
    // subdivision.
    if (std::fabs(m_chordTolerance) < 1e-12 && std::fabs(m_angleTolerance) < 1e-12) return 1007;
    const double squaredTolerance = m_chordTolerance * m_chordTolerance;
    if (m_pCurve == nullptr || !m_pCurve->IsKindOf(IwTypeIds::RkCurve)) return 1001;
    double longest = m_interval.GetLength();
    // Pieces are halved, so the count is a minimum: for length 10 and a count of 3 the limit is
    // 3.33, and halving goes through 5 to 2.5, which makes at least four pieces.
    if (m_minSegmentCount > 1) longest /= m_minSegmentCount;
    ResetRecords();
    if (const std::uint32_t status = RecordEndContinuity(); status != 1000) return status;

    IwExtent1d over = m_pCurve->GetNaturalInterval();
    const double slack = 1e-12 * (1.0 + std::fabs(over.min) + std::fabs(over.max));
    // A curve inside the cache's interval is used whole, ends unrounded; otherwise only the common
    // part is built. Curve [0, 10] with cache interval [2, 12] gives [2, 10], and no overlap gives
    // 1001.
    if (!(over.min >= m_interval.min - slack && over.max <= m_interval.max + slack)) {
        over = {std::max(over.min, m_interval.min), std::min(over.max, m_interval.max)};
        if (!(over.min <= over.max)) return 1001;
    }

    Measures measures;
    IwRkSubTrimCurve whole(m_pCurve, over);
    if (const std::uint32_t status =
            MeasureSegment(whole, squaredTolerance, m_angleTolerance, m_boxLimit, m_lengthLimit, measures);
        status != 1000)
        return status;
    // A curve that passes uncut becomes a single record, marked smooth at both ends.
    if (Accepts(over, measures, longest, false)) {
        IwOrientedBox box;
        if (m_withOrientedBoxes != 0)
            if (const std::uint32_t status = whole.ComputeBoundingBox(over, nullptr, &box); status != 1000)
                return status;
        if (const std::uint32_t status = AddSegment(whole, measures.chordLength, measures.squaredDeviation,
                                                    measures.turningAngle, &box, IW_CT_SMOOTH, IW_CT_SMOOTH);
            status != 1000)
            return status;
        return CompleteBuild();
    }

    PieceStack stack;
    IwRkSubTrimCurve *first = nullptr, *second = nullptr;
    if (whole.Split(over.GetMid(), first, second) != 1000) return 1001;
    // The second half goes in first, so the first half comes out first and the records ascend in
    // parameter. For [0, 8] the piece [4, 8] waits while [0, 4] is finished with all its parts.
    stack.Push(second);
    stack.Push(first);
    bool firstRecord = true;
    while (!stack.IsEmpty()) {
        // The piece is released at the end of each pass, which is possible because AddSegment has
        // copied its bytes into the record by then.
        const IwRkOwned<IwRkSubTrimCurve> piece = stack.Pop();
        const IwExtent1d part = piece->GetNaturalInterval();
        if (const std::uint32_t status =
                MeasureSegment(*piece, squaredTolerance, m_angleTolerance, m_boxLimit, m_lengthLimit, measures);
            status != 1000)
            return status;
        // A degenerate piece leaves no record, and the subdivision goes on with the next one.
        if (measures.degenerate) continue;
        if (!Accepts(part, measures, longest, true)) {
            if (piece->Split(part.GetMid(), first, second) != 1000) return 1001;
            stack.Push(second);
            stack.Push(first);
            continue;
        }
        // An absolute acceptance length cannot bound the records of a
        // long-range curve: the store ends the subdivision.
        if (GetRecordCount() >= kMaxRecords) return 1001;
        IwOrientedBox box;
        if (m_withOrientedBoxes != 0)
            if (const std::uint32_t status = piece->ComputeBoundingBox(part, nullptr, &box); status != 1000)
                return status;
        std::uint32_t start = IW_CT_SMOOTH, end = IW_CT_SMOOTH;
        // Halving creates joints inside the curve, which count as smooth; the recorded end
        // continuities belong only to the first record's start and the last one's end. An empty
        // stack means that nothing follows this piece.
        if (m_withOrientedBoxes != 0 && firstRecord) {
            start = m_endContinuity[0];
            firstRecord = false;
        }
        if (m_withOrientedBoxes != 0 && stack.IsEmpty()) end = m_endContinuity[1];
        if (const std::uint32_t status = AddSegment(*piece, measures.chordLength, measures.squaredDeviation,
                                                    measures.turningAngle, &box, start, end);
            status != 1000)
            return status;
    }
    // Reached only when every piece was handled; a failure on the way returns without completing
    // the build.
    return CompleteBuild();
}
