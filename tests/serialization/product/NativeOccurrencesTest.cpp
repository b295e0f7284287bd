// Native records of occurrences and part definitions: what they write
// around their base block, round trips through the native factory at the
// versions that change the layout, and damaged records.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <vector>

#include "serialization/SerializationTestSupport.h"
#include "base/output/RkOutputFunctions.h"
#include "base/RkTypeIds.h"
#include "geometry/RkBrepModel.h"
#include "geometry/RkCoordinateSystem.h"
#include "geometry/RkTransformation3d.h"
#include "markup/kinds/RkMarkupText.h"
#include "visual/RkFilter.h"
#include "model/RkModelFile.h"
#include "model/standards/RkNorme.h"
#include "model/RkPartDefinition.h"
#include "model/RkProductInformation.h"
#include "model/options/RkProductInformationGeneric.h"
#include "model/RkProductOccurence.h"
#include "model/RkView.h"
#include "tessellation/RkProductTessellation.h"
#include "tessellation/containers/RkPolyBrepData.h"
#include "tessellation/stored/RkStoredArrayOfSolidFaceTessData.h"
#include "tessellation/stored/RkStoredArrayOfSolidFaceTessDataPolyFace.h"
#include "rkgeom/core/RkgAxis2Placement.h"
#include "streaming/RkDeserialization.h"
#include "streaming/RkNativeObjectFactory.h"
#include "streaming/RkSerialization.h"
#include "streaming/RkSerializationWriteContext.h"
#include "serialization/graphics/RkStandardStreaming.h"
#include "support/PrcEntityStreams.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
using palvex::test::PrcEntityReader;
using palvex::test::PrcEntityWriter;

// Writes through a stream bound to `file` (null: unbound), after the
// preparation pass over `prepare`.
Bytes Write(RkModelFile* file, std::uint32_t version, const std::function<void(RkSerializationWriteContext&)>& prepare,
            const std::function<void(RkSerialization&)>& write,
            const std::function<void(RkSerializationWriteContext&)>& setUp = {}) {
    PrcEntityWriter writer(version);
    if (setUp) {
        // Runs before the preparation pass, so a mode set here, such as item blocks or compressed
        // breps, already holds when the objects are prepared and when they are written.
        setUp(writer.context);
    }
    // An empty function skips the pass. Several tests write without preparing, and the record is
    // then written from the context as setUp left it.
    if (prepare) {
        prepare(writer.context);
    }
    // The stream is local to one call, so nothing attached to it, such as the progress observer of
    // the cancel test, carries over into the next write.
    RkSerialization stream(file);
    return palvex::test::SerializedBitsThrough(stream, writer.context, write);
}

// One record through the native factory with `file` as owner.
struct FactoryRead {
    // The owner is set before the factory runs because an occurrence read on a stream without an
    // owner answers 0 with status 1. By the time the body runs, both members it fills have been
    // constructed.
    FactoryRead(Bytes bytes, std::uint32_t version, RkModelFile* file) : reader(std::move(bytes), version) {
        reader.stream.SetOwner(file);
        answer = CreateObjectFromTypeId(reader.stream, object);
    }
    // Held as a member so that a test can still ask for the read status after the factory has
    // answered.
    PrcEntityReader reader;
    // May be set even when the answer is 0: a read that fails inside the body leaves the
    // half-filled object here, which the damaged-record test inspects.
    RkgCountedPtr<RkgCountedObjectWithType> object;
    std::uint32_t answer = 0;
};

// An unrotated frame whose origin has three different coordinates, so a swapped axis or a lost
// sign would show. The round trip checks y, the negative one.
RkgAxis2Placement SamplePlacement() {
    RkgAxis2Placement placement;
    placement.SetFrame(Point3(1.0, -2.0, 3.5), Point3(1.0, 0.0, 0.0), Point3(0.0, 1.0, 0.0), Point3(0.0, 0.0, 1.0));
    return placement;
}

// An occurrence with every member that travels.
RkgCountedPtr<RkProductOccurence> FullOccurrence() {
    // Information, location and filter are passed on as raw pointers and not kept here, so after
    // the constructor the occurrence is their only holder.
    auto* information = new RkProductInformationGeneric();
    information->SetFileName(RkString(u"part.prt"));
    // A mirror flag and a scale of 2.5 differ from a plain placement, so the round trip shows that
    // both travel along with the frame.
    auto* location = new RkCartesianTransformation3d(SamplePlacement(), true, 2.5);
    auto* filter = new RkFilter();
    filter->SetName(u"entity filter");
    RkgCountedPtr<RkProductOccurence> occurrence(new RkProductOccurence(information, location, filter));
    occurrence->SetName(u"occurrence");
    occurrence->Status().status = 4;
    RkgCountedPtr<RkFilter> display(new RkFilter());
    display->SetName(u"display");
    // The first display filter has a name and the second has none. Reading back two entries with
    // the named one at index 0 proves both the count and the order.
    occurrence->AddDisplayFilter(display);
    occurrence->AddDisplayFilter(RkgCountedPtr<RkFilter>(new RkFilter()));
    occurrence->AddEntityReference(RkgCountedPtr<RkStepEntityReference>(new RkStepEntityReference()));
    RkgCountedPtr<RkNorme> norm(new RkNorme(RkString(u"ISO")));
    occurrence->SetStandard(norm.GetPointer());
    return occurrence;
}

}  // namespace

TEST(NativeOccurrencesTest, AnOccurrenceRoundTripsWhereItsLayoutChanges) {
    // 6299 and 6300 stand on either side of the switch to the later layout. 4200 and 8227 take one
    // version further away on each side.
    for (const std::uint32_t version : {4200u, 6299u, 6300u, 8227u}) {
        SCOPED_TRACE(version);
        RkgCountedPtr<RkModelFile> file(new RkModelFile());
        const RkgCountedPtr<RkProductOccurence> occurrence = FullOccurrence();
        // Preparation and writing share one context inside Write, and the rewrite at the end of
        // the loop follows the same two steps, so the two byte vectors can be compared directly.
        const Bytes bytes = Write(
            file.GetPointer(), version, [&](RkSerializationWriteContext& c) { occurrence->PrepareSerialize(c); },
            [&](RkSerialization& s) { occurrence->Serialize(s); });
        FactoryRead in(bytes, version, file.GetPointer());
        ASSERT_EQ(in.answer, 1u);
        EXPECT_EQ(in.reader.Status(), 0u);
        auto* read = dynamic_cast<RkProductOccurence*>(in.object.GetPointer());
        ASSERT_NE(read, nullptr);
        EXPECT_EQ(read->GetNameCopy(), RkString(u"occurrence"));
        ASSERT_NE(read->GetProductInformation(), nullptr);
        if (version < 6300) {
            // Later second versions drop the file fields of the information.
            EXPECT_EQ(*read->GetProductInformation()->GetFileName(), RkString(u"part.prt"));
        }
        EXPECT_EQ(read->Status().status, 4);
        // The location is held under a more general transformation type, so the cast also checks
        // that the reader rebuilt the Cartesian kind and not another one.
        const auto* location = dynamic_cast<const RkCartesianTransformation3d*>(read->Location().Get());
        ASSERT_NE(location, nullptr);
        EXPECT_TRUE(location->IsMirror());
        EXPECT_DOUBLE_EQ(location->MaxScale(), 2.5);
        EXPECT_DOUBLE_EQ(location->AxisPlacement()->GetOrigin().y, -2.0);
        ASSERT_NE(read->GetEntityFilter(), nullptr);
        EXPECT_EQ(read->GetEntityFilter()->GetNameCopy(), RkString(u"entity filter"));
        ASSERT_EQ(read->DisplayFilters().size, 2u);
        EXPECT_EQ(read->DisplayFilters().data[0]->GetNameCopy(), RkString(u"display"));
        EXPECT_EQ(read->EntityReferences().size, 1u);
        ASSERT_NE(read->GetStandard(), nullptr);
        EXPECT_EQ(read->GetStandard()->GetName(), RkString(u"ISO"));
        // What was read writes the same bytes again.
        EXPECT_EQ(Write(
                      file.GetPointer(), version, [&](RkSerializationWriteContext& c) { read->PrepareSerialize(c); },
                      [&](RkSerialization& s) { read->Serialize(s); }),
                  bytes);
    }
}

// Decodes the record field by field after its base block, then reads the same bytes through the
// factory. The first half pins the layout, the second shows that the reader agrees with it.
TEST(NativeOccurrencesTest, RowsAfterTheBaseBlock) {
    constexpr std::uint32_t kVersion = 5000;
    RkgCountedPtr<RkModelFile> file(new RkModelFile());
    const struct {
        const char* name;
        bool itemBlocks;
        bool behaviour;
    } rows[] = {
        {"plain", false, false},
        {"item blocks end the record after their flag", true, false},
        {"the behaviour bit is written as 0", false, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        RkgCountedPtr<RkProductOccurence> occurrence(new RkProductOccurence());
        occurrence->SetBehaviourFlag(row.behaviour);
        // The empty third argument means no preparation pass. The item block mode goes in through
        // setUp, since it is a property of the context and not of the occurrence.
        const Bytes bytes = Write(
            file.GetPointer(), kVersion, {}, [&](RkSerialization& s) { occurrence->Serialize(s); },
            [&](RkSerializationWriteContext& c) { c.ItemBlockMode = row.itemBlocks; });
        PlainReader decoded(bytes, kVersion);
        std::uint32_t value = 0;
        // The type id stands before the base block and has to be taken off first, because the base
        // Deserialize below starts after it.
        ASSERT_EQ(decoded.stream.ReadTypeId(value), 1u);
        EXPECT_EQ(value, kRkProductOccurenceType);
        // A bare step consumes exactly the base block, which leaves the stream at the first field
        // that belongs to the occurrence itself.
        RkStep base;
        ASSERT_EQ(base.Deserialize(decoded.stream), 1u);
        ASSERT_EQ(decoded.stream.ReadBoolean(value), 1u);
        EXPECT_EQ(value, 0u) << "no product information";
        ASSERT_EQ(decoded.stream.ReadBoolean(value), 1u);
        EXPECT_EQ(value, row.itemBlocks ? 1u : 0u);
        // With item blocks on, the record ends at the flag just read, so there is nothing further
        // to decode. The old fields follow only when the flag is 0.
        if (!row.itemBlocks) {
            ASSERT_EQ(decoded.stream.ReadBoolean(value), 1u);
            EXPECT_EQ(value, 1u) << "the constant of the old layout";
            // Starts at 0xFF so that the 0 expected below can only come from the stream and not
            // from the initial value.
            std::uint8_t character = 0xFF;
            ASSERT_EQ(decoded.stream.ReadCharacter(character), 1u);
            EXPECT_EQ(character, 0u);
        }

        FactoryRead in(bytes, kVersion, file.GetPointer());
        ASSERT_EQ(in.answer, 1u);
        auto* read = dynamic_cast<RkProductOccurence*>(in.object.GetPointer());
        ASSERT_NE(read, nullptr);
        // Holds for the third row too, where the flag was set to true before writing: the value is
        // lost on the way, and a reader sees false whatever the writer held.
        EXPECT_FALSE(read->GetBehaviourFlag());
        EXPECT_EQ(read->GetProductInformation(), nullptr);
    }
}

// An occurrence can hold a general transformation in memory, but its native write cannot express
// one. The write must report this through the stream status instead of passing off the record as
// complete.
TEST(NativeOccurrencesTest, AGeneralLocationFailsTheWriteVisibly) {
    RkgCountedPtr<RkModelFile> file(new RkModelFile());
    RkgCountedPtr<RkProductOccurence> occurrence(new RkProductOccurence());
    occurrence->Location() = new RkGeneralTransformation3d();
    PrcEntityWriter writer(5000);
    RkSerialization stream(file.GetPointer());
    palvex::test::SerializedBitsThrough(stream, writer.context, [&](RkSerialization& s) {
        occurrence->Serialize(s);
        // Asked inside the callback, while the stream still carries the result of this write.
        EXPECT_NE(s.GetStatus(), 0u);
    });
}

TEST(NativeOccurrencesTest, UnboundStreamsWriteNothingAndDoNotRead) {
    RkgCountedPtr<RkProductOccurence> occurrence = FullOccurrence();
    RkgCountedPtr<RkPartDefinition> part(new RkPartDefinition());
    // The expected value is a write whose callback does nothing. Comparing with it, and not with
    // an empty vector, allows for bytes the helper may produce by itself.
    EXPECT_EQ(Write(nullptr, 5000, {}, [&](RkSerialization& s) { occurrence->Serialize(s); }),
              Write(nullptr, 5000, {}, [](RkSerialization&) {}));
    EXPECT_EQ(Write(nullptr, 5000, {}, [&](RkSerialization& s) { part->Serialize(s); }),
              Write(nullptr, 5000, {}, [](RkSerialization&) {}));
    RkgCountedPtr<RkModelFile> file(new RkModelFile());
    const Bytes bound = Write(file.GetPointer(), 5000, {}, [&](RkSerialization& s) { occurrence->Serialize(s); });
    // These bytes come from a bound stream, so the missing owner on the reading side is the only
    // thing that can make the read fail.
    FactoryRead in(bound, 5000, nullptr);
    EXPECT_EQ(in.answer, 0u);
    EXPECT_EQ(in.reader.Status(), 1u);
}

// Builds the record by hand so that a single type id can be exchanged while every other field
// stays the same. Only the id of the entity reference class may be accepted in that slot.
TEST(NativeOccurrencesTest, AReferenceRecordOfAnotherClassFailsTheOccurrence) {
    RkgCountedPtr<RkModelFile> file(new RkModelFile());
    const struct {
        std::uint32_t typeId;
        std::uint32_t answer;
    } rows[] = {{kRkStepEntityReferenceType, 1}, {kRkPartDefinitionType, 0}, {0, 0}};
    // The first row is the control: it shows that the hand-written record is well formed, so the
    // failures of the other two come from the id alone.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.typeId);
        const Bytes bytes = PlainBits([&](RkgSerialization& o) {
            o.WriteTypeId(kRkProductOccurenceType);
            o.WriteBoolean(0);          // no specific base data
            o.WriteUnsignedInteger(0);  // no additional data
            o.WriteBoolean(0);          // no product information
            o.WriteBoolean(0);          // no item blocks
            o.WriteBoolean(1);
            o.WriteCharacter(0);
            o.WriteBoolean(0);  // no location
            // One entity reference is announced, so the reader expects a type id next, and the
            // row's id takes that place.
            o.WriteUnsignedInteger(1);
            o.WriteTypeId(row.typeId);
            // An empty entity reference, then the rest of an empty occurrence.
            o.WriteBoolean(0);
            o.WriteUnsignedInteger(0);
            o.WriteBoolean(0);
            o.WriteUnsignedInteger(0);  // no linked items
            o.WriteUnsignedInteger(0);  // no leaders
            o.WriteUnsignedInteger(0);  // no markups
            o.WriteUnsignedInteger(0);  // no annotation entities
            o.WriteUnsignedInteger(0);  // no views
            o.WriteBoolean(0);          // no standard
            o.WriteBoolean(0);          // no filter
            o.WriteUnsignedInteger(0);  // no display filters
        });
        FactoryRead in(bytes, 5000, file.GetPointer());
        EXPECT_EQ(in.answer, row.answer);
        // A refused reference fails the whole occurrence: the inner failure reaches both the
        // factory's answer and the stream status.
        EXPECT_EQ(in.reader.Status(), row.answer == 1 ? 0u : 1u);
    }
}

// Takes a full record, so the cuts fall inside the nested information, location, filter, reference
// and standard records as well as between them.
TEST(NativeOccurrencesTest, DamagedOccurrenceRecordsFailWithAStatus) {
    RkgCountedPtr<RkModelFile> file(new RkModelFile());
    for (const std::uint32_t version : {5000u, 8227u}) {
        SCOPED_TRACE(version);
        const RkgCountedPtr<RkProductOccurence> occurrence = FullOccurrence();
        const Bytes whole = Write(
            file.GetPointer(), version, [&](RkSerializationWriteContext& c) { occurrence->PrepareSerialize(c); },
            [&](RkSerialization& s) { occurrence->Serialize(s); });
        // Tries prefixes from 1 byte up to two bytes short of the whole: a record of 100 bytes is
        // cut at 1 to 98. The bound is written as cut + 1 because whole.size() - 1 would wrap
        // around for an empty vector.
        for (std::size_t cut = 1; cut + 1 < whole.size(); ++cut) {
            SCOPED_TRACE(cut);
            // Each prefix is copied into its own vector, so the reader's data really ends at the
            // cut.
            FactoryRead in(Bytes(whole.begin(), whole.begin() + static_cast<long>(cut)), version, file.GetPointer());
            EXPECT_EQ(in.answer, 0u);
            EXPECT_NE(in.reader.Status(), 0u);
        }
    }
    // A reference count of 2^30 in a short stream makes nothing.
    const Bytes hostile = PlainBits([](RkgSerialization& o) {
        // The fields up to the count are those of the hand-written reference record above, so the
        // reader gets as far as the reference list before anything is wrong.
        o.WriteTypeId(kRkProductOccurenceType);
        o.WriteBoolean(0);
        o.WriteUnsignedInteger(0);
        o.WriteBoolean(0);
        o.WriteBoolean(0);
        o.WriteBoolean(1);
        o.WriteCharacter(0);
        o.WriteBoolean(0);
        // Announces 1073741824 references and then ends. A reader that sized its list from the
        // count would ask for memory on that scale before noticing that no entry follows.
        o.WriteUnsignedInteger(1u << 30);
    });
    FactoryRead in(hostile, 5000, file.GetPointer());
    EXPECT_EQ(in.answer, 0u);
    EXPECT_EQ(in.reader.Status(), 1u);
    auto* read = dynamic_cast<RkProductOccurence*>(in.object.GetPointer());
    // The occurrence itself exists, because its type id was valid. The failure shows in the answer
    // and the status, while the list stays empty.
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->EntityReferences().size, 0u);
}

// Records in a list follow one another with no gap, so reading the first must stop exactly on its
// last bit. One bit too many or too few and the second type id would be read from the wrong place.
TEST(NativeOccurrencesTest, AnOccurrenceInACountedListLeavesTheNextEntryIntact) {
    constexpr std::uint32_t kVersion = 8227;
    RkgCountedPtr<RkModelFile> file(new RkModelFile());
    const RkgCountedPtr<RkProductOccurence> first = FullOccurrence();
    RkgCountedPtr<RkProductOccurence> second(new RkProductOccurence());
    second->SetName(u"second");
    const Bytes bytes = Write(
        file.GetPointer(), kVersion,
        [&](RkSerializationWriteContext& c) {
            // Both occurrences are prepared before the first bit is written, in the order in which
            // they are serialized, since the two records share one context.
            first->PrepareSerialize(c);
            second->PrepareSerialize(c);
        },
        [&](RkSerialization& s) {
            s.WriteUnsignedInteger(2);
            first->Serialize(s);
            second->Serialize(s);
        });
    // FactoryRead does not fit here: it expects a type id at the start, while this stream begins
    // with the entry count. The owner therefore has to be set by hand.
    PrcEntityReader reader(bytes, kVersion);
    reader.stream.SetOwner(file.GetPointer());
    std::uint32_t count = 0;
    ASSERT_EQ(reader.stream.ReadUnsignedInteger(count), 1u);
    ASSERT_EQ(count, 2u);
    RkgCountedPtr<RkgCountedObjectWithType> entries[2];
    for (auto& entry : entries) {
        ASSERT_EQ(CreateObjectFromTypeId(reader.stream, entry), 1u);
    }
    auto* readFirst = dynamic_cast<RkProductOccurence*>(entries[0].GetPointer());
    auto* readSecond = dynamic_cast<RkProductOccurence*>(entries[1].GetPointer());
    ASSERT_NE(readFirst, nullptr);
    ASSERT_NE(readSecond, nullptr);
    EXPECT_EQ(readFirst->DisplayFilters().size, 2u);
    // The name of the second entry is the real check. It comes out right only if the full first
    // record, filters and standard included, was consumed exactly.
    EXPECT_EQ(readSecond->GetNameCopy(), RkString(u"second"));
}

namespace {

// A part with the given number of coordinate systems, a box from (0, 0, 0) to (1, 2, 3) and a
// tessellation marked by an angle of 12.5. The tests compare against these values, so change them
// together.
RkgCountedPtr<RkPartDefinition> SamplePart(std::uint32_t items) {
    RkgCountedPtr<RkPartDefinition> part(new RkPartDefinition());
    part->SetName(u"part");
    for (std::uint32_t i = 0; i < items; ++i) {
        RkgCountedPtr<RkCoordinateSystem> system(new RkCoordinateSystem());
        // The raw pointer is wrapped a second time under the base type. This works because the
        // count lives in the object, so both pointers share it and the item outlives the local
        // one.
        part->AddRepresentationItem(RkgCountedPtr<RkRepresentationItem>(system.GetPointer()), false);
    }
    part->AddPointToBox(0.0, 0.0, 0.0);
    part->AddPointToBox(1.0, 2.0, 3.0);
    auto* tessellation = new RkProductTessellation();
    tessellation->Record().Angle = 12.5;
    part->SetTessellation(tessellation);
    return part;
}

// A file-level counter, because the callback takes no arguments and so has no other way to report
// to the test. Each test that uses it has to reset it first.
int cancelNotifications = 0;
void CountCancel() { ++cancelNotifications; }

}  // namespace

TEST(NativeOccurrencesTest, APartDefinitionRoundTripsItsItemsBoxAndTessellation) {
    RkgCountedPtr<RkModelFile> file(new RkModelFile());
    const struct {
        std::uint32_t version;
        bool compressed;
    } rows[] = {{5000, false}, {5000, true}, {8227, false}};
    for (const auto& row : rows) {
        SCOPED_TRACE(testing::Message() << row.version << (row.compressed ? " compressed" : ""));
        const RkgCountedPtr<RkPartDefinition> part = SamplePart(2);
        // The compression switch sits in the file info of the write context, so it goes in through
        // setUp and is already in force during preparation.
        const Bytes bytes = Write(
            file.GetPointer(), row.version, [&](RkSerializationWriteContext& c) { part->PrepareSerialize(c); },
            [&](RkSerialization& s) { part->Serialize(s); },
            [&](RkSerializationWriteContext& c) { c.FileInfo().SetBrepCompressed(row.compressed); });
        FactoryRead in(bytes, row.version, file.GetPointer());
        ASSERT_EQ(in.answer, 1u);
        auto* read = dynamic_cast<RkPartDefinition*>(in.object.GetPointer());
        ASSERT_NE(read, nullptr);
        EXPECT_EQ(read->GetNameCopy(), RkString(u"part"));
        EXPECT_EQ(read->RepresentationItems().size, 2u);
        // The largest z comes from the second point added in SamplePart, (1, 2, 3), so 3.0 shows
        // that the box travelled and was not left in its initial state.
        EXPECT_DOUBLE_EQ(read->BoundingBox().max.z, 3.0);
        if (row.compressed) {
            EXPECT_EQ(read->GetTessellation(), nullptr) << "the compressed write keeps no tessellation";
        } else {
            ASSERT_NE(read->GetTessellation(), nullptr);
            EXPECT_DOUBLE_EQ(read->GetTessellation()->Record().Angle, 12.5);
        }
    }
}

// A markup the part holds and no annotation entity names travels in the
// markups block of both native layouts and comes back held.
TEST(NativeOccurrencesTest, AMarkupNoAnnotationNamesComesBackHeldByThePart) {
    RkgCountedPtr<RkModelFile> file(new RkModelFile());
    // One version from each side of 6300, where the markups block changes its form.
    for (const std::uint32_t version : {5000u, 8227u}) {
        SCOPED_TRACE(version);
        const RkgCountedPtr<RkPartDefinition> part = SamplePart(1);
        RkgCountedPtr<RkMarkupText> text(new RkMarkupText());
        text->lines.Append(RkString(u"held"));
        text->textProperties = new RkMarkupTextProperties();
        part->AddMarkup(RkgCountedPtr<RkMarkup>(text.GetPointer()));
        const Bytes bytes = Write(
            file.GetPointer(), version, [&](RkSerializationWriteContext& c) { part->PrepareSerialize(c); },
            [&](RkSerialization& s) { part->Serialize(s); });
        FactoryRead in(bytes, version, file.GetPointer());
        ASSERT_EQ(in.answer, 1u);
        auto* read = dynamic_cast<RkPartDefinition*>(in.object.GetPointer());
        ASSERT_NE(read, nullptr);
        // Without an annotation entity to name it, the markup can only have come back through the
        // part's own markups block.
        EXPECT_EQ(read->AnnotationEntities().size, 0u);
        ASSERT_EQ(read->Markups().size, 1u);
        // The starting values 0 and 9 differ from the expected 1 and 0, so a call that left them
        // untouched would fail both checks.
        std::uint32_t type = 0, subType = 9;
        read->Markups().data[0]->GetMarkupType(type, subType);
        EXPECT_EQ(type, 1u);
        EXPECT_EQ(subType, 0u);
        // From 6300 the block is the PRC one, read back by default as a
        // graphics markup that keeps the text's bits.
        if (version < 6300) {
            // The exact type is asserted before the static_cast below, which would otherwise treat
            // some other kind of markup as a text.
            ASSERT_EQ(read->Markups().data[0]->GetType(), kRkMarkupTextType);
            const auto& back = static_cast<const RkMarkupText&>(*read->Markups().data[0]);
            ASSERT_EQ(back.lines.size, 1u);
            EXPECT_EQ(back.lines.data[0], RkString(u"held"));
        }
    }
}

TEST(NativeOccurrencesTest, APartDefinitionsStoredResultsTravelWithItsTessellation) {
    // Two stored results: a face-organised surface and a poly-face array
    // whose two pieces stand on one pool.
    RkgCountedPtr<RkModelFile> file(new RkModelFile());
    const RkgCountedPtr<RkPartDefinition> part = SamplePart(1);
    RkgCountedPtr<RkStoredArrayOfSolidFaceTessData> surface(new RkStoredArrayOfSolidFaceTessData());
    // Nine floats make three points: (0, 0, 0), (1, 0, 0) and (0, 1, 0).
    for (const float c : {0.f, 0.f, 0.f, 1.f, 0.f, 0.f, 0.f, 1.f, 0.f}) {
        surface->coordinates.Append(c);
    }
    // The indices count floats, not points: 0, 3 and 6 are where the three points begin in the
    // coordinate array.
    for (const std::uint32_t i : {0u, 3u, 6u}) {
        surface->triangulatedIndices.Append(i);
    }
    surface->faces.Append(RkAnySolidFaceTessData());
    surface->faces.data[0].startTriangulated = 0;
    RkgCountedPtr<RkNormalizedPoolOfPoints> normalized(new RkNormalizedPoolOfPoints());
    normalized->AddPoint(0.f, 0.f, 0.f);
    normalized->AddPoint(2.f, 0.f, 0.f);
    normalized->AddPoint(0.f, 2.f, 0.f);
    normalized->AddPoint(2.f, 2.f, 0.f);
    normalized->AddNormal(0.f, 0.f, 1.f);
    // The same pool seen through its base type. Both pieces below receive this one pointer, and
    // that sharing is what the test follows through the file.
    const RkgCountedPtr<RkPoolOfPoints> pool(normalized.GetPointer());
    RkgCountedPtr<RkStoredArrayOfSolidFaceTessDataPolyFace> pieces(new RkStoredArrayOfSolidFaceTessDataPolyFace());
    // The third corner is the only difference between the pieces: 6 is the pool's third point, (0,
    // 2, 0), and 9 its fourth, (2, 2, 0).
    for (const std::uint32_t last : {6u, 9u}) {
        RkgCountedPtr<RkPolyBrepData> piece(new RkPolyBrepData(pool, 0.01));
        TriangleIndices triangle;
        triangle.SetPoints(0, 3, last);
        triangle.SetNormals(0, 0, 0);
        piece->Triangles.Append(triangle);
        // Called once the triangle is in place, because the flags describe which pool entries the
        // piece's triangles use.
        piece->ComputeUsedEntitiesFlag();
        // Pieces, style indices and behaviour bytes are parallel arrays, so each piece appends one
        // entry to all three.
        pieces->pieces.Append(piece);
        pieces->styleIndices.Append(0xFFFF);
        pieces->behaviourBytes.Append(1);
    }
    part->GetTessellation()->Results().Append(RkgCountedPtr<RkAnyTessData>(surface.GetPointer()));
    part->GetTessellation()->Results().Append(RkgCountedPtr<RkAnyTessData>(pieces.GetPointer()));

    // Copied out inside the callback, since Write returns only the bytes and its stream is gone by
    // then.
    std::uint32_t status = 0;
    const Bytes bytes = Write(
        file.GetPointer(), 8227, [&](RkSerializationWriteContext& c) { part->PrepareSerialize(c); },
        [&](RkSerialization& s) {
            part->Serialize(s);
            status = s.GetStatus();
        });
    EXPECT_EQ(status, 0u);
    FactoryRead in(bytes, 8227, file.GetPointer());
    ASSERT_EQ(in.answer, 1u);
    EXPECT_EQ(in.reader.Status(), 0u);
    auto* read = dynamic_cast<RkPartDefinition*>(in.object.GetPointer());
    ASSERT_NE(read, nullptr);
    ASSERT_NE(read->GetTessellation(), nullptr);
    EXPECT_DOUBLE_EQ(read->GetTessellation()->Record().Angle, 12.5);
    const RkProductTessellation::ResultList& results = read->GetTessellation()->Results();
    ASSERT_EQ(results.size, 2u);
    ASSERT_TRUE(results.data[0]);
    // The type comparison guards the static_cast that follows, and with the matching one for the
    // second result it shows that the order of the list is kept.
    ASSERT_EQ(results.data[0]->GetType(), surface->GetType());
    const auto& readSurface = static_cast<const RkStoredArrayOfSolidFaceTessData&>(*results.data[0]);
    EXPECT_EQ(readSurface.coordinates.size, 9u);
    EXPECT_EQ(readSurface.triangulatedIndices.size, 3u);
    EXPECT_EQ(readSurface.faces.size, 1u);
    ASSERT_TRUE(results.data[1]);
    ASSERT_EQ(results.data[1]->GetType(), pieces->GetType());
    const auto& readPieces = static_cast<const RkStoredArrayOfSolidFaceTessDataPolyFace&>(*results.data[1]);
    ASSERT_EQ(readPieces.pieces.size, 2u);
    ASSERT_TRUE(readPieces.pieces.data[0]->pool);
    EXPECT_EQ(readPieces.pieces.data[0]->pool.GetPointer(), readPieces.pieces.data[1]->pool.GetPointer())
        << "the pieces share one pool again";
    // Four points of three floats give 12. A pool written once per piece and joined on reading
    // would hold more.
    EXPECT_EQ(readPieces.pieces.data[0]->pool->Coordinates.size, 12u);
    // Still 9 after the read, so the second piece's corner keeps pointing at the fourth point of
    // the shared pool and was not renumbered.
    EXPECT_EQ(readPieces.pieces.data[1]->Triangles.data[0].corners[2].point, 9u);
}

TEST(NativeOccurrencesTest, EveryViewTheNativeReadersMakeIsAnAnnotationView) {
    // The native form has no annotation-view field: the reader marks each view.
    constexpr std::uint32_t kVersion = 5000;
    RkgCountedPtr<RkModelFile> file(new RkModelFile());
    RkgCountedPtr<RkProductOccurence> occurrence(new RkProductOccurence());
    RkgCountedPtr<RkPartDefinition> part(new RkPartDefinition());
    // The views are added as constructed, with nothing marking them as annotation views, so the
    // mark expected below has to come from the reading side.
    for (int i = 0; i < 2; ++i) {
        occurrence->AddView(RkgCountedPtr<RkView>(new RkView()));
        part->AddView(RkgCountedPtr<RkView>(new RkView()));
    }
    const struct {
        const char* name;
        // Held as the common base, so that one loop can prepare and write both classes through the
        // same calls.
        RkStep* owner;
        // Each row supplies its own cast, which gives null when the factory made some other class.
        // The loop asserts on that before it touches the list.
        std::function<const RkViewList*(RkgCountedObjectWithType*)> views;
    } rows[] = {
        {"occurrence", occurrence.GetPointer(),
         [](RkgCountedObjectWithType* o) -> const RkViewList* {
             auto* read = dynamic_cast<RkProductOccurence*>(o);
             return read != nullptr ? &read->Views() : nullptr;
         }},
        {"part definition", part.GetPointer(),
         [](RkgCountedObjectWithType* o) -> const RkViewList* {
             auto* read = dynamic_cast<RkPartDefinition*>(o);
             return read != nullptr ? &read->Views() : nullptr;
         }},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const Bytes bytes = Write(
            file.GetPointer(), kVersion, [&](RkSerializationWriteContext& c) { row.owner->PrepareSerialize(c); },
            [&](RkSerialization& s) { row.owner->Serialize(s); });
        FactoryRead in(bytes, kVersion, file.GetPointer());
        ASSERT_EQ(in.answer, 1u);
        const RkViewList* views = row.views(in.object.GetPointer());
        ASSERT_NE(views, nullptr);
        ASSERT_EQ(views->size, 2u);
        for (std::uint32_t i = 0; i < views->size; ++i) {
            EXPECT_EQ(views->data[i]->IsAnnotationView(), 1u) << i;
        }
    }
}

TEST(NativeOccurrencesTest, ACancelAfterThePartsFirstItemEndsTheWriteThere) {
    RkgCountedPtr<RkModelFile> file(new RkModelFile());
    const RkgCountedPtr<RkPartDefinition> part = SamplePart(2);
    // Zeroed first, then given only the notification and its context, so the other callbacks stay
    // null.
    RkOutputFunctions table{};
    std::int32_t cancel = 0;
    table.notify11 = &CountCancel;
    table.context = &cancel;
    // Reset because the counter outlives the test, and a repeated run in the same process would
    // otherwise start from the old count.
    cancelNotifications = 0;
    // The yardstick for the cut write. Neither write has a preparation pass, so the only
    // difference between them is the cancel.
    const Bytes whole = Write(file.GetPointer(), 5000, {}, [&](RkSerialization& s) { part->Serialize(s); });
    const Bytes cut = Write(file.GetPointer(), 5000, {}, [&](RkSerialization& s) {
        s.Progress().observer = &table;
        // Raised before the part is serialized, so the first place that looks at the flag already
        // finds it set.
        cancel = 1;
        part->Serialize(s);
    });
    // Exactly one: the write stops at the first check that sees the cancel and does not notify
    // again for the items left over.
    EXPECT_EQ(cancelNotifications, 1);
    EXPECT_LT(cut.size(), whole.size());
    // What a cancelled write leaves behind is a truncated record, and the reader has to refuse it
    // like any other damaged one.
    FactoryRead in(cut, 5000, file.GetPointer());
    EXPECT_EQ(in.answer, 0u);
    EXPECT_NE(in.reader.Status(), 0u);
}

TEST(NativeOccurrencesTest, DamagedPartDefinitionsFailWithAStatus) {
    RkgCountedPtr<RkModelFile> file(new RkModelFile());
    const RkgCountedPtr<RkPartDefinition> part = SamplePart(2);
    const Bytes whole = Write(
        file.GetPointer(), 5000, [&](RkSerializationWriteContext& c) { part->PrepareSerialize(c); },
        [&](RkSerialization& s) { part->Serialize(s); });
    // The same range of cuts as for occurrences, from 1 byte to two bytes short of the whole. The
    // item list, the box and the tessellation all lie within it.
    for (std::size_t cut = 1; cut + 1 < whole.size(); ++cut) {
        SCOPED_TRACE(cut);
        FactoryRead in(Bytes(whole.begin(), whole.begin() + static_cast<long>(cut)), 5000, file.GetPointer());
        EXPECT_EQ(in.answer, 0u);
        EXPECT_NE(in.reader.Status(), 0u);
    }
}

// Covers the three outcomes: an id that means no standard succeeds with a null pointer, the norm's
// id gives a norm, and other ids are refused.
TEST(NativeOccurrencesTest, TheStandardFactoryGivesNoneANormOrFails) {
    const struct {
        std::uint32_t typeId;
        std::uint32_t answer;
        bool norm;
    } rows[] = {{10000, 1, false}, {kRkNormeType, 1, true}, {1001531, 0, false}, {kRkProductOccurenceType, 0, false}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.typeId);
        RkNorme written(RkString(u"DIN"));
        RkSerializationWriteContext context(5000);
        const Bytes bytes = palvex::test::SerializedBits(context, [&](RkSerialization& s) {
            // Only the norm's row writes a full record. For the others the id alone is enough,
            // because the factory decides on it without needing a body.
            if (row.typeId == kRkNormeType) {
                written.Serialize(s);
            } else {
                s.WriteTypeId(row.typeId);
            }
        });
        PlainReader reader(bytes, 5000);
        RkgCountedPtr<RkNorme> norm;
        // The error count keeps running from row to row, so it is noted before the call and only
        // its growth is judged.
        const std::uint64_t traces = palvex::detail::LastReadError().count;
        EXPECT_EQ(CreateStandardFromTypeId(reader.stream, norm), row.answer);
        // A refused id is traced; the status is the record reader's to set.
        EXPECT_EQ(reader.stream.GetStatus(), 0u);
        EXPECT_EQ(palvex::detail::LastReadError().count > traces, row.answer == 0);
        // Answer and pointer are checked apart, because in the first row the answer is 1 while no
        // norm is made.
        ASSERT_EQ(norm.GetPointer() != nullptr, row.norm);
        if (row.norm) {
            EXPECT_EQ(norm->GetName(), RkString(u"DIN"));
        }
    }
}

TEST(NativeOccurrencesTest, AnItemWithoutNativeRecordFailsThePartsWriteVisibly) {
    RkgCountedPtr<RkModelFile> file(new RkModelFile());
    // The false row is the control: the same part with only its coordinate system writes without
    // error, so the status in the true row is due to the added model.
    for (const bool withModel : {false, true}) {
        SCOPED_TRACE(withModel);
        const RkgCountedPtr<RkPartDefinition> part = SamplePart(1);
        if (withModel) {
            part->AddRepresentationItem(RkgCountedPtr<RkRepresentationItem>(new RkBrepModel()), false);
        }
        std::uint32_t status = 0;
        // The returned bytes are ignored on purpose: the point is that the status tells the caller
        // not to rely on them.
        Write(file.GetPointer(), 5000, {}, [&](RkSerialization& s) {
            part->Serialize(s);
            status = s.GetStatus();
        });
        EXPECT_EQ(status != 0, withModel);
    }
}
