// The fuzz seeds of feature trees for the native_features target: small
// trees as the CSG factory reads them inside an entity's table and without
// one, and entities holding a tree, at the layout gates; some bound to the
// target's in-process module, so they carry module data blocks. Each seed reads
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
#include "streaming/RkDeserialization.h"
#include "streaming/RkDeserializationContext.h"
#include "streaming/RkSerialization.h"
#include "streaming/RkSerializationWriteContext.h"
#include "serialization/legacy/RkCsgStreaming.h"
#include "support/InProcessFeatureModule.h"
#include "support/SerializedBits.h"
#include "support/SessionTest.h"

namespace {

using palvex::test::InProcessFeatureModule;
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

// Binds a feature to the module with data (a chain when `next` is given).
RkFeature* Bound(RkFeature* feature, InProcessFeatureModule* module, std::uint8_t data,
                 InProcessFeatureModule::Object* next = nullptr) {
    if (module != nullptr) {
        feature->FunctionsHandler = module->Handler();
        feature->ModuleData = module->NewObject({data, static_cast<std::uint8_t>(data + 1)}, next);
    }
    return feature;
}

// A group over a pad (naming the owner's reference item, and its second
// result with `results`), a curve node holding the pad again, and three
// atoms; a block as the group's geometry. With a module every node is bound
// to it and carries data: the group a chain of two objects whose tail the
// pad names too, the children's parameter an object of its own.
FeaturePtr Tree(const RkOldFeatureBasedEntity& owner, bool results, InProcessFeatureModule* module = nullptr) {
    InProcessFeatureModule::Object* const tail = module != nullptr ? module->Make({0x70, 0x71}) : nullptr;
    FeaturePtr pad(Bound(NoGeometry(new RkFeature()), module, 0x10));
    if (module != nullptr) {
        pad->ModuleData = reinterpret_cast<std::uintptr_t>(tail);
    }
    pad->Names.Append(RkString(u"Pad"));
    pad->AddItemReference(new RkFeatureReferenceGeometry(owner.ReferenceItems().data[0]));
    if (results) {
        pad->AddResultReference(new RkFeatureReferenceGeometry(owner.ResultItems().data[1]));
    }
    FeaturePtr curve(Bound(NoGeometry(new RkFeatureCurve()), module, 0x20));
    auto* holder = new RkFeatureParameterSingle();
    holder->Feature = pad;
    curve->AddParameter(holder);
    auto* count = static_cast<RkFeatureAtomInt*>(Bound(NoGeometry(new RkFeatureAtomInt()), module, 0x30));
    count->Value = -5;
    auto* side = static_cast<RkFeatureAtomEnum*>(Bound(NoGeometry(new RkFeatureAtomEnum()), module, 0x40));
    side->Value = 2;
    auto* label = static_cast<RkFeatureAtomString*>(Bound(NoGeometry(new RkFeatureAtomString()), module, 0x50));
    label->Value = u"up";
    FeaturePtr root(Bound(new RkFeatureGroup(), module, 0x60, tail));
    root->Names.Append(RkString(u"Body"));
    auto* block = new RkBlock();
    root->AdoptGeometry(block);
    auto* children = new RkFeatureParameterArray();
    if (module != nullptr) {
        children->ModuleData = module->NewObject({0x80});
    }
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
    bool module = false;
};

// The bits of a seed (version byte, reader byte, stream) and whether the
// target's read of them answers 1.
Bits SeedBits(const Seed& seed, bool& readsWhole) {
    InProcessFeatureModule bound;
    InProcessFeatureModule* const module = seed.module ? &bound : nullptr;
    const EntityPtr owner = Owner();
    RkSerializationWriteContext context(seed.version);
    RkSerialization stream;
    Bits bits = palvex::test::SerializedBitsThrough(stream, context, [&](RkSerialization& s) {
        if (seed.reader == kEntityReader) {
            const EntityPtr entity = Owner();
            auto* parameter = new RkFeatureParameterSingle();
            parameter->Feature = Tree(*entity, true, module);
            entity->AddFeature(parameter);
            entity->SerializeData(s);
            return;
        }
        RkFeatureTable table(owner.GetPointer());
        SetFeatureWriteTable(s, seed.reader == kTreesInTable ? &table : nullptr);
        // The older layout names a result by a write index these streams lack.
        const FeaturePtr tree = Tree(*owner, seed.reader == kTreesInTable && seed.version >= 3051, module);
        s.WriteUnsignedInteger(2);
        tree->Serialize(s);
        // Inside a table the second one is the index of the first.
        tree->Serialize(s);
        SetFeatureWriteTable(s, nullptr);
    });
    EXPECT_EQ(stream.GetStatus(), 0u);
    const std::uint32_t blocksWritten = module != nullptr ? module->BlocksMade() : 0;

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
    if (module != nullptr) {
        // The blocks went to the module and came back from it.
        EXPECT_EQ(module->Faults(), 0);
        EXPECT_GT(blocksWritten, 0u);
        EXPECT_EQ(module->BlocksRead(), blocksWritten);
        EXPECT_EQ(module->EnumerationsTaken(), module->EnumerationsListed());
        EXPECT_EQ(module->EnumerationsListed(), 1u);
    }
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
        {"trees_module_3100", 3100, kTreesInTable, true}, {"trees_module_8227", 8227, kTreesInTable, true},
        {"entity_module_8227", 8227, kEntityReader, true},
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
