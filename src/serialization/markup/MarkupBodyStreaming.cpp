// Shared pieces of the text and graphics markup bodies.

#include "serialization/markup/MarkupBodyStreaming.h"

#include "base/RkStep.h"
#include "rkgeom/stream/RkgOutputBuffer.h"
#include "streaming/RkDeserialization.h"
#include "streaming/RkNativeObjectFactory.h"
#include "streaming/RkSerialization.h"
#include "streaming/RkTopoItemTable.h"

namespace palvex::detail {

namespace {

// The status is set only while it is still 0, so the first failure keeps its code when later ones
// follow. The trace is made in every case, even when the stream has no output buffer.
void FailOutput(RkSerialization& stream, const char* what) {
    if (RkgOutputBuffer* const output = stream.GetOutput(); output != nullptr && output->GetStatus() == 0) {
        output->SetStatus(kRkgOutputCorrupted);
    }
    TraceReadError(1, __FILE__, static_cast<std::uint32_t>(__LINE__), what);
}

// Whether the own-format factory makes an object of this class again.
bool HasNativeRecord(const RkStep& entity) {
    const std::uint32_t type = entity.GetType();
    return IsNativeFactoryType(type) || IsNativeTopologyType(type);
}

}  // namespace

std::uint32_t FailMarkupBodyWrite(RkSerialization& stream) {
    FailOutput(stream, "markup base body not written");
    return 0;
}

void WriteMarkupStrings(RkSerialization& stream, const RkgArray<RkString>& strings) {
    stream.WriteUnsignedInteger(strings.size);
    for (std::uint32_t i = 0; i < strings.size; ++i) {
        stream.WriteString(strings.data[i]);
    }
}

// A refused count leaves `strings` as it was. Once the loop starts, the list is replaced whatever
// happens: with a count of 5 and a failure at the third string, the caller gets two strings and
// false.
bool ReadMarkupStrings(RkDeserialization& stream, RkgArray<RkString>& strings) {
    std::uint32_t count = 0;
    // A string takes at least its presence bit.
    if (!ReadCount(stream, 1, count)) {
        stream.Fail(kRkgInputDamaged);
        PALVEX_TRACE_READ();
        return false;
    }
    RkgArray<RkString> read;
    bool complete = true;
    for (std::uint32_t i = 0; i < count; ++i) {
        RkString text;
        if (stream.ReadString(text) == 0) {
            ListElementFailed(stream);
            stream.Fail(kRkgInputDamaged);
            complete = false;
            break;
        }
        // Growing and appending both allocate, so both run inside the guard. Room is asked for
        // only after a string has been read and the list is full, not for the whole count up
        // front.
        const bool stored = GuardAllocation(stream, [&] {
            if (read.size == read.capacity) {
                read.Reserve(NextListCapacity(read.capacity, count, sizeof(RkString)));
            }
            read.Append(text);
            return true;
        });
        if (!stored) {
            complete = false;
            break;
        }
    }
    // This has to come before the result is returned, since the strings read ahead of a failure
    // are handed over too.
    TakeArray(strings, read);
    if (!complete) {
        PALVEX_TRACE_READ();
    }
    return complete;
}

void WriteMarkupEntity(RkSerialization& stream, RkStep* entity) {
    const bool writable = entity != nullptr && HasNativeRecord(*entity);
    if (entity != nullptr && !writable) {
        FailOutput(stream, "graphics entity without an own-format record");
    }
    // The flag follows `writable`, not the pointer: a reader that finds it set goes straight on to
    // a record, so it may be 1 only when one is written.
    stream.WriteBoolean(writable ? 1 : 0);
    if (writable) {
        entity->Serialize(stream);
    }
}

bool ReadMarkupEntity(RkDeserialization& stream, RkgCountedPtr<RkStep>& out) {
    std::uint32_t present = 0;
    if (stream.ReadBoolean(present) == 0) {
        PALVEX_READ_DAMAGED(stream);
        return false;
    }
    if (present == 0) {
        return true;
    }
    RkgCountedPtr<RkgCountedObjectWithType> object;
    if (CreateObjectFromTypeId(stream, object) == 0) {
        PALVEX_READ_DAMAGED(stream);
        return false;
    }
    auto* const entity = dynamic_cast<RkStep*>(object.GetPointer());
    // Only an object of another class is damage here. A null object from a factory call that
    // succeeded passes and makes `out` null.
    if (object.GetPointer() != nullptr && entity == nullptr) {
        PALVEX_READ_DAMAGED(stream);
        return false;
    }
    // `entity` is a plain pointer into `object`, which holds the reference until `out` has taken
    // its own.
    out = entity;
    return true;
}

}  // namespace palvex::detail
