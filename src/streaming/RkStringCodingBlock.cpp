/*
 * Keeps the byte table, texts and work buffers for coding strings, and runs blocks of bytes
 * through a square built from that table. Table has to be filled before either Make method is
 * called, since the square is built from its content at that moment. Scramble and Unscramble use
 * whichever square was made last, and copy the bytes unchanged when there is none. The square is a
 * raw pointer, freed by hand on each rebuild and at destruction.
 */
#include "streaming/RkStringCodingBlock.h"

#include <algorithm>
#include <cstring>

#include "base/output/MessageFileScrambler.h"

RkStringCodingBlock::RkStringCodingBlock() noexcept = default;

RkStringCodingBlock::RkStringCodingBlock(const RkStringCodingBlock& other) { *this = other; }

RkStringCodingBlock& RkStringCodingBlock::operator=(const RkStringCodingBlock& other) {
    if (this == &other) {
        return *this;
    }
    Seed = other.Seed;
    std::copy(std::begin(other.Table), std::end(other.Table), Table);
    std::copy(std::begin(other.SecondText), std::end(other.SecondText), SecondText);
    std::copy(std::begin(other.KeyText), std::end(other.KeyText), KeyText);
    Bytes = other.Bytes;
    Names = other.Names;
    buffer1.reset();
    buffer2.reset();
    bufferSize = 0;
    if (other.bufferSize != 0) {
        Grow(other.bufferSize);
        std::copy(other.buffer1.get(), other.buffer1.get() + bufferSize, buffer1.get());
        std::copy(other.buffer2.get(), other.buffer2.get() + bufferSize, buffer2.get());
    }
    return *this;
}

RkStringCodingBlock::~RkStringCodingBlock() { FreeScrambler(); }

// Both old arrays are freed, so a pointer taken from either getter dies here. After
// GetBuffer1(100), a call of GetBuffer2(200) leaves the first pointer dangling; ask for the larger
// size first when both are in use.
void RkStringCodingBlock::Grow(std::uint32_t n) {
    buffer1 = std::make_unique<std::uint8_t[]>(n);
    buffer2 = std::make_unique<std::uint8_t[]>(n);
    bufferSize = n;
}

std::uint8_t* RkStringCodingBlock::GetBuffer1(std::uint32_t n) {
    if (n > bufferSize) {
        Grow(n);
    }
    return buffer1.get();
}

std::uint8_t* RkStringCodingBlock::GetBuffer2(std::uint32_t n) {
    if (n > bufferSize) {
        Grow(n);
    }
    return buffer2.get();
}

void RkStringCodingBlock::FreeScrambler() noexcept {
    if (scrambler != nullptr) {
        FreeGlobalSquare(scrambler);
        scrambler = nullptr;
    }
}

void RkStringCodingBlock::MakeDecodingScrambler() {
    FreeScrambler();
    scrambler = NewDecodeSquare(Table, static_cast<int>(kTableSize));
}

void RkStringCodingBlock::MakeEncodingScrambler() {
    FreeScrambler();
    scrambler = NewEncodeSquare(Table, static_cast<int>(kTableSize));
}

void RkStringCodingBlock::Scramble(const std::uint8_t* in, std::uint32_t count, std::uint8_t* out) const {
    if (scrambler == nullptr) {
        std::copy(in, in + count, out);
        return;
    }
    ScrambleBlock(in, static_cast<int>(count), scrambler, static_cast<int>(kTableSize), out);
}

void RkStringCodingBlock::Unscramble(const std::uint8_t* in, std::uint32_t count, std::uint8_t* out) const {
    if (scrambler == nullptr) {
        std::copy(in, in + count, out);
        return;
    }
    UnscrambleBlock(in, static_cast<int>(count), scrambler, static_cast<int>(kTableSize), out);
}

std::int32_t RkStringCodingBlock::SetKeyText(const RkString& text) {
    if (text.IsEmpty()) {
        return -1;
    }
    const std::unique_ptr<char[]> narrow(RkStringToNarrow(text));
    // The limit leaves room for the terminator: 255 characters fit, 256 are refused. On a refusal
    // KeyText keeps its former content.
    if (!narrow || std::strlen(narrow.get()) >= kTableSize) {
        return -1;
    }
    std::strcpy(KeyText, narrow.get());
    return 0;
}
