// The native base block of an RkStep: specific base data, persistent
// additional data with the shared entry tables of old streams, the PRC base
// content of referencable entities from 6300, and the numbering of written
// and read entities for later references.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <vector>

#include "serialization/SerializationTestSupport.h"
#include "base/RkGraphics.h"
#include "base/RkPRCBase.h"
#include "base/RkStep.h"
#include "geometry/RkCurve.h"
#include "visual/RkFilter.h"
#include "model/RkProductOccurence.h"
#include "rkgeom/core/RkgAdditionalDataBaseTypes.h"
#include "streaming/RkDeserialization.h"
#include "streaming/RkSerialization.h"
#include "streaming/RkSerializationWriteContext.h"
#include "session/RkStepSession.h"
#include "support/PrcEntityStreams.h"
#include "support/SessionTest.h"
#include "visual/styles/RkCategory1LineStyle.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
using Writer = palvex::test::PrcEntityWriter;
using Reader = palvex::test::PrcEntityReader;

// A base-types entry holding one word; it writes its own type id.
RkgCountedPtr<RkgAdditionalDataBaseTypes> WordEntry(std::uint32_t key, std::uint32_t word, std::uint8_t persistent) {
    RkgCountedPtr<RkgAdditionalDataBaseTypes> entry(new RkgAdditionalDataBaseTypes(key, 1, persistent));
    // One word and no more, since WordOf answers its fallback for any other count.
    entry->words.Append(word);
    return entry;
}

// Gives the single word of a base-types entry, or 0xDEAD for a null pointer, another class or
// another number of words. A wrong entry therefore shows as a failed comparison and not as a read
// past the array; none of the words used in these tests equals the fallback.
std::uint32_t WordOf(const RkgAdditionalData* entry) {
    const auto* values = dynamic_cast<const RkgAdditionalDataBaseTypes*>(entry);
    return values != nullptr && values->words.size == 1 ? values->words.data[0] : 0xDEADu;
}

// A record with a layer, a name and the three identifiers.
RkSpecificBaseData* NamedRecord(const char16_t* name) {
    // The record is returned as a raw pointer and each caller passes it straight to
    // SetSpecificBaseData, so no test deletes it.
    auto* record = new RkSpecificBaseData(0, RkString(name), RkGraphics::kNoIndex, RkGraphics::kNoIndex);
    record->SetLayerIndex(3);
    // The three values differ so that the value read back tells which identifier a version
    // carried: 11, 12 or 13.
    record->Identifiers().CadIdentifier = 11;
    record->Identifiers().CadPersistentIdentifier = 12;
    record->Identifiers().PrcUniqueIdentifier = 13;
    return record;
}

// Writes only the base block, with a fresh writer for each call, so that tables filled by an
// earlier write cannot change the bytes. The success check sits in the lambda because the caller
// gets nothing but the bytes.
Bytes BlockOf(RkStep& step, std::uint32_t version) {
    Writer writer(version);
    return writer.Write([&](RkSerialization& s) { EXPECT_EQ(step.SerializeStepData(s), 1u); });
}

}  // namespace

TEST(RkNativeBaseBlockTest, EmptyBlockWritesTheFlagAndFromVersion2302TheCount) {
    // Entries without the persistence flag count as none.
    const auto transient = [](RkStep& step) { step.AddAdditionalData(WordEntry(7, 1, 0).GetPointer()); };
    // An empty fill leaves the entity without a list, while transient gives it a list whose one
    // entry is not persistent. Both must lead to the same bytes, on either side of version 2302.
    const struct {
        std::uint32_t version;
        std::function<void(RkStep&)> fill;
        bool count;
    } rows[] = {
        {2301, {}, false},       {2302, {}, true},        {5000, {}, true},
        {8227, {}, true},        {2301, transient, false}, {2302, transient, true},
        {6299, transient, true}, {8227, transient, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.version);
        RkStep step;
        // Calling an empty std::function throws, so the rows with {} are passed over here.
        if (row.fill) {
            row.fill(step);
        }
        EXPECT_EQ(BlockOf(step, row.version), PlainBits([&](RkgSerialization& o) {
                      // The flag says that there is no specific base data. At 2301 this Boolean is
                      // the whole block; at 2302 the integer 0 follows it.
                      o.WriteBoolean(0);
                      if (row.count) {
                          o.WriteUnsignedInteger(0);
                      }
                  }));
    }
}

TEST(RkNativeBaseBlockTest, CountZeroLeavesTheEntitysAdditionalData) {
    for (const std::uint32_t version : {2302u, 5000u, 8227u}) {
        SCOPED_TRACE(version);
        Reader reader(PlainBits([](RkgSerialization& o) {
                          o.WriteBoolean(0);
                          o.WriteUnsignedInteger(0);
                      }),
                      version);
        RkStep step;
        // The entity has an entry before the read, so a read that cleared or replaced the list on
        // a count of zero would be noticed.
        step.AddAdditionalData(WordEntry(7, 41, 1).GetPointer());
        const RkgAdditionalDataList* before = step.GetAdditionalDataList();
        ASSERT_EQ(step.Deserialize(reader.stream), 1u);
        // The same list object must remain, not merely an equal one; the checks below then make
        // sure that its content was left alone too.
        EXPECT_EQ(step.GetAdditionalDataList(), before);
        ASSERT_EQ(before->size, 1u);
        EXPECT_EQ(WordOf(before->data[0].GetPointer()), 41u);
    }
}

TEST(RkNativeBaseBlockTest, RoundTripsRecordAndPersistentEntriesAtEveryForm) {
    // 2301: no additional data; 2302 .. 6299: back-reference 0 before each
    // entry; from 6300 the entries alone. (From 6300 to 7030 graphics are
    // written in two bytes and read in one, so those versions do not copy.)
    for (const std::uint32_t version : {2301u, 2302u, 4000u, 5000u, 6299u, 7031u, 8227u}) {
        SCOPED_TRACE(version);
        RkStep step;
        step.SetSpecificBaseData(NamedRecord(u"Bracket"));
        step.AddAdditionalData(WordEntry(7, 41, 1).GetPointer());
        // The entry that is not persistent stands between two that are, so the writer has to leave
        // out one from the middle. The list read back has two entries, 41 directly followed by 42,
        // and the word 99 appears nowhere.
        step.AddAdditionalData(WordEntry(8, 99, 0).GetPointer());
        step.AddAdditionalData(WordEntry(9, 42, 1).GetPointer());
        const Bytes bytes = BlockOf(step, version);

        Reader reader(bytes, version);
        RkStep read;
        ASSERT_EQ(read.Deserialize(reader.stream), 1u);
        EXPECT_EQ(reader.Status(), 0u);
        ASSERT_NE(read.GetSpecificBaseData(), nullptr);
        EXPECT_EQ(read.GetNameCopy(), RkString(u"Bracket"));
        EXPECT_EQ(read.GetLayer(), 3u);
        // Below 3336 the CAD identifier travels, from 4195 the persistent one.
        const RkIdentifierTriple& ids = read.GetSpecificBaseData()->Identifiers();
        EXPECT_EQ(version < 3336 ? ids.CadIdentifier : ids.CadPersistentIdentifier, version < 3336 ? 11u : 12u);
        const RkgAdditionalDataList* list = read.GetAdditionalDataList();
        if (version < 2302) {
            EXPECT_EQ(list, nullptr);
        } else {
            ASSERT_NE(list, nullptr);
            ASSERT_EQ(list->size, 2u);
            EXPECT_EQ(list->data[0]->GetKey(), 7u);
            EXPECT_EQ(WordOf(list->data[0].GetPointer()), 41u);
            EXPECT_EQ(WordOf(list->data[1].GetPointer()), 42u);
        }
        // Writing the entity just read must give the same bytes again, which also covers the parts
        // of the block that the checks above do not look at. The entry lost on the way makes no
        // difference, as it was not in the first bytes either.
        EXPECT_EQ(BlockOf(read, version), bytes);
    }
}

TEST(RkNativeBaseBlockTest, OldStreamsSendEveryEntryInFullAndKeepItInTheWritersTable) {
    RkStep step;
    step.AddAdditionalData(WordEntry(7, 41, 1).GetPointer());
    step.AddAdditionalData(WordEntry(9, 42, 1).GetPointer());
    for (const std::uint32_t version : {5000u, 6300u}) {
        SCOPED_TRACE(version);
        Writer writer(version);
        std::uint32_t shared = 0;
        // The same entity goes twice into one stream. If the writer made use of its table, the
        // second pass would send the references 1 and 2; instead each of the four entries is sent
        // with reference 0 and its full content, and the table grows to 2 entries times 2 passes,
        // which is 4.
        const Bytes bytes = writer.Write([&](RkSerialization& s) {
            step.SerializeStepData(s);
            step.SerializeStepData(s);
            // The count is taken inside the lambda, the one place where the test has the stream
            // object at hand.
            shared = s.GetSharedAdditionalDataCount();
        });
        const bool old = version < 6300;
        EXPECT_EQ(shared, old ? 4u : 0u);
        EXPECT_EQ(bytes, PlainBits([&](RkgSerialization& o) {
                      for (int entity = 0; entity < 2; ++entity) {
                          o.WriteBoolean(0);
                          o.WriteUnsignedInteger(2);
                          for (std::uint32_t i = 0; i < 2; ++i) {
                              if (old) {
                                  o.WriteUnsignedInteger(0);
                              }
                              // The expected entry comes from its own Serialize, so this test
                              // fixes the frame around the entries (flag, count, reference) and
                              // leaves their inner layout open.
                              step.GetAdditionalDataList()->data[i]->Serialize(o);
                          }
                      }
                  }));
    }
}

TEST(RkNativeBaseBlockTest, BackReferencesOfOldStreamsCloneEntriesOfTheReadersTable) {
    const auto first = WordEntry(7, 41, 1);
    const auto second = WordEntry(9, 42, 1);
    // Two entries in full, then entities naming table entries 2, 1 and 3.
    Reader reader(PlainBits([&](RkgSerialization& o) {
                      o.WriteBoolean(0);
                      o.WriteUnsignedInteger(2);
                      o.WriteUnsignedInteger(0);
                      first->Serialize(o);
                      o.WriteUnsignedInteger(0);
                      second->Serialize(o);
                      // References count from 1, because 0 announces an entry in full. Here 2
                      // names the entry with word 42, 1 the one with word 41, and 3 lies past the
                      // two entries of the table. Each reference stands in a block of its own with
                      // the flag 0 and the count 1.
                      for (const std::uint32_t reference : {2u, 1u, 3u}) {
                          o.WriteBoolean(0);
                          o.WriteUnsignedInteger(1);
                          o.WriteUnsignedInteger(reference);
                      }
                  }),
                  5000);
    RkStep owner;
    // All entities of this test are read from one stream, one after the other, because the table
    // that the references point into belongs to that stream. The owner has to come first, as it
    // fills the table.
    ASSERT_EQ(owner.Deserialize(reader.stream), 1u);
    EXPECT_EQ(reader.stream.GetSharedAdditionalDataCount(), 2u);
    const RkgAdditionalData* kept = owner.GetAdditionalDataList()->data[1].GetPointer();

    // The words follow the order of the references in the stream: 2 gives 42, then 1 gives 41.
    for (const std::uint32_t word : {42u, 41u}) {
        RkStep sharer;
        ASSERT_EQ(sharer.Deserialize(reader.stream), 1u);
        const RkgAdditionalDataList* list = sharer.GetAdditionalDataList();
        ASSERT_NE(list, nullptr);
        ASSERT_EQ(list->size, 1u);
        EXPECT_EQ(WordOf(list->data[0].GetPointer()), word);
        // A clone: the entity owns its own entry.
        EXPECT_NE(list->data[0].GetPointer(), kept);
        EXPECT_NE(list->data[0].GetPointer(), owner.GetAdditionalDataList()->data[0].GetPointer());
    }
    // Past the table of two: the list is dropped, the stream damaged.
    RkStep beyond;
    EXPECT_EQ(beyond.Deserialize(reader.stream), 0u);
    EXPECT_EQ(reader.Status(), 1u);
    EXPECT_EQ(beyond.GetAdditionalDataList(), nullptr);
}

TEST(RkNativeBaseBlockTest, NullEntriesAreSkippedButKeepTheirPlaceInTheTable) {
    const auto entry = WordEntry(9, 42, 1);
    // The table holds a null in its first place and the real entry in its second. Reference 2
    // finds the entry, which it could not if the null took no place, since the table would then
    // end at 1. Reference 1 names the null itself and fails the read with status 1.
    const struct {
        std::uint32_t reference;
        std::uint32_t answer;
    } rows[] = {{2, 1}, {1, 0}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.reference);
        Reader reader(PlainBits([&](RkgSerialization& o) {
                          o.WriteBoolean(0);
                          o.WriteUnsignedInteger(2);
                          o.WriteUnsignedInteger(0);
                          // Type id 0 is a null entry in full: no content follows it, and the next
                          // integer is already the reference of the second entry.
                          o.WriteTypeId(0);
                          o.WriteUnsignedInteger(0);
                          entry->Serialize(o);
                          o.WriteBoolean(0);
                          o.WriteUnsignedInteger(1);
                          o.WriteUnsignedInteger(row.reference);
                      }),
                      5000);
        RkStep owner;
        ASSERT_EQ(owner.Deserialize(reader.stream), 1u);
        // The entity's list and the stream's table differ in length here: the null is left out of
        // the list, giving 1, but is counted in the table, giving 2.
        ASSERT_EQ(owner.GetAdditionalDataList()->size, 1u);
        EXPECT_EQ(reader.stream.GetSharedAdditionalDataCount(), 2u);
        RkStep sharer;
        EXPECT_EQ(sharer.Deserialize(reader.stream), row.answer);
        EXPECT_EQ(reader.Status(), row.answer == 1 ? 0u : 1u);
    }
}

TEST(RkNativeBaseBlockTest, ReferencableEntitiesCarryThePrcBaseContentFrom6300) {
    for (const std::uint32_t version : {6299u, 6300u, 7031u, 8227u}) {
        SCOPED_TRACE(version);
        RkgCountedPtr<RkProductOccurence> occurrence(new RkProductOccurence());
        occurrence->SetSpecificBaseData(NamedRecord(u"Wheel"));
        occurrence->AddAdditionalData(WordEntry(7, 41, 1).GetPointer());
        const Bytes bytes = BlockOf(*occurrence, version);
        Writer writer(version);
        // The qualified call names the RkStep function itself, whatever the occurrence overrides,
        // and gives the PRC base content to compare the block with: different bytes at 6299, the
        // same ones from 6300.
        const Bytes prc = writer.Write([&](RkSerialization& s) { occurrence->RkStep::WriteBaseContent(s); });
        if (version < 6300) {
            EXPECT_NE(bytes, prc);
            // The native block opens with has-record.
            PlainReader decoded(bytes, version);
            std::uint32_t hasRecord = 0;
            ASSERT_EQ(decoded.stream.ReadBoolean(hasRecord), 1u);
            EXPECT_EQ(hasRecord, 1u);
        } else {
            EXPECT_EQ(bytes, prc);
        }
        if (version >= 6300 && version < 7031) {
            continue;  // graphics are read in a form of their own there
        }
        Reader reader(bytes, version);
        RkgCountedPtr<RkProductOccurence> read(new RkProductOccurence());
        // The bytes hold just the base block, so the read is limited to the RkStep part; a read of
        // the whole occurrence would expect more than was written.
        ASSERT_EQ(read->RkStep::Deserialize(reader.stream), 1u);
        EXPECT_EQ(read->GetNameCopy(), RkString(u"Wheel"));
        // The native block carries the persistent identifier and every
        // persistent entry, the PRC base content the unique identifier and
        // attributes only.
        const RkIdentifierTriple& ids = read->GetSpecificBaseData()->Identifiers();
        EXPECT_EQ(version < 6300 ? ids.CadPersistentIdentifier : ids.PrcUniqueIdentifier, version < 6300 ? 12u : 13u);
        // Two conditions are compared: a list must exist below 6300 and must be missing from there
        // on, although the entry written was persistent.
        EXPECT_EQ(read->GetAdditionalDataList() != nullptr, version < 6300);
        EXPECT_EQ(BlockOf(*read, version), bytes);
    }
}

TEST(RkNativeBaseBlockTest, PrcBaseTakesNameIdentifiersAndAttributesOfAnOldBlock) {
    RkStep step;
    step.SetSpecificBaseData(NamedRecord(u"Visible parts"));
    step.AddAdditionalData(WordEntry(7, 41, 1).GetPointer());
    const Bytes bytes = BlockOf(step, 6299);

    Reader reader(bytes, 6299);
    RkgCountedPtr<RkFilter> filter(new RkFilter());
    // The block was written by a plain RkStep and is read into another class, which offers the
    // name and the identifiers on the object itself and not through a specific base data record.
    ASSERT_EQ(filter->DeserializeStepData(reader.stream), 1u);
    EXPECT_EQ(RkString(filter->GetName()), RkString(u"Visible parts"));
    // The persistent identifier is the one the block carries at 6299.
    EXPECT_EQ(filter->Identifiers().CadIdentifier, 0u);
    EXPECT_EQ(filter->Identifiers().CadPersistentIdentifier, 12u);
    ASSERT_NE(filter->GetAdditionalDataList(), nullptr);
    EXPECT_EQ(WordOf(filter->GetAdditionalDataList()->data[0].GetPointer()), 41u);

    // From 6300 the form does not exist: nothing is read or taken over.
    Reader current(bytes, 6300);
    RkgCountedPtr<RkFilter> untouched(new RkFilter());
    EXPECT_EQ(untouched->DeserializeStepData(current.stream), 0u);
    EXPECT_EQ(current.Status(), 1u);
    EXPECT_EQ(untouched->GetName(), nullptr);
    EXPECT_EQ(untouched->GetAdditionalDataList(), nullptr);
}

TEST(RkNativeBaseBlockTest, OldStreamsNumberWrittenAndReadEntitiesForReferences) {
    RkgCountedPtr<RkCurve> first(new RkCurve());
    RkgCountedPtr<RkCurve> second(new RkCurve());
    RkgCountedPtr<RkStep> plain(new RkStep());
    for (const std::uint32_t version : {5000u, 6300u}) {
        SCOPED_TRACE(version);
        Writer writer(version);
        // Only second and plain are registered, since these are the two whose index is asked for
        // later. The curve first is written without being registered and still takes a number,
        // which is why second ends up with 1 and not 0. Registration comes before PrepareIndices,
        // and both come before the write.
        writer.context.AddReferencedObject(second.GetPointer());
        writer.context.AddReferencedObject(plain.GetPointer());
        writer.context.EntityTable().PrepareIndices();
        const Bytes bytes = writer.Write([&](RkSerialization& s) {
            first->SerializeStepData(s);
            plain->SerializeStepData(s);
            second->SerializeStepData(s);
        });
        if (version < 6300) {
            // The curve before counts; the plain entity, which the reader
            // does not record, gets no index: the counter's value names the
            // next curve.
            EXPECT_EQ(writer.context.FindWriteIndex(second.GetPointer()), 1);
            EXPECT_EQ(writer.context.FindWriteIndex(plain.GetPointer()), -1);
        } else {
            EXPECT_EQ(writer.context.FindWriteIndex(second.GetPointer()), -1);
        }
        if (version >= 6300) {
            continue;
        }
        // With tracking off the reader's table stays empty; with tracking on it holds the two
        // curves, and the plain entity between them takes no place.
        for (const std::uint8_t tracking : {0, 1}) {
            Reader reader(bytes, version);
            reader.context.EntityTable().KeepEntities = tracking;
            RkgCountedPtr<RkCurve> a(new RkCurve());
            RkgCountedPtr<RkStep> b(new RkStep());
            RkgCountedPtr<RkCurve> c(new RkCurve());
            // The three reads follow the order of the three writes. The curves are read through
            // RkStep::Deserialize because only their base block was written.
            ASSERT_EQ(a->RkStep::Deserialize(reader.stream), 1u);
            ASSERT_EQ(b->Deserialize(reader.stream), 1u);
            ASSERT_EQ(c->RkStep::Deserialize(reader.stream), 1u);
            const ReadEntityTable& table = reader.context.EntityTable();
            ASSERT_EQ(table.GetEntityCount(), tracking != 0 ? 2u : 0u);
            if (tracking != 0) {
                // Index 1 is what FindWriteIndex gave for second on the writing side, and on the
                // reading side it leads to the counterpart of second. Writer and reader must count
                // the same entities for this to hold.
                EXPECT_EQ(table.GetEntityAtIndex(1), c.GetPointer());
            }
        }
    }
}

TEST(RkNativeBaseBlockTest, CutBlocksFailWithAStatus) {
    RkStep step;
    step.SetSpecificBaseData(NamedRecord(u"Bracket"));
    step.AddAdditionalData(WordEntry(7, 41, 1).GetPointer());
    step.AddAdditionalData(WordEntry(9, 42, 1).GetPointer());
    for (const std::uint32_t version : {5000u, 8227u}) {
        const Bytes bytes = BlockOf(step, version);
        // The cut runs from 0 to one byte less than the whole, so each proper prefix of the block
        // is tried. A prefix that read successfully would mean that the reader had ignored missing
        // data.
        for (std::size_t cut = 0; cut < bytes.size(); ++cut) {
            SCOPED_TRACE(cut);
            Reader reader(Bytes(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(cut)), version);
            RkStep read;
            EXPECT_EQ(read.Deserialize(reader.stream), 0u);
            EXPECT_NE(reader.Status(), 0u);
            // No part of a list may remain, even where the cut comes after the first entry was
            // complete.
            EXPECT_EQ(read.GetAdditionalDataList(), nullptr);
        }
    }
}

TEST(RkNativeBaseBlockTest, AHugeEntryCountInAShortStreamFailsBeforeAllocating) {
    Reader reader(PlainBits([](RkgSerialization& o) {
                      o.WriteBoolean(0);
                      // The count announces 1,073,741,824 entries and a single integer follows.
                      // With pointers of eight bytes, a list of that length alone would take 8
                      // GiB.
                      o.WriteUnsignedInteger(0x40000000u);
                      o.WriteUnsignedInteger(0);
                  }),
                  5000);
    RkStep read;
    EXPECT_EQ(read.Deserialize(reader.stream), 0u);
    EXPECT_EQ(reader.Status(), 1u);
}

using NativeBaseBlockPreparation = palvex::test::SessionTest;

TEST_F(NativeBaseBlockPreparation, TheRecordsLineStyleIsRegisteredInBothForms) {
    // The entity refers to the style by its index in the session's table, so the test needs the
    // session that the fixture provides.
    const std::uint16_t style = palvex::detail::RequireSession().LineStyles().FindOrAdd(RkCategory1LineStyle(), nullptr);
    // The native block (an RkStep, or an occurrence below 6300) and the PRC
    // base content of an occurrence from 6300 both write the style's index.
    const struct {
        std::uint32_t version;
        bool occurrence;
    } rows[] = {{5000, false}, {8227, false}, {5000, true}, {6300, true}};
    for (const auto& row : rows) {
        SCOPED_TRACE(::testing::Message() << row.version << (row.occurrence ? " occurrence" : " step"));
        RkgCountedPtr<RkStep> entity(row.occurrence ? new RkProductOccurence() : new RkStep());
        entity->SetSpecificBaseData(new RkSpecificBaseData());
        entity->GetSpecificBaseData()->SetLineStyleIndex(style);
        Writer writer(row.version);
        entity->RkStep::PrepareSerialize(writer.context);
        const WriteGraphicsTables& tables = writer.context.GraphicsTables();
        EXPECT_EQ(tables.LineStyles().Count(), 1u);
        // The remap is indexed by the session's style index, so it has to be longer than that
        // index before the next line may read it. The value found there is the position in the
        // written table, 0 for its only style.
        ASSERT_GT(tables.LineStyleRemap().size, style);
        EXPECT_EQ(tables.LineStyleRemap().data[style], 0u);
    }
}
