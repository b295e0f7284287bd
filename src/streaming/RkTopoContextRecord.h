#pragma once
// What a file structure's geometry sections keep for one topological
// context: its bodies by index, the items it shares, and per body the type
// and tolerance the summary carries.
// Members on other floors (see docs/layout.md): serialization/topology.

#include <cstdint>

#include "base/RkGraphics.h"
#include "base/util/PointerMap.h"
#include "base/util/RkMapPtrToPtr.h"
#include "base/RkPRCAllBase.h"
#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/core/RkgDefs.h"
#include "rkgeom/core/RkgOwnedPtr.h"

class RkBody;
class RkDeserialization;
class RkGraphicsInMemory;
class RkSerialization;
class RkTopoContext;

// A write record maps bodies to their index, a read record indices to their
// bodies; either way each body held adds one reference, as does every item
// of the three tables.
class PALVEX_API RkTopoContextRecord {
public:
    static constexpr std::uint8_t kWrite = 1;
    static constexpr std::uint8_t kRead = 0;

    RkTopoContextRecord(std::uint8_t direction, RkTopoContext* context);
    RkTopoContextRecord(const RkTopoContextRecord&) = delete;
    RkTopoContextRecord& operator=(const RkTopoContextRecord&) = delete;
    ~RkTopoContextRecord();

    // Write side: a body not yet held gets the next index (from 1) and its
    // item scale; a new context sizes the body map for its bodies first.
    void AddBody(RkBody* body, bool newContext, double unitFactor, double itemScale);
    // 0 when absent.
    std::uint32_t GetBodyIndex(const RkBody* body) const;
    // Null when absent.
    RkBody* GetBody(std::uint32_t index) const;
    // Read side: the body under the index, made for the item when missing
    // and attached to the record's context.
    RkBody* GetOrCreateBody(const RkPRCAllBase* item, std::uint32_t index);
    // Read side: holds the body under the index (a body held there before is
    // released).
    void StoreBody(std::uint32_t index, RkBody* body);
    std::uint32_t BodyCount() const noexcept { return static_cast<std::uint32_t>(BodyMap.GetCount()); }
    // The write side's bodies in index order.
    void GetBodiesInOrder(RkgArray<RkBody*>& out) const;
    // Empties the item map and the three tables.
    void ClearItems();

    // One context content of the geometry section.
    std::uint32_t Write(RkSerialization& stream);
    std::uint32_t Read(RkDeserialization& stream);
    // Gives the faces of the context the graphics the extra-geometry section
    // read (nothing to do without them, before the geometry or without
    // context): 0 with a trace when the face count differs.
    std::uint32_t ApplyGraphics();
    // The extra-geometry section's per-context content: the summary of the
    // bodies the geometry write recorded, and the face graphics.
    std::uint32_t WriteGeometrySummary(RkSerialization& stream) const;
    std::uint32_t WriteGraphics(RkSerialization& stream) const;
    // A summary read after the geometry must agree with it; read before, it
    // gives the record a new context and empty bodies of the types read.
    std::uint32_t ReadGeometrySummary(RkDeserialization& stream);
    // The face graphics, kept until ApplyGraphics; other kinds are dropped.
    std::uint32_t ReadGraphics(RkDeserialization& stream);
    // The type of the body under the index (from 1) and, for a compressed
    // type, its tolerance (else -1.0). Without summary: type 0. 0 with a
    // trace for an index outside the summary.
    std::uint32_t GetBodySummary(std::uint32_t index, std::uint32_t& type, double& tolerance) const;
    // The kept graphics of the context, null when no face has any: from the
    // face graphics read, or (write side) from the faces. 0.
    std::uint32_t BuildGraphicsInMemory(RkgOwnedPtr<RkGraphicsInMemory>& out) const;
    // The kept graphics become the face graphics that ApplyGraphics gives.
    void LoadGraphicsInMemory(const RkGraphicsInMemory& kept);

    // Write side: clears the write marks this record gave its items and the
    // map of the others.
    void ForgetItemIndices();

    std::uint8_t Direction;
    RkgCountedPtr<RkTopoContext> Context;
    // Write side: the index (from 1) of each item whose write mark another
    // record holds.
    palvex::detail::PointerMap ItemMap;
    std::uint32_t Counters[3] = {0, 0, 0};
    // Per table, the entries whose marks ForgetItemIndices has handled.
    std::uint32_t MarksForgotten[3] = {0, 0, 0};
    RkgArray<RkgCountedPtr<RkPRCAllBase>> ItemTables[3];
    RkgArray<std::uint8_t> FaceGraphicsFlags;
    RkgArray<RkGraphics> FaceGraphics;
    RkMapPtrToPtr BodyMap;
    double UnitFactor = 1.0;
    RkgArray<double> BodyScales;
    RkgArray<double> BodyTolerances;
    RkgArray<std::uint32_t> BodyTypes;
    std::uint8_t GeometryRead = 0;
    // Set where only this library reads the bytes back (a swap file): a wire
    // body keeps its own form (157). Otherwise every body is written in a form
    // of the published body slot (153-156).
    std::uint8_t OwnBodyForms = 0;
};

// Writes one body: its compressed form when the options or its origin ask
// for it, else (or when that fails) its PRC form; null writes 0. The type
// recorded for the summary (0 for an empty body or without topology) and,
// for a compressed body, the tolerance.
PALVEX_API std::uint32_t WriteBodyWithFallback(RkSerialization& stream, RkBody* body, std::uint32_t& type,
                                               double& tolerance);
// Reads one body by its type code: 0 is none; an unknown code goes to the
// end-of-entity step, and reads as none when that accepts it.
PALVEX_API std::uint32_t ReadBody(RkDeserialization& stream, RkgCountedPtr<RkBody>& out, std::uint32_t& type);

// The body types whose summary carries a tolerance: 155, 156 and 173.
PALVEX_API bool IsCompressedBodyType(std::uint32_t type) noexcept;
// An empty body of a summary type: 153 and 155 a single wire body, 154 and
// 156 B-rep data, 157 a wire body, none for any other. 1.
PALVEX_API std::uint32_t CreateBodyOfType(std::uint32_t type, RkgCountedPtr<RkBody>& out);
// Gives the item an additional-data entry of key 110 holding the tolerance
// (empty when it is negative). 1.
PALVEX_API std::uint32_t AttachCompressionTolerance(RkPRCAllBase* item, double tolerance);
