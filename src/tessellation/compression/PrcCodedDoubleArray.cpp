/*
 * Turns an array of doubles into a bit stream and back, as raw 32-bit floats when the step is 0,
 * otherwise as multiples of the step with Huffman-coded widths. Encoding fills the widths, the
 * quantised values and the width bits, and has to run before writing when the step is not 0.
 * Reading follows the writer field by field, so a change to the order or size of a field must be
 * made on both sides. After a quantised read the values stay empty and the signed multiples are in
 * the quantised list.
 */
#include "tessellation/compression/PrcCodedDoubleArray.h"

#include <bit>
#include <cmath>

#include "rkgeom/stream/RkgDeserialization.h"
#include "rkgeom/stream/RkgSerialization.h"
#include "tessellation/compression/THuffman.h"

namespace palvex::detail {
namespace {

// A missing or already failed input is refused without another Fail; a read that cannot be met
// marks the input failed.
bool ReadRaw(RkgDeserialization& stream, std::uint32_t n, std::uint32_t& out) {
    RkgInputBuffer* input = stream.GetInput();
    if (input == nullptr || input->HasFailed()) {
        return false;
    }
    if (input->ReadBits(n, out) == 0) {
        input->Fail(1);
        return false;
    }
    return true;
}

void Fail(RkgDeserialization& stream) {
    if (stream.GetInput() != nullptr) {
        stream.GetInput()->Fail(1);
    }
}

}  // namespace

// The width b is the smallest with 2^(b-1) not below the value: 0 and 1 take 1 bit, 4 takes 3, and
// 5 takes 4 although 3 would hold it.
bool WriteSizedUnsigned(RkgSerialization& stream, std::uint32_t value) {
    std::uint32_t b = 1;
    while ((std::uint64_t{1} << (b - 1)) < value) {
        ++b;
    }
    // The width field has 5 bits, so 31 is the limit and values above 2^30 are refused before
    // anything is written.
    if (b > 31) {
        return false;
    }
    stream.WriteBits(b, 5);
    return stream.WriteBits(value, b) != 0;
}

bool ReadSizedUnsigned(RkgDeserialization& stream, std::uint32_t& out) {
    std::uint32_t b = 0;
    std::uint32_t value = 0;
    if (!ReadRaw(stream, 5, b) || !ReadRaw(stream, b, value)) {
        return false;
    }
    out = value;
    return true;
}

bool WriteSignedWithWidth(RkgSerialization& stream, std::int32_t value, std::uint32_t width) {
    if (width < 1 || width > 32) {
        return false;
    }
    // Unsigned negation stays defined for the most negative value, whose magnitude 2^31 is then
    // refused at every width, since width 32 leaves 31 magnitude bits.
    const std::uint32_t magnitude = value < 0 ? 0u - static_cast<std::uint32_t>(value) : static_cast<std::uint32_t>(value);
    if ((std::uint64_t{magnitude} >> (width - 1)) != 0) {
        return false;
    }
    stream.WriteBits(value < 0 ? 1 : 0, 1);
    return stream.WriteBits(magnitude, width - 1) != 0;
}

bool ReadSignedWithWidth(RkgDeserialization& stream, std::uint32_t width, std::int32_t& out) {
    if (width < 1 || width > 32) {
        Fail(stream);
        return false;
    }
    // The sign and the magnitude in one read, the first bit read highest.
    std::uint32_t field = 0;
    if (!ReadRaw(stream, width, field)) {
        return false;
    }
    out = SignedOfField(field, width);
    return true;
}

}  // namespace palvex::detail

std::int32_t EncodeCodedDoubleArray(PrcCodedDoubleArray& array) {
    if (array.step == 0.0) {
        return 0;
    }
    array.widths.size = 0;
    array.quantised.size = 0;
    array.widthBits.Reset();
    for (std::uint32_t i = 0; i < array.values.size; ++i) {
        const double v = array.values.data[i];
        const double ratio = std::fabs(v) / array.step;
        // The negated test also refuses a NaN ratio. 2^30 is the largest multiple whose width, as
        // chosen below, still comes to 32.
        if (!(ratio <= double{1u << 30})) {
            return -1;
        }
        // Halves go up in magnitude.
        const auto q = static_cast<std::uint32_t>(std::floor(ratio + 0.5));
        // The width covers the sign bit and the magnitude. With step 0.5, the value -2.5 gives q =
        // 5; 2^3 is the first power not below 5, so w is 5 and -5 is stored in unsigned form.
        std::uint32_t w = 2;
        while ((std::uint64_t{1} << (w - 2)) < q) {
            ++w;
        }
        array.widths.Append(static_cast<char>(w));
        array.quantised.Append(v < 0 ? 0u - q : q);
    }
    THuffman<char> coder(6, 0, array.widths);
    if (!coder.Encode()) {
        return -1;
    }
    // Set only on success, so that the writer can refuse an array without coded widths.
    array.widthBits = coder.bits;
    return 0;
}

// An answer of -1 can come after some fields are already in the stream; they are not taken back.
std::int32_t WriteCodedDoubleArray(const PrcCodedDoubleArray& array, RkgSerialization& stream) {
    WriteWordBitStream(array.reuseBits, stream);
    stream.WriteUnsignedInteger(array.references.size);
    for (std::uint32_t i = 0; i < array.references.size; ++i) {
        if (!palvex::detail::WriteSizedUnsigned(stream, array.references.data[i])) {
            return -1;
        }
    }
    stream.WriteDouble(array.step);
    if (array.step == 0.0) {
        stream.WriteUnsignedInteger(array.values.size);
        for (std::uint32_t i = 0; i < array.values.size; ++i) {
            // Narrowed to float and sent lowest byte first: 1.0 is 0x3F800000 and goes out as 00,
            // 00, 80, 3F.
            const auto bits = std::bit_cast<std::uint32_t>(static_cast<float>(array.values.data[i]));
            for (std::uint32_t shift = 0; shift < 32; shift += 8) {
                stream.WriteBits((bits >> shift) & 0xFFu, 8, 1);
            }
        }
    } else {
        // The reader takes one quantised value per coded width.
        if (array.widthBits.words.size == 0 || array.widths.size != array.quantised.size) {
            return -1;
        }
        WriteWordBitStream(array.widthBits, stream);
        for (std::uint32_t i = 0; i < array.quantised.size; ++i) {
            if (!palvex::detail::WriteSignedWithWidth(stream, static_cast<std::int32_t>(array.quantised.data[i]),
                                                      static_cast<std::uint8_t>(array.widths.data[i]))) {
                return -1;
            }
        }
    }
    // The status answers for the writes above whose results are not looked at.
    return stream.GetStatus() == 0 ? 0 : -1;
}

std::int32_t ReadCodedDoubleArray(PrcCodedDoubleArray& array, RkgDeserialization& stream) {
    ResetCodedDoubleArray(array);
    // Each failure below leaves through here, so the caller gets an empty array, not a half-filled
    // one.
    const auto failed = [&] {
        palvex::detail::Fail(stream);
        ResetCodedDoubleArray(array);
        return -1;
    };
    if (ReadWordBitStream(array.reuseBits, stream) != 0) {
        return failed();
    }
    std::uint32_t count = 0;
    // A written reference takes at least 6 bits, 5 for its width and 1 for its value.
    if (!palvex::detail::ReadCount(stream, 6, count)) {
        return failed();
    }
    for (std::uint32_t i = 0; i < count; ++i) {
        std::uint32_t reference = 0;
        if (!palvex::detail::ReadSizedUnsigned(stream, reference)) {
            return failed();
        }
        if (!palvex::detail::GuardAllocation(stream, [&] { array.references.Append(reference); return true; })) {
            return failed();
        }
    }
    double step = 0.0;
    if (stream.ReadDouble(step) == 0) {
        return failed();
    }
    array.step = step;
    if (step == 0.0) {
        if (!palvex::detail::ReadCount(stream, 32, count)) {
            return failed();
        }
        for (std::uint32_t i = 0; i < count; ++i) {
            std::uint32_t bits = 0;
            for (std::uint32_t shift = 0; shift < 32; shift += 8) {
                std::uint32_t byte = 0;
                if (!palvex::detail::ReadRaw(stream, 8, byte)) {
                    return failed();
                }
                bits |= byte << shift;
            }
            const double value = std::bit_cast<float>(bits);
            if (!palvex::detail::GuardAllocation(stream, [&] { array.values.Append(value); return true; })) {
                return failed();
            }
        }
        return 0;
    }
    if (ReadWordBitStream(array.widthBits, stream) != 0) {
        return failed();
    }
    THuffman<char> coder(6, 0, array.widthBits);
    if (!coder.Decode()) {
        return failed();
    }
    array.widths = coder.values;
    // No separate count is stored for the quantised values: the decoded widths give it. A width
    // outside 1 to 32 fails the read.
    for (std::uint32_t i = 0; i < array.widths.size; ++i) {
        std::int32_t value = 0;
        if (!palvex::detail::ReadSignedWithWidth(stream, static_cast<std::uint32_t>(array.widths.data[i]), value)) {
            return failed();
        }
        array.quantised.Append(static_cast<std::uint32_t>(value));
    }
    return 0;
}

// The step returns to 0, the raw form, so encoding a reset array does nothing until a step is set.
void ResetCodedDoubleArray(PrcCodedDoubleArray& array) {
    array.values.size = 0;
    array.references.size = 0;
    array.quantised.size = 0;
    array.widths.size = 0;
    array.reuseBits.Reset();
    array.widthBits.Reset();
    array.step = 0.0;
}
