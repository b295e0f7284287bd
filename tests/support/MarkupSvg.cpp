/*
 * Draws a markup tessellation buffer as SVG in two passes. The first walks the decoded entries in
 * order, keeps a running style and turns what can be drawn into shapes, each with its own copy of
 * that style; dashes come from the session and family names from the font library. The second
 * measures the shapes, derives the view box and default sizes, and writes them in the same order,
 * so later shapes cover earlier ones. Only x and y are used, and y is negated on output because it
 * grows downwards in SVG.
 */
#include "support/MarkupSvg.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "fontmgr/RkFontMgr.h"
#include "markup/SymbolFontName.h"
#include "session/RkStepSession.h"
#include "support/MarkupBufferEntries.h"
#include "visual/styles/RkCategory1LineStyle.h"
#include "visual/styles/RkCategory1LineStyles.h"
#include "visual/styles/RkLinePattern.h"

namespace palvex::test {

namespace {

// The drawing state at one moment. Shapes copy it, so a later colour or width entry leaves those
// already collected alone.
struct Style {
    std::string color = "#000000";
    std::string dashes;
    // Zero or less means that no width is given, and the default derived from the drawing's size
    // is used.
    double width = -1.0;
};

// Points stay in buffer coordinates, with y upwards, until they are written. Dots, crosses and
// labels need exactly one point, since the writer reads the first without a check. The fields
// after the style matter for labels only.
struct Shape {
    enum Kind { Stroke, Fill, Dot, Cross, Label } kind;
    std::vector<Point3> points;
    Style style;
    std::string text;
    std::string family;
    // In degrees, counterclockwise with y upwards.
    double angle = 0.0;
    double size = 1.0;
};

// A shape without text, whose other fields keep their defaults.
Shape Drawn(Shape::Kind kind, std::vector<Point3> points, const Style& style) {
    Shape shape{};
    shape.kind = kind;
    shape.points = std::move(points);
    shape.style = style;
    return shape;
}

// The text takes seven characters and the terminator; 255, 128, 0 gives #ff8000.
std::string Hex(const std::uint8_t rgb[3]) {
    char text[8];
    std::snprintf(text, sizeof text, "#%02x%02x%02x", rgb[0], rgb[1], rgb[2]);
    return text;
}

// Prints up to nine significant digits. Values nearer to zero than 1e-12 become a plain 0, which
// also removes the minus sign that negating a y of 0 would leave.
std::string Number(double value) {
    std::ostringstream out;
    out.precision(9);
    out << (std::fabs(value) < 1e-12 ? 0.0 : value);
    return out.str();
}

// Works in one pass, so the ampersands it inserts are not escaped again. The quote matters for the
// font family, which is written inside a double-quoted attribute. Bytes of multi-byte characters
// pass unchanged.
std::string Escaped(const std::string& text) {
    std::string out;
    for (const char c : text) {
        switch (c) {
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '&':
            out += "&amp;";
            break;
        case '"':
            out += "&quot;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

// The session line style's dashes, empty for solid or an unknown index.
std::string DashesOf(std::uint32_t index) {
    RkStepSession* session = GetStepSession();
    if (session == nullptr || index >= session->LineStyles().Count()) {
        return std::string();
    }
    const RkCategory1LineStyle& style = session->LineStyles().Styles().data[index];
    // Pattern index 0 counts as solid, whatever lengths the pattern holds.
    if (style.GetLinePatternIndex() == 0) {
        return std::string();
    }
    const RkgArray<float>& lengths = style.GetLinePattern().Lengths();
    std::string dashes;
    // Lengths 4 and 2 give "4 2", the list form that stroke-dasharray takes. They are not scaled,
    // and an empty list again means solid.
    for (std::uint32_t i = 0; i < lengths.size; ++i) {
        if (i != 0) {
            dashes += ' ';
        }
        dashes += Number(lengths.data[i]);
    }
    return dashes;
}

std::string FamilyOf(const RkFontKey& key) {
    std::u16string name;
    FontLibGetFontName(key.FontFamilyIndex(), name);
    if (name.empty()) {
        return "sans-serif";
    }
    std::string family;
    for (const char16_t c : name) {
        // Replaces each UTF-16 unit outside ASCII by a question mark, so a surrogate pair yields
        // two.
        family += c < 0x80 ? static_cast<char>(c) : '?';
    }
    return family;
}

bool IsSymbolFamily(const RkFontKey& key) {
    std::u16string name;
    FontLibGetFontName(key.FontFamilyIndex(), name);
    const RkWChar* symbol = GetSymbolFontName();
    // An unnamed font never counts as the symbol font, even if that name were empty too.
    return !name.empty() && symbol != nullptr && name == std::u16string(symbol);
}

// UTF-8 of the text with the symbol font's characters as their Unicode.
std::string TextOf(const std::string& utf8, bool symbolFont) {
    if (!symbolFont) {
        return utf8;
    }
    std::string out;
    // Decodes one character per round. The bytes C3 A9 give 3 shifted left by 6, plus 0x29, which
    // is 0xE9. A lead byte too close to the end of the string is taken as a single code, so the
    // loop never reads past it.
    for (std::size_t i = 0; i < utf8.size();) {
        const unsigned char c = static_cast<unsigned char>(utf8[i]);
        std::uint32_t code = c;
        std::size_t length = 1;
        if (c >= 0xE0 && i + 2 < utf8.size()) {
            code = (c & 0x0Fu) << 12 | (utf8[i + 1] & 0x3Fu) << 6 | (utf8[i + 2] & 0x3Fu);
            length = 3;
        } else if (c >= 0xC0 && i + 1 < utf8.size()) {
            code = (c & 0x1Fu) << 6 | (utf8[i + 1] & 0x3Fu);
            length = 2;
        }
        // The mapped code is encoded again as one to three bytes: 0x2300 becomes E2 8C 80. The
        // zeroed buffer supplies the terminator, and a mapped code of 0 therefore appends nothing.
        const std::uint32_t unicode = GetSymbolFontCharUnicode(static_cast<std::uint16_t>(code));
        char buffer[5] = {};
        if (unicode < 0x80) {
            buffer[0] = static_cast<char>(unicode);
        } else if (unicode < 0x800) {
            buffer[0] = static_cast<char>(0xC0 | unicode >> 6);
            buffer[1] = static_cast<char>(0x80 | (unicode & 0x3F));
        } else {
            buffer[0] = static_cast<char>(0xE0 | unicode >> 12);
            buffer[1] = static_cast<char>(0x80 | (unicode >> 6 & 0x3F));
            buffer[2] = static_cast<char>(0x80 | (unicode & 0x3F));
        }
        out += buffer;
        i += length;
    }
    return out;
}

}  // namespace

// A buffer with nothing to draw still gives a valid document, with a view box from -1, -1 that is
// 2 wide and 2 high.
std::string MarkupSvg(const RkMarkupTessData& buffer) {
    const std::vector<BufferEntry> entries = DecodeBuffer(buffer);
    std::vector<Shape> shapes;
    Style style;
    // Outer line widths, pushed at each begin entry and restored at the matching end.
    std::vector<double> widths;
    for (const BufferEntry& e : entries) {
        switch (e.kind) {
        case EntryKind::PolyLine:
            if (!e.placed.empty()) {
                shapes.push_back(Drawn(Shape::Stroke, e.placed, style));
            }
            break;
        case EntryKind::Polygon:
            shapes.push_back(Drawn(Shape::Fill, e.placed, style));
            break;
        case EntryKind::Triangles:
            // Adding to i rather than subtracting from the unsigned size keeps an empty list from
            // wrapping round. Points left over after the last full triangle are dropped: seven
            // points give two.
            for (std::size_t i = 0; i + 2 < e.placed.size(); i += 3) {
                shapes.push_back(Drawn(Shape::Fill, {e.placed[i], e.placed[i + 1], e.placed[i + 2]}, style));
            }
            break;
        case EntryKind::Quads:
            for (std::size_t i = 0; i + 3 < e.placed.size(); i += 4) {
                shapes.push_back(
                    Drawn(Shape::Fill, {e.placed[i], e.placed[i + 1], e.placed[i + 2], e.placed[i + 3]}, style));
            }
            break;
        case EntryKind::Points:
            for (const Point3& p : e.placed) {
                shapes.push_back(Drawn(Shape::Dot, {p}, style));
            }
            break;
        // These entries are shown only as a cross at their first point, to mark where they are
        // placed.
        case EntryKind::Symbol:
        case EntryKind::FaceViewBegin:
        case EntryKind::FrameDrawBegin:
        case EntryKind::FixedSizeBegin:
            if (!e.placed.empty()) {
                shapes.push_back(Drawn(Shape::Cross, {e.placed[0]}, style));
            }
            break;
        case EntryKind::Color:
            style.color = Hex(e.rgb);
            break;
        // Dashes do not nest: the end entry returns to solid whatever was set before. Colour has
        // no end entry and lasts until the next one.
        case EntryKind::StippleBegin:
            style.dashes = DashesOf(e.value);
            break;
        case EntryKind::StippleEnd:
            style.dashes.clear();
            break;
        case EntryKind::LineWidthBegin:
            // The width is pushed even when the entry carries no number, so that begins and ends
            // stay paired. With 2 set inside the default and 5 inside that, the ends restore first
            // 2, then the default.
            widths.push_back(style.width);
            style.width = e.floats.empty() ? -1.0 : e.floats[0];
            break;
        case EntryKind::LineWidthEnd:
            if (!widths.empty()) {
                style.width = widths.back();
                widths.pop_back();
            }
            break;
        case EntryKind::Text: {
            Shape label = Drawn(Shape::Label, {e.matrix * Point3(0, 0, 0)}, style);
            // The first column is the image of the text's x axis: its direction gives the angle
            // and its length in x and y the font size. A column of (0, 3) means 90 degrees and
            // size 3.
            const Point3 x = e.matrix.GetColumn(0);
            label.angle = std::atan2(x.y, x.x) * 180.0 / 3.14159265358979323846;
            label.size = std::hypot(x.x, x.y);
            // Happens when that axis has no x or y part; a size of 0 would make the label vanish.
            if (label.size == 0.0) {
                label.size = 1.0;
            }
            label.family = FamilyOf(e.font);
            label.text = TextOf(e.text, IsSymbolFamily(e.font));
            shapes.push_back(label);
            break;
        }
        default:
            break;
        }
    }

    double minX = 0.0;
    double minY = 0.0;
    double maxX = 0.0;
    double maxY = 0.0;
    bool any = false;
    for (const Shape& s : shapes) {
        for (const Point3& p : s.points) {
            // The first point seeds all four bounds, so the origin is not drawn into them. A label
            // counts by its anchor alone.
            if (!any) {
                minX = maxX = p.x;
                minY = maxY = p.y;
                any = true;
            }
            minX = std::min(minX, p.x);
            maxX = std::max(maxX, p.x);
            minY = std::min(minY, p.y);
            maxY = std::max(maxY, p.y);
        }
    }
    // The lower limit keeps stroke and cross sizes above zero for a single point.
    const double extent = std::max({maxX - minX, maxY - minY, 1e-9});
    const double marginX = any ? 0.05 * std::max(maxX - minX, extent * 1e-3) : 1.0;
    const double marginY = any ? 0.05 * std::max(maxY - minY, extent * 1e-3) : 1.0;
    const double x0 = minX - marginX;
    // The top edge is the negated largest y: for y from 10 to 20 and a margin of 0.5 the box
    // starts at -20.5 and is 11 high.
    const double y0 = -(maxY + marginY);
    const double w = maxX - minX + 2 * marginX;
    const double h = maxY - minY + 2 * marginY;
    // Sizes follow the extent: at 400 the default stroke is 1, a cross reaches 4 each way and a
    // dot has radius 2.
    const double stroke = extent / 400.0;
    const double cross = extent / 100.0;

    std::ostringstream svg;
    svg << "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"" << Number(x0) << ' ' << Number(y0) << ' '
        << Number(w) << ' ' << Number(h) << "\">\n";
    auto pointsOf = [](const std::vector<Point3>& points) {
        std::string text;
        for (std::size_t i = 0; i < points.size(); ++i) {
            if (i != 0) {
                text += ' ';
            }
            text += Number(points[i].x);
            text += ',';
            text += Number(-points[i].y);
        }
        return text;
    };
    auto strokeOf = [&](const Style& s) {
        std::string text = " stroke=\"" + s.color + "\" stroke-width=\"" +
                           Number(s.width > 0.0 ? s.width : stroke) + "\"";
        if (!s.dashes.empty()) {
            text += " stroke-dasharray=\"" + s.dashes + "\"";
        }
        return text;
    };
    for (const Shape& s : shapes) {
        switch (s.kind) {
        case Shape::Stroke:
            svg << "<polyline points=\"" << pointsOf(s.points) << "\" fill=\"none\"" << strokeOf(s.style) << "/>\n";
            break;
        case Shape::Fill:
            svg << "<polygon points=\"" << pointsOf(s.points) << "\" fill=\"" << s.style.color << "\"/>\n";
            break;
        case Shape::Dot:
            svg << "<circle cx=\"" << Number(s.points[0].x) << "\" cy=\"" << Number(-s.points[0].y) << "\" r=\""
                << Number(cross / 2) << "\" fill=\"" << s.style.color << "\"/>\n";
            break;
        case Shape::Cross: {
            const double x = s.points[0].x;
            const double y = -s.points[0].y;
            svg << "<path d=\"M" << Number(x - cross) << ',' << Number(y - cross) << " L" << Number(x + cross) << ','
                << Number(y + cross) << " M" << Number(x - cross) << ',' << Number(y + cross) << " L"
                << Number(x + cross) << ',' << Number(y - cross) << "\" fill=\"none\"" << strokeOf(s.style)
                << "/>\n";
            break;
        }
        case Shape::Label:
            // The text sits at the origin and is moved by the transform, so it turns about its
            // anchor. The angle is negated because a positive SVG rotation runs clockwise on the
            // screen.
            svg << "<text x=\"0\" y=\"0\" transform=\"translate(" << Number(s.points[0].x) << ','
                << Number(-s.points[0].y) << ") rotate(" << Number(-s.angle) << ")\" font-size=\"" << Number(s.size)
                << "\" font-family=\"" << Escaped(s.family) << "\" fill=\"" << s.style.color << "\">"
                << Escaped(s.text) << "</text>\n";
            break;
        }
    }
    svg << "</svg>\n";
    return svg.str();
}

// False when the file cannot be opened, for instance because the folder is missing, or when
// writing fails.
bool WriteMarkupSvg(const RkMarkupTessData& buffer, const std::string& path) {
    std::ofstream out(path, std::ios::binary);
    if (!out) {
        return false;
    }
    out << MarkupSvg(buffer);
    return static_cast<bool>(out);
}

// Does nothing, not even decode the buffer, unless the environment variable names a folder and a
// test is running. Two calls in one test need different suffixes, or the second overwrites the
// first file.
void WriteMarkupSvgOfTest(const RkMarkupTessData& buffer, const std::string& suffix) {
    const char* folder = std::getenv("PALVEX_MARKUP_SVG_DIR");
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    if (folder == nullptr || *folder == '\0' || test == nullptr) {
        return;
    }
    std::string name = std::string(test->test_suite_name()) + "_" + test->name();
    if (!suffix.empty()) {
        name += "_" + suffix;
    }
    // Names of parameterized tests contain slashes, which would be read as folders: Draws/0
    // becomes Draws_0.
    for (char& c : name) {
        if (c == '/' || c == ' ') {
            c = '_';
        }
    }
    // A failed write marks the test as failed but lets it go on.
    EXPECT_TRUE(WriteMarkupSvg(buffer, std::string(folder) + "/" + name + ".svg")) << name;
}

}  // namespace palvex::test
