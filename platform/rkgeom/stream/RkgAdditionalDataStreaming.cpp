// The stream forms of the additional data: kept with the stream so that the
// object root does not depend on it.

#include "rkgeom/core/RkgAdditionalData.h"
#include "rkgeom/core/RkgAdditionalDataBaseTypes.h"
#include "rkgeom/stream/RkgDeserialization.h"
#include "rkgeom/stream/RkgSerialization.h"

namespace {

// Smallest coded sizes: an UnsignedInteger 1 bit, a Double 2, a Character 8.
constexpr std::uint32_t kWordBits = 1;
constexpr std::uint32_t kDoubleBits = 2;
constexpr std::uint32_t kByteBits = 8;

}  // namespace

// Writes the key and flags with no type id in front.
std::uint32_t RkgAdditionalData::Serialize(RkgSerialization& stream) const {
    return SerializeData(stream);
}

// The order key, flag1, flag2 is the one Deserialize reads, so a change here needs the same change
// there.
std::uint32_t RkgAdditionalData::SerializeData(RkgSerialization& stream) const {
    stream.WriteUnsignedInteger(key);
    stream.WriteCharacter(flag1);
    return stream.WriteCharacter(flag2);
}

// Reads into locals first, so that a stream that fails after the key or the first flag leaves this
// object as it was.
std::uint32_t RkgAdditionalData::Deserialize(RkgDeserialization& stream) {
    std::uint32_t readKey = 0;
    std::uint8_t first = 0;
    std::uint8_t second = 0;
    if (stream.ReadUnsignedInteger(readKey) == 0 || stream.ReadCharacter(first) == 0 ||
        stream.ReadCharacter(second) == 0) {
        return 0;
    }
    key = readKey;
    flag1 = first;
    flag2 = second;
    return 1;
}

// The type id goes out first, but Deserialize starts at the key, so the id has to be consumed
// before that method is called.
std::uint32_t RkgAdditionalDataBaseTypes::Serialize(RkgSerialization& stream) const {
    stream.WriteTypeId(RkgAdditionalDataBaseTypesType);
    SerializeData(stream);
    palvex::detail::WriteCountedList(stream, words, &RkgSerialization::WriteUnsignedInteger);
    palvex::detail::WriteCountedList(stream, doubles, &RkgSerialization::WriteDouble);
    palvex::detail::WriteCountedList(stream, bytes, &RkgSerialization::WriteCharacter);
    // Success is judged once, from the stream's status after the three lists, rather than from
    // what each write returned.
    return stream.GetStatus() == 0 ? 1 : 0;
}

// The whole entry is read into a temporary and moved over at the end: a failure in the third list,
// for example, leaves the key, flags and lists here untouched.
std::uint32_t RkgAdditionalDataBaseTypes::Deserialize(RkgDeserialization& stream) {
    using palvex::detail::ReadCountedList;
    RkgAdditionalDataBaseTypes read(GetKey(), GetFlag1(), GetFlag2());
    // The qualified call matters: a plain read.Deserialize would name this method again and
    // recurse without end. The input test comes first, so nothing is read without an input.
    if (stream.GetInput() == nullptr || read.RkgAdditionalData::Deserialize(stream) == 0 ||
        !ReadCountedList(stream, kWordBits, &RkgDeserialization::ReadUnsignedInteger, read.words) ||
        !ReadCountedList(stream, kDoubleBits, &RkgDeserialization::ReadDouble, read.doubles) ||
        !ReadCountedList(stream, kByteBits, &RkgDeserialization::ReadCharacter, read.bytes)) {
        return 0;
    }
    // The lists are taken over whole: nothing is copied, so nothing can fail.
    SetKey(read.GetKey());
    SetFlag1(read.GetFlag1());
    SetFlag2(read.GetFlag2());
    palvex::detail::TakeArray(words, read.words);
    palvex::detail::TakeArray(doubles, read.doubles);
    palvex::detail::TakeArray(bytes, read.bytes);
    return 1;
}

// Adds one word per call to those the entry already has; no count is read here.
std::uint32_t RkgDeserialization::ReadBaseTypeValue1(RkgAdditionalDataBaseTypes& entry) {
    std::uint32_t v = 0;
    if (ReadUnsignedInteger(v) == 0) {
        return 0;
    }
    // By this point the value has been read from the stream, so a failed append returns 0 with
    // that value missing from the entry.
    const bool kept = palvex::detail::GuardAllocation(*this, [&] {
        entry.words.Append(v);
        return true;
    });
    return kept ? 1 : 0;
}

std::uint32_t RkgDeserialization::ReadBaseTypeValue2(RkgAdditionalDataBaseTypes& entry) {
    double v = 0;
    if (ReadDouble(v) == 0) {
        return 0;
    }
    const bool kept = palvex::detail::GuardAllocation(*this, [&] {
        entry.doubles.Append(v);
        return true;
    });
    return kept ? 1 : 0;
}

// Unlike the two single-value readers this takes a whole counted list, and it reads straight into
// the entry with no temporary in between.
std::uint32_t RkgDeserialization::ReadBaseTypeValue3(RkgAdditionalDataBaseTypes& entry) {
    return palvex::detail::ReadCountedList(*this, kByteBits, &RkgDeserialization::ReadCharacter, entry.bytes) ? 1 : 0;
}
