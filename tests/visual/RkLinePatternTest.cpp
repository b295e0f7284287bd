// Line patterns: the standard dash arrays, the line-pattern table and its
// store scheme with per-file-structure records.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <limits>
#include <string>
#include <vector>

#include "base/RkPRCBaseDataList.h"
#include "rkgeom/core/RkStrongAssertFailed.h"
#include "rkgeom/core/RkgArray.h"
#include "visual/styles/RkCategory1LineStyle.h"
#include "visual/styles/RkLinePattern.h"

namespace {

RkgArray<float> Floats(std::initializer_list<float> values) {
    RkgArray<float> array;
    for (const float value : values) {
        array.Append(value);
    }
    return array;
}

// Copies the values out so that gtest can compare and print them. An empty array gives an empty
// vector.
std::vector<float> ToVector(const RkgArray<float>& array) { return std::vector<float>(array.data, array.data + array.size); }

// A missing name becomes a visible marker, because building a string from a null pointer is
// undefined. Named and unnamed entities can then be compared in the same way.
std::u16string NameOf(const RkPRCBase& entity) {
    return entity.GetName() == nullptr ? std::u16string(u"<none>") : std::u16string(entity.GetName());
}

// Phase and flag are fixed, so two patterns made here have equal data exactly when their lengths
// are equal.
RkLinePattern Named(const RkgArray<float>& lengths, const RkWChar* name) {
    RkLinePattern pattern(lengths, 0.0f, false);
    pattern.SetName(name);
    return pattern;
}

// The standard arrays live with the session; here the fixture makes them.
class LinePatterns : public ::testing::Test {
protected:
    // The arrays have to come first: accessors such as Solid() raise while they do not exist. Each
    // test body then starts with a table that already holds entries 0 to 9.
    void SetUp() override {
        RkLinePattern::CreateStandardDashArrays();
        table.InitStandardPatterns();
    }
    // The arrays are static state that outlives the fixture object. A later test that expects none
    // to exist would fail if they stayed behind.
    void TearDown() override { RkLinePattern::DeleteStandardDashArrays(); }

    RkLinePatternTable table;
};

TEST_F(LinePatterns, StartsWithTheTenStandardPatterns) {
    // The position in this list is the table index that callers get back. For example {4, 1.5} is
    // the seventh row, so storing that pattern again answers 6.
    const std::vector<std::vector<float>> expected = {
        {1000000, 0}, {1.5f, 0.5f}, {2, 2}, {3, 1.5f, 0.5f, 1.5f}, {7, 1, 1, 1, 1, 1},
        {1, 1},       {4, 1.5f},    {7, 1, 1, 1}, {0, 1000000}, {0, 0},
    };
    ASSERT_EQ(table.Count(), 10u);
    // The record lists run parallel to the patterns, one list for each entry, even where the list
    // is empty.
    ASSERT_EQ(table.BaseDataLists().size, 10u);
    for (std::uint32_t i = 0; i < 10; ++i) {
        const RkLinePattern& entry = table.Patterns().data[i];
        EXPECT_EQ(ToVector(entry.Lengths()), expected[i]) << "entry " << i;
        EXPECT_EQ(entry.Phase(), 0.0f);
        EXPECT_FALSE(entry.IsRealLength());
        EXPECT_EQ(entry.GetName(), nullptr);
        EXPECT_EQ(table.BaseDataLists().data[i].size, 0u);
    }
}

TEST_F(LinePatterns, StoresEachDistinctPatternOnce) {
    struct Step {
        RkLinePattern pattern;
        std::uint32_t expected;
    };
    // The steps build on each other. The first two hit standard entries, the next four differ in
    // length values, flag, phase or number of lengths and take 10 to 13, and the last repeats the
    // third and gets 10 again.
    const Step steps[] = {
        {RkLinePattern(RkLinePattern::Solid(), 0.0f, false), 0},
        {RkLinePattern(Floats({4, 1.5f}), 0.0f, false), 6},
        {RkLinePattern(Floats({5, 2}), 2.5f, true), 10},
        {RkLinePattern(Floats({5, 2}), 2.5f, false), 11},  // only the flag differs
        {RkLinePattern(Floats({5, 2}), 0.0f, true), 12},   // only the phase differs
        {RkLinePattern(Floats({5, 2, 1}), 2.5f, true), 13},
        {RkLinePattern(Floats({5, 2}), 2.5f, true), 10},
    };
    for (const Step& step : steps) {
        EXPECT_EQ(RkLinePattern::StorePattern(table, step.pattern, nullptr), step.expected);
    }
    // Ten standard entries and four new ones. The three steps that matched added neither a pattern
    // nor a record list.
    ASSERT_EQ(table.Count(), 14u);
    EXPECT_EQ(table.BaseDataLists().size, 14u);
    RkLinePattern back;
    table.GetPatternCopy(back, 10, nullptr);
    EXPECT_EQ(ToVector(back.Lengths()), (std::vector<float>{5, 2}));
    EXPECT_EQ(back.Phase(), 2.5f);
    EXPECT_TRUE(back.IsRealLength());
}

TEST_F(LinePatterns, KeepsOneRecordPerFileStructure) {
    const RkUuid u1(0, 0, 0, 1);
    const RkUuid u2(0, 0, 0, 2);
    const RkUuid unknown(0, 0, 0, 9);
    const RkgArray<float> lengths = Floats({6, 3});
    // All three calls carry the same data and so share entry 10; name and id play no part in the
    // match. What differs goes into the record list of that entry.
    EXPECT_EQ(RkLinePattern::StorePattern(table, Named(lengths, u"b"), &u2), 10u);
    EXPECT_EQ(RkLinePattern::StorePattern(table, Named(lengths, u"a"), &u1), 10u);
    EXPECT_EQ(RkLinePattern::StorePattern(table, Named(lengths, u"late"), &u2), 10u);
    ASSERT_EQ(table.Count(), 11u);
    EXPECT_EQ(table.Patterns().data[10].GetName(), nullptr);  // appended as data only
    const RkPRCBaseDataList& list = table.BaseDataLists().data[10];
    // Three stores leave two records: the second one for u2 is dropped, and the name lookup below
    // still finds "b" there, not "late".
    ASSERT_EQ(list.size, 2u);
    // The record for u1 was stored after the one for u2 but stands first, so the list is kept in
    // id order and not in order of arrival.
    EXPECT_EQ(list.data[0].GetFileStructureUuid(), u1);
    EXPECT_EQ(list.data[1].GetFileStructureUuid(), u2);

    struct Case {
        const RkUuid* id;
        std::u16string name;
    };
    const Case cases[] = {{&u2, u"b"}, {&u1, u"a"}, {&unknown, u"<none>"}, {nullptr, u"<none>"}};
    for (const Case& c : cases) {
        RkLinePattern copy = Named(Floats({1}), u"stale");
        table.GetPatternCopy(copy, 10, c.id);
        EXPECT_EQ(NameOf(copy), c.name);
        EXPECT_EQ(ToVector(copy.Lengths()), (std::vector<float>{6, 3}));
    }

    // Without an id, a new pattern keeps its own PRC base part.
    EXPECT_EQ(RkLinePattern::StorePattern(table, Named(Floats({8, 1}), u"own"), nullptr), 11u);
    EXPECT_EQ(NameOf(table.Patterns().data[11]), u"own");
    // A zero id stores no record.
    const RkUuid zero;
    EXPECT_EQ(RkLinePattern::StorePattern(table, Named(Floats({9, 1}), u"z"), &zero), 12u);
    EXPECT_EQ(table.BaseDataLists().data[12].size, 0u);
}

TEST_F(LinePatterns, AddsRecordsOnlyToExistingEntries) {
    const RkUuid u1(0, 0, 0, 1);
    // The lengths {2, 2} with phase 0 are standard entry 2, so the record goes there. The result
    // is signed because -1 stands for no match, and in that case the table does not grow.
    EXPECT_EQ(table.FindAndAddPRCBase(Named(Floats({2, 2}), u"dash"), &u1), 2);
    ASSERT_EQ(table.BaseDataLists().data[2].size, 1u);
    EXPECT_EQ(NameOf(table.BaseDataLists().data[2].data[0]), u"dash");
    EXPECT_EQ(table.FindAndAddPRCBase(Named(Floats({2, 3}), u"x"), &u1), -1);
    EXPECT_EQ(table.Count(), 10u);
    // The pattern itself would match here; the missing id alone makes the call raise.
    EXPECT_THROW(table.FindAndAddPRCBase(Named(Floats({2, 2}), u"dash"), nullptr), RkStrongAssertFailed);
}

TEST_F(LinePatterns, RefusesCopiesOutsideTheTable) {
    // The closest wrong indices on either side of the valid range 0 to 9.
    for (const std::int32_t index : {-1, 10}) {
        RkLinePattern out = Named(Floats({3}), u"kept");
        EXPECT_THROW(table.GetPatternCopy(out, index, nullptr), RkStrongAssertFailed) << index;
        // The index has to be checked before anything is written, so a refused call leaves the
        // caller's pattern as it was.
        EXPECT_EQ(NameOf(out), u"kept");
        EXPECT_EQ(ToVector(out.Lengths()), (std::vector<float>{3}));
    }
}

TEST_F(LinePatterns, MapsLineKindsToStandardArrays) {
    struct Case {
        std::int32_t kind;
        // A reference, so that the check below can compare addresses: the function has to hand out
        // the shared array itself, not an equal copy.
        const RkgArray<float>& array;
    };
    // Kinds count from 1 while table indices count from 0, so kind 1 is the pattern at index 0.
    // Kinds 5 and 9 share one array, and everything tried outside 1 to 9 falls back to the
    // undefined array.
    const Case cases[] = {
        {1, RkLinePattern::Solid()},       {2, RkLinePattern::GetShortDash()},  {3, RkLinePattern::GetDash()},
        {4, RkLinePattern::GetDashDot()},  {5, RkLinePattern::GetDashDotDot()}, {6, RkLinePattern::GetDotted()},
        {7, RkLinePattern::GetLongDash()}, {8, RkLinePattern::GetLongDashDot()}, {9, RkLinePattern::GetDashDotDot()},
        {0, RkLinePattern::GetUndefined()}, {10, RkLinePattern::GetUndefined()}, {-1, RkLinePattern::GetUndefined()},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(&RkCategory1LineStyle::GetDashPatternByKind(c.kind), &c.array) << "kind " << c.kind;
    }
    EXPECT_EQ(ToVector(RkCategory1LineStyle::GetDashPatternByKind(10)), (std::vector<float>{0, 0}));
}

TEST(RkLinePattern, ComparesDataApartFromThePRCBasePart) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const RkLinePattern base(Floats({1, 2}), 0.5f, true);
    struct Case {
        RkLinePattern other;
        bool sameData;
    };
    // Each case after the first changes one thing. The lengths {1} and {1, 2, 0} agree with {1, 2}
    // as far as the shorter array goes, so a comparison without the sizes would wrongly accept
    // them.
    const Case cases[] = {
        {RkLinePattern(Floats({1, 2}), 0.5f, true), true},  {RkLinePattern(Floats({1, 3}), 0.5f, true), false},
        {RkLinePattern(Floats({1}), 0.5f, true), false},     {RkLinePattern(Floats({1, 2, 0}), 0.5f, true), false},
        {RkLinePattern(Floats({1, 2}), 0.0f, true), false},  {RkLinePattern(Floats({1, 2}), 0.5f, false), false},
        {RkLinePattern(Floats({1, nan}), 0.5f, true), false},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(base.HasSameData(cases[i].other), cases[i].sameData) << "case " << i;
        EXPECT_EQ(base == cases[i].other, cases[i].sameData) << "case " << i;
    }
    RkLinePattern named(Floats({1, 2}), 0.5f, true);
    named.SetName(u"n");
    // HasSameData leaves the name out, while the equality operators include it. The table relies
    // on the first kind of match to share one entry between differently named patterns.
    EXPECT_TRUE(base.HasSameData(named));
    EXPECT_TRUE(base != named);
    const RkLinePattern withNan(Floats({nan}), 0.0f, false);
    // NaN is unequal to itself, so comparing the values one by one would fail here. The same
    // object still has to count as equal, while a copy holding the same NaN does not.
    EXPECT_TRUE(withNan.HasSameData(withNan));
    EXPECT_FALSE(withNan.HasSameData(RkLinePattern(withNan)));
}

TEST(RkLinePattern, CopiesEveryPartOnAssignment) {
    RkLinePattern source(Floats({4, 5}), 1.25f, true);
    source.SetName(u"src");
    RkLinePattern target(Floats({9}), 0.0f, false);
    target = source;
    EXPECT_EQ(target, source);
    EXPECT_EQ(NameOf(target), u"src");
    // Different buffers: each pattern owns its lengths, so changing or destroying one leaves the
    // other intact.
    EXPECT_NE(target.Lengths().data, source.Lengths().data);
    const RkLinePattern& same = target;
    // Assigning a pattern to itself. Code that released the old array before copying would lose
    // {4, 5} here.
    target = same;
    EXPECT_EQ(ToVector(target.Lengths()), (std::vector<float>{4, 5}));
}

TEST(RkLinePattern, StandardArraysExistOnlyBetweenCreateAndDelete) {
    // Runs without the fixture and depends on no other test having left the arrays behind.
    EXPECT_FALSE(RkLinePattern::StandardDashArraysExist());
    EXPECT_THROW(RkLinePattern::Solid(), RkStrongAssertFailed);
    RkLinePattern::CreateStandardDashArrays();
    EXPECT_EQ(ToVector(RkLinePattern::GetLongDashDot()), (std::vector<float>{7, 1, 1, 1}));
    RkLinePattern::DeleteStandardDashArrays();
    // Deleting twice is allowed, so cleanup code need not ask first whether the arrays exist.
    RkLinePattern::DeleteStandardDashArrays();
    EXPECT_THROW(RkLinePattern::GetUndefined(), RkStrongAssertFailed);
}

TEST(RkLinePattern, IsALinePatternAndAPRCBase) {
    // Built while no standard arrays exist: the default constructor must not depend on them.
    const RkLinePattern pattern;
    EXPECT_EQ(pattern.GetType(), 1001621u);
    EXPECT_EQ(pattern.GetPRCType(), 721u);
    for (const std::uint32_t type : {1001621u, 1000044u, 1000040u}) {
        EXPECT_TRUE(pattern.IsOfType(type)) << type;
    }
    // This is the id of the line style class, which refers to dash patterns but is no base of
    // them.
    EXPECT_FALSE(pattern.IsOfType(1001601u));
}

}  // namespace
