// The native records of the additional-data entries: pointer attributes,
// has-attribute markers and modeller-attribute arrays in the single-value
// form of each version.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <iterator>
#include <vector>

#include "serialization/SerializationTestSupport.h"
#include "base/attributes/RkArrayOfModellerAttributes.h"
#include "base/RkCyclicReferenceFathers.h"
#include "base/attributes/RkPHasAttribute.h"
#include "base/attributes/RkPointerAttribute.h"
#include "base/RkStep.h"
#include "geometry/RkBrepModel.h"
#include "legacy/brep/RkOldSurface.h"
#include "geometry/RkCurve.h"
#include "geometry/RkPoint.h"
#include "model/RkProductOccurence.h"
#include "rkgeom/core/RkgAdditionalDataBaseTypes.h"
#include "rkgeom/curves/RkgLine.h"
#include "streaming/RkDeserialization.h"
#include "streaming/RkSerialization.h"
#include "support/PrcEntityStreams.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
using Writer = palvex::test::PrcEntityWriter;
using Reader = palvex::test::PrcEntityReader;
using Write = std::function<void(RkSerialization&)>;

// Tests call this twice at one version, once with the real serializer and once with primitive
// writes spelling out the expected fields, and compare the bytes. Each call has its own writer, so
// no state of the first can affect the second.
Bytes Written(std::uint32_t version, const Write& write) {
    Writer writer(version);
    return writer.Write(write);
}

// Type id, key and the two flags of an entry.
void EntryHead(RkSerialization& s, std::uint32_t type, std::uint32_t key, std::uint8_t flag1, std::uint8_t flag2) {
    // The order is part of the record: type id, key, then the two flags. The fields go through the
    // stream's own calls, so they take the encoding of the stream's version.
    s.WriteTypeId(type);
    s.WriteUnsignedInteger(key);
    s.WriteCharacter(flag1);
    s.WriteCharacter(flag2);
}

// The array head of one attribute, then the attribute's title as text.
void ArrayWithTextTitle(RkSerialization& s, const char16_t* title) {
    // Leaves the stream just after the title, so the caller must add the attribute's value. The 1
    // written next is the number of attributes.
    EntryHead(s, 1001002, 11000, 1, 1);
    s.WriteUnsignedInteger(1);
    // From 5084 on, a Bool tells whether the title is an id; 0 means text. Below that there is no
    // such Bool, and writing one would shift every field after it.
    if (s.GetVersion() >= 5084) {
        s.WriteBool(0);
    }
    s.WriteString(RkString(title));
}

// For entries that must read cleanly. The checks here do not stop the test, so the entry may still
// be null after a failure and callers assert on their cast.
RkgCountedPtr<RkgAdditionalData> ReadEntry(Reader& reader) {
    RkgCountedPtr<RkgAdditionalData> entry;
    EXPECT_EQ(reader.stream.ReadAdditionalData(entry), 1u);
    EXPECT_EQ(reader.Status(), 0u);
    return entry;
}

// Writes an array holding one copy of the attribute.
Write ArrayOf(const RkModellerAttribute& attribute) {
    // The attribute is captured by value, so the returned function can be kept in a table and run
    // later. The array is built anew for each write.
    return [attribute](RkSerialization& s) {
        RkArrayOfModellerAttributes array;
        array.attributes.Append(attribute);
        array.Serialize(s);
    };
}

}  // namespace

TEST(RkNativeAttributesTest, PointerAttributesWriteOnlyEntitiesTheFactoryReadsBack) {
    // Null, an entity that is no representation item, and items without a
    // native record of their own (a point set, a B-rep model) travel as
    // "nothing".
    const std::function<RkgCountedObject*()> targets[] = {
        [] { return nullptr; },
        [] { return new RkProductOccurence(); },
        [] { return new RkPointSet(); },
        [] { return new RkBrepModel(); },
        // A legacy plane answers the untrimmed surface's id, which the
        // factory reads, but has no record of its own.
        [] { return new RkOldPlane(); },
    };
    for (const std::uint32_t version : {5000u, 8227u}) {
        for (std::size_t t = 0; t < std::size(targets); ++t) {
            SCOPED_TRACE(::testing::Message() << version << " target " << t);
            // The target is made anew for each pass by its function, because the attribute takes
            // hold of the object it is given.
            RkgCountedPtr<RkPointerAttribute> attribute(new RkPointerAttribute(10000, targets[t](), 1, 1));
            const Bytes bytes = Written(version, [&](RkSerialization& s) { attribute->Serialize(s); });
            // Every target gives the same bytes: the entry head and a false Boolean, with no trace
            // of the entity's type.
            EXPECT_EQ(bytes, Written(version, [](RkSerialization& s) {
                          EntryHead(s, 1000042, 10000, 1, 1);
                          s.WriteBoolean(0);
                      }));
            Reader reader(bytes, version);
            const auto entry = ReadEntry(reader);
            const auto* read = dynamic_cast<const RkPointerAttribute*>(entry.GetPointer());
            ASSERT_NE(read, nullptr);
            // Only the entity is lost. The entry itself survives with its key and flags, so a
            // reader sees a pointer attribute that holds null.
            EXPECT_EQ(read->GetValue(), nullptr);
            EXPECT_EQ(read->GetKey(), 10000u);
            EXPECT_EQ(read->GetFlag2(), 1u);
        }
    }
}

// The entity left out (an item without a native record) and the entity
// written whole (a curve, read back through the native factory) both leave
// the next entry of the list intact.
TEST(RkNativeAttributesTest, AnEntityLeftOutKeepsTheNextEntryIntact) {
    const struct {
        const char* what;
        std::function<RkgCountedObject*()> entity;
        bool readBack;
    } rows[] = {
        {"point set: left out", [] { return new RkPointSet(); }, false},
        {"curve: written whole",
         [] { return new RkCurve(new RkgLine(Point3(1, 2, 3), Point3(0, 0, 1))); }, true},
    };
    for (const std::uint32_t version : {5000u, 8227u}) {
        for (const auto& row : rows) {
            SCOPED_TRACE(::testing::Message() << version << " " << row.what);
            RkStep step;
            // The pointer entry has to come first: if its write left stray bytes, or its read
            // stopped short, the entry behind it would not come back with key 7 and the word 42.
            step.AddAdditionalData(new RkPointerAttribute(10000, row.entity(), 1, 1));
            auto* words = new RkgAdditionalDataBaseTypes(7, 1, 1);
            words->words.Append(42);
            step.AddAdditionalData(words);
            Writer writer(version);
            // The step's data is written without a leading type id, so it is read into an existing
            // step and not through the factory. The factory is needed only for the curve inside
            // the first entry.
            Reader reader(writer.Write([&](RkSerialization& s) { step.SerializeStepData(s); }), version);
            RkStep read;
            ASSERT_EQ(read.Deserialize(reader.stream), 1u);
            const RkgAdditionalDataList* list = read.GetAdditionalDataList();
            ASSERT_NE(list, nullptr);
            // Two entries even when the point set was left out: the list keeps the emptied
            // attribute, so positions do not move.
            ASSERT_EQ(list->size, 2u);
            const RkgCountedObject* value = static_cast<const RkPointerAttribute*>(list->data[0].GetPointer())->GetValue();
            if (row.readBack) {
                const auto* curve = dynamic_cast<const RkCurve*>(value);
                ASSERT_NE(curve, nullptr);
                ASSERT_NE(curve->GetCurve(), nullptr);
                // The type check comes before the static_cast to RkgLine, which does no check of
                // its own.
                ASSERT_TRUE(curve->GetCurve()->IsOfType(RkgTypeLine));
                const Point3 origin = static_cast<const RkgLine*>(curve->GetCurve())->GetOrigin();
                // The line was made with origin (1, 2, 3), so a misplaced read of the coordinates
                // would show in the first or the last of them.
                EXPECT_EQ(origin.x, 1.0);
                EXPECT_EQ(origin.z, 3.0);
            } else {
                EXPECT_EQ(value, nullptr);
            }
            const auto* second = dynamic_cast<const RkgAdditionalDataBaseTypes*>(list->data[1].GetPointer());
            ASSERT_NE(second, nullptr);
            ASSERT_EQ(second->words.size, 1u);
            EXPECT_EQ(second->words.data[0], 42u);
        }
    }
}

TEST(RkNativeAttributesTest, PresentPointerEntitiesComeFromTheNativeFactory) {
    // The answer is the expected return value of the read; the status and the trace checked below
    // follow from it.
    const struct {
        std::uint32_t typeId;
        std::uint32_t answer;
    } rows[] = {
        {0, 1},        // an empty record: present, holding nothing
        {1000065, 0},  // a class the factory does not create
        {77, 0},
    };
    for (const std::uint32_t version : {5000u, 8227u}) {
        for (const auto& row : rows) {
            SCOPED_TRACE(::testing::Message() << version << " type " << row.typeId);
            Reader reader(Written(version,
                                  [&](RkSerialization& s) {
                                      // The stream says an entity is present and then ends after
                                      // its type id. Type 0 needs nothing more, so that read
                                      // succeeds; the other two must fail on the id itself.
                                      EntryHead(s, 1000042, 10000, 1, 1);
                                      s.WriteBoolean(1);
                                      s.WriteTypeId(row.typeId);
                                  }),
                          version);
            const std::uint64_t traces = palvex::detail::LastReadError().count;
            RkgCountedPtr<RkgAdditionalData> entry;
            EXPECT_EQ(reader.stream.ReadAdditionalData(entry), row.answer);
            // The failure must reach the stream's status as well as the return value, so that a
            // caller checking either one notices it.
            EXPECT_EQ(reader.Status(), row.answer == 1 ? 0u : 1u);
            // A trace is left exactly when the read fails; the empty record must not add one.
            EXPECT_EQ(palvex::detail::LastReadError().count > traces, row.answer == 0);
            if (row.answer == 1) {
                ASSERT_NE(entry.GetPointer(), nullptr);
                EXPECT_EQ(static_cast<const RkPointerAttribute*>(entry.GetPointer())->GetValue(), nullptr);
            }
        }
    }
}

TEST(RkNativeAttributesTest, AnObsoleteFathersRecordIsHeldButNotKeptForWriting) {
    // The stream is put together from primitive writes: a pointer attribute marked present, then
    // the fathers record with all its fields false or zero.
    Reader reader(Written(3000,
                          [](RkSerialization& s) {
                              // Both flags are written as 1. The second must come back as 0, which
                              // is how the reader marks the entry as not to be written again.
                              EntryHead(s, 1000042, 10000, 1, 1);
                              s.WriteBoolean(1);
                              s.WriteTypeId(1000610);
                              s.WriteBoolean(0);
                              s.WriteUnsignedInteger(0);
                              s.WriteBoolean(0);
                              s.WriteUnsignedInteger(0);
                          }),
                  3000);
    const auto entry = ReadEntry(reader);
    const auto* read = dynamic_cast<const RkPointerAttribute*>(entry.GetPointer());
    ASSERT_NE(read, nullptr);
    // The obsolete record is still created and held by the attribute, so it can be reached after
    // the read.
    EXPECT_NE(dynamic_cast<RkArrayOfCyclicReferenceFathers*>(read->GetValue()), nullptr);
    EXPECT_EQ(read->GetFlag2(), 0u);
}

TEST(RkNativeAttributesTest, HasAttributeMarkersTravelAsAFlagAndReadBack) {
    for (const std::uint32_t version : {5000u, 8227u}) {
        SCOPED_TRACE(version);
        RkStep step;
        step.AddAdditionalData(new RkPHasAttribute(10001, nullptr, 1, 1));
        Writer writer(version);
        const Bytes bytes = writer.Write([&](RkSerialization& s) { step.SerializeStepData(s); });
        // Below 6300 an extra integer, 0 here, stands between the entry count and the entry's
        // head. At 5000 the expected bytes contain it; at 8227 the head follows the count at once.
        const std::uint32_t shared = version < 6300 ? 1 : 0;
        EXPECT_EQ(bytes, Written(version, [&](RkSerialization& s) {
                      s.WriteBoolean(0);
                      s.WriteUnsignedInteger(1);
                      if (shared != 0) {
                          s.WriteUnsignedInteger(0);
                      }
                      EntryHead(s, 1001003, 10001, 1, 1);
                      // The marker was made with a null pointer, and all that travels of it after
                      // the head is this false Boolean.
                      s.WriteBoolean(0);
                  }));
        Reader reader(bytes, version);
        RkStep read;
        ASSERT_EQ(read.Deserialize(reader.stream), 1u);
        const RkgAdditionalDataList* list = read.GetAdditionalDataList();
        ASSERT_NE(list, nullptr);
        ASSERT_EQ(list->size, 1u);
        // The type is asked of the entry itself, so an entry of another class under the same key
        // would not pass.
        EXPECT_TRUE(list->data[0]->IsOfType(1001003));
        EXPECT_EQ(list->data[0]->GetKey(), 10001u);
    }
}

TEST(RkNativeAttributesTest, ModellerAttributesTravelInTheSingleValueFormOfEachVersion) {
    // A null value and an empty string are kept apart: both make a text value, but only the empty
    // string is written as present.
    const auto text = [](const char* value) {
        RkModellerAttribute attribute;
        attribute.SetTitle(RkString(u"Note"));
        attribute.AddTextValue(value);
        return attribute;
    };
    // Appends a value as its constructor leaves it, which makes an attribute that has one value
    // but no value type.
    const auto untyped = [] {
        RkModellerAttribute attribute;
        attribute.SetTitle(RkString(u"Note"));
        attribute.values.Append(RkSingleModellerAttribute());
        return attribute;
    };
    // The tail holds the expected fields after the title. Code numbers depend on the version: 4
    // means a text at 8227, but at 6299 it means no value, and a text there is 5.
    const struct {
        const char* name;
        std::uint32_t version;
        RkModellerAttribute attribute;
        std::function<void(RkSerialization&)> tail;
    } rows[] = {
        {"empty text", 8227, text(""),
         [](RkSerialization& s) {
             // Text code, present, length 0, and no characters after it.
             s.WriteInteger(4);
             s.WriteBoolean(1);
             s.WriteInteger(0);
         }},
        {"no text", 8227, text(nullptr),
         [](RkSerialization& s) {
             // A null text stops after the false Boolean; no length is written.
             s.WriteInteger(4);
             s.WriteBoolean(0);
         }},
        {"old text code", 6299, text("ab"),
         [](RkSerialization& s) {
             // The length 2 counts just the two characters that follow; no terminator is written.
             s.WriteInteger(5);
             s.WriteBoolean(1);
             s.WriteInteger(2);
             s.WriteCharacter('a');
             s.WriteCharacter('b');
         }},
        {"old code without value", 6299, untyped(), [](RkSerialization& s) { s.WriteInteger(4); }},
        {"type 0", 8227, untyped(), [](RkSerialization& s) { s.WriteInteger(0); }},
        {"old title", 5083, text("x"),
         [](RkSerialization& s) {
             // At 5083 the text has the old code 5, and the title before it goes without the Bool
             // that 5084 introduced.
             s.WriteInteger(5);
             s.WriteBoolean(1);
             s.WriteInteger(1);
             s.WriteCharacter('x');
         }},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        RkgCountedPtr<RkArrayOfModellerAttributes> array(new RkArrayOfModellerAttributes());
        array->attributes.Append(row.attribute);
        const Bytes bytes = Written(row.version, [&](RkSerialization& s) { array->Serialize(s); });
        EXPECT_EQ(bytes, Written(row.version, [&](RkSerialization& s) {
                      ArrayWithTextTitle(s, u"Note");
                      row.tail(s);
                  }));
        Reader reader(bytes, row.version);
        const auto entry = ReadEntry(reader);
        const auto* read = dynamic_cast<const RkArrayOfModellerAttributes*>(entry.GetPointer());
        ASSERT_NE(read, nullptr);
        ASSERT_EQ(read->attributes.size, 1u);
        // The whole attribute is compared, so the row with the null text must not come back as an
        // empty one.
        EXPECT_EQ(read->attributes.data[0], row.attribute);
        // Writing what was read must give the same bytes again, which shows that the reader lost
        // nothing the format carries.
        EXPECT_EQ(Written(row.version, [&](RkSerialization& s) { read->Serialize(s); }), bytes);
    }
}

TEST(RkNativeAttributesTest, ReadValuesFollowTheWritersForms) {
    // Several values keep only the title (one value of type 0 read back);
    // an id title of an old stream travels as an empty text; a time below
    // 6300 reads back rounded down to six seconds; old code 7 is a text.
    RkModellerAttribute several;
    several.SetTitleId(3);
    // Two values are added on purpose: the single-value form has no room for both, so neither is
    // written.
    several.AddIntegerValue(1);
    several.AddIntegerValue(2);
    RkModellerAttribute time;
    time.SetTitle(RkString(u"Date"));
    time.AddTimeValue(1000000);
    const struct {
        const char* name;
        std::uint32_t version;
        std::function<void(RkSerialization&)> write;
        std::function<void(const RkModellerAttribute&)> check;
    } rows[] = {
        {"several values", 8227,
         ArrayOf(several),
         [](const RkModellerAttribute& a) {
             // The title id 3 survives, while the values 1 and 2 are replaced by a single value of
             // type 0.
             EXPECT_TRUE(a.IsTitleId());
             EXPECT_EQ(a.GetTitleId(), 3u);
             ASSERT_EQ(a.values.size, 1u);
             EXPECT_EQ(a.values.data[0].AttributeType(), 0u);
         }},
        {"time at 6299", 6299,
         ArrayOf(time),
         [](const RkModellerAttribute& a) {
             ASSERT_EQ(a.values.size, 1u);
             EXPECT_EQ(a.values.data[0].AttributeType(), 3u);
             // 1000000 divided by 6 is 166666 with 4 left over, and 166666 times 6 is 999996.
             EXPECT_EQ(a.values.data[0].value.word, 999996u);
         }},
        {"time at 6300", 6300,
         ArrayOf(time),
         [](const RkModellerAttribute& a) {
             ASSERT_EQ(a.values.size, 1u);
             // At 6300 the same time comes back to the second, so 6299 and 6300 lie on either side
             // of the change.
             EXPECT_EQ(a.values.data[0].value.word, 1000000u);
         }},
        {"old code 7", 6299,
         [](RkSerialization& s) {
             // This stream is made by hand because the writer gives a text the code 5 at this
             // version; only the reader has to know 7.
             ArrayWithTextTitle(s, u"Note");
             s.WriteInteger(7);
             s.WriteBoolean(1);
             s.WriteInteger(1);
             s.WriteCharacter('z');
         },
         [](const RkModellerAttribute& a) {
             ASSERT_EQ(a.values.size, 1u);
             // The old code 7 becomes type 4, the type that a text has in memory whatever code it
             // was stored under.
             EXPECT_EQ(a.values.data[0].AttributeType(), 4u);
             EXPECT_STREQ(a.values.data[0].value.text, "z");
         }},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        Reader reader(Written(row.version, row.write), row.version);
        const auto entry = ReadEntry(reader);
        const auto* read = dynamic_cast<const RkArrayOfModellerAttributes*>(entry.GetPointer());
        ASSERT_NE(read, nullptr);
        ASSERT_EQ(read->attributes.size, 1u);
        // The check runs on the only attribute of the array, whose count has just been asserted.
        row.check(read->attributes.data[0]);
    }
}

TEST(RkNativeAttributesTest, TitleIdsOfOldStreamsTravelAsAnEmptyText) {
    RkModellerAttribute attribute;
    // No value is added, so the title is all that the attribute holds.
    attribute.SetTitleId(3);
    RkArrayOfModellerAttributes array;
    array.attributes.Append(attribute);
    // The two versions lie on either side of the change in the title's form.
    for (const std::uint32_t version : {5083u, 5084u}) {
        SCOPED_TRACE(version);
        EXPECT_EQ(Written(version, [&](RkSerialization& s) { array.Serialize(s); }),
                  Written(version, [&](RkSerialization& s) {
                      EntryHead(s, 1001002, 11000, 1, 1);
                      s.WriteUnsignedInteger(1);
                      // At 5083 there is no way to mark an id, so the 3 is lost and an empty text
                      // takes its place. At 5084 a true Bool announces the id and the 3 follows
                      // it.
                      if (version < 5084) {
                          s.WriteString(RkString(u""));
                      } else {
                          s.WriteBool(1);
                          s.WriteInteger(3);
                      }
                      // Both versions are below 6300, where code 4 stands for an attribute without
                      // a value.
                      s.WriteInteger(4);
                  }));
    }
}

TEST(RkNativeAttributesTest, DamagedArraysFailWithAStatus) {
    const struct {
        const char* name;
        std::function<void(RkSerialization&)> write;
        bool traced;
        // Defaults to true, so only the row whose exact status is left open has to set it.
        bool checked = true;
    } rows[] = {
        {"negative text length",
         [](RkSerialization& s) {
             ArrayWithTextTitle(s, u"Note");
             s.WriteInteger(4);
             s.WriteBoolean(1);
             // A length below zero must be refused before it is used as a size.
             s.WriteInteger(-1);
         },
         true},
        {"text longer than the stream",
         [](RkSerialization& s) {
             ArrayWithTextTitle(s, u"Note");
             s.WriteInteger(4);
             s.WriteBoolean(1);
             // The length is a valid positive number, but no characters follow it; the read has to
             // fail on what the stream really holds.
             s.WriteInteger(0x7FFFFFFE);
         },
         true},
        {"count of 2^30",
         [](RkSerialization& s) {
             EntryHead(s, 1001002, 11000, 1, 1);
             // The count promises 1073741824 attributes while the stream ends right here. The read
             // must answer 0 and set status 1.
             s.WriteUnsignedInteger(0x40000000u);
         },
         false},
        {"cut value",
         [](RkSerialization& s) {
             ArrayWithTextTitle(s, u"Note");
             // An integer code with no integer after it, so the value itself is what runs past the
             // end.
             s.WriteInteger(2);
         },
         false, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        Reader reader(Written(8227, row.write), 8227);
        // Taken before the read, because the counter keeps its total from earlier rows.
        const std::uint64_t traces = palvex::detail::LastReadError().count;
        RkgCountedPtr<RkgAdditionalData> entry;
        EXPECT_EQ(reader.stream.ReadAdditionalData(entry), 0u);
        // A cut stream may report the end of the data instead.
        if (row.checked) {
            EXPECT_EQ(reader.Status(), 1u);
        } else {
            EXPECT_NE(reader.Status(), 0u);
        }
        // Rows with false here make no claim either way; a trace in them is not an error.
        if (row.traced) {
            EXPECT_GT(palvex::detail::LastReadError().count, traces);
        }
    }
}
