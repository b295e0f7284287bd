#include "serialization/compressed/core/RkXKReadState.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include "base/hooks/RkLoadTimeGlobal.h"
#include "base/util/PrefetchLines.h"
#include "serialization/compressed/curves/RkXKCurves.h"
#include "serialization/compressed/faces/RkXKFaces.h"

namespace {

using palvex::detail::XKReadMap;
using palvex::detail::XKReadTable;

constinit XKReadTable* coEdgeToFaceMap = nullptr;
constinit XKReadTable* faceSenseMap = nullptr;
// Registered once, on the first creation: frees whatever maps are left at
// unload, so no static destructor is involved.
constinit palvex::detail::CleanupNode mapsCleanup;
constinit bool mapsCleanupRegistered = false;
constinit std::uint64_t edgeAttachments = 0;

void FreeMaps() noexcept {
    delete coEdgeToFaceMap;
    delete faceSenseMap;
    coEdgeToFaceMap = nullptr;
    faceSenseMap = nullptr;
}

void FreeMapsAtUnload(void*) noexcept { FreeMaps(); }

void MakeOrEmpty(XKReadTable*& map) {
    if (map == nullptr) {
        map = new XKReadTable();
    } else {
        map->RemoveAll();
    }
}

// The first array: a small body's read never grows it.
constexpr std::uint32_t kFirstCapacity = 256;
// The address bits below an object's least spacing.
constexpr unsigned kUnitShift = 6;
// A table's first array; and its most entries, the most a map of the same
// entries held (half of its 2^31 slots).
constexpr std::uint32_t kFirstEntries = 128;
constexpr std::uint32_t kMostEntries = 1u << 30;

}  // namespace

namespace palvex::detail {

XKReadMap::~XKReadMap() { std::free(slots); }

std::uint32_t XKReadMap::Home(std::uintptr_t key) const noexcept {
    // Keys are heap objects made in read order, at least 64 bytes apart: in
    // each window of 64 * capacity bytes of addresses, homes follow the
    // addresses, so an entry lands next to the one made before it and a
    // lookup of a neighbour read a little earlier finds its line still
    // cached. The window's own number, Fibonacci hashed, offsets it, so
    // windows whose objects lie alike do not pile onto the same homes. Keys
    // closer together share homes and probe on: answered alike, only slower.
    const std::uint64_t unit = static_cast<std::uint64_t>(key) >> kUnitShift;
    const std::uint64_t window = (unit >> (64 - shift)) * 0x9E3779B97F4A7C15ull;
    return static_cast<std::uint32_t>((unit + (window >> shift)) & (capacity - 1));
}

void XKReadMap::Grow() { Rehash(capacity == 0 ? kFirstCapacity : capacity * 2); }

void XKReadMap::Reserve(std::uintptr_t entries) {
    std::uint64_t wanted = capacity == 0 ? kFirstCapacity : capacity;
    while (wanted < 2 * static_cast<std::uint64_t>(entries)) {
        wanted *= 2;
    }
    if (wanted > capacity) {
        Rehash(wanted > 0x80000000ull ? 0 : static_cast<std::uint32_t>(wanted));
    }
}

void XKReadMap::Rehash(std::uint32_t grown) {
    if (grown == 0) {
        throw std::bad_alloc();
    }
    auto* fresh = static_cast<Slot*>(std::calloc(grown, sizeof(Slot)));
    if (fresh == nullptr) {
        throw std::bad_alloc();
    }
    Slot* const old = slots;
    const std::uint32_t oldCapacity = capacity;
    slots = fresh;
    capacity = grown;
    shift = 64;
    for (std::uint32_t c = capacity; c > 1; c >>= 1) {
        --shift;
    }
    for (std::uint32_t i = 0; i < oldCapacity; ++i) {
        if (old[i].key != 0) {
            std::uint32_t at = Home(old[i].key);
            while (slots[at].key != 0) {
                at = (at + 1) & (capacity - 1);
            }
            slots[at] = old[i];
        }
    }
    std::free(old);
}

std::uintptr_t& XKReadMap::operator[](std::uintptr_t key) {
    if (key == 0) {
        if (!hasNull) {
            hasNull = true;
            nullValue = 0;
            ++count;
        }
        return nullValue;
    }
    if (2 * (count + 1) > capacity) {
        Grow();
    }
    std::uint32_t at = Home(key);
    while (slots[at].key != 0) {
        if (slots[at].key == key) {
            return slots[at].value;
        }
        at = (at + 1) & (capacity - 1);
    }
    slots[at].key = key;
    slots[at].value = 0;
    ++count;
    return slots[at].value;
}

bool XKReadMap::Lookup(std::uintptr_t key, std::uintptr_t& value) const noexcept {
    if (key == 0) {
        if (hasNull) {
            value = nullValue;
        }
        return hasNull;
    }
    if (capacity == 0) {
        return false;
    }
    for (std::uint32_t at = Home(key);; at = (at + 1) & (capacity - 1)) {
        if (slots[at].key == key) {
            value = slots[at].value;
            return true;
        }
        if (slots[at].key == 0) {
            return false;
        }
    }
}

void XKReadMap::RemoveAll() noexcept {
    if (slots != nullptr) {
        std::memset(slots, 0, static_cast<std::size_t>(capacity) * sizeof(Slot));
    }
    count = 0;
    hasNull = false;
    nullValue = 0;
}

void XKReadMap::Prefetch(std::uintptr_t key) const noexcept {
    if (capacity != 0) {
        palvex::detail::PrefetchLineForWrite(&slots[Home(key)]);
    }
}

XKReadTable::~XKReadTable() { std::free(entries); }

void XKReadTable::Resize(std::uint32_t wanted) {
    auto* grown = static_cast<Entry*>(std::realloc(entries, static_cast<std::size_t>(wanted) * sizeof(Entry)));
    if (grown == nullptr) {
        throw std::bad_alloc();
    }
    entries = grown;
    capacity = wanted;
}

void XKReadTable::Reserve(std::uintptr_t wanted) {
    if (wanted > kMostEntries) {
        throw std::bad_alloc();
    }
    if (wanted > capacity) {
        Resize(static_cast<std::uint32_t>(wanted));
    }
}

std::uintptr_t& XKReadTable::Enter(const void* key, std::uint32_t& at) {
    if (at != 0 && at <= count && entries[at - 1].key == key) {
        return entries[at - 1].value;
    }
    if (count == capacity) {
        if (count == kMostEntries) {
            throw std::bad_alloc();
        }
        Resize(capacity == 0 ? kFirstEntries : capacity > kMostEntries / 2 ? kMostEntries : 2 * capacity);
    }
    entries[count] = Entry{key, 0};
    at = ++count;
    return entries[count - 1].value;
}

}  // namespace palvex::detail

void CreateXKReadMaps() {
    if (!mapsCleanupRegistered) {
        mapsCleanup.run = &FreeMapsAtUnload;
        mapsCleanup.owner = nullptr;
        palvex::detail::LibraryCleanups().Push(mapsCleanup);
        mapsCleanupRegistered = true;
    }
    MakeOrEmpty(coEdgeToFaceMap);
    MakeOrEmpty(faceSenseMap);
}

void DeleteXKReadMaps() { FreeMaps(); }

XKReadTable* GetCoEdgeToFaceMap() noexcept { return coEdgeToFaceMap; }
XKReadTable* GetFaceSenseMap() noexcept { return faceSenseMap; }

void NoteXKEdgeAttachment() noexcept { ++edgeAttachments; }
std::uint64_t XKEdgeAttachmentCount() noexcept { return edgeAttachments; }

void RegisterXKFaceForDeletion(RkXKFace* face) {
    if (face != nullptr) {
        palvex::detail::FirstCompressedGeometryList().Append(face);
    }
}

void RegisterXKCurveForDeletion(RkXKCurve* curve) {
    if (curve != nullptr) {
        palvex::detail::SecondCompressedGeometryList().Append(curve);
    }
}

void DeleteRegisteredXKObjects() {
    RkgArray<void*>& faces = palvex::detail::FirstCompressedGeometryList();
    for (std::uint32_t i = 0; i < faces.size; ++i) {
        delete static_cast<RkXKFace*>(faces.data[i]);
        faces.data[i] = nullptr;
    }
    RkgArray<void*>& curves = palvex::detail::SecondCompressedGeometryList();
    for (std::uint32_t i = 0; i < curves.size; ++i) {
        delete static_cast<RkXKCurve*>(curves.data[i]);
        curves.data[i] = nullptr;
    }
    faces.size = 0;
    curves.size = 0;
}
