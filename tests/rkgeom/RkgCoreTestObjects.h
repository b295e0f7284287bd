#pragma once
// Instrumented classes for the tests of RKGEOM's root, arrays and pointers.

#include <climits>
#include <cstdint>
#include <stdexcept>

#include "rkgeom/core/RkgAdditionalData.h"
#include "rkgeom/core/RkgCountedObject.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/core/RkgMemory.h"

namespace rkgtest {

// Instance counters, reset by each test that reads them.
struct Census {
    int live = 0;
    int constructed = 0;
    int destroyed = 0;
    int copied = 0;
    // Element types throw past this many constructions, so that a runaway
    // allocation fails fast instead of filling memory.
    int constructionLimit = INT_MAX;
    void Reset() { *this = Census(); }
    void Construct() {
        if (++constructed > constructionLimit) {
            throw std::length_error("construction limit");
        }
    }
};

// A counted object with an id and an optional counted member.
class Probe : public RkgCountedObjectWithType {
public:
    static inline Census census;

    explicit Probe(int probeId = 0) : id(probeId) { Born(); }
    Probe(const Probe& other) : RkgCountedObjectWithType(other), id(other.id) {
        Born();
        ++census.copied;
    }
    Probe& operator=(const Probe& other) {
        RkgCountedObjectWithType::operator=(other);
        id = other.id;
        return *this;
    }
    ~Probe() override {
        --census.live;
        ++census.destroyed;
    }

    int id;
    RkgCountedPtr<Probe> member;

private:
    static void Born() {
        ++census.live;
        ++census.constructed;
    }
};

// An element with a constructor and destructor (ordinary element storage).
struct Tracked {
    static inline Census census;

    Tracked() { census.Construct(); }
    Tracked(const Tracked& other) : value(other.value) { census.Construct(); }
    Tracked& operator=(const Tracked& other) = default;
    ~Tracked() { ++census.destroyed; }
    bool operator==(const Tracked& other) const { return value == other.value; }

    int value = 0;
};

// The same on RKGEOM's class array allocation; it can be told to fail.
struct TrackedMemoryObject : RkgMemoryObject {
    static inline Census census;
    static inline bool failAllocation = false;

    static void* operator new[](std::size_t bytes) noexcept {
        return failAllocation ? nullptr : RkgMemoryObject::operator new[](bytes);
    }
    static void operator delete[](void* block) noexcept { RkgMemoryObject::operator delete[](block); }

    TrackedMemoryObject() { census.Construct(); }
    TrackedMemoryObject(const TrackedMemoryObject& other) : value(other.value) { census.Construct(); }
    TrackedMemoryObject& operator=(const TrackedMemoryObject& other) = default;
    ~TrackedMemoryObject() { ++census.destroyed; }
    bool operator==(const TrackedMemoryObject& other) const { return value == other.value; }

    int value = 0;
    std::int32_t pad[3] = {};  // 16 bytes in all
};

// An additional-data entry with a payload, cloned through slot 5.
class KeyedNote : public RkgAdditionalData {
public:
    static inline Census census;

    KeyedNote(std::uint32_t key, int notePayload) : RkgAdditionalData(key), payload(notePayload) { ++census.live; }
    KeyedNote(const KeyedNote& other) : RkgAdditionalData(other), payload(other.payload) {
        ++census.live;
        ++census.copied;
    }
    ~KeyedNote() override { --census.live; }
    RkgAdditionalData* Clone() const override { return new KeyedNote(*this); }

    int payload;
};

}  // namespace rkgtest
