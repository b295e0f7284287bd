/*
 * Keeps the two read tables, the edge attachment counter and the deletion of registered compressed
 * objects. CreateXKReadMaps has to run before a read, since both accessors answer null until then;
 * objects registered during the read live until DeleteRegisteredXKObjects. Tables that already
 * exist are emptied rather than rebuilt, which keeps their arrays, and a clean-up node frees them
 * at unload if nothing did so earlier.
 */
#include "serialization/compressed/core/RkXKReadState.h"

#include <cstdlib>
#include <new>

#include "base/hooks/RkLoadTimeGlobal.h"
#include "serialization/compressed/curves/RkXKCurves.h"
#include "serialization/compressed/faces/RkXKFaces.h"

namespace {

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

// A table's first array, and its most entries.
constexpr std::uint32_t kFirstEntries = 128;
constexpr std::uint32_t kMostEntries = 1u << 30;

}  // namespace

namespace palvex::detail {

XKReadTable::~XKReadTable() { std::free(entries); }

void XKReadTable::Resize(std::uint32_t wanted) {
    // entries keeps the old array until realloc has succeeded, so a failed growth throws with the
    // table intact.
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

// Positions count from 1, and 0 means none. An object still holding 5 from an earlier read fails
// the check when the table has 3 entries, or when entry 5 has another key, and gets a new entry.
// The reference points into the array, so a later growth invalidates it.
std::uintptr_t& XKReadTable::Enter(const void* key, std::uint32_t& at) {
    if (at != 0 && at <= count && entries[at - 1].key == key) {
        return entries[at - 1].value;
    }
    if (count == capacity) {
        if (count == kMostEntries) {
            throw std::bad_alloc();
        }
        // Room grows 128, 256, 512 and so on; above half the limit it goes straight to the limit.
        Resize(capacity == 0 ? kFirstEntries : capacity > kMostEntries / 2 ? kMostEntries : 2 * capacity);
    }
    entries[count] = Entry{key, 0};
    at = ++count;
    return entries[count - 1].value;
}

}  // namespace palvex::detail

void CreateXKReadMaps() {
    // There is one static node, so it must not be pushed a second time when the tables are deleted
    // and made again.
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
    // The slot stays in the list until both sizes drop to 0 below, so it is nulled as its object
    // goes.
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
