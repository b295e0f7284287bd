#pragma once
// The member forms the legacy CSG nodes, operations and elements share: an
// optional object is a presence flag and the object's own record; a list is
// a count, then one optional object per entry. Reads create objects through
// the factory of their kind and refuse one of another kind (a set flag that
// gives no object counts as one): ReportReadFailure, keeping what was read
// so far.

#include <cstdint>

#include "base/RkStep.h"
#include "base/RkTypeIds.h"
#include "geometry/RkRepresentationItem.h"
#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/stream/RkgDeserialization.h"
#include "streaming/RkDeserialization.h"
#include "streaming/RkNativeObjectFactory.h"
#include "streaming/RkSerialization.h"
#include "streaming/RkSerializationWriteContext.h"
#include "serialization/items/RkNativeLegacy.h"
#include "serialization/legacy/RkCsgStreaming.h"

namespace palvex::detail {

// Which factory recreates a member, and through which read.
enum class CsgMemberFactory {
    // CreateObjectFromTypeId: representation items and other model objects.
    kObject,
    // CreateObjectFromTypeId keeping a legacy solid or surface as written
    // (the factory otherwise hands the B-rep model made from it).
    kLegacyObject,
    // DeserializeRepresentationItem: a legacy B-rep item stands for what it
    // converts to (a plane item for a legacy plane).
    kItem,
    // CreateCsgObjectFromTypeId: CSG nodes and features.
    kCsgObject,
    // CreateCsgElementFromTypeId: operation elements and section definitions.
    kCsgElement,
};

// One object of the factory's making (null for type id 0), held counted at
// once whatever its read answered. 1, or 0 with the stream marked.
inline std::uint32_t ReadCsgMemberObject(RkDeserialization& stream, CsgMemberFactory factory,
                                         RkgCountedPtr<RkgCountedObjectWithType>& out) {
    out = nullptr;
    std::uint32_t read = 0;
    switch (factory) {
        case CsgMemberFactory::kObject:
            read = CreateObjectFromTypeId(stream, out);
            break;
        case CsgMemberFactory::kLegacyObject:
            read = CreateObjectFromTypeIdAs(stream, out, false);
            break;
        case CsgMemberFactory::kItem: {
            RkgCountedPtr<RkRepresentationItem> item;
            read = DeserializeRepresentationItem(stream, item);
            out = item.GetPointer();
            break;
        }
        case CsgMemberFactory::kCsgObject:
        case CsgMemberFactory::kCsgElement: {
            RkStep* made = nullptr;
            read = factory == CsgMemberFactory::kCsgObject ? CreateCsgObjectFromTypeId(stream, made)
                                                           : CreateCsgElementFromTypeId(stream, made);
            out = made;
            break;
        }
    }
    return read != 0 ? 1 : ReportReadFailure(stream);
}

// Presence flag, then the object's record when present.
inline void WriteOptionalStep(RkSerialization& stream, RkStep* object) {
    stream.WriteBoolean(object != nullptr ? 1 : 0);
    if (object != nullptr) {
        object->Serialize(stream);
    }
}

// The same for an item, written under its own scale.
inline void WriteOptionalItem(RkSerialization& stream, RkRepresentationItem* item) {
    const WriteScaleGuard scale(&stream, item);
    WriteOptionalStep(stream, item);
}

inline void PrepareOptionalStep(RkSerializationWriteContext& context, RkStep* object) {
    if (object != nullptr) {
        object->PrepareSerialize(context);
    }
}

inline void PrepareOptionalItem(RkSerializationWriteContext& context, RkRepresentationItem* item) {
    if (item != nullptr) {
        const WriteScaleGuard scale(&context, item);
        item->PrepareSerialize(context);
    }
}

// An object of the kind through the factory (no presence flag), stored in
// out. 1, or 0 with the stream marked (a wrong kind, or none).
template <class T>
std::uint32_t ReadMember(RkDeserialization& stream, CsgMemberFactory factory, std::uint32_t kind,
                         RkgCountedPtr<T>& out) {
    out = nullptr;
    RkgCountedPtr<RkgCountedObjectWithType> object;
    if (ReadCsgMemberObject(stream, factory, object) == 0) {
        return 0;
    }
    if (!object || !object->IsOfType(kind)) {
        return ReportReadFailure(stream);
    }
    out = static_cast<T*>(object.GetPointer());
    return 1;
}

// Presence flag, then (when set) an object of the kind through the factory,
// stored in out; a clear flag leaves out null. 1, or 0 with the stream
// marked (a wrong kind, or none behind a set flag).
template <class T>
std::uint32_t ReadOptionalMember(RkDeserialization& stream, CsgMemberFactory factory, std::uint32_t kind,
                                 RkgCountedPtr<T>& out) {
    out = nullptr;
    std::uint32_t present = 0;
    if (stream.ReadBoolean(present) == 0) {
        return ReportReadFailure(stream);
    }
    return present == 0 ? 1 : ReadMember(stream, factory, kind, out);
}

// Count, then per entry a presence flag and the record.
template <class T>
void WriteStepList(RkSerialization& stream, const RkgArray<RkgCountedPtr<T>>& list) {
    stream.WriteUnsignedInteger(list.size);
    for (std::uint32_t i = 0; i < list.size; ++i) {
        WriteOptionalStep(stream, list.data[i].GetPointer());
    }
}

template <class T>
void WriteItemList(RkSerialization& stream, const RkgArray<RkgCountedPtr<T>>& list) {
    stream.WriteUnsignedInteger(list.size);
    for (std::uint32_t i = 0; i < list.size; ++i) {
        WriteOptionalItem(stream, list.data[i].GetPointer());
    }
}

template <class T>
void PrepareStepList(RkSerializationWriteContext& context, const RkgArray<RkgCountedPtr<T>>& list) {
    for (std::uint32_t i = 0; i < list.size; ++i) {
        PrepareOptionalStep(context, list.data[i].GetPointer());
    }
}

template <class T>
void PrepareItemList(RkSerializationWriteContext& context, const RkgArray<RkgCountedPtr<T>>& list) {
    for (std::uint32_t i = 0; i < list.size; ++i) {
        PrepareOptionalItem(context, list.data[i].GetPointer());
    }
}

// A count checked against what the stream can hold (a presence flag takes a
// bit at least), then each entry by readEntry(RkgCountedPtr<T>&) -> 0 or 1.
// The list grows as entries arrive; entries read before a failure stay.
template <class T, class ReadEntry>
std::uint32_t ReadList(RkDeserialization& stream, RkgArray<RkgCountedPtr<T>>& list, ReadEntry readEntry) {
    list.Clear();
    std::uint32_t count = 0;
    if (!ReadCount(stream, 1, count)) {
        return ReportReadFailure(stream);
    }
    for (std::uint32_t i = 0; i < count; ++i) {
        RkgCountedPtr<T> entry;
        const std::uint32_t read = readEntry(entry);
        list.Append(entry);
        if (read == 0) {
            ListElementFailed(stream);
            return ReportReadFailure(stream);
        }
    }
    return 1;
}

// A list of optional members of one kind.
template <class T>
std::uint32_t ReadMemberList(RkDeserialization& stream, CsgMemberFactory factory, std::uint32_t kind,
                             RkgArray<RkgCountedPtr<T>>& list) {
    return ReadList(stream, list,
                    [&](RkgCountedPtr<T>& entry) { return ReadOptionalMember(stream, factory, kind, entry); });
}

}  // namespace palvex::detail
