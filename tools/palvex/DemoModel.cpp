/*
 * Builds a two-part assembly by hand, from geometry up to the product tree. Curves and planes are
 * made first, edges and coedges are laid over them, and loops, faces and a shell close each solid,
 * which then becomes a part with a line style taken from the session's tables. One Build counter
 * travels through the geometry helpers: a failed step is counted and the work goes on, and the
 * caller gets the model only if the count is still zero at the end. The session must exist before
 * the first style is asked for.
 */
#include "DemoModel.h"

#include <array>
#include <cstdint>
#include <map>
#include <utility>

#include "geometry/RkBrepModel.h"
#include "geometry/RkTransformation3d.h"
#include "model/RkPartDefinition.h"
#include "model/RkProductOccurence.h"
#include "rkgeom/core/RkgAxis2Placement.h"
#include "rkgeom/curves/RkgConic.h"
#include "rkgeom/curves/RkgLine.h"
#include "rkgeom/surfaces/RkgElementarySurface.h"
#include "rkgeom/surfaces/RkgSurfOfRevolution.h"
#include "session/RkStepSession.h"
#include "topology/RkBrepData.h"
#include "topology/RkTopoContext.h"
#include "visual/materials/RkMaterialGeneric.h"
#include "visual/styles/RkCategory1LineStyle.h"

namespace palvex::host {
namespace {

using SurfacePtr = RkgCountedPtr<RkgSurface>;
using CurvePtr = RkgCountedPtr<RkgCurve>;
using EdgePtr = RkgCountedPtr<RkEdge>;
using CoEdgePtr = RkgCountedPtr<RkCoEdge>;
using LoopPtr = RkgCountedPtr<RkLoop>;
using FacePtr = RkgCountedPtr<RkFace>;
using ShellPtr = RkgCountedPtr<RkShell>;

// Counts the steps that failed, so that one check at the end says whether
// the model is whole.
struct Build {
    int failures = 0;
    // The library calls checked here report success as 0, so callers pass the comparison with 0,
    // not the raw result.
    void Expect(bool done) { failures += done ? 0 : 1; }
};

CurvePtr Segment(Build& build, const Point3& from, const Point3& to) {
    CurvePtr segment;
    build.Expect(MakeLineSegment(from, to, 3, segment) == 0);
    return segment;
}

// The order of x and y decides which way the plane faces: its normal is x cross y, so swapping the
// two turns it over.
SurfacePtr PlaneThrough(Build& build, const Point3& origin, const Point3& x, const Point3& y) {
    RkgAxis2Placement placement;
    build.Expect(placement.Initialize(origin, x, y, 0) == 0);
    SurfacePtr plane;
    build.Expect(MakePlane(placement, plane) == 0);
    return plane;
}

RkgCountedPtr<RkBrepData> OneShellSolid(Build& build, const ShellPtr& shell) {
    RkgCountedPtr<RkConnex> connex(new RkConnex);
    connex->AddShell(shell);
    RkgCountedPtr<RkBrepData> data(new RkBrepData);
    data->AddConnex(connex);
    // Edge and vertex lists are read through this context, so the data gets one even though it
    // holds a single shell.
    build.Expect(data->SetTopoContext(RkgCountedPtr<RkTopoContext>(new RkTopoContext)) == 0);
    return data;
}

// The list order is the order of travel round the face: each coedge has to start where the one
// before it ends, and the last has to end where the first starts.
LoopPtr Loop(Build& build, std::initializer_list<CoEdgePtr> coedges) {
    LoopPtr loop(new RkLoop(1));
    for (const CoEdgePtr& coedge : coedges) {
        build.Expect(loop->AddCoEdge(coedge) == 0);
    }
    return loop;
}

// The unit cube [0, 1]^3: six planes with outward normals, twelve line edges
// from the lower to the higher corner, four coedges per loop counter-
// clockwise seen from outside, the two coedges of each edge in one ring.
RkgCountedPtr<RkBrepData> UnitCube(Build& build) {
    // Bits 0, 1 and 2 of a corner's index are its x, y and z, so index 5 is (1, 0, 1). Two corners
    // joined by an edge differ in exactly one bit.
    const auto corner = [](std::uint32_t index) {
        return Point3(index & 1, (index >> 1) & 1, (index >> 2) & 1);
    };
    // Keyed by the lower, then the higher corner, so that the two faces meeting at an edge find
    // the same object although they run along it in opposite directions.
    std::map<std::pair<std::uint32_t, std::uint32_t>, EdgePtr> edgeOf;
    // Keyed by address, which stays unique because edgeOf holds every edge until the function
    // returns.
    std::map<RkEdge*, CoEdgePtr> firstUse;
    const Point3 axes[3] = {Point3(1, 0, 0), Point3(0, 1, 0), Point3(0, 0, 1)};
    ShellPtr shell(new RkShell(1));
    for (std::uint32_t axis = 0; axis < 3; ++axis) {
        for (std::uint32_t side = 0; side < 2; ++side) {
            // X, Y in the face with X x Y outward.
            const std::uint32_t a = (axis + 1) % 3, b = (axis + 2) % 3;
            // On the far side a cross b points along +axis, which is outward; on the near side the
            // two are swapped to point along -axis. For axis 0, side 1 uses y and z (normal +x),
            // side 0 uses z and y (normal -x).
            const std::uint32_t xAxis = side == 1 ? a : b, yAxis = side == 1 ? b : a;
            // The face's corner with both in-plane bits clear. For axis 2, side 1 it is 4, and the
            // corners run 4, 5, 7, 6: (0,0,1), (1,0,1), (1,1,1), (0,1,1), counter-clockwise seen
            // from above.
            const std::uint32_t origin = side << axis;
            const std::array<std::uint32_t, 4> corners = {origin, origin | (1u << xAxis),
                                                          origin | (1u << xAxis) | (1u << yAxis),
                                                          origin | (1u << yAxis)};
            const SurfacePtr plane = PlaneThrough(build, corner(origin), axes[xAxis], axes[yAxis]);
            LoopPtr loop(new RkLoop(1));
            for (std::uint32_t k = 0; k < 4; ++k) {
                const std::uint32_t from = corners[k], to = corners[(k + 1) % 4];
                const auto key = std::make_pair(from < to ? from : to, from < to ? to : from);
                // A reference into the map: the first visit inserts a null pointer here, and the
                // assignment below fills the map's own entry for the second face to find.
                EdgePtr& edge = edgeOf[key];
                if (edge.IsNull()) {
                    edge = EdgePtr(new RkEdge(Segment(build, corner(key.first), corner(key.second)).GetPointer(),
                                              Interval()));
                }
                // The sense is 1 when the loop runs from the lower to the higher corner, as the
                // edge's line does. The top face takes edge 4-5 as 4 to 5 (sense 1), the y = 0
                // face as 5 to 4 (sense 0).
                const CoEdgePtr coedge(new RkCoEdge(from < to ? 1 : 0, nullptr, nullptr, 2, edge));
                // The 24 coedges fall in pairs on the 12 edges: the first of a pair waits here,
                // the second is linked to it.
                CoEdgePtr& other = firstUse[edge.GetPointer()];
                if (other.IsNull()) {
                    other = coedge;
                } else {
                    coedge->AddNeighbour(other.GetPointer());
                }
                build.Expect(loop->AddCoEdge(coedge) == 0);
            }
            const FacePtr face(new RkFace(plane.GetPointer()));
            face->AddLoop(loop);
            // The planes already face outward, so every face goes in with the same orientation, 1.
            build.Expect(shell->AddFace(face, 1) == 0);
        }
    }
    return OneShellSolid(build, shell);
}

// The closed cylinder of radius 1 and height 2 about the z axis: the lateral
// face bounded by the bottom circle, the seam up, the top circle and the seam
// down, and the bottom and top discs, each bounded by one coedge.
RkgCountedPtr<RkBrepData> ClosedCylinder(Build& build) {
    // bottomFrame keeps its default value, and the rest relies on that being the origin with the
    // world axes: the seam starts at (1, 0, 0) and the bottom plane lies at z = 0.
    RkgAxis2Placement bottomFrame, topFrame;
    build.Expect(topFrame.Initialize(Point3(0, 0, 2), Point3(1, 0, 0), Point3(0, 1, 0), 0) == 0);
    CurvePtr bottomCircle, topCircle;
    build.Expect(MakeCircle(bottomFrame, 1.0, bottomCircle) == 0);
    build.Expect(MakeCircle(topFrame, 1.0, topCircle) == 0);
    SurfacePtr lateralSurface;
    build.Expect(MakeCylinder(bottomFrame, 1.0, lateralSurface) == 0);

    const EdgePtr bottom(new RkEdge(bottomCircle.GetPointer(), Interval()));
    const EdgePtr top(new RkEdge(topCircle.GetPointer(), Interval()));
    // Joins the points where the two circles cross the x axis of their frames. Moving or turning
    // either frame means moving this segment too, or the lateral loop no longer closes.
    const EdgePtr seam(new RkEdge(Segment(build, Point3(1, 0, 0), Point3(1, 0, 2)).GetPointer(), Interval()));

    // The lateral loop starts at (1, 0, 0), goes once round the bottom, up to (1, 0, 2), round the
    // top against its circle, and down again. The senses 1, 1, 0, 0 follow from that path.
    const CoEdgePtr lateralBottom(new RkCoEdge(1, nullptr, nullptr, 2, bottom));
    const CoEdgePtr seamUp(new RkCoEdge(1, nullptr, nullptr, 2, seam));
    const CoEdgePtr lateralTop(new RkCoEdge(0, nullptr, nullptr, 2, top));
    // The seam borders the lateral face on both sides, so both of its coedges sit in the same
    // loop, with opposite senses. The earlier coedge is handed to the later one, so seamUp has to
    // be built first.
    const CoEdgePtr seamDown(new RkCoEdge(0, seamUp.GetPointer(), nullptr, 2, seam));
    const FacePtr lateral(new RkFace(lateralSurface.GetPointer()));
    lateral->AddLoop(Loop(build, {lateralBottom, seamUp, lateralTop, seamDown}));

    // The bottom disc faces down, so its loop runs against the circle.
    const CoEdgePtr bottomRim(new RkCoEdge(0, lateralBottom.GetPointer(), nullptr, 2, bottom));
    // The y axis comes first on purpose: (0, 1, 0) cross (1, 0, 0) is (0, 0, -1), the outward
    // direction at the bottom.
    const SurfacePtr bottomPlane = PlaneThrough(build, Point3(0, 0, 0), Point3(0, 1, 0), Point3(1, 0, 0));
    const FacePtr bottomDisc(new RkFace(bottomPlane.GetPointer()));
    bottomDisc->AddLoop(Loop(build, {bottomRim}));
    // Runs with the circle, counter-clockwise from above, and so opposite to lateralTop on the
    // same edge.
    const CoEdgePtr topRim(new RkCoEdge(1, lateralTop.GetPointer(), nullptr, 2, top));
    const SurfacePtr topPlane = PlaneThrough(build, Point3(0, 0, 2), Point3(1, 0, 0), Point3(0, 1, 0));
    const FacePtr topDisc(new RkFace(topPlane.GetPointer()));
    topDisc->AddLoop(Loop(build, {topRim}));

    ShellPtr shell(new RkShell(1));
    for (const FacePtr& face : {lateral, topDisc, bottomDisc}) {
        build.Expect(shell->AddFace(face, 1) == 0);
    }
    return OneShellSolid(build, shell);
}

// A part holding the solid's B-rep, with its shared vertices built, as its
// one B-rep model drawn with the session's line style `style`.
RkgCountedPtr<RkPartDefinition> SolidPart(Build& build, const RkgCountedPtr<RkBrepData>& solid,
                                          std::uint16_t style) {
    RkgCountedPtr<RkPartDefinition> part(new RkPartDefinition());
    solid->BuildVertices();
    RkBrepModel* model = nullptr;
    // Both the result and the pointer are checked, since the block below dereferences the model.
    // On failure the part stays without an item and the counted failure discards the whole model
    // later.
    const bool made = RkBrepModel::CreateFromBrepData(solid.GetPointer(), 0, model) == 0 && model != nullptr;
    build.Expect(made);
    if (made) {
        model->SetSpecificBaseData(new RkSpecificBaseData(0, RkString(), 0xFFFF, style));
        part->AddRepresentationItem(RkgCountedPtr<RkRepresentationItem>(model), false);
    }
    return part;
}

// A line style of the running session: of the colour, or of a generic
// material of that diffuse colour.
std::uint16_t SessionStyle(RkStepSession& session, float red, float green, float blue, bool material) {
    const std::uint32_t colour = session.Colors().StoreColor(red, green, blue);
    RkCategory1LineStyle style;
    if (material) {
        // The one stored colour fills all four colour slots of the material, the diffuse one among
        // them.
        RkgCountedPtr<RkMaterial> generic(new RkMaterialGeneric(colour, colour, colour, colour, 0.5f, 1, 1, 1, 1));
        style.SetLineMaterialIndex(session.Materials().StoreMaterial(generic, false, nullptr));
    } else {
        style.SetLineColorIndex(colour);
    }
    return session.LineStyles().FindOrAdd(style, nullptr);
}

RkgCountedPtr<RkProductOccurence> NamedOccurrence(const char16_t* name) {
    RkgCountedPtr<RkProductOccurence> occurrence(new RkProductOccurence());
    occurrence->SetName(RkString(name));
    return occurrence;
}

}  // namespace

RkgCountedPtr<RkModelFile> BuildCubeAndCylinder() {
    RkStepSession* const session = GetStepSession();
    if (session == nullptr) {
        return {};
    }
    Build build;
    RkgCountedPtr<RkModelFile> model(new RkModelFile());
    model->SetNameOrDefault(RkString(u"Cube and cylinder"));
    RkgCountedPtr<RkProductOccurence> assembly = NamedOccurrence(u"assembly");
    RkgCountedPtr<RkProductOccurence> cube = NamedOccurrence(u"cube");
    // The two inner calls may run in either order; that does no harm, as UnitCube touches only the
    // failure count and SessionStyle only the session.
    cube->SetPartDefinition(SolidPart(build, UnitCube(build), SessionStyle(*session, 1, 0, 0, false)).GetPointer());
    RkgCountedPtr<RkProductOccurence> cylinder = NamedOccurrence(u"cylinder");
    cylinder->SetPartDefinition(
        SolidPart(build, ClosedCylinder(build), SessionStyle(*session, 0, 0, 1, true)).GetPointer());
    RkgAxis2Placement placed;
    // The axes stay parallel to the world's, so this is a pure shift: the cylinder's point (1, 0,
    // 2) lands at (6, 0, 2), clear of the cube.
    build.Expect(placed.Initialize(Point3(5, 0, 0), Point3(1, 0, 0), Point3(0, 1, 0), 0) == 0);
    cylinder->Location() = new RkCartesianTransformation3d(placed, false, 1.0);
    // The link is made in both directions: the assembly lists the son, and the son names its
    // father.
    for (const RkgCountedPtr<RkProductOccurence>& son : {cube, cylinder}) {
        assembly->AddProductOccurence(son);
        son->SetFather(RkgCountedPtr<RkStep>(assembly.GetPointer()));
    }
    model->AddProductOccurence(assembly.GetPointer(), true);
    // Tested only after the last counted step. Styles already stored stay in the session's tables
    // even when the model is dropped here.
    if (build.failures != 0) {
        return {};
    }
    return model;
}

}  // namespace palvex::host
