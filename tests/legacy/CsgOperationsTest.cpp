// The swept solids, transformation operations, replicas, half-spaces, tori,
// shape operations and their elements in memory: kinds, defaults, copies,
// the addresses they hand out and how they move by a transformation.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "geometry/RkCoordinateSystem.h"
#include "geometry/RkCurve.h"
#include "geometry/RkSet.h"
#include "legacy/RkOldCsgSolid.h"
#include "legacy/csg/RkCsgTypeIds.h"
#include "legacy/csg/RkElements.h"
#include "legacy/csg/RkHalfSpaceSolid.h"
#include "legacy/csg/RkShapeOperations.h"
#include "legacy/csg/RkSweep.h"
#include "legacy/csg/RkSweptAreaSolid.h"
#include "legacy/csg/RkTorus.h"
#include "legacy/csg/RkTransformationPrimitive.h"
#include "rkgeom/core/RkgAxis2Placement.h"
#include "support/SessionTest.h"
#include "support/TopologyBuilders.h"

namespace {

using CurvePtr = RkgCountedPtr<RkCurve>;
using ItemPtr = RkgCountedPtr<RkRepresentationItem>;
using NodePtr = RkgCountedPtr<RkCsgBooleanOperand>;

// Each call makes a new item, so the tests can tell curves apart by address as well as by their y.
CurvePtr Curve(double y = 0.0) { return CurvePtr(new RkCurve(palvex::test::Line3d(y).GetPointer())); }

RkgCountedPtr<RkPlane> PlaneItem(double height = 0.0) {
    return RkgCountedPtr<RkPlane>(new RkPlane(palvex::test::Plane(height).GetPointer()));
}

// A rotation by a quarter turn about z, then a translation.
RkCartesianTransformation3d Placed(const Point3& origin, bool turned) {
    // Turned, the x axis goes to (0, 1, 0) and the y axis to (-1, 0, 0). With origin (1, 0, 0) the
    // point (2, 0, 0) is turned to (0, 2, 0) and then shifted to (1, 2, 0).
    RkgAxis2Placement placement;
    placement.SetFrame(origin, turned ? Point3{0, 1, 0} : Point3{1, 0, 0}, turned ? Point3{-1, 0, 0} : Point3{0, 1, 0},
                       Point3{0, 0, 1});
    return RkCartesianTransformation3d(placement, false, 1.0);
}

RkCartesianTransformation3d Translation(double x, double y, double z) { return Placed(Point3{x, y, z}, false); }

// With isPoint false the value is taken as a direction, which the translation leaves alone. The
// input is copied into an array first, because the transformation overwrites what it is given.
Point3 Moved(const RkTransformation3d& t, const Point3& p, bool isPoint = true) {
    double value[3] = {p.x, p.y, p.z};
    t.TransformPoint(value, isPoint);
    return Point3{value[0], value[1], value[2]};
}

// The tolerance can be this tight because the expected values come from quarter turns and small
// whole shifts.
void ExpectNear(const Point3& actual, const Point3& expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-12);
    EXPECT_NEAR(actual.y, expected.y, 1e-12);
    EXPECT_NEAR(actual.z, expected.z, 1e-12);
}

// Whether the item is placed by t: its coordinate system maps the origin
// and a point as t does.
void ExpectPlacedBy(const RkRepresentationItem* item, const RkCartesianTransformation3d& t) {
    // An item without a coordinate system fails here, so the check also shows that a system was
    // assigned at all.
    ASSERT_NE(item, nullptr);
    const RkCoordinateSystem* const system = item->GetCoordinateSystem();
    ASSERT_NE(system, nullptr);
    const RkTransformation3d* const own = system->GetOwnTransformation();
    ASSERT_NE(own, nullptr);
    // The origin shows the translation alone. The second point has three different coordinates, so
    // a missing turn or a swapped axis shows: a quarter turn takes (1, 2, 3) to (-2, 1, 3) before
    // the shift.
    for (const Point3& p : {Point3{0, 0, 0}, Point3{1, 2, 3}}) {
        ExpectNear(Moved(*own, p), Moved(t, p));
    }
}

// The tests that apply a transformation run on this fixture, while those on kinds, defaults and
// copies are plain tests.
class CsgOperations : public palvex::test::SessionTest {};

}  // namespace

// Each row gives the ids a class must answer and near relatives it must refuse. The truncated
// prism, for instance, answers to 1000120 and to its bases 1000115 and 1000114, but not to the
// revolution's 1000116.
TEST(CsgOperationKinds, EachClassAnswersItsIdAndItsBasesOnly) {
    // These ids are expected of each class in the table, so the rows do not repeat them. A new
    // class that is not a primitive cannot go into the table; the replica is checked separately
    // for that reason.
    const std::vector<std::uint32_t> primitive = {1000103, 1000102, 1000204, 1000101, 1000041, 1000040};
    const struct {
        const char* name;
        std::function<RkCsgBooleanOperand*()> make;
        std::uint32_t type;
        std::vector<std::uint32_t> own;
        // The trailing underscore is needed because the plain word is an operator token in C++.
        std::vector<std::uint32_t> not_;
        bool isPrimitive;
    } rows[] = {
        {"swept area", [] { return new RkSweptAreaSolid; }, 1000114, {1000114}, {1000115}, true},
        {"linear extrusion", [] { return new RkSolidOfLinearExtrusion; }, 1000115, {1000115, 1000114}, {1000120},
         true},
        {"truncated prism", [] { return new RkTruncatedPrism; }, 1000120, {1000120, 1000115, 1000114}, {1000116},
         true},
        {"revolution", [] { return new RkSolidOfRevolution; }, 1000116, {1000116, 1000114}, {1000115}, true},
        {"sweep", [] { return new RkSweep; }, 1000117, {1000117}, {1000140, 1000114}, true},
        {"swept volume", [] { return new RkVvol; }, 1000140, {1000140, 1000117}, {1000114}, true},
        {"pipe", [] { return new RkPipe; }, 1000113, {1000113}, {1000117}, true},
        {"general sweep", [] { return new RkSgen; }, 1000141, {1000141, 1000114}, {1000115, 1000117}, true},
        {"transformation", [] { return new RkTransformationPrimitive; }, 1000125, {1000125}, {1000144}, true},
        {"direct", [] { return new RkDirectTransformationPrimitive; }, 1000144, {1000144, 1000125}, {1000126},
         true},
        {"mirror", [] { return new RkMirrorTransformationPrimitive; }, 1000126, {1000126, 1000125}, {1000144},
         true},
        {"half-space", [] { return new RkHalfSpaceSolid; }, 1000122, {1000122}, {1000142, 1000143}, true},
        {"agreed", [] { return new RkHalfSpaceSolidAgreed; }, 1000142, {1000142, 1000122}, {1000143}, true},
        {"with point", [] { return new RkHalfSpaceSolidWithPoint; }, 1000143, {1000143, 1000122}, {1000142},
         true},
        {"torus", [] { return new RkTorus; }, 1000111, {1000111}, {1000109}, true},
        {"chamfer", [] { return new RkChamfer; }, 1000130, {1000130}, {1000129}, true},
        {"draft", [] { return new RkDraft; }, 1000127, {1000127}, {1000128}, true},
        {"fillet", [] { return new RkFillet; }, 1000129, {1000129}, {1000130}, true},
        {"hollow", [] { return new RkHollow; }, 1000135, {1000135}, {1000134}, true},
        {"thickness", [] { return new RkThickness; }, 1000134, {1000134}, {1000135}, true},
        {"from until", [] { return new RkFromUntil; }, 1000128, {1000128}, {1000127}, true},
        {"close", [] { return new RkClosePrimitive; }, 1000137, {1000137}, {1000136}, true},
        {"offset", [] { return new RkOffsetPrimitive; }, 1000119, {1000119}, {1000137}, true},
        {"projection", [] { return new RkProjectionPrimitive; }, 1000136, {1000136}, {1000119}, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // The handle takes over the bare pointer from the maker, so the node is released at the
        // end of its round.
        const NodePtr node(row.make());
        EXPECT_EQ(node->GetType(), row.type);
        for (const std::uint32_t id : row.own) {
            EXPECT_TRUE(node->IsOfType(id)) << id;
        }
        for (const std::uint32_t id : primitive) {
            EXPECT_TRUE(node->IsOfType(id)) << id;
        }
        for (const std::uint32_t id : row.not_) {
            EXPECT_FALSE(node->IsOfType(id)) << id;
        }
        // The rows all expect true; the false answer is covered by the replica after the loop.
        EXPECT_EQ(node->IsPrimitive(), row.isPrimitive);
        // A copy keeps the class.
        const NodePtr copy(node->Clone());
        // Catches a class that inherits its base's Clone: a truncated prism copied that way would
        // answer 1000115 instead of 1000120.
        EXPECT_EQ(copy->GetType(), row.type);
    }
    // The replica is an operand, not a select.
    const NodePtr replica(new RkSolidReplica);
    EXPECT_EQ(replica->GetType(), 1000123u);
    for (const std::uint32_t id : {1000123u, 1000204u, 1000101u, 1000041u, 1000040u}) {
        EXPECT_TRUE(replica->IsOfType(id)) << id;
    }
    // These two ids belong to the list shared by the table above, and they are what sets the
    // replica apart from those classes.
    EXPECT_FALSE(replica->IsOfType(1000102));
    EXPECT_FALSE(replica->IsOfType(1000103));
    EXPECT_FALSE(replica->IsPrimitive());
    EXPECT_TRUE(static_cast<RkSolidReplica&>(*replica).IsReplica());
}

// Fillet, chamfer, thickness and hollow elements answer to 1000149, and edge, face and variable to
// 1000148. The draft element and the draft surface must refuse 1000149, although they serve an
// operation in the same way.
TEST(CsgOperationKinds, ElementsAnswerTheirFamilies) {
    const struct {
        const char* name;
        std::function<RkStep*()> make;
        std::uint32_t type;
        std::vector<std::uint32_t> kinds;
        std::vector<std::uint32_t> not_;
    } rows[] = {
        {"element", [] { return new RkElement; }, 1000149, {1000149, 1000041, 1000040}, {1000148}},
        {"fillet element", [] { return new RkFilletElement; }, 1000150, {1000150, 1000149, 1000041}, {1000151}},
        {"chamfer element", [] { return new RkChamferElement; }, 1000151, {1000151, 1000149, 1000040}, {1000150}},
        {"thickness element", [] { return new RkThicknessElement; }, 1000152, {1000152, 1000149}, {1000153}},
        {"hollow element", [] { return new RkHollowElement; }, 1000153, {1000153, 1000149}, {1000152}},
        {"draft element", [] { return new RkDraftElement; }, 1000147, {1000147, 1000041, 1000040}, {1000149}},
        {"draft surface", [] { return new RkDraftSurface; }, 1000146, {1000146, 1000041}, {1000147, 1000149}},
        {"edge", [] { return new RkCtxElementEdge; }, 1000131, {1000131, 1000148, 1000041, 1000040}, {1000149}},
        {"face", [] { return new RkCtxElementFace; }, 1000132, {1000132, 1000148, 1000041}, {1000131}},
        {"variable", [] { return new RkCtxElementVariable; }, 1000133, {1000133, 1000148}, {1000132}},
        {"section definition", [] { return new RkSgenDefinition; }, 1000145, {1000145, 1000041, 1000040},
         {1000204, 1000148}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Held through RkStep, since these helpers are not all operands: the section definition
        // has to refuse 1000204.
        const RkgCountedPtr<RkStep> element(row.make());
        EXPECT_EQ(element->GetType(), row.type);
        for (const std::uint32_t id : row.kinds) {
            EXPECT_TRUE(element->IsOfType(id)) << id;
        }
        for (const std::uint32_t id : row.not_) {
            EXPECT_FALSE(element->IsOfType(id)) << id;
        }
    }
}

// Pins the state a node has straight after default construction. Code that makes a node and fills
// in some of its members depends on these values for the rest.
TEST(CsgOperationKinds, DefaultsOfTheFactoryConstructors) {
    EXPECT_EQ(RkTransformationPrimitive().TransformationType, 7u);
    // The direct transformation keeps the 7 of its base class, while the mirror below starts at 0.
    EXPECT_EQ(RkDirectTransformationPrimitive().TransformationType, 7u);
    EXPECT_EQ(RkDirectTransformationPrimitive().DirectValue, 1);
    EXPECT_EQ(RkDirectTransformationPrimitive().GetDirectValue(), 1);
    EXPECT_EQ(RkMirrorTransformationPrimitive().TransformationType, 0u);
    EXPECT_EQ(RkMirrorTransformationPrimitive().GetTransformationType(), 0u);
    EXPECT_EQ(RkTransformationPrimitive().GetTransformationFlag(), 0u);
    const RkTruncatedPrism prism;
    EXPECT_EQ(prism.PrismFlags[0], 1u);
    EXPECT_EQ(prism.PrismFlags[1], 1u);
    const RkSgen sgen;
    EXPECT_EQ(sgen.SgenFlags[0], 0u);
    EXPECT_EQ(sgen.SgenFlags[1], 0u);
    EXPECT_EQ(RkHalfSpaceSolidAgreed().AgreedFlag, 1u);
    const RkFilletElement fillet;
    EXPECT_EQ(fillet.FilletMode, 1u);
    EXPECT_EQ(fillet.GetOption(), 1u);
    const RkChamferElement chamfer;
    // The type is 0 while the option below is 1, so the option of a chamfer element is not simply
    // its type. For the fillet element both are 1.
    EXPECT_EQ(chamfer.ChamferType, 0u);
    EXPECT_EQ(chamfer.GetOption(), 1u);
    // These three answer 0, so the 1 of the fillet and chamfer elements is their own answer and
    // not the one of the plain element.
    EXPECT_EQ(RkThicknessElement().GetOption(), 0u);
    EXPECT_EQ(RkHollowElement().GetOption(), 0u);
    EXPECT_EQ(RkElement().GetOption(), 0u);
    const RkDraftElement draft;
    // With both flags at 1, a new draft element lets its neutral elements and its parting element
    // move with the draft.
    EXPECT_EQ(draft.TransformNeutral, 1u);
    EXPECT_EQ(draft.TransformParting, 1u);
    EXPECT_EQ(RkCtxElementFace().Flag, 1u);
    // The sweep's placement is the default frame.
    const RkSweep sweep;
    // Comparing with a default placement instead of written-out numbers ties the sweep to whatever
    // frame the library starts with.
    const RkgAxis2Placement standard;
    ExpectNear(sweep.Placement.GetOrigin(), standard.GetOrigin());
    ExpectNear(sweep.Placement.GetXDirection(), standard.GetXDirection());
    ExpectNear(sweep.Placement.GetZDirection(), standard.GetZDirection());
}

// The pointer refers to the member itself, not to a copy, so it shows later changes of the vector
// and is valid just as long as the node lives.
TEST(CsgOperationKinds, AxisDirectionIsTheAddressOfTheHeldVector) {
    RkSolidOfLinearExtrusion extrusion;
    RkTruncatedPrism prism;
    RkSolidOfRevolution revolution;
    RkTorus torus;
    // Null is the answer of a swept area that has no direction of its own, so callers have to test
    // the pointer before reading it.
    EXPECT_EQ(RkSweptAreaSolid().AxisDirection(), nullptr);
    EXPECT_EQ(extrusion.AxisDirection(), &extrusion.Direction);
    EXPECT_EQ(prism.AxisDirection(), &prism.Direction) << "inherited from the extrusion";
    EXPECT_EQ(revolution.AxisDirection(), &revolution.RevolutionAxis);
    EXPECT_EQ(torus.AxisDirection(), &torus.Axis);
    // Having some direction is not enough: a sweep holds a pulling direction and still answers
    // null.
    const NodePtr without[] = {NodePtr(new RkSweep), NodePtr(new RkPipe), NodePtr(new RkMirrorTransformationPrimitive),
                               NodePtr(new RkSolidReplica), NodePtr(new RkHalfSpaceSolidAgreed)};
    for (const NodePtr& node : without) {
        EXPECT_EQ(node->AxisDirection(), nullptr) << node->GetType();
    }
}

// The base class and the variant with a point stay agreed even after being set to 0. Code that
// sets the flag through the base class therefore has to read Agreed() to learn whether it took
// effect.
TEST(CsgOperationKinds, OnlyTheAgreedHalfSpaceKeepsItsFlag) {
    RkHalfSpaceSolid plain;
    RkHalfSpaceSolidWithPoint withPoint;
    RkHalfSpaceSolidAgreed agreed;
    // The casts give both list entries one type, without which the braced list could not be
    // deduced.
    for (RkHalfSpaceSolid* fixed : {static_cast<RkHalfSpaceSolid*>(&plain), static_cast<RkHalfSpaceSolid*>(&withPoint)}) {
        fixed->SetAgreed(0);
        EXPECT_TRUE(fixed->Agreed());
    }
    EXPECT_TRUE(agreed.Agreed());
    // The setter returns the value it was given, 0 here and 5 below.
    EXPECT_EQ(agreed.SetAgreed(0), 0u);
    EXPECT_FALSE(agreed.Agreed());
    // Any nonzero value counts as agreed, and the 5 comes back as it is instead of being turned
    // into 1.
    EXPECT_EQ(agreed.SetAgreed(5), 5u);
    EXPECT_TRUE(agreed.Agreed());
}

// GetItem answers through its argument and shares the held item, so the same address is expected
// and not an equal copy.
TEST(CsgOperationKinds, ContextElementsGiveTheirItems) {
    const CurvePtr curve = Curve();
    RkCtxElementEdge edge;
    edge.Curve = curve.GetPointer();
    RkgCountedPtr<RkRepresentationItem> item;
    edge.GetItem(item);
    EXPECT_EQ(item.GetPointer(), curve.GetPointer());
    const RkgCountedPtr<RkPlane> plane = PlaneItem();
    RkCtxElementFace face;
    face.Face = plane.GetPointer();
    face.GetItem(item);
    EXPECT_EQ(item.GetPointer(), plane.GetPointer());
    RkCtxElementVariable variable;
    // The handle still holds the plane from the call before, so the null afterwards shows that a
    // variable element clears it.
    variable.GetItem(item);
    EXPECT_EQ(item.GetPointer(), nullptr);
    RkCtxElementEdge empty;
    // Filled again on purpose: the variable left the handle empty, and an edge that ignored its
    // argument would otherwise pass.
    item = curve.GetPointer();
    empty.GetItem(item);
    EXPECT_EQ(item.GetPointer(), nullptr);
}

// A clone points to the same counted curves, planes, elements and solids as its source, but gets
// its own copy of placements and transformations. Changing a shared part through the clone
// therefore changes the source as well.
TEST(CsgOperationCopies, ClonesShareWhatIsCountedAndOwnWhatIsOwned) {
    // Shared members.
    RkSweep sweep;
    sweep.Spine = Curve();
    sweep.Profile = Curve(1.0);
    sweep.Placement.SetFrame(Point3{1, 2, 3}, Point3{0, 1, 0}, Point3{-1, 0, 0}, Point3{0, 0, 1});
    const NodePtr sweepCopy(sweep.Clone());
    auto& copiedSweep = static_cast<RkSweep&>(*sweepCopy);
    EXPECT_EQ(copiedSweep.Spine.GetPointer(), sweep.Spine.GetPointer());
    EXPECT_EQ(copiedSweep.Profile.GetPointer(), sweep.Profile.GetPointer());
    ExpectNear(copiedSweep.Placement.GetOrigin(), Point3{1, 2, 3});
    // The copy is moved to the default point and the source is read afterwards, so a placement
    // shared between the two would show.
    copiedSweep.Placement.SetFrame(Point3{}, Point3{1, 0, 0}, Point3{0, 1, 0}, Point3{0, 0, 1});
    ExpectNear(sweep.Placement.GetOrigin(), Point3{1, 2, 3});  // the placement is a value

    // A clone of an operation shares its elements.
    RkChamfer chamfer;
    chamfer.Elements.Append(RkgCountedPtr<RkChamferElement>(new RkChamferElement));
    // An empty entry has to survive cloning in its place, so that positions in the two lists still
    // correspond.
    chamfer.Elements.Append(RkgCountedPtr<RkChamferElement>());
    const NodePtr chamferCopy(chamfer.Clone());
    auto& copiedChamfer = static_cast<RkChamfer&>(*chamferCopy);
    ASSERT_EQ(copiedChamfer.Elements.size, 2u);
    EXPECT_EQ(copiedChamfer.Elements.data[0].GetPointer(), chamfer.Elements.data[0].GetPointer());
    EXPECT_EQ(copiedChamfer.Elements.data[1].GetPointer(), nullptr);
    // Written through the clone and read through the source. Whoever wants to edit one clone's
    // elements separately has to replace them with new ones first.
    copiedChamfer.Elements.data[0]->Value1 = 4.0;
    EXPECT_EQ(chamfer.Elements.data[0]->Value1, 4.0);

    // Owned transformations are copied.
    RkDirectTransformationPrimitive direct;
    // The member owns the new object, which is why cloning has to duplicate it: two owners of one
    // address would both release it.
    direct.DirectTransformation = new RkCartesianTransformation3d(Translation(1, 0, 0));
    // Differs from the constructor's 7, so a clone that merely starts from the defaults would be
    // noticed.
    direct.TransformationType = 3;
    const NodePtr directCopy(direct.Clone());
    auto& copiedDirect = static_cast<RkDirectTransformationPrimitive&>(*directCopy);
    ASSERT_TRUE(copiedDirect.DirectTransformation);
    // Two checks are needed: different addresses prove a separate object, and the equality below
    // proves the same content.
    EXPECT_NE(copiedDirect.DirectTransformation.Get(), direct.DirectTransformation.Get());
    EXPECT_TRUE(copiedDirect.DirectTransformation->IsEqual(*direct.DirectTransformation, 1e-12));
    EXPECT_EQ(copiedDirect.TransformationType, 3u) << "copied, though not streamed";

    RkSolidReplica replica;
    replica.ReplicatedSolid = RkgCountedPtr<RkOldSolidModel>(new RkOldCsgSolid);
    replica.ReplicaTransformation = new RkCartesianTransformation3d(Translation(0, 2, 0));
    const NodePtr replicaCopy(replica.Clone());
    auto& copiedReplica = static_cast<RkSolidReplica&>(*replicaCopy);
    // The replica shows both rules in one node, with the solid shared and its transformation
    // duplicated.
    EXPECT_EQ(copiedReplica.ReplicatedSolid.GetPointer(), replica.ReplicatedSolid.GetPointer());
    ASSERT_TRUE(copiedReplica.ReplicaTransformation);
    EXPECT_NE(copiedReplica.ReplicaTransformation.Get(), replica.ReplicaTransformation.Get());

    RkTruncatedPrism prism;
    prism.TransientValue = 77;
    // One plane is set and the other left empty, so a clone that mixed up the two would fail at
    // the last check.
    prism.SecondPlane = PlaneItem();
    const NodePtr prismCopy(prism.Clone());
    auto& copiedPrism = static_cast<RkTruncatedPrism&>(*prismCopy);
    EXPECT_EQ(copiedPrism.TransientValue, 77u);
    EXPECT_EQ(copiedPrism.SecondPlane.GetPointer(), prism.SecondPlane.GetPointer());
    EXPECT_EQ(copiedPrism.FirstPlane.GetPointer(), nullptr);
}

// One call makes one section, whatever the array holds. The contours are taken over by handle and
// in order, with empty ones kept.
TEST(CsgOperationCopies, AddDefinitionAppendsASectionHoldingTheContours) {
    RkSgen sgen;
    // An empty array still appends a section, with no contours in it, so the number of sections
    // equals the number of calls.
    sgen.AddDefinition(RkgArray<CurvePtr>());
    ASSERT_EQ(sgen.Definitions.size, 1u);
    ASSERT_TRUE(sgen.Definitions.data[0]);
    EXPECT_EQ(sgen.Definitions.data[0]->Contours.size, 0u);

    const CurvePtr a = Curve(), b = Curve(1.0);
    RkgArray<CurvePtr> contours;
    contours.Append(a);
    // The gap in the middle shows that empty contours are neither dropped nor moved to the end: b
    // must come out at index 2.
    contours.Append(CurvePtr());
    contours.Append(b);
    // Read after the local array has taken its own reference, so the increase of one at the end
    // belongs to the new section alone.
    const std::uint32_t before = a->GetReferenceCount();
    sgen.AddDefinition(contours);
    ASSERT_EQ(sgen.Definitions.size, 2u);
    const RkgArray<CurvePtr>& held = sgen.Definitions.data[1]->Contours;
    ASSERT_EQ(held.size, 3u);
    EXPECT_EQ(held.data[0].GetPointer(), a.GetPointer());
    EXPECT_EQ(held.data[1].GetPointer(), nullptr);
    EXPECT_EQ(held.data[2].GetPointer(), b.GetPointer());
    EXPECT_EQ(a->GetReferenceCount(), before + 1);
}

// Contours move by being given a coordinate system, which leaves their geometry unchanged. The
// extrusion direction gets no part of the transformation.
TEST_F(CsgOperations, SweptAreasPlaceEveryContourAndNothingElse) {
    const RkCartesianTransformation3d t = Translation(1, 0, 0);
    RkSolidOfLinearExtrusion extrusion;
    extrusion.Profiles.Append(Curve());
    // The loop over the profiles has to step over this empty entry and still reach the curve
    // behind it.
    extrusion.Profiles.Append(CurvePtr());
    extrusion.Profiles.Append(Curve(1.0));
    extrusion.Direction = Point3{0, 0, 2};
    extrusion.ApplyTransformation(t);
    ExpectPlacedBy(extrusion.Profiles.data[0].GetPointer(), t);
    ExpectPlacedBy(extrusion.Profiles.data[2].GetPointer(), t);
    // Treated as a point, the direction would have been shifted to (1, 0, 2).
    ExpectNear(extrusion.Direction, Point3{0, 0, 2});

    // The identity leaves every contour without a coordinate system.
    extrusion.ApplyTransformation(RkCartesianTransformation3d());
    // The earlier translation is gone too. A new transformation replaces the placement of a
    // contour instead of combining with it, or the shift by 1 would still be there.
    EXPECT_EQ(extrusion.Profiles.data[0]->GetCoordinateSystem(), nullptr);
    EXPECT_EQ(extrusion.Profiles.data[2]->GetCoordinateSystem(), nullptr);

    // A prism's planes stay; a general sweep's sections stay unplaced.
    RkTruncatedPrism prism;
    prism.Profiles.Append(Curve());
    prism.FirstPlane = PlaneItem();
    prism.ApplyTransformation(t);
    ExpectPlacedBy(prism.Profiles.data[0].GetPointer(), t);
    // After such a move the profile is placed and the planes are not, so code that relates the two
    // has to take that into account.
    EXPECT_EQ(prism.FirstPlane->GetCoordinateSystem(), nullptr);
    RkSgen sgen;
    sgen.Profiles.Append(Curve());
    RkgArray<CurvePtr> section;
    section.Append(Curve(2.0));
    sgen.AddDefinition(section);
    sgen.ApplyTransformation(t);
    ExpectPlacedBy(sgen.Profiles.data[0].GetPointer(), t);
    // The plain profile of the same node was placed by the same call, and the contours inside the
    // sections are left out.
    EXPECT_EQ(sgen.Definitions.data[0]->Contours.data[0]->GetCoordinateSystem(), nullptr);
}

// The transformation turns by a quarter and shifts by 1 along x, so a value moved as a point and
// one moved as a direction end up in different places.
TEST_F(CsgOperations, ASweepMovesItsPlacementOriginAsAPointAndItsAxesAsDirections) {
    const RkCartesianTransformation3d t = Placed(Point3{1, 0, 0}, true);
    RkSweep sweep;
    sweep.Spine = Curve();
    sweep.Profile = Curve(1.0);
    sweep.AssociatedModel = ItemPtr(PlaneItem().GetPointer());
    sweep.Placement.SetFrame(Point3{2, 0, 0}, Point3{1, 0, 0}, Point3{0, 1, 0}, Point3{0, 0, 1});
    sweep.PullingDirection = Point3{0, 3, 0};
    sweep.ApplyTransformation(t);
    // (2, 0, 0) is turned to (0, 2, 0) and then shifted to (1, 2, 0).
    ExpectNear(sweep.Placement.GetOrigin(), Point3{1, 2, 0});
    // Without the shift, since it is a direction; as a point the x axis would end at (1, 1, 0).
    ExpectNear(sweep.Placement.GetXDirection(), Point3{0, 1, 0});
    ExpectNear(sweep.Placement.GetYDirection(), Point3{-1, 0, 0});
    // The pulling direction is not turned along with the placement. If it were, it would read (-3,
    // 0, 0).
    ExpectNear(sweep.PullingDirection, Point3{0, 3, 0});
    ExpectPlacedBy(sweep.Spine.GetPointer(), t);
    ExpectPlacedBy(sweep.Profile.GetPointer(), t);
    // The associated model is a plane here, so this member is placed like the two curves without
    // having to be one.
    ExpectPlacedBy(sweep.AssociatedModel.GetPointer(), t);

    RkPipe pipe;
    pipe.Spine = Curve();
    pipe.Radius = 2.0;
    pipe.ApplyTransformation(t);
    ExpectPlacedBy(pipe.Spine.GetPointer(), t);
    // Moving a pipe means placing its spine; the radius stays as it was.
    EXPECT_EQ(pipe.Radius, 2.0);
}

// Nodes straight from their constructors have empty handles, and lists may hold empty entries.
// Each ApplyTransformation has to test a member before it uses it.
TEST_F(CsgOperations, MissingMembersAreSkippedByEveryMove) {
    const RkCartesianTransformation3d t = Translation(1, 0, 0);
    RkDraft draft;
    // The draft covers two levels: an empty entry in its element list, and an element whose
    // neutral item and parting item are both missing.
    draft.Elements.Append(RkgCountedPtr<RkDraftElement>());
    RkgCountedPtr<RkDraftElement> element(new RkDraftElement);
    element->NeutralElements.Append(ItemPtr());
    draft.Elements.Append(element);
    const std::function<RkCsgBooleanOperand*()> makers[] = {
        [] { return new RkSweep; },
        [] { return new RkVvol; },
        [] { return new RkPipe; },
        [] { return new RkMirrorTransformationPrimitive; },
        [] { return new RkHalfSpaceSolidAgreed; },
        [] { return new RkProjectionPrimitive; },
        [] { return new RkFromUntil; },
        [] {
            auto* swept = new RkSweptAreaSolid;
            // An empty profile list would not enter the loop at all, so an empty entry is added to
            // reach the test inside it.
            swept->Profiles.Append(CurvePtr());
            return swept;
        },
    };
    for (const auto& make : makers) {
        const NodePtr node(make());
        // The makers carry no names, so the type id tells which class a failure belongs to.
        SCOPED_TRACE(node->GetType());
        EXPECT_NO_THROW(node->ApplyTransformation(t));
    }
    EXPECT_NO_THROW(draft.ApplyTransformation(t));
}

// The operation has two kinds of members that react differently to a second move: the selects add
// it to what they have, while the surface keeps just the latest one.
TEST_F(CsgOperations, FromUntilSelectsComposeTheirPlacementsInOrder) {
    const RkCartesianTransformation3d t1 = Placed(Point3{1, 0, 0}, true);
    const RkCartesianTransformation3d t2 = Translation(0, 0, 5);
    RkFromUntil operation;
    operation.FromSurface = ItemPtr(PlaneItem().GetPointer());
    operation.Select1 = RkgCountedPtr<RkCsgSelect>(new RkCsgSelect);
    operation.Select2 = RkgCountedPtr<RkCsgSelect>(new RkCsgSelect);
    // Select2 starts with a placement and Select1 without one, so both the combining and the
    // copying case are covered in one call.
    operation.Select2->Transformation = new RkCartesianTransformation3d(Translation(0, 3, 0));

    operation.ApplyTransformation(t1);
    ASSERT_TRUE(operation.Select1->Transformation);
    EXPECT_TRUE(operation.Select1->Transformation->IsEqual(t1, 1e-12)) << "a copy of t for a node without one";
    ExpectPlacedBy(operation.FromSurface.GetPointer(), t1);

    // The second move separates combining from replacing. The surface must end with t2 alone,
    // without the turn of t1.
    operation.ApplyTransformation(t2);
    // Traced for Select1: t1 gives (-1, 1, 3) and t2 then gives (-1, 1, 8). For Select2 its own
    // shift gives (1, 5, 3), t1 gives (-4, 1, 3) and t2 gives (-4, 1, 8). Applying t1 before its
    // own shift would end at (-1, 4, 8), so the order matters.
    const Point3 p{1, 2, 3};
    // Select1: t1 first, then t2.
    ExpectNear(Moved(*operation.Select1->Transformation, p), Moved(t2, Moved(t1, p)));
    // Select2: its own placement first, then t1, then t2.
    ExpectNear(Moved(*operation.Select2->Transformation, p),
               Moved(t2, Moved(t1, Moved(Translation(0, 3, 0), p))));
    // The surface's system is replaced, not combined.
    ExpectPlacedBy(operation.FromSurface.GetPointer(), t2);
}

// The two flags are tested in their four combinations, as each one governs its own item
// independently of the other.
TEST_F(CsgOperations, ADraftMovesTheItemsItsFlagsName) {
    const RkCartesianTransformation3d t = Translation(0, 4, 0);
    const RkCartesianTransformation3d before = Translation(9, 0, 0);
    const struct {
        std::uint8_t neutral;
        std::uint8_t parting;
    } rows[] = {{0, 1}, {1, 0}, {1, 1}, {0, 0}};
    for (const auto& row : rows) {
        // Gives a short label to each row: 10 is neutral without parting, and 1 is parting without
        // neutral.
        SCOPED_TRACE(static_cast<int>(row.neutral) * 10 + row.parting);
        RkgCountedPtr<RkDraftElement> element(new RkDraftElement);
        element->TransformNeutral = row.neutral;
        element->TransformParting = row.parting;
        element->NeutralElements.Append(ItemPtr(PlaneItem().GetPointer()));
        element->PartingElement = ItemPtr(PlaneItem(1.0).GetPointer());
        const RkgCountedPtr<RkCoordinateSystem> old(new RkCoordinateSystem(new RkCartesianTransformation3d(before)));
        // The neutral item starts with a placement of its own, so an item that is left alone can
        // be told from one whose placement was cleared.
        element->NeutralElements.data[0]->AssignCoordinateSystem(old.GetPointer());
        RkDraft draft;
        draft.Elements.Append(element);
        draft.ApplyTransformation(t);
        // A moved item has its origin at (0, 4, 0) and not at (9, 4, 0), since the new placement
        // replaces the old one. With the flag at 0 the old shift by 9 has to remain.
        ExpectPlacedBy(element->NeutralElements.data[0].GetPointer(), row.neutral != 0 ? t : before);
        if (row.parting != 0) {
            ExpectPlacedBy(element->PartingElement.GetPointer(), t);
        } else {
            // The parting element started without a coordinate system, so leaving it alone means
            // it still has none.
            EXPECT_EQ(element->PartingElement->GetCoordinateSystem(), nullptr);
        }
    }
}

// The base surface is a set here. With one member that member is placed; with two neither is, so
// the move does nothing at all for such a node.
TEST_F(CsgOperations, AnAgreedHalfSpaceMovesItsOnlyModel) {
    const RkCartesianTransformation3d t = Translation(0, 0, 1);
    const struct {
        const char* name;
        std::uint32_t models;
    } rows[] = {{"one model", 1}, {"two models", 2}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        std::vector<RkgCountedPtr<RkPlane>> planes;
        RkgCountedPtr<RkSet> set(new RkSet);
        for (std::uint32_t i = 0; i < row.models; ++i) {
            // The separate handles give the test access to the planes after they have gone into
            // the set.
            planes.push_back(PlaneItem(static_cast<double>(i)));
            ASSERT_EQ(set->AddItem(planes.back().GetPointer()), 0u);
        }
        RkHalfSpaceSolidAgreed agreed;
        agreed.BaseSurface = ItemPtr(set.GetPointer());
        agreed.ApplyTransformation(t);
        for (const auto& plane : planes) {
            if (row.models == 1) {
                ExpectPlacedBy(plane.GetPointer(), t);
            } else {
                EXPECT_EQ(plane->GetCoordinateSystem(), nullptr);
            }
        }
        // The placement goes to the member and not to the set around it, even when the member is
        // the only one.
        EXPECT_EQ(set->GetCoordinateSystem(), nullptr);
    }
    // The other half-spaces do not move.
    RkHalfSpaceSolidWithPoint withPoint;
    withPoint.BaseSurface = ItemPtr(PlaneItem().GetPointer());
    withPoint.InsidePoint = Point3{1, 1, 1};
    withPoint.ApplyTransformation(t);
    EXPECT_EQ(withPoint.BaseSurface->GetCoordinateSystem(), nullptr);
    // Neither part of this node moves, so surface and point keep their relation; a shifted point
    // would read (1, 1, 2).
    ExpectNear(withPoint.InsidePoint, Point3{1, 1, 1});
}

// Each of these operations has one member that follows the move. Other members keep their values,
// even when they are planes or directions.
TEST_F(CsgOperations, MirrorAndProjectionPlaceTheirItemOnly) {
    const RkCartesianTransformation3d t = Translation(2, 0, 0);
    RkMirrorTransformationPrimitive mirror;
    mirror.MirrorPlane = PlaneItem();
    mirror.ApplyTransformation(t);
    ExpectPlacedBy(mirror.MirrorPlane.GetPointer(), t);

    RkProjectionPrimitive projection;
    projection.BaseSurface = ItemPtr(PlaneItem().GetPointer());
    projection.ReferencePlane = PlaneItem(1.0);
    projection.Direction = Point3{0, 0, 1};
    projection.ApplyTransformation(t);
    ExpectPlacedBy(projection.BaseSurface.GetPointer(), t);
    // The reference plane stays where it was although the base surface beside it has moved, so the
    // two are treated differently by the same call.
    EXPECT_EQ(projection.ReferencePlane->GetCoordinateSystem(), nullptr);
    // Moved as a point, this would have become (2, 0, 1).
    ExpectNear(projection.Direction, Point3{0, 0, 1});

    // Operations without geometry of their own do not move.
    RkTorus torus;
    torus.Centre = Point3{1, 1, 1};
    torus.ApplyTransformation(t);
    // The centre is a plain point in the node, with no item to place, and the move leaves it alone
    // instead of taking it to (3, 1, 1).
    ExpectNear(torus.Centre, Point3{1, 1, 1});
    RkOffsetPrimitive offset;
    offset.Item = ItemPtr(PlaneItem().GetPointer());
    offset.ApplyTransformation(t);
    // The offset does hold an item, yet its move does not reach it. Code that has to place that
    // item must assign a coordinate system itself.
    EXPECT_EQ(offset.Item->GetCoordinateSystem(), nullptr);
}
