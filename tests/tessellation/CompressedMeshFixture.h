#pragma once
// The process-wide state the compressed-tessellation tests change — the
// normal quantisation width, the compressed-stream tolerances and the
// current mesh pool context — checked and put back around each test.

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

#include "base/util/RkXKTolerances.h"
#include "tessellation/compression/PrcMeshRecords.h"
#include "tessellation/compression/PrcNormalCoding.h"

namespace palvex::test {

class CompressedMeshStateTest : public testing::Test {
protected:
    void SetUp() override {
        bits = static_cast<std::int8_t>(GetNormalQuantisationBits());
        ASSERT_EQ(GetCurrentMeshPools(), nullptr);
    }
    void TearDown() override {
        // The state at load: every tolerance 0 but the zero tolerance.
        SetXKToleranceState(0.0);
        SetNormalQuantisationBits(bits);
        EXPECT_EQ(GetCurrentMeshPools(), nullptr);
        SetCurrentMeshPools(nullptr);
    }
    std::int8_t bits = 0;
};


// A UV sphere: `rings` bands of 2 x rings sectors between two poles, as unit
// directions (north pole first, then ring by ring, then the south pole) and
// the triangles over them.
struct UvSphereMesh {
    std::vector<std::array<double, 3>> directions;
    std::vector<std::array<std::uint32_t, 3>> triangles;
};

inline UvSphereMesh MakeUvSphere(std::uint32_t rings) {
    const double pi = 3.14159265358979323846;
    const std::uint32_t sectors = 2 * rings;
    UvSphereMesh mesh;
    const auto add = [&](double theta, double phi) {
        mesh.directions.push_back({std::sin(theta) * std::cos(phi), std::sin(theta) * std::sin(phi), std::cos(theta)});
    };
    add(0, 0);
    for (std::uint32_t j = 1; j < rings; ++j) {
        for (std::uint32_t i = 0; i < sectors; ++i) {
            add(pi * j / rings, 2 * pi * i / sectors);
        }
    }
    add(pi, 0);
    const std::uint32_t south = 1 + (rings - 1) * sectors;
    const auto at = [&](std::uint32_t j, std::uint32_t i) { return 1 + (j - 1) * sectors + i % sectors; };
    for (std::uint32_t i = 0; i < sectors; ++i) {
        mesh.triangles.push_back({0, at(1, i), at(1, i + 1)});
        mesh.triangles.push_back({south, at(rings - 1, i + 1), at(rings - 1, i)});
        for (std::uint32_t j = 1; j + 1 < rings; ++j) {
            mesh.triangles.push_back({at(j, i), at(j + 1, i), at(j + 1, i + 1)});
            mesh.triangles.push_back({at(j, i), at(j + 1, i + 1), at(j, i + 1)});
        }
    }
    return mesh;
}

}  // namespace palvex::test
