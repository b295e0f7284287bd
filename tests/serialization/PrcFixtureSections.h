#pragma once
// The sections of the PRC fixtures, inflated from their file offsets.

#include <zlib.h>

#include <cstdint>
#include <string>
#include <vector>

#include "rkgeom/RkgBitStreamTestSupport.h"

// The zlib stream that starts at `offset` of the fixture, inflated; empty
// when it does not inflate to its end.
inline std::vector<std::uint8_t> InflatedSection(const std::string& fixture, std::size_t offset) {
    const std::vector<std::uint8_t> file = LoadFixture(fixture);
    if (offset >= file.size()) {
        return {};
    }
    z_stream z{};
    if (inflateInit(&z) != Z_OK) {
        return {};
    }
    z.next_in = const_cast<std::uint8_t*>(file.data() + offset);
    z.avail_in = static_cast<uInt>(file.size() - offset);
    std::vector<std::uint8_t> out;
    std::uint8_t chunk[4096];
    int status = Z_OK;
    while (status == Z_OK) {
        z.next_out = chunk;
        z.avail_out = sizeof(chunk);
        status = inflate(&z, Z_NO_FLUSH);
        out.insert(out.end(), chunk, chunk + (sizeof(chunk) - z.avail_out));
    }
    inflateEnd(&z);
    return status == Z_STREAM_END ? out : std::vector<std::uint8_t>{};
}
