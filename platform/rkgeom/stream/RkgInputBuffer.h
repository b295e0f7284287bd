#pragma once
// The byte input of a deserialization: raw bytes outside sections, bits inside;
// each section is one zlib stream (flag 1) or plain bits (flag 0).

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <vector>

#include "rkgeom/core/RkgArray.h"
#include "rkgeom/stream/RkgBitStream.h"
#include "rkgeom/core/RkgDefs.h"
#include "rkgeom/stream/RkgInputSource.h"

// Input statuses.
constexpr std::uint32_t kRkgInputFine = 0;
constexpr std::uint32_t kRkgInputDamaged = 1;
constexpr std::uint32_t kRkgInputMemory = 2;
constexpr std::uint32_t kRkgInputSystem = 3;
constexpr std::uint32_t kRkgInputEnd = 4;
constexpr std::uint32_t kRkgInputDecompression = 5;

// The inflated bytes a read may produce, over all its sections, unless the
// read sets a budget of its own; no real model comes near it.
constexpr std::uint64_t kRkgInflateBudget = std::uint64_t{4} << 30;
// The share of the budget one section may inflate to.
constexpr std::uint64_t kRkgInflateLimit = std::uint64_t{2} << 30;
// How far a count test reads ahead in a zlib section, where the bits left are
// unknown until inflated: a count from the file never buys more buffer.
constexpr std::uint64_t kRkgCountLookAheadBytes = std::uint64_t{64} << 10;

// Receives a copied block; answers the bytes it wrote.
using RkgBlockWriter = std::uint32_t (*)(std::FILE* file, const std::uint8_t* bytes, std::uint32_t count);

class PALVEX_API RkgInputBuffer {
public:
    // size 0: the whole source. Positions are those of the source.
    RkgInputBuffer(RkgInputSource* source, std::uint32_t size, std::uint8_t flag);
    RkgInputBuffer(const RkgInputBuffer&) = delete;
    RkgInputBuffer& operator=(const RkgInputBuffer&) = delete;
    virtual ~RkgInputBuffer();

    // n raw bits (0-32), first read most significant: 1, else 0 with out untouched.
    virtual std::uint32_t ReadBits(std::uint32_t n, std::uint32_t& out);
    virtual bool LegacyCheck() { return false; }
    virtual bool IsCurrentFormat() const { return framing != 0; }
    virtual std::uint32_t LegacySwitch() { return 1; }
    virtual std::uint32_t GetStatus() const { return status; }
    // The status test of every read, without a virtual call.
    bool HasFailed() const noexcept { return status != 0; }
    virtual void SetStatus(std::uint32_t value) { status = value; }
    void SetError(std::uint32_t value) { SetStatus(value); }
    // Nothing is encrypted: kept; -1 for a null or empty key.
    std::int32_t SetKeyText(const RkWChar* key);

    // Places the input at `offset` with the extents of the sections that follow.
    void SetSections(std::uint32_t offset, const std::uint32_t* sizes, std::uint32_t count);
    void SetSections(std::uint32_t offset, const RkgArray<std::uint32_t>& sizes) {
        SetSections(offset, sizes.data, sizes.size);
    }
    // Closes an open section first. mode 0: from the current position, 1: from
    // the end, 2: from the start; 0xFFFFFFFF (no move) outside the input.
    std::uint32_t Seek(std::int64_t offset, std::uint32_t mode);
    // Byte position, a partly read byte counted.
    std::uint32_t Tell();
    // Drops the rest of the open section and moves to its end; the status.
    std::uint32_t EndSection();
    // For a section whose content has been read to its last field: what
    // follows may only be zero padding. A set bit there is damage (status 1,
    // answered 0); the section stays open, so the place is still known. A zlib
    // section is inflated to its end (its checksum then checked too); in a
    // plain section only the bits of the last byte are looked at, since its
    // end may not be known.
    std::uint32_t CheckSectionRest();
    bool IsSectionOpen() const noexcept { return sectionOpen; }
    // Reads an UnsignedInteger bit count N and N bits, and hands `writer` one
    // zlib stream holding N and the bits: 1, or 0 when a read fails or the
    // writer takes less.
    std::uint32_t CopyBlockToFile(std::FILE* file, RkgBlockWriter writer);

    // The bits of the open section, opening one at the current byte; null when
    // nothing can be read.
    palvex::detail::BitReader* SectionBits() { return sectionOpen && status == 0 ? &reader : OpenSection(); }
    // The bits of the open section while the input is fine, else null; opens
    // nothing, for the readers' inline path over bits already buffered.
    palvex::detail::BitReader* OpenSectionBits() noexcept { return sectionOpen && status == 0 ? &reader : nullptr; }
    // Whether `count` raw bytes are left (status 4 when not), checked before a
    // reader allocates for them.
    bool HasBytes(std::uint32_t count);
    // Bytes outside a section; 8-bit groups inside.
    bool ReadRaw(std::uint8_t* target, std::uint32_t count);
    // The inflated bytes the input may produce over all its sections, and
    // the share of them one section may take (capped at the whole). Past
    // either, or for a count that needs more, the read fails with status 1
    // and InflateBudgetSpent() tells why. 0 keeps the default.
    void SetInflateBudget(std::uint64_t total, std::uint64_t perSection);
    std::uint64_t InflateBudget() const noexcept { return inflateBudget; }
    std::uint64_t SectionInflateBudget() const noexcept { return sectionInflateBudget; }
    bool InflateBudgetSpent() const noexcept { return budgetSpent; }
    // The bytes inflated so far, over all sections.
    std::uint64_t InflatedBytes() const noexcept { return inflatedTotal; }
    // Sets `code` unless a status is already set.
    void Fail(std::uint32_t code) {
        if (status == 0) {
            SetStatus(code);
        }
    }
    // Bits left in the open section: exact in a plain section, else what is
    // buffered after reading ahead up to `wanted`.
    std::uint64_t BitsLeft(std::uint64_t wanted);
    // Whether the open section may hold `bits` more: exact in a plain section;
    // in a zlib section only the first kRkgCountLookAheadBytes are looked at,
    // and more than the inflate budget leaves the section fails the read
    // (status 1) at once.
    bool MayHold(std::uint64_t bits);
    std::uint64_t GetSize() const noexcept { return size; }
    // Where reading stands, for reports: the byte the open section starts at
    // and the bits read into its content (inflated in a zlib section); the
    // byte position and 0 outside a section.
    std::uint64_t SectionStartByte() const noexcept { return sectionOpen ? sectionStart : position; }
    std::uint64_t SectionBitsRead() const noexcept { return sectionOpen ? reader.BitsConsumed() : 0; }
    // The most inflated or raw section bytes ever buffered at once (for tests).
    std::uint64_t BufferedHighWater() const noexcept { return reader.HighWater(); }

private:
    class PlainSupply;
    class ZlibSupply;

    palvex::detail::BitReader* OpenSection();
    palvex::detail::BitReader* StartSection();
    // Counts bytes the open zlib section inflated: false (status 1) past the
    // budget.
    bool SpendInflated(std::uint64_t bytes, std::uint64_t sectionBytes);
    // The inflated bits the open zlib section may still hand out.
    std::uint64_t SectionBudgetBitsLeft() const noexcept;

    RkgInputSource* source;
    std::uint64_t size;
    std::uint8_t framing;
    std::uint32_t status = 0;
    std::uint64_t position = 0;
    std::vector<RkWChar> keyText;
    std::vector<std::uint64_t> extentStarts;
    std::vector<std::uint64_t> extentEnds;
    bool sectionOpen = false;
    std::uint64_t sectionStart = 0;
    std::uint64_t sectionEnd = 0;
    bool sectionHasExtent = false;
    std::unique_ptr<PlainSupply> plain;
    std::unique_ptr<ZlibSupply> zlib;
    palvex::detail::BitReader reader;
    std::uint64_t inflateBudget = kRkgInflateBudget;
    std::uint64_t sectionInflateBudget = kRkgInflateLimit;
    std::uint64_t inflatedTotal = 0;
    // What the sections before the open one inflated.
    std::uint64_t inflatedBeforeSection = 0;
    bool budgetSpent = false;
};

using RkgInput = RkgInputBuffer;

namespace palvex::detail {
// The count test for arrays sized from the stream: count x the smallest coded
// size of one element must fit in the bits left in the open section (in a zlib
// section, in the bounded look-ahead; readers then grow as elements arrive).
PALVEX_API std::uint64_t BitsLeftInSection(RkgInputBuffer& input, std::uint64_t wanted = ~std::uint64_t{0});
PALVEX_API bool CountFits(RkgInputBuffer& input, std::uint64_t count, std::uint32_t elementBits);
// The zlib format's checksum of `count` more bytes, continuing `adler` (1
// for none yet), as zlib's adler32 answers it.
PALVEX_API std::uint32_t Adler32(std::uint32_t adler, const std::uint8_t* bytes, std::size_t count) noexcept;
}  // namespace palvex::detail
