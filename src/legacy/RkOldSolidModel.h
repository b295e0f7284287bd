#pragma once
// The legacy solid and surface models: wrappers around one exact legacy
// B-rep or one faceted item, answering the PRC type codes of the current
// items they stand for.
// Members on other floors (see docs/layout.md): RkOldFacetedSolidBrep in serialization/items; RkOldFacetedSurface in
//   serialization/items; RkOldManifoldSolidBrep in serialization/items; RkOldShellBasedSurfaceModel in
//   serialization/items; RkOldSolidModel in serialization/items.

#include <cstdint>

#include "geometry/RkRepresentationItem.h"
#include "legacy/RkOldPolyBrep.h"
#include "legacy/brep/RkOldPureBrep.h"
#include "legacy/csg/RkDeepCopyPolyBrep.h"
#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/core/RkgDefs.h"
#include "rkgeom/core/RkgKind.h"


// The item slots are declared here for every legacy model, the surface
// models included (whose kind test leaves this class's id out). The PRC
// tessellation slots forward to the exact item, else to the faceted one.
class PALVEX_API RkOldSolidModel : public RkRepresentationItem {
public:
    RkOldSolidModel() noexcept = default;
    RkOldSolidModel(const RkOldSolidModel& other) = default;
    RkOldSolidModel& operator=(const RkOldSolidModel&) = delete;
    ~RkOldSolidModel() override;

    // 1000025, then the item chain; PRC 232.
    RKG_KIND(RkRepresentationItem);
    std::uint32_t GetPRCType() const override;
    // Registers what the model will refer to once converted: the held item
    // under its own scale. The PRC form itself is the converted item's, so a
    // read of this class fails.
    std::uint32_t PrepareWritePRC(RkSerializationWriteContext& context) override;
    std::uint32_t ReadPRC(RkDeserialization& stream) override;
    // Both a new solid model by the item copy.
    RkRepresentationItem* Clone() const override;
    RkRepresentationItem* ShallowCopy() const override;
    // Forwarded; 0xFFFFFFFF (null when reading) without an item.
    std::uint32_t SetBaseTessData(RkBaseTessData* tessellation) override;
    std::uint32_t RemoveBaseTessData() override;
    RkBaseTessData* BaseTessData() const override;

    // The exact B-rep item held; null here.
    virtual RkOldPureBrep* GetBrepItem() const;
    // The faceted item held; null here.
    virtual RkOldPolyBrep* GetPolyItem() const;
    // Whether the faceted item holds poly data; false here.
    virtual bool HasPolyData() const;
    // Replace the held item (null leaves none); nothing here.
    virtual void SetBrepItem(const RkgCountedPtr<RkOldPureBrep>& item);
    virtual void SetPolyItem(const RkgCountedPtr<RkOldPolyBrep>& item);

    // Own format: the item preparation, then the exact and the faceted item
    // held, each under its own scale. The class writes no record of its own;
    // its content (which every model's opens with) is the item base content.
    void PrepareSerialize(RkSerializationWriteContext& context) override;
    std::uint32_t SerializeContent(RkSerialization& stream);

private:
    RkRepresentationItem* ForwardTarget() const;
};

class PALVEX_API RkOldManifoldSolidBrep : public RkOldSolidModel {
public:
    RkOldManifoldSolidBrep() noexcept = default;
    // The item part and a deep copy of the B-rep item.
    RkOldManifoldSolidBrep(const RkOldManifoldSolidBrep& other);
    ~RkOldManifoldSolidBrep() override;

    // 1000026, then the solid model chain; PRC 232.
    RKG_KIND(RkOldSolidModel);
    // The B-rep item's face count; 0 without item.
    std::uint32_t EntityCount() const override;
    // Clone copies the B-rep item; ShallowCopy shares it and takes the item
    // settings, without the stored tessellation.
    RkRepresentationItem* Clone() const override;
    RkRepresentationItem* ShallowCopy() const override;
    RkOldPureBrep* GetBrepItem() const override;
    void SetBrepItem(const RkgCountedPtr<RkOldPureBrep>& item) override;
    // Own format: the type id, the solid content, Boolean has B-rep item and its
    // record under its own scale. The read: 1, or 0 with the status set.
    void Serialize(RkSerialization& stream) override;
    std::uint32_t Deserialize(RkDeserialization& stream) override;
    std::uint32_t SerializeContent(RkSerialization& stream);

private:
    RkgCountedPtr<RkOldPureBrep> brepItem;
};

class PALVEX_API RkOldFacetedSolidBrep : public RkOldSolidModel {
public:
    RkOldFacetedSolidBrep() noexcept = default;
    // The item part; the faceted item copied while GetDeepCopyPolyBrep
    // holds, else shared.
    RkOldFacetedSolidBrep(const RkOldFacetedSolidBrep& other);
    ~RkOldFacetedSolidBrep() override;

    // 1000029, then the solid model chain; PRC 237.
    RKG_KIND(RkOldSolidModel);
    std::uint32_t GetPRCType() const override;
    // The faceted item's entity count; 0 without item.
    std::uint32_t EntityCount() const override;
    RkRepresentationItem* Clone() const override;
    RkRepresentationItem* ShallowCopy() const override;
    RkOldPolyBrep* GetPolyItem() const override;
    void SetPolyItem(const RkgCountedPtr<RkOldPolyBrep>& item) override;
    // The array holds the faceted item, or nothing without one. 0.
    virtual std::uint32_t GetPolyItems(RkgArray<RkOldPolyBrep*>& items);
    // Own format: the type id, the solid content, Boolean has faceted B-rep and its
    // record under its own scale. The read: 1, or 0 with the status set.
    void Serialize(RkSerialization& stream) override;
    std::uint32_t Deserialize(RkDeserialization& stream) override;
    std::uint32_t SerializeContent(RkSerialization& stream);

private:
    RkgCountedPtr<RkOldPolyBrep> polyItem;
};

// Abstract: only its two concrete models are made.
class PALVEX_API RkOldSurfaceModel : public RkOldSolidModel {
public:
    RkOldSurfaceModel() noexcept = default;
    RkOldSurfaceModel(const RkOldSurfaceModel& other) = default;
    ~RkOldSurfaceModel() override;

    // 1000027, then the item chain (not the solid model's id); PRC 232.
    RKG_KIND(RkRepresentationItem);
    RkRepresentationItem* Clone() const override = 0;
    RkRepresentationItem* ShallowCopy() const override = 0;
};

class PALVEX_API RkOldShellBasedSurfaceModel : public RkOldSurfaceModel {
public:
    RkOldShellBasedSurfaceModel() noexcept = default;
    // The item part and a deep copy of the B-rep item.
    RkOldShellBasedSurfaceModel(const RkOldShellBasedSurfaceModel& other);
    ~RkOldShellBasedSurfaceModel() override;

    // 1000028, then the surface model chain; PRC 232.
    RKG_KIND(RkOldSurfaceModel);
    std::uint32_t EntityCount() const override;
    RkRepresentationItem* Clone() const override;
    RkRepresentationItem* ShallowCopy() const override;
    RkOldPureBrep* GetBrepItem() const override;
    void SetBrepItem(const RkgCountedPtr<RkOldPureBrep>& item) override;
    // Own format: the type id, the item base content, Boolean has B-rep item and its
    // record under its own scale. The read: 1, or 0 with the status set.
    void Serialize(RkSerialization& stream) override;
    std::uint32_t Deserialize(RkDeserialization& stream) override;
    std::uint32_t SerializeContent(RkSerialization& stream);

private:
    RkgCountedPtr<RkOldPureBrep> brepItem;
};

class PALVEX_API RkOldFacetedSurface : public RkOldSurfaceModel {
public:
    RkOldFacetedSurface() noexcept = default;
    // As the faceted solid B-rep's copy.
    RkOldFacetedSurface(const RkOldFacetedSurface& other);
    ~RkOldFacetedSurface() override;

    // 1000030, then the surface model chain; PRC 237.
    RKG_KIND(RkOldSurfaceModel);
    std::uint32_t GetPRCType() const override;
    std::uint32_t EntityCount() const override;
    RkRepresentationItem* Clone() const override;
    RkRepresentationItem* ShallowCopy() const override;
    RkOldPolyBrep* GetPolyItem() const override;
    void SetPolyItem(const RkgCountedPtr<RkOldPolyBrep>& item) override;
    virtual std::uint32_t GetPolyItems(RkgArray<RkOldPolyBrep*>& items);
    // Own format: the type id, the item base content, Boolean has faceted B-rep and its
    // record under its own scale. The read: 1, or 0 with the status set.
    void Serialize(RkSerialization& stream) override;
    std::uint32_t Deserialize(RkDeserialization& stream) override;
    std::uint32_t SerializeContent(RkSerialization& stream);

private:
    RkgCountedPtr<RkOldPolyBrep> polyItem;
};

namespace palvex::detail {

// The copy rules of the legacy models: an exact item is always copied, a
// faceted one only while GetDeepCopyPolyBrep holds (else shared).
RkgCountedPtr<RkOldPureBrep> CopiedBrepItem(const RkgCountedPtr<RkOldPureBrep>& source);
RkgCountedPtr<RkOldPolyBrep> CopiedPolyItem(const RkgCountedPtr<RkOldPolyBrep>& source);

// A new model of the source's class over the same held item, given the
// source's item settings; the stored tessellation is not carried over.
template <class Model, class Item>
RkRepresentationItem* SharingCopy(const Model& source, Item* held,
                                  void (Model::*setter)(const RkgCountedPtr<Item>&)) {
    auto* copy = new Model;
    (copy->*setter)(RkgCountedPtr<Item>(held));
    RkRepresentationItem::CopyItemSettings(*copy, source);
    return copy;
}

}  // namespace palvex::detail
