/*
 * Reads the basic values of product information and carries a legacy status bool in both
 * directions. The scalar readers go through ReadValue, which fetches into a local and assigns the
 * caller's variable on success only. Failures pass through ProductReadFailed, so callers can
 * simply return on 0.
 */
#include "streaming/ProductInformationStreaming.h"

#include <type_traits>

#include "rkgeom/stream/RkgDeserialization.h"
#include "rkgeom/stream/RkgInputBuffer.h"
#include "streaming/ProductStatusRecord.h"
#include "streaming/RkDeserialization.h"
#include "streaming/RkSerialization.h"

namespace palvex::detail {

std::uint32_t ProductReadFailed(RkDeserialization& stream) {
    stream.Fail(kRkgInputDamaged);
    return 0;
}

namespace {

// One value with `read`, handed out only when it arrived.
template <class Stored, class Out>
std::uint32_t ReadValue(RkDeserialization& stream, std::uint32_t (RkgDeserialization::*read)(Stored&, std::uint32_t),
                        Out& out) {
    // The local has the stream's type, which can differ from Out: bools and 16-bit values arrive
    // as wider integers.
    Stored value{};
    if ((stream.*read)(value, 1) == 0) {
        return ProductReadFailed(stream);
    }
    if constexpr (std::is_same_v<Out, bool>) {
        out = value != 0;
    } else {
        // For a 16-bit Out this keeps the low bits only, so 65537 becomes 1.
        out = static_cast<Out>(value);
    }
    return 1;
}

}  // namespace

std::uint32_t ReadProductBool(RkDeserialization& stream, bool& out) {
    return ReadValue(stream, &RkgDeserialization::ReadBool, out);
}

std::uint32_t ReadProductInteger(RkDeserialization& stream, std::int32_t& out) {
    return ReadValue(stream, &RkgDeserialization::ReadInteger, out);
}

std::uint32_t ReadProductUnsigned(RkDeserialization& stream, std::uint32_t& out) {
    return ReadValue(stream, &RkgDeserialization::ReadUnsignedInteger, out);
}

std::uint32_t ReadProductShort(RkDeserialization& stream, std::uint16_t& out) {
    return ReadValue(stream, &RkgDeserialization::ReadUnsignedInteger, out);
}

std::uint32_t ReadProductDouble(RkDeserialization& stream, double& out) {
    return ReadValue(stream, &RkgDeserialization::ReadDouble, out);
}

std::uint32_t ReadProductString(RkDeserialization& stream, RkString& out) {
    RkString value;
    if (stream.ReadString(value) == 0) {
        return ProductReadFailed(stream);
    }
    out = value;
    return 1;
}

std::uint32_t ReadProductStrings(RkDeserialization& stream, RkgArray<RkString>& out) {
    // Each text takes at least its presence bit.
    std::uint32_t count = 0;
    if (!ReadCount(stream, 1, count)) {
        return ProductReadFailed(stream);
    }
    // The texts collect in a local list, so a failure at the third of five leaves out as it was. A
    // failed read and exhausted memory both end as false here.
    const bool complete = GuardAllocation(stream, [&] {
        RkgArray<RkString> texts;
        for (std::uint32_t i = 0; i < count; ++i) {
            RkString text;
            if (ReadProductString(stream, text) == 0) {
                return false;
            }
            texts.Append(text);
        }
        out = texts;
        return true;
    });
    return complete ? 1 : ProductReadFailed(stream);
}

std::uint32_t ReadLegacyStatusBool(RkDeserialization& stream, ProductStatusRecord& status) {
    const std::uint32_t third = stream.GetThirdVersion();
    if (third >= kLegacyStatusBoolVersion) {
        return 1;
    }
    // The bool is consumed even where its value is dropped, or the next read would start one value
    // too early.
    bool set = false;
    if (ReadProductBool(stream, set) == 0) {
        return 0;
    }
    if (third < kLegacyStatusBitVersion) {
        SetStatusBit(status.Word1, kLegacyStatusBit, set);
    }
    return 1;
}

std::uint32_t WriteLegacyStatusBool(RkSerialization& stream, const ProductStatusRecord& status) {
    const std::uint32_t third = stream.GetSecondVersion();
    if (third >= kLegacyStatusBoolVersion) {
        return 1;
    }
    // At third version 6000 a Word1 of 3 writes true; at 6500 it writes false, as the reader
    // ignores the value there, but the bool still takes its place in the stream.
    const bool set = third < kLegacyStatusBitVersion && (status.Word1 & kLegacyStatusBit) != 0;
    return stream.WriteBool(set ? 1 : 0);
}

}  // namespace palvex::detail
