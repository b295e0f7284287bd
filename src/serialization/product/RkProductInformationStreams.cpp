// The PRC write and read of the product information's base, of its flat
// record for older streams and of the modeller information; the rest of
// these classes stands in the model.

#include "model/RkModellerInformation.h"
#include "model/options/RkOldProductInformation.h"
#include "model/RkProductInformation.h"
#include "rkgeom/stream/RkgDeserialization.h"
#include "rkgeom/stream/RkgInputBuffer.h"
#include "streaming/ProductInformationStreaming.h"
#include "streaming/ProductStatusRecord.h"
#include "streaming/RkDeserialization.h"
#include "streaming/RkSerialization.h"

namespace {

// Third versions from this on leave the names, the file name and its stamp to
// the owner's file structure.
constexpr std::uint32_t kFileFieldsDroppedVersion = 7085;
// The versions that carry the base's last u32.
constexpr std::uint32_t kOldFormatValueFirst = 5326;
// Both limits belong to the range: 5326 and 7042 carry the value, 5325 and 7043 do not.
constexpr std::uint32_t kOldFormatValueLast = 7042;
// The first version with word 3.
constexpr std::uint32_t kWord3Version = 6055;

}  // namespace

// Writes the part that the reader classes put in front of their own fields. Of the status only
// Word2 and Word3 go out here, and in the flat form neither does; Word1 is left to the classes
// that stream its bits.
std::uint32_t RkProductInformation::Serialize(RkSerialization& stream, const ProductStatusRecord& status) const {
    const std::uint32_t version = stream.GetVersion();
    if (version < palvex::detail::kProductInformationClassVersion) {
        // Older streams know only the flat record.
        RkOldProductInformation record;
        CopyToRecord(record);
        return record.Serialize(stream);
    }
    // A generic information writes just a 1; any other writes 0 and then its type. Deserialize
    // starts at Word2, so its caller must have taken the bool and the type from the stream
    // beforehand.
    std::uint32_t result = stream.WriteBool(IsGeneric() ? 1 : 0);
    if (!IsGeneric()) {
        result = stream.WriteInteger(static_cast<std::int32_t>(ModellerType()));
    }
    result = stream.WriteInteger(status.Word2);
    if (stream.GetSecondVersion() < kFileFieldsDroppedVersion) {
        result = stream.WriteUnsignedInteger(strings.size);
        for (std::uint32_t i = 0; i < strings.size; ++i) {
            result = stream.WriteString(strings[i]);
        }
        result = stream.WriteString(fileName);
        result = stream.WriteUnsignedInteger(fileTime);
        result = stream.WriteUnsignedInteger(fileSize);
    }
    result = stream.WriteString(tolerancingStandard);
    if (version >= kOldFormatValueFirst && version <= kOldFormatValueLast) {
        result = stream.WriteUnsignedInteger(oldFormatValue);
    }
    // Follows the old format value, so versions 6055 to 7042 hold both, in this order.
    if (version >= kWord3Version) {
        result = stream.WriteInteger(status.Word3);
    }
    return result;
}

// Fills the members and the status as it reads and returns 0 at the first failure, with whatever
// came earlier already replaced. A derived class must stop on that 0, since the stream no longer
// stands at its first field.
std::uint32_t RkProductInformation::Deserialize(RkDeserialization& stream, ProductStatusRecord& status) {
    using namespace palvex::detail;
    const std::uint32_t version = stream.GetVersion();
    // Streams below this version hold the flat record, whose layout differs from the start;
    // RkOldProductInformation::Deserialize reads that one.
    if (version < kProductInformationClassVersion) {
        return ProductReadFailed(stream);
    }
    if (ReadProductInteger(stream, status.Word2) == 0) {
        return 0;
    }
    // The strings, file name, time and size are present or absent as one group. When absent, the
    // members keep what they held before.
    if (stream.GetThirdVersion() < kFileFieldsDroppedVersion) {
        if (ReadProductStrings(stream, strings) == 0) {
            return 0;
        }
        if (ReadProductString(stream, fileName) == 0 || ReadProductUnsigned(stream, fileTime) == 0 ||
            ReadProductUnsigned(stream, fileSize) == 0) {
            return 0;
        }
    }
    if (ReadProductString(stream, tolerancingStandard) == 0) {
        return 0;
    }
    if (version >= kOldFormatValueFirst && version <= kOldFormatValueLast &&
        ReadProductUnsigned(stream, oldFormatValue) == 0) {
        return 0;
    }
    if (version >= kWord3Version && ReadProductInteger(stream, status.Word3) == 0) {
        return 0;
    }
    return 1;
}

void RkProductInformation::PrepareSerialize() {}

namespace {

constexpr std::uint32_t kValueFlagsVersion = 3316;
// Later additions stand at the end of the flat record: version 3315 has neither, 4000 has the
// flags and the last value, and 4071 has the tolerancing standard as well.
constexpr std::uint32_t kStandardVersion = 4071;

}  // namespace

std::uint32_t RkOldProductInformation::Serialize(RkSerialization& stream) const {
    const std::uint32_t version = stream.GetVersion();
    std::uint32_t result = 1;
    // The six doubles carry no count or tag, so their order in this list is the format.
    // Deserialize lists the same members in the same order, and both lists must change together.
    for (double value : {value1, value2, unit, value8, value16, value32}) {
        result = stream.WriteDouble(value);
    }
    result = stream.WriteUnsignedInteger(shortValue);
    result = stream.WriteUnsignedInteger(strings.size);
    for (std::uint32_t i = 0; i < strings.size; ++i) {
        result = stream.WriteString(strings[i]);
    }
    if (version >= kValueFlagsVersion) {
        result = stream.WriteUnsignedInteger(valueFlags);
        result = stream.WriteUnsignedInteger(lastValue);
    }
    if (version >= kStandardVersion) {
        result = stream.WriteString(tolerancingStandard);
    }
    return result;
}

std::uint32_t RkOldProductInformation::Deserialize(RkDeserialization& stream) {
    using namespace palvex::detail;
    const std::uint32_t version = stream.GetVersion();
    // The list holds addresses because a list of the doubles themselves would hold copies, and the
    // values read would never reach the members.
    for (double* value : {&value1, &value2, &unit, &value8, &value16, &value32}) {
        if (ReadProductDouble(stream, *value) == 0) {
            return 0;
        }
    }
    if (ReadProductShort(stream, shortValue) == 0 || ReadProductStrings(stream, strings) == 0) {
        return 0;
    }
    // Both shorts hang on one version test, as in the write; if either cannot be read, the whole
    // read fails.
    if (version >= kValueFlagsVersion &&
        (ReadProductShort(stream, valueFlags) == 0 || ReadProductShort(stream, lastValue) == 0)) {
        return 0;
    }
    if (version >= kStandardVersion && ReadProductString(stream, tolerancingStandard) == 0) {
        return 0;
    }
    return 1;
}

void RkOldProductInformation::PrepareSerialize() {}

namespace {

// Below this version only the main type is written.
constexpr std::uint32_t kTypeListVersion = 3148;
// Each listed type takes at least one bit.
constexpr std::uint32_t kTypeBits = 1;

}  // namespace

// From version 3148 on the types go out as a count and a list, below it as one bare integer: three
// types take four integers in the new form and one in the old. The name closes both forms.
std::uint32_t RkModellerInformation::Serialize(RkSerialization& stream) const {
    if (stream.GetVersion() >= kTypeListVersion) {
        stream.WriteInteger(static_cast<std::int32_t>(modellerTypes.size));
        for (std::uint32_t i = 0; i < modellerTypes.size; ++i) {
            stream.WriteInteger(static_cast<std::int32_t>(modellerTypes.data[i]));
        }
    } else {
        stream.WriteInteger(static_cast<std::int32_t>(ModellerType()));
    }
    return stream.WriteString(name);
}

// Accepts both forms of the type list and gathers them in a local, so that a failed read leaves
// the object's types and name as they were.
std::uint32_t RkModellerInformation::Deserialize(RkDeserialization& stream) {
    using namespace palvex::detail;
    RkgArray<std::uint32_t> types;
    if (stream.GetVersion() >= kTypeListVersion) {
        std::int32_t count = 0;
        if (ReadProductInteger(stream, count) == 0) {
            return 0;
        }
        // The count is signed in the stream, so a negative one is refused before the cast, which
        // would turn -1 into 4294967295. CountFits then holds it against the input before any
        // storage is reserved for it.
        if (count < 0 || !CountFits(*stream.GetInput(), static_cast<std::uint32_t>(count), kTypeBits)) {
            return ProductReadFailed(stream);
        }
        const auto size = static_cast<std::uint32_t>(count);
        for (std::uint32_t i = 0; i < size; ++i) {
            std::int32_t type = 0;
            if (ReadProductInteger(stream, type) == 0) {
                return 0;
            }
            const bool appended = GuardAllocation(stream, [&] {
                // More room is asked for only when the list is full, and only after the next type
                // has in fact been read.
                if (types.size == types.capacity) {
                    types.Reserve(NextListCapacity(types.capacity, size, sizeof(std::uint32_t)));
                }
                // The comma makes the lambda yield true whatever Append returns, so a false from
                // GuardAllocation comes from the guard and not from the lambda.
                return types.Append(static_cast<std::uint32_t>(type)), true;
            });
            if (!appended) {
                return 0;
            }
        }
    } else {
        // The old form has no count in front and gives a list of exactly one type.
        std::int32_t first = 0;
        if (ReadProductInteger(stream, first) == 0) {
            return 0;
        }
        if (!GuardAllocation(stream, [&] { return types.Append(static_cast<std::uint32_t>(first)), true; })) {
            return 0;
        }
    }
    RkString readName;
    if (ReadProductString(stream, readName) == 0) {
        return 0;
    }
    // Both members change only here, once the name has arrived too. Taking the types earlier would
    // leave new types beside an old name when the stream ends before the name.
    TakeArray(modellerTypes, types);
    name = readName;
    return 1;
}

void RkModellerInformation::PrepareSerialize(RkSerializationWriteContext& /*context*/) const {}
