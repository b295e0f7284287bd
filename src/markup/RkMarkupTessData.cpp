#include "markup/RkMarkupTessData.h"

#include "base/RkTypeIds.h"
#include "fontmgr/RkFontKey.h"

namespace {

constexpr std::uint32_t kPolyLineCode = 0x00000000;
constexpr std::uint32_t kPointsCode = 0x05E00000;
constexpr std::uint32_t kFontCode = 0x05A00002;

}  // namespace

RkMarkupTessData::RkMarkupTessData(const RkMarkupTessData& other)
    : RkBaseTessData(),
      codes(other.codes),
      texts(other.texts),
      label(other.label),
      behaviour(other.behaviour),
      pendingFloatCount(other.pendingFloatCount) {
    Coordinates() = other.Coordinates();
}

RkMarkupTessData::~RkMarkupTessData() = default;

std::uint32_t RkMarkupTessData::GetType() const { return kRkMarkupTessDataType; }

bool RkMarkupTessData::IsOfType(std::uint32_t type) const {
    return type == kRkMarkupTessDataType || RkBaseTessData::IsOfType(type);
}

void RkMarkupTessData::OpenPrimitive(std::uint32_t code) {
    codes.Append(code);
    pendingFloatCount = 0;
}

void RkMarkupTessData::ClosePrimitive() {
    codes.Append(pendingFloatCount);
    pendingFloatCount = 0;
}

std::uint32_t RkMarkupTessData::AppendPoint(float x, float y, float z) {
    RkgArray<float>& floats = Coordinates();
    const std::uint32_t first = floats.size;
    floats.Append(x);
    floats.Append(y);
    floats.Append(z);
    pendingFloatCount += 3;
    return first;
}

void RkMarkupTessData::BeginPoints() { OpenPrimitive(kPointsCode); }

void RkMarkupTessData::AddPoint(const Point3& point) {
    AppendPoint(static_cast<float>(point.x), static_cast<float>(point.y), static_cast<float>(point.z));
}

void RkMarkupTessData::EndPoints() { ClosePrimitive(); }

void RkMarkupTessData::BeginPolyLine() { OpenPrimitive(kPolyLineCode); }

void RkMarkupTessData::AddPolyLinePoint(const Point3& point) { AddPoint(point); }

std::uint32_t RkMarkupTessData::AddPolyLinePoint(float x, float y, float z) { return AppendPoint(x, y, z); }

void RkMarkupTessData::EndPolyLine() { ClosePrimitive(); }

void RkMarkupTessData::BeginFont(const RkFontKey& key) {
    codes.Append(kFontCode);
    codes.Append(0);
    codes.Append(static_cast<std::uint32_t>(key.FontFamilyIndex()));
    // The attribute byte sign-extended into bits 0-11.
    const auto attributes = static_cast<std::uint32_t>(static_cast<std::int32_t>(
                                static_cast<signed char>(key.GetAttributes()))) &
                            0xFFFu;
    codes.Append((static_cast<std::uint32_t>(key.FontStyleIndex()) & 0xFFu) << 24 |
                 (static_cast<std::uint32_t>(key.FontSizeIndex()) << 12 & 0xFFF000u) | attributes);
}

bool RkMarkupTessData::Validate() const { return true; }
