/*
 * Works out where a markup position lies in space, on its plane and along the plane's normal. A
 * position on a plane builds its point from the plane's placement; a reference follows linked
 * markups down to a position that is no reference, then shifts that point from frame to frame on
 * the way back up. GetPlane and GetNormalOffset of a reference share one walk, while GetPoint3d
 * has its own, which remembers the frames to apply. Once GetPlaneCoordinates of a reference has
 * stored its pair, GetPoint3d starts from the pair instead of the frame.
 */
#include "markup/RkMarkupPosition.h"


#include "base/RkTypeIds.h"
#include "markup/RkMarkup.h"
#include "markup/RkMarkupLinkedItem.h"
#include "markup/RkMarkupTessData.h"
#include "rkgeom/core/RkStrongAssertFailed.h"
#include "rkgeom/core/RkgAxis2Placement.h"
#include "rkgeom/core/RkgMemory.h"
#include "rkgeom/surfaces/RkgElementarySurface.h"

namespace {

using Placement = RkgAxis2Placement;

// A plane without a placement raises instead of giving a status, so code that returns kFailed for
// other trouble can still throw from here.
const Placement& PlacementOf(const RkgPlane& plane) {
    const Placement* const placement = plane.GetPlacement();
    if (placement == nullptr) {
        RaiseStrongAssert();
    }
    return *placement;
}

Point3 Along(const Point3& base, const Point3& direction, double amount) {
    return Point3(base.x + amount * direction.x, base.y + amount * direction.y, base.z + amount * direction.z);
}

// The amounts are lengths only while the axes have unit length. With origin (1, 2, 3), axes along
// x, y and z, and u = 4, v = 5, n = 6 the point is (5, 7, 9).
Point3 OnPlane(const Placement& placement, double u, double v, double n) {
    Point3 point = Along(placement.GetOrigin(), placement.GetXDirection(), u);
    point = Along(point, placement.GetYDirection(), v);
    return Along(point, placement.GetZDirection(), n);
}

double Dot(const Point3& a, const Point3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// Only these kinds get the frame shift when a reference is evaluated; for others the point of the
// referenced markup passes through unchanged.
bool IsFramedKind(const RkMarkup& markup) {
    return markup.IsOfType(kRkMarkupGdtType) || markup.IsOfType(kRkMarkupDimensionType) ||
           markup.IsOfType(kRkMarkupDatumType);
}

// The markup a reference targets, null when its target is none or no markup;
// without a linked item null as well (the callers that must raise check
// first).
RkMarkup* TargetOf(const RkMarkupPositionReference& reference) {
    const RkMarkupLinkedItem* const item = reference.GetLinkedItem();
    RkPRCAllBase* const target = item != nullptr ? item->GetMainTarget() : nullptr;
    // The type test has to come before the cast, as the main target is known only by its base
    // class.
    return target != nullptr && target->IsOfType(kRkMarkupType) ? static_cast<RkMarkup*>(target) : nullptr;
}

// The first position along the chain of referenced markups that is no
// reference; null when the chain breaks or runs deeper than the bound.
RkMarkupPosition* FirstPlainPosition(const RkMarkupPositionReference& start) {
    const RkMarkupPositionReference* reference = &start;
    // The start counts as the first reference, so a chain of 64 references still reaches its plain
    // position and a 65th gives null, the same limit as in EvaluateReference.
    for (std::uint32_t depth = 0; depth < RkMarkupPositionReference::kMaxReferenceDepth; ++depth) {
        RkMarkup* const markup = TargetOf(*reference);
        RkMarkupPosition* const position = markup != nullptr ? markup->GetPosition() : nullptr;
        if (position == nullptr) {
            return nullptr;
        }
        if (!position->IsOfType(kRkMarkupPositionReferenceType)) {
            return position;
        }
        reference = static_cast<const RkMarkupPositionReference*>(position);
    }
    return nullptr;
}

// Whether the referenced markup's tessellation spans a usable box; the box
// itself is not used further.
bool TessellationHasBox(RkMarkupTessData& tessellation) {
    Box3 box;
    return tessellation.ComputeBoundingBox(box) == 0;
}

// A markup without a position raises here, whereas FirstPlainPosition answers null for the same
// state.
RkMarkupPosition& PositionOf(const RkMarkup& markup) {
    RkMarkupPosition* const position = markup.GetPosition();
    if (position == nullptr) {
        RaiseStrongAssert();
    }
    return *position;
}

// One reference met on the way down to a plain position: its result either
// passes through, or places this reference on the frame of its markup.
struct PendingFrame {
    const RkMarkupPositionReference* reference;
    const RkMarkup* markup;
    // Null for a reference without a plane; onFrame is then false, so PlaceOnFrame never
    // dereferences it.
    const RkgPlane* plane;
    bool onFrame;
};

// Takes the referenced markup's own point in `out`, steps back to the frame's bottom-left corner,
// then out to this reference's code and offsets. For a 10 by 4 frame, markup code 0 lies at (0, 4)
// from that corner and reference code 22 at (10, 0); with offsets (1, 0.5) the point ends at (11,
// 0.5) from the corner.
std::uint32_t PlaceOnFrame(const PendingFrame& frame, Point3& out) {
    const Placement& placement = PlacementOf(*frame.plane);
    double x = 0.0;
    double y = 0.0;
    if (!FrameAttachOffset(frame.markup->frameAttachCode, frame.markup->frameWidth, frame.markup->frameHeight, x,
                           y)) {
        return RkMarkupPosition::kFailed;
    }
    out = Along(Along(out, placement.GetXDirection(), -x), placement.GetYDirection(), -y);
    // A reference that was given no attach code holds kNoAttachCode and fails here. By now `out`
    // has moved to the corner, so the point means nothing after this failure.
    if (!FrameAttachOffset(frame.reference->GetAttachCode(), frame.markup->frameWidth, frame.markup->frameHeight, x,
                           y)) {
        return RkMarkupPosition::kFailed;
    }
    out = Along(Along(out, placement.GetXDirection(), x + frame.reference->GetOffsetX()), placement.GetYDirection(),
                y + frame.reference->GetOffsetY());
    return 0;
}

// The evaluation walks the references down without recursion, so markups
// whose positions refer to one another fail at the depth bound instead of
// exhausting the stack; nothing is written to `out` before the walk ends.
std::uint32_t EvaluateReference(RkMarkupPositionReference& start, Point3& out) {
    PendingFrame frames[RkMarkupPositionReference::kMaxReferenceDepth];
    std::uint32_t count = 0;
    RkMarkupPosition* current = &start;
    std::uint32_t result = RkMarkupPosition::kFailed;
    for (;;) {
        if (!current->IsOfType(kRkMarkupPositionReferenceType)) {
            result = current->GetPoint3d(out);
            break;
        }
        auto& reference = static_cast<RkMarkupPositionReference&>(*current);
        // Tested before a frame is pushed, which keeps the index inside the array. Returning
        // directly also means that no pending frame is placed for a chain that is too deep.
        if (count == RkMarkupPositionReference::kMaxReferenceDepth) {
            return RkMarkupPosition::kFailed;
        }
        // A missing linked item raises, while an item whose target is no markup merely fails
        // below.
        if (reference.GetLinkedItem() == nullptr) {
            RaiseStrongAssert();
        }
        const RkMarkup* const markup = TargetOf(reference);
        if (markup == nullptr) {
            result = RkMarkupPosition::kFailed;
            break;
        }
        // Walks the rest of the chain again for each reference met, so the cost grows with the
        // square of the depth: 64 references take 64 + 63 + ... + 1 = 2080 steps.
        const RkgPlane* const plane = reference.GetPlane();
        // A chain that ends on a 3D position has no plane. The point is then handed up as it is,
        // without frame shift or offsets, and no tessellation is needed.
        if (plane == nullptr) {
            frames[count++] = {&reference, markup, nullptr, false};
            current = &PositionOf(*markup);
            continue;
        }
        if (!markup->GetTessellation()) {
            result = RkMarkupPosition::kFailed;
            break;
        }
        // The stored pair ends the walk here, so deeper frames are not visited, though frames
        // already pushed are still applied. The normal offset is not stored and is read from the
        // chain. The tessellation test above holds for a cached reference too.
        if (const double* const cache = reference.CachedPlaneCoordinates()) {
            out = OnPlane(PlacementOf(*plane), cache[0], cache[1], reference.GetNormalOffset());
            result = 0;
            break;
        }
        if (!TessellationHasBox(*markup->GetTessellation())) {
            result = RkMarkupPosition::kFailed;
            break;
        }
        frames[count++] = {&reference, markup, plane, IsFramedKind(*markup)};
        current = &PositionOf(*markup);
    }
    // Last pushed goes first: each frame shifts the point of the markup below it, so the deepest
    // must be settled before the ones that build on it.
    while (count > 0) {
        const PendingFrame& frame = frames[--count];
        if (frame.onFrame) {
            // The frame's own point is taken as evaluated, whatever its status.
            result = PlaceOnFrame(frame, out);
        }
    }
    return result;
}

}  // namespace

// Both tests are needed: 13 is below 22 but its last digit is no column, and kNoAttachCode fails
// the first test.
bool IsValidFrameAttachCode(std::uint32_t code) noexcept { return code <= 22 && code % 10 <= 2; }

// The last digit picks the column from the left, the tens digit the row from the top. For a 10 by
// 4 frame, code 21 gives (5, 0), the middle of the bottom edge, and code 10 gives (0, 2), the
// middle of the left edge. An invalid code leaves both outputs untouched.
bool FrameAttachOffset(std::uint32_t code, double width, double height, double& alongX, double& alongY) noexcept {
    if (!IsValidFrameAttachCode(code)) {
        return false;
    }
    alongX = width * static_cast<double>(code % 10) / 2.0;
    // The unsigned subtraction cannot wrap, because a valid code has a tens digit of at most 2.
    alongY = height * static_cast<double>(2 - code / 10) / 2.0;
    return true;
}

// Base.

RkMarkupPosition::~RkMarkupPosition() = default;

RKG_DEFINE_KIND(RkMarkupPosition, kRkMarkupPositionType)

RkgPlane* RkMarkupPosition::GetPlane() const { return nullptr; }

// The base answers null, zero or failure, and a kind overrides what it can tell.
// RkMarkupPosition3d keeps the null plane, which EvaluateReference relies on to pass its point
// through.
const double* RkMarkupPosition::GetPlaneCoordinates() { return nullptr; }

double RkMarkupPosition::GetNormalOffset() const { return 0.0; }

std::uint32_t RkMarkupPosition::GetPoint3d(Point3& /*point*/) { return kFailed; }

// An owner that copies a bare base through RkgOwnedCopy therefore ends up with null.
RkMarkupPosition* RkMarkupPosition::Clone() const { return nullptr; }

// 2D.

RkMarkupPosition2d::RkMarkupPosition2d(const Point2& point, const RkgCountedPtr<RkgPlane>& plane, double normalOffset)
    : coordinates{point.x, point.y}, normalOffset(normalOffset), plane(plane) {}

RkMarkupPosition2d::RkMarkupPosition2d(const RkMarkupPosition2d& other)
    : RkMarkupPosition(other),
      coordinates{other.coordinates[0], other.coordinates[1]},
      normalOffset(other.normalOffset),
      plane(other.plane),
      flag(other.flag) {}

RkMarkupPosition2d::~RkMarkupPosition2d() = default;

RKG_DEFINE_KIND(RkMarkupPosition2d, kRkMarkupPosition2dType)

RkgPlane* RkMarkupPosition2d::GetPlane() const { return plane.GetPointer(); }

// Points into this object, so it must not outlive the position, and a later SetCoordinates shows
// through it.
const double* RkMarkupPosition2d::GetPlaneCoordinates() { return coordinates; }

double RkMarkupPosition2d::GetNormalOffset() const { return normalOffset; }

std::uint32_t RkMarkupPosition2d::GetPoint3d(Point3& point) {
    if (!plane) {
        return kFailed;
    }
    point = OnPlane(PlacementOf(*plane), coordinates[0], coordinates[1], normalOffset);
    return 0;
}

RKG_DEFINE_CLONE(RkMarkupPosition2d, RkMarkupPosition)

void RkMarkupPosition2d::SetPlane(const RkgCountedPtr<RkgPlane>& newPlane) { plane = newPlane; }

// 3D.

RkMarkupPosition3d::~RkMarkupPosition3d() = default;

RKG_DEFINE_KIND(RkMarkupPosition3d, kRkMarkupPosition3dType)

std::uint32_t RkMarkupPosition3d::GetPoint3d(Point3& out) {
    out = point;
    return 0;
}

RKG_DEFINE_CLONE(RkMarkupPosition3d, RkMarkupPosition)

// Reference.

RkMarkupPositionReference::RkMarkupPositionReference(const RkMarkupPositionReference& other)
    : RkMarkupPosition(other),
      linkedItem(other.linkedItem),
      attachCode(other.attachCode),
      offset{other.offset[0], other.offset[1]} {
    // The copy needs a block of its own because each destructor frees its cache; a shared pointer
    // would be freed twice.
    if (other.cache != nullptr) {
        StoreCache(other.cache[0], other.cache[1]);
    }
}

RkMarkupPositionReference::~RkMarkupPositionReference() {
    linkedItem.Release();
    // The block comes from AllocAligned and has to go back through the matching call, not through
    // delete.
    FreeAligned(cache);
}

RKG_DEFINE_KIND(RkMarkupPositionReference, kRkMarkupPositionReferenceType)

RkgPlane* RkMarkupPositionReference::GetPlane() const {
    const RkMarkupPosition* const plain = FirstPlainPosition(*this);
    return plain != nullptr ? plain->GetPlane() : nullptr;
}

double RkMarkupPositionReference::GetNormalOffset() const {
    const RkMarkupPosition* const plain = FirstPlainPosition(*this);
    // 0.0 also stands for a broken chain, so the value alone does not tell that from a real zero
    // offset.
    return plain != nullptr ? plain->GetNormalOffset() : 0.0;
}

std::uint32_t RkMarkupPositionReference::GetPoint3d(Point3& point) { return EvaluateReference(*this, point); }

const double* RkMarkupPositionReference::GetPlaneCoordinates() {
    // A stored pair is answered as it stands; SetLinkedItem, SetAttachCode and SetOffset do not
    // touch it.
    if (cache != nullptr) {
        return cache;
    }
    Point3 point;
    if (GetPoint3d(point) != 0) {
        return nullptr;
    }
    const RkgPlane* const plane = GetPlane();
    // Reached when the chain ends on a 3D position: the point is known, but there is no plane to
    // project it on.
    if (plane == nullptr) {
        return nullptr;
    }
    // The plane's parameters are lengths along its X and Y: the foot of the
    // point is its offset from the origin taken along both.
    const Placement& placement = PlacementOf(*plane);
    const Point3& origin = placement.GetOrigin();
    const Point3 relative(point.x - origin.x, point.y - origin.y, point.z - origin.z);
    // With origin (1, 2, 3), axes along x and y, and point (5, 7, 9) the offset is (4, 5, 6) and
    // the pair (4, 5). The part along the normal, 6, is dropped; later evaluations use
    // GetNormalOffset in its place.
    StoreCache(Dot(relative, placement.GetXDirection()), Dot(relative, placement.GetYDirection()));
    return cache;
}

RKG_DEFINE_CLONE(RkMarkupPositionReference, RkMarkupPosition)

RkMarkup* RkMarkupPositionReference::ReferencedMarkup() const {
    if (!linkedItem || linkedItem->GetMainTarget() == nullptr) {
        RaiseStrongAssert();
    }
    return TargetOf(*this);
}

// A missing item or target answers false here, where ReferencedMarkup raises.
bool RkMarkupPositionReference::IsReferencedMarkupTessellated() const {
    const RkMarkup* const markup = TargetOf(*this);
    return markup != nullptr && static_cast<bool>(markup->GetTessellation());
}

void RkMarkupPositionReference::SetLinkedItem(RkMarkupLinkedItem* item) { linkedItem = item; }

void RkMarkupPositionReference::StoreCache(double u, double v) {
    // The block is allocated once and then reused, so a pointer handed out earlier stays valid
    // until the position is destroyed.
    if (cache == nullptr) {
        cache = static_cast<double*>(AllocAligned(2 * sizeof(double), 15));
        if (cache == nullptr) {
            RaiseStrongAssert();
        }
    }
    cache[0] = u;
    cache[1] = v;
}
