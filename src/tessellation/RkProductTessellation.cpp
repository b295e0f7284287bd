/*
 * Copies by sharing each result; assigning the record makes its result array shared too.
 */
#include "tessellation/RkProductTessellation.h"

RkProductTessellation::RkProductTessellation(const RkProductTessellation& other)
    : RkMemoryManageableObject(other), results(other.results) {
    record = other.record;
}

RkProductTessellation::~RkProductTessellation() = default;
