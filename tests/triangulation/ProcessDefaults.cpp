// The tessellator's process-wide settings and the engine's face values, put
// back to the process's own before each test of this program: a test that
// tessellates a face leaves its context's granularity, thickness, scales and
// periods behind, and the tests after it, run in one process in any order,
// must start from what a fresh process holds.

#include <gtest/gtest.h>

#include "tessellation/TessSettings.h"
#include "triangulation/engine/DelaunayEngine.h"

namespace {

class ProcessDefaults : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override {
        SetTessGranularity(granularity);
        SetTessSmallestThickness(thickness);
        SetIsoLineCounts(0, 0);
        SetTessContextFlag(0);
        SetTessTolerance(0.0);
        TessMaxLoopCount = 0;
        DelaunayEngineState& e = delaunayEngine;
        e.uScale = 1.0;
        e.vScale = 1.0;
        e.uPeriodic = 0;
        e.vPeriodic = 0;
    }

    // As a fresh process starts.
    const double granularity = *GetTessGranularity();
    const double thickness = *GetTessSmallestThickness();
};

[[maybe_unused]] const bool registered = [] {
    ::testing::UnitTest::GetInstance()->listeners().Append(new ProcessDefaults);
    return true;
}();

}  // namespace
