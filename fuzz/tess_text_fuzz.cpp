// Seeds: fuzz/corpus/tess_text
// The text form of a 3D tessellation, read from any bytes. The tessellation
// is always handed out; nothing in it is sized by a count alone (every value
// kept was read, and empty face records never outnumber the indices); a
// successful read holds whole points, normals and (u, v) pairs; reading the
// same bytes again gives the same tessellation.
#include <cstdint>
#include <cstdio>
#include <vector>

#include "FuzzSupport.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "tessellation/prc/Rk3DTessData.h"

namespace {

struct Result {
    std::uint32_t status = 0;
    RkgCountedPtr<Rk3DTessData> tess;
};

Result Read(const std::uint8_t* data, std::size_t size) {
    // fmemopen refuses an empty buffer: read an empty file then.
    std::vector<char> buffer(data, data + size);
    buffer.push_back('\0');
    std::FILE* const file = fmemopen(buffer.data(), size == 0 ? 1 : size, "r");
    PALVEX_FUZZ_CHECK(file != nullptr);
    Rk3DTessData* out = nullptr;
    Result result;
    result.status = Rk3DTessData::CreateFromFile(file, out);
    result.tess = out;
    std::fclose(file);
    return result;
}

template <class T>
bool Same(const RkgArray<T>& a, const RkgArray<T>& b) {
    if (a.size != b.size) {
        return false;
    }
    for (std::uint32_t i = 0; i < a.size; ++i) {
        if (!(a.data[i] == b.data[i])) {
            return false;
        }
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const Result first = Read(data, size);
    PALVEX_FUZZ_CHECK(first.status == 0 || first.status == 0xFFFFFFFFu);
    PALVEX_FUZZ_CHECK(!first.tess.IsNull());
    const Rk3DTessData& tess = *first.tess;
    // Every value kept took at least one byte of the input.
    const std::uint64_t values = std::uint64_t{tess.Coordinates().size} + tess.normals.size +
                                 tess.textureCoordinates.size + tess.wireIndices.size + tess.triangulatedIndices.size;
    PALVEX_FUZZ_CHECK(values <= size);
    PALVEX_FUZZ_CHECK(tess.faceRecords.size <= std::uint64_t{tess.wireIndices.size} + tess.triangulatedIndices.size);
    for (std::uint32_t f = 0; f < tess.faceRecords.size; ++f) {
        const RkFaceTessData& face = tess.faceRecords.data[f];
        PALVEX_FUZZ_CHECK(face.usedEntities == 0 && face.triangulatedSizes.size == 0 && face.wireSizes.size == 0);
    }
    if (first.status == 0) {
        PALVEX_FUZZ_CHECK(tess.Coordinates().size % 3 == 0);
        PALVEX_FUZZ_CHECK(tess.normals.size % 3 == 0);
        PALVEX_FUZZ_CHECK(tess.textureCoordinates.size % 2 == 0);
        PALVEX_FUZZ_CHECK(tess.mustRecalculateNormals <= 1);
    }
    // The counts on an empty tessellation read nothing.
    tess.GetNumberOfTriangles();
    tess.GetNumberOfTriangulatedEntries();

    const Result second = Read(data, size);
    PALVEX_FUZZ_CHECK(second.status == first.status);
    const Rk3DTessData& again = *second.tess;
    PALVEX_FUZZ_CHECK(Same(again.Coordinates(), tess.Coordinates()) && Same(again.normals, tess.normals) &&
                      Same(again.textureCoordinates, tess.textureCoordinates) &&
                      Same(again.wireIndices, tess.wireIndices) &&
                      Same(again.triangulatedIndices, tess.triangulatedIndices));
    PALVEX_FUZZ_CHECK(again.faceRecords.size == tess.faceRecords.size && again.GetFlags() == tess.GetFlags());
    return 0;
}
