/*
 * Reads typed values (coded integers, doubles, flags, raw bytes, strings and counts) from an
 * RkgInputBuffer that the stream either borrows or owns. A coded read fetches the section's bit
 * reader through Bits, decodes into a local and lets Finish turn the decoder's code into an input
 * status. The caller's variable is written last, once that status is known to be good. Lists and
 * strings first pass their count through ReadCount, then grow under GuardAllocation, which turns a
 * failed allocation into a status. Geometry read in full is kept in a list and found again by its
 * index.
 */
#include "rkgeom/stream/RkgDeserialization.h"

#include <algorithm>
#include <vector>

#include "rkgeom/core/RkgUtf8.h"
#include "rkgeom/stream/RkgStreamVersion.h"
#include "rkgeom/stream/RkgValueCoding.h"

RkgDeserialization::RkgDeserialization(RkgInputBuffer* other) : input(other) {}

RkgDeserialization::RkgDeserialization(RkgInputSource* source)
    : ownedInput(std::make_unique<RkgInputBuffer>(source, 0, 1)), input(ownedInput.get()) {}

RkgDeserialization::RkgDeserialization(RkgInputSource* source, std::uint32_t size, std::uint8_t legacy)
    : ownedInput(std::make_unique<RkgInputBuffer>(source, size, legacy != 0 ? 0 : 1)), input(ownedInput.get()) {}

// The order of the members in the class matters: source, then buffer, then the plain pointer, each
// built from the one before. Destruction runs the other way, so the buffer goes before the source
// it reads. A nonzero `legacy` selects framing 0, plain bits; zero selects zlib sections.
RkgDeserialization::RkgDeserialization(const std::uint8_t* bytes, std::uint32_t size, std::uint8_t legacy)
    : ownedSource(std::make_unique<RkgMemoryInputSource>(bytes, size)),
      ownedInput(std::make_unique<RkgInputBuffer>(ownedSource.get(), size, legacy != 0 ? 0 : 1)),
      input(ownedInput.get()) {}

RkgDeserialization::~RkgDeserialization() = default;

std::uint32_t RkgDeserialization::EndSection() {
    return input != nullptr ? input->EndSection() : 1;
}

std::uint32_t RkgDeserialization::GetVersion() const {
    return GetPRCVersion();
}

std::uint32_t RkgDeserialization::ExecuteSchema(const RkgArray<std::uint32_t>&) {
    if (input != nullptr) {
        input->Fail(kRkgInputDamaged);
    }
    return 0;
}

palvex::detail::BitReader* RkgDeserialization::Bits() {
    return input != nullptr ? input->SectionBits() : nullptr;
}

// Needs a non-null input: ReadCoded calls it after Bits has answered a reader. Decoder codes are
// passed on unchanged as input statuses.
std::uint32_t RkgDeserialization::Finish(std::uint32_t code) {
    if (code != palvex::detail::kCodingOk) {
        input->Fail(code);
        return 0;
    }
    // Reading ahead may have failed the input after the value's bits arrived.
    return input->HasFailed() ? 0 : 1;
}

// Common path of the checked reads. The value is decoded into `v` and copied to `out` after Finish
// accepts it, so a value cut off halfway is not seen by the caller.
template <class T, class Get>
std::uint32_t RkgDeserialization::ReadCoded(T& out, Get get) {
    palvex::detail::BitReader* r = Bits();
    T v{};
    if (r == nullptr || Finish(get(*r, v)) == 0) {
        return 0;
    }
    out = v;
    return 1;
}

std::uint32_t RkgDeserialization::ReadCheckedUnsignedInteger(std::uint32_t& out, std::uint32_t) {
    return ReadCoded(out, [](palvex::detail::BitReader& r, std::uint32_t& v) {
        return palvex::detail::GetUnsignedInteger(r, v);
    });
}

std::uint32_t RkgDeserialization::ReadInteger(std::int32_t& out, std::uint32_t) {
    return ReadCoded(out, [](palvex::detail::BitReader& r, std::int32_t& v) {
        return palvex::detail::GetInteger(r, v);
    });
}

std::uint32_t RkgDeserialization::ReadDouble(double& out, std::uint32_t) {
    return ReadCoded(out, [](palvex::detail::BitReader& r, double& v) { return palvex::detail::GetDouble(r, v); });
}

std::uint32_t RkgDeserialization::ReadCheckedCharacter(std::uint8_t& out, std::uint32_t) {
    return ReadCoded(out, [](palvex::detail::BitReader& r, std::uint8_t& v) {
        std::uint32_t bits = 0;
        const std::uint32_t code = palvex::detail::GetBitsCoded(r, 8, bits);
        v = static_cast<std::uint8_t>(bits);
        return code;
    });
}

std::uint32_t RkgDeserialization::ReadCheckedBoolean(std::uint32_t& out, std::uint32_t) {
    return ReadCoded(out, [](palvex::detail::BitReader& r, std::uint32_t& v) {
        return palvex::detail::GetBitsCoded(r, 1, v);
    });
}

std::uint32_t RkgDeserialization::ReadUncompressedUnsignedInteger(std::uint32_t& out, std::uint32_t) {
    // Read straight into the local bytes: they already keep `out` untouched on failure.
    std::uint8_t b[4];
    // Neither call opens a section. With none open, the four bytes come from the source at the
    // current position; inside an open section they are the next 32 bits, whether or not these
    // start on a byte boundary.
    if (!CanReadBytes(4) || !input->ReadRaw(b, 4) || input->HasFailed()) {
        return 0;
    }
    // Least significant byte first: 0x10 0x27 0x00 0x00 gives 16 + 39 * 256 = 10000.
    out = std::uint32_t{b[0]} | (std::uint32_t{b[1]} << 8) | (std::uint32_t{b[2]} << 16) | (std::uint32_t{b[3]} << 24);
    return 1;
}

bool RkgDeserialization::CanReadBytes(std::uint32_t count) {
    return input != nullptr && input->GetStatus() == 0 && input->HasBytes(count);
}

std::uint32_t RkgDeserialization::ReadBytes(std::uint32_t count, std::uint8_t* out, std::uint32_t) {
    // A null `out` is accepted for a count of 0, where nothing is written.
    if ((count != 0 && out == nullptr) || !CanReadBytes(count)) {
        return 0;
    }
    // In a zlib section the count was checked only as far as the look-ahead:
    // the copy grows as bytes arrive.
    return palvex::detail::GuardAllocation(*this, [&] {
        std::vector<std::uint8_t> bytes;
        bytes.reserve(std::min(count, palvex::detail::kFirstReservationBytes));
        std::uint8_t chunk[4096];
        for (std::uint32_t done = 0; done < count;) {
            const std::uint32_t n = std::min<std::uint32_t>(count - done, sizeof chunk);
            if (!input->ReadRaw(chunk, n)) {
                return false;
            }
            bytes.insert(bytes.end(), chunk, chunk + n);
            done += n;
        }
        if (input->HasFailed()) {
            return false;
        }
        // The caller's buffer is filled in one go after the last chunk has arrived, so a failure
        // in the middle leaves it as it was.
        std::copy(bytes.begin(), bytes.end(), out);
        return true;
    }) ? 1 : 0;
}

std::uint32_t RkgDeserialization::ReadString(std::unique_ptr<char16_t[]>& out, std::uint32_t flag) {
    std::uint32_t present = 0;
    if (ReadBoolean(present, flag) == 0) {
        return 0;
    }
    if (present == 0) {
        out.reset();
        return 1;
    }
    std::uint32_t length = 0;
    // Each character takes 8 bits, so a length of 1000 needs 8000 bits in the section before the
    // loop starts.
    if (!palvex::detail::ReadCount(*this, 8, length, kRkgStringByteLimit)) {
        return 0;
    }
    return palvex::detail::GuardAllocation(*this, [&] {
        std::vector<std::uint8_t> bytes;
        bytes.reserve(std::min(length, palvex::detail::kFirstReservationBytes));
        for (std::uint32_t i = 0; i < length; ++i) {
            std::uint8_t c = 0;
            if (ReadCharacter(c, flag) == 0) {
                palvex::detail::ListElementFailed(*this);
                return false;
            }
            bytes.push_back(c);
        }
        std::vector<char16_t> units;
        units.reserve(bytes.size());
        palvex::detail::AppendUtf8AsUtf16(bytes.data(), bytes.size(), units);
        // One unit more than the text holds, for the terminator; an empty string that is present
        // thus becomes an array holding a single 0, unlike an absent one, which is null.
        auto text = std::make_unique<char16_t[]>(units.size() + 1);
        std::copy(units.begin(), units.end(), text.get());
        text[units.size()] = 0;
        out = std::move(text);
        return true;
    }) ? 1 : 0;
}

// Takes a reference, so the object lives at least as long as this stream. The first object gets
// index 1, which leaves 0 free to mean that nothing was kept. Registering one object twice gives
// it two indices.
std::uint32_t RkgDeserialization::RegisterReadGeometry(RkgCountedObjectWithType* object) {
    if (object == nullptr) {
        return 0;
    }
    readGeometry.emplace_back(object);
    return static_cast<std::uint32_t>(readGeometry.size());
}

RkgCountedObjectWithType* RkgDeserialization::FindReadGeometry(std::uint32_t index) {
    // With three objects held, index 3 answers the element at position 2, while 0 and 4 answer
    // null.
    return index >= 1 && index <= readGeometry.size() ? readGeometry[index - 1].GetPointer() : nullptr;
}

namespace palvex::detail {

bool ReadCount(RkgDeserialization& stream, std::uint32_t elementBits, std::uint32_t& count, std::uint32_t limit) {
    std::uint32_t read = 0;
    if (stream.ReadUnsignedInteger(read) == 0) {
        return false;
    }
    // The input can be used unchecked here, since the read above succeeds only with one set. The
    // limit is tested first, so a count over it is refused without any look-ahead.
    if (read > limit || !CountFits(*stream.GetInput(), read, elementBits)) {
        stream.GetInput()->Fail(kRkgInputDamaged);
        return false;
    }
    count = read;
    return true;
}

void ListElementFailed(RkgDeserialization& stream) {
    RkgInputBuffer* input = stream.GetInput();
    // Only the status for input that ran out is rewritten; a memory or system failure keeps its
    // own.
    if (input != nullptr && input->GetStatus() == kRkgInputEnd) {
        input->SetStatus(kRkgInputDamaged);
    }
}

void AllocationFailed(RkgDeserialization& stream) {
    if (stream.GetInput() != nullptr) {
        stream.GetInput()->Fail(kRkgInputMemory);
    }
}

ReadErrorTrace& LastReadError() {
    // One record per thread, so readers on different threads don't overwrite each other's trace.
    // The reference is valid until its thread ends.
    thread_local ReadErrorTrace trace;
    return trace;
}

}  // namespace palvex::detail

// Returns 0, the readers' failure answer, so a caller can record and fail in one return statement.
// The location is overwritten each time while the count adds up. `file` is kept as a pointer and
// must outlive the record, as a string literal does.
std::uint32_t TraceReadError(std::uint32_t code, const char* file, std::uint32_t line, const char*) {
    palvex::detail::ReadErrorTrace& trace = palvex::detail::LastReadError();
    trace.file = file;
    trace.line = line;
    trace.code = code;
    ++trace.count;
    return 0;
}
