/*
 * Anchors the search item's defaulted destructor in this one translation unit.
 */
#include "plugins/RkAssemblySearchOptions.h"

RkAssemblySearchItem::~RkAssemblySearchItem() = default;
