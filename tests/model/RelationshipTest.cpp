/*
 * Covers product relationships and the linked items they carry. Most relationship tests run the
 * same steps over a table of function pointers, so the item list and the linked-item list are held
 * to one set of rules: ascending addresses, no duplicates on sorted adds, and searches that cope
 * with unsorted appends. Reference counts serve throughout as proof of who holds an object. The
 * remaining tests deal with ownership of placement and filter, the writer table, type queries and
 * the following of link chains.
 */
#include "model/RkProductRelationship.h"

#include <algorithm>
#include <functional>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "base/RkCyclicReferenceFathers.h"
#include "markup/RkMarkup.h"
#include "geometry/references/RkLinkedItem.h"
#include "plugins/writers/WriterEntryTable.h"
#include "rkgeom/core/RkStrongAssertFailed.h"

namespace {

using Item = RkgCountedPtr<RkProductRelationshipItem>;

// The two sorted lists of a relationship, driven through one interface so
// that every rule is checked on both.
struct ListAccess {
    const char* name;
    void (*add)(RkProductRelationship&, const Item&);
    void (*addUnsorted)(RkProductRelationship&, const Item&);
    void (*remove)(RkProductRelationship&, const Item&);
    // Gives the index of the entry in the sorted list, or 0xFFFFFFFF if the item is not there. It
    // takes a non-const relationship because a search may first have to sort the list.
    std::uint32_t (*find)(RkProductRelationship&, const Item&);
    std::vector<const void*> (*entries)(const RkProductRelationship&);
};

// Reduces entries to bare addresses, so lists with different element types can be compared by the
// same code. The result holds no references and does not disturb the counts that the tests check.
template <class Array>
std::vector<const void*> Addresses(const Array& array) {
    std::vector<const void*> out;
    for (std::uint32_t i = 0; i < array.size; ++i) {
        out.push_back(array.data[i].GetPointer());
    }
    return out;
}

// Works because a relationship item is also a linked item. The new pointer refers to the same
// object, and as a temporary it gives its reference back when the calling statement ends.
RkgCountedPtr<RkLinkedItem> AsLink(const Item& item) { return RkgCountedPtr<RkLinkedItem>(item.GetPointer()); }

// The lambdas capture nothing and so convert to plain function pointers. The second row differs
// from the first in its add function alone, which holds AddRelationshipItem to the same behaviour
// as AddItem.
const ListAccess kLists[] = {
    {"items", [](RkProductRelationship& r, const Item& i) { r.AddItem(i); },
     [](RkProductRelationship& r, const Item& i) { r.AddItemUnsorted(i); },
     [](RkProductRelationship& r, const Item& i) { r.RemoveItem(i); },
     [](RkProductRelationship& r, const Item& i) { return r.FindItem(i); },
     [](const RkProductRelationship& r) { return Addresses(r.Items()); }},
    {"items, added by the relationship-item name",
     [](RkProductRelationship& r, const Item& i) { r.AddRelationshipItem(i); },
     [](RkProductRelationship& r, const Item& i) { r.AddItemUnsorted(i); },
     [](RkProductRelationship& r, const Item& i) { r.RemoveItem(i); },
     [](RkProductRelationship& r, const Item& i) { return r.FindItem(i); },
     [](const RkProductRelationship& r) { return Addresses(r.Items()); }},
    {"linked items", [](RkProductRelationship& r, const Item& i) { r.AddLinkedItem(AsLink(i)); },
     [](RkProductRelationship& r, const Item& i) { r.AddLinkedItemUnsorted(AsLink(i)); },
     [](RkProductRelationship& r, const Item& i) { r.RemoveLinkedItem(AsLink(i)); },
     [](RkProductRelationship& r, const Item& i) { return r.FindLinkedItem(AsLink(i)); },
     [](const RkProductRelationship& r) { return Addresses(r.LinkedItems()); }},
};

// The returned vector is the sole holder of each item, so a count of 1 later means that no
// relationship refers to it any more.
std::vector<Item> MakeItems(std::size_t count) {
    std::vector<Item> items;
    for (std::size_t i = 0; i < count; ++i) {
        items.emplace_back(new RkProductRelationshipItem());
    }
    return items;
}

// Strictly ascending: equal entries in a sorted list are neighbours, so adjacent_find catches
// duplicates. The addresses belong to separate objects, for which std::less guarantees an order
// that a plain < does not. An empty list passes, so callers also check the size.
bool Ascending(const std::vector<const void*>& addresses) {
    return std::is_sorted(addresses.begin(), addresses.end(), std::less<const void*>()) &&
           std::adjacent_find(addresses.begin(), addresses.end()) == addresses.end();
}

// The item with the lowest address among `items`.
const Item& Lowest(const std::vector<Item>& items) {
    return *std::min_element(items.begin(), items.end(), [](const Item& a, const Item& b) {
        return std::less<const void*>()(a.GetPointer(), b.GetPointer());
    });
}

}  // namespace

TEST(RkProductRelationship, AddInAnyOrderKeepsAscendingAddressesWithoutDuplicates) {
    for (const ListAccess& list : kLists) {
        SCOPED_TRACE(list.name);
        std::vector<Item> items = MakeItems(40);
        // The fixed seed makes the order repeatable from run to run, although the addresses
        // themselves may differ.
        std::shuffle(items.begin(), items.end(), std::mt19937(7));
        RkProductRelationship relationship;
        for (const Item& item : items) {
            list.add(relationship, item);
        }
        // Adds two items that are already listed. The size must stay at 40, and neither item may
        // gain another reference.
        list.add(relationship, items[3]);
        list.add(relationship, items[0]);
        const std::vector<const void*> entries = list.entries(relationship);
        EXPECT_EQ(entries.size(), items.size());
        EXPECT_TRUE(Ascending(entries));
        for (const Item& item : items) {
            // One reference from the vector and one from the list. A duplicate add that kept its
            // reference would show up as 3.
            EXPECT_EQ(item->GetReferenceCount(), 2u);
        }
    }
}

TEST(RkProductRelationship, SearchesFindUnsortedAppendsWithoutAnExplicitSort) {
    for (const ListAccess& list : kLists) {
        SCOPED_TRACE(list.name);
        std::vector<Item> items = MakeItems(12);
        const Item& lowest = Lowest(items);
        RkProductRelationship relationship;
        for (const Item& item : items) {
            if (item != lowest) {
                list.add(relationship, item);
            }
        }
        // Appended last although its address is the lowest: a plain bisection misses it.
        list.addUnsorted(relationship, lowest);
        // Index 0 is possible only after the list has been put in order, since the item was
        // appended at the end. The search therefore sorts as a side effect, which the next check
        // confirms.
        EXPECT_EQ(list.find(relationship, lowest), 0u);
        EXPECT_TRUE(Ascending(list.entries(relationship)));

        const Item absent(new RkProductRelationshipItem());
        EXPECT_EQ(list.find(relationship, absent), 0xFFFFFFFFu);
        // Removing something that is not listed must leave the list as it was, so all 12 entries
        // are still expected.
        list.remove(relationship, absent);
        EXPECT_EQ(list.entries(relationship).size(), items.size());
    }
}

TEST(RkProductRelationship, RemoveAfterUnsortedAppendsReleasesTheRightEntry) {
    for (const ListAccess& list : kLists) {
        SCOPED_TRACE(list.name);
        std::vector<Item> items = MakeItems(9);
        std::shuffle(items.begin(), items.end(), std::mt19937(3));
        RkProductRelationship relationship;
        for (const Item& item : items) {
            // Fills the list in shuffled order without sorting, so the removal below has to
            // establish the order before it can look the item up by address.
            list.addUnsorted(relationship, item);
        }
        const Item& lowest = Lowest(items);
        list.remove(relationship, lowest);
        // The vector's reference is the one that remains. Had a wrong neighbour been released,
        // this count would still be 2 even though the size had dropped to 8.
        EXPECT_EQ(lowest->GetReferenceCount(), 1u);
        const std::vector<const void*> entries = list.entries(relationship);
        EXPECT_EQ(entries.size(), items.size() - 1);
        EXPECT_EQ(std::find(entries.begin(), entries.end(), lowest.GetPointer()), entries.end());
        EXPECT_TRUE(Ascending(entries));
    }
}

TEST(RkProductRelationship, SortItemsOrdersBothListsAndAddAfterItSkipsDuplicates) {
    std::vector<Item> items = MakeItems(10);
    std::shuffle(items.begin(), items.end(), std::mt19937(11));
    RkProductRelationship relationship;
    for (const Item& item : items) {
        relationship.AddItemUnsorted(item);
        relationship.AddLinkedItemUnsorted(AsLink(item));
    }
    // A single call has to sort both lists, although its name mentions just the items.
    relationship.SortItems();
    EXPECT_TRUE(Ascending(Addresses(relationship.Items())));
    EXPECT_TRUE(Ascending(Addresses(relationship.LinkedItems())));
    // The sorted add finds the item already in place and skips it, so the size stays at 10.
    relationship.AddItem(items[5]);
    EXPECT_EQ(relationship.Items().size, items.size());
}

TEST(RkProductRelationship, AdoptsUnsharedPlacementAndFilterAndCopiesSharedOnes) {
    // Kept as raw pointers, with no counted pointer taken before the constructor sees them. That
    // makes them unshared, so the relationship adopts the very objects, as the address checks
    // show, and they must not be used after the block ends.
    auto* placement = new RkCartesianTransformation3d();
    auto* filter = new RkFilter();
    {
        const RkProductRelationship adopting(RkgCountedPtr<RkStep>(), placement, filter);
        EXPECT_EQ(adopting.GetPlacement(), placement);
        EXPECT_EQ(adopting.GetFilter(), filter);
        EXPECT_EQ(adopting.GetRelatedDefinition(), nullptr);
    }
    const RkgCountedPtr<RkCartesianTransformation3d> sharedPlacement(new RkCartesianTransformation3d());
    const RkgCountedPtr<RkFilter> sharedFilter(new RkFilter());
    const RkgCountedPtr<RkStep> definition(new RkLinkedItemData());
    // Both arguments are already held by counted pointers here, so the relationship makes its own
    // copies. Later changes to the shared placement or filter thus do not reach it.
    RkProductRelationship copying(definition, sharedPlacement.GetPointer(), sharedFilter.GetPointer());
    EXPECT_NE(copying.GetPlacement(), sharedPlacement.GetPointer());
    EXPECT_NE(copying.GetFilter(), sharedFilter.GetPointer());
    // The count is back at 1, so copying left no reference on the shared filter. The definition is
    // treated differently: it is shared and not copied, which raises its count to 2.
    EXPECT_EQ(sharedFilter->GetReferenceCount(), 1u);
    EXPECT_EQ(copying.GetRelatedDefinition(), definition.GetPointer());
    EXPECT_EQ(definition->GetReferenceCount(), 2u);

    copying.SetFilter(nullptr);
    EXPECT_EQ(copying.GetFilter(), nullptr);
}

TEST(RkProductRelationship, BehaviourFlagIsBitZeroAlone) {
    RkProductRelationship relationship;
    EXPECT_FALSE(relationship.GetBehaviourFlag());
    relationship.SetBehaviourFlag(true);
    EXPECT_TRUE(relationship.GetBehaviourFlag());
    // Checks the raw word as well as the getter. Setting the flag must give exactly 1 and clearing
    // it exactly 0, with no other bit touched on a new relationship.
    EXPECT_EQ(relationship.GetFlags(), 1u);
    relationship.SetBehaviourFlag(false);
    EXPECT_EQ(relationship.GetFlags(), 0u);
}

TEST(RkProductRelationship, WriteGoesThroughTheRelationshipWriterEntry) {
    RkProductRelationship relationship;
    EXPECT_EQ(relationship.Write(nullptr), 0xFFFFFFFFu) << "unbound";
    // Static so that the lambda below can write to it without a capture. A capturing lambda would
    // not convert to the function pointer that the table stores.
    static void* seen = nullptr;
    WriterEntryTable[kRkProductRelationshipWriter] = [](void* object, std::uint64_t) -> std::uint32_t {
        seen = object;
        return 7;
    };
    const std::uint32_t answer = relationship.Write(nullptr);
    // The table is global, so the entry is put back before the checks. Other code in the same
    // program then finds it unbound again, as the first expectation of this test requires.
    WriterEntryTable[kRkProductRelationshipWriter] = palvex::detail::UnboundWriterEntry;
    EXPECT_EQ(answer, 7u);
    EXPECT_EQ(seen, &relationship);
}

// Each object must accept its own type and those of its bases. The relation runs one way: the
// relationship item is accepted as 1000043, the type of the plain link, while the plain link is
// refused as 1000076, the type of the relationship item.
TEST(RkLinkedItem, KindTestsOfTheLinkFamily) {
    const RkgCountedPtr<RkMemoryManageableObject> link(new RkLinkedItem());
    const RkgCountedPtr<RkMemoryManageableObject> item(new RkProductRelationshipItem());
    const RkgCountedPtr<RkMemoryManageableObject> data(new RkLinkedItemData());
    const RkgCountedPtr<RkMemoryManageableObject> relationship(new RkProductRelationship());
    const struct {
        const RkMemoryManageableObject* object;
        std::uint32_t type;
        std::vector<std::uint32_t> accepted;
        std::vector<std::uint32_t> refused;
    } cases[] = {
        {link.GetPointer(), 1000043, {1000043, 1000040}, {1000076, 1000041}},
        {item.GetPointer(), 1000076, {1000076, 1000043, 1000040}, {1000041, 1000078}},
        {data.GetPointer(), 1000078, {1000078, 1000041, 1000040}, {1000043}},
        {relationship.GetPointer(), 1000046, {1000046, 1000041, 1000040}, {1000043}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        EXPECT_EQ(c.object->GetType(), c.type);
        EXPECT_EQ(c.object->GetPRCType(), 0u);
        for (const std::uint32_t type : c.accepted) {
            EXPECT_TRUE(c.object->IsOfType(type)) << type;
        }
        for (const std::uint32_t type : c.refused) {
            EXPECT_FALSE(c.object->IsOfType(type)) << type;
        }
    }
}

TEST(RkLinkedItem, FinalTargetIsTheTargetOfTheLastLinkOfTheChain) {
    const RkgCountedPtr<RkMarkup> first(new RkMarkup());
    const RkgCountedPtr<RkMarkup> last(new RkMarkup());
    RkLinkedItem alone;
    alone.SetTarget(first.GetPointer());
    EXPECT_EQ(alone.GetFinalTarget(), first.GetPointer());

    RkLinkedItem head;
    head.SetTarget(first.GetPointer());
    auto* middle = new RkLinkedItem();
    middle->SetTarget(first.GetPointer());
    // A relationship item at the end shows that derived kinds of link are followed too. Head and
    // middle both carry the first markup as target, so getting the last one proves that targets
    // along the way are ignored.
    auto* tail = new RkProductRelationshipItem();
    tail->SetTarget(last.GetPointer());
    head.SetLinkedEntity(middle);
    middle->SetLinkedEntity(tail);
    EXPECT_EQ(head.GetFinalTarget(), last.GetPointer());

    // A markup carried as linked entity is no next link.
    RkLinkedItem oldMarkupLink;
    oldMarkupLink.SetTarget(last.GetPointer());
    // The linked entity is not itself a link, so the chain ends at this item and its own target is
    // the answer.
    oldMarkupLink.SetLinkedEntity(first.GetPointer());
    EXPECT_EQ(oldMarkupLink.GetFinalTarget(), last.GetPointer());
}

TEST(RkLinkedItem, ClosedChainRaisesInsteadOfLooping) {
    const RkgCountedPtr<RkLinkedItem> a(new RkLinkedItem());
    const RkgCountedPtr<RkLinkedItem> b(new RkLinkedItem());
    a->SetLinkedEntity(b.GetPointer());
    b->SetLinkedEntity(a.GetPointer());
    // With no end to reach, the walk has to give up by raising. Without a limit on its steps it
    // would go round between the two items for ever.
    EXPECT_THROW(a->GetFinalTarget(), RkStrongAssertFailed);
    // Opens the ring before the two pointers go out of scope, so that the items do not keep each
    // other alive.
    b->SetLinkedEntity(nullptr);
}

TEST(RkLinkedItem, TargetWithFatherMovesTheRegistration) {
    using Setter = void (*)(RkLinkedItem&, RkMemoryManageableObject*, RkPRCAllBase*);
    // The two setters are expected to behave alike, so both run through the same steps: set a
    // target, replace it, then clear it.
    const struct {
        const char* name;
        Setter set;
    } setters[] = {
        {"SetTargetWithFather",
         [](RkLinkedItem& l, RkMemoryManageableObject* e, RkPRCAllBase* f) { l.SetTargetWithFather(e, f); }},
        {"AttachTarget", [](RkLinkedItem& l, RkMemoryManageableObject* e, RkPRCAllBase* f) { l.AttachTarget(e, f); }},
    };
    for (const auto& [name, set] : setters) {
        SCOPED_TRACE(name);
        const RkgCountedPtr<RkMarkup> oldTarget(new RkMarkup());
        const RkgCountedPtr<RkMarkup> newTarget(new RkMarkup());
        const RkgCountedPtr<RkMarkup> father(new RkMarkup());
        RkLinkedItem link;
        set(link, oldTarget.GetPointer(), father.GetPointer());
        EXPECT_TRUE(HasCyclicReferenceFathers(oldTarget.GetPointer()));
        set(link, newTarget.GetPointer(), father.GetPointer());
        // Replacing the target must also withdraw the father from the old one. Otherwise the old
        // target would still name a father that no longer refers to it through this link.
        EXPECT_FALSE(HasCyclicReferenceFathers(oldTarget.GetPointer()));
        ASSERT_TRUE(HasCyclicReferenceFathers(newTarget.GetPointer()));
        EXPECT_EQ(CyclicReferenceFathers(newTarget.GetPointer())->GetFather(0), father.GetPointer());
        EXPECT_EQ(link.GetTarget(), newTarget.GetPointer());
        set(link, nullptr, father.GetPointer());
        EXPECT_FALSE(HasCyclicReferenceFathers(newTarget.GetPointer()));
        // Back to the test's own reference after the target is cleared, so neither the link nor
        // the two former targets still hold the father.
        EXPECT_EQ(father->GetReferenceCount(), 1u);
    }
}
