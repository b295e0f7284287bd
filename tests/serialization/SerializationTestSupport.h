#pragma once
// Helpers of the read-core tests: plain-bit streams written with RKGEOM and
// read back through a deserialization bound to a context of a given version.

#include <unistd.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "rkgeom/RkgBitStreamTestSupport.h"
#include "streaming/RkDeserialization.h"
#include "streaming/RkDeserializationContext.h"

// The bytes of one plain-bit section that `write` fills.
inline std::vector<std::uint8_t> PlainBits(const std::function<void(RkgSerialization&)>& write) {
    MemorySerialization out(0, 0);
    write(out);
    out.EndSection();
    return ToVector(out.bytes);
}

// A deserialization over plain bits, bound to a context of `version`.
struct PlainReader {
    explicit PlainReader(std::vector<std::uint8_t> data, std::uint32_t version = 8137)
        : bytes(std::move(data)),
          context(version),
          stream(bytes.data(), static_cast<std::uint32_t>(bytes.size()), 1) {
        stream.SetReadContext(&context);
    }

    std::vector<std::uint8_t> bytes;
    RkDeserializationContext context;
    RkDeserialization stream;
};

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>

#include "streaming/RkPrcHeader.h"

// Little-endian word at a byte position of a file image.
inline std::uint32_t WordAt(const std::vector<std::uint8_t>& bytes, std::size_t at) {
    return std::uint32_t{bytes[at]} | (std::uint32_t{bytes[at + 1]} << 8) | (std::uint32_t{bytes[at + 2]} << 16) |
           (std::uint32_t{bytes[at + 3]} << 24);
}

inline void PutWord(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) {
        bytes[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
    }
}

// The files and folders the tests made in the temporary folder, removed when
// the test program ends: every process has its own names, so nothing else
// would ever remove them.
class TempPathsOfThisRun {
public:
    ~TempPathsOfThisRun() {
        for (const std::string& path : paths) {
            std::error_code ignored;
            std::filesystem::remove_all(path, ignored);
        }
    }
    static void Add(const std::string& path) {
        std::vector<std::string>& held = Each().paths;
        if (std::find(held.begin(), held.end(), path) == held.end()) {
            held.push_back(path);
        }
    }

private:
    static TempPathsOfThisRun& Each() {
        static TempPathsOfThisRun run;
        return run;
    }
    std::vector<std::string> paths;
};

// Writes the bytes to a file of the test's temporary folder; its path.
inline std::string WriteTempFile(const std::string& name, const std::vector<std::uint8_t>& bytes) {
    // The process id keeps test programs that run at once apart: they share
    // the temporary folder.
    const std::string path = ::testing::TempDir() + std::to_string(getpid()) + "-" + name;
    TempPathsOfThisRun::Add(path);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return path;
}

// A current-form file image read through a root context.
struct CurrentReader {
    explicit CurrentReader(std::vector<std::uint8_t> data)
        : bytes(std::move(data)), stream(bytes.data(), static_cast<std::uint32_t>(bytes.size()), 0) {
        stream.SetReadContext(&context);
    }

    std::vector<std::uint8_t> bytes;
    RkDeserializationContext context;
    RkDeserialization stream;
};

// The old-form header fields, written as plain bits.
struct LegacyHeaderFields {
    std::uint32_t Seed = 1234;
    std::uint32_t Version = 6100;
    bool WriteFlag = true;
    bool Compressed = false;
    std::uint32_t CompressionVersion = 0;
    std::uint8_t Flags = 0;
};

inline void WriteLegacyHeader(RkgSerialization& out, const LegacyHeaderFields& f) {
    out.WriteUnsignedInteger(kPrcLegacyMagic);
    out.WriteUnsignedInteger(f.Seed);
    out.WriteUnsignedInteger(f.Version);
    if (f.WriteFlag) {
        out.WriteBoolean(f.Compressed ? 1 : 0);
        if (f.Compressed) {
            out.WriteUnsignedInteger(f.CompressionVersion);
        }
    }
    out.WriteCharacter(f.Flags);
}

#include "base/output/MessageFileScrambler.h"

// A string of an old-form stream: UTF-8 bytes through the seed's scrambler.
inline void WriteScrambled(RkgSerialization& out, std::uint32_t seed, const std::string& text) {
    std::uint8_t table[256];
    BuildScrambleTable(table, static_cast<std::int32_t>(seed));
    std::uint8_t* square = NewEncodeSquare(table, 256);
    std::vector<std::uint8_t> bytes(text.begin(), text.end());
    std::vector<std::uint8_t> scrambled(bytes.size());
    if (!bytes.empty()) {
        ScrambleBlock(bytes.data(), static_cast<int>(bytes.size()), square, 256, scrambled.data());
    }
    FreeGlobalSquare(square);
    out.WriteBoolean(1);
    out.WriteUnsignedInteger(static_cast<std::uint32_t>(scrambled.size()));
    for (std::uint8_t b : scrambled) {
        out.WriteCharacter(b);
    }
}

#include "streaming/WriteClock.h"

// The write clock pinned at 2026-01-01 00:00:00 UTC, and the UUIDs' random
// bits at zero, while it lives: a write repeats byte for byte.
struct PinnedWriteClock {
    static constexpr std::int64_t kSeconds = 1767225600;
    static std::int64_t Seconds() { return kSeconds; }
    static std::uint64_t NoRandom() { return 0; }

    PinnedWriteClock()
        : previous(palvex::detail::SetWriteClock(&Seconds)), previousRandom(palvex::detail::SetWriteRandom(&NoRandom)) {}
    ~PinnedWriteClock() {
        palvex::detail::SetWriteClock(previous);
        palvex::detail::SetWriteRandom(previousRandom);
    }
    PinnedWriteClock(const PinnedWriteClock&) = delete;
    PinnedWriteClock& operator=(const PinnedWriteClock&) = delete;

    palvex::detail::WriteClockFunction previous;
    palvex::detail::WriteRandomFunction previousRandom;
};
