#include "tessellation/compression/PrcMeshAnalysis.h"

#include <cmath>
#include <new>

#include "rkgeom/core/RkStrongAssertFailed.h"
#include "tessellation/compression/PrcCompressionMesh.h"
#include "tessellation/compression/PrcNormalCoding.h"
#include "tessellation/prc/Rk3DTessData.h"
#include "tessellation/prc/RkTessDataIterator.h"

namespace {

// FLT_MAX: the box starts empty.
constexpr double kBoxStart = 3.4028234663852886e+38;

PrcPt Widen(const float* v) {
    return v == nullptr ? PrcPt(0, 0, 0) : PrcPt(v[0], v[1], v[2]);
}

double Norm(const PrcPt& v) {
    return std::sqrt(PrcPt::Dot(v, v));
}

// The written style of session line style s: 0 for none, else the written
// index + 1.
std::uint16_t WrittenStyle(std::uint16_t s, const RkgArray<std::uint32_t>& remap) {
    if (s == 0xFFFF || s >= remap.size) {
        return 0;
    }
    const auto written = static_cast<std::int16_t>(remap.data[s] & 0xFFFFu);
    return static_cast<std::uint16_t>(written + 1);
}

}  // namespace

PrcMeshAnalysis::PrcMeshAnalysis() {
    boxMin.x = boxMin.y = boxMin.z = kBoxStart;
    boxMax.x = boxMax.y = boxMax.z = -kBoxStart;
    boxMin.tag = boxMax.tag = 0;
}

PrcMeshAnalysis::~PrcMeshAnalysis() {
    if (mesh != nullptr) {
        PrcMeshRecordPool* current = GetCurrentMeshPools();
        SetCurrentMeshPools(meshPools);
        ReleaseCompressionMesh(*mesh);
        // Another run's context stays in force; ours is gone either way.
        SetCurrentMeshPools(current == meshPools ? nullptr : current);
        delete mesh;
        mesh = nullptr;
    }
    delete[] triangleCounts;
    triangleCounts = nullptr;
}

std::int32_t PrcMeshAnalysis::Extract(const Rk3DTessData& tessellation,
                                      const RkgArray<std::uint32_t>& lineStyleRemap) {
    if (triangleCounts != nullptr || mesh != nullptr) {
        return -1;
    }
    try {
        if (ExtractFaces(tessellation, lineStyleRemap) != 0) {
            return -1;
        }
        return BuildMesh();
    } catch (const RkStrongAssertFailed&) {
    } catch (const std::bad_alloc&) {
    }
    return -1;
}

std::int32_t PrcMeshAnalysis::ExtractFaces(const Rk3DTessData& tessellation,
                                           const RkgArray<std::uint32_t>& lineStyleRemap) {
    const RkgArray<float>& coordinates = tessellation.Coordinates();
    const std::uint32_t n = coordinates.size / 3;
    points.Reserve(n);
    for (std::uint32_t i = 0; i < n; ++i) {
        PrcTessPt point;
        point.x = coordinates.data[3 * std::size_t{i}];
        point.y = coordinates.data[3 * std::size_t{i} + 1];
        point.z = coordinates.data[3 * std::size_t{i} + 2];
        point.tag = 2 * i;
        point.mark = 0;
        points.Append(point);
        double* lo[3] = {&boxMin.x, &boxMin.y, &boxMin.z};
        double* hi[3] = {&boxMax.x, &boxMax.y, &boxMax.z};
        const double c[3] = {point.x, point.y, point.z};
        for (int k = 0; k < 3; ++k) {
            if (c[k] < *lo[k]) {
                *lo[k] = c[k];
            }
            if (c[k] > *hi[k]) {
                *hi[k] = c[k];
            }
        }
    }

    const RkgArray<RkFaceTessData>& faces = tessellation.faceRecords;
    const std::uint32_t faceCount = faces.size;
    severalStyles = RkgArray<std::uint8_t>(faceCount);
    hasColours = RkgArray<std::uint8_t>(faceCount);
    flat = RkgArray<std::uint8_t>(faceCount);
    textureSetCounts = RkgArray<std::uint32_t>(faceCount);
    behaviours = RkgArray<std::uint8_t>(faceCount);
    triangleCounts = new std::uint32_t[faceCount]();
    triangleCountSize = faceCount;
    hasFaces = (tessellation.GetFlags() & 1u) != 0 ? 1 : 0;
    if (hasFaces == 0 && faceCount != 1) {
        return -1;
    }
    anyBehaviour = 0;

    for (std::uint32_t f = 0; f < faceCount; ++f) {
        const RkFaceTessData& face = faces.data[f];
        const std::uint32_t sets = face.textureIndexCount;
        textureSetCounts.data[f] = sets;
        behaviours.data[f] = static_cast<std::uint8_t>(face.behaviour & 0xFFu);
        if (behaviours.data[f] != 0) {
            anyBehaviour = 1;
        }
        // Every slot, so that no style is looked up in the session; the
        // first walk gives point offsets and colours, the second normals
        // and texture coordinates, in step.
        RkTessDataIteratorTriangleNormal cornerWalk(face, tessellation, RkTessDataIterator::kNoStyle, 1);
        RkTessDataIteratorTriangleNormal normalWalk(face, tessellation, RkTessDataIterator::kNoStyle, 1);
        const std::uint32_t lineCount = face.lineAttributes.size;
        std::uint8_t alpha = 0;
        const bool coloured = face.GetVertexColorMode(alpha);
        colours.Append(alpha);

        PrcPt reference(0, 0, 0);
        bool referenceSet = false;
        std::uint8_t flatCandidate = 1;
        std::uint32_t kept = 0;
        std::uint32_t values[6];
        const std::uint8_t* cornerColours[3];
        const float* pointers[6];
        RkgArray<const float*> texturePointers;
        while (cornerWalk.GetNext(values, cornerColours) == 0 && normalWalk.GetNext(pointers, texturePointers) == 0) {
            const std::uint32_t index[3] = {values[0] / 3, values[2] / 3, values[4] / 3};
            if (index[0] >= n || index[1] >= n || index[2] >= n) {
                return -1;
            }
            if (index[0] == index[1] || index[1] == index[2] || index[0] == index[2]) {
                continue;
            }
            const PrcPt& p0 = points.data[index[0]];
            const PrcPt& p2 = points.data[index[2]];
            PrcPt e = points.data[index[1]] - p0;
            const double length = Norm(e);
            if (length < kShortestLength) {
                continue;
            }
            e = e / length;
            for (std::uint32_t k : index) {
                triangleIndices.Append(k);
            }
            for (int k = 0; k < 3; ++k) {
                PrcPt normal = Widen(pointers[2 * k + 1]);
                if (Norm(normal) < kShortestLength) {
                    normal = Cross(e, p2 - p0);
                    const double l = Norm(normal);
                    if (l > 0) {
                        normal = normal / l;
                    }
                }
                cornerNormals.Append(normal);
                if (!referenceSet) {
                    reference = normal;
                    referenceSet = true;
                }
                if (hasFaces != 0 && flatCandidate != 0) {
                    double angle = 0;
                    if (AngleBetween(reference, normal, angle) != 0) {
                        return -1;
                    }
                    if (angle > kFlatAngle) {
                        flatCandidate = 0;
                    }
                }
            }
            if (sets > 0) {
                const std::uint32_t slots = texturePointers.size / 3;
                if (slots < sets) {
                    return -1;
                }
                for (std::uint32_t s = 0; s < sets; ++s) {
                    for (std::uint32_t k = 0; k < 3; ++k) {
                        const float* uv = texturePointers.data[k * slots + s];
                        if (uv == nullptr) {
                            return -1;
                        }
                        textureCoordinates.Append(uv[0]);
                        textureCoordinates.Append(uv[1]);
                    }
                }
            }
            // One style for a face of at most one line attribute (the mesh
            // builder reads one entry for it), one per triangle otherwise.
            if (lineCount > 1) {
                const std::uint32_t entity = normalWalk.GetCurrentIndex();
                if (entity >= lineCount) {
                    return -1;
                }
                styles.Append(WrittenStyle(face.lineAttributes.data[entity], lineStyleRemap));
            } else if (kept == 0) {
                styles.Append(lineCount == 0 ? std::uint16_t{0}
                                             : WrittenStyle(face.lineAttributes.data[0], lineStyleRemap));
            }
            if (coloured) {
                for (const std::uint8_t* c : cornerColours) {
                    if (c == nullptr) {
                        return -1;
                    }
                    for (int b = 0; b < (alpha != 0 ? 4 : 3); ++b) {
                        colours.Append(c[b]);
                    }
                }
            }
            ++kept;
        }
        if (kept == 0) {
            styles.Append(0);
        }
        flat.data[f] = flatCandidate;
        severalStyles.data[f] = lineCount > 1 ? 1 : 0;
        hasColours.data[f] = coloured ? 1 : 0;
        triangleCounts[f] = kept;
    }
    return 0;
}

std::int32_t PrcMeshAnalysis::BuildMesh() {
    if (mesh != nullptr) {
        return -1;
    }
    PrcMesh* built = nullptr;
    const std::int32_t result =
        BuildCompressionMesh(points, triangleIndices, &cornerNormals, textureSetCounts, textureCoordinates,
                             triangleCounts, hasFaces, severalStyles, styles, hasColours, colours, built);
    if (built != nullptr) {
        mesh = built;
        meshPools = GetCurrentMeshPools();
    }
    return result;
}
