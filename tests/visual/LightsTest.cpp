/*
 * Checks that the four kinds of light start with the right defaults, store their constructor
 * values and survive cloning, copying, assignment and the copying of a whole scene. The copy tests
 * share two helpers: FilledLight builds a named source light for a kind number, and SameLight
 * compares two lights field by field through the base class. Kind numbers 0 to 3 are the values
 * GetLightType reports, so loops over them cover ambient, point, directional and spot lights. A
 * new field on a light has to be added to both helpers, or the copy tests will pass without
 * looking at it.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <typeinfo>

#include "base/RkString.h"
#include "visual/RkLight.h"
#include "visual/RkLights.h"
#include "visual/RkSceneDisplayParameters.h"

namespace {

// Exact comparison is right here because the coordinates are stored and read back without
// arithmetic, so even 0.6 must return as the same double.
void ExpectPoint(const Point3& actual, double x, double y, double z) {
    EXPECT_EQ(actual.x, x);
    EXPECT_EQ(actual.y, y);
    EXPECT_EQ(actual.z, z);
}

void ExpectColours(const RkLight& light, std::uint32_t ambient, std::uint32_t diffuse, std::uint32_t specular) {
    EXPECT_EQ(light.AmbientRgbIndex(), ambient);
    EXPECT_EQ(light.DiffuseRgbIndex(), diffuse);
    EXPECT_EQ(light.SpecularRgbIndex(), specular);
}

// Two unnamed lights count as equal, and a named one never equals an unnamed one. The names are
// fetched only once both lights are known to have one.
bool SameName(const RkLight& a, const RkLight& b) {
    return a.HasName() == b.HasName() && (!a.HasName() || a.GetNameCopy() == b.GetNameCopy());
}

// Every field of each kind compared, the base colours and name included.
bool SameLight(const RkLight& a, const RkLight& b) {
    // The kind is compared before any cast. The reference casts of b below throw std::bad_cast on
    // a class mismatch, so lights of different kinds must already have returned false.
    if (a.GetLightType() != b.GetLightType() || a.GetPRCType() != b.GetPRCType() || !SameName(a, b) ||
        a.AmbientRgbIndex() != b.AmbientRgbIndex() || a.DiffuseRgbIndex() != b.DiffuseRgbIndex() ||
        a.SpecularRgbIndex() != b.SpecularRgbIndex()) {
        return false;
    }
    const auto samePoint = [](const Point3& p, const Point3& q) { return p.x == q.x && p.y == q.y && p.z == q.z; };
    // A match here does not return true, because a spot light also carries location and
    // attenuation. It passes through this block and goes on to its own direction and fall-off
    // fields.
    if (const auto* point = dynamic_cast<const RkPointLight*>(&a)) {
        const auto& other = dynamic_cast<const RkPointLight&>(b);
        if (!samePoint(point->GetLocation(), other.GetLocation()) ||
            point->ConstantAttenuation() != other.ConstantAttenuation() ||
            point->LinearAttenuation() != other.LinearAttenuation() ||
            point->QuadraticAttenuation() != other.QuadraticAttenuation()) {
            return false;
        }
    }
    if (const auto* spot = dynamic_cast<const RkSpotLight*>(&a)) {
        const auto& other = dynamic_cast<const RkSpotLight&>(b);
        return samePoint(spot->GetDirection(), other.GetDirection()) && spot->FallOffAngle() == other.FallOffAngle() &&
               spot->FallOffExponent() == other.FallOffExponent();
    }
    if (const auto* directional = dynamic_cast<const RkDirectionalLight*>(&a)) {
        const auto& other = dynamic_cast<const RkDirectionalLight&>(b);
        return samePoint(directional->GetDirection(), other.GetDirection()) &&
               directional->Intensity() == other.Intensity();
    }
    // Reached by ambient lights, which have nothing beyond the base fields, and by plain point
    // lights whose fields matched above.
    return true;
}

const double kLocation[3] = {1.5, -2.0, 3.25};
const double kDirection[3] = {0.0, 0.6, -0.8};

// One light of each kind with every field away from its default.
std::unique_ptr<RkLight> FilledLight(std::uint32_t kind) {
    std::unique_ptr<RkLight> light;
    // The case numbers must stay in step with GetLightType, since callers pass the kind they
    // expect back. Kind 0, and any number above 3, gives the plain ambient light.
    switch (kind) {
    case 1:
        light.reset(new RkPointLight(3, 6, 9, kLocation, 0.5, 0.25, 0.125));
        break;
    case 2:
        light.reset(new RkDirectionalLight(3, 6, 9, kDirection, 0.75));
        break;
    case 3: {
        // The spot constructor takes no location, so it is set through the concrete pointer before
        // the base-class unique_ptr takes ownership.
        auto* spot = new RkSpotLight(3, 6, 9, kDirection, 0.4, 2.0);
        spot->SetLocation(Point3(kLocation[0], kLocation[1], kLocation[2]));
        light.reset(spot);
        break;
    }
    default:
        light.reset(new RkLight(3, 6, 9));
        break;
    }
    // The name lives in the base part, so setting it here lets the copy tests notice a derived
    // copy that forgets its base.
    light->SetName(RkString("lamp"));
    return light;
}

TEST(RkLights, DefaultsReportTheirKindSharedTypeAndNoColours) {
    // Holding a unique_ptr makes the struct uncopyable, so the loop below has to take its entries
    // by reference.
    struct Case {
        const char* name;
        std::unique_ptr<RkLight> light;
        std::uint32_t kind;
        std::uint32_t prcType;
    };
    const Case cases[] = {
        {"ambient", std::make_unique<RkLight>(), 0, 731},
        {"point", std::make_unique<RkPointLight>(), 1, 732},
        {"directional", std::make_unique<RkDirectionalLight>(), 2, 733},
        {"spot", std::make_unique<RkSpotLight>(), 3, 734},
    };
    for (const Case& entry : cases) {
        SCOPED_TRACE(entry.name);
        EXPECT_EQ(entry.light->GetLightType(), entry.kind);
        EXPECT_EQ(entry.light->GetPRCType(), entry.prcType);
        // The four classes share one type number, so GetType cannot tell them apart. Callers need
        // GetLightType or the PRC type, which here is 731 plus the kind, for example 734 for a
        // spot light.
        EXPECT_EQ(entry.light->GetType(), 1001631u);
        EXPECT_TRUE(entry.light->IsOfType(1001631));
        EXPECT_TRUE(entry.light->IsOfType(1000044));
        EXPECT_TRUE(entry.light->IsOfType(1000040));
        EXPECT_FALSE(entry.light->IsOfType(1001642));
        // An unset colour index is 0xFFFFFFFF rather than 0, because 0 is itself a usable index.
        ExpectColours(*entry.light, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF);
    }
    const RkPointLight point;
    ExpectPoint(point.GetLocation(), 0, 0, 0);
    EXPECT_EQ(point.ConstantAttenuation(), 0.0);
    EXPECT_EQ(point.LinearAttenuation(), 0.0);
    EXPECT_EQ(point.QuadraticAttenuation(), 0.0);
    const RkSpotLight spot;
    ExpectPoint(spot.GetDirection(), 0, 0, 0);
    EXPECT_EQ(spot.FallOffAngle(), 0.0);
    EXPECT_EQ(spot.FallOffExponent(), 0.0);
    const RkDirectionalLight directional;
    ExpectPoint(directional.GetDirection(), 0, 0, 0);
    EXPECT_EQ(directional.Intensity(), 0.0);
}

TEST(RkLights, ValueConstructorsStoreTheirFieldsAndSpotLightsKeepThePointDefaults) {
    const RkPointLight point(1, 2, 3, kLocation, 0.5, 0.25, 0.125);
    ExpectColours(point, 1, 2, 3);
    ExpectPoint(point.GetLocation(), 1.5, -2.0, 3.25);
    EXPECT_EQ(point.ConstantAttenuation(), 0.5);
    EXPECT_EQ(point.LinearAttenuation(), 0.25);
    EXPECT_EQ(point.QuadraticAttenuation(), 0.125);

    const RkSpotLight spot(4, 5, 6, kDirection, 0.4, 2.0);
    ExpectColours(spot, 4, 5, 6);
    ExpectPoint(spot.GetDirection(), 0.0, 0.6, -0.8);
    EXPECT_EQ(spot.FallOffAngle(), 0.4);
    EXPECT_EQ(spot.FallOffExponent(), 2.0);
    // The spot constructor fills colours, direction and fall-off only, so the location and the
    // three attenuation terms must stay at zero instead of holding stray values.
    ExpectPoint(spot.GetLocation(), 0, 0, 0);
    EXPECT_EQ(spot.ConstantAttenuation(), 0.0);
    EXPECT_EQ(spot.LinearAttenuation(), 0.0);
    EXPECT_EQ(spot.QuadraticAttenuation(), 0.0);

    const RkDirectionalLight directional(7, 8, 9, kDirection, 0.75);
    ExpectColours(directional, 7, 8, 9);
    ExpectPoint(directional.GetDirection(), 0.0, 0.6, -0.8);
    EXPECT_EQ(directional.Intensity(), 0.75);
}

TEST(RkLights, ClonesThroughTheBaseKeepTheClassAndEveryField) {
    for (std::uint32_t kind = 0; kind < 4; ++kind) {
        SCOPED_TRACE("kind " + std::to_string(kind));
        const std::unique_ptr<RkLight> source = FilledLight(kind);
        const std::unique_ptr<RkLight> clone(source->Clone());
        ASSERT_NE(clone.get(), source.get());
        // Applied to references to a polymorphic class, typeid gives the class of the object
        // itself. A Clone that sliced a spot light down to RkLight would differ here.
        const RkLight& cloned = *clone;
        const RkLight& original = *source;
        EXPECT_EQ(typeid(cloned), typeid(original));
        EXPECT_TRUE(SameLight(*clone, *source));
    }
}

TEST(RkLights, CopiesAndAssignmentsTakeEveryFieldOfEachLevel) {
    // The unique_ptr keeps the light alive, and the reference below merely borrows it for the rest
    // of the test.
    const auto filledSpot = FilledLight(3);
    const auto& spot = static_cast<const RkSpotLight&>(*filledSpot);
    RkSpotLight assigned;
    assigned = spot;
    EXPECT_TRUE(SameLight(assigned, spot));
    const RkSpotLight copied(spot);
    EXPECT_TRUE(SameLight(copied, spot));
    // Assigning through an alias makes source and target the same object. The assignment must not
    // release the name before reading it, so the result is still compared with the untouched spot.
    const RkSpotLight& alias = assigned;
    assigned = alias;
    EXPECT_TRUE(SameLight(assigned, spot));
    // The comparison sees a single field of the deepest level.
    const RkSpotLight wider(3, 6, 9, kDirection, 0.5, 2.0);
    // This is the counter-check for SameLight. The name and location are brought into line with
    // spot, which leaves the fall-off angle, 0.5 against 0.4, as the sole difference and the
    // reason for the false result.
    RkSpotLight placed(wider);
    placed.SetName(RkString("lamp"));
    placed.SetLocation(spot.GetLocation());
    EXPECT_FALSE(SameLight(placed, spot));

    const auto filledPoint = FilledLight(1);
    RkPointLight point;
    // The cast to the concrete class selects the point light's own assignment. A base reference
    // would not match that operator's parameter.
    point = static_cast<const RkPointLight&>(*filledPoint);
    EXPECT_TRUE(SameLight(point, *filledPoint));

    const auto filledDirectional = FilledLight(2);
    RkDirectionalLight directional;
    directional = static_cast<const RkDirectionalLight&>(*filledDirectional);
    EXPECT_TRUE(SameLight(directional, *filledDirectional));
}

TEST(RkLights, SceneCopiesKeepEachLightsClassAndFields) {
    RkSceneDisplayParameters scene;
    for (std::uint32_t kind = 0; kind < 4; ++kind) {
        // The call to release() gives up the unique_ptr's hold, so the light is handed over to the
        // scene and must not be deleted here.
        scene.AddLight(FilledLight(kind).release());
    }
    // The copy has to be deep: it holds the lights in the same order, but each is a separate
    // object of the same class as its source.
    const RkSceneDisplayParameters copy(scene);
    ASSERT_EQ(copy.Lights().size, 4u);
    for (std::uint32_t kind = 0; kind < 4; ++kind) {
        SCOPED_TRACE("kind " + std::to_string(kind));
        const RkLight* original = scene.Lights().data[kind].Get();
        const RkLight* copied = copy.Lights().data[kind].Get();
        EXPECT_NE(copied, original);
        EXPECT_EQ(typeid(*copied), typeid(*original));
        EXPECT_TRUE(SameLight(*copied, *original));
    }
}

}  // namespace
