#include "geometry/RkCurve.h"

#include "base/RkTypeIds.h"
#include "plugins/writers/WriterEntryTable.h"

namespace {

constexpr std::uint32_t kCurvePRCType = 233;

}  // namespace

RkCurve::RkCurve(RkgCurve* curve) : underlyingCurve(curve) {}

RkCurve::RkCurve(const RkCurve& other) : RkRepresentationItem(other), underlyingCurve(other.underlyingCurve) {}

RkCurve::~RkCurve() {
    // The body may outlive the curve in its context's list.
    if (wireBody && wireBody->GetOwner() == this) {
        wireBody->SetOwner(nullptr);
    }
}

std::uint32_t RkCurve::GetType() const { return kRkCurveType; }

bool RkCurve::IsOfType(std::uint32_t type) const {
    return type == kRkCurveType || RkRepresentationItem::IsOfType(type);
}

std::uint32_t RkCurve::GetPRCType() const { return kCurvePRCType; }

bool RkCurve::IsEmpty() const { return !underlyingCurve; }

RkRepresentationItem* RkCurve::Clone() const { return new RkCurve(*this); }

RkRepresentationItem* RkCurve::ShallowCopy() const { return new RkCurve(*this); }

std::uint32_t RkCurve::SetBaseTessData(RkBaseTessData* tessellation) {
    return palvex::detail::OfferBaseTessData(baseTessellation, tessellation, kRk3DWireTessDataType, true);
}

std::uint32_t RkCurve::RemoveBaseTessData() { return palvex::detail::ReleaseBaseTessData(baseTessellation, true); }

RkBaseTessData* RkCurve::BaseTessData() const { return baseTessellation.GetPointer(); }

std::uint32_t RkCurve::Write(void* argument) { return CallWriterEntry(kRkCurveWriter, this, argument); }
