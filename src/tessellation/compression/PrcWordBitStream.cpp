#include "tessellation/compression/PrcWordBitStream.h"

#include "rkgeom/stream/RkgBitStream.h"
#include "rkgeom/stream/RkgDeserialization.h"
#include "rkgeom/stream/RkgInputBuffer.h"
#include "rkgeom/stream/RkgSerialization.h"

std::int32_t PrcWordBitStream::WriteBit(std::uint32_t bit) {
    if (bit != 0) {
        current |= std::uint32_t{1} << bitPosition;
    }
    if (++bitPosition == 32) {
        words.Append(current);
        current = 0;
        bitPosition = 0;
    }
    return 0;
}

std::int32_t PrcWordBitStream::WriteBits(std::uint32_t value, std::uint32_t n) {
    if (n > 32) {
        return -1;
    }
    if (n == 0) {
        return 0;
    }
    // All n bits at once: the bits above bitPosition of the current word
    // are clear, so they take the value shifted in, and what passes the
    // word's end starts the next one.
    const std::uint64_t field = n == 32 ? value : value & ((std::uint32_t{1} << n) - 1);
    std::uint64_t held = current | (field << bitPosition);
    std::uint32_t position = bitPosition + n;
    if (position >= 32) {
        words.Append(static_cast<std::uint32_t>(held));
        held >>= 32;
        position -= 32;
    }
    current = static_cast<std::uint32_t>(held);
    bitPosition = static_cast<std::uint8_t>(position);
    return 0;
}

std::uint64_t PrcWordBitStream::BitsHeld() const noexcept {
    if (words.size == 0) {
        return 0;
    }
    return std::uint64_t{32} * (words.size - 1) + (lastWordBits > 32 ? 32 : lastWordBits);
}

std::uint64_t PrcWordBitStream::BitsLeft() const noexcept {
    const std::uint64_t consumed =
        bitPosition == 0 ? std::uint64_t{32} * readIndex : std::uint64_t{32} * (readIndex - 1) + bitPosition;
    const std::uint64_t held = BitsHeld();
    return consumed >= held ? 0 : held - consumed;
}

std::int32_t PrcWordBitStream::ReadBit(std::uint32_t& out) {
    // The end test comes first, so a fetch never leaves the stored words.
    if (BitsLeft() == 0) {
        return -1;
    }
    if (bitPosition == 0) {
        current = words.data[readIndex++];
    }
    out = (current >> bitPosition) & 1u;
    if (++bitPosition == 32) {
        bitPosition = 0;
    }
    return 0;
}

std::int32_t PrcWordBitStream::ReadBits(std::uint32_t n, std::uint32_t& out) {
    out = 0;
    if (n > 32) {
        return -1;
    }
    // Bits the buffer holds come a word's share at a time, as ReadBit would
    // give them one by one; only a read the buffer cuts short goes bit by
    // bit, to stop where ReadBit stops.
    if (n <= BitsLeft()) {
        std::uint32_t value = 0;
        for (std::uint32_t got = 0; got < n;) {
            if (bitPosition == 0) {
                current = words.data[readIndex++];
            }
            const std::uint32_t take = n - got < 32u - bitPosition ? n - got : 32u - bitPosition;
            const std::uint32_t chunk =
                take == 32 ? current : (current >> bitPosition) & ((std::uint32_t{1} << take) - 1);
            value |= chunk << got;
            got += take;
            bitPosition = static_cast<std::uint8_t>((bitPosition + take) & 31u);
        }
        out = value;
        return 0;
    }
    for (std::uint32_t i = 0; i < n; ++i) {
        std::uint32_t bit = 0;
        if (ReadBit(bit) != 0) {
            return -1;
        }
        out |= bit << i;
    }
    return 0;
}

std::int32_t PrcWordBitStream::FlushBits() {
    words.Append(current);
    lastWordBits = bitPosition;
    current = 0;
    bitPosition = 0;
    return 0;
}

void PrcWordBitStream::Reset() noexcept {
    words.size = 0;
    current = 0;
    bitPosition = 0;
    lastWordBits = 0;
    readIndex = 0;
}

std::uint32_t WriteWordBitStream(const PrcWordBitStream& buffer, RkgSerialization& stream) {
    stream.WriteUnsignedInteger(buffer.words.size);
    // Each word's bytes least significant first, each byte most significant
    // bit first: the byte-swapped word in one write.
    for (std::uint32_t i = 0; i < buffer.words.size; ++i) {
        const std::uint32_t word = buffer.words.data[i];
        stream.WriteBits((word << 24) | ((word << 8) & 0x00FF0000u) | ((word >> 8) & 0x0000FF00u) | (word >> 24), 32,
                         1);
    }
    return stream.WriteUnsignedInteger(buffer.lastWordBits);
}

std::int32_t ReadWordBitStream(PrcWordBitStream& buffer, RkgDeserialization& stream) {
    buffer.Reset();
    RkgInputBuffer* input = stream.GetInput();
    std::uint32_t count = 0;
    if (input == nullptr || !palvex::detail::ReadCount(stream, 32, count)) {
        return -1;
    }
    const bool grown = palvex::detail::GuardAllocation(stream, [&] {
        for (std::uint32_t i = 0; i < count; ++i) {
            std::uint32_t word = 0;
            // A word the section holds already comes in one read: its four
            // bytes, the first highest, turned low byte first. Nothing is
            // read ahead for it, so a cut stream fails at the byte it did.
            palvex::detail::BitReader* bits = input->OpenSectionBits();
            if (bits != nullptr && bits->Available() >= 32 && bits->Get(32, word)) {
                word = __builtin_bswap32(word);
                if (buffer.words.size == buffer.words.capacity) {
                    buffer.words.Reserve(palvex::detail::NextListCapacity(buffer.words.capacity, count, 4));
                }
                buffer.words.data[buffer.words.size++] = word;
                continue;
            }
            for (std::uint32_t shift = 0; shift < 32; shift += 8) {
                std::uint32_t byte = 0;
                if (input->ReadBits(8, byte) == 0) {
                    input->Fail(1);
                    return false;
                }
                word |= byte << shift;
            }
            if (buffer.words.size == buffer.words.capacity) {
                buffer.words.Reserve(palvex::detail::NextListCapacity(buffer.words.capacity, count, 4));
            }
            buffer.words.Append(word);
        }
        return true;
    });
    if (!grown) {
        buffer.Reset();
        return -1;
    }
    if (count == 0) {
        return 0;
    }
    std::uint32_t last = 0;
    if (stream.ReadUnsignedInteger(last) == 0) {
        buffer.Reset();
        return -1;
    }
    // A flush records 0..31 valid bits; more names bits that were never written.
    if (last > 32) {
        input->Fail(1);
        buffer.Reset();
        return -1;
    }
    buffer.lastWordBits = last;
    return 0;
}
