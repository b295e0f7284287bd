// Names of extracted items: catalogue texts replace the defaults only with
// the same conversions, and long names are cut.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/stat.h>

#include "base/output/RkMessageText.h"
#include "geometry/RkPoint.h"
#include "legacy/csg/RkSweptAreaSolid.h"
#include "legacy/extraction/CsgExtraction.h"

#include "CsgExtractionTestSupport.h"
#include "support/MessageFiles.h"
#include "support/SessionTest.h"

namespace {

using namespace csgtest;
using palvex::detail::NameIfUnnamed;

// Checks how extracted items get their names: from a default text, from a catalogue text that
// takes its place, and cut to 255 units. One fixture runs in the plain session; the other writes a
// catalogue, points the environment at it and drops loaded message files before the session
// starts, then undoes this once the session has ended. Segment supplies one-line profiles to the
// solids, while the other cases call the naming functions directly on a point.
class ExtractionNames : public palvex::test::SessionTest {};

// A STEP catalogue in a fresh folder, found through KOPAMSGS for the test.
class CatalogueNames : public palvex::test::SessionTest {
protected:
    void SetUp() override {
        // mkdtemp writes the final folder name over the X characters, so this must be a writable
        // array and not a pointer to a literal.
        char pattern[] = "/tmp/palvex-names-XXXXXX";
        folder = mkdtemp(pattern);
        palvex::test::WriteMessageFile(folder + "/STEP.en", "FICHIER de MESSAGES:STEP:en\n",
                                       u"818:Kontur %d\n819:Vecteur %s\n820:" + std::u16string(400, u'r') + u"\n");
        setenv("KOPAMSGS", folder.c_str(), 1);
        setenv("KOPALNG", "en", 1);
        // Comes after the variables are set and before the session starts, so that texts loaded by
        // an earlier test don't stand in for this folder's.
        FreeMessageFiles();
        palvex::test::SessionTest::SetUp();
    }
    void TearDown() override {
        palvex::test::SessionTest::TearDown();
        FreeMessageFiles();
        unsetenv("KOPAMSGS");
        unsetenv("KOPALNG");
        // rmdir removes empty folders only, so the file has to go first.
        std::remove((folder + "/STEP.en").c_str());
        rmdir(folder.c_str());
    }
    std::string folder;
};

RkgCountedPtr<RkCurve> Segment(Point3 a, Point3 b) {
    RkgArray<RkgCountedPtr<RkgCurve>> sides;
    RkgCountedPtr<RkgCurve> side;
    EXPECT_EQ(MakeLineFromPoints(a, b, 3, side), 0);
    sides.Append(side);
    return RkgCountedPtr<RkCurve>(new RkCurve(new RkgCompositeCurve(sides, false, nullptr, 3)));
}

TEST_F(CatalogueNames, ACatalogueTextReplacesADefaultOnlyWithTheSameConversions) {
    RkSolidOfLinearExtrusion extrusion;
    extrusion.Profiles.Append(Segment({0, 0, 0}, {1, 0, 0}));
    extrusion.Direction = Point3(0, 0, 1);
    extrusion.Depth = 2;
    Output output;
    ASSERT_EQ(extrusion.Extract(WithMode(1), 0.0, output), 0u);
    // 819's text takes a string the default does not give: a plain text has
    // no conversions to compare, so the catalogue's is the name as it stands.
    EXPECT_EQ(Names(output), (std::vector<std::u16string>{u"Kontur 1", u"Vecteur %s"}));

    RkSolidOfRevolution revolution;
    revolution.Profiles.Append(Segment({1, 0, 0}, {1, 0, 3}));
    revolution.RevolutionAxis = Point3(0, 0, 1);
    ASSERT_EQ(revolution.Extract(WithMode(1), 0.0, output), 0u);
    ASSERT_EQ(output.size, 2u);
    // The text of 820 has 400 units and no conversion, so it replaces the default and is then cut.
    EXPECT_EQ(NameOf(*output.data[1]), std::u16string(255, u'r')) << "cut to 255";

    RkPoint point(Point3(0, 0, 0));
    // The argument is the integer 7, while the catalogue text takes a string: using that format
    // would make the formatter read 7 as a pointer. The default is used instead.
    NameIfUnnamed(point, u"STEP:819", u"Contour %d", 7);
    EXPECT_EQ(NameOf(point), u"Contour 7") << "a catalogue format with other conversions is not used";
}

TEST_F(ExtractionNames, NamedItemsKeepTheirNameAndLongNamesAreCutWithoutSplittingAPair) {
    const struct {
        const char* name;
        std::u16string expected;  // the name, or its start when cut
        std::size_t length;
        void (*make)(RkPoint&);
    } rows[] = {
        {"an int", u"Contour 12", 10, [](RkPoint& p) { NameIfUnnamed(p, u"STEP:99999", u"Contour %d", 12); }},
        {"already named", u"Mine", 4,
         [](RkPoint& p) {
             // A name already set must survive both forms of the call, with a number and without.
             p.SetName(u"Mine");
             NameIfUnnamed(p, u"STEP:99999", u"Contour %d", 1);
             NameIfUnnamed(p, u"STEP:99999", u"Extrusion vector");
         }},
        {"300 units", std::u16string(255, u'b'), 255,
         [](RkPoint& p) { palvex::detail::SetBoundedName(p, std::u16string(300, u'b')); }},
        {"a pair at the cut", std::u16string(254, u'a'), 254,
         [](RkPoint& p) {
             // The pair fills units 254 and 255, counted from 0. A cut at 255 would keep its first
             // half alone, so the name ends one unit earlier, at 254.
             palvex::detail::SetBoundedName(p, std::u16string(254, u'a') + u"\xD83D\xDE00" + u"tail");
         }},
    };
    for (const auto& row : rows) {
        RkPoint point(Point3(0, 0, 0));
        row.make(point);
        const std::u16string name = NameOf(point);
        EXPECT_EQ(name.size(), row.length) << row.name;
        // Together with the length check this compares the whole name; substr from 0 also accepts
        // a name that is too short.
        EXPECT_EQ(name.substr(0, row.expected.size()), row.expected) << row.name;
    }
}

}  // namespace
