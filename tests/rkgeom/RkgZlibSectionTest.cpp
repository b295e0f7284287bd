// A zlib section's bytes, statuses and end against zlib's own inflate of the
// zlib format, driven as the reader drives its supply, over whole, cut and
// damaged streams; and the format's checksum against zlib's.
#include <gtest/gtest.h>

#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "rkgeom/stream/RkgDeserialization.h"
#include "rkgeom/stream/RkgInputBuffer.h"

namespace {

constexpr std::size_t kReaderChunk = 16384;
constexpr std::size_t kInputChunk = 16384;

// zlib's inflate of the zlib format over bytes in memory, asked for bytes as
// the reader asks its supply (whole targets, the input in 16 KB chunks): the
// model a section must read as.
class ReferenceSection {
public:
    explicit ReferenceSection(const std::vector<std::uint8_t>& stream) : bytes(stream) {
        ready = inflateInit(&z) == Z_OK;
    }
    ~ReferenceSection() { inflateEnd(&z); }
    ReferenceSection(const ReferenceSection&) = delete;
    ReferenceSection& operator=(const ReferenceSection&) = delete;

    std::size_t Supply(std::uint8_t* target, std::size_t capacity) {
        if (!ready || ended || status != 0) {
            return 0;
        }
        z.next_out = target;
        z.avail_out = static_cast<uInt>(capacity);
        while (z.avail_out > 0) {
            if (z.avail_in == 0) {
                const std::size_t n = std::min(kInputChunk, bytes.size() - cursor);
                if (n == 0) {
                    status = kRkgInputDecompression;
                    return 0;
                }
                z.next_in = const_cast<Bytef*>(bytes.data() + cursor);
                z.avail_in = static_cast<uInt>(n);
                cursor += n;
            }
            const int rc = inflate(&z, Z_NO_FLUSH);
            if (rc == Z_STREAM_END) {
                ended = true;
                streamEnd = cursor - z.avail_in;
                break;
            }
            if (rc != Z_OK && rc != Z_BUF_ERROR) {
                status = kRkgInputDecompression;
                return 0;
            }
        }
        return capacity - z.avail_out;
    }

    std::uint32_t status = 0;
    bool ended = false;
    std::uint64_t streamEnd = 0;

private:
    const std::vector<std::uint8_t>& bytes;
    z_stream z{};
    bool ready = false;
    std::size_t cursor = 0;
};

std::vector<std::uint8_t> Deflated(const std::vector<std::uint8_t>& content, int level) {
    uLongf size = compressBound(static_cast<uLong>(content.size()));
    std::vector<std::uint8_t> out(size);
    EXPECT_EQ(compress2(out.data(), &size, content.data(), static_cast<uLong>(content.size()), level), Z_OK);
    out.resize(size);
    return out;
}

// Content that deflates to a mix of matches and literals.
std::vector<std::uint8_t> Content(std::size_t size, std::mt19937& random) {
    std::vector<std::uint8_t> content(size);
    for (std::size_t i = 0; i < size; ++i) {
        content[i] = (random() % 4 == 0) ? static_cast<std::uint8_t>(random()) : static_cast<std::uint8_t>(i / 7);
    }
    return content;
}

// How many streams the model read to their end, and how many it failed.
struct Verdicts {
    int ended = 0;
    int failed = 0;
};
Verdicts verdicts;

// Reads the section's bytes to its first failure and, afresh, ends it after
// one byte; each against the model.
void ExpectReadsAsZlib(const std::vector<std::uint8_t>& stream, const std::string& name) {
    SCOPED_TRACE(name);
    std::vector<std::uint8_t> expected;
    std::uint32_t expectedStatus = 0;
    {
        ReferenceSection model(stream);
        std::vector<std::uint8_t> target(kReaderChunk);
        for (std::size_t n = model.Supply(target.data(), target.size()); n != 0;
             n = model.Supply(target.data(), target.size())) {
            expected.insert(expected.end(), target.begin(), target.begin() + static_cast<std::ptrdiff_t>(n));
        }
        // Reading past the last byte fails at the end unless the inflate did.
        expectedStatus = model.status != 0 ? model.status : kRkgInputEnd;
        ++(model.status != 0 ? verdicts.failed : verdicts.ended);
    }
    {
        RkgDeserialization in(stream.data(), static_cast<std::uint32_t>(stream.size()), 0);
        std::vector<std::uint8_t> got;
        std::uint32_t byte = 0;
        while (in.GetInput()->ReadBits(8, byte) == 1) {
            got.push_back(static_cast<std::uint8_t>(byte));
        }
        ASSERT_EQ(got.size(), expected.size());
        EXPECT_TRUE(got == expected);
        EXPECT_EQ(in.GetStatus(), expectedStatus);
        EXPECT_EQ(in.GetInput()->InflatedBytes(), expected.size());
    }
    {
        // Ended after one byte: the supply is drained by 4 KB targets and the
        // input stands after the stream's last byte when it ended.
        ReferenceSection model(stream);
        std::vector<std::uint8_t> target(kReaderChunk);
        std::uint64_t first = model.Supply(target.data(), target.size());
        if (first != 0) {
            while (model.Supply(target.data(), 4096) != 0) {
            }
        }
        RkgDeserialization in(stream.data(), static_cast<std::uint32_t>(stream.size()), 0);
        std::uint32_t byte = 0;
        EXPECT_EQ(in.GetInput()->ReadBits(8, byte), first != 0 ? 1u : 0u);
        const std::uint32_t status = in.GetInput()->EndSection();
        if (first != 0) {
            EXPECT_EQ(status, model.status);
            EXPECT_EQ(in.GetInput()->Tell(), model.ended ? model.streamEnd : stream.size());
        } else {
            EXPECT_NE(status, 0u);
        }
    }
}

}  // namespace

TEST(RkgZlibSection, AdlerChecksumMatchesZlibsForEveryLengthStartAndSplit) {
    std::mt19937 random(3232);
    std::vector<std::uint8_t> bytes(40000);
    for (auto& b : bytes) {
        b = static_cast<std::uint8_t>(random());
    }
    // All-0xFF bytes make the largest sums, where a lane or a run would
    // overflow first.
    const std::vector<std::uint8_t> full(40000, 0xFF);
    std::vector<std::size_t> lengths = {0, 1, 15, 16, 17, 31, 32, 5551, 5552, 5553, 5552 * 2 + 16, 39999, 40000};
    for (int i = 0; i < 200; ++i) {
        lengths.push_back(random() % bytes.size());
    }
    const std::vector<std::uint8_t>* const inputs[] = {&bytes, &full};
    for (const auto* data : inputs) {
        for (const std::size_t n : lengths) {
            // Starts: none yet, and sums near the modulus.
            for (const std::uint32_t start : {1u, 0xFFF0FFF0u, 0x0001FFF0u, static_cast<std::uint32_t>(random()) % 65521u}) {
                const std::uint32_t expected =
                    static_cast<std::uint32_t>(adler32(start, data->data(), static_cast<uInt>(n)));
                ASSERT_EQ(palvex::detail::Adler32(start, data->data(), n), expected) << n << " from " << start;
                const std::size_t split = n == 0 ? 0 : random() % n;
                const std::uint32_t first = palvex::detail::Adler32(start, data->data(), split);
                EXPECT_EQ(palvex::detail::Adler32(first, data->data() + split, n - split), expected) << n << " split";
            }
        }
    }
}

TEST(RkgZlibSection, WholeStreamsReadAsZlibReadsThemWithWhatFollowsThem) {
    verdicts = {};
    std::mt19937 random(404);
    // Content ending at, just before and just after the reader's targets;
    // stored blocks whose checksum straddles the input chunks.
    std::vector<std::pair<std::size_t, int>> cases = {{0, 6}, {1, 6}, {100, 6}, {16383, 6}, {16384, 6},
                                                      {16385, 6}, {32768, 6}, {100000, 6}, {100000, 1}};
    for (std::size_t size = 16360; size < 16400; ++size) {
        cases.emplace_back(size, 0);
    }
    for (std::size_t size = 32720; size < 32790; size += 3) {
        cases.emplace_back(size, 0);
    }
    for (const auto& [size, level] : cases) {
        std::vector<std::uint8_t> stream = Deflated(Content(size, random), level);
        for (const std::size_t junk : {0u, 1u, 3u, 9u}) {
            std::vector<std::uint8_t> padded = stream;
            for (std::size_t k = 0; k < junk; ++k) {
                padded.push_back(static_cast<std::uint8_t>(random()));
            }
            ExpectReadsAsZlib(padded, std::to_string(size) + " bytes, level " + std::to_string(level) + ", " +
                                          std::to_string(junk) + " after");
        }
    }
    EXPECT_EQ(verdicts.failed, 0);
    EXPECT_EQ(verdicts.ended, static_cast<int>(cases.size()) * 4);
}

TEST(RkgZlibSection, CutAndDamagedStreamsFailAsZlibFailsThem) {
    verdicts = {};
    std::mt19937 random(505);
    const std::vector<std::uint8_t> small = Deflated(Content(300, random), 6);
    const std::vector<std::uint8_t> stored = Deflated(Content(16384 - 7, random), 0);
    // Cut at every byte: in the header, the data, and the checksum.
    for (const auto* stream : {&small, &stored}) {
        for (std::size_t cut = 0; cut < stream->size(); cut += (stream == &small || cut + 40 > stream->size()) ? 1 : 97) {
            ExpectReadsAsZlib(std::vector<std::uint8_t>(stream->begin(), stream->begin() + static_cast<std::ptrdiff_t>(cut)),
                              "cut at " + std::to_string(cut) + " of " + std::to_string(stream->size()));
        }
    }
    // Every value of each header byte: checks, methods, window sizes, a
    // preset dictionary with and without its identifier's bytes.
    for (int at = 0; at < 2; ++at) {
        for (int value = 0; value < 256; ++value) {
            std::vector<std::uint8_t> damaged = small;
            damaged[static_cast<std::size_t>(at)] = static_cast<std::uint8_t>(value);
            ExpectReadsAsZlib(damaged, "header byte " + std::to_string(at) + " = " + std::to_string(value));
            damaged.resize(4);
            ExpectReadsAsZlib(damaged, "4 bytes, header byte " + std::to_string(at) + " = " + std::to_string(value));
        }
    }
    // Headers that check, of every method and window size, with and without
    // a dictionary, and each of their level bits.
    for (unsigned cmf = 0; cmf < 256; ++cmf) {
        for (unsigned flags = 0; flags < 8; ++flags) {
            unsigned flg = flags << 5;
            flg += 31 - (cmf * 256 + flg) % 31;
            if (flg > 255 || (flg >> 5) != flags) {
                continue;
            }
            std::vector<std::uint8_t> header = small;
            header[0] = static_cast<std::uint8_t>(cmf);
            header[1] = static_cast<std::uint8_t>(flg);
            ExpectReadsAsZlib(header, "header " + std::to_string(cmf) + " " + std::to_string(flg));
        }
    }
    // Each bit of the checksum flipped, then bits anywhere.
    for (const auto* stream : {&small, &stored}) {
        for (std::size_t bit = 0; bit < 32; ++bit) {
            std::vector<std::uint8_t> damaged = *stream;
            damaged[damaged.size() - 4 + bit / 8] ^= static_cast<std::uint8_t>(1u << (bit % 8));
            ExpectReadsAsZlib(damaged, "checksum bit " + std::to_string(bit));
        }
    }
    for (int i = 0; i < 400; ++i) {
        std::vector<std::uint8_t> damaged = small;
        damaged[random() % damaged.size()] ^= static_cast<std::uint8_t>(1u << (random() % 8));
        if (i % 2 == 0) {
            damaged[random() % damaged.size()] = static_cast<std::uint8_t>(random());
        }
        ExpectReadsAsZlib(damaged, "damage " + std::to_string(i));
    }
    // Both verdicts occur: the header bytes that still check (the level
    // bits) read to the end.
    EXPECT_GT(verdicts.failed, 1000);
    EXPECT_GE(verdicts.ended, 4);
}
