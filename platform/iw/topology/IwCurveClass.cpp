/*
 * Cuts a parameter interval into adjoining segments and records for the breaks and the stretches
 * between them how they lie against a face. A classification starts as one unclassified segment;
 * AddSplitPoint cuts it, and the middles are filled afterwards, either one at a time by
 * ClassifySegment or for the whole curve by IwFace::CurveOnClassify. Both routes share
 * ClassifyMiddle, which leans on an IwFaceClassifier built for the face. Cutting a segment
 * discards its middle class, so splitting has to come before classifying. MergeBreakpoints and
 * then MatchSegments bring two classifications over the same interval to the same list of pieces.
 */
#include "iw/topology/IwCurveClass.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "iw/core/IwSolution.h"
#include "iw/geometry/IwCurve.h"
#include "iw/geometry/IwSurface.h"
#include "iw/topology/IwFaceClassifier.h"

namespace {

// Records at one break: the stronger code wins (a vertex over an edge over
// nothing known).
int Rank(std::uint32_t kind) {
    // The codes 100, 101 and 102 all rank 0, so among them the later record replaces the earlier
    // one, while none of them displaces an edge or a vertex.
    switch (kind) {
        case IW_CC_VERTEX: return 2;
        case IW_CC_EDGE: return 1;
        default: return 0;
    }
}

// A parameter step that moves the curve by about the length: breaks closer
// than it are one break.
double ParameterTolerance(const IwCurve* curve, const IwExtent1d& over, double length) {
    // The floor keeps the step above rounding noise of the parameters: over 0..1 it is 2e-12. It
    // is also the answer when there is no curve or no usable chord length to scale by.
    const double floor = 1e-12 * (1.0 + std::fabs(over.min) + std::fabs(over.max));
    double chord = 0.0;
    if (curve == nullptr || curve->ChordLength(over, 8, chord) != 1000 || !(chord > 0.0)) return floor;
    // Assumes roughly even speed along the curve: an interval of length 2 over a chord length of
    // 100 turns a length of 0.01 into a step of 0.01 * 2 / 100 = 0.0002.
    return std::max(floor, length * over.GetLength() / chord);
}

}  // namespace

std::uint32_t IwCurveClass::GetTypeId() const { return kTypeId; }
bool IwCurveClass::IsKindOf(std::uint32_t typeId) const { return typeId == kTypeId || IwObject::IsKindOf(typeId); }

IwCurveClass::IwCurveClass(const IwCurve* curve, const IwExtent1d& interval, const IwCurve* uvCurve,
                           double tolerance, std::uint32_t) noexcept
    : curve(curve), uvCurve(uvCurve), interval(interval), tolerance(tolerance) {
    // An empty interval leaves the list without segments; AddSplitPoint then accepts calls without
    // effect, and MatchSegments answers 1001.
    if (!interval.IsEmpty()) {
        IwCurveClassSegment whole;
        whole.interval = interval;
        segments.Add(whole);
    }
}

IwCurveClass::~IwCurveClass() = default;

// Finds the first segment that reaches t and either joins the record to a break already there or
// cuts the segment in two. Neighbours hold their common break twice, as the end of one and the
// start of the next, so both copies are written together.
std::uint32_t IwCurveClass::AddSplitPoint(const IwCurveClassRecord& record, double t, bool& added) {
    added = false;
    if (record.kind < IW_CC_UNKNOWN || record.kind > IW_CC_VERTEX) return 1007;
    // A parameter that is not finite, or an empty list, counts as success with added false, so the
    // status alone does not tell whether the point was taken.
    if (segments.GetSize() == 0 || !std::isfinite(t)) return 1000;
    const double step = ParameterTolerance(curve != nullptr ? curve : uvCurve, interval, tolerance);
    if (t < interval.min - step || t > interval.max + step) return 1000;
    // A point up to one step outside is pulled onto the end of the interval, so a solver's
    // rounding does not lose a hit at the curve's end.
    t = std::clamp(t, interval.min, interval.max);
    for (std::uint32_t i = 0; i < segments.GetSize(); ++i) {
        IwCurveClassSegment& s = segments[i];
        // Segments run in ascending order. The allowance of one step makes a point just past a
        // common break stop at the left neighbour, whose end test below then catches it instead of
        // a sliver being cut from the right one.
        if (t > s.interval.max + step) continue;
        // At an existing break (or an end of the interval) the record joins
        // the one there.
        if (std::fabs(t - s.interval.min) <= step) {
            // Equal rank replaces as well, so of two vertices reported at one break the last one
            // added stays.
            if (Rank(record.kind) >= Rank(s.start.kind)) {
                s.start = record;
                if (i > 0) segments[i - 1].end = record;
            }
            // Set even when the stronger record stayed and no segment was made: added means that t
            // fell on the interval, not that the count grew.
            added = true;
            return 1000;
        }
        if (std::fabs(t - s.interval.max) <= step) {
            if (Rank(record.kind) >= Rank(s.end.kind)) {
                s.end = record;
                if (i + 1 < segments.GetSize()) segments[i + 1].start = record;
            }
            added = true;
            return 1000;
        }
        // Copied before s is shortened, so the right piece inherits the old upper end and its end
        // record.
        IwCurveClassSegment right = s;
        right.interval.min = t;
        right.start = record;
        // The old class was found at the middle of the uncut segment and need not hold for either
        // half; both go back to 100, which is what CurveOnClassify looks for when it picks pieces
        // to classify.
        right.middle = IwCurveClassRecord{};
        s.interval.max = t;
        s.end = record;
        s.middle = IwCurveClassRecord{};
        // Insert after i: rebuild the tail, IwTA has no insert.
        IwTA<IwCurveClassSegment> rebuilt;
        for (std::uint32_t k = 0; k <= i; ++k) rebuilt.Add(segments[k]);
        rebuilt.Add(right);
        for (std::uint32_t k = i + 1; k < segments.GetSize(); ++k) rebuilt.Add(segments[k]);
        // Segments after i move up by one here, so an index or reference obtained before the call
        // may no longer name the same piece.
        segments = rebuilt;
        added = true;
        return 1000;
    }
    return 1000;
}

namespace {

// The middle record of the segment from where its middle point lies
// against the face: 102 inside, 101 outside, 103 naming the nearest edge on
// the boundary.
std::uint32_t ClassifyMiddle(IwCurveClass& c, std::uint32_t index, IwFace* face, const IwFaceClassifier& classifier) {
    // The middle record is written only when a class was reached; any failing status leaves the
    // segment as it was. The start and end records are not touched.
    IwCurveClassSegment& s = c.GetSegment(index);
    const double middle = s.interval.GetMid();
    IwVector2d uv{};
    const IwSurface* const surface = face->GetSurface();
    IwVector3d point{};
    // The UV curve is preferred because its x and y are the surface parameters directly, with no
    // projection needed. The model point is still evaluated, since the edge search further down
    // measures in model space.
    if (c.GetUVCurve() != nullptr) {
        IwVector3d q{};
        if (const std::uint32_t status = c.GetUVCurve()->EvaluatePoint(middle, q); status != 1000) return status;
        uv = {q.x, q.y};
        if (const std::uint32_t status = surface->EvaluatePoint(uv, point); status != 1000) return status;
    } else if (c.GetCurve() != nullptr) {
        if (const std::uint32_t status = c.GetCurve()->EvaluatePoint(middle, point); status != 1000) return status;
        IwSolutionArray found;
        if (const std::uint32_t status =
                surface->GlobalPointSolve(face->GetUVDomain(), 3, point, c.GetTolerance(), nullptr, 0, found);
            status != 1000)
            return status;
        if (found.GetSize() == 0) return 1001;
        uv = {found[0].parameters[0], found[0].parameters[1]};
        // A middle beyond the face's domain projects onto its boundary, where
        // the classifier would call it on the face. It is off the face when
        // that projection is farther, by more than the ON band, than the
        // nearest point of the surface past the domain; a point merely lifted
        // off the surface over the face keeps its projection's class.
        IwSolutionArray anywhere;
        if (const std::uint32_t status = surface->GlobalPointSolveExtended(surface->GetUVDomain(), 3, point,
                                                                           c.GetTolerance(), nullptr, 0, true, anywhere);
            status != 1000)
            return status;
        // With tolerance 0.01, a point 0.5 past the domain's edge but on the extended surface has
        // distances 0.5 and 0, and is outside. A point lifted 0.5 above the face has 0.5 for both,
        // and goes on to the classifier.
        if (anywhere.GetSize() != 0 && found[0].distance > anywhere[0].distance + c.GetTolerance()) {
            s.middle = IwCurveClassRecord{IW_CC_OUT, nullptr, 0.0, 0.0};
            return 1000;
        }
    } else {
        return 1006;
    }
    IwPointClassification where{};
    if (const std::uint32_t status = classifier.Classify(uv, c.GetTolerance(), where); status != 1000) return status;
    IwCurveClassRecord record;
    if (where == IW_PC_IN) {
        record.kind = IW_CC_FACE;
    } else if (where == IW_PC_OUT) {
        record.kind = IW_CC_OUT;
    } else {
        record.kind = IW_CC_EDGE;
        // A start value larger than any real distance, so the first edge with a solution is taken.
        // Edges without a curve or without a solution are passed over rather than failing the
        // call.
        record.distance = 1e300;
        IwTA<IwEdge*> edges;
        face->GetEdges(edges);
        for (std::uint32_t i = 0; i < edges.GetSize(); ++i) {
            const IwCurve* const e = edges[i]->GetCurve();
            IwSolutionArray found;
            if (e == nullptr ||
                e->GlobalPointSolve(edges[i]->GetInterval(), 3, point, c.GetTolerance(), nullptr, 0, found) != 1000 ||
                found.GetSize() == 0)
                continue;
            if (found[0].distance < record.distance) {
                record.distance = found[0].distance;
                record.topology = edges[i];
                record.edgeParameter = found[0].parameters[0];
            }
        }
        // The code stays 103 although no edge could be named, so readers must test topology for
        // null before using it; the distance is reset so that the start value does not leak out.
        if (record.topology == nullptr) record.distance = 0.0;
    }
    s.middle = record;
    return 1000;
}

}  // namespace

std::uint32_t IwCurveClass::ClassifySegment(std::uint32_t index, std::uint32_t option, bool force, IwFace* face,
                                            void*) {
    if (option != 1 || index >= segments.GetSize()) return 1007;
    if (face == nullptr || face->GetSurface() == nullptr) return 1006;
    // The length test needs the 3D curve. A classification holding just a UV curve skips it and
    // does not return 1020, and a failed length computation also goes on to classify.
    if (!force && curve != nullptr) {
        double chord = 0.0;
        if (curve->ChordLength(segments[index].interval, 3, chord) == 1000 && chord < tolerance) return 1020;
    }
    // A classifier is built for each call, which exports the face again. To classify many
    // segments, CurveOnClassify is the cheaper way, as it shares one.
    const IwFaceClassifier classifier(*face);
    return ClassifyMiddle(*this, index, face, classifier);
}

namespace {

// The interior breaks of a classification.
std::vector<double> Breaks(const IwCurveClass& c) {
    std::vector<double> out;
    // Starting at 1 leaves out the interval's own ends: segments 0..0.3, 0.3..0.7 and 0.7..1 give
    // 0.3 and 0.7, and a single segment gives nothing.
    for (std::uint32_t i = 1; i < c.GetSegmentCount(); ++i) out.push_back(c.GetSegment(i).interval.min);
    return out;
}

bool SameInterval(const IwExtent1d& a, const IwExtent1d& b) {
    const double t = 1e-12 * (1.0 + std::fabs(a.min) + std::fabs(a.max));
    return std::fabs(a.min - b.min) <= t && std::fabs(a.max - b.max) <= t;
}

}  // namespace

std::uint32_t IwCurveClass::MergeBreakpoints(IwCurveClass& first, IwCurveClass& second) {
    if (!SameInterval(first.interval, second.interval)) return 1007;
    // Both lists are read before either side changes, so second receives just the breaks first had
    // to begin with and not its own back.
    const std::vector<double> fromFirst = Breaks(first);
    const std::vector<double> fromSecond = Breaks(second);
    // A break cutting a classified segment keeps the segment's class on
    // both sides, and the break takes the segment's record.
    auto insert = [](IwCurveClass& into, const std::vector<double>& breaks) -> std::uint32_t {
        for (double t : breaks) {
            for (std::uint32_t i = 0; i < into.segments.GetSize(); ++i) {
                const IwCurveClassSegment& s = into.segments[i];
                if (t < s.interval.min || t > s.interval.max) continue;
                // Taken by value because AddSplitPoint clears the middle and rebuilds the list.
                // Cutting 0..1 of class 102 at 0.5 gives two pieces of class 102 with a 102 record
                // at the break.
                const IwCurveClassRecord kept = s.middle;
                const std::uint32_t before = into.segments.GetSize();
                bool added = false;
                if (const std::uint32_t status = into.AddSplitPoint(kept, t, added); status != 1000) return status;
                // Only a new break cuts the segment; one met at an existing
                // break leaves both neighbours as they are.
                if (into.segments.GetSize() > before) {
                    // Growth of the list proves that segment i itself was cut, so its halves are
                    // now at i and i + 1.
                    into.segments[i].middle = kept;
                    into.segments[i + 1].middle = kept;
                }
                break;
            }
        }
        return 1000;
    };
    if (const std::uint32_t status = insert(first, fromSecond); status != 1000) return status;
    return insert(second, fromFirst);
}

// Builds one list of breaks and remakes both classifications over it, which is what makes their
// counts and ranges equal. Old records are carried over by position; nothing is classified anew.
std::uint32_t IwCurveClass::MatchSegments(IwCurveClass& first, IwCurveClass& second) {
    if (!SameInterval(first.interval, second.interval)) return 1007;
    if (first.segments.GetSize() == 0 || second.segments.GetSize() == 0) return 1001;
    // One list of breaks: the union, breaks nearer than either
    // classification's step merged into the first met.
    const double step =
        std::max(ParameterTolerance(first.curve != nullptr ? first.curve : first.uvCurve, first.interval, first.tolerance),
                 ParameterTolerance(second.curve != nullptr ? second.curve : second.uvCurve, second.interval,
                                    second.tolerance));
    std::vector<double> all = Breaks(first);
    const std::vector<double> more = Breaks(second);
    all.insert(all.end(), more.begin(), more.end());
    std::sort(all.begin(), all.end());
    std::vector<double> common{first.interval.min};
    // Each break is compared with the last one kept, not with its raw predecessor. With step 0.01
    // over 0..1, breaks 0.5, 0.505, 0.512 and 0.995 leave 0.5 and 0.512: 0.505 is too near 0.5,
    // and 0.995 too near the end.
    for (double t : all)
        if (t - common.back() > step && first.interval.max - t > step) common.push_back(t);
    common.push_back(first.interval.max);
    auto rebuild = [&common, step](IwCurveClass& c) {
        auto recordAt = [&c, step](double t, const IwCurveClassRecord& fallback) {
            for (std::uint32_t i = 0; i < c.segments.GetSize(); ++i) {
                if (std::fabs(c.segments[i].interval.min - t) <= step) return c.segments[i].start;
                if (std::fabs(c.segments[i].interval.max - t) <= step) return c.segments[i].end;
            }
            // This classification had no break here, so the new one lies within a segment and
            // takes that segment's class.
            return fallback;
        };
        IwTA<IwCurveClassSegment> rebuilt;
        for (std::size_t k = 0; k + 1 < common.size(); ++k) {
            // The piece's midpoint selects the old segment to inherit from; its ends would be
            // ambiguous, since they may lie on a break common to two segments.
            const double mid = 0.5 * (common[k] + common[k + 1]);
            IwCurveClassSegment made;
            for (std::uint32_t i = 0; i < c.segments.GetSize(); ++i)
                if (mid >= c.segments[i].interval.min && mid <= c.segments[i].interval.max) {
                    made.middle = c.segments[i].middle;
                    break;
                }
            made.interval = {common[k], common[k + 1]};
            made.start = recordAt(common[k], made.middle);
            made.end = recordAt(common[k + 1], made.middle);
            rebuilt.Add(made);
        }
        // Replaced only after the loop, because recordAt and the midpoint search still read the
        // old segments while the new ones are made.
        c.segments = rebuilt;
    };
    rebuild(first);
    rebuild(second);
    return 1000;
}

// ---------------------------------------------------------------------------
// The classification of a curve on a face

std::uint32_t IwFace::CurveOnClassify(IwFace* face, std::uint32_t option, IwCurveClass& classification) {
    // Works in three passes: breaks where boundary vertices lie on the curve, breaks where trim
    // curves cross it, then a class for every piece still at 100. A failure part way leaves the
    // breaks added so far in the classification.
    if (option != 1) return 1007;
    if (face == nullptr || face->GetSurface() == nullptr) return 1006;
    const IwCurve* const uvCurve = classification.GetUVCurve();
    if (uvCurve == nullptr) return 1006;
    const IwSurface* const surface = face->GetSurface();
    const IwExtent1d over = classification.GetInterval();
    if (over.IsEmpty()) return 1007;
    double band = std::max(classification.GetTolerance(), face->GetTolerance());
    // The UV length of the band: the model band over the larger partial in
    // the middle of the face.
    double stretch = 1.0;
    {
        const IwExtent2d& d = face->GetUVDomain();
        IwTA<IwVector3d> partials;
        if (!d.IsEmpty() && surface->Evaluate({d.u.GetMid(), d.v.GetMid()}, 1, 1, false, false, partials) == 1000)
            stretch = std::max(partials[1].Length(), partials[2].Length());
        if (!(stretch > 0.0) || !std::isfinite(stretch)) stretch = 1.0;
    }
    IwTA<IwEdgeuse*> uses;
    face->GetFaceuse(0)->GetEdgeuses(uses);
    IwTA<IwEdge*> edges;
    face->GetEdges(edges);
    // The widest edge tolerance raises the band for the whole face, so hits are judged by the
    // loosest edge of the boundary.
    for (std::uint32_t i = 0; i < edges.GetSize(); ++i) band = std::max(band, edges[i]->GetTolerance());
    // Dividing by the larger partial gives the shorter UV length: a band of 0.01 with partials of
    // length 2 and 0.5 becomes 0.005.
    const double uvBand = band / stretch;

    // Vertex points on the curve split it first (104), then the crossings
    // with the trim curves: at a trim curve's end that is its vertex too.
    IwTA<IwVertex*> vertices;
    face->GetVertices(vertices);
    for (std::uint32_t i = 0; i < uses.GetSize(); ++i) {
        IwVector3d uvStart{};
        if (const std::uint32_t status = uses[i]->EvaluateEndPoint(true, false, uvStart); status != 1000) return status;
        IwSolutionArray found;
        if (const std::uint32_t status = uvCurve->GlobalPointSolve(over, 3, uvStart, uvBand, nullptr, 1, found);
            status != 1000)
            return status;
        for (std::uint32_t k = 0; k < found.GetSize(); ++k) {
            if (found[k].distance > uvBand) continue;
            // The distance was measured in UV and is scaled back to model units: 0.004 at a
            // stretch of 2 is recorded as 0.008.
            IwCurveClassRecord record{IW_CC_VERTEX, uses[i]->GetStartVertex(), found[k].distance * stretch, 0.0};
            bool added = false;
            if (const std::uint32_t status = classification.AddSplitPoint(record, found[k].parameters[0], added);
                status != 1000)
                return status;
        }
    }
    for (std::uint32_t i = 0; i < uses.GetSize(); ++i) {
        const IwCurve* const trim = uses[i]->GetTrimCurveOfPair();
        if (trim == nullptr) return 1001;
        IwSolutionArray crossings;
        if (const std::uint32_t status = uvCurve->GlobalCurveIntersect(over, *trim, trim->GetInterval(), uvBand, crossings);
            status != 1000)
            return status;
        for (std::uint32_t k = 0; k < crossings.GetSize(); ++k) {
            const IwSolution& c = crossings[k];
            // A range is a stretch where the curve runs along the trim curve. Both of its ends
            // become breaks, so the overlap gets a segment of its own.
            const int ends = c.kind == IW_SK_RANGE ? 2 : 1;
            for (int e = 0; e < ends; ++e) {
                const double t = e == 0 ? c.parameters[0] : c.endParameters[0];
                const double s = e == 0 ? c.parameters[1] : c.endParameters[1];
                const IwExtent1d trimRange = trim->GetInterval();
                const double near = 1e-9 * (1.0 + std::fabs(trimRange.min) + std::fabs(trimRange.max));
                // The trim curve's parameter is stored as the edge parameter: the two are taken to
                // be parameterised alike, and ImprintOnFace later splits the edge at this value.
                IwCurveClassRecord record{IW_CC_EDGE, uses[i]->GetEdge(), 0.0, s};
                // A crossing at an end of the trim curve is at a vertex.
                if (std::fabs(s - trimRange.min) <= near || std::fabs(s - trimRange.max) <= near) {
                    // The trim curve is read as running with its edge whatever the use's
                    // orientation, so its lower end names the edge's start vertex.
                    const bool atEdgeStart = std::fabs(s - trimRange.min) <= near;
                    IwEdge* const edge = uses[i]->GetEdge();
                    record = {IW_CC_VERTEX, atEdgeStart ? edge->GetStartVertex() : edge->GetEndVertex(), 0.0, 0.0};
                }
                bool added = false;
                if (const std::uint32_t status = classification.AddSplitPoint(record, t, added); status != 1000)
                    return status;
            }
        }
    }

    // Each piece: along an edge when its samples all lie within the band of
    // one edge curve; else by its middle, the face exported once for all.
    const IwFaceClassifier classifier(*face);
    if (classifier.GetStatus() != 1000) return classifier.GetStatus();
    for (std::uint32_t i = 0; i < classification.GetSegmentCount(); ++i) {
        IwCurveClassSegment& segment = classification.GetSegment(i);
        if (segment.middle.kind != IW_CC_UNKNOWN) continue;
        constexpr int kSamples = 5;
        IwVector3d samples[kSamples];
        bool sampled = true;
        for (int k = 0; k < kSamples && sampled; ++k) {
            // Samples fall at 0.1, 0.3, 0.5, 0.7 and 0.9 of the piece. The ends are avoided
            // because they usually lie on the boundary and would say nothing about the stretch
            // between.
            const double t = segment.interval.min + segment.interval.GetLength() * (k + 0.5) / kSamples;
            IwVector3d q{};
            sampled = uvCurve->EvaluatePoint(t, q) == 1000 && surface->EvaluatePoint({q.x, q.y}, samples[k]) == 1000;
        }
        const IwEdge* along = nullptr;
        double alongDistance = 0.0, alongParameter = 0.0;
        // The first edge that holds all samples wins, even if a later one is nearer. If sampling
        // failed, the search is skipped and the middle point decides.
        for (std::uint32_t e = 0; sampled && along == nullptr && e < edges.GetSize(); ++e) {
            const IwCurve* const c = edges[e]->GetCurve();
            if (c == nullptr) continue;
            const double allowed = std::max(band, edges[e]->GetTolerance());
            double worst = 0.0, middleParameter = 0.0;
            bool all = true;
            for (int k = 0; k < kSamples && all; ++k) {
                IwSolutionArray found;
                all = c->GlobalPointSolve(edges[e]->GetInterval(), 3, samples[k], allowed, nullptr, 0, found) == 1000 &&
                      found.GetSize() != 0 && found[0].distance <= allowed;
                if (all) {
                    worst = std::max(worst, found[0].distance);
                    if (k == kSamples / 2) middleParameter = found[0].parameters[0];
                }
            }
            if (all) {
                along = edges[e];
                alongDistance = worst;
                alongParameter = middleParameter;
            }
        }
        if (along != nullptr) {
            // Here the distance is the largest over the samples, while ClassifyMiddle stores that
            // of the middle point alone. The code 103 also keeps ImprintOnFace, which takes just
            // pieces of class 102, from laying a second edge over this one.
            segment.middle = {IW_CC_EDGE, const_cast<IwEdge*>(along), alongDistance, alongParameter};
            continue;
        }
        if (const std::uint32_t status = ClassifyMiddle(classification, i, face, classifier); status != 1000)
            return status;
    }
    return 1000;
}
