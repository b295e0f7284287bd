#pragma once
// The point, spot and directional lights of a scene. They share the ambient
// light's type id; GetLightType and the PRC type code tell them apart.
// Members on other floors (see docs/layout.md): RkDirectionalLight in serialization/graphics; RkPointLight in
//   serialization/graphics; RkSpotLight in serialization/graphics.

#include <cstdint>

#include "rkgeom/core/RkgDefs.h"
#include "rkgeom/core/RkgPoint.h"
#include "visual/RkLight.h"

class PALVEX_API RkPointLight : public RkLight {
public:
    // At the origin, every attenuation 0.
    RkPointLight() noexcept = default;
    RkPointLight(std::uint32_t ambient, std::uint32_t diffuse, std::uint32_t specular, const double location[3],
                 double constantAttenuation, double linearAttenuation, double quadraticAttenuation) noexcept;
    RkPointLight(const RkPointLight& other) = default;
    RkPointLight& operator=(const RkPointLight& other) = default;
    ~RkPointLight() override;

    // 732.
    std::uint32_t GetPRCType() const override;
    // PRC form 732: the ambient light's content, location, attenuations.
    void WritePRC(RkSerialization& stream) override;
    std::uint32_t ReadPRC(RkDeserialization& stream) override;
    // 1.
    std::uint32_t GetLightType() const override;
    RkLight* Clone() const override;

    // Written through when a scene moves (spot lights included).
    const Point3& GetLocation() const noexcept { return location; }
    void SetLocation(const Point3& point) noexcept { location = point; }
    double ConstantAttenuation() const noexcept { return constantAttenuation; }
    double LinearAttenuation() const noexcept { return linearAttenuation; }
    double QuadraticAttenuation() const noexcept { return quadraticAttenuation; }

private:
    friend struct palvex::detail::LightStreamAccess;

    Point3 location;
    double constantAttenuation = 0.0;
    double linearAttenuation = 0.0;
    double quadraticAttenuation = 0.0;
};

// A point light shining along a direction within a cone.
class PALVEX_API RkSpotLight : public RkPointLight {
public:
    // Direction (0, 0, 0), fall-off angle and exponent 0.
    RkSpotLight() noexcept = default;
    // The location and attenuations keep the point light's defaults.
    RkSpotLight(std::uint32_t ambient, std::uint32_t diffuse, std::uint32_t specular, const double direction[3],
                double fallOffAngle, double fallOffExponent) noexcept;
    RkSpotLight(const RkSpotLight& other) = default;
    RkSpotLight& operator=(const RkSpotLight& other) = default;
    ~RkSpotLight() override;

    // 734.
    std::uint32_t GetPRCType() const override;
    // PRC form 734: the point light's content, direction, fall-off angle and
    // exponent.
    void WritePRC(RkSerialization& stream) override;
    std::uint32_t ReadPRC(RkDeserialization& stream) override;
    // 3.
    std::uint32_t GetLightType() const override;
    RkLight* Clone() const override;

    const Point3& GetDirection() const noexcept { return direction; }
    double FallOffAngle() const noexcept { return fallOffAngle; }
    double FallOffExponent() const noexcept { return fallOffExponent; }

private:
    Point3 direction;
    double fallOffAngle = 0.0;
    double fallOffExponent = 0.0;
};

// Light from infinitely far along a direction; nothing to move.
class PALVEX_API RkDirectionalLight : public RkLight {
public:
    // Direction (0, 0, 0), intensity 0.
    RkDirectionalLight() noexcept = default;
    RkDirectionalLight(std::uint32_t ambient, std::uint32_t diffuse, std::uint32_t specular, const double direction[3],
                       double intensity) noexcept;
    RkDirectionalLight(const RkDirectionalLight& other) = default;
    RkDirectionalLight& operator=(const RkDirectionalLight& other) = default;
    ~RkDirectionalLight() override;

    // PRC form 733: the ambient light's content, direction, and from version
    // 8030 the intensity; read from an older version the intensity is 1.
    void WritePRC(RkSerialization& stream) override;
    std::uint32_t ReadPRC(RkDeserialization& stream) override;
    // The schema of the intensity, which version 8030 appended.
    void BuildSchema(RkgSchemaRegistry& registry) const override;
    // 733.
    std::uint32_t GetPRCType() const override;
    // 2.
    std::uint32_t GetLightType() const override;
    RkLight* Clone() const override;

    const Point3& GetDirection() const noexcept { return direction; }
    // Written to PRC from format version 8030 on.
    double Intensity() const noexcept { return intensity; }

private:
    Point3 direction;
    double intensity = 0.0;
};
