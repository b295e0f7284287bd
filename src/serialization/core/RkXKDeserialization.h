#pragma once
// Reader state of the compressed B-rep streams, one per deserialization. The
// compressed readers keep their state here; until they land it only knows the
// deserialization it belongs to.

#include <cstdint>

#include "rkgeom/core/RkgDefs.h"

class RkDeserialization;

class PALVEX_API RkXKDeserialization {
public:
    RkXKDeserialization() noexcept = default;
    RkXKDeserialization(const RkXKDeserialization&) = delete;
    RkXKDeserialization& operator=(const RkXKDeserialization&) = delete;
    ~RkXKDeserialization();

    void Bind(RkDeserialization* owner) noexcept { deserialization = owner; }
    RkDeserialization* GetDeserialization() const noexcept { return deserialization; }

private:
    RkDeserialization* deserialization = nullptr;
};

// The version of the compressed form being read: process-wide, set by the
// old-form header reader from the stream's compression version.
PALVEX_API void SetXKReadVersion(std::uint32_t version) noexcept;
PALVEX_API std::uint32_t GetXKReadVersion() noexcept;
