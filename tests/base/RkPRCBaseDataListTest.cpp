// The per-file-structure records of shared table entries: ordered insertion,
// lookup and the default record outside the list.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "base/RkPRCBaseDataList.h"
#include "base/RkString.h"

namespace {

// Without a name the record stays nameless, which NameOf reports differently from an empty name.
RkPRCBaseWithFileStructure Record(const RkUuid& uuid, const RkWChar* name = nullptr) {
    RkPRCBaseWithFileStructure record;
    record.SetFileStructureUuid(uuid);
    if (name != nullptr) {
        record.SetName(name);
    }
    return record;
}

std::u16string NameOf(const RkPRCBaseWithFileStructure& record) {
    return record.GetName() == nullptr ? std::u16string(u"<none>") : std::u16string(record.GetName());
}

// An ordering independent of the list's own: word 0 decides first, later words only on a tie, and
// all compare as unsigned numbers.
bool Less(const RkUuid& a, const RkUuid& b) {
    return std::lexicographical_compare(a.Words, a.Words + 4, b.Words, b.Words + 4);
}

// The returned value is the position of the record after insertion. Word 3 = 3 goes to 0, then 1
// goes in front of it at 0, and 2 lands between them at 1. A UUID already present returns its
// existing position, and the zero UUID returns 0xFFFFFFFF.
TEST(RkPRCBaseDataList, InsertsInUuidOrderAndKeepsTheFirstRecordOfAUuid) {
    struct Step {
        RkUuid uuid;
        const RkWChar* name;
        std::uint32_t expected;
    };
    const Step steps[] = {
        {{0, 0, 0, 3}, u"n3", 0},
        {{0, 0, 0, 1}, u"n1", 0},
        {{0, 0, 0, 2}, nullptr, 1},
        {{0, 0, 0, 1}, u"n2", 0},  // already there: the stored name stays
        {{0, 9, 9, 9}, nullptr, 3},
        {{1, 0, 0, 0}, nullptr, 4},  // the first word is the most significant
        {{0x80000000u, 0, 0, 0}, nullptr, 5},  // words compare unsigned
        {{0, 0, 0, 0}, u"zero", 0xFFFFFFFFu},  // never stored
    };
    RkPRCBaseDataList list;
    for (const Step& step : steps) {
        EXPECT_EQ(FindOrInsertBaseData(list, Record(step.uuid, step.name)), step.expected)
            << "UUID word 3 = " << step.uuid.Words[3] << ", word 0 = " << step.uuid.Words[0];
    }
    const RkUuid order[] = {{0, 0, 0, 1}, {0, 0, 0, 2}, {0, 0, 0, 3}, {0, 9, 9, 9}, {1, 0, 0, 0}, {0x80000000u, 0, 0, 0}};
    // Eight steps leave six records, since the repeated UUID and the zero UUID add nothing.
    ASSERT_EQ(list.size, 6u);
    for (std::uint32_t i = 0; i < list.size; ++i) {
        EXPECT_EQ(list.data[i].GetFileStructureUuid(), order[i]) << "position " << i;
    }
    EXPECT_EQ(NameOf(list.data[0]), u"n1");
    // This record was inserted at position 0 and moved to 2 by the two smaller UUIDs, so its name
    // must have moved along with it.
    EXPECT_EQ(NameOf(list.data[2]), u"n3");
}

TEST(RkPRCBaseDataList, FindsOnlyStoredNonZeroUuids) {
    RkPRCBaseDataList list;
    list.Set(Record({0, 0, 0, 5}));
    list.Set(Record({0, 0, 0, 7}));
    struct Case {
        RkUuid uuid;
        std::uint32_t expected;
    };
    // 6 lies between the two stored UUIDs and must not yield a neighbour. {7, 0, 0, 0} has the
    // same number as a stored one but in another word.
    const Case cases[] = {
        {{0, 0, 0, 5}, 0}, {{0, 0, 0, 7}, 1}, {{0, 0, 0, 6}, 0xFFFFFFFFu}, {{0, 0, 0, 0}, 0xFFFFFFFFu},
        {{7, 0, 0, 0}, 0xFFFFFFFFu},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FindBaseData(list, c.uuid), c.expected) << "word 3 = " << c.uuid.Words[3];
        EXPECT_EQ(list.Find(c.uuid), c.expected);
    }
    EXPECT_EQ(FindBaseData(RkPRCBaseDataList(), RkUuid(0, 0, 0, 5)), 0xFFFFFFFFu);
}

// A read takes each entry's record under its UUID once, over what an earlier
// read left; later records of the same read, and records outside reads, leave
// the first.
TEST(RkPRCBaseDataList, TheFirstRecordOfAReadReplacesAnEarlierReadsRecord) {
    const RkUuid shared{0, 0, 0, 7};
    const RkUuid other{0, 0, 0, 8};
    RkgArray<RkPRCBaseDataList> lists;
    lists.Append(RkPRCBaseDataList());
    lists.Append(RkPRCBaseDataList());
    // Looks the UUID up again on each call, because an insertion can shift the positions of
    // records already in the list.
    const auto nameAt = [&](std::uint32_t entry, const RkUuid& uuid) {
        return NameOf(lists.data[entry].GetAt(static_cast<std::int32_t>(lists.data[entry].Find(uuid))));
    };
    EXPECT_EQ(SetBaseDataOfEntry(lists, 0, Record(shared, u"first file")), 0u);
    SetBaseDataOfEntry(lists, 0, Record(shared, u"outside a read"));
    EXPECT_EQ(nameAt(0, shared), u"first file");
    {
        RkBaseDataReadScope read;
        EXPECT_EQ(SetBaseDataOfEntry(lists, 0, Record(shared, u"second file")), 0u);
        SetBaseDataOfEntry(lists, 0, Record(shared, u"second file, equal entry"));
        SetBaseDataOfEntry(lists, 0, Record(other, u"other file"));
        // Each entry has its own list, so the UUID already taken for entry 0 in this read can
        // still be taken for entry 1.
        SetBaseDataOfEntry(lists, 1, Record(shared, u"entry 1"));
        EXPECT_EQ(nameAt(0, shared), u"second file");
        EXPECT_EQ(nameAt(0, other), u"other file");
        {
            // A nested scope counts as a read of its own, so its first record replaces the one the
            // outer read stored. When it ends, the outer scope becomes current again.
            RkBaseDataReadScope nested;
            SetBaseDataOfEntry(lists, 1, Record(shared, u"nested read"));
            EXPECT_EQ(RkBaseDataReadScope::Current(), &nested);
        }
        EXPECT_EQ(RkBaseDataReadScope::Current(), &read);
        EXPECT_EQ(nameAt(1, shared), u"nested read");
        // The outer read already took this UUID for entry 1 before the nested one began, so this
        // record is ignored and the nested name stays.
        SetBaseDataOfEntry(lists, 1, Record(shared, u"after the nested read"));
        EXPECT_EQ(nameAt(1, shared), u"nested read");
        EXPECT_EQ(SetBaseDataOfEntry(lists, 1, Record(RkUuid(), u"zero")), 0xFFFFFFFFu);
    }
    EXPECT_EQ(RkBaseDataReadScope::Current(), nullptr);
    // Replacing a record never adds one: entry 0 ends with the two UUIDs, entry 1 with one.
    EXPECT_EQ(lists.data[0].size, 2u);
    EXPECT_EQ(lists.data[1].size, 1u);
}

// Runs the list against a plain vector of the UUIDs given so far, which tells for each insertion
// whether the list should grow.
TEST(RkPRCBaseDataList, KeepsManyRandomUuidsSortedAndFindable) {
    std::mt19937 random(12345);
    RkPRCBaseDataList list;
    std::vector<RkUuid> stored;
    for (int i = 0; i < 500; ++i) {
        // Few distinct high words, so that the lower words decide too.
        const auto word = [&random](std::uint32_t modulo) { return static_cast<std::uint32_t>(random() % modulo); };
        // Word 0 takes only the values 0 to 2, so ties are common. In about a quarter of the cases
        // word 1 is 0xFFFFFFFF, which would sort first if words were compared as signed numbers.
        const RkUuid uuid(word(3), word(4) == 0 ? 0xFFFFFFFFu : static_cast<std::uint32_t>(random()),
                          static_cast<std::uint32_t>(random()), word(5));
        // The list refuses a zero UUID, so the checks below would not hold for one.
        if (uuid.IsZero()) {
            continue;
        }
        const bool fresh = std::find(stored.begin(), stored.end(), uuid) == stored.end();
        const std::uint32_t before = list.size;
        const std::uint32_t index = list.Set(Record(uuid));
        ASSERT_LT(index, list.size);
        EXPECT_EQ(list.data[index].GetFileStructureUuid(), uuid);
        EXPECT_EQ(list.size, before + (fresh ? 1u : 0u));
        if (fresh) {
            stored.push_back(uuid);
        }
    }
    for (std::uint32_t i = 1; i < list.size; ++i) {
        // The strict comparison proves the order and also that no UUID is stored twice.
        ASSERT_TRUE(Less(list.data[i - 1].GetFileStructureUuid(), list.data[i].GetFileStructureUuid())) << i;
    }
    for (const RkUuid& uuid : stored) {
        // The position is looked up anew, since later insertions may have moved the record from
        // where Set reported it.
        const std::uint32_t index = list.Find(uuid);
        ASSERT_NE(index, 0xFFFFFFFFu);
        EXPECT_EQ(list.data[index].GetFileStructureUuid(), uuid);
    }
}

TEST(RkPRCBaseDataList, GivesOneDefaultRecordOutsideTheList) {
    RkPRCBaseDataList list;
    list.Set(Record({0, 0, 0, 1}, u"a"));
    // With one record stored, -1 and 1 are the nearest positions outside the list. Both give the
    // same shared default record, nameless and with a zero UUID, so callers get a readable record
    // for a failed lookup.
    const RkPRCBaseWithFileStructure& below = GetBaseData(list, -1);
    const RkPRCBaseWithFileStructure& atCount = GetBaseData(list, 1);
    EXPECT_EQ(&below, &atCount);
    // The list here is a temporary, yet the reference equals the earlier ones: the default record
    // does not live inside any list.
    EXPECT_EQ(&GetBaseData(RkPRCBaseDataList(), 0), &below);
    EXPECT_EQ(below.GetName(), nullptr);
    EXPECT_TRUE(below.GetFileStructureUuid().IsZero());
    EXPECT_EQ(below.Identifiers(), RkIdentifierTriple());
    // A valid position gives the stored record itself and not a copy.
    EXPECT_EQ(&list.GetAt(0), &list.data[0]);
    EXPECT_EQ(NameOf(list.GetAt(0)), u"a");
}

}  // namespace
