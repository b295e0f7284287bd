/*
 * Gives the pool its kind id and a test that falls back to IwObject.
 */
#include "iw/core/IwMemPool.h"

IwMemPool::~IwMemPool() = default;

std::uint32_t IwMemPool::GetTypeId() const { return kTypeId; }

bool IwMemPool::IsKindOf(std::uint32_t typeId) const { return typeId == kTypeId || IwObject::IsKindOf(typeId); }
