/*
 * Wraps one counted legacy item, exact or faceted, in a solid or surface model. The base model
 * answers null from both item getters, and each concrete model overrides the getter and setter of
 * the kind it holds. Tessellation calls are written once in the base and reach the held item
 * through those virtual getters. Copying takes two paths: the copy constructors go through
 * CopiedBrepItem or CopiedPolyItem, while the concrete models' ShallowCopy goes through
 * SharingCopy and keeps the same item.
 */
#include "legacy/RkOldSolidModel.h"

#include "base/RkTypeIds.h"
#include "topology/RkBrepData.h"

namespace {

// Answered by the tessellation setter and remover when the model holds no item to forward to.
constexpr std::uint32_t kNotSupported = 0xFFFFFFFF;
constexpr std::uint32_t kBrepModelPRCType = 232;
// The two faceted models override GetPRCType to answer this; the B-rep and shell models inherit
// 232 from the solid model.
constexpr std::uint32_t kPolyBrepModelPRCType = 237;

// The data's face count; without data, the stored tessellation's.
std::uint32_t BrepFaceCount(const RkgCountedPtr<RkOldPureBrep>& item) {
    if (!item) {
        return 0;
    }
    // Data takes precedence even when it has no faces: an item with empty data and a tessellation
    // of 12 faces counts 0, and the same item without data counts 12.
    if (const RkBrepData* const data = item->GetBrepData(); data != nullptr) {
        return data->FaceCount();
    }
    return item->GetStoredTessellation() ? item->GetStoredTessellation()->GetFaceCount() : 0;
}

std::uint32_t PolyEntityCount(const RkgCountedPtr<RkOldPolyBrep>& item) { return item ? item->EntityCount() : 0; }

std::uint32_t CollectPolyItem(const RkgCountedPtr<RkOldPolyBrep>& item, RkgArray<RkOldPolyBrep*>& items) {
    // Earlier contents of the caller's array are dropped even when there is no item. The entry is
    // a plain pointer that adds no reference, so it is good while something still holds the item.
    items.Clear();
    items.Reserve(1);
    if (item) {
        items.Append(item.GetPointer());
    }
    return 0;
}

}  // namespace

namespace palvex::detail {

// The cast relies on Clone returning an object derived from RkOldPureBrep. Clone is virtual, so a
// held RkOldTrimmedSurface comes back as an RkOldTrimmedSurface and not as a bare B-rep.
RkgCountedPtr<RkOldPureBrep> CopiedBrepItem(const RkgCountedPtr<RkOldPureBrep>& source) {
    // Every legacy B-rep item's copy is a deep one of its own class.
    return source ? RkgCountedPtr<RkOldPureBrep>(static_cast<RkOldPureBrep*>(source->Clone()))
                  : RkgCountedPtr<RkOldPureBrep>();
}

RkgCountedPtr<RkOldPolyBrep> CopiedPolyItem(const RkgCountedPtr<RkOldPolyBrep>& source) {
    // The setting is read at each copy, so changing it affects later copies and not those already
    // made. A null source falls through and is returned as null.
    if (source && GetDeepCopyPolyBrep() != 0) {
        return RkgCountedPtr<RkOldPolyBrep>(new RkOldPolyBrep(*source));
    }
    return source;
}

}  // namespace palvex::detail

// Solid model.

RkOldSolidModel::~RkOldSolidModel() = default;

RKG_DEFINE_KIND(RkOldSolidModel, kRkOldSolidModelType)

std::uint32_t RkOldSolidModel::GetPRCType() const { return kBrepModelPRCType; }

RKG_DEFINE_CLONE(RkOldSolidModel, RkRepresentationItem)

RkRepresentationItem* RkOldSolidModel::ShallowCopy() const { return new RkOldSolidModel(*this); }

// The getters are virtual, so the base finds whatever item the concrete model holds. The exact
// item wins if both are present, and null means there is nothing to forward to.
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

// A setter for the kind a model does not hold ends here and drops the item without an error.
// Calling SetBrepItem on a faceted solid, for example, leaves it unchanged.
void RkOldSolidModel::SetBrepItem(const RkgCountedPtr<RkOldPureBrep>& /*item*/) {}

void RkOldSolidModel::SetPolyItem(const RkgCountedPtr<RkOldPolyBrep>& /*item*/) {}

// Manifold solid B-rep.

RkOldManifoldSolidBrep::RkOldManifoldSolidBrep(const RkOldManifoldSolidBrep& other)
    : RkOldSolidModel(other), brepItem(palvex::detail::CopiedBrepItem(other.brepItem)) {}

RkOldManifoldSolidBrep::~RkOldManifoldSolidBrep() = default;

RKG_DEFINE_KIND(RkOldManifoldSolidBrep, kRkOldManifoldSolidBrepType)

std::uint32_t RkOldManifoldSolidBrep::EntityCount() const { return BrepFaceCount(brepItem); }

RKG_DEFINE_CLONE(RkOldManifoldSolidBrep, RkRepresentationItem)

RkRepresentationItem* RkOldManifoldSolidBrep::ShallowCopy() const {
    // Source and copy end up holding the same B-rep item, so a change made through one shows in
    // the other. Naming this class's own override of the setter matters: SharingCopy deduces the
    // model class from both the source and the setter, and the two must agree.
    return palvex::detail::SharingCopy(*this, brepItem.GetPointer(), &RkOldManifoldSolidBrep::SetBrepItem);
}

RkOldPureBrep* RkOldManifoldSolidBrep::GetBrepItem() const { return brepItem.GetPointer(); }

// The model adds a reference to the item and lets go of the previous one. The owner recorded in
// the B-rep data is still the item, not the model.
void RkOldManifoldSolidBrep::SetBrepItem(const RkgCountedPtr<RkOldPureBrep>& item) { brepItem = item; }

// Faceted solid B-rep.

RkOldFacetedSolidBrep::RkOldFacetedSolidBrep(const RkOldFacetedSolidBrep& other)
    : RkOldSolidModel(other), polyItem(palvex::detail::CopiedPolyItem(other.polyItem)) {}

RkOldFacetedSolidBrep::~RkOldFacetedSolidBrep() = default;

RKG_DEFINE_KIND(RkOldFacetedSolidBrep, kRkOldFacetedSolidBrepType)

std::uint32_t RkOldFacetedSolidBrep::GetPRCType() const { return kPolyBrepModelPRCType; }

std::uint32_t RkOldFacetedSolidBrep::EntityCount() const { return PolyEntityCount(polyItem); }

RKG_DEFINE_CLONE(RkOldFacetedSolidBrep, RkRepresentationItem)

RkRepresentationItem* RkOldFacetedSolidBrep::ShallowCopy() const {
    // Shares the faceted item whatever GetDeepCopyPolyBrep says; that setting matters to the copy
    // constructor.
    return palvex::detail::SharingCopy(*this, polyItem.GetPointer(), &RkOldFacetedSolidBrep::SetPolyItem);
}

RkOldPolyBrep* RkOldFacetedSolidBrep::GetPolyItem() const { return polyItem.GetPointer(); }

void RkOldFacetedSolidBrep::SetPolyItem(const RkgCountedPtr<RkOldPolyBrep>& item) { polyItem = item; }

std::uint32_t RkOldFacetedSolidBrep::GetPolyItems(RkgArray<RkOldPolyBrep*>& items) {
    return CollectPolyItem(polyItem, items);
}

// Surface models.

RkOldSurfaceModel::~RkOldSurfaceModel() = default;

RKG_DEFINE_KIND(RkOldSurfaceModel, kRkOldSurfaceModelType)

RkOldShellBasedSurfaceModel::RkOldShellBasedSurfaceModel(const RkOldShellBasedSurfaceModel& other)
    : RkOldSurfaceModel(other), brepItem(palvex::detail::CopiedBrepItem(other.brepItem)) {}

RkOldShellBasedSurfaceModel::~RkOldShellBasedSurfaceModel() = default;

RKG_DEFINE_KIND(RkOldShellBasedSurfaceModel, kRkOldShellBasedSurfaceModelType)

std::uint32_t RkOldShellBasedSurfaceModel::EntityCount() const { return BrepFaceCount(brepItem); }

RKG_DEFINE_CLONE(RkOldShellBasedSurfaceModel, RkRepresentationItem)

RkRepresentationItem* RkOldShellBasedSurfaceModel::ShallowCopy() const {
    return palvex::detail::SharingCopy(*this, brepItem.GetPointer(), &RkOldShellBasedSurfaceModel::SetBrepItem);
}

// This override is what lets the inherited tessellation calls reach the shell model's item.
RkOldPureBrep* RkOldShellBasedSurfaceModel::GetBrepItem() const { return brepItem.GetPointer(); }

void RkOldShellBasedSurfaceModel::SetBrepItem(const RkgCountedPtr<RkOldPureBrep>& item) { brepItem = item; }

RkOldFacetedSurface::RkOldFacetedSurface(const RkOldFacetedSurface& other)
    : RkOldSurfaceModel(other), polyItem(palvex::detail::CopiedPolyItem(other.polyItem)) {}

RkOldFacetedSurface::~RkOldFacetedSurface() = default;

RKG_DEFINE_KIND(RkOldFacetedSurface, kRkOldFacetedSurfaceType)

std::uint32_t RkOldFacetedSurface::GetPRCType() const { return kPolyBrepModelPRCType; }

std::uint32_t RkOldFacetedSurface::EntityCount() const { return PolyEntityCount(polyItem); }

RKG_DEFINE_CLONE(RkOldFacetedSurface, RkRepresentationItem)

RkRepresentationItem* RkOldFacetedSurface::ShallowCopy() const {
    return palvex::detail::SharingCopy(*this, polyItem.GetPointer(), &RkOldFacetedSurface::SetPolyItem);
}

// RkPolyBrepModel::CreateFromLegacyItem takes the mesh and stored tessellation from this item, and
// returns 200 when it is null.
RkOldPolyBrep* RkOldFacetedSurface::GetPolyItem() const { return polyItem.GetPointer(); }

void RkOldFacetedSurface::SetPolyItem(const RkgCountedPtr<RkOldPolyBrep>& item) { polyItem = item; }

std::uint32_t RkOldFacetedSurface::GetPolyItems(RkgArray<RkOldPolyBrep*>& items) {
    return CollectPolyItem(polyItem, items);
}
