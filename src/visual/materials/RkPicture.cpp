/*
 * Builds pictures from bytes or text and, in the overloads that answer an index, stores them in
 * the session's picture table. BytesPerPixel splits the formats: bitmaps need a width and height
 * that their data can fill, while others are kept as given with size 0 by 0. Format 9 holds text
 * as UTF-8, which GetText turns back into a string.
 */
#include "visual/materials/RkPicture.h"

#include <cstring>
#include <string>

#include "base/RkTypeIds.h"
#include "visual/materials/RkPictures.h"
#include "visual/styles/RkStoreScheme.h"

namespace {

constexpr std::uint32_t kTextFormat = 9;

// Bytes per pixel of the bitmap formats; 0 for the others.
std::uint32_t BytesPerPixel(std::uint32_t format) noexcept {
    // The 0 also marks a format as no bitmap: the sized Create refuses it and the one without a
    // size requires it.
    switch (format) {
        case 4: return 3;
        case 5: return 4;
        case 6: return 1;
        case 7: return 2;
        default: return 0;
    }
}

std::uint32_t StoreInSession(const RkgCountedPtr<RkPicture>& picture, std::uint32_t& index) {
    index = palvex::detail::SessionPictures().StorePicture(picture, nullptr);
    return 0;
}

}  // namespace

RkPicture::~RkPicture() = default;

RKG_DEFINE_KIND(RkPicture, kRkPictureType)

std::uint32_t RkPicture::GetPRCType() const { return 703; }

std::uint32_t RkPicture::Create(std::uint32_t format, const RkgArray<std::uint8_t>& data, std::uint32_t width,
                                std::uint32_t height, RkgCountedPtr<RkPicture>& out) {
    const std::uint32_t bytesPerPixel = BytesPerPixel(format);
    if (bytesPerPixel == 0) {
        return kWrongFormat;
    }
    // By division: no product of the three can overflow.
    const std::uint64_t pixels = std::uint64_t{width} * height;
    // The division rounds down to whole pixels. In format 4 a 2 by 2 picture has 4 pixels: 11
    // bytes hold 11 / 3 = 3 and are refused, 12 hold 4 and pass. Longer data passes too and is
    // kept whole.
    if (pixels > data.size / bytesPerPixel) {
        return kDataTooShort;
    }
    out = new RkPicture(format, data, width, height);
    return 0;
}

std::uint32_t RkPicture::CreateRaw(std::uint32_t format, const RkgArray<std::uint8_t>& data, std::uint32_t width,
                                   std::uint32_t height, RkgCountedPtr<RkPicture>& out) {
    // Takes format, size and data as they come, without the checks of Create.
    out = new RkPicture(format, data, width, height);
    return 0;
}

std::uint32_t RkPicture::Create(std::uint32_t format, const RkgArray<std::uint8_t>& data, std::uint32_t& index) {
    if (BytesPerPixel(format) != 0) {
        return kWrongFormat;
    }
    return StoreInSession(RkgCountedPtr<RkPicture>(new RkPicture(format, data, 0, 0)), index);
}

std::uint32_t RkPicture::Create(std::uint32_t format, const RkgArray<std::uint8_t>& data, std::uint32_t width,
                                std::uint32_t height, std::uint32_t& index) {
    RkgCountedPtr<RkPicture> picture;
    const std::uint32_t status = Create(format, data, width, height, picture);
    if (status != 0) {
        return status;
    }
    return StoreInSession(picture, index);
}

std::uint32_t RkPicture::Create(std::uint32_t format, const RkString& text, std::uint32_t& index) {
    if (format != kTextFormat) {
        return kWrongFormat;
    }
    const auto length = static_cast<std::uint32_t>(text.GetLength());
    RkgArray<std::uint8_t> bytes(6 * length + 1);
    const auto written = static_cast<std::uint32_t>(text.ToUtf8(reinterpret_cast<char*>(bytes.data)));
    // The size counts the closing zero, so 5 bytes of UTF-8 are stored as 6 and an empty text as
    // 1. Without this cut the unused room would become part of the data that IsSame compares.
    bytes.size = written + 1;
    bytes.SetCapacity(bytes.size);
    return StoreInSession(RkgCountedPtr<RkPicture>(new RkPicture(format, bytes, 0, 0)), index);
}

std::uint32_t RkPicture::GetText(RkString& text) const {
    if (format != kTextFormat) {
        return kWrongFormat;
    }
    // Up to the first zero, or the whole data when a damaged one has none.
    const std::string utf8(reinterpret_cast<const char*>(data.data), data.size);
    Utf8ToRkString(utf8.c_str(), text);
    return 0;
}

std::uint32_t RkPicture::ToPRCFormat(std::uint32_t code, std::uint32_t& prcFormat) noexcept {
    prcFormat = code - 2;
    return 0;
}

std::uint32_t RkPicture::FromPRCFormat(std::uint32_t prcFormat, std::uint32_t& code) noexcept {
    // Reverses ToPRCFormat for 0 to 5, which give 2 to 7; anything higher, such as 6, gives 0.
    code = prcFormat <= 5 ? prcFormat + 2 : 0;
    return 0;
}

bool RkPicture::IsSame(const RkPicture& other, bool ignorePRCBase) const {
    if (!ignorePRCBase && !RkPRCBase::operator==(other)) {
        return false;
    }
    // Equal sizes must be known before memcmp reads that many bytes from both, and the zero test
    // keeps empty arrays, whose pointers may be null, away from it.
    return format == other.format && width == other.width && height == other.height && data.size == other.data.size &&
           (data.size == 0 || std::memcmp(data.data, other.data.data, data.size) == 0);
}

std::uint32_t RkPicture::SplitPRCBase(const RkUuid* fileStructureId, RkPicture** copy,
                                      RkPRCBaseWithFileStructure& record) const {
    if (copy != nullptr) {
        *copy = Copy();
    }
    palvex::detail::TagRecord(*this, fileStructureId, record);
    return 0;
}

// Passes on these four values only, so the PRC base parts stay behind.
RkPicture* RkPicture::Copy() const { return new RkPicture(format, data, width, height); }
