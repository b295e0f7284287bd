#pragma once
// A picture of the session's picture table placed in a drawing at a size of
// its own, its lower left corner at the entity's origin.
// Members on other floors (see docs/layout.md): serialization/drawings.

#include <cstdint>

#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgDefs.h"
#include "rkgeom/core/RkgKind.h"
#include "rkgeom/core/RkgPoint.h"
#include "visual/drawing/RkDrwEntity.h"

class RkPicture;

class PALVEX_API RkDrwPicture : public RkDrwEntity {
public:
    static constexpr std::uint32_t kNoPicture = 0xFFFFFFFF;

    RkDrwPicture() noexcept = default;
    RkDrwPicture(const RkDrwPicture&) = delete;
    RkDrwPicture& operator=(const RkDrwPicture&) = delete;
    ~RkDrwPicture() override;

    // 1000167, then the entity's chain.
    RKG_KIND(RkDrwEntity);

    // The rectangle of the size; under a matrix its corners keep their
    // distances (TransformPointUnscaled).
    std::uint32_t ComputeBoundingBox(Box3& box, const RkMatrix* matrix) const override;

    // Native form. From 6300 the picture's file-structure index (which the
    // preparation registers) and the two points; below, the picture itself
    // inline: format, width, height, the two points, the bytes. An inline
    // picture reads into the session table, an equal one shared.
    void PrepareSerialize(RkSerializationWriteContext& context) override;
    void Serialize(RkSerialization& stream) override;
    std::uint32_t Deserialize(RkDeserialization& stream) override;
    void SerializeContent(RkSerialization& stream);

    // A compressed picture (20 for the pixel formats 4 to 7) stored in the
    // session table, then the entity on its index; the picture's refusal is
    // returned. Count 0.
    static std::uint32_t Create(std::uint32_t format, const RkgArray<std::uint8_t>& data, const Point2& size,
                                RkDrwPicture*& out);
    // RGB pixels only (format 4, else 20); -1 when fewer than
    // width x height x 3 bytes are given. Count 0.
    static std::uint32_t CreateFromPixels(std::uint32_t format, const RkgArray<std::uint8_t>& pixels,
                                          std::uint32_t width, std::uint32_t height, const Point2& size,
                                          RkDrwPicture*& out);

    // The table's picture at the index; for an index outside the table one
    // shared empty picture, made on first use.
    const RkPicture& GetPicture() const;
    // Sizes equal as doubles and pictures with the same data.
    bool IsSame(const RkDrwPicture& other) const;

    std::uint32_t GetPictureIndex() const noexcept { return pictureIndex; }
    const Point2& GetSize() const noexcept { return size; }
    const Point2& GetSecondPoint() const noexcept { return secondPoint; }
    void SetSecondPoint(const Point2& point) noexcept { secondPoint = point; }

private:
    static std::uint32_t MakeEntity(std::uint32_t index, const Point2& size, RkDrwPicture*& out);

    std::uint32_t pictureIndex = kNoPicture;
    Point2 size;
    Point2 secondPoint;
};
