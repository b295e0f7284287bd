/*
 * Builds and destroys the delayed B-rep data and defines its kind; the constructor only records
 * flags and indices and reads nothing, so a set loaded flag does not by itself bring any content.
 */
#include "topology/RkClientBrepData.h"

RkClientBrepData::RkClientBrepData(std::int32_t clientIndex, std::uint8_t topologyLoaded,
                                   std::uint8_t surfacesLoaded, std::uint8_t tessellationLoaded,
                                   std::uint32_t contextIndex, std::uint32_t secondIndex) noexcept
    : clientIndex(clientIndex),
      topologyLoaded(topologyLoaded),
      surfacesLoaded(surfacesLoaded),
      tessellationLoaded(tessellationLoaded),
      contextIndex(contextIndex),
      secondIndex(secondIndex) {}

RkClientBrepData::~RkClientBrepData() = default;

RKG_DEFINE_KIND(RkClientBrepData, kRkClientBrepDataType)
