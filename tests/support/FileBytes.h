#pragma once

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace palvex::test {

// The whole file, or nothing when it cannot be opened.
inline std::vector<std::uint8_t> ReadFileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<std::uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// A PRC file of tests/fixtures/prc.
inline std::vector<std::uint8_t> PrcFixtureBytes(const std::string& name) {
    return ReadFileBytes(std::string(PALVEX_TEST_FIXTURES) + "/prc/" + name);
}

}  // namespace palvex::test
