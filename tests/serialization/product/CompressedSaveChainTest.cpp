// Compressed data read and saved again, generation after generation, through
// whole PRC files: the meshes of a PRC 173, the faces of a PRC 156 and the
// curve of a PRC 155 decode to what the first read gave, bit for bit, and the
// saves settle at the second.

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <string>
#include <vector>

#include "geometry/RkBrepModel.h"
#include "geometry/RkCurve.h"
#include "geometry/RkRepresentationItem.h"
#include "model/RkModelFile.h"
#include "model/RkPartDefinition.h"
#include "model/RkProductOccurence.h"
#include "support/FileBytes.h"
#include "support/PrcRoundTrip.h"
#include "support/SessionTest.h"
#include "support/TempTree.h"
#include "tessellation/prc/Rk3DTessData.h"
#include "topology/RkBrepData.h"
#include "topology/RkEdge.h"
#include "topology/RkFace.h"
#include "topology/RkWireBody.h"

namespace {

std::string FixturePath(const char* name) { return std::string(PALVEX_TEST_FIXTURES) + "/prc/" + name; }

void CollectItems(const RkProductOccurence& occurrence, std::vector<RkRepresentationItem*>& out) {
    if (const RkPartDefinition* part = occurrence.GetPartDefinition()) {
        for (std::uint32_t i = 0; i < part->RepresentationItems().size; ++i) {
            out.push_back(part->RepresentationItems().data[i].GetPointer());
        }
    }
    for (std::uint32_t i = 0; i < occurrence.Sons().size; ++i) {
        CollectItems(*occurrence.Sons().data[i], out);
    }
}

std::vector<RkRepresentationItem*> Items(RkModelFile& model) {
    std::vector<RkRepresentationItem*> out;
    for (std::uint32_t i = 0; i < model.ProductOccurences().size; ++i) {
        CollectItems(*model.ProductOccurences().data[i], out);
    }
    return out;
}

// What a generation decoded, as the bits of its values.
struct Decoded {
    std::vector<std::uint64_t> values;
    // Items whose data came from a compressed form.
    std::uint32_t compressed = 0;

    void Add(double v) { values.push_back(std::bit_cast<std::uint64_t>(v)); }
    void Add(const Point3& p) {
        Add(p.x);
        Add(p.y);
        Add(p.z);
    }
};

// The points of every mesh.
Decoded MeshPoints(RkModelFile& model) {
    Decoded out;
    for (RkRepresentationItem* item : Items(model)) {
        const RkBaseTessData* mesh = item->BaseTessData();
        if (mesh == nullptr || !mesh->IsOfType(kRk3DTessDataType)) {
            continue;
        }
        out.compressed += (mesh->GetFlags() & RkBaseTessData::kCompressed) != 0 ? 1 : 0;
        const RkgArray<float>& c = static_cast<const Rk3DTessData*>(mesh)->Coordinates();
        for (std::uint32_t i = 0; i < c.size; ++i) {
            out.Add(c.data[i]);
        }
    }
    return out;
}

// Each face's surface at a 3 x 3 grid over its domain, each edge's curve at
// both ends and inside, each curve item's curve likewise over its interval.
Decoded BodyPoints(RkModelFile& model) {
    Decoded out;
    const auto along = [&](const RkgCurve& curve, const Interval& range) {
        for (const double s : {0.0, 0.37, 1.0}) {
            Point3 p;
            EXPECT_EQ(curve.EvaluatePoint(range.min + s * (range.max - range.min), nullptr, 1, p), 0);
            out.Add(p);
        }
    };
    for (RkRepresentationItem* item : Items(model)) {
        if (auto* wire = dynamic_cast<RkCurve*>(item)) {
            const RkgCurve* curve = wire->GetCurve();
            if (curve == nullptr) {
                ADD_FAILURE() << "a curve item without its curve";
                continue;
            }
            const RkSingleWireBody* body = wire->SingleWireBody()->GetPointer();
            out.compressed += body != nullptr && body->GetNoSwapFlag() != 0 ? 1 : 0;
            Interval range;
            along(*curve, wire->GetTrimInterval(range));
            continue;
        }
        auto* brep = dynamic_cast<RkBrepModel*>(item);
        if (brep == nullptr || brep->GetBrepData() == nullptr) {
            continue;
        }
        RkBrepData& body = *brep->GetBrepData();
        out.compressed += body.GetNoSwapFlag() != 0 ? 1 : 0;
        RkBrepData::FaceList faces;
        body.GetFaces(faces, nullptr);
        for (std::uint32_t f = 0; f < faces.size; ++f) {
            const RkgSurface* surface = faces.data[f]->Surface().GetPointer();
            if (surface == nullptr) {
                ADD_FAILURE() << "a face without its surface";
                continue;
            }
            const Box2 d = surface->GetDomain();
            for (const double a : {0.0, 0.3, 1.0}) {
                for (const double b : {0.0, 0.6, 1.0}) {
                    Point3 p[1];
                    const Point2 uv(d.min.x + a * (d.max.x - d.min.x), d.min.y + b * (d.max.y - d.min.y));
                    EXPECT_EQ(surface->Evaluate(uv, 0, nullptr, 1, p), 0);
                    out.Add(p[0]);
                }
            }
        }
        RkgArray<RkgCountedPtr<RkEdge>> edges;
        body.GetEdges(edges);
        for (std::uint32_t e = 0; e < edges.size; ++e) {
            if (const RkgCurve* curve = edges.data[e]->Curve().GetPointer()) {
                along(*curve, curve->GetInterval());
            }
        }
    }
    return out;
}

class CompressedSaveChainTest : public palvex::test::SessionTest {};

struct Chain {
    const char* name;
    const char* fixture;
    // The compressed B-rep option's tolerance; 0 saves without it.
    double brepTolerance;
    // The read of the fixture is the first generation; else (a plain
    // fixture) the read of the first save is.
    bool fixtureIsFirst;
    Decoded (*decode)(RkModelFile&);
    std::uint32_t compressedItems;
};

// Reads the fixture, then saves and reads again five times: every generation
// from the first decodes to the first's values, and from the second save on
// every save is the one before.
void RunChain(const Chain& chain) {
    SCOPED_TRACE(chain.name);
    const palvex::test::TempTree dir;
    palvex::test::BrepCompression option;
    option.tolerance = chain.brepTolerance;
    std::string in = FixturePath(chain.fixture);
    Decoded first;
    std::vector<std::uint8_t> second;
    for (int generation = 0; generation <= 5; ++generation) {
        SCOPED_TRACE(generation);
        RkgCountedPtr<RkModelFile> model(new RkModelFile());
        ASSERT_EQ(palvex::test::LoadPrc(in.c_str(), *model).result, 1u);
        const Decoded decoded = chain.decode(*model);
        if (generation == (chain.fixtureIsFirst ? 0 : 1)) {
            first = decoded;
            ASSERT_FALSE(first.values.empty());
            EXPECT_EQ(first.compressed, chain.compressedItems);
        } else if (generation > 0) {
            EXPECT_EQ(decoded.compressed, first.compressed);
            EXPECT_TRUE(decoded.values == first.values) << "the decoded coordinates moved";
        }
        if (generation == 5) {
            model->ClearProductOccurences();
            break;
        }
        const std::string out = dir.Path("generation" + std::to_string(generation + 1) + ".prc");
        ASSERT_EQ(palvex::test::SavePrc(*model, out.c_str(), nullptr, chain.brepTolerance > 0 ? &option : nullptr),
                  0u);
        model->ClearProductOccurences();
        const std::vector<std::uint8_t> bytes = palvex::test::ReadFileBytes(out);
        if (generation == 1) {
            second = bytes;
        } else if (generation > 1) {
            EXPECT_TRUE(bytes == second) << "save " << generation + 1 << " differs from save 2";
        }
        in = out;
    }
}

}  // namespace

// The two tetrahedra of the committed save, coded afresh at each save from
// their decoded box, moved outward by a step each time.
TEST_F(CompressedSaveChainTest, CompressedMeshesDecodeToTheirFirstReadAtEverySave) {
    RunChain({"assembly_two_parts_compressed.prc", "assembly_two_parts_compressed.prc", 0, true, MeshPoints, 2});
}

TEST_F(CompressedSaveChainTest, CompressedBodiesDecodeToTheirFirstReadAtEverySave) {
    const Chain chains[] = {
        // Read compressed, the bodies stay so without the option.
        {"two patches (156), saved as read", "brep_compressed.prc", 0, true, BodyPoints, 1},
        {"two patches (156), with the option", "brep_compressed.prc", 0.01, true, BodyPoints, 1},
        // The circle's wire body coded at the option's tolerance came back
        // on the context's, and moved by a rounding on its second save.
        {"cube (156) and circle (155)", "cube_and_curve.prc", 0.01, false, BodyPoints, 2},
    };
    for (const Chain& chain : chains) {
        RunChain(chain);
    }
}
