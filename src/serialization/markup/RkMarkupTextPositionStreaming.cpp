// The own-format records of text positions: only the 3D kind carries data,
// behind the kind flag its reader requires.

#include "markup/kinds/RkMarkupTextPosition.h"
#include "streaming/RkDeserialization.h"
#include "streaming/RkMarkupReaders.h"
#include "streaming/RkSerialization.h"

std::uint32_t RkMarkupTextPosition::Serialize(RkSerialization& /*stream*/) const { return 1; }

std::uint32_t RkMarkupTextPosition::Deserialize(RkDeserialization& stream) { return PALVEX_READ_DAMAGED(stream); }

void RkMarkupTextPosition::PrepareSerialize(RkSerializationWriteContext& /*context*/) const {}

std::uint32_t RkMarkupTextPosition3d::Serialize(RkSerialization& stream) const {
    stream.WriteBool(1);
    origin.Serialize(stream);
    firstDirection.Serialize(stream);
    secondDirection.Serialize(stream);
    return 1;
}

std::uint32_t RkMarkupTextPosition3d::Deserialize(RkDeserialization& stream) {
    if (origin.Deserialize(stream) == 0 || firstDirection.Deserialize(stream) == 0 ||
        secondDirection.Deserialize(stream) == 0) {
        return PALVEX_READ_DAMAGED(stream);
    }
    return 1;
}

std::uint32_t ReadMarkupTextPosition(RkDeserialization& stream, RkgOwnedPtr<RkMarkupTextPosition>& out) {
    std::uint8_t is3d = 0;
    if (stream.ReadBool(is3d) == 0 || is3d == 0) {
        return PALVEX_READ_DAMAGED(stream);
    }
    auto* const position = new RkMarkupTextPosition3d;
    if (position == nullptr) {
        return PALVEX_READ_DAMAGED(stream);
    }
    // Adopted before it reads: a failed read leaves it with the caller.
    out = position;
    return position->Deserialize(stream);
}
