#include "plugins/readers/RkAssemblySearchOptions.h"

RkAssemblySearchItem::~RkAssemblySearchItem() = default;
