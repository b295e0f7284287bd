// The fuzz seeds of feature trees for the native_features target: small
// trees as the CSG factory reads them inside an entity's table and without
// one, and entities holding a tree, at the layout gates. Each seed reads
// whole the way its target reads it, and the committed file is what the
// writers write now; with PALVEX_WRITE_FUZZ_SEEDS set to a folder the seeds
// are written there.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "geometry/RkPoint.h"
#include "geometry/features/RkFeature.h"
#include "geometry/features/RkFeatureParameter.h"
#include "legacy/RkOldFeatureBasedEntity.h"
#include "legacy/csg/RkCsgPrimitives.h"
#include "legacy/features/RkFeatureReference.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "serialization/core/RkDeserialization.h"
#include "serialization/core/RkDeserializationContext.h"
#include "serialization/core/RkSerialization.h"
#include "serialization/core/RkSerializationWriteContext.h"
#include "serialization/native/legacy/RkCsgStreaming.h"
#include "support/SerializedBits.h"
#include "support/SessionTest.h"

namespace {

using EntityPtr = RkgCountedPtr<RkOldFeatureBasedEntity>;
using FeaturePtr = RkgCountedPtr<RkFeature>;
using ItemPtr = RkgCountedPtr<RkRepresentationItem>;
using Bits = std::vector<std::uint8_t>;

class NativeFeatureTreeSeeds : public palvex::test::SessionTest {};

// The target's version list, by the first byte.
constexpr std::uint32_t kVersions[] = {3050, 3100, 3278, 3279, 4014, 4015, 5076, 5077, 6299, 6300, 8227};
// The target's readers, by the second byte.
constexpr std::uint8_t kEntityReader = 0;
constexpr std::uint8_t kTreesInTable = 3;
constexpr std::uint8_t kTreesAlone = 4;

std::uint8_t VersionByte(std::uint32_t version) {
    for (std::uint8_t i = 0; i < sizeof(kVersions) / sizeof(kVersions[0]); ++i) {
        if (kVersions[i] == version) {
            return i;
        }
    }
    ADD_FAILURE() << version;
    return 0;
}

ItemPtr Point(double x) { return ItemPtr(new RkPoint(Point3{x, 0, 0})); }

// The owner the target reads trees in: two result points and one reference
// point.
EntityPtr Owner() {
    EntityPtr entity(new RkOldFeatureBasedEntity());
    entity->AddResultItem(Point(1), nullptr);
    entity->AddResultItem(Point(2), nullptr);
    entity->AddReferenceItem(Point(3), nullptr);
    return entity;
}

RkFeature* NoGeometry(RkFeature* feature) {
    feature->AdoptGeometry(nullptr);
    return feature;
}

// A group over a pad (naming the owner's reference item, and its second
// result with `results`), a curve node holding the pad again, and three
// atoms; a block as the group's geometry.
FeaturePtr Tree(const RkOldFeatureBasedEntity& owner, bool results) {
    FeaturePtr pad(NoGeometry(new RkFeature()));
    pad->Names.Append(RkString(u"Pad"));
    pad->AddItemReference(new RkFeatureReferenceGeometry(owner.ReferenceItems().data[0]));
    if (results) {
        pad->AddResultReference(new RkFeatureReferenceGeometry(owner.ResultItems().data[1]));
    }
    FeaturePtr curve(NoGeometry(new RkFeatureCurve()));
    auto* holder = new RkFeatureParameterSingle();
    holder->Feature = pad;
    curve->AddParameter(holder);
    auto* count = static_cast<RkFeatureAtomInt*>(NoGeometry(new RkFeatureAtomInt()));
    count->Value = -5;
    auto* side = static_cast<RkFeatureAtomEnum*>(NoGeometry(new RkFeatureAtomEnum()));
    side->Value = 2;
    auto* label = static_cast<RkFeatureAtomString*>(NoGeometry(new RkFeatureAtomString()));
    label->Value = u"up";
    FeaturePtr root(new RkFeatureGroup());
    root->Names.Append(RkString(u"Body"));
    auto* block = new RkBlock();
    root->AdoptGeometry(block);
    auto* children = new RkFeatureParameterArray();
    for (RkFeature* child : std::initializer_list<RkFeature*>{pad.GetPointer(), curve.GetPointer(), count, side,
                                                              label}) {
        children->Features.Append(FeaturePtr(child));
    }
    root->AddParameter(children);
    return root;
}

struct Seed {
    std::string file;
    std::uint32_t version;
    std::uint8_t reader;
};

// The bits of a seed (version byte, reader byte, stream) and whether the
// target's read of them answers 1.
Bits SeedBits(const Seed& seed, bool& readsWhole) {
    const EntityPtr owner = Owner();
    RkSerializationWriteContext context(seed.version);
    RkSerialization stream;
    Bits bits = palvex::test::SerializedBitsThrough(stream, context, [&](RkSerialization& s) {
        if (seed.reader == kEntityReader) {
            const EntityPtr entity = Owner();
            auto* parameter = new RkFeatureParameterSingle();
            parameter->Feature = Tree(*entity, true);
            entity->AddFeature(parameter);
            entity->SerializeData(s);
            return;
        }
        RkFeatureTable table(owner.GetPointer());
        SetFeatureWriteTable(s, seed.reader == kTreesInTable ? &table : nullptr);
        // The older layout names a result by a write index these streams lack.
        const FeaturePtr tree = Tree(*owner, seed.reader == kTreesInTable && seed.version >= 3051);
        s.WriteUnsignedInteger(2);
        tree->Serialize(s);
        // Inside a table the second one is the index of the first.
        tree->Serialize(s);
        SetFeatureWriteTable(s, nullptr);
    });
    EXPECT_EQ(stream.GetStatus(), 0u);

    RkDeserializationContext readContext(seed.version);
    RkDeserialization in(bits.data(), static_cast<std::uint32_t>(bits.size()), 1);
    in.SetReadContext(&readContext);
    if (seed.reader == kEntityReader) {
        const EntityPtr entity(new RkOldFeatureBasedEntity());
        readsWhole = entity->Deserialize(in) == 1;
    } else {
        RkFeatureTable table(owner.GetPointer());
        // Below 4015 the entity reader fills the old lists before the trees.
        table.OldResultItems = owner->ResultItems();
        table.OldReferenceItems = owner->ReferenceItems();
        const FeatureReadTableScope scope(in, seed.reader == kTreesInTable ? &table : nullptr);
        std::uint32_t count = 0;
        readsWhole = in.ReadUnsignedInteger(count) == 1 && count == 2;
        for (std::uint32_t i = 0; i < count && readsWhole; ++i) {
            RkStep* node = nullptr;
            readsWhole = CreateCsgObjectFromTypeId(in, node) == 1 && node != nullptr;
            const RkgCountedPtr<RkStep> held(node);
        }
    }
    readsWhole = readsWhole && in.GetStatus() == 0;
    bits.insert(bits.begin(), {VersionByte(seed.version), seed.reader});
    return bits;
}

}  // namespace

TEST_F(NativeFeatureTreeSeeds, SeedsReadWholeAndAreWhatTheWritersWrite) {
    const Seed seeds[] = {
        {"trees_3050", 3050, kTreesInTable},     {"trees_3100", 3100, kTreesInTable},
        {"trees_4014", 4014, kTreesInTable},     {"trees_4015", 4015, kTreesInTable},
        {"trees_5077", 5077, kTreesInTable},     {"trees_6300", 6300, kTreesInTable},
        {"trees_8227", 8227, kTreesInTable},     {"trees_alone_3050", 3050, kTreesAlone},
        {"trees_alone_8227", 8227, kTreesAlone}, {"entity_tree_3279", 3279, kEntityReader},
        {"entity_tree_4015", 4015, kEntityReader}, {"entity_tree_8227", 8227, kEntityReader},
    };
    const char* target = std::getenv("PALVEX_WRITE_FUZZ_SEEDS");
    const std::filesystem::path corpus =
        std::filesystem::path(PALVEX_TEST_FIXTURES) / ".." / ".." / "fuzz" / "corpus" / "native_features";
    for (const Seed& seed : seeds) {
        SCOPED_TRACE(seed.file);
        bool readsWhole = false;
        const Bits bits = SeedBits(seed, readsWhole);
        EXPECT_TRUE(readsWhole);
        if (target != nullptr) {
            std::ofstream out(std::filesystem::path(target) / seed.file, std::ios::binary);
            out.write(reinterpret_cast<const char*>(bits.data()), static_cast<std::streamsize>(bits.size()));
            continue;
        }
        std::ifstream committed(corpus / seed.file, std::ios::binary);
        ASSERT_TRUE(committed) << "write the seeds with PALVEX_WRITE_FUZZ_SEEDS=" << corpus;
        const Bits held((std::istreambuf_iterator<char>(committed)), std::istreambuf_iterator<char>());
        EXPECT_EQ(held, bits);
    }
}
