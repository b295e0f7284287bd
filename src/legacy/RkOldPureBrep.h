#pragma once
// The legacy exact B-rep items: the pure B-rep over one B-rep data and the
// legacy B-rep the solid and surface models wrap.

#include <cstdint>

#include "geometry/RkRepresentationItem.h"
#include "legacy/RkPureFace.h"
#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/core/RkgDefs.h"
#include "tessellation/prc/RkBaseTessData.h"

class RkBrepData;

// While it holds B-rep data the item is the data's owner, and its pure-face
// list holds one face per face of the data.
class PALVEX_API RkOldPureBrep : public RkRepresentationItem {
public:
    RkOldPureBrep() noexcept;
    // Holds the data (may be null) and becomes its owner.
    explicit RkOldPureBrep(const RkgCountedPtr<RkBrepData>& data);
    // The item part; the data is an independent copy of the source's
    // topology owned by the copy, with faces of the source's kinds; the PRC
    // tessellation is not carried over.
    RkOldPureBrep(const RkOldPureBrep& other);
    RkOldPureBrep& operator=(const RkOldPureBrep&) = delete;
    ~RkOldPureBrep() override;

    // 1000031, then the item chain; PRC 232.
    std::uint32_t GetType() const override;
    bool IsOfType(std::uint32_t type) const override;
    std::uint32_t GetPRCType() const override;
    // Registers what the item will refer to once converted; the PRC form
    // itself is the converted item's, so a read of this class fails.
    std::uint32_t PrepareWritePRC(RkSerializationWriteContext& context) override;
    std::uint32_t ReadPRC(RkDeserialization& stream) override;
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

    // The scale of the data's context; 1.0 without data.
    virtual double Scale() const;
    double GetScale() const { return Scale(); }
    // Nothing without data; else the face list becomes `count` plain faces
    // numbered from 0 (-1: the data's own face count). 0.
    virtual std::int32_t RebuildFaces(std::int32_t count);

    std::uint32_t PureFaceCount() const noexcept { return pureFaces.size; }
    // Null outside the list.
    RkPureFace* PureFaceAt(std::uint32_t index) const noexcept;

    RkBrepData* GetBrepData() const noexcept { return brepData.GetPointer(); }
    const RkgCountedPtr<RkBrepData>& BrepData() const noexcept { return brepData; }
    // Replaces the data and becomes the new data's owner.
    void SetBrepData(const RkgCountedPtr<RkBrepData>& data);

protected:
    // The face list becomes one face per flag pair (see MakePureFace).
    void SetPureFaces(const RkgArray<std::uint8_t>& untrimmed, const RkgArray<std::uint8_t>& planar);
    // The data's face count; 0 without data.
    std::uint32_t DataFaceCount() const;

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
    std::uint32_t GetType() const override;
    bool IsOfType(std::uint32_t type) const override;
    // Both a deep copy through the copy constructor.
    RkRepresentationItem* Clone() const override;
    RkRepresentationItem* ShallowCopy() const override;

    // Own format: 1000032, the pure B-rep content and, from 5272 with data,
    // the data's face count, which the read rebuilds the face list from.
    void Serialize(RkSerialization& stream) override;
    std::uint32_t Deserialize(RkDeserialization& stream) override;
    std::uint32_t SerializeContent(RkSerialization& stream);

    // The data's face count; without data, the stored tessellation's.
    std::uint32_t FaceCount() const;
};
