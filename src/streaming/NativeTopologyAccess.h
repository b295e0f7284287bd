#pragma once
// What the native topology and B-rep data records share: the current
// topology item table of a write or read, the entry of an item read in full
// into it, the written-once reference of loops, faces, shells and connexes,
// and the failed write of a class without a record.

#include <cstdint>
#include <initializer_list>

#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/core/RkgDefs.h"
#include "rkgeom/stream/RkgOutputBuffer.h"
#include "streaming/RkDeserialization.h"
#include "streaming/RkSerialization.h"
#include "streaming/RkTopoItemTable.h"
#include "topology/RkTopoItem.h"

namespace palvex::detail {

// From this version loops, faces, shells and connexes are written once and
// referred to by index afterwards.
constexpr std::uint32_t kWrittenOnceVersion = 3279;

// Marks the input damaged (status 1 unless one is set); 0.
inline std::uint32_t Damaged(RkDeserialization& stream) {
    stream.Fail(kRkgInputDamaged);
    return 0;
}

// The write of a class that has no native record a reader takes back: the
// output fails (status 1 unless one is set) with a trace, so that the write
// reports it rather than leave nothing where a reader expects a record.
inline void NoNativeRecord(RkSerialization& stream, const char* what) {
    if (RkgOutputBuffer* const output = stream.GetOutput(); output != nullptr && output->GetStatus() == 0) {
        output->SetStatus(kRkgOutputCorrupted);
    }
    TraceReadError(1, __FILE__, static_cast<std::uint32_t>(__LINE__), what);
}

// Reads `count` elements with `readOne` (false on a failed read) into
// `out`, growing the list as they arrive, so that a false count allocates
// nothing for itself; `out` is replaced only when all were read. False with
// the input status set.
template <class T, class ReadOne>
bool ReadElements(RkDeserialization& stream, std::uint32_t count, RkgArray<T>& out, ReadOne readOne) {
    RkgArray<T> read;
    for (std::uint32_t i = 0; i < count; ++i) {
        T value{};
        if (!readOne(value)) {
            ListElementFailed(stream);
            Damaged(stream);
            return false;
        }
        if (!GuardAllocation(stream, [&] {
                read.Append(value);
                return true;
            })) {
            return false;
        }
    }
    TakeArray(out, read);
    return true;
}

// The current table of the write or read context's list; null without one.
PALVEX_API RkTopoItemTable* CurrentWriteTable(const RkSerialization& stream);
PALVEX_API RkTopoItemTable* CurrentReadTable(const RkDeserialization& stream);
// Appends `entry` (the item as its kind's readers fetch it) to the current
// table's items of the kind, the table holding `item` until its pass ends.
PALVEX_API void HoldReadTopoItem(RkDeserialization& stream, std::uint8_t kind, RkgCountedObject* item, void* entry);

// The native factory for an item whose type id must be one of `types`. The
// id is checked before the item reads its content, so that records nest
// only as their kinds do (a body holds connexes, which hold shells, which
// hold faces, which hold loops) and a damaged record cannot recurse.
inline bool ReadTopoItemAmong(RkDeserialization& stream, std::initializer_list<std::uint32_t> types,
                              RkgCountedPtr<RkTopoItem>& out) {
    out.Release();
    std::uint32_t type = 0;
    if (stream.ReadTypeId(type) == 0) {
        return false;
    }
    bool allowed = false;
    for (const std::uint32_t candidate : types) {
        allowed = allowed || candidate == type;
    }
    if (!allowed) {
        Damaged(stream);
        return false;
    }
    return ReadTopoItemOfType(stream, type, out) != 0 && out;
}

// From 3279 Boolean already written and the index, or false and the item's
// full record, entered under the table afterwards; below 3279 the full
// record always. A null slot writes type id 0, which no reader accepts, and
// fails the write.
template <class Item>
void WriteOnce(RkSerialization& stream, Item* item, void (RkSerialization::*enter)(const void*)) {
    if (stream.GetVersion() >= kWrittenOnceVersion) {
        const std::int32_t index = item != nullptr ? stream.FindWrittenTopoIndex(item) : -1;
        stream.WriteBoolean(index >= 0 ? 1 : 0);
        if (index >= 0) {
            stream.WriteUnsignedInteger(static_cast<std::uint32_t>(index));
            return;
        }
    }
    if (item == nullptr) {
        NoNativeRecord(stream, "empty topology slot");
        stream.WriteTypeId(0);
        return;
    }
    item->Serialize(stream);
    (stream.*enter)(item);
}

// The reader of WriteOnce: an item of one of the types, fetched by index
// (null for an index the table does not hold) or read by the native factory
// and entered under `kind`. False on a failed or foreign read.
template <class Item>
bool ReadOnce(RkDeserialization& stream, std::initializer_list<std::uint32_t> types, std::uint8_t kind,
              void* (RkDeserialization::*fetch)(std::uint32_t) const, RkgCountedPtr<Item>& out) {
    out = nullptr;
    if (stream.GetVersion() >= kWrittenOnceVersion) {
        std::uint32_t written = 0;
        if (stream.ReadBoolean(written) == 0) {
            return false;
        }
        if (written != 0) {
            std::uint32_t index = 0;
            if (stream.ReadUnsignedInteger(index) == 0) {
                return false;
            }
            out = static_cast<Item*>((stream.*fetch)(index));
            return true;
        }
    }
    RkgCountedPtr<RkTopoItem> item;
    if (!ReadTopoItemAmong(stream, types, item)) {
        return false;
    }
    out = static_cast<Item*>(item.GetPointer());
    HoldReadTopoItem(stream, kind, out.GetPointer(), out.GetPointer());
    return true;
}

}  // namespace palvex::detail
