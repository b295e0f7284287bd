/*
 * Checks the defaults of cameras, lights and scene display parameters, the placement a camera
 * derives from its vectors, and who owns the parts of a scene. A scene takes raw pointers: it
 * adopts an object that nobody holds yet and clones one that already has a holder. Copying or
 * assigning a scene clones its parts, so two scenes share no light, camera, rotation centre or
 * clipping plane. The spot light class defined here reveals slicing, because its light type 3
 * survives only if the virtual Clone was used.
 */
#include "visual/RkSceneDisplayParameters.h"

#include <cmath>

#include <gtest/gtest.h>

#include "visual/RkCamera.h"
#include "visual/RkLight.h"

namespace {

// A light kind of its own, to see that owners keep the exact class.
class TestSpotLight : public RkLight {
public:
    // Three different indices, so a mix-up would show: the clone test reads the second one back as
    // the diffuse index.
    TestSpotLight() noexcept : RkLight(1, 2, 3) {}
    std::uint32_t GetLightType() const override { return 3; }
    // Each further light class needs its own override like this one, or copies made through the
    // base would lose the class. The result has no holder yet; the caller has to put it into a
    // counted pointer or hand it to a scene.
    RkLight* Clone() const override { return new TestSpotLight(*this); }
};

}  // namespace

TEST(RkCamera, DefaultLooksAtTheOriginFromAfar) {
    const RkCamera camera;
    EXPECT_EQ(camera.GetType(), 1001642u);
    EXPECT_EQ(camera.GetPRCType(), 742u);
    EXPECT_TRUE(camera.IsOfType(1000044));
    EXPECT_FALSE(camera.orthographic);
    EXPECT_EQ(camera.position.x, 12345.0);
    EXPECT_EQ(camera.position.z, 12345.0);
    EXPECT_EQ(camera.target.x, 0.0);
    EXPECT_EQ(camera.up.z, 1.0);
    // Angles are in radians; this is 30 degrees. The comparison allows for the last bits of the
    // division.
    EXPECT_DOUBLE_EQ(camera.horizontalAngle, M_PI / 6);
    EXPECT_DOUBLE_EQ(camera.verticalAngle, M_PI / 6);
    EXPECT_EQ(camera.aspectRatio, 1.0);
    EXPECT_EQ(camera.nearPlane, 0.0);
    // Twice the 12345 used for the position's coordinates.
    EXPECT_EQ(camera.farPlane, 24690.0);
    EXPECT_EQ(camera.zoom, 1.0);
}

TEST(RkCamera, PlacementFailsWithoutAViewDirectionOrWithUpAlongIt) {
    const double origin[3] = {0, 0, 0};
    const double above[3] = {0, 0, 5};
    const double zUp[3] = {0, 0, 1};
    const double yUp[3] = {0, 1, 0};
    const struct {
        const char* name;
        const double* position;
        const double* target;
        const double* up;
        std::uint32_t result;
    } cases[] = {
        {"looking down, Y up", above, origin, yUp, 0},
        {"target on the position", origin, origin, zUp, 0xFFFFFFFF},
        {"up along the view", above, origin, zUp, 0xFFFFFFFF},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const RkCamera camera(c.position, c.target, c.up, 0.5, 0.5, 1.0, 0.0, 10.0, 1.0, true);
        RkgAxis2Placement placement;
        EXPECT_EQ(camera.GetPlacement(placement), c.result);
        // The placement is read only after success; its content after a failure is not specified
        // here.
        if (c.result == 0) {
            // The origin is the camera's position, not its target. With X = (1, 0, 0) and Y = (0,
            // 1, 0), a right-handed frame has Z = (0, 0, 1), pointing from the target back to the
            // camera.
            EXPECT_EQ(placement.GetOrigin().z, 5.0);
            EXPECT_NEAR(placement.GetYDirection().y, 1.0, 1e-15);
            EXPECT_NEAR(placement.GetXDirection().x, 1.0, 1e-15);
        }
    }
    // The default view runs slantwise towards the origin and is not parallel to its Z up vector,
    // so it gives a valid placement.
    RkgAxis2Placement fromDefault;
    EXPECT_EQ(RkCamera().GetPlacement(fromDefault), 0u);
}

TEST(RkLight, BaseIsAmbientWithoutColoursAndClonesKeepTheClass) {
    const RkLight ambient;
    EXPECT_EQ(ambient.GetType(), 1001631u);
    EXPECT_EQ(ambient.GetPRCType(), 731u);
    EXPECT_EQ(ambient.GetLightType(), 0u);
    // All bits set marks a colour that is not there. Zero could not do so, as it is the offset of
    // the first colour in the table.
    EXPECT_EQ(ambient.AmbientRgbIndex(), 0xFFFFFFFFu);
    EXPECT_EQ(ambient.DiffuseRgbIndex(), 0xFFFFFFFFu);
    EXPECT_EQ(ambient.SpecularRgbIndex(), 0xFFFFFFFFu);

    const TestSpotLight spot;
    const RkLight& asLight = spot;
    // Cloned through a base reference, as the owners do it. The counted pointer takes charge of
    // the new object and frees it at the end of the test.
    const RkgCountedPtr<RkLight> clone(asLight.Clone());
    EXPECT_EQ(clone->GetLightType(), 3u);
    EXPECT_EQ(clone->DiffuseRgbIndex(), 2u);
}

TEST(RkSceneDisplayParameters, DefaultHasNothingAndNoStyles) {
    const RkSceneDisplayParameters scene;
    EXPECT_EQ(scene.GetType(), 1001641u);
    EXPECT_EQ(scene.GetPRCType(), 741u);
    EXPECT_EQ(scene.active, 0u);
    EXPECT_EQ(scene.secondFlag, 0u);
    EXPECT_EQ(scene.Lights().size, 0u);
    EXPECT_EQ(scene.GetCamera(), nullptr);
    EXPECT_EQ(scene.GetRotationCenter(), nullptr);
    EXPECT_EQ(scene.ClippingPlanes().size, 0u);
    // Style indices use the 16-bit marker 0xFFFF for none, not the 32-bit one of the colour
    // indices.
    EXPECT_EQ(scene.backgroundStyle, 0xFFFFu);
    EXPECT_EQ(scene.defaultStyle, 0xFFFFu);
    EXPECT_EQ(scene.stylesPerType.size, 0u);
    EXPECT_EQ(scene.types.size, 0u);
}

TEST(RkSceneDisplayParameters, AdoptsUnheldMembersAndCopiesHeldOnes) {
    RkSceneDisplayParameters scene;
    auto* adopted = new TestSpotLight();
    // From here on the scene owns the light. The raw pointer stays usable only because the scene
    // keeps the object alive.
    scene.AddLight(adopted);
    // A null light is skipped, so three calls leave two lights.
    scene.AddLight(nullptr);
    const RkgCountedPtr<RkLight> held(new TestSpotLight());
    scene.AddLight(held.GetPointer());
    ASSERT_EQ(scene.Lights().size, 2u);
    EXPECT_EQ(scene.Lights().data[0].Get(), adopted);
    EXPECT_NE(scene.Lights().data[1].Get(), held.GetPointer());
    EXPECT_EQ(scene.Lights().data[1]->GetLightType(), 3u);
    // Still one holder: the scene made a clone and took no reference to the caller's light.
    EXPECT_EQ(held->GetReferenceCount(), 1u);

    const RkgCountedPtr<RkCamera> sharedCamera(new RkCamera());
    scene.SetCamera(sharedCamera.GetPointer());
    EXPECT_NE(scene.GetCamera(), sharedCamera.GetPointer());
    auto* ownCamera = new RkCamera();
    scene.SetCamera(ownCamera);
    EXPECT_EQ(scene.GetCamera(), ownCamera);
    // Null removes the camera. The scene was its only holder, so the raw pointer must not be
    // followed after this line.
    scene.SetCamera(nullptr);
    EXPECT_EQ(scene.GetCamera(), nullptr);
}

TEST(RkSceneDisplayParameters, CopiesAndAssignmentsAreDeep) {
    RkSceneDisplayParameters source;
    source.active = 1;
    source.backgroundStyle = 4;
    source.stylesPerType.Append(2);
    source.types.Append(1000050);
    source.AddLight(new TestSpotLight());
    source.SetCamera(new RkCamera());
    const double center[3] = {1, 2, 3};
    source.SetRotationCenter(center);
    source.AddClippingPlane(RkgPlane());

    RkSceneDisplayParameters assigned;
    // A light that is there beforehand shows that assignment replaces the list: one light of type
    // 3 remains, not two.
    assigned.AddLight(new RkLight());
    {
        // The inner block ends the copy's life before the final checks, so a part it shared and
        // freed would show up there.
        const RkSceneDisplayParameters copy(source);
        assigned = copy;
        EXPECT_EQ(copy.active, 1u);
        EXPECT_EQ(copy.backgroundStyle, 4u);
        EXPECT_EQ(copy.types.data[0], 1000050u);
        ASSERT_EQ(copy.Lights().size, 1u);
        EXPECT_NE(copy.Lights().data[0].Get(), source.Lights().data[0].Get());
        EXPECT_NE(copy.GetCamera(), source.GetCamera());
        ASSERT_NE(copy.GetRotationCenter(), nullptr);
        EXPECT_NE(copy.GetRotationCenter(), source.GetRotationCenter());
        EXPECT_EQ(copy.GetRotationCenter()->y, 2.0);
        ASSERT_EQ(copy.ClippingPlanes().size, 1u);
        EXPECT_NE(copy.ClippingPlanes().data[0].Get(), source.ClippingPlanes().data[0].Get());
    }
    // The source and the assigned scene live on after the copy went.
    EXPECT_EQ(source.Lights().data[0]->GetLightType(), 3u);
    EXPECT_EQ(source.GetCamera()->farPlane, 24690.0);
    ASSERT_EQ(assigned.Lights().size, 1u);
    EXPECT_EQ(assigned.Lights().data[0]->GetLightType(), 3u);
    EXPECT_EQ(assigned.GetRotationCenter()->z, 3.0);
    EXPECT_EQ(assigned.ClippingPlanes().size, 1u);
    const RkSceneDisplayParameters& same = assigned;
    // Self-assignment must keep the light; emptying the list before reading from it would leave
    // none.
    assigned = same;
    EXPECT_EQ(assigned.Lights().size, 1u);
}
