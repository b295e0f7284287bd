/*
 * Checks the model-wide passes that separate geometry shared between topological contexts, report
 * the owners of geometry, and turn sets into geometric sets. The helpers build small B-reps whose
 * faces, edges and coedges point at the same surfaces and curves on purpose. The tests then
 * compare addresses, because an unchanged pointer means the geometry was kept and a different one
 * means it was replaced by a copy. The separating pass notes in a map which context used a
 * geometry first, so the order in which bodies are visited decides who keeps the original. The
 * conversion tests that place sets in coordinate systems need a running session, which their
 * fixture provides.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <utility>
#include <vector>

#include "base/RkGraphics.h"
#include "base/util/RkMapPtrToPtr.h"
#include "base/RkTypeIds.h"
#include "geometry/RkBrepModel.h"
#include "geometry/RkCoordinateSystem.h"
#include "geometry/RkCurve.h"
#include "geometry/RkPoint.h"
#include "geometry/RkSet.h"
#include "geometry/RkTransformation3d.h"
#include "model/RkGeometricSet.h"
#include "model/structure/RkGeometryMaintenance.h"
#include "model/RkModelFile.h"
#include "model/RkPartDefinition.h"
#include "rkgeom/core/RkStrongAssertFailed.h"
#include "support/SessionTest.h"
#include "support/TopologyBuilders.h"
#include "topology/RkWireBody.h"

using namespace palvex::test;

namespace {

using ItemPtr = RkgCountedPtr<RkRepresentationItem>;
using ModelPtr = RkgCountedPtr<RkModelFile>;
using DefinitionPtr = RkgCountedPtr<RkProductDefinition>;

// The new model goes straight into a counted pointer on return, so the caller is its first holder.
ItemPtr Model(const BrepPtr& data) {
    auto* model = new RkBrepModel;
    model->SetBrepData(data);
    return ItemPtr(model);
}

// Each call adds one more product definition, and the passes visit definitions in the order they
// were added. Tests therefore choose the visiting order by the order of their calls.
void AddDefinition(RkModelFile& model, std::initializer_list<ItemPtr> items) {
    const DefinitionPtr definition(new RkProductDefinition);
    for (const ItemPtr& item : items) {
        definition->AddRepresentationItem(item);
    }
    model.AddProductDefinition(definition.GetPointer());
}

// One face on the surface, bounded by one coedge over an edge on the curve.
struct FaceParts {
    FacePtr face;
    EdgePtr edge;
    CoEdgePtr coedge;
};

// A null curve leaves that part of the topology without geometry, which lets a test share just the
// surface, just the edge curve or just the UV curve. The returned parts keep the edge and coedge
// within reach, so that their curves can be read after a pass.
FaceParts FaceOn(RkgSurface* surface, RkgCurve* edgeCurve, RkgCurve* curveUV) {
    FaceParts parts;
    parts.edge = Edge(edgeCurve);
    parts.coedge = CoEdge(parts.edge, curveUV);
    parts.face = Face(surface, {Loop({parts.coedge})});
    return parts;
}

// Two B-rep data in contexts C1 and C2 sharing a surface, an edge curve and a
// UV curve; C1's two faces share the surface too.
struct SharedGeometry {
    // Members are initialized in the order they are declared, so the geometry and the contexts
    // must stay above the faces and B-rep data built from them.
    SurfacePtr surface = Plane();
    CurvePtr curve = Line3d();
    CurvePtr curveUV = PolylineUV();
    ContextPtr c1{new RkTopoContext};
    ContextPtr c2{new RkTopoContext};
    FaceParts first = FaceOn(surface.GetPointer(), curve.GetPointer(), curveUV.GetPointer());
    // This face has neither an edge curve nor a UV curve, so the surface is the one thing it
    // shares with the others.
    FaceParts second = FaceOn(surface.GetPointer(), nullptr, nullptr);
    FaceParts other = FaceOn(surface.GetPointer(), curve.GetPointer(), curveUV.GetPointer());
    BrepPtr data1 = Brep(c1, {first.face, second.face});
    BrepPtr data2 = Brep(c2, {other.face});
};

}  // namespace

TEST(MapKeepFirstValue, AnswersTrueOnlyForAGeometryFirstRecordedWithAnotherContext) {
    // The map is keyed by the geometry's address and stores the context that used it first. A
    // later context gets the answer true but does not replace the stored one, which is why C1 is
    // still answered with false after C2 has asked.
    RkMapPtrToPtr map(10);
    const RkTopoContext c1;
    const RkTopoContext c2;
    // The address alone serves as the key, so a plain int can take the place of a geometry.
    int geometry = 0;
    const std::pair<const RkTopoContext*, bool> steps[] = {
        {&c1, false},      // new: recorded with C1
        {&c1, false},      // the same context
        {&c2, true},       // another one
        {&c1, false},      // C1 still holds it
        {nullptr, true},   // no context is another context too
    };
    for (const auto& [context, shared] : steps) {
        EXPECT_EQ(MapKeepFirstValue(map, &geometry, context), shared);
    }
    // Five calls with one address leave a single entry, so repeated questions do not make the map
    // grow.
    EXPECT_EQ(map.GetCount(), 1u);
}

TEST(CloneSharedGeometry, TheFirstContextKeepsSharedGeometryAndTheOtherGetsCopies) {
    SharedGeometry g;
    const ModelPtr model(new RkModelFile);
    // The data in C1 is visited first and takes the surface, the edge curve and the UV curve for
    // its context. The data in C2 then finds all three recorded with another context.
    AddDefinition(*model, {Model(g.data1)});
    AddDefinition(*model, {Model(g.data2)});

    model->CloneSharedGeometry();

    EXPECT_EQ(g.first.face->Surface().GetPointer(), g.surface.GetPointer());
    EXPECT_EQ(g.second.face->Surface().GetPointer(), g.surface.GetPointer()) << "faces of one context keep sharing";
    EXPECT_EQ(g.first.edge->Curve().GetPointer(), g.curve.GetPointer());
    EXPECT_EQ(g.first.coedge->CurveUV().GetPointer(), g.curveUV.GetPointer());

    RkgSurface* const surface = g.other.face->Surface().GetPointer();
    // A null pointer would also differ from the original surface, so the copy has to be shown to
    // exist before the inequality means anything.
    ASSERT_NE(surface, nullptr);
    EXPECT_NE(surface, g.surface.GetPointer());
    EXPECT_EQ(surface->GetType(), g.surface->GetType());
    // A loop refers to a surface as well as its face does. If the face alone were given the copy,
    // the loop would still point at the surface that now belongs to C1.
    EXPECT_EQ(g.other.face->Loops()[0]->GetSurface(), surface) << "the loop follows its face's new surface";
    RkgCurve* const curve = g.other.edge->Curve().GetPointer();
    ASSERT_NE(curve, nullptr);
    EXPECT_NE(curve, g.curve.GetPointer());

    // Running again finds nothing shared any more.
    model->CloneSharedGeometry();
    // After the first run each context has its own geometry, so the second run must leave the
    // copies in place. Comparing with the pointers taken before it would expose a needless second
    // copy.
    EXPECT_EQ(g.other.face->Surface().GetPointer(), surface);
    EXPECT_EQ(g.other.edge->Curve().GetPointer(), curve);
    EXPECT_EQ(g.first.face->Surface().GetPointer(), g.surface.GetPointer());
}

TEST(CloneSharedGeometry, TheDefinitionOrderDecidesWhichContextKeepsTheGeometry) {
    SharedGeometry g;
    const ModelPtr model(new RkModelFile);
    // The data in C2 comes first here, so the roles of the previous test are swapped and both
    // faces in C1 lose the original surface.
    AddDefinition(*model, {Model(g.data2)});
    AddDefinition(*model, {Model(g.data1)});

    model->CloneSharedGeometry();

    EXPECT_EQ(g.other.face->Surface().GetPointer(), g.surface.GetPointer());
    RkgSurface* const copy = g.first.face->Surface().GetPointer();
    EXPECT_NE(copy, g.surface.GetPointer());
    // The two faces in C1 are each compared with the original and not with one another, so the
    // test leaves open whether they share one copy or have one each.
    EXPECT_NE(g.second.face->Surface().GetPointer(), g.surface.GetPointer());
    EXPECT_NE(g.second.face->Surface().GetPointer(), nullptr);
}

// The copying of UV curves depends on their dimension. A curve with two dimensions is copied for
// the second context, while a 3D curve in that place stays shared, and in neither case may the
// coedge end up without a curve.
TEST(CloneSharedGeometry, SharedUVCurvesAreClonedWhenTwoDimensionalAndNeverDropped) {
    struct Case {
        const char* name;
        CurvePtr curveUV;
        bool cloned;
    };
    const Case cases[] = {
        {"2D polyline", PolylineUV(), true},
        {"2D B-spline segment", SegmentUV(), true},
        {"3D line", Line3d(), false},
    };
    // Guards the first case: if the polyline helper returned a B-spline, both 2D cases would cover
    // the same kind and a pass that copies just B-splines would go unnoticed.
    ASSERT_FALSE(cases[0].curveUV->IsOfType(RkgTypeBSplineCurve)) << "a 2D curve of another kind than B-spline";
    for (const Case& c : cases) {
        const SurfacePtr surface = Plane();
        const FaceParts kept = FaceOn(surface.GetPointer(), nullptr, c.curveUV.GetPointer());
        // This face gets a plane of its own, so the UV curve is the single geometry the two
        // contexts share. The temporary plane pointer lives until the whole call has finished, by
        // which time the face holds the surface.
        const FaceParts other = FaceOn(Plane().GetPointer(), nullptr, c.curveUV.GetPointer());
        const BrepPtr data1 = Brep(ContextPtr(new RkTopoContext), {kept.face});
        const BrepPtr data2 = Brep(ContextPtr(new RkTopoContext), {other.face});
        const ModelPtr model(new RkModelFile);
        // Both models sit in one definition, so here the order of items within it decides that the
        // first data keeps the curve.
        AddDefinition(*model, {Model(data1), Model(data2)});

        model->CloneSharedGeometry();

        EXPECT_EQ(kept.coedge->CurveUV().GetPointer(), c.curveUV.GetPointer()) << c.name;
        RkgCurve* const given = other.coedge->CurveUV().GetPointer();
        ASSERT_NE(given, nullptr) << c.name;
        // Compares two truth values: the pointer must have changed exactly when the case expects a
        // copy. For the 3D line this demands that the very same curve is still there.
        EXPECT_EQ(given != c.curveUV.GetPointer(), c.cloned) << c.name;
        EXPECT_EQ(given->GetDimension(), c.curveUV->GetDimension()) << c.name;
    }
}

// A wire body takes part in the bookkeeping but its edges are not given new curves. It can
// therefore claim a curve ahead of a later B-rep, yet it goes on sharing a curve that an earlier
// B-rep has claimed.
TEST(CloneSharedGeometry, WireBodiesRecordTheirCurvesButKeepThem) {
    struct Case {
        const char* name;
        bool single;
    };
    for (const Case& c : {Case{"single wire body", true}, Case{"wire body", false}}) {
        const CurvePtr taken = Line3d(0.0);
        const CurvePtr recorded = Line3d(1.0);
        // The B-rep data in C1 uses `taken` first; the wire body in C2 then
        // shares it, and first uses `recorded`, which the B-rep data in C3
        // meets afterwards.
        const FaceParts first = FaceOn(Plane().GetPointer(), taken.GetPointer(), nullptr);
        const FaceParts third = FaceOn(Plane().GetPointer(), recorded.GetPointer(), nullptr);
        const BrepPtr data1 = Brep(ContextPtr(new RkTopoContext), {first.face});
        const BrepPtr data3 = Brep(ContextPtr(new RkTopoContext), {third.face});
        const RkgCountedPtr<RkWireEdge> takenEdge(new RkWireEdge(taken.GetPointer(), Interval()));
        const RkgCountedPtr<RkWireEdge> recordedEdge(new RkWireEdge(recorded.GetPointer(), Interval()));
        RkSingleWireBody singleBody;
        RkWireBody wireBody;
        // The cast on one side gives both branches the common base type, so the conditional yields
        // a reference to the real body and not a copy.
        RkBody& body = c.single ? static_cast<RkBody&>(singleBody) : wireBody;
        // The body needs a context of its own, since sharing is judged by comparing contexts.
        ASSERT_EQ(body.SetTopoContext(ContextPtr(new RkTopoContext)), 0);
        if (c.single) {
            // A single wire body holds one edge, so this case covers just the curve that the body
            // uses first. The already taken curve is covered by the other body, which holds both
            // edges.
            singleBody.WireEdge() = recordedEdge;
        } else {
            wireBody.WireEdges().Append(takenEdge);
            wireBody.WireEdges().Append(recordedEdge);
        }

        // One map has to serve all three calls, because it carries the record of first use from
        // one body to the next. With a fresh map per call nothing would ever appear shared.
        RkMapPtrToPtr map(10);
        UnshareContextGeometry(&map, data1.GetPointer());
        UnshareContextGeometry(&map, &body);
        UnshareContextGeometry(&map, data3.GetPointer());

        EXPECT_EQ(takenEdge->Curve().GetPointer(), taken.GetPointer()) << c.name;
        EXPECT_EQ(recordedEdge->Curve().GetPointer(), recorded.GetPointer()) << c.name;
        EXPECT_EQ(first.edge->Curve().GetPointer(), taken.GetPointer()) << c.name;
        // The B-rep data in C3 is the one that gives way: its curve was recorded with the wire
        // body's context in the call before, so its edge receives a copy.
        EXPECT_NE(third.edge->Curve().GetPointer(), recorded.GetPointer()) << c.name << ": the wire body came first";
        EXPECT_NE(third.edge->Curve().GetPointer(), nullptr) << c.name;
    }
}

// Within a geometric set the walk goes through curves, then surfaces, then the other entities, and
// enters nested sets where it meets them. What is reported is the geometry behind an item, meaning
// the curve of a curve item or the B-rep data of a model, and not the item itself.
TEST(ForEachGeometryOwner, ReportsCurvesSurfacesAndOtherItemsOfGeometricSetsButNotTheSetOrItsPoints) {
    const CurvePtr setCurve = Line3d(0.0);
    const CurvePtr nestedCurve = Line3d(1.0);
    const CurvePtr looseCurve = Line3d(2.0);
    const BrepPtr surfaceData = Brep(ContextPtr(new RkTopoContext), {Face(Plane().GetPointer())}, 0);
    const BrepPtr solidData = Brep(ContextPtr(new RkTopoContext), {Face(Plane().GetPointer())});

    auto* nested = new RkGeometricSet;
    const ItemPtr nestedHeld(nested);
    nested->AddCurve(ItemPtr(new RkCurve(nestedCurve.GetPointer())), false);
    nested->AddPoint(ItemPtr(new RkPoint(Point3(1, 1, 1))), false);
    auto* set = new RkGeometricSet;
    const ItemPtr setHeld(set);
    set->AddPoint(ItemPtr(new RkPoint(Point3(0, 0, 0))), false);
    // Whatever the point list holds, it is not visited.
    const CurvePtr pointListCurve = Line3d(3.0);
    set->AddPoint(ItemPtr(new RkCurve(pointListCurve.GetPointer())), false);
    // Added in the reverse of the reporting order: the lists decide it.
    set->AddItem(Model(solidData), false);
    set->AddItem(nestedHeld, false);
    set->AddSurface(Model(surfaceData), false);
    set->AddCurve(ItemPtr(new RkCurve(setCurve.GetPointer())), false);

    const ModelPtr model(new RkModelFile);
    AddDefinition(*model, {setHeld, ItemPtr(new RkPoint(Point3(2, 2, 2)))});
    // The second curve item has no geometry. It must be passed over without a call for a null
    // owner, so this definition adds one entry to the expected list.
    AddDefinition(*model, {ItemPtr(new RkCurve(looseCurve.GetPointer())), ItemPtr(new RkCurve)});

    struct Record {
        int token = 0;
        std::vector<RkgCountedObjectWithType*> owners;
        bool contextPassed = true;
    } record;
    record.token = 42;
    // The lambda captures nothing, so the record reaches it through the untyped context pointer.
    // The token 42 shows that this pointer arrives unchanged.
    model->ForEachGeometryOwner(&record, [](void* context, RkgCountedObjectWithType* owner) {
        auto& into = *static_cast<Record*>(context);
        // Once a wrong token has been seen the flag stays false, so a later correct call cannot
        // hide it.
        into.contextPassed = into.contextPassed && into.token == 42;
        into.owners.push_back(owner);
    });

    EXPECT_TRUE(record.contextPassed);
    // The nested curve comes after the solid data because both stand in the entity list, where the
    // solid was added first. The loose curve is last because its definition was added second.
    const std::vector<RkgCountedObjectWithType*> expected = {setCurve.GetPointer(), surfaceData.GetPointer(),
                                                             solidData.GetPointer(), nestedCurve.GetPointer(),
                                                             looseCurve.GetPointer()};
    EXPECT_EQ(record.owners, expected);
}

TEST(ForEachGeometryOwner, AGeometricSetHoldingItselfRaises) {
    auto* set = new RkGeometricSet;
    const ItemPtr held(set);
    set->AddItem(held, false);
    const ModelPtr model(new RkModelFile);
    AddDefinition(*model, {held});
    // The callback does nothing, as the exception has to come from the walk itself, which would
    // otherwise descend into the same set without end.
    EXPECT_THROW(model->ForEachGeometryOwner(nullptr, [](void*, RkgCountedObjectWithType*) {}),
                 RkStrongAssertFailed);
    set->Entities().Clear();  // breaks the cycle for the leak check
}

namespace {

// Builds a coordinate system moved along x by the given amount, with axes along x and y. Different
// amounts give systems that do not compare equal.
RkgCountedPtr<RkCoordinateSystem> Shifted(double x) {
    RkgAxis2Placement placement;
    placement.Initialize(Point3(x, 0, 0), Point3(1, 0, 0), Point3(0, 1, 0), 0);
    return RkgCountedPtr<RkCoordinateSystem>(
        new RkCoordinateSystem(new RkCartesianTransformation3d(placement, false, 1.0)));
}

// An item without a base data record counts as not carrying the bit, so the caller need not test
// for null first.
bool CarriesAdoptionBit(const RkRepresentationItem& item) {
    const RkSpecificBaseData* record = item.GetSpecificBaseData();
    return record != nullptr && (record->GetBehaviour() & kRkAdoptedItemBit) != 0;
}

// Flattens a list to plain base-class pointers, so that one vector comparison checks the length,
// the order and the identity of the members.
template <typename T>
std::vector<RkRepresentationItem*> Members(const RkgArray<RkgCountedPtr<T>>& list) {
    std::vector<RkRepresentationItem*> out;
    for (std::uint32_t i = 0; i < list.size; ++i) {
        out.push_back(list.data[i].GetPointer());
    }
    return out;
}

// The copied coordinate system enters the session's table.
class BuildGeometricSets : public SessionTest {};

}  // namespace

// Follows one set through the conversion: its place in the part, the list each member lands in,
// the nested set, and the record and coordinate system that go with it.
TEST_F(BuildGeometricSets, SortsTheMembersOfEverySetIntoAGeometricSet) {
    const ItemPtr point(new RkPoint(Point3(0, 0, 0)));
    const ItemPtr curve(new RkCurve(Line3d().GetPointer()));
    // An open shell of one face with a loop: a trimmed surface.
    const FacePtr trimmed = FaceOn(Plane().GetPointer(), nullptr, nullptr).face;
    const ItemPtr surfaceModel = Model(Brep(ContextPtr(new RkTopoContext), {trimmed}, 0));
    const ItemPtr solidModel = Model(Brep(ContextPtr(new RkTopoContext), {Face(Plane().GetPointer())}));
    const ItemPtr nestedPoint(new RkPoint(Point3(1, 1, 1)));
    auto* nested = new RkSet;
    const ItemPtr nestedHeld(nested);
    nested->AddItem(nestedPoint.GetPointer());
    auto* set = new RkSet;
    const ItemPtr setHeld(set);
    for (const ItemPtr& item : {point, curve, surfaceModel, solidModel, nestedHeld}) {
        set->AddItem(item.GetPointer());
    }
    set->SetSpecificBaseData(new RkSpecificBaseData(7, RkString(u"S"), 3, 4));
    const RkgCountedPtr<RkCoordinateSystem> system = Shifted(5.0);
    set->SetCoordinateSystem(system.GetPointer());
    // The sorting depends on this answer: a model that is a surface goes to the surface list and
    // the other to the entity list. Checking both first keeps a fault in the test's own models
    // from looking like a sorting error.
    ASSERT_TRUE(static_cast<RkBrepModel&>(*surfaceModel).IsSurface());
    ASSERT_FALSE(static_cast<RkBrepModel&>(*solidModel).IsSurface());

    const RkgCountedPtr<RkPartDefinition> part(new RkPartDefinition);
    // An ordinary item stands in front of the set, so the test also shows that the replacement
    // happens at the set's own index and leaves its neighbour alone.
    part->AddRepresentationItem(ItemPtr(new RkPoint(Point3(3, 3, 3))), false);
    part->AddRepresentationItem(setHeld, true);
    const RkgCountedPtr<RkProductOccurence> root(new RkProductOccurence);
    root->SetPartDefinition(part.GetPointer());
    const ModelPtr model(new RkModelFile);
    model->AddProductOccurence(root.GetPointer(), false);
    // Taken once all holders are in place, so that the part letting go of the set shows as a drop
    // of exactly one.
    const std::uint32_t setReferences = set->GetReferenceCount();

    EXPECT_EQ(model->BuildGeometricSets(), 0u);

    ASSERT_EQ(part->RepresentationItems().size, 2u);
    EXPECT_TRUE(part->RepresentationItems()[0]->IsOfType(kRkPointType)) << "other items stay";
    RkRepresentationItem* const replaced = part->RepresentationItems()[1].GetPointer();
    ASSERT_TRUE(replaced->IsOfType(kRkGeometricSetType));
    EXPECT_EQ(set->GetReferenceCount(), setReferences - 1) << "the part released the set";
    const auto& converted = static_cast<const RkGeometricSet&>(*replaced);
    EXPECT_EQ(Members(converted.Points()), std::vector<RkRepresentationItem*>{point.GetPointer()});
    EXPECT_EQ(Members(converted.Curves()), std::vector<RkRepresentationItem*>{curve.GetPointer()});
    EXPECT_EQ(Members(converted.Surfaces()), std::vector<RkRepresentationItem*>{surfaceModel.GetPointer()});
    // The solid model and the nested set are neither points, curves nor surfaces, so both end in
    // the entity list, in the order the old set held them. The nested set is converted as well and
    // does not stay an RkSet.
    ASSERT_EQ(converted.Entities().size, 2u);
    EXPECT_EQ(converted.Entities()[0].GetPointer(), solidModel.GetPointer());
    const RkRepresentationItem* const inner = converted.Entities()[1].GetPointer();
    ASSERT_TRUE(inner->IsOfType(kRkGeometricSetType));
    EXPECT_EQ(Members(static_cast<const RkGeometricSet&>(*inner).Points()),
              std::vector<RkRepresentationItem*>{nestedPoint.GetPointer()});

    for (const ItemPtr& item : {point, curve, surfaceModel, solidModel, nestedPoint}) {
        EXPECT_FALSE(CarriesAdoptionBit(*item));
    }
    EXPECT_FALSE(CarriesAdoptionBit(*inner));

    const RkSpecificBaseData* record = converted.GetSpecificBaseData();
    ASSERT_NE(record, nullptr);
    // The new set must own a separate record with equal contents, so that a change to one set's
    // record does not reach the other.
    EXPECT_NE(record, set->GetSpecificBaseData());
    EXPECT_TRUE(*record == *set->GetSpecificBaseData());

    RkCoordinateSystem* const copied = converted.GetCoordinateSystem();
    ASSERT_NE(copied, nullptr);
    // The coordinate system is likewise a copy of its own, which must still describe the same
    // placement within the given tolerance.
    EXPECT_NE(copied, system.GetPointer());
    EXPECT_TRUE(RkCoordinateSystem::IsEqual(*copied, *system, 1e-12));
}

// Nothing is made up for what the source lacks: without members, record or coordinate system the
// result has empty lists and null pointers.
TEST(ConvertSetToGeometricSet, AnEmptySetGivesAnEmptyGeometricSetWithoutRecordOrSystem) {
    const RkSet set;
    const ItemPtr converted(ConvertSetToGeometricSet(set));
    const auto& geometric = static_cast<const RkGeometricSet&>(*converted);
    EXPECT_EQ(converted->GetReferenceCount(), 1u) << "handed out with count 0";
    EXPECT_EQ(geometric.EntityCount(), 0u);
    EXPECT_EQ(geometric.Entities().size, 0u);
    EXPECT_EQ(geometric.GetSpecificBaseData(), nullptr);
    EXPECT_EQ(geometric.GetCoordinateSystem(), nullptr);
}

// Nested sets are converted by descending into them, so a set that is its own member has to be
// stopped by an exception.
TEST(ConvertSetToGeometricSet, ASetHoldingItselfRaises) {
    auto* set = new RkSet;
    const ItemPtr held(set);
    set->AddItem(set);
    EXPECT_THROW(ConvertSetToGeometricSet(*set), RkStrongAssertFailed);
    set->Items().Clear();  // breaks the cycle for the leak check
}

TEST(ConvertSetToGeometricSet, ANullMemberRaises) {
    RkSet set;
    set.AddItem(new RkPoint(Point3(0, 0, 0)));
    // The null goes directly into the list and follows a valid point, so one good member does not
    // keep the conversion from raising.
    set.Items().Append(ItemPtr());
    EXPECT_THROW(ConvertSetToGeometricSet(set), RkStrongAssertFailed);
}

TEST_F(BuildGeometricSets, ASetPlacedByATableEntryGivesItsGeometricSetThatEntry) {
    const RkgCountedPtr<RkCoordinateSystem> system = Shifted(2.0);
    RkSet set;
    // Assigning through the set returns the session's table entry for the system, which is the
    // pointer the converted set has to end up with.
    RkCoordinateSystem* const entry = set.AssignCoordinateSystem(system.GetPointer());
    ASSERT_NE(entry, nullptr);
    // Counted after the assignment, so the set's own entry is already included and a further one
    // could come just from the conversion.
    const std::uint32_t entries = palvex::detail::RequireSession().CoordinateSystems().size;

    const ItemPtr converted(ConvertSetToGeometricSet(set));

    EXPECT_EQ(converted->GetCoordinateSystem(), entry) << "the equal copy is not entered twice";
    EXPECT_EQ(palvex::detail::RequireSession().CoordinateSystems().size, entries);
}
