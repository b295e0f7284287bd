/*
 * Checks how RkBrepModel turns B-rep data into face tessellations and keeps them as a stored or a
 * display form. Many tests put ScriptedBrepData in place of the real driver, so that chord
 * heights, scaling, skip reports and reuse can be checked with small known numbers; later tests
 * mesh real cube and UV-only faces. A request enters through GetTessellation, ComputeGraphics or
 * MakePolyItem, and the tests read its results, flags and the model's kept forms. Warnings, the
 * product hook and the iso line counts are global state, so tests that change them reset them.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdarg>
#include <string>
#include <vector>

#include "base/RkTypeIds.h"
#include "base/output/RkOutputFunctions.h"
#include "geometry/GeometryTestSupport.h"
#include "geometry/RkBrepModel.h"
#include "tessellation/RkProductTessellation.h"
#include "rkgeom/core/RkStrongAssertFailed.h"
#include "rkgeom/core/RkgBoxHelpers.h"
#include "support/AnalyticFaceBuilders.h"
#include "support/TopologyBuilders.h"
#include "tessellation/prc/Rk3DTessData.h"
#include "tessellation/RkGraphicsRequest.h"
#include "tessellation/stored/RkStoredTessData.h"
#include "tessellation/TessSettings.h"
#include "triangulation/face/TessellateProductItemHook.h"
#include "tessellation/containers/RkArrayOfTessData.h"
#include "tessellation/containers/RkPoolOfPoints.h"
#include "tessellation/stored/RkSolidFaceTessData.h"

namespace {

using palvex::test::ContextPtr;

// Stands for the B-rep tessellation drivers: fills the given number of face
// tessellations over one pool of the given points, the first `skipped` ones
// null, and answers the skip count (or the failure).
class ScriptedBrepData : public RkBrepData {
public:
    std::uint32_t GetTessellation(RkGraphicParameters& parameters,
                                  RkgCountedPtr<RkArrayOfTessData>& result) override {
        // Counted before the failure exit, so a failing call counts too. The chord noted next is
        // the one handed to the driver, already in the data's units.
        ++calls;
        seenChord = parameters.ChordHeight;
        // A failing call leaves before the pool or an item is added, so the result array stays as
        // it was handed in.
        if (fail) {
            return 0xFFFFFFFF;
        }
        // The same flag picks the pool class here and guards the cast below, so the cast matches
        // the object. Adding one normal per point keeps both arrays in step.
        RkgCountedPtr<RkPoolOfPoints> pool(normalized ? new RkNormalizedPoolOfPoints : new RkPoolOfPoints);
        for (const Point3& p : points) {
            pool->AddPoint3d(p);
            if (normalized) {
                static_cast<RkNormalizedPoolOfPoints&>(*pool).AddNormal(0.0f, 0.0f, 1.0f);
            }
        }
        result->SetPoolOfPoints(pool.GetPointer());
        for (std::uint32_t i = 0; i < entries; ++i) {
            RkgCountedPtr<RkTessData> entry;
            // With 10 entries and 2 skipped, items 0 and 1 are null, items 2 to 9 are faces, and
            // the return value is 2.
            if (i >= skipped) {
                auto* face = new RkSolidFaceTessData(pool.GetPointer(), orientation, 0xFFFF, 0xFFFF);
                face->boundingSphere.radius = 1.0;
                if (faceTriangles) {
                    TriangleIndices triangle;
                    // Corner indices are offsets into the flat float arrays, three floats per
                    // entry, so 0, 3 and 6 name the first three points. A test that turns on
                    // faceTriangles must therefore script at least three points.
                    triangle.SetPoints(0, 3, 6);
                    triangle.SetNormals(0, 3, 6);
                    face->triangles.Append(triangle);
                }
                entry = face;
            }
            result->Items.Append(entry);
        }
        result->BoundingSphere.radius = sphereRadius;
        return skipped;
    }

    std::uint32_t entries = 0;
    std::uint32_t skipped = 0;
    bool fail = false;
    std::vector<Point3> points;
    std::uint8_t orientation = 0;
    double sphereRadius = -1.0;
    // A normalized pool (one normal per point), and a triangle of the first
    // three points in every face.
    bool normalized = false;
    bool faceTriangles = false;
    std::uint32_t calls = 0;
    // Minus one stands for a driver that has not been called yet, since a real chord height is
    // positive.
    double seenChord = -1.0;
};

// Scripted data over the solid's topology, which it takes from the fixture.
RkgCountedPtr<ScriptedBrepData> ScriptedOver(palvex::test::SolidFixture& solid) {
    RkgCountedPtr<ScriptedBrepData> data(new ScriptedBrepData);
    data->AddConnex(solid.data->Connexes()[0]);
    // The fixture gives up its own data here, so solid.data is null afterwards and tests must go
    // on with the returned object.
    solid.data = nullptr;
    EXPECT_EQ(data->SetTopoContext(solid.context), 0);
    return data;
}

// A model over scripted data with an own context and no topology, so its faces come from the
// script alone.
struct Scripted {
    ContextPtr context{new RkTopoContext};
    RkgCountedPtr<ScriptedBrepData> data{new ScriptedBrepData};
    RkgCountedPtr<RkBrepModel> model{new RkBrepModel};

    explicit Scripted(double scale = 1.0) {
        context->SetScale(scale);
        EXPECT_EQ(data->SetTopoContext(context), 0);
        // The model shares this data object, so a test can still change the script through the
        // data member after construction.
        model->SetBrepData(RkgCountedPtr<RkBrepData>(data.GetPointer()));
    }
};

// The recorder is called through a plain function pointer and cannot carry state, so the records
// are globals. Formats and contexts get one entry per warning, but arguments get one only for
// formats with %d, so their indices need not match.
std::vector<std::u16string> warningFormats;
std::vector<int> warningArguments;
std::vector<const RkWChar*> warningContexts;

int RecordWarning(const RkWChar* context, const RkWChar* format, ...) {
    warningContexts.push_back(context);
    warningFormats.emplace_back(format);
    // The argument is read only when the format announces it, because fetching a variadic argument
    // that was not passed is undefined behaviour.
    if (warningFormats.back().find(u"%d") != std::u16string::npos) {
        va_list arguments;
        va_start(arguments, format);
        warningArguments.push_back(va_arg(arguments, int));
        va_end(arguments);
    }
    return 0;
}

// Records the warnings for the life of the object, then restores the table.
class WarningRecorder {
public:
    // The current table is copied before it is replaced. Only the warning entry changes, so other
    // output functions keep working during the test, and clearing the records keeps warnings of
    // earlier cases out.
    WarningRecorder() : saved(GetOutputFunctions()) {
        warningFormats.clear();
        warningArguments.clear();
        warningContexts.clear();
        RkOutputFunctions table = saved;
        table.reportWarning = &RecordWarning;
        SetOutputFunctions(&table);
    }
    ~WarningRecorder() { SetOutputFunctions(&saved); }

private:
    RkOutputFunctions saved;
};

// This counted pointer keeps the recorded model alive, so a test has to null it before the model
// can be released.
RkgCountedPtr<RkRepresentationItem> hookItem;
std::uint32_t hookEntries = 0;

std::uint32_t RecordHook(RkRepresentationItem* item, RkGraphicParameters& parameters) {
    hookItem = item;
    // The entry count is taken during the call, because the caller's own result array stays empty
    // and could not show it afterwards.
    hookEntries = parameters.Results ? parameters.Results->Items.size : 0;
    return 0;
}

double Diagonal(const Box3& box) {
    const Point3 d(box.max.x - box.min.x, box.max.y - box.min.y, box.max.z - box.min.z);
    return std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
}

}  // namespace

TEST(RkBrepModelTessellation, ChordHeightComesFromTheModelBoxInTheDataUnits) {
    // A zero chord becomes the box diagonal divided by 600, so 600 gives 1.0. At scale 2 the 300
    // long box also measures 600 for the caller; the chord is again 1.0, but 1.0 / 2 = 0.5 in data
    // units. An empty box counts as diagonal 1. A given chord of 0.0005 stays as the caller set
    // it, while the working copy is raised to 0.01; 0.5 is large enough to pass unchanged.
    const struct {
        const char* name;
        double scale;
        bool withBox;
        Box3 box;
        double chord;
        double granularity;
        double expectedChord;
        double expectedWorking;
    } cases[] = {
        {"diagonal 600", 1.0, true, Box3(Point3(0, 0, 0), Point3(600, 0, 0)), 0.0, 0.0, 1.0, 1.0},
        {"scale 2", 2.0, true, Box3(Point3(0, 0, 0), Point3(0, 300, 0)), 0.0, 0.0, 1.0, 0.5},
        {"empty box", 1.0, false, Box3(), 0.0, 0.0, 1.0 / 600.0, 1.0 / 600.0},
        {"below the granularity", 1.0, false, Box3(), 0.0005, 1.0, 0.0005, 0.01},
        {"above the granularity", 1.0, false, Box3(), 0.5, 1.0, 0.5, 0.5},
    };
    for (const auto& c : cases) {
        Scripted s(c.scale);
        if (c.withBox) {
            ASSERT_EQ(s.data->SetBoundingBox(RkBrepData::kFixedBox, c.box), 0) << c.name;
        }
        // The other cases give the context no granularity here, yet the check below expects its
        // parameters to be set after the preparation in every case.
        if (c.granularity != 0.0) {
            s.context->SetContextParameters(c.granularity, 0.001, 0.1, c.scale);
        }
        RkGraphicParameters parameters;
        parameters.ChordHeight = c.chord;
        RkGraphicParameters working;
        // Starting at 9 shows that the flag is written in both outcomes, 1 for a derived chord and
        // 0 for a given one.
        std::uint8_t derived = 9;
        ASSERT_EQ(s.model->PrepareTessellationParameters(parameters, working, derived), 0u) << c.name;
        EXPECT_EQ(derived, c.chord == 0.0 ? 1 : 0) << c.name;
        EXPECT_NEAR(parameters.ChordHeight, c.expectedChord, 1e-12) << c.name;
        EXPECT_NEAR(working.ChordHeight, c.expectedWorking, 1e-12) << c.name;
        EXPECT_TRUE(s.context->AreParametersSet()) << c.name;
        if (c.withBox) {
            // The model box is kept in the caller's units: in the second case 300 in the data
            // times scale 2 is 600.
            EXPECT_NEAR(Diagonal(parameters.ModelBox), 600.0, 1e-9) << c.name;
        }
        // The working copy shares the caller's result array.
        EXPECT_EQ(working.Results.GetPointer(), parameters.Results.GetPointer()) << c.name;
    }
}

TEST(RkBrepModelTessellation, PreparationResetsResultsAndSetsTheBandCounts) {
    Scripted s;
    RkGraphicParameters parameters;
    parameters.ChordHeight = 0.5;
    parameters.ExtraBandsFirst = 3;
    parameters.ExtraBandsSecond = 4;
    // This and the next two lines fill the parameters with leftovers of an earlier request, which
    // the preparation must clear.
    parameters.Auxiliary = new RkArrayOfTessData;
    parameters.Results->Items.Append(RkgCountedPtr<RkTessData>(new RkTessData));
    parameters.Results->BoundingSphere.radius = 2.0;
    RkGraphicParameters working;
    std::uint8_t derived = 0;
    ASSERT_EQ(s.model->PrepareTessellationParameters(parameters, working, derived), 0u);
    EXPECT_TRUE(parameters.Auxiliary.IsNull());
    EXPECT_EQ(parameters.Results->Items.size, 0u);
    // A negative radius marks an empty sphere, so the old 2.0 must not survive the reset.
    EXPECT_LT(parameters.Results->BoundingSphere.radius, 0.0);
    std::uint32_t isoLineCountV = 0, isoLineCountU = 0;
    palvex::detail::GetIsoLineCounts(isoLineCountV, isoLineCountU);
    // The first extra band count ends up as the V count and the second as the U count.
    EXPECT_EQ(isoLineCountV, 3u);
    EXPECT_EQ(isoLineCountU, 4u);
    // The counts are global, so they go back to 0 here; otherwise later tests would run with 3 and
    // 4.
    SetIsoLineCounts(0, 0);

    RkBrepModel empty;
    // Without B-rep data the preparation throws, so callers have to make sure there is data first.
    EXPECT_THROW(empty.PrepareTessellationParameters(parameters, working, derived), RkStrongAssertFailed);
}

TEST(RkBrepModelTessellation, SkippedFacesAreReportedNotFailed) {
    // Two of ten skipped faces give a warning with the number and set the flag. One of four and
    // three of ten are reported as a failed tessellation with flag 0, so the limit for these cases
    // lies between a fifth and a quarter. The returned status is 0 in all four.
    const struct {
        std::uint32_t entries;
        std::uint32_t skipped;
        const char16_t* format;
        std::uint32_t flag;
    } cases[] = {
        {10, 2, u"Skip %d faces during tessellation\n", 1},
        {10, 3, u"Tessellation failed\n", 0},
        {4, 1, u"Tessellation failed\n", 0},
        {5, 0, nullptr, 0},
    };
    for (const auto& c : cases) {
        Scripted s;
        s.data->entries = c.entries;
        s.data->skipped = c.skipped;
        RkGraphicParameters parameters;
        parameters.ChordHeight = 0.1;
        // A stale value that must be overwritten even when no face was skipped.
        parameters.FacesSkipped = 7;
        const WarningRecorder recorder;
        EXPECT_EQ(s.model->GetTessellation(parameters), 0u) << c.entries << "/" << c.skipped;
        EXPECT_EQ(parameters.FacesSkipped, c.flag) << c.entries << "/" << c.skipped;
        // Skipped faces keep their null entries, so the item count matches the scripted face
        // count, whatever the report says.
        EXPECT_EQ(parameters.Results->Items.size, c.entries);
        if (c.format == nullptr) {
            EXPECT_TRUE(warningFormats.empty());
            continue;
        }
        ASSERT_EQ(warningFormats.size(), 1u);
        EXPECT_EQ(warningFormats[0], std::u16string(c.format));
        EXPECT_EQ(warningContexts[0], nullptr);
        // The failure text has no %d, so an argument is recorded only for the skip report.
        if (c.flag == 1) {
            ASSERT_EQ(warningArguments.size(), 1u);
            EXPECT_EQ(warningArguments[0], static_cast<int>(c.skipped));
        }
    }
}

TEST(RkBrepModelTessellation, AFailingEntryEndsTheRequestWithNothingElseChanged) {
    Scripted s;
    s.data->fail = true;
    RkGraphicParameters parameters;
    parameters.FacesSkipped = 5;
    const WarningRecorder recorder;
    EXPECT_EQ(s.model->GetTessellation(parameters), 0xFFFFFFFFu);
    // The stale 5 stays because the request ends before the skip report, whereas a request that
    // gets through overwrites it.
    EXPECT_EQ(parameters.FacesSkipped, 5u);
    EXPECT_FALSE(s.data->IsBoundingBoxSet());
    EXPECT_TRUE(warningFormats.empty());
    EXPECT_EQ(parameters.Results->Items.size, 0u);
}

TEST(RkBrepModelTessellation, DerivedChordStoresTheResultBoxAndScalesTheSharedPoolOnce) {
    // The chord height is left unset below, so it is derived, and that is the road on which the
    // result's box is stored back on the data.
    for (const double scale : {1.0, 2.0}) {
        Scripted s(scale);
        s.data->entries = 3;
        // The result's box is that of the faces' own points: each face holds
        // one triangle over the three.
        s.data->points = {Point3(0, 0, 0), Point3(1, 2, 3), Point3(1, 0, 0)};
        s.data->faceTriangles = true;
        RkGraphicParameters parameters;
        ASSERT_EQ(s.model->GetTessellation(parameters), 0u);
        EXPECT_EQ(s.data->BoxState(), RkBrepData::kTessellationBox);
        Box3 stored;
        ASSERT_EQ(s.data->GetBoundingBox(RkBrepData::kTessellationBox, stored), 0);
        // The stored box is in data units and stays at (1, 2, 3) for both scales, while the
        // parameters' model box further down is multiplied by the scale.
        palvex::test::ExpectPointNear(stored.max, Point3(1, 2, 3), 1e-6);
        const RkArrayOfTessData& results = *parameters.Results;
        const RkgArray<float>& pool = results.Items[0]->pool->Coordinates;
        // Index 5 is the z of the second point, 3 in the script. Three faces share the pool, so
        // scaling it once per face would give 3 * 2 * 2 * 2 = 24 at scale 2 instead of 6.
        EXPECT_FLOAT_EQ(pool[5], static_cast<float>(3 * scale));
        palvex::test::ExpectPointNear(parameters.ModelBox.min, Point3(0, 0, 0), 1e-6);
        palvex::test::ExpectPointNear(parameters.ModelBox.max, Point3(scale, 2 * scale, 3 * scale), 1e-6);
        // The sphere's radius is half the box diagonal: the square root of 1 + 4 + 9, halved,
        // times the scale.
        EXPECT_NEAR(results.BoundingSphere.radius, scale * std::sqrt(14.0) / 2, 1e-6);
    }
}

TEST(RkBrepModelTessellation, AGivenChordScalesTheSpheresOfEveryFace) {
    Scripted s(2.0);
    s.data->entries = 2;
    s.data->points = {Point3(0, 0, 0), Point3(1, 0, 0)};
    s.data->sphereRadius = 3.0;
    RkGraphicParameters parameters;
    parameters.ChordHeight = 0.1;
    ASSERT_EQ(s.model->GetTessellation(parameters), 0u);
    // With a chord given by the caller, no box is stored on the data.
    EXPECT_EQ(s.data->BoxState(), 0u);
    // The script's radii of 3.0 for the whole result and 1.0 for each face double at scale 2, to
    // 6.0 and 2.0.
    EXPECT_DOUBLE_EQ(parameters.Results->BoundingSphere.radius, 6.0);
    for (std::uint32_t i = 0; i < 2; ++i) {
        const auto* face = static_cast<const RkSolidFaceTessData*>(parameters.Results->Items[i].GetPointer());
        EXPECT_DOUBLE_EQ(face->boundingSphere.radius, 2.0);
    }
    // The driver works in data units and so gets the caller's 0.1 divided by the scale of 2.
    EXPECT_DOUBLE_EQ(s.data->seenChord, 0.05);
}

TEST(RkBrepModelTessellation, UnknownShellOrientationsAreSettledAndHandedToTheFaces) {
    for (const bool unknown : {false, true}) {
        palvex::test::SolidFixture cube = palvex::test::UnitCube();
        const RkgCountedPtr<ScriptedBrepData> data = ScriptedOver(cube);
        RkShell* shell = data->Connexes()[0]->Shells()[0].GetPointer();
        if (unknown) {
            // Puts the same face back in place 2 with orientation 2, the unknown value, which
            // makes the model settle the shell before it meshes.
            ASSERT_EQ(shell->SetFace(2, shell->Faces()[2], 2), 0);
        }
        RkgArray<RkgCountedPtr<RkVertex>> vertices;
        data->GetVertices(vertices);
        ASSERT_EQ(vertices.size, 0u);
        data->entries = 6;
        data->orientation = 0;
        RkgCountedPtr<RkBrepModel> model(new RkBrepModel);
        model->SetBrepData(RkgCountedPtr<RkBrepData>(data.GetPointer()));
        RkGraphicParameters parameters;
        parameters.ChordHeight = 0.1;
        ASSERT_EQ(model->GetTessellation(parameters), 0u);
        data->GetVertices(vertices);
        // The data starts without vertices, so finding some afterwards shows that the settling
        // step ran; with known orientations it must not run.
        EXPECT_EQ(vertices.size > 0, unknown);
        for (std::uint32_t i = 0; i < 6; ++i) {
            const auto* face = static_cast<const RkSolidFaceTessData*>(parameters.Results->Items[i].GetPointer());
            // One unknown face is enough to change the result of all six: the script writes 0, and
            // the settled shell orientation replaces it with 1.
            EXPECT_EQ(face->orientation, unknown ? 1 : 0) << i;
        }
        if (unknown) {
            EXPECT_NE(shell->FaceOrientations()[2], 2u);
        }
    }
}

TEST(RkBrepModelTessellation, ABaseTessellationMakesNothingButTessellationOnlyReadsDropTheConnexes) {
    for (const std::uint32_t readMode : {0u, 2u}) {
        palvex::test::SolidFixture cube = palvex::test::UnitCube();
        RkgCountedPtr<RkBrepModel> model(new RkBrepModel);
        model->SetBrepData(cube.data);
        ASSERT_EQ(model->SetBaseTessData(new Rk3DTessData), 0u);
        RkBaseTessData* const base = model->BaseTessData();
        RkProductTessellation request;
        // Both read modes keep the base tessellation. Mode 2 also lets the topology go, so the
        // cube's one connex is gone afterwards.
        request.Record().ReadMode = readMode;
        EXPECT_EQ(model->MakePolyItem(0, request, nullptr), 0u);
        EXPECT_EQ(model->BaseTessData(), base);
        EXPECT_EQ(request.Results().size, 0u);
        EXPECT_EQ(static_cast<const RkBrepData&>(*cube.data).Connexes().size, readMode >= 2 ? 0u : 1u);
        // In the second run this call comes when the connexes are already dropped, so it must be
        // content with the base tessellation.
        RkGraphicsRequest graphics;
        EXPECT_EQ(model->ComputeGraphics(graphics), 0u);
        EXPECT_EQ(model->BaseTessData(), base);
    }
}

TEST(RkBrepModelTessellation, ProductRequestsRunThePathOfTheirOutputMode) {
    SetTessellateProductItemHook(&RecordHook);
    // Only mode 1 reaches the hook. Option 0x40 takes a road that never calls the scripted driver,
    // which is why the last case expects no calls but still expects the hook.
    const struct {
        std::uint32_t mode;
        std::uint32_t options;
        std::uint32_t calls;
        bool hooked;
    } cases[] = {
        {0, 1, 1, false},
        {1, 1, 1, true},
        {2, 1, 1, false},
        {1, 0x40, 0, true},
    };
    for (const auto& c : cases) {
        palvex::test::SolidFixture cube = palvex::test::UnitCube();
        const RkgCountedPtr<ScriptedBrepData> data = ScriptedOver(cube);
        data->entries = 6;
        data->points = {Point3(0, 0, 0), Point3(1, 1, 1)};
        RkgCountedPtr<RkBrepModel> model(new RkBrepModel);
        model->SetBrepData(RkgCountedPtr<RkBrepData>(data.GetPointer()));
        RkProductTessellation request;
        request.Record().IntOption2 = c.mode;
        request.Record().Options = c.options;
        // Kept as a raw pointer to show later that the request still holds the same array object,
        // not an equal one.
        RkArrayOfTessData* const callerResults = request.Record().Results.GetPointer();
        hookItem = nullptr;
        hookEntries = 0;
        EXPECT_EQ(model->MakePolyItem(0, request, nullptr), 0u) << c.mode;
        EXPECT_EQ(data->calls, c.calls) << c.mode;
        EXPECT_EQ(hookItem.GetPointer(), c.hooked ? model.GetPointer() : nullptr) << c.mode;
        // The count of six comes from the script, so it is checked only where the scripted driver
        // ran.
        if (c.hooked && c.calls > 0) {
            EXPECT_EQ(hookEntries, 6u);
        }
        // The caller's record keeps its own result array and chord height.
        EXPECT_EQ(request.Record().Results.GetPointer(), callerResults);
        EXPECT_EQ(callerResults->Items.size, 0u);
        EXPECT_EQ(request.Record().ChordHeight, 0.0);
        // A plain pool cannot be gathered and the display fill is still to
        // come: nothing is kept.
        EXPECT_TRUE(model->GetStoredTessellation().IsNull()) << c.mode;
        EXPECT_EQ(model->BaseTessData(), nullptr) << c.mode;
        EXPECT_EQ(request.Results().size, 0u);
        // Drops the hook's reference so that this case's model does not outlive its loop pass.
        hookItem = nullptr;
    }
    // The hook is global and must be removed for later tests. With none set, the call answers the
    // failure value, as checked next.
    SetTessellateProductItemHook(nullptr);
    RkGraphicParameters parameters;
    EXPECT_EQ(TessellateProductItemHook(nullptr, parameters), 0xFFFFFFFFu);
}

TEST(RkBrepModelTessellation, StoredOutputGathersTheFaceTessellationsWithTheRequestParameters) {
    palvex::test::SolidFixture cube = palvex::test::UnitCube();
    const RkgCountedPtr<ScriptedBrepData> data = ScriptedOver(cube);
    data->entries = 3;
    data->skipped = 1;
    data->points = {Point3(0, 0, 0), Point3(1, 0, 0), Point3(0, 1, 0), Point3(5, 5, 5)};
    // Gathering needs a pool with normals; with a plain pool the request would succeed but keep no
    // tessellation.
    data->normalized = true;
    data->faceTriangles = true;
    RkgCountedPtr<RkBrepModel> model(new RkBrepModel);
    model->SetBrepData(RkgCountedPtr<RkBrepData>(data.GetPointer()));
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass);
        RkProductTessellation request;
        request.Record().IntOption2 = 0;
        // The first pass meshes and stores the result on the model. The second uses a fresh
        // request, so whatever it hands out must come from what the model kept.
        EXPECT_EQ(model->MakePolyItem(0, request, nullptr), 0u);
        // The second request hands the kept tessellation on, once.
        EXPECT_EQ(data->calls, 1u);
        ASSERT_EQ(request.Results().size, 1u);
        const RkgCountedPtr<RkAnyTessData> stored = model->GetStoredTessellation();
        ASSERT_TRUE(stored);
        EXPECT_EQ(request.Results().data[0].GetPointer(), stored.GetPointer());
        ASSERT_EQ(stored->GetType(), kRkCalcArrayOfSolidFaceTessDataType);
        const auto& gathered = static_cast<const RkCalcArrayOfSolidFaceTessData&>(*stored);
        // The gathered form records the working chord height the driver saw, not the request's own
        // zero.
        EXPECT_EQ(gathered.parameters.ChordHeight, data->seenChord);
        EXPECT_GT(gathered.parameters.ChordHeight, 0.0);
        // The skipped face keeps an empty record; the unused fourth point
        // is left out.
        ASSERT_EQ(gathered.faces.size, 3u);
        EXPECT_EQ(gathered.faces.data[0].usedEntities, 0u);
        EXPECT_EQ(gathered.faces.data[1].usedEntities, 0x0002);
        // Three used points of three floats make 9, where the whole pool would give 12.
        EXPECT_EQ(gathered.coordinates.size, 9u);
        // Two faces hold one triangle each, and each triangle has three corners with a point and a
        // normal index: 2 * 3 * 2 = 12.
        EXPECT_EQ(gathered.triangulatedIndices.size, 12u);
        EXPECT_EQ(model->BaseTessData(), nullptr);
    }
}

TEST(RkBrepModelTessellation, AStoredTessellationIsHandedOnOrKeptUntilADisplayFormExists) {
    for (const std::uint32_t mode : {0u, 2u}) {
        Scripted s;
        RkgCountedPtr<RkAnyTessData> stored(new RkStoredSTessData);
        s.model->SetStoredTessellation(stored.GetPointer());
        RkProductTessellation request;
        request.Record().IntOption2 = mode;
        EXPECT_EQ(s.model->MakePolyItem(0, request, nullptr), 0u);
        // The script would count any driver call, so zero shows that both modes work from the
        // stored tessellation alone.
        EXPECT_EQ(s.data->calls, 0u);
        EXPECT_EQ(request.Results().size, mode == 0 ? 1u : 0u);
        // Stored output hands the stored tessellation on; display output
        // converts it and lets it go once the display form exists.
        if (mode == 0) {
            EXPECT_EQ(s.model->GetStoredTessellation().GetPointer(), stored.GetPointer());
            EXPECT_EQ(s.model->BaseTessData(), nullptr);
        } else {
            EXPECT_FALSE(s.model->GetStoredTessellation());
            ASSERT_NE(s.model->BaseTessData(), nullptr);
            EXPECT_TRUE(s.model->BaseTessData()->IsOfType(kRk3DTessDataType));
        }
    }
}

TEST(RkBrepModelTessellation, TheFaceDriverTriangulatesEveryFaceTessellation) {
    palvex::test::SolidFixture cube = palvex::test::UnitCube();
    const RkgCountedPtr<ScriptedBrepData> data = ScriptedOver(cube);
    data->entries = 6;
    data->skipped = 1;
    RkgCountedPtr<RkBrepModel> model(new RkBrepModel);
    model->SetBrepData(RkgCountedPtr<RkBrepData>(data.GetPointer()));
    RkGraphicsRequest request;
    // The options start empty, so the two bits expected in 0x5 after the call must have been set
    // by ComputeGraphics.
    request.Options = 0;
    RkArrayOfTessData* const before = request.Results.GetPointer();
    const WarningRecorder recorder;
    EXPECT_EQ(model->ComputeGraphics(request), 0u);
    EXPECT_EQ(data->calls, 1u);
    EXPECT_EQ(request.Options & 0x5u, 0x5u);
    // Unlike a product request, which leaves the caller's array alone, this call gives the request
    // a new result array.
    EXPECT_NE(request.Results.GetPointer(), before);
    EXPECT_EQ(request.Results->Items.size, 6u);
    // One skipped face of six is below the failure limit, so it is reported as skipped.
    EXPECT_EQ(request.FacesSkipped, 1u);
    // The script uses a plain pool here, from which no display form can be made, and the call
    // still succeeds.
    EXPECT_EQ(model->BaseTessData(), nullptr);
}

TEST(RkBrepModelTessellation, TheDisplayFormIsMadeFromTheFaceTessellations) {
    palvex::test::SolidFixture cube = palvex::test::UnitCube();
    const RkgCountedPtr<ScriptedBrepData> data = ScriptedOver(cube);
    data->entries = 6;
    data->skipped = 1;
    data->normalized = true;
    data->faceTriangles = true;
    // The triangles use the first three points only. The fourth lies far outside, so it would be
    // easy to see if it got into the mesh.
    data->points = {Point3(0, 0, 0), Point3(1, 0, 0), Point3(1, 1, 0), Point3(5, 5, 5)};
    RkgCountedPtr<RkBrepModel> model(new RkBrepModel);
    model->SetBrepData(RkgCountedPtr<RkBrepData>(data.GetPointer()));
    RkGraphicsRequest request;
    request.Options = 0;
    EXPECT_EQ(model->ComputeGraphics(request), 0u);
    ASSERT_NE(model->BaseTessData(), nullptr);
    ASSERT_TRUE(model->BaseTessData()->IsOfType(kRk3DTessDataType));
    const auto& mesh = static_cast<const Rk3DTessData&>(*model->BaseTessData());
    EXPECT_EQ(mesh.faceRecords.size, 6u) << "one record per face, the skipped one empty";
    EXPECT_EQ(mesh.faceRecords.data[0].usedEntities, 0u);
    EXPECT_EQ(mesh.faceRecords.data[1].usedEntities, 0x0002u);
    // Six entries less the skipped one leave five faces with one triangle each.
    EXPECT_EQ(mesh.GetNumberOfTriangles(), 5u);
    EXPECT_EQ(mesh.Coordinates().size, 9u) << "the unused fourth point is left out";
    // Single bits are tested because other flags may be set beside them.
    EXPECT_NE(mesh.GetFlags() & RkBaseTessData::kCalculated, 0u);
    EXPECT_NE(mesh.GetFlags() & RkBaseTessData::kHasFaces, 0u);
}

TEST(RkBrepModelTessellation, TheRefinementPathMeshesIntoANormalisedPool) {
    Scripted s;
    RkGraphicsRequest request;
    request.Options = 0x40;
    request.FacesSkipped = 3;
    EXPECT_EQ(s.model->ComputeGraphics(request), 0u);
    // The scripted driver is not used on this road, and since the data has no topology the result
    // holds a pool but no faces that matter here.
    EXPECT_EQ(s.data->calls, 0u);
    ASSERT_FALSE(request.Results->PoolOfPoints.IsNull());
    EXPECT_TRUE(request.Results->PoolOfPoints->IsOfType(1000086));
    EXPECT_EQ(request.FacesSkipped, 0u);
    // No box is known, so the chord is derived from a diagonal of 1, and it is written back to the
    // request itself.
    EXPECT_NEAR(request.ChordHeight, 1.0 / 600.0, 1e-15);
}

namespace {

// A plane face at z = 2 over the unit square whose edges have no 3D curve:
// its coedges carry UV segments only, their senses unknown. With
// `unsampleable` its last coedge has no UV curve either.
palvex::test::FacePtr UVOnlyFace(bool unsampleable = false) {
    std::vector<palvex::test::CoEdgePtr> coedges;
    const Box2 box(Point2(0, 0), Point2(1, 1));
    palvex::test::FacePtr face = palvex::test::Face(palvex::test::Plane(2.0).GetPointer());
    EXPECT_EQ(face->SetUVDomain(box), 0);
    // BoxLoop also fills the vector with the loop's coedges. The pointers are shared with the
    // face, so changing one of them afterwards still changes the face.
    EXPECT_EQ(face->AddLoop(palvex::test::BoxLoop(box, coedges)), 0);
    if (unsampleable) {
        // Without its UV curve this edge has no curve left to take points from, which makes the
        // face impossible to sample.
        coedges.back()->SetCurveUV(nullptr);
    }
    return face;
}

// The face alone, after a cube's six faces in the cube's shell, or in a
// connex of its own before the cube's.
enum class Beside { Nothing, AfterCube, BeforeCube };

palvex::test::SolidFixture WithFace(const palvex::test::FacePtr& face, Beside beside) {
    palvex::test::SolidFixture solid =
        beside == Beside::Nothing ? palvex::test::SolidFixture() : palvex::test::UnitCube();
    if (beside == Beside::Nothing) {
        solid.data = palvex::test::Brep(solid.context, {face}, 0);
    } else if (beside == Beside::AfterCube) {
        // The cube's faces take places 0 to 5 in the shell, so the added face becomes number 6.
        EXPECT_EQ(solid.data->Connexes().data[0]->Shells().data[0]->AddFace(face, 1), 0);
    } else {
        // The cube's connex is held by its own pointer first, because the next assignment releases
        // the old data that owned it. The new face then comes first, as number 0.
        const RkgCountedPtr<RkConnex> cube = solid.data->Connexes().data[0];
        solid.data =
            palvex::test::Brep(solid.context, {palvex::test::Connex({palvex::test::Shell({face}, 0)}), cube});
    }
    return solid;
}

}  // namespace

// The refinement road samples an edge without 3D curve along its UV curve
// on the face's surface: the face comes out whole, on its plane, with no
// skipped face reported.
TEST(RkBrepModelTessellation, TheRefinementPathMeshesFacesWhoseEdgesHaveOnlyUVCurves) {
    for (const Beside beside : {Beside::Nothing, Beside::AfterCube}) {
        // The face is flat, so the finer chord may change the number of triangles but not the
        // covered area.
        for (const double chord : {0.01, 0.001}) {
            SCOPED_TRACE(testing::Message() << static_cast<int>(beside) << " at " << chord);
            const palvex::test::FacePtr face = UVOnlyFace();
            palvex::test::SolidFixture solid = WithFace(face, beside);
            RkgCountedPtr<RkBrepModel> model(new RkBrepModel);
            model->SetBrepData(solid.data);
            RkGraphicsRequest parameters;
            parameters.Options = 0x40;
            parameters.ChordHeight = chord;
            const WarningRecorder recorder;
            ASSERT_EQ(model->ComputeGraphics(parameters), 0u);
            const RkgArray<RkgCountedPtr<RkTessData>>& items = parameters.Results->Items;
            // The face alone gives one item; beside the cube it gives 6 + 1 = 7.
            ASSERT_EQ(items.size, beside == Beside::Nothing ? 1u : 7u);
            for (std::uint32_t i = 0; i < items.size; ++i) {
                ASSERT_FALSE(items.data[i].IsNull()) << i;
            }
            EXPECT_EQ(parameters.FacesSkipped, 0u);
            EXPECT_TRUE(warningFormats.empty());
            // The UV face is the last: its triangles cover the unit square
            // at z = 2, none of zero area.
            ASSERT_TRUE(items.data[items.size - 1]->IsOfType(kRkSolidFaceTessDataType));
            const auto& mesh = static_cast<const RkSolidFaceTessData&>(*items.data[items.size - 1]);
            const RkgArray<float>& xyz = parameters.Results->PoolOfPoints->Coordinates;
            ASSERT_GT(mesh.triangles.size, 0u);
            double area = 0.0;
            for (std::uint32_t t = 0; t < mesh.triangles.size; ++t) {
                Point3 p[3];
                for (int k = 0; k < 3; ++k) {
                    // The corner's point value already counts floats, so it is added to the array
                    // start without multiplying by three.
                    const float* c = xyz.data + mesh.triangles.data[t].corners[k].point;
                    p[k] = Point3(c[0], c[1], c[2]);
                    EXPECT_NEAR(p[k].z, 2.0, 1e-6);
                }
                // This is the length of the cross product in the plane, twice the triangle's area.
                // The corners (0, 0), (1, 0) and (0, 1) give 1, an area of 0.5. The z values can
                // be left out because they are checked to be equal.
                const double twice =
                    std::fabs((p[1].x - p[0].x) * (p[2].y - p[0].y) - (p[2].x - p[0].x) * (p[1].y - p[0].y));
                EXPECT_GT(twice, 1e-9) << t;
                area += 0.5 * twice;
            }
            // Areas are summed without sign, so overlapping triangles would push the sum above 1
            // and gaps would leave it below.
            EXPECT_NEAR(area, 1.0, 1e-5);
        }
    }
}

// A face with an edge that has neither a 3D curve nor a UV curve cannot be
// sampled: it alone is left out, wherever it stands in the data, and the
// request says so as the stripe road does, never as a silent success.
TEST(RkBrepModelTessellation, TheRefinementPathReportsTheFacesItCannotSample) {
    // Alone, the face is one skipped of one, which is past the limit and reported as a failure
    // with flag 0. Beside the cube it is one of seven, about 14 percent, and counts as a skip.
    const struct {
        const char* name;
        Beside beside;
        const char16_t* format;
        std::uint32_t flag;
    } cases[] = {
        {"the face alone", Beside::Nothing, u"Tessellation failed\n", 0},
        {"the face after a cube", Beside::AfterCube, u"Skip %d faces during tessellation\n", 1},
        {"the face before a cube", Beside::BeforeCube, u"Skip %d faces during tessellation\n", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const palvex::test::FacePtr face = UVOnlyFace(true);
        palvex::test::SolidFixture solid = WithFace(face, c.beside);
        RkgCountedPtr<RkBrepModel> model(new RkBrepModel);
        model->SetBrepData(solid.data);
        RkGraphicsRequest parameters;
        parameters.Options = 0x40;
        parameters.ChordHeight = 0.01;
        const WarningRecorder recorder;
        // The status is 0 even for the failed case, so a caller learns of the left out face from
        // the null item and the warning.
        ASSERT_EQ(model->ComputeGraphics(parameters), 0u);
        const RkgArray<RkgCountedPtr<RkTessData>>& items = parameters.Results->Items;
        ASSERT_EQ(items.size, c.beside == Beside::Nothing ? 1u : 7u);
        // Items follow the order of the faces in the data: place 6 behind the cube, place 0 when
        // the face is alone or stands before it.
        const std::uint32_t slot = c.beside == Beside::AfterCube ? 6u : 0u;
        for (std::uint32_t i = 0; i < items.size; ++i) {
            EXPECT_EQ(items.data[i].IsNull(), i == slot) << i;
        }
        EXPECT_EQ(parameters.FacesSkipped, c.flag);
        ASSERT_EQ(warningFormats.size(), 1u);
        EXPECT_EQ(warningFormats[0], std::u16string(c.format));
        if (c.flag == 1) {
            ASSERT_EQ(warningArguments.size(), 1u);
            EXPECT_EQ(warningArguments[0], 1);
        }
    }
}

// A real cube's face tessellations, triangulated on their planes, become the
// model's stored tessellation (one record per face over the points they use)
// or its display form, with the same twelve triangles over the cube's box.
TEST(RkBrepModelTessellation, ARealCubesFacesBecomeItsStoredOrDisplayTessellation) {
    for (const std::uint32_t mode : {0u, 2u}) {
        SCOPED_TRACE(mode);
        palvex::test::SolidFixture cube = palvex::test::UnitCube();
        ASSERT_EQ(cube.data->BuildVertices(), 0);
        RkgCountedPtr<RkBrepModel> model(new RkBrepModel);
        model->SetBrepData(cube.data);
        RkProductTessellation request;
        request.Record().IntOption2 = mode;
        request.Record().Options = RkGraphicParameters::kFirstPass | RkGraphicParameters::kSecondPass;
        ASSERT_EQ(model->MakePolyItem(0, request, nullptr), 0u);
        // Each branch fills this box from its own form, and the checks after the branches compare
        // both with the unit cube.
        Box3 box;
        if (mode == 0) {
            ASSERT_TRUE(model->GetStoredTessellation());
            ASSERT_EQ(model->GetStoredTessellation()->GetType(), kRkCalcArrayOfSolidFaceTessDataType);
            auto& stored = static_cast<RkCalcArrayOfSolidFaceTessData&>(*model->GetStoredTessellation());
            EXPECT_EQ(stored.faces.size, 6u);
            // Each of the six square faces splits into two triangles, 6 * 2 = 12.
            EXPECT_EQ(stored.GetNumberOfTriangles(), 12u);
            for (std::uint32_t f = 0; f < stored.faces.size; ++f) {
                EXPECT_EQ(stored.faces.data[f].GetNumberOfTriangles(), 2u) << f;
            }
            EXPECT_TRUE(stored.IsComputed());
            EXPECT_GT(stored.parameters.ChordHeight, 0.0);
            // The box is evaluated from the stored form itself, so points lost or moved while
            // gathering would show up in it.
            ASSERT_EQ(stored.EvaluateBox(&box, nullptr), 0u);
            EXPECT_EQ(model->BaseTessData(), nullptr);
        } else {
            ASSERT_NE(model->BaseTessData(), nullptr);
            ASSERT_TRUE(model->BaseTessData()->IsOfType(kRk3DTessDataType));
            const auto& mesh = static_cast<const Rk3DTessData&>(*model->BaseTessData());
            EXPECT_EQ(mesh.faceRecords.size, 6u);
            EXPECT_EQ(mesh.GetNumberOfTriangles(), 12u);
            EXPECT_NE(mesh.GetFlags() & RkBaseTessData::kCalculated, 0u);
            const RkgArray<float>& points = mesh.Coordinates();
            // The next line reads the first three floats, so an empty mesh has to stop the test
            // here.
            ASSERT_GT(points.size, 0u);
            // The box starts at the mesh's first point so that it covers the mesh points and
            // nothing else.
            box = Box3(Point3(points.data[0], points.data[1], points.data[2]),
                       Point3(points.data[0], points.data[1], points.data[2]));
            // The bound i + 2 keeps the read of a whole x, y, z triple inside the array.
            for (std::uint32_t i = 0; i + 2 < points.size; i += 3) {
                Box3AddPoint(box, Point3(points.data[i], points.data[i + 1], points.data[i + 2]), true);
            }
        }
        EXPECT_NEAR(box.min.x, 0.0, 1e-6);
        EXPECT_NEAR(box.min.y, 0.0, 1e-6);
        EXPECT_NEAR(box.min.z, 0.0, 1e-6);
        EXPECT_NEAR(box.max.x, 1.0, 1e-6);
        EXPECT_NEAR(box.max.y, 1.0, 1e-6);
        EXPECT_NEAR(box.max.z, 1.0, 1e-6);
    }
}
