// Line styles: defaults, the packed index and flag fields, data equality, and
// the session's line-style table with its per-file-structure records.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>

#include "base/RkPRCBaseDataList.h"
#include "session/RkStepSession.h"
#include "rkgeom/core/RkStrongAssertFailed.h"
#include "rkgeom/core/RkgArray.h"
#include "visual/styles/RkCategory1LineStyle.h"
#include "visual/styles/RkCategory1LineStyles.h"
#include "visual/styles/RkLinePattern.h"
#include "visual/styles/RkStoreScheme.h"

namespace {

// The marker keeps a missing name, which is a null pointer, apart from an empty one.
std::u16string NameOf(const RkPRCBase& entity) {
    return entity.GetName() == nullptr ? std::u16string(u"<none>") : std::u16string(entity.GetName());
}

// The colour index is the same for each style made here, so two of them differ in data only by
// width. The name belongs to the PRC base part and does not make the data differ.
RkCategory1LineStyle StyleOfWidth(float width, const RkWChar* name = nullptr) {
    RkCategory1LineStyle style;
    style.SetWidth(width);
    style.SetLineColorIndex(3);
    if (name != nullptr) {
        style.SetName(name);
    }
    return style;
}

RkPRCBaseWithFileStructure BaseData(const RkUuid& uuid, const RkWChar* name) {
    RkPRCBaseWithFileStructure record;
    record.SetFileStructureUuid(uuid);
    record.SetName(name);
    return record;
}

TEST(RkCategory1LineStyle, DefaultsToAThinSolidLineWithoutColour) {
    const RkCategory1LineStyle style;
    EXPECT_EQ(style.Width(), 0.1f);
    EXPECT_EQ(style.GetLinePatternIndex(), 0u);
    EXPECT_FALSE(style.IsVPicture());
    // An unset colour has all bits set, including the top bit that marks a material. The whole
    // value therefore has to be recognised as none before that bit is read, or the default style
    // would pass for a material.
    EXPECT_EQ(style.ColorField(), 0xFFFFFFFFu);
    EXPECT_FALSE(style.IsLineMaterial());
    EXPECT_EQ(style.GetLineMaterialIndex(), 0xFFFFFFFFu);
    // The value and its defined flag are separate: a fresh style is opaque at 255, but nobody has
    // set it.
    EXPECT_EQ(style.Transparency(), 255);
    EXPECT_FALSE(style.TransparencyDefined());
    for (std::uint32_t i = 0; i < 3; ++i) {
        EXPECT_EQ(style.AdditionalByte(i), 0);
    }
    EXPECT_EQ(style.GetType(), 1001601u);
    EXPECT_EQ(style.GetPRCType(), 701u);
}

TEST(RkCategory1LineStyle, PacksPatternPictureAndTransparencyIntoOneField) {
    struct Step {
        const char* action;
        std::function<void(RkCategory1LineStyle&)> apply;
        std::uint32_t patternIndex;
        std::uint32_t pictureIndex;
        bool picture;
        bool transparencyDefined;
        std::uint32_t standardIndex;
    };
    // The steps run on one style, so each row expects what earlier rows left behind. Setting a
    // transparency also raises the defined flag, even for 255, and the flag then survives changes
    // of pattern or picture. Pattern and picture share the index bits: setting one makes the other
    // answer 0. The standard index is the pattern index up to 9, and 10 for the 12 used here.
    // 0x3FFFFFFF fills 30 bits, which leaves two for the flags and shows that a full index does
    // not spill into them.
    const Step steps[] = {
        {"transparency 128", [](RkCategory1LineStyle& s) { s.SetTransparency(128); }, 0, 0, false, true, 0},
        {"line pattern 3", [](RkCategory1LineStyle& s) { s.SetLinePatternIndex(3); }, 3, 0, false, true, 3},
        {"vector picture 5", [](RkCategory1LineStyle& s) { s.SetVPictureIndex(5); }, 0, 5, true, true, 0},
        {"transparency 255", [](RkCategory1LineStyle& s) { s.SetTransparency(255); }, 0, 5, true, true, 0},
        {"line pattern 12", [](RkCategory1LineStyle& s) { s.SetLinePatternIndex(12); }, 12, 0, false, true, 10},
        {"undefined", [](RkCategory1LineStyle& s) { s.SetTransparencyDefined(false); }, 12, 0, false, false, 10},
        {"line pattern 9", [](RkCategory1LineStyle& s) { s.SetLinePatternIndex(9); }, 9, 0, false, false, 9},
        {"picture 0x3FFFFFFF", [](RkCategory1LineStyle& s) { s.SetVPictureIndex(0x3FFFFFFF); }, 0, 0x3FFFFFFF, true,
         false, 0},
        {"defined", [](RkCategory1LineStyle& s) { s.SetTransparencyDefined(true); }, 0, 0x3FFFFFFF, true, true, 0},
    };
    RkCategory1LineStyle style;
    for (const Step& step : steps) {
        step.apply(style);
        EXPECT_EQ(style.GetLinePatternIndex(), step.patternIndex) << step.action;
        EXPECT_EQ(style.GetVPictureIndex(), step.pictureIndex) << step.action;
        EXPECT_EQ(style.IsVPicture(), step.picture) << step.action;
        EXPECT_EQ(style.TransparencyDefined(), step.transparencyDefined) << step.action;
        EXPECT_EQ(style.GetStandardPatternIndex(), step.standardIndex) << step.action;
    }
    // Clearing the defined flag along the way did not reset the value: 255 from the fourth step is
    // still there.
    EXPECT_EQ(style.Transparency(), 255);
}

TEST(RkCategory1LineStyle, KeepsAColourOrAMaterialIndex) {
    struct Step {
        const char* action;
        std::function<void(RkCategory1LineStyle&)> apply;
        std::uint32_t field;
        bool material;
        std::uint32_t materialIndex;
    };
    // A material index is kept with the top bit set, so 4 is stored as 0x80000004, and material 0
    // stays distinct from colour 0. Setting material none stores the plain none value, which also
    // drops the colour 6 set before it.
    const Step steps[] = {
        {"material 4", [](RkCategory1LineStyle& s) { s.SetLineMaterialIndex(4); }, 0x80000004u, true, 4},
        {"colour 6", [](RkCategory1LineStyle& s) { s.SetLineColorIndex(6); }, 6, false, 0xFFFFFFFFu},
        {"material none", [](RkCategory1LineStyle& s) { s.SetLineMaterialIndex(0xFFFFFFFF); }, 0xFFFFFFFFu, false,
         0xFFFFFFFFu},
        {"material 0", [](RkCategory1LineStyle& s) { s.SetLineMaterialIndex(0); }, 0x80000000u, true, 0},
    };
    RkCategory1LineStyle style;
    for (const Step& step : steps) {
        step.apply(style);
        EXPECT_EQ(style.ColorField(), step.field) << step.action;
        EXPECT_EQ(style.IsLineMaterial(), step.material) << step.action;
        EXPECT_EQ(style.GetLineMaterialIndex(), step.materialIndex) << step.action;
    }
}

TEST(RkCategory1LineStyle, ComparesEveryDataFieldButNotThePRCBasePart) {
    const RkCategory1LineStyle base = StyleOfWidth(0.5f);
    struct Case {
        const char* change;
        std::function<void(RkCategory1LineStyle&)> apply;
    };
    // Each change touches a single part of the data. SetTransparency also raises the defined flag,
    // so that row lowers it again to leave only the value different. The material row reuses the
    // number 3 of the base's colour, so nothing but the material bit differs.
    const Case cases[] = {
        {"width", [](RkCategory1LineStyle& s) { s.SetWidth(0.7f); }},
        {"pattern", [](RkCategory1LineStyle& s) { s.SetLinePatternIndex(1); }},
        {"defined flag", [](RkCategory1LineStyle& s) { s.SetTransparencyDefined(true); }},
        {"colour", [](RkCategory1LineStyle& s) { s.SetLineColorIndex(6); }},
        {"material", [](RkCategory1LineStyle& s) { s.SetLineMaterialIndex(3); }},
        {"transparency", [](RkCategory1LineStyle& s) { s.SetTransparency(254); s.SetTransparencyDefined(false); }},
        {"byte 1", [](RkCategory1LineStyle& s) { s.SetAdditionalByte(0, 1); }},
        {"byte 2", [](RkCategory1LineStyle& s) { s.SetAdditionalByte(1, 1); }},
        {"byte 3", [](RkCategory1LineStyle& s) { s.SetAdditionalByte(2, 1); }},
    };
    for (const Case& c : cases) {
        RkCategory1LineStyle other(base);
        // The copy has to be equal before the change, or the inequality below would prove nothing.
        ASSERT_TRUE(other == base);
        c.apply(other);
        EXPECT_FALSE(base.HasSameData(other)) << c.change;
        EXPECT_TRUE(base != other) << c.change;
    }
    const RkCategory1LineStyle named = StyleOfWidth(0.5f, u"n");
    // A name alone leaves the data equal, while operator== also compares the PRC base part.
    EXPECT_TRUE(base.HasSameData(named));
    EXPECT_FALSE(base == named);
}

TEST(RkCategory1LineStyle, AssignsEveryPartAndIgnoresSelfAssignment) {
    RkCategory1LineStyle source = StyleOfWidth(2.0f, u"src");
    source.SetVPictureIndex(7);
    source.SetTransparency(10);
    source.SetAdditionalByte(2, 9);
    RkCategory1LineStyle target;
    target = source;
    EXPECT_TRUE(target == source);
    EXPECT_EQ(NameOf(target), u"src");
    EXPECT_EQ(target.AdditionalByte(2), 9);
    RkCategory1LineStyle& alias = target;
    // Assigning through a reference to the same object must leave the name intact; an assignment
    // that released the old name before copying would read freed memory here.
    target = alias;
    EXPECT_TRUE(target == source);
}

TEST(RkCategory1LineStyle, SplitsDataFromItsPRCBasePart) {
    RkCategory1LineStyle style = StyleOfWidth(0.3f, u"part");
    style.SetAdditionalByte(1, 4);
    const RkUuid id(1, 2, 3, 4);
    RkCategory1LineStyle dataOnly;
    RkPRCBaseWithFileStructure record;
    // Unlike the materials, a style writes its data part into an object supplied by the caller, so
    // there is no new object to own. The record receives the name and the id.
    EXPECT_EQ(style.SplitPRCBase(&id, dataOnly, record), 0u);
    EXPECT_TRUE(dataOnly.HasSameData(style));
    EXPECT_EQ(dataOnly.GetName(), nullptr);
    EXPECT_EQ(NameOf(record), u"part");
    EXPECT_EQ(record.GetFileStructureUuid(), id);
    RkPRCBaseWithFileStructure untagged;
    // A null id is allowed and leaves the record's file structure id at zero.
    style.SplitPRCBase(nullptr, dataOnly, untagged);
    EXPECT_TRUE(untagged.GetFileStructureUuid().IsZero());
}

TEST(RkCategory1LineStyle, NeedsASessionToStoreItsPattern) {
    // The test needs a process without a session, so any test that starts one must end it again.
    ASSERT_EQ(palvex::detail::CurrentSession(), nullptr);
    RkgArray<float> lengths;
    lengths.Append(4.0f);
    lengths.Append(1.5f);
    // The constructor taking dash lengths looks the pattern up in the session's table, so without
    // a session it throws instead of building a style with no pattern.
    EXPECT_THROW(RkCategory1LineStyle(0, false, lengths, 1.0f, 255, false), RkStrongAssertFailed);
}

TEST(RkCategory1LineStyle, StoresItsPatternInTheSessionTable) {
    ASSERT_EQ(StartSession(0, nullptr), 0u);
    RkgArray<float> longDash;
    longDash.Append(4.0f);
    longDash.Append(1.5f);
    // The lengths 4.0 and 1.5 match a pattern the new session already holds at index 6, so nothing
    // is added. The colour index passed in is also 6, but the two numbers are unrelated.
    const RkCategory1LineStyle standard(6, false, longDash, 0.25f, 255, false);
    EXPECT_EQ(standard.GetLinePatternIndex(), 6u);
    EXPECT_EQ(standard.ColorField(), 6u);
    EXPECT_EQ(standard.Width(), 0.25f);
    EXPECT_FALSE(standard.TransparencyDefined());

    RkgArray<float> fresh;
    fresh.Append(5.0f);
    // A single length of 5.0 matches no pattern present. The session starts with ten, at 0 to 9,
    // so the new one gets index 10. The second argument makes the 2 a material index instead of a
    // colour.
    const RkCategory1LineStyle own(2, true, fresh, 1.0f, 40, true);
    EXPECT_EQ(own.GetLinePatternIndex(), 10u);
    EXPECT_EQ(own.GetLineMaterialIndex(), 2u);
    EXPECT_EQ(own.Transparency(), 40);
    EXPECT_TRUE(own.TransparencyDefined());

    const RkLinePattern shifted(fresh, 2.5f, true);
    // The lengths equal those stored at 10, but phase and real-length flag differ, so the pattern
    // counts as new and goes to 11.
    const RkCategory1LineStyle fromPattern(0, false, shifted, 1.0f, 255, true);
    EXPECT_EQ(fromPattern.GetLinePatternIndex(), 11u);
    EXPECT_TRUE(fromPattern.TransparencyDefined());
    const RkLinePatternTable& patterns = palvex::detail::RequireSession().LinePatterns();
    // Ten patterns from the start plus the two added. The check comes before the reads of entry
    // 11, which need it to exist.
    ASSERT_EQ(patterns.Count(), 12u);
    EXPECT_EQ(patterns.Patterns().data[11].Phase(), 2.5f);
    EXPECT_TRUE(patterns.Patterns().data[11].IsRealLength());
    // Ends the session started above by hand, as this test has no fixture to do it.
    EXPECT_EQ(EndSession(), 0u);
}

TEST(RkCategory1LineStyles, StoresEachDistinctStyleOnce) {
    RkCategory1LineStyles table;
    struct Step {
        RkCategory1LineStyle style;
        std::uint16_t expected;
    };
    // A repeated style answers the index of the first one, so four calls leave two entries.
    const Step steps[] = {
        {StyleOfWidth(0.5f), 0}, {StyleOfWidth(0.5f), 0}, {StyleOfWidth(0.7f), 1},
        {StyleOfWidth(0.5f, u"named"), 0},  // names do not take part
    };
    for (const Step& step : steps) {
        EXPECT_EQ(table.FindOrAdd(step.style, nullptr), step.expected);
    }
    EXPECT_EQ(table.Count(), 2u);
    // The record lists run parallel to the styles: each entry has its own list, which stays empty
    // when no record is given.
    EXPECT_EQ(table.BaseDataLists().size, 2u);
    EXPECT_EQ(table.BaseDataLists().data[0].size, 0u);
}

TEST(RkCategory1LineStyles, DressesCopiesInTheRecordOfTheAskingFileStructure) {
    RkCategory1LineStyles table;
    const RkUuid u1(0, 0, 0, 1);
    const RkUuid u2(0, 0, 0, 2);
    const RkUuid unknown(0, 0, 0, 7);
    const RkCategory1LineStyle style = StyleOfWidth(0.5f, u"own");
    const RkPRCBaseWithFileStructure b = BaseData(u2, u"b");
    const RkPRCBaseWithFileStructure a = BaseData(u1, u"a");
    // The record for the larger id goes in first, yet the list below is ordered by id, with u1
    // ahead of u2.
    EXPECT_EQ(table.FindOrAdd(style, &b), 0);
    EXPECT_EQ(table.FindOrAdd(style, &a), 0);
    // Passing only an id would make a record from the style's own name. As u2 already has one, it
    // is kept: the list stays at two and the name at b, not own.
    EXPECT_EQ(table.FindOrAdd(style, &u2), 0);
    ASSERT_EQ(table.Count(), 1u);
    // A style stored together with a record loses its own name, which would otherwise show up for
    // every file structure.
    EXPECT_EQ(table.Styles().data[0].GetName(), nullptr);
    const RkPRCBaseDataList& list = table.BaseDataLists().data[0];
    ASSERT_EQ(list.size, 2u);
    EXPECT_EQ(list.data[0].GetFileStructureUuid(), u1);
    EXPECT_EQ(list.data[1].GetFileStructureUuid(), u2);
    EXPECT_EQ(NameOf(list.data[1]), u"b");

    struct Case {
        const RkUuid* id;
        std::u16string name;
    };
    // A known id answers the name recorded for it. An unknown or null id finds no record, and the
    // copy then has no name.
    const Case cases[] = {{&u2, u"b"}, {&u1, u"a"}, {&unknown, u"<none>"}, {nullptr, u"<none>"}};
    for (const Case& c : cases) {
        // The copy starts with a different width and name, so the checks show that both are
        // overwritten, even when there is no name to put in place.
        RkCategory1LineStyle copy = StyleOfWidth(9.0f, u"stale");
        table.GetLineStyleCopy(copy, 0, c.id);
        EXPECT_EQ(NameOf(copy), c.name);
        EXPECT_TRUE(copy.HasSameData(style));
    }
    // The typed pointer selects the overload that takes a record. With a null record nothing is
    // split off, and the stored style keeps its own name.
    const RkPRCBaseWithFileStructure* none = nullptr;
    EXPECT_EQ(table.FindOrAdd(StyleOfWidth(0.8f, u"plain"), none), 1);
    EXPECT_EQ(NameOf(table.Styles().data[1]), u"plain");
}

TEST(RkCategory1LineStyles, FindsAndAddsRecordsOnlyForStoredStyles) {
    RkCategory1LineStyles table;
    table.FindOrAdd(StyleOfWidth(0.5f), nullptr);
    const RkUuid u1(0, 0, 0, 1);
    // Adds a record to a style that is already stored, finding it by data alone: the name x does
    // not hinder the match and becomes the record's name.
    EXPECT_EQ(table.FindAndAddPRCBase(StyleOfWidth(0.5f, u"x"), &u1), 0);
    ASSERT_EQ(table.BaseDataLists().data[0].size, 1u);
    EXPECT_EQ(NameOf(table.BaseDataLists().data[0].data[0]), u"x");
    // An unknown style answers -1 and is not added; that is the difference from FindOrAdd.
    EXPECT_EQ(table.FindAndAddPRCBase(StyleOfWidth(0.6f, u"y"), &u1), -1);
    EXPECT_EQ(table.Count(), 1u);
    // The style is in the table, so it is the null id that throws: a record cannot be filed
    // without one.
    EXPECT_THROW(table.FindAndAddPRCBase(StyleOfWidth(0.5f), nullptr), RkStrongAssertFailed);
}

// The 65535-style limit of the table, shown on a limit of 3 (a full table of
// 65535 takes a quadratic fill).
TEST(RkCategory1LineStyles, AFullTableAddsNothingAndAnswersNoEntry) {
    // StoreEntry works on bare arrays and takes the limit as its last argument, so a full table
    // can be reached with three entries.
    RkgArray<RkCategory1LineStyle> styles;
    RkgArray<RkPRCBaseDataList> lists;
    const RkUuid id(0, 0, 0, 1);
    for (std::uint32_t i = 0; i < 3; ++i) {
        ASSERT_EQ(palvex::detail::StoreEntry(styles, lists, StyleOfWidth(static_cast<float>(i)), nullptr, 3), i);
    }
    // Width -1 matches none of the stored widths 0, 1 and 2, so it would need a fourth entry. The
    // call answers all bits set, and both arrays keep their size, which holds them in step.
    EXPECT_EQ(palvex::detail::StoreEntry(styles, lists, StyleOfWidth(-1.0f), &id, 3), 0xFFFFFFFFu);
    EXPECT_EQ(styles.size, 3u);
    EXPECT_EQ(lists.size, 3u);
    // The limit applies to new styles only. Width 2 is found at index 2, and its record is still
    // added although the table is full.
    EXPECT_EQ(palvex::detail::StoreEntry(styles, lists, StyleOfWidth(2.0f, u"two"), &id, 3), 2u);
    EXPECT_EQ(lists.data[2].size, 1u);
}

TEST(RkCategory1LineStyles, RefusesCopiesOutsideTheTableAndEmptiesOnClear) {
    RkCategory1LineStyles table;
    table.FindOrAdd(StyleOfWidth(0.5f), nullptr);
    // The table has one entry, so these are the nearest invalid indices on either side of 0.
    for (const std::int32_t index : {-1, 1}) {
        RkCategory1LineStyle out = StyleOfWidth(3.0f, u"kept");
        EXPECT_THROW(table.GetLineStyleCopy(out, index, nullptr), RkStrongAssertFailed) << index;
        // The index is checked before anything is written, so a refused call leaves the caller's
        // style as it was.
        EXPECT_EQ(NameOf(out), u"kept");
        EXPECT_EQ(out.Width(), 3.0f);
    }
    table.Clear();
    EXPECT_EQ(table.Count(), 0u);
    // Clear gives up the storage too, not just the count: both arrays end with a null data
    // pointer.
    EXPECT_EQ(table.Styles().data, nullptr);
    EXPECT_EQ(table.BaseDataLists().data, nullptr);
    // The table can be used again after Clear, and numbering restarts at 0, so indices handed out
    // before no longer name the same styles.
    EXPECT_EQ(table.FindOrAdd(StyleOfWidth(0.7f), nullptr), 0);
}

}  // namespace
