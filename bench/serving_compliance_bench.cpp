// The serving side and the PRC compliance check on models of the sizes a
// host hands them:
// - CheckPrcCompliance over 10^4 occurrences sharing 10^3 part definitions
//   of 10 curves each;
// - CheckFeatureBasedEntity over 10^3 distinct result curves (the results
//   are compared pairwise);
// - SerializeModel in server mode over ten 100 x 100 grid B-reps held by
//   legacy B-rep solids (time and bytes), and SerializeItem of the whole
//   geometry of one of them.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "base/RkGraphics.h"
#include "geometry/RkCurve.h"
#include "legacy/RkOldFeatureBasedEntity.h"
#include "model/RkFileStructure.h"
#include "model/RkModelFile.h"
#include "model/RkModellerInformation.h"
#include "model/RkPartDefinition.h"
#include "model/RkProductOccurence.h"
#include "model/structure/RkModelFileHelper.h"
#include "model/structure/RkModelFileServer.h"
#include "rkgeom/core/RkgMemory.h"
#include "rkgeom/curves/RkgPolyline.h"
#include "session/RkStepSession.h"
#include "support/ServingBuilders.h"
#include "support/TopologyBuilders.h"

namespace {

// A session for the program's life: the model files and tables need one.
struct Session {
    Session() { StartSession(0, nullptr); }
    ~Session() { EndSession(); }
};

const Session& TheSession() {
    static const Session session;
    return session;
}

RkgCountedPtr<RkRepresentationItem> Curve(double offset) {
    RkgArray<Point3> points;
    points.Append(Point3(offset, 0, 0));
    points.Append(Point3(offset + 1, 0, 0));
    points.Append(Point3(offset + 1, 1, 0));
    RkgCountedPtr<RkgCurve> polyline;
    MakePolyline(points, 3, polyline);
    RkgCountedPtr<RkRepresentationItem> curve(new RkCurve(polyline.GetPointer()));
    curve->SetSpecificBaseData(new RkSpecificBaseData);
    return curve;
}

// One root in a file structure of its own; its sons stand over the parts
// in turn. The model file breaks the sons' links to the root when it goes.
struct SharedParts {
    SharedParts(std::uint32_t occurrences, std::uint32_t parts, std::uint32_t items) : model(new RkModelFile()) {
        for (std::uint32_t p = 0; p < parts; ++p) {
            RkgCountedPtr<RkPartDefinition> part(new RkPartDefinition());
            for (std::uint32_t i = 0; i < items; ++i) {
                part->AddRepresentationItem(Curve(static_cast<double>(p * items + i)), false);
            }
            definitions.push_back(part);
        }
        root = new RkProductOccurence();
        for (std::uint32_t o = 0; o < occurrences; ++o) {
            RkgCountedPtr<RkProductOccurence> son(
                new RkProductOccurence(nullptr, definitions[o % parts], nullptr, nullptr));
            root->AddProductOccurence(son);
        }
        model->AddProductOccurence(root.GetPointer(), false);
        RkgCountedPtr<RkFileStructure> structure(new RkFileStructure());
        structure->ProductOccurences().Append(root);
        model->FileStructures().Append(structure);
    }
    SharedParts(const SharedParts&) = delete;
    SharedParts& operator=(const SharedParts&) = delete;

    std::vector<RkgCountedPtr<RkPartDefinition>> definitions;
    RkgCountedPtr<RkProductOccurence> root;
    RkgCountedPtr<RkModelFile> model;
};

void BM_CheckPrcCompliance(benchmark::State& state) {
    TheSession();
    const auto occurrences = static_cast<std::uint32_t>(state.range(0));
    SharedParts model(occurrences, occurrences / 10, 10);
    std::uint32_t answer = 0;
    for (auto _ : state) {
        answer = RkModelFileHelper::CheckPrcCompliance(model.model.GetPointer());
        benchmark::DoNotOptimize(answer);
    }
    state.counters["answer"] = answer;
}
BENCHMARK(BM_CheckPrcCompliance)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_CheckFeatureBasedEntity(benchmark::State& state) {
    TheSession();
    RkgCountedPtr<RkOldFeatureBasedEntity> entity(new RkOldFeatureBasedEntity());
    for (std::int64_t i = 0; i < state.range(0); ++i) {
        entity->AddResultItem(Curve(static_cast<double>(i)), nullptr);
    }
    std::uint32_t answer = 0;
    for (auto _ : state) {
        answer = RkModelFileHelper::CheckFeatureBasedEntity(*entity);
        benchmark::DoNotOptimize(answer);
    }
    state.counters["answer"] = answer;
}
BENCHMARK(BM_CheckFeatureBasedEntity)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

// Ten grids of n x n faces, each in a legacy B-rep solid of one part.
std::unique_ptr<palvex::test::ServedSolids> Grids(std::uint32_t n) {
    std::vector<palvex::test::SolidFixture> solids;
    for (std::uint32_t i = 0; i < 10; ++i) {
        solids.push_back(palvex::test::SquareGrid(n));
        solids.back().data->BuildVertices();
    }
    return std::make_unique<palvex::test::ServedSolids>(std::move(solids));
}

void BM_SerializeModelServerMode(benchmark::State& state) {
    TheSession();
    const std::unique_ptr<palvex::test::ServedSolids> served = Grids(static_cast<std::uint32_t>(state.range(0)));
    std::uint32_t bytes = 0;
    for (auto _ : state) {
        RkModelFileServer server(served->model.GetPointer());
        std::uint8_t* out = nullptr;
        bytes = server.SerializeModel(true, out);
        FreeAligned(out);
    }
    state.counters["bytes"] = bytes;
}
BENCHMARK(BM_SerializeModelServerMode)->Arg(100)->Unit(benchmark::kMillisecond);

void BM_SerializeItemWholeGeometry(benchmark::State& state) {
    TheSession();
    const std::unique_ptr<palvex::test::ServedSolids> served = Grids(static_cast<std::uint32_t>(state.range(0)));
    RkModelFileServer server(served->model.GetPointer());
    std::uint8_t* stream = nullptr;
    server.SerializeModel(true, stream);
    FreeAligned(stream);
    std::uint32_t bytes = 0;
    std::int32_t index = 0;
    for (auto _ : state) {
        std::uint8_t* out = nullptr;
        bytes = server.SerializeItem(index, RkModelFileServer::kWholeGeometry, nullptr, 0.0, out);
        FreeAligned(out);
        index = (index + 1) % static_cast<std::int32_t>(server.DelayedItems().size);
    }
    state.counters["bytes"] = bytes;
    state.counters["items"] = server.DelayedItems().size;
}
BENCHMARK(BM_SerializeItemWholeGeometry)->Arg(10)->Arg(30)->Arg(100)->Unit(benchmark::kMicrosecond);

}  // namespace
