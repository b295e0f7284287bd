// Module data of features through a loaded module: a native write hands the
// Proevek module each object chain of a feature, a parameter and an
// enumerated atom, one module session per context; the read hands the blocks
// back and the rebuilt objects become the features' ModuleData. Features of
// no usable module hand it nothing.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "modules/FeatureProbe.h"
#include "modules/ReaderProbe.h"
#include "base/RkTypeIds.h"
#include "geometry/RkPoint.h"
#include "geometry/features/RkFeature.h"
#include "geometry/features/RkFeatureParameter.h"
#include "legacy/FeatureFunctionsHandlers.h"
#include "legacy/RkFeatureFunctionsHandler.h"
#include "legacy/RkOldFeatureBasedEntity.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "streaming/RkNativeObjectFactory.h"
#include "session/RkStepSession.h"
#include "support/LegacyCsgStreams.h"

namespace {

using palvex::detail::GenericFeatureFunctionsHandler;
using palvex::test::LegacyCsgBits;
using palvex::test::LegacyCsgReader;
using Bits = std::vector<std::uint8_t>;
using EntityPtr = RkgCountedPtr<RkOldFeatureBasedEntity>;
using FeaturePtr = RkgCountedPtr<RkFeature>;

constexpr std::uint32_t kVersion = 8227;

std::size_t Count(const std::string& event) {
    const auto& events = readerprobe::Events();
    return static_cast<std::size_t>(std::count(events.begin(), events.end(), event));
}

std::size_t CountStarting(const std::string& prefix) {
    const auto& events = readerprobe::Events();
    return static_cast<std::size_t>(std::count_if(
        events.begin(), events.end(), [&](const std::string& event) { return event.rfind(prefix, 0) == 0; }));
}

std::uint64_t Data(const FeatureProbeObject* object) { return reinterpret_cast<std::uintptr_t>(object); }

const FeatureProbeObject* Object(std::uint64_t moduleData) {
    return reinterpret_cast<const FeatureProbeObject*>(static_cast<std::uintptr_t>(moduleData));
}

// A feature without geometry (the default one does not matter here).
template <class Feature = RkFeature>
Feature* Plain(std::uint64_t moduleData) {
    auto* feature = new Feature();
    feature->AdoptGeometry(nullptr);
    feature->ModuleData = moduleData;
    return feature;
}

RkFeatureParameterSingle* Single(RkFeature* feature) {
    auto* parameter = new RkFeatureParameterSingle();
    parameter->Feature = feature;
    return parameter;
}

// The feature of an entity's i-th single parameter.
RkFeature* Top(const RkOldFeatureBasedEntity& entity, std::uint32_t i) {
    if (i >= entity.FeatureParameters().size) {
        return nullptr;
    }
    std::uint32_t count = 0;
    const FeaturePtr* features = entity.FeatureParameters().data[i]->GetFeatures(count);
    return count != 0 ? features[0].GetPointer() : nullptr;
}

Bits Written(RkOldFeatureBasedEntity& entity) {
    return LegacyCsgBits(kVersion, [&](RkSerialization& s) { entity.Serialize(s); });
}

struct ReadEntity {
    RkgCountedPtr<RkgCountedObjectWithType> object;
    std::uint32_t answer = 0;
    std::uint32_t status = 0;
    RkOldFeatureBasedEntity* Entity() const {
        return object && object->IsOfType(kRkOldFeatureBasedEntityType)
                   ? static_cast<RkOldFeatureBasedEntity*>(object.GetPointer())
                   : nullptr;
    }
};

ReadEntity ReadBack(const Bits& bits) {
    ReadEntity read;
    LegacyCsgReader reader(bits, kVersion);
    // The record itself, not the results the factory replaces it with.
    read.answer = palvex::detail::CreateObjectFromTypeIdAs(reader.stream, read.object, false);
    read.status = reader.Status();
    return read;
}

class FeatureModulesToStreamsTest : public ::testing::Test {
protected:
    void SetUp() override {
        readerprobe::Clear();
        featureprobe_set_entry_mode(FEATUREPROBE_FILL_ALL);
        featureprobe_set_kind(0, -1);
        featureprobe_set_entry_hook(nullptr);
        ASSERT_EQ(StartSession(0, nullptr), 0u);
        proevek = GetLoadedFeatureFunctionsHandler(RkString("Proevek"), RkString("proevek.msg"));
        ASSERT_NE(proevek, nullptr);
        ASSERT_TRUE(proevek->IsLoaded());
        // The table layout: an entity with items.
        entity->AddResultItem(RkgCountedPtr<RkRepresentationItem>(new RkPoint(Point3{1, 0, 0})), nullptr);
    }
    void TearDown() override {
        entity = EntityPtr();
        EndSession();
        featureprobe_clear_objects();
    }

    RkFeatureFunctionsHandler* proevek = nullptr;
    EntityPtr entity{new RkOldFeatureBasedEntity()};
};

// A Proevek tree: a feature whose object chain is 7 -> 8, holding an array
// parameter (object 5) over an enumerated atom (object 9); a second feature
// naming the chain's tail 8; then features bound to no usable module (the
// generic handler, and none after CopyBaseData) whose objects 99 and 98 must
// not reach the module.
TEST_F(FeatureModulesToStreamsTest, ProevekObjectsTravelThroughTheModuleAndOthersStayOut) {
    FeatureProbeObject* const tail = featureprobe_new_object(8, nullptr);
    FeatureProbeObject* const head = featureprobe_new_object(7, tail);
    RkFeature* const feature = Plain(Data(head));
    auto* const atom = Plain<RkFeatureAtomEnum>(Data(featureprobe_new_object(9, nullptr)));
    atom->Value = 2;
    auto* const values = new RkFeatureParameterArray();
    values->ModuleData = Data(featureprobe_new_object(5, nullptr));
    values->Features.Append(FeaturePtr(atom));
    ASSERT_EQ(feature->AddParameter(values), 0u);
    RkFeature* const sharing = Plain(Data(tail));
    RkFeature* const generic = Plain(Data(featureprobe_new_object(99, nullptr)));
    generic->FunctionsHandler = GenericFeatureFunctionsHandler();
    RkFeature* const unbound = Plain(Data(featureprobe_new_object(98, nullptr)));
    unbound->CopyBaseData(*feature);
    ASSERT_EQ(unbound->FunctionsHandler, nullptr);
    for (RkFeature* const top : {feature, sharing, generic, unbound}) {
        ASSERT_NE(entity->AddFeature(Single(top)), 0xFFFFFFFFu);
    }

    readerprobe::Clear();
    const Bits bits = Written(*entity);
    // One session for the write context, released with it; every block made
    // in it, each object once (8 is named the second time).
    EXPECT_EQ(Count("session create"), 1u);
    EXPECT_EQ(Count("session release"), 1u);
    EXPECT_EQ(readerprobe::Noted("block 1"), readerprobe::Noted("session create"));
    for (const char* encoded : {"encode 7", "encode 8", "encode 5", "encode 9"}) {
        EXPECT_EQ(Count(encoded), 1u) << encoded;
    }
    EXPECT_EQ(Count("encode 99"), 0u);
    EXPECT_EQ(Count("encode 98"), 0u);
    EXPECT_EQ(Count("block 1"), 4u);
    EXPECT_EQ(Count("block 0"), 0u);
    EXPECT_EQ(Count("enumeration 1"), 1u);

    readerprobe::Clear();
    const ReadEntity read = ReadBack(bits);
    ASSERT_EQ(read.answer, 1u);
    ASSERT_EQ(read.status, 0u);
    ASSERT_NE(read.Entity(), nullptr);
    EXPECT_EQ(Count("session create"), 1u);
    EXPECT_EQ(Count("session release"), 1u);
    EXPECT_EQ(Count("block 1"), 0u);
    EXPECT_EQ(CountStarting("decode "), 4u);
    EXPECT_EQ(Count("decode refused"), 0u);
    EXPECT_EQ(Count("enumeration 0"), 1u);
    EXPECT_EQ(Count("entry 1 left"), 1u);
    EXPECT_EQ(Count("entry 2 right"), 1u);

    const RkOldFeatureBasedEntity& back = *read.Entity();
    ASSERT_EQ(back.FeatureParameters().size, 4u);
    const RkFeature* const backFeature = Top(back, 0);
    ASSERT_NE(backFeature, nullptr);
    EXPECT_EQ(backFeature->FunctionsHandler, proevek);
    const FeatureProbeObject* const backHead = Object(backFeature->ModuleData);
    ASSERT_NE(backHead, nullptr);
    EXPECT_NE(backHead, head);
    EXPECT_EQ(backHead->Value, 7u);
    ASSERT_NE(backHead->Next, nullptr);
    EXPECT_EQ(backHead->Next->Value, 8u);
    EXPECT_EQ(backHead->Next->Next, nullptr);
    // The tail named by index is the very object rebuilt inside the chain.
    ASSERT_NE(Top(back, 1), nullptr);
    EXPECT_EQ(Object(Top(back, 1)->ModuleData), backHead->Next);

    ASSERT_EQ(backFeature->Parameters.size, 1u);
    const RkFeatureParameter& backValues = *backFeature->Parameters.data[0];
    ASSERT_NE(Object(backValues.ModuleData), nullptr);
    EXPECT_EQ(Object(backValues.ModuleData)->Value, 5u);
    const RkFeature* const backAtom = backValues.GetFirstFeature();
    ASSERT_NE(backAtom, nullptr);
    EXPECT_TRUE(backAtom->IsOfType(1000279));
    ASSERT_NE(Object(backAtom->ModuleData), nullptr);
    EXPECT_EQ(Object(backAtom->ModuleData)->Value, 9u);
    for (std::uint32_t i : {2u, 3u}) {
        ASSERT_NE(Top(back, i), nullptr);
        EXPECT_EQ(Top(back, i)->ModuleData, 0u) << i;
    }

    // What was read writes the same bytes: the rebuilt objects hold the same
    // values, shared the same way. (A feature written without handler reads
    // back with the current one; it is given none again first.)
    EXPECT_EQ(Top(back, 3)->FunctionsHandler, proevek);
    Top(back, 3)->FunctionsHandler = nullptr;
    EXPECT_EQ(Written(*read.Entity()), bits);
}

// In a context of features bound to no usable module the module is never
// called: the stream is that of features without module data.
TEST_F(FeatureModulesToStreamsTest, FeaturesOfNoUsableModuleWriteNoBlock) {
    struct Row {
        const char* what;
        RkFeatureFunctionsHandler* handler;
    };
    const Row rows[] = {{"the generic handler", GenericFeatureFunctionsHandler()}, {"no handler", nullptr}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const auto make = [&](std::uint64_t moduleData) {
            EntityPtr owner(new RkOldFeatureBasedEntity());
            owner->AddResultItem(RkgCountedPtr<RkRepresentationItem>(new RkPoint(Point3{1, 0, 0})), nullptr);
            RkFeature* const feature = Plain(moduleData);
            feature->FunctionsHandler = row.handler;
            auto* const parameter = Single(feature);
            parameter->ModuleData = moduleData;
            EXPECT_NE(owner->AddFeature(parameter), 0xFFFFFFFFu);
            return owner;
        };
        const EntityPtr carrying = make(Data(featureprobe_new_object(99, nullptr)));
        const EntityPtr empty = make(0);
        readerprobe::Clear();
        const Bits bits = Written(*carrying);
        EXPECT_EQ(CountStarting("block"), 0u);
        EXPECT_EQ(CountStarting("session"), 0u);
        EXPECT_EQ(bits, Written(*empty));
        const ReadEntity read = ReadBack(bits);
        ASSERT_EQ(read.answer, 1u);
        EXPECT_EQ(read.status, 0u);
        ASSERT_NE(read.Entity(), nullptr);
        ASSERT_NE(Top(*read.Entity(), 0), nullptr);
        EXPECT_EQ(Top(*read.Entity(), 0)->ModuleData, 0u);
        EXPECT_EQ(CountStarting("decode"), 0u);
    }
}

}  // namespace
