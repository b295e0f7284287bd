// Module data of legacy features: block chains written once per file and
// named by index afterwards, read back through the module, and the values of
// enumerated atoms.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "geometry/features/RkFeature.h"
#include "legacy/RkFeatureFunctionsHandler.h"
#include "geometry/features/RkFeatureParameter.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "streaming/FeatureModuleState.h"
#include "serialization/SerializationTestSupport.h"
#include "support/SerializedBits.h"

namespace {

// What the test module knows: an id and the next object of its chain.
struct ModuleObject {
    std::uint8_t id = 0;
    ModuleObject* next = nullptr;
};

// The fields are copied on entry to the block function, before it changes Key and Next, so a test
// sees what the caller passed in.
struct BlockCall {
    std::uint8_t mode;
    std::int64_t marker;
    void* key;
    void* next;
    void* session;
};

// The test module's state: every call recorded, the objects it rebuilt.
struct ModuleLog {
    std::vector<BlockCall> blocks;
    int enumerations = 0;
    std::uint32_t enumeratedCount = 0;
    int created = 0;
    int released = 0;
    bool failBlocks = false;
    // Mode 1 answers success with no bytes.
    bool emptyBlocks = false;
    // The objects are held by pointer so that their addresses stay valid while the vector grows;
    // features and neighbouring objects refer to them.
    std::vector<std::unique_ptr<ModuleObject>> rebuilt;
    // The value is not used, just the address, which stands for the session.
    int sessionToken = 0;
};

// The module functions are plain function pointers without a parameter for the test's own data, so
// they reach the log through this pointer. The fixture must have set it before a module function
// runs.
ModuleLog* moduleCalls = nullptr;

// Mode 1 turns the object in Key into bytes and returns the next object in Next. In the other
// modes Next goes the other way and is the object read before: with data a new object is built and
// returned in Key, without data the object in Key is linked behind it. A result of 0 is success.
// The call is logged first, so a failing one counts too.
int TestBlock(FeatureModuleBlock* record, const std::uint32_t* /*version*/, void* session) {
    moduleCalls->blocks.push_back({record->Mode, record->Marker, record->Key, record->Next, session});
    if (moduleCalls->failBlocks) {
        return 1;
    }
    if (record->Mode == 1 && moduleCalls->emptyBlocks) {
        // Next is filled in even though there are no bytes, so that a caller which stops here does
        // so because of the missing size and not for want of a successor.
        record->Next = static_cast<ModuleObject*>(record->Key)->next;
        return 0;
    }
    if (record->Mode == 1) {
        const auto* object = static_cast<ModuleObject*>(record->Key);
        // The array is new for each call and is marked as owned by the record. The second byte is
        // a filler that the reading branch does not look at; it makes the size 2, distinct from a
        // flag or a count of one.
        record->Data = new std::uint8_t[2]{object->id, 0xA5};
        record->Size = 2;
        record->OwnsData = 1;
        record->Next = object->next;
        return 0;
    }
    if (record->Data == nullptr) {
        // Linking a known object behind the one read before.
        static_cast<ModuleObject*>(record->Next)->next = static_cast<ModuleObject*>(record->Key);
        return 0;
    }
    auto object = std::make_unique<ModuleObject>();
    object->id = record->Data[0];
    // The first block of a chain has no predecessor, so Next may be null here. The linking branch
    // above has no such check and relies on both objects being there.
    if (record->Next != nullptr) {
        static_cast<ModuleObject*>(record->Next)->next = object.get();
    }
    // The raw pointer is handed out before ownership moves into the log; after the move the local
    // pointer is empty.
    record->Key = object.get();
    moduleCalls->rebuilt.push_back(std::move(object));
    return 0;
}

// On writing the module supplies the three values; on reading it receives the entries from the
// stream, and their number is noted.
int TestEnumeration(FeatureEnumRecord* record, const std::uint32_t* /*version*/) {
    ++moduleCalls->enumerations;
    if (record->Mode == 1) {
        for (std::uint32_t value : {4u, 5u, 6u}) {
            FeatureEnumEntry entry;
            entry.Value = value;
            entry.Name = u"v";
            record->Entries.Append(entry);
        }
    } else {
        moduleCalls->enumeratedCount = record->Entries.size;
    }
    return 0;
}

void TestCreate(void** session) {
    ++moduleCalls->created;
    *session = &moduleCalls->sessionToken;
}

void TestRelease(void** session) {
    ++moduleCalls->released;
    *session = nullptr;
}

std::int32_t TestPresent() { return 0; }
std::int32_t TestKind(void* /*query*/) { return -1; }
std::uint32_t TestValue(void* /*feature*/) { return 0; }

// A module already loaded that filled every slot.
class TestHandler : public RkFeatureFunctionsHandler {
public:
    TestHandler() {
        SetFunction(0, &TestPresent);
        SetFunction(1, &TestPresent);
        SetFunction(2, &TestKind);
        SetFunction(3, &TestValue);
        SetFunction(4, &TestBlock);
        SetFunction(5, &TestEnumeration);
        SetFunction(6, &TestCreate);
        SetFunction(7, &TestRelease);
    }
    // There is no library to load, so the override leaves the slots as the constructor filled
    // them.
    std::uint32_t LoadFunctions() override { return 0; }
};

// The feature keeps its module object as an integer; the step through uintptr_t brings it to
// pointer width before the cast.
void* ModuleObjectOf(const RkFeature& feature) {
    return reinterpret_cast<void*>(static_cast<std::uintptr_t>(feature.ModuleData));
}

class FeatureModuleStateTest : public ::testing::Test {
protected:
    void SetUp() override { moduleCalls = &moduleLog; }
    void TearDown() override { moduleCalls = nullptr; }

    // A null object makes an empty feature to read into; a null handler makes one that is bound to
    // no module.
    template <class Feature = RkFeature>
    RkgCountedPtr<Feature> MakeFeature(RkFeatureFunctionsHandler* h, void* object) {
        RkgCountedPtr<Feature> feature(new Feature);
        feature->FunctionsHandler = h;
        feature->ModuleData = reinterpret_cast<std::uintptr_t>(object);
        return feature;
    }

    // The state lives as long as this call, and its end releases the session, which is why the
    // tests can count a release afterwards without asking for one. The number written last lets a
    // reader prove that it consumed exactly the bits of the blocks.
    std::vector<std::uint8_t> Written(const std::function<void(RkSerialization&, FeatureModuleState&)>& write) {
        RkSerializationWriteContext context(8227);
        FeatureModuleState state;
        return palvex::test::SerializedBits(context, [&](RkSerialization& stream) {
            write(stream, state);
            stream.WriteUnsignedInteger(0xBEEF);
        });
    }

    static void ExpectSentinel(PlainReader& reader) {
        std::uint32_t sentinel = 0;
        reader.stream.ReadUnsignedInteger(sentinel);
        EXPECT_EQ(sentinel, 0xBEEFu);
    }

    ModuleLog moduleLog;
    TestHandler handler;
};

// Reads one block header of the raw layout: present, known, then the index
// or the size and bytes and index.
struct RawBlock {
    std::uint32_t present = 0;
    std::uint32_t known = 0;
    // The meaning depends on known: an index if the block is known, otherwise the size of the
    // data.
    std::int32_t indexOrSize = 0;
    std::int32_t index = 0;
};

// Reads a block without the module, so the layout is checked independently of the code under test.
// An absent block is a single 0 bit. A size of 0 has neither bytes nor an index behind it.
RawBlock ReadRaw(RkDeserialization& stream) {
    RawBlock block;
    stream.ReadBoolean(block.present);
    if (block.present == 0) {
        return block;
    }
    stream.ReadBoolean(block.known);
    stream.ReadInteger(block.indexOrSize);
    if (block.known == 0 && block.indexOrSize > 0) {
        for (std::int32_t i = 0; i < block.indexOrSize; ++i) {
            std::uint8_t byte = 0;
            stream.ReadCharacter(byte);
        }
        stream.ReadInteger(block.index);
    }
    return block;
}

TEST_F(FeatureModuleStateTest, ASharedObjectIsWrittenOnceAndThenNamed) {
    ModuleObject object{7};
    const auto first = MakeFeature(&handler, &object);
    const auto second = MakeFeature(&handler, &object);
    const auto bits = Written([&](RkSerialization& stream, FeatureModuleState& state) {
        EXPECT_EQ(state.WriteFeatureData(stream, *first), 1u);
        EXPECT_EQ(state.WriteFeatureData(stream, *second), 1u);
        EXPECT_EQ(state.GetSession(), &moduleLog.sessionToken);
    });
    // Both features share one state and so one session.
    EXPECT_EQ(moduleLog.created, 1);
    EXPECT_EQ(moduleLog.released, 1);

    PlainReader raw(bits);
    const RawBlock written = ReadRaw(raw.stream);
    EXPECT_EQ(written.present, 1u);
    EXPECT_EQ(written.known, 0u);
    EXPECT_EQ(written.indexOrSize, 2);
    // Numbering starts at 2, so the first block of a state is expected under that index.
    EXPECT_EQ(written.index, 2);
    EXPECT_EQ(ReadRaw(raw.stream).present, 0u);
    // A known block closes its chain: the final number follows directly, without the 0 bit that
    // ended the first chain.
    const RawBlock named = ReadRaw(raw.stream);
    EXPECT_EQ(named.present, 1u);
    EXPECT_EQ(named.known, 1u);
    EXPECT_EQ(named.indexOrSize, 2);
    ExpectSentinel(raw);

    // Both features come back with one rebuilt object.
    PlainReader reader(bits);
    FeatureModuleState state;
    const auto readFirst = MakeFeature(&handler, nullptr);
    const auto readSecond = MakeFeature(&handler, nullptr);
    ASSERT_EQ(state.ReadFeatureData(reader.stream, *readFirst), 1u);
    ASSERT_EQ(state.ReadFeatureData(reader.stream, *readSecond), 1u);
    ExpectSentinel(reader);
    ASSERT_EQ(moduleLog.rebuilt.size(), 1u);
    EXPECT_EQ(ModuleObjectOf(*readFirst), moduleLog.rebuilt[0].get());
    // Both features must point to the same object, not to two equal ones. The second read has no
    // predecessor to link, so the index alone has to supply the object.
    EXPECT_EQ(ModuleObjectOf(*readSecond), moduleLog.rebuilt[0].get());
    EXPECT_EQ(moduleLog.rebuilt[0]->id, 7);
}

TEST_F(FeatureModuleStateTest, AChainIsIndexedInOrderAndRebuilt) {
    // The chain is built from its tail, because each object needs the address of the next one.
    ModuleObject third{3};
    ModuleObject second{2, &third};
    ModuleObject first{1, &second};
    const auto feature = MakeFeature(&handler, &first);
    const auto bits = Written([&](RkSerialization& stream, FeatureModuleState& state) {
        state.WriteFeatureData(stream, *feature);
    });
    PlainReader raw(bits);
    for (std::int32_t index : {2, 3, 4}) {
        EXPECT_EQ(ReadRaw(raw.stream).index, index);
    }
    EXPECT_EQ(ReadRaw(raw.stream).present, 0u);

    PlainReader reader(bits);
    FeatureModuleState state;
    const auto read = MakeFeature(&handler, nullptr);
    ASSERT_EQ(state.ReadFeatureData(reader.stream, *read), 1u);
    ExpectSentinel(reader);
    ASSERT_EQ(moduleLog.rebuilt.size(), 3u);
    const auto* head = static_cast<ModuleObject*>(ModuleObjectOf(*read));
    ASSERT_EQ(head, moduleLog.rebuilt[0].get());
    ASSERT_NE(head->next, nullptr);
    ASSERT_NE(head->next->next, nullptr);
    // The ids are combined into one number, 1 * 100 + 2 * 10 + 3 = 123, which checks the order
    // along the links in one step.
    EXPECT_EQ(head->id * 100 + head->next->id * 10 + head->next->next->id, 123);
    // The session is the module's on the read side too.
    for (const BlockCall& call : moduleLog.blocks) {
        EXPECT_EQ(call.session, &moduleLog.sessionToken);
    }
}

TEST_F(FeatureModuleStateTest, ABlockTheModuleCannotMakeEndsTheChain) {
    ModuleObject object{1};
    const auto feature = MakeFeature(&handler, &object);
    moduleLog.failBlocks = true;
    const auto bits = Written([&](RkSerialization& stream, FeatureModuleState& state) {
        state.WriteFeatureData(stream, *feature);
    });
    PlainReader raw(bits);
    const RawBlock block = ReadRaw(raw.stream);
    EXPECT_EQ(block.present, 1u);
    EXPECT_EQ(block.known, 0u);
    // The header had already promised a new block when the module failed, so a size of 0 takes the
    // place of the data and ends the chain.
    EXPECT_EQ(block.indexOrSize, 0);
    ExpectSentinel(raw);

    moduleLog.failBlocks = false;
    PlainReader reader(bits);
    FeatureModuleState state;
    // The feature starts with an object on purpose: the null found afterwards shows that an empty
    // chain clears it, and the read still counts as a success.
    const auto read = MakeFeature(&handler, &object);
    EXPECT_EQ(state.ReadFeatureData(reader.stream, *read), 1u);
    EXPECT_EQ(ModuleObjectOf(*read), nullptr);
    ExpectSentinel(reader);
}

TEST_F(FeatureModuleStateTest, EnumeratedValuesFollowOnlyANewFirstBlock) {
    ModuleObject object{5};
    const auto atom = MakeFeature<RkFeatureAtomEnum>(&handler, &object);
    const auto again = MakeFeature<RkFeatureAtomEnum>(&handler, &object);
    const auto bits = Written([&](RkSerialization& stream, FeatureModuleState& state) {
        state.WriteFeatureData(stream, *atom);
        state.WriteFeatureData(stream, *again);
    });
    // Two atoms are written but the module is asked once, since the second atom's block is already
    // known.
    EXPECT_EQ(moduleLog.enumerations, 1);
    PlainReader raw(bits);
    ReadRaw(raw.stream);
    // This takes the 0 bit that ends the chain; the enumerated values come after it.
    ReadRaw(raw.stream);
    std::uint32_t count = 0;
    raw.stream.ReadUnsignedInteger(count);
    ASSERT_EQ(count, 3u);
    for (std::int32_t expected : {4, 5, 6}) {
        std::int32_t value = 0;
        RkString name;
        raw.stream.ReadInteger(value);
        raw.stream.ReadString(name);
        EXPECT_EQ(value, expected);
    }
    EXPECT_EQ(ReadRaw(raw.stream).known, 1u);
    ExpectSentinel(raw);

    PlainReader reader(bits);
    FeatureModuleState state;
    const auto readAtom = MakeFeature<RkFeatureAtomEnum>(&handler, nullptr);
    const auto readAgain = MakeFeature<RkFeatureAtomEnum>(&handler, nullptr);
    ASSERT_EQ(state.ReadFeatureData(reader.stream, *readAtom), 1u);
    ASSERT_EQ(state.ReadFeatureData(reader.stream, *readAgain), 1u);
    ExpectSentinel(reader);
    // The count includes the one call from writing, so reading adds one and not two.
    EXPECT_EQ(moduleLog.enumerations, 2);
    EXPECT_EQ(moduleLog.enumeratedCount, 3u);
}

TEST_F(FeatureModuleStateTest, AnUnusableModuleWritesNothingYetItsBlocksAreRead) {
    ModuleObject object{9};
    // No slot of this handler is filled, so it exists but cannot be used.
    RkFeatureFunctionsHandler unloaded;
    EXPECT_EQ(GetUsableHandler(&unloaded, nullptr), nullptr);
    bool absent = false;
    EXPECT_EQ(GetUsableHandler(nullptr, &absent), nullptr);
    EXPECT_TRUE(absent);
    // The flag was left true by the call before, so this also shows that it is set back to false
    // for a handler that is present.
    EXPECT_EQ(GetUsableHandler(&handler, &absent), &handler);
    EXPECT_FALSE(absent);

    const auto plain = MakeFeature(&unloaded, &object);
    const auto none = Written([&](RkSerialization& stream, FeatureModuleState& state) {
        state.WriteFeatureData(stream, *plain);
    });
    PlainReader empty(none);
    // The first thing in the stream is the closing number: not even a 0 bit is written for the
    // feature.
    ExpectSentinel(empty);

    const auto bits = Written([&](RkSerialization& stream, FeatureModuleState& state) {
        state.WriteFeatureData(stream, *MakeFeature(&handler, &object));
    });
    // The calls made while writing are dropped, so whatever is logged after this belongs to the
    // read.
    moduleLog.blocks.clear();
    PlainReader reader(bits);
    FeatureModuleState state;
    const auto read = MakeFeature(&unloaded, nullptr);
    EXPECT_EQ(state.ReadFeatureData(reader.stream, *read), 1u);
    ExpectSentinel(reader);
    EXPECT_TRUE(moduleLog.blocks.empty());

    // A feature without any handler reads nothing.
    PlainReader untouched(bits);
    // This differs from the unloaded handler above, for which the blocks are read past. With no
    // handler the stream does not move, and the present bit of the first block is still there to
    // be read.
    const auto bare = MakeFeature(nullptr, nullptr);
    EXPECT_EQ(state.ReadFeatureData(untouched.stream, *bare), 1u);
    std::uint32_t present = 0;
    untouched.stream.ReadBoolean(present);
    EXPECT_EQ(present, 1u);
}

// A block read for a feature whose module is not loaded is held by nobody:
// a later chain that names its index links nothing, and the module is never
// handed a null object for it.
TEST_F(FeatureModuleStateTest, ABlockNoModuleTookIsNamedWithoutACall) {
    // Writes a new block with one byte of data: present, not known, size 1, the byte, then its
    // index.
    const auto block = [](RkgSerialization& out, std::int32_t index, std::uint8_t byte) {
        out.WriteBoolean(1);
        out.WriteBoolean(0);
        out.WriteInteger(1);
        out.WriteCharacter(byte);
        out.WriteInteger(index);
    };
    // One state serves both streams, so index 2 from the first is still on record when the second
    // names it.
    FeatureModuleState state;
    RkFeatureFunctionsHandler unloaded;
    PlainReader orphan(PlainBits([&](RkgSerialization& out) {
        block(out, 2, 7);
        out.WriteBoolean(0);
    }));
    EXPECT_EQ(state.ReadFeatureData(orphan.stream, *MakeFeature(&unloaded, nullptr)), 1u);
    EXPECT_TRUE(moduleLog.blocks.empty());

    PlainReader chain(PlainBits([&](RkgSerialization& out) {
        block(out, 3, 8);
        out.WriteBoolean(1);
        out.WriteBoolean(1);
        out.WriteInteger(2);
    }));
    const auto feature = MakeFeature(&handler, nullptr);
    EXPECT_EQ(state.ReadFeatureData(chain.stream, *feature), 1u);
    // Index 2 has been seen, so naming it is no error even though no object stands behind it. An
    // index that was not seen at all makes the read fail.
    EXPECT_EQ(chain.stream.GetStatus(), 0u);
    ASSERT_EQ(moduleLog.rebuilt.size(), 1u);
    EXPECT_EQ(ModuleObjectOf(*feature), moduleLog.rebuilt[0].get());
    EXPECT_EQ(moduleLog.rebuilt[0]->next, nullptr);
    for (const BlockCall& call : moduleLog.blocks) {
        // A null key is acceptable in mode 0, where the module makes the object; a call in another
        // mode has to bring one.
        EXPECT_TRUE(call.mode == 0 || call.key != nullptr);
    }
    EXPECT_EQ(moduleLog.blocks.size(), 1u);
}

TEST_F(FeatureModuleStateTest, ParametersWriteTheirBlocksThroughTheirFeature) {
    ModuleObject object{4};
    const auto feature = MakeFeature(&handler, nullptr);
    const auto moduleValue = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(&object));
    RkgCountedPtr<RkFeatureParameterSingle> parameter(new RkFeatureParameterSingle(moduleValue));
    // The orphan holds the same value as the other parameter but has no feature, and it is through
    // the feature that the module is found.
    RkgCountedPtr<RkFeatureParameterSingle> orphan(new RkFeatureParameterSingle(moduleValue));
    const auto bits = Written([&](RkSerialization& stream, FeatureModuleState& state) {
        EXPECT_EQ(state.WriteParameterData(stream, *orphan), 1u);
        parameter->Feature = feature.Get();
        EXPECT_EQ(state.WriteParameterData(stream, *parameter), 1u);
    });
    ASSERT_FALSE(moduleLog.blocks.empty());
    // Blocks written for a parameter carry the marker -1.
    EXPECT_EQ(moduleLog.blocks[0].marker, -1);

    PlainReader reader(bits);
    FeatureModuleState state;
    RkgCountedPtr<RkFeatureParameterSingle> read(new RkFeatureParameterSingle());
    // Without a feature the read succeeds but rebuilds nothing. The one object comes from the
    // second call, once the feature is set.
    EXPECT_EQ(state.ReadParameterData(reader.stream, *read), 1u);
    read->Feature = feature.Get();
    EXPECT_EQ(state.ReadParameterData(reader.stream, *read), 1u);
    ExpectSentinel(reader);
    ASSERT_EQ(moduleLog.rebuilt.size(), 1u);
    EXPECT_EQ(read->ModuleData, reinterpret_cast<std::uintptr_t>(moduleLog.rebuilt[0].get()));
}

// A context's blocks and session are its first module's: a feature bound to
// another module or to none, and a parameter over such a feature, hand that
// module nothing (it would take a foreign object for its own).
TEST_F(FeatureModuleStateTest, OnlyTheContextsModuleIsHandedObjects) {
    ModuleObject own{1};
    ModuleObject foreign{2};
    ModuleObject orphaned{3};
    ModuleObject parameterObject{4};
    // This is a second handler with the same functions, so a call made through it by mistake would
    // land in the same log and raise the count of blocks.
    TestHandler other;
    // It is written first, which makes its handler the one that the state keeps for the rest of
    // the stream.
    const auto first = MakeFeature(&handler, &own);
    const auto stranger = MakeFeature(&other, &foreign);
    const auto unbound = MakeFeature(nullptr, &orphaned);
    RkgCountedPtr<RkFeatureParameterSingle> parameter(
        new RkFeatureParameterSingle(reinterpret_cast<std::uintptr_t>(&parameterObject)));
    parameter->Feature = stranger.Get();
    const auto bits = Written([&](RkSerialization& stream, FeatureModuleState& state) {
        EXPECT_EQ(state.WriteFeatureData(stream, *first), 1u);
        EXPECT_EQ(state.WriteFeatureData(stream, *stranger), 1u);
        EXPECT_EQ(state.WriteFeatureData(stream, *unbound), 1u);
        EXPECT_EQ(state.WriteParameterData(stream, *parameter), 1u);
        EXPECT_EQ(state.GetHandler(), &handler);
    });
    // Four writes report success, yet the module was handed one object, the one of the first
    // feature.
    ASSERT_EQ(moduleLog.blocks.size(), 1u);
    EXPECT_EQ(moduleLog.blocks[0].key, &own);
    EXPECT_EQ(moduleLog.created, 1);
    // The first feature's chain alone stands in the stream.
    PlainReader reader(bits);
    const RawBlock block = ReadRaw(reader.stream);
    EXPECT_EQ(block.present, 1u);
    EXPECT_EQ(block.known, 0u);
    EXPECT_EQ(block.indexOrSize, 2);
    // Starting from 1 means that a read which leaves the variable alone cannot pass for the
    // expected 0.
    std::uint32_t more = 1;
    reader.stream.ReadBoolean(more);
    EXPECT_EQ(more, 0u);
    ExpectSentinel(reader);
}

// A block the module makes empty ends the chain as one it cannot make: the
// reader takes size 0 for the end, so nothing of the chain may follow it.
TEST_F(FeatureModuleStateTest, AnEmptyBlockEndsTheChain) {
    ModuleObject second{2};
    ModuleObject first{1, &second};
    const auto feature = MakeFeature(&handler, &first);
    moduleLog.emptyBlocks = true;
    const auto bits = Written([&](RkSerialization& stream, FeatureModuleState& state) {
        EXPECT_EQ(state.WriteFeatureData(stream, *feature), 1u);
    });
    // The module named a second object in Next, but it was not asked for it. The empty block had
    // already ended the chain for a reader.
    ASSERT_EQ(moduleLog.blocks.size(), 1u);
    PlainReader raw(bits);
    const RawBlock block = ReadRaw(raw.stream);
    EXPECT_EQ(block.present, 1u);
    EXPECT_EQ(block.known, 0u);
    EXPECT_EQ(block.indexOrSize, 0);
    ExpectSentinel(raw);

    PlainReader reader(bits);
    FeatureModuleState state;
    const auto read = MakeFeature(&handler, nullptr);
    EXPECT_EQ(state.ReadFeatureData(reader.stream, *read), 1u);
    EXPECT_EQ(read->ModuleData, 0u);
    ExpectSentinel(reader);
}

TEST_F(FeatureModuleStateTest, DamagedChainsAndSessions) {
    struct Case {
        const char* what;
        std::function<void(RkgSerialization&)> bits;
    };
    const Case damaged[] = {
        {"negative size",
         [](RkgSerialization& out) {
             out.WriteBoolean(1);
             out.WriteBoolean(0);
             out.WriteInteger(-5);
         }},
        {"unknown index",
         [](RkgSerialization& out) {
             out.WriteBoolean(1);
             out.WriteBoolean(1);
             // No block has been read by this state, so there is nothing that index 9 could refer
             // to.
             out.WriteInteger(9);
         }},
        {"size past the data",
         [](RkgSerialization& out) {
             out.WriteBoolean(1);
             out.WriteBoolean(0);
             // The size claims 1073741824 bytes while a single one follows.
             out.WriteInteger(1 << 30);
             out.WriteCharacter(1);
         }},
    };
    for (const Case& c : damaged) {
        PlainReader reader(PlainBits(c.bits));
        FeatureModuleState state;
        const auto feature = MakeFeature(&handler, nullptr);
        EXPECT_EQ(state.ReadFeatureData(reader.stream, *feature), 0u) << c.what;
        EXPECT_EQ(reader.stream.GetStatus(), 1u) << c.what;
    }
    // All three cases are turned down before the module is called, so it does not see damaged
    // data.
    EXPECT_TRUE(moduleLog.blocks.empty());

    // A handler without a release function keeps its session; nothing is
    // called for it.
    TestHandler noRelease;
    // An empty release slot does not make the handler unusable; releasing is optional for a
    // module.
    noRelease.SetFunction(7, nullptr);
    EXPECT_EQ(GetUsableHandler(&noRelease, nullptr), &noRelease);
    ModuleObject object{1};
    const auto feature = MakeFeature(&noRelease, &object);
    {
        FeatureModuleState state;
        // The state that Written supplies is ignored in favour of the outer one, so the session is
        // still open when Written returns and can be examined.
        Written([&](RkSerialization& stream, FeatureModuleState&) { state.WriteFeatureData(stream, *feature); });
        EXPECT_EQ(state.GetSession(), &moduleLog.sessionToken);
        EXPECT_EQ(state.ReleaseSession(), 0u);
        // The state forgets the session although there was no function to call for it.
        EXPECT_EQ(state.GetSession(), nullptr);
    }
    // This is checked after the inner scope, so the end of the state is covered as well as the
    // explicit release.
    EXPECT_EQ(moduleLog.released, 0);
}

}  // namespace
