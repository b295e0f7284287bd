// Unit UV domains and converted UV parametrisations: the surfaces, the face
// domains and the UV curves on them move together.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "brepservices/uvtools/RkTopoTools.h"
#include "rkgeom/core/RkgGeometryCodes.h"
#include "rkgeom/core/RkgVectorHelpers.h"
#include "support/UVToolsBuilders.h"
#include "topology/RkBrepData.h"

namespace palvex::test {
namespace {

// 25 points of every UV curve of the context, as 3D points of the surface of
// the curve's loop, to compare before and after a change of parameters.
struct CurveImages {
    // An entry pairs a coedge with its points; the coedge is a plain pointer, so whatever owns it
    // must outlive the record.
    struct Entry {
        RkCoEdge* coedge;
        std::vector<Point3> points;
    };
    std::vector<Entry> entries;

    // Each sample goes from the curve parameter to (u, v) and on to a point of the surface, so
    // curve and surface must change together for the point to stay. The surface is read through
    // the loop, which also catches a loop left on the wrong surface.
    static std::vector<Point3> Sample(const RkCoEdge& coedge) {
        const RkgCurve& curve = *coedge.CurveUV();
        const RkgSurface& surface = *coedge.GetLoop()->GetSurface();
        // The interval is read afresh at each call and sampled at equal fractions, so an evenly
        // rescaled curve parameter does not disturb the comparison.
        const Interval range = curve.GetInterval();
        std::vector<Point3> points;
        for (int k = 0; k < 25; ++k) {
            Point3 uv, point;
            // Dividing by 24 puts the first and last of the 25 samples on the ends of the curve.
            // EXPECT is used because ASSERT needs a function returning void.
            EXPECT_EQ(curve.EvaluatePoint(range.min + (range.max - range.min) * k / 24.0, nullptr, 0, uv), 0);
            EXPECT_EQ(surface.EvaluatePoint(Point2(uv.x, uv.y), point), 0);
            points.push_back(point);
        }
        return points;
    }

    explicit CurveImages(RkTopoContext& context) {
        RkgArray<RkgCountedPtr<RkCoEdge>> coedges;
        context.CollectCoEdges(coedges, nullptr);
        for (std::uint32_t i = 0; i < coedges.size; ++i) {
            if (!coedges.data[i]->CurveUV().IsNull()) {
                entries.push_back({coedges.data[i].GetPointer(), Sample(*coedges.data[i])});
            }
        }
    }

    void ExpectUnmoved() const {
        for (const Entry& entry : entries) {
            const std::vector<Point3> now = Sample(*entry.coedge);
            for (std::size_t k = 0; k < now.size(); ++k) {
                EXPECT_LT(Point3Distance(now[k], entry.points[k]), 1e-9) << "sample " << k;
            }
        }
    }
};

void ExpectBox(const Box2& actual, const Box2& expected) {
    EXPECT_NEAR(actual.min.x, expected.min.x, 1e-12);
    EXPECT_NEAR(actual.min.y, expected.min.y, 1e-12);
    EXPECT_NEAR(actual.max.x, expected.max.x, 1e-12);
    EXPECT_NEAR(actual.max.y, expected.max.y, 1e-12);
}

const Box2 kUnit(Point2(0, 0), Point2(1, 1));
// A default box has min above max, the sign by which the tests recognise a domain that is not set.
const Box2 kUnset;

// A bicubic patch of 5 x 5 poles: knots 0, 1, 2, so the domain [0, 2]^2.
SurfacePtr Patch() { return BicubicPatch(0, 0, 5); }

// The face set is built by a function so that each case gets surfaces and curves of its own, since
// the call changes them.
struct UnitCase {
    std::string name;
    std::function<FaceSet()> build;
    std::vector<std::int32_t> types;
    // Tells a null type list, which puts no limit on the surfaces, from an empty list, which
    // selects none.
    bool withTypes;
    std::vector<Box2> storedAfter;   // per face
    std::vector<Box2> surfaceAfter;  // per face, its surface's domain
};

TEST(TopoToolsParametrization, UnitDomainsCarryFacesAndCurves) {
    // For a face on a plane over this box, u becomes (u - 2) / 2 and v becomes (v - 10) / 20, so
    // lower turns into (0.25, 0) to (0.5, 0.5).
    const Box2 wide(Point2(2, 10), Point2(4, 30));
    const Box2 lower(Point2(2.5, 10), Point2(3, 20));
    const Box2 upper(Point2(3, 20), Point2(4, 30));
    const std::vector<UnitCase> cases = {
        {"one face", [&] { return FacesInOneBody({UVRectangleFace(PlaneOver(wide), lower)}); }, {}, false,
         {Box2(Point2(0.25, 0), Point2(0.5, 0.5))}, {kUnit}},
        {"two faces on one surface, mapped with one record",
         [&] {
             const SurfacePtr plane = PlaneOver(wide);
             // After the first face the plane already spans [0, 1] x [0, 1], so the second must
             // still be mapped by the old box: (3, 20) to (4, 30) gives (0.5, 0.5) to (1, 1).
             return FacesInOneBody({UVRectangleFace(plane, lower), UVRectangleFace(plane, upper)});
         },
         {}, false, {Box2(Point2(0.25, 0), Point2(0.5, 0.5)), Box2(Point2(0.5, 0.5), Point2(1, 1))}, {kUnit, kUnit}},
        {"an unset domain stays unset",
         [&] { return FacesInOneBody({UVRectangleFace(PlaneOver(wide), lower, false)}); }, {}, false, {kUnset},
         {kUnit}},
        {"B-splines only",
         [&] {
             // The patch is the one surface selected: its face goes from (0.5, 0.5) - (1, 2) to
             // half of that, (0.25, 0.25) - (0.5, 1), while the plane and its face keep their
             // values.
             return FacesInOneBody({UVRectangleFace(PlaneOver(wide), lower),
                                    UVRectangleFace(Patch(), Box2(Point2(0.5, 0.5), Point2(1, 2)))});
         },
         {RkgTypeBSplineSurface}, true, {lower, Box2(Point2(0.25, 0.25), Point2(0.5, 1))}, {wide, kUnit}},
        {"an empty type set selects nothing",
         [&] { return FacesInOneBody({UVRectangleFace(PlaneOver(wide), lower)}); }, {}, true, {lower}, {wide}},
        {"type ids far from the surface kinds select nothing",
         [&] { return FacesInOneBody({UVRectangleFace(PlaneOver(wide), lower)}); }, {-15011, 2147483647, 0}, true,
         {lower}, {wide}},
        {"a UV curve held by faces on two surfaces moves with each",
         [&] {
             const FacePtr first = UVRectangleFace(PlaneOver(wide), lower);
             // On this plane u is divided by 8 and v by 40, so the same rectangle goes to (0.3125,
             // 0.25) - (0.375, 0.5). One curve object cannot satisfy both maps, so each face must
             // end up with its own.
             const FacePtr second = UVRectangleFace(PlaneOver(Box2(Point2(0, 0), Point2(8, 40))), lower);
             // The second face's bottom side is the first's curve object.
             second->Loops().data[0]->CoEdges().data[0]->SetCurveUV(
                 first->Loops().data[0]->CoEdges().data[0]->CurveUV().GetPointer());
             return FacesInOneBody({first, second});
         },
         {}, false, {Box2(Point2(0.25, 0), Point2(0.5, 0.5)), Box2(Point2(2.5 / 8, 0.25), Point2(3.0 / 8, 0.5))},
         {kUnit, kUnit}},
        {"a UV curve held twice on one surface moves once",
         [&] {
             const SurfacePtr plane = PlaneOver(wide);
             const FacePtr first = UVRectangleFace(plane, lower);
             const FacePtr second = UVRectangleFace(plane, lower);
             // Mapping this side once per holder would apply the map twice: its corner (3, 20)
             // would go to (0.5, 0.5) and then to (-0.75, -0.475), and the samples would leave
             // their points.
             second->Loops().data[0]->CoEdges().data[2]->SetCurveUV(
                 first->Loops().data[0]->CoEdges().data[2]->CurveUV().GetPointer());
             return FacesInOneBody({first, second});
         },
         {}, false, {Box2(Point2(0.25, 0), Point2(0.5, 0.5)), Box2(Point2(0.25, 0), Point2(0.5, 0.5))},
         {kUnit, kUnit}},
    };
    for (const UnitCase& c : cases) {
        SCOPED_TRACE(c.name);
        FaceSet set = c.build();
        const CurveImages before(*set.context);
        RkgArray<std::int32_t> types;
        for (const std::int32_t type : c.types) {
            types.Append(type);
        }
        ASSERT_EQ(RkTopoTools::UnitizeUVDomains(*set.context, c.withTypes ? &types : nullptr), 0);
        for (std::size_t i = 0; i < set.faces.size(); ++i) {
            const RkFace& face = *set.faces[i];
            if (c.storedAfter[i].min.x > c.storedAfter[i].max.x) {
                EXPECT_GT(face.StoredUVDomain().min.x, face.StoredUVDomain().max.x) << "face " << i;
            } else {
                ExpectBox(face.StoredUVDomain(), c.storedAfter[i]);
            }
            ExpectBox(face.Surface()->GetDomain(), c.surfaceAfter[i]);
            // Every loop carries the face's surface.
            EXPECT_EQ(face.Loops().data[0]->GetSurface(), face.Surface().GetPointer());
        }
        before.ExpectUnmoved();
    }
}

// The 3D images would also stay in place if curves and surface both kept their old parameters, so
// one corner is checked in UV: (3 - 2) / 2 and (20 - 10) / 20 are both 0.5.
TEST(TopoToolsParametrization, UnitDomainsMapTheUVPointsOfTheCurves) {
    FaceSet set = FacesInOneBody({UVRectangleFace(PlaneOver(Box2(Point2(2, 10), Point2(4, 30))),
                                                  Box2(Point2(2.5, 10), Point2(3, 20)))});
    ASSERT_EQ(RkTopoTools::UnitizeUVDomains(*set.context, nullptr), 0);
    // The rectangle's corner (3, 20) ends its second side.
    const RkCoEdge& right = *set.faces[0]->Loops().data[0]->CoEdges().data[1];
    Point2 end;
    ASSERT_EQ(right.EvaluateEndPoint(end), 0);
    EXPECT_NEAR(end.x, 0.5, 1e-12);
    EXPECT_NEAR(end.y, 0.5, 1e-12);
}

// A plane over [0, 2] x [0, 3] whose parameters run at half speed: (u, v) of
// the caller is (2x, 2y).
SurfacePtr SlowPlane() {
    const SurfacePtr plane = PlaneOver(Box2(Point2(0, 0), Point2(2, 3)));
    // The plane still covers 2 by 3 in space, but its parameters now run to 4 and 6, which gives
    // the conversion a factor of 2 to take out in each direction.
    EXPECT_EQ(plane->SetParameterDomain(Box2(Point2(0, 0), Point2(4, 6))), 0);
    return plane;
}

// Values on the slow plane are halved: the face (1, 1) - (2, 4) becomes (0.5, 0.5) - (1, 2), and
// the surface domain of 4 by 6 becomes 2 by 3.
TEST(TopoToolsParametrization, ConversionRescalesWhatLiesOnTheSurface) {
    const Box2 first(Point2(1, 1), Point2(2, 4));
    const Box2 second(Point2(2, 4), Point2(4, 6));
    const struct {
        std::string name;
        std::function<FaceSet()> build;
        std::vector<Box2> storedAfter;
        std::vector<Box2> surfaceAfter;
    } cases[] = {
        {"two faces on one surface, converted once",
         [&] {
             const SurfacePtr plane = SlowPlane();
             // The plane is converted once although two faces name it, yet both faces need the
             // factor: the second goes from (2, 4) - (4, 6) to (1, 2) - (2, 3).
             return FacesInOneBody({UVRectangleFace(plane, first), UVRectangleFace(plane, second)});
         },
         {Box2(Point2(0.5, 0.5), Point2(1, 2)), Box2(Point2(1, 2), Point2(2, 3))},
         {Box2(Point2(0, 0), Point2(2, 3)), Box2(Point2(0, 0), Point2(2, 3))}},
        {"factors (1, 1) touch nothing",
         [&] { return FacesInOneBody({UVRectangleFace(PlaneOver(Box2(Point2(0, 0), Point2(4, 6))), first)}); },
         {first}, {Box2(Point2(0, 0), Point2(4, 6))}},
        {"a surface without 2D parametrisation is not asked",
         [&] {
             // The patch keeps its domain [0, 2] x [0, 2] and its face domain, while the plane
             // beside it is converted in the same call, so one surface that has no such
             // parametrisation does not end the work.
             return FacesInOneBody({UVRectangleFace(Patch(), Box2(Point2(0.5, 0.5), Point2(1, 2))),
                                    UVRectangleFace(SlowPlane(), first)});
         },
         {Box2(Point2(0.5, 0.5), Point2(1, 2)), Box2(Point2(0.5, 0.5), Point2(1, 2))},
         {Box2(Point2(0, 0), Point2(2, 2)), Box2(Point2(0, 0), Point2(2, 3))}},
        {"an unset domain follows the converted surface",
         [&] { return FacesInOneBody({UVRectangleFace(SlowPlane(), first, false)}); }, {kUnset},
         {Box2(Point2(0, 0), Point2(2, 3))}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FaceSet set = c.build();
        const CurveImages before(*set.context);
        std::vector<const RkgCurve*> curves;
        for (const auto& entry : before.entries) {
            curves.push_back(entry.coedge->CurveUV().GetPointer());
        }
        ASSERT_EQ(RkTopoTools::ConvertUVParametrization(*set.context, 1e-9), 0);
        for (std::size_t i = 0; i < set.faces.size(); ++i) {
            const RkFace& face = *set.faces[i];
            if (c.storedAfter[i].min.x > c.storedAfter[i].max.x) {
                EXPECT_GT(face.StoredUVDomain().min.x, face.StoredUVDomain().max.x) << "face " << i;
            } else {
                ExpectBox(face.StoredUVDomain(), c.storedAfter[i]);
            }
            ExpectBox(face.Surface()->GetDomain(), c.surfaceAfter[i]);
        }
        before.ExpectUnmoved();
        // The curves are changed in place, never replaced.
        for (std::size_t k = 0; k < curves.size(); ++k) {
            EXPECT_EQ(before.entries[k].coedge->CurveUV().GetPointer(), curves[k]);
        }
    }
}

// The plane is shared across bodies, so adjusting one body in place would change the other. The
// adjusted body must leave the shared context and take a copy of the plane.
TEST(TopoToolsParametrization, BrepDataOnASharedContextWorksOnItsOwnSurfaces) {
    // Two bodies of one context on one plane.
    const ContextPtr context(new RkTopoContext);
    const Box2 wide(Point2(2, 10), Point2(4, 30));
    const SurfacePtr plane = PlaneOver(wide);
    const FacePtr mine = UVRectangleFace(plane, Box2(Point2(2.5, 10), Point2(3, 20)));
    const FacePtr theirs = UVRectangleFace(plane, Box2(Point2(3, 20), Point2(4, 30)));
    const BrepPtr data = Brep(context, {mine}, 0);
    const BrepPtr other = Brep(context, {theirs}, 0);
    const CurveImages theirCurves(*context);
    const RkgCurve* theirCurve = theirs->Loops().data[0]->CoEdges().data[0]->CurveUV().GetPointer();

    // The passes are not independent: the conversion runs on the body that the unit pass has
    // already moved, and the checks on the other body must hold after both.
    for (const bool unitize : {true, false}) {
        SCOPED_TRACE(unitize ? "unit domains" : "conversion");
        ASSERT_EQ(unitize ? data->AdjustUVDomains(nullptr) : data->AdjustUVDomainsByValue(1e-9), 0);
        // The other body keeps its surface, face domain and curves as they were.
        EXPECT_EQ(theirs->Surface().GetPointer(), plane.GetPointer());
        ExpectBox(plane->GetDomain(), wide);
        ExpectBox(theirs->StoredUVDomain(), Box2(Point2(3, 20), Point2(4, 30)));
        EXPECT_EQ(theirs->Loops().data[0]->CoEdges().data[0]->CurveUV().GetPointer(), theirCurve);
        for (const auto& entry : theirCurves.entries) {
            // Entries are filtered by loop, so the coedges of the adjusted body are passed over;
            // its result is read through the data after both passes.
            if (entry.coedge->GetLoop() == theirs->Loops().data[0].GetPointer()) {
                const std::vector<Point3> now = CurveImages::Sample(*entry.coedge);
                for (std::size_t k = 0; k < now.size(); ++k) {
                    EXPECT_LT(Point3Distance(now[k], entry.points[k]), 1e-9);
                }
            }
        }
        // One body is left in the old context, so the adjusted body has been taken out of its list
        // and not just added to another context.
        EXPECT_EQ(context->Bodies().size, 1u);
        EXPECT_NE(data->TopoContext().GetPointer(), context.GetPointer());
    }
    // The moved body's face lies on a unit copy of the plane.
    RkBrepData::FaceList faces;
    // The face is asked for again from the data, so the check does not depend on mine still being
    // the body's face.
    ASSERT_EQ(data->GetFaces(faces, nullptr), 0);
    ASSERT_EQ(faces.size, 1u);
    EXPECT_NE(faces.data[0]->Surface().GetPointer(), plane.GetPointer());
    ExpectBox(faces.data[0]->Surface()->GetDomain(), kUnit);
    ExpectBox(faces.data[0]->StoredUVDomain(), Box2(Point2(0.25, 0), Point2(0.5, 0.5)));
}

}  // namespace
}  // namespace palvex::test
