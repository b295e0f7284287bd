/*
 * Maps a markup type id to the two things a semantic block needs: a function that creates the
 * class and one that writes its native body. Both public functions search the same constant table
 * through Find, so an id that can be made can also be written. Reading starts from the id found in
 * the data, writing from the id the markup itself reports. An id outside the table gives a null
 * maker on reading and a failed output on writing.
 */
#include "serialization/markup/PrcSemanticMarkups.h"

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
#include "rkgeom/stream/RkgOutputBuffer.h"
#include "streaming/RkSerialization.h"

namespace palvex::detail {

namespace {

// Gives each class a plain function of one shared signature, so that its address fits the table.
// The caller gets a raw pointer and with it the new object.
template <class Markup>
RkMarkup* Make() {
    return new Markup;
}

// The member function is a template argument, so each table row gets a wrapper of its own and
// needs no stored member pointer. The downcast is unchecked: it holds only while GetType of the
// markup names the class of that row.
template <class Markup, std::uint32_t (Markup::*Body)(RkSerialization&)>
std::uint32_t Write(RkSerialization& stream, RkMarkup& markup) {
    return (static_cast<Markup&>(markup).*Body)(stream);
}

struct SemanticClass {
    std::uint32_t typeId;
    SemanticMarkupMake make;
    std::uint32_t (*body)(RkSerialization&, RkMarkup&);
};

// Each row names its class three times, in the id, the maker and the writer. The three must agree,
// since nothing checks at run time that the made object or the cast matches the id.
constexpr SemanticClass kSemanticClasses[] = {
    {kRkMarkupTextType, Make<RkMarkupText>, Write<RkMarkupText, &RkMarkupText::SerializeTextData>},
    {kRkMarkupRichTextType, Make<RkMarkupRichText>, Write<RkMarkupRichText, &RkMarkupRichText::SerializeRichTextData>},
    {kRkMarkupBalloonType, Make<RkMarkupBalloon>, Write<RkMarkupBalloon, &RkMarkupBalloon::SerializeBalloonData>},
    {kRkMarkupDatumType, Make<RkMarkupDatum>, Write<RkMarkupDatum, &RkMarkupDatum::SerializeDatumData>},
    {kRkMarkupGdtType, Make<RkMarkupGdt>, Write<RkMarkupGdt, &RkMarkupGdt::SerializeGdtData>},
    {kRkMarkupRoughnessType, Make<RkMarkupRoughness>,
     Write<RkMarkupRoughness, &RkMarkupRoughness::SerializeRoughnessData>},
    {kRkMarkupDimensionType, Make<RkMarkupDimension>,
     Write<RkMarkupDimension, &RkMarkupDimension::SerializeDimensionData>},
    {kRkMarkupLocatorType, Make<RkMarkupLocator>, Write<RkMarkupLocator, &RkMarkupLocator::SerializeLocatorData>},
    {kRkMarkupMeasurementPointType, Make<RkMarkupMeasurementPoint>,
     Write<RkMarkupMeasurementPoint, &RkMarkupMeasurementPoint::SerializeMeasurementPointData>},
    {kRkMarkupSpotWeldingType, Make<RkMarkupSpotWelding>,
     Write<RkMarkupSpotWelding, &RkMarkupSpotWelding::SerializeSpotWeldingData>},
    {kRkMarkupLineWeldingType, Make<RkMarkupLineWelding>,
     Write<RkMarkupLineWelding, &RkMarkupLineWelding::SerializeLineWeldingData>},
    {kRkMarkupFastenerType, Make<RkMarkupFastener>, Write<RkMarkupFastener, &RkMarkupFastener::SerializeFastenerData>},
    {kRkMarkupGraphicsType, Make<RkMarkupGraphics>, Write<RkMarkupGraphics, &RkMarkupGraphics::SerializeGraphicsData>},
    {kRkMarkupRichTextGraphicsType, Make<RkMarkupRichTextGraphics>,
     Write<RkMarkupRichTextGraphics, &RkMarkupRichTextGraphics::SerializeRichTextGraphicsData>},
    {kRkMarkupCoordinateType, Make<RkMarkupCoordinate>,
     Write<RkMarkupCoordinate, &RkMarkupCoordinate::SerializeCoordinateData>},
    {kRkMarkupGraphicsWithTextsType, Make<RkMarkupGraphicsWithTexts>,
     Write<RkMarkupGraphicsWithTexts, &RkMarkupGraphicsWithTexts::SerializeGraphicsWithTextsData>},
    {kRkMarkupSymbolType, Make<RkMarkupSymbol>, Write<RkMarkupSymbol, &RkMarkupSymbol::SerializeSymbolData>},
    {kRkMarkupArrowType, Make<RkMarkupArrow>, Write<RkMarkupArrow, &RkMarkupArrow::SerializeArrowData>},
    {kRkMarkupNoaType, Make<RkMarkupNoa>, Write<RkMarkupNoa, &RkMarkupNoa::SerializeNoaData>},
    {kRkMarkupTableType, Make<RkMarkupTable>, Write<RkMarkupTable, &RkMarkupTable::SerializeTableData>},
};

// The result points into the constant table, so it stays valid and must not be freed.
const SemanticClass* Find(std::uint32_t typeId) {
    for (const SemanticClass& entry : kSemanticClasses) {
        if (entry.typeId == typeId) {
            return &entry;
        }
    }
    return nullptr;
}

}  // namespace

SemanticMarkupMake SemanticMarkupMaker(std::uint32_t typeId) {
    const SemanticClass* const entry = Find(typeId);
    return entry != nullptr ? entry->make : nullptr;
}

std::uint32_t WriteSemanticMarkupBody(RkSerialization& stream, RkMarkup& markup) {
    if (const SemanticClass* const entry = Find(markup.GetType()); entry != nullptr) {
        return entry->body(stream, markup);
    }
    // Only a stream with no failure yet is marked, so that an earlier status is not overwritten by
    // this one. The output is tested because a stream may have none.
    if (stream.GetStatus() == 0 && stream.GetOutput() != nullptr) {
        stream.GetOutput()->SetStatus(kRkgOutputCorrupted);
    }
    return 0;
}

}  // namespace palvex::detail
