#pragma once
// A fill repeating a vector picture, one of the built-in ones (kinds 0 to 8)
// or one given by the caller (kind 9), in tiles of a size.
// Members on other floors (see docs/layout.md): serialization/graphics.

#include <cstdint>

#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/core/RkgDefs.h"
#include "rkgeom/core/RkgKind.h"
#include "rkgeom/core/RkgPoint.h"
#include "visual/styles/RkPattern.h"

class RkMarkupTessData;

class PALVEX_API RkVPicturePattern : public RkPattern {
public:
    static constexpr std::uint32_t kNoKind = 0xFFFFFFFF;
    static constexpr std::uint32_t kGivenPicture = 9;

    RkVPicturePattern() noexcept;
    // The pattern part, kind and size; the picture shared.
    RkVPicturePattern(const RkVPicturePattern& other);
    RkVPicturePattern& operator=(const RkVPicturePattern&) = delete;
    ~RkVPicturePattern() override;

    // 1001504, then the pattern's chain; PRC 726.
    RKG_KIND(RkPattern);
    std::uint32_t GetPRCType() const override;
    void WritePRC(RkSerialization& stream) override;
    std::uint32_t PrepareWritePRC(RkSerializationWriteContext& context) override;
    std::uint32_t ReadPRC(RkDeserialization& stream) override;

    // The kind; for a given picture also its floats, one by one as doubles
    // (the size is not compared). A null picture of kind 9 raises
    // RkStrongAssertFailed.
    bool IsSame(const RkPattern& other) const override;
    std::uint32_t SplitPRCBase(const RkUuid* fileStructureId, RkPattern** copy,
                               RkPRCBaseWithFileStructure& record) const override;
    RkPattern* Clone() const override;

    // A built-in picture of kind 0 to 8 (else 20) at its tile size; -1 for the
    // kinds without a picture. Count 0.
    static std::uint32_t CreateStandard(std::uint32_t kind, RkVPicturePattern*& out);
    // Kind 9 on the picture (shared): 200 for none, -1 unless both sides of
    // the size are above 0. Count 0.
    static std::uint32_t CreateFromPicture(const RkgCountedPtr<RkMarkupTessData>& picture, const Point2& size,
                                           RkVPicturePattern*& out);
    static std::uint32_t CreateVPicturePattern(const RkgCountedPtr<RkMarkupTessData>& picture, const Point2& size,
                                               RkVPicturePattern*& out) {
        return CreateFromPicture(picture, size, out);
    }

    // 0 when width and height are above 0, else -1.
    std::uint32_t CheckSize() const;
    // The built-in picture of the kind replaces the pattern's; a kind without
    // items leaves the picture null. 0, or 200 when allocation fails.
    std::uint32_t BuildStandardPicture(std::uint32_t kind);

    std::uint32_t GetKind() const noexcept { return kind; }
    const Point2& GetSize() const noexcept { return size; }
    const RkgCountedPtr<RkMarkupTessData>& GetPicture() const noexcept { return picture; }

private:
    std::uint32_t kind = kNoKind;
    Point2 size;
    RkgCountedPtr<RkMarkupTessData> picture;
};
