/*
 * Implements the reference a feature keeps to a representation item, along with the test that
 * decides which items may be referred to. The reference answers type questions with its item's
 * type, so it needs an item before it can be asked. Copies share the item, and only DeepClone
 * duplicates it. MakeReferenceGeometry applies the acceptance test, whereas the constructors take
 * what they are given.
 */
#include "geometry/features/RkFeatureReferenceGeometry.h"


#include "rkgeom/core/RkStrongAssertFailed.h"
#include "rkgeom/core/RkgKind.h"

namespace {

// Tested through IsOfType, so an item of a derived kind is accepted as well. These kinds set the
// solid mark; the next list is accepted without it.
constexpr std::uint32_t kSolidKinds[] = {1000025, 1000027, 1000065};
constexpr std::uint32_t kOtherKinds[] = {1000051, 1000052, 1000053, 1000062, 1000054, 1000067};
constexpr std::uint32_t kFaceKind = 1000009;

// The dereference below relies on RaiseStrongAssert not returning.
const RkRepresentationItem& RequireItem(const RkgCountedPtr<RkRepresentationItem>& item) {
    if (item.GetPointer() == nullptr) {
        RaiseStrongAssert();
    }
    return *item.GetPointer();
}

}  // namespace

RkFeatureReferenceGeometry::RkFeatureReferenceGeometry(RkgCountedPtr<RkRepresentationItem> item)
    : Item(item) {}

RkFeatureReferenceGeometry::RkFeatureReferenceGeometry(const RkFeatureReferenceGeometry& other)
    : RkMemoryManageableObject(other), Item(other.Item), TopologyReference(other.TopologyReference) {
    // A new object has no holders yet, so its count must start at 0 whatever the base copy carried
    // over.
    SetReferenceCount(0);
}

RkFeatureReferenceGeometry::~RkFeatureReferenceGeometry() = default;

// This is the item's type and not one of the reference's own, so a reference cannot be told from
// its item by type id.
std::uint32_t RkFeatureReferenceGeometry::GetType() const { return RequireItem(Item).GetType(); }

bool RkFeatureReferenceGeometry::IsOfType(std::uint32_t type) const { return RequireItem(Item).IsOfType(type); }

std::uint32_t RkFeatureReferenceGeometry::GetPRCType() const { return 0; }

RKG_DEFINE_CLONE(RkFeatureReferenceGeometry, RkFeatureReferenceGeometry)

RkFeatureReferenceGeometry* RkFeatureReferenceGeometry::Duplicate() const {
    return new RkFeatureReferenceGeometry(*this);
}

// Without an item there is nothing to clone and the plain copy keeps the topology reference; with
// one, the result starts with an empty topology reference.
RkFeatureReferenceGeometry* RkFeatureReferenceGeometry::DeepClone() const {
    if (Item.GetPointer() == nullptr) {
        return new RkFeatureReferenceGeometry(*this);
    }
    return new RkFeatureReferenceGeometry(RkgCountedPtr<RkRepresentationItem>(Item->Clone()));
}

// Gives the indices whatever their kind; IsFaceReference tells whether they refer to faces. The
// pointer belongs to the topology reference and lasts no longer than it.
const std::uint32_t* RkFeatureReferenceGeometry::GetFaceIndices(std::uint32_t& count) const {
    const RkgArray<std::uint32_t>& indices = TopologyReference.Indices();
    count = indices.size;
    return indices.size == 0 ? nullptr : indices.data;
}

std::uint32_t RkFeatureReferenceGeometry::CollectFaces(RkgArray<void*>& /*faces*/,
                                                       RkgArray<void*>& /*owners*/) const {
    return 0;
}

bool RkFeatureReferenceGeometry::IsFaceReference() const noexcept {
    return TopologyReference.GetItemKind() == kFaceKind && TopologyReference.Indices().size != 0;
}

RkFeatureReferenceGeometry* NewReferenceGeometry(std::uint8_t /*unused*/) {
    // The class allocator answers null when out of memory.
    return new RkFeatureReferenceGeometry();
}

// The solid mark is required by the test but not used here. A counted pointer that holds null is
// refused by the test too.
RkFeatureReferenceGeometry* MakeReferenceGeometry(const RkgCountedPtr<RkRepresentationItem>* item) {
    std::uint8_t isSolid = 0;
    if (item == nullptr || !IsAcceptedResultItem(item, isSolid)) {
        return nullptr;
    }
    return new RkFeatureReferenceGeometry(*item);
}

bool IsAcceptedResultItem(const RkgCountedPtr<RkRepresentationItem>* item, std::uint8_t& isSolid) {
    if (item == nullptr || item->GetPointer() == nullptr) {
        return false;
    }
    const RkRepresentationItem& object = *item->GetPointer();
    // Cleared only once there is an object, so a refused object leaves 0 while a missing one
    // leaves the caller's value.
    isSolid = 0;
    // Solid kinds are tried first, so an item that matched both lists would be marked as solid.
    for (const std::uint32_t kind : kSolidKinds) {
        if (object.IsOfType(kind)) {
            isSolid = 1;
            return true;
        }
    }
    for (const std::uint32_t kind : kOtherKinds) {
        if (object.IsOfType(kind)) {
            return true;
        }
    }
    return false;
}
