// The native tessellation forms at scale: a stored surface tessellation of
// 10^6 triangles written and read (its record through the native factory),
// the quantised shared pool of a tessellation stream's part 0 written and
// read per 10^6 points, and the native factory reading 10^5 small
// tessellations (a PRC 3D tessellation of two triangles each, type id then
// record), in microseconds each.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "base/RkTypeIds.h"
#include "streaming/RkDeserialization.h"
#include "streaming/RkDeserializationContext.h"
#include "streaming/RkSerializationWriteContext.h"
#include "serialization/tessellation/RkTessSerialization.h"
#include "streaming/TessellationStreaming.h"
#include "serialization/tessellation/RkQuantizedPool.h"
#include "support/SerializedBits.h"
#include "tessellation/containers/RkPoolOfPoints.h"
#include "tessellation/prc/Rk3DTessData.h"
#include "tessellation/stored/RkStoredArrayOfSolidFaceTessData.h"

namespace {

// Times three kinds of tessellation data through the serialisation streams, with the inputs built
// outside the timed loops. Grid and Surface each build a large input on first call and hand the
// same object to later callers. The write rows make that call before timing, then serialise the
// whole input on each pass. The read rows serialise once up front and parse the same bytes on each
// pass, through a new context and stream because reading moves the stream forward. Each read is
// checked, and a failure marks the row through SkipWithError.
constexpr std::uint32_t kVersion = 8227;
constexpr std::uint32_t kPoints = 1000000;
constexpr std::uint32_t kSmall = 100000;
constexpr std::uint32_t kTriangles = 1000000;

// The tessellation-stream reader a serving host derives.
class TessStreamReader final : public RkDeserialization {
public:
    // The base receives a raw pointer and a length, and the callers here keep the vector alive for
    // longer than the reader.
    explicit TessStreamReader(const std::vector<std::uint8_t>& bytes)
        : RkDeserialization(bytes.data(), static_cast<std::uint32_t>(bytes.size()), 1), context(kVersion) {
        TessellationPart = 0;
        // The base is constructed before the context member, so the pointer is handed over in the
        // body, once the member exists.
        SetReadContext(&context);
    }
    bool IsTessDeserialization() const override { return true; }

private:
    RkDeserializationContext context;
};

// A million points on a 1000 x 1000 grid with a gentle height.
const RkPoolOfPoints& Grid() {
    // A function-local static is built by the first call only, and the counted pointer keeps the
    // pool for the rest of the run, so the returned reference stays valid.
    static const RkgCountedPtr<RkNormalizedPoolOfPoints> pool = [] {
        RkgCountedPtr<RkNormalizedPoolOfPoints> made(new RkNormalizedPoolOfPoints());
        made->Coordinates.SetCapacity(3 * kPoints);
        // The remainder gives the column and the integer quotient the row. Point 2345 lands at x =
        // 345, y = 2, with height (16415 % 13) * 0.01 = 0.09.
        for (std::uint32_t i = 0; i < kPoints; ++i) {
            made->Coordinates.Append(static_cast<float>(i % 1000));
            made->Coordinates.Append(static_cast<float>(i / 1000));
            made->Coordinates.Append(static_cast<float>((i * 7) % 13) * 0.01f);
        }
        // The count is in floats, not points: 3,000,000 for the million points, so the first part
        // covers the whole pool.
        made->FirstPartCount = made->Coordinates.size;
        return made;
    }();
    return *pool;
}

// These bounds follow from Grid: columns and rows run from 0 to 999 and heights from 0 to 12
// hundredths. A change to the grid has to be matched here, because both the writer and the reader
// are given this box.
const Box3 kGridBox(Point3(0, 0, 0), Point3(999, 999, 0.12));

std::vector<std::uint8_t> WritePool(double tolerance) {
    RkSerializationWriteContext context(kVersion);
    RkTessSerialization stream;
    // The tolerance is set on the stream before the pool is written through it.
    stream.CoordinateTolerance = tolerance;
    return palvex::test::SerializedBitsThrough(stream, context,
                                               [&](RkSerialization& s) { WriteQuantizedPool(s, Grid(), kGridBox); });
}

void SetPoolCounters(benchmark::State& state, std::size_t bytes) {
    // An iteration-invariant rate is multiplied by the number of passes and divided by the elapsed
    // time. With 1.0 million points a pass, 10 passes in 0.5 s show as 20.
    state.counters["Mpoints/s"] =
        benchmark::Counter(kPoints / 1e6, benchmark::Counter::kIsIterationInvariantRate);
    state.counters["MB/s"] =
        benchmark::Counter(static_cast<double>(bytes) / 1e6, benchmark::Counter::kIsIterationInvariantRate);
    // A plain value with no rate flag, since the size per point does not depend on time.
    state.counters["bytes/point"] = static_cast<double>(bytes) / kPoints;
}

// Arguments: the tolerance in thousandths (0: the 10-bit default).
void BM_WriteQuantizedPool(benchmark::State& state) {
    // Benchmark arguments are integers, so the tolerance travels in thousandths: 1 becomes 0.001.
    const double tolerance = static_cast<double>(state.range(0)) / 1000.0;
    // Builds the shared grid now; otherwise the first timed pass would pay for it.
    Grid();
    std::size_t size = 0;
    for (auto _ : state) {
        size = WritePool(tolerance).size();
    }
    SetPoolCounters(state, size);
}

void BM_ReadQuantizedPool(benchmark::State& state) {
    const double tolerance = static_cast<double>(state.range(0)) / 1000.0;
    const std::vector<std::uint8_t> bytes = WritePool(tolerance);
    for (auto _ : state) {
        // Both objects are new on each pass: the reader starts at the first byte, and the empty
        // pool makes the size check below count this pass alone.
        TessStreamReader reader(bytes);
        RkNormalizedPoolOfPoints pool;
        // Zero from the reader means failure. The size is checked as well, so a pool that comes
        // back with other than 3,000,000 floats also fails the row.
        if (ReadQuantizedPool(reader, pool, kGridBox) == 0 || pool.Coordinates.size != 3 * kPoints) {
            state.SkipWithError("the pool did not read back");
            // SkipWithError does not leave the loop by itself, so the break is needed.
            break;
        }
    }
    SetPoolCounters(state, bytes.size());
}

// kSmall records of two triangles each, one after another.
std::vector<std::uint8_t> SmallTessellations() {
    Rk3DTessData mesh;
    // Twelve floats make four points, the corners of a unit square in the plane z = 0. This one
    // object is written kSmall times.
    for (const float v : {0.f, 0.f, 0.f, 1.f, 0.f, 0.f, 0.f, 1.f, 0.f, 1.f, 1.f, 0.f}) {
        mesh.Coordinates().Append(v);
    }
    RkSerializationWriteContext context(kVersion);
    return palvex::test::SerializedBits(context, [&](RkSerialization& s) {
        // No count is written ahead of the records, so the reading side has to loop over the same
        // kSmall.
        for (std::uint32_t i = 0; i < kSmall; ++i) {
            s.WriteTypeId(kRk3DTessDataType);
            mesh.WriteContent(s);
        }
    });
}

void BM_NativeFactory(benchmark::State& state) {
    const std::vector<std::uint8_t> bytes = SmallTessellations();
    for (auto _ : state) {
        RkDeserializationContext context(kVersion);
        RkDeserialization stream(bytes.data(), static_cast<std::uint32_t>(bytes.size()), 1);
        stream.SetReadContext(&context);
        // All records come from one stream, so each call has to stop exactly where the next type
        // id begins.
        for (std::uint32_t i = 0; i < kSmall; ++i) {
            RkMemoryManageableObject* made = nullptr;
            if (CreateTessellationByTypeId(stream, 0, made) == 0 || made == nullptr) {
                state.SkipWithError("a record did not read back");
                return;
            }
            // The counted pointer releases the object at the end of each step, so the time per
            // tessellation includes its destruction as well as its creation.
            const RkgCountedPtr<RkMemoryManageableObject> held(made);
            benchmark::DoNotOptimize(made);
        }
    }
    // The value is the number of tessellations in millions, 0.1, and kInvert turns the rate into
    // time per tessellation. A pass of 50 ms gives 0.1 / 0.05 = 2, inverted to 0.5 microseconds.
    state.counters["us/tessellation"] = benchmark::Counter(
        static_cast<double>(kSmall) * 1e-6,
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["MB/s"] =
        benchmark::Counter(static_cast<double>(bytes.size()) / 1e6, benchmark::Counter::kIsIterationInvariantRate);
}

// A 1000 x 500 grid of squares, two triangles each, over shared points,
// with one normal per point; 100 face records of 10^4 triangles each.
RkStoredArrayOfSolidFaceTessData& Surface() {
    static const RkgCountedPtr<RkStoredArrayOfSolidFaceTessData> surface = [] {
        RkgCountedPtr<RkStoredArrayOfSolidFaceTessData> made(new RkStoredArrayOfSolidFaceTessData());
        constexpr std::uint32_t columns = 1000;
        // Each square gives two triangles, so 1,000,000 / 1000 / 2 = 500 rows, and 1001 x 501
        // points.
        constexpr std::uint32_t rows = kTriangles / columns / 2;
        made->coordinates.SetCapacity(3 * (columns + 1) * (rows + 1));
        made->normals.SetCapacity(3 * (columns + 1) * (rows + 1));
        for (std::uint32_t j = 0; j <= rows; ++j) {
            for (std::uint32_t i = 0; i <= columns; ++i) {
                made->coordinates.Append(static_cast<float>(i));
                made->coordinates.Append(static_cast<float>(j));
                made->coordinates.Append(static_cast<float>((i * 7 + j) % 13) * 0.01f);
                made->normals.Append(0.f);
                made->normals.Append(0.f);
                made->normals.Append(1.f);
            }
        }
        made->triangulatedIndices.SetCapacity(6 * kTriangles);
        const auto corner = [&](std::uint32_t i, std::uint32_t j) {
            // Indices are offsets into the float arrays, hence the factor 3: the point at i = 2, j
            // = 1 is number 1003 and its offset 3009. Normals were appended in step with the
            // points, so one offset serves both.
            const std::uint32_t offset = 3 * (j * (columns + 1) + i);
            made->triangulatedIndices.Append(offset);  // normal
            made->triangulatedIndices.Append(offset);  // point
        };
        for (std::uint32_t j = 0; j < rows; ++j) {
            for (std::uint32_t i = 0; i < columns; ++i) {
                // Both triangles share the diagonal from (i, j) to (i + 1, j + 1) and run
                // counter-clockwise seen from above, in agreement with the normal (0, 0, 1).
                corner(i, j);
                corner(i + 1, j);
                corner(i + 1, j + 1);
                corner(i, j);
                corner(i + 1, j + 1);
                corner(i, j + 1);
            }
        }
        constexpr std::uint32_t faces = 100;
        for (std::uint32_t f = 0; f < faces; ++f) {
            RkAnySolidFaceTessData face;
            face.usedEntities = 2;
            // The start counts index entries, six to a triangle, while the size below counts
            // triangles. Face 3 starts at 3 * 6 * 10,000 = 180,000.
            face.startTriangulated = f * 6 * (kTriangles / faces);
            face.triangulatedSizes.Append(kTriangles / faces);
            made->faces.Append(face);
        }
        return made;
    }();
    return *surface;
}

std::vector<std::uint8_t> WriteSurface() {
    RkSerializationWriteContext context(kVersion);
    return palvex::test::SerializedBits(context, [&](RkSerialization& s) {
        // Serialize is called without a separate WriteTypeId, unlike in SmallTessellations, yet
        // the bytes go to the same factory in BM_ReadStoredSurface.
        Surface().Serialize(s);
    });
}

void SetSurfaceCounters(benchmark::State& state, std::size_t bytes) {
    state.counters["Mtriangles/s"] =
        benchmark::Counter(kTriangles / 1e6, benchmark::Counter::kIsIterationInvariantRate);
    state.counters["MB/s"] =
        benchmark::Counter(static_cast<double>(bytes) / 1e6, benchmark::Counter::kIsIterationInvariantRate);
    state.counters["bytes/triangle"] = static_cast<double>(bytes) / kTriangles;
}

void BM_WriteStoredSurface(benchmark::State& state) {
    // Builds the shared surface before timing starts.
    Surface();
    std::size_t size = 0;
    for (auto _ : state) {
        size = WriteSurface().size();
    }
    SetSurfaceCounters(state, size);
}

void BM_ReadStoredSurface(benchmark::State& state) {
    const std::vector<std::uint8_t> bytes = WriteSurface();
    for (auto _ : state) {
        RkDeserializationContext context(kVersion);
        RkDeserialization stream(bytes.data(), static_cast<std::uint32_t>(bytes.size()), 1);
        stream.SetReadContext(&context);
        RkMemoryManageableObject* made = nullptr;
        if (CreateTessellationByTypeId(stream, 0, made) == 0 || made == nullptr) {
            state.SkipWithError("the surface did not read back");
            break;
        }
        // Ownership is taken before the size check, so the object is also released when that check
        // breaks out of the loop.
        const RkgCountedPtr<RkMemoryManageableObject> held(made);
        // The static_cast does no type check at run time; it relies on the bytes having come from
        // WriteSurface. The expected size is 6,000,000 entries, two for each triangle corner.
        if (static_cast<const RkStoredArrayOfSolidFaceTessData&>(*made).triangulatedIndices.size != 6 * kTriangles) {
            state.SkipWithError("the surface read back short");
            break;
        }
    }
    SetSurfaceCounters(state, bytes.size());
}

}  // namespace

BENCHMARK(BM_WriteStoredSurface)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadStoredSurface)->Unit(benchmark::kMillisecond);
// The two rows run with tolerance 0 and with 0.001.
BENCHMARK(BM_WriteQuantizedPool)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadQuantizedPool)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NativeFactory)->Unit(benchmark::kMillisecond);
