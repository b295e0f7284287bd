/*
 * Turns polyhedral B-rep data into one stored set of faces that share coordinate, normal and index
 * arrays, adds wire edges and tests whether the mesh is closed. SetFromPolyBrepData splits its
 * source into pieces and hands them to SetFromPieces, which checks and counts them, takes over the
 * pool's floats, fills one record per piece and ends with CreateWireEdges. The flags choose how
 * wires are found, and the faces work on a shared edge list or table where an edge has to be
 * matched between them. Pieces are accepted only while the object owns its arrays and is still
 * empty.
 */
#include "tessellation/stored/RkStoredArrayOfSolidFaceTessData.h"

#include <algorithm>

#include "rkgeom/core/RkStrongAssertFailed.h"
#include "tessellation/containers/RkPolyBrepData.h"
#include "tessellation/stored/PolyBrepSplit.h"
#include "tessellation/stored/RkTessConversionBuffer.h"
#include "tessellation/stored/StoredArrayMoves.h"

namespace {

constexpr std::uint32_t kArrayOfSolidFacesType = 1000216;
constexpr std::uint32_t kFailed = 0xFFFFFFFF;
// The angle at which feature wires are cut, in degrees.
constexpr double kFeatureAngle = 30.0;

// Takes the pool's array when the object has none, else appends a copy;
// storage the pool only borrows is always copied.
void TakePoolArray(RkgArray<float>& pool, bool borrowed, RkgArray<float>& own) {
    if (pool.size == 0) {
        return;
    }
    // Moving is possible just while own is empty; with content already there it would be lost, so
    // the pool's floats are then copied behind it.
    if (own.size == 0 && !borrowed) {
        palvex::detail::MoveArray(pool, own);
        return;
    }
    own.AppendArray(pool);
}

// Every distinct pair occurs exactly twice; false for no pair.
bool EdgePairsAllShared(RkgArray<RkFaceEdgePair>& pairs) {
    if (pairs.size == 0) {
        return false;
    }
    RkFaceEdgePair* const begin = pairs.data;
    RkFaceEdgePair* const end = pairs.data + pairs.size;
    std::sort(begin, end, [](const RkFaceEdgePair& a, const RkFaceEdgePair& b) {
        return a.low != b.low ? a.low < b.low : a.high < b.high;
    });
    for (const RkFaceEdgePair* p = begin; p != end;) {
        const RkFaceEdgePair* q = p;
        while (q != end && q->low == p->low && q->high == p->high) {
            ++q;
        }
        // A tetrahedron's 4 triangles give 12 pairs, 6 distinct ones twice each: true. Without one
        // triangle, 3 pairs occur once: false. An edge shared by three triangles counts 3 and is
        // refused too.
        if (q - p != 2) {
            return false;
        }
        p = q;
    }
    return true;
}

}  // namespace

RkStoredArrayOfSolidFaceTessData::~RkStoredArrayOfSolidFaceTessData() = default;

RKG_DEFINE_KIND(RkStoredArrayOfSolidFaceTessData, kArrayOfSolidFacesType)

bool RkStoredArrayOfSolidFaceTessData::HoldsData() const noexcept {
    return coordinates.size != 0 || normals.size != 0 || wireIndices.size != 0 || triangulatedIndices.size != 0 ||
           textureCoordinates.size != 0 || faces.size != 0;
}

std::uint32_t RkStoredArrayOfSolidFaceTessData::SetFromPolyBrepData(const RkgCountedPtr<RkPolyBrepData>& source) {
    if (!source) {
        RaiseStrongAssert();
    }
    const RkPolyBrepData& data = *source;
    constexpr std::uint8_t kPolyFaceKinds = kPolyBrepPolyFaces | kPolyBrepPolyFacesOneNormal;
    // A second fill would renumber the first one's records from 0.
    if (!OwnsArrays() || HoldsData() || (data.GetUsedEntitiesFlag() & kPolyFaceKinds) != 0 ||
        !palvex::detail::StyleRangesHold(data)) {
        return kFailed;
    }
    palvex::detail::PolyBrepSplit pieces;
    palvex::detail::SplitIntoPieces(data, static_cast<std::uint8_t>(~kPolyFaceKinds), pieces);
    // Tested here because SetFromPieces answers 0, success, for an empty list.
    if (pieces.pieces.size == 0) {
        return kFailed;
    }
    return SetFromPieces(&pieces.styles, &pieces.behaviours, nullptr, pieces.pieces, false);
}

void RkStoredArrayOfSolidFaceTessData::CountPieceIndices(const RkPolyBrepData& piece, std::uint32_t& indices,
                                                         std::uint32_t& normalFloats) {
    // The two counts are running totals: SetFromPieces calls this once per piece with the same
    // variables. The sum is made in 64 bits, so 0xFFFFFFF0 + 0x20 ends at 0xFFFFFFFF and not at
    // 0x10.
    std::uint64_t i = indices;
    std::uint64_t n = normalFloats;
    palvex::detail::CountPieceEntries(piece, i, n);
    // Capacities only: a count past 32 bits is clamped, and the arrays then
    // grow by their own rule.
    indices = i > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<std::uint32_t>(i);
    normalFloats = n > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<std::uint32_t>(n);
}

std::uint32_t RkStoredArrayOfSolidFaceTessData::SetFromPieces(const RkgArray<std::uint16_t>* styles,
                                                              const RkgArray<std::uint8_t>* behaviours,
                                                              const RkgArray<IndexTriple>* blocks,
                                                              const RkgArray<RkgCountedPtr<RkPolyBrepData>>& pieces,
                                                              bool triangulate) {
    const std::uint32_t count = pieces.size;
    if (count == 0) {
        return 0;
    }
    if (!OwnsArrays() || HoldsData()) {
        return kFailed;
    }
    if ((styles != nullptr && styles->size < count) || (behaviours != nullptr && behaviours->size < count) ||
        (blocks != nullptr && blocks->size < count)) {
        return kFailed;
    }
    // The first piece's pool serves all: every piece is checked against its sizes, so the pieces
    // must index the same pool.
    if (!pieces.data[0] || !pieces.data[0]->pool) {
        return kFailed;
    }
    // Held to the end: the pieces may be the pool's only other holders.
    const RkgCountedPtr<RkPoolOfPoints> pool = pieces.data[0]->pool;
    RkgArray<float>* poolNormals = nullptr;
    if (pool->IsOfType(kRkNormalizedPoolOfPointsType)) {
        poolNormals = &static_cast<RkNormalizedPoolOfPoints&>(*pool).NormalCoordinates;
    }
    const std::uint32_t pointFloats = pool->Coordinates.size;
    const std::uint32_t normalFloatsInPool = poolNormals != nullptr ? poolNormals->size : 0;
    std::uint32_t indices = 0;
    std::uint32_t normalFloats = 0;
    // All pieces are gone through before anything is moved, so a null piece raises while this
    // object and the pool are still unchanged.
    for (std::uint32_t i = 0; i < count; ++i) {
        if (!pieces.data[i]) {
            RaiseStrongAssert();
        }
        palvex::detail::CheckPieceOffsets(*pieces.data[i], pointFloats, normalFloatsInPool, triangulate);
        CountPieceIndices(*pieces.data[i], indices, normalFloats);
    }

    // Read before the pool's floats come in, to mark where they will start; both are 0 at this
    // point, as HoldsData has refused a filled object.
    const std::uint32_t coordOffset = coordinates.size;
    const std::uint32_t normalOffset = normals.size;
    const bool borrowed = pool->BorrowedStorage != 0;
    if (poolNormals != nullptr) {
        TakePoolArray(*poolNormals, borrowed, normals);
    }
    if (normalFloats != 0) {
        // Reserved after the take because the pool's normals are part of the total: 300 taken and
        // 90 counted ask for 390.
        normals.Reserve(static_cast<std::uint32_t>(
            std::min<std::uint64_t>(std::uint64_t{normals.size} + normalFloats, 0xFFFFFFFFu)));
    }
    TakePoolArray(pool->Coordinates, borrowed, coordinates);
    wireIndices.SetCapacity(0);
    triangulatedIndices.Reserve(indices);

    faces.SetCapacity(count);
    // All records exist before the first is filled, so the faces array does not grow while one of
    // them is being written.
    for (std::uint32_t i = 0; i < count; ++i) {
        faces.Append(RkAnySolidFaceTessData());
    }
    // New normals go behind those taken: base + counter is the normal count.
    std::uint32_t counter = normals.size - normalOffset;
    const std::uint32_t zeros[3] = {0, 0, 0};
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::uint16_t style = styles != nullptr ? styles->data[i] : 0xFFFF;
        const std::uint8_t behaviour = behaviours != nullptr ? behaviours->data[i] : 0;
        const std::uint32_t* words = blocks != nullptr ? blocks->data[i].values : zeros;
        (void)faces.data[i].SetFromPolyBrepData(*this, *pieces.data[i], style, behaviour, words, coordOffset,
                                                normalOffset, counter, triangulate ? 1 : 0);
    }
    (void)CreateWireEdges(false, nullptr, false);
    return 0;
}

std::uint32_t RkStoredArrayOfSolidFaceTessData::CreateWireEdges(bool closedTest, bool* closed, bool dropWires) {
    if (!OwnsArrays()) {
        return kFailed;
    }
    if (dropWires && wireIndices.size != 0) {
        for (std::uint32_t i = 0; i < faces.size; ++i) {
            faces.data[i].wireSizes.SetCapacity(0);
            faces.data[i].wireEdgeNumbers.SetCapacity(0);
            faces.data[i].startWire = 0;
        }
        wireIndices.size = 0;
    }
    // One method runs, the first whose flag is set: feature, neighbour, loop. closed is written by
    // the first two alone and only with closedTest, so a caller has to give it a value beforehand.
    const std::uint16_t flags = GetFlags();
    if ((flags & kFeatureWires) != 0) {
        RkgArray<RkFaceEdgePair> pairs;
        if (closedTest) {
            pairs.Reserve(static_cast<std::uint32_t>(
                std::min<std::uint64_t>(2ull * GetNumberOfTriangles(), 0xFFFFFFFFu)));
        }
        for (std::uint32_t i = 0; i < faces.size; ++i) {
            (void)faces.data[i].ComputeWireEdges(*this, coordinates.data, kFeatureAngle, closedTest ? 1 : 0, pairs);
        }
        if (closedTest && closed != nullptr) {
            *closed = EdgePairsAllShared(pairs);
        }
    } else if ((flags & kNeighbourWires) != 0) {
        RkTessConversionBuffer table;
        // Every face enters its border edges before any wire is built, since an edge's second face
        // may come later in the order.
        for (std::uint32_t i = 0; i < faces.size; ++i) {
            (void)faces.data[i].CollectBorderEdges(*this, i, table);
        }
        if (closedTest && closed != nullptr) {
            const RkgArray<RkTessEdge>& edges = table.Edges();
            *closed = true;
            for (std::uint32_t e = 0; e < edges.size; ++e) {
                // An edge with one side unset borders a single face, which makes the mesh open. A
                // table without edges leaves true, unlike the pair test, which answers false for
                // no pair.
                if (edges.data[e].firstFace == 0xFFFFFFFF || edges.data[e].secondFace == 0xFFFFFFFF) {
                    *closed = false;
                    break;
                }
            }
        }
        for (std::uint32_t i = 0; i < faces.size; ++i) {
            (void)faces.data[i].BuildNeighbourWires(*this, i, table);
        }
    } else if ((flags & kLoopWires) != 0) {
        for (std::uint32_t i = 0; i < faces.size; ++i) {
            (void)faces.data[i].BuildBorderWires(*this);
        }
    }
    return 0;
}

bool RkStoredArrayOfSolidFaceTessData::IsClosed() const {
    RkgArray<RkFaceEdgePair> pairs;
    // The test fills a list of its own, whatever the wire flags say, and leaves the stored wires
    // alone. Two pairs per triangle is a starting capacity, not a limit: 12 triangles reserve 24
    // places.
    pairs.Reserve(static_cast<std::uint32_t>(std::min<std::uint64_t>(2ull * GetNumberOfTriangles(), 0xFFFFFFFFu)));
    for (std::uint32_t i = 0; i < faces.size; ++i) {
        faces.data[i].CollectEntityEdges(*this, i, pairs);
    }
    return EdgePairsAllShared(pairs);
}
