// Key names of occurrence pairs: built in a write, made again from a read's
// contexts, and resolved back to the entity and its occurrence.
#include <gtest/gtest.h>

#include <cstdint>

#include "base/RkStep.h"
#include "model/RkFileStructure.h"
#include "model/RkProductOccurence.h"
#include "streaming/RkDeserializationContext.h"
#include "streaming/RkOccurrencePairKeys.h"
#include "streaming/RkPrcReferences.h"
#include "streaming/RkSerializationWriteContext.h"
#include "support/PrcEntityStreams.h"
#include "visual/RkFilter.h"

namespace {

// The two identifiers differ so that a reference's Uuid shows whether it came from the root or
// from the sub-file.
const RkUuid kOwnUuid(1, 2, 3, 4);
const RkUuid kOtherUuid(5, 6, 7, 8);

// A step of a referencable type.
struct Item : RkStep {
    std::uint32_t GetPRCType() const override { return 233; }
};

RkString Key(const RkReferenceUniqueIdentifier& reference) {
    RkString key;
    MakeUuidKeyString(key, reference);
    return key;
}

// Builds the expected text independently of the code under test. With keys K1 and K2 the name bolt
// gives bolt.K1_K2; a null second key drops the underscore too, as in node.K1.
RkString Joined(const char16_t* name, const RkString& first, const RkString* second) {
    RkString text(name);
    text.Append(1, u".");
    text.Append(first.GetLength(), first.GetText());
    if (second != nullptr) {
        text.Append(1, u"_");
        text.Append(second->GetLength(), second->GetText());
    }
    return text;
}

}  // namespace

TEST(OccurrencePairKeys, TheWriteNamesTheEntityAndTheOccurrenceOfTheLastSubFile) {
    palvex::test::PrcEntityWriter writer(8227, kOwnUuid);
    RkgCountedPtr<Item> bolt(new Item());
    bolt->SetName(u"bolt");
    RkgCountedPtr<Item> bare(new Item());
    // Both items are registered in the root context, which is where the first half of a pair is
    // looked for.
    writer.context.RegisterEntity(bolt.GetPointer());
    writer.context.RegisterEntity(bare.GetPointer());
    RkgCountedPtr<RkProductOccurence> occurrence(new RkProductOccurence(nullptr, nullptr, nullptr, nullptr));
    RkgCountedPtr<RkFileStructure> structure(new RkFileStructure());

    RkString out(u"untouched");
    // No sub-file yet: a pair with an occurrence has nowhere to find it.
    EXPECT_EQ(BuildOccurrencePairKeyName({bolt.GetPointer(), occurrence.GetPointer()}, writer.context, out), -1);
    EXPECT_EQ(BuildOccurrencePairKeyName({nullptr, nullptr}, writer.context, out), -1);
    // Neither failure may write to the output, so the initial text must survive both calls.
    EXPECT_EQ(out, RkString(u"untouched"));

    RkSerializationWriteContext* child =
        CreateChildContext(writer.context, &writer.context, nullptr, structure.GetPointer(), false, nullptr);
    // The sub-file gets its own identifier so that the occurrence's reference can be told apart
    // from one in the root.
    child->FileStructureRecord().SetFileStructureUuid(kOtherUuid);
    CreateLinkedContext(*child);
    // From here on the root has a sub-file to search, but the next call still fails until the
    // occurrence is registered in that sub-file.
    AddChildContext(writer.context, child);
    // Located nowhere in the sub-file.
    EXPECT_NE(BuildOccurrencePairKeyName({bolt.GetPointer(), occurrence.GetPointer()}, writer.context, out), 0);
    child->RegisterEntity(occurrence.GetPointer());

    RkReferenceUniqueIdentifier first;
    RkReferenceUniqueIdentifier second;
    // The expected keys come from direct lookups, bolt in the root and the occurrence in the
    // child, and are then compared with what the builder finds by itself.
    ASSERT_EQ(FindOwningFileStructure(writer.context, *bolt, first), 0);
    ASSERT_EQ(FindOwningFileStructure(*child, *occurrence, second), 0);
    const RkString secondKey = Key(second);
    // From the sub-file's context too: the root's are used.
    ASSERT_EQ(BuildOccurrencePairKeyName({bolt.GetPointer(), occurrence.GetPointer()}, *child, out), 0);
    EXPECT_EQ(out, Joined(u"bolt", Key(first), &secondKey));

    ASSERT_EQ(FindOwningFileStructure(writer.context, *bare, first), 0);
    // An entity without a name is written as node, and a null occurrence leaves a single key, so
    // this form needs nothing from the sub-file.
    ASSERT_EQ(BuildOccurrencePairKeyName({bare.GetPointer(), nullptr}, writer.context, out), 0);
    EXPECT_EQ(out, Joined(u"node", Key(first), nullptr));

    // The text parses back into both references.
    RkgArray<RkReferenceUniqueIdentifier> references;
    // Built again because out now holds the single-key name of the bare item.
    ASSERT_EQ(BuildOccurrencePairKeyName({bolt.GetPointer(), occurrence.GetPointer()}, writer.context, out), 0);
    ASSERT_TRUE(RkEntityKeyNames().ParseKeyName(out, references));
    ASSERT_EQ(references.size, 2u);
    EXPECT_EQ(references.data[1].Uuid, kOtherUuid);
    EXPECT_EQ(references.data[1].Index, second.Index);
}

TEST(OccurrencePairKeys, TheReadMakesTheNameAgainAndResolvesIt) {
    RkDeserializationContext top(8227);
    top.FileStructureRecord().SetFileStructure(new RkFileStructure());
    top.FileStructureRecord().SetFileStructureUuid(kOwnUuid);
    RkgCountedPtr<RkFilter> entity(new RkFilter());
    entity->SetName(u"nut");
    // The identifiers 3, 8 and 9 are set by hand in place of a real read; the key names made below
    // depend on them.
    entity->Identifiers().PrcUniqueIdentifier = 3;
    top.IdentifierTable().AddReadEntity(entity.GetPointer(), top.GetNoIdentifier());
    RkgCountedPtr<RkProductOccurence> occurrence(new RkProductOccurence(nullptr, nullptr, nullptr, nullptr));
    occurrence->SetName(u"gear");
    occurrence->GetSpecificBaseData()->Identifiers().PrcUniqueIdentifier = 8;
    RkgCountedPtr<RkFilter> notAnOccurrence(new RkFilter());
    notAnOccurrence->Identifiers().PrcUniqueIdentifier = 9;

    RkString out(u"untouched");
    EXPECT_EQ(GetOccurrencePairKeyName({entity.GetPointer(), occurrence.GetPointer()}, top, out), -1)
        << "no child context";
    EXPECT_EQ(out, RkString(u"untouched"));

    auto* child = new RkDeserializationContext(8227);
    child->FileStructureRecord().SetFileStructure(new RkFileStructure());
    child->FileStructureRecord().SetFileStructureUuid(kOtherUuid);
    child->IdentifierTable().AddReadEntity(occurrence.GetPointer(), child->GetNoIdentifier());
    // The filter sits in the same child table as the occurrence, so a key for it is found and only
    // its type can make the resolve fail.
    child->IdentifierTable().AddReadEntity(notAnOccurrence.GetPointer(), child->GetNoIdentifier());
    top.AddFileStructureContext(child);
    // Runs once the child has been added, so that the index covers it before any name is made or
    // resolved.
    top.SortFileStructureIndex();

    ASSERT_EQ(GetOccurrencePairKeyName({entity.GetPointer(), occurrence.GetPointer()}, top, out), 0);
    // Each half is made by the context that holds its entity, the top for the filter and the child
    // for the occurrence. The first half's length is then the place where the underscore must
    // stand.
    RkString firstName;
    top.MakeEntityKeyName(firstName, entity.GetPointer());
    RkString secondName;
    child->MakeEntityKeyName(secondName, occurrence.GetPointer());
    EXPECT_TRUE(out.GetLength() > firstName.GetLength());
    EXPECT_EQ(out.GetText()[firstName.GetLength()], u'_');

    RkOccurrencePair pair;
    ASSERT_EQ(ResolveOccurrencePairKeyName(pair, top, out), 0);
    EXPECT_EQ(pair.Entity, entity.GetPointer());
    EXPECT_EQ(pair.Occurrence, occurrence.GetPointer());
    // The pair still holds the occurrence from the previous call, so the null expected below shows
    // that a one-key name clears it.
    ASSERT_EQ(ResolveOccurrencePairKeyName(pair, top, firstName), 0);
    EXPECT_EQ(pair.Entity, entity.GetPointer());
    EXPECT_EQ(pair.Occurrence, nullptr);

    // A second key naming an item, an unknown entity or a text without key:
    // -1 and the pair unchanged.
    ASSERT_EQ(GetOccurrencePairKeyName({entity.GetPointer(), notAnOccurrence.GetPointer()}, top, out), 0);
    // Cleared first, so that the final check on Entity can tell an untouched pair from one written
    // by a failing call.
    pair = {nullptr, nullptr};
    EXPECT_EQ(ResolveOccurrencePairKeyName(pair, top, out), -1);
    EXPECT_EQ(ResolveOccurrencePairKeyName(pair, top, RkString(u"nokey")), -1);
    RkgCountedPtr<RkFilter> unread(new RkFilter());
    // This identifier was added to no table: the key is well formed but leads to no entity.
    unread->Identifiers().PrcUniqueIdentifier = 44;
    RkString unknown;
    top.MakeEntityKeyName(unknown, unread.GetPointer());
    EXPECT_EQ(ResolveOccurrencePairKeyName(pair, top, unknown), -1);
    EXPECT_EQ(pair.Entity, nullptr);
    EXPECT_EQ(GetOccurrencePairKeyName({nullptr, nullptr}, top, out), -1);
}
