// Legacy-item operations that their callers reach under a second name.

#include <gtest/gtest.h>

#include <cstdint>

#include "legacy/brep/RkOldPureBrep.h"
#include "support/TopologyBuilders.h"

using namespace palvex::test;

// Without B-rep data the scale falls back to 1.0.
TEST(ModelCallerNames, ALegacyPureBrepsScaleIsItsContexts) {
    const RkgCountedPtr<RkOldPureBrep> bare(new RkOldBrep);
    EXPECT_EQ(bare->GetScale(), 1.0) << "no data";
    for (const double scale : {1.0, 2.5, 0.001}) {
        SolidFixture cube = UnitCube();
        // The scale is given to the context alone, so the item has to reach it through its data.
        // It is passed on unchanged, which permits exact comparison.
        cube.context->SetScale(scale);
        const RkgCountedPtr<RkOldPureBrep> item(new RkOldBrep(cube.data));
        EXPECT_EQ(item->GetScale(), scale);
        EXPECT_EQ(item->GetScale(), item->CurrentScale());
    }
}
