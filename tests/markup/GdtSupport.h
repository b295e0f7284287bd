#pragma once
// What the GD&T frame tests share: the fake font manager at its layout
// metrics (0.5 em per glyph, ascent 0.8, descent -0.2), a parameter of text
// height 2.5, GD&T markups built row by row, and decoded frame lines and
// texts.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "RichTextSupport.h"
#include "markup/RkMarkupPosition.h"
#include "markup/RkRow.h"
#include "markup/kinds/RkMarkupGdt.h"
#include "rkgeom/core/RkgAxis2Placement.h"
#include "rkgeom/surfaces/RkgElementarySurface.h"
#include "markup/representation/RkKGraphicState.h"
#include "markup/representation/symbols/gdt/RkKRiTolerance.h"
#include "markup/representation/symbols/gdt/RkKToleranceLine.h"
#include "support/MarkupBufferEntries.h"

namespace palvex::test {

class GdtTest : public RichTextTest {
protected:
    void SetUp() override {
        RichTextTest::SetUp();
        param.DefaultFontName = RkString(u"Fake Sans");
        param.FixedTextHeight = 2.5f;
    }

    // A drawing row: value, zone, modifier and up to three datums (empty
    // labels leave the slot without a datum).
    static RkgCountedPtr<RkRow> DrwRow(std::uint32_t characteristic, const char16_t* value, std::uint32_t zone = 0,
                                       std::uint32_t modifier = 0, std::vector<const char16_t*> datums = {}) {
        return DrwRowFor(characteristic, value, zone, modifier, std::move(datums));
    }

  public:
    static RkgCountedPtr<RkRow> DrwRowFor(std::uint32_t characteristic, const char16_t* value, std::uint32_t zone,
                                          std::uint32_t modifier, std::vector<const char16_t*> datums) {
        RkgCountedPtr<RkDrwRow> row(new RkDrwRow());
        row->rowKind = characteristic;
        row->valueText = RkString(value);
        row->zonePrefix = zone;
        row->valueModifier = modifier;
        for (std::uint32_t i = 0; i < datums.size() && i < RkDrwRow::kReferenceCount; ++i) {
            if (datums[i] != nullptr) {
                row->SetReference(i, RkString(datums[i]), 0);
            }
        }
        return RkgCountedPtr<RkRow>(row.GetPointer());
    }

  protected:

    static RkgCountedPtr<RkFeatureFrameControl> Frame(const std::vector<RkgCountedPtr<RkRow>>& rows) {
        RkgCountedPtr<RkFeatureFrameControl> frame(new RkFeatureFrameControl());
        for (const auto& row : rows) {
            frame->rows.Append(row);
        }
        return frame;
    }

    // A GD&T markup of the tolerances at a 3D position.
    static RkgCountedPtr<RkMarkupGdt> Markup(const std::vector<RkgCountedPtr<RkTolerance>>& tolerances,
                                             std::uint32_t anchorCode = 20) {
        RkgCountedPtr<RkMarkupGdt> markup(new RkMarkupGdt());
        for (const auto& tolerance : tolerances) {
            markup->tolerances.Append(tolerance);
        }
        markup->frameAttachCode = anchorCode;
        (void)markup->SetPosition(new RkMarkupPosition3d(Point3(0.0, 0.0, 0.0)));
        return markup;
    }

  public:
    // The plane z = 0 with identity axes.
    static RkgCountedPtr<RkgPlane> PlaneZ0() {
        RkgAxis2Placement placement;
        placement.Initialize(Point3(0, 0, 0), Point3(1, 0, 0), Point3(0, 1, 0), 0);
        return RkgCountedPtr<RkgPlane>(new RkgPlane(placement));
    }

  protected:
    // The same markup at (x, y) of the plane z = 0.
    static RkgCountedPtr<RkMarkupGdt> OnPlane(const RkgCountedPtr<RkMarkupGdt>& markup, double x = 0.0,
                                              double y = 0.0) {
        (void)markup->SetPosition(new RkMarkupPosition2d(Point2(x, y), PlaneZ0(), 0.0));
        return markup;
    }

    // Read, anchored and drawn as the engine does.
    RkgCountedPtr<RkKRiTolerance> Drawn(const RkgCountedPtr<RkMarkupGdt>& markup, RkMarkupTessData& buffer,
                                        float angle = 0.0f) {
        RkgCountedPtr<RkKRiTolerance> tolerance(new RkKRiTolerance());
        EXPECT_EQ(tolerance->BuildFromMarkup(RkgCountedPtr<RkMarkup>(markup.GetPointer()), param), 0);
        if (!tolerance->GetMainPlacement().IsNull()) {
            tolerance->GetMainPlacement()->Angle = angle;
        }
        tolerance->ApplyPositionPoint();
        RkKGraphicState state;
        tolerance->GenerateGraphics(buffer, param, state);
        return tolerance;
    }

    static RkgCountedPtr<RkTolerance> AsTolerance(const RkgCountedPtr<RkFeatureFrameControl>& frame) {
        return RkgCountedPtr<RkTolerance>(frame.GetPointer());
    }

    static std::vector<std::uint32_t> Breaks(const RkKRiTolerance& tolerance) {
        std::vector<std::uint32_t> out;
        for (std::uint32_t i = 0; i < tolerance.groupBreaks.size; ++i) {
            out.push_back(tolerance.groupBreaks[static_cast<std::int32_t>(i)]);
        }
        return out;
    }

    static std::vector<std::string> CellTexts(const RkKToleranceLine& row) {
        std::vector<std::string> out;
        for (std::uint32_t i = 0; i < row.cellTexts.size; ++i) {
            out.push_back(Utf8(row.cellTexts[static_cast<std::int32_t>(i)]));
        }
        return out;
    }

    static std::string Escape(std::uint32_t code) { return Utf8(SymbolEscape(code)); }
    // One UTF-16 unit as UTF-8 (a symbol-font character as drawn).
    static std::string Char(std::uint32_t unit) {
        const RkWChar text[] = {static_cast<RkWChar>(unit), 0};
        return Utf8(RkString(text));
    }

    // Segments of the buffer's polylines, in the placed coordinates.
    struct Segment {
        double x0, y0, x1, y1;
    };
    static std::vector<Segment> Lines(const RkMarkupTessData& buffer) {
        std::vector<Segment> out;
        for (const BufferEntry& e : DecodeBuffer(buffer)) {
            if (e.kind == EntryKind::PolyLine && e.placed.size() == 2) {
                out.push_back({e.placed[0].x, e.placed[0].y, e.placed[1].x, e.placed[1].y});
            }
        }
        return out;
    }

    // The drawn texts with the origin of each (its matrix's translation).
    struct PlacedText {
        std::string text;
        double x, y;
    };
    static std::vector<PlacedText> PlacedTexts(const RkMarkupTessData& buffer) {
        std::vector<PlacedText> out;
        for (const BufferEntry& e : DecodeBuffer(buffer)) {
            if (e.kind == EntryKind::Text) {
                out.push_back({e.text, e.matrix[12], e.matrix[13]});
            }
        }
        return out;
    }
};

}  // namespace palvex::test
