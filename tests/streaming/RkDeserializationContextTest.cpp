// The per-file read context: remaps, referable kinds, identifiers, reference
// resolution across file structures, key names and the guards.
#include <gtest/gtest.h>

#include "serialization/SerializationTestSupport.h"
#include "base/RkPRCBase.h"
#include "base/RkTypeIds.h"
#include "model/RkProductOccurence.h"
#include "streaming/RkDeserializationContext.h"

namespace {

// An entity of one PRC type that passes the kind test of one type id.
class KindEntity : public RkPRCBase {
public:
    // The kind answered by IsOfType and the PRC type are set apart from each other, so a test can
    // vary the kind while the type used for identifier look-ups stays 310.
    KindEntity(std::uint32_t kindId, std::uint32_t prcType, std::uint32_t identifier)
        : kind(kindId), type(prcType) {
        SetEntityUniqueId(*this, identifier);
    }
    // Falling back to the base class keeps the entity an RkPRCBase for code that tests for that,
    // whatever kind it was given.
    bool IsOfType(std::uint32_t id) const override { return id == kind || RkPRCBase::IsOfType(id); }
    std::uint32_t GetPRCType() const override { return type; }

private:
    std::uint32_t kind;
    std::uint32_t type;
};

// Indices count from 1, and 0xFFFF is the answer for no style. Index 0 and indices past the end of
// the table give it too.
TEST(RkDeserializationContextTest, LineStyleIndicesNeverNameAnotherStyle) {
    RkDeserializationContext context;
    EXPECT_EQ(context.GetReadLineStyleIndex(0), 0xFFFF);
    EXPECT_EQ(context.GetReadLineStyleIndex(1), 0xFFFF);
    // Cut to 16 bits, 0x12345 would become 0x2345, which is the first entry's style. An entry that
    // does not fit has to give 0xFFFF instead. The loop below also asks for index 5, one past
    // these four entries.
    for (std::uint32_t entry : {0x2345u, 0x12345u, 0xFFFFFFFFu, 0xFFFFu}) {
        context.GraphicsRemap().LineStyles.Append(entry);
    }
    const std::uint16_t expected[] = {0x2345, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF};
    for (std::uint32_t i = 1; i <= 5; ++i) {
        EXPECT_EQ(context.GetReadLineStyleIndex(i), expected[i - 1]) << i;
    }
}

TEST(RkDeserializationContextTest, ReferableKindsFollowTheVersion) {
    struct Case {
        std::uint32_t kind;
        std::uint32_t below;
        bool before;
        bool after;
    };
    // Each row is checked at the version just under its limit and at the limit itself. The linked
    // item has two rows because it is referable only in between: it joins at 3336 and leaves at
    // 6131. The representation item is referable on both sides of 6131, the plain base type on
    // neither.
    const Case cases[] = {
        {kRkLinkedItemType, 3336, false, true},
        {kRkMarkupType, 4191, false, true},
        {kRkMarkupLeaderType, 4191, false, true},
        {kRkProductDefinitionType, 6131, true, false},
        {kRkProductRelationshipType, 6131, true, false},
        {kRkLinkedItemType, 6131, true, false},
        {kRkProductOccurenceType, 6131, false, true},
        {kRkRepresentationItemType, 6131, true, true},
        {kRkPRCBaseType, 6131, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        for (const bool after : {false, true}) {
            RkDeserializationContext context(after ? c.below : c.below - 1);
            RkgCountedPtr<RkPRCAllBase> entity(new KindEntity(c.kind, 310, 1));
            context.AddEntityForReferences(entity.GetPointer());
            EXPECT_EQ(context.EntityTable().GetEntityCount(), (after ? c.after : c.before) ? 1u : 0u);
            // The readers' name records by the same rule, into the same table.
            EXPECT_EQ(context.RecordReferencableEntity(entity.GetPointer()), 0u);
            // The same entity recorded twice counts twice, since the table does not look for
            // duplicates. The 0 returned above is the same whether or not the entity was recorded,
            // so only the count shows it.
            EXPECT_EQ(context.EntityTable().GetEntityCount(), (after ? c.after : c.before) ? 2u : 0u);
        }
    }
}

TEST(RkDeserializationContextTest, OnlyAContextWithALinkedContextRegistersAndRenames) {
    // The two versions lie on either side of a limit for identifier 0. With a linked context, 7042
    // accepts and registers it, while 7043 returns 0 and leaves the table without it.
    for (const std::uint32_t version : {7042u, 7043u}) {
        RkDeserializationContext context(version);
        KindEntity zero(kRkPRCBaseType, 310, 0);
        // Without a linked context the call succeeds and registers nothing, so its result alone
        // does not show that the entity can be found.
        EXPECT_EQ(context.FinishEntityRead(&zero), 1u);
        EXPECT_EQ(context.IdentifierTable().FindByUniqueId(310, 0), nullptr);
        context.CreateLinkedContext();
        EXPECT_EQ(context.FinishEntityRead(&zero), version == 7042 ? 1u : 0u);
        EXPECT_EQ(context.IdentifierTable().FindByUniqueId(310, 0), version == 7042 ? &zero : nullptr);
    }
    RkDeserializationContext renaming(8137);
    // The flag has no effect by itself. The name stays as it was until a linked context exists as
    // well.
    renaming.RenameEntities = 1;
    KindEntity named(kRkPRCBaseType, 310, 3);
    named.SetName(RkString(u"n"));
    renaming.FinishEntityRead(&named);
    EXPECT_TRUE(named.GetNameCopy() == RkString(u"n"));
    renaming.CreateLinkedContext();
    renaming.FinishEntityRead(&named);
    // With a start position of 0, rfind can only match at the beginning, so this checks the prefix
    // and leaves the text after the dot open.
    EXPECT_EQ(std::u16string(named.GetNameCopy().GetText()).rfind(u"n.", 0), 0u);
}

TEST(RkDeserializationContextTest, AKeyNameIsTheNameThenTheHexOfTheReference) {
    RkDeserializationContext context(8137);
    // The file structure and its UUID are set before any key name is made, since the name is built
    // from a reference to the entity and not from its own name alone.
    context.FileStructureRecord().SetFileStructure(new RkFileStructure());
    context.FileStructureRecord().SetFileStructureUuid(RkUuid(1, 2, 3, 4));
    RkgCountedPtr<RkProductOccurence> bolt(new RkProductOccurence());
    bolt.Get()->SetName(RkString(u"Bolt"));
    SetEntityUniqueId(*bolt.Get(), 5);
    ASSERT_EQ(bolt.Get()->GetPRCType(), 310u);
    RkString name;
    context.MakeEntityKeyName(name, bolt.Get());
    EXPECT_EQ(std::u16string(name.GetText()), u"Bolt.80a0481a089b405050");
    context.CreateLinkedContext();
    context.FinishEntityRead(bolt.Get());
    RkString reference;
    context.MakeReferenceName(reference, bolt.Get());
    // Both ways of naming the entity have to agree, or a name made from a reference would not
    // match the key made from the entity itself.
    EXPECT_TRUE(reference == name);
}

// A root with three file-structure contexts, each holding one entity of type 310.
struct Tree {
    RkDeserializationContext root{8137};
    KindEntity entities[3] = {{kRkPRCBaseType, 310, 1}, {kRkPRCBaseType, 310, 2}, {kRkPRCBaseType, 310, 3}};
    KindEntity rootEntity{kRkPRCBaseType, 310, 9};

    Tree() {
        root.FileStructureRecord().SetFileStructure(new RkFileStructure());
        root.FileStructureRecord().SetFileStructureUuid(RkUuid(9, 9, 9, 9));
        root.IdentifierTable().AddReadEntity(&rootEntity, 0);
        // The children get UUIDs 3, 2 and 1 while their entities get identifiers 1, 2 and 3. The
        // descending UUIDs make sure that the sorted index differs from the order of adding.
        for (std::uint32_t i = 0; i < 3; ++i) {
            auto* child = new RkDeserializationContext(8137);
            child->FileStructureRecord().SetFileStructure(new RkFileStructure());
            child->FileStructureRecord().SetFileStructureUuid(RkUuid(3 - i, 0, 0, 0));
            child->SetMaster(&root);
            child->IdentifierTable().AddReadEntity(&entities[i], 0);
            // The root owns the child from here on and frees it when it is destroyed, which is why
            // nothing in this struct deletes one.
            root.AddFileStructureContext(child);
        }
        // Called once after the last child is in, because look-ups by UUID go through this index.
        // Sorting does not move the children: UUID 1 is still found at position 2, where it was
        // added.
        root.SortFileStructureIndex();
    }
};

// Index is the entity's unique identifier and not a position in a table. The type has to be the
// 310 that the entities of Tree report.
RkReferenceUniqueIdentifier Reference(const RkUuid& uuid, std::int32_t index) {
    RkReferenceUniqueIdentifier r;
    r.Uuid = uuid;
    r.Type = 310;
    r.Index = index;
    return r;
}

TEST(RkDeserializationContextTest, ReferencesResolveAcrossFileStructuresAndThroughTheMaster) {
    Tree tree;
    EXPECT_EQ(tree.root.FindFileStructureContext(RkUuid(1, 0, 0, 0)), 2);
    RkDeserializationContext* second = tree.root.GetFileStructureContext(1);
    // The second child has UUID 2, so this reference reaches its sibling by way of the master. The
    // next line resolves in the child's own table.
    EXPECT_EQ(second->ResolveReference(Reference(RkUuid(3, 0, 0, 0), 1)), &tree.entities[0]);
    EXPECT_EQ(second->ResolveReference(Reference(RkUuid(2, 0, 0, 0), 2)), &tree.entities[1]);
    EXPECT_EQ(second->ResolveReference(Reference(RkUuid(2, 0, 0, 0), -1)), nullptr);
    EXPECT_EQ(second->ResolveReference(Reference(RkUuid(7, 7, 7, 7), 1)), nullptr);
    EXPECT_EQ(tree.root.GetFileStructureContext(0)->FindContextOfEntity(&tree.entities[1]), second);
    // A miss goes on in the master, unless a linked context exists.
    RkDeserializationContext sameUuid(8137);
    // This context shares the root's UUID but has no entities. The reference counts as its own,
    // misses in its table, and is then found among the root's entities.
    sameUuid.SetMaster(&tree.root);
    sameUuid.FileStructureRecord().SetFileStructure(new RkFileStructure());
    sameUuid.FileStructureRecord().SetFileStructureUuid(RkUuid(9, 9, 9, 9));
    EXPECT_EQ(sameUuid.ResolveReference(Reference(RkUuid(9, 9, 9, 9), 9)), &tree.rootEntity);
    // A linked context ends the search at this context's own table, so the reference that was just
    // resolved now gives null.
    sameUuid.CreateLinkedContext();
    EXPECT_EQ(sameUuid.ResolveReference(Reference(RkUuid(9, 9, 9, 9), 9)), nullptr);

    // The child contexts of referenced files are never searched.
    KindEntity inSubFile(kRkPRCBaseType, 310, 4);
    auto* subContext = new RkDeserializationContext(8137);
    subContext->IdentifierTable().AddReadEntity(&inSubFile, 0);
    SubFileEntry entry;
    tree.root.SubFiles().AddEntry(entry, subContext);
    // Identifier 4 exists only in the context of the referenced file, so a null result shows that
    // the search did not go there.
    EXPECT_EQ(tree.root.ResolveReference(Reference(RkUuid(9, 9, 9, 9), 4)), nullptr);
    EXPECT_EQ(tree.root.ResolveReference(Reference(RkUuid(), 4)), nullptr);
    tree.root.CreateLinkedContext();
}

TEST(RkDeserializationContextTest, FileStructureIndicesAndChildContextsUnderTheReadersNames) {
    Tree tree;
    // Children hold UUIDs 3, 2, 1 at positions 0, 1, 2; a child asks its master.
    RkDeserializationContext* child = tree.root.GetChildContext(0);
    ASSERT_NE(child, nullptr);
    for (std::uint32_t i = 0; i < 3; ++i) {
        const RkUuid uuid(3 - i, 0, 0, 0);
        EXPECT_EQ(tree.root.FindFileStructureIndex(uuid), static_cast<std::int32_t>(i));
        // A child has no file structures below it here, so it can only give the root's positions
        // by asking its master.
        EXPECT_EQ(child->FindFileStructureIndex(uuid), static_cast<std::int32_t>(i));
        EXPECT_EQ(tree.root.GetChildContext(i), tree.root.GetFileStructureContext(i));
        EXPECT_EQ(child->GetChildContext(i), tree.root.GetFileStructureContext(i));
    }
    EXPECT_EQ(tree.root.FindFileStructureIndex(RkUuid(9, 9, 9, 9)), -1) << "the root's own UUID names no child";
    EXPECT_EQ(tree.root.GetChildContext(3), nullptr);
}

TEST(RkDeserializationContextTest, GuardsSwitchAndRestore) {
    RkDeserializationContext context(8137);
    RkDeserialization stream;
    stream.SetReadContext(&context);
    {
        // While no linked context exists, switching leaves the stream on the context it had, so
        // callers need not test for one first.
        RkReadContextGuard guard;
        SwitchReadContext(guard, stream);
        EXPECT_EQ(stream.GetReadContext(), &context);
    }
    RkDeserializationContext* linked = context.CreateLinkedContext();
    EXPECT_EQ(linked->GetVersion(), 8137u);
    {
        RkReadContextGuard guard;
        SwitchReadContext(guard, stream);
        // The stream stays on the linked context only as long as the guard lives. Leaving the
        // block puts the first context back, so the guard must be declared in the scope that does
        // the reading.
        EXPECT_EQ(stream.GetReadContext(), linked);
    }
    EXPECT_EQ(stream.GetReadContext(), &context);

    // The markup owner uses slot 0 and the product occurrence slot 1. Each guard restores only the
    // slot it saved, so the inner one puts slot 0 back to null and leaves a in slot 1.
    KindEntity a(kRkPRCBaseType, 310, 1), b(kRkPRCBaseType, 310, 2);
    {
        RkCurrentEntitiesGuard outer;
        SaveCurrentProductOccurrence(outer, context, &a);
        {
            RkCurrentEntitiesGuard inner;
            SaveCurrentMarkupOwner(inner, context, &b);
            EXPECT_EQ(context.CurrentEntities[0], &b);
            EXPECT_EQ(context.CurrentEntities[1], &a);
        }
        EXPECT_EQ(context.CurrentEntities[0], nullptr);
        EXPECT_EQ(context.CurrentEntities[1], &a);
    }
    EXPECT_EQ(context.CurrentEntities[1], nullptr);
}

TEST(RkDeserializationContextTest, PendingTessellationLinksRefuseIndexZero) {
    RkDeserializationContext context;
    RkgCountedPtr<RkPRCAllBase> item(new RkPRCBase());
    const std::uint64_t traced = palvex::detail::LastReadError().count;
    // Tessellation indices count from 1 in the stream and from 0 in the pending links, so the 3
    // below is stored as 2. Index 0 would have no place there and is recorded as a read error.
    context.GetTessellation(0, item.GetPointer());
    EXPECT_EQ(palvex::detail::LastReadError().count, traced + 1);
    context.GetTessellation(3, item.GetPointer());
    // A null item adds no link, so the list holds one entry after the three calls.
    context.GetTessellation(2, nullptr);
    ASSERT_EQ(context.TessellationReferences().GetPendingLinks().size, 1u);
    EXPECT_EQ(context.TessellationReferences().GetPendingLinks().data[0].Index, 2u);
    context.Clear();
    EXPECT_EQ(context.TessellationReferences().GetPendingLinks().size, 0u);
}

// Nothing is checked after the delete. A context or entity that is leaked or freed twice shows up
// only when the test runs under a memory checker.
TEST(RkDeserializationContextTest, DestroyingARootFreesEveryContextItOwns) {
    auto* root = new RkDeserializationContext(8137);
    for (int i = 0; i < 3; ++i) {
        auto* child = new RkDeserializationContext();
        child->SetMaster(root);
        child->FileStructureRecord().SetFileStructure(new RkFileStructure());
        root->AddFileStructureContext(child);
    }
    root->CreateLinkedContext()->HoldFactoryEntity(new RkPRCBase());
    root->HoldFactoryEntity(new RkPRCBase());
    // The linked context also belongs to the root but is not counted among its file structure
    // contexts.
    EXPECT_EQ(root->GetFileStructureContextCount(), 3u);
    delete root;
}

}  // namespace
