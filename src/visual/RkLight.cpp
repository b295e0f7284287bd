/*
 * Keeps three colour indices behind virtual getters and reports the ambient codes, which derived
 * lights override while sharing the type id defined here.
 */
#include "visual/RkLight.h"

#include "base/RkTypeIds.h"

namespace {

constexpr std::uint32_t kAmbientLightPRCType = 731;
constexpr std::uint32_t kAmbientLightKind = 0;

}  // namespace

RkLight::RkLight(std::uint32_t newAmbient, std::uint32_t newDiffuse, std::uint32_t newSpecular) noexcept
    : ambient(newAmbient), diffuse(newDiffuse), specular(newSpecular) {}

RkLight& RkLight::operator=(const RkLight& other) {
    if (this != &other) {
        // A hand-written assignment does not copy the base part by itself, so leaving this out
        // would keep the old base content.
        RkPRCBase::operator=(other);
        ambient = other.ambient;
        diffuse = other.diffuse;
        specular = other.specular;
    }
    return *this;
}

RkLight::~RkLight() = default;

RKG_DEFINE_KIND(RkLight, kRkLightType)

std::uint32_t RkLight::GetPRCType() const { return kAmbientLightPRCType; }

std::uint32_t RkLight::GetLightType() const { return kAmbientLightKind; }

std::uint32_t RkLight::AmbientRgbIndex() const { return ambient; }

std::uint32_t RkLight::DiffuseRgbIndex() const { return diffuse; }

std::uint32_t RkLight::SpecularRgbIndex() const { return specular; }

RKG_DEFINE_CLONE(RkLight, RkLight)
