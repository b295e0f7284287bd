#include "legacy/RkOldSolidModel.h"

#include "base/RkTypeIds.h"
#include "topology/RkBrepData.h"

namespace {

constexpr std::uint32_t kNotSupported = 0xFFFFFFFF;
constexpr std::uint32_t kBrepModelPRCType = 232;
constexpr std::uint32_t kPolyBrepModelPRCType = 237;

// The data's face count; without data, the stored tessellation's.
std::uint32_t BrepFaceCount(const RkgCountedPtr<RkOldPureBrep>& item) {
    if (!item) {
        return 0;
    }
    if (const RkBrepData* const data = item->GetBrepData(); data != nullptr) {
        return data->FaceCount();
    }
    return item->GetStoredTessellation() ? item->GetStoredTessellation()->GetFaceCount() : 0;
}

std::uint32_t PolyEntityCount(const RkgCountedPtr<RkOldPolyBrep>& item) { return item ? item->EntityCount() : 0; }

std::uint32_t CollectPolyItem(const RkgCountedPtr<RkOldPolyBrep>& item, RkgArray<RkOldPolyBrep*>& items) {
    items.Clear();
    items.Reserve(1);
    if (item) {
        items.Append(item.GetPointer());
    }
    return 0;
}

}  // namespace

namespace palvex::detail {

RkgCountedPtr<RkOldPureBrep> CopiedBrepItem(const RkgCountedPtr<RkOldPureBrep>& source) {
    // Every legacy B-rep item's copy is a deep one of its own class.
    return source ? RkgCountedPtr<RkOldPureBrep>(static_cast<RkOldPureBrep*>(source->Clone()))
                  : RkgCountedPtr<RkOldPureBrep>();
}

RkgCountedPtr<RkOldPolyBrep> CopiedPolyItem(const RkgCountedPtr<RkOldPolyBrep>& source) {
    if (source && GetDeepCopyPolyBrep() != 0) {
        return RkgCountedPtr<RkOldPolyBrep>(new RkOldPolyBrep(*source));
    }
    return source;
}

}  // namespace palvex::detail

// Solid model.

RkOldSolidModel::~RkOldSolidModel() = default;

std::uint32_t RkOldSolidModel::GetType() const { return kRkOldSolidModelType; }

bool RkOldSolidModel::IsOfType(std::uint32_t type) const {
    return type == kRkOldSolidModelType || RkRepresentationItem::IsOfType(type);
}

std::uint32_t RkOldSolidModel::GetPRCType() const { return kBrepModelPRCType; }

RkRepresentationItem* RkOldSolidModel::Clone() const { return new RkOldSolidModel(*this); }

RkRepresentationItem* RkOldSolidModel::ShallowCopy() const { return new RkOldSolidModel(*this); }

RkRepresentationItem* RkOldSolidModel::ForwardTarget() const {
    if (RkOldPureBrep* brep = GetBrepItem()) {
        return brep;
    }
    return GetPolyItem();
}

std::uint32_t RkOldSolidModel::SetBaseTessData(RkBaseTessData* tessellation) {
    RkRepresentationItem* target = ForwardTarget();
    return target != nullptr ? target->SetBaseTessData(tessellation) : kNotSupported;
}

std::uint32_t RkOldSolidModel::RemoveBaseTessData() {
    RkRepresentationItem* target = ForwardTarget();
    return target != nullptr ? target->RemoveBaseTessData() : kNotSupported;
}

RkBaseTessData* RkOldSolidModel::BaseTessData() const {
    const RkRepresentationItem* target = ForwardTarget();
    return target != nullptr ? target->BaseTessData() : nullptr;
}

RkOldPureBrep* RkOldSolidModel::GetBrepItem() const { return nullptr; }

RkOldPolyBrep* RkOldSolidModel::GetPolyItem() const { return nullptr; }

bool RkOldSolidModel::HasPolyData() const { return false; }

void RkOldSolidModel::SetBrepItem(const RkgCountedPtr<RkOldPureBrep>& /*item*/) {}

void RkOldSolidModel::SetPolyItem(const RkgCountedPtr<RkOldPolyBrep>& /*item*/) {}

// Manifold solid B-rep.

RkOldManifoldSolidBrep::RkOldManifoldSolidBrep(const RkOldManifoldSolidBrep& other)
    : RkOldSolidModel(other), brepItem(palvex::detail::CopiedBrepItem(other.brepItem)) {}

RkOldManifoldSolidBrep::~RkOldManifoldSolidBrep() = default;

std::uint32_t RkOldManifoldSolidBrep::GetType() const { return kRkOldManifoldSolidBrepType; }

bool RkOldManifoldSolidBrep::IsOfType(std::uint32_t type) const {
    return type == kRkOldManifoldSolidBrepType || RkOldSolidModel::IsOfType(type);
}

std::uint32_t RkOldManifoldSolidBrep::EntityCount() const { return BrepFaceCount(brepItem); }

RkRepresentationItem* RkOldManifoldSolidBrep::Clone() const { return new RkOldManifoldSolidBrep(*this); }

RkRepresentationItem* RkOldManifoldSolidBrep::ShallowCopy() const {
    return palvex::detail::SharingCopy(*this, brepItem.GetPointer(), &RkOldManifoldSolidBrep::SetBrepItem);
}

RkOldPureBrep* RkOldManifoldSolidBrep::GetBrepItem() const { return brepItem.GetPointer(); }

void RkOldManifoldSolidBrep::SetBrepItem(const RkgCountedPtr<RkOldPureBrep>& item) { brepItem = item; }

// Faceted solid B-rep.

RkOldFacetedSolidBrep::RkOldFacetedSolidBrep(const RkOldFacetedSolidBrep& other)
    : RkOldSolidModel(other), polyItem(palvex::detail::CopiedPolyItem(other.polyItem)) {}

RkOldFacetedSolidBrep::~RkOldFacetedSolidBrep() = default;

std::uint32_t RkOldFacetedSolidBrep::GetType() const { return kRkOldFacetedSolidBrepType; }

bool RkOldFacetedSolidBrep::IsOfType(std::uint32_t type) const {
    return type == kRkOldFacetedSolidBrepType || RkOldSolidModel::IsOfType(type);
}

std::uint32_t RkOldFacetedSolidBrep::GetPRCType() const { return kPolyBrepModelPRCType; }

std::uint32_t RkOldFacetedSolidBrep::EntityCount() const { return PolyEntityCount(polyItem); }

RkRepresentationItem* RkOldFacetedSolidBrep::Clone() const { return new RkOldFacetedSolidBrep(*this); }

RkRepresentationItem* RkOldFacetedSolidBrep::ShallowCopy() const {
    return palvex::detail::SharingCopy(*this, polyItem.GetPointer(), &RkOldFacetedSolidBrep::SetPolyItem);
}

RkOldPolyBrep* RkOldFacetedSolidBrep::GetPolyItem() const { return polyItem.GetPointer(); }

void RkOldFacetedSolidBrep::SetPolyItem(const RkgCountedPtr<RkOldPolyBrep>& item) { polyItem = item; }

std::uint32_t RkOldFacetedSolidBrep::GetPolyItems(RkgArray<RkOldPolyBrep*>& items) {
    return CollectPolyItem(polyItem, items);
}

// Surface models.

RkOldSurfaceModel::~RkOldSurfaceModel() = default;

std::uint32_t RkOldSurfaceModel::GetType() const { return kRkOldSurfaceModelType; }

bool RkOldSurfaceModel::IsOfType(std::uint32_t type) const {
    return type == kRkOldSurfaceModelType || RkRepresentationItem::IsOfType(type);
}

RkOldShellBasedSurfaceModel::RkOldShellBasedSurfaceModel(const RkOldShellBasedSurfaceModel& other)
    : RkOldSurfaceModel(other), brepItem(palvex::detail::CopiedBrepItem(other.brepItem)) {}

RkOldShellBasedSurfaceModel::~RkOldShellBasedSurfaceModel() = default;

std::uint32_t RkOldShellBasedSurfaceModel::GetType() const { return kRkOldShellBasedSurfaceModelType; }

bool RkOldShellBasedSurfaceModel::IsOfType(std::uint32_t type) const {
    return type == kRkOldShellBasedSurfaceModelType || RkOldSurfaceModel::IsOfType(type);
}

std::uint32_t RkOldShellBasedSurfaceModel::EntityCount() const { return BrepFaceCount(brepItem); }

RkRepresentationItem* RkOldShellBasedSurfaceModel::Clone() const { return new RkOldShellBasedSurfaceModel(*this); }

RkRepresentationItem* RkOldShellBasedSurfaceModel::ShallowCopy() const {
    return palvex::detail::SharingCopy(*this, brepItem.GetPointer(), &RkOldShellBasedSurfaceModel::SetBrepItem);
}

RkOldPureBrep* RkOldShellBasedSurfaceModel::GetBrepItem() const { return brepItem.GetPointer(); }

void RkOldShellBasedSurfaceModel::SetBrepItem(const RkgCountedPtr<RkOldPureBrep>& item) { brepItem = item; }

RkOldFacetedSurface::RkOldFacetedSurface(const RkOldFacetedSurface& other)
    : RkOldSurfaceModel(other), polyItem(palvex::detail::CopiedPolyItem(other.polyItem)) {}

RkOldFacetedSurface::~RkOldFacetedSurface() = default;

std::uint32_t RkOldFacetedSurface::GetType() const { return kRkOldFacetedSurfaceType; }

bool RkOldFacetedSurface::IsOfType(std::uint32_t type) const {
    return type == kRkOldFacetedSurfaceType || RkOldSurfaceModel::IsOfType(type);
}

std::uint32_t RkOldFacetedSurface::GetPRCType() const { return kPolyBrepModelPRCType; }

std::uint32_t RkOldFacetedSurface::EntityCount() const { return PolyEntityCount(polyItem); }

RkRepresentationItem* RkOldFacetedSurface::Clone() const { return new RkOldFacetedSurface(*this); }

RkRepresentationItem* RkOldFacetedSurface::ShallowCopy() const {
    return palvex::detail::SharingCopy(*this, polyItem.GetPointer(), &RkOldFacetedSurface::SetPolyItem);
}

RkOldPolyBrep* RkOldFacetedSurface::GetPolyItem() const { return polyItem.GetPointer(); }

void RkOldFacetedSurface::SetPolyItem(const RkgCountedPtr<RkOldPolyBrep>& item) { polyItem = item; }

std::uint32_t RkOldFacetedSurface::GetPolyItems(RkgArray<RkOldPolyBrep*>& items) {
    return CollectPolyItem(polyItem, items);
}
