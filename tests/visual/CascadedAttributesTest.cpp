/*
 * Exercises how a set of cascaded attributes is reset, copied and carried into a product
 * relationship. The first two tests start from customised attributes, so a field that a reset or a
 * copy misses shows up against a fresh or source object. The fixture then gives a relationship
 * three items and calls EnterRelationship on a son with different fathers: the result tells
 * whether the relationship has items, and the caller's two output lists receive the surviving
 * links and, index by index, their origins. The son may end up pointing at those lists, so they
 * have to outlive its use.
 */
#include "visual/RkCascadedAttributes.h"

#include <gtest/gtest.h>

#include "model/RkProductRelationship.h"
#include "rkgeom/core/RkStrongAssertFailed.h"

namespace {

using Links = RkCascadedAttributes::LinkList;

// The three lists and the target are stored as plain addresses, so the caller must keep them alive
// for as long as the returned attributes are used.
RkCascadedAttributes Customised(Links& links, Links& origins, RkCascadedAttributes::ReferenceList& references,
                                RkPRCAllBase* target) {
    RkCascadedAttributes attributes;
    attributes.show = 0;
    attributes.removed = 1;
    attributes.layer = 3;
    attributes.lineStyle.SetWidth(2.5f);
    attributes.lineStyle.SetLineColorIndex(9);
    attributes.flags.fill(1);
    attributes.name = RkString(u"Bracket");
    attributes.relationshipLinks = &links;
    attributes.linkOrigins = &origins;
    attributes.entityReferences = &references;
    attributes.matchedTarget = target;
    return attributes;
}

TEST(RkCascadedAttributes, SetDefaultsResetsGraphicsButKeepsNameAndLists) {
    Links links;
    Links origins;
    RkCascadedAttributes::ReferenceList references;
    const RkgCountedPtr<RkProductRelationship> target(new RkProductRelationship);
    RkCascadedAttributes attributes = Customised(links, origins, references, target.GetPointer());
    attributes.SetDefaults();

    const RkCascadedAttributes fresh;
    EXPECT_EQ(attributes.show, fresh.show);
    EXPECT_EQ(attributes.removed, fresh.removed);
    EXPECT_EQ(attributes.layer, RkCascadedAttributes::kNoLayer);
    EXPECT_TRUE(attributes.lineStyle == fresh.lineStyle);
    EXPECT_EQ(attributes.flags, fresh.flags);
    // Building a u16string compares the characters; comparing the two pointers directly would
    // compare addresses.
    EXPECT_EQ(std::u16string(attributes.name.GetText()), u"Bracket");
    EXPECT_EQ(attributes.relationshipLinks, &links);
    EXPECT_EQ(attributes.linkOrigins, &origins);
    EXPECT_EQ(attributes.entityReferences, &references);
    EXPECT_EQ(attributes.matchedTarget, target.GetPointer());
    EXPECT_EQ(fresh.show, 1);
    EXPECT_EQ(fresh.relationshipLinks, nullptr);
    // The default name is an empty string with a real text pointer, which is not the same state as
    // a missing name.
    ASSERT_NE(fresh.name.GetText(), nullptr);
    EXPECT_EQ(fresh.name.GetLength(), 0);
}

TEST(RkCascadedAttributes, CopyFromTakesEveryFieldAndSharesTheName) {
    Links links;
    Links origins;
    RkCascadedAttributes::ReferenceList references;
    const RkgCountedPtr<RkProductRelationship> target(new RkProductRelationship);
    const RkCascadedAttributes source = Customised(links, origins, references, target.GetPointer());
    RkCascadedAttributes copy;
    copy.CopyFrom(source);

    EXPECT_EQ(copy.show, 0);
    EXPECT_EQ(copy.removed, 1);
    EXPECT_EQ(copy.layer, 3);
    EXPECT_TRUE(copy.lineStyle.HasSameData(source.lineStyle));
    EXPECT_EQ(copy.flags, source.flags);
    // Both sides are pointers, so this passes only if the copy uses the same text buffer as the
    // source, not merely equal text.
    EXPECT_EQ(copy.name.GetText(), source.name.GetText());
    EXPECT_EQ(copy.relationshipLinks, &links);
    EXPECT_EQ(copy.linkOrigins, &origins);
    EXPECT_EQ(copy.entityReferences, &references);
    EXPECT_EQ(copy.matchedTarget, target.GetPointer());

    // Copying an object onto itself must leave it intact, including the name whose buffer is
    // shared with the source.
    copy.CopyFrom(copy);
    EXPECT_EQ(copy.layer, 3);
    EXPECT_EQ(copy.name.GetText(), source.name.GetText());
}

class EnterRelationshipTest : public ::testing::Test {
protected:
    EnterRelationshipTest() {
        // The relationship exists before this body runs, because its member initialiser creates it
        // first. The array keeps each item reachable by index for the tests.
        for (auto& item : items) {
            item = new RkProductRelationshipItem;
            relationship->AddItem(item);
        }
    }

    // A father link whose next link is `next`.
    static RkgCountedPtr<RkLinkedItem> LinkTo(RkLinkedItem* next) {
        const RkgCountedPtr<RkLinkedItem> link(new RkLinkedItem);
        // A null next is accepted and gives a link that continues nowhere, which the "none
        // continues" case relies on.
        link->SetLinkedEntity(next);
        return link;
    }

    RkgCountedPtr<RkProductRelationship> relationship{new RkProductRelationship};
    RkgCountedPtr<RkProductRelationshipItem> items[3];
};

// False means there was nothing to enter: the son keeps the link list it already had instead of
// being redirected to the output lists.
TEST_F(EnterRelationshipTest, WithoutItemsAnswersFalseAndChangesNothing) {
    const RkgCountedPtr<RkProductRelationship> bare(new RkProductRelationship);
    Links fatherLinks;
    Links outLinks;
    Links outOrigins;
    RkCascadedAttributes son;
    son.relationshipLinks = &fatherLinks;
    const RkCascadedAttributes father;
    EXPECT_FALSE(son.EnterRelationship(*bare, outLinks, outOrigins, father));
    EXPECT_EQ(son.relationshipLinks, &fatherLinks);
    EXPECT_EQ(outLinks.size, 0u);
}

// With no father links to follow, each item opens its own chain, so it is stored both as the
// current link and as that link's origin.
TEST_F(EnterRelationshipTest, FatherWithoutLinksStartsChainsAtEveryItem) {
    Links outLinks;
    Links outOrigins;
    RkCascadedAttributes son;
    const RkCascadedAttributes father;
    ASSERT_TRUE(son.EnterRelationship(*relationship, outLinks, outOrigins, father));
    EXPECT_EQ(son.relationshipLinks, &outLinks);
    EXPECT_EQ(son.linkOrigins, &outOrigins);
    ASSERT_EQ(outLinks.size, 3u);
    ASSERT_EQ(outOrigins.size, 3u);
    for (std::int32_t i = 0; i < 3; ++i) {
        EXPECT_EQ(outLinks[i].GetPointer(), relationship->Items()[i].GetPointer());
        EXPECT_EQ(outOrigins[i].GetPointer(), relationship->Items()[i].GetPointer());
    }
}

TEST_F(EnterRelationshipTest, FatherLinksContinueOnlyThroughThisRelationshipsItems) {
    const RkgCountedPtr<RkProductRelationshipItem> foreign(new RkProductRelationshipItem);
    struct Case {
        const char* name;
        RkLinkedItem* nexts[3];
        // Indices into the father's lists, in output order. Unused slots are zero, which is also a
        // valid index, so only the first keptCount entries may be read.
        std::uint32_t kept[3];
        std::uint32_t keptCount;
    };
    // In the first case father link 0 leads to a foreign item and is dropped, while links 1 and 2
    // lead to items 2 and 0. The output is therefore items 2, 0: it follows the order of the
    // father's links, not that of the relationship's items.
    const Case cases[] = {
        {"second and third continue", {foreign.GetPointer(), items[2].GetPointer(), items[0].GetPointer()}, {1, 2}, 2},
        {"none continues", {foreign.GetPointer(), nullptr, foreign.GetPointer()}, {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Links fatherLinks;
        Links fatherOrigins;
        for (RkLinkedItem* const next : c.nexts) {
            fatherLinks.Append(LinkTo(next));
            fatherOrigins.Append(RkgCountedPtr<RkLinkedItem>(new RkLinkedItem));
        }
        RkCascadedAttributes father;
        father.relationshipLinks = &fatherLinks;
        father.linkOrigins = &fatherOrigins;
        Links outLinks;
        Links outOrigins;
        RkCascadedAttributes son;
        // The call still answers true when no link survives, since the relationship does have
        // items.
        ASSERT_TRUE(son.EnterRelationship(*relationship, outLinks, outOrigins, father));
        ASSERT_EQ(outLinks.size, c.keptCount);
        ASSERT_EQ(outOrigins.size, c.keptCount);
        for (std::uint32_t i = 0; i < c.keptCount; ++i) {
            const std::int32_t at = static_cast<std::int32_t>(i);
            const std::int32_t from = static_cast<std::int32_t>(c.kept[i]);
            // The link moves one step along its chain, but the origin stays the one the father
            // had, so the start of the chain is still known at the end.
            EXPECT_EQ(outLinks[at].GetPointer(), fatherLinks[from]->GetLinkedEntity());
            EXPECT_EQ(outOrigins[at].GetPointer(), fatherOrigins[from].GetPointer());
        }
        // When nothing continues, the son gets null pointers rather than pointers to empty lists.
        EXPECT_EQ(son.relationshipLinks, c.keptCount == 0 ? nullptr : &outLinks);
        EXPECT_EQ(son.linkOrigins, c.keptCount == 0 ? nullptr : &outOrigins);
    }
}

// Links and origins are paired by index, so a father with links but no origin list is refused even
// though this link would continue through an item.
TEST_F(EnterRelationshipTest, FatherLinksWithoutOriginsRaise) {
    Links fatherLinks;
    fatherLinks.Append(LinkTo(items[1].GetPointer()));
    RkCascadedAttributes father;
    father.relationshipLinks = &fatherLinks;
    Links outLinks;
    Links outOrigins;
    RkCascadedAttributes son;
    EXPECT_THROW(son.EnterRelationship(*relationship, outLinks, outOrigins, father), RkStrongAssertFailed);
}

}  // namespace
