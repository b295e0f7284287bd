#pragma once
// The rich-text note (its text an RTF byte string) and the note that adds a
// graphics entity and two further texts.
// Members on other floors (see docs/layout.md): RkMarkupNoa in serialization/markup; RkMarkupRichText in
//   serialization/markup.

#include <cstdint>

#include "base/RkStep.h"
#include "base/RkString.h"
#include "base/RkStringWithFont.h"
#include "markup/kinds/RkMarkupTextPosition.h"
#include "markup/RkMarkup.h"
#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/core/RkgDefs.h"
#include "rkgeom/core/RkgKind.h"
#include "rkgeom/core/RkgOwnedPtr.h"

class PALVEX_API RkMarkupRichText : public RkMarkup {
public:
    RkMarkupRichText() noexcept = default;
    // The RTF bytes in a buffer of the copy's own and a text position of its
    // own, of the same kind, so that a copied note keeps its placement.
    RkMarkupRichText(const RkMarkupRichText& other);
    RkMarkupRichText& operator=(const RkMarkupRichText&) = delete;
    ~RkMarkupRichText() override;

    // 1000612, then the markup's ids.
    RKG_KIND(RkMarkup);
    std::uint32_t Write(void* argument) override;
    RkMarkup* Clone() const override;
    RkMarkup* ShallowCopy() const override;
    bool IsTextMarkup() const override;

    // Own format: type id 1000612, then the body: the markup base's, the
    // frame type, the RTF bytes behind their count, the text position and
    // the fields of the stream's version. 0 (the output failed) when the
    // base body fails. The read ends RTF data that lacks its zero byte with
    // one; a negative count or more bytes than the stream holds is damage.
    void Serialize(RkSerialization& stream) override;
    std::uint32_t SerializeRichTextData(RkSerialization& stream);
    std::uint32_t Deserialize(RkDeserialization& stream) override;
    // The base's, then the text position's.
    void PrepareSerialize(RkSerializationWriteContext& context) override;

    // The markup's own buffer changes nothing. Else the old buffer goes; null
    // or a length of 0 or less leaves no RTF data, any other data is stored
    // with a zero byte after it (length + 1 bytes). Raises
    // RkStrongAssertFailed for a length whose zero byte passes the i32 range
    // (the markup unchanged) and when the new buffer cannot be allocated
    // (the markup left without RTF data).
    void SetRtfText(const char* data, std::int32_t length);

    // RTF source in UTF-8 (new[], owned), null for none.
    char* rtfData = nullptr;
    // Bytes of the buffer, its zero byte included; 0 without one.
    std::int32_t rtfLength = 0;
    RkgOwnedPtr<RkMarkupTextPosition> textPosition;
    std::uint32_t frameType = 0;
    // The "plain texts": the first one is shown when there is no RTF data.
    RkgArray<RkString> alternativeTexts;
    // The "text width": lines wrap past it times the text scale; below 1e-12
    // in magnitude no wrapping.
    double wrappingWidth = 0.0;
    // The "text kind", as the plain note's.
    std::uint32_t alignmentMode = 0;
};

class PALVEX_API RkMarkupNoa : public RkMarkupRichText {
public:
    RkMarkupNoa() noexcept = default;
    // The graphics entity shared, the flag word and texts copied.
    RkMarkupNoa(const RkMarkupNoa& other) = default;
    ~RkMarkupNoa() override;

    // 1000640, then the rich text's ids.
    RKG_KIND(RkMarkupRichText);
    std::uint32_t Write(void* argument) override;
    RkMarkup* Clone() const override;
    RkMarkup* ShallowCopy() const override;

    // Own format: type id 1000640, then the rich text's body, the graphics
    // entity behind its flag, the flag word and both extra texts (from 6262
    // with their font names).
    void Serialize(RkSerialization& stream) override;
    std::uint32_t SerializeNoaData(RkSerialization& stream);
    std::uint32_t Deserialize(RkDeserialization& stream) override;
    // The rich text's, the graphics entity's and the extra texts' font names.
    void PrepareSerialize(RkSerializationWriteContext& context) override;

    // The "drawing block" the note draws with its text.
    RkgCountedPtr<RkStep> graphics;
    // The note's own flag word: bit 0 is read while the note is laid out.
    std::uint16_t ownFlagWord = 0;
    RkStringWithFont firstExtraText;
    RkStringWithFont secondExtraText;
};
