#pragma once
// The edge points that neighbouring faces of a request share.
// Members on other floors (see docs/layout.md): triangulation/stripes.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "base/util/RkMapPtrToPtr.h"
#include "base/RkMemoryManageableObject.h"
#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgCountedObject.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/core/RkgDefs.h"

namespace palvex::detail {
class ObjectArena;
}
class RkEdge;
class RkgSurface;
class RkSolidFaceTessData;
class RkStripe;
struct RkTessSamplePoint;
// The stripe tessellator's record of one sampled edge; deleted through its
// virtual destructor.
class RkEdgeTessellationRecord;

// The container: its two maps are made here and filled and read by the
// stripe tessellator, which defines the edge records and the operations on
// them.
class PALVEX_API RkEdgeTessellationMap : public RkMemoryManageableObject {
public:
    // Both maps null, use count 0.
    RkEdgeTessellationMap() noexcept = default;
    RkEdgeTessellationMap(const RkEdgeTessellationMap&) = delete;
    RkEdgeTessellationMap& operator=(const RkEdgeTessellationMap&) = delete;
    // Deletes every edge record, empties both maps and deletes them, then
    // lets the records' arena go.
    ~RkEdgeTessellationMap() override;

    // Makes the two maps (ten associations per block), the record map first.
    // A map that exists already is kept: its records stay where they are.
    void CreateMaps();

    // Deletes the record map, then the key map, and sets both null. The
    // records must have been deleted before.
    void DeleteMaps();
    // Deletes every edge record and empties both maps, which stay.
    void DeleteRecords();
    // Gives the edge the number of edges indexed before it (0, 1, 2, ... in
    // the order of first assignment) and answers it. For edges GetIndex does
    // not know (the key map must exist).
    std::int32_t AssignIndex(const RkEdge* edge);
    // The edge's index, -1 when it has none (or there is no key map).
    std::int32_t GetIndex(const RkEdge* edge) const;
    // The edge's record, or null (found left as the caller set it) when there
    // is none. Otherwise found = 1 and the asked outputs are filled from the
    // record. A record of an earlier run (its generation below UseCount)
    // gives found = 0: without a UV curve of its own its samples lose their
    // pool indices (that pool is gone) and it is answered; with one it is
    // deleted and null answered.
    RkEdgeTessellationRecord* FindEdge(const RkEdge* edge, std::uint8_t& found,
                                       RkgArray<RkgCountedPtr<RkStripe>>** stripes = nullptr,
                                       const RkgSurface** surface = nullptr, std::uint8_t* hasUVCurve = nullptr,
                                       RkSolidFaceTessData** faceTessData = nullptr);
    // Removes and deletes the edge's record when it has one.
    void RemoveEdge(const RkEdge* edge);

    // --- Writing records: the first face of an edge stores its samples, the
    // faces that reuse them add their stripes. ---------------------------
    // Stores a new record of the samples (in the edge's own direction) under
    // the edge, stamped with UseCount: it holds the face's stripe itself (one
    // more reference, none when null), so that split points a later face
    // inserts reach the face's polygon. A record stored before for the edge
    // is deleted. -1 (nothing stored) without a record map; else 0.
    std::int32_t RecordEdge(const RkEdge* edge, const RkgArray<RkTessSamplePoint>& samples, RkStripe* stripe,
                            const RkgSurface* surface, std::uint8_t hasUVCurve);
    // Appends the stripe (one more reference) to the edge's record. False,
    // nothing changed, without a record map, without a record for the edge or
    // for a null stripe.
    bool AddEdgeStripe(const RkEdge* edge, const RkgCountedPtr<RkStripe>& stripe);
    // The record's face data becomes a clone of data (the one held before is
    // released), or none when data is null. -1, nothing changed, without a
    // record map or a record for the edge; -1 with the record's face data
    // cleared when the clone cannot be made; else 0.
    std::int32_t SetEdgeFaceTessData(const RkEdge* edge, const RkSolidFaceTessData* data);

    // Values not owned.
    RkMapPtrToPtr* KeyMap = nullptr;
    // Values are the edge records, owned by the map.
    RkMapPtrToPtr* EdgeRecordMap = nullptr;
    // One per body tessellated with the map.
    std::uint32_t UseCount = 0;
    // The B-rep data of the last full run, held so that its edges stay
    // alive: no new edge can take the address of one a record is keyed by.
    RkgCountedPtr<RkgCountedObject> LastData;

private:
    // Deletes a record of the map, crossing it off the list of those made
    // here first.
    void DeleteRecord(RkEdgeTessellationRecord* record);

    // The records RecordEdge made, in the order made (their order in the
    // arena), each at the slot it knows; null where one was deleted since.
    std::vector<RkMemoryManageableObject*> madeRecords;
    std::size_t liveMadeRecords = 0;
    // Where the records this map makes and their arrays are cut from, one
    // after the other: they die together, and a heap holding a large model
    // would make each of them and each free of them cost a cache miss. Null
    // until the first record, and where arenas are not served.
    palvex::detail::ObjectArena* recordArena = nullptr;
    bool recordArenaAsked = false;
};
