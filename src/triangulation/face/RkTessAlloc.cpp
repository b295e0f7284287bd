#include "tessellation/RkTessAlloc.h"

RkTessAlloc::~RkTessAlloc() = default;
