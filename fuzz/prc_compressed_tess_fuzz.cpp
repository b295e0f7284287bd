// Seeds: fuzz/corpus/prc_compressed_tess
// A compressed 3D tessellation (PRC 173) after its type code, from arbitrary
// bytes: the field reads, the rebuild of the mesh and its output. A read that
// succeeds leaves no status and a mesh whose every index names a value it
// holds and that passes the validation; a failed one leaves a status;
// either way the record pool is gone.
// The writer's guard check, from the same state, ends as the read did.
#include <cstdint>
#include <vector>

#include "FuzzSupport.h"
#include "base/util/RkXKTolerances.h"
#include "streaming/RkDeserialization.h"
#include "streaming/RkDeserializationContext.h"
#include "serialization/tessellation/RkCompressedTess3DReading.h"
#include "streaming/TessellationStreaming.h"
#include "tessellation/compression/PrcMeshRecords.h"
#include "tessellation/compression/PrcNormalCoding.h"
#include "tessellation/prc/Rk3DTessData.h"

namespace {

// Every slot of every face's triangles lies inside its array.
void CheckMesh(const Rk3DTessData& mesh) {
    const std::uint64_t points = mesh.Coordinates().size;
    const std::uint64_t normals = mesh.normals.size;
    const std::uint64_t textures = mesh.textureCoordinates.size;
    PALVEX_FUZZ_CHECK(points % 3 == 0 && normals % 3 == 0);
    for (std::uint32_t f = 0; f < mesh.faceRecords.size; ++f) {
        const RkFaceTessData& face = mesh.faceRecords.data[f];
        if (face.triangulatedSizes.size == 0) {
            continue;
        }
        const std::uint32_t layers = face.usedEntities == FaceTessTriangleTextured ? face.textureIndexCount : 0;
        const std::uint64_t stride = 2 + layers;
        const std::uint64_t end = face.startTriangulated + 3 * stride * face.triangulatedSizes.data[0];
        PALVEX_FUZZ_CHECK(end <= mesh.triangulatedIndices.size);
        for (std::uint64_t i = face.startTriangulated; i < end; i += stride) {
            const std::uint32_t* corner = mesh.triangulatedIndices.data + i;
            PALVEX_FUZZ_CHECK(std::uint64_t{corner[0]} + 3 <= normals);
            for (std::uint32_t k = 0; k < layers; ++k) {
                PALVEX_FUZZ_CHECK(std::uint64_t{corner[1 + k]} + 2 <= textures);
            }
            PALVEX_FUZZ_CHECK(std::uint64_t{corner[1 + layers]} + 3 <= points);
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1 || size > (1u << 16)) {
        return 0;
    }
    // Bit 0: a version with the origin; bit 1: a zlib section instead of
    // plain bits.
    const std::uint32_t version = (data[0] & 1u) != 0 ? 8137 : 7030;
    const std::uint8_t plain = (data[0] & 2u) != 0 ? 0 : 1;
    std::vector<std::uint8_t> bytes(data + 1, data + size);
    const std::uint32_t bits = GetNormalQuantisationBits();
    const double tolerance = *GetXKTolerance();
    const double fine = *GetXKFineTolerance();
    std::int32_t result = 0;
    std::uint32_t status = 0;
    {
        RkDeserializationContext context(version);
        RkDeserialization stream(bytes.data(), static_cast<std::uint32_t>(bytes.size()), plain);
        stream.SetReadContext(&context);
        Rk3DTessData mesh;
        result = ReadCompressedTess3D(stream, mesh);
        status = stream.GetStatus();
        PALVEX_FUZZ_CHECK(result == 0 || result == -1);
        PALVEX_FUZZ_CHECK(GetCurrentMeshPools() == nullptr);
        if (result == 0) {
            PALVEX_FUZZ_CHECK(status == 0);
            CheckMesh(mesh);
            // Validated by the read or built so that it can only pass: it
            // passes.
            PALVEX_FUZZ_CHECK(mesh.ValidateIndices(mesh.triangulatedIndices, false));
        } else {
            PALVEX_FUZZ_CHECK(status != 0);
        }
    }
    SetXKTolerance(tolerance);
    SetXKFineTolerance(fine);
    SetNormalQuantisationBits(static_cast<std::int8_t>(bits));
    {
        RkDeserializationContext context(version);
        RkDeserialization stream(bytes.data(), static_cast<std::uint32_t>(bytes.size()), plain);
        stream.SetReadContext(&context);
        PALVEX_FUZZ_CHECK(CheckCompressedTess3D(stream) == result);
        PALVEX_FUZZ_CHECK(stream.GetStatus() == status);
        PALVEX_FUZZ_CHECK(GetCurrentMeshPools() == nullptr);
    }
    SetXKTolerance(0.0);
    SetXKFineTolerance(0.0);
    SetNormalQuantisationBits(static_cast<std::int8_t>(bits));
    return 0;
}
