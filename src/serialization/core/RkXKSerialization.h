#pragma once
// Writer state of the compressed B-rep streams, one per serialization. The
// compressed writers keep their state here; until they land it only knows the
// serialization it belongs to and the tolerance they compress to.

#include <cstdint>

#include "rkgeom/core/RkgDefs.h"

class RkSerialization;

class PALVEX_API RkXKSerialization {
public:
    static constexpr double kDefaultTolerance = 0.1;

    RkXKSerialization() noexcept = default;
    RkXKSerialization(const RkXKSerialization&) = delete;
    RkXKSerialization& operator=(const RkXKSerialization&) = delete;
    ~RkXKSerialization();

    void Bind(RkSerialization* owner) noexcept { serialization = owner; }
    RkSerialization* GetSerialization() const noexcept { return serialization; }
    // The settings of `other`; the binding stays.
    void CopySettings(const RkXKSerialization& other) noexcept { Tolerance = other.Tolerance; }

    // In millimetres.
    double Tolerance = kDefaultTolerance;

private:
    RkSerialization* serialization = nullptr;
};

// The version of the compressed form the writers write.
PALVEX_API std::uint32_t GetXKWriteVersion() noexcept;
