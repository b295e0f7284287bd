// The compressed 3D tessellation (PRC 173) beside Draco at equal position
// quantisation: qp bits give our tolerance t = the largest box extent / 2^qp
// (the parameters' override) and Draco's position quantisation of qp bits over
// the same box; normals at 10 bits on both sides.
//
// Meshes (range(0)): 0 a regular torus grid of 131,072 vertices; 1 an
// irregular torus of 100,000 random (u, v) samples triangulated by the
// library's Delaunay engine (about 200,000 triangles); 2 that torus scanned:
// radial noise of up to two quantisation steps of the row's qp, normals
// taken from the noisy triangles.
//
// Counters per run: bytes per triangle and bits per vertex; the largest
// point error / t after decoding (every decoded point against its nearest
// original); for ours also the largest and the 99.9th-percentile normal
// error / the angle step (pi/2 / 1023; see NormalErrors), the preparation attempts, the
// triangles written, the writer's own tolerance (min(0.01, diagonal / 1000)),
// plain 172 and both forms after the section's zlib, and the share of the
// write spent reading the scratch copy back (timed from just before to just
// after that decode). Times are per iteration; divide by the triangle
// counter for ms per triangle. The Simplify rows time the small-edge
// collapse alone (the analysis is built outside the timing) and count the
// holes it opens; the ShortEdges rows do so on the regular grid with 0 %,
// 10 % and 50 % of its vertices moved within half a step of a neighbour.

#include <benchmark/benchmark.h>

#include <draco/compression/decode.h>
#include <draco/compression/encode.h>
#include <draco/mesh/triangle_soup_mesh_builder.h>

#include <zlib.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <map>
#include <memory>
#include <random>
#include <unordered_map>
#include <utility>
#include <vector>

#include "rkgeom/stream/RkgOutputBuffer.h"
#include "rkgeom/stream/RkgOutputSink.h"
#include "streaming/RkDeserialization.h"
#include "streaming/RkDeserializationContext.h"
#include "streaming/RkSerialization.h"
#include "streaming/RkSerializationWriteContext.h"
#include "streaming/TessellationStreaming.h"
#include "serialization/tessellation/RkCompressedTess3DWriting.h"
#include "tessellation/compression/PrcMeshAnalysis.h"
#include "tessellation/compression/PrcMeshSimplify.h"
#include "tessellation/compression/PrcNormalCoding.h"
#include "tessellation/compression/PrcTess3DWriter.h"
#include "tessellation/prc/Rk3DTessData.h"
#include "tessellation/prc/RkBaseTessData.h"
#include "triangulation/engine/BuildDelaunay.h"
#include "triangulation/engine/DelaunayEngine.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr std::uint32_t kVersion = 8227;
constexpr double kMajor = 10;
constexpr double kMinor = 3;

struct TorusMesh {
    std::vector<float> points;
    std::vector<float> normals;
    std::vector<std::uint32_t> triangles;
    double extent = 0;
};

void TorusPoint(double a, double b, double minor, TorusMesh& m) {
    const double ring = kMajor + minor * std::cos(b);
    m.points.insert(m.points.end(), {static_cast<float>(ring * std::cos(a)), static_cast<float>(ring * std::sin(a)),
                                     static_cast<float>(minor * std::sin(b))});
    m.normals.insert(m.normals.end(), {static_cast<float>(std::cos(b) * std::cos(a)),
                                       static_cast<float>(std::cos(b) * std::sin(a)), static_cast<float>(std::sin(b))});
}

// A regular torus grid of u x v vertices.
TorusMesh Torus(std::uint32_t u, std::uint32_t v) {
    TorusMesh m;
    for (std::uint32_t i = 0; i < u; ++i) {
        for (std::uint32_t j = 0; j < v; ++j) {
            TorusPoint(2 * kPi * i / u, 2 * kPi * j / v, kMinor, m);
        }
    }
    for (std::uint32_t i = 0; i < u; ++i) {
        for (std::uint32_t j = 0; j < v; ++j) {
            const std::uint32_t p = i * v + j;
            const std::uint32_t q = ((i + 1) % u) * v + j;
            const std::uint32_t pn = i * v + (j + 1) % v;
            const std::uint32_t qn = ((i + 1) % u) * v + (j + 1) % v;
            m.triangles.insert(m.triangles.end(), {p, q, qn, p, qn, pn});
        }
    }
    m.extent = 2 * (kMajor + kMinor);
    return m;
}

// n random samples of the unit square, periodic both ways, triangulated by
// the Delaunay engine over the samples and their copies within a margin of
// the square; the triangles whose centroid lies in the square form the
// periodic triangulation, which the torus map closes. Counter-clockwise in
// (u, v) is outward, as on the grid.
TorusMesh IrregularTorus(std::uint32_t n, std::uint32_t seed) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    std::vector<std::array<float, 2>> uv(n);
    for (auto& p : uv) {
        p = {static_cast<float>(unit(rng)), static_cast<float>(unit(rng))};
    }
    TorusMesh m;
    for (const auto& p : uv) {
        TorusPoint(2 * kPi * p[0], 2 * kPi * p[1], kMinor, m);
    }
    constexpr double kMargin = 0.03;
    DelaunayEngineState& e = delaunayEngine;
    e.uScale = e.vScale = 1.0;
    e.uPeriodic = e.vPeriodic = 0;
    e.recentTriangle = nullptr;
    StartDelaunayEngine(false);
    DelaunayEngineGuard stop;
    for (std::uint32_t i = 0; i < n; ++i) {
        for (int du = -1; du <= 1; ++du) {
            for (int dv = -1; dv <= 1; ++dv) {
                const float u = uv[i][0] + static_cast<float>(du);
                const float v = uv[i][1] + static_cast<float>(dv);
                if (u < -kMargin || u > 1 + kMargin || v < -kMargin || v > 1 + kMargin) {
                    continue;
                }
                AddVertexUV({u, v, u, v, 0.0f, i});
            }
        }
    }
    if (BuildDelaunay() != 0) {
        return m;
    }
    BeginPoolWalk(e.trianglePool);
    for (MeshTriangle* t = NextLiveTriangle(); t != nullptr; t = NextLiveTriangle()) {
        const MeshVertex* c[3];
        bool complete = true;
        for (int k = 0; k < 3; ++k) {
            complete = complete && (t->corner[k] & ~CornerTagMask) != 0;
            c[k] = complete ? CornerVertex(t->corner[k]) : nullptr;
        }
        if (!complete) {
            continue;
        }
        const double cu = (c[0]->u + c[1]->u + c[2]->u) / 3;
        const double cv = (c[0]->v + c[1]->v + c[2]->v) / 3;
        if (cu < 0 || cu >= 1 || cv < 0 || cv >= 1) {
            continue;
        }
        const double area = (c[1]->u - c[0]->u) * (c[2]->v - c[0]->v) - (c[2]->u - c[0]->u) * (c[1]->v - c[0]->v);
        const auto index = [&](int k) { return static_cast<std::uint32_t>(c[k]->pointIndex); };
        if (area > 0) {
            m.triangles.insert(m.triangles.end(), {index(0), index(1), index(2)});
        } else {
            m.triangles.insert(m.triangles.end(), {index(0), index(2), index(1)});
        }
    }
    m.extent = 2 * (kMajor + kMinor);
    return m;
}

// The irregular torus with radial noise of up to `noise`, normals from the
// noisy triangles (area-weighted), as a scanner gives them.
TorusMesh Scanned(const TorusMesh& clean, double noise, std::uint32_t seed) {
    TorusMesh m = clean;
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> offset(-noise, noise);
    const std::size_t n = m.points.size() / 3;
    for (std::size_t i = 0; i < n; ++i) {
        float* p = &m.points[3 * i];
        const double d = offset(rng);
        p[0] += static_cast<float>(d * m.normals[3 * i]);
        p[1] += static_cast<float>(d * m.normals[3 * i + 1]);
        p[2] += static_cast<float>(d * m.normals[3 * i + 2]);
    }
    std::vector<double> sum(3 * n, 0.0);
    for (std::size_t t = 0; t < m.triangles.size(); t += 3) {
        const float* a = &m.points[3 * m.triangles[t]];
        const float* b = &m.points[3 * m.triangles[t + 1]];
        const float* c = &m.points[3 * m.triangles[t + 2]];
        const double e1[3] = {double{b[0]} - a[0], double{b[1]} - a[1], double{b[2]} - a[2]};
        const double e2[3] = {double{c[0]} - a[0], double{c[1]} - a[1], double{c[2]} - a[2]};
        const double cross[3] = {e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2],
                                 e1[0] * e2[1] - e1[1] * e2[0]};
        for (int k = 0; k < 3; ++k) {
            for (int d = 0; d < 3; ++d) {
                sum[3 * m.triangles[t + k] + d] += cross[d];
            }
        }
    }
    for (std::size_t i = 0; i < n; ++i) {
        const double l = std::sqrt(sum[3 * i] * sum[3 * i] + sum[3 * i + 1] * sum[3 * i + 1] +
                                   sum[3 * i + 2] * sum[3 * i + 2]);
        for (int d = 0; d < 3 && l > 0; ++d) {
            m.normals[3 * i + d] = static_cast<float>(sum[3 * i + d] / l);
        }
    }
    return m;
}

// The regular grid with `share` of its vertices moved next to their
// neighbour along v, within half of `step`: that many edges shorter than t.
TorusMesh ShortEdged(double share, double step, std::uint32_t seed) {
    TorusMesh m = Torus(256, 512);
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    const std::size_t n = m.points.size() / 3;
    for (std::size_t i = 1; i < n; ++i) {
        if (i % 512 == 0 || !(unit(rng) < share)) {
            continue;
        }
        for (int d = 0; d < 3; ++d) {
            m.points[3 * i + d] = m.points[3 * (i - 1) + d] + static_cast<float>(0.5 * step * (unit(rng) - 0.5));
        }
    }
    return m;
}

double Step(const TorusMesh& m, int qp) { return m.extent / std::ldexp(1.0, qp); }

const TorusMesh& MeshOf(int kind, int qp) {
    static std::map<std::pair<int, int>, TorusMesh> meshes;
    const std::pair<int, int> key{kind, kind == 2 ? qp : 0};
    auto found = meshes.find(key);
    if (found != meshes.end()) {
        return found->second;
    }
    TorusMesh m;
    if (kind == 0) {
        m = Torus(256, 512);  // 131,072 vertices
    } else if (kind == 1) {
        m = IrregularTorus(100000, 7);
    } else {
        const TorusMesh& clean = MeshOf(1, 0);
        m = Scanned(clean, 2 * Step(clean, qp), 11);
    }
    return meshes.emplace(key, std::move(m)).first->second;
}

const char* kMeshNames[] = {"regular", "irregular", "scanned"};

// The mesh as one face of a PRC 3D tessellation, one normal per point.
void Fill(const TorusMesh& m, Rk3DTessData& tess) {
    tess.SetFlags(RkBaseTessData::kHasFaces);
    for (float f : m.points) {
        tess.Coordinates().Append(f);
    }
    for (float f : m.normals) {
        tess.normals.Append(f);
    }
    RkFaceTessData face;
    face.usedEntities = 0x0002;
    face.triangulatedSizes.Append(static_cast<std::uint32_t>(m.triangles.size() / 3));
    for (std::uint32_t p : m.triangles) {
        tess.triangulatedIndices.Append(3 * p);
        tess.triangulatedIndices.Append(3 * p);
    }
    tess.faceRecords.Append(face);
}

// The original points on a grid of cells of 2t: the nearest one to a decoded
// point within that distance, which bounds every error we measure.
class NearestPoint {
public:
    NearestPoint(const TorusMesh& m, double cell) : mesh(m), size(cell) {
        for (std::uint32_t i = 0; i < m.points.size() / 3; ++i) {
            cells[Key(&m.points[3 * i], 0, 0, 0)].push_back(i);
        }
    }
    // The nearest original point and its distance; -1 when none is within a cell.
    std::int64_t Find(const float* p, double& distance) const {
        std::int64_t best = -1;
        double best2 = 1e300;
        for (int dx = -1; dx <= 1; ++dx) {
            for (int dy = -1; dy <= 1; ++dy) {
                for (int dz = -1; dz <= 1; ++dz) {
                    const auto found = cells.find(Key(p, dx, dy, dz));
                    if (found == cells.end()) {
                        continue;
                    }
                    for (std::uint32_t j : found->second) {
                        double d2 = 0;
                        for (int k = 0; k < 3; ++k) {
                            const double d = double{p[k]} - mesh.points[3 * j + k];
                            d2 += d * d;
                        }
                        if (d2 < best2) {
                            best2 = d2;
                            best = j;
                        }
                    }
                }
            }
        }
        distance = std::sqrt(best2);
        return best;
    }
    // Every original point within `radius` (at most a cell) of p.
    template <class Visit>
    void Within(const float* p, double radius, Visit&& visit) const {
        for (int dx = -1; dx <= 1; ++dx) {
            for (int dy = -1; dy <= 1; ++dy) {
                for (int dz = -1; dz <= 1; ++dz) {
                    const auto found = cells.find(Key(p, dx, dy, dz));
                    if (found == cells.end()) {
                        continue;
                    }
                    for (std::uint32_t j : found->second) {
                        double d2 = 0;
                        for (int k = 0; k < 3; ++k) {
                            const double d = double{p[k]} - mesh.points[3 * j + k];
                            d2 += d * d;
                        }
                        if (d2 <= radius * radius) {
                            visit(j);
                        }
                    }
                }
            }
        }
    }

private:
    std::uint64_t Key(const float* p, int dx, int dy, int dz) const {
        const auto c = [&](float v, int d) {
            return static_cast<std::uint64_t>(static_cast<std::int64_t>(std::floor(v / size)) + d + (1 << 20)) &
                   0x1FFFFF;
        };
        return c(p[0], dx) << 42 | c(p[1], dy) << 21 | c(p[2], dz);
    }

    const TorusMesh& mesh;
    double size;
    std::unordered_map<std::uint64_t, std::vector<std::uint32_t>> cells;
};

// The largest distance of a decoded point to its nearest original, over t.
double MaxPointError(const TorusMesh& m, const float* decoded, std::size_t count, double t) {
    const NearestPoint nearest(m, 2 * t);
    double worst = 0;
    for (std::size_t i = 0; i < count; ++i) {
        double d = 0;
        if (nearest.Find(decoded + 3 * i, d) < 0) {
            return 1e9;
        }
        worst = std::max(worst, d);
    }
    return worst / t;
}

// Per decoded corner, the angle between its normal and the original normal
// of its corner: a decoded point lies within sqrt(3)/2 t of its original;
// after a collapse the survivor's corners keep the normals of the vertex
// that went, less than t further. Among the originals within (1 +
// sqrt(3)/2) t the closest normal is taken. The largest and the 99.9th
// percentile.
std::pair<double, double> NormalErrors(const TorusMesh& m, const Rk3DTessData& back, double t) {
    const NearestPoint nearest(m, 2 * t);
    std::vector<double> angles;
    const RkgArray<std::uint32_t>& idx = back.triangulatedIndices;
    for (std::uint32_t k = 0; k + 1 < idx.size; k += 2) {
        const float* n = back.normals.data + idx.data[k];
        const float* p = back.Coordinates().data + idx.data[k + 1];
        double best = 1e300;
        nearest.Within(p, (1 + std::sqrt(3.0) / 2) * t * (1 + 1e-6), [&](std::uint32_t j) {
            const float* o = &m.normals[3 * static_cast<std::size_t>(j)];
            double dot = 0;
            double ln = 0;
            double lo = 0;
            for (int c = 0; c < 3; ++c) {
                dot += double{n[c]} * o[c];
                ln += double{n[c]} * n[c];
                lo += double{o[c]} * o[c];
            }
            best = std::min(best, std::acos(std::clamp(dot / std::sqrt(ln * lo), -1.0, 1.0)));
        });
        if (best < 1e300) {
            angles.push_back(best);
        }
    }
    if (angles.empty()) {
        return {0, 0};
    }
    std::sort(angles.begin(), angles.end());
    return {angles.back(), angles[static_cast<std::size_t>(0.999 * (angles.size() - 1))]};
}

std::uint32_t TriangleCount(const Rk3DTessData& tess) {
    std::uint32_t n = 0;
    for (std::uint32_t f = 0; f < tess.faceRecords.size; ++f) {
        for (std::uint32_t i = 0; i < tess.faceRecords.data[f].triangulatedSizes.size; ++i) {
            n += tess.faceRecords.data[f].triangulatedSizes.data[i] & 0x3FFFFFFFu;
        }
    }
    return n;
}

std::size_t Deflated(const std::vector<std::uint8_t>& bytes) {
    uLongf size = compressBound(static_cast<uLong>(bytes.size()));
    std::vector<Bytef> out(size);
    if (compress2(out.data(), &size, bytes.data(), static_cast<uLong>(bytes.size()), Z_DEFAULT_COMPRESSION) != Z_OK) {
        return 0;
    }
    return size;
}

// The read-back's own time inside the write, bracketed by the two hooks.
using Clock = std::chrono::steady_clock;
Clock::time_point readBackStart;
Clock::duration readBackTime{};

std::vector<std::uint8_t> WriteOurs(Rk3DTessData& tess, double t, std::uint32_t& attempts) {
    RkSerializationWriteContext context(kVersion);
    RkgArray<std::uint8_t> bytes;
    RkgMemoryOutputSink sink{bytes};
    RkgOutputBuffer out(&sink, 0, 0);
    RkSerialization stream;
    stream.SetOutput(&out);
    stream.SetWriteContext(&context);
    XKRk3DTessDataWriter writer(&stream.XKSerialization(), &tess);
    double override = t;
    CompressedTessParameters p;
    p.toleranceOverride = &override;
    p.creaseAngle = &tess.creaseAngle;
    const bool ok = PrepareCompressedTess3D(writer, p) == 0 && WriteTess3DCompressedStream(writer) == 0;
    attempts = writer.attempts;
    stream.EndSection();
    stream.SetOutput(nullptr);
    return ok ? std::vector<std::uint8_t>(bytes.data, bytes.data + bytes.size) : std::vector<std::uint8_t>{};
}

std::vector<std::uint8_t> WritePlain(Rk3DTessData& tess) {
    RkSerializationWriteContext context(kVersion);
    RkgArray<std::uint8_t> plain;
    RkgMemoryOutputSink sink{plain};
    RkgOutputBuffer out(&sink, 0, 0);
    RkSerialization stream;
    stream.SetOutput(&out);
    stream.SetWriteContext(&context);
    tess.WritePRC(stream);
    stream.EndSection();
    stream.SetOutput(nullptr);
    return std::vector<std::uint8_t>(plain.data, plain.data + plain.size);
}

bool ReadOurs(const std::vector<std::uint8_t>& bytes, Rk3DTessData& back) {
    RkDeserializationContext context(kVersion);
    RkDeserialization in(bytes.data(), static_cast<std::uint32_t>(bytes.size()), 1);
    in.SetReadContext(&context);
    std::uint32_t code = 0;
    return in.ReadUnsignedInteger(code) != 0 && ReadCompressedTess3D(in, back) == 0;
}

void Ours(benchmark::State& state) {
    const int kind = static_cast<int>(state.range(0));
    const int qp = static_cast<int>(state.range(1));
    const TorusMesh& m = MeshOf(kind, qp);
    state.SetLabel(kMeshNames[kind]);
    const double t = Step(m, qp);
    Rk3DTessData tess;
    Fill(m, tess);
    std::vector<std::uint8_t> bytes;
    std::uint32_t attempts = 0;
    palvex::detail::SetCompressedTessScratchObserver(
        [](const std::uint8_t*, std::uint32_t, std::uint64_t) { readBackStart = Clock::now(); });
    palvex::detail::SetCompressedTessScratchDecodeObserver(
        [](bool) { readBackTime += Clock::now() - readBackStart; });
    readBackTime = {};
    Clock::duration total{};
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        bytes = WriteOurs(tess, t, attempts);
        total += Clock::now() - start;
        benchmark::DoNotOptimize(bytes.data());
    }
    palvex::detail::SetCompressedTessScratchObserver(nullptr);
    palvex::detail::SetCompressedTessScratchDecodeObserver(nullptr);
    if (bytes.empty()) {
        state.SkipWithError("not written compressed");
        return;
    }
    const double triangles = static_cast<double>(m.triangles.size() / 3);
    state.counters["triangles"] = triangles;
    state.counters["bytes_per_triangle"] = bytes.size() / triangles;
    state.counters["bits_per_vertex"] = 8.0 * bytes.size() / (m.points.size() / 3);
    state.counters["zlib_bytes_per_triangle"] = Deflated(bytes) / triangles;
    state.counters["attempts"] = attempts;
    state.counters["readback_share"] =
        std::chrono::duration<double>(readBackTime) / std::chrono::duration<double>(total);
    float lo[3] = {1e30f, 1e30f, 1e30f};
    float hi[3] = {-1e30f, -1e30f, -1e30f};
    for (std::size_t i = 0; i < m.points.size(); ++i) {
        lo[i % 3] = std::min(lo[i % 3], m.points[i]);
        hi[i % 3] = std::max(hi[i % 3], m.points[i]);
    }
    const double diagonal = std::sqrt((hi[0] - lo[0]) * (hi[0] - lo[0]) + (hi[1] - lo[1]) * (hi[1] - lo[1]) +
                                      (hi[2] - lo[2]) * (hi[2] - lo[2]));
    state.counters["own_tolerance"] = std::min(0.01, diagonal / 1000);
    Rk3DTessData back;
    if (ReadOurs(bytes, back)) {
        state.counters["triangles_written"] = TriangleCount(back);
        state.counters["max_error_over_t"] =
            MaxPointError(m, back.Coordinates().data, back.Coordinates().size / 3, t);
        const auto [worst, p999] = NormalErrors(m, back, t);
        state.counters["max_normal_error_over_step"] = worst / GetNormalAngleStep();
        state.counters["p999_normal_error_over_step"] = p999 / GetNormalAngleStep();
    }
    const std::vector<std::uint8_t> plain = WritePlain(tess);
    state.counters["plain172_bytes_per_triangle"] = plain.size() / triangles;
    state.counters["plain172_zlib_bytes_per_triangle"] = Deflated(plain) / triangles;
}

void OursDecode(benchmark::State& state) {
    const int kind = static_cast<int>(state.range(0));
    const int qp = static_cast<int>(state.range(1));
    const TorusMesh& m = MeshOf(kind, qp);
    state.SetLabel(kMeshNames[kind]);
    Rk3DTessData tess;
    Fill(m, tess);
    std::uint32_t attempts = 0;
    const std::vector<std::uint8_t> bytes = WriteOurs(tess, Step(m, qp), attempts);
    for (auto _ : state) {
        Rk3DTessData back;
        benchmark::DoNotOptimize(ReadOurs(bytes, back));
    }
    state.counters["triangles"] = static_cast<double>(m.triangles.size() / 3);
}

// The small-edge collapse alone, at the row's t, on a fresh analysis.
void RunSimplify(benchmark::State& state, const TorusMesh& m, double t) {
    Rk3DTessData tess;
    Fill(m, tess);
    const RkgArray<std::uint32_t> noRemap;
    std::uint32_t holes = 0;
    std::uint32_t left = 0;
    for (auto _ : state) {
        state.PauseTiming();
        SetNormalQuantisationBits(10);
        auto analysis = std::make_unique<PrcMeshAnalysis>();
        if (analysis->Extract(tess, noRemap) != 0) {
            state.SkipWithError("extract failed");
            return;
        }
        XKSmallEdgeSimplicateur simplifier(&t, analysis.get());
        state.ResumeTiming();
        const std::int32_t result = simplifier.Simplify();
        state.PauseTiming();
        if (result != 0) {
            state.SkipWithError("simplify failed");
            return;
        }
        holes = simplifier.holes;
        left = analysis->triangleIndices.size / 3;
        analysis.reset();
        state.ResumeTiming();
    }
    const double triangles = static_cast<double>(m.triangles.size() / 3);
    state.counters["triangles"] = triangles;
    state.counters["removed"] = triangles - left;
    state.counters["holes"] = holes;
}

void Simplify(benchmark::State& state) {
    const int kind = static_cast<int>(state.range(0));
    const int qp = static_cast<int>(state.range(1));
    const TorusMesh& m = MeshOf(kind, qp);
    state.SetLabel(kMeshNames[kind]);
    RunSimplify(state, m, Step(m, qp));
}

void ShortEdges(benchmark::State& state) {
    const double share = static_cast<double>(state.range(0)) / 100;
    const double t = Step(MeshOf(0, 0), 11);
    static std::map<std::int64_t, TorusMesh> meshes;
    auto found = meshes.find(state.range(0));
    if (found == meshes.end()) {
        found = meshes.emplace(state.range(0), ShortEdged(share, t, 5)).first;
    }
    RunSimplify(state, found->second, t);
}

std::unique_ptr<draco::Mesh> DracoMesh(const TorusMesh& m) {
    draco::TriangleSoupMeshBuilder builder;
    const std::size_t faces = m.triangles.size() / 3;
    builder.Start(static_cast<int>(faces));
    const int pos = builder.AddAttribute(draco::GeometryAttribute::POSITION, 3, draco::DT_FLOAT32);
    const int nrm = builder.AddAttribute(draco::GeometryAttribute::NORMAL, 3, draco::DT_FLOAT32);
    for (std::size_t f = 0; f < faces; ++f) {
        const float* p[3];
        const float* n[3];
        for (int k = 0; k < 3; ++k) {
            p[k] = &m.points[3 * m.triangles[3 * f + k]];
            n[k] = &m.normals[3 * m.triangles[3 * f + k]];
        }
        const draco::FaceIndex face(static_cast<std::uint32_t>(f));
        builder.SetAttributeValuesForFace(pos, face, p[0], p[1], p[2]);
        builder.SetAttributeValuesForFace(nrm, face, n[0], n[1], n[2]);
    }
    return builder.Finalize();
}

void Draco(benchmark::State& state) {
    const int kind = static_cast<int>(state.range(0));
    const int qp = static_cast<int>(state.range(1));
    const auto speed = static_cast<int>(state.range(2));
    const TorusMesh& m = MeshOf(kind, qp);
    state.SetLabel(kMeshNames[kind]);
    std::unique_ptr<draco::Mesh> mesh = DracoMesh(m);
    draco::Encoder encoder;
    encoder.SetAttributeQuantization(draco::GeometryAttribute::POSITION, qp);
    encoder.SetAttributeQuantization(draco::GeometryAttribute::NORMAL, 10);
    encoder.SetSpeedOptions(speed, speed);
    draco::EncoderBuffer buffer;
    for (auto _ : state) {
        buffer.Clear();
        if (!encoder.EncodeMeshToBuffer(*mesh, &buffer).ok()) {
            state.SkipWithError("draco encode failed");
            return;
        }
    }
    const double triangles = static_cast<double>(m.triangles.size() / 3);
    state.counters["triangles"] = triangles;
    state.counters["bytes_per_triangle"] = buffer.size() / triangles;
    state.counters["bits_per_vertex"] = 8.0 * buffer.size() / (m.points.size() / 3);
    draco::DecoderBuffer in;
    in.Init(buffer.data(), buffer.size());
    draco::Decoder decoder;
    auto decoded = decoder.DecodeMeshFromBuffer(&in);
    if (decoded.ok()) {
        const draco::PointAttribute* pa = decoded.value()->GetNamedAttribute(draco::GeometryAttribute::POSITION);
        std::vector<float> points;
        for (draco::AttributeValueIndex i(0); i < static_cast<std::uint32_t>(pa->size()); ++i) {
            float p[3];
            pa->GetValue(i, p);
            points.insert(points.end(), p, p + 3);
        }
        state.counters["max_error_over_t"] = MaxPointError(m, points.data(), points.size() / 3, Step(m, qp));
    }
}

void DracoDecode(benchmark::State& state) {
    const int kind = static_cast<int>(state.range(0));
    const int qp = static_cast<int>(state.range(1));
    const TorusMesh& m = MeshOf(kind, qp);
    state.SetLabel(kMeshNames[kind]);
    std::unique_ptr<draco::Mesh> mesh = DracoMesh(m);
    draco::Encoder encoder;
    encoder.SetAttributeQuantization(draco::GeometryAttribute::POSITION, qp);
    encoder.SetAttributeQuantization(draco::GeometryAttribute::NORMAL, 10);
    encoder.SetSpeedOptions(static_cast<int>(state.range(2)), static_cast<int>(state.range(2)));
    draco::EncoderBuffer buffer;
    if (!encoder.EncodeMeshToBuffer(*mesh, &buffer).ok()) {
        state.SkipWithError("draco encode failed");
        return;
    }
    for (auto _ : state) {
        draco::DecoderBuffer in;
        in.Init(buffer.data(), buffer.size());
        draco::Decoder decoder;
        auto decoded = decoder.DecodeMeshFromBuffer(&in);
        benchmark::DoNotOptimize(decoded.ok());
    }
    state.counters["triangles"] = static_cast<double>(m.triangles.size() / 3);
}

void MeshAndQp(benchmark::internal::Benchmark* b) {
    for (int kind = 0; kind < 3; ++kind) {
        for (int qp : {11, 14}) {
            b->Args({kind, qp});
        }
    }
}

// Draco at its default speed (5) and its smallest output (0).
void MeshQpAndSpeed(benchmark::internal::Benchmark* b) {
    for (int kind = 0; kind < 3; ++kind) {
        for (int qp : {11, 14}) {
            for (int speed : {5, 0}) {
                b->Args({kind, qp, speed});
            }
        }
    }
}

}  // namespace

BENCHMARK(Ours)->Apply(MeshAndQp)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(OursDecode)->Apply(MeshAndQp)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(Simplify)->Apply(MeshAndQp)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(ShortEdges)->Arg(0)->Arg(10)->Arg(50)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(Draco)->Apply(MeshQpAndSpeed)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(DracoDecode)->Apply(MeshQpAndSpeed)->Unit(benchmark::kMillisecond)->Iterations(3);
