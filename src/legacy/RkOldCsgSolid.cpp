#include "legacy/RkOldCsgSolid.h"

#include "base/RkTypeIds.h"

namespace {

constexpr std::uint32_t kPolyBrepModelPRCType = 237;

// A new solid of the source's class sharing its root and its result, with
// the source's item settings.
template <class Solid, class Item>
RkRepresentationItem* SharingSolidCopy(const Solid& source, Item* result) {
    auto* copy = new Solid(source.GetRoot(), result);
    RkRepresentationItem::CopyItemSettings(*copy, source);
    return copy;
}

}  // namespace

RkOldPureCsgSolid::RkOldPureCsgSolid(const RkOldPureCsgSolid& other)
    : RkOldSolidModel(other), root(other.root ? other.root->Clone() : nullptr) {}

RkOldPureCsgSolid::~RkOldPureCsgSolid() = default;

std::uint32_t RkOldPureCsgSolid::GetType() const { return kRkOldPureCsgSolidType; }

bool RkOldPureCsgSolid::IsOfType(std::uint32_t type) const {
    return type == kRkOldPureCsgSolidType || RkOldSolidModel::IsOfType(type);
}

std::uint32_t RkOldPureCsgSolid::GetPRCType() const { return 0; }

std::uint32_t RkOldPureCsgSolid::EntityCount() const { return root ? 1 : 0; }

RkRepresentationItem* RkOldPureCsgSolid::Clone() const { return new RkOldPureCsgSolid(*this); }

RkRepresentationItem* RkOldPureCsgSolid::ShallowCopy() const { return new RkOldPureCsgSolid(*this); }

std::uint32_t RkOldPureCsgSolid::MoveRootTo(RkRepresentationItem& item) {
    if (!root) {
        return 0;
    }
    // Count 0: the record adopts the root itself rather than a copy.
    return item.SetSourceEntity(root.Detach());
}

RkOldCsgSolid::RkOldCsgSolid(const RkOldCsgSolid& other)
    : RkOldPureCsgSolid(other), brepItem(palvex::detail::CopiedBrepItem(other.brepItem)) {}

RkOldCsgSolid::~RkOldCsgSolid() = default;

std::uint32_t RkOldCsgSolid::GetType() const { return kRkOldCsgSolidType; }

bool RkOldCsgSolid::IsOfType(std::uint32_t type) const {
    return type == kRkOldCsgSolidType || RkOldPureCsgSolid::IsOfType(type);
}

std::uint32_t RkOldCsgSolid::GetPRCType() const { return kPrcType; }

std::uint32_t RkOldCsgSolid::EntityCount() const { return GetRoot() != nullptr || brepItem ? 1 : 0; }

RkRepresentationItem* RkOldCsgSolid::Clone() const { return new RkOldCsgSolid(*this); }

RkRepresentationItem* RkOldCsgSolid::ShallowCopy() const { return SharingSolidCopy(*this, brepItem.GetPointer()); }

RkOldPureBrep* RkOldCsgSolid::GetBrepItem() const { return brepItem.GetPointer(); }

void RkOldCsgSolid::SetBrepItem(const RkgCountedPtr<RkOldPureBrep>& item) { brepItem = item; }

RkOldFacetedCsgSolid::RkOldFacetedCsgSolid(const RkOldFacetedCsgSolid& other)
    : RkOldPureCsgSolid(other), polyItem(palvex::detail::CopiedPolyItem(other.polyItem)) {}

RkOldFacetedCsgSolid::~RkOldFacetedCsgSolid() = default;

std::uint32_t RkOldFacetedCsgSolid::GetType() const { return kRkOldFacetedCsgSolidType; }

bool RkOldFacetedCsgSolid::IsOfType(std::uint32_t type) const {
    return type == kRkOldFacetedCsgSolidType || RkOldPureCsgSolid::IsOfType(type);
}

std::uint32_t RkOldFacetedCsgSolid::GetPRCType() const { return kPolyBrepModelPRCType; }

std::uint32_t RkOldFacetedCsgSolid::EntityCount() const { return GetRoot() != nullptr || polyItem ? 1 : 0; }

RkRepresentationItem* RkOldFacetedCsgSolid::Clone() const { return new RkOldFacetedCsgSolid(*this); }

RkRepresentationItem* RkOldFacetedCsgSolid::ShallowCopy() const {
    return SharingSolidCopy(*this, polyItem.GetPointer());
}

RkOldPolyBrep* RkOldFacetedCsgSolid::GetPolyItem() const { return polyItem.GetPointer(); }

bool RkOldFacetedCsgSolid::HasPolyData() const { return polyItem && polyItem->GetPolyData() != nullptr; }

void RkOldFacetedCsgSolid::SetPolyItem(const RkgCountedPtr<RkOldPolyBrep>& item) { polyItem = item; }

RkOldPureBrep* GetPureBrep(const RkOldCsgSolid& solid) { return solid.GetBrepItem(); }
