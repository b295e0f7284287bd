// The first whole model through a PRC file and back: "Cube and cylinder",
// saved, checked for its file shape, saved again with the same bytes, and
// reloaded with its tree, placement, topology, geometry and styles; then the
// fixture files through the same load.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "serialization/SerializationTestSupport.h"
#include "model/options/RkInfoFastCheck.h"
#include "streaming/RkPrcFastCheck.h"
#include "support/PrcModelFileStreams.h"
#include "support/PrcRoundTrip.h"
#include "support/SessionTest.h"
#include "topology/RkBrepData.h"
#include "topology/RkConnex.h"
#include "topology/RkVertex.h"
#include "geometry/RkCurve.h"
#include "geometry/RkTransformation3d.h"
#include "geometry/RkPoint.h"
#include "rkgeom/surfaces/RkgBSplineSurface.h"
#include "rkgeom/curves/RkgConic.h"
#include "topology/RkWireBody.h"
#include "support/WriterLayoutSurfaces.h"
#include "rkgeom/stream/RkgDeserialization.h"
#include "support/FileBytes.h"
#include "support/PrcGeometryPatch.h"
#include "support/TempTree.h"

namespace {

using palvex::test::PrcHeaderWords;

// Key under which a load that keeps bit arrays leaves them as additional data on what it read,
// from the model file down to the representation items.
constexpr std::uint32_t kBitArrayKey = 10152;



// The item's line style from the session tables: its colour, and the
// diffuse colour of its material when it has one.
struct ResolvedStyle {
    bool material = false;
    // No colour has a component of -1, so an item whose style cannot be resolved fails the
    // comparison in ExpectStyle instead of passing for black.
    float rgb[3] = {-1, -1, -1};
};

// An item stores only an index into the session's line styles. The result is therefore meaningful
// only while the session that holds the item's styles is current.
ResolvedStyle ResolveStyle(const RkRepresentationItem& item) {
    ResolvedStyle out;
    const RkSpecificBaseData* base = item.GetSpecificBaseData();
    if (base == nullptr) {
        return out;
    }
    const RkCategory1LineStyles& styles = palvex::detail::RequireSession().LineStyles();
    const std::uint16_t index = base->GetLineStyleIndex();
    // An index past the table counts as no style: the caller gets the -1 colour and no table entry
    // is touched.
    if (index >= styles.Count()) {
        return out;
    }
    const RkCategory1LineStyle& style = styles.Styles().data[index];
    out.material = style.IsLineMaterial();
    if (out.material) {
        RkgCountedPtr<RkMaterial> material;
        style.GetLineMaterial(material);
        // A style may be marked as a material and yet hand back none. The flag then stays true
        // while the colour remains at -1.
        if (material) {
            material->DiffuseColor(out.rgb);
        }
    } else {
        RkRgbColor colour;
        style.GetRgbColor(colour);
        out.rgb[0] = colour.red;
        out.rgb[1] = colour.green;
        out.rgb[2] = colour.blue;
    }
    return out;
}

void ExpectStyle(const RkRepresentationItem& item, bool material, float r, float g, float b) {
    const ResolvedStyle style = ResolveStyle(item);
    EXPECT_EQ(style.material, material);
    EXPECT_FLOAT_EQ(style.rgb[0], r);
    EXPECT_FLOAT_EQ(style.rgb[1], g);
    EXPECT_FLOAT_EQ(style.rgb[2], b);
}

// Answers null both for an index past the end and for an item of another kind, so callers assert
// on the result before they use it.
RkBrepModel* ItemBrep(RkPartDefinition& part, std::uint32_t i) {
    if (i >= part.RepresentationItems().size) {
        return nullptr;
    }
    return dynamic_cast<RkBrepModel*>(part.RepresentationItems().data[i].GetPointer());
}

// Points of each surface at a few (u, v) of its domain.
std::vector<Point3> SurfacePoints(RkBrepData& data) {
    // These are raw pointers into the B-rep data, which must stay alive while they are used.
    RkgArray<RkgSurface*> surfaces;
    data.GetSurfaces(surfaces);
    std::vector<Point3> points;
    for (std::uint32_t i = 0; i < surfaces.size; ++i) {
        const Box2 domain = surfaces.data[i]->GetDomain();
        for (double f : {0.0, 0.3, 0.8}) {
            Point3 grid[1];
            // v runs against u: f = 0.3 samples 30 percent along u and 70 percent along v, and f =
            // 0 takes the lowest u with the highest v. The unequal fractions help to reveal a
            // surface whose parameters were swapped.
            const Point2 uv(domain.min.x + f * (domain.max.x - domain.min.x),
                            domain.min.y + (1.0 - f) * (domain.max.y - domain.min.y));
            EXPECT_EQ(surfaces.data[i]->Evaluate(uv, 0, nullptr, 1, grid), 0) << i;
            points.push_back(grid[0]);
        }
    }
    return points;
}

// Kind and points at a few parameters of each 3D and UV curve.
std::vector<Point3> CurvePoints(RkBrepData& data, std::vector<std::uint32_t>& kinds) {
    RkgArray<RkgCurve*> curves;
    data.GetCurves(curves);
    std::vector<Point3> points;
    for (std::uint32_t i = 0; i < curves.size; ++i) {
        // The kinds are appended to the caller's vector, which is not cleared, so it has to be
        // empty on entry. The position matches the curve's place in GetCurves.
        kinds.push_back(curves.data[i]->GetPRCType());
        const Interval range = curves.data[i]->GetInterval();
        // Both ends of the interval are sampled, so a curve trimmed differently after reading
        // shows up even if its shape is right.
        for (double f : {0.0, 0.4, 1.0}) {
            Point3 point;
            EXPECT_EQ(curves.data[i]->EvaluatePoint(range.min + f * (range.max - range.min), nullptr, 1, point), 0);
            points.push_back(point);
        }
    }
    return points;
}

// Keeps the order of GetSurfaces. Comparing two results therefore checks the order of the surfaces
// as well as their types.
std::vector<std::uint32_t> SurfaceKinds(RkBrepData& data) {
    RkgArray<RkgSurface*> surfaces;
    data.GetSurfaces(surfaces);
    std::vector<std::uint32_t> kinds;
    for (std::uint32_t i = 0; i < surfaces.size; ++i) {
        kinds.push_back(surfaces.data[i]->GetPRCType());
    }
    return kinds;
}

void ExpectSamePoints(const std::vector<Point3>& written, const std::vector<Point3>& read) {
    // A differing count leaves only this helper, before any index can run past the shorter list;
    // the calling test is marked failed but continues.
    ASSERT_EQ(written.size(), read.size());
    for (std::size_t i = 0; i < written.size(); ++i) {
        EXPECT_NEAR(written[i].x, read[i].x, 1e-12) << i;
        EXPECT_NEAR(written[i].y, read[i].y, 1e-12) << i;
        EXPECT_NEAR(written[i].z, read[i].z, 1e-12) << i;
    }
}

// Shares the saving of the standard model and the list of files to delete. A test that writes a
// file without Saved must add its path to `paths` itself, or the file remains after the run.
class PrcModelFileMilestoneTest : public palvex::test::SessionTest {
protected:
    // Builds a new model on each call, so two calls compare two independent models and not two
    // saves of one object. The empty temporary file is created first to obtain the path, which the
    // save then writes to.
    std::string Saved(const char* name) {
        const std::string path = WriteTempFile(name, {});
        RkgCountedPtr<RkModelFile> model = palvex::test::BuildCubeAndCylinder();
        EXPECT_EQ(palvex::test::SavePrc(*model, path.c_str()), 0u);
        paths.push_back(path);
        return path;
    }
    // Runs after a failed assertion too, so the files are removed whatever the outcome. A path
    // that no longer exists does no harm, as the result of remove is ignored.
    void TearDown() override {
        for (const std::string& path : paths) {
            std::remove(path.c_str());
        }
        SessionTest::TearDown();
    }
    std::vector<std::string> paths;
};

TEST_F(PrcModelFileMilestoneTest, TheCubeAndCylinderFileHasOneFileStructureAndSavesTheSameTwice) {
    // Holds the write time still while it is in scope and must cover both saves; otherwise the
    // time stored in the files could make equal models differ.
    PinnedWriteClock clock;
    const std::string path = Saved("milestone-a.prc");
    const std::vector<std::uint8_t> bytes = palvex::test::ReadFileBytes(path);
    // The header words are read up to and including the four-byte count at kCountAt, so a shorter
    // file has to stop the test here.
    ASSERT_GT(bytes.size(), PrcHeaderWords::kCountAt + 4);
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 3), "PRC");
    // The two version words directly follow the three signature letters: the minimal version at
    // byte 3 and, four bytes on, the second at byte 7.
    EXPECT_EQ(WordAt(bytes, 3), 7094u);
    EXPECT_EQ(WordAt(bytes, 7), 8227u);
    const PrcHeaderWords header(bytes);
    ASSERT_EQ(header.count, 1u);
    ASSERT_EQ(header.offsets[0].size(), 6u);
    // Equal neighbours are accepted, so a section may take no bytes; an offset that goes backwards
    // is not.
    for (std::size_t k = 1; k < 6; ++k) {
        EXPECT_LE(header.offsets[0][k - 1], header.offsets[0][k]) << k;
    }
    EXPECT_LT(header.start, header.end);
    // The header's end must be the size of the file, so nothing may follow the model-file data.
    EXPECT_EQ(header.end, bytes.size());
    RkInfoFastCheck check(RkString(path.c_str()));
    RkSerializationFileInfo info;
    EXPECT_EQ(PrcFastCheck(&check, &info), 0);

    // The second file comes from a new model in the same session under another name. Equal bytes
    // mean that neither the name nor anything the first save left in the session reaches the file.
    EXPECT_EQ(palvex::test::ReadFileBytes(Saved("milestone-b.prc")), bytes);
}

TEST_F(PrcModelFileMilestoneTest, TheCubeAndCylinderComeBackWithTheirTreeAndPlacement) {
    const std::string path = Saved("milestone-c.prc");
    RkgCountedPtr<RkModelFile> back(new RkModelFile());
    const palvex::test::LoadResult loaded = palvex::test::LoadPrc(path.c_str(), *back);
    ASSERT_EQ(loaded.result, 1u);
    EXPECT_EQ(loaded.status, 0u);
    EXPECT_EQ(RkString(back->ModelName()).Compare(u"Cube and cylinder"), 0);
    ASSERT_NE(back->GetModellerInformation(), nullptr);
    ASSERT_EQ(back->ProductOccurences().size, 1u);
    EXPECT_EQ(back->FlaggedRootPositions().size, 1u);
    RkProductOccurence& assembly = *back->ProductOccurences().data[0];
    EXPECT_EQ(RkString(assembly.GetName()).Compare(u"assembly"), 0);
    ASSERT_EQ(assembly.Sons().size, 2u);
    const char16_t* names[] = {u"cube", u"cylinder"};
    // Six faces for the cube; for the cylinder its side and two caps.
    const std::uint32_t faces[] = {6, 3};
    for (std::uint32_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        RkProductOccurence& son = *assembly.Sons().data[i];
        EXPECT_EQ(RkString(son.GetName()).Compare(names[i]), 0);
        RkPartDefinition* part = son.GetPartDefinition();
        ASSERT_NE(part, nullptr);
        ASSERT_EQ(part->RepresentationItems().size, 1u);
        auto* brep = dynamic_cast<RkBrepModel*>(part->RepresentationItems().data[0].GetPointer());
        ASSERT_NE(brep, nullptr);
        EXPECT_EQ(brep->FaceCount(), faces[i]);
    }
    RkProductOccurence& cylinder = *assembly.Sons().data[1];
    ASSERT_NE(cylinder.Location().Get(), nullptr);
    // Transforming the origin leaves just the translation, so the result is the cylinder's
    // position in the assembly, (5, 0, 0).
    double origin[3] = {0, 0, 0};
    cylinder.Location()->TransformPoint(origin, true);
    EXPECT_NEAR(origin[0], 5.0, 1e-12);
    EXPECT_NEAR(origin[1], 0.0, 1e-12);
    EXPECT_NEAR(origin[2], 0.0, 1e-12);
    back->ClearProductOccurences();
}

// Checks the reloaded model in two ways: counts, vertices and styles against a fixed table, and
// surfaces and curves against the model that was saved. The table also catches a mistake that the
// written and the read model would share.
TEST_F(PrcModelFileMilestoneTest, TheReloadedBrepsHaveTheWrittenTopologyGeometryAndStyles) {
    const std::string path = WriteTempFile("milestone-d.prc", {});
    paths.push_back(path);
    RkgCountedPtr<RkModelFile> written = palvex::test::BuildCubeAndCylinder();
    ASSERT_EQ(palvex::test::SavePrc(*written, path.c_str()), 0u);
    RkgCountedPtr<RkModelFile> back(new RkModelFile());
    ASSERT_EQ(palvex::test::LoadPrc(path.c_str(), *back).result, 1u);
    ASSERT_EQ(back->ProductOccurences().size, 1u);
    ASSERT_EQ(back->ProductOccurences().data[0]->Sons().size, 2u);
    struct Row {
        const char* name;
        std::uint32_t faces, edges, coedges;
        std::vector<Point3> vertices;
        bool material;
        float rgb[3];
    };
    std::vector<Point3> corners;
    for (int k = 0; k < 8; ++k) {
        // The three lowest bits of k are the coordinates: k = 5 is binary 101 and gives (1, 0, 1).
        // The eight values cover the corners of the unit cube once each.
        corners.push_back(Point3(k & 1, (k >> 1) & 1, (k >> 2) & 1));
    }
    // Each edge is used twice, so the coedges are double the edges: 24 for the cube's 12. The
    // cylinder has two circles and one seam, used 6 times in all, and its two vertices are the
    // ends of the seam.
    const Row rows[] = {
        {"cube", 6, 12, 24, corners, false, {1, 0, 0}},
        {"cylinder", 3, 3, 6, {Point3(1, 0, 0), Point3(1, 0, 2)}, true, {0, 0, 1}},
    };
    for (std::uint32_t i = 0; i < 2; ++i) {
        const Row& row = rows[i];
        SCOPED_TRACE(row.name);
        RkPartDefinition* readPart = back->ProductOccurences().data[0]->Sons().data[i]->GetPartDefinition();
        RkPartDefinition* writtenPart = written->ProductOccurences().data[0]->Sons().data[i]->GetPartDefinition();
        ASSERT_NE(readPart, nullptr);
        RkBrepModel* brep = ItemBrep(*readPart, 0);
        RkBrepModel* original = ItemBrep(*writtenPart, 0);
        ASSERT_NE(brep, nullptr);
        ASSERT_NE(original, nullptr);
        RkBrepData* data = brep->GetBrepData();
        ASSERT_NE(data, nullptr);
        ASSERT_EQ(data->Connexes().size, 1u);
        EXPECT_EQ(data->Connexes().data[0]->Shells().size, 1u);
        EXPECT_EQ(data->FaceCount(), row.faces);
        RkgArray<RkgCountedPtr<RkEdge>> edges;
        RkgArray<RkgCountedPtr<RkCoEdge>> coedges;
        RkgArray<RkgCountedPtr<RkVertex>> vertices;
        data->GetEdges(edges);
        data->GetCoEdges(coedges);
        data->GetVertices(vertices);
        EXPECT_EQ(edges.size, row.edges);
        EXPECT_EQ(coedges.size, row.coedges);
        ASSERT_EQ(vertices.size, row.vertices.size());
        for (const Point3& expected : row.vertices) {
            // Counts the matches instead of stopping at the first, so a corner that is missing and
            // one that was read twice both fail.
            std::uint32_t found = 0;
            for (std::uint32_t v = 0; v < vertices.size; ++v) {
                Point3 at;
                vertices.data[v]->Point(at);
                // Compares squared distances: below 1e-20 means that the points are less than
                // 1e-10 apart.
                found += (at.x - expected.x) * (at.x - expected.x) + (at.y - expected.y) * (at.y - expected.y) +
                                     (at.z - expected.z) * (at.z - expected.z) <
                                 1e-20
                             ? 1
                             : 0;
            }
            EXPECT_EQ(found, 1u) << expected.x << " " << expected.y << " " << expected.z;
        }
        ExpectStyle(*brep, row.material, row.rgb[0], row.rgb[1], row.rgb[2]);

        RkBrepData& originalData = *original->GetBrepData();
        EXPECT_EQ(SurfaceKinds(*data), SurfaceKinds(originalData));
        ExpectSamePoints(SurfacePoints(originalData), SurfacePoints(*data));
        std::vector<std::uint32_t> writtenKinds;
        std::vector<std::uint32_t> readKinds;
        // CurvePoints also fills the kinds, so the two lists can be compared only after both
        // calls. The check that they are not empty keeps two models without curves from passing as
        // equal.
        const std::vector<Point3> writtenCurves = CurvePoints(originalData, writtenKinds);
        ExpectSamePoints(writtenCurves, CurvePoints(*data, readKinds));
        EXPECT_EQ(readKinds, writtenKinds);
        EXPECT_FALSE(writtenKinds.empty());
    }
    back->ClearProductOccurences();
    written->ClearProductOccurences();
}

// Loads with the third argument of LoadPrc set to true and looks for the kept data at each level
// on the way down. The save at the end must only succeed; the section-by-section test compares the
// bytes.
TEST_F(PrcModelFileMilestoneTest, AReloadKeepingBitArraysCarriesThemAndSavesAgain) {
    const std::string path = Saved("milestone-e.prc");
    RkgCountedPtr<RkModelFile> back(new RkModelFile());
    const palvex::test::LoadResult loaded = palvex::test::LoadPrc(path.c_str(), *back, true);
    ASSERT_EQ(loaded.result, 1u);
    EXPECT_EQ(loaded.status, 0u);
    EXPECT_TRUE(back->GetAdditionalData(kBitArrayKey));
    ASSERT_EQ(back->FileStructures().size, 1u);
    EXPECT_TRUE(back->FileStructures().data[0]->GetFileStructureGlobals()->GetAdditionalData(kBitArrayKey));
    ASSERT_EQ(back->ProductOccurences().size, 1u);
    RkProductOccurence& assembly = *back->ProductOccurences().data[0];
    EXPECT_TRUE(assembly.GetAdditionalData(kBitArrayKey));
    ASSERT_EQ(assembly.Sons().size, 2u);
    for (std::uint32_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        RkProductOccurence& son = *assembly.Sons().data[i];
        EXPECT_TRUE(son.GetAdditionalData(kBitArrayKey));
        RkPartDefinition* part = son.GetPartDefinition();
        ASSERT_NE(part, nullptr);
        EXPECT_TRUE(part->GetAdditionalData(kBitArrayKey));
        ASSERT_EQ(part->RepresentationItems().size, 1u);
        EXPECT_TRUE(part->RepresentationItems().data[0]->GetAdditionalData(kBitArrayKey));
        RkBrepModel* brep = ItemBrep(*part, 0);
        ASSERT_NE(brep, nullptr);
        EXPECT_EQ(brep->GetSourceType(), 1000026u);
    }
    const std::string again = WriteTempFile("milestone-f.prc", {});
    paths.push_back(again);
    EXPECT_EQ(palvex::test::SavePrc(*back, again.c_str()), 0u);
    back->ClearProductOccurences();
}

// The pieces of a written file by the header's offsets: the header, each
// file structure's six sections up to the next offset, then the model-file
// data to the end.
std::vector<std::pair<std::string, std::vector<std::uint8_t>>> FilePieces(const std::vector<std::uint8_t>& bytes) {
    const PrcHeaderWords header(bytes);
    // One structure with six offsets gives nine cuts: 0, the six, the start of the model-file data
    // and the file size. That makes eight pieces, each running from one cut to the next.
    std::vector<std::uint32_t> cuts{0};
    for (const std::vector<std::uint32_t>& offsets : header.offsets) {
        cuts.insert(cuts.end(), offsets.begin(), offsets.end());
    }
    cuts.push_back(header.start);
    cuts.push_back(static_cast<std::uint32_t>(bytes.size()));
    const char* names[] = {"file-structure header", "globals", "tree", "tessellation", "geometry", "extra geometry"};
    std::vector<std::pair<std::string, std::vector<std::uint8_t>>> pieces;
    for (std::size_t i = 0; i + 1 < cuts.size(); ++i) {
        std::string name = "file header";
        // The last piece is tested for first because it would otherwise be named as a section. For
        // the others, i = 4 gives structure 0 and name 3, the tessellation.
        if (i + 2 == cuts.size()) {
            name = "model-file data";
        } else if (i != 0) {
            name = "file structure " + std::to_string((i - 1) / 6) + " " + names[(i - 1) % 6];
        }
        const auto size = static_cast<std::uint32_t>(bytes.size());
        // Both ends are limited to the file size and the end is never before the start. An offset
        // past the end, or one that goes backwards such as 50 followed by 30, gives an empty piece
        // instead of a range outside the bytes.
        const std::uint32_t from = std::min(cuts[i], size);
        const std::uint32_t to = std::max(from, std::min(cuts[i + 1], size));
        pieces.emplace_back(name, std::vector<std::uint8_t>(bytes.begin() + from, bytes.begin() + to));
    }
    return pieces;
}

// Splits both files before comparing, so a difference is reported with the name of its section.
// The comparison of the whole files comes afterwards, and a second reload checks that the result
// stays stable.
TEST_F(PrcModelFileMilestoneTest, AReloadKeepingBitArraysSavesTheSameBytesSectionBySection) {
    PinnedWriteClock clock;
    const std::vector<std::uint8_t> first = palvex::test::ReadFileBytes(Saved("milestone-g.prc"));
    RkgCountedPtr<RkModelFile> back(new RkModelFile());
    // Saved adds its path last, so paths.back() is the file just written.
    ASSERT_EQ(palvex::test::LoadPrc(paths.back().c_str(), *back, true).result, 1u);
    const std::string again = WriteTempFile("milestone-h.prc", {});
    paths.push_back(again);
    ASSERT_EQ(palvex::test::SavePrc(*back, again.c_str()), 0u);
    const std::vector<std::uint8_t> second = palvex::test::ReadFileBytes(again);

    const auto written = FilePieces(first);
    const auto rewritten = FilePieces(second);
    ASSERT_EQ(PrcHeaderWords(first).count, 1u);
    // Equal counts are needed before the loop, which uses one index for both lists.
    ASSERT_EQ(rewritten.size(), written.size());
    for (std::size_t i = 0; i < written.size(); ++i) {
        SCOPED_TRACE(written[i].first);
        EXPECT_EQ(rewritten[i].second.size(), written[i].second.size());
        // Compared inside EXPECT_TRUE because EXPECT_EQ would print both byte vectors when they
        // differ.
        EXPECT_TRUE(rewritten[i].second == written[i].second);
    }
    EXPECT_TRUE(second == first);

    // The copy read back the same way saves the same bytes once more.
    RkgCountedPtr<RkModelFile> third(new RkModelFile());
    ASSERT_EQ(palvex::test::LoadPrc(again.c_str(), *third, true).result, 1u);
    const std::string last = WriteTempFile("milestone-i.prc", {});
    paths.push_back(last);
    ASSERT_EQ(palvex::test::SavePrc(*third, last.c_str()), 0u);
    EXPECT_TRUE(palvex::test::ReadFileBytes(last) == first);
    third->ClearProductOccurences();
    back->ClearProductOccurences();
}

// The host's save sequence in memory, `between` run after the context is
// attached and before the preparation.
std::vector<std::uint8_t> SavedInMemory(RkSerializationWriteContext& context, RkModelFile& model,
                                        const std::function<void()>& between) {
    palvex::test::ModelFileOutput output;
    RkSerialization stream;
    stream.SetOutput(&output.out);
    // The order is the point of this helper: attach the context, run the caller's change, prepare,
    // then write. What `between` stores in the session must still be picked up by the last two
    // steps.
    AttachSerializationContext(stream, &context, &model, nullptr);
    between();
    model.PrepareWritePRC(context);
    model.WritePRC(stream);
    EXPECT_EQ(stream.GetStatus(), 0u);
    // The stream lets go of the output first; the flush then completes the bytes before they are
    // copied out.
    stream.SetOutput(nullptr);
    output.out.Flush();
    return output.Bytes();
}

// The cube's colour and the cylinder's material, read back from `bytes`.
void ExpectSavedStyles(const std::vector<std::uint8_t>& bytes, float cylinder[3]) {
    // The styles are resolved through the current session, so this shows what the file carried
    // only in so far as the read model's own style indices lead to it.
    palvex::test::ModelFileRead read(bytes);
    ASSERT_EQ(read.Read(), 1u);
    ASSERT_EQ(read.model->ProductOccurences().size, 1u);
    RkProductOccurence& assembly = *read.model->ProductOccurences().data[0];
    ASSERT_EQ(assembly.Sons().size, 2u);
    RkBrepModel* cube = ItemBrep(*assembly.Sons().data[0]->GetPartDefinition(), 0);
    RkBrepModel* tube = ItemBrep(*assembly.Sons().data[1]->GetPartDefinition(), 0);
    ASSERT_NE(cube, nullptr);
    ASSERT_NE(tube, nullptr);
    // The cube's plain red is the same in both uses. Only the cylinder's colour varies, so an
    // error that mixes up the two items is visible.
    ExpectStyle(*cube, false, 1, 0, 0);
    ExpectStyle(*tube, true, cylinder[0], cylinder[1], cylinder[2]);
    read.model->ClearProductOccurences();
}

// Covers two moments after the context exists: the whole model built later, and one item restyled
// once the context is attached. A context that copied the session's styles when it was made or
// attached would lose them.
TEST_F(PrcModelFileMilestoneTest, StylesAndMaterialsStoredAfterTheWriteContextExistsAreSaved) {
    {
        SCOPED_TRACE("model built after the context was made");
        // Made before the model on purpose: the model's styles enter the session only when it is
        // built on the next line.
        RkSerializationWriteContext context(RkSerializationWriteContext::kDefaultVersion);
        RkgCountedPtr<RkModelFile> model = palvex::test::BuildCubeAndCylinder();
        float blue[3] = {0, 0, 1};
        ExpectSavedStyles(SavedInMemory(context, *model, [] {}), blue);
        model->ClearProductOccurences();
    }
    SCOPED_TRACE("cylinder restyled after the context was attached");
    RkSerializationWriteContext context(RkSerializationWriteContext::kDefaultVersion);
    RkgCountedPtr<RkModelFile> model = palvex::test::BuildCubeAndCylinder();
    RkBrepModel* tube =
        ItemBrep(*model->ProductOccurences().data[0]->Sons().data[1]->GetPartDefinition(), 0);
    ASSERT_NE(tube, nullptr);
    float green[3] = {0, 1, 0};
    // The cylinder is built blue and turns green inside the hook. Green in the result shows that
    // the style is taken no earlier than the preparation; blue would mean that an earlier state
    // was saved.
    const std::vector<std::uint8_t> bytes = SavedInMemory(context, *model, [&] {
        tube->SetSpecificBaseData(new RkSpecificBaseData(0, RkString(), 0xFFFF,
                                                         palvex::test::SessionStyle(0, 1, 0, true)));
    });
    ExpectSavedStyles(bytes, green);
    model->ClearProductOccurences();
}

std::string FixturePath(const char* name) {
    return std::string(PALVEX_TEST_FIXTURES) + "/prc/" + name;
}

TEST_F(PrcModelFileMilestoneTest, TheAnalyticBrepFixtureReadsWithItsTreeAndMaterials) {
    RkgCountedPtr<RkModelFile> model(new RkModelFile());
    const palvex::test::LoadResult loaded = palvex::test::LoadPrc(FixturePath("brep_analytic.prc").c_str(), *model);
    ASSERT_EQ(loaded.result, 1u);
    EXPECT_EQ(loaded.status, 0u);
    EXPECT_EQ(RkString(model->ModelName()).Compare(u"PRC file"), 0);
    ASSERT_EQ(model->ProductOccurences().size, 1u);
    RkProductOccurence& root = *model->ProductOccurences().data[0];
    EXPECT_EQ(RkString(root.GetName()).Compare(u"shapes"), 0);
    RkPartDefinition* part = root.GetPartDefinition();
    ASSERT_NE(part, nullptr);
    ASSERT_EQ(part->RepresentationItems().size, 4u);
    // One colour per item in the order of the part's list, so an exchange of two items or of two
    // materials fails.
    const float diffuse[4][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 1, 0}};
    for (std::uint32_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        RkBrepModel* brep = ItemBrep(*part, i);
        ASSERT_NE(brep, nullptr);
        EXPECT_EQ(brep->FaceCount(), 1u);
        ExpectStyle(*brep, true, diffuse[i][0], diffuse[i][1], diffuse[i][2]);
    }
    model->ClearProductOccurences();
}

// The three items are of different kinds and their positions matter: the point set at 0, the curve
// at 1 and the B-rep at 2. Other tests fetch the curve and the B-rep from this fixture by the same
// indices.
TEST_F(PrcModelFileMilestoneTest, TheNurbsWireAndPointsFixtureReadsItsThreeItems) {
    RkgCountedPtr<RkModelFile> model(new RkModelFile());
    const palvex::test::LoadResult loaded =
        palvex::test::LoadPrc(FixturePath("nurbs_wire_points.prc").c_str(), *model);
    ASSERT_EQ(loaded.result, 1u);
    EXPECT_EQ(loaded.status, 0u);
    ASSERT_EQ(model->ProductOccurences().size, 1u);
    RkPartDefinition* part = model->ProductOccurences().data[0]->GetPartDefinition();
    ASSERT_NE(part, nullptr);
    ASSERT_EQ(part->RepresentationItems().size, 3u);
    auto* points = dynamic_cast<RkPointSet*>(part->RepresentationItems().data[0].GetPointer());
    ASSERT_NE(points, nullptr);
    ASSERT_NE(points->GetPoints(), nullptr);
    EXPECT_EQ(points->GetPoints()->size, 5u);
    EXPECT_NE(dynamic_cast<RkCurve*>(part->RepresentationItems().data[1].GetPointer()), nullptr);
    RkBrepModel* brep = ItemBrep(*part, 2);
    ASSERT_NE(brep, nullptr);
    ASSERT_NE(brep->GetBrepData(), nullptr);
    RkgArray<RkgSurface*> surfaces;
    brep->GetBrepData()->GetSurfaces(surfaces);
    ASSERT_EQ(surfaces.size, 1u);
    auto* nurbs = dynamic_cast<RkgBSplineSurface*>(surfaces.data[0]);
    ASSERT_NE(nurbs, nullptr);
    // The argument picks the parameter direction, 0 or 1. Four points each way make a patch of
    // sixteen.
    EXPECT_EQ(nurbs->GetControlPointCount(0), 4u);
    EXPECT_EQ(nurbs->GetControlPointCount(1), 4u);
    model->ClearProductOccurences();
}

// The compressed fixture reads whole; its first patch is the uncompressed
// patch of nurbs_wire_points.prc (knots 1 to 2 there, 0 to 1 here) within
// the body's tolerance of 1e-4 over 5.
TEST_F(PrcModelFileMilestoneTest, TheCompressedBrepFixtureReadsWholeAndMatchesItsUncompressedPatch) {
    RkgCountedPtr<RkModelFile> model(new RkModelFile());
    const palvex::test::LoadResult loaded =
        palvex::test::LoadPrc(FixturePath("brep_compressed.prc").c_str(), *model);
    ASSERT_EQ(loaded.result, 1u);
    EXPECT_EQ(loaded.status, 0u);
    ASSERT_EQ(model->ProductOccurences().size, 1u);
    RkProductOccurence& root = *model->ProductOccurences().data[0];
    EXPECT_EQ(RkString(root.GetName()).Compare(u"root"), 0);
    RkPartDefinition* part = root.GetPartDefinition();
    ASSERT_NE(part, nullptr);
    ASSERT_EQ(part->RepresentationItems().size, 1u);
    RkBrepModel* brep = ItemBrep(*part, 0);
    ASSERT_NE(brep, nullptr);
    EXPECT_EQ(brep->GetNameCopy(), RkString(u"patches"));
    EXPECT_EQ(brep->FaceCount(), 2u);
    RkBrepData* data = brep->GetBrepData();
    ASSERT_NE(data, nullptr);
    ASSERT_FALSE(data->TopoContext().IsNull());
    EXPECT_EQ(data->TopoContext()->GetNoSwapFlag(), 1u);
    // Must stay loaded until the comparison is over, since `written` below holds raw pointers into
    // its B-rep.
    RkgCountedPtr<RkModelFile> plain(new RkModelFile());
    ASSERT_EQ(palvex::test::LoadPrc(FixturePath("nurbs_wire_points.prc").c_str(), *plain).result, 1u);
    RkBrepModel* source = ItemBrep(*plain->ProductOccurences().data[0]->GetPartDefinition(), 2);
    ASSERT_NE(source, nullptr);
    RkgArray<RkgSurface*> read;
    data->GetSurfaces(read);
    RkgArray<RkgSurface*> written;
    source->GetBrepData()->GetSurfaces(written);
    ASSERT_EQ(read.size, 2u);
    ASSERT_EQ(written.size, 1u);
    // Walks a grid of 25 points that includes the borders. The plain patch has its knots one
    // higher in both directions, so a = 2 means 0.5 on the compressed patch and 1.5 on the plain
    // one.
    for (int a = 0; a <= 4; ++a) {
        for (int b = 0; b <= 4; ++b) {
            Point3 p;
            Point3 q;
            ASSERT_EQ(read.data[0]->EvaluatePoint(Point2(a / 4.0, b / 4.0), p), 0);
            ASSERT_EQ(written.data[0]->EvaluatePoint(Point2(1 + a / 4.0, 1 + b / 4.0), q), 0);
            // The allowed difference is the body's tolerance divided by five: 1e-4 / 5 = 2e-5.
            EXPECT_NEAR(p.x, q.x, 2e-5) << a << b;
            EXPECT_NEAR(p.y, q.y, 2e-5) << a << b;
            EXPECT_NEAR(p.z, q.z, 2e-5) << a << b;
        }
    }
    plain->ClearProductOccurences();
    model->ClearProductOccurences();
}

// A read that stops in the geometry fails, and the model keeps the tree read
// before it: its root, the file structure with its globals.
TEST_F(PrcModelFileMilestoneTest, FixturesWhoseGeometryDoesNotReadFailAndKeepTheTreeRead) {
    // brep_compressed.prc with its body under the type code 155: a
    // compressed wire body whose bits hold no curve.
    const palvex::test::TempTree tree;
    ASSERT_TRUE(tree.IsValid());
    // Derived from the good fixture in memory and written to a temporary tree, so the committed
    // file is not changed.
    const std::vector<std::uint8_t> wire =
        palvex::test::CompressedWireBodyFile(palvex::test::PrcFixtureBytes("brep_compressed.prc"));
    const struct {
        std::string file;
        const char16_t* root;
        std::uint32_t sons;
    } rows[] = {
        {tree.WriteFile("wire_compressed.prc", std::string(wire.begin(), wire.end())), u"root", 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.file);
        RkgCountedPtr<RkModelFile> model(new RkModelFile());
        RkInfoLoadFile record;
        // The record is passed in because result and status only say that the read failed; the
        // kind of failure and the section it stopped in are found in the record.
        const palvex::test::LoadResult loaded =
            palvex::test::LoadPrc(row.file.c_str(), *model, false, nullptr, &record);
        EXPECT_EQ(loaded.result, 0u);
        EXPECT_NE(loaded.status, 0u);
        EXPECT_EQ(record.Failure.What, RkReadFailure::kDamaged);
        EXPECT_EQ(record.Failure.Section, RkReadSection::kGeometry);
        // The result is 0, but the model is not emptied. A caller that sees a failed load may
        // therefore still hold the occurrences read before the geometry.
        ASSERT_EQ(model->ProductOccurences().size, 1u);
        const RkProductOccurence& root = *model->ProductOccurences().data[0];
        EXPECT_EQ(RkString(root.GetName()).Compare(row.root), 0);
        EXPECT_EQ(root.Sons().size, row.sons);
        ASSERT_EQ(model->FileStructures().size, 1u);
        EXPECT_NE(model->FileStructures().data[0].GetPointer(), nullptr);
        EXPECT_NE(model->GetPresetFileStructure(), nullptr);
        model->ClearProductOccurences();
    }
}

// The item's curve at nine parameters spread over its interval.
std::vector<Point3> NinePoints(const RkCurve& item) {
    std::vector<Point3> points;
    const RkgCurve* curve = item.GetCurve();
    EXPECT_NE(curve, nullptr);
    // Leaves with an empty list after the failed expectation, so a missing curve is reported
    // without being dereferenced. Tests that index the list check its size first.
    if (curve == nullptr) {
        return points;
    }
    const Interval range = curve->GetInterval();
    for (int k = 0; k < 9; ++k) {
        Point3 point;
        // Dividing by 8 puts k = 0 and k = 8 on the two ends of the interval and k = 4 in the
        // middle.
        EXPECT_EQ(curve->EvaluatePoint(range.min + k * (range.max - range.min) / 8.0, nullptr, 1, point), 0) << k;
        points.push_back(point);
    }
    return points;
}

// Like ItemBrep, gives null for an index past the end and for an item that is not a curve.
RkCurve* ItemCurve(RkPartDefinition& part, std::uint32_t i) {
    return i < part.RepresentationItems().size ? dynamic_cast<RkCurve*>(part.RepresentationItems().data[i].GetPointer())
                                               : nullptr;
}

// "Cube and curve": one root "part" whose part holds the unit cube and, beside
// it, a curve item over a circle of radius 1.5 about (3, 0, 0) in the plane y = 0.
RkgCountedPtr<RkModelFile> BuildCubeAndCurve(RkgCountedPtr<RkCurve>& curveItem) {
    RkgCountedPtr<RkModelFile> model(new RkModelFile());
    model->SetNameOrDefault(RkString(u"Cube and curve"));
    RkgCountedPtr<RkProductOccurence> root = palvex::test::NamedOccurrence(u"part");
    RkgCountedPtr<RkPartDefinition> part = palvex::test::SolidPart(palvex::test::UnitCube(), 0xFFFF);
    RkgAxis2Placement placed;
    // The placement has its centre at (3, 0, 0) and its axes along Z and X, so the circle lies in
    // y = 0. For each point, x - 3 and z form a right triangle with hypotenuse 1.5, which the test
    // of the committed file relies on.
    placed.Initialize(Point3(3, 0, 0), Point3(0, 0, 1), Point3(1, 0, 0), 0);
    RkgCountedPtr<RkgCurve> circle;
    EXPECT_EQ(MakeCircle(placed, 1.5, circle), 0);
    // The caller's pointer and the part refer to the same item. The caller can therefore sample
    // the curve, or replace its wire body, after the model is complete.
    curveItem = new RkCurve(circle.GetPointer());
    part->AddRepresentationItem(RkgCountedPtr<RkRepresentationItem>(curveItem.GetPointer()), false);
    root->SetPartDefinition(part.GetPointer());
    model->AddProductOccurence(root.GetPointer(), true);
    return model;
}

TEST_F(PrcModelFileMilestoneTest, ACurveItemBesideACubeSavesItsWireBodyAndReadsBackTheSameCurve) {
    RkgCountedPtr<RkCurve> written;
    RkgCountedPtr<RkModelFile> model = BuildCubeAndCurve(written);
    // Sampled before the save and before the model is cleared, so the expected values come from
    // the curve as it was built.
    const std::vector<Point3> expected = NinePoints(*written);
    const std::string path = WriteTempFile("cube_and_curve.prc", {});
    paths.push_back(path);
    ASSERT_EQ(palvex::test::SavePrc(*model, path.c_str()), 0u);
    model->ClearProductOccurences();

    RkgCountedPtr<RkModelFile> back(new RkModelFile());
    const palvex::test::LoadResult loaded = palvex::test::LoadPrc(path.c_str(), *back);
    ASSERT_EQ(loaded.result, 1u);
    EXPECT_EQ(loaded.status, 0u);
    ASSERT_EQ(back->ProductOccurences().size, 1u);
    RkPartDefinition* part = back->ProductOccurences().data[0]->GetPartDefinition();
    ASSERT_NE(part, nullptr);
    ASSERT_EQ(part->RepresentationItems().size, 2u);
    RkBrepModel* cube = ItemBrep(*part, 0);
    ASSERT_NE(cube, nullptr);
    EXPECT_EQ(cube->FaceCount(), 6u);
    RkCurve* curve = ItemCurve(*part, 1);
    ASSERT_NE(curve, nullptr);
    // SingleWireBody gives the address of a counted pointer, so it is dereferenced once to ask
    // whether a body is there at all.
    ASSERT_TRUE(*curve->SingleWireBody()) << "the wire body is in the geometry section";
    // The curve's wire body must have a topology context of its own. Sharing the cube's would mean
    // that the two bodies were merged on the way through the file.
    EXPECT_NE(curve->SingleWireBody()->GetPointer()->TopoContext().GetPointer(), cube->GetBrepData()->TopoContext().GetPointer());
    ExpectSamePoints(expected, NinePoints(*curve));
    back->ClearProductOccurences();
}

// Goes through read, save and read again, so the curve must survive being written from a model
// that itself came from a file.
TEST_F(PrcModelFileMilestoneTest, TheWireFixtureReadSavedAndReadAgainKeepsItsCurve) {
    RkgCountedPtr<RkModelFile> model(new RkModelFile());
    ASSERT_EQ(palvex::test::LoadPrc(FixturePath("nurbs_wire_points.prc").c_str(), *model).result, 1u);
    RkPartDefinition* part = model->ProductOccurences().data[0]->GetPartDefinition();
    ASSERT_NE(part, nullptr);
    RkCurve* curve = ItemCurve(*part, 1);
    ASSERT_NE(curve, nullptr);
    const std::vector<Point3> expected = NinePoints(*curve);
    // The polyline (0,0,0), (1,1,0), (2,0,0) over [0, 2].
    ASSERT_EQ(expected.size(), 9u);
    // Sample 4 is at parameter 0 + 4 * 2 / 8 = 1, the middle corner (1, 1, 0), and sample 8 at 2,
    // the end (2, 0, 0). Checking these fixed values first keeps the later comparison from resting
    // on a curve that was already read wrongly.
    EXPECT_NEAR(expected[4].x, 1.0, 1e-12);
    EXPECT_NEAR(expected[4].y, 1.0, 1e-12);
    EXPECT_NEAR(expected[8].x, 2.0, 1e-12);
    const std::string path = WriteTempFile("nurbs_wire_points_again.prc", {});
    paths.push_back(path);
    ASSERT_EQ(palvex::test::SavePrc(*model, path.c_str()), 0u);
    model->ClearProductOccurences();

    RkgCountedPtr<RkModelFile> back(new RkModelFile());
    const palvex::test::LoadResult loaded = palvex::test::LoadPrc(path.c_str(), *back);
    ASSERT_EQ(loaded.result, 1u);
    EXPECT_EQ(loaded.status, 0u);
    RkPartDefinition* again = back->ProductOccurences().data[0]->GetPartDefinition();
    ASSERT_NE(again, nullptr);
    ASSERT_EQ(again->RepresentationItems().size, 3u);
    RkCurve* read = ItemCurve(*again, 1);
    ASSERT_NE(read, nullptr);
    ASSERT_TRUE(*read->SingleWireBody());
    ExpectSamePoints(expected, NinePoints(*read));
    back->ClearProductOccurences();
}

TEST_F(PrcModelFileMilestoneTest, ASaveThatCannotWriteACurvesGeometryFailsWithAStatus) {
    RkgCountedPtr<RkCurve> written;
    RkgCountedPtr<RkModelFile> model = BuildCubeAndCurve(written);
    // A wire body outside every context has no place in the geometry section.
    RkgCountedPtr<RkSingleWireBody> loose(new RkSingleWireBody());
    // The new body takes over the same wire edge, so the geometry itself is intact. What it lacks
    // is a topology context, which leaves that as the one cause of the failure.
    loose->SetWireEdge((*written->SingleWireBody())->WireEdge());
    *written->SingleWireBody() = loose;
    const std::string path = WriteTempFile("cube_and_loose_curve.prc", {});
    paths.push_back(path);
    // The save has to report a nonzero status; answering 0 would leave the caller with a file that
    // lacks the curve and no sign of it.
    EXPECT_NE(palvex::test::SavePrc(*model, path.c_str()), 0u);
    model->ClearProductOccurences();
}

// A surface read from the other writer's layout.
RkgCountedPtr<RkgSurface> WriterSurface(void (*write)(RkgSerialization&)) {
    const std::vector<std::uint8_t> bytes = PlainBits(write);
    // The input works on a pointer to the local bytes, so the surface has to be read completely
    // before this function returns.
    RkgDeserialization input(bytes.data(), static_cast<std::uint32_t>(bytes.size()), 1);
    RkgCountedPtr<RkgSurface> surface;
    EXPECT_EQ(RkgDeserialization::DeserializeSurface(input, surface), 1u);
    return surface;
}

// One B-rep model of one open face, without loops, on the surface.
RkgCountedPtr<RkRepresentationItem> OneFaceModel(RkgSurface* surface) {
    palvex::test::ContextPtr context(new RkTopoContext);
    palvex::test::BrepPtr data = palvex::test::Brep(context, {palvex::test::Face(surface)}, 0);
    // CreateFromBrepData hands the new model back through a raw pointer, which stays null if
    // nothing is created. The counted pointer returned below then holds the model for the caller.
    RkBrepModel* model = nullptr;
    EXPECT_EQ(RkBrepModel::CreateFromBrepData(data.GetPointer(), 0, model), 0);
    return RkgCountedPtr<RkRepresentationItem>(model);
}

// The derivative count of 0 asks for the point alone, so a one-element grid is enough. A failed
// evaluation is recorded as a test failure, and the caller still gets a value.
Point3 SurfaceAt(RkgSurface& surface, double u, double v) {
    Point3 grid[1];
    EXPECT_EQ(surface.Evaluate(Point2(u, v), 0, nullptr, 1, grid), 0);
    return grid[0];
}

TEST_F(PrcModelFileMilestoneTest, TheOtherWritersDiskAndTubeTravelThroughAWholeFile) {
    // Taken from the writer's own constant, so that 2 * pi gives exactly kWriterTwoPi again and
    // does not fall slightly beside the end of the angle range.
    constexpr double pi = palvex::test::kWriterTwoPi / 2;
    RkgCountedPtr<RkModelFile> model(new RkModelFile());
    model->SetNameOrDefault(RkString(u"Disk and tube"));
    RkgCountedPtr<RkProductOccurence> root = palvex::test::NamedOccurrence(u"faces");
    RkgCountedPtr<RkPartDefinition> part(new RkPartDefinition());
    // The disk goes in first and the tube second. The checks after the reload depend on that
    // order, as faces[0] and faces[1] are told apart by position.
    for (void (*write)(RkgSerialization&) : {&palvex::test::WriterDisk, &palvex::test::WriterTube}) {
        RkgCountedPtr<RkgSurface> surface = WriterSurface(write);
        ASSERT_TRUE(surface);
        part->AddRepresentationItem(OneFaceModel(surface.GetPointer()), false);
    }
    root->SetPartDefinition(part.GetPointer());
    model->AddProductOccurence(root.GetPointer(), true);
    const std::string path = WriteTempFile("disk_and_tube.prc", {});
    paths.push_back(path);
    ASSERT_EQ(palvex::test::SavePrc(*model, path.c_str()), 0u);
    model->ClearProductOccurences();

    RkgCountedPtr<RkModelFile> back(new RkModelFile());
    const palvex::test::LoadResult loaded = palvex::test::LoadPrc(path.c_str(), *back);
    ASSERT_EQ(loaded.result, 1u);
    EXPECT_EQ(loaded.status, 0u);
    RkPartDefinition* read = back->ProductOccurences().data[0]->GetPartDefinition();
    ASSERT_NE(read, nullptr);
    ASSERT_EQ(read->RepresentationItems().size, 2u);
    RkgSurface* faces[2] = {};
    for (std::uint32_t i = 0; i < 2; ++i) {
        RkBrepModel* brep = ItemBrep(*read, i);
        ASSERT_NE(brep, nullptr);
        RkgArray<RkgSurface*> surfaces;
        brep->GetBrepData()->GetSurfaces(surfaces);
        ASSERT_EQ(surfaces.size, 1u);
        faces[i] = surfaces.data[0];
    }
    // The type codes must survive the file: 87 for the disk and 77 for the tube. A surface
    // converted to another kind would fail here even if its points agreed.
    EXPECT_EQ(faces[0]->GetPRCType(), 87u);
    EXPECT_EQ(faces[1]->GetPRCType(), 77u);
    // On the disk u runs from the rim at 0 to the centre at 1, and v is the angle. Half a turn on
    // the rim of radius 0.9 therefore gives (-0.9, 0, 0).
    const Point3 rim = SurfaceAt(*faces[0], 0, pi);
    EXPECT_NEAR(rim.x, -0.9, 1e-12);
    EXPECT_NEAR(rim.y, 0.0, 1e-12);
    EXPECT_NEAR(rim.z, 0.0, 1e-12);
    const Point3 centre = SurfaceAt(*faces[0], 1, 2 * pi);
    // The sum of the absolute values is near 0 only if all three coordinates are, so one check
    // covers the centre.
    EXPECT_NEAR(std::fabs(centre.x) + std::fabs(centre.y) + std::fabs(centre.z), 0.0, 1e-12);
    // Half a turn about the centre circle (radius 2) from the origin circle's
    // point (radius 2.5): radius 1.5.
    const Point3 inner = SurfaceAt(*faces[1], pi / 2, pi);
    EXPECT_NEAR(inner.x, 0.0, 1e-12);
    EXPECT_NEAR(inner.y, 1.5, 1e-12);
    EXPECT_NEAR(inner.z, 0.0, 1e-12);
    back->ClearProductOccurences();
}

// Checks the committed files against the shapes' equations instead of a model built in the same
// run, so a change made to writing and reading alike still shows up.
TEST_F(PrcModelFileMilestoneTest, TheCommittedCurveAndDiskFilesReadWithTheirGeometry) {
    constexpr double pi = palvex::test::kWriterTwoPi / 2;
    RkgCountedPtr<RkModelFile> curveFile(new RkModelFile());
    const palvex::test::LoadResult curveRead = palvex::test::LoadPrc(FixturePath("cube_and_curve.prc").c_str(), *curveFile);
    ASSERT_EQ(curveRead.result, 1u);
    EXPECT_EQ(curveRead.status, 0u);
    RkPartDefinition* part = curveFile->ProductOccurences().data[0]->GetPartDefinition();
    ASSERT_NE(part, nullptr);
    RkCurve* curve = ItemCurve(*part, 1);
    ASSERT_NE(curve, nullptr);
    for (const Point3& p : NinePoints(*curve)) {
        // Each sample must lie at distance 1.5 from (3, 0, 0) within the plane y = 0, which holds
        // wherever on the circle the parameters start.
        EXPECT_NEAR(std::hypot(p.x - 3, p.z), 1.5, 1e-12);
        EXPECT_NEAR(p.y, 0.0, 1e-12);
    }
    curveFile->ClearProductOccurences();

    RkgCountedPtr<RkModelFile> faceFile(new RkModelFile());
    const palvex::test::LoadResult faceRead = palvex::test::LoadPrc(FixturePath("disk_and_tube.prc").c_str(), *faceFile);
    ASSERT_EQ(faceRead.result, 1u);
    EXPECT_EQ(faceRead.status, 0u);
    RkPartDefinition* faces = faceFile->ProductOccurences().data[0]->GetPartDefinition();
    ASSERT_NE(faces, nullptr);
    ASSERT_EQ(faces->RepresentationItems().size, 2u);
    RkgArray<RkgSurface*> disk;
    RkgArray<RkgSurface*> tube;
    ASSERT_NE(ItemBrep(*faces, 0), nullptr);
    ASSERT_NE(ItemBrep(*faces, 1), nullptr);
    ItemBrep(*faces, 0)->GetBrepData()->GetSurfaces(disk);
    ItemBrep(*faces, 1)->GetBrepData()->GetSurfaces(tube);
    ASSERT_EQ(disk.size, 1u);
    ASSERT_EQ(tube.size, 1u);
    EXPECT_NEAR(SurfaceAt(*disk.data[0], 0, pi).x, -0.9, 1e-12);
    // Halfway from the rim to the centre at a quarter turn: 0.9 * (1 - 0.5) = 0.45 along y.
    EXPECT_NEAR(SurfaceAt(*disk.data[0], 0.5, pi / 2).y, 0.45, 1e-12);
    const Point3 around = SurfaceAt(*tube.data[0], 0.3, 2.0);
    // The inner hypot is the distance from the axis. Taking off the centre circle's radius of 2
    // and combining the rest with z gives the distance to that circle, which is the tube's radius
    // of 0.5 at any parameters.
    EXPECT_NEAR(std::hypot(std::hypot(around.x, around.y) - 2.0, around.z), 0.5, 1e-12);
    faceFile->ClearProductOccurences();
}

// Passes a record so that a success is confirmed in three places: the result, the status and a
// failure entry that remains at kNoFailure.
TEST_F(PrcModelFileMilestoneTest, TheAssemblyReadsWholeWithItsNamesPartsStylesAndBodies) {
    RkgCountedPtr<RkModelFile> model(new RkModelFile());
    RkInfoLoadFile record;
    const palvex::test::LoadResult loaded =
        palvex::test::LoadPrc(FixturePath("assembly_two_parts.prc").c_str(), *model, false, nullptr, &record);
    EXPECT_EQ(loaded.result, 1u);
    EXPECT_EQ(loaded.status, 0u);
    EXPECT_EQ(record.Failure.What, RkReadFailure::kNoFailure);
    ASSERT_EQ(model->ProductOccurences().size, 1u);
    RkProductOccurence& root = *model->ProductOccurences().data[0];
    ASSERT_EQ(root.Sons().size, 2u);
    const char16_t* names[] = {u"PartA", u"PartB"};
    for (std::uint32_t i = 0; i < 2; ++i) {
        RkProductOccurence& son = *root.Sons().data[i];
        EXPECT_EQ(RkString(son.GetName()).Compare(names[i]), 0) << i;
        ASSERT_NE(son.GetPartDefinition(), nullptr) << i;
        EXPECT_EQ(son.GetPartDefinition()->RepresentationItems().size, 2u) << i;
    }
    // PartB stands at (5, 0, 0).
    const RkTransformation3d* location = root.Sons().data[1]->Location().Get();
    ASSERT_NE(location, nullptr);
    // The origin is moved by the location alone, so the values that come out are PartB's offset
    // from the root.
    double origin[3] = {0, 0, 0};
    location->TransformPoint(origin, true);
    EXPECT_DOUBLE_EQ(origin[0], 5.0);
    EXPECT_DOUBLE_EQ(origin[1], 0.0);
    // PartA's B-rep models keep their red style from the globals and now
    // their bodies from the geometry section, read past the tessellations.
    RkPartDefinition& partA = *root.Sons().data[0]->GetPartDefinition();
    // Both items of PartA are checked, since a geometry section read out of step could still give
    // the first item its body and leave the second without one.
    for (std::uint32_t i = 0; i < 2; ++i) {
        RkBrepModel* brep = ItemBrep(partA, i);
        ASSERT_NE(brep, nullptr) << i;
        ExpectStyle(*brep, true, 1, 0, 0);
        EXPECT_NE(brep->GetBrepData(), nullptr) << i;
    }
    model->ClearProductOccurences();
}

}  // namespace
