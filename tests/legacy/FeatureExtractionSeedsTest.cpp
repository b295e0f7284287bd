// The fuzz seeds that carry feature trees into the feature extraction of
// the native_features and native_records targets: each is what the writer
// writes now and reads back to a tree that extracts as built. With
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
#include "geometry/RkDirection.h"
#include "geometry/RkPoint.h"
#include "geometry/features/RkFeature.h"
#include "geometry/features/RkFeatureParameter.h"
#include "geometry/features/RkFeatureReferenceGeometry.h"
#include "legacy/RkOldFeatureBasedEntity.h"
#include "legacy/RkOldFeatureBasedSolid.h"
#include "legacy/extraction/RkFeatureExtractParameters.h"
#include "legacy/features/RkFeatureReference.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "streaming/RkDeserialization.h"
#include "streaming/RkDeserializationContext.h"
#include "streaming/RkSerialization.h"
#include "streaming/RkSerializationWriteContext.h"
#include "support/SerializedBits.h"
#include "support/SessionTest.h"

namespace {

using csgtest::Output;
using ItemPtr = RkgCountedPtr<RkRepresentationItem>;
using FeaturePtr = RkgCountedPtr<RkFeature>;
using Bytes = std::vector<std::uint8_t>;

// Both writing and reading use this version, while the seeds' head bytes and file names spell it
// out by hand, so a change here has to be carried into those as well. In the second head, 0x14 and
// 0x6B make 5227, and 3000 + 5227 = 8227.
constexpr std::uint32_t kVersion = 8227;

class FeatureExtractionSeeds : public palvex::test::SessionTest {};

ItemPtr Direction(const Point3& along, const Point3& at) {
    const double vector[3] = {along.x, along.y, along.z};
    return ItemPtr(new RkDirection(vector, new double[3]{at.x, at.y, at.z}, nullptr));
}

// The raw feature goes into a counted pointer before anything else happens to it, so callers can
// pass a fresh object straight in. An AddItemReference result of 0xFFFFFFFF counts as failure,
// which fails the test but still returns the feature.
FeaturePtr Referring(RkFeature* feature, const ItemPtr& item) {
    const FeaturePtr held(feature);
    EXPECT_NE(held->AddItemReference(new RkFeatureReferenceGeometry(item)), 0xFFFFFFFFu);
    return held;
}

// What a feature's extraction gives: each item's name and where its point
// (a point item) or its curve's start and end (a curve item) lie.
std::vector<std::string> Described(RkFeature& feature) {
    Output output;
    EXPECT_EQ(feature.ExtractFeature(RkFeatureExtractParameters(), 1e-6, output), 0u);
    std::vector<std::string> described;
    // std::to_string prints six decimals, so 1 becomes "1.000000" and differences well below a
    // millionth do not show. The expected strings must be spelled with the same six decimals.
    const auto text = [](const Point3& p) {
        std::string out = "(";
        out += std::to_string(p.x);
        out += ' ';
        out += std::to_string(p.y);
        out += ' ';
        out += std::to_string(p.z);
        out += ')';
        return out;
    };
    for (std::uint32_t i = 0; i < output.size; ++i) {
        const RkRepresentationItem& item = *output.data[i];
        const std::u16string name = csgtest::NameOf(item);
        // Each UTF-16 unit is narrowed to one char, which keeps plain ASCII names such as "Axis"
        // intact. An item with an empty name gives a line that starts with the space added below,
        // as the first expected line of the entity does.
        std::string line(name.begin(), name.end());
        // A point item whose GetPoint is null falls through to the curve test, and an item that is
        // neither point nor curve is listed by its name alone.
        if (const auto* point = dynamic_cast<const RkPoint*>(&item); point != nullptr && point->GetPoint()) {
            line += ' ';
            line += text(csgtest::Placed(item, *point->GetPoint()));
        } else if (const RkgCurve* curve = csgtest::CurveOf(item); curve != nullptr) {
            line += ' ';
            line += text(csgtest::Placed(item, csgtest::StartOf(*curve)));
            line += ' ';
            line += text(csgtest::Placed(item, csgtest::EndOf(*curve)));
        }
        // Lines keep the order of the output, so comparing two descriptions also compares the
        // order of extraction.
        described.push_back(line);
    }
    return described;
}

// native_features: an entity whose tree names a result point, holds a
// direction reference and a copy of that parameter moved by (10, 0, 0).
RkgCountedPtr<RkOldFeatureBasedEntity> PatternEntity() {
    const RkgCountedPtr<RkOldFeatureBasedEntity> entity(new RkOldFeatureBasedEntity());
    const ItemPtr point(new RkPoint(Point3(1, 2, 3)));
    const ItemPtr direction = Direction(Point3(0, 0, 5), Point3(1, 1, 1));
    // The entity receives the same point and direction objects that the features refer to, and
    // receives them before the tree is added.
    EXPECT_NE(entity->AddResultItem(point, nullptr), 0xFFFFFFFFu);
    entity->AddReferenceItem(direction, nullptr);
    const FeaturePtr root = Referring(new RkFeature(), point);
    auto* axis = new RkFeatureParameterSingle();
    axis->Feature = Referring(new RkFeatureDirection(), direction);
    EXPECT_NE(root->AddParameter(axis), 0xFFFFFFFFu);
    auto* copy = new RkFeatureParameterCopy();
    // The copy points at the sibling parameter itself rather than at a second direction feature.
    // The axis from (1,1,1) to (1,1,6) is thus expected once more from (11,1,1) to (11,1,6).
    copy->Source = axis;
    copy->Transformation = csgtest::Translation(Point3(10, 0, 0));
    EXPECT_NE(root->AddParameter(copy), 0xFFFFFFFFu);
    auto* top = new RkFeatureParameterSingle();
    top->Feature = root;
    EXPECT_NE(entity->AddFeature(top), 0xFFFFFFFFu);
    return entity;
}

// The entity must hold a feature parameter with a feature in it. The result is a plain reference,
// so the caller keeps the entity alive while using it.
RkFeature& RootOf(const RkOldFeatureBasedEntity& entity) {
    EXPECT_EQ(entity.FeatureParameters().size, 1u);
    return *entity.FeatureParameters().data[0]->GetFirstFeature();
}

// native_records: a feature-based solid whose one element is a direction
// reference (outside an entity a feature keeps its first item reference).
RkgCountedPtr<RkOldFeatureBasedSolid> AxisSolid() {
    const RkgCountedPtr<RkOldFeatureBasedSolid> solid(new RkOldFeatureBasedSolid());
    solid->Elements().Append(Referring(new RkFeatureDirection(), Direction(Point3(0, 1, 0), Point3(2, 0, 0))));
    return solid;
}

struct Seed {
    const char* corpus;
    const char* file;
    // These bytes go in front of the written bits in the seed file only; readBack is given the
    // bits without them.
    Bytes head;
    // The seeds' writers capture the entity and the solid by reference and run later, in the loop,
    // so both objects must outlive the array.
    std::function<Bytes()> written;
    std::function<std::vector<std::string>(const Bytes&)> readBack;
    std::vector<std::string> expected;
};

// Each call gets its own context and stream, so no writing state carries over from one seed to the
// next.
Bytes WrittenBy(const std::function<void(RkSerialization&)>& write) {
    RkSerializationWriteContext context(kVersion);
    RkSerialization stream;
    return palvex::test::SerializedBitsThrough(stream, context, write);
}

}  // namespace

TEST_F(FeatureExtractionSeeds, EachSeedIsWhatTheWriterWritesAndReadsBackToWhatItExtracts) {
    const RkgCountedPtr<RkOldFeatureBasedEntity> entity = PatternEntity();
    const RkgCountedPtr<RkOldFeatureBasedSolid> solid = AxisSolid();
    const Seed seeds[] = {
        // Version index 10 (8227), reader 0 (the entity).
        {"native_features", "extract_pattern_entity_8227", {10, 0},
         [&] { return WrittenBy([&](RkSerialization& s) { entity->SerializeData(s); }); },
         [](const Bytes& bits) {
             RkDeserializationContext context(kVersion);
             RkDeserialization stream(bits.data(), static_cast<std::uint32_t>(bits.size()), 1);
             // The context has to be set before Deserialize, and both it and the bits stay alive
             // until the reading is done.
             stream.SetReadContext(&context);
             const RkgCountedPtr<RkOldFeatureBasedEntity> read(new RkOldFeatureBasedEntity());
             EXPECT_EQ(read->Deserialize(stream), 1u);
             return Described(RootOf(*read));
         },
         {" (1.000000 2.000000 3.000000)", "Axis (1.000000 1.000000 1.000000) (1.000000 1.000000 6.000000)",
          "Axis (11.000000 1.000000 1.000000) (11.000000 1.000000 6.000000)"}},
        // Version 3000 + 0x146B (8227), reader 18 (the feature-based solid).
        {"native_records", "extract_axis_solid_8227", {0x14, 0x6B, 18},
         [&] {
             RkSerializationWriteContext context(kVersion);
             return palvex::test::SerializedBits(context, [&](RkSerialization& s) { solid->SerializeContent(s); });
         },
         [](const Bytes& bits) {
             RkDeserializationContext context(kVersion);
             // This entry is appended before the read starts; the entity's reader above goes
             // without one.
             context.GraphicsRemap().CoordinateSystems.Append(0);
             RkDeserialization stream(bits.data(), static_cast<std::uint32_t>(bits.size()), 1);
             stream.SetReadContext(&context);
             const RkgCountedPtr<RkOldFeatureBasedSolid> read(new RkOldFeatureBasedSolid());
             EXPECT_EQ(read->Deserialize(stream), 1u);
             EXPECT_EQ(read->Elements().size, 1u);
             // With any other element count the empty list differs from the expected one, so the
             // comparison fails without indexing a missing element.
             return read->Elements().size == 1 ? Described(*read->Elements().data[0]) : std::vector<std::string>{};
         },
         {"Axis (2.000000 0.000000 0.000000) (2.000000 100.000000 0.000000)"}},
    };
    // What was built extracts as expected before it travels.
    EXPECT_EQ(Described(RootOf(*entity)), seeds[0].expected);
    // The indexes follow the order of the array above. A failure here lies in building or
    // extracting, before any serialization is involved.
    EXPECT_EQ(Described(*solid->Elements().data[0]), seeds[1].expected);

    const char* target = std::getenv("PALVEX_WRITE_FUZZ_SEEDS");
    const std::filesystem::path fuzz = std::filesystem::path(PALVEX_TEST_FIXTURES) / ".." / ".." / "fuzz" / "corpus";
    for (const Seed& seed : seeds) {
        SCOPED_TRACE(seed.file);
        const Bytes bits = seed.written();
        // The round trip is checked in both modes, but a mismatch does not stop the seed from
        // being written when a target folder is set.
        EXPECT_EQ(seed.readBack(bits), seed.expected);
        Bytes bytes = seed.head;
        bytes.insert(bytes.end(), bits.begin(), bits.end());
        if (target != nullptr) {
            std::filesystem::create_directories(std::filesystem::path(target) / seed.corpus);
            // Binary mode keeps the bytes free of newline translation, and the temporary stream
            // closes at the end of the statement. A file already there is replaced.
            std::ofstream(std::filesystem::path(target) / seed.corpus / seed.file, std::ios::binary)
                .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
            continue;
        }
        std::ifstream committed(fuzz / seed.corpus / seed.file, std::ios::binary);
        // A missing file ends the whole test, so the seeds after it are not checked in that run.
        ASSERT_TRUE(committed) << "write the seeds with PALVEX_WRITE_FUZZ_SEEDS=" << fuzz.string();
        // The stream buffer iterators take each byte as it is, including those that formatted
        // reading would skip as white space.
        const Bytes stored{std::istreambuf_iterator<char>(committed), std::istreambuf_iterator<char>()};
        EXPECT_EQ(stored, bytes) << "the committed seed is not what the writer writes now";
    }
}
