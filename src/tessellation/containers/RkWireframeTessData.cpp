/*
 * Gives the wire record its type id and clone, and drops the starts' storage before the base
 * destructor releases the pool.
 */
#include "tessellation/containers/RkWireframeTessData.h"

RkWireframeTessData::~RkWireframeTessData() { startIndices.SetCapacity(0); }

RKG_DEFINE_KIND(RkWireframeTessData, kRkWireframeTessDataType)

RKG_DEFINE_CLONE(RkWireframeTessData, RkWireframeTessData)
