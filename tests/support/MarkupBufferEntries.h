/*
 * Flattens a buffer's code and float arrays into a list of self-contained records, so that a test
 * can look at one entry without replaying the stream. One pass over the codes carries two pieces
 * of running state, a stack of accumulated matrices and the last font key, and copies both into
 * the entries as they are built. Points are kept twice, as stored and as moved by the matrix on
 * top of the stack. The helpers at the end reduce the list to its kinds or to a count of one kind.
 */
#pragma once
// A markup buffer decoded into entries, for the layout tests: each entry's
// kind, its raw points, the points under the matrix blocks in force, Color
// bytes, stipple index, block kinds with their point, texts with their
// string, font key and matrix. Points compare after decoding, never as raw
// stream words.

#include <cstdint>
#include <string>
#include <vector>

#include "fontmgr/RkFontKey.h"
#include "geometry/RkMatrix.h"
#include "markup/RkMarkupTessData.h"
#include "markup/tessellation/MarkupTessWalk.h"
#include "rkgeom/core/RkgPoint.h"
#include "support/RkStringText.h"

namespace palvex::test {

enum class EntryKind {
    PolyLine,
    Points,
    Polygon,
    Triangles,
    Quads,
    Color,
    StippleBegin,
    StippleEnd,
    LineWidthBegin,
    LineWidthEnd,
    Font,
    Text,
    Symbol,
    Cylinder,
    Picture,
    Pattern,
    // For this mode and the two after it, the End value must directly follow its Begin value,
    // because DecodeBuffer gets the End kind by adding 1 to the Begin kind.
    FaceViewBegin,
    FaceViewEnd,
    FrameDrawBegin,
    FrameDrawEnd,
    FixedSizeBegin,
    FixedSizeEnd,
    MatrixBegin,
    MatrixEnd,
    Unknown,
};

// Fields that an entry's kind does not use keep their defaults. The two point lists are filled
// together, so they have equal length and matching indices. Text entries fill the plain float list
// as well.
struct BufferEntry {
    EntryKind kind = EntryKind::Unknown;
    // The entry's floats as points (polylines, points, polygons, triangles,
    // quads, the symbol's point and a mode block's point).
    std::vector<Point3> raw;
    // The same under the matrix blocks in force (outermost first).
    std::vector<Point3> placed;
    // Every float of the entry (cylinders, line widths, matrices).
    std::vector<float> floats;
    std::uint8_t rgb[3] = {0, 0, 0};
    // Stipple index, symbol pattern, picture index, text index.
    std::uint32_t value = 0;
    std::string text;
    RkFontKey font;
    // The matrix in force (texts: their placement).
    RkMatrix matrix;
};

inline std::vector<BufferEntry> DecodeBuffer(const RkMarkupTessData& buffer) {
    using Data = RkMarkupTessData;
    const RkgArray<std::uint32_t>& codes = buffer.Codes();
    const RkgArray<float>& floats = buffer.Floats();
    std::vector<BufferEntry> entries;
    // Starts with one default matrix so that back() is valid before any block opens. Each further
    // element is the accumulated product, not just the matrix of its own block.
    std::vector<RkMatrix> stack(1);
    // Declared outside the callback so that a font entry stays in force for the entries after it.
    // Closing a matrix block does not restore an earlier font.
    RkFontKey font;
    palvex::detail::WalkMarkupTess(codes, [&](const palvex::detail::MarkupTessCursor& at) {
        BufferEntry e;
        e.matrix = stack.back();
        const Data::EntryClass entryClass = Data::Classify(at.word);
        const std::uint32_t kind = Data::KindOf(at.word);
        // A matrix, mode or stipple entry with a count of zero closes its block. Line widths are
        // told apart by their float count instead.
        const bool opening = at.count != 0;
        auto takeFloats = [&](std::uint32_t count) {
            for (std::uint32_t i = 0; i < count; ++i) {
                e.floats.push_back(palvex::detail::MarkupFloatAt(floats, at.f + i));
            }
        };
        auto takePoints = [&](std::uint32_t count) {
            // The count is in floats, three to a point, and an incomplete last triple is dropped:
            // a count of 7 gives points at offsets 0 and 3 only.
            for (std::uint32_t i = 0; i + 2 < count; i += 3) {
                const Point3 p = palvex::detail::MarkupPointAt(floats, at.f + i);
                e.raw.push_back(p);
                e.placed.push_back(stack.back() * p);
            }
        };
        if (entryClass == Data::EntryClass::PolyLine) {
            e.kind = EntryKind::PolyLine;
            takePoints(at.floats);
        } else if (entryClass == Data::EntryClass::Matrix) {
            if (opening) {
                e.kind = EntryKind::MatrixBegin;
                takeFloats(16);
                const RkMatrix m = palvex::detail::MarkupMatrixAt(floats, at.f);
                // The enclosing product stays on the left, so with block A open and B inside it
                // the top is A * B and a point becomes A * B * p.
                stack.push_back(stack.back() * m);
                // The entry copied the enclosing matrix before the push, so it is refreshed here.
                // An end entry is not, and so keeps the matrix of the block it closes.
                e.matrix = stack.back();
            } else {
                e.kind = EntryKind::MatrixEnd;
                // An end without a begin is still recorded, but the base matrix stays on the stack
                // for later back() calls.
                if (stack.size() > 1) {
                    stack.pop_back();
                }
            }
        } else if (entryClass == Data::EntryClass::ExtraData) {
            switch (kind) {
            case Data::kPattern:
                e.kind = EntryKind::Pattern;
                takePoints(at.floats);
                break;
            case Data::kPicture:
                e.kind = EntryKind::Picture;
                e.value = palvex::detail::MarkupCodeAt(codes, at.n + 2);
                break;
            case Data::kTriangles:
                e.kind = EntryKind::Triangles;
                takePoints(at.floats);
                break;
            case Data::kQuads:
                e.kind = EntryKind::Quads;
                takePoints(at.floats);
                break;
            case Data::kFaceViewMode:
            case Data::kFrameDrawMode:
            case Data::kFixedSizeMode: {
                // Example: FrameDrawBegin has the value 18, so a frame-draw entry with count zero
                // becomes 18 + 1 = 19, FrameDrawEnd.
                const int base = kind == Data::kFaceViewMode    ? static_cast<int>(EntryKind::FaceViewBegin)
                                 : kind == Data::kFrameDrawMode ? static_cast<int>(EntryKind::FrameDrawBegin)
                                                                : static_cast<int>(EntryKind::FixedSizeBegin);
                e.kind = static_cast<EntryKind>(base + (opening ? 0 : 1));
                if (opening) {
                    // Three floats make one point; an end entry leaves both point lists empty.
                    takePoints(3);
                }
                break;
            }
            case Data::kSymbol:
                e.kind = EntryKind::Symbol;
                takePoints(3);
                e.value = palvex::detail::MarkupCodeAt(codes, at.n + 2);
                break;
            case Data::kCylinder:
                e.kind = EntryKind::Cylinder;
                takeFloats(at.floats);
                break;
            case Data::kColor: {
                e.kind = EntryKind::Color;
                const std::uint32_t rgb = palvex::detail::MarkupCodeAt(codes, at.n + 2);
                // Red is the lowest byte and the top byte is ignored: 0x00336699 gives 0x99, 0x66,
                // 0x33.
                e.rgb[0] = static_cast<std::uint8_t>(rgb & 0xFF);
                e.rgb[1] = static_cast<std::uint8_t>(rgb >> 8 & 0xFF);
                e.rgb[2] = static_cast<std::uint8_t>(rgb >> 16 & 0xFF);
                break;
            }
            case Data::kLineStipple:
                e.kind = opening ? EntryKind::StippleBegin : EntryKind::StippleEnd;
                if (opening) {
                    e.value = palvex::detail::MarkupCodeAt(codes, at.n + 2);
                }
                break;
            case Data::kFont:
                e.kind = EntryKind::Font;
                font = palvex::detail::MarkupFontKey(palvex::detail::MarkupCodeAt(codes, at.n + 2),
                                                     palvex::detail::MarkupCodeAt(codes, at.n + 3));
                break;
            case Data::kText: {
                e.kind = EntryKind::Text;
                takeFloats(at.floats);
                e.value = palvex::detail::MarkupCodeAt(codes, at.n + 2);
                const RkgArray<RkString>& texts = buffer.Texts();
                // With an index past the text list the string stays empty, while the index itself
                // remains readable in the entry.
                if (e.value < texts.size) {
                    e.text = Utf8(texts.data[e.value]);
                }
                break;
            }
            case Data::kPoints:
                e.kind = EntryKind::Points;
                takePoints(at.floats);
                break;
            case Data::kPolygon:
                e.kind = EntryKind::Polygon;
                takePoints(at.floats);
                break;
            case Data::kLineWidth:
                e.kind = at.floats != 0 ? EntryKind::LineWidthBegin : EntryKind::LineWidthEnd;
                takeFloats(at.floats);
                break;
            default:
                // Unhandled kinds still produce an entry, so they show up in the kind sequence
                // instead of vanishing.
                e.kind = EntryKind::Unknown;
                break;
            }
        }
        // Set after the switch so that a font entry carries its own new key, not the previous one.
        e.font = font;
        entries.push_back(e);
        return true;
    });
    return entries;
}

// The kinds in order.
inline std::vector<EntryKind> KindsOf(const std::vector<BufferEntry>& entries) {
    std::vector<EntryKind> kinds;
    for (const BufferEntry& e : entries) {
        kinds.push_back(e.kind);
    }
    return kinds;
}

// Begin and end kinds count separately, so comparing the two totals shows whether blocks balance,
// though not whether they nest properly.
inline std::size_t CountKind(const std::vector<BufferEntry>& entries, EntryKind kind) {
    std::size_t n = 0;
    for (const BufferEntry& e : entries) {
        n += e.kind == kind ? 1 : 0;
    }
    return n;
}

}  // namespace palvex::test
