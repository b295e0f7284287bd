// Face loop stripes and their triangulation: a 100 x 100 plate with k x k
// circular holes goes through BuildFaceLoopStripes, then TriangulateFace.
// Reported: microseconds per face (the time column), pool points and
// triangles per face.

#include <cmath>
#include <cstdint>

#include <benchmark/benchmark.h>

#include "rkgeom/core/RkgAxis2Placement.h"
#include "rkgeom/curves/RkgConic.h"
#include "rkgeom/curves/RkgLine.h"
#include "rkgeom/surfaces/RkgElementarySurface.h"
#include "tessellation/RkGraphicParameters.h"
#include "tessellation/TessSettings.h"
#include "tessellation/containers/RkEdgeTessellationMap.h"
#include "tessellation/containers/RkPoolOfPoints.h"
#include "tessellation/stored/RkSolidFaceTessData.h"
#include "topology/RkBrepData.h"
#include "topology/RkCoEdge.h"
#include "topology/RkConnex.h"
#include "topology/RkEdge.h"
#include "topology/RkFace.h"
#include "topology/RkLoop.h"
#include "topology/RkShell.h"
#include "topology/RkTopoContext.h"
#include "triangulation/face/TriangulateFace.h"
#include "triangulation/loops/BuildFaceLoopStripes.h"

namespace {

RkgCountedPtr<RkCoEdge> Coedge(RkgCurve* curve, std::uint8_t orientation) {
    const RkgCountedPtr<RkEdge> edge(new RkEdge(curve, Interval()));
    return RkgCountedPtr<RkCoEdge>(new RkCoEdge(orientation, nullptr, nullptr, 2, edge));
}

// The plate [0, 100]^2 of z = 0 with k x k holes of radius 1.5 on a grid.
struct Plate {
    explicit Plate(int k) {
        RkgAxis2Placement placement;
        placement.Initialize(Point3(0, 0, 0), Point3(1, 0, 0), Point3(0, 1, 0), 0);
        RkgCountedPtr<RkgSurface> plane;
        MakePlane(placement, plane);
        face = RkgCountedPtr<RkFace>(new RkFace(plane.GetPointer()));
        const Point3 corners[4] = {Point3(0, 0, 0), Point3(100, 0, 0), Point3(100, 100, 0), Point3(0, 100, 0)};
        RkgCountedPtr<RkLoop> outer(new RkLoop(1));
        for (int i = 0; i < 4; ++i) {
            RkgCountedPtr<RkgCurve> line;
            MakeLineSegment(corners[i], corners[(i + 1) % 4], 3, line);
            outer->AddCoEdge(Coedge(line.GetPointer(), 1));
        }
        face->AddLoop(outer);
        const double step = 100.0 / k;
        for (int i = 0; i < k; ++i) {
            for (int j = 0; j < k; ++j) {
                RkgAxis2Placement frame;
                frame.Initialize(Point3(step * (i + 0.5), step * (j + 0.5), 0), Point3(1, 0, 0), Point3(0, 1, 0), 0);
                RkgCountedPtr<RkgCurve> circle;
                MakeCircle(frame, std::min(1.5, step / 4), circle);
                RkgCountedPtr<RkLoop> hole(new RkLoop(2));
                hole->AddCoEdge(Coedge(circle.GetPointer(), 0));
                face->AddLoop(hole);
            }
        }
        face->SetOuterLoopIndex(0);
        context = RkgCountedPtr<RkTopoContext>(new RkTopoContext);
        context->SetContextParameters(0.0005, 0.001, 0.1, 1.0);
        data = RkgCountedPtr<RkBrepData>(new RkBrepData);
        RkgCountedPtr<RkShell> shell(new RkShell);
        shell->AddFace(face, 1);
        RkgCountedPtr<RkConnex> connex(new RkConnex);
        connex->AddShell(shell);
        data->AddConnex(connex);
        data->SetTopoContext(context);
    }
    RkgCountedPtr<RkFace> face;
    RkgCountedPtr<RkTopoContext> context;
    RkgCountedPtr<RkBrepData> data;
};

void BM_PlateWithHoles(benchmark::State& state) {
    const Plate plate(static_cast<int>(state.range(0)));
    SetTessGranularity(1e-4);
    SetTessSmallestThickness(1e-6);
    RkGraphicParameters parameters;
    parameters.ChordHeight = 0.01;
    parameters.Angle = 20.0;
    double points = 0.0;
    double triangles = 0.0;
    for (auto _ : state) {
        RkgCountedPtr<RkEdgeTessellationMap> map(new RkEdgeTessellationMap);
        map->CreateMaps();
        parameters.EdgeMap = map;
        RkgCountedPtr<RkPoolOfPoints> pool(new RkNormalizedPoolOfPoints);
        RkgCountedPtr<RkSolidFaceTessData> tess;
        if (BuildFaceLoopStripes(*plate.face, *plate.context, nullptr, 0, *pool, parameters, tess, *plate.data) != 0 ||
            TriangulateFace(tess.GetPointer(), *plate.face->Surface(), 0, 0, nullptr, nullptr, nullptr) != 0) {
            state.SkipWithError("face failed");
            break;
        }
        points = pool->Coordinates.size / 3.0;
        triangles = tess->triangles.size;
        benchmark::DoNotOptimize(tess.GetPointer());
    }
    state.counters["pool_points"] = points;
    state.counters["triangles"] = triangles;
}
BENCHMARK(BM_PlateWithHoles)->Arg(1)->Arg(10)->Arg(32)->Unit(benchmark::kMicrosecond);

}  // namespace
