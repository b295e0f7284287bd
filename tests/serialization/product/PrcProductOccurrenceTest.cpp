// Product occurrences in PRC: flags and load state, the version rows, the
// extension block in both user-data modes, members of unknown kinds, old
// scene lists, and damaged or unbound streams.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <vector>

#include "geometry/RkPoint.h"
#include "geometry/RkTransformation3d.h"
#include "base/RkUuid.h"
#include "model/RkFileStructure.h"
#include "visual/RkFilter.h"
#include "model/options/RkProductInformationGeneric.h"
#include "model/RkProductOccurence.h"
#include "geometry/references/RkStepEntityReference.h"
#include "rkgeom/stream/RkgInputBuffer.h"
#include "streaming/ProductStatusRecord.h"
#include "serialization/product/RkOccurrenceReferences.h"
#include "streaming/RkPrcBaseContent.h"
#include "serialization/markup/RkProductMarkupSerializationHelper.h"
#include "streaming/RkSerialization.h"
#include "serialization/product/RkPrcProductOccurrence.h"
#include "support/PrcEntityStreams.h"
#include "visual/RkLights.h"
#include "visual/RkSceneDisplayParameters.h"

namespace {

using palvex::test::PrcEntityReader;
using palvex::test::PrcEntityWriter;

constexpr std::uint32_t kVersion = RkSerializationWriteContext::kDefaultVersion;
// Reading this number back right after an occurrence shows that the reader consumed exactly the
// bits the writer produced. A field skipped or read twice would shift the stream and turn up here,
// even when ReadPRC itself reports success.
constexpr std::uint32_t kSentinel = 0x5A5A5;

// Through a serialization bound to the writer's file structure, then the
// sentinel.
std::vector<std::uint8_t> WriteBound(PrcEntityWriter& writer, const std::function<void(RkSerialization&)>& write,
                                     std::uint32_t* status = nullptr, bool sentinel = true) {
    return palvex::test::WriteInFileStructure(
        writer,
        [&](RkSerialization& s) {
            write(s);
            if (status != nullptr) {
                *status = s.GetStatus();
            }
            if (sentinel) {
                s.WriteUnsignedInteger(kSentinel);
            }
        });
}

// PrepareWritePRC runs first, on the same context that the serialization then writes with. The
// stream starts with the type code, which WritePRC puts there itself; HandWritten has to write
// that 310 by hand.
std::vector<std::uint8_t> WriteOccurrence(RkProductOccurence& occurrence, std::uint32_t version = kVersion,
                                          bool sentinel = true) {
    PrcEntityWriter writer(version);
    occurrence.PrepareWritePRC(writer.context);
    return WriteBound(writer, [&](RkSerialization& s) { occurrence.WritePRC(s); }, nullptr, sentinel);
}

// The occurrence read after its type code through a stream bound to the
// reader's file structure, with a current record for its positions.
struct OccurrenceRead {
    OccurrenceRead(std::vector<std::uint8_t> bytes, bool bitArrayOnly, std::uint32_t version = kVersion,
                   bool bound = true)
        : reader(std::move(bytes), version, bitArrayOnly) {
        if (bound) {
            // Without this binding ReadPRC returns 0 with a damaged status; the test for streams
            // outside a model file passes `bound` as false to get that.
            reader.stream.SetOwner(reader.context.FileStructureRecord().FileStructure());
        }
        record.Occurrence = occurrence;
        reader.context.CurrentRecord = &record;
        // ReadPRC expects the type code to be consumed already. Calling it with the stream still
        // at the code would make it take 310 for the first base field.
        reader.stream.ReadUnsignedInteger(code);
        result = occurrence->ReadPRC(reader.stream);
        // This read runs after a failed ReadPRC as well, and then its value means nothing. The
        // tests look at `sentinel` only where the result is 1.
        reader.stream.ReadUnsignedInteger(sentinel);
        // The context must not keep the pointer: members are destroyed in reverse order, so
        // `record` is gone before `reader` and its context are.
        reader.context.CurrentRecord = nullptr;
    }
    PrcEntityReader reader;
    RkgCountedPtr<RkProductOccurence> occurrence{new RkProductOccurence()};
    RkProductOccurenceRecord record;
    std::uint32_t code = 0;
    std::uint32_t result = 0;
    std::uint32_t sentinel = 0;
};

// The value and its flag are separate: an unknown unit also reads as 1.0, and HasValue is what
// tells the two apart. Without the flag the 25.4 set by FilledOccurrence would not count as known.
RkProductInformationGeneric* InformationWithUnit(double unit) {
    auto* information = new RkProductInformationGeneric();
    information->SetUnitValue(unit);
    information->SetValueFlag(RkProductValueCode::kUnit, true);
    return information;
}

RkTransformation3d* Translation(double x) {
    RkgAxis2Placement placement;
    // Initialize returns 0 on success. The check is an EXPECT because gtest's ASSERT macros return
    // without a value and so do not compile in a function that returns a pointer.
    EXPECT_EQ(placement.Initialize(Point3(x, 0, 0), Point3(0, 0, 1), Point3(1, 0, 0), 0), 0);
    return new RkCartesianTransformation3d(placement, false, 1.0);
}

// Most optional members get content here so that the round trip and the cut test pass through
// their branches. Views, a standard and a prototype are left out; the standard and the prototype
// have tests of their own.
RkgCountedPtr<RkProductOccurence> FilledOccurrence() {
    RkgCountedPtr<RkProductOccurence> occurrence(new RkProductOccurence());
    occurrence->SetName(u"cylinder");
    occurrence->SetProductInformation(InformationWithUnit(25.4));
    occurrence->Location() = Translation(5.0);
    occurrence->AddEntityReference(RkgCountedPtr<RkStepEntityReference>(new RkStepEntityReference()));
    auto* filter = new RkFilter();
    filter->active = 1;
    filter->layerItem.layers.Append(7);
    occurrence->SetEntityFilter(filter);
    occurrence->AddDisplayFilter(RkgCountedPtr<RkFilter>(new RkFilter()));
    RkSceneDisplayParameters scene;
    scene.active = 1;
    occurrence->SceneDisplayParameters().Append(scene);
    occurrence->Status().flags = RkProductStatus::kDefaultFlag | RkProductStatus::kContainerFlag;
    occurrence->Status().status = RkProductStatus::kLoaded;
    // The behaviour is a bit of the same status flags that are assigned above, so it has to be set
    // afterwards; assigning `flags` later would wipe it out.
    occurrence->SetBehaviourFlag(true);
    return occurrence;
}

// The load state does not travel as it is. It is folded with the not-loadable flag into a small
// code, so several rows come back different from what was written. Each row checks the raw fields
// first and then what ReadProductFlags makes of them.
TEST(PrcProductOccurrence, LoadStatesTravelAsTheirStatusCode) {
    struct Case {
        const char* written;
        std::uint32_t flags;
        std::int32_t state;
        std::int32_t code;
        std::uint32_t readFlags;
        std::int32_t readState;
    };
    // State 3 goes out as code 4 and returns as state 4. The not-loadable flag lies above the five
    // bits that travel, so code 3 carries it, and the reader restores the flag with state -2
    // whatever the state was. For 0x181 the mask with 31 leaves 0x01; bits 7 and 8 are dropped.
    const Case cases[] = {
        {"state 3", 0, 3, 4, 0, 4},
        {"bit 5", RkProductStatus::kNotLoadableFlag, 0, 3, RkProductStatus::kNotLoadableFlag, -2},
        {"state -1", 0, -1, 2, 0, -1},
        {"state 5", 0, 5, 1, 0, 5},
        {"state -2", 0, -2, 0, 0, -2},
        {"bits 7 and up", 0x181, -2, 0, 0x01, -2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.written);
        RkProductStatus status;
        status.flags = c.flags;
        status.status = c.state;
        PrcEntityWriter writer;
        const std::vector<std::uint8_t> bytes =
            writer.Write([&](RkSerialization& s) { WriteProductFlags(s, status, nullptr); });
        {
            PrcEntityReader fields(bytes, kVersion);
            // The starting values differ from the expected ones (known 1 against 0, unit 0.0
            // against 1.0, code -1 against 0 to 4), so a read that reports success without storing
            // anything is caught.
            std::uint8_t known = 1;
            double unit = 0.0;
            std::uint8_t flags = 0xFF;
            std::int32_t code = -1;
            ASSERT_EQ(fields.stream.ReadBool(known), 1u);
            ASSERT_EQ(fields.stream.ReadDouble(unit), 1u);
            ASSERT_EQ(fields.stream.ReadCharacter(flags), 1u);
            ASSERT_EQ(fields.stream.ReadInteger(code), 1u);
            EXPECT_EQ(known, 0u);
            EXPECT_EQ(unit, 1.0);
            EXPECT_EQ(flags, c.flags & 31u);
            EXPECT_EQ(code, c.code);
        }
        PrcEntityReader reader(bytes, kVersion);
        RkProductStatus read;
        // Stale flags and an impossible state show that the reader replaces both values rather
        // than merging into them: in the rows that expect 0, no bit of 0x9F may survive.
        read.flags = 0x9F;
        read.status = 77;
        RkgOwnedPtr<RkProductInformation> information;
        ASSERT_EQ(ReadProductFlags(reader.stream, read, information), 1u);
        EXPECT_EQ(read.flags, c.readFlags);
        EXPECT_EQ(read.status, c.readState);
        // An information object is created even when the stream says the unit is unknown. Callers
        // get a non-null pointer and have to ask HasValue before they use the unit.
        ASSERT_NE(information.Get(), nullptr);
        EXPECT_FALSE(information->HasValue(RkProductValueCode::kUnit));
        EXPECT_EQ(information->Unit(), 1.0);
    }
}

TEST(PrcProductOccurrence, VersionRowsPlaceTheBehaviourAndKeepTheFlagsTheyCan) {
    // Below 7043 the behaviour rides in the extension block and only the
    // internal flag survives; from 7043 it precedes the unit and the five
    // information flags travel.
    struct Case {
        std::uint32_t version;
        bool bitArrayOnly;
        bool behaviour;
        std::uint32_t flags;
    };
    const std::uint32_t written = RkProductStatus::kDefaultFlag | RkProductStatus::kInternalFlag;
    // The second row is the lossy one. At 7042 the behaviour lies in the extension block, which
    // bit-array mode stores undecoded, so the flag that was written as true reads as false. From
    // 7043 it is a plain field and both modes see it.
    const Case cases[] = {
        {7042, false, true, RkProductStatus::kInternalFlag},
        {7042, true, false, RkProductStatus::kInternalFlag},
        {7043, false, true, written},
        {7043, true, true, written},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.version << (c.bitArrayOnly ? " bit array" : " linked"));
        RkgCountedPtr<RkProductOccurence> occurrence(new RkProductOccurence());
        occurrence->Status().flags = written;
        occurrence->SetBehaviourFlag(true);
        // Writer and reader must be given the same version. The fields are not self-describing, so
        // a 7043 stream read as 7042 would take the behaviour byte for the start of the unit
        // fields.
        OccurrenceRead read(WriteOccurrence(*occurrence, c.version), c.bitArrayOnly, c.version);
        ASSERT_EQ(read.result, 1u);
        EXPECT_EQ(read.sentinel, kSentinel);
        EXPECT_EQ(read.occurrence->GetBehaviourFlag(), c.behaviour);
        // The behaviour bit shares this word and is checked on its own above, so it is masked out
        // before the remaining flags are compared.
        EXPECT_EQ(read.occurrence->Status().flags & ~RkProductOccurence::kBehaviourFlag, c.flags);
    }
}

TEST(PrcProductOccurrence, AFilledOccurrenceComesBackAndItsKeptUserDataIsWrittenBackBitForBit) {
    RkgCountedPtr<RkProductOccurence> written = FilledOccurrence();
    // Written once and read in both modes, so any difference between the two passes comes from the
    // reader.
    const std::vector<std::uint8_t> bytes = WriteOccurrence(*written);
    for (bool bitArrayOnly : {false, true}) {
        SCOPED_TRACE(bitArrayOnly);
        OccurrenceRead read(bytes, bitArrayOnly);
        EXPECT_EQ(read.code, 310u);
        ASSERT_EQ(read.result, 1u);
        EXPECT_EQ(read.sentinel, kSentinel);
        EXPECT_EQ(read.reader.Status(), 0u);
        RkProductOccurence& occurrence = *read.occurrence;
        EXPECT_EQ(RkString(occurrence.GetName()), RkString(u"cylinder"));
        const auto* location = dynamic_cast<RkCartesianTransformation3d*>(occurrence.Location().Get());
        ASSERT_NE(location, nullptr);
        EXPECT_EQ(location->AxisPlacement()->GetOrigin().x, 5.0);
        EXPECT_EQ(occurrence.EntityReferences().size, 1u);
        ASSERT_NE(occurrence.GetEntityFilter(), nullptr);
        EXPECT_EQ(occurrence.GetEntityFilter()->active, 1u);
        ASSERT_EQ(occurrence.GetEntityFilter()->layerItem.layers.size, 1u);
        EXPECT_EQ(occurrence.DisplayFilters().size, 1u);
        ASSERT_EQ(occurrence.SceneDisplayParameters().size, 1u);
        EXPECT_EQ(occurrence.SceneDisplayParameters().data[0].active, 1u);
        EXPECT_EQ(occurrence.Status().status, RkProductStatus::kLoaded);
        EXPECT_EQ(occurrence.Status().flags & 31u, RkProductStatus::kDefaultFlag | RkProductStatus::kContainerFlag);
        EXPECT_TRUE(occurrence.GetBehaviourFlag());
        ASSERT_NE(occurrence.GetProductInformation(), nullptr);
        EXPECT_EQ(occurrence.GetProductInformation()->Unit(), 25.4);
        EXPECT_TRUE(occurrence.GetProductInformation()->HasValue(RkProductValueCode::kUnit));
        // Only bit-array mode attaches the user data under this key. Linked mode decodes the block
        // into members instead and keeps no raw copy.
        EXPECT_EQ(occurrence.FindAdditionalData(kPrcUserDataKey) >= 0, bitArrayOnly);
        if (bitArrayOnly) {
            // The rewrite passes through the same helper, sentinel included, so the vectors match
            // only if the stored block is put back unchanged in place of a newly built one.
            EXPECT_EQ(WriteOccurrence(occurrence), bytes);
        }
    }
}

TEST(PrcProductOccurrence, APrototypeInAnotherFileStructureTravelsByItsUuidAndIsFoundThere) {
    RkUuid uuid;
    uuid.Words[0] = 0x33595341;
    uuid.Words[2] = 2;
    PrcEntityWriter writer;
    RkSerializationWriteContext other(kVersion);
    other.FileStructureRecord().SetFileStructure(new RkFileStructure(), 0);
    other.FileStructureRecord().SetFileStructureUuid(uuid);
    RkgCountedPtr<RkProductOccurence> written(new RkProductOccurence());
    RkProductOccurenceRecord record(written.GetPointer());
    // The prototype is named by the other file structure's context and index 1, without an object
    // pointer. The writer can therefore send only that structure's uuid and the position.
    record.PrototypeReference = RkSerializationSubFileInformation(&other, nullptr, 1);
    written->PrepareWritePRC(writer.context);
    const std::vector<std::uint8_t> bytes = palvex::test::WriteInFileStructure(
        writer,
        [&](RkSerialization& s) {
            written->WritePRC(s);
            s.WriteUnsignedInteger(kSentinel);
        },
        nullptr, &record);

    // Read where the second occurrence of that file structure is known.
    PrcEntityReader reader(bytes, kVersion, false);
    // The child context stands for the other file structure on the reading side. It shares nothing
    // with `other` except the uuid, which is therefore the only way the reader can find it.
    auto* child = new RkDeserializationContext(kVersion);
    child->FileStructureRecord().SetFileStructure(new RkFileStructure());
    child->FileStructureRecord().SetFileStructureUuid(uuid);
    const RkgCountedPtr<RkProductOccurence> prototype(new RkProductOccurence());
    // The occurrence at index 0 is a decoy: a reader that ignored the written index 1 and took the
    // first record would return the wrong pointer and fail the last check.
    child->OccurrenceRecords.Append(RkProductOccurenceRecord(new RkProductOccurence()));
    child->OccurrenceRecords.Append(RkProductOccurenceRecord(prototype.GetPointer()));
    reader.context.AddFileStructureContext(child);
    // The order matters: add the child, sort the index, then read. The prototype is resolved
    // during ReadPRC, so the child must be findable by its uuid by then.
    reader.context.SortFileStructureIndex();
    reader.stream.SetOwner(reader.context.FileStructureRecord().FileStructure());
    RkProductOccurenceRecord back(new RkProductOccurence());
    reader.context.CurrentRecord = &back;
    std::uint32_t code = 0;
    std::uint32_t sentinel = 0;
    reader.stream.ReadUnsignedInteger(code);
    ASSERT_EQ(back.Occurrence->ReadPRC(reader.stream), 1u);
    reader.stream.ReadUnsignedInteger(sentinel);
    reader.context.CurrentRecord = nullptr;
    EXPECT_EQ(sentinel, kSentinel);
    EXPECT_EQ(back.PrototypeReference.ReadContext, child);
    EXPECT_EQ(back.Occurrence->GetPrototype(), prototype.GetPointer());
}

// The same bytes give two answers. Linked mode returns no product information, matching what was
// written; bit-array mode returns a generic object whose unit is 1.0 and flagged as unknown. Code
// that tests the pointer for null has to allow for both.
TEST(PrcProductOccurrence, WithoutProductInformationTheUnitIsUnknownAndTheModeDecidesWhatComesBack) {
    RkgCountedPtr<RkProductOccurence> written(new RkProductOccurence());
    const std::vector<std::uint8_t> bytes = WriteOccurrence(*written);
    {
        OccurrenceRead linked(bytes, false);
        ASSERT_EQ(linked.result, 1u);
        EXPECT_EQ(linked.occurrence->GetProductInformation(), nullptr);
    }
    OccurrenceRead kept(bytes, true);
    ASSERT_EQ(kept.result, 1u);
    const RkProductInformation* information = kept.occurrence->GetProductInformation();
    ASSERT_NE(information, nullptr);
    EXPECT_TRUE(information->IsGeneric());
    EXPECT_FALSE(information->HasValue(RkProductValueCode::kUnit));
    EXPECT_EQ(information->Unit(), 1.0);
}

// The fields of an occurrence up to the location by hand, then `rest`.
std::vector<std::uint8_t> HandWritten(std::uint32_t version, const std::function<void(RkSerialization&)>& rest) {
    PrcEntityWriter writer(version);
    RkProductOccurence occurrence;
    return WriteBound(writer, [&](RkSerialization& s) {
        s.WriteUnsignedInteger(310);
        occurrence.WriteBaseContent(s);
        WriteOccurrenceReferences(RkProductOccurenceRecord(), s);
        // The behaviour byte exists from 7043 on and comes before the product flags. Writing it
        // for version 7030 would shift each field after it.
        if (version >= 7043) {
            s.WriteCharacter(0);
        }
        WriteProductFlags(s, RkProductStatus(), nullptr);
        rest(s);
    });
}

// The members from the location to the scene lists, with `slot` (0 location,
// 1 reference, 2 view, 3 entity filter, 4 display filter) holding an entity
// of a kind it does not take, a point set; `scenes` writes the scene lists.
void WriteMembers(RkSerialization& s, int slot, const std::function<void(RkSerialization&)>& scenes) {
    RkPointSet foreign;
    const auto unknownIn = [&](int at) {
        if (slot == at) {
            foreign.WritePRC(s);
        }
    };
    s.WriteBoolean(slot == 0 ? 1 : 0);
    unknownIn(0);
    s.WriteUnsignedInteger(slot == 1 ? 1 : 0);
    unknownIn(1);
    RkProductOccurenceMarkupSerializationHelper().WritePrc(s);
    s.WriteUnsignedInteger(slot == 2 ? 1 : 0);
    unknownIn(2);
    s.WriteBoolean(slot == 3 ? 1 : 0);
    unknownIn(3);
    s.WriteUnsignedInteger(slot == 4 ? 1 : 0);
    unknownIn(4);
    scenes(s);
}

// One zero is enough for the current layout, which has a single list of scenes. Files as old as
// 7030 have two counted lists in this place, one for lights and one for cameras, so they need a
// callback of their own.
void NoScenes(RkSerialization& s) { s.WriteUnsignedInteger(0); }
void EmptyUserData(RkSerialization& s) { s.WriteUnsignedInteger(0); }

TEST(PrcProductOccurrence, MembersOfAnUnknownKindAreReadPastAndLeftEmpty) {
    for (int slot = 0; slot < 5; ++slot) {
        for (bool bitArrayOnly : {false, true}) {
            SCOPED_TRACE(testing::Message() << slot << (bitArrayOnly ? " bit array" : " linked"));
            OccurrenceRead read(HandWritten(kVersion,
                                            [&](RkSerialization& s) {
                                                WriteMembers(s, slot, NoScenes);
                                                EmptyUserData(s);
                                            }),
                                bitArrayOnly);
            ASSERT_EQ(read.result, 1u);
            // Success alone would not show that the point set was skipped in full. The sentinel
            // does, because the remaining members and the user data were read from the right
            // position.
            EXPECT_EQ(read.sentinel, kSentinel);
            EXPECT_EQ(read.occurrence->Location().Get(), nullptr);
            EXPECT_EQ(read.occurrence->EntityReferences().size, 0u);
            EXPECT_EQ(read.occurrence->Views().size, 0u);
            EXPECT_EQ(read.occurrence->GetEntityFilter(), nullptr);
            EXPECT_EQ(read.occurrence->DisplayFilters().size, 0u);
        }
    }
}

TEST(PrcProductOccurrence, LightsAndCamerasOfOldFilesAreConsumedAndNotKept) {
    constexpr std::uint32_t kOld = 7030;
    RkPointLight light;
    const std::vector<std::uint8_t> bytes = HandWritten(kOld, [&](RkSerialization& s) {
        // The old layout is a light count with its entries, then a camera count with its entries.
        // The camera list holds a point set on purpose: an entry of another kind must be consumed
        // just the same.
        WriteMembers(s, -1, [&](RkSerialization& o) {
            o.WriteUnsignedInteger(1);
            light.WritePRC(o);
            o.WriteUnsignedInteger(1);
            RkPointSet().WritePRC(o);
        });
        EmptyUserData(s);
    });
    OccurrenceRead read(bytes, false, kOld);
    ASSERT_EQ(read.result, 1u);
    EXPECT_EQ(read.sentinel, kSentinel);
    EXPECT_EQ(read.occurrence->SceneDisplayParameters().size, 0u);

    // An occurrence with scenes written for an old file keeps the old layout.
    RkgCountedPtr<RkProductOccurence> written = FilledOccurrence();
    // FilledOccurrence has one scene, which the 7030 layout cannot express. The scene is dropped
    // and the rest stays aligned, as the surviving display filter and the sentinel show.
    OccurrenceRead again(WriteOccurrence(*written, kOld), false, kOld);
    ASSERT_EQ(again.result, 1u);
    EXPECT_EQ(again.sentinel, kSentinel);
    EXPECT_EQ(again.occurrence->SceneDisplayParameters().size, 0u);
    EXPECT_EQ(again.occurrence->DisplayFilters().size, 1u);
}

TEST(PrcProductOccurrence, HostileCountsFailBeforeTheirListsGrow) {
    // Each list count in turn claims far more entries than the stream holds.
    for (int list = 0; list < 4; ++list) {
        SCOPED_TRACE(list);
        // Positions 0 to 3 are references, views, display filters and scenes. The chosen one
        // claims 1,073,741,824 entries while the others stay at 0, so the reader gets past the
        // earlier lists and stops at the one under test.
        const auto count = [&](int at) { return list == at ? (1u << 30) : 0u; };
        const std::vector<std::uint8_t> bytes = HandWritten(kVersion, [&](RkSerialization& s) {
            s.WriteBoolean(0);
            s.WriteUnsignedInteger(count(0));
            RkProductOccurenceMarkupSerializationHelper().WritePrc(s);
            s.WriteUnsignedInteger(count(1));
            s.WriteBoolean(0);
            s.WriteUnsignedInteger(count(2));
            s.WriteUnsignedInteger(count(3));
        });
        OccurrenceRead read(bytes, true);
        EXPECT_EQ(read.result, 0u);
        EXPECT_EQ(read.reader.Status(), kRkgInputDamaged);
        // Capacity is checked and not size: a list that reserved room for the claimed count and
        // then failed would still have size 0, but the huge allocation would already have been
        // made.
        EXPECT_EQ(read.occurrence->EntityReferences().capacity, 0u);
        EXPECT_EQ(read.occurrence->Views().capacity, 0u);
        EXPECT_EQ(read.occurrence->DisplayFilters().capacity, 0u);
        EXPECT_EQ(read.occurrence->SceneDisplayParameters().capacity, 0u);
    }
}

TEST(PrcProductOccurrence, EveryCutOfAnOccurrenceFailsWithAStatus) {
    RkgCountedPtr<RkProductOccurence> written = FilledOccurrence();
    // The sentinel is left off. With it, a cut that removed only sentinel bits would leave a
    // complete occurrence that reads well, and the test expects each cut to fail.
    const std::vector<std::uint8_t> whole = WriteOccurrence(*written, kVersion, false);
    palvex::test::ExpectEveryCutFailsInBothModes(whole, 310, [](std::vector<std::uint8_t> bytes, bool bitArrayOnly) {
        OccurrenceRead read(std::move(bytes), bitArrayOnly);
        return palvex::test::CutRead{read.code, read.result, read.reader.Status()};
    });
}

TEST(PrcProductOccurrence, OutsideAModelFileNothingTravelsAndTheFailureShows) {
    RkgCountedPtr<RkProductOccurence> occurrence = FilledOccurrence();
    PrcEntityWriter writer;
    std::uint32_t status = 0;
    const std::vector<std::uint8_t> bytes =
        palvex::test::WriteOutsideModelFile(writer, [&](RkSerialization& s) { occurrence->WritePRC(s); }, status);
    EXPECT_EQ(status, 1u);
    EXPECT_TRUE(bytes.empty());

    // The stream itself is complete; only the reader is left unbound. The damaged status thus
    // comes from the missing file structure, not from the bytes.
    OccurrenceRead read(WriteOccurrence(*occurrence), false, kVersion, false);
    EXPECT_EQ(read.result, 0u);
    EXPECT_EQ(read.reader.Status(), kRkgInputDamaged);
}

TEST(PrcProductOccurrence, ANormTravelsInTheExtensionBlock) {
    RkgCountedPtr<RkProductOccurence> written(new RkProductOccurence());
    written->SetStandard(new RkNorme(RkString(u"ANSI")));
    const std::vector<std::uint8_t> bytes = WriteOccurrence(*written);
    // Read in linked mode because the standard lies inside the extension block, which bit-array
    // mode would store without decoding.
    OccurrenceRead read(bytes, false);
    ASSERT_EQ(read.result, 1u);
    EXPECT_EQ(read.sentinel, kSentinel);
    ASSERT_NE(read.occurrence->GetStandard(), nullptr);
    EXPECT_EQ(read.occurrence->GetStandard()->GetName(), RkString(u"ANSI"));
}

TEST(PrcProductOccurrence, TheExtensionBlockEndsAtStructureOnlyAndTakesOnlyKnownStandardIds) {
    // Block after the product information: structure only, then the
    // standard's flag and type id. What follows a structure-only flag in the
    // block is passed over.
    struct Case {
        const char* name;
        std::uint32_t structureOnly;
        std::uint32_t typeId;
        std::uint32_t result;
    };
    // Id 10000 means that no standard follows and succeeds, while 4711 is no known kind and fails
    // the whole occurrence. The third row repeats 4711 behind a set structure-only flag: reading
    // ends at that flag, the id is never looked at, and the result is 1.
    const Case cases[] = {
        {"no standard", 0, 10000, 1},
        {"unknown id", 0, 4711, 0},
        {"structure only", 1, 4711, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RkProductOccurence holder;
        const std::vector<std::uint8_t> bytes = HandWritten(kVersion, [&](RkSerialization& s) {
            WriteMembers(s, -1, NoScenes);
            palvex::detail::WritePrcUserData(s, holder, [&](RkSerialization& block) {
                // This first bit answers whether product information is in the block; 0 means
                // none, so the structure-only flag follows at once.
                block.WriteBoolean(0);
                block.WriteBoolean(c.structureOnly);
                block.WriteBoolean(1);
                block.WriteTypeId(c.typeId);
            });
        });
        OccurrenceRead read(bytes, false);
        EXPECT_EQ(read.result, c.result);
        EXPECT_EQ(read.occurrence->GetStandard(), nullptr);
        EXPECT_EQ(read.reader.Status(), c.result == 1 ? 0u : kRkgInputDamaged);
        if (c.result == 1) {
            // In the structure-only row two fields of the block stay unread. The sentinel still
            // matches because the reader moves to the end of the block and does not go on from
            // where it stopped.
            EXPECT_EQ(read.sentinel, kSentinel);
        }
    }
}

}  // namespace
