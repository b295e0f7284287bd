#pragma once
// The bytes that open a PRC stream: the 43-byte current form ("PRC", two
// versions, two UUIDs) from version 6300, and the old form below it (magic,
// seed, version, compression version, flag byte) with the string scramble
// table its seed builds.

#include <cstdint>

#include "rkgeom/core/RkgDefs.h"
#include "streaming/RkStringCodingBlock.h"

class RkDeserialization;
class RkSerialization;

constexpr std::uint32_t kPrcLegacyMagic = 9121966;
// Stored old-form versions from this one on carry this offset.
constexpr std::uint32_t kPrcLegacyVersionOffset = 310000000;

// The prefix the fast check reads for each form.
PALVEX_API std::uint32_t GetPrcHeaderSize();
PALVEX_API std::uint32_t GetLegacyHeaderSize();
// The base arrangement rotated left by the seed's signed remainder modulo 256
// (a negative remainder leaves it as it is).
PALVEX_API void BuildScrambleTable(std::uint8_t* table, std::int32_t seed);

// "PRC", the two versions and the file structure's two UUIDs of the write
// context, least significant byte first; the fourth structure UUID word
// becomes the block's seed. The byte count, 43 (0 without a write context).
PALVEX_API std::uint32_t WritePrcHeaderBytes(RkStringCodingBlock& block, RkSerialization& stream);
// The old form, below 6300 only: seeded by the write clock, which then builds
// the block's table and encoding scrambler. 1 or 0.
PALVEX_API std::uint32_t WriteLegacyHeader(RkStringCodingBlock& block, RkSerialization& stream);
// What an old-form stream starts with.
PALVEX_API void WriteStreamPreamble(RkSerialization& stream);

// The 27-byte prefix; refusals go to the attached load record (-1006 damage,
// -1007 a minimal version for read above the library's). 1 or 0.
PALVEX_API std::uint32_t ReadPrcHeaderBytes(RkStringCodingBlock& block, RkDeserialization& stream);
// The prefix and the application UUID; settles the read context's
// user-data-opaque flag and file-structure position.
PALVEX_API std::uint32_t ReadPrcHeaderWithApplication(RkStringCodingBlock& block, RkDeserialization& stream);
// The old form; 1 or 0, no status set here.
PALVEX_API std::uint32_t ReadLegacyHeader(RkStringCodingBlock& block, RkDeserialization& stream);
// The form the input was opened for; a failure sets status 1.
PALVEX_API std::uint32_t ReadAnyPrcHeader(RkStringCodingBlock& block, RkDeserialization& stream);
// What the PRC header reader runs first.
PALVEX_API std::int32_t ReadStreamPreamble(RkDeserialization& stream);
inline std::int32_t ReadPrcHeaderPrefix(RkDeserialization& stream) { return ReadStreamPreamble(stream); }
inline std::uint32_t ReadPrcFileHeader(RkStringCodingBlock& block, RkDeserialization& stream) {
    return ReadPrcHeaderBytes(block, stream);
}
