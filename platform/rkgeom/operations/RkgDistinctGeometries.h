#pragma once
// A list of geometry objects reduced to each object once, in the order of
// first appearance, for the passes that change every surface of a set of
// faces exactly once.

#include <cstdint>
#include <unordered_map>

#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/core/RkgGeometryCodes.h"

// out receives each non-null object of the list once, by first appearance;
// indices (when given) receives for every entry of the list the position of
// its object in out (0xFFFFFFFF for a null entry). out and indices are
// emptied first. 0, or 9001 when out is the list itself.
template <class T>
std::int32_t CollectDistinctGeometries(const RkgArray<RkgCountedPtr<T>>& list, RkgArray<RkgCountedPtr<T>>& out,
                                       RkgArray<std::uint32_t>* indices = nullptr) {
    if (&list == &out) {
        return RkgStatusBadArgument;
    }
    out.Clear();
    if (indices != nullptr) {
        indices->Clear();
    }
    std::unordered_map<const T*, std::uint32_t> seen;
    seen.reserve(list.size);
    for (std::uint32_t i = 0; i < list.size; ++i) {
        const T* object = list.data[i].GetPointer();
        std::uint32_t position = 0xFFFFFFFFu;
        if (object != nullptr) {
            const auto found = seen.emplace(object, out.size);
            if (found.second) {
                out.Append(list.data[i]);
            }
            position = found.first->second;
        }
        if (indices != nullptr) {
            indices->Append(position);
        }
    }
    return RkgStatusSuccess;
}
