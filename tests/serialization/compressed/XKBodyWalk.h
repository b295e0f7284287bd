#pragma once
// The check a test runs on every whole compressed body it writes: the body
// walks by the published layout alone (its own cursor and decoder, never
// the library's readers) to its last base data, the iso counts its header
// gives equal the iso vertices and curves met, and only what the caller
// put after the body, then the section's zero padding, follows.

#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "support/XKPublishedLayoutWalker.h"

namespace xktest {

// `contentBody`: the body starts with its PRC part (base information and
// the bounding-box byte), as from 6300. `marker`: the `markerBits` bits the
// caller wrote after the body, most significant first.
inline xkwalk::WalkCounts ExpectBodyWalksToItsLastBit(const std::vector<std::uint8_t>& bytes, bool contentBody,
                                                      std::uint32_t marker = 0, std::uint32_t markerBits = 0) {
    xkwalk::PublishedLayoutWalker walker(bytes);
    const bool walked = walker.WalkBody(contentBody);
    EXPECT_TRUE(walked) << walker.Error() << "\n" << walker.Trace();
    if (!walked) {
        return walker.Counts();
    }
    // One failure at most for what follows the body.
    const std::uint64_t total = bytes.size() * 8;
    std::uint64_t at = walker.Position();
    const auto bit = [&](std::uint64_t i) { return (bytes[i / 8] >> (7 - i % 8)) & 1u; };
    if (total - at < markerBits) {
        ADD_FAILURE() << "the data end " << total - at << " bits after the body, short of its marker";
        return walker.Counts();
    }
    std::uint32_t after = 0;
    for (std::uint32_t i = 0; i < markerBits; ++i) {
        after = (after << 1) | bit(at++);
    }
    if (after != marker) {
        ADD_FAILURE() << "the marker after the body's last bit is " << after << ", not " << marker;
        return walker.Counts();
    }
    const std::uint64_t padding = total - at;
    while (at < total && bit(at) == 0) {
        ++at;
    }
    EXPECT_TRUE(padding < 8 && at == total)
        << "not only padding follows the body: " << padding << " bits, a 1 at bit " << at;
    return walker.Counts();
}

}  // namespace xktest
