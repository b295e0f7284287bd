#pragma once
// Bit packing of the PRC stream: bits most significant first in a byte. The
// writer and reader here know nothing of values, sections or statuses; the
// output and input buffers put them over sinks and sources.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "rkgeom/core/RkgDefs.h"

namespace palvex::detail {

// Receives the completed bytes of a writer with a drain.
class BitDrain {
public:
    virtual void Drain(const std::uint8_t* bytes, std::size_t count) = 0;

protected:
    ~BitDrain() = default;
};

class PALVEX_API BitWriter {
public:
    // Without a drain the writer keeps every byte; with one it hands them on in
    // chunks of about `chunk` bytes.
    explicit BitWriter(BitDrain* drain = nullptr, std::size_t chunk = 16384) noexcept
        : sink(drain), chunkSize(chunk < 64 ? 64 : chunk) {}

    // The low n bits of v (n at most 32, v below 2^n), most significant first.
    void Put(std::uint32_t v, unsigned n) {
        acc = (acc << n) | v;
        accBits += n;
        if (accBits >= 32) {
            accBits -= 32;
            EmitWord(static_cast<std::uint32_t>(acc >> accBits));
        }
    }

    // The bytes of `words` 32-bit words, each as Put(word, 32) of the four
    // bytes read most significant first: the store's size, the place and the
    // accumulator are held in locals over the words, which byte stores would
    // otherwise have read again after each byte.
    void PutWords(const std::uint8_t* bytes, std::size_t words);

    std::uint64_t BitCount() const noexcept { return (drained + used) * 8 + accBits; }
    // Pads with 0 bits to a byte and hands everything to the drain, if any.
    void PadAndDrain();
    // Appends this writer's bits (no drain of its own) to another writer.
    void CopyTo(BitWriter& target) const;
    // Kept bytes of a writer without a drain; whole only after PadAndDrain.
    const std::uint8_t* Bytes() const noexcept { return store.data(); }
    std::size_t ByteCount() const noexcept { return used; }
    void Reset() noexcept;

private:
    void EmitWord(std::uint32_t word) {
        if (used + 4 > store.size()) {
            MakeRoom();
        }
        std::uint8_t* p = store.data() + used;
        p[0] = static_cast<std::uint8_t>(word >> 24);
        p[1] = static_cast<std::uint8_t>(word >> 16);
        p[2] = static_cast<std::uint8_t>(word >> 8);
        p[3] = static_cast<std::uint8_t>(word);
        used += 4;
    }
    void EmitByte(std::uint8_t byte);
    void MakeRoom();

    std::vector<std::uint8_t> store;
    std::size_t used = 0;
    std::uint64_t drained = 0;
    std::uint64_t acc = 0;
    unsigned accBits = 0;
    BitDrain* sink;
    std::size_t chunkSize;
};

// Supplies the bytes a reader consumes: 0 means no more (end or failure).
class BitSupply {
public:
    virtual std::size_t Supply(std::uint8_t* target, std::size_t capacity) = 0;
    // The reader could not grow its buffer; it reads no further.
    virtual void OutOfMemory() {}

protected:
    ~BitSupply() = default;
};

class PALVEX_API BitReader {
public:
    explicit BitReader(BitSupply* supply = nullptr) noexcept : source(supply) {}

    void Attach(BitSupply* supply) noexcept;
    // The next n bits (n at most 32), first bit most significant; false, with
    // nothing consumed, when fewer are left.
    bool Get(unsigned n, std::uint32_t& out) {
        if (Available() < n && !Ensure(n)) {
            return false;
        }
        out = n == 0 ? 0 : static_cast<std::uint32_t>(Window() >> (64 - n));
        pos += n;
        return true;
    }
    // Up to n bits (n at most 32) without consuming them, zero-filled past the
    // end; `got` says how many are real.
    std::uint32_t Peek(unsigned n, unsigned& got) {
        if (Available() < n) {
            Ensure(n);
        }
        const std::uint64_t left = Available();
        got = left < n ? static_cast<unsigned>(left) : n;
        return n == 0 || buffer.empty() ? 0 : static_cast<std::uint32_t>(Window() >> (64 - n));
    }
    // The 64 bits from `ahead` bits past the current position on, nothing
    // consumed, for a caller that has made sure that the bits it takes from
    // them are buffered: at least 57 of them are real then, and the read
    // stays inside the buffer and its slack.
    std::uint64_t WindowAhead(std::uint64_t ahead) const noexcept { return WindowAt(pos + ahead); }
    void Skip(unsigned n) noexcept { pos += n; }
    // For a decoder that keeps its place in a register through a run of
    // values: the buffered bytes, the bit it stands at and the buffered bits
    // (a 64-bit load from any byte before the last 8 stays in the buffer),
    // and the bit it hands back, at most BufferedBits().
    const std::uint8_t* BufferBytes() const noexcept { return buffer.data(); }
    std::uint64_t BufferBit() const noexcept { return pos; }
    std::uint64_t BufferedBits() const noexcept { return std::uint64_t{end} * 8; }
    void MoveToBufferBit(std::uint64_t at) noexcept { pos = at; }
    std::uint64_t Available() const noexcept { return std::uint64_t{end} * 8 - pos; }
    // Reads ahead until `bits` are buffered or the supply ends.
    bool Ensure(std::uint64_t bits);
    std::uint64_t BitsConsumed() const noexcept { return dropped * 8 + pos; }
    // A place to come back to: while a hold is open, reading ahead keeps every
    // byte from the outermost hold on, so Rewind may return to any mark taken
    // since. Holds nest; each Hold is matched by one Release.
    std::uint64_t Hold() noexcept {
        if (holds++ == 0) {
            holdBit = pos;
        }
        return BitsConsumed();
    }
    void Rewind(std::uint64_t mark) noexcept { pos = mark - dropped * 8; }
    void Release() noexcept {
        if (holds > 0) {
            --holds;
        }
    }
    // The most bytes ever buffered at once, kept across Attach.
    std::size_t HighWater() const noexcept { return highWater; }

private:
    std::uint64_t Window() const noexcept { return WindowAt(pos); }
    // The 64 bits from bit `at` on (at least 57 of them real when `at` is
    // buffered): one load of the eight bytes from its byte, which the slack
    // behind the valid bytes keeps inside the buffer.
    std::uint64_t WindowAt(std::uint64_t at) const noexcept { return BigEndianWord(at >> 3) << (at & 7); }
    // The eight bytes from byte `at`, the first most significant.
    std::uint64_t BigEndianWord(std::uint64_t at) const noexcept {
        std::uint64_t w = 0;
        std::memcpy(&w, buffer.data() + at, sizeof w);
        if constexpr (std::endian::native == std::endian::little) {
            w = __builtin_bswap64(w);
        }
        return w;
    }

    std::vector<std::uint8_t> buffer;  // valid bytes, then 8 zero bytes of slack
    std::size_t end = 0;
    std::uint64_t pos = 0;      // bit position in buffer
    std::uint64_t dropped = 0;  // bytes discarded before buffer[0]
    std::size_t highWater = 0;
    std::uint32_t holds = 0;
    std::uint64_t holdBit = 0;  // bit position in buffer of the outermost hold
    BitSupply* source;
    bool exhausted = false;
};

// The key text both buffers keep (nothing is encrypted): `kept` becomes a copy
// of `key`; -1 for a null or empty key, else 0.
std::int32_t KeepKeyText(const RkWChar* key, std::vector<RkWChar>& kept);

}  // namespace palvex::detail
