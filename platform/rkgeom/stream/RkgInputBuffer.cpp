/*
 * Serves bits and raw bytes from an input source, one section at a time, where a section is either
 * plain bytes or one zlib stream. Starting a section builds the matching supply and attaches it to
 * the shared bit reader, which pulls bytes from it on demand. Ending one works out where the next
 * begins, detaches the reader and then drops the supply. Failures are kept as a status that later
 * reads test first, and inflated bytes are charged to a budget per section and in total. A bit
 * block can also be copied out, deflated again on its way to a caller's writer.
 */
#include "rkgeom/stream/RkgInputBuffer.h"

#include <zlib.h>

#include <new>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "rkgeom/stream/RkgValueCoding.h"

namespace {
// Answer of Seek for a target it refuses and of Tell for a position beyond 32 bits.
constexpr std::uint32_t kNoPosition = 0xFFFFFFFFu;
constexpr std::size_t kCompressedChunk = 16384;
// The largest prime below 65536, the modulus of Adler-32.
constexpr std::uint32_t kAdlerBase = 65521;
// The most bytes whose sums fit 32 bits before they are reduced (zlib's NMAX).
constexpr std::size_t kAdlerRun = 5552;
}  // namespace

// `a` sums the bytes and `b` sums the values `a` takes after each byte; the result packs `b` above
// `a`. Passing an earlier result as `adler` continues that sum, and 1 starts a new one. The single
// byte 97 from 1 gives a = 98 and b = 98, so 0x00620062.
std::uint32_t palvex::detail::Adler32(std::uint32_t adler, const std::uint8_t* bytes, std::size_t count) noexcept {
    std::uint64_t a = adler & 0xFFFFu;
    std::uint64_t b = adler >> 16;
#if defined(__SSE2__)
    // 16 bytes a step: their sum, and each byte weighted by the sums it
    // enters within the step (16 for the first down to 1); the steps before
    // each add their sums 16 times over.
    const __m128i zero = _mm_setzero_si128();
    const __m128i lowWeights = _mm_setr_epi16(16, 15, 14, 13, 12, 11, 10, 9);
    const __m128i highWeights = _mm_setr_epi16(8, 7, 6, 5, 4, 3, 2, 1);
    while (count >= 16) {
        // At most 347 steps (5552 / 16) run before the lanes are reduced, which keeps each 32-bit
        // lane from overflowing. A count of 100 takes 6 steps and leaves 4 bytes to the loop
        // below.
        const std::size_t steps = (count < kAdlerRun ? count : kAdlerRun) / 16;
        __m128i sums = zero;
        __m128i before = zero;
        __m128i weighted = zero;
        for (std::size_t k = 0; k < steps; ++k) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes));
            // Must come before `sums` takes in this step: `before` collects the sums of earlier
            // steps only, since the current bytes are covered by their weights.
            before = _mm_add_epi32(before, sums);
            sums = _mm_add_epi32(sums, _mm_sad_epu8(v, zero));
            weighted = _mm_add_epi32(weighted, _mm_madd_epi16(_mm_unpacklo_epi8(v, zero), lowWeights));
            weighted = _mm_add_epi32(weighted, _mm_madd_epi16(_mm_unpackhi_epi8(v, zero), highWeights));
            bytes += 16;
        }
        alignas(16) std::uint32_t lanes[3][4];
        _mm_store_si128(reinterpret_cast<__m128i*>(lanes[0]), sums);
        _mm_store_si128(reinterpret_cast<__m128i*>(lanes[1]), before);
        _mm_store_si128(reinterpret_cast<__m128i*>(lanes[2]), weighted);
        std::uint64_t total[3] = {};
        for (int i = 0; i < 3; ++i) {
            total[i] = std::uint64_t{lanes[i][0]} + lanes[i][1] + lanes[i][2] + lanes[i][3];
        }
        // Uses the old `a`, which enters `b` once per byte, so `a` may be updated only afterwards.
        // Sixteen bytes of value 1 from a = 1, b = 0 give b = 16 * 1 + 0 + 136 = 152 and a = 17,
        // as the byte loop would.
        b = (b + 16 * steps * a + 16 * total[1] + total[2]) % kAdlerBase;
        a = (a + total[0]) % kAdlerBase;
        count -= steps * 16;
    }
#endif
    // Takes the tail of fewer than 16 bytes, or the whole input where SSE2 is not compiled in.
    while (count > 0) {
        const std::size_t run = count < kAdlerRun ? count : kAdlerRun;
        for (std::size_t i = 0; i < run; ++i) {
            a += bytes[i];
            b += a;
        }
        a %= kAdlerBase;
        b %= kAdlerBase;
        bytes += run;
        count -= run;
    }
    return static_cast<std::uint32_t>((b << 16) | a);
}

// The bytes of a plain section, straight from the source.
class RkgInputBuffer::PlainSupply final : public palvex::detail::BitSupply {
public:
    PlainSupply(RkgInputBuffer& owner, std::uint64_t from, std::uint64_t to) noexcept
        : input(owner), cursor(from), limit(to) {}
    std::size_t Supply(std::uint8_t* target, std::size_t capacity) override {
        const std::uint64_t left = limit - cursor;
        const std::uint32_t n = static_cast<std::uint32_t>(left < capacity ? left : capacity);
        // The end of the section sets no status here. The reader comes up short, and ReadBits or
        // ReadRaw then reports the end.
        if (n == 0) {
            return 0;
        }
        const std::int64_t got = input.source->ReadAt(cursor, target, n);
        if (got < 0) {
            input.Fail(kRkgInputSystem);
            return 0;
        }
        // Moves by what the source delivered, so a short read is continued by the next call.
        cursor += static_cast<std::uint64_t>(got);
        return static_cast<std::size_t>(got);
    }
    void OutOfMemory() override { input.Fail(kRkgInputMemory); }

private:
    RkgInputBuffer& input;
    std::uint64_t cursor;
    std::uint64_t limit;
};

// The inflated bytes of a zlib section, inflated as the reader asks. zlib
// inflates the raw deflate data; the two header bytes, the checksum and the
// trailer are taken here, in the calls and at the bytes where zlib's own
// zlib-format inflate would take them, with the same verdicts: the checksum
// is summed faster than zlib's own does.
class RkgInputBuffer::ZlibSupply final : public palvex::detail::BitSupply {
public:
    ZlibSupply(RkgInputBuffer& owner, std::uint64_t from, std::uint64_t to) : input(owner), cursor(from), limit(to) {
        // Negative window bits make zlib expect raw deflate data, without header or checksum. A
        // failure is recorded on the input, which StartSection checks once this object is built.
        ready = inflateInit2(&stream, -MAX_WBITS) == Z_OK;
        if (!ready) {
            input.Fail(kRkgInputDecompression);
        }
    }
    ~ZlibSupply() {
        if (ready) {
            inflateEnd(&stream);
        }
    }
    ZlibSupply(const ZlibSupply&) = delete;
    ZlibSupply& operator=(const ZlibSupply&) = delete;

    std::size_t Supply(std::uint8_t* target, std::size_t capacity) override {
        // Zero means no more bytes, be it the proper end or a failure; Ended and the input's
        // status tell them apart.
        if (!ready || ended || input.status != 0) {
            return 0;
        }
        stream.next_out = target;
        stream.avail_out = static_cast<uInt>(capacity);
        // Fills the whole target: a damaged end shows as soon as the bytes
        // before it are asked for, not one call later.
        while (stream.avail_out > 0) {
            // A failed refill returns 0 even if this call has already inflated something: those
            // bytes are given up, and the status explains why.
            if (stream.avail_in == 0 && !Refill()) {
                return 0;
            }
            const int rc = Inflate();
            if (rc == Z_STREAM_END) {
                ended = true;
                // `cursor` lies after the whole chunk fetched, so the unread rest is taken off.
                // With the cursor at 16384 and 100 bytes unread, the stream ended at 16284.
                streamEnd = cursor - stream.avail_in;
                break;
            }
            // Z_BUF_ERROR only says that zlib could not move on with the bytes at hand; the next
            // round refills.
            if (rc != Z_OK && rc != Z_BUF_ERROR) {
                input.Fail(kRkgInputDecompression);
                return 0;
            }
        }
        const std::size_t produced = capacity - stream.avail_out;
        inflated += produced;
        // Charged after inflating, so a section can pass its budget by at most one target's worth
        // before it is stopped, and those bytes are not handed out.
        if (!input.SpendInflated(produced, inflated)) {
            return 0;
        }
        return produced;
    }
    void OutOfMemory() override { input.Fail(kRkgInputMemory); }
    bool Ended() const noexcept { return ended; }
    std::uint64_t StreamEnd() const noexcept { return streamEnd; }

private:
    // Where the zlib format stands: its header, a preset dictionary's
    // identifier (refused once read, as zlib's inflate asks for the
    // dictionary), the deflate data, the checksum after them.
    enum class Part { kHeader, kDictionary, kData, kChecksum };

    // Moves up to `count` - `have` input bytes into `word`, first most
    // significant: whether it holds them all.
    bool TakeBytes(std::uint32_t& word, unsigned& have, unsigned count) noexcept {
        while (have < count && stream.avail_in > 0) {
            word = (word << 8) | *stream.next_in++;
            --stream.avail_in;
            ++have;
        }
        return have == count;
    }

    // As far as the input and the output room allow, like one call of
    // zlib's inflate of the zlib format, with its answers.
    int Inflate() {
        if (part == Part::kHeader) {
            if (!TakeBytes(word, have, 2)) {
                return Z_OK;
            }
            const std::uint32_t method = word >> 8;
            // For the header bytes 0x78 0x9C the word is 30876 = 31 * 996, the low half of 0x78 is
            // 8 (deflate) and 7 + 8 = 15 window bits are within range. Bit 0x20 is clear, so
            // deflate data follows directly.
            if (word % 31 != 0 || (method & 0x0Fu) != Z_DEFLATED || (method >> 4) + 8 > MAX_WBITS) {
                return Z_DATA_ERROR;
            }
            part = (word & 0x20u) != 0 ? Part::kDictionary : Part::kData;
            // The same pair collects the dictionary identifier or the checksum next, so it must
            // start from zero.
            word = 0;
            have = 0;
        }
        if (part == Part::kDictionary) {
            // Z_NEED_DICT is neither of the codes Supply goes on with, so the section fails as
            // undecodable.
            return TakeBytes(word, have, 4) ? Z_NEED_DICT : Z_OK;
        }
        if (part == Part::kData) {
            // inflate moves next_out, so the start is kept to sum exactly the bytes this call
            // produced.
            Bytef* const from = stream.next_out;
            const int rc = inflate(&stream, Z_NO_FLUSH);
            check = palvex::detail::Adler32(check, from, static_cast<std::size_t>(stream.next_out - from));
            if (rc != Z_STREAM_END) {
                return rc;
            }
            part = Part::kChecksum;
        }
        if (!TakeBytes(word, have, 4)) {
            return Z_OK;
        }
        // The trailer stores the checksum most significant byte first, which is how TakeBytes
        // builds `word`.
        return word == check ? Z_STREAM_END : Z_DATA_ERROR;
    }

    // Called only when avail_in is 0, because the chunk is overwritten.
    bool Refill() {
        const std::uint64_t left = limit - cursor;
        const std::uint32_t n = static_cast<std::uint32_t>(left < kCompressedChunk ? left : kCompressedChunk);
        if (n == 0) {
            // The stream did not end within its extent.
            input.Fail(kRkgInputDecompression);
            return false;
        }
        const std::int64_t got = input.source->ReadAt(cursor, chunk, n);
        if (got <= 0) {
            // The section still had bytes to come, so a source that delivers none counts as a cut
            // stream, while a negative answer is a system failure.
            input.Fail(got < 0 ? kRkgInputSystem : kRkgInputDecompression);
            return false;
        }
        cursor += static_cast<std::uint64_t>(got);
        stream.next_in = chunk;
        stream.avail_in = static_cast<uInt>(got);
        return true;
    }

    RkgInputBuffer& input;
    std::uint64_t cursor;
    std::uint64_t limit;
    z_stream stream{};
    bool ready = false;
    bool ended = false;
    Part part = Part::kHeader;
    // The header or checksum bytes taken so far, and how many.
    std::uint32_t word = 0;
    unsigned have = 0;
    // Adler-32 of no bytes is 1.
    std::uint32_t check = 1;
    std::uint64_t streamEnd = 0;
    std::uint64_t inflated = 0;
    std::uint8_t chunk[kCompressedChunk];
};

RkgInputBuffer::RkgInputBuffer(RkgInputSource* from, std::uint32_t length, std::uint8_t flag)
    : source(from), size(0), framing(flag) {
    const std::uint64_t whole = source != nullptr ? source->GetSize() : 0;
    // A length of 0 or beyond the source means the whole source: 500 asked of 300 bytes gives 300.
    // A null source gives size 0.
    size = length == 0 || length > whole ? whole : length;
}

RkgInputBuffer::~RkgInputBuffer() = default;

// Zero selects the default for either value. The section's share is cut to the total, so a total
// of 1000 with 5000 per section allows 1000 for both.
void RkgInputBuffer::SetInflateBudget(std::uint64_t total, std::uint64_t perSection) {
    inflateBudget = total != 0 ? total : kRkgInflateBudget;
    sectionInflateBudget = perSection != 0 ? perSection : kRkgInflateLimit;
    if (sectionInflateBudget > inflateBudget) {
        sectionInflateBudget = inflateBudget;
    }
}

bool RkgInputBuffer::SpendInflated(std::uint64_t bytes, std::uint64_t sectionBytes) {
    inflatedTotal += bytes;
    if (sectionBytes <= sectionInflateBudget && inflatedTotal <= inflateBudget) {
        return true;
    }
    // Tested before Fail, while the status still shows whether something else went wrong earlier;
    // the flag thus marks the budget as the first cause.
    if (status == 0) {
        budgetSpent = true;
    }
    Fail(kRkgInputDamaged);
    return false;
}

// Counts from the total as it stood when the section began, because bytes inflated but still
// unread are already in inflatedTotal. With a total budget of 1000 bytes, 900 spent before and 400
// per section, the share is 100 bytes or 800 bits; after 300 bits read, 500 remain.
std::uint64_t RkgInputBuffer::SectionBudgetBitsLeft() const noexcept {
    const std::uint64_t spentBefore = inflatedBeforeSection < inflateBudget ? inflatedBeforeSection : inflateBudget;
    const std::uint64_t totalLeft = inflateBudget - spentBefore;
    const std::uint64_t share = sectionInflateBudget < totalLeft ? sectionInflateBudget : totalLeft;
    const std::uint64_t consumed = reader.BitsConsumed();
    return consumed < share * 8 ? share * 8 - consumed : 0;
}

std::int32_t RkgInputBuffer::SetKeyText(const RkWChar* key) {
    return palvex::detail::KeepKeyText(key, keyText);
}

palvex::detail::BitReader* RkgInputBuffer::OpenSection() {
    try {
        return StartSection();
    } catch (const std::bad_alloc&) {
        // The reader lets go of its supply first, so it is not left pointing at one freed on the
        // next lines.
        reader.Attach(nullptr);
        plain.reset();
        zlib.reset();
        sectionOpen = false;
        Fail(kRkgInputMemory);
        return nullptr;
    }
}

palvex::detail::BitReader* RkgInputBuffer::StartSection() {
    if (status != 0) {
        return nullptr;
    }
    if (source == nullptr) {
        Fail(kRkgInputDamaged);
        return nullptr;
    }
    sectionStart = position;
    sectionEnd = size;
    sectionHasExtent = false;
    // An extent applies only if it starts exactly at the current position; otherwise the section
    // may run to the end of the input.
    for (std::size_t i = 0; i < extentStarts.size(); ++i) {
        if (extentStarts[i] == position) {
            sectionEnd = extentEnds[i];
            sectionHasExtent = true;
            break;
        }
    }
    // Also keeps the supplies' `limit - cursor` from wrapping around.
    if (sectionEnd > size || sectionStart > sectionEnd) {
        Fail(kRkgInputDamaged);
        return nullptr;
    }
    plain.reset();
    zlib.reset();
    if (framing != 0) {
        inflatedBeforeSection = inflatedTotal;
        zlib = std::make_unique<ZlibSupply>(*this, sectionStart, sectionEnd);
        reader.Attach(zlib.get());
    } else {
        plain = std::make_unique<PlainSupply>(*this, sectionStart, sectionEnd);
        reader.Attach(plain.get());
    }
    // Marked open even if building the supply failed, so that EndSection still clears it away; the
    // caller gets null in that case.
    sectionOpen = true;
    return status == 0 ? &reader : nullptr;
}

std::uint32_t RkgInputBuffer::EndSection() {
    if (!sectionOpen) {
        return status;
    }
    sectionOpen = false;
    // A known extent decides the next position, however little of the section was read.
    if (sectionHasExtent) {
        position = sectionEnd;
    } else if (zlib) {
        std::uint8_t scratch[4096];
        // Without an extent only the stream itself tells where it ends, so the rest is inflated
        // and thrown away. This still counts against the budget and can set a status.
        while (zlib->Supply(scratch, sizeof scratch) != 0) {
        }
        position = zlib->Ended() ? zlib->StreamEnd() : sectionEnd;
    } else {
        // Rounds up to whole bytes: 13 bits read move the position by 2.
        position = sectionStart + (reader.BitsConsumed() + 7) / 8;
    }
    reader.Attach(nullptr);
    plain.reset();
    zlib.reset();
    return status;
}

std::uint32_t RkgInputBuffer::CheckSectionRest() {
    if (!sectionOpen || status != 0) {
        return status == 0 ? 1 : 0;
    }
    // Up to the byte boundary, then what is buffered, then the supply.
    const unsigned partial = static_cast<unsigned>((8 - reader.BitsConsumed() % 8) % 8);
    if (partial != 0) {
        unsigned got = 0;
        const std::uint32_t bits = reader.Peek(partial, got);
        if (bits != 0) {
            Fail(kRkgInputDamaged);
            return 0;
        }
        reader.Skip(got);
    }
    // A plain section is checked only up to the byte boundary, because whatever comes next may
    // belong to the following section.
    if (!zlib) {
        return 1;
    }
    std::uint32_t word = 0;
    // The reader stands on a byte boundary, so words and then bytes empty its buffer exactly. Only
    // then may the supply be called directly, or buffered bytes would be passed over.
    while (reader.Available() >= 32) {
        reader.Get(32, word);
        if (word != 0) {
            Fail(kRkgInputDamaged);
            return 0;
        }
    }
    while (reader.Available() >= 8) {
        reader.Get(8, word);
        if (word != 0) {
            Fail(kRkgInputDamaged);
            return 0;
        }
    }
    std::uint8_t scratch[4096];
    for (std::size_t n = zlib->Supply(scratch, sizeof scratch); n != 0; n = zlib->Supply(scratch, sizeof scratch)) {
        for (std::size_t i = 0; i < n; ++i) {
            if (scratch[i] != 0) {
                Fail(kRkgInputDamaged);
                return 0;
            }
        }
    }
    return status == 0 ? 1 : 0;
}

void RkgInputBuffer::SetSections(std::uint32_t offset, const std::uint32_t* sizes, std::uint32_t count) {
    // Comes first, because ending a section moves `position`, which is set anew right after.
    EndSection();
    position = offset;
    extentStarts.clear();
    extentEnds.clear();
    std::uint64_t at = offset;
    for (std::uint32_t i = 0; i < count && sizes != nullptr; ++i) {
        // The sections lie end to end: offset 100 with sizes 20 and 30 gives 100 to 120 and 120 to
        // 150.
        extentStarts.push_back(at);
        at += sizes[i];
        extentEnds.push_back(at);
    }
}

std::uint32_t RkgInputBuffer::Seek(std::int64_t offset, std::uint32_t mode) {
    EndSection();
    if (mode > 2) {
        return kNoPosition;
    }
    // Mode 0 counts from the current position, 1 from the end and 2 from the start. In an input of
    // 1000 bytes, mode 1 with offset -100 goes to 900.
    const std::int64_t from = mode == 0 ? static_cast<std::int64_t>(position)
                                        : (mode == 1 ? static_cast<std::int64_t>(size) : 0);
    const std::int64_t target = from + offset;
    if (target < 0 || target > static_cast<std::int64_t>(size) || target > 0xFFFFFFFFll) {
        return kNoPosition;
    }
    position = static_cast<std::uint64_t>(target);
    return static_cast<std::uint32_t>(position);
}

std::uint32_t RkgInputBuffer::Tell() {
    std::uint64_t at = position;
    if (sectionOpen) {
        // An inflated position has no counterpart in the source, so a zlib section answers its
        // start.
        at = zlib ? sectionStart : sectionStart + (reader.BitsConsumed() + 7) / 8;
    }
    return at > 0xFFFFFFFFull ? kNoPosition : static_cast<std::uint32_t>(at);
}

std::uint32_t RkgInputBuffer::ReadBits(std::uint32_t n, std::uint32_t& out) {
    if (n > 32) {
        Fail(kRkgInputDamaged);
        return 0;
    }
    palvex::detail::BitReader* r = SectionBits();
    if (r == nullptr) {
        return 0;
    }
    std::uint32_t value = 0;
    if (!r->Get(n, value)) {
        Fail(kRkgInputEnd);
        return 0;
    }
    out = value;
    return 1;
}

bool RkgInputBuffer::HasBytes(std::uint32_t count) {
    if (status != 0) {
        return false;
    }
    const bool enough = sectionOpen ? MayHold(std::uint64_t{count} * 8) : position <= size && count <= size - position;
    if (!enough) {
        Fail(kRkgInputEnd);
    }
    return enough;
}

bool RkgInputBuffer::ReadRaw(std::uint8_t* target, std::uint32_t count) {
    if (status != 0) {
        return false;
    }
    if (sectionOpen) {
        // The bytes need not be aligned in the section. A failure leaves `target` partly filled,
        // so callers that must keep their output read into a buffer of their own.
        for (std::uint32_t i = 0; i < count; ++i) {
            std::uint32_t byte = 0;
            if (!reader.Get(8, byte)) {
                Fail(kRkgInputEnd);
                return false;
            }
            target[i] = static_cast<std::uint8_t>(byte);
        }
        return true;
    }
    if (source == nullptr) {
        Fail(kRkgInputDamaged);
        return false;
    }
    // The position is capped at the size so that the subtraction cannot wrap.
    if (count > size - (position < size ? position : size)) {
        Fail(kRkgInputEnd);
        return false;
    }
    const std::int64_t got = source->ReadAt(position, target, count);
    if (got < 0) {
        Fail(kRkgInputSystem);
        return false;
    }
    if (static_cast<std::uint64_t>(got) < count) {
        Fail(kRkgInputEnd);
        return false;
    }
    position += count;
    return true;
}

std::uint64_t RkgInputBuffer::BitsLeft(std::uint64_t wanted) {
    palvex::detail::BitReader* r = SectionBits();
    if (r == nullptr) {
        return 0;
    }
    if (!zlib) {
        // Exact for a plain section, from its bounds alone. A zlib section can only say what it
        // has buffered, hence the Ensure below, and its answer may be less than what is really
        // left.
        const std::uint64_t sectionBits = (sectionEnd - sectionStart) * 8;
        const std::uint64_t consumed = r->BitsConsumed();
        return consumed < sectionBits ? sectionBits - consumed : 0;
    }
    r->Ensure(wanted);
    return r->Available();
}

bool RkgInputBuffer::MayHold(std::uint64_t bits) {
    if (SectionBits() == nullptr) {
        return false;
    }
    if (zlib && bits > SectionBudgetBitsLeft()) {
        // More than the budget lets the section inflate to: refused before
        // anything is inflated or allocated for it.
        if (status == 0) {
            budgetSpent = true;
        }
        Fail(kRkgInputDamaged);
        return false;
    }
    // For a large request in a zlib section, true means only that the look-ahead was filled.
    // Callers therefore still have to handle running out later.
    const std::uint64_t look = zlib && bits > kRkgCountLookAheadBytes * 8 ? kRkgCountLookAheadBytes * 8 : bits;
    return BitsLeft(look) >= look;
}

namespace {

// Deflates the bits a block writer drains into one zlib stream and hands it
// on to the block writer a chunk at a time: the copy holds a chunk, never
// the block.
class DeflatingDrain final : public palvex::detail::BitDrain {
public:
    DeflatingDrain(std::FILE* target, RkgBlockWriter blockWriter) : file(target), writer(blockWriter) {
        ready = deflateInit(&stream, Z_DEFAULT_COMPRESSION) == Z_OK;
    }
    ~DeflatingDrain() {
        if (ready) {
            deflateEnd(&stream);
        }
    }
    DeflatingDrain(const DeflatingDrain&) = delete;
    DeflatingDrain& operator=(const DeflatingDrain&) = delete;

    void Drain(const std::uint8_t* bytes, std::size_t count) override { Pass(bytes, count, Z_NO_FLUSH); }
    // Ends the stream: true when every byte of it was taken.
    bool Finish() {
        Pass(nullptr, 0, Z_FINISH);
        return ready && fine && ended;
    }

private:
    void Pass(const std::uint8_t* bytes, std::size_t count, int flush) {
        if (!ready || !fine) {
            return;
        }
        stream.next_in = const_cast<Bytef*>(bytes);
        stream.avail_in = static_cast<uInt>(count);
        do {
            // Output continues behind the pending bytes. A full buffer has been handed on by then,
            // so deflate finds room each time; a stream of 70000 bytes goes out as 65536 and then
            // 4464.
            stream.next_out = out + pending;
            stream.avail_out = static_cast<uInt>(sizeof out - pending);
            const int rc = deflate(&stream, flush);
            if (rc == Z_STREAM_ERROR) {
                fine = false;
                return;
            }
            ended = rc == Z_STREAM_END;
            pending = sizeof out - stream.avail_out;
            // A block whose stream fits one chunk reaches the writer whole.
            if ((pending == sizeof out || ended) && !Hand()) {
                return;
            }
        } while (stream.avail_in != 0 || (flush == Z_FINISH && !ended));
    }
    bool Hand() {
        const auto length = static_cast<std::uint32_t>(pending);
        pending = 0;
        // A short write ends the copy: `fine` stays false, and later passes do nothing.
        if (length != 0 && writer(file, out, length) != length) {
            fine = false;
        }
        return fine;
    }

    std::FILE* file;
    RkgBlockWriter writer;
    z_stream stream{};
    bool ready = false;
    bool fine = true;
    bool ended = false;
    std::size_t pending = 0;
    std::uint8_t out[65536];
};

}  // namespace

// The block is a count of bits followed by those bits, and the count is written again in front of
// the copy. After a failure the writer may already have received some chunks.
std::uint32_t RkgInputBuffer::CopyBlockToFile(std::FILE* file, RkgBlockWriter writer) {
    palvex::detail::BitReader* r = SectionBits();
    if (r == nullptr || writer == nullptr) {
        return 0;
    }
    std::uint32_t count = 0;
    const std::uint32_t coded = palvex::detail::GetUnsignedInteger(*r, count);
    if (coded != palvex::detail::kCodingOk) {
        Fail(coded);
        return 0;
    }
    if (!palvex::detail::CountFits(*this, count, 1)) {
        Fail(kRkgInputDamaged);
        return 0;
    }
    // The copy grows with the bits actually read: they go on deflated in
    // chunks as they come.
    const auto drain = std::make_unique<DeflatingDrain>(file, writer);
    // Declared after `drain`, so it is destroyed before the drain it points to.
    palvex::detail::BitWriter block(drain.get(), 65536);
    palvex::detail::PutUnsignedInteger(block, count);
    for (std::uint32_t left = count; left > 0;) {
        // A block of 70 bits is copied as 32, 32 and 6.
        const unsigned n = left < 32 ? left : 32;
        std::uint32_t word = 0;
        if (!r->Get(n, word)) {
            Fail(kRkgInputEnd);
            return 0;
        }
        block.Put(word, n);
        left -= n;
    }
    // The last partial byte must reach the drain before Finish ends the stream.
    block.PadAndDrain();
    return drain->Finish() ? 1 : 0;
}

namespace palvex::detail {

std::uint64_t BitsLeftInSection(RkgInputBuffer& input, std::uint64_t wanted) {
    return input.BitsLeft(wanted);
}

bool CountFits(RkgInputBuffer& input, std::uint64_t count, std::uint32_t elementBits) {
    // The product is formed in 64 bits, so a 32-bit count times a 32-bit element size cannot
    // overflow.
    return input.MayHold(count * elementBits);
}

}  // namespace palvex::detail
