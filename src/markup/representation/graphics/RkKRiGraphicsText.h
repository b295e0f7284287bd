#pragma once
// The representation of a rich-text markup that also carries its text as
// ready-made wire geometry (the glyph outlines as 2D polylines of its
// graphics item). With that geometry it draws the wires in the note's place
// and nothing else; without it, it is a plain note.

#include <cstdint>

#include "markup/representation/notes/RkKRiNote.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/core/RkgDefs.h"
#include "tessellation/containers/RkAnyTessData.h"

class RkAnyTessIndexArray;
class RkStoredW2DTessData;

class PALVEX_API RkKRiGraphicsText : public RkKRiNote {
public:
    RkKRiGraphicsText() noexcept = default;
    // The note part; the geometry shared.
    RkKRiGraphicsText(const RkKRiGraphicsText& other) = default;
    RkKRiGraphicsText& operator=(const RkKRiGraphicsText& other);
    ~RkKRiGraphicsText() override;

    RkKRi* Clone() const override;
    // Stores the markup, then takes its text geometry.
    void SetSourceMarkup(RkgCountedPtr<RkMarkup> markup) override;
    // The note's reading; the position point becomes the reference point.
    // -1 when the note answers -1, else 0.
    std::int32_t BuildFromMarkup(const RkgCountedPtr<RkMarkup>& markup, RkMarkupTessParam& parameters) override;
    // Without geometry the note's drawing; with wire geometry the wires at
    // the anchor under the placement (raises RkStrongAssertFailed without
    // one); any other geometry draws nothing.
    void GenerateGraphics(RkMarkupTessData& buffer, RkMarkupTessParam& parameters, RkKGraphicState& state) override;

    // Shares the tessellation of the source markup's graphics item, made with
    // default parameters when the item has none, and marks the item's
    // graphics record (behaviour bit 15). False for a markup of another
    // kind, no item, or a tessellation that fails or throws.
    bool TakeTextGeometry();

    const RkgCountedPtr<RkAnyTessData>& GetTextGeometry() const noexcept { return textGeometry; }

private:
    RkgCountedPtr<RkAnyTessData> textGeometry;
};

// The wires of one index-array record of a 2D wire tessellation: runs as
// polylines, point sets as Points, placed through the state (and the
// record's own matrix); special entries step the cursor, hidden runs are
// stepped over. Every read is checked: an entry that would pass the
// coordinates (or a matrix without its 32 floats) ends the record there.
// False when the record was cut short.
PALVEX_API bool DrawWireRecord(const RkStoredW2DTessData& tessellation, const RkAnyTessIndexArray& record,
                               RkMarkupTessData& buffer, RkKGraphicState& state);
