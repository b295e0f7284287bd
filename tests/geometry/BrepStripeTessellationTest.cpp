// B-rep models tessellated by the stripe tessellator end to end: face data
// per face on one pool, each face then triangulated on its surface, the
// triangles measured against the exact surfaces and checked for closure.
// The builders' solids first, then every B-rep model of the PRC fixtures.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <numbers>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "FaceStripeUVs.h"
#include "geometry/RkBrepModel.h"
#include "model/RkModelFile.h"
#include "model/RkPartDefinition.h"
#include "model/RkProductOccurence.h"
#include "support/PrcRoundTrip.h"
#include "support/TopologyBuilders.h"
#include "tessellation/RkGraphicParameters.h"
#include "tessellation/RkGraphicsRequest.h"
#include "tessellation/prc/RkBaseTessData.h"
#include "tessellation/containers/RkArrayOfTessData.h"
#include "tessellation/containers/RkPoolOfPoints.h"
#include "meshgeometry/SurfaceProjection.h"
#include "tessellation/stored/RkSolidFaceTessData.h"
#include "topology/RkBrepData.h"
#include "topology/RkFace.h"
#include "topology/RkLoop.h"
#include "triangulation/face/IndexPairs.h"
#include "triangulation/face/SettleFaceOrientations.h"
#include "triangulation/refinement/RefinementMeshRecords.h"
#include "triangulation/refinement/RkRefinementMesh.h"

namespace {

using namespace palvex::test;

constexpr double kOnSurface = 1e-5;

Point3 Sub(const Point3& a, const Point3& b) { return Point3(a.x - b.x, a.y - b.y, a.z - b.z); }
Point3 Cross(const Point3& a, const Point3& b) {
    return Point3(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
}
double Dot(const Point3& a, const Point3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
double Length(const Point3& a) { return std::sqrt(Dot(a, a)); }

// Distance from p to the triangle abc (closest point by regions).
double PointTriangleDistance(const Point3& p, const Point3& a, const Point3& b, const Point3& c) {
    const Point3 ab = Sub(b, a), ac = Sub(c, a), ap = Sub(p, a);
    const double d1 = Dot(ab, ap), d2 = Dot(ac, ap);
    const auto at = [&](double s, double t) {
        return Length(Sub(p, Point3(a.x + s * ab.x + t * ac.x, a.y + s * ab.y + t * ac.y, a.z + s * ab.z + t * ac.z)));
    };
    if (d1 <= 0 && d2 <= 0) return Length(ap);
    const Point3 bp = Sub(p, b);
    const double d3 = Dot(ab, bp), d4 = Dot(ac, bp);
    if (d3 >= 0 && d4 <= d3) return Length(bp);
    const double vc = d1 * d4 - d3 * d2;
    if (vc <= 0 && d1 >= 0 && d3 <= 0) return at(d1 / (d1 - d3), 0);
    const Point3 cp = Sub(p, c);
    const double d5 = Dot(ab, cp), d6 = Dot(ac, cp);
    if (d6 >= 0 && d5 <= d6) return Length(cp);
    const double vb = d5 * d2 - d1 * d6;
    if (vb <= 0 && d2 >= 0 && d6 <= 0) return at(0, d2 / (d2 - d6));
    const double va = d3 * d6 - d5 * d4;
    if (va <= 0 && (d4 - d3) >= 0 && (d5 - d6) >= 0) {
        const double w = (d4 - d3) / ((d4 - d3) + (d5 - d6));
        return Length(Sub(p, Point3(b.x + w * (c.x - b.x), b.y + w * (c.y - b.y), b.z + w * (c.z - b.z))));
    }
    const double denom = 1.0 / (va + vb + vc);
    return at(vb * denom, vc * denom);
}

// The foot of p on the surface, its distance and normal: the nearest of the
// global search's foot, the local one from the guess and the guess itself
// (each distance bounds the true one from above, so the nearest is the best
// bound). The projection alone misses points that a float's rounding puts
// just outside the domain, as on the rim of a cone.
struct Foot {
    bool found = false;
    double distance = 0.0;
    Point3 normal;
};

Foot FootOn(const RkgSurface& surface, const Point3& p, const Point2* guess = nullptr) {
    Foot foot;
    Point2 best;
    const auto consider = [&](const Point2& uv) {
        Point3 q;
        if (surface.EvaluatePoint(uv, q) != 0) {
            return;
        }
        const double d = Length(Sub(p, q));
        if (!foot.found || d < foot.distance) {
            foot.found = true;
            foot.distance = d;
            best = uv;
        }
    };
    for (const Point2* start : {static_cast<const Point2*>(nullptr), guess}) {
        RkgArray<Point2> uvs;
        if (ProjectPointOnSurface(surface, p, 1e-10, start, uvs, 0) == 0 && uvs.size > 0) {
            consider(uvs.data[0]);
        }
        if (guess == nullptr) {
            break;
        }
    }
    if (guess != nullptr) {
        consider(*guess);
    }
    if (foot.found) {
        (void)surface.EvaluateNormal(best, nullptr, 1, foot.normal);
    }
    return foot;
}

// One B-rep model tessellated as a host asks for it (options 1 | 4), each
// face then triangulated on its surface.
struct TessellatedModel {
    std::uint32_t status = 0xFFFFFFFF;
    RkGraphicParameters parameters;
    std::vector<RkFace*> faces;
    std::vector<RkSolidFaceTessData*> data;
    std::vector<std::uint64_t> triangulated;

    const RkPoolOfPoints& Pool() const { return *parameters.Results->PoolOfPoints; }
    Point3 At(std::uint32_t index) const {
        const float* xyz = Pool().Coordinates.data + index;
        return Point3(xyz[0], xyz[1], xyz[2]);
    }
    std::uint32_t Failed() const {
        std::uint32_t failed = 0;
        for (std::size_t i = 0; i < faces.size(); ++i) {
            failed += data[i] == nullptr || triangulated[i] != 0 ? 1 : 0;
        }
        return failed;
    }
    std::uint32_t TriangleCount() const {
        std::uint32_t count = 0;
        for (const RkSolidFaceTessData* face : data) {
            count += face != nullptr ? face->triangles.size : 0;
        }
        return count;
    }
};

void Tessellate(RkBrepModel& model, TessellatedModel& out, double chordHeight = 0.01) {
    out.parameters.ChordHeight = chordHeight;
    out.parameters.Angle = 40.0;
    out.parameters.Options = RkGraphicParameters::kFirstPass | RkGraphicParameters::kSecondPass;
    out.status = model.GetTessellation(out.parameters);
    if (out.status != 0) {
        return;
    }
    RkgArray<RkFace*> faces;
    ASSERT_EQ(static_cast<const RkBrepData*>(model.GetBrepData())->GetFaces(faces, nullptr), 0);
    const RkgArray<RkgCountedPtr<RkTessData>>& items = out.parameters.Results->Items;
    for (std::uint32_t i = 0; i < faces.size; ++i) {
        out.faces.push_back(faces.data[i]);
        RkTessData* item = i < items.size ? items.data[i].GetPointer() : nullptr;
        auto* face = item != nullptr && item->IsOfType(kRkSolidFaceTessDataType)
                         ? static_cast<RkSolidFaceTessData*>(item)
                         : nullptr;
        out.data.push_back(face);
        out.triangulated.push_back(face != nullptr ? face->Triangulate(faces.data[i]->Surface().GetPointer(), 0)
                                                   : ~std::uint64_t{0});
    }
}

// The solid as a B-rep model, tessellated with every face triangulated;
// `model` keeps what the figures point into.
void TessellateSolid(const SolidFixture& solid, RkgCountedPtr<RkBrepModel>& model, TessellatedModel& m) {
    RkBrepModel* made = nullptr;
    ASSERT_EQ(RkBrepModel::CreateFromBrepData(solid.data.GetPointer(), 0, made), 0u);
    model = RkgCountedPtr<RkBrepModel>(made);
    Tessellate(*model, m);
    ASSERT_EQ(m.status, 0u);
    ASSERT_EQ(m.Failed(), 0u);
}

// Triangle corners distinct and inside the pool, every corner within
// kOnSurface of the face's surface, each triangle wound with the surface's
// normal (against it when the face data's orientation is 0). The
// largest corner distance and the number of triangles checked go to the
// caller.
// A triangle collapsed onto one of the `poles` given (two corners of their
// own at one singular point, a refinement seed's) has no winding and is
// passed over.
void ExpectOnSurfaces(const TessellatedModel& m, const std::string& name, double& worst,
                      const std::vector<Point3>& poles = {}) {
    worst = 0.0;
    for (std::size_t i = 0; i < m.faces.size(); ++i) {
        const RkSolidFaceTessData* face = m.data[i];
        if (face == nullptr) {
            continue;
        }
        const RkgSurface& surface = *m.faces[i]->Surface();
        EXPECT_EQ(face->pool.GetPointer(), m.parameters.Results->PoolOfPoints.GetPointer())
            << name << " face " << i << ": one pool";
        std::map<std::uint32_t, bool> checked;
        const std::unordered_map<std::uint32_t, Point2> guesses = palvex::host::StripeUVs(*face);
        const auto guessOf = [&guesses](std::uint32_t index) {
            const auto found = guesses.find(index);
            return found != guesses.end() ? &found->second : nullptr;
        };
        std::uint32_t wrongWinding = 0, offSurface = 0;
        for (std::uint32_t t = 0; t < face->triangles.size; ++t) {
            const PointNormalIndex* c = face->triangles.data[t].corners;
            ASSERT_TRUE(c[0].point != c[1].point && c[1].point != c[2].point && c[0].point != c[2].point)
                << name << " face " << i << " triangle " << t;
            Point3 p[3];
            for (int k = 0; k < 3; ++k) {
                ASSERT_LE(c[k].point + 3, m.Pool().Coordinates.size) << name << " face " << i;
                ASSERT_EQ(c[k].point % 3, 0u);
                p[k] = m.At(c[k].point);
                if (checked.emplace(c[k].point, true).second) {
                    const Foot foot = FootOn(surface, p[k], guessOf(c[k].point));
                    ASSERT_TRUE(foot.found) << name << " face " << i << " point " << c[k].point;
                    worst = std::max(worst, foot.distance);
                    EXPECT_TRUE(std::isfinite(foot.distance));
                    offSurface += foot.distance > kOnSurface ? 1 : 0;
                }
            }
            const Point3 n = Cross(Sub(p[1], p[0]), Sub(p[2], p[0]));
            const auto atPole = [&poles](const Point3& q) {
                return std::any_of(poles.begin(), poles.end(),
                                   [&q](const Point3& pole) { return Length(Sub(q, pole)) < 1e-6; });
            };
            if (Length(n) == 0.0 && ((atPole(p[0]) && atPole(p[1])) || (atPole(p[1]) && atPole(p[2])) ||
                                     (atPole(p[2]) && atPole(p[0])))) {
                continue;
            }
            const Point3 centroid((p[0].x + p[1].x + p[2].x) / 3, (p[0].y + p[1].y + p[2].y) / 3,
                                  (p[0].z + p[1].z + p[2].z) / 3);
            const Foot foot = FootOn(surface, centroid);
            ASSERT_TRUE(foot.found);
            const double sense = Dot(n, foot.normal) / (Length(n) * Length(foot.normal));
            wrongWinding += (face->orientation == 0 ? -sense : sense) > 0.0 ? 0 : 1;
        }
        EXPECT_GT(face->triangles.size, 0u) << name << " face " << i;
        EXPECT_EQ(offSurface, 0u) << name << " face " << i << ": corners off the surface, worst " << worst;
        EXPECT_EQ(wrongWinding, 0u) << name << " face " << i << ": " << wrongWinding << " of "
                                    << face->triangles.size << " triangles wound against the surface";
    }
}

// Every triangle edge of the model as (smaller, larger).
RkgArray<IndexPair> TriangleEdges(const TessellatedModel& m) {
    RkgArray<IndexPair> pairs;
    for (const RkSolidFaceTessData* face : m.data) {
        for (std::uint32_t t = 0; face != nullptr && t < face->triangles.size; ++t) {
            const PointNormalIndex* c = face->triangles.data[t].corners;
            for (int k = 0; k < 3; ++k) {
                const std::uint32_t a = c[k].point, b = c[(k + 1) % 3].point;
                pairs.Append(IndexPair{std::min(a, b), std::max(a, b)});
            }
        }
    }
    return pairs;
}

double SummedArea(const TessellatedModel& m) {
    double area = 0.0;
    for (const RkSolidFaceTessData* face : m.data) {
        for (std::uint32_t t = 0; face != nullptr && t < face->triangles.size; ++t) {
            const PointNormalIndex* c = face->triangles.data[t].corners;
            const Point3 a = m.At(c[0].point), b = m.At(c[1].point), d = m.At(c[2].point);
            area += 0.5 * Length(Cross(Sub(b, a), Sub(d, a)));
        }
    }
    return area;
}

// The program's session environment gives the session.
class BrepStripeTessellation : public ::testing::Test {};

struct Solid {
    const char* name;
    std::function<SolidFixture()> build;
};

// Status 0, one face data per face in face order on one pool, every face
// triangulated, on its surface, wound with it, and closed along its edges
// and seams.
TEST_F(BrepStripeTessellation, BuilderSolidsTessellateOnTheirSurfacesAndClose) {
    const Solid solids[] = {
        {"cube", [] { return UnitCube(); }},
        {"cylinder", [] { return ClosedCylinder(); }},
        {"sphere", [] { return UnitSphere(); }},
        {"torus", [] { return Torus(2.0, 0.5); }},
    };
    for (const Solid& s : solids) {
        SolidFixture solid = s.build();
        RkBrepModel* made = nullptr;
        ASSERT_EQ(RkBrepModel::CreateFromBrepData(solid.data.GetPointer(), 0, made), 0u) << s.name;
        const RkgCountedPtr<RkBrepModel> model(made);
        TessellatedModel m;
        Tessellate(*model, m);
        ASSERT_EQ(m.status, 0u) << s.name;
        ASSERT_EQ(m.faces.size(), solid.faces.size()) << s.name;
        ASSERT_EQ(m.parameters.Results->Items.size, m.faces.size()) << s.name << ": one slot per face";
        for (std::size_t i = 0; i < m.faces.size(); ++i) {
            EXPECT_EQ(m.faces[i], solid.faces[i].GetPointer()) << s.name << ": face order";
            ASSERT_NE(m.data[i], nullptr) << s.name << " face " << i;
            EXPECT_EQ(m.triangulated[i], 0u) << s.name << " face " << i;
        }
        double worst = 0.0;
        ExpectOnSurfaces(m, s.name, worst);
        RkgArray<IndexPair> edges = TriangleEdges(m);
        EXPECT_TRUE(EveryIndexPairTwice(edges)) << s.name << ": every triangle edge is shared by two triangles";
    }
}

TEST_F(BrepStripeTessellation, CubeSharesItsEightCornersAndCoversItsArea) {
    const SolidFixture cube = UnitCube();
    RkgCountedPtr<RkBrepModel> model;
    TessellatedModel m;
    ASSERT_NO_FATAL_FAILURE(TessellateSolid(cube, model, m));
    EXPECT_EQ(m.Pool().FirstPassMark, 24) << "8 corner points after the loop pass";
    EXPECT_GE(m.Pool().SecondPassMark, m.Pool().FirstPassMark);
    EXPECT_EQ(m.TriangleCount(), 12u);
    EXPECT_NEAR(SummedArea(m), 6.0, 1e-6);
    for (const RkSolidFaceTessData* face : m.data) {
        EXPECT_EQ(face->loopStripes.size, 1u);
    }
    RkgArray<IndexPair> edges = TriangleEdges(m);
    EXPECT_TRUE(EveryIndexPairTwice(edges)) << "every triangle edge shared by two triangles";
}

// The display road over the same tessellation: ComputeGraphics leaves the
// cube's PRC mesh, its twelve triangles on the eight corners.
TEST_F(BrepStripeTessellation, CubeComputeGraphicsLeavesItsMesh) {
    SolidFixture cube = UnitCube();
    RkBrepModel* made = nullptr;
    ASSERT_EQ(RkBrepModel::CreateFromBrepData(cube.data.GetPointer(), 0, made), 0u);
    const RkgCountedPtr<RkBrepModel> model(made);
    RkGraphicsRequest request;
    request.ChordHeight = 0.01;
    EXPECT_EQ(model->ComputeGraphics(request), 0u);
    ASSERT_NE(model->BaseTessData(), nullptr);
    EXPECT_EQ(model->BaseTessData()->GetNumberOfTriangles(), 12u);
    EXPECT_EQ(request.FacesSkipped, 0u);
}

// The discs' rims are the lateral face's circles, their points under the
// same indices in reverse order (the discs run against the lateral face).
TEST_F(BrepStripeTessellation, CylinderDiscsReuseTheLateralCirclesReversed) {
    const SolidFixture cylinder = ClosedCylinder();
    RkgCountedPtr<RkBrepModel> model;
    TessellatedModel m;
    ASSERT_NO_FATAL_FAILURE(TessellateSolid(cylinder, model, m));
    const RkSolidFaceTessData& lateral = *m.data[0];
    for (std::size_t disc = 1; disc < 3; ++disc) {
        const RkSolidFaceTessData& face = *m.data[disc];
        ASSERT_EQ(face.loopStripes.size, 1u) << disc;
        ASSERT_EQ(face.loopStripes.data[0].stripes.size, 1u) << disc;
        const RkStripe& rim = *face.loopStripes.data[0].stripes.data[0];
        EXPECT_EQ(rim.GetKind(), 2) << disc;
        ASSERT_GE(rim.edgeIndex, 0) << disc;
        // The lateral stripes of the same edge, in loop order.
        std::vector<std::uint32_t> circle;
        std::uint32_t matches = 0;
        for (std::uint32_t l = 0; l < lateral.loopStripes.size; ++l) {
            const RkArrayOfStripes& loop = lateral.loopStripes.data[l];
            for (std::uint32_t k = 0; k < loop.stripes.size; ++k) {
                const RkStripe& s = *loop.stripes.data[k];
                if (s.edgeIndex == rim.edgeIndex) {
                    ++matches;
                    circle.assign(s.pointIndices.data, s.pointIndices.data + s.pointIndices.size);
                }
            }
        }
        ASSERT_EQ(matches, 1u) << disc << ": one lateral stripe of the rim's edge";
        std::vector<std::uint32_t> rimIndices(rim.pointIndices.data, rim.pointIndices.data + rim.pointIndices.size);
        std::reverse(circle.begin(), circle.end());
        ASSERT_EQ(rimIndices.size(), circle.size()) << disc;
        // A unit circle at chord height 0.01: every rim chord within it, the
        // rim closed in 23 equal steps (22 would sag past it).
        EXPECT_EQ(rimIndices.size(), 24u) << disc;
        for (std::size_t k = 0; k + 1 < rimIndices.size(); ++k) {
            const Point3 a = m.At(rimIndices[k]);
            const Point3 b = m.At(rimIndices[k + 1]);
            const Point3 middle((a.x + b.x) / 2, (a.y + b.y) / 2, (a.z + b.z) / 2);
            EXPECT_LE(1.0 - std::hypot(middle.x, middle.y), 0.01) << disc << " chord " << k;
        }
        EXPECT_EQ(rimIndices, circle) << disc;
        EXPECT_EQ(rimIndices.front(), rimIndices.back()) << disc << ": a closed edge ends on its first point";
    }
    RkgArray<IndexPair> edges = TriangleEdges(m);
    EXPECT_TRUE(EveryIndexPairTwice(edges)) << "every triangle edge shared by two triangles";
}

// Inscribed in the unit sphere, the mesh holds the ball of radius 1 - d
// about the centre, so its area is at least that ball's: a hole fails this.
TEST_F(BrepStripeTessellation, SphereEnclosesTheBallItsTrianglesLeave) {
    const SolidFixture sphere = UnitSphere();
    RkgCountedPtr<RkBrepModel> model;
    TessellatedModel m;
    ASSERT_NO_FATAL_FAILURE(TessellateSolid(sphere, model, m));
    double nearest = 2.0;
    const Point3 centre(0, 0, 0);
    for (const RkSolidFaceTessData* face : m.data) {
        for (std::uint32_t t = 0; t < face->triangles.size; ++t) {
            const PointNormalIndex* c = face->triangles.data[t].corners;
            nearest = std::min(nearest,
                               PointTriangleDistance(centre, m.At(c[0].point), m.At(c[1].point), m.At(c[2].point)));
        }
    }
    for (const Point3& pole : {Point3(0, 0, 1), Point3(0, 0, -1)}) {
        std::set<std::uint32_t> at;
        for (const RkSolidFaceTessData* face : m.data) {
            for (std::uint32_t t = 0; t < face->triangles.size; ++t) {
                for (const PointNormalIndex& c : face->triangles.data[t].corners) {
                    if (Length(Sub(m.At(c.point), pole)) < 1e-6) {
                        at.insert(c.point);
                    }
                }
            }
        }
        EXPECT_EQ(at.size(), 1u) << "points at the pole z " << pole.z;
    }
    const double d = 1.0 - nearest;
    EXPECT_GT(d, 0.0);
    EXPECT_LE(d, 0.011) << "within the chord height";
    EXPECT_GE(SummedArea(m), 4.0 * std::numbers::pi * (1.0 - d) * (1.0 - d));
    EXPECT_LE(SummedArea(m), 4.0 * std::numbers::pi);
}

// The face data of a model and the surface each face lies on.
struct PrcModel {
    std::string file;
    RkBrepModel* model;
};

void CollectBrepModels(RkProductOccurence& occurrence, std::set<const void*>& seen, const std::string& file,
                       std::vector<PrcModel>& out) {
    if (!seen.insert(&occurrence).second) {
        return;
    }
    if (RkPartDefinition* part = occurrence.GetPartDefinition(); part != nullptr && seen.insert(part).second) {
        const RkPartDefinition::ItemList& items = part->RepresentationItems();
        for (std::uint32_t i = 0; i < items.size; ++i) {
            RkRepresentationItem* item = items.data[i].GetPointer();
            if (item != nullptr && item->GetPRCType() == 232) {
                out.push_back({file, static_cast<RkBrepModel*>(item)});
            }
        }
    }
    for (std::uint32_t i = 0; i < occurrence.Sons().size; ++i) {
        if (RkProductOccurence* son = occurrence.Sons().data[i].GetPointer()) {
            CollectBrepModels(*son, seen, file, out);
        }
    }
}

// The exact surfaces of brep_analytic.prc, in body order: the distance of
// a point from each.
double AnalyticDistance(std::size_t body, const Point3& p) {
    switch (body) {
        case 0: return std::fabs(Length(p) - 1.0);
        case 1: return std::fabs(std::hypot(p.x - 3.0, p.y) - 0.5);
        case 2: return std::fabs(std::hypot(std::hypot(p.x, p.y - 4.0) - 2.0, p.z) - 0.5);
        default: {
            // Radius 1 at z = 0, narrowing by tan(0.4636...) = 0.5 per unit.
            const double rho = std::hypot(p.x - 6.0, p.y);
            return std::fabs(rho + 0.5 * p.z - 1.0) / std::sqrt(1.25);
        }
    }
}

// Pairs that occur once must lie on a free boundary: a side of a loopless
// face's domain whose opposite side holds other points (an open direction),
// or the stripe of an edge used by one coedge of the body.
std::set<std::pair<std::uint32_t, std::uint32_t>> FreeBoundaryPairs(const TessellatedModel& m) {
    std::map<const RkEdge*, int> uses;
    for (RkFace* face : m.faces) {
        for (std::uint32_t l = 0; l < face->Loops().size; ++l) {
            const RkLoop::CoEdgeList& coedges = face->Loops().data[l]->CoEdges();
            for (std::uint32_t k = 0; k < coedges.size; ++k) {
                ++uses[coedges.data[k]->Edge().GetPointer()];
            }
        }
    }
    std::set<std::pair<std::uint32_t, std::uint32_t>> free;
    const auto addStripe = [&free](const RkStripe& s) {
        for (std::uint32_t k = 1; k < s.pointIndices.size; ++k) {
            const std::uint32_t a = s.pointIndices.data[k - 1], b = s.pointIndices.data[k];
            free.emplace(std::min(a, b), std::max(a, b));
        }
    };
    const auto indexSet = [](const RkStripe& s) {
        return std::set<std::uint32_t>(s.pointIndices.data, s.pointIndices.data + s.pointIndices.size);
    };
    for (std::size_t i = 0; i < m.faces.size(); ++i) {
        const RkSolidFaceTessData* data = m.data[i];
        if (data == nullptr) {
            continue;
        }
        const RkFace& face = *m.faces[i];
        if (face.Loops().size == 0) {
            // The four sides of the domain, bottom, right, top, left.
            EXPECT_EQ(data->loopStripes.size, 1u);
            const RkArrayOfStripes& sides = data->loopStripes.data[0];
            EXPECT_EQ(sides.stripes.size, 4u);
            for (std::uint32_t k = 0; k < sides.stripes.size && sides.stripes.size == 4; ++k) {
                const RkStripe& side = *sides.stripes.data[k];
                if (indexSet(side) != indexSet(*sides.stripes.data[(k + 2) % 4])) {
                    addStripe(side);
                }
            }
            continue;
        }
        for (std::uint32_t l = 0; l < face.Loops().size && l < data->loopStripes.size; ++l) {
            const RkLoop::CoEdgeList& coedges = face.Loops().data[l]->CoEdges();
            const RkArrayOfStripes& stripes = data->loopStripes.data[l];
            // One stripe per coedge; split stripes are not matched.
            for (std::uint32_t k = 0; k < coedges.size && stripes.stripes.size == coedges.size; ++k) {
                if (uses[coedges.data[k]->Edge().GetPointer()] == 1) {
                    addStripe(*stripes.stripes.data[k]);
                }
            }
        }
    }
    return free;
}

// The B-rep models of tests/fixtures/prc/brep*.prc in file order; `keep`
// holds the files they live in.
struct FixtureModels {
    std::vector<std::string> files;
    std::vector<RkgCountedPtr<RkModelFile>> keep;
    std::vector<PrcModel> models;
    std::uint32_t read = 0;
};

FixtureModels LoadFixtureModels() {
    FixtureModels out;
    const std::filesystem::path folder = std::filesystem::path(PALVEX_TEST_FIXTURES) / "prc";
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind("brep", 0) == 0 && entry.path().extension() == ".prc") {
            out.files.push_back(name);
        }
    }
    std::sort(out.files.begin(), out.files.end());
    for (const std::string& file : out.files) {
        RkgCountedPtr<RkModelFile> model(new RkModelFile);
        const LoadResult load = LoadPrc((folder / file).string().c_str(), *model);
        if (load.status != 0) {
            continue;
        }
        ++out.read;
        std::set<const void*> seen;
        for (std::uint32_t i = 0; i < model->ProductOccurences().size; ++i) {
            if (RkProductOccurence* root = model->ProductOccurences().data[i].GetPointer()) {
                CollectBrepModels(*root, seen, file, out.models);
            }
        }
        out.keep.push_back(model);
    }
    return out;
}

// Every B-rep model the reader loads from tests/fixtures/prc/brep*.prc,
// tessellated as above: no face fails, every face lies on its surface, and
// the triangles close along every edge and seam but the free boundaries.
TEST_F(BrepStripeTessellation, FixtureSweepOverTheBrepFiles) {
    const FixtureModels fixtures = LoadFixtureModels();
    ASSERT_FALSE(fixtures.files.empty());
    const std::uint32_t read = fixtures.read;
    const std::vector<std::string>& files = fixtures.files;
    const std::vector<PrcModel>& models = fixtures.models;
    std::uint32_t tessellated = 0, failed = 0;
    EXPECT_GE(read, 1u) << "brep_analytic.prc loads";
    std::size_t analyticBody = 0;
    for (const PrcModel& entry : models) {
        const std::string name = entry.file + " model " + std::to_string(&entry - models.data());
        TessellatedModel m;
        Tessellate(*entry.model, m);
        ASSERT_EQ(m.status, 0u) << name;
        const std::uint32_t faceFailures = m.Failed();
        failed += faceFailures;
        tessellated += static_cast<std::uint32_t>(m.faces.size()) - faceFailures;
        const bool analytic = entry.file == "brep_analytic.prc";
        double worst = 0.0;
        ExpectOnSurfaces(m, name, worst);
        if (analytic) {
            // Against the surfaces the fixture describes, not the ones read.
            double offBy = 0.0;
            for (const RkSolidFaceTessData* face : m.data) {
                for (std::uint32_t t = 0; face != nullptr && t < face->triangles.size; ++t) {
                    for (const PointNormalIndex& c : face->triangles.data[t].corners) {
                        offBy = std::max(offBy, AnalyticDistance(analyticBody, m.At(c.point)));
                    }
                }
            }
            EXPECT_LE(offBy, kOnSurface) << name << ": off the fixture's surface";
            // The poles of the sphere and the cone's apex: one point each.
            std::vector<Point3> poles;
            if (analyticBody == 0) {
                poles = {Point3(0, 0, 1), Point3(0, 0, -1)};
            } else if (analyticBody == 3) {
                poles = {Point3(6, 0, 2)};
            }
            for (const Point3& pole : poles) {
                std::set<std::uint32_t> at;
                for (const RkSolidFaceTessData* face : m.data) {
                    for (std::uint32_t t = 0; face != nullptr && t < face->triangles.size; ++t) {
                        for (const PointNormalIndex& c : face->triangles.data[t].corners) {
                            if (Length(Sub(m.At(c.point), pole)) < 1e-6) {
                                at.insert(c.point);
                            }
                        }
                    }
                }
                EXPECT_EQ(at.size(), 1u) << name << ": points at the pole z " << pole.z;
            }
            ++analyticBody;
        }
        // Watertight but for the free boundaries.
        std::map<std::pair<std::uint32_t, std::uint32_t>, int> counts;
        RkgArray<IndexPair> edges = TriangleEdges(m);
        for (std::uint32_t k = 0; k < edges.size; ++k) {
            ++counts[{edges.data[k].first, edges.data[k].second}];
        }
        const auto free = FreeBoundaryPairs(m);
        std::uint32_t open = 0, overused = 0;
        for (const auto& [pair, count] : counts) {
            overused += count > 2 ? 1 : 0;
            open += count == 1 && free.count(pair) == 0 ? 1 : 0;
        }
        EXPECT_EQ(overused, 0u) << name << ": edges in three triangles";
        EXPECT_EQ(open, 0u) << name << ": triangle edges used once away from a free boundary";
    }
    EXPECT_EQ(analyticBody, 4u) << "brep_analytic.prc holds four B-rep models";
    std::printf("fixture sweep: %u files read of %zu, %u faces tessellated, %u faces failed\n", read, files.size(),
                tessellated, failed);
    EXPECT_EQ(failed, 0u);
}

}  // namespace

namespace {

// The same sweep on the refinement mesh road (option 0x40), its data first
// settled as the road settles it (the analytic file's faces come with
// unknown orientation and no vertices): no face is left without a
// tessellation, every corner lies on its surface, no triangle edge is used
// three times, and the analytic file's triangles keep their centroids
// within the distance bound. Faces that fell back to the stripe road are
// counted: the analytic file's loopless cylinder and cone are rebuilt on
// their UV boxes with boundary loops and refined there, and its sphere and
// torus close on themselves and are refined: none falls back.
TEST_F(BrepStripeTessellation, FixtureSweepOverTheBrepFilesOnTheRefinementRoad) {
    constexpr double kBound = 0.01;
    const FixtureModels fixtures = LoadFixtureModels();
    ASSERT_GE(fixtures.read, 1u);
    std::uint32_t meshedFaces = 0, failed = 0, fellBack = 0;
    std::size_t analyticBody = 0;
    for (const PrcModel& entry : fixtures.models) {
        const std::string name = entry.file + " model " + std::to_string(&entry - fixtures.models.data());
        RkBrepData& data = *entry.model->GetBrepData();
        EXPECT_EQ(SettleRefinementTopology(data), 0) << name;
        TessellatedModel m;
        RkRefinementMesh mesh(1 << 20);
        RkgCountedPtr<RkNormalizedPoolOfPoints> pool(new RkNormalizedPoolOfPoints);
        m.parameters.Results = RkgCountedPtr<RkArrayOfTessData>(new RkArrayOfTessData);
        m.parameters.Results->SetPoolOfPoints(pool.GetPointer());
        mesh.Initialize(RkgCountedPtr<RkBrepData>(&data), pool, kBound, 40.0 * std::numbers::pi / 180.0, 10.0,
                        m.parameters);
        EXPECT_EQ(mesh.SampleEdges(), 0) << name;
        EXPECT_EQ(mesh.BuildFaceRecords(), 0) << name;
        EXPECT_EQ(mesh.Run(m.parameters.Results, 0), 0) << name;
        RkgArray<RkFace*> faces;
        ASSERT_EQ(static_cast<const RkBrepData&>(data).GetFaces(faces, nullptr), 0);
        const RkgArray<RkgCountedPtr<RkTessData>>& items = m.parameters.Results->Items;
        ASSERT_EQ(items.size, faces.size) << name;
        for (std::uint32_t i = 0; i < faces.size; ++i) {
            m.faces.push_back(faces.data[i]);
            m.data.push_back(static_cast<RkSolidFaceTessData*>(items.data[i].GetPointer()));
            m.triangulated.push_back(0);
        }
        const std::uint32_t lost = m.Failed();
        failed += lost;
        meshedFaces += faces.size - lost;
        fellBack += mesh.GetState()->fallbackFaces;
        const bool analytic = entry.file == "brep_analytic.prc";
        std::vector<Point3> poles;
        if (analytic && analyticBody == 0) {
            poles = {Point3(0, 0, 1), Point3(0, 0, -1)};
        } else if (analytic && analyticBody == 3) {
            poles = {Point3(6, 0, 2)};
        }
        double worst = 0.0;
        ExpectOnSurfaces(m, name, worst, poles);
        if (analytic) {
            EXPECT_EQ(mesh.GetState()->fallbackFaces, 0u) << name;
            double offBy = 0.0, centroidOff = 0.0;
            for (const RkSolidFaceTessData* face : m.data) {
                for (std::uint32_t t = 0; face != nullptr && t < face->triangles.size; ++t) {
                    Point3 centroid(0, 0, 0);
                    for (const PointNormalIndex& c : face->triangles.data[t].corners) {
                        const Point3 p = m.At(c.point);
                        offBy = std::max(offBy, AnalyticDistance(analyticBody, p));
                        centroid = Point3(centroid.x + p.x / 3, centroid.y + p.y / 3, centroid.z + p.z / 3);
                    }
                    centroidOff = std::max(centroidOff, AnalyticDistance(analyticBody, centroid));
                }
            }
            EXPECT_LE(offBy, kOnSurface) << name << ": off the fixture's surface";
            EXPECT_LE(centroidOff, kBound) << name << ": a centroid beyond the distance bound";
            ++analyticBody;
        }
        std::map<std::pair<std::uint32_t, std::uint32_t>, int> counts;
        RkgArray<IndexPair> edges = TriangleEdges(m);
        for (std::uint32_t k = 0; k < edges.size; ++k) {
            ++counts[{edges.data[k].first, edges.data[k].second}];
        }
        std::uint32_t overused = 0;
        for (const auto& [pair, count] : counts) {
            overused += count > 2 ? 1 : 0;
        }
        EXPECT_EQ(overused, 0u) << name << ": edges in three triangles";
    }
    EXPECT_EQ(analyticBody, 4u);
    std::printf("refinement road sweep: %zu models, %u faces meshed, %u fell back, %u failed\n",
                fixtures.models.size(), meshedFaces, fellBack, failed);
    EXPECT_EQ(failed, 0u);
}

}  // namespace
