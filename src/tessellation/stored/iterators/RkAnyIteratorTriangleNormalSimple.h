#pragma once
// The triangles of one stored face with a point and a normal per corner,
// where a triangle with one normal is marked instead of repeating it: its
// normal in the second entry, -1 in the fourth and sixth. The forms with
// texture positions give the T positions of each corner (all -1 for an
// untextured kind); the forms with colours each corner's vertex colour.

#include "tessellation/stored/iterators/RkAnySolidFaceTessDataIterator.h"

class PALVEX_API RkAnyIteratorTriangleNormalSimple : public RkAnySolidFaceTessDataIterator {
public:
    static constexpr std::int32_t kNoNormal = -1;

    using RkAnySolidFaceTessDataIterator::GetNext;
    using RkAnySolidFaceTessDataIterator::RkAnySolidFaceTessDataIterator;
    RkAnyIteratorTriangleNormalSimple() noexcept = default;
    ~RkAnyIteratorTriangleNormalSimple() override;

    // pointers[0..5]: point, normal of corners 0, 1, 2; a marked triangle's
    // one normal on all three. Nothing written at the end.
    std::uint32_t GetNext(const float** pointers) override;
    // triangle (six): P0, N0, P1, N1, P2, N2.
    virtual std::uint32_t GetNext(std::int32_t* triangle);
    // The pointer form, with the corners' colour addresses.
    std::uint32_t GetNext(const float** pointers, const std::uint8_t** colours);

    // textures: 3 T positions, corner by corner (T = the face's texture
    // count; nothing is written when T is 0).
    std::uint32_t GetNext(std::int32_t* triangle, std::int32_t* textures);
    std::uint32_t GetNext(std::int32_t* triangle, std::int32_t* textures, const std::uint8_t** colours);
    std::uint32_t GetNext(std::int32_t* triangle, const std::uint8_t** colours);
    // textures: 3 T texture-coordinate addresses, null for a position of -1.
    std::uint32_t GetNext(const float** pointers, const float** textures);
    std::uint32_t GetNext(const float** pointers, const float** textures, const std::uint8_t** colours);

    std::int32_t current[6] = {0, 0, 0, 0, 0, 0};

private:
    // textureForm: a one-normal textured strip without the flag gives its
    // corners' own normals (the texture forms) or is marked (the others).
    std::uint32_t Take(std::int32_t* triangle, std::int32_t* textures, const std::uint8_t** colours,
                       bool textureForm);
    void ToPointers(const float** pointers) const;
    void ToTexturePointers(const float** textures) const;

    // The last triangle came marked.
    bool marked = false;
};
