#include "base/RkUuid.h"

#include "rkgeom/stream/RkgDeserialization.h"
#include "rkgeom/stream/RkgSerialization.h"

std::uint32_t RkUuid::Read(RkgDeserialization& stream) {
    RkUuid read;
    for (std::uint32_t& word : read.Words) {
        if (stream.ReadUnsignedInteger(word) == 0) {
            if (stream.GetInput() != nullptr) {
                stream.GetInput()->Fail(kRkgInputDamaged);
            }
            return 0;
        }
    }
    *this = read;
    return 1;
}

std::uint32_t RkUuid::Write(RkgSerialization& stream) const {
    for (int i = 0; i < 3; ++i) {
        stream.WriteUnsignedInteger(Words[i], nullptr, 1);
    }
    return stream.WriteUnsignedInteger(Words[3], nullptr, 0);
}
