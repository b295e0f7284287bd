/*
 * Reaches the curve through a wire body and its single edge. Links can be missing: queries then
 * give a neutral value such as null or 1.0, while scaling, shrinking and transforming without a
 * body answer 200. The constructor and SetCurve put a new untrimmed edge into the body, and
 * CreateFromCurve trims it afterwards. The copy constructor copies the topology and names the new
 * item as the body's owner.
 */
#include "geometry/RkCurve.h"

#include <cmath>

#include "base/RkTypeIds.h"
#include "base/hooks/RkWriterEntries.h"
#include "rkgeom/curves/RkgPolyline.h"
#include "topology/RkTopoContext.h"

namespace {

constexpr std::uint32_t kCurvePRCType = 233;

// The default Interval leaves the edge's interval unset, which is the state IsTrimmed tests for.
RkgCountedPtr<RkWireEdge> UntrimmedEdge(RkgCurve* curve) {
    return RkgCountedPtr<RkWireEdge>(new RkWireEdge(curve, Interval()));
}

}  // namespace

RkCurve::RkCurve(RkgCurve* curve, RkTopoContext* context) {
    if (curve == nullptr) {
        return;
    }
    const std::uint8_t behaviour = context != nullptr ? context->Behaviour() : 0;
    // The creation status is not passed on. The pointer starts null, so a creation that makes
    // nothing leaves an item without a body, for which IsEmpty is true.
    RkSingleWireBody* made = nullptr;
    (void)RkSingleWireBody::Create(context, behaviour, made);
    wireBody = made;
    if (wireBody) {
        (void)wireBody->SetWireEdge(UntrimmedEdge(curve));
    }
}

RkCurve::RkCurve(const RkCurve& other) : RkRepresentationItem(other) {
    if (!other.wireBody) {
        return;
    }
    RkSingleWireBody* copy = nullptr;
    // A nonzero status leaves this item without a body; the item part is copied all the same.
    if (other.wireBody->CopyTopology(copy) == 0) {
        wireBody = copy;
        wireBody->SetOwner(this);
    }
}

RkCurve::~RkCurve() {
    // The body is reference counted and can outlive the item, so a back pointer to this item has
    // to be cleared. An owner naming another item is left alone.
    if (wireBody && wireBody->GetOwner() == this) {
        wireBody->SetOwner(nullptr);
    }
}

std::uint32_t RkCurve::CreateFromCurve(RkgCurve* curve, const Interval* interval, RkTopoContext* context,
                                       RkCurve*& out) {
    out = nullptr;
    if (curve == nullptr) {
        return 200;
    }
    // Held by a counted pointer so that the item is freed when SetInterval refuses; out is still
    // null then. Detach gives the item up on success.
    RkgCountedPtr<RkCurve> item(new RkCurve(curve, context));
    if (interval != nullptr && item->wireBody && item->wireBody->WireEdge()) {
        const std::int32_t status = item->wireBody->WireEdge()->SetInterval(*interval);
        if (status != 0) {
            return static_cast<std::uint32_t>(status);
        }
    }
    out = item.Detach();
    return 0;
}

RKG_DEFINE_KIND(RkCurve, kRkCurveType)

std::uint32_t RkCurve::GetPRCType() const { return kCurvePRCType; }

bool RkCurve::IsEmpty() const { return !wireBody || wireBody->IsEmpty(); }

RKG_DEFINE_CLONE(RkCurve, RkRepresentationItem)

RkRepresentationItem* RkCurve::ShallowCopy() const { return new RkCurve(*this); }

std::uint32_t RkCurve::SetBaseTessData(RkBaseTessData* tessellation) {
    return palvex::detail::OfferBaseTessData(baseTessellation, tessellation, kRk3DWireTessDataType, true);
}

std::uint32_t RkCurve::RemoveBaseTessData() { return palvex::detail::ReleaseBaseTessData(baseTessellation, true); }

RkBaseTessData* RkCurve::BaseTessData() const { return baseTessellation.GetPointer(); }

std::uint32_t RkCurve::CollectGeometries(RkgArray<RkgCountedObjectWithType*>& geometries) {
    if (wireBody) {
        geometries.Append(wireBody.GetPointer());
    }
    return 0;
}

const RkWireEdge* RkCurve::HeldWireEdge() const {
    if (!wireBody) {
        return nullptr;
    }
    // The cast makes the call go through a const body, so the const form of WireEdge() is the one
    // chosen.
    return static_cast<const RkSingleWireBody&>(*wireBody).WireEdge().GetPointer();
}

std::uint32_t RkCurve::SetCurve(RkgCurve* curve) {
    if (curve == nullptr) {
        // The owner is cleared before the release, as other holders may keep the body alive
        // without this item.
        if (wireBody && wireBody->GetOwner() == this) {
            wireBody->SetOwner(nullptr);
        }
        wireBody.Release();
        return 0;
    }
    // Returning here keeps the trimming interval: setting the held curve again changes nothing,
    // while a different curve gets a new edge and loses the old interval.
    if (curve == GetCurve()) {
        return 0;
    }
    if (!wireBody) {
        RkSingleWireBody* made = nullptr;
        const std::int32_t status = RkSingleWireBody::Create(nullptr, 0, made);
        if (status != 0) {
            return static_cast<std::uint32_t>(status);
        }
        // Stored before the edge is set, so a refused edge leaves the item with the new body and
        // answers the setter's status.
        wireBody = made;
    }
    return static_cast<std::uint32_t>(wireBody->SetWireEdge(UntrimmedEdge(curve)));
}

RkgCurve* RkCurve::GetCurve() const {
    // A missing body and a missing edge both come back as null, so callers such as IsPolyline need
    // one test for either case.
    const RkWireEdge* const edge = HeldWireEdge();
    return edge != nullptr ? edge->Curve().GetPointer() : nullptr;
}

double RkCurve::CurrentScale() const { return wireBody ? wireBody->GetScale() : 1.0; }

std::uint32_t RkCurve::SetScale(double scale) {
    return wireBody ? static_cast<std::uint32_t>(wireBody->SetScale(scale)) : 200;
}

bool RkCurve::IsComposite() const {
    const RkgCurve* const curve = GetCurve();
    return curve != nullptr && curve->IsOfType(RkgTypeCompositeCurve);
}

bool RkCurve::IsPolyline() const {
    const RkgCurve* const curve = GetCurve();
    return curve != nullptr && curve->IsOfType(RkgTypePolyline);
}

bool RkCurve::IsTrimmed() const {
    const RkWireEdge* const edge = HeldWireEdge();
    return edge != nullptr && !edge->IsIntervalUnset();
}

Interval& RkCurve::GetTrimInterval(Interval& out) const {
    const RkWireEdge* const edge = HeldWireEdge();
    if (edge == nullptr) {
        // Overwrites whatever the caller's interval held, so no earlier value passes for this
        // item's.
        out = Interval();
        return out;
    }
    return edge->GetInterval(out);
}

std::uint32_t RkCurve::Shrink() {
    return wireBody ? static_cast<std::uint32_t>(wireBody->TrimCurveToInterval(0)) : 200;
}

std::uint32_t RkCurve::Scale(double factor) {
    if (!wireBody) {
        return 200;
    }
    const double product = CurrentScale() * factor;
    if (std::fabs(product - 1.0) < 1e-12) {
        return 0;
    }
    return wireBody->Scale(product);
}

std::uint32_t RkCurve::Transform(const RkgAxis2Placement& placement, double scale) {
    return wireBody ? wireBody->Transform(placement, scale) : 200;
}

void RkCurve::SetNoSwapFlag(std::uint8_t flag) {
    // Without a body or context the flag is dropped; it is not kept for a body made later.
    if (wireBody && wireBody->TopoContext()) {
        wireBody->TopoContext()->SetNoSwapFlag(flag);
    }
}

std::uint32_t RkCurve::Write(void* argument) { return CallWriterEntry(kRkCurveWriter, this, argument); }

// ---- The legacy curve items

RkOldPolyLine::~RkOldPolyLine() = default;

RKG_DEFINE_KIND(RkOldPolyLine, kRkOldPolyLineType)

RKG_DEFINE_CLONE(RkOldPolyLine, RkRepresentationItem)

RkRepresentationItem* RkOldPolyLine::ShallowCopy() const { return new RkOldPolyLine(*this); }

void RkOldPolyLine::GetPoints(RkgArray<Point3>& points) const {
    // Cleared before the type test, so a missing curve or one of another type gives an empty array
    // and not the caller's old points.
    points.Clear();
    const RkgCurve* const curve = GetCurve();
    if (curve == nullptr || !curve->IsOfType(RkgTypePolyline)) {
        return;
    }
    // The points are copied as the polyline holds them, without the context's scale or the
    // trimming interval: an edge trimmed to part of a ten-point polyline still gives ten points.
    const RkgArray<Point3>& held = static_cast<const RkgPolyline*>(curve)->GetPoints();
    points.Reserve(held.size);
    for (std::uint32_t i = 0; i < held.size; ++i) {
        points.Append(held.data[i]);
    }
}

RkOldCompositeCurve::~RkOldCompositeCurve() = default;

// The class adds its own kind and copy functions to RkCurve. Copying through its own constructor
// keeps the type, where RkCurve's ShallowCopy would give a plain RkCurve.
RKG_DEFINE_KIND(RkOldCompositeCurve, kRkOldCompositeCurveType)

RKG_DEFINE_CLONE(RkOldCompositeCurve, RkRepresentationItem)

RkRepresentationItem* RkOldCompositeCurve::ShallowCopy() const { return new RkOldCompositeCurve(*this); }

// ---- RkCurveParameterization

RkCurveParameterization::RkCurveParameterization(const RkCurve& item) {
    // The holder is bound by reference, so no count is taken. The early returns below leave the
    // member defaults in place: null curve, default interval, null context.
    const RkgCountedPtr<RkSingleWireBody>& body = *item.SingleWireBody();
    if (!body) {
        return;
    }
    const RkWireEdge* const edge = static_cast<const RkSingleWireBody&>(*body).WireEdge().GetPointer();
    if (edge == nullptr) {
        return;
    }
    // Curve and context are plain pointers that keep nothing alive. They must not be used after
    // the item lets go of its edge or body, as SetCurve does, unless another holder keeps them.
    curve = edge->Curve().GetPointer();
    edge->GetInterval(interval);
    context = body->TopoContext().GetPointer();
}

// Read from the context at each call, so a scale changed after construction is seen here, while
// curve and interval stay as they were read.
double RkCurveParameterization::Scale() const { return context != nullptr ? context->GetScale() : 1.0; }
