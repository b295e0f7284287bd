// B-rep models tessellated by their B-rep data's stripe tessellation: the
// skipped-face report, reuse runs that find the earlier run's face data in
// their slots, and the result entries each released exactly once however
// the later runs use the storage.

#include <cstdarg>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/output/RkOutputFunctions.h"
#include "geometry/RkBrepModel.h"
#include "support/TopologyBuilders.h"
#include "tessellation/RkGraphicParameters.h"
#include "tessellation/containers/RkArrayOfTessData.h"
#include "tessellation/containers/RkPoolOfPoints.h"
#include "tessellation/stored/RkSolidFaceTessData.h"

namespace palvex::test {
namespace {

// The same source type that models made from boundary curves report.
constexpr std::uint32_t kTrimmedSurfaceSource = 1000058;

// At namespace scope because the recorder below is a plain function pointer and cannot carry state
// of its own.
std::vector<std::u16string> warnings;

// Keeps the format as it is and does not read the arguments, so tests search for text such as %d
// and not for the number.
int RecordWarning(const RkWChar*, const RkWChar* format, ...) {
    warnings.emplace_back(format);
    return 0;
}

// Swaps the warning function for the lifetime of the object and puts the saved table back at the
// end of the scope, also when an ASSERT leaves the test early. Only the warning entry changes,
// since the new table starts as a copy of the old one.
class WarningRecorder {
public:
    WarningRecorder() : saved(GetOutputFunctions()) {
        warnings.clear();
        RkOutputFunctions table = saved;
        table.reportWarning = &RecordWarning;
        SetOutputFunctions(&table);
    }
    ~WarningRecorder() { SetOutputFunctions(&saved); }

private:
    RkOutputFunctions saved;
};

// A failed creation is reported here, but the function still returns, as ASSERT cannot be used
// with a return value.
RkgCountedPtr<RkBrepModel> ModelOf(const SolidFixture& solid) {
    RkBrepModel* model = nullptr;
    EXPECT_EQ(RkBrepModel::CreateFromBrepData(solid.data.GetPointer(), kTrimmedSurfaceSource, model), 0u);
    return RkgCountedPtr<RkBrepModel>(model);
}

// Options 1 and 4 together ask for both passes; the reuse test later asks for 4 alone.
RkGraphicParameters Parameters(std::uint32_t options) {
    RkGraphicParameters p;
    p.ChordHeight = 0.01;
    p.Angle = 40.0;
    p.Options = options;
    return p;
}

// Counted references to every entry of the result, in slot order.
std::vector<RkgCountedPtr<RkTessData>> Entries(const RkArrayOfTessData& results) {
    // Copying into counted pointers adds one reference to every entry, which the counts in the
    // last test include.
    return {results.Items.data, results.Items.data + results.Items.size};
}

TEST(BrepModelStripeTessellation, AFailedFaceIsReportedAsSkipped) {
    SolidFixture cube = UnitCube();
    // Face 3 loses its surface and cannot be tessellated, while the other five still can.
    cube.faces[3]->SetSurface(SurfacePtr());
    const RkgCountedPtr<RkBrepModel> model = ModelOf(cube);
    RkGraphicParameters parameters = Parameters(1);
    // Installed right before the tessellation, so building the model adds nothing to the recorded
    // warnings.
    const WarningRecorder recorder;
    ASSERT_EQ(model->GetTessellation(parameters), 0u);
    ASSERT_EQ(parameters.Results->Items.size, 6u);
    // The failed face keeps its slot with a null entry, so a slot's index remains the face's
    // index.
    EXPECT_TRUE(parameters.Results->Items.data[3].IsNull());
    for (std::uint32_t i : {0u, 1u, 2u, 4u, 5u}) {
        EXPECT_FALSE(parameters.Results->Items.data[i].IsNull()) << i;
    }
    EXPECT_EQ(parameters.FacesSkipped, 1u);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find(u"Skip %d faces"), std::u16string::npos);
}

TEST(BrepModelStripeTessellation, EveryFaceOfTheModelGetsItsFaceData) {
    SolidFixture cylinder = ClosedCylinder();
    const RkgCountedPtr<RkBrepModel> model = ModelOf(cylinder);
    RkGraphicParameters parameters = Parameters(1 | 4);
    ASSERT_EQ(model->GetTessellation(parameters), 0u);
    const RkArrayOfTessData& results = *parameters.Results;
    ASSERT_EQ(results.Items.size, 3u);
    for (std::uint32_t i = 0; i < 3; ++i) {
        ASSERT_FALSE(results.Items.data[i].IsNull()) << i;
        ASSERT_TRUE(results.Items.data[i]->IsOfType(kRkSolidFaceTessDataType)) << i;
        // Point indices refer to the pool, so all faces of a result must use the same one.
        EXPECT_EQ(results.Items.data[i]->pool.GetPointer(), results.PoolOfPoints.GetPointer()) << i;
    }
    EXPECT_GE(results.PoolOfPoints->SecondPassMark, results.PoolOfPoints->FirstPassMark);
    EXPECT_GT(results.BoundingSphere.radius, 0.0);
}

TEST(BrepModelStripeTessellation, AReuseRunFindsTheFirstRunsFaceDataInTheirSlots) {
    std::vector<SolidFixture> solids;
    solids.push_back(UnitSphere());
    solids.push_back(UnitCube());
    for (SolidFixture& solid : solids) {
        const RkgCountedPtr<RkBrepModel> model = ModelOf(solid);
        RkGraphicParameters parameters = Parameters(1 | 4);
        ASSERT_EQ(model->GetTessellation(parameters), 0u);
        // Holding these references keeps the first entries alive. Equal pointers later therefore
        // mean the same objects, not new ones at a reused address.
        const std::vector<RkgCountedPtr<RkTessData>> first = Entries(*parameters.Results);
        const std::uint32_t floats = parameters.Results->PoolOfPoints->Coordinates.size;
        // The same parameters are used again, so the second run finds the first run's results in
        // place.
        parameters.Options = 4;
        ASSERT_EQ(model->GetTessellation(parameters), 0u);
        const RkArrayOfTessData& again = *parameters.Results;
        ASSERT_EQ(again.Items.size, first.size());
        for (std::size_t i = 0; i < first.size(); ++i) {
            EXPECT_EQ(again.Items.data[i].GetPointer(), first[i].GetPointer()) << i;
        }
        // The second run adds no coordinates to the pool.
        EXPECT_EQ(again.PoolOfPoints->Coordinates.size, floats);
    }
}

TEST(BrepModelStripeTessellation, ResetResultsLeavesTheEntriesToBeReleasedOnce) {
    SolidFixture cube = UnitCube();
    SolidFixture sphere = UnitSphere();
    SolidFixture grid = SquareGrid(3);
    const RkgCountedPtr<RkBrepModel> cubeModel = ModelOf(cube);
    const RkgCountedPtr<RkBrepModel> sphereModel = ModelOf(sphere);
    const RkgCountedPtr<RkBrepModel> gridModel = ModelOf(grid);
    RkGraphicParameters parameters = Parameters(1);
    ASSERT_EQ(cubeModel->GetTessellation(parameters), 0u);
    const std::vector<RkgCountedPtr<RkTessData>> cubeEntries = Entries(*parameters.Results);
    ASSERT_EQ(cubeEntries.size(), 6u);
    for (const RkgCountedPtr<RkTessData>& entry : cubeEntries) {
        // One reference from the result's slot, one from the vector above.
        EXPECT_EQ(entry->GetReferenceCount(), 2u);
    }

    // Fewer faces: slot 0 is overwritten, slots 1 to 5 wait in the storage.
    ASSERT_EQ(sphereModel->GetTessellation(parameters), 0u);
    ASSERT_EQ(parameters.Results->Items.size, 1u);
    // The sphere's single face replaced this entry, so the vector holds the last reference.
    EXPECT_EQ(cubeEntries[0]->GetReferenceCount(), 1u);
    for (std::size_t i = 1; i < 6; ++i) {
        EXPECT_EQ(cubeEntries[i]->GetReferenceCount(), 2u) << i;
    }
    // Kept so that its count can still be read after the grid has replaced it.
    const RkgCountedPtr<RkTessData> sphereEntry = parameters.Results->Items.data[0];

    // More faces than the storage holds: the waiting entries go with it.
    ASSERT_EQ(gridModel->GetTessellation(parameters), 0u);
    // A grid of 3 by 3 squares has nine faces, more than the six slots the cube had filled.
    ASSERT_EQ(parameters.Results->Items.size, 9u);
    for (std::size_t i = 0; i < 6; ++i) {
        EXPECT_EQ(cubeEntries[i]->GetReferenceCount(), 1u) << i;
    }
    EXPECT_EQ(sphereEntry->GetReferenceCount(), 1u);

    // The array's death releases what it still holds, once.
    const std::vector<RkgCountedPtr<RkTessData>> gridEntries = Entries(*parameters.Results);
    // Six cube faces replace slots 0 to 5 of nine, leaving grid entries 6 to 8 in the storage.
    // Dropping the array must release those too, so all nine end at one reference.
    ASSERT_EQ(cubeModel->GetTessellation(parameters), 0u);
    parameters.Results = nullptr;
    for (const RkgCountedPtr<RkTessData>& entry : gridEntries) {
        EXPECT_EQ(entry->GetReferenceCount(), 1u);
    }
}

}  // namespace
}  // namespace palvex::test
