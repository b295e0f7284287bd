#pragma once
// The tessellations of one file structure by their position in its list:
// written once each and referred to by index from the items, read back and
// handed to the items that waited for them.

#include <cstdint>

#include "base/util/RkMapPtrToPtr.h"
#include "base/RkMemoryManageableObject.h"
#include "base/RkPRCAllBase.h"
#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/core/RkgDefs.h"

class RkAnyTessData;
class RkBaseTessData;
class RkDeserialization;
class RkSerialization;
class RkSerializationWriteContext;

struct PALVEX_API RkPendingTessellationLink {
    // The stored index minus one.
    std::uint32_t Index = 0;
    RkgCountedPtr<RkPRCAllBase> Item;
    // Where the link was read (see RkPendingBodyReference), when known.
    std::uint8_t Section = 0;
    std::uint32_t EntityType = 0;
    std::uint64_t SectionByte = 0;
    std::uint64_t BitOffset = 0;
};

// The write direction maps each tessellation (a stored RkAnyTessData or a
// PRC RkBaseTessData) to its index from 0 and keeps the scales in force at
// its registration; the read direction maps indices to what was read. Each
// tessellation held adds one reference.
class PALVEX_API RkTessellationIndexTable {
public:
    static constexpr std::uint8_t kWrite = 1;
    static constexpr std::uint8_t kRead = 0;

    explicit RkTessellationIndexTable(std::uint8_t direction = kWrite);
    RkTessellationIndexTable(const RkTessellationIndexTable&) = delete;
    RkTessellationIndexTable& operator=(const RkTessellationIndexTable&) = delete;
    ~RkTessellationIndexTable();

    // Drops the tessellations; the scales and the pending links stay.
    void Clear();
    void ClearPendingLinks() { pending.Clear(); }

    // Write side: a new tessellation gets the next index with the write
    // settings' unit factor, tree scale and current scale; a known one
    // changes nothing.
    void Add(RkMemoryManageableObject* tessellation, double unitFactor, double treeScale, double currentScale);
    // The same with the context's write settings.
    void Add(RkMemoryManageableObject* tessellation, const RkSerializationWriteContext& context);
    // -1 when absent.
    std::int32_t IndexOf(const RkMemoryManageableObject* tessellation) const;
    // Write side: the current scale in force when the tessellation at
    // `index` was added, the one its points are written under; 1.0 outside.
    double CurrentScaleAt(std::uint32_t index) const noexcept {
        return index < currentScales.size ? currentScales.data[index] : 1.0;
    }
    // Read side; null when absent.
    RkMemoryManageableObject* GetAt(std::uint32_t index) const;
    std::uint32_t GetCount() const noexcept { return static_cast<std::uint32_t>(map.GetCount()); }

    // The reference is the 1-based value the item read: 0, or a null object,
    // is refused with a trace (0). Else 1.
    std::uint32_t AddPendingLink(std::uint32_t reference, RkPRCAllBase* object, RkDeserialization* stream = nullptr);
    // 1 when the last link holds `oldObject`, which `newObject` then replaces.
    std::uint32_t ReplacePendingObject(const RkPRCAllBase* oldObject, RkPRCAllBase* newObject);
    const RkgArray<RkPendingTessellationLink>& GetPendingLinks() const noexcept { return pending; }
    // 0 with a trace at the first link whose tessellation is missing; with a
    // stream, that fails damaged at the place the link was read.
    std::uint32_t ResolvePendingLinks(std::uint8_t keepPrcForm, RkDeserialization* stream = nullptr);
    // Gives the object the tessellation under the index; 0 with a trace when
    // there is none.
    std::uint32_t AttachTessellation(std::uint32_t index, RkPRCAllBase* object, std::uint8_t keepPrcForm);
    std::uint32_t CountTriangles() const;

    // The list in index order.
    void Write(RkSerialization& stream) const;
    // The list inside the globals tables of a stream below 6300.
    std::uint32_t Read(RkDeserialization& stream);
    // The list of the tessellation section.
    std::uint32_t ReadAndConvert(RkDeserialization& stream);

private:
    void Store(std::uint32_t index, RkMemoryManageableObject* tessellation);
    void ReleaseAll();
    // The read context's keep-PRC-form flag; set without read context.
    static std::uint8_t KeepPrcForm(const RkDeserialization& stream);

    std::uint8_t direction;
    RkMapPtrToPtr map;
    RkgArray<double> unitFactors;
    RkgArray<double> treeScales;
    RkgArray<double> currentScales;
    RkgArray<RkPendingTessellationLink> pending;
};

// The stored form of a PRC tessellation: 0 with it, or -1. The stored
// classes and their fills come with the tessellation containers, so until
// then every conversion answers -1.
PALVEX_API std::int32_t ConvertToStoredTessellation(RkBaseTessData* tessellation, RkgCountedPtr<RkAnyTessData>& out);
