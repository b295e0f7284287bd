// Delivery rates of the triangle iterator: 10^6 triangles in one face, laid
// out as triangles, strips, fans, single-normal fans and textured strips
// (T = 2), drained through each delivery form: positions, index values, float
// pointers, index values with vertex colours, and texture pointers with every
// slot selected. Items per second are triangles per second. Then the check
// after reading over the same meshes, in bytes of index data. Compiled into the
// tessellation iterators benchmark beside its normals rows (no main here).

#include <cstdint>
#include <map>
#include <memory>

#include <benchmark/benchmark.h>

#include "rkgeom/core/RkgArray.h"
#include "tessellation/prc/Rk3DTessData.h"
#include "tessellation/prc/RkTessDataIterator.h"

namespace {

// Dividing by the 100 triangles of a strip or the 10 of a fan leaves no remainder, so every layout
// holds exactly this many; another value could be rounded down to whole strips or fans.
constexpr std::uint32_t kTriangles = 1000000;
// Vertex numbers wrap at this count, so vertex 4096 uses point 0 again: the index data grows with
// the triangles while the coordinates stay at 12288 floats.
constexpr std::uint32_t kPoints = 4096;

enum class Layout { Triangles, Strips, Fans, SingleNormalFans, TexturedStrips };

struct Mesh {
    Rk3DTessData tess;
    // Triangles laid out by BuildMesh, the number a full drain has to deliver.
    std::uint32_t triangles = 0;
};

// A point, normal and texture index that stay inside the arrays.
std::uint32_t Point(std::uint32_t i) { return (i % kPoints) * 3; }
// The entries are offsets into flat float arrays, not item numbers: texture point 4095 gives 8190,
// and its second value, at 8191, is the last of the 8192 stored.
std::uint32_t Texture(std::uint32_t i) { return (i % kPoints) * 2; }

// Appends one vertex in the order normal, texture indices, point, which has to agree with the
// face's usedEntities and textureIndexCount. Vertex 5 with its own normal and two textures appends
// 108, 10, 12, 15.
void AddVertex(RkgArray<std::uint32_t>& indices, std::uint32_t i, bool ownNormal, std::uint32_t textures) {
    if (ownNormal) {
        // The normal's offset never equals the point's: they would meet only if 6i + 1 were a
        // multiple of 4096, and it is odd.
        indices.Append(Point(i * 7 + 1));
    }
    for (std::uint32_t t = 0; t < textures; ++t) {
        indices.Append(Texture(i + t));
    }
    indices.Append(Point(i));
}

std::unique_ptr<Mesh> BuildMesh(Layout layout) {
    auto mesh = std::make_unique<Mesh>();
    Rk3DTessData& tess = mesh->tess;
    for (std::uint32_t i = 0; i < kPoints; ++i) {
        for (int k = 0; k < 3; ++k) {
            tess.Coordinates().Append(static_cast<float>(i + k));
            tess.normals.Append(k == 2 ? 1.0f : 0.0f);
        }
        tess.textureCoordinates.Append(static_cast<float>(i));
        tess.textureCoordinates.Append(0.5f);
    }
    RkFaceTessData face;
    RkgArray<std::uint32_t>& indices = tess.triangulatedIndices;
    // Runs on across strips and fans instead of restarting, so strip 0 takes vertices 0 to 101 and
    // strip 1 starts at 102.
    std::uint32_t vertices = 0;
    // Strips of 102 vertices (100 triangles), fans of 12 (10 triangles).
    const std::uint32_t stripLength = 102;
    const std::uint32_t fanLength = 12;
    switch (layout) {
        case Layout::Triangles:
            face.usedEntities = FaceTessTriangle;
            // Loose triangles need one size entry, their count. Strips and fans append how many
            // there are, then the vertex count of each.
            face.triangulatedSizes.Append(kTriangles);
            // Three vertices with a normal and a point each make six entries per triangle.
            indices.Reserve(kTriangles * 6);
            for (std::uint32_t t = 0; t < kTriangles; ++t) {
                for (int k = 0; k < 3; ++k) {
                    AddVertex(indices, vertices++, true, 0);
                }
            }
            mesh->triangles = kTriangles;
            break;
        case Layout::Strips:
        case Layout::TexturedStrips: {
            const bool textured = layout == Layout::TexturedStrips;
            face.usedEntities = textured ? FaceTessStripTextured : FaceTessStrip;
            face.textureIndexCount = textured ? 2 : 0;
            // The first two vertices of a strip give no triangle of their own, hence the 2 taken
            // off: 1000000 / 100 makes 10000 strips and 10001 size entries.
            const std::uint32_t strips = kTriangles / (stripLength - 2);
            face.triangulatedSizes.Append(strips);
            for (std::uint32_t s = 0; s < strips; ++s) {
                face.triangulatedSizes.Append(stripLength);
                for (std::uint32_t v = 0; v < stripLength; ++v) {
                    AddVertex(indices, vertices++, true, face.textureIndexCount);
                }
            }
            mesh->triangles = strips * (stripLength - 2);
            break;
        }
        case Layout::Fans:
        case Layout::SingleNormalFans: {
            const bool single = layout == Layout::SingleNormalFans;
            face.usedEntities = single ? FaceTessFanOneNormal : FaceTessFan;
            const std::uint32_t fans = kTriangles / (fanLength - 2);
            face.triangulatedSizes.Append(fans);
            for (std::uint32_t f = 0; f < fans; ++f) {
                // The flag shares the word with the vertex count, so the count has to stay clear
                // of the flag's bit.
                face.triangulatedSizes.Append(fanLength | (single ? FaceTessSingleNormal : 0u));
                if (single) {
                    // The shared normal goes in ahead of the fan's vertices, which then append
                    // their points alone: 13 entries per fan instead of 24.
                    indices.Append(Point(f));
                }
                for (std::uint32_t v = 0; v < fanLength; ++v) {
                    AddVertex(indices, vertices++, !single, 0);
                }
            }
            mesh->triangles = fans * (fanLength - 2);
            break;
        }
    }
    // RGB colours for every vertex occurrence.
    const std::uint32_t occurrences = face.GetNumberOfTriangulatedVertices();
    face.vertexColors.Reserve(1 + 3 * occurrences);
    // One byte goes in ahead of the colours, so those of occurrence i start at 1 + 3i.
    face.vertexColors.Append(0);
    for (std::uint32_t i = 0; i < 3 * occurrences; ++i) {
        face.vertexColors.Append(static_cast<std::uint8_t>(i));
    }
    tess.faceRecords.Append(face);
    return mesh;
}

// Builds a layout's mesh on first request and keeps it until the program ends. The benchmarks call
// this before their timed loops, so building is not measured, and all rows of a layout share one
// mesh, which must therefore stay unchanged.
const Mesh& MeshOf(Layout layout) {
    static std::map<Layout, std::unique_ptr<Mesh>> meshes;
    // Indexing the map inserts a null pointer for a new layout, which the test below takes as not
    // built yet.
    std::unique_ptr<Mesh>& mesh = meshes[layout];
    if (!mesh) {
        mesh = BuildMesh(layout);
    }
    return *mesh;
}

enum class Form { Positions, Values, Pointers, Colour, TexturePointers };

// Drains the whole face once per iteration through the chosen form. The switch sits outside the
// drain loops, so choosing the form costs once per million triangles.
void DeliverTriangles(benchmark::State& state, Layout layout, Form form) {
    const Mesh& mesh = MeshOf(layout);
    const RkFaceTessData& face = mesh.tess.faceRecords.data[0];
    RkTessDataIteratorTriangleNormal it(face, mesh.tess, 0xFFFF, form == Form::TexturePointers ? 1 : 0);
    RkgArray<const float*> texturePointers;
    std::uint32_t delivered = 0;
    for (auto _ : state) {
        // Each drain runs the iterator to its end, so it has to be set back, with the arguments it
        // was constructed with, or the next iteration would deliver nothing.
        it.Reinit(0xFFFF, form == Form::TexturePointers ? 1 : 0);
        std::uint32_t count = 0;
        std::uint32_t triangle[6];
        const float* pointers[6];
        const std::uint8_t* colors[3];
        std::uint64_t sum = 0;
        switch (form) {
            case Form::Positions:
                while (it.GetTriangleIndexPositions(triangle) == 0) {
                    sum += triangle[0] + triangle[5];
                    ++count;
                }
                break;
            case Form::Values:
                while (it.GetNext(triangle) == 0) {
                    sum += triangle[0] + triangle[5];
                    ++count;
                }
                break;
            case Form::Pointers:
                while (it.GetNext(pointers) == 0) {
                    // Subtracting pointers is defined only within one array, so the sum pairs
                    // slots 0 and 4. A negative difference wraps in the unsigned sum, which does
                    // no harm, as the sum only keeps the reads from being optimised away.
                    sum += static_cast<std::uint64_t>(pointers[4] - pointers[0]);
                    ++count;
                }
                break;
            case Form::Colour:
                while (it.GetNext(triangle, colors) == 0) {
                    sum += triangle[0] + colors[2][0];
                    ++count;
                }
                break;
            case Form::TexturePointers:
                while (it.GetNext(pointers, texturePointers) == 0) {
                    sum += static_cast<std::uint64_t>(pointers[4] - pointers[0]) + texturePointers.size;
                    ++count;
                }
                break;
        }
        benchmark::DoNotOptimize(sum);
        // Only the last iteration's count survives the loop and is compared with the mesh.
        delivered = count;
    }
    if (delivered != mesh.triangles) {
        state.SkipWithError("the iterator delivered a wrong number of triangles");
    }
    // The cast comes first so that the product is formed in 64 bits; in 32 bits it would overflow
    // after 4294 iterations.
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * mesh.triangles);
    state.counters["triangles"] = mesh.triangles;
}

// Both arguments serve as enumerator names and as parts of the row's name, so Strips and Colour
// give the row Strips_Colour.
#define PALVEX_ITERATOR_ROW(layout, form)                                                        \
    BENCHMARK_CAPTURE(DeliverTriangles, layout##_##form, Layout::layout, Form::form)              \
        ->Unit(benchmark::kMillisecond)

// The last row has no semicolon because the line that uses the macro supplies it. Five layouts
// with five forms make 25 rows.
#define PALVEX_ITERATOR_LAYOUT(layout)                  \
    PALVEX_ITERATOR_ROW(layout, Positions);             \
    PALVEX_ITERATOR_ROW(layout, Values);                \
    PALVEX_ITERATOR_ROW(layout, Pointers);              \
    PALVEX_ITERATOR_ROW(layout, Colour);                \
    PALVEX_ITERATOR_ROW(layout, TexturePointers)

PALVEX_ITERATOR_LAYOUT(Triangles);
PALVEX_ITERATOR_LAYOUT(Strips);
PALVEX_ITERATOR_LAYOUT(Fans);
PALVEX_ITERATOR_LAYOUT(SingleNormalFans);
PALVEX_ITERATOR_LAYOUT(TexturedStrips);

// The check after reading over the same meshes: every face against the
// arrays. The meshes are valid, so nothing changes between runs; bytes are
// those of the triangulated entries.
void ValidateAfterReading(benchmark::State& state, Layout layout) {
    // MeshOf returns a const reference, but the mesh itself was not created const, so casting it
    // away is allowed. The delivery rows read the same mesh, so a change made here would reach
    // them.
    Mesh& mesh = const_cast<Mesh&>(MeshOf(layout));
    const std::uint32_t entries = mesh.tess.triangulatedIndices.size;
    const std::uint32_t kindsBefore = mesh.tess.faceRecords.data[0].usedEntities;
    for (auto _ : state) {
        benchmark::DoNotOptimize(mesh.tess.ValidateIndices(mesh.tess.triangulatedIndices, false));
    }
    // Compares the first face's kinds and the number of entries, not the entries' values.
    if (mesh.tess.faceRecords.data[0].usedEntities != kindsBefore || mesh.tess.triangulatedIndices.size != entries) {
        state.SkipWithError("the check changed a valid mesh");
    }
    // Four bytes per entry: the plain strips have 1020000 vertices of two entries, so 8160000
    // bytes per iteration.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * entries * 4);
}

BENCHMARK_CAPTURE(ValidateAfterReading, Triangles, Layout::Triangles)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ValidateAfterReading, Strips, Layout::Strips)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ValidateAfterReading, SingleNormalFans, Layout::SingleNormalFans)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ValidateAfterReading, TexturedStrips, Layout::TexturedStrips)->Unit(benchmark::kMillisecond);

}  // namespace
