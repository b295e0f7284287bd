// The exported reader of one representation item in either format.

#include "geometry/RkRepresentationItem.h"
#include "rkgeom/stream/RkgDeserialization.h"
#include "streaming/RkDeserialization.h"
#include "streaming/RkNativeObjectFactory.h"
#include "serialization/items/RkNativeLegacy.h"
#include "serialization/items/RkPrcItems.h"

// Reads one item through the native factory or the PRC reader, as the flag selects, and hands the
// caller one counted reference through out. Until Detach the local pointer holds the object, so a
// failed read releases it and leaves out null.
std::uint32_t ReadRepresentationItemObject(RkDeserialization& stream, std::uint8_t native,
                                           RkgCountedObjectWithType*& out) {
    out = nullptr;
    RkgCountedPtr<RkgCountedObjectWithType> read;
    if (native != 0) {
        if (CreateObjectFromTypeId(stream, read) == 0) {
            return PALVEX_TRACE_READ();
        }
    } else {
        RkgCountedPtr<RkRepresentationItem> item;
        if (ReadPrcRepresentationItem(stream, item) == 0) {
            return PALVEX_TRACE_READ();
        }
        read = item.GetPointer();
    }
    out = read.Detach();
    return 1;
}
