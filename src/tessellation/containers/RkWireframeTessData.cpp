#include "tessellation/containers/RkWireframeTessData.h"

RkWireframeTessData::~RkWireframeTessData() { startIndices.SetCapacity(0); }

std::uint32_t RkWireframeTessData::GetType() const { return kRkWireframeTessDataType; }

bool RkWireframeTessData::IsOfType(std::uint32_t type) const {
    return type == kRkWireframeTessDataType || RkTessData::IsOfType(type);
}

RkWireframeTessData* RkWireframeTessData::Clone() const { return new RkWireframeTessData(*this); }
