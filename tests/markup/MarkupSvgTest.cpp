// The buffer picture of the markup tests: what each entry becomes, the
// y-up viewBox with its margin, and the per-test pictures of the folder
// variable.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "markup/MarkupTessSupport.h"
#include "markup/RkMarkupTessData.h"
#include "markup/RkMarkupTessParam.h"
#include "markup/representation/RkKGraphicState.h"
#include "markup/representation/frames/RkKRiFrame.h"
#include "markup/representation/SessionLineStyles.h"
#include "support/MarkupSvg.h"
#include "support/TempTree.h"

namespace {

using palvex::test::MarkupSvg;

// Draws small markup buffers through MarkupSvg and compares the resulting SVG text with exact
// fragments. Each test fills an RkMarkupTessData entry by entry, turns it into one string and
// searches that string, passing the whole picture to gtest so a failed search shows what was
// drawn. Expected coordinates have y negated, because SVG counts y downwards. The last test sets
// an environment variable of the process and has to put the old value back.
class MarkupSvgTest : public palvex::test::MarkupTessTest {
protected:
    static bool Contains(const std::string& text, const std::string& part) {
        return text.find(part) != std::string::npos;
    }
};

TEST_F(MarkupSvgTest, EntriesBecomeShapes) {
    RkMarkupTessData buffer;
    // The colour holds until the next SetColor, so both polylines come out red although the second
    // sits in its own stipple block.
    buffer.SetColor(255, 0, 0);
    buffer.BeginPolyLine();
    buffer.AddPolyLinePoint(Point3(0, 0, 0));
    buffer.AddPolyLinePoint(Point3(10, 4, 0));
    buffer.EndPolyLine();
    buffer.BeginLineStipple(palvex::detail::FindOrAddLongDashLineStyle());
    buffer.BeginPolyLine();
    buffer.AddPolyLinePoint(Point3(0, 4, 0));
    buffer.AddPolyLinePoint(Point3(10, 0, 0));
    buffer.EndPolyLine();
    buffer.EndLineStipple();
    buffer.SetColor(0, 0, 255);
    buffer.BeginPolygon();
    buffer.AddPolygonPoint(Point3(1, 1, 0));
    buffer.AddPolygonPoint(Point3(2, 1, 0));
    buffer.AddPolygonPoint(Point3(2, 2, 0));
    buffer.EndPolygon();
    buffer.SetSymbol(5, 2, 0, 3);
    // A text turned a quarter, twice as large, at (3, 1).
    RkMatrix placement;
    // The translation is set last, so (3, 1) is the final position and is neither turned nor
    // scaled.
    placement.RotationFromAngles(0, 0, 90, true);
    placement.Scale(2, 2, 2);
    placement.SetTranslation(3.0, 1.0, 0.0);
    buffer.BeginMatrix(static_cast<const double*>(placement));
    buffer.BeginFont(Key(u"Fake Sans", 10, 0));
    buffer.BeginText(RkString("A<B"));
    buffer.EndMatrix();

    const std::string svg = MarkupSvg(buffer);
    // The shapes span x 0 to 10 and y 0 to 4, and the margin is a twentieth of each extent: 0.5
    // and 0.2. Left is 0 - 0.5, top is -4 - 0.2, width 10 + 1 and height 4 + 0.4.
    EXPECT_TRUE(Contains(svg, "viewBox=\"-0.5 -4.2 11 4.4\"")) << svg;
    EXPECT_TRUE(Contains(svg, "<polyline points=\"0,0 10,-4\" fill=\"none\" stroke=\"#ff0000\"")) << svg;
    EXPECT_TRUE(Contains(svg, "<polyline points=\"0,-4 10,0\" fill=\"none\" stroke=\"#ff0000\" stroke-width"))
        << svg;
    EXPECT_TRUE(Contains(svg, "stroke-dasharray=\"4 1.5\"")) << svg;
    EXPECT_TRUE(Contains(svg, "<polygon points=\"1,-1 2,-1 2,-2\" fill=\"#0000ff\"/>")) << svg;
    // The symbol is a cross around (5, 2), which is (5, -2) in the picture, with strokes reaching
    // 0.1 to each side.
    EXPECT_TRUE(Contains(svg, "<path d=\"M4.9,-2.1 L5.1,-1.9 M4.9,-1.9 L5.1,-2.1\"")) << svg;
    // The flipped y axis also reverses the turn, so +90 degrees is written as -90. The font size
    // is the matrix's scale of 2, not the 10 in the font key.
    EXPECT_TRUE(Contains(svg, "transform=\"translate(3,-1) rotate(-90)\" font-size=\"2\"")) << svg;
    EXPECT_TRUE(Contains(svg, "font-family=\"Fake Sans\"")) << svg;
    // The text must be escaped, since a raw < would open a new element.
    EXPECT_TRUE(Contains(svg, ">A&lt;B</text>")) << svg;
    // One stipple only: the second polyline's dashes end with the block.
    EXPECT_EQ(svg.find("stroke-dasharray"), svg.rfind("stroke-dasharray"));
}

// Counts matches by searching again one character after the last hit, so overlapping ones count
// too: "aa" occurs twice in "aaa".
std::size_t Occurrences(const std::string& text, const std::string& part) {
    std::size_t n = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
        ++n;
    }
    return n;
}

TEST_F(MarkupSvgTest, PolylineTrianglesAndTextUnderAMatrix) {
    RkMarkupTessData buffer;
    buffer.SetColor(255, 0, 0);
    buffer.BeginPolyLine();
    buffer.AddPolyLinePoint(Point3(0, 0, 0));
    buffer.AddPolyLinePoint(Point3(10, 0, 0));
    buffer.EndPolyLine();
    buffer.BeginTriangles();
    buffer.AddTriangle(Point3(0, 1, 0), Point3(2, 1, 0), Point3(1, 3, 0));
    buffer.EndTriangles();
    RkMatrix shift;
    shift.SetTranslation(5.0, 5.0, 0.0);
    buffer.BeginMatrix(static_cast<const double*>(shift));
    buffer.BeginFont(Key(u"Fake Sans", 10, 0));
    buffer.BeginText(RkString("AB"));
    buffer.EndMatrix();

    const std::string svg = MarkupSvg(buffer);
    EXPECT_EQ(Occurrences(svg, "<polyline"), 1u) << svg;
    EXPECT_TRUE(Contains(svg, "<polyline points=\"0,0 10,0\" fill=\"none\" stroke=\"#ff0000\"")) << svg;
    EXPECT_EQ(Occurrences(svg, "<polygon"), 1u) << svg;
    // Triangles have no colour of their own here; they are filled with the red that also strokes
    // the polyline.
    EXPECT_TRUE(Contains(svg, "<polygon points=\"0,-1 2,-1 1,-3\" fill=\"#ff0000\"/>")) << svg;
    EXPECT_EQ(Occurrences(svg, "<text"), 1u) << svg;
    EXPECT_TRUE(Contains(svg, "translate(5,-5) rotate(0)")) << svg;
    EXPECT_TRUE(Contains(svg, ">AB</text>")) << svg;

    // Nested matrices compose: (1, 0) under a shift of (5, 5) and a
    // quarter turn inside it lands on (5, 6). The builder opens one block
    // of a kind at a time; a concatenated buffer brings the inner one.
    RkMarkupTessData inner;
    RkMatrix quarter;
    quarter.RotationFromAngles(0, 0, 90, true);
    inner.BeginMatrix(static_cast<const double*>(quarter));
    inner.BeginPolyLine();
    inner.AddPolyLinePoint(Point3(0, 0, 0));
    inner.AddPolyLinePoint(Point3(1, 0, 0));
    inner.EndPolyLine();
    inner.EndMatrix();
    RkMarkupTessData nested;
    nested.BeginMatrix(static_cast<const double*>(shift));
    nested.Concatenate(inner);
    nested.EndMatrix();
    const std::string both = MarkupSvg(nested);
    // The inner matrix applies first: (1, 0) turns to (0, 1), then shifts to (5, 6). In the
    // opposite order the origin would end at (-5, 5) instead of (5, 5).
    EXPECT_TRUE(Contains(both, "<polyline points=\"5,-5 5,-6\"")) << both;

    // An empty buffer: the picture element and nothing in it.
    const std::string empty = MarkupSvg(RkMarkupTessData());
    EXPECT_TRUE(Contains(empty, "<svg ")) << empty;
    EXPECT_TRUE(Contains(empty, "</svg>")) << empty;
    // The two brackets are the opening and closing svg tags, which leaves no room for an XML
    // declaration or a background shape.
    EXPECT_EQ(Occurrences(empty, "<"), 2u) << empty;
}

TEST_F(MarkupSvgTest, PicturesOfTestsGoToTheNamedFolder) {
    palvex::test::TempTree folder;
    // Stops before the environment is touched if there is no folder to write to.
    ASSERT_TRUE(folder.IsValid());
    RkMarkupTessData buffer;
    RkKRiFrame frame;
    frame.BoxWidth = 10;
    frame.BoxHeight = 4;
    frame.SetType(10);
    RkKGraphicState state;
    frame.Draw(buffer, state, RkMarkupTessParam());

    const char* previous = std::getenv("PALVEX_MARKUP_SVG_DIR");
    // The text is copied because the pointer from getenv may no longer be valid once the variable
    // is changed. Afterwards previous serves only to tell an unset variable from an empty one.
    const std::string kept = previous == nullptr ? std::string() : previous;
    unsetenv("PALVEX_MARKUP_SVG_DIR");
    // With the variable unset this call has to be harmless and leave no file in the folder counted
    // below.
    palvex::test::WriteMarkupSvgOfTest(buffer);
    ASSERT_EQ(setenv("PALVEX_MARKUP_SVG_DIR", folder.Path("").c_str(), 1), 0);
    palvex::test::WriteMarkupSvgOfTest(buffer, "rounded");
    // The old state returns before the file is examined, so a fatal assertion down there cannot
    // leave later tests writing into a temporary folder.
    if (previous == nullptr) {
        unsetenv("PALVEX_MARKUP_SVG_DIR");
    } else {
        setenv("PALVEX_MARKUP_SVG_DIR", kept.c_str(), 1);
    }
    std::size_t files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder.Path(""))) {
        (void)entry;
        ++files;
    }
    EXPECT_EQ(files, 1u);
    // The name joins suite, test and the given label with underscores, so renaming this test or
    // its fixture means changing this string.
    std::ifstream in(folder.Path("MarkupSvgTest_PicturesOfTestsGoToTheNamedFolder_rounded.svg"));
    ASSERT_TRUE(in.good());
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str(), MarkupSvg(buffer));
    // The parent folder does not exist, and the writer reports failure rather than creating it.
    EXPECT_FALSE(palvex::test::WriteMarkupSvg(buffer, folder.Path("missing/x.svg")));
}

}  // namespace
