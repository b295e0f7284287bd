#pragma once
// The stored surface tessellation with one record per face that the poly
// B-rep models make from a PRC mesh or from poly B-rep data, one record per
// entity of the data.

#include <cstdint>

#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/core/RkgDefs.h"
#include "rkgeom/core/RkgKind.h"
#include "tessellation/containers/TriangleIndices.h"
#include "tessellation/stored/RkStoredTessData.h"

class RkPolyBrepData;

// Counted. The calculated surface form, read rather than computed.
class PALVEX_API RkStoredArrayOfSolidFaceTessData : public RkStoredSCalcTessData {
public:
    // Wire modes of the flag word, tried in this order.
    static constexpr std::uint16_t kFeatureWires = 0x0020;
    static constexpr std::uint16_t kNeighbourWires = 0x0040;
    static constexpr std::uint16_t kLoopWires = 0x0080;

    RkStoredArrayOfSolidFaceTessData() noexcept = default;
    ~RkStoredArrayOfSolidFaceTessData() override;

    // 1000216, then the calculated surface chain.
    RKG_KIND(RkStoredSCalcTessData);

    // ---- Building from poly B-rep data ----

    // One record per entity of the source (triangles, fans, strips, then
    // their one-normal forms), each with the style of the range holding it
    // (0xFFFF outside every range), behaviour 0 and zero carried words, then
    // the wires of the flag word's mode. The object takes over the source
    // pool's storage. 0; 0xFFFFFFFF with nothing changed for a source with
    // poly faces of either form or without entities, ranges that are not
    // ascending and disjoint or that pass the entities, or an object that
    // already holds data or is mapped. A null source raises
    // RkStrongAssertFailed.
    virtual std::uint32_t SetFromPolyBrepData(const RkgCountedPtr<RkPolyBrepData>& source);

    // One record per one-entity piece, piece i with styles[i] (0xFFFF when
    // the array is null), behaviours[i] (0) and blocks[i] (zeros) as its
    // style, behaviour and carried words; triangulate writes the poly faces'
    // triangulations in their place. The points (and normals of a normalized
    // pool) come from the first piece's pool, whose storage the object takes
    // over (copied when the pool only borrows it). Then the wires of the
    // flag word's mode. 0, also for no piece (nothing changed); 0xFFFFFFFF
    // with nothing changed when the first piece has no pool, a parallel
    // array is shorter than the pieces, or the object already holds data or
    // is mapped. A point or normal offset outside the pool, or a null piece,
    // raises RkStrongAssertFailed before anything changes.
    std::uint32_t SetFromPieces(const RkgArray<std::uint16_t>* styles, const RkgArray<std::uint8_t>* behaviours,
                                const RkgArray<IndexTriple>* blocks,
                                const RkgArray<RkgCountedPtr<RkPolyBrepData>>& pieces, bool triangulate);

    // Adds the triangulated entries and the normal floats the piece will
    // write (poly faces through their triangulations; one without adds
    // nothing).
    static void CountPieceIndices(const RkPolyBrepData& piece, std::uint32_t& indices, std::uint32_t& normalFloats);

    // The wires of the flag word's mode: feature wires at 30 degrees (0x20),
    // else wires along the borders between faces (0x40), else closed loops
    // of each face's free edges (0x80), else none. dropWires first removes
    // the wires there are. With closedTest, closed (when not null) tells
    // whether every edge is shared by exactly two triangles (0x20) or every
    // border edge lies between two faces (0x40); it is not written for the
    // other modes. 0; 0xFFFFFFFF when mapped, nothing changed.
    std::uint32_t CreateWireEdges(bool closedTest, bool* closed, bool dropWires);

    // Every outline edge of every entity occurs exactly twice; false without
    // an edge.
    bool IsClosed() const;

protected:
    // Data of any kind: arrays or records.
    bool HoldsData() const noexcept;
};
