#pragma once
// What the native records of drawings share: the two forms of their curves
// and planes, children behind a Boolean, child lists, and the checks of a
// read.

#include <cstdint>

#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/core/RkgDefs.h"
#include "streaming/RkDeserialization.h"
#include "streaming/RkPrcBaseContent.h"
#include "streaming/RkSerialization.h"

class RkgCountedObjectWithType;
class RkSerializationWriteContext;

class RkgCurve;
class RkgGeometry;
class RkgSurface;

namespace palvex::detail {

// From this version drawing geometry travels in its flagged form, a
// picture by its file-structure index.
constexpr std::uint32_t kDrawingPrcFormVersion = 6300;

// Below 6300 Boolean present and the geometry's plain form; from 6300 its
// flagged form, or UnsignedInteger 0 for none.
PALVEX_API void WriteDrawingGeometry(RkSerialization& stream, const RkgGeometry* geometry);
// The readers of that form: false, traced with the input status set, on a
// failed read. `out` may come back null (none written).
PALVEX_API bool ReadDrawingCurve(RkDeserialization& stream, RkgCountedPtr<RkgCurve>& out);
PALVEX_API bool ReadDrawingSurface(RkDeserialization& stream, RkgCountedPtr<RkgSurface>& out);

// Whether the lists a short write leaves out are there to be read: not in
// short mode, or below 5340, where a short reader still finds them.
PALVEX_API bool ReadsDrawingFullLists(const RkDeserialization& stream);

// A record the library cannot write yet, or an object without a native
// form: the output fails (status 1 unless one is set) with a trace, so that
// the write reports it rather than leaving a record nothing reads back.
PALVEX_API void DrawingWriteFailed(RkSerialization& stream, const char* what);

// Boolean set, then the child's record (its type id first).
template <class Child>
void WriteDrawingChild(RkSerialization& stream, Child* child) {
    stream.WriteBoolean(child != nullptr ? 1 : 0);
    if (child != nullptr) {
        child->Serialize(stream);
    }
}

// UnsignedInteger count, then one child per entry (an empty one Boolean 0).
template <class Child>
void WriteDrawingChildList(RkSerialization& stream, const RkgArray<RkgCountedPtr<Child>>& list) {
    stream.WriteUnsignedInteger(list.size);
    for (std::uint32_t i = 0; i < list.size; ++i) {
        WriteDrawingChild(stream, list.data[i].GetPointer());
    }
}

// A native object of any class behind a Boolean: one without a native form
// (no entity of the library) fails the write and travels as none.
PALVEX_API void WriteNativeObject(RkSerialization& stream, RkgCountedObjectWithType* object);
// A record of the native factory (type id 0: none); `kind` 0 takes any
// class, else an object not of that kind fails the read. False, the
// stream marked, on failure.
PALVEX_API bool ReadNativeObject(RkDeserialization& stream, std::uint32_t kind,
                                 RkgCountedPtr<RkgCountedObjectWithType>& out);
// The reader of WriteNativeObject: the Boolean, then the record when set.
PALVEX_API bool ReadOptionalNativeObject(RkDeserialization& stream, std::uint32_t kind,
                                         RkgCountedPtr<RkgCountedObjectWithType>& out);
// Runs the object's own-format preparation when it is an entity.
PALVEX_API void PrepareNativeObject(RkSerializationWriteContext& context, RkgCountedObjectWithType* object);

// The reader of a child list: a count checked against what the stream
// holds (a Boolean per entry), then per entry a Boolean and, when set,
// `readOne` (false on failure, the stream marked). Set entries are
// appended as they arrive, and empty ones too when `keepEmpty`; what was
// read before a failure stays in `list`. False on failure.
template <class Child, class ReadOne>
bool ReadDrawingChildList(RkDeserialization& stream, RkgArray<RkgCountedPtr<Child>>& list, bool keepEmpty,
                          ReadOne readOne) {
    std::uint32_t count = 0;
    if (!ReadCount(stream, 1, count)) {
        FailPrcRead(stream);
        return false;
    }
    for (std::uint32_t i = 0; i < count; ++i) {
        std::uint32_t present = 0;
        if (stream.ReadBoolean(present) == 0) {
            ListElementFailed(stream);
            FailPrcRead(stream);
            return false;
        }
        RkgCountedPtr<Child> child;
        if (present != 0 && !readOne(child)) {
            FailPrcRead(stream);
            return false;
        }
        if ((child || keepEmpty) && !GuardAllocation(stream, [&] {
                list.Append(child);
                return true;
            })) {
            return false;
        }
    }
    return true;
}

// A list of children the native factory reads, each of kind `kind`.
template <class Child>
bool ReadFactoryChildList(RkDeserialization& stream, std::uint32_t kind, RkgArray<RkgCountedPtr<Child>>& list) {
    return ReadDrawingChildList(stream, list, false, [&](RkgCountedPtr<Child>& child) {
        RkgCountedPtr<RkgCountedObjectWithType> object;
        if (!ReadNativeObject(stream, kind, object)) {
            return false;
        }
        child = static_cast<Child*>(object.GetPointer());
        return true;
    });
}

}  // namespace palvex::detail
