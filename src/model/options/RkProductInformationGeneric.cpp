/*
 * Keeps six doubles, a 16-bit value, a format name and a flag word, and answers queries by code,
 * where each code is one bit of that word. GetValue asks HasValue first and then reads the stored
 * member, while GetDefaultValue reads the same member without looking at the flags. The setters
 * fill the members and SetValueFlag marks them, so a caller that wants GetValue to succeed has to
 * do both. CopyFromRecord brings values and flags over together.
 */
#include "model/options/RkProductInformationGeneric.h"

#include "model/options/RkOldProductInformation.h"
#include "rkgeom/core/RkgKind.h"

// The defaults land in the same slots as real values, so GetDefaultValue returns them at once
// while GetValue answers false until the code's bit is set.
RkProductInformationGeneric::RkProductInformationGeneric() noexcept
    : RkProductInformationGeneric(DefaultDoubleValue1(), DefaultDoubleValue2(), DefaultUnit(), DefaultDoubleValue8(),
                                  DefaultDoubleValue16(), DefaultDoubleValue32(), DefaultFlagValue()) {}

// The array order is the ascending order of the codes and has to agree with DoubleSlot. The
// parameter flagValue is the value of code 64 and goes to shortValue; the flag word itself starts
// at 0.
RkProductInformationGeneric::RkProductInformationGeneric(double value1, double value2, double unit, double value8,
                                                         double value16, double value32,
                                                         std::uint16_t flagValue) noexcept
    : modellerType(0), values{value1, value2, unit, value8, value16, value32}, shortValue(flagValue), valueFlags(0) {}

RkProductInformationGeneric::RkProductInformationGeneric(const RkProductInformationGeneric& other) = default;

// Copies member by member, so a new field must be added here by hand, whereas the defaulted copy
// constructor picks it up without a change.
RkProductInformationGeneric& RkProductInformationGeneric::operator=(const RkProductInformationGeneric& other) {
    if (&other == this) {
        return *this;
    }
    RkProductInformation::operator=(other);
    modellerType = other.modellerType;
    for (int i = 0; i < 6; ++i) {
        values[i] = other.values[i];
    }
    shortValue = other.shortValue;
    formatName = other.formatName;
    valueFlags = other.valueFlags;
    return *this;
}

RkProductInformationGeneric::~RkProductInformationGeneric() = default;

RKG_DEFINE_CLONE(RkProductInformationGeneric, RkProductInformation)

bool RkProductInformationGeneric::GetValue(std::uint16_t code, RkString& out) const {
    // A format name that is stored but not marked fails here, and out keeps what the caller had in
    // it.
    if (!HasValue(code)) {
        return false;
    }
    if (code == RkProductValueCode::kFileName) {
        out = *GetFileName();
        return true;
    }
    if (code == RkProductValueCode::kFormatName) {
        out = formatName;
        return true;
    }
    return false;
}

bool RkProductInformationGeneric::GetValue(std::uint16_t code, std::uint16_t& out) const {
    // The qualified name bypasses virtual dispatch, so an override of GetDefaultValue in a derived
    // class has no effect on this result.
    return HasValue(code) && RkProductInformationGeneric::GetDefaultValue(code, out);
}

bool RkProductInformationGeneric::GetValue(std::uint16_t code, double& out) const {
    return HasValue(code) && RkProductInformationGeneric::GetDefaultValue(code, out);
}

// One shared bit is enough: with flags 4, code 5 gives 5 & 4 = 4 and so true, though GetValue
// still answers false for 5 because no slot matches it exactly. Code 0 is never set.
bool RkProductInformationGeneric::HasValue(std::uint16_t code) const { return (valueFlags & code) != 0; }

bool RkProductInformationGeneric::GetDefaultValue(std::uint16_t code, std::uint16_t& out) const {
    if (code != RkProductValueCode::kFlagValue) {
        return false;
    }
    out = shortValue;
    return true;
}

bool RkProductInformationGeneric::GetDefaultValue(std::uint16_t code, double& out) const {
    const int slot = DoubleSlot(code);
    if (slot < 0) {
        return false;
    }
    out = values[slot];
    return true;
}

// SetValues and the text setters leave the flags alone, so the record's flag word is assigned
// separately and replaces the old one whole. The modeller type stays as it was.
std::uint32_t RkProductInformationGeneric::CopyFromRecord(const RkOldProductInformation& record) {
    Strings() = record.Strings();
    SetValues(record.Value1(), record.Value2(), record.Unit(), record.Value8(), record.Value16(), record.Value32(),
              record.ShortValue());
    SetFileName(record.GetFileName());
    formatName = record.FormatName();
    SetTolerancingStandard(record.TolerancingStandard());
    valueFlags = record.ValueFlags();
    return 0;
}

// Asks the other object through IsGeneric instead of comparing contents, so two generics with
// different values are still compatible.
bool RkProductInformationGeneric::IsCompatibleWith(const RkProductInformation* other, const void*) const {
    return other != nullptr && other->IsGeneric();
}

bool RkProductInformationGeneric::IsGeneric() const { return true; }

void RkProductInformationGeneric::SetValues(double value1, double value2, double unit, double value8, double value16,
                                            double value32, std::uint16_t newShortValue) noexcept {
    values[0] = value1;
    values[1] = value2;
    values[2] = unit;
    values[3] = value8;
    values[4] = value16;
    values[5] = value32;
    shortValue = newShortValue;
}

void RkProductInformationGeneric::SetValueFlag(std::uint16_t code, bool set) noexcept {
    // The operands are promoted to int, hence the casts back to 16 bits. Clearing code 4 from
    // flags 5 gives 5 & ~4 = 1, and clearing a bit that is not set changes nothing.
    valueFlags = set ? static_cast<std::uint16_t>(valueFlags | code) : static_cast<std::uint16_t>(valueFlags & ~code);
}

// Matches single codes only: 16 gives slot 4, while a combination such as 3 gives -1, which
// callers must test before indexing.
int RkProductInformationGeneric::DoubleSlot(std::uint16_t code) noexcept {
    switch (code) {
    case RkProductValueCode::kDoubleValue1:
        return 0;
    case RkProductValueCode::kDoubleValue2:
        return 1;
    case RkProductValueCode::kUnit:
        return 2;
    case RkProductValueCode::kDoubleValue8:
        return 3;
    case RkProductValueCode::kDoubleValue16:
        return 4;
    case RkProductValueCode::kDoubleValue32:
        return 5;
    default:
        return -1;
    }
}
