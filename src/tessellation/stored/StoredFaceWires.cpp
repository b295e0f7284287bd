// The wires the raw form draws over its faces: the border of the face's
// triangles cut at corners, or one closed wire around every entity.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "rkgeom/core/RkStrongAssertFailed.h"
#include "tessellation/prc/FaceTessLayout.h"
#include "tessellation/stored/RkAnySolidFaceTessData.h"
#include "tessellation/stored/RkStoredTessData.h"

namespace {

constexpr std::uint32_t kFailed = 0xFFFFFFFF;
constexpr std::uint32_t kNoEdgeNumber = 0xFFFFFFFF;

using Ring = std::vector<std::uint32_t>;

// The closed outline of every entity of at least 3 vertices, as point
// indices: a triangle's corners, a fan's vertices (pivot first), a strip's
// rim (odd vertices forward, even ones back).
std::vector<Ring> EntityOutlines(const RkAnySolidFaceTessData& record, const RkgArray<std::uint32_t>& entries) {
    std::vector<Ring> rings;
    const std::uint32_t textures = record.textureIndexCount;
    palvex::detail::WalkFaceTessLayout(record, [&](const palvex::detail::FaceTessRun& run) {
        if (run.vertices < 3) {
            return true;
        }
        std::vector<Ring> points(run.entities);
        palvex::detail::WalkFaceTessRunEntries(
            run, textures,
            [&](const palvex::detail::FaceTessRun&, std::uint32_t entity, std::uint32_t,
                palvex::detail::FaceTessEntry what, std::uint64_t entry) {
                if (what == palvex::detail::FaceTessEntry::Point) {
                    const std::uint64_t at = record.startTriangulated + entry;
                    if (at >= entries.size) {
                        RaiseStrongAssert();
                    }
                    points[entity].push_back(entries.data[at]);
                }
                return true;
            });
        for (Ring& vertices : points) {
            if (!palvex::detail::IsFaceTessStripKind(run.kind)) {
                rings.push_back(std::move(vertices));
                continue;
            }
            Ring rim;
            for (std::size_t k = 1; k < vertices.size(); k += 2) {
                rim.push_back(vertices[k]);
            }
            for (std::size_t k = (vertices.size() - 1) / 2 * 2 + 1; k-- > 0;) {
                if (k % 2 == 0) {
                    rim.push_back(vertices[k]);
                }
            }
            rings.push_back(std::move(rim));
        }
        return true;
    });
    return rings;
}

RkFaceEdgePair Edge(std::uint32_t a, std::uint32_t b) {
    return a < b ? RkFaceEdgePair{a, b} : RkFaceEdgePair{b, a};
}

bool Before(const RkFaceEdgePair& a, const RkFaceEdgePair& b) {
    return a.low != b.low ? a.low < b.low : a.high < b.high;
}

bool Same(const RkFaceEdgePair& a, const RkFaceEdgePair& b) { return a.low == b.low && a.high == b.high; }

// The edges of one ring, a repeated point passed over.
void RingEdges(const Ring& ring, std::vector<RkFaceEdgePair>& edges) {
    std::uint32_t last = ring.front();
    for (std::size_t i = 1; i < ring.size(); ++i) {
        if (ring[i] != last) {
            edges.push_back(Edge(last, ring[i]));
            last = ring[i];
        }
    }
    if (last != ring.front()) {
        edges.push_back(Edge(last, ring.front()));
    }
}

// The face's wires start where its new points are appended.
void PrepareWires(RkAnySolidFaceTessData& record, const RkStoredSTessData& tessellation) {
    if (record.wireSizes.size == 0) {
        record.startWire = tessellation.wireIndices.size;
    }
}

struct Direction {
    double x = 0, y = 0, z = 0;
};

Direction UnitBetween(const float* coordinates, std::uint32_t from, std::uint32_t to) {
    Direction d{double(coordinates[to]) - coordinates[from], double(coordinates[to + 1]) - coordinates[from + 1],
                double(coordinates[to + 2]) - coordinates[from + 2]};
    const double length = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    if (!(length > 1e-300)) {
        return Direction{};
    }
    return Direction{d.x / length, d.y / length, d.z / length};
}

double Dot(const Direction& a, const Direction& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// Border edges chained into point lists; a closed loop repeats its first
// point at the end.
std::vector<Ring> ChainBorder(const std::vector<RkFaceEdgePair>& border) {
    std::vector<bool> taken(border.size(), false);
    std::vector<Ring> chains;
    const auto next = [&](std::uint32_t at) -> std::size_t {
        for (std::size_t i = 0; i < border.size(); ++i) {
            if (!taken[i] && (border[i].low == at || border[i].high == at)) {
                return i;
            }
        }
        return border.size();
    };
    for (std::size_t start = 0; start < border.size(); ++start) {
        if (taken[start]) {
            continue;
        }
        taken[start] = true;
        const std::uint32_t first = border[start].low;
        Ring chain{first, border[start].high};
        while (chain.back() != first) {
            const std::size_t i = next(chain.back());
            if (i == border.size()) {
                break;
            }
            taken[i] = true;
            chain.push_back(border[i].low == chain.back() ? border[i].high : border[i].low);
        }
        chains.push_back(std::move(chain));
    }
    return chains;
}

}  // namespace

std::uint32_t RkAnySolidFaceTessData::BuildEntityEdgeWires(RkStoredSTessData& tessellation) {
    const std::vector<Ring> rings = EntityOutlines(*this, tessellation.triangulatedIndices);
    if (rings.empty()) {
        return kFailed;
    }
    PrepareWires(*this, tessellation);
    for (const Ring& ring : rings) {
        // The ring closed by its first point; longer outlines than a wire
        // size can hold are cut into joined wires.
        Ring closed = ring;
        closed.push_back(ring.front());
        std::size_t at = 0;
        while (at + 1 < closed.size()) {
            const std::size_t count = std::min<std::size_t>(closed.size() - at, FaceTessWireSizeMask);
            for (std::size_t k = 0; k < count; ++k) {
                tessellation.wireIndices.Append(closed[at + k]);
            }
            at += count - 1;
            const bool last = at + 1 >= closed.size();
            wireSizes.Append(static_cast<std::uint16_t>(count | (last ? FaceTessWireClosing : 0)));
            wireEdgeNumbers.Append(kNoEdgeNumber);
        }
    }
    return 0;
}

std::uint32_t RkAnySolidFaceTessData::ComputeWireEdges(RkStoredSTessData& tessellation, const float* coordinates,
                                                       double angle, std::uint8_t collect,
                                                       RkgArray<RkFaceEdgePair>& pairs) {
    if (palvex::detail::CountFaceTessLayout(*this).triangles == 0) {
        return 0;
    }
    const std::vector<Ring> rings = EntityOutlines(*this, tessellation.triangulatedIndices);
    std::vector<RkFaceEdgePair> edges;
    for (const Ring& ring : rings) {
        RingEdges(ring, edges);
    }
    if (collect != 0) {
        for (const RkFaceEdgePair& edge : edges) {
            pairs.Append(edge);
        }
    }
    std::sort(edges.begin(), edges.end(), Before);
    std::vector<RkFaceEdgePair> border;
    for (std::size_t i = 0; i < edges.size();) {
        std::size_t j = i + 1;
        while (j < edges.size() && Same(edges[i], edges[j])) {
            ++j;
        }
        if (j - i == 1) {
            border.push_back(edges[i]);
        }
        i = j;
    }
    if (border.empty()) {
        return BuildEntityEdgeWires(tessellation);
    }
    for (const RkFaceEdgePair& edge : border) {
        if (coordinates == nullptr || std::uint64_t{edge.high} + 3 > tessellation.coordinates.size) {
            RaiseStrongAssert();
        }
    }
    PrepareWires(*this, tessellation);
    const double c0 = std::cos(angle * 3.14159265358979323846 / 180.0);
    const auto turnsSmoothly = [&](const Direction& p, const Direction& d) {
        const double dot = Dot(p, d);
        return dot > 0.0 && dot <= 1.0 && dot >= c0;
    };
    for (const Ring& chain : ChainBorder(border)) {
        std::uint32_t count = 0;
        const auto end = [&](bool closing) {
            wireSizes.Append(static_cast<std::uint16_t>(count | (closing ? FaceTessWireClosing : 0)));
            wireEdgeNumbers.Append(kNoEdgeNumber);
        };
        const auto add = [&](std::uint32_t point) {
            tessellation.wireIndices.Append(point);
            ++count;
        };
        add(chain[0]);
        add(chain[1]);
        std::uint32_t last = chain[1];
        Direction p = UnitBetween(coordinates, chain[0], chain[1]);
        for (std::size_t k = 2; k < chain.size(); ++k) {
            const Direction d = UnitBetween(coordinates, last, chain[k]);
            // A wire size holds at most FaceTessWireSizeMask points.
            if (turnsSmoothly(p, d) && count < FaceTessWireSizeMask) {
                add(chain[k]);
            } else {
                end(false);
                count = 0;
                add(last);
                add(chain[k]);
            }
            p = d;
            last = chain[k];
        }
        end(true);
    }
    return 0;
}
