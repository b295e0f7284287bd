// The compressed 3D tessellation (PRC 173) beside Draco on the same meshes
// at the same quantisation: positions at 12 bits over the mesh's largest box
// extent on both sides (our tolerance t = extent / 2^12, written as the
// parameters' override; Draco's 12-bit position quantisation over the same
// box), normals at 10 bits on both sides, Draco at speed 5 for encode and
// decode.
//
// Meshes, each at about 10^4, 10^5 and 10^6 triangles: a UV sphere (poles
// with fans of ever shorter edges), a noisy terrain (a height field with
// random heights of up to four steps over a smooth swell, normals from the
// noisy triangles) and an irregular mesh (a torus over random samples
// triangulated by the library's Delaunay engine).
//
// Per row: bytes, bits per input vertex, encode and decode time (the best
// of several runs, the heap warm) in ms and in µs per triangle, the largest
// distance of a decoded point to its nearest original over t, the triangles
// decoded, for ours the triangles the writer reported as having no area,
// and the first run's encode and decode in µs per triangle (the heap cold:
// it has held no structure of the row's size yet). Then per
// mesh kind the time ratios ours / Draco and the growth of the cost per
// triangle from 10^4 to 10^6. Run pinned: taskset -c 5 tess_compression_bench
// [largest triangle count, default 10^6 [smallest, default 10^4 [only this
// kind: 0 sphere, 1 terrain, 2 irregular]]].

#include <draco/compression/decode.h>
#include <draco/compression/encode.h>
#include <draco/mesh/triangle_soup_mesh_builder.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

#include "rkgeom/stream/RkgOutputBuffer.h"
#include "rkgeom/stream/RkgOutputSink.h"
#include "streaming/RkDeserialization.h"
#include "streaming/RkDeserializationContext.h"
#include "streaming/RkSerialization.h"
#include "streaming/RkSerializationWriteContext.h"
#include "streaming/TessellationStreaming.h"
#include "serialization/tessellation/RkCompressedTess3DWriting.h"
#include "tessellation/compression/PrcTess3DWriter.h"
#include "tessellation/prc/Rk3DTessData.h"
#include "tessellation/prc/RkBaseTessData.h"
#include "triangulation/engine/BuildDelaunay.h"
#include "triangulation/engine/DelaunayEngine.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr std::uint32_t kVersion = 8227;
constexpr int kPositionBits = 12;
constexpr int kNormalBits = 10;

struct Mesh {
    std::vector<float> points;
    std::vector<float> normals;
    std::vector<std::uint32_t> triangles;
    double extent = 0;
};

void Box(Mesh& m) {
    float lo[3] = {1e30f, 1e30f, 1e30f};
    float hi[3] = {-1e30f, -1e30f, -1e30f};
    for (std::size_t i = 0; i < m.points.size(); ++i) {
        lo[i % 3] = std::min(lo[i % 3], m.points[i]);
        hi[i % 3] = std::max(hi[i % 3], m.points[i]);
    }
    m.extent = std::max({hi[0] - lo[0], hi[1] - lo[1], hi[2] - lo[2]});
}

// Area-weighted normals of the triangles.
void NormalsFromTriangles(Mesh& m) {
    const std::size_t n = m.points.size() / 3;
    std::vector<double> sum(3 * n, 0.0);
    for (std::size_t t = 0; t < m.triangles.size(); t += 3) {
        const float* a = &m.points[3 * m.triangles[t]];
        const float* b = &m.points[3 * m.triangles[t + 1]];
        const float* c = &m.points[3 * m.triangles[t + 2]];
        const double e1[3] = {double{b[0]} - a[0], double{b[1]} - a[1], double{b[2]} - a[2]};
        const double e2[3] = {double{c[0]} - a[0], double{c[1]} - a[1], double{c[2]} - a[2]};
        const double x[3] = {e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2],
                             e1[0] * e2[1] - e1[1] * e2[0]};
        for (int k = 0; k < 3; ++k) {
            for (int d = 0; d < 3; ++d) {
                sum[3 * m.triangles[t + k] + d] += x[d];
            }
        }
    }
    m.normals.assign(3 * n, 0.0f);
    for (std::size_t i = 0; i < n; ++i) {
        const double l = std::sqrt(sum[3 * i] * sum[3 * i] + sum[3 * i + 1] * sum[3 * i + 1] +
                                   sum[3 * i + 2] * sum[3 * i + 2]);
        for (int d = 0; d < 3; ++d) {
            m.normals[3 * i + d] = l > 0 ? static_cast<float>(sum[3 * i + d] / l) : (d == 2 ? 1.0f : 0.0f);
        }
    }
}

// A UV sphere of radius 10: rings of 2r points between two poles, about
// 4 r^2 triangles.
Mesh Sphere(std::uint32_t triangles) {
    const auto r = static_cast<std::uint32_t>(std::sqrt(triangles / 4.0)) + 1;
    const std::uint32_t s = 2 * r;
    Mesh m;
    const auto add = [&](double theta, double phi) {
        const double n[3] = {std::sin(theta) * std::cos(phi), std::sin(theta) * std::sin(phi), std::cos(theta)};
        for (double c : n) {
            m.points.push_back(static_cast<float>(10 * c));
            m.normals.push_back(static_cast<float>(c));
        }
    };
    add(0, 0);
    for (std::uint32_t i = 1; i < r; ++i) {
        for (std::uint32_t j = 0; j < s; ++j) {
            add(kPi * i / r, 2 * kPi * j / s);
        }
    }
    add(kPi, 0);
    const std::uint32_t south = 1 + (r - 1) * s;
    const auto at = [&](std::uint32_t i, std::uint32_t j) { return 1 + (i - 1) * s + j % s; };
    for (std::uint32_t j = 0; j < s; ++j) {
        m.triangles.insert(m.triangles.end(), {0, at(1, j), at(1, j + 1)});
        m.triangles.insert(m.triangles.end(), {south, at(r - 1, j + 1), at(r - 1, j)});
    }
    for (std::uint32_t i = 1; i + 1 < r; ++i) {
        for (std::uint32_t j = 0; j < s; ++j) {
            m.triangles.insert(m.triangles.end(), {at(i, j), at(i + 1, j), at(i + 1, j + 1)});
            m.triangles.insert(m.triangles.end(), {at(i, j), at(i + 1, j + 1), at(i, j + 1)});
        }
    }
    Box(m);
    return m;
}

// A height field of 100 x 100 units: a smooth swell plus random heights of
// up to four quantisation steps of the largest extent.
Mesh Terrain(std::uint32_t triangles) {
    const auto n = static_cast<std::uint32_t>(std::sqrt(triangles / 2.0)) + 1;
    std::mt19937 rng(3);
    std::uniform_real_distribution<double> noise(-1.0, 1.0);
    const double step = 100.0 / std::ldexp(1.0, kPositionBits);
    Mesh m;
    for (std::uint32_t j = 0; j < n; ++j) {
        for (std::uint32_t i = 0; i < n; ++i) {
            const double x = 100.0 * i / (n - 1);
            const double y = 100.0 * j / (n - 1);
            const double z = 8 * std::sin(x / 13) * std::cos(y / 17) + 4 * step * noise(rng);
            m.points.insert(m.points.end(), {static_cast<float>(x), static_cast<float>(y), static_cast<float>(z)});
        }
    }
    for (std::uint32_t j = 0; j + 1 < n; ++j) {
        for (std::uint32_t i = 0; i + 1 < n; ++i) {
            const std::uint32_t a = j * n + i;
            m.triangles.insert(m.triangles.end(), {a, a + 1, a + n + 1, a, a + n + 1, a + n});
        }
    }
    NormalsFromTriangles(m);
    Box(m);
    return m;
}

// A torus (radii 10 and 3) over random samples of its parameter square,
// periodic both ways: the Delaunay triangulation of the samples and their
// copies within a margin, keeping the triangles whose centroid lies in the
// square.
Mesh Irregular(std::uint32_t triangles) {
    const std::uint32_t n = triangles / 2;
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    std::vector<std::array<float, 2>> uv(n);
    Mesh m;
    for (auto& p : uv) {
        p = {static_cast<float>(unit(rng)), static_cast<float>(unit(rng))};
        const double a = 2 * kPi * p[0];
        const double b = 2 * kPi * p[1];
        const double ring = 10 + 3 * std::cos(b);
        m.points.insert(m.points.end(), {static_cast<float>(ring * std::cos(a)),
                                         static_cast<float>(ring * std::sin(a)), static_cast<float>(3 * std::sin(b))});
        m.normals.insert(m.normals.end(), {static_cast<float>(std::cos(b) * std::cos(a)),
                                           static_cast<float>(std::cos(b) * std::sin(a)),
                                           static_cast<float>(std::sin(b))});
    }
    const double margin = std::min(0.2, 10.0 / std::sqrt(static_cast<double>(n)));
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
                if (u < -margin || u > 1 + margin || v < -margin || v > 1 + margin) {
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
    Box(m);
    return m;
}

// The mesh as one face of a PRC 3D tessellation, one normal per point.
void Fill(const Mesh& m, Rk3DTessData& tess) {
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

// The largest distance of a decoded point to its nearest original, over t:
// originals on a grid of cells of 2t, searched in the 27 cells around.
double MaxPointError(const Mesh& m, const float* decoded, std::size_t count, double t) {
    const double cell = 2 * t;
    const auto key = [&](const float* p, int dx, int dy, int dz) {
        const auto c = [&](float v, int d) {
            return static_cast<std::uint64_t>(static_cast<std::int64_t>(std::floor(v / cell)) + d + (1 << 20)) &
                   0x1FFFFF;
        };
        return c(p[0], dx) << 42 | c(p[1], dy) << 21 | c(p[2], dz);
    };
    std::unordered_map<std::uint64_t, std::vector<std::uint32_t>> cells;
    for (std::uint32_t i = 0; i < m.points.size() / 3; ++i) {
        cells[key(&m.points[3 * i], 0, 0, 0)].push_back(i);
    }
    double worst = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const float* p = decoded + 3 * i;
        double best2 = 1e300;
        for (int dx = -1; dx <= 1; ++dx) {
            for (int dy = -1; dy <= 1; ++dy) {
                for (int dz = -1; dz <= 1; ++dz) {
                    const auto found = cells.find(key(p, dx, dy, dz));
                    if (found == cells.end()) {
                        continue;
                    }
                    for (std::uint32_t j : found->second) {
                        double d2 = 0;
                        for (int k = 0; k < 3; ++k) {
                            const double d = double{p[k]} - m.points[3 * j + k];
                            d2 += d * d;
                        }
                        best2 = std::min(best2, d2);
                    }
                }
            }
        }
        if (best2 == 1e300) {
            return 1e9;
        }
        worst = std::max(worst, std::sqrt(best2));
    }
    return worst / t;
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

using Clock = std::chrono::steady_clock;

struct Timing {
    double best = 0;
    double first = 0;
};

// The best and the first of `runs` timings of f, in seconds; `untimed` runs
// before each timing (freeing the last run's result is no part of a decode).
Timing Best(int runs, const std::function<void()>& f, const std::function<void()>& untimed = [] {}) {
    Timing timing{1e300, 0};
    for (int i = 0; i < runs; ++i) {
        untimed();
        const Clock::time_point start = Clock::now();
        f();
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        timing.best = std::min(timing.best, seconds);
        if (i == 0) {
            timing.first = seconds;
        }
    }
    return timing;
}

struct Row {
    std::size_t bytes = 0;
    double encode = 0;
    double decode = 0;
    double coldEncode = 0;
    double coldDecode = 0;
    double error = 0;
    std::uint32_t trianglesOut = 0;
    std::uint32_t degenerate = 0;
};

Row Ours(const Mesh& m, double t, int runs) {
    Rk3DTessData tess;
    Fill(m, tess);
    Row row;
    std::vector<std::uint8_t> bytes;
    const Timing encode = Best(runs, [&] {
        RkSerializationWriteContext context(kVersion);
        RkgArray<std::uint8_t> out;
        RkgMemoryOutputSink sink{out};
        RkgOutputBuffer buffer(&sink, 0, 0);
        RkSerialization stream;
        stream.SetOutput(&buffer);
        stream.SetWriteContext(&context);
        double override = t;
        CompressedTessParameters p;
        p.toleranceOverride = &override;
        p.creaseAngle = &tess.creaseAngle;
        p.degenerateTriangles = &row.degenerate;
        const bool ok = WriteCompressedTess3D(stream, tess, p) == 1;
        stream.EndSection();
        stream.SetOutput(nullptr);
        bytes = ok ? std::vector<std::uint8_t>(out.data, out.data + out.size) : std::vector<std::uint8_t>{};
    });
    row.encode = encode.best;
    row.coldEncode = encode.first;
    row.bytes = bytes.size();
    if (bytes.empty()) {
        return row;
    }
    std::unique_ptr<Rk3DTessData> back;
    bool read = false;
    const Timing decode = Best(
        runs,
        [&] {
            RkDeserializationContext context(kVersion);
            RkDeserialization in(bytes.data(), static_cast<std::uint32_t>(bytes.size()), 1);
            in.SetReadContext(&context);
            std::uint32_t code = 0;
            read = in.ReadUnsignedInteger(code) != 0 && ReadCompressedTess3D(in, *back) == 0;
        },
        [&] { back = std::make_unique<Rk3DTessData>(); });
    row.decode = decode.best;
    row.coldDecode = decode.first;
    if (read) {
        row.trianglesOut = TriangleCount(*back);
        row.error = MaxPointError(m, back->Coordinates().data, back->Coordinates().size / 3, t);
    }
    return row;
}

std::unique_ptr<draco::Mesh> DracoMesh(const Mesh& m) {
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

Row Draco(const Mesh& m, double t, int runs) {
    std::unique_ptr<draco::Mesh> mesh = DracoMesh(m);
    draco::Encoder encoder;
    encoder.SetAttributeQuantization(draco::GeometryAttribute::POSITION, kPositionBits);
    encoder.SetAttributeQuantization(draco::GeometryAttribute::NORMAL, kNormalBits);
    encoder.SetSpeedOptions(5, 5);
    draco::EncoderBuffer buffer;
    Row row;
    bool ok = true;
    const Timing encode = Best(runs, [&] {
        buffer.Clear();
        ok = encoder.EncodeMeshToBuffer(*mesh, &buffer).ok();
    });
    row.encode = encode.best;
    row.coldEncode = encode.first;
    if (!ok) {
        return row;
    }
    row.bytes = buffer.size();
    std::unique_ptr<draco::Mesh> decoded;
    const Timing decode = Best(
        runs,
        [&] {
            draco::DecoderBuffer in;
            in.Init(buffer.data(), buffer.size());
            draco::Decoder decoder;
            auto result = decoder.DecodeMeshFromBuffer(&in);
            decoded = result.ok() ? std::move(result).value() : nullptr;
        },
        [&] { decoded.reset(); });
    row.decode = decode.best;
    row.coldDecode = decode.first;
    if (decoded != nullptr) {
        row.trianglesOut = decoded->num_faces();
        const draco::PointAttribute* pa = decoded->GetNamedAttribute(draco::GeometryAttribute::POSITION);
        std::vector<float> points;
        points.reserve(3 * pa->size());
        for (draco::AttributeValueIndex i(0); i < static_cast<std::uint32_t>(pa->size()); ++i) {
            float p[3];
            pa->GetValue(i, p);
            points.insert(points.end(), p, p + 3);
        }
        row.error = MaxPointError(m, points.data(), points.size() / 3, t);
    }
    return row;
}

void Print(const char* kind, const char* coder, const Mesh& m, const Row& r) {
    const double triangles = static_cast<double>(m.triangles.size() / 3);
    const double vertices = static_cast<double>(m.points.size() / 3);
    std::printf("%-9s %8.0f %-5s %10zu %7.2f %9.1f %9.1f %7.3f %7.3f %6.3f %8u %6u %7.3f %7.3f\n", kind, triangles,
                coder, r.bytes, 8.0 * r.bytes / vertices, 1e3 * r.encode, 1e3 * r.decode, 1e6 * r.encode / triangles,
                1e6 * r.decode / triangles, r.error, r.trianglesOut, r.degenerate, 1e6 * r.coldEncode / triangles,
                1e6 * r.coldDecode / triangles);
}

// A whole number from `least` to `most`, or -1.
long NumberArgument(const char* text, long least, long most) {
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    return end != text && *end == '\0' && value >= least && value <= most ? value : -1;
}

}  // namespace

// Arguments: the largest and smallest triangle counts, then one mesh kind
// (0 sphere, 1 terrain, 2 irregular); the meshes are never empty.
int main(int argc, char** argv) {
    const long largest = argc > 1 ? NumberArgument(argv[1], 1, 100000000) : 1000000;
    const long smallest = argc > 2 ? NumberArgument(argv[2], 1, 100000000) : 10000;
    const int onlyKind = argc > 3 ? static_cast<int>(NumberArgument(argv[3], 0, 2)) : -1;
    if (argc > 4 || largest < 0 || smallest < 0 || smallest > largest || (argc > 3 && onlyKind < 0)) {
        std::fprintf(stderr, "usage: %s [largest triangles [smallest triangles [kind 0-2]]]\n", argv[0]);
        return 2;
    }
    const char* kinds[] = {"sphere", "terrain", "irregular"};
    std::printf("%-9s %8s %-5s %10s %7s %9s %9s %7s %7s %6s %8s %6s %7s %7s\n", "mesh", "tri", "coder", "bytes",
                "bits/v", "enc ms", "dec ms", "enc us", "dec us", "err/t", "tri out", "degen", "enc1 us", "dec1 us");
    std::string summary;
    for (int kind = 0; kind < 3; ++kind) {
        if (onlyKind >= 0 && kind != onlyKind) {
            continue;
        }
        double first[4] = {0, 0, 0, 0};
        double last[4] = {0, 0, 0, 0};
        for (std::uint32_t n = static_cast<std::uint32_t>(smallest); n <= largest; n *= 10) {
            const Mesh m = kind == 0 ? Sphere(n) : kind == 1 ? Terrain(n) : Irregular(n);
            const double t = m.extent / std::ldexp(1.0, kPositionBits);
            const int runs = n >= 1000000 ? 3 : n >= 100000 ? 5 : 15;
            const Row ours = Ours(m, t, runs);
            const Row draco = Draco(m, t, runs);
            Print(kinds[kind], "ours", m, ours);
            Print(kinds[kind], "draco", m, draco);
            const double triangles = static_cast<double>(m.triangles.size() / 3);
            const double per[4] = {ours.encode / triangles, ours.decode / triangles, draco.encode / triangles,
                                   draco.decode / triangles};
            std::copy(per, per + 4, n == smallest ? first : last);
            char line[256];
            std::snprintf(line, sizeof line,
                          "%-9s %8.0f  ours/draco: encode %5.2fx decode %5.2fx bytes %5.2fx  bits/v %6.2f vs %6.2f\n",
                          kinds[kind], triangles, ours.encode / draco.encode, ours.decode / draco.decode,
                          static_cast<double>(ours.bytes) / static_cast<double>(draco.bytes),
                          8.0 * ours.bytes / (m.points.size() / 3), 8.0 * draco.bytes / (m.points.size() / 3));
            summary += line;
        }
        if (last[0] > 0 && first[0] > 0) {
            char line[256];
            std::snprintf(line, sizeof line,
                          "%-9s growth per triangle 10^4 -> largest: ours encode %4.2fx decode %4.2fx, draco "
                          "encode %4.2fx decode %4.2fx\n",
                          kinds[kind], last[0] / first[0], last[1] / first[1], last[2] / first[2],
                          last[3] / first[3]);
            summary += line;
        }
    }
    std::printf("\n%s", summary.c_str());
    return 0;
}
