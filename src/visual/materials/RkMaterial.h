#pragma once
// The base of the session's material kinds: every kind answers the same
// colour, shininess and intensity queries from its own data, so that any
// material can be written as a generic one by asking them.
// Members on other floors (see docs/layout.md): serialization/graphics.

#include <cstdint>
#include <initializer_list>

#include "base/RkPRCBase.h"
#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgDefs.h"
#include "rkgeom/core/RkgKind.h"
#include "base/RkUuid.h"
#include "visual/RkRgbColors.h"

class RkDeserialization;
class RkSerialization;
class RkSerializationWriteContext;

// Colours are indices into the session colour table (0xFFFFFFFF none) and are
// looked up when asked. The base answers "nothing": no colours, shininess 0,
// intensities 1. Kinds are told apart by GetModellerType (0 generic, 3 CATIA
// V5, 16 Pro/ENGINEER) and IsTextureApplication.
class PALVEX_API RkMaterial : public RkPRCBase {
public:
    static constexpr std::uint32_t kNoColor = 0xFFFFFFFF;

    RkMaterial() noexcept = default;
    RkMaterial(const RkMaterial& other) = default;
    RkMaterial& operator=(const RkMaterial& other) = default;
    ~RkMaterial() override;

    // 1001604; also 1000044, 1000040.
    RKG_KIND(RkPRCBase);

    virtual std::uint32_t GetModellerType() const;
    // The own-format slots; they come with the serializers (the write writes
    // nothing, the read answers failure).
    virtual void Serialize(RkSerialization& stream);
    virtual std::uint32_t Deserialize(RkDeserialization& stream);
    // The part every native material write opens with after its kind: the
    // name from 5286.
    void SerializeBase(RkSerialization& stream) const;
    // Nothing to register, in every material class.
    void PrepareSerialize(RkSerializationWriteContext& context) override;
    // A copy by the copy constructor (count 0, name kept); null for the base.
    virtual RkMaterial* Clone() const;
    // Data equality; `ignorePRCBase` leaves the PRC base parts out. The base
    // is the same as nothing, itself included.
    virtual bool IsSame(const RkMaterial& other, bool ignorePRCBase) const;
    // With `copy`, a new material of the kind with the fields but no PRC base
    // part (count 0, the caller's); `record` takes this PRC base part under the
    // id (a null id as all zero). Answers 0; the base 0xFFFFFFFF, doing nothing.
    virtual std::uint32_t SplitPRCBase(const RkUuid* fileStructureId, RkMaterial** copy,
                                       RkPRCBaseWithFileStructure& record) const;
    virtual bool HasGraphicProperties() const;
    virtual std::uint32_t GetColorIndex() const;
    // Each array form fills red, green, blue and answers true, or answers
    // false leaving `rgb` untouched; the RkRgbColor form gives black then.
    virtual bool AmbientColor(float rgb[3]) const;
    virtual RkRgbColor Ambient() const;
    virtual bool DiffuseColor(float rgb[3]) const;
    virtual RkRgbColor Diffuse() const;
    virtual bool EmissiveColor(float rgb[3]) const;
    virtual RkRgbColor Emissive() const;
    virtual bool SpecularColor(float rgb[3]) const;
    virtual RkRgbColor Specular() const;
    virtual float Shininess() const;
    virtual float AmbientIntensity() const;
    virtual float DiffuseIntensity() const;
    virtual float EmissiveIntensity() const;
    virtual float SpecularIntensity() const;
    // The distinct colour indices in field order, none skipped. Answers 0.
    virtual std::uint32_t GetColorIndices(RkgArray<std::uint32_t>& indices) const;
    // Each colour field equal to oldIndices[i] becomes newIndices[i], once;
    // 0xFFFFFFFF for arrays of different sizes (nothing changes), else 0.
    virtual std::uint32_t UpdateColorIndices(const RkgArray<std::uint32_t>& oldIndices,
                                             const RkgArray<std::uint32_t>& newIndices);
    virtual bool HasPhysicalProperties() const;
    // False with `density` untouched, but for CATIA V5 materials.
    virtual bool Density(double& density) const;
    virtual bool IsTextureApplication() const;

    // IsSame with the PRC base parts compared.
    bool operator==(const RkMaterial& other) const { return IsSame(other, false); }
    bool operator!=(const RkMaterial& other) const { return !IsSame(other, false); }
};

namespace palvex::detail {

// The first steps of every kind's IsSame: `other` as the kind when it has the
// kind's modeller type, is no texture application (which shares the generic
// type) and, unless ignored, has the same PRC base part; else null.
template <class Kind>
const Kind* SameKindWithBase(const Kind& self, const RkMaterial& other, bool ignorePRCBase) {
    if (other.GetModellerType() != self.GetModellerType() || other.IsTextureApplication()) {
        return nullptr;
    }
    const auto* const kind = dynamic_cast<const Kind*>(&other);
    if (kind == nullptr || (!ignorePRCBase && !(static_cast<const RkPRCBase&>(self) == other))) {
        return nullptr;
    }
    return kind;
}

// The distinct indices of `fields` in order, 0xFFFFFFFF skipped; the capacity
// is the field count.
void CollectColorIndices(std::initializer_list<std::uint32_t> fields, RkgArray<std::uint32_t>& indices);

// The update of UpdateColorIndices over the fields of one kind.
std::uint32_t RemapColorIndices(std::initializer_list<std::uint32_t*> fields,
                                const RkgArray<std::uint32_t>& oldIndices,
                                const RkgArray<std::uint32_t>& newIndices);

}  // namespace palvex::detail
