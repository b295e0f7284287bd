#include "topology/RkStepProtectedInMemory.h"

void RkStepOnDisk::SetEntity(const RkgCountedObjectWithType* /*newEntity*/) {}

bool RkStepOnDisk::IsOnDisk() const { return false; }

void RkStepProtectedInMemory::SetEntity(const RkgCountedObjectWithType* /*newEntity*/) {}

bool RkStepProtectedInMemory::IsOnDisk() const { return false; }
