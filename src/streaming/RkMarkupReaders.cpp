/*
 * Reads a native type id, looks it up in a table of factory functions, and lets the new markup
 * read the rest of itself from the same stream. The caller's pointer holds the markup before that
 * reading starts.
 */
#include "streaming/RkMarkupReaders.h"

#include "base/RkTypeIds.h"
#include "markup/kinds/RkMarkupBalloon.h"
#include "markup/kinds/RkMarkupDimension.h"
#include "markup/kinds/RkMarkupFastener.h"
#include "markup/kinds/RkMarkupGdt.h"
#include "markup/kinds/RkMarkupGraphics.h"
#include "markup/kinds/RkMarkupLocator.h"
#include "markup/kinds/RkMarkupRichText.h"
#include "markup/kinds/RkMarkupRoughness.h"
#include "markup/kinds/RkMarkupSymbol.h"
#include "markup/kinds/RkMarkupTable.h"
#include "markup/kinds/RkMarkupText.h"
#include "markup/kinds/RkMarkupWelding.h"
#include "rkgeom/stream/RkgInputBuffer.h"
#include "streaming/RkDeserialization.h"
#include "streaming/RkSerialization.h"

namespace {

// Gives each class a plain function of one signature, which the table can store as a pointer.
template <class Markup>
RkMarkup* Make() {
    return new Markup;
}

// Pairs a type id with its factory. A class that is to be read on its own needs an entry here, or
// its id is refused as damaged input.
struct MarkupClass {
    std::uint32_t typeId;
    RkMarkup* (*make)();
};

// The markup classes that travel on their own. The plain markup, the leader
// and the parts are read by their owners' readers, never by this one.
constexpr MarkupClass kMarkupClasses[] = {
    {kRkMarkupTextType, Make<RkMarkupText>},
    {kRkMarkupRichTextType, Make<RkMarkupRichText>},
    {kRkMarkupBalloonType, Make<RkMarkupBalloon>},
    {kRkMarkupDatumType, Make<RkMarkupDatum>},
    {kRkMarkupGdtType, Make<RkMarkupGdt>},
    {kRkMarkupRoughnessType, Make<RkMarkupRoughness>},
    {kRkMarkupDimensionType, Make<RkMarkupDimension>},
    {kRkMarkupLocatorType, Make<RkMarkupLocator>},
    {kRkMarkupMeasurementPointType, Make<RkMarkupMeasurementPoint>},
    {kRkMarkupSpotWeldingType, Make<RkMarkupSpotWelding>},
    {kRkMarkupLineWeldingType, Make<RkMarkupLineWelding>},
    {kRkMarkupFastenerType, Make<RkMarkupFastener>},
    {kRkMarkupGraphicsType, Make<RkMarkupGraphics>},
    {kRkMarkupRichTextGraphicsType, Make<RkMarkupRichTextGraphics>},
    {kRkMarkupCoordinateType, Make<RkMarkupCoordinate>},
    {kRkMarkupGraphicsWithTextsType, Make<RkMarkupGraphicsWithTexts>},
    {kRkMarkupSymbolType, Make<RkMarkupSymbol>},
    {kRkMarkupArrowType, Make<RkMarkupArrow>},
    {kRkMarkupNoaType, Make<RkMarkupNoa>},
    {kRkMarkupTableType, Make<RkMarkupTable>},
};

}  // namespace

std::uint32_t CreateMarkupFromTypeId(RkDeserialization& stream, RkgCountedPtr<RkMarkup>& out) {
    // Cleared first, so a failed read of the id or an unknown id leaves the caller without a stale
    // markup.
    out = nullptr;
    std::uint32_t typeId = 0;
    if (stream.ReadTypeId(typeId) == 0) {
        return PALVEX_READ_DAMAGED(stream);
    }
    // Id 0 stands for no markup: success with an empty pointer, and nothing more is read.
    if (typeId == 0) {
        return 1;
    }
    for (const MarkupClass& entry : kMarkupClasses) {
        if (entry.typeId != typeId) {
            continue;
        }
        RkMarkup* const markup = entry.make();
        if (markup == nullptr) {
            stream.Fail(kRkgInputMemory);
            return PALVEX_TRACE_READ();
        }
        // Held by the caller before it reads: a failed read leaves it there.
        out = markup;
        // The markup's own result is passed on unchanged, so the caller has to check it even
        // though the pointer is set.
        return markup->Deserialize(stream);
    }
    // Reached when no entry has the id; only the id has been taken from the stream.
    return PALVEX_READ_DAMAGED(stream);
}
