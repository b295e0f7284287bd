/*
 * Reads the obsolete fathers record and keeps only some of it: the base record and the coordinate
 * system are read just to move the stream past them, the additional data goes to the caller if
 * asked for, and the markups fill the returned array. No part is preceded by a length, so each
 * must be read whole and in order for the next to start at the right bit. A separate guard puts
 * back three values of a block of doubles when its scope ends.
 */
#include "streaming/RkObsoleteRecords.h"

#include <new>

#include "base/RkGraphics.h"
#include "geometry/RkCoordinateSystem.h"
#include "markup/RkMarkup.h"
#include "streaming/RkMarkupReaders.h"
#include "rkgeom/stream/RkgDeserialization.h"
#include "streaming/RkDeserialization.h"

namespace {

// From this version the record is no longer written: its type id is damage.
constexpr std::uint32_t kLastObsoleteVersion = 3100;
constexpr std::uint32_t kAdditionalDataVersion = 2302;
// The coordinate-system number that says one follows in line.
constexpr std::int32_t kInlineCoordinateSystem = -1;

template <class T>
bool Allocate(RkDeserialization& stream, RkgCountedPtr<T>& out) {
    try {
        out = new T();
        return true;
    } catch (const std::bad_alloc&) {
        palvex::detail::AllocationFailed(stream);
        return false;
    }
}

// An optional part: its presence Boolean, then, when true, `body`.
template <class Body>
std::uint32_t IfPresent(RkDeserialization& stream, Body body) {
    std::uint32_t present = 0;
    if (stream.ReadBoolean(present) == 0) {
        return PALVEX_READ_DAMAGED(stream);
    }
    return present == 0 ? 1 : body();
}

std::uint32_t SkipBaseRecord(RkDeserialization& stream) {
    return IfPresent(stream, [&]() -> std::uint32_t {
        RkSpecificBaseData record;
        return record.Deserialize(stream) != 0 ? 1 : PALVEX_READ_DAMAGED(stream);
    });
}

std::uint32_t ReadObjects(RkDeserialization& stream, RkgArray<RkgCountedPtr<RkgAdditionalData>>* objects) {
    // Older streams have no such list: reading a count here would consume bits of the coordinate
    // system part.
    if (stream.GetVersion() < kAdditionalDataVersion) {
        return 1;
    }
    // Each entry takes at least its flag bit.
    std::uint32_t count = 0;
    if (!palvex::detail::ReadCount(stream, 1, count)) {
        return PALVEX_TRACE_READ();
    }
    for (std::uint32_t i = 0; i < count; ++i) {
        std::uint32_t flag = 0;
        if (stream.ReadUnsignedInteger(flag) == 0) {
            return PALVEX_READ_DAMAGED(stream);
        }
        // A flag other than 0 means that no data follows for this entry: with a count of 3, flags
        // 0, 1, 0 lead to two objects read.
        if (flag != 0) {
            continue;
        }
        RkgCountedPtr<RkgAdditionalData> object;
        if (stream.ReadAdditionalData(object) == 0) {
            return 0;
        }
        // Without a list the entry has still been read, which keeps the stream in step. The comma
        // gives the guard a true result once the append is done.
        if (objects != nullptr && object &&
            !palvex::detail::GuardAllocation(stream, [&] { return objects->Append(object), true; })) {
            return 0;
        }
    }
    return 1;
}

std::uint32_t SkipCoordinateSystem(RkDeserialization& stream) {
    return IfPresent(stream, [&]() -> std::uint32_t {
        std::int32_t number = 0;
        if (stream.ReadInteger(number) == 0) {
            return PALVEX_READ_DAMAGED(stream);
        }
        // Any other number names a system of the stream's table: nothing
        // more. One in line is read whole and let go: nothing keeps it.
        if (number != kInlineCoordinateSystem) {
            return 1;
        }
        RkgCountedPtr<RkCoordinateSystem> system;
        if (!Allocate(stream, system)) {
            return 0;
        }
        return system->Deserialize(stream) != 0 ? 1 : PALVEX_READ_DAMAGED(stream);
    });
}

}  // namespace

std::uint32_t ReadObsoleteFathersRecord(RkDeserialization& stream, RkgCountedPtr<RkArrayOfCyclicReferenceFathers>& out,
                                        RkgArray<RkgCountedPtr<RkgAdditionalData>>* objects) {
    out = nullptr;
    if (stream.GetVersion() > kLastObsoleteVersion) {
        return PALVEX_READ_DAMAGED(stream);
    }
    if (SkipBaseRecord(stream) == 0 || ReadObjects(stream, objects) == 0 || SkipCoordinateSystem(stream) == 0) {
        return 0;
    }
    // Each markup takes at least its type id.
    std::uint32_t count = 0;
    if (!palvex::detail::ReadCount(stream, 1, count)) {
        return PALVEX_TRACE_READ();
    }
    // Made only now, so a failure before this point leaves `out` empty, while a count of 0 gives
    // an array without entries instead of null. A failure in the loop below leaves the markups
    // added so far.
    if (!Allocate(stream, out)) {
        return 0;
    }
    for (std::uint32_t i = 0; i < count; ++i) {
        RkgCountedPtr<RkMarkup> markup;
        // A read that succeeds without an object counts as damage too, so no empty entry reaches
        // the array.
        if (CreateMarkupFromTypeId(stream, markup) == 0 || !markup) {
            return PALVEX_READ_DAMAGED(stream);
        }
        const bool added = palvex::detail::GuardAllocation(stream, [&] {
            out->Add(RkgCountedPtr<RkPRCAllBase>(markup.GetPointer()));
            return true;
        });
        if (!added) {
            return 0;
        }
    }
    return 1;
}

// Elements 0, 2 and 3 are saved; a change to element 1 outlives the guard. The block needs at
// least four doubles and must live longer than the guard. With null, both ends do nothing.
FieldRestoreGuard::FieldRestoreGuard(double* block) noexcept : Block(block) {
    if (Block != nullptr) {
        Saved[0] = Block[0];
        Saved[1] = Block[2];
        Saved[2] = Block[3];
    }
}

FieldRestoreGuard::~FieldRestoreGuard() {
    if (Block != nullptr) {
        Block[0] = Saved[0];
        Block[2] = Saved[1];
        Block[3] = Saved[2];
    }
}
