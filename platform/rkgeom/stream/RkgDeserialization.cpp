#include "rkgeom/stream/RkgDeserialization.h"

#include <algorithm>
#include <vector>

#include "rkgeom/stream/RkgStreamVersion.h"
#include "rkgeom/stream/RkgValueCoding.h"

RkgDeserialization::RkgDeserialization(RkgInputBuffer* other) : input(other) {}

RkgDeserialization::RkgDeserialization(RkgInputSource* source)
    : ownedInput(std::make_unique<RkgInputBuffer>(source, 0, 1)), input(ownedInput.get()) {}

RkgDeserialization::RkgDeserialization(RkgInputSource* source, std::uint32_t size, std::uint8_t legacy)
    : ownedInput(std::make_unique<RkgInputBuffer>(source, size, legacy != 0 ? 0 : 1)), input(ownedInput.get()) {}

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

std::uint32_t RkgDeserialization::Finish(std::uint32_t code) {
    if (code == palvex::detail::kCodingOk) {
        return 1;
    }
    input->Fail(code);
    return 0;
}

std::uint32_t RkgDeserialization::ReadUnsignedInteger(std::uint32_t& out, std::uint32_t) {
    palvex::detail::BitReader* r = Bits();
    return r != nullptr ? Finish(palvex::detail::GetUnsignedInteger(*r, out)) : 0;
}

std::uint32_t RkgDeserialization::ReadInteger(std::int32_t& out, std::uint32_t) {
    palvex::detail::BitReader* r = Bits();
    return r != nullptr ? Finish(palvex::detail::GetInteger(*r, out)) : 0;
}

std::uint32_t RkgDeserialization::ReadDouble(double& out, std::uint32_t) {
    palvex::detail::BitReader* r = Bits();
    return r != nullptr ? Finish(palvex::detail::GetDouble(*r, out)) : 0;
}

std::uint32_t RkgDeserialization::ReadCharacter(std::uint8_t& out, std::uint32_t) {
    palvex::detail::BitReader* r = Bits();
    std::uint32_t v = 0;
    if (r == nullptr || Finish(palvex::detail::GetBitsCoded(*r, 8, v)) == 0) {
        return 0;
    }
    out = static_cast<std::uint8_t>(v);
    return 1;
}

std::uint32_t RkgDeserialization::ReadBoolean(std::uint32_t& out, std::uint32_t) {
    palvex::detail::BitReader* r = Bits();
    std::uint32_t v = 0;
    if (r == nullptr || Finish(palvex::detail::GetBitsCoded(*r, 1, v)) == 0) {
        return 0;
    }
    out = v;
    return 1;
}

std::uint32_t RkgDeserialization::ReadBool(std::uint8_t& out, std::uint32_t flag) {
    std::uint32_t v = 0;
    if (ReadBoolean(v, flag) == 0) {
        return 0;
    }
    out = static_cast<std::uint8_t>(v);
    return 1;
}

std::uint32_t RkgDeserialization::ReadUncompressedUnsignedInteger(std::uint32_t& out, std::uint32_t) {
    // Read straight into the local bytes: they already keep `out` untouched on failure.
    std::uint8_t b[4];
    if (!CanReadBytes(4) || !input->ReadRaw(b, 4)) {
        return 0;
    }
    out = std::uint32_t{b[0]} | (std::uint32_t{b[1]} << 8) | (std::uint32_t{b[2]} << 16) | (std::uint32_t{b[3]} << 24);
    return 1;
}

bool RkgDeserialization::CanReadBytes(std::uint32_t count) {
    return input != nullptr && input->GetStatus() == 0 && input->HasBytes(count);
}

std::uint32_t RkgDeserialization::ReadBytes(std::uint32_t count, std::uint8_t* out, std::uint32_t) {
    if ((count != 0 && out == nullptr) || !CanReadBytes(count)) {
        return 0;
    }
    std::vector<std::uint8_t> bytes(count);
    if (!input->ReadRaw(bytes.data(), count)) {
        return 0;
    }
    std::copy(bytes.begin(), bytes.end(), out);
    return 1;
}

namespace {

// UTF-8 to UTF-16; false on a malformed sequence.
bool FromUtf8(const std::vector<std::uint8_t>& in, std::vector<char16_t>& out) {
    for (std::size_t i = 0; i < in.size();) {
        const std::uint8_t lead = in[i];
        std::size_t extra = 0;
        std::uint32_t c = 0;
        if (lead < 0x80) {
            c = lead;
        } else if ((lead & 0xE0) == 0xC0) {
            extra = 1;
            c = lead & 0x1F;
        } else if ((lead & 0xF0) == 0xE0) {
            extra = 2;
            c = lead & 0x0F;
        } else if ((lead & 0xF8) == 0xF0) {
            extra = 3;
            c = lead & 0x07;
        } else {
            return false;
        }
        if (i + extra >= in.size()) {
            return false;
        }
        for (std::size_t k = 1; k <= extra; ++k) {
            if ((in[i + k] & 0xC0) != 0x80) {
                return false;
            }
            c = (c << 6) | (in[i + k] & 0x3F);
        }
        i += extra + 1;
        if (c >= 0x10000) {
            if (c > 0x10FFFF) {
                return false;
            }
            c -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (c >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (c & 0x3FF)));
        } else {
            // A surrogate coded on its own passes through; two of them pair up.
            out.push_back(static_cast<char16_t>(c));
        }
    }
    return true;
}

}  // namespace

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
    if (!palvex::detail::ReadCount(*this, 8, length)) {
        return 0;
    }
    std::vector<std::uint8_t> bytes(length);
    for (std::uint32_t i = 0; i < length; ++i) {
        if (ReadCharacter(bytes[i], flag) == 0) {
            return 0;
        }
    }
    std::vector<char16_t> units;
    if (!FromUtf8(bytes, units)) {
        input->Fail(kRkgInputDamaged);
        return 0;
    }
    auto text = std::make_unique<char16_t[]>(units.size() + 1);
    std::copy(units.begin(), units.end(), text.get());
    text[units.size()] = 0;
    out = std::move(text);
    return 1;
}

std::uint32_t RkgDeserialization::RegisterReadGeometry(RkgCountedObjectWithType* object) {
    if (object == nullptr) {
        return 0;
    }
    readGeometry.emplace_back(object);
    return static_cast<std::uint32_t>(readGeometry.size());
}

RkgCountedObjectWithType* RkgDeserialization::FindReadGeometry(std::uint32_t index) {
    return index >= 1 && index <= readGeometry.size() ? readGeometry[index - 1].GetPointer() : nullptr;
}

namespace palvex::detail {

bool ReadCount(RkgDeserialization& stream, std::uint32_t elementBits, std::uint32_t& count) {
    if (stream.ReadUnsignedInteger(count) == 0) {
        return false;
    }
    if (!CountFits(*stream.GetInput(), count, elementBits)) {
        stream.GetInput()->Fail(kRkgInputDamaged);
        return false;
    }
    return true;
}

ReadErrorTrace& LastReadError() {
    thread_local ReadErrorTrace trace;
    return trace;
}

}  // namespace palvex::detail

std::uint32_t TraceReadError(std::uint32_t code, const char* file, std::uint32_t line, const char*) {
    palvex::detail::ReadErrorTrace& trace = palvex::detail::LastReadError();
    trace.file = file;
    trace.line = line;
    trace.code = code;
    ++trace.count;
    return 0;
}
