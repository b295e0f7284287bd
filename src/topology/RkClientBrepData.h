#pragma once
// B-rep data whose content arrives later and in pieces: first a description
// of the body (its face count, where its topology lives, its faces' base
// data), then on demand its topology, its face surfaces or its stored face
// tessellations.
// Members on other floors (see docs/layout.md): serialization/topology.

#include <cstdint>

#include "base/RkSourceForRkg.h"
#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/core/RkgDefs.h"
#include "rkgeom/core/RkgKind.h"
#include "rkgeom/curves/RkgGeometry.h"
#include "topology/RkBrepData.h"
#include "tessellation/stored/RkSolidFaceTessData.h"

class RkDeserialization;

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
    RKG_KIND(RkBrepData);
    // The delayed record after its leading Boolean false: the client index
    // and, unless it is -1, the face count, the two indices with the current
    // context attached, the faces' base data, and the read context's delayed
    // item at the client index. 1, or 0 with the input status set.
    std::uint32_t Deserialize(RkDeserialization& stream) override;

    // Until the topology is loaded these answer the empty defaults (false, 0,
    // -1, null, a shared empty connex list that callers must not fill); the
    // face count and the face list then come from the surfaces.
    bool IsEmpty() const override;
    ConnexList& Connexes() override;
    const ConnexList& Connexes() const noexcept override;
    bool IsSolid() const override;
    bool HasSingleConnex() const override;
    std::uint32_t FaceCount() const override;
    std::int32_t BuildVertices() override;
    std::int32_t ComputeCoEdgeOrientations() override;
    std::int32_t GetCurves(RkgArray<RkgCurve*>& curves) override;
    std::int32_t GetSurfaces(RkgArray<RkgSurface*>& surfaces) override;
    // With the topology the B-rep tessellation, whose faces then share one
    // pool, and the stored tessellations are let go; without it a copy of
    // the stored tessellations when they are loaded or complete; else -1.
    std::uint32_t GetTessellation(RkGraphicParameters& parameters, RkgCountedPtr<RkArrayOfTessData>& result) override;
    bool IsManifold(RkgArray<RkTopoItemReference>* offending = nullptr) override;
    // Not loaded: -1, and the list emptied unless the surfaces are loaded.
    std::int32_t GetFaces(RkgArray<RkFace*>& faces, RkgArray<std::uint8_t>* orientations) const override;
    std::int32_t GetFaces(FaceList& faces, RkgArray<std::uint8_t>* orientations) override;
    RkFace* GetFace(std::uint32_t number, std::uint8_t* orientation = nullptr,
                    RkShell** shell = nullptr) const override;
    RkFace* GetFace(std::uint32_t number, std::uint8_t* orientation = nullptr, RkShell** shell = nullptr) override;
    std::int32_t GetVertices(RkgArray<RkgCountedPtr<RkVertex>>& vertices,
                             RkTopoContext::PathList* paths = nullptr) override;
    std::int32_t GetEdges(RkgArray<RkgCountedPtr<RkEdge>>& edges, RkTopoContext::PathList* paths = nullptr) override;
    std::int32_t GetCoEdges(RkgArray<RkgCountedPtr<RkCoEdge>>& coedges,
                            RkTopoContext::PathList* paths = nullptr) override;
    // Kept for the client's conventions: -1.
    virtual std::int32_t ReservedQuery(std::uint8_t kind, void* data);

    // The client's on-demand reads, each from a stream with a read context
    // whose topology item tables hold the body's: the topology, the face
    // surfaces (the stream in its surface mode), the stored face
    // tessellations with the chord height they were made with. 0, or -1
    // with nothing marked loaded.
    std::int32_t ReadTopology(RkDeserialization& stream);
    std::int32_t ReadSurfaces(RkDeserialization& stream);
    std::int32_t ReadTessellation(RkDeserialization& stream, double& chordHeight);
    // Retessellates the stored faces from the surfaces (ratio 0 is 50, angle
    // 0 is 40); the band counts also become the stripe tessellator's
    // process-wide ones. False without surfaces, stored faces or a box.
    bool TessellateStoredFaces(std::uint32_t ratio, std::uint32_t angle, std::int32_t bandsFirst,
                               std::int32_t bandsSecond);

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
    // The face surfaces a geometry read in the face-surfaces mode gave, one
    // reference each: they outlive the item table that read them.
    RkgArray<RkgCountedPtr<RkgSurface>>& Surfaces() noexcept { return surfaces; }
    // A face without base data has a null entry.
    const RkgArray<RkgCountedPtr<RkSourceForRkg>>& SourceRecords() const noexcept { return sourceRecords; }

private:
    // One stored tessellation per described face, the last with triangles
    // or strips.
    bool HasCompleteTessellation() const;
    std::int32_t SelectOwnContext(RkDeserialization& stream) const;

    std::int32_t clientIndex = kNoClientIndex;
    std::uint32_t faceCount = 0;
    std::uint8_t topologyLoaded = 0;
    std::uint8_t surfacesLoaded = 0;
    std::uint8_t tessellationLoaded = 0;
    std::uint32_t contextIndex = kNoIndex;
    std::uint32_t secondIndex = kNoIndex;
    RkgArray<RkgCountedPtr<RkSolidFaceTessData>> storedTessellations;
    [[maybe_unused]] void* reservedPointer = nullptr;
    RkgArray<RkgCountedPtr<RkgSurface>> surfaces;
    RkgArray<RkgCountedPtr<RkSourceForRkg>> sourceRecords;
};
