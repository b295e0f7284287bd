#include "base/RkUuid.h"

#include "rkgeom/stream/RkgDeserialization.h"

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
