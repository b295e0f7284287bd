#pragma once
// The ambient light of a scene, base of the point, spot and directional
// lights. Colours are indices into the session colour table.
// Members on other floors (see docs/layout.md): serialization/graphics.

#include <cstdint>

#include "base/RkPRCBase.h"
#include "rkgeom/core/RkgDefs.h"
#include "rkgeom/core/RkgKind.h"
#include "rkgeom/core/RkgOwnedPtr.h"

namespace palvex::detail {
// The PRC serializers' way to the content each light level shares.
struct LightStreamAccess;
}  // namespace palvex::detail

class PALVEX_API RkLight : public RkPRCBase {
public:
    static constexpr std::uint32_t kNoColor = 0xFFFFFFFF;

    RkLight() noexcept = default;
    RkLight(std::uint32_t ambient, std::uint32_t diffuse, std::uint32_t specular) noexcept;
    RkLight(const RkLight& other) = default;
    RkLight& operator=(const RkLight& other);
    ~RkLight() override;

    // 1001631 for every light kind; also 1000044 and 1000040.
    RKG_KIND(RkPRCBase);
    // 731.
    std::uint32_t GetPRCType() const override;
    // PRC form 731: base content, then the colour indices + 1 (0 for none).
    void WritePRC(RkSerialization& stream) override;
    std::uint32_t PrepareWritePRC(RkSerializationWriteContext& context) override;
    // The colour indices read are file indices.
    std::uint32_t ReadPRC(RkDeserialization& stream) override;

    // 0 ambient, 1 point, 2 directional, 3 spot.
    virtual std::uint32_t GetLightType() const;
    virtual std::uint32_t AmbientRgbIndex() const;
    virtual std::uint32_t DiffuseRgbIndex() const;
    virtual std::uint32_t SpecularRgbIndex() const;
    // A new light of the same class (count 0).
    virtual RkLight* Clone() const;

private:
    friend struct palvex::detail::LightStreamAccess;

    std::uint32_t ambient = kNoColor;
    std::uint32_t diffuse = kNoColor;
    std::uint32_t specular = kNoColor;
};

// Owners of a light keep its exact class.
template <>
struct RkgOwnedCopy<RkLight> {
    static RkLight* Copy(const RkLight& source) { return source.Clone(); }
};
