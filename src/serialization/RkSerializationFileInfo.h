#pragma once
// The versions and options a PRC or native stream carries, held by the write
// and read contexts. Its accessors and header forms join with the serializer.

#include <cstdint>

#include "rkgeom/core/RkgDefs.h"

class PALVEX_API RkSerializationFileInfo {
public:
    RkSerializationFileInfo() noexcept = default;
    // All seven fields; the sub-file table pointer itself, not what it points to.
    RkSerializationFileInfo(const RkSerializationFileInfo& other) noexcept = default;
    RkSerializationFileInfo& operator=(const RkSerializationFileInfo& other) noexcept = default;

    std::uint32_t Version = 0;
    std::uint32_t MinimalVersionForRead = 0;
    // The internal version of the stream.
    std::uint32_t SecondVersion = 0;
    std::uint8_t Options = 0;
    std::uint8_t Flags = 0;
    std::uint32_t CompressionVersion = 0;
    // Not owned.
    void* LegacySubFileTable = nullptr;
};
