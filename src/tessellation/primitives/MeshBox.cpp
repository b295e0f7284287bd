/*
 * Builds a box of six quadrilateral faces, or a single rectangle when one size is zero. The corner
 * points are appended first, then the optional texture points, and then one record per face whose
 * entries refer to them by offset. Those offsets are fixed numbers counted from the start of the
 * arrays, so the coordinates and texture coordinates must be empty on entry. Style indices and the
 * used-entity codes are set at the end, over the finished records.
 */
#include "tessellation/primitives/PrimitiveMeshing.h"
#include "tessellation/primitives/RkTessPrimitiveParameters.h"
#include "tessellation/stored/RkStoredTessData.h"

using namespace palvex::detail;

namespace {

// The values are offsets into the float array, so corner 2 is 6. The first three corners fix the
// normal; strip lists the corners in zigzag order, as 3, 0, 6, 9, and wire lists the same corners
// round the edge, as 3, 0, 9, 6.
struct BoxFace {
    std::uint32_t normal[3];
    std::uint32_t strip[4];
    std::uint32_t wire[4];
};

// Point indices of the eight corners; the rectangle uses the first face only.
constexpr BoxFace kBoxFaces[6] = {
    {{3, 0, 6}, {3, 0, 6, 9}, {3, 0, 9, 6}},
    {{0, 3, 12}, {0, 3, 12, 15}, {0, 3, 15, 12}},
    {{15, 3, 18}, {15, 3, 18, 6}, {15, 3, 6, 18}},
    {{6, 9, 18}, {6, 9, 18, 21}, {6, 9, 21, 18}},
    {{0, 12, 9}, {0, 12, 9, 21}, {0, 12, 21, 9}},
    {{12, 15, 21}, {12, 15, 21, 18}, {12, 15, 18, 21}},
};

// Texture index of each strip point: the strip runs 0, 1, 3, 2 round the
// unit square.
constexpr std::uint32_t kBoxTexture[4] = {0, 2, 6, 4};

}  // namespace

bool MeshBox(RkStoredSCalcTessData* target, float sx, float sy, float sz,
             const RkTessPrimitiveParameters& parameters) {
    const int zeros = (sx == 0.0f ? 1 : 0) + (sy == 0.0f ? 1 : 0) + (sz == 0.0f ? 1 : 0);
    // Two zero sizes leave a segment, three a point: nothing to mesh.
    if (target == nullptr || zeros >= 2) {
        return false;
    }
    float cx = 0.0f;
    float cy = 0.0f;
    float cz = 0.0f;
    parameters.GetOrigin(&cx, &cy, &cz);
    const bool full = zeros == 0;
    RkgArray<float>& points = target->coordinates;
    if (full) {
        points.Reserve(24);
        // The sizes are half extents: sx = 1 puts corners at cx - 1 and cx + 1, a box 2 wide. The
        // order of these eight calls must match the offsets in kBoxFaces.
        AppendTriple(points, cx - sx, cy - sy, cz - sz);
        AppendTriple(points, cx + sx, cy - sy, cz - sz);
        AppendTriple(points, cx + sx, cy + sy, cz - sz);
        AppendTriple(points, cx - sx, cy + sy, cz - sz);
        AppendTriple(points, cx - sx, cy - sy, cz + sz);
        AppendTriple(points, cx + sx, cy - sy, cz + sz);
        AppendTriple(points, cx + sx, cy + sy, cz + sz);
        AppendTriple(points, cx - sx, cy + sy, cz + sz);
    } else {
        points.Reserve(12);
        // Each branch lists the four corners round the rectangle, which the strip order 3, 0, 6, 9
        // relies on.
        if (sx == 0.0f) {
            AppendTriple(points, cx, cy - sy, cz - sz);
            AppendTriple(points, cx, cy - sy, cz + sz);
            AppendTriple(points, cx, cy + sy, cz + sz);
            AppendTriple(points, cx, cy + sy, cz - sz);
        } else if (sy == 0.0f) {
            AppendTriple(points, cx + sx, cy, cz + sz);
            AppendTriple(points, cx + sx, cy, cz - sz);
            AppendTriple(points, cx - sx, cy, cz - sz);
            AppendTriple(points, cx - sx, cy, cz + sz);
        } else {
            AppendTriple(points, cx + sx, cy - sy, cz);
            AppendTriple(points, cx - sx, cy - sy, cz);
            AppendTriple(points, cx - sx, cy + sy, cz);
            AppendTriple(points, cx + sx, cy + sy, cz);
        }
    }
    const bool textured = parameters.textured != 0;
    if (textured) {
        AppendPair(target->textureCoordinates, 0.0f, 0.0f);
        AppendPair(target->textureCoordinates, 1.0f, 0.0f);
        AppendPair(target->textureCoordinates, 1.0f, 1.0f);
        AppendPair(target->textureCoordinates, 0.0f, 1.0f);
    }
    const std::uint32_t faceCount = full ? 6 : 1;
    const bool wires = parameters.tessFlags == kPrimitiveWireFlags;
    target->faces.Reserve(faceCount);
    // The rectangle's four points sit where the first face expects them.
    static constexpr BoxFace kRectangle = {{3, 0, 6}, {3, 0, 6, 9}, {3, 0, 9, 6}};
    for (std::uint32_t f = 0; f < faceCount; ++f) {
        const BoxFace& face = full ? kBoxFaces[f] : kRectangle;
        std::uint32_t normal = 0;
        // A face for which no normal can be made gets no record, so there may be fewer records
        // than faceCount.
        if (!target->AddTriangleNormal(face.normal[0], face.normal[1], face.normal[2], normal)) {
            continue;
        }
        RkAnySolidFaceTessData record;
        record.startTriangulated = target->triangulatedIndices.size;
        record.triangulatedSizes.Append(1);
        // One strip of four points under a single normal: the entries are the normal and then the
        // points, 5 in all, or 9 when a texture index precedes each point.
        record.triangulatedSizes.Append(4 | kPrimitiveOneNormal);
        target->triangulatedIndices.Append(normal);
        for (std::uint32_t k = 0; k < 4; ++k) {
            if (textured) {
                target->triangulatedIndices.Append(kBoxTexture[k]);
            }
            target->triangulatedIndices.Append(face.strip[k]);
        }
        if (wires) {
            // The start has to be read before this face's own indices are appended.
            record.startWire = target->wireIndices.size;
            record.wireSizes.Append(static_cast<std::uint16_t>(4 | kPrimitiveClosingWire));
            for (std::uint32_t k = 0; k < 4; ++k) {
                target->wireIndices.Append(face.wire[k]);
            }
        }
        target->faces.Append(record);
    }
    ApplyStyleIndices(parameters, textured ? 1 : 0, target->faces);
    // Runs over the records actually added. The textured code is the plain one shifted left by
    // eight bits.
    for (std::uint32_t f = 0; f < target->faces.size; ++f) {
        target->faces.data[f].usedEntities = textured ? 0x8000 : 128;
    }
    target->SetFlags(parameters.tessFlags);
    return true;
}
