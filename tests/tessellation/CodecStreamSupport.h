#pragma once
// Writes through a fresh PRC serialization and reads the section back.

#include <cstdint>
#include <functional>
#include <vector>

#include "rkgeom/stream/RkgDeserialization.h"
#include "rkgeom/stream/RkgSerialization.h"

namespace palvex::test {

inline std::vector<std::uint8_t> WriteSection(const std::function<void(RkgSerialization&)>& write) {
    RkgSerialization s;
    write(s);
    s.EndSection();
    return std::vector<std::uint8_t>(s.GetBuffer(), s.GetBuffer() + s.GetBufferSize());
}

// A section of the library's own version form (zlib).
struct SectionReader {
    explicit SectionReader(const std::vector<std::uint8_t>& bytes)
        : copy(bytes), in(copy.data(), static_cast<std::uint32_t>(copy.size()), 0) {}
    std::vector<std::uint8_t> copy;
    RkgDeserialization in;
};

}  // namespace palvex::test
