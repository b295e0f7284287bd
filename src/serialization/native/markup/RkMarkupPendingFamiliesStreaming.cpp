// The own-format entries of the markup families whose fields have no layout
// yet (balloon, datum, GD&T, dimension, locator, measurement point, weldings,
// roughness, fastener). Writing keeps the stream framed (type id and markup
// base) but marks the output failed, so a save says it lost data; reading
// fails with status 1 rather than take what follows for the family's fields.

#include "markup/kinds/RkMarkupBalloon.h"
#include "markup/kinds/RkMarkupDimension.h"
#include "markup/kinds/RkMarkupFastener.h"
#include "markup/kinds/RkMarkupGdt.h"
#include "markup/kinds/RkMarkupLocator.h"
#include "markup/kinds/RkMarkupRoughness.h"
#include "markup/kinds/RkMarkupWelding.h"
#include "rkgeom/stream/RkgOutputBuffer.h"
#include "serialization/core/RkDeserialization.h"
#include "serialization/core/RkSerialization.h"

namespace {

std::uint32_t PendingBody(RkSerialization& stream, RkMarkup& markup, std::uint32_t line) {
    if (markup.SerializeMarkupData(stream) == 0) {
        return 0;
    }
    if (stream.GetStatus() == 0 && stream.GetOutput() != nullptr) {
        stream.GetOutput()->SetStatus(kRkgOutputCorrupted);
    }
    TraceReadError(1, __FILE__, line);
    return 0;
}

}  // namespace

#define PALVEX_PENDING_MARKUP_FAMILY(Class, Body)                                           \
    void Class::Serialize(RkSerialization& stream) {                                        \
        stream.WriteTypeId(GetType());                                                      \
        Body(stream);                                                                       \
    }                                                                                       \
    std::uint32_t Class::Body(RkSerialization& stream) { return PendingBody(stream, *this, __LINE__); } \
    std::uint32_t Class::Deserialize(RkDeserialization& stream) { return PALVEX_READ_DAMAGED(stream); }

PALVEX_PENDING_MARKUP_FAMILY(RkMarkupBalloon, SerializeBalloonData)
PALVEX_PENDING_MARKUP_FAMILY(RkMarkupDatum, SerializeDatumData)
PALVEX_PENDING_MARKUP_FAMILY(RkMarkupDimension, SerializeDimensionData)
PALVEX_PENDING_MARKUP_FAMILY(RkMarkupLocator, SerializeLocatorData)
PALVEX_PENDING_MARKUP_FAMILY(RkMarkupMeasurementPoint, SerializeMeasurementPointData)
PALVEX_PENDING_MARKUP_FAMILY(RkMarkupSpotWelding, SerializeSpotWeldingData)
PALVEX_PENDING_MARKUP_FAMILY(RkMarkupLineWelding, SerializeLineWeldingData)
PALVEX_PENDING_MARKUP_FAMILY(RkMarkupRoughness, SerializeRoughnessData)
PALVEX_PENDING_MARKUP_FAMILY(RkMarkupFastener, SerializeFastenerData)

#undef PALVEX_PENDING_MARKUP_FAMILY
