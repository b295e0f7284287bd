// The sample cube in any of the twelve triangle kinds, and the built-in
// checker picture its texture is made from.
#include "tessellation/prc/Rk3DTessData.h"
#include "tessellation/prc/Rk3DTessDataColorAndTextureMap.h"

namespace {

// Builds a cube mesh from constant tables of corners, normals and texture coordinates, and draws
// the checker picture for its sample texture. CreateCube turns the entity kind into a shape and
// two switches, copies the tables into the tessellation, then walks the cube faces, appending
// entries, sizes, colours and wires together. Indices are float offsets into the copied arrays, so
// the table order fixes every index: row k of the corners or normals starts at 3 * k, row k of the
// texture coordinates at 2 * k.
constexpr float kCorners[8][3] = {{-50, -50, 50}, {50, -50, 50}, {-50, 50, 50},  {50, 50, 50},
                                  {-50, 50, -50}, {50, 50, -50}, {-50, -50, -50}, {50, -50, -50}};
constexpr float kNormals[6][3] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
constexpr float kTexture[4][2] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};

struct CubeFace {
    // Corners in grid order: c0 at (0, 0) of the texture, c1 at (1, 0), c2 at
    // (0, 1), c3 at (1, 1); c0 -> c1 x c0 -> c2 points outwards.
    std::uint32_t corners[4];
    // Row in kNormals, not yet a float offset: it is multiplied by 3 when it becomes an index
    // entry.
    std::uint32_t normal;
    std::uint8_t color[4];
};

// z = 50, y = 50, z = -50, y = -50, x = 50, x = -50.
constexpr CubeFace kFaces[6] = {
    {{0, 1, 2, 3}, 4, {255, 128, 0, 150}}, {{2, 3, 4, 5}, 2, {0, 255, 0, 128}},
    {{4, 5, 6, 7}, 5, {0, 0, 255, 128}},   {{6, 7, 0, 1}, 3, {255, 255, 0, 90}},
    {{1, 7, 3, 5}, 0, {0, 255, 255, 100}}, {{6, 0, 4, 2}, 1, {255, 0, 255, 128}},
};

// Corner orders: a triangle pair and a fan go round the square, a strip
// zigzags across it.
constexpr std::uint32_t kTriangleCorners[6] = {0, 1, 3, 0, 3, 2};
// The fan yields the triangles 0-1-3 and 0-3-2, the same two as the list above. The strip order
// below splits the square along the other diagonal, 1-2.
constexpr std::uint32_t kFanCorners[4] = {0, 1, 3, 2};
constexpr std::uint32_t kStripCorners[4] = {0, 1, 2, 3};
constexpr std::uint32_t kWireCorners[5] = {0, 1, 3, 2, 0};

enum class Shape { Triangles, Fan, Strip };

struct Kind {
    Shape shape = Shape::Triangles;
    bool oneNormal = false;
    bool textured = false;
};

// The hexadecimal digit gives the shape (2 triangles, 4 fan, 8 strip) and its position the
// switches: lowest none, second one normal, third textured, fourth both. 0x4000 is thus a textured
// fan with one normal. Only exact values match, so a combination such as 0x6 becomes plain
// triangles.
Kind KindOf(std::uint32_t kind) {
    switch (kind) {
        case 0x2: return {Shape::Triangles, false, false};
        case 0x4: return {Shape::Fan, false, false};
        case 0x8: return {Shape::Strip, false, false};
        case 0x20: return {Shape::Triangles, true, false};
        case 0x40: return {Shape::Fan, true, false};
        case 0x80: return {Shape::Strip, true, false};
        case 0x200: return {Shape::Triangles, false, true};
        case 0x400: return {Shape::Fan, false, true};
        case 0x800: return {Shape::Strip, false, true};
        case 0x2000: return {Shape::Triangles, true, true};
        case 0x4000: return {Shape::Fan, true, true};
        case 0x8000: return {Shape::Strip, true, true};
        default: return {};
    }
}

// A vertex: its normal unless the entity has one normal, the texture index
// when textured, the point.
void AddVertex(RkgArray<std::uint32_t>& indices, const Kind& kind, const CubeFace& face, std::uint32_t corner) {
    // The order normal, texture, point is part of the entry layout. `corner` is a place in the
    // square, used directly for the texture but looked up in the face for the point: kind 0x200,
    // second cube face, corner 3 appends 6, 6, 15.
    if (!kind.oneNormal) {
        indices.Append(3 * face.normal);
    }
    if (kind.textured) {
        indices.Append(2 * corner);
    }
    indices.Append(3 * face.corners[corner]);
}

// The cube face's entities into the triangulated indices; the number of
// vertex occurrences.
std::uint32_t AddEntities(RkgArray<std::uint32_t>& indices, const Kind& kind, const CubeFace& face) {
    if (kind.shape == Shape::Triangles) {
        for (std::uint32_t t = 0; t < 2; ++t) {
            // Each triangle of a list carries its own single normal, while a fan or strip has one
            // for all four vertices. A cube face therefore takes 2 * (1 + 3) = 8 entries in kind
            // 0x20 and 1 + 4 = 5 in kind 0x40.
            if (kind.oneNormal) {
                indices.Append(3 * face.normal);
            }
            for (std::uint32_t v = 0; v < 3; ++v) {
                AddVertex(indices, kind, face, kTriangleCorners[3 * t + v]);
            }
        }
        return 6;
    }
    const std::uint32_t* const order = kind.shape == Shape::Fan ? kFanCorners : kStripCorners;
    if (kind.oneNormal) {
        indices.Append(3 * face.normal);
    }
    for (std::uint32_t v = 0; v < 4; ++v) {
        AddVertex(indices, kind, face, order[v]);
    }
    return 4;
}

}  // namespace

namespace palvex::detail {

void SampleCheckerPicture(std::uint32_t components, RkgArray<std::uint8_t>& bytes) {
    bytes.Clear();
    if (components < 1 || components > 4) {
        return;
    }
    constexpr std::uint8_t kFirst[4] = {128, 128, 0, 128};
    constexpr std::uint8_t kSecond[4] = {0, 128, 128, 128};
    bytes.Reserve(32 * 32 * components);
    for (std::uint32_t row = 0; row < 32; ++row) {
        for (std::uint32_t column = 0; column < 32; ++column) {
            // Index 16 passes neither test, so row 16 and column 16 take the second colour
            // throughout.
            const bool first = (row < 16 && column < 16) || (row > 16 && column > 16);
            const std::uint8_t* const rgba = first ? kFirst : kSecond;
            switch (components) {
                case 1: bytes.Append(rgba[0]); break;
                case 2:
                    bytes.Append(rgba[0]);
                    bytes.Append(rgba[3]);
                    break;
                default:
                    for (std::uint32_t c = 0; c < components; ++c) {
                        bytes.Append(rgba[c]);
                    }
            }
        }
    }
}

}  // namespace palvex::detail

std::uint32_t Rk3DTessData::CreateCube(Rk3DTessData*& out, bool singleRecord, std::uint32_t kind,
                                       std::uint16_t style, bool vertexColors) {
    const Kind shape = KindOf(kind);
    Rk3DTessData* const tess = new Rk3DTessData;
    out = tess;
    tess->SetFlags(singleRecord ? 0 : kHasFaces);
    for (const auto& corner : kCorners) {
        for (const float value : corner) {
            tess->Coordinates().Append(value);
        }
    }
    for (const auto& normal : kNormals) {
        for (const float value : normal) {
            tess->normals.Append(value);
        }
    }
    if (shape.textured) {
        for (const auto& uv : kTexture) {
            tess->textureCoordinates.Append(uv[0]);
            tess->textureCoordinates.Append(uv[1]);
        }
    }
    // Untextured kinds keep 0xFFFF whatever `style` says. A textured kind ends up with it too when
    // the sample style cannot be made.
    std::uint16_t faceStyle = 0xFFFF;
    if (shape.textured) {
        // Four bytes per pixel: the checker's colours carry their alpha.
        faceStyle = style == 0xFFFF ? palvex::detail::MakeSampleTextureStyle(4, false) : style;
    }

    const std::uint32_t records = singleRecord ? 1 : 6;
    tess->faceRecords.Reserve(records);
    for (std::uint32_t r = 0; r < records; ++r) {
        RkFaceTessData record;
        record.usedEntities = static_cast<std::uint16_t>(kind);
        // Both starts must be taken before this record's faces are appended, as they are the
        // current ends of the shared arrays. In kind 0x2 with six records, the second starts at
        // entry 12 and wire index 5.
        record.startTriangulated = tess->triangulatedIndices.size;
        record.startWire = tess->wireIndices.size;
        record.lineAttributes.Append(faceStyle);
        record.textureIndexCount = shape.textured ? 1 : 0;
        const std::uint32_t first = singleRecord ? 0 : r;
        const std::uint32_t last = singleRecord ? 6 : r + 1;
        const std::uint32_t single = shape.oneNormal ? FaceTessSingleNormal : 0;
        // Triangles need one size entry, their count: 2 per cube face, or 12 in a single record.
        // Fans and strips put their number first, followed by one vertex count each from the loop
        // below, so a single fan record holds 6 and then six entries for 4 vertices.
        if (shape.shape == Shape::Triangles) {
            record.triangulatedSizes.Append((2 * (last - first)) | single);
        } else {
            record.triangulatedSizes.Append(last - first);
        }
        // This leading byte comes before the colours, and CollectColorsAndTextures starts reading
        // one byte after it. A single record of triangles ends with 1 + 36 * 4 = 145 bytes.
        if (vertexColors) {
            record.vertexColors.Append(1);
        }
        for (std::uint32_t f = first; f < last; ++f) {
            const CubeFace& face = kFaces[f];
            const std::uint32_t vertices = AddEntities(tess->triangulatedIndices, shape, face);
            if (shape.shape != Shape::Triangles) {
                record.triangulatedSizes.Append(4 | single);
            }
            // One colour per vertex occurrence, so the colours stay aligned
            // with the vertices of every cube face.
            for (std::uint32_t v = 0; vertexColors && v < vertices; ++v) {
                for (const std::uint8_t byte : face.color) {
                    record.vertexColors.Append(byte);
                }
            }
            for (const std::uint32_t corner : kWireCorners) {
                tess->wireIndices.Append(3 * face.corners[corner]);
            }
            // The count of 5 includes the repeated first corner, and the closing bit shares the
            // 16-bit word with it.
            record.wireSizes.Append(static_cast<std::uint16_t>(5 | FaceTessWireClosing));
        }
        tess->faceRecords.Append(record);
    }
    return records;
}
