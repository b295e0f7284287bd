// The native_csg fuzz seeds that carry basic primitives and swept-area
// solids into its extraction pass: each is what the writer writes now, and
// reads back to a node that extracts as built. With PALVEX_WRITE_FUZZ_SEEDS
// set to a folder the seeds are written there instead of checked.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "geometry/RkBrepModel.h"
#include "legacy/csg/RkCsgPrimitives.h"
#include "legacy/csg/RkSweptAreaSolid.h"
#include "model/RkModelFile.h"
#include "model/RkProductDefinition.h"
#include "streaming/RkDeserialization.h"
#include "streaming/RkDeserializationContext.h"
#include "streaming/RkSerialization.h"
#include "streaming/RkSerializationWriteContext.h"
#include "serialization/legacy/RkCsgStreaming.h"

#include "CsgExtractionTestSupport.h"
#include "support/SerializedBits.h"
#include "support/SessionTest.h"
#include "support/TopologyBuilders.h"

namespace {

using namespace csgtest;
using NodePtr = RkgCountedPtr<RkCsgBooleanOperand>;

// The target's first byte picks 8227 among its versions, the second its CSG
// object factory.
constexpr std::uint8_t kVersionIndex = 6;
// Used for writing and for reading, and it has to agree with kVersionIndex, which is what the seed
// itself carries. Changing one without the other would make the target read the body under a
// different version.
constexpr std::uint32_t kVersion = 8227;
constexpr std::uint8_t kCsgFactory = 0;

// Takes a set of nodes through build, write, read and extract. SeedBytes turns a node into a
// two-byte head and its serialised body, ReadBack rebuilds a node from that body, and the test
// compares what the two nodes extract before it compares or stores the bytes.
class PrimitiveExtractionSeeds : public palvex::test::SessionTest {};

// Joins neighbouring points by lines, so n points give n - 1 sides. The contour is not closed for
// the caller: Square repeats its first point and gets four sides from five points.
RkgCountedPtr<RkCurve> Contour(std::initializer_list<Point3> points) {
    RkgArray<RkgCountedPtr<RkgCurve>> sides;
    const Point3* previous = nullptr;
    for (const Point3& p : points) {
        if (previous != nullptr) {
            RkgCountedPtr<RkgCurve> side;
            EXPECT_EQ(MakeLineFromPoints(*previous, p, 3, side), 0);
            sides.Append(side);
        }
        previous = &p;
    }
    RkgCountedPtr<RkgCurve> composite;
    EXPECT_EQ(MakeCompositeCurve(sides, false, nullptr, 3, composite), 0);
    return RkgCountedPtr<RkCurve>(new RkCurve(composite.GetPointer()));
}

RkgCountedPtr<RkCurve> Square() { return Contour({{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}, {0, 0, 0}}); }

NodePtr Block() {
    auto* block = new RkBlock();
    // The frame and the transformation both place the block, and the three lengths differ, so a
    // value that ends up in the wrong field can show in the extracted curves.
    block->Placement = Frame({1, 2, 3}, {0, 1, 0}, {-1, 0, 0}, {0, 0, 1});
    block->XLength = 2;
    block->YLength = 3;
    block->ZLength = 4;
    block->Transformation = Translation(Point3(0, 0, 10));
    return NodePtr(block);
}

NodePtr HollowCylinder() {
    auto* cylinder = new RkHollowCylinder();
    cylinder->Axis = Point3(0, 0, 2);
    cylinder->Height = 3;
    cylinder->Radius = 2;
    cylinder->InnerRadius = 1;
    return NodePtr(cylinder);
}

NodePtr Cone() {
    auto* cone = new RkRightCircularCone();
    cone->Axis = Point3(0, 0, 1);
    cone->Height = 2;
    cone->Radius = 1;
    cone->SemiAngle = 45;
    return NodePtr(cone);
}

NodePtr HollowSphere() {
    auto* sphere = new RkHollowSphere();
    sphere->Centre = Point3(0, 0, 5);
    sphere->Radius = 3;
    sphere->InnerRadius = 1;
    return NodePtr(sphere);
}

// The empty profile in the middle has to keep its slot through writing and reading. It gives no
// item but still counts in the numbering, hence the expected names "Contour 1" and "Contour 3".
NodePtr Extrusion() {
    auto* extrusion = new RkSolidOfLinearExtrusion();
    extrusion->Profiles.Append(Square());
    extrusion->Profiles.Append(RkgCountedPtr<RkCurve>());
    extrusion->Profiles.Append(Contour({{0, 0, 1}, {1, 0, 1}, {0, 1, 1}, {0, 0, 1}}));
    extrusion->Direction = Point3(0, 0, 2);
    extrusion->Depth = 5;
    return NodePtr(extrusion);
}

// The second plane travels with the prism but gives no item of its own: the expected output is one
// contour and the extrusion vector.
NodePtr Prism() {
    auto* prism = new RkTruncatedPrism();
    prism->Profiles.Append(Square());
    prism->Direction = Point3(0, 0, 1);
    prism->Depth = 10;
    prism->SecondPlane = new RkPlane(palvex::test::Plane(4.0).GetPointer());
    return NodePtr(prism);
}

NodePtr Revolution() {
    auto* revolution = new RkSolidOfRevolution();
    // The last point misses the first by 1e-6, and the row still expects the profile as a single
    // composite curve.
    revolution->Profiles.Append(Contour({{1, 0, 0}, {3, 0, 0}, {3, 0, 2}, {1, 0, 2}, {1, 0, 1e-6}}));
    revolution->RevolutionAxis = Point3(0, 0, 1);
    return NodePtr(revolution);
}

// The file the target binds its streams to.
struct Bound {
    // Members are initialised before this body runs, so the file and both definitions exist here
    // even though they are declared further down.
    Bound() {
        for (const auto& definition : definitions) {
            file->AddProductDefinition(definition.GetPointer());
        }
    }
    RkgCountedPtr<RkModelFile> file{new RkModelFile()};
    RkgCountedPtr<RkProductDefinition> definitions[2] = {RkgCountedPtr<RkProductDefinition>(new RkProductDefinition()),
                                                         RkgCountedPtr<RkProductDefinition>(new RkProductDefinition())};
};

// The head holds the two selector bytes and the body follows directly. The order matters, as
// ReadBack skips exactly two bytes.
std::vector<std::uint8_t> SeedBytes(RkCsgBooleanOperand& node, RkModelFile& file) {
    RkSerializationWriteContext context(kVersion);
    RkSerialization stream(&file);
    std::vector<std::uint8_t> bytes{kVersionIndex, kCsgFactory};
    const std::vector<std::uint8_t> body =
        palvex::test::SerializedBitsThrough(stream, context, [&](RkSerialization& s) { node.Serialize(s); });
    EXPECT_EQ(stream.GetStatus(), 0u);
    bytes.insert(bytes.end(), body.begin(), body.end());
    return bytes;
}

// The seed needs at least its two head bytes, since the unsigned size - 2 would wrap below that.
// The stream is given a pointer into the seed, so the seed has to outlive the reading.
NodePtr ReadBack(const std::vector<std::uint8_t>& seed, RkModelFile& file) {
    RkDeserializationContext context(kVersion);
    RkDeserialization stream(seed.data() + 2, static_cast<std::uint32_t>(seed.size() - 2), 1);
    stream.SetReadContext(&context);
    stream.SetOwner(&file);
    RkStep* object = nullptr;
    const std::uint32_t answer = CreateCsgObjectFromTypeId(stream, object);
    // The cast gives null when nothing was read or the object is no operand; the caller's
    // ASSERT_TRUE stops the test in that case.
    NodePtr node(dynamic_cast<RkCsgBooleanOperand*>(object));
    // The factory answers 1 for success, unlike Extract, whose success is 0.
    EXPECT_EQ(answer, 1u);
    return node;
}

}  // namespace

TEST_F(PrimitiveExtractionSeeds, EachSeedIsWhatTheWriterWritesAndReadsBackToWhatItExtracts) {
    constexpr std::uint32_t kLine = RkgTypeLine;
    constexpr std::uint32_t kCircle = RkgTypeCircle;
    constexpr std::uint32_t kComposite = RkgTypeCompositeCurve;
    const struct {
        const char* file;
        std::function<NodePtr()> make;
        // Runs in step with kinds, one entry per extracted item; an empty string stands for an
        // item without a name text.
        std::vector<std::u16string> names;
        std::vector<std::uint32_t> kinds;
    } seeds[] = {
        {"extract_block_8227", Block, {u"", u""}, {kComposite, kLine}},
        {"extract_hollow_cylinder_8227", HollowCylinder, {u"", u"", u""}, {kLine, kCircle, kCircle}},
        {"extract_cone_8227", Cone, {u"", u"", u""}, {kLine, kCircle, kCircle}},
        {"extract_hollow_sphere_8227", HollowSphere, {u"", u"", u"", u""}, {kCircle, kCircle, kCircle, kCircle}},
        {"extract_extrusion_8227", Extrusion, {u"Contour 1", u"Contour 3", u"Extrusion vector"},
         {kComposite, kComposite, kLine}},
        {"extract_prism_8227", Prism, {u"Contour 1", u"Extrusion vector"}, {kComposite, kLine}},
        {"extract_revolution_8227", Revolution, {u"Contour 1", u"Revolution axis"}, {kComposite, kLine}},
    };
    // Null when the variable is not set, which selects the comparison with the stored seeds.
    const char* target = std::getenv("PALVEX_WRITE_FUZZ_SEEDS");
    const std::filesystem::path corpus =
        std::filesystem::path(PALVEX_TEST_FIXTURES) / ".." / ".." / "fuzz" / "corpus" / "native_csg";
    for (const auto& seed : seeds) {
        SCOPED_TRACE(seed.file);
        Bound bound;
        const NodePtr node = seed.make();
        const std::vector<std::uint8_t> bytes = SeedBytes(*node, *bound.file);

        const NodePtr read = ReadBack(bytes, *bound.file);
        ASSERT_TRUE(read);
        EXPECT_EQ(read->GetType(), node->GetType());
        Output built;
        Output output;
        EXPECT_EQ(node->Extract(WithMode(1), 1e-3, built), 0u);
        EXPECT_EQ(read->Extract(WithMode(1), 1e-3, output), 0u);
        EXPECT_EQ(Names(output), seed.names);
        EXPECT_EQ(Kinds(output), seed.kinds);
        ASSERT_EQ(output.size, built.size);
        // Start and end compare the curves in their own coordinates, and the placed origin
        // compares their systems. A right curve in the wrong place is therefore caught as well.
        for (std::uint32_t i = 0; i < output.size; ++i) {
            const RkgCurve* a = CurveOf(*output.data[i]);
            const RkgCurve* b = CurveOf(*built.data[i]);
            ASSERT_NE(a, nullptr);
            ASSERT_NE(b, nullptr);
            EXPECT_LT(Distance(StartOf(*a), StartOf(*b)), 1e-9) << "item " << i + 1;
            EXPECT_LT(Distance(EndOf(*a), EndOf(*b)), 1e-9) << "item " << i + 1;
            EXPECT_LT(Distance(Placed(*output.data[i], Point3(0, 0, 0)), Placed(*built.data[i], Point3(0, 0, 0))),
                      1e-9)
                << "item " << i + 1;
        }

        if (target != nullptr) {
            // The folder has to exist already, because ofstream creates files but no folders.
            std::ofstream(std::filesystem::path(target) / seed.file, std::ios::binary)
                .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
            // The round trip above has run by now; just the comparison with the stored file is
            // skipped.
            continue;
        }
        std::ifstream committed(corpus / seed.file, std::ios::binary);
        ASSERT_TRUE(committed) << "write the seeds with PALVEX_WRITE_FUZZ_SEEDS=" << corpus;
        // Stream buffer iterators hand over raw bytes, whereas formatted reading would drop those
        // that look like white space.
        const std::vector<std::uint8_t> stored{std::istreambuf_iterator<char>(committed),
                                               std::istreambuf_iterator<char>()};
        EXPECT_EQ(stored, bytes) << "the committed seed is not what the writer writes now";
    }
}
