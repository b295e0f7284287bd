/*
 * Copies, counts and hands over legacy CSG solids, which pair a tree root with an optional exact
 * or faceted result. Copy constructors clone the root, while the shallow copies of the two classes
 * with a result go through SharingSolidCopy and share root and result. The pure solid's shallow
 * copy uses its copy constructor, so its root is cloned even there. Moving the root out leaves a
 * solid that may still hold a result.
 */
#include "legacy/RkOldCsgSolid.h"

#include "base/RkTypeIds.h"

namespace {

constexpr std::uint32_t kPolyBrepModelPRCType = 237;

// A new solid of the source's class sharing its root and its result, with
// the source's item settings.
template <class Solid, class Item>
RkRepresentationItem* SharingSolidCopy(const Solid& source, Item* result) {
    // The constructor takes root and result but no item settings, which is why they are copied in
    // a second step. Either pointer may be null.
    auto* copy = new Solid(source.GetRoot(), result);
    RkRepresentationItem::CopyItemSettings(*copy, source);
    return copy;
}

}  // namespace

RkOldPureCsgSolid::RkOldPureCsgSolid(const RkOldPureCsgSolid& other)
    : RkOldSolidModel(other), root(other.root ? other.root->Clone() : nullptr) {}

RkOldPureCsgSolid::~RkOldPureCsgSolid() = default;

RKG_DEFINE_KIND(RkOldPureCsgSolid, kRkOldPureCsgSolidType)

std::uint32_t RkOldPureCsgSolid::GetPRCType() const { return 0; }

std::uint32_t RkOldPureCsgSolid::EntityCount() const { return root ? 1 : 0; }

RKG_DEFINE_CLONE(RkOldPureCsgSolid, RkRepresentationItem)

RkRepresentationItem* RkOldPureCsgSolid::ShallowCopy() const { return new RkOldPureCsgSolid(*this); }

// Detaching empties the root, so a second call finds nothing to move and returns 0 without
// touching the item.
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

RKG_DEFINE_KIND(RkOldCsgSolid, kRkOldCsgSolidType)

std::uint32_t RkOldCsgSolid::GetPRCType() const { return kPrcType; }

// The condition groups as (root or result) ? 1 : 0, so a solid with both still counts as 1, not 2.
std::uint32_t RkOldCsgSolid::EntityCount() const { return GetRoot() != nullptr || brepItem ? 1 : 0; }

RKG_DEFINE_CLONE(RkOldCsgSolid, RkRepresentationItem)

RkRepresentationItem* RkOldCsgSolid::ShallowCopy() const { return SharingSolidCopy(*this, brepItem.GetPointer()); }

RkOldPureBrep* RkOldCsgSolid::GetBrepItem() const { return brepItem.GetPointer(); }

void RkOldCsgSolid::SetBrepItem(const RkgCountedPtr<RkOldPureBrep>& item) { brepItem = item; }

RkOldFacetedCsgSolid::RkOldFacetedCsgSolid(const RkOldFacetedCsgSolid& other)
    : RkOldPureCsgSolid(other), polyItem(palvex::detail::CopiedPolyItem(other.polyItem)) {}

RkOldFacetedCsgSolid::~RkOldFacetedCsgSolid() = default;

RKG_DEFINE_KIND(RkOldFacetedCsgSolid, kRkOldFacetedCsgSolidType)

std::uint32_t RkOldFacetedCsgSolid::GetPRCType() const { return kPolyBrepModelPRCType; }

std::uint32_t RkOldFacetedCsgSolid::EntityCount() const { return GetRoot() != nullptr || polyItem ? 1 : 0; }

RKG_DEFINE_CLONE(RkOldFacetedCsgSolid, RkRepresentationItem)

RkRepresentationItem* RkOldFacetedCsgSolid::ShallowCopy() const {
    return SharingSolidCopy(*this, polyItem.GetPointer());
}

RkOldPolyBrep* RkOldFacetedCsgSolid::GetPolyItem() const { return polyItem.GetPointer(); }

// A wrapper alone is not enough: one without poly data answers false, as does a missing wrapper.
bool RkOldFacetedCsgSolid::HasPolyData() const { return polyItem && polyItem->GetPolyData() != nullptr; }

void RkOldFacetedCsgSolid::SetPolyItem(const RkgCountedPtr<RkOldPolyBrep>& item) { polyItem = item; }

RkOldPureBrep* GetPureBrep(const RkOldCsgSolid& solid) { return solid.GetBrepItem(); }
