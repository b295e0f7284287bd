// The healer's mirroring through the XY plane and its transformation steps,
// the merging of B-rep data, and the tolerance from the shortest edge.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <vector>

#include "brepservices/healer/RkBrepHealer.h"
#include "base/RkTypeIds.h"
#include "base/util/RkNumericHelpers.h"
#include "rkgeom/core/RkgGeometryCodes.h"
#include "rkgeom/core/RkgVectorHelpers.h"
#include "support/TopologyBuilders.h"
#include "topology/RkTopoItemIndexMap.h"
#include "topology/RkVertex.h"

namespace {

using namespace palvex::test;
using VertexPtr = RkgCountedPtr<RkVertex>;

// Negates z alone. The plane passes through the origin, so the same formula serves for points and
// for direction vectors such as normals.
Point3 Mirrored(const Point3& p) { return Point3(p.x, p.y, -p.z); }

// The bound is absolute, not relative: it suits the coordinates of size about 0 to 10 used here
// and would be too strict for much larger ones.
bool Near(const Point3& a, const Point3& b) { return Point3Distance(a, b) <= 1e-12; }

Point3 PointOf(const RkVertex& vertex) {
    Point3 at;
    return vertex.Point(at);
}

// The ends come from the curve at the limits of its interval, in parameter order, and not from the
// vertices. Curve and vertices are thus checked separately, and a step that moves only one of them
// shows up.
std::vector<Point3> EdgeEnds(const RkEdge& edge) {
    const RkgCurve& curve = *edge.Curve();
    Point3 from;
    Point3 to;
    EXPECT_EQ(curve.Evaluate(curve.GetInterval().min, 0, nullptr, 0, &from), 0);
    EXPECT_EQ(curve.Evaluate(curve.GetInterval().max, 0, nullptr, 0, &to), 0);
    return {from, to};
}

// Points of a face's surface over its parameters, and its unit normal there.
struct SurfaceSample {
    std::vector<Point3> points;
    std::vector<Point3> normals;
};

// Before and after are compared at the same parameters, so a surface must keep its parametrization
// to match, not just its shape. (1, 0) and (0.25, 0.75) tell u from v: swapping the two would land
// elsewhere.
SurfaceSample Sample(const RkgSurface& surface) {
    SurfaceSample sample;
    for (const Point2 uv : {Point2(0, 0), Point2(1, 0), Point2(0.25, 0.75), Point2(1, 1)}) {
        Point3 point;
        Point3 normal;
        EXPECT_EQ(surface.EvaluatePoint(uv, point), 0);
        EXPECT_EQ(surface.EvaluateNormal(uv, nullptr, 1, normal), 0);
        sample.points.push_back(point);
        sample.normals.push_back(normal);
    }
    return sample;
}

// A vertex shared by several edges appears once. The pointers own nothing, so the solid must
// outlive the set. An edge without vertices would put a null in it, so callers that dereference
// the entries need the vertices built first.
std::set<RkVertex*> VerticesOf(const SolidFixture& solid) {
    std::set<RkVertex*> vertices;
    for (const EdgePtr& edge : solid.edges) {
        vertices.insert(edge->StartVertex().GetPointer());
        vertices.insert(edge->EndVertex().GetPointer());
    }
    return vertices;
}

// Assumes the body has at least one connex holding at least one shell; neither index is checked.
const RkShell& ShellOf(const SolidFixture& solid) { return *solid.data->Connexes().data[0]->Shells().data[0]; }

RkShell& ShellOf(SolidFixture& solid) { return *solid.data->Connexes().data[0]->Shells().data[0]; }

// Everything the mirror may touch, to tell a refusal changed nothing.
struct Snapshot {
    // Needs built vertices, since it dereferences every vertex it collects. Geometry is stored as
    // values, while surfaces and vertices are remembered by address and must stay alive as long as
    // the snapshot is compared.
    explicit Snapshot(const SolidFixture& solid) {
        for (const EdgePtr& edge : solid.edges) {
            ends.push_back(EdgeEnds(*edge));
        }
        for (const FacePtr& face : solid.faces) {
            surfaces.push_back(face->Surface().GetPointer());
            samples.push_back(Sample(*face->Surface()).points);
        }
        // The bytes are copied out because the shell's array is the very thing a later call may
        // rewrite; keeping the reference would compare the array with itself.
        const RkgArray<std::uint8_t>& bytes = ShellOf(solid).FaceOrientations();
        orientations.assign(bytes.data, bytes.data + bytes.size);
        for (RkVertex* vertex : VerticesOf(solid)) {
            Point3 at;
            corners[vertex] = vertex->Point(at);
        }
    }
    // Both snapshots must come from the same solid, with edges and faces in the same order: the
    // other's lists are indexed by the sizes of this one's. Points are compared with the tolerance
    // of Near, surfaces and orientation bytes exactly.
    bool operator==(const Snapshot& other) const {
        const auto samePoints = [](const std::vector<Point3>& a, const std::vector<Point3>& b) {
            if (a.size() != b.size()) {
                return false;
            }
            for (std::size_t i = 0; i < a.size(); ++i) {
                if (!Near(a[i], b[i])) {
                    return false;
                }
            }
            return true;
        };
        for (std::size_t i = 0; i < ends.size(); ++i) {
            if (!samePoints(ends[i], other.ends[i])) {
                return false;
            }
        }
        for (std::size_t i = 0; i < samples.size(); ++i) {
            if (!samePoints(samples[i], other.samples[i])) {
                return false;
            }
        }
        for (const auto& [vertex, at] : corners) {
            const auto found = other.corners.find(vertex);
            if (found == other.corners.end() || !Near(at, found->second)) {
                return false;
            }
        }
        // Comparing surface addresses catches a shared surface that was replaced by an identical
        // copy, which the sampled points alone would not reveal.
        return surfaces == other.surfaces && orientations == other.orientations;
    }
    std::vector<std::vector<Point3>> ends;
    std::vector<const RkgSurface*> surfaces;
    std::vector<std::vector<Point3>> samples;
    std::vector<std::uint8_t> orientations;
    // Holds one point for each vertex, so for a multiple vertex it doesn't cover the full point
    // list; the mirror test reads that list separately.
    std::map<RkVertex*, Point3> corners;
};

// The unit cube with its corners built, face 1 holding face 0's surface
// object and edge 1 edge 0's curve object too (so the mirror must copy them
// first), face 2 reversed and face 3 of undetermined orientation in the
// shell, and edge 0 starting at a multiple vertex of two points.
struct MirrorSample {
    MirrorSample() {
        // The vertices are built before surfaces and curves are shared below, so the corners come
        // from the cube as the fixture made it and not from edge 1 on edge 0's curve.
        EXPECT_EQ(cube.data->BuildVertices(), 0);
        RkShell& shell = ShellOf(cube);
        cube.faces[1]->SetSurface(cube.faces[0]->Surface());
        cube.edges[1]->SetCurve(cube.edges[0]->Curve().GetPointer());
        // The third argument is the orientation byte: 0 for reversed, 2 for undetermined. Both
        // occur in the shell so that the mirror has to swap one and leave the other.
        EXPECT_EQ(shell.SetFace(2, cube.faces[2], 0), 0);
        EXPECT_EQ(shell.SetFace(3, cube.faces[3], 2), 0);
        auto* multiple = new RkMultipleVertex();
        // Both points have a z other than zero, so each must visibly move: 0.25 becomes -0.25 and
        // 0.75 becomes -0.75. A point in the plane would pass even if it were skipped.
        multiple->ModifiablePoints().Append(Point3(0, 0, 0.25));
        multiple->ModifiablePoints().Append(Point3(0.5, 0.125, 0.75));
        cube.edges[0]->SetStartVertex(VertexPtr(multiple));
    }
    SolidFixture cube = UnitCube(true);
};

TEST(BrepHealerMirror, TheCubeIsReflectedOnceInEveryItem) {
    MirrorSample sample;
    SolidFixture& cube = sample.cube;
    const Snapshot before(cube);
    // Normals are sampled here because the snapshot keeps only the points of each surface.
    std::vector<SurfaceSample> surfaceBefore;
    for (const FacePtr& face : cube.faces) {
        surfaceBefore.push_back(Sample(*face->Surface()));
    }
    // Copies the two point values, since the vertex's own list is read again after the mirror. The
    // + 2 relies on the two points appended by MirrorSample.
    const std::vector<Point3> multipleBefore(cube.edges[0]->StartVertex()->Points().data,
                                             cube.edges[0]->StartVertex()->Points().data + 2);
    const std::vector<RkEdge*> edgeObjects = [&] {
        std::vector<RkEdge*> edges;
        for (const EdgePtr& edge : cube.edges) {
            edges.push_back(edge.GetPointer());
        }
        return edges;
    }();

    ASSERT_EQ(RkBrepHealer::MirrorInXYPlane(*cube.data), 0);

    // Vertices: every corner and every point of the multiple vertex.
    for (const auto& [vertex, at] : before.corners) {
        // The vertices are looked up by their old addresses, so this also expects the mirror to
        // move the existing vertex objects instead of putting new ones in their place.
        EXPECT_TRUE(Near(PointOf(*vertex), Mirrored(at)));
    }
    const RkVertex& multiple = *cube.edges[0]->StartVertex();
    ASSERT_EQ(multiple.Points().size, 2u);
    for (std::uint32_t i = 0; i < 2; ++i) {
        EXPECT_TRUE(Near(multiple.Points().data[i], Mirrored(multipleBefore[i]))) << i;
    }
    // Edges: the same objects, each curve mirrored once (twice, from its
    // two faces, would give it back unchanged).
    for (std::size_t e = 0; e < cube.edges.size(); ++e) {
        EXPECT_EQ(cube.edges[e].GetPointer(), edgeObjects[e]);
        const std::vector<Point3> ends = EdgeEnds(*cube.edges[e]);
        for (std::size_t k = 0; k < 2; ++k) {
            EXPECT_TRUE(Near(ends[k], Mirrored(before.ends[e][k]))) << e << " " << k;
        }
    }
    // Surfaces: the shared one was copied, then every surface mirrored once;
    // the mirror turns each normal into the mirror of the opposite one.
    EXPECT_NE(cube.faces[0]->Surface().GetPointer(), cube.faces[1]->Surface().GetPointer());
    // Were the curve still shared, mirroring it for each of its two edges would turn z into -z and
    // back into z.
    EXPECT_NE(cube.edges[0]->Curve().GetPointer(), cube.edges[1]->Curve().GetPointer());
    for (std::size_t f = 0; f < cube.faces.size(); ++f) {
        const SurfaceSample after = Sample(*cube.faces[f]->Surface());
        for (std::size_t i = 0; i < after.points.size(); ++i) {
            EXPECT_TRUE(Near(after.points[i], Mirrored(surfaceBefore[f].points[i]))) << f << " " << i;
            // For a reflection, the cross product of the mirrored tangents is minus the mirrored
            // cross product. A normal (0, 0, 1) mirrors to (0, 0, -1) and is negated back to (0,
            // 0, 1), while (1, 0, 0) stays under the mirror and comes out as (-1, 0, 0).
            EXPECT_TRUE(Near(after.normals[i], Vector3Scale(Mirrored(surfaceBefore[f].normals[i]), -1.0)))
                << f << " " << i;
        }
    }
    // Face bytes inverted, 2 left alone.
    const std::vector<std::uint8_t> expected = {0, 0, 1, 2, 0, 0};
    const RkgArray<std::uint8_t>& bytes = ShellOf(cube).FaceOrientations();
    EXPECT_EQ(std::vector<std::uint8_t>(bytes.data, bytes.data + bytes.size), expected);
}

// A mirrored valid cube is still valid: the bytes follow the turned normals.
TEST(BrepHealerMirror, AValidCubeStaysValid) {
    SolidFixture cube = UnitCube(true);
    ASSERT_EQ(cube.data->BuildVertices(), 0);
    // Checked before the mirror too, so that a cube invalid from the start stops the test here and
    // isn't blamed on the mirroring.
    ASSERT_EQ(cube.data->CheckValidity(0), 0u);
    ASSERT_EQ(RkBrepHealer::MirrorInXYPlane(*cube.data), 0);
    const std::uint32_t status = cube.data->CheckValidity(0);
    EXPECT_TRUE(status == 0 || status == 6) << status;
}

TEST(BrepHealerMirror, ContextsItMayNotChangeAreRefusedUntouched) {
    struct Row {
        const char* what;
        std::int32_t status;
        // A plain function pointer is enough because the lambdas capture nothing. The second
        // parameter lets a row hand its extra body to the loop, which keeps it alive during the
        // mirror call; held only inside the lambda, it would be released before the mirror ran.
        void (*arrange)(MirrorSample& sample, BrepPtr& other);
    };
    const Row rows[] = {
        {"behaviour bit 3", 20, [](MirrorSample& s, BrepPtr&) { s.cube.context->SetBehaviourBit3(true); }},
        {"a second body in the context", -1,
         [](MirrorSample& s, BrepPtr& other) { other = Brep(s.cube.context, {Face(Plane().GetPointer())}, 0); }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // Each row gets a new sample, so the behaviour bit set by one row can't cause the refusal
        // in the next.
        MirrorSample sample;
        BrepPtr other;
        row.arrange(sample, other);
        // Taken after the row's arrangement, so only changes made by the mirror itself can count
        // as differences.
        const Snapshot before(sample.cube);
        EXPECT_EQ(RkBrepHealer::MirrorInXYPlane(*sample.cube.data), row.status);
        // Faces 0 and 1 share a surface here, so the refusal has to come before the copying step:
        // a copy made first would change a surface address and fail the comparison.
        EXPECT_TRUE(Snapshot(sample.cube) == before);
    }
}

// The steps under a scale (2, 2, 2) with factor 2, as a uniform scaling
// asks them: tolerances take the factor, and a line, whose parameter is a
// length the scale stretches, gets its range divided by it, so the range
// stays what it was while the ends follow the points; each item once.
TEST(BrepHealerMirror, TheStepsScaleTolerancesAndLineRanges) {
    SolidFixture cube = UnitCube();
    ASSERT_EQ(RkBrepHealer::RebuildVertices(*cube.data, 1), 0);
    RkFace& face = *cube.faces[0];
    // The three tolerances differ and are powers of two, so doubling is exact and a value applied
    // to the wrong item is noticed: 0.25, 0.125 and 0.0625 must become 0.5, 0.25 and 0.125.
    face.SetTolerance(0.25);
    RkEdge& edge = *face.Loops().data[0]->CoEdges().data[0]->Edge();
    edge.SetTolerance(0.125);
    // These two checks guard what follows: the cast to a unique vertex below is unchecked, and the
    // expected parameter range holds for a line.
    ASSERT_TRUE(edge.StartVertex()->IsOfType(kRkUniqueVertexType));
    ASSERT_TRUE(edge.Curve()->IsOfType(RkgTypeLine));
    auto& start = static_cast<RkUniqueVertex&>(*edge.StartVertex());
    start.SetTolerance(0.0625);
    const Point3 startBefore = PointOf(start);
    const Interval rangeBefore = edge.Curve()->GetInterval();
    const std::vector<Point3> endsBefore = EdgeEnds(edge);

    RkgAxis2Placement placement;
    // The expected points are simply doubled, so the default placement must contribute neither
    // shift nor rotation.
    Frame3InitDefault(placement);
    const Point3 scale(2, 2, 2);
    const double factor = 2.0;
    // The same map is passed to both TransformFace calls below. It is the memory of what has been
    // transformed; a new map for the second face would let the shared edge be scaled again.
    RkTopoItemIndexMap marks;
    RkgArray<RkgCountedPtr<RkgSurface>> surfaces;
    ASSERT_EQ(RkBrepHealer::TransformFace(marks, face, placement, &scale, &factor, surfaces), 0);

    EXPECT_DOUBLE_EQ(face.GetTolerance(), 0.5);
    EXPECT_DOUBLE_EQ(edge.GetTolerance(), 0.25);
    EXPECT_DOUBLE_EQ(start.Tolerance(), 0.125);
    EXPECT_TRUE(Near(PointOf(start), Vector3Scale(startBefore, 2.0)));
    // For a range of 0 to 1, the stretch gives 0 to 2 and the division by 2 gives 0 to 1 again,
    // while the end point itself moves twice as far from the origin.
    const Interval range = edge.Curve()->GetInterval();
    EXPECT_DOUBLE_EQ(range.min, rangeBefore.min);
    EXPECT_DOUBLE_EQ(range.max, rangeBefore.max);
    const std::vector<Point3> ends = EdgeEnds(edge);
    EXPECT_TRUE(Near(ends[0], Vector3Scale(endsBefore[0], 2.0)));
    EXPECT_TRUE(Near(ends[1], Vector3Scale(endsBefore[1], 2.0)));
    // The face's four edges and corners are marked; the surface is the
    // caller's to transform.
    std::int32_t mark = 0;
    EXPECT_EQ(marks.GetIndex(&edge, mark), 0);
    EXPECT_EQ(mark, 1);
    EXPECT_TRUE(marks.Contains(&start));
    ASSERT_EQ(surfaces.size, 1u);
    EXPECT_EQ(surfaces.data[0].GetPointer(), face.Surface().GetPointer());

    // A second face met afterwards leaves the shared edge and corner alone.
    const RkFace& neighbour = *[&] {
        // Looks for another face whose first loop uses the same edge object, taking four coedges
        // for each face of the cube. If none is found, face 0 is returned, so the check below
        // fails cleanly and no null is dereferenced.
        for (const FacePtr& other : cube.faces) {
            for (std::uint32_t c = 0; c < 4; ++c) {
                if (other != cube.faces[0] && other->Loops().data[0]->CoEdges().data[c]->Edge().GetPointer() == &edge) {
                    return other.GetPointer();
                }
            }
        }
        return cube.faces[0].GetPointer();
    }();
    ASSERT_NE(&neighbour, cube.faces[0].GetPointer());
    ASSERT_EQ(RkBrepHealer::TransformFace(marks, const_cast<RkFace&>(neighbour), placement, &scale, &factor,
                                          surfaces),
              0);
    // A second pass would have given 0.5 for the edge, 0.25 for the vertex and a corner at four
    // times its first position.
    EXPECT_DOUBLE_EQ(edge.GetTolerance(), 0.25);
    EXPECT_DOUBLE_EQ(start.Tolerance(), 0.125);
    EXPECT_TRUE(Near(PointOf(start), Vector3Scale(startBefore, 2.0)));
}

TEST(BrepHealerMirror, AScaleWithoutFactorIsRefusedByEveryStep) {
    SolidFixture cube = UnitCube();
    ASSERT_EQ(cube.data->BuildVertices(), 0);
    RkFace& face = *cube.faces[0];
    RkEdge& edge = *cube.edges[0];
    RkVertex& vertex = *edge.StartVertex();
    const Snapshot before(cube);
    RkgAxis2Placement placement;
    Frame3InitDefault(placement);
    // A reflecting scale, with no factor to go with it. All three steps must answer 20, including
    // when edge and vertex are called directly and not through the face.
    const Point3 scale(1, 1, -1);
    RkTopoItemIndexMap marks;
    RkgArray<RkgCountedPtr<RkgSurface>> surfaces;
    EXPECT_EQ(RkBrepHealer::TransformFace(marks, face, placement, &scale, nullptr, surfaces), 20);
    EXPECT_EQ(RkBrepHealer::TransformEdge(marks, edge, placement, &scale, nullptr), 20);
    EXPECT_EQ(RkBrepHealer::TransformVertex(vertex, placement, &scale, nullptr), 20);
    // An empty list and an unmarked edge show that the refusal comes before any bookkeeping, so
    // the caller can go on using the same map.
    EXPECT_EQ(surfaces.size, 0u);
    EXPECT_FALSE(marks.Contains(&edge));
    EXPECT_TRUE(Snapshot(cube) == before);
}

// Two single-face connexes beside the cube's, in a context of their own or
// the cube's.
BrepPtr TwoConnexes(const ContextPtr& context, double height) {
    // The planes lie at height and height + 1, and each face sits in its own shell and connex, so
    // the order of the two can be followed through a merge.
    return Brep(context, {Connex({Shell({Face(Plane(height).GetPointer())}, 0)}),
                          Connex({Shell({Face(Plane(height + 1).GetPointer())}, 0)})});
}

TEST(BrepHealerMerge, TheSourceConnexesFollowTheTargetsInOrder) {
    struct Row {
        const char* what;
        bool sameContext;
        double sourceScale;
        std::int32_t status;
    };
    const Row rows[] = {{"two bodies of one context", true, 1.0, 0},
                        {"contexts of one scale", false, 1.0, 0},
                        {"contexts of different scales", false, 2.0, -1}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        SolidFixture cube = UnitCube();
        cube.context->SetTolerance(0.001);
        const ContextPtr sourceContext = row.sameContext ? cube.context : ContextPtr(new RkTopoContext);
        // In the shared case this is the cube's own context, so writing 0.004 would overwrite the
        // target's tolerance; the row therefore repeats 0.001.
        sourceContext->SetTolerance(row.sameContext ? 0.001 : 0.004);
        sourceContext->SetScale(row.sourceScale);
        const BrepPtr source = TwoConnexes(sourceContext, 5);
        // The addresses are noted before the merge because a successful one empties the source's
        // list. Comparing them afterwards shows that the connexes were moved over and not copied.
        const std::vector<RkConnex*> expected = {cube.data->Connexes().data[0].GetPointer(),
                                                 source->Connexes().data[0].GetPointer(),
                                                 source->Connexes().data[1].GetPointer()};
        EXPECT_EQ(RkBrepHealer::MergeBrepData(*cube.data, *source), row.status);
        // A refused merge must leave both lists whole and must not have raised the target's
        // tolerance to 0.004 on the way.
        if (row.status != 0) {
            EXPECT_EQ(cube.data->Connexes().size, 1u);
            EXPECT_EQ(source->Connexes().size, 2u);
            EXPECT_DOUBLE_EQ(cube.context->GetTolerance(), 0.001);
            continue;
        }
        ASSERT_EQ(cube.data->Connexes().size, 3u);
        for (std::uint32_t i = 0; i < 3; ++i) {
            EXPECT_EQ(cube.data->Connexes().data[i].GetPointer(), expected[i]) << i;
        }
        EXPECT_EQ(source->Connexes().size, 0u);
        // Different contexts: the target keeps the larger tolerance.
        EXPECT_DOUBLE_EQ(cube.context->GetTolerance(), row.sameContext ? 0.001 : 0.004);
    }
}

// The union is stored over the target's own box, whatever the two states.
TEST(BrepHealerMerge, TheTargetsBoxBecomesTheUnionOnlyWhenBothHaveOne) {
    struct Row {
        std::uint32_t targetState;
        std::uint32_t sourceState;  // 0: the source has no box
    };
    // The resulting state is the larger of the two: 16 with 16 gives 16, 32 with 16 gives 32 in
    // either order, and 16 without a source box stays 16.
    const Row rows[] = {{16, 16}, {32, 16}, {16, 32}, {16, 0}};
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.targetState << " " << row.sourceState);
        SolidFixture cube = UnitCube();
        const BrepPtr source = TwoConnexes(cube.context, 5);
        const Box3 own(Point3(0, 0, 0), Point3(1, 1, 1));
        ASSERT_EQ(cube.data->SetBoundingBox(row.targetState, own), 0);
        if (row.sourceState != 0) {
            // This box exceeds the target's on some sides only, so the union must mix both: the
            // lowest x is -1 from here, the lowest y and z are 0 from the target, the highest x is
            // 1 from the target, and the highest y and z are 2 and 6 from here.
            ASSERT_EQ(source->SetBoundingBox(row.sourceState, Box3(Point3(-1, 0.5, 5), Point3(0.5, 2, 6))), 0);
        }
        ASSERT_EQ(RkBrepHealer::MergeBrepData(*cube.data, *source), 0);
        Box3 box;
        std::uint32_t state = 0;
        ASSERT_EQ(cube.data->ObtainBoundingBox(box, 0, &state), 0);
        const bool both = row.sourceState != 0;
        const Box3 expected = both ? Box3(Point3(-1, 0, 0), Point3(1, 2, 6)) : own;
        EXPECT_TRUE(Near(box.min, expected.min));
        EXPECT_TRUE(Near(box.max, expected.max));
        EXPECT_EQ(state, both ? std::max(row.targetState, row.sourceState) : row.targetState);
    }
}

// A face of three straight edges from (0, 0, 0): to (len, 0, 0), up to
// (0, 1, 0) and back, with unique vertices; `closed` makes the short edge
// start and end at one vertex.
struct Triangle {
    // For the short lengths used, below 1, the first edge is the shortest: the third has length 1
    // and the second is slightly longer than 1.
    Triangle(double shortLength, bool closed, double tolerance) {
        context->SetTolerance(tolerance);
        const Point3 a(0, 0, 0), b(shortLength, 0, 0), c(0, 1, 0);
        const VertexPtr va(new RkUniqueVertex(a, 0)), vb(new RkUniqueVertex(b, 0)), vc(new RkUniqueVertex(c, 0));
        const auto edge = [](const Point3& from, const Point3& to, const VertexPtr& start, const VertexPtr& end) {
            EdgePtr e = Edge(Segment(from, to, 3).GetPointer());
            e->SetStartVertex(start);
            e->SetEndVertex(end);
            return e;
        };
        // Closing the edge changes only its vertices: the curve still runs from a to b. An edge
        // thus counts as closed by its shared vertex, not by its geometry. The second edge starts
        // at the same vertex so that the loop stays connected.
        const EdgePtr first = edge(a, b, va, closed ? va : vb);
        const EdgePtr second = edge(b, c, closed ? va : vb, vc);
        const EdgePtr third = edge(c, a, vc, va);
        face = Face(Plane().GetPointer(), {Loop({CoEdge(first), CoEdge(second), CoEdge(third)})});
    }
    ContextPtr context{new RkTopoContext};
    FacePtr face;
};

TEST(BrepHealerTolerance, TheShortestEdgeLowersTheToleranceOnly) {
    struct Row {
        const char* what;
        double shortLength;
        bool closed;
        bool singularLoop;
        double expected;
    };
    const Row rows[] = {
        {"a shortest edge of 0.001", 0.001, false, false, 0.5 * 0.001 * 0.95},
        {"every edge longer than twice the tolerance", 0.5, false, false, 0.01},
        {"an edge exactly twice the tolerance", 0.02, false, false, 0.01},
        {"a short edge that is closed", 0.001, true, false, 0.01},
        {"a singular loop beside long edges", 0.5, false, true, 0.01},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        Triangle triangle(row.shortLength, row.closed, 0.01);
        if (row.singularLoop) {
            const VertexPtr pole(new RkUniqueVertex(Point3(0.1, 0.1, 0), 0));
            // An edge made without a curve, with the pole at both ends. If it entered the search
            // as an edge of length zero, it would pull the tolerance down.
            const EdgePtr point = Edge();
            point->SetStartVertex(pole);
            point->SetEndVertex(pole);
            triangle.face->AddLoop(Loop({CoEdge(point)}));
            // Makes sure the added loop really counts as singular, otherwise the row would test
            // something else.
            ASSERT_TRUE(triangle.face->Loops().data[1]->IsSingular());
        }
        const BrepPtr data = Brep(triangle.context, {triangle.face}, 0);
        EXPECT_EQ(RkBrepHealer::UpdateTolerance(*data), 0);
        // Neighbouring doubles near 0.01 are about 1.7e-18 apart, so for the unchanged rows this
        // amounts to exact equality.
        EXPECT_NEAR(data->GetTolerance(), row.expected, 1e-18);
    }
}

// A context serving two bodies keeps its tolerance: the body may not set it.
TEST(BrepHealerTolerance, ASharedContextKeepsItsTolerance) {
    // With a context of its own this triangle would get 0.000475, as in the first row above, so an
    // unchanged 0.01 can only come from the sharing.
    Triangle triangle(0.001, false, 0.01);
    const BrepPtr data = Brep(triangle.context, {triangle.face}, 0);
    // Not used again, but it must stay alive so that the context serves two bodies during the
    // update. Unlike the mirror, which refuses such a context with -1, the update returns 0 and
    // leaves the tolerance as it is.
    const BrepPtr other = Brep(triangle.context, {Face(Plane(3).GetPointer())}, 0);
    EXPECT_EQ(RkBrepHealer::UpdateTolerance(*data), 0);
    EXPECT_DOUBLE_EQ(triangle.context->GetTolerance(), 0.01);
}

}  // namespace
