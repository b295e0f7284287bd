#pragma once
// Construction of the compression mesh from the analysed triangle list: one
// vertex record per point, one edge per pair of neighbouring points with the
// triangle, face, corners, texture list, colours and style of each side. A
// triangle that would be a third one on an edge, or that would meet one
// neighbour across two edges, is cut loose onto three copies of its points,
// so that every edge keeps at most two sides.
//
// The per-face inputs follow the analysis's layout (PrcMeshAnalysis::Extract):
//   styles   one entry per face of mode 0, one per triangle of a face of
//            another mode, one per face without triangles; triangle k of face
//            f takes (entries of the faces before f) + (k when f's mode is
//            not 0, else 0);
//   colours  one format byte per face (bit 0: alpha), coloured or not, with
//            or without triangles; then, for a face whose colour flag is set,
//            red, green, blue (and alpha) per corner of each triangle;
//   texture  per triangle and per layer six values: (u, v) of corners 0, 1, 2.
// Each corner gets one texture list holding all the face's layers in layer
// order, the layout EncodeCornerUV and DecodeCornerUV share.

#include <cstdint>

#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgDefs.h"
#include "tessellation/compression/PrcMeshRecords.h"
#include "tessellation/compression/PrcPt.h"

// Makes a fresh pool context current (the one current before is not
// released: its maker owns it), then builds the mesh over `indices`. `out`
// receives the mesh at once, so that ReleaseCompressionMesh frees it and the
// context after a failure too; the caller deletes the PrcMesh itself.
// `triangleCounts` holds one word per face; the face count is that of
// `styleModes`, which `layerCounts` and `colourFlags` must share. The corner
// normals are not read here. `points` and `indices` change in place for
// triangles cut loose. The vertex array holds a record per point and grows
// by the copies (three per triangle at most); records past the points are
// spare, with no index. 0, or -1: no triangle, more points than three per
// triangle, a point index outside the points, a triangle naming a point
// twice, per-face tables that disagree, triangles or streams running past
// the faces' layout, or a record the pool or the heap cannot give.
PALVEX_API std::int32_t BuildCompressionMesh(RkgArray<PrcTessPt>& points, RkgArray<std::uint32_t>& indices,
                                             const RkgArray<PrcPt>* cornerNormals,
                                             const RkgArray<std::uint32_t>& layerCounts,
                                             const RkgArray<double>& textureCoordinates,
                                             const std::uint32_t* triangleCounts, std::uint8_t recordFaceIds,
                                             const RkgArray<std::uint8_t>& styleModes,
                                             const RkgArray<std::uint16_t>& styles,
                                             const RkgArray<std::uint8_t>& colourFlags,
                                             const RkgArray<std::uint8_t>& colours, PrcMesh*& out);

// Gives triangle t's side of the edge (i, j) its face, corners, texture lists,
// style and colours (five bytes a corner), creating the edge and listing it at
// both ends when new. 0, or -1 when the edge cannot be had or both of its
// sides are taken.
PALVEX_API std::int32_t AddTriangleEdge(PrcMesh& mesh, std::uint32_t i, std::uint32_t j, std::uint32_t t,
                                        std::uint32_t faceId, std::uint32_t cornerI, std::uint32_t cornerJ,
                                        PrcUVNode* uvI, PrcUVNode* uvJ, std::uint16_t style,
                                        const std::uint8_t colourI[5], const std::uint8_t colourJ[5]);
