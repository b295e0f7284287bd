#pragma once
// A table of markup parts that a file structure stores once and its markups
// refer to by index.

#include <cstdint>
#include <unordered_map>

#include "markup/SharedMarkupPartStreaming.h"
#include "rkgeom/core/RkStrongAssertFailed.h"
#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/stream/RkgDeserialization.h"

namespace palvex::detail {

// Appends an element read for a list of `count`, growing the list by the
// bounded first reservation and then by doubling; false with status 2 when
// memory runs out.
template <class T>
bool AppendReadElement(RkgDeserialization& stream, RkgArray<T>& list, std::uint32_t count, const T& element) {
    return GuardAllocation(stream, [&] {
        if (list.size == list.capacity) {
            list.Reserve(NextListCapacity(list.capacity, count, sizeof(T)));
        }
        list.Append(element);
        return true;
    });
}

}  // namespace palvex::detail

// Identity decides what is in the table (IndexOf, FindOrAdd); `Equal` decides
// which entry a part read in place is replaced by (FindEqual). No operation
// stores null.
template <class Part, bool (*Equal)(const Part& entry, const Part& part)>
class MarkupReferenceTable {
public:
    // The entry, reference added; null outside the table.
    RkgCountedPtr<Part>& GetAt(RkgCountedPtr<Part>& out, std::int32_t index) const {
        out = index >= 0 && static_cast<std::uint32_t>(index) < entries.size ? entries.data[index].GetPointer()
                                                                               : nullptr;
        return out;
    }
    // The first entry that is the same object; -1 for null or none.
    std::int32_t IndexOf(RkgCountedPtr<Part> part) const { return IndexOfObject(part.GetPointer()); }
    // The same over a plain pointer, which takes no reference (a part that
    // no counted pointer holds stays alive). The map beside the entries keeps
    // a save of many parts from searching the table once per part.
    std::int32_t IndexOfObject(const Part* part) const {
        if (part == nullptr) {
            return -1;
        }
        const auto found = positions.find(part);
        return found != positions.end() ? found->second : -1;
    }
    // The first entry equal to the part; -1 when none. A null entry raises
    // RkStrongAssertFailed.
    std::int32_t FindEqual(const Part& part) const {
        for (std::uint32_t i = 0; i < entries.size; ++i) {
            if (Equal(*entries.data[i].Get(), part)) {
                return static_cast<std::int32_t>(i);
            }
        }
        return -1;
    }
    // -1 for null; else its index, appended when absent.
    std::int32_t FindOrAdd(RkgCountedPtr<Part> part) {
        if (part.GetPointer() == nullptr) {
            return -1;
        }
        const std::int32_t found = IndexOf(part);
        if (found >= 0) {
            return found;
        }
        const auto index = static_cast<std::int32_t>(entries.size);
        positions.emplace(part.GetPointer(), index);
        entries.Append(part);
        return index;
    }

    void Clear() noexcept {
        entries.Clear();
        positions.clear();
    }
    std::uint32_t Count() const noexcept { return entries.size; }

    // Count, then each part's record. A null entry raises RkStrongAssertFailed.
    template <class Serialization>
    void Write(Serialization& stream) const {
        stream.WriteUnsignedInteger(entries.size);
        for (std::uint32_t i = 0; i < entries.size; ++i) {
            palvex::detail::WriteSharedMarkupPart(stream, *entries.data[i].Get());
        }
    }
    // Replaces the entries by a count and as many parts; 1, or 0 with the
    // input's status set and the parts read so far kept.
    template <class Deserialization>
    std::uint32_t Read(Deserialization& stream) {
        Clear();
        std::uint32_t count = 0;
        // Every record takes at least one bit.
        if (!palvex::detail::ReadCount(stream, 1, count)) {
            stream.Fail(1);
            return 0;
        }
        for (std::uint32_t i = 0; i < count; ++i) {
            RkgCountedPtr<Part> part;
            const bool read = palvex::detail::GuardAllocation(stream, [&] {
                return palvex::detail::ReadSharedMarkupPart(stream, part) != 0 && part.GetPointer() != nullptr;
            });
            if (!read || !palvex::detail::AppendReadElement(stream, entries, count, part)) {
                stream.Fail(1);
                return 0;
            }
            if (!palvex::detail::GuardAllocation(stream, [&] {
                    positions.emplace(part.GetPointer(), static_cast<std::int32_t>(entries.size - 1));
                    return true;
                })) {
                entries.RemoveAt(entries.size - 1);
                stream.Fail(1);
                return 0;
            }
        }
        return 1;
    }

private:
    RkgArray<RkgCountedPtr<Part>> entries;
    // Each part's first index in `entries`.
    std::unordered_map<const Part*, std::int32_t> positions;
};
