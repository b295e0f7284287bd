#pragma once
// The geometry and extra-geometry sections of the PRC fixtures, and the
// framing a section's content sits in.

#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "streaming/RkDeserialization.h"
#include "streaming/RkDeserializationContext.h"
#include "streaming/RkSerialization.h"
#include "support/FileBytes.h"

namespace palvex::test {

struct FixtureSections {
    const char* file;
    std::uint32_t tessellation;
    std::uint32_t geometry;
    std::uint32_t extraGeometry;
    std::uint32_t modelFile;
};

// Section offsets as the fixtures' README gives them.
inline constexpr FixtureSections kFixtureSections[] = {
    {"tess_tetra.prc", 337, 391, 402, 413},         {"brep_analytic.prc", 454, 465, 597, 616},
    {"brep_compressed.prc", 365, 376, 499, 515},   {"assembly_two_parts.prc", 435, 535, 614, 630},
    {"nurbs_wire_points.prc", 415, 426, 558, 576},
};

inline std::vector<std::uint8_t> FixtureBytes(const char* name, std::uint32_t begin, std::uint32_t end) {
    const std::vector<std::uint8_t> all = PrcFixtureBytes(name);
    if (all.size() < end) {
        return {};
    }
    return std::vector<std::uint8_t>(all.begin() + begin, all.begin() + end);
}

// The section's opening: its code, no attributes, the empty name.
inline void WriteSectionOpening(RkgSerialization& out, std::uint32_t code) {
    out.WriteUnsignedInteger(code);
    out.WriteUnsignedInteger(0);
    out.WriteBoolean(1);
}

// A deserialization over one zlib section of a fixture, bound to a context
// of the fixtures' version.
struct SectionReader {
    SectionReader(const char* file, std::uint32_t begin, std::uint32_t end)
        : bytes(FixtureBytes(file, begin, end)),
          context(8137),
          stream(bytes.data(), static_cast<std::uint32_t>(bytes.size()), 0) {
        stream.SetReadContext(&context);
    }

    std::vector<std::uint8_t> bytes;
    RkDeserializationContext context;
    RkDeserialization stream;
};

// Reads what WriteSectionOpening writes; true when it is there.
inline bool ReadSectionOpening(RkgDeserialization& in, std::uint32_t code) {
    std::uint32_t read = 0;
    std::uint32_t attributes = 1;
    std::uint32_t sameName = 0;
    return in.ReadUnsignedInteger(read) == 1 && read == code && in.ReadUnsignedInteger(attributes) == 1 &&
           attributes == 0 && in.ReadBoolean(sameName) == 1 && sameName == 1;
}

// The user data that closes a section: none.
inline bool ReadSectionClosing(RkgDeserialization& in) {
    std::uint32_t userData = 1;
    return in.ReadUnsignedInteger(userData) == 1 && userData == 0;
}

// A section written back against the fixture's inflated one. The fixtures'
// writer adds a zero byte after content that ends on a byte boundary; the
// bits are the same.
inline void ExpectFixtureBits(const std::vector<std::uint8_t>& written, const std::vector<std::uint8_t>& expected) {
    ASSERT_FALSE(expected.empty());
    ASSERT_LE(written.size(), expected.size());
    EXPECT_EQ(written, std::vector<std::uint8_t>(expected.begin(), expected.begin() + written.size()));
    for (std::size_t i = written.size(); i < expected.size(); ++i) {
        EXPECT_EQ(expected[i], 0u);
    }
}

}  // namespace palvex::test
