/*
 * Checks that a model is moved so that the centre of its geometry lands on the origin. Part boxes
 * are computed first, carried into world space through the locations of each use and its fathers,
 * and united; the negated centre then becomes a translation on the roots, with their scenes and
 * flagged views following. Most tests run the whole option on a small model and push a point
 * through a root's location to see the move. Others call a single stage directly, with a record
 * whose box or uses they set by hand. Trees that loop must raise and leave no visit marks behind.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <vector>

#include "geometry/RkTransformation3d.h"
#include "model/ModelFixture.h"
#include "model/ProductStructureTestItems.h"
#include "model/RkModelFile.h"
#include "model/structure/RkModelFileHelper.h"
#include "model/structure/RkModelRecentring.h"
#include "rkgeom/core/RkStrongAssertFailed.h"
#include "support/RepresentationTestItems.h"
#include "visual/RkCamera.h"
#include "visual/RkLights.h"

namespace {

using Helper = RkModelFileHelper;
using palvex::test::AddSon;
using palvex::test::BreakLinks;
using palvex::test::ExpectNoVisitMarks;
using palvex::test::ModelFixture;
using palvex::test::Occurrence;
using palvex::test::OccurrencePtr;
using palvex::test::Part;
using palvex::test::PartPtr;
using palvex::test::Placement;
using palvex::test::Record;
using palvex::test::Son;
using palvex::test::SonCycle;
using palvex::test::Translation;
using palvex::test::ViewWith;

// Stands for an item whose own box operation is not built yet.
class BoxedItem : public palvex::test::ProbeItem {
public:
    // The answer is chosen apart from the box: 0 stands for success and 0xFFFFFFFF for failure.
    BoxedItem(const Point3& low, const Point3& high, std::uint32_t answer) : min(low), max(high), result(answer) {}
    // Writes minimum x, y, z and then maximum x, y, z, even when the answer is a failure. A caller
    // that reads the values without checking the answer would therefore show up in the tests.
    std::uint32_t ComputeBoundingBox(double out[6], std::uint8_t /*flag*/) override {
        const double values[6] = {min.x, min.y, min.z, max.x, max.y, max.z};
        for (int index = 0; index < 6; ++index) {
            out[index] = values[index];
        }
        return result;
    }

private:
    Point3 min;
    Point3 max;
    std::uint32_t result;
};

PartPtr PartWithBox(const Point3& low, const Point3& high, std::uint32_t answer = 0) {
    return Part({RkgCountedPtr<RkRepresentationItem>(new BoxedItem(low, high, answer))});
}

// Applies the occurrence's own location only, not those of its fathers.
Point3 Moved(RkProductOccurence& occurrence, const Point3& point) {
    double values[3] = {point.x, point.y, point.z};
    // Not the fatal form, which cannot be used in a function that returns a value. With a null
    // location the failure is recorded and the point comes back unmoved, so the test goes on
    // without a crash.
    EXPECT_NE(occurrence.Location().Get(), nullptr);
    if (occurrence.Location().Get() != nullptr) {
        occurrence.Location()->TransformPoint(values, true);
    }
    return Point3(values[0], values[1], values[2]);
}

void ExpectPoint(const Point3& actual, double x, double y, double z) {
    EXPECT_NEAR(actual.x, x, 1e-9);
    EXPECT_NEAR(actual.y, y, 1e-9);
    EXPECT_NEAR(actual.z, z, 1e-9);
}

// The target and the rotation centre sit on (105, 5, 5), the world centre of a box from 0 to 10
// moved by 100 along x. After recentring they must be at the origin, and the position 10 above
// them at (0, 0, 10).
RkSceneDisplayParameters ParametersWithCamera() {
    RkSceneDisplayParameters parameters;
    const double position[3] = {105, 5, 15};
    const double target[3] = {105, 5, 5};
    const double up[3] = {0, 1, 0};
    parameters.SetCamera(new RkCamera(position, target, up, 0.5, 0.5, 1.0, 0.0, 100.0, 1.0, false));
    const double centre[3] = {105, 5, 5};
    parameters.SetRotationCenter(centre);
    return parameters;
}

TEST(ModelRecentring, LocatedRootMovesWithItsScenesAndFlaggedViews) {
    ModelFixture model;
    PartPtr part = PartWithBox(Point3(0, 0, 0), Point3(10, 10, 10));
    OccurrencePtr root = model.Root(part, Translation(100, 0, 0));
    // The root owns a scene directly, besides its views; such a scene moves without any flag.
    root->SceneDisplayParameters().Append(ParametersWithCamera());
    const RkSceneDisplayParameters parameters = ParametersWithCamera();
    RkgCountedPtr<RkView> flagged = ViewWith(parameters, true);
    RkgCountedPtr<RkView> plain = ViewWith(parameters, false);
    // Root and part each get one flagged and one plain view, so that neither the holder alone nor
    // the flag alone can explain the result.
    RkgCountedPtr<RkView> flaggedOfPart = ViewWith(parameters, true);
    RkgCountedPtr<RkView> plainOfRoot = ViewWith(parameters, false);
    root->AddView(flagged);
    root->AddView(plainOfRoot);
    part->AddView(plain);
    part->AddView(flaggedOfPart);

    model.Apply(Helper::RecentreModel);
    // The world box is x [100, 110], y and z [0, 10], with centre (105, 5, 5). The location's 100
    // becomes 100 - 105 = -5, and the zeros become -5.
    ExpectPoint(Moved(*root, Point3(0, 0, 0)), -5, -5, -5);
    const RkCamera* camera = root->SceneDisplayParameters()[0].GetCamera();
    ExpectPoint(camera->position, 0, 0, 10);
    ExpectPoint(camera->target, 0, 0, 0);
    // The up vector is a direction: a translation must leave it alone, while position and target
    // move.
    ExpectPoint(camera->up, 0, 1, 0);
    ExpectPoint(*root->SceneDisplayParameters()[0].GetRotationCenter(), 0, 0, 0);
    ExpectPoint(flagged->GetSceneDisplayParameters()->GetCamera()->target, 0, 0, 0);
    ExpectPoint(flaggedOfPart->GetSceneDisplayParameters()->GetCamera()->position, 0, 0, 10);
    ExpectPoint(*flaggedOfPart->GetSceneDisplayParameters()->GetRotationCenter(), 0, 0, 0);
    // Views without the flag keep their old coordinates, whether they hang on the part or on the
    // root.
    ExpectPoint(plain->GetSceneDisplayParameters()->GetCamera()->target, 105, 5, 5);
    ExpectPoint(plainOfRoot->GetSceneDisplayParameters()->GetCamera()->position, 105, 5, 15);
}

TEST(ModelRecentring, PointAndSpotLightsMoveWhileAmbientAndDirectionalOnesStay) {
    ModelFixture model;
    PartPtr part = PartWithBox(Point3(0, 0, 0), Point3(10, 10, 10));
    OccurrencePtr root = model.Root(part, Translation(100, 0, 0));
    // Point and spot light stand on the world centre, so they must end at the origin. The
    // direction is no position and must come out unchanged.
    const double at[3] = {105, 5, 5};
    const double down[3] = {0, 0, -1};
    auto* spot = new RkSpotLight(1, 2, 3, down, 0.5, 1.0);
    spot->SetLocation(Point3(105, 5, 5));
    RkSceneDisplayParameters scene;
    scene.AddLight(new RkPointLight(1, 2, 3, at, 1.0, 0.0, 0.0));
    scene.AddLight(spot);
    scene.AddLight(new RkDirectionalLight(1, 2, 3, down, 1.0));
    scene.AddLight(new RkLight(1, 2, 3));
    root->SceneDisplayParameters().Append(scene);

    model.Apply(Helper::RecentreModel);
    const RkgArray<RkgOwnedPtr<RkLight>>& lights = root->SceneDisplayParameters()[0].Lights();
    ASSERT_EQ(lights.size, 4u);
    ExpectPoint(static_cast<const RkPointLight*>(lights.data[0].Get())->GetLocation(), 0, 0, 0);
    // The casts rely on the lights keeping the order in which they were added.
    const auto* movedSpot = static_cast<const RkSpotLight*>(lights.data[1].Get());
    ExpectPoint(movedSpot->GetLocation(), 0, 0, 0);
    ExpectPoint(movedSpot->GetDirection(), 0, 0, -1);
    ExpectPoint(static_cast<const RkDirectionalLight*>(lights.data[2].Get())->GetDirection(), 0, 0, -1);
    EXPECT_EQ(lights.data[3]->GetLightType(), 0u);
    // The scene given in was copied: it stays where it was.
    ExpectPoint(static_cast<const RkPointLight*>(scene.Lights().data[0].Get())->GetLocation(), 105, 5, 5);
}

// A curve with a PRC tessellation over these points, a stored tessellation
// with this box and answer, or both.
RkgCountedPtr<RkRepresentationItem> CurveWith(std::initializer_list<float> points, bool withPoints,
                                              const Box3* stored = nullptr, std::uint32_t storedAnswer = 0) {
    // The flag and not the number of points decides whether there is a PRC tessellation. An empty
    // list with the flag set gives one that cannot answer a box, which differs from having none.
    RkgCountedPtr<RkRepresentationItem> curve = palvex::test::CurveWithPoints(points, withPoints);
    if (stored != nullptr) {
        curve->SetStoredTessellation(new palvex::test::BoxedStoredTessellation(*stored, storedAnswer));
    }
    return curve;
}

// For each item the first source present is asked: PRC tessellation, then stored tessellation,
// then the item's own box. Presence decides and not success, so a failing source hides the later
// ones and the item adds nothing. What the items do give is united.
TEST(ModelRecentring, PartBoxTakesTheFirstSourceEachItemHas) {
    const Box3 unit(Point3(0, 0, 0), Point3(1, 1, 1));
    const Box3 far(Point3(5, 5, 5), Point3(6, 6, 6));
    // Different extents on each axis, so that a mix-up of axes would show.
    const Box3 own(Point3(2, 2, 2), Point3(3, 4, 5));
    const auto boxed = [](const Box3& box, std::uint32_t answer = 0) {
        return RkgCountedPtr<RkRepresentationItem>(new BoxedItem(box.min, box.max, answer));
    };
    const struct {
        const char* name;
        std::vector<RkgCountedPtr<RkRepresentationItem>> items;
        bool valid;
        Box3 box;
    } cases[] = {
        {"PRC tessellation before the stored one", {CurveWith({0, 0, 0, 1, 1, 1}, true, &far)}, true, unit},
        {"stored tessellation alone", {CurveWith({}, false, &far)}, true, far},
        {"own box alone", {boxed(own)}, true, own},
        {"failing PRC tessellation hides the stored one", {CurveWith({}, true, &far), boxed(own)}, true, own},
        {"failing stored tessellation hides the own box", {CurveWith({}, false, &far, 0xFFFFFFFF), boxed(own)}, true,
         own},
        {"failing own box", {boxed(far, 0xFFFFFFFF), boxed(own)}, true, own},
        {"sources united", {CurveWith({0, 0, 0, 1, 1, 1}, true), boxed(own)}, true,
         Box3(Point3(0, 0, 0), Point3(3, 4, 5))},
        {"nothing answers", {CurveWith({}, true), CurveWith({}, false)}, false, Box3()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PartPtr part = Part();
        for (const auto& item : c.items) {
            part->AddRepresentationItem(item, false);
        }
        // No model file is needed, as only the part's box is computed.
        Helper helper(nullptr, Helper::RecentreModel);
        RkPartDefinitionRecord record = Record(helper, part);
        // An old box larger than the expected ones: if the computation added to it without
        // resetting it first, each case would fail.
        record.box = Box3(Point3(-9, -9, -9), Point3(9, 9, 9));
        palvex::detail::ComputePartBox(record);
        if (!c.valid) {
            // An empty box has its minimum above its maximum. There are no meaningful bounds to
            // compare, so the case ends here.
            EXPECT_GT(record.box.min.x, record.box.max.x);
            continue;
        }
        ExpectPoint(record.box.min, c.box.min.x, c.box.min.y, c.box.min.z);
        ExpectPoint(record.box.max, c.box.max.x, c.box.max.y, c.box.max.z);
    }
}

TEST(ModelRecentring, FilteredItemsGiveNoBox) {
    ModelFixture model;
    PartPtr part = PartWithBox(Point3(0, 0, 0), Point3(2, 2, 2));
    part->AddRepresentationItem(CurveWith({100, 100, 100, 200, 200, 200}, true), false);
    OccurrencePtr root = model.Root(part);
    // Both options run in one call, and the wireframe must go before the box is taken. With the
    // curve still counted, the box would reach 200 and the root would move by -100 and not by -1.
    model.Apply(Helper::RecentreModel | Helper::RemoveWireframe);
    EXPECT_EQ(part->RepresentationItems().size, 1u);
    ExpectPoint(Moved(*root, Point3(0, 0, 0)), -1, -1, -1);
}

// Without any box there is no centre, so the roots do not even get an identity location.
TEST(ModelRecentring, NoPartBoxMovesNothing) {
    ModelFixture model;
    // One item answers a failure; the other part has no item.
    OccurrencePtr first = model.Root(PartWithBox(Point3(0, 0, 0), Point3(1, 1, 1), 0xFFFFFFFF));
    OccurrencePtr second = model.Root(Part());
    model.Apply(Helper::RecentreModel);
    EXPECT_EQ(first->Location().Get(), nullptr);
    EXPECT_EQ(second->Location().Get(), nullptr);
}

TEST(ModelRecentring, FailingItemsAndRemovedItemsDoNotCount) {
    ModelFixture model;
    PartPtr part = PartWithBox(Point3(0, 0, 0), Point3(2, 2, 2));
    // This item writes a box up to 200 but answers a failure. Were its values used, the centre
    // would be at 100 and not at 1.
    part->AddRepresentationItem(RkgCountedPtr<RkRepresentationItem>(
                                    new BoxedItem(Point3(100, 100, 100), Point3(200, 200, 200), 0xFFFFFFFF)),
                                false);
    OccurrencePtr root = model.Root(part);
    model.Apply(Helper::RecentreModel);
    ExpectPoint(Moved(*root, Point3(0, 0, 0)), -1, -1, -1);
}

TEST(ModelRecentring, ManyPartsMoveByTheCentreOfTheirUnion) {
    ModelFixture model;
    std::vector<OccurrencePtr> roots;
    // Unit boxes side by side along x: their union is x [0, 12], y and z [0, 1], with centre (6,
    // 0.5, 0.5).
    for (int index = 0; index < 12; ++index) {
        roots.push_back(model.Root(PartWithBox(Point3(index, 0, 0), Point3(index + 1, 1, 1))));
    }
    model.Apply(Helper::RecentreModel);
    for (const OccurrencePtr& root : roots) {
        // All roots get the same move. Centring each part on its own would pile them up and lose
        // their relative places.
        ExpectPoint(Moved(*root, Point3(0, 0, 0)), -6, -0.5, -0.5);
    }
}

// The box is centred already, so the move is zero, but a location is still created. The root with
// the empty part gets one too, since the model as a whole has a box.
TEST(ModelRecentring, CentredRootsStillGetOwnLocations) {
    ModelFixture model;
    OccurrencePtr first = model.Root(PartWithBox(Point3(-1, -1, -1), Point3(1, 1, 1)));
    OccurrencePtr second = model.Root(Part());
    model.Apply(Helper::RecentreModel);
    ExpectPoint(Moved(*first, Point3(3, 4, 5)), 3, 4, 5);
    ExpectPoint(Moved(*second, Point3(3, 4, 5)), 3, 4, 5);
}

TEST(ModelRecentring, ContainerPassesTheMoveToItsConfigurations) {
    ModelFixture model;
    PartPtr part = PartWithBox(Point3(0, 0, 0), Point3(2, 2, 2));
    OccurrencePtr container = model.Root(nullptr);
    // The flags decide where the move goes: a container hands it on to its sons instead of taking
    // a location itself.
    container->Status().flags = RkProductStatus::kContainerFlag;
    OccurrencePtr configurations[2];
    for (OccurrencePtr& configuration : configurations) {
        configuration = Occurrence(part);
        configuration->Status().flags = RkProductStatus::kConfigurationFlag;
        AddSon(container, configuration);
    }
    model.Apply(Helper::RecentreModel);
    // A move on the container as well would act twice on each configuration, because a father's
    // location applies on top of the son's.
    EXPECT_EQ(container->Location().Get(), nullptr);
    for (OccurrencePtr& configuration : configurations) {
        ExpectPoint(Moved(*configuration, Point3(0, 0, 0)), -1, -1, -1);
    }
}

TEST(ModelRecentring, PartBelowNoRootAddsNothing) {
    ModelFixture model;
    OccurrencePtr root = model.Root(PartWithBox(Point3(0, 0, 0), Point3(2, 2, 2)));
    // This occurrence is referred to as a prototype but is not a root, so the father chain of its
    // son ends outside the model's roots.
    OccurrencePtr prototype = Occurrence();
    OccurrencePtr son = Son(prototype, PartWithBox(Point3(50, 50, 50), Point3(60, 60, 60)));
    root->SetPrototype(prototype);

    Helper helper(model.file.GetPointer(), Helper::RecentreModel);
    RkPartDefinitionRecord record = Record(helper, son->GetEffectivePartDefinition(), {son});
    palvex::detail::ComputePartBox(record);
    Box3 world;
    // A use below no root is no error: the answer is 0 and the world box stays empty. An empty
    // record box, by contrast, answers -1.
    EXPECT_EQ(ComputeRecordWorldBox(record, world), 0);
    EXPECT_GT(world.min.x, world.max.x);
    // The son and its father hold each other; clearing the son's father link lets both go.
    BreakLinks({son});
}

// A 45 degree turn takes (10, 0) to (7.07, 7.07), (0, 10) to (-7.07, 7.07) and (10, 10) to (0,
// 14.14). Transforming only the minimum and maximum corners would give a box of zero width in x,
// so the other corners have to be taken too.
TEST(ModelRecentring, RotatedPartKeepsItsWidth) {
    ModelFixture model;
    const double half = std::sqrt(0.5);
    OccurrencePtr root = model.Root(nullptr, Placement(Point3(0, 0, 0), Point3(half, half, 0), Point3(-half, half, 0)));
    Helper helper(model.file.GetPointer(), Helper::RecentreModel);
    RkPartDefinitionRecord record = Record(helper, Part(), {root});
    // Set by hand, as the part has no items and the part box stage is not run.
    record.box = Box3(Point3(0, 0, 0), Point3(10, 10, 1));
    Box3 world;
    ASSERT_EQ(ComputeRecordWorldBox(record, world), 0);
    EXPECT_NEAR(world.min.x, -7.0710678, 1e-7);
    EXPECT_NEAR(world.max.x, 7.0710678, 1e-7);
    EXPECT_NEAR(world.min.y, 0.0, 1e-7);
    EXPECT_NEAR(world.max.y, 14.1421356, 1e-7);
    EXPECT_NEAR(world.min.z, 0.0, 1e-7);
    EXPECT_NEAR(world.max.z, 1.0, 1e-7);
    record.box = Box3();
    EXPECT_EQ(ComputeRecordWorldBox(record, world), -1);
}

// (x, y, z) to (-y, x, z).
RkCartesianTransformation3d* QuarterTurn() { return Placement(Point3(0, 0, 0), Point3(0, 1, 0), Point3(-1, 0, 0)); }

// The son's translation takes the unit box to x [10, 11], y [0, 1]; the root's turn then gives x
// [-1, 0], y [10, 11]. In the reverse order the result would be x [9, 10], y [0, 1].
TEST(ModelRecentring, FatherLocationsApplyAfterTheSonsOwn) {
    ModelFixture model;
    OccurrencePtr root = model.Root(nullptr, QuarterTurn());
    OccurrencePtr son = AddSon(root, Occurrence(nullptr, Translation(10, 0, 0)));
    Helper helper(model.file.GetPointer(), Helper::RecentreModel);
    RkPartDefinitionRecord record = Record(helper, Part(), {son});
    record.box = Box3(Point3(0, 0, 0), Point3(1, 1, 1));
    Box3 world;
    ASSERT_EQ(ComputeRecordWorldBox(record, world), 0);
    ExpectPoint(world.min, -1, 10, 0);
    ExpectPoint(world.max, 0, 11, 1);
}

TEST(ModelRecentring, TranslationAppliesAfterARotatedLocation) {
    ModelFixture model;
    OccurrencePtr root = model.Root(PartWithBox(Point3(0, 0, 0), Point3(2, 4, 6)), QuarterTurn());
    model.Apply(Helper::RecentreModel);
    // World box x [-4, 0], y [0, 2], z [0, 6]: centre (-2, 1, 3).
    ExpectPoint(Moved(*root, Point3(0, 0, 0)), 2, -1, -3);
    // The turn takes (1, 0, 0) to (0, 1, 0), and adding (2, -1, -3) gives (2, 0, -3). Translating
    // before the turn would give (1, 3, -3).
    ExpectPoint(Moved(*root, Point3(1, 0, 0)), 2, 0, -3);
}

TEST(ModelRecentring, LoopingFathersRaise) {
    ModelFixture model;
    OccurrencePtr root = model.Root(nullptr);
    OccurrencePtr son = Son(root, PartWithBox(Point3(0, 0, 0), Point3(1, 1, 1)));
    // The root now names its own son as father, so climbing from the part's use to a root would
    // never end.
    root->SetFather(RkgCountedPtr<RkStep>(son.GetPointer()));
    EXPECT_THROW(model.Apply(Helper::RecentreModel), RkStrongAssertFailed);
    // Undoes the loop before the model goes, so that root and son no longer hold each other
    // through father links.
    root->ClearFather();
    // The climb was broken off by an exception, and the marks must be gone all the same.
    ExpectNoVisitMarks({root.GetPointer(), son.GetPointer()});
}

// Each container hands the move to its sons, so two that hold each other would pass it back and
// forth without end. The loop has to be noticed on the way down.
TEST(ModelRecentring, ContainersHoldingEachOtherRaise) {
    OccurrencePtr first = Occurrence();
    OccurrencePtr second = Occurrence();
    for (const OccurrencePtr& container : {first, second}) {
        container->Status().flags = RkProductStatus::kContainerFlag;
    }
    SonCycle(first, second);
    RkgAxis2Placement placement;
    placement.Initialize(Point3(-1, -2, -3), Point3(1, 0, 0), Point3(0, 1, 0), 0);
    EXPECT_THROW(RecentreOccurrence(first, placement), RkStrongAssertFailed);
    // Neither container takes a location, even though the move had begun when the loop was found.
    EXPECT_EQ(first->Location().Get(), nullptr);
    EXPECT_EQ(second->Location().Get(), nullptr);
    ExpectNoVisitMarks({first.GetPointer(), second.GetPointer()});
    // No model file holds these two, so nothing else would cut the cycle.
    BreakLinks({first, second});
}

}  // namespace
