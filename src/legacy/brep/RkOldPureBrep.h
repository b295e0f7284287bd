#pragma once
// The legacy exact B-rep items: the pure B-rep over one B-rep data and the
// legacy B-rep the solid and surface models wrap.
// Members on other floors (see docs/layout.md): RkOldBrep in serialization/items; RkOldPureBrep in
//   serialization/items.

#include <cstdint>

#include "geometry/RkRepresentationItem.h"
#include "legacy/brep/RkPureFace.h"
#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/core/RkgDefs.h"
#include "rkgeom/core/RkgKind.h"
#include "tessellation/prc/RkBaseTessData.h"

class RkBrepData;

// While it holds B-rep data the item is the data's owner, and its pure-face
// list holds one face per face of the data.
class PALVEX_API RkOldPureBrep : public RkRepresentationItem {
public:
    RkOldPureBrep() noexcept;
    // Holds the data (may be null), becomes its owner and builds the faces.
    explicit RkOldPureBrep(const RkgCountedPtr<RkBrepData>& data);
    // The item part; the data is an independent copy of the source's
    // topology owned by the copy, with faces of the source's kinds (so that
    // the natures the legacy surfaces store survive); the PRC tessellation
    // is not carried over.
    RkOldPureBrep(const RkOldPureBrep& other);
    RkOldPureBrep& operator=(const RkOldPureBrep&) = delete;
    ~RkOldPureBrep() override;

    // 1000031, then the item chain; PRC 232.
    RKG_KIND(RkRepresentationItem);
    std::uint32_t GetPRCType() const override;
    // Registers what the item will refer to once converted; the PRC form
    // itself is the converted item's, so a read of this class fails.
    std::uint32_t PrepareWritePRC(RkSerializationWriteContext& context) override;
    std::uint32_t ReadPRC(RkDeserialization& stream) override;
    // The tessellation of the data's faces, as a B-rep model over the same
    // data gives it (the data stays this item's); without data the base
    // answer, 0xFFFFFFFF.
    std::uint32_t GetTessellation(RkGraphicParameters& parameters) override;
    // A mesh tessellation (kind 1000228) only; null or removal releases it.
    std::uint32_t SetBaseTessData(RkBaseTessData* tessellation) override;
    std::uint32_t RemoveBaseTessData() override;
    RkBaseTessData* BaseTessData() const override;

    // Own format, in slot order. The item preparation, then the data's entry
    // in the write context's topology tables under the item's scale, and the
    // preparation of its faces, edges and their geometry unless the data is
    // copied from its swap file. The class writes no record of its own. The
    // read takes the pure B-rep content (the factory has read the type id):
    // 1, or 0 with the input status set.
    void PrepareSerialize(RkSerializationWriteContext& context) override;
    std::uint32_t Deserialize(RkDeserialization& stream) override;
    // The item base content, the scale unless it is 1.0, and the data: from
    // 3279 by its table and body indices, inline when either is unknown.
    std::uint32_t SerializeContent(RkSerialization& stream);

    // Slot 40: the face list, read and changed in place by its callers.
    virtual RkgArray<RkgCountedPtr<RkPureFace>>* Faces();
    // Slots 41 and 42: the face at the index, after building an empty list
    // from the data; null outside the list.
    virtual RkgCountedPtr<RkPureFace> GetFace(std::int32_t index);
    virtual RkgCountedPtr<RkPureFace> GetFace(std::int32_t index) const;
    // Slot 43: the list size; an empty list answers the stored
    // tessellation's face count, else 0.
    virtual std::uint32_t FaceCount() const;
    // The list as it stands, without the rebuild on demand.
    const RkgArray<RkgCountedPtr<RkPureFace>>& FaceList() const noexcept { return pureFaces; }
    // Slot 44: nothing without data; else the list becomes `count` plain
    // faces numbered from 0 (0xFFFFFFFF: the data's own face count).
    virtual void RebuildFaces(std::uint32_t count);
    // Slot 45: the scale of the data's context; 1.0 without data.
    virtual double CurrentScale() const;
    double GetScale() const { return CurrentScale(); }
    // Slot 46: the data's scale setter and its status; 200 without data.
    virtual std::uint32_t SetScale(const double* scale);

    // The data's tolerance times the scale; 0.0 without data.
    double GetTolerance() const;
    // The data's tolerance becomes tolerance / scale: its status (0 or
    // 0xFFFFFFFF); 200 without data.
    std::uint32_t SetTolerance(double tolerance);
    // The source's item settings, and its data shared (its owner stays the
    // source), the faces rebuilt over it. 0.
    std::uint32_t ShareBrepData(const RkOldPureBrep& source);

    RkBrepData* GetBrepData() const noexcept { return brepData.GetPointer(); }
    const RkgCountedPtr<RkBrepData>& BrepData() const noexcept { return brepData; }
    // Replaces the data and becomes the new data's owner; the face list
    // stays as it is until it is rebuilt.
    void SetBrepData(const RkgCountedPtr<RkBrepData>& data);

protected:
    // The face list becomes one face per flag pair (see MakePureFace).
    void SetPureFaces(const RkgArray<std::uint8_t>& untrimmed, const RkgArray<std::uint8_t>& planar);
    // The data's face count; 0 without data.
    std::uint32_t DataFaceCount() const;
    // The face list becomes one face of each nature of the source's list.
    void TakeFaceNatures(const RkOldPureBrep& source);

private:
    void LetGoOfBrepData() noexcept;

    RkgCountedPtr<RkBrepData> brepData;
    RkgCountedPtr<RkBaseTessData> baseTessellation;
    RkgArray<RkgCountedPtr<RkPureFace>> pureFaces;
};

class PALVEX_API RkOldBrep : public RkOldPureBrep {
public:
    RkOldBrep() noexcept = default;
    explicit RkOldBrep(const RkgCountedPtr<RkBrepData>& data) : RkOldPureBrep(data) {}
    RkOldBrep(const RkOldBrep& other) = default;
    ~RkOldBrep() override;

    // 1000032, then the pure B-rep chain.
    RKG_KIND(RkOldPureBrep);
    // A deep copy through the copy constructor.
    RkRepresentationItem* Clone() const override;
    // A new item sharing the source's data (ShareBrepData).
    RkRepresentationItem* ShallowCopy() const override;

    // Own format: 1000032, the pure B-rep content and, from 5272 with data,
    // the data's face count, which the read rebuilds the face list from.
    void Serialize(RkSerialization& stream) override;
    std::uint32_t Deserialize(RkDeserialization& stream) override;
    std::uint32_t SerializeContent(RkSerialization& stream);
};
