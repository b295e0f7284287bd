// Primitive meshing: MeshSphere, MeshCylinder and MeshTorus at the default
// chord ratio 600, beside OpenCASCADE's primitives meshed by
// BRepMesh_IncrementalMesh at the same chord height and angular step
// (triangles and time per shape side by side), where its meshing headers
// build here.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>

#include "rkgeom/core/RkgCountedPtr.h"
#include "tessellation/primitives/RkTessPrimitiveParameters.h"
#include "tessellation/stored/RkStoredSRawTessData.h"
#include "tessellation/stored/RkStoredTessData.h"

#ifdef PALVEX_BENCH_OCCT_MESH
#include <BRepMesh_IncrementalMesh.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <BRepPrimAPI_MakeSphere.hxx>
#include <BRepPrimAPI_MakeTorus.hxx>
#include <BRep_Tool.hxx>
#include <Poly_Triangulation.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Shape.hxx>
#endif

namespace {

constexpr float kRatio = 600.0f;
constexpr double kRadius = 10.0;
constexpr double kTubeRadius = 2.0;
constexpr double kHeight = 20.0;

RkTessPrimitiveParameters ChordParameters() {
  RkTessPrimitiveParameters p;
  p.pointCount = 0;
  p.chordRatio = kRatio;
  return p;
}

template <class Tess>
std::uint64_t TrianglesOf(const Tess& t) {
  return t.GetNumberOfTriangles();
}

// The time per shape is the row's own; the triangles stand beside it.
void Report(benchmark::State& state, std::uint64_t triangles) {
  state.counters["triangles"] = static_cast<double>(triangles);
}

void BM_PalvexSphere(benchmark::State& state) {
  const RkTessPrimitiveParameters p = ChordParameters();
  std::uint64_t triangles = 0;
  for (auto _ : state) {
    RkgCountedPtr<RkStoredSRawTessData> t(new RkStoredSRawTessData);
    benchmark::DoNotOptimize(MeshSphere(t.Get(), static_cast<float>(kRadius), p));
    triangles = TrianglesOf(*t);
  }
  Report(state, triangles);
}

void BM_PalvexCylinder(benchmark::State& state) {
  const RkTessPrimitiveParameters p = ChordParameters();
  std::uint64_t triangles = 0;
  for (auto _ : state) {
    RkgCountedPtr<RkStoredSCalcTessData> t(new RkStoredSCalcTessData);
    benchmark::DoNotOptimize(
        MeshCylinder(t.Get(), static_cast<float>(kRadius), static_cast<float>(kRadius), 0.0, kHeight, 0.0, p));
    triangles = TrianglesOf(*t);
  }
  Report(state, triangles);
}

void BM_PalvexTorus(benchmark::State& state) {
  const RkTessPrimitiveParameters p = ChordParameters();
  std::uint64_t triangles = 0;
  for (auto _ : state) {
    RkgCountedPtr<RkStoredSCalcTessData> t(new RkStoredSCalcTessData);
    benchmark::DoNotOptimize(
        MeshTorus(t.Get(), static_cast<float>(kTubeRadius), static_cast<float>(kRadius), 360.0f, p));
    triangles = TrianglesOf(*t);
  }
  Report(state, triangles);
}

BENCHMARK(BM_PalvexSphere)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PalvexCylinder)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PalvexTorus)->Unit(benchmark::kMicrosecond);

#ifdef PALVEX_BENCH_OCCT_MESH
// The angular step of the chord rule, and the chord height it gives on a
// circle of radius r: r (1 - cos(step / 2)) = 2 r / ratio.
double ChordStep() { return 2.0 * std::acos(1.0 - 2.0 / kRatio); }
double ChordHeight(double r) { return 2.0 * r / kRatio; }

std::uint64_t MeshedTriangles(const TopoDS_Shape& shape) {
  std::uint64_t count = 0;
  for (TopExp_Explorer it(shape, TopAbs_FACE); it.More(); it.Next()) {
    TopLoc_Location location;
    const Handle(Poly_Triangulation) mesh = BRep_Tool::Triangulation(TopoDS::Face(it.Current()), location);
    if (!mesh.IsNull()) {
      count += static_cast<std::uint64_t>(mesh->NbTriangles());
    }
  }
  return count;
}

// The shape made and meshed anew each time, as the generators do.
template <class Make>
void RunOcct(benchmark::State& state, Make make, double chordHeight) {
  std::uint64_t triangles = 0;
  for (auto _ : state) {
    TopoDS_Shape shape = make();
    BRepMesh_IncrementalMesh mesher(shape, chordHeight, Standard_False, ChordStep());
    triangles = MeshedTriangles(shape);
    benchmark::DoNotOptimize(triangles);
  }
  Report(state, triangles);
}

void BM_OcctSphere(benchmark::State& state) {
  RunOcct(state, [] { return BRepPrimAPI_MakeSphere(kRadius).Shape(); }, ChordHeight(kRadius));
}

void BM_OcctCylinder(benchmark::State& state) {
  RunOcct(state, [] { return BRepPrimAPI_MakeCylinder(kRadius, kHeight).Shape(); }, ChordHeight(kRadius));
}

void BM_OcctTorus(benchmark::State& state) {
  RunOcct(state, [] { return BRepPrimAPI_MakeTorus(kRadius, kTubeRadius).Shape(); }, ChordHeight(kTubeRadius));
}

BENCHMARK(BM_OcctSphere)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OcctCylinder)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OcctTorus)->Unit(benchmark::kMicrosecond);
#endif

}  // namespace
