/*
 * Cuts a curve into pieces at its breaks, keeps one fixed-size record per piece and finds pieces
 * again by region or parameter through a binary tree of boxes. A build runs from the cuts through
 * AddSpan and AppendRecord, which lay out the records in blocks, to CompleteBuild, which reads
 * them back to fill the tree. The payload size has to be set before the first record, since each
 * record's address is computed from it. The manager at the end keeps finished caches per curve and
 * kind, evicts the least recently used one and drops a curve's caches when the context reports a
 * change.
 */
#include "iw/solvers/IwCurveCache.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "iw/geometry/IwBSplineCurve.h"

namespace {

// 1 gives 8, 8 stays 8 and 41 gives 48. Record storage is made of 64-bit words, and sizes rounded
// this way keep the doubles in it aligned.
constexpr std::size_t RoundUp8(std::size_t bytes) { return (bytes + 7) / 8 * 8; }

// Writer and reader of a span both find its doubles from this offset; they must keep using the
// same one.
constexpr std::size_t kSpanDataOffset = RoundUp8(sizeof(IwCurveSpanHeader));

// 2d + 2 knots and d + 1 weighted poles after the span's header.
std::size_t SpanPayloadSize(std::uint32_t degree) {
    // Each pole takes four doubles, x, y and z times the weight and then the weight. Degree 3
    // therefore needs 8 + 16 = 24 doubles, 192 bytes beyond the header.
    return kSpanDataOffset + sizeof(double) * ((2 * std::size_t{degree} + 2) + 4 * (std::size_t{degree} + 1));
}

// Boxes that just touch count as meeting, and the tolerance is the gap still allowed on each axis:
// [0, 1] and [1.5, 2] meet at tolerance 0.5. An empty box meets nothing.
bool Meets(const IwExtent3d& a, const IwExtent3d& b, double tolerance) {
    return !a.IsEmpty() && !b.IsEmpty() && a.x.min <= b.x.max + tolerance && b.x.min <= a.x.max + tolerance &&
           a.y.min <= b.y.max + tolerance && b.y.min <= a.y.max + tolerance && a.z.min <= b.z.max + tolerance &&
           b.z.min <= a.z.max + tolerance;
}

// Adding the two extreme corners is enough for boxes along the axes. An empty box is skipped
// because its corners stand for no point and would spoil the result.
void Unite(IwExtent3d& into, const IwExtent3d& box) {
    if (box.IsEmpty()) return;
    into.Unite({box.x.min, box.y.min, box.z.min});
    into.Unite({box.x.max, box.y.max, box.z.max});
}

}  // namespace

// --- the box tree ------------------------------------------------------------------

std::uint32_t IwCurveCacheTree::Build(const std::vector<IwExtent3d>& boxes, const std::vector<IwExtent1d>& intervals,
                                      bool withTreeData) {
    // The old nodes go before the input is checked, so a refused build leaves an empty tree in
    // which a search finds nothing.
    nodes.clear();
    withData = withTreeData;
    if (boxes.empty() || intervals.size() != boxes.size()) return 1001;
    // Halving down to single records gives n leaves and n - 1 inner nodes, so 2n leaves room for
    // all of them.
    nodes.reserve(2 * boxes.size());
    // Breadth first from the root: each node halves its run of records.
    nodes.push_back(Node{{}, {}, 0, static_cast<std::uint32_t>(boxes.size()), 0, 0});
    for (std::size_t at = 0; at < nodes.size(); ++at) {
        // The node is worked on as a copy and stored at the end of the pass, because the children
        // are appended to the same vector in between.
        Node node = nodes[at];
        for (std::uint32_t r = node.first; r < node.first + node.count; ++r) {
            Unite(node.box, boxes[r]);
            if (withData) {
                node.interval.Unite(intervals[r].min);
                node.interval.Unite(intervals[r].max);
            }
        }
        if (node.count > 1) {
            // Five records split into the runs 0-1 and 2-4; with an odd count the right child gets
            // the extra one. Children are appended side by side, and as index 0 is the root, a
            // left index of 0 can serve as the mark of a leaf.
            const std::uint32_t half = node.count / 2;
            node.left = static_cast<std::uint32_t>(nodes.size());
            node.right = node.left + 1;
            nodes.push_back(Node{{}, {}, node.first, half, 0, 0});
            nodes.push_back(Node{{}, {}, node.first + half, node.count - half, 0, 0});
        }
        nodes[at] = node;
    }
    return 1000;
}

void IwCurveCacheTree::FindSegments(const IwExtent3d& region, double tolerance, IwTA<std::uint32_t>& records) const {
    records.RemoveAll();
    if (nodes.empty()) return;
    // Depth first, left before right: the records come out in order.
    std::vector<std::uint32_t> pending{0};
    while (!pending.empty()) {
        const Node& node = nodes[pending.back()];
        pending.pop_back();
        // A whole subtree is left out when its box misses the region. What comes out has been
        // compared by boxes only, so a listed record may still not reach the region.
        if (!Meets(node.box, region, tolerance)) continue;
        if (node.left == 0) {
            records.Add(node.first);
            continue;
        }
        pending.push_back(node.right);
        pending.push_back(node.left);
    }
}

// Only the left child is tested on the way down; a parameter outside it goes right unchecked. That
// relies on records in ascending order that adjoin without gaps, as Build makes them. For pieces
// [0, 1], [1, 2] and [2, 3], t = 2.5 goes right at the root, right again at [1, 3] and ends at
// record 2. Where both children hold t, the left one wins. Without tree data no intervals were
// gathered, hence 1001.
std::uint32_t IwCurveCacheTree::FindSegmentAt(double t, std::uint32_t& record) const {
    if (!withData) return 1001;
    if (nodes.empty() || !nodes[0].interval.Contains(t)) return 1007;
    std::uint32_t at = 0;
    while (nodes[at].left != 0) at = nodes[nodes[at].left].interval.Contains(t) ? nodes[at].left : nodes[at].right;
    record = nodes[at].first;
    return 1000;
}

// --- the cache -----------------------------------------------------------------------

IwCurveCache::IwCurveCache(const IwCurve* curve, const IwExtent1d& interval, std::uint32_t withOrientedBoxes,
                           double chordTolerance, double angleTolerance, double boxLimit,
                           std::uint32_t minSegmentCount, std::uint32_t withTreeData, double lengthLimit,
                           double minRelativeLength)
    : m_pCurve(curve), m_interval(interval), m_withOrientedBoxes(withOrientedBoxes),
      m_chordTolerance(chordTolerance), m_angleTolerance(angleTolerance), m_boxLimit(boxLimit),
      m_minSegmentCount(minSegmentCount), m_withTreeData(withTreeData), m_lengthLimit(lengthLimit),
      m_minRelativeLength(minRelativeLength) {
    // An adapter keeps no B-spline data: its cache sets the sizes itself.
    if (curve != nullptr && !curve->IsKindOf(IwTypeIds::RkCurve))
        SetPayloadSize(static_cast<std::uint32_t>(SpanPayloadSize(curve->GetDegree())));
}

// The trimmed copy belongs to the cache; the source curve does not and is left alone.
IwCurveCache::~IwCurveCache() {
    if (m_pCopy != nullptr) m_pCopy->Destroy(1);
}

std::uint32_t IwCurveCache::GetTypeId() const { return kTypeId; }

bool IwCurveCache::IsKindOf(std::uint32_t typeId) const { return typeId == kTypeId || IwObject::IsKindOf(typeId); }

// Must not change while records exist: GetRecord and AppendRecord multiply by the record size, so
// a new size would move the computed address of each record after the first in its block.
void IwCurveCache::SetPayloadSize(std::uint32_t bytes) noexcept {
    m_payloadSize = bytes;
    m_recordSize = static_cast<std::uint32_t>(RoundUp8(kPayloadOffset + bytes));
}

// Drops the records and the tree together, since the tree's leaves are record indices. The payload
// size and the curve copy stay.
void IwCurveCache::ResetRecords() noexcept {
    m_records.clear();
    m_recordCount = 0;
    m_tree = IwCurveCacheTree{};
}

// Records live in blocks of a fixed count, so a record's address stays the same while later ones
// are appended. Null comes back at the record limit, before a payload size is set or when memory
// runs out, and the count is then unchanged.
IwCurveCacheRecord* IwCurveCache::AppendRecord(const IwCurveCacheRecord& header) {
    if (m_recordCount >= kMaxRecords || m_recordSize == 0) return nullptr;
    // The division is exact because SetPayloadSize rounds the record size to a multiple of 8.
    const std::size_t words = std::size_t{kRecordsPerBlock} * m_recordSize / 8;
    // The count is a multiple of the block size exactly when the blocks so far are full, which
    // includes the very first record. The new block is zeroed.
    if (m_recordCount % kRecordsPerBlock == 0) {
        std::unique_ptr<std::uint64_t[]> block(new (std::nothrow) std::uint64_t[words]());
        if (block == nullptr) return nullptr;
        m_records.push_back(std::move(block));
    }
    std::uint64_t* const block = m_records[m_recordCount / kRecordsPerBlock].get();
    void* const at = reinterpret_cast<unsigned char*>(block) +
                     std::size_t{m_recordCount % kRecordsPerBlock} * m_recordSize;
    // Only the header is constructed here; the payload behind it stays raw zeroed storage until
    // the caller constructs its own header there, as AddSpan does.
    IwCurveCacheRecord* const record = new (at) IwCurveCacheRecord(header);
    record->index = record->indexAgain = m_recordCount;
    ++m_recordCount;
    return record;
}

const IwCurveCacheRecord* IwCurveCache::GetRecord(std::uint32_t record) const noexcept {
    if (record >= m_recordCount) return nullptr;
    const auto* const block = reinterpret_cast<const unsigned char*>(m_records[record / kRecordsPerBlock].get());
    // The record was made by placement new inside an array of words, so the pointer has to be
    // laundered before it may be used as a record.
    return std::launder(reinterpret_cast<const IwCurveCacheRecord*>(block + std::size_t{record % kRecordsPerBlock} *
                                                                                m_recordSize));
}

const void* IwCurveCache::GetPayload(std::uint32_t record) const noexcept {
    const IwCurveCacheRecord* const r = GetRecord(record);
    return r == nullptr ? nullptr : reinterpret_cast<const unsigned char*>(r) + kPayloadOffset;
}

void* IwCurveCache::GetPayload(std::uint32_t record) noexcept {
    return const_cast<void*>(static_cast<const IwCurveCache*>(this)->GetPayload(record));
}

// A span carries its interval in its payload header, whereas another kind of record answers with
// the natural interval of its segment curve. A bad index or a record without a curve gives a
// default extent.
IwExtent1d IwCurveCache::GetSegmentInterval(std::uint32_t record) const noexcept {
    const IwCurveCacheRecord* const r = GetRecord(record);
    if (r == nullptr) return {};
    if (r->payloadKind == 1)
        return std::launder(reinterpret_cast<const IwCurveSpanHeader*>(GetPayload(record)))->interval;
    const IwCurve* const segment = GetSegmentCurve(record);
    return segment != nullptr ? segment->GetNaturalInterval() : IwExtent1d{};
}

// Spans share the cache's own curve. The curve returned covers more than the segment as a rule, so
// it has to be read together with GetSegmentInterval.
const IwCurve* IwCurveCache::GetSegmentCurve(std::uint32_t record) const noexcept {
    const IwCurveCacheRecord* const r = GetRecord(record);
    if (r == nullptr) return nullptr;
    return r->payloadKind == 1 ? m_pCurve : nullptr;
}

// Undoes the weighting AddSpan stored: a pole (2, 0, 0) of weight 0.5 is kept as (1, 0, 0, 0.5)
// and comes back as 1 / 0.5 = 2. Weights are listed for a rational span only, so an empty list
// means all are 1. Both lists are emptied even when the call fails. 1007 is an index beyond the
// records, 1001 a record without poles, which Build and CompleteBuild take as the sign to ask the
// curve for a box.
std::uint32_t IwCurveCache::GetSegmentControlPoints(std::uint32_t record, IwTA<IwVector3d>& poles,
                                                    IwTA<double>& weights) const {
    poles.RemoveAll();
    weights.RemoveAll();
    const IwCurveCacheRecord* const r = GetRecord(record);
    if (r == nullptr) return 1007;
    if (r->payloadKind != 1) return 1001;
    const unsigned char* const payload = reinterpret_cast<const unsigned char*>(r) + kPayloadOffset;
    const IwCurveSpanHeader& span = *std::launder(reinterpret_cast<const IwCurveSpanHeader*>(payload));
    if (span.poleCount == 0) return 1001;
    const double* const data = reinterpret_cast<const double*>(payload + kSpanDataOffset);
    // The weighted poles follow the span's 2d + 2 knots.
    const double* const weighted = data + 2 * span.degree + 2;
    for (std::uint32_t i = 0; i < span.poleCount; ++i) {
        const double* const p = weighted + 4 * i;
        poles.Add({p[0] / p[3], p[1] / p[3], p[2] / p[3]});
        if (span.rational != 0) weights.Add(p[3]);
    }
    return 1000;
}

const IwCurve* IwCurveCache::GetCurveCopy() {
    // Asked for once: a curve that cannot be copied stays without one.
    if (m_copyMade || m_pCurve == nullptr) return m_pCopy;
    m_copyMade = true;
    IwCurve* copy = nullptr;
    if (m_pCurve->Copy(GetContext(), copy) != 1000 || copy == nullptr) return nullptr;
    const IwExtent1d natural = copy->GetNaturalInterval();
    // The requested interval may reach beyond the curve, so the copy is trimmed to the part both
    // have in common.
    const IwExtent1d over{std::max(natural.min, m_interval.min), std::min(natural.max, m_interval.max)};
    if (copy->TrimWithInterval(over) != 1000) {
        copy->Destroy(1);
        return nullptr;
    }
    // Stored only after the trim has worked, so a failure leaves null for later calls as well.
    m_pCopy = copy;
    return m_pCopy;
}

// Appends one kind 1 record for the piece. Success does not mean that poles were stored: without
// control data, or with data too large for the payload, the record holds only the interval and
// degree and still gives 1000. It reads the cache's curve, which must not be null.
std::uint32_t IwCurveCache::AddSpan(const IwExtent1d& piece, const IwOrientedBox* box,
                                    std::uint32_t startContinuity, std::uint32_t endContinuity) {
    // Without a payload size large enough for the span header, constructing it would run past the
    // record.
    if (m_payloadSize < kSpanDataOffset) return 1001;
    IwCurveCacheRecord header;
    header.startContinuity = startContinuity;
    header.endContinuity = endContinuity;
    if (m_withOrientedBoxes != 0 && box != nullptr) header.box = *box;
    header.payloadKind = 1;
    IwCurveCacheRecord* const record = AppendRecord(header);
    if (record == nullptr) return 1001;
    unsigned char* const payload = reinterpret_cast<unsigned char*>(record) + kPayloadOffset;
    IwCurveSpanHeader* const span = new (payload) IwCurveSpanHeader{};
    span->interval = piece;
    span->degree = m_pCurve->GetDegree();

    const auto* const spline = m_pCurve->IsKindOf(IwTypeIds::BSplineCurve)
                                   ? static_cast<const IwBSplineCurve*>(m_pCurve)
                                   : nullptr;
    IwBSplineCurveDefinition definition;
    if (spline == nullptr || !spline->HasControlData() || spline->GetDefinition(definition) != 1000) return 1000;
    const std::uint32_t d = definition.degree;
    // The payload was sized from the degree the curve reported; a definition of a higher degree
    // would write beyond it.
    if (SpanPayloadSize(d) > m_payloadSize) return 1000;
    // Knots repeated by multiplicity, so that the usual index rules apply. Degree 3 with knots 0,
    // 1, 2 of multiplicities 4, 1, 4 gives nine entries and five poles; the own interval runs from
    // flat[3] = 0 to flat[5] = 2.
    std::vector<double> flat;
    for (std::uint32_t i = 0; i < definition.knots.GetSize(); ++i)
        flat.insert(flat.end(), definition.multiplicities[i], definition.knots[i]);
    const std::uint32_t count = definition.poles.GetSize();
    // The piece's middle in the curve's own parameter, through the linear
    // map between the natural intervals.
    const IwExtent1d kit = m_pCurve->GetNaturalInterval();
    const double ownMin = flat[d], ownMax = flat[count];
    // The middle is used because the ends of a piece lie on knots, where rounding could pick the
    // neighbouring span. A natural interval of no length maps to the start.
    double f = kit.GetLength() > 0.0 ? (piece.GetMid() - kit.min) / kit.GetLength() : 0.0;
    if (m_pCurve->IsParameterReversed()) f = 1.0 - f;
    const double u = ownMin + f * (ownMax - ownMin);
    // Finds the last knot index not above u, held to at most count - 1. In the degree 3 example
    // above, u = 1.5 stops at i = 4, and the span is shaped by poles 1 to 4 and uses knots flat[1]
    // to flat[8].
    std::uint32_t i = d;
    while (i + 1 < count && flat[i + 1] <= u) ++i;
    double* const data = reinterpret_cast<double*>(payload + kSpanDataOffset);
    for (std::uint32_t k = 0; k < 2 * d + 2; ++k) data[k] = flat[i - d + k];
    double* const weighted = data + 2 * d + 2;
    // Weights count only when there is one for each pole; otherwise each pole gets weight 1 and
    // the span is marked as not rational.
    const bool rational = definition.weights.GetSize() == count;
    for (std::uint32_t k = 0; k <= d; ++k) {
        const IwVector3d& p = definition.poles[i - d + k];
        const double w = rational ? definition.weights[i - d + k] : 1.0;
        weighted[4 * k + 0] = p.x * w;
        weighted[4 * k + 1] = p.y * w;
        weighted[4 * k + 2] = p.z * w;
        weighted[4 * k + 3] = w;
    }
    span->degree = d;
    // A pole count other than zero is what makes GetSegmentControlPoints answer for this record,
    // so it is set once the data is in place.
    span->poleCount = d + 1;
    span->rational = rational ? 1 : 0;
    return 1000;
}

// Adds a span over the segment's natural interval and then fills in the measured values. The
// segment itself is not kept: degree and poles come from the cache's own curve, so the segment's
// parameters must be that curve's parameters.
std::uint32_t IwCurveCache::AddSegment(const IwCurve& segment, double chordLength, double squaredDeviation,
                                       double turningAngle, const IwOrientedBox* box, std::uint32_t startContinuity,
                                       std::uint32_t endContinuity) {
    const std::uint32_t before = m_recordCount;
    if (const std::uint32_t status =
            AddSpan(segment.GetNaturalInterval(), box, startContinuity, endContinuity);
        status != 1000)
        return status;
    // AddSpan hands back only a status, but the record it appended has the index that was the
    // count before the call.
    IwCurveCacheRecord* const record = const_cast<IwCurveCacheRecord*>(GetRecord(before));
    record->chordLength = chordLength;
    record->squaredDeviation = squaredDeviation;
    record->turningAngle = turningAngle;
    return 1000;
}

// Keeps exactly two entries, for the first and the last break, with smooth standing in when there
// are none. Build reads both under the same flag, so the two conditions have to stay alike.
std::uint32_t IwCurveCache::RecordEndContinuity() {
    if (m_withOrientedBoxes == 0) return 1000;
    IwContinuityType lowest = IW_CT_SMOOTH;
    IwTA<IwContinuityType> perBreak;
    if (const std::uint32_t status = m_pCurve->GetEndContinuity(lowest, perBreak); status != 1000) return status;
    m_endContinuity.RemoveAll();
    m_endContinuity.Add(perBreak.GetSize() > 0 ? perBreak[0] : IW_CT_SMOOTH);
    m_endContinuity.Add(perBreak.GetSize() > 0 ? perBreak[perBreak.GetSize() - 1] : IW_CT_SMOOTH);
    return 1000;
}

// May be called again, as it starts by dropping the earlier records. The tree is filled as the
// last step, so a build that fails part way leaves it without nodes, though records added up to
// then remain.
std::uint32_t IwCurveCache::Build() {
    ResetRecords();
    if (m_pCurve == nullptr) return 1006;
    if (const std::uint32_t status = RecordEndContinuity(); status != 1000) return status;
    const IwExtent1d natural = m_pCurve->GetNaturalInterval();
    const IwExtent1d over{std::max(natural.min, m_interval.min), std::min(natural.max, m_interval.max)};
    // A natural interval [0, 10] and a requested [12, 15] give [12, 10] and are refused, as are
    // NaN and infinite ends. A single parameter is allowed.
    if (!(over.min <= over.max) || !std::isfinite(over.min) || !std::isfinite(over.max)) return 1001;

    // The pieces: every break of the curve strictly inside, which for a
    // B-spline are its knots.
    std::vector<double> cuts{over.min};
    const auto* const spline = m_pCurve->IsKindOf(IwTypeIds::BSplineCurve)
                                   ? static_cast<const IwBSplineCurve*>(m_pCurve)
                                   : nullptr;
    IwBSplineCurveDefinition definition;
    if (spline != nullptr && spline->HasControlData() && spline->GetDefinition(definition) == 1000) {
        // The own interval runs between the knots at the degree and at the
        // pole count of the repeated knots.
        std::vector<double> flat;
        for (std::uint32_t i = 0; i < definition.knots.GetSize(); ++i)
            flat.insert(flat.end(), definition.multiplicities[i], definition.knots[i]);
        const double ownMin = flat[definition.degree], ownMax = flat[definition.poles.GetSize()];
        for (std::uint32_t i = 0; i < definition.knots.GetSize(); ++i) {
            // With own parameters 0 to 4 and a natural interval [0, 1], the knot 1 becomes t =
            // 0.25, or 0.75 on a reversed curve. Knots that fall on or beyond the ends are
            // filtered out below, as the ends are added separately.
            double f = ownMax > ownMin ? (definition.knots[i] - ownMin) / (ownMax - ownMin) : 0.0;
            if (m_pCurve->IsParameterReversed()) f = 1.0 - f;
            const double t = natural.min + f * natural.GetLength();
            if (t > over.min && t < over.max) cuts.push_back(t);
        }
    } else {
        IwTA<double> breaks;
        if (const std::uint32_t status = m_pCurve->GetBreakParameters(breaks); status != 1000) return status;
        for (std::uint32_t i = 0; i < breaks.GetSize(); ++i)
            if (breaks[i] > over.min && breaks[i] < over.max) cuts.push_back(breaks[i]);
    }
    cuts.push_back(over.max);
    // A reversed curve yields its knots in descending order, and unique only removes equal
    // neighbours, so sorting has to come first.
    std::sort(cuts.begin(), cuts.end());
    cuts.erase(std::unique(cuts.begin(), cuts.end()), cuts.end());
    // An interval of a single parameter collapses to one cut; repeating it gives one piece of zero
    // length, so that the cache still gets a record.
    if (cuts.size() == 1) cuts.push_back(cuts[0]);

    for (std::size_t i = 0; i + 1 < cuts.size(); ++i) {
        const IwExtent1d piece{cuts[i], cuts[i + 1]};
        const bool first = i == 0, last = i + 2 == cuts.size();
        // Only the outer ends of the first and last piece carry the recorded continuity; cuts
        // between pieces are entered as smooth.
        const std::uint32_t start = first && m_withOrientedBoxes != 0 ? m_endContinuity[0] : IW_CT_SMOOTH;
        const std::uint32_t end = last && m_withOrientedBoxes != 0 ? m_endContinuity[1] : IW_CT_SMOOTH;
        const std::uint32_t before = m_recordCount;
        if (const std::uint32_t status = AddSpan(piece, nullptr, start, end); status != 1000) return status;
        if (m_withOrientedBoxes == 0) continue;
        // A span is boxed by its poles along the world axes, which holds it
        // as the curve's own box would; other pieces by the curve.
        IwCurveCacheRecord* const record = const_cast<IwCurveCacheRecord*>(GetRecord(before));
        IwTA<IwVector3d> poles;
        IwTA<double> weights;
        if (GetSegmentControlPoints(before, poles, weights) == 1000) {
            for (std::uint32_t k = 0; k < poles.GetSize(); ++k) record->box.Unite(poles[k]);
        } else if (const std::uint32_t status = m_pCurve->ComputeBoundingBox(piece, nullptr, &record->box);
                   status != 1000) {
            return status;
        }
    }
    return CompleteBuild();
}

// Gathers one axis box and one interval per record and builds the tree from them, so it has to run
// after the last record is added. The boxes are worked out here whether or not the records keep
// oriented ones. A span with poles is boxed by them, anything else by its segment curve over the
// interval.
std::uint32_t IwCurveCache::CompleteBuild() {
    if (m_recordCount == 0) return 1001;
    std::vector<IwExtent3d> boxes(m_recordCount);
    std::vector<IwExtent1d> intervals(m_recordCount);
    for (std::uint32_t r = 0; r < m_recordCount; ++r) {
        intervals[r] = GetSegmentInterval(r);
        const IwCurveCacheRecord* const record = GetRecord(r);
        IwTA<IwVector3d> poles;
        IwTA<double> weights;
        if (record->payloadKind == 1 && GetSegmentControlPoints(r, poles, weights) == 1000) {
            // A span with positive weights lies in the hull of its poles.
            for (std::uint32_t k = 0; k < poles.GetSize(); ++k) boxes[r].Unite(poles[k]);
            continue;
        }
        const IwCurve* const segment = GetSegmentCurve(r);
        if (segment == nullptr) return 1001;
        if (const std::uint32_t status = segment->ComputeBoundingBox(intervals[r], &boxes[r], nullptr); status != 1000)
            return status;
    }
    return m_tree.Build(boxes, intervals, m_withTreeData != 0);
}

// --- the manager ---------------------------------------------------------------------

IwCacheMgrCrv::~IwCacheMgrCrv() {
    // The manager owns the caches but not the curves, and stops observing each curve before it
    // goes.
    for (std::vector<Entry>& list : entries)
        for (Entry& e : list) {
            context->RemoveObserver(e.curve, this);
            e.cache->Destroy(1);
        }
}

// The manager is made at the first request and held by the context from then on. The cast relies
// on part 1 of a context being used for this type alone.
IwCacheMgrCrv* IwCacheMgrCrv::Of(IwContext* context) {
    if (context == nullptr) return nullptr;
    if (context->GetPart(1) == nullptr) context->SetPart(1, std::make_unique<IwCacheMgrCrv>(*context));
    return static_cast<IwCacheMgrCrv*>(context->GetPart(1));
}

// Leaves the time of last use as it is, so looking a cache up this way does not protect it from
// eviction.
IwCurveCache* IwCacheMgrCrv::FindCache(const IwCurve& curve, std::uint32_t kind) const noexcept {
    if (kind >= kKindCount) return nullptr;
    for (const Entry& e : entries[kind])
        if (e.curve == &curve) return e.cache;
    return nullptr;
}

std::uint32_t IwCacheMgrCrv::GetCacheCount(std::uint32_t kind) const noexcept {
    return kind < kKindCount ? static_cast<std::uint32_t>(entries[kind].size()) : 0;
}

// A cache passed in is handed straight back, neither kept nor observed. Otherwise the result
// belongs to the manager and lasts only until it is evicted or its curve changes, so callers
// should not hold on to the pointer across either.
std::uint32_t IwCacheMgrCrv::GetCache(std::uint32_t kind, const IwCurve& curve, IwCurveCache* existing,
                                      IwCurveCache*& cache) {
    cache = nullptr;
    if (kind >= kKindCount) return 1007;
    if (existing != nullptr) {
        cache = existing;
        return 1000;
    }
    if (curve.GetContext() == nullptr) return 1006;
    // Only a curve of this context tells it of its changes.
    if (curve.GetContext() != context) return 1007;
    // What is kept goes out again unchanged.
    for (Entry& e : entries[kind])
        if (e.curve == &curve) {
            // The stamp is what Keep compares when it looks for the cache to evict.
            e.used = ++clock;
            cache = e.cache;
            return 1000;
        }
    // Every kind is built as kind 0 is: the settings that suit the solvers.
    IwCurveCache* made = nullptr;
    if (const std::uint32_t status = BuildCache(curve, made); status != 1000) return status;
    Keep(kind, curve, made);
    cache = made;
    return 1000;
}

// The cache made here belongs to the caller until Keep takes it over; a failed build destroys it.
// The status of the length estimate is ignored on purpose, as the value only scales a tolerance:
// an estimate of 500 gives 2.
std::uint32_t IwCacheMgrCrv::BuildCache(const IwCurve& curve, IwCurveCache*& cache) {
    const IwExtent1d interval = curve.GetNaturalInterval();
    double estimate = 0.0;
    (void)curve.ChordLength(interval, 5, estimate);
    IwCurveCache* const made = IwCurveCache::Create(curve, interval, 1, estimate / 250.0, 15.0, 0.0, 0, 1, 0.0, 0.0001);
    if (made == nullptr) return 1006;
    if (const std::uint32_t status = made->Build(); status != 1000) {
        made->Destroy(1);
        return status;
    }
    cache = made;
    return 1000;
}

void IwCacheMgrCrv::Keep(std::uint32_t kind, const IwCurve& curve, IwCurveCache* cache) {
    std::vector<Entry>& list = entries[kind];
    const std::uint32_t limit = context->GetCacheSize(kind);
    // Makes room for one more: with a limit of 3 and stamps 4, 9 and 6, the entry stamped 4 goes.
    // The loop removes several if the limit has been lowered since. With a limit of 0 the list is
    // emptied and the new cache is kept all the same, so the caller still gets a valid one.
    while (!list.empty() && list.size() >= limit) {
        const auto oldest = std::min_element(list.begin(), list.end(),
                                             [](const Entry& a, const Entry& b) { return a.used < b.used; });
        // Read before the erase, which ends the entry.
        const IwCurve* gone = oldest->curve;
        oldest->cache->Destroy(1);
        list.erase(oldest);
        // The same curve may still have a cache of another kind, which needs the change reports to
        // go on.
        if (!FindAnywhere(gone)) context->RemoveObserver(gone, this);
    }
    list.push_back({&curve, cache, ++clock});
    context->AddObserver(&curve, this);
}

bool IwCacheMgrCrv::FindAnywhere(const IwCurve* curve) const noexcept {
    for (const std::vector<Entry>& list : entries)
        for (const Entry& e : list)
            if (e.curve == curve) return true;
    return false;
}

void IwCacheMgrCrv::ObjectChanged(const IwObject* object, int event) {
    // Before a change, after it and at destruction alike: the segments may
    // no longer hold (and an adapter cache's records point to the curve).
    if (event == 3 || event == 4 || event == 6) Drop(object);
}

// Compared as objects: at destruction the curve is no longer one.
void IwCacheMgrCrv::Drop(const IwObject* object) {
    // Goes through every kind, since a change to the curve concerns all its caches. The object is
    // compared by address only and never read, which is what allows the call during its
    // destruction.
    for (std::vector<Entry>& list : entries)
        std::erase_if(list, [&](const Entry& e) {
            if (static_cast<const IwObject*>(e.curve) != object) return false;
            e.cache->Destroy(1);
            return true;
        });
    // No entry for the object is left at this point, so observing it can end.
    context->RemoveObserver(object, this);
}
