#pragma once
// The legacy CSG solids: a CSG tree root, alone or with the exact or faceted
// result the source system computed from it.
// Members on other floors (see docs/layout.md): RkOldCsgSolid in serialization/items; RkOldFacetedCsgSolid in
//   serialization/items; RkOldPureCsgSolid in serialization/items.

#include <cstdint>

#include "geometry/features/RkCsgSelect.h"
#include "legacy/RkOldSolidModel.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/core/RkgDefs.h"
#include "rkgeom/core/RkgKind.h"

// The root of the tree is any CSG operand (a replica too); copies clone it,
// so the tree below is copied as each node's Clone says. The creations of
// the current items can take it away.
class PALVEX_API RkOldPureCsgSolid : public RkOldSolidModel {
public:
    RkOldPureCsgSolid() noexcept = default;
    explicit RkOldPureCsgSolid(RkCsgBooleanOperand* root) : root(root) {}
    // The item part and the root's Clone.
    RkOldPureCsgSolid(const RkOldPureCsgSolid& other);
    ~RkOldPureCsgSolid() override;

    // 1000138, then the solid model chain; PRC 0.
    RKG_KIND(RkOldSolidModel);
    std::uint32_t GetPRCType() const override;
    // The CSG tree's native preparation, then the resulting item's as the
    // solid model's.
    std::uint32_t PrepareWritePRC(RkSerializationWriteContext& context) override;
    // 1 with a root, else 0.
    std::uint32_t EntityCount() const override;
    RkRepresentationItem* Clone() const override;
    RkRepresentationItem* ShallowCopy() const override;

    // Own format. The item preparation, the tree's, then the result's under
    // its own scale. Written as a CSG solid without result (1000105, the pure
    // CSG content, Boolean false), which reads back as one: the factory has
    // no row of its own for this class. The record is a CSG solid's, base
    // block included, so this class prepares, writes and reads its base
    // block as one (a PRC base content from 6300). The pure CSG content: the
    // solid content, Boolean has tree and its record. The read: 1, or 0 with
    // the status set.
    void PrepareSerialize(RkSerializationWriteContext& context) override;
    void Serialize(RkSerialization& stream) override;
    std::uint32_t Deserialize(RkDeserialization& stream) override;
    std::uint32_t SerializeContent(RkSerialization& stream);

    RkCsgBooleanOperand* GetRoot() const noexcept { return root.GetPointer(); }
    // Records the root as the item's source entity (key 10301) and leaves
    // the solid without one. Nothing without a root. 0.
    std::uint32_t MoveRootTo(RkRepresentationItem& item);

private:
    // The PRC type of the class the native record is read as: the solid's
    // own, or the CSG solid's for a class without PRC type.
    std::uint32_t RecordPrcType() const;

    RkgCountedPtr<RkCsgBooleanOperand> root;
};

class PALVEX_API RkOldCsgSolid : public RkOldPureCsgSolid {
public:
    static constexpr std::uint32_t kPrcType = 232;

    RkOldCsgSolid() noexcept = default;
    // Both shared (either may be null).
    RkOldCsgSolid(RkCsgBooleanOperand* root, RkOldPureBrep* result) : RkOldPureCsgSolid(root), brepItem(result) {}
    // The pure solid's copy and a deep copy of the result.
    RkOldCsgSolid(const RkOldCsgSolid& other);
    ~RkOldCsgSolid() override;

    // 1000105, then the pure CSG solid chain; PRC 232.
    RKG_KIND(RkOldPureCsgSolid);
    std::uint32_t GetPRCType() const override;
    // 1 with a root or a result, else 0.
    std::uint32_t EntityCount() const override;
    RkRepresentationItem* Clone() const override;
    // A new solid sharing the root and the result.
    RkRepresentationItem* ShallowCopy() const override;
    RkOldPureBrep* GetBrepItem() const override;
    void SetBrepItem(const RkgCountedPtr<RkOldPureBrep>& item) override;
    // Own format: 1000105, the pure CSG content, Boolean has result and its
    // record under its own scale.
    void Serialize(RkSerialization& stream) override;
    std::uint32_t Deserialize(RkDeserialization& stream) override;
    std::uint32_t SerializeContent(RkSerialization& stream);

private:
    RkgCountedPtr<RkOldPureBrep> brepItem;
};

class PALVEX_API RkOldFacetedCsgSolid : public RkOldPureCsgSolid {
public:
    RkOldFacetedCsgSolid() noexcept = default;
    // Both shared (either may be null).
    RkOldFacetedCsgSolid(RkCsgBooleanOperand* root, RkOldPolyBrep* result)
        : RkOldPureCsgSolid(root), polyItem(result) {}
    // The pure solid's copy; the faceted result as the faceted wrappers copy
    // theirs.
    RkOldFacetedCsgSolid(const RkOldFacetedCsgSolid& other);
    ~RkOldFacetedCsgSolid() override;

    // 1000139, then the pure CSG solid chain; PRC 237.
    RKG_KIND(RkOldPureCsgSolid);
    std::uint32_t GetPRCType() const override;
    // 1 with a root or a result, else 0.
    std::uint32_t EntityCount() const override;
    RkRepresentationItem* Clone() const override;
    // A new solid sharing the root and the result.
    RkRepresentationItem* ShallowCopy() const override;
    RkOldPolyBrep* GetPolyItem() const override;
    // Whether the faceted result holds poly data.
    bool HasPolyData() const override;
    void SetPolyItem(const RkgCountedPtr<RkOldPolyBrep>& item) override;
    // Own format: 1000139, the pure CSG content, Boolean has faceted result
    // and its record under its own scale.
    void Serialize(RkSerialization& stream) override;
    std::uint32_t Deserialize(RkDeserialization& stream) override;
    std::uint32_t SerializeContent(RkSerialization& stream);

private:
    RkgCountedPtr<RkOldPolyBrep> polyItem;
};

// The legacy pure B-rep the solid's result holds, or null.
PALVEX_API RkOldPureBrep* GetPureBrep(const RkOldCsgSolid& solid);
