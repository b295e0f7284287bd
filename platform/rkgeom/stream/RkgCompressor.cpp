/*
 * Turns one block of bytes into one zlib stream and back again. Both directions run zlib over a
 * 16384-byte stack buffer and append what each round produced to the output array. They empty that
 * array at the start and again on failure, so the caller gets a complete result or nothing.
 */
#include "rkgeom/stream/RkgCompressor.h"

#include <zlib.h>

#include <cstring>

namespace {

constexpr std::uint32_t kChunk = 16384;

// Appends through the array's own growth rule.
void Append(RkgArray<std::uint8_t>& out, const std::uint8_t* bytes, std::uint32_t count) {
    if (count == 0) {
        return;
    }
    const std::uint64_t needed = std::uint64_t{out.size} + count;
    if (needed > out.capacity) {
        // Capacity doubles, so many small appends cost few reallocations. The exact need is taken
        // instead when it is larger than the double or when the double passes 32 bits. With 16384
        // bytes held in a full array, 16384 more reserve 32768.
        std::uint64_t grown = std::uint64_t{out.capacity} * 2;
        out.Reserve(static_cast<std::uint32_t>(grown < needed ? needed : (grown > 0xFFFFFFFFu ? needed : grown)));
    }
    std::memcpy(out.data + out.size, bytes, count);
    out.size += count;
}

}  // namespace

bool RkgCompressor::Deflate(const std::uint8_t* bytes, std::uint32_t count, RkgArray<std::uint8_t>& out) const {
    out.SetCapacity(0);
    z_stream z{};
    if (deflateInit(&z, Z_DEFAULT_COMPRESSION) != Z_OK) {
        return false;
    }
    z.next_in = const_cast<Bytef*>(bytes);
    z.avail_in = count;
    std::uint8_t chunk[kChunk];
    int rc = Z_OK;
    while (rc == Z_OK || rc == Z_BUF_ERROR) {
        z.next_out = chunk;
        z.avail_out = kChunk;
        rc = deflate(&z, Z_FINISH);
        Append(out, chunk, kChunk - z.avail_out);
        // No output and no progress: another round would repeat this one for ever.
        if (rc == Z_BUF_ERROR && z.avail_out == kChunk) {
            break;
        }
    }
    deflateEnd(&z);
    if (rc != Z_STREAM_END) {
        out.SetCapacity(0);
        return false;
    }
    return true;
}

bool RkgDecompressor::Inflate(const std::uint8_t* bytes, std::uint32_t count, RkgArray<std::uint8_t>& out) const {
    out.SetCapacity(0);
    z_stream z{};
    if (inflateInit(&z) != Z_OK) {
        return false;
    }
    z.next_in = const_cast<Bytef*>(bytes);
    z.avail_in = count;
    std::uint8_t chunk[kChunk];
    int rc = Z_OK;
    bool fine = true;
    while (rc == Z_OK) {
        z.next_out = chunk;
        z.avail_out = kChunk;
        rc = inflate(&z, Z_NO_FLUSH);
        const std::uint32_t produced = kChunk - z.avail_out;
        // The size is tested before the append, so `out` stays within maxSize. With a limit of
        // 20000, the second full chunk would make 32768 and ends the read.
        if ((rc != Z_OK && rc != Z_STREAM_END) || std::uint64_t{out.size} + produced > maxSize) {
            fine = false;
            break;
        }
        Append(out, chunk, produced);
        if (rc == Z_OK && produced == 0 && z.avail_in == 0) {
            fine = false;  // truncated
            break;
        }
    }
    inflateEnd(&z);
    // One whole stream and nothing after it.
    if (!fine || rc != Z_STREAM_END || z.avail_in != 0) {
        out.SetCapacity(0);
        return false;
    }
    return true;
}
