// Pins the whole stripe road of B-rep models: a hash of every face's loop
// and fill stripes (point indices, UVs, kinds, edge indices), its triangles
// or strips and the pool's points and normals, on face grids sharing one
// plane and on the builders' closed solids. A change of how the run stores
// its edge records, scratch arrays or objects that alters any index, value
// or the order they come in fails here. Beside it, a run's storage goes back
// once its results do, and results outlive the model that made them.

#include <bit>
#include <cstdint>
#include <functional>

#include <gtest/gtest.h>

#include "geometry/RkBrepModel.h"
#include "rkgeom/core/RkgMemory.h"
#include "support/TopologyBuilders.h"
#include "support/WordHash.h"
#include "tessellation/RkGraphicParameters.h"
#include "tessellation/TessSettings.h"
#include "tessellation/containers/RkArrayOfTessData.h"
#include "tessellation/containers/RkPoolOfPoints.h"
#include "tessellation/containers/RkTriangleStripe.h"
#include "tessellation/stored/RkSolidFaceTessData.h"
#include "topology/RkBrepData.h"

namespace palvex::test {
namespace {

struct Hash : WordHash {
    std::uint64_t words = 0;

    void Add(std::uint64_t word) {
        WordHash::Add(word);
        ++words;
    }
    void AddFloat(float f) { Add(std::bit_cast<std::uint32_t>(f)); }
};

void HashStripes(Hash& hash, const RkgArray<RkArrayOfStripes>& loops) {
    hash.Add(loops.size);
    for (std::uint32_t l = 0; l < loops.size; ++l) {
        const RkgArray<RkgCountedPtr<RkStripe>>& stripes = loops.data[l].stripes;
        hash.Add(stripes.size);
        for (std::uint32_t s = 0; s < stripes.size; ++s) {
            const RkStripe* stripe = stripes.data[s].GetPointer();
            if (stripe == nullptr) {
                hash.Add(0xDEAD);
                continue;
            }
            hash.Add(stripe->kind);
            hash.Add(static_cast<std::uint32_t>(stripe->edgeIndex));
            hash.Add(stripe->pointIndices.size);
            for (std::uint32_t k = 0; k < stripe->pointIndices.size; ++k) {
                hash.Add(stripe->pointIndices.data[k]);
            }
            for (const RkgArray<UVFloatPair>* uvs : {&stripe->uvs, &stripe->startUVs, &stripe->endUVs}) {
                hash.Add(uvs->size);
                for (std::uint32_t k = 0; k < uvs->size; ++k) {
                    hash.AddFloat(uvs->data[k].u);
                    hash.AddFloat(uvs->data[k].v);
                }
            }
        }
    }
}

void HashFace(Hash& hash, const RkSolidFaceTessData& face) {
    HashStripes(hash, face.loopStripes);
    HashStripes(hash, face.fillStripes);
    HashStripes(hash, face.auxStripes1);
    HashStripes(hash, face.auxStripes2);
    hash.Add(face.orientation);
    hash.Add(face.triangles.size);
    for (std::uint32_t t = 0; t < face.triangles.size; ++t) {
        for (const PointNormalIndex& corner : face.triangles.data[t].corners) {
            hash.Add(corner.point);
            hash.Add(corner.normal);
        }
    }
    hash.Add(face.triangleStrips.size);
    for (std::uint32_t s = 0; s < face.triangleStrips.size; ++s) {
        const RkgArray<PointNormalIndex>& indices = face.triangleStrips.data[s].Indices;
        hash.Add(indices.size);
        for (std::uint32_t k = 0; k < indices.size; ++k) {
            hash.Add(indices.data[k].point);
            hash.Add(indices.data[k].normal);
        }
    }
}

// Every face of the model through the stripe road, then triangulated on its
// surface with the output kind given (0 keeps the face data's own).
RkgCountedPtr<RkArrayOfTessData> RunOf(RkBrepModel& model, std::uint8_t outputKind) {
    RkGraphicParameters parameters;
    parameters.ChordHeight = 0.01;
    parameters.Angle = 40.0;
    parameters.Options = RkGraphicParameters::kFirstPass | RkGraphicParameters::kSecondPass;
    EXPECT_EQ(model.GetTessellation(parameters), 0u);
    if (parameters.Results.IsNull()) {
        return {};
    }
    RkgArray<RkFace*> faces;
    static_cast<const RkBrepData*>(model.GetBrepData())->GetFaces(faces, nullptr);
    const RkArrayOfTessData& results = *parameters.Results;
    EXPECT_EQ(results.Items.size, faces.size);
    for (std::uint32_t i = 0; i < results.Items.size && i < faces.size; ++i) {
        RkTessData* item = results.Items.data[i].GetPointer();
        if (item == nullptr || !item->IsOfType(kRkSolidFaceTessDataType)) {
            continue;
        }
        auto* face = static_cast<RkSolidFaceTessData*>(item);
        if (outputKind != 0) {
            face->outputKind = outputKind;
        }
        EXPECT_EQ(face->Triangulate(faces.data[i]->Surface().GetPointer(), 0), 0u) << "face " << i;
    }
    return parameters.Results;
}

Hash HashOf(const RkArrayOfTessData* run) {
    Hash hash;
    if (run == nullptr) {
        return hash;
    }
    const RkArrayOfTessData& results = *run;
    for (std::uint32_t i = 0; i < results.Items.size; ++i) {
        const RkTessData* item = results.Items.data[i].GetPointer();
        if (item == nullptr || !item->IsOfType(kRkSolidFaceTessDataType)) {
            hash.Add(0xFACE);
            continue;
        }
        HashFace(hash, *static_cast<const RkSolidFaceTessData*>(item));
    }
    const RkPoolOfPoints& pool = *results.PoolOfPoints;
    hash.Add(pool.Coordinates.size);
    for (std::uint32_t k = 0; k < pool.Coordinates.size; ++k) {
        hash.AddFloat(pool.Coordinates.data[k]);
    }
    // The road's pool keeps normals beside its points.
    const auto* normals = dynamic_cast<const RkNormalizedPoolOfPoints*>(&pool);
    EXPECT_NE(normals, nullptr);
    if (normals != nullptr) {
        hash.Add(normals->NormalCoordinates.size);
        for (std::uint32_t k = 0; k < normals->NormalCoordinates.size; ++k) {
            hash.AddFloat(normals->NormalCoordinates.data[k]);
        }
    }
    return hash;
}

RkgCountedPtr<RkBrepModel> ModelOf(const SolidFixture& solid) {
    RkBrepModel* model = nullptr;
    EXPECT_EQ(RkBrepModel::CreateFromBrepData(solid.data.GetPointer(), 0, model), 0u);
    return RkgCountedPtr<RkBrepModel>(model);
}

struct Case {
    const char* name;
    std::function<SolidFixture()> make;
    std::uint8_t outputKind;
    std::uint64_t hash;
    std::uint64_t words;
};

TEST(StripeTessellationHash, EveryFaceOfGridsAndSolidsIsPinned) {
    const Case cases[] = {
        {"grid 1", [] { return SquareGrid(1); }, 0, 0x7abf6d3f44787073ull, 94},
        {"grid 10", [] { return SquareGrid(10); }, 0, 0xa5880d027c484ae8ull, 8365},
        {"grid 10 strips", [] { return SquareGrid(10); }, FaceOutputStripsWithNormals, 0xc3141daa30aa9fdbull, 8065},
        {"grid 32", [] { return SquareGrid(32); }, 0, 0xd307342636a2682dull, 85189},
        {"grid 100", [] { return SquareGrid(100); }, 0, 0xf68c04353c492e8aull, 830605},
        // Shared patch edges keep only the samples their bands need; the
        // outer edges, of one face each, their full sag.
        {"patch grid 6", [] { return SquareGrid(6, true); }, 0, 0x6ab6997a10a09de2ull, 42155},
        {"cube", [] { return UnitCube(); }, 0, 0xb3e7fbf987b91851ull, 506},
        {"cube with UV curves", [] { return UnitCube(true); }, 0, 0x1ac97b5c50dcff11ull, 554},
        {"cube strips", [] { return UnitCube(); }, FaceOutputStripsWithNormals, 0x88add8149a027061ull, 488},
        // Rims in the equal steps their chord height needs.
        {"cylinder", [] { return ClosedCylinder(); }, 0, 0x5dba89e94409ae2bull, 1304},
        {"sphere", [] { return UnitSphere(); }, 0, 0x607e6444074eae66ull, 10610},
        {"torus", [] { return Torus(2.0, 0.5); }, 0, 0x847ff4b78774ddd1ull, 26639},
        {"torus strips", [] { return Torus(2.0, 0.5); }, FaceOutputStripsWithNormals, 0xa23ecf61e60ace89ull, 20335},
    };
    for (const Case& c : cases) {
        SetTessGranularity(0.0);
        const SolidFixture solid = c.make();
        const RkgCountedPtr<RkBrepModel> model = ModelOf(solid);
        ASSERT_FALSE(model.IsNull()) << c.name;
        const Hash first = HashOf(RunOf(*model, c.outputKind).GetPointer());
        // A second request on the same model starts from nothing again.
        const Hash second = HashOf(RunOf(*model, c.outputKind).GetPointer());
        EXPECT_EQ(first.value, second.value) << c.name;
        EXPECT_EQ(first.value, c.hash) << c.name;
        EXPECT_EQ(first.words, c.words) << c.name;
    }
}

// The run's objects and edge records are cut from arenas: the results stay
// whole once the model and its edge records are gone, and every chunk of
// the run goes back once the results go too (where arenas are served; the
// sanitizer builds watch the same blocks on the heap instead).
TEST(StripeTessellationHash, ResultsOutliveTheModelAndTheirStorageGoesBack) {
    SetTessGranularity(0.0);
    const std::uint64_t chunksBefore = palvex::detail::ObjectArenaChunksInUse();
    RkgCountedPtr<RkArrayOfTessData> results;
    {
        const SolidFixture solid = SquareGrid(40);
        const RkgCountedPtr<RkBrepModel> model = ModelOf(solid);
        ASSERT_FALSE(model.IsNull());
        results = RunOf(*model, 0);
        ASSERT_FALSE(results.IsNull());
        if (palvex::detail::ObjectArenasServed()) {
            EXPECT_GT(palvex::detail::ObjectArenaChunksInUse(), chunksBefore) << "the run cut from no arena";
        }
    }
    const Hash kept = HashOf(results.GetPointer());
    const SolidFixture again = SquareGrid(40);
    const RkgCountedPtr<RkBrepModel> model = ModelOf(again);
    ASSERT_FALSE(model.IsNull());
    EXPECT_EQ(kept.value, HashOf(RunOf(*model, 0).GetPointer()).value) << "results read after their model went";
    EXPECT_GT(kept.words, 40u * 40u);
    results = RkgCountedPtr<RkArrayOfTessData>();
    EXPECT_EQ(palvex::detail::ObjectArenaChunksInUse(), chunksBefore);
}

}  // namespace
}  // namespace palvex::test
