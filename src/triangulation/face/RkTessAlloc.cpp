#include "triangulation/face/RkTessAlloc.h"

RkTessAlloc::~RkTessAlloc() = default;
