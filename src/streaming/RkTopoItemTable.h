#pragma once
// The item table of one topological context: the context's bodies, the
// surfaces and curves entered beside them, and the per-kind numbering of the
// topology items that the native topology writers and readers give and look
// up while the table is current.

#include <cstdint>

#include "base/util/RkMapPtrToPtr.h"
#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgCountedObject.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/core/RkgDefs.h"

class RkDeserialization;
class RkSerialization;
class RkShell;
class RkTopoContext;
class RkTopoItem;

// Kinds, in the order of the counters and read arrays: vertex, edge, coedge,
// 3D curve, surface, loop, face, shell, connex. Written indices count from 0
// per kind; the written-items map keeps them plus one so that 0 is absent.
// The context is not counted: the table list and the bodies keep it alive
// (a context the table reads itself is held by the table).
//
// Bodies, surfaces and curves: while writing the maps give each entered
// object its index, while reading they give the object at an index. Each
// map's objects are also listed in index order, one reference each, released
// with the table.
class PALVEX_API RkTopoItemTable {
public:
    static constexpr std::uint32_t kKindCount = 9;
    static constexpr std::uint8_t kVertex = 0;
    static constexpr std::uint8_t kEdge = 1;
    static constexpr std::uint8_t kCoEdge = 2;
    static constexpr std::uint8_t kCurve = 3;
    static constexpr std::uint8_t kSurface = 4;
    static constexpr std::uint8_t kLoop = 5;
    static constexpr std::uint8_t kFace = 6;
    static constexpr std::uint8_t kShell = 7;
    static constexpr std::uint8_t kConnex = 8;

    // Mode 1 while writing, 0 while reading.
    RkTopoItemTable(std::uint8_t mode, RkTopoContext* context, RkShell* currentShell,
                    RkMapPtrToPtr* currentCoEdgeToFaceMap, std::uint8_t currentFaceOrientation);
    RkTopoItemTable(const RkTopoItemTable&) = delete;
    RkTopoItemTable& operator=(const RkTopoItemTable&) = delete;
    ~RkTopoItemTable();

    // Kind counter `kind` grows by one and the item is entered under it. A
    // kind past the last does nothing.
    void RegisterWrittenItem(std::uint8_t kind, const void* item);
    // The item's index within its kind, -1 when never registered.
    std::int32_t FindWrittenIndex(const void* item) const;
    // The kind is not needed: an item is registered under one kind only.
    std::int32_t FindWrittenIndex(std::uint8_t kind, const void* item) const;
    void AddReadItem(std::uint8_t kind, void* item);
    // Null at or past the array's end (a negative index read unsigned too).
    void* GetReadItem(std::uint8_t kind, std::uint32_t index) const;
    // AddReadItem of `entry`, the table holding `item` (the same object) until
    // the Write or Read ends.
    void HoldReadItem(std::uint8_t kind, RkgCountedObject* item, void* entry);

    RkTopoContext* GetTopoContext() const noexcept { return context; }
    RkShell* GetCurrentShell() const noexcept { return currentShell; }
    void SetCurrentShell(RkShell* shell) noexcept { currentShell = shell; }
    RkMapPtrToPtr* GetCurrentCoEdgeToFaceMap() const noexcept { return currentCoEdgeToFaceMap; }
    void SetCurrentCoEdgeToFaceMap(RkMapPtrToPtr* map) noexcept { currentCoEdgeToFaceMap = map; }
    std::uint8_t GetCurrentFaceOrientation() const noexcept { return currentFaceOrientation; }
    void SetCurrentFaceOrientation(std::uint8_t orientation) noexcept { currentFaceOrientation = orientation; }
    std::uint8_t GetMode() const noexcept { return mode; }
    // Every RKGEOM curve and surface the table's bodies use, gathered by
    // CollectGeometry (keys only).
    RkMapPtrToPtr& CollectedGeometry() noexcept { return geometrySet; }

    // Enters a body (into the primary map when `primary` is not 0, else the
    // secondary one, with the unit scale and item scale the two pointers
    // give, 1.0 for null), an RKGEOM surface or an RKGEOM curve while
    // writing; anything else is ignored. An object already held keeps its
    // first index. A new table sizes its body maps for the context's bodies.
    void RegisterItem(RkgCountedObjectWithType* item, bool newTable, std::uint64_t primary, void* unitScale,
                      double* itemScale);
    // The body index of a body, primary bodies first; 0xFFFFFFFF when the
    // table does not hold it.
    std::uint32_t IndexOf(const RkgCountedObject* item) const;
    // Kind 1000012 or 1000019: the body at the body index; 1000053 the
    // surface, 1000052 the curve at its index. Null for another kind or an
    // index the table does not hold.
    RkgCountedObject* ItemAt(std::uint32_t kind, std::uint32_t index) const;
    // The body at the body index.
    RkgCountedObject* ItemAt(std::uint32_t index) const;
    // Bodies held (both maps).
    std::uint32_t CountItems() const noexcept;
    std::uint32_t CountSurfaces() const noexcept { return surfaces.size; }
    std::uint32_t CountCurves() const noexcept { return curves.size; }
    // The entity counts of the B-rep data bodies added up: the total of the
    // progress count of a write.
    std::uint32_t FaceCount() const;
    // The in-memory bit of the context; true without context.
    bool IsContextInMemory() const noexcept;
    // Fills the geometry set from the bodies, surfaces and curves, with the
    // context swapped in for the walk.
    void CollectGeometry();
    // Sizes the written-items map and the geometry set for a write of that
    // many faces (50 and 10 entries per face; large maps get buckets for
    // their count rather than the default).
    void SizeForFaces(std::uint32_t faces);

    // The context's record, then primary bodies, secondary bodies, surfaces
    // and curves, each an UnsignedInteger count and the objects' native
    // records. An interruption ends the table early. 1.
    std::uint32_t Write(RkSerialization& stream);
    // A new context from its record, then the four sections. 1, or 0 with
    // the input status set (what was read stays in the table).
    std::uint32_t Read(RkDeserialization& stream);

private:
    static constexpr std::uint32_t kMapCount = 4;
    static constexpr std::uint32_t kPrimary = 0;
    static constexpr std::uint32_t kSecondary = 1;
    static constexpr std::uint32_t kSurfaces = 2;
    static constexpr std::uint32_t kCurves = 3;
    using ObjectList = RkgArray<RkgCountedPtr<RkgCountedObjectWithType>>;

    // Enters the object under the next index of map `which`; false when held.
    bool Enter(std::uint32_t which, RkgCountedObjectWithType* object);
    ObjectList& ListOf(std::uint32_t which) noexcept;
    // What lives for one Write or Read only.
    void ClearPassState();
    std::uint32_t WriteBodies(RkSerialization& stream, std::uint32_t which);
    std::uint32_t ReadSection(RkDeserialization& stream, std::uint32_t which);

    std::uint8_t mode;
    RkTopoContext* context;
    RkgCountedPtr<RkTopoContext> readContext;
    RkMapPtrToPtr geometrySet;
    RkMapPtrToPtr writtenItems;
    std::uint32_t kindCounters[kKindCount] = {};
    RkgArray<void*> readItems[kKindCount];
    RkgArray<RkgCountedPtr<RkgCountedObject>> heldReadItems;
    RkMapPtrToPtr maps[kMapCount];
    ObjectList bodies[2];
    ObjectList surfaces;
    ObjectList curves;
    double unitScale = 1.0;
    RkgArray<double> itemScales[2];
    RkShell* currentShell;
    RkMapPtrToPtr* currentCoEdgeToFaceMap;
    std::uint8_t currentFaceOrientation;
};

// The native topology factory: reads a type id and creates the topology
// item of the native factory table (for 1000012 after its Boolean: false an
// RkClientBrepData, true an RkBrepData), which reads its content. 1 with the
// item in `out`; 0 with `out` null when the id is unknown (status 1), the
// read fails (traced) or the item cannot be made (status 2), or with the
// item when its content fails.
PALVEX_API std::uint32_t ReadTopoItem(RkDeserialization& stream, RkgCountedPtr<RkTopoItem>& out);
// The same after the type id, read by the caller.
PALVEX_API std::uint32_t ReadTopoItemOfType(RkDeserialization& stream, std::uint32_t type,
                                            RkgCountedPtr<RkTopoItem>& out);

namespace palvex::detail {
// Whether the native topology factory makes an item of the type id.
PALVEX_API bool IsNativeTopologyType(std::uint32_t type) noexcept;
}  // namespace palvex::detail
