// The fuzz seeds that carry surface B-rep models into the extraction pass of
// prc_items (a B-rep model item, then the geometry section's contexts its
// body reference names) and of native_records (a legacy untrimmed surface's
// record). Each seed is what the writer writes now and reads back, as the
// target reads it, to a model that extracts as built. With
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

#include "base/RkTypeIds.h"
#include "geometry/RkBrepModel.h"
#include "legacy/brep/RkOldSurface.h"
#include "model/RkFileStructure.h"
#include "rkgeom/core/RkgAxis2Placement.h"
#include "rkgeom/core/RkgGeometryCodes.h"
#include "rkgeom/curves/RkgConic.h"
#include "rkgeom/curves/RkgLine.h"
#include "rkgeom/operations/RkgApproximationParameters.h"
#include "rkgeom/surfaces/RkgElementarySurface.h"
#include "rkgeom/surfaces/RkgBSplineSurface.h"
#include "rkgeom/surfaces/RkgSurfOfRevolution.h"
#include "streaming/RkContextSerializationHelper.h"
#include "streaming/RkDeserialization.h"
#include "streaming/RkDeserializationContext.h"
#include "streaming/RkSerialization.h"
#include "streaming/RkSerializationWriteContext.h"
#include "serialization/items/RkPrcItems.h"
#include "support/RkStringText.h"
#include "support/SerializedBits.h"
#include "support/SessionTest.h"
#include "support/TopologyBuilders.h"

namespace {

using namespace palvex::test;
using Items = RkgArray<RkgCountedPtr<RkRepresentationItem>>;

// The target's first two bytes pick 8137, the third asks for the contexts
// after the item.
constexpr std::uint32_t kVersion = 8137;
// Has to stay in step with kVersion. ReadBack skips these bytes and takes the version from the
// constant, so a mismatch between the two would not show up there.
constexpr std::uint8_t kVersionBytes[2] = {0x14, 0x11};
constexpr std::uint8_t kContextsFollow = 4;

class BrepExtractionSeeds : public SessionTest {};

// Angles are in degrees from the x axis towards y: radius 2 and 90 degrees give the arc from (2,
// 0, z) to (0, 2, z).
CurvePtr CircleAt(double z, double radius, double degrees) {
    RkgAxis2Placement frame;
    EXPECT_EQ(frame.Initialize(Point3(0, 0, z), Point3(1, 0, 0), Point3(0, 1, 0), 0), 0);
    CurvePtr circle;
    EXPECT_EQ(MakeCircle(frame, radius, circle), 0);
    // The full circle keeps the interval it was made with. The pointer is tested too, because a
    // failed EXPECT above does not leave the function.
    if (circle && degrees != 360.0) {
        EXPECT_EQ(circle->SetInterval(Interval(0.0, degrees)), 0);
    }
    return circle;
}

// One edge per curve, a coedge along each, one loop.
LoopPtr LoopThrough(std::initializer_list<CurvePtr> curves) {
    // Coedges enter the loop in the order of the list, which is also the order in which the edges
    // are numbered on extraction.
    LoopPtr loop(new RkLoop(1));
    for (const CurvePtr& curve : curves) {
        const EdgePtr edge(new RkEdge(curve.GetPointer(), Interval()));
        EXPECT_EQ(loop->AddCoEdge(CoEdgePtr(new RkCoEdge(1, nullptr, nullptr, 2, edge))), 0);
    }
    return loop;
}

// Radius 2 about the z axis. Its first parameter is the angle in degrees and its second the
// height, which is how the boxes passed to the conversion are to be read.
SurfacePtr Cylinder() {
    SurfacePtr cylinder;
    EXPECT_EQ(MakeCylinder(RkgAxis2Placement(), 2.0, cylinder), 0);
    return cylinder;
}

// A quarter cylinder bounded by its arcs and sides, and a square of the
// plane z = 0.
RkgCountedPtr<RkBrepModel> CylinderAndSquare() {
    const FacePtr quarter = Face(Cylinder().GetPointer(),
                                 {LoopThrough({CircleAt(0.0, 2.0, 90.0), Segment(Point3(0, 2, 0), Point3(0, 2, 5), 3),
                                               CircleAt(5.0, 2.0, 90.0), Segment(Point3(2, 0, 5), Point3(2, 0, 0), 3)})});
    const FacePtr square =
        Face(Plane().GetPointer(), {LoopThrough({Segment(Point3(3, 3, 0), Point3(5, 3, 0), 3),
                                                 Segment(Point3(5, 3, 0), Point3(5, 5, 0), 3),
                                                 Segment(Point3(5, 5, 0), Point3(3, 5, 0), 3),
                                                 Segment(Point3(3, 5, 0), Point3(3, 3, 0), 3)})});
    // The factory hands out a raw pointer, which the return statement puts under a counted one.
    // ASSERT cannot be used in a function that returns a value, so the caller has to test the
    // result.
    RkBrepModel* made = nullptr;
    EXPECT_EQ(RkBrepModel::CreateFromBrepData(
                  Brep(ContextPtr(new RkTopoContext), {quarter, square}, 0).GetPointer(), 1000058, made),
              0u);
    return RkgCountedPtr<RkBrepModel>(made);
}

// The exact B-spline form of the quarter cylinder, untrimmed: the converting
// modes find the cylinder, the copying one the B-spline recogniser's circle
// and line.
RkgCountedPtr<RkBrepModel> BSplineCylinder() {
    RkgApproximationParameters parameters;
    parameters.tolerance = 1e-10;
    SurfacePtr patch;
    // 90 degrees around and 5 along the axis: the patch covers the same piece of the cylinder as
    // the quarter face above.
    const Box2 box(Point2(0, 0), Point2(90, 5));
    EXPECT_EQ(Cylinder()->ConvertToBSpline(&box, parameters, nullptr, patch), 0);
    RkBrepModel* made = nullptr;
    EXPECT_EQ(RkBrepModel::CreateFromBrepData(
                  Brep(ContextPtr(new RkTopoContext), {Face(patch.GetPointer())}, 0).GetPointer(), 1000057, made),
              0u);
    return RkgCountedPtr<RkBrepModel>(made);
}

// The target's input: its three leading bytes, the item, the contexts.
std::vector<std::uint8_t> SeedBytes(RkBrepModel& model) {
    // One context serves the preparation, the item and the topology contexts. The calls keep this
    // order, and ReadBack takes the item and the contexts in the same one.
    RkSerializationWriteContext context(kVersion);
    EXPECT_EQ(model.PrepareWritePRC(context), 1u);
    // These three bytes stand in front of the bit stream and are not part of it, so the stream
    // itself starts at offset 3.
    std::vector<std::uint8_t> bytes = {kVersionBytes[0], kVersionBytes[1], kContextsFollow};
    const std::vector<std::uint8_t> stream = SerializedBits(context, [&](RkSerialization& s) {
        model.WritePRC(s);
        context.ContextHelper().WriteTopoContexts(s);
    });
    bytes.insert(bytes.end(), stream.begin(), stream.end());
    return bytes;
}

// Read as the target reads its input.
RkgCountedPtr<RkRepresentationItem> ReadBack(const std::vector<std::uint8_t>& bytes) {
    RkDeserializationContext context(kVersion);
    context.FileStructureRecord().SetFileStructure(new RkFileStructure());
    // The user data read as the library's own extension block.
    context.UserDataOpaque = 0;
    context.CreateLinkedContext();
    context.GraphicsRemap().CoordinateSystems.Append(0);
    // Starts behind the three leading bytes. The input must hold at least three, or the unsigned
    // subtraction would wrap round; SeedBytes puts them there in every case.
    RkDeserialization stream(bytes.data() + 3, static_cast<std::uint32_t>(bytes.size() - 3), 1);
    stream.SetReadContext(&context);
    RkgCountedPtr<RkRepresentationItem> out;
    EXPECT_EQ(ReadPrcRepresentationItem(stream, out), 1u);
    // Needed before the model is used: the item read above only names its body, which comes with
    // the contexts.
    EXPECT_EQ(context.GeometryReferences().ReadTopoContexts(stream), 1u);
    return out;
}

// Writes the seed into the folder when one is given, else checks it
// against the committed file.
void WriteOrCheckSeed(const char* corpusName, const char* file, const std::vector<std::uint8_t>& bytes) {
    // Only the presence of the variable decides. In write mode nothing is compared, and the corpus
    // name is not used: the seeds of both tests land side by side in the one folder.
    const char* target = std::getenv("PALVEX_WRITE_FUZZ_SEEDS");
    if (target != nullptr) {
        // Opening the stream replaces an existing file but creates no folder, so the target folder
        // has to exist beforehand.
        std::ofstream(std::filesystem::path(target) / file, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        return;
    }
    const std::filesystem::path corpus =
        std::filesystem::path(PALVEX_TEST_FIXTURES) / ".." / ".." / "fuzz" / "corpus" / corpusName;
    std::ifstream committed(corpus / file, std::ios::binary);
    // Ends this function only; the calling test goes on with its next seed.
    ASSERT_TRUE(committed) << "write the seeds with PALVEX_WRITE_FUZZ_SEEDS=" << corpus;
    // Stream buffer iterators take every byte as it is, whereas formatted reading would skip those
    // that look like white space.
    const std::vector<std::uint8_t> stored{std::istreambuf_iterator<char>(committed),
                                           std::istreambuf_iterator<char>()};
    // Byte for byte, so a deliberate change in the writer's output also calls for writing the
    // seeds anew.
    EXPECT_EQ(stored, bytes) << "the committed seed is not what the writer writes now";
}

// An item without a name gives an empty string and keeps its place, so the result also shows how
// many items there are.
std::vector<std::string> Names(const Items& items) {
    std::vector<std::string> names;
    for (std::uint32_t i = 0; i < items.size; ++i) {
        names.push_back(Utf8(items.data[i]->GetNameCopy()));
    }
    return names;
}

TEST_F(BrepExtractionSeeds, EachSeedIsWhatTheWriterWritesAndReadsBackToAModelThatExtracts) {
    struct Extraction {
        std::uint32_t mode;
        std::vector<std::string> names;
    };
    const struct {
        const char* file;
        // A function rather than a finished model, so that building happens inside the loop and
        // its failures are reported under the seed's name.
        std::function<RkgCountedPtr<RkBrepModel>()> make;
        // One model may be extracted in several modes. For the B-spline seed mode 3 gives named
        // cylinder items and mode 2 two unnamed ones.
        std::vector<Extraction> extractions;
    } seeds[] = {
        {"extract_cylinder_and_square_8137",
         CylinderAndSquare,
         {{3,
           {"Basis Surface 1", "Cylinder axis", "Cylinder circle", "Edges 3d 1 Loop 1", "Edges 3d 2 Loop 1",
            "Edges 3d 3 Loop 1", "Edges 3d 4 Loop 1", "Plane axis system", "Edges 3d 1 Loop 1", "Edges 3d 2 Loop 1",
            "Edges 3d 3 Loop 1", "Edges 3d 4 Loop 1"}}}},
        {"extract_bspline_cylinder_8137",
         BSplineCylinder,
         {{3, {"Basis Surface 1", "Cylinder axis", "Cylinder circle"}}, {2, {"Basis Surface 1", "", ""}}}},
    };
    for (const auto& seed : seeds) {
        SCOPED_TRACE(seed.file);
        const RkgCountedPtr<RkBrepModel> model = seed.make();
        ASSERT_TRUE(model);
        const std::vector<std::uint8_t> bytes = SeedBytes(*model);

        const RkgCountedPtr<RkRepresentationItem> read = ReadBack(bytes);
        ASSERT_TRUE(read);
        // Must come before the cast below, which is static and checks nothing at run time.
        ASSERT_TRUE(read->IsOfType(kRkBrepModelType));
        RkBrepModel& back = static_cast<RkBrepModel&>(*read);
        ASSERT_NE(back.GetBrepData(), nullptr);
        ASSERT_TRUE(back.IsSurface());
        // The runs share one model, each with a new output array, so an extraction that changed
        // the model would disturb the next.
        for (const Extraction& extraction : seed.extractions) {
            Items output;
            // After the mode, the next three switches ask for basis surfaces, recognised entities
            // and edge curves. The B-spline face has no loops, so no edges appear in its lists.
            EXPECT_EQ(back.Extract(RkExtractParameters(extraction.mode, 1, 1, 1, 0), 1e-6, output), 0u);
            EXPECT_EQ(Names(output), extraction.names) << extraction.mode;
        }

        // Comes last on purpose of order: the ASSERTs above leave the test first, so a seed that
        // does not read back to a surface model is neither written nor compared.
        WriteOrCheckSeed("prc_items", seed.file, bytes);
    }
}

// native_records: the first two bytes pick 8227, the third the legacy
// untrimmed surface's reader (place 14), without tessellations.
constexpr std::uint32_t kNativeVersion = 8227;
// Has to agree with kNativeVersion, which both contexts in the test below use directly.
constexpr std::uint8_t kNativeVersionBytes[2] = {0x14, 0x6B};
constexpr std::uint8_t kUntrimmedSurfaceReader = 14;

// The source must not be null, since it is dereferenced at once. The null argument stands where a
// caller could receive the deviation.
SurfacePtr BSplineOf(const SurfacePtr& exact, const Box2& box) {
    RkgApproximationParameters parameters;
    parameters.tolerance = 1e-10;
    SurfacePtr patch;
    EXPECT_EQ(exact->ConvertToBSpline(&box, parameters, nullptr, patch), 0);
    return patch;
}

TEST_F(BrepExtractionSeeds, LegacySurfaceSeedsReadBackToModelsThatExtract) {
    SurfacePtr torus;
    // Checked before the table is built, because the table's second row converts the torus at
    // once. Both of its parameters are angles, so the box to (90, 90) is a quarter turn each way.
    ASSERT_EQ(MakeTorus(RkgAxis2Placement(), 10.0, 2.0, torus), 0);
    const struct {
        const char* file;
        SurfacePtr patch;
        std::vector<std::string> names;
    } seeds[] = {
        {"extract_untrimmed_bspline_cylinder_8227", BSplineOf(Cylinder(), Box2(Point2(0, 0), Point2(90, 5))),
         {"Basis Surface 1", "Cylinder axis", "Cylinder circle"}},
        {"extract_untrimmed_bspline_torus_8227", BSplineOf(torus, Box2(Point2(0, 0), Point2(90, 90))),
         {"Basis Surface 1", "Torus major circle", "Torus minor circle"}},
    };
    for (const auto& seed : seeds) {
        SCOPED_TRACE(seed.file);
        ASSERT_TRUE(seed.patch);
        // Makes sure the record carries a B-spline: with an exact surface the names below could
        // appear without any recognition of a spline.
        ASSERT_EQ(seed.patch->GetType(), static_cast<std::uint32_t>(RkgTypeBSplineSurface));
        const RkgCountedPtr<RkOldUntrimmedSurface> surface(new RkOldUntrimmedSurface(seed.patch));
        RkSerializationWriteContext writeContext(kNativeVersion);
        std::vector<std::uint8_t> bytes = {kNativeVersionBytes[0], kNativeVersionBytes[1], kUntrimmedSurfaceReader};
        // Only the content of the record is written, with no preparing call and no contexts behind
        // it, unlike the item seeds above.
        const std::vector<std::uint8_t> stream =
            SerializedBits(writeContext, [&](RkSerialization& s) { surface->SerializeContent(s); });
        bytes.insert(bytes.end(), stream.begin(), stream.end());

        // As the target reads it.
        RkDeserializationContext context(kNativeVersion);
        context.GraphicsRemap().CoordinateSystems.Append(0);
        RkDeserialization in(bytes.data() + 3, static_cast<std::uint32_t>(bytes.size() - 3), 1);
        in.SetReadContext(&context);
        // Starts as an empty object that fills itself from the stream; the item reader of the
        // other test creates its object itself.
        const RkgCountedPtr<RkOldUntrimmedSurface> read(new RkOldUntrimmedSurface());
        ASSERT_EQ(read->Deserialize(in), 1u);
        RkBrepModel* made = nullptr;
        RkSpecificBaseData* record = nullptr;
        ASSERT_EQ(RkBrepModel::CreateFromOldModel(read.GetPointer(), made, record), 0u);
        ASSERT_NE(made, nullptr);
        // The raw result goes under a counted pointer only after the status and null checks, so
        // the ASSERTs before it work on the plain pointer.
        const RkgCountedPtr<RkBrepModel> model(made);
        ASSERT_TRUE(model->IsSurface());
        Items output;
        // The default parameters also find the named cylinder and torus entities in a B-spline, as
        // mode 3 does for the item seed.
        EXPECT_EQ(model->Extract(RkExtractParameters(), 1e-6, output), 0u);
        EXPECT_EQ(Names(output), seed.names);

        WriteOrCheckSeed("native_records", seed.file, bytes);
    }
}

}  // namespace
