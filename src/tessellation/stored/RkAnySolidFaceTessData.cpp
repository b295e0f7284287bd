#include "tessellation/stored/RkAnySolidFaceTessData.h"

RkAnySolidFaceTessData& RkAnySolidFaceTessData::operator=(const RkAnySolidFaceTessData& other) {
    if (this == &other) {
        return *this;
    }
    firstIndices = other.firstIndices;
    bytes = other.bytes;
    flags = other.flags;
    for (int i = 0; i < 3; ++i) {
        counters[i] = other.counters[i];
    }
    counter1 = other.counter1;
    secondIndices = other.secondIndices;
    firstSizes = other.firstSizes;
    counter2 = other.counter2;
    thirdIndices = other.thirdIndices;
    smallValue1 = other.smallValue1;
    counter3 = other.counter3;
    secondSizes = other.secondSizes;
    boundingSphere = other.boundingSphere;
    smallValue2 = other.smallValue2;
    return *this;
}

void RkAnySolidFaceTessData::SetFlag0x1(bool value, bool alsoFlag0x4) {
    flags = static_cast<std::uint16_t>(value ? (flags | kFlag0x1) : (flags & ~kFlag0x1));
    if (alsoFlag0x4) {
        SetFlag0x4(!value);
    }
}

void RkAnySolidFaceTessData::SetFlag0x4(bool value) {
    flags = static_cast<std::uint16_t>(value ? (flags | kFlag0x4) : (flags & ~kFlag0x4));
}
