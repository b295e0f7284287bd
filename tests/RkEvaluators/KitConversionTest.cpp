// Library B-rep data to the kit's B-rep: layout of regions and shells, face
// and edge-use orientations, sharing, attributes and the failures.

#include <gtest/gtest.h>

#include <memory>

#include "RkEvaluators/RkEvaluatorsFixtures.h"
#include "RkEvaluators/bridge/RkIwConversion.h"
#include "iw/topology/IwBrep.h"
#include "support/KitInspector.h"
#include "support/KitBridgeBuilders.h"

namespace rkeval {
namespace {

using namespace palvex::test;

struct BrepDeleter {
    // Kit objects are released through DestroyIwObject instead of delete; unique_ptr skips the
    // call when it holds null.
    void operator()(IwBrep* brep) const { DestroyIwObject(brep); }
};
using KitBrep = std::unique_ptr<IwBrep, BrepDeleter>;

using KitConversionTest = KitSession;

TEST_F(KitConversionTest, CubeLaysOutAMaterialRegionInsideTheExterior) {
    SolidFixture cube = UnitCube();
    MarkFirstLoopsOuter(*cube.data);
    IwBrep* made = nullptr;
    // The conversion reports success as 0 and hands the new B-rep out as a raw pointer, which the
    // test owns from the next line on.
    ASSERT_EQ(ConvertBrepDataToIwBrep(cube.data.GetPointer(), false, &made, false, nullptr), 0);
    KitBrep brep(made);
    ASSERT_NE(brep, nullptr);
    const KitCounts counts = InspectKit(*brep);
    EXPECT_EQ(counts.regions, 2U);
    EXPECT_EQ(counts.voidRegions, 0U);
    EXPECT_EQ(counts.shells, 2U);
    EXPECT_EQ(counts.faces, 6U);
    EXPECT_EQ(counts.edges, 12U);
    EXPECT_EQ(counts.vertices, 8U);
    ASSERT_EQ(counts.shellCounts.size(), 2U);
    for (const KitShellCounts& shell : counts.shellCounts) {
        // Both shells use the same 6 faces, one from each side, so 6 faces give 12 face uses. All
        // uses within a shell share one orientation: 2 in the exterior's shell, 1 in the other.
        EXPECT_EQ(shell.faceuses, 6U);
        const std::uint32_t expected = shell.inExterior ? 2U : 1U;
        EXPECT_EQ(shell.orientations.at(expected), 6U);
    }
    // Each of the cube's 12 edges borders two faces, hence two pairs.
    for (std::uint32_t pairs : counts.pairsPerEdge) EXPECT_EQ(pairs, 2U);
    EXPECT_EQ(FacesWithAttribute(*brep, 108), 0U);
    // A closed body carries no orientation flag.
    bool flag = false;
    EXPECT_EQ(GetIwOrientationFlag(brep.get(), flag), -1);
}

}  // namespace
}  // namespace rkeval
