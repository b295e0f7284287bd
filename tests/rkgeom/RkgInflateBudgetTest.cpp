// The inflate budget of an input: a small zlib section cannot make a read
// inflate (or allocate) without bound, and copies of counted blocks hold a
// chunk, never the block.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "RkgBitStreamTestSupport.h"
#include "rkgeom/stream/RkgDeserialization.h"
#include "rkgeom/stream/RkgInputBuffer.h"
#include "rkgeom/stream/RkgInputSource.h"
#include "rkgeom/stream/RkgValueCoding.h"
#include "support/CountingAllocator.h"

namespace {

constexpr std::size_t kMiB = std::size_t{1} << 20;

std::vector<std::uint8_t> CountBits(std::uint32_t count) {
    return WrittenBits([&](palvex::detail::BitWriter& w) { palvex::detail::PutUnsignedInteger(w, count); });
}

// A /proc/self/status field in KiB; -1 when it cannot be read.
long StatusKiB(const std::string& field) {
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line)) {
        if (line.compare(0, field.size() + 1, field + ":") == 0) {
            return std::stol(line.substr(field.size() + 1));
        }
    }
    return -1;
}

// Peak resident memory since construction, by the kernel's own mark (reset
// through clear_refs); unknown where the kernel does not allow the reset.
class PeakRss {
public:
    PeakRss() {
        std::ofstream reset("/proc/self/clear_refs");
        reset << "5";
        reset.flush();
        known = static_cast<bool>(reset);
        start = StatusKiB("VmRSS");
    }
    bool Known() const { return known && start >= 0; }
    // KiB above the resident size at construction.
    long RiseKiB() const { return StatusKiB("VmHWM") - start; }

private:
    bool known = false;
    long start = -1;
};

}  // namespace

TEST(RkgInflateBudget, ASectionOfZerosReadAsDoublesFailsAtOnceUnderASmallBudgetAndReadsUnderTheDefault) {
    // 2^26 doubles 1.0, one zero byte each: 64 MiB inflated from about 65 KB.
    const std::uint32_t count = 1u << 26;
    const std::vector<std::uint8_t> bytes = DeflatePrefixAndZeros(CountBits(count), 64 * kMiB);
    ASSERT_LT(bytes.size(), 100 * 1024u);
    {
        RkgDeserialization d(bytes.data(), static_cast<std::uint32_t>(bytes.size()), 0);
        d.GetInput()->SetInflateBudget(16 * kMiB, 0);
        EXPECT_EQ(d.GetInput()->SectionInflateBudget(), 16 * kMiB) << "a share is never more than the whole";
        const PeakRss peak;
        RkgArray<double> list;
        EXPECT_FALSE(palvex::detail::ReadCountedList(d, 2, &RkgDeserialization::ReadDouble, list));
        EXPECT_EQ(d.GetStatus(), kRkgInputDamaged);
        EXPECT_TRUE(d.GetInput()->InflateBudgetSpent());
        EXPECT_EQ(list.size, 0u);
        // Refused at the count: nothing past the count's look-ahead inflated.
        EXPECT_LE(d.GetInput()->InflatedBytes(), kRkgCountLookAheadBytes + 64 * 1024);
        if (peak.Known()) {
            EXPECT_LT(peak.RiseKiB(), 64 * 1024) << "peak RSS rise in KiB";
        }
    }
    {
        RkgDeserialization d(bytes.data(), static_cast<std::uint32_t>(bytes.size()), 0);
        EXPECT_EQ(d.GetInput()->InflateBudget(), kRkgInflateBudget);
        RkgArray<double> list;
        ASSERT_TRUE(palvex::detail::ReadCountedList(d, 2, &RkgDeserialization::ReadDouble, list));
        EXPECT_EQ(d.GetStatus(), 0u);
        EXPECT_FALSE(d.GetInput()->InflateBudgetSpent());
        ASSERT_EQ(list.size, count);
        EXPECT_EQ(list.data[0], 1.0);
        EXPECT_EQ(list.data[count - 1], 1.0);
        EXPECT_GT(d.GetInput()->InflatedBytes(), 16 * kMiB) << "past the small budget";
    }
}

TEST(RkgInflateBudget, ReadsStopWhereTheBudgetOrTheSectionShareRunsOut) {
    // One section of 4 MiB of zeros, read a byte at a time.
    const std::vector<std::uint8_t> bytes = DeflatePrefixAndZeros({}, 4 * kMiB);
    struct Case {
        const char* name;
        std::uint64_t total;
        std::uint64_t share;
        bool whole;
    };
    const Case cases[] = {
        {"default budget", 0, 0, true},
        {"budget of exactly the section", 4 * kMiB, 0, true},
        {"budget one MiB short", 3 * kMiB, 0, false},
        {"share one MiB short", 0, 3 * kMiB, false},
        {"share above a small budget", 2 * kMiB, 8 * kMiB, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RkgMemoryInputSource source(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
        RkgInputBuffer input(&source, 0, 1);
        input.SetInflateBudget(c.total, c.share);
        std::size_t read = 0;
        std::uint32_t byte = 0;
        while (read < 4 * kMiB && input.ReadBits(8, byte) == 1) {
            ++read;
        }
        if (c.whole) {
            EXPECT_EQ(read, 4 * kMiB);
            EXPECT_EQ(input.GetStatus(), 0u);
            continue;
        }
        const std::uint64_t limit = c.total != 0 && (c.share == 0 || c.total < c.share) ? c.total : c.share;
        EXPECT_LE(read, limit);
        EXPECT_GE(read + 64 * 1024, limit) << "reads go on until the budget is spent";
        EXPECT_EQ(input.GetStatus(), kRkgInputDamaged);
        EXPECT_TRUE(input.InflateBudgetSpent());
        EXPECT_EQ(input.ReadBits(8, byte), 0u) << "a spent budget stays spent";
    }
}

TEST(RkgInflateBudget, ABlockCopyHoldsAChunkAndHandsOnTheWholeBlock) {
    // A block of 2^29 bits (64 MiB of zeros).
    const std::uint32_t count = 1u << 29;
    const std::vector<std::uint8_t> bytes = DeflatePrefixAndZeros(CountBits(count), 64 * kMiB + 1);
    RkgDeserialization d(bytes.data(), static_cast<std::uint32_t>(bytes.size()), 0);
    static std::vector<std::uint8_t> received;
    static std::size_t calls = 0;
    received.clear();
    calls = 0;
    std::size_t largest = 0;
    std::uint32_t copied = 0;
    {
        const palvex::test::LargestBlockWatch watch;
        copied = d.GetInput()->CopyBlockToFile(nullptr, [](std::FILE*, const std::uint8_t* b, std::uint32_t n) {
            received.insert(received.end(), b, b + n);
            ++calls;
            return n;
        });
        largest = watch.Largest();
    }
    ASSERT_EQ(copied, 1u);
    EXPECT_LE(largest, kMiB) << "the copy never holds the block";
    EXPECT_GT(calls, 0u);
    // The stream handed on reads back as the count and the block's bits.
    RkgDeserialization block(received.data(), static_cast<std::uint32_t>(received.size()), 0);
    std::uint32_t back = 0;
    ASSERT_EQ(block.ReadUnsignedInteger(back), 1u);
    EXPECT_EQ(back, count);
    std::uint64_t bits = 0;
    std::uint32_t word = 1;
    while (bits < count && block.GetInput()->ReadBits(32, word) == 1 && word == 0) {
        bits += 32;
    }
    EXPECT_EQ(bits, count);
}
