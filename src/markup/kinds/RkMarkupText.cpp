/*
 * Implements copying, writer dispatch and coordinate access for the text note and the coordinate
 * markup built on it. Write hands the object to the writer entry of its kind and returns that
 * entry's answer.
 */
#include "markup/kinds/RkMarkupText.h"

#include "base/hooks/RkWriterEntries.h"
#include "base/RkTypeIds.h"
#include "markup/kinds/RkMarkupKindCopies.h"

// Written out because the position is owned, not shared: CopyTextPosition gives the new note its
// own, or raises if it cannot. A member added to the class must be added here too, or copies
// silently get its default.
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

RKG_DEFINE_KIND(RkMarkupText, kRkMarkupTextType)

std::uint32_t RkMarkupText::Write(void* argument) { return CallWriterEntry(kRkMarkupTextWriter, this, argument); }

RkMarkup* RkMarkupText::Clone() const { return palvex::detail::CopyMarkupKind(*this); }

RkMarkup* RkMarkupText::ShallowCopy() const { return Clone(); }

bool RkMarkupText::IsTextMarkup() const { return true; }

RkMarkupTextProperties* RkMarkupText::TextProperties() const { return textProperties.GetPointer(); }

RkMarkupCoordinate::~RkMarkupCoordinate() = default;

RKG_DEFINE_KIND(RkMarkupCoordinate, kRkMarkupCoordinateType)

std::uint32_t RkMarkupCoordinate::Write(void* argument) {
    return CallWriterEntry(kRkMarkupCoordinateWriter, this, argument);
}

RkMarkup* RkMarkupCoordinate::Clone() const { return palvex::detail::CopyMarkupKind(*this); }

RkMarkup* RkMarkupCoordinate::ShallowCopy() const { return Clone(); }

bool RkMarkupCoordinate::GetCoordinates(double& outX, double& outY, double& outZ) const noexcept {
    outX = x;
    outY = y;
    // For a 2D coordinate outZ is left untouched, so callers must check the answer before using
    // it.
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
    // Clearing the flag is what hides the old z from GetCoordinates.
    hasZ = 0;
}
