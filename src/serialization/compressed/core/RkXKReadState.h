#pragma once
// The process-wide state the compressed readers share while one body or one
// compressed curve is read: the coedge-to-face and face-sense maps, and the
// lists of compressed objects deleted when the read ends. One such read runs
// at a time in the process; nothing here is locked.

#include <cstdint>

#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgDefs.h"

class RkXKCurve;
class RkXKFace;

namespace palvex::detail {

// One of the read maps: object addresses to pointer-sized values, in one
// open-addressed array (linear probing, at most half full). A body's read
// enters every coedge and face it makes: in one array an entry or a lookup
// touches one cache line, and the whole map goes with one free.
class PALVEX_API XKReadMap {
public:
    XKReadMap() noexcept = default;
    XKReadMap(const XKReadMap&) = delete;
    XKReadMap& operator=(const XKReadMap&) = delete;
    ~XKReadMap();

    // The value of the key, inserted as 0 when absent.
    std::uintptr_t& operator[](std::uintptr_t key);
    // True and the value when present; false with `value` untouched.
    bool Lookup(std::uintptr_t key, std::uintptr_t& value) const noexcept;
    std::uintptr_t GetCount() const noexcept { return count; }
    // The slots of its array (0 before the first entry or reserve).
    std::uint32_t GetCapacity() const noexcept { return capacity; }
    // Empties the map; its array stays for the next read.
    void RemoveAll() noexcept;
    // Room for `entries` entries in all without growing.
    void Reserve(std::uintptr_t entries);
    // Starts loading the line an entry of the key would take, changing
    // nothing, so that the miss overlaps the work before the entry.
    void Prefetch(std::uintptr_t key) const noexcept;

private:
    struct Slot {
        std::uintptr_t key;
        std::uintptr_t value;
    };
    std::uint32_t Home(std::uintptr_t key) const noexcept;
    void Grow();
    // Moves the entries into a zeroed array of `grown` slots, a power of 2
    // (0 when too large).
    void Rehash(std::uint32_t grown);

    // Key 0 marks a free slot: a null key has its entry apart.
    Slot* slots = nullptr;
    std::uint32_t capacity = 0;
    std::uint32_t shift = 64;
    std::uintptr_t count = 0;
    bool hasNull = false;
    std::uintptr_t nullValue = 0;
};

}  // namespace palvex::detail

// Makes each map that does not exist yet and empties each one that does. The maps are made on first use and freed by
// DeleteXKReadMaps or, at the latest, by the library's clean-up stack.
PALVEX_API void CreateXKReadMaps();
// Empties and deletes both maps; both accessors answer null afterwards.
PALVEX_API void DeleteXKReadMaps();
// Every coedge the loop readers made, to the face whose loop took it.
PALVEX_API palvex::detail::XKReadMap* GetCoEdgeToFaceMap() noexcept;
// Every face read, to its sense byte.
PALVEX_API palvex::detail::XKReadMap* GetFaceSenseMap() noexcept;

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
