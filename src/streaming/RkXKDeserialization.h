#pragma once
// Reader state of the compressed streams, one per deserialization: the
// compressed B-rep and tessellation readers read their values through it,
// and the loop and coedge readers keep their tables and counters here.
//
// Second names (one body each, the other name forwards):
//   ReadBits                              XKReadUnsignedBits, ReadFixedWidthUnsignedInteger
//   ReadSignedBits                        XKReadSignedBits, ReadFixedWidthSignedInteger
//   ReadNumberOfBitsThenUnsignedInteger   XKReadSizedUnsigned
//   ReadQuantizedValue, ReadQuantizedVector, ReadCompressedPoint
//                                         ReadQuantizedDouble, ReadQuantizedPoint, ReadXKPoint
//   RkXKDeserialization::ReadInputBits    ReadBits (member), the raw 8-bit read of the 173 reader

#include <cstdint>

#include "base/util/RkXKTolerances.h"
#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/core/RkgDefs.h"
#include "rkgeom/core/RkgPoint.h"

class RkCoEdge;
class RkDeserialization;
class RkDeserializationContext;
class RkEdge;
class RkPRCAllBase;
class RkProgressCounter;
class RkTopoContext;
class RkVertex;

class PALVEX_API RkXKDeserialization {
public:
    RkXKDeserialization() noexcept;
    RkXKDeserialization(RkDeserialization* owner, std::uint32_t setting) noexcept;
    RkXKDeserialization(const RkXKDeserialization&) = delete;
    RkXKDeserialization& operator=(const RkXKDeserialization&) = delete;
    // Releases the first-coedge, vertex and edge tables, in that order.
    virtual ~RkXKDeserialization();

    virtual bool IsValid() const noexcept { return true; }

    void SetBitStream(RkDeserialization* owner) noexcept { deserialization = owner; }
    RkDeserialization* GetBitStream() const noexcept { return deserialization; }

    // Owner accessors; null, or 0, without owner (or read context).
    RkDeserializationContext* GetReadContext() const noexcept;
    RkPRCAllBase* GetModelFile() const;
    RkTopoContext* TopoContext() const;
    RkProgressCounter* GetProgressCounter() const noexcept;
    // The stream's PRC version: the file version from 6300, else the
    // recorded compression version; a stream that records none (one read
    // without a header) holds the form the compressed writer writes.
    std::uint32_t GetVersion() const;
    // The read context's first version field.
    std::uint32_t GetVersionForGeometry() const;
    // The input's status; 1 without input, as RKGEOM answers.
    std::uint32_t GetInputStatus() const;
    // Sets the input's status (1: a code of no accepted kind, 2: a failed
    // creation); nothing without input.
    void SetInputStatus(std::uint32_t status);

    // One value each from the owner's stream: nonzero on success, 0 at the
    // end of the data, on a damaged stream or without owner (out untouched).
    std::uint32_t ReadBitValue(std::uint32_t* out, std::uint32_t flag = 1);
    // The one-bit read of every compressed record.
    std::uint32_t ReadBit(std::uint8_t* out, std::uint32_t flag = 1);
    std::uint32_t ReadCharacter(std::uint8_t* out, std::uint32_t flag = 1);
    std::uint32_t ReadInteger(std::int32_t* out, std::uint32_t flag = 1);
    std::uint32_t ReadUnsignedInteger(std::uint32_t* out, std::uint32_t flag = 1);
    std::uint32_t ReadDouble(double* out, std::uint32_t flag = 1);
    std::uint32_t ReadDoubleValue(double* out, std::uint32_t flag = 1);
    std::uint32_t ReadTypeId(std::uint32_t* out, std::uint32_t flag = 1);
    std::uint32_t ReadBooleanValue(std::uint32_t* out, std::uint32_t flag = 1);
    std::uint32_t ReadCodedValue2(double* out, std::uint32_t flag = 1);
    // n raw bits (0..32) at once from the owner's input, the first read most
    // significant; above 32 the input is damaged.
    std::uint32_t ReadInputBits(std::uint32_t n, std::uint32_t* out);
    // Second names of ReadInputBits and ReadBit.
    std::uint32_t ReadBits(std::uint32_t n, std::uint32_t* out) { return ReadInputBits(n, out); }
    std::uint32_t ReadBoolean(std::uint8_t* out, std::uint32_t flag = 1) { return ReadBit(out, flag); }

    // −1 outside a face read, 0 while an iso face is read, 1 while any other.
    std::int32_t faceMode = -1;
    std::uint32_t setting = 0;
    // Edges and vertices by index, and the coedge that first used each edge.
    RkgArray<RkgCountedPtr<RkEdge>> edgeTable;
    RkgArray<RkgCountedPtr<RkVertex>> vertexTable;
    // Per vertex slot: 1 once a point record gave the slot's vertex its
    // point; a slot only referenced so far holds a placeholder (0).
    RkgArray<std::uint8_t> vertexKnown;
    std::uint32_t legacyEdgeCounter = 0;
    std::uint32_t vertexSlot = 0;
    std::uint32_t isoVertexCounter = 0;
    std::uint32_t otherVertexCounter = 0;
    // V1: the first index of the vertices of non-iso faces (the iso vertex
    // count); set by the body reader, like the edge counters.
    std::uint32_t firstOtherVertex = 0;
    std::uint32_t isoEdgeCounter = 0;
    std::uint32_t otherEdgeCounter = 0;
    // E1: where the other edge counter starts.
    std::uint32_t firstOtherEdge = 0;
    RkgArray<RkgCountedPtr<RkCoEdge>> firstCoEdgeTable;
    // Bits of every edge and vertex index field.
    std::uint32_t indexWidth = 0;

private:
    RkDeserialization* deserialization = nullptr;
};

// The value codings of the compressed records, most significant bit first,
// each read from RKGEOM's bit read at once. 1, or 0 with the output
// untouched when the bits cannot be read or the width is damage (then the
// input status is set).
// Unsigned of width n (0..32; 0 reads nothing and gives 0).
PALVEX_API std::uint32_t ReadBits(RkXKDeserialization& stream, std::uint32_t n, std::uint32_t& out);
// A sign bit (1: negative), then the magnitude in n − 1 bits; width 1..32.
PALVEX_API std::uint32_t ReadSignedBits(RkXKDeserialization& stream, std::uint32_t n, std::int32_t& out);
// Sign and magnitude as ReadSignedBits, times step (sign 1 with magnitude 0
// gives −0.0); width 1..32.
PALVEX_API std::uint32_t ReadQuantizedValue(RkXKDeserialization& stream, std::uint32_t n, double step, double& out);
// x, y, z in that order, the same width and step; out changes only when all
// three were read.
PALVEX_API std::uint32_t ReadQuantizedVector(RkXKDeserialization& stream, std::uint32_t n, double step, Point3& out);
// A 5-bit width b, then an unsigned value of b bits.
PALVEX_API std::uint32_t ReadNumberOfBitsThenUnsignedInteger(RkXKDeserialization& stream, std::uint32_t& out);
// A 6-bit width b: 0 is the origin (nothing follows), 1..30 a quantised
// vector on the process-wide step, 31..63 three doubles.
PALVEX_API std::uint32_t ReadCompressedPoint(RkXKDeserialization& stream, Point3& out);
// The prefix code of a face kind, loop marker or curve kind (the ids of
// WriteXKTypeCode, and 1001130 for face code 15). 0, out untouched, for the
// curve code 1111 that names no kind and when the bits cannot be read.
PALVEX_API std::uint32_t ReadXKTypeCode(RkXKDeserialization& stream, std::uint32_t& type);

// Second names.
inline std::uint32_t XKReadUnsignedBits(RkXKDeserialization& stream, std::uint32_t n, std::uint32_t& out) {
    return ReadBits(stream, n, out);
}
inline std::uint32_t ReadFixedWidthUnsignedInteger(RkXKDeserialization& stream, std::uint32_t n, std::uint32_t& out) {
    return ReadBits(stream, n, out);
}
inline std::uint32_t XKReadSignedBits(RkXKDeserialization& stream, std::uint32_t n, std::int32_t& out) {
    return ReadSignedBits(stream, n, out);
}
inline std::uint32_t ReadFixedWidthSignedInteger(RkXKDeserialization& stream, std::uint32_t n, std::int32_t& out) {
    return ReadSignedBits(stream, n, out);
}
inline std::uint32_t XKReadSizedUnsigned(RkXKDeserialization& stream, std::uint32_t& out) {
    return ReadNumberOfBitsThenUnsignedInteger(stream, out);
}
inline std::uint32_t ReadQuantizedDouble(RkXKDeserialization& stream, std::uint32_t n, double step, double& out) {
    return ReadQuantizedValue(stream, n, step, out);
}
inline std::uint32_t ReadQuantizedPoint(RkXKDeserialization& stream, std::uint32_t n, double step, Point3& out) {
    return ReadQuantizedVector(stream, n, step, out);
}
inline std::uint32_t ReadXKPoint(RkXKDeserialization& stream, Point3& out) { return ReadCompressedPoint(stream, out); }
// Second name of SnapToGrid.
inline double RoundToMultiple(double value, double step) noexcept { return SnapToGrid(value, step); }

// The PRC version of the data whose header was read last: process-wide,
// 0xFFFFFFFF until a header has been read. The two-argument form also
// records it as the compression version of the deserialization's file
// information, when it has one.
PALVEX_API void SetXKReadVersion(RkDeserialization* deserialization, std::uint32_t version);
PALVEX_API void SetXKReadVersion(std::uint32_t version) noexcept;
PALVEX_API std::uint32_t GetXKReadVersion() noexcept;
