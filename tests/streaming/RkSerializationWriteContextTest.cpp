// The write context: identifiers, entity positions, settings, guards and
// the life of its child and linked contexts.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <unordered_map>
#include <vector>

#include "serialization/SerializationTestSupport.h"
#include "base/RkReferenceOnTopoItem.h"
#include "geometry/RkBrepModel.h"
#include "geometry/RkCoordinateSystem.h"
#include "geometry/RkTransformation3d.h"
#include "markup/RkMarkup.h"
#include "markup/RkMarkupLeader.h"
#include "markup/RkMarkupTextProperties.h"
#include "model/RkFileStructure.h"
#include "model/RkProductDefinition.h"
#include "model/RkProductOccurence.h"
#include "model/RkProductRelationship.h"
#include "streaming/WriteEntityTable.h"
#include "rkgeom/core/RkStrongAssertFailed.h"
#include "streaming/RkReferencableTypes.h"
#include "streaming/RkSerialization.h"
#include "support/SerializedBits.h"
#include "visual/RkFilter.h"

namespace {

// A storedId of 0 means the entity gets no identifier here. Any other value is set before
// registration, as on an entity that arrives with an identifier from an earlier save.
RkgCountedPtr<RkProductOccurence> NamedOccurrence(const char16_t* name, std::uint32_t storedId = 0) {
    RkgCountedPtr<RkProductOccurence> occurrence(new RkProductOccurence());
    occurrence->SetName(name);
    if (storedId != 0) {
        SetEntityUniqueId(*occurrence, storedId);
    }
    return occurrence;
}

// A context registering identifiers: a file structure and a linked context.
struct RegisteringContext {
    // The flag decides how stored identifiers are treated: with true the structure is set as
    // existing and RegisterEntity may keep them, with false it numbers entities anew. The linked
    // context is needed too, because RegisterEntity returns 0 without one.
    explicit RegisteringContext(bool existing = false) {
        context.FileStructureRecord().SetFileStructure(structure.GetPointer(), existing ? 1 : 0);
        CreateLinkedContext(context);
    }
    // Declared before the context, so it is destroyed after it and the file structure record does
    // not outlast the structure it was given.
    RkgCountedPtr<RkFileStructure> structure{new RkFileStructure()};
    RkSerializationWriteContext context;
};

// Separates the two refusals of RegisterEntity, 0xFFFFFFFF and 0, from real identifiers, which
// start at 1 here. Callers have to check for both values before they use the result.
TEST(RkSerializationWriteContextTest, RegisterEntityGivesIdentifiersOnlyToWhatCanBeReferenced) {
    const RkgCountedPtr<RkProductOccurence> a = NamedOccurrence(u"a");
    {
        RkSerializationWriteContext bare;
        EXPECT_EQ(bare.RegisterEntity(a.GetPointer()), 0xFFFFFFFFu) << "without a file structure";
        RkgCountedPtr<RkFileStructure> structure(new RkFileStructure());
        bare.FileStructureRecord().SetFileStructure(structure.GetPointer());
        // With a file structure but no linked context the result is 0, not 0xFFFFFFFF, so the two
        // missing preconditions can be told apart.
        EXPECT_EQ(bare.RegisterEntity(a.GetPointer()), 0u) << "without a linked context";
    }
    RegisteringContext fresh;
    const RkgCountedPtr<RkProductOccurence> b = NamedOccurrence(u"b");
    const RkgCountedPtr<RkProductOccurence> c = NamedOccurrence(u"c");
    EXPECT_EQ(fresh.context.RegisterEntity(a.GetPointer()), 1u);
    EXPECT_EQ(fresh.context.RegisterEntity(b.GetPointer()), 2u);
    EXPECT_EQ(fresh.context.RegisterEntity(c.GetPointer()), 3u);
    // Registration is idempotent: a gets its 1 back and the counter does not move, which is why
    // the next identifier below is 4 after four calls for three entities.
    EXPECT_EQ(fresh.context.RegisterEntity(a.GetPointer()), 1u) << "a second registration";
    // The identifier is also stored on the entity itself, not just returned.
    EXPECT_EQ(GetEntityUniqueId(*c, 0), 3u);
    const RkUniqueIdTables& tables = fresh.context.UniqueIdTables();
    EXPECT_EQ(tables.GetNextUniqueIdentifier(*fresh.structure), 4u);
    // The write counts on its own: the same model saved again counts from
    // the same place.
    EXPECT_EQ(fresh.structure->GetNextUniqueIdentifier(), 1u);
    // A file structure is not of a referencable type, so it is refused even though the context is
    // complete. The refusal uses up no identifier: the counter is still 4 afterwards.
    RkgCountedPtr<RkFileStructure> notReferencable(new RkFileStructure());
    EXPECT_EQ(fresh.context.RegisterEntity(notReferencable.GetPointer()), 0xFFFFFFFFu);
    EXPECT_EQ(tables.GetNextUniqueIdentifier(*fresh.structure), 4u);
}

// A stored identifier is kept if it lies below the counter and no other entity of the same type
// holds it; otherwise the entity takes the counter's value. With the counter at 5, first keeps 2,
// twin finds 2 taken and gets 5, and high, with 9 against a counter now at 6, gets 6.
TEST(RkSerializationWriteContextTest, KeepExistingKeepsAStoredIdentifierNoOtherEntityHas) {
    RegisteringContext keeping(true);
    keeping.structure->SetNextUniqueIdentifier(5);
    const RkgCountedPtr<RkProductOccurence> first = NamedOccurrence(u"first", 2);
    const RkgCountedPtr<RkProductOccurence> twin = NamedOccurrence(u"twin", 2);
    const RkgCountedPtr<RkProductOccurence> high = NamedOccurrence(u"high", 9);
    EXPECT_EQ(keeping.context.RegisterEntity(first.GetPointer()), 2u);
    EXPECT_EQ(keeping.context.UniqueIdTables().GetNextUniqueIdentifier(*keeping.structure), 5u)
        << "a kept identifier leaves the counter";
    // Two entities of one type never share an identifier.
    EXPECT_EQ(keeping.context.RegisterEntity(twin.GetPointer()), 5u);
    EXPECT_EQ(GetEntityUniqueId(*twin, 0), 5u);
    EXPECT_EQ(keeping.context.RegisterEntity(high.GetPointer()), 6u) << "at or above the counter";
    // Another type keeps its own identifiers.
    RkgCountedPtr<RkPartDefinition> part(new RkPartDefinition());
    // The same number 2 as first, but on a part definition. It is kept because uniqueness is
    // checked within a type, so an identifier names an entity only together with its type.
    SetEntityUniqueId(*part, 2);
    EXPECT_EQ(keeping.context.RegisterEntity(part.GetPointer()), 2u);

    // The counterpart with the flag off: 2 is free and below the counter, yet the entity is
    // renumbered to 5.
    RegisteringContext renumbering(false);
    renumbering.structure->SetNextUniqueIdentifier(5);
    const RkgCountedPtr<RkProductOccurence> stored = NamedOccurrence(u"stored", 2);
    EXPECT_EQ(renumbering.context.RegisterEntity(stored.GetPointer()), 5u);
}

// GetWriteSettings chooses between two arrays on each call: the current product record's from
// version 6300 on, the context's own before that or while no record is current. A pointer fetched
// before a guard therefore does not follow the change of record, and the test asks again after
// setting it.
TEST(RkSerializationWriteContextTest, WriteSettingsComeFromTheCurrentProductRecordFrom6300) {
    for (const std::uint32_t version : {6299u, 6300u}) {
        SCOPED_TRACE(version);
        RkSerializationWriteContext context(version);
        RkProductOccurenceRecord record;
        record.WriteSettings[RkSerializationWriteContext::kTreeScale] = 4.0;
        // The record exists already but is not current yet, so both versions still answer with the
        // context's default of 1.0.
        EXPECT_EQ(context.GetWriteSettings()[RkSerializationWriteContext::kTreeScale], 1.0);
        const CurrentRecordsGuard guard(context, &record);
        EXPECT_EQ(context.CurrentProductRecord, &record);
        EXPECT_EQ(context.GetWriteSettings()[RkSerializationWriteContext::kTreeScale], version >= 6300 ? 4.0 : 1.0);
    }
    RkSerializationWriteContext context;
    RkProductOccurenceRecord outer;
    RkProductOccurenceRecord inner;
    {
        // Guards nest like a stack: each one puts back the record it found, so leaving the inner
        // scope brings outer back rather than null.
        const CurrentRecordsGuard first(context, &outer);
        {
            const CurrentRecordsGuard second(context, &inner);
            EXPECT_EQ(context.CurrentProductRecord, &inner);
        }
        EXPECT_EQ(context.CurrentProductRecord, &outer);
    }
    EXPECT_EQ(context.CurrentProductRecord, nullptr);
}

// Each guard multiplies the current scale in place and its destructor undoes that. The values run
// 1, 2, 2 * 3 = 6, 6 * 0.5 = 3, then back to 2 and 1. Restoring works because the guards are
// locals, which C++ destroys in reverse order of declaration.
TEST(RkSerializationWriteContextTest, ScaleGuardsMultiplyAndRestoreInReverseOrder) {
    // The systems outlive the items, which point at them as at session entries.
    std::vector<RkgCountedPtr<RkCoordinateSystem>> systems;
    // The vector holds the owning pointer to each system; the model is only handed the raw one. A
    // system kept in a local of this lambda could be gone by the time a guard reads its scale.
    const auto scaled = [&systems](double factor) {
        auto* transformation = new RkCartesianTransformation3d();
        transformation->SetUniformScale(factor);
        systems.emplace_back(new RkCoordinateSystem(transformation));
        RkgCountedPtr<RkBrepModel> item(new RkBrepModel());
        item->SetCoordinateSystem(systems.back().GetPointer());
        return item;
    };
    const RkgCountedPtr<RkBrepModel> two = scaled(2.0);
    const RkgCountedPtr<RkBrepModel> three = scaled(3.0);
    RkSerializationWriteContext context;
    // Fetched once and read throughout. This works here because no product record becomes current
    // in this test, so the guards change the very array this points to.
    const double* settings = context.GetWriteSettings();
    {
        const WriteScaleGuard outer(&context, two.GetPointer());
        EXPECT_DOUBLE_EQ(settings[RkSerializationWriteContext::kCurrentScale], 2.0);
        {
            const WriteScaleGuard inner(&context, three.GetPointer());
            EXPECT_DOUBLE_EQ(settings[RkSerializationWriteContext::kCurrentScale], 6.0);
            const ScaleFactorGuard factor(&context, 0.5);
            EXPECT_DOUBLE_EQ(settings[RkSerializationWriteContext::kCurrentScale], 3.0);
        }
        EXPECT_DOUBLE_EQ(settings[RkSerializationWriteContext::kCurrentScale], 2.0);
        // A null item has no placement and so counts as a factor of 1: the scale stays at 2.
        const WriteScaleGuard unplaced(&context, nullptr);
        EXPECT_DOUBLE_EQ(settings[RkSerializationWriteContext::kCurrentScale], 2.0);
    }
    EXPECT_DOUBLE_EQ(settings[RkSerializationWriteContext::kCurrentScale], 1.0);
    // A stream without a write context gives the guard nothing to scale. Its Context stays null,
    // which also tells the guard that there is nothing to restore.
    const RkSerialization unbound;
    const WriteScaleGuard nothing(&unbound, two.GetPointer());
    EXPECT_EQ(nothing.Context, nullptr);
}

// The guard switches the stream to the linked context of its current context, if there is one, and
// puts the earlier context back when it ends. Without a linked context the stream keeps writing
// through the context it had.
TEST(RkSerializationWriteContextTest, SaveWriteContextWritesThroughTheLinkedContext) {
    RkSerializationWriteContext context;
    RkSerialization stream;
    stream.SetWriteContext(&context);
    {
        SaveWriteContext guard(stream);
        EXPECT_EQ(stream.GetWriteContext(), &context) << "no linked context yet";
    }
    RkSerializationWriteContext* linked = CreateLinkedContext(context);
    {
        SaveWriteContext guard(stream);
        EXPECT_EQ(stream.GetWriteContext(), linked);
        // Restores early, while the guard is still alive.
        RestoreWriteContext(guard);
        EXPECT_EQ(stream.GetWriteContext(), &context);
        // Moves the stream away again by hand, so that the check after the scope shows the
        // destructor restoring the context even after an early restore.
        stream.SetWriteContext(linked);
    }
    EXPECT_EQ(stream.GetWriteContext(), &context);
}

// Stands in for a real system to make preparation countable. It does not call the base method, so
// the count is its sole effect.
class CountingCoordinateSystem : public RkCoordinateSystem {
public:
    std::uint32_t PrepareWritePRC(RkSerializationWriteContext& /*context*/) override {
        ++prepared;
        return 0;
    }
    int prepared = 0;
};

// The context remembers which objects it has prepared, by pointer, and skips a repeat as well as a
// null. Reset drops that memory, so a context used for another write prepares the same objects
// again.
TEST(RkSerializationWriteContextTest, PrepareOncePreparesEachObjectOnceUntilReset) {
    RkgCountedPtr<CountingCoordinateSystem> system(new CountingCoordinateSystem());
    RkSerializationWriteContext context;
    context.PrepareOnce(system.GetPointer());
    context.PrepareOnce(system.GetPointer());
    context.PrepareOnce(nullptr);
    EXPECT_EQ(system->prepared, 1);
    context.Reset();
    context.PrepareOnce(system.GetPointer());
    EXPECT_EQ(system->prepared, 2);
}

// Writer and reader must count entities alike, or an index written into the stream would name
// another entity when read. Both sides are fed the same entities in step and their counters
// compared before and after each one, on both sides of the version limits at 3336, 4191 and 6131.
TEST(RkSerializationWriteContextTest, AssignWriteIndexCountsWhatTheReaderRecords) {
    std::vector<RkgCountedPtr<RkPRCAllBase>> entities = {
        RkgCountedPtr<RkPRCAllBase>(new RkBrepModel()),           RkgCountedPtr<RkPRCAllBase>(new RkProductDefinition()),
        RkgCountedPtr<RkPRCAllBase>(new RkProductRelationship()), RkgCountedPtr<RkPRCAllBase>(new RkProductOccurence()),
        RkgCountedPtr<RkPRCAllBase>(new RkReferenceOnTopoItem()), RkgCountedPtr<RkPRCAllBase>(new RkMarkup()),
        RkgCountedPtr<RkPRCAllBase>(new RkMarkupLeader()),        RkgCountedPtr<RkPRCAllBase>(new RkFileStructure()),
    };
    for (const std::uint32_t version : {3335u, 3336u, 4190u, 4191u, 6130u, 6131u}) {
        SCOPED_TRACE(version);
        RkSerializationWriteContext context(version);
        RkDeserializationContext reader(version);
        WriteEntityTable& table = context.EntityTable();
        // The last entity is referenced: its index is the reader's position.
        table.AddReferencedObject(entities.back().GetPointer());
        table.AddReferencedObject(entities[3].GetPointer());
        // Called after the last object is listed and before the first index is assigned: it
        // readies the write indices for the entries that the table has by then.
        table.PrepareIndices();
        for (const auto& entity : entities) {
            SCOPED_TRACE(entity->GetType());
            const std::uint32_t before = reader.EntityTable().GetEntityCount();
            EXPECT_EQ(table.EntityCounter, before);
            // The null says that there is no previous object, so no position is given back.
            context.AssignWriteIndex(entity.GetPointer(), nullptr);
            reader.AddEntityForReferences(entity.GetPointer());
            EXPECT_EQ(table.EntityCounter, reader.EntityTable().GetEntityCount());
        }
        // A referenced entity has an index only where the reader records it,
        // and then the index names it.
        const std::int32_t occurrenceIndex = context.FindWriteIndex(entities[3].GetPointer());
        // Product occurrences are recorded from 6131 on. Below that the reader gives them no
        // position, so an index would point at something else and the writer answers -1, although
        // the occurrence was listed as referenced.
        if (version >= 6131) {
            ASSERT_GE(occurrenceIndex, 0);
            EXPECT_EQ(reader.EntityTable().GetEntityAtIndex(occurrenceIndex), entities[3].GetPointer());
        } else {
            EXPECT_EQ(occurrenceIndex, -1);
        }
        // A previous object the reader records gives its position back.
        const std::uint32_t counter = table.EntityCounter;
        // The B-rep model is recorded in all six versions, so naming it as the previous object
        // lowers the counter by one, and the file structure adds nothing back. Naming the file
        // structure as its own previous object, in the next call, leaves the counter as it is.
        context.AssignWriteIndex(entities[7].GetPointer(), entities[0].GetPointer());
        EXPECT_EQ(table.EntityCounter, counter - 1);
        context.AssignWriteIndex(entities[7].GetPointer(), entities[7].GetPointer());
        EXPECT_EQ(table.EntityCounter, counter - 1);
    }
}

// Positions, refusals and stand-ins of the entity table, and a Reset that
// forgets every listing: a table used for a second write starts afresh.
TEST(RkSerializationWriteContextTest, TheEntityTableListsEachObjectOnceUntilReset) {
    std::vector<RkgCountedPtr<RkPRCAllBase>> entities;
    for (int i = 0; i < 3; ++i) {
        entities.emplace_back(new RkProductOccurence());
    }
    const RkgCountedPtr<RkPRCAllBase> standIn(new RkProductOccurence());
    WriteEntityTable table;
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass);
        for (std::uint32_t i = 0; i < 3; ++i) {
            EXPECT_EQ(table.AddReferencedObject(entities[i].GetPointer()), i);
        }
        // A repeat is refused with 0xFFFFFFFF; the position the object already has is not
        // returned. Use IndexOfObject for that.
        EXPECT_EQ(table.AddReferencedObject(entities[1].GetPointer()), 0xFFFFFFFFu);
        EXPECT_EQ(table.GetObjectCount(), 3u);
        EXPECT_EQ(table.AddStandIn(standIn.GetPointer(), entities[2].GetPointer()), 2u);
        EXPECT_EQ(table.AddStandIn(standIn.GetPointer(), entities[0].GetPointer()), 0xFFFFFFFFu);
        EXPECT_EQ(table.IndexOfObject(standIn.GetPointer()), 2);
        EXPECT_EQ(table.IndexOfObject(nullptr), -1);
        table.PrepareIndices();
        table.EntityCounter = 7;
        ASSERT_EQ(table.SetWriteIndex(2), 0);
        EXPECT_EQ(table.FindWriteIndex(standIn.GetPointer()), 7);
        EXPECT_EQ(table.FindWriteIndex(entities[0].GetPointer()), -1);
        // A null holder is listed like any other. The second call differs in its number, 5 instead
        // of 4, and is still refused: the pointer decides whether a holder is already listed.
        EXPECT_EQ(table.AddHolder(nullptr, 4), 0u);
        EXPECT_EQ(table.AddHolder(nullptr, 5), 0xFFFFFFFFu);
        table.ClearHolders();
        EXPECT_EQ(table.AddHolder(nullptr, 4), 0u) << "cleared holders are listed again";
        table.Reset();
        EXPECT_EQ(table.IndexOfObject(entities[0].GetPointer()), -1);
        EXPECT_EQ(table.IndexOfObject(standIn.GetPointer()), -1);
    }
}

// A table naming many entities answers as a map would: positions in listing
// order, each object refused when listed again, stand-ins sharing their
// entries, holders listed once, write indices by object; after a reset, the
// same objects listed in another order take their new positions.
TEST(RkSerializationWriteContextTest, TheEntityTableAnswersForManyObjectsAsAMapWould) {
    constexpr std::uint32_t kCount = 120000;
    std::vector<RkgCountedPtr<RkPRCBase>> entities;
    for (std::uint32_t i = 0; i < kCount + kCount / 10; ++i) {
        entities.emplace_back(new RkPRCBase());
    }
    std::vector<RkgCountedPtr<RkEntityFilterItem>> holders;
    for (std::uint32_t i = 0; i < 3000; ++i) {
        holders.emplace_back(new RkEntityFilterItem());
    }
    // The first kCount are listed, the rest stand in or are never listed.
    std::vector<std::uint32_t> order(kCount);
    for (std::uint32_t i = 0; i < kCount; ++i) {
        order[i] = i;
    }
    WriteEntityTable table;
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass);
        if (pass == 1) {
            table.Reset();
            // The fixed seed makes a failure repeatable.
            std::shuffle(order.begin(), order.end(), std::mt19937(4));
        }
        std::unordered_map<const void*, std::uint32_t> position;
        for (std::uint32_t i = 0; i < kCount; ++i) {
            const RkPRCBase* object = entities[order[i]].GetPointer();
            ASSERT_EQ(table.AddReferencedObject(object), i);
            position[object] = i;
            // Every fifth step lists an object again while the table is still growing. At i = 10
            // that is the one at position 5; at i = 0 it is the object just listed.
            if (i % 5 == 0) {
                const RkPRCBase* earlier = entities[order[i / 2]].GetPointer();
                ASSERT_EQ(table.AddReferencedObject(earlier), 0xFFFFFFFFu) << i;
            }
        }
        ASSERT_EQ(table.GetObjectCount(), kCount);
        for (std::uint32_t s = kCount; s < kCount + kCount / 20; ++s) {
            const RkPRCBase* object = entities[(s * 7) % kCount].GetPointer();
            ASSERT_EQ(table.AddStandIn(entities[s].GetPointer(), object), position.at(object)) << s;
            position[entities[s].GetPointer()] = position.at(object);
        }
        EXPECT_EQ(table.AddStandIn(entities[kCount].GetPointer(), entities[0].GetPointer()), 0xFFFFFFFFu)
            << "a stand-in listed already";
        EXPECT_EQ(table.AddStandIn(entities[kCount + kCount / 20].GetPointer(), entities.back().GetPointer()),
                  0xFFFFFFFFu)
            << "a stand-in for an object not listed";
        EXPECT_EQ(table.AddStandIn(entities[kCount + kCount / 20].GetPointer(), entities[kCount + 1].GetPointer()),
                  0xFFFFFFFFu)
            << "a stand-in for a stand-in";
        for (std::uint32_t h = 0; h < holders.size(); ++h) {
            ASSERT_EQ(table.AddHolder(holders[h].GetPointer(), h), h);
            // Offers a holder listed earlier, or the one just added when h is 0. The refusal must
            // not use up a position, since the next holder is expected at h + 1.
            ASSERT_EQ(table.AddHolder(holders[h / 3].GetPointer(), 0), 0xFFFFFFFFu) << h;
        }
        EXPECT_EQ(table.GetHolderCount(), holders.size());
        table.PrepareIndices();
        for (std::uint32_t i = 0; i < kCount; i += 3) {
            // Gives every third entry an odd index that differs from its position, so the two
            // cannot be confused: position 3 gets 7. Entries between them stay without a write
            // index.
            table.EntityCounter = 2 * i + 1;
            ASSERT_EQ(table.SetWriteIndex(i), 0);
        }
        for (const auto& entity : entities) {
            const auto listed = position.find(entity.GetPointer());
            const std::int32_t expected = listed != position.end() ? static_cast<std::int32_t>(listed->second) : -1;
            ASSERT_EQ(table.IndexOfObject(entity.GetPointer()), expected);
            const std::int32_t written = expected >= 0 && expected % 3 == 0 ? 2 * expected + 1 : -1;
            ASSERT_EQ(table.FindWriteIndex(entity.GetPointer()), written);
        }
    }
}

// Completeness concerns registered entities: AllWritten turns true once both a and b are marked,
// whatever happens with entities that were not registered.
TEST(RkSerializationWriteContextTest, WrittenMarksAndCompleteness) {
    RegisteringContext registering;
    RkUniqueIdTables& tables = registering.context.UniqueIdTables();
    const RkgCountedPtr<RkProductOccurence> a = NamedOccurrence(u"a");
    const RkgCountedPtr<RkProductOccurence> b = NamedOccurrence(u"b");
    RkgCountedPtr<RkBrepModel> model(new RkBrepModel());
    registering.context.RegisterEntity(a.GetPointer());
    registering.context.RegisterEntity(b.GetPointer());
    // For a type without a table the flag decides the result: true is accepted as a mark with
    // nothing to record, while false gives -1 below. Marking does not create a table for the type
    // either.
    EXPECT_EQ(tables.MarkWritten(model.GetPointer(), true), 0) << "a B-rep model is not tracked";
    EXPECT_EQ(tables.GetTypeTable(232), nullptr);
    EXPECT_EQ(tables.MarkWritten(model.GetPointer(), false), -1);
    EXPECT_TRUE(tables.MarkWritten(a.GetPointer(), false) == 0 && !tables.AllWritten());
    EXPECT_EQ(tables.MarkWritten(a.GetPointer(), true), 0);
    EXPECT_FALSE(tables.AllWritten());
    // Its type has a table but the entity was not registered, so marking it fails with -1 and does
    // not affect completeness.
    const RkgCountedPtr<RkProductOccurence> stranger = NamedOccurrence(u"stranger");
    EXPECT_EQ(tables.MarkWritten(stranger.GetPointer(), true), -1);
    EXPECT_EQ(tables.MarkWritten(b.GetPointer(), true), 0);
    EXPECT_TRUE(tables.AllWritten());
}

// The limit of a hundred counts pairs over all types together, not per type. With 75 of each type
// registered, type 310 comes first with all 75 occurrences and leaves room for 25 parts under 311.
TEST(RkSerializationWriteContextTest, TheDigestWritesAHundredNamesAndIdentifiersAtMost) {
    RegisteringContext registering;
    std::vector<RkgCountedPtr<RkPRCAllBase>> entities;
    for (int i = 0; i < 75; ++i) {
        // The vector element takes its own reference before the temporary counted pointer ends
        // with this statement, so the occurrence stays alive.
        entities.emplace_back(NamedOccurrence(u"occurrence").GetPointer());
        RkgCountedPtr<RkPartDefinition> part(new RkPartDefinition());
        part->SetName(u"part");
        entities.emplace_back(part.GetPointer());
    }
    for (const auto& entity : entities) {
        registering.context.RegisterEntity(entity.GetPointer());
    }
    RkSerializationWriteContext plain;
    const std::vector<std::uint8_t> bits = palvex::test::SerializedBits(
        plain, [&](RkSerialization& stream) { registering.context.UniqueIdTables().WriteDigest(stream); });
    PlainReader reader(bits, 8227);
    struct Pair {
        RkString name;
        std::uint32_t identifier;
    };
    std::vector<Pair> pairs;
    for (const std::uint32_t type : {310u, 311u}) {
        std::uint32_t read = 0;
        ASSERT_EQ(reader.stream.ReadUnsignedInteger(read), 1u);
        EXPECT_EQ(read, type);
        const std::uint32_t inType = type == 310 ? 75 : 25;
        for (std::uint32_t i = 0; i < inType; ++i) {
            Pair pair{RkString(), 0};
            ASSERT_EQ(reader.stream.ReadString(pair.name), 1u);
            ASSERT_EQ(reader.stream.ReadUnsignedInteger(pair.identifier), 1u);
            EXPECT_EQ(pair.name, RkString(type == 310 ? u"occurrence" : u"part"));
            // Identifiers rise within a type. The first pair of each type is left out of the
            // comparison because the order starts over there.
            if (i != 0) {
                EXPECT_GT(pair.identifier, pairs.back().identifier) << "identifier order";
            }
            pairs.push_back(pair);
        }
    }
    // Nothing follows the hundredth pair: the same values written alone give the same bits.
    const std::vector<std::uint8_t> expected = palvex::test::SerializedBits(plain, [&](RkSerialization& stream) {
        for (std::size_t i = 0; i < pairs.size(); ++i) {
            if (i == 0 || i == 75) {
                stream.WriteUnsignedInteger(i == 0 ? 310 : 311);
            }
            stream.WriteString(pairs[i].name);
            stream.WriteUnsignedInteger(pairs[i].identifier);
        }
    });
    EXPECT_EQ(bits, expected);
}

// Children take over the version and root of the context they are created from, and the root
// releases them with their linked contexts. The test holds raw pointers and deletes none of them.
TEST(RkSerializationWriteContextTest, ARootOwnsItsChildrenAndLinkedContexts) {
    RkgCountedPtr<RkFileStructure> structure(new RkFileStructure());
    auto root = std::make_unique<RkSerializationWriteContext>(8137);
    CreateLinkedContext(*root);
    for (std::uint32_t i = 0; i < 3; ++i) {
        RkSerializationWriteContext* child =
            CreateChildContext(*root, root.get(), nullptr, structure.GetPointer(), i == 1, nullptr);
        EXPECT_EQ(child->GetVersion(), 8137u);
        EXPECT_EQ(child->GetRootContext(), root.get());
        EXPECT_EQ(child->FileStructureRecord().IsExisting(), i == 1);
        CreateLinkedContext(*child);
        // Adding through the child reaches the root's list, and adding the same child again
        // returns the index it already has. The count below is therefore 3 after all these calls.
        EXPECT_EQ(AddChildContext(*child, child), i) << "through the root";
        EXPECT_EQ(AddChildContext(*root, child), i) << "listed once";
    }
    EXPECT_EQ(root->GetChildCount(), 3u);
    EXPECT_EQ(GetChildContext(*root, 3), nullptr);
    EXPECT_EQ(IndexOfChildContext(*root, root.get()), -1);
    // Destroyed explicitly, while the file structure the children refer to is still alive.
    root.reset();
}

// Unlike the entity table, adding a listed object again returns its existing index, and a null
// gives -1 and no entry.
TEST(RkSerializationWriteContextTest, TextPropertiesAreListedOnce) {
    RkSerializationWriteContext context;
    // Equal properties are still two entries: the very object decides.
    RkgCountedPtr<RkMarkupTextProperties> first(new RkMarkupTextProperties());
    RkgCountedPtr<RkMarkupTextProperties> second(new RkMarkupTextProperties());
    EXPECT_EQ(AddTextPropertiesToTable(context, nullptr), -1);
    EXPECT_EQ(AddTextPropertiesToTable(context, first.GetPointer()), 0);
    EXPECT_EQ(AddTextPropertiesToTable(context, second.GetPointer()), 1);
    EXPECT_EQ(AddTextPropertiesToTable(context, first.GetPointer()), 0);
    EXPECT_EQ(context.TextPropertiesTable().Count(), 2u);
    // One table with the markup tables': what the markups' prepare
    // registers has the same index.
    EXPECT_EQ(context.MarkupGlobals().TextPropertiesTable.IndexOfObject(second.GetPointer()), 1);
    RkgCountedPtr<RkMarkupTextProperties> third(new RkMarkupTextProperties());
    third->PrepareSerialize(context);
    EXPECT_EQ(AddTextPropertiesToTable(context, third.GetPointer()), 2);
}

}  // namespace

namespace {

TEST(RkSerializationWriteContextTest, ReferencableTypesAreTheListedRanges) {
    const std::uint32_t referencable[] = {203, 204, 232, 236, 240, 310, 311, 320, 501, 506,
                                          701, 702, 711, 712, 721, 723, 726, 731, 734, 741, 742};
    // Mostly the numbers right next to a listed range, such as 202 and 205 around 203 to 204, so
    // that a bound off by one is caught.
    const std::uint32_t others[] = {0, 202, 205, 231, 241, 302, 309, 312, 321, 500, 507,
                                    700, 703, 710, 713, 720, 722, 727, 730, 735, 740, 743};
    for (const std::uint32_t type : referencable) {
        EXPECT_TRUE(IsReferencablePrcType(type)) << type;
    }
    for (const std::uint32_t type : others) {
        EXPECT_FALSE(IsReferencablePrcType(type)) << type;
    }
    RkgCountedPtr<RkProductOccurence> occurrence(new RkProductOccurence());
    RkgCountedPtr<RkFileStructure> structure(new RkFileStructure());
    EXPECT_TRUE(IsReferencableEntity(occurrence.GetPointer()));
    // The entity's own type is tested, so a file structure fails as it did in RegisterEntity, and
    // null is answered with false.
    EXPECT_FALSE(IsReferencableEntity(structure.GetPointer()));
    EXPECT_FALSE(IsReferencableEntity(nullptr));
}

}  // namespace

namespace {

TEST(RkSerializationWriteContextTest, SwappedBytesAreCopiedOnlyIntoPlainCurrentStreamsOfTheOwnVersion) {
    struct Case {
        std::uint32_t version;
        bool brepCompressed;
        bool noBrep;
        bool allowed;
    };
    // One case meets all conditions and each other case breaks one: an older version, compressed
    // B-reps, or B-reps left out.
    const Case cases[] = {
        {8227, false, false, true}, {8137, false, false, false}, {6299, false, false, false},
        {8227, true, false, false}, {8227, false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        RkSerializationWriteContext context(c.version);
        context.FileInfo().SetBrepCompressed(c.brepCompressed);
        context.FileInfo().SetNoBrep(c.noBrep);
        EXPECT_EQ(context.AllowsSwapCopy(), c.allowed);
        RkSerialization stream;
        stream.SetWriteContext(&context);
        // RKGEOM's streams never answer the stream query.
        EXPECT_FALSE(CanReuseSwappedData(stream));
    }
}

}  // namespace

namespace {

// Records the order of the preparations and the product record current then.
struct PreparationLog {
    std::vector<std::pair<const void*, const RkProductOccurenceRecord*>> calls;
};

// Wraps an entity type so that preparing it only makes a log entry. The base method is not called,
// so an occurrence does not go on to prepare its part and each entry comes from the function under
// test. The log is held by reference and must outlive the entity.
template <class Entity>
class Logged : public Entity {
public:
    explicit Logged(PreparationLog& log) : log(log) {}
    std::uint32_t PrepareWritePRC(RkSerializationWriteContext& context) override {
        log.calls.emplace_back(this, context.CurrentProductRecord);
        return 0;
    }
    PreparationLog& log;
};
using LoggedOccurrence = Logged<RkProductOccurence>;
using LoggedPart = Logged<RkPartDefinition>;

// Parts are prepared before occurrences, although the occurrence record is appended first. Both
// records name the same occurrence; from the part definition record its part is prepared, from the
// occurrence record the occurrence itself.
TEST(RkSerializationWriteContextTest, RecordsArePreparedPartsFirstWithTheirRecordCurrent) {
    PreparationLog log;
    RkgCountedPtr<LoggedOccurrence> occurrence(new LoggedOccurrence(log));
    RkgCountedPtr<LoggedPart> part(new LoggedPart(log));
    occurrence->SetPartDefinition(part.GetPointer());
    RkSerializationWriteContext context;
    EXPECT_THROW(PrepareFileStructureRecords(context), RkStrongAssertFailed) << "no file structure";
    RkgCountedPtr<RkFileStructure> structure(new RkFileStructure());
    context.FileStructureRecord().SetFileStructure(structure.GetPointer());
    context.OccurrenceRecords().Append(RkProductOccurenceRecord(occurrence.GetPointer()));
    context.PartDefinitionRecords().Append(RkProductOccurenceRecord(occurrence.GetPointer()));
    // An empty record has no part to prepare and is passed over, which is why two calls are
    // expected and not three.
    context.PartDefinitionRecords().Append(RkProductOccurenceRecord());
    PrepareFileStructureRecords(context);
    ASSERT_EQ(log.calls.size(), 2u);
    EXPECT_EQ(log.calls[0].first, part.GetPointer());
    // Compares addresses, so the record made current has to be the stored one and not a copy. The
    // arrays must not grow between the preparation and this check, as that could move their
    // elements.
    EXPECT_EQ(log.calls[0].second, &context.PartDefinitionRecords().data[0]);
    EXPECT_EQ(log.calls[1].first, occurrence.GetPointer());
    EXPECT_EQ(log.calls[1].second, &context.OccurrenceRecords().data[0]);
    EXPECT_EQ(context.CurrentProductRecord, nullptr);
}

}  // namespace
