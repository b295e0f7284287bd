#pragma once
// The byte output of a serialization: a raw byte region cut by sections, each
// section either one zlib stream (flag 1) or plain bits (flag 0).

#include <cstdint>
#include <memory>
#include <vector>

#include "rkgeom/core/RkgArray.h"
#include "rkgeom/stream/RkgBitStream.h"
#include "rkgeom/core/RkgDefs.h"
#include "rkgeom/stream/RkgOutputSink.h"

// Output statuses.
constexpr std::uint32_t kRkgOutputFine = 0;
constexpr std::uint32_t kRkgOutputCorrupted = 1;
constexpr std::uint32_t kRkgOutputMemory = 2;
constexpr std::uint32_t kRkgOutputSystem = 3;
constexpr std::uint32_t kRkgOutputCompression = 4;

class PALVEX_API RkgOutputBuffer {
public:
    // `capacity` is how many bytes are held back before they go to the sink.
    RkgOutputBuffer(RkgOutputSink* sink, std::uint32_t capacity = 65536, std::uint8_t flag = 1);
    // Hands its bytes down to another output at that output's position.
    RkgOutputBuffer(RkgOutputBuffer* below, std::uint32_t capacity = 65536, std::uint8_t flag = 1);
    RkgOutputBuffer(const RkgOutputBuffer&) = delete;
    RkgOutputBuffer& operator=(const RkgOutputBuffer&) = delete;
    virtual ~RkgOutputBuffer();

    std::uint32_t GetStatus() const noexcept { return status; }
    // A plain setter; a nonzero status also shows on the output below while its own is 0.
    void SetStatus(std::uint32_t value);
    void SetError(std::uint32_t value) { SetStatus(value); }
    // Nothing is encrypted: the key is kept and the bytes do not change.
    // -1 for a null or empty key, else 0.
    std::int32_t SetKeyText(const RkWChar* key);
    const std::vector<RkWChar>& GetKeyText() const noexcept { return keyText; }
    void LegacySwitch() noexcept {}
    bool IsCurrentFormat() const noexcept { return framing != 0; }
    bool IsReady() const noexcept { return status == 0; }

    // Byte position in the final file or memory; inside a section its start.
    std::uint32_t Tell();
    // mode 0: from the current position, 1: from the end, 2: from the start.
    // The new position, or 0xFFFFFFFF (no move) outside the output or inside a section.
    std::uint32_t Seek(std::int64_t offset, std::uint32_t mode);
    // Hands every held byte to the sink; false with a section open or when bytes were lost.
    bool Flush();
    // Pads and closes the open section; the status. Nothing without one.
    std::uint32_t EndSection();
    // The zlib level (0 to 9, -1 zlib's default, which files are written
    // with) of the sections opened from now on. Private files that are read
    // back at once trade size for speed with it. False for a level zlib does
    // not know (nothing changes).
    bool SetCompressionLevel(int level) noexcept;
    bool IsSectionOpen() const noexcept { return sectionOpen; }
    // Bits handed to this output so far: raw bytes and section bits, the
    // latter before any deflate. Exact to the bit while a section is open.
    std::uint64_t WrittenBitCount() const noexcept;

    // The bits of the open section, opening one at the current byte; null
    // when the output cannot take writes.
    palvex::detail::BitWriter* SectionBits() {
        return sectionOpen && status == 0 ? &bits : OpenSection();
    }
    // Bytes outside a section.
    void WriteRaw(const std::uint8_t* bytes, std::uint32_t count);
    // The sink's bytes when they are held in memory.
    const RkgArray<std::uint8_t>* GetMemory() const;

protected:
    void SetFramingFlag(std::uint8_t flag) noexcept { framing = flag; }

private:
    class SectionDrain;
    struct Deflater;
    class BelowSink;

    palvex::detail::BitWriter* OpenSection();
    void Fail(std::uint32_t code);
    void Emit(const std::uint8_t* bytes, std::size_t count);
    bool WriteDown(const std::uint8_t* bytes, std::size_t count);
    bool HandDown();
    void DrainSection(const std::uint8_t* bytes, std::size_t count, bool finish);

    std::unique_ptr<RkgOutputSink> ownedSink;
    RkgOutputSink* sink;
    RkgOutputBuffer* below;
    std::uint32_t capacity;
    std::uint8_t framing;
    std::uint32_t status = 0;
    std::uint64_t base;
    std::vector<std::uint8_t> pending;
    std::vector<RkWChar> keyText;
    bool sectionOpen = false;
    std::uint64_t sectionStart = 0;
    std::unique_ptr<SectionDrain> drain;
    std::unique_ptr<Deflater> deflater;
    palvex::detail::BitWriter bits;
    int compressionLevel = -1;
};

namespace palvex::detail {
// The array and sink of a memory output, built before the output itself.
struct PALVEX_API MemoryOutputStorage {
    RkgArray<std::uint8_t> bytes;
    RkgMemoryOutputSink memorySink{bytes};
};
}  // namespace palvex::detail

// An output over bytes of its own.
class PALVEX_API RkgMemoryBuffer : private palvex::detail::MemoryOutputStorage, public RkgOutputBuffer {
public:
    explicit RkgMemoryBuffer(std::uint8_t flag = 1) : RkgOutputBuffer(&memorySink, 0, flag) {}
    const std::uint8_t* GetData() const noexcept { return bytes.data; }
    std::uint32_t GetSize() const noexcept { return bytes.size; }
    // Room for `count` bytes at once: a writer that knows its size about
    // spares the copies of growing by steps. The bytes do not change.
    void Reserve(std::uint32_t count) { bytes.Reserve(count); }
    // The framing of the next section.
    void SetFraming(std::uint8_t flag) noexcept { SetFramingFlag(flag); }
};
