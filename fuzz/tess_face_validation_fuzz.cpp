// Seeds: fuzz/corpus/tess_face_validation
// A 3D tessellation as a reader leaves it (arrays, face records, size words
// and entries of any values), validated as after reading. Validation answers
// true only when it mended nothing and the point and normal counts (and
// the texture coordinate count, when a face has texture entries) are whole;
// with the normal entries present every face it keeps names only points,
// normals and texture pairs the arrays hold, its fan and strip groups
// have their words, its colours their size and its wires their entries; a
// second validation changes nothing and finds nothing but the counts. The
// queries, the entity outlines, the neighbour wires and the point merge then
// stay inside the arrays (a merge refused changes nothing).
#include <cstdint>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "tessellation/prc/FaceTessLayout.h"
#include "tessellation/prc/Rk3DTessData.h"
#include "tessellation/prc/RkTessDataIteratorEntitiesBounds.h"
#include "tessellation/stored/RkTessConversionBuffer.h"

namespace {

using Bytes = palvex::fuzz::InputBytes;

// Mostly small values (indices that may well be valid), now and then any.
std::uint32_t Index(Bytes& in) {
    const std::uint8_t b = in.Byte();
    return b == 0xFF ? in.Long() : b;
}

void FillFloats(RkgArray<float>& array, std::uint32_t count, Bytes& in) {
    for (std::uint32_t i = 0; i < count; ++i) {
        array.Append(static_cast<float>(in.Byte() % 4));
    }
}

RkFaceTessData ReadFace(Bytes& in) {
    RkFaceTessData face;
    face.usedEntities = in.Word();
    face.startTriangulated = Index(in);
    face.textureIndexCount = in.Byte() % 4;
    const std::uint32_t words = in.Byte() % 9;
    for (std::uint32_t w = 0; w < words; ++w) {
        const std::uint8_t b = in.Byte();
        face.triangulatedSizes.Append(b == 0xFF ? in.Long() : ((b & 0x40u) << 24 | (b & 0x3Fu)));
    }
    const std::uint32_t colours = in.Byte() % 40;
    for (std::uint32_t c = 0; c < colours; ++c) {
        face.vertexColors.Append(in.Byte());
    }
    face.startWire = in.Byte() % 16;
    const std::uint32_t wires = in.Byte() % 4;
    for (std::uint32_t w = 0; w < wires; ++w) {
        face.wireSizes.Append(in.Word());
    }
    return face;
}

bool Names(std::uint64_t value, std::uint64_t floats, std::uint32_t step) {
    return value % step == 0 && value + step - 1 < floats;
}

// Every entry of every face inside the arrays, as validation promises.
void CheckFacesInside(Rk3DTessData& tess) {
    using palvex::detail::FaceTessEntry;
    const RkgArray<std::uint32_t>& indices = tess.triangulatedIndices;
    for (std::uint32_t f = 0; f < tess.faceRecords.size; ++f) {
        const RkFaceTessData& face = tess.faceRecords.data[f];
        palvex::detail::WalkFaceTessLayout(face, [&](const palvex::detail::FaceTessRun& run) {
            PALVEX_FUZZ_CHECK(!palvex::detail::IsFaceTessRunPastTheWords(face, run));
            return true;
        });
        palvex::detail::WalkFaceTessEntries(face, [&](const palvex::detail::FaceTessRun&, std::uint32_t,
                                                      std::uint32_t, FaceTessEntry what, std::uint64_t entry) {
            const std::uint64_t at = std::uint64_t{face.startTriangulated} + entry;
            PALVEX_FUZZ_CHECK(at < indices.size);
            const std::uint32_t v = indices.data[at];
            switch (what) {
                case FaceTessEntry::Normal: PALVEX_FUZZ_CHECK(Names(v, tess.normals.size, 3)); break;
                case FaceTessEntry::Texture: PALVEX_FUZZ_CHECK(Names(v, tess.textureCoordinates.size, 2)); break;
                case FaceTessEntry::Point: PALVEX_FUZZ_CHECK(Names(v, tess.Coordinates().size, 3)); break;
            }
            return true;
        });
        if (face.vertexColors.size >= 2) {
            const std::uint64_t c = (face.vertexColors.data[0] & 1u) != 0 ? 4 : 3;
            const std::uint64_t v = palvex::detail::CountFaceTessLayout(face).vertexOccurrences;
            PALVEX_FUZZ_CHECK(face.vertexColors.size == 1 + v * c);
        }
        std::uint64_t wireEnd = face.startWire;
        for (std::uint32_t w = 0; w < face.wireSizes.size; ++w) {
            wireEnd += face.wireSizes.data[w] & FaceTessWireSizeMask;
        }
        PALVEX_FUZZ_CHECK(face.wireSizes.size == 0 || wireEnd <= tess.wireIndices.size);
    }
    for (std::uint32_t i = 0; i < tess.wireIndices.size; ++i) {
        PALVEX_FUZZ_CHECK(Names(tess.wireIndices.data[i], tess.Coordinates().size, 3));
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Bytes in(data, size);
    const std::uint8_t mode = in.Byte();
    const bool normalsOmitted = (mode & 1) != 0;
    RkgCountedPtr<Rk3DTessData> tess(new Rk3DTessData);
    FillFloats(tess->Coordinates(), in.Byte() % 64, in);
    FillFloats(tess->normals, in.Byte() % 64, in);
    FillFloats(tess->textureCoordinates, in.Byte() % 32, in);
    const std::uint32_t wires = in.Byte() % 32;
    for (std::uint32_t i = 0; i < wires; ++i) {
        tess->wireIndices.Append(Index(in));
    }
    RkgArray<std::uint32_t> indices;
    const std::uint32_t entries = in.Byte();
    for (std::uint32_t i = 0; i < entries; ++i) {
        indices.Append(Index(in));
    }
    const std::uint32_t faces = in.Byte() % 9;
    for (std::uint32_t f = 0; f < faces; ++f) {
        tess->faceRecords.Append(ReadFace(in));
    }

    const std::vector<std::uint32_t> read(indices.data, indices.data + indices.size);
    const std::uint32_t wiresRead = tess->wireIndices.size;
    std::string problem;
    const bool whole = tess->ValidateIndices(indices, normalsOmitted, &problem);
    PALVEX_FUZZ_CHECK(whole == problem.empty());
    if (whole) {
        PALVEX_FUZZ_CHECK(tess->wireIndices.size == wiresRead);
        for (std::uint32_t i = 0; i < indices.size; ++i) {
            PALVEX_FUZZ_CHECK(indices.data[i] == read[i]);
        }
    }
    if (normalsOmitted) {
        // The shortened entries say nothing about the full layout's; what
        // is left must still count without reading anything.
        tess->GetNumberOfTriangles();
        tess->GetNumberOfTriangulatedEntries();
        return 0;
    }
    tess->triangulatedIndices = indices;
    CheckFacesInside(*tess);

    // Validated once, nothing more to mend.
    RkgArray<std::uint32_t> again = tess->triangulatedIndices;
    std::vector<std::uint16_t> kinds;
    for (std::uint32_t f = 0; f < tess->faceRecords.size; ++f) {
        kinds.push_back(tess->faceRecords.data[f].usedEntities);
    }
    // Without a session every texture is of the default dimension 2; its
    // count matters once a face kept texture entries.
    bool textured = false;
    for (std::uint32_t f = 0; f < tess->faceRecords.size; ++f) {
        palvex::detail::WalkFaceTessEntries(
            tess->faceRecords.data[f], [&](const palvex::detail::FaceTessRun&, std::uint32_t, std::uint32_t,
                                           palvex::detail::FaceTessEntry what, std::uint64_t) {
                textured = textured || what == palvex::detail::FaceTessEntry::Texture;
                return true;
            });
    }
    const bool countsWhole = tess->Coordinates().size % 3 == 0 && tess->normals.size % 3 == 0 &&
                             (!textured || tess->textureCoordinates.size % 2 == 0);
    PALVEX_FUZZ_CHECK(tess->ValidateIndices(again, false) == countsWhole);
    for (std::uint32_t i = 0; i < again.size; ++i) {
        PALVEX_FUZZ_CHECK(again.data[i] == tess->triangulatedIndices.data[i]);
    }
    for (std::uint32_t f = 0; f < tess->faceRecords.size; ++f) {
        PALVEX_FUZZ_CHECK(tess->faceRecords.data[f].usedEntities == kinds[f]);
    }

    std::uint32_t* const base = tess->triangulatedIndices.data;
    for (std::uint32_t f = 0; f < tess->faceRecords.size; ++f) {
        const RkFaceTessData& face = tess->faceRecords.data[f];
        const std::uint32_t count = face.GetNumberOfTriangulatedEntities();
        for (std::uint32_t n = 0; n <= count && n < 4096; ++n) {
            std::uint32_t* start = nullptr;
            std::uint32_t vertices = 0;
            std::uint8_t single = 0;
            std::uint16_t kind = 0;
            LocateFaceTessEntity(face, base, static_cast<std::int32_t>(n), start, vertices, single, kind);
            PALVEX_FUZZ_CHECK((kind == 0) == (n == count));
            if (kind != 0 && vertices != 0 && base != nullptr) {
                PALVEX_FUZZ_CHECK(start >= base && start < base + tess->triangulatedIndices.size);
            }
            face.GetEntityTriangleCount(n);
        }
    }
    // Every entity's outline names whole points.
    for (std::uint32_t f = 0; f < tess->faceRecords.size; ++f) {
        RkTessDataIteratorEntitiesBounds outlines(tess->faceRecords.data[f], *tess, RkTessDataIterator::kNoStyle, 0);
        RkgArray<std::uint32_t> ring;
        for (std::uint32_t n = 0; n < 4096 && outlines.GetNext(ring) == 0; ++n) {
            for (std::uint32_t i = 0; i < ring.size; ++i) {
                PALVEX_FUZZ_CHECK(Names(ring.data[i], tess->Coordinates().size, 3));
            }
        }
    }
    // Fresh wires from the borders between faces: every wire it makes
    // lies in the wire indices and names whole points (checked below).
    if ((mode & 4) != 0) {
        tess->wireIndices.Clear();
        for (std::uint32_t f = 0; f < tess->faceRecords.size; ++f) {
            tess->faceRecords.data[f].wireSizes.Clear();
            tess->faceRecords.data[f].startWire = 0;
        }
        RkTessConversionBuffer table;
        for (std::uint32_t f = 0; f < tess->faceRecords.size; ++f) {
            PALVEX_FUZZ_CHECK(tess->faceRecords.data[f].CollectBorderEdges(*tess, f, table) == 0);
        }
        for (std::uint32_t f = 0; f < tess->faceRecords.size; ++f) {
            PALVEX_FUZZ_CHECK(tess->faceRecords.data[f].BuildNeighbourWires(*tess, f, table) == 0);
        }
        CheckFacesInside(*tess);
    }
    double length = 0.0;
    bool degenerate = false;
    if (tess->GetMinimumEdgeLength(length, degenerate)) {
        PALVEX_FUZZ_CHECK(length > 0.0);
    }
    // Faces of a damaged file may share entries: then the merge is refused
    // and changes nothing.
    const std::uint32_t triangles = tess->GetNumberOfTriangles();
    const std::vector<float> points(tess->Coordinates().data, tess->Coordinates().data + tess->Coordinates().size);
    const std::vector<std::uint32_t> before(tess->triangulatedIndices.data,
                                            tess->triangulatedIndices.data + tess->triangulatedIndices.size);
    const std::int32_t merged = tess->MergePoints(static_cast<float>(mode >> 1) / 64.0f, (mode & 2) != 0);
    PALVEX_FUZZ_CHECK(merged == 0 || merged == -1);
    PALVEX_FUZZ_CHECK(tess->GetNumberOfTriangles() == triangles);
    if (merged == -1) {
        PALVEX_FUZZ_CHECK(tess->Coordinates().size == points.size());
        for (std::uint32_t i = 0; i < tess->Coordinates().size; ++i) {
            PALVEX_FUZZ_CHECK(tess->Coordinates().data[i] == points[i]);
        }
        for (std::uint32_t i = 0; i < tess->triangulatedIndices.size; ++i) {
            PALVEX_FUZZ_CHECK(tess->triangulatedIndices.data[i] == before[i]);
        }
    }
    CheckFacesInside(*tess);
    return 0;
}
