// B-rep models through the toolkit on 143 groups of a cylinder, a cone
// frustum and a torus in rows of 12 (1001 faces: planes, cylinders, cones,
// tori): the model conversion into B-splines beside
// BRepBuilderAPI_NurbsConvert on the same solids made as OpenCASCADE
// topology (faces per second, max_deviation: the largest distance from 5 x 5
// points of a converted face's surface over its UV box to the source face's
// surface); the model's cached toolkit B-rep made cold and handed out warm;
// RkFaceMap::GetIwBrep over every face of those solids and of a 32 x 32 grid
// of bicubic patches, cold (a new model), warm (the map's own slots) and
// through a second map with equal parameters (the faces' own caches).
// OpenCASCADE has no counterpart of either cache.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <cmath>
#include <vector>

#include <BRepBuilderAPI_NurbsConvert.hxx>
#include <BRepPrimAPI_MakeCone.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <BRepPrimAPI_MakeTorus.hxx>
#include <BRepTools.hxx>
#include <BRep_Builder.hxx>
#include <BRep_Tool.hxx>
#include <GeomAPI_ProjectPointOnSurf.hxx>
#include <Geom_Surface.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Compound.hxx>
#include <TopoDS_Face.hxx>
#include <gp_Ax2.hxx>

#include "brepservices/bridge/RkIwConversion.h"
#include "brepservices/models/RkBrepModelKit.h"
#include "brepservices/models/RkConversionParameters.h"
#include "brepservices/models/RkFaceMap.h"
#include "iw/rk/IwRkContext.h"
#include "iw/rk/IwRkKitContext.h"
#include "iw/topology/IwBrep.h"
#include "rkgeom/core/RkgAdditionalDataBaseTypes.h"
#include "session/RkStepSession.h"
#include "support/BrepModelKitBuilders.h"

namespace {

using namespace palvex::test;

constexpr std::uint32_t kGroups = 143;  // seven faces each
constexpr std::uint32_t kSamples = 5;

// One session for the whole program: the kit context and the granularity
// the models read.
void KitContext() {
    static const bool started = StartSession(0, nullptr) == 0;
    if (!started) std::abort();
}

// The parameters of a conversion of every surface and curve into B-splines
// with UV curves, at 1e-3 in model units.
RkConversionParameters ToBSplines() {
    RkConversionParameters parameters;
    parameters.tolerance = 1e-3;
    parameters.createUVCurves = 1;
    parameters.computeUVCurves = 1;
    parameters.forceParametrisation = 1;
    return parameters;
}

// The largest distance from 5 x 5 points of each converted face's surface
// over the face's UV box to the surface of its source face, the faces
// paired by the key-106 numbers the source faces received; -1 when a face
// has no record or a sample cannot be made.
double LibraryDeviation(RkBrepData& source, RkBrepData& converted) {
    RkgArray<RkFace*> from;
    if (source.GetFaces(from, nullptr) != 0) return -1.0;
    double worst = 0.0;
    for (std::uint32_t f = 0; f < from.size; ++f) {
        const RkgSurface* const a = from.data[f]->Surface().GetPointer();
        const RkgCountedPtr<RkgAdditionalData> record = from.data[f]->GetAdditionalData(106);
        if (a == nullptr || record.IsNull() || !record->IsOfType(12073)) return -1.0;
        const RkgArray<std::uint32_t>& numbers = static_cast<const RkgAdditionalDataBaseTypes&>(*record).words;
        for (std::uint32_t k = 0; k < numbers.size; ++k) {
            const RkFace* const result = converted.GetFace(numbers.data[k]);
            const RkgSurface* const b = result != nullptr ? result->Surface().GetPointer() : nullptr;
            if (b == nullptr) return -1.0;
            Box2 box;
            result->GetUVDomain(box);
            for (std::uint32_t i = 0; i < kSamples; ++i)
                for (std::uint32_t j = 0; j < kSamples; ++j) {
                    const Point2 uv(box.min.x + (box.max.x - box.min.x) * i / (kSamples - 1),
                                    box.min.y + (box.max.y - box.min.y) * j / (kSamples - 1));
                    Point3 p, q;
                    Point2 foot;
                    if (b->EvaluatePoint(uv, p) != 0 || a->ProjectPoint(p, foot, 0) != 0 ||
                        a->EvaluatePoint(foot, q) != 0)
                        return -1.0;
                    worst = std::max(worst, std::sqrt((p.x - q.x) * (p.x - q.x) + (p.y - q.y) * (p.y - q.y) +
                                                      (p.z - q.z) * (p.z - q.z)));
                }
        }
    }
    return worst;
}

// One conversion asking for the face correspondence, untimed, to measure.
double ConversionDeviation(std::uint8_t behaviour, const RkConversionParameters& timed) {
    SolidFixture solids = RevolvedSolids(kGroups);
    solids.context->SetBehaviour(behaviour);
    const ModelPtr model = ModelOf(solids);
    RkConversionParameters parameters = timed;
    parameters.approximationMode1 = 1;
    RkBrepModel* made = nullptr;
    if (model->CreateConverted(parameters, made) != 0 || made == nullptr) return -1.0;
    const ModelPtr converted(made);
    return LibraryDeviation(*model->GetBrepData(), *converted->GetBrepData());
}

// Argument: the context's behaviour byte; 2 says that UV curves are
// missing, as a reader of data with 3D curves only marks it.
void BM_CreateConvertedToBSplines(benchmark::State& state) {
    KitContext();
    const RkConversionParameters parameters = ToBSplines();
    std::uint64_t faces = 0;
    for (auto _ : state) {
        state.PauseTiming();
        SolidFixture solids = RevolvedSolids(kGroups);
        solids.context->SetBehaviour(static_cast<std::uint8_t>(state.range(0)));
        const ModelPtr model = ModelOf(solids);
        state.ResumeTiming();
        RkBrepModel* made = nullptr;
        const std::uint32_t status = model->CreateConverted(parameters, made);
        const ModelPtr converted(made);
        if (status != 0 || made == nullptr) {
            const std::string message = "CreateConverted answered " + std::to_string(status);
            state.SkipWithError(message.c_str());
            return;
        }
        faces += model->FaceCount();
    }
    state.counters["faces_per_s"] = benchmark::Counter(static_cast<double>(faces), benchmark::Counter::kIsRate);
    state.counters["max_deviation"] =
        ConversionDeviation(static_cast<std::uint8_t>(state.range(0)), parameters);
}
BENCHMARK(BM_CreateConvertedToBSplines)->Arg(0)->Arg(2)->Unit(benchmark::kMillisecond);

// The same solids in OpenCASCADE: the cylinder and the cone stand on their
// bottom circles, the torus lies in z = 0.
TopoDS_Compound OcctSolids(std::uint32_t groups) {
    BRep_Builder builder;
    TopoDS_Compound compound;
    builder.MakeCompound(compound);
    for (std::uint32_t k = 0; k < groups; ++k) {
        const Point3 o = RevolvedGroupOrigin(k);
        builder.Add(compound, BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(o.x, o.y, 0), gp::DZ()), 1.0, 2.0).Shape());
        builder.Add(compound,
                    BRepPrimAPI_MakeCone(gp_Ax2(gp_Pnt(o.x + 4.0, o.y, 0), gp::DZ()), 1.0, 0.5, 2.0).Shape());
        builder.Add(compound, BRepPrimAPI_MakeTorus(gp_Ax2(gp_Pnt(o.x + 8.0, o.y, 0), gp::DZ()), 1.5, 0.5).Shape());
    }
    return compound;
}

// As LibraryDeviation: converted samples projected onto the source surface.
double OcctDeviation(const TopoDS_Shape& source, BRepBuilderAPI_NurbsConvert& convert) {
    double worst = 0.0;
    for (TopExp_Explorer it(source, TopAbs_FACE); it.More(); it.Next()) {
        const TopoDS_Face& face = TopoDS::Face(it.Current());
        const TopoDS_Face converted = TopoDS::Face(convert.ModifiedShape(face));
        const Handle(Geom_Surface) a = BRep_Tool::Surface(face);
        const Handle(Geom_Surface) b = BRep_Tool::Surface(converted);
        double u0, u1, v0, v1;
        BRepTools::UVBounds(converted, u0, u1, v0, v1);
        for (std::uint32_t i = 0; i < kSamples; ++i)
            for (std::uint32_t j = 0; j < kSamples; ++j) {
                const gp_Pnt p = b->Value(u0 + (u1 - u0) * i / (kSamples - 1), v0 + (v1 - v0) * j / (kSamples - 1));
                GeomAPI_ProjectPointOnSurf projection(p, a);
                if (projection.NbPoints() == 0) return -1.0;
                worst = std::max(worst, projection.LowerDistance());
            }
    }
    return worst;
}

void BM_OcctNurbsConvert(benchmark::State& state) {
    std::uint64_t faces = 0;
    double deviation = 0.0;
    std::uint32_t count = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const TopoDS_Compound solids = OcctSolids(kGroups);
        count = 0;
        for (TopExp_Explorer it(solids, TopAbs_FACE); it.More(); it.Next()) ++count;
        state.ResumeTiming();
        BRepBuilderAPI_NurbsConvert convert(solids, Standard_True);
        if (!convert.IsDone()) {
            state.SkipWithError("NurbsConvert failed");
            return;
        }
        faces += count;
        state.PauseTiming();
        deviation = std::max(deviation, OcctDeviation(solids, convert));
        state.ResumeTiming();
    }
    state.counters["faces"] = count;
    state.counters["faces_per_s"] = benchmark::Counter(static_cast<double>(faces), benchmark::Counter::kIsRate);
    state.counters["max_deviation"] = deviation;
}
BENCHMARK(BM_OcctNurbsConvert)->Unit(benchmark::kMillisecond);

// The model's toolkit B-rep of all 1001 faces made from the data.
void BM_ModelIwBrepCold(benchmark::State& state) {
    KitContext();
    std::uint64_t faces = 0;
    for (auto _ : state) {
        state.PauseTiming();
        SolidFixture solids = RevolvedSolids(kGroups);
        const ModelPtr model = ModelOf(solids);
        state.ResumeTiming();
        IwBrep* brep = nullptr;
        if (model->GetIwBrep(0, 0, brep) != 0 || brep == nullptr) {
            state.SkipWithError("GetIwBrep failed");
            return;
        }
        faces += brep->GetFaces().GetSize();
    }
    state.counters["faces_per_s"] = benchmark::Counter(static_cast<double>(faces), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ModelIwBrepCold)->Unit(benchmark::kMillisecond);

// Handed out again while the data is unchanged: the cache, whatever the size.
void BM_ModelIwBrepWarm(benchmark::State& state) {
    KitContext();
    SolidFixture solids = RevolvedSolids(static_cast<std::uint32_t>(state.range(0)));
    const ModelPtr model = ModelOf(solids);
    IwBrep* first = nullptr;
    if (model->GetIwBrep(0, 0, first) != 0 || first == nullptr) {
        state.SkipWithError("GetIwBrep failed");
        return;
    }
    for (auto _ : state) {
        IwBrep* brep = nullptr;
        benchmark::DoNotOptimize(model->GetIwBrep(0, 0, brep));
        if (brep != first) {
            state.SkipWithError("cache not reused");
            return;
        }
    }
    state.counters["faces"] = static_cast<double>(model->FaceCount());
}
BENCHMARK(BM_ModelIwBrepWarm)->Arg(1)->Arg(kGroups);

// Argument 0: the 1001 faces of cylinders, cones and tori (each face
// converted to B-splines on its first request); 1: 1024 bicubic patches,
// taken as they are.
SolidFixture FaceMapSolids(std::int64_t kind) {
    if (kind == 0) return RevolvedSolids(kGroups);
    SolidFixture grid = SquareGrid(32, true);
    MarkFirstLoopsOuter(*grid.data);
    return grid;
}

// Every face of the map requested once; false when one fails.
bool RequestAll(RkFaceMap& map) {
    for (std::uint32_t i = 0; i < map.GetFaceCount(); ++i) {
        IwBrep* brep = nullptr;
        if (map.GetIwBrep(static_cast<std::int32_t>(i), brep) != 0 || brep == nullptr) return false;
    }
    return true;
}

void BM_FaceMapCold(benchmark::State& state) {
    KitContext();
    std::uint64_t faces = 0;
    for (auto _ : state) {
        state.PauseTiming();
        SolidFixture solids = FaceMapSolids(state.range(0));
        const ModelPtr model = ModelOf(solids);
        state.ResumeTiming();
        RkFaceMap map(model.GetPointer(), nullptr);
        if (!RequestAll(map)) {
            state.SkipWithError("a face B-rep failed");
            return;
        }
        faces += map.GetFaceCount();
    }
    state.counters["faces_per_s"] = benchmark::Counter(static_cast<double>(faces), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_FaceMapCold)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Every slot built: a request is the slot's pointer, O(1) per face.
void BM_FaceMapWarm(benchmark::State& state) {
    KitContext();
    SolidFixture solids = FaceMapSolids(state.range(0));
    const ModelPtr model = ModelOf(solids);
    RkFaceMap map(model.GetPointer(), nullptr);
    if (!RequestAll(map)) {
        state.SkipWithError("a face B-rep failed");
        return;
    }
    std::uint64_t faces = 0;
    for (auto _ : state) {
        if (!RequestAll(map)) {
            state.SkipWithError("a face B-rep failed");
            return;
        }
        faces += map.GetFaceCount();
    }
    state.counters["faces_per_s"] = benchmark::Counter(static_cast<double>(faces), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_FaceMapWarm)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// A first map converted every face; each new map with equal parameters
// copies the B-reps the faces keep instead of converting again.
void BM_FaceMapSecondMap(benchmark::State& state) {
    KitContext();
    SolidFixture solids = FaceMapSolids(state.range(0));
    const ModelPtr model = ModelOf(solids);
    {
        RkFaceMap first(model.GetPointer(), nullptr);
        if (!RequestAll(first)) {
            state.SkipWithError("a face B-rep failed");
            return;
        }
    }
    std::uint64_t faces = 0;
    for (auto _ : state) {
        RkFaceMap second(model.GetPointer(), nullptr);
        if (!RequestAll(second)) {
            state.SkipWithError("a face B-rep failed");
            return;
        }
        faces += second.GetFaceCount();
    }
    state.counters["faces_per_s"] = benchmark::Counter(static_cast<double>(faces), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_FaceMapSecondMap)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
