// The colour and texture summary of a 3D tessellation.
#include "tessellation/prc/Rk3DTessDataColorAndTextureMap.h"

#include <algorithm>
#include <vector>

#include "tessellation/prc/Rk3DTessData.h"

namespace {

// Gathers the distinct vertex colours and texture styles of all face records in two passes: the
// first counts, so that a tessellation with nothing to report leaves early with empty lists, and
// the second fills work vectors that are sorted and rid of duplicates. Compute keeps the result in
// the map's own lists. GetIndexOfColor packs its bytes with the function the collection uses and
// bisects, so it depends on that ascending order.
constexpr std::uint16_t kTexturedKinds = 0xEE00;

// Red sits in the top byte, so packed values sort by red, then green, blue and alpha. Each byte
// widens to 32 unsigned bits before its shift, since a red of 128 or more moved up 24 bits would
// not fit a signed int. (255, 128, 0, 150) packs to 0xFF800096.
std::uint32_t Pack(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a) noexcept {
    return std::uint32_t{r} << 24 | std::uint32_t{g} << 16 | std::uint32_t{b} << 8 | std::uint32_t{a};
}

// Bytes per colour of a face that has colours (two bytes or more), else 0.
std::uint32_t ColorGroup(const RkFaceTessData& face) noexcept {
    std::uint8_t rgba = 0;
    if (!face.GetVertexColorMode(rgba)) {
        return 0;
    }
    return rgba != 0 ? 4 : 3;
}

// Whole colours only: bytes after the last whole group are never read.
std::uint32_t ColorCount(const RkFaceTessData& face) noexcept {
    const std::uint32_t group = ColorGroup(face);
    // The first byte is no colour, hence the minus one; testing the group first keeps an empty
    // array's size from wrapping. An RGB face with 12 bytes gives 11 / 3 = 3 colours, two bytes
    // left over.
    return group == 0 ? 0 : (face.vertexColors.size - 1) / group;
}

// Appends without clearing `out`, so the caller must have emptied it. std::unique drops only
// neighbouring repeats, which is why the sort comes first.
template <class T>
void SortedDistinct(std::vector<T>& work, RkgArray<T>& out) {
    std::sort(work.begin(), work.end());
    work.erase(std::unique(work.begin(), work.end()), work.end());
    out.Reserve(static_cast<std::uint32_t>(work.size()));
    for (const T& value : work) {
        out.Append(value);
    }
}

}  // namespace

std::uint32_t Rk3DTessData::CollectColorsAndTextures(RkgArray<std::uint32_t>& colors, std::uint8_t& rgba,
                                                     RkgArray<std::uint16_t>& textures,
                                                     std::uint8_t& hasTextures) const {
    colors.Clear();
    textures.Clear();
    rgba = 0;
    hasTextures = 0;
    if (faceRecords.size == 0) {
        return 0xFFFFFFFFu;
    }
    // First pass: whether any face is textured, and whether there is
    // anything to collect at all.
    std::uint64_t textureStyles = 0;
    std::uint64_t colorCount = 0;
    for (std::uint32_t f = 0; f < faceRecords.size; ++f) {
        const RkFaceTessData& face = faceRecords.data[f];
        if ((face.usedEntities & kTexturedKinds) != 0) {
            hasTextures = 1;
        }
        if (hasTextures != 0) {
            for (std::uint32_t s = 0; s < face.lineAttributes.size; ++s) {
                if (IsTextureLineStyle(face.lineAttributes.data[s])) {
                    ++textureStyles;
                }
            }
        }
        colorCount += ColorCount(face);
    }
    // hasTextures can already be 1 here: a face of a textured kind whose styles name no texture
    // sets it, yet adds nothing to either count.
    if (textureStyles == 0 && colorCount == 0) {
        return 0xFFFFFFFFu;
    }
    std::vector<std::uint16_t> textureWork;
    std::vector<std::uint32_t> colorWork;
    colorWork.reserve(static_cast<std::size_t>(colorCount));
    for (std::uint32_t f = 0; f < faceRecords.size; ++f) {
        const RkFaceTessData& face = faceRecords.data[f];
        for (std::uint32_t s = 0; s < face.lineAttributes.size; ++s) {
            if (IsTextureLineStyle(face.lineAttributes.data[s])) {
                textureWork.push_back(face.lineAttributes.data[s]);
            }
        }
        const std::uint32_t group = ColorGroup(face);
        if (group == 0) {
            continue;
        }
        if (group == 4) {
            rgba = 1;
        }
        const std::uint8_t* const bytes = face.vertexColors.data + 1;
        const std::uint32_t count = ColorCount(face);
        for (std::uint32_t c = 0; c < count; ++c) {
            const std::uint8_t* const colour = bytes + c * group;
            colorWork.push_back(Pack(colour[0], colour[1], colour[2], group == 4 ? colour[3] : 0xFF));
        }
    }
    // The second pass picks up texture styles whatever the face's kind; the first pass's count
    // decides whether they are passed on.
    if (textureStyles != 0) {
        SortedDistinct(textureWork, textures);
    }
    if (colorCount != 0) {
        SortedDistinct(colorWork, colors);
    }
    return 0;
}

Rk3DTessDataColorAndTextureMap::~Rk3DTessDataColorAndTextureMap() {
    textures.Clear();
    colors.Clear();
}

std::uint32_t Rk3DTessDataColorAndTextureMap::Compute(const Rk3DTessData& tessellation) {
    return tessellation.CollectColorsAndTextures(colors, rgba, textures, hasTextures);
}

void Rk3DTessDataColorAndTextureMap::GetColor(std::uint32_t index, std::uint8_t& r, std::uint8_t& g,
                                              std::uint8_t& b) const {
    if (index >= colors.size) {
        return;
    }
    const std::uint32_t packed = colors.data[index];
    r = static_cast<std::uint8_t>(packed >> 24);
    g = static_cast<std::uint8_t>(packed >> 16);
    b = static_cast<std::uint8_t>(packed >> 8);
}

void Rk3DTessDataColorAndTextureMap::GetColor(std::uint32_t index, std::uint8_t& r, std::uint8_t& g,
                                              std::uint8_t& b, std::uint8_t& a) const {
    if (index >= colors.size) {
        return;
    }
    GetColor(index, r, g, b);
    a = static_cast<std::uint8_t>(colors.data[index]);
}

std::uint32_t Rk3DTessDataColorAndTextureMap::GetIndexOfColor(const std::uint8_t* bytes) const {
    if (colors.size == 0 || bytes == nullptr) {
        return 0xFFFFFFFFu;
    }
    // With the RGBA flag set the fourth byte is read too, and a colour that came from an RGB face
    // is found only with 255 there.
    const std::uint32_t packed = Pack(bytes[0], bytes[1], bytes[2], rgba != 0 ? bytes[3] : 0xFF);
    const std::uint32_t* const end = colors.data + colors.size;
    const std::uint32_t* const at = std::lower_bound(static_cast<const std::uint32_t*>(colors.data), end, packed);
    // lower_bound may stop at a larger colour or at the end, so equality decides.
    return at != end && *at == packed ? static_cast<std::uint32_t>(at - colors.data) : 0xFFFFFFFFu;
}
