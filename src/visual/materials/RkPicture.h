#pragma once
// A picture of the session's picture table: image file bytes, a bitmap with
// its width and height, or a text naming an image kept elsewhere.
// Members on other floors (see docs/layout.md): serialization/graphics.

#include <cstdint>

#include "base/RkPRCBase.h"
#include "base/RkString.h"
#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/core/RkgDefs.h"
#include "rkgeom/core/RkgKind.h"
#include "base/RkUuid.h"

// Format codes: 0 none, 2 PNG, 3 JPEG, 4 RGB bitmap, 5 RGBA bitmap, 6 grey
// bitmap, 7 grey and alpha bitmap, 9 UTF-8 text with its terminating zero.
// The PRC picture format is the code minus 2. Statuses: 0 done, 20 a format
// the operation does not take, 0xFFFFFFFF bitmap data too short. The PRC
// slots come with the serializers.
class PALVEX_API RkPicture : public RkPRCBase {
public:
    static constexpr std::uint32_t kWrongFormat = 20;
    static constexpr std::uint32_t kDataTooShort = 0xFFFFFFFF;

    RkPicture() noexcept = default;
    RkPicture(const RkPicture& other) = default;
    RkPicture& operator=(const RkPicture& other) = default;
    ~RkPicture() override;

    // 1001603; also 1000044, 1000040.
    RKG_KIND(RkPRCBase);
    // 703.
    std::uint32_t GetPRCType() const override;

    // PRC form 703: base content, PRC format, the position + 1 of the
    // picture's bytes among the write context's uncompressed files, width,
    // height.
    void WritePRC(RkSerialization& stream) override;
    // The base preparation, then the picture's bytes as an uncompressed file
    // unless an equal entry is there.
    std::uint32_t PrepareWritePRC(RkSerializationWriteContext& context) override;
    // Takes a copy of the named block (inflated for a bitmap), so pictures
    // sharing a block all get the bytes. A bitmap shorter than its size fails.
    std::uint32_t ReadPRC(RkDeserialization& stream) override;

    // A bitmap (formats 4 to 7, else 20) of at least width x height x bytes
    // per pixel bytes (else 0xFFFFFFFF; longer data is kept whole) into `out`.
    // Stores nothing in the session.
    static std::uint32_t Create(std::uint32_t format, const RkgArray<std::uint8_t>& data, std::uint32_t width,
                                std::uint32_t height, RkgCountedPtr<RkPicture>& out);
    // No check at all; answers 0.
    static std::uint32_t CreateRaw(std::uint32_t format, const RkgArray<std::uint8_t>& data, std::uint32_t width,
                                   std::uint32_t height, RkgCountedPtr<RkPicture>& out);

    // Created and stored in the session's picture table (no file structure)
    // in one step; `index` takes the table index on success.
    // Compressed: any format but the bitmaps 4 to 7 (20), width and height 0.
    static std::uint32_t Create(std::uint32_t format, const RkgArray<std::uint8_t>& data, std::uint32_t& index);
    // Bitmap: the checks of the bitmap Create above.
    static std::uint32_t Create(std::uint32_t format, const RkgArray<std::uint8_t>& data, std::uint32_t width,
                                std::uint32_t height, std::uint32_t& index);
    // Text: format 9 only (else 20); the data is the UTF-8 text and a zero.
    static std::uint32_t Create(std::uint32_t format, const RkString& text, std::uint32_t& index);

    // The text of a format-9 picture (empty data, empty text), 0; else 20
    // with `text` untouched.
    std::uint32_t GetText(RkString& text) const;

    // Code - 2; answers 0 for every code.
    static std::uint32_t ToPRCFormat(std::uint32_t code, std::uint32_t& prcFormat) noexcept;
    // PRC codes 0 to 5 give code + 2, any other 0; answers 0.
    static std::uint32_t FromPRCFormat(std::uint32_t prcFormat, std::uint32_t& code) noexcept;

    // Equal format, width, height and bytes, and unless ignored equal PRC base
    // parts.
    bool IsSame(const RkPicture& other, bool ignorePRCBase) const;
    // With `copy`, the Copy below to the caller; `record` takes this PRC base
    // part under the id (all zero for null). Answers 0.
    std::uint32_t SplitPRCBase(const RkUuid* fileStructureId, RkPicture** copy,
                               RkPRCBaseWithFileStructure& record) const;
    // Format, width, height and a byte copy of the data; no PRC base part,
    // count 0.
    RkPicture* Copy() const;

    std::uint32_t Format() const noexcept { return format; }
    const RkgArray<std::uint8_t>& Data() const noexcept { return data; }
    std::uint32_t Width() const noexcept { return width; }
    std::uint32_t Height() const noexcept { return height; }

private:
    RkPicture(std::uint32_t format, const RkgArray<std::uint8_t>& data, std::uint32_t width, std::uint32_t height)
        : format(format), data(data), width(width), height(height) {}

    std::uint32_t format = 0;
    RkgArray<std::uint8_t> data;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
};
