#pragma once
// A solid or shell that exists only as a mesh.
// Members on other floors (see docs/layout.md): legacy, legacy/extraction, serialization/items.

#include <cstdint>

#include "geometry/RkRepresentationItem.h"
#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/core/RkgDefs.h"
#include "rkgeom/core/RkgKind.h"
#include "tessellation/prc/RkBaseTessData.h"

// Carries the stored tessellation of the item part and, beside it, a PRC
// mesh tessellation; remembers the type id of the legacy faceted item it was
// made from. The creations and the mesh conversions join with the mesh
// classes.
class RkBrepExtractParameters;
class RkPolyBrepData;

class PALVEX_API RkPolyBrepModel : public RkRepresentationItem {
public:
    RkPolyBrepModel() noexcept = default;
    // The item part (stored tessellation shared), the PRC tessellation
    // shared, the source type copied.
    RkPolyBrepModel(const RkPolyBrepModel& other);
    RkPolyBrepModel& operator=(const RkPolyBrepModel&) = delete;
    ~RkPolyBrepModel() override;
    // Forwards to the PolyBrepModel writer entry.
    std::uint32_t Write(void* argument) override;

    // 1000066, then the item chain.
    RKG_KIND(RkRepresentationItem);
    // 237.
    std::uint32_t GetPRCType() const override;
    // The base content, whether it is closed, then the source type in the
    // extension block.
    void WritePRC(RkSerialization& stream) override;
    std::uint32_t ReadPRC(RkDeserialization& stream) override;
    // Slot 21: the array holds exactly this model. 0.
    std::uint32_t GetPolyBrepModels(RkgArray<RkPolyBrepModel*>& models) override;
    // Always true: no exact geometry.
    bool IsEmpty() const override;
    // Both through the copy constructor.
    RkRepresentationItem* Clone() const override;
    RkRepresentationItem* ShallowCopy() const override;
    // The B-rep model's rules: a mesh tessellation (kind 1000228) only, and
    // never released while it is the item's only tessellation.
    std::uint32_t SetBaseTessData(RkBaseTessData* tessellation) override;
    std::uint32_t RemoveBaseTessData() override;
    RkBaseTessData* BaseTessData() const override;
    // The stored form from the PRC one, when the request asks for stored
    // tessellations: a class chosen by the mesh's flags and face count is
    // filled from it and replaces it; a failed fill leaves the model as it
    // was. A model that has a stored tessellation appends it to the
    // request's results. Always 0.
    std::uint32_t MakePolyItem(std::uint8_t force, RkProductTessellation& tessellation,
                               std::uint8_t* unused) override;
    // The PRC form from the stored one; see MakeDisplayTessellation.
    std::uint32_t ComputeGraphics(RkGraphicsRequest& request) override;
    // Empties the output; 0xFFFFFFFF for a mode other than 1 and 3, else 0.
    virtual std::uint32_t ExtractFaceItems(const RkBrepExtractParameters& parameters,
                                           RkgArray<RkgCountedPtr<RkRepresentationItem>>& output);

    // The creations set out to null first and hand a new model out with
    // count 0 on success (0).
    //
    // From a faceted solid B-rep, faceted surface or faceted CSG solid: the
    // faceted item's tessellations (shared), the source's item settings and
    // its type id as source type; a CSG solid's tree moves to the model's
    // source entity. 200 for null or without faceted item, 20 for another
    // kind.
    static std::uint32_t CreateFromLegacyItem(RkRepresentationItem* source, RkPolyBrepModel*& out);
    // Over the stored tessellation (shared), the source type as SetSourceType
    // takes it; a poly-face tessellation (kind 1000224) must convert its poly
    // faces, else 0xFFFFFFFF. 200 for null.
    static std::uint32_t CreateFromTessData(RkAnyTessData* tessellation, std::uint32_t sourceType,
                                            RkPolyBrepModel*& out);
    // Over a new raw stored tessellation filled from the poly data (its poly
    // faces triangulated first), the source type as SetSourceType takes it.
    // 200 for null; a failed fill answers its status and makes nothing.
    static std::uint32_t CreateFromPolyBrepData(RkPolyBrepData* data, std::uint32_t sourceType,
                                                RkPolyBrepModel*& out);
    // Not offered: 0xFFFFFFFF.
    static std::uint32_t CreateFromEntity(RkRepresentationItem* entity, std::uint32_t value, RkPolyBrepModel*& out);

    std::uint32_t GetSourceType() const noexcept { return sourceType; }
    // Only the faceted solid (1000029) and faceted surface (1000030) ids are
    // stored; any other value leaves the field unchanged.
    void SetSourceType(std::uint32_t type) noexcept;
    // Made from a faceted solid B-rep (1000029) or a faceted CSG solid
    // (1000139).
    bool IsFacetedSolid() const noexcept;
    // Made from a faceted surface (1000030).
    bool IsFacetedShell() const noexcept;

protected:
    // The creation from a legacy item records the item's own id, the faceted
    // CSG solid's included, which SetSourceType refuses.
    void StoreSourceType(std::uint32_t type) noexcept { sourceType = type; }

private:
    RkgCountedPtr<RkBaseTessData> baseTessellation;
    std::uint32_t sourceType = 0;
};

namespace palvex::detail {

// The display tessellation of an item that holds only meshes: 0 at once with
// a PRC tessellation; 0xFFFFFFFF without a stored one or when it does not
// convert; else the new mesh is set and the stored tessellation released
// unless the request keeps it. 0.
std::uint32_t MakeDisplayTessellation(RkRepresentationItem& item, RkGraphicsRequest& request);

}  // namespace palvex::detail
