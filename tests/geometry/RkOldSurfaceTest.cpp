// The legacy pure B-reps and surfaces: identities, pure-face lists, scale,
// the CSG solid's pure B-rep and the CSG element reader.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <typeinfo>
#include <vector>

#include "base/RkGraphics.h"
#include "geometry/RkBrepModel.h"
#include "geometry/RkCoordinateSystem.h"
#include "serialization/legacy/RkCsgStreaming.h"
#include "serialization/legacy/RkLegacySolidStreaming.h"
#include "legacy/RkOldCsgSolid.h"
#include "legacy/brep/RkOldSurface.h"
#include "streaming/RkDeserialization.h"
#include "streaming/RkSerialization.h"
#include "support/PrcEntityStreams.h"
#include "support/TopologyBuilders.h"
#include "topology/RkBrepData.h"
#include "topology/RkTopoContext.h"
#include "support/DynamicType.h"

using namespace palvex::test;

namespace {

// Stands in a row for "some non-zero status": the check then asks only that the reader failed, not
// with which number.
constexpr std::uint32_t kAnyStatus = 0xFFFFFFFF;

// The two answers one IsUntrimmed call gives: its return value and the flag it writes through the
// pointer.
struct Kind {
    bool untrimmed;
    bool planar;
};

// Seeds the flag with 7, so a call that left it unwritten would be reported as planar and fail the
// rows that expect false.
Kind KindOf(const RkPureFace* face) {
    std::uint8_t planar = 7;
    const bool untrimmed = face->IsUntrimmed(&planar);
    return Kind{untrimmed, planar != 0};
}

// Position in the list is the face index: SetFaceKinds pairs entry i of the untrimmed flags with
// entry i of the planar flags.
RkgArray<std::uint8_t> Flags(std::initializer_list<std::uint8_t> values) {
    RkgArray<std::uint8_t> flags;
    for (const std::uint8_t value : values) {
        flags.Append(value);
    }
    return flags;
}

}  // namespace

// Each kind a row lists must be accepted and each foreign one refused. The plane reports 1000057,
// the same number as the untrimmed surface, and refuses 1000055, so its type number alone does not
// tell the two classes apart.
TEST(RkOldSurfaceTest, IdentitiesFollowTheClassTree) {
    const struct {
        const char* name;
        // Returns a bare new object; the counted pointer in the loop takes it over, so each row
        // builds its own item.
        std::function<RkRepresentationItem*()> make;
        std::uint32_t type;
        std::vector<std::uint32_t> kinds;
        std::vector<std::uint32_t> notKinds;
    } rows[] = {
        {"surface", [] { return new RkOldSurface; }, 1000053, {1000053, 1000031, 1000050, 1000041, 1000040},
         {1000032, 1000057, 1000058}},
        {"untrimmed", [] { return new RkOldUntrimmedSurface; }, 1000057, {1000057, 1000053, 1000031, 1000050},
         {1000058, 1000032}},
        {"trimmed", [] { return new RkOldTrimmedSurface; }, 1000058, {1000058, 1000053, 1000031, 1000050},
         {1000057, 1000032}},
        {"plane", [] { return new RkOldPlane; }, 1000057, {1000057, 1000053, 1000031}, {1000055, 1000058}},
        {"brep", [] { return new RkOldBrep; }, 1000032, {1000032, 1000031}, {1000053}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        RkgCountedPtr<RkRepresentationItem> item(row.make());
        EXPECT_EQ(item->GetType(), row.type);
        EXPECT_EQ(item->GetPRCType(), 232u);
        for (const std::uint32_t kind : row.kinds) {
            EXPECT_TRUE(item->IsOfType(kind)) << kind;
        }
        for (const std::uint32_t kind : row.notKinds) {
            EXPECT_FALSE(item->IsOfType(kind)) << kind;
        }
        // A copy keeps the class.
        RkgCountedPtr<RkRepresentationItem> copy(item->Clone());
        EXPECT_EQ(copy->GetType(), row.type);
        // The type number is not enough here: a plane cloned as a plain untrimmed surface would
        // still answer 1000057. Comparing the C++ classes catches that.
        EXPECT_EQ(palvex::test::DynamicType(*copy), palvex::test::DynamicType(*item));
    }
}

TEST(RkOldSurfaceTest, FaceKindsGiveTheFourPureFaceClasses) {
    RkgCountedPtr<RkOldUntrimmedSurface> surface(new RkOldUntrimmedSurface);
    // Read by column, the flags give (1,1), (0,1), (1,0) and (0,0), one face for each combination,
    // in the order of the expected table below.
    ASSERT_EQ(surface->SetFaceKinds(Flags({1, 0, 1, 0}), Flags({1, 1, 0, 0})), 0u);
    ASSERT_EQ(surface->FaceList().size, 4u);
    const struct {
        // Held by reference because a std::type_info cannot be copied.
        const std::type_info& type;
        Kind kind;
    } expected[] = {
        {typeid(RkPureUntrimmedPlanarFace), {true, true}},
        {typeid(RkPureTrimmedPlanarFace), {false, true}},
        {typeid(RkPureVoidFace), {true, false}},
        {typeid(RkPureFace), {false, false}},
    };
    for (std::uint32_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        const RkPureFace* face = surface->FaceList().data[i].GetPointer();
        ASSERT_NE(face, nullptr);
        EXPECT_EQ(palvex::test::DynamicType(*face), expected[i].type);
        EXPECT_EQ(KindOf(face).untrimmed, expected[i].kind.untrimmed);
        EXPECT_EQ(KindOf(face).planar, expected[i].kind.planar);
        // A face knows its surface and its place in the list, so both must be set when the list is
        // built.
        EXPECT_EQ(face->Owner(), surface.GetPointer());
        EXPECT_EQ(face->FaceIndex(), i);
    }
    // The index is signed, and both ends are checked: 4 is one past the last of four faces and -1
    // lies before the first. Either gives an empty pointer.
    EXPECT_FALSE(surface->GetFace(4));
    EXPECT_FALSE(surface->GetFace(-1));

    // A planar list shorter than the untrimmed one changes nothing; a longer
    // one is read as far as the untrimmed list goes.
    EXPECT_EQ(surface->SetFaceKinds(Flags({1}), Flags({})), 1u);
    // The refused call must leave the former list whole, not cleared or partly rebuilt.
    EXPECT_EQ(surface->FaceCount(), 4u);
    EXPECT_EQ(surface->SetFaceKinds(Flags({1}), Flags({1, 0})), 0u);
    // A successful call replaces the list and does not append to it: the four earlier faces are
    // gone and one is left.
    ASSERT_EQ(surface->FaceCount(), 1u);
    EXPECT_EQ(palvex::test::DynamicType(*surface->GetFace(0)), typeid(RkPureUntrimmedPlanarFace));
}

// Later faces have no say. In the "plain" row the second face is untrimmed and planar, yet the
// answer stays false with flag 0; with no face at all the answer is true with flag 0.
TEST(RkOldSurfaceTest, IsUntrimmedAnswersFromTheFirstFace) {
    const struct {
        const char* name;
        std::vector<Kind> faces;
        bool answer;
        std::uint8_t flag;
    } rows[] = {
        {"no face", {}, true, 0},
        {"plain", {{false, false}, {true, true}}, false, 0},
        {"void", {{true, false}}, true, 0},
        {"trimmed planar", {{false, true}}, false, 1},
        {"untrimmed planar", {{true, true}, {false, false}}, true, 1},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        RkOldTrimmedSurface surface;
        RkgArray<std::uint8_t> untrimmed;
        RkgArray<std::uint8_t> planar;
        for (const Kind& kind : row.faces) {
            untrimmed.Append(kind.untrimmed);
            planar.Append(kind.planar);
        }
        // The "no face" row passes two empty arrays, which is accepted and gives an empty list.
        ASSERT_EQ(surface.SetFaceKinds(untrimmed, planar), 0u);
        // 7 is neither expected value, so a flag left unwritten fails the check, also where 0 is
        // expected.
        std::uint8_t flag = 7;
        EXPECT_EQ(surface.IsUntrimmed(&flag), row.answer);
        EXPECT_EQ(flag, row.flag);
        // The flag is optional: a null pointer must give the same answer.
        EXPECT_EQ(surface.IsUntrimmed(nullptr), row.answer);
    }
}

// The pure B-rep builds plain faces, as many as asked; a surface classifies
// every face of its data whatever the count.
TEST(RkOldSurfaceTest, RebuildFacesOfThePureBrepAndOfTheSurfaces) {
    SolidFixture cube = UnitCube();
    // For the pure B-rep, a count of 0xFFFFFFFF takes the number of faces from the data, six for
    // the cube, while 3 gives three and 0 empties the list. The type of the zero row is never
    // compared, since its loop over the faces does not run.
    const struct {
        const char* name;
        bool surface;
        bool withData;
        std::uint32_t count;
        std::uint32_t faces;
        const std::type_info& type;
    } rows[] = {
        {"pure B-rep, data's count", false, true, 0xFFFFFFFF, 6, typeid(RkPureFace)},
        {"pure B-rep, given count", false, true, 3, 3, typeid(RkPureFace)},
        {"pure B-rep, none", false, true, 0, 0, typeid(RkPureFace)},
        {"pure B-rep without data keeps its list", false, false, 0xFFFFFFFF, 2, typeid(RkPureVoidFace)},
        // The cube's faces are bounded planes.
        {"surface, count ignored", true, true, 3, 6, typeid(RkPureTrimmedPlanarFace)},
        {"surface without data keeps its list", true, false, 0xFFFFFFFF, 2, typeid(RkPureVoidFace)},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        RkOldUntrimmedSurface surface;
        // Every row starts with two void faces. Where nothing is rebuilt they must still be there;
        // where the list is rebuilt, a different count or class shows that they were replaced.
        ASSERT_EQ(surface.SetFaceKinds(Flags({1, 1}), Flags({0, 0})), 0u);
        if (row.withData) {
            surface.SetBrepData(cube.data);
        }
        if (row.surface) {
            surface.RebuildFaces(row.count);
        } else {
            // The qualified name runs the base class's version on the same object, which a plain
            // call on the surface would not reach.
            surface.RkOldPureBrep::RebuildFaces(row.count);
        }
        ASSERT_EQ(surface.FaceCount(), row.faces);
        for (std::uint32_t i = 0; i < row.faces; ++i) {
            const RkgCountedPtr<RkPureFace> face = surface.GetFace(static_cast<std::int32_t>(i));
            ASSERT_TRUE(face);
            EXPECT_EQ(palvex::test::DynamicType(*face), row.type);
            EXPECT_EQ(face->FaceIndex(), i);
            EXPECT_EQ(face->Owner(), &surface);
        }
        // The cube's data is shared by the rows, so each surface detaches from it before it goes
        // out of scope.
        surface.SetBrepData(nullptr);
    }
}

TEST(RkOldSurfaceTest, CopyKeepsFaceKindsAndScaleFollowsTheContext) {
    SolidFixture cube = UnitCube();
    cube.context->SetScale(2.5);
    RkOldTrimmedSurface surface(cube.data);
    EXPECT_EQ(surface.CurrentScale(), 2.5);
    // Two faces are set although the cube has six. The copy must repeat this list, (0,1) as
    // trimmed planar and (1,0) as void, and not classify the cube's faces anew.
    ASSERT_EQ(surface.SetFaceKinds(Flags({0, 1}), Flags({1, 0})), 0u);
    RkgCountedPtr<RkRepresentationItem> copy(surface.Clone());
    auto* copied = dynamic_cast<RkOldTrimmedSurface*>(copy.GetPointer());
    ASSERT_NE(copied, nullptr);
    ASSERT_NE(copied->GetBrepData(), nullptr);
    // The clone has B-rep data of its own; sharing the pointer would let a change to one surface
    // reach the other.
    EXPECT_NE(copied->GetBrepData(), surface.GetBrepData());
    ASSERT_EQ(copied->FaceCount(), 2u);
    EXPECT_EQ(palvex::test::DynamicType(*copied->GetFace(0)), typeid(RkPureTrimmedPlanarFace));
    EXPECT_EQ(palvex::test::DynamicType(*copied->GetFace(1)), typeid(RkPureVoidFace));
    // The copied faces must point to the copy; an owner left at the source would dangle once the
    // source is gone.
    EXPECT_EQ(copied->GetFace(0)->Owner(), copied);
    // Without B-rep data there is no context to ask, and the scale falls back to 1.
    EXPECT_EQ(RkOldPlane().CurrentScale(), 1.0);
}

TEST(RkOldSurfaceTest, CsgSolidGivesItsResultAsPureBrep) {
    RkgCountedPtr<RkOldBrep> result(new RkOldBrep);
    const RkOldCsgSolid with(nullptr, result.GetPointer());
    const RkOldCsgSolid without;
    // The solid hands back the very object it was built with, not a copy, and null when it was
    // given none.
    EXPECT_EQ(GetPureBrep(with), result.GetPointer());
    EXPECT_EQ(GetPureBrep(without), nullptr);
}

TEST(RkOldSurfaceTest, SolidElementReaderFailsOnCutAndUnknownRecords) {
    // The write callback puts down at most a type id and nothing after it. Id 0 is a valid "no
    // element": the reader answers 1 with status 0 and a null element. The other rows answer 0,
    // and only the two cut records leave an object behind.
    const struct {
        const char* name;
        std::function<void(RkSerialization&)> write;
        std::uint32_t answer;
        std::uint32_t status;
        bool traced;
        // The factory made an object before the read failed.
        bool made;
    } rows[] = {
        {"none", [](RkSerialization& s) { s.WriteTypeId(0); }, 1, 0, false, false},
        {"select cut after its type id", [](RkSerialization& s) { s.WriteTypeId(1000102); }, 0, kAnyStatus, true,
         true},
        {"operand without instances", [](RkSerialization& s) { s.WriteTypeId(1000101); }, 0, 1, true, false},
        {"feature cut after its type id", [](RkSerialization& s) { s.WriteTypeId(1000251); }, 0, kAnyStatus, true,
         true},
        {"no type id", [](RkSerialization&) {}, 0, kAnyStatus, true, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        PrcEntityWriter writer(5000);
        PrcEntityReader reader(writer.Write(row.write), 5000);
        // The count runs on from row to row, so the value before the read is kept and only its
        // growth is tested.
        const std::uint64_t traces = palvex::detail::LastReadError().count;
        RkStep placeholder;
        // Starts at a real object so that a null afterwards proves the reader wrote the pointer,
        // also in the rows where it fails.
        RkStep* element = &placeholder;
        EXPECT_EQ(CreateCsgObjectFromTypeId(reader.stream, element), row.answer);
        // Takes over whatever the reader made before anything is checked, so a half-read object is
        // released at the end of the row.
        const RkgCountedPtr<RkStep> held(element);
        EXPECT_EQ(element != nullptr, row.made);
        if (row.status == kAnyStatus) {
            EXPECT_NE(reader.Status(), 0u);
        } else {
            EXPECT_EQ(reader.Status(), row.status);
        }
        EXPECT_EQ(palvex::detail::LastReadError().count > traces, row.traced);
    }
}

TEST(RkOldSurfaceTest, PlaneTakesOverTheLegacyPlane) {
    SolidFixture cube = UnitCube();
    RkCoordinateSystem system;
    RkgCountedPtr<RkOldPlane> oldPlane(new RkOldPlane);
    oldPlane->SetBrepData(cube.data);
    oldPlane->SetSpecificBaseData(new RkSpecificBaseData(7, RkString("plane"), 2, 3));
    oldPlane->SetCoordinateSystem(&system);
    // Built without data, so all that is checked below must have come from SetFromOldPlane.
    RkgCountedPtr<RkPlane> plane(new RkPlane(nullptr));
    EXPECT_EQ(RkPlane::SetFromOldPlane(*plane, *oldPlane), 0u);
    // The B-rep data and the coordinate system are shared by pointer, while the specific base data
    // is copied: another object with equal identifiers.
    EXPECT_EQ(plane->GetBrepData(), cube.data.GetPointer());
    // The number is the plane's own, not the 1000057 that the legacy plane reports.
    EXPECT_EQ(plane->GetSourceType(), 1000055u);
    EXPECT_EQ(plane->GetType(), 1000055u);
    ASSERT_NE(plane->GetSpecificBaseData(), nullptr);
    EXPECT_NE(plane->GetSpecificBaseData(), oldPlane->GetSpecificBaseData());
    EXPECT_EQ(plane->GetSpecificBaseData()->Identifiers(), oldPlane->GetSpecificBaseData()->Identifiers());
    EXPECT_EQ(plane->GetCoordinateSystem(), &system);
    // The legacy plane going first leaves the plane its data.
    oldPlane = nullptr;
    EXPECT_EQ(plane->GetBrepData(), cube.data.GetPointer());
    // The system is a local of this test, so the plane drops its pointer while the system still
    // exists.
    plane->SetCoordinateSystem(nullptr);

    // An empty legacy plane leaves the plane empty, of its kind.
    RkgCountedPtr<RkPlane> empty(new RkPlane(nullptr));
    // The legacy plane is a temporary that is gone after this statement, so the checks that follow
    // also show that nothing is needed from it later.
    EXPECT_EQ(RkPlane::SetFromOldPlane(*empty, RkOldPlane()), 0u);
    EXPECT_EQ(empty->GetBrepData(), nullptr);
    EXPECT_EQ(empty->GetSpecificBaseData(), nullptr);
    EXPECT_EQ(empty->GetSourceType(), 1000055u);
}
