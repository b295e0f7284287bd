// Stored tessellations of a B-rep model's size: gathering 10^4 face
// tessellations of 100 triangles each (10^6 triangles) over one normalized
// pool, lending the result to the PRC form a save writes, swapping 256 MB of
// tessellations into one mapped file, and merging 10^6 points. Counters:
// normal floats copied by the gathering (0: the pool's storage is taken),
// bytes copied per triangle by the lending conversion, the resident-set drop
// of the swap and the first touch of the mapped arrays.

#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "base/runtime/SwapSettings.h"
#include "session/RkStepSession.h"
#include "support/GridQuads.h"
#include "tessellation/RkGraphicsRequest.h"
#include "tessellation/RkProductTessellation.h"
#include "tessellation/containers/RkArrayOfTessData.h"
#include "tessellation/containers/RkPoolOfPoints.h"
#include "tessellation/containers/RkStripe.h"
#include "tessellation/prc/Rk3DTessData.h"
#include "tessellation/stored/RkSolidFaceTessData.h"
#include "tessellation/stored/RkStoredTessData.h"
#include "tessellation/stored/StoredArrayMoves.h"
#include "topology/swap/SwapOutEntity.h"

namespace {

// At 100 triangles a face this gives 10^6 triangles, and 660,000 points since faces share none.
constexpr std::uint32_t kFaces = 10000;
// Each face a patch of 10 x 5 quads: 100 triangles over 66 points of its own.
constexpr std::uint32_t kQuadsU = 10;
constexpr std::uint32_t kQuadsV = 5;

// Linux gives ru_maxrss in kilobytes, hence one division by 1024. It is the high-water mark of the
// whole process and never falls, so benchmarks that ran earlier count in it too.
double PeakResidentMegabytes() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

// The current resident set, which can fall, unlike the peak above. The second field of statm holds
// it in pages; the first is read only to get past it. If the file can't be opened or parsed, the
// result is 0.
double ResidentMegabytes() {
    long pages = 0;
    long resident = 0;
    if (std::FILE* statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2) {
            resident = 0;
        }
        std::fclose(statm);
    }
    return static_cast<double>(resident) * static_cast<double>(::sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

// Walks `count` points from `first`, storing float offsets (three times the point number). `step`
// may be a negative number cast to unsigned: the sum wraps modulo 2^32, so first = 65 with step
// 0xFFFFFFFF gives points 65, 64, 63 and so on.
RkgCountedPtr<RkStripe> BorderStripe(std::uint32_t first, std::uint32_t step, std::uint32_t count,
                                     std::int32_t edge) {
    RkgCountedPtr<RkStripe> stripe(new RkStripe);
    stripe->pointIndices.Reserve(count);
    for (std::uint32_t k = 0; k < count; ++k) {
        stripe->pointIndices.Append(3 * (first + k * step));
    }
    stripe->edgeIndex = edge;
    return stripe;
}

// The faces side by side in x, each with its own points and normals and one
// border loop of four stripes.
RkgCountedPtr<RkArrayOfTessData> MakeResults() {
    constexpr std::uint32_t nu = kQuadsU + 1;
    constexpr std::uint32_t nv = kQuadsV + 1;
    RkgCountedPtr<RkNormalizedPoolOfPoints> pool(new RkNormalizedPoolOfPoints);
    pool->Coordinates.Reserve(3 * nu * nv * kFaces);
    pool->NormalCoordinates.Reserve(3 * nu * nv * kFaces);
    RkgCountedPtr<RkArrayOfTessData> results(new RkArrayOfTessData);
    results->SetPoolOfPoints(pool.GetPointer());
    results->Items.Reserve(kFaces);
    for (std::uint32_t f = 0; f < kFaces; ++f) {
        // The number of the face's first point, read before its points are added: 66 * f.
        const std::uint32_t base = pool->Coordinates.size / 3;
        for (std::uint32_t j = 0; j < nv; ++j) {
            for (std::uint32_t i = 0; i < nu; ++i) {
                // The last column of one face and the first of the next lie at the same x (10 for
                // faces 0 and 1) but are separate points in the pool.
                pool->AddPoint(static_cast<float>(f * kQuadsU + i), static_cast<float>(j), 0.0f);
                pool->AddNormal(0.0f, 0.0f, 1.0f);
            }
        }
        RkgCountedPtr<RkSolidFaceTessData> face(new RkSolidFaceTessData);
        face->triangles.Reserve(2 * kQuadsU * kQuadsV);
        for (std::uint32_t j = 0; j < kQuadsV; ++j) {
            for (std::uint32_t i = 0; i < kQuadsU; ++i) {
                palvex::bench::AppendGridQuad(*face, 3 * (base + j * nu + i), nu);
            }
        }
        // The stripes run once round the patch, each starting at the point where the one before
        // ended. For face 0 they are points 0 to 10, 10 to 65 in steps of 11, 65 down to 55, and
        // 55 down to 0 in steps of 11. Edge numbers 4 * f to 4 * f + 3 are not shared between
        // faces.
        RkArrayOfStripes loop;
        loop.stripes.Append(BorderStripe(base, 1, nu, 4 * static_cast<std::int32_t>(f)));
        loop.stripes.Append(BorderStripe(base + nu - 1, nu, nv, 4 * static_cast<std::int32_t>(f) + 1));
        loop.stripes.Append(BorderStripe(base + nu * nv - 1, static_cast<std::uint32_t>(-1), nu,
                                         4 * static_cast<std::int32_t>(f) + 2));
        loop.stripes.Append(BorderStripe(base + (nv - 1) * nu, static_cast<std::uint32_t>(-static_cast<int>(nu)),
                                         nv, 4 * static_cast<std::int32_t>(f) + 3));
        face->loopStripesAlt.Append(loop);
        results->Items.Append(RkgCountedPtr<RkTessData>(face.GetPointer()));
    }
    return results;
}

void SetFromArrayOfTessData(benchmark::State& state) {
    std::uint64_t copiedNormalFloats = 0;
    std::uint64_t triangles = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // Made afresh for each iteration, outside the timing, because the gathering may take the
        // pool's storage and a used set can't serve again.
        RkgCountedPtr<RkArrayOfTessData> results = MakeResults();
        // The address is noted before the gathering so it can be compared afterwards. For a pool
        // of another type it is null, and the normals would then count as copied.
        const float* const poolNormals = results->PoolOfPoints->IsOfType(kRkNormalizedPoolOfPointsType)
                                             ? static_cast<RkNormalizedPoolOfPoints&>(*results->PoolOfPoints)
                                                   .NormalCoordinates.data
                                             : nullptr;
        RkgCountedPtr<RkCalcArrayOfSolidFaceTessData> stored(new RkCalcArrayOfSolidFaceTessData);
        state.ResumeTiming();
        if (stored->SetFromArrayOfTessData(*results) != 0) {
            state.SkipWithError("the gathering failed");
            break;
        }
        state.PauseTiming();
        // The same address means the storage was taken over. Otherwise all normal floats count as
        // copied, 1,980,000 an iteration; the counter is a total over the iterations.
        if (stored->normals.data != poolNormals) {
            copiedNormalFloats += stored->normals.size;
        }
        triangles += 2ull * kQuadsU * kQuadsV * stored->faces.size;
        // Both objects are released while the timer stands still, so freeing them is not part of
        // the figure.
        stored.Release();
        results.Release();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(triangles));
    state.counters["normal_floats_copied"] = static_cast<double>(copiedNormalFloats);
    state.counters["peak_RSS_MB"] = PeakResidentMegabytes();
}
BENCHMARK(SetFromArrayOfTessData)->Unit(benchmark::kMillisecond);

// Gathered once and kept for the process. The source results go away when the lambda returns; only
// the gathered object remains. MakeTessDataShared calls this before its loop, so the gathering is
// not timed.
RkCalcArrayOfSolidFaceTessData& Gathered() {
    static RkgCountedPtr<RkCalcArrayOfSolidFaceTessData> stored = [] {
        RkgCountedPtr<RkCalcArrayOfSolidFaceTessData> made(new RkCalcArrayOfSolidFaceTessData);
        RkgCountedPtr<RkArrayOfTessData> results = MakeResults();
        (void)made->SetFromArrayOfTessData(*results);
        return made;
    }();
    return *stored;
}

// The save's conversion: points, normals and texture coordinates lent, the
// index arrays copied (six u32, 24 bytes, per plain triangle).
void MakeTessDataShared(benchmark::State& state) {
    RkCalcArrayOfSolidFaceTessData& stored = Gathered();
    RkGraphicsRequest request;
    request.KeepStoredTessellation = 1;
    request.Flag = 0;
    std::uint64_t copied = 0;
    std::uint64_t triangulatedCopied = 0;
    std::uint64_t triangles = 0;
    for (auto _ : state) {
        RkgCountedPtr<RkBaseTessData> made;
        if (stored.MakeTessData(request, made) != 0 || !made) {
            state.SkipWithError("the conversion failed");
            break;
        }
        const auto& mesh = static_cast<const Rk3DTessData&>(*made);
        // Index arrays count as copied in any case, at 4 bytes an index. Points and normals are
        // added below only if their address differs from the stored array, that is, if they were
        // not lent.
        copied += 4ull * (mesh.triangulatedIndices.size + mesh.wireIndices.size);
        triangulatedCopied += 4ull * mesh.triangulatedIndices.size;
        if (mesh.Coordinates().data != stored.coordinates.data) {
            copied += 4ull * mesh.Coordinates().size;
        }
        if (mesh.normals.data != stored.normals.data) {
            copied += 4ull * mesh.normals.size;
        }
        triangles += 2ull * kQuadsU * kQuadsV * kFaces;
        state.PauseTiming();
        made.Release();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(triangles));
    // No triangles are counted if the first conversion fails, hence the test before dividing. Six
    // indices of 4 bytes make the triangulated share 24 bytes for each plain triangle.
    state.counters["copied_B_per_triangle"] =
        triangles != 0 ? static_cast<double>(copied) / static_cast<double>(triangles) : 0.0;
    state.counters["triangulated_B_per_triangle"] =
        triangles != 0 ? static_cast<double>(triangulatedCopied) / static_cast<double>(triangles) : 0.0;
}
BENCHMARK(MakeTessDataShared)->Unit(benchmark::kMillisecond);

// A session whose swap files go to a private temporary folder.
struct SwapBenchSession {
    SwapBenchSession() {
        // mkdtemp writes the final name over the X characters, so it needs a buffer it can change.
        // If it fails, `folder` stays empty and TMPDIR keeps its value.
        std::string pattern = "/tmp/palvex-stored-bench-XXXXXX";
        if (::mkdtemp(pattern.data()) != nullptr) {
            folder = pattern;
            ::setenv("TMPDIR", folder.c_str(), 1);
        }
        // Comes after TMPDIR is set, so the session starts with the private folder already in
        // place.
        StartSession(0, nullptr);
    }
    // The session ends while its folder still exists; only then is the folder removed. The
    // error_code form reports a failed removal without throwing a filesystem_error out of the
    // destructor.
    ~SwapBenchSession() {
        EndSession();
        std::error_code ignored;
        if (!folder.empty()) {
            std::filesystem::remove_all(folder, ignored);
        }
    }
    // Empty when no folder could be made, and then the destructor deletes nothing.
    std::string folder;
};

// 256 MB in 32 tessellations of 4 MB of points, 2 MB of normals and 2 MB of
// triangulated indices each.
void SwapOut256MegabytesOfTessellations(benchmark::State& state) {
    // Static, because the library may call this function several times while it settles the
    // iteration count; the session starts once and ends at process exit.
    static SwapBenchSession session;
    constexpr std::uint32_t kTessellations = 32;
    // 2^20 floats are 4 MB and 2^19 elements are 2 MB, so one tessellation holds 4 + 2 + 2 = 8 MB
    // and 32 of them 256 MB.
    constexpr std::uint32_t kPointFloats = 1u << 20;
    constexpr std::uint32_t kOtherElements = 1u << 19;
    double held = 0.0;
    double drop = 0.0;
    double touchMs = 0.0;
    double checksum = 0.0;
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const double empty = ResidentMegabytes();
        RkgCountedPtr<RkProductTessellation> tessellation(new RkProductTessellation());
        for (std::uint32_t t = 0; t < kTessellations; ++t) {
            RkgCountedPtr<RkStoredSTessData> stored(new RkStoredSTessData);
            RkgArray<float> points(kPointFloats);
            RkgArray<float> normals(kOtherElements);
            RkgArray<std::uint32_t> indices(kOtherElements);
            palvex::detail::MoveArray(points, stored->coordinates);
            palvex::detail::MoveArray(normals, stored->normals);
            palvex::detail::MoveArray(indices, stored->triangulatedIndices);
            // Each element is written, so that the pages are really resident before the swap.
            // Memory that is only reserved would not show in the resident set, and the drop would
            // come out too small.
            for (std::uint32_t i = 0; i < kPointFloats; ++i) {
                stored->coordinates.data[i] = static_cast<float>(i % 1000);
            }
            for (std::uint32_t i = 0; i < kOtherElements; ++i) {
                stored->normals.data[i] = 1.0f;
                stored->triangulatedIndices.data[i] = i;
            }
            tessellation->Results().Append(RkgCountedPtr<RkAnyTessData>(stored.GetPointer()));
        }
        RkString path;
        MakeSwapFileName(&round, u"stb", path);
        ++round;
        // Read once the arrays are filled: the difference from `empty` is what the tessellations
        // hold, and the reading after the swap gives the drop.
        const double before = ResidentMegabytes();
        held += before - empty;
        state.ResumeTiming();
        if (SwapOutEntityList(tessellation.GetPointer(), path) != 0) {
            state.SkipWithError("the tessellations did not go out");
            break;
        }
        state.PauseTiming();
        drop += before - ResidentMegabytes();
        const auto start = std::chrono::steady_clock::now();
        for (std::uint32_t t = 0; t < tessellation->Results().size; ++t) {
            const auto& stored = static_cast<const RkStoredSTessData&>(*tessellation->Results().data[t]);
            // 1024 floats are 4096 bytes, so one element is read per 4 KB of the array, enough to
            // touch each page of that size. Adding to `checksum`, which is used after the loop,
            // keeps the compiler from dropping the reads.
            for (std::uint32_t i = 0; i < stored.coordinates.size; i += 1024) {
                checksum += stored.coordinates.data[i];
            }
            // One loop serves both arrays, since normals and indices were made with the same
            // number of elements.
            for (std::uint32_t i = 0; i < stored.normals.size; i += 1024) {
                checksum += stored.normals.data[i] + static_cast<float>(stored.triangulatedIndices.data[i]);
            }
        }
        touchMs += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        tessellation.Release();
        state.ResumeTiming();
    }
    benchmark::DoNotOptimize(checksum);
    const double n = static_cast<double>(state.iterations());
    // The cast comes first so that the product is formed in 64 bits. One iteration is 32 * 4 *
    // 2^21 = 268,435,456 bytes.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * kTessellations * 4 *
                            (kPointFloats + 2 * kOtherElements));
    state.counters["RSS_held_MB"] = n != 0 ? held / n : 0.0;
    state.counters["RSS_drop_MB"] = n != 0 ? drop / n : 0.0;
    state.counters["first_touch_ms"] = n != 0 ? touchMs / n : 0.0;
}
BENCHMARK(SwapOut256MegabytesOfTessellations)->Unit(benchmark::kMillisecond);

// 10^6 points, every point twice (the second copy 1e-7 away), with one wire
// through all of them.
void MergeCoincidentPoints(benchmark::State& state) {
    constexpr std::uint32_t kPoints = 1000000;
    std::uint64_t points = 0;
    for (auto _ : state) {
        state.PauseTiming();
        RkgCountedPtr<RkStoredSTessData> stored(new RkStoredSTessData);
        stored->coordinates = RkgArray<float>(3 * kPoints);
        stored->wireIndices = RkgArray<std::uint32_t>(kPoints);
        for (std::uint32_t i = 0; i < kPoints; ++i) {
            // Points 2c and 2c + 1 share cell c. Cells lie 1 apart in a grid 1000 wide and 500
            // high, so the tolerance of 1e-4 joins the two copies but never two cells.
            const std::uint32_t cell = i / 2;
            stored->coordinates.data[3 * i] = static_cast<float>(cell % 1000) + (i % 2 != 0 ? 1e-7f : 0.0f);
            stored->coordinates.data[3 * i + 1] = static_cast<float>(cell / 1000);
            stored->coordinates.data[3 * i + 2] = 0.0f;
            // The wire refers to points by float offset and names each one, so no point is left
            // unused.
            stored->wireIndices.data[i] = 3 * i;
        }
        state.ResumeTiming();
        if (stored->MergeCoincidentPoints(1e-4f, 0) != 0) {
            state.SkipWithError("the merge failed");
            break;
        }
        state.PauseTiming();
        points += kPoints;
        // Half the points must remain: 500,000, or 1,500,000 floats. Any other size stops the
        // benchmark with an error, so a merge that did too little or too much gives no timing.
        if (stored->coordinates.size != 3 * kPoints / 2) {
            state.SkipWithError("the copies were not merged");
            break;
        }
        stored.Release();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(points));
}
BENCHMARK(MergeCoincidentPoints)->Unit(benchmark::kMillisecond);

}  // namespace
