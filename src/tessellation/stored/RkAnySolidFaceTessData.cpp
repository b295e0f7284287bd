/*
 * Copies one face record field by field and switches two bits of its behaviour word, where
 * changing one can drive the other to the opposite state.
 */
#include "tessellation/stored/RkAnySolidFaceTessData.h"

// A field added to the class must be added here too, or assignment keeps the target's old value;
// the defaulted copy constructor picks it up by itself.
RkAnySolidFaceTessData& RkAnySolidFaceTessData::operator=(const RkAnySolidFaceTessData& other) {
    if (this == &other) {
        return *this;
    }
    lineAttributes = other.lineAttributes;
    vertexColors = other.vertexColors;
    behaviour = other.behaviour;
    for (int i = 0; i < 3; ++i) {
        carriedWords[i] = other.carriedWords[i];
    }
    startWire = other.startWire;
    wireSizes = other.wireSizes;
    wireEdgeNumbers = other.wireEdgeNumbers;
    startExtraWire = other.startExtraWire;
    extraWireSizes = other.extraWireSizes;
    usedEntities = other.usedEntities;
    startTriangulated = other.startTriangulated;
    triangulatedSizes = other.triangulatedSizes;
    boundingSphere = other.boundingSphere;
    textureIndexCount = other.textureIndexCount;
    return *this;
}

void RkAnySolidFaceTessData::SetFlag0x1(bool value, bool alsoFlag0x4) {
    behaviour = static_cast<std::uint16_t>(value ? (behaviour | kFlag0x1) : (behaviour & ~kFlag0x1));
    if (alsoFlag0x4) {
        // From behaviour 0x0004, SetFlag0x1(true, true) gives 0x0005 above and 0x0001 after this
        // call.
        SetFlag0x4(!value);
    }
}

void RkAnySolidFaceTessData::SetFlag0x4(bool value) {
    behaviour = static_cast<std::uint16_t>(value ? (behaviour | kFlag0x4) : (behaviour & ~kFlag0x4));
}
