#pragma once
// A debugging aid of the markup tests: any markup buffer as an SVG picture,
// y upwards, its viewBox the drawn box plus 5 %. Polylines are strokes,
// polygons, triangles and quads fills, points dots, mode-block points and
// symbols small crosses, texts at the origin of the matrix in force, turned
// by its X axis and sized by its scale, in the Font entry's family; colours,
// stipples (the session line style's dashes) and line widths as written.
// Not installed: look at a picture with rsvg-convert or a browser.

#include <string>

class RkMarkupTessData;

namespace palvex::test {

// The picture as text.
std::string MarkupSvg(const RkMarkupTessData& buffer);
// Writes the picture; false when the file cannot be written.
bool WriteMarkupSvg(const RkMarkupTessData& buffer, const std::string& path);
// With PALVEX_MARKUP_SVG_DIR naming a folder, writes
// <folder>/<Suite>_<Test>[_<suffix>].svg for the running test; else nothing.
void WriteMarkupSvgOfTest(const RkMarkupTessData& buffer, const std::string& suffix = std::string());

}  // namespace palvex::test
