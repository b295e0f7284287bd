#pragma once
// What a feature keeps in its item and result references: one representation
// item of the feature-based entity and, optionally, topological items inside
// it.

#include <cstdint>

#include "base/RkMemoryManageableObject.h"
#include "base/RkReferenceOnTopoItem.h"
#include "geometry/RkRepresentationItem.h"
#include "geometry/features/RkFeatureOwnedArrays.h"
#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/core/RkgDefs.h"
#include "rkgeom/core/RkgOwnedPtr.h"

class PALVEX_API RkFeatureReferenceGeometry : public RkMemoryManageableObject {
public:
    // No item; a reference to no topological item.
    RkFeatureReferenceGeometry() noexcept = default;
    explicit RkFeatureReferenceGeometry(RkgCountedPtr<RkRepresentationItem> item);
    // The item shared, the topology reference copied.
    RkFeatureReferenceGeometry(const RkFeatureReferenceGeometry& other);
    RkFeatureReferenceGeometry& operator=(const RkFeatureReferenceGeometry&) = delete;
    ~RkFeatureReferenceGeometry() override;

    // The item's; a null item raises RkStrongAssertFailed.
    std::uint32_t GetType() const override;
    bool IsOfType(std::uint32_t type) const override;
    // 0.
    std::uint32_t GetPRCType() const override;
    // New objects (count 0): Clone and Duplicate share the item; DeepClone
    // holds a clone of it with no topology reference.
    virtual RkFeatureReferenceGeometry* Clone() const;
    virtual RkFeatureReferenceGeometry* Duplicate() const;
    virtual RkFeatureReferenceGeometry* DeepClone() const;

    // The indices of the topology reference: `count` receives their number;
    // null when there are none.
    const std::uint32_t* GetFaceIndices(std::uint32_t& count) const;
    // Adds nothing; 0.
    std::uint32_t CollectFaces(RkgArray<void*>& faces, RkgArray<void*>& owners) const;
    // Kind RkFace and at least one index.
    bool IsFaceReference() const noexcept;

    RkgCountedPtr<RkRepresentationItem> Item;
    RkReferenceOnTopoItem TopologyReference;
};

// A new default reference geometry, for the reader; null when out of memory.
PALVEX_API RkFeatureReferenceGeometry* NewReferenceGeometry(std::uint8_t unused);
// A new reference geometry (count 0) to an accepted item; null for no item or
// one that is refused.
PALVEX_API RkFeatureReferenceGeometry* MakeReferenceGeometry(const RkgCountedPtr<RkRepresentationItem>* item);
// Whether the item may be a feature's result: points, curves, surfaces,
// frames, sets and, marked as solids, legacy solids and surfaces and B-rep
// models. `isSolid` is left alone when there is no item.
PALVEX_API bool IsAcceptedResultItem(const RkgCountedPtr<RkRepresentationItem>* item, std::uint8_t& isSolid);

// An owner copies a reference through its Clone (same item, copied topology
// reference).
template <>
struct RkgOwnedCopy<RkFeatureReferenceGeometry> {
    static RkFeatureReferenceGeometry* Copy(const RkFeatureReferenceGeometry& source) { return source.Clone(); }
};
template <>
struct RkgArrayStorage<RkgOwnedPtr<RkFeatureReferenceGeometry>>
    : palvex::detail::OwnedCloneStorage<RkFeatureReferenceGeometry> {};
