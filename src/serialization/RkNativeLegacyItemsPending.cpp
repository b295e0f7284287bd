// The reader of legacy B-rep item records until the legacy items read
// themselves: every record is refused, so that no list entry is misread.

#include "geometry/RkRepresentationItem.h"
#include "serialization/RkDeserialization.h"
#include "serialization/RkNativeObjectFactory.h"

std::uint32_t DeserializeRepresentationItem(RkDeserialization& stream, RkgCountedPtr<RkRepresentationItem>& out) {
    out = nullptr;
    std::uint32_t typeId = 0;
    (void)stream.ReadTypeId(typeId);
    stream.Fail(kRkgInputDamaged);
    return PALVEX_TRACE_READ();
}
