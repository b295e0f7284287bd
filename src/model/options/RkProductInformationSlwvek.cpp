#include "model/options/RkProductInformationSlwvek.h"

#include <algorithm>

#include "model/options/ProductInformationRules.h"
#include "model/options/ReaderParametersRules.h"

namespace {

constexpr std::uint32_t kSlwReaderType = 22;
constexpr std::uint16_t kStoredCodes = 4 | 16 | 32;
constexpr double kSlwMeasures[6] = {1e-5, 1e-5, 1.0, 1.0, 1e-7, 10000.0};

// The same text (two absent included), or both present and equal unit by unit.
bool SameExactText(const RkString& a, const RkString& b) {
    return a.GetText() == b.GetText() ||
           (a.GetText() != nullptr && b.GetText() != nullptr && a.Compare(b.GetText()) == 0);
}

std::int32_t CompareText(const RkString& a, const RkString& b) { return a.Compare(b.GetText()); }

}  // namespace

RkAdditionalProductInformationSlwvek::~RkAdditionalProductInformationSlwvek() = default;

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
