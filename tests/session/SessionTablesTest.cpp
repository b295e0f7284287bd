// The session's tables as the session operations fill and reset them: line
// styles with their colours and PRC base data, the colour-array form, and
// what ResetTables empties and keeps.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "base/RkPRCBase.h"
#include "session/RkStepSession.h"
#include "geometry/RkCoordinateSystem.h"
#include "model/standards/RkNorme.h"
#include "base/standards/RkStandard.h"
#include "rkgeom/core/RkStrongAssertFailed.h"
#include "base/RkUuid.h"
#include "visual/styles/RkCategory1LineStyle.h"
#include "visual/styles/RkLinePattern.h"

namespace {

// The fixture opens a fresh session for each test and closes it afterwards, so row numbers and
// counts start from the same state. The tests call the session's find-or-add operations, then read
// the tables back to tell a reused row from a new one.
class SessionTables : public testing::Test {
protected:
    void SetUp() override {
        // A fatal failure here makes GoogleTest skip the test body, so no test runs with a null
        // session; TearDown still runs.
        ASSERT_EQ(StartSession(0, nullptr), 0u);
        session = palvex::detail::CurrentSession();
        ASSERT_NE(session, nullptr);
    }
    void TearDown() override { EndSession(); }

    // The index is the row number that FindOrAddLineStyle returned.
    const RkCategory1LineStyle& Style(std::int32_t index) const { return session->LineStyles().Styles()[index]; }

    // Borrowed from the running session: the fixture never deletes it, and it must not be used
    // after EndSession.
    RkStepSession* session = nullptr;
};

RkPRCBaseWithFileStructure Record(const RkUuid& uuid, const RkWChar* name) {
    RkPRCBaseWithFileStructure record;
    record.SetFileStructureUuid(uuid);
    record.SetName(name);
    return record;
}

// Building a std::u16string from a null pointer is undefined, so a missing name becomes visible
// text that a comparison can report.
std::u16string Name(const RkPRCBase& base) { return base.GetName() == nullptr ? u"<null>" : base.GetName(); }

}  // namespace

TEST_F(SessionTables, LineStylesShareColoursWithinOneStepAndDifferByWidth) {
    struct Case {
        float rgb[3];
        float width;
        std::uint16_t expected;
    };
    // The rows run in order against one growing table. Red 0.502 differs from 0.5 by 0.002, less
    // than 1/255 (about 0.0039), and still finds style 0; the last row changes only the width and
    // gets style 1.
    const Case cases[] = {
        {{0.5f, 0.2f, 0.2f}, 0.5f, 0},
        {{0.5f, 0.2f, 0.2f}, 0.5f, 0},
        {{0.502f, 0.2f, 0.2f}, 0.5f, 0},
        {{0.5f, 0.2f, 0.2f}, 0.7f, 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(session->FindOrAddLineStyle(c.rgb, c.width, nullptr), c.expected) << c.rgb[0] << " " << c.width;
    }
    ASSERT_EQ(session->LineStyles().Count(), 2u);
    // Both styles point at the same colour entry, so a new width adds no colour.
    EXPECT_EQ(session->Colors().ColorCount(), 1u);
    const RkCategory1LineStyle& style = Style(0);
    EXPECT_EQ(style.ColorField(), 0u);
    EXPECT_FALSE(style.IsLineMaterial());
    EXPECT_EQ(style.GetLinePatternIndex(), 0u);
    EXPECT_EQ(style.Transparency(), 255);
    EXPECT_FALSE(style.TransparencyDefined());
    EXPECT_EQ(style.Width(), 0.5f);
    EXPECT_EQ(Style(1).Width(), 0.7f);
    // The solid pattern the styles name is the session's first one, not a
    // new entry.
    EXPECT_EQ(session->LinePatterns().Count(), 10u);
}

TEST_F(SessionTables, OneStyleKeepsTheBaseDataOfEachFileStructureInUuidOrder) {
    const RkUuid u1(0, 0, 0, 1);
    const RkUuid u2(0, 0, 0, 2);
    const float rgb[3] = {0.1f, 0.2f, 0.3f};
    // The record with the higher UUID is added first, so the order checked below can't come from
    // insertion order.
    const RkPRCBaseWithFileStructure second = Record(u2, u"b");
    const RkPRCBaseWithFileStructure first = Record(u1, u"a");
    // Base data takes no part in the match: equal colour and width give style 0 again, and the
    // record joins that style's list.
    EXPECT_EQ(session->FindOrAddLineStyle(rgb, 0.25f, &second), 0);
    EXPECT_EQ(session->FindOrAddLineStyle(rgb, 0.25f, &first), 0);

    ASSERT_EQ(session->LineStyles().Count(), 1u);
    const RkPRCBaseDataList& list = session->LineStyles().BaseDataLists()[0];
    ASSERT_EQ(list.size, 2u);
    EXPECT_EQ(list[0].GetFileStructureUuid(), u1);
    EXPECT_EQ(list[1].GetFileStructureUuid(), u2);

    RkCategory1LineStyle copy;
    session->LineStyles().GetLineStyleCopy(copy, 0, &u2);
    EXPECT_EQ(Name(copy), u"b");
    const RkUuid unknown(7, 0, 0, 0);
    // The same object is reused while it still holds the name "b", so the null name below shows
    // that an unmatched UUID clears old base data. The width is still filled in.
    session->LineStyles().GetLineStyleCopy(copy, 0, &unknown);
    EXPECT_EQ(copy.GetName(), nullptr);
    EXPECT_EQ(copy.Width(), 0.25f);
}

TEST_F(SessionTables, TheColourArrayFormStoresEveryColourAndUsesTheChosenOne) {
    RkgArray<float> colours;
    // Six floats form two RGB triples, (0.1, 0.1, 0.1) and (0.9, 0.8, 0.7).
    for (const float value : {0.1f, 0.1f, 0.1f, 0.9f, 0.8f, 0.7f}) {
        colours.Append(value);
    }
    RkgArray<std::uint32_t> indices;
    // The chosen colour is counted from zero. Number 1 is the second triple, whose first component
    // sits at offset 3, so both indices[1] and the style's colour field are 3.
    EXPECT_EQ(session->FindOrAddLineStyle(colours, indices, 1, 0.5f, nullptr), 0);
    ASSERT_EQ(indices.size, 2u);
    EXPECT_EQ(indices[0], 0u);
    EXPECT_EQ(indices[1], 3u);
    EXPECT_EQ(Style(0).ColorField(), 3u);
    // A colour number beyond the array is an index fault, not a guess.
    EXPECT_THROW(session->FindOrAddLineStyle(colours, indices, 2, 0.5f, nullptr), RkStrongAssertFailed);
}

TEST_F(SessionTables, ResetTablesEmptiesTheSharedTablesAndKeepsPatternsAndSwapSettings) {
    const float rgb[3] = {0.5f, 0.2f, 0.2f};
    session->FindOrAddLineStyle(rgb, 0.5f, nullptr);
    session->FindOrAddCoordinateSystem(new RkCoordinateSystem, 1e-12);
    RkNorme norm;
    norm.SetStandard(0, RkgCountedPtr<RkStandard>(new RkStandard));
    // A made-up address that must never be dereferenced: it serves only as a pointer value for the
    // model file table to hold.
    RkModelFile* const placeholder = reinterpret_cast<RkModelFile*>(std::uintptr_t{0x40});
    session->AddModelFile(placeholder);
    session->SetCurrentModelFile(placeholder);
    RkgArray<float> lengths;
    lengths.Append(3.0f);
    lengths.Append(1.0f);
    RkLinePattern::StorePattern(session->LinePatterns(), RkLinePattern(lengths, 0.0f, false), nullptr);
    session->Swap().SetPrefix(u"swap");
    // These counts prove the tables were filled, so the zeros after the reset mean something. The
    // 11 patterns are the session's initial 10 plus the one stored above.
    ASSERT_EQ(session->CoordinateSystems().size, 1u);
    ASSERT_EQ(session->LineStyles().Count(), 1u);
    ASSERT_EQ(session->Standards().GetCount(), 1u);
    ASSERT_EQ(session->LinePatterns().Count(), 11u);

    session->ResetTables();

    EXPECT_EQ(session->CoordinateSystems().size, 0u);
    EXPECT_EQ(session->LineStyles().Count(), 0u);
    EXPECT_EQ(session->LineStyles().BaseDataLists().size, 0u);
    EXPECT_EQ(session->Colors().ColorCount(), 0u);
    EXPECT_EQ(session->Materials().Count(), 0u);
    EXPECT_EQ(session->Patterns().Count(), 0u);
    EXPECT_EQ(session->Standards().GetCount(), 0u);
    EXPECT_EQ(session->ModelFiles()->size, 0u);
    // With the list empty, -1 stands for no current model file.
    EXPECT_EQ(session->CurrentModelFileIndex(), -1);
    EXPECT_EQ(session->LinePatterns().Count(), 11u);
    EXPECT_EQ(std::u16string(session->Swap().GetPrefix()), u"swap");
    // The norm's position went with the map.
    EXPECT_THROW(norm.FindStandard(RkString(u"x")), RkStrongAssertFailed);
    // The next colour starts the table again.
    EXPECT_EQ(session->FindOrAddLineStyle(rgb, 0.5f, nullptr), 0);
    EXPECT_EQ(session->Colors().ColorCount(), 1u);
}

// A plain TEST rather than the fixture, so no SetUp opens a session.
TEST(SessionTablesWithoutSession, NormsAndStylesThatReachTheTablesRaise) {
    ASSERT_EQ(palvex::detail::CurrentSession(), nullptr);
    RkNorme norm;
    EXPECT_THROW(norm.SetStandard(3, RkgCountedPtr<RkStandard>(new RkStandard)), RkStrongAssertFailed);
    RkgArray<float> lengths;
    lengths.Append(1.0f);
    lengths.Append(1.0f);
    EXPECT_THROW(RkCategory1LineStyle(0, false, lengths, 0.5f, 255, false), RkStrongAssertFailed);
}
