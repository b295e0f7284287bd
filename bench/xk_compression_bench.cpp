// Compressed B-rep writes, body by body and in whole files.
//
// Per body, at 8227 with the requested tolerance 0.01 (argument: the body
// index of kBodies): the write of its 156 entity through WriteCompressedBrep
// (manifold copy, conversion, body stream and the decode check), the read of
// that entity, and its plain 154 entity written and read the same way.
// Counters: the entity's bytes, the other form's bytes and the compression
// ratio (154 bytes over 156 bytes). The bodies: the unit cube with and
// without UV curves, the closed cylinder, SquareGrid 10 and 100, the four
// bodies of brep_analytic.prc and the body of brep_compressed.prc's two
// bicubic patches.
//
// A 3-turn helix as a single wire body: its 155 entity against its 153 at
// the requested tolerances 0.1 and 0.01, and the read of the 155 entity.
//
// brep_compressed.prc's body (an independent writer's) against ours for the
// same two patches at its tolerance 1e-4 (factor 1): the bits each reader
// consumes after the type code, bits per patch of both and their ratio, and
// the patches' 154 entity.
//
// BuildXKModel alone on bodies of one face kind: planar (SquareGrid 30),
// cylindrical (quarter-cylinder quads with arc and ruling edges), free-form
// B-spline (SquareGrid 20 of bicubic patches) and fillet faces (bulged and
// straight sections): faces per second; each round converts a fresh copy.
//
// The decode check's share of the compressed write (the read of the same
// body stream against the whole write), and a model file of 100 B-rep
// models saved plain, compressed, and compressed in read-back mode.

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "base/output/RkOutputFunctions.h"
#include "base/util/RkXKTolerances.h"
#include "geometry/RkBrepModel.h"
#include "rkgeom/core/RkgAxis2Placement.h"
#include "rkgeom/curves/RkgConic.h"
#include "rkgeom/curves/RkgWindingCurve.h"
#include "rkgeom/stream/RkgInputBuffer.h"
#include "rkgeom/stream/RkgOutputBuffer.h"
#include "rkgeom/stream/RkgOutputSink.h"
#include "rkgeom/surfaces/RkgElementarySurface.h"
#include "rkgeom/surfaces/RkgFilletSurface.h"
#include "streaming/RkContextSerializationHelper.h"
#include "streaming/RkDeserialization.h"
#include "streaming/RkDeserializationContext.h"
#include "streaming/RkSerialization.h"
#include "streaming/RkSerializationWriteContext.h"
#include "streaming/RkTopoContextRecord.h"
#include "streaming/RkXKSerialization.h"
#include "serialization/compressed/RkCompressedBodyReads.h"
#include "serialization/compressed/RkCompressedBodyWrites.h"
#include "serialization/compressed/conversion/RkXKConversion.h"
#include "serialization/compressed/streams/RkXKBrepDataWriter.h"
#include "support/BrepCompressedFixture.h"
#include "support/CurrentContextRead.h"
#include "support/PrcRoundTrip.h"
#include "support/TopologyBuilders.h"
#include "topology/RkBrepData.h"
#include "topology/RkConnex.h"
#include "topology/RkShell.h"
#include "topology/RkTopoContext.h"
#include "topology/RkWireBody.h"
#include "topology/RkWireEdge.h"
#include "serialization/compressed/XKBodyWrites.h"
#include "serialization/compressed/XKUVFaces.h"

namespace {

constexpr std::uint32_t kVersion = 8227;
constexpr double kRequested = 0.01;

using BrepPtr = RkgCountedPtr<RkBrepData>;

// ------------------------------------------------------------ entities

// One entity written into a plain bit section at 8227.
struct Entity {
    std::vector<std::uint8_t> bytes;
    std::uint64_t bits = 0;
    bool written = false;
    std::uint64_t Bytes() const { return (bits + 7) / 8; }
};

struct EntityStream {
    EntityStream() : context(kVersion) {
        stream.SetOutput(&out);
        stream.SetWriteContext(&context);
    }
    ~EntityStream() { stream.SetOutput(nullptr); }
    EntityStream(const EntityStream&) = delete;
    EntityStream& operator=(const EntityStream&) = delete;
    Entity Finish(bool written) {
        Entity e;
        e.bits = stream.GetWrittenBitCount();
        e.written = written && stream.GetStatus() == 0;
        stream.EndSection();
        e.bytes.assign(bytes.data, bytes.data + bytes.size);
        return e;
    }
    RkgArray<std::uint8_t> bytes;
    RkgMemoryOutputSink sink{bytes};
    RkgOutputBuffer out{&sink, 0, 0};
    RkSerializationWriteContext context;
    RkSerialization stream;
};

// The 156 entity: type code, the body's PRC part, the body stream.
Entity Write156(RkBrepData& body, double requested) {
    EntityStream s;
    s.stream.XKSerialization().SetTolerance(requested);
    const bool written = WriteCompressedBrep(s.stream, body) == 1;
    return s.Finish(written);
}

// The 154 entity with its items inline, as the geometry section writes a
// body first met in its context.
Entity Write154(RkBrepData& body) {
    EntityStream s;
    RkTopoContextRecord record(RkTopoContextRecord::kWrite, body.TopoContext().GetPointer());
    s.context.ContextHelper().SetCurrentRecord(&record);
    body.WritePRC(s.stream);
    s.context.ContextHelper().SetCurrentRecord(nullptr);
    return s.Finish(true);
}

// A read of an entity's bytes with a current context; the face count read
// (0 when the read failed) and the bits its reader consumed after the type
// code.
struct EntityRead {
    std::uint32_t faces = 0;
    std::uint64_t bodyBits = 0;
};

EntityRead ReadEntity(const std::vector<std::uint8_t>& bytes, bool hasCode = true) {
    EntityRead result;
    palvex::test::CurrentContextRead in(bytes, kVersion);
    RkDeserialization& stream = in.stream;
    {
        std::uint32_t code = 156;
        if (!hasCode || stream.ReadUnsignedInteger(code) == 1) {
            const std::uint64_t start = stream.GetInput()->SectionBitsRead();
            const BrepPtr body(new RkBrepData());
            std::uint32_t read = 0;
            if (code == 156) {
                read = ReadCompressedBrep(stream, *body);
            } else if (code == 154) {
                body->SetTopoContext(in.current);
                read = body->ReadPRC(stream);
            }
            if (read == 1 && stream.GetStatus() == 0) {
                result.faces = body->FaceCount();
                result.bodyBits = stream.GetInput()->SectionBitsRead() - start;
            }
            body->SetTopoContext(RkgCountedPtr<RkTopoContext>());
        }
    }
    return result;
}

// ------------------------------------------------------------ bodies

// The two bicubic patches of brep_compressed.prc as loopless faces of one
// open shell, context tolerance 1e-4 as in the fixture.
BrepPtr PatchBody() {
    const RkgCountedPtr<RkShell> shell(new RkShell(0));
    for (int f = 0; f < 2; ++f) {
        RkgCountedPtr<RkgSurface> patch;
        if (xktest::MakeBrepCompressedPatch(f, patch) != 0) {
            return BrepPtr();
        }
        shell->AddFace(RkgCountedPtr<RkFace>(new RkFace(patch.GetPointer())), 1);
    }
    const RkgCountedPtr<RkConnex> connex(new RkConnex());
    connex->AddShell(shell);
    const BrepPtr body(new RkBrepData());
    body->AddConnex(connex);
    const RkgCountedPtr<RkTopoContext> context(new RkTopoContext());
    context->SetTolerance(1e-4);
    body->SetTopoContext(context);
    return body;
}

std::string FixturePath(const char* name) { return std::string(PALVEX_BENCH_FIXTURES) + "/prc/" + name; }

// The bodies of brep_analytic.prc's part, read once in a session kept for
// the whole program (the model holds them).
const std::vector<BrepPtr>& AnalyticBodies() {
    static std::vector<BrepPtr> bodies;
    static bool loaded = false;
    if (!loaded) {
        loaded = true;
        StartSession(0, nullptr);
        static RkgCountedPtr<RkModelFile> model(new RkModelFile());
        const std::string path = FixturePath("brep_analytic.prc");
        if (palvex::test::LoadPrc(path.c_str(), *model).result == 1 && model->ProductOccurences().size > 0) {
            RkPartDefinition* part = model->ProductOccurences().data[0]->GetPartDefinition();
            for (std::uint32_t i = 0; part != nullptr && i < part->RepresentationItems().size; ++i) {
                auto* brep = dynamic_cast<RkBrepModel*>(part->RepresentationItems().data[i].GetPointer());
                if (brep != nullptr && brep->GetBrepData() != nullptr) {
                    bodies.emplace_back(brep->GetBrepData());
                }
            }
        }
    }
    return bodies;
}

struct NamedBody {
    const char* name;
    BrepPtr (*make)();
};

BrepPtr Solid(palvex::test::SolidFixture solid) {
    solid.data->BuildVertices();
    return solid.data;
}

BrepPtr Analytic(std::size_t i) {
    const std::vector<BrepPtr>& bodies = AnalyticBodies();
    return i < bodies.size() ? bodies[i] : BrepPtr();
}

const NamedBody kBodies[] = {
    {"cube with UV curves", [] { return Solid(palvex::test::UnitCube(true)); }},
    {"cube without UV curves", [] { return Solid(palvex::test::UnitCube(false)); }},
    {"closed cylinder", [] { return Solid(palvex::test::ClosedCylinder()); }},
    {"SquareGrid 10", [] { return Solid(palvex::test::SquareGrid(10)); }},
    {"SquareGrid 100", [] { return Solid(palvex::test::SquareGrid(100)); }},
    {"brep_analytic.prc body 0", [] { return Analytic(0); }},
    {"brep_analytic.prc body 1", [] { return Analytic(1); }},
    {"brep_analytic.prc body 2", [] { return Analytic(2); }},
    {"brep_analytic.prc body 3", [] { return Analytic(3); }},
    {"brep_compressed.prc patches", PatchBody},
};
constexpr std::int64_t kBodyCount = static_cast<std::int64_t>(sizeof(kBodies) / sizeof(kBodies[0]));

// Each body made once, with both entities.
struct Measured {
    BrepPtr body;
    Entity compressed;
    Entity plain;
};

const Measured& MeasuredBody(std::int64_t index) {
    static Measured measured[kBodyCount];
    Measured& m = measured[index];
    if (m.body.IsNull()) {
        m.body = kBodies[index].make();
        if (!m.body.IsNull()) {
            m.compressed = Write156(*m.body, kRequested);
            m.plain = Write154(*m.body);
        }
    }
    return m;
}

// The body's name and its plain entity's size.
void PlainCounters(benchmark::State& state, const Measured& m) {
    state.SetLabel(kBodies[state.range(0)].name);
    state.counters["bytes_154"] = static_cast<double>(m.plain.Bytes());
}

void SizeCounters(benchmark::State& state, const Measured& m) {
    PlainCounters(state, m);
    state.counters["bytes_156"] = static_cast<double>(m.compressed.Bytes());
    state.counters["ratio"] = static_cast<double>(m.plain.bits) / static_cast<double>(m.compressed.bits);
    state.counters["faces"] = static_cast<double>(m.body->FaceCount());
}

bool Made(benchmark::State& state, const Measured& m) {
    if (m.body.IsNull()) {
        state.SkipWithError("the body was not made");
        return false;
    }
    return true;
}

bool Usable(benchmark::State& state, const Measured& m) {
    if (!Made(state, m)) {
        return false;
    }
    if (!m.compressed.written) {
        state.SkipWithError("the body was refused");
        return false;
    }
    return true;
}

// Reads `bytes` at each iteration; false, the run skipped with `failure`,
// when a read does not give back the body's faces.
bool ReadsBack(benchmark::State& state, const Measured& m, const std::vector<std::uint8_t>& bytes,
               const char* failure) {
    const std::uint32_t faces = m.body->FaceCount();
    for (auto _ : state) {
        if (ReadEntity(bytes).faces != faces) {
            state.SkipWithError(failure);
            return false;
        }
    }
    return true;
}

void BM_Write156(benchmark::State& state) {
    const Measured& m = MeasuredBody(state.range(0));
    if (!Usable(state, m)) {
        return;
    }
    for (auto _ : state) {
        const Entity e = Write156(*m.body, kRequested);
        if (!e.written) {
            state.SkipWithError("the write failed");
            return;
        }
        benchmark::DoNotOptimize(e.bits);
    }
    SizeCounters(state, m);
}

void BM_Read156(benchmark::State& state) {
    const Measured& m = MeasuredBody(state.range(0));
    if (Usable(state, m) && ReadsBack(state, m, m.compressed.bytes, "the 156 entity does not read back its faces")) {
        SizeCounters(state, m);
    }
}

void BM_Write154(benchmark::State& state) {
    const Measured& m = MeasuredBody(state.range(0));
    if (!Made(state, m)) {
        return;
    }
    for (auto _ : state) {
        const Entity e = Write154(*m.body);
        benchmark::DoNotOptimize(e.bits);
    }
    PlainCounters(state, m);
}

void BM_Read154(benchmark::State& state) {
    const Measured& m = MeasuredBody(state.range(0));
    if (Made(state, m) && ReadsBack(state, m, m.plain.bytes, "the 154 entity does not read back its faces")) {
        PlainCounters(state, m);
    }
}

BENCHMARK(BM_Write156)->DenseRange(0, kBodyCount - 1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Read156)->DenseRange(0, kBodyCount - 1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Write154)->DenseRange(0, kBodyCount - 1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Read154)->DenseRange(0, kBodyCount - 1)->Unit(benchmark::kMicrosecond);

// ------------------------------------------------------------ helix wire

RkgCountedPtr<RkSingleWireBody> HelixWire() {
    RkgCountedPtr<RkgCurve> helix;
    MakeWindingCurve(Point3(0, 0, 0), Point3(0, 0, 1), Point3(3, 0, 0), 1.0, 3.0, 1, 3.0, helix);
    RkSingleWireBody* made = nullptr;
    RkSingleWireBody::Create(nullptr, 0, made);
    RkgCountedPtr<RkSingleWireBody> body(made);
    body->SetWireEdge(RkgCountedPtr<RkWireEdge>(new RkWireEdge(helix.GetPointer(), Interval())));
    body->SetTolerance(0.001);
    return body;
}

Entity WriteWire(RkSingleWireBody& body, bool compressed, double requested) {
    EntityStream s;
    s.stream.XKSerialization().SetTolerance(requested);
    bool written = true;
    if (compressed) {
        written = WriteCompressedWireBody(s.stream, body) == 1;
    } else {
        RkTopoContextRecord record(RkTopoContextRecord::kWrite, body.TopoContext().GetPointer());
        s.context.ContextHelper().SetCurrentRecord(&record);
        body.WritePRC(s.stream);
        s.context.ContextHelper().SetCurrentRecord(nullptr);
    }
    return s.Finish(written);
}

// Argument: the requested tolerance in micrometres.
void BM_HelixWire155Against153(benchmark::State& state) {
    const double requested = static_cast<double>(state.range(0)) * 1e-3;
    const RkgCountedPtr<RkSingleWireBody> body = HelixWire();
    const Entity plain = WriteWire(*body, false, requested);
    Entity compressed;
    for (auto _ : state) {
        compressed = WriteWire(*body, true, requested);
        if (!compressed.written) {
            state.SkipWithError("the wire body was refused");
            return;
        }
    }
    state.counters["bytes_155"] = static_cast<double>(compressed.Bytes());
    state.counters["bytes_153"] = static_cast<double>(plain.Bytes());
    state.counters["ratio"] = static_cast<double>(plain.bits) / static_cast<double>(compressed.bits);
}
BENCHMARK(BM_HelixWire155Against153)->Arg(100)->Arg(10)->Unit(benchmark::kMicrosecond);

// The 155 entity read after its type code, at the same tolerances.
void BM_HelixWire155Read(benchmark::State& state) {
    const double requested = static_cast<double>(state.range(0)) * 1e-3;
    const RkgCountedPtr<RkSingleWireBody> body = HelixWire();
    const Entity compressed = WriteWire(*body, true, requested);
    if (!compressed.written) {
        state.SkipWithError("the wire body was refused");
        return;
    }
    for (auto _ : state) {
        RkDeserializationContext context(kVersion);
        RkDeserialization in(compressed.bytes.data(), static_cast<std::uint32_t>(compressed.bytes.size()), 1);
        in.SetReadContext(&context);
        std::uint32_t code = 0;
        in.ReadUnsignedInteger(code);
        const RkgCountedPtr<RkSingleWireBody> read(new RkSingleWireBody());
        if (ReadCompressedWireBody(in, *read) != 1) {
            state.SkipWithError("the 155 body did not read");
            return;
        }
        benchmark::DoNotOptimize(read.GetPointer());
    }
    state.counters["bytes_155"] = static_cast<double>(compressed.Bytes());
}
BENCHMARK(BM_HelixWire155Read)->Arg(100)->Arg(10)->Unit(benchmark::kMicrosecond);

// ------------------------------------------------------------ independent writer

// The fixture body's bits after its type code, as the section holds them
// (padding included; the reader tells how many it consumes).
std::vector<std::uint8_t> FixtureBody() {
    const std::vector<std::uint8_t> section = palvex::test::BrepCompressedGeometrySection();
    const std::uint64_t from = palvex::test::kBrepCompressedBodyBit;
    if (section.size() * 8 <= from) {
        return {};
    }
    return xktest::BitRange(section, from, section.size() * 8 - from);
}

void BM_FixtureAgainstOurs(benchmark::State& state) {
    const std::vector<std::uint8_t> fixture = FixtureBody();
    const BrepPtr patches = PatchBody();
    if (fixture.empty() || patches.IsNull()) {
        state.SkipWithError("the fixture or the patches are missing");
        return;
    }
    const EntityRead theirs = ReadEntity(fixture, false);
    const Entity written = Write156(*patches, 1e-4);
    const EntityRead ours = ReadEntity(written.bytes);
    const Entity plain = Write154(*patches);
    if (theirs.faces != 2 || ours.faces != 2) {
        state.SkipWithError("a body does not read back its two patches");
        return;
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(Write156(*patches, 1e-4).bits);
    }
    state.counters["theirs_bits"] = static_cast<double>(theirs.bodyBits);
    state.counters["ours_bits"] = static_cast<double>(ours.bodyBits);
    state.counters["theirs_bits_per_patch"] = static_cast<double>(theirs.bodyBits) / 2;
    state.counters["ours_bits_per_patch"] = static_cast<double>(ours.bodyBits) / 2;
    state.counters["ours_over_theirs"] = static_cast<double>(ours.bodyBits) / static_cast<double>(theirs.bodyBits);
    state.counters["bytes_156_ours"] = static_cast<double>(written.Bytes());
    state.counters["bytes_154_ours"] = static_cast<double>(plain.Bytes());
    state.counters["bits_154_per_patch"] = static_cast<double>(plain.bits) / 2;
}
BENCHMARK(BM_FixtureAgainstOurs)->Unit(benchmark::kMicrosecond);

// ------------------------------------------------------------ conversion

// k quarter-cylinder quads of radius 1, each with its own arcs along u,
// rulings along v, and UV lines on its sides (degrees in u).
BrepPtr CylinderQuads(std::uint32_t k) {
    RkgCountedPtr<RkgSurface> cylinder;
    MakeCylinder(RkgAxis2Placement(), 1.0, cylinder);
    const RkgCountedPtr<RkShell> shell(new RkShell(0));
    for (std::uint32_t i = 0; i < k; ++i) {
        const double u0 = 90.0 * (i % 4);
        const double u1 = u0 + 90.0;
        const double z0 = static_cast<double>(i / 4);
        const double z1 = z0 + 1.0;
        const Point2 corners[4] = {Point2(u0, z0), Point2(u1, z0), Point2(u1, z1), Point2(u0, z1)};
        std::vector<xktest::VertexPtr> v;
        for (const Point2& c : corners) {
            v.push_back(xktest::Vertex(xktest::At(*cylinder, c)));
        }
        const auto arc = [&](double z) {
            RkgAxis2Placement frame;
            frame.Initialize(Point3(0, 0, z), Point3(1, 0, 0), Point3(0, 1, 0), 0);
            RkgCountedPtr<RkgCurve> circle;
            MakeCircle(frame, 1.0, circle);
            return circle;
        };
        const RkgCountedPtr<RkgCurve> bottom = arc(z0);
        const RkgCountedPtr<RkgCurve> top = arc(z1);
        // The top arc runs from corner 3 to corner 2: its coedge runs against it.
        const xktest::EdgeRef edges[4] = {
            xktest::EdgeRef(new RkEdge(v[0], v[1], bottom.GetPointer(), Interval(u0, u1), 1e-6)),
            xktest::LineEdge(v[1], v[2]),
            xktest::EdgeRef(new RkEdge(v[3], v[2], top.GetPointer(), Interval(u0, u1), 1e-6)),
            xktest::LineEdge(v[3], v[0])};
        std::vector<xktest::CoEdgeRef> coedges;
        for (int side = 0; side < 4; ++side) {
            coedges.push_back(xktest::Use(edges[side], side == 2 ? 0 : 1));
            coedges.back()->SetCurveUVAndOrientation(
                xktest::UVLine(corners[side], corners[(side + 1) % 4]).GetPointer(), 1);
        }
        const xktest::LoopRef loop = xktest::LoopOf({coedges[0], coedges[1], coedges[2], coedges[3]});
        shell->AddFace(xktest::FaceOf(cylinder.GetPointer(), {loop}), 1);
    }
    const RkgCountedPtr<RkConnex> connex(new RkConnex());
    connex->AddShell(shell);
    const BrepPtr body(new RkBrepData());
    body->AddConnex(connex);
    body->SetTopoContext(RkgCountedPtr<RkTopoContext>(new RkTopoContext()));
    return body;
}

// k fillet faces of one patch each: two sections a unit apart whose three
// points rise by `bulge` in the middle.
BrepPtr FilletFaces(std::uint32_t k, double bulge) {
    RkgFilletDefinition definition;
    definition.parameters = xktest::Values({0.0, 1.0});
    definition.pointsPerSection = 3;
    definition.positions = xktest::Points({Point3(0, 0, 0), Point3(0.5, 0, bulge), Point3(1, 0, 0), Point3(0, 1, 0),
                                           Point3(0.5, 1, bulge), Point3(1, 1, 0)});
    definition.tangents = xktest::Points(
        {Point3(0, 1, 0), Point3(0, 1, 0), Point3(0, 1, 0), Point3(0, 1, 0), Point3(0, 1, 0), Point3(0, 1, 0)});
    definition.secondDerivatives =
        xktest::Points({Point3(), Point3(), Point3(), Point3(), Point3(), Point3()});
    RkgCountedPtr<RkgSurface> fillet;
    if (MakeFilletSurface(definition, fillet) != 0) {
        return BrepPtr();
    }
    const RkgCountedPtr<RkShell> shell(new RkShell(0));
    for (std::uint32_t i = 0; i < k; ++i) {
        shell->AddFace(xktest::QuadOn(fillet, fillet->GetDomain(), true).face, 1);
    }
    const RkgCountedPtr<RkConnex> connex(new RkConnex());
    connex->AddShell(shell);
    const BrepPtr body(new RkBrepData());
    body->AddConnex(connex);
    body->SetTopoContext(RkgCountedPtr<RkTopoContext>(new RkTopoContext()));
    return body;
}

BrepPtr ConversionBody(std::int64_t kind) {
    switch (kind) {
        case 0:
            return Solid(palvex::test::SquareGrid(30));
        case 1:
            return CylinderQuads(400);
        case 2:
            return Solid(palvex::test::SquareGrid(20, true));
        case 3:
            return FilletFaces(50, 0.25);
        default:
            return FilletFaces(50, 0.0);
    }
}

const char* const kConversionNames[] = {"planar", "cylindrical", "free-form B-spline", "fillet, bulged sections",
                                        "fillet, straight sections"};

void BM_BuildXKModel(benchmark::State& state) {
    const BrepPtr body = ConversionBody(state.range(0));
    if (body.IsNull()) {
        state.SkipWithError("the body was not made");
        return;
    }
    SetXKKeepCodedGeometry(0);
    RkXKSerialization xk;
    xk.toleranceFactor = static_cast<std::uint32_t>(kRequested / body->GetTolerance());
    const std::uint32_t faces = body->FaceCount();
    for (auto _ : state) {
        state.PauseTiming();
        RkBrepData* copied = nullptr;
        if (body->CopyTopology(copied) != 0 || copied == nullptr) {
            state.SkipWithError("the copy failed");
            state.ResumeTiming();
            return;
        }
        const BrepPtr copy(copied);
        {
            RkXKBrepDataWriter writer(&xk, copy.GetPointer());
            state.ResumeTiming();
            const std::int32_t status = BuildXKModel(writer);
            state.PauseTiming();
            if (status != 0) {
                state.SkipWithError(("the conversion answered " + std::to_string(status)).c_str());
                state.ResumeTiming();
                return;
            }
        }
        state.ResumeTiming();
    }
    state.SetLabel(kConversionNames[state.range(0)]);
    state.counters["faces/s"] =
        benchmark::Counter(static_cast<double>(faces), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_BuildXKModel)->DenseRange(0, 4)->Unit(benchmark::kMillisecond);

// ------------------------------------------------------------ decode check

// The whole compressed write of a body against the read of what it wrote:
// the read is the decode check the write runs on the same body stream.
void BM_DecodeCheckShare(benchmark::State& state) {
    const Measured& m = MeasuredBody(state.range(0));
    if (!Usable(state, m)) {
        return;
    }
    using Clock = std::chrono::steady_clock;
    Clock::duration writing{};
    Clock::duration reading{};
    for (auto _ : state) {
        const Clock::time_point a = Clock::now();
        const Entity e = Write156(*m.body, kRequested);
        const Clock::time_point b = Clock::now();
        const EntityRead r = ReadEntity(e.bytes);
        const Clock::time_point c = Clock::now();
        if (!e.written || r.faces != m.body->FaceCount()) {
            state.SkipWithError("the body did not write and read back");
            return;
        }
        writing += b - a;
        reading += c - b;
    }
    state.SetLabel(kBodies[state.range(0)].name);
    state.counters["decode_share"] =
        std::chrono::duration<double>(reading).count() / std::chrono::duration<double>(writing).count();
}
BENCHMARK(BM_DecodeCheckShare)->Arg(0)->Arg(2)->Arg(4)->Arg(9)->Unit(benchmark::kMicrosecond);

// ------------------------------------------------------------ model files

// A temporary file of its own, removed at the end.
class TempPath {
public:
    explicit TempPath(const char* kind) {
        std::error_code error;
        const std::filesystem::path folder = std::filesystem::temp_directory_path(error);
        path = ((error ? std::filesystem::path("/tmp") : folder) /
                ("palvex-xk-" + std::string(kind) + "-" + std::to_string(::getpid()) + ".prc"))
                   .string();
    }
    TempPath(const TempPath&) = delete;
    TempPath& operator=(const TempPath&) = delete;
    ~TempPath() { std::remove(path.c_str()); }
    std::string path;
};

// One part of n B-rep models, each a unit cube of its own.
RkgCountedPtr<RkModelFile> CubesModel(std::uint32_t n) {
    RkgCountedPtr<RkPartDefinition> part(new RkPartDefinition());
    for (std::uint32_t i = 0; i < n; ++i) {
        const BrepPtr cube = Solid(palvex::test::UnitCube(true));
        RkBrepModel* model = nullptr;
        if (RkBrepModel::CreateFromBrepData(cube.GetPointer(), 0, model) == 0 && model != nullptr) {
            part->AddRepresentationItem(RkgCountedPtr<RkRepresentationItem>(model), false);
        }
    }
    RkgCountedPtr<RkModelFile> file(new RkModelFile());
    RkgCountedPtr<RkProductOccurence> occurrence = palvex::test::NamedOccurrence(u"cubes");
    occurrence->SetPartDefinition(part.GetPointer());
    file->AddProductOccurence(occurrence.GetPointer(), true);
    return file;
}

// Warnings given during the saves: each is a body stored plain.
int warnings = 0;
int CountWarning(const RkWChar*, const RkWChar*, ...) {
    ++warnings;
    return 0;
}

// Argument 0: plain; 1: compressed; 2: compressed with read-back. The
// read-back replaces the models' bodies, so every round saves a model of
// its own.
void BM_Save100Bodies(benchmark::State& state) {
    const std::int64_t mode = state.range(0);
    AnalyticBodies();  // the program's session
    const TempPath file(mode == 0 ? "plain" : mode == 1 ? "compressed" : "readback");
    palvex::test::BrepCompression compression;
    compression.tolerance = kRequested;
    compression.readBack = mode == 2;
    RkOutputFunctions observer = DefaultOutputFunctions();
    observer.reportWarning = &CountWarning;
    warnings = 0;
    for (auto _ : state) {
        state.PauseTiming();
        RkgCountedPtr<RkModelFile> model = CubesModel(100);
        state.ResumeTiming();
        const std::uint32_t status =
            palvex::test::SavePrc(*model, file.path.c_str(), &observer, mode == 0 ? nullptr : &compression);
        state.PauseTiming();
        model->ClearProductOccurences();
        model = nullptr;
        state.ResumeTiming();
        if (status != 0) {
            state.SkipWithError(("save failed, status " + std::to_string(status)).c_str());
            return;
        }
    }
    std::error_code error;
    state.counters["file_bytes"] = static_cast<double>(std::filesystem::file_size(file.path, error));
    state.counters["stored_plain"] = static_cast<double>(warnings) / static_cast<double>(state.iterations());
    state.SetLabel(mode == 0 ? "plain" : mode == 1 ? "compressed" : "compressed, read-back");
}
BENCHMARK(BM_Save100Bodies)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

}  // namespace
