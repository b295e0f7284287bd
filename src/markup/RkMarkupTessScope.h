#pragma once
// The entry points of the markup representation engine. A caller makes a
// scope on its stack for one request; the scope holds no state.

#include <cstdint>

#include "markup/RkKRiView.h"
#include "markup/RkMarkupTessData.h"
#include "markup/RkMarkupTessParam.h"
#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/core/RkgDefs.h"

class RkKRi;
class RkMarkup;
class RkMatrix;
struct Point3;
class RkMarkupTextProperties;
class RkSpecificBaseData;
class RkStandard;
class RkString;
class RkStringWithFont;
struct RtfRunProperties;

using RkMarkupTessDataList = RkgArray<RkgCountedPtr<RkMarkupTessData>>;

class PALVEX_API RkMarkupTessScope {
public:
    RkMarkupTessScope() noexcept = default;

    // View form: the output buffer is created when null, else emptied and
    // kept (the same object survives between requests). A null view
    // representation raises RkStrongAssertFailed. Answers 0. The frame around
    // the markup buffers is drawn once the representation engine lands.
    std::int32_t ComputeMarkupTessellation(RkgCountedPtr<RkKRiView> view, const RkMarkupTessDataList& markupBuffers,
                                           RkMarkupTessParam& parameters, RkgCountedPtr<RkMarkupTessData>& buffer);

    // The markup forms (with and without the representation handed out).
    // A null markup answers 200 with the buffer untouched. A dry run builds
    // a text markup's representation and discards it, the buffer and the out
    // representation untouched: 0, -1 when the build fails or the buffer is
    // null, 200 for a markup of no text kind. A normal run creates or empties
    // the buffer (a buffer whose embedded drawings are merged, bit 4, is kept
    // as it is), has the factory build the representation, draws it and
    // stamps the buffer: 0, or -1 when no representation could be built. A
    // damaged markup (an RkStrongAssertFailed while it is built or drawn)
    // answers -1 with the buffer emptied.
    std::int32_t ComputeMarkupTessellation(RkMarkup* markup, RkMarkupTessParam& parameters,
                                           RkgCountedPtr<RkMarkupTessData>& buffer,
                                           RkgCountedPtr<RkKRi>& representation, bool dryRun);
    std::int32_t ComputeMarkupTessellation(RkMarkup* markup, RkMarkupTessParam& parameters,
                                           RkgCountedPtr<RkMarkupTessData>& buffer, bool dryRun);
    // Draws an existing representation into the buffer (made when null, else
    // emptied) and stamps its label, flag bits and, unless skipped, its
    // reference point. 200 for a null representation, else 0.
    std::int32_t ComputeMarkupTessellation(RkgCountedPtr<RkKRi> representation, RkMarkupTessParam& parameters,
                                           RkgCountedPtr<RkMarkupTessData>& buffer, bool skipReferencePoint);

    // The standard as the parameter's frame standard, and the children of its
    // entry "FramesDefinition" as the frame definitions (the first 255). -1
    // for a null standard, else 0.
    static std::int32_t SetFrameStandard(RkStandard* standard, RkMarkupTessParam& parameters);
    // Leader i gets buffer i; an angle dimension gives buffers 0 and 1 to
    // leaders 1 and 2 and needs exactly 3 leaders, 2 buffers, both not null
    // and leaders without buffers (-1 otherwise, nothing more handed over).
    static std::int32_t HandOverLeaderBuffers(RkMarkup& markup, const RkMarkupTessDataList& buffers);
    // Bit 4 of the buffer's flag byte: its embedded drawings are merged, so
    // the buffer is kept as it is by later requests.
    static void SetEmbeddedFlag(RkMarkupTessData& buffer, bool value);
    // The markup's representation: its class chosen from the markup's kind,
    // built from the markup into the out pointer, the per-markup fields of
    // the parameter written (those of the last markup reset first), and the
    // markups embedded in a graphics block or a rich-text note tessellated
    // into the representation's own buffer. 0, or -1 when no class fits (and
    // the markup's buffer does not already hold its drawing), a dimension
    // has no dimension line or the build fails (the representation is then
    // left in the out pointer).
    static std::int32_t CreateMarkupRepresentation(RkMarkup* markup, RkMarkupTessParam& parameters,
                                                   RkgCountedPtr<RkKRi>& representation);
    // The first value of the integer list (key 10201) that the first leader
    // carries; -1 without leaders, data or values. A null first leader
    // raises RkStrongAssertFailed.
    static std::int32_t ReadDatumDimensionCode(const RkMarkup& markup);
    // The matrix of the first usable leader entry when its apply flag is
    // set: true with the matrix copied, else false with it untouched.
    static bool GetFirstEntryMatrix(const RkMarkupTessParam& parameters, RkMatrix& matrix);
    // The parameter's markup box from the block's box and the boxes of the
    // embedded markups' buffers (the zero box when the block's box fails).
    static void ComputeNoaBox(RkMarkup& markup, const RkMarkupTessDataList& buffers, RkMarkupTessParam& parameters);
    // The point becomes the markup's 3D position (when it has one) plus the
    // offset that puts the markup box's anchor point there, turned by the
    // matrix's linear part.
    static void ComputeNoaOffset(RkMarkup& markup, const RkMarkupTessParam& parameters, const RkMatrix& matrix,
                                 Point3& point);
    // The buffer's content inside a matrix block.
    static void WrapInMatrix(RkMarkupTessData& buffer, const RkMatrix& matrix);
    // The dry run's builder: a note for a text markup, read from the markup,
    // its source and 2D anchor set; no parameter field written. A markup of
    // no text kind leaves the pointer null and answers 0. Rich-text graphics
    // get their graphics-text representation.
    static std::int32_t BuildTextRepresentation(const RkgCountedPtr<RkMarkup>& markup, RkMarkupTessParam& parameters,
                                                RkgCountedPtr<RkKRi>& representation);
    // Label, flag bits 1, 2, 8 and 16 of a drawn representation.
    static void StampFlags(RkMarkupTessData& buffer, const RkKRi& representation,
                           const RkMarkupTessParam& parameters);

    // Style of a markup, read by the factory before a representation is laid
    // out. Colours are packed 0x00BBGGRR, -1 for none.

    // Name empty, layer 0xFFFF and hidden 0 first; with data its layer, its
    // name and hidden 1 when its shown bit is clear. The colour is written
    // only when the line style has a defined colour.
    static void ReadMarkupGraphics(const RkSpecificBaseData* data, std::int32_t& color, std::uint8_t& hidden,
                                   RkString& name, std::uint16_t& layer);
    // 0 with the colour of the data's line style; 1 (colour untouched) for
    // null data, no line style, or a style without colour.
    static std::int32_t GetGraphicsColor(const RkSpecificBaseData* data, std::int32_t& color);
    // The colour of the first leader's graphics, or of the markup's own when
    // it has no leader or the leader has no data; -1 and found 0 when none.
    // A null markup or a null first leader raises RkStrongAssertFailed.
    static std::int32_t GetLeaderColor(const RkgCountedPtr<RkMarkup>& markup, std::uint8_t& found);
    // Text height, spacing, width ratio, slant, colour and font-style bits of
    // the text properties into the parameter (fields 21 to 26).
    static void ApplyTextProperties(const RkMarkupTextProperties& properties, const RkSpecificBaseData* data,
                                    RkMarkupTessParam& parameters);

    // One plain text and one set of attributes from RTF code: the runs
    // concatenated, characters of runs in the current symbol font marked as
    // "<!c!>". 0 when the code was read, -1 otherwise (the record untouched).
    static std::int32_t FlattenRichText(const RkStringWithFont& source, RkString& text, RtfRunProperties& record);
    // The reading behind FlattenRichText: the last non-symbol run's font, the
    // last non-zero size / 1000, the last run's style bytes, the last run
    // colour. -1 for a null text (nothing written) or rejected code.
    static std::int32_t ReadRichTextRuns(const RkStringWithFont& source, RkString& text, RkString& fontName,
                                         float& size, std::uint8_t styles[3], std::int32_t& color,
                                         std::uint8_t& colorFound);
    // Every character but CR and LF written as "<!c!>".
    static void MarkSymbolCharacters(const RkString& runText, RkString& out);
};
