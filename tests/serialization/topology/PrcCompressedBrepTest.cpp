// PRC files written with compressed B-rep: "Cube and cylinder" saved with
// the write option and reloaded within the tolerance, saved again without
// the option (still compressed, its coded geometry kept), other bodies and
// the read-back mode.
#include <gtest/gtest.h>

#include <zlib.h>

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>

#include "base/output/RkOutputFunctions.h"
#include "geometry/RkBrepModel.h"
#include "rkgeom/stream/RkgInputBuffer.h"
#include "streaming/RkContextSerializationHelper.h"
#include "streaming/RkDeserialization.h"
#include "streaming/RkDeserializationContext.h"
#include "streaming/RkTopoContextRecord.h"
#include "streaming/RkXKSerialization.h"
#include "serialization/compressed/RkCompressedBodyReads.h"
#include "rkgeom/surfaces/SurfaceProjectionResult.h"
#include "serialization/SerializationTestSupport.h"
#include "support/BrepSamples.h"
#include "support/CurrentContextRead.h"
#include "support/BrepCompressedFixture.h"
#include "support/PrcGeometryPatch.h"
#include "support/PrcRoundTrip.h"
#include "support/SessionTest.h"
#include "support/TempTree.h"
#include "topology/RkBrepData.h"
#include "topology/RkCoEdge.h"
#include "topology/RkEdge.h"
#include "topology/RkFace.h"
#include "topology/RkLoop.h"
#include "topology/RkTopoContext.h"
#include "topology/RkVertex.h"
#include "win/WideFormat.h"

namespace {

using palvex::test::VertexPoints;

// What the stream's warning slot was called with during a save.
struct SaveWarnings {
    // The recorded texts live in one static list, so building a new SaveWarnings empties what an
    // earlier one gathered. The table starts as a copy of the defaults and only its warning slot
    // is replaced, which leaves the other output functions as they were.
    SaveWarnings() {
        Texts().clear();
        table = DefaultOutputFunctions();
        table.reportWarning = &Record;
    }
    // Record is called through a plain function pointer and gets no object to write to, so the
    // list has to be reachable without one. It follows that two SaveWarnings alive at the same
    // time would share their texts.
    static std::vector<std::u16string>& Texts() {
        static std::vector<std::u16string> texts;
        return texts;
    }
    // Has to match the variadic signature of the slot. The arguments are formatted at once,
    // because the va_list is valid only during this call. The first parameter is ignored.
    static int Record(const RkWChar*, const RkWChar* format, ...) {
        va_list args;
        va_start(args, format);
        Texts().push_back(FormatWideV(format, args));
        va_end(args);
        return 0;
    }
    // Callers pass its address to SavePrc, so the SaveWarnings object has to live through the
    // save.
    RkOutputFunctions table;
};

// Takes the first item of the part definition of the given son of the first occurrence. It returns
// null for a part without a definition or items, or when that item is no B-rep, but the occurrence
// and the son are indexed unchecked: the model must hold them. The pointer is borrowed from the
// model.
RkBrepData* PartBody(RkModelFile& model, std::uint32_t part) {
    RkPartDefinition* definition = model.ProductOccurences().data[0]->Sons().data[part]->GetPartDefinition();
    if (definition == nullptr || definition->RepresentationItems().size == 0) {
        return nullptr;
    }
    auto* brep = dynamic_cast<RkBrepModel*>(definition->RepresentationItems().data[0].GetPointer());
    return brep != nullptr ? brep->GetBrepData() : nullptr;
}

// Filled and compared by position in brace lists, so the order faces, edges, vertices matters.
struct Figures {
    std::uint32_t faces, edges, vertices;
};

// Edges and vertices are gathered over the whole body, and one shared by several faces is expected
// once: a cube gives 12 edges, not the 24 its six faces have between them.
Figures FiguresOf(RkBrepData& body) {
    RkgArray<RkgCountedPtr<RkEdge>> edges;
    RkgArray<RkgCountedPtr<RkVertex>> vertices;
    body.GetEdges(edges);
    body.GetVertices(vertices);
    return {body.FaceCount(), edges.size, vertices.size};
}

double Distance(const Point3& a, const Point3& b) {
    return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z));
}

// Every read vertex lies on the grid of step `step` and within `t` of an
// original one, each original one matched once.
void ExpectVerticesOnTheGridNear(RkBrepData& original, RkBrepData& read, double t, double step) {
    const std::vector<Point3> want = VertexPoints(original);
    const std::vector<Point3> got = VertexPoints(read);
    // An ASSERT in a helper leaves just the helper. The calling test is marked as failed but goes
    // on with its next statement.
    ASSERT_EQ(got.size(), want.size());
    // Marks the originals already taken. Without it, two read vertices that fell together on one
    // original would both match, and the vertex lost that way would go unnoticed.
    std::vector<bool> used(want.size(), false);
    for (const Point3& p : got) {
        for (double c : {p.x, p.y, p.z}) {
            // The quotient is the coordinate counted in steps, so the allowance of 1e-6 is a
            // fraction of a step: with a step of 1e-4, 0.0123 gives 123 and passes, while
            // 0.01234567 gives 123.4567 and fails.
            EXPECT_NEAR(c / step, std::round(c / step), 1e-6) << c << " off the grid";
        }
        bool matched = false;
        for (std::size_t i = 0; i < want.size() && !matched; ++i) {
            // The first free original within reach is taken, not the nearest one. That is enough
            // while the original vertices lie further apart than twice `t`, since a read vertex
            // then has one candidate at most.
            if (!used[i] && Distance(p, want[i]) <= t) {
                used[i] = matched = true;
            }
        }
        EXPECT_TRUE(matched) << p.x << " " << p.y << " " << p.z;
    }
}

// `p` projects onto the surface of face `f` within `t`.
void ExpectOnSurface(const RkgSurface& surface, const Point3& p, double t, std::uint32_t f) {
    RkgArray<SurfaceProjectionResult> feet;
    ASSERT_EQ(surface.ProjectPoint(p, 0, nullptr, nullptr, 1, feet), 0) << "face " << f;
    // A projection can report success and still yield no foot, so the size is checked before the
    // first result is used.
    ASSERT_GT(feet.size, 0u) << "face " << f;
    EXPECT_LE(feet.data[0].distance, t) << "face " << f << " at " << p.x << " " << p.y << " " << p.z;
}

// Points along every edge of each original face lie within `t` of the
// surface of the read face at the same position.
void ExpectSurfacesWithin(RkBrepData& original, RkBrepData& read, double t) {
    RkBrepData::FaceList want;
    RkBrepData::FaceList got;
    original.GetFaces(want, nullptr);
    read.GetFaces(got, nullptr);
    // Faces are paired by index, so the comparison relies on the reload keeping the order of the
    // faces. The count is asserted first because `got` is indexed with the positions of `want`.
    ASSERT_EQ(got.size, want.size);
    for (std::uint32_t f = 0; f < want.size; ++f) {
        // The surface comes from the read body and the sample points from the original one, so the
        // distance measured is how far the coding moved the surface along the face's boundary.
        const RkgSurface* surface = got.data[f]->Surface().GetPointer();
        ASSERT_NE(surface, nullptr) << f;
        for (std::uint32_t l = 0; l < want.data[f]->Loops().size; ++l) {
            const RkLoop& loop = *want.data[f]->Loops().data[l];
            // An edge shared by two faces is visited from both of them, and its points are then
            // held against each of the two read surfaces.
            for (std::uint32_t k = 0; k < loop.CoEdges().size; ++k) {
                const RkEdge* edge = loop.CoEdges().data[k]->Edge().GetPointer();
                const RkgCurve* curve = edge != nullptr ? edge->Curve().GetPointer() : nullptr;
                // An edge without a curve has nothing to sample and is passed over. A face without
                // loops is not sampled here at all; ExpectDomainPointsWithin covers that case.
                if (curve == nullptr) {
                    continue;
                }
                // A stored interval whose minimum exceeds its maximum counts as not set, and the
                // curve's own interval is used in its place. Sampling such a reversed range would
                // give parameters that do not belong to the edge.
                const Interval range = edge->StoredInterval().min <= edge->StoredInterval().max
                                           ? edge->StoredInterval()
                                           : curve->GetInterval();
                // The fractions include both ends, so the edge's end points are tested as well. On
                // a range from 2 to 6 the parameters are 2, 3, 4, 5 and 6.
                for (double s : {0.0, 0.25, 0.5, 0.75, 1.0}) {
                    Point3 p;
                    ASSERT_EQ(curve->EvaluatePoint(range.min + s * (range.max - range.min), nullptr, 1, p), 0);
                    ExpectOnSurface(*surface, p, t, f);
                }
            }
        }
    }
}

// Gives the tests temporary files that are removed when the test ends, on top of the session that
// SessionTest sets up.
class PrcCompressedBrepTest : public palvex::test::SessionTest {
protected:
    // Runs after a failed ASSERT too, so a test that stops halfway still has its files removed.
    // The result of the removal is ignored, which lets a path be listed twice or be gone already.
    // The base class is torn down last.
    void TearDown() override {
        for (const std::string& path : paths) {
            std::remove(path.c_str());
        }
        SessionTest::TearDown();
    }
    // Writes an empty file to get a usable path and registers it for removal before anything is
    // saved there. The path is returned by value, so it stays good when the vector grows with
    // later calls.
    std::string Path(const char* name) {
        paths.push_back(WriteTempFile(name, {}));
        return paths.back();
    }
    // Tests that write an input file with WriteTempFile themselves must add its path here,
    // otherwise the file stays behind.
    std::vector<std::string> paths;
};

}  // namespace

// Both reloads are compared with the model that was built, not with each other, so a drift that
// grew from the first save to the second would still have to fit within the one tolerance.
TEST_F(PrcCompressedBrepTest, CubeAndCylinderReloadWithinTheToleranceAndSaveAgainCompressed) {
    // The bodies' tolerance is 0.001: the factor is 10 and T = 0.01.
    const double t = 0.01;
    palvex::test::BrepCompression compression;
    compression.tolerance = t;
    RkgCountedPtr<RkModelFile> written = palvex::test::BuildCubeAndCylinder();
    const std::string first = Path("compressed-a.prc");
    // Serves both saves below. The list is not cleared between them, so the second check for
    // emptiness covers the two together.
    SaveWarnings warnings;
    ASSERT_EQ(palvex::test::SavePrc(*written, first.c_str(), &warnings.table, &compression), 0u);
    EXPECT_TRUE(SaveWarnings::Texts().empty()) << "no body was stored plain";

    RkgCountedPtr<RkModelFile> back(new RkModelFile());
    ASSERT_EQ(palvex::test::LoadPrc(first.c_str(), *back).result, 1u);
    // Faces, edges and vertices by part. Both rows satisfy Euler's formula for a closed solid: 8 -
    // 12 + 6 = 2 for the cube and 2 - 3 + 3 = 2 for the cylinder.
    const Figures figures[] = {{6, 12, 8}, {3, 3, 2}};
    for (std::uint32_t part = 0; part < 2; ++part) {
        SCOPED_TRACE(part == 0 ? "cube" : "cylinder");
        RkBrepData* read = PartBody(*back, part);
        RkBrepData* original = PartBody(*written, part);
        ASSERT_NE(read, nullptr);
        ASSERT_NE(original, nullptr);
        const Figures f = FiguresOf(*read);
        EXPECT_EQ(f.faces, figures[part].faces);
        EXPECT_EQ(f.edges, figures[part].edges);
        EXPECT_EQ(f.vertices, figures[part].vertices);
        // The grid is a hundred times finer than the tolerance: with t = 0.01 the step is 1e-4. A
        // read vertex must be a whole number of steps and also lie near its original.
        ExpectVerticesOnTheGridNear(*original, *read, t, t / 100);
        ExpectSurfacesWithin(*original, *read, t);
        // Asserted, not just expected, because the next line reads through the pointer.
        ASSERT_TRUE(read->TopoContext());
        EXPECT_EQ(read->TopoContext()->GetNoSwapFlag(), 1) << "read from compressed data";
    }

    // Saved again without the option: the bodies read compressed stay so,
    // at factor 1 in keep-coded mode.
    const std::string second = Path("compressed-b.prc");
    // No compression argument is passed. Whether the bodies are written compressed then depends on
    // what they carry from their read, and the flag checked after the reload shows that they were.
    ASSERT_EQ(palvex::test::SavePrc(*back, second.c_str(), &warnings.table), 0u);
    EXPECT_TRUE(SaveWarnings::Texts().empty());
    RkgCountedPtr<RkModelFile> again(new RkModelFile());
    ASSERT_EQ(palvex::test::LoadPrc(second.c_str(), *again).result, 1u);
    for (std::uint32_t part = 0; part < 2; ++part) {
        SCOPED_TRACE(part == 0 ? "cube again" : "cylinder again");
        RkBrepData* read = PartBody(*again, part);
        RkBrepData* original = PartBody(*written, part);
        ASSERT_NE(read, nullptr);
        const Figures f = FiguresOf(*read);
        EXPECT_EQ(f.faces, figures[part].faces);
        EXPECT_EQ(f.edges, figures[part].edges);
        EXPECT_EQ(f.vertices, figures[part].vertices);
        ExpectVerticesOnTheGridNear(*original, *read, t, t / 100);
        ExpectSurfacesWithin(*original, *read, t);
        EXPECT_EQ(read->TopoContext()->GetNoSwapFlag(), 1);
    }
    // The occurrences are cleared after the last use of the bodies, since the pointers from
    // PartBody are borrowed from these models.
    back->ClearProductOccurences();
    again->ClearProductOccurences();
    written->ClearProductOccurences();
}

TEST_F(PrcCompressedBrepTest, VerticesOffTheGridAreSnappedWithinTheTolerance) {
    // Moved, no vertex lies on the 1e-4 grid any more.
    const double t = 0.01;
    palvex::test::BrepCompression compression;
    compression.tolerance = t;
    RkgCountedPtr<RkModelFile> written = palvex::test::BuildCubeAndCylinder();
    RkgAxis2Placement moved;
    // The axes stay (1,0,0) and (0,1,0), so this is a pure shift. In steps of 1e-4 it is 123.4567
    // along x, -765.4321 along y and about 333.33 along z, so a coordinate that was on the grid
    // leaves it.
    ASSERT_EQ(moved.Initialize(Point3(0.01234567, -0.07654321, 0.03333333), Point3(1, 0, 0), Point3(0, 1, 0), 0), 0);
    for (std::uint32_t part = 0; part < 2; ++part) {
        // The body is changed in place, so `written` holds the shifted shape from here on and is
        // what the reload is compared with.
        ASSERT_EQ(PartBody(*written, part)->Transform(moved, 1.0), 0u);
        // The expected grid step rests on the body's tolerance. If the transform altered it, the
        // checks below would test against the wrong step.
        ASSERT_EQ(PartBody(*written, part)->GetTolerance(), 0.001);
    }
    const std::string path = Path("compressed-scaled.prc");
    ASSERT_EQ(palvex::test::SavePrc(*written, path.c_str(), nullptr, &compression), 0u);
    RkgCountedPtr<RkModelFile> back(new RkModelFile());
    ASSERT_EQ(palvex::test::LoadPrc(path.c_str(), *back).result, 1u);
    for (std::uint32_t part = 0; part < 2; ++part) {
        SCOPED_TRACE(part == 0 ? "cube" : "cylinder");
        RkBrepData* read = PartBody(*back, part);
        RkBrepData* original = PartBody(*written, part);
        ASSERT_NE(read, nullptr);
        const std::vector<Point3> corners = VertexPoints(*original);
        ASSERT_FALSE(corners.empty());
        // Confirms that the original really is off the grid. Without this the snapping checks
        // could pass on vertices that needed no snapping. The distance to the nearest grid line
        // must exceed a thousandth of a step.
        EXPECT_GT(std::fabs(corners.back().x * 1e4 - std::round(corners.back().x * 1e4)), 1e-3);
        ExpectVerticesOnTheGridNear(*original, *read, t, t / 100);
        ExpectSurfacesWithin(*original, *read, t);
    }
    back->ClearProductOccurences();
    written->ClearProductOccurences();
}

namespace {

// Items that are not B-reps, or have no data, are skipped, so an index in the result need not be
// the item's index in the part. Callers compare two models by position, which relies on both
// keeping their bodies in the same order.
std::vector<RkBrepData*> AllBodies(RkPartDefinition& part) {
    std::vector<RkBrepData*> bodies;
    for (std::uint32_t i = 0; i < part.RepresentationItems().size; ++i) {
        auto* brep = dynamic_cast<RkBrepModel*>(part.RepresentationItems().data[i].GetPointer());
        if (brep != nullptr && brep->GetBrepData() != nullptr) {
            bodies.push_back(brep->GetBrepData());
        }
    }
    return bodies;
}

// Points of the original faces' surfaces across their domains lie within
// `t` of the read faces' surfaces.
void ExpectDomainPointsWithin(RkBrepData& original, RkBrepData& read, double t) {
    RkBrepData::FaceList want;
    RkBrepData::FaceList got;
    original.GetFaces(want, nullptr);
    read.GetFaces(got, nullptr);
    ASSERT_EQ(got.size, want.size);
    for (std::uint32_t f = 0; f < want.size; ++f) {
        const RkgSurface* from = want.data[f]->Surface().GetPointer();
        const RkgSurface* to = got.data[f]->Surface().GetPointer();
        ASSERT_NE(from, nullptr);
        ASSERT_NE(to, nullptr);
        // Checked apart from the distance: a surface of another type could lie close enough to
        // pass the point checks although the coding had changed its kind.
        EXPECT_EQ(to->GetPRCType(), from->GetPRCType()) << f;
        const Box2 domain = from->GetDomain();
        // Six points inside the domain, clear of its borders. On a domain from 0 to 2 in the first
        // parameter, the fractions 0.1, 0.5 and 0.9 give 0.2, 1.0 and 1.8. No loops are needed, so
        // this works for untrimmed faces too.
        for (double a : {0.1, 0.5, 0.9}) {
            for (double b : {0.2, 0.7}) {
                const Point2 uv(domain.min.x + a * (domain.max.x - domain.min.x),
                                domain.min.y + b * (domain.max.y - domain.min.y));
                Point3 p[1];
                ASSERT_EQ(from->Evaluate(uv, 0, nullptr, 1, p), 0);
                ExpectOnSurface(*to, p[0], t, f);
            }
        }
    }
}

}  // namespace

TEST_F(PrcCompressedBrepTest, TheAnalyticFixtureAndASquareGridCompressAndReload) {
    palvex::test::BrepCompression compression;
    compression.tolerance = 0.01;
    {
        SCOPED_TRACE("brep_analytic.prc: four loopless faces, generic");
        const std::string in = WriteTempFile("compressed-analytic-in.prc", palvex::test::PrcFixtureBytes("brep_analytic.prc"));
        paths.push_back(in);
        RkgCountedPtr<RkModelFile> model(new RkModelFile());
        ASSERT_EQ(palvex::test::LoadPrc(in.c_str(), *model).result, 1u);
        const std::string out = Path("compressed-analytic.prc");
        SaveWarnings warnings;
        ASSERT_EQ(palvex::test::SavePrc(*model, out.c_str(), &warnings.table, &compression), 0u);
        EXPECT_TRUE(SaveWarnings::Texts().empty());
        RkgCountedPtr<RkModelFile> back(new RkModelFile());
        ASSERT_EQ(palvex::test::LoadPrc(out.c_str(), *back).result, 1u);
        const std::vector<RkBrepData*> want = AllBodies(*model->ProductOccurences().data[0]->GetPartDefinition());
        const std::vector<RkBrepData*> got = AllBodies(*back->ProductOccurences().data[0]->GetPartDefinition());
        // Both sizes are asserted before the loop, which indexes the two lists with one counter.
        ASSERT_EQ(want.size(), 4u);
        ASSERT_EQ(got.size(), 4u);
        for (std::size_t i = 0; i < want.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(got[i]->TopoContext()->GetNoSwapFlag(), 1) << "read compressed";
            // The faces have no edges to sample, so points of their domains are used. The limit of
            // 1e-9 is far below the compression tolerance of 0.01: these surfaces must come back
            // almost exactly, not merely within the tolerance.
            ExpectDomainPointsWithin(*want[i], *got[i], 1e-9);
        }
        back->ClearProductOccurences();
        model->ClearProductOccurences();
    }
    {
        SCOPED_TRACE("SquareGrid(10)");
        // Kept in a variable for the whole block, because the original body is read from it again
        // after the reload.
        palvex::test::SolidFixture grid = palvex::test::SquareGrid(10);
        RkgCountedPtr<RkModelFile> model(new RkModelFile());
        RkgCountedPtr<RkProductOccurence> occurrence = palvex::test::NamedOccurrence(u"grid");
        occurrence->SetPartDefinition(palvex::test::SolidPart(grid, 0xFFFF).GetPointer());
        model->AddProductOccurence(occurrence.GetPointer(), true);
        const std::string out = Path("compressed-grid.prc");
        ASSERT_EQ(palvex::test::SavePrc(*model, out.c_str(), nullptr, &compression), 0u);
        RkgCountedPtr<RkModelFile> back(new RkModelFile());
        ASSERT_EQ(palvex::test::LoadPrc(out.c_str(), *back).result, 1u);
        const std::vector<RkBrepData*> got = AllBodies(*back->ProductOccurences().data[0]->GetPartDefinition());
        ASSERT_EQ(got.size(), 1u);
        const Figures f = FiguresOf(*got[0]);
        // Ten by ten cells make 100 faces. They have 11 lines of 10 edges in both directions, 2 *
        // 11 * 10 = 220 edges, and 11 * 11 = 121 vertices. Had shared edges been written once per
        // face there would be 400.
        EXPECT_EQ(f.faces, 100u);
        EXPECT_EQ(f.edges, 220u);
        EXPECT_EQ(f.vertices, 121u);
        EXPECT_EQ(got[0]->TopoContext()->GetNoSwapFlag(), 1);
        ExpectVerticesOnTheGridNear(*grid.data, *got[0], 0.01, 1e-4);
        ExpectSurfacesWithin(*grid.data, *got[0], 0.01);
        back->ClearProductOccurences();
        model->ClearProductOccurences();
    }
}

TEST_F(PrcCompressedBrepTest, InReadBackModeTheSavedModelHoldsWhatItsReaderGets) {
    palvex::test::BrepCompression compression;
    compression.tolerance = 0.01;
    compression.readBack = true;
    RkgCountedPtr<RkModelFile> written = palvex::test::BuildCubeAndCylinder();
    RkgAxis2Placement moved;
    ASSERT_EQ(moved.Initialize(Point3(0.01234567, -0.07654321, 0.03333333), Point3(1, 0, 0), Point3(0, 1, 0), 0), 0);
    // Notes which body objects the model held before the save, to tell afterwards whether they
    // were replaced.
    RkBrepData* before[2] = {};
    for (std::uint32_t part = 0; part < 2; ++part) {
        before[part] = PartBody(*written, part);
        // The shift puts the vertices off the grid, so the coded values differ from the original
        // ones. On vertices already on the grid, the exact comparison below could hold without the
        // decoded copy having been taken.
        ASSERT_EQ(before[part]->Transform(moved, 1.0), 0u);
    }
    const std::string path = Path("compressed-read-back.prc");
    SaveWarnings warnings;
    ASSERT_EQ(palvex::test::SavePrc(*written, path.c_str(), &warnings.table, &compression), 0u);
    EXPECT_TRUE(SaveWarnings::Texts().empty()) << "no body was stored plain";
    RkgCountedPtr<RkModelFile> back(new RkModelFile());
    ASSERT_EQ(palvex::test::LoadPrc(path.c_str(), *back).result, 1u);
    for (std::uint32_t part = 0; part < 2; ++part) {
        SCOPED_TRACE(part == 0 ? "cube" : "cylinder");
        RkBrepData* held = PartBody(*written, part);
        RkBrepData* read = PartBody(*back, part);
        ASSERT_NE(read, nullptr);
        // Only addresses are compared. The earlier bodies may be gone once the model holds others,
        // so `before` must not be read through after the save.
        EXPECT_NE(held, before[part]) << "the model took the decoded copy";
        const std::vector<Point3> mine = VertexPoints(*held);
        const std::vector<Point3> theirs = VertexPoints(*read);
        ASSERT_EQ(mine.size(), theirs.size());
        for (std::size_t i = 0; i < mine.size(); ++i) {
            // Compared for exact equality, unlike in the other tests: the model's body and the
            // reloaded one are both decoded from the same coded data, so even a difference in the
            // last bit means that the two have parted. The vertices are paired by position.
            EXPECT_EQ(mine[i].x, theirs[i].x) << i;
            EXPECT_EQ(mine[i].y, theirs[i].y) << i;
            EXPECT_EQ(mine[i].z, theirs[i].z) << i;
        }
        // The reloaded body takes the place of the original here and the model's own body is the
        // one measured. The limit leaves room for rounding in the projection and nothing more.
        ExpectDomainPointsWithin(*read, *held, 1e-12);
    }
    back->ClearProductOccurences();
    written->ClearProductOccurences();
}

namespace {

// Writes the highest bit of a byte first, so 0x05 becomes "00000101". As text, a run of bits can
// be searched for at any position, also where it does not start on a byte boundary.
std::string BitsOf(const std::vector<std::uint8_t>& bytes) {
    std::string bits;
    for (const std::uint8_t byte : bytes) {
        for (int b = 7; b >= 0; --b) {
            bits.push_back(((byte >> b) & 1) != 0 ? '1' : '0');
        }
    }
    return bits;
}

// The reverse of BitsOf. The length is rounded up to whole bytes and the rest of the last byte
// stays zero: "101" gives the one byte 0xA0, and 10 bits take (10 + 7) / 8 = 2 bytes. Going there
// and back can therefore add up to seven zero bits.
std::vector<std::uint8_t> Packed(const std::string& bits) {
    std::vector<std::uint8_t> out((bits.size() + 7) / 8, 0);
    for (std::size_t i = 0; i < bits.size(); ++i) {
        if (bits[i] == '1') {
            out[i / 8] |= static_cast<std::uint8_t>(0x80u >> (i % 8));
        }
    }
    return out;
}

// The bits the compressed body reader consumes of `bits` (0 when it fails).
std::uint64_t BodyLength(const std::string& bits) {
    const std::vector<std::uint8_t> bytes = Packed(bits);
    palvex::test::CurrentContextRead in(bytes, 8137);
    std::uint64_t length = 0;
    {
        const RkgCountedPtr<RkBrepData> body(new RkBrepData());
        // The return value and the stream's status must both be good. A body that fails either
        // leaves the length at 0.
        if (ReadCompressedBrep(in.stream, *body) == 1 && in.stream.GetStatus() == 0) {
            length = in.stream.GetInput()->SectionBitsRead();
        }
        // Reached after a failed read as well, which is why the length is kept in a variable
        // instead of being returned from inside the condition.
        body->SetTopoContext(RkgCountedPtr<RkTopoContext>());
    }
    return length;
}

// Every zlib stream of a file, inflated, as bits.
std::vector<std::string> InflatedStreams(const std::vector<std::uint8_t>& file) {
    std::vector<std::string> streams;
    // The positions of the streams are not known, so every offset is tried. The bound keeps both
    // header bytes inside the file.
    for (std::size_t at = 0; at + 2 <= file.size(); ++at) {
        // A zlib header with the usual 32K window starts with 0x78, and its two bytes read as one
        // big-endian number are a multiple of 31: 0x789C is 30876 = 31 * 996. Other bytes can
        // satisfy this by chance; those are left to fail in the inflation.
        if (file[at] != 0x78 || ((file[at] << 8) | file[at + 1]) % 31 != 0) {
            continue;
        }
        // Sets the largest stream that is found: one that inflates to more than 65536 bytes does
        // not fit, makes uncompress2 fail and is left out.
        std::vector<std::uint8_t> plain(1 << 16);
        uLongf size = static_cast<uLongf>(plain.size());
        // The stream's length is not known, so the whole rest of the file is offered as input.
        // uncompress2 stops at the stream's own end and accepts that more bytes follow.
        uLong used = static_cast<uLong>(file.size() - at);
        if (uncompress2(plain.data(), &size, file.data() + at, &used) == Z_OK) {
            plain.resize(size);
            streams.push_back(BitsOf(plain));
        }
    }
    return streams;
}

// The inflated section of a file that starts with the type code, as bits;
// empty when none does.
std::string SectionBits(const std::vector<std::uint8_t>& file, std::uint32_t code) {
    // UnsignedInteger: a 1 and 8 bits per byte, low byte first, then a 0.
    std::string prefix;
    // For 307, which is 0x133, the bytes are 0x33 and then 0x01, so the prefix is 1 00110011 1
    // 00000001 0, 19 bits long. A code of 0 would give the single bit 0.
    for (std::uint32_t value = code; value != 0; value >>= 8) {
        prefix += '1';
        for (int b = 7; b >= 0; --b) {
            prefix += ((value >> b) & 1) != 0 ? '1' : '0';
        }
    }
    prefix += '0';
    for (std::string bits : InflatedStreams(file)) {
        // Searching backwards from position 0 can match only at the start, so this is a test for
        // the prefix. The first stream in file order that has it wins.
        if (bits.rfind(prefix, 0) == 0) {
            return bits;
        }
    }
    return {};
}

// The same without its trailing zero bits: writers pad differently.
std::string SectionContent(const std::vector<std::uint8_t>& file, std::uint32_t code) {
    std::string bits = SectionBits(file, code);
    // "0110100" becomes "01101". When no 1 is left, or the section is empty, the search gives
    // npos, adding 1 wraps it to 0 and the whole string is erased. Zero bits that belong to the
    // content go too, so both sides of a comparison must be trimmed alike.
    bits.erase(bits.find_last_not_of('0') + 1);
    return bits;
}

// The summary of the one body of a file's extra-geometry section as another
// reader takes it: its type and tolerance (type 0 when it does not read).
struct BodySummary {
    std::uint32_t type = 0;
    // Negative while nothing has been read, so it cannot be taken for a declared tolerance.
    double tolerance = -1.0;
};

BodySummary SummaryOf(const std::vector<std::uint8_t>& file) {
    BodySummary out;
    // A section as a file holds it: deflated.
    const std::vector<std::uint8_t> plain = Packed(SectionBits(file, 307));
    // compressBound gives the room needed in the worst case. compress2 then sets the size to the
    // bytes actually written, and the buffer is cut to it before the stream is opened on it.
    uLongf size = compressBound(static_cast<uLong>(plain.size()));
    std::vector<std::uint8_t> bytes(size);
    if (compress2(bytes.data(), &size, plain.data(), static_cast<uLong>(plain.size()), Z_DEFAULT_COMPRESSION) != Z_OK) {
        return out;
    }
    bytes.resize(size);
    // Declared before the stream, which is given its address, so that it is destroyed after it.
    RkDeserializationContext context(8137);
    RkDeserialization stream(bytes.data(), static_cast<std::uint32_t>(bytes.size()), 0);
    stream.SetReadContext(&context);
    std::uint32_t code = 0;
    std::uint32_t attributes = 1;
    std::uint32_t sameName = 0;
    RkContextSerializationHelper& helper = context.GeometryReferences();
    // The conditions run from left to right in the order of the section's fields, and each read
    // moves the stream on, so they cannot be reordered. The first failure ends the chain. Exactly
    // one record is accepted before the first one is used.
    if (stream.ReadUnsignedInteger(code) == 1 && code == 307 && stream.ReadUnsignedInteger(attributes) == 1 &&
        stream.ReadBoolean(sameName) == 1 && helper.ReadExtraGeometry(stream) == 1 && helper.Records().size == 1 &&
        helper.Records().data[0]->GetBodySummary(1, out.type, out.tolerance) == 1) {
        return out;
    }
    // Returns a fresh summary instead of `out`, which a failed call may have filled in part.
    return {};
}

}  // namespace

// What the file declares and the coding does not use goes back as read: the
// summary's tolerance of the compressed body (0.001 here, the body's own
// 0.0001, the writer's 0.1), the context's tolerance (0) and behaviour byte,
// which the body's read sets to its own, and the body's behaviour byte. The
// geometry section of the saved file (up to its user data) and the
// extra-geometry section are the read ones bit for bit. A declared value
// holds only while what it was read beside does: once the body's tolerance
// changes, the computed values are written.
TEST_F(PrcCompressedBrepTest, DeclaredValuesOfTheCompressedFixtureAreWrittenBackAsRead) {
    const std::vector<std::uint8_t> fixture = palvex::test::PrcFixtureBytes("brep_compressed.prc");
    ASSERT_EQ(SummaryOf(fixture).type, 156u);
    ASSERT_EQ(SummaryOf(fixture).tolerance, 0.001);
    // Geometry-section bits: the context's behaviour byte at 43, the
    // body's (after its code and base bit) at 81.
    struct Case {
        const char* what;
        // Counted in bits from the start of the inflated geometry section, not in bytes of the
        // file.
        std::size_t at;
        // The bits to put there, as text. An empty string leaves the fixture unpatched.
        const char* bits;
    };
    const Case cases[] = {
        {"as written by the other writer", 0, ""},
        {"context behaviour 0x01", 43, "00000001"},
        {"context behaviour 0xF2 (bits the library keeps for itself)", 43, "11110010"},
        {"body behaviour 0x04 (box from CAD data)", 81, "00000100"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts again from the unchanged fixture, so the patches do not add up.
        const std::vector<std::uint8_t> source =
            *c.bits == 0 ? fixture : palvex::test::PatchGeometryBits(fixture, c.at, c.bits);
        const std::string in = WriteTempFile("declared-in.prc", source);
        paths.push_back(in);
        RkgCountedPtr<RkModelFile> model(new RkModelFile());
        ASSERT_EQ(palvex::test::LoadPrc(in.c_str(), *model).result, 1u);
        const std::string out = Path("declared-out.prc");
        ASSERT_EQ(palvex::test::SavePrc(*model, out.c_str()), 0u);
        model->ClearProductOccurences();
        const std::vector<std::uint8_t> saved = palvex::test::ReadFileBytes(out);
        // The geometry section up to its user data, which the writer fills
        // with its own extension where the file's is empty.
        const std::string geometry = SectionContent(source, 306);
        // An empty string is a prefix of anything, so without this check the comparison below
        // would pass when the section was not found.
        ASSERT_FALSE(geometry.empty());
        // Only the leading part is compared, as the saved section may go on with the writer's user
        // data. The extra-geometry section below is compared whole.
        EXPECT_EQ(SectionContent(saved, 306).substr(0, geometry.size()), geometry);
        EXPECT_EQ(SectionContent(saved, 307), SectionContent(source, 307));
        const BodySummary summary = SummaryOf(saved);
        EXPECT_EQ(summary.type, 156u);
        EXPECT_EQ(summary.tolerance, 0.001);

        // Read back, the saved file keeps its body's own tolerance for the
        // coding, and saves again as it was saved.
        RkgCountedPtr<RkModelFile> back(new RkModelFile());
        ASSERT_EQ(palvex::test::LoadPrc(out.c_str(), *back).result, 1u);
        const std::vector<RkBrepData*> again = AllBodies(*back->ProductOccurences().data[0]->GetPartDefinition());
        ASSERT_EQ(again.size(), 1u);
        // The declared 0.001 belongs to the summary alone. It must not have replaced the body's
        // own tolerance, which is the value the coding works with.
        EXPECT_EQ(again[0]->GetTolerance(), 0.0001);
        const std::string second = Path("declared-second.prc");
        ASSERT_EQ(palvex::test::SavePrc(*back, second.c_str()), 0u);
        back->ClearProductOccurences();
        EXPECT_EQ(SummaryOf(palvex::test::ReadFileBytes(second)).tolerance, 0.001);
    }

    RkgCountedPtr<RkModelFile> model(new RkModelFile());
    const std::string in = WriteTempFile("declared-changed-in.prc", fixture);
    paths.push_back(in);
    ASSERT_EQ(palvex::test::LoadPrc(in.c_str(), *model).result, 1u);
    const std::vector<RkBrepData*> read = AllBodies(*model->ProductOccurences().data[0]->GetPartDefinition());
    ASSERT_EQ(read.size(), 1u);
    // Any value other than the 0.0001 that was read would do. The change is what ends the validity
    // of the declared values.
    ASSERT_EQ(read[0]->SetTolerance(0.0002), 0);
    const std::string out = Path("declared-changed-out.prc");
    ASSERT_EQ(palvex::test::SavePrc(*model, out.c_str()), 0u);
    model->ClearProductOccurences();
    const std::vector<std::uint8_t> saved = palvex::test::ReadFileBytes(out);
    // The expected value is asked from a newly made writer instead of being written out, so the
    // test follows the default if that changes.
    EXPECT_EQ(SummaryOf(saved).tolerance, RkSerialization().GetBrepCompressionTolerance());
    EXPECT_NE(SectionContent(saved, 306), SectionContent(fixture, 306)) << "the context's new tolerance is written";
    RkgCountedPtr<RkModelFile> back(new RkModelFile());
    ASSERT_EQ(palvex::test::LoadPrc(out.c_str(), *back).result, 1u);
    const std::vector<RkBrepData*> again = AllBodies(*back->ProductOccurences().data[0]->GetPartDefinition());
    ASSERT_EQ(again.size(), 1u);
    EXPECT_EQ(again[0]->GetTolerance(), 0.0002);
    back->ClearProductOccurences();
}

// A body read compressed is written compressed again in its coded form
// (factor 1, the coded tolerance): the independent writer's body of the
// fixture comes out bit for bit, although the save does not ask for
// compression.
TEST_F(PrcCompressedBrepTest, TheCompressedFixtureSavedAgainWritesItsBodyBitForBit) {
    const std::string fixture = palvex::test::BrepCompressedBodyBits();
    // The fixture's bits can run on past the body, so the reader itself is used to find where it
    // ends. The text is then cut there, and padding takes no part in the search.
    const std::uint64_t length = BodyLength(fixture);
    ASSERT_GT(length, 1000u) << "the fixture's body reads";
    const std::string body = fixture.substr(0, length);

    const std::string in = WriteTempFile("compressed-fixture-in.prc", palvex::test::PrcFixtureBytes("brep_compressed.prc"));
    paths.push_back(in);
    RkgCountedPtr<RkModelFile> model(new RkModelFile());
    ASSERT_EQ(palvex::test::LoadPrc(in.c_str(), *model).result, 1u);
    const std::string out = Path("compressed-fixture-out.prc");
    SaveWarnings warnings;
    ASSERT_EQ(palvex::test::SavePrc(*model, out.c_str(), &warnings.table), 0u);
    EXPECT_TRUE(SaveWarnings::Texts().empty()) << "the body was not stored plain";

    std::size_t found = 0;
    // The body is searched for as text because it follows other fields in its section and can
    // start at any bit. The count is of streams that contain it.
    for (const std::string& stream : InflatedStreams(palvex::test::ReadFileBytes(out))) {
        if (stream.find(body) != std::string::npos) {
            ++found;
        }
    }
    EXPECT_EQ(found, 1u) << "the saved file holds the fixture's body once";

    // And it reads back as the same two patches.
    RkgCountedPtr<RkModelFile> back(new RkModelFile());
    ASSERT_EQ(palvex::test::LoadPrc(out.c_str(), *back).result, 1u);
    // The first model is still needed as the reference, so its occurrences are cleared only at the
    // end.
    const std::vector<RkBrepData*> want = AllBodies(*model->ProductOccurences().data[0]->GetPartDefinition());
    const std::vector<RkBrepData*> got = AllBodies(*back->ProductOccurences().data[0]->GetPartDefinition());
    ASSERT_EQ(got.size(), 1u);
    ASSERT_EQ(want.size(), 1u);
    EXPECT_EQ(got[0]->TopoContext()->GetNoSwapFlag(), 1);
    ExpectDomainPointsWithin(*want[0], *got[0], 1e-12);
    back->ClearProductOccurences();
    model->ClearProductOccurences();
}

// A read then a save is a fixed point from the first compressed save on.
// The tube of disk_and_tube.prc is coded as a B-spline surface closed in u
// and v, whose reader copies its first row and column onto its last: the
// read surface holds the copies where the saved one had its own points, and
// its next save coded those, a few bits off the first save's.
TEST_F(PrcCompressedBrepTest, TheSaveOfAReadCompressedSaveIsThatSave) {
    // Left at its default values: what matters here is that the saves agree with each other, not
    // how close they come to the input.
    palvex::test::BrepCompression compression;
    const std::string in = WriteTempFile("settled-in.prc", palvex::test::PrcFixtureBytes("disk_and_tube.prc"));
    paths.push_back(in);
    std::vector<std::vector<std::uint8_t>> saves;
    std::string from = in;
    // The rounds form a chain: the first reads the fixture, the second what the first saved and
    // the third what the second saved. For this `from` is moved on to the new file before each
    // save.
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        RkgCountedPtr<RkModelFile> model(new RkModelFile());
        ASSERT_EQ(palvex::test::LoadPrc(from.c_str(), *model).result, 1u);
        ASSERT_EQ(model->ProductOccurences().size, 1u);
        const std::vector<RkBrepData*> bodies = AllBodies(*model->ProductOccurences().data[0]->GetPartDefinition());
        ASSERT_EQ(bodies.size(), 2u);
        for (RkBrepData* body : bodies) {
            // The fixture's bodies are stored plain and give 0. From the second round on the input
            // is a compressed save and gives 1, which shows that the flag tells the two kinds of
            // read apart.
            EXPECT_EQ(body->TopoContext()->GetNoSwapFlag(), round == 0 ? 0 : 1) << "read compressed after a save";
        }
        from = Path(("settled-" + std::to_string(round) + ".prc").c_str());
        ASSERT_EQ(palvex::test::SavePrc(*model, from.c_str(), nullptr, &compression), 0u);
        model->ClearProductOccurences();
        saves.push_back(palvex::test::ReadFileBytes(from));
    }
    // Whole files are compared byte for byte, so anything that varied from one save to the next
    // would show as well. The fixture itself is not compared, since it is not a compressed save.
    EXPECT_EQ(saves[1], saves[0]);
    EXPECT_EQ(saves[2], saves[1]);
}
