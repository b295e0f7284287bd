// The stored-face iterators over about 10^6 triangles of mixed kinds in
// 16 667 faces: per face 10 loose triangles, two fans of 8, two strips of 10,
// two one-normal fans of 8 with the single-normal flag and 10 textured
// triangles (T = 1), with RGB vertex colours. Each row walks every face and
// reports seconds per triangle (per vertex for the vertex walks) and the
// operator new calls per walk after the iterators were constructed; the floor
// is a plain loop over the same triangles as a flat index array.
// Beside them: ComputeBoundingBox over every face (points per second) and
// SetFromSolidFaceTessData over 10 000 B-rep face tessellations (faces per
// second).

#include <cstdint>
#include <vector>

#include <benchmark/benchmark.h>

#include "support/CountingNew.h"
#include "support/GridQuads.h"
#include "tessellation/containers/RkStripe.h"
#include "tessellation/stored/RkSolidFaceTessData.h"
#include "tessellation/stored/RkStoredTessData.h"
#include "tessellation/stored/iterators/RkAnyIteratorPoint.h"
#include "tessellation/stored/iterators/RkAnyIteratorTriangle.h"
#include "tessellation/stored/iterators/RkAnyIteratorTriangleNormal.h"
#include "tessellation/stored/iterators/RkAnyIteratorTriangleNormalSimple.h"

namespace {

// Times the stored-face iterators, a bounding-box pass and a fill from solid-face tessellations.
// Mesh lays out one set of triangles twice, as stored faces and as a flat list, and TheMesh shares
// it read-only between the iterator, floor and box rows. Each iterator row gives WalkAll a lambda
// that pulls elements until GetNext returns non-zero; WalkAll rebinds one iterator from face to
// face and passes the totals to Report. The fill row works from SolidFaces instead, with a new
// target on each iteration.
constexpr std::uint32_t kFaces = 16667;
// 10 loose + 2 x 6 from fans + 2 x 8 from strips + 2 x 6 from one-normal fans + 10 textured = 60.
// The reported rates rest on this figure and not on the counts the walks return, so it must follow
// any change to the sizes in Mesh.
constexpr std::uint32_t kTrianglesPerFace = 60;
// 30 loose + 16 fan + 20 strip + 16 one-normal fan + 30 textured = 112.
constexpr std::uint32_t kVerticesPerFace = 112;
// A 256 x 256 grid; the 16667 x 112 vertices of the faces run through it a little more than 28
// times.
constexpr std::uint32_t kPoints = 65536;

struct Mesh {
    RkStoredSCalcTessData tess;
    // Each entry is already three times the point number, so it is the offset of the point's x in
    // tess.coordinates.
    std::vector<std::uint32_t> flat;  // point indices, three per triangle
    std::uint64_t triangles = 0;
    std::uint64_t vertices = 0;

    Mesh() {
        for (std::uint32_t p = 0; p < kPoints; ++p) {
            tess.coordinates.Append(static_cast<float>(p % 256));
            tess.coordinates.Append(static_cast<float>(p / 256));
            tess.coordinates.Append(0.0f);
            tess.normals.Append(0.0f);
            tess.normals.Append(0.0f);
            tess.normals.Append(1.0f);
            tess.textureCoordinates.Append(0.0f);
            tess.textureCoordinates.Append(0.0f);
        }
        tess.faces.Reserve(kFaces);
        std::uint32_t vertex = 0;
        RkgArray<std::uint32_t>& e = tess.triangulatedIndices;
        // Hands out consecutive points as float offsets and wraps at the end of the grid: vertex
        // 65537 gives 3 x 1 = 3. The counter runs on from face to face.
        const auto point = [&] { return 3 * (vertex++ % kPoints); };
        for (std::uint32_t f = 0; f < kFaces; ++f) {
            RkAnySolidFaceTessData face;
            // One bit for each of the five kinds laid out below; sizes and index entries must
            // follow the same order of kinds.
            face.usedEntities = 0x0002 | 0x0004 | 0x0008 | 0x0040 | 0x0200;
            face.textureIndexCount = 1;
            // Must be read before this face's entries go in. A face adds 60 + 32 + 40 + 18 + 90 =
            // 240 entries, so face 1 starts at 240 and face 2 at 480.
            face.startTriangulated = e.size;
            // Triangles give just their count, 10. Fans and strips give the number of entities and
            // then the vertices of each, as in 2, 8, 8; the one-normal fans carry their flag in
            // the same word as the vertex count.
            const std::uint32_t sizes[] = {10, 2, 8, 8, 2, 10, 10, 2, 8 | 0x40000000u, 8 | 0x40000000u, 10};
            for (const std::uint32_t s : sizes) {
                face.triangulatedSizes.Append(s);
            }
            // Room for the longest entity, a strip of 10 vertices.
            std::uint32_t p[10];
            for (int t = 0; t < 10; ++t) {  // loose triangles
                for (int k = 0; k < 3; ++k) {
                    p[k] = point();
                    // A normal offset and a point offset: one value serves as both because normals
                    // and coordinates each hold three floats per point.
                    e.Append(p[k]);
                    e.Append(p[k]);
                }
                flat.insert(flat.end(), {p[0], p[1], p[2]});
            }
            for (int fan = 0; fan < 2; ++fan) {
                for (int k = 0; k < 8; ++k) {
                    p[k] = point();
                    e.Append(p[k]);
                    e.Append(p[k]);
                }
                // 8 vertices give 6 triangles around p[0]: (0, 1, 2), (0, 2, 3) and so on up to
                // (0, 6, 7).
                for (int k = 0; k < 6; ++k) {
                    flat.insert(flat.end(), {p[0], p[k + 1], p[k + 2]});
                }
            }
            for (int strip = 0; strip < 2; ++strip) {
                for (int k = 0; k < 10; ++k) {
                    p[k] = point();
                    e.Append(p[k]);
                    e.Append(p[k]);
                }
                // 10 vertices give 8 triangles, each sharing two vertices with the one before. The
                // corner order is not turned on odd triangles; the floor only forms pointers from
                // it.
                for (int k = 0; k < 8; ++k) {
                    flat.insert(flat.end(), {p[k], p[k + 1], p[k + 2]});
                }
            }
            for (int fan = 0; fan < 2; ++fan) {
                // The fan's one normal comes first, then 8 bare point offsets: 9 entries where an
                // ordinary fan of 8 takes 16.
                e.Append(0);
                for (int k = 0; k < 8; ++k) {
                    p[k] = point();
                    e.Append(p[k]);
                }
                for (int k = 0; k < 6; ++k) {
                    flat.insert(flat.end(), {p[0], p[k + 1], p[k + 2]});
                }
            }
            for (int t = 0; t < 10; ++t) {  // textured, T = 1
                for (int k = 0; k < 3; ++k) {
                    p[k] = point();
                    e.Append(p[k]);
                    // Texture coordinates take two floats per point, so the offset is converted:
                    // 30 is point 10, whose pair starts at 20.
                    e.Append(2 * (p[k] / 3));
                    e.Append(p[k]);
                }
                flat.insert(flat.end(), {p[0], p[1], p[2]});
            }
            // One leading byte, then three per vertex: 1 + 336 = 337 bytes. The channel values
            // wrap round after 255.
            face.vertexColors.Reserve(1 + 3 * kVerticesPerFace);
            face.vertexColors.Append(0);
            for (std::uint32_t c = 0; c < 3 * kVerticesPerFace; ++c) {
                face.vertexColors.Append(static_cast<std::uint8_t>(c));
            }
            tess.faces.Append(face);
        }
        triangles = static_cast<std::uint64_t>(kFaces) * kTrianglesPerFace;
        vertices = static_cast<std::uint64_t>(kFaces) * kVerticesPerFace;
    }
};

// Built on the first call and then kept, so the library can run the benchmark functions repeatedly
// without building the mesh again. Callers fetch it before their timed loop.
const Mesh& TheMesh() {
    static const Mesh mesh;
    return mesh;
}

// elements is the count for one iteration, which the library scales by the iterations and inverts
// to seconds per element. allocations is the sum over all iterations, which it divides to a mean.
// Passing a summed element count would make the time per element look too short.
void Report(benchmark::State& state, std::uint64_t elements, long allocations, const char* unit) {
    state.counters[unit] = benchmark::Counter(static_cast<double>(elements),
                                              benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["allocations_per_walk"] =
        benchmark::Counter(static_cast<double>(allocations), benchmark::Counter::kAvgIterations);
}

// One iterator per face, bound with Reinit (the texture buffer is made once,
// at the first binding); only the walks are counted for allocations.
template <class It, class Walk>
void WalkAll(benchmark::State& state, std::uint64_t elements, const char* unit, Walk&& walk) {
    const Mesh& mesh = TheMesh();
    It it(&mesh.tess.faces.data[0], &mesh.tess);
    long allocations = 0;
    for (auto _ : state) {
        std::uint64_t sum = 0;
        for (std::uint32_t f = 0; f < kFaces; ++f) {
            // Rebinding is part of the measured time, but it precedes the reading of the counter,
            // so its own allocations are left out.
            it.Reinit(&mesh.tess.faces.data[f], &mesh.tess);
            const long before = palvex::bench::AllocationCount();
            sum += walk(it);
            allocations += palvex::bench::AllocationCount() - before;
        }
        benchmark::DoNotOptimize(sum);
    }
    Report(state, elements, allocations, unit);
}

// The entries of flat are float offsets, so a corner costs one load and one addition. The 0
// allocations are passed as a constant, not measured.
void BM_FlatIndexFloor(benchmark::State& state) {
    const Mesh& mesh = TheMesh();
    const float* const points = mesh.tess.coordinates.data;
    for (auto _ : state) {
        std::uint64_t sum = 0;
        for (std::size_t i = 0; i < mesh.flat.size(); i += 3) {
            const float* corners[3] = {points + mesh.flat[i], points + mesh.flat[i + 1], points + mesh.flat[i + 2]};
            benchmark::DoNotOptimize(corners);
            sum += mesh.flat[i];
        }
        benchmark::DoNotOptimize(sum);
    }
    Report(state, mesh.triangles, 0, "seconds_per_triangle");
}

// GetNext returns 0 while it delivers a triangle, and any other value ends the walk. DoNotOptimize
// keeps the corner pointers from being dropped, though nothing reads the floats behind them.
void BM_Triangle(benchmark::State& state) {
    WalkAll<RkAnyIteratorTriangle>(state, TheMesh().triangles, "seconds_per_triangle", [](RkAnyIteratorTriangle& it) {
        std::uint64_t s = 0;
        const float* corners[3];
        while (it.GetNext(corners) == 0) {
            benchmark::DoNotOptimize(corners);
            ++s;
        }
        return s;
    });
}

// Takes six pointers per triangle where BM_Triangle takes three.
void BM_TriangleNormal(benchmark::State& state) {
    WalkAll<RkAnyIteratorTriangleNormal>(state, TheMesh().triangles, "seconds_per_triangle",
                                         [](RkAnyIteratorTriangleNormal& it) {
                                             std::uint64_t s = 0;
                                             const float* corners[6];
                                             while (it.GetNext(corners) == 0) {
                                                 benchmark::DoNotOptimize(corners);
                                                 ++s;
                                             }
                                             return s;
                                         });
}

// The walk of BM_TriangleNormal with one colour pointer more per corner, so the gap between the
// two rows is the cost of colours.
void BM_TriangleNormalColours(benchmark::State& state) {
    WalkAll<RkAnyIteratorTriangleNormal>(state, TheMesh().triangles, "seconds_per_triangle",
                                         [](RkAnyIteratorTriangleNormal& it) {
                                             std::uint64_t s = 0;
                                             const float* corners[6];
                                             const std::uint8_t* colours[3];
                                             while (it.GetNext(corners, colours) == 0) {
                                                 benchmark::DoNotOptimize(corners);
                                                 benchmark::DoNotOptimize(colours);
                                                 ++s;
                                             }
                                             return s;
                                         });
}

// This overload fills six integers per triangle instead of pointers.
void BM_Simple(benchmark::State& state) {
    WalkAll<RkAnyIteratorTriangleNormalSimple>(state, TheMesh().triangles, "seconds_per_triangle",
                                               [](RkAnyIteratorTriangleNormalSimple& it) {
                                                   std::uint64_t s = 0;
                                                   std::int32_t t[6];
                                                   while (it.GetNext(t) == 0) {
                                                       benchmark::DoNotOptimize(t);
                                                       ++s;
                                                   }
                                                   return s;
                                               });
}

// Only 10 of a face's 60 triangles have texture entries, so most calls ask for uv on a triangle
// without them.
void BM_SimpleTexturesAndColours(benchmark::State& state) {
    WalkAll<RkAnyIteratorTriangleNormalSimple>(state, TheMesh().triangles, "seconds_per_triangle",
                                               [](RkAnyIteratorTriangleNormalSimple& it) {
                                                   std::uint64_t s = 0;
                                                   const float* p[6];
                                                   const float* uv[3];
                                                   const std::uint8_t* colours[3];
                                                   while (it.GetNext(p, uv, colours) == 0) {
                                                       benchmark::DoNotOptimize(p);
                                                       benchmark::DoNotOptimize(uv);
                                                       ++s;
                                                   }
                                                   return s;
                                               });
}

// Fan and strip vertices count once each, which makes 112 per face and not the 180 corners of its
// triangles; the time is divided by vertices accordingly.
void BM_Point(benchmark::State& state) {
    WalkAll<RkAnyIteratorPoint>(state, TheMesh().vertices, "seconds_per_vertex", [](RkAnyIteratorPoint& it) {
        std::uint64_t s = 0;
        const float* p[1];
        while (it.GetNext(p) == 0) {
            benchmark::DoNotOptimize(p);
            ++s;
        }
        return s;
    });
}

void BM_PointNormal(benchmark::State& state) {
    // Ends at the textured triangles: 82 of the 112 vertices a face.
    const std::uint64_t vertices = static_cast<std::uint64_t>(kFaces) * 82;
    // 82 is 30 loose + 16 fan + 20 strip + 16 one-normal fan. It holds only while the textured
    // triangles come last in Mesh.
    WalkAll<RkAnyIteratorPointNormal>(state, vertices, "seconds_per_vertex", [](RkAnyIteratorPointNormal& it) {
        std::uint64_t s = 0;
        const float* p[2];
        while (it.GetNext(p) == 0) {
            benchmark::DoNotOptimize(p);
            ++s;
        }
        return s;
    });
}

}  // namespace

// Every face's box; the points are the face's vertices.
void BM_ComputeBoundingBox(benchmark::State& state) {
    const Mesh& mesh = TheMesh();
    for (auto _ : state) {
        double sum = 0.0;
        for (std::uint32_t f = 0; f < kFaces; ++f) {
            Box3 box;
            if (mesh.tess.faces.data[f].ComputeBoundingBox(mesh.tess, box) != 0) {
                // The library needs the loop to be left after an error, hence the return.
                state.SkipWithError("box failed");
                return;
            }
            sum += box.max.x;
        }
        benchmark::DoNotOptimize(sum);
    }
    // Points are counted per face vertex, repeats included: about 1.87 million per iteration.
    state.counters["Mpoints_per_s"] = benchmark::Counter(static_cast<double>(mesh.vertices) / 1e6,
                                                         benchmark::Counter::kIsIterationInvariantRate);
}

// B-rep face tessellations of a 5 x 5 quad grid each (50 triangles) with one
// border loop of four stripes.
constexpr std::uint32_t kSolidFaces = 10000;

// Each face has 36 point numbers of its own, starting at 36 x f. Only indices are made; no
// coordinates go with them.
struct SolidFaces {
    std::vector<RkgCountedPtr<RkSolidFaceTessData>> faces;

    SolidFaces() {
        constexpr std::uint32_t n = 6;  // points per side
        faces.reserve(kSolidFaces);
        for (std::uint32_t f = 0; f < kSolidFaces; ++f) {
            RkgCountedPtr<RkSolidFaceTessData> face(new RkSolidFaceTessData);
            const std::uint32_t base = f * n * n;
            for (std::uint32_t j = 0; j + 1 < n; ++j) {
                for (std::uint32_t i = 0; i + 1 < n; ++i) {
                    // Takes the offset of the quad's first point and the row length; 5 x 5 calls
                    // cover the face.
                    palvex::bench::AppendGridQuad(*face, 3 * (base + j * n + i), n);
                }
            }
            RkArrayOfStripes loop;
            // Start point and step of each side, going round the grid: base to base + 5, on to
            // base + 35, back to base + 30 and down to base.
            const std::uint32_t corners[5] = {base, base + n - 1, base + n * n - 1, base + (n - 1) * n, base};
            const std::int32_t steps[4] = {1, static_cast<std::int32_t>(n), -1, -static_cast<std::int32_t>(n)};
            for (int side = 0; side < 4; ++side) {
                RkgCountedPtr<RkStripe> stripe(new RkStripe);
                // Both ends are included, so neighbouring stripes repeat the corner they share: 4
                // x 6 = 24 indices per loop.
                for (std::uint32_t k = 0; k < n; ++k) {
                    // Worked out in signed 64 bits because two steps are negative: side 2 at k = 5
                    // is base + 35 - 5 = base + 30.
                    stripe->pointIndices.Append(3 * static_cast<std::uint32_t>(static_cast<std::int64_t>(corners[side]) +
                                                                              steps[side] * static_cast<std::int64_t>(k)));
                }
                // Numbers every side of every face differently: face 2, side 3 is edge 11.
                stripe->edgeIndex = static_cast<std::int32_t>(4 * f) + side;
                loop.stripes.Append(stripe);
            }
            face->loopStripesAlt.Append(loop);
            faces.push_back(face);
        }
    }
};

void BM_SetFromSolidFaceTessData(benchmark::State& state) {
    // Static, so repeated runs of this function reuse the faces.
    static SolidFaces source;
    const RkgArray<std::uint32_t> noMap;
    for (auto _ : state) {
        // Creating the target and reserving its room stay out of the time; its destruction at the
        // end of the iteration does not.
        state.PauseTiming();
        RkStoredSCalcTessData target;
        target.faces.Reserve(kSolidFaces);
        // Room for 50 triangles of 6 entries per face, and below for the 24 border indices, to
        // keep array growth out of the measurement.
        target.triangulatedIndices.Reserve(kSolidFaces * 50 * 6);
        target.wireIndices.Reserve(kSolidFaces * 24);
        state.ResumeTiming();
        for (const RkgCountedPtr<RkSolidFaceTessData>& face : source.faces) {
            // The call gets target as well as the record, and the record joins target.faces only
            // once the fill has succeeded.
            RkAnySolidFaceTessData record;
            if (record.SetFromSolidFaceTessData(target, *face, 0, 0, noMap) != 0) {
                state.SkipWithError("fill failed");
                return;
            }
            target.faces.Append(record);
        }
        benchmark::DoNotOptimize(target.faces.size);
    }
    state.counters["faces_per_s"] =
        benchmark::Counter(static_cast<double>(kSolidFaces), benchmark::Counter::kIsIterationInvariantRate);
}

// The unit changes only the printed times; the counters stay in seconds or per second.
BENCHMARK(BM_FlatIndexFloor)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Triangle)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TriangleNormal)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TriangleNormalColours)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Simple)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SimpleTexturesAndColours)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Point)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PointNormal)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ComputeBoundingBox)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SetFromSolidFaceTessData)->Unit(benchmark::kMillisecond);
