// The native_csg fuzz seeds that carry sweeps, pipes, tori, half-spaces
// and shape operations into its extraction pass: each is what the writer
// writes now, and reads back to a node that extracts as built. With
// PALVEX_WRITE_FUZZ_SEEDS set to a folder the seeds are written there
// instead of checked.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "CsgExtractionTestSupport.h"
#include "geometry/RkCurve.h"
#include "legacy/csg/RkBooleanResult.h"
#include "legacy/csg/RkElements.h"
#include "legacy/csg/RkHalfSpaceSolid.h"
#include "legacy/csg/RkShapeOperations.h"
#include "legacy/csg/RkSweep.h"
#include "legacy/csg/RkTorus.h"
#include "model/RkModelFile.h"
#include "model/RkProductDefinition.h"
#include "rkgeom/curves/RkgCompositeCurve.h"
#include "rkgeom/curves/RkgLine.h"
#include "streaming/RkDeserialization.h"
#include "streaming/RkDeserializationContext.h"
#include "streaming/RkSerialization.h"
#include "streaming/RkSerializationWriteContext.h"
#include "serialization/legacy/RkCsgStreaming.h"
#include "support/SerializedBits.h"
#include "support/SessionTest.h"
#include "support/TopologyBuilders.h"

namespace {

using csgtest::Names;
using csgtest::Output;
using CurvePtr = RkgCountedPtr<RkCurve>;
using NodePtr = RkgCountedPtr<RkCsgBooleanOperand>;

// The target's first byte picks 8227 among its versions, the second its
// CSG object factory.
constexpr std::uint8_t kVersionIndex = 6;
// Both the writing and the reading context are built with this number, so it has to change
// together with kVersionIndex and with the 8227 in the seed names.
constexpr std::uint32_t kVersion = 8227;
constexpr std::uint8_t kCsgFactory = 0;

class CsgExtractionSeeds : public palvex::test::SessionTest {};

// Joins each point to the next with a line, so n points give n - 1 segments. A closed outline has
// to repeat its first point at the end: the five points of Square make four sides, and the three
// of Spine make two.
CurvePtr Contour(std::initializer_list<Point3> points) {
    RkgArray<RkgCountedPtr<RkgCurve>> segments;
    const Point3* previous = nullptr;
    for (const Point3& p : points) {
        if (previous != nullptr) {
            RkgCountedPtr<RkgCurve> line;
            EXPECT_EQ(MakeLineFromPoints(*previous, p, 3, line), 0);
            segments.Append(line);
        }
        // Keeping the address is enough, because the list's array lives until the call that passed
        // it has ended.
        previous = &p;
    }
    RkgCountedPtr<RkgCurve> composite;
    EXPECT_EQ(MakeCompositeCurve(segments, false, nullptr, 3, composite), 0);
    return CurvePtr(new RkCurve(composite.GetPointer()));
}

CurvePtr Square() { return Contour({{1, 1, 0}, {2, 1, 0}, {2, 2, 0}, {1, 2, 0}, {1, 1, 0}}); }
CurvePtr Spine() { return Contour({{0, 0, 0}, {0, 0, 4}, {3, 0, 4}}); }

RkgCountedPtr<RkRepresentationItem> CurveItem() {
    return RkgCountedPtr<RkRepresentationItem>(new RkCurve(palvex::test::Line3d(1.0).GetPointer()));
}

// The profile, the spine and the pulling direction each account for one expected name. The
// placement keeps its default, and the pulling direction has length 3, not 1.
NodePtr Sweep() {
    auto* sweep = new RkSweep();
    sweep->Profile = Square();
    sweep->Spine = Spine();
    sweep->PullingDirection = Point3(0, 0, 3);
    sweep->Transformation = csgtest::Translation(Point3(5, 0, 0));
    return NodePtr(sweep);
}

// An inner radius above zero is set beside the outer one, and the three items expected from this
// node carry no names.
NodePtr Pipe() {
    auto* pipe = new RkPipe();
    pipe->Spine = Spine();
    pipe->Radius = 5.0;
    pipe->InnerRadius = 2.0;
    return NodePtr(pipe);
}

// One plain profile plus one section of two contours. The expected names count from one, section
// first and contour second, so the section's squares come out as 1:1 and 1:2.
NodePtr GeneralSweep() {
    auto* sweep = new RkSgen();
    sweep->Profiles.Append(Square());
    RkgArray<CurvePtr> contours;
    contours.Append(Square());
    contours.Append(Square());
    sweep->AddDefinition(contours);
    return NodePtr(sweep);
}

NodePtr Torus() {
    auto* torus = new RkTorus();
    torus->Centre = Point3(1, 2, 3);
    torus->Axis = Point3(0, 0, 1);
    torus->MajorRadius = 10.0;
    torus->MinorRadius = 2.0;
    return NodePtr(torus);
}

NodePtr HalfSpaceWithPoint() {
    auto* solid = new RkHalfSpaceSolidWithPoint();
    solid->BaseSurface = new RkPlane(palvex::test::Plane(2.0).GetPointer());
    solid->InsidePoint = Point3(0, 0, -1);
    return NodePtr(solid);
}

// Two context elements go in, but one name is expected: the edge carries a curve, while a variable
// element has no item to give. The offsets 1.5 and 2.0 appear in that name with six decimals.
NodePtr Hollow() {
    auto* element = new RkHollowElement();
    auto* edge = new RkCtxElementEdge();
    edge->Curve = CurveItem();
    element->ContextElements.Append(RkgCountedPtr<RkCtxElement>(edge));
    element->ContextElements.Append(RkgCountedPtr<RkCtxElement>(new RkCtxElementVariable()));
    element->Offset1 = 1.5;
    element->Offset2 = 2.0;
    auto* hollow = new RkHollow();
    hollow->Elements.Append(RkgCountedPtr<RkHollowElement>(element));
    hollow->Transformation = csgtest::Translation(Point3(0, 0, 1));
    return NodePtr(hollow);
}

// The neutral list and the parting element hold separate curves, so each gives an item of its own.
NodePtr Draft() {
    auto* element = new RkDraftElement();
    element->Angle = 5.0;
    element->NeutralElements.Append(CurveItem());
    element->PartingElement = CurveItem();
    auto* draft = new RkDraft();
    draft->Elements.Append(RkgCountedPtr<RkDraftElement>(element));
    return NodePtr(draft);
}

NodePtr FromUntil() {
    auto* operation = new RkFromUntil();
    operation->FromSurface = new RkPlane(palvex::test::Plane(0.0).GetPointer());
    operation->UntilSurface = new RkPlane(palvex::test::Plane(3.0).GetPointer());
    return NodePtr(operation);
}

// The file the target binds its streams to.
struct Bound {
    // Members are initialised before this body runs, so the file and both definitions already
    // exist when they are linked.
    Bound() {
        for (const auto& definition : definitions) {
            file->AddProductDefinition(definition.GetPointer());
        }
    }
    RkgCountedPtr<RkModelFile> file{new RkModelFile()};
    RkgCountedPtr<RkProductDefinition> definitions[2] = {RkgCountedPtr<RkProductDefinition>(new RkProductDefinition()),
                                                         RkgCountedPtr<RkProductDefinition>(new RkProductDefinition())};
};

// Puts the two selector bytes in front of the node's serialized bits. They do not pass through the
// stream, so the result is two bytes longer than the body and ReadBack has to step over them.
std::vector<std::uint8_t> SeedBytes(RkCsgBooleanOperand& node, RkModelFile& file) {
    RkSerializationWriteContext context(kVersion);
    RkSerialization stream(&file);
    std::vector<std::uint8_t> bytes{kVersionIndex, kCsgFactory};
    const std::vector<std::uint8_t> body =
        palvex::test::SerializedBitsThrough(stream, context, [&](RkSerialization& s) { node.Serialize(s); });
    // The status says something about the node only after the bits have been produced, hence the
    // check at this point.
    EXPECT_EQ(stream.GetStatus(), 0u);
    bytes.insert(bytes.end(), body.begin(), body.end());
    return bytes;
}

// Makes the node again from the body alone. The seed must hold at least the two selector bytes,
// since size() - 2 would wrap round for a shorter one; SeedBytes puts both there.
NodePtr ReadBack(const std::vector<std::uint8_t>& seed, RkModelFile& file) {
    RkDeserializationContext context(kVersion);
    RkDeserialization stream(seed.data() + 2, static_cast<std::uint32_t>(seed.size() - 2), 1);
    // Context and owner have to be in place before the first read, which happens in the factory
    // call below.
    stream.SetReadContext(&context);
    stream.SetOwner(&file);
    RkStep* object = nullptr;
    const std::uint32_t answer = CreateCsgObjectFromTypeId(stream, object);
    // The cast gives null when no object was made or when it is not a boolean operand. The caller
    // then gets an empty handle and has to test it before use.
    NodePtr node(dynamic_cast<RkCsgBooleanOperand*>(object));
    EXPECT_EQ(answer, 1u);
    return node;
}

}  // namespace

// Each node is built, written, read back and extracted, and then its bytes are either stored or
// compared with the committed file. The round trip runs in both modes, so writing new seeds still
// reports a node that does not survive it.
TEST_F(CsgExtractionSeeds, EachSeedIsWhatTheWriterWritesAndReadsBackToWhatItExtracts) {
    const struct {
        const char* file;
        std::function<NodePtr()> make;
        // Compared as a whole vector, so the order and the number of the extracted items count as
        // well as their text.
        std::vector<std::u16string> names;
    } seeds[] = {
        {"extract_sweep_8227", Sweep, {u"Profile", u"Spine", u"Pulling direction"}},
        {"extract_pipe_8227", Pipe, {u"", u"", u""}},
        {"extract_sgen_8227", GeneralSweep, {u"Contour 1", u"Additional Contour 1:1", u"Additional Contour 1:2"}},
        {"extract_torus_8227", Torus, {u"Torus position", u"Torus major circle", u"Torus minor circle"}},
        {"extract_half_space_point_8227", HalfSpaceWithPoint, {u"Base Surface", u"Inside Point"}},
        {"extract_hollow_8227", Hollow, {u"Hollow element; Offsets 1.500000 2.000000"}},
        {"extract_draft_8227", Draft, {u"Neutral", u"Parting"}},
        {"extract_from_until_8227", FromUntil, {u"Surface From", u"Surface Until"}},
    };
    const char* target = std::getenv("PALVEX_WRITE_FUZZ_SEEDS");
    const std::filesystem::path corpus =
        std::filesystem::path(PALVEX_TEST_FIXTURES) / ".." / ".." / "fuzz" / "corpus" / "native_csg";
    for (const auto& seed : seeds) {
        SCOPED_TRACE(seed.file);
        // A new file for each seed keeps one node's writing from affecting the next. Writer and
        // reader share it within one round.
        Bound bound;
        const NodePtr node = seed.make();
        const std::vector<std::uint8_t> bytes = SeedBytes(*node, *bound.file);

        const NodePtr read = ReadBack(bytes, *bound.file);
        // A failed assertion leaves the whole test, so the seeds after this one are not checked in
        // that run.
        ASSERT_TRUE(read);
        EXPECT_EQ(read->GetType(), node->GetType());
        Output output;
        // Extraction runs on the node that was read, not on the one that was built, so a member
        // lost on the way shows as a missing or different name.
        EXPECT_EQ(read->Extract(csgtest::WithMode(1), 1e-6, output), 0u);
        EXPECT_EQ(Names(output), seed.names);

        // The folder has to exist beforehand, since opening an output stream does not create
        // directories.
        if (target != nullptr) {
            std::ofstream(std::filesystem::path(target) / seed.file, std::ios::binary)
                .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
            continue;
        }
        std::ifstream committed(corpus / seed.file, std::ios::binary);
        ASSERT_TRUE(committed) << "write the seeds with PALVEX_WRITE_FUZZ_SEEDS=" << corpus;
        // The braces still pick the iterator range constructor, because a stream iterator does not
        // convert to a byte. An empty file gives an empty vector.
        const std::vector<std::uint8_t> stored{std::istreambuf_iterator<char>(committed),
                                               std::istreambuf_iterator<char>()};
        EXPECT_EQ(stored, bytes) << "the committed seed is not what the writer writes now";
    }
}
