// The conversion of whole B-rep models: tolerances and passes chosen by the
// record, the face correspondence between source and result, and the road
// of a converted model through CreateConverted and Convert.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "brepservices/BrepServicesFixtures.h"
#include "brepservices/bridge/RkIwConversion.h"
#include "brepservices/models/RkBrepModelConversion.h"
#include "brepservices/models/RkBrepModelConversionPasses.h"
#include "brepservices/models/RkBrepModelKit.h"
#include "brepservices/models/RkConversionParameters.h"
#include "base/RkReferenceOnTopoItem.h"
#include "geometry/RkBrepModel.h"
#include "iw/core/IwTypeIds.h"
#include "iw/geometry/IwBSplineCurve.h"
#include "iw/topology/IwBrep.h"
#include "iw/topology/IwBrepCleanup.h"
#include "iw/topology/IwTopology.h"
#include "iw/topology/IwTrimCurves.h"
#include "rkgeom/core/RkgAdditionalDataBaseTypes.h"
#include "rkgeom/core/RkStrongAssertFailed.h"
#include "rkgeom/operations/RkgApproximationParameters.h"
#include "support/ModelConversionBuilders.h"
#include "topology/RkBrepData.h"
#include "topology/RkCoEdge.h"
#include "topology/RkConnex.h"
#include "topology/RkFace.h"
#include "topology/RkLoop.h"
#include "topology/RkTopoContext.h"

namespace rkeval {
namespace {

using namespace palvex::test;
using palvex::detail::ComputeConversionTolerances;
using palvex::detail::ConversionTolerances;
using palvex::detail::FillApproximationParameters;
using palvex::detail::PlanePassWanted;

using BrepModelConversionTest = KitSession;

// Flag bits for ModelOver's second argument. They are separate bits, so a test may join them: 0x02
// | 0x04 gives 0x06.
constexpr std::uint8_t kUVCurvesMissing = 0x02;
constexpr std::uint8_t kKitRebuildWanted = 0x04;

// The key-106 numbers a face carries; empty without a record.
std::vector<std::uint32_t> NumbersOf(const RkFace& face) {
    const RkgCountedPtr<RkgAdditionalData> entry = face.GetAdditionalData(106);
    std::vector<std::uint32_t> numbers;
    // The type must be checked before the cast below, because the lookup by key returns the
    // general base type. An entry of another type counts as no record.
    if (entry.IsNull() || !entry->IsOfType(12073)) return numbers;
    const auto& words = static_cast<const RkgAdditionalDataBaseTypes&>(*entry).words;
    for (std::uint32_t i = 0; i < words.size; ++i) numbers.push_back(words.data[i]);
    return numbers;
}

// The order GetFaces gives is the face numbering the tests rely on. The returned pointers are
// borrowed, so the data must outlive them.
std::vector<RkFace*> FacesOf(const RkBrepData& data) {
    RkgArray<RkFace*> faces;
    EXPECT_EQ(data.GetFaces(faces, nullptr), 0);
    return std::vector<RkFace*>(faces.data, faces.data + faces.size);
}

RkgCountedPtr<RkBrepModel> Converted(const RkBrepModel& source, RkConversionParameters& parameters,
                                     std::int32_t& status) {
    // The model is returned whatever the status, so a test can check what a failed run leaves
    // behind. Callers preset the status to -2 to make a status that was never assigned stand out.
    // The parameters are not const because the run may write to the caller's record.
    RkgCountedPtr<RkBrepModel> made(new RkBrepModel);
    status = ConvertBrepModel(source, &parameters, *made);
    return made;
}

// ---- Parameters: tolerances and the passes they choose

TEST_F(BrepModelConversionTest, DefaultsGiveNoToleranceNoPassNoCorrespondenceAndTheLeastContextTolerance) {
    SolidFixture cube = UnitCube();
    // With neither a context tolerance nor one in the record, the 1e-5 expected below can only be
    // the lower bound.
    cube.context->SetTolerance(0.0);
    const ModelPtr source = ModelOver(cube.data);
    RkConversionParameters parameters;
    ConversionTolerances tolerances;
    ASSERT_EQ(ComputeConversionTolerances(*source, parameters, tolerances), 0);
    RkgApproximationParameters approximation;
    // A value other than the expected one, so the check for 0.0 proves that the fill writes the
    // field and does not merely leave it alone.
    approximation.tolerance = 5.0;
    FillApproximationParameters(parameters, tolerances, approximation);
    EXPECT_EQ(approximation.tolerance, 0.0);
    EXPECT_EQ(approximation.maxControlPoints[0], 3u);
    EXPECT_EQ(approximation.maxControlPoints[1], 16u);
    EXPECT_EQ(approximation.surfaceKinds, nullptr);
    EXPECT_EQ(approximation.indexOptions, 0u);

    const LoggedConversionPasses passes;
    std::int32_t status = -2;
    const ModelPtr converted = Converted(*source, parameters, status);
    EXPECT_EQ(status, 0);
    // Only the periodic alignment, which every run asks, is called.
    EXPECT_EQ(passes.Calls(), std::vector<std::string>{"alignPeriodicUVCurves"});
    ASSERT_NE(converted->GetBrepData(), nullptr);
    // The result must have its own data object owned by the new model; sharing the source's would
    // let later passes alter the source.
    EXPECT_NE(converted->GetBrepData(), cube.data.GetPointer());
    EXPECT_EQ(converted->GetBrepData()->GetOwner(), converted.GetPointer());
    EXPECT_DOUBLE_EQ(converted->GetBrepData()->GetTolerance(), 1e-5);
    EXPECT_EQ(converted->FaceCount(), 6u);
    // approximationMode1 is still at its default, so no numbers may be recorded on either side.
    for (const RkFace* face : FacesOf(*cube.data)) EXPECT_TRUE(NumbersOf(*face).empty());
    for (const RkFace* face : FacesOf(*converted->GetBrepData())) EXPECT_TRUE(NumbersOf(*face).empty());
}

TEST_F(BrepModelConversionTest, ToleranceIsTakenIntoTheDataUnits) {
    // The last three fields are expectations. The tolerance and the 1e-5 minimum are both divided
    // by the scale: 0.01 / 10 = 0.001 and 1e-5 / 10 = 1e-6. Unit scale 2 divides too, but only
    // beside a target: 0.01 / 2 = 0.005. The context takes the larger of the two results, so 1e-6
    // / 10 = 1e-7 gives way to 1e-6. Without a positive tolerance the minimum stays undivided at
    // 1e-5.
    struct Case {
        const char* name;
        double tolerance, scale, unitScale, targetScale;
        double approximation, minimum, context;
    };
    // The source context's own tolerance is 0.002.
    const Case cases[] = {
        {"0.01 at scale 10", 0.01, 10.0, 1.0, 0.0, 0.001, 1e-6, 0.001},
        {"the minimum wins over a smaller tolerance", 1e-6, 10.0, 1.0, 0.0, 1e-7, 1e-6, 1e-6},
        {"unit scale divides beside a target", 0.01, 1.0, 2.0, 4.0, 0.005, 5e-6, 0.005},
        {"unit scale alone does not", 0.01, 1.0, 2.0, 0.0, 0.01, 1e-5, 0.01},
        {"no tolerance keeps the context's", 0.0, 10.0, 1.0, 0.0, 0.0, 1e-5, 0.002},
        {"a negative one neither", -1.0, 10.0, 1.0, 0.0, 0.0, 1e-5, 0.002},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SolidFixture cube = UnitCube();
        // Larger than some expected results, such as 0.001, so the case shows that a given
        // tolerance replaces the context's even when it is smaller.
        cube.context->SetTolerance(0.002);
        const ModelPtr source = ModelOver(cube.data, 0, c.scale);
        RkConversionParameters parameters;
        parameters.tolerance = c.tolerance;
        parameters.unitScale = c.unitScale;
        parameters.targetScale = c.targetScale;
        ConversionTolerances tolerances;
        ASSERT_EQ(ComputeConversionTolerances(*source, parameters, tolerances), 0);
        RkgApproximationParameters approximation;
        FillApproximationParameters(parameters, tolerances, approximation);
        EXPECT_NEAR(approximation.tolerance, c.approximation, 1e-15);
        EXPECT_NEAR(tolerances.minimum, c.minimum, 1e-18);

        LoggedConversionPasses passes;
        // The case with both a unit scale and a target asks for a rescale; the fixed answer 0
        // keeps that pass from deciding the status.
        passes.Answer("scale", 0);
        std::int32_t status = -2;
        const ModelPtr converted = Converted(*source, parameters, status);
        EXPECT_EQ(status, 0);
        ASSERT_NE(converted->GetBrepData(), nullptr);
        EXPECT_NEAR(converted->GetBrepData()->GetTolerance(), c.context, 1e-15);
    }
}

TEST_F(BrepModelConversionTest, ZeroScaleIsRefusedBeforeAnythingIsMade) {
    SolidFixture cube = UnitCube();
    const ModelPtr source = ModelOver(cube.data, 0, 0.0);
    RkConversionParameters parameters;
    // The scale divides the tolerance, so a scale of zero leaves nothing to compute with. The run
    // has to answer 20 before it gives the model any data.
    parameters.tolerance = 0.01;
    std::int32_t status = -2;
    const ModelPtr converted = Converted(*source, parameters, status);
    EXPECT_EQ(status, 20);
    EXPECT_EQ(converted->GetBrepData(), nullptr);
}

TEST_F(BrepModelConversionTest, TargetScaleRescalesOnlyWithAUnitScale) {
    // `recordAfter` is the targetScale expected in the caller's own record after the run, and
    // `factors` lists the factors handed to the scale pass. The factor is target over unit scale:
    // 3.0 / 1.5 = 2.0. Without a unit scale the target is set back to 0 and no rescale is asked
    // for.
    struct Case {
        const char* name;
        double unitScale, targetScale;
        double recordAfter;
        std::vector<double> factors;
    };
    const Case cases[] = {
        {"no unit scale: reset in the caller's record", 0.0, 3.0, 0.0, {}},
        {"unit scale 1.5: factor 2", 1.5, 3.0, 3.0, {2.0}},
        {"no target", 1.0, 0.0, 0.0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SolidFixture cube = UnitCube();
        const ModelPtr source = ModelOver(cube.data);
        RkConversionParameters parameters;
        parameters.unitScale = c.unitScale;
        parameters.targetScale = c.targetScale;
        LoggedConversionPasses passes;
        // The factor list is static and outlives the pass logger, so factors from the previous
        // case would still be in it.
        LoggedConversionPasses::ScaleFactors().clear();
        passes.Answer("scale", 0);
        std::int32_t status = -2;
        const ModelPtr converted = Converted(*source, parameters, status);
        EXPECT_EQ(status, 0);
        // Read from the record passed in, not from a copy: the reset has to be visible to the
        // caller.
        EXPECT_EQ(parameters.targetScale, c.recordAfter);
        EXPECT_EQ(LoggedConversionPasses::ScaleFactors(), c.factors);
    }
}

TEST_F(BrepModelConversionTest, PlanePassFollowsTypeTable1AndForceParametrisation) {
    RkgArray<std::uint8_t> planesKept, planesGiven, shortTable;
    // The two tables are exact opposites, with byte 10 the odd one out in both. A decision that
    // looked at any other byte would come out reversed.
    for (int i = 0; i < 11; ++i) {
        planesKept.Append(static_cast<std::uint8_t>(i == 10 ? 1 : 0));
        planesGiven.Append(static_cast<std::uint8_t>(i == 10 ? 0 : 1));
    }
    // Ten entries end at index 9. Byte 10 then does not exist and has to count as clear, not be
    // read past the end of the table.
    for (int i = 0; i < 10; ++i) shortTable.Append(1);
    struct Case {
        const char* name;
        const RkgArray<std::uint8_t>* table;
        std::uint8_t force;
        bool runs;
    };
    // A set byte 10 holds the plane pass back and a clear or absent one lets it run. No table at
    // all also means no pass, and the force flag overrides both reasons for holding it back.
    const Case cases[] = {
        {"no table", nullptr, 0, false},
        {"no table, forced", nullptr, 1, true},
        {"byte 10 set", &planesKept, 0, false},
        {"byte 10 set, forced", &planesKept, 1, true},
        {"byte 10 clear", &planesGiven, 0, true},
        {"a table without byte 10", &shortTable, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RkConversionParameters parameters;
        parameters.typeTable1 = c.table;
        parameters.forceParametrisation = c.force;
        // The decision is tested by itself first and then through a whole run, so a failure tells
        // whether the rule or its use in the conversion broke.
        EXPECT_EQ(PlanePassWanted(parameters), c.runs);

        SolidFixture cube = UnitCube();
        const ModelPtr source = ModelOver(cube.data);
        LoggedConversionPasses passes;
        passes.Answer("convertPlanes", 0);
        std::int32_t status = -2;
        const ModelPtr converted = Converted(*source, parameters, status);
        EXPECT_EQ(status, 0);
        EXPECT_EQ(passes.Ran("convertPlanes"), c.runs);
    }
}

// One planar face bounded by UV segments only, through the corners given
// (the last segment runs back to the first corner's point, or to `end`).
BrepPtr UVOnlyFace(const std::vector<Point3>& corners, const Point3& end) {
    const ContextPtr context(new RkTopoContext);
    LoopPtr loop(new RkLoop(1));
    for (std::size_t k = 0; k < corners.size(); ++k) {
        // With four corners, segments 0 to 2 lead to the next corner and segment 3 leads to `end`.
        // The loop closes in UV only if `end` equals corners[0].
        const Point3& to = k + 1 < corners.size() ? corners[k + 1] : end;
        const CurvePtr uv = Segment(corners[k], to, 2);
        // The 3D curve is null and each coedge gets an edge of its own, so the UV segments are the
        // only geometry that bounds the face.
        const CoEdgePtr coedge(new RkCoEdge(1, nullptr, uv.GetPointer(), 1, Edge()));
        EXPECT_EQ(loop->AddCoEdge(coedge), 0);
    }
    const FacePtr face = Face(Plane().GetPointer());
    face->AddLoop(loop);
    return Brep(context, {face}, 0);
}

TEST_F(BrepModelConversionTest, ARebuildIsDroppedForUVCurvesOnlyWhenEveryLoopClosesInUV) {
    const std::vector<Point3> square = {Point3(0, 0, 0), Point3(1, 0, 0), Point3(1, 1, 0), Point3(0, 1, 0)};
    struct Case {
        const char* name;
        Point3 end;
        bool rebuilt;
    };
    const Case cases[] = {
        {"the loop closes", Point3(0, 0, 0), false},
        // On a plane the loop is measured against its whole domain.
        {"the loop ends over a tenth of the plane's domain away", Point3(3000.0, 0, 0), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both flags are set, so the model asks for library UV curves and for a toolkit rebuild at
        // once; the closing of the loops decides whether the second request stands.
        const ModelPtr source = ModelOver(UVOnlyFace(square, c.end), kUVCurvesMissing | kKitRebuildWanted);
        // These two conditions are what the rule needs: UV curves present and no 3D curve at all.
        // If a fixture change broke either, the cases below would test something else.
        ASSERT_TRUE(source->HasUVCurves());
        ASSERT_FALSE(source->HasSomeCurve3d());
        RkConversionParameters parameters;
        parameters.createUVCurves = parameters.rebuildThroughKitIfFlagged = 1;
        LoggedConversionPasses passes;
        passes.Answer("createUVCurves", 0);
        passes.Answer("kitRebuild", 0);
        std::int32_t status = -2;
        const ModelPtr converted = Converted(*source, parameters, status);
        EXPECT_EQ(status, 0);
        EXPECT_TRUE(passes.Ran("createUVCurves"));
        // Creating UV curves is asked for in both cases; only the rebuild depends on the loop.
        EXPECT_EQ(passes.Ran("kitRebuild"), c.rebuilt);
    }
}

TEST_F(BrepModelConversionTest, ToleranceNoLargerThanTheBodysIsCleared) {
    SolidFixture cube = UnitCube();
    cube.context->SetTolerance(0.001);
    const double given[3] = {1e-4, 0.001, 0.01};
    // The comparison includes equality: 0.001 on an edge equals the body's 0.001 and is cleared to
    // 0 along with 1e-4, while 0.01 is larger and stays.
    const double kept[3] = {0.0, 0.0, 0.01};
    for (int i = 0; i < 3; ++i) cube.edges[i]->SetTolerance(given[i]);
    // The call answers 7 here, not 0, when it has cleared tolerances; a caller must not take every
    // nonzero value for a failure.
    ASSERT_EQ(cube.data->ResetSmallTolerances(), 7);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(cube.edges[i]->GetTolerance(), kept[i]) << i;
}

// ---- Correspondence

TEST_F(BrepModelConversionTest, EverySourceFaceNamesItsResultFaces) {
    SolidFixture cube = UnitCube();
    const ModelPtr source = ModelOver(cube.data);
    RkConversionParameters parameters;
    // A nonzero approximationMode1 switches the face records on.
    parameters.approximationMode1 = 1;
    std::int32_t status = -2;
    const ModelPtr converted = Converted(*source, parameters, status);
    ASSERT_EQ(status, 0);
    const std::vector<RkFace*> sourceFaces = FacesOf(*cube.data);
    const std::vector<RkFace*> resultFaces = FacesOf(*converted->GetBrepData());
    ASSERT_EQ(sourceFaces.size(), 6u);
    ASSERT_EQ(resultFaces.size(), 6u);
    for (std::uint32_t i = 0; i < 6; ++i) {
        // The records point both ways under the same key: a source face lists the numbers of its
        // result faces, a result face holds the number of its source face. With nothing split,
        // both are the face's own index.
        EXPECT_EQ(NumbersOf(*sourceFaces[i]), std::vector<std::uint32_t>{i}) << i;
        EXPECT_EQ(NumbersOf(*resultFaces[i]), std::vector<std::uint32_t>{i}) << i;
    }
}

std::int32_t DropTheThirdFacesRecord(RkBrepData& data) {
    // Used in place of the plane pass. It removes one result face's record and still reports
    // success, so the 200 expected below must come from the correspondence step.
    FacesOf(data)[2]->RemoveAdditionalData(106);
    return 0;
}

TEST_F(BrepModelConversionTest, AResultFaceWithoutItsRecordMakesTheRun200) {
    SolidFixture cube = UnitCube();
    const ModelPtr source = ModelOver(cube.data);
    palvex::detail::ModelConversionPasses passes;
    passes.convertPlanes = &DropTheThirdFacesRecord;
    // The installer gets the address of a local object, so `passes` must live until the reset to
    // nullptr below.
    palvex::detail::InstallModelConversionPasses(&passes);
    RkConversionParameters parameters;
    parameters.approximationMode1 = 1;
    // There is no type table, so the plane pass runs only because it is forced.
    parameters.forceParametrisation = 1;
    std::int32_t status = -2;
    const ModelPtr converted = Converted(*source, parameters, status);
    // Uninstalled before the checks: a failing ASSERT leaves the test at once, and later tests
    // would then run with a pointer to a dead object.
    palvex::detail::InstallModelConversionPasses(nullptr);
    EXPECT_EQ(status, 200);
    // The model keeps its data whatever the status.
    ASSERT_NE(converted->GetBrepData(), nullptr);
    EXPECT_EQ(converted->FaceCount(), 6u);
}

TEST_F(BrepModelConversionTest, CorrespondenceRecordsAndRefusals) {
    // Source: connex 0 of two faces, connex 1 of one. Result connexes are
    // laid out per case; each face's list gives its key-106 numbers (none:
    // no record).
    using Layout = std::vector<std::vector<std::vector<std::uint32_t>>>;
    // `sourceAfter` gives the numbers expected on the source faces after the call, laid out by
    // connex and face like `result`. It matters for the refused cases as well, since some of them
    // leave records behind.
    struct Case {
        const char* name;
        Layout result;
        std::int32_t status;
        Layout sourceAfter;
    };
    const std::vector<std::uint32_t> none;
    // Result numbers run on across connexes. When source face 1 is split into result faces 1 and
    // 2, the face of the second connex becomes result face 3. Source numbers run on in the same
    // way, so connex 1 owns only number 2, and both 3 and 1 are refused there.
    const Case cases[] = {
        {"one to one", {{{0}, {1}}, {{2}}}, 0, {{{0}, {1}}, {{2}}}},
        {"a split face gets two numbers", {{{0}, {1}, {1}}, {{2}}}, 0, {{{0}, {1, 2}}, {{3}}}},
        {"connex counts differ", {{{0}, {1}}}, -1, {{none, none}, {none}}},
        {"a result connex with fewer faces", {{{0}}, {{2}}}, -1, {{none, none}, {none}}},
        {"a record of two numbers", {{{0, 1}, {1}}, {{2}}}, -1, {{none, none}, {none}}},
        {"a number past its connex", {{{0}, {1}}, {{3}}}, -1, {{{0}, {1}}, {none}}},
        {"a number of an earlier connex", {{{0}, {1}}, {{1}}}, -1, {{{0}, {1}}, {none}}},
        {"a face without record", {{{0}, none}, {{2}}}, 200, {{{0}, none}, {none}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ContextPtr sourceContext(new RkTopoContext);
        const BrepPtr source =
            Brep(sourceContext, {Connex({Shell({Face(Plane().GetPointer()), Face(Plane(1).GetPointer())}, 0)}),
                                 Connex({Shell({Face(Plane(2).GetPointer())}, 0)})});
        const ContextPtr resultContext(new RkTopoContext);
        // The list type is written out because the braces are empty and say nothing about what
        // they would hold; it selects the form of Brep that takes connexes. They are appended one
        // by one below.
        const BrepPtr result = Brep(resultContext, std::initializer_list<ConnexPtr>{});
        for (const auto& connexFaces : c.result) {
            const ShellPtr shell(new RkShell(0));
            for (const auto& numbers : connexFaces) {
                const FacePtr face = Face(Plane().GetPointer());
                // An empty list leaves the face without any record, which is a different case from
                // a record with wrong contents: 200 instead of -1.
                if (!numbers.empty()) {
                    auto* record = new RkgAdditionalDataBaseTypes(106, 1, 0);
                    for (const std::uint32_t n : numbers) record->words.Append(n);
                    face->AddAdditionalData(record);
                }
                ASSERT_EQ(shell->AddFace(face, 1), 0);
            }
            result->AddConnex(Connex({shell}));
        }
        // Wrong connex or face counts and a record of two numbers leave the source untouched. A
        // number outside its connex is found later: connex 0 keeps what was already written, and
        // nothing is rolled back. A missing record also ends the writing where it is met, so
        // source face 0 keeps its number and the later ones get none.
        EXPECT_EQ(RecordFaceCorrespondence(*source, *result), c.status);
        for (std::uint32_t i = 0; i < c.sourceAfter.size(); ++i) {
            RkgArray<RkgCountedPtr<RkFace>> faces;
            ASSERT_EQ(source->Connexes().data[i]->GetFaces(faces, nullptr), 0);
            for (std::uint32_t j = 0; j < c.sourceAfter[i].size(); ++j) {
                EXPECT_EQ(NumbersOf(*faces.data[j]), c.sourceAfter[i][j]) << "connex " << i << " face " << j;
            }
        }
    }
}

// ---- The road of a converted model

// Distances of a point to the surfaces of the fixtures.
double ToUnitCube(const Point3& p) {
    const double c[3] = {p.x, p.y, p.z};
    double outside = 0.0, inside = 1e300;
    for (const double v : c) {
        // How far the coordinate lies outside 0 to 1, and zero within. The squares add up over the
        // axes, so a point beyond an edge or corner gets its true distance to it.
        const double excess = std::max({0.0, -v, v - 1.0});
        outside += excess * excess;
        inside = std::min({inside, std::fabs(v), std::fabs(1.0 - v)});
    }
    // An outside point uses the summed excess: (2, 0.5, 0.5) gives 1. For a point inside, the
    // nearest of the six face planes counts: (0.5, 0.5, 0.1) gives 0.1. Points on the surface give
    // 0 either way, so interior points do not pass as lying on the cube.
    return outside > 0.0 ? std::sqrt(outside) : inside;
}

double ToClosedCylinder(const Point3& p) {
    const double r = std::hypot(p.x, p.y);
    // The cylinder has radius 1 and runs from z = 0 to z = 2; dz is the distance beyond that
    // height range.
    const double dz = std::max({0.0, -p.z, p.z - 2.0});
    const double lateral = std::hypot(r - 1.0, dz);
    const double rim = std::max(0.0, r - 1.0);
    // The smallest of the distances to the side wall, the bottom disc and the top disc. The centre
    // (0, 0, 1) is 1 away from all three, while (2, 0, 3) is nearest to the top rim at sqrt(2).
    return std::min({lateral, std::hypot(rim, p.z), std::hypot(rim, p.z - 2.0)});
}

// Every coedge's UV curve maps, through its face's surface, onto the
// source's surfaces; so does the middle of each face's UV domain.
void ExpectOnTheSource(RkBrepData& data, const std::function<double(const Point3&)>& distance, double tolerance) {
    // An ASSERT in this helper returns from the helper only; the calling test carries on with its
    // next statement.
    for (RkFace* face : FacesOf(data)) {
        const RkgSurface& surface = *face->Surface();
        std::uint32_t checked = 0;
        for (std::uint32_t l = 0; l < face->Loops().size; ++l) {
            const RkLoop& loop = *face->Loops().data[l];
            for (std::uint32_t k = 0; k < loop.CoEdges().size; ++k) {
                const RkgCurve* uv = loop.CoEdges().data[k]->CurveUV().GetPointer();
                ASSERT_NE(uv, nullptr);
                const Interval range = uv->GetInterval();
                // Five samples, both ends included. The product with the double range comes before
                // the division by 4, so s / 4 is never an integer division.
                for (int s = 0; s <= 4; ++s) {
                    Point3 q, p;
                    ASSERT_EQ(uv->EvaluatePoint(range.min + (range.max - range.min) * s / 4, nullptr, 0, q), 0);
                    // The UV curve is a 3D curve type whose x and y hold the surface parameters u
                    // and v; z is not used.
                    ASSERT_EQ(surface.Evaluate(Point2(q.x, q.y), 0, nullptr, 0, &p), 0);
                    EXPECT_LE(distance(p), tolerance) << p.x << " " << p.y << " " << p.z;
                    ++checked;
                }
            }
        }
        // Without this count a face with no loops or no coedges would pass with nothing checked.
        EXPECT_GT(checked, 0u);
        Box2 domain;
        face->GetUVDomain(domain);
        // An empty domain has min above max, and its middle would mean nothing.
        ASSERT_LE(domain.min.x, domain.max.x);
        Point3 middle;
        ASSERT_EQ(surface.Evaluate(Point2((domain.min.x + domain.max.x) / 2, (domain.min.y + domain.max.y) / 2), 0,
                                   nullptr, 0, &middle),
                  0);
        // The boundary samples alone would accept a surface that meets the source only along its
        // border.
        EXPECT_LE(distance(middle), tolerance) << middle.x << " " << middle.y << " " << middle.z;
    }
}

TEST_F(BrepModelConversionTest, CreateConvertedGivesBSplinesOrPlanesWithUVCurvesOnTheSource) {
    // `make` and `distance` are plain function pointers; a lambda without captures converts to
    // one, so the table needs no std::function.
    struct Case {
        const char* name;
        SolidFixture (*make)();
        double (*distance)(const Point3&);
        std::uint32_t faces;
    };
    const Case cases[] = {
        {"cube", [] { return UnitCube(); }, &ToUnitCube, 6},
        {"cylinder", &ClosedCylinder, &ToClosedCylinder, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SolidFixture solid = c.make();
        const ModelPtr source = ModelOver(solid.data, kUVCurvesMissing);
        // The source must start without UV curves, or the check on the result would not show that
        // the conversion made them.
        ASSERT_FALSE(source->HasUVCurves());
        RkConversionParameters parameters;
        parameters.createUVCurves = 1;
        parameters.computeUVCurves = 1;
        parameters.tolerance = 1e-4;
        RkBrepModel* made = nullptr;
        ASSERT_EQ(source->CreateConverted(parameters, made), 0u);
        ASSERT_NE(made, nullptr);
        // The model is handed out with no reference counted, and the pointer on the next line
        // becomes its first holder.
        EXPECT_EQ(made->GetReferenceCount(), 0u);
        const ModelPtr converted(made);
        RkBrepData& data = *converted->GetBrepData();
        EXPECT_EQ(converted->FaceCount(), c.faces);
        EXPECT_TRUE(data.HasUVCurves());
        for (const RkFace* face : FacesOf(data)) {
            const std::uint32_t kind = face->Surface()->GetType();
            // These are the two surface types the conversion may leave behind here; anything else
            // means that a surface was not converted.
            EXPECT_TRUE(kind == 15002 || kind == 15011) << kind;
        }
        // The allowed distance equals the tolerance asked of the conversion.
        ExpectOnTheSource(data, c.distance, 1e-4);
        // The source keeps its own data.
        EXPECT_EQ(source->GetBrepData(), solid.data.GetPointer());
    }
}

TEST_F(BrepModelConversionTest, AFailedPassSetsItsStatusWhileTheClosingStepsStillRun) {
    // The full order in which a run calls the passes. Expected calls are built by taking the
    // skipped ones out of this list, so the order is checked as well as the choice.
    const std::vector<std::string> order = {"createUVCurves",  "kitRebuild",      "uvCurvesThroughKit",
                                            "alignPeriodicUVCurves", "computeUVCurves", "convertEdgeCurves",
                                            "scale",           "unshareGeometry", "convertPlanes",
                                            "unitizeUVDomains"};
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, std::int32_t>> answers;
        std::int32_t status;
        std::set<std::string> skipped;
    };
    // The sets grow with how early the failure comes: a failed toolkit UV repair skips four
    // passes, a failed rebuild five and failed library UV curves six. The scale, unshareGeometry
    // and convertPlanes passes are in none of them, as they run whatever happened before.
    const std::set<std::string> afterUV = {"alignPeriodicUVCurves", "computeUVCurves", "convertEdgeCurves",
                                           "unitizeUVDomains"};
    std::set<std::string> afterRebuild = afterUV;
    afterRebuild.insert("uvCurvesThroughKit");
    std::set<std::string> afterCreate = afterRebuild;
    afterCreate.insert("kitRebuild");
    // Most failures are turned into a status of the pass's own, such as -1 from the rebuild into
    // 14, though a 200 from it is passed on. From the edge curve and plane passes 7 means success.
    // In the last case 17 from the UV curves is overwritten by 19 from unsharing.
    const Case cases[] = {
        {"every pass succeeds", {}, 0, {}},
        {"library UV curves", {{"createUVCurves", -1}}, 17, afterCreate},
        {"toolkit rebuild", {{"kitRebuild", -1}}, 14, afterRebuild},
        {"toolkit rebuild, another code stays", {{"kitRebuild", 200}}, 200, afterRebuild},
        {"toolkit UV repair", {{"uvCurvesThroughKit", 3}}, 15, afterUV},
        {"UV curves", {{"computeUVCurves", -1}}, 16, {"convertEdgeCurves", "unitizeUVDomains"}},
        {"edge curves", {{"convertEdgeCurves", 12}}, 16, {"unitizeUVDomains"}},
        {"edge curves all converted", {{"convertEdgeCurves", 7}}, 0, {}},
        {"a failed rescale is not read", {{"scale", -1}}, 0, {}},
        {"unsharing", {{"unshareGeometry", -1}}, 19, {"unitizeUVDomains"}},
        {"planes", {{"convertPlanes", -1}}, 13, {"unitizeUVDomains"}},
        {"planes all converted", {{"convertPlanes", 7}}, 0, {}},
        {"unit domains", {{"unitizeUVDomains", -1}}, 18, {}},
        {"a later failure replaces an earlier one", {{"createUVCurves", -1}, {"unshareGeometry", -1}}, 19,
         afterCreate},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SolidFixture cube = UnitCube();
        const ModelPtr source = ModelOver(cube.data, kUVCurvesMissing | kKitRebuildWanted);
        // Everything optional is switched on so that a pass absent from the log was skipped
        // because of a failure, not because nobody asked for it.
        RkConversionParameters parameters;
        parameters.createUVCurves = parameters.rebuildThroughKitIfFlagged = 1;
        parameters.repairUVCurvesThroughKit = parameters.computeUVCurves = 1;
        // Both scales are needed for the scale pass to be called at all.
        parameters.unitScale = 1.0;
        parameters.targetScale = 2.0;
        parameters.unshareGeometry = parameters.forceParametrisation = parameters.unitizeUVDomains = 1;
        LoggedConversionPasses passes;
        // First every pass answers 0, then the case's own answers replace some of them; the other
        // way round the failures would be lost.
        for (const std::string& pass : order) passes.Answer(pass, 0);
        for (const auto& [pass, result] : c.answers) passes.Answer(pass, result);
        std::int32_t status = -2;
        const ModelPtr converted = Converted(*source, parameters, status);
        EXPECT_EQ(status, c.status);
        std::vector<std::string> expected;
        for (const std::string& pass : order) {
            if (c.skipped.count(pass) == 0) expected.push_back(pass);
        }
        EXPECT_EQ(passes.Calls(), expected);
        // The model keeps its six faces even when a pass failed.
        EXPECT_EQ(converted->FaceCount(), 6u);
    }
}

TEST_F(BrepModelConversionTest, TheCorrespondenceStatusReplacesAPassFailure) {
    SolidFixture cube = UnitCube();
    const ModelPtr source = ModelOver(cube.data, kUVCurvesMissing);
    RkConversionParameters parameters;
    parameters.createUVCurves = 1;
    // This switches on the correspondence, whose own result is written over the status at the end
    // of the run.
    parameters.approximationMode1 = 1;
    LoggedConversionPasses passes;
    passes.Answer("createUVCurves", -1);
    std::int32_t status = -2;
    const ModelPtr converted = Converted(*source, parameters, status);
    // The failed UV curves would give 17, as in the table above. The correspondence succeeds and
    // leaves 0, so a status of 0 does not prove that the passes succeeded.
    EXPECT_EQ(status, 0);
    EXPECT_EQ(NumbersOf(*FacesOf(*cube.data)[5]), std::vector<std::uint32_t>{5});
}

// The cube with one face moved onto a surface the conversion refuses.
SolidFixture CubeWithAnUnconvertibleFace() {
    SolidFixture cube = UnitCube();
    // Only face 0 is changed; the other five still convert, which gives the five faces expected
    // when a run goes on.
    cube.faces[0]->SetSurface(RkgCountedPtr<RkgSurface>(new UnconvertibleSurface));
    return cube;
}

TEST_F(BrepModelConversionTest, AFailedDataConversionEndsTheRunUnlessAskedToGoOn) {
    struct Case {
        // `goOn` lets the run continue after a face fails, and `keepOnFailure` decides whether the
        // unfinished model reaches the caller. The second case shows that going on does not by
        // itself hand the model out.
        const char* name;
        std::uint8_t goOn;
        std::uint8_t keepOnFailure;
        bool handedOut;
        std::uint32_t faces;
    };
    const Case cases[] = {
        {"stop: nothing handed out", 0, 0, false, 0},
        {"go on, model released", 1, 0, false, 0},
        {"go on, model kept", 1, 1, true, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SolidFixture cube = CubeWithAnUnconvertibleFace();
        const ModelPtr source = ModelOver(cube.data);
        RkConversionParameters parameters;
        parameters.continueOnConversionError = c.goOn;
        parameters.continueOnKitFailure = c.keepOnFailure;
        parameters.unshareGeometry = 1;
        parameters.createUVCurves = 1;
        LoggedConversionPasses passes;
        passes.Answer("unshareGeometry", 0);
        RkBrepModel* made = nullptr;
        const std::uint32_t status = source->CreateConverted(parameters, made);
        EXPECT_NE(status, 0u);
        // 0xFFFFFFFF is -1 seen as unsigned, the answer of a refused correspondence. No
        // correspondence is asked for here, so the status must be that of the failed conversion.
        EXPECT_NE(status, 0xFFFFFFFFu);
        // Takes the model over before the checks, so a failing one does not leak it.
        const ModelPtr held(made);
        EXPECT_EQ(made != nullptr, c.handedOut);
        // Going on, the closing steps run and the status-bound ones do not.
        EXPECT_EQ(passes.Calls(), c.goOn != 0 ? std::vector<std::string>{"unshareGeometry"}
                                              : std::vector<std::string>{});
        if (made != nullptr) {
            EXPECT_EQ(made->FaceCount(), c.faces);
        }
    }
}

TEST_F(BrepModelConversionTest, AResultShortOfAFaceGetsNoCorrespondence) {
    // Face 0 is refused and left out: five result faces for six sources.
    SolidFixture cube = CubeWithAnUnconvertibleFace();
    const ModelPtr source = ModelOver(cube.data);
    RkConversionParameters parameters;
    // Both flags are needed to get a model back for inspection after the failure.
    parameters.continueOnConversionError = parameters.continueOnKitFailure = 1;
    parameters.approximationMode1 = 1;
    RkBrepModel* made = nullptr;
    // The correspondence's -1 arrives as unsigned and replaces the status of the failed face
    // conversion.
    EXPECT_EQ(source->CreateConverted(parameters, made), 0xFFFFFFFFu);
    ASSERT_NE(made, nullptr);
    const ModelPtr converted(made);
    EXPECT_EQ(FacesOf(*converted->GetBrepData()).size(), 5u);
    // Not even the five converted faces are matched: the face counts are compared before the first
    // number is written.
    for (const RkFace* face : FacesOf(*cube.data)) EXPECT_TRUE(NumbersOf(*face).empty());
}

TEST_F(BrepModelConversionTest, ConvertReleasesAModelHandedOutDespiteAFailure) {
    SolidFixture cube = CubeWithAnUnconvertibleFace();
    const ModelPtr model = ModelOver(cube.data);
    RkBrepConversionOptions options;
    options.continueOnConversionError = options.continueOnKitFailure = 1;
    RkgArray<RkgCountedPtr<RkReferenceOnTopoItem>> references;
    references.Append(RkgCountedPtr<RkReferenceOnTopoItem>(new RkReferenceOnTopoItem));
    // BrepData() returns a reference that can be assigned to, and it holds the general step type,
    // so the data pointer is wrapped as an RkStep.
    references.data[0]->BrepData() = RkgCountedPtr<RkStep>(cube.data.GetPointer());
    RkgArray<RkgCountedPtr<RkgCountedObjectWithType>> holders;
    // The leak checker of the sanitizer run sees the handed-out model go.
    EXPECT_EQ(model->Convert(options, references, holders), 10u);
    // Data, face count and the caller's reference list must all be as before the call; a half-done
    // replacement would leave the reference pointing to data that the model no longer uses.
    EXPECT_EQ(model->GetBrepData(), cube.data.GetPointer());
    EXPECT_EQ(model->FaceCount(), 6u);
    ASSERT_EQ(references.size, 1u);
    EXPECT_EQ(references.data[0]->BrepData().GetPointer(), cube.data.GetPointer());
}

TEST_F(BrepModelConversionTest, ConvertReplacesTheDataAndRetargetsItsReferences) {
    SolidFixture cube = UnitCube();
    const ModelPtr model = ModelOver(cube.data, kUVCurvesMissing);
    const SolidFixture other = UnitCube();
    RkgArray<RkgCountedPtr<RkReferenceOnTopoItem>> references;
    // The first reference points to the model's own data, the second to another body's. Only the
    // first may be redirected.
    for (RkBrepData* target : {cube.data.GetPointer(), other.data.GetPointer()}) {
        references.Append(RkgCountedPtr<RkReferenceOnTopoItem>(new RkReferenceOnTopoItem));
        references.data[references.size - 1]->BrepData() = RkgCountedPtr<RkStep>(target);
    }
    // Faces 2 and 4 by number, face 1 by item.
    const RkgCountedPtr<RkReferenceOnTopoItem> designating = references.data[0];
    designating->SetItemKind(1000009);
    designating->Indices().Append(2);
    designating->Indices().Append(4);
    designating->Items().Append(cube.faces[1].GetPointer());
    // The record of a read's conversion request.
    RkBrepConversionOptions options;
    options.updateUVDomains = options.createUVCurves = options.rebuildThroughKitIfFlagged = 1;
    options.forceKitRebuild = options.repairUVCurvesThroughKit = options.computeUVCurves = 1;
    options.unshareGeometry = 1;
    options.unitScale = 0.0;
    // Nonzero modes switch the face records on, and the checks below read them to find which
    // source face a result face came from.
    options.approximationMode1 = options.approximationMode2 = 3;
    RkgArray<RkgCountedPtr<RkgCountedObjectWithType>> holders;
    ASSERT_EQ(model->Convert(options, references, holders), 0u);
    RkBrepData* replaced = model->GetBrepData();
    ASSERT_NE(replaced, nullptr);
    EXPECT_NE(replaced, cube.data.GetPointer());
    // The new data was made for a temporary model, so its owner must have been changed to the
    // model that keeps it.
    EXPECT_EQ(replaced->GetOwner(), model.GetPointer());
    EXPECT_EQ(model->FaceCount(), 6u);
    EXPECT_TRUE(replaced->HasUVCurves());
    EXPECT_EQ(designating->BrepData().GetPointer(), replaced);
    // The references name the result faces made from the faces they named.
    const std::vector<RkFace*> resultFaces = FacesOf(*replaced);
    ASSERT_EQ(designating->Indices().size, 2u);
    const std::uint32_t named[2] = {2, 4};
    for (std::uint32_t i = 0; i < 2; ++i) {
        // The index is a position in the new data and may differ from the old one. The check
        // therefore goes through the face's record, which must name source face 2 or 4.
        const std::uint32_t index = designating->Indices().data[i];
        ASSERT_LT(index, resultFaces.size());
        EXPECT_EQ(NumbersOf(*resultFaces[index]), std::vector<std::uint32_t>{named[i]});
    }
    ASSERT_EQ(designating->Items().size, 1u);
    // The item was a pointer to a source face. It must now be one of the result's faces, or it
    // would still point into the replaced data.
    const auto item = std::find(resultFaces.begin(), resultFaces.end(), designating->Items().data[0]);
    ASSERT_NE(item, resultFaces.end());
    EXPECT_EQ(NumbersOf(**item), std::vector<std::uint32_t>{1});
    // The redirected reference has left the list; what remains is the one to the other body,
    // unchanged.
    ASSERT_EQ(references.size, 1u);
    EXPECT_EQ(references.data[0]->BrepData().GetPointer(), other.data.GetPointer());
}

TEST_F(BrepModelConversionTest, AClosedFaceSplitByTheToolkitNamesBothHalves) {
    SolidFixture cylinder = ClosedCylinder();
    // The 0x04 flag alone is not enough to get a rebuild; the record must ask for one too, as it
    // does below.
    const ModelPtr source = ModelOver(cylinder.data, kKitRebuildWanted);
    RkConversionParameters parameters;
    // Forced, the rebuild cuts the side face that wraps around its seam.
    parameters.rebuildThroughKitIfFlagged = parameters.forceKitRebuild = 1;
    parameters.approximationMode1 = 1;
    LoggedConversionPasses passes;
    std::int32_t status = -2;
    const ModelPtr converted = Converted(*source, parameters, status);
    ASSERT_EQ(status, 0);
    // No answer is set for the pass, so it does its real work; the four faces checked below depend
    // on that.
    ASSERT_TRUE(passes.Ran("kitRebuild"));
    // The source was built with the 0x04 flag, which is bit 2. The rebuild has been done, so the
    // result must no longer ask for one.
    EXPECT_FALSE(converted->GetBrepData()->IsBehaviourBit2Set());
    // The cache the rebuild made matches the new topology.
    ASSERT_NE(converted->CachedIwBrep(), nullptr);
    // Two halves of the side face and the two caps make four. A cache from before the cut would
    // hold three and disagree with the converted data.
    EXPECT_EQ(converted->CachedIwBrep()->GetFaces().GetSize(), 4u);
    const std::vector<RkFace*> resultFaces = FacesOf(*converted->GetBrepData());
    ASSERT_EQ(resultFaces.size(), 4u);
    EXPECT_EQ(converted->FaceCount(), 4u);
    const std::vector<RkFace*> sourceFaces = FacesOf(*cylinder.data);
    ASSERT_EQ(sourceFaces.size(), 3u);
    std::set<std::uint32_t> all;
    // Source face 0 is the side that gets cut, so it names two result faces; each cap names one.
    const std::size_t expected[3] = {2, 1, 1};
    for (std::uint32_t i = 0; i < 3; ++i) {
        const std::vector<std::uint32_t> numbers = NumbersOf(*sourceFaces[i]);
        EXPECT_EQ(numbers.size(), expected[i]) << "source face " << i;
        for (const std::uint32_t n : numbers) {
            ASSERT_LT(n, 4u);
            // Followed back, the result face must name exactly the source face that listed it.
            EXPECT_EQ(NumbersOf(*resultFaces[n]), std::vector<std::uint32_t>{i});
            all.insert(n);
        }
    }
    // The sources list 2 + 1 + 1 = 4 numbers, all below 4. Four distinct values mean that no
    // result face is claimed twice and none is left out.
    EXPECT_EQ(all.size(), 4u);
}

TEST_F(BrepModelConversionTest, EveryFaceConvertsAsTheOneFaceModelOfTheFaceMaps) {
    struct Case {
        const char* name;
        SolidFixture (*make)();
        std::uint32_t faces;
    };
    const Case cases[] = {
        {"cube", [] { return UnitCube(); }, 6},
        {"cylinder", &ClosedCylinder, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SolidFixture solid = c.make();
        const ModelPtr model = ModelOver(solid.data, kUVCurvesMissing);
        ASSERT_EQ(model->FaceCount(), c.faces);
        const RkConversionParameters parameters;
        for (std::uint32_t i = 0; i < c.faces; ++i) {
            IwBrep* made = nullptr;
            EXPECT_EQ(MakeFaceIwBrep(*model, static_cast<std::int32_t>(i), made, 1, parameters), 0) << "face " << i;
            // Takes over the raw pointer at once, before the check that may leave the test.
            const KitBrep brep(made);
            ASSERT_NE(brep, nullptr) << "face " << i;
            // A bound from below only, so a face that comes out in several pieces passes as well.
            EXPECT_GE(brep->GetFaces().GetSize(), 1u);
        }
        // Converting single faces must not replace the model's own data.
        EXPECT_EQ(model->GetBrepData(), solid.data.GetPointer());
    }
}

// ---- UV curves through the toolkit

TEST_F(BrepModelConversionTest, KitUVCurvesGiveEveryCoedgeItsCurveAndKeepAMatchingCache) {
    struct Case {
        const char* name;
        SolidFixture (*make)();
        double (*distance)(const Point3&);
    };
    const Case cases[] = {
        {"cube", [] { return UnitCube(); }, &ToUnitCube},
        {"cylinder", &ClosedCylinder, &ToClosedCylinder},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SolidFixture solid = c.make();
        const ModelPtr model = ModelOver(solid.data, kKitRebuildWanted);
        // Without this the test could pass on UV curves that the fixture already had.
        ASSERT_FALSE(model->HasUVCurves());
        ASSERT_EQ(ComputeUVCurvesThroughKit(*model, 1, 0, 0), 0);
        EXPECT_TRUE(model->HasUVCurves());
        // Bit 2 is the request for a toolkit rebuild that the model was built with; left set, it
        // would ask again for work already done.
        EXPECT_FALSE(model->GetBrepData()->IsBehaviourBit2Set());
        ASSERT_NE(model->CachedIwBrep(), nullptr);
        // The toolkit calls here answer 1000 on success, while the functions of the conversion
        // answer 0.
        EXPECT_EQ(model->CachedIwBrep()->FinalCheck(), 1000u);
        ExpectOnTheSource(*model->GetBrepData(), c.distance, 1e-6);
    }
}

TEST_F(BrepModelConversionTest, TheWorkerAsksTheToolkitForUVCurvesTheResultLacks) {
    SolidFixture cube = UnitCube();
    // No flag says that UV curves are missing and createUVCurves stays off, so the worker must
    // find the lack in the result itself.
    const ModelPtr source = ModelOver(cube.data);
    RkConversionParameters parameters;
    parameters.repairUVCurvesThroughKit = parameters.updateUVDomains = 1;
    LoggedConversionPasses passes;
    std::int32_t status = -2;
    const ModelPtr converted = Converted(*source, parameters, status);
    ASSERT_EQ(status, 0);
    // The extra parentheses keep the macro from splitting its arguments at the comma inside the
    // braces. The order counts: the alignment needs the UV curves that the toolkit pass makes.
    EXPECT_EQ(passes.Calls(), (std::vector<std::string>{"uvCurvesThroughKit", "alignPeriodicUVCurves"}));
    EXPECT_TRUE(converted->HasUVCurves());
    // The curves go into the result alone; the source still has none.
    EXPECT_FALSE(source->HasSomeUVCurve());
    ExpectOnTheSource(*converted->GetBrepData(), &ToUnitCube, 1e-6);
}

// A cached B-rep whose last edge lost its curve cannot get all its trim
// curves.
ModelPtr CubeWithABrokenCache() {
    SolidFixture cube = UnitCube();
    ModelPtr model = ModelOver(cube.data);
    IwBrep* brep = nullptr;
    // Fills the model's cache and returns a pointer to that same object. It is not released here,
    // and the change made through it on the next line is what the model later finds in its cache.
    EXPECT_EQ(model->GetIwBrep(0, 0, brep), 0u);
    if (brep != nullptr) brep->GetEdges()[brep->GetEdges().GetSize() - 1]->SetCurve(nullptr);
    return model;
}

TEST_F(BrepModelConversionTest, AFailedTrimCurveCreationAnswers15AndDropsTheCacheUnlessToldToGoOn) {
    {
        const ModelPtr model = CubeWithABrokenCache();
        // Holding a reference keeps the old data alive, so new data cannot land at the same
        // address and pass the comparison below.
        const RkgCountedPtr<RkBrepData> before(model->GetBrepData());
        // The last argument is 0 here, which means stop: the cache is dropped and the model's data
        // stays as it was, with no UV curve added.
        EXPECT_EQ(ComputeUVCurvesThroughKit(*model, 1, 0, 0), 15);
        EXPECT_EQ(model->CachedIwBrep(), nullptr);
        EXPECT_EQ(model->GetBrepData(), before.GetPointer());
        EXPECT_FALSE(model->HasSomeUVCurve());
    }
    {
        // Going on, the rebuild still runs and 15 is reported at the end.
        const ModelPtr model = CubeWithABrokenCache();
        EXPECT_EQ(ComputeUVCurvesThroughKit(*model, 1, 0, 1), 15);
        EXPECT_NE(model->CachedIwBrep(), nullptr);
        // Some curve, not all of them: the edge without a 3D curve cannot supply one, but the
        // others can.
        EXPECT_TRUE(model->HasSomeUVCurve());
    }
}

// The gap between the end of each edge-use's trim curve and the start of
// the next one's, largest over the B-rep.
double LargestUVGap(const IwBrep& brep) {
    double largest = 0.0;
    for (std::uint32_t f = 0; f < brep.GetFaces().GetSize(); ++f) {
        IwTA<IwEdgeuse*> uses;
        // Looks at the first loop of each face and that loop's use 0, which is enough for a cube,
        // where a face has a single loop.
        brep.GetFaces()[f]->GetLoops()[0]->GetLoopuse(0)->GetEdgeuses(uses);
        for (std::uint32_t k = 0; k < uses.GetSize(); ++k) {
            IwVector3d p{}, q{};
            // The second flag picks the end: false gives the start of this use's trim curve, true
            // the end of the previous use's. For k = 0 the previous use is the last one of the
            // loop, so the closing gap is measured too.
            EXPECT_EQ(uses[k]->EvaluateEndPoint(true, false, p), 1000u);
            EXPECT_EQ(uses[k]->GetPrevious()->EvaluateEndPoint(true, true, q), 1000u);
            largest = std::max(largest, std::hypot(p.x - q.x, p.y - q.y));
        }
    }
    return largest;
}

// Both end poles of the use's trim curve moved by du, its interval and
// sense kept.
void ShiftTrimCurveEnds(IwEdgeuse& use, double du) {
    IwCurve* curve = use.GetTrimCurveOfPair();
    ASSERT_NE(curve, nullptr);
    // The cast below is valid only for a B-spline curve, so the type is checked first.
    ASSERT_TRUE(curve->IsKindOf(IwTypeIds::BSplineCurve));
    auto& bspline = static_cast<IwBSplineCurve&>(*curve);
    IwBSplineCurveDefinition definition;
    // The definition is edited as a copy; the curve does not change until SetDefinition.
    ASSERT_EQ(bspline.GetDefinition(definition), 1000u);
    definition.poles[0].x += du;
    definition.poles[definition.poles.GetSize() - 1].x += du;
    // Interval and sense are read before SetDefinition and put back after it. Otherwise the curve
    // could run over another range or the other way, and the use would be broken by more than the
    // shift.
    const IwExtent1d interval = curve->GetInterval();
    const bool reversed = curve->IsParameterReversed();
    ASSERT_EQ(bspline.SetDefinition(definition), 1000u);
    if (reversed) {
        ASSERT_EQ(curve->ReverseParameter(), 1000u);
    }
    ASSERT_EQ(curve->ReparametrizeWithInterval(interval), 1000u);
}

KitBrep KitCubeWithTrimCurves(SolidFixture& cube) {
    // Comes before the conversion to the toolkit, which takes its loops from this data.
    MarkFirstLoopsOuter(*cube.data);
    IwBrep* made = nullptr;
    EXPECT_EQ(ConvertBrepDataToIwBrep(cube.data.GetPointer(), false, &made, false, nullptr), 0);
    KitBrep brep(made);
    // A failed conversion comes back as null, and the callers check for that before going on.
    if (brep != nullptr) {
        EXPECT_EQ(CreateIwBrepTrimCurves(brep.get(), 0), 1000u);
    }
    return brep;
}

TEST_F(BrepModelConversionTest, CleanUpClosesUVGapsAtEveryVertex) {
    SolidFixture cube = UnitCube();
    const KitBrep brep = KitCubeWithTrimCurves(cube);
    ASSERT_NE(brep, nullptr);
    // The starting point has to be gap-free, so that the gap measured next is the one put in by
    // hand.
    EXPECT_LT(LargestUVGap(*brep), 1e-12);
    IwTA<IwEdgeuse*> uses;
    brep->GetFaces()[2]->GetLoops()[0]->GetLoopuse(0)->GetEdgeuses(uses);
    // Moving both ends of one trim curve opens a gap to the neighbour on either side, so the
    // clean-up has two vertices to close in this loop.
    ShiftTrimCurveEnds(*uses[1], 1e-3);
    ASSERT_GT(LargestUVGap(*brep), 5e-4);
    EXPECT_EQ(CloseIwBrepUVGaps(brep.get()), 1000u);
    EXPECT_LT(LargestUVGap(*brep), 1e-12);
    // A null B-rep is answered with 1006 rather than used.
    EXPECT_EQ(CloseIwBrepUVGaps(nullptr), 1006u);
}

TEST_F(BrepModelConversionTest, CleanUpFitsVertexTolerancesToWhatMeetsThere) {
    // `moved` is how far the vertex is taken off its edges' ends, and `preset` the tolerance it
    // starts with. Without leave to lower, the larger of the two stays: 0.01 against 0.5 keeps
    // 0.5. With allowLower the distance alone decides and gives 0.01.
    struct Case {
        const char* name;
        std::uint32_t allowLower, trimCurves;
        double moved, preset;
        double expected;
    };
    // One vertex moved off its edges' ends by `moved`, its tolerance preset.
    const Case cases[] = {
        {"raised to the distance", 0, 1, 0.01, 0.0, 0.01},
        {"kept when larger", 0, 1, 0.01, 0.5, 0.5},
        {"lowered when allowed", 1, 1, 0.01, 0.5, 0.01},
        {"edge ends alone", 0, 0, 0.02, 0.0, 0.02},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SolidFixture cube = UnitCube();
        const KitBrep brep = KitCubeWithTrimCurves(cube);
        ASSERT_NE(brep, nullptr);
        IwVertex* vertex = brep->GetVertices()[0];
        // The edges stay where they are, so the distance from the vertex to their ends is exactly
        // `moved`.
        vertex->SetPoint(vertex->GetPoint() + IwVector3d{0.0, 0.0, c.moved});
        vertex->SetTolerance(c.preset, false);
        // Starting values that no successful call would give, so an output that was not written is
        // noticed.
        double largest = -1.0, mean = -1.0;
        std::uint32_t changed = 99;
        ASSERT_EQ(UpdateIwVertexTolerancesFromEdgeEnds(brep.get(), c.allowLower, c.trimCurves, largest, mean,
                                                       changed),
                  1000u);
        EXPECT_NEAR(vertex->GetTolerance(), c.expected, 1e-9);
        EXPECT_NEAR(largest, c.moved, 1e-9);
        // One vertex is off by `moved` and the others are in place, so the mean lies strictly
        // between zero and the largest distance.
        EXPECT_GT(mean, 0.0);
        EXPECT_LT(mean, c.moved);
        // The count covers vertices whose tolerance really changed. It is 0 only in the case that
        // keeps its 0.5, and a neighbour that was altered as well would raise it above 1.
        EXPECT_EQ(changed, c.expected != c.preset ? 1u : 0u);
    }
    double largest = 0.0, mean = 0.0;
    std::uint32_t changed = 0;
    // With no B-rep the update answers 1006, the same code as closing the gaps does.
    EXPECT_EQ(UpdateIwVertexTolerancesFromEdgeEnds(nullptr, 0, 1, largest, mean, changed), 1006u);
}

}  // namespace
}  // namespace rkeval
