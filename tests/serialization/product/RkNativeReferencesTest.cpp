// The own format of entity references, extended references, markup linked
// items and filters: what each writes, what the indices resolve to on
// reading, the filter's name across 2112, and damaged records.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "serialization/SerializationTestSupport.h"
#include "base/RkReferenceOnTopoItem.h"
#include "base/RkStep.h"
#include "markup/RkMarkupLinkedItem.h"
#include "visual/RkFilter.h"
#include "model/RkProductOccurence.h"
#include "geometry/references/RkStepEntityReference.h"
#include "geometry/references/RkStepExtendedEntityReference.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "streaming/RkSerialization.h"
#include "streaming/RkSerializationWriteContext.h"
#include "streaming/RkStepIdentifier.h"
#include "support/NativeRecordReads.h"
#include "support/SerializedBits.h"
#include "support/SessionTest.h"

namespace {

using palvex::test::Boolean;
using palvex::test::SkipEmptyBase;
using palvex::test::Unsigned;

using palvex::test::SerializedBits;
using palvex::test::SessionTest;

// Written puts this value straight after each record. A reader that takes one field too many or
// too few is then out of step, and the sentinel check shows it even when the fields themselves
// looked right.
constexpr std::uint32_t kSentinel = 0x1F2E3;

// The record and the sentinel go into one bit stream, so the sentinel starts at the bit where the
// record ends, not at the next byte. Tests that need the bare record call SerializedBits directly.
std::vector<std::uint8_t> Written(RkSerializationWriteContext& context, const std::function<void(RkSerialization&)>& write) {
    return SerializedBits(context, [&](RkSerialization& out) {
        write(out);
        out.WriteUnsignedInteger(kSentinel);
    });
}

// The start value 0xEE is neither 0 nor 1, so a read that leaves the variable untouched cannot
// pass for a flag. EXPECT is used here because the ASSERT macros need a function returning void.
std::uint8_t Bool(RkDeserialization& stream) {
    std::uint8_t value = 0xEE;
    EXPECT_EQ(stream.ReadBool(value), 1u);
    return value;
}

// -99 differs from the integers the callers expect (1000001, -1 and 3). Starting from -1 would let
// a read that stores nothing pass as "no single index".
std::int32_t Integer(RkDeserialization& stream) {
    std::int32_t value = -99;
    EXPECT_EQ(stream.ReadInteger(value), 1u);
    return value;
}

void ExpectSentinel(RkDeserialization& stream) { EXPECT_EQ(Unsigned(stream), kSentinel); }

// The context gives `entity` write index `index`, as the entity writer does
// once the entity is written.
void GiveWriteIndex(RkSerializationWriteContext& context, RkPRCAllBase* entity, std::uint32_t index) {
    // The counter supplies the write index and SetWriteIndex takes the entity's position in the
    // table, two different numbers. IndexOfObject looks the entity up, so both callers run
    // PrepareSerialize on the owning record before coming here.
    context.EntityTable().PrepareIndices();
    context.EntityTable().EntityCounter = index;
    context.EntityTable().SetWriteIndex(static_cast<std::uint32_t>(context.EntityTable().IndexOfObject(entity)));
}

class NativeReferences : public SessionTest {};

}  // namespace

// Each row's bytes are read twice: first field by field, to fix the layout, then through
// Deserialize with a filled entity table, to check what the reference resolves to.
TEST_F(NativeReferences, AReferenceWritesItsEntityInlineOrByWriteIndex) {
    constexpr std::uint32_t kVersion = 5000;
    const RkgCountedPtr<RkStep> entity(new RkStep());
    const struct {
        const char* what;
        RkPRCAllBase* referenced;
        std::function<void(RkDeserialization&)> expect;
    } rows[] = {
        {"no entity", nullptr, [](RkDeserialization& in) { EXPECT_EQ(Boolean(in), 0u); }},
        {"a topology reference inline", new RkReferenceOnTopoItem(),
         [](RkDeserialization& in) {
             // The first flag says that an entity follows, the second that it is stored inline. An
             // inline entity brings its own type id and base block before its fields.
             EXPECT_EQ(Boolean(in), 1u);
             EXPECT_EQ(Boolean(in), 1u);
             EXPECT_EQ(Unsigned(in), 1000077u);
             SkipEmptyBase(in);
             // Not located, the default kind, no single index, the empty
             // identifier.
             EXPECT_EQ(Boolean(in), 0u);
             EXPECT_EQ(Integer(in), 1000001);
             EXPECT_EQ(Integer(in), -1);
             // The identifier's value is not compared, but it has to be read to bring the stream
             // to the sentinel.
             RkIdentifierTriple identifier;
             EXPECT_EQ(ReadStepIdentifier(identifier, in), 1u);
         }},
        {"another entity by its write index", entity.Get(),
         [](RkDeserialization& in) {
             // Present but not inline: the second flag is 0 and a signed index takes the place of
             // the whole record. The 3 is the index handed out by GiveWriteIndex below.
             EXPECT_EQ(Boolean(in), 1u);
             EXPECT_EQ(Boolean(in), 0u);
             EXPECT_EQ(Integer(in), 3);
         }},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        const RkgCountedPtr<RkStepEntityReference> reference(new RkStepEntityReference(row.referenced));
        RkSerializationWriteContext context(kVersion);
        reference->PrepareSerialize(context);
        // The other two rows write no index: one has no entity and the other stores its entity
        // inline.
        if (row.referenced == entity.Get()) {
            GiveWriteIndex(context, entity.Get(), 3);
        }
        const std::vector<std::uint8_t> bytes = Written(context, [&](RkSerialization& out) { reference->Serialize(out); });
        PlainReader decoded(bytes, kVersion);
        // The type id is part of what Serialize writes, but Deserialize starts after it. Whoever
        // reads a reference must take the id off the stream first, as the second pass does too.
        EXPECT_EQ(Unsigned(decoded.stream), 1000903u);
        SkipEmptyBase(decoded.stream);
        row.expect(decoded.stream);
        ExpectSentinel(decoded.stream);

        PlainReader reader(bytes, kVersion);
        // Three fillers take positions 0 to 2, so the entity added next lands at 3, the index in
        // the bytes. The fillers are filters, so a lookup that is off by one cannot return the
        // expected step.
        for (int i = 0; i < 3; ++i) {
            reader.context.EntityTable().AddEntity(RkgCountedPtr<RkPRCAllBase>(new RkFilter()));
        }
        reader.context.EntityTable().AddEntity(entity.Get());
        EXPECT_EQ(Unsigned(reader.stream), 1000903u);
        const RkgCountedPtr<RkStepEntityReference> read(new RkStepEntityReference());
        ASSERT_EQ(read->Deserialize(reader.stream), 1u);
        ExpectSentinel(reader.stream);
        RkPRCAllBase* const got = read->GetReferencedEntity();
        if (row.referenced == nullptr) {
            EXPECT_EQ(got, nullptr);
        } else if (row.referenced == entity.Get()) {
            // Comparing pointers shows that the index resolves to the very object in the table,
            // not to a new step like it.
            EXPECT_EQ(got, entity.Get());
        } else {
            // The inline entity is created while reading, so it is a different object from the one
            // written and its type is compared instead.
            ASSERT_NE(got, nullptr);
            EXPECT_EQ(got->GetType(), 1000077u);
        }
    }
}

TEST_F(NativeReferences, IndicesNamingAnotherKindReadAsNothing) {
    // Static because make_unique binds the constant by reference, which a lambda without captures
    // may not do with an automatic local.
    static constexpr std::uint32_t kVersion = 6000;
    // Index 0 names a filter (no RkStep), index 1 an RkStep that is no occurrence.
    const auto reader = [](std::vector<std::uint8_t> bytes) {
        auto in = std::make_unique<PlainReader>(std::move(bytes), kVersion);
        in->context.EntityTable().AddEntity(RkgCountedPtr<RkPRCAllBase>(new RkFilter()));
        in->context.EntityTable().AddEntity(RkgCountedPtr<RkPRCAllBase>(new RkStep()));
        in->context.EntityTable().AddEntity(RkgCountedPtr<RkPRCAllBase>(new RkProductOccurence()));
        return in;
    };
    // Entity 0 is a filter and occurrence 1 a plain step, so neither resolves. 1 and 2 both fit.
    // Index 7 lies past the three table entries, so the entity is null while the occurrence at 2
    // still resolves.
    const struct {
        std::int32_t entity;
        std::int32_t occurrence;
        bool hasEntity;
        bool hasOccurrence;
    } rows[] = {{0, 1, false, false}, {1, 2, true, true}, {7, 2, false, true}};
    for (const auto& row : rows) {
        SCOPED_TRACE(testing::Message() << row.entity << " " << row.occurrence);
        // Written by hand, without a type id: an empty base block (0, 0), then present, not inline
        // and the entity index, then present and the occurrence index. The occurrence has no
        // inline flag.
        const std::vector<std::uint8_t> bytes = PlainBits([&](RkgSerialization& out) {
            out.WriteBoolean(0);
            out.WriteUnsignedInteger(0);
            out.WriteBoolean(1);
            out.WriteBoolean(0);
            out.WriteInteger(row.entity);
            out.WriteBoolean(1);
            out.WriteInteger(row.occurrence);
        });
        const auto in = reader(bytes);
        const RkgCountedPtr<RkStepExtendedEntityReference> read(new RkStepExtendedEntityReference());
        // An index that resolves to nothing is not a read failure: Deserialize still returns 1 and
        // just the pointer stays null.
        ASSERT_EQ(read->Deserialize(in->stream), 1u);
        EXPECT_EQ(read->GetReferencedEntity() != nullptr, row.hasEntity);
        EXPECT_EQ(read->GetSecondTarget() != nullptr, row.hasOccurrence);
        // A markup linked item reads the same content.
        const auto again = reader(bytes);
        const RkgCountedPtr<RkMarkupLinkedItem> link(new RkMarkupLinkedItem());
        ASSERT_EQ(link->Deserialize(again->stream), 1u);
        EXPECT_EQ(link->GetSecondTarget() != nullptr, row.hasOccurrence);
    }
}

TEST_F(NativeReferences, TheExtendedFamilyWritesItsIdAndTheOccurrenceIndex) {
    for (const std::uint32_t version : {5000u, 8227u}) {
        SCOPED_TRACE(version);
        const RkgCountedPtr<RkProductOccurence> occurrence(new RkProductOccurence());
        const RkgCountedPtr<RkMarkupLinkedItem> link(new RkMarkupLinkedItem());
        // Only the occurrence is set. The referenced entity stays empty, and the null check at the
        // end shows that the occurrence does not end up in its place.
        link->SetSecondTarget(occurrence.Get());
        RkSerializationWriteContext context(version);
        link->PrepareSerialize(context);
        GiveWriteIndex(context, occurrence.Get(), 4);
        const std::vector<std::uint8_t> bytes = Written(context, [&](RkSerialization& out) { link->Serialize(out); });
        PlainReader reader(bytes, version);
        // Steps fill positions 0 to 3 and the occurrence gets 4, matching its write index. A wrong
        // index below 4 would meet a step, which does not resolve as an occurrence.
        for (int i = 0; i < 4; ++i) {
            reader.context.EntityTable().AddEntity(RkgCountedPtr<RkPRCAllBase>(new RkStep()));
        }
        reader.context.EntityTable().AddEntity(occurrence.Get());
        // The linked item writes its own id, not the 1000903 of a plain entity reference, although
        // both share the leading content.
        EXPECT_EQ(Unsigned(reader.stream), 1000603u);
        const RkgCountedPtr<RkMarkupLinkedItem> read(new RkMarkupLinkedItem());
        ASSERT_EQ(read->Deserialize(reader.stream), 1u);
        ExpectSentinel(reader.stream);
        EXPECT_EQ(read->GetSecondTarget(), occurrence.Get());
        EXPECT_EQ(read->GetReferencedEntity(), nullptr);
    }
}

TEST_F(NativeReferences, DamagedReferencesFail) {
    const struct {
        const char* what;
        std::function<void(RkgSerialization&)> write;
        bool traced;
    } rows[] = {
        {"a topology reference with another type id",
         [](RkgSerialization& out) {
             out.WriteBoolean(0);
             out.WriteUnsignedInteger(0);
             out.WriteBoolean(1);
             out.WriteBoolean(1);
             // The flags announce an inline topology reference, whose id is 1000077. 1000903 is a
             // known id but the wrong kind here, so the read must stop with a status instead of
             // taking the record.
             out.WriteUnsignedInteger(1000903);
         },
         true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        PlainReader reader(PlainBits(row.write), 6000);
        // The count is taken before the read and compared afterwards, so errors counted earlier do
        // not affect the result.
        const std::uint64_t traces = palvex::detail::LastReadError().count;
        const RkgCountedPtr<RkStepEntityReference> read(new RkStepEntityReference());
        EXPECT_EQ(read->Deserialize(reader.stream), 0u);
        EXPECT_NE(reader.stream.GetStatus(), 0u);
        if (row.traced) {
            EXPECT_GT(palvex::detail::LastReadError().count, traces);
        }
        EXPECT_EQ(read->GetReferencedEntity(), nullptr);
    }
}

TEST_F(NativeReferences, TheFilterNameTravelsInTheBaseBlockFrom2112) {
    // 2111 and 2112 lie on either side of the name's move. 6000 also lies past 4029, where the
    // persistent identifier starts to be written.
    for (const std::uint32_t version : {2111u, 2112u, 6000u}) {
        SCOPED_TRACE(version);
        RkFilter unnamed;
        unnamed.active = 1;
        RkSerializationWriteContext context(version);
        std::vector<std::uint8_t> bytes = Written(context, [&](RkSerialization& out) { unnamed.Serialize(out); });
        PlainReader decoded(bytes, version);
        SkipEmptyBase(decoded.stream, version);
        // At 2111 the name is a string of its own between the base block and the active flag. From
        // 2112 the flag follows the base block directly, so reading a string there would swallow
        // it.
        if (version < 2112) {
            RkString name;
            ASSERT_EQ(decoded.stream.ReadString(name), 1u);
            EXPECT_TRUE(name.IsEmpty());
        }
        EXPECT_EQ(Bool(decoded.stream), 1u);  // active

        RkFilter named;
        named.SetName(u"Visible parts");
        // 41 comes back in the 6000 run alone. At 2111 and 2112 it is not in the bytes and reads
        // as 0.
        named.Identifiers().CadPersistentIdentifier = 41;
        named.colorItem.colors.Append(0xFF0000);
        named.typeItem.types.Append(1000101);
        named.typeItem.inclusive = 1;
        named.layerItem.layers.Append(7);
        RkSerializationWriteContext namedContext(version);
        named.PrepareSerialize(namedContext);
        bytes = Written(namedContext, [&](RkSerialization& out) { named.Serialize(out); });
        PlainReader reader(bytes, version);
        RkFilter read;
        ASSERT_EQ(read.Deserialize(reader.stream), 1u);
        ExpectSentinel(reader.stream);
        EXPECT_EQ(read.GetNameCopy(), RkString(u"Visible parts"));
        // The identifier pair carries the persistent identifier from 4029.
        EXPECT_EQ(read.Identifiers().CadPersistentIdentifier, version >= 4029 ? 41u : 0u);
        // ASSERT, not EXPECT, since the next line reads data[0], which needs at least one element.
        ASSERT_EQ(read.colorItem.colors.size, 1u);
        EXPECT_EQ(read.colorItem.colors.data[0], 0xFF0000u);
        ASSERT_EQ(read.layerItem.layers.size, 1u);
        EXPECT_EQ(read.layerItem.layers.data[0], 7u);
        EXPECT_EQ(read.typeItem.inclusive, 1u);
        // Writing the filter that was read must give the same bytes. This also covers what is not
        // compared above, such as the contents of typeItem.types. A new context keeps the first
        // writing's table out of the result.
        RkSerializationWriteContext again(version);
        read.PrepareSerialize(again);
        EXPECT_EQ(Written(again, [&](RkSerialization& out) { read.Serialize(out); }), bytes);
    }
}

TEST_F(NativeReferences, FilterItemsWriteFlagAndCountTheEntityItemItsReferencesLater) {
    constexpr std::uint32_t kVersion = 6000;
    RkLayerFilterItem layers;
    layers.inclusive = 1;
    RkSerializationWriteContext context(kVersion);
    std::vector<std::uint8_t> bytes = Written(context, [&](RkSerialization& out) { layers.Serialize(out); });
    PlainReader decoded(bytes, kVersion);
    SkipEmptyBase(decoded.stream);
    EXPECT_EQ(Bool(decoded.stream), 1u);
    EXPECT_EQ(Unsigned(decoded.stream), 0u);
    ExpectSentinel(decoded.stream);

    RkEntityFilterItem entities;
    const RkgCountedPtr<RkStep> target(new RkStep());
    // Two separate references to one target: the count below is 2 because references are counted,
    // not distinct targets.
    entities.entities.Append(RkgCountedPtr<RkStepEntityReference>(new RkStepEntityReference(target.Get())));
    entities.entities.Append(RkgCountedPtr<RkStepEntityReference>(new RkStepEntityReference(target.Get())));
    RkSerializationWriteContext entityContext(kVersion);
    bytes = Written(entityContext, [&](RkSerialization& out) { entities.Serialize(out); });
    PlainReader entityDecoded(bytes, kVersion);
    SkipEmptyBase(entityDecoded.stream);
    EXPECT_EQ(Bool(entityDecoded.stream), 0u);
    // The sentinel follows the count of 2 directly, so the item's record holds no reference
    // contents. They are left to the context, which lists one holder, the item, not one per
    // reference.
    EXPECT_EQ(Unsigned(entityDecoded.stream), 2u);
    ExpectSentinel(entityDecoded.stream);
    EXPECT_EQ(entityContext.EntityTable().GetHolderCount(), 1u);

    // Read back: two empty references waiting in the read context.
    PlainReader reader(bytes, kVersion);
    // Reading mirrors this: the count alone creates both references, and the item registers once
    // with the read context so that they can be filled later.
    RkEntityFilterItem read;
    ASSERT_EQ(read.Deserialize(reader.stream), 1u);
    ExpectSentinel(reader.stream);
    EXPECT_EQ(read.entities.size, 2u);
    EXPECT_EQ(reader.context.EntityTable().GetHolderCount(), 1u);
}

TEST_F(NativeReferences, DamagedFiltersFailWithAStatus) {
    constexpr std::uint32_t kVersion = 6000;
    RkFilter filter;
    filter.SetName(u"f");
    filter.colorItem.colors.Append(1);
    filter.colorItem.colors.Append(2);
    filter.layerItem.layers.Append(3);
    RkSerializationWriteContext context(kVersion);
    // No sentinel here: the cuts below must fall inside the filter's own bytes, and a trailing
    // marker would let some prefixes hold the complete record.
    const std::vector<std::uint8_t> whole =
        SerializedBits(context, [&](RkSerialization& out) { filter.Serialize(out); });
    // For a record of 10 bytes this tries prefixes of 0 to 8 bytes. Adding 1 on the left, rather
    // than subtracting on the right, keeps the unsigned comparison from wrapping if the record
    // were empty.
    for (std::size_t size = 0; size + 1 < whole.size(); ++size) {
        SCOPED_TRACE(size);
        PlainReader reader(std::vector<std::uint8_t>(whole.begin(), whole.begin() + static_cast<long>(size)), kVersion);
        RkFilter read;
        EXPECT_EQ(read.Deserialize(reader.stream), 0u);
        EXPECT_NE(reader.stream.GetStatus(), 0u);
    }
    // A count of 2^30 entity references in a short stream makes nothing.
    PlainReader huge(PlainBits([](RkgSerialization& out) {
                         out.WriteBoolean(0);
                         out.WriteUnsignedInteger(0);
                         out.WriteBool(1);
                         out.WriteUnsignedInteger(1u << 30);
                     }),
                     kVersion);
    RkEntityFilterItem read;
    EXPECT_EQ(read.Deserialize(huge.stream), 0u);
    EXPECT_EQ(huge.stream.GetStatus(), 1u);
    EXPECT_EQ(read.entities.size, 0u);
}

// Entry 2 is read from wherever entry 1 stopped. If entry 1 writes and reads different lengths,
// the type id, the inline entity or the sentinel after it comes out wrong.
TEST_F(NativeReferences, At8227RecordsInACountedListKeepTheirNeighboursIntact) {
    constexpr std::uint32_t kVersion = 8227;
    // Entry 1 is the record under test, entry 2 a reference to a topology item.
    const struct {
        const char* what;
        std::function<void(RkSerialization&)> write;
        std::function<std::uint32_t(RkDeserialization&)> read;
    } rows[] = {
        {"an entity reference",
         [](RkSerialization& out) { RkgCountedPtr<RkStepEntityReference>(new RkStepEntityReference())->Serialize(out); },
         [](RkDeserialization& in) {
             // The result of ReadTypeId is not checked because type starts at 0: a failed read
             // that leaves it so misses the comparison, and the row returns 0.
             std::uint32_t type = 0;
             in.ReadTypeId(type);
             return type == 1000903 ? RkgCountedPtr<RkStepEntityReference>(new RkStepEntityReference())->Deserialize(in)
                                    : 0u;
         }},
        {"an entity filter item",
         [](RkSerialization& out) {
             RkEntityFilterItem item;
             item.inclusive = 1;
             item.Serialize(out);
         },
         [](RkDeserialization& in) {
             // A filter item has no type id in front, so Deserialize starts at its first bit.
             // Checking inclusive as well catches a read that succeeds but loses the flag.
             RkEntityFilterItem item;
             return item.Deserialize(in) != 0 && item.inclusive == 1 ? 1u : 0u;
         }},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        const RkgCountedPtr<RkStepEntityReference> second(new RkStepEntityReference(new RkReferenceOnTopoItem()));
        RkSerializationWriteContext context(kVersion);
        second->PrepareSerialize(context);
        const std::vector<std::uint8_t> bytes = Written(context, [&](RkSerialization& out) {
            out.WriteUnsignedInteger(2);
            row.write(out);
            second->Serialize(out);
        });
        PlainReader reader(bytes, kVersion);
        EXPECT_EQ(Unsigned(reader.stream), 2u);
        // ASSERT, because once entry 1 has failed the stream position means nothing and the checks
        // on entry 2 would only add noise.
        ASSERT_EQ(row.read(reader.stream), 1u);
        EXPECT_EQ(Unsigned(reader.stream), 1000903u);
        const RkgCountedPtr<RkStepEntityReference> read(new RkStepEntityReference());
        ASSERT_EQ(read->Deserialize(reader.stream), 1u);
        ExpectSentinel(reader.stream);
        ASSERT_NE(read->GetReferencedEntity(), nullptr);
        EXPECT_EQ(read->GetReferencedEntity()->GetType(), 1000077u);
    }
}
