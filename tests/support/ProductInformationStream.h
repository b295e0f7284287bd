#pragma once
// Product informations written through a context of a given version and read
// back through the owners' reader.

#include <cstdint>
#include <vector>

#include "model/RkProductInformation.h"
#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgOwnedPtr.h"
#include "rkgeom/stream/RkgOutputBuffer.h"
#include "rkgeom/stream/RkgOutputSink.h"
#include "streaming/ProductStatusRecord.h"
#include "streaming/RkProductInformationRecords.h"
#include "streaming/RkDeserialization.h"
#include "streaming/RkDeserializationContext.h"
#include "streaming/RkSerialization.h"
#include "support/SerializedBits.h"

namespace palvex::test {

// The plain bits `information` writes at `version` (and `third`, 0: the same).
inline std::vector<std::uint8_t> WriteInformation(const RkProductInformation& information, std::uint32_t version,
                                                  const ProductStatusRecord& status = {}, std::uint32_t third = 0) {
    RkSerializationWriteContext context(version);
    if (third != 0) {
        context.FileInfo().SecondVersion = third;
    }
    return SerializedBits(context, [&](RkSerialization& stream) { information.Serialize(stream, status); });
}

// One read of such bits through a context of `version` (and `third`).
struct InformationReadBack {
    InformationReadBack(std::vector<std::uint8_t> data, std::uint32_t version, std::uint32_t third = 0)
        : bytes(std::move(data)),
          context(version),
          stream(bytes.data(), static_cast<std::uint32_t>(bytes.size()), 1) {
        if (third != 0) {
            context.FileInfo().SecondVersion = third;
        }
        stream.SetReadContext(&context);
        result = ReadProductInformation(stream, information, status);
    }

    std::uint32_t InputStatus() const { return stream.GetStatus(); }

    std::vector<std::uint8_t> bytes;
    RkDeserializationContext context;
    RkDeserialization stream;
    ProductStatusRecord status;
    RkgOwnedPtr<RkProductInformation> information;
    std::uint32_t result = 0;
};

}  // namespace palvex::test
