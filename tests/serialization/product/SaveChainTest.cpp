// Saves are a fixed point: every PRC fixture and the models the tests build
// go through five generations of read and save, through the host's read
// entry and through the model file's own read; from the second save on the
// files are byte-equal, and each read decodes the points of every
// tessellation and B-rep body the first read decoded. A model saved twice
// in a row gives files that differ in the file UUID words only.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "geometry/RkBrepModel.h"
#include "geometry/RkRepresentationItem.h"
#include "geometry/RkSet.h"
#include "geometry/RkTransformation3d.h"
#include "model/RkFileStructure.h"
#include "model/RkModelFile.h"
#include "model/RkPartDefinition.h"
#include "model/RkProductOccurence.h"
#include "model/logs/RkReadLogManager.h"
#include "model/options/RkReadParameters.h"
#include "plugins/readers/ReadFileWithReader.h"
#include "rkgeom/surfaces/RkgBSplineSurface.h"
#include "support/BrepSamples.h"
#include "support/FileBytes.h"
#include "support/MarkupModels.h"
#include "support/PrcRoundTrip.h"
#include "support/SessionTest.h"
#include "support/TempTree.h"
#include "tessellation/containers/RkAnyTessData.h"
#include "tessellation/prc/RkBaseTessData.h"
#include "topology/RkBrepData.h"
#include "topology/RkFace.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
constexpr std::uint32_t kGenerations = 5;
// The file UUID in the file header (four words at byte 11).
constexpr std::size_t kFileUuidAt = 11;
constexpr std::size_t kUuidBytes = 16;

// Fixtures damaged on purpose: they must not read, so they have no chain.
const std::set<std::string>& DamagedFixtures() {
    static const std::set<std::string> damaged{"brep_analytic_cut.prc"};
    return damaged;
}

// Reads through the plug-in framework's read entry as the host does (the
// exact B-rep kept), or through the model file's PRC read.
enum class Read { kEntry, kModelFile };

bool ReadInto(Read how, const std::string& path, RkModelFile& model) {
    if (how == Read::kModelFile) {
        const palvex::test::LoadResult loaded = palvex::test::LoadPrc(path.c_str(), model);
        return loaded.result == 1 && loaded.status == 0;
    }
    RkReadParameters parameters;
    parameters.Tessellation.TessellateAfterRead = 0;
    RkReadLogManager log;
    RkFileStructureList structures;
    std::uint32_t readerType = 0;
    std::uint32_t status = 0;
    return ReadFileWithReader(parameters, nullptr, model, log, 0, RkString(path.c_str()), nullptr, 0, false,
                              structures, readerType, status, true, true) == 0 &&
           status == 1;
}

void WriteBytes(const std::string& path, const Bytes& bytes) {
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                static_cast<std::streamsize>(bytes.size()));
}

// The points each representation item decodes, in the order of a walk from
// the roots (a part under several occurrences once): its tessellation's
// coordinates, and for a B-rep body its vertices and the nets of its B-spline
// faces, the form compressed faces read back as.
struct DecodedPoints {
    std::uint32_t items = 0;
    std::vector<float> meshes;
    std::vector<double> bodies;
    bool operator==(const DecodedPoints&) const = default;
};

void AddBody(RkBrepData& body, std::vector<double>& out) {
    for (const Point3& p : palvex::test::VertexPoints(body)) {
        out.insert(out.end(), {p.x, p.y, p.z});
    }
    RkBrepData::FaceList faces;
    body.GetFaces(faces, nullptr);
    for (std::uint32_t f = 0; f < faces.size; ++f) {
        const RkgSurface* surface = faces.data[f]->Surface().GetPointer();
        const auto* net = dynamic_cast<const RkgBSplineSurface*>(surface);
        if (net == nullptr) {
            continue;
        }
        RkgArray<Point3> points;
        RkgArray<double> weights, uKnots, vKnots;
        RkgArray<std::uint32_t> uMultiplicities, vMultiplicities;
        net->GetDefinition(points, weights, uKnots, vKnots, uMultiplicities, vMultiplicities, nullptr, nullptr, nullptr,
                           nullptr);
        for (std::uint32_t i = 0; i < points.size; ++i) {
            out.insert(out.end(), {points.data[i].x, points.data[i].y, points.data[i].z});
        }
    }
}

void AddItem(const RkRepresentationItem& item, DecodedPoints& out) {
    ++out.items;
    if (const RkBaseTessData* mesh = item.BaseTessData()) {
        const RkgArray<float>& coordinates = mesh->Coordinates();
        out.meshes.insert(out.meshes.end(), coordinates.data, coordinates.data + coordinates.size);
    }
    if (const RkAnyTessData* stored = item.GetStoredTessellation().GetPointer()) {
        if (const float* coordinates = stored->GetCoordinates()) {
            out.meshes.insert(out.meshes.end(), coordinates, coordinates + stored->GetNumberOfCoordinates());
        }
    }
    if (const auto* brep = dynamic_cast<const RkBrepModel*>(&item)) {
        if (RkBrepData* body = brep->GetBrepData()) {
            AddBody(*body, out.bodies);
        }
    }
}

DecodedPoints PointsOf(RkModelFile& model) {
    DecodedPoints out;
    std::set<const void*> met;
    std::vector<const RkProductOccurence*> pending;
    const RkProductOccurenceList& roots = model.ProductOccurences();
    for (std::uint32_t i = roots.size; i-- > 0;) {
        pending.push_back(roots.data[i].GetPointer());
    }
    while (!pending.empty()) {
        const RkProductOccurence* occurrence = pending.back();
        pending.pop_back();
        if (occurrence == nullptr || !met.insert(occurrence).second) {
            continue;
        }
        const RkPartDefinition* part = occurrence->GetPartDefinition();
        if (part != nullptr && met.insert(part).second) {
            std::vector<const RkRepresentationItem*> items;
            for (std::uint32_t i = part->RepresentationItems().size; i-- > 0;) {
                items.push_back(part->RepresentationItems().data[i].GetPointer());
            }
            while (!items.empty()) {
                const RkRepresentationItem* item = items.back();
                items.pop_back();
                if (item == nullptr) {
                    continue;
                }
                AddItem(*item, out);
                if (const auto* set = dynamic_cast<const RkSet*>(item)) {
                    for (std::uint32_t i = set->Items().size; i-- > 0;) {
                        items.push_back(set->Items().data[i].GetPointer());
                    }
                }
            }
        }
        for (std::uint32_t i = occurrence->Sons().size; i-- > 0;) {
            pending.push_back(occurrence->Sons().data[i].GetPointer());
        }
    }
    return out;
}

// One part under several occurrences, in two sub-assemblies: five
// occurrences, each son placed apart.
RkgCountedPtr<RkModelFile> SharedPartTree() {
    RkgCountedPtr<RkModelFile> model(new RkModelFile());
    model->SetNameOrDefault(RkString(u"Shared part"));
    const RkgCountedPtr<RkPartDefinition> part =
        palvex::test::SolidPart(palvex::test::UnitCube(), palvex::test::SessionStyle(0.2f, 0.6f, 1.0f, false));
    RkgCountedPtr<RkProductOccurence> root = palvex::test::NamedOccurrence(u"root");
    double x = 0.0;
    for (const char16_t* group : {u"left", u"right"}) {
        RkgCountedPtr<RkProductOccurence> assembly = palvex::test::NamedOccurrence(group);
        for (const char16_t* name : {u"first", u"second"}) {
            RkgCountedPtr<RkProductOccurence> son = palvex::test::NamedOccurrence(name);
            son->SetPartDefinition(part.GetPointer());
            RkgAxis2Placement placed;
            EXPECT_EQ(placed.Initialize(Point3(x, 0, 0), Point3(1, 0, 0), Point3(0, 1, 0), 0), 0);
            son->Location() = new RkCartesianTransformation3d(placed, false, 1.0);
            x += 2.0;
            assembly->AddProductOccurence(son);
        }
        root->AddProductOccurence(assembly);
    }
    model->AddProductOccurence(root.GetPointer(), true);
    return model;
}

// One markup of every family the library writes, on one part: the semantic
// families beside the drawn ones.
RkgCountedPtr<RkModelFile> EveryMarkupFamily() {
    palvex::test::Scene scene = palvex::test::BuildScene();
    RkPartDefinition* part = scene.model->ProductOccurences().data[0]->GetPartDefinition();
    palvex::test::Families families = palvex::test::BuildFamilies();
    for (const RkgCountedPtr<RkMarkup>& markup : families.markups) {
        palvex::test::Annotate(*part, markup.GetPointer());
    }
    return scene.model;
}

struct Source {
    std::string name;
    // A fixture's file name, or empty for a model built here.
    std::string fixture;
    std::function<RkgCountedPtr<RkModelFile>()> build;
    // Every save with the B-reps compressed within this tolerance (mm).
    double compress = 0.0;
};

std::vector<Source> Sources() {
    std::vector<Source> sources;
    const std::filesystem::path folder = std::filesystem::path(PALVEX_TEST_FIXTURES) / "prc";
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        if (entry.is_regular_file() && entry.path().extension() == ".prc") {
            files.push_back(std::filesystem::relative(entry.path(), folder).string());
        }
    }
    std::sort(files.begin(), files.end());
    for (const std::string& file : files) {
        sources.push_back({file, file, nullptr});
    }
    sources.push_back({"cube_and_cylinder", "", [] { return palvex::test::BuildCubeAndCylinder(); }});
    sources.push_back(
        {"cube_and_cylinder_compressed", "", [] { return palvex::test::BuildCubeAndCylinder(); }, 0.01});
    sources.push_back({"shared_part_tree", "", SharedPartTree});
    sources.push_back({"every_markup_family", "", EveryMarkupFamily});
    return sources;
}

struct ChainCase {
    Source source;
    Read read;
};

void PrintTo(const ChainCase& c, std::ostream* out) {
    *out << c.source.name << (c.read == Read::kEntry ? " through the read entry" : " through the model file's read");
}

std::string CaseName(const ::testing::TestParamInfo<ChainCase>& info) {
    std::string name = info.param.source.name + (info.param.read == Read::kEntry ? "_read_entry" : "_model_read");
    for (char& c : name) {
        if (std::isalnum(static_cast<unsigned char>(c)) == 0) {
            c = '_';
        }
    }
    return name;
}

std::vector<ChainCase> ChainCases() {
    std::vector<ChainCase> cases;
    for (const Source& source : Sources()) {
        if (DamagedFixtures().count(source.fixture) == 0) {
            cases.push_back({source, Read::kEntry});
            cases.push_back({source, Read::kModelFile});
        }
    }
    return cases;
}

class SaveChainTest : public palvex::test::SessionTest, public ::testing::WithParamInterface<ChainCase> {
protected:
    // The save of `model`, or nothing after a failed check.
    Bytes Save(RkModelFile& model, const std::string& name) {
        const std::string path = tree.Path(name);
        palvex::test::BrepCompression compression;
        compression.tolerance = GetParam().source.compress;
        const palvex::test::BrepCompression* const asked = compression.tolerance > 0.0 ? &compression : nullptr;
        EXPECT_EQ(palvex::test::SavePrc(model, path.c_str(), nullptr, asked), 0u) << name;
        return palvex::test::ReadFileBytes(path);
    }
    // What `bytes` read back as; null after a failed check.
    RkgCountedPtr<RkModelFile> ReadBack(const Bytes& bytes, const std::string& name) {
        const std::string path = tree.Path(name);
        WriteBytes(path, bytes);
        RkgCountedPtr<RkModelFile> model(new RkModelFile());
        if (!ReadInto(GetParam().read, path, *model)) {
            ADD_FAILURE() << name << " does not read";
            model->ClearProductOccurences();
            return {};
        }
        return model;
    }
    void TearDown() override {
        for (const RkgCountedPtr<RkModelFile>& model : held) {
            model->ClearProductOccurences();
        }
        held.clear();
        SessionTest::TearDown();
    }

    palvex::test::TempTree tree;
    // Every model of the chain lives to the end: a later generation's read
    // must not lean on an earlier one going.
    std::vector<RkgCountedPtr<RkModelFile>> held;
};

TEST_P(SaveChainTest, SavesFromTheSecondOnAreEqualAndEveryReadDecodesTheFirstReadsPoints) {
    const ChainCase& c = GetParam();
    ASSERT_TRUE(tree.IsValid());
    // Generation 0: the fixture as read, or the model as built.
    RkgCountedPtr<RkModelFile> model;
    if (!c.source.fixture.empty()) {
        model = ReadBack(palvex::test::PrcFixtureBytes(c.source.fixture), "source.prc");
    } else {
        model = c.source.build();
    }
    ASSERT_FALSE(model.IsNull());
    held.push_back(model);
    // A read fixture is the first read; a built model's first read is that of
    // its first save.
    std::optional<DecodedPoints> first;
    if (!c.source.fixture.empty()) {
        first = PointsOf(*model);
    }
    std::vector<Bytes> saves;
    for (std::uint32_t g = 1; g <= kGenerations; ++g) {
        SCOPED_TRACE(testing::Message() << "save " << g);
        saves.push_back(Save(*model, "save" + std::to_string(g) + ".prc"));
        ASSERT_FALSE(saves.back().empty());
        model = ReadBack(saves.back(), "read" + std::to_string(g) + ".prc");
        ASSERT_FALSE(model.IsNull());
        held.push_back(model);
        const DecodedPoints points = PointsOf(*model);
        if (!first) {
            first = points;
        }
        EXPECT_TRUE(points == *first) << "the read decodes other points than the first read";
    }
    for (std::uint32_t g = 2; g < kGenerations; ++g) {
        EXPECT_TRUE(saves[g] == saves[1]) << "save " << g + 1 << " (" << saves[g].size()
                                          << " bytes) differs from save 2 (" << saves[1].size() << " bytes)";
    }
    EXPECT_GT(first->items, 0u) << "no representation item to compare";
}

// The file UUID words masked, which a file takes afresh on every save.
Bytes WithoutFileUuid(Bytes bytes) {
    if (bytes.size() >= kFileUuidAt + kUuidBytes) {
        std::memset(bytes.data() + kFileUuidAt, 0, kUuidBytes);
    }
    return bytes;
}

TEST_P(SaveChainTest, AModelSavedTwiceInARowDiffersInTheFileUuidOnly) {
    const ChainCase& c = GetParam();
    ASSERT_TRUE(tree.IsValid());
    RkgCountedPtr<RkModelFile> model = !c.source.fixture.empty()
                                           ? ReadBack(palvex::test::PrcFixtureBytes(c.source.fixture), "source.prc")
                                           : c.source.build();
    ASSERT_FALSE(model.IsNull());
    held.push_back(model);
    const Bytes once = Save(*model, "once.prc");
    const Bytes twice = Save(*model, "twice.prc");
    ASSERT_FALSE(once.empty());
    EXPECT_EQ(once.size(), twice.size());
    EXPECT_TRUE(WithoutFileUuid(once) == WithoutFileUuid(twice));
}

INSTANTIATE_TEST_SUITE_P(Chains, SaveChainTest, ::testing::ValuesIn(ChainCases()), CaseName);

class SaveChainFixturesTest : public palvex::test::SessionTest {};

// A fixture left out of the chains must be one that cannot be read.
TEST_F(SaveChainFixturesTest, TheFixturesLeftOutDoNotRead) {
    for (const std::string& name : DamagedFixtures()) {
        const std::string path = std::string(PALVEX_TEST_FIXTURES) + "/prc/" + name;
        ASSERT_TRUE(std::filesystem::exists(path)) << name;
        for (const Read how : {Read::kEntry, Read::kModelFile}) {
            RkgCountedPtr<RkModelFile> model(new RkModelFile());
            EXPECT_FALSE(ReadInto(how, path, *model)) << name;
            model->ClearProductOccurences();
        }
    }
}

}  // namespace
