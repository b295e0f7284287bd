// The prc_items fuzz seed of a set with feature parameters: a feature-based
// entity written in PRC as its set (items, then its trees in the set's
// continuation), read the way the target reads its input back to a set that
// converts into the entity again. With PALVEX_WRITE_FUZZ_SEEDS set to a
// folder the seed is written there; otherwise the committed file must be
// what the writer writes now.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "geometry/RkCurve.h"
#include "geometry/RkSet.h"
#include "geometry/features/RkFeature.h"
#include "geometry/features/RkFeatureParameter.h"
#include "geometry/features/RkFeatureReferenceGeometry.h"
#include "legacy/RkOldFeatureBasedEntity.h"
#include "model/RkFileStructure.h"
#include "streaming/RkDeserialization.h"
#include "streaming/RkDeserializationContext.h"
#include "serialization/items/RkPrcItems.h"
#include "support/PrcEntityStreams.h"
#include "support/SessionTest.h"

namespace {

using ItemPtr = RkgCountedPtr<RkRepresentationItem>;
using FeaturePtr = RkgCountedPtr<RkFeature>;

class PrcFeatureSetSeeds : public palvex::test::SessionTest {};

// prc_items: the first two bytes pick 8227, the third reads the user data as
// the library's extension block, directly, with no contexts after the item.
constexpr std::uint32_t kVersion = 8227;
constexpr std::uint8_t kSeedHead[3] = {0x14, 0x6B, 0};

FeaturePtr Named(const char16_t* name) {
    FeaturePtr feature(new RkFeature());
    feature->Names.Append(RkString(name));
    return feature;
}

// A pad with a result and a used item (a single parameter), and a pattern of
// two features sharing one child (an array parameter).
RkgCountedPtr<RkOldFeatureBasedEntity> Entity() {
    RkgCountedPtr<RkOldFeatureBasedEntity> entity(new RkOldFeatureBasedEntity);
    const ItemPtr curve(new RkCurve());
    const ItemPtr used(new RkCurve());
    EXPECT_EQ(entity->AddResultItem(curve, nullptr), 0u);
    EXPECT_EQ(entity->AddReferenceItem(used, nullptr), 0u);
    const FeaturePtr pad = Named(u"Pad");
    pad->AddResultReference(new RkFeatureReferenceGeometry(curve));
    pad->AddItemReference(new RkFeatureReferenceGeometry(used));
    auto* single = new RkFeatureParameterSingle();
    single->Feature = pad;
    EXPECT_EQ(entity->AddFeature(single), 0u);
    const FeaturePtr shared = Named(u"Shared");
    const FeaturePtr first = Named(u"First");
    const FeaturePtr second = Named(u"Second");
    for (const FeaturePtr* parent : {&first, &second}) {
        auto* holder = new RkFeatureParameterSingle();
        holder->Feature = shared;
        EXPECT_NE((*parent)->AddParameter(holder), 0xFFFFFFFFu);
    }
    auto* pattern = new RkFeatureParameterArray();
    pattern->Features.Append(first);
    pattern->Features.Append(second);
    EXPECT_EQ(entity->AddFeature(pattern), 1u);
    return entity;
}

}  // namespace

TEST_F(PrcFeatureSetSeeds, TheSeedIsWhatTheWriterWritesAndReadsBackToTheEntitysSet) {
    const RkgCountedPtr<RkOldFeatureBasedEntity> entity = Entity();
    palvex::test::PrcEntityWriter writer(kVersion);
    ASSERT_EQ(entity->PrepareWritePRC(writer.context), 1u);
    std::uint32_t status = 0;
    const std::vector<std::uint8_t> stream = writer.Write([&](RkSerialization& s) {
        WritePrcRepresentationItem(s, entity.GetPointer());
        status = s.GetStatus();
    });
    ASSERT_EQ(status, 0u);
    std::vector<std::uint8_t> bytes(std::begin(kSeedHead), std::end(kSeedHead));
    bytes.insert(bytes.end(), stream.begin(), stream.end());

    // Read as the target reads its input.
    RkDeserializationContext context(kVersion);
    context.FileStructureRecord().SetFileStructure(new RkFileStructure());
    context.UserDataOpaque = 0;
    context.CreateLinkedContext();
    context.GraphicsRemap().CoordinateSystems.Append(0);
    RkDeserialization in(bytes.data() + 3, static_cast<std::uint32_t>(bytes.size() - 3), 1);
    in.SetReadContext(&context);
    ItemPtr out;
    ASSERT_EQ(ReadPrcRepresentationItem(in, out), 1u);
    ASSERT_EQ(in.GetStatus(), 0u);
    ASSERT_TRUE(out && out->IsOfType(1000067));
    ItemPtr back;
    ASSERT_EQ(static_cast<RkSet&>(*out).ConvertBack(back), 0u);
    ASSERT_TRUE(back && back->IsOfType(1000202));
    const auto& rebuilt = static_cast<const RkOldFeatureBasedEntity&>(*back);
    ASSERT_EQ(rebuilt.FeatureParameters().size, 2u);
    EXPECT_TRUE(rebuilt.FeatureParameters().data[0]->IsOfType(1000253));
    EXPECT_TRUE(rebuilt.FeatureParameters().data[1]->IsOfType(1000254));
    EXPECT_EQ(rebuilt.CheckValidity(), 0u);

    const char* target = std::getenv("PALVEX_WRITE_FUZZ_SEEDS");
    if (target != nullptr) {
        std::ofstream(std::filesystem::path(target) / "set_feature_parameters_8227", std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        return;
    }
    const std::filesystem::path corpus =
        std::filesystem::path(PALVEX_TEST_FIXTURES) / ".." / ".." / "fuzz" / "corpus" / "prc_items";
    std::ifstream committed(corpus / "set_feature_parameters_8227", std::ios::binary);
    ASSERT_TRUE(committed) << "write the seed with PALVEX_WRITE_FUZZ_SEEDS=" << corpus;
    const std::vector<std::uint8_t> stored{std::istreambuf_iterator<char>(committed),
                                           std::istreambuf_iterator<char>()};
    EXPECT_EQ(stored, bytes) << "the committed seed is not what the writer writes now";
}
