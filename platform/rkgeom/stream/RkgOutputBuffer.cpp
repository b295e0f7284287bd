/*
 * Turns raw bytes and section bits into one ordered byte stream for a sink. Raw bytes outside a
 * section go straight to Emit; section bits pass from the bit writer through SectionDrain to
 * DrainSection, which deflates them when framing is nonzero and then calls Emit too. Emit holds
 * bytes in pending until capacity is reached, so the current position is the sink's plus the held
 * bytes. Seek and Flush refuse to work until EndSection has closed the section, and a nonzero
 * status stops further output.
 */
#include "rkgeom/stream/RkgOutputBuffer.h"

#include <zlib.h>

#include <cstring>

namespace {
constexpr std::size_t kDeflateChunk = 16384;
constexpr std::uint32_t kNoPosition = 0xFFFFFFFFu;
}  // namespace

// Writes raw bytes through another output.
class RkgOutputBuffer::BelowSink : public RkgOutputSink {
public:
    explicit BelowSink(RkgOutputBuffer& target) noexcept : out(target) {}
    // WriteRaw answers nothing, so the lower output's status tells whether the bytes went through.
    // If that output has a section open, they become bits of it.
    bool Write(const std::uint8_t* data, std::uint32_t count) override {
        out.WriteRaw(data, count);
        return out.GetStatus() == 0;
    }
    std::uint64_t Tell() const override { return out.Tell(); }
    std::uint64_t GetSize() const override {
        if (out.sink == nullptr) {
            return 0;
        }
        // Bytes the lower output still holds count as well. With a sink size of 100, position 100
        // and 20 held give 120, while position 40 and 20 held leave it at 100.
        const std::uint64_t reached = out.sink->Tell() + out.pending.size();
        return out.sink->GetSize() > reached ? out.sink->GetSize() : reached;
    }
    bool SeekTo(std::uint64_t target) override {
        return out.Seek(static_cast<std::int64_t>(target), 2) != kNoPosition;
    }
    bool Flush() override { return out.Flush(); }
    const RkgArray<std::uint8_t>* GetMemory() const override { return out.GetMemory(); }

private:
    RkgOutputBuffer& out;
};

class RkgOutputBuffer::SectionDrain final : public palvex::detail::BitDrain {
public:
    explicit SectionDrain(RkgOutputBuffer& target) noexcept : out(target) {}
    // Bytes leaving the bit writer never finish the zlib stream; only EndSection passes true.
    void Drain(const std::uint8_t* data, std::size_t count) override { out.DrainSection(data, count, false); }

private:
    RkgOutputBuffer& out;
};

// One zlib stream serves all sections of an output. ready keeps deflateEnd from a stream that was
// never initialized, and level is what the stream is currently set to.
struct RkgOutputBuffer::Deflater {
    z_stream stream{};
    bool ready = false;
    int level = Z_DEFAULT_COMPRESSION;
    ~Deflater() {
        if (ready) {
            deflateEnd(&stream);
        }
    }
};

RkgOutputBuffer::RkgOutputBuffer(RkgOutputSink* target, std::uint32_t heldBytes, std::uint8_t flag)
    : sink(target), below(nullptr), capacity(heldBytes), framing(flag),
      base(target != nullptr ? target->Tell() : 0), drain(std::make_unique<SectionDrain>(*this)),
      bits(drain.get()) {}

RkgOutputBuffer::RkgOutputBuffer(RkgOutputBuffer* lower, std::uint32_t heldBytes, std::uint8_t flag)
    : ownedSink(lower != nullptr ? std::make_unique<BelowSink>(*lower) : nullptr), sink(ownedSink.get()),
      below(lower), capacity(heldBytes), framing(flag), base(sink != nullptr ? sink->Tell() : 0),
      drain(std::make_unique<SectionDrain>(*this)), bits(drain.get()) {}

RkgOutputBuffer::~RkgOutputBuffer() {
    // Held bytes go down only with no section open, so EndSection has to come first. The sink, or
    // the lower output, must still be alive here.
    if (!sectionOpen) {
        HandDown();
    }
}

void RkgOutputBuffer::SetStatus(std::uint32_t value) {
    status = value;
    // A failure travels down to each lower output until one that already has a status, which keeps
    // its own. Setting 0 clears this output alone.
    if (value != 0 && below != nullptr && below->status == 0) {
        below->SetStatus(value);
    }
}

void RkgOutputBuffer::Fail(std::uint32_t code) {
    if (status == 0) {
        SetStatus(code);
    }
}

std::int32_t RkgOutputBuffer::SetKeyText(const RkWChar* key) {
    return palvex::detail::KeepKeyText(key, keyText);
}

const RkgArray<std::uint8_t>* RkgOutputBuffer::GetMemory() const {
    return sink != nullptr ? sink->GetMemory() : nullptr;
}

bool RkgOutputBuffer::WriteDown(const std::uint8_t* data, std::size_t count) {
    if (sink == nullptr || status != 0) {
        return false;
    }
    const bool written = sink->Write(data, static_cast<std::uint32_t>(count));
    if (!written) {
        Fail(kRkgOutputSystem);
    }
    return written;
}

bool RkgOutputBuffer::HandDown() {
    if (pending.empty()) {
        return true;
    }
    const bool written = WriteDown(pending.data(), pending.size());
    // Cleared even after a failed write, so no byte is handed down twice.
    pending.clear();
    return written;
}

void RkgOutputBuffer::Emit(const std::uint8_t* data, std::size_t count) {
    if (status != 0 || count == 0) {
        return;
    }
    // Only an empty hold may be bypassed, or the block would overtake earlier bytes. With capacity
    // 100 and 60 held, 50 more make 110, and all go down together.
    if (pending.empty() && count >= capacity) {
        // It would be handed down at once: skip the copy into the hold.
        WriteDown(data, count);
        return;
    }
    pending.insert(pending.end(), data, data + count);
    if (pending.size() >= capacity) {
        HandDown();
    }
}

void RkgOutputBuffer::WriteRaw(const std::uint8_t* data, std::uint32_t count) {
    if (sink == nullptr) {
        Fail(kRkgOutputCorrupted);
        return;
    }
    if (sectionOpen) {
        // Raw bytes inside a section are part of its bits.
        for (std::uint32_t i = 0; i < count && status == 0; ++i) {
            bits.Put(data[i], 8);
        }
        return;
    }
    Emit(data, count);
}

std::uint32_t RkgOutputBuffer::Tell() {
    // Inside a section the answer stays at its first byte, however much has been written.
    const std::uint64_t at = sectionOpen ? sectionStart : (sink != nullptr ? sink->Tell() : 0) + pending.size();
    if (at > 0xFFFFFFFFull) {
        Fail(kRkgOutputCorrupted);
        return kNoPosition;
    }
    return static_cast<std::uint32_t>(at);
}

std::uint32_t RkgOutputBuffer::Seek(std::int64_t offset, std::uint32_t mode) {
    // Held bytes must reach the sink before it moves, or they would land at the new position.
    if (sectionOpen || sink == nullptr || mode > 2 || !HandDown()) {
        return kNoPosition;
    }
    const std::int64_t current = static_cast<std::int64_t>(sink->Tell());
    const std::int64_t end = static_cast<std::int64_t>(sink->GetSize());
    const std::int64_t from = mode == 0 ? current : (mode == 1 ? end : 0);
    const std::int64_t target = from + offset;
    // With base 10 and end 50, mode 1 and offset -40 reach 10 and pass; offset -45 gives 5 and is
    // refused, protecting what preceded this output.
    if (target < static_cast<std::int64_t>(base) || target > end || target > 0xFFFFFFFFll) {
        return kNoPosition;
    }
    if (!sink->SeekTo(static_cast<std::uint64_t>(target))) {
        Fail(kRkgOutputSystem);
        return kNoPosition;
    }
    return static_cast<std::uint32_t>(target);
}

bool RkgOutputBuffer::Flush() {
    if (sectionOpen || sink == nullptr) {
        return false;
    }
    const bool handed = HandDown();
    return sink->Flush() && handed && status == 0;
}

palvex::detail::BitWriter* RkgOutputBuffer::OpenSection() {
    if (status != 0) {
        return nullptr;
    }
    if (sink == nullptr) {
        Fail(kRkgOutputCorrupted);
        return nullptr;
    }
    const std::uint64_t at = sink->Tell() + pending.size();
    if (at < sink->GetSize()) {
        // Only raw writes may patch bytes behind the end.
        Fail(kRkgOutputCorrupted);
        return nullptr;
    }
    if (framing != 0) {
        if (!deflater) {
            deflater = std::make_unique<Deflater>();
        }
        // Later sections reset the stream instead of building a new one. A reset keeps the old
        // level, hence the deflateParams step below.
        if (!deflater->ready) {
            if (deflateInit(&deflater->stream, compressionLevel) != Z_OK) {
                Fail(kRkgOutputCompression);
                return nullptr;
            }
            deflater->ready = true;
            deflater->level = compressionLevel;
        } else if (deflateReset(&deflater->stream) != Z_OK) {
            Fail(kRkgOutputCompression);
            return nullptr;
        }
        // Right after a reset no input is pending, so the new level applies
        // to the whole section.
        if (deflater->level != compressionLevel) {
            if (deflateParams(&deflater->stream, compressionLevel, Z_DEFAULT_STRATEGY) != Z_OK) {
                Fail(kRkgOutputCompression);
                return nullptr;
            }
            deflater->level = compressionLevel;
        }
    }
    // Reached only once nothing can fail any more, so a null answer leaves no section open.
    bits.Reset();
    sectionStart = at;
    sectionOpen = true;
    return &bits;
}

void RkgOutputBuffer::DrainSection(const std::uint8_t* data, std::size_t count, bool finish) {
    if (status != 0) {
        return;
    }
    if (framing == 0) {
        Emit(data, count);
        return;
    }
    z_stream& z = deflater->stream;
    // zlib declares next_in without const by default, but deflate only reads from it.
    z.next_in = const_cast<Bytef*>(data);
    z.avail_in = static_cast<uInt>(count);
    std::uint8_t chunk[kDeflateChunk];
    for (;;) {
        z.next_out = chunk;
        z.avail_out = sizeof chunk;
        const int rc = deflate(&z, finish ? Z_FINISH : Z_NO_FLUSH);
        // Z_BUF_ERROR with no input left is harmless: the previous call filled the chunk exactly
        // and nothing more was waiting.
        if (rc == Z_STREAM_ERROR || (rc == Z_BUF_ERROR && z.avail_in != 0)) {
            Fail(kRkgOutputCompression);
            return;
        }
        Emit(chunk, sizeof chunk - z.avail_out);
        // A full chunk may mean more output is waiting, so without finish the loop ends only when
        // the input is used up and room remains. With finish it runs until the stream's end is
        // written.
        if (finish ? rc == Z_STREAM_END : (z.avail_in == 0 && z.avail_out != 0)) {
            return;
        }
    }
}

bool RkgOutputBuffer::SetCompressionLevel(int level) noexcept {
    // Accepts -1 (zlib's default) to 9. An open section keeps its level; the new one takes effect
    // in the next OpenSection.
    if (level < Z_DEFAULT_COMPRESSION || level > Z_BEST_COMPRESSION) {
        return false;
    }
    compressionLevel = level;
    return true;
}

std::uint64_t RkgOutputBuffer::WrittenBitCount() const noexcept {
    if (sectionOpen) {
        // Section bits count before compression: start byte 10 and 5 bits give 85. Once a zlib
        // section is closed, its deflated bytes count instead, so the total may drop.
        return sectionStart * 8 + bits.BitCount();
    }
    return ((sink != nullptr ? sink->Tell() : 0) + pending.size()) * 8;
}

std::uint32_t RkgOutputBuffer::EndSection() {
    if (!sectionOpen) {
        return status;
    }
    // The last partial byte has to reach deflate before the finishing call, which accepts no input
    // after it.
    bits.PadAndDrain();
    if (framing != 0) {
        DrainSection(nullptr, 0, true);
    }
    sectionOpen = false;
    if (pending.size() >= capacity) {
        HandDown();
    }
    return status;
}
