#include "markup/kinds/RkMarkupText.h"

#include "base/hooks/RkWriterEntries.h"
#include "base/RkTypeIds.h"
#include "markup/kinds/RkMarkupKindCopies.h"

RkMarkupText::RkMarkupText(const RkMarkupText& other)
    : RkMarkup(other),
      lines(other.lines),
      textPosition(palvex::detail::CopyTextPosition(other.textPosition.Get())),
      textProperties(other.textProperties),
      alternativeTexts(other.alternativeTexts),
      width(other.width),
      frameType(other.frameType),
      alignmentMode(other.alignmentMode) {}

RkMarkupText::~RkMarkupText() = default;

std::uint32_t RkMarkupText::GetType() const { return kRkMarkupTextType; }

bool RkMarkupText::IsOfType(std::uint32_t type) const { return type == kRkMarkupTextType || RkMarkup::IsOfType(type); }

std::uint32_t RkMarkupText::Write(void* argument) { return CallWriterEntry(kRkMarkupTextWriter, this, argument); }

RkMarkup* RkMarkupText::Clone() const { return palvex::detail::CopyMarkupKind(*this); }

RkMarkup* RkMarkupText::ShallowCopy() const { return Clone(); }

bool RkMarkupText::IsTextMarkup() const { return true; }

RkMarkupTextProperties* RkMarkupText::TextProperties() const { return textProperties.GetPointer(); }

RkMarkupCoordinate::~RkMarkupCoordinate() = default;

std::uint32_t RkMarkupCoordinate::GetType() const { return kRkMarkupCoordinateType; }

bool RkMarkupCoordinate::IsOfType(std::uint32_t type) const {
    return type == kRkMarkupCoordinateType || RkMarkupText::IsOfType(type);
}

std::uint32_t RkMarkupCoordinate::Write(void* argument) {
    return CallWriterEntry(kRkMarkupCoordinateWriter, this, argument);
}

RkMarkup* RkMarkupCoordinate::Clone() const { return palvex::detail::CopyMarkupKind(*this); }

RkMarkup* RkMarkupCoordinate::ShallowCopy() const { return Clone(); }

bool RkMarkupCoordinate::GetCoordinates(double& outX, double& outY, double& outZ) const noexcept {
    outX = x;
    outY = y;
    if (hasZ != 0) {
        outZ = z;
    }
    return hasZ != 0;
}

void RkMarkupCoordinate::SetCoordinates(double newX, double newY, double newZ) noexcept {
    x = newX;
    y = newY;
    z = newZ;
    hasZ = 1;
}

void RkMarkupCoordinate::SetCoordinates(double newX, double newY) noexcept {
    x = newX;
    y = newY;
    hasZ = 0;
}
