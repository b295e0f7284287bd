#pragma once
// The square grids the topology benchmarks run on, built once per size with
// their vertices.

#include <cstdint>

#include "support/TopologyBuilders.h"

namespace palvex::bench {

inline RkShell& OnlyShell(const palvex::test::SolidFixture& grid) {
    return *grid.data->Connexes().data[0]->Shells().data[0].GetPointer();
}

// One grid up to 100 x 100 and one above, kept for the whole program.
inline const palvex::test::SolidFixture& PreparedGrid(std::uint32_t n) {
    static palvex::test::SolidFixture grids[2];
    palvex::test::SolidFixture& grid = grids[n > 100 ? 1 : 0];
    if (grid.data.IsNull()) {
        grid = palvex::test::SquareGrid(n);
        grid.data->BuildVertices();
    }
    return grid;
}

}  // namespace palvex::bench
