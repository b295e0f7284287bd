#pragma once
// Which vertex colours and which texture styles a 3D tessellation uses: the
// distinct colours of all faces packed into 32 bits and sorted, and the
// distinct texture styles of a tessellation that has textured faces.

#include <cstdint>

#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgDefs.h"

class Rk3DTessData;

class PALVEX_API Rk3DTessDataColorAndTextureMap {
public:
    Rk3DTessDataColorAndTextureMap() noexcept = default;
    Rk3DTessDataColorAndTextureMap(const Rk3DTessDataColorAndTextureMap&) = delete;
    Rk3DTessDataColorAndTextureMap& operator=(const Rk3DTessDataColorAndTextureMap&) = delete;
    virtual ~Rk3DTessDataColorAndTextureMap();

    // Fills the map from scratch (Rk3DTessData::CollectColorsAndTextures):
    // 0, or 0xFFFFFFFF with empty lists for a tessellation without face
    // records or without any colour and texture style.
    std::uint32_t Compute(const Rk3DTessData& tessellation);

    // Colour i; nothing written for an i not below the colour count.
    void GetColor(std::uint32_t index, std::uint8_t& r, std::uint8_t& g, std::uint8_t& b) const;
    void GetColor(std::uint32_t index, std::uint8_t& r, std::uint8_t& g, std::uint8_t& b, std::uint8_t& a) const;
    // Position of the colour whose bytes start at `bytes` (four with the RGBA
    // flag, else three with alpha 255), 0xFFFFFFFF when absent.
    std::uint32_t GetIndexOfColor(const std::uint8_t* bytes) const;

    // Packed R << 24 | G << 16 | B << 8 | A, ascending, distinct.
    const RkgArray<std::uint32_t>& Colors() const noexcept { return colors; }
    // Session line-style indices of texture styles, ascending, distinct.
    const RkgArray<std::uint16_t>& Textures() const noexcept { return textures; }
    std::uint8_t IsRGBA() const noexcept { return rgba; }
    std::uint8_t HasTextures() const noexcept { return hasTextures; }

private:
    RkgArray<std::uint32_t> colors;
    RkgArray<std::uint16_t> textures;
    std::uint8_t rgba = 0;
    std::uint8_t hasTextures = 0;
};

// True when the session's line style at `style` holds a material that exists
// and is a texture application; false outside the session's table (and
// outside a session). Defined with the visual attributes it reads.
PALVEX_API bool IsTextureLineStyle(std::uint16_t style);
// The number of coordinates one texture index names under the session's
// line style at `style`: the dimension of the texture definition its texture
// application names (1 to 3); 0 for no texture style, a definition outside
// the session's table or a dimension outside 1 to 3. Defined with
// IsTextureLineStyle.
PALVEX_API std::uint32_t TextureLineStyleDimension(std::uint16_t style);

namespace palvex::detail {

// The built-in sample picture: a 32 x 32 checker of (128, 128, 0, 128) where
// row and column are both below 16 or both above 16 and (0, 128, 128, 128)
// elsewhere, with 3, 4, 1 (grey) or 2 (grey, alpha) bytes per pixel, row by
// row. Any other component count gives no bytes.
PALVEX_API void SampleCheckerPicture(std::uint32_t components, RkgArray<std::uint8_t>& bytes);
// A texture line style over the checker: a white generic material (black
// emissive) in the session's material table carrying a texture application
// of the picture, optionally transformed (translation 0.5, 0.5, rotation
// pi / 4, scale 1), as a solid line style of width 0.1. Its session index, or
// 0xFFFF outside a session or when a step fails. Defined with the visual
// attributes it makes.
PALVEX_API std::uint16_t MakeSampleTextureStyle(std::uint32_t components, bool transformed);

}  // namespace palvex::detail
