/*
 * Turns typed values into bits and routes them to an output, which is the serialization's own
 * memory buffer until another is set. Each write first obtains a bit writer: the innermost open
 * user-data block if there is one, else the output's section, opened on demand. User-data blocks
 * are collected in memory because their bit count precedes their contents; the outermost one
 * reaches the section when it closes. A nonzero output status stops further value writes, and an
 * optional mirror repeats the values written.
 */
#include "rkgeom/stream/RkgSerialization.h"

#include "rkgeom/stream/RkgStreamVersion.h"
#include "rkgeom/stream/RkgValueCoding.h"

namespace palvex::detail {

// One open or closed user-data block: runs of bits and nested blocks, kept
// apart so that each bit is copied once into the section whatever the depth.
struct UserDataBlock {
    // Exactly one of the two pointers is set: a run of bits or a closed nested block.
    struct Piece {
        std::unique_ptr<BitWriter> bits;
        std::unique_ptr<UserDataBlock> child;
    };
    std::vector<Piece> pieces;
    std::uint64_t total = 0;  // bit count, once closed

    // After a nested block a fresh run is started, so later bits stay behind that block in the
    // piece order.
    BitWriter* Current() {
        if (pieces.empty() || !pieces.back().bits) {
            pieces.push_back({std::make_unique<BitWriter>(), nullptr});
        }
        return pieces.back().bits.get();
    }
    // Relies on each child's total being set already, which holds because a child is closed before
    // it is attached. A child of 5 bits adds 10 bits for its count and 5 for its contents, 15 in
    // all.
    std::uint64_t Measure() const {
        std::uint64_t n = 0;
        for (const Piece& piece : pieces) {
            if (piece.bits) {
                n += piece.bits->BitCount();
            } else {
                n += UnsignedIntegerBits(piece.child->total) + piece.child->total;
            }
        }
        return n;
    }
    void EmitInto(BitWriter& target) const {
        for (const Piece& piece : pieces) {
            if (piece.bits) {
                piece.bits->CopyTo(target);
            } else {
                // The count fits 32 bits because CloseUserData rejects a larger block before
                // attaching it.
                PutUnsignedInteger(target, static_cast<std::uint32_t>(piece.child->total));
                piece.child->EmitInto(target);
            }
        }
    }
    // Has to agree with the bits PutUnsignedInteger produces, or the stored block sizes would be
    // off. Each significant byte costs 9 bits and the end 1: 0 takes 1 bit, 300 needs two bytes
    // and takes 19.
    static std::uint64_t UnsignedIntegerBits(std::uint64_t v) {
        std::uint64_t n = 1;
        for (; v != 0; v >>= 8) {
            n += 9;
        }
        return n;
    }
};

}  // namespace palvex::detail

namespace {

// UTF-16 to UTF-8: pairs as 4-byte sequences, a lone surrogate as 3 bytes.
std::vector<std::uint8_t> ToUtf8(const char16_t* text) {
    std::vector<std::uint8_t> out;
    for (const char16_t* p = text; *p != 0; ++p) {
        std::uint32_t c = *p;
        // Reading p[1] stays within the text, since *p is not the terminator. The pair D83D DE00
        // gives 0x10000 + 0xF400 + 0x200 = 0x1F600, written as F0 9F 98 80.
        if (c >= 0xD800 && c <= 0xDBFF && p[1] >= 0xDC00 && p[1] <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (p[1] - 0xDC00);
            ++p;
        }
        if (c < 0x80) {
            out.push_back(static_cast<std::uint8_t>(c));
        } else if (c < 0x800) {
            out.push_back(static_cast<std::uint8_t>(0xC0 | (c >> 6)));
            out.push_back(static_cast<std::uint8_t>(0x80 | (c & 0x3F)));
        } else if (c < 0x10000) {
            out.push_back(static_cast<std::uint8_t>(0xE0 | (c >> 12)));
            out.push_back(static_cast<std::uint8_t>(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(static_cast<std::uint8_t>(0x80 | (c & 0x3F)));
        } else {
            out.push_back(static_cast<std::uint8_t>(0xF0 | (c >> 18)));
            out.push_back(static_cast<std::uint8_t>(0x80 | ((c >> 12) & 0x3F)));
            out.push_back(static_cast<std::uint8_t>(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(static_cast<std::uint8_t>(0x80 | (c & 0x3F)));
        }
    }
    return out;
}

void PutCharacter(palvex::detail::BitWriter& w, std::uint8_t value) {
    w.Put(value, 8);
}

void PutBoolean(palvex::detail::BitWriter& w, std::uint32_t value) {
    w.Put(value != 0 ? 1u : 0u, 1);
}

}  // namespace

RkgSerialization::RkgSerialization() : ownOutput(std::make_unique<RkgMemoryBuffer>()), output(ownOutput.get()) {}

RkgSerialization::~RkgSerialization() = default;

std::uint32_t RkgSerialization::GetVersion() const {
    return GetPRCVersion();
}

bool RkgSerialization::StreamQuery() const {
    return false;
}

std::uint32_t RkgSerialization::EndSection() {
    if (output == nullptr) {
        return 1;
    }
    // A user-data block still open has not reached the section, so the output is marked corrupted;
    // the section is closed all the same.
    if (!userData.empty()) {
        Fail(kRkgOutputCorrupted);
    }
    return output->EndSection();
}

const char* RkgSerialization::GetOutputKeyText() const {
    return "";
}

void* RkgSerialization::GetCollectedGeometry() const {
    return nullptr;
}

bool RkgSerialization::HasLegacyOption() const {
    return false;
}

bool RkgSerialization::HasItemBlocks() const {
    return false;
}

bool RkgSerialization::IsItemBlockMode() const {
    return false;
}

// The argument is ignored and nothing is recorded.
std::uint32_t RkgSerialization::RegisterTopoItemCategory2(const void*) {
    return 0;
}

std::uint32_t RkgSerialization::RegisterTopoItemCategory1(const void*) {
    return 0;
}

// SerializeSurface, SerializeCurve and WriteBaseData come with the curve
// classes (curves/RkgGeometryStream.cpp).

std::uint32_t RkgSerialization::WriteAnsiString(const char16_t* text) {
    return WriteUtf16(text);
}

std::uint32_t RkgSerialization::WriteString(const char16_t* text) {
    return WriteUtf16(text);
}

std::uint32_t RkgSerialization::WriteWideString(const char16_t* text) {
    return WriteUtf16(text);
}

// Null is a single 0 bit, while an empty text is a 1 bit followed by length 0, so a reader can
// tell them apart. The length counts UTF-8 bytes, not UTF-16 units: U+00E9 is one unit but is
// written with length 2 and the bytes C3 A9.
std::uint32_t RkgSerialization::WriteUtf16(const char16_t* text) {
    if (text == nullptr) {
        return WriteBoolean(0);
    }
    const std::vector<std::uint8_t> bytes = ToUtf8(text);
    WriteBoolean(1);
    WriteUnsignedInteger(static_cast<std::uint32_t>(bytes.size()));
    for (std::uint8_t byte : bytes) {
        WriteCharacter(byte);
    }
    return Done();
}

// The target is borrowed, not owned, and must live as long as it is set. Null returns to the own
// memory buffer.
void RkgSerialization::SetOutput(RkgOutputBuffer* target) {
    output = target != nullptr ? target : ownOutput.get();
}

// Null when the output does not keep its bytes in memory. The pointer is the array's own storage,
// so later writes that grow it may move the data.
const std::uint8_t* RkgSerialization::GetBuffer() const {
    const RkgArray<std::uint8_t>* memory = output != nullptr ? output->GetMemory() : nullptr;
    return memory != nullptr ? memory->data : nullptr;
}

std::uint32_t RkgSerialization::GetBufferSize() const {
    const RkgArray<std::uint8_t>* memory = output != nullptr ? output->GetMemory() : nullptr;
    return memory != nullptr ? memory->size : 0;
}

// Only the first failure is recorded; a status already set is not replaced.
void RkgSerialization::Fail(std::uint32_t code) {
    if (output != nullptr && output->GetStatus() == 0) {
        output->SetStatus(code);
    }
}

palvex::detail::BitWriter* RkgSerialization::OpenBits() {
    if (output == nullptr || output->GetStatus() != 0) {
        return nullptr;
    }
    // An open block takes precedence over the section, even if the section is already open, so
    // nothing can slip in ahead of the block's count.
    if (!userData.empty()) {
        return userData.back()->Current();
    }
    // The framing applies to the next section opened, so it is chosen only while none is open. An
    // output set from outside keeps its own framing.
    if (output == ownOutput.get() && !output->IsSectionOpen()) {
        // The own memory output is zlib from 6300, as its reader expects.
        ownOutput->SetFraming(GetVersion() >= 6300 ? 1 : 0);
    }
    return output->SectionBits();
}

// Shared path of the checked writers: `Put` encodes the value into the current bits, and `repeat`
// is the public writer the mirror is called with. When no bit writer is available the mirror is
// not called either, so it does not receive a value this stream refused.
template <auto Put, class T>
std::uint32_t RkgSerialization::WriteValue(T value,
                                           std::uint32_t (RkgSerialization::*repeat)(T, const char*, std::uint32_t)) {
    palvex::detail::BitWriter* w = Bits();
    if (w == nullptr) {
        return 0;
    }
    Put(*w, value);
    if (mirror != nullptr) {
        (mirror->*repeat)(value, nullptr, 1);
    }
    return Done();
}

std::uint32_t RkgSerialization::CheckedUnsignedInteger(std::uint32_t value) {
    return WriteValue<palvex::detail::PutUnsignedInteger>(value, &RkgSerialization::WriteUnsignedInteger);
}

std::uint32_t RkgSerialization::CheckedInteger(std::int32_t value) {
    return WriteValue<palvex::detail::PutInteger>(value, &RkgSerialization::WriteInteger);
}

std::uint32_t RkgSerialization::CheckedDouble(double value) {
    return WriteValue<palvex::detail::PutDouble>(value, &RkgSerialization::WriteDouble);
}

std::uint32_t RkgSerialization::CheckedCharacter(std::uint8_t value) {
    return WriteValue<PutCharacter>(value, &RkgSerialization::WriteCharacter);
}

std::uint32_t RkgSerialization::CheckedBoolean(std::uint32_t value) {
    return WriteValue<PutBoolean>(value, &RkgSerialization::WriteBoolean);
}

std::uint32_t RkgSerialization::WriteBits(std::uint32_t value, std::uint32_t n, std::uint32_t category) {
    if (n > 32) {
        Fail(kRkgOutputCorrupted);
        return 0;
    }
    palvex::detail::BitWriter* w = Bits();
    if (w == nullptr) {
        return 0;
    }
    if (n > 0) {
        // Keeps the low n bits: 13 (1101) with n = 3 is written as 5 (101). A width of 32 is
        // handled apart because shifting a 32-bit value by 32 is undefined.
        w->Put(n == 32 ? value : value & ((1u << n) - 1), n);
    }
    if (mirror != nullptr) {
        mirror->WriteBits(value, n, category);
    }
    return Done();
}

std::uint32_t RkgSerialization::WriteUncompressedUnsignedInteger(std::uint32_t value, const char*, std::uint32_t) {
    // Low byte first, whatever the machine's byte order: 0x01020304 becomes 04 03 02 01.
    const std::uint8_t bytes[4] = {static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(value >> 8),
                                   static_cast<std::uint8_t>(value >> 16), static_cast<std::uint8_t>(value >> 24)};
    return WriteBytes(4, bytes);
}

std::uint32_t RkgSerialization::WriteBytes(std::uint32_t count, const std::uint8_t* bytes, const char*,
                                           std::uint32_t) {
    if (output == nullptr || output->GetStatus() != 0 || (count != 0 && bytes == nullptr)) {
        Fail(kRkgOutputCorrupted);
        return 0;
    }
    // Raw bytes go straight to the output only when no block or section is open. Otherwise they
    // become 8-bit values in the current bits, which need not start on a byte boundary.
    if (userData.empty() && !output->IsSectionOpen()) {
        output->WriteRaw(bytes, count);
    } else {
        palvex::detail::BitWriter* w = Bits();
        for (std::uint32_t i = 0; w != nullptr && i < count; ++i) {
            w->Put(bytes[i], 8);
        }
    }
    if (mirror != nullptr) {
        mirror->WriteBytes(count, bytes);
    }
    return Done();
}

std::uint64_t RkgSerialization::GetWrittenBitCount() const noexcept {
    return output != nullptr ? output->WrittenBitCount() : 0;
}

// Takes bits from the highest bit of each byte downwards. With a count of 45 that is one 32-bit
// word, one whole byte, then the top 5 bits of bytes[5], obtained by shifting right by 3.
std::uint32_t RkgSerialization::AppendBits(const std::uint8_t* bytes, std::uint64_t count) {
    if (count == 0) {
        return Done();
    }
    if (bytes == nullptr) {
        Fail(kRkgOutputCorrupted);
        return 0;
    }
    std::uint64_t at = 0;
    // While no mirror or user-data block takes the bits, the words go
    // straight into the open section as WriteBits would put them; the first
    // write may be the one that opens it.
    palvex::detail::BitWriter* direct = DirectBits();
    for (; at + 32 <= count; at += 32) {
        if (direct != nullptr) {
            // All remaining whole words go in one call; the loops below are left with at most 31
            // bits.
            const std::uint64_t words = (count - at) / 32;
            direct->PutWords(bytes + at / 8, static_cast<std::size_t>(words));
            at += 32 * words;
            break;
        }
        const std::uint8_t* p = bytes + at / 8;
        const std::uint32_t word = (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) |
                                   (std::uint32_t{p[2]} << 8) | p[3];
        if (WriteBits(word, 32) == 0) {
            return 0;
        }
        // Asked again because the write just made may have opened the section, which allows the
        // direct way for the rest.
        direct = DirectBits();
    }
    for (; at + 8 <= count; at += 8) {
        if (WriteBits(bytes[at / 8], 8) == 0) {
            return 0;
        }
    }
    if (at < count) {
        const auto rest = static_cast<std::uint32_t>(count - at);
        if (WriteBits(static_cast<std::uint32_t>(bytes[at / 8]) >> (8 - rest), rest) == 0) {
            return 0;
        }
    }
    return Done();
}

// Works only on a plain-bit output held in memory, since a zlib section's stored bytes are not the
// bits written. Any open user-data block must be closed first. The call ends this stream's
// section; 0 means the bits were not appended.
std::uint32_t RkgSerialization::AppendWrittenBits(RkgSerialization& target) {
    if (output == nullptr || output->IsCurrentFormat() || output->GetMemory() == nullptr || !userData.empty() ||
        output->GetStatus() != 0) {
        return 0;
    }
    // Taken before the section ends, because closing pads it. After 13 bits the memory holds 2
    // bytes, yet only 13 bits may be passed on.
    const std::uint64_t count = output->WrittenBitCount();
    if (output->EndSection() != 0 || !output->Flush()) {
        return 0;
    }
    const RkgArray<std::uint8_t>* memory = output->GetMemory();
    if (memory == nullptr || std::uint64_t{memory->size} * 8 < count) {
        return 0;
    }
    return target.AppendBits(memory->data, count);
}

void RkgSerialization::OpenUserData() {
    userData.push_back(std::make_unique<palvex::detail::UserDataBlock>());
}

void RkgSerialization::CloseUserData() {
    if (userData.empty()) {
        return;
    }
    std::unique_ptr<palvex::detail::UserDataBlock> block = std::move(userData.back());
    // The block leaves the stack before Bits() is called below; otherwise its count and contents
    // would be directed into the block itself.
    userData.pop_back();
    block->total = block->Measure();
    // The count is written as a 32-bit number, so a larger block is dropped and the output marked
    // corrupted.
    if (block->total > 0xFFFFFFFFull) {
        Fail(kRkgOutputCorrupted);
        return;
    }
    if (!userData.empty()) {
        // A nested block is only handed to its parent, which needs its own total before anything
        // can be written.
        userData.back()->pieces.push_back({nullptr, std::move(block)});
        return;
    }
    palvex::detail::BitWriter* w = Bits();
    if (w == nullptr) {
        return;
    }
    palvex::detail::PutUnsignedInteger(*w, static_cast<std::uint32_t>(block->total));
    block->EmitInto(*w);
}

// Opening and closing are tied to the scope's lifetime, so the block is also closed on an early
// return. The serialization must outlive the scope, and nested scopes end innermost first, as the
// block stack requires.
RkgUserDataScope::RkgUserDataScope(RkgSerialization& serialization) : stream(serialization) {
    stream.OpenUserData();
}

RkgUserDataScope::~RkgUserDataScope() {
    stream.CloseUserData();
}

// Framing 0 makes the sections plain bits. Constructing the object already redirects the
// serialization, which keeps only a pointer to it.
RkgLegacyOutput::RkgLegacyOutput(RkgSerialization& serialization, RkgOutputSink* target)
    : RkgOutputBuffer(target, 65536, 0) {
    serialization.SetOutput(this);
}
