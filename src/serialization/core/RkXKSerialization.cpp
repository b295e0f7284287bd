/*
 * Answers one fixed compressed-form version, 8227, for all writers.
 */
#include "serialization/core/RkXKSerialization.h"

RkXKSerialization::~RkXKSerialization() = default;

std::uint32_t GetXKWriteVersion() noexcept { return 8227; }
