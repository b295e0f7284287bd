#pragma once
// The process-wide state the compressed readers share while one body or one
// compressed curve is read: the coedge-to-face and face-sense tables, and the
// lists of compressed objects deleted when the read ends. One such read runs
// at a time in the process; nothing here is locked.

#include <cstdint>

#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgDefs.h"

class RkXKCurve;
class RkXKFace;

namespace palvex::detail {

// One of the read tables: objects (coedges or faces) to pointer-sized
// values. The entries lie in one array in the order they are made, and each
// object keeps the position of its own (GetReadEntry): an entry is written
// after the one before it and a lookup reads the object's field and the one
// entry it names, where a map keyed by address would probe a line anywhere
// in an array of twice the entries, fresh pages included. The entry's key is
// checked, so an object with no entry in this table since it was last
// emptied finds nothing, whatever its field says. An object has one field:
// it keeps an entry in one table at a time (coedges and faces each have
// their own table).
class PALVEX_API XKReadTable {
public:
    XKReadTable() noexcept = default;
    XKReadTable(const XKReadTable&) = delete;
    XKReadTable& operator=(const XKReadTable&) = delete;
    ~XKReadTable();

    // The value of the object, entered as 0 when absent.
    template <class Key>
    std::uintptr_t& operator[](Key& key) {
        std::uint32_t at = key.GetReadEntry();
        std::uintptr_t& value = Enter(&key, at);
        key.SetReadEntry(at);
        return value;
    }
    // True and the value when present; false with `value` untouched.
    template <class Key>
    bool Lookup(const Key& key, std::uintptr_t& value) const noexcept {
        const std::uint32_t at = key.GetReadEntry();
        if (at == 0 || at > count || entries[at - 1].key != &key) {
            return false;
        }
        value = entries[at - 1].value;
        return true;
    }
    std::uint32_t GetCount() const noexcept { return count; }
    // The entries its array holds (0 before the first entry or reserve).
    std::uint32_t GetCapacity() const noexcept { return capacity; }
    // Empties the table; its array stays for the next read.
    void RemoveAll() noexcept { count = 0; }
    // Room for `entries` entries in all without growing.
    void Reserve(std::uintptr_t entries);

private:
    struct Entry {
        const void* key;
        std::uintptr_t value;
    };
    // The entry at `at` (a position + 1) when it is the key's; else a new
    // one, its position + 1 into `at`.
    std::uintptr_t& Enter(const void* key, std::uint32_t& at);
    void Resize(std::uint32_t entries);

    Entry* entries = nullptr;
    std::uint32_t capacity = 0;
    std::uint32_t count = 0;
};

}  // namespace palvex::detail

// Makes each table that does not exist yet and empties each one that does. The tables are made on first use and freed
// by DeleteXKReadMaps or, at the latest, by the library's clean-up stack.
PALVEX_API void CreateXKReadMaps();
// Empties and deletes both tables; both accessors answer null afterwards.
PALVEX_API void DeleteXKReadMaps();
// Every coedge the loop readers made, to the face whose loop took it.
PALVEX_API palvex::detail::XKReadTable* GetCoEdgeToFaceMap() noexcept;
// Every face read, to its sense byte.
PALVEX_API palvex::detail::XKReadTable* GetFaceSenseMap() noexcept;

// Counts the compressed curves the loop readers attach to edges, over the
// process's life: a body read that sees the count unchanged left no edge
// with one.
PALVEX_API void NoteXKEdgeAttachment() noexcept;
PALVEX_API std::uint64_t XKEdgeAttachmentCount() noexcept;

// Appends the object to its deletion list (nothing for null); the list owns
// it from then on.
PALVEX_API void RegisterXKFaceForDeletion(RkXKFace* face);
PALVEX_API void RegisterXKCurveForDeletion(RkXKCurve* curve);
// Deletes every object of the face list, then of the curve list, and empties
// both (their storage stays).
PALVEX_API void DeleteRegisteredXKObjects();

namespace palvex::detail {
// The two deletion lists: the face list and the curve list, rows of the
// library's load-time globals (defined with them).
PALVEX_API RkgArray<void*>& FirstCompressedGeometryList();
PALVEX_API RkgArray<void*>& SecondCompressedGeometryList();
}  // namespace palvex::detail
