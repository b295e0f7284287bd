// The basic CSG primitives in the native format: every class round-trips at
// each gate, the cone's layout, an old second placement moving a cylinder
// once it is read, and cut records.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "geometry/RkPoint.h"
#include "geometry/RkTransformation3d.h"
#include "legacy/csg/RkCsgPrimitives.h"
#include "legacy/csg/RkCsgTypeIds.h"
#include "rkgeom/core/RkgAxis2Placement.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "serialization/legacy/RkCsgStreaming.h"
#include "support/LegacyCsgStreams.h"
#include "support/NativeRecordReads.h"

namespace {

using palvex::test::Boolean;
using palvex::test::LegacyCsgBits;
using palvex::test::LegacyCsgReader;
using palvex::test::Unsigned;

using StepPtr = RkgCountedPtr<RkStep>;

// Each test writes an object to an in-memory bit stream and reads it back, or takes the stream
// apart by hand. Rows() supplies a maker and a field comparison per primitive, Bits() serializes
// an object, and ReadBack() passes the bits to the type id factory, reporting the factory's answer
// apart from the stream's status. Writer and reader must be given the same version, because the
// layout depends on it. The version list holds neighbours such as 3100 and 3101, or 6130 and 6131,
// so that both sides of a step are exercised.
constexpr std::uint32_t kVersions[] = {3050, 3100, 3101, 3278, 3279, 6130, 6131, 8227};

// Serialize puts the type id in front of the object's data, which is what the factory in
// ReadBack() consumes first.
std::vector<std::uint8_t> Bits(std::uint32_t version, RkStep& object) {
    return LegacyCsgBits(version, [&](RkSerialization& s) { object.Serialize(s); });
}

// Both out parameters may be left null. The object goes into a counted pointer at once, so a
// caller may ignore the result, as the cut test does.
StepPtr ReadBack(const std::vector<std::uint8_t>& bits, std::uint32_t version, std::uint32_t* status = nullptr,
                 std::uint32_t* answer = nullptr) {
    LegacyCsgReader reader(bits, version);
    // Starts null, so a factory that sets nothing yields an empty pointer instead of a stray one.
    RkStep* out = nullptr;
    const std::uint32_t read = CreateCsgObjectFromTypeId(reader.stream, out);
    StepPtr held(out);
    if (status != nullptr) {
        *status = reader.Status();
    }
    if (answer != nullptr) {
        *answer = read;
    }
    return held;
}

// Compares exactly, with no tolerance: a coordinate must return as the same double, and a
// tolerance would hide the loss of a value like 1e-300.
bool Same(const Point3& a, const Point3& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }

bool SamePlacement(const RkgAxis2Placement& a, const RkgAxis2Placement& b) {
    return Same(a.GetOrigin(), b.GetOrigin()) && Same(a.GetXDirection(), b.GetXDirection()) &&
           Same(a.GetYDirection(), b.GetYDirection()) && Same(a.GetZDirection(), b.GetZDirection());
}

// A pure translation: the axes stay the unit ones, so only the origin differs from the identity.
// The caller owns the result; the round trip gives it to a primitive, OldCylinder() to a
// unique_ptr.
RkCartesianTransformation3d* Moved(const Point3& by) {
    RkgAxis2Placement frame;
    frame.SetFrame(by, Point3{1, 0, 0}, Point3{0, 1, 0}, Point3{0, 0, 1});
    return new RkCartesianTransformation3d(frame, false, 1.0);
}

// Each class with its values set, the comparison of its own fields.
struct Row {
    const char* name;
    // Allocates a fresh object on each call, which the caller has to put into a counted pointer.
    std::function<RkCsgPrimitive*()> make;
    // Covers the fields of the concrete class only; flags, identifiers, transformation and
    // representation item are checked in the round trip itself.
    std::function<bool(const RkStep&, const RkStep&)> same;
};

template <class T>
const T& As(const RkStep& object) {
    // The reference form of the cast throws std::bad_cast on another class, so a wrongly typed
    // object stops the test instead of being misread.
    return dynamic_cast<const T&>(object);
}

// Within a row the scalar values differ from one another, so two lengths or radii swapped between
// writing and reading show up. A new primitive needs a row here to be covered by the round trip
// and by the cut test.
std::vector<Row> Rows() {
    return {
        {"block",
         [] {
             auto* block = new RkBlock;
             // A frame turned a quarter about z: x points along (0,1,0) and y along (-1,0,0). It
             // is still right-handed, but differs from the unit axes, so a lost or swapped
             // direction is noticed.
             block->Placement.SetFrame(Point3{1, 2, 3}, Point3{0, 1, 0}, Point3{-1, 0, 0}, Point3{0, 0, 1});
             block->XLength = 10;
             block->YLength = 0.5;
             // A negative length has to come back as -3, neither rejected nor made positive.
             block->ZLength = -3;
             return block;
         },
         [](const RkStep& a, const RkStep& b) {
             const auto& x = As<RkBlock>(a);
             const auto& y = As<RkBlock>(b);
             return SamePlacement(x.Placement, y.Placement) && x.XLength == y.XLength && x.YLength == y.YLength &&
                    x.ZLength == y.ZLength;
         }},
        {"sphere",
         [] {
             auto* sphere = new RkSphere;
             sphere->Radius = 2.5;
             // The tiny z would become 0 if it passed through a float on the way.
             sphere->Centre = Point3{-1, 0, 1e-300};
             return sphere;
         },
         [](const RkStep& a, const RkStep& b) {
             return As<RkSphere>(a).Radius == As<RkSphere>(b).Radius &&
                    Same(As<RkSphere>(a).Centre, As<RkSphere>(b).Centre);
         }},
        {"hollow sphere",
         [] {
             auto* sphere = new RkHollowSphere;
             sphere->Radius = 4;
             sphere->InnerRadius = 3;
             sphere->Centre = Point3{1, 1, 1};
             return sphere;
         },
         [](const RkStep& a, const RkStep& b) {
             const auto& x = As<RkHollowSphere>(a);
             const auto& y = As<RkHollowSphere>(b);
             return x.Radius == y.Radius && x.InnerRadius == y.InnerRadius && Same(x.Centre, y.Centre);
         }},
        {"cylinder",
         [] {
             auto* cylinder = new RkRightCircularCylinder;
             cylinder->Origin = Point3{1, 2, 3};
             // The length of 2 is deliberate input for the exact comparison: normalizing the axis
             // to (0,0,1) would fail it.
             cylinder->Axis = Point3{0, 0, 2};
             cylinder->Height = 7;
             cylinder->Radius = 0.25;
             return cylinder;
         },
         [](const RkStep& a, const RkStep& b) {
             const auto& x = As<RkRightCircularCylinder>(a);
             const auto& y = As<RkRightCircularCylinder>(b);
             return Same(x.Origin, y.Origin) && Same(x.Axis, y.Axis) && x.Height == y.Height && x.Radius == y.Radius;
         }},
        {"hollow cylinder",
         [] {
             auto* cylinder = new RkHollowCylinder;
             cylinder->Origin = Point3{0, 0, 1};
             cylinder->Axis = Point3{1, 0, 0};
             cylinder->Height = 2;
             cylinder->Radius = 3;
             cylinder->InnerRadius = 1;
             return cylinder;
         },
         [](const RkStep& a, const RkStep& b) {
             const auto& x = As<RkHollowCylinder>(a);
             const auto& y = As<RkHollowCylinder>(b);
             return Same(x.Origin, y.Origin) && Same(x.Axis, y.Axis) && x.Height == y.Height &&
                    x.Radius == y.Radius && x.InnerRadius == y.InnerRadius;
         }},
        {"cone",
         [] {
             auto* cone = new RkRightCircularCone;
             cone->Origin = Point3{5, 0, 0};
             cone->Axis = Point3{0, 1, 0};
             cone->Height = 2;
             cone->Radius = 1;
             cone->SemiAngle = 45;
             return cone;
         },
         [](const RkStep& a, const RkStep& b) {
             const auto& x = As<RkRightCircularCone>(a);
             const auto& y = As<RkRightCircularCone>(b);
             return Same(x.Origin, y.Origin) && Same(x.Axis, y.Axis) && x.Height == y.Height &&
                    x.Radius == y.Radius && x.SemiAngle == y.SemiAngle;
         }},
    };
}

TEST(NativeCsgPrimitivesTest, EveryPrimitiveRoundTripsWithAndWithoutItsMembers) {
    for (const Row& row : Rows()) {
        for (const bool members : {false, true}) {
            for (const std::uint32_t version : kVersions) {
                SCOPED_TRACE(testing::Message() << row.name << (members ? " with members" : " bare") << " at "
                                                << version);
                const StepPtr written(row.make());
                // The cast holds because each maker in Rows() returns an RkCsgPrimitive.
                auto& primitive = static_cast<RkCsgPrimitive&>(*written);
                if (members) {
                    primitive.Transformation = Moved(Point3{0, 0, 4});
                    primitive.RepresentationItem = new RkPoint(Point3{1, 2, 3});
                    primitive.Identifiers.Append(11);
                    primitive.Flags = 3;
                }
                const std::vector<std::uint8_t> bits = Bits(version, *written);
                std::uint32_t status = 0;
                std::uint32_t answer = 0;
                const StepPtr read = ReadBack(bits, version, &status, &answer);
                ASSERT_EQ(answer, 1u);
                EXPECT_EQ(status, 0u);
                ASSERT_TRUE(read);
                // Must precede row.same, whose casts throw when the class is wrong.
                ASSERT_EQ(read->GetType(), written->GetType());
                EXPECT_TRUE(row.same(*read, *written));
                const auto& back = static_cast<const RkCsgPrimitive&>(*read);
                EXPECT_EQ(back.Flags, primitive.Flags);
                // Only the count is compared here; the value 11 is covered by the byte comparison
                // below.
                EXPECT_EQ(back.Identifiers.size, primitive.Identifiers.size);
                EXPECT_EQ(static_cast<bool>(back.Transformation), members);
                EXPECT_EQ(static_cast<bool>(back.RepresentationItem), members);
                // Writing the object again must give identical bytes, which also covers what is
                // checked above only for presence, such as the translation by 4 and the point
                // (1,2,3).
                EXPECT_EQ(Bits(version, *read), bits);
            }
        }
    }
}

// Reads the fields one by one instead of through the cone class, since a round trip would still
// pass if writer and reader changed their order together.
TEST(NativeCsgPrimitivesTest, AConeWritesHeightRadiusAndAngleBeforeItsPoints) {
    RkRightCircularCone cone;
    cone.Height = 2;
    cone.Radius = 1;
    cone.SemiAngle = 45;
    cone.Origin = Point3{7, 8, 9};
    cone.Axis = Point3{0, 0, -1};
    const std::vector<std::uint8_t> bits = LegacyCsgBits(8227, [&](RkSerialization& s) {
        cone.Serialize(s);
        // A marker behind the record: it reads back as 0xBEEF only if the cone ends exactly after
        // its ninth double.
        s.WriteUnsignedInteger(0xBEEF);
    });
    LegacyCsgReader reader(bits, 8227);
    EXPECT_EQ(Unsigned(reader.stream), kRkRightCircularConeType);
    // The primitive content, read by a bare primitive.
    RkCsgPrimitive content;
    ASSERT_EQ(content.Deserialize(reader.stream), 1u);
    double values[9] = {};
    for (double& value : values) {
        ASSERT_EQ(reader.stream.ReadDouble(value), 1u);
    }
    // Height, radius and angle first, then the origin (7,8,9) and the axis (0,0,-1).
    const double expected[9] = {2, 1, 45, 7, 8, 9, 0, 0, -1};
    for (int i = 0; i < 9; ++i) {
        EXPECT_EQ(values[i], expected[i]) << i;
    }
    EXPECT_EQ(Unsigned(reader.stream), 0xBEEFu);
}

// A cylinder record of a stream below 3101 whose old second placement
// moves by `by`, as an old writer lays it down.
std::vector<std::uint8_t> OldCylinder(const Point3& by) {
    return LegacyCsgBits(3100, [&](RkSerialization& s) {
        RkCsgSelect header;
        s.WriteTypeId(kRkRightCircularCylinderType);
        // The qualified call bypasses virtual dispatch, so only the base operand's data is
        // written, whatever RkCsgSelect overrides.
        header.RkBooleanOperand::SerializeData(s);
        // Nothing in the stream labels these fields, so their order and width must match what the
        // reader expects at 3100; one moved or dropped shifts everything behind it.
        s.WriteCharacter(1);
        s.WriteUnsignedInteger(0);
        s.WriteBoolean(0);
        s.WriteBoolean(1);
        const std::unique_ptr<RkCartesianTransformation3d> old(Moved(by));
        old->Serialize(s);
        s.WriteBoolean(0);
        palvex::detail::WriteDoubles(s, {3.0, 1.0});
        palvex::detail::WritePoint3(s, Point3{1, 2, 3});
        palvex::detail::WritePoint3(s, Point3{0, 0, 1});
    });
}

TEST(NativeCsgPrimitivesTest, AnOldSecondPlacementMovesTheCylinderOnceItIsRead) {
    std::uint32_t status = 0;
    std::uint32_t answer = 0;
    const StepPtr read = ReadBack(OldCylinder(Point3{1, 0, 0}), 3100, &status, &answer);
    ASSERT_EQ(answer, 1u);
    EXPECT_EQ(status, 0u);
    ASSERT_TRUE(read);
    const auto& cylinder = As<RkRightCircularCylinder>(*read);
    // The placement shifts x by 1, so the written origin (1,2,3) becomes (2,2,3).
    EXPECT_TRUE(Same(cylinder.Origin, Point3{2, 2, 3}));
    // The axis is a direction, which a translation leaves alone.
    EXPECT_TRUE(Same(cylinder.Axis, Point3{0, 0, 1}));
    // Applied, then dropped: the operand keeps no placement of its own and
    // writes none back.
    EXPECT_FALSE(cylinder.Transformation);
    // The cast is needed because As() returns a const reference while taking the placement changes
    // the object.
    EXPECT_EQ(const_cast<RkRightCircularCylinder&>(cylinder).TakeOldPlacement(), nullptr);
}

TEST(NativeCsgPrimitivesTest, EveryCutOfAPrimitiveFailsWithAStatus) {
    for (const Row& row : Rows()) {
        SCOPED_TRACE(row.name);
        const StepPtr written(row.make());
        const std::vector<std::uint8_t> whole = Bits(8227, *written);
        // Cuts run from 0 to size minus 2, so a record of 40 bytes is tried with 0 to 38 of them;
        // the prefix lacking just the last byte is not tried. Adding to cut, not subtracting from
        // the unsigned size, keeps an empty record from wrapping around.
        for (std::size_t cut = 0; cut + 1 < whole.size(); ++cut) {
            std::uint32_t status = 0;
            // Both values start as the opposite of what is expected, so a ReadBack() that left
            // them unset would fail the checks.
            std::uint32_t answer = 1;
            ReadBack(std::vector<std::uint8_t>(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(cut)), 8227,
                     &status, &answer);
            EXPECT_EQ(answer, 0u) << cut;
            EXPECT_NE(status, 0u) << cut;
        }
    }
}

}  // namespace
