#pragma once
// What the annotation and view serializers share: where a referenced entity
// is located in the write, the reference read that lets "no entity" through,
// list growth bounded by what arrives, and the subclass mark a set carries
// from its PRC read to its factory.

#include <cstdint>
#include <functional>

#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/core/RkgDefs.h"
#include "rkgeom/stream/RkgDeserialization.h"
#include "streaming/RkDeserializationContext.h"
#include "streaming/RkSerializationWriteContext.h"

class RkDeserialization;
class RkPRCAllBase;
class RkRow;
class RkSerialization;
class RkgObjectWithAdditionalData;

namespace palvex::detail {

// The additional-data key under which a set read in PRC keeps the type id
// of the subclass it was written as.
constexpr std::uint32_t kAnnotationSubclassKey = 110;

// Marks the output failed unless a status is set: a record that cannot be
// written whole.
void FailAnnotationWrite(RkSerialization& stream);
// Where another file structure finds the entity; the default reference
// (index -1) for null, outside a write, or for an entity located nowhere.
RkReferenceUniqueIdentifier LocateEntity(RkSerialization& stream, RkPRCAllBase* entity);
// The references of the entities that the write locates, in order; the
// others are left out.
template <class T>
void LocateEntities(RkSerialization& stream, const RkgArray<RkgCountedPtr<T>>& entities,
                    RkgArray<RkReferenceUniqueIdentifier>& located) {
    for (std::uint32_t i = 0; i < entities.size; ++i) {
        const RkReferenceUniqueIdentifier reference = LocateEntity(stream, entities.data[i].GetPointer());
        if (reference.Index >= 0) {
            located.Append(reference);
        }
    }
}
// An entity reference as RkReferenceUniqueIdentifier::Write wrote it, or a
// foreign entity, passed over. The default reference (a negative index) and
// a foreign entity give null and 1; a reference the read context cannot
// resolve fails with the stream marked damaged.
std::uint32_t ReadOptionalReference(RkDeserialization& stream, RkPRCAllBase*& out);
// Appends to a list that grows by blocks as entries arrive, never by the
// count read alone. False with status 2 when memory runs out.
template <class T>
bool AppendChild(RkgDeserialization& stream, RkgArray<T>& list, std::uint32_t count, const T& entry) {
    if (list.size == list.capacity && !GuardAllocation(stream, [&] {
            list.Reserve(NextListCapacity(list.capacity, count < list.size + 1 ? list.size + 1 : count, sizeof(T)));
            return true;
        })) {
        return false;
    }
    list.Append(entry);
    return true;
}
// A checked count, then that many entity references without owner, each
// result handed to `use`; an empty result (a foreign entity passed over)
// fails only with `emptyFails`. 1, or 0 with a status set.
std::uint32_t ReadReferenceList(RkDeserialization& stream, bool emptyFails,
                                const std::function<bool(RkPRCAllBase& target)>& use);
void SetSubclassTypeId(RkgObjectWithAdditionalData& set, std::uint32_t type);
// The type id kept by SetSubclassTypeId; false without one.
bool GetSubclassTypeId(const RkgObjectWithAdditionalData& set, std::uint32_t& type);
// A checked count, then each row by ReadGdtRow, appended. 1, or 0 with the
// stream marked damaged.
std::uint32_t ReadRows(RkDeserialization& stream, RkgArray<RkgCountedPtr<RkRow>>& rows);
// The count, then each row's own form; a null row fails the write.
void WriteRows(RkSerialization& stream, const RkgArray<RkgCountedPtr<RkRow>>& rows);

}  // namespace palvex::detail
