#pragma once
// The legacy faceted item: polyhedral data and the tessellations made from it.
// Members on other floors (see docs/layout.md): serialization/items, serialization/legacy.

#include <cstdint>

#include "geometry/RkRepresentationItem.h"
#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/core/RkgDefs.h"
#include "rkgeom/core/RkgKind.h"
#include "tessellation/prc/RkBaseTessData.h"
#include "tessellation/containers/RkPolyBrepData.h"

class RkOldBrep;

// Holds its stored surface tessellation in the item part, beside its poly
// data and a PRC mesh tessellation. No exact geometry.
class PALVEX_API RkOldPolyBrep : public RkRepresentationItem {
public:
    RkOldPolyBrep() noexcept = default;
    // Holds both (either may be null); no PRC tessellation.
    RkOldPolyBrep(RkAnyTessData* storedTessellation, RkPolyBrepData* polyData);
    // Default item settings (no record, attributes or coordinate system);
    // the poly data and a raw or calculated surface tessellation duplicated,
    // any other stored tessellation and the PRC one left out.
    RkOldPolyBrep(const RkOldPolyBrep& other);
    RkOldPolyBrep& operator=(const RkOldPolyBrep&) = delete;
    ~RkOldPolyBrep() override;

    // 1000087, then the item chain; PRC 237.
    RKG_KIND(RkRepresentationItem);
    std::uint32_t GetPRCType() const override;
    // Registers what the item will refer to once converted; the PRC form
    // itself is the converted item's, so a read of this class fails.
    std::uint32_t PrepareWritePRC(RkSerializationWriteContext& context) override;
    std::uint32_t ReadPRC(RkDeserialization& stream) override;
    // The stored tessellation's triangulated entries, else the PRC one's,
    // else the poly data's entities; 0 without any.
    std::uint32_t EntityCount() const override;
    // The poly data's box, else the stored tessellation's, in the item's own
    // coordinates; 0xFFFFFFFF when neither gives one.
    std::uint32_t ComputeBoundingBox(double box[6], std::uint8_t flag) override;
    // Always true: no exact geometry.
    bool IsEmpty() const override;
    // Both through the copy constructor.
    RkRepresentationItem* Clone() const override;
    RkRepresentationItem* ShallowCopy() const override;
    // A mesh tessellation (kind 1000228) replaces the held one: 0; another
    // kind 200; null or removal always releases: 0.
    // The PRC form from the stored one, as a poly B-rep model makes it.
    std::uint32_t ComputeGraphics(RkGraphicsRequest& request) override;
    std::uint32_t SetBaseTessData(RkBaseTessData* tessellation) override;
    std::uint32_t RemoveBaseTessData() override;
    RkBaseTessData* BaseTessData() const override;

    // Not offered: 0xFFFFFFFF.
    virtual std::uint32_t Scale(double factor);
    // The array holds exactly this item. 0.
    using RkStep::GetPolyBrepModels;
    virtual std::uint32_t GetPolyBrepModels(RkgArray<RkOldPolyBrep*>& items);
    // A legacy B-rep over B-rep data made from the stored surface
    // tessellation, placed by the item's transformation, with a copy of its
    // record and its name; handed out with count 0. 0xFFFFFFFF without a
    // surface tessellation or data; the conversion's and the placement's
    // statuses are answered as they come.
    virtual std::uint32_t ConvertToBrep(RkOldBrep*& out);

    // Own format: 1000087, then the content: the item base content, below
    // 4190 a Boolean 0, the no-scale Boolean 1, whether poly data follow and
    // their record. The read takes the content (the factory has read the
    // type id): a no-scale 0 brings a scale, which the item's coordinate
    // system takes as a new session entry; poly data read are converted into
    // the stored tessellation, which the item then holds in their place (the
    // poly data stay when the conversion declines). 1, or 0 with the input's
    // status set, what was read kept: status 1 also for poly data naming
    // points or normals outside their pool and for a scale on a system
    // chained into itself, 2 when memory ran out. PrepareSerialize: the
    // item's, then the poly data's.
    void Serialize(RkSerialization& stream) override;
    std::uint32_t SerializeContent(RkSerialization& stream);
    std::uint32_t Deserialize(RkDeserialization& stream) override;
    void PrepareSerialize(RkSerializationWriteContext& context) override;

    RkPolyBrepData* GetPolyData() const noexcept { return polyData.GetPointer(); }
    void SetPolyData(RkPolyBrepData* data) { polyData = data; }

private:
    RkgCountedPtr<RkPolyBrepData> polyData;
    RkgCountedPtr<RkBaseTessData> baseTessellation;
};
