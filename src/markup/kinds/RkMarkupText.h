#pragma once
// The plain-text note (lines of text) and the coordinate markup, a note that
// also holds the point it shows.
// Members on other floors (see docs/layout.md): RkMarkupCoordinate in serialization/markup; RkMarkupText in
//   serialization/markup.

#include <cstdint>

#include "base/RkString.h"
#include "markup/kinds/RkMarkupTextPosition.h"
#include "markup/RkMarkup.h"
#include "markup/RkMarkupTextProperties.h"
#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/core/RkgDefs.h"
#include "rkgeom/core/RkgKind.h"
#include "rkgeom/core/RkgOwnedPtr.h"

class PALVEX_API RkMarkupText : public RkMarkup {
public:
    RkMarkupText() noexcept = default;
    // Lines and alternative texts share their strings, the text properties
    // are shared, the text position is a copy of the same kind.
    RkMarkupText(const RkMarkupText& other);
    ~RkMarkupText() override;

    // 1000611, then the markup's ids.
    RKG_KIND(RkMarkup);
    std::uint32_t Write(void* argument) override;
    RkMarkup* Clone() const override;
    RkMarkup* ShallowCopy() const override;
    bool IsTextMarkup() const override;
    // The member, no reference added.
    RkMarkupTextProperties* TextProperties() const override;

    // Own format: type id 1000611, then the body. The body is the markup
    // base's, then the note's fields at the stream's version; 0 (the output
    // failed) when the base body fails. Deserialize reads what the body
    // wrote: 1, or 0 with the input's status set.
    void Serialize(RkSerialization& stream) override;
    std::uint32_t SerializeTextData(RkSerialization& stream);
    std::uint32_t Deserialize(RkDeserialization& stream) override;
    // The base's, then the text position's and the text properties' (which
    // registers them and their font name).
    void PrepareSerialize(RkSerializationWriteContext& context) override;

    // One string per line; the note shows them joined by "\r\n".
    RkgArray<RkString> lines;
    RkgOwnedPtr<RkMarkupTextPosition> textPosition;
    RkgCountedPtr<RkMarkupTextProperties> textProperties;
    // The "second array of strings": the first one stands in for an empty
    // joined text.
    RkgArray<RkString> alternativeTexts;
    double width = 0.0;
    // 0 for no frame, else the frame type code the note draws.
    std::uint32_t frameType = 0;
    // The "text kind": 0 to 3, the alignment of the note's text block.
    std::uint32_t alignmentMode = 0;
};

class PALVEX_API RkMarkupCoordinate : public RkMarkupText {
public:
    RkMarkupCoordinate() noexcept = default;
    RkMarkupCoordinate(const RkMarkupCoordinate& other) = default;
    ~RkMarkupCoordinate() override;

    // 1000626, then the text markup's ids.
    RKG_KIND(RkMarkupText);
    std::uint32_t Write(void* argument) override;
    RkMarkup* Clone() const override;
    RkMarkup* ShallowCopy() const override;

    // Own format: type id 1000626, then the note's body, x, y, the has-z
    // flag and z only when it is set; a coordinate read without z has z 0.0.
    void Serialize(RkSerialization& stream) override;
    std::uint32_t SerializeCoordinateData(RkSerialization& stream);
    std::uint32_t Deserialize(RkDeserialization& stream) override;

    // x and y always; z only for a 3D coordinate. Answers whether it is one.
    bool GetCoordinates(double& outX, double& outY, double& outZ) const noexcept;
    // A 3D coordinate.
    void SetCoordinates(double newX, double newY, double newZ) noexcept;
    // A 2D coordinate; the stored z stays as it was.
    void SetCoordinates(double newX, double newY) noexcept;

    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
    std::uint8_t hasZ = 0;
};
