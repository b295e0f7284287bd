/*
 * The writer gathers bits in a 64-bit accumulator and moves them as whole 32-bit words into a byte
 * store, which is handed to the drain or doubled when full. PadAndDrain has to come last, since up
 * to 31 bits otherwise stay in the accumulator. The reader works the other way round, pulling
 * chunks from its supply into a buffer whose consumed front is discarded when more is needed.
 */
#include "rkgeom/stream/RkgBitStream.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace palvex::detail {

namespace {
constexpr std::size_t kReadChunk = 16384;
// Has to cover the reader's eight-byte load, which may start at the end of the valid bytes.
constexpr std::size_t kSlack = 8;
}  // namespace

void BitWriter::EmitByte(std::uint8_t byte) {
    if (used + 1 > store.size()) {
        MakeRoom();
    }
    store[used++] = byte;
}

// Draining comes first and empties the store, so a writer with a drain keeps its size. Without one
// the store goes 64, 128, 256 and so on.
void BitWriter::MakeRoom() {
    if (sink != nullptr && used > 0) {
        sink->Drain(store.data(), used);
        drained += used;
        used = 0;
    }
    if (store.empty()) {
        store.resize(sink != nullptr ? chunkSize : 64);
    } else if (used + 4 > store.size()) {
        store.resize(store.size() * 2);
    }
}

void BitWriter::PutWords(const std::uint8_t* bytes, std::size_t words) {
    while (words > 0) {
        // Room is made where the word that does not fit would make it.
        if (used + 4 > store.size()) {
            MakeRoom();
        }
        const std::size_t n = std::min(words, (store.size() - used) / 4);
        std::uint8_t* out = store.data() + used;
        std::uint64_t a = acc;
        // Below 32 between words: each word emits 32 bits.
        const unsigned shift = accBits;
        for (std::size_t i = 0; i < n; ++i) {
            std::uint32_t word = 0;
            std::memcpy(&word, bytes + 4 * i, 4);
            if constexpr (std::endian::native == std::endian::little) {
                word = __builtin_bswap32(word);
            }
            a = (a << 32) | word;
            // With 4 bits pending, 0xA, and the word 0x12345678, a ends in 0xA12345678: 0xA1234567
            // is emitted and the low 4 bits, 8, stay pending. The cast drops older bits above.
            std::uint32_t emitted = static_cast<std::uint32_t>(a >> shift);
            if constexpr (std::endian::native == std::endian::little) {
                emitted = __builtin_bswap32(emitted);
            }
            std::memcpy(out + 4 * i, &emitted, 4);
        }
        acc = a;
        used += 4 * n;
        bytes += 4 * n;
        words -= n;
    }
}

void BitWriter::PadAndDrain() {
    while (accBits >= 8) {
        accBits -= 8;
        EmitByte(static_cast<std::uint8_t>(acc >> accBits));
    }
    // With 11 bits pending the loop emits 8, and the last 3 move to the top of a final byte above
    // five 0 bits.
    if (accBits > 0) {
        EmitByte(static_cast<std::uint8_t>(acc << (8 - accBits)));
        accBits = 0;
    }
    if (sink != nullptr && used > 0) {
        sink->Drain(store.data(), used);
        drained += used;
        used = 0;
    }
}

void BitWriter::CopyTo(BitWriter& target) const {
    std::size_t i = 0;
    for (; i + 4 <= used; i += 4) {
        const std::uint8_t* p = store.data() + i;
        target.Put((std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | p[3], 32);
    }
    for (; i < used; ++i) {
        target.Put(store[i], 8);
    }
    if (accBits > 0) {
        // The accumulator still holds bits already emitted above the pending ones; Put does not
        // mask its argument, so they are cut off here.
        target.Put(static_cast<std::uint32_t>(acc & ((std::uint64_t{1} << accBits) - 1)), accBits);
    }
}

void BitWriter::Reset() noexcept {
    used = 0;
    drained = 0;
    acc = 0;
    accBits = 0;
}

void BitReader::Attach(BitSupply* supply) noexcept {
    source = supply;
    end = 0;
    pos = 0;
    dropped = 0;
    exhausted = false;
    holds = 0;
    // Peek can load from the buffer even when nothing was supplied, and must then see zeros
    // instead of the previous supply's bytes.
    if (!buffer.empty()) {
        std::memset(buffer.data(), 0, kSlack);
    }
}

bool BitReader::Ensure(std::uint64_t bits) {
    while (Available() < bits) {
        if (exhausted || source == nullptr) {
            return false;
        }
        // Rounded down to a whole byte: at bit 21 with no hold, 2 bytes go, pos becomes 5 and
        // dropped grows by 2, so BitsConsumed still gives 21.
        const std::size_t keepFrom = static_cast<std::size_t>((holds > 0 ? holdBit : pos) >> 3);
        if (keepFrom > 0) {
            std::memmove(buffer.data(), buffer.data() + keepFrom, end - keepFrom);
            end -= keepFrom;
            dropped += keepFrom;
            pos -= std::uint64_t{keepFrom} * 8;
            if (holds > 0) {
                holdBit -= std::uint64_t{keepFrom} * 8;
            }
        }
        const std::size_t needed = end + kReadChunk + kSlack;
        if (buffer.size() < needed) {
            try {
                buffer.resize(needed > buffer.size() * 2 ? needed : buffer.size() * 2);
            } catch (const std::bad_alloc&) {
                exhausted = true;
                source->OutOfMemory();
                return false;
            }
        }
        const std::size_t got = source->Supply(buffer.data() + end, kReadChunk);
        end += got;
        if (end > highWater) {
            highWater = end;
        }
        // Redone after each supply because the end has moved; these zeros are also what Peek
        // returns past the end.
        std::memset(buffer.data() + end, 0, kSlack);
        // A short supply is not the end; only 0 bytes stops further requests until the next
        // Attach.
        if (got == 0) {
            exhausted = true;
        }
    }
    return true;
}

// The copy has no terminating zero. Since kept is emptied first, a refused key leaves it empty,
// and key must not point into it.
std::int32_t KeepKeyText(const RkWChar* key, std::vector<RkWChar>& kept) {
    kept.clear();
    if (key == nullptr || key[0] == 0) {
        return -1;
    }
    for (const RkWChar* p = key; *p != 0; ++p) {
        kept.push_back(*p);
    }
    return 0;
}

}  // namespace palvex::detail
