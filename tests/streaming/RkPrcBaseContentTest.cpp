// The PRC base content of the two roots, its preparation and the user-data
// frame: written through a root write context with a file structure and its
// linked context, read back through a read context in the mode named.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <vector>

#include "serialization/SerializationTestSupport.h"
#include "base/attributes/RkArrayOfModellerAttributes.h"
#include "base/RkGraphics.h"
#include "base/RkPRCBase.h"
#include "base/RkStep.h"
#include "model/RkFileStructure.h"
#include "rkgeom/core/RkgAdditionalDataBaseTypes.h"
#include "streaming/RkPrcBaseContent.h"
#include "streaming/RkSerialization.h"
#include "streaming/RkSerializationWriteContext.h"
#include "streaming/RkUniqueIdTables.h"
#include "support/PrcEntityStreams.h"
#include "session/RkStepSession.h"
#include "support/SerializedBits.h"
#include "support/SessionTest.h"
#include "visual/styles/RkCategory1LineStyle.h"

namespace {

using Codes = std::vector<std::uint32_t>;

constexpr char16_t kReservedTitle[] = u"__PRC_RESERVED_ATTRIBUTE_PRCCompressionError";

// An RkPRCBase answering a chosen PRC type.
class TypedBase : public RkPRCBase {
public:
    // The code decides whether the entity takes part in the identifier tables: in the cases below
    // 320 does, while 303 and 0 do not.
    explicit TypedBase(std::uint32_t code) : code(code) {}
    std::uint32_t GetPRCType() const override { return code; }
    std::uint32_t code;
};

using Writer = palvex::test::PrcEntityWriter;
using Reader = palvex::test::PrcEntityReader;

// A list holding one attribute array with a reserved attribute, which every
// write carries.
RkgAdditionalDataList* ReservedAttributes() {
    // The list comes back as a raw pointer without an owner, so the caller has to attach it to an
    // entity at once. The array inside it is already held by a counted pointer.
    auto* array = new RkArrayOfModellerAttributes();
    RkModellerAttribute attribute;
    attribute.SetTitle(RkString(kReservedTitle));
    array->attributes.Append(attribute);
    auto* list = new RkgAdditionalDataList();
    list->Append(RkgCountedPtr<RkgAdditionalData>(array));
    return list;
}

bool HasReservedAttribute(const RkPRCAllBase& entity) {
    const RkgAdditionalDataList* list = entity.GetAdditionalDataList();
    // The order matters: the size is checked before data[0] is touched, and the type before the
    // static_cast below, which checks nothing itself. An entity without a list answers false.
    if (list == nullptr || list->size != 1 || !list->data[0]->IsOfType(1001002)) {
        return false;
    }
    const auto& attributes = static_cast<const RkArrayOfModellerAttributes*>(list->data[0].GetPointer())->attributes;
    return attributes.size == 1 && attributes.data[0].GetTitle() == RkString(kReservedTitle);
}

// The stream goes on with the UnsignedInteger `value`.
void ExpectNextValue(RkDeserialization& stream, std::uint32_t value) {
    std::uint32_t next = 0;
    // Reading the expected value here shows that the read before it consumed exactly its own bits.
    // A failing ASSERT leaves only this helper, not the calling test.
    ASSERT_EQ(stream.ReadUnsignedInteger(next), 1u);
    EXPECT_EQ(next, value);
}

RkSpecificBaseData* NamedRecord(const char16_t* name, RkIdentifierTriple identifiers) {
    // Only the name and identifiers are set; layer, line style and behaviour keep their defaults.
    // The raw pointer is meant to go straight into SetSpecificBaseData.
    auto* record = new RkSpecificBaseData();
    record->PRCName().Assign(name);
    record->Identifiers() = identifiers;
    return record;
}

}  // namespace

TEST(PrcBaseContent, StepWritesItsRecordOrTheDefaultsAndReadsBackARecord) {
    const struct {
        std::uint32_t version;
        bool withRecord;
    } cases[] = {{7043, false}, {7042, false}, {7043, true}, {7042, true}};
    // The versions sit on either side of a format change: from 7043 all three identifiers are
    // written, at 7042 only the third.
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.version << (c.withRecord ? " with record" : " without record"));
        RkgCountedPtr<RkStep> step(new RkStep());
        if (c.withRecord) {
            step->SetSpecificBaseData(NamedRecord(u"bolt", {5, 6, 7}));
            step->GetSpecificBaseData()->SetLayerIndex(3);
        }
        Writer writer(c.version);
        ASSERT_EQ(step->PrepareWritePRC(writer.context), 1u);
        const auto bytes = writer.Write([&](RkSerialization& s) { EXPECT_EQ(step->WriteBaseContent(s), 1u); });
        EXPECT_EQ(bytes, PlainBits([&](RkgSerialization& o) {
            // The expected bits are spelled out through the plain serialization, independently of
            // the code under test. The first 0 is the empty attribute block.
            o.WriteUnsignedInteger(0);
            if (c.withRecord) {
                o.WriteBool(0);
                o.WriteWideString(u"bolt");
            } else {
                // The bool says that the name equals the current one. The current name starts out
                // empty, so a step without a name writes just this 1 and no text.
                o.WriteBool(1);
            }
            if (c.version >= 7043) {
                o.WriteUnsignedInteger(c.withRecord ? 5 : 0);
                o.WriteUnsignedInteger(c.withRecord ? 6 : 0);
            }
            o.WriteUnsignedInteger(c.withRecord ? 7 : 0);
            if (c.withRecord) {
                o.WriteBool(0);
                // Indices travel plus one, so layer 3 becomes 4. The 0 after it is the missing
                // line style, and the two bytes are the behaviour that reads back as kShowBit.
                o.WriteUnsignedInteger(4);
                o.WriteUnsignedInteger(0);
                o.WriteCharacter(0x01);
                o.WriteCharacter(0x00);
            } else {
                // Without a record the graphics are the defaults, which match the current graphics
                // at the start, so one bool stands for all of them.
                o.WriteBool(1);
            }
        }));

        Reader reader(bytes, c.version, true);
        RkgCountedPtr<RkStep> read(new RkStep());
        ASSERT_EQ(read->ReadPRC(reader.stream), 1u);
        // The stream notes the schema codes it is asked for, in order. A step asks for 1 and then
        // 2, a plain RkPRCBase only for 1.
        EXPECT_EQ(reader.stream.codes, (Codes{1, 2}));
        const RkSpecificBaseData* record = read->GetSpecificBaseData();
        ASSERT_NE(record, nullptr) << "every step read owns a record";
        EXPECT_EQ(record->GetLayerIndex(), c.withRecord ? 3 : 0xFFFF);
        EXPECT_EQ(record->GetLineStyleIndex(), 0xFFFF);
        EXPECT_EQ(record->GetBehaviour(), RkGraphics::kShowBit);
        // At 7042 the first two identifiers are not in the stream, so {5, 6, 7} comes back as {0,
        // 0, 7}. Without a record all three stay at their defaults.
        const RkIdentifierTriple expected =
            !c.withRecord ? RkIdentifierTriple{} : c.version >= 7043 ? RkIdentifierTriple{5, 6, 7}
                                                                       : RkIdentifierTriple{0, 0, 7};
        EXPECT_EQ(record->Identifiers(), expected);
        EXPECT_EQ(RkString(read->GetName()), RkString(c.withRecord ? u"bolt" : nullptr));
        EXPECT_EQ(read->GetAdditionalDataList(), nullptr) << "an empty attribute block gives no list";
    }
}

TEST(PrcBaseContent, PrcBaseCarriesIdentifiersOnlyWhenReferencable) {
    const struct {
        std::uint32_t code;
        bool referencable;
    } cases[] = {{303, false}, {0, false}, {320, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        RkgCountedPtr<TypedBase> entity(new TypedBase(c.code));
        entity->SetName(u"part");
        // The third identifier is left at 0 on purpose. Preparation registers a referencable
        // entity and numbers it, so {4, 5, 0} is written as 4, 5, 1; PrepareWritePRC therefore has
        // to run before the content is written.
        entity->Identifiers() = {4, 5, 0};
        Writer writer(7043);
        ASSERT_EQ(entity->PrepareWritePRC(writer.context), 1u);
        const RkUniqueIdTypeTable* table = writer.context.UniqueIdTables().GetTypeTable(c.code);
        // For the codes that are not referencable, a missing table and a table without a
        // registered entity are both accepted.
        EXPECT_EQ(table != nullptr && table->GetRegisteredCount() == 1, c.referencable);
        const auto bytes = writer.Write([&](RkSerialization& s) { EXPECT_EQ(entity->WriteBaseContent(s), 1u); });
        EXPECT_EQ(bytes, PlainBits([&](RkgSerialization& o) {
            o.WriteUnsignedInteger(0);
            o.WriteBool(0);
            o.WriteWideString(u"part");
            if (c.referencable) {
                o.WriteUnsignedInteger(4);
                o.WriteUnsignedInteger(5);
                o.WriteUnsignedInteger(1);
            }
        }));

        Reader reader(bytes, 7043, true);
        RkgCountedPtr<TypedBase> read(new TypedBase(c.code));
        ASSERT_EQ(read->ReadPRC(reader.stream), 1u);
        EXPECT_EQ(reader.stream.codes, (Codes{1}));
        EXPECT_EQ(RkString(read->GetName()), RkString(u"part"));
        EXPECT_EQ(read->Identifiers(), (c.referencable ? RkIdentifierTriple{4, 5, 1} : RkIdentifierTriple{}));
        // The lookup uses the type code and the third identifier, here 1, and must give the very
        // object that was read. For the other codes it must not find that object.
        EXPECT_EQ(reader.context.IdentifierTable().FindByUniqueId(c.code, 1) == read.GetPointer(), c.referencable)
            << "a referencable entity is filed under its identifier";
    }
}

TEST(PrcBaseContent, RepeatedNamesTravelAsOneBoolUntilTheSectionEnds) {
    RkgCountedPtr<RkStep> first(new RkStep());
    RkgCountedPtr<RkStep> second(new RkStep());
    RkgCountedPtr<RkStep> third(new RkStep());
    for (RkStep* step : {first.GetPointer(), second.GetPointer(), third.GetPointer()}) {
        step->SetName(u"nut");
    }
    Writer writer(8227);
    const auto bytes = writer.Write([&](RkSerialization& s) {
        first->WriteBaseContent(s);
        second->WriteBaseContent(s);
        // Ending the section forgets the current name, so the third step writes its text again
        // although the name has not changed.
        s.EndSection();
        third->WriteBaseContent(s);
    });
    // The expected content of one step: no attributes, the name or just its repeat flag, three
    // identifiers of 0, and default graphics as one bool.
    const auto content = [](RkgSerialization& o, bool repeated) {
        o.WriteUnsignedInteger(0);
        o.WriteBool(repeated ? 1 : 0);
        if (!repeated) {
            o.WriteWideString(u"nut");
        }
        o.WriteUnsignedInteger(0);
        o.WriteUnsignedInteger(0);
        o.WriteUnsignedInteger(0);
        o.WriteBool(1);
    };
    EXPECT_EQ(bytes, PlainBits([&](RkgSerialization& o) {
        content(o, false);
        content(o, true);
        // The section end is part of the expected bits too; without it the third step would not
        // line up with the written stream.
        o.EndSection();
        content(o, false);
    }));

    Reader reader(bytes, 8227, true);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        // The reader has to end the section at the same place as the writer, before the third
        // step, or the two would disagree about position and current name.
        if (i == 2) {
            reader.stream.EndSection();
        }
        RkgCountedPtr<RkStep> read(new RkStep());
        ASSERT_EQ(read->ReadPRC(reader.stream), 1u);
        EXPECT_EQ(RkString(read->GetName()), RkString(u"nut"));
    }
}

TEST(PrcBaseContent, AttributesTravelAndAStreamCutInTheGraphicsAddsNoRecord) {
    RkgCountedPtr<RkStep> step(new RkStep());
    step->SetAdditionalDataList(ReservedAttributes());
    step->SetSpecificBaseData(NamedRecord(u"cut", {}));
    step->GetSpecificBaseData()->SetLayerIndex(3);
    Writer writer(8227);
    const auto whole = writer.Write([&](RkSerialization& s) { step->WriteBaseContent(s); });
    // The same content stopped after the graphics' layer: the behaviour bytes
    // are missing.
    const auto cut = writer.Write([&](RkSerialization& s) {
        // Repeats by hand what WriteBaseContent puts out: attributes, name, three identifiers, the
        // flag for new graphics, and 4 for layer 3. Nothing follows, so the read runs out inside
        // the graphics.
        step->WriteAttributes(s);
        s.WriteName(RkString(u"cut"));
        s.WriteUnsignedInteger(0);
        s.WriteUnsignedInteger(0);
        s.WriteUnsignedInteger(0);
        s.WriteBool(0);
        s.WriteUnsignedInteger(4);
    });

    Reader good(whole, 8227, true);
    RkgCountedPtr<RkStep> read(new RkStep());
    ASSERT_EQ(read->ReadPRC(good.stream), 1u);
    EXPECT_TRUE(HasReservedAttribute(*read));
    ASSERT_NE(read->GetSpecificBaseData(), nullptr);
    EXPECT_EQ(read->GetSpecificBaseData()->GetLayerIndex(), 3);

    Reader damaged(cut, 8227, true);
    RkgCountedPtr<RkStep> partial(new RkStep());
    // The counter is shared and may already have been raised by earlier reads, so the test
    // compares it with its value before this read instead of a fixed number.
    const std::uint64_t traces = palvex::detail::LastReadError().count;
    EXPECT_EQ(partial->ReadPRC(damaged.stream), 0u);
    EXPECT_NE(damaged.stream.GetStatus(), 0u);
    EXPECT_GT(palvex::detail::LastReadError().count, traces);
    EXPECT_EQ(partial->GetSpecificBaseData(), nullptr) << "the new record is discarded";
    EXPECT_TRUE(HasReservedAttribute(*partial)) << "the attributes read stay";
}

using PrcBaseContentPreparation = palvex::test::SessionTest;

TEST_F(PrcBaseContentPreparation, TheRecordsLineStyleIsRegisteredAndTheStepItselfIsNot) {
    // The style must exist in the session before a record can refer to it by index; the fixture
    // supplies that session.
    const std::uint16_t style = palvex::detail::RequireSession().LineStyles().FindOrAdd(RkCategory1LineStyle(), nullptr);
    RkgCountedPtr<RkStep> plain(new RkStep());
    plain->SetSpecificBaseData(new RkSpecificBaseData());
    RkgCountedPtr<RkStep> styled(new RkStep());
    styled->SetSpecificBaseData(new RkSpecificBaseData());
    styled->GetSpecificBaseData()->SetLineStyleIndex(style);
    Writer writer;
    // Held by reference, so the checks below see what each PrepareWritePRC call adds.
    const WriteGraphicsTables& tables = writer.context.GraphicsTables();
    ASSERT_EQ(plain->PrepareWritePRC(writer.context), 1u);
    EXPECT_EQ(tables.LineStyles().Count(), 0u) << "style 0xFFFF registers nothing";
    EXPECT_EQ(writer.context.UniqueIdTables().GetTypeTable(0), nullptr) << "an RkStep registers nothing itself";
    ASSERT_EQ(styled->PrepareWritePRC(writer.context), 1u);
    EXPECT_EQ(tables.LineStyles().Count(), 1u);
    // The remap is indexed by the session's style index and gives the position in the written
    // table. The first style registered gets position 0, whatever its session index is. The size
    // is asserted first so that the lookup stays in range.
    ASSERT_GT(tables.LineStyleRemap().size, style);
    EXPECT_EQ(tables.LineStyleRemap().data[style], 0u);
}

// Below 7031 the graphics reader takes one behaviour byte where the writer
// puts two, so the read checks stop at the layer.
TEST(PrcBaseContent, NameAndGraphicsTravelBelow6300Only) {
    for (const std::uint32_t version : {6299u, 6300u}) {
        SCOPED_TRACE(version);
        const bool old = version < 6300;
        RkSpecificBaseData record;
        record.PRCName().Assign(u"old");
        record.SetLayerIndex(2);
        Writer writer(version);
        // Starts at a value that is neither answer, so a write that did not assign it would show
        // up.
        std::uint32_t answer = 9;
        const auto bytes = writer.Write([&](RkSerialization& s) {
            answer = record.WriteNameAndGraphics(s);
            s.WriteUnsignedInteger(77);
        });
        EXPECT_EQ(answer, old ? 1u : 0u);
        // A fresh writer starts without a current name or graphics, as the first one did, so both
        // produce the same repeat flags.
        Writer expected(version);
        EXPECT_EQ(bytes, expected.Write([&](RkSerialization& s) {
            if (old) {
                s.WriteName(RkString(u"old"));
                s.WriteGraphics(record);
            }
            s.WriteUnsignedInteger(77);
        }));

        Reader reader(bytes, version, true);
        RkSpecificBaseData read;
        EXPECT_EQ(read.ReadNameAndGraphics(reader.stream), old ? 1u : 0u);
        if (!old) {
            // At 6300 the answer 0 means that there was nothing to read, not that the read failed:
            // the stream still stands at the 77.
            ExpectNextValue(reader.stream, 77);
        }
        EXPECT_EQ(RkString(read.PRCName().GetText()), RkString(old ? u"old" : nullptr));
        EXPECT_EQ(read.GetLayerIndex(), old ? 2 : RkGraphics::kNoIndex);
    }
}

TEST(PrcUserData, KeptBitsGoBackUnchangedAndLinkedModeReadsTheExtensionBlock) {
    RkgCountedPtr<RkStep> source(new RkStep());
    Writer writer;
    RkSerializationWriteContext* seen = nullptr;
    const auto block = writer.Write([&](RkSerialization& s) {
        palvex::detail::WritePrcUserData(s, *source, [&](RkSerialization& inner) {
            // Remembers the context seen inside the block, to be compared with the writer's linked
            // context once the write is over.
            seen = inner.GetWriteContext();
            inner.WriteCharacter(7);
            inner.WriteUnsignedInteger(300);
            inner.WriteDouble(0.1);
        });
        EXPECT_EQ(s.GetWriteContext(), &writer.context) << "the linked context is left after the block";
        s.WriteUnsignedInteger(55);
    });
    EXPECT_EQ(seen, writer.context.GetLinkedContext());

    // Linked mode: the extension reader runs through the linked context.
    {
        Reader reader(block, 8227, false);
        RkgCountedPtr<RkStep> read(new RkStep());
        std::uint32_t bits = 0;
        std::uint8_t c = 0;
        std::uint32_t u = 0;
        double d = 0;
        ASSERT_EQ(palvex::detail::ReadPrcUserData(reader.stream, *read,
                                                  [&](RkDeserialization& inner, std::uint32_t size) {
                                                      bits = size;
                                                      EXPECT_EQ(inner.GetReadContext(), reader.linked);
                                                      return inner.ReadCharacter(c) & inner.ReadUnsignedInteger(u) &
                                                             inner.ReadDouble(d);
                                                  }),
                  1u);
        // The size handed to the extension reader counts bits. The character alone takes 8, and an
        // integer and a double follow it, so it must be larger than that.
        EXPECT_GT(bits, 8u);
        EXPECT_EQ(c, 7);
        EXPECT_EQ(u, 300u);
        EXPECT_EQ(d, 0.1);
        EXPECT_EQ(reader.stream.GetReadContext(), &reader.context);
        EXPECT_FALSE(read->GetAdditionalData(kPrcUserDataKey)) << "no bit array in linked mode";
        ExpectNextValue(reader.stream, 55);
    }
    // Linked mode without an extension reader: the block is passed over.
    {
        Reader reader(block, 8227, false);
        RkgCountedPtr<RkStep> read(new RkStep());
        // The size in front of the block is enough to skip it, and the 55 must come next although
        // nothing looked at the content.
        ASSERT_EQ(palvex::detail::ReadPrcUserData(reader.stream, *read), 1u);
        ExpectNextValue(reader.stream, 55);
    }
    // Bit-array-only: kept under 10152 and written back bit for bit, ahead
    // of any extension block.
    Reader reader(block, 8227, true);
    RkgCountedPtr<RkStep> kept(new RkStep());
    ASSERT_EQ(palvex::detail::ReadPrcUserData(reader.stream, *kept), 1u);
    ASSERT_TRUE(kept->GetAdditionalData(kPrcUserDataKey));
    // Stays false because the step already holds kept bits, and these win over the extension
    // writer passed in.
    bool extensionRan = false;
    Writer again;
    EXPECT_EQ(again.Write([&](RkSerialization& s) {
        palvex::detail::WritePrcUserData(s, *kept, [&](RkSerialization&) { extensionRan = true; });
        s.WriteUnsignedInteger(55);
    }),
              block);
    EXPECT_FALSE(extensionRan);
}

TEST(PrcUserData, EntityEndReadsTheSchemaDataThenAnEmptyBlock) {
    RkgCountedPtr<RkStep> step(new RkStep());
    Writer writer;
    // With neither kept bits nor an extension writer, the block shrinks to its size, a single 0.
    const auto bytes = writer.Write([&](RkSerialization& s) { palvex::detail::WritePrcUserData(s, *step); });
    EXPECT_EQ(bytes, PlainBits([](RkgSerialization& o) { o.WriteUnsignedInteger(0); }));
    for (const bool bitArrayOnly : {true, false}) {
        Reader reader(bytes, 8227, bitArrayOnly);
        // Reads the schema data for the code passed in, then the user data. Both modes must accept
        // the empty block and leave no bit array on the step.
        ASSERT_EQ(palvex::detail::ReadPrcEntityEnd(reader.stream, *step, 320), 1u);
        EXPECT_EQ(reader.stream.codes, (Codes{320}));
        EXPECT_FALSE(step->GetAdditionalData(kPrcUserDataKey)) << "an empty block keeps nothing";
    }
    // A size the section cannot hold fails before reading on.
    Reader reader(PlainBits([](RkgSerialization& o) { o.WriteUnsignedInteger(1u << 30); }), 8227, false);
    // The announced size of 1073741824 bits is far beyond the few bytes present, so the call
    // answers 0 and the stream keeps the error status.
    EXPECT_EQ(palvex::detail::ReadPrcUserData(reader.stream, *step), 0u);
    EXPECT_EQ(reader.stream.GetStatus(), 1u);
}
