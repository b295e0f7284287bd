/*
 * Edits, searches and checks the ordered coedge list of a loop. The editing methods keep two
 * tallies in step with the list: each coedge's own listings, and a per-loop table over the first
 * listedUpTo entries, which ListIfAbsent builds and the Note methods adjust. AddCoEdge reads both
 * to keep out a second entry cheaply. The checks walk the list as a ring, the end of one coedge
 * against the start of the next: CheckUVClosure by parameter points, CheckValidity by vertices.
 */
#include "topology/RkLoop.h"

#include <cmath>
#include <utility>

#include "base/RkTypeIds.h"
#include "rkgeom/core/RkStrongAssertFailed.h"
#include "topology/RkFace.h"
#include "topology/operations/RkItemSearch.h"
#include "topology/checks/RkCheckWalk.h"
#include "topology/RkShell.h"

RkLoop::~RkLoop() {
    for (std::uint32_t i = 0; i < coedges.size; ++i) {
        if (RkCoEdge* const coedge = coedges.data[i].GetPointer()) {
            UncountListing(*coedge);
        }
    }
}

RKG_DEFINE_KIND(RkLoop, kRkLoopType)

std::uint32_t RkLoop::GetPRCType() const { return 148; }

bool RkLoop::IsComputed() const { return false; }

bool RkLoop::IsNotSurfaceBoundary() const { return true; }

namespace {

// Below this many coedges a scan costs less than the listing.
constexpr std::uint32_t kListingFrom = 32;

constexpr std::uint32_t kListingsTop = 0xFFFFFFFFu;

}  // namespace

void RkLoop::CountListing(RkCoEdge& coedge) noexcept {
    // Without the test the count would wrap from the top to 0, and AddCoEdge would take a listed
    // coedge for an unlisted one.
    if (coedge.listings != kListingsTop) {
        ++coedge.listings;
    }
}

void RkLoop::UncountListing(RkCoEdge& coedge) noexcept {
    // At the top the true count is unknown: it stays there, too high at
    // worst, which only costs a look-up.
    if (coedge.listings != kListingsTop && coedge.listings != 0) {
        --coedge.listings;
    }
}

// A plain scan answers while no table exists and the list is short, else the table, first brought
// up to date. The size decides only until the table is built; from then on the table is used even
// when the list has shrunk below kListingFrom.
bool RkLoop::ListIfAbsent(const RkCoEdge* coedge) {
    if (listing == nullptr) {
        if (coedges.size < kListingFrom) {
            for (std::uint32_t i = 0; i < coedges.size; ++i) {
                if (coedges.data[i].GetPointer() == coedge) {
                    return false;
                }
            }
            return true;
        }
        listing = std::make_unique<Listing>();
        listedUpTo = 0;
    }
    // With 40 entries and a new table this reserves 41, adds entries 0 to 39 and leaves listedUpTo
    // at 40. Entries that AddCoEdge appended without a look-up are caught up here in the same way.
    if (listedUpTo < coedges.size) {
        // Room first: no Add below then grows the table, so none can fail
        // half way.
        listing->Reserve(std::size_t{coedges.size} + 1);
        for (; listedUpTo < coedges.size; ++listedUpTo) {
            listing->Add(coedges.data[listedUpTo].GetPointer());
        }
    }
    if (!listing->AddIfAbsent(coedge)) {
        return false;
    }
    // Counts the entry that the caller has yet to append, so listedUpTo is one above the list's
    // size until then. AddCoEdge takes this back if the append fails.
    ++listedUpTo;
    return true;
}

void RkLoop::NoteInserted(std::uint32_t position) noexcept {
    if (listing == nullptr || position >= listedUpTo) {
        return;
    }
    try {
        listing->Add(coedges.data[position].GetPointer());
        ++listedUpTo;
    } catch (...) {
        // The table could not grow: the next look-up builds it afresh.
        DropListing();
    }
}

// Reads the entry itself, so the caller has to come here before it takes the entry out of the
// list.
void RkLoop::NoteLeaving(std::uint32_t position) noexcept {
    if (listing != nullptr && position < listedUpTo) {
        listing->Remove(coedges.data[position].GetPointer());
        --listedUpTo;
    }
}

void RkLoop::NoteReplaced(std::uint32_t position, const RkCoEdge* replaced) noexcept {
    if (listing == nullptr || position >= listedUpTo) {
        return;
    }
    // One counted entry goes and one comes, so listedUpTo stays. A coedge replaced by itself is
    // removed and added again, with no net change.
    listing->Remove(replaced);
    try {
        listing->Add(coedges.data[position].GetPointer());
    } catch (...) {
        DropListing();
    }
}

void RkLoop::DropListing() noexcept {
    listing.reset();
    listedUpTo = 0;
}

// After the swap read holds the old list, whose references keep its coedges alive while they are
// uncounted. Counting the new list first means that a coedge in both goes, say, from 1 to 2 and
// back to 1 and is at no time taken for unlisted.
void RkLoop::TakeCoEdges(CoEdgeList& read) noexcept {
    for (std::uint32_t i = 0; i < read.size; ++i) {
        if (RkCoEdge* const coedge = read.data[i].GetPointer()) {
            CountListing(*coedge);
        }
    }
    std::swap(coedges.data, read.data);
    std::swap(coedges.size, read.size);
    std::swap(coedges.capacity, read.capacity);
    for (std::uint32_t i = 0; i < read.size; ++i) {
        if (RkCoEdge* const coedge = read.data[i].GetPointer()) {
            UncountListing(*coedge);
        }
    }
    // It counted the old list.
    DropListing();
}

// A coedge that is listed already is not appended, yet still gets its back-pointer set. Its
// listings count entries in other loops too, so 0 proves it absent here, while a higher value only
// means that this loop has to be searched.
std::int32_t RkLoop::AddCoEdge(const RkgCountedPtr<RkCoEdge>& coedge) {
    if (coedge.IsNull()) {
        return 200;
    }
    RkCoEdge& added = *coedge;
    // A coedge no list holds needs no look-up: the common case of a build
    // touches no table.
    if (added.listings == 0 || ListIfAbsent(&added)) {
        CountListing(added);
        try {
            palvex::detail::AppendDoubling(coedges, coedge);
        } catch (...) {
            UncountListing(added);
            // The listing counts only what the list holds.
            if (listing != nullptr && listedUpTo > coedges.size) {
                listing->Remove(&added);
                --listedUpTo;
            }
            throw;
        }
    }
    added.SetLoop(this);
    return 0;
}

std::int32_t RkLoop::InsertCoEdge(std::uint32_t position, const RkgCountedPtr<RkCoEdge>& coedge) {
    if (coedge.IsNull()) {
        return 200;
    }
    if (position > coedges.size) {
        return -1;
    }
    // At the end the duplicate test of AddCoEdge applies, so a coedge listed already is not
    // entered again; further forward a second entry is allowed.
    if (position == coedges.size) {
        return AddCoEdge(coedge);
    }
    // Counted before the list changes, so that a failure leaves the count
    // too high at worst.
    CountListing(*coedge);
    coedges.InsertAt(position, coedge);
    NoteInserted(position);
    coedge->SetLoop(this);
    return 0;
}

std::uint32_t RkLoop::SetCoEdge(std::uint32_t position, const RkgCountedPtr<RkCoEdge>& coedge) {
    if (coedge.IsNull()) {
        return 200;
    }
    if (position >= coedges.size) {
        return 0xFFFFFFFFu;
    }
    CountListing(*coedge);
    // The entry may hold the last reference of the replaced coedge.
    const RkgCountedPtr<RkCoEdge> replaced = coedges.data[position];
    coedges.data[position] = coedge;
    NoteReplaced(position, replaced.GetPointer());
    if (RkCoEdge* const old = replaced.GetPointer()) {
        UncountListing(*old);
    }
    coedge->SetLoop(this);
    return 0;
}

bool RkLoop::GetCoEdgeIndex(const RkgCountedPtr<RkCoEdge>& coedge, std::uint32_t& position) const {
    const std::int32_t index = coedges.Find(coedge);
    if (index < 0) {
        return false;
    }
    position = static_cast<std::uint32_t>(index);
    return true;
}

std::int32_t RkLoop::AttachToFace(const RkFace& face) {
    surface = face.Surface().GetPointer();
    return 0;
}

bool RkLoop::HasUVCurves() const {
    for (std::uint32_t i = 0; i < coedges.size; ++i) {
        if (palvex::detail::NonNull(coedges.data[i].GetPointer()).CurveUV().IsNull()) {
            return false;
        }
    }
    return true;
}

bool RkLoop::IsSingular() const {
    if (coedges.size != 1) {
        return false;
    }
    const RkCoEdge& coedge = palvex::detail::NonNull(coedges.data[0].GetPointer());
    return coedge.StartVertex().GetPointer() == coedge.EndVertex().GetPointer() && coedge.CurveUV().IsNull() &&
           coedge.Curve3d().IsNull();
}

std::int32_t RkLoop::FindTopoItem(std::uint32_t kind, const RkTopoItem* item, RkTopoItem*& out,
                                  RkgArray<std::uint32_t>* path) {
    out = nullptr;
    if (kind == kRkLoopType && item != nullptr) {
        const bool isThis = item == this && item->GetType() == GetType();
        const bool isOwnCoEdge = item->GetType() == kRkCoEdgeType &&
                                 static_cast<const RkCoEdge*>(item)->GetLoop() == this;
        if (isThis || isOwnCoEdge) {
            out = this;
            return 0;
        }
    }
    // A search for a face is put to the coedges as a search for a coedge, and a hit is answered
    // with this loop in place of the coedge found.
    const std::uint32_t asked = kind == kRkFaceType ? kRkCoEdgeType : kind;
    RkTopoItem* found = nullptr;
    const std::int32_t status = palvex::detail::SearchChildren(
        coedges, path, found,
        [&](RkCoEdge& coedge, RkTopoItem*& answer) { return coedge.FindItem(asked, item, answer); });
    if (found != nullptr) {
        out = kind == kRkFaceType ? this : found;
    }
    return status;
}

namespace {

// Brings the other point's coordinate next to the reference across whole
// periods, as the shift of the later coedge.
double SeamShift(double reference, double other, double period, double half) {
    // The result is what the caller subtracts from other. With period 10 and half 5, reference 9.8
    // and other 0.1 give d -9.7, floored to -10, which puts other at 10.1. The other way round,
    // reference 0.1 and other 9.8 floor to 0, still 9.7 apart, so one period is added and other
    // lands at -0.2.
    double d = other - reference;
    if (std::fabs(d) >= half) {
        d = std::floor(d / period) * period;
        if (reference - (other - d) > half) {
            d -= period;
        } else if (reference - (other - d) < -half) {
            d += period;
        }
    }
    return std::fabs(d) < half ? 0.0 : d;
}

}  // namespace

// Each coedge gets a shift per axis, a whole number of periods that unrolls the loop across seams
// as the walk goes on. The walk compares the end of each coedge with the start of the next and
// stops at the first gap.
std::int32_t RkLoop::CheckUVClosure(std::uint8_t& closed, const double* periodU, const double* periodV,
                                    std::uint8_t* direction, Point2* start, Point2* end) const {
    if (surface == nullptr) {
        return 200;
    }
    Box2 domain;
    surface->GetDomain(domain);
    const double period[2] = {periodU != nullptr ? *periodU : domain.max.x - domain.min.x,
                              periodV != nullptr ? *periodV : domain.max.y - domain.min.y};
    const bool periodic[2] = {periodU != nullptr, periodV != nullptr};
    if (coedges.size == 0) {
        return -1;
    }
    RkgArray<double> shifts[2];
    for (RkgArray<double>& shift : shifts) {
        for (std::uint32_t i = 0; i < coedges.size; ++i) {
            shift.Append(0.0);
        }
    }
    bool open = false;
    std::uint8_t lastDirection = 0;
    Point2 p, q;
    for (std::uint32_t i = 0; i < coedges.size && !open; ++i) {
        const std::uint32_t j = i + 1 < coedges.size ? i + 1 : 0;
        const RkCoEdge& current = palvex::detail::NonNull(coedges.data[i].GetPointer());
        const RkCoEdge& next = palvex::detail::NonNull(coedges.data[j].GetPointer());
        if (current.CurveUV().IsNull() || next.CurveUV().IsNull()) {
            return 200;
        }
        std::int32_t status = current.EvaluateEndPoint(p);
        if (status == 0) {
            status = next.EvaluateStartPoint(q);
        }
        if (status != 0) {
            return status;
        }
        // u first, then v; direction 1 marks u.
        for (std::uint32_t axis = 0; axis < 2 && !open; ++axis) {
            double& pc = axis == 0 ? p.x : p.y;
            double& qc = axis == 0 ? q.x : q.y;
            const double half = period[axis] / 2.0;
            RkgArray<double>& shift = shifts[axis];
            // A jump of half a period or more is a seam crossing or a gap; the closing pair, where
            // j is 0, is measured whatever its distance.
            if (std::fabs(pc - qc) >= half || j == 0) {
                lastDirection = axis == 0 ? 1 : 0;
                if (periodic[axis]) {
                    // pc and qc refer into p and q, so the points given out for a gap carry the
                    // shifts, not the raw coordinates.
                    pc -= shift.data[i];
                    if (j != 0) {
                        shift.data[j] = SeamShift(pc, qc, period[axis], half);
                    }
                    // Coedge 0 keeps shift 0, so a loop that winds once round the surface counts
                    // as open: with period 10 and coedges running 0 to 5 and 5 to 10, the closing
                    // pair compares 10 with 0, and 10 is above the limit of 1.
                    qc -= shift.data[j];
                }
                open = std::fabs(pc - qc) > period[axis] / 10.0;
            } else {
                shift.data[j] = shift.data[i];
            }
        }
    }
    closed = open ? 0 : 1;
    if (direction != nullptr) {
        *direction = lastDirection;
    }
    if (open) {
        if (start != nullptr) {
            *start = p;
        }
        if (end != nullptr) {
            *end = q;
        }
        return 0;
    }
    if (start != nullptr) {
        (void)coedges.data[0]->EvaluateStartPoint(*start);
    }
    if (end != nullptr) {
        (void)coedges.data[coedges.size - 1]->EvaluateEndPoint(*end);
    }
    return 0;
}

RkComputedLoop::~RkComputedLoop() = default;

RKG_DEFINE_KIND(RkComputedLoop, kRkComputedLoopType)

bool RkComputedLoop::IsComputed() const { return true; }

RkOuterLoop::~RkOuterLoop() = default;

RKG_DEFINE_KIND(RkOuterLoop, kRkOuterLoopType)

std::uint32_t RkOuterLoop::GetPRCType() const { return 140; }

bool RkOuterLoop::IsNotSurfaceBoundary() const { return false; }

namespace {

// The coedge's first and last vertex in loop direction.
RkVertex* StartInLoop(const RkCoEdge& coedge) {
    // Orientation 0 means against the loop; any other value, 2 included, is read as with it.
    return (coedge.GetOrientationWithLoop() == 0 ? coedge.EndVertex() : coedge.StartVertex()).GetPointer();
}

RkVertex* EndInLoop(const RkCoEdge& coedge) {
    return (coedge.GetOrientationWithLoop() == 0 ? coedge.StartVertex() : coedge.EndVertex()).GetPointer();
}

// A missing vertex matches any other, so only two known and different vertices break the chain.
bool Differ(const RkVertex* a, const RkVertex* b) { return a != nullptr && b != nullptr && a != b; }

}  // namespace

std::int32_t RkLoop::CheckValidity(const RkTopoContext* context, RkShell* shell, const RkMapPtrToPtr* faceIndices,
                                   std::uint8_t flags, RkgArray<RkTopoCheckRecord>* report) {
    using palvex::detail::NonNull;
    using palvex::detail::SetCheckPosition;
    constexpr auto field = &RkTopoCheckRecord::coedge;
    std::int32_t status = palvex::detail::CheckChildren(coedges.size, flags, report, field, [&](std::uint32_t i) {
        RkCoEdge& coedge = NonNull(coedges.data[i].GetPointer());
        const std::int32_t own = coedge.CheckValidity(context, shell, faceIndices, flags, report);
        return own == 0 && coedge.GetLoop() != this ? -1 : own;
    });
    // Status 6 does not end the check, but it stays in status and is the answer unless a later
    // test changes it.
    if (status != 0 && status != 6) {
        return status;
    }
    if (coedges.size > 0) {
        RkVertex* const first = StartInLoop(NonNull(coedges.data[0].GetPointer()));
        RkVertex* previous = EndInLoop(*coedges.data[0]);
        for (std::uint32_t i = 1; i < coedges.size; ++i) {
            // Set before the test, because ReportStatus copies record 0 as it stands when a break
            // is found.
            SetCheckPosition(report, field, static_cast<std::int32_t>(i));
            const RkCoEdge& coedge = NonNull(coedges.data[i].GetPointer());
            if (Differ(previous, StartInLoop(coedge))) {
                status = RkShell::ReportStatus(report, 2);
                break;
            }
            previous = EndInLoop(coedge);
            if (i + 1 == coedges.size && Differ(previous, first)) {
                status = RkShell::ReportStatus(report, 2);
                break;
            }
        }
        SetCheckPosition(report, field, -1);
    }
    if (orientationWithSurface == 2) {
        status = MergeCheckStatus(status, RkShell::ReportStatus(report, 4));
    }
    return status;
}
