#include "iw/core/IwObject.h"

#include <cstdlib>

IwObject::~IwObject() = default;

std::uint32_t IwObject::GetTypeId() const { return kTypeId; }

bool IwObject::IsKindOf(std::uint32_t typeId) const { return typeId == kTypeId; }

void* IwObject::operator new(std::size_t bytes) noexcept { return std::calloc(1, bytes); }

void IwObject::operator delete(void* block) noexcept { std::free(block); }
