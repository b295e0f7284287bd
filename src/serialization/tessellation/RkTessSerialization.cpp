/*
 * Answers that this is a tessellation stream, so SerializePool writes no pool.
 */
#include "serialization/tessellation/RkTessSerialization.h"

RkTessSerialization::~RkTessSerialization() = default;

bool RkTessSerialization::IsTessellationSerialization() const { return true; }
