#include "base/standards/RkStandardAttrib.h"

#include "base/standards/RkStandard.h"

RkStandardAttrib::~RkStandardAttrib() = default;

RKG_DEFINE_ROOT_KIND(RkStandardAttrib, kRkStandardAttribType)

bool RkStandardAttrib::IsEqual(const RkStandardAttrib* other) const {
    return other != nullptr && other->GetType() == GetType();
}

const RkString* RkStandardAttrib::GetName() const { return nullptr; }

RkStandardAttribWithName::~RkStandardAttribWithName() = default;

std::uint32_t RkStandardAttribWithName::GetType() const { return kRkStandardAttribWithNameType; }

bool RkStandardAttribWithName::IsOfType(std::uint32_t type) const {
    return type == kRkStandardAttribWithNameType || type == kRkStandardAttribType;
}

bool RkStandardAttribWithName::IsEqual(const RkStandardAttrib* other) const {
    return RkStandardAttrib::IsEqual(other) && palvex::detail::StandardNameMatches(other->GetName(), name);
}

RkStandardAttribDouble::~RkStandardAttribDouble() = default;
RkStandardAttribFloat::~RkStandardAttribFloat() = default;
RkStandardAttribInt::~RkStandardAttribInt() = default;
RkStandardAttribUInt::~RkStandardAttribUInt() = default;
RkStandardAttribString::~RkStandardAttribString() = default;
RkStandardAttribADouble::~RkStandardAttribADouble() = default;
RkStandardAttribAInt::~RkStandardAttribAInt() = default;

namespace palvex::detail {

namespace {

template <class T>
bool ArraysEqual(const RkgArray<T>& a, const RkgArray<T>& b) noexcept {
    if (a.size != b.size) {
        return false;
    }
    for (std::uint32_t i = 0; i < a.size; ++i) {
        if (!StandardValuesEqual(a.data[i], b.data[i])) {
            return false;
        }
    }
    return true;
}

}  // namespace

// Plain == already answers false for a NaN on either side.
bool StandardValuesEqual(double a, double b) noexcept { return a == b; }
bool StandardValuesEqual(float a, float b) noexcept { return a == b; }
bool StandardValuesEqual(std::int32_t a, std::int32_t b) noexcept { return a == b; }
bool StandardValuesEqual(std::uint32_t a, std::uint32_t b) noexcept { return a == b; }

bool StandardValuesEqual(const RkString& a, const RkString& b) noexcept { return a.Compare(b.GetText()) == 0; }

bool StandardValuesEqual(const RkgArray<double>& a, const RkgArray<double>& b) noexcept {
    return ArraysEqual(a, b);
}

bool StandardValuesEqual(const RkgArray<std::uint32_t>& a, const RkgArray<std::uint32_t>& b) noexcept {
    return ArraysEqual(a, b);
}

RkStandardAttrib* CreateStandardAttrib(std::uint32_t kindId, const RkString& name) {
    switch (kindId) {
    case kRkStandardAttribDoubleType:
        return new RkStandardAttribDouble(name);
    case kRkStandardAttribFloatType:
        return new RkStandardAttribFloat(name);
    case kRkStandardAttribIntType:
        return new RkStandardAttribInt(name);
    case kRkStandardAttribUIntType:
        return new RkStandardAttribUInt(name);
    case kRkStandardAttribStringType:
        return new RkStandardAttribString(name);
    case kRkStandardAttribADoubleType:
        return new RkStandardAttribADouble(name);
    case kRkStandardAttribAIntType:
        return new RkStandardAttribAInt(name);
    default:
        return nullptr;
    }
}

RkStandardAttrib* CreateEmptyStandardAttrib(std::uint32_t typeId) {
    if (typeId == kRkStandardAttribWithNameType) {
        return new RkStandardAttribWithName();
    }
    return CreateStandardAttrib(typeId, RkString());
}

}  // namespace palvex::detail
