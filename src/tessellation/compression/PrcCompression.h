#pragma once
// The codec of the compressed 3D tessellation, shared by its reader and its
// writer. Several things here go by two names; each is built once and the
// other name is an alias or a one-line forward:
//   PrcWordBitStream       HuffmanBitBuffer
//   PrcByteBitStream       PrcBitArray
//   PrcCodedDoubleArray    PrcTexCoordCoder
//   PrcMeshRecordPool      PrcMeshPools
//   PrcMeshVertexData      PrcNormalNode
//   GetNormalQuantisationBits  GetNormalAngleBits
//   BuildTriangleFrame     BuildNormalFrame
//   DequantiseNormalAngles DecodeNormalAngles
//   DecodeVertexNormal     PrcMeshVertex::DecodeNormal
//   ReadBoundedIndex       PrcBitArray::ReadIndex
//   DecodeCornerUV         PrcTexCoordCoder::DecodeTriangle
//   SetEdgeSide, SetEdgeSideIndices, GetEdgeTriangles   PrcMeshEdge::SetSide, SetTriangle, GetTriangles
//   EncodeVertexNormal     PrcMeshVertex::CodeNormal
//   FaceIdOfSide, StyleAndColoursOfSide   PrcMeshEdge::GetRegion, GetSideAttributes
// PrcMeshVertex and PrcMeshEdge carry the fields both sides name; the second
// names of the fields are in the record comments.

#include "tessellation/compression/PrcCodedDoubleArray.h"
#include "tessellation/compression/PrcMeshAdjacency.h"
#include "tessellation/compression/PrcMeshRecords.h"
#include "tessellation/compression/PrcNormalCoding.h"
#include "tessellation/compression/PrcPt.h"
#include "tessellation/compression/PrcUVCoding.h"
#include "tessellation/compression/PrcWordBitStream.h"
#include "tessellation/compression/THuffman.h"
