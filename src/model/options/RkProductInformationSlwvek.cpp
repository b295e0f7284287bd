#include "model/options/RkProductInformationSlwvek.h"

#include <algorithm>

#include "model/options/ProductInformationRules.h"
#include "model/options/ReaderParametersRules.h"
#include "rkgeom/stream/RkgDeserialization.h"
#include "serialization/core/ProductInformationStreaming.h"
#include "serialization/core/ProductStatusRecord.h"
#include "serialization/core/RkDeserialization.h"
#include "serialization/core/RkSerialization.h"

namespace {

constexpr std::uint32_t kSlwReaderType = 22;
// The last version with the four status bools, and with the dropped pair.
constexpr std::uint32_t kStatusBoolsLast = 7042;
constexpr std::uint32_t kDroppedPairLast = 4270;
constexpr std::uint32_t kLastBoolFirst = 6055;
constexpr std::uint16_t kStoredCodes = 4 | 16 | 32;
constexpr double kSlwMeasures[6] = {1e-5, 1e-5, 1.0, 1.0, 1e-7, 10000.0};

// The same text (two absent included), or both present and equal unit by unit.
bool SameExactText(const RkString& a, const RkString& b) {
    return a.GetText() == b.GetText() ||
           (a.GetText() != nullptr && b.GetText() != nullptr && a.Compare(b.GetText()) == 0);
}

std::int32_t CompareText(const RkString& a, const RkString& b) { return a.Compare(b.GetText()); }

struct StatusBit {
    std::uint32_t bit;
    // The bool says the bit is clear.
    bool inverted;
};

constexpr StatusBit kStatusBools[4] = {{32, true}, {8, false}, {2, false}, {4, false}};

}  // namespace

RkAdditionalProductInformationSlwvek::~RkAdditionalProductInformationSlwvek() = default;

std::uint32_t RkAdditionalProductInformationSlwvek::Serialize(RkSerialization& stream) const {
    stream.WriteString(Text1);
    stream.WriteString(Text2);
    stream.WriteInteger(Number);
    stream.WriteString(Text3);
    return stream.WriteUnsignedInteger(Code);
}

std::uint32_t RkAdditionalProductInformationSlwvek::Deserialize(RkDeserialization& stream) {
    using namespace palvex::detail;
    std::uint32_t code = 0;
    if (ReadProductString(stream, Text1) == 0 || ReadProductString(stream, Text2) == 0 ||
        ReadProductInteger(stream, Number) == 0 || ReadProductString(stream, Text3) == 0 ||
        ReadProductUnsigned(stream, code) == 0) {
        return 0;
    }
    Code = static_cast<std::uint16_t>(code);
    return 1;
}

void RkAdditionalProductInformationSlwvek::PrepareSerialize(RkSerialization&) const {}

bool RkAdditionalProductInformationSlwvek::IsEqual(const RkAdditionalProductInformationSlwvek& other) const {
    return SameExactText(Text1, other.Text1) && SameExactText(Text2, other.Text2) &&
           SameExactText(Text3, other.Text3) && Code == other.Code;
}

std::int32_t RkAdditionalProductInformationSlwvek::Compare(const RkAdditionalProductInformationSlwvek& other) const {
    for (const auto& [own, theirs] : {std::pair{&Text1, &other.Text1}, std::pair{&Text2, &other.Text2},
                                      std::pair{&Text3, &other.Text3}}) {
        const std::int32_t result = CompareText(*own, *theirs);
        if (result != 0) {
            return result;
        }
    }
    return palvex::detail::Order(Code, other.Code);
}

bool RkSlwEntry::operator==(const RkSlwEntry& other) const {
    return Value == other.Value && Name.Compare(other.Name.GetText()) == 0;
}

RkSlwEntryArray::RkSlwEntryArray(std::uint32_t count, const RkSlwEntry* source)
    : data(count > 0 ? new RkSlwEntry[count] : nullptr), size(count), capacity(count) {
    if (source != nullptr) {
        std::copy(source, source + count, data.get());
    }
}

RkSlwEntryArray::RkSlwEntryArray(const RkSlwEntryArray& other)
    : data(other.capacity > 0 ? new RkSlwEntry[other.capacity] : nullptr),
      size(other.size),
      capacity(other.capacity) {
    std::copy(other.data.get(), other.data.get() + other.size, data.get());
}

RkSlwEntryArray& RkSlwEntryArray::operator=(const RkSlwEntryArray& other) {
    if (&other != this) {
        RkSlwEntryArray copy(other);
        std::swap(data, copy.data);
        std::swap(size, copy.size);
        std::swap(capacity, copy.capacity);
    }
    return *this;
}

RkSlwEntryArray::~RkSlwEntryArray() = default;

void RkSlwEntryArray::Clear() noexcept {
    data.reset();
    size = 0;
    capacity = 0;
}

void RkSlwEntryArray::GrowTo(std::uint32_t wanted) {
    if (wanted <= capacity) {
        return;
    }
    std::unique_ptr<RkSlwEntry[]> grown(new RkSlwEntry[wanted]);
    std::copy(data.get(), data.get() + size, grown.get());
    data = std::move(grown);
    capacity = wanted;
}

void RkSlwEntryArray::Append(const RkSlwEntry& entry) {
    if (size == capacity) {
        GrowTo(capacity == 0 ? 4 : capacity * 2);
    }
    data[size++] = entry;
}

RkProductInformationSlwvek::RkProductInformationSlwvek(const RkProductInformationSlwvek& other) = default;

RkProductInformationSlwvek::~RkProductInformationSlwvek() = default;

std::uint32_t RkProductInformationSlwvek::Serialize(RkSerialization& stream, const ProductStatusRecord& status) const {
    std::uint32_t result = RkProductInformation::Serialize(stream, status);
    const std::uint32_t version = stream.GetVersion();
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
            SetStatusBit(status.Word1, bool_.bit, value != bool_.inverted);
        }
    }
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
    if (version >= kLastBoolFirst && version <= kStatusBoolsLast) {
        bool set = false;
        if (ReadProductBool(stream, set) == 0) {
            return 0;
        }
        SetStatusBit(status.Word1, 1, set);
    }
    return 1;
}

RkProductInformation* RkProductInformationSlwvek::Clone() const { return palvex::detail::CloneOf(*this); }

bool RkProductInformationSlwvek::GetValue(std::uint16_t, RkString&) const { return false; }

bool RkProductInformationSlwvek::GetValue(std::uint16_t, std::uint16_t&) const { return false; }

bool RkProductInformationSlwvek::GetValue(std::uint16_t code, double& out) const {
    return palvex::detail::FixedMeasure(kSlwMeasures, kStoredCodes, code, out);
}

bool RkProductInformationSlwvek::HasValue(std::uint16_t code) const {
    return code != 0 && (code & kStoredCodes) == code;
}

std::uint16_t RkProductInformationSlwvek::GetValueFlags() const { return kStoredCodes; }

bool RkProductInformationSlwvek::GetDefaultValue(std::uint16_t, std::uint16_t&) const { return false; }

bool RkProductInformationSlwvek::GetDefaultValue(std::uint16_t code, double& out) const {
    return palvex::detail::FixedMeasure(kSlwMeasures, 63, code, out);
}

std::uint32_t RkProductInformationSlwvek::ModellerType() const { return kSlwReaderType; }

std::uint32_t RkProductInformationSlwvek::CopyFromRecord(const RkOldProductInformation& record) {
    palvex::detail::TakeNamesAndFile(*this, record);
    return 0;
}

bool RkProductInformationSlwvek::IsCompatibleWith(const RkProductInformation* other, const void*) const {
    const auto* const slw = palvex::detail::SameReaderAs(*this, other);
    if (slw == nullptr || !Additional.IsEqual(slw->Additional) || Entries.Size() != slw->Entries.Size()) {
        return false;
    }
    for (std::uint32_t i = 0; i < Entries.Size(); ++i) {
        if (Entries[i].Value != slw->Entries[i].Value) {
            return false;
        }
    }
    for (std::uint32_t i = 0; i < Entries.Size(); ++i) {
        if (Entries[i].Name.Compare(slw->Entries[i].Name.GetText()) != 0) {
            return false;
        }
    }
    return true;
}

std::int32_t RkProductInformationSlwvek::Compare(const RkProductInformation& other) const {
    using palvex::detail::Order;
    const std::int32_t base = RkProductInformation::Compare(other);
    const auto* const slw = dynamic_cast<const RkProductInformationSlwvek*>(&other);
    if (base != 0 || slw == nullptr) {
        return base;
    }
    std::int32_t result = Additional.Compare(slw->Additional);
    if (result == 0) {
        result = Order(Entries.Size(), slw->Entries.Size());
    }
    for (std::uint32_t i = 0; result == 0 && i < Entries.Size(); ++i) {
        result = Order(Entries[i].Value, slw->Entries[i].Value);
    }
    for (std::uint32_t i = 0; result == 0 && i < Entries.Size(); ++i) {
        result = CompareText(Entries[i].Name, slw->Entries[i].Name);
    }
    return result;
}

RkReadSlwParameters::~RkReadSlwParameters() = default;

std::uint32_t RkReadSlwParameters::GetReaderType() const { return kSlwReaderType; }

std::int32_t RkReadSlwParameters::CopyFrom(const RkReadParameters& source) {
    return palvex::detail::CopyReaderParameters(*this, source, [this](const RkReadSlwParameters& own) {
        Flag1 = own.Flag1;
        Text = own.Text;
    });
}
