#pragma once
// The fixture of the curve adapter tests over a native circle or line: it
// makes the native curves in its own context and destroys them after the
// test.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "IwNativeTestCurve.h"
#include "iw/core/IwContext.h"
#include "iw/rk/IwRkParam1d.h"

namespace iwtest {

struct NativeCurveFixture : ::testing::Test {
    IwContext context{0, 0, 0, 0};
    std::vector<IwRootObject*> made;
    void TearDown() override {
        for (IwRootObject* o : made) o->Destroy(1);
    }
    // The circle with its native degrees mapped periodically onto the kit
    // interval, planar (2D) when dimension is 2.
    NativeTestCurve* Circle(const IwExtent1d& kit = {0, 360}, std::uint32_t dimension = 3) {
        auto* const c = new (&context) NativeTestCurve();
        made.push_back(c);
        if (dimension == 2) {
            EXPECT_EQ(c->ConvertTo2d(), 1000u);
        }
        EXPECT_EQ(c->SetParam(IwRkPeriodicParam1d(kit, 0, 360)), 1000u);
        return c;
    }
    // The line (t, 0, 0) over the kit interval.
    NativeTestCurve* Line(const IwExtent1d& kit) {
        auto* const c = new (&context) NativeTestCurve();
        made.push_back(c);
        c->straight = true;
        EXPECT_EQ(c->SetParam(IwRkParam1d(kit, 1, 0)), 1000u);
        return c;
    }
};

}  // namespace iwtest
