// The markups block of product entities: what each layout writes and in
// which order, the legacy layout's placement of referring markups, and the
// pending linked items of a read.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "serialization/SerializationTestSupport.h"
#include "base/RkCyclicReferenceFathers.h"
#include "markup/RkMarkupLeader.h"
#include "model/RkPartDefinition.h"
#include "model/RkProductOccurence.h"
#include "model/RkView.h"
#include "serialization/markup/RkProductMarkupSerializationHelper.h"
#include "streaming/RkSerialization.h"
#include "support/SerializedBits.h"

namespace {

// One log is shared by every logging double in the process, and nothing empties it between tests.
// A test that compares it must clear it first, because doubles written by an earlier test leave
// their names behind.
std::vector<std::string>& Log() {
    static std::vector<std::string> log;
    return log;
}

// Each write records its name and leaves one Character in the stream.
struct LoggedItem : RkMarkupLinkedItem {
    explicit LoggedItem(std::string n) : name(std::move(n)) {}
    // The raw pointer goes into a counted pointer, so the item holds a reference to its target for
    // as long as the link exists. Two markups linked to each other this way keep each other alive.
    LoggedItem(std::string n, RkMarkup* target) : RkMarkupLinkedItem(RkgCountedPtr<RkMarkup>(target)), name(std::move(n)) {}
    void WritePRC(RkSerialization& s) override {
        Log().push_back(name);
        s.WriteCharacter(1);
    }
    std::string name;
};

// Items, leaders and markups leave different characters (1, 2, and 3 or 4), so the written bits
// show which kind stood at each position, while the log gives the names.
struct LoggedLeader : RkMarkupLeader {
    explicit LoggedLeader(std::string n) : name(std::move(n)) {}
    void WritePRC(RkSerialization& s) override {
        Log().push_back(name);
        s.WriteCharacter(2);
    }
    std::string name;
};

// The two write forms leave different characters, 3 from WritePRC and 4 from Serialize. A block
// that used the wrong form for its layout would therefore differ in its bits even though the
// logged names are the same.
struct LoggedMarkup : RkMarkup {
    explicit LoggedMarkup(std::string n) : name(std::move(n)) {}
    void WritePRC(RkSerialization& s) override {
        Log().push_back(name);
        s.WriteCharacter(3);
    }
    void Serialize(RkSerialization& s) override {
        Log().push_back(name);
        s.WriteCharacter(4);
    }
    std::string name;
};

// A part definition with one annotation item per markup, in order.
struct Owner {
    // The raw markups are taken over: each goes into the counted pointer of its annotation item,
    // and the part holds the items. The order of the vector becomes the order in which a helper
    // meets the markups.
    explicit Owner(const std::vector<RkMarkup*>& markups) : part(new RkPartDefinition()) {
        for (RkMarkup* m : markups) {
            RkgCountedPtr<RkAnnotationItem> item(new RkAnnotationItem());
            item->GetMarkup() = RkgCountedPtr<RkMarkup>(m);
            part->AddAnnotationEntity(RkgCountedPtr<RkAnnotationEntity>(item.GetPointer()));
        }
    }
    RkgCountedPtr<RkPartDefinition> part;
};

// Every call makes its own write context, so nothing a write leaves in the context carries over
// from the helper's output to the expected output.
std::vector<std::uint8_t> Written(std::uint32_t version, const std::function<void(RkSerialization&)>& write) {
    RkSerializationWriteContext context(version);
    return palvex::test::SerializedBits(context, write);
}

}  // namespace

TEST(RkProductMarkupSerializationHelperTest, EmptyOwnerWritesItsZeroCounts) {
    struct Case {
        std::uint32_t version;
        int zeros;
    };
    // The version selects the layout. 8137 writes the four counts of the PRC block: linked items,
    // leaders, markups, annotation entities. The legacy layout writes one count at 4000 and, from
    // 4353 on, two: markups, then annotation entities.
    for (const Case c : {Case{8137, 4}, Case{4000, 1}, Case{4353, 2}}) {
        SCOPED_TRACE(c.version);
        RkgCountedPtr<RkPartDefinition> part(new RkPartDefinition());
        RkPartDefinitionMarkupSerializationHelper helper(part.GetPointer());
        const std::vector<std::uint8_t> bits = Written(c.version, [&](RkSerialization& s) {
            EXPECT_EQ(helper.Write(s), 1);
        });
        EXPECT_EQ(bits, PlainBits([&](RkgSerialization& o) {
                      for (int i = 0; i < c.zeros; ++i) {
                          o.WriteUnsignedInteger(0);
                      }
                  }));
    }
    // A helper without owner writes the same empty block.
    RkProductOccurenceMarkupSerializationHelper none;
    // The default constructor gives the helper no part or occurrence to collect from, so Write has
    // to cope with a null owner and still produce the four counts a reader of 8137 expects.
    EXPECT_EQ(Written(8137, [&](RkSerialization& s) { none.Write(s); }), PlainBits([](RkgSerialization& o) {
                  for (int i = 0; i < 4; ++i) {
                      o.WriteUnsignedInteger(0);
                  }
              }));
}

TEST(RkProductMarkupSerializationHelperTest, PrcBlockWritesEachEntityOnceInReadableOrder) {
    Log().clear();
    auto* first = new LoggedMarkup("markup 1");
    auto* second = new LoggedMarkup("markup 2");
    RkgCountedPtr<RkMarkupLinkedItem> shared(new LoggedItem("shared item"));
    RkgCountedPtr<RkMarkupLinkedItem> viewed(new LoggedItem("view item"));
    first->AddLinkedItem(shared.GetPointer());
    // The same item hangs on both markups, and the next one on a markup and a view. Three
    // references from markups and one from the view must come down to two written items.
    second->AddLinkedItem(shared.GetPointer());
    second->AddLinkedItem(viewed.GetPointer());
    // A -> B -> C, and a second leader holding C again.
    auto* a = new LoggedLeader("leader A");
    auto* b = new LoggedLeader("leader B");
    auto* c = new LoggedLeader("leader C");
    // Only A is added to the first markup; B and C are reached through the chain of next leaders.
    // C is then added directly to the second markup, so it is met twice but must be counted once,
    // giving three leaders.
    a->SetNextLeader(b);
    b->SetNextLeader(c);
    first->AddLeader(a);
    second->AddLeader(c);
    Owner owner({first, second});
    RkgCountedPtr<RkView> view(new RkView());
    view->AddLinkedItem(viewed);
    owner.part->AddView(view);

    RkPartDefinitionMarkupSerializationHelper helper(owner.part.GetPointer());
    const std::vector<std::uint8_t> bits = Written(8137, [&](RkSerialization& s) { EXPECT_EQ(helper.WritePrc(s), 1); });
    // Whatever is referred to comes before what refers to it: items and leaders before the
    // markups, and within the chain the last leader first, so C, B, A. Each name appears once.
    EXPECT_EQ(Log(), (std::vector<std::string>{"shared item", "view item", "leader C", "leader B", "leader A",
                                               "markup 1", "markup 2"}));
    // The expected block is built by hand: each of the first three counts is followed by one
    // character per entity of that kind. This second write happens after the log was compared, so
    // it cannot disturb that check.
    EXPECT_EQ(bits, Written(8137, [&](RkSerialization& o) {
                  o.WriteUnsignedInteger(2);
                  o.WriteCharacter(1);
                  o.WriteCharacter(1);
                  o.WriteUnsignedInteger(3);
                  for (int i = 0; i < 3; ++i) {
                      o.WriteCharacter(2);
                  }
                  o.WriteUnsignedInteger(2);
                  o.WriteCharacter(3);
                  o.WriteCharacter(3);
                  // Then the annotation items, each in its own PRC form.
                  const RkAnnotationEntityList& items = owner.part->AnnotationEntities();
                  o.WriteUnsignedInteger(items.size);
                  for (std::uint32_t i = 0; i < items.size; ++i) {
                      items.data[i]->WritePRC(o);
                  }
              }));
}

TEST(RkProductMarkupSerializationHelperTest, LegacyBlockPlacesReferringMarkupsAfterTheirTargets) {
    Log().clear();
    auto* target = new LoggedMarkup("markup 0");
    auto* referring = new LoggedMarkup("markup 1");
    // The link makes the second markup refer to the first, which ties its place to the one after
    // its target.
    referring->AddLinkedItem(new LoggedItem("link", target));
    Owner owner({target, referring});
    RkPartDefinitionMarkupSerializationHelper helper(owner.part.GetPointer());
    const std::vector<std::uint8_t> bits = Written(5000, [&](RkSerialization& s) { EXPECT_EQ(helper.Write(s), 1); });
    // The block holds the count 2, then a number ahead of each markup: 0 for the target and 1 for
    // the referring one. These are the same places that GetMarkup answers for below.
    EXPECT_EQ(bits, Written(5000, [&](RkSerialization& o) {
                  o.WriteUnsignedInteger(2);
                  o.WriteUnsignedInteger(0);
                  o.WriteCharacter(4);
                  o.WriteUnsignedInteger(1);
                  o.WriteCharacter(4);
                  // Then the annotation items, each naming its markup by
                  // its place in the block.
                  o.GetWriteContext()->CurrentMarkupHelper = &helper;
                  const RkAnnotationEntityList& items = owner.part->AnnotationEntities();
                  o.WriteUnsignedInteger(items.size);
                  for (std::uint32_t i = 0; i < items.size; ++i) {
                      items.data[i]->Serialize(o);
                  }
              }));
    // The log is compared after the expected items were serialized as well. It still holds just
    // two names, so an item writes a reference to its markup and not the markup itself.
    EXPECT_EQ(Log(), (std::vector<std::string>{"markup 0", "markup 1"}));
    EXPECT_EQ(helper.GetMarkup(0), target);
    EXPECT_EQ(helper.GetMarkup(1), referring);
    // Places outside the block, below zero or at the count, give null instead of an element.
    EXPECT_EQ(helper.GetMarkup(-1), nullptr);
    EXPECT_EQ(helper.GetMarkup(2), nullptr);
    EXPECT_EQ(helper.GetMarkupIndex(RkgCountedPtr<RkMarkup>(referring)), 1u);
    // A markup that is not in the block gets the all-ones value, which can never be mistaken for a
    // place.
    EXPECT_EQ(helper.GetMarkupIndex(RkgCountedPtr<RkMarkup>(new LoggedMarkup("other"))), 0xFFFFFFFFu);
}

TEST(RkProductMarkupSerializationHelperTest, LegacyBlockRefusesMarkupsItCannotPlaceOnce) {
    struct Case {
        const char* name;
        std::function<std::vector<RkMarkup*>()> build;
    };
    // In a cycle x would have to follow y and y follow x, so neither can go first. In the second
    // case one markup would have to stand directly after two different targets, which a single
    // place cannot satisfy.
    const Case cases[] = {
        {"a cycle of two",
         [] {
             auto* x = new LoggedMarkup("x");
             auto* y = new LoggedMarkup("y");
             x->AddLinkedItem(new LoggedItem("x to y", y));
             y->AddLinkedItem(new LoggedItem("y to x", x));
             return std::vector<RkMarkup*>{x, y};
         }},
        {"one markup referring to two",
         [] {
             auto* x = new LoggedMarkup("x");
             auto* y = new LoggedMarkup("y");
             auto* both = new LoggedMarkup("both");
             both->AddLinkedItem(new LoggedItem("to x", x));
             both->AddLinkedItem(new LoggedItem("to y", y));
             return std::vector<RkMarkup*>{x, y, both};
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Owner owner(c.build());
        RkPartDefinitionMarkupSerializationHelper helper(owner.part.GetPointer());
        RkSerializationWriteContext context(5000);
        palvex::test::SerializedBits(context, [&](RkSerialization& s) {
            // The refusal shows twice: in the result of Write and in the stream's status, so a
            // caller that looks at just one of them still notices it.
            EXPECT_EQ(helper.Write(s), 0);
            EXPECT_EQ(s.GetStatus(), 1u);
        });
        // The links of a cycle hold both markups: cut them so that they go.
        for (std::uint32_t i = 0; i < helper.Markups().size; ++i) {
            helper.Markups().data[i]->SetLinkedItemCount(0);
        }
    }
}

TEST(RkProductMarkupSerializationHelperTest, PendingLinkedItemsMeetTheirMarkups) {
    // The reader gets no bytes. Only its context is used, for the identifier table that resolving
    // looks into.
    PlainReader reader({}, 8137);
    RkgCountedPtr<RkMarkup> target(new LoggedMarkup("target"));
    auto* identified = new RkSpecificBaseData();
    identified->Identifiers().PrcUniqueIdentifier = 5;
    target->SetSpecificBaseData(identified);
    // The target carries identifier 5 before it is entered in the table, and the reference below
    // uses Index 5, which is how the pending record finds it.
    reader.context.IdentifierTable().AddReadEntity(target.GetPointer(), 0);

    RkProductOccurenceMarkupSerializationHelper helper;
    RkgCountedPtr<RkMarkupLinkedItem> unresolved(new RkMarkupLinkedItem());
    RkgCountedPtr<RkMarkupLinkedItem> resolved(new RkMarkupLinkedItem());
    RkgCountedPtr<RkMarkupLinkedItem> bystander(new RkMarkupLinkedItem());
    RkReferenceUniqueIdentifier toTarget;
    toTarget.Type = 502;
    toTarget.Index = 5;
    // All three records start without a markup, as the owner of a linked item is not known yet
    // when the record is made. Only the last one has a reference that leads to the target.
    helper.AddPendingLinkedItem({RkgCountedPtr<RkMarkup>(), bystander, RkReferenceUniqueIdentifier()});
    helper.AddPendingLinkedItem({RkgCountedPtr<RkMarkup>(), unresolved, RkReferenceUniqueIdentifier()});
    helper.AddPendingLinkedItem({RkgCountedPtr<RkMarkup>(), resolved, toTarget});

    // The owning markup is read: its record moves to the end with it.
    RkgCountedPtr<RkMarkup> owning(new LoggedMarkup("owning"));
    owning->AddLinkedItem(unresolved.GetPointer());
    owning->AddLinkedItem(resolved.GetPointer());
    // Records are matched by their linked item: the two items added to the owning markup get it as
    // their Markup, while the bystander, which it does not hold, stays first with an empty one.
    helper.AttachMarkupToPendingLinkedItems(owning);
    const auto& pending = helper.PendingLinkedItems();
    ASSERT_EQ(pending.size, 3u);
    EXPECT_EQ(pending.data[0].LinkedItem, bystander);
    EXPECT_FALSE(pending.data[0].Markup);
    EXPECT_EQ(pending.data[1].LinkedItem, unresolved);
    EXPECT_EQ(pending.data[2].LinkedItem, resolved);
    EXPECT_EQ(pending.data[1].Markup, owning);
    EXPECT_EQ(pending.data[2].Markup, owning);

    // The result is 0 although two records have a default reference that leads nowhere. Such an
    // item simply keeps a null target and does not stop the later record from being resolved.
    EXPECT_EQ(helper.ResolvePendingLinkedItems(&reader.context), 0u);
    EXPECT_EQ(unresolved->GetMainTarget(), nullptr);
    EXPECT_EQ(resolved->GetMainTarget(), target.GetPointer());
    const RkArrayOfCyclicReferenceFathers* fathers = CyclicReferenceFathers(target.GetPointer());
    ASSERT_NE(fathers, nullptr);
    bool registered = false;
    // Resolving must also enter the owning markup among the target's fathers, so that the target
    // knows who refers to it. The loop accepts it at any position.
    for (std::uint32_t i = 0; i < fathers->GetCount(); ++i) {
        registered = registered || fathers->GetFather(i) == owning.GetPointer();
    }
    EXPECT_TRUE(registered);
    owning->SetLinkedItemCount(0);
}

TEST(RkProductMarkupSerializationHelperTest, BlocksReadBackOrFailCleanly) {
    struct Case {
        const char* name;
        std::uint32_t version;
        std::function<void(RkgSerialization&)> write;
        int result;
    };
    const auto counts = [](std::initializer_list<std::uint32_t> list) {
        // The values are copied into a vector because the array behind an initializer_list ends
        // with the call, while the returned function is kept in the table and runs later.
        return [values = std::vector<std::uint32_t>(list)](RkgSerialization& o) {
            for (const std::uint32_t v : values) {
                o.WriteUnsignedInteger(v);
            }
        };
    };
    // The numbers follow the block's layout. In {0, 0, 1, 0, 0} there are no items or leaders, one
    // markup whose code 0 means none, and no entities. In the legacy {1, 1, 1000601} one markup is
    // announced, so 0 is the only valid place and 1 must fail.
    const Case cases[] = {
        {"empty PRC block", 8137, counts({0, 0, 0, 0}), 1},
        {"markup coded none", 8137, counts({0, 0, 1, 0, 0}), 1},
        {"entity coded none", 8137, counts({0, 0, 0, 1, 0}), 1},
        {"unknown linked-item code", 8137, counts({1, 4711}), 0},
        {"unknown markup code", 8137, counts({0, 0, 1, 4711}), 0},
        {"count past the data", 8137, counts({0xFFFFFF}), 0},
        {"empty legacy block below 4353", 4000, counts({0}), 1},
        {"empty legacy block from 4353", 4353, counts({0, 0}), 1},
        {"legacy index past the count", 5000, counts({1, 1, 1000601}), 0},
        {"legacy markup coded none", 5000, counts({1, 0, 0, 0}), 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PlainReader reader(PlainBits(c.write), c.version);
        RkgCountedPtr<RkPartDefinition> part(new RkPartDefinition());
        RkPartDefinitionMarkupSerializationHelper helper(part.GetPointer());
        EXPECT_EQ(helper.Read(reader.stream), c.result);
        EXPECT_EQ(reader.stream.GetStatus() == 0, c.result == 1);
        // No case yields a markup, so place 0 is null even where one was announced but coded none.
        EXPECT_EQ(helper.GetMarkup(0), nullptr);
        // The context outlives the helper here, so a pointer left in it after a read, successful
        // or failed, would refer to a destroyed object.
        EXPECT_EQ(reader.context.CurrentMarkupHelper, nullptr);
    }
}

// The helper answers "held already" from a set of the owner's entities; the
// list it adds to must end as the owner's own unique append would leave it,
// also when the owner's list changes behind the helper's back.
TEST(RkProductMarkupSerializationHelperTest, AddedEntitiesEndAsTheOwnersUniqueAppendLeavesThem) {
    std::vector<RkgCountedPtr<RkAnnotationEntity>> entities;
    for (int i = 0; i < 6; ++i) {
        entities.emplace_back(new RkAnnotationItem());
    }
    RkgCountedPtr<RkPartDefinition> viaHelperPart(new RkPartDefinition());
    RkgCountedPtr<RkPartDefinition> directPart(new RkPartDefinition());
    RkPartDefinition& viaHelper = *viaHelperPart;
    RkPartDefinition& direct = *directPart;
    RkPartDefinitionMarkupSerializationHelper helper(&viaHelper);
    // (entity index, through the owner directly rather than the helper)
    const std::pair<int, bool> steps[] = {{0, false}, {1, false}, {0, false}, {2, true},  {2, false},
                                          {3, false}, {1, false}, {4, true},  {5, false}, {4, false}};
    // Entities 2 and 4 enter through the owner first and are then offered to the helper, which
    // must notice them although it did not add them. Repeats of 0 and 1 are dropped too, so both
    // lists end as 0, 1, 2, 3, 4, 5.
    for (const auto& [index, behindTheHelper] : steps) {
        if (behindTheHelper) {
            viaHelper.AddAnnotationEntity(entities[index]);
        } else {
            helper.AddAnnotationEntity(entities[index]);
        }
        direct.AddAnnotationEntity(entities[index]);
    }
    // An entity removed behind the helper's back is added again.
    ASSERT_TRUE(viaHelper.RemoveAnnotationEntity(entities[5], false));
    ASSERT_TRUE(direct.RemoveAnnotationEntity(entities[5], false));
    // A set that still contained entity 5 would make the helper skip it and leave five entries,
    // which the size check below would catch.
    helper.AddAnnotationEntity(entities[5]);
    direct.AddAnnotationEntity(entities[5]);
    const RkAnnotationEntityList& got = viaHelper.AnnotationEntities();
    const RkAnnotationEntityList& want = direct.AnnotationEntities();
    ASSERT_EQ(got.size, 6u);
    ASSERT_EQ(got.size, want.size);
    for (std::uint32_t i = 0; i < got.size; ++i) {
        EXPECT_EQ(got.data[i].GetPointer(), want.data[i].GetPointer()) << i;
    }
}
