// The PRC write and read of the Slw reader's product information; the
// rest of the class stands with the reader options in the model.

#include "model/options/RkProductInformationSlwvek.h"

#include "rkgeom/stream/RkgDeserialization.h"
#include "streaming/ProductInformationStreaming.h"
#include "streaming/ProductStatusRecord.h"
#include "streaming/RkDeserialization.h"
#include "streaming/RkSerialization.h"

namespace {

// The last version with the four status bools, and with the dropped pair.
constexpr std::uint32_t kStatusBoolsLast = 7042;
constexpr std::uint32_t kDroppedPairLast = 4270;
// Together the limits give these layouts: version 4270 has the four bools and the pair, 5000 only
// the four bools, 6055 to 7042 the four bools and the last one, and 7043 none of them.
constexpr std::uint32_t kLastBoolFirst = 6055;

struct StatusBit {
    std::uint32_t bit;
    // The bool says the bit is clear.
    bool inverted;
};

// The order is that of the stream, not of the bit values. Word1 at 34, which is bits 32 and 2,
// goes out as 0, 0, 1, 0: the first entry is inverted, so its set bit becomes 0.
constexpr StatusBit kStatusBools[4] = {{32, true}, {8, false}, {2, false}, {4, false}};

}  // namespace

std::uint32_t RkAdditionalProductInformationSlwvek::Serialize(RkSerialization& stream) const {
    stream.WriteString(Text1);
    stream.WriteString(Text2);
    stream.WriteInteger(Number);
    stream.WriteString(Text3);
    return stream.WriteUnsignedInteger(Code);
}

// Fills the members as it reads, so a failure part way leaves the earlier ones replaced; only Code
// waits in a local for the whole block.
std::uint32_t RkAdditionalProductInformationSlwvek::Deserialize(RkDeserialization& stream) {
    using namespace palvex::detail;
    std::uint32_t code = 0;
    if (ReadProductString(stream, Text1) == 0 || ReadProductString(stream, Text2) == 0 ||
        ReadProductInteger(stream, Number) == 0 || ReadProductString(stream, Text3) == 0 ||
        ReadProductUnsigned(stream, code) == 0) {
        return 0;
    }
    // Keeps the low 16 bits only: a stored 65541 becomes 5.
    Code = static_cast<std::uint16_t>(code);
    return 1;
}

void RkAdditionalProductInformationSlwvek::PrepareSerialize(RkSerialization&) const {}

std::uint32_t RkProductInformationSlwvek::Serialize(RkSerialization& stream, const ProductStatusRecord& status) const {
    std::uint32_t result = RkProductInformation::Serialize(stream, status);
    const std::uint32_t version = stream.GetVersion();
    // Below this version the base has written its flat record, and the Slw fields are left out.
    if (version < palvex::detail::kProductInformationClassVersion) {
        return result;
    }
    result = Additional.Serialize(stream);
    if (version <= kStatusBoolsLast) {
        for (const StatusBit& bool_ : kStatusBools) {
            const bool set = (status.Word1 & bool_.bit) != 0;
            stream.WriteBool(set != bool_.inverted ? 1 : 0);
        }
    }
    if (version <= kDroppedPairLast) {
        stream.WriteBool(status.Word2 != 5 ? 1 : 0);
        // The number goes out a second time here; Additional has already written it in its own
        // block.
        stream.WriteInteger(Additional.Number);
    }
    result = stream.WriteUnsignedInteger(Entries.Size());
    for (std::uint32_t i = 0; i < Entries.Size(); ++i) {
        stream.WriteUnsignedInteger(Entries[i].Value);
        result = stream.WriteString(Entries[i].Name);
    }
    if (version >= kLastBoolFirst && version <= kStatusBoolsLast) {
        result = stream.WriteBool((status.Word1 & 1) != 0 ? 1 : 0);
    }
    return result;
}

// The status is changed while the stream is read, so after a return of 0 it can hold a mix of old
// and new bits.
std::uint32_t RkProductInformationSlwvek::Deserialize(RkDeserialization& stream, ProductStatusRecord& status) {
    using namespace palvex::detail;
    if (RkProductInformation::Deserialize(stream, status) == 0 || Additional.Deserialize(stream) == 0) {
        return 0;
    }
    const std::uint32_t version = stream.GetVersion();
    if (version <= kStatusBoolsLast) {
        for (const StatusBit& bool_ : kStatusBools) {
            bool value = false;
            if (ReadProductBool(stream, value) == 0) {
                return 0;
            }
            // The same comparison undoes the write: a 0 read for the inverted first entry gives
            // false != true, so bit 32 is set.
            SetStatusBit(status.Word1, bool_.bit, value != bool_.inverted);
        }
    }
    // The pair is read only to move past it: Word2 stays as the base read it, and Number as
    // Additional read it. Without these reads the entry count would be taken from the wrong place.
    if (version <= kDroppedPairLast) {
        bool dropped = false;
        std::int32_t number = 0;
        if (ReadProductBool(stream, dropped) == 0 || ReadProductInteger(stream, number) == 0) {
            return 0;
        }
    }
    // Each entry takes at least its value's bit, so a count past the bits
    // left is damage; the storage grows with the entries read, never by the
    // count alone.
    std::uint32_t count = 0;
    if (!ReadCount(stream, 1, count)) {
        return ProductReadFailed(stream);
    }
    // Cleared only once the count has passed, so a bad count leaves the old entries standing; a
    // failure further on leaves those read up to then.
    Entries.Clear();
    const bool complete = GuardAllocation(stream, [&] {
        for (std::uint32_t i = 0; i < count; ++i) {
            RkSlwEntry entry;
            if (ReadProductUnsigned(stream, entry.Value) == 0 || ReadProductString(stream, entry.Name) == 0) {
                return false;
            }
            Entries.Append(entry);
        }
        return true;
    });
    if (!complete) {
        return ProductReadFailed(stream);
    }
    // This bool stands behind the entries, apart from the other four, so it cannot join their
    // table.
    if (version >= kLastBoolFirst && version <= kStatusBoolsLast) {
        bool set = false;
        if (ReadProductBool(stream, set) == 0) {
            return 0;
        }
        SetStatusBit(status.Word1, 1, set);
    }
    return 1;
}
