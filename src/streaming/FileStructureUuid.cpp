/*
 * Hashes the given bytes with MD5, folds the digest and 64 random bits into two words, and adds
 * the caller's counter and the clock's seconds to fill the four-word identifier.
 */
#include "streaming/FileStructureUuid.h"

#include "streaming/Md5.h"
#include "streaming/WriteClock.h"

std::uint32_t MakeFileStructureUuid(RkUuid& out, const RkgArray<std::uint8_t>& bytes, std::uint32_t counter) {
    Md5Context context;
    Md5Init(context);
    Md5Update(context, bytes.data, bytes.size);
    std::uint8_t digest[16];
    Md5Final(digest, context);
    std::uint32_t words[4];
    for (int i = 0; i < 4; ++i) {
        // Shifts make the result independent of the machine's byte order: digest bytes 01 02 03 04
        // give 0x04030201.
        words[i] = std::uint32_t{digest[4 * i]} | (std::uint32_t{digest[4 * i + 1]} << 8) |
                   (std::uint32_t{digest[4 * i + 2]} << 16) | (std::uint32_t{digest[4 * i + 3]} << 24);
    }
    // The digest alone repeats for equal models saved in one second: random
    // bits keep every file's identifier its own.
    const std::uint64_t salt = palvex::detail::WriteRandomBits();
    out.Words[0] = words[0] ^ words[1] ^ static_cast<std::uint32_t>(salt);
    out.Words[1] = words[2] ^ words[3] ^ static_cast<std::uint32_t>(salt >> 32);
    out.Words[2] = counter;
    out.Words[3] = static_cast<std::uint32_t>(palvex::detail::WriteClockSeconds());
    return 0;
}
