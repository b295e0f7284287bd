// Cameras, lights and scene display parameters in PRC: each light kind
// through the factory with the schema data of its levels, the intensity and
// the second flag by version, the clipping planes and styles of a scene, the
// schemas the two grown types register, and damaged records.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <vector>

#include "rkgeom/stream/RkgSchema.h"
#include "rkgeom/surfaces/RkgSurfOfRevolution.h"
#include "streaming/RkGraphicsIndex.h"
#include "serialization/graphics/RkLightStreaming.h"
#include "session/RkStepSession.h"
#include "support/PrcEntityStreams.h"
#include "support/SessionTest.h"
#include "visual/RkCamera.h"
#include "visual/styles/RkCategory1LineStyle.h"
#include "visual/styles/RkCategory1LineStyles.h"
#include "visual/RkLights.h"
#include "visual/RkSceneDisplayParameters.h"

namespace {

using palvex::test::PrcEntityReader;
using palvex::test::PrcEntityWriter;

constexpr std::uint32_t kVersion = 8137;
// Written directly after a record. Reading it back shows that the reader took exactly the record's
// data, no more and no less.
constexpr std::uint32_t kSentinel = 77;

class SceneStreamingTest : public palvex::test::SessionTest {};

// Pass a writer when its context has already been prepared, for instance with registered line
// styles. Otherwise a local writer with an unprepared context is used.
std::vector<std::uint8_t> WriteWithSentinel(std::uint32_t version, const std::function<void(RkSerialization&)>& write,
                                            PrcEntityWriter* through = nullptr) {
    PrcEntityWriter local(version);
    PrcEntityWriter& writer = through != nullptr ? *through : local;
    return writer.Write([&](RkSerialization& s) {
        write(s);
        s.WriteUnsignedInteger(kSentinel);
    });
}

// Call this directly after the read under test. A failing ASSERT leaves just this helper, so the
// calling test carries on.
void ExpectSentinel(PrcEntityReader& reader) {
    std::uint32_t after = 0;
    ASSERT_EQ(reader.stream.ReadUnsignedInteger(after), 1u);
    EXPECT_EQ(after, kSentinel);
}

// The end-of-level schema codes of the graphics types, in read order.
std::vector<std::uint32_t> LevelCodes(const PrcEntityReader& reader) {
    std::vector<std::uint32_t> codes;
    // The stream notes the schema codes it meets. Those below 700 come from other levels and would
    // blur the comparison.
    std::copy_if(reader.stream.codes.begin(), reader.stream.codes.end(), std::back_inserter(codes),
                 [](std::uint32_t code) { return code >= 700; });
    return codes;
}

// Exact comparison is intended: the coordinates are stored as doubles and must come back without
// rounding.
bool SamePoint(const Point3& a, const Point3& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }

TEST_F(SceneStreamingTest, EachLightKindReadsBackThroughTheFactoryLevelByLevel) {
    const double location[3] = {1.5, -2, 3};
    const double direction[3] = {0, 0.5, -1};
    const RkLight ambient(2, RkLight::kNoColor, 7);
    const RkPointLight point(3, 4, 5, location, 0.25, 0.5, 0.75);
    const RkDirectionalLight directional(RkLight::kNoColor, 1, 2, direction, 0.5);
    // No location or attenuation is given here, so the values set up by the constructor are what
    // the read must reproduce.
    const RkSpotLight spot(6, 7, 8, direction, 0.3, 12.0);
    struct Case {
        const char* name;
        const RkLight* light;
        // The codes run from the base level to the most derived one. A spot light passes 731 and
        // 732 before its own 734, so schema data appended to a level is looked up at the end of
        // that level.
        std::vector<std::uint32_t> levels;
    };
    const Case cases[] = {
        {"ambient", &ambient, {731}},
        {"point", &point, {731, 732}},
        {"directional", &directional, {731, 733}},
        {"spot", &spot, {731, 732, 734}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Writing needs a non-const light, so a clone is written. The counted pointer releases it
        // at the end of the pass.
        RkgCountedPtr<RkLight> source(c.light->Clone());
        PrcEntityReader reader(WriteWithSentinel(kVersion, [&](RkSerialization& s) { source->WritePRC(s); }),
                               kVersion);
        RkgCountedPtr<RkLight> read;
        // The factory reads the type code itself, as it has to choose the class from it. ReadPRC
        // of a single object expects the caller to have taken the code already.
        ASSERT_EQ(ReadPRCLight(reader.stream, read), 1);
        ExpectSentinel(reader);
        EXPECT_EQ(LevelCodes(reader), c.levels);
        ASSERT_TRUE(read);
        // This stops the test before the reference casts below, which would throw std::bad_cast
        // for a light of the wrong kind.
        ASSERT_EQ(read->GetLightType(), c.light->GetLightType());
        EXPECT_EQ(read->GetPRCType(), c.light->GetPRCType());
        EXPECT_EQ(read->AmbientRgbIndex(), c.light->AmbientRgbIndex());
        EXPECT_EQ(read->DiffuseRgbIndex(), c.light->DiffuseRgbIndex());
        EXPECT_EQ(read->SpecularRgbIndex(), c.light->SpecularRgbIndex());
        if (const auto* expected = dynamic_cast<const RkPointLight*>(c.light)) {
            const auto& got = dynamic_cast<const RkPointLight&>(*read);
            EXPECT_TRUE(SamePoint(got.GetLocation(), expected->GetLocation()));
            EXPECT_EQ(got.ConstantAttenuation(), expected->ConstantAttenuation());
            EXPECT_EQ(got.LinearAttenuation(), expected->LinearAttenuation());
            EXPECT_EQ(got.QuadraticAttenuation(), expected->QuadraticAttenuation());
        }
        if (const auto* expected = dynamic_cast<const RkSpotLight*>(c.light)) {
            const auto& got = dynamic_cast<const RkSpotLight&>(*read);
            EXPECT_TRUE(SamePoint(got.GetDirection(), expected->GetDirection()));
            EXPECT_EQ(got.FallOffAngle(), expected->FallOffAngle());
            EXPECT_EQ(got.FallOffExponent(), expected->FallOffExponent());
        }
        if (const auto* expected = dynamic_cast<const RkDirectionalLight*>(c.light)) {
            const auto& got = dynamic_cast<const RkDirectionalLight&>(*read);
            EXPECT_TRUE(SamePoint(got.GetDirection(), expected->GetDirection()));
            EXPECT_EQ(got.Intensity(), expected->Intensity());
        }
    }
}

TEST_F(SceneStreamingTest, DirectionalIntensityTravelsFrom8030) {
    // The light has intensity 0.5. At 8000 the value is not written and the reader falls back to
    // 1.0; at 8030 it is written and read as 0.5.
    struct Case {
        std::uint32_t version;
        bool written;
        double read;
    };
    const double direction[3] = {1, 0, 0};
    RkDirectionalLight light(RkLight::kNoColor, RkLight::kNoColor, RkLight::kNoColor, direction, 0.5);
    for (const Case c : {Case{8000, false, 1.0}, Case{8030, true, 0.5}}) {
        SCOPED_TRACE(c.version);
        const std::vector<std::uint8_t> bytes =
            WriteWithSentinel(c.version, [&](RkSerialization& s) { light.WritePRC(s); });
        // The first reader walks the bytes by hand to pin the layout: type code, base content,
        // three colour indices, direction, then the intensity where the version has it.
        PrcEntityReader probe(bytes, c.version);
        std::uint32_t value = 0;
        ASSERT_EQ(probe.stream.ReadUnsignedInteger(value), 1u);
        RkLight base;
        // The qualified call bypasses the virtual one, so just the base content is taken and the
        // light's own fields stay in the stream for the checks below.
        ASSERT_EQ(base.RkPRCBase::ReadPRC(probe.stream), 1u);
        for (int i = 0; i < 3; ++i) {
            ASSERT_EQ(probe.stream.ReadUnsignedInteger(value), 1u);
            // A colour of kNoColor is stored as 0.
            EXPECT_EQ(value, 0u);
        }
        Point3 read;
        ASSERT_EQ(read.Deserialize(probe.stream), 1u);
        if (c.written) {
            double intensity = 0;
            ASSERT_EQ(probe.stream.ReadDouble(intensity), 1u);
            EXPECT_EQ(intensity, 0.5);
        }
        // At 8000 the sentinel follows the direction immediately, which proves that no intensity
        // was written.
        ExpectSentinel(probe);

        PrcEntityReader reader(bytes, c.version);
        RkgCountedPtr<RkLight> back;
        ASSERT_EQ(ReadPRCLight(reader.stream, back), 1);
        EXPECT_EQ(static_cast<const RkDirectionalLight&>(*back).Intensity(), c.read);
    }
}

TEST_F(SceneStreamingTest, LightFactoryPassesOverOtherEntities) {
    RkSceneDisplayParameters scene;
    PrcEntityReader reader(WriteWithSentinel(kVersion, [&](RkSerialization& s) { scene.WritePRC(s); }), kVersion);
    RkgCountedPtr<RkLight> read;
    // An entity that is not a light counts as success with a null result, and it is still read to
    // its end so the stream stays in step. Callers have to test the pointer as well as the return
    // value.
    ASSERT_EQ(ReadPRCLight(reader.stream, read), 1);
    EXPECT_FALSE(read);
    ExpectSentinel(reader);
}

TEST_F(SceneStreamingTest, CameraRoundTripsItsTenValues) {
    const double position[3] = {1, 2, 3};
    const double target[3] = {-4, 5.5, 0};
    const double up[3] = {0, 1, 0};
    const RkCamera placed(position, target, up, 0.3, 0.4, 1.5, 0.01, 500, 2.5, true);
    const RkCamera defaults;
    for (const RkCamera* camera : {&placed, &defaults}) {
        // Writing needs a non-const camera, so a copy is used.
        RkCamera source(*camera);
        PrcEntityReader reader(WriteWithSentinel(kVersion, [&](RkSerialization& s) { source.WritePRC(s); }),
                               kVersion);
        std::uint32_t code = 0;
        // The caller takes the type code before ReadPRC, which starts with the content behind it.
        ASSERT_EQ(reader.stream.ReadUnsignedInteger(code), 1u);
        EXPECT_EQ(code, 742u);
        // Read into a camera that differs in every value.
        RkCamera read(camera == &placed ? defaults : placed);
        ASSERT_EQ(read.ReadPRC(reader.stream), 1u);
        ExpectSentinel(reader);
        EXPECT_EQ(read.orthographic, camera->orthographic);
        EXPECT_TRUE(SamePoint(read.position, camera->position));
        EXPECT_TRUE(SamePoint(read.target, camera->target));
        EXPECT_TRUE(SamePoint(read.up, camera->up));
        EXPECT_EQ(read.horizontalAngle, camera->horizontalAngle);
        EXPECT_EQ(read.verticalAngle, camera->verticalAngle);
        EXPECT_EQ(read.aspectRatio, camera->aspectRatio);
        EXPECT_EQ(read.nearPlane, camera->nearPlane);
        EXPECT_EQ(read.farPlane, camera->farPlane);
        EXPECT_EQ(read.zoom, camera->zoom);
    }
    // The defaults belong to the behaviour under test: an angle of pi / 6, which is 30 degrees,
    // and a far plane of 24690, twice the 12345 used for the position.
    EXPECT_TRUE(SamePoint(defaults.position, Point3(12345, 12345, 12345)));
    EXPECT_EQ(defaults.horizontalAngle, std::acos(-1.0) / 6);
    EXPECT_EQ(defaults.farPlane, 24690.0);
}

// The planes differ just in the height of their origin, so origin.z is enough to recognise one
// after reading.
RkgPlane PlaneAt(double z) {
    RkgAxis2Placement placement;
    placement.SetFrame(Point3(0, 0, z), Point3(1, 0, 0), Point3(0, 1, 0), Point3(0, 0, 1));
    return RkgPlane(placement);
}

TEST_F(SceneStreamingTest, SceneRoundTripsWithTheSecondFlagFrom8137) {
    struct Case {
        std::uint32_t version;
        std::uint8_t secondFlag;
    };
    // The flag is set to 1 in both cases. At 8100 it is not part of the record and reads back as
    // 0; from 8137 it survives.
    for (const Case c : {Case{8100, 0}, Case{8137, 1}}) {
        SCOPED_TRACE(c.version);
        RkSceneDisplayParameters scene;
        scene.active = 1;
        scene.secondFlag = 1;
        const double direction[3] = {0, 0, -1};
        // The scene takes over the lights and the camera; nothing here deletes them.
        scene.AddLight(new RkLight(1, 2, 3));
        scene.AddLight(new RkSpotLight(4, 5, 6, direction, 0.5, 2));
        scene.SetCamera(new RkCamera());
        const double centre[3] = {7, 8, 9};
        scene.SetRotationCenter(centre);
        scene.AddClippingPlane(PlaneAt(2.5));
        PrcEntityReader reader(WriteWithSentinel(c.version, [&](RkSerialization& s) { scene.WritePRC(s); }),
                               c.version);
        std::uint32_t code = 0;
        ASSERT_EQ(reader.stream.ReadUnsignedInteger(code), 1u);
        EXPECT_EQ(code, 741u);
        RkSceneDisplayParameters read;
        ASSERT_EQ(read.ReadPRC(reader.stream), 1u);
        ExpectSentinel(reader);
        EXPECT_EQ(read.active, 1);
        EXPECT_EQ(read.secondFlag, c.secondFlag);
        ASSERT_EQ(read.Lights().size, 2u);
        // The order of the lights is kept: type 0 is the plain ambient light and type 3 the spot
        // light, whose specular index is 6.
        EXPECT_EQ(read.Lights()[0]->GetLightType(), 0u);
        EXPECT_EQ(read.Lights()[1]->GetLightType(), 3u);
        EXPECT_EQ(read.Lights()[1]->SpecularRgbIndex(), 6u);
        ASSERT_NE(read.GetCamera(), nullptr);
        EXPECT_EQ(read.GetCamera()->farPlane, 24690.0);
        ASSERT_NE(read.GetRotationCenter(), nullptr);
        EXPECT_TRUE(SamePoint(*read.GetRotationCenter(), Point3(7, 8, 9)));
        ASSERT_EQ(read.ClippingPlanes().size, 1u);
        EXPECT_EQ(read.ClippingPlanes()[0]->GetPlacement()->GetOrigin().z, 2.5);
        // Styles that were never set must come back as kNoStyle and not as index 0, which could
        // name a real style.
        EXPECT_EQ(read.backgroundStyle, RkSceneDisplayParameters::kNoStyle);
        EXPECT_EQ(read.types.size, 0u);
    }
}

TEST_F(SceneStreamingTest, OnlyPlanesAreKeptAndForeignCamerasArePassedOver) {
    RkgAxis2Placement frame;
    const RkgCylinder cylinder(frame, 2.0);
    const RkgPlane plane = PlaneAt(-1);
    const RkLight light(1, 2, 3);
    // The record is written field by field because a scene object would not produce these
    // contents. The order must match what ReadPRC expects: code, base content, flag, lights,
    // camera, rotation centre, planes, two styles, per-type styles and the second flag.
    const std::vector<std::uint8_t> bytes = WriteWithSentinel(kVersion, [&](RkSerialization& s) {
        s.WriteUnsignedInteger(741);
        RkSceneDisplayParameters base;
        base.WriteBaseContent(s);
        s.WriteBool(0);
        s.WriteUnsignedInteger(0);
        s.WriteBoolean(1);  // a light in the camera slot
        // The reader has to consume this light completely although it keeps no camera from it;
        // otherwise the following fields would be read out of step.
        const_cast<RkLight&>(light).WritePRC(s);
        s.WriteBoolean(0);
        s.WriteUnsignedInteger(2);
        plane.SerializePRC(s);
        // The cylinder is a valid surface but no plane. It is read and dropped, so two entries are
        // stored and one clipping plane remains.
        cylinder.SerializePRC(s);
        WriteGraphicsIndex(s, RkSceneDisplayParameters::kNoStyle);
        WriteGraphicsIndex(s, RkSceneDisplayParameters::kNoStyle);
        s.WriteUnsignedInteger(0);
        // The last field is the second flag, which a record of version 8137 must contain.
        s.WriteBool(0);
    });
    PrcEntityReader reader(bytes, kVersion);
    std::uint32_t code = 0;
    ASSERT_EQ(reader.stream.ReadUnsignedInteger(code), 1u);
    RkSceneDisplayParameters read;
    ASSERT_EQ(read.ReadPRC(reader.stream), 1u);
    ExpectSentinel(reader);
    EXPECT_EQ(read.GetCamera(), nullptr);
    ASSERT_EQ(read.ClippingPlanes().size, 1u);
    EXPECT_EQ(read.ClippingPlanes()[0]->GetPlacement()->GetOrigin().z, -1.0);
}

TEST_F(SceneStreamingTest, LineStylesTravelThroughTheStyleMaps) {
    RkStepSession& session = palvex::detail::RequireSession();
    RkCategory1LineStyle first;
    first.SetWidth(0.5f);
    RkCategory1LineStyle second;
    second.SetWidth(2.0f);
    session.LineStyles().FindOrAdd(first, nullptr);
    const std::uint16_t style = session.LineStyles().FindOrAdd(second, nullptr);
    ASSERT_NE(style, RkSceneDisplayParameters::kNoStyle);

    RkSceneDisplayParameters scene;
    scene.defaultStyle = style;
    // types and stylesPerType run in parallel: entry i of one belongs to entry i of the other, so
    // both are appended to together.
    scene.types.Append(232);
    scene.stylesPerType.Append(style);
    PrcEntityWriter writer(kVersion);
    // Preparation registers the line styles in this writer's context. The same writer must then do
    // the writing; a fresh context would not know the style and would store no reference to it.
    ASSERT_EQ(scene.PrepareWritePRC(writer.context), 1u);
    const std::vector<std::uint8_t> bytes =
        WriteWithSentinel(kVersion, [&](RkSerialization& s) { scene.WritePRC(s); }, &writer);

    PrcEntityReader reader(bytes, kVersion);
    // The session index does not travel. The one registered style is the first in the file and is
    // stored as 1, which the read map sends to 40. Both uses of the style must therefore come back
    // as 40.
    reader.context.GraphicsRemap().LineStyles.Append(40);
    std::uint32_t code = 0;
    ASSERT_EQ(reader.stream.ReadUnsignedInteger(code), 1u);
    RkSceneDisplayParameters read;
    ASSERT_EQ(read.ReadPRC(reader.stream), 1u);
    ExpectSentinel(reader);
    EXPECT_EQ(read.backgroundStyle, RkSceneDisplayParameters::kNoStyle);
    EXPECT_EQ(read.defaultStyle, 40u);
    ASSERT_EQ(read.types.size, 1u);
    ASSERT_EQ(read.stylesPerType.size, 1u);
    // The type is a plain number and passes unchanged; the maps apply to styles alone.
    EXPECT_EQ(read.types[0], 232u);
    EXPECT_EQ(read.stylesPerType[0], 40u);
}

TEST_F(SceneStreamingTest, GrownTypesRegisterOneSchemaForTheirAppendedField) {
    const RkDirectionalLight light;
    const RkSceneDisplayParameters scene;
    struct Case {
        const char* name;
        const RkgCountedObjectWithType* object;
        std::uint32_t code;
        const char* description;
        std::uint32_t version;
        // The version and this value are the parts of the token list that differ between the two
        // types.
        std::uint32_t field;
    };
    const Case cases[] = {
        {"directional light", &light, 733, "Description of PRC_TYPE_GRAPH_DirectionalLight Schema", 8030, 1},
        {"scene", &scene, 741, "Description of PRC_TYPE_GRAPH_SceneDisplayParameters Schema", 8137, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RkgSchemaRegistry registry;
        c.object->BuildSchema(registry);
        // The second call must add nothing, since a schema may be requested once per object while
        // the file needs it once per type. The size check below would catch a duplicate.
        c.object->BuildSchema(registry);
        RkgArray<std::uint32_t> types;
        RkgArray<const RkgSchema*> schemas;
        registry.GetAllSchemas(types, schemas);
        ASSERT_EQ(types.size, 1u);
        EXPECT_EQ(types[0], c.code);
        const RkgSchema& schema = *schemas[0];
        EXPECT_EQ(std::vector<std::uint32_t>(schema.tokens.data, schema.tokens.data + schema.tokens.size),
                  (std::vector<std::uint32_t>{19, 39, 1, 20, c.version, c.field, 21, 21}));
        ASSERT_EQ(schema.versions.size, 1u);
        EXPECT_EQ(schema.versions[0], c.version);
        ASSERT_EQ(schema.descriptions.size, 1u);
        EXPECT_STREQ(schema.descriptions[0], c.description);
    }
    // The other kinds register none; a scene's preparation registers its own.
    RkgSchemaRegistry registry;
    RkPointLight().BuildSchema(registry);
    RkCamera().BuildSchema(registry);
    EXPECT_FALSE(registry.HasSchema(732));
    EXPECT_FALSE(registry.HasSchema(742));
    PrcEntityWriter writer(kVersion);
    RkSceneDisplayParameters withLight;
    withLight.AddLight(new RkDirectionalLight());
    // Preparing the scene also prepares its lights, so the schema of the directional light is
    // registered along with the scene's own.
    withLight.PrepareWritePRC(writer.context);
    EXPECT_TRUE(writer.context.SchemaRegistry().HasSchema(741));
    EXPECT_TRUE(writer.context.SchemaRegistry().HasSchema(733));
}

TEST_F(SceneStreamingTest, DamagedScenesFailWithAStatus) {
    // Every optional part is filled in, so that the cuts fall into lights, camera, rotation
    // centre, clipping plane and per-type styles alike.
    RkSceneDisplayParameters scene;
    const double direction[3] = {0, 0, -1};
    scene.AddLight(new RkSpotLight(4, 5, 6, direction, 0.5, 2));
    scene.AddLight(new RkDirectionalLight(1, 2, 3, direction, 0.5));
    scene.SetCamera(new RkCamera());
    const double centre[3] = {7, 8, 9};
    scene.SetRotationCenter(centre);
    scene.AddClippingPlane(PlaneAt(2.5));
    scene.types.Append(232);
    scene.stylesPerType.Append(RkSceneDisplayParameters::kNoStyle);
    PrcEntityWriter writer(kVersion);
    // No sentinel is added here: a cut that removed just the sentinel would leave a complete
    // scene, and reading it would rightly succeed.
    const std::vector<std::uint8_t> whole = writer.Write([&](RkSerialization& s) { scene.WritePRC(s); });
    palvex::test::ExpectEveryCutFails(whole, kVersion, [](RkDeserialization& stream) {
        RkSceneDisplayParameters read;
        return read.ReadPRC(stream);
    });

    struct Hostile {
        const char* name;
        // Writes what follows the first flag, up to and including the damaged count.
        std::function<void(RkSerialization&)> afterFlag;
    };
    // Each count claims 0x7FFFFFFF elements with just the sentinel behind it. The reader must fail
    // and not trust the count for an allocation or a long loop.
    const Hostile hostile[] = {
        {"light count", [](RkSerialization& s) { s.WriteUnsignedInteger(0x7FFFFFFF); }},
        {"plane count",
         [](RkSerialization& s) {
             // No lights, no camera and no rotation centre: these fields are valid, so the reader
             // really arrives at the plane count.
             s.WriteUnsignedInteger(0);
             s.WriteBoolean(0);
             s.WriteBoolean(0);
             s.WriteUnsignedInteger(0x7FFFFFFF);
         }},
        {"per-type count",
         [](RkSerialization& s) {
             s.WriteUnsignedInteger(0);
             s.WriteBoolean(0);
             s.WriteBoolean(0);
             s.WriteUnsignedInteger(0);
             // The two zeros are empty style references, which lead on to the per-type count.
             s.WriteUnsignedInteger(0);
             s.WriteUnsignedInteger(0);
             s.WriteUnsignedInteger(0x7FFFFFFF);
         }},
    };
    for (const Hostile& h : hostile) {
        SCOPED_TRACE(h.name);
        PrcEntityReader reader(WriteWithSentinel(kVersion,
                                                 [&](RkSerialization& s) {
                                                     // An unused scene supplies valid base content. No
                                                     // type code is written, because ReadPRC is called
                                                     // directly below.
                                                     RkSceneDisplayParameters base;
                                                     base.WriteBaseContent(s);
                                                     s.WriteBool(1);
                                                     h.afterFlag(s);
                                                 }),
                               kVersion);
        RkSceneDisplayParameters read;
        EXPECT_EQ(read.ReadPRC(reader.stream), 0u);
        EXPECT_EQ(reader.Status(), 1u);
        // After the failure no entries may have been created from the claimed counts.
        EXPECT_EQ(read.Lights().size, 0u);
        EXPECT_EQ(read.types.size, 0u);
    }
}

}  // namespace
