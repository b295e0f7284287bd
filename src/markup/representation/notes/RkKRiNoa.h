#pragma once
// The representation of a rich-text note that may carry a drawing block: a
// note whose smallest text box comes from the request's markup box, whose
// RTF text is read in note mode, and which draws its block into a buffer of
// its own for the entry to append.

#include <cstdint>

#include "markup/RkMarkupTessData.h"
#include "markup/representation/notes/RkKRiNote.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/core/RkgDefs.h"

class PALVEX_API RkKRiNoa : public RkKRiNote {
public:
    RkKRiNoa() noexcept = default;
    // The note part; the block buffer starts empty (never copied).
    RkKRiNoa(const RkKRiNoa& other) : RkKRiNote(other) {}
    // The note part; the block buffer stays as it was.
    RkKRiNoa& operator=(const RkKRiNoa& other);
    ~RkKRiNoa() override;

    PALVEX_KRI_KIND();
    RkKRi* Clone() const override;
    // Nothing without a main placement. A rich-text note markup whose own
    // flag word has bit 0 clear takes the parameter's markup box, when not
    // empty, as its minimum size; the note then draws with the RTF reader in
    // note mode.
    void GenerateGraphics(RkMarkupTessData& buffer, RkMarkupTessParam& parameters, RkKGraphicState& state) override;
    // The note's reading: -1 for any status other than 0.
    std::int32_t BuildFromMarkup(const RkgCountedPtr<RkMarkup>& markup, RkMarkupTessParam& parameters) override;
    // The drawing block of a rich-text note markup appended to the block
    // buffer under the main placement (unplaced without one); other kinds
    // draw nothing. A null markup raises RkStrongAssertFailed.
    virtual void DrawGraphicsBlock(RkgCountedPtr<RkMarkup> markup, RkMarkupTessParam& parameters);

    const RkMarkupTessData& GetMarkupTessData() const noexcept { return blockBuffer; }
    RkMarkupTessData& GetMarkupTessData() noexcept { return blockBuffer; }

private:
    RkMarkupTessData blockBuffer;
};
