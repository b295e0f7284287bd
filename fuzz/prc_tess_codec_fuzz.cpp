// The decoders of the compressed 3D tessellation's codec over arbitrary bytes:
// a word bit stream read from a PRC section, the Huffman decoders over it or
// over raw words, the coded double array and the normal flag bits. A decode
// that succeeds must re-encode to values that decode the same; a failed one
// leaves a status and never reads past its buffer.
#include <cstdint>
#include <vector>

#include "FuzzSupport.h"
#include "tessellation/compression/PrcCodedDoubleArray.h"
#include "tessellation/compression/PrcNormalCoding.h"
#include "tessellation/compression/PrcWordBitStream.h"
#include "tessellation/compression/THuffman.h"

namespace {

template <class T>
void CheckHuffman(const PrcWordBitStream& bits, std::uint8_t b, std::uint8_t isUnsigned) {
    THuffman<T> decoder(b, isUnsigned, bits);
    if (!decoder.Decode()) {
        return;
    }
    PALVEX_FUZZ_CHECK(decoder.values.size <= bits.BitsHeld());
    if (decoder.values.size == 0) {
        return;
    }
    THuffman<T> encoder(b, isUnsigned, decoder.values);
    PALVEX_FUZZ_CHECK(encoder.Encode());
    THuffman<T> again(b, isUnsigned, encoder.bits);
    PALVEX_FUZZ_CHECK(again.Decode());
    PALVEX_FUZZ_CHECK(again.values.size == decoder.values.size);
    for (std::uint32_t i = 0; i < again.values.size; ++i) {
        PALVEX_FUZZ_CHECK(again.values.data[i] == decoder.values.data[i]);
    }
}

void CheckDecoders(const PrcWordBitStream& bits, std::uint8_t selector) {
    const std::uint8_t isUnsigned = (selector >> 7) & 1u;
    if ((selector & 0x40u) != 0) {
        CheckHuffman<short>(bits, static_cast<std::uint8_t>(1 + (selector & 0x0Fu)), isUnsigned);
    } else {
        CheckHuffman<char>(bits, static_cast<std::uint8_t>(1 + (selector & 0x07u)), isUnsigned);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2 || size > (1u << 16)) {
        return 0;
    }
    const std::uint8_t mode = data[0];
    const std::uint8_t selector = data[1];
    const std::uint8_t* rest = data + 2;
    const auto restSize = static_cast<std::uint32_t>(size - 2);

    if ((mode & 3u) == 3u) {
        // A coded double array in a plain section.
        RkgDeserialization in(rest, restSize, 1);
        PrcCodedDoubleArray array;
        if (ReadCodedDoubleArray(array, in) != 0) {
            PALVEX_FUZZ_CHECK(in.GetStatus() != 0);
            PALVEX_FUZZ_CHECK(array.values.size == 0 && array.references.size == 0 && array.quantised.size == 0);
            return 0;
        }
        PALVEX_FUZZ_CHECK(array.quantised.size == array.widths.size);
        // Flag bits over the same bytes: bounded indices never read past them.
        PrcByteBitStream flags;
        for (std::uint32_t i = 0; i < restSize; ++i) {
            flags.bytes.Append(rest[i]);
        }
        flags.lastBits = selector & 7u;
        std::uint32_t index = 0;
        std::uint64_t reads = 0;
        while (ReadBoundedIndex(flags, selector, index) == 0) {
            PALVEX_FUZZ_CHECK(++reads <= 8ull * restSize);
        }
        return 0;
    }
    if ((mode & 1u) == 0) {
        // Raw words; the low five bits of the mode byte give the last word's bits.
        PrcWordBitStream bits;
        for (std::uint32_t i = 0; i + 4 <= restSize; i += 4) {
            bits.words.Append(rest[i] | rest[i + 1] << 8 | rest[i + 2] << 16 | std::uint32_t{rest[i + 3]} << 24);
        }
        bits.lastWordBits = (mode >> 1) & 0x1Fu;
        CheckDecoders(bits, selector);
        return 0;
    }
    // A word bit stream in a plain section, then its decoders.
    RkgDeserialization in(rest, restSize, 1);
    PrcWordBitStream bits;
    if (ReadWordBitStream(bits, in) != 0) {
        PALVEX_FUZZ_CHECK(in.GetStatus() != 0);
        PALVEX_FUZZ_CHECK(bits.words.size == 0);
        return 0;
    }
    PALVEX_FUZZ_CHECK(bits.lastWordBits <= 32);
    CheckDecoders(bits, selector);
    return 0;
}
