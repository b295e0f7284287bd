// Cascaded attributes applying graphics records down a chain, the overrides
// of entity references and relationship links, and the entity filter.

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <stdexcept>
#include <string>

#include "base/RkGraphics.h"
#include "base/RkReferenceOnTopoItem.h"
#include "base/RkTypeIds.h"
#include "visual/RkFilter.h"
#include "model/RkGeometricSet.h"
#include "geometry/references/RkLinkedItem.h"
#include "model/RkPartDefinition.h"
#include "model/RkProductDefinition.h"
#include "model/RkProductOccurence.h"
#include "model/RkProductRelationship.h"
#include "geometry/references/RkStepEntityReference.h"
#include "base/util/RkWalkDepth.h"
#include "rkgeom/core/RkStrongAssertFailed.h"
#include "support/SessionTest.h"
#include "visual/RkCascadedAttributes.h"
#include "visual/styles/RkCategory1LineStyles.h"

namespace {

// Colour indices of the first and third table styles; the second style has no colour, so a result
// shows which ancestor its colour came from.
constexpr std::uint32_t kC1 = 3;
constexpr std::uint32_t kC2 = 6;
// Marks a record without a line style, which leaves the inherited style as it is.
constexpr std::uint16_t kNoStyle = 0xFFFF;

// One record of a chain: behaviour bits, line style, layer.
struct Step {
    // As the rows below exercise them: 0x0001 shows; 0x0002 and 0x0004 give show priority to the
    // son or the father; 0x0008 and 0x0010 do so for colour, 0x0020 and 0x0040 for layer. 0x0400
    // and 0x1000 favour the father's pattern and width, 0x2000 removes, and 0x4000 is the entity
    // filter's mark.
    std::uint16_t bits;
    std::uint16_t style = kNoStyle;
    // This value means no layer: the son then keeps its father's layer.
    std::uint16_t layer = 0xFFFF;
};

// Fills the session's line style table with three styles that each leave something undefined, so
// the tests can tell a value that was taken from one that was inherited. Steps refer to these
// styles by index.
class CascadedGraphicsTest : public palvex::test::SessionTest {
protected:
    void SetUp() override {
        SessionTest::SetUp();
        RkCategory1LineStyles& styles = palvex::detail::RequireSession().LineStyles();
        RkCategory1LineStyle s0;
        s0.SetLineColorIndex(kC1);
        s0.SetWidth(0.5f);
        s0.SetLinePatternIndex(3);
        // No colour is set here on purpose: applying this style must change width and pattern
        // while the father's colour survives.
        RkCategory1LineStyle s1;
        s1.SetWidth(0.7f);
        s1.SetLinePatternIndex(6);
        s1.SetTransparency(128);
        for (std::uint32_t i = 0; i < 3; ++i) {
            s1.SetAdditionalByte(i, static_cast<std::uint8_t>(1 + i));
        }
        RkCategory1LineStyle s2;
        // The index of a vector picture takes the place of a line pattern, and transparency stays
        // undefined. The additional bytes are 4, 5, 6 against 1, 2, 3 in the previous style.
        s2.SetVPictureIndex(5);
        s2.SetLineColorIndex(kC2);
        s2.SetWidth(0.2f);
        for (std::uint32_t i = 0; i < 3; ++i) {
            s2.SetAdditionalByte(i, static_cast<std::uint8_t>(4 + i));
        }
        // The steps name styles by number, so the indices are checked here; a different order
        // would make the expected values below meaningless. Index 3 is thereby the first one past
        // the table.
        ASSERT_EQ(styles.FindOrAdd(s0, nullptr), 0);
        ASSERT_EQ(styles.FindOrAdd(s1, nullptr), 1);
        ASSERT_EQ(styles.FindOrAdd(s2, nullptr), 2);
    }

    // The attributes at the end of the chain, from a default root.
    static RkCascadedAttributes Chain(std::initializer_list<Step> steps, bool legacy = false) {
        // Each step is applied to a fresh son whose father is the previous result, so a record
        // sees earlier ones only through what was passed down. An empty chain gives the defaults.
        RkCascadedAttributes current;
        for (const Step& step : steps) {
            // The record takes layer, style, bits, the reverse of the order in Step.
            const RkGraphics record(step.layer, step.style, step.bits);
            RkCascadedAttributes son;
            son.ApplyGraphics(&record, current, true, legacy);
            current = son;
        }
        return current;
    }
};

// A null record makes the son take over the father's state, including the list pointers and the
// flags. The flags need their own check because equality ignores them.
TEST_F(CascadedGraphicsTest, WithoutARecordTheSonIsTheFather) {
    RkCascadedAttributes::LinkList links;
    RkCascadedAttributes::ReferenceList references;
    RkCascadedAttributes father = Chain({{0x0009, 0, 4}});
    father.name = RkString(u"father");
    father.relationshipLinks = &links;
    father.entityReferences = &references;
    RkCascadedAttributes son;
    son.ApplyGraphics(nullptr, father, true, false);
    EXPECT_TRUE(son == father);
    EXPECT_EQ(son.flags, father.flags);
    EXPECT_EQ(son.relationshipLinks, &links);
    EXPECT_EQ(son.entityReferences, &references);
    EXPECT_EQ(son.lineStyle.ColorField(), kC1);

    const RkPartDefinition entity;
    RkCascadedAttributes computed;
    // Unlike ApplyGraphics, ComputeForEntity does not hand down the father's name: an entity
    // without a name of its own ends up with an empty one, while the layer 4 is still inherited.
    computed.ComputeForEntity(entity, father, false, false);
    EXPECT_EQ(computed.name.GetLength(), 0);
    EXPECT_EQ(computed.matchedTarget, nullptr);
    EXPECT_EQ(computed.layer, 4);
}

// Each row runs one chain from a default root and checks the last son. Without priority bits the
// nearest record wins. A father bit on an earlier record holds its value against later ones, and a
// son bit lets a later record override that and hold in turn.
TEST_F(CascadedGraphicsTest, PriorityRulesAlongAChain) {
    struct Row {
        const char* what;
        // An initializer_list does not own its steps. The arrays behind it live as long as the
        // table because the rows are brace-initialised in place; a Row put together elsewhere and
        // returned would be left with dangling steps.
        std::initializer_list<Step> chain;
        // In legacy mode the pattern and width bits are read on the record being applied, not on
        // its ancestors. So 0x1401 on the second record keeps pattern 3 and width 0.5, while the
        // same bits on the first record do not stop the second from setting 6 and 0.7.
        bool legacy;
        std::uint8_t show;
        std::uint16_t layer;
        std::uint32_t color;
        std::uint32_t pattern;
        float width;
        bool removed;
    };
    const float w = 0.1f;  // the default width
    // Traces: in "and binds", 0x0004 hides with father priority, 0x0003 overrides it and shows,
    // and the final 0x0000 can no longer hide, so show is 1. In "layer bound", 0x0041 fixes layer
    // 7 and the later 9 is ignored; in "layer son", 0x0021 lets 9 through. In "pattern bound,
    // width not", 0x0401 fixes pattern 3 only, so the width still becomes 0.7. In "style past the
    // table", index 3 counts as no style and the first style stays.
    const Row rows[] = {
        {"hidden son", {{0x0001}, {0x0000}}, false, 0, 0xFFFF, 0xFFFFFFFF, 0, w, false},
        {"shown again", {{0x0001}, {0x0000}, {0x0001}}, false, 1, 0xFFFF, 0xFFFFFFFF, 0, w, false},
        {"father priority hides", {{0x0004}, {0x0001}}, false, 0, 0xFFFF, 0xFFFFFFFF, 0, w, false},
        {"son priority shows", {{0x0004}, {0x0003}}, false, 1, 0xFFFF, 0xFFFFFFFF, 0, w, false},
        {"and binds", {{0x0004}, {0x0003}, {0x0000}}, false, 1, 0xFFFF, 0xFFFFFFFF, 0, w, false},
        {"no layer", {{0x0001, kNoStyle, 7}, {0x0061, kNoStyle, 0xFFFF}}, false, 1, 7, 0xFFFFFFFF, 0, w, false},
        {"layer bound", {{0x0041, kNoStyle, 7}, {0x0001, kNoStyle, 9}}, false, 1, 7, 0xFFFFFFFF, 0, w, false},
        {"layer son", {{0x0041, kNoStyle, 7}, {0x0021, kNoStyle, 9}}, false, 1, 9, 0xFFFFFFFF, 0, w, false},
        {"no style", {{0x0001, 0}, {0x0001, kNoStyle}}, false, 1, 0xFFFF, kC1, 3, 0.5f, false},
        {"style past the table", {{0x0001, 0}, {0x0001, 3}}, false, 1, 0xFFFF, kC1, 3, 0.5f, false},
        {"no colour keeps c1", {{0x0001, 0}, {0x0001, 1}}, false, 1, 0xFFFF, kC1, 6, 0.7f, false},
        {"pattern bound, width not", {{0x0401, 0}, {0x0001, 1}}, false, 1, 0xFFFF, kC1, 3, 0.7f, false},
        {"legacy keeps", {{0x0009, 0}, {0x1401, 1}}, true, 1, 0xFFFF, kC1, 3, 0.5f, false},
        {"legacy takes", {{0x0009, 0}, {0x0009, 1}}, true, 1, 0xFFFF, kC1, 6, 0.7f, false},
        {"legacy ignores father bits", {{0x1411, 0}, {0x0001, 1}}, true, 1, 0xFFFF, kC1, 6, 0.7f, false},
        {"vector picture", {{0x0001, 2}}, false, 1, 0xFFFF, kC2, 0, 0.2f, false},
        {"removed sticks", {{0x2001}, {0x0003}}, false, 1, 0xFFFF, 0xFFFFFFFF, 0, w, true},
    };
    for (const Row& row : rows) {
        const RkCascadedAttributes result = Chain(row.chain, row.legacy);
        EXPECT_EQ(result.show, row.show) << row.what;
        EXPECT_EQ(result.layer, row.layer) << row.what;
        EXPECT_EQ(result.lineStyle.ColorField(), row.color) << row.what;
        EXPECT_EQ(result.lineStyle.GetLinePatternIndex(), row.pattern) << row.what;
        // The widths are compared exactly, which works because both sides come from the same float
        // literals without arithmetic.
        EXPECT_EQ(result.lineStyle.Width(), row.width) << row.what;
        EXPECT_EQ(result.removed != 0, row.removed) << row.what;
    }
}

TEST_F(CascadedGraphicsTest, FlagsTransparencyAndBytes) {
    // Both layer priority bits are set but there is no layer to apply them to, so neither is
    // recorded. Otherwise a record without a layer could block a descendant's layer.
    const RkCascadedAttributes noLayer = Chain({{0x0061, kNoStyle, 0xFFFF}});
    EXPECT_EQ(noLayer.flags[RkCascadedAttributes::kLayerSonMet], 0);
    EXPECT_EQ(noLayer.flags[RkCascadedAttributes::kLayerSonMet + 1], 0);

    // The second style has no colour, yet its father bit for colour is still recorded in the slot
    // after kColorSonMet. The son's slot comes first and the father's follows it.
    const RkCascadedAttributes fatherColour = Chain({{0x0001, 0}, {0x0011, 1}});
    EXPECT_EQ(fatherColour.lineStyle.ColorField(), kC1);
    EXPECT_EQ(fatherColour.flags[RkCascadedAttributes::kColorSonMet], 0);
    EXPECT_EQ(fatherColour.flags[RkCascadedAttributes::kColorSonMet + 1], 1);
    const RkCascadedAttributes sonColour = Chain({{0x0001, 0}, {0x0009, 1}});
    EXPECT_EQ(sonColour.flags[RkCascadedAttributes::kColorSonMet], 1);

    // A style without a defined transparency reads as 255, and TransparencyDefined is what tells
    // that apart from a value that was set.
    const RkCascadedAttributes vector = Chain({{0x0001, 2}});
    EXPECT_TRUE(vector.lineStyle.IsVPicture());
    EXPECT_EQ(vector.lineStyle.GetVPictureIndex(), 5u);
    EXPECT_EQ(vector.lineStyle.Transparency(), 255);
    EXPECT_FALSE(vector.lineStyle.TransparencyDefined());
    EXPECT_EQ(vector.lineStyle.AdditionalByte(0), 4);
    EXPECT_EQ(vector.lineStyle.AdditionalByte(2), 6);

    const RkCascadedAttributes transparent = Chain({{0x0001, 1}});
    EXPECT_EQ(transparent.lineStyle.Transparency(), 128);
    EXPECT_TRUE(transparent.lineStyle.TransparencyDefined());
    EXPECT_EQ(transparent.lineStyle.AdditionalByte(1), 2);
    // A later style without a defined transparency keeps it, passing its bytes.
    const RkCascadedAttributes kept = Chain({{0x0001, 1}, {0x0001, 2}});
    // Transparency and the additional bytes are inherited separately: 128 stays from the first
    // style, while byte 1 becomes 5 from the second.
    EXPECT_EQ(kept.lineStyle.Transparency(), 128);
    EXPECT_EQ(kept.lineStyle.AdditionalByte(1), 5);
}

// An inclusive filter drops what is not marked, and an exclusive one drops what is marked. An
// entity without a record counts as unmarked, so it is hidden by the first and kept by the second.
TEST_F(CascadedGraphicsTest, EntityFilterHidesForGood) {
    struct Row {
        bool inclusive;
        bool marked;
        std::uint8_t show;
    };
    const Row rows[] = {{true, false, 0}, {true, true, 1}, {false, false, 1}, {false, true, 0}};
    for (const Row& row : rows) {
        RkCascadedAttributes root;
        // The filter's state travels in the flags, so setting them on the root is enough for the
        // son to be filtered.
        root.flags[RkCascadedAttributes::kEntityFilterActive] = 1;
        root.flags[RkCascadedAttributes::kEntityFilterInclusive] = row.inclusive ? 1 : 0;
        const RkGraphics marked(0xFFFF, kNoStyle, 0x4001);
        RkCascadedAttributes level;
        level.ApplyGraphics(row.marked ? &marked : nullptr, root, true, false);
        EXPECT_EQ(level.show, row.show) << row.inclusive << row.marked;
        // A filtered entity is hidden and also has its show state fixed, which is what later
        // defeats son priority.
        EXPECT_EQ(level.flags[RkCascadedAttributes::kShowFixed], row.show == 0 ? 1 : 0);
        // A descendant with son priority cannot show a filtered entity again.
        const RkGraphics showing(0xFFFF, kNoStyle, 0x4003);
        // Here the filter is switched off, so a hidden result can only come from the state fixed
        // one level up. For the rows that were not dropped, 0x4003 simply shows.
        RkCascadedAttributes below;
        below.ApplyGraphics(&showing, level, false, false);
        EXPECT_EQ(below.show, row.show) << row.inclusive << row.marked;
        // Without applying the filter, nothing is dropped.
        RkCascadedAttributes unfiltered;
        unfiltered.ApplyGraphics(nullptr, root, false, false);
        EXPECT_EQ(unfiltered.show, 1);
    }
}

// A reference that designates the entity replaces the entity's own record and name for this
// computation. References to other entities are skipped, and the stored records are never altered.
TEST_F(CascadedGraphicsTest, EntityReferencesOverrideWhatTheyDesignate) {
    RkgCountedPtr<RkPartDefinition> entity(new RkPartDefinition);
    auto* const own = new RkSpecificBaseData;
    own->SetBehaviour(0x4001);
    own->PRCName().Assign(u"own");
    entity->SetSpecificBaseData(own);

    RkgCountedPtr<RkStepEntityReference> r1(new RkStepEntityReference(entity.GetPointer()));
    auto* const hiding = new RkSpecificBaseData;
    hiding->SetBehaviour(0x0000);
    hiding->PRCName().Assign(u"ovr");
    r1->SetSpecificBaseData(hiding);
    RkgCountedPtr<RkStepEntityReference> r2(new RkStepEntityReference(entity.GetPointer()));
    RkgCountedPtr<RkStepEntityReference> other(new RkStepEntityReference(new RkPartDefinition));

    // The reference to another entity comes first, so the search has to go past it to reach r1.
    RkCascadedAttributes::ReferenceList references;
    references.Append(other);
    references.Append(r1);
    RkCascadedAttributes father = Chain({{0x0001, 0, 4}});
    father.entityReferences = &references;
    father.flags[RkCascadedAttributes::kEntityFilterActive] = 1;
    father.flags[RkCascadedAttributes::kEntityFilterInclusive] = 1;
    RkCascadedAttributes son;
    // r1's record is 0x0000 and has no filter mark, so on its own the inclusive filter would drop
    // the entity and fix its show state. The entity's mark 0x4000 is carried over, so the entity
    // is hidden by the record alone and kShowFixed stays 0.
    son.ComputeForEntity(*entity, father, true, false);
    EXPECT_EQ(son.show, 0);  // the reference's record, kept by the entity's mark
    EXPECT_EQ(son.flags[RkCascadedAttributes::kShowFixed], 0);
    EXPECT_EQ(son.name.Compare(u"ovr"), 0);
    EXPECT_EQ(son.matchedTarget, r1->GetReferencedEntity());
    // The entity and the reference keep their bits and names, so combining the mark with the
    // override must not write into either record.
    EXPECT_EQ(entity->GetSpecificBaseData()->GetBehaviour(), 0x4001);
    EXPECT_EQ(std::u16string(entity->GetSpecificBaseData()->PRCName().GetText()), u"own");
    EXPECT_EQ(hiding->GetBehaviour(), 0x0000);

    // r2 designates the same entity, comes later and has no record. It decides over r1, so the
    // 0x0000 no longer hides, and layer 4 and colour kC1 come through from the father.
    references.Append(r2);
    father.flags[RkCascadedAttributes::kEntityFilterActive] = 0;
    son.ComputeForEntity(*entity, father, false, false);
    EXPECT_EQ(son.show, 1);
    EXPECT_EQ(son.layer, 4);
    EXPECT_EQ(son.lineStyle.ColorField(), kC1);
    EXPECT_EQ(son.matchedTarget, r2->GetReferencedEntity());
    EXPECT_EQ(son.name.Compare(u"ovr"), 0);

    // An empty pointer in the list raises instead of being skipped.
    references.Append(RkgCountedPtr<RkStepEntityReference>());
    EXPECT_THROW(son.ComputeForEntity(*entity, father, false, false), RkStrongAssertFailed);
}

// A link that targets the entity directly is removed with its origin once applied, so it cannot
// act on another entity. A link that reaches the entity only through its chain applies the record
// but stays in the list.
TEST_F(CascadedGraphicsTest, RelationshipLinksAreUsedUp) {
    RkgCountedPtr<RkPartDefinition> entity(new RkPartDefinition);
    RkgCountedPtr<RkLinkedItemData> holder(new RkLinkedItemData);
    auto* const record = new RkSpecificBaseData;
    record->SetBehaviour(0x0000);
    holder->SetSpecificBaseData(record);

    const auto makeLink = [&](RkMemoryManageableObject* target, RkLinkedItemData* data) {
        RkgCountedPtr<RkLinkedItem> link(new RkLinkedItem);
        link->SetTarget(target);
        link->SetData(data);
        return link;
    };
    RkgCountedPtr<RkProductRelationship> relationship(new RkProductRelationship);
    struct Row {
        RkMemoryManageableObject* target;
        std::uint32_t left;
    };
    // With the entity as raw target one of the two links is left; with the relationship as raw
    // target both are.
    const Row rows[] = {{entity.GetPointer(), 1}, {relationship.GetPointer(), 2}};
    for (const Row& row : rows) {
        RkCascadedAttributes::LinkList links;
        RkCascadedAttributes::LinkList origins;
        // The first link has no target and must be passed over. Its presence shows that the
        // matching link is found by its target, not by its position.
        links.Append(makeLink(nullptr, holder.GetPointer()));
        origins.Append(makeLink(nullptr, holder.GetPointer()));
        links.Append(makeLink(entity.GetPointer(), holder.GetPointer()));
        origins.Append(makeLink(nullptr, holder.GetPointer()));
        if (row.target != entity.GetPointer()) {
            // A link whose raw target is a relationship and whose chain ends at
            // the entity.
            RkgCountedPtr<RkLinkedItem> last = makeLink(entity.GetPointer(), nullptr);
            links.data[1]->SetTarget(row.target);
            links.data[1]->SetLinkedEntity(last.GetPointer());
        }
        RkCascadedAttributes father;
        father.relationshipLinks = &links;
        father.linkOrigins = &origins;
        RkCascadedAttributes son;
        son.ComputeForEntity(*entity, father, false, false);
        EXPECT_EQ(son.show, 0);
        EXPECT_EQ(links.size, row.left);
        EXPECT_EQ(origins.size, row.left);
    }

    // An origin without a holder raises before anything is applied.
    RkCascadedAttributes::LinkList links;
    RkCascadedAttributes::LinkList origins;
    links.Append(makeLink(entity.GetPointer(), holder.GetPointer()));
    origins.Append(makeLink(nullptr, nullptr));
    RkCascadedAttributes father;
    father.relationshipLinks = &links;
    father.linkOrigins = &origins;
    RkCascadedAttributes son;
    // An arbitrary value that must survive: if the son were written before the check, layer 42
    // would be gone. The link must not have been used up either.
    son.layer = 42;
    EXPECT_THROW(son.ComputeForEntity(*entity, father, false, false), RkStrongAssertFailed);
    EXPECT_EQ(son.layer, 42);
    EXPECT_EQ(links.size, 1u);
}

// R -> O -> P, items [I1, G = {I2, I3}], one inclusive reference to I2.
struct FilterFixture {
    RkgCountedPtr<RkGeometricSet> i1{new RkGeometricSet};
    RkgCountedPtr<RkGeometricSet> i2{new RkGeometricSet};
    RkgCountedPtr<RkGeometricSet> i3{new RkGeometricSet};
    RkgCountedPtr<RkGeometricSet> g{new RkGeometricSet};
    RkgCountedPtr<RkPartDefinition> p{new RkPartDefinition};
    RkgCountedPtr<RkProductOccurence> o{new RkProductOccurence};
    RkgCountedPtr<RkProductRelationship> r{new RkProductRelationship};

    // The designated item lies two levels below the part definition, inside a set that also has an
    // undesignated item. This shows both how far marks climb and what they take along.
    FilterFixture() {
        g->AddItem(RkgCountedPtr<RkRepresentationItem>(i2.GetPointer()), false);
        g->AddItem(RkgCountedPtr<RkRepresentationItem>(i3.GetPointer()), false);
        p->AddRepresentationItem(RkgCountedPtr<RkRepresentationItem>(i1.GetPointer()), false);
        p->AddRepresentationItem(RkgCountedPtr<RkRepresentationItem>(g.GetPointer()), false);
        o->SetPartDefinition(p.GetPointer());
        r->SetRelatedDefinition(o.GetPointer());
        auto* const filter = new RkFilter;
        filter->entityItem.inclusive = 1;
        filter->entityItem.entities.Append(RkgCountedPtr<RkStepEntityReference>(
            new RkStepEntityReference(i2.GetPointer())));
        r->SetFilter(filter);
    }
};

// An entity without a record counts as unmarked, so callers need no null check.
bool Marked(const RkStep& entity) {
    const RkSpecificBaseData* const record = entity.GetSpecificBaseData();
    return record != nullptr && (record->GetBehaviour() & 0x4000) != 0;
}

TEST_F(CascadedGraphicsTest, EntityFilterMarksWhatItDesignatesAndAbove) {
    FilterFixture f;
    RkCascadedAttributes attributes;
    // The return value is 1 because the filter has an entity reference in use; a relationship
    // without a filter gives 0 below.
    EXPECT_EQ(attributes.BeginEntityFilter(*f.r), 1u);
    EXPECT_EQ(attributes.flags[RkCascadedAttributes::kEntityFilterActive], 1);
    EXPECT_EQ(attributes.flags[RkCascadedAttributes::kEntityFilterInclusive], 1);
    // The casts are needed because a braced list in a range-for must have a single element type.
    // I3 is marked although only I2 is designated: marking the set G also marks its contents. I1
    // sits beside G in the part definition and is left alone.
    for (const RkStep* entity : {static_cast<const RkStep*>(f.r.GetPointer()), static_cast<const RkStep*>(f.o.GetPointer()),
                                 static_cast<const RkStep*>(f.p.GetPointer()), static_cast<const RkStep*>(f.g.GetPointer()),
                                 static_cast<const RkStep*>(f.i2.GetPointer()), static_cast<const RkStep*>(f.i3.GetPointer())}) {
        EXPECT_TRUE(Marked(*entity)) << entity->GetType();
    }
    // The part definition gave I1 a default record when it was added.
    EXPECT_FALSE(Marked(*f.i1));

    // Clearing removes only the mark bit. Records that marking had to create stay behind with the
    // default behaviour 0x0001, so entities may have a record afterwards that they lacked before.
    attributes.EndEntityFilter(*f.r);
    for (const RkStep* entity : {static_cast<const RkStep*>(f.r.GetPointer()), static_cast<const RkStep*>(f.g.GetPointer()),
                                 static_cast<const RkStep*>(f.i3.GetPointer())}) {
        EXPECT_FALSE(Marked(*entity));
    }
    ASSERT_NE(f.i3->GetSpecificBaseData(), nullptr);
    EXPECT_EQ(f.i3->GetSpecificBaseData()->GetBehaviour(), 0x0001);
    // The relationship had no record: the mark left a default one.
    ASSERT_NE(f.r->GetSpecificBaseData(), nullptr);
    EXPECT_EQ(f.r->GetSpecificBaseData()->GetBehaviour(), 0x0001);

    RkProductRelationship bare;
    // Set by hand to show that beginning on a relationship without a filter also switches off a
    // filter left active earlier.
    attributes.flags[RkCascadedAttributes::kEntityFilterActive] = 1;
    EXPECT_EQ(attributes.BeginEntityFilter(bare), 0u);
    EXPECT_EQ(attributes.flags[RkCascadedAttributes::kEntityFilterActive], 0);

    // A product definition walks its items and marks designated sons directly.
    RkgCountedPtr<RkProductDefinition> definition(new RkProductDefinition);
    definition->AddRepresentationItem(RkgCountedPtr<RkRepresentationItem>(f.g.GetPointer()));
    RkgCountedPtr<RkProductRelationship> son(new RkProductRelationship);
    RkgCountedPtr<RkProductDefinition> sonDefinition(new RkProductDefinition);
    son->SetRelatedDefinition(sonDefinition.GetPointer());
    definition->AddSon(son);
    RkCascadedAttributes::ReferenceList references;
    references.Append(RkgCountedPtr<RkStepEntityReference>(new RkStepEntityReference(son.GetPointer())));
    // The set G holds nothing that is designated and stays unmarked. The son is designated, so it
    // and the definition above it are marked, but the mark does not go down into the son's related
    // definition.
    EXPECT_TRUE(RkCascadedAttributes::MarkFilteredEntities(definition.GetPointer(), references, true));
    EXPECT_TRUE(Marked(*son));
    EXPECT_TRUE(Marked(*definition));
    EXPECT_FALSE(Marked(*f.g));
    EXPECT_FALSE(Marked(*sonDefinition));
    sonDefinition->ClearFathers();
}

// Both the search for designated entities and the marking itself descend through nested sets, so
// both must stop with an error at the depth bound instead of exhausting the stack.
TEST_F(CascadedGraphicsTest, NestingPastTheWalkBoundRaises) {
    RkgCountedPtr<RkGeometricSet> innermost(new RkGeometricSet);
    RkgCountedPtr<RkGeometricSet> outer = innermost;
    // Each round wraps the previous set in a new one, giving one level more than the bound on top
    // of the innermost set.
    for (std::uint32_t i = 0; i < palvex::detail::kMaxWalkDepth + 1; ++i) {
        RkgCountedPtr<RkGeometricSet> next(new RkGeometricSet);
        next->AddItem(RkgCountedPtr<RkRepresentationItem>(outer.GetPointer()), false);
        outer = next;
    }
    RkProductRelationship relationship;
    relationship.SetRelatedDefinition(outer.GetPointer());
    auto* const filter = new RkFilter;
    // Designating the innermost set forces the search to go all the way down, since nothing nearer
    // matches.
    filter->entityItem.entities.Append(
        RkgCountedPtr<RkStepEntityReference>(new RkStepEntityReference(innermost.GetPointer())));
    relationship.SetFilter(filter);
    RkCascadedAttributes attributes;
    EXPECT_THROW(attributes.BeginEntityFilter(relationship), RkStrongAssertFailed);
    // Marking is called directly here because BeginEntityFilter has already raised during its own
    // walk.
    EXPECT_THROW(RkCascadedAttributes::SetFilterMark(*outer, true), RkStrongAssertFailed);
}

TEST_F(CascadedGraphicsTest, EqualityAndThePointerRestorer) {
    RkCascadedAttributes a;
    RkCascadedAttributes b;
    // Equality ignores the flags and the matched target, so two sons that look the same compare
    // equal whatever path led to them. The cast address only serves as a non-null value and is not
    // a real target.
    b.flags.fill(1);
    b.matchedTarget = reinterpret_cast<RkPRCAllBase*>(&b);
    EXPECT_TRUE(a == b);
    b.name = RkString();
    EXPECT_TRUE(a != b);  // a missing name differs from ""
    b.name = RkString(u"");
    EXPECT_TRUE(a == b);
    b.layer = 2;
    EXPECT_TRUE(a != b);
    b.layer = a.layer;
    // The style's name takes part in the comparison, so two styles that draw alike but are named
    // differently are not equal.
    b.lineStyle.SetName(u"named");
    EXPECT_TRUE(a != b);

    // The restorer takes the address of a pointer, remembers its value and writes it back when
    // destroyed, also while an exception unwinds the scope. One built on null or by default has
    // nothing to restore and must be destroyed without effect.
    int first = 1;
    int second = 2;
    void* pointer = &first;
    {
        const RkPointerRestorer restorer(&pointer);
        pointer = &second;
    }
    EXPECT_EQ(pointer, &first);
    try {
        const RkPointerRestorer restorer(&pointer);
        pointer = nullptr;
        throw std::runtime_error("leave");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(pointer, &first);
    { const RkPointerRestorer none(nullptr); }
    { const RkPointerRestorer empty; }
}

}  // namespace

namespace {

// A reference onto faces of the B-rep data `owner`, by indices.
RkgCountedPtr<RkReferenceOnTopoItem> FaceReference(RkStep* owner, std::initializer_list<std::uint32_t> indices,
                                                   std::uint32_t kind = kRkFaceType) {
    // An empty index list gives a reference that names only the owner, which is how the tests
    // describe the body a face belongs to. The face itself is then passed as a separate index.
    RkgCountedPtr<RkReferenceOnTopoItem> reference(new RkReferenceOnTopoItem);
    reference->BrepData() = RkgCountedPtr<RkStep>(owner);
    reference->SetItemKind(kind);
    for (const std::uint32_t index : indices) {
        reference->Indices().Append(index);
    }
    return reference;
}

}  // namespace

// An override applies only if its target is of face kind, has exactly one index equal to the
// face's, and has the same owner. Each row after the first breaks one of these conditions, so the
// face keeps its own visible record.
TEST_F(CascadedGraphicsTest, FaceOverridesDesignateExactlyOneFaceOfTheSameOwner) {
    RkgCountedPtr<RkStep> data(new RkPartDefinition);
    RkgCountedPtr<RkStep> otherData(new RkPartDefinition);
    const RkgCountedPtr<RkReferenceOnTopoItem> owner = FaceReference(data.GetPointer(), {});
    const RkGraphics faceRecord(0xFFFF, kNoStyle, 0x0001);

    // Each candidate reference carries a record that hides the face.
    struct Row {
        const char* name;
        RkgCountedPtr<RkReferenceOnTopoItem> target;
        std::uint32_t faceIndex;
        bool overrides;
    };
    const Row rows[] = {
        {"the face by its one index", FaceReference(data.GetPointer(), {2}), 2, true},
        {"another face", FaceReference(data.GetPointer(), {2}), 3, false},
        {"two indices", FaceReference(data.GetPointer(), {2, 3}), 2, false},
        {"not faces", FaceReference(data.GetPointer(), {2}, kRkTopoItemType), 2, false},
        {"another owner", FaceReference(otherData.GetPointer(), {2}), 2, false},
    };
    for (const Row& row : rows) {
        RkgCountedPtr<RkStepEntityReference> reference(new RkStepEntityReference(row.target.GetPointer()));
        auto* const hiding = new RkSpecificBaseData;
        hiding->SetBehaviour(0x0000);
        reference->SetSpecificBaseData(hiding);
        RkCascadedAttributes::ReferenceList references;
        references.Append(reference);
        RkCascadedAttributes father;
        father.entityReferences = &references;
        father.name = RkString(u"father");
        RkCascadedAttributes son;
        // The face's record shows and the override hides, so show alone tells which one was used.
        // The father's name reaches the son in both cases, unlike in ComputeForEntity.
        son.ComputeForFace(&faceRecord, *owner, row.faceIndex, father, false, false);
        EXPECT_EQ(son.show, row.overrides ? 0 : 1) << row.name;
        EXPECT_EQ(son.name.Compare(u"father"), 0) << row.name;
        // Without a record of its own, no override is looked for.
        RkCascadedAttributes bare;
        // With a null record the result equals the father even in the first row, where the
        // reference does designate the face.
        bare.ComputeForFace(nullptr, *owner, row.faceIndex, father, false, false);
        EXPECT_TRUE(bare == father) << row.name;
    }

    // Owners match by the second pointer when either lacks B-rep data.
    RkgCountedPtr<RkgCountedObjectWithType> shared(new RkPartDefinition);
    const RkgCountedPtr<RkReferenceOnTopoItem> bySecond = FaceReference(nullptr, {4});
    bySecond->Second() = shared;
    owner->Second() = shared;
    RkgCountedPtr<RkStepEntityReference> reference(new RkStepEntityReference(bySecond.GetPointer()));
    auto* const hiding = new RkSpecificBaseData;
    hiding->SetBehaviour(0x0000);
    reference->SetSpecificBaseData(hiding);
    RkCascadedAttributes::ReferenceList references;
    references.Append(reference);
    RkCascadedAttributes father;
    father.entityReferences = &references;
    RkCascadedAttributes son;
    son.ComputeForFace(&faceRecord, *owner, 4, father, false, false);
    EXPECT_EQ(son.show, 0);
}

TEST_F(CascadedGraphicsTest, AFaceLinkIsUsedUpAndItsHolderGivesTheRecord) {
    RkgCountedPtr<RkStep> data(new RkPartDefinition);
    const RkgCountedPtr<RkReferenceOnTopoItem> owner = FaceReference(data.GetPointer(), {});
    const RkgCountedPtr<RkReferenceOnTopoItem> face = FaceReference(data.GetPointer(), {1});
    const RkgCountedPtr<RkReferenceOnTopoItem> otherFace = FaceReference(data.GetPointer(), {7});
    const RkGraphics faceRecord(0xFFFF, kNoStyle, 0x0001);
    RkgCountedPtr<RkLinkedItemData> holder(new RkLinkedItemData);
    auto* const hiding = new RkSpecificBaseData;
    hiding->SetBehaviour(0x0000);
    holder->SetSpecificBaseData(hiding);
    // The links for faces carry no data of their own; the record is looked up through the origin
    // at the same index.
    const auto makeLink = [](RkMemoryManageableObject* target, RkLinkedItemData* data) {
        RkgCountedPtr<RkLinkedItem> link(new RkLinkedItem);
        link->SetTarget(target);
        link->SetData(data);
        return link;
    };

    // The origin's holder hides the face; an origin without holder leaves no
    // record at all, so the son is the father's copy. Either way the link and
    // its origin are used up.
    struct Row {
        RkLinkedItemData* holder;
        std::uint8_t show;
    };
    for (const Row row : {Row{holder.GetPointer(), 0}, Row{nullptr, 1}}) {
        RkCascadedAttributes::LinkList links;
        RkCascadedAttributes::LinkList origins;
        // This link names face 7 and has to be skipped. In the second row its origin's holder
        // would hide the face, so picking it by mistake would give show 0 instead of 1.
        links.Append(makeLink(otherFace.GetPointer(), nullptr));
        origins.Append(makeLink(nullptr, holder.GetPointer()));
        links.Append(makeLink(face.GetPointer(), nullptr));
        origins.Append(makeLink(nullptr, row.holder));
        RkCascadedAttributes father;
        father.relationshipLinks = &links;
        father.linkOrigins = &origins;
        RkCascadedAttributes son;
        // The link at index 1 matches the face by owner and index. It is removed together with its
        // origin, so both lists shrink from two entries to one and stay paired.
        son.ComputeForFace(&faceRecord, *owner, 1, father, false, false);
        EXPECT_EQ(son.show, row.show);
        EXPECT_EQ(links.size, 1u);
        EXPECT_EQ(origins.size, 1u);
    }

    RkCascadedAttributes::LinkList links;
    // A null entry in the link list makes the call raise; it is not treated as a link that fails
    // to match.
    links.Append(RkgCountedPtr<RkLinkedItem>());
    RkCascadedAttributes father;
    father.relationshipLinks = &links;
    RkCascadedAttributes son;
    EXPECT_THROW(son.ComputeForFace(&faceRecord, *owner, 1, father, false, false), RkStrongAssertFailed);
}
