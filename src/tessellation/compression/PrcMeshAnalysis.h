#pragma once
// The compressed writer's view of one 3D tessellation: its points in double
// precision with their box, the kept triangles with their corner normals,
// texture coordinates, styles and colours as flat streams, the per-face
// tables the stream carries, and the compression mesh built over them. One
// analysis serves one preparation attempt; a retry builds a new one.
//
// Streams as Extract writes them (the mesh builder reads the same layout):
//   styles   one entry for a face with at most one line attribute or without
//            kept triangles, one per kept triangle of a face with several;
//            0 is no style, s + 1 the written line style s;
//   colours  one format byte per face (1: alpha), then, for a coloured face,
//            red, green, blue (and alpha) per corner of each kept triangle;
//   texture  per kept triangle and texture set, (u, v) of corners 0, 1, 2.

#include <cstdint>

#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgDefs.h"
#include "tessellation/compression/PrcMeshRecords.h"
#include "tessellation/compression/PrcNormalCoding.h"
#include "tessellation/compression/PrcPt.h"

class Rk3DTessData;
struct PrcByteBitStream;
struct PrcCodedDoubleArray;

class PALVEX_API PrcMeshAnalysis {
public:
    // Flat faces: every corner normal within this angle (2°, in radians) of
    // the face's first.
    static constexpr double kFlatAngle = 0.03490658503988659;
    // Shorter first edges make a triangle degenerate; shorter corner
    // normals are replaced by the triangle's own.
    static constexpr double kShortestLength = 1e-12;

    PrcMeshAnalysis();
    // Releases the mesh with the pool context it made current, then the
    // triangle counts; the arrays go with the object.
    ~PrcMeshAnalysis();
    PrcMeshAnalysis(const PrcMeshAnalysis&) = delete;
    PrcMeshAnalysis& operator=(const PrcMeshAnalysis&) = delete;

    // Fills the analysis from the tessellation and builds the mesh. The
    // line-style remap maps a session line-style index to its written index
    // (its low 16 bits, read as signed: -1 for none). 0, or -1: a faceless
    // tessellation without exactly one face record, a point or texture entry
    // the arrays do not hold, a face whose several line attributes do not
    // cover its entities, an angle that cannot be measured on a face still
    // flat, or a mesh that cannot be built. Also -1, never an exception, when
    // an index check or an allocation fails. Once only per analysis.
    std::int32_t Extract(const Rk3DTessData& tessellation, const RkgArray<std::uint32_t>& lineStyleRemap);
    std::int32_t BuildAnalysisMesh(const Rk3DTessData& tessellation, const RkgArray<std::uint32_t>& lineStyleRemap) {
        return Extract(tessellation, lineStyleRemap);
    }
    // Hands the streams to BuildCompressionMesh. 0 or -1.
    std::int32_t BuildMesh();
    // Splits the single face of a faceless tessellation into regions bounded
    // by crease edges (corner normals more than creaseDegrees apart at an end,
    // or a missing side), numbered in order of their first triangle: every
    // edge side gets its region, the triangle counts and the flat table
    // become one entry per region. A face with vertex colours or several
    // line attributes stays one region 0 without crease tests, since the
    // per-face tables it then needs are sized differently by other readers;
    // its flat entry then covers the whole mesh. 0, or -1: a tessellation
    // with faces, no mesh, a triangle missing from one of its own edges, a
    // failed crease test, or a failed allocation or index check.
    std::int32_t GrowRegions(double creaseDegrees);
    std::int32_t GroupTrianglesIntoFaces(double creaseDegrees) { return GrowRegions(creaseDegrees); }

    // The traversal coding of the compressed stream: walks the mesh gate to
    // gate from the lowest unvisited triangle and fills the arrays the writer
    // codes. Positions are replaced by what the reader rebuilds from the
    // residuals (and the centre is rounded to single precision), so that
    // every later prediction uses the reader's values. Per triangle one gate
    // code, one face number and, with mustRecalculate, one orientation flag;
    // per vertex occurrence one flag (1: written before, its writing number
    // follows in references); per new vertex one residual in multiples of
    // the tolerance. 0, or -1 with the outputs undefined: a gate without two
    // triangles, a frame that cannot be built, a triangle missing from its
    // own edges, a failed normal or texture coding, a failed allocation or
    // index check, or no mesh. Once per analysis: it changes the edge flags.
    std::int32_t EncodeTraversal(std::uint8_t mustRecalculate, const double* tolerance, PrcPt& centre,
                                 RkgArray<PrcPt>& residuals, RkgArray<std::uint8_t>& vertexFlags,
                                 RkgArray<std::uint32_t>& references, RkgArray<std::uint8_t>& gateCodes,
                                 RkgArray<std::uint32_t>& triangleFaces, PrcByteBitStream& normalBits,
                                 RkgArray<std::uint16_t>& normalCodes, RkgArray<std::uint8_t>& orientationFlags,
                                 RkgArray<std::uint8_t>& colourBytes, RkgArray<std::uint16_t>& styleValues,
                                 PrcCodedDoubleArray& texture);
    template <class... A>
    std::int32_t AnalyseMeshForCompression(A&&... arguments) {
        return EncodeTraversal(static_cast<A&&>(arguments)...);
    }

    PrcPt scratch[3] = {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}};
    // Tag = twice the point's index; the mesh builder appends copies.
    RkgArray<PrcTessPt> points;
    RkgArray<double> textureCoordinates;
    // Per face: its number of texture coordinate sets.
    RkgArray<std::uint32_t> textureSetCounts;
    RkgArray<std::uint32_t> triangleIndices;
    PrcCornerNormals cornerNormals;
    // Per face: kept triangles (array new; triangleCountSize words).
    std::uint32_t* triangleCounts = nullptr;
    PrcTessPt boxMin;
    PrcTessPt boxMax;
    std::uint8_t hasFaces = 0;
    float creaseAngle = -1.0f;
    std::uint8_t flag = 0;
    // Per face: 1 with more than one line attribute.
    RkgArray<std::uint8_t> severalStyles;
    RkgArray<std::uint16_t> styles;
    // Per face: 1 with vertex colours.
    RkgArray<std::uint8_t> hasColours;
    RkgArray<std::uint8_t> colours;
    // Per face: the behaviour's low byte.
    RkgArray<std::uint8_t> behaviours;
    std::uint8_t anyBehaviour = 0;
    PrcMesh* mesh = nullptr;
    // Per face: 1 when flat (faceless: 1, no comparison is made).
    RkgArray<std::uint8_t> flat;
    std::uint64_t reserved = 0;
    // Triangles Extract left out: a point named twice, or a first edge
    // shorter than kShortestLength (no area at any tolerance).
    std::uint32_t degenerateTriangles = 0;
    std::uint32_t triangleCountSize = 0;

    // When set, EncodeTraversal appends the normal each corner takes as the
    // reader will decode it: three per triangle coded (the gate's earlier
    // and later written end, then the new vertex), none with recomputed
    // normals. Not owned.
    RkgArray<PrcPt>* codedNormals = nullptr;

private:
    // The context BuildMesh made current: the one the destructor releases,
    // whatever is current by then.
    PrcMeshRecordPool* meshPools = nullptr;

    std::int32_t ExtractFaces(const Rk3DTessData& tessellation, const RkgArray<std::uint32_t>& lineStyleRemap);
    std::int32_t GrowCreaseRegions(double creaseDegrees, RkgArray<std::uint32_t>& counts);
    std::int32_t GrowSingleRegion(RkgArray<std::uint32_t>& counts);
};
