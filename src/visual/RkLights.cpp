/*
 * Builds the point, spot and directional lights on the shared colour indices: constructors pass
 * the three indices down to the ambient light and turn raw double arrays into points. Each class
 * answers its own light kind, PRC type and clone. The PRC type is 731 plus the kind, so a
 * directional light is 2 and 733.
 */
#include "visual/RkLights.h"

#include "rkgeom/core/RkgKind.h"

namespace {

constexpr std::uint32_t kPointLightPRCType = 732;
constexpr std::uint32_t kDirectionalLightPRCType = 733;
constexpr std::uint32_t kSpotLightPRCType = 734;
constexpr std::uint32_t kPointLightKind = 1;
constexpr std::uint32_t kDirectionalLightKind = 2;
constexpr std::uint32_t kSpotLightKind = 3;
// Location for the spot light's constructor: the point light's constructor reads three doubles
// through its pointer, so null would not do.
constexpr double kOrigin[3] = {0.0, 0.0, 0.0};

// Reads exactly three doubles, so the pointer must not be null. Values pass as given; a direction
// is not normalised here.
Point3 PointOf(const double values[3]) noexcept { return Point3(values[0], values[1], values[2]); }

}  // namespace

// ---- RkPointLight

RkPointLight::RkPointLight(std::uint32_t ambient, std::uint32_t diffuse, std::uint32_t specular,
                           const double newLocation[3], double constant, double linear, double quadratic) noexcept
    : RkLight(ambient, diffuse, specular),
      location(PointOf(newLocation)),
      constantAttenuation(constant),
      linearAttenuation(linear),
      quadraticAttenuation(quadratic) {}

RkPointLight::~RkPointLight() = default;

std::uint32_t RkPointLight::GetPRCType() const { return kPointLightPRCType; }

std::uint32_t RkPointLight::GetLightType() const { return kPointLightKind; }

// A class derived from this one needs its own Clone, or owners copying through RkLight would get
// only the point light part.
RKG_DEFINE_CLONE(RkPointLight, RkLight)

// ---- RkSpotLight

RkSpotLight::RkSpotLight(std::uint32_t ambient, std::uint32_t diffuse, std::uint32_t specular,
                         const double newDirection[3], double angle, double exponent) noexcept
    : RkPointLight(ambient, diffuse, specular, kOrigin, 0.0, 0.0, 0.0),
      direction(PointOf(newDirection)),
      fallOffAngle(angle),
      fallOffExponent(exponent) {}

RkSpotLight::~RkSpotLight() = default;

std::uint32_t RkSpotLight::GetPRCType() const { return kSpotLightPRCType; }

std::uint32_t RkSpotLight::GetLightType() const { return kSpotLightKind; }

RKG_DEFINE_CLONE(RkSpotLight, RkLight)

// ---- RkDirectionalLight

RkDirectionalLight::RkDirectionalLight(std::uint32_t ambient, std::uint32_t diffuse, std::uint32_t specular,
                                       const double newDirection[3], double newIntensity) noexcept
    : RkLight(ambient, diffuse, specular), direction(PointOf(newDirection)), intensity(newIntensity) {}

RkDirectionalLight::~RkDirectionalLight() = default;

std::uint32_t RkDirectionalLight::GetPRCType() const { return kDirectionalLightPRCType; }

std::uint32_t RkDirectionalLight::GetLightType() const { return kDirectionalLightKind; }

RKG_DEFINE_CLONE(RkDirectionalLight, RkLight)
