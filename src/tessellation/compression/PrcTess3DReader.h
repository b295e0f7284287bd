#pragma once
// The decoded arrays of one compressed 3D tessellation and the rebuild that
// replays the writer's walk over them into an Rk3DTessData. The stream read
// that fills the reader sits with the PRC readers; the rebuild needs nothing
// of the stream but the style mapping, which the reader's creator supplies.

#include <cstdint>

#include "base/RkMemoryManageableObject.h"
#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgDefs.h"
#include "tessellation/compression/PrcCodedDoubleArray.h"
#include "tessellation/compression/PrcNormalCoding.h"
#include "tessellation/compression/PrcPt.h"

class Rk3DTessData;
class RkXKDeserialization;

// Hooks around every compressed write and read; both answer 1.
PALVEX_API std::int32_t TessCodecBegin();
PALVEX_API std::int32_t TessCodecEnd();

// The most faces (1 + the largest face number) a compressed tessellation may
// name, and the most of them that may hold no triangle: M sizes per-face
// tables and M face records of about a hundred bytes each, so a number past
// either can only be damage, and memory stays in proportion to the triangles
// read.
constexpr std::uint32_t kPrcMaxCompressedFaces = std::uint32_t{1} << 20;
constexpr std::uint32_t kPrcMaxFacesWithoutTriangles = std::uint32_t{1} << 16;

class PALVEX_API XKRk3DTessDataReader : public RkMemoryManageableObject {
public:
    XKRk3DTessDataReader(RkXKDeserialization* xkStream, Rk3DTessData* tessellation);
    // Destroys the record pool the rebuild made, if any, and leaves the
    // process-wide pointer null when it held that pool.
    ~XKRk3DTessDataReader() override;
    XKRk3DTessDataReader(const XKRk3DTessDataReader&) = delete;
    XKRk3DTessDataReader& operator=(const XKRk3DTessDataReader&) = delete;

    // A session line style for a stored style value (0 none, n the file's
    // style n − 1); without one a value maps to 65535.
    using LineStyleMap = std::uint16_t (*)(const void* context, std::uint32_t value);

    RkXKDeserialization* stream = nullptr;
    PrcPt origin{0, 0, 0};
    RkgArray<std::int32_t> quantisedCoordinates;
    RkgArray<std::uint8_t> gateCodes;
    RkgArray<std::int32_t> triangleFaces;
    RkgArray<std::uint8_t> vertexFlags;
    RkgArray<std::int32_t> vertexReferences;
    PrcBitArray normalBits;
    std::uint8_t isCalculated = 0;
    std::uint8_t hasFaces = 0;
    std::uint8_t mustRecalculateNormals = 0;
    // The file's Double, kept unnarrowed (degrees).
    double creaseAngle = 0.0;
    std::uint8_t normalsRecalculationFlags = 0;
    RkgArray<std::uint16_t> normalCodes;
    const std::uint16_t* normalCodeCursor = nullptr;
    // When set, the walk appends every corner normal it gives the target, in
    // walk order and before its rounding to single precision, as the
    // writer's walk offers the normals it coded.
    RkgArray<PrcPt>* decodedNormals = nullptr;
    RkgArray<std::uint8_t> orientationFlags;
    RkgArray<std::uint8_t> flatFaces;
    RkgArray<std::uint8_t> faceHasColours;
    RkgArray<std::uint8_t> colours;
    RkgArray<std::uint8_t> severalStyles;
    RkgArray<std::uint16_t> styles;
    RkgArray<std::uint8_t> behaviours;
    PrcTexCoordCoder textureCoder;
    RkgArray<std::uint32_t> textureSets;
    Rk3DTessData* target = nullptr;

    // 1 + the largest face number of the triangles (at least 1).
    std::uint32_t faceCount = 1;
    // The scale of every quantised residual; the XK tolerance by default.
    const double* tolerance = nullptr;
    LineStyleMap mapLineStyle = nullptr;
    const void* mapContext = nullptr;
    // The record pool the rebuild made and put in the process-wide pointer.
    PrcMeshRecordPool* recordPool = nullptr;
    // When set, the rebuild makes every check of a full one, in its order,
    // but stores no points, normals or entries where nothing after the walk
    // could refuse what they would hold (faces in rising order, none
    // textured or coloured, normals as stored): a writer's guard asks only
    // whether its stream reads. storedOutput says whether the target got
    // them; without them it holds no mesh and is not to be validated.
    bool checkOnly = false;
    bool storedOutput = true;
    // Set by the rebuild when the mesh it made is of that same kind, whose
    // every entry the walk itself made to name a point and normal it holds:
    // the validation could only pass it, and pass it unchanged.
    bool validAsBuilt = false;
};

// The walk, then the output into the target: 0, or -1 when the arrays do
// not describe a mesh the walk can rebuild (the target then holds a part).
PALVEX_API std::int32_t RebuildTess3DMesh(XKRk3DTessDataReader& reader);

// The order of the output stage's records: face, then ordinal. A strict
// order (equal keys are not less), as sorting needs.
struct PrcFaceOrdinal {
    std::uint32_t face;
    std::uint32_t ordinal;
};
PALVEX_API bool CompareTrianglesByFace(const PrcFaceOrdinal& a, const PrcFaceOrdinal& b) noexcept;
