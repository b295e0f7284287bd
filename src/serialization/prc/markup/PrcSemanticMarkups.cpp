#include "serialization/prc/markup/PrcSemanticMarkups.h"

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
#include "serialization/core/RkSerialization.h"

namespace palvex::detail {

namespace {

template <class Markup>
RkMarkup* Make() {
    return new Markup;
}

template <class Markup, std::uint32_t (Markup::*Body)(RkSerialization&)>
std::uint32_t Write(RkSerialization& stream, RkMarkup& markup) {
    return (static_cast<Markup&>(markup).*Body)(stream);
}

struct SemanticClass {
    std::uint32_t typeId;
    SemanticMarkupMake make;
    std::uint32_t (*body)(RkSerialization&, RkMarkup&);
};

constexpr SemanticClass kSemanticClasses[] = {
    {kRkMarkupTextType, Make<RkMarkupText>, nullptr},
    {kRkMarkupRichTextType, Make<RkMarkupRichText>, nullptr},
    {kRkMarkupBalloonType, Make<RkMarkupBalloon>, nullptr},
    {kRkMarkupDatumType, Make<RkMarkupDatum>, nullptr},
    {kRkMarkupGdtType, Make<RkMarkupGdt>, nullptr},
    {kRkMarkupRoughnessType, Make<RkMarkupRoughness>, nullptr},
    {kRkMarkupDimensionType, Make<RkMarkupDimension>, nullptr},
    {kRkMarkupLocatorType, Make<RkMarkupLocator>, nullptr},
    {kRkMarkupMeasurementPointType, Make<RkMarkupMeasurementPoint>, nullptr},
    {kRkMarkupSpotWeldingType, Make<RkMarkupSpotWelding>, nullptr},
    {kRkMarkupLineWeldingType, Make<RkMarkupLineWelding>, nullptr},
    {kRkMarkupFastenerType, Make<RkMarkupFastener>, nullptr},
    {kRkMarkupGraphicsType, Make<RkMarkupGraphics>, nullptr},
    {kRkMarkupRichTextGraphicsType, Make<RkMarkupRichTextGraphics>, nullptr},
    {kRkMarkupCoordinateType, Make<RkMarkupCoordinate>, nullptr},
    {kRkMarkupGraphicsWithTextsType, Make<RkMarkupGraphicsWithTexts>, nullptr},
    {kRkMarkupSymbolType, Make<RkMarkupSymbol>, nullptr},
    {kRkMarkupArrowType, Make<RkMarkupArrow>, nullptr},
    {kRkMarkupNoaType, Make<RkMarkupNoa>, nullptr},
    {kRkMarkupTableType, Make<RkMarkupTable>, nullptr},
};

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
    if (const SemanticClass* const entry = Find(markup.GetType()); entry != nullptr && entry->body != nullptr) {
        return entry->body(stream, markup);
    }
    if (stream.GetStatus() == 0 && stream.GetOutput() != nullptr) {
        stream.GetOutput()->SetStatus(kRkgOutputCorrupted);
    }
    return 0;
}

}  // namespace palvex::detail
