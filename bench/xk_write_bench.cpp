// The compressed body writer's codings.
//
// Hermite fits (FitHermitePoints at A = t / 2, E = t / 200, t = 0.01) of a
// 100-turn helix (radius 10, pitch 1), a degree-7 B-spline with a near-cusp
// (two poles 1e-3 apart where the polygon doubles back) and a long ellipse
// arc (radii 1000 and 1 over 170 degrees): time per fit, nodes, and the
// depth of the bisection (log2 of the curve's span over the smallest node
// gap in parameter), then the coding of the same curves into a quantised
// Hermite record (MakeXKCurve) with its bits.
//
// The value codings: WriteXKPoint, WriteQuantizedDouble and
// WriteNumberOfBitsThenUnsignedInteger over 4096 values each, beside the
// reads of the same bits (ReadXKPoint, ReadQuantizedDouble,
// ReadNumberOfBitsThenUnsignedInteger): Mbit/s in the "Mbit" rate.
//
// Then WriteBrepData of an n x n grid of analytic plane faces of unit
// squares sharing their edges (n^2 = 10^4; numbered outside the timing, as
// the conversion would): time and bits per face; and of the body of the
// two bicubic patches of brep_compressed.prc (encoded once): the same.
//
// B-spline faces: EncodeSurface and RebuildEncodedBSplineSurface of a
// 100 x 100 bicubic net (a smooth wave over [0, 10]^2, non-uniform knots,
// t = 0.01): time per surface, and the bits of its B-spline data per
// control point.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "base/util/RkXKTolerances.h"
#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgAxis2Placement.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/curves/RkgBSplineCurve.h"
#include "rkgeom/curves/RkgConic.h"
#include "rkgeom/curves/RkgWindingCurve.h"
#include "rkgeom/stream/RkgOutputBuffer.h"
#include "rkgeom/stream/RkgOutputSink.h"
#include "streaming/RkSerialization.h"
#include "streaming/RkSerializationWriteContext.h"
#include "streaming/RkXKDeserialization.h"
#include "streaming/RkXKSerialization.h"
#include "streaming/RkDeserialization.h"
#include "streaming/RkDeserializationContext.h"
#include "base/attributes/RkAttributeAccess.h"
#include "base/util/RkMapPtrToPtr.h"
#include "rkgeom/curves/RkgLine.h"
#include "rkgeom/surfaces/RkgElementarySurface.h"
#include "serialization/compressed/core/RkXKTopology.h"
#include "rkgeom/surfaces/RkgBSplineSurface.h"
#include "serialization/compressed/faces/RkXKBSplineCoding.h"
#include "serialization/compressed/faces/RkXKFaces.h"
#include "serialization/compressed/streams/RkXKBrepDataWriter.h"
#include "serialization/compressed/streams/RkXKVertexEdgeCreation.h"
#include "topology/RkBrepData.h"
#include "topology/RkCoEdge.h"
#include "topology/RkConnex.h"
#include "topology/RkEdge.h"
#include "topology/RkFace.h"
#include "topology/RkLoop.h"
#include "topology/RkShell.h"
#include "topology/RkTopoContext.h"
#include "topology/RkVertex.h"
#include "serialization/compressed/curves/RkXKCurveCoding.h"
#include "serialization/compressed/curves/RkXKHermiteFit.h"
#include "serialization/compressed/XKBodyWrites.h"

namespace {

// A memory serialization whose section ends on Bytes().
using Sink = xktest::MemoryWrite;

using CurvePtr = RkgCountedPtr<RkgCurve>;

// Shared by the fits, the value codings, the plane grid's topology context and the surface
// codings. BM_WriteBrepDataPatchBody works at 1e-4 instead, so the rows that depend on the
// tolerance state set it themselves before coding anything.
constexpr double kTolerance = 0.01;

CurvePtr Helix() {
    CurvePtr helix;
    MakeWindingCurve(Point3(0, 0, 0), Point3(0, 0, 1), Point3(10, 0, 0), 1.0, 10.0, 1, 100.0, helix);
    return helix;
}

// The fourth and fifth poles, (3, 2, 0) and (3.001, 2, 0), are the close pair. The polygon runs
// out in +x up to them and comes back in -x after them, so the curve turns sharply there and
// forces the fit to bisect deeply around one spot.
CurvePtr NearCusp() {
    RkgArray<Point3> poles;
    for (const Point3& p : {Point3(0, 0, 0), Point3(1, 1, 0), Point3(2, 1.5, 0), Point3(3, 2, 0),
                            Point3(3.001, 2, 0), Point3(2, 2.5, 0), Point3(1, 3, 1), Point3(0, 4, 1), Point3(-1, 4, 2),
                            Point3(-2, 3, 2)}) {
        poles.Append(p);
    }
    RkgArray<double> knots;
    RkgArray<std::uint32_t> multiplicities;
    const std::uint32_t degree = 7;
    // A clamped spline with simple interior knots has poles - degree spans, so at least degree + 1
    // poles are needed. Here 10 - 7 = 3 spans give the knots 0, 1, 2, 3.
    const std::uint32_t spans = poles.size - degree;
    for (std::uint32_t i = 0; i <= spans; ++i) {
        knots.Append(static_cast<double>(i));
        // End knots repeated degree + 1 times clamp the curve to its first and last pole. The
        // multiplicities 8, 1, 1, 8 sum to 18 = 10 poles + degree 7 + 1, the count a B-spline
        // requires; changing the pole list keeps this balance, since spans follows from it.
        multiplicities.Append(i == 0 || i == spans ? degree + 1 : 1);
    }
    CurvePtr spline;
    MakeBSplineCurve(poles, nullptr, knots, multiplicities, degree, 3, 0, spline);
    return spline;
}

CurvePtr LongEllipse() {
    RkgAxis2Placement frame;
    frame.Initialize(Point3(0, 0, 0), Point3(1, 0, 0), Point3(0, 0, 1), 1);
    CurvePtr ellipse;
    MakeEllipse(frame, 1000.0, 1.0, ellipse);
    // The ellipse is trimmed in its own parameter, the angle in degrees. With radii 1000 and 1,
    // nearly all of the curvature sits at the ends of the long axis, so even nodes would not serve
    // and the fit has to refine locally.
    ellipse->SetInterval(Interval(0.0, 170.0));
    return ellipse;
}

// log2 of the span over the smallest parameter gap between nodes.
double Depth(const RkgCurve& curve, const RkgArray<Point3>& points) {
    // The fit hands back points without parameters, so each node is projected onto the curve again
    // to recover its parameter.
    const Interval range = curve.GetInterval();
    std::vector<double> parameters;
    RkgArray<CurveProjectionResult> feet;
    const double tolerance = 1e-9;
    for (std::uint32_t i = 0; i < points.size; ++i) {
        // A node whose projection fails or finds no foot is left out. The gap across it then looks
        // wider, so a lost node can lower the reported depth but not raise it.
        if (curve.ProjectPoint(range, points.data[i], 0, nullptr, &tolerance, 1, feet) == 0 && feet.size > 0) {
            parameters.push_back(feet.data[0].parameter);
        }
    }
    // Only neighbours are compared below, which finds the smallest gap only in a sorted list.
    std::sort(parameters.begin(), parameters.end());
    // Starting from the whole span gives depth log2(1) = 0 when fewer than two distinct parameters
    // were found.
    double gap = range.max - range.min;
    for (std::size_t i = 1; i < parameters.size(); ++i) {
        // Equal parameters are passed over: a gap of zero would make the division below infinite.
        // A smallest gap of 1/64 of the span gives log2(64) = 6.
        if (parameters[i] > parameters[i - 1]) {
            gap = std::min(gap, parameters[i] - parameters[i - 1]);
        }
    }
    // Nodes sit on the dyadic grid of the span: the rounded log is the depth.
    return std::round(std::log2((range.max - range.min) / gap));
}

void FitRow(benchmark::State& state, const CurvePtr& curve) {
    SetXKToleranceState(kTolerance);
    // With kTolerance at 0.01 these come to 0.005 for acceptance and 0.00005 for evaluation.
    const double accept = kTolerance / 2.0;
    const double evaluation = kTolerance / 200.0;
    RkgArray<Point3> points;
    RkgArray<Point3> tangents;
    for (auto _ : state) {
        // The arrays live outside the loop so that the last fit remains for the counters. They are
        // emptied each round so that the nodes of one round do not add to those of the next.
        points.Clear();
        tangents.Clear();
        // FitHermitePoints reports success as 0, unlike MakeXKCurve in CodeRow, which reports it
        // as true. After SkipWithError the function has to leave the loop, and no counters are
        // set.
        if (FitHermitePoints(*curve, 0, &accept, &evaluation, points, tangents, nullptr) != 0) {
            state.SkipWithError("fit failed");
            return;
        }
        benchmark::DoNotOptimize(points.data);
    }
    // Taken after the timed loop, so the projections made by Depth cost the row nothing. Each
    // round fits the same curve, so the last result stands for them all.
    state.counters["nodes"] = points.size;
    state.counters["depth"] = Depth(*curve, points);
}

void BM_FitHermiteHelix100Turns(benchmark::State& state) { FitRow(state, Helix()); }
void BM_FitHermiteDegree7NearCusp(benchmark::State& state) { FitRow(state, NearCusp()); }
void BM_FitHermiteLongEllipseArc(benchmark::State& state) { FitRow(state, LongEllipse()); }
BENCHMARK(BM_FitHermiteHelix100Turns)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FitHermiteDegree7NearCusp)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FitHermiteLongEllipseArc)->Unit(benchmark::kMicrosecond);

// The whole general coding: fit, quantisation and the record's bits.
void CodeRow(benchmark::State& state, const CurvePtr& curve) {
    SetXKToleranceState(kTolerance);
    Point3 start, end;
    // The same two end points go to MakeXKCurve and later to Write. The record is coded relative
    // to the ends it is given, so both calls must receive the same pair.
    curve->GetEndPoints(start, end);
    RkXKCurvePtr coded;
    for (auto _ : state) {
        if (!MakeXKCurve(nullptr, nullptr, 0, 0, curve.GetPointer(), start, end, coded)) {
            state.SkipWithError("coding failed");
            return;
        }
        benchmark::DoNotOptimize(coded.GetPointer());
    }
    // The last coded curve is written once, outside the timing: the row times the making of the
    // record, and the writing only supplies the size.
    Sink sink;
    coded->Write(sink.xk(), nullptr, start, end);
    const std::vector<std::uint8_t> bytes = sink.Bytes();
    // MakeXKCurve chooses the kind of record. If it settles on something other than a Hermite
    // curve the cast yields null and the row shows 0 nodes, which tells that its time is not that
    // of a Hermite coding.
    const auto* hermite = dynamic_cast<const RkXKBSplineHermiteCurve*>(coded.GetPointer());
    state.counters["nodes"] = hermite != nullptr ? hermite->tangents.size : 0;
    // Counted in whole bytes, so the figure is a multiple of 8 and can exceed the bits really used
    // by up to 7.
    state.counters["bits"] = static_cast<double>(bytes.size()) * 8;
}

void BM_CodeHermiteHelix100Turns(benchmark::State& state) { CodeRow(state, Helix()); }
void BM_CodeHermiteDegree7NearCusp(benchmark::State& state) { CodeRow(state, NearCusp()); }
void BM_CodeHermiteLongEllipseArc(benchmark::State& state) { CodeRow(state, LongEllipse()); }
BENCHMARK(BM_CodeHermiteHelix100Turns)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CodeHermiteDegree7NearCusp)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CodeHermiteLongEllipseArc)->Unit(benchmark::kMicrosecond);


// ------------------------------------------------------------ value codings

constexpr std::uint32_t kValues = 4096;

// Points of a 10 x 10 x 10 box on the grid t / 100 (t = 0.01): widths of 15
// to 18 bits, as a part's vertices have.
std::vector<Point3> GridPoints() {
    std::vector<Point3> points;
    // A fixed seed makes each run draw the same sequence, so the widths written do not change from
    // run to run.
    std::uint32_t seed = 12345;
    const auto next = [&seed]() {
        // Unsigned arithmetic wraps modulo 2^32, which the generator relies on; a signed seed
        // would overflow.
        seed = seed * 1103515245u + 12345u;
        // The low 8 bits are dropped because they repeat with a short period in a generator of
        // this kind. The remainder 0 to 200000 is shifted to -100000 to 100000: a remainder of
        // 150000 becomes 50000, and times 1e-4 the coordinate 5.0.
        return static_cast<double>((seed >> 8) % 200001) - 100000.0;
    };
    for (std::uint32_t i = 0; i < kValues; ++i) {
        points.emplace_back(next() * 1e-4, next() * 1e-4, next() * 1e-4);
    }
    return points;
}

// Write is called as write(xk, i) for i from 0 to kValues - 1 and must append the coding of value
// i.
template <class Write>
void WriteRow(benchmark::State& state, Write write) {
    SetXKToleranceState(kTolerance);
    std::uint64_t bits = 0;
    for (auto _ : state) {
        // A new sink each round starts from an empty stream. Its construction and the closing of
        // its section by Bytes() fall within the timing, spread over the 4096 values.
        Sink sink;
        for (std::uint32_t i = 0; i < kValues; ++i) {
            write(sink.stream.XKSerialization(), i);
        }
        const std::vector<std::uint8_t> bytes = sink.Bytes();
        // Summed over all rounds, because a kIsRate counter divides the total by the elapsed time
        // of the whole run. Storing the bits of a single round would make the rate shrink as the
        // iterations grow.
        bits += bytes.size() * 8;
        benchmark::DoNotOptimize(bytes.data());
    }
    state.counters["Mbit"] = benchmark::Counter(static_cast<double>(bits) / 1e6, benchmark::Counter::kIsRate);
}

// Read must mirror Write exactly, in kind, width and step: the stream has no marks between values,
// so one mismatch shifts each value after it. Read returns 0 on failure.
template <class Write, class Read>
void ReadRow(benchmark::State& state, Write write, Read read) {
    SetXKToleranceState(kTolerance);
    Sink sink;
    // The stream is written once before the loop, so only reading is timed, and each round reads
    // the same bytes.
    for (std::uint32_t i = 0; i < kValues; ++i) {
        write(sink.stream.XKSerialization(), i);
    }
    std::vector<std::uint8_t> bytes = sink.Bytes();
    std::uint64_t bits = 0;
    for (auto _ : state) {
        RkDeserializationContext context(8227);
        // A stream is consumed as it is read, so each round sets up a new one at the first bit.
        // The bytes are owned by the vector above, which outlives them all.
        RkDeserialization stream(bytes.data(), static_cast<std::uint32_t>(bytes.size()), 1);
        stream.SetReadContext(&context);
        for (std::uint32_t i = 0; i < kValues; ++i) {
            if (read(stream.XKDeserialization()) == 0) {
                state.SkipWithError("read failed");
                return;
            }
        }
        bits += bytes.size() * 8;
    }
    state.counters["Mbit"] = benchmark::Counter(static_cast<double>(bits) / 1e6, benchmark::Counter::kIsRate);
}

const std::vector<Point3>& Points() {
    // Built on the first call and kept, so later calls cost a check and a reference. The write
    // rows call this for each value, inside their timing.
    static const std::vector<Point3> points = GridPoints();
    return points;
}

void PointWrite(RkXKSerialization& xk, std::uint32_t i) { WriteXKPoint(xk, Points()[i]); }
// The x values reach 100000 steps of 1e-4, which 17 bits and a sign can hold, within the 19 passed
// here. BM_ReadQuantizedDouble must pass the same width and step, though its reader takes them in
// the other order.
void DoubleWrite(RkXKSerialization& xk, std::uint32_t i) { WriteQuantizedDouble(xk, Points()[i].x, 1e-4, 19); }
// The product is taken first, modulo 2^32, then shifted, leaving values below 2^20. Index 0 gives
// 0, index 1 gives 648055 and index 2 gives 247535, so successive values jump about instead of
// growing slowly in width.
void CountWrite(RkXKSerialization& xk, std::uint32_t i) { WriteNumberOfBitsThenUnsignedInteger(xk, i * 2654435761u >> 12); }

void BM_WriteXKPoint(benchmark::State& state) { WriteRow(state, PointWrite); }
void BM_ReadXKPoint(benchmark::State& state) {
    ReadRow(state, PointWrite, [](RkXKDeserialization& xk) {
        Point3 p;
        return ReadXKPoint(xk, p);
    });
}
void BM_WriteQuantizedDouble(benchmark::State& state) { WriteRow(state, DoubleWrite); }
void BM_ReadQuantizedDouble(benchmark::State& state) {
    ReadRow(state, DoubleWrite, [](RkXKDeserialization& xk) {
        double v = 0;
        return ReadQuantizedDouble(xk, 19, 1e-4, v);
    });
}
void BM_WriteNumberOfBitsThenUnsignedInteger(benchmark::State& state) { WriteRow(state, CountWrite); }
void BM_ReadNumberOfBitsThenUnsignedInteger(benchmark::State& state) {
    ReadRow(state, CountWrite, [](RkXKDeserialization& xk) {
        std::uint32_t v = 0;
        return ReadNumberOfBitsThenUnsignedInteger(xk, v);
    });
}
BENCHMARK(BM_WriteXKPoint)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ReadXKPoint)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WriteQuantizedDouble)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ReadQuantizedDouble)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WriteNumberOfBitsThenUnsignedInteger)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ReadNumberOfBitsThenUnsignedInteger)->Unit(benchmark::kMicrosecond);

// ------------------------------------------------------------ bodies

// n x n unit squares in z = 0, their edges shared, each face an analytic
// plane of normal z, in one open shell.
struct PlaneGrid {
    // Builds from the bottom up: vertices, then edges over them, then for each square a loop of
    // four coedges and its face. All faces refer to the one plane surface, so the grid's size lies
    // in its topology. For n = 100 there are 10201 vertices, 20200 edges and 10000 faces.
    explicit PlaneGrid(std::uint32_t n) {
        RkgAxis2Placement frame;
        frame.Initialize(Point3(0, 0, 0), Point3(1, 0, 0), Point3(0, 1, 0), 0);
        RkgCountedPtr<RkgSurface> plane;
        MakePlane(frame, plane);
        std::vector<RkgCountedPtr<RkVertex>> vertices;
        for (std::uint32_t j = 0; j <= n; ++j) {
            for (std::uint32_t i = 0; i <= n; ++i) {
                vertices.emplace_back(new RkUniqueVertex(Point3(i, j, 0), 1e-6));
            }
        }
        // Vertices are stored row by row, n + 1 to a row, matching the loops above.
        const auto vertex = [&](std::uint32_t i, std::uint32_t j) { return vertices[j * (n + 1) + i]; };
        const auto line = [](const RkgCountedPtr<RkVertex>& a, const RkgCountedPtr<RkVertex>& b) {
            Point3 p, q;
            a->Point(p);
            b->Point(q);
            RkgCountedPtr<RkgCurve> curve;
            MakeLineSegment(p, q, 3, curve);
            return RkgCountedPtr<RkEdge>(new RkEdge(a, b, curve.GetPointer(), curve->GetInterval(), 1e-6));
        };
        // Horizontal edges (i, j)-(i+1, j) and vertical ones (i, j)-(i, j+1).
        std::vector<RkgCountedPtr<RkEdge>> across((n + 1) * n), up((n + 1) * n);
        for (std::uint32_t j = 0; j <= n; ++j) {
            for (std::uint32_t i = 0; i < n; ++i) {
                across[j * n + i] = line(vertex(i, j), vertex(i + 1, j));
                up[j * n + i] = line(vertex(j, i), vertex(j, i + 1));
            }
        }
        // Holds the first coedge made on each edge, so that the second one can be linked to it.
        // The pointers are plain ones; the coedges stay alive through the loops that take them.
        std::vector<RkCoEdge*> firstUse(2 * (n + 1) * n, nullptr);
        RkgCountedPtr<RkShell> shell(new RkShell(0));
        for (std::uint32_t j = 0; j < n; ++j) {
            for (std::uint32_t i = 0; i < n; ++i) {
                RkgCountedPtr<RkLoop> loop(new RkLoop(1));
                // In the order bottom, right, top, left, which walks round the square.
                const RkgCountedPtr<RkEdge> edges[4] = {across[j * n + i], up[(i + 1) * n + j], across[(j + 1) * n + i],
                                                        up[i * n + j]};
                // One number per edge, with the up edges placed after the (n + 1) * n across
                // edges. With n = 2, face (0, 0) has keys 0, 8, 2, 6, and the left edge of face
                // (1, 0) is 6 + 1 * 2 + 0 = 8 again, the shared one. These indices must stay in
                // step with those of edges.
                const std::uint32_t keys[4] = {j * n + i, (n + 1) * n + (i + 1) * n + j, (j + 1) * n + i,
                                               (n + 1) * n + i * n + j};
                // The top and left edges are stored in +x and +y and so run against the loop. The
                // result is counter-clockwise seen from +z, agreeing with the normal, and the two
                // faces at a shared edge use it in opposite directions.
                const std::uint8_t along[4] = {1, 1, 0, 0};
                for (int k = 0; k < 4; ++k) {
                    RkgCountedPtr<RkCoEdge> coedge(new RkCoEdge);
                    coedge->SetOrientationWithLoop(along[k]);
                    coedge->SetEdge(edges[k]);
                    // An inner edge is met twice and an outer one once, so the border coedges
                    // never get a neighbour here and the shell stays open.
                    if (firstUse[keys[k]] != nullptr) {
                        coedge->AddNeighbour(firstUse[keys[k]]);
                    } else {
                        firstUse[keys[k]] = coedge.GetPointer();
                    }
                    loop->AddCoEdge(coedge);
                }
                RkgCountedPtr<RkFace> face(new RkFace(plane.GetPointer()));
                face->AddLoop(loop);
                shell->AddFace(face, 1);
                // Kept beside the shell so that the benchmark can reach each face to attach its
                // coding and number its edges.
                faces.push_back(face);
            }
        }
        RkgCountedPtr<RkConnex> connex(new RkConnex());
        connex->AddShell(shell);
        body = RkgCountedPtr<RkBrepData>(new RkBrepData());
        body->AddConnex(connex);
        RkgCountedPtr<RkTopoContext> context(new RkTopoContext());
        context->SetTolerance(kTolerance);
        body->SetTopoContext(context);
    }
    std::vector<RkgCountedPtr<RkFace>> faces;
    RkgCountedPtr<RkBrepData> body;
};

void BM_WriteBrepDataPlaneGrid(benchmark::State& state) {
    const std::uint32_t n = static_cast<std::uint32_t>(state.range(0));
    PlaneGrid grid(n);
    std::uint64_t bits = 0;
    // Each round prepares a whole new writer and new face attachments with the timer stopped, and
    // times WriteBrepData alone.
    for (auto _ : state) {
        state.PauseTiming();
        Sink sink;
        sink.stream.XKSerialization().toleranceFactor = 1;
        {
            RkXKBrepDataWriter writer(&sink.stream.XKSerialization(), grid.body.GetPointer());
            RkMapPtrToPtr none;
            for (const RkgCountedPtr<RkFace>& face : grid.faces) {
                // Made anew each round, because the writer's destructor detaches these objects
                // from the faces.
                RkXKAnaPlane* xk = new RkXKAnaPlane();
                xk->normal = Point3(0, 0, 1);
                SetXKAttachment(face.GetPointer(), xk);
            }
            // A second pass, begun only when all faces carry their attachment, so that a face's
            // edges are not created while its neighbour still has none.
            for (const RkgCountedPtr<RkFace>& face : grid.faces) {
                CreateXKEdgesOfOrdinaryFace(writer, &face, none);
            }
            state.ResumeTiming();
            if (WriteBrepData(writer, 1) != 0) {
                state.SkipWithError("write failed");
                return;
            }
            state.PauseTiming();
        }
        bits += static_cast<std::uint64_t>(sink.bytes.size) * 8;
        // The round must end with the timer running: the next PauseTiming, and the end of the loop
        // itself, expect to stop a running timer.
        state.ResumeTiming();
    }
    const double faces = static_cast<double>(grid.faces.size());
    // This kind of counter is multiplied by the iterations and divided by the time, so it reads as
    // faces written per second. The bits were summed by hand and are divided by the iterations
    // instead.
    state.counters["faces"] = benchmark::Counter(faces, benchmark::Counter::kIsIterationInvariantRate);
    state.counters["bits_per_face"] = static_cast<double>(bits) / static_cast<double>(state.iterations()) / faces;
}
BENCHMARK(BM_WriteBrepDataPlaneGrid)->Arg(100)->Unit(benchmark::kMillisecond);


void BM_WriteBrepDataPatchBody(benchmark::State& state) {
    // Set before the patches are encoded, since encoding depends on it, and equal to the tolerance
    // given to the topology context below.
    SetXKToleranceState(1e-4);
    RkgCountedPtr<RkShell> shell(new RkShell(0));
    std::vector<RkgCountedPtr<RkFace>> faces;
    for (int f = 0; f < 2; ++f) {
        RkgCountedPtr<RkgSurface> patch;
        if (xktest::MakeBrepCompressedPatch(f, patch) != 0) {
            state.SkipWithError("the patch was not made");
            return;
        }
        RkgCountedPtr<RkXKAnaBSplineSurface> xk(new RkXKAnaBSplineSurface());
        if (!xk->EncodeSurface(patch.GetPointer())) {
            state.SkipWithError("encoding failed");
            return;
        }
        // No loop is added to these faces, unlike those of PlaneGrid, so the bits per face of the
        // two rows do not measure the same content.
        faces.emplace_back(new RkFace(patch.GetPointer()));
        SetXKAttachment(faces.back().GetPointer(), xk.GetPointer());
        shell->AddFace(faces.back(), 1);
    }
    RkgCountedPtr<RkConnex> connex(new RkConnex());
    connex->AddShell(shell);
    RkgCountedPtr<RkBrepData> body(new RkBrepData());
    body->AddConnex(connex);
    RkgCountedPtr<RkTopoContext> context(new RkTopoContext());
    context->SetTolerance(1e-4);
    body->SetTopoContext(context);
    std::uint64_t bits = 0;
    for (auto _ : state) {
        Sink sink;
        sink.stream.XKSerialization().toleranceFactor = 1;
        // Here the writer is built inside the timing, and the encoded surfaces attached before the
        // loop are written again each round.
        RkXKBrepDataWriter writer(&sink.stream.XKSerialization(), body.GetPointer());
        if (WriteBrepData(writer, 1) != 0) {
            state.SkipWithError("write failed");
            return;
        }
        bits += static_cast<std::uint64_t>(sink.bytes.size) * 8;
        // The faces keep their objects for the next round: the writer lets
        // go of the body and its list before its destructor would detach.
        writer.body = nullptr;
        // Both steps have to come before the end of the round, where the destructor runs;
        // otherwise the second round would find faces without their encoded surfaces.
        writer.faceList.Clear();
    }
    state.counters["faces"] = benchmark::Counter(2, benchmark::Counter::kIsIterationInvariantRate);
    state.counters["bits_per_face"] = static_cast<double>(bits) / static_cast<double>(state.iterations()) / 2;
}
BENCHMARK(BM_WriteBrepDataPatchBody)->Unit(benchmark::kMicrosecond);

// ------------------------------------------------------------ B-spline faces

// A bicubic net of n x n points over [0, 10]^2 on a wave, its interior knots
// slightly uneven so that they take the explicit coding.
RkgCountedPtr<RkgSurface> WaveNet(std::uint32_t n) {
    RkgArray<Point3> points;
    for (std::uint32_t i = 0; i < n; ++i) {
        for (std::uint32_t j = 0; j < n; ++j) {
            const double x = 10.0 * i / (n - 1);
            const double y = 10.0 * j / (n - 1);
            // The y index runs fastest, so point (i, j) is at i * n + j, the layout
            // BM_EncodeSurface uses for the codes.
            points.Append(Point3(x, y, std::sin(x) * std::cos(0.7 * y)));
        }
    }
    RkgArray<double> knots;
    RkgArray<std::uint32_t> multiplicities;
    // For n = 100 this gives 97 spans and 98 distinct knots; the multiplicities 4 + 96 + 4 = 104
    // equal 100 points + degree 3 + 1.
    const std::uint32_t spans = n - 3;
    for (std::uint32_t k = 0; k <= spans; ++k) {
        const double even = static_cast<double>(k) / spans;
        // The shift is at most a tenth of a span, so neighbouring knots stay at least 0.8 of a
        // span apart and in order. The end knots remain exactly 0 and 1.
        knots.Append(k == 0 || k == spans ? even : even + 0.1 / spans * std::sin(3.0 * k));
        multiplicities.Append(k == 0 || k == spans ? 4 : 1);
    }
    RkgCountedPtr<RkgSurface> surface;
    MakeBSplineSurface(points, nullptr, knots, knots, multiplicities, multiplicities, 3, 3, 0, 0, surface);
    return surface;
}

void BM_EncodeSurface(benchmark::State& state) {
    SetXKToleranceState(kTolerance);
    const RkgCountedPtr<RkgSurface> surface = WaveNet(static_cast<std::uint32_t>(state.range(0)));
    if (surface.IsNull()) {
        state.SkipWithError("no surface");
        return;
    }
    std::uint32_t points = 0;
    for (auto _ : state) {
        RkXKAnaBSplineSurface face;
        if (!face.EncodeSurface(surface.GetPointer())) {
            state.SkipWithError("encoding failed");
            return;
        }
        points = face.controlPoints.size;
        benchmark::DoNotOptimize(face.maxInteriorComponent);
    }
    // The faces of the timed rounds are gone by now, so the surface is encoded once more, untimed,
    // to be written and have its codes counted.
    RkXKAnaBSplineSurface face;
    face.EncodeSurface(surface.GetPointer());
    Sink sink;
    if (WriteXKBSplineData(face, sink.stream.XKSerialization()) == 0) {
        state.SkipWithError("write failed");
        return;
    }
    const double bits = static_cast<double>(sink.Bytes().size()) * 8.0;
    state.counters["bits_per_point"] = bits / points;
    // The share of each residual code among the interior points.
    std::uint32_t counts[4] = {0, 0, 0, 0};
    const std::uint32_t n = static_cast<std::uint32_t>(state.range(0));
    // The first row and column are left out and the last ones counted, which for n = 100 makes 99
    // * 99 = 9801 points. The mask keeps the low two bits, so the index stays within the four
    // counters and the shares add up to 1.
    for (std::uint32_t i = 1; i < n; ++i) {
        for (std::uint32_t j = 1; j < n; ++j) {
            ++counts[face.pointCodes.data[i * n + j] & 3u];
        }
    }
    const double interior = static_cast<double>(n - 1) * (n - 1);
    for (int c = 0; c < 4; ++c) {
        state.counters["code" + std::to_string(c)] = counts[c] / interior;
    }
}
BENCHMARK(BM_EncodeSurface)->Arg(100)->Unit(benchmark::kMillisecond);

void BM_RebuildEncodedBSplineSurface(benchmark::State& state) {
    SetXKToleranceState(kTolerance);
    const RkgCountedPtr<RkgSurface> surface = WaveNet(static_cast<std::uint32_t>(state.range(0)));
    RkXKAnaBSplineSurface face;
    // The null test comes first, so a surface that was not made is not passed to EncodeSurface.
    if (surface.IsNull() || !face.EncodeSurface(surface.GetPointer())) {
        state.SkipWithError("encoding failed");
        return;
    }
    for (auto _ : state) {
        RkgCountedPtr<RkgSurface> out;
        // Rebuilds from the encoded face held in memory, so no bit reading is included in the
        // time. The face is reused unchanged, while the result is a new surface each round.
        if (!RebuildEncodedBSplineSurface(face, out)) {
            state.SkipWithError("rebuild failed");
            return;
        }
        benchmark::DoNotOptimize(out.GetPointer());
    }
    state.counters["points"] = static_cast<double>(face.controlPoints.size);
}
BENCHMARK(BM_RebuildEncodedBSplineSurface)->Arg(100)->Unit(benchmark::kMillisecond);

}  // namespace

