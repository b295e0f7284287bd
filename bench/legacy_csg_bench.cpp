// Legacy CSG trees in the own format and in memory: the write and the read
// of a balanced boolean tree over 10^3 and 10^4 mixed primitives, each placed
// and with identifiers, and of a chain of 256 nested boolean results; the
// deep and the shallow copy of the solid holding the tree. Counters: nodes
// per second and bits per node. No peer library stores CSG trees.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "legacy/RkOldCsgSolid.h"
#include "legacy/csg/RkBooleanResult.h"
#include "legacy/csg/RkHalfSpaceSolid.h"
#include "legacy/csg/RkShapeOperations.h"
#include "legacy/csg/RkTorus.h"
#include "legacy/csg/RkTransformationPrimitive.h"
#include "rkgeom/stream/RkgOutputBuffer.h"
#include "rkgeom/stream/RkgOutputSink.h"
#include "streaming/RkDeserialization.h"
#include "streaming/RkDeserializationContext.h"
#include "streaming/RkSerialization.h"
#include "streaming/RkSerializationWriteContext.h"
#include "serialization/legacy/RkCsgStreaming.h"
#include "session/RkStepSession.h"
#include "support/BenchSession.h"

namespace {

// Write and read contexts are all built with this one number, so the bytes are read under the
// version they were written for.
constexpr std::uint32_t kVersion = 8227;

using NodePtr = RkgCountedPtr<RkCsgBooleanOperand>;

void Session() { palvex::bench::EnsureSession(); }

// The origin moves with i while both direction vectors stay fixed: i = 4 gives (2, 1, 1). The
// caller receives a raw new object and has to store it in an owner.
RkCartesianTransformation3d* Placement(std::uint32_t i) {
    RkgAxis2Placement placement;
    placement.Initialize(Point3(i * 0.5, i * 0.25, 1.0), Point3(1, 0, 0), Point3(0, 1, 0), 0);
    return new RkCartesianTransformation3d(placement, false, 1.0);
}

// Primitives of four classes in turn, each placed and with two identifiers.
RkCsgBooleanOperand* Primitive(std::uint32_t i) {
    RkCsgPrimitive* node = nullptr;
    switch (i % 4) {
        case 0: {
            auto* torus = new RkTorus;
            // The major radius starts at 2 and grows with i, so it stays above the minor radius
            // for every index.
            torus->MajorRadius = 2.0 + i;
            torus->MinorRadius = 0.5;
            torus->Axis = Point3(0, 0, 1);
            node = torus;
            break;
        }
        case 1: {
            auto* half = new RkHalfSpaceSolidWithPoint;
            half->InsidePoint = Point3(i, 0, 0);
            node = half;
            break;
        }
        case 2: {
            auto* offset = new RkOffsetPrimitive;
            offset->Offset1 = 0.1 * i;
            node = offset;
            break;
        }
        default: {
            auto* direct = new RkDirectTransformationPrimitive;
            // The offset of 7 keeps this placement distinct from the common one set below: for i =
            // 3 the origins are (5, 2.5, 1) and (1.5, 0.75, 1).
            direct->DirectTransformation = Placement(i + 7);
            node = direct;
            break;
        }
    }
    node->Transformation = Placement(i);
    // Neighbours overlap in one identifier: primitive 4 carries 4 and 5, primitive 5 carries 5 and
    // 6.
    node->Identifiers.Append(i);
    node->Identifiers.Append(i + 1);
    return node;
}

// A balanced tree over primitives [first, first + count).
NodePtr Balanced(std::uint32_t first, std::uint32_t count) {
    // The recursion ends only here, so count must be at least 1; a count of 0 would halve to 0
    // forever.
    if (count == 1) {
        return NodePtr(Primitive(first));
    }
    auto* node = new RkBooleanResult;
    // The operation follows from the size of the subtree, not its position: 1000 gives 1, 500
    // gives 2, 3 gives 0.
    node->Operation = count % 3;
    const std::uint32_t half = count / 2;
    node->First = Balanced(first, half);
    // The second half takes the odd primitive, so 125 splits into 62 and 63 and no index is lost
    // or used twice.
    node->Second = Balanced(first + half, count - half);
    return NodePtr(node);
}

// 256 boolean results, each the first operand of the one above.
NodePtr Chain(std::uint32_t depth) {
    // The innermost operand is a bare primitive, so depth counts primitives: 256 of them are
    // joined by 255 results.
    NodePtr node(Primitive(0));
    for (std::uint32_t i = 1; i < depth; ++i) {
        auto* result = new RkBooleanResult;
        // The new result must hold the old chain before node is reassigned, since node is
        // otherwise its only owner.
        result->First = node;
        result->Second = NodePtr(Primitive(i));
        node = NodePtr(result);
    }
    return node;
}

std::vector<std::uint8_t> Written(RkCsgBooleanOperand& root) {
    RkSerializationWriteContext context(kVersion);
    // Writing takes two passes over the tree: this one runs with the context before the stream
    // exists, and Serialize then uses the same context through the stream.
    root.PrepareSerialize(context);
    RkgArray<std::uint8_t> bytes;
    RkgMemoryOutputSink sink{bytes};
    RkgOutputBuffer out(&sink, 0, 0);
    RkSerialization stream;
    stream.SetOutput(&out);
    stream.SetWriteContext(&context);
    root.Serialize(stream);
    // The section is closed while the buffer is still attached; the bytes are copied out only
    // after the stream has let go of it.
    stream.EndSection();
    stream.SetOutput(nullptr);
    return std::vector<std::uint8_t>(bytes.data, bytes.data + bytes.size);
}

// A binary tree with n leaves has n - 1 inner nodes, so 1000 primitives make 1999 nodes.
// Placements are not counted. Widening first keeps the doubling in 64 bits.
std::uint64_t NodeCount(std::uint32_t primitives) { return 2 * std::uint64_t{primitives} - 1; }

void SetCounters(benchmark::State& state, std::uint64_t nodes, std::size_t bytes) {
    // This counter kind multiplies by the iterations and divides by the time, so nodes must be the
    // count for a single iteration.
    state.counters["nodes/s"] =
        benchmark::Counter(static_cast<double>(nodes), benchmark::Counter::kIsIterationInvariantRate);
    state.counters["bits/node"] = static_cast<double>(bytes) * 8.0 / static_cast<double>(nodes);
}

void BM_WriteBalancedTree(benchmark::State& state) {
    Session();
    const auto primitives = static_cast<std::uint32_t>(state.range(0));
    // The tree is built once outside the timed loop; each pass pays for both serialization passes
    // and the copy into the vector.
    const NodePtr root = Balanced(0, primitives);
    std::size_t size = 0;
    for (auto _ : state) {
        const std::vector<std::uint8_t> bytes = Written(*root);
        size = bytes.size();
        benchmark::DoNotOptimize(bytes.data());
    }
    SetCounters(state, NodeCount(primitives), size);
}
BENCHMARK(BM_WriteBalancedTree)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_ReadBalancedTree(benchmark::State& state) {
    Session();
    const auto primitives = static_cast<std::uint32_t>(state.range(0));
    // The temporary tree is released at the end of this statement, so only its bytes remain during
    // the timed loop.
    const std::vector<std::uint8_t> bytes = Written(*Balanced(0, primitives));
    for (auto _ : state) {
        // A new context and stream for each pass keep any reading state from carrying over; their
        // setup is part of the measured time.
        RkDeserializationContext context(kVersion);
        RkDeserialization stream(bytes.data(), static_cast<std::uint32_t>(bytes.size()), 1);
        stream.SetReadContext(&context);
        RkStep* made = nullptr;
        const std::uint32_t answer = CreateCsgObjectFromTypeId(stream, made);
        // Ownership is taken before the answer is checked, so an object made by a failed read is
        // released too. On success the release falls inside the timed pass.
        const RkgCountedPtr<RkStep> read(made);
        if (answer != 1) {
            // SkipWithError only marks the run as failed and does not leave the loop, hence the
            // break.
            state.SkipWithError("the tree did not read back");
            break;
        }
        benchmark::DoNotOptimize(read.GetPointer());
    }
    SetCounters(state, NodeCount(primitives), bytes.size());
}
BENCHMARK(BM_ReadBalancedTree)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_WriteAndReadDeepChain(benchmark::State& state) {
    Session();
    const NodePtr root = Chain(256);
    std::size_t size = 0;
    for (auto _ : state) {
        const std::vector<std::uint8_t> bytes = Written(*root);
        size = bytes.size();
        RkDeserializationContext context(kVersion);
        RkDeserialization stream(bytes.data(), static_cast<std::uint32_t>(bytes.size()), 1);
        stream.SetReadContext(&context);
        RkStep* made = nullptr;
        const std::uint32_t answer = CreateCsgObjectFromTypeId(stream, made);
        const RkgCountedPtr<RkStep> read(made);
        if (answer != 1) {
            state.SkipWithError("the chain did not read back");
            break;
        }
    }
    // 256 primitives and 255 results make 511 nodes. Each is counted once although a pass both
    // writes and reads it, so the rate is for the round trip.
    SetCounters(state, 2 * 256 - 1, size);
}
BENCHMARK(BM_WriteAndReadDeepChain)->Unit(benchmark::kMicrosecond);

void BM_CopySolid(benchmark::State& state) {
    Session();
    const bool deep = state.range(0) != 0;
    // The temporary pointer from Balanced lets go at the end of this statement; afterwards the
    // tree depends on the solid's hold on it.
    const RkgCountedPtr<RkOldCsgSolid> solid(new RkOldCsgSolid(static_cast<RkCsgSelect*>(Balanced(0, 10000).GetPointer()), nullptr));
    for (auto _ : state) {
        // The copy dies at the end of each pass, so the time includes releasing it as well as
        // making it.
        const RkgCountedPtr<RkRepresentationItem> copy(deep ? solid->Clone() : solid->ShallowCopy());
        benchmark::DoNotOptimize(copy.GetPointer());
    }
}
BENCHMARK(BM_CopySolid)->ArgName("deep")->Arg(1)->Arg(0);

}  // namespace
