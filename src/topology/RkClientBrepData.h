#pragma once
// B-rep data whose content arrives later and in pieces: first a description
// of the body (its face count, where its topology lives, its faces' base
// data), then on demand its topology, its face surfaces or its stored face
// tessellations.

#include <cstdint>

#include "base/RkSourceForRkg.h"
#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/core/RkgDefs.h"
#include "topology/RkBrepData.h"
#include "triangulation/face/RkSolidFaceTessData.h"

class RkDeserialization;
class RkgSurface;

constexpr std::uint32_t kRkClientBrepDataType = 1000013;

class PALVEX_API RkClientBrepData : public RkBrepData {
public:
    static constexpr std::int32_t kNoClientIndex = -1;
    static constexpr std::uint32_t kNoIndex = 0xFFFFFFFF;

    // Nothing loaded, no client, context and second index.
    RkClientBrepData() noexcept = default;
    // The values given; face count 0 and the lists empty.
    RkClientBrepData(std::int32_t clientIndex, std::uint8_t topologyLoaded, std::uint8_t surfacesLoaded,
                     std::uint8_t tessellationLoaded, std::uint32_t contextIndex, std::uint32_t secondIndex) noexcept;
    RkClientBrepData(const RkClientBrepData&) = delete;
    RkClientBrepData& operator=(const RkClientBrepData&) = delete;
    ~RkClientBrepData() override;

    // 1000013, then every kind of B-rep data; PRC 154 as B-rep data.
    std::uint32_t GetType() const override;
    bool IsOfType(std::uint32_t type) const override;
    // The delayed record after its leading Boolean false: the client index
    // and, unless it is -1, the face count, the two indices with the current
    // context attached, the faces' base data, and the read context's delayed
    // item at the client index. 1, or 0 with the input status set.
    std::uint32_t Deserialize(RkDeserialization& stream) override;

    std::uint8_t IsTopologyLoaded() const noexcept { return topologyLoaded; }
    std::uint8_t AreSurfacesLoaded() const noexcept { return surfacesLoaded; }
    std::uint8_t IsTessellationLoaded() const noexcept { return tessellationLoaded; }

    std::int32_t GetClientIndex() const noexcept { return clientIndex; }
    // The number of faces the description gives, not that of the topology.
    std::uint32_t GetDescribedFaceCount() const noexcept { return faceCount; }
    // Of the body's topology item table in the list of the stream it came
    // from, and of the body in that table.
    std::uint32_t GetContextIndex() const noexcept { return contextIndex; }
    std::uint32_t GetSecondIndex() const noexcept { return secondIndex; }
    // Per face, in face order.
    RkgArray<RkgCountedPtr<RkSolidFaceTessData>>& StoredTessellations() noexcept { return storedTessellations; }
    RkgArray<RkgSurface*>& Surfaces() noexcept { return surfaces; }
    // A face without base data has a null entry.
    const RkgArray<RkgCountedPtr<RkSourceForRkg>>& SourceRecords() const noexcept { return sourceRecords; }

private:
    std::int32_t clientIndex = kNoClientIndex;
    std::uint32_t faceCount = 0;
    std::uint8_t topologyLoaded = 0;
    std::uint8_t surfacesLoaded = 0;
    std::uint8_t tessellationLoaded = 0;
    std::uint32_t contextIndex = kNoIndex;
    std::uint32_t secondIndex = kNoIndex;
    RkgArray<RkgCountedPtr<RkSolidFaceTessData>> storedTessellations;
    [[maybe_unused]] void* reservedPointer = nullptr;
    RkgArray<RkgSurface*> surfaces;
    RkgArray<RkgCountedPtr<RkSourceForRkg>> sourceRecords;
};
