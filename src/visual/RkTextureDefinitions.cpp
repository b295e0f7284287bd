/*
 * Defines the destructor out of line; the base table's destructor empties both arrays.
 */
#include "visual/RkTextureDefinitions.h"

RkTextureDefinitions::~RkTextureDefinitions() = default;
